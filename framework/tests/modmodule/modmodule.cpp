// A driver module for the module manager tests. It keeps one record,
// "Render1", in the printer data of the manager that calls it, names itself
// through the manager and answers the query and size commands. It also
// counts its commands and remembers the last interface version asked for,
// and offers a control-set collection that logs its calls.
#include <atomic>
#include <cstring>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "platform/loader.h"

namespace {

constexpr char kRecordName[] = "Render1";
constexpr char kPattern[] = "VQTM60_%s.dll";
constexpr DWORD kPrivateSize = 96;
constexpr DWORD kSignature = 0x4A744D4Du;  // 'JtMM'

std::atomic<int> g_commands{0};
std::atomic<DWORD> g_lastInterfaceVersion{0};

bool HasSignature(const CApiModuleMgr* pMgr) {
  DWORD words[2] = {};
  std::memcpy(words, reinterpret_cast<const BYTE*>(pMgr) + sizeof(void*), sizeof(words));
  return words[0] == kSignature && words[1] == 1;
}

void OwnPath(WCHAR* pszPath) {
  HMODULE hSelf = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnPath), &hSelf);
  GetModuleFileNameW(hSelf, pszPath, MAX_PATH);
}

DWORD Install(CApiModuleMgr* pMgr) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  const char* pszFile = HasSignature(pMgr) ? pMgr->GetModNameA(kPattern) : kPattern;
  std::strncpy(record.szModuleFile, pszFile, sizeof(record.szModuleFile) - 1);
  std::strncpy(record.szFilePattern, kPattern, sizeof(record.szFilePattern) - 1);
  std::strcpy(record.szFeatureSetClass, "CTestF");
  record.dwKind = kModuleKindRenderer;
  record.dwFlags = kModuleFlagActive | kModuleFlagStandard;
  WCHAR szPath[MAX_PATH] = {};
  OwnPath(szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  return pMgr->SetModuleRegistryEntry(kRecordName, &record) ? kModuleStatusOk : kModuleStatusFailed;
}

constexpr char kControlSetClass[] = "CTestControlSets";
std::string g_events;

void AddEvent(const std::string& event) {
  if (!g_events.empty()) g_events += ' ';
  g_events += event;
}

class CTestControlSets : public CApiCtrlSetCollection {
 public:
  CTestControlSets() = default;
  ~CTestControlSets() override { AddEvent("delete"); }
  void SetModuleIndex(INT nIndex) override {
    m_nIndex = nIndex;
    AddEvent("index=" + std::to_string(nIndex));
  }
  INT GetModuleIndex() override { return m_nIndex; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager*) override {}
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return nullptr; }
  bool SetPrinterData(CApiPrinterData* pPrinterData) override {
    m_pPrinterData = pPrinterData;
    AddEvent("printer");
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return m_pPrinterData; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return true; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

 private:
  CApiPrinterData* m_pPrinterData = nullptr;
  INT m_nIndex = 0;
};

}  // namespace

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD, LPVOID pData) {
  ++g_commands;
  if (!pMgr) return kModuleStatusFailed;
  ModuleRecord record{};
  const bool bInstalled = pMgr->GetModuleRegistryEntry(kRecordName, &record);
  switch (dwCommand) {
    case kModuleCmdInstall:
      return Install(pMgr);
    case kModuleCmdRemove:
      if (!bInstalled) return kModuleStatusNoRecord;
      return pMgr->DeleteModuleRegistryEntry(kModuleStemRender, 1) ? kModuleStatusOk : kModuleStatusFailed;
    case kModuleCmdQuery: {
      auto* pAttr = static_cast<ModuleAttributes*>(pData);
      if (!pAttr) return kModuleStatusFailed;
      std::memset(pAttr, 0, sizeof(*pAttr));
      OwnPath(pAttr->szModulePath);
      pAttr->bStandard = 1;
      pAttr->ullFileVersion = pMgr->GetFileVersion(pAttr->szModulePath);
      pAttr->dwState = !bInstalled ? kModuleStateNotInstalled
                       : (record.dwFlags & kModuleFlagActive) ? kModuleStateActive
                                                               : kModuleStateInactive;
      pAttr->ullRecordVersion = bInstalled ? record.ullFileVersion : 0;
      return kModuleStatusOk;
    }
    case kModuleCmdPrivateSize:
      if (!pData) return kModuleStatusFailed;
      *static_cast<DWORD*>(pData) = kPrivateSize;
      return kModuleStatusOk;
    default:
      return kModuleStatusUnknownCommand;
  }
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr) { return pMgr ? Install(pMgr) : kModuleStatusFailed; }

// Its control-set collection, "CTestControlSets", keeps no control sets; it
// writes what is done to it into the module's event text.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  g_lastInterfaceVersion = dwInterfaceVersion;
  if (dwInterfaceVersion != kModuleInterfaceVersion) {
    DebugPrint("Driver version mismatch!\n");
    return nullptr;
  }
  if (pszClassName && std::strcmp(pszClassName, kControlSetClass) == 0) {
    AddEvent("new");
    return static_cast<CApiCtrlSetCollection*>(new CTestControlSets);
  }
  return nullptr;
}

// The events of the module's collections, separated by blanks, and their
// reset.
ZV_EXPORT const char* ZvModTestEvents() { return g_events.c_str(); }
ZV_EXPORT void ZvModTestClearEvents() { g_events.clear(); }

ZV_EXPORT int ZvModTestCommands() { return g_commands; }
ZV_EXPORT DWORD ZvModTestLastInterfaceVersion() { return g_lastInterfaceVersion; }
