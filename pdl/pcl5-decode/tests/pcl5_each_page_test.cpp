// Reading a stream a page at a time: each page is handed on alone with the
// items read since the page before, soft fonts and patterns defined on an
// earlier page still serve later ones, the pages drawn that way are the
// pages of the stream decoded whole, and a fault ends the reading after the
// pages before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_streams.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

using pcl5test::Bytes;
using pcl5test::S;
using pcl5test::WithData;

// Four pages: a soft font (id 5, an 8 x 8 black "A") and a user pattern
// (id 7, its first row black) defined on page 1 and used on pages 3 and 2;
// a raster on page 2; an HP-GL/2 stroke on page 4. The PJL line sets the
// resolution.
std::string FourPages() {
  const std::string pattern = Bytes({0, 0, 1, 0, 0, 8, 0, 8, 0xFF, 0, 0, 0, 0, 0, 0, 0});
  return S("~%-12345X@PJL SET RESOLUTION=300\r\n@PJL ENTER LANGUAGE=PCL\r\n~E~&u300D") +
         S("~*c5D") + WithData("~)s", 'W', pcl5test::BitmapHeader(300)) + S("~*c5d65E") +
         WithData("~(s", 'W', pcl5test::Format4(8, 8, std::string(8, '\xFF'))) + S("~*c7G") +
         WithData("~*c", 'W', pattern) + S("~*p100x100Y~*c10a10b0P\f") +
         S("~*p200x0Y~*c64a64b7g4P~*p300x300Y~*t300R~*r8S~*r1A") + WithData("~*b0m", 'W', Bytes({0xF0})) +
         S("~*rC\f") + S("~(5X~*p400x400YA\f") + S("~%1BIN;SP1;PA0,0;PD400,400;PU;~%1A\f~%-12345X");
}

bool SamePixels(const pcl5dec::PageBitmap& a, const pcl5dec::PageBitmap& b) {
  return a.index == b.index && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

TEST(EachPage, EveryPageIsHandedOnAloneWithFontsAndPatternsKept) {
  const std::string stream = FourPages();
  const pcl5dec::Result whole = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
  ASSERT_TRUE(whole.ok) << whole.error.offset << ": " << whole.error.rule;
  ASSERT_EQ(whole.pages.size(), 4u);
  std::vector<int> indexes;
  size_t items = 0, rasters = 0;
  const pcl5dec::Result rest = pcl5dec::DecodeEachPage(
      reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
      [&](const pcl5dec::Result& page) {
        EXPECT_EQ(page.pages.size(), 1u);
        if (page.pages.empty()) return false;
        const pcl5dec::PageSummary& p = page.pages[0];
        indexes.push_back(p.index);
        EXPECT_LE(p.endItem, page.items.size());
        EXPECT_EQ(p.endItem - p.firstItem, whole.pages[static_cast<size_t>(p.index - 1)].endItem -
                                               whole.pages[static_cast<size_t>(p.index - 1)].firstItem);
        EXPECT_EQ(page.resolution, 300);
        EXPECT_EQ(page.fonts.size(), 1u);
        EXPECT_EQ(page.patterns.size(), 1u);
        for (const pcl5dec::Raster& r : page.rasters) EXPECT_EQ(r.page, p.index);
        items += page.items.size();
        rasters += page.rasters.size();
        return true;
      },
      pcl5dec::Mode::kLenient);
  ASSERT_TRUE(rest.ok) << rest.error.offset << ": " << rest.error.rule;
  EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 4}));
  // What came after the last page (the closing exit) is all that is left.
  EXPECT_TRUE(rest.pages.empty());
  EXPECT_TRUE(rest.rasters.empty());
  EXPECT_EQ(items + rest.items.size(), whole.items.size());
  EXPECT_EQ(rasters, whole.rasters.size());
  EXPECT_EQ(rest.fonts.size(), 1u);
}

TEST(EachPage, PagesDrawnAPageAtATimeAreTheWholeStreamsPages) {
  const std::string stream = FourPages();
  const pcl5dec::Result whole = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
  ASSERT_TRUE(whole.ok);
  for (const auto view : {pcl5dec::RenderOptions::View::kPaper, pcl5dec::RenderOptions::View::kFrame}) {
    pcl5dec::RenderOptions options;
    options.view = view;
    std::vector<pcl5dec::PageBitmap> expected, got;
    std::string why;
    ASSERT_TRUE(pcl5dec::RenderPages(whole, stream, &expected, &why, options)) << why;
    ASSERT_TRUE(pcl5dec::DecodeAndRenderEachPage(
        stream,
        [&](pcl5dec::PageBitmap& page) {
          got.push_back(std::move(page));
          return true;
        },
        &why, options, pcl5dec::Mode::kLenient))
        << why;
    ASSERT_EQ(got.size(), 4u);
    ASSERT_EQ(expected.size(), 4u);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(SamePixels(got[i], expected[i])) << "page " << i + 1;
      EXPECT_GT(got[i].Inked(), 0) << "page " << i + 1;
    }
  }
}

TEST(EachPage, AFaultEndsTheReadingAfterThePagesBeforeIt) {
  // Strict: a unit of measure no printer takes, on the third page.
  const std::string stream = S("~E~&u300D~*c10a10b0P\f~*c10a10b0P\f~&u123D~*c10a10b0P\f");
  const pcl5dec::Result whole = pcl5dec::Decode(stream);
  ASSERT_FALSE(whole.ok);
  int handed = 0;
  std::string why;
  EXPECT_FALSE(pcl5dec::DecodeAndRenderEachPage(
      stream,
      [&](pcl5dec::PageBitmap&) {
        ++handed;
        return true;
      },
      &why));
  EXPECT_EQ(handed, 2);
  EXPECT_NE(why.find("does not decode (at byte " + std::to_string(whole.error.offset) + ": " + whole.error.rule),
            std::string::npos)
      << why;
  // The same fault read a page at a time.
  const pcl5dec::Result rest = pcl5dec::DecodeEachPage(
      reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), [](const pcl5dec::Result&) { return true; });
  EXPECT_FALSE(rest.ok);
  EXPECT_EQ(rest.error.offset, whole.error.offset);
  EXPECT_EQ(rest.error.rule, whole.error.rule);
}

TEST(EachPage, AHandlerThatSaysNoStopsTheReading) {
  const std::string stream = S("~E~*c10a10b0P\f~*c10a10b0P\f~*c10a10b0P\f");
  int handed = 0;
  std::string why = "unchanged";
  EXPECT_FALSE(pcl5dec::DecodeAndRenderEachPage(
      stream,
      [&](pcl5dec::PageBitmap&) {
        ++handed;
        return false;
      },
      &why));
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(why, "unchanged");
  int seen = 0;
  const pcl5dec::Result rest = pcl5dec::DecodeEachPage(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
                                                       [&](const pcl5dec::Result&) { return ++seen < 2; });
  EXPECT_TRUE(rest.ok);
  EXPECT_EQ(seen, 2);
}

}  // namespace
