// The installer of plug-ins made with the plug-in interface, and the record
// search of self-installing modules.
#include "framework/user_plugin_installer.h"

#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/plugin_api.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

constexpr char kTooLongText[] = "Too long file name. It should be shorter than 32 bytes.";
constexpr char kTooLongCaption[] = "PlugIn Manager";
constexpr DWORD kFirstPlugInRecord = 2;
constexpr DWORD kFirstRecord = 1;

bool StartsWithAsciiI(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The plug-in's module file: its full path and its file name in the ANSI
// code page.
struct PlugInFile {
  WCHAR szPath[MAX_PATH] = {};
  std::string name;
  bool bStandard = false;
};

PlugInFile DescribeFile(CApiModuleMgr& mgr, HMODULE hModule) {
  PlugInFile file;
  if (mgr.IsWin9xPlatform()) {
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(hModule, szPath, MAX_PATH);
    mgr.CopyString(file.szPath, szPath, true);
  } else {
    GetModuleFileNameW(hModule, file.szPath, MAX_PATH);
  }
  const std::u16string_view path(file.szPath);
  // A backslash in the first place does not start a file name.
  const size_t slash = path.size() > 1 ? path.find_last_of(u'\\') : std::u16string_view::npos;
  const std::u16string_view name = (slash == std::u16string_view::npos || slash == 0) ? path : path.substr(slash + 1);
  file.name = zv::U16ToMultiByte(CP_ACP, name);
  file.bStandard = StartsWithAsciiI(file.name, kStandardPlugInPrefix);
  return file;
}

DWORD Install(CApiModuleMgr& mgr, const PlugInInstallDescriptor& desc, HMODULE hModule) {
  if (!mgr.IsPlugInSupported()) {
    DebugPrint("CUserPlugInInstaller: plug-ins are switched off for this printer\n");
    return kModuleStatusPlugInsOff;
  }
  DWORD nFree = 0;
  DWORD n = FindFeatureSetOfKind(mgr, desc.dwPlugInId, kFirstPlugInRecord, nullptr, &nFree);
  if (n == 0) n = nFree;

  const PlugInFile file = DescribeFile(mgr, hModule);
  if (file.name.size() >= sizeof(ModuleRecord::szModuleFile)) {
    MessageBoxA(nullptr, kTooLongText, kTooLongCaption, MB_OK);
    return kModuleStatusNotWritten;
  }
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  std::memcpy(record.szModuleFile, file.name.c_str(), file.name.size() + 1);
  std::memcpy(record.szFilePattern, file.name.c_str(), file.name.size() + 1);
  std::strcpy(record.szFeatureSetClass, kPlugInRecordFeatureSetClass);
  std::strcpy(record.szControlSetClass, kPlugInRecordControlSetClass);
  record.dwKind = desc.dwPlugInId;
  record.dwFlags = kModuleFlagActive | (file.bStandard ? kModuleFlagStandard : 0);
  record.ullFileVersion = mgr.GetFileVersion(file.szPath);
  record.wPrivateDataId = kBlockIdPlugIn;
  record.wPrivateDataSubId = desc.wPrivateDataSubId;

  char szName[kModuleValueNameSize] = {};
  if (!FormatModuleValueName(szName, sizeof(szName), kModuleStemFeatureSet, n) ||
      !mgr.SetModuleRegistryEntry(szName, &record)) {
    DebugPrint("CUserPlugInInstaller: the record FeatureSet%u was not written\n", static_cast<unsigned>(n));
    return kModuleStatusNotWritten;
  }
  return kModuleStatusOk;
}

DWORD Remove(CApiModuleMgr& mgr, const PlugInInstallDescriptor& desc) {
  const DWORD n = FindFeatureSetOfKind(mgr, desc.dwPlugInId, kFirstRecord, nullptr, nullptr);
  if (n == 0) return kModuleStatusNoRecord;
  // A record that stays is not reported as removed.
  if (!mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, n)) {
    DebugPrint("CUserPlugInInstaller: the record FeatureSet%u was not deleted\n", static_cast<unsigned>(n));
    return kModuleStatusNotWritten;
  }
  return kModuleStatusOk;
}

DWORD Query(CApiModuleMgr& mgr, const PlugInInstallDescriptor& desc, HMODULE hModule, ModuleAttributes* pAttr) {
  std::memset(pAttr, 0, sizeof(*pAttr));
  pAttr->dwState = kModuleStateNotInstalled;
  const PlugInFile file = DescribeFile(mgr, hModule);
  std::memcpy(pAttr->szModulePath, file.szPath, sizeof(pAttr->szModulePath));
  pAttr->ullFileVersion = mgr.GetFileVersion(file.szPath);
  pAttr->bStandard = file.bStandard ? 1 : 0;
  ModuleRecord record{};
  if (FindFeatureSetOfKind(mgr, desc.dwPlugInId, kFirstPlugInRecord, &record, nullptr) != 0) {
    pAttr->dwState = (record.dwFlags & kModuleFlagActive) ? kModuleStateActive : kModuleStateInactive;
    pAttr->ullRecordVersion = record.ullFileVersion;
  }
  return kModuleStatusOk;
}

}  // namespace

DWORD CUserPlugInInstaller::RunPlugInCommand(DWORD dwCommand, CApiModuleMgr* pMgr, const PlugInInstallDescriptor* pDesc,
                                             HMODULE hModule, DWORD, LPVOID* ppData) {
  if (!IsPlugInLibraryAccepted(hModule)) return kModuleStatusNotUsable;
  switch (dwCommand) {
    case kModuleCmdInstall:
    case kModuleCmdRemove:
    case kModuleCmdQuery:
      break;
    default:
      return kModuleStatusUnknownCommand;
  }
  if (!pMgr || !pDesc) return kModuleStatusFailed;
  if (dwCommand == kModuleCmdInstall) return Install(*pMgr, *pDesc, hModule);
  if (dwCommand == kModuleCmdRemove) return Remove(*pMgr, *pDesc);
  auto* pAttr = ppData ? static_cast<ModuleAttributes*>(*ppData) : nullptr;
  if (!pAttr) return kModuleStatusFailed;
  return Query(*pMgr, *pDesc, hModule, pAttr);
}
