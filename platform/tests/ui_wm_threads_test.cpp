// Messages across threads: a sender waits and answers what is sent to it,
// a receiver runs sent messages in its message calls and its own sends.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "platform/debug.h"
#include "platform/threads.h"
#include "ui/present/present_port.h"
#include "ui/wm/wm_internal.h"
#include "ui_wm_test_util.h"

namespace {

constexpr UINT kAsk = WM_USER + 1;       // answers wParam + 1, on the thread named by lParam's check
constexpr UINT kAskBack = WM_USER + 2;   // sends kAsk to the window in lParam and adds 100
constexpr UINT kNest = WM_USER + 3;      // sends itself kNest again
constexpr UINT kBlock = WM_USER + 4;     // waits until the test lets it go
constexpr UINT kDestroyOther = WM_USER + 5;
constexpr UINT kThreadId = WM_USER + 6;  // answers the thread it runs on
constexpr UINT kReplyEarly = WM_USER + 7;  // replies 9 at once, then waits for the gate
constexpr UINT kInSend = WM_USER + 8;      // answers InSendMessage()
constexpr UINT kActive = WM_USER + 9;      // answers its thread's active window
constexpr UINT kFocusSelf = WM_USER + 10;  // takes the focus on its own thread

std::mutex g_keyMutex;
std::condition_variable g_keyCv;
WPARAM g_key = 0;
DWORD g_keyThread = 0;

std::mutex g_gateMutex;
std::condition_variable g_gateCv;
bool g_gateOpen = false;
std::atomic<bool> g_blocked{false};

LRESULT WINAPI_Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case kAsk:
      return static_cast<LRESULT>(w) + 1;
    case kAskBack:
      return SendMessageW(reinterpret_cast<HWND>(l), kAsk, w, 0) + 100;
    case kNest:
      return 1 + SendMessageW(h, kNest, 0, 0);
    case kBlock: {
      std::unique_lock<std::mutex> lock(g_gateMutex);
      g_blocked = true;
      g_gateCv.wait(lock, [] { return g_gateOpen; });
      return 7;
    }
    case kDestroyOther:
      DestroyWindow(reinterpret_cast<HWND>(l));
      return 1;
    case kThreadId:
      return static_cast<LRESULT>(GetCurrentThreadId());
    case kReplyEarly: {
      ReplyMessage(9);
      std::unique_lock<std::mutex> lock(g_gateMutex);
      g_blocked = true;
      g_gateCv.wait(lock, [] { return g_gateOpen; });
      return 1;
    }
    case kInSend:
      return InSendMessage() ? 1 : 2;
    case kActive:
      return reinterpret_cast<LRESULT>(GetActiveWindow());
    case kFocusSelf:
      SetFocus(h);
      return GetFocus() == h;
    case WM_KEYDOWN: {
      std::lock_guard<std::mutex> lock(g_keyMutex);
      g_key = w;
      g_keyThread = GetCurrentThreadId();
      g_keyCv.notify_all();
      return 0;
    }
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

void RegisterOnce() {
  static bool done = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WINAPI_Proc;
    wc.hInstance = uiwm_test::TestInstance();
    wc.lpszClassName = u"ZvThreads";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(done);
}

HWND MakeWindow() {
  return CreateWindowExW(0, u"ZvThreads", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, uiwm_test::TestInstance(),
                         nullptr);
}

// A thread with windows of its own and a message loop until WM_QUIT.
class UiThread {
 public:
  explicit UiThread(int windows = 1) {
    std::promise<void> ready;
    auto f = ready.get_future();
    thread_ = std::thread([this, windows, &ready] {
      tid_ = GetCurrentThreadId();
      for (int i = 0; i < windows; ++i) windows_.push_back(MakeWindow());
      ready.set_value();
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
      for (HWND h : windows_)
        if (IsWindow(h)) DestroyWindow(h);
    });
    f.wait();
  }
  ~UiThread() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    PostThreadMessageW(tid_, WM_QUIT, 0, 0);
    PostThreadMessageW(tid_, WM_NULL, 0, 0);
    thread_.join();
  }
  HWND Window(int i = 0) const { return windows_[static_cast<size_t>(i)]; }
  DWORD Tid() const { return tid_; }

 private:
  std::thread thread_;
  DWORD tid_ = 0;
  std::vector<HWND> windows_;
};

// Waits until `n` messages sent from other threads wait on thread `tid`.
void WaitForQueuedSends(DWORD tid, size_t n) {
  for (;;) {
    {
      zv::wm::State& s = zv::wm::S();
      std::lock_guard<std::mutex> lock(s.mu);
      auto ts = zv::wm::ThreadLocked(tid);
      if (ts && ts->sent.size() >= n) return;
    }
    std::this_thread::yield();
  }
}

class WmThreads : public ::testing::Test {
 protected:
  void SetUp() override { RegisterOnce(); }
};

TEST_F(WmThreads, SendsRunOnTheWindowsThreadAndAnswerTheSender) {
  UiThread ui;
  struct Case {
    const char* what;
    UINT msg;
    WPARAM w;
    LRESULT expected;
  };
  HWND mine = MakeWindow();
  const std::vector<Case> cases = {
      {"a plain question", kAsk, 41, 42},
      {"the receiver's own thread answers", kThreadId, 0, static_cast<LRESULT>(ui.Tid())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageW(ui.Window(), c.msg, c.w, 0), c.expected);
  }
  // The receiver sends back to the waiting sender, which answers meanwhile.
  EXPECT_EQ(SendMessageW(ui.Window(), kAskBack, 5, reinterpret_cast<LPARAM>(mine)), 106);
  EXPECT_EQ(SendMessageW(mine, kThreadId, 0, 0), static_cast<LRESULT>(GetCurrentThreadId()));
  DestroyWindow(mine);
}

TEST_F(WmThreads, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  UiThread a, b;
  std::atomic<int> wrong{0};
  auto hammer = [&](HWND target, HWND back) {
    for (int i = 0; i < 200; ++i)
      if (SendMessageW(target, kAskBack, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(back)) !=
          static_cast<LRESULT>(i) + 101)
        ++wrong;
  };
  // Each sender thread's window is asked back by the other thread's window.
  std::thread x([&] {
    HWND own = MakeWindow();
    hammer(a.Window(), b.Window());
    hammer(b.Window(), own);
    DestroyWindow(own);
  });
  std::thread y([&] {
    HWND own = MakeWindow();
    hammer(b.Window(), a.Window());
    hammer(a.Window(), own);
    DestroyWindow(own);
  });
  x.join();
  y.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(WmThreads, AWindowThatGoesAwayAnswersZero) {
  UiThread ui(2);
  g_gateOpen = false;
  g_blocked = false;
  std::future<LRESULT> blocked = std::async(std::launch::async, [&] { return SendMessageW(ui.Window(0), kBlock, 0, 0); });
  while (!g_blocked) std::this_thread::yield();
  // While the receiver is busy, a destruction and then a message to the
  // window it destroys wait in its queue, in that order.
  std::future<LRESULT> destroy = std::async(std::launch::async, [&] {
    return SendMessageW(ui.Window(0), kDestroyOther, 0, reinterpret_cast<LPARAM>(ui.Window(1)));
  });
  WaitForQueuedSends(ui.Tid(), 1);
  std::future<LRESULT> late = std::async(std::launch::async, [&] { return SendMessageW(ui.Window(1), kAsk, 1, 0); });
  WaitForQueuedSends(ui.Tid(), 2);
  {
    std::lock_guard<std::mutex> lock(g_gateMutex);
    g_gateOpen = true;
  }
  g_gateCv.notify_all();
  EXPECT_EQ(blocked.get(), 7);
  EXPECT_EQ(destroy.get(), 1);
  EXPECT_EQ(late.get(), 0) << "its window went away before it ran";
  EXPECT_FALSE(IsWindow(ui.Window(1)));
}

TEST_F(WmThreads, APendingSendToAThreadThatEndsAnswersZero) {
  std::mutex mu;
  std::condition_variable cv;
  bool go = false;
  HWND h = nullptr;
  DWORD tid = 0;
  std::promise<void> made;
  // A thread with a window and no message loop: it ends with a send waiting.
  std::thread quiet([&] {
    h = MakeWindow();
    tid = GetCurrentThreadId();
    made.set_value();
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return go; });
  });
  made.get_future().wait();
  std::future<LRESULT> pending = std::async(std::launch::async, [&] { return SendMessageW(h, kAsk, 1, 0); });
  WaitForQueuedSends(tid, 1);
  {
    std::lock_guard<std::mutex> lock(mu);
    go = true;
  }
  cv.notify_all();
  quiet.join();
  EXPECT_EQ(pending.get(), 0);
  EXPECT_FALSE(IsWindow(h)) << "a thread's windows end with it";
}

TEST_F(WmThreads, RepliesNotificationsAndActivationFromAnotherThread) {
  UiThread ui;
  EXPECT_EQ(SendMessageW(ui.Window(), kInSend, 0, 0), 1) << "sent from another thread";
  HWND mine = MakeWindow();
  EXPECT_EQ(SendMessageW(mine, kInSend, 0, 0), 2) << "a call on the same thread is no send";
  DestroyWindow(mine);
  // ReplyMessage lets the sender go on while the receiver still works.
  g_gateOpen = false;
  g_blocked = false;
  EXPECT_EQ(SendMessageW(ui.Window(), kReplyEarly, 0, 0), 9);
  while (!g_blocked) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(g_gateMutex);
    g_gateOpen = true;
  }
  g_gateCv.notify_all();
  // A notification does not wait; it has run once the receiver answers a
  // later send (sent messages run in order).
  EXPECT_TRUE(SendNotifyMessageW(ui.Window(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"notified")));
  EXPECT_EQ(SendMessageW(ui.Window(), kAsk, 1, 0), 2);
  WCHAR t[16];
  GetWindowTextW(ui.Window(), t, 16);
  EXPECT_EQ(std::u16string(t), u"notified");
  // SetForegroundWindow from here: the window's own thread activates it.
  SetWindowPos(ui.Window(), nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(SendMessageW(ui.Window(), kActive, 0, 0), 0);
  EXPECT_TRUE(SetForegroundWindow(ui.Window()));
  EXPECT_EQ(SendMessageW(ui.Window(), kActive, 0, 0), reinterpret_cast<LRESULT>(ui.Window()))
      << "the activation ran on the window's thread before this send";
  EXPECT_EQ(GetForegroundWindow(), ui.Window());
}

TEST_F(WmThreads, KeysFromAPresenterThreadReachTheUiThreadsFocus) {
  UiThread ui;
  SetWindowPos(ui.Window(), nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(SendMessageW(ui.Window(), kFocusSelf, 0, 0), 1);
  {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_key = 0;
  }
  zv::wm::InputKey('Q', 0x10, 0);  // this thread has no window at all
  std::unique_lock<std::mutex> lock(g_keyMutex);
  // (The bound only keeps a broken build from hanging.)
  ASSERT_TRUE(g_keyCv.wait_for(lock, std::chrono::seconds(30), [] { return g_key != 0; }));
  EXPECT_EQ(g_key, static_cast<WPARAM>('Q'));
  EXPECT_EQ(g_keyThread, ui.Tid());
  lock.unlock();
  zv::wm::InputKey('Q', 0x10, KEYEVENTF_KEYUP);
  // A click handed in from here activates the window on its own thread.
  UiThread other;
  RECT r;
  GetWindowRect(other.Window(), &r);
  SetWindowPos(other.Window(), HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(SendMessageW(other.Window(), kActive, 0, 0), 0);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, {r.left + 1, r.top + 1});
  zv::wm::InputButton(zv::wm::Button::kLeft, false, {r.left + 1, r.top + 1});
  EXPECT_EQ(SendMessageW(other.Window(), kActive, 0, 0), reinterpret_cast<LRESULT>(other.Window()));
}

TEST_F(WmThreads, SendsNestedDeeperThan256FailWithADebugLine) {
  HWND h = MakeWindow();
  zv::debug::StartCapture();
  const LRESULT depth = SendMessageW(h, kNest, 0, 0);
  zv::debug::StopCapture();
  std::vector<std::string> lines = zv::debug::TakeCaptured();
  EXPECT_EQ(depth, 256) << "256 nested handlers ran, the 257th send failed";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("256"), std::string::npos);
  EXPECT_EQ(SendMessageW(h, kAsk, 1, 0), 2) << "the thread recovers";
  DestroyWindow(h);
}

}  // namespace
