// The poster feature set's and the user driver's replay interfaces keep
// every operation at its place: modules built separately call them by
// position.
#include <gtest/gtest.h>

#include "framework/feature_set_api.h"
#include "framework/poster_api.h"
#include "framework/user_driver_api.h"
#include "vtable_slots.h"

namespace {

using zv::test::ExpectConsecutiveSlots;

TEST(PosterApiSlots, CommonOperationsFirstThenThePoster) {
  ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiPoster, SetPrintJob),
          ZV_SLOT_OF(CApiPoster, DevModeChanged),
          ZV_SLOT_OF(CApiPoster, SetIndex),
          ZV_SLOT_OF(CApiPoster, GetIndex),
          ZV_SLOT_OF(CApiPoster, GetEventTable),
          ZV_SLOT_OF(CApiPoster, IsKind),
          ZV_SLOT_OF(CApiPoster, Init),
          ZV_SLOT_OF(CApiPoster, Init2),
          ZV_SLOT_OF(CApiPoster, IsPoster),
          ZV_SLOT_OF(CApiPoster, IsModeOneOrTwo),
          ZV_SLOT_OF(CApiPoster, IsModeZeroOrTwo),
          ZV_SLOT_OF(CApiPoster, GetTiling),
          ZV_SLOT_OF(CApiPoster, GetTileCount),
          ZV_SLOT_OF(CApiPoster, GetSelectedTileCount),
          ZV_SLOT_OF(CApiPoster, GetCropOutline),
          ZV_SLOT_OF(CApiPoster, IsFlag20Set),
          ZV_SLOT_OF(CApiPoster, IsFlag24Set),
          ZV_SLOT_OF(CApiPoster, SetTileIndex),
          ZV_SLOT_OF(CApiPoster, SetProofSheet),
          ZV_SLOT_OF(CApiPoster, ComputeScale),
          ZV_SLOT_OF(CApiPoster, ComputeTileShift),
          ZV_SLOT_OF(CApiPoster, ComputePageRect),
          ZV_SLOT_OF(CApiPoster, IntersectRect),
          ZV_SLOT_OF(CApiPoster, DrawMarks),
          ZV_SLOT_OF(CApiPoster, DrawAssemblyMarks),
      },
      2);  // after the destructor's two entries
}

TEST(UserDriverApiSlots, SixOperationsInOrder) {
  ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiUserDriver, ReplayPage),
          ZV_SLOT_OF(CApiUserDriver, ReplayPosterSheet),
          ZV_SLOT_OF(CApiUserDriver, BuildSheetList),
          ZV_SLOT_OF(CApiUserDriver, ReleaseSheetList),
          ZV_SLOT_OF(CApiUserDriver, GetPageCount),
          ZV_SLOT_OF(CApiUserDriver, IsBookletDropped),
      },
      0);
}

TEST(FeatureSetApiSlots, PrintPreviewAtEntry23) {
  // Operation 23 counting the destructor as 0; the destructor takes two
  // entries, so it sits at entry 24.
  EXPECT_EQ(zv::test::SlotOf(&CApiFeatureSet::RunPrintPreview), 24u);
  EXPECT_EQ(zv::test::SlotOf(&CApiFeatureSet::ScanLines), 23u);
}

}  // namespace
