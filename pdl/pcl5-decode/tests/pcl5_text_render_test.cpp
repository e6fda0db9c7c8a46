// Text on the page bitmaps: resident fonts drawn in a stand-in Liberation
// face chosen by spacing, weight and posture and sized by height or pitch,
// noted on the page; a font id naming no font draws nothing; text inside
// HP-GL/2 labels is not PCL text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

const std::string kEsc = "\x1B";

std::string Job(const std::string& body) {
  return kEsc + "%-12345X@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=PCL\r\n" + kEsc + "E" + kEsc + "&u600D" + body +
         "\x0C" + kEsc + "%-12345X";
}

double InkIn(const pcl5dec::PageBitmap& page, long x0, long y0, long x1, long y1) {
  long inked = 0, all = 0;
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x, ++all) {
      const uint8_t* p = page.Pixel(x, y);
      inked += (p[0] != 255 || p[1] != 255 || p[2] != 255) ? 1 : 0;
    }
  return all ? static_cast<double>(inked) / all : 0;
}

// The one page a job's stream renders to (leniently decoded).
::testing::AssertionResult RenderOnePage(const std::string& job, pcl5dec::PageBitmap* pPage) {
  const pcl5dec::Result r = pcl5dec::Decode(job, pcl5dec::Mode::kLenient);
  if (!r.ok) return ::testing::AssertionFailure() << "decode: " << r.error.rule;
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  pcl5dec::RenderOptions options;
  options.view = pcl5dec::RenderOptions::View::kFrame;
  if (!pcl5dec::RenderPages(r, job, &pages, &why, options)) return ::testing::AssertionFailure() << "render: " << why;
  if (pages.size() != 1) return ::testing::AssertionFailure() << pages.size() << " pages";
  *pPage = std::move(pages[0]);
  return ::testing::AssertionSuccess();
}

TEST(Pcl5TextRender, ResidentFontsInStandInFaces) {
  const struct {
    const char* name;
    std::string select;
    const char* note;
    long emDots;  // of the face's size at 600 dpi
  } cases[] = {
      {"proportional bold 24 pt", "(s1p24v0s3b16602T", "stand-in Liberation Sans Bold 24.0 pt for typeface 16602", 200},
      {"fixed 10 pitch: 12 pt", "(s0p10h0s0b4099T", "stand-in Liberation Mono 12.0 pt for typeface 4099", 100},
      {"Times italic 18 pt", "(s1p18v1s0b4101T", "stand-in Liberation Serif Italic 18.0 pt for typeface 4101", 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = Job(kEsc + "*p300x600Y" + kEsc + c.select + "HHHH");
    pcl5dec::PageBitmap page;
    ASSERT_TRUE(RenderOnePage(job, &page));
    ASSERT_EQ(page.notes.size(), 1u);
    EXPECT_EQ(page.notes[0], std::string(c.note) + " at (300, 600)");
    // Capitals stand on the baseline and reach about 0.6 em above it.
    EXPECT_GT(InkIn(page, 300, 600 - c.emDots / 2, 300 + c.emDots, 600), 0.1);
    EXPECT_EQ(InkIn(page, 290, 600 - 2 * c.emDots, 300 + 5 * c.emDots, 600 - c.emDots), 0.0);
    EXPECT_EQ(InkIn(page, 290, 610, 300 + 5 * c.emDots, 700), 0.0);
  }
}

// Each character is drawn as it is drawn alone, whatever characters of the
// face, sizes and directions came before it on the page.
TEST(Pcl5TextRender, ACharacterLooksTheSameAfterOthers) {
  const struct {
    std::string text;
    long baseline;
  } parts[] = {
      {kEsc + "*p300x600Y" + kEsc + "(s1p24v0s3b16602TH", 600},
      {kEsc + "*p300x1200Y" + kEsc + "(s1p12v0s3b16602TH", 1200},
      {kEsc + "*p300x1800Y" + kEsc + "(s1p24v0s3b16602TI", 1800},
      {kEsc + "*p300x2400Y" + kEsc + "(s1p24v0s3b16602TH", 2400},
  };
  std::string all;
  for (const auto& part : parts) all += part.text;
  pcl5dec::PageBitmap together;
  ASSERT_TRUE(RenderOnePage(Job(all), &together));
  for (const auto& part : parts) {
    SCOPED_TRACE(part.baseline);
    pcl5dec::PageBitmap alone;
    ASSERT_TRUE(RenderOnePage(Job(part.text), &alone));
    EXPECT_GT(InkIn(alone, 290, part.baseline - 250, 600, part.baseline + 60), 0.01);
    long differing = 0;
    for (long y = part.baseline - 250; y < part.baseline + 60; ++y)
      for (long x = 290; x < 600; ++x) {
        const uint8_t* a = alone.Pixel(x, y);
        const uint8_t* b = together.Pixel(x, y);
        differing += (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ? 1 : 0;
      }
    EXPECT_EQ(differing, 0);
  }
}

TEST(Pcl5TextRender, FontIdWithoutFontDrawsNothing) {
  const std::string job = Job(kEsc + "*p300x600Y" + kEsc + "(77X" + "HHHH");
  pcl5dec::PageBitmap page;
  ASSERT_TRUE(RenderOnePage(job, &page));
  EXPECT_EQ(page.Inked(), 0.0);
  EXPECT_TRUE(page.notes.empty());
}

}  // namespace

namespace {

// HP-GL/2 labels in a stand-in face at the pen, along the label direction;
// one inch from the frame's lower-left corner is (600, 6000) on a letter
// page at 600 dpi.
TEST(Pcl5TextRender, LabelsAlongTheirDirection) {
  const struct {
    const char* name;
    const char* direction;
    std::vector<long> inked;  // a box that holds ink
    std::vector<long> blank;  // a box that holds none
    const char* note;
  } cases[] = {
      {"upright", "DI1,0;", {600, 5840, 1000, 6000}, {600, 5600, 1200, 5800},
       "stand-in Liberation Sans 24.0 pt for label typeface 16602 at (600, 6000), 0 degrees"},
      {"turned a quarter", "DI0,1;", {440, 5600, 600, 6000}, {620, 5400, 900, 6000},
       "stand-in Liberation Sans 24.0 pt for label typeface 16602 at (600, 6000), 90 degrees"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = Job(kEsc + "%0BIN;SD1,277,2,1,4,24,5,0,6,0,7,16602;" + c.direction + "PA1016,1016;LBHHHH\x03;" +
                                kEsc + "%0A");
    pcl5dec::PageBitmap page;
    ASSERT_TRUE(RenderOnePage(job, &page));
    ASSERT_EQ(page.notes.size(), 1u);
    EXPECT_EQ(page.notes[0], c.note);
    EXPECT_GT(InkIn(page, c.inked[0], c.inked[1], c.inked[2], c.inked[3]), 0.05);
    EXPECT_EQ(InkIn(page, c.blank[0], c.blank[1], c.blank[2], c.blank[3]), 0.0);
  }
}

// Character fill modes 2 and 3 fill labels with the fill type (here a
// shading of 0 %: nothing inked); mode 0 and IN's default draw them in the
// pen.
TEST(Pcl5TextRender, CharacterFillFillsLabelsWithTheFillType) {
  const struct {
    const char* name;
    const char* fill;
    bool inked;
  } cases[] = {
      {"no CF", "", true},
      {"CF0", "CF0;", true},
      {"CF2", "CF2;", false},
      {"CF3", "CF3;", false},
      {"CF2 forgotten by IN", "CF2;IN;FT10,0;", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = Job(kEsc + "%0BIN;FT10,0;" + c.fill + "SD1,277,2,1,4,24,5,0,6,0,7,16602;" +
                                "PA1016,1016;LBHHHH\x03;" + kEsc + "%0A");
    pcl5dec::PageBitmap page;
    ASSERT_TRUE(RenderOnePage(job, &page));
    const double ink = InkIn(page, 600, 5840, 1000, 6000);
    if (c.inked) EXPECT_GT(ink, 0.05);
    else EXPECT_EQ(ink, 0.0);
  }
}

}  // namespace
