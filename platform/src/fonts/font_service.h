// The platform's font service: the fixed set of installed faces (one private
// fontconfig configuration), the alias table of face names, bounded readers
// of the font files' tables, and fonts realised at a size (FreeType reads the
// glyphs). User-mode GDI and the graphics-engine stand-in both draw on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lazy_table.h"
#include "platform/types.h"

namespace zv::fonts {

// A whole font file, read once per process.
struct FontFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

// One face of the installed set (a collection holds several).
struct FaceEntry {
  std::string path;
  int index = 0;                             // face index in a collection
  std::u16string family;                     // the English family name
  std::vector<std::u16string> familyNames;   // every family name, any language
  std::u16string style;                      // "Regular", "Bold", ...
  std::u16string fullName;
  int weight = 400;                          // 100 to 900
  bool italic = false;
  bool collection = false;
};

// The faces of the fixed set, sorted by file and index.
const std::vector<FaceEntry>& Faces();

// The Windows face names of the alias table whose family is installed, each
// with that family, in the table's order.
std::vector<std::pair<std::u16string, std::u16string>> InstalledAliases();

// The Windows character sets a face covers (from its 'OS/2' code-page
// ranges; ANSI alone when it has none), in a fixed order. They are a
// property of the font file: read once per face of the set and kept.
std::vector<BYTE> FaceCharsets(const FaceEntry& face);

// The fontconfig configuration that sees only the fixed set (null when
// fontconfig cannot be set up).
void* PrivateConfig();

// The family a face name stands for: its alias target, or the name itself.
std::u16string ResolveAlias(std::u16string_view name);

// Case-insensitive comparison of face names (ASCII letters folded).
bool SameFaceName(std::u16string_view a, std::u16string_view b);

// Whether the face name (without "@") names an installed family or an alias.
bool IsKnownFaceName(std::u16string_view name);

// The face a font request gets: the named family (or its alias target), else
// a family chosen by character set and pitch; of the family's faces the
// nearest in weight and slant. Never null while the set is installed.
const FaceEntry* MatchFace(std::u16string_view name, LONG weight, bool italic, BYTE charset, BYTE pitchAndFamily);

std::shared_ptr<const FontFile> LoadFile(const std::string& path);

// A table of the face's table directory, bounded by the file.
struct TableSpan {
  const uint8_t* data = nullptr;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

// Bounded big-endian reads: 0 outside the span.
inline uint16_t U16(const TableSpan& t, size_t at) {
  return at + 2 <= t.size && at + 2 > at ? static_cast<uint16_t>((t.data[at] << 8) | t.data[at + 1]) : 0;
}
inline int16_t S16(const TableSpan& t, size_t at) { return static_cast<int16_t>(U16(t, at)); }
inline uint32_t U32(const TableSpan& t, size_t at) {
  return at + 4 <= t.size && at + 4 > at ? (uint32_t{U16(t, at)} << 16) | U16(t, at + 2) : 0;
}
inline TableSpan Sub(const TableSpan& t, size_t at, size_t size) {
  if (at > t.size || size > t.size - at) return {};
  return {t.data + at, size};
}
inline TableSpan Rest(const TableSpan& t, size_t at) { return at > t.size ? TableSpan{} : TableSpan{t.data + at, t.size - at}; }

// The face's table directory within the file (offset table of the face for
// a collection).
class TableDirectory {
 public:
  TableDirectory(const uint8_t* file, size_t size, int faceIndex);
  // A table by its tag (big-endian value of its four characters).
  TableSpan Find(uint32_t tag) const;
  // Offset of the face's offset table in the file (0 for a plain file).
  size_t FaceOffset() const { return faceOffset_; }
  bool Valid() const { return valid_; }

 private:
  const uint8_t* file_;
  size_t faceOffset_ = 0;
  bool valid_ = false;
  std::map<uint32_t, std::pair<size_t, size_t>> tables_;
};

constexpr uint32_t Tag(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// The single-substitution pairs of the face's vertical features ('vert',
// 'vrt2') in its 'GSUB' table. The walk reads at most kSubstitutionBudget
// subtables, coverage entries and glyphs (real fonts need a few thousand);
// the second form takes a budget of its own.
inline constexpr size_t kSubstitutionBudget = size_t{1} << 20;
std::map<uint16_t, uint16_t> VerticalSubstitutes(const TableSpan& gsub);
std::map<uint16_t, uint16_t> VerticalSubstitutes(const TableSpan& gsub, size_t budget);

// The horizontal kerning pairs (glyph pair -> font units) of a 'kern' table.
std::vector<std::pair<uint32_t, int16_t>> KernPairs(const TableSpan& kern);

// What a font request asks for (a LOGFONT's fields).
struct FontRequest {
  LONG height = 0;       // > 0 cell height, < 0 character height, 0 default
  LONG width = 0;        // average character width, 0 for the design's
  LONG escapement = 0;   // tenths of a degree
  LONG orientation = 0;  // tenths of a degree
  LONG weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  BYTE charset = 1;
  BYTE pitchAndFamily = 0;
  std::u16string faceName;  // may start with "@"
};

// Metrics of a realised font in device pixels.
struct FontMetrics {
  LONG height, ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth, weight, overhang;
  char16_t firstChar, lastChar, defaultChar, breakChar;
  BYTE italic, underlined, struckOut, pitchAndFamily, charset;
};

// The outline of a glyph: contours of points in 26.6 device pixels (y up)
// with FreeType's tags (bit 0 set: on the curve; else a quadratic control).
struct GlyphOutline {
  std::vector<int32_t> x, y;  // 26.6
  std::vector<uint8_t> onCurve;
  std::vector<uint16_t> contourEnds;  // index of each contour's last point
};

// A glyph drawn into a path with its pen at one position: the figures its
// outline becomes there once flattened, whole points with GetPath's types
// (what the drawing side makes of the outline; the font only keeps them).
struct GlyphFigures {
  std::vector<double> xy;  // x and y of each point, device pixels
  std::vector<uint8_t> types;
};

// A glyph's bitmap: 1 bpp, top-down rows of `stride` bytes (a multiple of
// 4), ink set.
struct GlyphBitmap {
  int width = 0, height = 0;  // black box; 0 x 0 for a glyph without ink
  int left = 0, top = 0;      // origin of the box: x right, y up from the baseline
  uint32_t stride = 0;
  std::vector<uint8_t> bits;
};

// A 2 x 2 matrix (x' = xx x + xy y, y' = yx x + yy y).
struct Matrix {
  double xx = 1, xy = 0, yx = 0, yy = 1;
};

struct GlyphMetricsD {
  double advanceX = 0, advanceY = 0;  // device pixels, y up
};

class RealFont {
 public:
  // Null when no face is installed or FreeType fails.
  static std::shared_ptr<RealFont> Create(const FontRequest& request);
  ~RealFont();
  RealFont(const RealFont&) = delete;
  RealFont& operator=(const RealFont&) = delete;

  const FontRequest& Request() const { return request_; }
  const FaceEntry& Face() const { return *face_; }
  const FontFile& File() const { return *file_; }
  const TableDirectory& Tables() const { return tables_; }
  bool Vertical() const { return vertical_; }
  bool SimBold() const { return simBold_; }
  bool SimItalic() const { return simItalic_; }
  double Ppem() const { return ppem_; }
  double XScale() const { return xScale_; }
  int UnitsPerEm() const { return upem_; }
  const FontMetrics& Metrics() const { return metrics_; }
  // The face name the font answers to (what GetTextFace reports).
  const std::u16string& FaceName() const { return faceName_; }

  // The glyph of a character (0 when the face lacks it; *missing set then),
  // with the vertical substitute for a vertical font.
  uint32_t GlyphIndex(char32_t c, bool* missing = nullptr) const {
    uint32_t glyph;
    if (vertical_ || missing || !glyphIndexes_.Get(c, &glyph)) return LookUpGlyphIndex(c, missing);
    return glyph;
  }
  uint32_t GlyphCount() const { return glyphCount_; }
  // Vertical substitute of a glyph (the glyph itself when none).
  uint32_t VerticalGlyph(uint32_t glyph) const;

  // The glyph's integer advance in device pixels along the baseline (bold
  // simulation included), before rotation.
  // Asked for every character drawn: a kept answer is read here, inlined.
  int AdvanceWidth(uint32_t glyph) const {
    Advance a{};
    return glyph < glyphCount_ && advances_.Get(glyph, &a) ? a.rounded : AdvanceOf(glyph).rounded;
  }
  double AdvanceWidthF(uint32_t glyph) const {
    Advance a{};
    return glyph < glyphCount_ && advances_.Get(glyph, &a) ? a.width : AdvanceOf(glyph).width;
  }
  // The glyph outline in device pixels (rotation, width, italic, bold and
  // vertical placement applied), then `extra` applied. False when the glyph
  // does not exist.
  bool Outline(uint32_t glyph, const Matrix& extra, GlyphOutline* out, GlyphMetricsD* metrics) const;
  // The rendered glyph under `extra`.
  bool Bitmap(uint32_t glyph, const Matrix& extra, GlyphBitmap* out, GlyphMetricsD* metrics) const;
  // The glyph rendered under no extra matrix, as Bitmap gives it; null when
  // the glyph does not exist. Text output asks for the same glyphs at every
  // paint, so the bitmaps are kept with the font (up to a budget of bytes;
  // past it they are rendered each time).
  std::shared_ptr<const GlyphBitmap> UprightBitmap(uint32_t glyph) const;
  // The box UprightBitmap's bitmap would have (width, height, left, top and
  // stride; no bits), from the kept outline, without rendering it. False as
  // for UprightBitmap and also when the glyph is too large to be rendered.
  bool UprightBox(uint32_t glyph, GlyphBitmap* box) const;
  // Columns [colFrom, colTo) and rows [rowFrom, rowTo) (from the top) of the
  // upright glyph's bitmap, rendered alone: a glyph far larger than the
  // surface it lands on costs only the part that shows. `out` holds the
  // part, its left and top the part's own origin.
  bool UprightBitmapPart(uint32_t glyph, int colFrom, int rowFrom, int colTo, int rowTo, GlyphBitmap* out) const;
  // The glyph outline under no extra matrix, as Outline gives it; null when
  // the glyph does not exist. Text drawn into a path asks for the same
  // glyphs again and again, so the outlines are kept with the font (up to a
  // budget of bytes; past it they are loaded each time).
  std::shared_ptr<const GlyphOutline> UprightOutline(uint32_t glyph) const;
  // The flattened figures of the upright glyph with its pen at (x, y) kept
  // by KeepFigures; null when none are kept. Text drawn into a path at the
  // same places again (a watermark for every printer DC) asks for the same.
  std::shared_ptr<const GlyphFigures> KeptFigures(uint32_t glyph, double x, double y) const;
  // Keeps the figures made for the glyph at (x, y) while a budget of bytes
  // allows.
  void KeepFigures(uint32_t glyph, double x, double y, std::shared_ptr<const GlyphFigures> figures) const;
  // Kerning pairs in glyphs and device pixels.
  std::vector<std::pair<uint32_t, int>> Kerning() const;
  // Characters of the face's Unicode map, glyph by glyph (first character).
  std::map<uint32_t, char32_t> ReverseMap() const;

  // Rotation of the glyphs and of the baseline (radians).
  double GlyphAngle() const { return glyphAngle_; }
  double BaselineAngle() const { return baselineAngle_; }

 private:
  RealFont() = default;
  bool Load(const FontRequest& request);
  bool LoadScaled(uint32_t glyph, GlyphOutline* out, double* advance) const;

  FontRequest request_;
  const FaceEntry* face_ = nullptr;
  std::shared_ptr<const FontFile> file_;
  TableDirectory tables_{nullptr, 0, 0};
  void* ftFace_ = nullptr;  // FT_Face
  bool vertical_ = false, simBold_ = false, simItalic_ = false;
  double ppem_ = 16, xScale_ = 1;
  int upem_ = 2048;
  double ascentPx_ = 0, descentPx_ = 0;
  double boldStrength_ = 0;  // 26.6 units added by the simulated bold
  double glyphAngle_ = 0, baselineAngle_ = 0;
  uint32_t glyphCount_ = 0;
  FontMetrics metrics_{};
  std::u16string faceName_;
  std::map<uint16_t, uint16_t> vertical_subst_;
  // Glyph indexes and advances already asked of FreeType: the face's size is
  // set once in Load, so both stay valid for the font's life. 16-bit keys
  // are read without the lock; the maps hold the others.
  struct Advance {
    double width;
    int rounded;
  };
  Advance AdvanceOf(uint32_t glyph) const;
  uint32_t LookUpGlyphIndex(char32_t c, bool* missing) const;
  mutable std::mutex cacheLock_;
  mutable LazyAnswers<char32_t, uint32_t> glyphIndexes_;
  mutable LazyAnswers<uint32_t, Advance> advances_;
  // Upright glyph bitmaps already rendered, under cacheLock_.
  mutable std::unordered_map<uint32_t, std::shared_ptr<const GlyphBitmap>> upright_;
  mutable size_t uprightBytes_ = 0;
  // Upright glyph outlines already loaded, under cacheLock_.
  mutable std::unordered_map<uint32_t, std::shared_ptr<const GlyphOutline>> outlines_;
  mutable size_t outlineBytes_ = 0;
  // Flattened figures by glyph and pen position (the bits of x and y, so
  // that only the very same position matches), under cacheLock_.
  struct FiguresKey {
    uint32_t glyph;
    uint64_t x, y;
    bool operator==(const FiguresKey& o) const { return glyph == o.glyph && x == o.x && y == o.y; }
  };
  struct FiguresKeyHash {
    size_t operator()(const FiguresKey& k) const {
      uint64_t h = k.glyph * 0x9E3779B97F4A7C15ull;
      h = (h ^ k.x) * 0xC2B2AE3D27D4EB4Full;
      h = (h ^ k.y) * 0x165667B19E3779F9ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  static FiguresKey FiguresKeyOf(uint32_t glyph, double x, double y);
  mutable std::unordered_map<FiguresKey, std::shared_ptr<const GlyphFigures>, FiguresKeyHash> figures_;
  mutable size_t figureBytes_ = 0;
};

// One entry of the listing of the installed faces by name (EnumFonts): the
// face listed, the name it is listed under (cut to a face-name field) and
// the metrics of the font that name realises at the listing size, 16
// pixels at the face's weight and slant.
// The characters of a listed name: a LOGFONT's face-name field less its
// terminator.
inline constexpr size_t kListedNameChars = 31;
struct ListedFace {
  const FaceEntry* face = nullptr;
  std::u16string name;
  FontMetrics metrics{};
};

// The faces a name lists: every face of the family or alias it names (a
// leading "@" names the vertical form), or with a null name the first face
// of each family, in the order of Faces(). A face whose font cannot be
// realised is left out. The installed set is fixed, so the listing of a
// name never changes: the listings of the names most recently asked for
// are kept (a listing that left a face out is made again next time).
std::shared_ptr<const std::vector<ListedFace>> ListingOf(const std::u16string* name);

// The one lock around FreeType.
std::mutex& FreeTypeLock();

}  // namespace zv::fonts
