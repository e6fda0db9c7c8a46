#include "framework/drawing/obj_pen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "fake_print_job.h"

namespace {

// The job's brush cache as a pen sees it: one solid brush per colour.
class BrushSource {
 public:
  CApiObjBrush* FindBrush(COLORREF color, CApiObjBitmap* pTarget) {
    ++asked;
    auto brush = std::make_unique<CObjBrush>(nullptr);
    brush->SetKey(color);
    brush->SetTarget(pTarget);
    brush->SetForeColor(color);
    brushes.push_back(std::move(brush));
    return brushes.back().get();
  }
  int asked = 0;
  std::vector<std::unique_ptr<CObjBrush>> brushes;
};

BrushSource g_source;
CFakePrintJob g_job;
CApiPrintJob* const kJob = &g_job;

class ObjPen : public ::testing::Test {
 protected:
  void SetUp() override {
    g_job.findBrush = [](COLORREF c, CApiObjBitmap* t) { return g_source.FindBrush(c, t); };
    target.ResetFormat(16, 16, 1, 1);
    target.GetColorTable()[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};  // black and white
  }
  void TearDown() override { g_job.findBrush = nullptr; }

  static EXTLOGPEN Describe(HPEN h) {
    struct {
      EXTLOGPEN pen;
      DWORD more[16];
    } d{};
    EXPECT_GT(GetObjectW(h, sizeof(d), &d), 0);
    return d.pen;
  }

  CObjBitmap target;
};

TEST_F(ObjPen, WidthAndDashScaling) {
  struct Case {
    const char* name;
    DWORD width;
    std::vector<DWORD> dashes;
    bool stylesOnly;
    FLOAT factor;
    DWORD widthAfter;
    std::vector<DWORD> dashesAfter;
  };
  const std::vector<Case> cases = {
      {"width 1 at 0.3 stays 1", 1, {}, false, 0.3f, 1, {}},
      {"width 4 at 0.3", 4, {}, false, 0.3f, 1, {}},
      {"width 5 at 0.3", 5, {}, false, 0.3f, 2, {}},
      {"dashes at least 1", 5, {1, 10}, false, 0.3f, 2, {1, 3}},
      {"styles only keep zeros and the width", 5, {3, 0, 5}, true, 2.0f, 5, {6, 0, 10}},
      {"huge factor saturates", 5, {3}, false, 1e12f, 0xFFFFFFFFu, {0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjPen pen;
    pen.SetWidthExact(c.width);
    std::vector<DWORD> dashes = c.dashes;
    if (!dashes.empty()) pen.SetStylesInt(dashes.data(), static_cast<DWORD>(dashes.size()), true);
    if (c.stylesOnly) pen.ScaleStyles(c.factor);
    else pen.ScaleWidth(c.factor);
    EXPECT_EQ(pen.GetWidth(), c.widthAfter);
    if (!c.dashesAfter.empty()) {
      const DWORD* got = pen.GetStyleArray();
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::vector<DWORD>(got, got + pen.GetStyleCount()), c.dashesAfter);
      EXPECT_NE(got, dashes.data());  // copied
    }
  }
  CObjPen pen;
  pen.SetWidth(0);
  EXPECT_EQ(pen.GetWidth(), 1u);
  pen.SetWidthExact(0);
  EXPECT_EQ(pen.GetWidth(), 0u);
}

TEST_F(ObjPen, DashArraysFollowEachOther) {
  CObjPen pen;
  FLOAT floats[] = {1.5f, 2.5f};
  pen.SetStylesFloat(2.0f, floats, 2, false);  // scaled in place, borrowed
  EXPECT_EQ(floats[0], 3.0f);
  EXPECT_EQ(pen.GetStyleArrayFloat(), floats);
  DWORD* ints = pen.GetStyleArray();
  ASSERT_NE(ints, nullptr);
  EXPECT_EQ(ints[1], 5u);
  FLOAT next[] = {7.0f, 9.0f};
  pen.SetStylesFloat(1.0f, next, 2, true);  // same count: the integers follow
  EXPECT_EQ(pen.GetStyleArray()[0], 7u);
  DWORD three[] = {1, 2, 3};
  pen.SetStylesInt(three, 3, false);
  EXPECT_EQ(pen.GetStyleArrayFloat()[2], 3.0f);
  CObjPen empty;
  EXPECT_EQ(empty.StylesToInt(), nullptr);
  EXPECT_EQ(empty.StylesToFloat(), nullptr);
}

TEST_F(ObjPen, ExactAndDitheredColours) {
  struct Case {
    const char* name;
    COLORREF color;
    DWORD style;
    std::vector<DWORD> dashes;
    DWORD width;
    bool exact;
    UINT brushStyle;
    DWORD entries;
  };
  const std::vector<Case> cases = {
      {"exact solid", 0xFFFFFF, 0, {}, 1, true, BS_SOLID, 0},
      {"exact with dashes", 0, PS_USERSTYLE, {4, 2}, 3, true, BS_SOLID, 2},
      {"private style bits stay away from GDI", 0, PS_USERSTYLE | 0x300000, {4, 2}, 3, true, BS_SOLID, 2},
      {"grey is dithered", 0x808080, 0x1000, {}, 3, false, BS_DIBPATTERNPT, 0},
      {"grey dithered keeps its dashes", 0x808080, PS_USERSTYLE | 0x100000, {4, 2}, 3, false, BS_DIBPATTERNPT, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjPen pen;
    pen.SetJob(kJob);
    pen.SetStyle(c.style, 0);
    pen.SetWidth(c.width);
    std::vector<DWORD> dashes = c.dashes;
    if (!dashes.empty()) pen.SetStylesInt(dashes.data(), static_cast<DWORD>(dashes.size()), true);
    pen.SetColor(c.color, &target);
    EXPECT_EQ(pen.HasExactColor(), c.exact);
    HPEN h = pen.GetHandle();
    ASSERT_NE(h, nullptr);
    if (GetObjectType(h) == OBJ_EXTPEN) {
      const EXTLOGPEN d = Describe(h);
      EXPECT_EQ(d.elpPenStyle & kPenPrivateStyleBits, 0u);
      EXPECT_EQ(d.elpBrushStyle, c.brushStyle);
      EXPECT_EQ(d.elpNumEntries, c.entries);
      EXPECT_EQ(d.elpWidth, c.width);
    } else {
      EXPECT_TRUE(c.exact && c.dashes.empty());
    }
    EXPECT_EQ(pen.FindPenBrush() != nullptr, !c.exact);
  }
}

TEST_F(ObjPen, BlackTwinAlternates) {
  CObjPen pen;
  pen.SetJob(kJob);
  pen.SetWidth(2);
  pen.SetStyle(PS_GEOMETRIC | 0x200000, 0);
  pen.SetColor(0xFFFFFF, &target);
  HPEN black = pen.GetBlackHandle();
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(Describe(black).elpColor, 0u);
  EXPECT_EQ(Describe(black).elpPenStyle & kPenPrivateStyleBits, 0u);
  EXPECT_EQ(pen.GetBlackHandle(), black);
  HPEN coloured = pen.GetHandle();
  ASSERT_NE(coloured, nullptr);
  EXPECT_EQ(Describe(coloured).elpColor, 0xFFFFFFu);
  EXPECT_TRUE(pen.HasHandle());
  EXPECT_EQ(pen.GetFlags() & kPenBlack, 0u);
  pen.Reset();
  EXPECT_FALSE(pen.HasHandle());
  EXPECT_EQ(pen.GetWidth(), 0u);
  EXPECT_EQ(pen.GetColor(), 0xFFFFFFu);

  CObjPen orphan;  // no job: no brush, no pen
  orphan.SetColor(0x808080, &target);
  EXPECT_EQ(orphan.GetHandle(), nullptr);
  EXPECT_EQ(orphan.FindPenBrush(), nullptr);
}

}  // namespace
