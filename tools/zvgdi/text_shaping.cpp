// Bidirectional order by FriBidi, shaping by HarfBuzz over the bytes of the
// font the graphics engine realizes for the face (GetFontData), so that the
// glyph indices are those of the face the text is drawn in.
#include "text_shaping.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "text_faces.h"

namespace zvgdi {
namespace {

struct CodePoint {
  char32_t c;
  size_t at, n;  // its code units
};

std::vector<CodePoint> CodePoints(const std::u16string& line) {
  std::vector<CodePoint> cps;
  for (size_t i = 0; i < line.size();) {
    char32_t c = line[i];
    size_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (line[i + 1] - 0xDC00), n = 2;
    cps.push_back(CodePoint{c, i, n});
    i += n;
  }
  return cps;
}

bool NeedsShaping(char32_t c) {
  const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
  const FriBidiJoiningType joining = fribidi_get_joining_type(static_cast<FriBidiChar>(c));
  return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_JOINING_TYPE_D(joining) || FRIBIDI_IS_JOINING_TYPE_R(joining) ||
         FRIBIDI_IS_JOINING_TYPE_L(joining);
}

// The HarfBuzz font of a face, made once for the process from the bytes of
// the font the engine realizes for the face name.
struct ShapingFont {
  std::string bytes;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  unsigned upem = 0;
  ~ShapingFont() {
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
    if (blob) hb_blob_destroy(blob);
  }
};

struct FontCache {
  std::mutex mutex;
  std::map<std::u16string, std::unique_ptr<ShapingFont>> fonts;  // null: the face's font cannot be read
};
FontCache& Fonts() {
  static FontCache cache;
  return cache;
}

// The whole font file of the face through GetFontData on a memory device
// context; empty when it cannot be read.
std::string FontBytes(const std::u16string& face) {
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return {};
  LOGFONTW lf{};
  lf.lfHeight = -64;
  const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  std::string bytes;
  if (font) {
    HGDIOBJ old = SelectObject(hdc, font);
    const DWORD size = GetFontData(hdc, 0, 0, nullptr, 0);
    if (size != GDI_ERROR && size > 0) {
      bytes.resize(size);
      if (GetFontData(hdc, 0, 0, bytes.data(), size) != size) bytes.clear();
    }
    SelectObject(hdc, old);
    DeleteObject(font);
  }
  DeleteDC(hdc);
  return bytes;
}

// (The cache's lock held.)
const ShapingFont* FontOf(const std::u16string& face) {
  FontCache& cache = Fonts();
  if (auto it = cache.fonts.find(face); it != cache.fonts.end()) return it->second.get();
  auto font = std::make_unique<ShapingFont>();
  font->bytes = FontBytes(face);
  if (!font->bytes.empty()) {
    font->blob = hb_blob_create(font->bytes.data(), static_cast<unsigned>(font->bytes.size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    font->face = hb_face_create(font->blob, 0);
    font->upem = hb_face_get_upem(font->face);
    font->font = hb_font_create(font->face);
    hb_font_set_scale(font->font, static_cast<int>(font->upem), static_cast<int>(font->upem));
  }
  if (font->bytes.empty() || font->upem == 0 || hb_face_get_glyph_count(font->face) == 0) font.reset();
  const ShapingFont* p = font.get();
  cache.fonts[face] = std::move(font);
  return p;
}

// One face and one embedding level: a span of code points.
struct Segment {
  std::u16string face;
  size_t first = 0, last = 0;  // code points [first, last)
  FriBidiLevel level = 0;
};

}  // namespace

bool NeedsLayout(const std::u16string& line) {
  for (const CodePoint& cp : CodePoints(line))
    if (NeedsShaping(cp.c)) return true;
  return false;
}

bool IsRightToLeftLine(const std::u16string& line) {
  const std::vector<CodePoint> cps = CodePoints(line);
  std::vector<FriBidiCharType> types(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) types[i] = fribidi_get_bidi_type(static_cast<FriBidiChar>(cps[i].c));
  return FRIBIDI_DIR_TO_LEVEL(fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()))) % 2 != 0;
}

std::vector<LaidRun> LayOutLine(const std::u16string& line, const std::u16string& face) {
  const std::vector<FaceRun> faceRuns = FaceRuns(line, face);
  const std::vector<CodePoint> cps = CodePoints(line);
  std::vector<LaidRun> out;
  if (!NeedsLayout(line)) {
    for (const FaceRun& r : faceRuns) out.push_back(LaidRun{r.face, r.begin, r.end, false, {}, {}});
    return out;
  }
  // The embedding levels of the line, a paragraph of its own.
  const FriBidiStrIndex n = static_cast<FriBidiStrIndex>(cps.size());
  std::vector<FriBidiChar> text(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) text[i] = static_cast<FriBidiChar>(cps[i].c);
  std::vector<FriBidiCharType> types(cps.size());
  std::vector<FriBidiBracketType> brackets(cps.size());
  std::vector<FriBidiLevel> levels(cps.size(), 0);
  fribidi_get_bidi_types(text.data(), n, types.data());
  fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()))
    std::fill(levels.begin(), levels.end(), 0);
  // Trailing white space takes the paragraph's level (rule L1).
  const FriBidiLevel base = FRIBIDI_DIR_TO_LEVEL(direction);
  for (size_t i = cps.size(); i > 0 && FRIBIDI_IS_SPACE(types[i - 1]); --i) levels[i - 1] = base;

  // Segments of one face and one level, in the line's order.
  std::vector<Segment> segments;
  size_t run = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    while (run + 1 < faceRuns.size() && cps[i].at >= faceRuns[run].end) ++run;
    const std::u16string& runFace = faceRuns.empty() ? face : faceRuns[run].face;
    if (!segments.empty() && segments.back().face == runFace && segments.back().level == levels[i])
      segments.back().last = i + 1;
    else
      segments.push_back(Segment{runFace, i, i + 1, levels[i]});
  }
  // Rule L2: from the highest level down to the lowest odd one, each
  // stretch of segments at that level or above is reversed.
  int highest = 0, lowestOdd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2;  // above any level: no odd one yet
  for (const Segment& s : segments) {
    highest = std::max(highest, static_cast<int>(s.level));
    if (s.level % 2) lowestOdd = std::min(lowestOdd, static_cast<int>(s.level));
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level)
    for (size_t i = 0; i < segments.size();) {
      if (segments[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < segments.size() && segments[j].level >= level) ++j;
      std::reverse(segments.begin() + static_cast<std::ptrdiff_t>(i), segments.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }

  FontCache& cache = Fonts();
  std::lock_guard<std::mutex> lock(cache.mutex);
  for (const Segment& s : segments) {
    LaidRun r;
    r.face = s.face;
    r.begin = cps[s.first].at;
    r.end = cps[s.last - 1].at + cps[s.last - 1].n;
    r.rightToLeft = s.level % 2 != 0;
    bool shape = r.rightToLeft;
    for (size_t i = s.first; i < s.last && !shape; ++i) shape = NeedsShaping(cps[i].c);
    const ShapingFont* font = shape ? FontOf(s.face) : nullptr;
    if (font) {
      hb_buffer_t* buffer = hb_buffer_create();
      // The whole line is the context: letters join across a change of
      // face or level as they would in one run.
      hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.data()), static_cast<int>(line.size()),
                          static_cast<unsigned>(r.begin), static_cast<int>(r.end - r.begin));
      hb_buffer_set_direction(buffer, r.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font->font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned g = 0; g < count; ++g) {
        r.glyphs.push_back(infos[g].codepoint);
        r.advances.push_back(static_cast<double>(positions[g].x_advance) / font->upem);
      }
      hb_buffer_destroy(buffer);
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace zvgdi
