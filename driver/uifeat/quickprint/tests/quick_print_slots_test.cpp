// The Quick Print tab's operations sit in the control-set interface's
// entries that the sheet calls.
#include <gtest/gtest.h>

#include "quickprint/quick_print_tab.h"
#include "vtable_slots.h"

namespace {

TEST(QuickPrintTabSlots, TheOverridesSitInTheInterfacesEntries) {
  // Entries 0 and 1 are the destructors; the interface's operation n sits
  // at entry n + 1.
  const zv::test::Slot rows[] = {
      ZV_SLOT_OF(CControlSetQuickPrint, GetTabId),           ZV_SLOT_OF(CControlSetQuickPrint, GetPrivateDataId),
      ZV_SLOT_OF(CControlSetQuickPrint, GetSize),            ZV_SLOT_OF(CControlSetQuickPrint, Show),
      ZV_SLOT_OF(CControlSetQuickPrint, Activate),           ZV_SLOT_OF(CControlSetQuickPrint, DeActivate),
      ZV_SLOT_OF(CControlSetQuickPrint, IsChanged),          ZV_SLOT_OF(CControlSetQuickPrint, CanApply),
      ZV_SLOT_OF(CControlSetQuickPrint, DevModeChanged),     ZV_SLOT_OF(CControlSetQuickPrint, OnCollectionNotify),
      ZV_SLOT_OF(CControlSetQuickPrint, GetPluginData),      ZV_SLOT_OF(CControlSetQuickPrint, CheckControlAccess),
      ZV_SLOT_OF(CControlSetQuickPrint, GetSettingNodes),
  };
  const size_t expected[] = {4, 5, 7, 16, 17, 18, 19, 20, 23, 24, 28, 31, 34};
  ASSERT_EQ(std::size(rows), std::size(expected));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].entry, expected[i]) << rows[i].name;
}

TEST(QuickPrintTabSlots, TheTabAnswersItsIdsBeforeItHasAPage) {
  CControlSetQuickPrint tab;
  CApiControlSet* api = &tab;
  EXPECT_EQ(api->GetTabId(), 5999u);
  EXPECT_EQ(api->GetPrivateDataId(), 59999u);
  EXPECT_EQ(api->GetPageOrder(), 1000);
  SIZE extent{};
  api->GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 240);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_FALSE(api->IsChanged());
  EXPECT_TRUE(api->CanApply());
}

}  // namespace
