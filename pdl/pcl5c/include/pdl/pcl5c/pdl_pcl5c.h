// CPdlPcl5C: the colour PCL5 emitter that the print job creates through
// the module's "GetClass". It owns its command writer (CPcl5cPrinter).
#pragma once

#include <memory>

#include "pdl/pcl5/pcl5_path_records.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "pdl/pcl5c/pcl5c_pixels.h"
#include "pdl/pcl5c/pcl5c_printer.h"
#include "pdl/pen_style_adjust.h"

class CApiObjPath;
class CApiObjPen;
class CApiObjRegion;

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
  // The rectangle limited to the printable page, in place; 0 without the
  // printer data, DEVMODE or media-size record.
  INT ClipRectToPage(RECT* pRect);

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

  // Fill state (brushes and patterns): the kind of the current fill and
  // whether its user pattern is painted in the foreground colour.
  BYTE m_nPatternKind = 0;
  BYTE m_bSolidPattern = 0;
  // Number of the HP-GL/2 user line type written last (1 to 7).
  BYTE m_nLineTypeIndex = 0;
  // Pixel routines of the current colour image.
  pcl5c::RowToRgbFn m_pfnRowToRgb = nullptr;
  pcl5c::ReadPixelIndexFn m_pfnReadPixelIndex = nullptr;

 protected:
  void DecideColorClass() override;
  void OnStartDoc() override { m_wPaletteId = 0; }
  void SetBlackColorEntry(const PDMAIN* pMain) override;
  bool KeepsMediaKeyFor(LPCWSTR pszDocument) const override;
  void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) override;
  void ForgetPagePosition(const PDMAIN* pMain) override;

 private:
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
