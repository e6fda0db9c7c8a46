// The control-set collection of a PDL module: a module of this kind brings no
// property-sheet page and no private DEVMODE block of its own, so its
// collection answers every query with nothing. Its one working operation,
// OnUIManagerReady, sets the module's PDL option word of the printer-setup
// record when the module is the printer's selected PDL; each module supplies
// the word (PdlOptionWord).
#pragma once

#include "framework/ctrlset_collection_api.h"
#include "platform/types.h"

struct PRINTER_SETUP;

class CPdlControlSetBase : public CApiCtrlSetCollection {
 public:
  ~CPdlControlSetBase() override = default;

  void SetModuleIndex(INT nIndex) override { m_nModuleIndex = nIndex; }
  INT GetModuleIndex() override { return m_nModuleIndex; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager*) override {}
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return nullptr; }
  bool SetPrinterData(CApiPrinterData*) override { return false; }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  bool CheckPrivateData(CApiPrinterData*) override { return false; }
  void VerifyPrivateData(DWORD) override {}
  // When the first active "PDL%d" record of the setup's PDL class is the
  // record this collection was loaded from, the option word (+92) becomes
  // PdlOptionWord. The change is made in the printer data's copy of the
  // record; saving it is the printer data's business. True when the word was
  // set.
  bool OnUIManagerReady(CApiPrinterData* pPrinterData) override;
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return false; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

 protected:
  CPdlControlSetBase() = default;
  // The option word of the module for this setup record.
  virtual DWORD PdlOptionWord(const PRINTER_SETUP& setup) const = 0;
  // The stored record number (what SetModuleIndex was given).
  INT StoredModuleIndex() const { return m_nModuleIndex; }

 private:
  INT m_nModuleIndex = 0;
};
