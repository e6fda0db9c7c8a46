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

// The user's user-interface language.
LANGID GetUserDefaultUILanguage();
// The system's default language.
LANGID GetSystemDefaultLangID();

// Locale information as text. LOCALE_ILANGUAGE and LOCALE_IDEFAULTLANGUAGE
// give the language id of the locale as four lowercase hexadecimal digits.
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT stand for the user's and the
// system's language; any other locale id names its language in its low 16
// bits. Returns the characters needed including the terminator (cchData 0:
// only the size), or 0 with ERROR_INSUFFICIENT_BUFFER / ERROR_INVALID_FLAGS /
// ERROR_INVALID_PARAMETER.
int GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData);

#include <string_view>

namespace zv::locale {

// Whether a font of the character set is installed. The setting
// "FontCharsets" lists the installed character sets as decimal numbers
// separated by commas; without it every character set counts as installed.
bool HasFontForCharset(int charset);

}  // namespace zv::locale
