// The TrueType reader on the installed fonts and on small files built from
// the table layouts.
#include "framework/drawing/truetype_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "ttf_builder.h"

namespace {

using namespace zv::test;

// The expected glyph numbers and metrics below belong to these particular font files and change if
// a font is replaced.
constexpr char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr char kWenQuanYi[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// A file that cannot be opened gives an empty result; the tests then stop at their first
// assertion.
Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font with a Windows Unicode cmap of the segments and three glyphs: an
// outline, an empty one, a composite of glyph 0.
std::vector<Table> BasicTables(const Bytes& cmap, bool bLongLoca = false) {
  // Glyph 0 is a 10-byte header plus 6 bytes, glyph 1 has no bytes, and glyph 2 is a composite
  // whose one entry has flags 0 and component 0. It is 16 bytes long as well.
  auto [loca, glyf] = LocaGlyf({GlyphBytes(1, -10, -20, 300, 700, Bytes(6, 0)), Bytes{},
                                GlyphBytes(-1, 0, 0, 10, 10, Words({0x0000, 0, 0x0102}))},
                               bLongLoca);
  // The tables are listed in tag order, and the test of damaged table records counts on 'cmap' and
  // 'glyf' being the first two. The two advances, 500 and 600, tell glyph 0 from the glyphs after
  // it.
  return {{"cmap", cmap},           {"glyf", glyf},          {"head", Head(bLongLoca ? 1 : 0)},
          {"hhea", Hhea(2)},        {"hmtx", Hmtx({500, 600})}, {"loca", loca}};
}

// Platform 3 with encoding 1 is the Windows Unicode subtable, here in format 4. A segment is its
// first code, last code, delta and range offset.
Bytes UnicodeCmap(const std::vector<Segment>& segs, const std::vector<uint16_t>& ids = {}) {
  return Cmap({{{3, 1}, Format4(segs, ids)}});
}

// Holds the bytes beside the reader that was given a pointer to them, so they live as long as it
// does.
struct Opened {
  Bytes image;
  CTrueTypeFile file;
  bool ok = false;
  explicit Opened(Bytes b, const char16_t* face = u"Any") : image(std::move(b)) {
    ok = file.Open(image.data(), static_cast<DWORD>(image.size()), face);
  }
};

// ---------------------------------------------------------------------------
// Installed fonts

TEST(TrueTypeFileInstalled, PlainFileWhateverTheFaceNameWithGlyphsAndMetrics) {
  // A plain file holds one font, so a face name that does not match is no obstacle.
  Opened f(ReadFile(kLiberationSans), u"No Such Face");
  ASSERT_TRUE(f.ok) << "the fixed font set is installed by scripts/setup.sh";
  EXPECT_EQ(f.file.GetSfntVersion(), 0x00010000u);
  DWORD cb = 0;
  EXPECT_NE(f.file.FindTable(TtfTag("glyf"), &cb), nullptr);
  EXPECT_GT(cb, 0u);
  // A table that is not there gives null and also sets the length to 0, so the value from the
  // lookup before does not linger.
  EXPECT_EQ(f.file.FindTable(TtfTag("mort"), &cb), nullptr);
  EXPECT_EQ(cb, 0u);

  struct Case {
    char16_t ch;
    INT glyph;
    TtfGlyphMetrics metrics;
    DWORD bytes;
  } cases[] = {
      {u'A', 36, {1358, 1409, 4, 1409, 1366, 0}, 168},
      {u'~', 97, {1012, 254, 92, 807, 1196, 0}, 188},
      {u'\u00e9', 171, {961, 1528, 87, 1508, 1139, 0}, 48},  // composite
      {u' ', 3, {0, 0, 0, 0, 0, 0}, 0},                       // no outline: all zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(f.file.GetGlyphIndex(c.ch, false), c.glyph);
    TtfGlyphMetrics m;
    // Filled with a pattern first: a member the reader leaves unwritten would keep 0xAB and fail
    // the byte comparison.
    std::memset(&m, 0xAB, sizeof(m));
    f.file.GetGlyphMetrics(&m, c.glyph);
    EXPECT_EQ(std::memcmp(&m, &c.metrics, sizeof(m)), 0)
        << m.dwWidth << " " << m.dwHeight << " " << m.lOriginX << " " << m.lOriginY << " " << m.wAdvance;
    // Starts at 1, so for the space the test sees that the length is really set to 0.
    DWORD len = 1;
    const BYTE* p = f.file.GetGlyphData(c.glyph, &len);
    EXPECT_EQ(len, c.bytes);
    EXPECT_EQ(p != nullptr, c.bytes != 0);
  }
  // The accented letter is built from the base letter and the accent.
  DWORD len = 0;
  const BYTE* e = f.file.GetGlyphData(171, &len);
  WORD ids[4] = {};
  // The accented letter has 48 bytes and no contours of its own, just references to glyphs 72 and
  // 118.
  EXPECT_EQ(TtfGetComponents(e, len, ids, 4), 2u);
  EXPECT_EQ(ids[0], 72);
  EXPECT_EQ(ids[1], 118);
  // The space has an advance of 569 when asked directly, while its metrics above are all zero
  // because it has no outline.
  EXPECT_EQ(f.file.GetAdvanceWidth(3), 569);
}

// The three fonts of the collection differ in their tables: the second has
// no 'vhea', the third alone has 'EBDT'.
TEST(TrueTypeFileInstalled, CollectionFontsByChineseAndEnglishNames) {
  const Bytes image = ReadFile(kWenQuanYi);
  ASSERT_FALSE(image.empty());
  // Names in either Chinese script, the English full name and the PostScript name all lead to the
  // same font. A beginning of a name is not enough: "WenQuanYi Zen Hei Mon" selects nothing.
  struct Case {
    const char16_t* face;
    int font;  // -1: none
  } cases[] = {
      {u"\u6587\u6cc9\u9a5b\u7b49\u5bec\u6b63\u9ed1", 1},  // traditional Chinese, second font
      {u"\u6587\u6cc9\u9a7f\u7b49\u5bbd\u6b63\u9ed1", 1},  // simplified Chinese
      {u"WenQuanYi Zen Hei Mono", 1},                        // English full name
      {u"WenQuanYiZenHeiMono", 1},                           // PostScript name
      {u"WenQuanYi Zen Hei", 0},
      {u"WenQuanYi Zen Hei Sharp", 2},
      {u"WenQuanYi Zen", -1},  // half of a name
      {u"WenQuanYi Zen Hei Mon", -1},
      {u"Arial", -1},
      {u"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)));
    CTrueTypeFile f;
    const bool ok = f.Open(image.data(), static_cast<DWORD>(image.size()), c.face);
    EXPECT_EQ(ok, c.font >= 0);
    if (!ok) {
      // After a failed Open the reader acts as if it held no font: no tables, and -1 for a
      // character.
      EXPECT_EQ(f.FindTable(TtfTag("glyf"), nullptr), nullptr);
      EXPECT_EQ(f.GetGlyphIndex(u'A', false), -1);
      continue;
    }
    // Open does not tell which font it took, so the test recognizes it by its tables.
    EXPECT_EQ(f.FindTable(TtfTag("vhea"), nullptr) != nullptr, c.font != 1);
    EXPECT_EQ(f.FindTable(TtfTag("EBDT"), nullptr) != nullptr, c.font == 2);
    EXPECT_NE(f.FindTable(TtfTag("glyf"), nullptr), nullptr);
    EXPECT_GT(f.GetGlyphIndex(u'\u6587', false), 0);
  }
  CTrueTypeFile f;
  // In a collection a null name selects nothing, unlike in a plain file.
  EXPECT_FALSE(f.Open(image.data(), static_cast<DWORD>(image.size()), nullptr));
}

TEST(TrueTypeFileInstalled, IpaGothicVerticalSubstitutesFromGsub) {
  Opened f(ReadFile(kIpaGothic), u"IPAGothic");
  ASSERT_TRUE(f.ok);
  struct Case {
    char16_t ch;
    INT horizontal, vertical;
  } cases[] = {
      {u'\u3001', 389, 7368},  // ideographic comma
      {u'\u3002', 390, 7369},  // ideographic full stop
      {u'\u30fc', 415, 7372},  // prolonged sound mark
      {u'\u3042', 598, 598},   // no vertical form
      {u'A', 231, 231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    // The same character is looked up twice. The comma gives 389 for horizontal and 7368 for
    // vertical text, while a letter without a vertical form gives one number for both.
    EXPECT_EQ(f.file.GetGlyphIndex(c.ch, false), c.horizontal);
    EXPECT_EQ(f.file.GetGlyphIndex(c.ch, true), c.vertical);
  }
  TtfGlyphMetrics m{};
  // Glyph 389 is the horizontal comma. Its box is 477 by 518 units, but its advance is the full
  // 2048.
  f.file.GetGlyphMetrics(&m, 389);
  EXPECT_EQ(m.dwWidth, 477u);
  EXPECT_EQ(m.dwHeight, 518u);
  EXPECT_EQ(m.lOriginX, 90);
  EXPECT_EQ(m.lOriginY, 387);
  EXPECT_EQ(m.wAdvance, 2048);
}

// ---------------------------------------------------------------------------
// Built files

TEST(TrueTypeFileOpen, FilesAndCollections) {
  // The smallest useful map: just the closing segment at 0xFFFF. These cases are about opening
  // files, not about characters.
  const Bytes cmap = UnicodeCmap({{0xFFFF, 0xFFFF, 1, 0}});
  const auto named = [&](const std::vector<NameRecord>& names) {
    std::vector<Table> t = BasicTables(cmap);
    t.push_back({"name", NameTable(names)});
    return t;
  };
  // A name record is platform, encoding, language, name ID and the string. Platform 3 with
  // encoding 1 stores its text big-endian.
  const NameRecord english{3, 1, 0x0409, 4, Utf16Be(u"Beta Sans")};
  const NameRecord japanese{3, 1, 0x0411, 1, Utf16Be(u"\u30d9\u30fc\u30bf")};
  Bytes otto = Font(BasicTables(cmap));
  std::memcpy(otto.data(), "OTTO", 4);
  Bytes truncated = Font(BasicTables(cmap));
  // Offset 4 of a font holds its number of tables.
  Set16(truncated, 4, 200);  // more table records than the file holds
  Bytes manyFonts = Collection({named({english})});
  // Offset 8 of a collection holds the number of fonts. The reader must stay within the file and
  // not trust the count.
  Set32(manyFonts, 8, 0x40000000);  // far more fonts than offsets
  Bytes badOffset = Collection({named({english}), named({english})});
  // Offset 12 is the place of the first font. Skipping a font with a bad offset, and not giving
  // up, lets the second be found.
  Set32(badOffset, 12, 0xFFFFFFF0);  // the first font lies outside; the second still counts
  std::vector<Table> outside = named({english});
  Bytes badName = Collection({outside});
  // The record's string offset points past the 'name' table.
  const size_t nameAt = [&] {
    // Looks for the record of the 'name' table by its tag; the table's place follows 8 bytes
    // behind the tag, high byte first.
    for (size_t i = 24; i + 4 < badName.size(); ++i)
      if (std::memcmp(&badName[i], "name", 4) == 0) {
        uint32_t off = 0;
        for (int k = 0; k < 4; ++k) off = off << 8 | badName[i + 8 + k];
        return static_cast<size_t>(off);
      }
    return size_t{0};
  }();
  // The 'name' header has 6 bytes, and the string offset sits 10 bytes into the first record.
  Set16(badName, nameAt + 6 + 10, 0x7000);

  struct Case {
    const char* what;
    Bytes image;
    const char16_t* face;
    bool ok;
    // The advance of glyph 0 shows that the tables of the chosen font can be read: 500 after
    // success and 0 after a refusal.
    uint16_t advance0;  // of the selected font
  } cases[] = {
      {"plain file, any name", Font(BasicTables(cmap)), u"Whatever", true, 500},
      {"plain file, no name", Font(BasicTables(cmap)), nullptr, true, 500},
      {"OTTO refused", otto, u"Beta Sans", false, 0},
      {"unknown start refused", Bytes{'t', 'r', 'u', 'e', 0, 0, 0, 0, 0, 0, 0, 0}, u"x", false, 0},
      {"too short", Bytes{0, 1, 0}, u"x", false, 0},
      {"empty", Bytes{}, u"x", false, 0},
      {"directory past the end", truncated, u"x", false, 0},
      {"English record compared over the whole name", Collection({named({japanese}), named({english})}),
       u"Beta Sans", true, 500},
      {"Japanese name selects the first", Collection({named({japanese}), named({english})}), u"\u30d9\u30fc\u30bf",
       true, 500},
      {"first half of the English name", Collection({named({english})}), u"Beta", false, 0},
      {"name ID 2 never matches", Collection({named({{3, 1, 0x409, 2, Utf16Be(u"Beta Sans")}})}), u"Beta Sans",
       false, 0},
      {"8-bit record", Collection({named({{1, 0, 0, 4, Bytes{'B', 'e', 't', 'a'}}})}), u"Beta", false, 0},
      {"other encoding compared as stored units", Collection({named({{3, 10, 0x409, 4, Bytes{'B', 0, 'e', 0}}})}),
       u"Be", true, 500},
      {"font count beyond the offsets", manyFonts, u"Nothing", false, 0},
      {"font offset outside the file", badOffset, u"Beta Sans", true, 500},
      {"name string outside its table", badName, u"Beta Sans", false, 0},
  };
  // The case with encoding 10 matches on the bytes 'B', 0, 'e', 0, so its units are compared as
  // they are stored, without the byte swap used for encoding 1. The 8-bit name is not widened and
  // does not match "Beta".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrueTypeFile f;
    EXPECT_EQ(f.Open(c.image.data(), static_cast<DWORD>(c.image.size()), c.face), c.ok);
    EXPECT_EQ(f.GetAdvanceWidth(0), c.advance0);
    EXPECT_EQ(f.GetSfntVersion(), c.ok ? 0x00010000u : 0u);
  }
  CTrueTypeFile none;
  EXPECT_FALSE(none.Open(nullptr, 100, u"x"));
  EXPECT_EQ(none.GetGlyphIndex(u'A', true), -1);
  EXPECT_EQ(none.GetGlyphData(0, nullptr), nullptr);
}

TEST(TrueTypeFileOpen, SecondFontOfACollectionHasItsOwnTables) {
  std::vector<Table> first = BasicTables(UnicodeCmap({{0xFFFF, 0xFFFF, 1, 0}}));
  first.push_back({"name", NameTable({{3, 1, 0x409, 1, Utf16Be(u"One")}})});
  // The delta is added to the code: 0x41 + 7 = 0x48. The first font has no segment for 'A' and
  // gives 0, so the result tells which map was used.
  std::vector<Table> second = BasicTables(UnicodeCmap({{0x41, 0x41, 7, 0}, {0xFFFF, 0xFFFF, 1, 0}}));
  second.push_back({"name", NameTable({{3, 1, 0x409, 6, Utf16Be(u"Two")}})});
  const Bytes image = Collection({first, second});
  CTrueTypeFile f;
  ASSERT_TRUE(f.Open(image.data(), static_cast<DWORD>(image.size()), u"Two"));
  EXPECT_EQ(f.GetGlyphIndex(u'A', false), 0x48);
  // The same reader is opened again and must drop the tables of the font before.
  ASSERT_TRUE(f.Open(image.data(), static_cast<DWORD>(image.size()), u"One"));
  EXPECT_EQ(f.GetGlyphIndex(u'A', false), 0);
}

TEST(TrueTypeFileTables, TableRecordsOutsideTheImageAreNotFound) {
  // The table records start at offset 12 and take 16 bytes each, with the offset at +8 and the
  // length at +12. So 12 + 12 is the length of record 0, and 28 + 8 the offset of record 1.
  Bytes image = Font(BasicTables(UnicodeCmap({{0xFFFF, 0xFFFF, 1, 0}})));
  // Record 0 is 'cmap': its length now runs past the end of the file.
  Set32(image, 12 + 12, 0x7FFFFFFF);
  // Record 1 is 'glyf': its offset lies past the end.
  Set32(image, 28 + 8, static_cast<uint32_t>(image.size()));
  CTrueTypeFile f;
  // Bad records do not stop the file from opening; the tables they describe are just not found,
  // and lookups that need them answer -1 or null.
  ASSERT_TRUE(f.Open(image.data(), static_cast<DWORD>(image.size()), nullptr));
  DWORD cb = 5;
  EXPECT_EQ(f.FindTable(TtfTag("cmap"), &cb), nullptr);
  EXPECT_EQ(cb, 0u);
  EXPECT_EQ(f.FindTable(TtfTag("glyf"), nullptr), nullptr);
  EXPECT_NE(f.FindTable(TtfTag("head"), &cb), nullptr);
  EXPECT_EQ(cb, 54u);
  EXPECT_EQ(f.GetGlyphIndex(u'A', false), -1);
  EXPECT_EQ(f.GetGlyphData(0, nullptr), nullptr);
}

TEST(TrueTypeFileCmap, SubtablesAndSegments) {
  // Used under a Macintosh platform ID, where the reader should pass it over although the segments
  // cover 'A'.
  const Bytes twoSegs = Format4({{0x20, 0x7E, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {});
  // Segment 0x41..0x43 through the glyph-id array, a delta added to non-zero
  // entries; the entry for 0x42 is 0 (missing).
  const Bytes viaArray = Format4({{0x41, 0x43, 5, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {10, 0, 0xFFFE});
  // In viaArray, 'A' reads 10 and adds the delta 5 for 15. 'C' reads 0xFFFE, and 0xFFFE + 5 wraps
  // to 3. The 0 for 'B' means missing and gets no delta, otherwise it would come out as glyph 5.
  Bytes arrayOutside = viaArray;
  // Six bytes are the three glyph ids. The segments still point to them, so the lookup has to
  // notice that they lie outside.
  arrayOutside.resize(arrayOutside.size() - 6);  // the array is cut off
  Bytes segsOutside = Format4({{0x20, 0x7E, 0, 0}});
  // The field holds twice the number of segments: 0x2000 stands for 4096.
  Set16(segsOutside, 6, 0x2000);  // claims 4096 segments
  const Bytes format12 = Words({12, 0, 0, 0, 0, 0, 0, 0});
  // The delta moves U+F041 to glyph 0x141. A plain U+0041 is looked up as U+F041 and gets the same
  // glyph.
  const Bytes symbol = Format4({{0xF020, 0xF0FF, static_cast<uint16_t>(0x0141 - 0xF041), 0}, {0xFFFF, 0xFFFF, 1, 0}});

  // Two kinds of failure are kept apart: -1 means that no subtable could be used, 0 that one was
  // chosen but has no glyph for the character. A format 12 subtable in first place gives 0, even
  // with a readable one behind it.
  struct Case {
    const char* what;
    Bytes cmap;
    char16_t ch;
    INT glyph;
  } cases[] = {
      {"delta 0xFFFE maps 5 to 3", UnicodeCmap({{0, 10, 0xFFFE, 0}, {0xFFFF, 0xFFFF, 1, 0}}), 5, 3},
      {"delta wraps modulo 65536", UnicodeCmap({{0x41, 0x41, 0xFFC0, 0}, {0xFFFF, 0xFFFF, 1, 0}}), u'A', 1},
      {"no segment gives 0", UnicodeCmap({{0x41, 0x41, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}), u'B', 0},
      {"glyph-id array entry", Cmap({{{3, 1}, viaArray}}), u'A', 15},
      {"glyph-id array zero stays missing", Cmap({{{3, 1}, viaArray}}), u'B', 0},
      {"glyph-id array entry plus delta wraps", Cmap({{{3, 1}, viaArray}}), u'C', 3},
      {"glyph-id array outside the table", Cmap({{{3, 1}, arrayOutside}}), u'C', 0},
      {"segment arrays outside the table", Cmap({{{3, 1}, segsOutside}}), u'A', 0},
      {"only Macintosh subtables", Cmap({{{1, 0}, twoSegs}}), u'A', -1},
      {"Macintosh first, then Windows", Cmap({{{1, 0}, Format4({})}, {{3, 1}, viaArray}}), u'A', 15},
      {"format 12 first gives 0", Cmap({{{3, 10}, format12}, {{3, 1}, viaArray}}), u'A', 0},
      {"format 0 gives -1", Cmap({{{3, 1}, Words({0, 262, 0})}}), u'A', -1},
      {"format 6 gives -1", Cmap({{{3, 1}, Words({6, 10, 0, 0, 0})}}), u'A', -1},
      {"subtable offset outside", [] {
         Bytes b = Cmap({{{3, 1}, Format4({})}});
         // The first encoding record starts at 4, and its subtable offset is 4 bytes further on.
         Set32(b, 8, 0xFFFFFF00);
         return b;
       }(), u'A', -1},
      {"encoding count outside", [] {
         Bytes b = Cmap({{{3, 1}, Format4({})}});
         // Offset 2 is the number of encoding records. With 900 claimed and no Windows record in
         // reach, the search must end at the table's end.
         Set16(b, 2, 900);
         Set16(b, 4, 1);  // the first record is Macintosh now, the rest is missing
         return b;
       }(), u'A', -1},
      {"symbol font: U+0041 as U+F041, glyph above 255 kept", Cmap({{{3, 0}, symbol}}), u'A', 0x141},
      {"symbol font: U+F041", Cmap({{{3, 0}, symbol}}), u'\uF041', 0x141},
      {"symbol font: below the segment", Cmap({{{3, 0}, symbol}}), u'\u0010', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opened f(Font(BasicTables(c.cmap)));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.GetGlyphIndex(c.ch, false), c.glyph);
  }
}

// Shift-JIS subtables are searched with the character's Shift-JIS code.
TEST(TrueTypeFileCmap, CodePageEncodings) {
  // The delta is chosen so that 0x82A0 comes out as 40 once the sum wraps at 65536. Searching with
  // the Unicode value 0x3042 would miss this segment and give 0.
  const Bytes sjis = Cmap({{{3, 2}, Format4({{0x82A0, 0x82A0, 0x10000 - 0x82A0 + 40, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
  Opened f(Font(BasicTables(sjis)));
  EXPECT_EQ(f.file.GetGlyphIndex(u'\u3041', false), 0);  // small a is 0x829F; U+3042 is 0x82A0
  EXPECT_EQ(f.file.GetGlyphIndex(u'\u3042', false), 40);
}

TEST(TrueTypeFileCmap, VerticalSubstitutes) {
  // 0x41 + 0xFFC0 + 10 is 0x1000B, which wraps to 11.
  const Bytes cmap = UnicodeCmap({{0x41, 0x44, 0xFFC0 + 10, 0}, {0xFFFF, 0xFFFF, 1, 0}});  // A->11 .. D->14
  const auto font = [&](std::vector<Table> extra) {
    std::vector<Table> t = BasicTables(cmap);
    t.insert(t.end(), extra.begin(), extra.end());
    return Font(t);
  };
  Bytes gsubBadList = GsubSingle2({{11, 51}});
  // Offset 8 of 'GSUB' is the place of the lookup list, here moved past the end.
  Set16(gsubBadList, 8, 0xFF00);
  Bytes gsubBadCoverage = GsubSingle2({{11, 51}});
  // The substitution starts at 22: a 10-byte header, a 4-byte lookup list and an 8-byte lookup
  // come before it. Its coverage offset is at +2 and its glyph count at +4.
  Set16(gsubBadCoverage, 22 + 2, 0x4000);
  Bytes gsubShortCount = GsubSingle2({{11, 51}, {12, 52}});
  gsubShortCount.resize(gsubShortCount.size() - 2);  // the last covered glyph is cut off
  Bytes gsubCountMismatch = GsubSingle2({{11, 51}, {12, 52}});
  // Coverage lists two glyphs but the substitution now has one. The whole substitution is dropped,
  // even for glyph 11, which is within both.
  Set16(gsubCountMismatch, 22 + 4, 1);
  Bytes gsubNoLookups = GsubSingle2({{11, 51}});
  Set16(gsubNoLookups, 10, 0);

  // A faulty or unsupported table leaves the horizontal glyph in place, so a bad substitution
  // costs the vertical form but not the character. A 'mort' table shuts out 'GSUB' even when it
  // has no pair for the glyph. With a pair count of 5000 the pairs that do exist are still found.
  struct Case {
    const char* what;
    Bytes image;
    char16_t ch;
    INT glyph;
  } cases[] = {
      {"no 'mort', no 'GSUB'", font({}), u'A', 11},
      {"'GSUB' single substitution", font({{"GSUB", GsubSingle2({{11, 51}, {13, 53}})}}), u'C', 53},
      {"'GSUB' without the glyph", font({{"GSUB", GsubSingle2({{11, 51}})}}), u'B', 12},
      {"'mort' wins over 'GSUB'", font({{"GSUB", GsubSingle2({{11, 51}})}, {"mort", Mort({{11, 71}})}}), u'A', 71},
      {"'mort' without the glyph ignores 'GSUB'",
       font({{"GSUB", GsubSingle2({{11, 51}})}, {"mort", Mort({{12, 72}})}}), u'A', 11},
      {"'mort' pair count past its end", font({{"mort", Mort({{11, 71}}, 5000)}}), u'A', 71},
      {"'mort' pairs cut off", font({{"mort", [] {
         Bytes b = Mort({{11, 71}, {12, 72}});
         b.resize(b.size() - 1);
         return b;
       }()}}), u'B', 12},
      {"'mort' shorter than its count field", font({{"mort", Bytes(60, 0)}}), u'A', 11},
      {"lookup type 2 ignored", font({{"GSUB", GsubSingle2({{11, 51}}, 2)}}), u'A', 11},
      {"substitution format 1 ignored", font({{"GSUB", GsubSingle2({{11, 51}}, 1, 1)}}), u'A', 11},
      {"lookup list outside", font({{"GSUB", gsubBadList}}), u'A', 11},
      {"coverage outside", font({{"GSUB", gsubBadCoverage}}), u'A', 11},
      {"coverage cut off", font({{"GSUB", gsubShortCount}}), u'B', 12},
      {"coverage count differs", font({{"GSUB", gsubCountMismatch}}), u'A', 11},
      {"no lookups", font({{"GSUB", gsubNoLookups}}), u'A', 11},
      {"unmapped character: glyph 0's substitute", font({{"mort", Mort({{0, 99}})}}), u'Z', 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrueTypeFile f;
    ASSERT_TRUE(f.Open(c.image.data(), static_cast<DWORD>(c.image.size()), nullptr));
    EXPECT_EQ(f.GetGlyphIndex(c.ch, true), c.glyph);
  }
}

TEST(TrueTypeFileGlyphs, LocaFormatsBoundsAndMetrics) {
  const Bytes cmap = UnicodeCmap({{0xFFFF, 0xFFFF, 1, 0}});
  // Short offsets are stored halved and long ones as they are; both forms must give the same
  // glyphs.
  for (bool bLong : {false, true}) {
    SCOPED_TRACE(bLong ? "long offsets" : "short offsets");
    Opened f(Font(BasicTables(cmap, bLong)));
    ASSERT_TRUE(f.ok);
    DWORD len = 0;
    const BYTE* g0 = f.file.GetGlyphData(0, &len);
    ASSERT_NE(g0, nullptr);
    EXPECT_EQ(len, 16u);
    // The second byte of the glyph is the low half of its contour count, which shows that the
    // pointer is at the glyph's start.
    EXPECT_EQ(g0[1], 1);
    EXPECT_EQ(f.file.GetGlyphData(1, &len), nullptr);  // empty
    EXPECT_EQ(len, 0u);
    EXPECT_NE(f.file.GetGlyphData(2, &len), nullptr);
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(f.file.GetGlyphData(3, &len), nullptr);  // past 'loca'
    EXPECT_EQ(f.file.GetGlyphData(0xFFFFFFFF, &len), nullptr);
    TtfGlyphMetrics m{};
    f.file.GetGlyphMetrics(&m, 0);
    // The size comes from the glyph's box: 300 - (-10) = 310 wide and 700 - (-20) = 720 high. The
    // origin is the left edge and the top.
    EXPECT_EQ(m.dwWidth, 310u);
    EXPECT_EQ(m.dwHeight, 720u);
    EXPECT_EQ(m.lOriginX, -10);
    EXPECT_EQ(m.lOriginY, 700);
    EXPECT_EQ(m.wAdvance, 500);
    f.file.GetGlyphMetrics(&m, 1);
    // m still held glyph 0's values, so the zero shows that metrics are cleared for a glyph
    // without an outline.
    EXPECT_EQ(m.wAdvance, 0);  // no outline: all zero
    f.file.GetGlyphMetrics(&m, 2);
    EXPECT_EQ(m.wAdvance, 600);  // past numberOfHMetrics - 1: the last entry
    EXPECT_EQ(f.file.GetAdvanceWidth(70000), 600);
  }

  struct Case {
    const char* what;
    std::vector<Table> tables;
    DWORD glyph;
    DWORD len;
    uint16_t advance;
  };
  // Swaps the data of one table in the basic font and leaves the others as they are, so a case
  // differs from a good font in one place.
  const auto with = [&](const char* tag, Bytes data) {
    std::vector<Table> t = BasicTables(cmap);
    for (Table& e : t)
      if (e.tag == tag) e.data = std::move(data);
    return t;
  };
  const auto without = [&](const char* tag) {
    std::vector<Table> t = BasicTables(cmap);
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Table& e) { return e.tag == tag; }), t.end());
    return t;
  };
  auto [loca, glyf] = LocaGlyf({GlyphBytes(1, 0, 0, 5, 5), GlyphBytes(1, 0, 0, 5, 5)}, false);
  Bytes locaPastGlyf = loca;
  // Byte 4 is the third short offset, where glyph 1 ends. 0x4000 stands for byte 32768, far past
  // 'glyf'.
  Set16(locaPastGlyf, 4, 0x4000);
  Bytes locaBackwards = loca;
  // Byte 2 is where glyph 1 starts. 0x10 stands for byte 32, behind its end, so its length would
  // be negative.
  Set16(locaBackwards, 2, 0x10);
  Bytes shortGlyph = Words({1, 0, 0});
  std::vector<Table> tiny = with("glyf", Words({1, 0, 0, 0}));
  // Glyph 0 gets the offsets 0 and 2, which are bytes 0 to 4: some data, but less than the 10-byte
  // header.
  for (Table& e : tiny)
    if (e.tag == "loca") e.data = Words({0, 2, 2, 2});
  // Outlines and advances fail separately: without 'head', 'loca' or 'glyf' the advance is still
  // 500, and without 'hhea' or 'hmtx' the 16 bytes of the glyph are still there. With 40 metrics
  // claimed and two present, glyph 5 lies outside 'hmtx' and gets 0.
  Case cases[] = {
      {"no 'head'", without("head"), 0, 0, 500},
      {"'head' too short", with("head", Bytes(50, 0)), 0, 0, 500},
      {"no 'loca'", without("loca"), 0, 0, 500},
      {"no 'glyf'", without("glyf"), 0, 0, 500},
      {"'loca' end past 'glyf'", with("loca", locaPastGlyf), 1, 0, 600},
      {"'loca' end before start", with("loca", locaBackwards), 1, 0, 600},
      {"glyph shorter than its header: no metrics", tiny, 0, 4, 500},
      {"no 'hhea'", without("hhea"), 0, 16, 0},
      {"no 'hmtx'", without("hmtx"), 0, 16, 0},
      {"numberOfHMetrics 0", with("hhea", Hhea(0)), 0, 16, 0},
      {"'hmtx' shorter than numberOfHMetrics", with("hhea", Hhea(40)), 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opened f(Font(c.tables));
    ASSERT_TRUE(f.ok);
    // A value no case expects, so a length left unset would be noticed.
    DWORD len = 99;
    const BYTE* p = f.file.GetGlyphData(c.glyph, &len);
    EXPECT_EQ(len, c.len);
    EXPECT_EQ(p != nullptr, c.len != 0);
    EXPECT_EQ(f.file.GetAdvanceWidth(c.glyph), c.advance);
    TtfGlyphMetrics m{};
    f.file.GetGlyphMetrics(&m, c.glyph);
    // Metrics need the 10 bytes of the glyph header. The 4-byte glyph has an advance of 500, but
    // its metrics remain zero.
    EXPECT_EQ(m.wAdvance, c.len >= 10 ? c.advance : 0);
  }
}

TEST(TrueTypeFileGlyphs, CompositeComponents) {
  // Builds composite entries of the right length with zeros for arguments and scales; cut takes
  // bytes off the end.
  const auto composite = [](std::initializer_list<std::pair<uint16_t, uint16_t>> entries, size_t cut = 0) {
    Bytes rest;
    for (auto [flags, id] : entries) {
      Append(rest, Words({flags, id}));
      // Bit 0 makes the two arguments words, 4 bytes instead of 2. A full matrix (0x80) adds 8
      // bytes, two scales (0x40) add 4 and one scale (8) adds 2. Flags 0x00A1 give 4 + 8 = 12. Bit
      // 0x20 announces another entry and adds no bytes.
      size_t size = (flags & 1) ? 4 : 2;
      if (flags & 0x80) size += 8;
      else if (flags & 0x40) size += 4;
      else if (flags & 8) size += 2;
      rest.resize(rest.size() + size);
    }
    rest.resize(rest.size() - cut);
    return GlyphBytes(-1, 0, 0, 1, 1, rest);
  };
  // An entry counts only if its arguments and scale are there in full: one byte short, and
  // component 2 is left out. A glyph that names itself is just listed, since components are not
  // followed here.
  struct Case {
    const char* what;
    Bytes glyph;
    std::vector<WORD> ids;
  } cases[] = {
      {"simple glyph", GlyphBytes(2, 0, 0, 1, 1, Bytes(20, 0)), {}},
      {"one byte-argument component", composite({{0x0000, 7}}), {7}},
      {"word arguments, scales of every size", composite({{0x0021, 1}, {0x0028, 2}, {0x0060, 3}, {0x00A1, 4}}),
       {1, 2, 3, 4}},
      {"last entry cut off", composite({{0x0021, 1}, {0x0080, 2}}, 1), {1}},
      {"more components but the bytes end", composite({{0x0020, 5}}), {5}},
      {"header only", GlyphBytes(-1, 0, 0, 1, 1), {}},
      {"names itself", composite({{0x0020, 9}, {0x0000, 9}}), {9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WORD ids[8] = {};
    // Without a buffer the function counts the components, so a caller can ask for the number
    // first.
    EXPECT_EQ(TtfGetComponents(c.glyph.data(), static_cast<DWORD>(c.glyph.size()), nullptr, 0), c.ids.size());
    ASSERT_EQ(TtfGetComponents(c.glyph.data(), static_cast<DWORD>(c.glyph.size()), ids, 8), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(ids[i], c.ids[i]);
  }
  const Bytes three = composite({{0x0020, 1}, {0x0020, 2}, {0x0000, 3}});
  WORD two[2] = {};
  // With a buffer the result stops at its capacity: three components and room for two give 2.
  EXPECT_EQ(TtfGetComponents(three.data(), static_cast<DWORD>(three.size()), two, 2), 2u);
  EXPECT_EQ(two[1], 2);
}

}  // namespace
