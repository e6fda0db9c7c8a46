// Rectangle painting, scan-line rectangles, runs of 1-bit rows and the
// render-module path-fill fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pclxl_draw_rig.h"

namespace {

using namespace xltest;

// Builds the exact listing line, newline included, so that joined results can be compared with a
// whole page and both order and extra output matter.
std::string Rect(int l, int t, int r, int b) {
  return "Rectangle BoundingBox=(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
         std::to_string(b) + ")\n";
}

TEST(PclXlRects, RectanglesRunsAndScanLines) {
  struct Case {
    const char* name;
    std::function<void(CPdlPclXL&)> draw;
    std::string expected;
  };
  // The high bit is the leftmost pixel: F0 0F sets pixels 0-3 and 12-15 and leaves 4-11 clear,
  // while 0x81 sets pixels 0 and 7.
  const BYTE row[2] = {0xF0, 0x0F};
  const BYTE lastSet[1] = {0x81};
  // The right edge of a run is its last pixel and not the one after it: pixels 0-3 at x 100 give
  // 100 to 103. A run of one pixel would then have no width, so the widening shown in the first
  // case turns 7 to 7 into 7 to 8.
  const std::vector<Case> cases = {
      {"an empty rectangle is widened to one pixel",
       [](CPdlPclXL& p) {
         const RECTL rc{10, 10, 10, 10};
         p.SendRectPaint(&rc, 1);
       },
       Rect(10, 10, 11, 11)},
      {"values are kept within 0..32767",
       [](CPdlPclXL& p) {
         const RECTL rc{-5, -5, 40000, 40000};
         p.SendRectPaint(&rc, 1);
       },
       Rect(0, 0, 32767, 32767)},
      {"a null list paints nothing", [](CPdlPclXL& p) { p.SendRectPaint(nullptr, 3); }, ""},
      {"set runs of a row", [&](CPdlPclXL& p) { p.SendRectOnePack(100, 7, 16, row, 1); },
       Rect(100, 7, 103, 8) + Rect(112, 7, 115, 8)},
      {"clear runs of a row", [&](CPdlPclXL& p) { p.SendRectOnePack(100, 7, 16, row, 0); }, Rect(104, 7, 111, 8)},
      {"a run ending at the last pixel", [&](CPdlPclXL& p) { p.SendRectOnePack(0, 0, 8, lastSet, 1); },
       Rect(0, 0, 1, 1) + Rect(7, 0, 8, 1)},
      {"scan lines: records of four points with the begin flag only",
       [](CPdlPclXL& p) {
         // Only the first and last records qualify. The second has three points and the third
         // lacks the 0x10 flag, while the extra 0x100 bit in the last does no harm. The box comes
         // from opposite corners: (10, 20) and (50, 21) in the first record.
         auto path = MakePath({{0x10, {10, 20, 50, 20, 50, 21, 10, 21}},
                               {0x10, {1, 1, 2, 2, 3, 3}},
                               {0x00, {5, 5, 6, 5, 6, 6, 5, 6}},
                               {0x10 | 0x100, {0, 30, 8, 30, 8, 31, 0, 31}}});
         EXPECT_EQ(p.SendScanLines(path.get()), 1);
       },
       Rect(10, 20, 50, 21) + Rect(0, 30, 8, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig;
    c.draw(rig.pdl);
    EXPECT_EQ(rig.PageOps(), c.expected);
  }
  DrawRig rig;
  CObjPath empty;
  // A path without records and a null path both answer 0, unlike the 1 returned after painting.
  EXPECT_EQ(rig.pdl.SendScanLines(&empty), 0);
  EXPECT_EQ(rig.pdl.SendScanLines(nullptr), 0);
  rig.Close();
}

// A render module that asks for every path fill to be rasterised and
// "renders" by clearing the pixels of a fixed shape in the target.
class CRasterisingRender final : public CRndrF {
 public:
  bool NeedsRenderFallback(CApiObjRegion*, CApiObjPath*) override { return true; }
  bool RenderFillPath(FillPathEvent* pEvent) override {
    // What the render was given is kept for the test to check after the call, with 99 standing for
    // a missing brush.
    seenClip = pEvent->pClip;
    seenStyle = pEvent->pBrush ? pEvent->pBrush->GetLogBrush()->lbStyle : 99;
    auto* target = static_cast<CRowsBitmap*>(pEvent->pTarget);
    // Set bits are white, so the whole target starts blank and the clear bits written below form
    // the shape.
    std::fill(target->data.begin(), target->data.end(), 0xFF);
    // Page rows 0 and 1 of the area (stored rows H - 1, H - 2): pixels 2-5
    // and 9 black.
    const LONG H = target->header.biHeight;
    // Rows are stored bottom up, so the page's top row is stored row H - 1. 0xC3 is 11000011,
    // which clears pixels 2-5, and 0xBF is 10111111, which clears pixel 9.
    for (LONG stored : {H - 1, H - 2}) {
      target->Row(stored)[0] = 0xC3;
      target->Row(stored)[1] = 0xBF;
    }
    return answer;
  }
  // Starts as a non-null marker that is never dereferenced, so a null found later proves that the
  // render was called and received no clip.
  CApiObjRegion* seenClip = reinterpret_cast<CApiObjRegion*>(1);
  UINT seenStyle = 99;
  bool answer = true;
};

TEST(PclXlRects, FillPathByRender) {
  struct Case {
    const char* name;
    BYTE bColorMode;
    bool bAnswer;
    bool bRasterised;
  } cases[] = {
      {"grey output: rasterised and sent as runs", 1, true, true},
      {"colour output: drawn as a path", 2, true, false},
      {"a render that fails sends no runs", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig(false, c.bColorMode);
    CRasterisingRender render;
    render.answer = c.bAnswer;
    render.SetPrintJob(&rig.job);
    rig.job.pRender = &render;
    rig.pdl.SetPrintJob(&rig.job);
    CRowsBitmap target(64, 32);
    auto path = BoxPath(100, 200, 116, 216);
    auto brush = SolidBrush(&rig.job, 0x000000);
    auto clip = RectClip({0, 0, 2000, 2000});
    FillPathEvent e{&target, brush.get(), clip.get(), path.get(), {100, 200, 116, 216}, 13, 13, 0x200 | 2, 0};
    // The answer is 0 in all three cases, even when the render fails, so the outcome has to be
    // read from the operators.
    EXPECT_EQ(rig.pdl.EmitFillPath(1, &e), 0);
    const std::string ops = rig.PageOps();
    if (!c.bRasterised) {
      EXPECT_NE(ops.find("PaintPath"), std::string::npos) << ops;
      continue;
    }
    EXPECT_EQ(ops.find("PaintPath"), std::string::npos) << ops;
    // The record is as it was; the render saw it unclipped and solid.
    EXPECT_EQ(e.pClip, clip.get());
    EXPECT_EQ(e.pTarget, &target);
    EXPECT_EQ(brush->GetLogBrush()->lbStyle, BS_SOLID);
    EXPECT_EQ(render.seenClip, nullptr);
    EXPECT_EQ(render.seenStyle, BS_SOLID);
    // The area starts at (100, 200), so pixels 2-5 become 102 to 105 and the single pixel 9 is
    // widened to 109 to 110, on page rows 200 and 201.
    const std::string runs = Rect(102, 200, 105, 201) + Rect(109, 200, 110, 201) + Rect(102, 201, 105, 202) +
                             Rect(109, 201, 110, 202);
    if (c.bAnswer) {
      EXPECT_NE(ops.find(runs), std::string::npos) << ops;
    } else {
      EXPECT_EQ(ops.find("Rectangle"), std::string::npos) << ops;
    }
  }
  // Without a render module the fallbacks answer 1 and write nothing.
  DrawRig rig(false);
  FillPathEvent e{};
  // An answer of 1 means that nothing was drawn here; a handled scan-line image answers 0, as in
  // the next test.
  EXPECT_EQ(rig.pdl.FillPathByRender(&e), 1);
  CRowsBitmap bitmap(8, 8);
  EXPECT_EQ(rig.pdl.SendImageScanLine(&bitmap, 0, 0, 8, 8, nullptr, 0xF00021, 0), 1);
  EXPECT_EQ(rig.PageOps(), "");
}

TEST(PclXlRects, ImageScanLinesStayInsideTheBitmap) {
  // An area larger than the bitmap and a clip rectangle reaching past it:
  // only the bitmap's rows and columns are read.
  DrawRig rig;
  CRowsBitmap bitmap(8, 2);
  std::fill(bitmap.data.begin(), bitmap.data.end(), 0xFF);
  bitmap.Row(0)[0] = 0x0F;  // page row 1: pixels 0-3 clear
  auto clip = RectClip({2, 0, 5000, 5000});
  EXPECT_EQ(rig.pdl.SendImageScanLine(&bitmap, 0, 0, 4000, 4000, clip.get(), 0x00F00021, 0), 0);
  const std::string ops = rig.PageOps();
  // The clip starts at column 2, so of the clear pixels 0-3 only 2 and 3 remain, giving 2 to 3 on
  // page row 1.
  EXPECT_NE(ops.find(Rect(2, 1, 3, 2)), std::string::npos) << ops;
  // Exactly one rectangle: a read past the 8 x 2 bitmap could add further runs.
  EXPECT_EQ(Count(ops, "Rectangle"), 1u) << ops;
}

}  // namespace
