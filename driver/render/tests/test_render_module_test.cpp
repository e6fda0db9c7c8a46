// The render object of the tests' PDL module: pixel copies and stretches
// between the job's bitmaps, quarter turns of image bits, and a brush
// pattern scaled through it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "job_module_test_support.h"

// Allocations without exceptions can be made to fail here: the n-th one
// (counted from 0) of the size asked for, on this thread, comes back null.
namespace failing_alloc {
thread_local size_t tSize = 0;
thread_local int tSkip = -1;
}  // namespace failing_alloc

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (failing_alloc::tSkip >= 0 && n == failing_alloc::tSize && failing_alloc::tSkip-- == 0) return nullptr;
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using jobtest::JobModuleTest;

// Makes the skip-th allocation without exceptions of this size fail while it
// lives.
struct FailingAllocation {
  FailingAllocation(size_t n, int skip) {
    failing_alloc::tSize = n;
    failing_alloc::tSkip = skip;
  }
  ~FailingAllocation() { failing_alloc::tSkip = -1; }
};

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class TestRender : public JobModuleTest {
 protected:
  void SetUp() override {
    JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    PutStandardRecords();
    job = MakeJob();
    job->DevModeChanged();
    render = job->GetRenderObject();
    ASSERT_NE(render, nullptr);
  }
  void TearDown() override {
    job.reset();
    JobModuleTest::TearDown();
  }

  // A bitmap of the job with storage; a negative height is top-down.
  std::unique_ptr<CObjBitmap> Bitmap(LONG w, LONG h, WORD bits, std::vector<COLORREF> table = {}) {
    auto b = std::make_unique<CObjBitmap>();
    b->AttachJob(job.get(), 0);
    EXPECT_TRUE(b->ResetFormat(w, h, bits, 1));
    b->GetBitmapInfo()->biClrUsed = static_cast<DWORD>(table.size());
    for (size_t i = 0; i < table.size(); ++i)
      b->GetColorTable()[i] = RGBQUAD{static_cast<BYTE>(table[i] >> 16), static_cast<BYTE>(table[i] >> 8),
                                      static_cast<BYTE>(table[i]), 0};
    EXPECT_EQ(b->CreateDIB(nullptr), PlainMemoryMarker());
    return b;
  }
  // The bytes of pixel (x, y), top row first, of a bitmap of 8 or more bits.
  static BYTE* At(CObjBitmap& b, LONG x, LONG y) {
    const BITMAPINFOHEADER& h = *b.GetBitmapInfo();
    const LONG row = h.biHeight > 0 ? h.biHeight - 1 - y : y;
    return static_cast<BYTE*>(b.GetBits()) + row * b.GetStride() + x * (h.biBitCount / 8);
  }
  static COLORREF Rgb24(CObjBitmap& b, LONG x, LONG y) {
    const BYTE* p = At(b, x, y);
    return p[2] | (p[1] << 8) | (p[0] << 16);
  }
  static void SetRgb24(CObjBitmap& b, LONG x, LONG y, COLORREF c) {
    BYTE* p = At(b, x, y);
    p[0] = static_cast<BYTE>(c >> 16), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c);
  }

  std::unique_ptr<CPrintJob> job;
  CApiRender* render = nullptr;
};

TEST_F(TestRender, StretchIsNearestPixelIntoTheDestinationsFormat) {
  // Source 2 x 2 of one bit, bottom-up: top row black white, bottom row
  // white black.
  auto src = Bitmap(2, 2, 1, {kBlack, kWhite});
  static_cast<BYTE*>(src->GetBits())[0] = 0x80;  // the bottom row, stored first
  static_cast<BYTE*>(src->GetBits())[4] = 0x40;
  auto dst = Bitmap(4, -4, 24);
  StretchBltEvent e{};
  e.pSource = src.get();
  e.pTarget = dst.get();
  e.lSrcWidth = e.lSrcHeight = 2;
  e.lDstWidth = e.lDstHeight = 4;
  e.dwForeRop = 0xCC0020;
  ASSERT_TRUE(render->RenderStretchBlt(&e, 0));
  const COLORREF want[4][4] = {{kBlack, kBlack, kWhite, kWhite},
                               {kBlack, kBlack, kWhite, kWhite},
                               {kWhite, kWhite, kBlack, kBlack},
                               {kWhite, kWhite, kBlack, kBlack}};
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(Rgb24(*dst, x, y), want[y][x]) << x << "," << y;

  // Shrinking 4 x 4 colours to 2 x 2 of a four-colour table takes every
  // second pixel and its nearest entry.
  auto colours = Bitmap(4, 4, 24);
  const COLORREF c[4][4] = {{kRed, 0x101010, kGreen, 0x202020},
                            {0x303030, 0x404040, 0x505050, 0x606060},
                            {0x0000F0, 0x707070, 0xF0F0F0, 0x808080},
                            {0x909090, 0xA0A0A0, 0xB0B0B0, 0xC0C0C0}};
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) SetRgb24(*colours, x, y, c[y][x]);
  auto paletted = Bitmap(2, -2, 8, {kBlack, kRed, kGreen, kWhite});
  e = StretchBltEvent{};
  e.pSource = colours.get();
  e.pTarget = paletted.get();
  e.lSrcWidth = e.lSrcHeight = 4;
  e.lDstWidth = e.lDstHeight = 2;
  ASSERT_TRUE(render->RenderStretchBlt(&e, 0));
  EXPECT_EQ(*At(*paletted, 0, 0), 1);  // red
  EXPECT_EQ(*At(*paletted, 1, 0), 2);  // green
  EXPECT_EQ(*At(*paletted, 0, 1), 1);  // nearly red
  EXPECT_EQ(*At(*paletted, 1, 1), 3);  // nearly white

  e.lDstWidth = 0;
  EXPECT_FALSE(render->RenderStretchBlt(&e, 0));
  EXPECT_FALSE(render->RenderStretchBlt(nullptr, 0));
}

TEST_F(TestRender, BitBltCopiesTheSourceRectangleWithinBothBitmaps) {
  auto src = Bitmap(3, 3, 24);
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 3; ++x) SetRgb24(*src, x, y, static_cast<COLORREF>(0x10 * (y * 3 + x + 1)));
  auto dst = Bitmap(4, 2, 32);
  std::memset(dst->GetBits(), 0, dst->GetStride() * 2);
  BitBltEvent e{};
  e.pSource = src.get();
  e.pTarget = dst.get();
  e.ptSource = POINT{1, 1};
  e.lDstLeft = 2;
  e.lDstTop = 0;
  e.lDstWidth = 3;  // one column runs off the destination
  e.lDstHeight = 2;
  e.dwForeRop = 0xCC;
  ASSERT_TRUE(render->RenderBitBlt(&e, 0));
  auto pixel = [&](LONG x, LONG y) {
    const BYTE* p = At(*dst, x, y);
    return static_cast<COLORREF>(p[2] | (p[1] << 8) | (p[0] << 16));
  };
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(1, 1), 0u);
  EXPECT_EQ(pixel(2, 0), 0x50u);  // source (1, 1)
  EXPECT_EQ(pixel(3, 0), 0x60u);  // source (2, 1)
  EXPECT_EQ(pixel(2, 1), 0x80u);  // source (1, 2)
  EXPECT_EQ(pixel(3, 1), 0x90u);
  e.pSource = nullptr;
  EXPECT_FALSE(render->RenderBitBlt(&e, 0));
}

TEST_F(TestRender, RotateImage90) {
  struct Case {
    const char* name;
    INT bits, width, height, orientation;
    std::vector<BYTE> in;
    std::vector<BYTE> out;
  };
  // 1 bit, 3 x 2: rows 101 / 011 (each row padded to 4 bytes).
  const std::vector<BYTE> one = {0xA0, 0, 0, 0, 0x60, 0, 0, 0};
  // 8 bits, 3 x 2: rows 1 2 3 / 4 5 6.
  const std::vector<BYTE> eight = {1, 2, 3, 0, 4, 5, 6, 0};
  const std::vector<Case> cases = {
      {"one bit, to the right", 1, 3, 2, 1, one, {0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0}},
      {"one bit, landscape to the left", 1, 3, 2, 2, one, {0xC0, 0, 0, 0, 0x40, 0, 0, 0, 0x80, 0, 0, 0}},
      {"eight bits, to the right", 8, 3, 2, 1, eight, {4, 1, 0, 0, 5, 2, 0, 0, 6, 3, 0, 0}},
      {"eight bits, landscape to the left", 8, 3, 2, 2, eight, {3, 6, 0, 0, 2, 5, 0, 0, 1, 4, 0, 0}},
      {"24 bits, 2 x 1, to the right", 24, 2, 1, 1, {1, 2, 3, 4, 5, 6, 0, 0}, {1, 2, 3, 0, 4, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    INT w = c.width, h = c.height;
    std::vector<BYTE> out(c.out.size(), 0xEE);
    ASSERT_TRUE(render->RotateImage90(c.in.data(), &w, &h, c.bits, out.data(), c.orientation)) << c.name;
    EXPECT_EQ(w, c.height) << c.name;
    EXPECT_EQ(h, c.width) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
  INT w = 3, h = 2;
  EXPECT_FALSE(render->RotateImage90(one.data(), &w, &h, 1, nullptr, 1));
  std::vector<BYTE> sink(16);
  EXPECT_FALSE(render->RotateImage90(one.data(), &w, &h, 3, sink.data(), 1));  // no such bit count
  EXPECT_EQ(w, 3);
}

// A brush pattern of the capture scaled through the job's render object:
// every pixel of the 8 x 8 checkerboard becomes a 2 x 2 block in the target's
// format.
TEST_F(TestRender, BrushPatternScaledAndHalftoned) {
  auto target = Bitmap(16, 16, 1, {kBlack, kWhite});
  CObjBrush brush(job.get());
  BITMAPINFOHEADER* pat = brush.CreatePatternDIB(8, 8, 1, 1, DIB_RGB_COLORS);
  ASSERT_NE(pat, nullptr);
  auto* table = static_cast<RGBQUAD*>(brush.GetPatternColorTable());
  table[0] = RGBQUAD{0, 0, 0, 0};
  table[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  auto* bits = static_cast<BYTE*>(brush.GetPatternBits());
  for (int y = 0; y < 8; ++y) bits[y * 4] = y % 2 ? 0x55 : 0xAA;
  brush.SetKey(0x01000001);  // a pattern brush of the capture
  brush.SetTarget(target.get());
  brush.ScaleAndHalftonePatt(2.0f, 2.0f, 1, 1);
  ASSERT_TRUE(brush.IsScaledPattern());
  const BITMAPINFOHEADER* scaled = brush.GetPatternDIB();
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->biWidth, 16);
  EXPECT_EQ(std::abs(scaled->biHeight), 16);
  EXPECT_EQ(scaled->biBitCount, 1);
  const auto* out = reinterpret_cast<const BYTE*>(scaled) + scaled->biSize + 4 * scaled->biClrUsed;
  for (int y = 0; y < 16; ++y) {
    const BYTE want = (y / 2) % 2 ? 0x33 : 0xCC;
    EXPECT_EQ(out[y * 4], want) << "row " << y;
    EXPECT_EQ(out[y * 4 + 1], want) << "row " << y;
  }
  EXPECT_NE(brush.GetHandle(), nullptr);
}

// When either bitmap the scaling goes through gets no header and colour
// table (no memory), the pattern stays as it was, unscaled.
TEST_F(TestRender, BrushPatternStaysWhenItsScalingBitmapsGetNoMemory) {
  auto target = Bitmap(16, 16, 1, {kBlack, kWhite});
  for (int which : {0, 1}) {
    SCOPED_TRACE(which == 0 ? "source bitmap" : "target bitmap");
    CObjBrush brush(job.get());
    BITMAPINFOHEADER* pat = brush.CreatePatternDIB(8, 8, 1, 1, DIB_RGB_COLORS);
    ASSERT_NE(pat, nullptr);
    auto* table = static_cast<RGBQUAD*>(brush.GetPatternColorTable());
    table[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    auto* bits = static_cast<BYTE*>(brush.GetPatternBits());
    for (int y = 0; y < 8; ++y) bits[y * 4] = 0xAA;
    brush.SetKey(0x01000001);
    brush.SetTarget(target.get());
    {
      const FailingAllocation fail(sizeof(BitmapInfoBlock), which);
      brush.ScaleAndHalftonePatt(2.0f, 2.0f, 1, 1);
    }
    EXPECT_FALSE(brush.IsScaledPattern());
    ASSERT_EQ(brush.GetPatternDIB(), pat);
    EXPECT_EQ(pat->biWidth, 8);
    EXPECT_EQ(static_cast<const BYTE*>(brush.GetPatternBits())[4], 0xAA);
  }
}

}  // namespace
