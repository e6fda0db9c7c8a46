// What the page geometry asks of the job: the poster's tiling and whether
// the preview suppresses output.
#include <gtest/gtest.h>

#include "fake_print_job.h"
#include "framework/poster_api.h"
#include "framework/printer_data.h"
#include "tiling_poster.h"

namespace {

TEST(JobGeometryTest, PosterTilingAndSuppressedOutputComeFromTheJob) {
  CPrinterData pd;
  EXPECT_FALSE(pd.GetJobGeometry(nullptr).bPoster);
  CFakePrintJob job;
  CPrinterData::JobGeometry g = pd.GetJobGeometry(&job);
  EXPECT_FALSE(g.bPoster);
  EXPECT_FALSE(g.bOutputSuppressed);
  CTilingPoster poster;
  poster.dwTiling = 0x00030002;  // 2 across, 3 down
  job.pPoster = &poster;
  job.bSuppressed = 1;
  g = pd.GetJobGeometry(&job);
  EXPECT_TRUE(g.bPoster);
  EXPECT_EQ(g.wTiles[0], 2);
  EXPECT_EQ(g.wTiles[1], 3);
  EXPECT_TRUE(g.bOutputSuppressed);
  poster.bPoster = false;  // a poster feature set that prints no poster
  EXPECT_FALSE(pd.GetJobGeometry(&job).bPoster);
}

}  // namespace
