// Time and date pictures of the locales (GetTimeFormatA, GetDateFormatA).
#include <string>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/locale.h"

namespace {

constexpr DWORD kKnownTimeFlags =
    TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;

LANGID LanguageOf(LCID locale) {
  if (locale == LOCALE_USER_DEFAULT) return GetUserDefaultUILanguage();
  if (locale == LOCALE_SYSTEM_DEFAULT) return GetSystemDefaultLangID();
  return static_cast<LANGID>(locale & 0xFFFF);
}

const char* DefaultPicture(LANGID language) {
  switch (language & 0xFF) {
    case 0x09: return "h:mm:ss tt";
    case 0x11: return "H:mm:ss";
    default: return "HH:mm:ss";
  }
}

void AppendNumber(std::string& out, unsigned value, bool twoDigits) {
  if (twoDigits && value < 10) out += '0';
  out += std::to_string(value);
}

// Formats the picture; the text of the last literal run is kept apart so an
// element that the flags drop can take its separator with it.
std::string Format(const char* picture, DWORD flags, const SYSTEMTIME& t) {
  std::string out;
  size_t literalStart = 0;  // where the literal run in front of the next element began
  const char* p = picture;
  while (*p) {
    const char c = *p;
    if (c == '\'') {
      ++p;
      while (*p) {
        if (*p == '\'') {
          if (p[1] == '\'') {
            out += '\'';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        out += *p++;
      }
      continue;
    }
    if (c != 'h' && c != 'H' && c != 'm' && c != 's' && c != 't') {
      out += *p++;
      continue;
    }
    size_t run = 0;
    while (p[run] == c) ++run;
    p += run;
    const bool twoDigits = run >= 2;
    const bool dropMinutes = (flags & TIME_NOMINUTESORSECONDS) != 0;
    const bool dropSeconds = dropMinutes || (flags & TIME_NOSECONDS) != 0;
    if ((c == 'm' && dropMinutes) || (c == 's' && dropSeconds) || (c == 't' && (flags & TIME_NOTIMEMARKER))) {
      out.resize(literalStart);  // the separator goes with the element
      continue;
    }
    switch (c) {
      case 'H':
        AppendNumber(out, t.wHour, twoDigits);
        break;
      case 'h':
        if (flags & TIME_FORCE24HOURFORMAT)
          AppendNumber(out, t.wHour, twoDigits);
        else
          AppendNumber(out, t.wHour % 12 == 0 ? 12u : t.wHour % 12u, twoDigits);
        break;
      case 'm':
        AppendNumber(out, t.wMinute, twoDigits);
        break;
      case 's':
        AppendNumber(out, t.wSecond, twoDigits);
        break;
      case 't': {
        const char* marker = t.wHour < 12 ? "AM" : "PM";
        out += twoDigits ? std::string(marker) : std::string(1, marker[0]);
        break;
      }
    }
    literalStart = out.size();
  }
  return out;
}

}  // namespace

int GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr,
                   int cchTime) {
  if (cchTime < 0 || (cchTime > 0 && !lpTimeStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((dwFlags & ~kKnownTimeFlags) || (lpFormat && (dwFlags & LOCALE_NOUSEROVERRIDE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  SYSTEMTIME now{};
  if (!lpTime) {
    GetLocalTime(&now);
    lpTime = &now;
  }
  if (lpTime->wHour > 23 || lpTime->wMinute > 59 || lpTime->wSecond > 59 || lpTime->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string text = Format(lpFormat ? lpFormat : DefaultPicture(LanguageOf(Locale)), dwFlags, *lpTime);
  const int needed = static_cast<int>(text.size()) + 1;
  if (cchTime == 0) return needed;
  if (cchTime < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(lpTimeStr, text.size());
  lpTimeStr[text.size()] = '\0';
  return needed;
}

namespace {

constexpr DWORD kKnownDateFlags = DATE_SHORTDATE | DATE_LONGDATE | LOCALE_NOUSEROVERRIDE;

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

bool IsLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// The day of the week of a Gregorian date (0 Sunday).
unsigned DayOfWeek(unsigned y, unsigned m, unsigned d) {
  static const unsigned offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
}

std::string FormatDate(const char* picture, const SYSTEMTIME& t) {
  std::string out;
  const char* p = picture;
  while (*p) {
    const char c = *p;
    if (c == '\'') {
      ++p;
      while (*p) {
        if (*p == '\'') {
          if (p[1] == '\'') {
            out += '\'';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        out += *p++;
      }
      continue;
    }
    if (c != 'd' && c != 'M' && c != 'y' && c != 'g') {
      out += *p++;
      continue;
    }
    size_t run = 0;
    while (p[run] == c) ++run;
    p += run;
    switch (c) {
      case 'd':
        if (run <= 2) {
          AppendNumber(out, t.wDay, run == 2);
        } else {
          const std::string name = kDayNames[DayOfWeek(t.wYear, t.wMonth, t.wDay)];
          out += run == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'M':
        if (run <= 2) {
          AppendNumber(out, t.wMonth, run == 2);
        } else {
          const std::string name = kMonthNames[t.wMonth - 1];
          out += run == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'y':
        if (run <= 2)
          AppendNumber(out, t.wYear % 100u, run == 2);
        else
          out += std::to_string(t.wYear);
        break;
      case 'g':
        out += "A.D.";
        break;
    }
  }
  return out;
}

}  // namespace

int GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                   int cchDate) {
  if (cchDate < 0 || (cchDate > 0 && !lpDateStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD kinds = dwFlags & (DATE_SHORTDATE | DATE_LONGDATE);
  if ((dwFlags & ~kKnownDateFlags) || kinds == (DATE_SHORTDATE | DATE_LONGDATE) ||
      (lpFormat && (dwFlags & (LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE | DATE_LONGDATE)))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  SYSTEMTIME today{};
  if (!lpDate) {
    GetLocalTime(&today);
    lpDate = &today;
  }
  if (lpDate->wMonth < 1 || lpDate->wMonth > 12 || lpDate->wYear < 1601 || lpDate->wYear > 30827 ||
      lpDate->wDay < 1 || lpDate->wDay > DaysInMonth(lpDate->wYear, lpDate->wMonth)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string picture;
  if (lpFormat) {
    picture = lpFormat;
  } else if (kinds == DATE_LONGDATE) {
    picture = "dddd, MMMM d, yyyy";
  } else {
    char sz[80] = {};
    if (GetLocaleInfoA(Locale, LOCALE_SSHORTDATE, sz, sizeof sz) <= 0) return 0;
    picture = sz;
  }
  const std::string text = FormatDate(picture.c_str(), *lpDate);
  const int needed = static_cast<int>(text.size()) + 1;
  if (cchDate == 0) return needed;
  if (cchDate < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(lpDateStr, text.size());
  lpDateStr[text.size()] = '\0';
  return needed;
}
