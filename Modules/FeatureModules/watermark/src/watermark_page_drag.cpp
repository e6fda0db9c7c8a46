// The Watermark tab's preview as an editor: the two drag-mode buttons in its
// corner and the mouse dragging that moves or turns the selected watermark
// (watermark_page.h).
#include <algorithm>
#include <cmath>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "platform/winuser_rect.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "watermark/watermark_page.h"

using namespace wmpage;

namespace wmpage {

// Whole degrees of pt around anchor, from about -90 up to 270. The arcsine alone covers only the
// right half, so a point left of the anchor is mirrored: dx = -10, dy = 0 gives 0 and then 180.
// Client y grows downward, so the angle grows clockwise on screen.
INT DragAngleOf(POINT pt, POINT anchor, INT nNone) {
  const double dx = pt.x - anchor.x, dy = pt.y - anchor.y;
  const double r = std::sqrt(RaiseToPower(dx, 2) + RaiseToPower(dy, 2));
  // On the anchor itself there is no direction and the division below would be by zero, so the
  // caller's fallback is returned.
  if (r == 0) return nNone;
  INT n = static_cast<INT>(std::asin(std::clamp(dy / r, -1.0, 1.0)) * 360 / (2 * 3.141592653589793));
  if (dx < 0) n = 180 - n;
  return n;
}

// 360 stays 360, as adding and taking away whole turns leaves it; an angle
// of any size ends in range at once.
INT WrapAngle(INT n) {
  // Shifting by one before the remainder is what keeps whole turns at 360: 720 gives 719 % 360 + 1
  // = 360, and 361 gives 1. Below zero, -725 leaves -5 and ends as 355.
  if (n > 360) return (n - 1) % 360 + 1;
  if (n < 0) n %= 360;
  return n < 0 ? n + 360 : n;
}

}  // namespace wmpage

namespace {
constexpr INT kButtonSize = 20;
}

// Inside the preview, 22 pixels above its bottom: the move button 22 pixels
// in from its right edge, the rotate button (one page a sheet only) left of
// it. The buttons are the page's children over the preview's place.
void ApiControlSetWatermark::CreateDragModeButtons() {
  // An existing move button means the set was already made, so a repeated call changes nothing,
  // not even the mode.
  if (!m_hWnd || GetDlgItem(m_hWnd, kDragMove)) return;
  RECT rc{};
  if (!GetPreviewRect(&rc)) return;
  InflateRect(&rc, 3, 3);
  if (!m_hDragStrip)
    m_hDragStrip = static_cast<HBITMAP>(LoadImageW(ResourceInstance(), MAKEINTRESOURCEW(kDragModeStrip), IMAGE_BITMAP,
                                                   0, 0, 0));
  m_nDragMode = 1;
  CreateDragModeButton(&m_dragButtons[0], rc.right - 22, rc.bottom - 22, 1, kDragMove);
  // The offset of 43 is 21 more than the move button's 22, which leaves one pixel between two
  // buttons 20 pixels wide.
  if (m_pMain && m_pMain->Nup.wPagesPerSheet == 1)
    CreateDragModeButton(&m_dragButtons[1], rc.right - 43, rc.bottom - 22, 2, kDragRotate);
}

// The window keeps the address of pButton in its user data, so that record must outlive the
// window. The record is attached before the procedure is replaced, because DragModeButtonProc
// finds the page and the old procedure through it.
bool ApiControlSetWatermark::CreateDragModeButton(DragModeButton* pButton, INT x, INT y, INT nMode, INT nId) {
  HWND h = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, x, y, kButtonSize, kButtonSize, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), nullptr, nullptr);
  if (!h) return false;
  pButton->hWnd = h;
  pButton->nMode = nMode;
  pButton->pPage = this;
  pButton->bPressed = false;
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pButton));
  pButton->pfnOld = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ApiControlSetWatermark::DragModeButtonProc)));
  return true;
}

// The strip's cell: the rotate button in column 0, the move button in
// column 20; row 20 for the page's current mode.
void ApiControlSetWatermark::DrawDragModeButton(const DragModeButton& b, HDC hdc) {
  if (!m_hDragStrip) return;
  HDC hdcMem = CreateCompatibleDC(hdc);
  if (!hdcMem) return;
  HGDIOBJ hOld = SelectObject(hdcMem, m_hDragStrip);
  BitBlt(hdc, 0, 0, kButtonSize, kButtonSize, hdcMem, b.nMode == 2 ? 0 : 20, b.nMode == m_nDragMode ? 20 : 0,
         SRCCOPY);
  // The strip must leave the memory DC before the DC is deleted, since the same bitmap is selected
  // again at the next paint.
  SelectObject(hdcMem, hOld);
  DeleteDC(hdcMem);
}

LRESULT ApiControlSetWatermark::DragModeButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* b = reinterpret_cast<DragModeButton*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!b || !b->pPage) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (HDC hdc = BeginPaint(hWnd, &ps)) {
        b->pPage->DrawDragModeButton(*b, hdc);
        EndPaint(hWnd, &ps);
      }
      return 1;
    }
    // 1 is HTCLIENT. A plain static control answers as transparent, which would send the clicks to
    // the page behind it.
    case WM_NCHITTEST:
      return 1;
    case WM_LBUTTONDOWN:
      b->bPressed = true;
      // The capture brings the release here even when the pointer has left the button, so bPressed
      // is cleared again.
      SetCapture(hWnd);
      break;
    case WM_LBUTTONUP:
      if (b->bPressed) {
        b->bPressed = false;
        ReleaseCapture();
        b->pPage->SetDragMode(b->nMode);
      }
      break;
    default:
      break;
  }
  return b->pfnOld ? CallWindowProcW(b->pfnOld, hWnd, uMsg, wParam, lParam)
                   : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void ApiControlSetWatermark::SetDragMode(INT nMode) {
  m_nDragMode = nMode;
  if (!m_hWnd) return;
  for (const DragModeButton& b : m_dragButtons)
    if (b.hWnd) InvalidateRect(b.hWnd, nullptr, FALSE);
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The page's mouse messages: a press in the preview starts a drag.
bool ApiControlSetWatermark::OnMouse(UINT uMsg, LPARAM lParam) {
  if (!m_pCurrent) return false;
  // The signed macros matter during a captured drag, where the pointer can be left of or above the
  // page and the coordinates are negative.
  const INT x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (uMsg) {
    case WM_LBUTTONDOWN: {
      RECT rc{};
      if ((m_nDragMode != 1 && m_nDragMode != 2) || !GetPreviewRect(&rc)) return false;
      InflateRect(&rc, 3, 3);
      if (x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom) return false;
      BeginDrag(m_nDragMode, x, y);
      SetCapture(m_hWnd);
      return true;
    }
    case WM_MOUSEMOVE:
      // Moves arrive here without a drag as well; DragTo then only notes the position and whether
      // it is inside the preview.
      DragTo(x, y);
      return true;
    case WM_LBUTTONUP:
      ReleaseCapture();
      EndDrag();
      return true;
    default:
      return false;
  }
}

// Keeps the mode and values at the press. DragTo works from these and not from the previous move,
// so rounding does not add up over a long drag.
void ApiControlSetWatermark::BeginDrag(INT nMode, INT x, INT y) {
  m_nDragStartMode = nMode;
  m_bDragging = true;
  m_ptDragStart = POINT{static_cast<SHORT>(x), static_cast<SHORT>(y)};
  m_nStartOffsetX = m_pCurrent ? static_cast<INT>(m_pCurrent->dwValue304) : 0;
  m_nStartOffsetY = m_pCurrent ? static_cast<INT>(m_pCurrent->dwValue308) : 0;
  m_nStartAngle = m_pCurrent ? m_pCurrent->nAngle : 0;
}

void ApiControlSetWatermark::DragTo(INT x, INT y) {
  if (!m_pCurrent) return;
  m_ptDragNow = POINT{static_cast<SHORT>(x), static_cast<SHORT>(y)};
  RECT rc{};
  m_bInside = GetPreviewRect(&rc) && x > rc.left && x < rc.right && y > rc.top && y < rc.bottom;
  if (!m_bInside || !m_bDragging || IsPageLocked()) return;
  WatermarkRecord& d = *m_pCurrent;
  // An entry not yet saved is exempt from the store's check, which goes by name.
  if (m_bClient && !m_bNewPending && m_pStore && !m_pStore->IsEditable(d.szName)) return;
  if (d.bImage && d.bFlag940) return;
  // The page does not offer the placement of this entry (a read-only one).
  if (!IsWindowEnabled(GetDlgItem(m_hWnd, kPreview))) return;
  if (m_nDragStartMode == 1) d.bWorking = 0;  // a moved watermark prints at its offsets
  if (m_ptDragNow.x == m_ptDragStart.x && m_ptDragNow.y == m_ptDragStart.y) return;
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  if (m_nDragStartMode == 1) {
    // Offsets are percentages of the preview cell. With a start of 10, a move of 30 pixels across
    // a cell 200 wide gives 10 + 15 = 25. A cell size of zero keeps the start value.
    const INT nX = m_nPreviewCellWidth ? m_nStartOffsetX + 100 * (x - m_ptDragStart.x) / m_nPreviewCellWidth
                                       : m_nStartOffsetX;
    const INT nY = m_nPreviewCellHeight ? m_nStartOffsetY + 100 * (y - m_ptDragStart.y) / m_nPreviewCellHeight
                                        : m_nStartOffsetY;
    // A move that takes either offset out of range is dropped whole, so the record keeps its last
    // valid pair.
    if (nX < -150 || nX > 150 || nY < -150 || nY > 150) {
      m_bInside = false;
      return;
    }
    d.dwValue304 = static_cast<DWORD>(nX);
    d.dwValue308 = static_cast<DWORD>(nY);
  } else {
    if (x == m_ptDragStart.x) return;
    // Screen angles grow clockwise, so their difference is subtracted: from a record angle of 30,
    // dragging from 0 to -40 gives 30 + 40 = 70.
    const INT nNow = DragAngleOf(m_ptDragNow, m_ptPreviewAnchor, m_nStartAngle);
    const INT nStart = DragAngleOf(m_ptDragStart, m_ptPreviewAnchor, m_nStartAngle);
    d.nAngle = WrapAngle(m_nStartAngle - (nNow - nStart));
  }
  MarkChanged();
  RefreshPreview();
  const bool bUpdate = m_bUpdate;
  m_bUpdate = false;
  SetAngleControls();
  SetOffsetSpins();
  m_bUpdate = bUpdate;
}

// Writes the final values to the fields and redraws. The update flag ends up set on every path,
// including a release with no drag and a fitted image.
void ApiControlSetWatermark::EndDrag() {
  m_bUpdate = true;
  if (!m_bDragging) return;
  m_bDragging = false;
  if (m_pCurrent && m_pCurrent->bImage && m_pCurrent->bFlag940) return;
  m_bUpdate = false;
  SetAngleControls();
  SetOffsetSpins();
  m_bUpdate = true;
  RefreshPreview();
}
