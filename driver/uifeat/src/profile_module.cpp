// The profile module's file name and its loading from the driver folder.
#include "uifeat/profile_module.h"

#include <string>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_mgr.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data_api.h"
#include "framework/profile_api.h"
#include "platform/loader.h"
#include "platform/strings.h"

namespace zv::uifeat {

// Falls back to the pattern itself when there is no printer data, no module manager, a manager
// that does not resolve names, or a null lookup result.
LPCSTR ProfileModuleName(CApiPrinterData* pd) {
  LPCSTR pszModule = kProfileModuleFilePattern;
  if (CModuleMgr* pMgr = pd ? pd->GetModuleMgr() : nullptr) {
    auto* pApi = reinterpret_cast<CApiModuleMgr*>(pMgr);
    // The name lookup is called only after this test has accepted the manager.
    if (ModuleMgrResolvesNames(pApi))
      if (LPCSTR p = pApi->GetModNameA(kProfileModuleFilePattern)) pszModule = p;
  }
  return pszModule;
}

// The caller gets null for null printer data and for a failed load, which is also traced. The
// folder is converted to the ANSI code page before LoadLibraryA.
HMODULE LoadProfileModule(CApiPrinterData* pd) {
  if (!pd) return nullptr;
  char szFolder[520] = {};
  if (LPCWSTR pszDir = pd->GetDriverDirectory())
    WideCharToMultiByte(CP_ACP, 0, pszDir, -1, szFolder, sizeof(szFolder) - 1, nullptr, nullptr);
  std::string path = szFolder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += ProfileModuleName(pd);
  HMODULE hModule = LoadLibraryA(path.c_str());
  if (!hModule) DebugPrint("The profile module %s was not loaded\n", path.c_str());
  return hModule;
}

}  // namespace zv::uifeat
