// The raster work's threads: the worker pool runs every part once and
// reports a failed part, and bands halftoned by the render module on its
// threads hold the same bits as on one. Small and quick, so that the
// ThreadSanitizer run takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/render_records.h"
#include "framework/worker_pool.h"
#include "platform/settings.h"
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

// The thread count: the setting within 1 and the machine's cores, the
// cores when it is 0 or missing.
TEST(WorkerPool, ThreadsFollowTheSetting) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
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

}  // namespace
