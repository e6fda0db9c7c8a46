// Fallback faces by fontconfig.
#include "text_faces.h"

#include <fontconfig/fontconfig.h>

#include "platform/strings.h"

#include <map>
#include <mutex>
#include <string>

namespace zvgdi {
namespace {

// The faces found so far, for the process: the text face's characters and
// the fallback face of each character asked for.
struct FaceCache {
  std::mutex mutex;
  std::map<std::u16string, FcCharSet*> coverage;  // by text face; null: not installed
  std::map<std::pair<std::u16string, char32_t>, std::u16string> fallback;
  ~FaceCache() {
    for (auto& [face, set] : coverage)
      if (set) FcCharSetDestroy(set);
  }
};
FaceCache& Cache() {
  static FaceCache cache;
  return cache;
}

std::u16string FamilyOf(FcPattern* font) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
  return zv::Utf8ToUtf16(reinterpret_cast<const char*>(family));
}

// The characters of the face when it is installed under that name.
FcCharSet* Coverage(const std::u16string& face) {
  FaceCache& cache = Cache();
  if (auto it = cache.coverage.find(face); it != cache.coverage.end()) return it->second;
  FcCharSet* set = nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(zv::Utf16ToUtf8(face).c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
      FcCharSet* found = nullptr;
      if (FamilyOf(font) == face && FcPatternGetCharSet(font, FC_CHARSET, 0, &found) == FcResultMatch && found)
      {
        // A set of its own: one that stays in fontconfig's cache would keep
        // the cache from being released at the end of the process.
        FcCharSet* none = FcCharSetCreate();
        set = none ? FcCharSetUnion(found, none) : nullptr;
        if (none) FcCharSetDestroy(none);
      }
      FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
  }
  cache.coverage[face] = set;
  return set;
}

// The face fontconfig puts first for the character after the text face,
// empty for none.
std::u16string Fallback(const std::u16string& face, char32_t c) {
  FaceCache& cache = Cache();
  const auto key = std::make_pair(face, c);
  if (auto it = cache.fallback.find(key); it != cache.fallback.end()) return it->second;
  std::u16string found;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (pattern && wanted && FcCharSetAddChar(wanted, c)) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(zv::Utf16ToUtf8(face).c_str()));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
      for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && has &&
            FcCharSetHasChar(has, c))
          found = FamilyOf(fonts->fonts[i]);
      }
      FcFontSetDestroy(fonts);
    }
  }
  if (wanted) FcCharSetDestroy(wanted);
  if (pattern) FcPatternDestroy(pattern);
  cache.fallback[key] = found;
  return found;
}

}  // namespace

std::vector<FaceRun> FaceRuns(const std::u16string& line, const std::u16string& face) {
  std::vector<FaceRun> runs;
  FaceCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  FcCharSet* coverage = Coverage(face);
  for (size_t i = 0; i < line.size();) {
    char32_t c = line[i];
    size_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (line[i + 1] - 0xDC00), n = 2;
    std::u16string runFace = face;
    if (c == U' ' && !runs.empty()) {
      runFace = runs.back().face;
    } else if (coverage && !FcCharSetHasChar(coverage, c)) {
      const std::u16string other = Fallback(face, c);
      if (!other.empty()) runFace = other;
    }
    if (!runs.empty() && runs.back().face == runFace)
      runs.back().end = i + n;
    else
      runs.push_back(FaceRun{runFace, i, i + n});
    i += n;
  }
  return runs;
}

}  // namespace zvgdi
