// CPdlPcl5e: the monochrome PCL5 emitter that the print job creates
// through the module's "GetClass". It owns its command writer
// (CPcl5ePrinter).
#pragma once

#include <memory>

#include "pdl/pcl5/pdl_pcl5.h"
#include "pdl/pcl5e/pcl5e_printer.h"

inline constexpr char kPcl5eClassName[] = "CPdlPcl5e";
inline constexpr char kPcl5eControlSetClassName[] = "CPdl5EControlSet";
inline constexpr char kPcl5eDialogClassName[] = "PDLDLG";
inline constexpr char kPcl5eFilePattern[] = "VQ5E60_%s.dll";

class CPdlPcl5e : public CPdlPcl5 {
 public:
  CPdlPcl5e();
  ~CPdlPcl5e() override;

  CPcl5ePrinter& Printer() { return *m_pPrinter; }
  // Every sheet of this module counts as monochrome.
  bool IsColorPage() override { return false; }
  // Sent once per emitter, before the first pass; when it cannot be drawn,
  // the page is written in the command language.
  void SendManualDuplexPage() override;

  // --- patterns (pcl5e_brush.cpp): the current fill as the writer's
  // pattern number and type, the HP-GL/2 fill type and screened vectors.
  // Kinds as for the shared brush path, without a solid colour.
  INT SetPatternIdFromBrush();
  INT SelectPatternType();
  INT SelectHpglFillType(INT nFillOptions);
  INT SelectHpglScreenedVectors();
  // The PCL cross-hatch pattern of a GDI hatch style 0-5, 0 for any other.
  static WORD CrossHatchOf(DWORD dwStyle);

  // --- text (pcl5e_text.cpp): the shared text output with the monochrome
  // brush selection and glyph images; soft fonts by the TrueType option.
  INT EmitTextOut(INT nPhase, TextOutEvent* pText) override;
  // The realised em height in dots: the cell height when set, else the
  // point size at the job's y resolution.
  WORD GetFontPixelHeight(const FontDescription* pFont);
  INT SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h, CApiObjRegion* pRegion,
                          const RECT& rcBox) override;
  // The run's opaque rectangle (pcl5e_text_background.cpp).
  INT ApplyBrushPattern(TextOutEvent* pText) override;

  bool m_bDuplexPagePending = true;
  // The next entry of the job's page list.
  INT m_nPageListIndex = 0;

 protected:
  void SelectTextBrush(CApiObjBrush* pBrush) override;
  FLOAT TextScaleDivisor(const FontDescription* pFont) override { return GetFontPixelHeight(pFont); }
  bool DownloadsByTrueTypeOption() const override { return true; }
  void EndGlyphImage() override { m_pPrinter->EndRasterGraphics(); }
  // The selective PJL header and the command-language trailer when the
  // model asks for them.
  void WriteJobHeader() override;
  bool PreambleNeedsSettings() const override { return true; }
  bool ColorCountCommentWanted() const override { return m_bDetectColor; }
  bool SendsRpgBlock() const override { return false; }
  bool LogsColorCount() const override { return false; }
  DWORD ColorPageTotal(DWORD) const override { return 0; }
  bool AnchorCornerEveryFormat() const override { return true; }
  // Only a changed page flag is stored: after the IN of a sheet whose flag
  // stayed, the next sheet sends its page format again.
  bool StoresPageFlagWithHpglSetUp() const override { return false; }
  void OnStartDoc() override {
    if (m_nPageListIndex == 0) m_nPageListIndex = 1;
  }
  // Two-pass manual duplex: the page that opens the second pass starts a
  // new job; the page end before it ends the first.
  void BeforeStartPage(INT nPhase, ULONGLONG qwPage) override;
  void AfterEndPage(INT nPhase) override;
  // ESC&l#H with the model's number for the default source; a text entry
  // writes nothing (ESC&l0H would eject a page).
  void AfterFormatCopies() override;
  void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) override;
  void ForgetPagePosition(const PDMAIN* pMain) override;
  // One bit a pixel, through the writer's user pattern.
  void DefineUserPattern(const PatternInfo& info, WORD wDpi) override;
  // Series 3 models: bitmap patterns at the bitmap's own size.
  bool KeepsBitmapPatternSize() const override;

 private:
  std::unique_ptr<CPcl5ePrinter> m_pPrinter;
  explicit CPdlPcl5e(std::unique_ptr<CPcl5ePrinter> pPrinter);
};
