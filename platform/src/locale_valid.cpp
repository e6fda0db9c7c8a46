// IsValidLocale: the languages this layer knows and whether the C library
// has a locale for them.
#include <locale.h>

#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "platform/settings.h"

namespace {

struct KnownLocale {
  LANGID language;
  const char* name;  // C library locale name, without the code set
};

constexpr KnownLocale kLocales[] = {
    {0x0401, "ar_SA"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"}, {0x0406, "da_DK"}, {0x0407, "de_DE"},
    {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x040A, "es_ES"}, {0x040B, "fi_FI"}, {0x040C, "fr_FR"},
    {0x040D, "he_IL"}, {0x040E, "hu_HU"}, {0x0410, "it_IT"}, {0x0411, "ja_JP"}, {0x0412, "ko_KR"},
    {0x0413, "nl_NL"}, {0x0414, "nb_NO"}, {0x0415, "pl_PL"}, {0x0416, "pt_BR"}, {0x0418, "ro_RO"},
    {0x0419, "ru_RU"}, {0x041B, "sk_SK"}, {0x041D, "sv_SE"}, {0x041F, "tr_TR"}, {0x0424, "sl_SI"},
    {0x0804, "zh_CN"}, {0x0807, "de_CH"}, {0x0809, "en_GB"}, {0x080C, "fr_BE"}, {0x0813, "nl_BE"},
    {0x0816, "pt_PT"}, {0x0C04, "zh_HK"}, {0x0C07, "de_AT"}, {0x0C09, "en_AU"}, {0x0C0A, "es_ES"},
    {0x0C0C, "fr_CA"}, {0x1009, "en_CA"}, {0x100C, "fr_CH"}, {0x1404, "zh_MO"}, {0x0004, "zh_CN"},
};

const KnownLocale* Find(LANGID language) {
  for (const KnownLocale& l : kLocales)
    if (l.language == language) return &l;
  return nullptr;
}

bool Listed(const std::string& list, LANGID language) {
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(pos, end - pos);
    char* stop = nullptr;
    const long value = std::strtol(item.c_str(), &stop, 0);
    if (stop != item.c_str() && value == language) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

BOOL IsValidLocale(LCID Locale, DWORD dwFlags) {
  const LANGID language = static_cast<LANGID>(Locale & 0xFFFF);
  if (dwFlags != LCID_INSTALLED && dwFlags != LCID_SUPPORTED) return FALSE;
  const KnownLocale* known = Find(language);
  if (dwFlags == LCID_SUPPORTED) return known != nullptr;
  if (auto list = zv::settings::Get("InstalledLocales")) return Listed(*list, language);
  if (!known) return FALSE;
  const std::string name = std::string(known->name) + ".UTF-8";
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (!l) return FALSE;
  freelocale(l);
  return TRUE;
}
