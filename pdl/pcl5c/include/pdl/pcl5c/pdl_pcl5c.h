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
#include "pdl/pen_style_adjust.h"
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

  // --- drawing entries (pcl5c_draw.cpp) ------------------------------------
  INT EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT nIgnored) override;
  INT EmitBitBlt(INT nPhase, BitBltEvent* pEvent) override;
  INT EmitPatBlt(INT nPhase, PatBltEvent* pEvent) override;
  INT EmitLineTo(INT nPhase, LineToEvent* pEvent) override;
  INT EmitFillRect(INT nPhase, FillRectEvent* pEvent) override;
  INT EmitFillPath(INT nPhase, FillPathEvent* pEvent) override;
  INT EmitStrokePath(INT nPhase, StrokePathEvent* pEvent) override;
  INT EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent* pEvent) override;
  INT EmitScanLines(INT nPhase, ScanLinesEvent* pEvent) override;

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

  // Render fall-backs and scan lines (pcl5c_fallbacks.cpp).
  INT FillPathByRender(FillPathEvent* pEvent);
  // Monochrome jobs' bit-block transfers (pcl5c_mono_image.cpp).
  INT EmitBitBltMono(INT nPhase, BitBltEvent* pEvent);
  INT EmitStretchBltMono(INT nPhase, StretchBltEvent* pEvent, INT nIgnored);
  // One 1-bit image (any other source converted by the renderer) at its
  // size under the clip.
  INT SendImageMono(CApiObjBitmap* pBitmap, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                    CApiObjRegion* pClip, DWORD dwRop);
  INT StrokePathByRender(StrokePathEvent* pEvent);
  INT StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent);
  INT SendScanLineRects(CApiObjPath* pPath, CApiObjRegion* pClip);
  // The 1 bits (polarity 1) or 0 bits (polarity 0) of a 1-bit bottom-up
  // mask placed at (x, y) as one-row rectangle fills of the current pattern.
  INT SendImageScanLine(CApiObjBitmap* pBitmap, INT x, INT y, INT w, INT h, CApiObjRegion* pClip, DWORD dwRop,
                        BYTE bPolarity);
  INT SendScanLineRuns(INT x0, INT y, INT nCount, const BYTE* pRow, BYTE bPolarity);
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
  INT BitBltClip(BitBltEvent* pEvent, RECT* pRect);
  INT StretchBltClip(StretchBltEvent* pEvent, RECT* pRect);
  // -1 outside, 0 unclipped, 1 one rectangle that cuts, n >= 2 rectangles.
  INT ClassifyImageClip(CApiObjRegion* pClip, INT x, INT y, INT w, INT h, ClipRect** ppRects);
  INT ConfigureImage(BYTE bSpace, BYTE bEncoding, BYTE bBits);
  INT SendImagePalette(bool bSkipEntries, const RGBQUAD* pTable, INT nCount);

  // --- patterns (pcl5c_brush.cpp); the monochrome brush selection is the
  // shared one of CPdlPcl5.
  INT SetPatternIdFromBrush();
  INT SelectPatternType();
  INT SelectHpglFillType(INT nFillOptions);
  INT SelectHpglScreenedVectors();
  INT SetForegroundColor(COLORREF color);
  // The opaque rectangle of a text run in its background brush and mix,
  // under the run's clip; nothing without rectangle or brush.
  INT ApplyBrushPattern(TextOutEvent* pText) override;
  // The PCL cross-hatch pattern of a GDI hatch style.
  static WORD CrossHatchOf(DWORD dwStyle);

  WORD m_wPaletteId = 0;
  bool m_bSolidPattern = false;

  // --- clipping, line attributes and raster operations ------------------
  // The HP-GL/2 input window of a clip region; 0 when a one-rectangle
  // region has no rectangle.
  INT SendClipRegionGL2(CApiObjRegion* pRegion);
  INT DrawPolylineClipped(const pcl5::Point* pPoints, INT nCount, CApiObjRegion* pRegion);
  INT DrawPolyline(const pcl5::Point* pPoints, INT nCount);
  // The inclusive rectangle by PCL rectangle fills, one per visible part.
  INT FillRectClipped(const RECT& rc, CApiObjRegion* pRegion);
  INT FillRectArea(INT nLeft, INT nTop, INT nRight, INT nBottom, BYTE bPatternType);
  INT SetLineAttributes(DWORD dwEndCapBits, DWORD dwJoinBits, FLOAT fMiterLimit);
  INT SetLineStyle(CApiObjPen* pPen);
  INT SetLineWidth(DWORD dwWidth);
  INT SetRop3(DWORD dwRop);
  INT SetRop2(DWORD dwMix);
  INT SetHpglRop2(DWORD dwMix);
  INT SetRop3ThroughSetBits(DWORD dwRop);
  INT SetRop3ThroughClearBits(DWORD dwRop);
  // The ROP3 that applies the pen for a mix; copy pen beyond the table.
  static BYTE MixToRop3(DWORD dwMix);

  // --- HP-GL/2 paths and shapes ------------------------------------------
  // The fill definition answers 1 when the polygon buffer holds the path
  // for the caller's FP (a shape without a box gives 0: nothing to fill).
  INT StrokePathHpgl(CApiObjPath* pPath, WORD wEdgeWedge, WORD wFillWedge);
  INT FillPathHpgl(CApiObjPath* pPath, WORD wEdgeWedge, WORD wFillWedge);
  // The same on path data of cbData bytes already in whole pixels.
  INT StrokePathData(const BYTE* pData, size_t cbData, WORD wEdgeWedge, WORD wFillWedge);
  INT FillPathData(const BYTE* pData, size_t cbData, WORD wEdgeWedge, WORD wFillWedge);
  // 1 when a polygon was defined (some point or figure start came).
  INT DefinePolygonHpgl(pcl5::PathReader& reader, const pcl5::PathRecord& first);
  INT DrawEllipse(const pcl5::PathRecord& rec);
  INT DrawPie(const pcl5::PathRecord& rec, WORD wEdge, WORD wFill);
  INT DrawArc(const pcl5::PathRecord& rec);
  static FLOAT AngleOfVector(double dx, double dy);

  // --- text (pcl5c_text.cpp): the shared text output with this module's
  // brush selection, scale divisor and TrueType policy.
  INT EmitTextOut(INT nPhase, TextOutEvent* pText) override;

  // Number of the HP-GL/2 user line type written last (1 to 7).
  BYTE m_nLineTypeIndex = 0;
  // Pixel routines of the current colour image.
  pcl5c::RowToRgbFn m_pfnRowToRgb = nullptr;
  pcl5c::ReadPixelIndexFn m_pfnReadPixelIndex = nullptr;

 protected:
  void SelectTextBrush(CApiObjBrush* pBrush) override;
  FLOAT TextScaleDivisor(const FontDescription* pFont) override;
  bool TracksBlankText() const override { return true; }
  void ConfigureGlyphImage() override;
  void EndGlyphImage() override;
  void DecideColorClass() override;
  void OnStartDoc() override { m_wPaletteId = 0; }
  void SetBlackColorEntry(const PDMAIN* pMain) override;
  bool KeepsMediaKeyFor(LPCWSTR pszDocument) const override;
  void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) override;
  void ForgetPagePosition(const PDMAIN* pMain) override;
  // Format 20, one bit a pixel.
  void DefineUserPattern(const PatternInfo& info, WORD wDpi) override;
  void OnPatternRealized() override { m_bSolidPattern = false; }

 private:
  // Step 3 for a solid colour.
  // The job resolution (DEVMODE print quality), 0 without one.
  INT Resolution() const;
  // The page scaling of HP-GL/2 output, and a stretched one.
  void WritePageScale(FLOAT f);
  void WalkStroke(pcl5::PathReader& reader, pcl5::PathRecord rec);
  void DrawBezierTriples(const pcl5::PathRecord& rec, DWORD first);
  void PenDownThrough(const pcl5::PathRecord& rec, DWORD first);

  std::unique_ptr<CPcl5cPrinter> m_pPrinter;
  CPenStyleAdjuster m_penStyles;
  explicit CPdlPcl5C(std::unique_ptr<CPcl5cPrinter> pPrinter);
};
