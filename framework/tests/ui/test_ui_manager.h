// A UI manager for dialog tests that answers a chosen platform code and
// help page id and keeps its tab flag, and nothing else.
#pragma once

#include "framework/ui_manager_api.h"

namespace uitest {

// Answers come from three public fields or are fixed constants, so a test sets the fields directly
// before it hands the object on. SetTabFlag is the one call that changes anything here; the other
// setters and notifications drop their arguments.
class TestUIManager final : public CApiUIManager {
 public:
  // GetPlatform returns this as it stands, with no range check, so a test can offer any code.
  INT nPlatform = 2;
  bool InitPropertyPage(HWND, INT, BYTE) override { return false; }
  void PostRefresh() override {}
  INT DevModeChanged() override { return 0; }
  INT PrivateDataChanged(DWORD, CApiCtrlSetCollection*) override { return 0; }
  INT InvalidateDevMode() override { return 0; }
  bool WaitBusy() override { return false; }
  bool LayoutDynamicPage(HWND, INT) override { return false; }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  ULONG_PTR GetPageIcon(INT, INT, BYTE*) override { return 0; }
  HWND GetSheetWindow() override { return nullptr; }
  HWND GetReservedWindow() override { return nullptr; }
  HWND GetActivePageWindow() override { return nullptr; }
  HWND GetReservedWindow2() override { return nullptr; }
  bool bTabFlag = false;  // the input-error mark of the current page
  bool GetTabFlag() override { return bTabFlag; }
  void SetTabFlag(bool bFlag) override { bTabFlag = bFlag; }
  INT nHelpPageId = 0;
  INT GetHelpPageId() override { return nHelpPageId; }
  INT GetHelpTopicId() override { return 0; }
  HWND GetExtraButtonWindow() override { return nullptr; }
  HWND GetAboutWindow() override { return nullptr; }
  HWND GetPageExtraWindow() override { return nullptr; }
  HWND GetPageAboutWindow() override { return nullptr; }
  bool IsAboutRunning() override { return false; }
  HANDLE GetPrinterHandle() override { return nullptr; }
  INT GetPlatform() override { return nPlatform; }
  void SetSheetOption(bool) override {}
  BYTE GetPageMode() override { return 0; }
  INT GetSheetFlags() override { return 0; }
  // This call and the two plug-in data calls answer -1, where the other fixed INT answers are 0.
  // GetPluginData also leaves the buffer unwritten, so a caller that ignores the -1 reads its own
  // old bytes.
  INT GetGroupValue(DWORD) override { return -1; }
  INT GetPluginData(DWORD, void*, INT) override { return -1; }
  INT SetPluginData(DWORD, const void*, INT) override { return -1; }
  INT EnableGroup(INT, bool) override { return 0; }
  INT GetCollectionCount() override { return 0; }
  const CtrlSetCollectionArray* GetCollections() override { return nullptr; }
  bool OwnsPrinterData() override { return false; }
  bool GetDialogState() override { return false; }
  // Unlike the tab flag, the state is not kept: GetDialogState still answers false after
  // SetDialogState(true).
  void SetDialogState(bool) override {}
};

}  // namespace uitest
