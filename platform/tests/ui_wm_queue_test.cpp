// Posted messages and timers on the manual clock: retrieval order, filters,
// WM_QUIT, timers that fall due as the clock is advanced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "ui_wm_test_util.h"

namespace {

using uiwm_test::Make;

// Removes and dispatches matching messages until none is left, returning their names in retrieval
// order. The default arguments apply no filter.
std::vector<std::string> Drain(HWND filter = nullptr, UINT lo = 0, UINT hi = 0) {
  std::vector<std::string> out;
  MSG m;
  // The cap of 50 ends the loop if a window never validates, since WM_PAINT would then come back
  // on each pass. PeekMessageW returns TRUE for WM_QUIT too, so the loop runs on past it.
  for (int i = 0; i < 50 && PeekMessageW(&m, filter, lo, hi, PM_REMOVE); ++i) {
    std::string name = uiwm_test::Log::MsgName(m.message);
    if (m.message == WM_QUIT) name = "QUIT";
    out.push_back(name);
    if (m.message == WM_QUIT) continue;
    DispatchMessageW(&m);  // WM_PAINT validates through DefWindowProc
  }
  return out;
}

class WmQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    uiwm_test::RegisterLogClass();
    // The queue belongs to the thread, not the fixture, so leftovers from one test would show up
    // in the next.
    Drain();
  }
  void TearDown() override {
    for (HWND h : made_) DestroyWindow(h);
    Drain();
  }
  HWND Keep(HWND h) {
    made_.push_back(h);
    return h;
  }
  // As a member it is in place before SetUp and outlives TearDown, so both drains also run on the
  // manual clock.
  zv::clock::ScopedManualClock clock_;
  std::vector<HWND> made_;
};

TEST_F(WmQueue, PostedThenQuitThenPaintThenTimer) {
  HWND w = Keep(Make(u"Q", WS_POPUP | WS_VISIBLE));
  Drain();  // the first paint
  ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_USER, 0, 0);
  // WM_QUIT is held back until the posted messages are gone, so the WM_APP posted after it still
  // comes out first.
  PostQuitMessage(3);
  PostMessageW(w, WM_APP, 0, 0);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"USER", "APP", "QUIT", "PAINT"})) << "the timer is not due yet";
  zv::clock::Advance(100);
  PostMessageW(w, WM_USER, 0, 0);
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"USER", "PAINT", "TIMER"}));
  KillTimer(w, 5);
}

TEST_F(WmQueue, FiltersByWindowAndRange) {
  HWND a = Keep(Make(u"A", WS_POPUP));
  HWND b = Keep(Make(u"B", WS_POPUP));
  // Not passed to Keep: destroying b destroys its child as well.
  HWND bKid = Make(u"BKid", WS_CHILD, b);
  PostMessageW(a, WM_USER, 0, 0);
  PostMessageW(bKid, WM_USER + 1, 0, 0);
  PostMessageW(nullptr, WM_APP, 0, 0);
  PostMessageW(b, WM_APP + 1, 0, 0);
  struct Case {
    HWND filter;
    UINT lo, hi;
    std::vector<std::string> expected;
  };
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, bKid) << "a window filter takes its children's messages too";
  // The cases share one queue and each removes what it matches, so their order matters. The first
  // takes only WM_APP + 1 (32769), as the child's 1025 is out of range and the plain WM_APP has no
  // window. The filter -1 then takes that windowless message, leaving 1024 and 1025 for the last
  // case.
  const std::vector<Case> cases = {
      {b, WM_APP, WM_APP + 1, {"32769"}},
      {reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, {"APP"}},
      {nullptr, WM_USER, WM_USER + 1, {"USER", "1025"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Drain(c.filter, c.lo, c.hi), c.expected);
  EXPECT_TRUE(Drain().empty());
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(a, WM_SETTEXT, 0, 0)) << "a pointer that would outlive the call";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  EXPECT_EQ(PeekMessageW(&m, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF0)), 0, 0, PM_REMOVE), FALSE);
  // The FALSE result looks the same as an empty queue; only the last error tells a bad filter
  // handle apart.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

UINT g_procCalls = 0;
void CALLBACK_Timer(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_procCalls;
}

TEST_F(WmQueue, TimersFallDueAsTheManualClockMoves) {
  HWND w = Keep(Make(u"T", WS_POPUP));
  struct Step {
    uint64_t advance;
    size_t timers;
  };
  ASSERT_NE(SetTimer(w, 1, 100, nullptr), 0u);
  // The shortest period is 10 ms; a late timer comes once, not once a period.
  ASSERT_NE(SetTimer(w, 2, 1, nullptr), 0u);
  KillTimer(w, 2);
  // The running times are 99, 100, 150, 500 and 600 ms. The step to 500 passes four periods, 200
  // to 500, yet yields one message.
  for (const Step& s : std::vector<Step>{{99, 0}, {1, 1}, {50, 0}, {350, 1}, {100, 1}}) {
    zv::clock::Advance(s.advance);
    auto got = Drain();
    EXPECT_EQ(got.size(), s.timers) << "after " << s.advance << " ms";
  }
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  zv::clock::Advance(1000);
  EXPECT_TRUE(Drain().empty());

  ASSERT_NE(SetTimer(w, 3, 1, nullptr), 0u);
  zv::clock::Advance(9);
  EXPECT_TRUE(Drain().empty()) << "raised to USER_TIMER_MINIMUM";
  zv::clock::Advance(1);
  EXPECT_EQ(Drain().size(), 1u);
  KillTimer(w, 3);

  // A thread timer with a procedure: DispatchMessage calls it, and only a
  // procedure of a timer.
  g_procCalls = 0;
  // With no window the system picks the id, so the returned value is needed for KillTimer.
  UINT_PTR id = SetTimer(nullptr, 0, 20, CALLBACK_Timer);
  ASSERT_NE(id, 0u);
  zv::clock::Advance(20);
  Drain();
  EXPECT_EQ(g_procCalls, 1u);
  // No timer has the id used here, so dispatching must leave the count at 1 although lParam holds
  // a valid procedure.
  MSG fake{nullptr, WM_TIMER, id + 100, reinterpret_cast<LPARAM>(CALLBACK_Timer), 0, {0, 0}, 0};
  DispatchMessageW(&fake);
  EXPECT_EQ(g_procCalls, 1u);
  KillTimer(nullptr, id);
}

TEST_F(WmQueue, GetMessageReturnsZeroForQuitAndThreadMessagesHaveNoWindow) {
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 1, 2);
  PostQuitMessage(9);
  MSG m;
  // GetMessageW blocks on an empty queue, so both messages are posted before the first call.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_APP + 7);
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0u, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

}  // namespace
