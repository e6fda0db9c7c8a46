// Fonts realised at a size: metrics from the face's tables, glyph outlines
// and bitmaps from FreeType (unhinted, so that the answers stay the same from
// one machine to the next), placed by the request's angles, width, italic,
// bold and vertical setting.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include "fonts/font_service.h"

namespace zv::fonts {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The largest em a font is realised at, in pixels.
constexpr double kMaxPpem = 16384;
// The largest glyph bitmap rendered, in bytes.
constexpr size_t kMaxGlyphBytes = size_t{64} << 20;
// The bytes of upright glyph bitmaps a font keeps.
constexpr size_t kKeptGlyphBytes = size_t{1} << 20;
// The bytes of upright glyph outlines a font keeps.
constexpr size_t kKeptOutlineBytes = size_t{1} << 20;
// The bytes of flattened glyph figures a font keeps.
constexpr size_t kKeptFigureBytes = size_t{1} << 20;
// Slant of simulated italics (tangent of the angle).
constexpr double kItalicShear = 0.2;

FT_Library Library() {
  // The initialiser runs once for the process, so a failed FT_Init_FreeType leaves null for good
  // and Load then refuses each font.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

FT_Face AsFace(void* f) { return static_cast<FT_Face>(f); }

struct CodePageBit {
  int bit;
  BYTE charset;
};
// ulCodePageRange1 bits and the character sets they stand for.
constexpr CodePageBit kCodePageBits[] = {{0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},
                                         {6, 178},  {7, 186},  {8, 163},  {16, 222}, {17, 128}, {18, 134},
                                         {19, 129}, {20, 136}, {21, 130}, {31, 2}};

BYTE NativeCharset(uint32_t range) {
  // The order of the list is the preference when a face claims several East Asian code pages: bits
  // 17 and 18 together give 134, since 18 is tried first. A range of 0x20001 (bits 0 and 17) gives
  // 128, and one with none of the five bits gives 0.
  for (int bit : {18, 20, 19, 17, 21})
    if (range & (1u << bit))
      for (const CodePageBit& c : kCodePageBits)
        if (c.bit == bit) return c.charset;
  return 0;
}

bool CoversCharset(uint32_t range, BYTE charset) {
  // A charset outside the table counts as not covered, so Load falls back to NativeCharset for it.
  for (const CodePageBit& c : kCodePageBits)
    if (c.charset == charset) return (range >> c.bit) & 1;
  return false;
}

}  // namespace

namespace {

// *read false when the font file could not be read (ANSI alone then).
std::vector<BYTE> ReadFaceCharsets(const FaceEntry& face, bool* read) {
  // Bit 0 alone, which the loop below turns into charset 0. It stands unless a long enough OS/2
  // table replaces it.
  uint32_t range = 1;
  *read = false;
  if (auto file = LoadFile(face.path)) {
    *read = true;
    const TableDirectory tables(file->bytes.data(), file->bytes.size(), face.index);
    const TableSpan os2 = tables.Find(Tag("OS/2"));
    // The code-page ranges come with version 1 (at 78, within 86 bytes).
    if (os2 && U16(os2, 0) >= 1 && os2.size >= 86) range = U32(os2, 78);
  }
  std::vector<BYTE> charsets;
  for (const CodePageBit& c : kCodePageBits)
    if ((range >> c.bit) & 1u) charsets.push_back(c.charset);
  // Reached when the range is zero or has only bits the table does not list; callers thus get at
  // least one charset.
  if (charsets.empty()) charsets.push_back(0);
  return charsets;
}

}  // namespace

std::vector<BYTE> FaceCharsets(const FaceEntry& face) {
  // Faces() never changes, so its entries' addresses key the answers; a
  // face outside the set, or one whose file could not be read, is read
  // each time.
  static std::mutex lock;
  static std::map<const FaceEntry*, std::vector<BYTE>> kept;
  const std::vector<FaceEntry>& faces = Faces();
  // std::less orders unrelated pointers consistently, which the built-in < does not promise;
  // `face` may lie outside the array.
  const std::less<const FaceEntry*> before;
  const bool inSet = !faces.empty() && !before(&face, faces.data()) && before(&face, faces.data() + faces.size());
  if (inSet) {
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = kept.find(&face); it != kept.end()) return it->second;
  }
  bool read = false;
  // The file is read without the lock, so two threads may both read the same face; emplace below
  // then keeps the first answer, and both are equal.
  std::vector<BYTE> charsets = ReadFaceCharsets(face, &read);
  if (inSet && read) {
    std::lock_guard<std::mutex> guard(lock);
    kept.emplace(&face, charsets);
  }
  return charsets;
}

std::mutex& FreeTypeLock() {
  // The mutex is not recursive: code that holds it must not call a method that takes it, such as
  // Outline, RenderOutline or the destructor.
  static std::mutex lock;
  return lock;
}

std::shared_ptr<RealFont> RealFont::Create(const FontRequest& request) {
  // A realised font never changes and the installed faces are a fixed set,
  // so the same request is answered with the same font: documents make the
  // same fonts page after page. The most recent requests are kept.
  using Key = std::tuple<LONG, LONG, LONG, LONG, LONG, bool, bool, bool, BYTE, BYTE, std::u16string>;
  constexpr size_t kKept = 64;
  static std::mutex lock;
  static std::map<Key, std::shared_ptr<RealFont>> kept;
  static std::deque<Key> order;
  // The key must hold every field of FontRequest. A field left out would let two different
  // requests share one font.
  const Key key{request.height, request.width,  request.escapement, request.orientation,
                request.weight, request.italic, request.underline,  request.strikeOut,
                request.charset, request.pitchAndFamily, request.faceName};
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = kept.find(key);
    if (it != kept.end()) return it->second;
  }
  // Loading happens outside the lock so that other requests are not held up by it. Load has
  // released FreeTypeLock by the time a failed font is destroyed here, which matters because the
  // destructor takes that lock again. Failures are not kept, so the next such request tries
  // afresh.
  std::shared_ptr<RealFont> font(new RealFont());
  if (!font->Load(request)) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  auto [it, inserted] = kept.emplace(key, font);
  // Another thread made the same font meanwhile; its font is handed out and this one is dropped.
  if (!inserted) return it->second;
  order.push_back(key);
  // The 65th key pushes out the one inserted first. Callers that still hold the evicted font keep
  // it alive through their shared_ptr. If this was the last reference, the destructor takes
  // FreeTypeLock while this lock is held, so nothing holding FreeTypeLock may call Create.
  if (order.size() > kKept) {
    kept.erase(order.front());
    order.pop_front();
  }
  return font;
}

namespace {

// The listing of a name made afresh; *complete false when a face was left
// out because its font could not be realised.
std::vector<ListedFace> MakeListing(const std::u16string* asked, bool* complete) {
  *complete = true;
  std::vector<ListedFace> out;
  // The "@" is not part of the family name, so it is cut off before the alias lookup; it stays in
  // the name each face is listed under.
  const bool vertical = asked && !asked->empty() && asked->front() == u'@';
  const std::u16string family = asked ? ResolveAlias(vertical ? std::u16string_view(*asked).substr(1) : *asked)
                                      : std::u16string();
  std::vector<std::u16string> seen;
  for (const FaceEntry& f : Faces()) {
    if (asked) {
      bool match = false;
      for (const std::u16string& n : f.familyNames) match = match || SameFaceName(n, family);
      if (!match) continue;
    } else {
      // Without a name, the first face met for a family stands for it and later ones are skipped.
      if (std::find(seen.begin(), seen.end(), f.family) != seen.end()) continue;
      seen.push_back(f.family);
    }
    FontRequest request;
    // Negative, so 16 is the em size itself and not the cell height; see Load.
    request.height = -16;
    request.weight = f.weight;
    request.italic = f.italic;
    request.charset = 0;
    const std::u16string& name = asked ? *asked : f.family;
    request.faceName = name.substr(0, std::min(name.size(), kListedNameChars));
    auto font = RealFont::Create(request);
    if (!font) {
      *complete = false;
      continue;
    }
    // The name is moved out only after Create has read the request. The pointer to the face stays
    // good because the set returned by Faces() does not change.
    out.push_back(ListedFace{&f, std::move(request.faceName), font->Metrics()});
  }
  return out;
}

}  // namespace

std::shared_ptr<const std::vector<ListedFace>> ListingOf(const std::u16string* name) {
  // Asking for a face's character set lists its family on every call, and
  // each listed face would realise its font and copy its metrics again.
  using Key = std::pair<bool, std::u16string>;  // (named, name)
  constexpr size_t kKept = 64;
  static std::mutex lock;
  static std::map<Key, std::shared_ptr<const std::vector<ListedFace>>> kept;
  static std::deque<Key> order;
  // The flag keeps a null name (one face per family) apart from an empty name, which would
  // otherwise give the same key.
  Key key{name != nullptr, name ? *name : std::u16string()};
  {
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = kept.find(key); it != kept.end()) return it->second;
  }
  bool complete = false;
  // Made without the lock, because it realises a font for each listed face.
  auto listing = std::make_shared<const std::vector<ListedFace>>(MakeListing(name, &complete));
  if (!complete) return listing;
  std::lock_guard<std::mutex> guard(lock);
  auto [it, inserted] = kept.emplace(key, listing);
  if (!inserted) return it->second;
  // The key may be moved only here: emplace copied it, and the early returns above no longer need
  // it.
  order.push_back(std::move(key));
  if (order.size() > kKept) {
    kept.erase(order.front());
    order.pop_front();
  }
  return listing;
}

// The destructor body runs before the members go, so file_ still holds the bytes the FreeType face
// reads from when FT_Done_Face is called.
RealFont::~RealFont() {
  if (ftFace_) {
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Done_Face(AsFace(ftFace_));
  }
}

// Picks the face, opens it in FreeType, sets its size once and derives the metrics. A false return
// may leave the object half filled, and Create then discards it. After success only the caches
// change, which is what lets one font be shared between threads.
bool RealFont::Load(const FontRequest& request) {
  request_ = request;
  vertical_ = !request.faceName.empty() && request.faceName.front() == u'@';
  face_ = MatchFace(request.faceName, request.weight, request.italic, request.charset, request.pitchAndFamily);
  if (!face_) return false;
  file_ = LoadFile(face_->path);
  if (!file_ || file_->bytes.empty()) return false;
  // The directory points into the file's bytes without owning them; file_ keeps them alive for as
  // long as the font.
  tables_ = TableDirectory(file_->bytes.data(), file_->bytes.size(), face_->index);
  if (!tables_.Valid()) return false;

  // Held until Load returns, so nothing called below may take FreeTypeLock itself.
  std::lock_guard<std::mutex> guard(FreeTypeLock());
  if (!Library()) return false;
  FT_Face face = nullptr;
  // FreeType does not copy the buffer, so it must outlive the face.
  if (FT_New_Memory_Face(Library(), file_->bytes.data(), static_cast<FT_Long>(file_->bytes.size()), face_->index,
                         &face) != 0)
    return false;
  // Stored at once so that the destructor frees the face if a later step fails.
  ftFace_ = face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  upem_ = face->units_per_EM;
  glyphCount_ = static_cast<uint32_t>(std::max<FT_Long>(face->num_glyphs, 0));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // FreeType marks an absent OS/2 table with version 0xFFFF.
  if (os2 && os2->version == 0xFFFF) os2 = nullptr;
  // The cell's extent comes from OS/2, else hhea, else the bounding box. Descender and yMin
  // normally lie below the baseline as negative numbers, hence the minus signs.
  double winAscent = os2 ? os2->usWinAscent : (hhea ? hhea->Ascender : face->bbox.yMax);
  double winDescent = os2 ? os2->usWinDescent : (hhea ? -hhea->Descender : -face->bbox.yMin);
  // Guards the division below: the cell then becomes one em, all of it above the baseline.
  if (winAscent + winDescent <= 0) winAscent = upem_, winDescent = 0;

  LONG height = request.height == 0 ? 16 : request.height;
  // Widened to double before abs, since the most negative LONG has no positive counterpart.
  double magnitude = std::min<double>(std::abs(static_cast<double>(height)), kMaxPpem);
  // A negative height is the em itself; a positive one is the whole cell and is scaled down to the
  // em. With 2048 units per em and a cell of 2288 units, -20 gives 20 pixels, while 20 gives 20 *
  // 2048 / 2288, about 17.9.
  ppem_ = height < 0 ? magnitude : magnitude * upem_ / (winAscent + winDescent);
  ppem_ = std::clamp(ppem_, 1.0 / 64, kMaxPpem);
  // At 72 dpi a point is a pixel, so the 26.6 size passed here is the em in pixels.
  if (FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(1, std::lround(ppem_ * 64)), 72, 72) != 0) return false;
  const double scale = ppem_ / upem_;
  const double average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : (hhea ? hhea->advance_Width_Max / 2.0 : upem_ / 2.0);
  // The width asked for is divided by the design's average width at this size. An average of 1000
  // units in an em of 2000 is 8 pixels at 16 ppem, so a width of 12 gives 1.5. The sign of the
  // width is ignored.
  if (request.width != 0 && average > 0)
    xScale_ = std::clamp(std::abs(static_cast<double>(request.width)) / (average * scale), 1.0 / 64, 64.0);

  // Weight is simulated only across the 600 line: 700 asked of a 400 face is emboldened, 900 asked
  // of a 700 face is not.
  simBold_ = request.weight >= 600 && face_->weight < 600;
  simItalic_ = request.italic && !face_->italic;
  // In 26.6 units, at least one pixel: 16 ppem gives 64 (one pixel) and 48 ppem gives 128 (two).
  boldStrength_ = simBold_ ? std::max(64.0, ppem_ * 64 / 24) : 0;
  // Angles come in tenths of a degree, so 1800 is pi. The orientation turns the glyphs and the
  // escapement the baseline; the two are applied separately in Outline.
  glyphAngle_ = request.orientation * kPi / 1800;
  baselineAngle_ = request.escapement * kPi / 1800;

  FontMetrics& m = metrics_;
  m.ascent = std::lround(winAscent * scale);
  m.descent = std::lround(winDescent * scale);
  // Rounding the two parts apart can miss the cell height asked for, so the descent takes the
  // difference. For a height of 20, 10.5 and 9.5 round to 11 and 10, and the descent becomes 9.
  if (height > 0 && m.ascent <= height) m.descent = height - m.ascent;
  m.height = m.ascent + m.descent;
  ascentPx_ = m.ascent;
  descentPx_ = m.descent;
  m.internalLeading = std::max<LONG>(0, m.height - std::lround(ppem_));
  if (hhea) {
    // Only the part of the line gap that the cell does not already use up counts. A gap of 100
    // units, a cell of 2200 and an hhea extent of 2150 leave 50 units; a negative result becomes
    // 0.
    const double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
    m.externalLeading = std::max<LONG>(0, std::lround(gap * scale));
  }
  const double bold = boldStrength_ / 64;
  m.aveCharWidth = std::lround(average * scale * xScale_);
  m.maxCharWidth = std::lround((hhea ? hhea->advance_Width_Max : upem_) * scale * xScale_ + bold);
  // A simulated bold reports the weight asked for, otherwise the face reports its own.
  m.weight = simBold_ ? request.weight : (os2 ? os2->usWeightClass : face_->weight);
  m.overhang = 0;
  m.firstChar = os2 ? os2->usFirstCharIndex : 0x20;
  m.lastChar = os2 ? os2->usLastCharIndex : 0xFF;
  // The default and break characters exist in the OS/2 table only from version 2 on.
  m.defaultChar = os2 && os2->version >= 2 ? os2->usDefaultChar : 0;
  m.breakChar = os2 && os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : 0x20;
  m.italic = request.italic || face_->italic ? 255 : 0;
  m.underlined = request.underline ? 255 : 0;
  m.struckOut = request.strikeOut ? 255 : 0;
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  const bool fixed = post && post->isFixedPitch;
  BYTE family = 0x20;  // swiss
  if (fixed) family = 0x30;  // modern
  else if (face_->family.find(u"Serif") != std::u16string::npos) family = 0x10;  // roman
  // Bit 0 set means a variable pitch; 2 vector; 4 TrueType.
  m.pitchAndFamily = static_cast<BYTE>(family | (fixed ? 0 : 1) | 2 | 4);
  const uint32_t range = os2 ? static_cast<uint32_t>(os2->ulCodePageRange1) : 1;
  // The charset asked for is reported only if the face covers it. A request of 1 (the default
  // charset) names no particular set and gets the face's native one.
  m.charset = request.charset != 1 && CoversCharset(range, request.charset) ? request.charset : NativeCharset(range);

  if (vertical_) vertical_subst_ = VerticalSubstitutes(tables_.Find(Tag("GSUB")));
  faceName_ = request.faceName;
  if (!IsKnownFaceName(faceName_)) faceName_ = (vertical_ ? u"@" : u"") + face_->family;
  return true;
}

uint32_t RealFont::VerticalGlyph(uint32_t glyph) const {
  auto it = vertical_subst_.find(static_cast<uint16_t>(glyph));
  // The bound matters because the lookup key is cut to 16 bits: glyph 0x10005 would otherwise find
  // the substitute of glyph 5.
  return glyph <= 0xFFFF && it != vertical_subst_.end() ? it->second : glyph;
}

uint32_t RealFont::LookUpGlyphIndex(char32_t c, bool* missing) const {
  // The kept index is the one before vertical substitution. That is why GlyphIndex does not return
  // a kept answer directly for a vertical font, and why `missing` is judged on this value.
  const uint32_t glyph = glyphIndexes_.GetOrMake(c, cacheLock_, [&] {
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    return static_cast<uint32_t>(FT_Get_Char_Index(AsFace(ftFace_), c));
  });
  if (missing) *missing = glyph == 0;
  return vertical_ ? VerticalGlyph(glyph) : glyph;
}

// The caller must hold FreeTypeLock until this returns: the glyph slot belongs to the face, and
// the next load overwrites it. `out` may be null when only the advance is wanted. The result is
// still upright and unstretched; Outline places it.
bool RealFont::LoadScaled(uint32_t glyph, GlyphOutline* out, double* advance) const {
  FT_Face face = AsFace(ftFace_);
  if (glyph >= glyphCount_) return false;
  // Embedded bitmaps are refused so that the slot holds an outline even at sizes for which the
  // face has strikes.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline& o = slot->outline;
  // Emboldening widens the points in x only and does not touch linearHoriAdvance, so the strength
  // is added to the advance separately. That advance is 16.16 pixels, hence the 65536.
  if (boldStrength_ > 0 && o.n_points > 0) FT_Outline_EmboldenXY(&o, static_cast<FT_Pos>(boldStrength_), 0);
  *advance = slot->linearHoriAdvance / 65536.0 + boldStrength_ / 64;
  if (!out) return true;
  const size_t n = static_cast<size_t>(std::max<short>(o.n_points, 0));
  out->x.resize(n);
  out->y.resize(n);
  out->onCurve.resize(n);
  for (size_t i = 0; i < n; ++i) {
    out->x[i] = static_cast<int32_t>(o.points[i].x);
    out->y[i] = static_cast<int32_t>(o.points[i].y);
    out->onCurve[i] = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? 1 : 0;
  }
  out->contourEnds.clear();
  // Contour ends that lie outside the point array are dropped, so that later readers can index by
  // them.
  for (short c = 0; c < o.n_contours; ++c)
    if (o.contours[c] >= 0 && static_cast<size_t>(o.contours[c]) < n) out->contourEnds.push_back(static_cast<uint16_t>(o.contours[c]));
  return true;
}

RealFont::Advance RealFont::AdvanceOf(uint32_t glyph) const {
  // Checked before the cache, so glyph numbers the face lacks take up no entry and get a zero
  // advance.
  if (glyph >= glyphCount_) return Advance{};
  return advances_.GetOrMake(glyph, cacheLock_, [&] {
    Advance a{};
    {
      std::lock_guard<std::mutex> guard(FreeTypeLock());
      // Stays 0 if FreeType fails, and the answer kept is then just the width of the simulated
      // bold's absence, that is, zero.
      FT_Fixed advance = 0;
      // The unhinted advance from the metrics table, as LoadScaled gives it.
      if (FT_Get_Advance(AsFace(ftFace_), glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &advance) == 0)
        a.width = (advance / 65536.0 + boldStrength_ / 64) * xScale_;
    }
    a.rounded = static_cast<int>(std::lround(a.width));
    return a;
  });
}

namespace {

// The placement of a glyph's points: vertical turn, width, slant, rotation,
// then the caller's matrix.
struct Placement {
  bool turn = false;
  double turnDx = 0, turnDy = 0;
  Matrix m;
  // The turn is a quarter turn anticlockwise with y up, then a shift: without the shift, (64, 0)
  // goes to (0, 64). The matrix acts on the turned point.
  void Apply(double* x, double* y) const {
    double px = *x, py = *y;
    if (turn) {
      const double t = px;
      px = -py + turnDx;
      py = t + turnDy;
    }
    *x = m.xx * px + m.xy * py;
    *y = m.yx * px + m.yy * py;
  }
};

Matrix Multiply(const Matrix& a, const Matrix& b) {  // a after b
  return {a.xx * b.xx + a.xy * b.yx, a.xx * b.xy + a.xy * b.yy, a.yx * b.xx + a.yy * b.yx, a.yx * b.xy + a.yy * b.yy};
}

Matrix Rotation(double angle) {
  // Anticlockwise for positive angles, since y points up: an orientation of 900 takes (1, 0) to
  // (0, 1).
  const double c = std::cos(angle), s = std::sin(angle);
  return {c, -s, s, c};
}

}  // namespace

bool RealFont::Outline(uint32_t glyph, const Matrix& extra, GlyphOutline* out, GlyphMetricsD* metrics) const {
  double advance = 0;
  {
    // The lock covers the load alone; the placement below works on the caller's copy of the
    // points.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    if (!LoadScaled(glyph, out, &advance)) return false;
  }
  Placement p;
  // Full-width glyphs of a vertical font lie on their side.
  p.turn = vertical_ && advance >= 0.9 * ppem_;
  if (p.turn) {
    // These shifts fit the turned glyph into the cell. With ascent 14, descent 2 and advance 16,
    // heights 14 to -2 become x from 0 to 16, and the glyph's old width lands on y from -2 to 14.
    p.turnDx = ascentPx_ * 64;
    p.turnDy = ((ascentPx_ - descentPx_) / 2 - advance / 2) * 64;
  }
  // The slant adds 0.2 of the height to x after the width scaling, so a point 10 pixels up moves 2
  // pixels right whatever xScale_ is.
  Matrix local{xScale_, simItalic_ ? kItalicShear : 0, 0, 1};
  // Matrices act from right to left: width and slant, then the glyph rotation, then the caller's
  // matrix. Slanting after the rotation would skew a rotated glyph along the wrong axis.
  p.m = Multiply(extra, Multiply(Rotation(glyphAngle_), local));
  if (out) {
    for (size_t i = 0; i < out->x.size(); ++i) {
      double x = out->x[i], y = out->y[i];
      p.Apply(&x, &y);
      // Clamped first because a large `extra` could push the value out of the range of int32_t.
      out->x[i] = static_cast<int32_t>(std::lround(std::clamp(x, -1e9, 1e9)));
      out->y[i] = static_cast<int32_t>(std::lround(std::clamp(y, -1e9, 1e9)));
    }
  }
  if (metrics) {
    // The pen moves along the baseline, so the advance uses the escapement and not the glyphs' own
    // rotation.
    const Matrix base = Multiply(extra, Rotation(baselineAngle_));
    const double a = advance * xScale_;
    metrics->advanceX = base.xx * a;
    metrics->advanceY = base.yx * a;
  }
  return true;
}

namespace {

// The ink box of an outline in whole pixels (x right, y up); false for an
// outline without points or ink.
struct InkBox {
  int64_t left = 0, right = 0, bottom = 0, top = 0;
  int64_t Width() const { return right - left; }
  int64_t Height() const { return top - bottom; }
};

bool InkBoxOf(const GlyphOutline& o, InkBox* box) {
  // Typical of a space. Callers treat false as a glyph that exists but draws nothing.
  if (o.x.empty()) return false;
  // Control points count too, so the box can be larger than the ink, but a quadratic curve does
  // not leave the hull of its points.
  int32_t minX = o.x[0], maxX = o.x[0], minY = o.y[0], maxY = o.y[0];
  for (size_t i = 1; i < o.x.size(); ++i) {
    minX = std::min(minX, o.x[i]);
    maxX = std::max(maxX, o.x[i]);
    minY = std::min(minY, o.y[i]);
    maxY = std::max(maxY, o.y[i]);
  }
  // Rounded outwards to whole pixels: x from -10 to 70 in 26.6 units becomes -1 to 2, three pixels
  // wide.
  box->left = static_cast<int64_t>(std::floor(minX / 64.0));
  box->right = static_cast<int64_t>(std::ceil(maxX / 64.0));
  box->bottom = static_cast<int64_t>(std::floor(minY / 64.0));
  box->top = static_cast<int64_t>(std::ceil(maxY / 64.0));
  return box->Width() > 0 && box->Height() > 0;
}

// Rows are padded to 32 bits: 32 pixels take 4 bytes and 33 take 8.
uint64_t StrideOf(int64_t width) { return ((static_cast<uint64_t>(width) + 31) / 32) * 4; }

// Whether a glyph of this box is rendered at all.
bool RenderableBox(const InkBox& box) {
  // The side limits are tested first and keep the product small. A box of 32767 x 16384 needs 4096
  // * 16384 bytes, exactly the limit, and passes; one more row is refused.
  return box.Width() <= 0x7FFF && box.Height() <= 0x7FFF &&
         StrideOf(box.Width()) * static_cast<uint64_t>(box.Height()) <= kMaxGlyphBytes;
}

// Renders the outline into a 1-bit bitmap whose bottom-left pixel lies at
// (left, bottom) and is width x height pixels; the outline's ink outside it
// is clipped away.
bool RenderOutline(const GlyphOutline& o, int64_t left, int64_t bottom, int width, int height, GlyphBitmap* out) {
  const uint64_t stride = StrideOf(width);
  out->width = width;
  out->height = height;
  out->left = static_cast<int>(left);
  out->top = static_cast<int>(bottom + height);
  out->stride = static_cast<uint32_t>(stride);
  // Cleared beforehand, as FreeType only draws the ink into the buffer it is given.
  out->bits.assign(stride * static_cast<size_t>(height), 0);

  std::vector<FT_Vector> points(o.x.size());
  std::vector<char> tags(o.x.size());
  std::vector<short> contours(o.contourEnds.begin(), o.contourEnds.end());
  for (size_t i = 0; i < o.x.size(); ++i) {
    // Moves the bitmap's bottom-left pixel to the origin, where FreeType expects it; the factor 64
    // turns pixels into 26.6 units.
    points[i].x = o.x[i] - left * 64;
    points[i].y = o.y[i] - bottom * 64;
    tags[i] = o.onCurve[i] ? FT_CURVE_TAG_ON : FT_CURVE_TAG_CONIC;
  }
  FT_Outline outline{};
  outline.n_points = static_cast<short>(points.size());
  outline.n_contours = static_cast<short>(contours.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = contours.data();
  outline.flags = FT_OUTLINE_NONE;
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(height);
  bitmap.width = static_cast<unsigned>(width);
  // A positive pitch makes the first row in memory the top one, as GlyphBitmap promises.
  bitmap.pitch = static_cast<int>(stride);
  bitmap.buffer = out->bits.data();
  bitmap.num_grays = 2;
  bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  // Taken here, so callers must have let go of FreeTypeLock; Outline has done so by the time it
  // returns.
  std::lock_guard<std::mutex> guard(FreeTypeLock());
  return FT_Outline_Get_Bitmap(Library(), &outline, &bitmap) == 0;
}

}  // namespace

bool RealFont::Bitmap(uint32_t glyph, const Matrix& extra, GlyphBitmap* out, GlyphMetricsD* metrics) const {
  GlyphOutline o;
  if (!Outline(glyph, extra, &o, metrics)) return false;
  *out = GlyphBitmap{};
  InkBox box;
  // No ink still counts as success: the bitmap stays 0 x 0 and the metrics are already filled in.
  if (!InkBoxOf(o, &box)) return true;
  if (!RenderableBox(box)) return false;
  return RenderOutline(o, box.left, box.bottom, static_cast<int>(box.Width()), static_cast<int>(box.Height()), out);
}

bool RealFont::UprightBox(uint32_t glyph, GlyphBitmap* box) const {
  *box = GlyphBitmap{};
  const std::shared_ptr<const GlyphOutline> o = UprightOutline(glyph);
  if (!o) return false;
  InkBox ink;
  // Uses the same box and size test as Bitmap, so the numbers agree with what UprightBitmap would
  // return.
  if (!InkBoxOf(*o, &ink)) return true;
  if (!RenderableBox(ink)) return false;
  box->width = static_cast<int>(ink.Width());
  box->height = static_cast<int>(ink.Height());
  box->left = static_cast<int>(ink.left);
  box->top = static_cast<int>(ink.top);
  box->stride = static_cast<uint32_t>(StrideOf(ink.Width()));
  return true;
}

bool RealFont::UprightBitmapPart(uint32_t glyph, int colFrom, int rowFrom, int colTo, int rowTo, GlyphBitmap* out) const {
  *out = GlyphBitmap{};
  const std::shared_ptr<const GlyphOutline> o = UprightOutline(glyph);
  if (!o) return false;
  InkBox ink;
  if (!InkBoxOf(*o, &ink)) return true;
  if (!RenderableBox(ink)) return false;
  // The part is cut to the glyph's box, so ranges reaching beyond it are allowed.
  colFrom = std::max(colFrom, 0);
  rowFrom = std::max(rowFrom, 0);
  colTo = static_cast<int>(std::min<int64_t>(colTo, ink.Width()));
  rowTo = static_cast<int>(std::min<int64_t>(rowTo, ink.Height()));
  // An empty part succeeds with an empty bitmap. Otherwise, for a box with its top at 20, rows 5
  // to 10 start at bottom 20 - 10 = 10 and get a top of 15.
  if (colTo <= colFrom || rowTo <= rowFrom) return true;
  // Row r of the whole bitmap lies r pixels below its top.
  return RenderOutline(*o, ink.left + colFrom, ink.top - rowTo, colTo - colFrom, rowTo - rowFrom, out);
}

std::shared_ptr<const GlyphBitmap> RealFont::UprightBitmap(uint32_t glyph) const {
  {
    std::lock_guard<std::mutex> guard(cacheLock_);
    if (auto it = upright_.find(glyph); it != upright_.end()) return it->second;
  }
  auto made = std::make_shared<GlyphBitmap>();
  // Rendered with cacheLock_ released, so other threads can use the caches meanwhile. A failure is
  // not remembered.
  if (!Bitmap(glyph, {}, made.get(), nullptr)) return nullptr;
  std::lock_guard<std::mutex> guard(cacheLock_);
  // Another thread may have rendered the same glyph meanwhile: keep one.
  if (auto it = upright_.find(glyph); it != upright_.end()) return it->second;
  const size_t bytes = made->bits.size() + sizeof(GlyphBitmap);
  // Nothing is evicted: once the budget is used up, new bitmaps are returned without being kept.
  if (uprightBytes_ + bytes <= kKeptGlyphBytes) {
    upright_.emplace(glyph, made);
    uprightBytes_ += bytes;
  }
  return made;
}

std::shared_ptr<const GlyphOutline> RealFont::UprightOutline(uint32_t glyph) const {
  {
    std::lock_guard<std::mutex> guard(cacheLock_);
    if (auto it = outlines_.find(glyph); it != outlines_.end()) return it->second;
  }
  auto made = std::make_shared<GlyphOutline>();
  if (!Outline(glyph, {}, made.get(), nullptr)) return nullptr;
  std::lock_guard<std::mutex> guard(cacheLock_);
  // Another thread may have loaded the same glyph meanwhile: keep one.
  if (auto it = outlines_.find(glyph); it != outlines_.end()) return it->second;
  // Nine bytes a point and two a contour on top of the struct: 100 points in 2 contours add 904
  // bytes.
  const size_t bytes = sizeof(GlyphOutline) + made->x.size() * (2 * sizeof(int32_t) + sizeof(uint8_t)) +
                       made->contourEnds.size() * sizeof(uint16_t);
  if (outlineBytes_ + bytes <= kKeptOutlineBytes) {
    outlines_.emplace(glyph, made);
    outlineBytes_ += bytes;
  }
  return made;
}

RealFont::FiguresKey RealFont::FiguresKeyOf(uint32_t glyph, double x, double y) {
  FiguresKey key{glyph, 0, 0};
  // Comparing bits rather than values keeps 0.0 and -0.0 apart and lets a NaN match itself, so
  // equality and hash agree.
  std::memcpy(&key.x, &x, sizeof x);
  std::memcpy(&key.y, &y, sizeof y);
  return key;
}

std::shared_ptr<const GlyphFigures> RealFont::KeptFigures(uint32_t glyph, double x, double y) const {
  const FiguresKey key = FiguresKeyOf(glyph, x, y);
  std::lock_guard<std::mutex> guard(cacheLock_);
  auto it = figures_.find(key);
  return it == figures_.end() ? nullptr : it->second;
}

void RealFont::KeepFigures(uint32_t glyph, double x, double y, std::shared_ptr<const GlyphFigures> figures) const {
  if (!figures) return;
  // Counted before the figures are moved into the map, after which the pointer would be empty.
  const size_t bytes = sizeof(GlyphFigures) + sizeof(FiguresKey) + figures->xy.size() * sizeof(double) +
                       figures->types.size();
  std::lock_guard<std::mutex> guard(cacheLock_);
  if (figureBytes_ + bytes > kKeptFigureBytes) return;
  // Another thread may have kept the same glyph meanwhile: the first stays.
  if (figures_.emplace(FiguresKeyOf(glyph, x, y), std::move(figures)).second) figureBytes_ += bytes;
}

std::vector<std::pair<uint32_t, int>> RealFont::Kerning() const {
  std::vector<std::pair<uint32_t, int>> out;
  // Font units to pixels, including the width scaling: -100 units in an em of 2000 at 40 ppem and
  // xScale_ 1 give -2. Pairs that round to 0 stay in the list.
  const double scale = ppem_ / upem_ * xScale_;
  for (const auto& [pair, value] : KernPairs(tables_.Find(Tag("kern"))))
    out.emplace_back(pair, static_cast<int>(std::lround(value * scale)));
  return out;
}

std::map<uint32_t, char32_t> RealFont::ReverseMap() const {
  std::map<uint32_t, char32_t> map;
  std::lock_guard<std::mutex> guard(FreeTypeLock());
  FT_Face face = AsFace(ftFace_);
  FT_UInt glyph = 0;
  // FreeType signals the end of the map with glyph 0. Characters come in ascending order and
  // emplace keeps the first, so a glyph shared by several gets the lowest one.
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
    map.emplace(glyph, static_cast<char32_t>(c));
  return map;
}

}  // namespace zv::fonts
