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

namespace zv::locale {

bool HasFontForCharset(int charset) {
  auto list = zv::settings::Get("FontCharsets");
  if (!list) return true;
  const std::string& text = *list;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    char* stop = nullptr;
    long value = std::strtol(item.c_str(), &stop, 10);
    if (stop != item.c_str() && value == charset) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace zv::locale
