// CApiControlSet: one property-sheet page (a "tab" or a part of one) of a
// module's control-set collection.
//
// The UI manager lays the pages out, shows, activates and applies them
// through this interface; the collection that made a control set owns it and
// deletes it through the virtual destructor. Modules are separate libraries
// compiled against this interface and call an operation by its position in
// the table of virtual operations, so the order below is a contract: never
// insert, remove, reorder or overload an entry.
//
// Slot convention (Itanium C++ ABI), as for CApiCtrlSetCollection: the
// deleting destructor, operation 0, occupies vtable slots 0 and 1; operation
// k >= 1 sits at vtable index k + 1. The number before each declaration is k.
//
// The host handed to SetUIManager is the control set's collection, not the
// UI manager: the control set reaches the UI manager and the printer data
// through the collection's GetUIManager and GetPrinterData.
#pragma once

#include "platform/types.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
class CTreeList;

// The number of operations of the interface, the destructor included.
inline constexpr int kApiControlSetOperationCount = 34;
// CApiModuleControlSet adds one.
inline constexpr int kApiModuleControlSetOperationCount = 35;

// Tab ids GetTabId answers.
inline constexpr DWORD kTabIdDevice = 15;
inline constexpr DWORD kTabIdRender = 20;
inline constexpr DWORD kTabIdDynamic = 200;
inline constexpr DWORD kTabIdQuickPrint = 5999;
inline constexpr DWORD kTabIdBasic = 6000;
inline constexpr DWORD kTabIdPlugIns = 6006;

class CApiControlSet {
 public:
  CApiControlSet(const CApiControlSet&) = delete;
  CApiControlSet& operator=(const CApiControlSet&) = delete;

  /*  0 */ virtual ~CApiControlSet() = default;
  // The interface version the control set was built for.
  /*  1 */ virtual INT GetVersion() = 0;
  // The order of the control set within its tab (1000 document pages, 2000
  // the Render page).
  /*  2 */ virtual INT GetPageOrder() = 0;
  // 15 Device, 20 Render, 5999 Quick Print, 6000-6006 Basic to Plug-ins,
  // 200 a control set of a dynamic group.
  /*  3 */ virtual DWORD GetTabId() = 0;
  // The private-data id; for tab id 200 the dynamic group id.
  /*  4 */ virtual DWORD GetPrivateDataId() = 0;
  // The tab's caption, used when the printer data has no string for the tab
  // id; null for none.
  /*  5 */ virtual LPCWSTR GetTabName() = 0;
  // The page's size in pixels (the page may be created hidden to know it).
  /*  6 */ virtual void GetSize(SIZE* pSize) = 0;
  // The page's extent in dialog units.
  /*  7 */ virtual void GetDefaultExtent(SIZE* pExtent) = 0;
  // Where Show places the page, in pixels within the property page.
  /*  8 */ virtual void SetPosition(INT x, INT y) = 0;
  /*  9 */ virtual void SetPageIndex(INT nPageIndex, INT nSubIndex) = 0;
  /* 10 */ virtual INT GetPageIndex() = 0;
  /* 11 */ virtual INT GetSubIndex() = 0;
  // The page's icon: a resource id, or an icon handle when it sets
  // *pbIsHandle (which may be null); 0 for none.
  /* 12 */ virtual ULONG_PTR GetPageData(BYTE* pbIsHandle) = 0;
  // The dynamic dialog showing the control set closed with OK (true).
  /* 13 */ virtual void SetExpanded(bool bExpanded) = 0;
  /* 14 */ virtual bool IsEnabled() = 0;
  // With a window: creates the page in it on first use (else re-parents it),
  // moves it to its position and shows it; true. With none: hides the page;
  // false when it has no window.
  /* 15 */ virtual bool Show(HWND hParent) = 0;
  // The page became active; nCtrlId names what caused it (0 for none).
  /* 16 */ virtual bool Activate(UINT nCtrlId) = 0;
  // The page is left (or applied); false keeps it.
  /* 17 */ virtual bool DeActivate(UINT nCtrlId) = 0;
  /* 18 */ virtual bool IsChanged() = 0;
  // Whether the page's settings may be applied.
  /* 19 */ virtual bool CanApply() = 0;
  // The control set's host: the collection that made it. Calling it again
  // with the same host changes nothing.
  /* 20 */ virtual void SetUIManager(CApiCtrlSetCollection* pHost) = 0;
  /* 21 */ virtual CApiCtrlSetCollection* GetUIManager() = 0;
  // The DEVMODE of pPrinterData changed: re-fetch the page's blocks.
  /* 22 */ virtual void DevModeChanged(CApiPrinterData* pPrinterData) = 0;
  /* 23 */ virtual void OnCollectionNotify(DWORD dwValue) = 0;
  /* 24 */ virtual bool IsStackable() = 0;
  // The page-state value the UI manager hands to every page.
  /* 25 */ virtual void SetState(INT nState) = 0;
  /* 26 */ virtual INT GetState() = 0;
  // Plug-in data exchange between pages: -1 when dwId is not the page's.
  // pBuffer holds cbBuffer bytes; no more are written.
  /* 27 */ virtual INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) = 0;
  /* 28 */ virtual INT SetPluginData(DWORD dwId, const void* pData, INT cbData) = 0;
  /* 29 */ virtual bool OnApply() = 0;
  // Whether the page owns hControl (the page then gets Activate(0)).
  /* 30 */ virtual bool CheckControlAccess(HWND hControl) = 0;
  // Disables the page's controls while a modal box runs over the page;
  // Unlock gives them their states back.
  /* 31 */ virtual void Lock() = 0;
  /* 32 */ virtual void Unlock() = 0;
  // The page's settings summary for the preview panel's tree, or null; owned
  // by the control set.
  /* 33 */ virtual CTreeList* GetSettingNodes() = 0;

 protected:
  CApiControlSet() = default;
};

// A page of a separately loaded feature module (watermark, profile,
// security): one operation more, after the 34 above.
class CApiModuleControlSet : public CApiControlSet {
 public:
  // Loads string nStringId of the module's resources into pszWide (260
  // characters with the terminator) and its form in the page's code page
  // into pszNarrow (260 bytes); false when either buffer is missing.
  /* 34 */ virtual bool LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) = 0;

 protected:
  CApiModuleControlSet() = default;
};
