// Windows: handles, creation and destruction, the tree, geometry, window
// data, texts and properties.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "ui/menu/menu_internal.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "ui/wm/wm_internal.h"
#include "window_foreign.h"

namespace zv::wm {

// Handles: multiples of 4 from here up, below 2^31, one after another; a
// value comes round again only after the whole range is used.
constexpr uint32_t kFirstHandle = 0x00020000u;
constexpr uint32_t kLastHandle = 0x7FFFFFFCu;
// Lies below kFirstHandle, so NewHandleLocked cannot give it to a window; code that must accept
// the desktop compares with this value instead of looking in the table.
constexpr uintptr_t kDesktopHandle = 0x00010010u;

namespace detail {

std::atomic<State*> g_state{nullptr};

State& MakeState() {
  static State* s = new State;  // never destroyed: windows are asked about during exit too
  g_state.store(s, std::memory_order_release);
  return *s;
}

}  // namespace detail

HWND Desktop() { return reinterpret_cast<HWND>(kDesktopHandle); }

namespace {

// Handles wider than 32 bits turn into 0, which is no window's key, instead of being cut:
// 0x100020000 would otherwise match window 0x20000.
ZV_NO_COVERAGE uint32_t Key(HWND h) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}

// Hands out 0x20000, 0x20004 and so on, and starts over after 0x7FFFFFFC. After a wrap some values
// may still belong to long-lived windows, so those in the table are skipped. The handle is not
// reserved: the caller must put the window in the table under the same lock.
uint32_t NewHandleLocked() {
  State& s = S();
  if (s.nextHandle == 0) s.nextHandle = kFirstHandle;
  for (;;) {
    uint32_t h = s.nextHandle;
    s.nextHandle = h >= kLastHandle ? kFirstHandle : h + 4;
    if (!s.windows.Contains(h)) return h;
  }
}

// A holder whose end ends the thread's windows and queue.
struct ThreadHolder {
  std::shared_ptr<ThreadState> ts;
  ~ThreadHolder();
};
ZV_WM_TLS thread_local ThreadHolder t_holder;

}  // namespace

// Needs the lock. The shared pointer handed back keeps the Window object in memory even after the
// window is removed from the table; its life field tells whether it is still a window.
ZV_NO_COVERAGE std::shared_ptr<Window> FindLocked(HWND h) {
  uint32_t k = Key(h);
  if (!k) return nullptr;
  const std::shared_ptr<Window>* w = S().windows.Find(k);
  if (!w || (*w)->life == Life::kGone) return nullptr;
  return *w;
}

std::shared_ptr<ThreadState> ThreadLocked(DWORD tid) {
  auto& m = S().threads;
  auto it = m.find(tid);
  return it == m.end() ? nullptr : it->second;
}

// Makes and registers the calling thread's state on first use. It takes the lock then, and the
// mutex is not recursive, so a function that needs the state fetches it before locking. The
// thread-local pointer itself needs no lock.
std::shared_ptr<ThreadState> SelfRef() {
  if (!t_holder.ts) {
    auto ts = std::make_shared<ThreadState>();
    ts->tid = GetCurrentThreadId();
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    s.threads[ts->tid] = ts;
    t_holder.ts = ts;
  }
  return t_holder.ts;
}

// Without a reference taken: the thread's own state lives as long as it.
ThreadState& Self() {
  if (!t_holder.ts) SelfRef();
  return *t_holder.ts;
}

// The count goes up before the notice: WaitLocked compares counts and so learns of a wake-up that
// came while it was not yet sleeping.
void WakeLocked(ThreadState& ts) {
  ts.wakeups.fetch_add(1, std::memory_order_release);
  ts.cv.notify_all();
}

// Called with the lock held and returns with it held, but gives it up meanwhile. It first yields
// up to 200 times, which answers quick wake-ups without putting the thread to sleep, then sleeps
// for at most `timeout`. A timeout, a wake-up and a spurious return look alike, so the caller has
// to check its condition again.
void WaitLocked(ThreadState& ts, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout) {
  const uint32_t seen = ts.wakeups.load(std::memory_order_acquire);
  lock.unlock();
  for (int i = 0; i < 200; ++i) {
    if (ts.wakeups.load(std::memory_order_acquire) != seen) break;
    std::this_thread::yield();
  }
  lock.lock();
  // A wake-up between the end of the loop and taking the lock has already sent its notice; without
  // this check the wait would sleep through it until the timeout.
  if (ts.wakeups.load(std::memory_order_acquire) != seen) return;
  ts.cv.wait_for(lock, timeout);
}

namespace {

void UnlinkLocked(Window& w) {
  State& s = S();
  if (w.parent) {
    if (Window* p = LiveLocked(w.parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
      ChildrenChangedLocked(*p);
    }
  } else {
    auto& t = s.topLevel;
    t.erase(std::remove(t.begin(), t.end(), w.handle), t.end());
  }
}

// The entry goes when its count reaches zero, so DestroyWindow can tell from a plain look-up that
// a window owns nothing and skip the walk through the table.
void DropOwnedLocked(State& s, HWND owner) {
  auto it = s.ownedCount.find(owner);
  if (it != s.ownedCount.end() && --it->second == 0) s.ownedCount.erase(it);
}

// Ends a window without sending messages. Unlinking needs the parent and the handle, so it comes
// early; the table entry goes last, since erasing it may free the Window and w must not be used
// afterwards.
void RemoveLocked(Window& w) {
  ForgetWindowLocked(w);
  UnlinkLocked(w);
  w.life = Life::kGone;
  GeometryChangedLocked(S());
  if (w.cls) --w.cls->windows;
  State& s = S();
  for (auto& [tid, ts] : s.threads) {
    if (ts->active == w.handle) ts->active = nullptr;
    if (ts->focus == w.handle) ts->focus = nullptr;
  }
  if (s.foreground == w.handle) s.foreground = nullptr;
  if (s.capture == w.handle) s.capture = nullptr;
  // Lowers the owner's count only while the window is still in the table, so a second removal of
  // the same window does not count twice.
  if (w.owner && s.windows.Contains(Key(w.handle))) DropOwnedLocked(s, w.owner);
  s.windows.Erase(Key(w.handle));
}

ThreadHolder::~ThreadHolder() {
  if (!ts) return;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  ts->alive = false;
  // Threads waiting for an answer from this one would wait for nothing, so their messages are
  // marked done with result 0 and the senders woken.
  for (auto& m : ts->sent) {
    m->result = 0;
    m->done = true;
    if (m->sender) WakeLocked(*m->sender);
  }
  ts->sent.clear();
  // The thread's windows end with it, without messages.
  std::vector<std::shared_ptr<Window>> mine;
  // Gathered first, because RemoveLocked erases from the table this loop walks through. The shared
  // pointers also keep the windows in memory until the removal is done.
  for (auto& [k, w] : s.windows)
    if (w->thread == ts->tid) mine.push_back(w);
  for (auto& w : mine) RemoveLocked(*w);
  s.threads.erase(ts->tid);
}

}  // namespace

namespace {

// Works out (or finds worked out since the last change) the window's screen
// rectangles; the window's own are kept in it.
const Window& ScreenRectsLocked(const Window& w) {
  // Stored rectangles are used again while the window's epoch equals the global one. Code that
  // changes a rectangle, insets, a parent or a style must therefore call GeometryChangedLocked, or
  // old screen positions would go on being returned.
  const uint64_t epoch = S().geometryEpoch;
  if (w.screenEpoch == epoch) return w;
  Window& m = const_cast<Window&>(w);
  RECT r = w.rc;
  // A top-level window's rc is in screen coordinates already. A child's is placed by its parent's
  // client rectangle, found the same way, so one call fills the stored rectangles of the chain
  // above as well.
  if (w.parent)
    if (Window* p = LiveLocked(w.parent)) r = ChildScreenRect(w, *p, ScreenRectsLocked(*p).screenClient);
  m.screenWindow = r;
  m.screenClient = ClientOfScreenRect(w, r);
  m.screenEpoch = epoch;
  return w;
}

}  // namespace

RECT WindowScreenRectLocked(const Window& w) { return ScreenRectsLocked(w).screenWindow; }

RECT ClientScreenRectLocked(const Window& w) { return ScreenRectsLocked(w).screenClient; }

// A window is not its own child. The climb relies on the parent chain having no loop, which
// SetParent sees to.
bool IsChildLocked(HWND parent, HWND h) {
  Window* w = LiveLocked(h);
  while (w && w->parent) {
    if (w->parent == parent) return true;
    w = LiveLocked(w->parent);
  }
  return false;
}

// Climbs as long as live parents are found, so a top-level window is its own root. Owners play no
// part here; GA_ROOTOWNER follows those.
HWND RootLocked(HWND h) {
  Window* w = LiveLocked(h);
  if (!w) return nullptr;
  while (w->parent) {
    Window* p = LiveLocked(w->parent);
    if (!p) break;
    w = p;
  }
  return w->handle;
}

// ---------------------------------------------------------------------------
// Delivery on the window's own thread

namespace {
ZV_WM_TLS thread_local int t_depth = 0;

std::atomic<int> g_spyCount{0};
std::mutex g_spyMutex;
std::vector<std::pair<SpyCallback, void*>>& Spies() {
  static auto* spies = new std::vector<std::pair<SpyCallback, void*>>;
  return *spies;
}

// Spies only record: they run under their own lock, so one that is being
// removed is never called afterwards.
void CallSpies(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Held while the callbacks run, so a spy that adds or removes spies, or sends a window message
  // on this thread, would block on itself.
  std::lock_guard<std::mutex> lock(g_spyMutex);
  for (auto& [cb, ctx] : Spies()) cb(ctx, h, msg, w, l);
}
}  // namespace

void AddSpy(SpyCallback callback, void* context) {
  std::lock_guard<std::mutex> lock(g_spyMutex);
  Spies().emplace_back(callback, context);
  g_spyCount.store(static_cast<int>(Spies().size()));
}

void RemoveSpy(void* context) {
  std::lock_guard<std::mutex> lock(g_spyMutex);
  auto& v = Spies();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& e) { return e.second == context; }), v.end());
  g_spyCount.store(static_cast<int>(v.size()));
}

// Copies the procedure under the lock and calls it without, as it may call back into the window
// manager. A window that is gone answers 0.
LRESULT Deliver(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode) {
  WNDPROC proc;
  bool procUnicode;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    const Window* win = LiveLocked(h);
    if (!win) return 0;
    proc = win->proc;
    procUnicode = win->unicode;
  }
  return DeliverTo(h, msg, w, l, unicode, proc, procUnicode);
}

LRESULT DeliverTo(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode, WNDPROC proc, bool procUnicode) {
  // This message and the next one end here and do not reach the window procedure or the spies.
  // Handling them at delivery makes the activation run on the window's own thread, whose state
  // SetActiveImpl changes.
  if (msg == kActivateMessage) {
    SetActiveImpl(h, false);
    return 0;
  }
  if (msg == kMouseActivateMessage) {
    HWND top = reinterpret_cast<HWND>(w);
    if (top != GetActiveWindow()) {
      LRESULT ma = Deliver(h, WM_MOUSEACTIVATE, w, l, true);
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) SetActiveImpl(top, true);
    }
    return 0;
  }
  // The depth counts nested deliveries on this thread. Handlers that keep sending to each other
  // would otherwise use up the stack; the sender of a dropped message gets 0.
  if (t_depth >= kMaxSendDepth) {
    OutputDebugStringA("window manager: messages nested deeper than 256 on one thread; message dropped\n");
    return 0;
  }
  if (g_spyCount.load(std::memory_order_relaxed) > 0) CallSpies(h, msg, w, l);
  ++t_depth;
  LRESULT r = CallProc(proc, procUnicode, h, msg, w, l, unicode);
  --t_depth;
  return r;
}

// ---------------------------------------------------------------------------
// Creation

std::shared_ptr<Class> FindClassLocked(LPCWSTR name, HINSTANCE instance);

namespace {

// Sends WM_PARENTNOTIFY up the chain of parents.
void ParentNotify(HWND h, UINT event) {
  for (;;) {
    HWND parent;
    UINT_PTR id;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      Window* w = LiveLocked(h);
      if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent) return;
      parent = w->parent;
      id = w->id;
    }
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(h));
    h = parent;
  }
}

void DiscardLocked(Window& w) { RemoveLocked(w); }

}  // namespace

// Enters the window in the table first, so its handle works in handlers and hooks, then sends
// WM_GETMINMAXINFO (where it applies), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE,
// and shows it last. A refusal by the hook, WM_NCCREATE or WM_CREATE takes the window out again
// and returns null. `win` keeps the object alive even if a handler destroys the window.
HWND CreateImpl(DWORD ex, LPCWSTR className, LPCWSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                HMENU menu, HINSTANCE instance, LPVOID param, bool unicode) {
  (void)unicode;  // the texts come converted: messages go in the Unicode form
  if (name && !IS_INTRESOURCE(name) && zv::StrLenN(name, kMaxText + 1) > kMaxText) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!className) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  ThreadState& self = Self();
  auto win = std::make_shared<Window>();
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // A message-only window is kept as one with no parent and a flag; it is in the table but in no
    // z-order list.
    bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly) parent = nullptr;
    if (parent == Desktop()) parent = nullptr;
    Window* p = nullptr;
    if (parent) {
      p = LiveLocked(parent);
      if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
    if ((style & WS_CHILD) && !p && !messageOnly) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    std::shared_ptr<Class> cls = FindClassLocked(className, instance);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    win->handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(NewHandleLocked()));
    win->cls = cls;
    ++cls->windows;
    win->thread = self.tid;
    win->instance = instance;
    win->proc = cls->proc;
    win->unicode = cls->unicode;
    win->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    win->messageOnly = messageOnly;
    const bool child = (style & WS_CHILD) && p;
    if (child) {
      win->parent = parent;
      win->id = reinterpret_cast<UINT_PTR>(menu);
      if (MirroredLocked(*p) && !(p->exStyle & WS_EX_NOINHERITLAYOUT)) ex |= WS_EX_LAYOUTRTL;
    } else {
      // A top-level window's owner is the top-level window of the one given;
      // its menu bar is kept where a child keeps its id.
      if (p) win->owner = RootLocked(parent);
      win->id = reinterpret_cast<UINT_PTR>(menu);
      style |= WS_CLIPSIBLINGS;
      if (!(style & WS_POPUP)) style |= WS_CAPTION;
    }
    if ((ex & WS_EX_DLGMODALFRAME) || (style & (WS_DLGFRAME | WS_THICKFRAME))) ex |= WS_EX_WINDOWEDGE;
    // WS_VISIBLE is held back here and given by ShowWindow at the end, so the first showing goes
    // through the same messages, painting and activation as a later one. The local `style` still
    // remembers the wish.
    win->style = style & ~WS_VISIBLE;
    win->exStyle = ex;
    // CW_USEDEFAULT in x settles y too for a top-level window, which starts at 32,32; a child gets
    // x 0 and keeps its y. In cx it settles both sizes: 640 by 480, or 0 by 0 for a child.
    if (x == CW_USEDEFAULT) {
      x = child ? 0 : 32;
      if (!child) y = 32;
    }
    if (cx == CW_USEDEFAULT) {
      cx = child ? 0 : 640;
      cy = child ? 0 : 480;
    }
    win->life = Life::kCreating;
    s.windows.Put(Key(win->handle), win);
    if (win->owner) ++s.ownedCount[win->owner];
    GeometryChangedLocked(s);
    if (child) {
      p->children.push_back(win->handle);  // new children go to the bottom: creation order is tab order
      ChildrenChangedLocked(*p);
    } else if (!messageOnly) {
      s.topLevel.insert(s.topLevel.begin(), win->handle);
    }
  }
  HWND h = win->handle;
  // A top-level window given no menu gets its class's menu.
  if (!(style & WS_CHILD) && !menu && !win->messageOnly && win->cls->menuName) {
    menu = LoadMenuW(win->cls->instance ? win->cls->instance : instance, win->cls->menuName);
    if (menu) {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      win->id = reinterpret_cast<UINT_PTR>(menu);
    }
  }
  CREATESTRUCTW cs{param, instance, menu, parent == HWND_MESSAGE ? nullptr : parent, cy, cx, y, x,
                   static_cast<LONG>(style), name, className, ex};
  {
    // The hook receives cs itself, so a position or size it writes there is used for the window
    // below. If it refuses, no creation message has gone to the window yet, and removal alone is
    // enough.
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    if (HaveCbtHooks() && CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt))) {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      DiscardLocked(*win);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  const bool child = (style & WS_CHILD) != 0 && win->parent;
  // A plain child is spared this message; a child with a sizing frame is not. The answer limits
  // the size just for styles that SizedByMinMaxInfo accepts, and not for a window made minimized.
  if (!child || (style & WS_THICKFRAME)) {
    MINMAXINFO mmi = DefaultMinMaxInfo(style, ex);
    Deliver(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), true);
    if (SizedByMinMaxInfo(style) && !(style & WS_MINIMIZE)) ClampToMinMax(mmi, &cs.cx, &cs.cy);
  }
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    const int w = std::max(cs.cx, 0), hgt = std::max(cs.cy, 0);
    win->rc = RECT{cs.x, cs.y, cs.x + w, cs.y + hgt};
    GeometryChangedLocked(s);
  }
  // A window that refuses WM_NCCREATE gets WM_NCDESTROY but no WM_DESTROY, and is then taken out
  // without the full destruction.
  if (!Deliver(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), true)) {
    Deliver(h, WM_NCDESTROY, 0, 0, true);
    CaretWindowGone(h);
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    DiscardLocked(*win);
    return nullptr;
  }
  {
    RECT r;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      r = win->rc;
    }
    RECT window = r;
    // With FALSE the message carries one rectangle: the window goes in and the client area comes
    // back. A window at 32,32..672,512 answering 40,62..664,504 gets insets 8, 30, 8, 8.
    Deliver(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r), true);
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    win->nc = RECT{std::max<LONG>(r.left - window.left, 0), std::max<LONG>(r.top - window.top, 0),
                   std::max<LONG>(window.right - r.right, 0), std::max<LONG>(window.bottom - r.bottom, 0)};
    GeometryChangedLocked(s);
  }
  // By now the window may have children and windows it owns, so it goes through the full
  // destruction.
  if (Deliver(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), true) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // DestroyWindow called from a handler moves life on to kDestroying or kGone; the object can
    // still be read through `win`, and setting kAlive would revive a dead window.
    if (win->life != Life::kCreating) return nullptr;  // destroyed while being made
    win->life = Life::kAlive;
  }
  {
    RECT rc;
    POINT org;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      // The window was placed without SetWindowPosImpl, so its first size and position are told
      // here. WM_MOVE carries the client origin in the parent's coordinates, counted from the
      // right edge if the parent is mirrored.
      RECT c = ClientScreenRectLocked(*win);
      rc = RECT{0, 0, c.right - c.left, c.bottom - c.top};
      org = {c.left, c.top};
      if (win->parent) {
        if (Window* p = LiveLocked(win->parent)) {
          RECT pc = ClientScreenRectLocked(*p);
          org = MirroredLocked(*p) ? POINT{pc.right - c.right, c.top - pc.top} : POINT{c.left - pc.left, c.top - pc.top};
        }
      }
    }
    Deliver(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom), true);
    Deliver(h, WM_MOVE, 0, MAKELPARAM(org.x, org.y), true);
  }
  if (style & WS_VISIBLE) {
    ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  }
  // The parents hear of the new child just before it is handed back.
  if (IsWindow(h)) ParentNotify(h, WM_CREATE);
  return IsWindow(h) ? h : nullptr;
}

// ---------------------------------------------------------------------------
// Destruction

namespace {

// WM_DESTROY goes from the top of the tree down. destroySent, set before the message goes out,
// keeps a window from getting it twice when a handler calls DestroyWindow again.
void SendDestroyTree(HWND h) {
  std::vector<HWND> children;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(h);
    if (!w || w->destroySent) return;
    w->destroySent = true;
    w->life = Life::kDestroying;
  }
  Deliver(h, WM_DESTROY, 0, 0, true);
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(h);
    if (!w) return;
    children = w->children;
  }
  for (HWND c : children) SendDestroyTree(c);
}

// WM_NCDESTROY goes from the bottom up, so a parent still exists when its children end. The window
// itself leaves the table last, after the capture, caret and menus that refer to it.
void SendNcDestroyTree(HWND h) {
  std::vector<HWND> children;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(h);
    if (!w) return;
    children = w->children;
  }
  for (HWND c : children) SendNcDestroyTree(c);
  ReleaseCaptureOf(h);
  Deliver(h, WM_NCDESTROY, 0, 0, true);
  CaretWindowGone(h);
  {
    // A top-level window's menu bar and system menu go with it.
    HMENU bar = nullptr;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      Window* w = LiveLocked(h);
      // In a window that is not a child, id holds the menu bar; in a child it is a number and must
      // not be taken for a menu.
      if (w && !(w->style & WS_CHILD)) bar = reinterpret_cast<HMENU>(w->id);
    }
    zv::menu::WindowGone(h, bar);
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Holding a reference keeps w valid through its own removal. The children are walked in a copy,
  // since RemoveLocked takes them out of w->children.
  std::shared_ptr<Window> w = FindLocked(h);
  if (!w) return;
  // Children that were made during the destruction go too.
  for (HWND c : std::vector<HWND>(w->children))
    if (Window* cw = LiveLocked(c)) RemoveLocked(*cw);
  RemoveLocked(*w);
}

}  // namespace

}  // namespace zv::wm

using namespace zv::wm;

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  return CreateImpl(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                    hInstance, lpParam, true);
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  std::u16string cls, name;
  LPCWSTR c = reinterpret_cast<LPCWSTR>(lpClassName);
  if (lpClassName && !IS_INTRESOURCE(lpClassName)) {
    cls = zv::MultiByteToU16(CP_ACP, lpClassName);
    c = cls.c_str();
  }
  LPCWSTR n = reinterpret_cast<LPCWSTR>(lpWindowName);
  if (lpWindowName && !IS_INTRESOURCE(lpWindowName)) {
    // Stops the scan of an overlong name early. The limit is in bytes, with two per character for
    // double-byte code pages; CreateImpl checks the exact length after the conversion.
    const size_t len = strnlen(lpWindowName, 2 * kMaxText + 3);
    if (len > 2 * kMaxText + 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    name = zv::MultiByteToU16(CP_ACP, std::string_view(lpWindowName, len));
    n = name.c_str();
  }
  return CreateImpl(dwExStyle, c, n, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu, hInstance, lpParam, false);
}

// Only the window's own thread may destroy it. The order is: owned windows, hiding, focus and
// activation, WM_PARENTNOTIFY, then WM_DESTROY down the tree and WM_NCDESTROY up it. So handlers
// for the loss of focus and activation run while the window still exists.
BOOL DestroyWindow(HWND hWnd) {
  ThreadState& me = Self();
  std::vector<HWND> owned;
  bool visible;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w || hWnd == Desktop()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroySent) return TRUE;  // already on its way
  }
  if (HaveCbtHooks() && CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0)) return FALSE;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) return TRUE;
    if (w->life == Life::kAlive) w->life = Life::kDestroying;
    // Just windows of the same thread are gathered, since DestroyWindow refuses others. They are
    // copied to a list because destroying them changes the table.
    if (s.ownedCount.count(hWnd))
      for (auto& [k, o] : s.windows)
        if (o->owner == hWnd && o->life != Life::kGone && o->thread == w->thread) owned.push_back(o->handle);
    visible = (w->style & WS_VISIBLE) != 0;
  }
  for (HWND o : owned) DestroyWindow(o);
  // Hiding goes through SetWindowPosImpl, which marks the parent for painting where a child lay
  // and hands the activation to another window. The steps below catch what is left, such as a
  // window that was active but not visible.
  if (visible)
    SetWindowPosImpl(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  {
    // The focus and the activation leave the windows that go.
    HWND focus = GetFocus();
    if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocusImpl(nullptr);
    HWND active;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      active = me.active;
    }
    if (active == hWnd) {
      HWND owner = GetWindow(hWnd, GW_OWNER);
      SetActiveImpl(owner && IsWindowVisible(owner) ? owner : nullptr, false);
    }
  }
  ParentNotify(hWnd, WM_DESTROY);
  SendDestroyTree(hWnd);
  SendNcDestroyTree(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  // Answered before the look-up, as the desktop's handle is outside the range given to windows.
  // The look-up takes the lock, so this must not be called with it held.
  if (hWnd == Desktop()) return TRUE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return LiveLocked(hWnd) ? TRUE : FALSE;
}

BOOL IsWindowUnicode(HWND hWnd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  return w && w->unicode ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return Desktop(); }

// ---------------------------------------------------------------------------
// Window data

namespace {

LONG_PTR LongPtr(HWND hWnd, int nIndex, bool unicode) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (nIndex >= 0) {
    // The whole value has to fit in the class's extra bytes. With 12 of them and 8-byte values,
    // index 4 works (4+8=12) and index 8 fails (16).
    if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    return v;
  }
  switch (nIndex) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(ProcFor(w->proc, w->unicode, unicode));
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      // Goes through LONG so the value is sign-extended: WS_POPUP, 0x80000000, reads as
      // 0xFFFFFFFF80000000 with a 64-bit LONG_PTR.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
      return w->userData;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetStyle(HWND hWnd, int nIndex, DWORD value) {
  DWORD old;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) return 0;
    old = nIndex == GWL_STYLE ? w->style : w->exStyle;
  }
  STYLESTRUCT ss{old, value};
  SendMessageW(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) return 0;
    // The WM_STYLECHANGING handler may have rewritten styleNew, so that is stored and not `value`.
    // The window was looked up again because the handler may also have destroyed it.
    if (nIndex == GWL_STYLE)
      w->style = ss.styleNew;
    else
      w->exStyle = ss.styleNew;
    GeometryChangedLocked(s);
    if (nIndex == GWL_STYLE && ((old ^ w->style) & WS_VISIBLE)) RefreshDcsShownLocked();
  }
  ss.styleOld = old;
  SendMessageW(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
  return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

LONG_PTR SetLongPtr(HWND hWnd, int nIndex, LONG_PTR value, bool unicode, size_t width) {
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) {
    if (!IsWindow(hWnd) || hWnd == Desktop()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    return SetStyle(hWnd, nIndex, static_cast<DWORD>(value));
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (nIndex >= 0) {
    // `width` is the size of a LONG when SetWindowLong writes extra bytes and that of a LONG_PTR
    // otherwise, so a 4-byte write is allowed in the last 4 bytes and leaves its neighbours
    // untouched.
    if (static_cast<size_t>(nIndex) + width > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR old = 0;
    if (width == sizeof(LONG_PTR)) {
      std::memcpy(&old, w->extra.data() + nIndex, sizeof old);
      std::memcpy(w->extra.data() + nIndex, &value, sizeof value);
    } else {
      LONG o, v = static_cast<LONG>(value);
      std::memcpy(&o, w->extra.data() + nIndex, sizeof o);
      std::memcpy(w->extra.data() + nIndex, &v, sizeof v);
      old = o;
    }
    return old;
  }
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(ProcFor(w->proc, w->unicode, unicode));
      ResolveProc(reinterpret_cast<WNDPROC>(value), unicode, &w->proc, &w->unicode);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      if (w->parent) return reinterpret_cast<LONG_PTR>(w->parent);  // children keep their parent
      old = reinterpret_cast<LONG_PTR>(w->owner);
      // The counts of both owners follow the change. If the new owner were not counted,
      // DestroyWindow would skip its search and leave this window behind.
      if (w->owner) DropOwnedLocked(s, w->owner);
      w->owner = value ? RootLocked(reinterpret_cast<HWND>(value)) : nullptr;
      if (w->owner) ++s.ownedCount[w->owner];
      return old;
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      w->id = static_cast<UINT_PTR>(value);
      if (Window* p = w->parent ? LiveLocked(w->parent) : nullptr) ChildrenChangedLocked(*p);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) { return LongPtr(hWnd, nIndex, true); }
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) { return LongPtr(hWnd, nIndex, false); }
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) {
  return SetLongPtr(hWnd, nIndex, v, true, sizeof(LONG_PTR));
}
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) {
  return SetLongPtr(hWnd, nIndex, v, false, sizeof(LONG_PTR));
}

namespace {
LONG Long32(HWND hWnd, int nIndex, bool unicode) {
  // Extra bytes are read here and not through LongPtr, which wants room for a full LONG_PTR: with
  // 4 extra bytes, index 0 is fine for a LONG but would fail there.
  if (nIndex >= 0) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (static_cast<size_t>(nIndex) + sizeof(LONG) > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    return v;
  }
  return static_cast<LONG>(LongPtr(hWnd, nIndex, unicode));
}
}  // namespace

LONG GetWindowLongW(HWND hWnd, int nIndex) { return Long32(hWnd, nIndex, true); }
LONG GetWindowLongA(HWND hWnd, int nIndex) { return Long32(hWnd, nIndex, false); }
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG v) {
  return static_cast<LONG>(SetLongPtr(hWnd, nIndex, v, true, nIndex >= 0 ? sizeof(LONG) : sizeof(LONG_PTR)));
}
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG v) {
  return static_cast<LONG>(SetLongPtr(hWnd, nIndex, v, false, nIndex >= 0 ? sizeof(LONG) : sizeof(LONG_PTR)));
}

// ---------------------------------------------------------------------------
// Properties: names compare without case; atoms stand as "#<number>".

namespace {

std::u16string PropKey(LPCWSTR s) {
  // Atom 42 becomes the key "#42", so the atom and a string spelled #42 lead to the same property.
  if (IS_INTRESOURCE(s))
    return u"#" + zv::Utf8ToUtf16(std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(s))));
  return zv::U16(s);
}

std::u16string PropKeyA(LPCSTR s) {
  if (IS_INTRESOURCE(s)) return PropKey(reinterpret_cast<LPCWSTR>(s));
  return zv::MultiByteToU16(CP_ACP, s);
}

BOOL SetPropKey(HWND hWnd, const std::u16string& key, HANDLE data) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A name already present, even in another letter case, gets the new value and keeps its first
  // spelling, so a window has one entry per name.
  for (auto& [k, v] : w->props) {
    if (zv::EqualsI(k, key)) {
      v = data;
      return TRUE;
    }
  }
  w->props.emplace_back(key, data);
  return TRUE;
}

// Null may mean no such property, a dead window or a stored null. Removal happens under the same
// lock as the look-up, so two threads cannot both take the value out.
HANDLE GetPropKey(HWND hWnd, std::u16string_view key, bool remove) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (zv::EqualsI(it->first, key)) {
      HANDLE v = it->second;
      if (remove) w->props.erase(it);
      return v;
    }
  }
  return nullptr;
}

// A copy is returned so that the enumerations call back without the lock, and callbacks may add or
// remove properties without disturbing the walk.
std::vector<std::pair<std::u16string, HANDLE>> PropsOf(HWND hWnd, bool* ok) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  *ok = w != nullptr;
  return w ? w->props : std::vector<std::pair<std::u16string, HANDLE>>{};
}

}  // namespace

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  if (!lpString) return FALSE;
  return SetPropKey(hWnd, PropKey(lpString), hData);
}
BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
  if (!lpString) return FALSE;
  return SetPropKey(hWnd, PropKeyA(lpString), hData);
}
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
  if (!lpString) return nullptr;
  // A name is looked up where it is; only an atom's key is made.
  if (!IS_INTRESOURCE(lpString)) return GetPropKey(hWnd, std::u16string_view(lpString), false);
  return GetPropKey(hWnd, PropKey(lpString), false);
}
HANDLE GetPropA(HWND hWnd, LPCSTR lpString) { return lpString ? GetPropKey(hWnd, PropKeyA(lpString), false) : nullptr; }
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
  return lpString ? GetPropKey(hWnd, PropKey(lpString), true) : nullptr;
}
HANDLE RemovePropA(HWND hWnd, LPCSTR lpString) {
  return lpString ? GetPropKey(hWnd, PropKeyA(lpString), true) : nullptr;
}

int EnumPropsExW(HWND hWnd, PROPENUMPROCEXW lpEnumFunc, LPARAM lParam) {
  bool ok;
  auto props = PropsOf(hWnd, &ok);
  if (!lpEnumFunc || props.empty()) return -1;
  int r = -1;
  for (auto& [k, v] : props) {
    r = lpEnumFunc(hWnd, k.data(), v, static_cast<ULONG_PTR>(lParam));
    if (!r) break;
  }
  return r;
}

int EnumPropsW(HWND hWnd, PROPENUMPROCW lpEnumFunc) {
  bool ok;
  auto props = PropsOf(hWnd, &ok);
  if (!lpEnumFunc || props.empty()) return -1;
  int r = -1;
  for (auto& [k, v] : props) {
    r = lpEnumFunc(hWnd, k.c_str(), v);
    if (!r) break;
  }
  return r;
}

int EnumPropsA(HWND hWnd, PROPENUMPROCA lpEnumFunc) {
  bool ok;
  auto props = PropsOf(hWnd, &ok);
  if (!lpEnumFunc || props.empty()) return -1;
  int r = -1;
  for (auto& [k, v] : props) {
    std::string a = zv::U16ToMultiByte(CP_ACP, k);
    r = lpEnumFunc(hWnd, a.c_str(), v);
    if (!r) break;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Texts

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (lpString && zv::StrLenN(lpString, kMaxText + 1) > kMaxText) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(hWnd) || hWnd == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (lpString && strnlen(lpString, 2 * kMaxText + 3) > 2 * kMaxText + 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(hWnd) || hWnd == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = u'\0';
  std::u16string title;
  if (zv::window::foreign::Title(hWnd, &title)) {
    // Leaves one place for the terminator: a title of 10 characters and a count of 5 give 4
    // characters and the null, and the result is 4.
    const size_t n = std::min(title.size(), static_cast<size_t>(nMaxCount - 1));
    title.copy(lpString, n);
    lpString[n] = u'\0';
    return static_cast<int>(n);
  }
  if (!IsWindow(hWnd) || hWnd == Desktop()) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                       reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = '\0';
  std::u16string title;
  if (zv::window::foreign::Title(hWnd, &title)) {
    std::string ansi = zv::U16ToMultiByte(CP_ACP, title);
    const size_t n = std::min(ansi.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpString, ansi.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
  }
  if (!IsWindow(hWnd) || hWnd == Desktop()) return 0;
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                       reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) {
  std::u16string title;
  if (zv::window::foreign::Title(hWnd, &title)) return static_cast<int>(title.size());
  if (!IsWindow(hWnd) || hWnd == Desktop()) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextLengthA(HWND hWnd) {
  std::u16string title;
  if (zv::window::foreign::Title(hWnd, &title)) return static_cast<int>(zv::U16ToMultiByte(CP_ACP, title).size());
  if (!IsWindow(hWnd) || hWnd == Desktop()) return 0;
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  if (hWnd == Desktop()) {
    *lpRect = RECT{0, 0, zv::screen::Width(), zv::screen::Height()};
    return TRUE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = WindowScreenRectLocked(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  if (hWnd == Desktop()) {
    *lpRect = RECT{0, 0, zv::screen::Width(), zv::screen::Height()};
    return TRUE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT c = ClientScreenRectLocked(*w);
  *lpRect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

namespace {

// Screen position of a client point, and back; null and the desktop are the
// screen itself.
bool ToScreenLocked(HWND h, POINT* p) {
  if (!h || h == Desktop()) return true;
  Window* w = LiveLocked(h);
  if (!w) return false;
  RECT c = ClientScreenRectLocked(*w);
  // In a mirrored window x counts leftwards from the right client edge: with the client at
  // 100..500, x 30 lies at 470 on the screen, and FromScreenLocked turns 470 back into 30.
  p->x = MirroredLocked(*w) ? c.right - p->x : c.left + p->x;
  p->y = c.top + p->y;
  return true;
}

bool FromScreenLocked(HWND h, POINT* p) {
  if (!h || h == Desktop()) return true;
  Window* w = LiveLocked(h);
  if (!w) return false;
  RECT c = ClientScreenRectLocked(*w);
  p->x = MirroredLocked(*w) ? c.right - p->x : p->x - c.left;
  p->y = p->y - c.top;
  return true;
}

bool MirroredHandleLocked(HWND h) {
  if (!h || h == Desktop()) return false;
  Window* w = LiveLocked(h);
  return w && MirroredLocked(*w);
}

}  // namespace

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  POINT origin{0, 0};
  // Mapping the origin tests both handles before a point is touched, and also yields the offset to
  // return.
  if (!ToScreenLocked(hWndFrom, &origin) || !FromScreenLocked(hWndTo, &origin)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  for (UINT i = 0; lpPoints && i < cPoints; ++i) {
    ToScreenLocked(hWndFrom, &lpPoints[i]);
    FromScreenLocked(hWndTo, &lpPoints[i]);
  }
  // Two points are taken for a rectangle. Crossing between a mirrored and an unmirrored window
  // swaps left and right: 10..60 in a mirrored client at 100..500 becomes 490..440 on the screen,
  // and the swap makes it 440..490.
  if (lpPoints && cPoints == 2 && MirroredHandleLocked(hWndFrom) != MirroredHandleLocked(hWndTo) &&
      lpPoints[0].x > lpPoints[1].x)
    std::swap(lpPoints[0].x, lpPoints[1].x);
  // An offset of 0 is a valid result too, so clearing the last error lets the caller tell it from
  // failure.
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y));
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
  if (!lpPoint) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return hWnd && FromScreenLocked(hWnd, lpPoint) ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
  if (!lpPoint) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return hWnd && ToScreenLocked(hWnd, lpPoint) ? TRUE : FALSE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  RECT nc = NonClientInsets(dwStyle, dwExStyle);
  // The menu bar lies above the client area, so just the top grows. Insets of 8, 30, 8, 8 without
  // a menu turn 0,0..640,480 into -8,-30..648,488.
  if (bMenu) nc.top += GetSystemMetrics(15);  // SM_CYMENU
  lpRect->left -= nc.left;
  lpRect->top -= nc.top;
  lpRect->right += nc.right;
  lpRect->bottom += nc.bottom;
  return TRUE;
}

BOOL IsWindowVisible(HWND hWnd) {
  if (hWnd == Desktop()) return TRUE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  // A window is visible when it and its parents up to the top have WS_VISIBLE. A chain that ends
  // at a dead parent gives FALSE.
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
    w = LiveLocked(w->parent);
  }
  return FALSE;
}

BOOL IsIconic(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// The tree

HWND GetParent(HWND hWnd) {
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (Window* w = LiveLocked(hWnd)) {
      // A child answers with its parent and a popup with its owner; an overlapped window gives
      // null even if it has an owner. A handle that is not in the table is asked of the other
      // programs' windows.
      if (w->style & WS_CHILD) return w->parent;
      return (w->style & WS_POPUP) ? w->owner : nullptr;
    }
  }
  return zv::window::foreign::ParentOf(hWnd);
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWndChild);
  if (!w || hWndChild == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (hWndNewParent == Desktop()) hWndNewParent = nullptr;
  Window* p = nullptr;
  if (hWndNewParent) {
    p = LiveLocked(hWndNewParent);
    // A window may not go under itself or one of its descendants. The loops that climb parents, as
    // in RootLocked, would not end if it did.
    if (!p || hWndNewParent == hWndChild || IsChildLocked(hWndChild, hWndNewParent)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  HWND old = w->parent ? w->parent : Desktop();
  // The window keeps its place on the screen's coordinates as the parent's
  // client coordinates, as Windows does.
  UnlinkLocked(*w);
  // rc stays as it is: 50,50 in the old parent becomes 50,50 in the new one, so the window can
  // move on the screen. WS_CHILD is not changed either.
  w->parent = hWndNewParent;
  GeometryChangedLocked(s);
  if (p) {
    p->children.insert(p->children.begin(), hWndChild);
    ChildrenChangedLocked(*p);
  } else
    s.topLevel.insert(s.topLevel.begin(), hWndChild);
  RefreshDcsShownLocked();
  return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (hWnd == Desktop()) {
    if (uCmd == GW_CHILD) return s.topLevel.empty() ? nullptr : s.topLevel.front();
    return nullptr;
  }
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (uCmd == GW_OWNER) return w->owner;
  if (uCmd == GW_ENABLEDPOPUP) return nullptr;
  const std::vector<HWND>* siblings = &s.topLevel;
  if (w->parent) {
    Window* p = LiveLocked(w->parent);
    if (!p) return nullptr;
    siblings = &p->children;
  }
  if (siblings->empty()) return nullptr;
  // The search may find nothing: a message-only window is in no list, and the end tests below then
  // give it neither a next nor a previous sibling.
  auto it = std::find(siblings->begin(), siblings->end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings->front();
    case GW_HWNDLAST:
      return siblings->back();
    case GW_HWNDNEXT:
      return it == siblings->end() || it + 1 == siblings->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == siblings->end() || it == siblings->begin() ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd ? hWnd : Desktop(), GW_CHILD); }

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (hwnd == Desktop()) return nullptr;
  Window* w = LiveLocked(hwnd);
  if (!w) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      return w->parent ? w->parent : (w->messageOnly ? nullptr : Desktop());
    case GA_ROOT:
      return RootLocked(hwnd);
    case GA_ROOTOWNER: {
      HWND h = RootLocked(hwnd);
      for (int guard = 0; guard < 10000; ++guard) {
        Window* r = LiveLocked(h);
        if (!r || !r->owner) break;
        h = RootLocked(r->owner);
      }
      return h;
    }
    default:
      return nullptr;
  }
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return hWndParent && IsChildLocked(hWndParent, hWnd) ? TRUE : FALSE;
}

namespace {

void Descendants(HWND h, std::vector<HWND>* out) {
  Window* w = LiveLocked(h);
  if (!w) return;
  // Depth first: a window is followed at once by what it holds. With A holding A1, beside B, the
  // list is A, A1, B.
  for (HWND c : w->children) {
    out->push_back(c);
    Descendants(c, out);
  }
}

}  // namespace

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  // Handles are collected under the lock and the callback runs without it, as it may call back in.
  // It may also destroy windows further down the list, hence the IsWindow test before each call.
  std::vector<HWND> list;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!hWndParent || hWndParent == Desktop()) {
      for (HWND t : s.topLevel) {
        list.push_back(t);
        Descendants(t, &list);
      }
    } else {
      Descendants(hWndParent, &list);
    }
  }
  for (HWND h : list) {
    if (!IsWindow(h)) continue;
    if (!lpEnumFunc(h, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  std::vector<HWND> list;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    list = s.topLevel;
  }
  for (HWND h : list) {
    if (!IsWindow(h)) continue;
    if (!lpEnumFunc(h, lParam)) return FALSE;
  }
  for (HWND h : zv::window::foreign::TopLevel())
    if (!lpEnumFunc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  if (!lpfn) return FALSE;
  std::vector<HWND> list;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    for (HWND h : s.topLevel)
      if (Window* w = LiveLocked(h); w && w->thread == dwThreadId) list.push_back(h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !lpfn(h, lParam)) return FALSE;
  return TRUE;
}

namespace {

// A null filter lets a window through; otherwise the class compares by atom or without case, the
// title exactly. The title is read from the window's stored text and not asked for by WM_GETTEXT,
// so no handler runs while the lock is held.
HWND FindImpl(HWND parent, HWND after, const std::u16string* cls, LPCWSTR clsAtom, const std::u16string* name) {
  std::vector<HWND> list;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!parent || parent == Desktop()) {
      list = s.topLevel;
    } else if (parent == HWND_MESSAGE) {
      for (auto& [k, w] : s.windows)
        if (w->messageOnly && w->life != Life::kGone) list.push_back(w->handle);
    } else {
      Window* p = LiveLocked(parent);
      if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      list = p->children;
    }
    size_t start = 0;
    if (after) {
      auto it = std::find(list.begin(), list.end(), after);
      // `after` must be among the windows searched; the search starts behind it, so a caller can
      // pass the last result to find the next match.
      if (it == list.end()) return nullptr;
      start = static_cast<size_t>(it - list.begin()) + 1;
    }
    for (size_t i = start; i < list.size(); ++i) {
      Window* w = LiveLocked(list[i]);
      if (!w) continue;
      if (clsAtom && w->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(clsAtom))) continue;
      if (cls && !zv::EqualsI(w->cls->name, *cls)) continue;
      if (name && w->text != *name) continue;
      return w->handle;
    }
  }
  // The stand-ins of other programs have titles only.
  if (!cls && !clsAtom && name && (!parent || parent == Desktop()) && !after) {
    for (HWND h : zv::window::foreign::TopLevel()) {
      std::u16string t;
      if (zv::window::foreign::Title(h, &t) && t == *name) return h;
    }
  }
  return nullptr;
}

}  // namespace

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  std::u16string cls, name;
  LPCWSTR atom = nullptr;
  if (lpszClass && IS_INTRESOURCE(lpszClass))
    atom = lpszClass;
  else if (lpszClass)
    cls = zv::U16(lpszClass);
  if (lpszWindow) name = zv::U16(lpszWindow);
  return FindImpl(hWndParent, hWndChildAfter, lpszClass && !atom ? &cls : nullptr, atom,
                  lpszWindow ? &name : nullptr);
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
  std::u16string cls, name;
  LPCWSTR c = reinterpret_cast<LPCWSTR>(lpszClass);
  if (lpszClass && !IS_INTRESOURCE(lpszClass)) {
    cls = zv::MultiByteToU16(CP_ACP, lpszClass);
    c = cls.c_str();
  }
  if (lpszWindow) name = zv::MultiByteToU16(CP_ACP, lpszWindow);
  return FindWindowExW(hWndParent, hWndChildAfter, c, lpszWindow ? name.c_str() : nullptr);
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  DWORD tid = 0;
  bool found = false;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (Window* w = LiveLocked(hWnd)) {
      tid = w->thread;
      found = true;
    }
  }
  if (!found) {
    std::u16string t;
    if (!zv::window::foreign::Title(hWnd, &t)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Another program's window: a process and thread that are not ours.
    const DWORD id = static_cast<DWORD>(reinterpret_cast<uintptr_t>(hWnd));
    // Both numbers are made from the handle, so the same window gives the same answer on each
    // call: handle 0x30 yields process 0x10030 and thread 0x20030.
    if (lpdwProcessId) *lpdwProcessId = 0x10000 + id;
    return 0x20000 + id;
  }
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return tid;
}

int GetDlgCtrlID(HWND hWnd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  // For a window that is not a child, id holds a menu handle, so 0 is returned instead.
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

namespace {

// The first entry of a sorted index whose id is not below `id`: a look-up,
// which the fuzz builds leave without coverage tracing (its comparisons say
// nothing of what the caller did).
ZV_NO_COVERAGE size_t LowerBound(const std::vector<std::pair<int, HWND>>& index, int id) {
  // Entries before lo have smaller ids, those from hi on do not. For ids 1, 3, 3, 7 and id 3, mid
  // is 2, 1 and 0 in turn, which ends at 1, the first 3. If the ids are all smaller, the result is
  // the size of the index.
  size_t lo = 0, hi = index.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (index[mid].first < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The first child in z-order with the id, from the window's index of its
// children (a dialog's items are looked up many times between changes).
HWND ChildWithIdLocked(Window& p, int id) {
  // Rebuilt on the first look-up after a change, so code that alters the children, their order or
  // an id has to call ChildrenChangedLocked.
  if (p.idIndexStale) {
    p.idIndex.clear();
    p.idIndex.reserve(p.children.size());
    for (HWND c : p.children)
      if (Window* w = LiveLocked(c)) p.idIndex.emplace_back(static_cast<int>(w->id), c);
    // The sort must be stable: children are entered in z-order, and among equal ids the topmost
    // has to stay in front.
    std::stable_sort(p.idIndex.begin(), p.idIndex.end(),
                     [](const std::pair<int, HWND>& a, const std::pair<int, HWND>& b) { return a.first < b.first; });
    p.idIndexStale = false;
  }
  const size_t at = LowerBound(p.idIndex, id);
  return at < p.idIndex.size() && p.idIndex[at].first == id ? p.idIndex[at].second : nullptr;
}

}  // namespace

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* p = LiveLocked(hDlg);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (HWND c = ChildWithIdLocked(*p, nIDDlgItem)) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  bool wasDisabled;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing changes if the window is already in the wanted state, and no message goes out. The
    // result tells whether it was disabled before the call.
    if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
    if (bEnable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!bEnable) {
    // A disabled window must not keep the keyboard or mouse, nor the keyboard through a child that
    // has the focus. Both are taken away before WM_ENABLE tells it.
    HWND focus = GetFocus();
    if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocusImpl(nullptr);
    ReleaseCaptureOf(hWnd);
  }
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  // Looks at the window's own bit; a disabled parent is not considered.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
