/*
 * Exercises the Win32 calls of the platform layer for threads, waits, events, semaphores and
 * ticks, checking return values and last errors. The clock tests change the speed, start or mode
 * of the platform clock and measure against the real steady clock. Two tests run this same program
 * again as a child, with a filter that picks a test meant for it; in a normal run those child
 * tests skip themselves. Named events are shared through their names and vanish with their last
 * handle, so the order in which handles are closed is part of what is tested.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/security.h"
#include "test_state_dir.h"

namespace {

using Ms = std::chrono::milliseconds;

// Reads the steady clock directly, so a changed platform speed does not distort the durations
// measured with it.
uint64_t RealNowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Tells the child tests whether they run in a process started for them. The variable has to begin
// with '1'.
bool InChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

// ---------------------------------------------------------------------------
// Threads

struct Started {
  // Shared between a test and its thread, hence the atomics. A null release lets the thread run
  // straight through; otherwise it waits for that event.
  std::atomic<int> runs{0};
  std::atomic<DWORD> seenId{0};
  HANDLE release = nullptr;
};

// The id is stored before the wait and the run counted after it, so runs stays 0 while the thread
// is suspended or held.
DWORD CountingThread(LPVOID p) {
  auto* s = static_cast<Started*>(p);
  s->seenId = GetCurrentThreadId();
  if (s->release) WaitForSingleObject(s->release, INFINITE);
  s->runs.fetch_add(1);
  return 42;
}

DWORD DeepStackThread(LPVOID) {
  // 256 KB of stack: more than the 16 KB callers ask for.
  volatile char buffer[256 * 1024];
  // Touches one byte in each of the 64 pages of 4096 bytes, so the stack is really used; volatile
  // keeps the writes from being dropped.
  for (size_t i = 0; i < sizeof buffer; i += 4096) buffer[i] = static_cast<char>(i);
  return static_cast<DWORD>(buffer[4096]);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResumeAndSignalsItsHandleWithTheExitCode) {
  Started s;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 16384, CountingThread, &s, CREATE_SUSPENDED, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  // A suspended thread never signals its handle, so this wait has to run out.
  EXPECT_EQ(WaitForSingleObject(h, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(s.runs.load(), 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // The result is the suspend count before the call: 1 here, and 0 further down, where the thread
  // has already ended.
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(s.seenId.load(), id);  // GetCurrentThreadId inside = the id CreateThread gave
  EXPECT_EQ(ResumeThread(h), 0u);
  EXPECT_TRUE(CloseHandle(h));
}

TEST(Threads, SmallStackRequestsGetTheFloor) {
  // The thread uses 16 times the stack asked for. Without a larger minimum it would run off its
  // stack and take the process down.
  HANDLE h = CreateThread(nullptr, 16384, DeepStackThread, nullptr, 0, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Threads, RunningCountFollowsThreadsAndPriorityIsKept) {
  Started s;
  // Manual reset and not set: the thread is held at a known point while its count and priority are
  // checked.
  s.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE h = CreateThread(nullptr, 0, CountingThread, &s, 0, nullptr);
  ASSERT_NE(h, nullptr);
  // Threads of earlier tests may still be on their way out, so the count is
  // only compared with itself while this thread is known to run.
  const size_t during = zv::threads::RunningCount();
  ASSERT_GE(during, 1u);
  EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_BELOW_NORMAL);
  // 7 is not one of the priority values, so the call is refused.
  EXPECT_FALSE(SetThreadPriority(h, 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetEvent(s.release);
  EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  // Waits for the count instead of reading it once, as the handle may be signalled before the
  // count has dropped.
  EXPECT_TRUE(zv::threads::WaitForRunningCount(during - 1, 5000));
  CloseHandle(h);
  // Closed after the thread has ended, because the thread waits on it.
  CloseHandle(s.release);
}

TEST(Threads, BadArguments) {
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  // The null parameter is allowed; it is the unknown flag 0x8 that makes this call fail.
  EXPECT_EQ(CreateThread(nullptr, 0, CountingThread, nullptr, 0x8, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Failure is all bits set, which cannot be mistaken for a suspend count.
  EXPECT_EQ(ResumeThread(e), static_cast<DWORD>(-1));  // not a thread
  DWORD code;
  EXPECT_FALSE(GetExitCodeThread(e, &code));
  CloseHandle(e);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE none[1] = {nullptr};
  EXPECT_EQ(WaitForMultipleObjects(0, none, FALSE, 0), WAIT_FAILED);
  // Counts outside 1 to MAXIMUM_WAIT_OBJECTS are refused. The array has a single entry, so the
  // count must be checked before the handles are read.
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, none, FALSE, 0), WAIT_FAILED);
}

// ---------------------------------------------------------------------------
// Events and semaphores

TEST(Events, AutoResetReleasesOneWaitManualResetStaysSet) {
  struct Case {
    BOOL manual;
    DWORD secondWait;
  } cases[] = {{FALSE, WAIT_TIMEOUT}, {TRUE, WAIT_OBJECT_0}};
  for (const Case& c : cases) {
    // Created already set, so the first wait succeeds for both kinds. It uses up the signal of the
    // auto-reset event and leaves the manual-reset one set.
    HANDLE e = CreateEventW(nullptr, c.manual, TRUE, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << c.manual;
    EXPECT_EQ(WaitForSingleObject(e, 0), c.secondWait) << c.manual;
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(e);
  }
}

TEST(Events, SetFromAnotherThreadWakesTheWaiter) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::thread t([e] {
    // Gives the main thread time to start waiting. Were the event set first, it would keep its
    // signal until the wait, so the result does not hang on the timing.
    std::this_thread::sleep_for(Ms(30));
    SetEvent(e);
  });
  EXPECT_EQ(WaitForSingleObject(e, 10000), WAIT_OBJECT_0);
  t.join();
  CloseHandle(e);
}

TEST(Events, WaitForMultipleGivesTheFirstSignalledOrAllAtOnce) {
  HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE both[2] = {a, b};
  // Only b is set. A wait for all must leave b's signal alone when it fails, which the next line
  // checks by taking it.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // wait-all took nothing
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // both taken
  SetEvent(b);
  // The result carries the position in the array: b is entry 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Semaphores, CountsWaitsAndRefusesPostsAboveTheMaximum) {
  // Starts at 1 with a maximum of 2. The first wait takes the count to 0, the release of 2 brings
  // it to 2, and one more would exceed the maximum.
  HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  // The starting count of 3 is above the maximum of 2, so nothing is created.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
  CloseHandle(s);
}

// ---------------------------------------------------------------------------
// The platform clock's speed

TEST(FastClock, WaitsSleepsAndTicksRunFaster) {
  // At 100 times the speed, the wait of 60000 ms and the sleep of 5000 ms take 650 real ms
  // together.
  zv::clock::ScopedSpeed speed(100);
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD ticks0 = GetTickCount();
  uint64_t real0 = RealNowMs();
  EXPECT_EQ(WaitForSingleObject(e, 60000), static_cast<DWORD>(WAIT_TIMEOUT));  // 60 s of silence
  Sleep(5000);
  uint64_t real = RealNowMs() - real0;
  DWORD ticks = GetTickCount() - ticks0;
  EXPECT_LT(real, 3000u);   // 650 ms expected
  EXPECT_GE(real, 600u);
  EXPECT_GE(ticks, 65000u);
  // The upper bound leaves room for two extra real seconds, which are 200000 ticks at this speed.
  EXPECT_LT(ticks, 65000u + 100 * 2000u);
  CloseHandle(e);
}

// The 32-bit count is the low half of the 64-bit one read at the same moment:
// it lies between the low halves of two 64-bit readings taken around it,
// however far the fast clock runs between the calls.
static void ExpectLowHalfBetweenReadings() {
  uint64_t before = GetTickCount64();
  DWORD low = GetTickCount();
  uint64_t after = GetTickCount64();
  ASSERT_GE(after, before);
  // The difference is taken in 32 bits, so it holds across a wrap: with before ending in
  // 0xFFFFFFFE and low equal to 1, it is 3.
  EXPECT_LE(static_cast<uint64_t>(static_cast<DWORD>(low - static_cast<DWORD>(before))), after - before)
      << std::hex << before << " " << low << " " << after;
}

TEST(FastClock, TicksStartWhereTheTestSetsThemAndWrapAt32Bits) {
  zv::clock::ScopedSpeed speed(1000);
  struct Case {
    uint64_t start;
  } cases[] = {{0xFFFFFF00ull}, {0x80000010ull}};
  for (const Case& c : cases) {
    zv::clock::SetTicks(c.start);
    EXPECT_GE(GetTickCount64(), c.start);
    ExpectLowHalfBetweenReadings();
    Sleep(1000);
    uint64_t now = GetTickCount64();
    EXPECT_GE(now, c.start + 1000);
    ExpectLowHalfBetweenReadings();
    if (c.start == 0xFFFFFF00ull) {
      EXPECT_GT(now, 0xFFFFFFFFull);  // past the 32-bit wrap
    }
  }
}

// Run in a child process started with the clock settings below.
TEST(FastClockChild, StartsWithTheSettingsOfItsEnvironment) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  EXPECT_EQ(zv::clock::Speed(), 40.0);
  uint64_t ticks = GetTickCount64();
  // The ticks have moved on since the child started. The margin of 60000 is 1.5 real seconds at
  // speed 40.
  EXPECT_GE(ticks, 0xFFFF0000ull);
  EXPECT_LT(ticks, 0xFFFF0000ull + 60000);
}

TEST(FastClock, ChildProcessesTakeSpeedAndTicksFromTheEnvironment) {
  setenv("ZV_CLOCKSPEED", "40", 1);
  setenv("ZV_CLOCKTICKS", "0xFFFF0000", 1);
  int status = zvtest::RunSelfInChild("FastClockChild.*");
  // Taken back before the status is checked, so that children started later do not inherit the
  // clock settings.
  unsetenv("ZV_CLOCKSPEED");
  unsetenv("ZV_CLOCKTICKS");
  EXPECT_EQ(status, 0);
}

TEST(FastClock, ManualClockTimeOutsPassAtOnce) {
  zv::clock::ScopedManualClock manual;
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  uint64_t t0 = GetTickCount64();
  uint64_t real0 = RealNowMs();
  EXPECT_EQ(WaitForSingleObject(e, 600000), static_cast<DWORD>(WAIT_TIMEOUT));
  // Exact, because a manual clock moves by the time-out itself and not with real time.
  EXPECT_EQ(GetTickCount64() - t0, 600000u);
  EXPECT_LT(RealNowMs() - real0, 1000u);
  CloseHandle(e);
}

// ---------------------------------------------------------------------------
// Named events across processes

PSECURITY_DESCRIPTOR Descriptor(const char16_t* sddl) {
  // The caller frees the result with LocalFree. It stays null if the text cannot be converted.
  PSECURITY_DESCRIPTOR sd = nullptr;
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) << "sddl";
  return sd;
}

// Full access for the system and administrators. Interactive users get 0x00100000, which is
// SYNCHRONIZE: they may wait but not set or reset.
constexpr const char16_t* kWaitOnly = u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;IU)";

TEST(NamedEvents, SecondCreateFindsTheSameEventAndOpenNeedsAName) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZvSameEvent");
  ASSERT_NE(a, nullptr);
  // Creating a new event sets the last error to success, so a caller can tell it from
  // ERROR_ALREADY_EXISTS, which also comes with a valid handle.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"zvsameevent");  // prefix and case do not matter
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // Access belongs to the handle: this one was opened for waiting, while b can set the very same
  // event.
  HANDLE c = OpenEventW(SYNCHRONIZE, FALSE, u"ZvSameEvent");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(ResetEvent(c));  // wait access only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"ZvSameEvent"), nullptr);  // gone with its last handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Apart from a prefix such as Global, a name may not contain a backslash.
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"bad\\name"), nullptr);
}

TEST(NamedEvents, DescriptorsMapToModesOrFailTheCreation) {
  struct Case {
    const char16_t* sddl;
    bool created;
  } cases[] = {
      {kWaitOnly, true},
      {u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GW;;;IU)", true},
      {u"D:NO_ACCESS_CONTROL", false},             // null access list
      {u"D:(D;;GA;;;WD)(A;;GA;;;SY)", false},      // deny entries
      {u"D:(A;;GA;;;S-1-5-21-1-2-3-1001)", false},  // a particular account
      {u"S:(ML;;NW;;;LW)", true},                   // label only: default access
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR sd = Descriptor(c.sddl);
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    HANDLE h = CreateEventW(&sa, TRUE, FALSE, u"ZvModeEvent");
    EXPECT_EQ(h != nullptr, c.created) << &c - cases;
    if (!c.created) {
      // A descriptor that is not supported stops the creation, instead of giving an event with
      // other access than was asked for.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
    }
    // Closed in every round, or the next case would find the existing event and its descriptor
    // would not be tried.
    if (h) CloseHandle(h);
    LocalFree(sd);
  }
  PSECURITY_DESCRIPTOR bad = nullptr;
  // ZZ is no known right. The next text has five fields in its entry where six are needed.
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;ZZ;;;SY)", SDDL_REVISION_1, &bad, nullptr));
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;SY)", SDDL_REVISION_1, &bad, nullptr));
}

// Run in a child process by the test below.
TEST(NamedEventsChild, WaitsForTheParentThenAnswers) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  // Opened, not created: the parent must have made both events before it starts this process.
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, u"ZvCrossGo");
  ASSERT_NE(go, nullptr);
  // Setting the event needs EVENT_MODIFY_STATE, which a handle opened for waiting lacks.
  HANDLE answer = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, u"ZvCrossAnswer");
  ASSERT_NE(answer, nullptr);
  ASSERT_EQ(WaitForSingleObject(go, 20000), WAIT_OBJECT_0);
  ASSERT_TRUE(SetEvent(answer));
  CloseHandle(go);
  CloseHandle(answer);
}

TEST(NamedEvents, AnotherProcessWaitsOnAndSetsNamedEvents) {
  PSECURITY_DESCRIPTOR sd = Descriptor(kWaitOnly);
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  // Manual reset, so the signal is still there if the parent sets it before the child has opened
  // the event.
  HANDLE go = CreateEventW(&sa, TRUE, FALSE, u"ZvCrossGo");
  HANDLE answer = CreateEventW(nullptr, FALSE, FALSE, u"ZvCrossAnswer");
  ASSERT_NE(go, nullptr);
  ASSERT_NE(answer, nullptr);
  int status = -1;
  // RunSelfInChild returns the child's status, so it runs on its own thread while this one sets go
  // and waits for the answer.
  std::thread child([&] { status = zvtest::RunSelfInChild("NamedEventsChild.*"); });
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(answer, 20000), WAIT_OBJECT_0);
  // The join makes status readable and keeps both events open until the child is finished with
  // them.
  child.join();
  EXPECT_EQ(status, 0);
  CloseHandle(go);
  CloseHandle(answer);
  LocalFree(sd);
}

}  // namespace
