// The two-page document with index tabs before pages 1 and 2 on a PCL XL
// printer in raster mode: every sheet goes as images, decoded and composed
// here, and the tab sheets' images carry the tab text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "print_command.h"
#include "stream_builder.h"
#include "zvgdi_test_support.h"

namespace {

constexpr char kTabs[] = "2;1,1,1,Intro|Part one;2,1,2,Results";

// The tab sheets' images carry the tab text's ink inside the
// tab of its position, past the base paper's printable width; the pages
// themselves stay white.
TEST(ZvGdiRasterTabSheets, TabSheetsCarryTheTabTextInTheirImages) {
  constexpr char kPrinter[] = "Index Tabs XL Raster";
  const zvgditest::OwnPrinter own(kPrinter);
  ASSERT_NO_FATAL_FAILURE(zvgditest::AddPrinterWithSettings(
      kPrinter,
      {"set", "pdl", "0", "set", "collate", "1,0,0", "set", "index-tab-text", "Arial,4,0,14,1,2,0,0.1", "set",
       "index-tabs", kTabs},
      {"--raster"}));
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 2;
  options.drawDemoPage = false;
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const std::string job(bytes.begin(), bytes.end());
  ASSERT_EQ(zvgdi::JobLanguage(job), "PCLXL");
  const size_t at = job.find(") HP-PCL XL");
  ASSERT_NE(at, std::string::npos);
  struct Ink {
    long n = 0, minX = 1L << 30, maxX = -1, minY = 1L << 30, maxY = -1;
    long width = 0;
    int images = 0;
  };
  std::vector<Ink> inks;
  std::string reason;
  ASSERT_TRUE(zvgdi::ComposePclXlPages(
      job.substr(at),
      [&](const zvgdi::PclXlPage& page) {
        Ink ink;
        ink.width = page.width, ink.images = page.images;
        for (long y = 0; y < page.height; ++y)
          for (long x = 0; x < page.width; ++x) {
            const unsigned char* p = &page.rgb[(static_cast<size_t>(y) * page.width + x) * 3];
            if (p[0] + p[1] + p[2] >= 3 * 128) continue;
            ++ink.n;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
          }
        inks.push_back(ink);
        return true;
      },
      &reason))
      << reason;
  ASSERT_EQ(inks.size(), 4u);
  EXPECT_EQ(inks[1].n, 0);
  EXPECT_EQ(inks[3].n, 0);
  // Letter-based stock at 600 dpi: the tabs 12.7 mm deep on the right edge
  // of the 9 inch wide sheet, 50.8 mm long each from 12.7 mm down; the base
  // paper's printable area ends 4.2 mm inside its 215.9 mm.
  const double px = 600 / 25.4;  // per millimetre
  const long baseRight = static_cast<long>((215.9 - 4.2) * px);
  for (int k : {0, 2}) {
    const Ink& ink = inks[k];
    const int position = k / 2;  // 0, 1
    SCOPED_TRACE("tab sheet " + std::to_string(k + 1));
    EXPECT_GE(ink.images, 1);
    ASSERT_GT(ink.n, 200);
    EXPECT_EQ(ink.width, static_cast<long>(228.6 * px + 0.5));
    EXPECT_GT(ink.minX, baseRight);
    EXPECT_GE(ink.minX, (228.6 - 12.7) * px - 4);
    EXPECT_LE(ink.maxX, 228.6 * px);
    // Centred across the tab: none of it cut at the base paper's edge.
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, (228.6 - 12.7 / 2) * px, 8);
    EXPECT_GE(ink.minY, (12.7 + 50.8 * position) * px - 4);
    EXPECT_LE(ink.maxY, (12.7 + 50.8 * (position + 1)) * px + 4);
  }
}

}  // namespace

namespace {

// A page of a custom media size (the tab stock's) composes at that size, in
// each of the size's units, turned for a landscape page.
TEST(ZvGdiComposedCustomMedia, PagesTakeTheirCustomSizeInEveryUnit) {
  struct Case {
    unsigned width, length, units;  // units: 0 inches, 1 mm, 2 tenths of a mm
    unsigned orientation;           // 0 portrait, 1 landscape
    long pageWidth, pageHeight;     // at 600 units an inch
  };
  const Case cases[] = {
      {9, 11, 0, 0, 5400, 6600},
      {230, 280, 1, 0, 5433, 6614},
      {2286, 2794, 2, 0, 5400, 6600},
      {2286, 2794, 2, 1, 6600, 5400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.length) + " units " + std::to_string(c.units));
    pxltest::Stream s;
    s.Open().Close();
    std::string stream = s.Str();
    // Letter portrait becomes the custom size in the case's orientation.
    const std::string letter("\xC0\x02\xF8\x25", 4), portrait("\xC0\x00\xF8\x28", 4);
    ASSERT_NE(stream.find(letter), std::string::npos);
    pxltest::Stream custom;
    custom.UInt16XY(0x2F, c.width, c.length).UByte(0x30, c.units);
    stream.replace(stream.find(letter), letter.size(), custom.Str());
    pxltest::Stream turned;
    turned.UByte(0x28, c.orientation);
    stream.replace(stream.find(portrait), portrait.size(), turned.Str());
    std::vector<std::pair<long, long>> sizes;
    std::string reason;
    ASSERT_TRUE(zvgdi::ComposePclXlPages(
        stream, [&](const zvgdi::PclXlPage& page) { return sizes.push_back({page.width, page.height}), true; },
        &reason))
        << reason;
    EXPECT_EQ(sizes, (std::vector<std::pair<long, long>>{{c.pageWidth, c.pageHeight}}));
  }
}

}  // namespace
