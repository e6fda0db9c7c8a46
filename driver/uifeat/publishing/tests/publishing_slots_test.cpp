// The Publishing tab's operations sit in the control-set interface's
// entries that the sheet calls.
#include <gtest/gtest.h>

#include "publishing/publishing_tab.h"
#include "vtable_slots.h"

namespace {

TEST(PublishingTabSlots, TheOverridesSitInTheInterfacesEntries) {
  // Entries 0 and 1 are the destructors; the interface's operation n sits
  // at entry n + 1.
  const zv::test::Slot rows[] = {
      ZV_SLOT_OF(CControlSetPublishing2, GetSize),        ZV_SLOT_OF(CControlSetPublishing2, Show),
      ZV_SLOT_OF(CControlSetPublishing2, Activate),       ZV_SLOT_OF(CControlSetPublishing2, DeActivate),
      ZV_SLOT_OF(CControlSetPublishing2, IsChanged),      ZV_SLOT_OF(CControlSetPublishing2, CanApply),
      ZV_SLOT_OF(CControlSetPublishing2, DevModeChanged), ZV_SLOT_OF(CControlSetPublishing2, OnCollectionNotify),
      ZV_SLOT_OF(CControlSetPublishing2, GetSettingNodes),
  };
  const size_t expected[] = {7, 16, 17, 18, 19, 20, 23, 24, 34};
  ASSERT_EQ(std::size(rows), std::size(expected));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].entry, expected[i]) << rows[i].name;
}

TEST(PublishingTabSlots, TheTabAnswersItsIdsBeforeItHasAPage) {
  CControlSetPublishing2 tab;
  CApiControlSet* api = &tab;
  EXPECT_EQ(api->GetTabId(), 6004u);
  EXPECT_EQ(api->GetPrivateDataId(), 60004u);
  EXPECT_EQ(api->GetPageOrder(), 1000);
  SIZE extent{};
  api->GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 240);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_FALSE(api->IsChanged());
  EXPECT_TRUE(api->CanApply());
}

}  // namespace
