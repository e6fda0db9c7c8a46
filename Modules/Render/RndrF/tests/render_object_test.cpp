// The render object's own state: clip-rectangle list, work bitmap, pattern
// scale from the settings and the dirty flag; the services that take the
// job's settings or the caller's buffer sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "render_scene_support.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

// A job that makes bitmap objects and hands out printer data whose main
// settings block the test sets.
class CMainOnlyPrinterData : public CPrinterData {
 public:
  PDMAIN main{};
  bool bHasMain = true;
  PrivateBlockHeader* GetMainPrivateData() override { return bHasMain ? &main.header : nullptr; }
  DEVMODEW* GetDevModeW() override { return nullptr; }  // no print quality: below 1200 dpi
};

class CObjectJob : public CFakePrintJob {
 public:
  CApiPrinterData* pData = nullptr;
  CApiPrinterData* GetPrinterData() override { return pData; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    auto* b = new CObjBitmap();
    b->AttachJob(this, 0);
    return b;
  }
};

TEST(RenderObject, PatternScaleFromTheSettings) {
  struct Case {
    WORD setting;
    WORD scale;
  } cases[] = {{0, 4}, {1, 4}, {2, 2}, {3, 1}, {4, 4}, {7, 4}};
  CMainOnlyPrinterData data;
  data.main.header.dwSize = sizeof(PDMAIN);
  CObjectJob job;
  job.pData = &data;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    CRndrF r;
    EXPECT_EQ(r.PatternScale(), 4);
    r.DevModeChanged();  // no job yet: nothing changes
    EXPECT_EQ(r.PatternScale(), 4);
    r.SetPrintJob(&job);
    data.main.Graphics.wFlags = static_cast<WORD>((c.setting << 11) | 0x07FF | 0xC000);  // neighbours set
    r.DevModeChanged();
    EXPECT_EQ(r.PatternScale(), c.scale);
    // Without a main block nothing changes.
    data.bHasMain = false;
    data.main.Graphics.wFlags = 3 << 11;
    r.DevModeChanged();
    EXPECT_EQ(r.PatternScale(), c.scale);
    data.bHasMain = true;
  }
}

TEST(RenderObject, ClipRectangleLists) {
  CRndrF r;
  ClipRect* pRects = nullptr;
  EXPECT_FALSE(r.BuildClipRects(nullptr, nullptr));
  EXPECT_EQ(r.GetClipRects(nullptr, &pRects), 0u);

  CObjRegion empty;  // a rectangle region without its rectangle
  EXPECT_EQ(r.GetClipRects(&empty, &pRects), 0xFFFFFFFFu);
  CObjRegion rect;
  RECT rc{1, 2, 30, 40};
  rect.SetRects(&rc, 0, nullptr);
  EXPECT_TRUE(r.BuildClipRects(&rect, nullptr));
  EXPECT_EQ(r.ClipRectCount(), 0u);
  ASSERT_EQ(r.GetClipRects(&rect, &pRects), 1u);
  EXPECT_EQ(pRects->left, 1);
  EXPECT_EQ(pRects->bottom, 40);

  CObjRegion list;
  RECT rects[] = {{0, 0, 5, 5}, {10, 10, 20, 20}};
  RECT bounds{0, 0, 20, 20};
  list.SetRects(&bounds, 2, rects);
  ASSERT_EQ(r.GetClipRects(&list, &pRects), 2u);
  EXPECT_EQ(pRects[1].left, 10);
  EXPECT_EQ(pRects[1].bottom, 20);

  // A path region of two rectangles side by side, three rows high: six
  // one-row rectangles, the spans of the region.
  CObjRegion path;
  std::vector<BYTE> data = PolygonPath({{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, {{8, 0}, {12, 0}, {12, 3}, {8, 3}}});
  ASSERT_TRUE(path.SetPath(static_cast<DWORD>(data.size()), 0, 0, data.data()));
  EXPECT_EQ(r.GetClipRects(&path, &pRects), 0u);  // no clip list made for the path yet
  ASSERT_TRUE(r.BuildClipRects(&path, nullptr));
  ASSERT_EQ(r.GetClipRects(&path, &pRects), 6u);
  std::vector<ClipRect> expected;
  for (LONG y = 0; y < 3; ++y)
    for (SpanEntry* s = path.GetSpans(y); s; s = s->next) expected.push_back(ClipRect{s->x, y, s->x + s->length, y + 1});
  ASSERT_EQ(expected.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(pRects[i].left, expected[i].left) << i;
    EXPECT_EQ(pRects[i].top, expected[i].top) << i;
    EXPECT_EQ(pRects[i].right, expected[i].right) << i;
    EXPECT_EQ(pRects[i].bottom, pRects[i].top + 1) << i;
  }
  EXPECT_TRUE(r.FreeClipRects());
  EXPECT_EQ(r.GetClipRects(&path, &pRects), 0u);
}

TEST(RenderObject, WorkBitmap) {
  CObjectJob job;
  CRndrF renderer;
  job.pRender = &renderer;
  CRndrF r;
  r.SetPrintJob(&job);
  auto page = std::make_unique<CObjBitmap>();
  page->AttachJob(&job, 0);
  page->ResetFormat(100, 50, 8, 1);
  page->CreateDIB(nullptr);
  ASSERT_NE(page->GetBits(), nullptr);

  // Smaller than a bottom-up bitmap with bits: drawn into the bitmap itself.
  EXPECT_EQ(r.GetRenderBitmap(page.get(), 99, 49), nullptr);
  EXPECT_EQ(r.ReleaseRenderBitmap(nullptr), nullptr);

  // Exactly the bitmap's width: a white 1-bit work bitmap, width a multiple of 32.
  CApiObjBitmap* work = r.GetRenderBitmap(page.get(), 100, 20);
  ASSERT_NE(work, nullptr);
  const BITMAPINFOHEADER* h = work->GetBitmapInfo();
  EXPECT_EQ(h->biWidth, 128);
  EXPECT_EQ(h->biHeight, 20);
  EXPECT_EQ(h->biBitCount, 1);
  ASSERT_NE(work->GetBits(), nullptr);
  EXPECT_EQ(static_cast<BYTE*>(work->GetBits())[0], 0xFF);
  EXPECT_EQ(r.ReleaseRenderBitmap(work), page.get());

  // A top-down bitmap always needs one; so does one without bits.
  page->GetBitmapInfo()->biHeight = -50;
  work = r.GetRenderBitmap(page.get(), 10, 10);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(r.ReleaseRenderBitmap(work), page.get());
  CObjBitmap noBits;
  noBits.ResetFormat(100, 50, 8, 1);
  work = r.GetRenderBitmap(&noBits, 10, 10);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(r.ReleaseRenderBitmap(work), &noBits);

  // Without a job nothing can be made.
  CRndrF lone;
  EXPECT_EQ(lone.GetRenderBitmap(page.get(), 10, 10), nullptr);
  EXPECT_EQ(lone.ReleaseRenderBitmap(nullptr), nullptr);
}

// The JPEG encoder writes into the caller's capacity, and only a complete
// stream, start to end-of-image marker, counts.
TEST(RenderObject, DctEncodeCountsOnlyACompleteStream) {
  CRndrF renderer;
  CApiRender* r = &renderer;
  std::mt19937 rng(5);
  std::vector<BYTE> image(24 * 16 * 3);
  for (BYTE& b : image) b = static_cast<BYTE>(rng());
  const INT cb = static_cast<INT>(image.size());
  auto encode = [&](INT nLength, std::vector<BYTE>* pOut, INT nCapacity) {
    r->InitDctEncoder(24, 16, 3, nullptr, nullptr, nullptr, 0.2f, nullptr, nullptr, 1);
    return r->DctEncode(image.data(), nLength, pOut->data(), nCapacity);
  };
  std::vector<BYTE> whole(2 * image.size() + 1280);
  const INT n = encode(cb, &whole, static_cast<INT>(whole.size()));
  ASSERT_GT(n, 4);
  EXPECT_EQ(whole[0], 0xFF);
  EXPECT_EQ(whole[1], 0xD8);
  EXPECT_EQ(whole[n - 2], 0xFF);
  EXPECT_EQ(whole[n - 1], 0xD9);

  // Exactly the stream's size is enough.
  std::vector<BYTE> out(static_cast<size_t>(n) + 16, 0xEE);
  EXPECT_EQ(encode(cb, &out, n), n);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, whole.begin()));
  // One byte less cuts the stream: a failure, and nothing past the capacity.
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(encode(cb, &out, n - 1), 0);
  for (size_t i = static_cast<size_t>(n) - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
  // An input of half the lines leaves the second row of blocks unstarted
  // and the stream without its end: a failure.
  EXPECT_EQ(encode(cb / 2, &out, static_cast<INT>(out.size())), 0);
  // No room at all.
  EXPECT_EQ(encode(cb, &out, 0), 0);
  EXPECT_EQ(encode(cb, &out, -1), 0);
  // A shape the encoder refuses.
  r->InitDctEncoder(0, 16, 3, nullptr, nullptr, nullptr, 0.2f, nullptr, nullptr, 1);
  EXPECT_EQ(r->DctEncode(image.data(), cb, out.data(), static_cast<INT>(out.size())), 0);
}

// The conversions of the job's tone take the tone-curve flag: the grey
// value moved by the job's brightness and contrast, then, with the flag,
// through the tone curve. A grey source over a 16 x 16 tile sets as many
// bits as the printed level (the matrix holds each threshold 0 to 253
// once). Levels: brightness b adds b x 0.005 x 255, truncated; the curve
// as published (128 becomes 176, 153 becomes 201, 18 becomes 30, 61
// becomes 88).
TEST(RenderObject, JobToneConversionsTakeTheToneCurveFlag) {
  CMainOnlyPrinterData data;
  data.main.header.dwSize = sizeof(PDMAIN);
  CObjectJob job;
  job.pData = &data;
  CRndrF renderer;
  renderer.SetPrintJob(&job);
  CApiRender* r = &renderer;
  struct Case {
    BYTE grey;
    SHORT brightness;
    DWORD curve;
    int level;
  } cases[] = {{128, 0, 0, 128}, {128, 0, 1, 176}, {18, 0, 1, 30}, {128, 20, 0, 153}, {128, 20, 1, 201},
               {100, -30, 1, 88}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.grey) << " " << c.brightness << " " << c.curve);
    data.main.sMonoBrightness = c.brightness;
    data.main.sMonoContrast = 0;
    const BYTE pixel[4] = {c.grey, c.grey, c.grey, 0};  // one 24-bit pixel, blue, green, red
    std::vector<BYTE> dst(16 * 4, 0x55);
    ASSERT_EQ(r->ConvertImageJobTone(pixel, dst.data(), 0, 0, 0, 0, 1, 1, 16, 16, 4, 4, nullptr, 24, 0, 0, 1, 16,
                                     BI_RGB, c.curve),
              1);
    int set = 0;
    for (int y = 0; y < 16; ++y) set += __builtin_popcount(dst[4 * y] << 8 | dst[4 * y + 1]);
    EXPECT_EQ(set, c.level) << "ConvertImageJobTone";

    auto source = MakeBitmap(1, 1, 24);
    std::memcpy(source->GetBits(), pixel, 3);
    const RECT part{0, 0, 16, 16};
    std::vector<BYTE> lines(16 * 4, 0x55);
    ASSERT_EQ(r->ConvertBitmapJobTone(source.get(), 0, 0, 1, 1, 0, 0, 16, 16, &part, lines.data(), 4, c.curve), 1);
    set = 0;
    for (int k = 0; k < 16; ++k) set += __builtin_popcount(lines[4 * k] << 8 | lines[4 * k + 1]);
    EXPECT_EQ(set, c.level) << "ConvertBitmapJobTone";
  }
}

}  // namespace
