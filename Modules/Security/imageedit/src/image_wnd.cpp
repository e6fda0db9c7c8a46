/*
 * Hosts the sheet window inside a scrollable child window and keeps it centred, sized and scrolled
 * to match the zoom. Create loads the document, makes both windows and ends in Relayout, which a
 * later WM_SIZE runs again. Relayout places the sheet, UpdateScrollBars derives ranges and
 * visibility from the two client areas, and Scroll moves the sheet by the negated bar position.
 * Context supplies page size, zoom and reading direction. WindowProc finds the object through the
 * window's user data, so messages get special handling only while that pointer is set.
 */
#include "imageedit/image_wnd.h"

#include <climits>

#include "imageedit/mie_file.h"
#include "imageedit/zoom.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_scrollbar.h"

CCPEImageWnd::CCPEImageWnd(MieEditContext* context) : Sheet(context), Module(OwnModule()), Context(context) {}

CCPEImageWnd::~CCPEImageWnd() {
  if (Window && IsWindow(Window)) {
    // Clearing the pointer first gives the messages sent by DestroyWindow default handling, so
    // none of them reaches an object that is being torn down.
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    DestroyWindow(Window);  // the sheet window with it
  }
  UnregisterClassW(kWindowClass, Module);
}

double CCPEImageWnd::PageScale(const RECT& client) {
  if (!Context || !Context->Zoom) return 1.0;
  return Context->Zoom->GetScale(client, Context->PageWidth, Context->PageHeight);
}

// Returns false only when the outer window cannot be made; a failed load or a missing sheet window
// still gives true. A null context skips loading and layout.
bool CCPEImageWnd::Create(const RECT& rect, HWND parent, MieEditContext* context) {
  Context = context;
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = Module;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);  // kept when already registered
  PageScale(rect);
  DWORD exStyle = WS_EX_CLIENTEDGE;
  if (Context && Context->RightToLeft) exStyle |= WS_EX_LAYOUTRTL;
  Window = CreateWindowExW(exStyle, kWindowClass, u"", WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, rect.left,
                           rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, Module, nullptr);
  if (!Window) return false;
  // Set after CreateWindowExW returns, so messages sent during creation take the default path in
  // WindowProc.
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Sheet.Document = Context;
  if (Context && !Context->FilePath.empty() && !MieFile(&Sheet).Load(Context->FilePath.c_str())) {
    // A bad file is reported through this result value, while the window still opens with an empty
    // sheet.
    Context->ResultOut.Set(-1);
    Sheet.DestroyAll();
  }
  if (Sheet.CreateSheetWindow(Window)) {
    MoveWindow(Sheet.Window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
  }
  Relayout();
  if (Sheet.Window) ShowWindow(Sheet.Window, SW_SHOW);
  ShowWindow(Window, SW_SHOW);
  return true;
}

void CCPEImageWnd::Relayout() {
  if (!Window || !Context) return;
  RECT c{};
  GetClientRect(Window, &c);
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  const double scale = PageScale(c);
  const int w = static_cast<int>(Context->PageWidth * scale);
  const int h = static_cast<int>(Context->PageHeight * scale);
  // Centres the page only when more than kSlack pixels are to spare, otherwise pins it to the
  // edge. With a client width of 800 and a page 500 wide, x is 150 as long as kSlack is below 300.
  const int x = cw - kSlack > w ? (cw - w) / 2 : 0;
  const int y = ch - kSlack > h ? (ch - h) / 2 : 0;
  if (Sheet.Window) {
    RECT old{};
    GetWindowRect(Sheet.Window, &old);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&old), 2);
    InvalidateRect(Window, &old, TRUE);
    SetWindowPos(Sheet.Window, nullptr, x, y, w + 2 * GetSystemMetrics(SM_CXEDGE), h + 2 * GetSystemMetrics(SM_CYEDGE),
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOCOPYBITS);
  }
  UpdateWindow(Window);
  UpdateScrollBars();
  // The sheet has just been put at its unscrolled place, so both bars must go back to 0 to agree
  // with it.
  SetScrollPos(Window, SB_HORZ, 0, TRUE);
  SetScrollPos(Window, SB_VERT, 0, TRUE);
  if (Sheet.Window) {
    HDC dc = GetDC(Sheet.Window);
    // Objects are prepared for the new scale before the refresh paints them.
    for (auto& object : Sheet.Objects) object->Prepare(dc, scale);
    ReleaseDC(Sheet.Window, dc);
    Sheet.Refresh(true);
    // SetWindowPos ran with SWP_NOREDRAW, so the frame is painted by request; a wParam of 1 means
    // the whole frame.
    SendMessageW(Sheet.Window, WM_NCPAINT, 1, 0);
  }
}

void CCPEImageWnd::UpdateScrollBars() {
  if (!Window) return;
  RECT c{}, s{};
  GetClientRect(Window, &c);
  if (Sheet.Window) GetClientRect(Sheet.Window, &s);
  const int zoom = Context && Context->Zoom ? Context->Zoom->Zoom : 0;
  auto set = [this](int bar, int max, bool show, int* flag) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    si.nMin = 0;
    si.nMax = show ? max : 0;
    SetScrollInfo(Window, bar, &si, TRUE);
    *flag = show ? 1 : 0;
    // Shown or hidden as the window has it (both are shown when it is made).
    const LONG style = GetWindowLongW(Window, GWL_STYLE);
    // Asking the window style avoids needless ShowScrollBar calls. Each real change resizes the
    // client area and can re-enter Relayout through WM_SIZE, so the nesting ends once the style
    // matches.
    const bool shown = (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    if (show != shown) ShowScrollBar(Window, bar, show ? TRUE : FALSE);  // may lay out again
  };
  const bool fitAll = zoom == CCPEZoomInf::kFitPage;
  // A sheet 1000 wide in a client 800 wide scrolls from 0 to 200 + kSlack. Fit width rules out
  // this bar but not the vertical one.
  const bool horz = !(fitAll || zoom == CCPEZoomInf::kFitWidth || c.right - kSlack >= s.right);
  set(SB_HORZ, s.right - c.right + kSlack, horz, &HorizontalBar);
  // Showing or hiding the horizontal bar changed the client height (and laid
  // the window out again): the vertical bar is measured on the area as it is
  // now, so that its range matches what is visible.
  GetClientRect(Window, &c);
  if (Sheet.Window) GetClientRect(Sheet.Window, &s);
  const bool vert = !(fitAll || c.bottom - kSlack >= s.bottom);
  set(SB_VERT, s.bottom - c.bottom + kSlack, vert, &VerticalBar);
  Sheet.HorizontalBar = HorizontalBar != 0;
  Sheet.VerticalBar = VerticalBar != 0;
}

void CCPEImageWnd::Scroll(int bar, int code, int thumb) {
  RECT c{};
  GetClientRect(Window, &c);
  const int page = bar == SB_VERT ? c.bottom : c.right;
  // The wide type lets a step or page be added without overflow before clamping: in a range of 0
  // to 200, 190 plus a page of 800 gives 990 and ends at 200.
  long long p = GetScrollPos(Window, bar);
  switch (code) {
    case SB_LINEUP: p -= kLine; break;
    case SB_LINEDOWN: p += kLine; break;
    case SB_PAGEUP: p -= page; break;
    case SB_PAGEDOWN: p += page; break;
    case SB_THUMBTRACK: p = thumb; break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = INT_MAX; break;
    // Other codes, such as the end of a drag, keep the current position.
    default: break;
  }
  int low = 0, high = 0;
  GetScrollRange(Window, bar, &low, &high);
  if (p < low) p = low;
  if (p > high) p = high;
  SetScrollPos(Window, bar, static_cast<int>(p), TRUE);
  const int pos = GetScrollPos(Window, bar);
  if (!Sheet.Window) return;
  RECT r{};
  GetWindowRect(Sheet.Window, &r);
  MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&r), 2);
  const bool rtl = Context && Context->RightToLeft;
  if (bar == SB_VERT) {
    SetWindowPos(Sheet.Window, nullptr, rtl ? r.right : r.left, -pos, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  } else {
    SetWindowPos(Sheet.Window, nullptr, -pos, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Sheet.Refresh(false);
  }
}

void CCPEImageWnd::ScrollVertical(int code, int thumb) { Scroll(SB_VERT, code, thumb); }
void CCPEImageWnd::ScrollHorizontal(int code, int thumb) { Scroll(SB_HORZ, code, thumb); }
void CCPEImageWnd::Redraw(bool invalidate) { Sheet.Refresh(invalidate); }

LRESULT CCPEImageWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEImageWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      DefWindowProcW(window, message, wParam, lParam);
      self->Relayout();
      return 1;
    case WM_SETFOCUS:
      if (HWND parent = GetParent(window)) SetFocus(parent);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT c{};
      GetClientRect(window, &c);
      // The background is painted here because WM_ERASEBKGND only claims to have erased.
      // WS_CLIPCHILDREN keeps the fill off the sheet.
      if (dc) FillRect(dc, &c, GetSysColorBrush(COLOR_APPWORKSPACE));
      EndPaint(window, &ps);
      return 1;
    }
    case WM_HSCROLL:
      self->ScrollHorizontal(LOWORD(wParam), HIWORD(wParam));
      return 1;
    case WM_VSCROLL:
      self->ScrollVertical(LOWORD(wParam), HIWORD(wParam));
      return 1;
    case WM_LBUTTONDOWN:
      self->Sheet.Deselect(-1);
      self->Sheet.EndTextEdit(-1);
      return 1;
    case WM_MOUSEWHEEL:
      // The cast to short recovers the sign of the wheel delta: -120 arrives as 65416 and would
      // otherwise scroll up. One message moves one line, whatever the size of the delta.
      if (self->VerticalBar) self->ScrollVertical(static_cast<short>(HIWORD(wParam)) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 1;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
