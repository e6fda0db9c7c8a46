/*
 * Checks the Win32-style synchronisation and time functions of the platform layer: critical
 * sections, interlocked operations, tick counts, sleeping and calendar conversions. Lock ownership
 * is observed from a second thread, since the owner may re-enter at will. The clock tests put a
 * scoped manual clock in place, under which Sleep moves the time forward without waiting, so exact
 * differences can be checked. That clock is shared by the functions under test, so it has to be in
 * place before the first reading is taken.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"

namespace {

// ---------------------------------------------------------------------------
// Critical sections and interlocked operations

BOOL TryFromOtherThread(CRITICAL_SECTION* cs) {
  // A new thread is needed because a try by the owner would succeed through recursion. It is
  // joined before got is read, so there is no race on the result.
  BOOL got = FALSE;
  std::thread([&] {
    got = TryEnterCriticalSection(cs);
    // A section that was obtained is left on the same thread, because a leave by another thread is
    // ignored.
    if (got) LeaveCriticalSection(cs);
  }).join();
  return got;
}

CRITICAL_SECTION g_globalSection;  // usable as a global

TEST(CriticalSection, IsRecursiveAndReleasedByTheLastLeave) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner enters again
  EXPECT_FALSE(TryFromOtherThread(&cs));
  LeaveCriticalSection(&cs);
  // Two enters and one leave: the section is still owned, and the second leave is the one that
  // frees it.
  EXPECT_FALSE(TryFromOtherThread(&cs));
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(TryFromOtherThread(&cs));
  DeleteCriticalSection(&cs);

  InitializeCriticalSection(&g_globalSection);
  EnterCriticalSection(&g_globalSection);
  EXPECT_FALSE(TryFromOtherThread(&g_globalSection));
  LeaveCriticalSection(&g_globalSection);
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotOwnItIsIgnored) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  std::thread([&] { LeaveCriticalSection(&cs); }).join();
  // The foreign leave changed neither the owner nor the depth: the section is still held here, and
  // the owner's single leave then frees it.
  EXPECT_FALSE(TryFromOtherThread(&cs));
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(TryFromOtherThread(&cs));
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, SerialisesTwoThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  long counter = 0;  // deliberately not atomic
  auto work = [&] {
    for (int i = 0; i < 100000; ++i) {
      EnterCriticalSection(&cs);
      // Nested on purpose, so the inner leave must not let the other thread in before the outer
      // one. If it did, updates could be lost and the total fall short of 200000.
      EnterCriticalSection(&cs);
      counter = counter + 1;
      LeaveCriticalSection(&cs);
      LeaveCriticalSection(&cs);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 200000);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnValuesAndAtomicity) {
  LONG volatile v = 5;
  // The new value comes second and the comparand third. The old value is returned whether or not
  // the swap took place.
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 5);  // no match: unchanged
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(InterlockedExchange(&v, 1), 9);
  // Increment and decrement return the new value, while Exchange and ExchangeAdd return the old
  // one: adding 10 to 1 returns 1 and leaves 11.
  EXPECT_EQ(InterlockedIncrement(&v), 2);
  EXPECT_EQ(InterlockedDecrement(&v), 1);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 1);
  EXPECT_EQ(v, 11);

  LONG volatile n = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) InterlockedIncrement(&n);
    });
  for (std::thread& t : threads) t.join();
  // Four threads times 50000; one lost increment would make it less.
  EXPECT_EQ(n, 200000);
}

// ---------------------------------------------------------------------------
// Clock

TEST(Clock, ManualClockMakesLongSleepsInstant) {
  zv::clock::ScopedManualClock manual;
  auto realStart = std::chrono::steady_clock::now();
  ULONGLONG ticks = GetTickCount64();
  FILETIME before, after;
  GetSystemTimeAsFileTime(&before);

  Sleep(10 * 60 * 1000);  // ten minutes

  // A generous bound in real time, still far below the ten minutes asked for.
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(60));
  EXPECT_EQ(GetTickCount64() - ticks, 600000u);
  GetSystemTimeAsFileTime(&after);
  // A FILETIME is two 32-bit halves, joined here so that they can be subtracted.
  uint64_t b = (uint64_t(before.dwHighDateTime) << 32) | before.dwLowDateTime;
  uint64_t a = (uint64_t(after.dwHighDateTime) << 32) | after.dwLowDateTime;
  // FILETIME counts units of 100 ns, 10000 to the millisecond.
  EXPECT_EQ(a - b, 600000ull * 10000);
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 600000u);

  zv::clock::Advance(1500);
  EXPECT_EQ(GetTickCount64() - ticks, 601500u);
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 600000u);  // only sleeps count
}

TEST(Clock, ManualWallTimeAndLocalOffset) {
  zv::clock::ScopedManualClock manual;
  // The fields run year, month, weekday, day. The weekday is given as 0 and is not used by the
  // conversion; the 4 expected below is worked out from the date.
  SYSTEMTIME st{2024, 2, 0, 29, 23, 30, 15, 250};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  zv::clock::SetSystemTime((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  // 23:30 plus 90 minutes is 01:00 the next day. As 2024 is a leap year, the day after the 29th of
  // February is the 1st of March.
  zv::clock::SetLocalOffsetMinutes(90);

  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  // Takes the override away as soon as both times are read; the checks below work on the copies.
  zv::clock::SetLocalOffsetMinutes(std::nullopt);
  EXPECT_EQ(utc.wYear, 2024);
  EXPECT_EQ(utc.wDay, 29);
  EXPECT_EQ(utc.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(utc.wMilliseconds, 250);
  EXPECT_EQ(local.wMonth, 3);  // 01:00 on the 1st of March
  EXPECT_EQ(local.wDay, 1);
  EXPECT_EQ(local.wHour, 1);
  EXPECT_EQ(local.wMinute, 0);
}

TEST(Clock, TicksNeverRunBackwardsWhenLeavingTheManualClock) {
  ULONGLONG last;
  {
    zv::clock::ScopedManualClock manual;
    Sleep(3600 * 1000);
    last = GetTickCount64();
  }
  EXPECT_FALSE(zv::clock::IsManual());
  // The manual clock ended an hour ahead. If ticks fell back to the real count, an unsigned
  // difference from an earlier reading would wrap to a huge number.
  EXPECT_GE(GetTickCount64(), last);
}

TEST(Clock, FileTimeAndSystemTimeConversions) {
  struct Case {
    SYSTEMTIME st;
    uint64_t fileTime;
  };
  // The rows are the FILETIME epoch, where the count is 0, the Unix epoch, a leap day in a century
  // year, and the last millisecond of year 30827, which still fits in 63 bits.
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, zv::clock::kUnixEpochAsFileTime},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 9223149887999990000ull},
  };
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.fileTime) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek) << c.st.wYear;
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
  }

  // One field is out of range in each row, except that 1600 is a valid date before the epoch, for
  // which no count exists.
  const SYSTEMTIME bad[] = {
      {2001, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
      {2000, 13, 0, 1, 0, 0, 0, 0},   {1600, 12, 0, 31, 0, 0, 0, 0}, {2000, 1, 0, 1, 24, 0, 0, 0},
      {2000, 1, 0, 1, 0, 60, 0, 0},   {2000, 1, 0, 1, 0, 0, 0, 1000}, {2000, 4, 0, 31, 0, 0, 0, 0},
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The low half comes first, so this is 2^63, the smallest value with the top bit set, and it is
  // refused.
  FILETIME tooBig{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooBig, &st));
}

}  // namespace
