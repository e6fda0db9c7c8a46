// CApiUIManager: the property sheet's UI manager as the control sets and
// collections of every module see it.
//
// One UI manager per sheet. It loads the modules' collections, lays out their
// control sets on the sheet's pages, and is called back by them: to tell the
// other modules that the DEVMODE or a private block changed, to mark the page
// changed, to reach the printer data and the sheet's windows, to lock or
// unlock a group of control sets, to pass plug-in data between pages and to
// open a dynamic page. Modules are separate libraries compiled against this
// interface and call an operation by its position in the table of virtual
// operations, so the order below is a contract: never insert, remove, reorder
// or overload an entry.
//
// Slot convention (Itanium C++ ABI), as for CApiCtrlSetCollection: the
// deleting destructor, operation 0, occupies vtable slots 0 and 1; operation
// k >= 1 sits at vtable index k + 1. The number before each declaration is k.
//
// A count result is the number of collections or control sets walked.
#pragma once

#include "platform/types.h"

class CApiCtrlSetCollection;
class CApiPrinterData;

// The number of operations of the interface, the destructor included.
inline constexpr int kApiUIManagerOperationCount = 37;

// Platform codes of GetPlatform; kUIPlatformAnsi makes dialogs use narrow
// texts.
inline constexpr INT kUIPlatformAnsi = 3;

// The collections of a sheet, in load order.
struct CtrlSetCollectionArray {
  CApiCtrlSetCollection** ppItems;
  INT nCount;
};

class CApiUIManager {
 public:
  CApiUIManager(const CApiUIManager&) = delete;
  CApiUIManager& operator=(const CApiUIManager&) = delete;

  /*  0 */ virtual ~CApiUIManager() = default;
  // Builds page nPageIndex of the sheet in hPage.
  /*  1 */ virtual bool InitPropertyPage(HWND hPage, INT nPageIndex, BYTE bPageMode) = 0;
  // Tells the sheet that the active page changed (Apply becomes enabled).
  /*  2 */ virtual void PostRefresh() = 0;
  // DevModeChanged then AfterDevModeChanged on each collection in turn.
  /*  3 */ virtual INT DevModeChanged() = 0;
  // PrivateDataChanged(dwBlockId) to every collection but pSender.
  /*  4 */ virtual INT PrivateDataChanged(DWORD dwBlockId, CApiCtrlSetCollection* pSender) = 0;
  /*  5 */ virtual INT InvalidateDevMode() = 0;
  /*  6 */ virtual bool WaitBusy() = 0;
  // Runs the "Advanced Settings" dialog over hParent with the control sets of
  // dynamic group nGroupId; false when the group is empty.
  /*  7 */ virtual bool LayoutDynamicPage(HWND hParent, INT nGroupId) = 0;
  /*  8 */ virtual CApiPrinterData* GetPrinterData() = 0;
  // The icon of the first control set on page nPageIndex (0 for none);
  // *pbIsHandle, when given, is cleared first and set for an icon handle.
  /*  9 */ virtual ULONG_PTR GetPageIcon(INT nPageIndex, INT nUnused, BYTE* pbIsHandle) = 0;
  /* 10 */ virtual HWND GetSheetWindow() = 0;
  /* 11 */ virtual HWND GetReservedWindow() = 0;
  // The active page's window (the "Advanced Settings" dialog while it runs).
  // A control set that needs its page rebuilt sends it WM_NOTIFY with
  // PSN_KILLACTIVE and PSN_SETACTIVE, the cause in the header's control id.
  /* 12 */ virtual HWND GetActivePageWindow() = 0;
  /* 13 */ virtual HWND GetReservedWindow2() = 0;
  /* 14 */ virtual bool GetTabFlag() = 0;
  /* 15 */ virtual void SetTabFlag(bool bFlag) = 0;
  /* 16 */ virtual INT GetHelpPageId() = 0;
  /* 17 */ virtual INT GetHelpTopicId() = 0;
  /* 18 */ virtual HWND GetExtraButtonWindow() = 0;
  /* 19 */ virtual HWND GetAboutWindow() = 0;
  /* 20 */ virtual HWND GetPageExtraWindow() = 0;
  /* 21 */ virtual HWND GetPageAboutWindow() = 0;
  /* 22 */ virtual bool IsAboutRunning() = 0;
  /* 23 */ virtual HANDLE GetPrinterHandle() = 0;
  /* 24 */ virtual INT GetPlatform() = 0;
  /* 25 */ virtual void SetSheetOption(bool bOption) = 0;
  /* 26 */ virtual BYTE GetPageMode() = 0;
  // kSheetDevice or kSheetDocument (ctrlset_collection_api.h).
  /* 27 */ virtual INT GetSheetFlags() = 0;
  // The page index of the first control set with tab id dwTabId; -1 none.
  /* 28 */ virtual INT GetGroupValue(DWORD dwTabId) = 0;
  // The first answer other than -1 of the control sets' GetPluginData or
  // SetPluginData with the same arguments; -1 when none answers.
  /* 29 */ virtual INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) = 0;
  /* 30 */ virtual INT SetPluginData(DWORD dwId, const void* pData, INT cbData) = 0;
  // Unlock (bEnable) or Lock every control set whose page index or tab id
  // is nPageOrTabId.
  /* 31 */ virtual INT EnableGroup(INT nPageOrTabId, bool bEnable) = 0;
  /* 32 */ virtual INT GetCollectionCount() = 0;
  /* 33 */ virtual const CtrlSetCollectionArray* GetCollections() = 0;
  /* 34 */ virtual bool OwnsPrinterData() = 0;
  // Set while the sheet must close as soon as it opens; the tabs read it
  // when they are activated.
  /* 35 */ virtual bool GetDialogState() = 0;
  /* 36 */ virtual void SetDialogState(bool bState) = 0;

 protected:
  CApiUIManager() = default;
};
