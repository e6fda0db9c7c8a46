// Clipped image output: what each clipped writer sends of a bitmap under
// one clip rectangle, rebuilt from the stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "xl_image_fixture.h"

namespace xltest {
namespace {

struct Sent {
  pxldec::Result result;
  std::vector<XlImage> images;
  std::vector<std::vector<double>> clipRects;
};

Sent Finish(ImageRig& rig) {
  Sent s;
  s.result = rig.Close();
  s.images = Images(rig.job.output, s.result);
  for (const auto& it : s.result.items)
    if (it.op == pclxl::kSetClipRectangle) s.clipRects.push_back(it.Find(pclxl::kAttrBoundingBox)->values);
  return s;
}

StretchBltEvent Stretch(CApiObjBitmap* bm, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh) {
  StretchBltEvent e{};
  e.pSource = bm;
  e.lSrcLeft = sx;
  e.lSrcTop = sy;
  e.lSrcWidth = sw;
  e.lSrcHeight = sh;
  e.lDstLeft = dx;
  e.lDstTop = dy;
  e.lDstWidth = dw;
  e.lDstHeight = dh;
  return e;
}

std::vector<uint8_t> RgbRow(CMemBitmap& bm, int x0, int y, int w) {
  std::vector<uint8_t> row((3 * w + 3) & ~3, 0);
  for (int x = 0; x < w; ++x) {
    int r = 0, g = 0, b = 0;
    PixelRgb(bm, x0 + x, y, &r, &g, &b);
    row[3 * x] = static_cast<uint8_t>(r);
    row[3 * x + 1] = static_cast<uint8_t>(g);
    row[3 * x + 2] = static_cast<uint8_t>(b);
  }
  return row;
}

TEST(PclXlImageClip, GreyEnlargedGoesWholeUnderADeviceClip) {
  ImageRig rig(true, 1);
  CMemBitmap bm(10, 10, 24);
  bm.Fill(1);
  StretchBltEvent e = Stretch(&bm, 0, 0, 10, 10, 100, 100, 25, 35);
  EXPECT_EQ(rig.pdl.StretchBltClip(&e, RECTL{110, 90, 200, 300}), 0);
  const Sent s = Finish(rig);
  ASSERT_EQ(s.clipRects.size(), 1u);
  EXPECT_EQ(s.clipRects[0], (std::vector<double>{110, 100, 125, 135}));
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0].srcW, 10);
  EXPECT_EQ(s.images[0].dstW, 25);
  EXPECT_EQ(s.images[0].dstH, 35);
}

TEST(PclXlImageClip, GreyReducedIsAHalftoneOfTheClip) {
  // The same picture stored bottom-up and top-down gives the same halftone.
  std::vector<std::vector<uint8_t>> first;
  for (LONG height : {100, -100}) {
    SCOPED_TRACE(height);
    ImageRig rig(true, 1);
    CMemBitmap bm(100, height, 24);
    for (BYTE& b : bm.data) b = 0xFF;  // white
    for (int x = 0; x < 100; ++x) std::memset(bm.TopRow(99) + 3 * x, 0, 3);  // a black last row
    StretchBltEvent e = Stretch(&bm, 0, 0, 100, 100, 0, 0, 40, 40);
    EXPECT_EQ(rig.pdl.StretchBltClip(&e, RECTL{10, 10, 30, 50}), 0);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    const XlImage& img = s.images[0];
    EXPECT_EQ(img.depth, 0);
    EXPECT_EQ(img.mapping, 1);
    EXPECT_EQ(img.srcW, 20);
    EXPECT_EQ(img.srcH, 30);
    EXPECT_EQ(img.dstW, 20);
    EXPECT_EQ(img.cursorX, 10);
    EXPECT_EQ(img.cursorY, 10);
    std::string palette;
    for (const auto& it : s.result.items)
      if (it.op == pclxl::kSetColorSpace) palette = it.Find(pclxl::kAttrPaletteData)->bytes;
    EXPECT_EQ(palette, std::string("\x00\xFF", 2));
    ASSERT_EQ(img.rows.size(), 30u);
    EXPECT_TRUE(img.decoded);
    // White rows are all ones (bit 1 white); the bottom row, from the black
    // source row, is all zeros.
    EXPECT_EQ(img.rows[0][0], 0xFF);
    EXPECT_EQ(img.rows[0][2] & 0xF0, 0xF0);
    EXPECT_EQ(img.rows[29][0], 0x00);
    if (first.empty()) first = img.rows;
    else EXPECT_EQ(img.rows, first);
  }
  {
    // A source part of a top-down bitmap: only its rows are converted. The
    // black row is the source's last; rows below it in the bitmap are grey.
    ImageRig rig(true, 1);
    CMemBitmap bm(50, -60, 24);
    for (BYTE& b : bm.data) b = 0x80;
    for (LONG y = 10; y < 40; ++y) std::memset(bm.TopRow(y), 0xFF, 150);
    std::memset(bm.TopRow(39), 0, 150);
    StretchBltEvent e = Stretch(&bm, 0, 10, 50, 30, 0, 0, 25, 15);
    EXPECT_EQ(rig.pdl.StretchBltClip(&e, RECTL{0, 0, 16, 15}), 0);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    ASSERT_EQ(s.images[0].rows.size(), 15u);
    EXPECT_EQ(s.images[0].rows[0][0], 0xFF);
    EXPECT_EQ(s.images[0].rows[0][1], 0xFF);
    EXPECT_EQ(s.images[0].rows[14][0], 0x00);
    EXPECT_EQ(s.images[0].rows[14][1], 0x00);
  }
}

// The halftone of a clipped grey image takes the job's grey brightness and
// contrast and the tone curve. A mid grey (128) under a 16 x 16 clip at the
// origin meets every threshold of the matrix once, and the matrix holds
// each of 0 to 253 once: the white bits count the printed level. Brightness
// 20 adds 20 x 0.005 x 255 = 25.5 (truncated: 153); the curve makes 128
// 176 and 153 201.
TEST(PclXlImageClip, GreyHalftoneTakesTheJobsToneAndTheCurve) {
  for (const auto& [brightness, level] : {std::pair<SHORT, int>{0, 176}, {20, 201}}) {
    SCOPED_TRACE(brightness);
    ImageRig rig(true, 1);
    rig.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), brightness);  // grey brightness
    rig.Main<SHORT>(offsetof(PDMAIN, sMonoContrast), 0);           // grey contrast
    CMemBitmap bm(64, 64, 24);
    for (BYTE& b : bm.data) b = 128;
    StretchBltEvent e = Stretch(&bm, 0, 0, 64, 64, 0, 0, 32, 32);
    EXPECT_EQ(rig.pdl.StretchBltClip(&e, RECTL{0, 0, 16, 16}), 0);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    const XlImage& img = s.images[0];
    ASSERT_TRUE(img.decoded);
    ASSERT_EQ(img.rows.size(), 16u);
    int white = 0;
    for (const std::vector<uint8_t>& row : img.rows) white += __builtin_popcount(row.at(0) << 8 | row.at(1));
    EXPECT_EQ(white, level);
  }
}

TEST(PclXlImageClip, ColourPartsUnderTheClip) {
  {
    // Enlarged: the right half of the source, at the clip's size.
    ImageRig rig;
    CMemBitmap bm(10, 10, 24);
    bm.Fill(2);
    StretchBltEvent e = Stretch(&bm, 0, 0, 10, 10, 0, 0, 20, 20);
    EXPECT_EQ(rig.pdl.StretchBltClip(&e, RECTL{10, 0, 20, 20}), 0);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    const XlImage& img = s.images[0];
    EXPECT_EQ(img.cursorX, 10);
    EXPECT_EQ(img.srcW, 5);
    EXPECT_EQ(img.srcH, 10);
    EXPECT_EQ(img.dstW, 10);
    EXPECT_EQ(img.dstH, 20);
    ASSERT_EQ(img.rows.size(), 10u);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(img.rows[y], RgbRow(bm, 5, y, 5)) << y;
  }
  {
    // BitBlt: the part under the clip, source and destination W x H.
    ImageRig rig;
    CMemBitmap bm(12, 10, 24);
    bm.Fill(3);
    BitBltEvent e{};
    e.pSource = &bm;
    e.lDstLeft = 50;
    e.lDstTop = 60;
    e.lDstWidth = 8;
    e.lDstHeight = 6;
    e.ptSource = POINT{2, 1};
    EXPECT_EQ(rig.pdl.BitBltClip(&e, RECTL{53, 58, 100, 64}), 0);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    const XlImage& img = s.images[0];
    EXPECT_EQ(img.cursorX, 53);
    EXPECT_EQ(img.cursorY, 60);
    EXPECT_EQ(img.srcW, 5);
    EXPECT_EQ(img.srcH, 4);
    EXPECT_EQ(img.dstW, 5);
    EXPECT_EQ(img.dstH, 4);
    ASSERT_EQ(img.rows.size(), 4u);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(img.rows[y], RgbRow(bm, 5, 1 + y, 5)) << y;
  }
}

TEST(PclXlImageClip, EdgesEmptySizesAndNoOverlap) {
  struct Case {
    const char* name;
    BYTE mode;
    RECTL clip;
    INT dw;
    INT result;
  };
  const Case cases[] = {
      {"colour, clip touching the right edge", 2, {10, 0, 20, 10}, 10, 0},
      {"grey, clip touching the right edge", 1, {10, 0, 20, 10}, 10, 0},
      {"colour, clip beyond the destination", 2, {11, 0, 20, 10}, 10, 1},
      {"grey, clip beyond the destination", 1, {11, 0, 20, 10}, 10, 1},
      {"zero destination width", 2, {0, 0, 5, 5}, 0, 0},
  };
  for (const Case& c : cases) {
    ImageRig rig(true, c.mode);
    CMemBitmap bm(10, 10, 24);
    BitBltEvent e{};
    e.pSource = &bm;
    e.lDstWidth = c.dw;
    e.lDstHeight = 10;
    EXPECT_EQ(rig.pdl.BitBltClip(&e, c.clip), c.result) << c.name;
    EXPECT_TRUE(Finish(rig).images.empty()) << c.name;
  }
}

}  // namespace
}  // namespace xltest
