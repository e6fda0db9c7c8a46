// Soft fonts read back from a stream: the TrueType and bitmap headers with
// their segments and table directory, characters of TrueType classes 0 and
// 1 and bitmap characters, headers sent in several pieces, fonts removed and
// sent again, and the faults of broken headers and characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "stream_builder.h"

namespace {

using pxltest::Be16;
using pxltest::Be32;
using pxltest::Stream;

// The explicit length 18 keeps the embedded zero bytes, which a plain C string would stop at. The
// size field of 12 counts what follows it: three 16-bit fields (format 0, default galley 0xFFFF,
// one range) and the six-byte range 0 to 0xFF for galley 0x20.
const std::string kGc("GC\x00\x00\x00\x0C\x00\x00\xFF\xFF\x00\x01\x00\x00\x00\xFF\x00\x20", 18);
// Tag 0xFFFF with size 0. The builders put it last, since both a missing terminator and bytes
// after it are errors.
const std::string kNull("\xFF\xFF\x00\x00\x00\x00", 6);

struct Table {
  // Exactly four characters, because the tag is copied unpadded into a 16-byte directory entry.
  std::string tag;
  std::string data;
};

// A TrueType header: descriptor, "GT" with the directory of the tables
// (then placeholders up to count - 1 entries and the "gdir" entry), "GC"
// and the null segment.
std::string TrueTypeHeader(const std::vector<Table>& tables, size_t count, unsigned symbolSet = 629) {
  std::string entries, data;
  // Offsets count from the start of the GT data, so the first table lies behind 12 fixed bytes and
  // all the entries: 140 for a count of 8.
  const size_t first = 12 + 16 * count;
  for (const Table& t : tables) {
    entries += t.tag + Be32(0) + Be32(static_cast<uint32_t>(first + data.size())) + Be32(static_cast<uint32_t>(t.data.size()));
    data += t.data;
  }
  // Fills the directory so that it has exactly count entries with "gdir"; six tables and a count
  // of 8 give one placeholder. The number of tables must stay below count, or the directory
  // outgrows the count written in front of it.
  for (size_t i = tables.size(); i + 1 < count; ++i)
    entries += std::string(4, '\0') + Be32(0) + Be32(static_cast<uint32_t>(first + data.size())) + Be32(0);
  entries += "gdir" + Be32(0) + Be32(0) + Be32(0);
  // The three search fields are the same for every count; the test reads back 64, 2 and 32 for
  // eight tables.
  const std::string gt = std::string("\x00\x01\x00\x00", 4) + Be16(static_cast<unsigned>(count)) + Be16(64) + Be16(2) +
                         Be16(32) + entries + data;
  // The descriptor is eight bytes: format, orientation, symbol set, technology 1, variety 0 and
  // 0x0400 (1024) characters. The broken cases patch bytes by these positions, so a change of
  // layout here moves their indices too.
  return std::string("\x00\x00", 2) + Be16(symbolSet) + std::string("\x01\x00\x04\x00", 4) + "GT" +
         Be32(static_cast<uint32_t>(gt.size())) + gt + kGc + kNull;
}

// The size field counts itself, the glyph id and the glyph, but not the two leading format and
// class bytes: a 12-byte glyph gives 16, an empty one 4.
std::string Class0(unsigned glyphId, const std::string& glyph) {
  return std::string("\x01\x00", 2) + Be16(static_cast<unsigned>(glyph.size() + 4)) + Be16(glyphId) + glyph;
}
// Class 1 puts the left side bearing and the advance before the glyph id, so the size is the glyph
// plus 8. A negative bearing is cast to unsigned for writing and has to read back signed.
std::string Class1(int lsb, unsigned advance, unsigned glyphId, const std::string& glyph) {
  return std::string("\x01\x01", 2) + Be16(static_cast<unsigned>(glyph.size() + 8)) + Be16(static_cast<unsigned>(lsb)) +
         Be16(advance) + Be16(glyphId) + glyph;
}
// Technology 0xFE (254) marks a bitmap font. Its BR segment holds four bytes, the x and the y
// resolution, here always equal.
std::string BitmapHeader(unsigned resolution) {
  return std::string("\x00\x00", 2) + Be16(277) + std::string("\xFE\x00\xFF\x00", 4) + "BR" + Be32(4) + Be16(resolution) +
         Be16(resolution) + kNull;
}
// Bitmap records have no size field; the bytes of rows must follow from width and height, each row
// filled up to whole bytes.
std::string BitmapChar(int left, int top, unsigned w, unsigned h, const std::string& bits) {
  return std::string("\x00\x00", 2) + Be16(static_cast<unsigned>(left)) + Be16(static_cast<unsigned>(top)) + Be16(w) +
         Be16(h) + bits;
}

// Strict mode applies to the stream's own syntax: a stream with a broken font still decodes, and
// the error is found in that font's ok and error. A failure here does not end the test, because a
// function that returns a value cannot use ASSERT.
std::vector<pxldec::SoftFont> ReadFonts(const std::string& stream, pxldec::Mode mode = pxldec::Mode::kStrict) {
  const pxldec::Result r = pxldec::Decode(stream, mode);
  EXPECT_TRUE(r.ok) << pxldec::Listing(r);
  return pxldec::Fonts(r, stream);
}

TEST(PclXlFonts, TrueTypeHeaderAndCharacters) {
  const std::string fpgm(70000, '\x2B');  // the header goes in two pieces
  const std::vector<Table> tables = {{"cvt ", "\x00\x10\x00\x20"}, {"fpgm", fpgm}, {"head", std::string(54, 'h')},
                                     {"maxp", std::string(32, 'm')}, {"hhea", std::string(36, 'e')},
                                     {"hmtx", std::string(12, 'x')}};
  const std::string header = TrueTypeHeader(tables, 8);
  // The glyph is compared as plain bytes only. The letter g also ends the last hex escape, where a
  // letter from a to f would have been taken into it.
  const std::string simple("\x00\x01\x00\x00\x00\x00\x01\x00\x01\x00gg", 12);
  Stream s;
  s.Open().FontHeader("1A", header).BeginChar("1A").ReadChar(0x41, Class0(36, simple)).ReadChar(0xFFFF, Class0(7, ""))
      .EndChar();
  // Two tables with a count of 6 leave three placeholders before "gdir".
  s.FontHeader("1B", TrueTypeHeader({tables[0], tables[2]}, 6)).BeginChar("1B")
      .ReadChar(0x42, Class1(-3, 1229, 37, simple)).EndChar().Close();
  const auto fonts = ReadFonts(s.Str());
  ASSERT_EQ(fonts.size(), 2u);
  const pxldec::SoftFont& f = fonts[0];
  ASSERT_TRUE(f.ok) << f.error.rule;
  EXPECT_EQ(f.name, "1A");
  EXPECT_EQ(f.page, 1);
  EXPECT_EQ(f.fontFormat, 0);
  EXPECT_EQ(f.headerPieces, 2);
  EXPECT_EQ(f.header, header);
  EXPECT_EQ(f.headerFormat, 0);
  EXPECT_EQ(f.orientation, 0);
  EXPECT_EQ(f.symbolSet, 629);
  EXPECT_EQ(f.technology, 1);
  EXPECT_EQ(f.variety, 0);
  EXPECT_EQ(f.characters, 1024);
  // The null segment is listed as well, after GT (0x4754) and GC (0x4743).
  ASSERT_EQ(f.segments.size(), 3u);
  EXPECT_EQ(f.segments[0].tag, 0x4754);
  EXPECT_EQ(f.segments[1].tag, 0x4743);
  EXPECT_EQ(f.segments[2].tag, 0xFFFF);
  EXPECT_EQ(f.sfntVersion, 0x00010000u);
  EXPECT_EQ(f.numTables, 8);
  EXPECT_EQ(f.searchRange, 64);
  EXPECT_EQ(f.entrySelector, 2);
  EXPECT_EQ(f.rangeShift, 32);
  ASSERT_EQ(f.tables.size(), 8u);
  // Directory order is kept, so the tables come first, then the placeholder, then "gdir".
  for (size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(f.tables[i].tag, tables[i].tag);
    EXPECT_EQ(f.tables[i].data, tables[i].data);
  }
  EXPECT_EQ(f.tables[6].tag, std::string(4, '\0'));  // placeholder
  EXPECT_EQ(f.tables[6].length, 0u);
  EXPECT_EQ(f.tables[7].tag, "gdir");
  ASSERT_NE(f.FindTable("hmtx"), nullptr);
  EXPECT_EQ(f.FindTable("hmtx")->data, std::string(12, 'x'));
  EXPECT_EQ(f.galleyFormat, 0);
  EXPECT_EQ(f.defaultGalley, 0xFFFF);
  ASSERT_EQ(f.galley.size(), 1u);
  EXPECT_EQ(f.galley[0].first, 0);
  EXPECT_EQ(f.galley[0].last, 0xFF);
  EXPECT_EQ(f.galley[0].galley, 0x20);
  ASSERT_EQ(f.chars.size(), 2u);
  EXPECT_EQ(f.chars[0].code, 0x41);
  EXPECT_EQ(f.chars[0].format, 1);
  EXPECT_EQ(f.chars[0].charClass, 0);
  EXPECT_EQ(f.chars[0].glyphId, 36);
  EXPECT_EQ(f.chars[0].glyph, simple);
  ASSERT_NE(f.FindChar(0xFFFF), nullptr);
  EXPECT_EQ(f.FindChar(0xFFFF)->glyphId, 7);
  EXPECT_TRUE(f.FindChar(0xFFFF)->glyph.empty());

  const pxldec::SoftFont& g = fonts[1];
  ASSERT_TRUE(g.ok) << g.error.rule;
  EXPECT_EQ(g.tables.size(), 6u);
  ASSERT_EQ(g.chars.size(), 1u);
  EXPECT_EQ(g.chars[0].charClass, 1);
  EXPECT_EQ(g.chars[0].leftSideBearing, -3);
  EXPECT_EQ(g.chars[0].advanceWidth, 1229);
  EXPECT_EQ(g.chars[0].glyphId, 37);
  EXPECT_EQ(g.chars[0].glyph, simple);
}

TEST(PclXlFonts, BitmapFontsAndLaterRuns) {
  Stream s;
  // A width of 9 needs two bytes a row, so two rows take four.
  s.Open().FontHeader("3", BitmapHeader(600)).BeginChar("3")
      .ReadChar(0x61, BitmapChar(1, -7, 9, 2, std::string("\xFF\x80\x41\x00", 4))).EndChar();
  // A later run adds characters to the same font without a header.
  s.BeginChar("3").ReadChar(0x62, BitmapChar(0, 0, 1, 1, "\x80")).EndChar();
  // Removed and sent again: a second font of the same name.
  s.RemoveFont("3").FontHeader("3", BitmapHeader(300)).Close();
  const auto fonts = ReadFonts(s.Str());
  // Removing the font closes the first entry with the characters of both runs; the header sent
  // afterwards starts an entry of its own with none.
  ASSERT_EQ(fonts.size(), 2u);
  const pxldec::SoftFont& f = fonts[0];
  ASSERT_TRUE(f.ok) << f.error.rule;
  EXPECT_EQ(f.technology, 254);
  EXPECT_EQ(f.characters, 0xFF00);
  EXPECT_EQ(f.symbolSet, 277);
  EXPECT_EQ(f.xResolution, 600);
  EXPECT_EQ(f.yResolution, 600);
  ASSERT_EQ(f.chars.size(), 2u);
  EXPECT_EQ(f.chars[0].left, 1);
  EXPECT_EQ(f.chars[0].top, -7);
  EXPECT_EQ(f.chars[0].width, 9);
  EXPECT_EQ(f.chars[0].height, 2);
  EXPECT_EQ(f.chars[0].bits, std::string("\xFF\x80\x41\x00", 4));
  EXPECT_EQ(f.chars[1].code, 0x62);
  EXPECT_TRUE(fonts[1].ok);
  EXPECT_EQ(fonts[1].xResolution, 300);
  EXPECT_TRUE(fonts[1].chars.empty());
  EXPECT_EQ(pxldec::ContentListing({}, fonts),
            "font \"3\" page 1: bitmap symbol set 277, resolution 600x600, 2 characters 0061 0062\n"
            "font \"3\" page 1: bitmap symbol set 277, resolution 300x300, 0 characters\n");
}

// Each case breaks one thing in an otherwise valid font and checks the text of the rule and the
// stream offset blamed for it.
TEST(PclXlFonts, BrokenHeadersAndCharacters) {
  const std::string tt = TrueTypeHeader({{"head", std::string(54, 'h')}}, 6);
  const std::string bm = BitmapHeader(600);
  const std::string ok0 = Class0(3, "gg");
  struct Case {
    const char* name;
    std::string header;  // empty: no header sent
    std::string record;  // one character, when not empty
    const char* rule;
    bool atChar;         // the fault is at the ReadChar, else at BeginFontHeader
  };
  std::string cutGt = tt;
  // The GT size takes bytes 10 to 13, high byte first. Byte 12 turns 162 into 0x20A2, or 8354, in
  // a header of 200 bytes.
  cutGt[12] = '\x20';  // the GT segment's size made larger than the header
  std::string tableOut = tt;
  // This is the low byte of the offset in the first entry, behind descriptor, segment head and the
  // 12 fixed bytes. The offset goes from 108 to 127, and 127 + 54 = 181 passes the segment's 162
  // bytes.
  tableOut[8 + 6 + 12 + 11] = '\x7F';  // the head table's offset beyond the segment
  std::string badGc = tt;
  // The low byte of the range count: two ranges would need 6 + 2 * 6 = 18 bytes, while the size
  // still says 12.
  badGc[badGc.size() - 6 - 18 + 11] = '\x02';  // two ranges in the room of one
  // Every record keeps the fields checked before its own error valid. The cut class 1 record, for
  // one, has a size of 6 that fits its eight bytes, so only the missing fields are left to report.
  const std::vector<Case> cases = {
      {"descriptor cut", tt.substr(0, 7), "", "shorter than its descriptor", false},
      {"no null segment", tt.substr(0, tt.size() - 6), "", "no null segment", false},
      {"bytes after the null segment", tt + "x", "", "1 bytes after the null segment", false},
      {"null segment with data", tt.substr(0, tt.size() - 1) + "\x01", "", "null segment with data", false},
      {"segment past the header", cutGt, "", "segment runs past the header", false},
      {"table past its segment", tableOut, "", "GT table 0 runs past its segment", false},
      {"GC size", badGc, "", "GC segment size does not match", false},
      {"TrueType without GT", bm.substr(0, 4) + "\x01" + bm.substr(5), "", "TrueType font header without a GT", false},
      {"bitmap without BR", tt.substr(0, 4) + "\xFE" + tt.substr(5), "", "bitmap font header without a BR", false},
      {"unknown technology", bm.substr(0, 4) + "\x02" + bm.substr(5), "", "font scaling technology 2", false},
      {"characters without a header", "", ok0, "characters for a font without a header", true},
      {"size field off", tt, ok0.substr(0, 3) + "\x05" + ok0.substr(4), "size field differs", true},
      {"class 1 cut", tt, std::string("\x01\x01\x00\x06\x00\x00\x00\x00", 8), "shorter than its fields", true},
      {"class 2", tt, std::string("\x01\x02\x00\x02", 4), "TrueType character of class 2", true},
      {"bitmap character in a TrueType font", tt, BitmapChar(0, 0, 8, 1, "\x01"), "format 0 in a TrueType font", true},
      {"TrueType character in a bitmap font", bm, ok0, "format 1 in a bitmap font", true},
      {"bitmap rows short", bm, BitmapChar(0, 0, 9, 2, "\x01\x02\x03"), "3 bytes of rows for 4", true},
      {"record cut", bm, std::string("\x00\x00", 2), "character record of 2 bytes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.Open();
    // Offsets are taken before the operators are written, as errors point to where an operator's
    // bytes begin.
    const size_t headerAt = s.Size();
    if (!c.header.empty()) s.FontHeader("F", c.header);
    // Sent for the header cases too, where the character run stays empty.
    s.BeginChar("F");
    const size_t charAt = s.Size();
    if (!c.record.empty()) s.ReadChar(0x41, c.record);
    s.EndChar().Close();
    const auto fonts = ReadFonts(s.Str());
    // A broken font is still listed, even one that never had a header.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_FALSE(fonts[0].ok);
    EXPECT_NE(fonts[0].error.rule.find(c.rule), std::string::npos) << fonts[0].error.rule;
    // Without a header nothing is written between headerAt and BeginChar, so headerAt is the place
    // of BeginChar, and that is where characters without a header are reported, not at their
    // ReadChar.
    EXPECT_EQ(fonts[0].error.offset, c.atChar ? (c.header.empty() ? headerAt : charAt) : headerAt);
    EXPECT_NE(pxldec::ContentListing({}, fonts).find(" ERROR at "), std::string::npos);
  }
}

}  // namespace
