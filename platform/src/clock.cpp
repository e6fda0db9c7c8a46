#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/errors.h"
#include "platform/settings.h"

#include <cstdlib>
#include <string>

namespace {

using SteadyMs = std::chrono::milliseconds;

struct ClockState {
  std::mutex mutex;
  bool manual = false;
  // `manual` for readers of the wall time, which in real mode needs no lock.
  std::atomic<bool> manualWall{false};
  uint64_t manualTicks = 0;     // milliseconds
  uint64_t manualFileTime = 0;  // 100-ns units since 1601, UTC
  // Real mode: ticks = baseTicks + (steady - steadyBase) * speed.
  uint64_t baseTicks = 0;
  uint64_t steadyBase = 0;
  double speed = 1.0;
  uint64_t slept = 0;
  std::optional<int> localOffsetMinutes;
};

uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<SteadyMs>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

double ClampSpeed(double factor) {
  if (!(factor >= 1.0)) return 1.0;  // also NaN
  return factor > 1000.0 ? 1000.0 : factor;
}

ClockState* NewState() {
  auto* s = new ClockState;
  s->steadyBase = SteadyMilliseconds();
  s->baseTicks = s->steadyBase;
  if (std::optional<std::string> speed = zv::settings::Get("ClockSpeed")) {
    char* end = nullptr;
    double f = std::strtod(speed->c_str(), &end);
    if (end != speed->c_str()) s->speed = ClampSpeed(f);
  }
  int64_t ticks = zv::settings::GetInt("ClockTicks", -1);
  if (ticks >= 0) s->baseTicks = static_cast<uint64_t>(ticks);
  return s;
}

ClockState& State() {
  static ClockState* state = NewState();  // never destroyed
  return *state;
}

uint64_t RealFileTime() {
  auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  int64_t units = since1970.count() / 100;
  return static_cast<uint64_t>(static_cast<int64_t>(zv::clock::kUnixEpochAsFileTime) + units);
}

// Called with the state locked.
uint64_t TicksLocked(ClockState& s) {
  if (s.manual) return s.manualTicks;
  uint64_t elapsed = SteadyMilliseconds() - s.steadyBase;
  return s.baseTicks + static_cast<uint64_t>(static_cast<double>(elapsed) * s.speed);
}

// Starts a new real-mode segment at the current tick count.
void RebaseLocked(ClockState& s, uint64_t ticks) {
  s.steadyBase = SteadyMilliseconds();
  s.baseTicks = ticks;
}

uint64_t FileTimeLocked(ClockState& s) { return s.manual ? s.manualFileTime : RealFileTime(); }

constexpr uint64_t kUnitsPerMs = 10000;
constexpr uint64_t kUnitsPerDay = 86400ULL * 1000 * kUnitsPerMs;
constexpr int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

SYSTEMTIME ToSystemTime(uint64_t ft) {
  SYSTEMTIME st{};
  uint64_t days = ft / kUnitsPerDay;
  uint64_t rest = ft % kUnitsPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(static_cast<int64_t>(days) - kDays1601To1970, y, m, d);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  uint64_t ms = rest / kUnitsPerMs;
  st.wMilliseconds = static_cast<WORD>(ms % 1000);
  st.wSecond = static_cast<WORD>(ms / 1000 % 60);
  st.wMinute = static_cast<WORD>(ms / 60000 % 60);
  st.wHour = static_cast<WORD>(ms / 3600000);
  return st;
}

uint64_t FromFileTime(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

// Offset of local time from UTC at the given UTC time, in 100-ns units.
int64_t LocalOffsetUnits(uint64_t utc) {
  ClockState& s = State();
  std::optional<int> fixed;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    fixed = s.localOffsetMinutes;
  }
  if (fixed) return static_cast<int64_t>(*fixed) * 60 * 1000 * static_cast<int64_t>(kUnitsPerMs);
  int64_t secs = (static_cast<int64_t>(utc) - static_cast<int64_t>(zv::clock::kUnixEpochAsFileTime)) / 10000000;
  time_t t = static_cast<time_t>(secs);
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return 0;
  return static_cast<int64_t>(tmv.tm_gmtoff) * 10000000;
}

uint64_t AddOffset(uint64_t t, int64_t offset) {
  int64_t r = static_cast<int64_t>(t) + offset;
  return r < 0 ? 0 : static_cast<uint64_t>(r);
}

}  // namespace

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  ClockState& s = State();
  bool manual;
  double speed;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    manual = s.manual;
    speed = s.speed;
    if (manual) {
      s.manualTicks += dwMilliseconds;
      s.manualFileTime += dwMilliseconds * kUnitsPerMs;
      s.slept += dwMilliseconds;
    }
  }
  if (manual || dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(dwMilliseconds * 1000.0 / speed)));
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL /*bAlertable*/) {
  Sleep(dwMilliseconds);
  return 0;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() { return zv::clock::NowTicks(); }

void GetSystemTimeAsFileTime(FILETIME* lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = ToFileTime(zv::clock::NowFileTime());
}

void GetSystemTime(SYSTEMTIME* lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = ToSystemTime(zv::clock::NowFileTime());
}

void GetLocalTime(SYSTEMTIME* lpSystemTime) {
  if (!lpSystemTime) return;
  uint64_t utc = zv::clock::NowFileTime();
  *lpSystemTime = ToSystemTime(AddOffset(utc, LocalOffsetUnits(utc)));
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = FromFileTime(*lpFileTime);
  if (v > 0x7FFFFFFFFFFFFFFFULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = ToSystemTime(v);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* lpFileTime) {
  if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
      st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDays1601To1970;
  uint64_t ms = ((static_cast<uint64_t>(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * 1000 +
                st->wMilliseconds;
  *lpFileTime = ToFileTime(static_cast<uint64_t>(days) * kUnitsPerDay + ms * kUnitsPerMs);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t utc = FromFileTime(*lpFileTime);
  *lpLocalFileTime = ToFileTime(AddOffset(utc, LocalOffsetUnits(utc)));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, FILETIME* lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t local = FromFileTime(*lpLocalFileTime);
  // The offset at the local time read as UTC is close enough except within the
  // hour of a daylight-saving change, as on Windows.
  *lpFileTime = ToFileTime(AddOffset(local, -LocalOffsetUnits(local)));
  return TRUE;
}

namespace zv::clock {

void UseManualClock() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.manual) {
    s.manualTicks = TicksLocked(s);
    s.manualFileTime = RealFileTime();
    s.manual = true;
    s.manualWall.store(true, std::memory_order_release);
  }
  s.slept = 0;
}

void UseRealClock() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.manual) return;
  uint64_t real = TicksLocked(s);
  RebaseLocked(s, s.manualTicks > real ? s.manualTicks : real);
  s.manual = false;
  s.manualWall.store(false, std::memory_order_release);
}

void SetSpeed(double factor) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.manual) RebaseLocked(s, TicksLocked(s));
  s.speed = ClampSpeed(factor);
}

double Speed() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.speed;
}

void SetTicks(uint64_t ticks) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.manual)
    s.manualTicks = ticks;
  else
    RebaseLocked(s, ticks);
}

uint64_t RealMilliseconds(uint64_t platformMilliseconds) {
  if (platformMilliseconds == INFINITE) return INFINITE;
  double speed = Speed();
  return static_cast<uint64_t>(static_cast<double>(platformMilliseconds) / speed + 0.999);
}

bool IsManual() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.manual;
}

void Advance(uint64_t milliseconds) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.manual) return;
  s.manualTicks += milliseconds;
  s.manualFileTime += milliseconds * kUnitsPerMs;
}

void SetSystemTime(uint64_t fileTimeUtc) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.manual) s.manualFileTime = fileTimeUtc;
}

void SetLocalOffsetMinutes(std::optional<int> minutes) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.localOffsetMinutes = minutes;
}

uint64_t NowFileTime() {
  ClockState& s = State();
  // The real wall time does not depend on the clock's speed or base.
  if (!s.manualWall.load(std::memory_order_acquire)) return RealFileTime();
  std::lock_guard<std::mutex> lock(s.mutex);
  return FileTimeLocked(s);
}

int64_t NowUnixSeconds() {
  ClockState& s = State();
  if (!s.manualWall.load(std::memory_order_acquire)) {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) == 0) return static_cast<int64_t>(ts.tv_sec);
  }
  const uint64_t ft = NowFileTime();
  return ft >= kUnixEpochAsFileTime ? static_cast<int64_t>((ft - kUnixEpochAsFileTime) / 10000000ULL)
                                    : -static_cast<int64_t>((kUnixEpochAsFileTime - ft + 9999999ULL) / 10000000ULL);
}

uint64_t NowTicks() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return TicksLocked(s);
}

uint64_t SleptMilliseconds() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.slept;
}

}  // namespace zv::clock
