// Showing, moving and sizing windows; activation, focus and capture.
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/screen.h"
#include "platform/threads.h"
#include "ui/wm/wm_internal.h"
#include "window_foreign.h"

namespace zv::wm {
namespace {

// Internal WM_WINDOWPOSCHANGED flags: the client area did not move or size.
constexpr UINT kNoClientSize = 0x0800u;
// Worked out at the end of SetWindowPosImpl, by comparing the client rectangle in the parent's
// coordinates before and after, and added to the flags just before WM_WINDOWPOSCHANGED goes out.
constexpr UINT kNoClientMove = 0x1000u;

// The rectangle a window gets while minimized: with these numbers ShowWindow places it at
// -32000..-31840 across and -32000..-31972 down, far off the screen.
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 28;
constexpr int kMinimizedPos = -32000;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The client rectangle in the parent's client coordinates.
RECT ClientInParentLocked(const Window& w) {
  // Under a parent laid out left to right (or none) the client rectangle
  // follows from the window's own rectangle and insets alone: where the
  // parent lies on the screen cancels out.
  Window* p = w.parent ? LiveLocked(w.parent) : nullptr;
  if (!p || !MirroredLocked(*p)) return ClientOfScreenRect(w, w.rc);
  // The parent's client rectangle, found once: the window's follows from it.
  const RECT pc = ClientScreenRectLocked(*p);
  // Under a mirrored parent x runs leftwards from the parent's right client edge, so the two sides
  // change places. With the parent's client at 100..500 on the screen and the window's at
  // 120..200, the result is 500-200=300 to 500-120=380, still 80 wide.
  const RECT c = ClientOfScreenRect(w, ChildScreenRect(w, *p, pc));
  return RECT{pc.right - c.right, c.top - pc.top, pc.right - c.left, c.bottom - pc.top};
}

// Owned windows stay above their owner: those below it move to just above
// it, in their order, and theirs above them.
void KeepOwnedAboveLocked(HWND owner, int depth) {
  // Owners can be changed later through GWLP_HWNDPARENT, so a chain of owners might lead back to
  // itself; the depth limit ends the recursion then.
  if (depth > 64) return;
  auto& list = S().topLevel;
  auto ownerAt = std::find(list.begin(), list.end(), owner);
  if (ownerAt == list.end()) return;
  std::vector<HWND> below;
  for (auto it = ownerAt + 1; it != list.end(); ++it) {
    Window* o = LiveLocked(*it);
    if (o && o->owner == owner) below.push_back(*it);
  }
  // The front of the list is the top. Each handle goes in right before the owner, so the order
  // holds: [O, A, B] turns into [A, O, B] and then [A, B, O].
  for (HWND b : below) {
    list.erase(std::find(list.begin(), list.end(), b));
    list.insert(std::find(list.begin(), list.end(), owner), b);
  }
  std::vector<HWND> owned;
  for (HWND h : list)
    if (Window* o = LiveLocked(h); o && o->owner == owner) owned.push_back(h);
  for (HWND h : owned) KeepOwnedAboveLocked(h, depth + 1);
}

// Moves the window within its parent's children or the top-level list, the front being the top. A
// message-only window is in neither and is left alone.
void ReorderLocked(Window& w, HWND after) {
  State& s = S();
  std::vector<HWND>* list = &s.topLevel;
  if (w.parent) {
    Window* p = LiveLocked(w.parent);
    if (!p) return;
    list = &p->children;
  } else if (w.messageOnly) {
    return;
  }
  auto it = std::find(list->begin(), list->end(), w.handle);
  if (it == list->end()) return;
  // Taken out before the new place is looked up, so that the position found is right for the list
  // without it. If `after` is the window itself, it is not found and the window goes to the front.
  list->erase(it);
  if (w.parent)
    if (Window* p = LiveLocked(w.parent)) ChildrenChangedLocked(*p);
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list->insert(list->begin(), w.handle);
  } else if (after == HWND_BOTTOM) {
    list->push_back(w.handle);
  } else {
    auto pos = std::find(list->begin(), list->end(), after);
    // A handle that is not among the siblings puts the window at the top; otherwise it lands
    // directly behind `after`: with [A, B, C] left and after = A, the list becomes [A, W, B, C].
    list->insert(pos == list->end() ? list->begin() : pos + 1, w.handle);
  }
  if (after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  if (!w.parent) KeepOwnedAboveLocked(w.handle, 0);
}

// Marks what a window left behind in its parent for painting.
void ExposeInParentLocked(Window& w, const RECT& inParent) {
  if (!w.parent) return;
  Window* p = LiveLocked(w.parent);
  if (!p) return;
  RECT r = inParent;
  // The window's rectangle counts from the parent's right edge here, so it is flipped before it is
  // handed on. In a parent 400 wide, 10..50 turns into 350..390.
  if (MirroredLocked(*p)) {
    RECT pc = ClientScreenRectLocked(*p);
    const LONG width = pc.right - pc.left;
    r = RECT{width - inParent.right, inParent.top, width - inParent.left, inParent.bottom};
  }
  InvalidateLocked(*p, &r, true, true);
}

// Another top-level window of the thread to activate when the active one
// goes: its owner, else the topmost visible window.
HWND NextToActivateLocked(HWND leaving, DWORD tid) {
  State& s = S();
  Window* w = LiveLocked(leaving);
  // The owner is taken just when it is visible, enabled and of this thread; otherwise the
  // top-level list is searched from the top down. On null the callers leave the thread without an
  // active window.
  if (w && w->owner) {
    Window* o = LiveLocked(w->owner);
    if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && o->thread == tid) return o->handle;
  }
  for (HWND h : s.topLevel) {
    Window* t = LiveLocked(h);
    if (t && h != leaving && t->thread == tid && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
        t->life == Life::kAlive)
      return h;
  }
  return nullptr;
}

}  // namespace

// Takes a snapshot under the lock, lets the window adjust the request through messages, commits
// the result under the lock again, then settles activation and reports. The mutex is not recursive
// and handlers call back into these functions, so it is released around the messages and the
// window is looked up anew afterwards.
BOOL SetWindowPosImpl(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  ThreadState& me = Self();
  RECT oldRc, oldClient;
  bool wasVisible, topLevel;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(h);
    if (!w || h == Desktop()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    oldRc = w->rc;
    oldClient = ClientInParentLocked(*w);
    wasVisible = (w->style & WS_VISIBLE) != 0;
    topLevel = !w->parent && !w->messageOnly;
  }
  WINDOWPOS wp{h, after, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  if (flags & SWP_NOMOVE) {
    wp.x = oldRc.left;
    wp.y = oldRc.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = Width(oldRc);
    wp.cy = Height(oldRc);
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageW(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The handler may have changed the flags as well as the numbers, so from here on its version
  // counts.
  flags = wp.flags;
  RECT newRc{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
  // A handler that writes a position but leaves SWP_NOMOVE set does not move the window: with the
  // old left edge at 10 and wp.x set to 50, left goes back to 10 and just the size is taken from
  // wp. SWP_NOSIZE does the same for the size.
  if (flags & SWP_NOMOVE) newRc = RECT{oldRc.left, oldRc.top, oldRc.left + Width(newRc), oldRc.top + Height(newRc)};
  if (flags & SWP_NOSIZE) newRc = RECT{newRc.left, newRc.top, newRc.left + Width(oldRc), newRc.top + Height(oldRc)};
  const bool sized = Width(newRc) != Width(oldRc) || Height(newRc) != Height(oldRc);
  const bool moved = newRc.left != oldRc.left || newRc.top != oldRc.top;
  RECT newClient = newRc;
  bool haveClient = false;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    // The first rectangle goes in as the proposed window and comes back as the client area, in the
    // same coordinates as rc. Without a size or frame change the question is not asked, and the
    // insets kept in the window stay in force.
    NCCALCSIZE_PARAMS p{{newRc, oldRc, oldClient}, &wp};
    SendMessageW(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    newClient = p.rgrc[0];
    haveClient = true;
  }
  bool nowVisible;
  RECT clientAfter;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(h);
    if (!w) return FALSE;
    // Insets are the distances from window edge to client edge, held at zero or more. A window at
    // 100,100..500,400 with a client area of 108,130..492,392 gives 8 left, 30 top, 8 right and 8
    // bottom.
    const RECT nc = haveClient ? RECT{std::max<LONG>(newClient.left - newRc.left, 0),
                                      std::max<LONG>(newClient.top - newRc.top, 0),
                                      std::max<LONG>(newRc.right - newClient.right, 0),
                                      std::max<LONG>(newRc.bottom - newClient.bottom, 0)}
                               : w->nc;
    // Screen rectangles worked out before stay right when the window keeps
    // its place and insets (shown, hidden or restacked only).
    if (!SameRect(nc, w->nc) || !SameRect(newRc, w->rc)) GeometryChangedLocked(s);
    w->nc = nc;
    w->rc = newRc;
    if (!(flags & SWP_NOZORDER)) ReorderLocked(*w, after);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    nowVisible = (w->style & WS_VISIBLE) != 0;
    if (nowVisible != wasVisible) RefreshDcsShownLocked();
    clientAfter = ClientInParentLocked(*w);
    if (!(flags & SWP_NOREDRAW)) {
      // A window that comes into sight draws itself and all it holds: what
      // its windows painted while it was hidden reached no screen. A
      // top-level window whose size changed has a new surface to fill.
      if (nowVisible && (!wasVisible || (topLevel && sized))) {
        InvalidateTreeLocked(*w);
      } else if (nowVisible && (sized || (flags & SWP_FRAMECHANGED))) {
        InvalidateLocked(*w, nullptr, true, true);
        w->ncPaint = true;
      }
      if (wasVisible && (!nowVisible || moved || sized)) ExposeInParentLocked(*w, oldRc);
      if (nowVisible && moved && !sized && wasVisible && w->parent) InvalidateLocked(*w, nullptr, true, true);
    }
    if (topLevel) {
      if (nowVisible && !wasVisible)
        NotifyShownLocked(*w);
      else if (nowVisible && (moved || sized))
        NotifyMovedLocked(*w);
      else if (wasVisible && !nowVisible)
        NotifyHiddenLocked(*w);
    }
  }
  // A top-level window that ends up visible is a candidate for activation even if it was merely
  // moved, unless SWP_NOACTIVATE is given. Activation belongs to a thread, so a window of another
  // thread is passed over. SetActiveImpl takes the lock itself and must be called without it.
  if (topLevel && nowVisible && !(flags & SWP_NOACTIVATE)) {
    State& s = S();
    bool activate;
    {
      std::lock_guard<std::mutex> lock(s.mu);
      Window* w = LiveLocked(h);
      activate = w && !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_CHILD) && w->thread == me.tid;
    }
    if (activate) SetActiveImpl(h, false);
  }
  if (topLevel && wasVisible && !nowVisible) {
    HWND next = nullptr;
    bool wasActive;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      wasActive = me.active == h;
      if (wasActive) next = NextToActivateLocked(h, me.tid);
    }
    if (wasActive) SetActiveImpl(next, false);
  }
  // A window that moves from 100 to 120 and keeps its size gets kNoClientSize but not
  // kNoClientMove, from which the receiver can tell that just the position changed.
  if (Width(clientAfter) == Width(oldClient) && Height(clientAfter) == Height(oldClient)) wp.flags |= kNoClientSize;
  if (clientAfter.left == oldClient.left && clientAfter.top == oldClient.top) wp.flags |= kNoClientMove;
  wp.x = newRc.left;
  wp.y = newRc.top;
  wp.cx = Width(newRc);
  wp.cy = Height(newRc);
  SendMessageW(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

// Gives the calling thread's activation to the window's root, or to none if h is null. Returns the
// window that was active; null can also stand for a bad handle, another thread's window or a
// hook's refusal, so the result alone does not prove success.
HWND SetActiveImpl(HWND h, bool mouse) {
  ThreadState& me = Self();
  HWND old;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    old = me.active;
    if (h) {
      Window* w = LiveLocked(h);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (w->thread != me.tid) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      h = RootLocked(h);
    }
  }
  if (h == old) return old;
  if (HaveCbtHooks()) {
    CBTACTIVATESTRUCT cas{mouse ? TRUE : FALSE, old};
    if (CallCbtHooks(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cas))) return nullptr;
  }
  if (old && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(h));
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(h));
  }
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    me.active = h;
    if (h) {
      s.foreground = h;
      if (Window* w = LiveLocked(h)) ReorderLocked(*w, HWND_TOP);
    }
  }
  // With no active window the focus is dropped too. This does not come back here, because
  // SetFocusImpl skips its activation step for null.
  if (!h) {
    SetFocusImpl(nullptr);
    return old;
  }
  SendMessageW(h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  SendMessageW(h, WM_ACTIVATE, MAKEWPARAM(mouse ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(h) ? 1 : 0),
               reinterpret_cast<LPARAM>(old));
  return old;
}

// Moves the keyboard focus within the calling thread, activating the root of the new window first
// if needed. Returns the focus from before the call, or null on failure.
HWND SetFocusImpl(HWND h) {
  ThreadState& me = Self();
  HWND original;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    original = me.focus;
    if (h) {
      Window* w = LiveLocked(h);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (w->thread != me.tid) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
    }
  }
  if (h == original) return original;
  if (HaveCbtHooks() && CallCbtHooks(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(original)))
    return nullptr;
  if (h) {
    HWND root = GetAncestor(h, GA_ROOT);
    HWND active;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      active = me.active;
    }
    if (root != active) SetActiveImpl(root, false);
  }
  HWND old;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // Read again, since handlers of the activation messages may have moved the focus meanwhile. If
    // they already put it on h, nothing is left to do; otherwise WM_KILLFOCUS goes to the window
    // that holds it now.
    old = me.focus;
    if (old == h) return original;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // The WM_KILLFOCUS handler may have destroyed h; the focus then ends up nowhere rather than on
    // a dead handle.
    me.focus = h && LiveLocked(h) ? h : nullptr;
  }
  if (h && IsWindow(h)) SendMessageW(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return original;
}

void ReleaseCaptureOf(HWND h) {
  bool mine;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    mine = s.capture == h;
  }
  if (mine) ReleaseCapture();
}

}  // namespace zv::wm

using namespace zv::wm;

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  return SetWindowPosImpl(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPosImpl(hWnd, nullptr, X, Y, nWidth, nHeight,
                          SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : SWP_NOREDRAW));
}

// Turns a show command into a target rectangle and flags for SetWindowPosImpl. The result tells
// whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  DWORD style;
  bool child;
  RECT rc, normal;
  bool haveNormal;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w || hWnd == Desktop()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    style = w->style;
    child = w->parent != nullptr;
    rc = w->rc;
    normal = w->normal;
    haveNormal = w->haveNormal;
  }
  const bool was = (style & WS_VISIBLE) != 0;
  UINT flags = SWP_NOZORDER;
  bool show = true;
  bool minimize = false, maximize = false, restore = false;
  switch (nCmdShow) {
    case SW_HIDE:
      if (!was) return FALSE;
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      minimize = true;
      flags |= SWP_NOACTIVATE;
      break;
    case SW_SHOWMINIMIZED:
      minimize = true;
      break;
    case SW_SHOWMAXIMIZED:
      maximize = true;
      break;
    case SW_SHOWNOACTIVATE:
      flags |= SWP_NOACTIVATE;
      restore = (style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
      break;
    case SW_SHOWNA:
      flags |= SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE;
      break;
    case SW_SHOW:
      flags |= SWP_NOSIZE | SWP_NOMOVE;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      restore = (style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
      if (!restore) flags |= SWP_NOSIZE | SWP_NOMOVE;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if ((minimize || maximize || restore) && HaveCbtHooks() &&
      CallCbtHooks(HCBT_MINMAX, reinterpret_cast<WPARAM>(hWnd), nCmdShow))
    return was ? TRUE : FALSE;  // the hook keeps the window as it is
  if (child) flags |= SWP_NOACTIVATE;
  if (show) flags |= SWP_SHOWWINDOW;
  RECT target = rc;
  if (minimize || maximize || restore) {
    const DWORD state = style & (WS_MINIMIZE | WS_MAXIMIZE);
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) return FALSE;
    // The normal rectangle is saved on leaving the normal state. A window at 100,100..500,400 that
    // is minimized and then maximized keeps those numbers, so a later SW_RESTORE brings it back
    // there and not to the off-screen place.
    if (!state) {
      w->normal = rc;
      w->haveNormal = true;
      normal = rc;
      haveNormal = true;
    }
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (minimize) {
      w->style |= WS_MINIMIZE;
      target = RECT{kMinimizedPos, kMinimizedPos, kMinimizedPos + kMinimizedWidth, kMinimizedPos + kMinimizedHeight};
    } else if (maximize) {
      w->style |= WS_MAXIMIZE;
      if (child) {
        Window* p = LiveLocked(w->parent);
        RECT pc = p ? ClientScreenRectLocked(*p) : RECT{0, 0, 0, 0};
        target = RECT{0, 0, pc.right - pc.left, pc.bottom - pc.top};
      } else {
        target = RECT{0, 0, zv::screen::Width(), zv::screen::Height()};
      }
    } else {
      target = haveNormal ? normal : rc;
    }
    // The state bits have changed, so the insets must be asked for again even if the size comes
    // out the same.
    flags |= SWP_FRAMECHANGED;
  }
  if (show != was) SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!IsWindow(hWnd)) return was ? TRUE : FALSE;
  SetWindowPosImpl(hWnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                   flags);
  // These commands pass SWP_NOACTIVATE, so the minimized window would stay active; the activation
  // is handed on here. SW_SHOWMINNOACTIVE minimizes too but leaves the activation where it is.
  if ((nCmdShow == SW_MINIMIZE || nCmdShow == SW_FORCEMINIMIZE) && !child) {
    // The next top-level window becomes active.
    ThreadState& me = Self();
    HWND next = nullptr;
    bool wasActive;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      wasActive = me.active == hWnd;
      if (wasActive) next = NextToActivateLocked(hWnd, me.tid);
    }
    if (wasActive) SetActiveImpl(next, false);
  }
  return was ? TRUE : FALSE;
}

HWND GetActiveWindow() {
  auto me = SelfRef();
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (me->active) return me->active;
  }
  return zv::window::foreign::Active();
}

HWND SetActiveWindow(HWND hWnd) {
  HWND old = SetActiveImpl(hWnd, false);
  return old;
}

HWND GetForegroundWindow() {
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.foreground && LiveLocked(s.foreground)) return s.foreground;
  }
  return zv::window::foreign::Active();
}

// Activation is kept in each thread's own state. For a window of another thread a message is sent,
// and DeliverTo calls SetActiveImpl over there; the foreground handle changes at once in both
// cases.
BOOL SetForegroundWindow(HWND hWnd) {
  auto me = SelfRef();
  DWORD tid;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w || hWnd == Desktop()) return FALSE;
    tid = w->thread;
    s.foreground = RootLocked(hWnd);
  }
  // A null from SetActiveImpl may just mean that nothing was active before, so the outcome is
  // checked as well.
  if (tid == me->tid) return SetActiveImpl(hWnd, false) || GetActiveWindow() == GetAncestor(hWnd, GA_ROOT);
  return SendNotifyMessageW(hWnd, kActivateMessage, 0, 0);
}

HWND GetFocus() {
  auto me = SelfRef();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return me->focus;
}

HWND SetFocus(HWND hWnd) { return SetFocusImpl(hWnd); }

HWND GetCapture() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.capture;
}

HWND SetCapture(HWND hWnd) {
  HWND old;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!LiveLocked(hWnd)) return nullptr;
    // The new capture is in place before the loser is told, so its handler already sees the new
    // holder. Setting the same window again sends nothing.
    old = s.capture;
    s.capture = hWnd;
  }
  if (old && old != hWnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    old = s.capture;
    s.capture = nullptr;
  }
  if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

BOOL BringWindowToTop(HWND hWnd) { return SetWindowPosImpl(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

struct Deferred {
  std::vector<WINDOWPOS> positions;
};

std::mutex g_deferMutex;
std::unordered_map<uintptr_t, std::unique_ptr<Deferred>>& DeferTable() {
  static auto* table = new std::unordered_map<uintptr_t, std::unique_ptr<Deferred>>;
  return *table;
}
// Guarded by g_deferMutex. A handle is a number and not a pointer, so a stale or invented one is
// looked up and refused instead of being followed. The first is 0x10, the next 0x20; zero is left
// to mean failure.
uintptr_t g_nextDefer = 0x10;

}  // namespace

HDWP BeginDeferWindowPos(int nNumWindows) {
  if (nNumWindows < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_deferMutex);
  const uintptr_t id = g_nextDefer;
  g_nextDefer += 0x10;
  DeferTable()[id] = std::make_unique<Deferred>();
  return reinterpret_cast<HDWP>(id);
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_deferMutex);
  auto it = DeferTable().find(reinterpret_cast<uintptr_t>(hWinPosInfo));
  if (it == DeferTable().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  it->second->positions.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
  return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo) {
  std::unique_ptr<Deferred> d;
  {
    std::lock_guard<std::mutex> lock(g_deferMutex);
    auto it = DeferTable().find(reinterpret_cast<uintptr_t>(hWinPosInfo));
    if (it == DeferTable().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Taken out of the table before the moves run: the handle is used up, and handlers called by
    // SetWindowPosImpl can begin batches of their own without meeting a held g_deferMutex.
    d = std::move(it->second);
    DeferTable().erase(it);
  }
  // A window that fails, perhaps because an earlier move destroyed it, does not stop the rest; the
  // result just turns FALSE.
  BOOL ok = TRUE;
  for (const WINDOWPOS& p : d->positions)
    if (!SetWindowPosImpl(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  return ok;
}

BOOL GetGUIThreadInfo(DWORD idThread, PGUITHREADINFO pgui) {
  if (!pgui || pgui->cbSize != sizeof(GUITHREADINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = pgui->cbSize;
  *pgui = GUITHREADINFO{};
  pgui->cbSize = size;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    std::shared_ptr<ThreadState> ts;
    // Zero asks for the thread of the foreground window. If there is none, ts stays empty and the
    // answer comes from the other program's active window at the end; an unknown nonzero id is an
    // error instead.
    if (idThread == 0) {
      if (Window* fg = s.foreground ? LiveLocked(s.foreground) : nullptr) ts = ThreadLocked(fg->thread);
    } else {
      ts = ThreadLocked(idThread);
      if (!ts) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
      }
    }
    if (ts) {
      pgui->hwndActive = ts->active;
      pgui->hwndFocus = ts->focus;
      // There is one capture for the whole State, so it is reported just for the thread that owns
      // the capturing window.
      if (s.capture) {
        Window* c = LiveLocked(s.capture);
        if (c && c->thread == ts->tid) pgui->hwndCapture = s.capture;
      }
      return TRUE;
    }
  }
  // Another program is in the foreground.
  HWND theirs = zv::window::foreign::Active();
  pgui->hwndActive = theirs;
  pgui->hwndFocus = theirs;
  return TRUE;
}

BOOL IsGUIThread(BOOL bConvert) {
  const DWORD tid = GetCurrentThreadId();
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (ThreadLocked(tid)) return TRUE;
  }
  if (!bConvert) return FALSE;
  SelfRef();
  return TRUE;
}
