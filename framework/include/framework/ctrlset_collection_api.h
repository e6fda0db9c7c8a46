// CApiCtrlSetCollection: a module's collection of control sets (its
// property-sheet pages) together with the checks and conversions of the
// module's private DEVMODE block.
//
// The printer-data object loads the collection of every active module through
// the module's "GetClass" export, hands it the printer data and the record
// number, and asks it to check or convert its block; the property sheet's UI
// manager loads the same collections to build its pages. Modules are
// separate libraries compiled against this interface and call an operation
// by its position in the table of virtual operations, so the order below is a
// contract: never insert, remove, reorder or overload an entry.
//
// Slot convention (Itanium C++ ABI), as for CApiPrinterData: the deleting
// destructor, operation 0, occupies vtable slots 0 and 1; operation k >= 1
// sits at vtable index k + 1. The number before each declaration is k.
//
// Ownership: the caller of GetClass owns the collection and deletes it
// through the virtual destructor while the module's library is loaded. The
// printer data and UI manager handed in stay the caller's.
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
class CApiUIManager;
class CApiControlSet;
class CTreeList;

// Sheet flags of GetCount and GetControlSet.
inline constexpr DWORD kSheetDevice = 0x1;
inline constexpr DWORD kSheetDocument = 0x2;
inline constexpr DWORD kSheetPlugInPage = 0x10000;

// The number of operations of the interface, the destructor included.
inline constexpr int kApiCtrlSetCollectionOperationCount = 20;

class CApiCtrlSetCollection {
 public:
  CApiCtrlSetCollection(const CApiCtrlSetCollection&) = delete;
  CApiCtrlSetCollection& operator=(const CApiCtrlSetCollection&) = delete;

  /*  0 */ virtual ~CApiCtrlSetCollection() = default;
  // The record number n of the module's "FeatureSet%d"/"PDL%d"/"Render%d".
  /*  1 */ virtual void SetModuleIndex(INT nIndex) = 0;
  /*  2 */ virtual INT GetModuleIndex() = 0;
  // The number of control sets for the sheets in dwSheetFlags.
  /*  3 */ virtual INT GetCount(DWORD dwSheetFlags) = 0;
  /*  4 */ virtual void SetUIManager(CApiUIManager* pUIManager) = 0;
  // The control set at nIndex (below GetCount) for those sheets; owned by
  // the collection.
  /*  5 */ virtual CApiControlSet* GetControlSet(INT nIndex, DWORD dwSheetFlags) = 0;
  /*  6 */ virtual CApiUIManager* GetUIManager() = 0;
  // Kept for every later check; the collection works without a UI manager.
  /*  7 */ virtual bool SetPrinterData(CApiPrinterData* pPrinterData) = 0;
  /*  8 */ virtual CApiPrinterData* GetPrinterData() = 0;
  // Finds the collection's block in the current DEVMODE of pPrinterData,
  // converts an older version, and replaces a missing or bad block by its
  // defaults (RemovePrivateBlock, AddPrivateBlock). Callers ignore the result.
  /*  9 */ virtual bool CheckPrivateData(CApiPrinterData* pPrinterData) = 0;
  /* 10 */ virtual void VerifyPrivateData(DWORD dwValue) = 0;
  // The collection's check of the printer's setup record.
  /* 11 */ virtual bool OnUIManagerReady(CApiPrinterData* pPrinterData) = 0;
  // Re-fetches the collection's block from the current DEVMODE.
  /* 12 */ virtual void DevModeChanged(CApiPrinterData* pPrinterData) = 0;
  /* 13 */ virtual void PrivateDataChanged(DWORD dwBlockId) = 0;
  /* 14 */ virtual void InvalidateDevMode() = 0;
  /* 15 */ virtual void OnSheetDestroy() = 0;
  /* 16 */ virtual void NotifyControlSets(DWORD dwValue) = 0;
  // Converts the collection's block of pInput into pOutput. Callers ignore
  // the result.
  /* 17 */ virtual bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput,
                                           DEVMODEW* pOutput) = 0;
  /* 18 */ virtual void AfterDevModeChanged() = 0;
  // The chain of top-level settings-tree nodes, or null.
  /* 19 */ virtual CTreeList* GetSettingNodes() = 0;

 protected:
  CApiCtrlSetCollection() = default;
};
