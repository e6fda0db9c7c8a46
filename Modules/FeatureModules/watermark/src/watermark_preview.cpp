// The Watermark tab's preview (watermark_preview.h).
#include "watermark/watermark_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/custom_paper_list.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "platform/ximage.h"
#include "watermark/render_watermark.h"
#include "watermark/watermark_page.h"

namespace wmpreview {

// Returns columns, rows and sheet orientation for a page count. The table is written for a
// portrait document: 2 pages give 2 columns and 1 row on a landscape sheet, while a landscape
// document gets 1 column and 2 rows on a portrait sheet.
SheetGrid GridFor(WORD wPagesPerSheet, bool bPortraitDocument) {
  struct Row {
    WORD wPages;
    INT c, r;
    bool bLandscapeForPortrait;
  };
  // In each row, columns times rows must equal the page count, because Draw indexes its arrow
  // points by page number and sizes them by the number of cells. A new count needs a row here; an
  // unlisted one falls through to a single page.
  static constexpr Row kRows[] = {{2, 2, 1, true},  {4, 2, 2, false}, {6, 3, 2, true},   {8, 4, 2, true},
                                  {9, 3, 3, false}, {12, 4, 3, true}, {16, 4, 4, false}, {25, 5, 5, false}};
  for (const Row& row : kRows) {
    if (row.wPages != wPagesPerSheet) continue;
    // A landscape document turns the grid and the sheet.
    if (bPortraitDocument) return SheetGrid{row.c, row.r, row.bLandscapeForPortrait};
    return SheetGrid{row.r, row.c, !row.bLandscapeForPortrait};
  }
  // One page, or a count without a row, takes the whole sheet in the document's own orientation.
  return SheetGrid{1, 1, !bPortraitDocument};
}

// Turns column i and row j into a zero-based reading position; DrawPageNumber adds 1 for the
// label. The formulas with nColumns count along the rows, those with nRows count down the columns.
// With order 1 on a 2 by 2 grid the top left cell gives ir = 1, j = 0, so position 1, and the top
// right cell comes first with 0.
INT PageNumberOf(WORD wOrder, INT i, INT j, INT nColumns, INT nRows) {
  // The mirrored column and row, for the orders that start at the right or at the bottom.
  const INT ir = nColumns - 1 - i, jr = nRows - 1 - j;
  switch (wOrder) {
    case 1:
    case 10: return ir + nColumns * j;
    case 2:
    case 4: return j + nRows * i;
    case 3:
    case 7: return jr + nRows * ir;
    case 5: return j + nRows * ir;
    case 6: return jr + nRows * i;
    case 9: return i + nColumns * jr;
    case 11: return ir + nColumns * jr;
    default: return i + nColumns * j;
  }
}

// Finds the largest size inside the box that keeps the paper's aspect ratio. lWidth and lHeight
// are the portrait measures, and the ratio is inverted for landscape. A 200 by 200 box with paper
// of 2100 by 2970 gives 141.4 by 200 in portrait and 200 by 141.4 in landscape.
FittedSize FitSize(double dBoxWidth, double dBoxHeight, bool bPortrait, LONG lWidth, LONG lHeight) {
  // A paper size or box height that is zero or negative would break the divisions below, so the
  // box itself is returned.
  if (lWidth <= 0 || lHeight <= 0 || dBoxHeight <= 0) return FittedSize{dBoxWidth, dBoxHeight};
  const double r = bPortrait ? static_cast<double>(lWidth) / lHeight : static_cast<double>(lHeight) / lWidth;
  const double box = dBoxWidth / dBoxHeight;
  if (box == r) return FittedSize{dBoxWidth, dBoxHeight};
  if (box > r) return FittedSize{dBoxHeight * r, dBoxHeight};
  return FittedSize{dBoxWidth, dBoxWidth / r};
}

// Rounds halves away from zero, since the cast cuts towards zero: 2.5 gives 3 and -2.5 gives -3.
INT Nearest(double d) {
  // Values past the int range (a damaged definition) stop at its ends.
  if (!std::isfinite(d)) return 0;
  // Converting a double outside the int range is undefined. The limit lies below the int maximum
  // of 2147483647, so adding 0.5 cannot cross it.
  d = std::clamp(d, -2.0e9, 2.0e9);
  return static_cast<INT>(d > 0 ? d + 0.5 : d - 0.5);
}

// Expects degrees from 0 to 360, as AngleOf delivers them. The lower bounds belong to the
// horizontal ranges and the upper ones do not: 135 counts as horizontal, 45 does not.
// DrawTextWatermark stacks repeats down the page for horizontal text and side by side otherwise.
bool IsNearHorizontal(double a) {
  return (a >= 0 && a < 45) || (a >= 135 && a < 225) || (a >= 315 && a <= 360);
}

LONG WatermarkFontHeight(double dScaling, double dContentScale, DWORD dwPoints, INT nLogPixelsY, WORD wLanguage) {
  // The cap comes before the cast because a large stored DWORD would otherwise become a negative
  // int.
  const double dPixels = static_cast<double>(MulDiv(static_cast<int>(std::min<DWORD>(dwPoints, 10000)),
                                                    nLogPixelsY, 72));
  LONG h = -Nearest(dScaling * 0.01 * dContentScale * dPixels);
  // A height of 0 would make GDI pick its default size, so very small results end at -3 instead.
  if (h == 0) h = -1;
  if (h == -1 || h == -2) h = -3;
  // This reduction comes after the minimum, so for this language -10 becomes -8 and -3 becomes -2.
  if ((wLanguage & 0xFF) == 0x0B) h = h * 5 / 6;
  return h;
}

// Tells whether the margin shift moves the content right and down (true) or left and up. The edge
// value counts only when the model has a feeding edge and bit 0x200 is set: 0x0201 gives false,
// 0x0202 and 0x0001 give true. For low byte 4 the two bits from bit 10 choose which later pair
// decides, so 0x1604 reads the pair at bit 12, finds 1 and gives false.
bool ShiftIsPositive(bool bFeedEdgeDecides, WORD wEdge) {
  if (!bFeedEdgeDecides || !(wEdge & 0x200u)) return true;
  const WORD wLow = wEdge & 0xFFu;
  if (wLow == 1 || wLow == 3) return false;
  if (wLow == 4) {
    const WORD wTurn = (wEdge >> 10) & 3u, wSub12 = (wEdge >> 12) & 3u, wSub14 = (wEdge >> 14) & 3u;
    if (wTurn == 1 && (wSub12 == 1 || wSub12 == 3)) return false;
    if (wTurn != 1 && (wSub14 == 1 || wSub14 == 3)) return false;
  }
  return true;
}

// A single placement is shared by all preview objects and lasts between paints. It carries the
// last angle, offsets and anchor, which is how a newly built CDrawPreview can still tell that the
// watermark was turned since the last paint.
Placement& PreviewPlacement() {
  static Placement placement;
  return placement;
}

// Takes effect at the next watermark drawing, which then starts from the definition's present
// angle and offsets instead of turning about the remembered anchor. That drawing clears the flag.
void ResetPreviewPlacement() { PreviewPlacement().bReset = true; }

}  // namespace wmpreview

using namespace wmpreview;

namespace {

// Model-data sections: the media sizes and the model header.
constexpr WORD kSectionMediaSizes = 3;
constexpr WORD kSectionModelHeader = 1;
// The fallback picture when the image does not decode.
constexpr UINT kFallbackPicture = 2661;
// The copy that is turned is at most this many pixels on its longer side.
constexpr LONG kMaxTurnedExtent = 300;
constexpr double kPi = 3.141592653589793;

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kLines = RGB(0xAF, 0xAF, 0xAF);
// COLORREF holds blue, green, red from the high byte down: this value is red 0x9B, green 0x57,
// blue 0x62, and 0xFF0000 below is pure blue.
constexpr COLORREF kShiftArrow = 0x62579B;
constexpr COLORREF kOrderArrow = 0x301FC7;
constexpr COLORREF kScaledOutline = 0xB58F6A;
constexpr COLORREF kBadgeText = 0xFF0000;
constexpr COLORREF kGreyedText = 0x4D4D4D;

// FillRect leaves out the right and bottom edges of the rectangle. Draw relies on this when it
// lays a smaller grey area over black.
void FillWith(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH hBrush = CreateSolidBrush(color);
  if (!hBrush) return;
  FillRect(hdc, &rc, hBrush);
  DeleteObject(hBrush);
}

// Limits the DC's drawing to rc (or lifts the limit for null).
void SetClipRect(HDC hdc, const RECT* pRect) {
  if (!pRect) {
    SelectClipRgn(hdc, nullptr);
    return;
  }
  // SelectClipRgn works on a copy of the region, so the handle can be deleted at once. If the
  // region cannot be made, the former clipping stays.
  if (HRGN hRgn = CreateRectRgnIndirect(pRect)) {
    SelectClipRgn(hdc, hRgn);
    DeleteObject(hRgn);
  }
}

// LineTo stops before its end point, so the pixel at x2, y2 is not drawn.
void Line(HDC hdc, LONG x1, LONG y1, LONG x2, LONG y2) {
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
}

// The offsets and counts of a stored definition, held to the tab's ranges
// (a definition of the stored list is outside input).
INT OffsetOf(DWORD dw) { return std::clamp(static_cast<INT>(dw), -150, 150); }
// Brings the angle into 0 to 359, which IsNearHorizontal and the quadrant tests of the image
// drawing need. The added 360 handles negative remainders: -90 gives 270, and 360 gives 0.
double AngleOf(const WatermarkRecord& d) { return static_cast<double>(((d.nAngle % 360) + 360) % 360); }

bool Bit(DWORD dw, int n) { return ((dw >> n) & 1u) != 0; }

}  // namespace

// The pointers are borrowed and must outlive this object; the destructor releases just the bitmap
// and the cached image. The definition is also written to while painting: offsets, repeat spacing,
// image scale and colour choice can change there.
CDrawPreview::CDrawPreview(HWND hTab, PDMAIN* pMain, CApiPrinterData* pPrinterData, const DEVMODEW* pDevMode,
                           WatermarkRecord* pDefinition, bool bWatermarkOn, HINSTANCE hResource)
    : m_hTab(hTab),
      m_pMain(pMain),
      m_pPrinterData(pPrinterData),
      m_pDevMode(pDevMode),
      m_pDefinition(pDefinition),
      m_bWatermarkOn(bWatermarkOn),
      m_hResource(hResource) {
  static constexpr UINT kCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1253, 1255, 1256};
  const UINT uAcp = GetACP();
  // An ANSI code page outside the list, such as 1252, leaves m_nCodePage as it was. Text drawing
  // uses CP_ACP when the member is zero.
  for (UINT cp : kCodePages)
    if (cp == uAcp) m_nCodePage = cp;
  if (!m_hResource && m_pPrinterData) m_hResource = m_pPrinterData->GetResourceModule();
  // The sizes are read here and not again while painting, so a later change of the paper index
  // does not reach this object's sizes.
  LoadPaperSizes();
}

CDrawPreview::~CDrawPreview() {
  // GDI does not delete a bitmap that is selected into a DC, so Draw and PaintInto must deselect
  // it before they return.
  if (m_hBitmap) DeleteObject(m_hBitmap);
  FreeCachedImage();
}

// A language the user has set wins over the printer's own. Without printer data the result is 9.
WORD CDrawPreview::LanguageId() const {
  if (!m_pPrinterData) return 9;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return static_cast<WORD>(pSetup->dwUserLangID & 0xFFFFu);
  return m_pPrinterData->GetLanguageId();
}

// The paper and print sizes come from the model's media-size records or,
// past them, from the stored custom sizes. A size that neither gives keeps
// A4.
void CDrawPreview::LoadPaperSizes() {
  if (!m_pPrinterData || !m_pMain) return;
  // The record count is also the border between the two sources. With 40 records, index 39 is the
  // last model record and index 42 is entry 2 of the custom list.
  const INT n = m_pPrinterData->GetMDRecordCount(kSectionMediaSizes);
  if (n < 1) return;
  CustomPaperList custom;
  const bool bPerUser = m_pPrinterData->IsThisClient() && m_pMain->bCustomSizesPerUser;
  // With a count of zero, the bounds check below refuses any custom index, so a failed read never
  // uses the list's contents.
  if (!ReadCustomPaperListOf(m_pPrinterData, bPerUser, LanguageId(), &custom)) custom.dwCount = 0;
  // Writes the results only after all checks of a size have passed, so a bad record leaves both
  // measures as they were and never mixes an old width with a new length.
  auto sizeOf = [&](WORD wIndex, LONG* pW, LONG* pH, bool bPrintable) {
    if (wIndex < n) {
      const ModelDataRecord* p = m_pPrinterData->GetMDRecord(kSectionMediaSizes, wIndex);
      // The length is checked before the cast, since a shorter record would be read past its end.
      if (!p || p->dwLength < sizeof(MDMediaSizeRecord)) return;
      const auto* pSize = reinterpret_cast<const MDMediaSizeRecord*>(p);
      if (pSize->sWidth <= 0 || pSize->sLength <= 0) return;
      *pW = pSize->sWidth;
      *pH = pSize->sLength;
      // The printable area belongs to the print size, not to the sheet. Index 0 is portrait and
      // index 1 landscape, as DrawImageWatermark picks them.
      if (bPrintable) {
        m_lPrintableWidth[0] = pSize->wPrintablePort[0];
        m_lPrintableHeight[0] = pSize->wPrintablePort[1];
        m_lPrintableWidth[1] = pSize->wPrintableLand[0];
        m_lPrintableHeight[1] = pSize->wPrintableLand[1];
      }
      return;
    }
    // Indexes below n have already returned, so this unsigned subtraction cannot wrap.
    const DWORD k = wIndex - static_cast<DWORD>(n);
    if (k >= custom.dwCount) return;
    const CustomPaperListEntry& e = custom.entries[k];
    // With the metric flag set, tenths of a millimetre (the low 16 bits);
    // without it thousandths of an inch, by 0.254.
    const double w = e.nUnit != 0 ? (e.nWidth & 0xFFFF) : std::trunc(e.nWidth * 25.4 * 0.01);
    // Both branches end in tenths of a millimetre, the unit of the model records: a length of
    // 11000 thousandths of an inch gives 11000 * 0.254 = 2794, or 279.4 mm.
    const double h = e.nUnit != 0 ? (e.nLength & 0xFFFF) : std::trunc(e.nLength * 25.4 * 0.01);
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return;
    *pW = static_cast<LONG>(w);
    *pH = static_cast<LONG>(h);
  };
  // The first size shapes the document pages, the second the sheet they lie on. The two indexes
  // may differ, and GetPageRect tests for that.
  sizeOf(m_pMain->Paper.wPaperSizeIdx, &m_lPrintWidth, &m_lPrintHeight, true);
  sizeOf(m_pMain->Paper.wDestPaperSizeIdx, &m_lPaperWidth, &m_lPaperHeight, false);
}

// Orientation 1 is DMORIENT_PORTRAIT. Without a DEVMODE the document counts as portrait.
bool CDrawPreview::PortraitDocument() const { return !m_pDevMode || m_pDevMode->dmOrientation == 1; }
WORD CDrawPreview::PagesPerSheet() const { return m_pMain ? m_pMain->Nup.wPagesPerSheet : 1; }

void CDrawPreview::PaintControl(HDC hdcPaint, INT nCtrlId) {
  HWND hCtrl = GetDlgItem(m_hTab, nCtrlId);
  RECT rc{};
  if (!hCtrl || !GetWindowRect(hCtrl, &rc)) return;
  POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
  ScreenToClient(m_hTab, &tl);
  ScreenToClient(m_hTab, &br);
  // A right-to-left tab counts x from its right edge: the corners swap.
  const LONG left = std::min(tl.x, br.x);
  // Width and height come from the screen rectangle, because the mapped corners would give a
  // negative width on a mirrored tab.
  PaintInto(hdcPaint, RECT{left, tl.y, left + rc.right - rc.left, tl.y + rc.bottom - rc.top});
}

// Draws into a bitmap first and copies it in one step, so the control never shows a half-drawn
// preview. If Draw could not make the bitmap, nothing is copied.
void CDrawPreview::PaintInto(HDC hdc, const RECT& rc) {
  const INT cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (cx <= 0 || cy <= 0) return;
  HDC hdcMem = CreateCompatibleDC(hdc);
  if (!hdcMem) return;
  Draw(hdcMem, hdc, cx, cy);
  if (m_hBitmap) {
    // Draw hands the bitmap back deselected, so it is selected again for the copy and then
    // released; the next Draw must be able to delete it.
    HGDIOBJ hOld = SelectObject(hdcMem, m_hBitmap);
    BitBlt(hdc, rc.left, rc.top, cx, cy, hdcMem, 0, 0, SRCCOPY);
    SelectObject(hdcMem, hOld);
  }
  DeleteDC(hdcMem);
}

// Centres the sheet in the control, keeping about 20 pixels free at the left and top, 21 at the
// right and 30 at the bottom. A control of 241 by 250 leaves 200 by 200, where portrait paper of
// 2100 by 2970 becomes 141.4 by 200, with left = 49 and top = 20.
RECT CDrawPreview::GetSheetRect(INT cx, INT cy, bool bPortraitSheet) {
  const double bw = cx - 41, bh = cy - 50;
  const FittedSize f = FitSize(bw, bh, bPortraitSheet, m_lPaperWidth, m_lPaperHeight);
  RECT r{};
  r.left = static_cast<LONG>((bw - f.dWidth) / 2 + 20);
  r.top = static_cast<LONG>((bh - f.dHeight) / 2 + 20);
  r.right = static_cast<LONG>(r.left + f.dWidth);
  r.bottom = static_cast<LONG>(r.top + f.dHeight);
  // Paper sizes are tenths of a millimetre, so this is the sheet's width in millimetres as it lies
  // in the preview.
  const double dAcross = (bPortraitSheet ? m_lPaperWidth : m_lPaperHeight) * 0.1;
  // For the 141.4 pixel sheet of 210 mm this is 210 / 137.4, about 1.53 mm a pixel. A sheet too
  // narrow for it gives 0, which DrawTextWatermark tests before dividing.
  m_dMmPerPixel = f.dWidth > 4 ? dAcross / (f.dWidth - 4) : 0;
  return r;
}

// Rebuilds the whole picture on each call. The order matters: the margin shift feeds the content
// rectangle, that feeds the page layout, and the watermark needs the cells and scale the layout
// leaves behind. Later steps paint over earlier ones.
void CDrawPreview::Draw(HDC hdcMem, HDC hdcPaint, INT cx, INT cy) {
  if (m_hBitmap) {
    DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
  }
  m_cells.clear();
  if (cx <= 0 || cy <= 0) return;
  // The bitmap is made for the paint DC because a fresh memory DC holds a monochrome bitmap, and
  // one made to match it would have no colour.
  m_hBitmap = CreateCompatibleBitmap(hdcPaint, cx, cy);
  if (!m_hBitmap) return;
  HGDIOBJ hOld = SelectObject(hdcMem, m_hBitmap);
  FillWith(hdcMem, RECT{0, 0, cx, cy}, RGB(0, 0, 0));
  // One pixel less each way leaves a black line along the right and bottom edges.
  FillWith(hdcMem, RECT{0, 0, cx - 1, cy - 1}, kGrey);

  const WORD wPages = PagesPerSheet();
  const SheetGrid grid = GridFor(wPages, PortraitDocument());
  m_rcSheet = GetSheetRect(cx, cy, !grid.bLandscapeSheet);
  // The sheet: white with the DC's pen round it.
  HGDIOBJ hOldBrush = SelectObject(hdcMem, GetStockObject(WHITE_BRUSH));
  // The white brush and black pen stay selected to the end, since the centre marks and page
  // borders are drawn with whatever the DC holds.
  HGDIOBJ hOldPen = SelectObject(hdcMem, GetStockObject(BLACK_PEN));
  Rectangle(hdcMem, m_rcSheet.left, m_rcSheet.top, m_rcSheet.right, m_rcSheet.bottom);

  ComputeMarginShift(!grid.bLandscapeSheet);
  m_rcContent = GetContentRect(hdcMem, m_rcSheet);
  // Keeps a shifted page one pixel clear of the content rectangle's edge.
  if (m_dShiftX != 0 || m_dShiftY != 0) InflateRect(&m_rcContent, -1, -1);
  LayoutPages(hdcMem, m_rcContent, grid.nColumns, grid.nRows);

  const bool bShow = m_pDefinition && m_bWatermarkOn;
  const bool bImage = bShow && m_pDefinition->bImage;
  // Only text can lie over the page lines. An image is drawn beneath them whatever wValue332 says.
  const bool bOnTop = bShow && !bImage && m_pDefinition->wValue332 == 1;
  if (bImage) {
    // The cache lives for one paint: dropping it here lets changes to the definition show, while
    // the pages after the first reuse what that page decoded.
    FreeCachedImage();
    for (const PageCell& cell : m_cells) DrawImageWatermark(hdcMem, cell);
  } else if (bShow && !bOnTop) {
    for (const PageCell& cell : m_cells) DrawTextWatermark(hdcMem, cell);
  }

  const WORD wScaling = m_pMain ? m_pMain->Scale.wScalePercent : 100;
  if (wScaling == 100) {
    const bool bBorder = m_pMain && (m_pMain->Nup.dwFlags & 1u) != 0 && wPages > 1;
    for (PageCell& cell : m_cells) {
      // Narrows only the width used for the page lines. nMarkWidth keeps the laid-out width, so
      // the watermark does not move when a page reaches past the sheet.
      if (m_rcSheet.right < cell.nPageLeft + cell.nPageWidth) cell.nPageWidth = m_rcSheet.right - cell.nPageLeft - 2;
      SetClipRect(hdcMem, &m_rcSheet);
      DrawPageLines(hdcMem, cell, m_rcSheet, bBorder);
      SetClipRect(hdcMem, nullptr);
    }
    if (!m_pMain || m_pMain->Nup.wOrder != 12) {
      // Arrows from each page to the next in reading order, then the badges.
      std::vector<POINT> points(m_cells.size());
      // This is the offset from the badge's reference point to about the middle of its ellipse.
      // Below 12 pages the ellipse runs from x - 7 to x + 11 and from y - 1 to y + 15, so its
      // centre is x + 2, y + 7.
      const INT dy = wPages < 12 ? 7 : 3;
      for (const PageCell& cell : m_cells)
        if (cell.wPageNumber < points.size()) points[cell.wPageNumber] = POINT{cell.nBadgeX + 2, cell.nBadgeY + dy};
      // Writing the test as k + 1 < size avoids an unsigned wrap for an empty list. Four pages
      // give three arrows. The badges come afterwards and cover the ends of the lines.
      for (size_t k = 0; k + 1 < points.size(); ++k) DrawOrderArrow(hdcMem, points[k], points[k + 1], wPages);
      for (const PageCell& cell : m_cells) DrawPageNumber(hdcMem, cell, wPages);
    }
  } else {
    // At another scaling a single enlarged or reduced page stands for the sheet, without arrows or
    // page numbers.
    DrawSinglePage(hdcMem, m_rcSheet);
  }
  if (bOnTop)
    for (const PageCell& cell : m_cells) DrawTextWatermark(hdcMem, cell);
  // The stock objects and the bitmap are deselected before returning, as PaintInto selects
  // m_hBitmap again and the next Draw deletes it.
  SelectObject(hdcMem, hOldBrush);
  SelectObject(hdcMem, hOldPen);
  SelectObject(hdcMem, hOld);
}

// ---- Margin shift ----------------------------------------------------------------------------

void CDrawPreview::ComputeMarginShift(bool bPortraitSheet) {
  // Turns the two gutters into fractions of the sheet. The paper is in tenths of a millimetre and
  // 254 of those make an inch, so a gutter of 0.5 on a width of 2100 gives 0.5 * 254 / 2100, about
  // 0.06.
  m_dShiftX = m_dShiftY = 0;
  if (!m_pMain) return;
  double w = m_lPaperWidth, h = m_lPaperHeight;
  // The paper size is stored for portrait, so a landscape sheet has its width and height exchanged
  // before dividing.
  if (!bPortraitSheet) std::swap(w, h);
  const double dx = m_pMain->Binding.dGutter, dy = m_pMain->Binding.dGutterY;
  if (w > 0 && std::isfinite(dx)) m_dShiftX = dx * 254 / w;
  if (h > 0 && std::isfinite(dy)) m_dShiftY = dy * 254 / h;
  // A stored pdMain of any application: a shift past the sheet is none.
  if (!std::isfinite(m_dShiftX) || std::fabs(m_dShiftX) > 1) m_dShiftX = 0;
  if (!std::isfinite(m_dShiftY) || std::fabs(m_dShiftY) > 1) m_dShiftY = 0;
}

// Moves the sheet's rectangle by the margin shift, reduces it where needed and also draws the
// arrows in the margins, so calling it changes the picture.
RECT CDrawPreview::GetContentRect(HDC hdc, const RECT& rcSheet) {
  // This return also protects the uses of m_pMain below: ComputeMarginShift leaves both shifts at
  // 0 when there is no pdMain.
  if (m_dShiftX == 0 && m_dShiftY == 0) return rcSheet;
  bool bFeedEdge = false;
  if (m_pPrinterData) bFeedEdge = ModelHeader(m_pPrinterData->GetMDRecord(kSectionModelHeader, 0)).HasFeedingEdge();
  const bool bPositive = ShiftIsPositive(bFeedEdge, m_pMain->wFeedingEdge);
  const double sw = rcSheet.right - rcSheet.left, sh = rcSheet.bottom - rcSheet.top;
  const double mx = (bPositive ? 1 : -1) * m_dShiftX * sw, my = (bPositive ? 1 : -1) * m_dShiftY * sh;
  RECT rc{static_cast<LONG>(rcSheet.left + mx + 0.5), static_cast<LONG>(rcSheet.top + my + 0.5),
          static_cast<LONG>(rcSheet.right + mx + 0.5), static_cast<LONG>(rcSheet.bottom + my + 0.5)};
  // With bit 17 set, the content keeps its full size and may reach past the sheet.
  const bool bKeep = Bit(m_pMain->dwFlags, 17);
  const double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  // A single page shrinks in proportion. On a sheet of 200 by 280 with a shift of 0.1 across, the
  // content starts at 20 and has 180 of its 200 pixels left, so rx = 0.9 and the content becomes
  // 180 by 252.
  if (!bKeep && PagesPerSheet() == 1 && cw > 0 && ch > 0) {
    if (bPositive) {
      const double rx = (rcSheet.right - rc.left) / cw, ry = (rcSheet.bottom - rc.top) / ch;
      if (ry <= rx) {
        rc.bottom = rcSheet.bottom;
        rc.right = static_cast<LONG>(rc.left + cw * ry);
      } else {
        rc.right = rcSheet.right;
        rc.bottom = static_cast<LONG>(rc.top + ch * rx);
      }
    } else {
      const double rx = (rc.right - rcSheet.left) / cw, ry = (rc.bottom - rcSheet.top) / ch;
      if (ry <= rx) {
        rc.top = rcSheet.top;
        rc.right = static_cast<LONG>(rc.left + cw * ry);
      } else {
        rc.left = rcSheet.left;
        rc.bottom = static_cast<LONG>(rc.top + ch * rx);
      }
    }
  } else if (!bKeep) {
    // With several pages the right and bottom edges simply become the sheet's. No proportion needs
    // keeping here, because LayoutPages fits the pages into their cells afterwards.
    rc.right = rcSheet.right;
    rc.bottom = rcSheet.bottom;
  }
  if (bPositive) {
    // The max keeps the arrows two pixels deep even when this direction has no shift of its own.
    DrawShiftArrows(hdc, true, rcSheet.left + 1, std::max(rc.left, rcSheet.left + 3), rcSheet.top + 1, rcSheet.bottom,
                    false);
    DrawShiftArrows(hdc, false, rcSheet.top + 1, std::max(rc.top, rcSheet.top + 3), rcSheet.left + 1, rcSheet.right,
                    false);
  } else {
    DrawShiftArrows(hdc, true, rcSheet.right, std::min(rc.right, rcSheet.right - 3), rcSheet.top + 1, rcSheet.bottom,
                    false);
    DrawShiftArrows(hdc, false, rcSheet.bottom, std::min(rc.bottom, rcSheet.bottom - 3), rcSheet.left + 1,
                    rcSheet.right, true);
  }
  return rc;
}

// Arrows across one margin, from the sheet's edge to the content's, one
// every 12 pixels along the run (at least one). bAcrossX: the shafts run
// along x (the left or right margin).
void CDrawPreview::DrawShiftArrows(HDC hdc, bool bAcrossX, LONG lSheetEdge, LONG lInnerEdge, LONG lRunStart,
                                   LONG lRunEnd, bool bFromEnd) {
  HPEN hPen = CreatePen(PS_SOLID, 1, kShiftArrow);
  if (!hPen) return;
  HGDIOBJ hOld = SelectObject(hdc, hPen);
  const LONG lDepth = std::abs(lInnerEdge - lSheetEdge);
  // The head takes a quarter of the shaft's length but at least 2 pixels, so a 40 pixel margin
  // gets a head of 10.
  const LONG d = std::max<LONG>(2, lDepth / 4);
  const LONG dir = lInnerEdge >= lSheetEdge ? 1 : -1;  // the way the arrows point
  auto arrow = [&](LONG t) {
    if (bAcrossX) {
      Line(hdc, lSheetEdge, t, lInnerEdge, t);
      Line(hdc, lInnerEdge - dir * d, t - d, lInnerEdge, t);
      Line(hdc, lInnerEdge, t, lInnerEdge - dir * d, t + d);
    } else {
      Line(hdc, t, lSheetEdge, t, lInnerEdge);
      Line(hdc, t - d, lInnerEdge - dir * d, t, lInnerEdge);
      Line(hdc, t, lInnerEdge, t + d, lInnerEdge - dir * d);
    }
  };
  INT nDrawn = 0;
  // Counting starts 4 pixels inside the chosen end. A run from 0 to 100 gives arrows at 4, 16 and
  // so on to 88, which makes eight; a run too short for the loop still gets one.
  if (bFromEnd) {
    for (LONG t = lRunEnd - 4; t > lRunStart; t -= 12, ++nDrawn) arrow(t);
    if (nDrawn == 0) arrow(lRunEnd - 4);
  } else {
    for (LONG t = lRunStart + 4; t < lRunEnd; t += 12, ++nDrawn) arrow(t);
    if (nDrawn == 0) arrow(lRunStart + 4);
  }
  SelectObject(hdc, hOld);
  DeleteObject(hPen);
}

// ---- The pages of the sheet ------------------------------------------------------------------

void CDrawPreview::LayoutPages(HDC hdc, const RECT& rc, INT nColumns, INT nRows) {
  // The allowance of 4 pixels is taken off once and given back as the cells' starting offset. A
  // content width of 200 with 2 columns gives cells of 98, starting at 4 and 102, each with an
  // inner width of 94. The grid has at least one column and row, so the division holds.
  const INT cw = (rc.right - rc.left - 4) / nColumns, ch = (rc.bottom - rc.top - 4) / nRows;
  const bool bPortrait = PortraitDocument();
  const FittedSize f = FitSize(cw - 12, ch - 16, bPortrait, m_lPrintWidth, m_lPrintHeight);
  const INT pw = static_cast<INT>(f.dWidth), ph = static_cast<INT>(f.dHeight);
  // Spaces about 28 text lines over a portrait page and 20 over a landscape one: a page of 140
  // pixels gives a pitch of 5. Below 3 the pitch is set to 2, so the loop in DrawPageLines always
  // moves on.
  INT nPitch = static_cast<INT>(ph / (bPortrait ? 28.0 : 20.0) + 0.5);
  if (nPitch < 3) nPitch = 2;
  const INT ox = (cw - 4 - pw) / 2, oy = (ch - 4 - ph) / 2;
  const WORD wOrder = m_pMain ? m_pMain->Nup.wOrder : 0;
  for (INT j = 0; j < nRows; ++j)
    for (INT i = 0; i < nColumns; ++i) {
      PageCell c;
      c.nLinePitch = nPitch;
      // The mark size starts equal to the page size but is kept separately, since Draw may later
      // narrow the page width.
      c.nPageWidth = c.nMarkWidth = pw;
      c.nPageHeight = c.nMarkHeight = ph;
      c.nCellLeft = rc.left + 4 + i * cw;
      c.nCellTop = rc.top + 4 + j * ch;
      c.nPageLeft = c.nCellLeft + ox;
      c.nPageTop = c.nCellTop + oy;
      // The reference point lies a little above and left of the page's middle because the badge's
      // ellipse extends further right and down from it.
      c.nBadgeX = c.nPageLeft + pw * 7 / 16;
      c.nBadgeY = c.nPageTop + ph * 7 / 16;
      c.wPageNumber = static_cast<WORD>(PageNumberOf(wOrder, i, j, nColumns, nRows));
      c.nInnerWidth = cw - 4;
      c.nInnerHeight = ch - 4;
      m_cells.push_back(c);
    }
  // DrawTextWatermark uses the cell size to scale the spacing of the repeats.
  m_dCellWidth = cw;
  m_dCellHeight = ch;

  // Preview pixels per device dot, times the zoom.
  double sw = cw, sh = ch;
  // With several pages the scale is measured on an area of the sheet's proportions inside the
  // cell; with one page the whole cell counts.
  if (PagesPerSheet() != 1) {
    const FittedSize s = FitSize(cw - 6, ch - 6, bPortrait, m_lPaperWidth, m_lPaperHeight);
    sw = s.dWidth;
    sh = s.dHeight;
  }
  const int lx = std::max(1, GetDeviceCaps(hdc, LOGPIXELSX)), ly = std::max(1, GetDeviceCaps(hdc, LOGPIXELSY));
  // Without the printer's printable size the print size stands for it,
  // one dot a screen pixel.
  double dWidthInches = (bPortrait ? m_lPrintWidth : m_lPrintHeight) / 254.0;
  // Sizes in tenths of a millimetre divided by 254 give inches.
  double dHeightInches = (bPortrait ? m_lPrintHeight : m_lPrintWidth) / 254.0;
  SIZEL printable{};
  const DEVMODEW* pDev = m_pPrinterData ? m_pPrinterData->GetDevModeW() : nullptr;
  // Negative dmPrintQuality values are symbolic resolutions such as DMRES_HIGH, not dots per inch,
  // so only a positive value can serve as the divisor. 4800 printable dots at 600 then give 8
  // inches.
  if (pDev && pDev->dmPrintQuality > 0 &&
      m_pPrinterData->GetPrintableSizeDevUnits(&printable, bPortrait ? 1 : 2, nullptr) && printable.cx > 0 &&
      printable.cy > 0) {
    dWidthInches = static_cast<double>(printable.cx) / pDev->dmPrintQuality;
    dHeightInches = static_cast<double>(printable.cy) / pDev->dmPrintQuality;
  }
  if (m_pMain && (m_pMain->Nup.dwFlags & 8u)) std::swap(dWidthInches, dHeightInches);
  // Compares the preview's pixels with those the page would need at full size on screen. A cell of
  // 192 pixels for 8 inches at 96 pixels per inch gives 192 / 768 = 0.25. The smaller ratio is
  // taken so that both directions fit.
  const double sx = sw / (lx * dWidthInches), sy = sh / (ly * dHeightInches);
  m_dContentScale = std::min(sx, sy) * (m_pMain ? m_pMain->wFitScale : 100) * 0.01;
}

// The page's greyed text lines (and its border when the sheet shows them),
// cut at the limit.
void CDrawPreview::DrawPageLines(HDC hdc, const PageCell& c, const RECT& rcLimit, bool bBorder) {
  HPEN hPen = CreatePen(PS_SOLID, 1, kLines);
  HGDIOBJ hOld = hPen ? SelectObject(hdc, hPen) : nullptr;
  LONG right = c.nPageLeft + c.nPageWidth;
  if (rcLimit.right < right) right = rcLimit.right - 2;
  const LONG bottom = std::min<LONG>(c.nPageTop + c.nPageHeight, rcLimit.bottom);
  // The pitch test keeps a zero pitch from looping for ever.
  for (LONG y = c.nPageTop; y <= bottom && c.nLinePitch > 0; y += c.nLinePitch) Line(hdc, c.nPageLeft, y, right, y);
  if (hOld) SelectObject(hdc, hOld);
  if (hPen) DeleteObject(hPen);
  if (bBorder) {
    const LONG r = std::min<LONG>(c.nCellLeft + c.nInnerWidth, rcLimit.right);
    const LONG b = std::min<LONG>(c.nCellTop + c.nInnerHeight, rcLimit.bottom);
    // The hollow brush keeps the border's rectangle from painting over the lines and the watermark
    // already drawn.
    HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, c.nCellLeft, c.nCellTop, r, b);
    SelectObject(hdc, hOldBrush);
  }
}

// Draws a shaft and a filled triangular head, with the direction held as a unit vector (ux, uy).
void CDrawPreview::DrawOrderArrow(HDC hdc, POINT from, POINT to, WORD wPages) {
  const double dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
  // Two pages at the same point have no direction, and the division below would fail.
  if (len <= 0) return;
  const double ux = dx / len, uy = dy / len;
  // The tip stops short of the badge's point.
  const double dBack = wPages == 25 ? 0.6 * 6 : (wPages < 12 ? 0.8 * 7 : 0.8 * 6);
  const double tx = to.x - ux * dBack, ty = to.y - uy * dBack;
  const double dHead = wPages == 2 ? 15 : wPages == 4 ? 13 : (wPages == 12 || wPages == 16 || wPages == 25) ? 10 : 12;
  // Half the opening angle of the head, in radians. With 2 pages the head is 15 long, so each side
  // stands off by 15 * tan(12 degrees), about 3.2 pixels.
  const double dHalf = (wPages == 25 ? 10 : 12) * kPi / 180;
  HPEN hPen = CreatePen(PS_SOLID, wPages == 2 ? 2 : 1, kOrderArrow);
  HBRUSH hBrush = CreateSolidBrush(kOrderArrow);
  HGDIOBJ hOldPen = hPen ? SelectObject(hdc, hPen) : nullptr;
  HGDIOBJ hOldBrush = hBrush ? SelectObject(hdc, hBrush) : nullptr;
  Line(hdc, from.x, from.y, static_cast<LONG>(tx), static_cast<LONG>(ty));
  const double w = dHead * std::tan(dHalf);
  const double bx = tx - ux * dHead, by = ty - uy * dHead;
  // The tip comes first, then the two base corners, set off from the base's middle along the
  // perpendicular (uy, -ux) and its opposite.
  const POINT head[3] = {{static_cast<LONG>(tx), static_cast<LONG>(ty)},
                         {static_cast<LONG>(bx + uy * w), static_cast<LONG>(by - ux * w)},
                         {static_cast<LONG>(bx - uy * w), static_cast<LONG>(by + ux * w)}};
  Polygon(hdc, head, 3);
  if (hOldBrush) SelectObject(hdc, hOldBrush);
  if (hOldPen) SelectObject(hdc, hOldPen);
  if (hBrush) DeleteObject(hBrush);
  if (hPen) DeleteObject(hPen);
}

void CDrawPreview::DrawPageNumber(HDC hdc, const PageCell& c, WORD wPagesPerSheet) {
  if (wPagesPerSheet == 1) return;
  // wPageNumber is 16 bits, so the label has at most five digits and fits with its terminator.
  WCHAR label[8];
  const int cch = wnsprintfW(label, 8, u"%d", c.wPageNumber + 1);
  LOGFONTW lf{};
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  // Without the system's menu font, an 8 point default face is used: at 96 pixels per inch that is
  // a height of -11.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    lf = ncm.lfMenuFont;
  } else {
    lf.lfHeight = -MulDiv(8, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    lf.lfCharSet = DEFAULT_CHARSET;
  }
  if (wPagesPerSheet >= 12) lf.lfHeight = lf.lfHeight * 2 / 3;
  HFONT hFont = CreateFontIndirectW(&lf);
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
  HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  const INT x = c.nBadgeX, y = c.nBadgeY, n = c.wPageNumber + 1;
  const INT r = wPagesPerSheet < 12 ? 7 : 6;
  RECT e{};
  POINT t{};
  // The ellipse and text positions are tuned for the three badge sizes. From 12 pages up, numbers
  // of two digits start further left to stay centred in the badge.
  if (wPagesPerSheet < 12) {
    e = RECT{x - r, y - r + 6, x + r + 4, y + r + 8};
    t = POINT{x - 1, y};
  } else if (wPagesPerSheet < 25) {
    e = n < 10 ? RECT{x - r + 2, y - r + 4, x + r + 4, y + r + 5} : RECT{x - r + 2, y - r + 4, x + r + 5, y + r + 6};
    t = n < 10 ? POINT{x + 1, y} : POINT{x - 1, y};
  } else {
    e = n < 10 ? RECT{x - r + 2, y - r + 4, x + r + 4, y + r + 5} : RECT{x - r + 1, y - r + 4, x + r + 4, y + r + 6};
    t = n < 10 ? POINT{x, y} : POINT{x - 2, y};
  }
  Ellipse(hdc, e.left, e.top, e.right, e.bottom);
  SetTextColor(hdc, kBadgeText);
  SetBkMode(hdc, TRANSPARENT);
  TextOutW(hdc, t.x, t.y, label, cch);
  SetBkMode(hdc, OPAQUE);
  SelectObject(hdc, hOldBrush);
  if (hOldFont) SelectObject(hdc, hOldFont);
  if (hFont) DeleteObject(hFont);
}

// A scaling other than 100 %: one page, enlarged or reduced from its top
// left corner and cut at the sheet.
void CDrawPreview::DrawSinglePage(HDC hdc, const RECT& rcSheet) {
  // Works out the content from the sheet again rather than from m_rcContent, which Draw may
  // already have inset; the inset for this page follows below.
  const RECT rc = GetContentRect(hdc, rcSheet);
  const double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  const FittedSize f = FitSize(cw, ch, PortraitDocument(), m_lPrintWidth, m_lPrintHeight);
  RECT page{};
  page.left = static_cast<LONG>(rc.left + (cw - f.dWidth) / 2 + 0.5);
  page.top = static_cast<LONG>(rc.top + (ch - f.dHeight) / 2 + 0.5);
  page.right = page.left + std::max<LONG>(1, static_cast<LONG>(f.dWidth + 0.5));
  page.bottom = page.top + std::max<LONG>(1, static_cast<LONG>(f.dHeight + 0.5));
  InflateRect(&page, -1, -1);
  DrawScaledPage(hdc, page, rcSheet.right, rcSheet.bottom);
}

void CDrawPreview::DrawScaledPage(HDC hdc, const RECT& rcPage, LONG lLimitX, LONG lLimitY) {
  const WORD wScaling = m_pMain ? m_pMain->Scale.wScalePercent : 100;
  const double s = wScaling / 100.0;
  const LONG left = rcPage.left, top = rcPage.top;
  // Scaling keeps the top left corner in place: a page 100 pixels wide at 50 ends at 200 for 150
  // %.
  const LONG right = static_cast<LONG>(left + (rcPage.right - rcPage.left) * s + 0.5);
  const LONG bottom = static_cast<LONG>(top + (rcPage.bottom - rcPage.top) * s + 0.5);
  // The outline, dotted, without the edges past a limit.
  if (HPEN hPen = CreatePen(PS_DOT, 1, kScaledOutline)) {
    HGDIOBJ hOld = SelectObject(hdc, hPen);
    const LONG r = std::min(right, lLimitX), b = std::min(bottom, lLimitY);
    Line(hdc, left, top, r, top);
    Line(hdc, left, top, left, b);
    // An edge past the limit is left out rather than drawn along the limit, which shows that the
    // page continues beyond the sheet.
    if (right < lLimitX) Line(hdc, right, top, right, b);
    if (bottom < lLimitY) Line(hdc, left, bottom, r, bottom);
    SelectObject(hdc, hOld);
    DeleteObject(hPen);
  }
  // The text lines, thicker as the page grows.
  const double m = std::max(8 * s, 1.0), v = std::max(10 * s, 2.0);
  // Divides the height between the top and bottom margins by the line count. A page 140 pixels
  // high at 50 % has margins of 5, so its lines are 130 / 28, about 4.6 pixels apart.
  const double p = (bottom - top - 2 * v) / (PortraitDocument() ? 28.0 : 20.0);
  double x0 = left + m;
  if (static_cast<LONG>(x0) == left) x0 = left + 1;
  const double x1 = x0 + (right - left) - 2 * m;
  const double t = wScaling <= 150 ? 1 : wScaling <= 250 ? 2 : wScaling <= 350 ? 3 : wScaling <= 450 ? 4 : 5;
  bool bFirst = true;
  // Stepping by at least one pixel makes the loop end even when the margins leave no height.
  for (double y = top + v; y < lLimitY; y += std::max(p, 1.0)) {
    // If even the first line lies past the bottom margin, it is moved up to that margin, so a tiny
    // page still shows one line.
    if (y >= bottom - v) {
      if (!bFirst) break;
      y = bottom - v;
    }
    RECT bar{static_cast<LONG>(x0 + 0.5), static_cast<LONG>(y), static_cast<LONG>(std::min<double>(x1, lLimitX)),
             static_cast<LONG>(std::min<double>(y + t, lLimitY))};
    // FillRect paints nothing for an empty rectangle, so a bar cut down to no height gets one
    // pixel.
    if (bar.bottom <= bar.top) bar.bottom = bar.top + 1;
    FillWith(hdc, bar, kLines);
    if (bFirst && y >= bottom - v) break;
    bFirst = false;
  }
}

// ---- The watermark on a page -----------------------------------------------------------------

CDrawPreview::PageRect CDrawPreview::GetPageRect(const PageCell& c) const {
  // Finds the visible page rectangle and its centre at the current scaling, from the mark size
  // rather than the width that Draw may have narrowed.
  const double s = (m_pMain ? m_pMain->Scale.wScalePercent : 100) * 0.01;
  const double pw = c.nMarkWidth, ph = c.nMarkHeight;
  PageRect r;
  const bool bSame = !m_pMain || m_pMain->Paper.wPaperSizeIdx == m_pMain->Paper.wDestPaperSizeIdx;
  if (bSame) {
    r.rc.left = c.nPageLeft;
    r.rc.top = c.nPageTop;
    r.rc.right = static_cast<LONG>(r.rc.left + pw * s);
    r.rc.bottom = static_cast<LONG>(r.rc.top + ph * s);
    r.centre = POINT{static_cast<LONG>(r.rc.left + pw * s / 2 + 0.5), static_cast<LONG>(r.rc.top + ph * s / 2 + 0.5)};
  } else {
    const FittedSize f = FitSize(pw, ph, PortraitDocument(), m_lPrintWidth, m_lPrintHeight);
    r.rc.left = static_cast<LONG>(c.nPageLeft + (pw - f.dWidth) / 2);
    r.rc.right = static_cast<LONG>(r.rc.left + f.dWidth * s + 0.5);
    r.rc.top = static_cast<LONG>(c.nPageTop + (ph - f.dHeight) / 2);
    r.rc.bottom = static_cast<LONG>(r.rc.top + f.dHeight * s + 0.5);
    r.centre = POINT{static_cast<LONG>(r.rc.left + f.dWidth * s / 2), static_cast<LONG>(r.rc.top + f.dHeight * s / 2)};
  }
  // The cut at the sheet comes after the centre is set, so the centre belongs to the uncut page. A
  // mark 100 wide at 200 % has its centre 100 pixels from the left edge, even if the sheet ends
  // before that.
  r.rc.right = std::min(r.rc.right, m_rcSheet.right);
  r.rc.bottom = std::min(r.rc.bottom, m_rcSheet.bottom);
  return r;
}

// Clips to the page and marks its centre with the DC's pen and brush.
void CDrawPreview::DrawCentreMark(HDC hdc, const PageRect& page) {
  // The clipping stays on after this returns so that the caller's drawing is held to the page; the
  // caller must lift it on every way out.
  SetClipRect(hdc, &page.rc);
  Ellipse(hdc, page.centre.x - 2, page.centre.y - 2, page.centre.x + 2, page.centre.y + 2);
}

// True when administrator flag bit 7 is set and pdMain has not released the lock. A missing setup
// or pdMain means no greying.
bool CDrawPreview::GreysTextColour() const {
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  return pSetup && Bit(pSetup->sAdminFlags.dwFlags, 7) && m_pMain && m_pMain->bColorLockReleased == 0;
}

// Any one of several sources can forbid colour: the device, the administrator's lock, option bit
// 10 on models that honour it, or the document's colour mode. Without printer data nothing forbids
// it.
bool CDrawPreview::ColourAllowed() const {
  if (!m_pPrinterData) return true;
  const ModelHeader mh(m_pPrinterData->GetMDRecord(kSectionModelHeader, 0));
  if (!mh.IsColorDevice() || GreysTextColour()) return false;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (mh.HonoursColourLockOption() && pSetup && Bit(pSetup->dwOptionFlags, 10)) return false;
  if (m_pMain) {
    const WORD wMode = m_pMain->Color.wColorMode & 7u;
    if (wMode == 2 || (wMode == 3 && Bit(m_pMain->Color.wFlags, 6))) return false;
  }
  return true;
}

// Yields the offsets in percent of the page. With bStartFixed the text's starting corner stays put
// while it turns, so the offsets change instead. Text 100 wide, taken as having no height, on a
// 200 by 200 page starts at -49.5 for angle 0. Turned to 90 its corner offset is 0.5, so x becomes
// (-49.5 - 0.5) / 200 * 100 = -25, and y becomes -25 likewise.
void CDrawPreview::PlaceWatermark(double pw, double ph, bool bStartFixed, bool bFallback, double dxNow, double dyNow,
                                  double dxPrev, double dyPrev, double* pOx, double* pOy) {
  WatermarkRecord& d = *m_pDefinition;
  Placement& g = PreviewPlacement();
  const INT nOffX = bFallback ? 0 : OffsetOf(d.dwValue304), nOffY = bFallback ? 0 : OffsetOf(d.dwValue308);
  if (bStartFixed && pw > 0 && ph > 0) {
    // The anchor is set anew only after a reset or when the offsets were changed elsewhere.
    // Otherwise the exact value is kept, so rounding the offsets to whole percents does not add up
    // over many turns.
    if (g.bReset || nOffX != g.nLastOffsetX || nOffY != g.nLastOffsetY) {
      g.dAnchorX = nOffX * pw * 0.01 + dxPrev;
      g.dAnchorY = nOffY * ph * 0.01 + dyPrev;
    }
    *pOx = (g.dAnchorX - dxNow) / pw * 100;
    *pOy = (g.dAnchorY - dyNow) / ph * 100;
    // The offsets follow the turn, within the tab's range.
    g.nLastOffsetX = std::clamp(Nearest(*pOx), -150, 150);
    g.nLastOffsetY = std::clamp(Nearest(*pOy), -150, 150);
    // The new offsets go back into the definition and equal the remembered ones, so the next call
    // does not take them for a change by the user.
    d.dwValue304 = static_cast<DWORD>(g.nLastOffsetX);
    d.dwValue308 = static_cast<DWORD>(g.nLastOffsetY);
    return;
  }
  *pOx = nOffX;
  *pOy = nOffY;
  // The anchor is recorded here too, so that a later change to a fixed start continues from the
  // present position.
  g.dAnchorX = nOffX * pw * 0.01 + dxNow;
  g.dAnchorY = nOffY * ph * 0.01 + dyNow;
  g.nLastOffsetX = nOffX;
  g.nLastOffsetY = nOffY;
}

// Records the watermark's reference point for the last page drawn. On a single-page sheet it is
// the watermark's centre or its starting corner; with several pages it is half the mark size right
// of and below the page's centre.
void CDrawPreview::SetAnchor(const PageCell& c, const PageRect& page, double ax, double ay, bool bCentred, double dx,
                             double dy) {
  if (PagesPerSheet() == 1) {
    if (bCentred) {
      m_nAnchorX = static_cast<INT>(page.centre.x + ax);
      m_nAnchorY = static_cast<INT>(page.centre.y + ay);
    } else {
      m_nAnchorX = static_cast<INT>(page.centre.x + ax + dx);
      m_nAnchorY = static_cast<INT>(page.centre.y + ay + dy);
    }
    return;
  }
  m_nAnchorX = static_cast<INT>(page.centre.x + c.nMarkWidth / 2.0);
  m_nAnchorY = static_cast<INT>(page.centre.y + c.nMarkHeight / 2.0);
}

// The definition's text on one page: its face, size (points on the printed
// page, at the preview's scale), style, colour and angle, placed by the
// offsets (percent of the page), repeated along the page.
void CDrawPreview::DrawTextWatermark(HDC hdc, const PageCell& c) {
  WatermarkRecord& d = *m_pDefinition;
  Placement& g = PreviewPlacement();
  WCHAR text[kWMarkNameChars];
  // The stored text may fill its array without a terminator, so the last character is forced to
  // zero before its length is taken.
  std::memcpy(text, d.szText, sizeof(text));
  text[kWMarkNameChars - 1] = 0;
  const int cch = lstrlenW(text);
  const double s = (m_pMain ? m_pMain->Scale.wScalePercent : 100) * 0.01;
  const double pw = c.nMarkWidth, ph = c.nMarkHeight;
  const double ux = m_dCellWidth > 0 ? (pw - 2) / m_dCellWidth : 0;
  const double uy = m_dCellHeight > 0 ? (ph - 2) / m_dCellHeight : 0;
  const PageRect page = GetPageRect(c);
  // Clipping to the page starts here and is lifted at the end of the method.
  DrawCentreMark(hdc, page);

  // The font: the menu font's, with the definition's face, style, angle and
  // size.
  LOGFONTW lf{};
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) lf = ncm.lfMenuFont;
  char face[32];
  std::memcpy(face, d.szFontName, 31);
  face[31] = 0;
  // The name is cleared first so that a failed conversion does not leave the menu font's face in
  // place.
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  MultiByteToWideChar(m_nCodePage ? m_nCodePage : CP_ACP, 0, face, -1, lf.lfFaceName, LF_FACESIZE);
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  lf.lfItalic = (d.dwValue292 & 2u) ? 1 : 0;
  lf.lfWeight = (d.dwValue292 & 4u) ? 700 : 400;
  lf.lfUnderline = lf.lfStrikeOut = 0;
  const double dAngle = AngleOf(d);
  // GDI takes tenths of a degree, counterclockwise, and in its default graphics mode escapement
  // and orientation must be equal.
  lf.lfEscapement = lf.lfOrientation = static_cast<LONG>(dAngle * 10);
  if (m_nCodePage != 874) lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfClipPrecision = lf.lfQuality = lf.lfPitchAndFamily = 0;
  // s is a factor while the function expects percent, hence the 100.
  lf.lfHeight = WatermarkFontHeight(s * 100, m_dContentScale, d.dwSize, GetDeviceCaps(hdc, LOGPIXELSY), LanguageId());
  HFONT hFont = CreateFontIndirectW(&lf);
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;

  COLORREF cr = d.crColor & 0xFFFFFFu;
  // Colours whose three channels are equal pass unchanged; only a real colour is replaced by the
  // grey.
  if (GreysTextColour() && !(GetRValue(cr) == GetGValue(cr) && GetGValue(cr) == GetBValue(cr))) cr = kGreyedText;
  SetTextColor(hdc, cr);
  SetBkMode(hdc, TRANSPARENT);
  // After a reset the previous angle equals the present one, so no turn is worked out.
  if (g.bReset) g.dPrevAngle = dAngle;

  SIZE ext{};
  if (cch > 0) GetTextExtentPoint32W(hdc, text, cch, &ext);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const double a = dAngle / 180 * kPi, b = g.dPrevAngle / 180 * kPi;
  const double tx = ext.cx, ty = ext.cy;
  // The size of the upright box round the turned text, with twice the internal leading taken off
  // the height. Text of 100 by 20 with a leading of 2, turned by 90 degrees, gives 16 by 100.
  const double bw = std::fabs(tx * std::cos(a)) + std::fabs((ty - 2 * tm.tmInternalLeading) * std::sin(a));
  const double bh = std::fabs(tx * std::sin(a)) + std::fabs((ty - 2 * tm.tmInternalLeading) * std::cos(a));
  // The way from the text's centre to its starting corner at angle t, with y growing downwards. At
  // angle 0 it is half the width left and half the height up; the 0.5 is for rounding.
  auto dx = [&](double t) { return -(tx / 2) * std::cos(t) - (ty / 2) * std::sin(t) + 0.5; };
  auto dy = [&](double t) { return (tx / 2) * std::sin(t) - (ty / 2) * std::cos(t) + 0.5; };

  double ox = 0, oy = 0;
  PlaceWatermark(pw, ph, d.bFlag320 == 0, false, dx(a), dy(a), dx(b), dy(b), &ox, &oy);

  // The spacing of the repeats, in preview pixels.
  const INT n = static_cast<INT>(std::min<DWORD>(d.dwValue324, 20));
  const bool bHorizontal = IsNearHorizontal(dAngle);
  double sp = 0;
  if (d.dwValue336) {
    d.dwValue336 = 0;
    if (n > 1) {
      // The clamp gives 0 when the text is larger than the page, which leaves a single copy.
      sp = bHorizontal ? std::clamp(static_cast<double>(static_cast<INT>((ph - bh) / (n - 1))), 0.0, ph)
                       : std::clamp(static_cast<double>(static_cast<INT>((pw - bw) / (n - 1))), 0.0, pw);
    }
    INT nMm = sp != 0 ? static_cast<INT>(sp * m_dMmPerPixel + 0.5) : 0;
    const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
    // In this unit setting a spacing of 2 mm or less, under a tenth of an inch, counts as none.
    if (pSetup && pSetup->sUnits == 0 && nMm < 2.54) nMm = 0, sp = 0;
    d.dwLength = static_cast<DWORD>(nMm);
  } else if (d.dwLength != 0 && m_dMmPerPixel > 0) {
    sp = static_cast<INT>(std::min<DWORD>(d.dwLength, 100000) / m_dMmPerPixel + 0.5);
  }

  const double ax = Nearest(ox * pw * 0.01), ay = Nearest(oy * ph * 0.01);
  const double x0 = page.centre.x + ax * s + dx(a), y0 = page.centre.y + ay * s + dy(a);
  // An odd count has a copy in the middle, while an even one leaves the middle empty. Without
  // spacing the text appears once, whatever the count.
  if (cch > 0 && (n % 2 == 1 || sp == 0)) TextOutW(hdc, static_cast<INT>(x0), static_cast<INT>(y0), text, cch);
  if (cch > 0 && sp != 0) {
    const INT q = n / 2;
    const double step = bHorizontal ? sp * uy : sp * ux;
    // Copies go out both ways from the middle. With n = 5 they lie 1 and 2 steps away on each
    // side; with n = 4 they lie 0.5 and 1.5 steps away, so the gaps stay equal.
    for (const int dir : {-1, 1})
      for (INT k = 1; k <= q; ++k) {
        const double off = (n % 2 == 0 ? k - 0.5 : k) * step;
        double x = x0, y = y0;
        (bHorizontal ? y : x) += dir * off;
        const INT xi = static_cast<INT>(dir > 0 ? x + 0.5 : x), yi = static_cast<INT>(dir > 0 ? y + 0.5 : y);
        TextOutW(hdc, xi, yi, text, cch);
      }
  }
  SetAnchor(c, page, ax, ay, d.bFlag320 != 0, dx(a), dy(a));

  SetBkMode(hdc, OPAQUE);
  if (hOldFont) SelectObject(hdc, hOldFont);
  if (hFont) DeleteObject(hFont);
  // Cleared only after drawing, since PlaceWatermark reads it. From here on the stored angle is
  // the one that the next turn starts from.
  g.bReset = false;
  g.dPrevAngle = dAngle;
  SetClipRect(hdc, nullptr);
}

// ---- The image watermark ---------------------------------------------------------------------

void CDrawPreview::FreeCachedImage() { m_pCachedImage.reset(); }

// Reuses the turned picture of an earlier page in this paint. False means the caller must decode
// and prepare the image itself.
bool CDrawPreview::DrawCachedImage(HDC hdc, const PageCell& c) {
  if (!m_pCachedImage) return false;
  const PageRect page = GetPageRect(c);
  DrawCentreMark(hdc, page);
  // Here the cached object merely records that no part of the image falls on the page, so the
  // centre mark is enough.
  if (m_bNothingVisible) {
    SetClipRect(hdc, nullptr);
    return true;
  }
  // The cached picture was cropped and scaled for one page size. A page of the same size takes it,
  // shifted by the distance between the page corners; another size drops the cache.
  if (page.rc.right - page.rc.left == m_rcCachedPage.right - m_rcCachedPage.left &&
      page.rc.bottom - page.rc.top == m_rcCachedPage.bottom - m_rcCachedPage.top) {
    SetClipRect(hdc, nullptr);
    ++m_nImageDraws;
    m_pCachedImage->Draw(hdc, m_nCachedX + page.rc.left - m_rcCachedPage.left,
                         m_nCachedY + page.rc.top - m_rcCachedPage.top, m_nCachedWidth, m_nCachedHeight, &m_rcSheet,
                         false);
    return true;
  }
  SetClipRect(hdc, nullptr);
  FreeCachedImage();
  return false;
}

// The definition's image file, or the resource module's fallback picture
// when the file does not decode (m_bFallback then).
bool CDrawPreview::LoadImage(CxImage* pImage) {
  const WatermarkRecord& d = *m_pDefinition;
  WCHAR path[kWMarkImagePathChars];
  std::memcpy(path, d.szImagePath, sizeof(path));
  path[kWMarkImagePathChars - 1] = 0;
  WCHAR upper[kWMarkImagePathChars];
  std::memcpy(upper, path, sizeof(upper));
  // The upper-case copy serves only to find the image type. The file is opened by its path as
  // stored.
  wmpage::UppercasePath(upper);
  m_bFallback = false;
  ++m_nDecodes;
  if (path[0] && pImage->LoadW(path, WatermarkImageType(upper)) && pImage->IsValid()) return true;
  m_bFallback = true;
  // Reached for an empty path as well as for a file that fails. m_bFallback is already set here,
  // and the caller clears it if this picture fails too.
  HRSRC hRes = m_hResource ? FindResourceW(m_hResource, MAKEINTRESOURCEW(kFallbackPicture), u"PNGS") : nullptr;
  return hRes && pImage->LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hResource) && pImage->IsValid();
}

// The image on one page: its natural size on the printed page (its dpi
// against the printer's), the fit or the scale, the angle and the offsets.
// Only the part that can show in the page is kept, at most 300 pixels on
// its longer side, before it is turned; the further pages of this paint
// take the turned copy.
void CDrawPreview::DrawImageWatermark(HDC hdc, const PageCell& c) {
  if (DrawCachedImage(hdc, c)) return;
  WatermarkRecord& d = *m_pDefinition;
  Placement& g = PreviewPlacement();
  auto image = std::make_unique<CxImage>();
  // With no picture at all, nothing is drawn and the shared placement stays untouched, so a
  // pending reset remains for a later paint.
  if (!LoadImage(image.get())) {
    m_bFallback = false;
    return;
  }
  const bool bFallback = m_bFallback;
  const PageRect page = GetPageRect(c);
  DrawCentreMark(hdc, page);
  const double prW = page.rc.right - page.rc.left, prH = page.rc.bottom - page.rc.top;
  const double dAngle = bFallback ? 0 : AngleOf(d);
  if (g.bReset) g.dPrevAngle = dAngle;
  // Every return after the centre mark goes through this, or the clipping to this page would stay
  // on for the next one.
  auto finish = [&]() {
    SetBkMode(hdc, OPAQUE);
    g.bReset = false;
    g.dPrevAngle = dAngle;
    SetClipRect(hdc, nullptr);
  };

  // 96 is assumed when the bitmap states no resolution. The header gives pixels per metre, so
  // 11811 becomes 300.
  LONG xDpi = 96, yDpi = 96;
  if (const auto* pInfo = static_cast<const BITMAPINFOHEADER*>(image->GetDIB());
      pInfo && pInfo->biXPelsPerMeter > 0 && pInfo->biYPelsPerMeter > 0) {
    xDpi = std::max<LONG>(1, static_cast<LONG>(pInfo->biXPelsPerMeter * 0.0254 + 0.5));
    yDpi = std::max<LONG>(1, static_cast<LONG>(pInfo->biYPelsPerMeter * 0.0254 + 0.5));
  }
  const double iw = image->GetWidth(), ih = image->GetHeight();
  const double q = m_pDevMode && m_pDevMode->dmPrintQuality > 0 ? m_pDevMode->dmPrintQuality : 600;
  const int k = PortraitDocument() ? 0 : 1;
  // A custom print size has no printable area: its paper stands for it.
  double PW = m_lPrintableWidth[k], PH = m_lPrintableHeight[k];
  if (PW <= 0 || PH <= 0) {
    PW = (k == 0 ? m_lPrintWidth : m_lPrintHeight) / 254.0 * q;
    PH = (k == 0 ? m_lPrintHeight : m_lPrintWidth) / 254.0 * q;
  }
  if (iw <= 0 || ih <= 0 || prW <= 0 || prH <= 0) return finish();
  // How many times the image's printed size goes into the printable area. An image 300 pixels wide
  // at 300 dpi prints 1 inch wide; on 4800 dots at 600 that gives 8.
  const double rx = PW * xDpi / (iw * q), ry = PH * yDpi / (ih * q);
  const double kFit = std::min(rx, ry);
  // Image pixels for each preview pixel. In that case, if the width decides, 300 * 8 / 200 = 12 on
  // a page 200 pixels wide, so the image is 25 pixels wide, an eighth of the page.
  const double f = kFit == rx ? iw * kFit / prW : ih * kFit / prH;
  // Written as a negated test so that NaN is refused as well.
  if (!(f > 0) || !std::isfinite(f)) return finish();
  // At least one pixel each way (a picture far smaller than the page).
  const double w0 = std::max(1, static_cast<INT>(iw / f)), h0 = std::max(1, static_cast<INT>(ih / f));
  const double a = dAngle / 180 * kPi, b = g.dPrevAngle / 180 * kPi;
  const double ca = std::cos(a), sa = std::sin(a);
  const double bw0 = static_cast<INT>(std::fabs(w0 * ca) + std::fabs(h0 * sa));
  const double bh0 = static_cast<INT>(std::fabs(h0 * ca) + std::fabs(w0 * sa));
  const bool bFit = bFallback || d.bFlag940 != 0;
  const bool bManual = bFallback || d.bFlag320 != 0;
  double z = 0;
  if (bFit) {
    z = (bw0 > 0 && bh0 > 0) ? std::clamp(std::min(prW / bw0, prH / bh0), 0.01, 10.0) : 1.0;
    // The fitted scale is rounded up to a whole percent, so 0.333 becomes 34 %, and is stored in
    // the definition. The fallback picture must not change the definition.
    const INT nPercent = static_cast<INT>(std::ceil(static_cast<float>(z * 100)));
    z = nPercent / 100.0;
    if (!bFallback) d.dwValue936 = static_cast<DWORD>(nPercent);
  } else {
    z = std::clamp<DWORD>(d.dwValue936, 1, 1000) / 100.0;
  }

  // The same corner calculation as for text, on the image's size before scaling.
  auto dx = [&](double t) { return -(w0 / 2) * std::cos(t) - (h0 / 2) * std::sin(t) + 0.5; };
  auto dy = [&](double t) { return (w0 / 2) * std::sin(t) - (h0 / 2) * std::cos(t) + 0.5; };
  const double pw = c.nMarkWidth, ph = c.nMarkHeight;
  double ox = 0, oy = 0;
  // The start stays fixed only when neither flag is set. This call may write new offsets, which is
  // why OX and OY are read after it.
  PlaceWatermark(pw, ph, !bManual && !bFit, bFallback, dx(a), dy(a), dx(b), dy(b), &ox, &oy);
  const double ax = Nearest(ox * pw * 0.01), ay = Nearest(oy * ph * 0.01);
  const INT OX = bFallback ? 0 : OffsetOf(d.dwValue304), OY = bFallback ? 0 : OffsetOf(d.dwValue308);
  // An offset of 0 means the page's middle. On a page of 200 with a scaled width of 50, the left
  // edge lies at 100 - 25 = 75.
  double x = page.rc.left + Nearest((OX + 50) * prW / 100) - static_cast<INT>(bw0 * z) / 2;
  double y = page.rc.top + Nearest((OY + 50) * prH / 100) - static_cast<INT>(bh0 * z) / 2;

  // The part of the image under the page: the page's corners taken into
  // the image, widened by 10 pixels.
  const LONG nW = static_cast<LONG>(prW * f), nH = static_cast<LONG>(prH * f);
  const LONG liw = static_cast<LONG>(iw), lih = static_cast<LONG>(ih);
  const double cxI = iw / 2, cyI = ih / 2;
  const double oxI = OX * nW / 100, oyI = OY * nH / 100;
  const double corners[4][2] = {{static_cast<double>((liw - nW) / 2), static_cast<double>((lih - nH) / 2)},
                                {static_cast<double>((liw + nW) / 2), static_cast<double>((lih - nH) / 2)},
                                {static_cast<double>((liw - nW) / 2), static_cast<double>((lih + nH) / 2)},
                                {static_cast<double>((liw + nW) / 2), static_cast<double>((lih + nH) / 2)}};
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  // Turns each corner back and divides by the scale to find its place in the image. For an image
  // 300 wide under a page worth 2400 image pixels, at 1000 % without a turn or offset, the corners
  // land at 30 and 270, and L and R become 20 and 280.
  for (const auto& p : corners) {
    const double px = p[0] - cxI - oxI, py = p[1] - cyI - oyI;
    const double mx = cxI + (ca * px - sa * py) / z, my = cyI + (sa * px + ca * py) / z;
    minX = std::min(minX, mx), maxX = std::max(maxX, mx), minY = std::min(minY, my), maxY = std::max(maxY, my);
  }
  const LONG L = static_cast<LONG>(std::clamp(minX - 10, 0.0, iw)), T = static_cast<LONG>(std::clamp(minY - 10, 0.0, ih));
  const LONG R = static_cast<LONG>(std::clamp(maxX + 10, 0.0, iw)), B = static_cast<LONG>(std::clamp(maxY + 10, 0.0, ih));
  m_rcCachedPage = page.rc;
  // The image lies wholly off the page. It is still cached, because a non-null cache together with
  // m_bNothingVisible spares the other pages another decoding.
  if (R <= L || B <= T) {
    m_bNothingVisible = true;
    m_nCachedWidth = m_nCachedHeight = 0;
    m_pCachedImage = std::move(image);
    SetAnchor(c, page, ax, ay, bManual || bFit, dx(a), dy(a));
    return finish();
  }
  if (L != 0 || T != 0 || R != liw || B != lih) image->Crop(L, T, R, B);
  // The cut-off part moves the origin by its turned position.
  const double zf = z / f;
  double mx = 0, my = 0;
  // The corner of the turned picture's box is set by different cut edges in each quadrant. Without
  // a turn the origin moves by L and T; at 90 degrees by T across and by liw - R down. In the
  // example above, L = 20 moves x by 20 * 10 / 12, about 16.7 pixels.
  if (dAngle <= 90) {
    mx = T * sa + L * ca, my = T * ca + (liw - R) * sa;
  } else if (dAngle <= 180) {
    mx = T * sa - (liw - R) * ca, my = (liw - R) * sa - (lih - B) * ca;
  } else if (dAngle <= 270) {
    mx = -(lih - B) * sa - (liw - R) * ca, my = -(lih - B) * ca - L * sa;
  } else {
    mx = L * ca - (lih - B) * sa, my = T * ca - L * sa;
  }
  x += mx * zf;
  y += my * zf;
  const LONG cw = static_cast<LONG>(image->GetWidth()), chh = static_cast<LONG>(image->GetHeight());
  // Shrinking comes after the crop, so the pixels are spent on the visible part, and before the
  // turn, which then has less to process. 600 by 400 becomes 300 by 200.
  if (cw > kMaxTurnedExtent || chh > kMaxTurnedExtent) {
    const double r = std::min(static_cast<double>(kMaxTurnedExtent) / cw, static_cast<double>(kMaxTurnedExtent) / chh);
    image->Resample(std::max<LONG>(1, static_cast<LONG>(cw * r)), std::max<LONG>(1, static_cast<LONG>(chh * r)),
                    CxImage::RM_NEAREST);
  }
  m_lCroppedExtent = std::max<LONG>(static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight()));
  // The drawn size comes from the crop rectangle, not from the image's present size, so the
  // shrinking above lowers the detail but not the size on the page.
  const INT bw = static_cast<INT>((std::fabs((R - L) * ca) + std::fabs((B - T) * sa)) * zf);
  const INT bh = static_cast<INT>((std::fabs((B - T) * ca) + std::fabs((R - L) * sa)) * zf);

  // A colour choice that is not allowed is changed in the definition itself, not just in this
  // picture.
  if (!ColourAllowed()) d.dwChoiceIndex = 0;
  if (d.dwChoiceIndex == 0) image->GrayScale();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const bool bOpaque = bFallback || (pSetup && (pSetup->bPdlId == 3 || pSetup->bPdlId == 7));
  const INT nOpacity = bOpaque ? 100 : std::clamp<INT>(static_cast<INT>(d.dwValue944), 0, 100);
  const RGBQUAD white{255, 255, 255, 0};
  image->AlphaCreate();
  // Opacity in percent becomes an alpha of 0 to 255: 50 gives 127.
  image->AlphaSet(static_cast<BYTE>(static_cast<int>(nOpacity / 100.0 * 255)));
  image->SetTransIndex(0);
  image->SetTransColor(white);
  // Blends the picture with the transparent colour by its alpha and drops the alpha channel. The
  // white background must therefore be set before this call.
  image->AlphaStrip();
  // If the turn fails, nothing is cached and the next page starts again from the file.
  if (!image->Rotate2(static_cast<float>(-dAngle), nullptr, CxImage::IM_NEAREST_NEIGHBOUR, CxImage::OM_TRANSPARENT,
                      &white, false, false) ||
      !image->IsValid())
    return finish();
  m_nCachedX = static_cast<INT>(x);
  m_nCachedY = static_cast<INT>(y);
  m_nCachedWidth = bw;
  m_nCachedHeight = bh;
  // The page's clipping is lifted because Draw is given the sheet as its limit instead.
  SetClipRect(hdc, nullptr);
  if (bw > 0 && bh > 0) {
    ++m_nImageDraws;
    image->Draw(hdc, m_nCachedX, m_nCachedY, bw, bh, &m_rcSheet, false);
  }
  m_bNothingVisible = false;
  // The cache takes ownership and image is empty afterwards, so the drawing has to come first.
  m_pCachedImage = std::move(image);
  SetAnchor(c, page, ax, ay, bManual || bFit, dx(a), dy(a));
  finish();
}
