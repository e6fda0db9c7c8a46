// The PCL XL image blocks built on the emitter's threads: the stream is the
// one the emitter writes on one thread, for run-length, raw and grey images
// and for a page surface whose untouched blocks come from their first row.
// Small and quick, so that the ThreadSanitizer run takes it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include "framework/drawing/obj_bitmap.h"
#include "framework/worker_pool.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "xl_image_fixture.h"

namespace {

using xltest::CMemBitmap;
using xltest::ImageRig;

TEST(PclXlImageThreads, BlocksBuiltSideBySideGiveTheOneThreadStream) {
  constexpr LONG kW = 517, kH = 1430;  // seven full blocks and a short one
  auto send = [&](const char* threads, bool bRender) {
    zv::settings::ScopedSetting setting("RasterThreads", threads);
    ImageRig rig(bRender, 1);
    CMemBitmap one(kW, kH, 1);
    one.Fill(3);
    one.header.biClrUsed = 2;
    one.colors[0] = RGBQUAD{0, 0, 0, 0};
    one.colors[1] = RGBQUAD{255, 255, 255, 0};
    CMemBitmap grey(kW, kH, 24);
    grey.Fill(5);
    rig.pdl.SendImage(&one, 0, 0, kW, kH, 0, 0, kW, kH);
    rig.pdl.SendImage(&grey, 3, 7, kW - 3, kH - 7, 0, 0, kW - 3, kH - 7);
    // A page surface with one drawn band: its other blocks come from their
    // first row.
    CObjBitmap page;
    page.AttachJob(&rig.job, 0);
    page.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    page.ResetFormat(kW, kH, 1, 1);
    page.GetBitmapInfo()->biClrUsed = 2;
    page.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
    page.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
    if (bRender) {
      EXPECT_NE(page.CreateDIB(nullptr), nullptr);
      auto* pBits = static_cast<BYTE*>(page.GetUnmarkedBits());
      page.MarkRows(600, 640);
      for (size_t i = 0; i < 40 * page.GetStride(); ++i)
        pBits[(kH - 640) * page.GetStride() + i] = static_cast<BYTE>(i * 7);
      rig.pdl.SendImage(&page, 0, 0, kW, kH, 0, 0, kW, kH);
    }
    rig.Close();
    return rig.job.output;
  };
  for (bool bRender : {true, false}) {
    SCOPED_TRACE(bRender ? "run length" : "raw blocks");
    const std::string one = send("1", bRender);
    EXPECT_TRUE(send("3", bRender) == one);
    EXPECT_TRUE(send("0", bRender) == one);
  }
}

// A 1-bit image of many blocks, built side by side.
constexpr LONG kFaultW = 517, kFaultH = 4000;  // twenty blocks

struct BlocksImage : CMemBitmap {
  BlocksImage() : CMemBitmap(kFaultW, kFaultH, 1) {
    Fill(3);
    header.biClrUsed = 2;
    colors[0] = RGBQUAD{0, 0, 0, 0};
    colors[1] = RGBQUAD{255, 255, 255, 0};
  }
};

// A block that fails on a worker (no memory for it) fails the page with
// that cause: the job hears of it, and the image still closes, its rows
// blank from the failed block on, so the stream stays whole. Without the
// fault the page is not failed.
TEST(PclXlImageThreads, ABlockThatFailsOnAWorkerFailsThePageWithItsCause) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  zv::settings::ScopedSetting setting("RasterThreads", "4");
  for (bool bFault : {false, true}) {
    SCOPED_TRACE(bFault ? "a part fails" : "no fault");
    ImageRig rig(true, 1);
    BlocksImage one;
    {
      std::optional<zv::testpoint::ScopedFailure> fail;
      if (bFault) fail.emplace(zv::testpoint::kRasterPart);
      rig.pdl.SendImage(&one, 0, 0, kFaultW, kFaultH, 0, 0, kFaultW, kFaultH);
    }
    EXPECT_EQ(rig.job.dwPageFault, bFault ? static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY) : 0u);
    const pxldec::Result r = rig.Close();
    const std::vector<xltest::XlImage> images = xltest::Images(rig.job.output, r);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].srcH, kFaultH);
  }
}

// A job the spooler drops while its blocks are built stops the workers:
// the blocks not yet begun are not built, and the page fails as cancelled.
TEST(PclXlImageThreads, ACancelledJobStopsTheWorkersBeforeThePagesEnd) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  // Four threads: at most three blocks begin beside the one that cancels.
  zv::settings::ScopedSetting setting("RasterThreads", "4");
  ImageRig rig(true, 1);
  BlocksImage one;
  std::atomic<int> built{0};
  // Each block the pool begins passes the test point: the third one
  // cancels the job.
  zv::testpoint::SetForTests(zv::testpoint::kRasterPart, [&] {
    if (++built == 3) rig.job.dwDropped = ERROR_PRINT_CANCELLED;
  });
  rig.pdl.SendImage(&one, 0, 0, kFaultW, kFaultH, 0, 0, kFaultW, kFaultH);
  zv::testpoint::SetForTests(zv::testpoint::kRasterPart, {});
  EXPECT_EQ(rig.job.dwPageFault, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_LT(built.load(), (kFaultH + 199) / 200);
  rig.Close();
}

}  // namespace
