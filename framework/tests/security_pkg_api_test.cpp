// The security package's operations follow the common feature-set ones at
// fixed entries: the PDL modules, the main feature set and the user driver
// call them by position.
#include <gtest/gtest.h>

#include "framework/feature_set_api.h"
#include "framework/watermark_api.h"
#include "vtable_slots.h"

namespace {

TEST(SecurityPkgApiSlots, PackageOperationsFollowTheCommonOnes) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiSecurityPkg, SetPrintJob),
          ZV_SLOT_OF(CApiSecurityPkg, DevModeChanged),
          ZV_SLOT_OF(CApiSecurityPkg, SetIndex),
          ZV_SLOT_OF(CApiSecurityPkg, GetIndex),
          ZV_SLOT_OF(CApiSecurityPkg, GetEventTable),
          ZV_SLOT_OF(CApiSecurityPkg, IsKind),
          ZV_SLOT_OF(CApiSecurityPkg, OnPdlEvent),
          ZV_SLOT_OF(CApiSecurityPkg, ResetForJob),
          ZV_SLOT_OF(CApiSecurityPkg, SetDocumentText),
          ZV_SLOT_OF(CApiSecurityPkg, PrepareForPdl),
          ZV_SLOT_OF(CApiSecurityPkg, PrepareForRaster),
          ZV_SLOT_OF(CApiSecurityPkg, BuildAndScale),
          ZV_SLOT_OF(CApiSecurityPkg, ScaleRect),
          ZV_SLOT_OF(CApiSecurityPkg, IsActive),
      },
      2);  // after the destructor's two entries
  // The page hook shares its entry with the watermark's: a PDL module calls
  // either through the same position.
  EXPECT_EQ(zv::test::SlotOf(&CApiSecurityPkg::OnPdlEvent), zv::test::SlotOf(&CApiWatermark::OnPdlEvent));
  // The cancel latch is the last of the fifteen operations (destructor
  // included), one entry on for the second destructor entry.
  EXPECT_EQ(zv::test::SlotOf(&CApiSecurityPkg::IsActive), 15u);
}

}  // namespace
