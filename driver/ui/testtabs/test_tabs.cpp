// ZvTestTabs.DLL: a module of test tabs for the property sheet. Its GetClass
// hands out control-set collections on the tab base:
// - "CZvTestTabs": on the document sheet two tabs for Basic (6000, the second
//   stackable), one for Layout (6001), one too wide for a row (6001) and two
//   in the dynamic group 7 (tab id 200); on the device sheet one each for
//   Device (15) and Render (20). The first Basic tab has a check box (32110)
//   that sets or clears the collate flag of pdMain when the sheet applies;
// - "CControlSetPoster": a poster collection (the UI manager deletes it and
//   takes nothing from it);
// - "CZvTestWatermark": no tabs; it hands the watermark block (20000) of the
//   input DEVMODE on to the output when the DEVMODE is processed, as the
//   watermark module does;
// - "CLiteControlSets": the one tab of the lite choice (Quick Print, 5999).
// Built as ZvTestPlugIn.DLL (ZV_TEST_PLUGIN) it answers "CApiPlugInModule"
// as well, so the UI manager frees the descriptor and skips the module.
// ZvTestTabs.DLL has the module commands too: its install command writes a
// feature-set record of its own kind for "CZvTestTabs" (active, not one of
// the driver package's standard modules), so `zvhost add-module` installs
// it and the document sheet shows its tabs; remove and query work on that
// record.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/plugin_api.h"
#include "framework/user_plugin_installer.h"
#include "framework/ui_manager_api.h"
#include "platform/loader.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/tab_base.h"

namespace {

constexpr UINT kTemplate = 32100;  // the resource module's test page
constexpr INT kCollateBox = 32110;
constexpr DWORD kCollateBit = 1u << 7;

class CZvTestTab : public CAPIMainControlSet {
 public:
  CZvTestTab(DWORD dwTabId, DWORD dwPrivateDataId, INT nOrder, bool bStackable, bool bCheckBox, LONG cxWide = 0)
      : CAPIMainControlSet(dwTabId, dwPrivateDataId, 1071, kTemplate),
        m_bStackable(bStackable),
        m_bCheckBox(bCheckBox),
        m_cxWide(cxWide) {
    SetPageOrder(nOrder);
    SetDefaultExtent(120, 40);
  }
  bool IsStackable() override { return m_bStackable; }
  void GetSize(SIZE* pSize) override {
    CAPIMainControlSet::GetSize(pSize);
    if (pSize && m_cxWide) pSize->cx = m_cxWide;
  }
  bool IsChanged() override { return m_bChanged; }
  // The sheet asks each tab whether it can apply when it closes with OK or
  // Apply: the check box goes into pdMain then.
  bool CanApply() override { return OnApply(); }
  bool OnApply() override {
    PDMAIN* pMain = GetMainBlock();
    HWND hWnd = GetPageWindow();
    if (!m_bCheckBox || !pMain || !hWnd) return true;
    if (IsDlgButtonChecked(hWnd, kCollateBox) == BST_CHECKED)
      pMain->dwFlags |= kCollateBit;
    else
      pMain->dwFlags &= ~kCollateBit;
    m_bChanged = false;
    return true;
  }

 protected:
  void OnInitPage(HWND hWnd) override {
    PDMAIN* pMain = GetMainBlock();
    CheckDlgButton(hWnd, kCollateBox, pMain && (pMain->dwFlags & kCollateBit) ? BST_CHECKED : BST_UNCHECKED);
    if (!m_bCheckBox) EnableWindow(GetDlgItem(hWnd, kCollateBox), FALSE);
  }
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_COMMAND && LOWORD(wParam) == kCollateBox && HIWORD(wParam) == BN_CLICKED && m_bCheckBox) {
      m_bChanged = true;
      if (CApiUIManager* pManager = GetSheetManager()) pManager->PostRefresh();
      return TRUE;
    }
    return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
  }

 private:
  bool m_bStackable;
  bool m_bCheckBox;
  LONG m_cxWide;
  bool m_bChanged = false;
};

struct TabEntry {
  DWORD dwSheets;
  DWORD dwTabId;
  DWORD dwPrivateDataId;
  INT nOrder;
  bool bStackable;
  bool bCheckBox;
  LONG cxWide;
};

// A collection of test tabs: hands out those of the asked sheet.
class CZvTestCollection : public CApiCtrlSetCollection {
 public:
  explicit CZvTestCollection(std::vector<TabEntry> entries, WORD wCarriedBlock = 0)
      : m_entries(std::move(entries)), m_wCarriedBlock(wCarriedBlock) {
    for (const TabEntry& s : m_entries)
      m_tabs.push_back(std::make_unique<CZvTestTab>(s.dwTabId, s.dwPrivateDataId, s.nOrder, s.bStackable, s.bCheckBox,
                                                    s.cxWide));
  }
  void SetModuleIndex(INT n) override { m_nIndex = n; }
  INT GetModuleIndex() override { return m_nIndex; }
  INT GetCount(DWORD dwSheets) override {
    m_offered.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i].dwSheets & dwSheets) m_offered.push_back(m_tabs[i].get());
    return static_cast<INT>(m_offered.size());
  }
  void SetUIManager(CApiUIManager* p) override { m_pUIManager = p; }
  CApiControlSet* GetControlSet(INT n, DWORD) override {
    if (n < 0 || n >= static_cast<INT>(m_offered.size())) return nullptr;
    return m_offered[static_cast<size_t>(n)];
  }
  CApiUIManager* GetUIManager() override { return m_pUIManager; }
  bool SetPrinterData(CApiPrinterData* p) override {
    m_pPrinterData = p;
    for (auto& tab : m_tabs) {
      tab->SetUIManager(nullptr);
      tab->SetUIManager(this);
    }
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return m_pPrinterData; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData* p) override {
    for (auto& tab : m_tabs) tab->DevModeChanged(p);
  }
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData* p, DEVMODEW* pIn, DEVMODEW* pOut) override {
    if (m_wCarriedBlock && p) p->CopyPrivateBlockBetween(pIn, pOut, m_wCarriedBlock);
    return true;
  }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

 private:
  std::vector<TabEntry> m_entries;
  WORD m_wCarriedBlock = 0;  // a private block handed on from the input DEVMODE
  std::vector<std::unique_ptr<CZvTestTab>> m_tabs;
  std::vector<CApiControlSet*> m_offered;
  INT m_nIndex = 0;
  CApiUIManager* m_pUIManager = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
};

#ifdef ZV_TEST_PLUGIN
class CZvTestPlugIn : public CApiPlugInModule_110 {
 public:
  DWORD GetSDKVersion() override { return 0x110; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  INT GetString(DWORD, LPVOID) override { return 0; }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId*) override { return false; }
  HBITMAP GetPicture() override { return nullptr; }
  static void Free(CApiPlugInModule_110* p) { delete static_cast<CZvTestPlugIn*>(p); }
};
#endif

}  // namespace

#ifndef ZV_TEST_PLUGIN
namespace {

// The kind of the test tabs' record: their first tab id, a plug-in's own id.
constexpr DWORD kTestTabsKind = 6000;
constexpr char kTestTabsClass[] = "CZvTestTabs";

HINSTANCE OwnInstance() {
  HMODULE hSelf = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnInstance), &hSelf);
  return hSelf;
}

// The record under the module's own "FeatureSet" number, else the first free
// one, naming the library's own file.
DWORD InstallTestTabs(CApiModuleMgr* pMgr, INT) {
  if (!pMgr) return kModuleStatusFailed;
  DWORD nFree = 0;
  DWORD n = FindModuleRecordOfKind(*pMgr, kModuleStemFeatureSet, kTestTabsKind, 1, nullptr, &nFree);
  if (n == 0) n = nFree;
  WCHAR szPath[MAX_PATH] = {};
  GetOwnModulePath(*pMgr, OwnInstance(), szPath);
  std::u16string file(szPath);
  const size_t slash = file.find_last_of(u"\\/");
  if (slash != std::u16string::npos) file.erase(0, slash + 1);
  std::string narrow(file.begin(), file.end());
  if (file.empty() || narrow.size() >= sizeof(ModuleRecord::szModuleFile)) return kModuleStatusNotUsable;
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  record.dwKind = kTestTabsKind;
  record.dwFlags = kModuleFlagActive;
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  CopyRecordField(record.szModuleFile, narrow.c_str());
  CopyRecordField(record.szControlSetClass, kTestTabsClass);
  char szName[kModuleValueNameSize] = {};
  if (!FormatModuleValueName(szName, sizeof(szName), kModuleStemFeatureSet, n) ||
      !pMgr->SetModuleRegistryEntry(szName, &record))
    return kModuleStatusNotWritten;
  return kModuleStatusOk;
}

}  // namespace

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  const DWORD s = RunModuleRecordCommand(dwCommand, pMgr, dwFlag, pData, InstallTestTabs, OwnInstance(),
                                         kModuleStemFeatureSet, kTestTabsKind, "ZvTestTabs");
  // Not a module of the driver package: nothing installs it unasked.
  if (dwCommand == kModuleCmdQuery && s == kModuleStatusOk && pData)
    static_cast<ModuleAttributes*>(pData)->bStandard = 0;
  return s;
}
#endif

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  if (!pszClassName || dwVersion != kModuleInterfaceVersion) return nullptr;
  const std::string name(pszClassName);
#ifdef ZV_TEST_PLUGIN
  if (name == "CApiPlugInModule") return static_cast<CApiPlugInModule_110*>(new (std::nothrow) CZvTestPlugIn);
#endif
  if (name == "CZvTestTabs") {
    return static_cast<CApiCtrlSetCollection*>(new (std::nothrow) CZvTestCollection({
        {kSheetDocument, 6000, 60000, 10, false, true, 0},
        {kSheetDocument, 6000, 60000, 20, true, false, 0},
        {kSheetDocument, 6001, 60001, 10, false, false, 0},
        {kSheetDocument, 6001, 60001, 20, false, false, 2000},
        {kSheetDocument, 200, 7, 10, false, false, 0},
        {kSheetDocument, 200, 7, 20, false, false, 0},
        {kSheetDevice, 15, 15, 10, false, false, 0},
        {kSheetDevice, 20, 20, 10, false, false, 0},
    }));
  }
  if (name == "CControlSetPoster")
    return static_cast<CApiCtrlSetCollection*>(
        new (std::nothrow) CZvTestCollection({{kSheetDocument | kSheetDevice, 6005, 60005, 10, false, false, 0}}));
  // The watermark module's stand-in: no tabs; it hands the watermark block
  // (20000) of the input DEVMODE on when the DEVMODE is processed.
  if (name == "CZvTestWatermark")
    return static_cast<CApiCtrlSetCollection*>(new (std::nothrow) CZvTestCollection({}, 20000));
  if (name == "CLiteControlSets")
    return static_cast<CApiCtrlSetCollection*>(
        new (std::nothrow) CZvTestCollection({{kSheetDocument | kSheetDevice, 5999, 59999, 10, false, false, 0}}));
  return nullptr;
}
