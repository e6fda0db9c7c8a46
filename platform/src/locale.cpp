#include "platform/locale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/settings.h"

namespace {

constexpr LANGID kDefaultLanguage = 0x0409;

LANGID LanguageSetting(const char* name) {
  int64_t value = zv::settings::GetInt(name, kDefaultLanguage);
  if (value <= 0 || value > 0xFFFF) return kDefaultLanguage;
  return static_cast<LANGID>(value);
}

}  // namespace

LANGID GetUserDefaultUILanguage() { return LanguageSetting("UserLanguage"); }

LANGID GetSystemDefaultLangID() { return LanguageSetting("SystemLanguage"); }

int GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData) {
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LANGID language;
  if (Locale == LOCALE_USER_DEFAULT)
    language = GetUserDefaultUILanguage();
  else if (Locale == LOCALE_SYSTEM_DEFAULT)
    language = GetSystemDefaultLangID();
  else
    language = static_cast<LANGID>(Locale & 0xFFFF);

  char text[8];
  switch (LCType) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
      std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(language));
      break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  int needed = static_cast<int>(std::strlen(text)) + 1;
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpLCData, text, static_cast<size_t>(needed));
  return needed;
}
