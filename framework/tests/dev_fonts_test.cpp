// The PDEV's device-font list: loading, the checks that refuse a broken
// file, the converted glyph sets and metrics, the face-name and system
// rules, the font count per PDL class, and the PDEV's text routines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/byte_fields.h"
#include "framework/dev_fonts.h"
#include "framework/pdev_text.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file in a folder of the test's own under C:\.
std::u16string PutFile(const std::u16string& name, const Bytes& bytes) {
  const std::filesystem::path folder = zv::fs::Root() / "devfonts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(fdf::WriteFile(folder / zv::Utf16ToUtf8(name), bytes));
  return u"C:\\devfonts\\" + name;
}

// Overwrites a value at a byte offset, which need not be aligned, hence memcpy. An offset outside
// the file fails the test and leaves the bytes alone.
template <typename T>
void Poke(Bytes& b, size_t at, T value) {
  ASSERT_LE(at + sizeof(T), b.size());
  std::memcpy(b.data() + at, &value, sizeof(T));
}

// Reads a value at a byte offset. There is no length to check against, so the caller must keep the
// offset inside the structure.
template <typename T>
T Peek(const void* p, size_t at) {
  return zv::ReadAt<T>(p, at);
}

// Reads up to the first zero character, so the pointer must not be null and the text must be
// terminated.
std::u16string Wide(const void* p) { return std::u16string(static_cast<const char16_t*>(p)); }

// A small file: ASCII glyph set, Courier and Helvetica.
fdf::File SmallFile() {
  fdf::File f;
  f.glyphSets = {fdf::AsciiGlyphSet()};
  f.fonts = {fdf::Courier(), fdf::Helvetica()};
  return f;
}

TEST(DevFonts, LoadsTheDemoFileAndAnswersPerFont) {
  CDevFonts fonts;
  // Before a file is loaded the object answers with a count of 0 and null pointers.
  EXPECT_EQ(fonts.GetFontCount(0, FALSE), 0u);
  EXPECT_EQ(fonts.GetIfiMetrics(0), nullptr);
  const std::u16string path = PutFile(u"VqAgfa1.fdf", fdf::Build(fdf::DemoFile()));
  // The answer is the number of fonts loaded; 0 means the file was not taken.
  ASSERT_EQ(fonts.SetFontFileName(path.c_str()), 3u);
  // The path is kept in lower case, whatever case it was given in.
  EXPECT_EQ(Wide(fonts.GetFileName()), u"c:\\devfonts\\vqagfa1.fdf");
  EXPECT_EQ(fonts.GetFontCount(0, FALSE), 3u);
  EXPECT_EQ(Wide(fonts.GetPostScriptName(1)), u"Helvetica");
  EXPECT_EQ(Wide(fonts.GetPostScriptName(2)), u"Times-Roman");
  ASSERT_NE(fonts.GetWidthTable(1), nullptr);
  // The table is indexed by glyph handle. In the ASCII set a character's handle is its own code,
  // so 'A' can be used directly.
  EXPECT_EQ(fonts.GetWidthTable(1)['A'], 667);
  EXPECT_EQ(fonts.GetWidthTable(2)['A'], 722);
  EXPECT_EQ(fonts.GetWidthTable(0)['i'], 600);
  ASSERT_NE(fonts.GetFontRecord(2), nullptr);
  EXPECT_EQ(Peek<WORD>(fonts.GetFontRecord(2), 44), 25093);
  // Past the count, nothing.
  EXPECT_EQ(fonts.GetFontRecord(3), nullptr);
  // Valid indexes are 0 to 2 here; the count itself is already outside, and each accessor has to
  // check that for itself.
  EXPECT_EQ(fonts.GetIfiMetrics(3), nullptr);
  EXPECT_EQ(fonts.GetPostScriptName(3), nullptr);
  EXPECT_EQ(fonts.GetWidthTable(3), nullptr);
  EXPECT_EQ(fonts.GetGlyphSet(3), nullptr);
  // A second file is not taken.
  const std::u16string other = PutFile(u"other.fdf", fdf::Build(SmallFile()));
  // The object keeps its first file: the second call answers 0 and the three fonts stay.
  EXPECT_EQ(fonts.SetFontFileName(other.c_str()), 0u);
  EXPECT_EQ(fonts.GetFontCount(0, FALSE), 3u);
}

// Files that break their layout, or are not of version 5, give no fonts.
TEST(DevFonts, RefusesFilesThatBreakTheLayout) {
  // Build also reports where it placed each record, metrics block and glyph set, so the cases can
  // damage a given field without fixed positions.
  fdf::Placement where;
  const Bytes good = fdf::Build(SmallFile(), &where);
  const uint32_t rec0 = where.records[0], ifi0 = where.metrics[0], set0 = where.glyphSets[0];
  const uint32_t size = static_cast<uint32_t>(good.size());
  struct Case {
    const char* name;
    std::function<void(Bytes&)> breakIt;
  };
  // Offsets stored in a font record count from the start of that record, so size - rec0 points at
  // the end of the file. With size - rec0 - 100 the metrics would start 100 bytes before the end,
  // too few for their fixed part. For the unterminated name the offset points at the last two
  // bytes, both set to 1, so no zero comes before the file ends.
  const Case cases[] = {
      {"version 4", [](Bytes& b) { Poke<DWORD>(b, 8, 4); }},
      {"version 6", [](Bytes& b) { Poke<DWORD>(b, 8, 6); }},
      {"six glyph sets", [](Bytes& b) { Poke<DWORD>(b, 12, 6); }},
      {"more fonts than offsets", [](Bytes& b) { Poke<WORD>(b, 0, 0xFFFF); }},
      {"font record past the end", [=](Bytes& b) { Poke<DWORD>(b, 40, size - 40); }},
      {"glyph set past the end", [=](Bytes& b) { Poke<DWORD>(b, 16, size - 8); }},
      {"glyph-set index 1 of 1", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 88, 1); }},
      {"run count beyond the file", [=](Bytes& b) { Poke<DWORD>(b, set0 + 12, 0x20000000); }},
      {"run handles past the end", [=](Bytes& b) { Poke<DWORD>(b, set0 + 16 + 4, size); }},
      {"header block past the end", [=](Bytes& b) { Poke<DWORD>(b, 36, size); }},
      {"metrics past the end", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 4, size - rec0 - 100); }},
      {"metrics smaller than their fixed part", [=](Bytes& b) { Poke<DWORD>(b, ifi0, 180); }},
      {"metrics larger than the file", [=](Bytes& b) { Poke<DWORD>(b, ifi0, size); }},
      {"face name outside the metrics", [=](Bytes& b) { Poke<LONG>(b, ifi0 + 16, 0x7FFFFFF0); }},
      {"face name inside the fixed part", [=](Bytes& b) { Poke<LONG>(b, ifi0 + 16, 8); }},
      {"character sets outside the metrics", [=](Bytes& b) { Poke<LONG>(b, ifi0 + 40, 0x10000); }},
      {"unterminated PostScript name", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 56, size - rec0 - 2); b.back() = 1; b[size - 2] = 1; }},
      {"odd face-name offset", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 28, Peek<DWORD>(b.data(), rec0 + 28) + 1); }},
      {"PCL XL name past the end", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 48, size - rec0); }},
      {"symbol set past the end", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 72, size - rec0 - 1); }},
      {"width table too short for the glyph set", [=](Bytes& b) { Poke<DWORD>(b, rec0 + 80, size - rec0 - 8); }},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 4); }},
      {"header only", [](Bytes& b) { b.resize(30); }},
      {"shorter than the version", [](Bytes& b) { b.resize(9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case damages a fresh copy of the good file and loads it into a new object, so neither
    // the damage nor the state of one case reaches the next.
    Bytes bad = good;
    c.breakIt(bad);
    const std::u16string path = PutFile(u"broken.fdf", bad);
    CDevFonts fonts;
    EXPECT_EQ(fonts.SetFontFileName(path.c_str()), 0u);
    // A refused file must leave nothing behind: the accessors answer as if no file had been set,
    // even if the fault was found late in the loading.
    EXPECT_EQ(fonts.GetFontCount(0, FALSE), 0u);
    EXPECT_EQ(fonts.GetFontRecord(0), nullptr);
    EXPECT_EQ(fonts.GetIfiMetrics(0), nullptr);
    EXPECT_EQ(fonts.GetGlyphSet(0), nullptr);
    EXPECT_EQ(fonts.GetPostScriptName(0), nullptr);
  }
  // The unbroken file loads, and so does a missing file not.
  CDevFonts fonts;
  // The undamaged bytes load, which shows that the refusals above come from the damage and not
  // from the builder.
  EXPECT_EQ(fonts.SetFontFileName(PutFile(u"good.fdf", good).c_str()), 2u);
  CDevFonts missing;
  EXPECT_EQ(missing.SetFontFileName(u"C:\\devfonts\\none.fdf"), 0u);
  EXPECT_EQ(missing.GetFontCount(1, FALSE), 0u);
}

TEST(DevFonts, GlyphSetsConvertWithTheirHandlesInRunOrder) {
  fdf::File f = SmallFile();
  fdf::GlyphSet set;
  set.flAccel = 0x5;
  // The handles differ from the character codes, so a conversion that made them up from the
  // characters would show. The first run covers 0x41 to 0x43, the second 0x61 to 0x65.
  set.runs = {{0x41, {7, 8, 9}}, {0x61, {1, 2, 3, 4, 5}}};
  f.glyphSets.push_back(set);
  f.fonts[1].glyphSet = 1;
  CDevFonts fonts;
  ASSERT_EQ(fonts.SetFontFileName(PutFile(u"runs.fdf", fdf::Build(f)).c_str()), 2u);
  // The argument is a font index, not a glyph-set index; font 1 was pointed at set 1 above.
  const FD_GLYPHSET* p = fonts.GetGlyphSet(1);
  ASSERT_NE(p, nullptr);
  // The header takes 16 bytes, the two runs 16 each with their 8-byte pointers, and the eight
  // handles 4 each: 16 + 32 + 32 = 80.
  EXPECT_EQ(p->cjThis, 16u + 32 + 32);
  EXPECT_EQ(p->flAccel, 0x5u);
  EXPECT_EQ(p->cGlyphsSupported, 8u);
  ASSERT_EQ(p->cRuns, 2u);
  EXPECT_EQ(p->awcrun[0].wcLow, 0x41);
  EXPECT_EQ(p->awcrun[0].cGlyphs, 3);
  EXPECT_EQ(p->awcrun[1].wcLow, 0x61);
  EXPECT_EQ(p->awcrun[1].cGlyphs, 5);
  // The handles follow the run table, in run order.
  const auto* pHandles = reinterpret_cast<const HGLYPH*>(reinterpret_cast<const BYTE*>(p) + 16 + 2 * sizeof(WCRUN));
  // The run pointers lead into the same block, not to separate memory. The second run starts three
  // handles on, after those of the first.
  EXPECT_EQ(p->awcrun[0].phg, pHandles);
  EXPECT_EQ(p->awcrun[1].phg, pHandles + 3);
  const std::vector<HGLYPH> handles(pHandles, pHandles + 8);
  EXPECT_EQ(handles, (std::vector<HGLYPH>{7, 8, 9, 1, 2, 3, 4, 5}));
  // The first font keeps the ASCII set: 95 handles in one run.
  const FD_GLYPHSET* pAscii = fonts.GetGlyphSet(0);
  ASSERT_NE(pAscii, nullptr);
  // One run of 95 characters from 0x20 gives 16 + 16 + 380 = 412 bytes.
  EXPECT_EQ(pAscii->cjThis, 16u + 16 + 4 * 95);
  // The handle of a character is found at its distance from the start of the run: 0x41 - 0x20 is
  // entry 33.
  EXPECT_EQ(pAscii->awcrun[0].phg[0x41 - 0x20], 0x41u);
}

// The converted metrics read back field by field against what was written,
// with the conversion's own changes.
TEST(DevFonts, ConvertedMetricsReadBackFieldByField) {
  fdf::Font helvetica = fdf::Helvetica();
  fdf::Metrics& m = helvetica.metrics;
  // Distinct values everywhere, so that a field read from the wrong place shows.
  m.embedId = 11, m.italicAngle = -120, m.charBias = 13, m.winWeight = 700, m.info = 0x12345678;
  m.selection = FM_SEL_ITALIC | FM_SEL_BOLD, m.type = 0x8, m.lowestPPEm = 9;
  // The 24 fields get 100 to 123 in this order. The array called shorts further down must list the
  // converted fields in the same order, or the comparison there means nothing.
  int16_t v = 100;
  for (int16_t* p : {&m.winAscender, &m.winDescender, &m.macAscender, &m.macDescender, &m.macLineGap,
                     &m.typoAscender, &m.typoDescender, &m.typoLineGap, &m.aveCharWidth, &m.maxCharInc, &m.capHeight,
                     &m.xHeight, &m.subscriptXSize, &m.subscriptYSize, &m.subscriptXOffset, &m.subscriptYOffset,
                     &m.superscriptXSize, &m.superscriptYSize, &m.superscriptXOffset, &m.superscriptYOffset,
                     &m.underscoreSize, &m.underscorePosition, &m.strikeoutSize, &m.strikeoutPosition})
    *p = v++;
  m.firstChar = 1, m.lastChar = 2, m.defaultChar = 3, m.breakChar = 4;
  m.wcFirstChar = 0x21, m.wcLastChar = 0x2122, m.wcDefaultChar = 0x25A1, m.wcBreakChar = 0x3000;
  m.baselineX = 31, m.baselineY = 32, m.aspectX = 33, m.aspectY = 34, m.caretX = 35, m.caretY = 36;
  m.fontBoxLeft = -37, m.fontBoxTop = 38, m.fontBoxRight = 39, m.fontBoxBottom = -40;
  m.kerningPairs = 41, m.panoseCulture = 42;
  for (int i = 0; i < 10; ++i) m.panose[i] = static_cast<uint8_t>(50 + i);
  fdf::File f;
  f.glyphSets = {fdf::AsciiGlyphSet()};
  f.fonts = {fdf::Courier(), helvetica};
  // The same metrics in their file form, from which the expected size and name offsets are taken.
  const Bytes fileMetrics = fdf::BuildMetrics(helvetica);

  CDevFonts fonts;
  ASSERT_EQ(fonts.SetFontFileName(PutFile(u"metrics.fdf", fdf::Build(f)).c_str()), 2u);
  const IFIMETRICS* p = fonts.GetIfiMetrics(1);
  ASSERT_NE(p, nullptr);
  const DWORD cjFile = Peek<DWORD>(fileMetrics.data(), 0);
  // The converted structure is 8 bytes longer than the one in the file. Offsets that point behind
  // the fixed part therefore have to grow by 8 too, or the names would be read 8 bytes too early.
  EXPECT_EQ(p->cjThis, cjFile + 8);
  EXPECT_EQ(p->cjIfiExtra, 0u);
  EXPECT_EQ(p->dpCharSets, 192);
  EXPECT_EQ(p->dpwszFamilyName, Peek<LONG>(fileMetrics.data(), 8) + 8);
  EXPECT_EQ(p->dpwszStyleName, Peek<LONG>(fileMetrics.data(), 12) + 8);
  EXPECT_EQ(p->dpwszFaceName, Peek<LONG>(fileMetrics.data(), 16) + 8);
  EXPECT_EQ(p->dpwszUniqueName, Peek<LONG>(fileMetrics.data(), 20) + 8);
  EXPECT_EQ(p->dpFontSim, 0);
  // The dp fields are byte offsets from the start of the structure, so they are added to a byte
  // pointer.
  const BYTE* base = reinterpret_cast<const BYTE*>(p);
  EXPECT_EQ(Wide(base + p->dpwszFamilyName), u"Helvetica");
  EXPECT_EQ(Wide(base + p->dpwszStyleName), u"Regular");
  EXPECT_EQ(Wide(base + p->dpwszFaceName), u"Helvetica");
  EXPECT_EQ(Wide(base + p->dpwszUniqueName), u"ZV:Helvetica");
  EXPECT_EQ(base[p->dpCharSets], 0);  // ANSI, then DEFAULT_CHARSET
  EXPECT_EQ(base[p->dpCharSets + 1], 1);
  // The 8 added bytes sit at 184 to 191, just before the character sets at 192, and must be zero.
  EXPECT_EQ(std::vector<BYTE>(base + 184, base + 192), std::vector<BYTE>(8, 0));

  EXPECT_EQ(p->lEmbedId, 11);
  EXPECT_EQ(p->lItalicAngle, -120);
  EXPECT_EQ(p->lCharBias, 13);
  EXPECT_EQ(p->jWinCharSet, 0);
  EXPECT_EQ(p->jWinPitchAndFamily, 0x22);
  EXPECT_EQ(p->usWinWeight, 700);
  EXPECT_EQ(p->flInfo, 0x12345678u);
  EXPECT_EQ(p->fsSelection, FM_SEL_ITALIC | FM_SEL_BOLD);
  EXPECT_EQ(p->fsType, 0x8);
  EXPECT_EQ(p->fwdUnitsPerEm, 1000);
  EXPECT_EQ(p->fwdLowestPPEm, 9);
  const SHORT shorts[] = {p->fwdWinAscender,        p->fwdWinDescender,       p->fwdMacAscender,
                          p->fwdMacDescender,       p->fwdMacLineGap,         p->fwdTypoAscender,
                          p->fwdTypoDescender,      p->fwdTypoLineGap,        p->fwdAveCharWidth,
                          p->fwdMaxCharInc,         p->fwdCapHeight,          p->fwdXHeight,
                          p->fwdSubscriptXSize,     p->fwdSubscriptYSize,     p->fwdSubscriptXOffset,
                          p->fwdSubscriptYOffset,   p->fwdSuperscriptXSize,   p->fwdSuperscriptYSize,
                          p->fwdSuperscriptXOffset, p->fwdSuperscriptYOffset, p->fwdUnderscoreSize,
                          p->fwdUnderscorePosition, p->fwdStrikeoutSize,      p->fwdStrikeoutPosition};
  // Element i must be 100 + i; the average character width is element 8 and so 108. The index in
  // the message tells which field was read from the wrong place.
  for (size_t i = 0; i < std::size(shorts); ++i) EXPECT_EQ(shorts[i], 100 + static_cast<int>(i)) << "short " << i;
  EXPECT_EQ(p->chFirstChar, 1);
  EXPECT_EQ(p->chLastChar, 2);
  EXPECT_EQ(p->chDefaultChar, 3);
  EXPECT_EQ(p->chBreakChar, 4);
  EXPECT_EQ(p->wcFirstChar, 0x21);
  EXPECT_EQ(p->wcLastChar, 0x2122);
  EXPECT_EQ(p->wcDefaultChar, 0x25A1);
  EXPECT_EQ(p->wcBreakChar, 0x3000);
  EXPECT_EQ(p->ptlBaseline.x, 31);
  EXPECT_EQ(p->ptlBaseline.y, 32);
  EXPECT_EQ(p->ptlAspect.x, 33);
  EXPECT_EQ(p->ptlAspect.y, 34);
  EXPECT_EQ(p->ptlCaret.x, 35);
  EXPECT_EQ(p->ptlCaret.y, 36);
  EXPECT_EQ(p->rclFontBox.left, -37);
  EXPECT_EQ(p->rclFontBox.top, 38);
  EXPECT_EQ(p->rclFontBox.right, 39);
  EXPECT_EQ(p->rclFontBox.bottom, -40);
  // The vendor id is four characters padded with spaces and has no terminator, so the string is
  // built from a range.
  EXPECT_EQ(std::string(p->achVendId, p->achVendId + 4), "ZV  ");
  EXPECT_EQ(p->cKerningPairs, 41u);
  EXPECT_EQ(p->ulPanoseCulture, 42u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p->panose[i], 50 + i);
}

// Two fonts that share one structure each get it converted once.
TEST(DevFonts, SharedMetricsConvertForEachFont) {
  fdf::Placement where;
  // The next step makes both records point at Helvetica's metrics. The stored offset counts from
  // the record, so the start of record 0 is subtracted from the position of the structure.
  Bytes b = fdf::Build(SmallFile(), &where);
  // The first record's metrics offset moved to the second font's structure.
  Poke<DWORD>(b, where.records[0] + 4, where.metrics[1] - where.records[0]);
  CDevFonts fonts;
  ASSERT_EQ(fonts.SetFontFileName(PutFile(u"shared.fdf", b).c_str()), 2u);
  const DWORD cjFile = Peek<DWORD>(b.data(), where.metrics[1]);
  for (ULONG i : {0u, 1u}) {
    const IFIMETRICS* p = fonts.GetIfiMetrics(i);
    ASSERT_NE(p, nullptr);
    // Each font must show the 8 bytes added once. Converting the shared structure in place would
    // make the second font's copy 16 bytes longer and shift its names twice.
    EXPECT_EQ(p->cjThis, cjFile + 8);
    EXPECT_EQ(Wide(reinterpret_cast<const BYTE*>(p) + p->dpwszFaceName), u"Helvetica");
  }
}

TEST(DevFonts, FullwidthDFacesComeBackAsMT) {
  CDevFonts fonts;
  ASSERT_EQ(fonts.SetFontFileName(PutFile(u"VQAGJP.fdf", fdf::Build(fdf::CombinedAsianFile())).c_str()), 4u);
  // Asked twice, because the replaced names must also be there on a later call and must not be
  // changed again.
  for (int call = 0; call < 2; ++call) {
    const IFIMETRICS* p = fonts.GetIfiMetrics(3);
    ASSERT_NE(p, nullptr);
    const BYTE* base = reinterpret_cast<const BYTE*>(p);
    // Family, face and unique name are all replaced by the same text, while the style name is left
    // alone. As the names are found through offsets, each offset must still lead to a terminated
    // text.
    EXPECT_EQ(Wide(base + p->dpwszFamilyName), u"MTGothic");
    EXPECT_EQ(Wide(base + p->dpwszFaceName), u"MTGothic");
    EXPECT_EQ(Wide(base + p->dpwszUniqueName), u"MTGothic");
    EXPECT_EQ(Wide(base + p->dpwszStyleName), u"Regular");
    EXPECT_EQ(p->jWinCharSet, 128);
  }
  // Other faces keep their names.
  const IFIMETRICS* p = fonts.GetIfiMetrics(0);
  EXPECT_EQ(Wide(reinterpret_cast<const BYTE*>(p) + p->dpwszFaceName), u"Courier");
  // The Shift-JIS font's glyph set holds the kana run.
  const FD_GLYPHSET* pSet = fonts.GetGlyphSet(3);
  ASSERT_NE(pSet, nullptr);
  ASSERT_EQ(pSet->cRuns, 2u);
  EXPECT_EQ(pSet->awcrun[1].wcLow, 0x3041);
  // The run starts at 0x3041, so 0x3042 is its second entry and has handle 0x101.
  EXPECT_EQ(pSet->awcrun[1].phg[0x3042 - 0x3041], 0x101u);
  // Widths go by handle, so the kana character is looked up under 0x101 and not under 0x3042.
  EXPECT_EQ(fonts.GetWidthTable(3)[0x101], 1000);
}

// The system-version rule holds for 6.2 exactly.
TEST(DevFonts, SystemEightClearsTheFirstInfoBit) {
  const Bytes file = fdf::Build(fdf::DemoFile());
  struct Case {
    const char* version;
    bool bCleared;
  };
  // The neighbours 6.1 and 6.3 and the later 10.0 are there to show that the rule is neither "at
  // least" nor "at most" 6.2.
  for (const Case& c : {Case{"6.2.9200", true}, Case{"6.1.7601", false}, Case{"6.3.9600", false},
                        Case{"10.0.19045", false}}) {
    SCOPED_TRACE(c.version);
    // The version is set before the object is created and goes back when the round ends, so each
    // object sees its own version from the start.
    zv::settings::ScopedSetting version(zv::version::kSetting, c.version);
    CDevFonts fonts;
    EXPECT_EQ(fonts.IsSystem8(), c.bCleared);
    ASSERT_EQ(fonts.SetFontFileName(PutFile(u"VqAgfa1.fdf", file).c_str()), 3u);
    // Courier's flags are 0xD.
    EXPECT_EQ(fonts.GetIfiMetrics(0)->flInfo, c.bCleared ? 0xCu : 0xDu);
  }
}

TEST(DevFonts, FontCountPerPdlClass) {
  struct Case {
    const char16_t* file;
    BYTE bPdl;
    BOOL bFlag;
    ULONG expected;
  };
  // Both names get the same bytes, so a difference in the count comes from the file name and the
  // class, not from the content.
  const Bytes asian = fdf::Build(fdf::CombinedAsianFile());
  // Under VQAGJP.fdf classes 0 and 3 see one font fewer, 3 of 4; under VqJpns.fdf only class 0
  // does. Classes 1 and 2 see all four where they are listed.
  const Case cases[] = {
      {u"VQAGJP.fdf", 3, FALSE, 3}, {u"VQAGJP.fdf", 0, FALSE, 3}, {u"VQAGJP.fdf", 1, FALSE, 4},
      {u"VQAGJP.fdf", 2, TRUE, 4},  {u"VqJpns.fdf", 3, FALSE, 4}, {u"VqJpns.fdf", 0, TRUE, 3},
      {u"VqJpns.fdf", 2, TRUE, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.file) + " class " + std::to_string(c.bPdl));
    CDevFonts fonts;
    // Loading answers with all fonts in the file; the reduction by class is made in GetFontCount.
    ASSERT_EQ(fonts.SetFontFileName(PutFile(c.file, asian).c_str()), 4u);
    EXPECT_EQ(fonts.GetFontCount(c.bPdl, c.bFlag), c.expected);
  }
  // A file without fonts never answers less than none.
  fdf::File empty;
  empty.glyphSets = {fdf::AsciiGlyphSet()};
  CDevFonts fonts;
  EXPECT_EQ(fonts.SetFontFileName(PutFile(u"VQAGJP.fdf", fdf::Build(empty)).c_str()), 0u);
  // This name and class would take one font off. The count is unsigned, so 0 - 1 would wrap to
  // 4294967295 and callers would ask for fonts that are not there.
  EXPECT_EQ(fonts.GetFontCount(3, TRUE), 0u);
}

TEST(PdevText, TextAndNumberRoutines) {
  // ScaleRounded: halves away from zero, a wide product, 0 for c = 0.
  struct Scale {
    LONG a, b, c, expected;
  };
  // 5 x 3 / 2 is 7.5 and becomes 8, and the negative case becomes -8, not -7. 100000 x 60000 is
  // 6000000000, more than 32 bits hold, so the product has to be formed in a wider type before the
  // division.
  for (const Scale& s : {Scale{5, 3, 2, 8}, Scale{-5, 3, 2, -8}, Scale{7, 1, 0, 0}, Scale{0, 0, 0, 0},
                         Scale{4, 1, 3, 1}, Scale{-4, 1, 3, -1}, Scale{100000, 60000, 600000, 10000},
                         Scale{-100000, 60000, 600000, -10000}})
    EXPECT_EQ(ScaleRounded(s.a, s.b, s.c), s.expected) << s.a << " x " << s.b << " / " << s.c;

  WCHAR path[kPdevPathChars];
  const std::u16string longText(300, u'x');
  CopyWidePath(path, longText.c_str());
  // The copy stops at 259 characters so that the terminator fits; BoundedWideLength counts up to
  // 260 and no further, even when the text goes on.
  EXPECT_EQ(zv::StrLen(path), 259u);
  EXPECT_EQ(BoundedWideLength(longText.c_str()), 260u);
  CopyWidePath(path, u"C:\\drivers\\");
  AppendWidePath(path, u"VqAgfa1.fdf");
  EXPECT_EQ(Wide(path), u"C:\\drivers\\VqAgfa1.fdf");
  // The part behind the last backslash, or the whole text if there is none.
  EXPECT_EQ(Wide(FilePart(path)), u"VqAgfa1.fdf");
  EXPECT_EQ(Wide(FilePart(u"plain.fdf")), u"plain.fdf");
  // Appending past the buffer cuts the text at 259 characters.
  CopyWidePath(path, std::u16string(250, u'a').c_str());
  // 250 + 20 would be 270 characters. Nine of the b's fit, at 250 to 258, and the terminator
  // follows.
  AppendWidePath(path, std::u16string(20, u'b').c_str());
  EXPECT_EQ(zv::StrLen(path), 259u);
  EXPECT_EQ(path[258], u'b');

  const char16_t* dotted = u"a.b.c";
  // The second dot counts, at position 3. The expected value is a pointer into the same text,
  // which is why the text has a name instead of being written twice.
  EXPECT_EQ(FindLastWideChar(dotted, u'.'), dotted + 3);
  EXPECT_EQ(FindLastWideChar(u"abc", u'.'), nullptr);
  const char16_t* hay = u"c:\\x\\vqagjp.fdf";
  EXPECT_EQ(FindWideText(hay, u"vqagjp.fdf"), hay + 5);
  // Searching for an empty text finds nothing, where strstr would answer the start.
  EXPECT_EQ(FindWideText(hay, u""), nullptr);
  // The search is case-sensitive, so a file name has to be in lower case, as GetFileName gives it,
  // before it is compared with a lower-case name.
  EXPECT_EQ(FindWideText(hay, u"VQAGJP"), nullptr);
  EXPECT_EQ(CompareWide(u"abc", u"abd"), -1);
  EXPECT_EQ(CompareWide(u"abc", u"abc"), 0);
  EXPECT_EQ(CompareWide(u"b", u"abc"), 1);
  EXPECT_EQ(CompareWideN(u"abc", u"abd", 2), 0);
  // CompareWideN answers the difference of the first two unequal characters, whereas CompareWide
  // answers -1, 0 or 1. A length of 0 compares nothing and counts as equal.
  EXPECT_EQ(CompareWideN(u"abc", u"abd", 3), u'c' - u'd');
  EXPECT_EQ(CompareWideN(u"x", u"y", 0), 0);

  char text[32];
  NarrowText(text, u"Helvetica\u0141");
  // Only the low byte of each character is kept: U+0141 becomes 0x41, an A. Nothing marks the
  // loss, so different wide names can become the same narrow one.
  EXPECT_EQ(std::string(text), "Helvetica\x41");
  CopyText(text, "Times");
  AppendText(text, "-Roman");
  EXPECT_EQ(std::string(text), "Times-Roman");
  EXPECT_EQ(TextLength(text), 11u);
  // 'a' is 97 and 'B' is 66, so lower case sorts after upper case.
  EXPECT_EQ(CompareText("a", "B"), 1);  // by character, not by word order
  EXPECT_EQ(CompareText("B", "a"), -1);
  EXPECT_EQ(CompareText("same", "same"), 0);
  char bytes[4] = {1, 2, 3, 4};
  // The length is in bytes and the buffer itself is returned; the fourth byte shows that nothing
  // is cleared beyond it.
  EXPECT_EQ(ClearBytes(bytes, 3), bytes);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 4);
}

}  // namespace
