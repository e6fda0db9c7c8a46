// Images and raster patterns: the image operators' framing, and patterns
// collected in the pattern cache and sent once per session.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pclxl_test_support.h"

namespace {

// Resumes one character after each hit, so overlapping occurrences count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PclXlRaster, ImageOperators) {
  struct Case {
    const char* name;
    WORD width, height, destWidth, destHeight;
    std::string bytes;  // expected in the stream
    const char* line;   // expected in the listing
  };
  // The byte strings pin the length field that follows the ReadImage operator B1. 200 is C8 and
  // fits the one-byte form FB. 7000 x 10 = 70000 is 0x11170, which needs the four-byte form FA and
  // is stored low byte first as 70 11 01 00. The first case leaves the bytes empty and is judged
  // by its listing alone.
  const Case cases[] = {
      {"a destination of (0, 0) is sent as (1, 1)", 4, 1, 0, 0, "",
       "BeginImage ColorDepth=e8Bit ColorMapping=eDirectPixel SourceWidth=4 SourceHeight=1 DestinationSize=(1,1)\n"},
      {"a block of 200 bytes: one length byte", 200, 1, 200, 1, xltest::Bytes("B1 FB C8"),
       "ReadImage CompressMode=eNoCompression StartLine=0 BlockHeight=1 [data 200]\n"},
      {"a block of 70000 bytes: four length bytes", 7000, 10, 7000, 10, xltest::Bytes("B1 FA 70 11 01 00"),
       "ReadImage CompressMode=eNoCompression StartLine=0 BlockHeight=10 [data 70000]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::WriterRig rig;
    rig.OpenPage();
    CPclXLPrinter& w = rig.writer;
    w.SetColorSpace(1);
    w.SetCursor(10, 10);
    // At 8 bits a pixel takes one byte, so width times height is the block size.
    const std::string data(size_t{c.width} * c.height, '\x7F');
    EXPECT_EQ(w.BeginImage(2, 0, c.width, c.height, c.destWidth, c.destHeight), 1);
    EXPECT_EQ(w.ReadImage(0, 0, c.height, static_cast<DWORD>(data.size()), data.data()), 1);
    EXPECT_EQ(w.EndImage(), 1);
    // The image moves the printer's cursor where the writer cannot follow.
    EXPECT_EQ(w.m_nCurX, CPclXLPrinter::kUnknownPosition);
    // The page is closed before decoding, so that the strict decoder gets a finished stream.
    rig.ClosePage();
    pxldec::Result r;
    ASSERT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
    const std::string listing = pxldec::Listing(r);
    EXPECT_NE(listing.find(c.line), std::string::npos) << listing;
    if (!c.bytes.empty()) {
      EXPECT_NE(rig.job.output.find(c.bytes), std::string::npos);
    }
  }
}

// Pattern definitions: what reaches the printer for a run of tiles.
TEST(PclXlRaster, RasterPatterns) {
  const std::string tile("\x55\xAA", 2);       // 8 x 2 pixels, 1 bit
  const std::string other("\x0F\xF0", 2);
  const BYTE gray[2] = {0, 255};
  const BYTE inverse[2] = {255, 0};
  // Runs one whole begin, read, end sequence for an 8 x 2 tile. At 1 bit a row is a single byte,
  // so both rows fit the two-byte strings above. The number is the caller's own name for the
  // pattern. It need not be the id that appears in the stream.
  auto define = [](CPclXLPrinter& w, const std::string& bits, WORD number, BYTE mapping = 0, BYTE persistence = 2) {
    EXPECT_EQ(w.BeginRastPattern(0, mapping, 8, 2, 64, 64, number, persistence, 0), 1);
    EXPECT_EQ(w.ReadRastPattern(0, 0, 2, static_cast<DWORD>(bits.size()), bits.data()), 1);
    EXPECT_EQ(w.EndRastPattern(), 1);
  };
  struct Case {
    const char* name;
    std::function<void(xltest::WriterRig&)> calls;
    // Counted over the whole listing, so a tile sent a second time fails the case even when the
    // expected lines are all there.
    size_t definitions;       // BeginRastPattern ... EndRastPattern sequences
    std::vector<const char*> lines;  // expected in the listing, in this order
  };
  const Case cases[] = {
      {"two equal tiles under two numbers: one definition, both select it",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpace(1);
         // The caller's number 5 becomes id 1 in the stream, because ids follow the order of the
         // definitions sent.
         define(rig.writer, tile, 5);
         rig.writer.SetPatternBrush(5, 0, 0, 64, 64);
         rig.writer.PaintPath();
         // Same bits under number 6: nothing new is sent, and 6 is tied to id 1. The different
         // size given to the brush below goes into NewDestinationSize and needs no second
         // definition.
         define(rig.writer, tile, 6);
         rig.writer.SetPatternBrush(6, 0, 0, 32, 32);
       },
       1,
       {"BeginRastPattern ColorDepth=e1Bit ColorMapping=eDirectPixel SourceWidth=8 SourceHeight=2 "
        "DestinationSize=(64,64) PatternDefineID=1 PatternPersistence=eSessionPattern\n"
        "ReadRastPattern CompressMode=eNoCompression StartLine=0 BlockHeight=2 [data 2]\nEndRastPattern\n",
        "SetBrushSource PatternSelectID=1 PatternOrigin=(0,0) NewDestinationSize=(64,64)\n",
        "SetBrushSource PatternSelectID=1 PatternOrigin=(0,0) NewDestinationSize=(32,32)\n"}},
      {"two different tiles: two definitions",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpace(1);
         // Number 5 is never selected, yet two definitions are expected. A pattern is therefore
         // sent when it is closed and does not wait for a brush to use it.
         define(rig.writer, tile, 5);
         define(rig.writer, other, 6);
         rig.writer.SetPatternBrush(6, 0, 0, 64, 64);
       },
       2, {"PatternDefineID=2 ", "SetBrushSource PatternSelectID=2 "}},
      {"a persistence of 0 still defines a session pattern",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpace(1);
         // The last two arguments are mapping 0 and persistence 0. The listing must still show the
         // session value, since a cached id has to stay valid after the page ends.
         define(rig.writer, tile, 5, 0, 0);
       },
       1, {"PatternPersistence=eSessionPattern\n"}},
      {"indexed tiles under different palettes: both sent",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpacePalette(1, 2, gray);
         define(rig.writer, tile, 5, 1);
         // The tile bits stay the same and only the two grey entries swap, which inverts the
         // picture. The palette must therefore take part in the comparison for indexed pixels, or
         // the second tile would be drawn with the first one's colours.
         rig.writer.SetColorSpacePalette(1, 2, inverse);
         define(rig.writer, tile, 6, 1);
       },
       2, {"ColorMapping=eIndexedPixel", "PatternDefineID=2 "}},
      {"indexed tiles under the same palette: one",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpacePalette(1, 2, gray);
         define(rig.writer, tile, 5, 1);
         define(rig.writer, tile, 6, 1);
       },
       1, {"ColorMapping=eIndexedPixel"}},
      {"a tile of two blocks",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpace(1);
         CPclXLPrinter& w = rig.writer;
         w.BeginRastPattern(0, 0, 8, 2, 64, 64, 9, 2, 0);
         // Each block carries its own compression mode, start line and height. The first argument
         // is 0 here and 1 in the next call, and the listing has to show eNoCompression and then
         // eRLECompression. The single byte 0xAA is not a full RLE row; it is only passed through.
         w.ReadRastPattern(0, 0, 1, 1, "\x55");
         w.ReadRastPattern(1, 1, 1, 1, "\xAA");
         w.EndRastPattern();
       },
       1,
       {"ReadRastPattern CompressMode=eNoCompression StartLine=0 BlockHeight=1 [data 1]\n",
        "ReadRastPattern CompressMode=eRLECompression StartLine=1 BlockHeight=1 [data 1]\n"}},
      {"the same tile on the next page is not sent again",
       [&](xltest::WriterRig& rig) {
         rig.writer.SetColorSpace(1);
         define(rig.writer, tile, 5);
         // The page is changed on the writer itself, so the session stays open and the pattern
         // sent on the first page remains defined. Number 7 on the new page then resolves to id 1.
         rig.writer.EndPage(1);
         rig.writer.BeginPage(0, 1, 2, nullptr, -1, false, false);
         rig.writer.SetColorSpace(1);
         define(rig.writer, tile, 7);
         rig.writer.SetPatternBrush(7, 0, 0, 64, 64);
       },
       1, {"BeginPage", "SetBrushSource PatternSelectID=1 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::WriterRig rig;
    rig.OpenPage();
    c.calls(rig);
    rig.ClosePage();
    pxldec::Result r;
    ASSERT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
    const std::string listing = pxldec::Listing(r);
    EXPECT_EQ(Count(listing, "BeginRastPattern "), c.definitions) << listing;
    // Begin and end are counted separately, so a definition left open or closed twice shows up.
    EXPECT_EQ(Count(listing, "EndRastPattern\n"), c.definitions) << listing;
    size_t at = 0;
    for (const char* line : c.lines) {
      const size_t found = listing.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << "\n" << listing;
      // The next search starts just past this hit, which enforces the order and keeps one
      // occurrence from serving two entries. After a miss the position stays put, so the remaining
      // lines are still checked.
      if (found != std::string::npos) at = found + 1;
    }
  }
}

// Collecting a pattern writes nothing until it is closed; the cache keeps
// the 14-byte header with session persistence and the 12-byte block header.
TEST(PclXlRaster, PatternRecords) {
  xltest::WriterRig rig;
  rig.OpenPage();
  CPclXLPrinter& w = rig.writer;
  const size_t before = rig.job.output.size();
  // Number, width, height, depth, mapping and both destination sizes all differ from their
  // neighbours, so a swapped field changes the header. Persistence is passed as 0 on purpose.
  w.BeginRastPattern(1, 0, 8, 3, 100, 200, 0x1234, 0, 77);
  w.ReadRastPattern(3, 2, 1, 4, "\x01\x02\x03\x04");
  EXPECT_EQ(rig.job.output.size(), before);
  // EndRastPattern has not been called, so the record is still pending and can be inspected. The
  // fatal check protects the dereferences below.
  ASSERT_NE(w.m_pPendingPattern, nullptr);
  // Words are stored low byte first: 0x1234 as 34 12, then 8, 3, one byte each for depth 1 and
  // mapping 0, then 100 and 200. The 2 near the end replaces the persistence of 0 that was passed,
  // and the final argument 77 does not appear.
  const BYTE header[14] = {0x34, 0x12, 8, 0, 3, 0, 1, 0, 100, 0, 200, 0, 2, 0};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.m_pPendingPattern->header), 14),
            std::string(reinterpret_cast<const char*>(header), 14));
  ASSERT_EQ(w.m_pPendingPattern->chunks.size(), 1u);
  EXPECT_EQ(xltest::Hex(std::string(w.m_pPendingPattern->chunks[0].begin(), w.m_pPendingPattern->chunks[0].end())),
            "03 00 02 00 01 00 00 00 04 00 00 00 01 02 03 04");
  EXPECT_FALSE(w.m_pPendingPattern->bHasExtra);  // direct pixels carry no palette
}

}  // namespace
