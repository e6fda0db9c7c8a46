// The operator writer: token discipline, graphics state and clips, font
// names, downloads (Type 3, Type 42) and text runs, each against the bytes
// it must write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "pdl/ps/tpdl_printer.h"
#include "ps_test_support.h"

namespace {

using pstesting::Bytes;
using pstesting::CTableFontManager;
using pstesting::CTestFont;
using pstesting::Emitter;
using pstesting::Tag;

// The search resumes one character past each hit, so overlapping matches count too.
size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Each case runs on its own Emitter, so a current point or clip left by one cannot change the
// next, and the whole output is compared, spaces and line ends included.
TEST(OperatorWriter, TokensAndLines) {
  struct Case {
    const char* name;
    void (*run)(CTpdlPrinter&);
    const char* expected;
  } cases[] = {
      {"names after a delimiter stick to it",
       [](CTpdlPrinter& w) {
         // No space goes in after a delimiter, so name follows "/" directly, while FD3 after name
         // needs one to stay a separate token.
         w.PutName("EC3");
         w.PutText("/");
         w.PutName("name");
         w.PutName("FD3");
         w.Flush();
       },
       "EC3/name FD3\n"},
      {"an array then its operator",
       [](CTpdlPrinter& w) {
         const INT v[] = {512, 498};
         w.PutIntArray(2, v);
         w.PutName("xshow");
         w.Flush();
       },
       "[512 498]xshow\n"},
      {"an empty flush writes nothing", [](CTpdlPrinter& w) { w.Flush(); }, ""},
      {"an empty array writes nothing", [](CTpdlPrinter& w) { w.PutIntArray(0, nullptr); w.Flush(); }, ""},
      {"numbers and operators",
       [](CTpdlPrinter& w) {
         w.PutNumber(-3);
         w.PutNumber(4);
         w.PutOperator(PsOp::kMoveTo);
         w.Flush();
       },
       "-3 4 M\n"},
      {"show page and erase page",
       [](CTpdlPrinter& w) {
         w.ShowPage(false);
         w.ShowPage(true);
       },
       "SHOWPAGE\nerasepage initgraphics\n"},
      {"a point already current is not moved to again",
       [](CTpdlPrinter& w) {
         // With a current point, lines and curves go out as offsets: 10,20 to 15,30 gives 5 10,
         // and the three curve points are all measured from 15,30, giving 1 1 2 2 3 3.
         w.MoveTo(10, 20);
         w.MoveTo(10, 20);
         w.LineTo(15, 30);
         w.CurveTo(16, 31, 17, 32, 18, 33);
         w.ClosePath();
         // The curve ended at 18,33, yet this move is written, because closing the path drops the
         // remembered point.
         w.MoveTo(18, 33);
         w.LineTo(20, 40);
         w.NewPath();
         // After NewPath there is no base for offsets, so the curve goes out in absolute numbers
         // under ~ instead of r~.
         w.CurveTo(1, 2, 3, 4, 5, 6);
       },
       "10 20 M\n5 10 r-\n1 1 2 2 3 3 r~\nC\n18 33 M\n2 7 r-\nN\n1 2 3 4 5 6 ~\n"},
      {"a rectangle clip and its repetition",
       [](CTpdlPrinter& w) {
         // The written rectangle is grown by one unit at each side: left 100 - 1 = 99, bottom 150,
         // width 100 + 2 = 102, height -(100 + 2) = -102.
         const RECT rc{100, 50, 200, 150};
         w.SetRectClip(rc);
         // The answer is 2 for the clip in force and 1 for another; one unit at the right edge is
         // enough to differ.
         EXPECT_EQ(w.IsSameRectClip(rc), 2);
         EXPECT_EQ(w.IsSameRectClip(RECT{100, 50, 201, 150}), 1);
         w.ResetClip();
         w.ResetClip();
       },
       "99 150 102 -102 rcl\nH\nG\n"},
      {"a region id below 0 is never the same clip",
       [](CTpdlPrinter& w) {
         const RECT rc{0, 0, 10, 10};
         // Id -1 does not match even right after it was set, whereas id 7 with the same rectangle
         // does.
         w.SetRegionClip(-1, 1, &rc);
         EXPECT_EQ(w.IsSameRegionClip(-1), 1);
         w.SetRegionClip(7, 1, &rc);
         EXPECT_EQ(w.IsSameRegionClip(7), 2);
         EXPECT_EQ(w.IsSameRegionClip(8), 1);
       },
       "[-1 10 12 -12]rcl\n[-1 10 12 -12]rcl\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    c.run(e.writer());
    // Serves the cases that do not flush themselves; after an earlier flush it adds no empty line.
    e.writer().Flush();
    EXPECT_EQ(e.Take(), c.expected);
  }
}

// The method changes between the two counts: 4999 rectangles go out as one array for rcl, 5000 as
// a path closed off by eoclip.
TEST(OperatorWriter, RegionsOf4999And5000Rectangles) {
  for (DWORD n : {4999u, 5000u}) {
    SCOPED_TRACE(n);
    Emitter e;
    std::vector<RECT> rects(n);
    // A grid 100 squares wide, each 5 by 5 with gaps of 5, so none overlap. Square 4999 lies in
    // column 99, row 49.
    for (DWORD i = 0; i < n; ++i) rects[i] = RECT{LONG(i % 100) * 10, LONG(i / 100) * 10, LONG(i % 100) * 10 + 5,
                                                   LONG(i / 100) * 10 + 5};
    e.writer().SetRegionClip(1, n, rects.data());
    const std::string out = e.Take();
    if (n < 5000) {
      EXPECT_EQ(out.front(), '[');
      EXPECT_EQ(out.substr(out.size() - 5), "]rcl\n");
      EXPECT_EQ(Count(out, "eoclip"), 0u);
      EXPECT_LT(out.find('\n'), 490u);  // long arrays are broken into lines
    } else {
      EXPECT_EQ(Count(out, "rcl"), 0u);
      EXPECT_EQ(Count(out, " M\n"), 5000u);
      // In PostScript eoclip leaves the path in place, so N has to follow or the outline would run
      // into the next path.
      EXPECT_EQ(out.substr(out.size() - 9), "eoclip N\n");
    }
  }
}

TEST(OperatorWriter, EexecOfTheCharstringsIsTheType1Cipher) {
  Emitter e;
  // With nothing written in between, the output is just the frame: opening line, enciphered bytes
  // and trailer.
  e.writer().BeginEexec();
  e.writer().EndEexec();
  const std::string out = e.Take();
  // "cf eexec", then the four lead bytes enciphered with the key 55665.
  ASSERT_EQ(out.rfind("cf eexec\n", 0), 0u);
  // c = p ^ (r >> 8); r = (c + r) * 52845 + 22719, from r = 55665 over 47 24 B5 CA.
  unsigned r = 55665;
  std::string hex;
  for (unsigned p : {0x47u, 0x24u, 0xB5u, 0xCAu}) {
    const unsigned c = (p ^ (r >> 8)) & 0xFF;
    // The cipher byte, not the plain one, feeds the next key. Even (255 + 65535) * 52845 fits 32
    // unsigned bits, and the mask brings r back to 16.
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    char sz[3];
    std::snprintf(sz, sizeof(sz), "%02X", c);
    hex += sz;
  }
  // They open the first line of the section, which goes on with the bytes
  // that follow.
  EXPECT_EQ(out.substr(9, 8), hex);
  // Nine characters of opening line and eight hex digits put index 17 right after the lead bytes.
  EXPECT_NE(out[17], '\n');
  // Eight lines of 64 make the 512 zeros that close the encrypted part of a Type 1 font.
  EXPECT_EQ(Count(out, std::string(64, '0') + "\n"), 8u);
  EXPECT_EQ(out.substr(out.size() - 2), "q\n");
}

// In the expected names a space becomes E, a hyphen becomes R, and S joins family and style, so
// "A-b" with "It" gives ARbSIt. Weight and slant follow, and the Type 1 and Type 3 names end in
// serial and sub-font number.
TEST(FontNames, FamilyStyleAndKind) {
  struct Case {
    const char* name;
    std::u16string family, style;
    DWORD flags;
    DWORD serial;
    const char* expected;
  } cases[] = {
      {"Type 42 needs no serial", u"Times New Roman", u"Regular", 0, 0, "TimesENewERomanSRegular.Reg.Reg.0.0"},
      {"Type 1 with serial 7", u"Arial", u"Bold", kPsFontType1 | kPsFontBold, 7, "ArialSBold.Bold.Reg.0.7.0"},
      {"Type 3 italic glyph-index text", u"A-b", u"It", kPsFontType3 | 0x40 | 0x10, 3, "ARbSIt.Reg.Italic.1.3.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    CTestFont font(c.family, c.style);
    font.desc.dwFlags = c.flags;
    font.desc.dwFontId = 1;
    // Has to be set before the lookup below adds the entry, which takes its serial from here.
    e.writer().m_dwFontIds = c.serial;
    CDownloadFont* entry = e.writer().FindOrAddFont(&font, true);
    ASSERT_NE(entry, nullptr);
    char name[200];
    e.writer().GetSubFontName(entry, 0, name, sizeof(name));
    EXPECT_STREQ(name, c.expected);
  }
}

// A sub-font takes 255 glyphs: glyph 255 gets code 255 in sub-font 0, and glyph 256 starts again
// at code 1 in sub-font 1.
TEST(Type3Download, The256thGlyphOpensSubFont1) {
  Emitter e;
  CTestFont font(u"Arial", u"Regular");
  font.desc.dwFlags = kPsFontType3;
  CTpdlPrinter& w = e.writer();
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType3);
  w.BeginFontDownload(&font, false);
  const INT metrics[9] = {25, 0, -2, 23, 30, 8, 2, -1, 31};
  const BYTE bitmap[2] = {0xF0, 0x0F};
  for (WORD g = 1; g <= 256; ++g) w.AddType3Glyph(g, 9, metrics, 2, bitmap, 1);
  w.EndFontDownload();
  const std::string out = e.Take();
  ASSERT_EQ(out.rfind("/ArialSRegular.Reg.Reg.0.0.0 FD3\n/ArialSRegular.Reg.Reg.0.0.0 BC3\n[25 0 -2 23 30 8 2 -1 31\n",
                      0),
            0u);
  // EC3 has to close sub-font 0 before FD3 opens the next one.
  const size_t fd1 = out.find("EC3/ArialSRegular.Reg.Reg.0.0.1 FD3\n/ArialSRegular.Reg.Reg.0.0.1 BC3\n");
  ASSERT_NE(fd1, std::string::npos);
  EXPECT_EQ(out.find("]1 AC3\n", fd1), out.rfind("]1 AC3\n"));
  EXPECT_LT(out.find("]255 AC3\n"), fd1);
  EXPECT_EQ(out.substr(out.size() - 4), "EC3\n");
  // In PostScript "<~" opens an ASCII85 string; there is one bitmap per glyph.
  EXPECT_EQ(Count(out, "<~"), 256u);
}

// A small TrueType font: 'head' (long offsets), 'loca', 'glyf' with a simple
// glyph, an empty one and a composite, 'maxp', 'hhea', 'hmtx'.
struct FontData {
  // Keyed by tag. Erasing an entry gives a font without that table.
  std::map<DWORD, Bytes> tables;
  std::map<WORD, WORD> glyphOf;
};

// The offsets come to 0, 20, 40, 64, 64: the 17-byte simple glyph is padded to 20, the composite
// takes 24, and glyph 3 is empty because its two offsets are equal. extraHmtx adds zero bytes to
// the 16 of 'hmtx', to make the header outgrow one string.
FontData SmallFont(size_t extraHmtx = 0) {
  FontData m;
  Bytes head(54, 0);
  head[18] = 0x03, head[19] = 0xE8;  // unitsPerEm 1000
  head[36] = 0xFF, head[37] = 0x9C;  // xMin -100
  // Signed and big-endian: 0xFF9C is 65436 - 65536 = -100, which over 1000 units per em is written
  // as -0.100.
  head[38] = 0xFF, head[39] = 0x38;  // yMin -200
  head[40] = 0x03, head[41] = 0x84;  // xMax 900
  head[42] = 0x03, head[43] = 0x20;  // yMax 800
  head[51] = 1;                      // long offsets
  m.tables[Tag("head")] = head;
  Bytes glyf;
  Bytes simple = {0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 1, 0, 0};
  // A contour count of -1 marks a composite. Flag 0x0020 announces another component, and 0x0008 a
  // two-byte scale, here 0x4000, which is 1.0 in 2.14 fixed point.
  Bytes composite = {0xFF, 0xFF, 0, 0, 0, 0, 0, 10, 0, 10,
                     0x00, 0x20, 0x00, 0x01, 0, 0,   // more components, glyph 1, byte args
                     0x00, 0x08, 0x00, 0x02, 0, 0, 0x40, 0x00};  // a scale, glyph 2, last
  std::vector<uint32_t> offsets{0};
  for (const Bytes* g : {&simple, &simple, &composite}) {
    glyf.insert(glyf.end(), g->begin(), g->end());
    while (glyf.size() % 4) glyf.push_back(0);
    offsets.push_back(static_cast<uint32_t>(glyf.size()));
  }
  offsets.push_back(static_cast<uint32_t>(glyf.size()));  // glyph 3 empty
  Bytes loca;
  for (uint32_t o : offsets) {
    loca.push_back(static_cast<BYTE>(o >> 24));
    loca.push_back(static_cast<BYTE>(o >> 16));
    loca.push_back(static_cast<BYTE>(o >> 8));
    loca.push_back(static_cast<BYTE>(o));
  }
  m.tables[Tag("glyf")] = glyf;
  m.tables[Tag("loca")] = loca;
  m.tables[Tag("maxp")] = Bytes{0, 0, 0x50, 0, 0, 4};
  m.tables[Tag("hhea")] = Bytes(36, 0);
  m.tables[Tag("hmtx")] = Bytes(16 + extraHmtx, 0);
  m.glyphOf = {{u'a', 1}, {u'b', 2}};
  return m;
}

struct Type42Run {
  Emitter e;
  // Declared before font, which is given its address, so the manager is built first and destroyed
  // last.
  CTableFontManager mgr;
  CTestFont font;
  explicit Type42Run(FontData m) : font(u"Times New Roman", u"Regular", &mgr) {
    // The tables have to be in place before the download begins, since the writer reads the font
    // through mgr.
    mgr.tables = std::move(m.tables);
    mgr.glyphOf = std::move(m.glyphOf);
    font.desc.dwFontId = 5;
    e.writer().SetDownloadKind(&font, CTpdlPrinter::kKindType42);
    e.writer().BeginFontDownload(&font, false);
  }
  // Returns the number of component glyphs, 0 for a simple glyph. With comps null their numbers go
  // to a local array, and without 'loca' the glyph data is empty.
  INT Add(WORD g, WORD* comps = nullptr) {
    WORD local[CTpdlPrinter::kMaxComponents];
    const Bytes data = mgr.tables.count(Tag("loca")) ? mgr.Glyph(g) : Bytes{};
    DWORD header = 0;
    const INT base = e.writer().GetType42StringBase(&font, &header);
    return e.writer().AddType42Glyph(g, static_cast<DWORD>(data.size()), data.data(), &font, base,
                                     comps ? comps : local);
  }
};

TEST(Type42Download, DefinitionGlyphsAndComposites) {
  Type42Run r(SmallFont());
  WORD comps[CTpdlPrinter::kMaxComponents] = {};
  EXPECT_EQ(r.Add(0), 0);
  EXPECT_EQ(r.Add(0), 0);
  // The writer reports the components but does not send them: the output holds outlines for glyphs
  // 0 and 2 alone.
  EXPECT_EQ(r.Add(2, comps), 2);
  EXPECT_EQ(comps[0], 1);
  EXPECT_EQ(comps[1], 2);
  r.e.writer().EndFontDownload();
  const std::string out = r.e.Take();
  const std::string name = "TimesENewERomanSRegular.Reg.Reg.0.0";
  EXPECT_EQ(out.rfind("-0.100 -0.200 0.900 0.800\nAR42 /" + name + "\nFD42[\n<00010000000700070007000767" "6C7966", 0),
            0u);
  const size_t glyfLen = r.mgr.tables[Tag("glyf")].size();
  // The 64 glyph bytes are announced as 65, since a Type 42 string carries a pad byte. In the next
  // check, 76 is 12 + 4 * 16 and 12 is 12 + 0 * 16, the directory positions of 'loca' and 'glyf'.
  EXPECT_NE(out.find("[" + std::to_string(glyfLen + 1) + " ] GS42\n] d\n"), std::string::npos);
  // Entries in candidate order: glyf (0), head, hhea, hmtx, loca (4), maxp.
  EXPECT_NE(out.find("] d\n76 12 GD42 ED42\n"), std::string::npos);
  // Glyph 0 goes once and is mapped twice.
  EXPECT_EQ(Count(out, "AC42\n"), 2u);
  // String 1, offset 0, glyph 0; string 0 holds the header tables.
  EXPECT_NE(out.find("1 0 0<"), std::string::npos);
  // Codes run 1, 2, 3 in the order of the Add calls, so 1 and 2 both lead to glyph 0 and 3 leads
  // to glyph 2.
  EXPECT_NE(out.find("1 0 1 /" + name + " RC42\n"), std::string::npos);
  EXPECT_NE(out.find("2 0 2 /" + name + " RC42\n"), std::string::npos);
  EXPECT_NE(out.find("3 2 3 /" + name + " RC42\n"), std::string::npos);
}

TEST(Type42Download, HeadersAbove65535BytesSplitHmtxAndLoca) {
  Type42Run r(SmallFont(70000));
  DWORD header = 0;
  // 172 + glyph-less tables: 'head' 56, 'hhea' 36, 'hmtx' 70016, 'loca' 20, 'maxp' 8.
  EXPECT_EQ(r.e.writer().GetType42StringBase(&r.font, &header), 2 + 2 + 1);
  // Tables count with their padding to four bytes: 'head' 54 becomes 56 and 'maxp' 6 becomes 8,
  // for a total of 70308.
  EXPECT_EQ(header, 172u + 56 + 36 + 70016 + 20 + 8);
  r.Add(1);
  const std::string out = r.e.Take();
  // Strings: block..hhea | hmtx 60000 | hmtx rest | loca | maxp; the glyph
  // goes to string 5 (index 4 + string 1 - 1).
  EXPECT_EQ(Count(out, ">\n<"), 4u);
  EXPECT_NE(out.find("5 20 1<"), std::string::npos);
}

TEST(Type42Download, UntrustedTablesStayInBounds) {
  {
    SCOPED_TRACE("short head: no bounding box, long offsets assumed");
    FontData m = SmallFont();
    // One byte short of the full 54, so the output opens with AR42 and not with the four box
    // numbers.
    m.tables[Tag("head")].resize(53);
    Type42Run r(std::move(m));
    r.Add(1);
    const std::string out = r.e.Take();
    EXPECT_EQ(out.rfind("AR42 /", 0), 0u);
  }
  {
    SCOPED_TRACE("no loca: no glyph-table lengths");
    FontData m = SmallFont();
    m.tables.erase(Tag("loca"));
    Type42Run r(std::move(m));
    const Bytes g = {0, 1, 0, 0};
    WORD comps[CTpdlPrinter::kMaxComponents];
    r.e.writer().AddType42Glyph(1, 4, g.data(), &r.font, 1, comps);
    EXPECT_EQ(Count(r.e.Take(), "GS42"), 0u);
  }
  {
    SCOPED_TRACE("a composite of 20 components is cut at 15 and at its end");
    FontData m = SmallFont();
    m.tables.erase(Tag("loca"));  // no slot to hold the glyph to
    Type42Run r(std::move(m));
    Bytes glyph = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    // Every component sets the flag for another one, even the last, so the flag alone would not
    // end the walk.
    for (int i = 0; i < 20; ++i) glyph.insert(glyph.end(), {0x00, 0x20, 0x00, BYTE(i), 0, 0});
    WORD comps[CTpdlPrinter::kMaxComponents];
    EXPECT_EQ(r.e.writer().AddType42Glyph(1, static_cast<DWORD>(glyph.size()), glyph.data(), &r.font, 1, comps), 15);
    // Flag 0x0001 promises word arguments, but the data ends after the glyph number. The component
    // still counts, and the walk stops there.
    Bytes cut = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x21, 0x00, 0x01};
    EXPECT_EQ(r.e.writer().AddType42Glyph(2, static_cast<DWORD>(cut.size()), cut.data(), &r.font, 1, comps), 1);
  }
  {
    SCOPED_TRACE("loca offsets past glyf are held inside it; glyphs past loca are not sent");
    FontData m = SmallFont();
    Bytes& loca = m.tables[Tag("loca")];
    // Turns the last offset from 64 into 65535, while 'glyf' has 64 bytes.
    loca[loca.size() - 1] = 0xFF, loca[loca.size() - 2] = 0xFF;
    Type42Run r(std::move(m));
    EXPECT_EQ(r.Add(9), 0);
    EXPECT_EQ(Count(r.e.Take(), "AC42"), 0u);
  }
}

TEST(Type42Download, GlyphsAreStoredIntoTheStringsTheLengthsDescribe) {
  // 40 glyphs of 4000 bytes: strings break before glyphs 10 and 20, and once
  // more after the loop at glyph 20; glyph 25 lies in the fourth string.
  FontData m = SmallFont();
  Bytes loca;
  // The offsets run from 0 to 156000, the length of 'glyf' below.
  for (uint32_t i = 0; i <= 39; ++i) {
    const uint32_t o = i * 4000;
    loca.insert(loca.end(), {BYTE(o >> 24), BYTE(o >> 16), BYTE(o >> 8), BYTE(o)});
  }
  m.tables[Tag("loca")] = loca;
  m.tables[Tag("glyf")] = Bytes(39 * 4000, 0);
  Type42Run r(std::move(m));
  r.Add(25);
  const std::string out = r.e.Take();
  // Less the extra byte, the lengths are 40000, 40000, 0 and 76000, together 156000. The empty
  // third string is listed too and takes a number.
  EXPECT_NE(out.find("[40001 40001 1 76001 ] GS42\n"), std::string::npos) << out.substr(0, 200);
  // Glyph 25 starts at 25 * 4000 = 100000. The strings before hold 80000 of that, which leaves
  // offset 20000 in string 4, counting the header as string 0.
  EXPECT_NE(out.find("4 20000 25<"), std::string::npos);
}

TEST(Type42Download, GlyphTablesOfMoreThan255StringsAreRefused) {
  FontData m = SmallFont();
  // 2601 glyphs of 6000 bytes: 26 breaks of ten glyphs.. far above 255 strings.
  const uint32_t n = 2601 * 10;
  Bytes loca;
  for (uint32_t i = 0; i <= n; ++i) {
    const uint32_t o = i * 6000;
    loca.insert(loca.end(), {BYTE(o >> 24), BYTE(o >> 16), BYTE(o >> 8), BYTE(o)});
  }
  m.tables[Tag("loca")] = loca;
  // 26010 * 6000 = 156060000 bytes exceeds the cap, so 'glyf' gets 67108864, which at 60000 bytes
  // a string is still over 1100 strings.
  m.tables[Tag("glyf")] = Bytes(size_t{n} * 6000 > (64u << 20) ? (64u << 20) : size_t{n} * 6000, 0);
  Type42Run r(std::move(m));
  EXPECT_EQ(r.Add(1), 0);
  // A refusal leaves no partial definition in the output.
  EXPECT_EQ(r.e.Take(), "");
}

TEST(DeviceFonts, ReencodedOnceAndSelectedByTheirNewName) {
  Emitter e;
  CTestFont helvetica(u"Helvetica", u"");
  helvetica.desc.dwFlags = 0x1;
  helvetica.desc.dwDeviceFace = 2;
  helvetica.desc.dwFontId = 9;
  CTpdlPrinter& w = e.writer();
  w.ReencodeDeviceFont(&helvetica);
  w.ReencodeDeviceFont(&helvetica);
  FLOAT m[6] = {50, 0, 0, -50, 0, 0};
  // The positions lie 30 apart, hence [30 0]; the last character has no successor and gets 0.
  const POINT pos[2] = {{100, 200}, {130, 200}};
  TextOutParams t;
  t.pFont = &helvetica;
  t.dwCount = 2;
  t.pChars = u"Hi";
  t.pPositions = pos;
  w.ShowText(&t, 6, m, false);
  w.ShowText(&t, 6, m, false);
  // A single character needs no advances, so it is drawn with show, and the font is still selected
  // from the first run.
  t.dwCount = 1;
  w.ShowText(&t, 6, m, false);
  EXPECT_EQ(e.Take(),
            "LATENC/Helvetica_/Helvetica reencode\n"
            "[50 0 0 -50 0 0]/Helvetica_ SF3\n<4869>\n[30 0]xshow\n<4869>\n[30 0]xshow\n<48>\nshow\n");
  CTestFont sjis(u"@Mincho", u"");
  sjis.desc.dwFlags = 0x1;
  sjis.desc.dwDeviceFace = 1;
  sjis.desc.bCharSet = 128;
  w.ReencodeDeviceFont(&sjis);
  EXPECT_EQ(e.Take(), "");
}

TEST(TextRuns, MarkedRunsLoseTheirSpaces) {
  Emitter e;
  CTestFont courier(u"Courier", u"");
  courier.desc.dwFlags = 0x1;
  courier.desc.dwDeviceFace = 1;
  FLOAT m[6] = {40, 0, 0, -40, 0, 0};
  const POINT pos[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  TextOutParams t;
  t.pFont = &courier;
  t.dwCount = 4;
  t.pChars = u" a b";
  t.pPositions = pos;
  // The spaces at 0 and 20 are dropped. The start moves by 10 to reach a, and the advance from a
  // at 10 to b at 30 becomes 20.
  t.dwForeMix = kSecurityTextMarker;
  e.writer().ShowText(&t, 6, m, false);
  EXPECT_EQ(e.Take(), "10 0 rmoveto\n[40 0 0 -40 0 0]/Courier SF3\n<6162>\n[20 0]xshow\n");
}

}  // namespace

namespace {

// The eexec section of a Type 1 download deciphered: the text between
// "cf eexec" and the zero lines, without its four lead bytes.
std::string Decipher(const std::string& out) {
  const size_t from = out.find("cf eexec\n");
  const size_t to = out.find(std::string(64, '0'));
  // An empty result cannot equal the expected text, so a missing section fails the comparison.
  if (from == std::string::npos || to == std::string::npos) return "";
  std::string hex;
  // Starts past the nine characters of the opening line and skips the line breaks between hex
  // digits.
  for (size_t i = from + 9; i < to; ++i)
    if (std::isxdigit(static_cast<unsigned char>(out[i]))) hex += out[i];
  unsigned r = 55665;
  std::string plain;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const unsigned c = static_cast<unsigned>(std::stoul(hex.substr(i, 2), nullptr, 16));
    plain += static_cast<char>((c ^ (r >> 8)) & 0xFF);
    // The key advances on the cipher byte, as when enciphering, which keeps both sides in step.
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
  }
  return plain.size() >= 4 ? plain.substr(4) : "";
}

TEST(Type1Download, GlyphsGoUnderEexec) {
  Emitter e;
  CTestFont font(u"Arial", u"Bold");
  font.desc.dwFlags = kPsFontType1 | kPsFontBold;
  CTpdlPrinter& w = e.writer();
  // Gives the 7 in the expected font name.
  w.m_dwFontIds = 7;
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType1);
  w.BeginFontDownload(&font, false);
  const FLOAT m[6] = {0.001f, 0, 0, 0.001f, 0, 0};
  const BYTE cs[5] = {0x8B, 0x8B, 0x0D, 0x0E, 0x01};
  w.AddType1Glyph(u'A', 6, m, sizeof(cs), cs);
  // A glyph without data is written as its code and ND1, with no length and no bytes.
  w.AddType1Glyph(u'B', 6, m, 0, nullptr);
  w.EndFontDownload();
  const std::string out = e.Take();
  const std::string name = "ArialSBold.Bold.Reg.0.7.0";
  EXPECT_EQ(Decipher(out), "[0.001000 0.000000 0.000000 0.001000 0.000000 0.000000]/" + name + " FD1\n/" + name +
                               " BC1\n5 1 AC1\n" + std::string(reinterpret_cast<const char*>(cs), 5) + "2 ND1\nEC1[cf closefile\n");
  // The closing q stands in clear text, after the zeros.
  EXPECT_EQ(out.substr(out.size() - 2), "q\n");
}

}  // namespace
