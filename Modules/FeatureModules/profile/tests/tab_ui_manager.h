// A UI manager for the profile tests whose tabs answer the plug-in data
// questions the profile module asks: a private block by its id (a null
// buffer asks for its size) and the tab index of an output bin. Its current
// page is the tab nCurrentTab shown in hActivePage; the groups unlocked or
// locked are kept in order.
#pragma once

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "framework/ui_manager_api.h"

namespace profiletest {

class TabUIManager : public CApiUIManager {
 public:
  std::map<DWORD, std::vector<BYTE>> blocks;  // block id -> what the owning tab gives
  std::map<DWORD, DWORD> binIndex;            // bin code -> the Basic tab's index
  INT nPlatform = 2;
  INT nCurrentTab = 0;
  HWND hActivePage = nullptr;
  std::vector<std::pair<INT, bool>> groups;  // EnableGroup's calls

  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override {
    if (dwId == 5 && cbBuffer == 1001 && pBuffer) {
      DWORD code = 0;
      std::memcpy(&code, pBuffer, sizeof(code));
      auto it = binIndex.find(code);
      if (it == binIndex.end()) return -2;
      std::memcpy(pBuffer, &it->second, sizeof(DWORD));
      return static_cast<INT>(it->second);
    }
    auto it = blocks.find(dwId);
    if (it == blocks.end()) return -1;
    const INT cb = static_cast<INT>(it->second.size());
    if (!pBuffer) return cb;
    if (cbBuffer < cb) return -1;
    std::memcpy(pBuffer, it->second.data(), it->second.size());
    return cb;
  }

  bool InitPropertyPage(HWND, INT, BYTE) override { return false; }
  void PostRefresh() override {}
  INT DevModeChanged() override { return 0; }
  INT PrivateDataChanged(DWORD, CApiCtrlSetCollection*) override { return 0; }
  INT InvalidateDevMode() override { return 0; }
  bool WaitBusy() override { return true; }
  bool LayoutDynamicPage(HWND, INT) override { return false; }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  ULONG_PTR GetPageIcon(INT, INT, BYTE* pb) override {
    if (pb) *pb = 0;
    return 0;
  }
  HWND GetSheetWindow() override { return nullptr; }
  HWND GetReservedWindow() override { return nullptr; }
  HWND GetActivePageWindow() override { return hActivePage; }
  HWND GetReservedWindow2() override { return nullptr; }
  bool bTabFlag = false;  // the input-error mark of the current page
  bool GetTabFlag() override { return bTabFlag; }
  void SetTabFlag(bool bFlag) override { bTabFlag = bFlag; }
  INT GetHelpPageId() override { return nCurrentTab; }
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
  INT GetSheetFlags() override { return 0x10000; }
  INT GetGroupValue(DWORD) override { return -1; }
  INT SetPluginData(DWORD, const void*, INT) override { return -1; }
  INT EnableGroup(INT nGroup, bool bEnable) override {
    groups.emplace_back(nGroup, bEnable);
    return 0;
  }
  INT GetCollectionCount() override { return 1; }
  const CtrlSetCollectionArray* GetCollections() override { return nullptr; }
  bool OwnsPrinterData() override { return false; }
  bool GetDialogState() override { return false; }
  void SetDialogState(bool) override {}
};

}  // namespace profiletest
