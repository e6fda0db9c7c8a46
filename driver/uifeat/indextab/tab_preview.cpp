// The index-tab pictures (uifeat/tab_preview.h).
#include "uifeat/tab_preview.h"

#include <iterator>
#include <vector>

#include "framework/pdmain.h"
#include "framework/ui/preview_clip.h"
#include "indextab/tab_preview_geometry.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"

namespace {

constexpr DWORD kRotateFlag = 1u << 2;  // pdMain +16
constexpr COLORREF kSheetGrey = RGB(245, 245, 245);
// Pictures are never larger than this in either direction.
constexpr INT kMaxPicture = 4096;

// A closed path through the points, filled with the colour and stroked
// with a black pen of one pixel.
void FillOutline(HDC hdc, const POINT* pts, INT n, COLORREF fill) {
  HBRUSH hBrush = CreateSolidBrush(fill);
  HPEN hPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ hOldBrush = SelectObject(hdc, hBrush);
  HGDIOBJ hOldPen = SelectObject(hdc, hPen);
  BeginPath(hdc);
  MoveToEx(hdc, pts[0].x, pts[0].y, nullptr);
  PolylineTo(hdc, pts + 1, static_cast<DWORD>(n - 1));
  CloseFigure(hdc);
  EndPath(hdc);
  StrokeAndFillPath(hdc);
  SelectObject(hdc, hOldPen);
  SelectObject(hdc, hOldBrush);
  DeleteObject(hPen);
  DeleteObject(hBrush);
}

void Fill(HDC hdc, INT cx, INT cy, COLORREF colour) {
  const RECT rc{0, 0, cx, cy};
  HBRUSH hBrush = CreateSolidBrush(colour);
  FillRect(hdc, &rc, hBrush);
  DeleteObject(hBrush);
}

}  // namespace

CDrawDynamicPreview::CDrawDynamicPreview(HWND hOwner, PDMAIN* pMain, CApiPrinterData* pPrinterData,
                                         DEVMODEW* pDevMode)
    : m_hOwner(hOwner), m_pMain(pMain), m_pPrinterData(pPrinterData), m_pDevMode(pDevMode), m_bThai(GetACP() == 874) {}

CDrawDynamicPreview::~CDrawDynamicPreview() {
  if (m_hPicture) DeleteObject(m_hPicture);
}

void CDrawDynamicPreview::Draw(HDC hPaintDC, INT nCtrlId, const TabEntry* pEntry, const TabSettings* pSettings) {
  HWND hCtrl = m_hOwner ? GetDlgItem(m_hOwner, nCtrlId) : nullptr;
  if (!hPaintDC || !hCtrl) return;
  RECT rc{};
  GetWindowRect(hCtrl, &rc);
  const INT cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (cx <= 0 || cy <= 0 || cx > kMaxPicture || cy > kMaxPicture) return;
  HDC hMemDC = CreateCompatibleDC(nullptr);
  if (!hMemDC) return;
  RenderPicture(hMemDC, hPaintDC, cx, cy, nCtrlId, pEntry, pSettings);
  POINT pt{rc.left, rc.top};
  ScreenToClient(m_hOwner, &pt);
  if (m_hPicture) BitBlt(hPaintDC, pt.x, pt.y, cx, cy, hMemDC, 0, 0, SRCCOPY);
  if (m_hPrevious) SelectObject(hMemDC, m_hPrevious);
  m_hPrevious = nullptr;
  DeleteDC(hMemDC);
}

void CDrawDynamicPreview::RenderPicture(HDC hMemDC, HDC hPaintDC, INT cx, INT cy, INT nCtrlId,
                                        const TabEntry* pEntry, const TabSettings* pSettings) {
  if (m_hPicture) DeleteObject(m_hPicture);
  m_hPicture = CreateCompatibleBitmap(hPaintDC, cx, cy);
  if (!m_hPicture) return;
  m_hPrevious = SelectObject(hMemDC, m_hPicture);
  Fill(hMemDC, cx, cy, RGB(255, 255, 255));
  const RECT rcControl{0, 0, cx, cy};
  switch (nCtrlId) {
    case kIndexTabSheet:
    case kCustomMediaSheet:
    case kTabTextSheet:
      PaintTabSheet(hMemDC, rcControl, pEntry, pSettings);
      zv::ui::SetClipRect(hMemDC, nullptr);
      OrientPicture(hMemDC, cx, cy);
      zv::ui::SetClipRect(hMemDC, nullptr);
      return;
    case kCustomMediaStack:
      PaintTabStack(hMemDC, pSettings, rcControl);
      return;
    default:
      return;
  }
}

void CDrawDynamicPreview::DrawSheetOutline(HDC hdc, const RECT& rcControl, const RECT& rcTab) {
  const INT H = rcControl.bottom;
  const POINT pts[] = {{0, 0},
                       {rcTab.left, 0},
                       {rcTab.left, rcTab.top},
                       {rcTab.right, rcTab.top},
                       {rcTab.right, rcTab.bottom},
                       {rcTab.left, rcTab.bottom},
                       {rcTab.left, H},
                       {0, H},
                       {0, 0}};
  FillOutline(hdc, pts, static_cast<INT>(std::size(pts)), RGB(255, 255, 255));
}

// The sheet with its tab. The tab's text lines are laid out by the text
// layout of the tab font, which this library does not have yet: the
// picture shows the outline only.
void CDrawDynamicPreview::PaintTabSheet(HDC hdc, const RECT& rcControl, const TabEntry* /*pEntry*/,
                                        const TabSettings* pSettings) {
  if (!pSettings) return;
  const zv::indextab::TabSize size = zv::indextab::GetTabSize(*pSettings);
  if (!size.bValid) return;
  const INT nDpi = GetDeviceCaps(hdc, LOGPIXELSY);
  const float fZoom = zv::indextab::GetZoom(size, nDpi);
  if (!(fZoom > 0)) return;
  const RECT rcTab = zv::indextab::GetTabRect(size, fZoom, nDpi, rcControl.right, rcControl.bottom);
  Fill(hdc, rcControl.right, rcControl.bottom, kSheetGrey);
  DrawSheetOutline(hdc, rcControl, rcTab);
}

void CDrawDynamicPreview::PaintTabStack(HDC hdc, const TabSettings* pSettings, const RECT& rcControl) {
  Fill(hdc, rcControl.right, rcControl.bottom, RGB(255, 255, 255));
  if (!pSettings) return;
  for (const zv::indextab::StackSheet& s : zv::indextab::GetStackSheets(*pSettings, rcControl.bottom)) {
    const INT y = s.y, x = s.xRight, start = s.nTabStart;
    const POINT pts[] = {{0, y},
                         {x, y},
                         {x, y + start},
                         {x + s.nTabDepth, y + start},
                         {x + s.nTabDepth, y + start + s.nTabLength},
                         {x, y + start + s.nTabLength},
                         {x, y + s.nHeight},
                         {0, y + s.nHeight},
                         {0, y}};
    FillOutline(hdc, pts, static_cast<INT>(std::size(pts)), RGB(s.bGrey, s.bGrey, s.bGrey));
  }
}

void CDrawDynamicPreview::OrientPicture(HDC hdc, INT cx, INT cy) {
  HDC hCopyDC = CreateCompatibleDC(hdc);
  HBITMAP hCopy = hCopyDC ? CreateCompatibleBitmap(hdc, cx, cy) : nullptr;
  if (!hCopy) {
    if (hCopyDC) DeleteDC(hCopyDC);
    return;
  }
  HGDIOBJ hOld = SelectObject(hCopyDC, hCopy);
  BitBlt(hCopyDC, 0, 0, cx, cy, hdc, 0, 0, SRCCOPY);
  Fill(hdc, cx, cy, RGB(255, 255, 255));
  const bool bPortrait = !m_pDevMode || m_pDevMode->dmOrientation == 1;
  const bool bRotate = m_pMain && (m_pMain->dwFlags & kRotateFlag) != 0;
  const zv::indextab::TurnPoints turn =
      zv::indextab::GetTurnPoints(bPortrait, bRotate, m_pMain ? m_pMain->wFeedingEdge : 0, cx, cy);
  PlgBlt(hdc, turn.pt, hCopyDC, 0, 0, cx, cy, nullptr, 0, 0);
  SelectObject(hCopyDC, hOld);
  DeleteObject(hCopy);
  DeleteDC(hCopyDC);
}
