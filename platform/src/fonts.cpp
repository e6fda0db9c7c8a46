// The installed fonts: one private fontconfig configuration that sees only
// the fixed font set, the faces it lists, the alias table of face names and
// the bounded readers of the files' tables.
//
// A Windows character set stands for the script of its languages; a font
// covers the set when fontconfig says it supports the set's language.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "fonts/font_service.h"
#include "platform/locale.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

constexpr int kDefaultCharset = 1;

// The folders of the fixed set.
constexpr const char* kFontDirs[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/opentype/ipafont-gothic",
    "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/truetype/dejavu",
};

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

struct Alias {
  const char16_t* name;
  const char16_t* family;
};

// Windows face names and the family of the fixed set that stands for each.
constexpr Alias kAliases[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Helvetica", u"Liberation Sans"},
    {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"Segoe UI", u"Liberation Sans"},
    {u"Tahoma", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"Courier", u"Liberation Mono"},
    {u"MS Gothic", u"IPAGothic"},
    {u"MS UI Gothic", u"IPAGothic"},
    {u"MS PGothic", u"IPAPGothic"},
    {u"SimSun", u"WenQuanYi Zen Hei"},
    {u"MingLiU", u"WenQuanYi Zen Hei"},
    {u"Gulim", u"WenQuanYi Zen Hei"},
    // Dialog faces, and the names East Asian templates give.
    {u"MS Shell Dlg", u"Liberation Sans"},
    {u"MS Shell Dlg 2", u"Liberation Sans"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Sans Serif", u"Liberation Sans"},
    {u"PMingLiU", u"WenQuanYi Zen Hei"},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"IPAGothic"},  // MS Gothic in Japanese
    {u"\uAD74\uB9BC", u"WenQuanYi Zen Hei"},                        // Gulim in Korean
    {u"\u5B8B\u4F53", u"WenQuanYi Zen Hei"},                        // SimSun in Chinese
    {u"\u65B0\u7D30\u660E\u9AD4", u"WenQuanYi Zen Hei"},          // PMingLiU in Chinese
};

const char* LanguageOf(int charset) {
  for (const CharsetLanguage& c : kCharsetLanguages)
    if (c.charset == charset) return c.language;
  return nullptr;
}

FcConfig* Config() {
  static std::once_flag once;
  static FcConfig* config = nullptr;
  std::call_once(once, [] {
    FcConfig* c = FcConfigCreate();
    if (!c) return;
    // File by file: adding a folder would want a writable cache.
    std::vector<std::string> files;
    for (const char* dir : kFontDirs) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(f.c_str()));
    config = c;
    // Given back at exit, with what fontconfig keeps for the process.
    std::atexit([] {
      FcConfigDestroy(config);
      FcFini();
    });
  });
  return config;
}

// Whether the private configuration lists a font with the language (any font
// without one).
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

std::u16string Utf16(const FcChar8* s) { return zv::Utf8ToUtf16(reinterpret_cast<const char*>(s)); }

std::vector<zv::fonts::FaceEntry> ListFaces() {
  std::vector<zv::fonts::FaceEntry> faces;
  FcConfig* config = Config();
  if (!config) return faces;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG,
                                          FC_FULLNAME, FC_FULLNAMELANG, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, nullptr);
  FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(format)) != "TrueType")
      continue;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    if (index >> 16) continue;  // named instances of variable fonts
    zv::fonts::FaceEntry e;
    e.path = reinterpret_cast<char*>(file);
    e.index = index;
    e.collection = e.path.size() > 4 && (e.path.compare(e.path.size() - 4, 4, ".ttc") == 0);
    FcChar8* s = nullptr;
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &s) == FcResultMatch; ++n) {
      FcChar8* lang = nullptr;
      const bool english = FcPatternGetString(p, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                           std::string(reinterpret_cast<char*>(lang)) == "en";
      e.familyNames.push_back(Utf16(s));
      if (english && e.family.empty()) e.family = e.familyNames.back();
    }
    if (e.familyNames.empty()) continue;
    if (e.family.empty()) e.family = e.familyNames.front();
    for (int n = 0; FcPatternGetString(p, FC_STYLE, n, &s) == FcResultMatch; ++n) {
      FcChar8* lang = nullptr;
      if (n == 0 || (FcPatternGetString(p, FC_STYLELANG, n, &lang) == FcResultMatch &&
                     std::string(reinterpret_cast<char*>(lang)) == "en"))
        e.style = Utf16(s);
    }
    for (int n = 0; FcPatternGetString(p, FC_FULLNAME, n, &s) == FcResultMatch; ++n) {
      FcChar8* lang = nullptr;
      if (n == 0 || (FcPatternGetString(p, FC_FULLNAMELANG, n, &lang) == FcResultMatch &&
                     std::string(reinterpret_cast<char*>(lang)) == "en"))
        e.fullName = Utf16(s);
    }
    double weight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
    e.weight = std::clamp(static_cast<int>(FcWeightToOpenTypeDouble(weight) + 0.5), 100, 900);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    e.italic = slant != FC_SLANT_ROMAN;
    faces.push_back(std::move(e));
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  std::sort(faces.begin(), faces.end(), [](const zv::fonts::FaceEntry& a, const zv::fonts::FaceEntry& b) {
    return a.path != b.path ? a.path < b.path : a.index < b.index;
  });
  return faces;
}

// Case folding of face names: ASCII and full-width Latin letters.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  return c;
}

// A family of the set by any of its names.
const std::u16string* FindFamily(std::u16string_view name) {
  for (const zv::fonts::FaceEntry& f : zv::fonts::Faces())
    for (const std::u16string& n : f.familyNames)
      if (zv::fonts::SameFaceName(n, name)) return &f.family;
  return nullptr;
}

}  // namespace

namespace zv::fonts {

void* PrivateConfig() { return Config(); }

const std::vector<FaceEntry>& Faces() {
  static const std::vector<FaceEntry> faces = ListFaces();
  return faces;
}

bool SameFaceName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string ResolveAlias(std::u16string_view name) {
  for (const Alias& a : kAliases)
    if (SameFaceName(a.name, name)) return a.family;
  return std::u16string(name);
}

std::vector<std::pair<std::u16string, std::u16string>> InstalledAliases() {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  for (const Alias& a : kAliases)
    if (const std::u16string* family = FindFamily(a.family)) out.emplace_back(a.name, *family);
  return out;
}

bool IsKnownFaceName(std::u16string_view name) {
  if (!name.empty() && name.front() == u'@') name.remove_prefix(1);
  return !name.empty() && FindFamily(ResolveAlias(name)) != nullptr;
}

const FaceEntry* MatchFace(std::u16string_view name, LONG weight, bool italic, BYTE charset, BYTE pitchAndFamily) {
  if (!name.empty() && name.front() == u'@') name.remove_prefix(1);
  const std::u16string* family = name.empty() ? nullptr : FindFamily(ResolveAlias(name));
  std::u16string fallback;
  if (!family) {
    switch (charset) {
      case 128: fallback = u"IPAGothic"; break;
      case 129: case 130: case 134: case 136: fallback = u"WenQuanYi Zen Hei"; break;
      default:
        if ((pitchAndFamily & 0x3) == 1 || (pitchAndFamily & 0xF0) == 0x30) fallback = u"Liberation Mono";
        else if ((pitchAndFamily & 0xF0) == 0x10) fallback = u"Liberation Serif";
        else fallback = u"Liberation Sans";
    }
    family = FindFamily(fallback);
  }
  const std::vector<FaceEntry>& faces = Faces();
  const FaceEntry* best = nullptr;
  int bestScore = 0;
  const int wanted = weight <= 0 ? 400 : std::clamp<int>(weight, 1, 1000);
  for (const FaceEntry& f : faces) {
    if (family && f.family != *family) continue;
    int score = std::abs(f.weight - wanted) + (f.italic != italic ? 1000 : 0);
    // A lighter face emboldened is preferred to a heavier one for light requests.
    if (f.weight > wanted && wanted < 600) score += 200;
    if (!best || score < bestScore) best = &f, bestScore = score;
  }
  if (!best && !faces.empty()) best = &faces.front();
  return best;
}

std::shared_ptr<const FontFile> LoadFile(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<const FontFile>> files;
  // Files stay loaded for the process: the set is small and fixed.
  static std::vector<std::shared_ptr<const FontFile>> keep;
  std::lock_guard<std::mutex> guard(lock);
  if (auto f = files[path].lock()) return f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto file = std::make_shared<FontFile>();
  file->path = path;
  // Read at its size: a font file can be several megabytes, and growing the
  // buffer while reading would leave up to twice that allocated.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) return nullptr;
  file->bytes.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(file->bytes.data()), size)) return nullptr;
  files[path] = file;
  keep.push_back(file);
  return file;
}

TableDirectory::TableDirectory(const uint8_t* file, size_t size, int faceIndex) : file_(file) {
  if (!file) return;
  const TableSpan whole{file, size};
  size_t offset = 0;
  if (U32(whole, 0) == Tag("ttcf")) {
    const uint32_t count = U32(whole, 8);
    if (faceIndex < 0 || static_cast<uint32_t>(faceIndex) >= count) return;
    offset = U32(whole, 12 + 4 * static_cast<size_t>(faceIndex));
    if (offset + 12 > size) return;
  } else if (faceIndex != 0) {
    return;
  }
  faceOffset_ = offset;
  const uint16_t numTables = U16(whole, offset + 4);
  for (size_t i = 0; i < numTables; ++i) {
    const size_t rec = offset + 12 + 16 * i;
    if (rec + 16 > size) return;
    const uint32_t tag = U32(whole, rec);
    const size_t at = U32(whole, rec + 8);
    const size_t len = U32(whole, rec + 12);
    if (at > size || len > size - at) continue;  // a table past the file is not there
    tables_.emplace(tag, std::make_pair(at, len));
  }
  valid_ = true;
}

TableSpan TableDirectory::Find(uint32_t tag) const {
  auto it = tables_.find(tag);
  if (it == tables_.end()) return {};
  return {file_ + it->second.first, it->second.second};
}

namespace {

// Glyphs of a coverage table in coverage order. Every entry read and glyph
// taken is charged to *pBudget; the walk stops when it runs out.
std::vector<uint16_t> CoverageGlyphs(const TableSpan& cov, size_t* pBudget) {
  std::vector<uint16_t> glyphs;
  const uint16_t format = U16(cov, 0);
  if (format == 1) {
    const uint16_t n = U16(cov, 2);
    if (4 + 2 * size_t{n} > cov.size) return glyphs;
    for (uint16_t i = 0; i < n && *pBudget > 0; ++i, --*pBudget) glyphs.push_back(U16(cov, 4 + 2 * size_t{i}));
  } else if (format == 2) {
    const uint16_t n = U16(cov, 2);
    if (4 + 6 * size_t{n} > cov.size) return glyphs;
    for (uint16_t i = 0; i < n && *pBudget > 0; ++i) {
      --*pBudget;
      const uint16_t start = U16(cov, 4 + 6 * size_t{i}), end = U16(cov, 6 + 6 * size_t{i});
      if (end < start || size_t{end} - start > 0xFFFFu - glyphs.size()) return {};
      for (uint32_t g = start; g <= end && *pBudget > 0; ++g, --*pBudget) glyphs.push_back(static_cast<uint16_t>(g));
    }
  }
  return glyphs;
}

// Subtables may share one coverage table through their offsets, so a small
// table can name the same glyphs over and over: the walk of one GSUB table
// reads at most its budget of subtables, coverage entries and glyphs.

void SingleSubstitutions(const TableSpan& sub, std::map<uint16_t, uint16_t>* out, size_t* pBudget) {
  const uint16_t format = U16(sub, 0);
  if (*pBudget == 0) return;
  --*pBudget;
  const std::vector<uint16_t> glyphs = CoverageGlyphs(Rest(sub, U16(sub, 2)), pBudget);
  if (format == 1) {
    const int16_t delta = S16(sub, 4);
    for (uint16_t g : glyphs) out->emplace(g, static_cast<uint16_t>(g + delta));
  } else if (format == 2) {
    const uint16_t n = U16(sub, 4);
    for (size_t i = 0; i < glyphs.size() && i < n; ++i) {
      if (6 + 2 * i + 2 > sub.size) break;
      out->emplace(glyphs[i], U16(sub, 6 + 2 * i));
    }
  }
}

}  // namespace

std::map<uint16_t, uint16_t> VerticalSubstitutes(const TableSpan& gsub) {
  return VerticalSubstitutes(gsub, kSubstitutionBudget);
}

std::map<uint16_t, uint16_t> VerticalSubstitutes(const TableSpan& gsub, size_t budget) {
  std::map<uint16_t, uint16_t> out;
  if (!gsub) return out;
  const TableSpan features = Rest(gsub, U16(gsub, 6));
  const TableSpan lookups = Rest(gsub, U16(gsub, 8));
  const uint16_t featureCount = U16(features, 0);
  const uint16_t lookupCount = U16(lookups, 0);
  std::vector<bool> done(lookupCount, false);
  for (size_t f = 0; f < featureCount && budget > 0; ++f) {
    const uint32_t tag = U32(features, 2 + 6 * f);
    if (tag != Tag("vert") && tag != Tag("vrt2")) continue;
    const TableSpan feature = Rest(features, U16(features, 2 + 6 * f + 4));
    const uint16_t n = U16(feature, 2);
    for (size_t i = 0; i < n && budget > 0; ++i) {
      --budget;
      const uint16_t index = U16(feature, 4 + 2 * i);
      if (index >= lookupCount || done[index]) continue;
      done[index] = true;
      const TableSpan lookup = Rest(lookups, U16(lookups, 2 + 2 * size_t{index}));
      if (U16(lookup, 0) != 1) continue;
      const uint16_t subCount = U16(lookup, 4);
      for (size_t s = 0; s < subCount && budget > 0; ++s)
        SingleSubstitutions(Rest(lookup, U16(lookup, 6 + 2 * s)), &out, &budget);
    }
  }
  return out;
}

std::vector<std::pair<uint32_t, int16_t>> KernPairs(const TableSpan& kern) {
  std::vector<std::pair<uint32_t, int16_t>> pairs;
  if (!kern || U16(kern, 0) != 0) return pairs;
  const uint16_t tables = U16(kern, 2);
  size_t at = 4;
  for (uint16_t t = 0; t < tables; ++t) {
    const uint16_t length = U16(kern, at + 2);
    const uint16_t coverage = U16(kern, at + 4);
    const TableSpan sub = Sub(kern, at, length);
    if (!sub || length < 6) break;
    // Format 0, horizontal, kerning values (not minimums, not cross-stream).
    if ((coverage >> 8) == 0 && (coverage & 0x7) == 0x1) {
      const uint16_t n = U16(sub, 6);
      for (size_t i = 0; i < n; ++i) {
        const size_t rec = 14 + 6 * i;
        if (rec + 6 > sub.size) break;
        pairs.emplace_back(U32(sub, rec), S16(sub, rec + 4));
      }
    }
    at += length;
  }
  return pairs;
}

}  // namespace zv::fonts

namespace zv::locale {

bool HasFontForCharset(int charset) {
  if (auto list = zv::settings::Get("FontCharsets")) return ListedInSetting(*list, charset);
  if (charset == kDefaultCharset) return FontconfigHasLanguage(nullptr);
  const char* language = LanguageOf(charset);
  return language && FontconfigHasLanguage(language);
}

}  // namespace zv::locale
