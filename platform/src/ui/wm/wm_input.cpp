// Input: the cursor, key states, hit testing, mouse and key messages, hot
// keys, mouse tracking and cursors.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "ui/present/present_port.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {
namespace {

// One registered hot key. A null hwnd means the WM_HOTKEY goes to the queue of thread, the thread
// that registered it. mods keeps MOD_NOREPEAT as passed in, so comparisons of key combinations
// mask that bit out.
struct HotKey {
  HWND hwnd;
  int id;
  UINT mods;
  UINT vk;
  DWORD thread;
};

// The one record of pointer and keyboard state, shared by all threads and guarded by the mutex of
// S(). Key state is kept twice: async changes when input is handed in, sync only when a thread
// takes the message, so a slow thread still sees the keys as they were for the message it handles.
struct Input {
  POINT cursor{0, 0};
  BYTE async[256] = {};  // 0x80 down, 0x01 toggled
  BYTE sync[256] = {};
  HCURSOR current = nullptr;
  int showCount = 0;  // ShowCursor's display count
  HWND tracked = nullptr;  // TME_LEAVE
  // The TME_LEAVE and TME_HOVER requests still open for tracked. Only one window is tracked at a
  // time.
  DWORD trackFlags = 0;
  HWND lastOver = nullptr;
  RECT clip{};  // ClipCursor's rectangle, when clipped
  bool clipped = false;
  // TME_HOVER: WM_MOUSEHOVER once the pointer has rested long enough.
  HWND hoverWindow = nullptr;
  UINT hoverTime = 400;
  uint64_t hoverDue = 0;
  POINT hoverPos{};
  // The last button press, for double clicks.
  HWND clickWindow = nullptr;
  UINT clickMsg = 0;
  uint64_t clickTime = 0;
  POINT clickPos{};
  // Set when the last press was reported as a double click, so that a third quick press starts a
  // new pair instead of making another double click.
  bool clickWasDouble = false;
  std::vector<HotKey> hotKeys;
};

// Allocated once and never freed, so no destructor runs at exit while another thread may still be
// using it. Callers hold the mutex of S() while they touch the result.
Input& In() {
  static auto* in = new Input;
  return *in;
}

// Atomic because it is read and replaced without the window manager's mutex.
std::atomic<PresentPort*> g_port{nullptr};

constexpr UINT kDoubleClickMs = 500;
// Full width of the box around the first click. Half of it is compared on either side, so a second
// click may be up to 2 pixels away in x and in y.
constexpr int kDoubleClickBox = 4;
constexpr int kHoverBox = 4;

// Stock cursors have no object behind them here: the handle is a fixed base plus the resource id,
// so 32512 (0x7F00) gives 0x00107F00 and the same id gives an equal handle on each load.
HCURSOR StockCursor(uintptr_t id) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x00100000u) + id); }

// Builds the MK_ flags from the async state, so they show what is held when the message is queued,
// not when it is taken.
WPARAM MouseKeysLocked() {
  const Input& in = In();
  WPARAM k = 0;
  if (in.async[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (in.async[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (in.async[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (in.async[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (in.async[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// The common way into a window's input queue. Input for a dead window or an ended thread is
// dropped silently. The message is stamped with the stored cursor, so callers must update
// In().cursor before they post.
void PostInputLocked(HWND h, UINT msg, WPARAM w, LPARAM l) {
  Window* win = LiveLocked(h);
  if (!win) return;
  std::shared_ptr<ThreadState> ts = ThreadLocked(win->thread);
  if (!ts || !ts->alive) return;
  Posted p;
  p.msg = MSG{h, msg, w, l, static_cast<DWORD>(zv::clock::NowTicks()), In().cursor, 0};
  ts->input.push_back(p);
  WakeLocked(*ts);
}

// Right and bottom edges are outside: with left 0 and right 10, x 9 is in and x 10 is not. Two
// windows that share an edge therefore never both claim a point.
bool ContainsPoint(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Candidate windows under a point, deepest first within the topmost
// top-level window, then the windows below them.
void CandidatesLocked(const std::vector<HWND>& list, POINT p, std::vector<HWND>* out) {
  // Children are added before their parent, so the parent is asked only after they have all passed
  // the point on.
  for (HWND h : list) {
    Window* w = LiveLocked(h);
    if (!w || !(w->style & WS_VISIBLE) || w->life != Life::kAlive) continue;
    if (!ContainsPoint(WindowScreenRectLocked(*w), p)) continue;
    if (w->parent && (w->style & WS_DISABLED)) continue;  // input goes past disabled children
    // Children are searched only when the point is in the parent's client area, which clips them
    // to it. A minimized window shows no client area, so its children are skipped.
    if (!(w->style & WS_MINIMIZE) && ContainsPoint(ClientScreenRectLocked(*w), p))
      CandidatesLocked(w->children, p, out);
    out->push_back(h);
  }
}

// The window that gets pointer input at p, and its hit-test code:
// HTTRANSPARENT hands the point to the window below.
HWND HitWindow(POINT p, LRESULT* hit) {
  // The candidates are copied under the lock and asked after it is released. WM_NCHITTEST runs
  // window procedures, which may call functions here that take the same non-recursive mutex.
  std::vector<HWND> cands;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    CandidatesLocked(s.topLevel, p, &cands);
  }
  // A window may be destroyed while others are being asked, so callers look the result up again
  // with LiveLocked before they use it.
  for (HWND h : cands) {
    LRESULT r = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    if (r == HTTRANSPARENT) continue;
    *hit = r;
    return h;
  }
  *hit = HTNOWHERE;
  return nullptr;
}

// Keys go to the focus of the foreground window's thread (the calling
// thread's when there is no foreground window): a presenter's thread hands
// in the keys a person types into the windows of the UI thread.
void KeyTargetsLocked(ThreadState& self, HWND* focus, HWND* active) {
  // The caller's own thread also stands in when the foreground window is dead or its thread is no
  // longer known.
  State& s = S();
  ThreadState* ts = &self;
  if (Window* fg = s.foreground ? LiveLocked(s.foreground) : nullptr) {
    if (auto t = ThreadLocked(fg->thread)) ts = t.get();
  }
  *focus = ts->focus;
  *active = ts->active;
}

// Run on each pointer move with the window now under the pointer, or null. It settles leave and
// hover tracking before the move itself is posted, so WM_MOUSELEAVE is queued ahead of the next
// window's WM_MOUSEMOVE.
void CheckLeave(HWND over) {
  HWND leave = nullptr;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Input& in = In();
    // A leave is reported once per request: tracking is cleared here, and the window has to call
    // TrackMouseEvent again for another.
    if (in.tracked && in.tracked != over && (in.trackFlags & TME_LEAVE)) {
      leave = in.tracked;
      in.tracked = nullptr;
      in.trackFlags = 0;
    }
    // TrackMouseEvent compares against this to tell whether the pointer is over the window that
    // asks.
    in.lastOver = over;
    if (leave) PostInputLocked(leave, WM_MOUSELEAVE, 0, 0);
    // The thread may not have polled CheckHoverLocked since the rest time ran out. The hover is
    // posted now at the resting position, because the cursor has already moved on.
    if (in.hoverWindow && zv::clock::NowTicks() >= in.hoverDue) {
      // The pointer rested there long enough before this move.
      Window* w = LiveLocked(in.hoverWindow);
      if (w) {
        RECT cr = ClientScreenRectLocked(*w);
        // A mirrored window measures x from its right edge. With a client area from 100 to 300,
        // screen x 120 becomes 180 when mirrored and 20 otherwise.
        POINT c = MirroredLocked(*w) ? POINT{cr.right - in.hoverPos.x, in.hoverPos.y - cr.top}
                                     : POINT{in.hoverPos.x - cr.left, in.hoverPos.y - cr.top};
        PostInputLocked(in.hoverWindow, WM_MOUSEHOVER, MouseKeysLocked(), MAKELPARAM(c.x, c.y));
        if (in.tracked == in.hoverWindow) in.trackFlags &= ~TME_HOVER;
      }
      in.hoverWindow = nullptr;
    }
    if (in.hoverWindow) {
      // Going to another window drops the hover request. Within the same window, a move of up to 2
      // pixels keeps the timer, and 3 pixels restart it from the new position.
      if (in.hoverWindow != over) {
        in.hoverWindow = nullptr;
      } else if (std::abs(in.cursor.x - in.hoverPos.x) > kHoverBox / 2 ||
                 std::abs(in.cursor.y - in.hoverPos.y) > kHoverBox / 2) {
        // Moved out of the hover rectangle: the rest starts again.
        in.hoverPos = in.cursor;
        in.hoverDue = zv::clock::NowTicks() + in.hoverTime;
      }
    }
  }
}

}  // namespace

// The handle is copied out and the lock released first, because SetCursor takes the same mutex. A
// class without a cursor leaves the current one in place.
void SetClassCursor(HWND h) {
  HCURSOR c;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(h);
    if (!w) return;
    c = w->cls->cursor;
  }
  if (c) SetCursor(c);
}

// Posts WM_MOUSEHOVER when the pointer has rested without any further move to trigger CheckLeave.
// The caller holds the lock and passes its own thread's state.
void CheckHoverLocked(ThreadState& me) {
  Input& in = In();
  if (!in.hoverWindow || zv::clock::NowTicks() < in.hoverDue) return;
  Window* w = LiveLocked(in.hoverWindow);
  // Another thread's window is left for that thread to report. Only a dead window ends the request
  // here.
  if (!w || w->thread != me.tid) {
    if (!w) in.hoverWindow = nullptr;
    return;
  }
  RECT cr = ClientScreenRectLocked(*w);
  POINT c = MirroredLocked(*w) ? POINT{cr.right - in.cursor.x, in.cursor.y - cr.top}
                               : POINT{in.cursor.x - cr.left, in.cursor.y - cr.top};
  PostInputLocked(in.hoverWindow, WM_MOUSEHOVER, MouseKeysLocked(), MAKELPARAM(c.x, c.y));
  in.hoverWindow = nullptr;  // once; tracking again asks for another
  // Compared with w->handle because hoverWindow has just been cleared. Only the hover flag goes,
  // so a leave request for the same window stays open.
  if (in.tracked == w->handle) in.trackFlags &= ~TME_HOVER;
}

// Removes each reference to a window from the input state, not just its hot keys, so that a stale
// handle is not matched later.
void DropHotKeysLocked(HWND h) {
  auto& k = In().hotKeys;
  // The test for a null h protects hot keys registered to a thread, whose hwnd is null as well.
  k.erase(std::remove_if(k.begin(), k.end(), [&](const HotKey& x) { return x.hwnd == h && h; }), k.end());
  if (In().tracked == h) In().tracked = nullptr;
  if (In().lastOver == h) In().lastOver = nullptr;
  if (In().hoverWindow == h) In().hoverWindow = nullptr;
  if (In().clickWindow == h) In().clickWindow = nullptr;
}

// Keeps the thread's key state as of the input it takes.
namespace {
// The Alt key went down and no other key or button since (on the thread
// that took the input): its release opens the menu bar.
thread_local bool t_altAlone = false;
}  // namespace

// Reading clears the flag, so one press of Alt gives at most one positive answer.
bool TakeAltPressedAlone() {
  const bool was = t_altAlone;
  t_altAlone = false;
  return was;
}

void OnInputTakenLocked(const MSG& m) {
  Input& in = In();
  // This must come before the sync state is updated below. Alt counts as newly pressed only while
  // sync still shows it up, so its auto-repeat after Alt+X does not set the flag again.
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    const int vk = static_cast<int>(m.wParam & 0xFF);
    const bool alt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    if (!alt) t_altAlone = false;
    else if (!(in.sync[VK_MENU] & 0x80)) t_altAlone = true;
  } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
             m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN) {
    t_altAlone = false;
  }
  // The toggle bit flips only when a key goes from up to down, so auto-repeat leaves it alone. For
  // Caps Lock, the first press gives 0x81 and its release 0x01; the second press gives 0x80 and
  // its release 0x00.
  auto set = [&](int vk, bool down) {
    if (down) {
      if (!(in.sync[vk] & 0x80)) in.sync[vk] ^= 0x01;
      in.sync[vk] |= 0x80;
    } else {
      in.sync[vk] &= ~0x80;
    }
  };
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      const int vk = static_cast<int>(m.wParam & 0xFF);
      set(vk, down);
      // Left and right keys also set the generic entry, which is the one TranslateMessage and the
      // Alt test above read.
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT, down);
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL, down);
      if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU, down);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
      set(VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      set(VK_LBUTTON, false);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      set(VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP:
      set(VK_RBUTTON, false);
      break;
    default:
      break;
  }
}

void SetPresentPort(PresentPort* port) { g_port.store(port); }
PresentPort* CurrentPresentPort() { return g_port.load(); }
bool PersonAnswers() {
  // Loaded once, so the null test and the call use the same pointer even if the port is replaced
  // in between.
  PresentPort* port = g_port.load();
  return port && port->PersonAnswers();
}

POINT ClipLocked(POINT p) {
  const Input& in = In();
  if (!in.clipped) return p;
  // By value: RECT is a packed record.
  const LONG left = in.clip.left, top = in.clip.top;
  // The clip rectangle's right and bottom are exclusive, so 0 to 100 allows x up to 99. The max
  // keeps an empty rectangle valid for std::clamp, which needs low not above high: left and right
  // both 50 pin x to 50.
  const LONG right = std::max<LONG>(left, in.clip.right - 1), bottom = std::max<LONG>(top, in.clip.bottom - 1);
  p.x = std::clamp<LONG>(p.x, left, right);
  p.y = std::clamp<LONG>(p.y, top, bottom);
  return p;
}

// Stores the clipped position, finds the target, settles tracking, sets the cursor shape and then
// queues the move. The lock is taken in separate stretches because the messages sent in between
// run window procedures.
void InputPointerMove(POINT screen) {
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    screen = ClipLocked(screen);
    In().cursor = screen;
  }
  HWND capture = GetCapture();
  // A capturing window gets the move wherever the pointer is. No hit test is made, and the move
  // counts as client input.
  LRESULT hit = HTCLIENT;
  HWND target = capture ? capture : HitWindow(screen, &hit);
  CheckLeave(target);
  if (!target) return;
  if (!capture) SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, WM_MOUSEMOVE));
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (hit == HTCLIENT) {
    POINT c = screen;
    Window* w = LiveLocked(target);
    if (!w) return;
    RECT cr = ClientScreenRectLocked(*w);
    c = MirroredLocked(*w) ? POINT{cr.right - screen.x, screen.y - cr.top} : POINT{screen.x - cr.left, screen.y - cr.top};
    PostInputLocked(target, WM_MOUSEMOVE, MouseKeysLocked(), MAKELPARAM(c.x, c.y));
  } else {
    // Outside the client area the message carries the hit code and screen coordinates instead of
    // key flags and client coordinates.
    PostInputLocked(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  }
}

// Updates the async state, lets the window activate, and queues the press, double click or
// release. The async bit changes even if no window takes the click.
void InputButton(Button button, bool down, POINT screen) {
  const int vk = button == Button::kLeft ? VK_LBUTTON : button == Button::kRight ? VK_RBUTTON : VK_MBUTTON;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    screen = ClipLocked(screen);
    In().cursor = screen;
    if (down)
      In().async[vk] |= 0x80;
    else
      In().async[vk] &= ~0x80;
  }
  HWND capture = GetCapture();
  LRESULT hit = HTCLIENT;
  HWND target = capture ? capture : HitWindow(screen, &hit);
  if (!target) return;
  UINT base = button == Button::kLeft ? WM_LBUTTONDOWN : button == Button::kRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  // For each button the messages are numbered down, up, double click, so base + 1 is the release
  // and base + 2, used below, the double click.
  UINT msg = down ? base : base + 1;
  if (down && !capture) {
    // Activation by the mouse, on the window's own thread.
    HWND top = GetAncestor(target, GA_ROOT);
    DWORD tid = GetWindowThreadProcessId(target, nullptr);
    if (tid == GetCurrentThreadId() && top && top != GetActiveWindow()) {
      LRESULT ma = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) SetActiveImpl(top, true);
      // An eaten click ends here. It is neither queued nor remembered as the first half of a
      // double click.
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    } else if (tid != GetCurrentThreadId() && top) {
      // Another thread's window (a presenter hands in the click): that
      // thread asks and activates before it takes the button message.
      SendNotifyMessageW(target, kMouseActivateMessage, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
    }
    SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(target);
  if (!w) return;
  Input& in = In();
  const uint64_t now = zv::clock::NowTicks();
  if (down) {
    // A double click needs a class with CS_DBLCLKS and the same window and button, at most 500 ms
    // and 2 pixels from the last press. Four quick presses give down, double, down, double.
    const bool dbl = (w->cls->style & CS_DBLCLKS) && !in.clickWasDouble && in.clickWindow == target &&
                     in.clickMsg == msg && now - in.clickTime <= kDoubleClickMs &&
                     std::abs(screen.x - in.clickPos.x) <= kDoubleClickBox / 2 &&
                     std::abs(screen.y - in.clickPos.y) <= kDoubleClickBox / 2;
    in.clickWasDouble = dbl;
    in.clickWindow = target;
    in.clickMsg = msg;
    in.clickTime = now;
    in.clickPos = screen;
    if (dbl) msg = base + 2;
  }
  if (hit == HTCLIENT || capture) {
    RECT cr = ClientScreenRectLocked(*w);
    POINT c = MirroredLocked(*w) ? POINT{cr.right - screen.x, screen.y - cr.top}
                                 : POINT{screen.x - cr.left, screen.y - cr.top};
    WPARAM keys = MouseKeysLocked();
    PostInputLocked(target, msg, keys, MAKELPARAM(c.x, c.y));
  } else {
    // The client and non-client button messages run in the same order, so a fixed offset converts
    // them: WM_RBUTTONDOWN 0x0204 - 0x0201 + 0x00A1 gives 0x00A4, WM_NCRBUTTONDOWN.
    const UINT nc = msg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
    PostInputLocked(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  }
}

// The wheel goes to the focus window like a key, and to the window under the pointer only when
// there is no focus.
void InputWheel(int delta, POINT screen) {
  HWND target, active;
  {
    auto self = SelfRef();
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    KeyTargetsLocked(*self, &target, &active);
  }
  LRESULT hit;
  if (!target) target = HitWindow(screen, &hit);
  if (!target) return;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  In().cursor = screen;
  // The casts keep the sign in 16 bits: a delta of -120 is stored as 0xFF88 in the high word. The
  // position stays in screen coordinates.
  PostInputLocked(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeysLocked(), static_cast<WORD>(static_cast<short>(delta))),
                  MAKELPARAM(screen.x, screen.y));
}

// Updates the async state, tries the hot keys, and otherwise queues a key message. The sync state
// is left to OnInputTakenLocked, when the thread takes that message.
void InputKey(BYTE vk, BYTE scan, DWORD flags) {
  const bool up = (flags & KEYEVENTF_KEYUP) != 0;
  auto self = SelfRef();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  HWND focus, active;
  KeyTargetsLocked(*self, &focus, &active);
  Input& in = In();
  // Read before the state changes below. It tells a first press from auto-repeat, for MOD_NOREPEAT
  // and for bit 30 of lParam.
  const bool wasDown = (in.async[vk] & 0x80) != 0;
  auto setAsync = [&](int k, bool d) {
    if (d) {
      if (!(in.async[k] & 0x80)) in.async[k] ^= 0x01;
      in.async[k] |= 0x80;
    } else {
      in.async[k] &= ~0x80;
    }
  };
  setAsync(vk, !up);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) setAsync(VK_SHIFT, !up);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) setAsync(VK_CONTROL, !up);
  if (vk == VK_LMENU || vk == VK_RMENU) setAsync(VK_MENU, !up);
  const bool alt = (in.async[VK_MENU] & 0x80) != 0;
  const bool ctrl = (in.async[VK_CONTROL] & 0x80) != 0;
  if (!up) {
    UINT mods = (alt ? MOD_ALT : 0) | (ctrl ? MOD_CONTROL : 0) | ((in.async[VK_SHIFT] & 0x80) ? MOD_SHIFT : 0) |
                (((in.async[VK_LWIN] | in.async[VK_RWIN]) & 0x80) ? MOD_WIN : 0);
    for (const HotKey& k : in.hotKeys) {
      // Modifiers must match exactly, so Ctrl+Shift+K does not fire a hot key for Ctrl+K.
      if (k.vk == vk && (k.mods & ~MOD_NOREPEAT) == mods) {
        // A suppressed repeat is still swallowed: the window gets neither WM_HOTKEY nor a key
        // message for it.
        if ((k.mods & MOD_NOREPEAT) && wasDown) return;
        if (k.hwnd) {
          PostInputLocked(k.hwnd, WM_HOTKEY, static_cast<WPARAM>(k.id), MAKELPARAM(mods, vk));
        } else if (auto ts = ThreadLocked(k.thread)) {
          Posted p;
          p.msg = MSG{nullptr, WM_HOTKEY, static_cast<WPARAM>(k.id), MAKELPARAM(mods, vk),
                      static_cast<DWORD>(zv::clock::NowTicks()), in.cursor, 0};
          ts->input.push_back(p);
          WakeLocked(*ts);
        }
        // The first match consumes the press. The release is not checked against hot keys and goes
        // to the target as usual.
        return;
      }
    }
  }
  HWND target = focus ? focus : active;
  if (!target) return;
  // Ctrl with Alt is left out because AltGr arrives that way and types characters. VK_MENU is
  // named itself because alt is already false when its release gets here. Keys without a focus
  // window go to the active window as system keys.
  const bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU || (!focus && active);
  UINT msg = sys ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
  // lParam holds the repeat count 1, the scan code from bit 16, extended at 24, Alt at 29,
  // previously down at 30 and release at 31. Releasing Enter with scan code 0x1C gives 0xC01C0001.
  DWORD l = 1u | (static_cast<DWORD>(scan) << 16);
  if (flags & KEYEVENTF_EXTENDEDKEY) l |= 1u << 24;
  if (alt) l |= 1u << 29;
  if (up || wasDown) l |= 1u << 30;
  if (up) l |= 1u << 31;
  PostInputLocked(target, msg, vk, static_cast<LPARAM>(l));
}

// Delivers a finished character directly, without a key message, TranslateMessage or any change of
// key state.
void InputChar(char16_t c) {
  auto self = SelfRef();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  HWND focus, active;
  KeyTargetsLocked(*self, &focus, &active);
  HWND target = focus ? focus : active;
  if (target) PostInputLocked(target, WM_CHAR, c, 1);
}

void InputFocus(HWND top, bool gained) {
  if (gained)
    SetForegroundWindow(top);
  else if (GetActiveWindow() == top)
    SetActiveImpl(nullptr, false);
}

// Posted as a system command, so the window closes on its own thread and its procedure can still
// refuse.
void InputClose(HWND top) { PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0); }

void InputScreenSize(int width, int height) {
  // The settings are stored before the windows are told, so a WM_DISPLAYCHANGE handler that reads
  // them gets the new size.
  zv::settings::Set(zv::screen::kWidthSetting, std::to_string(width));
  zv::settings::Set(zv::screen::kHeightSetting, std::to_string(height));
  std::vector<HWND> top;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    top = s.topLevel;
  }
  // Walks a copy of the list without the lock, since handlers may open or close windows.
  for (HWND t : top) SendNotifyMessageW(t, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

}  // namespace zv::wm

using namespace zv::wm;

BOOL GetCursorPos(POINT* lpPoint) {
  if (!lpPoint) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  *lpPoint = In().cursor;
  return TRUE;
}

// Takes the same path as a real move, so the position is clipped and the window under it gets its
// hit test, cursor and move messages.
BOOL SetCursorPos(int X, int Y) {
  InputPointerMove(POINT{X, Y});
  return TRUE;
}

// A null rectangle lifts the clip. Otherwise a cursor outside the new rectangle is moved in at
// once, after the lock is released because InputPointerMove takes it again.
BOOL ClipCursor(const RECT* lpRect) {
  POINT now;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Input& in = In();
    in.clipped = lpRect != nullptr;
    if (lpRect) in.clip = *lpRect;
    now = in.cursor;
  }
  if (lpRect) {
    POINT kept;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      kept = ClipLocked(now);
    }
    if (kept.x != now.x || kept.y != now.y) InputPointerMove(kept);
  }
  return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect) {
  if (!lpRect) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Without a clip, the whole screen is reported.
  const Input& in = In();
  *lpRect = in.clipped ? in.clip : RECT{0, 0, zv::screen::Width(), zv::screen::Height()};
  return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  HCURSOR old = In().current;
  In().current = hCursor;
  return old;
}

HCURSOR GetCursor() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return In().current;
}

// The count starts at 0 and the cursor shows while it is not negative. Two hides and one show
// leave -1, still hidden.
int ShowCursor(BOOL bShow) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return bShow ? ++In().showCount : --In().showCount;
}

BOOL GetCursorInfo(PCURSORINFO pci) {
  // The caller must fill in cbSize beforehand; a wrong size fails without touching the structure.
  if (!pci || pci->cbSize != sizeof(CURSORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  const Input& in = In();
  pci->flags = in.showCount >= 0 ? CURSOR_SHOWING : 0;
  pci->hCursor = in.current;
  pci->ptScreenPos = in.cursor;
  return TRUE;
}

// Only the predefined ids in these two ranges succeed, and only with a null instance. Named
// cursors and those in a module fail with ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (!hInstance && IS_INTRESOURCE(lpCursorName)) {
    const auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    if ((id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32651)) return StockCursor(id);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // A resource id is a number carried in the pointer, so the cast needs no text conversion.
  if (IS_INTRESOURCE(lpCursorName)) return LoadCursorW(hInstance, reinterpret_cast<LPCWSTR>(lpCursorName));
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Answers from the sync state, as of the last input taken. A key both down and toggled gives
// 0x8001, which is negative as a SHORT.
SHORT GetKeyState(int nVirtKey) {
  if (nVirtKey < 0 || nVirtKey > 255) return 0;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  const BYTE b = In().sync[nVirtKey];
  return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

// Answers from the async state, so a key counts as down before its message has been taken. Only
// the high bit is reported.
SHORT GetAsyncKeyState(int vKey) {
  if (vKey < 0 || vKey > 255) return 0;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return static_cast<SHORT>((In().async[vKey] & 0x80) ? 0x8000 : 0);
}

// Copies the sync state. The caller's buffer must hold 256 bytes.
BOOL GetKeyboardState(BYTE* lpKeyState) {
  if (!lpKeyState) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::copy(In().sync, In().sync + 256, lpKeyState);
  return TRUE;
}

void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR) { InputKey(bVk, bScan, dwFlags); }

UINT MapVirtualKeyW(UINT uCode, UINT uMapType) {
  // Scan codes of the US layout (set 1) for the keys the system presses.
  static const struct {
    BYTE vk, scan;
  } kScans[] = {{VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F},   {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
                {VK_SHIFT, 0x2A},  {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_F1, 0x3B},     {VK_NUMLOCK, 0x45},
                {VK_HOME, 0x47},   {VK_UP, 0x48},   {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},   {VK_RIGHT, 0x4D},
                {VK_END, 0x4F},    {VK_DOWN, 0x50}, {VK_NEXT, 0x51},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53}};
  // One table serves both directions, so VK_UP gives 0x48 and 0x48 gives VK_UP. Keys not listed,
  // letters among them, give 0.
  if (uMapType == 0) {  // MAPVK_VK_TO_VSC
    for (const auto& k : kScans)
      if (k.vk == uCode) return k.scan;
    return 0;
  }
  if (uMapType == 1) {  // MAPVK_VSC_TO_VK
    for (const auto& k : kScans)
      if (k.scan == uCode) return k.vk;
    return 0;
  }
  return 0;
}

namespace {

// The character of a key on the US layout, or 0.
WCHAR UsChar(UINT vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Letter key codes equal the capital letters, so Ctrl+C is 'C' - 'A' + 1 = 3.
    if (ctrl) return static_cast<WCHAR>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out: with both on, the letter is small.
    const bool upper = shift != caps;
    return static_cast<WCHAR>(upper ? vk : vk - 'A' + 'a');
  }
  // Handled before the digits and punctuation, so that Ctrl+5 gives no character rather than a 5.
  if (ctrl) {
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_RETURN) return 0x0A;
    if (vk == VK_BACK) return 0x7F;
    return 0;
  }
  if (vk >= '0' && vk <= '9') {
    // Indexed by the digit on the key: Shift+2 takes entry 2, '@'.
    static const char kShifted[] = ")!@#$%^&*(";
    return static_cast<WCHAR>(shift ? kShifted[vk - '0'] : vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE:
      return u' ';
    case VK_RETURN:
      return u'\r';
    case VK_BACK:
      return 0x08;
    case VK_TAB:
      return u'\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_OEM_1:
      return shift ? u':' : u';';
    case VK_OEM_PLUS:
      return shift ? u'+' : u'=';
    case VK_OEM_COMMA:
      return shift ? u'<' : u',';
    case VK_OEM_MINUS:
      return shift ? u'_' : u'-';
    case VK_OEM_PERIOD:
      return shift ? u'>' : u'.';
    case VK_OEM_2:
      return shift ? u'?' : u'/';
    case VK_OEM_3:
      return shift ? u'~' : u'`';
    case VK_OEM_4:
      return shift ? u'{' : u'[';
    case VK_OEM_5:
      return shift ? u'|' : u'\\';
    case VK_OEM_6:
      return shift ? u'}' : u']';
    case VK_OEM_7:
      return shift ? u'"' : u'\'';
    case VK_MULTIPLY:
      return u'*';
    case VK_ADD:
      return u'+';
    case VK_SUBTRACT:
      return u'-';
    case VK_DECIMAL:
      return u'.';
    case VK_DIVIDE:
      return u'/';
    default:
      return 0;
  }
}

}  // namespace

BOOL TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift, caps, ctrl, alt;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    const Input& in = In();
    // The sync state matches the key message being translated. The async state may already show
    // Shift released.
    shift = (in.sync[VK_SHIFT] & 0x80) != 0;
    caps = (in.sync[VK_CAPITAL] & 0x01) != 0;
    ctrl = (in.sync[VK_CONTROL] & 0x80) != 0;
    alt = (in.sync[VK_MENU] & 0x80) != 0;
  }
  // Ctrl together with Alt is treated as AltGr, so the plain character results and not a control
  // code.
  const WCHAR c = UsChar(static_cast<UINT>(lpMsg->wParam), shift, caps, ctrl && !alt);
  if (!c) return FALSE;
  const UINT msg = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  return PostMessageW(lpMsg->hwnd, msg, c, lpMsg->lParam);
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT e) {
  if (!e || e->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Input& in = In();
  // A query changes no tracking; the answer is written back into the caller's structure.
  if (e->dwFlags & TME_QUERY) {
    e->dwFlags = in.tracked ? in.trackFlags : 0;
    e->hwndTrack = in.tracked;
    e->dwHoverTime = HOVER_DEFAULT;
    return TRUE;
  }
  if (!LiveLocked(e->hwndTrack)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (e->dwFlags & TME_CANCEL) {
    if (in.tracked == e->hwndTrack) {
      in.trackFlags &= ~(e->dwFlags & (TME_LEAVE | TME_HOVER));
      // The window stays tracked while the other request is still open.
      if (!in.trackFlags) in.tracked = nullptr;
    }
    if ((e->dwFlags & TME_HOVER) && in.hoverWindow == e->hwndTrack) in.hoverWindow = nullptr;
    return TRUE;
  }
  if (in.lastOver != e->hwndTrack) {
    // The pointer is not over the window: it has left already.
    if (e->dwFlags & TME_LEAVE) PostInputLocked(e->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  if (e->dwFlags & (TME_LEAVE | TME_HOVER)) {
    // Flags left from another window must not carry over. For the same window, a new request adds
    // to those already open.
    if (in.tracked != e->hwndTrack) in.trackFlags = 0;
    in.tracked = e->hwndTrack;
    in.trackFlags |= e->dwFlags & (TME_LEAVE | TME_HOVER);
  }
  if (e->dwFlags & TME_HOVER) {
    in.hoverWindow = e->hwndTrack;
    // Zero and HOVER_DEFAULT both mean 400 ms.
    in.hoverTime = e->dwHoverTime == HOVER_DEFAULT || e->dwHoverTime == 0 ? 400 : e->dwHoverTime;
    in.hoverDue = zv::clock::NowTicks() + in.hoverTime;
    in.hoverPos = in.cursor;
  }
  return TRUE;
}

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  const DWORD tid = GetCurrentThreadId();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (hWnd && !LiveLocked(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (const HotKey& k : In().hotKeys) {
    // Refused if the combination is taken by anyone, MOD_NOREPEAT aside, or if the id is in use
    // for the same window. Without a window, ids are separate for each thread.
    if ((k.vk == vk && (k.mods & ~MOD_NOREPEAT) == (fsModifiers & ~MOD_NOREPEAT)) ||
        (k.hwnd == hWnd && k.id == id && (hWnd || k.thread == tid))) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  In().hotKeys.push_back(HotKey{hWnd, id, fsModifiers, vk, tid});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
  const DWORD tid = GetCurrentThreadId();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto& k = In().hotKeys;
  // Uses the same identity as registration, so a thread cannot remove a windowless hot key of
  // another thread.
  auto it = std::find_if(k.begin(), k.end(),
                         [&](const HotKey& x) { return x.hwnd == hWnd && x.id == id && (hWnd || x.thread == tid); });
  if (it == k.end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  k.erase(it);
  return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }

// Sends WM_NCHITTEST to windows, so it must not be called with the lock held.
HWND WindowFromPoint(POINT Point) {
  LRESULT hit;
  return HitWindow(Point, &hit);
}

// Point is in the parent's client coordinates. Only direct children are tested, in list order, and
// no style is checked, so hidden and disabled ones count. The parent itself is returned where no
// child lies, and null outside its client area.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* p = LiveLocked(hWndParent);
  if (!p) return nullptr;
  RECT c = ClientScreenRectLocked(*p);
  POINT sp = MirroredLocked(*p) ? POINT{c.right - Point.x, c.top + Point.y} : POINT{c.left + Point.x, c.top + Point.y};
  if (!ContainsPoint(c, sp)) return nullptr;
  for (HWND h : p->children) {
    Window* w = LiveLocked(h);
    if (w && ContainsPoint(WindowScreenRectLocked(*w), sp)) return h;
  }
  return hWndParent;
}
