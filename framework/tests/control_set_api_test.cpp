// The control-set, collection and UI-manager interfaces keep their entries in
// the order separately built modules call them by.
#include <gtest/gtest.h>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/ui_manager_api.h"
#include "vtable_slots.h"

namespace {

TEST(ControlSetApiSlots, ThirtyFourOperationsInInterfaceOrder) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiControlSet, GetVersion),
          ZV_SLOT_OF(CApiControlSet, GetPageOrder),
          ZV_SLOT_OF(CApiControlSet, GetTabId),
          ZV_SLOT_OF(CApiControlSet, GetPrivateDataId),
          ZV_SLOT_OF(CApiControlSet, GetTabName),
          ZV_SLOT_OF(CApiControlSet, GetSize),
          ZV_SLOT_OF(CApiControlSet, GetDefaultExtent),
          ZV_SLOT_OF(CApiControlSet, SetPosition),
          ZV_SLOT_OF(CApiControlSet, SetPageIndex),
          ZV_SLOT_OF(CApiControlSet, GetPageIndex),
          ZV_SLOT_OF(CApiControlSet, GetSubIndex),
          ZV_SLOT_OF(CApiControlSet, GetPageData),
          ZV_SLOT_OF(CApiControlSet, SetExpanded),
          ZV_SLOT_OF(CApiControlSet, IsEnabled),
          ZV_SLOT_OF(CApiControlSet, Show),
          ZV_SLOT_OF(CApiControlSet, Activate),
          ZV_SLOT_OF(CApiControlSet, DeActivate),
          ZV_SLOT_OF(CApiControlSet, IsChanged),
          ZV_SLOT_OF(CApiControlSet, CanApply),
          ZV_SLOT_OF(CApiControlSet, SetUIManager),
          ZV_SLOT_OF(CApiControlSet, GetUIManager),
          ZV_SLOT_OF(CApiControlSet, DevModeChanged),
          ZV_SLOT_OF(CApiControlSet, OnCollectionNotify),
          ZV_SLOT_OF(CApiControlSet, IsStackable),
          ZV_SLOT_OF(CApiControlSet, SetState),
          ZV_SLOT_OF(CApiControlSet, GetState),
          ZV_SLOT_OF(CApiControlSet, GetPluginData),
          ZV_SLOT_OF(CApiControlSet, SetPluginData),
          ZV_SLOT_OF(CApiControlSet, OnApply),
          ZV_SLOT_OF(CApiControlSet, CheckControlAccess),
          ZV_SLOT_OF(CApiControlSet, Lock),
          ZV_SLOT_OF(CApiControlSet, Unlock),
          ZV_SLOT_OF(CApiControlSet, GetSettingNodes),
      },
      2);  // after the destructor's two entries
  // Operation 33, the last of 34, one entry on for the second destructor entry.
  EXPECT_EQ(zv::test::SlotOf(&CApiControlSet::GetSettingNodes),
            static_cast<size_t>(kApiControlSetOperationCount));
}

TEST(ControlSetApiSlots, ModulePagesAddLoadResStringAfterTheCommonOperations) {
  // The inherited entries stay where they are.
  EXPECT_EQ(zv::test::SlotOf(&CApiModuleControlSet::GetVersion), 2u);
  EXPECT_EQ(zv::test::SlotOf(&CApiModuleControlSet::GetSettingNodes), 34u);
  EXPECT_EQ(zv::test::SlotOf(&CApiModuleControlSet::LoadResString),
            static_cast<size_t>(kApiModuleControlSetOperationCount));
}

TEST(ControlSetApiSlots, CollectionHasTwentyOperationsInInterfaceOrder) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiCtrlSetCollection, SetModuleIndex),
          ZV_SLOT_OF(CApiCtrlSetCollection, GetModuleIndex),
          ZV_SLOT_OF(CApiCtrlSetCollection, GetCount),
          ZV_SLOT_OF(CApiCtrlSetCollection, SetUIManager),
          ZV_SLOT_OF(CApiCtrlSetCollection, GetControlSet),
          ZV_SLOT_OF(CApiCtrlSetCollection, GetUIManager),
          ZV_SLOT_OF(CApiCtrlSetCollection, SetPrinterData),
          ZV_SLOT_OF(CApiCtrlSetCollection, GetPrinterData),
          ZV_SLOT_OF(CApiCtrlSetCollection, CheckPrivateData),
          ZV_SLOT_OF(CApiCtrlSetCollection, VerifyPrivateData),
          ZV_SLOT_OF(CApiCtrlSetCollection, OnUIManagerReady),
          ZV_SLOT_OF(CApiCtrlSetCollection, DevModeChanged),
          ZV_SLOT_OF(CApiCtrlSetCollection, PrivateDataChanged),
          ZV_SLOT_OF(CApiCtrlSetCollection, InvalidateDevMode),
          ZV_SLOT_OF(CApiCtrlSetCollection, OnSheetDestroy),
          ZV_SLOT_OF(CApiCtrlSetCollection, NotifyControlSets),
          ZV_SLOT_OF(CApiCtrlSetCollection, ConvertPrivateData),
          ZV_SLOT_OF(CApiCtrlSetCollection, AfterDevModeChanged),
          ZV_SLOT_OF(CApiCtrlSetCollection, GetSettingNodes),
      },
      2);
  EXPECT_EQ(zv::test::SlotOf(&CApiCtrlSetCollection::GetSettingNodes),
            static_cast<size_t>(kApiCtrlSetCollectionOperationCount));
}

TEST(UIManagerApiSlots, ThirtySevenOperationsInInterfaceOrder) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiUIManager, InitPropertyPage),
          ZV_SLOT_OF(CApiUIManager, PostRefresh),
          ZV_SLOT_OF(CApiUIManager, DevModeChanged),
          ZV_SLOT_OF(CApiUIManager, PrivateDataChanged),
          ZV_SLOT_OF(CApiUIManager, InvalidateDevMode),
          ZV_SLOT_OF(CApiUIManager, WaitBusy),
          ZV_SLOT_OF(CApiUIManager, LayoutDynamicPage),
          ZV_SLOT_OF(CApiUIManager, GetPrinterData),
          ZV_SLOT_OF(CApiUIManager, GetPageIcon),
          ZV_SLOT_OF(CApiUIManager, GetSheetWindow),
          ZV_SLOT_OF(CApiUIManager, GetReservedWindow),
          ZV_SLOT_OF(CApiUIManager, GetActivePageWindow),
          ZV_SLOT_OF(CApiUIManager, GetReservedWindow2),
          ZV_SLOT_OF(CApiUIManager, GetTabFlag),
          ZV_SLOT_OF(CApiUIManager, SetTabFlag),
          ZV_SLOT_OF(CApiUIManager, GetHelpPageId),
          ZV_SLOT_OF(CApiUIManager, GetHelpTopicId),
          ZV_SLOT_OF(CApiUIManager, GetExtraButtonWindow),
          ZV_SLOT_OF(CApiUIManager, GetAboutWindow),
          ZV_SLOT_OF(CApiUIManager, GetPageExtraWindow),
          ZV_SLOT_OF(CApiUIManager, GetPageAboutWindow),
          ZV_SLOT_OF(CApiUIManager, IsAboutRunning),
          ZV_SLOT_OF(CApiUIManager, GetPrinterHandle),
          ZV_SLOT_OF(CApiUIManager, GetPlatform),
          ZV_SLOT_OF(CApiUIManager, SetSheetOption),
          ZV_SLOT_OF(CApiUIManager, GetPageMode),
          ZV_SLOT_OF(CApiUIManager, GetSheetFlags),
          ZV_SLOT_OF(CApiUIManager, GetGroupValue),
          ZV_SLOT_OF(CApiUIManager, GetPluginData),
          ZV_SLOT_OF(CApiUIManager, SetPluginData),
          ZV_SLOT_OF(CApiUIManager, EnableGroup),
          ZV_SLOT_OF(CApiUIManager, GetCollectionCount),
          ZV_SLOT_OF(CApiUIManager, GetCollections),
          ZV_SLOT_OF(CApiUIManager, OwnsPrinterData),
          ZV_SLOT_OF(CApiUIManager, GetDialogState),
          ZV_SLOT_OF(CApiUIManager, SetDialogState),
      },
      2);
  EXPECT_EQ(zv::test::SlotOf(&CApiUIManager::SetDialogState),
            static_cast<size_t>(kApiUIManagerOperationCount));
}

}  // namespace
