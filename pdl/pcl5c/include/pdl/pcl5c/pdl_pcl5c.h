// CPdlPcl5C: the colour PCL5 emitter that the print job creates through
// the module's "GetClass". It owns its command writer (CPcl5cPrinter).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdl/pcl5/pcl5_path_records.h"
#include "pdl/pcl5/pcl5_patterns.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "pdl/pcl5c/pcl5c_pixels.h"
#include "pdl/pcl5c/pcl5c_printer.h"
#include "platform/wingdi.h"

class CApiFontManager;
struct FontDescription;
struct TextOutEvent;
class CApiObjBitmap;
class CApiObjBrush;
class CApiObjFont;
class CApiObjPath;
class CApiObjPen;
class CApiObjRegion;

// The module's names: the classes "GetClass" knows (compared without regard
// to case) and the file-name pattern of its record.
inline constexpr char kPcl5cClassName[] = "CPdlPcl5C";
inline constexpr char kPcl5cControlSetClassName[] = "CPdl5CControlSet";
inline constexpr char kPcl5cDialogClassName[] = "PDLDLG";
inline constexpr char kPcl5cFilePattern[] = "VQ5C60_%s.dll";

struct ClipRect;

namespace pcl5c {

// One brush being described for the colour selection.
struct BrushPatternDesc {
  BYTE bKind = 0;        // 2 user-defined, 3 cross-hatch, 4 solid colour
  DWORD dwNumber = 0;    // pattern number, hatch style or COLORREF
  const BITMAPINFOHEADER* pDib = nullptr;
  BYTE bFormat = 0;      // 20 direct, 21 indexed
  BYTE bEncoding = 3;    // 1 indexed by pixel, 3 direct by pixel
  BYTE bColorSpace = 0;
  BYTE bBits = 8;
  WORD wWidth = 0, wHeight = 0;
  DWORD dwRowLength = 0;
  BYTE bUseColor = 0;
  COLORREF color = 0;
  bool bHatchBitmap = false;
};

}  // namespace pcl5c

class CPdlPcl5C : public CPdlPcl5 {
 public:
  CPdlPcl5C();
  ~CPdlPcl5C() override;

  CPcl5cPrinter& Printer() { return *m_pPrinter; }

  // The brush (or the pen's colour) as the current fill: the monochrome
  // selection in a monochrome job, a colour pattern otherwise.
  INT SelectHpglBrush(CApiObjBrush* pBrush, BYTE bCopyMixFill);
  INT SelectHpglPen(CApiObjPen* pPen);
  // HP-GL/2 draws with pen 1, the palette entry the fill's colour is in.
  INT SetHpglSolidPenColor();
  // Colour selection: 0 described, 1 nothing to select.
  INT DescribeBrush(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc, BYTE bCopyMixFill);
  INT RealizeColorPattern(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc);
  // A user-defined pattern of the brush's DIB: indexed (1 or 8 bits, or a
  // 24-bit pattern of at most 256 colours made an index image) or direct
  // RGB, scaled to the resolution; the definition's answer (1 sent or
  // cached), 0 when nothing was defined.
  INT SendColorDibPattern(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc);

  // Render fall-backs and glyph images (pcl5c_mono_image.cpp).
  INT FillPathByRender(FillPathEvent* pEvent) override;
  // The bound clip of a monochrome job's transfer that crosses its one clip
  // rectangle (cut to the destination in place); 1 when nothing was sent.
  INT StretchBltClipMono(StretchBltEvent* pEvent, RECT* pRect);
  INT BitBltClipMono(BitBltEvent* pEvent, RECT* pRect);
  // The 1-bit images themselves are the shared ones (SendImageMono and its
  // clip forms); their trace texts.
  const char* MonoImageTrace(MonoImageOp op) const override;
  // Whether a monochrome job's bit-block source may go out as it is.
  bool SendsBitBltSourceDirect();
  INT StrokePathByRender(StrokePathEvent* pEvent) override;
  INT StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent) override;
  // One glyph image (1 bit an ink pixel, rows from the top, each padded to
  // 4 bytes; cbBits bytes held) at (x, y), cut to a one-rectangle clip or
  // to the run's box.
  INT SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h, CApiObjRegion* pRegion,
                          const RECT& rcBox) override;

  // --- colour images (pcl5c_color_image.cpp) -------------------------------
  // One image call: the source window at (sx, sy) of sw x sh pixels to the
  // destination (a negative size mirrors), under the clip.
  struct ImageCall {
    CApiObjBitmap* pSource = nullptr;
    CApiObjBitmap* pTarget = nullptr;
    INT sx = 0, sy = 0, sw = 0, sh = 0;
    INT dx = 0, dy = 0, dw = 0, dh = 0;
    bool bMask = false;
    CApiObjRegion* pClip = nullptr;
    DWORD dwRop = 0;
  };
  INT SendImage(const ImageCall& call);
  // n clip rectangles (0: none) that the image is cut by; an enlargement
  // under one rectangle is enlarged by the printer when asked.
  INT SendImageWithRects(const ImageCall& call, INT n, const ClipRect* pRects, bool bPrinterEnlarges = false);
  // The bound clip: the part inside the rectangle (cut to it in place).
  INT SendImageBounded(const ImageCall& call, RECT* pRect);
  // --- the transfers' images (pcl5c_draw.cpp; the sequence is the shared
  // one): a colour job's as colour images, a monochrome job's as 1-bit
  // images. The bound clip (a monochrome job's on a copy of the clip's
  // rectangle), the source at its size or stretched, the mask.
  INT BitBltClip(BitBltEvent* pEvent, RECT* pRect) override;
  INT StretchBltClip(StretchBltEvent* pEvent, RECT* pRect) override;
  INT SendBitBltImage(BitBltEvent* pEvent) override;
  INT SendStretchBltImage(StretchBltEvent* pEvent) override;
  INT SendBitBltMask(BitBltEvent* pEvent) override;
  INT SendStretchBltMask(StretchBltEvent* pEvent) override;
  // -1 outside, 0 unclipped, 1 one rectangle that cuts, n >= 2 rectangles.
  INT ClassifyImageClip(CApiObjRegion* pClip, INT x, INT y, INT w, INT h, ClipRect** ppRects);
  INT ConfigureImage(BYTE bSpace, BYTE bEncoding, BYTE bBits);
  INT SendImagePalette(bool bSkipEntries, const RGBQUAD* pTable, INT nCount);

  // --- patterns (pcl5c_brush.cpp); the monochrome brush selection is the
  // shared one of CPdlPcl5.
  INT SetPatternIdFromBrush() override;
  INT SelectPatternType() override;
  INT SelectHpglFillType(INT nFillOptions) override;
  INT SelectHpglScreenedVectors() override;
  INT SetForegroundColor(COLORREF color);
  // The PCL cross-hatch pattern of a GDI hatch style.
  static WORD CrossHatchOf(DWORD dwStyle);

  WORD m_wPaletteId = 0;
  bool m_bSolidPattern = false;

  // --- clipping (pcl5c_clip_lines.cpp) ------------------------------------
  // The HP-GL/2 input window of a clip region; 0 when a one-rectangle
  // region has no rectangle.
  INT SendClipRegionGL2(CApiObjRegion* pRegion);

  // --- text (pcl5c_text.cpp): the shared text output with this module's
  // brush selection, scale divisor and TrueType policy.
  INT EmitTextOut(INT nPhase, TextOutEvent* pText) override;

  // Pixel routines of the current colour image.
  pcl5c::RowToRgbFn m_pfnRowToRgb = nullptr;
  pcl5c::ReadPixelIndexFn m_pfnReadPixelIndex = nullptr;

 protected:
  void SelectTextBrush(CApiObjBrush* pBrush) override;
  FLOAT TextScaleDivisor(const FontDescription* pFont) override;
  bool TracksBlankText() const override { return true; }
  // The shared drawing entries paint with the colour selection, set the mix
  // first, draw with the fill's colour in pen 1 and window a line's clip.
  INT SelectDrawingBrush(CApiObjBrush* pBrush, BYTE bCopyMixFill) override {
    return SelectHpglBrush(pBrush, bCopyMixFill);
  }
  INT SelectDrawingPen(CApiObjPen* pPen) override { return SelectHpglPen(pPen); }
  bool MixesBeforeHpglBrush() const override { return true; }
  bool PlacesBeforePatBltBounds() const override { return true; }
  bool MixesBeforePatBltBrush() const override { return false; }
  // A colour job's transfers: a negative bit-block size mirrors, the brush
  // goes with the source (not for a mask), a mask is taken where the ROPs
  // differ. A monochrome job's: a bit-block source is not looked at for
  // its bits, any mask is taken, 16- and 32-bit sources skip the bound
  // clip.
  bool MirrorsBitBlt() const override { return m_nColorClass != 1; }
  bool RefusesBitBltSourceWithoutBits() const override { return m_nColorClass != 1; }
  bool SelectsTransferBrushFirst() const override { return m_nColorClass == 1; }
  bool ClipsTransferBounds(CApiObjBitmap* pSource) override;
  bool TakesTransferMask(CApiObjBitmap* pMask, DWORD dwForeRop, DWORD dwBackRop) override;
  void SelectHpglPenColor() override { SetHpglSolidPenColor(); }
  void SendLineClipWindow(CApiObjRegion* pClip) override { SendClipRegionGL2(pClip); }
  void DecideColorClass() override;
  void OnStartDoc() override { m_wPaletteId = 0; }
  void SetBlackColorEntry(const PDMAIN* pMain) override;
  bool KeepsMediaKeyFor(LPCWSTR pszDocument) const override;
  void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) override;
  void ForgetPagePosition(const PDMAIN* pMain) override;
  // Format 20, one bit a pixel.
  void DefineUserPattern(const PatternInfo& info, WORD wDpi) override;
  void OnPatternRealized() override { m_bSolidPattern = false; }
  // A solid-colour pattern is made the current user pattern first.
  BYTE RectFillPatternType() override;
  // The fall-backs paint with the colour selection.
  void SelectMaskBrush(CApiObjBrush* pBrush) override { SelectHpglBrush(pBrush, 0); }
  void SelectMaskPen(CApiObjPen* pPen) override { SelectHpglPen(pPen); }
  void SelectMaskPattern() override { SetPatternIdFromBrush(); }
  // Colour jobs: a white-and-black indexed palette for the glyph image.
  void BeforeGlyphRaster() override;

 private:

  std::unique_ptr<CPcl5cPrinter> m_pPrinter;
  explicit CPdlPcl5C(std::unique_ptr<CPcl5cPrinter> pPrinter);
};
