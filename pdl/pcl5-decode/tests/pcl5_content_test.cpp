// Rasters, patterns and soft fonts rebuilt from their data: each row code,
// the adaptive blocks, y offsets, both character classes with continuation
// blocks, and the TrueType header's segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_streams.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

using pcl5test::Bytes;
using pcl5test::S;
using pcl5test::WithData;

std::vector<uint8_t> V(std::initializer_list<int> bytes) {
  std::vector<uint8_t> v;
  for (int b : bytes) v.push_back(static_cast<uint8_t>(b));
  return v;
}

TEST(Rasters, EveryRowCodeRebuildsItsRows) {
  const std::string stream = S("~*r16s7T~*r1A") +
                             WithData("~*b0m", 'W', Bytes({0xAA, 0x55})) +       // row 0: as it is
                             WithData("~*b1m", 'W', Bytes({1, 0xF0})) +          // row 1: F0 F0
                             WithData("~*b2m", 'W', Bytes({0xFF, 0xAB})) +       // row 2: AB AB
                             WithData("~*b3m", 'W', Bytes({0x01, 0x11})) +       // row 3: AB 11
                             WithData("~*b3m", 'W', "") +                         // row 4: the seed again
                             S("~*b2Y") +                                         // rows 5, 6: blank
                             WithData("~*b3m", 'W', Bytes({0x00, 0x77})) +       // row 7: 77 00 (seed cleared)
                             S("~*rC");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 1u);
  const pcl5dec::Raster& raster = r.rasters[0];
  EXPECT_EQ(raster.width, 16);
  EXPECT_EQ(raster.rowBytes, 2u);
  ASSERT_EQ(raster.height, 8);
  EXPECT_EQ(raster.rows, V({0xAA, 0x55, 0xF0, 0xF0, 0xAB, 0xAB, 0xAB, 0x11, 0xAB, 0x11, 0, 0, 0, 0, 0x77, 0}));
  EXPECT_EQ(raster.compressions, std::vector<int>({0, 1, 2, 3}));
  EXPECT_EQ(raster.transfers, 6);
}

TEST(Rasters, AdaptiveBlocksOfEveryCommand) {
  const std::string block = Bytes({0, 0, 2, 0xAA, 0xBB,   // unencoded
                                   5, 0, 2,               // the row twice more
                                   3, 0, 2, 0x01, 0xCC,   // delta: byte 1 replaced
                                   4, 0, 1,               // an empty row
                                   2, 0, 2, 0xFF, 0x0F,   // PackBits
                                   1, 0, 2, 0, 0x3C});    // run length
  const pcl5dec::Result r = pcl5dec::Decode(S("~*r16S~*r1A") + WithData("~*b5m", 'W', block) + S("~*rC"));
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 1u);
  EXPECT_EQ(r.rasters[0].rows, V({0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xCC, 0, 0, 0x0F, 0x0F, 0x3C, 0}));
}

TEST(Rasters, EndingWithCPutsRowsBackToUncompressedEndingWithBKeepsTheMethod) {
  // F5 FF is a PackBits run of twelve FF bytes, or two bytes as they are.
  const std::string packed = S("~*r16s1T~*r1A") + WithData("~*b2m", 'W', Bytes({0xFF, 0xAB}));
  const std::string next = S("~*r1A") + WithData("~*b", 'W', Bytes({0xFF, 0x12})) + S("~*rC");
  const pcl5dec::Result afterC = pcl5dec::Decode(packed + S("~*rC") + next);
  ASSERT_TRUE(afterC.ok) << afterC.error.offset << ": " << afterC.error.rule;
  ASSERT_EQ(afterC.rasters.size(), 2u);
  EXPECT_EQ(afterC.rasters[1].rows, V({0xFF, 0x12}));
  EXPECT_EQ(afterC.rasters[1].compressions, std::vector<int>({0}));
  const pcl5dec::Result afterB = pcl5dec::Decode(packed + S("~*rB") + next);
  ASSERT_TRUE(afterB.ok) << afterB.error.offset << ": " << afterB.error.rule;
  ASSERT_EQ(afterB.rasters.size(), 2u);
  EXPECT_EQ(afterB.rasters[1].rows, V({0x12, 0x12}));
}

TEST(Rasters, WithoutWidthTheWidestRowSetsIt) {
  // Another writer's form: no raster width, rows of their own lengths.
  const std::string stream = S("~*t300R~*r1A") + WithData("~*b2m", 'W', Bytes({0, 0xFF})) +
                             WithData("~*b2m", 'W', Bytes({2, 1, 2, 3})) + S("~*rB");
  const pcl5dec::Result r = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 1u);
  EXPECT_EQ(r.rasters[0].width, 24);
  EXPECT_EQ(r.rasters[0].resolution, 300);
  EXPECT_EQ(r.rasters[0].rows, V({0xFF, 0, 0, 1, 2, 3}));
}

TEST(Rasters, ColourByPixelAndByPlane) {
  // Direct by pixel, 8 bits a primary: 3 bytes a pixel.
  const std::string direct = WithData("~*v", 'W', Bytes({0, 3, 0, 8, 8, 8})) + S("~*r2S~*r1A") +
                             WithData("~*b0m", 'W', Bytes({255, 0, 0, 0, 0, 255})) + S("~*rC");
  pcl5dec::Result r = pcl5dec::Decode(direct);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 1u);
  EXPECT_EQ(r.rasters[0].bitsPerPixel, 24);
  EXPECT_EQ(r.rasters[0].rowBytes, 6u);
  // Indexed by plane, 2 bits an index: a V for the first plane, W for the last.
  const std::string planes = WithData("~*v", 'W', Bytes({0, 0, 2, 8, 8, 8})) + S("~*r8S~*r1A") +
                             WithData("~*b0m", 'v', Bytes({0xF0})) + WithData("", 'W', Bytes({0xCC})) + S("~*rC");
  r = pcl5dec::Decode(planes);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 1u);
  EXPECT_EQ(r.rasters[0].planes, 2);
  EXPECT_EQ(r.rasters[0].rows, V({0xF0, 0xCC}));
}

TEST(Rasters, ThePaletteInForceWithItsColourEntries) {
  // Indexed by pixel, 2 bits an index (colour space RGB): the default
  // entries black, red, green, yellow; entry 1 assigned grey, then the
  // palette copied to id 7, entry 1 assigned blue, and id 7 selected back.
  const std::string stream = WithData("~*v", 'W', Bytes({0, 1, 2, 8, 8, 8})) + S("~*v128a128b128c1I") +
                             S("~&p7i6C") + S("~*v0a0b255c1I") + S("~*r4S~*r1A") +
                             WithData("~*b0m", 'W', Bytes({0x1B})) + S("~*rC") + S("~&p7S~*r1A") +
                             WithData("~*b0m", 'W', Bytes({0x1B})) + S("~*rC");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 2u);
  EXPECT_EQ(r.rasters[0].palette, V({0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 0}));
  EXPECT_EQ(r.rasters[1].palette, V({0, 0, 0, 128, 128, 128, 0, 255, 0, 255, 255, 0}));
  // A new configuration starts from the default palette again.
  const pcl5dec::Result again = pcl5dec::Decode(stream + WithData("~*v", 'W', Bytes({0, 1, 1, 8, 8, 8})) +
                                                S("~*r1A") + WithData("~*b0m", 'W', Bytes({0x80})) + S("~*rC"));
  ASSERT_TRUE(again.ok) << again.error.rule;
  EXPECT_EQ(again.rasters.back().palette, V({0, 0, 0, 255, 255, 255}));
}

TEST(Patterns, FormatsAndTheirSizes) {
  // Format 0 (8-byte header), format 20 (12) in one bit, format 21 in
  // eight bits and format 20 direct: three bytes a pixel.
  const std::string stream =
      S("~*c7G") + WithData("~*c", 'W', Bytes({0, 0, 1, 0, 0, 2, 0, 9, 0xFF, 0x80, 0x00, 0x00})) +
      S("~*c8G") + WithData("~*c", 'W', Bytes({20, 0, 1, 0, 0, 1, 0, 16, 2, 88, 2, 88, 0x12, 0x34})) +
      S("~*c9G") + WithData("~*c", 'W', Bytes({21, 0, 8, 0, 0, 1, 0, 2, 1, 44, 1, 44, 3, 4})) +
      WithData("~*v", 'W', Bytes({0, 3, 0, 8, 8, 8})) + S("~*c10G") +
      WithData("~*c", 'W', Bytes({20, 0, 8, 0, 0, 1, 0, 1, 2, 88, 2, 88, 1, 2, 3}));
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.patterns.size(), 4u);
  EXPECT_EQ(r.patterns[0].id, 7);
  EXPECT_EQ(r.patterns[0].width, 9);
  EXPECT_EQ(r.patterns[0].height, 2);
  EXPECT_EQ(r.patterns[0].rowBytes, 2u);
  EXPECT_EQ(r.patterns[1].xResolution, 600);
  EXPECT_EQ(r.patterns[2].rowBytes, 2u);
  EXPECT_TRUE(r.patterns[3].direct);
  EXPECT_EQ(r.patterns[3].data, Bytes({1, 2, 3}));
  EXPECT_EQ(pcl5dec::ContentListing(r),
            "pattern 7 at 5: format 0, 9 x 2, 1 bits\n"
            "pattern 8 at 28: format 20, 16 x 1, 1 bits, 600 x 600 dpi\n"
            "pattern 9 at 53: format 21, 2 x 1, 8 bits, 300 x 300 dpi\n"
            "pattern 10 at 90: format 20, 1 x 1, 8 bits direct, 600 x 600 dpi\n");
}

TEST(Fonts, BitmapClassesAndContinuation) {
  // Class 2: a 10-dot row used twice (repeat 1), then white 2, black 3, white 5.
  std::string class2 = pcl5test::Format4(10, 3, Bytes({1, 0, 10, 0, 2, 3, 5}));
  class2[3] = 2;
  // A class 1 character of 16 + 100 x 400 bytes in two blocks: 32767,
  // then the format, continuation 1 and the rest.
  std::string rows;
  for (int y = 0; y < 400; ++y) rows += std::string(100, static_cast<char>(y));
  const std::string big = pcl5test::Format4(800, 400, rows);
  const std::string second = Bytes({4, 1}) + big.substr(32767);
  EXPECT_EQ(second.size(), 40016u - 32767u + 2u);
  const std::string stream = S("~*c16384D") + WithData("~)s", 'W', pcl5test::BitmapHeader(600)) + S("~*c16384d65E") +
                             WithData("~(s", 'W', class2) + S("~*c66E") + WithData("~(s", 'W', big.substr(0, 32767)) +
                             S("~*c66E") + WithData("~(s", 'W', second) + S("~(16384X");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.fonts.size(), 1u);
  const pcl5dec::SoftFont& f = r.fonts[0];
  EXPECT_EQ(f.id, 16384);
  EXPECT_EQ(f.technology, 254);
  EXPECT_EQ(f.xResolution, 600);
  ASSERT_EQ(f.chars.size(), 2u);
  EXPECT_EQ(f.chars[0].bits, Bytes({0xFF, 0xC0, 0xFF, 0xC0, 0x38, 0x00}));
  EXPECT_EQ(f.chars[1].blocks, 2);
  EXPECT_EQ(f.chars[1].bits, rows);
  EXPECT_EQ(pcl5dec::ContentListing(r).substr(0, 16), "font 16384 at 9:");
}

TEST(Fonts, TrueTypeHeaderAndCharacters) {
  const std::string stream = S("~*c16385D") +
                             WithData("~)s", 'W', pcl5test::TrueTypeHeader({{"head", std::string(54, 'h')}, {"cvt ", "ab"}})) +
                             S("~*c16385d65E") + WithData("~(s", 'W', pcl5test::Format15(7, "glyf")) + S("~*c65535E") +
                             WithData("~(s", 'W', pcl5test::Format15(9, ""));
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.fonts.size(), 1u);
  const pcl5dec::SoftFont& f = r.fonts[0];
  EXPECT_EQ(f.technology, 1);
  EXPECT_EQ(f.numTables, 8);
  ASSERT_EQ(f.tables.size(), 8u);
  EXPECT_EQ(f.tables[0].tag, "head");
  EXPECT_EQ(f.tables[0].offset, 140u);
  EXPECT_EQ(f.tables[1].offset, 196u);
  EXPECT_EQ(f.tables[7].tag, "gdir");
  ASSERT_EQ(f.chars.size(), 2u);
  EXPECT_EQ(f.chars[0].glyphId, 7);
  EXPECT_EQ(f.chars[0].glyph, "glyf");
  EXPECT_EQ(f.chars[1].code, 65535);
}

}  // namespace

namespace {

TEST(Limits, LenientPatternCutShortKeepsTheRowsItHas) {
  // 65535 x 65535 pixels announced, two rows of 8192 bytes sent: leniently
  // the pattern holds those rows, nothing more is made.
  const std::string data = pcl5test::Bytes({0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}) + std::string(2 * 8192, '\x01');
  const pcl5dec::Result r = pcl5dec::Decode(pcl5test::WithData("~*c", 'W', data), pcl5dec::Mode::kLenient);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.patterns.size(), 1u);
  EXPECT_EQ(r.patterns[0].height, 2);
  EXPECT_EQ(r.patterns[0].data.size(), 2u * 8192u);
  EXPECT_FALSE(pcl5dec::Decode(pcl5test::WithData("~*c", 'W', data)).ok);
}

TEST(Limits, CharacterBitmapsBeyondTheLimitAreRefused) {
  // 65535 x 65535 dots of class 2 would rebuild 512 MB from a few bytes.
  std::string c = pcl5test::Format4(65535, 65535, pcl5test::Bytes({255, 0, 255}));
  c[3] = 2;
  const std::string stream = pcl5test::S("~*c1D") + pcl5test::WithData("~)s", 'W', pcl5test::BitmapHeader()) +
                             pcl5test::S("~*c65E") + pcl5test::WithData("~(s", 'W', c);
  for (auto mode : {pcl5dec::Mode::kStrict, pcl5dec::Mode::kLenient}) {
    const pcl5dec::Result r = pcl5dec::Decode(stream, mode);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.rule.find("beyond the size limit"), std::string::npos) << r.error.rule;
  }
}

TEST(Limits, PatternsOfUndefinedPixelSizesPaintTheirColour) {
  // Leniently read, a pattern of 0 bits a pixel holds no bytes; a fill
  // with it paints solid instead of reading past the pattern.
  const std::string stream = pcl5test::S("~*c7G") + pcl5test::WithData("~*c", 'W', pcl5test::Bytes({1, 0, 0, 0, 0, 8, 0, 8})) +
                             pcl5test::S("~*c10a10b7g4P\f");
  const pcl5dec::Result r = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
  ASSERT_TRUE(r.ok) << r.error.rule;
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  pcl5dec::RenderOptions options;
  options.view = pcl5dec::RenderOptions::View::kFrame;
  ASSERT_TRUE(pcl5dec::RenderPages(r, stream, &pages, &why, options)) << why;
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Pixel(5, 5)[0], 0);
}

}  // namespace
