// What the tests of the feature modules' block collections (watermark,
// poster, security) ask alike of a collection type T: its table of virtual
// operations, and its counts and control sets on the property sheets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <ios>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/ctrlset_collection_api.h"
#include "vtable_slots.h"

namespace zvtest {

// The twenty operations of the collection interface in their order.
template <typename T>
void ExpectBlockCollectionSlots() {
  zv::test::ExpectConsecutiveSlots(
      {ZV_SLOT_OF(T, SetModuleIndex), ZV_SLOT_OF(T, GetModuleIndex), ZV_SLOT_OF(T, GetCount),
       ZV_SLOT_OF(T, SetUIManager), ZV_SLOT_OF(T, GetControlSet), ZV_SLOT_OF(T, GetUIManager),
       ZV_SLOT_OF(T, SetPrinterData), ZV_SLOT_OF(T, GetPrinterData), ZV_SLOT_OF(T, CheckPrivateData),
       ZV_SLOT_OF(T, VerifyPrivateData), ZV_SLOT_OF(T, OnUIManagerReady), ZV_SLOT_OF(T, DevModeChanged),
       ZV_SLOT_OF(T, PrivateDataChanged), ZV_SLOT_OF(T, InvalidateDevMode), ZV_SLOT_OF(T, OnSheetDestroy),
       ZV_SLOT_OF(T, NotifyControlSets), ZV_SLOT_OF(T, ConvertPrivateData), ZV_SLOT_OF(T, AfterDevModeChanged),
       ZV_SLOT_OF(T, GetSettingNodes)},
      2);
}

// One tab on the document sheet, none on the device sheet alone, -1 with
// neither; no tab yet, so every control set is null; the module index and
// instance kept; no UI manager, printer data or block before they are given.
template <typename T>
void ExpectBlockCollectionSheets() {
  T coln(reinterpret_cast<HINSTANCE>(0x10));
  EXPECT_EQ(coln.GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x10));
  struct Case {
    DWORD flags;
    INT count;
  };
  for (const Case& c :
       {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{0, -1}, Case{0x10000, -1}, Case{0x10002, 1}})
    EXPECT_EQ(coln.GetCount(c.flags), c.count) << std::hex << c.flags;
  EXPECT_EQ(coln.GetControlSet(0, 1), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 2), nullptr);
  EXPECT_EQ(coln.GetControlSet(1, 2), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 0x10000), nullptr);
  EXPECT_EQ(coln.GetSettingNodes(), nullptr);
  for (INT nIndex : {3, 4}) {
    coln.SetModuleIndex(nIndex);
    EXPECT_EQ(coln.GetModuleIndex(), nIndex);
  }
  EXPECT_EQ(coln.GetUIManager(), nullptr);
  EXPECT_EQ(coln.GetPrinterData(), nullptr);
  coln.InvalidateDevMode();  // without printer data: no reference
  EXPECT_EQ(coln.GetBlockReference(), nullptr);
}

// A current DEVMODE (made current through use) holding pdMain and then the
// header of a block of the id and size that runs past the end of a private
// area of cbArea bytes: the block can be neither removed nor replaced, and
// a new collection's check says so (no block, false) rather than keep the
// damaged block.
template <typename T>
void ExpectABlockPastTheAreaIsNotTaken(CApiPrinterData* pPrinterData,
                                       const std::function<void(const std::vector<BYTE>&)>& use, WORD cbArea,
                                       WORD wBlockId, DWORD cbBlock, std::initializer_list<WORD> versions,
                                       bool (*isValid)(const PrivateBlockHeader*)) {
  for (WORD version : versions) {
    SCOPED_TRACE(version);
    std::vector<BYTE> dm = DevModeWithArea(cbArea);
    PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    const PrivateBlockHeader header{kPrivateBlockSignature, wBlockId, 0, version, 0, cbBlock};
    std::memcpy(BlockAt(dm, kMainBlockSize), &header, sizeof(header));
    use(dm);
    T fresh(nullptr);
    fresh.SetPrinterData(pPrinterData);
    const bool bValid = fresh.CheckPrivateData(pPrinterData);
    EXPECT_EQ(bValid, fresh.GetBlockReference() != nullptr);
    if (fresh.GetBlockReference()) {
      EXPECT_TRUE(isValid(fresh.GetBlockReference()));
    }
  }
}

}  // namespace zvtest
