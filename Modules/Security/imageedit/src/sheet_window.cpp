// The sheet window "WLBX Sheet Wnd": painting the page, its grid, the
// objects, the handles and the rubber band off screen, and the left-button
// press, release and double click, the right-button insertion point and
// moving the selection with the pointer.
#include <algorithm>
#include <cmath>

#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_clipboard.h"
#include "platform/winuser_metrics.h"

namespace {

int Truncate(double v) { return static_cast<int>(v); }

int SnapDown(int v, int width) { return v - v % width; }

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool InsideInclusive(const RECT& r, POINT p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool IsSizingCursor(LPCWSTR cursor) {
  return cursor == IDC_SIZENWSE || cursor == IDC_SIZENESW || cursor == IDC_SIZEWE || cursor == IDC_SIZENS;
}

}  // namespace

RECT CCPESheetWnd::WidenUpdateRect(RECT r) {
  auto down8 = [](LONG v) { return v >= 0 ? v - v % 8 : v - (8 + v % 8) % 8; };
  r.left = down8(r.left);
  r.top = down8(r.top);
  r.right += 8 - ((r.right % 8) + 8) % 8;
  return r;
}

POINT CCPESheetWnd::ToDots(int x, int y) const {
  const double s = ZoomScale();
  if (s <= 0) return POINT{x, y};
  return POINT{Truncate(x / s), Truncate(y / s)};
}

bool CCPESheetWnd::CreateSheetWindow(HWND parent) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = SheetWindowProc;
  wc.hInstance = OwnModule();
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);  // already registered for an earlier sheet: kept
  DWORD exStyle = WS_EX_STATICEDGE;
  if (Document && Document->RightToLeft) exStyle |= WS_EX_LAYOUTRTL;
  Window = CreateWindowExW(exStyle, kWindowClass, u"", WS_CHILD | WS_CLIPCHILDREN | WS_BORDER | WS_VISIBLE, 0, 0, 0, 0,
                           parent, nullptr, OwnModule(), nullptr);
  if (!Window) return false;
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ClipboardFormat = RegisterClipboardFormatA(kClipboardFormat);
  NextViewer = SetClipboardViewer(Window);
  Refresh(true);
  return true;
}

LRESULT CCPESheetWnd::SheetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* sheet = reinterpret_cast<CCPESheetWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!sheet) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return sheet->HandleMessage(message, wParam, lParam);
  } catch (...) {
    return 1;  // a failure while handling a message counts as handled
  }
}

LRESULT CCPESheetWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_DESTROY:
      ChangeClipboardChain(Window, NextViewer);
      SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
      Window = nullptr;
      return 1;
    case WM_SIZE:
      RestartPrepareTimer();
      return 1;
    case WM_SETFOCUS:
      if (HWND parent = GetParent(Window)) SetFocus(parent);
      return 1;
    case WM_PAINT:
      PaintSheet();
      return 1;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, CursorId ? CursorId : IDC_ARROW));
      return 1;
    case WM_NCLBUTTONUP: {
      POINT p{x, y};
      ScreenToClient(Window, &p);
      OnLeftButtonUp(wParam, p.x, p.y);
      return 1;
    }
    case WM_TIMER:
      OnPrepareTimer();
      return 1;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, x, y);
      return 1;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(wParam, x, y);
      return 1;
    case WM_LBUTTONUP:
      OnLeftButtonUp(wParam, x, y);
      return 1;
    case WM_LBUTTONDBLCLK:
      OnLeftDoubleClick(wParam, x, y);
      return 1;
    case WM_RBUTTONDOWN:
      NextInsert = ToDots(x, y);
      return DefWindowProcW(Window, message, wParam, lParam);
    case WM_DRAWCLIPBOARD:
      NotifyMain();
      if (NextViewer) SendMessageW(NextViewer, message, wParam, lParam);
      return 1;
    case WM_CHANGECBCHAIN:
      if (reinterpret_cast<HWND>(wParam) == NextViewer) {
        NextViewer = reinterpret_cast<HWND>(lParam);
      } else if (NextViewer) {
        SendMessageW(NextViewer, message, wParam, lParam);
      }
      return 1;
    default:
      return DefWindowProcW(Window, message, wParam, lParam);
  }
}

void CCPESheetWnd::RestartPrepareTimer() {
  if (!Window) return;
  KillTimer(Window, kPrepareTimer);
  SetTimer(Window, kPrepareTimer, 300, nullptr);
}

void CCPESheetWnd::OnPrepareTimer() {
  if (!Window) return;
  KillTimer(Window, kPrepareTimer);
  HDC dc = GetDC(Window);
  for (auto& object : Objects) object->Prepare(dc, ZoomScale());
  ReleaseDC(Window, dc);
  Refresh(true);
}

void CCPESheetWnd::PaintSheet() {
  PAINTSTRUCT ps{};
  HDC paint = BeginPaint(Window, &ps);
  if (!paint) return;
  if (ps.rcPaint.right <= ps.rcPaint.left || ps.rcPaint.bottom <= ps.rcPaint.top) {
    EndPaint(Window, &ps);
    return;
  }
  const RECT r = WidenUpdateRect(ps.rcPaint);
  const double s = ZoomScale();
  // Composed off screen in a bitmap of the client area (the widened update
  // rectangle is what is drawn into and copied).
  RECT client{};
  GetClientRect(Window, &client);
  const int width = std::max<LONG>(client.right, r.right), height = std::max<LONG>(client.bottom, r.bottom);
  HDC memory = CreateCompatibleDC(paint);
  HBITMAP bitmap = CreateCompatibleBitmap(paint, std::max(1, width), std::max(1, height));
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  FillRect(memory, &r, GetSysColorBrush(COLOR_WINDOW));
  const CCPEGridInf* grid = Document ? Document->Grid : nullptr;
  if (grid && grid->GridDisplay) {
    const double d = s * grid->GridWidth > 1 ? s * grid->GridWidth : 1;
    const double x0 = std::ceil((r.left - d) / d) * d, y0 = std::ceil((r.top - d) / d) * d;
    for (double gx = x0; gx <= r.right; gx += d)
      for (double gy = y0; gy <= r.bottom; gy += d) SetPixel(memory, Truncate(gx), Truncate(gy), 0xFF0000);
  }
  for (auto& object : Objects) {
    CPEFrame f = object->Props.Frame;
    f.Scale(s);
    if (object->Kind() == kObjLine) {
      f.Normalize();
      f.Inflate(Truncate(std::max(1.0, object->Props.LineWidth * s / object->BaseFactor())));
    }
    const RECT box = f.GetBoundsRect();
    if (box.right >= r.left && box.left <= r.right && box.bottom >= r.top && box.top <= r.bottom) {
      object->Draw(memory, 1, s);
    }
    if (object->EditWindow) {
      RECT edit{};
      GetWindowRect(object->EditWindow, &edit);
      MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&edit), 2);
      edit = RECT{edit.left + 8, edit.top + 8, edit.right + 8, edit.bottom + 8};
      FillRect(memory, &edit, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
  Handles.clear();
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(memory, red);
  for (auto& object : Objects) {
    if (!object->Selected) continue;
    const CPEFrame& f = object->Props.Frame;
    const int A = Truncate(s * f.Left + 4), B = Truncate(s * f.Right - 4);
    const int C = Truncate(s * f.Top + 4), D = Truncate(s * f.Bottom - 4);
    const int mx = A + (B - A) / 2 - 4, my = C + (D - C) / 2 - 4;
    std::vector<std::pair<int, RECT>> boxes;
    if (object->Kind() == kObjLine) {
      boxes = {{0, RECT{A - 8, C - 8, A, C}}, {4, RECT{B, D, B + 8, D + 8}}};
    } else {
      boxes = {{0, RECT{A - 8, C - 8, A, C}}, {1, RECT{mx, C - 8, mx + 8, C}}, {2, RECT{B, C - 8, B + 8, C}},
               {3, RECT{B, my, B + 8, my + 8}}, {4, RECT{B, D, B + 8, D + 8}}, {5, RECT{mx, D, mx + 8, D + 8}},
               {6, RECT{A - 8, D, A, D + 8}},   {7, RECT{A - 8, my, A, my + 8}}};
    }
    const POINT pivot{Truncate(f.PivotX * s), Truncate(f.PivotY * s)};
    for (auto& [index, rect] : boxes) {
      if (object->Kind() == kObjLine) {
        Ellipse(memory, rect.left, rect.top, rect.right, rect.bottom);
      } else {
        Rectangle(memory, rect.left, rect.top, rect.right, rect.bottom);
      }
      RECT turned = rect;
      if (f.Angle % 360 != 0) RotateRectAbout(&turned, f.Angle, pivot);
      Handles.push_back(Handle{turned, index, object.get()});
    }
  }
  SelectObject(memory, oldBrush);
  DeleteObject(red);
  if (DragMode == kDragBand) {
    RECT band{Truncate(std::min(DragStart.x, CurrentPointer.x) * s), Truncate(std::min(DragStart.y, CurrentPointer.y) * s),
              Truncate(std::max(DragStart.x, CurrentPointer.x) * s), Truncate(std::max(DragStart.y, CurrentPointer.y) * s)};
    LOGBRUSH lb{BS_SOLID, 0x7F7F7F, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DOT, 1, &lb, 0, nullptr);
    HGDIOBJ oldPen = SelectObject(memory, pen);
    HGDIOBJ hollow = SelectObject(memory, GetStockObject(NULL_BRUSH));
    Rectangle(memory, band.left, band.top, band.right, band.bottom);
    SelectObject(memory, hollow);
    SelectObject(memory, oldPen);
    DeleteObject(pen);
  }
  BitBlt(paint, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
  EndPaint(Window, &ps);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void CCPESheetWnd::OnLeftButtonDown(WPARAM, int x, int y) {
  const POINT p = ToDots(x, y);
  if (!InsideInclusive(VisibleArea(), p)) return;
  NextInsert = p;
  const CCPEGridInf* grid = Document ? Document->Grid : nullptr;
  POINT start = p;
  if (grid && grid->GridFit && grid->GridWidth >= CCPEGridInf::kMinWidth && grid->GridWidth <= CCPEGridInf::kMaxWidth) {
    start = POINT{SnapDown(p.x, grid->GridWidth), SnapDown(p.y, grid->GridWidth)};
  }
  DragStart = LastPointer = CurrentPointer = start;
  const bool before = AnySelected;
  if (IsSizingCursor(CursorId) && ActiveHandle >= 0 && ActiveHandle < static_cast<int>(Handles.size())) {
    CursorId = IDC_CROSS;
    TakeUndoSnapshot(true);
    DragMode = kDragResizing;
    CCPEObject* object = Handles[ActiveHandle].Object;
    object->Resizing = true;
    object->SavedFrame = object->Props.Frame;
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
  } else {
    const bool shift = ShiftDown();
    int hit = -1;
    for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
      if (Objects[i]->HitTest(CPEPointD{static_cast<double>(p.x), static_cast<double>(p.y)}, ZoomScale())) {
        hit = i;
        break;
      }
    }
    if (hit < 0) {
      DragMode = kDragBand;
      if (!shift) Deselect(-1);
    } else if (!Objects[hit]->Selected) {
      if (!shift) {
        Deselect(-1);
        ClearMoving(-1);
      }
      Select(hit);
      CursorId = IDC_SIZEALL;
    } else {
      if (shift) Deselect(hit);
      CursorId = IDC_SIZEALL;
    }
  }
  SetCapture(Window);
  UpdateWindow(Window);
  (void)before;
  Refresh(false);
}

void CCPESheetWnd::OnMouseMove(WPARAM, int x, int y) {
  if (DragStart.x == -1) return;
  const POINT p = ToDots(x, y);
  CurrentPointer = p;
  if (DragMode == kDragBand) {
    InvalidateRect(Window, nullptr, FALSE);
    return;
  }
  if (DragMode == kDragIdle) {
    const int dx = std::abs(Truncate((p.x - DragStart.x) * ZoomScale()));
    const int dy = std::abs(Truncate((p.y - DragStart.y) * ZoomScale()));
    if (dx < GetSystemMetrics(SM_CXDRAG) && dy < GetSystemMetrics(SM_CYDRAG)) return;
    if (FirstSelected() < 0) return;
    TakeUndoSnapshot(true);
    DragMode = kDragMoving;
    for (auto& object : Objects) object->Moving = object->Selected;
  }
  if (DragMode == kDragMoving) {
    const int dx = p.x - LastPointer.x, dy = p.y - LastPointer.y;
    for (size_t i = 0; i < Objects.size(); ++i) {
      if (!Objects[i]->Moving) continue;
      InvalidateObject(static_cast<int>(i));
      Objects[i]->Props.Frame.Offset(dx, dy);
      InvalidateObject(static_cast<int>(i));
    }
    LastPointer = p;
  }
}

void CCPESheetWnd::OnLeftButtonUp(WPARAM, int x, int y) {
  const POINT p = ToDots(x, y);
  const bool shift = ShiftDown();
  const double s = ZoomScale();
  switch (DragMode) {
    case kDragMoving:
      ClearMoving(-1);
      break;
    case kDragResizing: {
      HDC dc = GetDC(Window);
      for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
        CCPEObject& object = *Objects[i];
        if (!object.Resizing || object.Kind() == kObjLine) continue;
        object.Props.Frame.Normalize();
        object.Props.Frame.Recenter();
        object.Resizing = false;
        object.Prepare(dc, s);
        InvalidateObject(i);
      }
      for (auto& object : Objects) object->Resizing = false;
      ReleaseDC(Window, dc);
      break;
    }
    case kDragBand: {
      if (!shift) Deselect(-1);
      const RECT band{std::min(DragStart.x, CurrentPointer.x), std::min(DragStart.y, CurrentPointer.y),
                      std::max(DragStart.x, CurrentPointer.x), std::max(DragStart.y, CurrentPointer.y)};
      for (size_t i = 0; i < Objects.size(); ++i) {
        const CPEFrame& f = Objects[i]->Props.Frame;
        const POINT a{Truncate(f.Left), Truncate(f.Top)}, b{Truncate(f.Right), Truncate(f.Bottom)};
        auto inside = [&](POINT q) { return q.x >= band.left && q.x < band.right && q.y >= band.top && q.y < band.bottom; };
        if (inside(a) && inside(b)) Select(static_cast<int>(i));
      }
      RECT area{Truncate(band.left * s) - 1, Truncate(band.top * s) - 1, Truncate(band.right * s) + 1,
                Truncate(band.bottom * s) + 1};
      if (Window) InvalidateRect(Window, &area, TRUE);
      break;
    }
    default:
      if (DragStart.x != -1 && !shift) {
        int hit = -1;
        for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
          if (Objects[i]->HitTest(CPEPointD{static_cast<double>(p.x), static_cast<double>(p.y)}, s)) {
            hit = i;
            break;
          }
        }
        Deselect(-1);
        NotifyMain();
        if (hit >= 0) Select(hit);
      }
      break;
  }
  DragMode = kDragIdle;
  CursorId = nullptr;
  DragStart = POINT{-1, -1};
  if (GetCapture() == Window) ReleaseCapture();
  if (Window) UpdateWindow(Window);
  Refresh(false);
}

void CCPESheetWnd::OnLeftDoubleClick(WPARAM, int x, int y) {
  const POINT p = ToDots(x, y);
  Deselect(-1);
  NotifyMain();
  if (CursorId && CursorId != IDC_SIZEALL) return;
  int hit = -1;
  for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
    if (Objects[i]->HitTest(CPEPointD{static_cast<double>(p.x), static_cast<double>(p.y)}, ZoomScale())) {
      hit = i;
      break;
    }
  }
  if (hit < 0) return;
  if (Objects[hit]->Kind() == kObjText && !Objects[hit]->EditWindow) {
    // The in-place editor comes with the mouse editing of the editor
    // windows; the text object stays selected for it.
    Select(hit);
    return;
  }
  Deselect(-1);
  NotifyMain();
  Select(hit);
  EditProperties();
}
