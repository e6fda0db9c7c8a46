// Page bitmaps of small fills, strokes and rasters whose pixels are known:
// positions in the units of measure, the fill types and patterns, HP-GL/2
// in the picture frame the driver sets up, ROP3, transparency and colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_streams.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

using pcl5test::Bytes;
using pcl5test::S;
using pcl5test::WithData;

std::vector<pcl5dec::PageBitmap> Pages(const std::string& stream, int resolution = 300) {
  const pcl5dec::Result r = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  pcl5dec::RenderOptions options;
  options.view = pcl5dec::RenderOptions::View::kFrame;
  options.resolution = resolution;
  EXPECT_TRUE(pcl5dec::RenderPages(r, stream, &pages, &why, options)) << why;
  return pages;
}

bool Black(const pcl5dec::PageBitmap& p, long x, long y) {
  const uint8_t* c = p.Pixel(x, y);
  return c[0] == 0 && c[1] == 0 && c[2] == 0;
}

bool White(const pcl5dec::PageBitmap& p, long x, long y) {
  const uint8_t* c = p.Pixel(x, y);
  return c[0] == 255 && c[1] == 255 && c[2] == 255;
}

long Count(const pcl5dec::PageBitmap& p, long x0, long y0, long x1, long y1) {
  long n = 0;
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) n += Black(p, x, y) ? 1 : 0;
  return n;
}

TEST(PageBitmaps, RectangleAtTheCursorInUnitsOfMeasure) {
  // 600 units an inch on a 300-dpi page: the cursor 20, 40 is dot 10, 20;
  // 10 x 6 units are 5 x 3 dots.
  const auto pages = Pages(S("~E~&l2A~&u600D~*p20x40Y~*c10a6b0P\f"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(p.width, 2550);
  EXPECT_EQ(p.height, 3300);
  EXPECT_EQ(Count(p, 0, 0, 100, 100), 15);
  EXPECT_TRUE(Black(p, 10, 20));
  EXPECT_TRUE(Black(p, 14, 22));
  EXPECT_TRUE(White(p, 15, 20));
  EXPECT_TRUE(White(p, 10, 23));
  EXPECT_NEAR(p.Inked(), 15.0 / (2550.0 * 3300.0), 1e-12);
}

TEST(PageBitmaps, FillTypesShadingHatchUserAndErase) {
  const std::string pattern = Bytes({0, 0, 1, 0, 0, 8, 0, 8, 0xFF, 0, 0, 0, 0, 0, 0, 0});
  const auto pages = Pages(S("~E~*p0x0Y~*c64a64b100g2P") +          // shading 100: black
                           S("~*p16x16Y~*c8a8b1P") +                  // erase: white
                           S("~*p100x0Y~*c64a64b1g3P") +                    // cross-hatch 1: horizontal lines
                           S("~*c5G") + WithData("~*c", 'W', pattern) + S("~*p200x0Y~*c64a64b5g4P") +  // user pattern
                           S("~*p300x0Y~*c0g2P\f"));                  // shading 0: nothing
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(Count(p, 0, 0, 64, 64), 64 * 64 - 64);
  EXPECT_TRUE(White(p, 16, 16));
  // Horizontal cross-hatch: a row in sixteen, the 64 dots of each.
  EXPECT_EQ(Count(p, 100, 0, 164, 64), 4 * 64);
  EXPECT_TRUE(Black(p, 100, 0));
  EXPECT_TRUE(Black(p, 100, 16));
  EXPECT_TRUE(White(p, 100, 1));
  // The user pattern's first row of eight: rows 0, 8, 16 ... of the fill.
  EXPECT_EQ(Count(p, 200, 0, 264, 64), 8 * 64);
  EXPECT_TRUE(Black(p, 200, 8));
  EXPECT_TRUE(White(p, 200, 9));
  EXPECT_EQ(Count(p, 300, 0, 364, 64), 0);
}

TEST(PageBitmaps, Rop3AndTransparency) {
  // A black rectangle; the same rectangle again in ROP 0x55 (the
  // destination inverted) clears it. A raster of a white and a black pixel: the
  // white one leaves the page under source transparency and paints white
  // when the source is opaque.
  const std::string raster = S("~*t300R~*r2S~*r1A") + WithData("~*b0m", 'W', Bytes({0x40})) + S("~*rC");
  const auto pages = Pages(S("~E~*p0x0Y~*c10a10b0P~*l85O~*c0P~*l252O") + S("~*p50x50Y~*c10a10b0P") + S("~*p50x50Y~*v0N") + raster +
                           S("~*p60x50Y~*c10a10b0P~*p60x50Y~*v1N") + raster + S("\f"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(Count(p, 0, 0, 10, 10), 0);
  EXPECT_TRUE(Black(p, 50, 50));   // transparent white source pixel
  EXPECT_TRUE(Black(p, 51, 50));
  EXPECT_TRUE(White(p, 60, 50));   // opaque white source pixel
  EXPECT_TRUE(Black(p, 61, 50));
}

TEST(PageBitmaps, RastersAtTheCursorAndScaled) {
  // 75 dpi by default: each raster pixel is 4 x 4 dots at 300 dpi. A
  // scaled raster (start mode 3) fills its destination: 720 decipoints are
  // an inch, 300 dots.
  const auto pages = Pages(S("~E~*p100x100Y~*r8S~*r1A") + WithData("~*b0m", 'W', Bytes({0x81})) + S("~*rC") +
                           S("~*p0x400Y~*r2s1T~*t720h720V~*r3A") + WithData("~*b0m", 'W', Bytes({0x80})) + S("~*rC\f"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(Count(p, 100, 100, 132, 104), 2 * 16);
  EXPECT_TRUE(Black(p, 103, 103));
  EXPECT_TRUE(White(p, 104, 100));
  EXPECT_TRUE(Black(p, 128, 100));
  EXPECT_TRUE(White(p, 100, 104));
  EXPECT_EQ(Count(p, 0, 400, 300, 700), 150 * 300);
  EXPECT_TRUE(Black(p, 149, 699));
  EXPECT_TRUE(White(p, 150, 400));
}

TEST(PageBitmaps, ColourThroughImageDataAndPalette) {
  // Indexed by pixel, one bit: entry 1 assigned red, selected as the
  // foreground colour of a solid fill; with entry 0 (black) as the
  // foreground a two-pixel raster paints entry 0 and entry 1 (red).
  const std::string stream = S("~E") + WithData("~*v", 'W', Bytes({0, 1, 1, 8, 8, 8})) + S("~*v255a0b0c1I~*v1S") +
                             S("~*p0x0Y~*c4a4b0P") + S("~*v0S~*t300R~*r2S~*p10x0Y~*v1N~*r1A") +
                             WithData("~*b0m", 'W', Bytes({0x40})) + S("~*rC\f");
  const auto pages = Pages(stream);
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  const uint8_t* c = p.Pixel(0, 0);
  EXPECT_EQ(c[0], 255);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(c[2], 0);
  EXPECT_TRUE(Black(p, 10, 0));
  EXPECT_EQ(p.Pixel(11, 0)[0], 255);
  EXPECT_EQ(p.Pixel(11, 0)[1], 0);
  EXPECT_TRUE(p.colour);
}

// The HP-GL/2 set-up the driver writes: the frame anchored at the cursor
// 0, 0 with the page's size, IN, pen 1, point-factor scaling of one user
// unit a dot with y downwards, P1 at the frame's top-left corner.
std::string HpglPage(const std::string& body) {
  return S("~E~&l2A~&u300D~*p0x0Y~*c0T~*c6120x7920Y~%1BIN;SP1SC0,3.386667,0,-3.386667,2IR0,100,0,100") + body + S(";~%1A\f");
}

TEST(PageBitmaps, HpglStrokesAndFills) {
  // A stroke of 0.35 mm (4 dots at 300 dpi) along y 50, a filled rectangle,
  // a filled polygon and a circle of radius 50.
  const auto pages = Pages(HpglPage("PW0.35PA100,50;PD200,50;PU;PA300,100;RA350,140;PM0;PA400,400PD500,400,450,300;PM2;FP;"
                                    "PU;PA700,700;CI50;"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(p.width, 2550);
  EXPECT_TRUE(Black(p, 150, 50));
  EXPECT_TRUE(Black(p, 150, 51));
  EXPECT_TRUE(White(p, 150, 54));
  EXPECT_TRUE(White(p, 150, 46));
  EXPECT_TRUE(White(p, 150, 60));
  // RA from the pen position 300, 100 to 350, 140.
  EXPECT_TRUE(Black(p, 325, 120));
  EXPECT_TRUE(White(p, 355, 120));
  EXPECT_GE(Count(p, 295, 95, 360, 150), 50 * 40);
  EXPECT_LE(Count(p, 295, 95, 360, 150), 52 * 42);
  // The triangle 400,400 500,400 450,300 (upwards on the page).
  EXPECT_TRUE(Black(p, 450, 380));
  EXPECT_TRUE(White(p, 450, 410));
  EXPECT_TRUE(White(p, 405, 310));
  // The circle: its outline, not its inside.
  EXPECT_TRUE(Black(p, 750, 700));
  EXPECT_TRUE(Black(p, 700, 650));
  EXPECT_TRUE(White(p, 700, 700));
}

TEST(PageBitmaps, HpglPeLinesAndInputWindow) {
  // PE from an absolute start, relative steps; an input window cuts a
  // stroke that passes it.
  const std::string pe = "PE<=" + pcl5dec::EncodePe(100) + pcl5dec::EncodePe(500) + pcl5dec::EncodePe(100) + pcl5dec::EncodePe(0) + ";";
  const auto pages = Pages(HpglPage(pe + "IW0,0,1000,1000;PU;PA900,800;PD1100,800;"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_TRUE(Black(p, 150, 500));
  EXPECT_TRUE(White(p, 90, 500));
  EXPECT_TRUE(Black(p, 950, 800));
  EXPECT_TRUE(White(p, 1050, 800));
}

// The input window is HP-GL/2's own: PCL rectangles and rasters drawn after
// it, outside the window, are printed whole.
TEST(PageBitmaps, TheInputWindowLeavesPclDrawingAlone) {
  const std::string body = "IW0,0,100,100;PU;PA50,200;PD150,200;";
  const auto pages = Pages(HpglPage(body).substr(0, HpglPage(body).size() - 1) +
                           S("~*p300x300Y~*c10a10b0P~*p400x300Y~*r8s1T~*r1A~*b1W") + std::string(1, '\xFF') +
                           S("~*rC\f"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_TRUE(White(p, 120, 200)) << "the stroke outside the window";
  EXPECT_TRUE(Black(p, 305, 305)) << "the rectangle";
  EXPECT_TRUE(Black(p, 403, 300)) << "the raster row";
}

TEST(PageBitmaps, PagesFollowFormFeeds) {
  const auto pages = Pages(S("~E~*c10a10b0P\f\f~*c10a10b0P~E"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_GT(pages[0].Inked(), 0);
  EXPECT_EQ(pages[1].Inked(), 0);
  EXPECT_GT(pages[2].Inked(), 0);
}

TEST(PageBitmaps, AFailedDecodeDrawsNothing) {
  const pcl5dec::Result r = pcl5dec::Decode(S("~*b5W"));
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  EXPECT_FALSE(pcl5dec::RenderPages(r, S("~*b5W"), &pages, &why));
  EXPECT_NE(why.find("does not decode"), std::string::npos);
}

}  // namespace

namespace {

TEST(PageBitmaps, LineTypesDashTheStroke) {
  // LT2 at an absolute pattern length of 254 / 30 mm = 100 dots at 300 dpi:
  // 50 dots on, 50 off along y 100; a user type 1 of 25 on, 75 off.
  const auto pages = Pages(HpglPage("PA0,100;LT2,8.466667,1;PD1000,100;PU;UL1,25,75;LT1,8.466667,1;PA0,300;PD1000,300;PU;LT;"
                                    "PA0,500;PD1000,500;"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_TRUE(Black(p, 25, 100));
  EXPECT_TRUE(White(p, 75, 100));
  EXPECT_TRUE(Black(p, 125, 100));
  EXPECT_TRUE(White(p, 175, 100));
  EXPECT_TRUE(Black(p, 10, 300));
  EXPECT_TRUE(White(p, 50, 300));
  EXPECT_TRUE(Black(p, 110, 300));
  // LT without parameters: solid again.
  EXPECT_EQ(Count(p, 0, 499, 1000, 500), 1000);
}

}  // namespace

namespace {

TEST(PageBitmaps, TheBitmapCoversThePictureFrameFromThePagesStart) {
  // A 6 x 8 inch frame anchored at the cursor 150, 300 on the first page:
  // the bitmap is 1800 x 2400 dots, its pixel 0, 0 the frame's corner,
  // where HP-GL/2 user unit 0, 0 lies; a PCL rectangle at the cursor 150,
  // 300 lands there too.
  const std::string stream = S("~E~&l2A~&u300D~*c4320x5760Y~*p150x300Y~*c0T~%1BIN;SP1SC0,3.386667,0,-3.386667,2IR0,100,0,100;"
                               "PA0,0;RA10,10;~%1A~*p150x300Y~*p+100X~*c5a5b0P\f");
  const auto pages = Pages(stream);
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(p.width, 1800);
  EXPECT_EQ(p.height, 2400);
  EXPECT_TRUE(Black(p, 0, 0));
  EXPECT_TRUE(Black(p, 9, 9));
  EXPECT_TRUE(White(p, 11, 11));
  EXPECT_TRUE(Black(p, 100, 0));
  EXPECT_TRUE(White(p, 99, 0));
}

}  // namespace

namespace {

// The frame of the whole letter page; P1 at its lower-left corner.
std::string PlotterPage(const std::string& body) {
  return S("~E~&l2A~&u300D~*p0x0Y~*c0T~*c6120x7920Y~%1BIN;SP1") + body + S(";~%1A\f");
}

TEST(PageBitmaps, ScalingTypesWithInputPoints) {
  // Anisotropic: P1, P2 an inch apart, user 0..100 on both axes; user
  // 50, 50 is half an inch up and right of the lower-left corner.
  auto pages = Pages(PlotterPage("IP0,0,1016,1016;SC0,100,0,100;PA0,0;RA50,50"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Count(pages[0], 0, 3000, 400, 3300), 150 * 150);
  EXPECT_TRUE(Black(pages[0], 0, 3299));
  EXPECT_TRUE(Black(pages[0], 149, 3150));
  EXPECT_TRUE(White(pages[0], 150, 3150));
  // Isotropic in a 2 x 1 inch box: the smaller scale, centred (50 %): the
  // user square lies from 0.5 to 1.5 inches across.
  pages = Pages(PlotterPage("IP0,0,2032,1016;SC0,100,0,100,1;PA0,0;RA100,100"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Count(pages[0], 0, 2900, 600, 3300), 300 * 300);
  EXPECT_TRUE(Black(pages[0], 150, 3000));
  EXPECT_TRUE(White(pages[0], 149, 3000));
  EXPECT_TRUE(Black(pages[0], 449, 3299));
  // IR: P1 at the frame's top-left corner (0 %, 100 %), point factor 1016 /
  // 300 with y downwards: user units are dots from the top-left corner.
  pages = Pages(PlotterPage("IR0,100,0,100;SC0,3.386667,0,-3.386667,2;PA10,20;RA30,40"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Count(pages[0], 0, 0, 100, 100), 20 * 20);
  EXPECT_TRUE(Black(pages[0], 10, 20));
  EXPECT_TRUE(White(pages[0], 30, 40));
}

TEST(PageBitmaps, WedgesSweepCounterClockwiseInUserUnits) {
  // With y downwards on the page, 0 to 90 degrees runs from +x to +y: the
  // quarter right of and below the centre.
  const auto pages = Pages(HpglPage("PA500,500;WG100,0,90;PA800,500;EW100,0,360"));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_TRUE(Black(p, 550, 550));
  EXPECT_TRUE(White(p, 550, 450));
  EXPECT_TRUE(White(p, 450, 550));
  EXPECT_TRUE(White(p, 450, 450));
  // A full edged wedge: the circle and no inside.
  EXPECT_TRUE(Black(p, 900, 500));
  EXPECT_TRUE(White(p, 800, 520));
}

}  // namespace

namespace {

// The paper view: the page is the paper of the job's size and orientation,
// and a printer puts the cursor's origin on the logical page's left edge
// (75 dots at 300 dpi in from the paper's upright on inch-sized paper, 71
// on metric paper; 60 and 59 turned) and on the top margin (half an inch,
// 150 dots, unless the job sets it in lines of the line spacing; a page
// size or orientation puts it back). A 10 x 10 rectangle at the cursor
// (0, 0) shows where the origin lies.
TEST(PaperView, TheOriginLiesOnTheLogicalPageAndTheTopMargin) {
  struct OriginCase {
    const char* name;
    std::string setUp;
    long width, height, x, y;
  } cases[] = {
      {"letter, the printer's top margin", "~&l2A", 2550, 3300, 75, 150},
      {"no page size: letter", "", 2550, 3300, 75, 150},
      {"top margin 0", "~&l2a0E", 2550, 3300, 75, 0},
      {"top margin of 4 lines at 8 lines an inch", "~&l2a8d4E", 2550, 3300, 75, 150},
      {"top margin of 2 lines of 12/48 inch", "~&l2a12c2E", 2550, 3300, 75, 150},
      {"a page size after the margin puts it back", "~&l0e2A", 2550, 3300, 75, 150},
      {"an orientation after the margin puts it back", "~&l2a0e0O", 2550, 3300, 75, 150},
      {"A4 upright", "~&l26a0E", 2480, 3508, 71, 0},
      {"A4 turned", "~&l26a1o0E", 3508, 2480, 59, 0},
      {"letter turned", "~&l2a1o0E", 3300, 2550, 60, 0},
      {"offset registration of -180 and 72 decipoints", "~&l2a0e-180u72Z", 2550, 3300, 0, 30},
      // Offset registration moves the logical page along the paper as it
      // lies upright, whatever the orientation: the left offset across the
      // paper (75 dots for 180 decipoints), the top offset down it (30 for
      // 72). Landscape turns the page a quarter anticlockwise: the paper's
      // left edge is the page's top, its bottom edge the page's left.
      {"landscape: the left offset moves the page down", "~&l2a1o0e180U", 3300, 2550, 60, 75},
      {"landscape: a top offset up the paper moves the page right", "~&l2a1o0e-72Z", 3300, 2550, 90, 0},
      {"reverse portrait: both offsets the other way", "~&l2a2o0e-180u-72Z", 2550, 3300, 150, 30},
      {"reverse landscape: a left offset to the paper's left moves the page down", "~&l2a3o0e-180u72Z", 3300, 2550, 90,
       75},
      {"an orientation keeps the registration", "~&l2a180u-72z1o0E", 3300, 2550, 90, 75},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = S("~E" + c.setUp + "~&u300D~*p0x0Y~*c10a10b0P\f");
    const pcl5dec::Result r = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
    ASSERT_TRUE(r.ok) << r.error.rule;
    std::vector<pcl5dec::PageBitmap> pages;
    std::string why;
    ASSERT_TRUE(pcl5dec::RenderPages(r, stream, &pages, &why)) << why;
    ASSERT_EQ(pages.size(), 1u);
    const pcl5dec::PageBitmap& p = pages[0];
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(Count(p, 0, 0, p.width, 400), 100);
    EXPECT_TRUE(Black(p, c.x, c.y));
    EXPECT_TRUE(Black(p, c.x + 9, c.y + 9));
    if (c.x > 0) {
      EXPECT_TRUE(White(p, c.x - 1, c.y));
    }
    if (c.y > 0) {
      EXPECT_TRUE(White(p, c.x, c.y - 1));
    }
  }
}

// The HP-GL/2 picture frame's anchor is the cursor: with the top margin 0
// and the frame one inch square, a line along its bottom edge (from P1,
// its lower-left corner, one inch of plotter units to the right) lies one
// inch down the paper, from the logical page's left edge.
TEST(PaperView, ThePictureFrameHangsFromTheCursor) {
  const std::string stream =
      S("~E~&l2a0E~&u300D~*p0x0Y~*c0t720x720Y~%1BIN;SP1;PW0.1;PA0,0;PD1016,0;PU;~%1A\f");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  ASSERT_TRUE(pcl5dec::RenderPages(r, stream, &pages, &why)) << why;
  ASSERT_EQ(pages.size(), 1u);
  const pcl5dec::PageBitmap& p = pages[0];
  EXPECT_EQ(Count(p, 75, 298, 375, 302), Count(p, 0, 0, p.width, p.height)) << "all the ink lies on the line";
  EXPECT_GT(Count(p, 80, 298, 370, 302), 280);
}

}  // namespace
