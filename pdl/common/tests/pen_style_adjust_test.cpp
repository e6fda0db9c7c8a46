// The thin-pen rule for user-styled pens that the PCL XL and PCL5 emitters
// share: when it lengthens a pen, and that it does so once per pen object.
#include <gtest/gtest.h>

#include <vector>

#include "framework/drawing/obj_pen.h"
#include "pdl/pen_style_adjust.h"
#include "test_print_job.h"

namespace {

struct PenRig {
  CTestPrintJob job;
  mdtest::ModelImage image;
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  explicit PenRig(WORD dpi) {
    image.AddHeader();
    const size_t quality = image.Add(MD_SECTION_RESOLUTION, 0, 32);
    image.Put<WORD>(quality + 14, dpi);
    image.Put<WORD>(quality + 16, dpi);
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(devmode);
  }
};

std::vector<DWORD> Entries(CObjPen& pen) {
  const DWORD* p = pen.GetStyleArray();
  return p ? std::vector<DWORD>(p, p + pen.GetStyleCount()) : std::vector<DWORD>();
}

TEST(PenStyleAdjust, WhenAndHowOften) {
  struct Case {
    const char* name;
    WORD dpi;
    DWORD style, width;
    std::vector<DWORD> entries;
    bool changed;
    std::vector<DWORD> after;
    DWORD widthAfter;
  } cases[] = {
      {"cosmetic pen: width and dashes x 2.4, dashes x 4", 600, 7, 1, {10, 5}, true, {96, 48}, 2},
      {"geometric pen with a short dash: dashes x 2.4", 600, 0x10007, 1, {5, 10}, true, {12, 24}, 1},
      {"geometric pen without a dash of 1 to 5", 600, 0x10007, 1, {6, 10}, false, {6, 10}, 1},
      {"299 x width not below the resolution", 598, 7, 2, {10, 5}, false, {10, 5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PenRig rig(c.dpi);
    CObjPen pen;
    pen.SetStyle(c.style, 0);
    pen.SetWidthExact(c.width);
    std::vector<DWORD> e = c.entries;
    pen.SetStylesInt(e.data(), static_cast<DWORD>(e.size()), true);
    CPenStyleAdjuster adjuster;
    EXPECT_EQ(adjuster.Apply(rig.job.GetPrinterData(), &pen), c.changed);
    // The same pen object again (a replayed page, a poster tile).
    EXPECT_FALSE(adjuster.Apply(rig.job.GetPrinterData(), &pen));
    EXPECT_FALSE(adjuster.Apply(rig.job.GetPrinterData(), &pen));
    EXPECT_EQ(Entries(pen), c.after);
    EXPECT_EQ(pen.GetWidth(), c.widthAfter);
  }
}

TEST(PenStyleAdjust, ChangedPenCountsAsNew) {
  PenRig rig(600);
  CObjPen pen;
  pen.SetStyle(7, 0);
  DWORD e[2] = {10, 5};
  pen.SetStylesInt(e, 2, true);
  CPenStyleAdjuster adjuster;
  ASSERT_TRUE(adjuster.Apply(rig.job.GetPrinterData(), &pen));
  // The job gives the object new values: lengthened as a new pen.
  pen.SetWidthExact(1);
  DWORD f[2] = {20, 5};
  pen.SetStylesInt(f, 2, true);
  EXPECT_TRUE(adjuster.Apply(rig.job.GetPrinterData(), &pen));
  EXPECT_EQ(Entries(pen), (std::vector<DWORD>{192, 48}));
  EXPECT_FALSE(adjuster.Apply(nullptr, &pen)) << "no printer data";
}

}  // namespace
