// Clip windows, clipped rectangle fills, line attributes and raster
// operations of the colour PCL5 emitter, judged on the decoder's listing
// and page bitmaps. Expected values from the HP-GL/2 and PCL command forms
// and the emitter's mix and pen tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/obj_pen.h"
#include "pcl5_draw_rig.h"

namespace {

using pcl5::Point;
using pcl5draw::Inked;

class Pcl5cClipLines : public pcl5draw::DrawFixture {};

// The pen moves diagonally down to the far corner and then straight back up, so the listing shows
// one absolute start followed by relative steps: 300,0 minus 300,300 gives 0,-300.
const Point kLine[3] = {{0, 0}, {300, 300}, {300, 0}};
const char kLineListing[] = "PE <=0,0 300,300 0,-300 <0,0\n";
// Expected text holds this line only where a step changes language. A step that begins in HP-GL/2
// already must not list it again.
const std::string kHpgl = "ESC%1B enter HP-GL/2\n";
const std::string kPcl = "ESC%1A enter PCL\n";

struct StepCase {
  const char* name;
  std::function<void(CPdlPcl5C&)> draw;
  // Compared whole with the step's listing, so an extra or repeated command fails the case as
  // surely as a missing one.
  std::string expected;
};

TEST_F(Pcl5cClipLines, ClipWindowsAndClippedFills) {
  CObjRegion one, three, none, far;
  const RECT box{10, 20, 110, 220};
  // A count of 0 with no list makes the bounds themselves the single rectangle of the region.
  one.SetRects(&box, 0, nullptr);
  const RECT parts[3] = {{0, 0, 50, 40}, {60, 0, 100, 40}, {0, 50, 100, 90}};
  const RECT bounds{0, 0, 100, 90};
  three.SetRects(&bounds, 3, parts);
  // A multi-rectangle region beyond the 16-bit range.
  const RECT farParts[2] = {{40000, 10, 70000, 100}, {-50000, -40000, 20, 30}};
  const RECT farBounds{-50000, -40000, 70000, 100};
  far.SetRects(&farBounds, 2, farParts);
  const RECT page{-10, -10, 6000, 7000};
  const std::vector<StepCase> cases = {
      {"no region: IW without parameters once",
       [&](CPdlPcl5C& p) {
         // The polyline call that follows gets the same null region and must not send a second IW.
         p.SendClipRegionGL2(nullptr);
         p.DrawPolylineClipped(kLine, 3, nullptr);
       },
       kHpgl + "IW\n" + kLineListing},
      {"one rectangle: its window, then one pixel wider at left and top",
       [&](CPdlPcl5C& p) {
         // The two calls use different windows for one region: the first sends the rectangle as it
         // is, the second moves left and top out by one, from 10,20 to 9,19.
         p.SendClipRegionGL2(&one);
         p.DrawPolylineClipped(kLine, 3, &one);
       },
       kHpgl + "IW10,20,110,220\nIW9,19,110,220\n" + kLineListing},
      {"three rectangles: the open window, then each with the whole polyline",
       [&](CPdlPcl5C& p) {
         // IW holds a single rectangle, so this call can only open the window. The polyline call
         // does the real clipping by setting each part's window in turn and repeating all the
         // points under it.
         p.SendClipRegionGL2(&three);
         p.DrawPolylineClipped(kLine, 3, &three);
       },
       kHpgl + "IW0,0,32767,32767\nIW-1,-1,50,40\n" + kLineListing + "IW59,-1,100,40\n" + kLineListing +
           "IW-1,49,100,90\n" + kLineListing},
      {"windows beyond 16 bits are held at the ends",
       [&](CPdlPcl5C& p) { p.DrawPolylineClipped(kLine, 3, &far); },
       kHpgl + "IW32766,9,32767,100\n" + kLineListing + "IW-32769,-32769,20,30\n" + kLineListing},
      {"one point draws nothing of its own", [&](CPdlPcl5C& p) { p.DrawPolyline(kLine, 1); }, ""},
      {"a region rectangle is limited to the page first",
       [&](CPdlPcl5C& p) {
         RECT r = page;
         CObjRegion big;
         big.SetRects(&r, 0, nullptr);
         p.SendClipRegionGL2(&big);
       },
       kHpgl + "IW0,0,5100,6600\n"},
      {"fill outside every clip rectangle writes nothing",
       [&](CPdlPcl5C& p) { p.FillRectClipped(RECT{200, 200, 300, 300}, &three); }, ""},
      {"fill across two rectangles: one fill per part",
       [&](CPdlPcl5C& p) { p.FillRectClipped(RECT{40, 10, 70, 20}, &three); },
       "ESC*p40X cursor x\nESC*p10Y cursor y (combined)\nESC*c10A rectangle width\n"
       "ESC*c11B rectangle height (combined)\nESC*c0G pattern id (combined)\nESC*c0P fill rectangle (combined)\n"
       "ESC*p60X cursor x\nESC*c11A rectangle width\nESC*c0G pattern id (combined)\nESC*c0P fill rectangle (combined)\n"},
      {"a fill from left -5 starts at column 0, its width counted from there",
       [&](CPdlPcl5C& p) {
         // Selects the pattern kind directly, without a brush. The final fill command changes with
         // it, from c0P in the case above to c2P here.
         p.m_nPatternKind = 1;
         // Right and bottom count as part of the fill: columns 0 to 50 give width 51 and rows 0 to
         // 60 give height 61. Keeping the width from -5 would give 56.
         p.FillRectClipped(RECT{-5, 0, 50, 60}, nullptr);
       },
       "ESC*p0X cursor x\nESC*p0Y cursor y (combined)\nESC*c51A rectangle width\n"
       "ESC*c61B rectangle height (combined)\nESC*c0G pattern id (combined)\nESC*c2P fill rectangle (combined)\n"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The emitter leaves out values that have not changed, such as the cursor y and height in the
    // two-part fill, so each case needs a new job or its listing would depend on the case before
    // it.
    CDocJobReset();
    Open();
    EXPECT_EQ(Step([&] { c.draw(pdl); }), c.expected);
  }
}

TEST_F(Pcl5cClipLines, PageSizeChoiceForTheLimit) {
  struct Case {
    const char* name;
    SHORT orientation;
    WORD pages;
    bool turned;        // the job's page transform turns the page
    // The two turned 2-up rows differ only in this bit: with 0 the limits are pair 2, with 8 they
    // return to pair 1.
    DWORD nupFlags;     // bit 3 compared with it
    WORD booklet;       // booklet word
    BYTE measuredUpright;
    LONG right, bottom;  // the limits: pair 1 (5100, 6600) or pair 2 (6600, 5100)
  } cases[] = {
      {"portrait, one page", 1, 1, false, 0, 0, 0, 5100, 6600},
      {"landscape, one page", 2, 1, false, 0, 0, 0, 6600, 5100},
      {"landscape measured upright", 2, 1, false, 0, 0, 1, 5100, 6600},
      {"portrait 2-up turned", 1, 2, true, 0, 0, 0, 6600, 5100},
      {"portrait 2-up turned, bit 3 set", 1, 2, true, 8, 0, 0, 5100, 6600},
      {"landscape 2-up not turned", 2, 2, false, 0, 0, 0, 6600, 5100},
      {"booklet mode 1 keeps pair 1", 1, 2, true, 0, 0x4001, 0, 5100, 6600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Dm()->dmOrientation = c.orientation;
    M().Nup.wPagesPerSheet = c.pages;
    M().Nup.dwFlags = c.nupFlags;
    M().Booklet.wFlags = c.booklet;
    M().bNo1200Dpi = c.measuredUpright;
    PageTransform transform{};
    transform.dwFlags = c.turned ? 4u : 0u;
    job.pPageTransform = &transform;
    Open();
    // Lies beyond both size pairs on every side, so each edge of the result is a limit and not an
    // input value.
    RECT r{-10, -10, 7000, 7000};
    ASSERT_EQ(pdl.ClipRectToPage(&r), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.bottom, c.bottom);
    // The transform is local to this pass of the loop, so the job must drop its address before the
    // object ends.
    job.pPageTransform = nullptr;
  }
}

TEST_F(Pcl5cClipLines, ClippedDrawingOnThePage) {
  Open();
  CObjRegion three;
  const RECT parts[3] = {{0, 0, 50, 40}, {60, 0, 100, 40}, {0, 50, 100, 90}};
  const RECT bounds{0, 0, 100, 90};
  three.SetRects(&bounds, 3, parts);
  // The fill includes its right and bottom edges, so 99 and 89 cover the whole 100 by 90 bounds.
  pdl.FillRectClipped(RECT{0, 0, 99, 89}, &three);
  CObjRegion window;
  const RECT box{200, 200, 300, 300};
  window.SetRects(&box, 0, nullptr);
  // Starts 50 pixels before the window and ends 100 after it, so both sides of the clip are put to
  // the test.
  const Point across[2] = {{150, 250}, {400, 250}};
  pdl.SendClipRegionGL2(&window);
  pdl.DrawPolylineClipped(across, 2, &window);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto& pg = pages[0];
  // Black inside the three parts, white in the gaps between them.
  EXPECT_TRUE(Inked(pg, 25, 20));
  EXPECT_TRUE(Inked(pg, 80, 20));
  EXPECT_TRUE(Inked(pg, 50, 70));
  // The samples lie in the middle of the gaps, at x 55 and y 45, because edge pixels such as
  // column 50 are painted too.
  EXPECT_FALSE(Inked(pg, 55, 20));
  EXPECT_FALSE(Inked(pg, 50, 45));
  EXPECT_FALSE(Inked(pg, 105, 20));
  // The line only inside its window.
  EXPECT_TRUE(Inked(pg, 250, 250));
  EXPECT_FALSE(Inked(pg, 170, 250));
  EXPECT_FALSE(Inked(pg, 350, 250));
}

TEST_F(Pcl5cClipLines, LineAttributesWidthsAndStyles) {
  Open();
  EXPECT_EQ(Step([&] { pdl.SetLineAttributes(0x200, 0x2000, 5.0f); }), "") << "butt, miter, 5 are the defaults";
  // Zero selects round ends and round joins, both 4 in LA, and the miter limit loses its fraction:
  // 10.7 becomes 10.
  EXPECT_EQ(Step([&] { pdl.SetLineAttributes(0, 0, 10.7f); }), kHpgl + "LA1,4,2,4,3,10\n");
  // 10.2 is also cut to 10, which is already set, so only the end and join pairs are sent.
  EXPECT_EQ(Step([&] { pdl.SetLineAttributes(0x100, 0x1000, 10.2f); }), "LA1,2,2,5\n");
  // Widths go out in millimetres: 3 pixels at 600 dpi are 3 / 600 x 25.4 = 0.127.
  EXPECT_EQ(Step([&] { pdl.SetLineWidth(3); }), "PW0.127000,1\n");
  EXPECT_EQ(Step([&] { pdl.SetLineWidth(65531); }), "PW0,1\n");

  auto pen = [](DWORD style) {
    auto p = std::make_unique<CObjPen>();
    p->SetStyle(style, 0);
    return p;
  };
  auto dash = pen(1), dot = pen(2), solid = pen(0);
  // The LT length is the sum of the dashes in millimetres: 60 + 30 = 90 pixels, or 3.81 mm. The
  // dot below gives 45 pixels, or 1.905 mm, and leaves out the unchanged final 1.
  EXPECT_EQ(Step([&] { pdl.SetLineStyle(dash.get()); }), "UL1,60,30\nLT1,3.810000,1\n");
  EXPECT_EQ(Step([&] { pdl.SetLineStyle(dot.get()); }), "UL2,15,30\nLT2,1.905000\n");
  EXPECT_EQ(Step([&] { pdl.SetLineStyle(solid.get()); }), "LT\n");
  // Takes numbers 3 to 7, since the solid pen used none. Five dashes leave the next one to wrap
  // round.
  for (int n = 3; n <= 7; ++n) pdl.SetLineStyle(dash.get());
  EXPECT_EQ(Step([&] { pdl.SetLineStyle(dash.get()); }), "UL1,60,30\nLT1\n") << "after 7 comes 1, its length unchanged";
}

TEST_F(Pcl5cClipLines, UserStyleLengthenedOncePerPen) {
  Open();
  CObjPen pen;
  pen.SetStyle(7, 0);  // cosmetic user style, width 1
  // 10 and 5 become 24 and 12, then 96 and 48; their sum of 144 pixels is the 6.096 mm in LT.
  DWORD entries[2] = {10, 5};
  pen.SetStylesInt(entries, 2, true);
  // 600 > 299 x 1: width and dashes x 2.4, then dashes x 4.0.
  EXPECT_EQ(Step([&] { pdl.SetLineStyle(&pen); }), kHpgl + "UL1,96,48\nLT1,6.096000,1\n");
  // Stroked again (a replayed page): the same lengths.
  EXPECT_EQ(Step([&] { pdl.SetLineStyle(&pen); }), "UL2,96,48\nLT2\n");
  // Width 1 x 2.4 is cut to 2. At this width 600 > 299 x 2 still holds, so that comparison alone
  // would not stop a second lengthening.
  EXPECT_EQ(pen.GetWidth(), 2u);
}

TEST_F(Pcl5cClipLines, MixAndRop3Maps) {
  struct MixCase {
    DWORD mix;
    // For mixes 1 to 16, take mix - 1 as two pairs of bits and double each pair into a hex digit.
    // Mix 7 gives 6, binary 01 10, so 0x5A, which is 90.
    int rop;
  } cases[] = {{1, 0},     {2, 5},     {3, 10},    {4, 15},    {5, 80},    {6, 85},   {7, 90},
               {8, 95},    {9, 160},   {10, 165},  {11, 170},  {12, 175},  {13, 240}, {14, 245},
               {15, 250},  {16, 255},  {0x107, 90},  // the low byte counts
               {17, 240},  {0xFF, 240}};             // beyond the table: copy pen
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.mix);
    const std::string rop = std::to_string(c.rop);
    CDocJobReset();
    Open();
    EXPECT_EQ(Step([&] { pdl.SetRop2(c.mix); }), "ESC*v1O pattern transparency\nESC*l" + rop + "O logical operation\n");
    // Without a new job the HP-GL/2 call would find its value already cached and send no MC.
    CDocJobReset();
    Open();
    EXPECT_EQ(Step([&] { pdl.SetHpglRop2(c.mix); }), kHpgl + "TR0\nMC1," + rop + "\n");
    EXPECT_EQ(Step([&] { pdl.SetRop2(c.mix); }), kPcl + "ESC*v1O pattern transparency\n")
        << "one cache for MC and the logical operation";
  }
  // The plain call sends bits 16 to 23 of the code, 0xCC = 204. The set-bits form ORs in the
  // destination, 0xCC | 0xAA = 238, and the clear-bits form ANDs it, 0xCC & 0xAA = 136.
  struct RopCase {
    std::function<void(CPdlPcl5C&)> set;
    const char* expected;
  } rops[] = {
      {[](CPdlPcl5C& p) { p.SetRop3(0x00CC0020); }, "ESC*l204O logical operation\n"},
      {[](CPdlPcl5C& p) { p.SetRop3ThroughSetBits(0x00CC0020); }, "ESC*l238O logical operation\n"},
      {[](CPdlPcl5C& p) { p.SetRop3ThroughClearBits(0x00CC0020); }, "ESC*l136O logical operation\n"},
  };
  for (const RopCase& c : rops) {
    SCOPED_TRACE(c.expected);
    CDocJobReset();
    Open();
    EXPECT_EQ(Step([&] { c.set(pdl); }), std::string("ESC*v1O pattern transparency\n") + c.expected);
  }
}

}  // namespace
