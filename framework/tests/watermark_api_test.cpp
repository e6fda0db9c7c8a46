// The watermark's page hook keeps its entry after the common feature-set
// operations: the PDL modules call it by position.
#include <gtest/gtest.h>

#include "framework/watermark_api.h"
#include "vtable_slots.h"

namespace {

TEST(WatermarkApiSlots, PageHookFollowsTheCommonOperations) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiWatermark, SetPrintJob),
          ZV_SLOT_OF(CApiWatermark, DevModeChanged),
          ZV_SLOT_OF(CApiWatermark, SetIndex),
          ZV_SLOT_OF(CApiWatermark, GetIndex),
          ZV_SLOT_OF(CApiWatermark, GetEventTable),
          ZV_SLOT_OF(CApiWatermark, IsKind),
          ZV_SLOT_OF(CApiWatermark, OnPdlEvent),
      },
      2);  // after the destructor's two entries
  // Operation 7 of the interface, one entry on for the second destructor entry.
  EXPECT_EQ(zv::test::SlotOf(&CApiWatermark::OnPdlEvent), 8u);
}

}  // namespace
