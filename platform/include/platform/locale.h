// Locale queries of the platform layer. The user's and the system's
// user-interface language come from the settings "UserLanguage" and
// "SystemLanguage" (a language id, decimal or 0x-hexadecimal); both default
// to 0x0409 (English, United States).
#pragma once

#include "platform/types.h"

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_ILANGUAGE 0x00000001
#define LOCALE_IDEFAULTLANGUAGE 0x00000009
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_STIMEFORMAT 0x00001003
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004

// The user's user-interface language.
LANGID GetUserDefaultUILanguage();
// The user's default language (the same setting).
LANGID GetUserDefaultLangID();
// The system's default language.
LANGID GetSystemDefaultLangID();
// The system's default locale: its language with the default sort order.
LCID GetSystemDefaultLCID();

// Locale information as text. LOCALE_ILANGUAGE and LOCALE_IDEFAULTLANGUAGE
// give the language id of the locale as four lowercase hexadecimal digits;
// LOCALE_IDEFAULTANSICODEPAGE the language's ANSI code page in decimal
// ("1252" for the Western languages, "936" for Chinese of the PRC and
// Singapore, "950" for the other Chinese, "932" Japanese, "949" Korean,
// "1250" Central European, "1251" Cyrillic, "1253" Greek, "1254" Turkish,
// "1255" Hebrew, "1256" Arabic and Farsi, "1257" Baltic, "1258" Vietnamese,
// "874" Thai; a neutral language takes the system language's);
// LOCALE_SSHORTDATE and LOCALE_STIMEFORMAT the date and time pictures of
// the language ("M/d/yyyy" and "h:mm:ss tt" for English, "dd.MM.yyyy" for
// German, "yyyy/MM/dd" and "H:mm:ss" for Japanese, else "dd/MM/yyyy" and
// "HH:mm:ss", the time pictures GetTimeFormatA uses).
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT stand for the user's and the
// system's language; any other locale id names its language in its low 16
// bits. Returns the characters needed including the terminator (cchData 0:
// only the size), or 0 with ERROR_INSUFFICIENT_BUFFER / ERROR_INVALID_FLAGS /
// ERROR_INVALID_PARAMETER.
int GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData);
// The same text in UTF-16; sizes count characters.
int GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData);

#define LCID_INSTALLED 0x00000001
#define LCID_SUPPORTED 0x00000002

// Whether a locale (its language id in the low 16 bits) is known
// (LCID_SUPPORTED) or installed (LCID_INSTALLED): installed when the C
// library has a locale for the language ("ll_CC.UTF-8", e.g. from Debian's
// locales package). The setting "InstalledLocales" pins the installed
// answer: language ids (decimal or 0x-hexadecimal) separated by commas,
// those listed count as installed and no other.
BOOL IsValidLocale(LCID Locale, DWORD dwFlags);

using GEOID = LONG;
using GEOCLASS = DWORD;
#define GEOCLASS_NATION 16
#define GEOID_NOT_AVAILABLE (-1)

// The user's geographical location of the class: for GEOCLASS_NATION the
// setting "UserGeoId" (a decimal nation id, default 244, United States);
// GEOID_NOT_AVAILABLE for any other class.
GEOID GetUserGeoID(GEOCLASS GeoClass);

#include <string_view>

namespace zv::locale {

// Whether an installed font covers the character set (a Windows character
// set number: 0 ANSI, 1 default (any font), 128 Shift-JIS, 129 Hangul, 134
// GB2312, 136 Big5, ...), asked of fontconfig by the language the set stands
// for; false for a set this layer does not know. The setting "FontCharsets"
// overrides the answer: decimal set numbers separated by commas, those
// listed count as installed and no other.
bool HasFontForCharset(int charset);

}  // namespace zv::locale


// ---- Time formatting ----------------------------------------------------

#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008
#define LOCALE_NOUSEROVERRIDE 0x80000000

// The time as text in the locale's way. lpTime null takes the local time
// now. lpFormat is a picture: h/hh 12-hour clock, H/HH 24-hour clock, m/mm
// minutes, s/ss seconds (the doubled letters with a leading zero), t/tt the
// first letter of / the whole time marker ("AM", "PM"); text between single
// quotes is copied as it stands ('' gives one quote), every other character
// too. lpFormat null takes the locale's default picture ("h:mm:ss tt" for
// English, "H:mm:ss" for Japanese, "HH:mm:ss" for every other language).
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT stand for the user's and the
// system's language, any other locale names its language in its low 16
// bits. TIME_FORCE24HOURFORMAT reads h as H; TIME_NOSECONDS and
// TIME_NOMINUTESORSECONDS drop those elements with the separator in front
// of them; TIME_NOTIMEMARKER drops the marker. Returns the characters written
// including the terminator (cchTime 0: only the size); 0 with
// ERROR_INVALID_PARAMETER (bad time fields, negative size, null buffer),
// ERROR_INVALID_FLAGS (unknown flags, or LOCALE_NOUSEROVERRIDE with a
// picture) or ERROR_INSUFFICIENT_BUFFER.
int GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr,
                   int cchTime);

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

// The date as text in the locale's way. lpDate null takes the local date
// today. lpFormat is a picture: d/dd the day (dd with a leading zero),
// ddd/dddd the day of the week shortened/whole, M/MM the month, MMM/MMMM its
// name shortened/whole (English names), y/yy the year in two digits (y
// without a leading zero), yyy/yyyy the whole year, g/gg the era ("A.D.");
// quoted text and every other character as in GetTimeFormatA. lpFormat null
// takes the locale's short date picture (LOCALE_SSHORTDATE; DATE_LONGDATE
// takes "dddd, MMMM d, yyyy" for every language). Returns the characters
// written including the terminator (cchDate 0: only the size); 0 with
// ERROR_INVALID_PARAMETER (bad date fields, negative size, null buffer),
// ERROR_INVALID_FLAGS (unknown flags, both date kinds, a kind or
// LOCALE_NOUSEROVERRIDE with a picture) or ERROR_INSUFFICIENT_BUFFER.
int GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                   int cchDate);
