// The ID-tracking preview's page layout over the sheet (security_dialogs.h):
// the pages of the pages-per-sheet setting with their grey text lines, their
// numbers in circles and red arrows in reading order, or, at a scale other
// than 100 %, the dotted box of the scaled page with its grey bars.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/pdmain.h"
#include "platform/devmode.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "platform/wingdi_print.h"
#include "framework/ui_manager_api.h"
#include "security/security_dialogs.h"

namespace {

// Shows how the document's pages fall on the sheet, starting at DrawPageLayout. A scale other than
// 100 goes to DrawScaledBox and ends there. Otherwise LayoutCells works out the geometry row by
// row, and SetNumberAnchor files the arrow points by reading order, before any drawing starts.
// Lines, number and arrow then follow cell by cell, later strokes covering earlier ones. The
// drawing methods select their own pens, brushes and fonts, and put the former ones back before
// deleting them.
constexpr COLORREF kTextLine = RGB(175, 175, 175);
constexpr COLORREF kArrow = RGB(199, 31, 48);
constexpr COLORREF kScaledBox = RGB(106, 143, 181);
constexpr COLORREF kNumber = RGB(0, 0, 255);
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Turns column i and row j, both counted from the top left, into a zero-based reading position.
// With code 1, three columns and two rows, the bottom left cell gives (3 - 1 - 0) + 3 * 1 = 5, the
// last place.
INT CIDTPreview::ReadingOrder(WORD wCode, INT i, INT j, INT nColumns, INT nRows) {
  switch (wCode) {
    case 1:
    case 10: return (nColumns - 1 - i) + nColumns * j;
    // Runs down the columns, beginning at the left: with two rows, the top cell of the second
    // column is position 2.
    case 2:
    case 4: return j + nRows * i;
    // Begins at the bottom right, runs up the column and then moves one column to the left.
    case 3:
    case 7: return (nRows - 1 - j) + nRows * (nColumns - 1 - i);
    case 5: return j + nRows * (nColumns - 1 - i);
    case 6: return (nRows - 1 - j) + nRows * i;
    // Runs along the rows from left to right, beginning with the bottom row.
    case 9: return i + nColumns * (nRows - 1 - j);
    case 11: return (nColumns - 1 - i) + nColumns * (nRows - 1 - j);
    default: return i + nColumns * j;
  }
}

// Returns the cells in row order whatever the reading order is; the latter is just stored in each
// cell. Without a column or row the list is empty, which also keeps the divisions below from
// dividing by zero.
std::vector<CIDTPreview::PreviewCell> CIDTPreview::LayoutCells(const RECT& rcContent, INT nColumns, INT nRows) const {
  std::vector<PreviewCell> cells;
  if (nColumns < 1 || nRows < 1) return cells;
  // Four pixels are kept free before, between and after the cells. A content width of 204 with two
  // columns gives a pitch of 100, so cells 96 wide start at 4 and 104 and the last ends at 200.
  const INT nPitchX = (rcContent.right - rcContent.left - 4) / nColumns;
  const INT nPitchY = (rcContent.bottom - rcContent.top - 4) / nRows;
  const INT cw = nPitchX - 4, ch = nPitchY - 4;
  double pw = 0, ph = 0;
  const SHORT nDoc = DocOrientation();
  // The page gets a margin inside its cell. The lower limit of zero keeps a tiny cell from asking
  // for a negative size.
  FitToAspect(std::max(cw - 8, 0), std::max(ch - 12, 0), nDoc, true, &pw, &ph);
  // A size that is no finite number or is negative must not reach the casts to INT below.
  if (!std::isfinite(pw) || pw < 0) pw = 0;
  if (!std::isfinite(ph) || ph < 0) ph = 0;
  // A page height of 140 gives a line pitch of 5 in portrait and 7 otherwise.
  INT nPitch = static_cast<INT>(std::lround(ph / (nDoc == DMORIENT_PORTRAIT ? 28.0 : 20.0)));
  if (nPitch <= 2) nPitch = 2;
  const WORD wCode = m_pMain ? m_pMain->Nup.wOrder : 0;
  for (INT j = 0; j < nRows; ++j) {
    for (INT i = 0; i < nColumns; ++i) {
      PreviewCell c{};
      c.nLinePitch = nPitch;
      c.nPageWidth = static_cast<INT>(pw);
      c.nPageHeight = static_cast<INT>(ph);
      c.nCellLeft = rcContent.left + 4 + i * nPitchX;
      c.nCellTop = rcContent.top + 4 + j * nPitchY;
      c.nCellWidth = cw;
      c.nCellHeight = ch;
      c.nPageLeft = static_cast<INT>(c.nCellLeft + (cw - pw) / 2);
      c.nPageTop = static_cast<INT>(c.nCellTop + (ch - ph) / 2);
      // The number starts a little left of and above the page's middle, since its circle reaches
      // further right and down: a width of 64 puts it at 28.
      c.nNumberX = c.nPageLeft + c.nPageWidth * 7 / 16;
      c.nNumberY = c.nPageTop + c.nPageHeight * 7 / 16;
      c.wReadingOrder = static_cast<WORD>(ReadingOrder(wCode, i, j, nColumns, nRows));
      cells.push_back(c);
    }
  }
  return cells;
}

// Places the arrow's end inside the number's circle. Below 12 pages the circle spans x - 7 to x +
// 11 and y - 1 to y + 15, so its centre is exactly x + 2, y + 7. A position outside the list is
// skipped.
void CIDTPreview::SetNumberAnchor(const PreviewCell& c, std::vector<POINT>* pAnchors, WORD wPages) {
  if (!pAnchors || c.wReadingOrder >= pAnchors->size()) return;
  (*pAnchors)[c.wReadingOrder] = wPages < 12 ? POINT{c.nNumberX + 2, c.nNumberY + 7} : POINT{c.nNumberX + 2, c.nNumberY + 3};
}

void CIDTPreview::DrawTextLines(HDC hdc, const PreviewCell& c, const RECT& rcSheet, WORD wPages) {
  HPEN hPen = CreatePen(PS_SOLID, 1, kTextLine);
  HGDIOBJ hOld = hPen ? SelectObject(hdc, hPen) : nullptr;
  // A page that runs past the sheet has its lines end two pixels inside the sheet's edge.
  const INT nRight = c.nPageLeft + c.nPageWidth > rcSheet.right ? rcSheet.right - 2 : c.nPageLeft + c.nPageWidth;
  const INT nBottom = std::min<INT>(rcSheet.bottom, c.nPageTop + c.nPageHeight);
  const INT nPitch = std::max(c.nLinePitch, 2);
  // The last line may lie on the bottom itself, so a page 140 high with a pitch of 5 gets 29
  // lines. The pitch of at least 2 guarantees that the loop ends.
  for (INT y = c.nPageTop; y <= nBottom; y += nPitch) {
    MoveToEx(hdc, c.nPageLeft, y, nullptr);
    LineTo(hdc, nRight, y);
  }
  // The low bit of dwFlags asks for a frame around the cell, drawn with the same pen. A right or
  // bottom side beyond the sheet is left out, while the other sides are cut at the sheet.
  if (m_pMain && (m_pMain->Nup.dwFlags & 1) && wPages > 1) {
    const INT l = c.nCellLeft, t = c.nCellTop;
    const INT r = std::min<INT>(c.nCellLeft + c.nCellWidth, rcSheet.right);
    const INT b = std::min<INT>(c.nCellTop + c.nCellHeight, rcSheet.bottom);
    MoveToEx(hdc, l, t, nullptr);
    LineTo(hdc, r, t);
    if (c.nCellLeft + c.nCellWidth <= rcSheet.right) LineTo(hdc, r, b);
    MoveToEx(hdc, l, t, nullptr);
    LineTo(hdc, l, b);
    if (c.nCellTop + c.nCellHeight <= rcSheet.bottom) LineTo(hdc, r, b);
  }
  // The pen has to leave the device context before it is deleted.
  if (hOld) SelectObject(hdc, hOld);
  if (hPen) DeleteObject(hPen);
}

void CIDTPreview::DrawPageNumber(HDC hdc, const PreviewCell& c, WORD wPages) {
  if (wPages <= 1) return;
  LOGFONTW lf{};
  NONCLIENTMETRICSW ncm{};
  // The system call needs the structure's size to be set beforehand. If it fails, lf stays zero
  // and the height falls back to -11.
  ncm.cbSize = sizeof(ncm);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) lf = ncm.lfMenuFont;
  if (!lf.lfHeight) lf.lfHeight = -11;
  if (m_pUIManager && m_pUIManager->GetPlatform() == 3) {
    const char16_t kArial[] = u"Arial";
    std::copy(std::begin(kArial), std::end(kArial), lf.lfFaceName);
    // The height is negative and the division rounds towards zero: -11 becomes -8 here and -7 with
    // the two thirds below.
    if (wPages > 11) lf.lfHeight = lf.lfHeight * 4 / 5;
  } else if (wPages > 11) {
    lf.lfHeight = lf.lfHeight * 2 / 3;
  }
  HFONT hFont = CreateFontIndirectW(&lf);
  HBRUSH hBrush = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
  HGDIOBJ hOldBrush = hBrush ? SelectObject(hdc, hBrush) : nullptr;
  const INT x = c.nNumberX, y = c.nNumberY, n = c.wReadingOrder + 1;
  RECT e{};
  POINT t{};
  // Circle and text offsets depend on the page count, like the font size. From 12 pages on, a
  // number of two digits starts two pixels further left to stay within its circle.
  if (wPages < 12) {
    e = RECT{x - 7, y - 1, x + 11, y + 15};
    t = POINT{x - 1, y};
  } else if (wPages < 25) {
    e = n < 10 ? RECT{x - 4, y - 2, x + 10, y + 11} : RECT{x - 4, y - 2, x + 11, y + 12};
    t = n < 10 ? POINT{x + 1, y} : POINT{x - 1, y};
  } else {
    e = n < 10 ? RECT{x - 4, y - 2, x + 10, y + 11} : RECT{x - 5, y - 2, x + 10, y + 12};
    t = n < 10 ? POINT{x, y} : POINT{x - 2, y};
  }
  Ellipse(hdc, e.left, e.top, e.right, e.bottom);
  const std::u16string text = zv::Utf8ToUtf16(std::to_string(n));
  const COLORREF crOld = SetTextColor(hdc, kNumber);
  // Transparent text keeps the white circle and its outline visible behind the digits.
  const int nOldMode = SetBkMode(hdc, TRANSPARENT);
  TextOutW(hdc, t.x, t.y, text.c_str(), static_cast<int>(text.size()));
  SetBkMode(hdc, nOldMode);
  SetTextColor(hdc, crOld);
  if (hOldBrush) SelectObject(hdc, hOldBrush);
  if (hOldFont) SelectObject(hdc, hOldFont);
  if (hBrush) DeleteObject(hBrush);
  if (hFont) DeleteObject(hFont);
}

void CIDTPreview::DrawOrderArrow(HDC hdc, POINT a, POINT b, WORD wPages) {
  HPEN hPen = CreatePen(PS_SOLID, wPages == 2 ? 2 : 1, kArrow);
  HGDIOBJ hOldPen = hPen ? SelectObject(hdc, hPen) : nullptr;
  MoveToEx(hdc, a.x, a.y, nullptr);
  LineTo(hdc, b.x, b.y);
  // The difference points back from b to a, so the unit vector v leads from the tip of the arrow
  // towards its tail.
  const double dx = a.x - b.x, dy = a.y - b.y, len = std::sqrt(dx * dx + dy * dy);
  // Two equal points have no direction; the head is skipped and no division by zero occurs.
  if (len > 0) {
    const double vx = dx / len, vy = dy / len;
    const double o = wPages < 12 ? 5.6 : wPages < 25 ? 4.8 : 3.6;
    const double half = (wPages == 25 ? 10.0 : 12.0) * kPi / 180;
    double g = 12;
    if (wPages == 2) g = 15;
    else if (wPages == 4) g = 13;
    else if (wPages == 12 || wPages == 16 || wPages == 25) g = 10;
    // The tip stops o pixels short of b. From (0,0) to (100,0) with two pages it lies at 94, and
    // its two wings end near x = 79, three pixels above and below the line.
    const double tx = b.x + o * vx, ty = b.y + o * vy;
    POINT pts[3];
    for (int k = 0; k < 2; ++k) {
      const double s = k == 0 ? half : -half;
      const double rx = vx * std::cos(s) - vy * std::sin(s), ry = vx * std::sin(s) + vy * std::cos(s);
      // The tip belongs between the two wings, so the wings take places 0 and 2.
      pts[k == 0 ? 0 : 2] = POINT{static_cast<LONG>(tx + g * rx), static_cast<LONG>(ty + g * ry)};
    }
    pts[1] = POINT{static_cast<LONG>(tx), static_cast<LONG>(ty)};
    HBRUSH hBrush = CreateSolidBrush(kArrow);
    HGDIOBJ hOldBrush = hBrush ? SelectObject(hdc, hBrush) : nullptr;
    Polygon(hdc, pts, 3);
    if (hOldBrush) SelectObject(hdc, hOldBrush);
    if (hBrush) DeleteObject(hBrush);
  }
  if (hOldPen) SelectObject(hdc, hOldPen);
  if (hPen) DeleteObject(hPen);
}

// Fits the page into the content area as at 100 percent, scales that box, then draws its outline
// and the bars inside it.
void CIDTPreview::DrawScaledBox(HDC hdc, const RECT& rcSheet) {
  const RECT rcContent = GetContentRect(hdc, rcSheet);
  const INT aw = rcContent.right - rcContent.left, ah = rcContent.bottom - rcContent.top;
  double cx = 0, cy = 0;
  const SHORT nDoc = DocOrientation();
  FitToAspect(aw, ah, nDoc, true, &cx, &cy);
  if (!std::isfinite(cx) || cx < 0) cx = 0;
  if (!std::isfinite(cy) || cy < 0) cy = 0;
  RECT box{static_cast<LONG>(std::lround(rcContent.left + (aw - cx) / 2 + 0.0)),
           static_cast<LONG>(std::lround(rcContent.top + (ah - cy) / 2 + 0.0)), 0, 0};
  box.right = static_cast<LONG>(std::lround(box.left + cx));
  box.bottom = static_cast<LONG>(std::lround(box.top + cy));
  if (box.right <= box.left) box.right = box.left + 1;
  if (box.bottom <= box.top) box.bottom = box.top + 1;
  InflateRect(&box, -1, -1);
  const double s = (m_pMain ? m_pMain->Scale.wScalePercent : 100) / 100.0;
  // The box grows from its top left corner, not from its centre: 100 pixels at 150 percent become
  // 150 with the left edge unmoved.
  box.right = box.left + static_cast<LONG>(std::lround((box.right - box.left) * s));
  box.bottom = box.top + static_cast<LONG>(std::lround((box.bottom - box.top) * s));
  // The dotted outline, cut at the sheet's right and bottom edges.
  HPEN hPen = CreatePen(PS_DOT, 1, kScaledBox);
  HGDIOBJ hOldPen = hPen ? SelectObject(hdc, hPen) : nullptr;
  const LONG r = std::min(box.right, rcSheet.right), b = std::min(box.bottom, rcSheet.bottom);
  MoveToEx(hdc, box.left, box.top, nullptr);
  LineTo(hdc, r, box.top);
  // A side beyond the sheet is left out, so an oversized page looks open at that edge.
  if (box.right <= rcSheet.right) LineTo(hdc, r, b);
  MoveToEx(hdc, box.left, box.top, nullptr);
  LineTo(hdc, box.left, b);
  if (box.bottom <= rcSheet.bottom) LineTo(hdc, r, b);
  if (hOldPen) SelectObject(hdc, hOldPen);
  if (hPen) DeleteObject(hPen);
  // The grey bars of the text.
  const INT f = std::max(1, static_cast<INT>(8 * s)), g = std::max(2, static_cast<INT>(10 * s));
  const double pitch = (box.bottom - box.top - 2 * g) / (nDoc == DMORIENT_PORTRAIT ? 28.0 : 20.0);
  const INT nThick = s <= 1.5 ? 1 : s <= 2.5 ? 2 : s <= 3.5 ? 3 : s <= 4.5 ? 4 : 5;
  const LONG left = box.left + f, right = std::min<LONG>(rcSheet.right - 3, box.right - f - 3);
  HBRUSH hBar = CreateSolidBrush(kTextLine);
  auto bar = [&](LONG y) {
    RECT rcBar{left, y, right, std::min<LONG>(y + nThick, rcSheet.bottom)};
    // A bar at the very bottom of the sheet still keeps one pixel of height, and one without width
    // is not drawn.
    if (rcBar.bottom <= rcBar.top) rcBar.bottom = rcBar.top + 1;
    if (hBar && rcBar.right > rcBar.left) FillRect(hdc, &rcBar, hBar);
  };
  const LONG first = box.top + g, last = box.bottom - g;
  // Where the margins leave no height, a single bar stands for the text.
  if (first >= last) {
    bar(last);
  } else if (pitch > 0) {
    // The position is kept as a fraction, so rounding errors do not add up: a pitch of 2.5 from 10
    // draws at 10, 12, 15 and 17.
    for (double y = first; y < rcSheet.bottom && y < last; y += pitch) bar(static_cast<LONG>(y));
  } else {
    bar(first);
  }
  if (hBar) DeleteObject(hBar);
}

// Reads m_rcSheet and, at 100 percent, m_rcContent, so both must be set before. At another scale
// m_cells and m_anchors keep their earlier contents.
void CIDTPreview::DrawPageLayout(HDC hdc, INT nColumns, INT nRows) {
  const WORD wScale = m_pMain ? m_pMain->Scale.wScalePercent : 100;
  if (wScale != 100) {
    DrawScaledBox(hdc, m_rcSheet);
    return;
  }
  const WORD wPages = static_cast<WORD>(nColumns * nRows);
  m_cells = LayoutCells(m_rcContent, nColumns, nRows);
  // One place per cell, so each reading position that ReadingOrder returns has its slot.
  m_anchors.assign(m_cells.size(), POINT{});
  // A pass of its own, because an arrow may lead to a cell that comes later in row order.
  for (const PreviewCell& c : m_cells) SetNumberAnchor(c, &m_anchors, wPages);
  for (size_t k = 0; k < m_cells.size(); ++k) {
    DrawTextLines(hdc, m_cells[k], m_rcSheet, wPages);
    DrawPageNumber(hdc, m_cells[k], wPages);
    // Here k is a reading position, while the two calls above use it as a cell in row order. With
    // code 2 on a two by two sheet the first arrow goes from the top left cell to the bottom left
    // one, which is m_cells[2].
    if (k + 1 < m_cells.size()) DrawOrderArrow(hdc, m_anchors[k], m_anchors[k + 1], wPages);
  }
}
