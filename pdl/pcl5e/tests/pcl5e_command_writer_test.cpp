// The monochrome writer where it differs from the colour one: one-bit
// patterns, the area fill id, the position after raster graphics, the page
// ends and the duplex mark, and the cached pen widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "pcl5_writer_rig.h"
#include "pdl/pcl5e/pcl5e_printer.h"

namespace {

using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5ePrinter>;
using W = CPcl5ePrinter;

using Case = pcl5test::StreamCase<W>;

void ExpectStreams(const std::vector<Case>& cases) { pcl5test::ExpectCaseStreams(cases, true); }

// An 8 by 8 box outline, one byte a row: full first and last rows, and only the two outer bits
// between.
const std::string kData8("\xFF\x81\x81\x81\x81\x81\x81\xFF", 8);
const BYTE* Data8() { return reinterpret_cast<const BYTE*>(kData8.data()); }

// Each case runs its calls on a writer and compares the whole stream. Neighbouring commands of one
// group are expected joined: the first ends in a small letter and only the last in a capital, as
// in c0p1P.
TEST(Pcl5eCommandWriter, Table) {
  ExpectStreams({
      {"solid fills write no id", [](W& w) {
         // The number is set to show that types 0 and 1 ignore it.
         w.SetPatternNumber(30);
         w.FillRectangle(0);
         w.FillRectangle(1);
       },
       "\x1B*c0p1P"},
      {"two patterned fills: the id once", [](W& w) {
         // The second fill finds id 30 already in the area fill cache and sends only its type.
         w.SetPatternNumber(30);
         w.FillRectangle(2);
         w.FillRectangle(2);
       },
       "\x1B*c30g2p2P"},
      {"a selection after a fill with another id, for the pattern selected: nothing", [](W& w) {
         // The fill with 40 changes the area fill id alone. The cached selection is still type 2
         // with id 30, so the last call has nothing to send.
         w.SetPatternNumber(30);
         w.SelectFillPattern(2);
         w.SetPatternNumber(40);
         w.FillRectangle(2);
         w.SetPatternNumber(30);
         w.SelectFillPattern(2);
       },
       "\x1B*c30G\x1B*v2T\x1B*c40g2P"},
      {"leaving HP-GL/2 makes the selection go again", [](W& w) {
         // SP enters HP-GL/2 and the copies command leaves it, which forgets the pattern ids. The
         // number is set a second time because it is forgotten as well.
         w.SetPatternNumber(30);
         w.SelectFillPattern(2);
         w.SelectPen(1);
         w.SetCopies(1);
         w.SetPatternNumber(30);
         w.SelectFillPattern(2);
       },
       "\x1B*c30G\x1B*v2T\x1B%1BSP1;\x1B%1A\x1B&l1X\x1B*c30G\x1B*v2T"},
      {"pen width 0.35 after the reset: nothing; 0.5 writes", [](W& w) {
         // 0.35 is the width the cache holds after a reset. Pen 1 then writes 0.5 once, while pen
         // 3, which has no cache entry, writes it twice.
         w.SetPenWidth(0.35f, 1);
         w.SetPenWidth(0.5f, 1);
         w.SetPenWidth(0.5f, 1);
         w.SetPenWidth(0.5f, 3);
         w.SetPenWidth(0.5f, 3);
       },
       "\x1B%1BPW0.500000,1PW0.500000,3PW0.500000,3;"},
      {"a one-bit pattern: format 20, count 20", [](W& w) {
         // Number 200 is sent as id 1. The count 20 is the 12 header bytes plus 8 rows; 14 hex is
         // the format, and 02 58 is 600 for each resolution. The second identical download adds
         // nothing to the stream.
         w.SetPatternNumber(200);
         w.DownloadUserPattern(8, 8, 600, 600, 8, Data8());
         w.DownloadUserPattern(8, 8, 600, 600, 8, Data8());
       },
       "\x1B*c1g20W" + std::string("\x14\x00\x01\x00\x00\x08\x00\x08\x02\x58\x02\x58", 12) + kData8 +
           "\x1B*c1G\x1B*v4T"},
      {"patterns that differ in their bytes go apart", [](W& w) {
         // The inverse of the box with the same size and resolutions, so only the data bytes can
         // tell the two patterns apart. They get the ids 1 and 2.
         const std::string other("\x00\x7E\x7E\x7E\x7E\x7E\x7E\x00", 8);
         w.SetPatternNumber(200);
         w.DownloadUserPattern(8, 8, 600, 600, 8, Data8());
         w.SetPatternNumber(201);
         w.DownloadUserPattern(8, 8, 600, 600, 8, reinterpret_cast<const BYTE*>(other.data()));
       },
       "\x1B*c1g20W" + std::string("\x14\x00\x01\x00\x00\x08\x00\x08\x02\x58\x02\x58", 12) + kData8 +
           "\x1B*c1G\x1B*v4T\x1B*c2g20W" + std::string("\x14\x00\x01\x00\x00\x08\x00\x08\x02\x58\x02\x58", 12) +
           std::string("\x00\x7E\x7E\x7E\x7E\x7E\x7E\x00", 8) + "\x1B*c2G\x1B*v4T"},
  });
}

TEST(Pcl5eCommandWriter, PatternHash) {
  CPcl5ePrinter w;
  CDownloadPattern p;
  // Low byte first: number 200, width 8, height 4, 300 and 600 dpi. The number is absent from the
  // expected hash.
  const BYTE header[14] = {0xC8, 0, 8, 0, 4, 0, 0x2C, 0x01, 0x58, 0x02};
  std::memcpy(p.header, header, sizeof header);
  // Twelve bytes of chunk header with the data length 1 at offset 8, then the one data byte.
  p.chunks.push_back(std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x03});
  // width ^ (x resolution << 8) ^ (height << 16) ^ (y resolution << 24), then the byte 3
  DWORD h = 8u ^ (300u << 8) ^ (4u << 16) ^ (600u << 24);
  h = (h ^ 3u) + 3u;
  EXPECT_EQ(w.HashPattern(&p), h);
}

TEST(Pcl5eCommandWriter, RasterGraphicsCarryThePositionOn) {
  Rig rig;
  rig.w.SetCursorPosition(50, 70);
  rig.w.SetRasterHeight(100);
  rig.w.StartRasterGraphics(1);
  rig.w.EndRasterGraphics();
  EXPECT_EQ(rig.w.m_ptCurrent.x, 50);
  // 70 plus the raster height of 100.
  EXPECT_EQ(rig.w.m_ptCurrent.y, 170);
  EXPECT_EQ(rig.w.m_nCompression, 0);
  // With no height known there is nothing to add, and y must stay.
  rig.w.SetRasterHeight(pcl5::kUnset);
  rig.w.EndRasterGraphics();
  EXPECT_EQ(rig.w.m_ptCurrent.y, 170);
}

// A second end of raster (the bound clip ends its raster twice) finds none
// open: the printer's cursor stays below the raster, and so does the
// writer's, so the next position that differs is written.
TEST(Pcl5eCommandWriter, AnEndWithNoRasterOpenKeepsThePosition) {
  Rig rig;
  rig.w.SetCursorPosition(50, 70);
  rig.w.SetRasterHeight(100);
  rig.w.StartRasterGraphics(1);
  rig.w.EndRasterGraphics();
  rig.w.EndRasterGraphics();
  EXPECT_EQ(rig.w.m_ptCurrent.y, 170);
  // The height of 100 is still cached, so a newly opened raster moves the position again, from 170
  // to 270.
  rig.w.StartRasterGraphics(1);
  rig.w.EndRasterGraphics();
  EXPECT_EQ(rig.w.m_ptCurrent.y, 270);
}

// The expected mark contains a zero byte, so its length of 33 is given; without it the string
// would end at that byte.
TEST(Pcl5eCommandWriter, ForgetPagePositionMarksDuplexSheets) {
  struct DuplexCase {
    const char* name;
    WORD duplex;
    std::string expected;
  } cases[] = {
      {"simplex", 1, ""},
      {"long edge", 2, std::string("\x1B*p500x500Y\x1B*r1s1T\x1B*r1A\x1B*b1W\0\x1B*rC", 33)},
      {"short edge", 3, std::string("\x1B*p500x500Y\x1B*r1s1T\x1B*r1A\x1B*b1W\0\x1B*rC", 33)},
  };
  for (const DuplexCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    PDMAIN main{};
    main.Duplex.wDuplex = c.duplex;
    rig.w.SetCursorPosition(1, 1);
    rig.w.SetRasterWidth(8);
    // Drops the output of the setup calls, so that only the mark is compared.
    rig.Take();
    rig.w.ForgetPagePosition(&main);
    EXPECT_EQ(Show(rig.Take()), Show(c.expected));
    EXPECT_EQ(rig.w.m_ptCurrent.x, pcl5::kUnset);
    EXPECT_EQ(rig.w.m_nRasterWidth, pcl5::kUnset);
  }
}

// The paper-size line only with comments, whatever the model says.
TEST(Pcl5eCommandWriter, PageEndsAskTheCommentsFlagOnly) {
  Rig rig;
  rig.UseModelWord214(1);
  rig.w.SetPatternNumber(30);
  // Gives the area fill id a value, so the later check proves that the page end cleared it.
  rig.w.FillRectangle(2);
  rig.Take();
  rig.w.EndPage(0, 1, 1, "A4");
  EXPECT_EQ(Show(rig.Take()), Show("\x0C"));
  EXPECT_EQ(rig.w.m_nAreaFillId, pcl5::kUnset);
  // The same call with the comments flag on: the paper size line and the page line with both
  // numbers now come before the form feed.
  rig.w.EndPage(1, 0, 2, "A4");
  EXPECT_EQ(rig.Take(), "!R! CMNT PaperSize=A4; EXIT;!R! CMNT Page=0,2; EXIT;\x0C");
}

}  // namespace
