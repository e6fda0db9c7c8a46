// A print job with the driver's own render module VQRF84RE as "Render1"
// beside the tests' PDL module: the job loads it after the PDL module, and
// each settings change hands it the pattern scale of the job's settings.
#include <gtest/gtest.h>

#include <memory>

#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "job_module_test_support.h"

namespace {

using jobtest::JobModuleTest;

using jobtest::kRenderFile;
constexpr size_t kGraphicsFlags = 648;

// The period of the first row of a hatch fill across a band: the smallest
// shift that repeats the row.
LONG HatchPeriod(CPrintJob& job, CApiRender* pRender) {
  std::unique_ptr<CApiObjBitmap> band(job.CreateBitmapObject(0));
  band->ResetFormat(128, 4, 8, 1);
  band->GetBitmapInfo()->biSize = sizeof(BITMAPINFOHEADER);
  band->CreateDIB(nullptr);
  CObjBrush hatch(&job);
  *hatch.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0, 1 /* vertical */};
  hatch.SetBackColor(0xFFFFFF);
  PatBltEvent e{band.get(), nullptr, &hatch, RECT{0, 0, 128, 4}, 13, 13};
  if (!pRender->RenderPatBlt(&e)) return 0;
  const BYTE* row = static_cast<BYTE*>(band->GetBits());
  for (LONG period = 1; period < 64; ++period) {
    bool same = true;
    for (LONG x = 0; x + period < 128 && same; ++x) same = row[x] == row[x + period];
    if (same) return period;
  }
  return 0;
}

TEST_F(JobModuleTest, TheRenderModuleLoadsAfterThePdlAndTakesThePatternScale) {
  CopyModuleOnce(kRenderFile);
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", jobtest::kPdlId));
  Put("Render1", Record(kRenderFile, "CRndrF", kModuleFlagStandard));
  SetMain<WORD>(kGraphicsFlags, static_cast<WORD>(3u << 11));  // pattern scaling 3: scale 1
  auto job = MakeJob();
  job->DevModeChanged();
  ASSERT_NE(job->GetPdlObject(), nullptr);
  CApiRender* pRender = job->GetRenderObject();
  ASSERT_NE(pRender, nullptr);
  EXPECT_EQ(pRender->GetRenderIndex(), 1);
  EXPECT_EQ(HatchPeriod(*job, pRender), 8);

  SetMain<WORD>(kGraphicsFlags, static_cast<WORD>(2u << 11));
  job->DevModeChanged();
  ASSERT_EQ(job->GetRenderObject(), pRender);  // the same object is told
  EXPECT_EQ(HatchPeriod(*job, pRender), 16);
  SetMain<WORD>(kGraphicsFlags, 0);
  job->DevModeChanged();
  EXPECT_EQ(HatchPeriod(*job, pRender), 32);
}

}  // namespace
