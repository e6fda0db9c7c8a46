// Direction angles and clip rectangles limited to the printable area.
#include <gtest/gtest.h>

#include "framework/pdmain.h"
#include "pclxl_emitter_rig.h"
#include "tiling_poster.h"

namespace {

// Angles run counterclockwise from 0 up to 360 degrees, but y grows downwards, so (0,-1) points up
// and gives 90 while (1,1) gives 315. (2,-1) is the arc tangent of 1/2, about 26.565. A zero
// vector gives 0, and even a tiny dy such as -1e-300 still counts as a direction.
TEST(PclXlGeometry, GetAngle) {
  struct Case {
    double dx, dy;
    float degrees;
  };
  const Case cases[] = {
      {1, 0, 0},     {0, -1, 90},  {-1, 0, 180},          {0, 1, 270},   {1, 1, 315},
      {1, -1, 45},   {-1, -1, 135}, {-1, 1, 225},         {0, 0, 0},     {2, -1, 26.565052f},
      {-3, 0.0, 180}, {5, 0, 0},    {0, -1e-300, 90},
  };
  for (const Case& c : cases) EXPECT_NEAR(CPdlPclXL::GetAngle(c.dx, c.dy), c.degrees, 1e-4) << c.dx << "," << c.dy;
}

// With one page per sheet the orientation picks the limits, except that longPaper puts landscape
// on the portrait ones. With two pages, N-up flag 8 swaps them in both orientations; transform
// flag 4 swaps them for portrait and booklet flags 0x4001 for landscape, while 0x8001 changes
// nothing. At 1200 dpi the limits double: 4800 x 6800 becomes 9600 x 13600. A rectangle wholly
// above and left of the page shrinks to an empty one at 0,0.
TEST(PclXlGeometry, RoundTextRegion) {
  struct Case {
    const char* name;
    SHORT orientation;
    SHORT quality;
    WORD pagesPerSheet;
    BYTE longPaper;       // pdMain +1028
    DWORD nupFlags;       // pdMain +504
    WORD booklet;         // pdMain +68
    DWORD transformFlags; // the job's page transform
    RECTL in;
    RECTL out;
  };
  // Printable limits: portrait 4800 x 6800, landscape 6800 x 4800.
  const Case cases[] = {
      {"portrait", 1, 600, 1, 0, 0, 0, 0, {-10, -20, 5000, 7000}, {0, 0, 4800, 6800}},
      {"inside stays", 1, 600, 1, 0, 0, 0, 0, {10, 20, 300, 400}, {10, 20, 300, 400}},
      {"1200 dpi doubles", 1, 1200, 1, 0, 0, 0, 0, {100, 100, 20000, 20000}, {100, 100, 9600, 13600}},
      {"landscape", 2, 600, 1, 0, 0, 0, 0, {0, 0, 7000, 7000}, {0, 0, 6800, 4800}},
      {"landscape on long paper", 2, 600, 1, 1, 0, 0, 0, {0, 0, 7000, 7000}, {0, 0, 4800, 6800}},
      {"2-up, sheet turned", 1, 600, 2, 0, 8, 0, 0, {0, 0, 7000, 7000}, {0, 0, 6800, 4800}},
      {"2-up landscape, sheet turned", 2, 600, 2, 0, 8, 0, 0, {0, 0, 7000, 7000}, {0, 0, 4800, 6800}},
      {"2-up landscape", 2, 600, 2, 0, 0, 0, 0, {0, 0, 7000, 7000}, {0, 0, 6800, 4800}},
      {"2-up, page transformed", 1, 600, 2, 0, 0, 0, 4, {0, 0, 7000, 7000}, {0, 0, 6800, 4800}},
      {"2-up landscape booklet", 2, 600, 2, 0, 0, 0x4001, 0, {0, 0, 7000, 7000}, {0, 0, 4800, 6800}},
      {"2-up landscape, other booklet layout", 2, 600, 2, 0, 0, 0x8001, 0, {0, 0, 7000, 7000}, {0, 0, 6800, 4800}},
      {"below the page", 1, 600, 1, 0, 0, 0, 0, {-50, -60, -5, -6}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::EmitterRig rig;
    rig.job.data.dest = xltest::Record(MD_SECTION_MEDIA_SIZE, MD_MEDIA_SIZE_SIZE);
    // Words 32 and 34 hold the portrait width and height, 40 and 42 the landscape ones, all in 600
    // dpi units.
    xltest::Put<WORD>(rig.job.data.dest, 32, 4800);
    xltest::Put<WORD>(rig.job.data.dest, 34, 6800);
    xltest::Put<WORD>(rig.job.data.dest, 40, 6800);
    xltest::Put<WORD>(rig.job.data.dest, 42, 4800);
    rig.DevMode()->dmOrientation = c.orientation;
    rig.DevMode()->dmPrintQuality = c.quality;
    rig.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), c.pagesPerSheet);
    rig.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi), c.longPaper);
    rig.Main<DWORD>(offsetof(PDMAIN, Nup.dwFlags), c.nupFlags);
    rig.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), c.booklet);
    PageTransform transform{};
    transform.dwFlags = c.transformFlags;
    // The job keeps only the pointer, so the transform must live until RoundTextRegion has run.
    rig.job.pPageTransform = &transform;
    RECTL r = c.in;
    EXPECT_TRUE(rig.pdl.RoundTextRegion(&r));
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(PclXlGeometry, RoundTextRegionPosterAndMissingRecords) {
  // Tiles across in the low half, down in the high half.
  struct Case {
    DWORD tiling;
    SHORT before;
    SHORT after;
    LONG right;  // of a wide rectangle: the width limit chosen
  };
  // More tiles across than down turn the sheet to portrait, more down than across to landscape,
  // and equal counts leave the orientation alone. 0x00010002 is 2 across and 1 down: orientation 2
  // becomes 1 and the limit is 4800.
  const Case cases[] = {{0x00010002, 2, 1, 4800}, {0x00020001, 1, 2, 6800}, {0x00020002, 2, 2, 6800}};
  for (const Case& c : cases) {
    xltest::EmitterRig rig;
    rig.job.data.dest = xltest::Record(MD_SECTION_MEDIA_SIZE, MD_MEDIA_SIZE_SIZE);
    xltest::Put<WORD>(rig.job.data.dest, 32, 4800);
    xltest::Put<WORD>(rig.job.data.dest, 40, 6800);
    rig.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1);
    CTilingPoster poster;
    poster.dwTiling = c.tiling;
    rig.job.pPoster = &poster;
    rig.DevMode()->dmOrientation = c.before;
    // 9000 exceeds both widths, so the right edge shows which limit was taken. The heights were
    // left at zero in the record, hence the flat rectangle.
    RECTL r{0, 0, 9000, 0};
    EXPECT_TRUE(rig.pdl.RoundTextRegion(&r));
    // The new orientation is written back to the DEVMODE, so code that reads it after this call
    // sees the turned sheet.
    EXPECT_EQ(rig.DevMode()->dmOrientation, c.after) << c.tiling;
    EXPECT_EQ(r.right, c.right) << c.tiling;
  }
  // Without the paper record, or with one too short: false, unchanged.
  xltest::EmitterRig rig;
  RECTL r{-1, -2, 90000, 90000};
  EXPECT_FALSE(rig.pdl.RoundTextRegion(&r));
  // 40 bytes hold the portrait words but end just before the landscape ones at 40 and 42, so the
  // record is refused as a whole.
  rig.job.data.dest = xltest::Record(MD_SECTION_MEDIA_SIZE, 40);
  EXPECT_FALSE(rig.pdl.RoundTextRegion(&r));
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.right, 90000);
  // An emitter that was never given a job has no printer data to ask and must answer false too.
  CPdlPclXL unbound;
  EXPECT_FALSE(unbound.RoundTextRegion(&r));
}

}  // namespace
