// CPdlPcl5C: the colour PCL5 emitter that the print job creates through
// the module's "GetClass". It owns its command writer (CPcl5cPrinter).
#pragma once

#include <memory>

#include "pdl/pcl5/pdl_pcl5.h"
#include "pdl/pcl5c/pcl5c_printer.h"

// The module's names: the classes "GetClass" knows (compared without regard
// to case) and the file-name pattern of its record.
inline constexpr char kPcl5cClassName[] = "CPdlPcl5C";
inline constexpr char kPcl5cControlSetClassName[] = "CPdl5CControlSet";
inline constexpr char kPcl5cDialogClassName[] = "PDLDLG";
inline constexpr char kPcl5cFilePattern[] = "VQ5C60_%s.dll";

class CPdlPcl5C : public CPdlPcl5 {
 public:
  CPdlPcl5C();
  ~CPdlPcl5C() override;

  CPcl5cPrinter& Printer() { return *m_pPrinter; }

  WORD m_wPaletteId = 0;

 protected:
  void DecideColorClass() override;
  void OnStartDoc() override { m_wPaletteId = 0; }
  void SetBlackColorEntry(const PDMAIN* pMain) override;
  bool KeepsMediaKeyFor(LPCWSTR pszDocument) const override;
  void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) override;
  void ForgetPagePosition(const PDMAIN* pMain) override;

 private:
  std::unique_ptr<CPcl5cPrinter> m_pPrinter;
  explicit CPdlPcl5C(std::unique_ptr<CPcl5cPrinter> pPrinter);
};
