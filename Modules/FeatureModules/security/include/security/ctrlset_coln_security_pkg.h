// CCtrlSetColnSecurityPkg: the security module's control-set collection.
// The printer data loads it in every process that validates or converts a
// DEVMODE, so it keeps block 60003 present, current and valid: it upgrades
// blocks of versions 284 to 345, replaces a missing or damaged block by the
// default one, and converts the block from one DEVMODE into another. It owns
// the module's tab (none yet: GetControlSet answers null).
//
// Block 60003 is outside input (any DEVMODE of any application): every copy
// stays within both blocks and within the bytes left in each private area.
#pragma once

#include "framework/ctrlset_collection_api.h"
#include "framework/private_block.h"
#include "platform/types.h"

class CResourceHandler;

// The block's current layout is the only valid one: signature 'JtPd',
// version 346 and 204 bytes.
bool IsSecurityPackageBlockValid(const PrivateBlockHeader* pHeader);

class CCtrlSetColnSecurityPkg : public CApiCtrlSetCollection {
 public:
  explicit CCtrlSetColnSecurityPkg(HINSTANCE hSetModule);
  ~CCtrlSetColnSecurityPkg() override;

  void SetModuleIndex(INT nIndex) override;
  INT GetModuleIndex() override;
  // 1 with the document sheet's flag, 0 with the device sheet's alone, -1
  // with neither.
  INT GetCount(DWORD dwSheetFlags) override;
  void SetUIManager(CApiUIManager* pUIManager) override;
  // The tab for index 0 on either sheet; null otherwise (and until the tab
  // exists).
  CApiControlSet* GetControlSet(INT nIndex, DWORD dwSheetFlags) override;
  CApiUIManager* GetUIManager() override;
  bool SetPrinterData(CApiPrinterData* pPrinterData) override;
  CApiPrinterData* GetPrinterData() override;
  // Finds, upgrades, validates or creates block 60003 in the printer data's
  // current DEVMODE. True when a valid block is present afterwards.
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  void VerifyPrivateData(DWORD dwValue) override;
  bool OnUIManagerReady(CApiPrinterData* pPrinterData) override;
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void PrivateDataChanged(DWORD dwBlockId) override;
  void InvalidateDevMode() override;
  void OnSheetDestroy() override;
  void NotifyControlSets(DWORD dwValue) override;
  // Copies block 60003 of pInput behind the header of pOutput's block 60003
  // (no more than either block holds) and brings versions 284 to 293 to the
  // later name rule. True when bytes were copied.
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;
  void AfterDevModeChanged() override;
  CTreeList* GetSettingNodes() override;

  // The block in the current DEVMODE as last looked up, or null.
  PrivateBlockHeader* GetBlockReference() const { return m_pBlock; }
  bool HasStringLoader() const { return m_pStrings != nullptr; }
  // The module instance the tab will load its page and pictures with.
  HINSTANCE GetModuleInstance() const { return m_hModule; }

 private:
  // Step 5.2 of the check: the loader over the module's "Strings" tables.
  bool OpenStrings(CApiPrinterData* pPrinterData);
  // String 8016 into the block's name field (cut to 39 characters).
  void SetDefaultName(BYTE* pBlock, bool bSuffix, CApiPrinterData* pPrinterData);
  void RemoveOwnBlock(CApiPrinterData* pPrinterData);
  bool AddDefaultBlock(CApiPrinterData* pPrinterData);
  // False when the DEVMODE cannot be copied (the block is left as it is).
  bool Upgrade(CApiPrinterData* pPrinterData);
  bool Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput);

  PrivateBlockHeader* m_pBlock = nullptr;
  CResourceHandler* m_pStrings = nullptr;
  INT m_nModuleIndex = 0;
  CApiControlSet* m_pTab = nullptr;
  CApiUIManager* m_pUIManager = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  bool m_bRemoving = false;
  HINSTANCE m_hModule;
};
