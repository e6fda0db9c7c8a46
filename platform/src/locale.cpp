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

const char* ShortDatePicture(LANGID language) {
  switch (language & 0xFF) {
    case 0x07: return "dd.MM.yyyy";
    case 0x09: return "M/d/yyyy";
    case 0x11: return "yyyy/MM/dd";
    default: return "dd/MM/yyyy";
  }
}

const char* TimePicture(LANGID language) {
  switch (language & 0xFF) {
    case 0x09: return "h:mm:ss tt";
    case 0x11: return "H:mm:ss";
    default: return "HH:mm:ss";
  }
}

// The default ANSI code page of a language.
unsigned AnsiCodePage(LANGID language) {
  switch (language & 0x3FF) {
    case 0x04:  // Chinese: Simplified for the PRC and Singapore
      return (language == 0x0804 || language == 0x1004) ? 936 : 950;
    case 0x11: return 932;
    case 0x12: return 949;
    case 0x1E: return 874;
    case 0x2A: return 1258;
    case 0x08: return 1253;
    case 0x1F: return 1254;
    case 0x0D: return 1255;
    case 0x01: case 0x29: case 0x20: return 1256;
    case 0x25: case 0x26: case 0x27: return 1257;
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: case 0x44: return 1251;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x24: case 0x1C: return 1250;
    case 0x1A: return (language == 0x0C1A || language == 0x1C1A) ? 1251 : 1250;  // Serbian Cyrillic
    default: return 1252;
  }
}

// The text of a locale value, or null (last error set).
const char* LocaleText(LCID Locale, DWORD LCType, char (&text)[16]) {
  LANGID language;
  if (Locale == LOCALE_USER_DEFAULT)
    language = GetUserDefaultUILanguage();
  else if (Locale == LOCALE_SYSTEM_DEFAULT)
    language = GetSystemDefaultLangID();
  else
    language = static_cast<LANGID>(Locale & 0xFFFF);
  switch (LCType) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
      std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(language));
      return text;
    case LOCALE_IDEFAULTANSICODEPAGE:
      if ((language & 0x3FF) == 0) language = GetSystemDefaultLangID();
      std::snprintf(text, sizeof text, "%u", AnsiCodePage(language));
      return text;
    case LOCALE_SSHORTDATE:
      return ShortDatePicture(language);
    case LOCALE_STIMEFORMAT:
      return TimePicture(language);
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return nullptr;
  }
}

// Copies the text with its terminator by the size rules of GetLocaleInfo.
template <typename Ch>
int CopyLocaleText(const char* text, Ch* lpLCData, int cchData) {
  const int needed = static_cast<int>(std::strlen(text)) + 1;
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < needed; ++i) lpLCData[i] = static_cast<Ch>(static_cast<unsigned char>(text[i]));
  return needed;
}

}  // namespace

LANGID GetUserDefaultUILanguage() { return LanguageSetting("UserLanguage"); }

LANGID GetUserDefaultLangID() { return LanguageSetting("UserLanguage"); }

LANGID GetSystemDefaultLangID() { return LanguageSetting("SystemLanguage"); }

LCID GetSystemDefaultLCID() { return GetSystemDefaultLangID(); }

int GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData) {
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char buffer[16];
  const char* text = LocaleText(Locale, LCType, buffer);
  return text ? CopyLocaleText(text, lpLCData, cchData) : 0;
}

int GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData) {
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char buffer[16];
  const char* text = LocaleText(Locale, LCType, buffer);
  return text ? CopyLocaleText(text, lpLCData, cchData) : 0;
}
