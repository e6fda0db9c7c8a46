// The PCL command writer: escapes and their combined form, the buffer and
// when it reaches the job, the value caches and their resets, the pattern
// download and the font callbacks. Expected bytes are written out by hand
// from the PCL command forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "pcl5_writer_rig.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5cPrinter>;

using Case = pcl5test::StreamCase<CPcl5cPrinter>;

void ExpectStreams(const std::vector<Case>& cases) { pcl5test::ExpectCaseStreams(cases, false); }

// A command's closing letter stays pending, because the next command decides its case. Copies 2
// and duplex 1 share the prefix ESC&l, so the X turns into x and the run becomes l2x1S. A command
// of another group closes the first in upper case and writes its own prefix.
TEST(Pcl5CommandWriter, EscapesCombineWithinAGroup) {
  using W = CPcl5cPrinter;
  ExpectStreams({
      {"cursor move, both coordinates", [](W& w) { w.SetCursorPosition(100, 200); }, "\x1B*p100x200Y"},
      {"cursor move, y only",
       [](W& w) {
         w.SetCursorPosition(100, 200);
         // Closing the run here makes the second move start with a fresh prefix. Its x is still
         // cached as 100, so y alone is written.
         w.FlushTerminator();
         w.SetCursorPosition(100, 300);
       },
       "\x1B*p100x200Y\x1B*p300Y"},
      {"two groups in a row", [](W& w) {
         w.SetCopies(2);
         w.SetUnitsPerInch(600);
       },
       "\x1B&l2X\x1B&u600D"},
      {"copies then duplex", [](W& w) {
         w.SetCopies(2);
         w.SetDuplex(1);
       },
       "\x1B&l2x1S"},
      {"the same value twice", [](W& w) {
         w.SetCopies(2);
         w.SetCopies(2);
       },
       "\x1B&l2X"},
      {"the unset marker writes nothing, the next value writes", [](W& w) {
         // The unset marker writes no bytes but does replace the cached 5, so the second 5 counts
         // as a change. With the cache left alone the result would be a single 5U.
         w.SetLeftOffset(5);
         w.SetLeftOffset(pcl5::kUnset);
         w.SetLeftOffset(5);
       },
       "\x1B&l5u5U"},
      {"units 300 right after the reset", [](W& w) { w.SetUnitsPerInch(300); }, ""},
      {"negative value", [](W& w) { w.SetHmi(-12); }, "\x1B&k-12H"},
      {"an escape without value", [](W& w) {
         w.SetCompressionMethod(2);
         w.EndRasterGraphics();
       },
       "\x1B*b2M\x1B*rC"},
      {"font id and control: delete the first soft font", [](W& w) {
         CDownloadFont entry;
         w.DeleteSoftFont(&entry);
       },
       "\x1B*c16384d2F"},
  });
}

TEST(Pcl5CommandWriter, TheBufferGoesToTheJobAtTheEndOfEachSequence) {
  Rig rig;
  rig.w.SetCursorPosition(100, 200);
  EXPECT_EQ(rig.Sent(), "") << "the terminator is still pending";
  // The return value tells whether a terminator was pending: 1 here, 0 further down, where the
  // symbol set escape is already complete.
  EXPECT_EQ(rig.w.FlushTerminator(), 1);
  EXPECT_EQ(rig.Sent(), "\x1B*p100x200Y");
  EXPECT_EQ(rig.job.nWrites, 1);

  // Two groups: the first escape goes when the second begins.
  rig.Take();
  rig.w.SetCopies(3);
  rig.w.SetUnitsPerInch(600);
  EXPECT_EQ(rig.Sent(), "\x1B&l3X");
  // Coordinates are counted in units, so a remembered position means nothing after the change.
  // Unsetting it makes the next cursor move write its coordinates again.
  EXPECT_EQ(rig.w.m_ptCurrent.x, pcl5::kUnset) << "units change the position";

  // Nothing pending: FlushTerminator keeps the bytes held.
  rig.Take();
  // A symbol set number is 32 times the figure plus the letter's place after '@': 277 = 8 x 32 +
  // 21, and 64 + 21 is 'U', hence 8U.
  rig.w.SelectSymbolSet(277);
  rig.w.Put("ab", 2);
  EXPECT_EQ(rig.w.FlushTerminator(), 0);
  EXPECT_EQ(rig.Sent(), "\x1B(8U");
  rig.w.FlushBuffer();
  EXPECT_EQ(rig.Sent(), "\x1B(8Uab");
}

TEST(Pcl5CommandWriter, ALongCombinedRunIsHandedOverOnTheWayAndReadsTheSame) {
  Rig rig;
  std::string expected = "\x1B*c";
  // Ten values of ten digits with one letter each, after a prefix of three bytes, make 113 bytes.
  // That passes the buffer size in mid-run, and the split must not show in the joined output.
  const char terms[] = "ABKLXYABKL";
  for (int i = 0; i < 10; ++i) {
    rig.w.Escape(pcl5::kGroupStarC, 1000000000 + i, terms[i]);
    expected += std::to_string(1000000000 + i);
    expected += static_cast<char>(i == 9 ? terms[i] : terms[i] | 0x20);
    EXPECT_LE(rig.w.Buffered(), CPcl5Writer::kBufferSize);
  }
  rig.w.FlushTerminator();
  EXPECT_GT(rig.job.nWrites, 1) << "more than 64 bytes were held";
  EXPECT_EQ(Show(rig.job.Take()), Show(expected));
}

TEST(Pcl5CommandWriter, AnEscapeInHpglContextEndsTheCommandAndTheContextFirst) {
  Rig rig;
  rig.w.SelectPen(1);
  rig.w.SetCopies(3);
  // Sent shows what the job already has, while Take also brings out what the writer still holds.
  // That is why the exit from HP-GL/2 and the copies appear in the second check alone.
  EXPECT_EQ(Show(rig.Sent()), Show("\x1B%1BSP1;")) << "the ';' is handed over at once";
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BSP1;\x1B%1A\x1B&l3X"));
}

TEST(Pcl5CommandWriter, PrinterResetClearsJobWordsHpglInitKeepsThem) {
  Rig rig;
  rig.w.SetCopies(2);
  rig.w.SetDuplex(1);
  rig.w.SetUnitsPerInch(600);
  rig.Take();
  rig.w.InitializeHpgl();
  rig.w.SetCopies(2);
  rig.w.SetDuplex(1);
  rig.w.SetUnitsPerInch(600);
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BIN;\x1B%1A\x1B&u600D")) << "IN forgets the state words only";
  rig.w.ResetPrinter();
  rig.w.SetCopies(2);
  rig.w.SetDuplex(1);
  // The literal is split after \x1B because E is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(Show(rig.Take()), Show("\x1B" "E\x1B&l2x1S"));
}

TEST(Pcl5CommandWriter, PatternIds) {
  Rig rig;
  EXPECT_EQ(rig.w.GetPatternId(0), 0);
  // The numbers 0 and 100 come back as they are. From 101 on a number needs a download behind it,
  // and 0xFFFF means that none is defined.
  EXPECT_EQ(rig.w.GetPatternId(100), 100);
  EXPECT_EQ(rig.w.GetPatternId(101), 0xFFFF);
}

// ESC*c<id>g<count>W, the big-endian header (8 bytes below format 20, 12
// from it on), the data, ESC*c<id>G ESC*v4T.
TEST(Pcl5CommandWriter, PatternDownloadCountsTheHeaderItSends) {
  // One byte per row for 8 x 8 dots. The lengths are passed to the strings because the headers
  // below contain zero bytes, at which a plain literal would end.
  const std::string data8("\x81\x42\x24\x18\x18\x24\x42\x81", 8);
  struct PatternCase {
    const char* name;
    BYTE format;
    std::string expected;
  } cases[] = {
      {"format 0: count 16", 0,
       "\x1B*c1g16W" + std::string("\x00\x00\x01\x00\x00\x08\x00\x08", 8) + data8 + "\x1B*c1G\x1B*v4T"},
      {"format 20: count 20", 20,
       "\x1B*c1g20W" + std::string("\x14\x00\x01\x00\x00\x08\x00\x08\x01\x2C\x02\x58", 12) + data8 +
           "\x1B*c1G\x1B*v4T"},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The number set here is the caller's name for the next download. The printer knows the
    // pattern by its own id, 1, and GetPatternId maps one to the other.
    rig.w.SetPatternNumber(200);
    EXPECT_EQ(rig.w.DownloadUserPattern(c.format, 1, 8, 8, 300, 600, 8, reinterpret_cast<const BYTE*>(data8.data())), 1);
    EXPECT_EQ(Show(rig.Take()), Show(c.expected));
    EXPECT_EQ(rig.w.m_nPatternType, 4);
    EXPECT_EQ(rig.w.m_nPatternId, 1);
    EXPECT_EQ(rig.w.GetPatternId(200), 1);
    // The same pattern again: nothing is sent.
    rig.w.SetPatternNumber(201);
    // The pattern is found by its content, so number 201 is tied to id 1 as well. The call still
    // returns 1 because the pattern is usable.
    EXPECT_EQ(rig.w.DownloadUserPattern(c.format, 1, 8, 8, 300, 600, 8, reinterpret_cast<const BYTE*>(data8.data())), 1);
    EXPECT_EQ(rig.Take(), "");
    EXPECT_EQ(rig.w.GetPatternId(201), 1);
  }
}

// The count is 16 bits: a pattern whose header and data would pass it is
// not defined at all (the previous fill stays); one that just fits is.
TEST(Pcl5CommandWriter, APatternPastTheSixteenBitCountIsNotSent) {
  Rig rig;
  std::vector<BYTE> data(65527, 0x55);
  rig.w.SetPatternNumber(300);
  // 12 header bytes and 65524 of data make 65536, one more than the count can hold. Nothing may
  // change on this path: no bytes, no id for number 300, no pattern type.
  EXPECT_EQ(rig.w.DownloadUserPattern(20, 1, 64, 8191, 300, 300, 65524, data.data()), 0);
  EXPECT_EQ(rig.Take(), "");
  EXPECT_EQ(rig.w.GetPatternId(300), 0xFFFF);
  EXPECT_EQ(rig.w.m_nPatternType, pcl5::kUnset);

  // With the short header of 8 bytes, 65527 of data give exactly 65535, the largest count.
  EXPECT_EQ(rig.w.DownloadUserPattern(0, 1, 8, 65527, 0, 0, 65527, data.data()), 1);
  const std::string out = rig.Take();
  const std::string head = "\x1B*c1g65535W";
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << Show(out.substr(0, 20));
  EXPECT_EQ(out.size(), head.size() + 65535 + std::string("\x1B*c1G\x1B*v4T").size());
}

TEST(Pcl5CommandWriter, PatternHashAndCompare) {
  CPcl5cPrinter w;
  CDownloadPattern a;
  // The words are little-endian: 0xC8 is number 200, and 0x2C 0x01 and 0x58 0x02 are the
  // resolutions 300 and 600. The last two bytes are left zero.
  const BYTE header[14] = {0xC8, 0, 8, 0, 2, 0, 1, 20, 0x2C, 0x01, 0x58, 0x02};
  std::memcpy(a.header, header, sizeof header);
  a.chunks.push_back(std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x01, 0x80});
  // 8 ^ (20 << 8) ^ (2 << 16) ^ (1 << 24) ^ (300 << 4) ^ (600 << 20),
  // then byte 1: ^1, +1; byte 0x80: ^(0x80 << 7), +0x80.
  DWORD h = 8u ^ (20u << 8) ^ (2u << 16) ^ (1u << 24) ^ (300u << 4) ^ (600u << 20);
  h = (h ^ 1u) + 1u;
  h = (h ^ (0x80u << 7)) + 0x80u;
  EXPECT_EQ(w.HashPattern(&a), h);
  a.dwHash = h;
  CDownloadPattern b;
  std::memcpy(b.header, header, sizeof header);
  b.chunks = a.chunks;
  b.dwHash = h;
  EXPECT_TRUE(w.ComparePattern(&a, &b));
  b.header[0] = 0xC9;  // another number: still the same pattern
  EXPECT_TRUE(w.ComparePattern(&a, &b));
  // The stored hash of b is left equal to that of a, so the mismatch has to be found in the header
  // itself, not through the hash.
  b.header[8] = 0x2D;  // another x resolution
  EXPECT_FALSE(w.ComparePattern(&a, &b));
  // Restoring the resolution leaves the longer chunk as the one difference that can fail the last
  // comparison.
  b.header[8] = 0x2C;
  b.chunks[0].push_back(0);  // a byte more
  EXPECT_FALSE(w.ComparePattern(&a, &b));
}

TEST(Pcl5CommandWriter, DeletingTheWriterSendsNothing) {
  CTestPrintJob job;
  {
    // The inner scope destroys the writer before the check. The pending copies command and the
    // three raw bytes are dropped with it, and the job has to outlive the writer that points to
    // it.
    CPcl5cPrinter w(&job);
    w.ResetPrinter();
    job.Take();
    w.SetCopies(4);
    w.Put("xyz", 3);
  }
  EXPECT_EQ(job.output, "");
}

// Soft-font ids stay within 16384-32767; the id of a deleted font, or of
// one the cache no longer holds, is given again.
TEST(Pcl5CommandWriter, SoftFontIdsStayInRange) {
  CPcl5cPrinter w;
  CDownloadFont entry;
  // This hands out the whole range: 16384 + 16383 = 32767. The next request has to wrap round to
  // 16384, which is free because no font was ever put into the cache.
  for (DWORD id = 0; id < 16384; ++id) {
    entry.dwId = id;
    ASSERT_EQ(w.GetSoftFontId(&entry), 16384 + id);
  }
  entry.dwId = 16384;  // the cache holds none of the others
  EXPECT_EQ(w.GetSoftFontId(&entry), 16384);
  entry.dwId = 70000;
  EXPECT_EQ(w.GetSoftFontId(&entry), 16385);
  // Deleting frees 16385, so the next new font gets that id and not 16386.
  EXPECT_EQ(w.DeleteSoftFont(&entry), 1);
  entry.dwId = 70001;
  EXPECT_EQ(w.GetSoftFontId(&entry), 16385);
}

class CNamedFont : public cachetest::CFakeFont {
 public:
  CNamedFont(const char16_t* pszFamily, const char16_t* pszStyle) : cachetest::CFakeFont(7), family(pszFamily), style(pszStyle) {
    // The description points into this object's own strings, so a copy of the object would still
    // point at the strings of the first one.
    desc.pszFamilyName = family.data();
    desc.pszStyleName = style.data();
    desc.fPointSize = 12.5f;
  }
  std::u16string family;
  std::u16string style;
};

TEST(Pcl5CommandWriter, FontHash) {
  CPcl5cPrinter w;
  struct HashCase {
    const char* name;
    const char16_t* family;
    const char16_t* style;
    DWORD flags;
    FLOAT size;
    DWORD expected;
  } cases[] = {
      // ("Ar" ^ "al") ^ ("Bo" << 8) ^ (5 x 0x555 + 0x11110421)
      {"family and style", u"Arial", u"Bold", 0, 12.5f, 0x7E0F5CEAu},
      {"another size alike without bit 17", u"Arial", u"Bold", 0, 30.0f, 0x7E0F5CEAu},
      // ^ 12.5 x 600, m = 0x40 for bit 9
      {"size-specific bold", u"Arial", u"Bold", (1u << 17) | (1u << 9), 12.5f, 0x7E0C2B66u},
      {"names of two units or fewer", u"Ab", u"B", 0, 12.5f, 0x11110ECBu},
      {"device font: its number", u"Arial", u"Bold", 1u, 12.5f, 12u},
  };
  // Names of two units or fewer add their length but no characters: "Ab" gives 0x11110421 + 2 x
  // 0x555 = 0x11110ECB. The device number is set in each case, yet it counts only when bit 0 is
  // set.
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.name);
    CNamedFont font(c.family, c.style);
    font.desc.dwFlags = c.flags;
    font.desc.fPointSize = c.size;
    font.desc.dwDeviceFace = 12;
    EXPECT_EQ(w.HashFont(&font), c.expected);
  }
}

TEST(Pcl5CommandWriter, DeviceFontsCompareByNumberAndEscapement) {
  CPcl5cPrinter w;
  CNamedFont font(u"Courier", u"Regular");
  font.desc.dwFlags = 1;
  font.desc.dwDeviceFace = 4;
  font.desc.lEscapement = 900;
  CDownloadFont entry;
  entry.Refresh(font.desc);
  entry.dwHash = 4;
  EXPECT_TRUE(w.CompareFont(&entry, 4, &font));
  font.desc.lEscapement = 0;
  // The entry keeps the escapement it had at Refresh, so the turned font no longer matches until
  // the entry is refreshed.
  EXPECT_FALSE(w.CompareFont(&entry, 4, &font)) << "the same font turned another way";
  entry.Refresh(font.desc);
  EXPECT_TRUE(w.CompareFont(&entry, 4, &font));
  EXPECT_FALSE(w.CompareFont(&entry, 5, &font));
}

}  // namespace
