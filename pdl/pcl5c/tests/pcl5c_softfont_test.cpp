// Soft fonts: bitmap soft fonts rebuilding to the glyph bitmaps (class 2
// for equal rows, long runs, characters in blocks), TrueType soft fonts of
// real faces rebuilding with their header, segments, 8-entry GT directory
// and the font file's glyph bytes, composite glyphs with their components,
// bounded composite walks, and glyphs too big for a character.
#include <gtest/gtest.h>

#include <set>

#include "framework/drawing/obj_ttf.h"
#include "pcl5c_text_rig.h"
#include "pclxl_ttf_fixture.h"

namespace {

using namespace pcl5text;

class SoftFontTest : public TextFixture {
 public:
  // Glyph bits of a pattern: row r, byte b is (r * 7 + b * 13) | 0x81.
  static std::vector<BYTE> Pattern(DWORD w, DWORD h) {
    std::vector<BYTE> bits((w + 7) / 8 * h);
    for (DWORD r = 0; r < h; ++r)
      for (DWORD b = 0; b < (w + 7) / 8; ++b) bits[r * ((w + 7) / 8) + b] = static_cast<BYTE>((r * 7 + b * 13) | 0x81);
    return bits;
  }
  static std::string Str(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }
  size_t Escapes(const std::string& text) { return pcl5doc::Count(job.output, text); }
};

TEST_F(SoftFontTest, BitmapFontRebuildsToTheGlyphBitmaps) {
  TtOption(1);
  Open();
  // A: 300 black dots in each of 10 equal rows; B: rows that differ.
  AddGlyph(u'A', 300, 10, 0xFF, 2, -40);
  const std::vector<BYTE> b = Pattern(24, 30);
  AddGlyph(u'B', MakeGlyph(-1, -30, 24, 30, b));
  TextRun run(&font, u"ABA");
  pdl.EmitTextOut(1, &run.e);
  pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  const pcl5dec::SoftFont& f = r.fonts[0];
  EXPECT_EQ(f.technology, 254);
  ASSERT_EQ(f.header.size(), 90u);
  // The font format's checksum: bytes 64 to 89, the checksum byte last, sum
  // to 0 modulo 256 (the first 64 bytes do not count).
  unsigned sum = 0;
  for (size_t i = 64; i < f.header.size(); ++i) sum += static_cast<unsigned char>(f.header[i]);
  EXPECT_EQ(sum % 256, 0u) << "bytes 64 to the end sum to 0";
  EXPECT_EQ(f.header[88], '\0') << "the reserved byte";
  EXPECT_EQ(f.xResolution, 600);
  EXPECT_EQ(f.yResolution, 600);
  ASSERT_EQ(f.chars.size(), 2u) << "A twice in the run is sent once";
  // The font cache numbers the characters: they come in run order.
  const pcl5dec::SoftChar* a = &f.chars[0];
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->charClass, 2);
  std::string rows;
  for (int i = 0; i < 10; ++i) rows += std::string(37, '\xFF') + '\xF0';
  EXPECT_EQ(a->bits, rows);
  EXPECT_EQ(a->left, 2);
  EXPECT_EQ(a->top, 40);
  // One row written, used 9 more times: white 0, black 255, white 0, black 45.
  EXPECT_EQ(a->record.substr(16), Str({9, 0, 255, 0, 45}));
  const pcl5dec::SoftChar* bc = &f.chars[1];
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(bc->charClass, 1);
  EXPECT_EQ(bc->bits, Str(b));
  EXPECT_EQ(bc->left, -1);
  EXPECT_EQ(bc->top, 30);
  EXPECT_TRUE(font.desc.dwFlags & kBitmapSoftFont);
  EXPECT_FALSE(font.desc.dwFlags & kTrueTypeSoftFont);

  // A second run: no header again, only the new code.
  AddGlyph(u'C', 8, 8, 0x18);
  TextRun second(&font, u"CAB");
  pdl.EmitTextOut(1, &second.e);
  r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  EXPECT_EQ(Escapes("\x1B)s90W"), 1u) << "one header";
  ASSERT_EQ(r.fonts[0].chars.size(), 3u);
  EXPECT_EQ(r.fonts[0].chars[2].bits, std::string(8, '\x18'));
  size_t runs = 0;
  for (const pcl5dec::Item& it : r.items) runs += it.kind == pcl5dec::Item::Kind::kText;
  EXPECT_GE(runs, 2u) << "both runs are printed";
}

// A glyph object whose bits are fewer than its size needs is not sent; the
// run's other glyphs are.
TEST_F(SoftFontTest, GlyphWithShortBitsIsSkipped) {
  TtOption(1);
  Open();
  AddGlyph(u'S', MakeGlyph(0, -16, 16, 16, std::vector<BYTE>(31, 0xFF)));
  AddGlyph(u'T', 16, 16, 0x81);
  TextRun run(&font, u"ST");
  pdl.EmitTextOut(1, &run.e);
  const pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  ASSERT_EQ(r.fonts[0].chars.size(), 1u);
  EXPECT_EQ(r.fonts[0].chars[0].bits, std::string(32, '\x81'));
}

TEST_F(SoftFontTest, LongCharacterGoesInBlocks) {
  TtOption(1);
  Open();
  // 48 bytes by 833 rows: 39984 bytes of data and 16 of descriptor.
  const std::vector<BYTE> bits = Pattern(384, 833);
  AddGlyph(u'W', MakeGlyph(0, -833, 384, 833, bits));
  TextRun run(&font, u"W");
  pdl.EmitTextOut(1, &run.e);
  const pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  ASSERT_EQ(r.fonts[0].chars.size(), 1u);
  const pcl5dec::SoftChar& c = r.fonts[0].chars[0];
  EXPECT_EQ(c.blocks, 2);
  EXPECT_EQ(c.charClass, 1);
  EXPECT_EQ(c.bits, Str(bits));
  EXPECT_EQ(Escapes("\x1B(s32767W"), 1u);
  const size_t second = job.output.find("\x1B(s7235W");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(job.output.substr(second + 8, 2), Str({4, 1})) << "format 4, continuation 1";
}

TEST_F(SoftFontTest, GlyphSizeDecidesSoftFontOrRaster) {
  const struct {
    DWORD w, h;
    bool softFont;
  } cases[] = {{520, 1000, true}, {8, 65001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w * c.h / 8);
    CDocJobReset();
    font.Reset();
    font.Names(u"Arial");
    TtOption(2);
    Open();
    AddGlyph(u'X', c.w, c.h, 0x55, 0, 0);
    TextRun run(&font, u"X");
    pdl.EmitTextOut(1, &run.e);
    const pcl5dec::Result r = Decoded();
    EXPECT_EQ(r.fonts.size(), c.softFont ? 1u : 0u);
    EXPECT_EQ(r.rasters.size(), c.softFont ? 0u : 1u);
    if (c.softFont && r.fonts.size() == 1 && r.fonts[0].chars.size() == 1) {
      EXPECT_EQ(r.fonts[0].chars[0].bits, std::string(65000, '\x55'));
    }
  }
}

class TrueTypeFontTest : public SoftFontTest {};

TEST_F(TrueTypeFontTest, RealFacesRebuild) {
  for (const char16_t* faceName : {u"DejaVu Sans", u"Liberation Sans"}) {
    SCOPED_TRACE(std::string(faceName, faceName + std::char_traits<char16_t>::length(faceName)).size());
    CDocJobReset();
    TtOption(3);
    Open();
    xltest::TtfFace face(&job.printerData, faceName);
    ASSERT_TRUE(face.Ok());
    char16_t composite = 0;
    for (char16_t c : std::u16string(u"\u00C4\u00C5\u00C9\u00D1\u00D6\u00DC\u00E4\u00E9\u00F1"))
      if (!composite && !face.Components(face.Glyph(c)).empty()) composite = c;
    ASSERT_NE(composite, 0);
    const std::u16string text = std::u16string(u"Ab") + composite;
    xltest::TextRun run(face, text);
    run.ev.pTarget = &target;
    face.Font().GetFontInfo()->lWeight = 400;
    pdl.EmitTextOut(1, &run.ev);
    pcl5dec::Result r = Decoded();
    ASSERT_EQ(r.fonts.size(), 1u);
    const pcl5dec::SoftFont& f = r.fonts[0];
    EXPECT_EQ(f.technology, 1);
    EXPECT_TRUE(face.Font().GetFontInfo()->dwFlags & kTrueTypeSoftFont);
    // The GT data: 8 entries with the formula's values for 8.
    const pcl5dec::FontSegment* gt = f.FindSegment(0x4754);
    ASSERT_NE(gt, nullptr);
    ASSERT_GE(gt->data.size(), 140u);
    EXPECT_EQ(gt->data.substr(4, 8), Str({0, 8, 0, 128, 0, 3, 0, 0}));
    ASSERT_EQ(f.tables.size(), 8u);
    EXPECT_EQ(f.tables[7].tag, "gdir");
    std::set<std::string> tags;
    for (size_t i = 0; i < 7; ++i) {
      if (f.tables[i].tag.find_first_not_of(std::string(4, '\0')) == std::string::npos) continue;
      tags.insert(f.tables[i].tag);
      char tag[5] = {};
      std::memcpy(tag, f.tables[i].tag.data(), std::min<size_t>(4, f.tables[i].tag.size()));
      const std::string want = face.Table(tag);
      ASSERT_LE(f.tables[i].offset + static_cast<size_t>(f.tables[i].length), gt->data.size());
      EXPECT_EQ(gt->data.substr(f.tables[i].offset, f.tables[i].length), want) << f.tables[i].tag;
    }
    for (const char* tag : {"head", "hhea", "maxp", "hmtx"}) EXPECT_TRUE(tags.count(tag)) << tag;
    // The header's box and scale.
    const std::string head = face.Table("head");
    const auto s16 = [](const std::string& s, size_t at) {
      return static_cast<SHORT>(static_cast<unsigned char>(s[at]) << 8 | static_cast<unsigned char>(s[at + 1]));
    };
    const auto u16 = [](const std::string& s, size_t at) {
      return static_cast<WORD>(static_cast<unsigned char>(s[at]) << 8 | static_cast<unsigned char>(s[at + 1]));
    };
    EXPECT_EQ(u16(f.header, 8), static_cast<WORD>(s16(head, 40) - s16(head, 36)));
    EXPECT_EQ(u16(f.header, 64), 2048);
    // Each character's glyph as the font file holds it; components with 65535.
    std::vector<const pcl5dec::SoftChar*> coded;
    for (const pcl5dec::SoftChar& c : f.chars)
      if (c.code != 65535) coded.push_back(&c);
    ASSERT_EQ(coded.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const pcl5dec::SoftChar* c = coded[i];
      EXPECT_EQ(c->glyphId, run.glyphs[i]);
      EXPECT_EQ(c->glyph, face.GlyphBytes(run.glyphs[i]));
    }
    const std::vector<WORD> parts = face.Components(face.Glyph(composite));
    for (WORD p : parts) {
      bool found = false;
      for (const pcl5dec::SoftChar& c : f.chars)
        if (c.code == 65535 && c.glyphId == p) found = found || c.glyph == face.GlyphBytes(p);
      EXPECT_TRUE(found) << "component " << p;
    }
    // A second run: no header, only the new code.
    const size_t before = f.chars.size();
    xltest::TextRun second(face, u"Abz");
    second.ev.pTarget = &target;
    pdl.EmitTextOut(1, &second.ev);
    r = Decoded();
    ASSERT_EQ(r.fonts.size(), 1u);
    EXPECT_EQ(r.fonts[0].chars.size(), before + 1);
    EXPECT_EQ(r.fonts[0].chars.back().glyph, face.GlyphBytes(face.Glyph(u'z')));
  }
}

// A composite glyph naming itself, and two naming each other, walk once
// through each glyph; a record cut short is not read past its glyph.
TEST_F(TrueTypeFontTest, CompositeWalkIsBounded) {
  TtOption(3);
  Open();
  CObjTtf ttf;
  ttf.SetVersion(0x00010000);
  std::vector<BYTE> head(54, 0);
  head[40] = 0x08;  // xMax 2048
  head[42] = 0x08;
  ttf.AddTable(TtfTag("head"), head.data(), static_cast<DWORD>(head.size()));
  // Glyph 1 -> (1, 2); glyph 2 -> (1); glyph 3 -> a record cut after its flags.
  auto composite = [](std::vector<WORD> parts) {
    std::vector<BYTE> g = {0xFF, 0xFF, 0, 0, 0, 0, 0, 10, 0, 10};
    for (size_t i = 0; i < parts.size(); ++i) {
      const WORD flags = i + 1 < parts.size() ? 0x0020 : 0;
      g.insert(g.end(), {static_cast<BYTE>(flags >> 8), static_cast<BYTE>(flags), static_cast<BYTE>(parts[i] >> 8),
                         static_cast<BYTE>(parts[i]), 0, 0});
    }
    return g;
  };
  const std::vector<BYTE> g1 = composite({1, 2}), g2 = composite({1});
  const std::vector<BYTE> g3 = {0xFF, 0xFF, 0, 0, 0, 0, 0, 10, 0, 10, 0x00, 0x21};
  ttf.AddGlyph(1, g1.data(), static_cast<DWORD>(g1.size()));
  ttf.AddGlyph(2, g2.data(), static_cast<DWORD>(g2.size()));
  ttf.AddGlyph(3, g3.data(), static_cast<DWORD>(g3.size()));
  CObjFont obj(&job.printerData);
  FontDescription& d = *obj.GetFontInfo();
  d.dwFontId = 9;
  d.dwFlags = kTrueType;
  d.fPointSize = 10;
  d.xform.eM11 = d.xform.eM22 = 1.0f;
  d.lUnitsPerEm = 2048;
  obj.SetName(CObjFont::Name::kFace, u"Loop");
  obj.SetName(CObjFont::Name::kStyle, u"Regular");
  obj.SetTtfObject(&ttf);
  TextRun run(&obj, u"PQ");
  run.glyphIds = {1, 3};
  pdl.EmitTextOut(1, &run.e);
  const pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  std::vector<std::pair<bool, int>> sent;  // (component, glyph id)
  for (const pcl5dec::SoftChar& c : r.fonts[0].chars) sent.push_back({c.code == 65535, c.glyphId});
  const std::vector<std::pair<bool, int>> want = {{false, 1}, {true, 2}, {false, 3}};
  EXPECT_EQ(sent, want);
}

TEST_F(TrueTypeFontTest, GlyphTooBigForItsCharacterGoesAsGraphics) {
  const struct {
    DWORD bytes;
    int technology;
  } cases[] = {{65525, 1}, {65526, 254}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    CDocJobReset();
    font.Reset();
    font.Names(u"Arial");
    TtOption(3);
    Open();
    CObjTtf ttf;
    ttf.SetVersion(0x00010000);
    std::vector<BYTE> glyph(c.bytes, 0);
    glyph[1] = 1;  // one contour
    ttf.AddGlyph(3, glyph.data(), c.bytes);
    font.pTtf = &ttf;
    AddGlyph(u'G', 8, 8, 0xFF);
    TextRun run(&font, u"G");
    pdl.EmitTextOut(1, &run.e);
    const pcl5dec::Result r = Decoded();
    ASSERT_EQ(r.fonts.size(), 1u);
    EXPECT_EQ(r.fonts[0].technology, c.technology);
    if (c.technology == 1 && r.fonts[0].chars.size() == 1) {
      EXPECT_EQ(r.fonts[0].chars[0].glyph.size(), c.bytes);
    }
    font.pTtf = nullptr;
  }
}

}  // namespace
