/*
 * Turns PCL text and HP-GL/2 labels into single pixels, handed to a plot callback, and moves the
 * caller's pen along. Escape and HpglFont keep two separate font selections; Text uses the first
 * and Label the second, so the selecting commands must be fed in stream order before the text they
 * govern. Text draws from a downloaded bitmap font, from a TrueType file rebuilt in memory, or
 * from an installed Liberation face, while Label uses only the last. Faces are kept in m_faces
 * under a "soft:" or "standin:" key, and each face keeps the glyphs it has rendered.
 */
#include "pcl5_text_draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace pcl5dec {

namespace {

// Big-endian, as sfnt files are. It overwrites bytes in place, so the vector must already reach
// past at + 1.
void Be16(std::vector<uint8_t>& v, size_t at, unsigned x) {
  v[at] = static_cast<uint8_t>(x >> 8);
  v[at + 1] = static_cast<uint8_t>(x);
}
void Be32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  Be16(v, at, x >> 16);
  Be16(v, at + 2, x & 0xFFFF);
}
// Gives 0 when the two bytes do not both lie inside the string, so short records need no check by
// the caller.
unsigned Get16(const std::string& s, size_t at) {
  return at + 1 < s.size() ? (static_cast<uint8_t>(s[at]) << 8 | static_cast<uint8_t>(s[at + 1])) : 0;
}

}  // namespace

// FreeType does not copy a memory font, so the file bytes must stay unchanged and outlive the
// FT_Face. The destructor body closes the face before the members are destroyed, which keeps that
// order.
struct TextDrawer::Face {
  std::vector<uint8_t> file;  // the memory the face reads
  FT_Face face = nullptr;
  size_t chars = 0;           // characters of the soft font it was built from
  // Glyphs rendered before, by index, size and turn: a page draws the same
  // characters again and again.
  struct GlyphKey {
    unsigned index;
    FT_F26Dot6 size;
    bool turned;
    // Cosine and sine in 16.16 stand for the whole matrix, since the other two entries follow from
    // them. The resolution is not in the key, so kept glyphs hold for one resolution only.
    FT_Fixed xx, yx;
    auto operator<=>(const GlyphKey&) const = default;
  };
  struct Glyph {
    long left = 0, top = 0;
    FT_Pos advanceX = 0, advanceY = 0;
    unsigned rows = 0, width = 0, pitch = 0;
    bool mono = false;
    std::vector<uint8_t> bits;  // rows * pitch bytes when mono
  };
  static constexpr size_t kGlyphBytesLimit = 8u << 20;  // of all kept glyphs
  static constexpr size_t kGlyphLimit = 64u << 10;      // of one kept glyph
  std::map<GlyphKey, Glyph> glyphs;
  // Sum of the kept bitmaps, compared with kGlyphBytesLimit. Nothing is evicted: once 8 MiB are
  // reached, further bitmaps are rendered anew at each use.
  size_t glyphBytes = 0;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

TextDrawer::TextDrawer(const Result& r, int resolution) : m_r(r), m_res(resolution) {
  FT_Library lib = nullptr;
  // m_library is set only when FreeType starts. TrueTypeFace and StandIn return null without it,
  // while bitmap soft fonts still draw.
  if (FT_Init_FreeType(&lib) == 0) m_library = lib;
}

TextDrawer::~TextDrawer() {
  // The faces must go first: FT_Done_FreeType closes the faces still open, and ~Face would then
  // close them a second time.
  m_faces.clear();
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// Back to fixed pitch, 10 characters per inch, 12 point, chosen by characteristics. Loaded faces
// and the HP-GL/2 selection stay.
void TextDrawer::Reset() {
  m_byId = false;
  m_fontId = 0;
  m_parsing = 0;
  m_spacing = 0;
  m_pitch = 10;
  m_height = 12;
  m_style = m_weight = m_typeface = 0;
}

void TextDrawer::Escape(const Item& it) {
  const std::string& g = it.group;
  const char t = it.terminator;
  if (g == "(" && t == 'X') {
    m_byId = true;
    m_fontId = static_cast<long>(it.value);
  } else if (g == "(" ) {
    m_byId = false;  // a symbol set selects by characteristics
  } else if (g == "(s") {
    // Each characteristic ends selection by ID, even where a pitch or height of zero or less is
    // ignored. A height meant for a scalable soft font must therefore come before its ESC(#X.
    // Other terminators, such as the 'W' of a character download, leave the selection alone.
    switch (t) {
      case 'P': m_spacing = static_cast<int>(it.value), m_byId = false; break;
      case 'H': if (it.value > 0) m_pitch = it.value; m_byId = false; break;
      case 'V': if (it.value > 0) m_height = it.value; m_byId = false; break;
      case 'S': m_style = static_cast<int>(it.value), m_byId = false; break;
      case 'B': m_weight = static_cast<int>(it.value), m_byId = false; break;
      case 'T': m_typeface = static_cast<int>(it.value), m_byId = false; break;
      default: break;
    }
  } else if (g == "&t" && t == 'P') {
    m_parsing = static_cast<int>(it.value);
  }
}

// An ID can be defined more than once, and the last match in the list wins. With ID 3 defined at
// offsets 100 and 900, text at 500 gets the font from 100, because later definitions are passed
// over.
const SoftFont* TextDrawer::SelectedSoftFont(size_t offset) const {
  const SoftFont* found = nullptr;
  for (const SoftFont& f : m_r.fonts)
    if (f.id == m_fontId && f.offset < offset && !f.deleted) found = &f;
  return found;
}

// A font file of the GT tables with 'glyf' and 'loca' made from the
// characters' glyphs (long offsets).
TextDrawer::Face* TextDrawer::TrueTypeFace(const SoftFont& f) {
  if (!m_library) return nullptr;
  const std::string key = "soft:" + std::to_string(f.offset);
  auto& slot = m_faces[key];
  // A different character count means the face was built from another set of glyphs, so it is
  // built again. That replaces the Face with its kept glyphs, and pointers returned earlier die
  // with it.
  if (slot && slot->chars == f.chars.size()) return slot.get();
  const FontSegment* gt = f.FindSegment(0x4754);
  if (!gt) return nullptr;
  struct Table {
    std::string tag;
    std::string data;
  };
  std::vector<Table> tables;
  for (const FontTable& t : f.tables) {
    if (t.tag.size() != 4 || t.tag == std::string(4, '\0') || t.tag == "gdir" || t.length == 0) continue;
    // A table reaching past the segment is left out: substr would cut it short, or throw if it
    // began past the end.
    if (static_cast<size_t>(t.offset) + t.length > gt->data.size()) continue;
    tables.push_back({t.tag, gt->data.substr(t.offset, t.length)});
  }
  // The count must cover the highest glyph ID in use as well as what maxp declares. IDs up to 40
  // give 41, and a maxp of 200 raises that to 200.
  unsigned numGlyphs = 0;
  for (const SoftChar& c : f.chars)
    if (c.glyphId >= 0) numGlyphs = std::max(numGlyphs, static_cast<unsigned>(c.glyphId) + 1);
  bool head = false;
  for (Table& t : tables) {
    if (t.tag == "head" && t.data.size() >= 54) {
      // Bytes 50 and 51 of head choose the width of the loca entries. They must say long, because
      // loca is written below with four bytes for each entry.
      t.data[50] = 0, t.data[51] = 1;  // long offsets
      head = true;
    }
    if (t.tag == "maxp" && t.data.size() >= 6) numGlyphs = std::max(numGlyphs, Get16(t.data, 4));
  }
  if (!head || numGlyphs == 0) return nullptr;
  for (Table& t : tables)
    if (t.tag == "maxp" && t.data.size() >= 6) {
      t.data[4] = static_cast<char>(numGlyphs >> 8);
      t.data[5] = static_cast<char>(numGlyphs & 0xFF);
    }
  std::vector<std::string> glyphs(numGlyphs);
  for (const SoftChar& c : f.chars)
    if (c.glyphId >= 0 && static_cast<unsigned>(c.glyphId) < numGlyphs) glyphs[static_cast<size_t>(c.glyphId)] = c.glyph;
  std::string glyf, loca;
  // One round more than there are glyphs, since a glyph's length is the next loca entry minus its
  // own. Glyphs of 10, 0 and 6 bytes are padded to 12, 0 and 8 and give 0, 12, 12, 20; an ID
  // without a character stays empty this way.
  for (unsigned g = 0; g <= numGlyphs; ++g) {
    const uint32_t at = static_cast<uint32_t>(glyf.size());
    loca += static_cast<char>(at >> 24), loca += static_cast<char>(at >> 16), loca += static_cast<char>(at >> 8),
        loca += static_cast<char>(at);
    if (g < numGlyphs) {
      glyf += glyphs[g];
      while (glyf.size() % 4) glyf += '\0';
    }
  }
  tables.push_back({"glyf", glyf});
  tables.push_back({"loca", loca});
  // The sfnt table directory is ordered by tag.
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

  auto face = std::make_unique<Face>();
  std::vector<uint8_t>& file = face->file;
  const size_t n = tables.size();
  // Twelve bytes of header and 16 for each table, so nine tables put the first data at 156.
  // Checksums and search fields stay zero.
  file.assign(12 + 16 * n, 0);
  Be32(file, 0, 0x00010000);
  Be16(file, 4, static_cast<unsigned>(n));
  for (size_t i = 0; i < n; ++i) {
    // The position is taken before the data is appended, and the directory entry is addressed by
    // index afterwards, because growing the vector can move its memory. The recorded length leaves
    // out the padding.
    const size_t at = file.size();
    file.insert(file.end(), tables[i].data.begin(), tables[i].data.end());
    while (file.size() % 4) file.push_back(0);
    std::memcpy(&file[12 + 16 * i], tables[i].tag.data(), 4);
    Be32(file, 12 + 16 * i + 8, static_cast<uint32_t>(at));
    Be32(file, 12 + 16 * i + 12, static_cast<uint32_t>(tables[i].data.size()));
  }
  if (FT_New_Memory_Face(static_cast<FT_Library>(m_library), file.data(), static_cast<FT_Long>(file.size()), 0,
                         &face->face) != 0) {
    // Null keeps ~Face from closing a face that was never opened. The slot is untouched on this
    // path, so the next call tries again.
    face->face = nullptr;
    return nullptr;
  }
  face->chars = f.chars.size();
  slot = std::move(face);
  return slot.get();
}

TextDrawer::Face* TextDrawer::StandInFace(std::string* name) {
  return StandIn(m_spacing, m_style, m_weight, m_typeface, name);
}

TextDrawer::Face* TextDrawer::StandIn(int spacing, int style, int weight, int typeface, std::string* name) {
  if (!m_library) return nullptr;
  // Fixed pitch: Mono; Times-like typefaces: Serif; else Sans.
  const bool bSerif = typeface == 4101 || typeface == 16901 || typeface == 4197;
  // Spacing 0 outranks the typeface: a Times number with fixed pitch still gives Mono.
  const char* family = spacing == 0 ? "Liberation Mono" : bSerif ? "Liberation Serif" : "Liberation Sans";
  const bool bBold = weight >= 3;
  // Only the low two bits count: style 4 stays upright, style 5 turns italic.
  const bool bItalic = (style & 3) != 0;
  *name = std::string(family) + (bBold ? " Bold" : "") + (bItalic ? " Italic" : "");
  auto& slot = m_faces["standin:" + *name];
  // A slot without a face records that the search failed, so the directories are not tried again
  // for each text.
  if (slot) return slot->face ? slot.get() : nullptr;
  slot = std::make_unique<Face>();
  // The Liberation files where the system keeps them (no font
  // configuration of the process is touched).
  std::string file = std::string(family).substr(std::strlen("Liberation "));
  file = "Liberation" + file + "-" + (bBold && bItalic ? "BoldItalic" : bBold ? "Bold" : bItalic ? "Italic" : "Regular") + ".ttf";
  for (const char* dir : {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/liberation2/",
                          "/usr/share/fonts/liberation/"}) {
    const std::string path = dir + file;
    if (FT_New_Face(static_cast<FT_Library>(m_library), path.c_str(), 0, &slot->face) == 0) break;
    slot->face = nullptr;
  }
  return slot->face ? slot.get() : nullptr;
}

void TextDrawer::DrawOutline(Face* face, unsigned glyphIndex, double points, double angle, double* x, double* y,
                             const std::function<void(long, long)>& plot) {
  FT_Face ft = face->face;
  // FreeType sizes are in 1/64 point, so 12 points become 768.
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::clamp(points, 1.0, 1000.0) * 64);
  FT_Matrix turn;
  turn.xx = static_cast<FT_Fixed>(std::cos(angle) * 65536);
  turn.xy = static_cast<FT_Fixed>(-std::sin(angle) * 65536);
  turn.yx = static_cast<FT_Fixed>(std::sin(angle) * 65536);
  turn.yy = turn.xx;
  // Plots a glyph's pixels at the pen and moves the pen on.
  auto draw = [&](long left, long top, const uint8_t* bits, long pitch, unsigned rows, unsigned width, bool mono,
                  FT_Pos advanceX, FT_Pos advanceY) {
    // The pen keeps its fraction and is rounded only for placing, so rounding errors do not add up
    // along a line. The top offset counts upward: a pen at 300 with top 25 starts at row 275.
    const long x0 = std::lround(*x) + left, y0 = std::lround(*y) - top;
    // A bitmap of another pixel mode plots nothing but still moves the pen. The leftmost pixel is
    // the high bit: column 10 is mask 0x20 of byte 1.
    if (mono)
      for (unsigned row = 0; row < rows; ++row)
        for (unsigned col = 0; col < width; ++col)
          if (bits[static_cast<long>(row) * pitch + col / 8] & (0x80 >> (col % 8))) plot(x0 + col, y0 + row);
    // FreeType's y runs up, the page's down.
    *x += advanceX / 64.0;
    *y -= advanceY / 64.0;
  };
  const Face::GlyphKey key{glyphIndex, size, angle != 0, turn.xx, turn.yx};
  if (const auto it = face->glyphs.find(key); it != face->glyphs.end()) {
    const Face::Glyph& g = it->second;
    draw(g.left, g.top, g.bits.data(), static_cast<long>(g.pitch), g.rows, g.width, g.mono, g.advanceX, g.advanceY);
    return;
  }
  if (FT_Set_Char_Size(ft, 0, size, static_cast<FT_UInt>(m_res), static_cast<FT_UInt>(m_res)) != 0) return;
  // The transform turns the advance along with the outline, so the pen follows a slanted baseline
  // without further trigonometry.
  FT_Set_Transform(ft, angle == 0 ? nullptr : &turn, nullptr);
  const FT_Error e = FT_Load_Glyph(ft, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
  // The transform stays with the face, so it is taken off before the error check, or a failed
  // glyph would leave it on.
  FT_Set_Transform(ft, nullptr, nullptr);
  if (e != 0) return;
  const FT_GlyphSlot s = ft->glyph;
  const FT_Bitmap& b = s->bitmap;
  const bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
  // A glyph of rows going down is kept, unless it is large or the kept
  // ones are many.
  const size_t bytes = mono && b.pitch > 0 ? static_cast<size_t>(b.rows) * static_cast<size_t>(b.pitch) : 0;
  if ((!mono || b.pitch > 0) && bytes <= Face::kGlyphLimit && face->glyphBytes + bytes <= Face::kGlyphBytesLimit) {
    Face::Glyph g;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.advanceX = s->advance.x;
    g.advanceY = s->advance.y;
    g.mono = mono;
    if (mono) {
      g.rows = b.rows;
      g.width = b.width;
      g.pitch = static_cast<unsigned>(b.pitch);
      // The bits are copied because the next load into this face overwrites the glyph slot.
      g.bits.assign(b.buffer, b.buffer + bytes);
    }
    face->glyphBytes += bytes;
    const Face::Glyph& kept = face->glyphs.emplace(key, std::move(g)).first->second;
    draw(kept.left, kept.top, kept.bits.data(), static_cast<long>(kept.pitch), kept.rows, kept.width, kept.mono,
         kept.advanceX, kept.advanceY);
    return;
  }
  draw(s->bitmap_left, s->bitmap_top, b.buffer, b.pitch, b.rows, b.width, mono, s->advance.x, s->advance.y);
}

void TextDrawer::HpglReset() {
  m_glSpacing = 0;
  m_glPitch = 9;
  m_glHeight = 11.5;
  m_glStyle = m_glWeight = m_glTypeface = 0;
}

void TextDrawer::HpglFont(const std::vector<double>& pairs) {
  // Values come as kind and value, and a last kind without a value is dropped. {3, 12, 4, 0} sets
  // the pitch to 12 and leaves the height, since zero is no usable size.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const double v = pairs[i + 1];
    if (!std::isfinite(v)) continue;
    switch (static_cast<int>(pairs[i])) {
      case 2: m_glSpacing = static_cast<int>(v); break;
      case 3: if (v > 0) m_glPitch = v; break;
      case 4: if (v > 0) m_glHeight = v; break;
      case 5: m_glStyle = static_cast<int>(v); break;
      case 6: m_glWeight = static_cast<int>(v); break;
      case 7: m_glTypeface = static_cast<int>(v); break;
      default: break;
    }
  }
}

void TextDrawer::Label(const std::string& text, double* x, double* y, double dx, double dy,
                       const std::function<void(long, long)>& plot, std::vector<std::string>* notes) {
  std::string name;
  Face* face = StandIn(m_glSpacing, m_glStyle, m_glWeight, m_glTypeface, &name);
  if (!face || text.empty()) return;
  // A fixed-pitch face is sized by its pitch and the height is ignored: 9 characters per inch give
  // 13.3 points. The floor of 0.1 keeps the division finite.
  const double points = m_glSpacing == 0 ? 120.0 / std::max(m_glPitch, 0.1) : m_glHeight;
  // Counter-clockwise on the page: against the page's downward y.
  const double angle = (dx == 0 && dy == 0) ? 0 : std::atan2(-dy, dx);
  if (notes) {
    char line[200];
    std::snprintf(line, sizeof line, "stand-in %s %.1f pt for label typeface %d at (%ld, %ld), %ld degrees",
                  name.c_str(), points, m_glTypeface, std::lround(*x), std::lround(*y),
                  std::lround(angle * 180 / 3.14159265358979));
    notes->push_back(line);
  }
  // Labels are read byte by byte, without the text parsing method. The unsigned type keeps codes
  // from 0x80 up positive.
  for (unsigned char c : text) DrawOutline(face, FT_Get_Char_Index(face->face, c), points, angle, x, y, plot);
}

void TextDrawer::Text(const Item& it, const uint8_t* data, double* cx, double cy,
                      const std::function<void(long, long)>& plot, std::vector<std::string>* notes) {
  const uint8_t* p = data + it.dataOffset;
  const size_t n = it.dataLength;
  // Null has two meanings here, selection by characteristics or an ID without a font; m_byId tells
  // them apart further down.
  const SoftFont* soft = m_byId ? SelectedSoftFont(it.offset) : nullptr;
  // The codes by the parsing method in force.
  std::vector<long> codes;
  for (size_t i = 0; i < n;) {
    const uint8_t b = p[i];
    const bool lead = (m_parsing == 21 && b >= 0x21) || (m_parsing == 31 && ((b >= 0x81 && b <= 0x9F) || b >= 0xE0)) ||
                      (m_parsing == 38 && b >= 0x80);
    // A lead byte at the very end has no partner and stands as a code of its own. Under method 31
    // the bytes 82 A0 41 become 0x82A0 and 0x41.
    if (lead && i + 1 < n) {
      codes.push_back(b << 8 | p[i + 1]);
      i += 2;
    } else {
      codes.push_back(b);
      ++i;
    }
  }
  // Bitmap fonts: format 16 with bitmap technology, formats 0 and 20.
  if (soft && soft->technology != 1) {
    for (long code : codes) {
      const SoftChar* c = soft->FindChar(code);
      if (!c || c->format != 4) continue;
      // Rows start on whole bytes, so a width of 10 takes two. Pixels past the end of a short
      // bitmap stay blank.
      const size_t row = (static_cast<size_t>(c->width) + 7) / 8;
      const long x0 = std::lround(*cx) + c->left, y0 = std::lround(cy) - c->top;
      for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) {
          const size_t at = static_cast<size_t>(y) * row + static_cast<size_t>(x) / 8;
          if (at < c->bits.size() && (static_cast<uint8_t>(c->bits[at]) & (0x80 >> (x % 8)))) plot(x0 + x, y0 + y);
        }
      // Delta x in quarter dots.
      if (c->record.size() >= 16) *cx += Get16(c->record, 14) / 4.0;
    }
    return;
  }
  if (soft && soft->technology == 1) {
    Face* face = TrueTypeFace(*soft);
    if (!face) return;
    for (long code : codes) {
      const SoftChar* c = soft->FindChar(code);
      if (!c || c->glyphId < 0) continue;
      // The character names its glyph directly, so the rebuilt file needs no character map.
      DrawOutline(face, static_cast<unsigned>(c->glyphId), m_height, cx, cy, plot);
    }
    return;
  }
  if (m_byId) return;  // a font id that names no font draws nothing
  std::string name;
  Face* face = StandInFace(&name);
  if (!face) return;
  // Fixed pitch: the height that gives the pitch (Courier 10 cpi is 12 pt).
  const double points = m_spacing == 0 ? 120.0 / std::max(m_pitch, 0.1) : m_height;
  // Written before drawing, while *cx is still the start of the text.
  if (notes) {
    char line[160];
    std::snprintf(line, sizeof line, "stand-in %s %.1f pt for typeface %d at (%ld, %ld)", name.c_str(), points,
                  m_typeface, std::lround(*cx), std::lround(cy));
    notes->push_back(line);
  }
  for (long code : codes) {
    // A code the face lacks gives index 0, so the font's missing-glyph shape is drawn and the pen
    // still moves on.
    const FT_UInt g = FT_Get_Char_Index(face->face, static_cast<FT_ULong>(code));
    DrawOutline(face, g, points, cx, cy, plot);
  }
}

}  // namespace pcl5dec
