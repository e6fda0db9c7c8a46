#include "imageedit/toolbar.h"

#include <cstring>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"

const int CCPEToolBar::kCommands[kButtons] = {2790, 2786, 2787, 2789, 2815, 2817, 2816, 2819, 2818, 2833};

namespace {

// A 32 x 32 copy of the strip's slice at x; monochrome for the mask.
HBITMAP CutSlice(HDC screen, HDC stripDC, int x, bool mono) {
  const int n = CCPEToolBarBtn::kSize;
  HBITMAP slice = mono ? CreateBitmap(n, n, 1, 1, nullptr) : CreateCompatibleBitmap(screen, n, n);
  if (!slice) return nullptr;
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, slice);
  BitBlt(dc, 0, 0, n, n, stripDC, x, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  return slice;
}

// The strip mirrored as a whole over the width (a new bitmap; null when it
// cannot be made).
HBITMAP MirrorStrip(HDC screen, HBITMAP strip, int width) {
  BITMAP info{};
  if (!GetObjectW(strip, sizeof info, &info)) return nullptr;
  const int height = info.bmHeight;
  HBITMAP mirrored = CreateCompatibleBitmap(screen, width, height);
  if (!mirrored) return nullptr;
  HDC src = CreateCompatibleDC(screen);
  HDC dst = CreateCompatibleDC(screen);
  HGDIOBJ oldSrc = SelectObject(src, strip);
  HGDIOBJ oldDst = SelectObject(dst, mirrored);
  StretchBlt(dst, width - 1, 0, -width, height, src, 0, 0, width, height, SRCCOPY);
  SelectObject(src, oldSrc);
  SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
  return mirrored;
}

}  // namespace

// Toolbar.

CCPEToolBar::~CCPEToolBar() {
  Buttons.clear();  // in list order
  if (Window && IsWindow(Window)) DestroyWindow(Window);
}

CCPEToolBarBtn* CCPEToolBar::Button(int commandId) const {
  for (const auto& b : Buttons)
    if (b->CommandId == commandId) return b.get();
  return nullptr;
}

bool CCPEToolBar::Create(const RECT& rect, HWND parent, MieEditContext* context) {
  Context = context;
  Window = CreateDialog(kTemplate, parent, nullptr, 0);
  if (!Window) return false;
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  MoveWindow(Window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  ShowWindow(Window, SW_SHOW);

  HBITMAP strips[3] = {LoadBitmap(kStripNormal), LoadBitmap(kStripDisabled), LoadBitmap(kStripMask)};
  auto release = [&strips] {
    for (HBITMAP& s : strips) {
      if (s) DeleteObject(s);
      s = nullptr;
    }
  };
  if (!strips[0] || !strips[1] || !strips[2]) {
    if (Context) Context->ResultOut.Set(-2);
    release();
    return false;
  }
  HDC screen = GetDC(nullptr);
  if (Context && Context->RightToLeft) {
    BITMAP info{};
    GetObjectW(strips[0], sizeof info, &info);
    for (HBITMAP& s : strips) {
      HBITMAP m = MirrorStrip(screen, s, info.bmWidth);
      if (!m) continue;  // kept as loaded
      DeleteObject(s);
      s = m;
    }
  }
  HDC stripDC[3];
  HGDIOBJ old[3];
  for (int i = 0; i < 3; ++i) {
    stripDC[i] = CreateCompatibleDC(screen);
    old[i] = SelectObject(stripDC[i], strips[i]);
  }
  for (int k = 0; k < kButtons; ++k) {
    auto button = std::make_unique<CCPEToolBarBtn>();
    const int x = kLeft + CCPEToolBarBtn::kSize * k;
    const RECT r{x, 0, x + CCPEToolBarBtn::kSize, CCPEToolBarBtn::kSize};
    if (!button->Create(r, kCommands[k], Window)) continue;
    const int sx = CCPEToolBarBtn::kSize * k;
    button->Picture = CutSlice(screen, stripDC[0], sx, false);
    button->DisabledPicture = CutSlice(screen, stripDC[1], sx, false);
    button->Mask = CutSlice(screen, stripDC[2], sx, true);
    InvalidateRect(button->Window, nullptr, FALSE);
    Buttons.push_back(std::move(button));
  }
  for (int i = 0; i < 3; ++i) {
    SelectObject(stripDC[i], old[i]);
    DeleteDC(stripDC[i]);
  }
  ReleaseDC(nullptr, screen);
  release();
  return true;
}

// Buttons.

CCPEToolBarBtn::~CCPEToolBarBtn() {
  if (Window && IsWindow(Window)) {
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    DestroyWindow(Window);
  }
  for (HBITMAP b : {Picture, DisabledPicture, Mask})
    if (b) DeleteObject(b);
  UnregisterClassW(kWindowClass, OwnModule());  // fails while other buttons exist
}

bool CCPEToolBarBtn::Create(const RECT& rect, int commandId, HWND parent) {
  WNDCLASSW wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = OwnModule();
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);  // already registered for an earlier button: kept
  Window = CreateWindowExW(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId)), OwnModule(), nullptr);
  if (!Window) return false;
  CommandId = commandId;
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(Window, SW_SHOW);
  return true;
}

void CCPEToolBarBtn::Repaint() {
  InvalidateRect(Window, nullptr, FALSE);
  UpdateWindow(Window);
}

void CCPEToolBarBtn::Paint() {
  PAINTSTRUCT ps;
  HDC target = BeginPaint(Window, &ps);
  if (!target) return;
  const int n = kSize;
  HDC face = CreateCompatibleDC(target);
  HBITMAP faceBits = CreateCompatibleBitmap(target, n, n);
  HGDIOBJ oldFace = SelectObject(face, faceBits);
  const RECT all{0, 0, n, n};
  FillRect(face, &all, GetSysColorBrush(COLOR_BTNFACE));
  HBITMAP source = Enabled ? Picture : DisabledPicture;
  if (Mask && source) {
    HDC maskDC = CreateCompatibleDC(target);
    HGDIOBJ oldMask = SelectObject(maskDC, Mask);
    HDC pic = CreateCompatibleDC(target);
    HBITMAP picBits = CreateCompatibleBitmap(target, n, n);
    HGDIOBJ oldPic = SelectObject(pic, picBits);
    HDC src = CreateCompatibleDC(target);
    HGDIOBJ oldSrc = SelectObject(src, source);
    // face AND mask; picture AND NOT mask; the two ORed.
    BitBlt(face, 0, 0, n, n, maskDC, 0, 0, SRCAND);
    BitBlt(pic, 0, 0, n, n, maskDC, 0, 0, NOTSRCCOPY);
    BitBlt(pic, 0, 0, n, n, src, 0, 0, SRCAND);
    BitBlt(face, 0, 0, n, n, pic, 0, 0, SRCPAINT);
    SelectObject(src, oldSrc);
    DeleteDC(src);
    SelectObject(pic, oldPic);
    DeleteObject(picBits);
    DeleteDC(pic);
    SelectObject(maskDC, oldMask);
    DeleteDC(maskDC);
  }
  HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
  HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
  if (State == kPressed) DrawFrame3D(face, 0, 0, n, n, shadow, light);
  if (State == kHot) DrawFrame3D(face, 0, 0, n, n, light, shadow);
  BitBlt(target, 0, 0, n, n, face, 0, 0, SRCCOPY);
  SelectObject(face, oldFace);
  DeleteObject(faceBits);
  DeleteDC(face);
  EndPaint(Window, &ps);
}

namespace {

// The client point of a mouse message inside the window, edges included.
bool PointInside(HWND window, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  RECT client{};
  GetClientRect(window, &client);
  return x >= client.left && x <= client.right && y >= client.top && y <= client.bottom;
}

void PassToWindowUnder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &p);
  HWND under = WindowFromPoint(p);
  if (!under || under == window) return;
  ScreenToClient(under, &p);
  PostMessageW(under, message, wParam, MAKELPARAM(p.x, p.y));
}

}  // namespace

LRESULT CCPEToolBarBtn::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEToolBarBtn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->Paint();
      return 1;
    case WM_MOUSEMOVE: {
      const bool inside = PointInside(window, lParam);
      if (!inside) {
        if (GetCapture() == window) ReleaseCapture();
        self->State = kNormal;
      } else if (self->State != kHot) {
        SetCapture(window);
        self->State = kHot;
      }
      self->Repaint();
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      // The button holds the capture while the pointer is over it, so a
      // press the pointer made elsewhere can arrive here before the move
      // that left the button: let go and hand it to the window under it.
      if (!PointInside(window, lParam)) {
        if (GetCapture() == window) ReleaseCapture();
        if (self->State != kNormal) {
          self->State = kNormal;
          self->Repaint();
        }
        PassToWindowUnder(window, message, wParam, lParam);
        return 1;
      }
      if (message == WM_LBUTTONUP) return DefWindowProcW(window, message, wParam, lParam);
      self->State = kPressed;
      self->Repaint();
      HWND top = GetAncestor(window, GA_ROOT);
      if (top) SendMessageW(top, WM_COMMAND, MAKEWPARAM(self->CommandId, 0), 0);
      // The command may have ended the editor's windows.
      if (!IsWindow(window) || GetWindowLongPtrW(window, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(self)) return 1;
      self->State = kNormal;
      self->Repaint();
      return 1;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Status bar.

CCPEStatusBar::~CCPEStatusBar() {
  if (Window && IsWindow(Window)) {
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    DestroyWindow(Window);
  }
  if (Font) DeleteObject(Font);
}

bool CCPEStatusBar::Create(const RECT& rect, HWND parent) {
  Window = CreateDialog(kTemplate, parent, BarProc, reinterpret_cast<LPARAM>(this));
  if (!Window) return false;
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  MoveWindow(Window, rect.left, rect.top, width, height, TRUE);
  if (HWND text = GetDlgItem(Window, kTextId)) MoveWindow(text, width - kTextRight, 0, kTextWidth, height, TRUE);
  LOGFONTA gui{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  Font = CreateFont(gui.lfFaceName, 100, false, false, false, 1.0);
  if (HWND text = GetDlgItem(Window, kTextId)) SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
  ShowWindow(Window, SW_SHOW);
  return true;
}

bool CCPEStatusBar::SetText(const char* text) {
  HWND field = Window ? GetDlgItem(Window, kTextId) : nullptr;
  if (!field) return false;
  SetWindowTextA(field, text ? text : "");
  return true;
}

INT_PTR CCPEStatusBar::BarProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_SIZE) return FALSE;
  RECT client{};
  GetClientRect(dialog, &client);
  if (HWND text = GetDlgItem(dialog, kTextId)) MoveWindow(text, client.right - kTextRight, 0, kTextWidth, client.bottom, TRUE);
  ShowWindow(dialog, SW_SHOW);
  return 0;
}
