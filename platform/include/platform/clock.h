// Time: sleeps, tick counts, system and local time, FILETIME conversions.
// Everything reads one process-wide clock, which tests can switch to a manual
// clock: then Sleep returns at once and moves the clock forward by its
// argument, so code that waits minutes runs instantly.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

void Sleep(DWORD dwMilliseconds);
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);  // returns 0
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetSystemTime(SYSTEMTIME* lpSystemTime);
void GetLocalTime(SYSTEMTIME* lpSystemTime);
void GetSystemTimeAsFileTime(FILETIME* lpSystemTimeAsFileTime);
// Fails (ERROR_INVALID_PARAMETER) for times above 0x7FFFFFFFFFFFFFFF.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);
// Fails (ERROR_INVALID_PARAMETER) for fields out of range (wDayOfWeek is ignored).
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, FILETIME* lpFileTime);

namespace zv::clock {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

// Switches to the manual clock. Ticks and wall time go on from their current
// values and move only through Sleep, Advance and SetSystemTime.
void UseManualClock();
// Back to real time (ticks never run backwards across the switch).
void UseRealClock();
bool IsManual();

// Moves the manual clock forward (no effect on the real clock).
void Advance(uint64_t milliseconds);
// Sets the manual clock's wall time (UTC, 100-ns units since 1601).
void SetSystemTime(uint64_t fileTimeUtc);
// Fixes the local time's offset from UTC in minutes (east positive);
// nothing = the offset of the process time zone.
void SetLocalOffsetMinutes(std::optional<int> minutes);

// The current wall time (UTC, 100-ns units since 1601) and tick count.
uint64_t NowFileTime();
uint64_t NowTicks();
// The wall time in whole seconds since 1970-01-01 (UTC), read at a few
// nanoseconds' cost (the real clock's coarse reading, which may lag by a few
// milliseconds): for age checks of cached data. Follows the manual clock.
int64_t NowUnixSeconds();

// Milliseconds the manual clock has been moved by Sleep calls since the last
// UseManualClock (lets tests check how long the code chose to wait).
uint64_t SleptMilliseconds();

// Speed of the real clock: ticks, Sleep and every wait time-out of the
// platform run `factor` times as fast as real time (1 = real time; at least
// 1, at most 1000). The tick count goes on from its current value. The
// setting "ClockSpeed" (environment ZV_CLOCKSPEED) gives the factor a process
// starts with, so child processes of a test run at the same speed.
void SetSpeed(double factor);
double Speed();

// Sets the tick count (GetTickCount64; GetTickCount is its low 32 bits) to
// `ticks` from now on, in either clock. The setting "ClockTicks" (environment
// ZV_CLOCKTICKS, decimal or 0x hex) gives the count a process starts with,
// e.g. 0xFFFF0000 to cross the 32-bit wrap within a minute, or 0x80000000 for
// counts above 2^31.
void SetTicks(uint64_t ticks);

// Real milliseconds that `platformMilliseconds` of the clock take at the
// current speed (rounded up; INFINITE stays INFINITE).
uint64_t RealMilliseconds(uint64_t platformMilliseconds);

// Sets the speed for the lifetime of the object, then restores it.
class ScopedSpeed {
 public:
  explicit ScopedSpeed(double factor) : previous_(Speed()) { SetSpeed(factor); }
  ~ScopedSpeed() { SetSpeed(previous_); }
  ScopedSpeed(const ScopedSpeed&) = delete;
  ScopedSpeed& operator=(const ScopedSpeed&) = delete;

 private:
  double previous_;
};

// Switches to the manual clock for the lifetime of the object.
class ScopedManualClock {
 public:
  ScopedManualClock() { UseManualClock(); }
  ~ScopedManualClock() { UseRealClock(); }
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;
};

}  // namespace zv::clock
