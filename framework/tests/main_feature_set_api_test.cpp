// The main feature set's operations sit at fixed entries: the job, the
// document replay, the page-order planner and the PDL modules call them by
// position, whichever module made the set.
#include <gtest/gtest.h>

#include "framework/feature_set_api.h"
#include "vtable_slots.h"

namespace {

TEST(MainFeatureSetApiSlots, ThirtyOperationsInTheirOrder) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiMainFeatureSet, SetPrintJob),
          ZV_SLOT_OF(CApiMainFeatureSet, DevModeChanged),
          ZV_SLOT_OF(CApiMainFeatureSet, SetIndex),
          ZV_SLOT_OF(CApiMainFeatureSet, GetIndex),
          ZV_SLOT_OF(CApiMainFeatureSet, GetEventTable),
          ZV_SLOT_OF(CApiMainFeatureSet, IsKind),
          ZV_SLOT_OF(CApiMainFeatureSet, StartDoc),
          ZV_SLOT_OF(CApiMainFeatureSet, StartPage),
          ZV_SLOT_OF(CApiMainFeatureSet, EndPage),
          ZV_SLOT_OF(CApiMainFeatureSet, EndDoc),
          ZV_SLOT_OF(CApiMainFeatureSet, TextOut),
          ZV_SLOT_OF(CApiMainFeatureSet, StretchBlt),
          ZV_SLOT_OF(CApiMainFeatureSet, BitBlt),
          ZV_SLOT_OF(CApiMainFeatureSet, PatBlt),
          ZV_SLOT_OF(CApiMainFeatureSet, LineTo),
          ZV_SLOT_OF(CApiMainFeatureSet, FillRect),
          ZV_SLOT_OF(CApiMainFeatureSet, FillPath),
          ZV_SLOT_OF(CApiMainFeatureSet, StrokePath),
          ZV_SLOT_OF(CApiMainFeatureSet, StrokeAndFillPath),
          ZV_SLOT_OF(CApiMainFeatureSet, PassThrough),
          ZV_SLOT_OF(CApiMainFeatureSet, DownloadTpdlFont),
          ZV_SLOT_OF(CApiMainFeatureSet, ScanLines),
          ZV_SLOT_OF(CApiMainFeatureSet, RunPrintPreview),
          ZV_SLOT_OF(CApiMainFeatureSet, IsPreviewActive),
          ZV_SLOT_OF(CApiMainFeatureSet, GetPageNumber),
          ZV_SLOT_OF(CApiMainFeatureSet, GetPagePlacement),
          ZV_SLOT_OF(CApiMainFeatureSet, GetPageScale),
          ZV_SLOT_OF(CApiMainFeatureSet, GetTabData),
          ZV_SLOT_OF(CApiMainFeatureSet, FlushSheet),
      },
      2);  // after the destructor's two entries
  // Operation 29 of thirty (the destructor is operation 0, two entries).
  EXPECT_EQ(zv::test::SlotOf(&CApiMainFeatureSet::FlushSheet), 30u);
}

}  // namespace
