// CBlockCollection: what the control-set collections of the feature modules
// that keep one private block (watermark, poster, security) do alike. The collection
// owns the module's one tab, shown on the document sheet only, keeps the
// module index, the UI manager and the printer data, and follows its block
// in the current DEVMODE; the block's check, refresh and conversion are the
// module's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "platform/types.h"

class CBlockCollection : public CApiCtrlSetCollection {
 public:
  CBlockCollection(HINSTANCE hModule, WORD wBlockId) : m_hModule(hModule), m_wBlockId(wBlockId) {}
  ~CBlockCollection() override { delete m_pTab; }

  void SetModuleIndex(INT nIndex) override { m_nModuleIndex = nIndex; }
  INT GetModuleIndex() override { return m_nModuleIndex; }
  // 1 with the document sheet's flag, 0 with the device sheet's alone, -1
  // with neither.
  INT GetCount(DWORD dwSheetFlags) override {
    if (dwSheetFlags & kSheetDocument) return 1;
    if (dwSheetFlags & kSheetDevice) return 0;
    return -1;
  }
  void SetUIManager(CApiUIManager* pUIManager) override { m_pUIManager = pUIManager; }
  // The tab for index 0 on either sheet; null otherwise (and until the tab
  // exists).
  CApiControlSet* GetControlSet(INT nIndex, DWORD dwSheetFlags) override {
    if (nIndex != 0 || !(dwSheetFlags & (kSheetDevice | kSheetDocument))) return nullptr;
    return m_pTab;
  }
  CApiUIManager* GetUIManager() override { return m_pUIManager; }
  bool SetPrinterData(CApiPrinterData* pPrinterData) override {
    m_pPrinterData = pPrinterData;
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return m_pPrinterData; }
  void VerifyPrivateData(DWORD /*dwValue*/) override {}
  bool OnUIManagerReady(CApiPrinterData* /*pPrinterData*/) override { return true; }
  void PrivateDataChanged(DWORD /*dwBlockId*/) override {}
  // Looks the block up again in the kept printer data, unless the
  // collection is removing its block or has no printer data (then forgets
  // it).
  void InvalidateDevMode() override {
    m_pBlock = (m_bRemoving || !m_pPrinterData) ? nullptr : m_pPrinterData->FindPrivateBlock(m_wBlockId, 0);
  }
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD /*dwValue*/) override {}
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

  // The block in the current DEVMODE as last looked up, or null.
  PrivateBlockHeader* GetBlockReference() const { return m_pBlock; }
  HINSTANCE GetModuleInstance() const { return m_hModule; }

 protected:
  // Removes the block of the current DEVMODE with the removing flag set.
  bool RemoveOwnBlock(CApiPrinterData* pPrinterData) {
    m_bRemoving = true;
    const bool bRemoved = pPrinterData->RemovePrivateBlock(m_wBlockId, 0);
    m_bRemoving = false;
    m_pBlock = nullptr;
    return bRemoved;
  }
  // A block the lookup does not offer (too short for its version, or of a
  // version that is not the driver's) still sits in the chain: it goes
  // before a default block is added, so that one block remains.
  void RemoveEveryOwnBlock(CApiPrinterData* pPrinterData) {
    for (int i = 0; i < 8 && RemoveOwnBlock(pPrinterData); ++i) {
    }
  }
  // The block of the current DEVMODE, when it is of an older version (284
  // to 345), brought to the current one: the DEVMODE is copied, the block
  // converted into the copy through ConvertPrivateData, the old block
  // removed and the converted one added with the current version (its size
  // kept). False when the DEVMODE cannot be copied (the block is left as it
  // is); true otherwise, with the block looked up again.
  bool UpgradeOldOwnBlock(CApiPrinterData* pPrinterData) {
    if (!m_pBlock) return true;
    PrivateBlockHeader h;
    std::memcpy(&h, m_pBlock, sizeof(h));
    if (h.dwSignature != kPrivateBlockSignature || h.wVersion < kPrivateBlockOldestVersion ||
        h.wVersion >= kPrivateBlockVersion)
      return true;
    DEVMODEW* pDevMode = pPrinterData->GetDevModeW();
    const DWORD cbDevMode = pPrinterData->GetDevModeSizeW();
    if (!pDevMode || cbDevMode < sizeof(DEVMODEW)) return false;
    std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[cbDevMode]);
    if (!copy) return false;
    std::memcpy(copy.get(), pDevMode, cbDevMode);
    auto* pCopy = reinterpret_cast<DEVMODEW*>(copy.get());
    // The copy's dmDriverExtra bounds every walk of it.
    const DWORD cbArea = cbDevMode > pCopy->dmSize ? cbDevMode - pCopy->dmSize : 0;
    if (pCopy->dmDriverExtra > cbArea) pCopy->dmDriverExtra = static_cast<WORD>(cbArea);
    ConvertPrivateData(pPrinterData, pDevMode, pCopy);
    PrivateBlockHeader* pCopied = pPrinterData->FindPrivateBlockById(pCopy, m_wBlockId);
    RemoveOwnBlock(pPrinterData);
    if (pCopied) {
      // A block of another size than the current layout's is replaced by
      // the default block next.
      const WORD wVersion = kPrivateBlockVersion;
      std::memcpy(reinterpret_cast<BYTE*>(pCopied) + offsetof(PrivateBlockHeader, wVersion), &wVersion,
                  sizeof(wVersion));
      pPrinterData->AddPrivateBlock(pCopied);
    }
    m_pBlock = pPrinterData->FindPrivateBlock(m_wBlockId, 0);
    return true;
  }
  // Looks the block up again in the printer data's current DEVMODE and,
  // when there is one, refreshes the working copy (the block's bytes up to
  // its size, the layout's and what is left of the area; the rest zero; the
  // current header) and tells every tab.
  template <typename Block>
  void RefreshWorkingCopy(CApiPrinterData* pPrinterData, Block* pWorking, const PrivateBlockHeader& current) {
    if (!pPrinterData) return;
    m_pBlock = pPrinterData->FindPrivateBlock(m_wBlockId, 0);
    if (!m_pBlock) return;
    PrivateBlockHeader h;
    std::memcpy(&h, m_pBlock, sizeof(h));
    DEVMODEW* pDevMode = pPrinterData->GetDevModeW();
    const DWORD cb = pDevMode ? std::min({h.dwSize, static_cast<DWORD>(sizeof(Block)),
                                          BytesLeftInPrivateArea(pDevMode, m_pBlock)})
                              : 0;
    *pWorking = Block{};
    std::memcpy(pWorking, m_pBlock, cb);
    pWorking->header = current;
    NotifyTabs(pPrinterData);
  }
  // Passes a DEVMODE change on to every tab.
  void NotifyTabs(CApiPrinterData* pPrinterData) {
    const INT nCount = GetCount(kSheetDevice | kSheetDocument);
    for (INT i = 0; i < nCount; ++i) {
      if (CApiControlSet* pSet = GetControlSet(i, kSheetDevice | kSheetDocument)) pSet->DevModeChanged(pPrinterData);
    }
  }

  PrivateBlockHeader* m_pBlock = nullptr;
  INT m_nModuleIndex = 0;
  CApiControlSet* m_pTab = nullptr;
  CApiUIManager* m_pUIManager = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  bool m_bRemoving = false;
  HINSTANCE m_hModule;
  WORD m_wBlockId;
};
