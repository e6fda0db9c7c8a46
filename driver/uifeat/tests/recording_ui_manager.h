// A UI manager for the tab tests and benchmarks: it answers what a sheet
// of one document page answers and records the calls the tabs make.
#pragma once

#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/ui_manager_api.h"
#include "platform/prsht.h"
#include "platform/winuser.h"

namespace tabtest {

// A UI manager that records what the tabs ask of it.
class RecordingUIManager : public CApiUIManager {
 public:
  // Null until a test sets it. PostRefresh and GetSheetWindow both take the sheet as this page's
  // parent, so with null no message is posted and the sheet window is null too.
  HWND hActivePage = nullptr;
  INT nPlatform = 2;
  // Holds the calls in the order they came. The methods that go through Note add to it; the plain
  // getters and WaitBusy leave no entry, so a test can compare the list without their noise.
  std::vector<std::string> calls;

  bool InitPropertyPage(HWND, INT, BYTE) override { return Note("InitPropertyPage", true); }
  // As the sheet's UI manager: the sheet enables Apply.
  void PostRefresh() override {
    // Recorded before the window check, so a refresh counts even when no page is active.
    Note("PostRefresh", 0);
    // Posted, not sent: the sheet sees PSM_CHANGED when its message queue is next pumped, so a
    // test must pump before it looks at Apply.
    if (hActivePage && GetParent(hActivePage))
      PostMessageW(GetParent(hActivePage), PSM_CHANGED, reinterpret_cast<WPARAM>(hActivePage), 0);
  }
  INT DevModeChanged() override { return Note("DevModeChanged", 0); }
  INT PrivateDataChanged(DWORD, CApiCtrlSetCollection*) override { return Note("PrivateDataChanged", 0); }
  INT InvalidateDevMode() override { return Note("InvalidateDevMode", 0); }
  bool WaitBusy() override { return true; }
  bool LayoutDynamicPage(HWND, INT) override { return Note("LayoutDynamicPage", false); }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  ULONG_PTR GetPageIcon(INT, INT, BYTE* pb) override {
    if (pb) *pb = 0;
    return 0;
  }
  HWND GetSheetWindow() override { return hActivePage ? GetParent(hActivePage) : nullptr; }
  HWND GetReservedWindow() override { return nullptr; }
  HWND GetActivePageWindow() override { return hActivePage; }
  HWND GetReservedWindow2() override { return nullptr; }
  bool GetTabFlag() override { return false; }
  void SetTabFlag(bool) override {}
  INT GetHelpPageId() override { return 6000; }
  INT GetHelpTopicId() override { return 6000; }
  HWND GetExtraButtonWindow() override { return nullptr; }
  HWND GetAboutWindow() override { return nullptr; }
  HWND GetPageExtraWindow() override { return nullptr; }
  HWND GetPageAboutWindow() override { return nullptr; }
  bool IsAboutRunning() override { return false; }
  HANDLE GetPrinterHandle() override { return nullptr; }
  INT GetPlatform() override { return nPlatform; }
  void SetSheetOption(bool) override {}
  BYTE GetPageMode() override { return 0; }
  INT GetSheetFlags() override { return kSheetDocument; }
  INT GetGroupValue(DWORD) override { return -1; }
  INT GetPluginData(DWORD, void*, INT) override { return -1; }
  INT SetPluginData(DWORD, const void*, INT) override { return -1; }
  // The direction is part of the recorded text; the group number is not kept.
  INT EnableGroup(INT, bool bEnable) override { return Note(bEnable ? "EnableGroup on" : "EnableGroup off", 0); }
  INT GetCollectionCount() override { return 1; }
  const CtrlSetCollectionArray* GetCollections() override { return nullptr; }
  bool OwnsPrinterData() override { return false; }
  bool GetDialogState() override { return false; }
  void SetDialogState(bool) override {}

 private:
  // Hands the result back unchanged, so an override can record and answer in one expression. T
  // comes from the literal passed in.
  template <typename T>
  T Note(const char* name, T result) {
    calls.emplace_back(name);
    return result;
  }
};

}  // namespace tabtest
