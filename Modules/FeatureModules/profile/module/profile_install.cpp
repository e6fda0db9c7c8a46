// The record commands of the profile module: install, remove and query.
// Kept apart from the entry point, whose debug lines at process attach
// would otherwise fix this file's debug switch before a caller sets it.
#include <cstring>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/private_block.h"
#include "framework/profile_api.h"
#include "framework/user_plugin_installer.h"
#include "platform/loader.h"
#include "profile/control_set_profil.h"
#include "profile/profile_module.h"
#include "profile_entry.h"

namespace {

constexpr FeatureModuleIdentity kIdentity{kModuleKindProfile,      kBlockIdProfile,
                                          kProfileBlockSize,       kProfileFeatureSetClass,
                                          kProfileCollectionClass, kProfileModuleFilePattern,
                                          kProfileModuleName};

}  // namespace

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) return kModuleStatusPlugInsOff;
  // A resolved file name that does not fit the record's 31 characters
  // would be cut into the name of another file: the record is refused.
  if (ModuleMgrResolvesNames(pMgr)) {
    const char* pszResolved = ResolveRecordFileName(*pMgr, kProfileModuleFilePattern);
    if (pszResolved && std::strlen(pszResolved) > 31) {
      DebugPrint("%s, InstallModule(): SetModuleRegistryEntry() failed!\n", kProfileModuleName);
      return kModuleStatusNotWritten;
    }
  }
  return InstallFeatureModule(pMgr, g_hProfileModule, kIdentity);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  // The module keeps no private data of its own to size: 605 is not one of
  // its commands.
  if (dwCommand == kModuleCmdPrivateSize) return kModuleStatusUnknownCommand;
  return RunFeatureModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hProfileModule, kIdentity);
}

