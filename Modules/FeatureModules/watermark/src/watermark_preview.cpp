// The Watermark tab's preview (watermark_preview.h).
#include "watermark/watermark_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"

namespace wmpreview {

SheetGrid GridFor(WORD wPagesPerSheet, bool bPortraitDocument) {
  struct Row {
    WORD wPages;
    INT c, r;
    bool bLandscapeForPortrait;
  };
  static constexpr Row kRows[] = {{2, 2, 1, true},  {4, 2, 2, false}, {6, 3, 2, true},   {8, 4, 2, true},
                                  {9, 3, 3, false}, {12, 4, 3, true}, {16, 4, 4, false}, {25, 5, 5, false}};
  for (const Row& row : kRows) {
    if (row.wPages != wPagesPerSheet) continue;
    // A landscape document turns the grid and the sheet.
    if (bPortraitDocument) return SheetGrid{row.c, row.r, row.bLandscapeForPortrait};
    return SheetGrid{row.r, row.c, !row.bLandscapeForPortrait};
  }
  return SheetGrid{1, 1, !bPortraitDocument};
}

INT PageNumberOf(WORD wOrder, INT i, INT j, INT nColumns, INT nRows) {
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

FittedSize FitSize(double dBoxWidth, double dBoxHeight, bool bPortrait, LONG lWidth, LONG lHeight) {
  if (lWidth <= 0 || lHeight <= 0 || dBoxHeight <= 0) return FittedSize{dBoxWidth, dBoxHeight};
  const double r = bPortrait ? static_cast<double>(lWidth) / lHeight : static_cast<double>(lHeight) / lWidth;
  const double box = dBoxWidth / dBoxHeight;
  if (box == r) return FittedSize{dBoxWidth, dBoxHeight};
  if (box > r) return FittedSize{dBoxHeight * r, dBoxHeight};
  return FittedSize{dBoxWidth, dBoxWidth / r};
}

}  // namespace wmpreview

using namespace wmpreview;

namespace {
// Model-data section of the media sizes.
constexpr WORD kSectionMediaSizes = 3;
}  // namespace

namespace {

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kLines = RGB(0xAF, 0xAF, 0xAF);
constexpr COLORREF kArrow = 0x62579B;
constexpr COLORREF kBadgeText = 0xFF0000;

void FillWith(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH hBrush = CreateSolidBrush(color);
  if (!hBrush) return;
  FillRect(hdc, &rc, hBrush);
  DeleteObject(hBrush);
}

// Limits the DC's drawing to rc until the returned state is restored.
int ClipTo(HDC hdc, const RECT& rc) {
  const int nSaved = SaveDC(hdc);
  if (HRGN hRgn = CreateRectRgnIndirect(&rc)) {
    SelectClipRgn(hdc, hRgn);
    DeleteObject(hRgn);
  }
  return nSaved;
}

}  // namespace

CDrawPreview::CDrawPreview(HWND hTab, PDMAIN* pMain, CApiPrinterData* pPrinterData, const DEVMODEW* pDevMode,
                           const WatermarkRecord* pDefinition, bool bWatermarkOn)
    : m_hTab(hTab),
      m_pMain(pMain),
      m_pPrinterData(pPrinterData),
      m_pDevMode(pDevMode),
      m_pDefinition(pDefinition),
      m_bWatermarkOn(bWatermarkOn) {
  LoadPaperSizes();
}

CDrawPreview::~CDrawPreview() {
  if (m_hBitmap) DeleteObject(m_hBitmap);
}

// The paper and print sizes come from the model's media-size records; an
// index the model does not list (a custom size) keeps A4.
void CDrawPreview::LoadPaperSizes() {
  if (!m_pPrinterData || !m_pMain) return;
  const INT n = m_pPrinterData->GetMDRecordCount(kSectionMediaSizes);
  auto sizeOf = [&](WORD wIndex, LONG* pW, LONG* pH) {
    if (wIndex >= n) return;
    const ModelDataRecord* p = m_pPrinterData->GetMDRecord(kSectionMediaSizes, wIndex);
    if (!p || p->dwLength < offsetof(MDMediaSizeRecord, sOffsetPort)) return;
    const auto* pSize = reinterpret_cast<const MDMediaSizeRecord*>(p);
    if (pSize->sWidth <= 0 || pSize->sLength <= 0) return;
    *pW = pSize->sWidth;
    *pH = pSize->sLength;
  };
  sizeOf(m_pMain->Paper.wPaperSizeIdx, &m_lPrintWidth, &m_lPrintHeight);
  sizeOf(m_pMain->Paper.wDestPaperSizeIdx, &m_lPaperWidth, &m_lPaperHeight);
}

bool CDrawPreview::PortraitDocument() const { return !m_pDevMode || m_pDevMode->dmOrientation == 1; }

void CDrawPreview::PaintControl(HDC hdcPaint, INT nCtrlId) {
  HWND hCtrl = GetDlgItem(m_hTab, nCtrlId);
  RECT rc{};
  if (!hCtrl || !GetWindowRect(hCtrl, &rc)) return;
  POINT origin{rc.left, rc.top};
  ScreenToClient(m_hTab, &origin);
  PaintInto(hdcPaint, RECT{origin.x, origin.y, origin.x + rc.right - rc.left, origin.y + rc.bottom - rc.top});
}

void CDrawPreview::PaintInto(HDC hdc, const RECT& rc) {
  const INT cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (cx <= 0 || cy <= 0) return;
  HDC hdcMem = CreateCompatibleDC(hdc);
  if (!hdcMem) return;
  Draw(hdcMem, hdc, cx, cy);
  if (m_hBitmap) {
    HGDIOBJ hOld = SelectObject(hdcMem, m_hBitmap);
    BitBlt(hdc, rc.left, rc.top, cx, cy, hdcMem, 0, 0, SRCCOPY);
    SelectObject(hdcMem, hOld);
  }
  DeleteDC(hdcMem);
}

RECT CDrawPreview::GetSheetRect(INT cx, INT cy, bool bPortraitSheet) {
  const double bw = cx - 41, bh = cy - 50;
  const FittedSize f = FitSize(bw, bh, bPortraitSheet, m_lPaperWidth, m_lPaperHeight);
  RECT r{};
  r.left = static_cast<LONG>((bw - f.dWidth) / 2 + 20);
  r.top = static_cast<LONG>((bh - f.dHeight) / 2 + 20);
  r.right = static_cast<LONG>(r.left + f.dWidth);
  r.bottom = static_cast<LONG>(r.top + f.dHeight);
  const double dAcross = (bPortraitSheet ? m_lPaperWidth : m_lPaperHeight) * 0.1;
  m_dMmPerPixel = f.dWidth > 4 ? dAcross / (f.dWidth - 4) : 0;
  return r;
}

void CDrawPreview::Draw(HDC hdcMem, HDC hdcPaint, INT cx, INT cy) {
  if (m_hBitmap) {
    DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
  }
  m_cells.clear();
  if (cx <= 0 || cy <= 0) return;
  m_hBitmap = CreateCompatibleBitmap(hdcPaint, cx, cy);
  if (!m_hBitmap) return;
  HGDIOBJ hOld = SelectObject(hdcMem, m_hBitmap);
  FillWith(hdcMem, RECT{0, 0, cx, cy}, RGB(0, 0, 0));
  FillWith(hdcMem, RECT{0, 0, cx - 1, cy - 1}, kGrey);

  const WORD wPages = m_pMain ? m_pMain->Nup.wPagesPerSheet : 1;
  const SheetGrid grid = GridFor(wPages, PortraitDocument());
  m_rcSheet = GetSheetRect(cx, cy, !grid.bLandscapeSheet);
  HGDIOBJ hOldBrush = SelectObject(hdcMem, GetStockObject(WHITE_BRUSH));
  HGDIOBJ hOldPen = SelectObject(hdcMem, GetStockObject(BLACK_PEN));
  Rectangle(hdcMem, m_rcSheet.left, m_rcSheet.top, m_rcSheet.right, m_rcSheet.bottom);
  SelectObject(hdcMem, hOldBrush);
  SelectObject(hdcMem, hOldPen);

  LayoutPages(m_rcSheet, grid.nColumns, grid.nRows);
  const bool bText = m_pDefinition && m_bWatermarkOn && !m_pDefinition->bImage;
  const bool bOnTop = bText && m_pDefinition->wValue332 == 1;
  if (bText && !bOnTop)
    for (const PageCell& cell : m_cells) DrawTextWatermark(hdcMem, cell);

  const bool bBorder = m_pMain && (m_pMain->Nup.dwFlags & 1u) != 0 && wPages > 1;
  for (PageCell& cell : m_cells) {
    if (m_rcSheet.right < cell.nPageLeft + cell.nPageWidth) cell.nPageWidth = m_rcSheet.right - cell.nPageLeft - 2;
    const int nSaved = ClipTo(hdcMem, m_rcSheet);
    DrawPageContent(hdcMem, cell, bBorder);
    RestoreDC(hdcMem, nSaved);
  }
  if (m_cells.size() > 1 && (!m_pMain || m_pMain->Nup.wOrder != 12)) {
    // Arrows from each page to the next in reading order.
    std::vector<POINT> points(m_cells.size());
    const INT dy = wPages < 12 ? 7 : 3;
    for (const PageCell& cell : m_cells)
      if (cell.wPageNumber < points.size()) points[cell.wPageNumber] = POINT{cell.nBadgeX + 2, cell.nBadgeY + dy};
    for (size_t k = 0; k + 1 < points.size(); ++k) DrawOrderArrow(hdcMem, points[k], points[k + 1]);
    for (const PageCell& cell : m_cells) DrawPageNumber(hdcMem, cell, wPages);
  }
  if (bOnTop)
    for (const PageCell& cell : m_cells) DrawTextWatermark(hdcMem, cell);
  SelectObject(hdcMem, hOld);
}

void CDrawPreview::LayoutPages(const RECT& rc, INT nColumns, INT nRows) {
  const INT cw = (rc.right - rc.left - 4) / nColumns, ch = (rc.bottom - rc.top - 4) / nRows;
  const bool bPortrait = PortraitDocument();
  const FittedSize f = FitSize(cw - 12, ch - 16, bPortrait, m_lPrintWidth, m_lPrintHeight);
  const INT pw = static_cast<INT>(f.dWidth), ph = static_cast<INT>(f.dHeight);
  INT nPitch = static_cast<INT>(ph / (bPortrait ? 28.0 : 20.0) + 0.5);
  if (nPitch < 3) nPitch = 2;
  const INT ox = (cw - 4 - pw) / 2, oy = (ch - 4 - ph) / 2;
  const WORD wOrder = m_pMain ? m_pMain->Nup.wOrder : 0;
  for (INT j = 0; j < nRows; ++j)
    for (INT i = 0; i < nColumns; ++i) {
      PageCell c;
      c.nLinePitch = nPitch;
      c.nPageWidth = pw;
      c.nPageHeight = ph;
      c.nCellLeft = rc.left + 4 + i * cw;
      c.nCellTop = rc.top + 4 + j * ch;
      c.nPageLeft = c.nCellLeft + ox;
      c.nPageTop = c.nCellTop + oy;
      c.nBadgeX = c.nPageLeft + pw * 7 / 16;
      c.nBadgeY = c.nPageTop + ph * 7 / 16;
      c.wPageNumber = static_cast<WORD>(PageNumberOf(wOrder, i, j, nColumns, nRows));
      c.nInnerWidth = cw - 4;
      c.nInnerHeight = ch - 4;
      m_cells.push_back(c);
    }
  m_dCellWidth = cw;
  m_dCellHeight = ch;

  // Preview pixels per device dot, times the zoom.
  SIZEL printable{};
  const DEVMODEW* pDev = m_pPrinterData ? m_pPrinterData->GetDevModeW() : nullptr;
  if (m_pPrinterData && pDev && m_pPrinterData->GetPrintableSizeDevUnits(&printable, bPortrait ? 1 : 2, nullptr) &&
      printable.cx > 0 && printable.cy > 0) {
    double sw = cw, sh = ch;
    if (m_cells.size() > 1) {
      const FittedSize s = FitSize(cw - 6, ch - 6, bPortrait, m_lPaperWidth, m_lPaperHeight);
      sw = s.dWidth;
      sh = s.dHeight;
    }
    if (m_pMain && (m_pMain->Nup.dwFlags & 8u)) std::swap(printable.cx, printable.cy);
    const HDC hdcScreen = GetDC(nullptr);
    const int lx = std::max(1, GetDeviceCaps(hdcScreen, LOGPIXELSX)), ly = std::max(1, GetDeviceCaps(hdcScreen, LOGPIXELSY));
    ReleaseDC(nullptr, hdcScreen);
    const double q = pDev->dmPrintQuality > 0 ? pDev->dmPrintQuality : 600;
    const double sx = sw * q / (lx * static_cast<double>(printable.cx));
    const double sy = sh * q / (ly * static_cast<double>(printable.cy));
    m_dContentScale = std::min(sx, sy) * (m_pMain ? m_pMain->wFitScale : 100) * 0.01;
  }
}

// The page's greyed text lines (and its border when the sheet shows them).
void CDrawPreview::DrawPageContent(HDC hdc, const PageCell& c, bool bBorder) {
  if (bBorder) {
    HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, c.nCellLeft, c.nCellTop, c.nCellLeft + c.nInnerWidth, c.nCellTop + c.nInnerHeight);
    SelectObject(hdc, hOldBrush);
  }
  const INT m = std::max(2, c.nPageWidth / 12);
  const INT bar = c.nLinePitch > 3 ? 2 : 1;
  for (INT y = c.nPageTop + c.nLinePitch; y + bar <= c.nPageTop + c.nPageHeight - c.nLinePitch; y += c.nLinePitch)
    FillWith(hdc, RECT{c.nPageLeft + m, y, c.nPageLeft + c.nPageWidth - m, y + bar}, kLines);
}

void CDrawPreview::DrawOrderArrow(HDC hdc, POINT from, POINT to) {
  HPEN hPen = CreatePen(PS_SOLID, 1, kArrow);
  HGDIOBJ hOld = hPen ? SelectObject(hdc, hPen) : nullptr;
  MoveToEx(hdc, from.x, from.y, nullptr);
  LineTo(hdc, to.x, to.y);
  // The head: two strokes back from the point.
  const double dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) {
    const double ux = dx / len, uy = dy / len;
    for (const double side : {1.0, -1.0}) {
      MoveToEx(hdc, to.x, to.y, nullptr);
      LineTo(hdc, static_cast<int>(to.x - 4 * ux + side * 3 * uy), static_cast<int>(to.y - 4 * uy - side * 3 * ux));
    }
  }
  if (hOld) SelectObject(hdc, hOld);
  if (hPen) DeleteObject(hPen);
}

void CDrawPreview::DrawPageNumber(HDC hdc, const PageCell& c, WORD wPagesPerSheet) {
  if (wPagesPerSheet <= 1 && m_cells.size() <= 1) return;
  WCHAR label[8];
  const int cch = wnsprintfW(label, 8, u"%d", c.wPageNumber + 1);
  LOGFONTW lf{};
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    lf = ncm.lfMenuFont;
  } else {
    const HDC hdcScreen = GetDC(nullptr);
    lf.lfHeight = -MulDiv(8, GetDeviceCaps(hdcScreen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, hdcScreen);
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
  SelectObject(hdc, hOldBrush);
  if (hOldFont) SelectObject(hdc, hOldFont);
  if (hFont) DeleteObject(hFont);
}

// The definition's text on one page: its face, size (points on the printed
// page, at the preview's scale), style, colour and angle, about the page
// centre moved by the offsets (percent of the page).
void CDrawPreview::DrawTextWatermark(HDC hdc, const PageCell& c) {
  const WatermarkRecord& d = *m_pDefinition;
  WCHAR text[kWMarkNameChars];
  std::memcpy(text, d.szText, sizeof(text));
  text[kWMarkNameChars - 1] = 0;
  const int cch = lstrlenW(text);
  const double s = (m_pMain ? m_pMain->Scale.wScalePercent : 100) * 0.01;
  RECT rcPage{c.nPageLeft, c.nPageTop, static_cast<LONG>(c.nPageLeft + c.nPageWidth * s),
              static_cast<LONG>(c.nPageTop + c.nPageHeight * s)};
  rcPage.right = std::min(rcPage.right, m_rcSheet.right);
  rcPage.bottom = std::min(rcPage.bottom, m_rcSheet.bottom);
  const INT cx = static_cast<INT>(c.nPageLeft + c.nPageWidth * s / 2 + 0.5);
  const INT cy = static_cast<INT>(c.nPageTop + c.nPageHeight * s / 2 + 0.5);
  const INT ox = std::clamp(static_cast<INT>(d.dwValue304), -150, 150);
  const INT oy = std::clamp(static_cast<INT>(d.dwValue308), -150, 150);
  const INT x = cx + static_cast<INT>(std::lround(ox * c.nPageWidth * s / 100.0));
  const INT y = cy + static_cast<INT>(std::lround(oy * c.nPageHeight * s / 100.0));
  m_nAnchorX = x;
  m_nAnchorY = y;
  if (cch == 0) return;

  const int nSaved = ClipTo(hdc, rcPage);
  // The content scale takes the page at its size on the screen to the
  // preview; the points become screen pixels first.
  const double dScale = m_dContentScale > 0 ? m_dContentScale : 0.1;
  const INT nLogY = std::max(1, GetDeviceCaps(hdc, LOGPIXELSY));
  LOGFONTW lf{};
  lf.lfHeight = -std::max<LONG>(1, std::lround(static_cast<double>(d.dwSize) * nLogY / 72.0 * dScale));
  lf.lfWeight = (d.dwValue292 & 1u) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (d.dwValue292 & 2u) ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  const INT nAngle = ((d.nAngle % 360) + 360) % 360;
  lf.lfEscapement = lf.lfOrientation = nAngle * 10;
  char face[kWMarkFontBytes];
  std::memcpy(face, d.szFontName, sizeof(face));
  face[kWMarkFontBytes - 1] = 0;
  MultiByteToWideChar(CP_ACP, 0, face, -1, lf.lfFaceName, LF_FACESIZE);
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  HFONT hFont = CreateFontIndirectW(&lf);
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
  SIZE ext{};
  GetTextExtentPoint32W(hdc, text, cch, &ext);
  // Start so that the text's middle sits on the anchor along its angle.
  const double t = nAngle * 3.141592653589793 / 180.0;
  const double hx = ext.cx / 2.0, hy = ext.cy / 2.0;
  const INT sx = static_cast<INT>(std::lround(x - hx * std::cos(t) - hy * std::sin(t)));
  const INT sy = static_cast<INT>(std::lround(y + hx * std::sin(t) - hy * std::cos(t)));
  SetTextColor(hdc, d.crColor);
  SetBkMode(hdc, TRANSPARENT);
  TextOutW(hdc, sx, sy, text, cch);
  if (hOldFont) SelectObject(hdc, hOldFont);
  if (hFont) DeleteObject(hFont);
  RestoreDC(hdc, nSaved);
}
