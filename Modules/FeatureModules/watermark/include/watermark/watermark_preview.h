// The Watermark tab's preview: one sheet of paper in the job's orientation
// and size, the document pages laid out on it as the pages-per-sheet setting
// puts them (page numbers, order arrows, borders, greyed text lines) and the
// selected text watermark on every page. The picture is composed in a memory
// bitmap and copied to the tab in one blit. One object lives for one paint.
#pragma once

#include <vector>

#include "framework/modeldata/record.h"
#include "framework/watermark_store.h"
#include "platform/types.h"
#include "platform/wingdi.h"

struct PDMAIN;
class CApiPrinterData;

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

}  // namespace wmpreview

class CDrawPreview {
 public:
  CDrawPreview(HWND hTab, PDMAIN* pMain, CApiPrinterData* pPrinterData, const DEVMODEW* pDevMode,
               const WatermarkRecord* pDefinition, bool bWatermarkOn);
  virtual ~CDrawPreview();
  CDrawPreview(const CDrawPreview&) = delete;
  CDrawPreview& operator=(const CDrawPreview&) = delete;

  // Draws the preview into control nCtrlId's place on the tab's paint DC.
  void PaintControl(HDC hdcPaint, INT nCtrlId);
  // Draws the preview into rc of a DC (the control's own, when it paints).
  void PaintInto(HDC hdc, const RECT& rc);
  // Draws the picture cx x cy into the memory DC.
  void Draw(HDC hdcMem, HDC hdcPaint, INT cx, INT cy);

  // Read back by the tab after painting.
  INT GetCellWidth() const { return static_cast<INT>(m_dCellWidth); }
  INT GetCellHeight() const { return static_cast<INT>(m_dCellHeight); }
  POINT GetAnchor() const { return POINT{m_nAnchorX, m_nAnchorY}; }
  const std::vector<wmpreview::PageCell>& GetCells() const { return m_cells; }
  const RECT& GetSheetRect() const { return m_rcSheet; }
  HBITMAP GetBitmap() const { return m_hBitmap; }

 private:
  void LoadPaperSizes();
  bool PortraitDocument() const;
  RECT GetSheetRect(INT cx, INT cy, bool bPortraitSheet);
  void LayoutPages(const RECT& rcContent, INT nColumns, INT nRows);
  void DrawPageContent(HDC hdc, const wmpreview::PageCell& cell, bool bBorder);
  void DrawPageNumber(HDC hdc, const wmpreview::PageCell& cell, WORD wPagesPerSheet);
  void DrawOrderArrow(HDC hdc, POINT from, POINT to);
  void DrawTextWatermark(HDC hdc, const wmpreview::PageCell& cell);

  HWND m_hTab = nullptr;
  HBITMAP m_hBitmap = nullptr;
  PDMAIN* m_pMain = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  const DEVMODEW* m_pDevMode = nullptr;
  const WatermarkRecord* m_pDefinition = nullptr;
  bool m_bWatermarkOn = false;
  double m_dCellWidth = 0, m_dCellHeight = 0;
  INT m_nAnchorX = 0, m_nAnchorY = 0;
  double m_dContentScale = 0;
  double m_dMmPerPixel = 0;
  // Paper and print size, tenths of a millimetre in the portrait sense.
  LONG m_lPaperWidth = 2100, m_lPaperHeight = 2970;
  LONG m_lPrintWidth = 2100, m_lPrintHeight = 2970;
  RECT m_rcSheet{};
  std::vector<wmpreview::PageCell> m_cells;
};
