// The default window procedure.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "ui/menu/menu_internal.h"
#include "ui/present/present_port.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {
namespace {

// Guards the pointer alone. Callers take a copy through GetNonClientPainter and call it after the
// lock is dropped, so a painter may itself ask for or replace the painter.
std::mutex g_painterMutex;
NonClientPainter g_painter = nullptr;

// The low four bits of a system command are masked off before it is matched, leaving room for the
// hit code: sent with HTMENU (5) added it is 0xF095, and masking gives 0xF090 back.
constexpr UINT kScMouseMenu = 0xF090u;

HWND TopOf(HWND h) {
  HWND root = GetAncestor(h, GA_ROOT);
  return root ? root : h;
}

// Stores the window's text. A null pointer or a resource number counts as an empty text, while one
// longer than kMaxText is refused and the old text stays.
LRESULT SetText(HWND h, LPCWSTR text) {
  const bool given = text && !IS_INTRESOURCE(text);
  const size_t n = given ? zv::StrLenN(text, kMaxText + 1) : 0;
  if (n > kMaxText) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(h);
  if (!w) return FALSE;
  // Into the text's own storage: a text set again, or one no longer than
  // before, allocates nothing.
  w->text.assign(given ? text : u"", n);
  // WS_CAPTION is made of two style bits, and a caption exists when both are set, hence the
  // comparison with the full mask.
  if (!w->parent && (w->style & WS_CAPTION) == WS_CAPTION) w->ncPaint = true;
  // A top-level window's text is its title where it is shown.
  if (!w->parent)
    if (PresentPort* port = CurrentPresentPort()) port->TopLevelTitleChanged(w->handle);
  return TRUE;
}

// The size counts the terminator: with size 4 the text "Window" comes back as "Win" and the result
// is 3. A window that is gone yields an empty string, so the buffer is terminated in either case.
LRESULT GetText(HWND h, WPARAM size, LPARAM buffer) {
  const auto count = static_cast<intptr_t>(size);
  if (count <= 0 || !buffer) return 0;
  auto* out = reinterpret_cast<char16_t*>(buffer);
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(h);
  if (!w) {
    out[0] = u'\0';
    return 0;
  }
  const size_t n = std::min(w->text.size(), static_cast<size_t>(count) - 1);
  std::memcpy(out, w->text.data(), n * sizeof(char16_t));
  out[n] = u'\0';
  return static_cast<LRESULT>(n);
}

bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Takes a screen point and tests from the inside out: client area, menu bar, caption and its
// buttons, scroll bars, sizing frame. The first match wins, so the order decides points that lie
// in two areas.
LRESULT HitTest(HWND h, LPARAM l) {
  POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  RECT bar{};
  std::vector<RECT> barItems;
  // The menu and frame layouts are fetched before s.mu is taken, because a callee that locks it
  // would deadlock further down.
  const bool haveBar = zv::menu::BarLayout(h, &bar, &barItems);
  NonClientLayout nl;
  if (!NonClientLayoutOf(h, &nl)) return HTNOWHERE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(h);
  if (!w) return HTNOWHERE;
  RECT wr = WindowScreenRectLocked(*w);
  if (!InRect(wr, p)) return HTNOWHERE;
  RECT c = ClientScreenRectLocked(*w);
  if (InRect(c, p)) return HTCLIENT;
  if (haveBar) {
    // The bar's rectangle is relative to the window, whereas p is a screen point.
    zv::menu::Shift(&bar, wr.left, wr.top);
    if (zv::menu::Inside(bar, p)) return HTMENU;
  }
  const POINT local{p.x - wr.left, p.y - wr.top};
  // The caption's whole height (its bar and the line under it) answers; a
  // mirrored frame's parts lie from the right.
  RECT caption = nl.caption;
  if (caption.bottom > caption.top) ++caption.bottom;
  // The layout is written as if unmirrored, so the point is flipped instead of every rectangle. In
  // a mirrored window 200 wide, x = 10 is tested as 189.
  const POINT part = nl.mirrored ? POINT{wr.right - wr.left - 1 - local.x, local.y} : local;
  if (InRect(caption, part)) {
    // The buttons and the icon lie within the caption, so they must be tested before the caption
    // itself is reported.
    if (InRect(nl.close, part)) return HTCLOSE;
    if (InRect(nl.help, part)) return HTHELP;
    if (InRect(nl.maxBox, part)) return HTMAXBUTTON;
    if (InRect(nl.minBox, part)) return HTMINBUTTON;
    if (InRect(nl.icon, part)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (w->style & WS_VSCROLL) {
    // The inequality works as an exclusive or: the style puts the bar on the left, mirroring swaps
    // the sides, and both together put it back on the right.
    const bool left = ((w->exStyle & WS_EX_LEFTSCROLLBAR) != 0) != MirroredLocked(*w);
    if (left ? p.x < c.left : p.x >= c.right) {
      if (p.y >= c.top && p.y < c.bottom) return HTVSCROLL;
    }
  }
  if ((w->style & WS_HSCROLL) && p.y >= c.bottom && p.x >= c.left && p.x < c.right) return HTHSCROLL;
  if (w->style & WS_THICKFRAME) {
    // The sizing frame, its corners as wide as a caption button's run.
    const RECT in = nl.inside;
    const LONG corner = GetSystemMetrics(SM_CYCAPTION);
    // The first four flags say which frame side the point is on, the next four whether it is near
    // a corner. With a corner length of 23, a point on the top frame at x = 10 is HTTOPLEFT and
    // one at x = 40 in a wide window is HTTOP. Corners must be tested before plain sides, or they
    // would never be reported.
    const bool lf = local.x < in.left, rt = local.x >= in.right, tp = local.y < in.top, bt = local.y >= in.bottom;
    const bool nearL = local.x < corner, nearR = local.x >= nl.window.right - corner;
    const bool nearT = local.y < corner, nearB = local.y >= nl.window.bottom - corner;
    if ((tp && nearL) || (lf && nearT)) return HTTOPLEFT;
    if ((tp && nearR) || (rt && nearT)) return HTTOPRIGHT;
    if ((bt && nearL) || (lf && nearB)) return HTBOTTOMLEFT;
    if ((bt && nearR) || (rt && nearB)) return HTBOTTOMRIGHT;
    if (lf) return HTLEFT;
    if (rt) return HTRIGHT;
    if (tp) return HTTOP;
    if (bt) return HTBOTTOM;
  }
  // Whatever is left inside the window but outside the client area counts as border.
  return HTBORDER;
}

// Finds where an unhandled message goes next. With childOnly set, a window without WS_CHILD ends
// the chain; otherwise its owner continues it.
HWND ParentOrOwner(HWND h, bool childOnly) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(h);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return childOnly ? nullptr : w->owner;
}

// A caption drag in progress: where the pointer and the window were when it
// started. The window holds the capture until the button goes up.
struct CaptionDrag {
  HWND hwnd;
  // In screen coordinates.
  POINT start;
  // In the coordinates SetWindowPos expects: the parent's client area for a child window, the
  // screen for others.
  RECT startRect;
  int edge;  // 0 a move, else the WMSZ_ edge a frame drag sizes
  // Asked for once when the drag starts and used for each pointer move after that.
  MINMAXINFO limits;
};
std::mutex g_dragMutex;
std::vector<CaptionDrag> g_drags;

// Copies the entry out, so the caller can send messages without holding the lock. `out` may be
// null when just the existence matters.
bool FindDrag(HWND h, CaptionDrag* out) {
  std::lock_guard<std::mutex> lock(g_dragMutex);
  for (const CaptionDrag& d : g_drags)
    if (d.hwnd == h) {
      if (out) *out = d;
      return true;
    }
  return false;
}

// Removes the drag and reports whether there was one. Since one caller gets true for an entry,
// WM_EXITSIZEMOVE goes out once per drag.
bool TakeDrag(HWND h) {
  std::lock_guard<std::mutex> lock(g_dragMutex);
  for (auto it = g_drags.begin(); it != g_drags.end(); ++it)
    if (it->hwnd == h) {
      g_drags.erase(it);
      return true;
    }
  return false;
}

// SC_MOVE from the caption and SC_SIZE from the sizing frame: the window
// follows the pointer while the button is down, sized within its
// WM_GETMINMAXINFO tracking sizes. The drag runs on the window's own
// messages, so a caller that pumps between pointer moves (the test driver)
// drives it as a person's pointer does.
void StartDrag(HWND h, POINT screen, int edge) {
  RECT r{};
  if (!GetWindowRect(h, &r) || FindDrag(h, nullptr)) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
  // A RECT is laid out as two POINTs, so both corners are mapped in one call.
  if (HWND parent = GetParent(h); parent && (style & WS_CHILD)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
  const MINMAXINFO limits = AskMinMaxInfo(h, style, ex);
  {
    std::lock_guard<std::mutex> lock(g_dragMutex);
    // The entry must exist before SetCapture, so that a capture lost at once finds a drag to end.
    g_drags.push_back(CaptionDrag{h, screen, r, edge, limits});
  }
  SetCapture(h);
  // If the capture did not take, the drag is ended here. TakeDrag returns false when
  // WM_CAPTURECHANGED has already ended it, which keeps the exit message from going twice.
  if (GetCapture() != h && TakeDrag(h)) SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
}

void FollowDrag(HWND h, const CaptionDrag& d, POINT screen) {
  // Each step starts from the rectangle at the start of the drag, not from the current one, so
  // clamping does not add up. With the pointer started at (100, 50) and now at (130, 45), a window
  // from (10, 20) goes to (40, 15).
  RECT r = d.startRect;
  const LONG dx = screen.x - d.start.x, dy = screen.y - d.start.y;
  if (d.edge == 0) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    // The window may change the rectangle in place, or be destroyed while handling the message,
    // which is why it is checked before it is moved.
    SendMessageW(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    if (!IsWindow(h)) return;
    SetWindowPos(h, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // A corner counts for two sides, so one drag can change both width and height.
  const bool left = d.edge == WMSZ_LEFT || d.edge == WMSZ_TOPLEFT || d.edge == WMSZ_BOTTOMLEFT;
  const bool right = d.edge == WMSZ_RIGHT || d.edge == WMSZ_TOPRIGHT || d.edge == WMSZ_BOTTOMRIGHT;
  const bool top = d.edge == WMSZ_TOP || d.edge == WMSZ_TOPLEFT || d.edge == WMSZ_TOPRIGHT;
  const bool bottom = d.edge == WMSZ_BOTTOM || d.edge == WMSZ_BOTTOMLEFT || d.edge == WMSZ_BOTTOMRIGHT;
  if (left) r.left += dx;
  if (right) r.right += dx;
  if (top) r.top += dy;
  if (bottom) r.bottom += dy;
  // Held to the tracking sizes, the edge that moves giving way.
  int cx = r.right - r.left, cy = r.bottom - r.top;
  // Example for the left edge: a window from 100 to 300 dragged right by 80 would be 120 wide.
  // With a minimum of 150 the left edge becomes 300 - 150 = 150, and the right edge stays put.
  ClampToMinMax(d.limits, &cx, &cy);
  if (left)
    r.left = r.right - cx;
  else
    r.right = r.left + cx;
  if (top)
    r.top = r.bottom - cy;
  else
    r.bottom = r.top + cy;
  SendMessageW(h, WM_SIZING, static_cast<WPARAM>(d.edge), reinterpret_cast<LPARAM>(&r));
  if (!IsWindow(h)) return;
  SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A caption button held down: the window holds the capture; the button's
// command goes when the button comes up over it.
struct ButtonPress {
  HWND hwnd;
  // The hit-test code of the button, not its command. The command is worked out on release.
  int hit;
};
std::mutex g_pressMutex;
std::vector<ButtonPress> g_presses;

// Returns the button held down on this window, or HTNOWHERE for none.
int FindPress(HWND h) {
  std::lock_guard<std::mutex> lock(g_pressMutex);
  for (const ButtonPress& p : g_presses)
    if (p.hwnd == h) return p.hit;
  return HTNOWHERE;
}

// Like FindPress, but ends the press. PaintFrameNow has to come after it for the button to be
// drawn up again.
int TakePress(HWND h) {
  std::lock_guard<std::mutex> lock(g_pressMutex);
  for (auto it = g_presses.begin(); it != g_presses.end(); ++it)
    if (it->hwnd == h) {
      const int hit = it->hit;
      g_presses.erase(it);
      return hit;
    }
  return HTNOWHERE;
}

// Paints the frame and caption now, as WM_NCACTIVATE and the caption
// buttons do (not through WM_NCPAINT).
void PaintFrameNow(HWND h) {
  // Without a painter, or while the window is hidden, nothing is drawn.
  NonClientPainter painter = GetNonClientPainter();
  if (!painter || !IsWindowVisible(h)) return;
  if (HDC dc = GetWindowDC(h)) {
    painter(h, dc);
    ReleaseDC(h, dc);
  }
}

void StartButtonPress(HWND h, int hit) {
  if (FindPress(h) != HTNOWHERE) return;
  {
    std::lock_guard<std::mutex> lock(g_pressMutex);
    // Recorded before the capture is taken, so that losing it finds the press, and before the
    // painting below, so that the painter can see the pressed button through PressedCaptionButton.
    g_presses.push_back(ButtonPress{h, hit});
  }
  SetCapture(h);
  if (GetCapture() != h) {
    TakePress(h);
    return;
  }
  PaintFrameNow(h);
}

// The command a caption button gives.
WPARAM ButtonCommand(HWND h, int hit) {
  switch (hit) {
    case HTCLOSE:
      return SC_CLOSE;
    case HTHELP:
      return SC_CONTEXTHELP;
    case HTMINBUTTON:
      return SC_MINIMIZE;
    case HTMAXBUTTON:
      // One button serves both ways: on a maximized window it restores.
      return (GetWindowLongPtrW(h, GWL_STYLE) & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
    default:
      return 0;
  }
}

// The deepest visible window under a screen point, from `top` down.
HWND DeepestAt(HWND top, POINT p) {
  // The lock is held for the whole walk because it follows Window pointers. At each level the
  // first visible child in list order that contains the point is entered. If `top` is no longer
  // live, its handle is returned as it came.
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(top);
  while (w) {
    Window* next = nullptr;
    RECT c = ClientScreenRectLocked(*w);
    if (!InRect(c, p)) break;
    for (HWND ch : w->children) {
      Window* cw = LiveLocked(ch);
      if (cw && (cw->style & WS_VISIBLE) && InRect(WindowScreenRectLocked(*cw), p)) {
        next = cw;
        break;
      }
    }
    if (!next) break;
    w = next;
  }
  return w ? w->handle : top;
}

bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == 0x00A7u || m == WM_NCLBUTTONDBLCLK;  // 0xA7 the middle button
}

bool IsPointerMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9u);
}

// SC_CONTEXTHELP: the help cursor until the next click. A left click on
// the window sends WM_HELP to the window under it (a control, else the
// window); Esc, another button or a click elsewhere ends it with nothing.
// Its own loop takes the input, so a dialog's Esc does not cancel the
// dialog meanwhile.
void ContextHelpMode(HWND h) {
  SetCapture(h);
  // The loop below relies on the capture to get the clicks, so without it the mode does not start.
  if (GetCapture() != h) return;
  const HCURSOR help = LoadCursorW(nullptr, IDC_HELP);
  const HCURSOR before = SetCursor(help);
  HWND about = nullptr;
  POINT at{};
  // Losing the capture or the window ends the mode with `about` still null, so no help is sent.
  while (IsWindow(h) && GetCapture() == h) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit message has been taken off the queue here and must be posted again for the outer
      // loop to end.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (IsButtonDown(m.message)) {
      POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      // Client-area messages carry client coordinates of the window they are for, the non-client
      // range carries screen ones. The test below needs screen coordinates.
      if (m.message < WM_NCMOUSEMOVE || m.message > 0x00A9u) ClientToScreen(m.hwnd, &p);
      RECT wr{};
      GetWindowRect(h, &wr);
      if ((m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) &&
          InRect(wr, p)) {
        about = DeepestAt(h, p);
        at = p;
      }
      break;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      if (m.wParam == VK_ESCAPE) break;
      // Other keys are swallowed, so typing does not reach the window during the mode.
      continue;
    }
    if (IsPointerMessage(m.message) || (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
      // The message is not dispatched, so no window gets the chance to set its own cursor over the
      // help one.
      SetCursor(help);
      continue;
    }
    TranslateMessage(&m);
    // Everything else, such as painting and timers, goes on as usual.
    DispatchMessageW(&m);
  }
  if (GetCapture() == h) ReleaseCapture();
  // The click's release belongs to the mode too.
  MSG up;
  // Takes releases already in the queue, so that the window under the pointer does not get a
  // button-up without its button-down.
  while (PeekMessageW(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE) ||
         PeekMessageW(&up, nullptr, WM_NCLBUTTONUP, WM_NCLBUTTONUP, PM_REMOVE)) {
  }
  // If the help cursor was already showing, restoring it would leave it in place after the mode,
  // so the arrow is used.
  SetCursor(before == help ? LoadCursorW(nullptr, IDC_ARROW) : before);
  // Sent last, with capture and cursor given back, since the handler may open windows of its own.
  // The target may have been destroyed in the meantime.
  if (about && IsWindow(about)) SendHelpAbout(about, at);
}

}  // namespace

// The HELPINFO lives on the stack and is valid during the send. When WM_HELP is passed up by the
// default procedure the same structure goes along, so an ancestor still learns which window was
// asked about.
void SendHelpAbout(HWND about, POINT mouse) {
  HELPINFO hi{};
  hi.cbSize = sizeof(hi);
  hi.iContextType = HELPINFO_WINDOW;
  const bool child = (GetWindowLongPtrW(about, GWL_STYLE) & WS_CHILD) != 0;
  hi.iCtrlId = child ? GetDlgCtrlID(about) : 0;
  hi.hItemHandle = reinterpret_cast<HANDLE>(about);
  hi.dwContextId = GetWindowContextHelpId(about);
  hi.MousePos = mouse;
  SendMessageW(about, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

int PressedCaptionButton(HWND h) { return FindPress(h); }

void SetNonClientPainter(NonClientPainter painter) {
  std::lock_guard<std::mutex> lock(g_painterMutex);
  g_painter = painter;
}

NonClientPainter GetNonClientPainter() {
  std::lock_guard<std::mutex> lock(g_painterMutex);
  return g_painter;
}

// Sets the cursor for WM_SETCURSOR (wm_input.cpp).
void SetClassCursor(HWND h);

}  // namespace zv::wm

using namespace zv::wm;

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The window's own scroll bars get the first look; a message they take does not reach the
  // switch.
  if (LRESULT r = 0; WindowScrollBarMessage(hWnd, Msg, wParam, lParam, &r)) return r;
  switch (Msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The outcome is not passed on: a name that SetText refuses leaves the window without a
      // text, and creation continues.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetText(hWnd, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      if (!lParam) return 0;
      DWORD style = 0, ex = 0;
      {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mu);
        Window* w = LiveLocked(hWnd);
        if (!w) return 0;
        // Copied so that the lock can be dropped before the calls below.
        style = w->style;
        ex = w->exStyle;
      }
      RECT* r = reinterpret_cast<RECT*>(lParam);  // the first rectangle of NCCALCSIZE_PARAMS too
      if (style & WS_MINIMIZE) {
        r->right = r->left;
        r->bottom = r->top;
        return 0;
      }
      // Example: a window rectangle of (0, 0, 200, 100) with insets of 8, 31, 8 and 8 and a menu
      // bar 20 high leaves a client area of (8, 51, 192, 92).
      RECT nc = NonClientInsets(style, ex);
      if (!(style & WS_CHILD)) nc.top += zv::menu::BarHeight(hWnd);
      r->left += nc.left;
      r->top += nc.top;
      r->right -= nc.right;
      r->bottom -= nc.bottom;
      // A window smaller than its frame gets an empty client area, not one with its sides crossed.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_SETTEXT:
      return SetText(hWnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
      return GetText(hWnd, wParam, lParam);
    case WM_GETTEXTLENGTH: {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      Window* w = LiveLocked(hWnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // Overlapped and sizing windows are held to their tracking sizes.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // With SWP_NOSIZE the cx and cy fields carry no meaning, so there is nothing to hold.
      if (!wp || (wp->flags & SWP_NOSIZE)) return 0;
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
      if (!SizedByMinMaxInfo(style) || (style & (WS_MINIMIZE | WS_MAXIMIZE))) return 0;
      const MINMAXINFO m = AskMinMaxInfo(hWnd, style, static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_EXSTYLE)));
      // Changes the caller's WINDOWPOS in place, which is how the limits reach the pending change.
      ClampToMinMax(m, &wp->cx, &wp->cy);
      return 0;
    }
    // WM_MOVE and WM_SIZE come from here, so a window that handles this message without passing it
    // on has to do without them. Position and style are read under the lock, and the messages go
    // out after it is released, because their handlers may call back into code that locks.
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      RECT c;
      POINT org{0, 0};
      DWORD style;
      {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mu);
        Window* w = LiveLocked(hWnd);
        if (!w) return 0;
        style = w->style;
        c = ClientScreenRectLocked(*w);
        org = {c.left, c.top};
        if (w->parent) {
          if (Window* p = LiveLocked(w->parent)) {
            RECT pc = ClientScreenRectLocked(*p);
            // In a mirrored parent x counts from its right edge: with the parent's client area
            // ending at 500 and the child's at 480, x is 20.
            org = MirroredLocked(*p) ? POINT{pc.right - c.right, c.top - pc.top}
                                     : POINT{c.left - pc.left, c.top - pc.top};
          }
        }
      }
      if (!(wp->flags & 0x1000u)) SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
      if (!(wp->flags & 0x0800u)) {
        WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        // The size sent is that of the client area; a minimized window reports 0.
        LPARAM size = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(c.right - c.left, c.bottom - c.top);
        SendMessageW(hWnd, WM_SIZE, kind, size);
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint clears the update region. Without it the system would go on sending WM_PAINT.
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush;
      {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mu);
        Window* w = LiveLocked(hWnd);
        if (!w) return 0;
        brush = w->cls->background;
      }
      // Returning 0 tells the caller that the background was not erased.
      if (!brush || !wParam) return 0;
      RECT rc;
      GetClientRect(hWnd, &rc);
      // System colour indexes + 1 stand for their brushes (COLOR_WINDOW + 1 ...).
      if (reinterpret_cast<uintptr_t>(brush) <= 64) {
        // Ordered by COLOR_ index: COLOR_WINDOW is 5, a class passes 6, and entry 5 is white.
        static const COLORREF kColours[] = {
            RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
            RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
            RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
            RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
            RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
        };
        const size_t index = reinterpret_cast<uintptr_t>(brush) - 1;
        if (index >= sizeof kColours / sizeof kColours[0]) return 0;
        HBRUSH solid = CreateSolidBrush(kColours[index]);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, solid);
        // This brush was made for the one fill. The class brush used further down belongs to the
        // class and is not deleted.
        DeleteObject(solid);
        return 1;
      }
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_NCPAINT: {
      // A local copy, so clearing it below affects this paint alone.
      NonClientPainter painter = GetNonClientPainter();
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
      const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_EXSTYLE));
      // Windows without frame, caption or edge have nothing of the painter's.
      if (FrameWidth(style, ex) == 0 && EdgeWidth(ex) == 0) painter = nullptr;
      // The frame and the scroll bars in the window DC (mirrored for a
      // right-to-left window); the menu bar lays its items out itself.
      if (painter) {
        if (HDC dc = GetWindowDC(hWnd)) {
          painter(hWnd, dc);
          ReleaseDC(hWnd, dc);
        }
      }
      if (style & (WS_HSCROLL | WS_VSCROLL)) {
        if (HDC dc = GetWindowDC(hWnd)) {
          PaintWindowScrollBars(hWnd, dc);
          ReleaseDC(hWnd, dc);
        }
      }
      if (zv::menu::BarHeight(hWnd) > 0) DrawMenuBar(hWnd);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(hWnd, lParam);
    case WM_SETREDRAW: {
      // As Windows does: the visible bit goes and comes back, nothing is
      // hidden or shown, and nothing is painted meanwhile.
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      Window* w = LiveLocked(hWnd);
      if (!w) return 0;
      if (wParam)
        w->style |= WS_VISIBLE;
      else
        w->style &= ~WS_VISIBLE;
      // Done under the same lock as the style change, so no other thread holding the lock sees one
      // without the other.
      RefreshDcsShownLocked();
      return 0;
    }
    case WM_SETCURSOR: {
      // A child's parent has the first say.
      if (HWND parent = ParentOrOwner(hWnd, true)) {
        // The parent's own default handling asks its parent in turn, so the question climbs to the
        // outermost one first. A nonzero answer means the cursor has been dealt with.
        if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      if (LOWORD(lParam) == HTCLIENT) {
        SetClassCursor(hWnd);
        return TRUE;
      }
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      if (HWND parent = ParentOrOwner(hWnd, true)) {
        LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam);
        // Zero means the parent had no answer, and the default below applies.
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
      // The high word is set when the window is minimized, in which case it does not get the
      // focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hWnd);
      return 0;
    case WM_NCACTIVATE: {
      {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mu);
        Window* w = LiveLocked(hWnd);
        if (!w) return TRUE;
        // Stored before painting, so the painter can draw the new state.
        w->ncActive = wParam != 0;
      }
      // lParam -1: the state changes without painting.
      if (lParam != -1) PaintFrameNow(hWnd);
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_NCLBUTTONDOWN:
      // The low bits mark a move started from the caption; the SC_MOVE case starts a drag when it
      // finds HTCAPTION there.
      if (wParam == HTCAPTION) SendMessageW(hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      if (wParam == HTCLOSE || wParam == HTHELP || wParam == HTMINBUTTON || wParam == HTMAXBUTTON)
        StartButtonPress(hWnd, static_cast<int>(wParam));
      // The sizing frame: HTLEFT ... HTBOTTOMRIGHT are WMSZ_LEFT ... WMSZ_BOTTOMRIGHT + 9.
      if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT &&
          !(GetWindowLongPtrW(hWnd, GWL_STYLE) & (WS_MAXIMIZE | WS_MINIMIZE)))
        SendMessageW(hWnd, WM_SYSCOMMAND, SC_SIZE | (wParam - HTLEFT + WMSZ_LEFT), lParam);
      // The menu bar belongs to the top-level window, so the command goes there.
      if (wParam == HTMENU) SendMessageW(TopOf(hWnd), WM_SYSCOMMAND, kScMouseMenu + HTMENU, lParam);
      return 0;
    case WM_NCLBUTTONUP:
      // A press whose release came before the capture took (queued input).
      if (const int hit = FindPress(hWnd); hit != HTNOWHERE) {
        // Ending the capture clears the press through WM_CAPTURECHANGED. The button was read into
        // `hit` beforehand, so the command can still be chosen.
        ReleaseCapture();
        if (static_cast<int>(wParam) == hit) SendMessageW(hWnd, WM_SYSCOMMAND, ButtonCommand(hWnd, hit), lParam);
      }
      return 0;
    case WM_MOUSEMOVE: {
      CaptionDrag d;
      if (FindDrag(hWnd, &d)) {
        // The position is taken in screen coordinates. The client coordinates in lParam shift with
        // the window being dragged and would feed its own movement back into the drag.
        const DWORD pos = GetMessagePos();
        FollowDrag(hWnd, d, POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)});
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // The capture's end finishes the drag (WM_CAPTURECHANGED).
      if (FindDrag(hWnd, nullptr)) ReleaseCapture();
      if (const int hit = FindPress(hWnd); hit != HTNOWHERE) {
        const DWORD pos = GetMessagePos();
        // The hit test runs while the press still stands and calls the default procedure directly,
        // so a window's own WM_NCHITTEST handling is not asked.
        const bool over = DefWindowProcW(hWnd, WM_NCHITTEST, 0, static_cast<LPARAM>(pos)) == hit;
        ReleaseCapture();  // ends the press (WM_CAPTURECHANGED)
        if (over) SendMessageW(hWnd, WM_SYSCOMMAND, ButtonCommand(hWnd, hit), static_cast<LPARAM>(pos));
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The common end of drags and presses: a button release and a capture taken by another
      // window both arrive here.
      if (TakeDrag(hWnd)) SendMessageW(hWnd, WM_EXITSIZEMOVE, 0, 0);
      // The press is removed first, so the button is painted up. The window may have been
      // destroyed by the WM_EXITSIZEMOVE handler just before.
      if (TakePress(hWnd) != HTNOWHERE && IsWindow(hWnd)) PaintFrameNow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry extra information: 0xF012 is SC_MOVE with HTCAPTION (2), and
      // 0xF008 is SC_SIZE with WMSZ_BOTTOMRIGHT (8), which comes from HTBOTTOMRIGHT as 17 - 10 +
      // 1.
      switch (wParam & 0xFFF0u) {
        case SC_MOVE:
          if ((wParam & 0x000Fu) == HTCAPTION) StartDrag(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0);
          return 0;
        case SC_SIZE:
          if ((wParam & 0x000Fu) >= WMSZ_LEFT && (wParam & 0x000Fu) <= WMSZ_BOTTOMRIGHT)
            StartDrag(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, static_cast<int>(wParam & 0x000Fu));
          return 0;
        case SC_CLOSE:
          SendMessageW(hWnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_CONTEXTHELP:
          ContextHelpMode(hWnd);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(hWnd, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hWnd, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hWnd, SW_RESTORE);
          return 0;
        case SC_KEYMENU:
          // lParam is the character typed with Alt, or 0 when F10 or Alt alone asked for the bar.
          zv::menu::TrackBarByKey(hWnd, static_cast<WCHAR>(lParam));
          return 0;
        case kScMouseMenu:
          zv::menu::TrackBarByMouse(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          return 0;
        default:
          return 0;
      }
    case WM_SYSKEYDOWN:
      // Bit 0x2000 of the high word is set while Alt is held, so this is Alt+F4. It goes through
      // WM_SYSCOMMAND and WM_CLOSE, where a window can still step in.
      if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000u)) SendMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP: {
      // Shift+F10 and the application key ask for the context menu at the
      // keyboard's place (-1, -1); F10 and Alt alone open the menu bar.
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      if (wParam == VK_APPS || (wParam == VK_F10 && shift)) {
        SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), static_cast<LPARAM>(-1));
        return 0;
      }
      // TakeAltPressedAlone is called for the Alt key's release alone, as the comparison before it
      // fails for other keys. Shift+F10 has already returned above.
      if ((wParam == VK_MENU && TakeAltPressedAlone()) || wParam == VK_F10)
        SendMessageW(TopOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSCHAR:
      if (HIWORD(lParam) & 0x2000u) {
        // Alt with Enter, Escape or Tab is not a menu mnemonic.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB) return 0;
        SendMessageW(TopOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      }
      return 0;
    case WM_GETMINMAXINFO:
      // The sender's values stay as they were filled in, which makes them the defaults.
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_NOTIFYFORMAT:
      if (lParam == NF_QUERY) return IsWindowUnicode(hWnd) ? NFR_UNICODE : NFR_ANSI;
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // A child passes the message to its parent, whose default handling does the same, so it
      // climbs until some window handles it or a window without WS_CHILD is reached.
      if (HWND parent = ParentOrOwner(hWnd, true)) return SendMessageW(parent, Msg, wParam, lParam);
      return 0;
    case WM_HELP:
      // Unlike the wheel, help also goes from an owned window to its owner.
      if (HWND parent = ParentOrOwner(hWnd, false)) return SendMessageW(parent, Msg, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries a screen position, while the button message has a client one.
      ClientToScreen(hWnd, &p);
      SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Windows 10's defaults: window colours for edits and lists, the face
      // colour for the rest; the brushes live as long as the process.
      static HBRUSH window = CreateSolidBrush(RGB(255, 255, 255));
      static HBRUSH face = CreateSolidBrush(RGB(240, 240, 240));
      static HBRUSH scroll = CreateSolidBrush(RGB(200, 200, 200));
      const bool light = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (dc) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, light ? RGB(255, 255, 255) : RGB(240, 240, 240));
      }
      return reinterpret_cast<LRESULT>(Msg == WM_CTLCOLORSCROLLBAR ? scroll : light ? window : face);
    }
    default:
      return 0;
  }
}

BOOL SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Kept for SendHelpAbout, which puts it into HELPINFO.
  w->helpId = dwContextHelpId;
  return TRUE;
}

DWORD GetWindowContextHelpId(HWND hWnd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  // Zero stands both for a window without an id and for one that no longer exists; no error is
  // set.
  return w ? w->helpId : 0;
}
