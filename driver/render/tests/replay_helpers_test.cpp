// Replay helpers: coordinates through the page transform with an extra
// factor, and a pattern brush copied with its pattern turned.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../src/replay_helpers.h"
#include "framework/drawing/obj_brush.h"
#include "framework/pdl_module_api.h"
#include "platform/devmode.h"

namespace {

using namespace zv::replay;

// Runs fixed inputs through corner mapping, quarter turns and pattern-brush copying, and compares
// the results number by number. One table drives both TransformRectangles and TransformPoints, so
// the two must agree on the upper-left corner whenever the edge-keeping switch is off. The brush
// tests supply a render module that really turns one-bit pixels and counts its successful calls,
// which shows both the direction of the turn and whether the module was reached. The transform
// builder stores a scale or offset even when its flag is absent, so a case can prove that the
// flags decide.
PageTransform Transform(DWORD flags, FLOAT scale, LONG dx, LONG dy) {
  PageTransform t{};
  t.dwFlags = flags;
  t.fScale = scale;
  t.lOffsetX = dx;
  t.lOffsetY = dy;
  return t;
}

struct RectCase {
  const char* name;
  PageTransform t;
  FLOAT extra;
  bool keep;
  RECT in;
  RECT out;
};

class TransformCases : public ::testing::TestWithParam<RectCase> {};

TEST_P(TransformCases, MapCornerByCorner) {
  const RectCase& c = GetParam();
  RECT r = c.in;
  TransformRectangles(&r, 1, c.t, c.keep, c.extra);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<LONG>{c.out.left, c.out.top, c.out.right, c.out.bottom}));
  POINT p{c.in.left, c.in.top};
  TransformPoints(&p, 1, c.t, c.extra);
  // The keep switch is an argument of the rectangle call alone, so the point result is compared
  // just for rows that leave it off.
  if (!c.keep) {
    EXPECT_EQ((std::vector<LONG>{p.x, p.y}), (std::vector<LONG>{c.out.left, c.out.top}));
  }
}

// Traces: 41 * 0.5 + 100 = 120.5 gives 121. -3 * 0.5 = -1.5 gives -2, and 3 * 0.5 gives 2. An
// offset of 3 under the extra factor 0.5 is 1.5, which gives 2. With keep on and scale 0.1, left
// 10 and right 11 both become 1, so right moves on to 2; bottom 11 lay above top 12, so it moves
// to 0 instead. A width that was zero before scaling is not widened.
const RectCase kRectCases[] = {
    {"NothingWithoutFlagsAndFactorOne", Transform(0, 3.0f, 5, 5), 1.0f, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"OffsetsAloneAreAdded", Transform(kPageTransformOffset, 3.0f, 5, -5), 1.0f, false, {1, 2, 3, 4}, {6, -3, 8, -1}},
    {"ScaleThenOffset", Transform(kPageTransformScale, 0.5f, 100, 200), 1.0f, false, {40, 60, 41, 61},
     {120, 230, 121, 231}},
    {"HalvesRoundAwayFromZero", Transform(kPageTransformScale, 0.5f, 0, 0), 1.0f, false, {-3, 3, -1, 1},
     {-2, 2, -1, 1}},
    {"ExtraFactorScalesTheOffsetsToo", Transform(kPageTransformOffset, 1.0f, 3, -3), 0.5f, false, {0, 0, 0, 0},
     {2, -2, 2, -2}},
    {"AnEdgePairTheScaleJoinsKeepsOneUnitOnItsSide", Transform(kPageTransformScale, 0.1f, 0, 0), 1.0f, true,
     {10, 12, 11, 11}, {1, 1, 2, 0}},
    {"WidthZeroStaysZeroUnderOffsetAlone", Transform(kPageTransformOffset, 1.0f, 1, 1), 1.0f, true, {5, 5, 5, 9},
     {6, 6, 6, 10}},
};

// The row's name becomes the test name's suffix, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Helpers, TransformCases, ::testing::ValuesIn(kRectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Turn, PointsAndRectanglesByOrientation) {
  const RECT r{0, 0, 100, 50};
  // Landscape maps (x, y) to (y, -x), so the corner (100, 50) lands on (50, -100). The result is
  // put back in order, with left <= right and top <= bottom.
  const RECT land = TurnRect(r, DMORIENT_LANDSCAPE);
  EXPECT_EQ((std::vector<LONG>{land.left, land.top, land.right, land.bottom}), (std::vector<LONG>{0, -100, 50, 0}));
  const RECT port = TurnRect(r, DMORIENT_PORTRAIT);
  EXPECT_EQ((std::vector<LONG>{port.left, port.top, port.right, port.bottom}), (std::vector<LONG>{-50, 0, 0, 100}));
  const POINT a = TurnPoint(POINT{3, 7}, DMORIENT_LANDSCAPE), b = TurnPoint(POINT{3, 7}, DMORIENT_PORTRAIT);
  EXPECT_EQ((std::vector<LONG>{a.x, a.y, b.x, b.y}), (std::vector<LONG>{7, -3, -7, 3}));
}

// A render module that turns one-bit images: clockwise for landscape,
// counter-clockwise otherwise. Rows are padded to 4 bytes.
class TurningRender final : public CApiRender {
 public:
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
  // Width and height are read as the input size and overwritten with the swapped output size; on
  // refusal they and the output stay untouched.
  bool RotateImage90(const BYTE* pIn, INT* pWidth, INT* pHeight, INT nBitCount, BYTE* pOut, INT nOrientation) override {
    if (nBitCount != 1) return false;
    const INT w = *pWidth, h = *pHeight;
    // A 1-bit row of 8 pixels takes (8 + 31) / 32 * 4 = 4 bytes. The output stride comes from the
    // height, because the turned image is h pixels wide.
    const INT inStride = (w + 31) / 32 * 4, outStride = (h + 31) / 32 * 4;
    for (INT y = 0; y < h; ++y)
      for (INT x = 0; x < w; ++x) {
        if (!(pIn[y * inStride + x / 8] & (0x80 >> (x % 8)))) continue;
        // In an 8 x 4 image the pixel (0, 0) goes to (3, 0) for landscape and to (0, 7) otherwise.
        const INT nx = nOrientation == DMORIENT_LANDSCAPE ? h - 1 - y : y;
        const INT ny = nOrientation == DMORIENT_LANDSCAPE ? x : w - 1 - x;
        // Set pixels are ORed in and clear ones skipped, so the caller must pass a zeroed output
        // buffer.
        pOut[ny * outStride + nx / 8] |= static_cast<BYTE>(0x80 >> (nx % 8));
      }
    *pWidth = h;
    *pHeight = w;
    ++calls;
    return true;
  }
  int calls = 0;
};

// Valid for one-bit patterns that exist; y counts rows in memory order, and the leftmost pixel is
// a byte's high bit.
bool Pixel(CObjBrush& b, INT x, INT y) {
  const BITMAPINFOHEADER* h = b.GetPatternDIB();
  const INT stride = (h->biWidth + 31) / 32 * 4;
  return (static_cast<const BYTE*>(b.GetPatternBits())[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST(CopyPatternBrushRotated, LandscapeTurnsTheOtherWayThanPortraitAndSwapsTheSize) {
  CObjBrush source(nullptr);
  ASSERT_NE(source.CreatePatternDIB(8, 4, 1, 1, 0), nullptr);
  auto* table = static_cast<DWORD*>(source.GetPatternColorTable());
  table[0] = 0x112233;
  table[1] = 0x445566;
  static_cast<BYTE*>(source.GetPatternBits())[0] = 0x80;  // the pixel at (0, 0)
  TurningRender render;
  CObjBrush portrait(nullptr), landscape(nullptr);
  ASSERT_TRUE(CopyPatternBrushRotated(&render, DMORIENT_PORTRAIT, &source, &portrait));
  ASSERT_TRUE(CopyPatternBrushRotated(&render, DMORIENT_LANDSCAPE, &source, &landscape));
  // Two copies with two calls show that the module is asked once for each copy.
  EXPECT_EQ(render.calls, 2);
  for (CObjBrush* b : {&portrait, &landscape}) {
    EXPECT_EQ(b->GetPatternDIB()->biWidth, 4);
    EXPECT_EQ(b->GetPatternDIB()->biHeight, 8);
    EXPECT_EQ(static_cast<const DWORD*>(b->GetPatternColorTable())[1], 0x445566u);
    EXPECT_EQ(b->GetLogBrush()->lbStyle, static_cast<UINT>(BS_DIBPATTERNPT));
  }
  // Each copy is also tested at the spot where the opposite turn would have put the pixel, so
  // swapped orientations fail.
  EXPECT_TRUE(Pixel(portrait, 0, 7));
  EXPECT_FALSE(Pixel(portrait, 3, 0));
  EXPECT_TRUE(Pixel(landscape, 3, 0));
  EXPECT_FALSE(Pixel(landscape, 0, 7));
}

TEST(CopyPatternBrushRotated, NothingWithoutAPattern) {
  CObjBrush source(nullptr), copy(nullptr);
  TurningRender render;
  EXPECT_FALSE(CopyPatternBrushRotated(&render, DMORIENT_PORTRAIT, &source, &copy));
  EXPECT_EQ(copy.GetPatternDIB(), nullptr);
  // The missing pattern has to be noticed before the render module is called.
  EXPECT_EQ(render.calls, 0);
}

}  // namespace
