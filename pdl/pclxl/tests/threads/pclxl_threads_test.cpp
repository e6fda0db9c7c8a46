// The PCL XL image blocks built on the emitter's threads: the stream is the
// one the emitter writes on one thread, for run-length, raw and grey images
// and for a page surface whose untouched blocks come from their first row.
// Small and quick, so that the ThreadSanitizer run takes it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "framework/drawing/obj_bitmap.h"
#include "platform/settings.h"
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

}  // namespace
