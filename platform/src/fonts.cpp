// Installed fonts by character set, asked of fontconfig.
//
// A Windows character set stands for the script of its languages; a font
// covers the set when fontconfig says it supports the set's language. The
// configuration is loaded once per process (FONTCONFIG_FILE chooses another
// one, as for every fontconfig program).
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/locale.h"
#include "platform/settings.h"

namespace {

constexpr int kDefaultCharset = 1;

struct CharsetLanguage {
  int charset;
  const char* language;  // fontconfig language tag
};

constexpr CharsetLanguage kCharsetLanguages[] = {
    {0, "en"},      // ANSI
    {128, "ja"},    // Shift-JIS
    {129, "ko"},    // Hangul
    {130, "ko"},    // Johab
    {134, "zh-cn"}, // GB2312
    {136, "zh-tw"}, // Big5
    {161, "el"},    // Greek
    {162, "tr"},    // Turkish
    {163, "vi"},    // Vietnamese
    {177, "he"},    // Hebrew
    {178, "ar"},    // Arabic
    {186, "lt"},    // Baltic
    {204, "ru"},    // Russian
    {222, "th"},    // Thai
    {238, "pl"},    // Central European
};

const char* LanguageOf(int charset) {
  for (const CharsetLanguage& c : kCharsetLanguages)
    if (c.charset == charset) return c.language;
  return nullptr;
}

FcConfig* Config() {
  static std::once_flag once;
  static FcConfig* config = nullptr;
  std::call_once(once, [] { config = FcInitLoadConfigAndFonts(); });
  return config;
}

// Whether fontconfig lists a font with the language (any font without one).
bool FontconfigHasLanguage(const char* language) {
  FcConfig* config = Config();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (language) {
    FcLangSet* langs = FcLangSetCreate();
    if (!langs || !FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(language)) ||
        !FcPatternAddLangSet(pattern, FC_LANG, langs)) {
      if (langs) FcLangSetDestroy(langs);
      FcPatternDestroy(pattern);
      return false;
    }
    FcLangSetDestroy(langs);  // the pattern keeps its own copy
  }
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = objects ? FcFontList(config, pattern, objects) : nullptr;
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

bool ListedInSetting(const std::string& text, int charset) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    char* stop = nullptr;
    const long value = std::strtol(item.c_str(), &stop, 10);
    if (stop != item.c_str() && value == charset) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

namespace zv::locale {

bool HasFontForCharset(int charset) {
  if (auto list = zv::settings::Get("FontCharsets")) return ListedInSetting(*list, charset);
  if (charset == kDefaultCharset) return FontconfigHasLanguage(nullptr);
  const char* language = LanguageOf(charset);
  return language && FontconfigHasLanguage(language);
}

}  // namespace zv::locale
