// The Watermark tab's preview: one sheet of paper in the job's orientation
// and size, the document pages laid out on it as the pages-per-sheet setting
// puts them (page numbers, order arrows, borders, greyed text lines, the
// blank margins of a margin shift, one enlarged or reduced page for a
// scaling other than 100 %) and the selected watermark, text or image, on
// every page. The picture is composed in a memory bitmap and copied to the
// tab in one blit. One object lives for one paint; what the drawing settles
// (offsets after a turn, the repeat spacing, the fit scale, the image colour
// of a device without colour) is written back into the selected definition.
#pragma once

#include <memory>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/watermark_store.h"
#include "platform/types.h"
#include "platform/wingdi.h"

struct PDMAIN;
class CApiPrinterData;
class CxImage;

namespace wmpreview {

// One page of the previewed sheet.
struct PageCell {
  INT nLinePitch = 0;
  INT nPageWidth = 0, nPageHeight = 0;
  INT nPageLeft = 0, nPageTop = 0;
  INT nBadgeX = 0, nBadgeY = 0;
  WORD wPageNumber = 0;  // 0-based place of this page in the reading order
  INT nCellLeft = 0, nCellTop = 0;
  INT nInnerWidth = 0, nInnerHeight = 0;
  // The page's size as laid out; the width above may be cut at the sheet.
  INT nMarkWidth = 0, nMarkHeight = 0;
};

// Columns, rows and the sheet's turn for a pages-per-sheet count.
struct SheetGrid {
  INT nColumns = 1, nRows = 1;
  bool bLandscapeSheet = false;
};
SheetGrid GridFor(WORD wPagesPerSheet, bool bPortraitDocument);

// Page number (0-based) of cell (i, j) for a page order.
INT PageNumberOf(WORD wOrder, INT i, INT j, INT nColumns, INT nRows);

// Width and height of a record fitted into a box keeping its proportions.
struct FittedSize {
  double dWidth = 0, dHeight = 0;
};
FittedSize FitSize(double dBoxWidth, double dBoxHeight, bool bPortrait, LONG lWidth, LONG lHeight);

// Halves away from zero.
INT Nearest(double d);
// 0 <= a < 45, 135 <= a < 225 and 315 <= a <= 360 degrees.
bool IsNearHorizontal(double dDegrees);
// The height of the watermark's font for a size in points: the points at the
// preview's scale, never under 3 pixels; five sixths of it for Finnish.
LONG WatermarkFontHeight(double dScaling, double dContentScale, DWORD dwPoints, INT nLogPixelsY, WORD wLanguage);
// The margin shift's direction: false when the feed edge turns it to the
// left and up (the model lets the feed edge decide, and the edge says so).
bool ShiftIsPositive(bool bFeedEdgeDecides, WORD wFeedEdge);

// What the preview keeps from one paint to the next: the placement of the
// watermark, so that a new angle turns a text about its start point.
struct Placement {
  bool bReset = true;  // the next drawing takes the definition's offsets as they are
  double dPrevAngle = 0;
  double dAnchorX = 0, dAnchorY = 0;  // start point from the page centre, preview pixels
  INT nLastOffsetX = 0, nLastOffsetY = 0;
};
// The module's one placement (one Watermark tab a sheet).
Placement& PreviewPlacement();
// Another watermark, image, font, size or style: the next drawing places
// the watermark from its offsets again.
void ResetPreviewPlacement();

}  // namespace wmpreview

class CDrawPreview {
 public:
  CDrawPreview(HWND hTab, PDMAIN* pMain, CApiPrinterData* pPrinterData, const DEVMODEW* pDevMode,
               WatermarkRecord* pDefinition, bool bWatermarkOn, HINSTANCE hResource = nullptr);
  virtual ~CDrawPreview();
  CDrawPreview(const CDrawPreview&) = delete;
  CDrawPreview& operator=(const CDrawPreview&) = delete;

  // Draws the preview into control nCtrlId's place on the tab's paint DC.
  void PaintControl(HDC hdcPaint, INT nCtrlId);
  // Draws the preview into rc of a DC.
  void PaintInto(HDC hdc, const RECT& rc);
  // Draws the picture cx x cy into the memory DC.
  void Draw(HDC hdcMem, HDC hdcPaint, INT cx, INT cy);

  // Read back by the tab after painting.
  INT GetCellWidth() const { return static_cast<INT>(m_dCellWidth); }
  INT GetCellHeight() const { return static_cast<INT>(m_dCellHeight); }
  POINT GetAnchor() const { return POINT{m_nAnchorX, m_nAnchorY}; }
  const std::vector<wmpreview::PageCell>& GetCells() const { return m_cells; }
  const RECT& GetSheetRect() const { return m_rcSheet; }
  const RECT& GetContentRect() const { return m_rcContent; }
  HBITMAP GetBitmap() const { return m_hBitmap; }
  double GetContentScale() const { return m_dContentScale; }
  double GetShiftX() const { return m_dShiftX; }
  double GetShiftY() const { return m_dShiftY; }
  SIZE GetPaperSize() const { return SIZE{m_lPaperWidth, m_lPaperHeight}; }
  SIZE GetPrintSize() const { return SIZE{m_lPrintWidth, m_lPrintHeight}; }
  // The image decodings of this object (one a paint, shared by the cells).
  INT GetImageDecodeCount() const { return m_nDecodes; }
  INT GetImageDrawCount() const { return m_nImageDraws; }
  // Width and height of the image drawn last (0 when none).
  SIZE GetDrawnImageSize() const { return SIZE{m_nCachedWidth, m_nCachedHeight}; }
  LONG GetCroppedImageExtent() const { return m_lCroppedExtent; }
  bool ShowedFallbackPicture() const { return m_bFallback; }

 private:
  struct PageRect {
    RECT rc{};
    POINT centre{};
  };
  void LoadPaperSizes();
  bool PortraitDocument() const;
  WORD PagesPerSheet() const;
  WORD LanguageId() const;
  RECT GetSheetRect(INT cx, INT cy, bool bPortraitSheet);
  void ComputeMarginShift(bool bPortraitSheet);
  RECT GetContentRect(HDC hdc, const RECT& rcSheet);
  void DrawShiftArrows(HDC hdc, bool bAcrossX, LONG lSheetEdge, LONG lInnerEdge, LONG lRunStart, LONG lRunEnd,
                       bool bFromEnd);
  void LayoutPages(HDC hdc, const RECT& rcContent, INT nColumns, INT nRows);
  void DrawPageLines(HDC hdc, const wmpreview::PageCell& cell, const RECT& rcLimit, bool bBorder);
  void DrawPageNumber(HDC hdc, const wmpreview::PageCell& cell, WORD wPagesPerSheet);
  void DrawOrderArrow(HDC hdc, POINT from, POINT to, WORD wPagesPerSheet);
  void DrawSinglePage(HDC hdc, const RECT& rcSheet);
  void DrawScaledPage(HDC hdc, const RECT& rcPage, LONG lLimitX, LONG lLimitY);
  PageRect GetPageRect(const wmpreview::PageCell& cell) const;
  void DrawCentreMark(HDC hdc, const PageRect& page);
  bool ColourAllowed() const;
  bool GreysTextColour() const;
  // The offsets (percent) the drawing uses; bStartFixed turns the watermark
  // about its start point, else about its centre.
  void PlaceWatermark(double pw, double ph, bool bStartFixed, bool bFallback, double dxNow, double dyNow,
                      double dxPrev, double dyPrev, double* pOx, double* pOy);
  void SetAnchor(const wmpreview::PageCell& cell, const PageRect& page, double ax, double ay, bool bCentred,
                 double dx, double dy);
  void DrawTextWatermark(HDC hdc, const wmpreview::PageCell& cell);
  void DrawImageWatermark(HDC hdc, const wmpreview::PageCell& cell);
  bool DrawCachedImage(HDC hdc, const wmpreview::PageCell& cell);
  void FreeCachedImage();
  bool LoadImage(CxImage* pImage);

  HWND m_hTab = nullptr;
  HBITMAP m_hBitmap = nullptr;
  PDMAIN* m_pMain = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  const DEVMODEW* m_pDevMode = nullptr;
  WatermarkRecord* m_pDefinition = nullptr;
  bool m_bWatermarkOn = false;
  UINT m_nCodePage = 0;
  HINSTANCE m_hResource = nullptr;
  double m_dCellWidth = 0, m_dCellHeight = 0;
  INT m_nAnchorX = 0, m_nAnchorY = 0;
  double m_dContentScale = 0;
  double m_dMmPerPixel = 0;
  // Paper and print size, tenths of a millimetre in the portrait sense; the
  // print size's printable area in dots, portrait and landscape (0: none).
  LONG m_lPaperWidth = 2100, m_lPaperHeight = 2970;
  LONG m_lPrintWidth = 2100, m_lPrintHeight = 2970;
  LONG m_lPrintableWidth[2] = {0, 0}, m_lPrintableHeight[2] = {0, 0};
  // The image of this paint, as drawn into the first page that showed it.
  std::unique_ptr<CxImage> m_pCachedImage;
  bool m_bNothingVisible = false;
  INT m_nCachedWidth = 0, m_nCachedHeight = 0, m_nCachedX = 0, m_nCachedY = 0;
  RECT m_rcCachedPage{};
  INT m_nDecodes = 0;
  INT m_nImageDraws = 0;
  LONG m_lCroppedExtent = 0;
  bool m_bFallback = false;
  double m_dShiftX = 0, m_dShiftY = 0;
  RECT m_rcSheet{};
  RECT m_rcContent{};
  std::vector<wmpreview::PageCell> m_cells;
};
