// CPlugInWrapCS: a plug-in seen as a module with a control-set collection.
//
// The printer-data object checks, validates and converts the private blocks
// of every active module through the module's collection. For a plug-in it
// wraps the plug-in's module descriptor in this object instead. The wrapper
// offers no property-sheet pages; it keeps the plug-in's private block
// (id kBlockIdPlugIn, sub-id = the plug-in's private-data id) present with
// the size the plug-in declares, and copies the block's data when the
// private data of one DEVMODE is converted into another.
//
// The wrapper owns the descriptor from construction on and releases it in
// its destructor through the descriptor's own free routine. The printer
// data and UI manager handed in stay the caller's.
#pragma once

#include "framework/ctrlset_collection_api.h"
#include "framework/plugin_api.h"
#include "platform/types.h"

class CPlugInWrapCS : public CApiCtrlSetCollection {
 public:
  explicit CPlugInWrapCS(CApiPlugInModule_110* pModule) : m_pModule(pModule) {}
  ~CPlugInWrapCS() override;

  void SetModuleIndex(INT nIndex) override { m_nModuleIndex = nIndex; }
  INT GetModuleIndex() override { return m_nModuleIndex; }
  // No control sets.
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager* pUIManager) override { m_pUIManager = pUIManager; }
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return m_pUIManager; }
  bool SetPrinterData(CApiPrinterData* pPrinterData) override;
  CApiPrinterData* GetPrinterData() override { return m_pPrinterData; }
  // Makes the plug-in's block in the current DEVMODE of pPrinterData the
  // declared size: added zero-filled when missing, rebuilt keeping the data
  // that fits when its size differs, removed when the plug-in declares no
  // bytes. Nothing happens when the plug-in keeps no private data. True when
  // the DEVMODE holds the block as declared afterwards.
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  // Copies the data of the plug-in's block in pInput into its block in
  // pOutput, as many bytes as the smaller block holds; nothing when either
  // DEVMODE lacks the block. True when data was copied.
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

 private:
  CApiPlugInModule_110* m_pModule;
  CApiUIManager* m_pUIManager = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  INT m_nModuleIndex = 0;
};
