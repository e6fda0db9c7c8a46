// TrueType download of real faces: the soft-font header rebuilds to the
// header tables of the font file, each character carries the file's glyph
// bytes (with the metrics of "hmtx" when the printer wants them in every
// character), composite glyphs bring their components, and fonts and
// characters go once per job.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pclxl_emitter_rig.h"
#include "pclxl_ttf_fixture.h"

namespace {

using xltest::BE16;
using xltest::BE32;
using xltest::EmitterRig;
using xltest::TextRun;
using xltest::TtfFace;

constexpr uint8_t kOpBeginFontHeader = 0x4F;
constexpr uint8_t kOpReadFontHeader = 0x50;
constexpr uint8_t kOpBeginChar = 0x52;
constexpr uint8_t kOpReadChar = 0x53;
constexpr uint8_t kOpText = 0xA8;

// The items stay owned by the result, which has to outlive the pointers; their order is that of
// the stream.
std::vector<const pxldec::Item*> Ops(const pxldec::Result& r, uint8_t op) {
  std::vector<const pxldec::Item*> out;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.op == op) out.push_back(&item);
  return out;
}

// One downloaded character: the code it was sent under and its raw record. Components of composite
// glyphs arrive under code 0xFFFF, so they are told apart by the glyph number inside the record.
struct Char {
  WORD code;
  std::string data;
};

// What the stream carries of the download: the header bytes and the
// characters.
struct Download {
  // The pieces of all header reads joined in order, so a header sent in several blocks compares
  // like one sent whole. If a font is sent twice, both headers end up here back to back.
  std::string header;
  std::vector<Char> chars;
  size_t fontHeaders = 0;
  size_t beginChars = 0;
  size_t texts = 0;
};

// The stream must be the very output the result was decoded from, because the data offsets of the
// items index into it.
Download Read(const std::string& stream, const pxldec::Result& r) {
  Download d;
  for (const auto* p : Ops(r, kOpReadFontHeader)) d.header += stream.substr(p->dataOffset, p->dataLength);
  for (const auto* p : Ops(r, kOpReadChar))
    d.chars.push_back(Char{static_cast<WORD>(p->Value(0xA2)), stream.substr(p->dataOffset, p->dataLength)});
  d.fontHeaders = Ops(r, kOpBeginFontHeader).size();
  d.beginChars = Ops(r, kOpBeginChar).size();
  d.texts = Ops(r, kOpText).size();
  return d;
}

// Does no range check, so callers assert the size first where it matters. The pointer is valid as
// long as the string is.
const BYTE* U(const std::string& s, size_t at = 0) { return reinterpret_cast<const BYTE*>(s.data()) + at; }

// The header tags of a mode in the order the font file holds them.
std::vector<std::string> FileOrder(const TtfFace& face, int mode) {
  // Mode 1 leaves out the two metrics tables because each character record then carries its own
  // advance and side bearing.
  const std::vector<std::string> list = mode == 1
                                            ? std::vector<std::string>{"cvt ", "fpgm", "head", "maxp", "prep"}
                                            : std::vector<std::string>{"cvt ", "fpgm", "head", "maxp", "prep",
                                                                       "hhea", "hmtx"};
  std::vector<std::string> out;
  // A TrueType file holds its table count at offset 4 and 16-byte directory records from offset
  // 12, each starting with a four-letter tag. Walking the records gives the order of the file,
  // whatever the order of the list.
  const WORD n = BE16(&face.file[4]);
  for (WORD i = 0; i < n; ++i) {
    const std::string tag(reinterpret_cast<const char*>(&face.file[12 + 16u * i]), 4);
    for (const auto& t : list)
      if (t == tag) out.push_back(tag);
  }
  return out;
}

// Checks the header against the font file: descriptor, directory, tables
// as the file holds them (tables in skip as placeholders), "GC" and null
// segments.
void ExpectHeader(const std::string& h, const TtfFace& face, int mode, DWORD cbExpected,
                  const std::vector<std::string>& skip = {}) {
  // The smallest header that can be taken apart: 8 bytes of descriptor, 6 of segment tag and
  // length, and 12 of table directory head. A failed assertion leaves this helper, but the calling
  // test goes on.
  ASSERT_GE(h.size(), 8u + 6 + 12);
  // 02 75 is 629 in big-endian order, the same number the text sequence tests pass as symbol set.
  EXPECT_EQ(xltest::Hex(h.substr(0, 8)), "00 00 02 75 01 00 04 00");
  EXPECT_EQ(h.substr(8, 2), "GT");
  const DWORD cbGT = BE32(U(h, 10));
  // 14 bytes stand before the directory (descriptor, "GT" and its length), and after the tables
  // come the 18-byte "GC" segment and the 6-byte null segment.
  ASSERT_EQ(h.size(), 14 + cbGT + 18 + 6);
  // The computed size has to match the bytes really sent, since a test also sizes the memory
  // budget with it.
  EXPECT_EQ(h.size(), cbExpected);
  const std::string dir = h.substr(14, cbGT);
  EXPECT_EQ(dir.substr(0, 4), std::string(reinterpret_cast<const char*>(face.file.data()), 4));
  // The five or seven tables plus the closing "gdir" entry. Missing tables do not lower this
  // number.
  const WORD count = mode == 1 ? 6 : 8;
  EXPECT_EQ(BE16(U(dir, 4)), count);
  EXPECT_EQ(xltest::Hex(dir.substr(6, 6)), "00 40 00 02 00 20");
  std::vector<std::string> tags;
  for (const auto& t : FileOrder(face, mode)) {
    bool bSkipped = false;
    for (const auto& s : skip) bSkipped = bSkipped || s == t;
    // Skipped tables leave this list shorter than count - 1, and the entries left over are then
    // checked as placeholders.
    if (!bSkipped) tags.push_back(t);
  }
  // Offsets count from the start of the directory, not of the header. The first table therefore
  // begins at 12 + 16 x 6 = 108 in mode 1 or 12 + 16 x 8 = 140 in mode 0, and each later one
  // exactly where its predecessor ends, with no padding.
  DWORD dwEnd = 12 + 16u * count;
  for (WORD e = 0; e < count; ++e) {
    const std::string entry = dir.substr(12 + 16u * e, 16);
    // The checksum field is sent as 0 in every entry.
    EXPECT_EQ(BE32(U(entry, 4)), 0u);
    const DWORD off = BE32(U(entry, 8)), len = BE32(U(entry, 12));
    if (e == count - 1) {
      // "gdir" closes the directory with neither offset nor length, as the glyphs travel
      // separately in the character records.
      EXPECT_EQ(entry.substr(0, 4), "gdir");
      EXPECT_EQ(off, 0u);
      EXPECT_EQ(len, 0u);
    } else if (e < tags.size()) {
      EXPECT_EQ(entry.substr(0, 4), tags[e]);
      EXPECT_EQ(off, dwEnd);
      // Table takes a C string, so the four letters need a terminating zero.
      const char tag[5] = {tags[e][0], tags[e][1], tags[e][2], tags[e][3], 0};
      EXPECT_EQ(dir.substr(off, len), face.Table(tag)) << tags[e];
      dwEnd += len;
    } else {
      EXPECT_EQ(BE32(U(entry)), 0u) << "placeholder " << e;
      // A placeholder has a zero tag and no length but still carries the running offset, so dwEnd
      // does not move.
      EXPECT_EQ(off, dwEnd);
      EXPECT_EQ(len, 0u);
    }
  }
  // Nothing may follow the last table inside the segment.
  EXPECT_EQ(dwEnd, cbGT);
  // The length field 00 00 00 0C counts the 12 bytes after it, and 2 + 4 + 12 gives the 18 bytes
  // used in the size check above.
  EXPECT_EQ(xltest::Hex(h.substr(14 + cbGT, 18)), "47 43 00 00 00 0C 00 00 FF FF 00 01 00 00 00 FF 00 20");
  EXPECT_EQ(xltest::Hex(h.substr(14 + cbGT + 18)), "FF FF 00 00 00 00");
}

// The advance width and side bearing of a glyph as "hmtx" holds them.
std::pair<WORD, WORD> Metrics(const std::string& hhea, const std::string& hmtx, WORD g) {
  // Offset 34 of "hhea" is the number of long metrics, which has to be at least 1 for the lookup
  // below.
  const WORD n = BE16(U(hhea, 34));
  if (g < n) return {BE16(U(hmtx, 4u * g)), BE16(U(hmtx, 4u * g + 2))};
  // Glyphs past the long metrics share the last advance and have only a 2-byte bearing, stored
  // after the 4-byte pairs. With n = 2, glyph 3 finds its bearing at 4 x 2 + 2 x 1 = 10.
  return {BE16(U(hmtx, 4u * (n - 1))), BE16(U(hmtx, 4u * n + 2u * (g - n)))};
}

// Checks one character record against the file's glyph.
void ExpectChar(const Char& c, const TtfFace& face, int mode, WORD glyph, const std::string& hhea = {},
                const std::string& hmtx = {}) {
  // The record is compared with the glyph's bytes in the file. In mode 1 the caller must also pass
  // both metrics tables, as the empty defaults suit mode 0 alone.
  const std::string bytes = face.GlyphBytes(glyph);
  ASSERT_GE(c.data.size(), mode == 1 ? 10u : 6u);
  EXPECT_EQ(static_cast<BYTE>(c.data[0]), 1);
  EXPECT_EQ(static_cast<BYTE>(c.data[1]), mode);
  // The length counts itself but not the two bytes before it: a mode 0 record with 10 glyph bytes
  // has 2 + 2 + 10 = 14 here.
  EXPECT_EQ(BE16(U(c.data, 2)), c.data.size() - 2);  // from the length field to the end
  if (mode == 1) {
    const auto m = Metrics(hhea, hmtx, glyph);
    // The record puts the bearing before the advance, the reverse of their order in "hmtx".
    EXPECT_EQ(BE16(U(c.data, 4)), m.second) << "side bearing of " << glyph;
    EXPECT_EQ(BE16(U(c.data, 6)), m.first) << "advance of " << glyph;
    EXPECT_EQ(BE16(U(c.data, 8)), glyph);
    EXPECT_EQ(c.data.substr(10), bytes);
  } else {
    EXPECT_EQ(BE16(U(c.data, 4)), glyph);
    EXPECT_EQ(c.data.substr(6), bytes);
  }
}

// Bit 5 of the value at offset 190 selects the record form with metrics. The image is changed
// first and then handed to the job data, and the tests do this before they build a font or open a
// page.
void SetMetricsMode(EmitterRig& rig, int mode) {
  rig.image.Put<DWORD>(190, mode == 1 ? 1u << 5 : 0);
  rig.job.data.UseImage(rig.image);
}

// The rig's setup claims no printer memory; give the writer the budget it
// has without a setup.
void Roomy(EmitterRig& rig) { rig.W().m_dwMemoryBudget = CBasePrinter::kMemoryBudget; }

// Sends the same text from three faces in both modes and compares header and characters byte for
// byte with the font file. The 12 codes of the text hold 9 different ones, so 9 characters are
// expected.
TEST(PclXlTrueType, FacesRebuildInBothMetricsModes) {
  const char16_t* const faces[] = {u"DejaVu Sans", u"Liberation Sans", u"Liberation Serif"};
  for (int f = 0; f < 3; ++f) {
    const char16_t* faceName = faces[f];
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "face " << f << " mode " << mode);
      EmitterRig rig;
      SetMetricsMode(rig, mode);
      TtfFace face(rig.job.GetPrinterData(), faceName);
      ASSERT_TRUE(face.Ok());
      TextRun run(face, u"Hello, World");
      rig.OpenPage();
      rig.pdl.SendTrueTypeText(&run.ev);
      // Asked for after the run, to be compared with the length of the header in the stream.
      const DWORD cbHeader = rig.pdl.GetFontHeaderSize(&face.Font(), mode);
      const pxldec::Result r = rig.Close();
      const Download d = Read(rig.job.output, r);
      EXPECT_EQ(d.fontHeaders, 1u);
      ExpectHeader(d.header, face, mode, cbHeader);
      // H e l o , space W r d: each distinct code once, in first-seen order.
      const std::u16string distinct = u"Helo, Wrd";
      ASSERT_EQ(d.chars.size(), distinct.size());
      for (size_t i = 0; i < distinct.size(); ++i) {
        EXPECT_EQ(d.chars[i].code, distinct[i]);
        ExpectChar(d.chars[i], face, mode, face.Glyph(distinct[i]), face.Table("hhea"), face.Table("hmtx"));
      }
      EXPECT_EQ(d.texts, 1u);
    }
  }
}

// What has been downloaded is remembered per font: "baab" needs nothing new and "abc" adds just
// the c. The larger budget is needed here, since an eviction between the runs would send the font
// again.
TEST(PclXlTrueType, SecondRunSendsOnlyNewCharacters) {
  EmitterRig rig;
  Roomy(rig);
  TtfFace face(rig.job.GetPrinterData(), u"DejaVu Sans");
  ASSERT_TRUE(face.Ok());
  TextRun first(face, u"abba");
  TextRun again(face, u"baab");
  TextRun more(face, u"abc");
  rig.OpenPage();
  rig.pdl.SendTrueTypeText(&first.ev);
  const size_t cbFirst = rig.job.output.size();
  rig.pdl.SendTrueTypeText(&again.ev);
  // Copied before the third run, which would otherwise be part of the slice.
  const std::string secondRun = rig.job.output.substr(cbFirst);
  rig.pdl.SendTrueTypeText(&more.ev);
  const pxldec::Result r = rig.Close();
  const Download d = Read(rig.job.output, r);
  EXPECT_EQ(d.fontHeaders, 1u);
  EXPECT_EQ(d.beginChars, 2u);  // the first run and the one with 'c'
  ASSERT_EQ(d.chars.size(), 3u);
  EXPECT_EQ(d.chars[0].code, 'a');
  EXPECT_EQ(d.chars[1].code, 'b');
  EXPECT_EQ(d.chars[2].code, 'c');
  EXPECT_EQ(d.texts, 3u);
  // The second run is its text only: no header, no characters.
  EXPECT_EQ(secondRun.find('\x4F'), std::string::npos);
  // The search looks at raw bytes, not at decoded operators, so text with an O (0x4F) or an R
  // (0x52) in the second run would trip these checks.
  EXPECT_EQ(secondRun.find('\x52'), std::string::npos);
}

TEST(PclXlTrueType, AnEvictedFontIsRemovedAndSentAgain) {
  EmitterRig rig;
  TtfFace face(rig.job.GetPrinterData(), u"DejaVu Sans");
  ASSERT_TRUE(face.Ok());
  TextRun first(face, u"ab");
  TextRun second(face, u"c");
  rig.OpenPage();
  // Room for the first download only: the second run's reservation evicts
  // the font, which is removed from the printer and sent again.
  rig.W().m_dwMemoryBudget = rig.pdl.GetFontHeaderSize(&face.Font(), 0) + CBasePrinter::kReserveMargin + 100;
  // The budget is already lowered at this point; it has to be in force before the first download
  // is accounted for.
  rig.pdl.SendTrueTypeText(&first.ev);
  rig.pdl.SendTrueTypeText(&second.ev);
  const pxldec::Result r = rig.Close();
  const Download d = Read(rig.job.output, r);
  EXPECT_EQ(d.fontHeaders, 2u);
  EXPECT_EQ(Ops(r, 0x55).size(), 1u);  // RemoveFont
  // Removing the font also forgets its characters, but a and b are not sent again ahead of need:
  // the second header is followed by c alone.
  ASSERT_EQ(d.chars.size(), 3u);
  EXPECT_EQ(d.chars[2].code, 'c');
}

TEST(PclXlTrueType, CompositeGlyphsBringTheirComponents) {
  for (const char16_t* faceName : {u"DejaVu Sans", u"Liberation Sans"}) {
    for (int mode : {0, 1}) {
      EmitterRig rig;
      SetMetricsMode(rig, mode);
      TtfFace face(rig.job.GetPrinterData(), faceName);
      ASSERT_TRUE(face.Ok());
      // Takes the first accented letter whose glyph really has components, so the test does not
      // depend on how a particular face builds a particular letter.
      char16_t composite = 0;
      for (char16_t c : std::u16string(u"\u00C4\u00C5\u00C9\u00D1\u00D6\u00DC\u00E4\u00E9\u00F1"))
        if (!composite && !face.Components(face.Glyph(c)).empty()) composite = c;
      ASSERT_NE(composite, 0) << "no composite glyph found";
      const WORD g = face.Glyph(composite);
      const std::vector<WORD> parts = face.Components(g);
      TextRun run(face, std::u16string(1, composite));
      rig.OpenPage();
      rig.pdl.SendTrueTypeText(&run.ev);
      const pxldec::Result r = rig.Close();
      const Download d = Read(rig.job.output, r);
      // At least this many, because a component may itself be composite and bring further glyphs.
      ASSERT_GE(d.chars.size(), 1 + parts.size());
      EXPECT_EQ(d.chars[0].code, composite);
      ExpectChar(d.chars[0], face, mode, g, face.Table("hhea"), face.Table("hmtx"));
      std::vector<WORD> sent;
      for (size_t i = 1; i < d.chars.size(); ++i) {
        // No text code selects a component; it is reached through the glyph number in its parent,
        // so its record goes out under 0xFFFF.
        EXPECT_EQ(d.chars[i].code, 0xFFFF);
        const WORD id = BE16(U(d.chars[i].data, mode == 1 ? 8 : 4));
        // The glyph number lies behind the two metrics fields in mode 1 and directly after the
        // length in mode 0.
        sent.push_back(id);
        ExpectChar(d.chars[i], face, mode, id, face.Table("hhea"), face.Table("hmtx"));
      }
      // Checks that each direct component is present, wherever it stands in the stream.
      for (WORD p : parts) EXPECT_NE(std::find(sent.begin(), sent.end(), p), sent.end()) << "component " << p;
    }
  }
}

// Two tables are withheld from the font, yet the directory must keep its eight entries: the gaps
// become empty entries between the last real table and "gdir".
TEST(PclXlTrueType, MissingTablesBecomePlaceholders) {
  EmitterRig rig;
  TtfFace face(rig.job.GetPrinterData(), u"Liberation Sans", {TtfTag("cvt "), TtfTag("prep")});
  ASSERT_TRUE(face.Ok());
  TextRun run(face, u"x");
  rig.OpenPage();
  rig.pdl.SendTrueTypeText(&run.ev);
  const DWORD cbHeader = rig.pdl.GetFontHeaderSize(&face.Font(), 0);
  const pxldec::Result r = rig.Close();
  ExpectHeader(Read(rig.job.output, r).header, face, 0, cbHeader, {"cvt ", "prep"});
}

// A handmade font: the metrics tables and the glyphs the test gives.
struct HandFont {
  // The font is given a pointer to this object, so ttf is declared first and thereby destroyed
  // after the font.
  CObjTtf ttf;
  std::unique_ptr<CObjFont> font;
  HandFont(CApiPrinterData* pData, WORD wLongMetrics, const std::string& hmtx) {
    // Only the count of long metrics at offset 34 is filled in, high byte first; the other bytes
    // stay zero.
    std::string hhea(36, '\0');
    hhea[34] = static_cast<char>(wLongMetrics >> 8);
    hhea[35] = static_cast<char>(wLongMetrics);
    ttf.AddTable(TtfTag("head"), reinterpret_cast<const BYTE*>("headhead"), 8);
    ttf.AddTable(TtfTag("hhea"), reinterpret_cast<const BYTE*>(hhea.data()), 36);
    ttf.AddTable(TtfTag("hmtx"), reinterpret_cast<const BYTE*>(hmtx.data()), static_cast<DWORD>(hmtx.size()));
    ttf.SetVersion(0x00010000);
    font = std::make_unique<CObjFont>(pData);
    FontDescription& d = *font->GetFontInfo();
    // With glyph-index text the glyph is taken from the event's pGlyphIndexes, so the font gets by
    // without a character map.
    d.dwFlags = kFontTrueType | kFontGlyphIndexText;
    d.fPointSize = 10;
    d.xform.eM11 = d.xform.eM22 = 1;
    font->SetName(CObjFont::Name::kFace, u"Hand");
    font->SetTtfObject(&ttf);
  }
};

// The length in each prefix can be worked out: 8 bytes of fields plus 10 of glyph is 0x12 with
// metrics, 4 + 10 is 0x0E without. Glyphs 2 and 3 have no advance of their own and repeat the 02
// 00 of glyph 1.
TEST(PclXlTrueType, MetricsAndOversizedGlyphs) {
  // hmtx: long metrics (advance, bearing) for glyphs 0 and 1, then the side
  // bearings of glyphs 2 and 3.
  const std::string hmtx = xltest::Bytes("01 00 00 10  02 00 00 20  00 30  00 40");
  const std::string simple = xltest::Bytes("00 01 00 00 00 00 00 0A 00 0A");
  // 70000 bytes do not fit a 16-bit length. Such a glyph still goes out as a record, with its
  // fields and no glyph bytes, so the lengths drop to 8 and 4.
  const std::string big(70000, '\x01');
  struct Case {
    const char* name;
    int mode;
    WORD glyph;
    const std::string* data;
    std::string prefix;  // hex of the record before the glyph bytes
    size_t cbGlyph;
  };
  const Case cases[] = {
      {"long metric", 1, 1, &simple, "01 01 00 12 00 20 02 00 00 01", 10},
      {"first short metric", 1, 2, &simple, "01 01 00 12 00 30 02 00 00 02", 10},
      {"second short metric", 1, 3, &simple, "01 01 00 12 00 40 02 00 00 03", 10},
      {"oversized class 1", 1, 1, &big, "01 01 00 08 00 20 02 00 00 01", 0},
      {"oversized class 0", 0, 2, &big, "01 00 00 04 00 02", 0},
      {"class 0", 0, 3, &simple, "01 00 00 0E 00 03", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRig rig;
    SetMetricsMode(rig, c.mode);
    HandFont hand(rig.job.GetPrinterData(), 2, hmtx);
    hand.ttf.AddGlyph(c.glyph, reinterpret_cast<const BYTE*>(c.data->data()), static_cast<DWORD>(c.data->size()));
    // Code and glyph number are the same here, which keeps the table short.
    const WCHAR code = static_cast<WCHAR>(c.glyph);
    POINT pos{10, 10};
    WORD glyph = c.glyph;
    TextOutEvent ev{};
    ev.pFont = hand.font.get();
    ev.pText = &code;
    ev.dwTextLength = 1;
    ev.pPositions = &pos;
    ev.dwGlyphCount = 1;
    ev.pGlyphIndexes = &glyph;
    rig.OpenPage();
    rig.pdl.SendTrueTypeText(&ev);
    const pxldec::Result r = rig.Close();
    const Download d = Read(rig.job.output, r);
    ASSERT_EQ(d.chars.size(), 1u);
    const size_t cbPrefix = c.mode == 1 ? 10 : 6;
    EXPECT_EQ(xltest::Hex(d.chars[0].data.substr(0, cbPrefix)), c.prefix);
    EXPECT_EQ(d.chars[0].data.size(), cbPrefix + c.cbGlyph);
  }
}

// The walk has to step over records of different sizes, and a glyph already handled must not be
// sent or entered again, or glyphs 5 and 2 would call each other without end.
TEST(PclXlTrueType, CompositeWalkReadsEveryRecordFormAndEndsOnLoops) {
  // Glyph 5: component 1 with 16-bit arguments and a two-by-two scale, then
  // component 2 with byte arguments. Glyph 2 is composite too and names 5
  // again; a record running past the glyph's bytes is not read.
  const std::string simple = xltest::Bytes("00 01 00 00 00 00 00 0A 00 0A");
  // After the 10-byte glyph head, flags 00 A1 combine 0x01 for word arguments, 0x20 for a further
  // record and 0x80 for a two-by-two scale, so the record takes 2 + 2 + 4 + 8 = 16 bytes. A walk
  // that misjudges this size would miss component 2. Flags 00 02 have no 0x20, which ends the
  // list.
  const std::string top = xltest::Bytes(
      "FF FF 00 00 00 00 00 10 00 10"
      "00 A1 00 01 00 00 00 00 40 00 00 00 00 00 40 00"
      "00 02 00 02 00 00");
  // The last record announces word arguments, 4 bytes, but just one byte is left.
  const std::string loop = xltest::Bytes(
      "FF FF 00 00 00 00 00 10 00 10"
      "00 22 00 05 00 00"
      "00 01 00 03 00");  // cut short
  EmitterRig rig;
  HandFont hand(rig.job.GetPrinterData(), 2, xltest::Bytes("01 00 00 10 02 00 00 20"));
  hand.ttf.AddGlyph(5, reinterpret_cast<const BYTE*>(top.data()), static_cast<DWORD>(top.size()));
  hand.ttf.AddGlyph(1, reinterpret_cast<const BYTE*>(simple.data()), static_cast<DWORD>(simple.size()));
  hand.ttf.AddGlyph(2, reinterpret_cast<const BYTE*>(loop.data()), static_cast<DWORD>(loop.size()));
  // Glyph 3 does exist in the font, so its absence from the stream shows that the cut record was
  // ignored, not that the glyph could not be found.
  hand.ttf.AddGlyph(3, reinterpret_cast<const BYTE*>(simple.data()), static_cast<DWORD>(simple.size()));
  const WCHAR code = 5;
  POINT pos{10, 10};
  WORD glyph = 5;
  TextOutEvent ev{};
  ev.pFont = hand.font.get();
  ev.pText = &code;
  ev.dwTextLength = 1;
  ev.pPositions = &pos;
  ev.dwGlyphCount = 1;
  ev.pGlyphIndexes = &glyph;
  rig.OpenPage();
  rig.pdl.SendTrueTypeText(&ev);
  const pxldec::Result r = rig.Close();
  const Download d = Read(rig.job.output, r);
  // Glyph 5 itself and its components 1 and 2; the way back from 2 to 5 adds nothing.
  ASSERT_EQ(d.chars.size(), 3u);
  EXPECT_EQ(d.chars[0].code, 5);
  std::vector<WORD> parts;
  for (size_t i = 1; i < d.chars.size(); ++i) {
    EXPECT_EQ(d.chars[i].code, 0xFFFF);
    parts.push_back(BE16(U(d.chars[i].data, 4)));
  }
  EXPECT_EQ(parts, (std::vector<WORD>{1, 2}));
  // The walk only reads the records: glyph 2 is sent with all its bytes, the cut record included,
  // after the 6-byte prefix.
  EXPECT_EQ(d.chars[2].data.substr(6), loop);
}

TEST(PclXlTrueType, RunsThatPrintNothing) {
  EmitterRig rig;
  TtfFace face(rig.job.GetPrinterData(), u"DejaVu Sans");
  ASSERT_TRUE(face.Ok());
  rig.OpenPage();
  // A first code of 0 without glyph-index text: nothing goes.
  TextRun zero(face, std::u16string(1, u'\0'));
  const size_t before = rig.job.output.size();
  rig.pdl.SendTrueTypeText(&zero.ev);
  // A font without TrueType data: nothing at all.
  TextRun plain(face, u"a");
  // Both runs use the same font object, so its TrueType data is taken away only after the first
  // run has been sent.
  face.Font().SetTtfObject(nullptr);
  rig.pdl.SendTrueTypeText(&plain.ev);
  const pxldec::Result r = rig.Close();
  const Download d = Read(rig.job.output, r);
  // Neither run may leave a header or a text operator behind, so no font is downloaded for text
  // that will not print.
  EXPECT_EQ(d.fontHeaders, 0u);
  EXPECT_EQ(d.texts, 0u);
  EXPECT_GE(rig.job.output.size(), before);
}

}  // namespace
