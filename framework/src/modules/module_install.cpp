// The module manager: loading module libraries, the module commands and the
// walks over the driver's dependent files.
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/module_mgr_impl.h"
#include "framework/plugin_api.h"
#include "platform/loader.h"
#include "platform/strings.h"

namespace {

constexpr ULONGLONG kConfigVersionSecurity = 0x0004000100000000ull;  // 4.1.0.0
constexpr ULONGLONG kConfigVersionSecurityPackage = 0x0004000200000000ull;  // 4.2.0.0
constexpr DWORD kPlugInBlockHeader = 16;

std::u16string_view FileNamePart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool StartsWithI(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && zv::EqualsI(s.substr(0, prefix.size()), prefix);
}

bool IsBareName(std::u16string_view name) { return name.find_first_of(u"\\/") == std::u16string_view::npos; }

}  // namespace

// A module given by its bare file name is taken from the driver folder only:
// a library is never looked up by the loader's search order.
bool CModuleMgr::ResolveModulePath(LPCWSTR pszModuleFile, LPWSTR pszPath) {
  const std::u16string_view name(pszModuleFile);
  if (!IsBareName(name)) return zv::StrCopy(pszPath, MAX_PATH, name);
  WCHAR szFolder[MAX_PATH] = {};
  if (!GetDriverFolder(szFolder)) return false;
  return zv::StrCopy(pszPath, MAX_PATH, zv::U16(szFolder) + std::u16string(name));
}

bool CModuleMgr::IsModuleLoadable(LPCWSTR pszModuleFile) {
  if (!pszModuleFile || !InitDInfo3Struct()) return false;
  const std::u16string driverPath = zv::U16(m_pDInfo2->pDriverPath);
  const std::u16string configName(FileNamePart(zv::U16(m_pDInfo2->pConfigFile)));
  FreeDInfo2();
  const size_t slash = driverPath.find_last_of(u'\\');
  const std::u16string configPath =
      (slash == std::u16string::npos ? std::u16string() : driverPath.substr(0, slash + 1)) + configName;

  const std::u16string file = zv::U16(pszModuleFile);
  const std::u16string_view name = FileNamePart(file);
  auto moduleVersion = [&]() {
    WCHAR szPath[MAX_PATH] = {};
    return ResolveModulePath(pszModuleFile, szPath) ? GetFileVersion(szPath) : 0;
  };

  if (zv::EqualsI(file, zv::U16(GetModNameW(u"VQSW60_%s.dll")))) {
    const ULONGLONG config = GetFileVersion(configPath.c_str());
    return config >= kConfigVersionSecurity && moduleVersion() == config;
  }
  if (StartsWithI(name, u"VQPL")) {
    return name.size() >= 8 && zv::EqualsI(name.substr(4, 4), u"SWMK") &&
           GetFileVersion(configPath.c_str()) >= kConfigVersionSecurity;
  }
  if (zv::EqualsI(file, zv::U16(GetModNameW(u"VQSP60_%s.dll")))) {
    const ULONGLONG config = GetFileVersion(configPath.c_str());
    return config >= kConfigVersionSecurityPackage && moduleVersion() == config;
  }
  return true;
}

DWORD CModuleMgr::LoadZVModule(LPCWSTR pszModuleFile, PFN_RUNZVMODULECMD* ppfnCmd, HMODULE* phModule) {
  ZV_TRACE_SCOPE("CModuleMgr::LoadZVModule");
  if (ppfnCmd) *ppfnCmd = nullptr;
  if (phModule) *phModule = nullptr;
  if (!pszModuleFile || !pszModuleFile[0]) return kModuleStatusFailed;
  DebugPrintW(u"szModuleName = %s\n", pszModuleFile);

  const std::u16string file = zv::U16(pszModuleFile);
  WCHAR szPath[MAX_PATH] = {};
  if (!ResolveModulePath(pszModuleFile, szPath)) return kModuleStatusNotUsable;

  const bool bFloor = zv::FindI(file, u"vq") != std::u16string::npos;
  if (!StartsWithI(FileNamePart(file), u"VQPL")) {
    const ULONGLONG version = GetFileVersion(szPath);
    if (version == 0 || (bFloor && version < kModuleVersionFloor)) return kModuleStatusNotUsable;
  }
  if (!IsModuleLoadable(pszModuleFile)) return kModuleStatusNotUsable;

  HMODULE hModule = LoadLibraryW(szPath);
  if (!hModule) {
    DebugPrintW(u" *** CModuleMgr::LoadZVModule() failed LoadLibrary!!! %s\n", szPath);
    return kModuleStatusNotUsable;
  }
  if (phModule) {
    *phModule = hModule;
  }
  auto pfnCmd = reinterpret_cast<PFN_RUNZVMODULECMD>(GetProcAddress(hModule, kExportRunModuleCmd));
  if (!phModule) {
    // Nobody to hand the library to.
    FreeLibrary(hModule);
    return kModuleStatusNotUsable;
  }
  if (!pfnCmd) return kModuleStatusNotUsable;
  if (ppfnCmd) *ppfnCmd = pfnCmd;
  return kModuleStatusOk;
}

DWORD CModuleMgr::FreeZVModule(HMODULE hModule) {
  ZV_TRACE_SCOPE("CModuleMgr::FreeZVModule");
  if (hModule) FreeLibrary(hModule);
  return 0;
}

DWORD CModuleMgr::RunModuleCommand(LPCWSTR pszModuleFile, DWORD dwCommand, DWORD dwFlag, LPVOID pData,
                                   LPCSTR pszLoadError) {
  PFN_RUNZVMODULECMD pfnCmd = nullptr;
  HMODULE hModule = nullptr;
  const DWORD dwLoad = LoadZVModule(pszModuleFile, &pfnCmd, &hModule);
  if (dwLoad != kModuleStatusOk || !pfnCmd) {
    if (pszLoadError) DebugPrint("%s", pszLoadError);
    FreeZVModule(hModule);
    return dwLoad == kModuleStatusFailed ? kModuleStatusFailed : kModuleStatusNotUsable;
  }
  DWORD dwStatus = kModuleStatusNoPrinter;
  if (OpenZVPrinter(false)) {
    dwStatus = pfnCmd(dwCommand, this, dwFlag, pData);
    if (dwStatus != kModuleStatusOk && dwCommand == kModuleCmdInstall)
      DebugPrintW(u" *** STRESS_TEST: CModuleMgr::AddModule() ZVModuleFunc failed %s %s\n", pszModuleFile,
                  m_szPrinterName);
    CloseZVPrinter();
  }
  FreeZVModule(hModule);
  return dwStatus;
}

DWORD CModuleMgr::AddModule(LPCWSTR pszModuleFile, INT) {
  return RunModuleCommand(pszModuleFile, kModuleCmdInstall, 1, nullptr,
                          " *** CModuleMgr::AddModule(): Could not add module\n");
}

DWORD CModuleMgr::RemoveModule(LPCWSTR pszModuleFile, INT) {
  return RunModuleCommand(pszModuleFile, kModuleCmdRemove, 1, nullptr,
                          " *** CModuleMgr::RemoveModule(): Could not load module\n");
}

DWORD CModuleMgr::GetModuleAttr(LPCWSTR pszModuleFile, ModuleAttributes* pAttr) {
  ZV_TRACE_SCOPE("CModuleMgr::GetModuleAttr");
  return RunModuleCommand(pszModuleFile, kModuleCmdQuery, 0, pAttr, nullptr);
}

bool CModuleMgr::GetPrivateDataSize(LPCWSTR pszModuleFile, LPDWORD pcbSize) {
  if (!pcbSize || !pszModuleFile || !pszModuleFile[0]) return false;
  *pcbSize = 0;
  bool bFound = false;
  PFN_RUNZVMODULECMD pfnCmd = nullptr;
  HMODULE hModule = nullptr;
  const DWORD dwLoad = LoadZVModule(pszModuleFile, &pfnCmd, &hModule);
  // A library without "RunZVModuleCmd" may still describe its block
  // through its plug-in object.
  if ((dwLoad == kModuleStatusOk || hModule) && OpenZVPrinter(false)) {
    auto pfnGetClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hModule, kExportGetClass));
    if (pfnGetClass) {
      auto* pObject = static_cast<CApiPlugInModule_110*>(pfnGetClass("CApiPlugInModule", kModuleInterfaceVersion));
      if (pObject) {
        PlugInPrivateDataId id{};
        if (pObject->GetPrivateDataId(&id)) {
          *pcbSize = static_cast<DWORD>(id.wSize) + kPlugInBlockHeader;
          bFound = true;
        }
        if (PFN_PLUGIN_FREE_MODULE pfnFree = pObject->GetFreeRoutine()) pfnFree(pObject);
      }
    }
    if (!bFound && pfnCmd) {
      DWORD cb = 0;
      if (pfnCmd(kModuleCmdPrivateSize, this, 0, &cb) == kModuleStatusOk) {
        *pcbSize = cb;
        bFound = true;
      }
    }
    CloseZVPrinter();
  }
  FreeZVModule(hModule);
  return bFound;
}

bool CModuleMgr::EnumAndAddZVModules(LPCWSTR pszName, ModuleAttributes* pAttr) {
  ZV_TRACE_SCOPE("CModuleMgr::EnumAndAddZVModules");
  DebugPrintW(u"szPName = %s\n", pszName ? pszName : u"");
  if (!pAttr) return false;
  const DRIVER_INFO_3W* pInfo = GetDriverInfo3W();
  if (!pInfo || !pInfo->pDependentFiles || !pInfo->pDependentFiles[0]) return false;
  for (LPCWSTR p = pInfo->pDependentFiles; *p; p += zv::StrLen(p) + 1) {
    DebugPrintW(u"CModuleMgr::EnumZVModules() - dependent file = %s\n", p);
    const std::u16string_view file(p);
    const size_t dot = file.find_last_of(u'.');
    if (dot == std::u16string_view::npos || !zv::EqualsI(file.substr(dot), u".dll")) continue;
    DebugPrint("CModuleMgr::EnumZVModules() - valid driver module!\n");
    std::memset(pAttr, 0, sizeof(*pAttr));
    if (GetModuleAttr(p, pAttr) == kModuleStatusOk && pAttr->bStandard && pAttr->dwState == kModuleStateNotInstalled)
      AddModule(p, 1);
  }
  return true;
}

bool CModuleMgr::EnumZVModules(LPCWSTR pszName, ModuleAttributes* pAttr) {
  ZV_TRACE_SCOPE("CModuleMgr::EnumZVModules");
  DebugPrintW(u"szPName = %s\n", pszName ? pszName : u"");
  if (!pAttr) return false;
  const DRIVER_INFO_3W* pInfo = GetDriverInfo3W();
  if (!pInfo || !pInfo->pDependentFiles || !pInfo->pDependentFiles[0]) {
    // The folder search of older drivers is not offered: every driver
    // package lists its modules among its dependent files.
    DebugPrint("  ** IT SHOULD NOT GO HERE ANYMORE! CModuleMgr::EnumZVModules() old code\n");
    return false;
  }
  for (LPCWSTR p = pInfo->pDependentFiles; *p; p += zv::StrLen(p) + 1) {
    DebugPrintW(u"CModuleMgr::EnumZVModules() - dependent file = %s\n", p);
    const std::u16string_view file(p);
    const size_t dot = file.find_last_of(u'.');
    if (dot == std::u16string_view::npos || !zv::EqualsI(file.substr(dot), u".dll")) continue;
    DebugPrint("CModuleMgr::EnumZVModules() - valid driver module!\n");
    std::memset(pAttr, 0, sizeof(*pAttr));
    if (GetModuleAttr(p, pAttr) == kModuleStatusOk && pAttr->bStandard && pAttr->dwState == kModuleStateNotInstalled)
      return true;
  }
  return false;
}
