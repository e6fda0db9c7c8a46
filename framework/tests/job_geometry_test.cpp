// What the page geometry asks of the job: the poster's tiling and whether
// the preview suppresses output.
#include <gtest/gtest.h>

#include "fake_print_job.h"
#include "framework/poster_api.h"
#include "framework/printer_data.h"

namespace {

class CTilingPoster final : public CApiPoster {
 public:
  DWORD dwTiling = 0x00010001;
  bool bPoster = true;
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kPosterFeatureSetKind; }
  bool Init(CApiPrintJob*) override { return true; }
  bool Init2(CApiPrintJob*) override { return true; }
  bool IsPoster() override { return bPoster; }
  bool IsModeOneOrTwo() override { return false; }
  bool IsModeZeroOrTwo() override { return true; }
  DWORD GetTiling() override { return dwTiling; }
  DWORD GetTileCount() override { return 1; }
  DWORD GetSelectedTileCount() override { return 1; }
  bool GetCropOutline(RECT*) override { return true; }
  bool IsFlag20Set() override { return false; }
  bool IsFlag24Set() override { return false; }
  bool SetTileIndex(DWORD) override { return true; }
  bool SetProofSheet(DWORD) override { return true; }
  bool ComputeScale(BYTE, RECT*) override { return true; }
  bool ComputeTileShift(BYTE, RECT*) override { return true; }
  bool ComputePageRect(BYTE, RECT*) override { return true; }
  bool IntersectRect(RECT*, const RECT*, const RECT*) override { return true; }
  bool DrawMarks(const RECT*) override { return true; }
  bool DrawAssemblyMarks() override { return true; }
};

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
