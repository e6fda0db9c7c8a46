// The sheet window "WLBX Sheet Wnd": painting the page, its grid, the
// objects, the handles and the rubber band off screen, and the left-button
// press, release and double click, the right-button insertion point and
// moving the selection with the pointer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imageedit/sheet.h"
#include "imageedit/toolbar.h"
#include "imageedit/zoom.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_clipboard.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_scrollbar.h"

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
      EndTextEdit(-1);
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
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) EndTextEdit(-1);
      return 1;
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
  if (grid && grid->GridDsp) {
    const double d = s * grid->GridWidth > 1 ? s * grid->GridWidth : 1;
    const double x0 = std::ceil((r.left - d) / d) * d, y0 = std::ceil((r.top - d) / d) * d;
    for (double gx = x0; gx <= r.right; gx += d)
      for (double gy = y0; gy <= r.bottom; gy += d) SetPixel(memory, Truncate(gx), Truncate(gy), 0xFF0000);
  }
  for (auto& object : Objects) {
    // Fill patterns stay fixed to the page: the off-screen bitmap has the
    // client's coordinates, so the page's origin is the device origin.
    SetBrushOrgEx(memory, 0, 0, nullptr);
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
    // The handles turn with the object.
    const bool transformed = CCPEObject::BeginRotation(memory, f, s);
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
    if (transformed) CCPEObject::EndRotation(memory);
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
  EndTextEdit(-1);
  SetCapture(Window);
  UpdateWindow(Window);
  (void)before;
  Refresh(false);
}

namespace {

// The point turned by -angle about the integer centre of the frame, each
// coordinate truncated (as the objects' hit test does).
POINT TurnBack(const CPEFrame& f, POINT p) {
  const double theta = -(f.Angle % 360) * 3.141592653589793 / 180;
  const double c = std::cos(theta), s = std::sin(theta);
  const int cx = Truncate((f.Right - f.Left) / 2 + f.Left), cy = Truncate((f.Bottom - f.Top) / 2 + f.Top);
  const int tx = Truncate(cx - cx * c + cy * s), ty = Truncate(cy - s * cx - c * cy);
  return POINT{Truncate(tx + p.x * c - p.y * s), Truncate(ty + p.x * s + p.y * c)};
}

}  // namespace

void CCPESheetWnd::Resize(CCPEObject& object, bool ctrl) {
  CPEFrame& f = object.Props.Frame;
  const POINT a = TurnBack(f, DragStart), b = TurnBack(f, CurrentPointer);
  double P = a.x - b.x, Q = a.y - b.y;
  const double pivotX = f.PivotX, pivotY = f.PivotY;
  object.SavedFrame.PivotX = pivotX;
  object.SavedFrame.PivotY = pivotY;
  f = object.SavedFrame;
  const int h = ActiveHandle >= 0 && ActiveHandle < static_cast<int>(Handles.size()) ? Handles[ActiveHandle].Index : -1;
  const bool line = object.Kind() == kObjLine;
  const CCPEGridInf* grid = Document ? Document->Grid : nullptr;
  const bool fit = grid && grid->GridFit && grid->GridWidth >= CCPEGridInf::kMinWidth &&
                   grid->GridWidth <= CCPEGridInf::kMaxWidth;
  if (!ctrl || line) {
    switch (h) {
      case 0: f.Left -= P; f.Top -= Q; break;
      case 1: f.Top -= Q; break;
      case 2: f.Top -= Q; f.Right -= P; break;
      case 3: f.Right -= P; break;
      case 4: f.Right -= P; f.Bottom -= Q; break;
      case 5: f.Bottom -= Q; break;
      case 6: f.Left -= P; f.Bottom -= Q; break;
      case 7: f.Left -= P; break;
      default: break;
    }
    if (line && ctrl) {
      const bool horizontal = std::fabs(f.Right - f.Left) > std::fabs(f.Bottom - f.Top);
      if (h != 0) {
        if (horizontal) f.Bottom = f.Top; else f.Right = f.Left;
      } else {
        if (horizontal) f.Top = f.Bottom; else f.Left = f.Right;
      }
    }
    if (fit && !(line && ctrl)) {
      static constexpr unsigned kMasks[8] = {kSnapTopLeft, kSnapTop,    kSnapTopRight,   kSnapRight,
                                             kSnapBottomRight, kSnapBottom, kSnapBottomLeft, kSnapLeft};
      if (h >= 0 && h < 8) SnapToGrid(*grid, &f, kMasks[h]);
    }
  } else {
    const double W = Truncate(std::fabs(object.SavedFrame.Right - object.SavedFrame.Left));
    const double H = Truncate(std::fabs(object.SavedFrame.Bottom - object.SavedFrame.Top));
    if (W > 0 && H > 0) {
      if (h == 0 || h == 2 || h == 4 || h == 6) {
        const double sign = (h == 0 || h == 4) ? 1 : -1;
        if (std::fabs(Q) >= std::fabs(P)) {
          P = Truncate(W * sign * Q / H);
        } else {
          Q = Truncate(H * sign * P / W);
        }
        if (h == 0) { f.Left -= P; f.Top -= Q; }
        if (h == 2) { f.Top -= Q; f.Right -= P; }
        if (h == 4) { f.Right -= P; f.Bottom -= Q; }
        if (h == 6) { f.Left -= P; f.Bottom -= Q; }
      } else if (h == 1 || h == 5) {
        const int e = Truncate(W * Q / H);
        if (h == 1) { f.Top -= Q; f.Left -= e / 2; f.Right += e / 2; }
        else { f.Bottom -= Q; f.Left += e / 2; f.Right -= e / 2; }
      } else if (h == 3 || h == 7) {
        const int e = Truncate(H * P / W);
        if (h == 3) { f.Right -= P; f.Top += e / 2; f.Bottom -= e / 2; }
        else { f.Left -= P; f.Top -= e / 2; f.Bottom += e / 2; }
      }
    }
  }
  f.Update();
}

void CCPESheetWnd::AutoScroll(int x, int y) const {
  const HWND parent = Window ? GetParent(Window) : nullptr;
  if (!parent) return;
  POINT p{x, y};
  MapWindowPoints(Window, parent, &p, 1);
  RECT client{};
  GetClientRect(parent, &client);
  // One step a move, posted as a thumb track to the next position; none at
  // the ends of the range.
  auto step = [parent](int bar, UINT message, LONG at, LONG low, LONG high) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS | SIF_RANGE;
    if (!GetScrollInfo(parent, bar, &si)) return;
    int to = si.nPos;
    if (at < low && si.nPos > si.nMin + 1) to = si.nPos - 1;
    else if (at > high && si.nPos + 1 < si.nMax) to = si.nPos + 1;
    if (to != si.nPos) PostMessageW(parent, message, MAKEWPARAM(SB_THUMBTRACK, to), 0);
  };
  if (HorizontalBar) step(SB_HORZ, WM_HSCROLL, p.x, client.left, client.right);
  if (VerticalBar) step(SB_VERT, WM_VSCROLL, p.y, client.top, client.bottom);
}

void CCPESheetWnd::ShowPointer(POINT current) const {
  CCPEStatusBar* bar = Document ? Document->StatusBar : nullptr;
  if (!bar) return;
  char text[96];
  if (DragMode != kDragIdle && DragStart.x != -1) {
    POINT start = DragStart;
    const CCPEGridInf* grid = Document->Grid;
    if (grid && grid->GridFit && grid->GridWidth >= CCPEGridInf::kMinWidth && grid->GridWidth <= CCPEGridInf::kMaxWidth)
      start = POINT{SnapDown(start.x, grid->GridWidth), SnapDown(start.y, grid->GridWidth)};
    std::snprintf(text, sizeof text, "%4d,%4d - %4d(%4d),%4d(%4d)", static_cast<int>(start.x),
                  static_cast<int>(start.y), static_cast<int>(current.x), static_cast<int>(current.x - start.x),
                  static_cast<int>(current.y), static_cast<int>(current.y - start.y));
  } else {
    std::snprintf(text, sizeof text, "%4d,%4d", static_cast<int>(current.x), static_cast<int>(current.y));
  }
  bar->SetText(text);
}

void CCPESheetWnd::OnMouseMove(WPARAM keys, int x, int y) {
  if (DragMode == kDragMoving || DragMode == kDragResizing) AutoScroll(x, y);
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = ShiftDown();
  const POINT raw = ToDots(x, y);
  POINT current = raw;
  const CCPEGridInf* grid = Document ? Document->Grid : nullptr;
  const bool fit = grid && grid->GridFit && grid->GridWidth >= CCPEGridInf::kMinWidth &&
                   grid->GridWidth <= CCPEGridInf::kMaxWidth;
  if (fit) current = POINT{SnapDown(raw.x, grid->GridWidth), SnapDown(raw.y, grid->GridWidth)};
  CurrentPointer = current;
  POINT delta{LastPointer.x - current.x, LastPointer.y - current.y};
  const double s = ZoomScale();
  auto moveSelection = [&]() {
    double ox = -delta.x, oy = -delta.y;
    if (shift) {
      if (AxisLock) ox = 0; else oy = 0;
    }
    bool first = true;
    for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
      CCPEObject& object = *Objects[i];
      if (!object.Moving) continue;
      EndTextEdit(i);
      InvalidateObject(i);
      object.Props.Frame.Offset(ox, oy);
      if (first && fit) {
        CPEFrame& f = object.Props.Frame;
        const double cx = SnapDown(Truncate(f.Left), grid->GridWidth) - f.Left;
        const double cy = SnapDown(Truncate(f.Top), grid->GridWidth) - f.Top;
        f.Offset(cx, cy);
        ox += cx;
        oy += cy;
      }
      first = false;
      InvalidateObject(i);
    }
  };
  switch (DragMode) {
    case kDragBand:
      if (DragStart.x != -1) {
        EndTextEdit(-1);
        if (Window) InvalidateRect(Window, nullptr, FALSE);
      }
      break;
    case kDragMoving:
      moveSelection();
      break;
    case kDragResizing:
      if ((delta.x != 0 || delta.y != 0) && DragStart.x != -1) {
        HDC dc = Window ? GetDC(Window) : nullptr;
        for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
          CCPEObject& object = *Objects[i];
          if (!object.Resizing) continue;
          EndTextEdit(i);
          InvalidateObject(i);
          Resize(object, ctrl);
          object.Prepare(dc, s);
          InvalidateObject(i);
        }
        if (dc) ReleaseDC(Window, dc);
      }
      break;
    default: {
      LPCWSTR cursor = nullptr;
      bool onHandle = false;
      if (SelectedCount() == 1) {
        const POINT client{x, y};
        for (size_t i = 0; i < Handles.size(); ++i) {
          if (!InsideInclusive(Handles[i].Rect, client)) continue;
          ActiveHandle = static_cast<int>(i);
          const int n = (Handles[i].Index + (Handles[i].Object->Props.Frame.Angle + 15) / 45) % 8;
          const bool rtl = Document && Document->RightToLeft;
          if (n == 1 || n == 5) cursor = IDC_SIZENS;
          else if (n == 3 || n == 7) cursor = IDC_SIZEWE;
          else if (n == 0 || n == 4) cursor = rtl ? IDC_SIZENESW : IDC_SIZENWSE;
          else cursor = rtl ? IDC_SIZENWSE : IDC_SIZENESW;
          onHandle = true;
          break;
        }
      }
      if (!onHandle) {
        for (const auto& object : Objects) {
          if (object->Selected &&
              object->HitTest(CPEPointD{static_cast<double>(raw.x), static_cast<double>(raw.y)}, s)) {
            cursor = IDC_SIZEALL;
            break;
          }
        }
      }
      if (cursor != CursorId) CursorId = cursor;
      if ((keys & MK_LBUTTON) && DragStart.x != -1) {
        const int dx = std::abs(Truncate((raw.x - DragStart.x) * s));
        const int dy = std::abs(Truncate((raw.y - DragStart.y) * s));
        if (dx >= GetSystemMetrics(SM_CXDRAG) || dy >= GetSystemMetrics(SM_CYDRAG)) {
          bool any = false;
          for (auto& object : Objects) {
            object->Moving = object->Selected;
            any = any || object->Moving;
          }
          if (any) {
            TakeUndoSnapshot(true);
            LastPointer = DragStart;
            delta = POINT{DragStart.x - raw.x, DragStart.y - raw.y};
            DragMode = kDragMoving;
            CursorId = IDC_SIZEALL;
            SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
            AxisLock = dx < GetSystemMetrics(SM_CXDRAG);
            moveSelection();
          }
        }
      }
      break;
    }
  }
  if (DragMode != kDragIdle) LastPointer = current;
  ShowPointer(current);
  if (Window) UpdateWindow(Window);
  Refresh(false);
}

bool CCPESheetWnd::BeginTextEdit(int index) {
  if (index < 0 || index >= static_cast<int>(Objects.size())) return false;
  CCPEObject& object = *Objects[index];
  if (object.Kind() != kObjText || object.EditWindow || !Window) return false;
  Deselect(index);
  CursorId = nullptr;
  const double s = ZoomScale();
  CPEFrame f = object.Props.Frame;
  const RECT fr = f.GetFrameRect();
  RECT r{Truncate(fr.left * s), Truncate(fr.top * s), Truncate(fr.right * s), Truncate(fr.bottom * s)};
  const int ex = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFRAME);
  const int ey = 2 * GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFRAME);
  r = RECT{r.left - ex, r.top - ey, r.right + ex, r.bottom + ey};
  if (object.Props.BorderOn) {
    const int t = Truncate(std::max(1.0, object.Props.LineWidth * s / object.BaseFactor()));
    r = RECT{r.left + t, r.top + t, r.right - t, r.bottom - t};
  }
  RECT client{};
  GetClientRect(Window, &client);
  r.left = std::max(r.left, client.left);
  r.top = std::max(r.top, client.top);
  r.right = std::min(r.right, client.right);
  r.bottom = std::min(r.bottom, client.bottom);
  int align = object.Props.Alignment;
  const bool rtl = Document && Document->RightToLeft;
  if (rtl) align = align == 0 ? 2 : align == 2 ? 0 : align;
  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  style |= align == 1 ? ES_CENTER : align == 2 ? ES_RIGHT : ES_LEFT;
  DWORD exStyle = WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;
  if (rtl && align == 0) exStyle |= WS_EX_RIGHT;
  HWND edit = CreateWindowExW(exStyle, u"EDIT", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, Window,
                              nullptr, OwnModule(), nullptr);
  if (!edit) return false;
  const double factor = s / object.BaseFactor();
  HFONT font = CreateFont(object.Props.FaceName, Truncate(object.Props.FontSize * 10 * factor), object.Props.Bold != 0,
                          object.Props.Italic != 0, object.Props.Underline != 0, factor);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(2, 2));
  SetWindowTextA(edit, object.Text().c_str());
  object.EditWindow = edit;
  EditingText = &object;
  SetFocus(edit);
  ShowWindow(edit, SW_SHOW);
  UpdateWindow(edit);
  InvalidateRect(Window, nullptr, TRUE);
  UpdateWindow(Window);
  return true;
}

bool CCPESheetWnd::EndTextEdit(int index) {
  if (index < 0) {
    for (int i = static_cast<int>(Objects.size()) - 1; i >= 0; --i) {
      if (Objects[i]->EditWindow) EndTextEdit(i);
    }
    return true;
  }
  if (index >= static_cast<int>(Objects.size())) return true;
  CCPEObject& object = *Objects[index];
  if (!object.EditWindow) return true;
  HWND edit = object.EditWindow;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  const int length = GetWindowTextLengthA(edit) + 1;
  std::string text(static_cast<size_t>(length), '\0');
  GetWindowTextA(edit, text.data(), length);
  text.resize(strnlen(text.c_str(), text.size()));
  if (text != object.Text()) {
    TakeUndoSnapshot(true);
    std::vector<BYTE> bytes;
    if (!text.empty()) {
      bytes.assign(text.begin(), text.end());
      bytes.push_back(0);
    }
    object.SetData(std::move(bytes));
  }
  object.EditWindow = nullptr;
  if (EditingText == &object) EditingText = nullptr;
  DestroyWindow(edit);
  if (font) DeleteObject(font);
  InvalidateObject(index);
  return true;
}

HWND CCPESheetWnd::FindTextEdit() const {
  for (const auto& object : Objects) {
    if (object->EditWindow) return object->EditWindow;
  }
  return nullptr;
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
    BeginTextEdit(hit);
    return;
  }
  Deselect(-1);
  NotifyMain();
  Select(hit);
  EditProperties();
}
