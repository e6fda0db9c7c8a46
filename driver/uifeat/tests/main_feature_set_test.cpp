// The main feature set: object, event table, settings changes, document and
// page events.
#include <gtest/gtest.h>

#include "main_fs_fixture.h"

namespace {

using mfstest::CMainFsJob;

TEST(MainFeatureSetTest, AttachesToAJob) {
  CMainFsJob job;
  ASSERT_TRUE(mfstest::PrepareJob(job));
  CMainFeatureSet fs;
  fs.SetPrintJob(&job);
  EXPECT_TRUE(fs.IsKind(kFeatureSetKindMain));
  EXPECT_FALSE(fs.IsKind(kFeatureSetKindPoster));
}

}  // namespace

namespace {
TEST(MainFeatureSetTest, FixturePageBitmapHasPixelMemory) {
  mfstest::CMainFsJob job;
  ASSERT_TRUE(mfstest::PrepareJob(job));
  CApiObjBitmap* p = job.MakePageBitmap(100, 50, 8);
  ASSERT_NE(p->GetBits(), nullptr);
  EXPECT_EQ(p->GetBitmapInfo()->biSizeImage, 100u * 50u);
  EXPECT_EQ(p->GetStride(), 100u);
}
}  // namespace
