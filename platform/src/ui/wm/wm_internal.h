// The window manager's own state: windows, classes and the thread queues.
//
// One mutex (State::mu) guards everything here. It is never held while a
// window procedure, a hook or a timer procedure runs: code copies what it
// needs, lets go, and calls.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/winuser.h"
#include "ui/wm/update_region.h"
#include "ui/wm/window_table.h"

namespace zv::wm {

// Window texts longer than this are refused.
inline constexpr size_t kMaxText = size_t{1} << 20;
// Sends nested deeper than this on one thread fail.
inline constexpr int kMaxSendDepth = 256;

struct Class {
  std::u16string name;
  ATOM atom = 0;
  HINSTANCE instance = nullptr;
  UINT style = 0;
  WNDPROC proc = nullptr;
  bool unicode = true;
  int clsExtra = 0;
  int wndExtra = 0;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menuName = nullptr;  // an ordinal, or points into menuNameText
  std::u16string menuNameText;
  std::vector<BYTE> extra;
  int windows = 0;
  bool system = false;  // registered by the platform, found for any instance
};

enum class Life { kCreating, kAlive, kDestroying, kGone };

struct Surface;

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<Class> cls;
  DWORD thread = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::u16string text;
  WNDPROC proc = nullptr;
  bool unicode = true;
  HWND parent = nullptr;  // null: top-level (the desktop's child)
  HWND owner = nullptr;
  bool messageOnly = false;
  std::vector<HWND> children;  // z-order, topmost first
  // GetDlgItem's index of the children: (id, child) sorted by id, the
  // children of one id in z-order. Rebuilt when asked after `children` or a
  // child's id changed (ChildrenChangedLocked).
  std::vector<std::pair<int, HWND>> idIndex;
  bool idIndexStale = true;
  RECT rc{};                   // window rectangle in the parent's client coordinates
  RECT nc{};                   // client insets: left, top, right, bottom
  RECT normal{};               // the rectangle to restore from minimized or maximized
  bool haveNormal = false;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::u16string, HANDLE>> props;
  Life life = Life::kCreating;
  bool destroySent = false;
  // Painting.
  UpdateRegion update;  // client coordinates
  bool erase = false;
  bool ncPaint = false;
  bool internalPaint = false;
  std::shared_ptr<Surface> surface;  // top-level windows
  // Input.
  HCURSOR cursor = nullptr;
  // The caption is drawn active (DefWindowProc's WM_NCACTIVATE).
  bool ncActive = false;
  // SetWindowContextHelpId.
  DWORD helpId = 0;
  // The window's rectangle and its client rectangle on the screen as worked
  // out at geometryEpoch `screenEpoch` (WindowScreenRectLocked).
  uint64_t screenEpoch = 0;
  RECT screenWindow{};
  RECT screenClient{};
};

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool unicode = true;
  struct ThreadState* sender = nullptr;  // null for notifications
  std::shared_ptr<struct ThreadState> senderRef;
  LRESULT result = 0;
  bool done = false;
};

struct Posted {
  MSG msg{};
  bool unicode = true;
  bool rawAnsiByte = false;  // wParam is one byte of a double-byte character
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  uint64_t due = 0;
  uint64_t seq = 0;
  TIMERPROC proc = nullptr;
};

struct ThreadState {
  DWORD tid = 0;
  std::condition_variable cv;
  // Counts wake-ups, so that a waiter can spin briefly before sleeping.
  std::atomic<uint32_t> wakeups{0};
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<Posted> posted;
  std::deque<Posted> input;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  HWND active = nullptr;
  HWND focus = nullptr;
  // An ANSI WM_CHAR lead byte posted to a window of the thread, waiting for
  // its trail byte.
  HWND leadWindow = nullptr;
  BYTE leadByte = 0;
  DWORD lastTime = 0;
  POINT lastPos{};
};

struct State {
  std::mutex mu;
  WindowTable<Window> windows;
  std::vector<HWND> topLevel;  // z-order, topmost first
  std::vector<std::shared_ptr<Class>> classes;
  std::map<DWORD, std::shared_ptr<ThreadState>> threads;
  uint32_t nextHandle = 0;
  ATOM nextAtom = 0xC000;
  uint64_t timerSeq = 0;
  HWND foreground = nullptr;
  HWND capture = nullptr;
  // How many windows of the table each owner has (Window::owner), so that a
  // window that owns none is destroyed without a look through all windows.
  std::unordered_map<HWND, uint32_t> ownedCount;
  // Goes up whenever a window's place on the screen may have changed: its
  // rectangle, client insets, parent, extended style (mirroring) or life, or
  // the table of windows. Screen rectangles worked out at one value hold
  // until it goes up.
  uint64_t geometryEpoch = 1;
};

// The window manager's own calls of its most used look-ups bind inside the
// library (no call through the procedure linkage table), while the library
// still exports them.
#if defined(platform_EXPORTS) && defined(__GNUC__)
#define ZV_WM_BOUND __attribute__((visibility("protected")))
#else
#define ZV_WM_BOUND
#endif

// Thread-local state of the window manager, read on every message: the
// library is loaded with the program (never later, never unloaded), so its
// thread-local variables sit at fixed offsets from the thread pointer.
#if defined(platform_EXPORTS) && defined(__GNUC__)
#define ZV_WM_TLS __attribute__((tls_model("initial-exec")))
#else
#define ZV_WM_TLS
#endif

namespace detail {
// The state once made (by MakeState, on the first call of S()).
extern std::atomic<State*> g_state;
ZV_WM_BOUND State& MakeState();
}  // namespace detail

// The state (made on first use, never destroyed: windows are asked about
// during exit too).
ZV_NO_COVERAGE inline State& S() {
  State* s = detail::g_state.load(std::memory_order_acquire);
  return s ? *s : detail::MakeState();
}

// After a change to what a window's screen rectangles are worked out from.
inline void GeometryChangedLocked(State& s) { ++s.geometryEpoch; }

// The desktop's handle (a fixed value below the first window handle).
HWND Desktop();

// Under S().mu.
ZV_WM_BOUND std::shared_ptr<Window> FindLocked(HWND h);
// A live window (creating, alive or being destroyed) or null. Asked on
// nearly every call, often for each child of a window: built into callers.
ZV_NO_COVERAGE ZV_TABLE_INLINE inline Window* LiveLocked(HWND h) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  Window* w = v > 0xFFFFFFFFu ? nullptr : S().windows.Get(static_cast<uint32_t>(v));
  return w && w->life != Life::kGone ? w : nullptr;
}
ZV_WM_BOUND RECT WindowScreenRectLocked(const Window& w);
ZV_WM_BOUND RECT ClientScreenRectLocked(const Window& w);
// A right-to-left window: its client area and its whole window (frame,
// caption and scroll bars too) are laid out mirrored, and GetDC and
// GetWindowDC answer mirrored DCs.
inline bool MirroredLocked(const Window& w) { return (w.exStyle & WS_EX_LAYOUTRTL) != 0; }
// The same rectangles of a child of `parent`, given the parent's client
// rectangle on the screen (what walking up from the child finds).
inline RECT ChildScreenRect(const Window& w, const Window& p, const RECT& pc) {
  if (MirroredLocked(p))
    return RECT{pc.right - w.rc.right, pc.top + w.rc.top, pc.right - w.rc.left, pc.top + w.rc.bottom};
  return RECT{pc.left + w.rc.left, pc.top + w.rc.top, pc.left + w.rc.right, pc.top + w.rc.bottom};
}
inline RECT ClientOfScreenRect(const Window& w, const RECT& r) {
  const LONG left = MirroredLocked(w) ? w.nc.right : w.nc.left;
  const LONG right = MirroredLocked(w) ? w.nc.left : w.nc.right;
  RECT c{r.left + left, r.top + w.nc.top, r.right - right, r.bottom - w.nc.bottom};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}
bool IsChildLocked(HWND parent, HWND h);
// After the window's children, their order or a child's id changed.
inline void ChildrenChangedLocked(Window& w) { w.idIndexStale = true; }
HWND RootLocked(HWND h);
std::shared_ptr<ThreadState> ThreadLocked(DWORD tid);

// The calling thread's queue (made on first use).
ZV_WM_BOUND ThreadState& Self();
std::shared_ptr<ThreadState> SelfRef();

// Calls a window procedure of the given form with a message of the given
// form, converting text messages through the ANSI code page as needed.
ZV_WM_BOUND LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND h, UINT msg, WPARAM w, LPARAM l, bool msgUnicode);
// What GetWindowLongPtr(GWLP_WNDPROC) answers for a procedure of a form.
WNDPROC ProcFor(WNDPROC proc, bool procUnicode, bool askerUnicode);
// The procedure and form behind a value from ProcFor (or a plain procedure,
// taken as of the form `defaultUnicode`).
void ResolveProc(WNDPROC value, bool defaultUnicode, WNDPROC* proc, bool* unicode);

// Delivers a message on the calling thread (the window must be of it).
LRESULT Deliver(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode);
// The same with the window's procedure and its form, as just found.
ZV_WM_BOUND LRESULT DeliverTo(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode, WNDPROC proc, bool procUnicode);
ZV_WM_BOUND LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode);

// Classes (wm_classes.cpp).
std::shared_ptr<Class> FindClassLocked(LPCWSTR name, HINSTANCE instance);
// Registers a class of the platform (controls, dialogs): found for any
// instance after the instance's own classes and the global ones.
ATOM RegisterSystemClass(const WNDCLASSEXW& wc);

HWND CreateImpl(DWORD ex, LPCWSTR className, LPCWSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                HMENU menu, HINSTANCE instance, LPVOID param, bool unicode);

// Window manager actions used across files.
BOOL SetWindowPosImpl(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
HWND SetActiveImpl(HWND h, bool mouse);
HWND SetFocusImpl(HWND h);
void ReleaseCaptureOf(HWND h);
void ForgetWindowLocked(Window& w);  // input and timer state of a window going away
void WakeLocked(ThreadState& ts);
// Waits (the lock held on entry and return) until woken or `timeout` passed;
// spins a little first, as the answer to a send usually comes at once.
void WaitLocked(ThreadState& ts, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout);

// Hooks (platform/src/hooks.cpp): the thread's WH_CBT chain.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);
bool HaveCbtHooks();

// Text messages of window classes (list boxes, combo boxes, edit controls)
// that carry strings and must be converted between ANSI and Unicode:
//   kInString  lParam points to a terminated string;
//   kOutString wParam is the buffer's size in characters, lParam the buffer,
//              the answer the characters copied.
//   kIndexedOutString wParam is an item's index, lParam a buffer as large as
//              the item's text (the `companion` message gives its length);
//   kIndexedLength the length of an item's text (wParam its index;
//              `companion` copies the text).
// `carries`, when given, tells whether the message carries text for the
// window it is sent to (owner-drawn lists without strings keep data there).
enum class TextKind { kNone, kInString, kOutString, kIndexedOutString, kIndexedLength };
void RegisterTextMessage(UINT msg, TextKind kind);
void RegisterTextMessage(UINT msg, TextKind kind, UINT companion, bool (*carries)(HWND));

// The non-client painter: called for WM_NCPAINT by DefWindowProc (none yet).
using NonClientPainter = void (*)(HWND h, HDC windowDc);
void SetNonClientPainter(NonClientPainter painter);
NonClientPainter GetNonClientPainter();

// The scroll bars of windows with WS_HSCROLL or WS_VSCROLL
// (controls/scrollbar.cpp): DefWindowProc paints them in WM_NCPAINT and
// gives them the messages of a press on them and of its tracking (true:
// taken, the answer in *result).
void PaintWindowScrollBars(HWND h, HDC windowDc);
bool WindowScrollBarMessage(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* result);

// Non-client insets of a style at the screen's dpi (DefWindowProc's
// WM_NCCALCSIZE and AdjustWindowRectEx), from the system metrics.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// The caption's height of a window with WS_CAPTION at the screen's dpi
// (SM_CYCAPTION, SM_CYSMCAPTION for tool windows).
int CaptionHeight(DWORD exStyle);
// The frame's width of a style (SM_CXFRAME, SM_CXDLGFRAME, SM_CXBORDER).
int FrameWidth(DWORD style, DWORD exStyle);
// The client and static edges' width (SM_CXEDGE, SM_CXBORDER).
int EdgeWidth(DWORD exStyle);

// WM_GETMINMAXINFO: whether a style's window is held to the tracking sizes
// (WS_THICKFRAME, or overlapped), the answer before the window's own, the
// window's answer (sent on the calling thread) and the clamp of a size.
bool SizedByMinMaxInfo(DWORD style);
MINMAXINFO DefaultMinMaxInfo(DWORD style, DWORD exStyle);
MINMAXINFO AskMinMaxInfo(HWND h, DWORD style, DWORD exStyle);
void ClampToMinMax(const MINMAXINFO& m, int* cx, int* cy);

// Where the parts of a window's non-client area lie, in window coordinates
// (0, 0 the window's top left). Empty rectangles for the parts a style has
// not: the caption bar (WS_CAPTION), the system menu's icon (WS_SYSMENU,
// not for tool windows or WS_EX_DLGMODALFRAME), the close box (WS_SYSMENU),
// the minimize and maximize boxes, and the "?" box (WS_EX_CONTEXTHELP,
// only without a minimize or maximize box).
struct NonClientLayout {
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT window{};
  int frameWidth = 0;
  RECT inside{};  // inside the frame
  RECT caption{};
  RECT icon{};
  RECT close{};
  RECT maxBox{};
  RECT minBox{};
  RECT help{};
  LONG textRight = 0;  // the caption's text ends here
  // Filled by NonClientLayoutOf. For a mirrored frame every rectangle is in
  // the mirrored window coordinates of its window DC (x from the right).
  bool mirrored = false;
  RECT client{};
  bool active = false;
  bool hasText = false;
};
// Sends WM_HELP about a window (HELPINFO_WINDOW: its id, handle, help
// context and the pointer's screen position).
void SendHelpAbout(HWND about, POINT mouse);

// The caption button (HTCLOSE, HTHELP ...) held down by the pointer now
// on a window, else HTNOWHERE.
int PressedCaptionButton(HWND h);
NonClientLayout LayoutNonClient(DWORD style, DWORD exStyle, int width, int height);
bool NonClientLayoutOf(HWND h, NonClientLayout* out);

// Paint bookkeeping (wm_paint.cpp).
void InvalidateLocked(Window& w, const RECT* rc, bool erase, bool children);
// The whole window, its frame and every visible descendant with theirs, the
// parents' WS_CLIPCHILDREN notwithstanding: what a window that comes into
// sight (or a top-level window on a new surface) has to draw.
void InvalidateTreeLocked(Window& w);
bool NeedsPaintLocked(const Window& w);
// Tells the present port what happened to a top-level window.
void NotifyShownLocked(Window& w);
void NotifyMovedLocked(Window& w);
void NotifyHiddenLocked(Window& w);

// Input (wm_input.cpp).
void DropHotKeysLocked(HWND h);
void OnInputTakenLocked(const MSG& m);
// Whether the Alt key was pressed and released with nothing else between
// (the last key taken from the queue was its release); forgets it.
bool TakeAltPressedAlone();
// Queues WM_MOUSEHOVER for a window of the thread whose hover time is up.
void CheckHoverLocked(ThreadState& me);

// The caret (wm_caret.cpp): taken off a window while it paints, and put back.
void CaretBeforePaint(HWND h);
void CaretAfterPaint(HWND h);
// Forgets the thread's caret when its window goes away.
void CaretWindowGone(HWND h);

// Window device contexts (wm_paint.cpp): GetDC and ReleaseDC of windows.
// A window DC (client false) of a right-to-left window is mirrored when
// `mirrorFrame`; painters that place what they draw in the window's own
// unmirrored coordinates (the menu bar) ask for it unmirrored.
HDC WindowDcFor(HWND h, bool client, bool mirrorFrame = false);
// Marks the open window DCs of windows not shown as painting nothing, and
// the others as painting (after a window was shown, hidden or moved to
// another parent).
void RefreshDcsShownLocked();
bool ReleaseWindowDc(HDC dc);
// Shows what a window DC holds on its window's surface, the DC kept (as its
// release does); false for any other DC.
bool ShowWindowDc(HDC dc);

// Message spies (the test driver): called on the delivering thread before
// each window procedure, outside the window manager's lock.
using SpyCallback = void (*)(void* context, HWND h, UINT msg, WPARAM w, LPARAM l);
void AddSpy(SpyCallback callback, void* context);
void RemoveSpy(void* context);

// A filter of the calling thread (a menu loop): DispatchMessage hands it the
// key and mouse messages first; those it answers true for go no further.
using InputFilter = bool (*)(const MSG& m);
void SetThreadInputFilter(InputFilter filter);

// Sent by SetForegroundWindow to a window of another thread: that thread
// makes the window active.
inline constexpr UINT kActivateMessage = 0x0399u;
// Sent by a click handed in from another thread: the window's thread asks
// WM_MOUSEACTIVATE and activates (wParam the top-level window, lParam as
// WM_MOUSEACTIVATE's).
inline constexpr UINT kMouseActivateMessage = 0x039Au;

}  // namespace zv::wm
