// PCLXLDLG: the PCL XL module's settings dialog. Four per-printer options,
// kept in the printer-setup record (not in the DEVMODE): Skip Printing
// Blank Pages, Enable Smart Duplex Printing, Compatible Print Area and
// Disable Auto Media Type Switching. The UI library makes it through the
// module's GetClass("PDLDLG", 14) and runs DoModal; OK changes the printer
// data's copy of the setup record when the window goes, storing it is the
// caller's business.
#pragma once

#include "framework/ui/pdl_dlg.h"
#include "platform/types.h"

class PCLXLDLG : public CApiPDLDlg {
 public:
  // Control ids of the templates.
  static constexpr INT kCompatiblePrintArea = 1000;
  static constexpr INT kSkipBlankPages = 1001;
  static constexpr INT kDisableAutoMediaType = 1524;
  static constexpr INT kSmartDuplex = 1529;

  PCLXLDLG();
  ~PCLXLDLG() override;

  INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM lParam) override;
  // 1, or 0 when the printer has no model header (nothing is set then).
  INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam) override;
  // After OK, the four values into their setup bits; 0.
  INT SaveSettings(WPARAM wParam, LPARAM lParam) override;
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) override;

  // The template for the dialog language and the system's version.
  WORD ChooseTemplate() const;
  INT GetResult() const { return m_nResult; }

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void WidenForLanguage();

  INT m_nResult = 0;
  BYTE m_bCompatiblePrintArea = 0;
  BYTE m_bSkipBlankPages = 0;
  BYTE m_bDisableAutoMediaType = 0;
  BYTE m_bSmartDuplex = 0;
  LPWSTR m_pwszCaption = nullptr;  // 260 characters
  LPSTR m_pszCaption = nullptr;    // 260 bytes
};
