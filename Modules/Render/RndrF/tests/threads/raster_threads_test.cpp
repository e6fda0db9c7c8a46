// The raster work's threads: the worker pool runs every part once and
// reports a failed part, and bands halftoned by the render module on its
// threads hold the same bits as on one. Small and quick, so that the
// ThreadSanitizer run takes it.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../render_scene_support.h"
#include "fake_print_job.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_region.h"
#include "framework/page_rows.h"
#include "framework/job_faults.h"
#include "framework/render_records.h"
#include "framework/worker_pool.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "rndr_image/fast_paths.h"
#include "rndr_image/halftone.h"
#include "rndrf/rndr.h"

namespace {

// Every part runs once, whatever the thread count; the work is done when
// Run returns; a part that fails or throws fails the work, and the pool
// serves the next work as before.
TEST(WorkerPool, RunsEveryPartOnceAndReportsAFailedOne) {
  for (const char* threads : {"1", "3", "0"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    zv::settings::ScopedSetting setting("RasterThreads", threads);
    CWorkerPool pool;
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{200}}) {
      std::vector<std::atomic<int>> runs(n);
      EXPECT_TRUE(pool.Run(n, [&](size_t i) {
        runs[i].fetch_add(1);
        return true;
      }));
      for (size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i;
    }
    std::atomic<int> done{0};
    EXPECT_FALSE(pool.Run(50, [&](size_t i) {
      ++done;
      return i != 13;
    }));
    EXPECT_FALSE(pool.Run(50, [&](size_t i) -> bool {
      if (i == 2) throw std::runtime_error("part");
      return true;
    }));
    EXPECT_LE(done.load(), 50);
    std::atomic<int> again{0};
    EXPECT_TRUE(pool.Run(20, [&](size_t) {
      ++again;
      return true;
    }));
    EXPECT_EQ(again.load(), 20);
  }
}

// The thread count: the setting within 1 and the processors the process
// may run on (the machine's cores at most), those when it is 0 or missing.
TEST(WorkerPool, ThreadsFollowTheSetting) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const unsigned cores = std::max(
      1u, std::min(std::thread::hardware_concurrency(), static_cast<unsigned>(CPU_COUNT(&set))));
  {
    zv::settings::ScopedSetting setting("RasterThreads", "1");
    EXPECT_EQ(CWorkerPool::Threads(), 1u);
  }
  {
    zv::settings::ScopedSetting setting("RasterThreads", "0");
    EXPECT_EQ(CWorkerPool::Threads(), cores);
  }
  {
    zv::settings::ScopedSetting setting("RasterThreads", "100000");
    EXPECT_EQ(CWorkerPool::Threads(), cores);
  }
}

// A band halftoned by the render module on the machine's cores holds the
// bits it holds on one thread, for odd widths and heights, with the tone
// curve, through the fast and the plain paths and with a matrix whose
// height does not divide the parts' rows.
TEST(RasterThreads, HalftonedBandsAreTheSameOnEveryThreadCount) {
  struct Case {
    const char* name;
    INT nWidth, nHeight, nContrast, nBrightness;
    bool bFast;
    INT nMatrixSide;  // 0: the built-in matrix
  };
  const Case cases[] = {
      {"a strip of a page", 4958, 256, 0, 0, true, 0},
      {"short strip", 77, 33, 0, 0, true, 0},
      {"tone", 4001, 300, 30, -20, true, 0},
      {"plain path", 3000, 400, 0, 0, false, 0},
      {"a matrix 7 rows high", 2999, 750, 0, 0, true, 7},
      {"a page in one band", 2500, 1700, 0, 0, true, 0},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rndr::SetFastPaths(c.bFast);
    const size_t src = static_cast<size_t>((c.nWidth + 3) / 4 * 4), dst = static_cast<size_t>((c.nWidth + 31) / 32 * 4);
    std::vector<BYTE> grey(src * c.nHeight);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (i / src) % 3 ? static_cast<BYTE>(rng()) : 255;
    std::vector<BYTE> bits[2];
    int k = 0;
    for (const char* threads : {"1", "0"}) {
      zv::settings::ScopedSetting setting("RasterThreads", threads);
      CRndrF render;
      if (c.nMatrixSide) {
        std::vector<BYTE> m(static_cast<size_t>(c.nMatrixSide) * c.nMatrixSide);
        for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<BYTE>(i * 37 % 255);
        render.SetDitherMatrix(m.data(), c.nMatrixSide, c.nMatrixSide);
      }
      bits[k].assign(dst * c.nHeight, 0xA5);
      HalftoneRequest req{};
      req.pSource = grey.data();
      req.pDest = bits[k].data();
      req.nSrcBitCount = 8;
      req.nDstBitCount = 1;
      req.nWidth = c.nWidth;
      req.nHeight = c.nHeight;
      req.nContrast = c.nContrast;
      req.nBrightness = c.nBrightness;
      ASSERT_TRUE(render.HalftoneImage(&req));
      ++k;
    }
    EXPECT_TRUE(bits[0] == bits[1]);
    EXPECT_NE(std::count(bits[0].begin(), bits[0].end(), 0xA5), static_cast<long>(bits[0].size()));
  }
  rndr::SetFastPaths(true);
}

// Several strips halftoned together (their parts side by side) hold the
// bits each one gets alone on one thread: strips of a page's height, short
// ones, strips of no rows, a matrix whose height does not divide the strip.
TEST(RasterThreads, StripsHalftonedTogetherHoldTheBitsOfEachAlone) {
  struct Case {
    const char* name;
    INT nWidth, nContrast, nBrightness;
    bool bFast;
    INT nMatrixSide;  // 0: the built-in matrix
  };
  const Case cases[] = {
      {"strips of a page", 4958, 0, 0, true, 0},
      {"tone", 1001, 30, -20, true, 0},
      {"plain path", 999, 0, 0, false, 0},
      {"a matrix 7 rows high", 777, 0, 0, true, 7},
  };
  const INT heights[] = {256, 5, 0, 256, 1, 130, 256, 33};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rndr::SetFastPaths(c.bFast);
    const size_t src = static_cast<size_t>((c.nWidth + 3) / 4 * 4), dst = static_cast<size_t>((c.nWidth + 31) / 32 * 4);
    std::vector<std::vector<BYTE>> grey;
    for (INT h : heights) {
      std::vector<BYTE>& g = grey.emplace_back(src * static_cast<size_t>(h));
      for (size_t i = 0; i < g.size(); ++i) g[i] = (i / src) % 3 ? static_cast<BYTE>(rng()) : 255;
    }
    auto requests = [&](std::vector<std::vector<BYTE>>& bits) {
      std::vector<HalftoneRequest> out;
      for (size_t i = 0; i < std::size(heights); ++i) {
        bits.emplace_back(dst * static_cast<size_t>(heights[i]) + 1, 0xA5);
        HalftoneRequest req{};
        req.pSource = grey[i].data();
        req.pDest = bits.back().data();
        req.nSrcBitCount = 8;
        req.nDstBitCount = 1;
        req.nWidth = c.nWidth;
        req.nHeight = heights[i];
        req.nContrast = c.nContrast;
        req.nBrightness = c.nBrightness;
        out.push_back(req);
      }
      return out;
    };
    auto loadMatrix = [&](CRndrF& render) {
      if (!c.nMatrixSide) return;
      std::vector<BYTE> m(static_cast<size_t>(c.nMatrixSide) * c.nMatrixSide);
      for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<BYTE>(i * 37 % 255);
      render.SetDitherMatrix(m.data(), c.nMatrixSide, c.nMatrixSide);
    };
    // The reference: each strip alone, one thread.
    std::vector<std::vector<BYTE>> alone;
    {
      zv::settings::ScopedSetting setting("RasterThreads", "1");
      CRndrF render;
      loadMatrix(render);
      for (const HalftoneRequest& req : requests(alone)) {
        if (req.nHeight > 0) {
          ASSERT_TRUE(render.HalftoneImage(&req));
        }
      }
    }
    for (const char* threads : {"1", "0", "3"}) {
      SCOPED_TRACE(std::string("threads ") + threads);
      zv::settings::ScopedSetting setting("RasterThreads", threads);
      CRndrF render;
      loadMatrix(render);
      std::vector<std::vector<BYTE>> together;
      const std::vector<HalftoneRequest> reqs = requests(together);
      ASSERT_TRUE(render.HalftoneImages(reqs.data(), reqs.size()));
      for (size_t i = 0; i < std::size(heights); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(together[i] == alone[i]);
        // Nothing past the strip's rows is written.
        EXPECT_EQ(together[i].back(), 0xA5);
        if (heights[i] > 1) {
          EXPECT_NE(std::count(together[i].begin(), together[i].end(), 0xA5), static_cast<long>(together[i].size()));
        }
      }
    }
  }
  rndr::SetFastPaths(true);
}

// A failed part fails the strips halftoned together, with its cause.
TEST(RasterThreads, AFailedPartFailsTheStripsHalftonedTogether) {
  zv::settings::ScopedSetting setting("RasterThreads", "3");
  std::vector<BYTE> grey(1000 * 600, 0x80), bits[2];
  std::vector<HalftoneRequest> reqs;
  for (int i = 0; i < 2; ++i) {
    bits[i].assign(128 * 300, 0);
    HalftoneRequest req{};
    req.pSource = grey.data() + static_cast<size_t>(i) * 1000 * 300;
    req.pDest = bits[i].data();
    req.nWidth = 1000;
    req.nHeight = 300;
    reqs.push_back(req);
  }
  CRndrF render;
  zv::testpoint::ScopedFailure fail(zv::testpoint::kRasterPart);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(render.HalftoneImages(reqs.data(), reqs.size()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

// A work that fails leaves its cause as the caller's last error: the one
// the failed part left on its thread, out of memory for a part that threw
// std::bad_alloc or that the raster-part test point failed, the stop
// check's answer. A work that succeeds leaves the caller's last error as it
// was. A stop check that answers before the work runs no part; one that
// answers during it ends the work before its last part.
TEST(WorkerPool, AFailedWorkLeavesItsCause) {
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    zv::settings::ScopedSetting setting("RasterThreads", threads);
    CWorkerPool pool;
    SetLastError(1234);
    EXPECT_TRUE(pool.Run(30, [](size_t) {
      SetLastError(ERROR_ACCESS_DENIED);
      return true;
    }));
    EXPECT_EQ(GetLastError(), 1234u);
    const struct {
      const char* name;
      std::function<bool(size_t)> part;
      DWORD dwCause;
    } failures[] = {
        {"a part leaves its cause",
         [](size_t i) {
           if (i != 17) return true;
           SetLastError(ERROR_DISK_FULL);
           return false;
         },
         ERROR_DISK_FULL},
        {"a part leaves none", [](size_t i) { return i != 4; }, ERROR_GEN_FAILURE},
        {"a part runs out of memory",
         [](size_t i) -> bool {
           if (i == 3) throw std::bad_alloc();
           return true;
         },
         ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto& f : failures) {
      SCOPED_TRACE(f.name);
      SetLastError(0);
      EXPECT_FALSE(pool.Run(30, f.part));
      EXPECT_EQ(GetLastError(), f.dwCause);
    }
    std::atomic<int> ran{0};
    auto count = [&](size_t) {
      ++ran;
      return true;
    };
    {
      zv::testpoint::ScopedFailure fail(zv::testpoint::kRasterPart);
      EXPECT_FALSE(pool.Run(30, count));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
      EXPECT_EQ(ran.load(), 0);
    }
    std::atomic<DWORD> stop{ERROR_PRINT_CANCELLED};
    pool.StopWhen([&] { return stop.load(); });
    EXPECT_FALSE(pool.Run(30, count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(ran.load(), 0);
    // Part 10 stops the work part-way. A later part waits until the stop
    // holds, so each thread holds at most one later part when it is set,
    // however the threads are scheduled: at most the parts begun beside
    // part 10 run after it.
    stop = 0;
    EXPECT_FALSE(pool.Run(200, [&](size_t i) {
      ++ran;
      if (i == 10) stop = ERROR_PRINT_CANCELLED;
      while (i > 10 && stop.load() == 0) std::this_thread::yield();
      return true;
    }));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_LE(ran.load(), 11 + 3);
    pool.StopWhen({});
    ran = 0;
    EXPECT_TRUE(pool.Run(20, count));
    EXPECT_EQ(ran.load(), 20);
  }
}

// The threads of this process.
size_t ProcessThreads() {
  std::error_code ec;
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// A job that the spooler dropped: it answers ERROR_PRINT_CANCELLED as its
// fault once told to.
class CDroppedJob : public CFakePrintJob, public CApiJobFaults {
 public:
  std::atomic<DWORD> dwFault{0};
  void FailPage(DWORD dwError) override { dwFault = dwError; }
  DWORD JobFault() override { return dwFault.load(); }
};

// A band of a page, halftoned in several parts.
struct Band {
  static constexpr INT kWidth = 4958, kHeight = 1024;
  std::vector<BYTE> grey = std::vector<BYTE>(static_cast<size_t>((kWidth + 3) / 4 * 4) * kHeight, 0x60);
  std::vector<BYTE> bits = std::vector<BYTE>(static_cast<size_t>((kWidth + 31) / 32 * 4) * kHeight, 0xA5);
  HalftoneRequest Request() {
    HalftoneRequest req{};
    req.pSource = grey.data();
    req.pDest = bits.data();
    req.nSrcBitCount = 8;
    req.nDstBitCount = 1;
    req.nWidth = kWidth;
    req.nHeight = kHeight;
    return req;
  }
};

// The render module's halftone threads end with the render object, that is
// with its job: none is left once it is gone. While its job is dropped by
// the spooler, a band's halftone runs none of its parts and fails as
// cancelled.
TEST(RasterThreads, NoWorkerOutlivesItsJobAndACancelledJobRunsNoPart) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  zv::settings::ScopedSetting setting("RasterThreads", "4");
  const size_t before = ProcessThreads();
  {
    CDroppedJob job;
    auto render = std::make_unique<CRndrF>();
    render->SetPrintJob(&job);
    Band band;
    HalftoneRequest req = band.Request();
    ASSERT_TRUE(render->HalftoneImage(&req));
    EXPECT_GT(ProcessThreads(), before);
    std::atomic<int> parts{0};
    zv::testpoint::SetForTests(zv::testpoint::kRasterPart, [&] { ++parts; });
    job.dwFault = ERROR_PRINT_CANCELLED;
    std::fill(band.bits.begin(), band.bits.end(), 0xA5);
    SetLastError(0);
    EXPECT_FALSE(render->HalftoneImage(&req));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    zv::testpoint::SetForTests(zv::testpoint::kRasterPart, {});
    EXPECT_EQ(parts.load(), 0);
    EXPECT_EQ(std::count(band.bits.begin(), band.bits.end(), 0xA5), static_cast<long>(band.bits.size()));
    render.reset();
  }
  // A joined thread may linger in the task list for a moment after it ended.
  for (int i = 0; i < 5000 && ProcessThreads() != before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ProcessThreads(), before);
}

// ---- Text held for the page surface ----------------------------------------

// An 8-bit page surface of w by h pixels (h negative: top-down), white.
std::unique_ptr<CObjBitmap> PageSurface(LONG w, LONG h) {
  auto b = std::make_unique<CObjBitmap>();
  b->AttachJob(&rtest::TestJob(), kBitmapIdPageSurface);
  b->ResetFormat(w, h, 8, 1);
  b->InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
  b->CreateDIB(nullptr);
  return b;
}

// Glyph images as the text path sends them: top-down, 0 black, 1 white.
std::vector<std::unique_ptr<CObjBitmap>> Glyphs(std::mt19937& rng) {
  std::vector<std::unique_ptr<CObjBitmap>> glyphs;
  for (int i = 0; i < 24; ++i) {
    // Narrow ones and ones wider than a held column (48 pixels) or two.
    const LONG w = 3 + static_cast<LONG>(rng() % (i % 3 ? 54 : 130)), h = 4 + static_cast<LONG>(rng() % 90);
    auto g = rtest::MakeBitmap(w, -h, 1);
    auto* p = static_cast<BYTE*>(g->GetBits());
    const size_t n = rtest::StrideOf(w, 1) * static_cast<size_t>(h);
    for (size_t k = 0; k < n; ++k) {
      const unsigned kind = rng() % 4;
      p[k] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<BYTE>(rng());
    }
    g->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
    g->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

struct TextPage {
  std::vector<BYTE> bits;       // the page as read at its end
  std::vector<BYTE> halfway;    // as read by a reader halfway through
  bool bHeldUnseen = false;     // the memory lacked glyphs until the page was read
};

// A page of text on RasterThreads threads: glyphs in a few greys at places
// over the page's edges and the bands' edges, overlapping, some cut by a
// rectangle clip and some by a clip of several rectangles, with fills, a
// copy of the page's own rows and a reader of the bits among them.
TextPage DrawTextPage(const char* threads, LONG lHeight) {
  zv::settings::ScopedSetting setting("RasterThreads", threads);
  std::mt19937 rng(2027);
  auto glyphs = Glyphs(rng);
  auto page = PageSurface(403, lHeight);
  const LONG rows = lHeight < 0 ? -lHeight : lHeight;
  const size_t cb = rtest::StrideOf(403, 8) * static_cast<size_t>(rows);
  // The memory as it is, read past the surface (which draws the glyphs it
  // holds first).
  const BYTE* pRaw = static_cast<const BYTE*>(page->GetBits());
  TextPage out;
  CRndrF r;
  const COLORREF greys[] = {0x000000, 0x404040, 0x8C8C8C, 0xFFFFFF};
  CObjRegion rect, bands;
  const RECT clip{37, 60, 301, 333};
  rect.SetRects(&clip, 0, nullptr);
  const RECT parts[] = {{0, 0, 90, 140}, {120, 140, 403, 260}, {40, 260, 200, 700}};
  const RECT bounds{0, 0, 403, 700};
  bands.SetRects(&bounds, 3, parts);
  for (int i = 0; i < 900; ++i) {
    CObjBitmap* g = glyphs[rng() % glyphs.size()].get();
    auto brush = rtest::SolidBrush(greys[rng() % 4]);
    BitBltEvent e{};
    e.pTarget = page.get();
    e.pSource = g;
    e.pBrush = brush.get();
    e.lDstLeft = static_cast<LONG>(rng() % 440) - 20;
    e.lDstTop = static_cast<LONG>(rng() % (rows + 60)) - 30;
    e.lDstWidth = g->GetBitmapInfo()->biWidth;
    e.lDstHeight = -g->GetBitmapInfo()->biHeight;
    e.dwForeRop = e.dwBackRop = GlyphRopWord(13);
    e.pClip = i % 7 == 3 ? &rect : i % 11 == 5 ? &bands : nullptr;
    if (i % 97 == 50) {
      // A fill between the glyphs.
      PatBltEvent f{};
      f.pTarget = page.get();
      f.pBrush = brush.get();
      f.rcBounds = RECT{e.lDstLeft, e.lDstTop, e.lDstLeft + 70, e.lDstTop + 9};
      f.dwForeMix = f.dwBackMix = 13;  // the brush as it is
      EXPECT_TRUE(r.RenderPatBlt(&f));
      continue;
    }
    if (i % 131 == 70) {
      // Rows of the page copied within it.
      BitBltEvent c{};
      c.pTarget = page.get();
      c.pSource = page.get();
      c.lDstLeft = 5;
      c.lDstTop = e.lDstTop;
      c.lDstWidth = 120;
      c.lDstHeight = 40;
      c.ptSource = POINT{200, 11};
      c.dwForeRop = c.dwBackRop = SRCCOPY;
      EXPECT_TRUE(r.RenderBitBlt(&c, 0));
      continue;
    }
    EXPECT_TRUE(r.RenderBitBlt(&e, 0));
    if (i == 450) {
      const auto* p = static_cast<const BYTE*>(BitsToRead(page.get()));
      out.halfway.assign(p, p + cb);
    }
  }
  const std::vector<BYTE> raw(pRaw, pRaw + cb);
  out.bits = rtest::Snapshot(page.get());
  out.bHeldUnseen = raw != out.bits;
  return out;
}

// Glyphs held for the page and drawn band by band side by side leave the
// bits they leave drawn one by one at once (one thread), whichever way the
// rows are stored, for a reader halfway through as at the end.
TEST(RasterThreads, TextHeldForThePageIsTheTextDrawnAtOnce) {
  for (LONG lHeight : {LONG{-700}, LONG{700}}) {
    SCOPED_TRACE(lHeight < 0 ? "top-down" : "bottom-up");
    const TextPage one = DrawTextPage("1", lHeight);
    EXPECT_NE(std::count(one.bits.begin(), one.bits.end(), BYTE{0xFF}), static_cast<long>(one.bits.size()));
    EXPECT_FALSE(one.bHeldUnseen);
    for (const char* threads : {"2", "5", "0"}) {
      SCOPED_TRACE(std::string("threads ") + threads);
      const TextPage many = DrawTextPage(threads, lHeight);
      EXPECT_TRUE(many.halfway == one.halfway);
      EXPECT_TRUE(many.bits == one.bits);
      // The last glyphs were held until the page was read.
      if (std::thread::hardware_concurrency() > 1) {
        EXPECT_TRUE(many.bHeldUnseen);
      }
    }
  }
}

// A surface let go, or read through any of its ways in, takes its held
// glyphs first; the render object gone draws what it held.
TEST(RasterThreads, HeldGlyphsGoInBeforeTheSurfaceIsUsed) {
  zv::settings::ScopedSetting setting("RasterThreads", "3");
  std::mt19937 rng(5);
  auto glyphs = Glyphs(rng);
  auto brush = rtest::SolidBrush(0);
  auto grey = rtest::SolidBrush(0x808080);
  // The tallest glyph.
  std::sort(glyphs.begin(), glyphs.end(), [](const auto& x, const auto& y) {
    return x->GetBitmapInfo()->biHeight < y->GetBitmapInfo()->biHeight;  // top-down: negative heights
  });
  // The glyph in black, or in grey a few pixels on.
  auto draw = [&](CRndrF& r, CObjBitmap* page, bool bGrey = false) {
    BitBltEvent e{};
    e.pTarget = page;
    e.pSource = glyphs[0].get();
    e.pBrush = bGrey ? grey.get() : brush.get();
    e.lDstLeft = bGrey ? 13 : 10;
    e.lDstTop = bGrey ? 22 : 20;
    e.lDstWidth = glyphs[0]->GetBitmapInfo()->biWidth;
    e.lDstHeight = -glyphs[0]->GetBitmapInfo()->biHeight;
    e.dwForeRop = e.dwBackRop = GlyphRopWord(13);
    ASSERT_TRUE(r.RenderBitBlt(&e, 0));
  };
  std::vector<BYTE> expected, twoWriters;
  {
    zv::settings::ScopedSetting one("RasterThreads", "1");
    auto page = PageSurface(200, -300);
    CRndrF r;
    draw(r, page.get());
    expected = rtest::Snapshot(page.get());
    // The glyph over rows a white fill then cut.
    auto white = rtest::SolidBrush(0xFFFFFF);
    PatBltEvent f{};
    f.pTarget = page.get();
    f.pBrush = white.get();
    f.rcBounds = RECT{0, 0, 200, 30};
    f.dwForeMix = f.dwBackMix = 16;
    ASSERT_TRUE(r.RenderPatBlt(&f));
    draw(r, page.get());
    draw(r, page.get(), true);
    f.rcBounds = RECT{0, 0, 200, 21};
    ASSERT_TRUE(r.RenderPatBlt(&f));
    twoWriters = rtest::Snapshot(page.get());
  }
  const std::function<void*(CObjBitmap*)> ways[] = {
      [](CObjBitmap* b) { return b->GetBits(); },
      [](CObjBitmap* b) { return b->GetUnmarkedBits(); },
      [](CObjBitmap* b) { return b->InfoBlock()->pBits; },
      [](CObjBitmap* b) { return const_cast<void*>(BitsToRead(b)); },
  };
  for (const auto& way : ways) {
    auto page = PageSurface(200, -300);
    CRndrF r;
    draw(r, page.get());
    const auto* p = static_cast<const BYTE*>(way(page.get()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), p));
  }
  {
    auto page = PageSurface(200, -300);
    const BYTE* p = static_cast<const BYTE*>(page->GetBits());
    {
      CRndrF r;
      draw(r, page.get());
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), p));
  }
  {
    // Two render objects drawing into one surface: the one that held glyphs
    // draws them before the other holds its own.
    auto page = PageSurface(200, -300);
    CRndrF a, b;
    draw(a, page.get());
    PatBltEvent f{};
    f.pTarget = page.get();
    f.pBrush = brush.get();
    f.rcBounds = RECT{0, 0, 200, 30};
    f.dwForeMix = f.dwBackMix = 16;  // white
    auto white = rtest::SolidBrush(0xFFFFFF);
    f.pBrush = white.get();
    ASSERT_TRUE(b.RenderPatBlt(&f));
    draw(a, page.get());
    draw(b, page.get(), true);
    f.rcBounds = RECT{0, 0, 200, 21};
    ASSERT_TRUE(a.RenderPatBlt(&f));
    EXPECT_EQ(rtest::Snapshot(page.get()), twoWriters);
  }
  {
    // The surface goes first: the render object holds nothing for it then.
    CRndrF r;
    auto page = PageSurface(200, -300);
    draw(r, page.get());
    page.reset();
    auto other = PageSurface(200, -300);
    draw(r, other.get());
    EXPECT_TRUE(rtest::Snapshot(other.get()) == expected);
  }
}

// ---- Strips of the page halftoned with their held text --------------------

// Glyphs in black and grey all over a white page whose rows are marked as
// they are drawn, some cut by a clip (drawn at once), leaving rows 200 to
// 263 untouched.
void DrawGlyphRows(CRndrF& r, CObjBitmap* page, LONG rows) {
  std::mt19937 rng(99);
  auto glyphs = Glyphs(rng);
  const COLORREF greys[] = {0x000000, 0x505050, 0xA0A0A0};
  CObjRegion rect;
  const RECT clip{20, 10, 300, 600};
  rect.SetRects(&clip, 0, nullptr);
  for (int i = 0; i < 600; ++i) {
    CObjBitmap* g = glyphs[rng() % glyphs.size()].get();
    auto brush = rtest::SolidBrush(greys[rng() % 3]);
    const LONG h = -g->GetBitmapInfo()->biHeight;
    LONG top = static_cast<LONG>(rng() % (rows + 40)) - 20;
    if (top + h > 200 && top < 264) top = i % 2 ? 200 - h : 264;
    BitBltEvent e{};
    e.pTarget = page;
    e.pSource = g;
    e.pBrush = brush.get();
    e.lDstLeft = static_cast<LONG>(rng() % 420) - 10;
    e.lDstTop = top;
    e.lDstWidth = g->GetBitmapInfo()->biWidth;
    e.lDstHeight = h;
    e.dwForeRop = e.dwBackRop = GlyphRopWord(13);
    e.pClip = i % 9 == 4 ? &rect : nullptr;
    ASSERT_TRUE(r.RenderBitBlt(&e, 0));
  }
}

// A white page surface whose marks stand for its memory.
std::unique_ptr<CObjBitmap> MarkedPage(LONG w, LONG h) {
  auto page = PageSurface(w, h);
  const LONG rows = h < 0 ? -h : h;
  std::memset(page->GetBits(), 0xFF, rtest::StrideOf(w, 8) * static_cast<size_t>(rows));
  page->ClearRowMarks(0xFF);
  return page;
}

// The strips of a page: kStrip rows each (the last shorter), every row
// halftoned; the 1-bit rows in bits.
constexpr LONG kStrip = 64;
std::vector<PageStripRequest> PageStrips(CObjBitmap* page, std::vector<std::vector<BYTE>>& bits) {
  const BITMAPINFOHEADER* h = page->GetBitmapInfo();
  const LONG rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
  const auto* pBits = static_cast<const BYTE*>(page->GetBitsLeavingHeld());
  std::vector<PageStripRequest> strips;
  for (LONG y = 0; y < rows; y += kStrip) {
    const LONG n = std::min(kStrip, rows - y);
    // A bottom-up page keeps its top rows last.
    const LONG first = h->biHeight < 0 ? y : rows - y - n;
    bits.emplace_back(rtest::StrideOf(h->biWidth, 1) * static_cast<size_t>(n), 0xA5);
    PageStripRequest r{};
    r.halftone.pSource = pBits + rtest::StrideOf(h->biWidth, 8) * static_cast<size_t>(first);
    r.halftone.pDest = bits.back().data();
    r.halftone.nSrcBitCount = 8;
    r.halftone.nDstBitCount = 1;
    r.halftone.nWidth = h->biWidth;
    r.halftone.nHeight = n;
    r.lTop = y;
    r.lBottom = y + n;
    strips.push_back(r);
  }
  return strips;
}

// Strips halftoned each on a worker with the text held for their rows
// drawn first hold the bits of the page drawn at once and halftoned strip
// by strip on one thread. Erased as they go, the page is white after and
// no row of it is marked, and nothing held is drawn into it later; not
// erased, it holds the page drawn at once.
TEST(RasterThreads, StripsTakeTheirHeldTextAndAreErasedAsTheyGo) {
  constexpr LONG kWidth = 403, kRows = 700;
  for (LONG lHeight : {-kRows, kRows}) {
    SCOPED_TRACE(lHeight < 0 ? "top-down" : "bottom-up");
    std::vector<BYTE> drawn;
    std::vector<std::vector<BYTE>> expected;
    {
      zv::settings::ScopedSetting one("RasterThreads", "1");
      auto page = MarkedPage(kWidth, lHeight);
      CRndrF r;
      DrawGlyphRows(r, page.get(), kRows);
      drawn = rtest::Snapshot(page.get());
      for (const PageStripRequest& s : PageStrips(page.get(), expected)) ASSERT_TRUE(r.HalftoneImage(&s.halftone));
    }
    ASSERT_NE(std::count(drawn.begin(), drawn.end(), BYTE{0xFF}), static_cast<long>(drawn.size()));
    for (const char* threads : {"1", "3", "0"}) {
      for (const BOOL bErase : {TRUE, FALSE}) {
        SCOPED_TRACE(std::string("threads ") + threads + (bErase ? ", erased" : ""));
        zv::settings::ScopedSetting setting("RasterThreads", threads);
        auto page = MarkedPage(kWidth, lHeight);
        CRndrF r;
        DrawGlyphRows(r, page.get(), kRows);
        std::vector<std::vector<BYTE>> bits;
        const std::vector<PageStripRequest> strips = PageStrips(page.get(), bits);
        BOOL bErased = 2;
        ASSERT_TRUE(r.HalftonePageStrips(page.get(), strips.data(), strips.size(), bErase, &bErased));
        EXPECT_EQ(bErased, bErase);
        EXPECT_TRUE(bits == expected);
        if (!bErase) {
          EXPECT_TRUE(rtest::Snapshot(page.get()) == drawn);
          continue;
        }
        // The rows untouched were neither erased nor marked.
        EXPECT_FALSE(page->AnyRowMarked(208, 256));
        for (const PageStripRequest& s : strips) page->RowsFilled(s.lTop, s.lBottom, 0xFF);
        EXPECT_FALSE(page->AnyRowWritten());
        const std::vector<BYTE> after = rtest::Snapshot(page.get());
        EXPECT_EQ(std::count(after.begin(), after.end(), BYTE{0xFF}), static_cast<long>(after.size()));
      }
    }
  }
}

// Each strip is handed back to the caller once, on the thread that did it,
// with its 1-bit rows whole and (erasing) its page rows already white; a
// strip the caller cannot take fails the call with the caller's cause.
struct HandedBack {
  const std::vector<PageStripRequest>* pStrips = nullptr;
  const std::vector<std::vector<BYTE>>* pBits = nullptr;
  size_t cbRow8 = 0;
  size_t nFailAt = SIZE_MAX;
  std::vector<std::atomic<int>> calls;
  std::vector<std::vector<BYTE>> seen;  // strip i's bits when it came back, written by its thread
  std::vector<BYTE> white;             // 1: strip i's page rows were white then
  explicit HandedBack(size_t n) : calls(n), seen(n), white(n, 0) {}
  static BOOL Take(void* pContext, size_t i) {
    auto& h = *static_cast<HandedBack*>(pContext);
    ++h.calls[i];
    const PageStripRequest& r = (*h.pStrips)[i];
    h.seen[i] = (*h.pBits)[i];
    const size_t cb = h.cbRow8 * static_cast<size_t>(r.lBottom - r.lTop);
    h.white[i] = std::all_of(r.halftone.pSource, r.halftone.pSource + cb, [](BYTE b) { return b == 0xFF; }) ? 1 : 0;
    if (i == h.nFailAt) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    return TRUE;
  }
};

TEST(RasterThreads, EachStripIsHandedBackWholeOnTheThreadThatDidIt) {
  constexpr LONG kWidth = 403, kRows = 700;
  std::vector<std::vector<BYTE>> expected;
  {
    zv::settings::ScopedSetting one("RasterThreads", "1");
    auto page = MarkedPage(kWidth, -kRows);
    CRndrF r;
    DrawGlyphRows(r, page.get(), kRows);
    for (const PageStripRequest& s : PageStrips(page.get(), expected)) ASSERT_TRUE(r.HalftoneImage(&s.halftone));
  }
  for (const char* threads : {"1", "3", "0"}) {
    for (const BOOL bErase : {TRUE, FALSE}) {
      for (const size_t nFailAt : {SIZE_MAX, size_t{3}}) {
        SCOPED_TRACE(std::string("threads ") + threads + (bErase ? ", erased" : "") +
                     (nFailAt != SIZE_MAX ? ", strip 3 not taken" : ""));
        zv::settings::ScopedSetting setting("RasterThreads", threads);
        auto page = MarkedPage(kWidth, -kRows);
        CRndrF r;
        DrawGlyphRows(r, page.get(), kRows);
        std::vector<std::vector<BYTE>> bits;
        std::vector<PageStripRequest> strips = PageStrips(page.get(), bits);
        HandedBack h(strips.size());
        h.pStrips = &strips;
        h.pBits = &bits;
        h.cbRow8 = rtest::StrideOf(kWidth, 8);
        h.nFailAt = nFailAt;
        for (PageStripRequest& s : strips) {
          s.pfnHalftoned = HandedBack::Take;
          s.pContext = &h;
        }
        SetLastError(ERROR_SUCCESS);
        BOOL bErased = FALSE;
        const bool bDone = r.HalftonePageStrips(page.get(), strips.data(), strips.size(), bErase, &bErased);
        if (nFailAt != SIZE_MAX) {
          EXPECT_FALSE(bDone);
          EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
          EXPECT_EQ(h.calls[nFailAt].load(), 1);
          continue;
        }
        ASSERT_TRUE(bDone);
        for (size_t i = 0; i < strips.size(); ++i) {
          SCOPED_TRACE(i);
          EXPECT_EQ(h.calls[i].load(), 1);
          EXPECT_TRUE(h.seen[i] == expected[i]) << "handed back before its rows were halftoned";
          if (bErase) {
            EXPECT_EQ(h.white[i], 1) << "handed back before its page rows were erased";
          }
        }
      }
    }
  }
}

// A strip that fails (a part out of memory, a cancelled job) fails the
// call with its cause; the text held stays held and goes into the page
// when it is read, so that the page still holds it.
TEST(RasterThreads, AFailedStripKeepsTheHeldTextForThePage) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  constexpr LONG kWidth = 403, kRows = 700;
  std::vector<BYTE> drawn;
  {
    zv::settings::ScopedSetting one("RasterThreads", "1");
    auto page = MarkedPage(kWidth, -kRows);
    CRndrF r;
    DrawGlyphRows(r, page.get(), kRows);
    drawn = rtest::Snapshot(page.get());
  }
  zv::settings::ScopedSetting setting("RasterThreads", "3");
  for (const bool bCancel : {false, true}) {
    SCOPED_TRACE(bCancel ? "cancelled" : "out of memory");
    CDroppedJob job;
    auto page = MarkedPage(kWidth, -kRows);
    CRndrF r;
    r.SetPrintJob(&job);
    DrawGlyphRows(r, page.get(), kRows);
    std::vector<std::vector<BYTE>> bits;
    const std::vector<PageStripRequest> strips = PageStrips(page.get(), bits);
    BOOL bErased = TRUE;
    SetLastError(ERROR_SUCCESS);
    if (bCancel) {
      job.dwFault = ERROR_PRINT_CANCELLED;
      EXPECT_FALSE(r.HalftonePageStrips(page.get(), strips.data(), strips.size(), TRUE, &bErased));
    } else {
      zv::testpoint::ScopedFailure fail(zv::testpoint::kRasterPart);
      EXPECT_FALSE(r.HalftonePageStrips(page.get(), strips.data(), strips.size(), TRUE, &bErased));
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(bCancel ? ERROR_PRINT_CANCELLED : ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(bErased);
    job.dwFault = 0;
    EXPECT_TRUE(rtest::Snapshot(page.get()) == drawn);
  }
}

}  // namespace
