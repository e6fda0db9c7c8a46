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
  INT SetPatternIdFromBrush() override;
  INT SelectPatternType() override;
  INT SelectHpglFillType(INT nFillOptions) override;
  INT SelectHpglScreenedVectors() override;
  // The PCL cross-hatch pattern of a GDI hatch style 0-5, 0 for any other.
  static WORD CrossHatchOf(DWORD dwStyle);

  // --- 1-bit images (pcl5e_image.cpp) --------------------------------------
  // The shared 1-bit images under this module's names (the operations
  // trace as these): one image at its size under the clip (bDirect: a
  // black-then-white 1-bit source goes as it is, every other is converted
  // by the renderer), and its clip forms.
  INT SendImage(CApiObjBitmap* pBitmap, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                CApiObjRegion* pClip, DWORD dwRop, bool bDirect = true) {
    return SendImageMono(pBitmap, sx, sy, sw, sh, dx, dy, dw, dh, pClip, dwRop, bDirect);
  }
  INT SendImageNoClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride) {
    return SendImageMonoNoClip(x, y, nWidth, nHeight, pRows, cbStride);
  }
  INT SendImageRectClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                        const ClipRect& rc) {
    return SendImageMonoRectClip(x, y, nWidth, nHeight, pRows, cbStride, rc);
  }
  INT SendImageScanClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                        const ClipRect* pRects, DWORD nRects) {
    return SendImageMonoScanClip(x, y, nWidth, nHeight, pRows, cbStride, pRects, nRects);
  }
  INT SendImageMaskClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                        const ClipRect* pRects, DWORD nRects, DWORD dwRop) {
    return SendImageMonoMaskClip(x, y, nWidth, nHeight, pRows, cbStride, pRects, nRects, dwRop);
  }
  INT SendImageBlock(INT x, INT y, INT nWidth, INT nRows, size_t cbRow, const BYTE* pData) {
    return SendImageMonoBlock(x, y, nWidth, nRows, cbRow, pData);
  }
  const char* MonoImageTrace(MonoImageOp op) const override;
  // --- the transfers' images (pcl5e_draw.cpp, pcl5e_image.cpp; the
  // sequence is the shared one with the monochrome brush selection).
  // The bound clip: the part of the transfer inside the rectangle, which
  // is cut to the destination in place (on a full-bleed page a stretch's
  // rectangle first starts no further in than the sheet's edge); 1 when
  // nothing was sent.
  INT BitBltClip(BitBltEvent* pEvent, RECT* pRect) override;
  INT StretchBltClip(StretchBltEvent* pEvent, RECT* pRect) override;
  // A transfer source at its size as a 1-bit image: as it is when the
  // printer setup asks so or nothing is to be converted, else converted by
  // the renderer. A stretched source goes as it is only at its own size
  // without brightness and contrast.
  INT SendBitBltImage(BitBltEvent* pEvent) override;
  INT SendStretchBltImage(StretchBltEvent* pEvent) override;
  INT SendImageClip(StretchBltEvent* pEvent, RECT* pRect);

  // --- render fall-backs, glyph images, image scaling (pcl5e_image.cpp)
  INT FillPathByRender(FillPathEvent* pEvent) override;
  INT StrokePathByRender(StrokePathEvent* pEvent) override;
  INT StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent) override;
  // One glyph image as a 1-bit raster image (as the text output gives it).
  INT SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h, CApiObjRegion* pRegion,
                          const RECT& rcBox) override;
  // Scales the sw x sh block at image column sx, image row sy (rows from
  // the top) of a bottom-up source of nRows stored rows into dw x dh pixels
  // one pixel at a time; a negative dw mirrors the rows, a negative dh turns
  // the block upside down. A zero size, a block beyond the stored rows or a
  // depth other than 1, 4, 8, 16, 24 and 32 writes nothing. Always 0.
  static INT ScaleBitmapImage(const BYTE* pSrc, BYTE* pDst, INT sx, INT sy, INT sw, INT sh, INT dw, INT dh,
                              INT nSrcStride, INT nDstStride, INT nDepth, INT nRows);
  // Source pixel c of the row to the bit offset of the destination row; the
  // bits written.
  static INT CopyScaledPixel1(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);
  static INT CopyScaledPixel4(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);
  static INT CopyScaledPixel8(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);
  static INT CopyScaledPixel16(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);
  static INT CopyScaledPixel24(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);
  static INT CopyScaledPixel32(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);

  // --- text (pcl5e_text.cpp): the shared text output with the monochrome
  // brush selection; soft fonts by the TrueType option.
  INT EmitTextOut(INT nPhase, TextOutEvent* pText) override;
  // The realised em height in dots: the cell height when set, else the
  // point size at the job's y resolution.
  WORD GetFontPixelHeight(const FontDescription* pFont);

  bool m_bDuplexPagePending = true;
  // The next entry of the job's page list.
  INT m_nPageListIndex = 0;

 protected:
  void SelectTextBrush(CApiObjBrush* pBrush) override;
  FLOAT TextScaleDivisor(const FontDescription* pFont) override { return GetFontPixelHeight(pFont); }
  bool DownloadsByTrueTypeOption() const override { return true; }
  // The shared drawing entries paint with the monochrome selection and set
  // the mix after the fill.
  INT SelectDrawingBrush(CApiObjBrush* pBrush, BYTE bCopyMixFill) override { return SelectBrush(pBrush, bCopyMixFill); }
  INT SelectDrawingPen(CApiObjPen* pPen) override { return SelectPathBrush(pPen); }
  bool MixesBeforeHpglBrush() const override { return false; }
  bool PlacesBeforePatBltBounds() const override { return false; }
  bool MixesBeforePatBltBrush() const override { return true; }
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
  bool AfterFormatCopies() override;
  void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) override;
  void ForgetPagePosition(const PDMAIN* pMain) override;
  // One bit a pixel, through the writer's user pattern.
  void DefineUserPattern(const PatternInfo& info, WORD wDpi) override;
  // Series 3 models: bitmap patterns at the bitmap's own size.
  bool KeepsBitmapPatternSize() const override;
  // Series 16 models with bit 18 of the word at 210 set: no adaptive
  // compression whatever the adaptive bits say.
  bool UsesAdaptiveCompression() override;
  bool ArcStartInDouble() const override { return true; }
  // The sum scaled in double precision, then made a float.
  FLOAT LineTypeLength(FLOAT fSum, INT nResolution) const override {
    return static_cast<FLOAT>(static_cast<double>(fSum) * (25.4 / nResolution));
  }
  // The fill mask is as large as the bounds (no extra pixel); mask rows are
  // realigned by the renderer; the pattern's number and type go together.
  INT FillMaskMargin() const override { return 0; }
  bool RealignsMaskRowsByRenderer() const override { return true; }
  void SelectMaskPattern() override {
    SetPatternIdFromBrush();
    SelectPatternType();
  }
  // Small patterns are enlarged by the module's own scaler.
  void EnlargePattern(const BYTE* pSrc, size_t cbSrcStride, LONG sw, LONG sh, BYTE* pDst, size_t cbDstStride, LONG dw,
                      LONG dh, WORD nBits) override;

 private:
  std::unique_ptr<CPcl5ePrinter> m_pPrinter;
  explicit CPdlPcl5e(std::unique_ptr<CPcl5ePrinter> pPrinter);
};
