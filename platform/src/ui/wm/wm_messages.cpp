// Messages: sending (on the window's thread, or queued to it while the
// sender waits and answers messages sent to it), posting, the retrieval
// order of GetMessage and PeekMessage, and timers on the platform clock.
#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "ui/wm/wm_internal.h"
#include "window_foreign.h"

namespace zv::wm {
namespace {

// The message from another thread that this thread is handling now, null outside one.
// InSendMessage, InSendMessageEx and ReplyMessage read it. It points into a SentMessage kept alive
// by the shared_ptr in RunAllSentLocked.
ZV_WM_TLS thread_local SentMessage* t_inSend = nullptr;
ZV_WM_TLS thread_local InputFilter t_inputFilter = nullptr;

// Both bounds zero means no limit, so lo = 0, hi = 0 passes everything, while lo = hi = WM_PAINT
// passes WM_PAINT alone.
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Whether a message of window `h` passes the window filter.
bool PassesLocked(HWND h, HWND filter) {
  // Null takes everything, -1 takes only messages without a window (those of PostThreadMessage),
  // and a window takes its own messages and those of its descendants.
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return h == nullptr;
  return h == filter || IsChildLocked(filter, h);
}

// Stores the answer and wakes the sender waiting in Send. If ReplyMessage has answered already,
// its result stands and the procedure's return value is dropped. Notifications have no sender, so
// nobody is woken.
void Complete(SentMessage& m, LRESULT r) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (m.done) return;
  m.result = r;
  m.done = true;
  if (m.sender) WakeLocked(*m.sender);
}

// Runs one message sent from another thread.
void RunSent(const std::shared_ptr<SentMessage>& m) {
  // Sends nest: the procedure may itself wait in Send or fetch messages and so run another sent
  // message. The outer one is put back afterwards, so that ReplyMessage answers the right sender.
  SentMessage* saved = t_inSend;
  t_inSend = m.get();
  LRESULT r = Deliver(m->hwnd, m->msg, m->wParam, m->lParam, m->unicode);
  t_inSend = saved;
  Complete(*m, r);
}

// Runs every message sent to this thread; the lock is held on entry and on
// return, and let go around each call.
void RunAllSentLocked(ThreadState& me, std::unique_lock<std::mutex>& lock) {
  while (!me.sent.empty()) {
    // Taken off the queue before the lock is let go, so that a nested retrieval inside the
    // procedure can't run the same message again. The queue may change meanwhile, so the loop
    // starts from its front each time and keeps no iterator.
    std::shared_ptr<SentMessage> m = me.sent.front();
    me.sent.pop_front();
    lock.unlock();
    RunSent(m);
    lock.lock();
  }
}

// Messages whose parameters point to the caller's memory. A post returns before the message is
// handled, when that memory may be gone, so the post functions refuse these with
// ERROR_MESSAGE_SYNC_ONLY.
bool IsPointerMessage(UINT msg) {
  switch (msg) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_COPYDATA:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      return true;
    default:
      return false;
  }
}

// The first posted or input message that passes the filters.
bool TakeQueuedLocked(std::deque<Posted>& q, HWND filter, UINT lo, UINT hi, bool remove, Posted* out) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!InRange(it->msg.message, lo, hi) || !PassesLocked(it->msg.hwnd, filter)) continue;
    *out = *it;
    // Erasing ends the walk at once, since the iterator is invalid afterwards. Messages skipped by
    // the filter keep their place and order.
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

// The topmost-first, parents-first walk for a window that needs WM_PAINT.
HWND FindPaintLocked(const std::vector<HWND>& list, DWORD tid, HWND filter) {
  for (HWND h : list) {
    Window* w = LiveLocked(h);
    // A hidden window ends the search of its branch: its children can't be seen, whatever their
    // own WS_VISIBLE says.
    if (!w || w->thread != tid || !(w->style & WS_VISIBLE)) continue;
    if (NeedsPaintLocked(*w) && PassesLocked(h, filter)) return h;
    // A window that fails the filter is still searched, as the filter may name one of its
    // descendants.
    if (HWND c = FindPaintLocked(w->children, tid, filter)) return c;
  }
  return nullptr;
}

// Finds the timer due longest, and between equal due times the one with the lower seq. Without
// `remove` its due time stays, so the next look finds the same timer.
bool TakeTimerLocked(ThreadState& me, HWND filter, bool remove, MSG* out) {
  const uint64_t now = zv::clock::NowTicks();
  Timer* best = nullptr;
  for (Timer& t : me.timers) {
    if (t.due > now || !PassesLocked(t.hwnd, filter)) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
  }
  if (!best) return false;
  out->hwnd = best->hwnd;
  out->message = WM_TIMER;
  out->wParam = best->id;
  out->lParam = reinterpret_cast<LPARAM>(best->proc);
  out->time = static_cast<DWORD>(now);
  // Counted from now, not from the old due time: a timer of 100 due at 1000 but taken at 1350 is
  // next due at 1450, and the missed periods are dropped.
  if (remove) best->due = now + best->elapse;  // no catching up: one WM_TIMER however late
  return true;
}

// Converts a WM_CHAR queued in one form for a getter of the other.
void ConvertCharLocked(ThreadState& me, Posted& p, bool unicode, std::deque<Posted>& from, bool remove) {
  // `p` is a copy already taken from `from`, so changing it leaves a message that was only peeked
  // at as it was queued.
  if ((p.msg.message != WM_CHAR && p.msg.message != WM_SYSCHAR) || p.unicode == unicode) return;
  if (p.unicode) {
    const char16_t c = static_cast<char16_t>(p.msg.wParam);
    std::string bytes = zv::U16ToMultiByte(CP_ACP, std::u16string_view(&c, 1));
    if (bytes.empty()) return;
    p.msg.wParam = static_cast<BYTE>(bytes[0]);
    // A character of two ANSI bytes becomes two messages. With code page 932, U+3042 gives 0x82
    // now, and 0xA0 goes to the front of the queue to come next. On a peek the original is still
    // queued, so adding the trail byte would deliver it twice.
    if (bytes.size() > 1 && remove) {
      Posted trail = p;
      trail.msg.wParam = static_cast<BYTE>(bytes[1]);
      // Marked as ANSI, so that the next ANSI getter returns the byte unconverted.
      trail.unicode = false;
      trail.rawAnsiByte = true;
      from.push_front(trail);
    }
  } else {
    std::string b(1, static_cast<char>(p.msg.wParam & 0xFF));
    std::u16string w = zv::MultiByteToU16(CP_ACP, b);
    if (!w.empty()) p.msg.wParam = w[0];
  }
  (void)me;
}

// One retrieval step in Windows' order: sent messages (run, not returned),
// posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER.
bool RetrieveLocked(ThreadState& me, std::unique_lock<std::mutex>& lock, MSG* msg, HWND filter, UINT lo, UINT hi,
                    UINT remove, bool unicode) {
  // Comes first, as it lets go of the lock while procedures run: anything read from the queues
  // before it could be out of date.
  RunAllSentLocked(me, lock);
  // May queue a WM_MOUSEHOVER, so it has to run before the queues are searched.
  CheckHoverLocked(me);
  const bool take = (remove & PM_REMOVE) != 0;
  Posted p;
  for (auto* q : {&me.posted, &me.input}) {
    if (TakeQueuedLocked(*q, filter, lo, hi, take, &p)) {
      ConvertCharLocked(me, p, unicode, *q, take);
      if (take && q == &me.input) OnInputTakenLocked(p.msg);
      *msg = p.msg;
      // Kept for GetMessageTime and GetMessagePos. Only queued messages set them; WM_QUIT,
      // WM_PAINT and WM_TIMER made below leave the last values.
      me.lastTime = p.msg.time;
      me.lastPos = p.msg.pt;
      return true;
    }
  }
  // WM_QUIT is a flag and not a queued message, so messages posted before or after PostQuitMessage
  // that pass the filters are returned first. A filter naming a window never sees it.
  if (me.quit && (!filter || filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) &&
      InRange(WM_QUIT, lo, hi)) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(me.quitCode);
    msg->time = static_cast<DWORD>(zv::clock::NowTicks());
    if (take) me.quit = false;
    return true;
  }
  // WM_PAINT is made from the window's state and nothing is taken off here, even with PM_REMOVE:
  // it comes back for as long as NeedsPaintLocked holds for the window.
  if (InRange(WM_PAINT, lo, hi)) {
    if (HWND h = FindPaintLocked(S().topLevel, me.tid, filter)) {
      *msg = MSG{};
      msg->hwnd = h;
      msg->message = WM_PAINT;
      msg->time = static_cast<DWORD>(zv::clock::NowTicks());
      return true;
    }
  }
  if (InRange(WM_TIMER, lo, hi) && TakeTimerLocked(me, filter, take, msg)) return true;
  return false;
}

// How long GetMessage may sleep before a timer falls due (real
// milliseconds); the manual clock moves without telling, so it is looked at
// again now and then.
std::chrono::milliseconds WaitTime(ThreadState& me) {
  uint64_t next = UINT64_MAX;
  for (const Timer& t : me.timers) next = std::min(next, t.due);
  // Under the manual clock a due time can't be turned into a real wait, so the thread polls: every
  // 5 ms with timers, every 200 ms without.
  if (zv::clock::IsManual()) return std::chrono::milliseconds(me.timers.empty() ? 200 : 5);
  if (next == UINT64_MAX) return std::chrono::milliseconds(1000);
  const uint64_t now = zv::clock::NowTicks();
  // A due time already passed gives 0, which avoids the unsigned wrap of next - now. Longer waits
  // are cut to a second, after which the caller looks again and works out a new wait.
  const uint64_t ms = next > now ? zv::clock::RealMilliseconds(next - now) : 0;
  return std::chrono::milliseconds(std::min<uint64_t>(ms, 1000));
}

// Takes the lock itself, so it must be called before the caller locks: the mutex is not recursive.
bool FilterIsBad(HWND filter) {
  if (!filter || filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return false;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return LiveLocked(filter) == nullptr;
}

// Answers -1 for bad arguments, 0 for WM_QUIT and 1 otherwise. -1 counts as true in a plain while
// (GetMessage(...)) loop.
BOOL GetImpl(LPMSG msg, HWND filter, UINT lo, UINT hi, bool unicode) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (FilterIsBad(filter)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  ThreadState& me = Self();
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  for (;;) {
    // The lock stays held from a failed retrieval to the wait, so a message queued by another
    // thread can't slip in between unnoticed.
    if (RetrieveLocked(me, lock, msg, filter, lo, hi, PM_REMOVE, unicode)) return msg->message == WM_QUIT ? 0 : 1;
    WaitLocked(me, lock, WaitTime(me));
  }
}

// One retrieval step without waiting. Even with PM_NOREMOVE it runs the messages sent to this
// thread, so window procedures may run inside a peek.
BOOL PeekImpl(LPMSG msg, HWND filter, UINT lo, UINT hi, UINT remove, bool unicode) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (FilterIsBad(filter)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ThreadState& me = Self();
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  return RetrieveLocked(me, lock, msg, filter, lo, hi, remove, unicode) ? TRUE : FALSE;
}

bool PostImpl(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode) {
  if (IsPointerMessage(msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  if (h == HWND_BROADCAST) {
    std::vector<HWND> top;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      top = s.topLevel;
    }
    // Posted from a copy of the list, since each post takes the lock itself. A window destroyed
    // meanwhile fails on its own, and the broadcast still answers true.
    for (HWND t : top) PostImpl(t, msg, w, l, unicode);
    return true;
  }
  // Without a window the message goes to the calling thread's own queue. SelfRef makes that queue
  // if needed, and is called before the lock is taken.
  std::shared_ptr<ThreadState> self = h ? nullptr : SelfRef();
  POINT pt;
  GetCursorPos(&pt);
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::shared_ptr<ThreadState> target = self;
  if (h) {
    Window* win = LiveLocked(h);
    if (!win) {
      std::u16string t;
      if (zv::window::foreign::Title(h, &t)) return true;  // another program's window: dropped
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target = ThreadLocked(win->thread);
    if (!target || !target->alive) return false;
  }
  Posted p;
  p.msg = MSG{h, msg, w, l, static_cast<DWORD>(zv::clock::NowTicks()), pt, 0};
  p.unicode = unicode;
  // A double-byte character posted as two ANSI WM_CHAR bytes is queued as one.
  if (!unicode && (msg == WM_CHAR || msg == WM_SYSCHAR)) {
    const BYTE b = static_cast<BYTE>(w & 0xFF);
    // The lead byte itself is tested, as a null leadWindow also equals a null `h`. With code page
    // 932, 0x82 is held back here and 0xA0 then completes it, so one Unicode WM_CHAR with U+3042
    // is queued.
    if (target->leadByte && target->leadWindow == h) {
      char bytes[2] = {static_cast<char>(target->leadByte), static_cast<char>(b)};
      target->leadByte = 0;
      target->leadWindow = nullptr;
      std::u16string wide = zv::MultiByteToU16(CP_ACP, std::string_view(bytes, 2));
      p.msg.wParam = wide.empty() ? 0 : wide[0];
      p.unicode = true;
    } else if (IsDBCSLeadByteEx(GetACP(), b)) {
      target->leadByte = b;
      target->leadWindow = h;
      // Reports success although nothing is queued yet: the byte waits in the thread's state for
      // its trail byte.
      return true;
    }
  }
  target->posted.push_back(p);
  WakeLocked(*target);
  return true;
}

}  // namespace

// Delivers directly when the window belongs to the calling thread. Otherwise it queues a
// SentMessage and blocks until Complete or ReplyMessage marks it done. An unknown window, the
// desktop or a thread without a live queue answers 0.
LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode) {
  DWORD tid;
  WNDPROC proc;
  bool procUnicode;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* win = LiveLocked(h);
    if (!win) {
      std::u16string t;
      if (!zv::window::foreign::Title(h, &t)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    tid = win->thread;
    proc = win->proc;
    procUnicode = win->unicode;
  }
  // The lock is released by now, and the procedure was copied under it, so the window procedure
  // can call back into the window manager.
  if (tid == Self().tid) return DeliverTo(h, msg, w, l, unicode, proc, procUnicode);
  if (tid == 0) return 0;  // the desktop
  std::shared_ptr<ThreadState> me = SelfRef();
  auto m = std::make_shared<SentMessage>();
  m->hwnd = h;
  m->msg = msg;
  m->wParam = w;
  m->lParam = l;
  m->unicode = unicode;
  m->sender = me.get();
  // Keeps the sender's state alive as long as the message, which the receiving thread may still
  // hold after an early ReplyMessage has let the sender go on.
  m->senderRef = me;
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  std::shared_ptr<ThreadState> target = ThreadLocked(tid);
  if (!target || !target->alive) return 0;
  target->sent.push_back(m);
  WakeLocked(*target);
  while (!m->done) {
    // Answering sends while waiting is what keeps two threads that send to each other from
    // blocking for good. `done` is tested again afterwards, as the lock was let go.
    if (!me->sent.empty()) {
      RunAllSentLocked(*me, lock);
      continue;
    }
    // The second is no limit on the send: the loop only looks again and keeps waiting.
    WaitLocked(*me, lock, std::chrono::milliseconds(1000));
  }
  return m->result;
}

}  // namespace zv::wm

using namespace zv::wm;

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    std::vector<HWND> top;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      top = s.topLevel;
    }
    for (HWND t : top) Send(t, Msg, wParam, lParam, true);
    return 0;
  }
  return Send(hWnd, Msg, wParam, lParam, true);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Send(hWnd, Msg, wParam, lParam, false);
}

namespace {

// Like Send, but doesn't wait for another thread: TRUE then means the message was queued. For a
// window of the calling thread the procedure runs before this returns.
BOOL NotifyImpl(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode) {
  std::shared_ptr<ThreadState> me = SelfRef();
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  Window* win = LiveLocked(h);
  if (!win) {
    std::u16string t;
    lock.unlock();
    if (zv::window::foreign::Title(h, &t)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (win->thread == me->tid) {
    // Let go before the procedure runs, as any window manager call it makes would lock the same
    // mutex.
    lock.unlock();
    Deliver(h, msg, w, l, unicode);
    return TRUE;
  }
  std::shared_ptr<ThreadState> target = ThreadLocked(win->thread);
  if (!target || !target->alive) return FALSE;
  auto m = std::make_shared<SentMessage>();
  m->hwnd = h;
  m->msg = msg;
  m->wParam = w;
  m->lParam = l;
  m->unicode = unicode;
  // `sender` stays null, which marks a notification: Complete wakes nobody, ReplyMessage answers
  // FALSE and InSendMessageEx gives ISMEX_NOTIFY.
  target->sent.push_back(m);
  WakeLocked(*target);
  return TRUE;
}

}  // namespace

BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NotifyImpl(hWnd, Msg, wParam, lParam, true);
}
BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NotifyImpl(hWnd, Msg, wParam, lParam, false);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostImpl(hWnd, Msg, wParam, lParam, true) ? TRUE : FALSE;
}
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostImpl(hWnd, Msg, wParam, lParam, false) ? TRUE : FALSE;
}

namespace {
BOOL PostThreadImpl(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (IsPointerMessage(Msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // Makes the calling thread's queue on first use, so that a thread can post to itself. Another
  // thread must have its queue already, or the post fails with ERROR_INVALID_THREAD_ID.
  if (idThread == GetCurrentThreadId()) SelfRef();
  POINT pt;
  GetCursorPos(&pt);
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::shared_ptr<ThreadState> target = ThreadLocked(idThread);
  if (!target || !target->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  Posted p;
  // With no window, DispatchMessage drops the message, so the receiving thread's loop must handle
  // it itself.
  p.msg = MSG{nullptr, Msg, wParam, lParam, static_cast<DWORD>(zv::clock::NowTicks()), pt, 0};
  p.unicode = unicode;
  target->posted.push_back(p);
  WakeLocked(*target);
  return TRUE;
}
}  // namespace

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostThreadImpl(idThread, Msg, wParam, lParam, true);
}
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostThreadImpl(idThread, Msg, wParam, lParam, false);
}

void PostQuitMessage(int nExitCode) {
  ThreadState& me = Self();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Calls before the quit is taken merge into one WM_QUIT with the last exit code.
  me.quit = true;
  me.quitCode = nExitCode;
  WakeLocked(me);
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi) { return GetImpl(lpMsg, hWnd, lo, hi, true); }
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi) { return GetImpl(lpMsg, hWnd, lo, hi, false); }
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, UINT remove) {
  return PeekImpl(lpMsg, hWnd, lo, hi, remove, true);
}
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, UINT remove) {
  return PeekImpl(lpMsg, hWnd, lo, hi, remove, false);
}

BOOL WaitMessage() {
  ThreadState& me = Self();
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  for (;;) {
    RunAllSentLocked(me, lock);
    MSG m;
    if (!me.posted.empty() || !me.input.empty() || me.quit) return TRUE;
    if (FindPaintLocked(s.topLevel, me.tid, nullptr)) return TRUE;
    // Looks without taking: the timer stays due, and the caller's next GetMessage or PeekMessage
    // returns it.
    if (TakeTimerLocked(me, nullptr, false, &m)) return TRUE;
    WaitLocked(me, lock, WaitTime(me));
  }
}

namespace {

LRESULT DispatchImpl(const MSG* m, bool unicode) {
  if (!m) return 0;
  if (t_inputFilter && ((m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST) ||
                        (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST) ||
                        (m->message >= WM_NCMOUSEMOVE && m->message <= 0x00A9u))) {
    // The filter is called without the lock, ahead of the window look-up, so it also sees messages
    // whose window is gone.
    if (t_inputFilter(*m)) return 0;
  }
  if (m->message == WM_TIMER && m->lParam) {
    // Only a procedure given to SetTimer is called.
    ThreadState& me = Self();
    bool known = false;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.mu);
      for (const Timer& t : me.timers)
        if (reinterpret_cast<LPARAM>(t.proc) == m->lParam && t.hwnd == m->hwnd && t.id == m->wParam) known = true;
    }
    // A timer killed, or given another procedure, after its WM_TIMER was fetched no longer matches
    // on procedure, window and id, and the old message is dropped without a call.
    if (!known) return 0;
    reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, static_cast<DWORD>(zv::clock::NowTicks()));
    return 0;
  }
  if (!m->hwnd) return 0;
  WNDPROC proc;
  bool procUnicode;
  {
    ThreadState& me = Self();
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(m->hwnd);
    // The window may have been destroyed since the message was fetched, and a procedure runs only
    // on its window's own thread.
    if (!w || w->thread != me.tid) return 0;
    proc = w->proc;
    procUnicode = w->unicode;
  }
  LRESULT r = DeliverTo(m->hwnd, m->message, m->wParam, m->lParam, unicode, proc, procUnicode);
  if (m->message == WM_PAINT) {
    // A window that paints nothing is not asked again and again.
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // Looked up afresh, because the procedure may have destroyed the window. Only internalPaint is
    // cleared; the update region is left alone.
    if (Window* w = LiveLocked(m->hwnd)) {
      w->internalPaint = false;
    }
  }
  return r;
}

}  // namespace

namespace zv::wm {
void SetThreadInputFilter(InputFilter filter) { t_inputFilter = filter; }
}  // namespace zv::wm

LRESULT DispatchMessageW(const MSG* lpMsg) { return DispatchImpl(lpMsg, true); }
LRESULT DispatchMessageA(const MSG* lpMsg) { return DispatchImpl(lpMsg, false); }

BOOL InSendMessage() { return t_inSend ? TRUE : FALSE; }

DWORD InSendMessageEx(LPVOID) {
  if (!t_inSend) return ISMEX_NOSEND;
  // `sender` is set before the message is queued and doesn't change after, but `done` is written
  // under the lock and so is read under it.
  DWORD r = t_inSend->sender ? ISMEX_SEND : ISMEX_NOTIFY;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (t_inSend->done) r |= ISMEX_REPLIED;
  return r;
}

// Lets the sender go on before the procedure returns. It works once per message, and Complete
// later finds `done` set and keeps this result.
BOOL ReplyMessage(LRESULT lResult) {
  if (!t_inSend || !t_inSend->sender) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (t_inSend->done) return FALSE;
  t_inSend->result = lResult;
  t_inSend->done = true;
  WakeLocked(*t_inSend->sender);
  return TRUE;
}

DWORD GetMessageTime() {
  ThreadState& me = Self();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return me.lastTime;
}

DWORD GetMessagePos() {
  ThreadState& me = Self();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Each coordinate is cut to 16 bits, so (-5, 10) comes out as 0x000AFFFB. Callers must read the
  // halves as signed to get positions left of or above the origin.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(me.lastPos.x), static_cast<WORD>(me.lastPos.y)));
}

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  ThreadState& me = Self();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (hWnd) {
    Window* w = LiveLocked(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->thread != me.tid) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  // Out-of-range periods are adjusted, not refused: 0 becomes USER_TIMER_MINIMUM.
  uElapse = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (!hWnd) {
    // A thread timer gets an id of its own.
    UINT_PTR id = 1;
    for (;;) {
      bool used = false;
      for (const Timer& t : me.timers)
        if (!t.hwnd && t.id == id) used = true;
      if (!used) break;
      ++id;
    }
    // The caller's id is ignored and the lowest free one used: with 1 and 3 taken, the new timer
    // is 2. So a call without a window adds a timer and never replaces one.
    nIDEvent = id;
  }
  const uint64_t now = zv::clock::NowTicks();
  for (Timer& t : me.timers) {
    // The same window and id restart the existing timer with the new period and procedure. Its seq
    // is kept, and with it its place among timers due at the same time.
    if (t.hwnd == hWnd && t.id == nIDEvent) {
      t.elapse = uElapse;
      t.due = now + uElapse;
      t.proc = lpTimerFunc;
      WakeLocked(me);
      return hWnd ? 1 : nIDEvent;
    }
  }
  me.timers.push_back(Timer{hWnd, nIDEvent, uElapse, now + uElapse, ++s.timerSeq, lpTimerFunc});
  WakeLocked(me);
  // Id 0 is allowed for a window's timer, but 0 as an answer means failure, so 1 is returned for
  // it. KillTimer still needs the id 0.
  return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

// Finds timers of the calling thread only. A WM_TIMER already fetched isn't recalled:
// DispatchMessage drops it if it carries a procedure, and otherwise still delivers it to the
// window.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  ThreadState& me = Self();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto& t = me.timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hWnd && x.id == uIDEvent; });
  if (it == t.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  return TRUE;
}

namespace zv::wm {

// Called with the lock held. Messages still queued for the window aren't removed here;
// DispatchMessage drops them when it finds no live window.
void ForgetWindowLocked(Window& w) {
  State& s = S();
  if (auto ts = ThreadLocked(w.thread)) {
    auto& t = ts->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == w.handle; }), t.end());
  }
  DropHotKeysLocked(w.handle);
  (void)s;
}

}  // namespace zv::wm
