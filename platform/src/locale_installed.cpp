// IsValidLocale: the languages the C library has locales for.
#include <clocale>
#include <locale.h>

#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "platform/settings.h"

namespace {

struct LocaleName {
  LANGID id;
  const char* name;  // "ll_CC"
};
// Languages by their full id; a language not listed is not known.
constexpr LocaleName kLocaleNames[] = {
    {0x0004, "zh_CN"}, {0x0401, "ar_SA"}, {0x0402, "bg_BG"}, {0x0403, "ca_ES"}, {0x0404, "zh_TW"},
    {0x0405, "cs_CZ"}, {0x0406, "da_DK"}, {0x0407, "de_DE"}, {0x0408, "el_GR"}, {0x0409, "en_US"},
    {0x040a, "es_ES"}, {0x040b, "fi_FI"}, {0x040c, "fr_FR"}, {0x040d, "he_IL"}, {0x040e, "hu_HU"},
    {0x0410, "it_IT"}, {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0414, "nb_NO"},
    {0x0415, "pl_PL"}, {0x0416, "pt_BR"}, {0x0418, "ro_RO"}, {0x0419, "ru_RU"}, {0x041b, "sk_SK"},
    {0x041d, "sv_SE"}, {0x041e, "th_TH"}, {0x041f, "tr_TR"}, {0x0424, "sl_SI"}, {0x0427, "lt_LT"},
    {0x0429, "fa_IR"}, {0x042a, "vi_VN"}, {0x0804, "zh_CN"}, {0x0807, "de_CH"}, {0x0809, "en_GB"},
    {0x080a, "es_MX"}, {0x080c, "fr_BE"}, {0x0813, "nl_BE"}, {0x0816, "pt_PT"}, {0x0c04, "zh_HK"},
    {0x0c07, "de_AT"}, {0x0c09, "en_AU"}, {0x0c0a, "es_ES"}, {0x0c0c, "fr_CA"}, {0x1009, "en_CA"},
    {0x100c, "fr_CH"}, {0x1404, "zh_MO"},
};

const char* NameOf(LANGID id) {
  for (const LocaleName& l : kLocaleNames)
    if (l.id == id) return l.name;
  return nullptr;
}

// Whether the comma-separated list of language ids names the language.
bool Listed(const std::string& list, LANGID id) {
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(pos, end - pos);
    char* stop = nullptr;
    const long value = std::strtol(item.c_str(), &stop, 0);
    if (stop != item.c_str() && value == id) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

BOOL IsValidLocale(LCID Locale, DWORD dwFlags) {
  const LANGID id = static_cast<LANGID>(Locale & 0xFFFF);
  if (dwFlags == LCID_SUPPORTED) return NameOf(id) != nullptr;
  if (dwFlags != LCID_INSTALLED) return FALSE;
  if (auto list = zv::settings::Get("InstalledLocales")) return Listed(*list, id);
  const char* name = NameOf(id);
  if (!name) return FALSE;
  const std::string full = std::string(name) + ".UTF-8";
  locale_t loc = newlocale(LC_ALL_MASK, full.c_str(), static_cast<locale_t>(0));
  if (!loc) return FALSE;
  freelocale(loc);
  return TRUE;
}
