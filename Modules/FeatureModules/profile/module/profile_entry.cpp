// The exports of the profile module: the entry point, the class factory
// and the five profile operations the user-interface feature library binds by name.
#include <memory>
#include <new>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/profile_api.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "profile/control_set_profil.h"
#include "profile/profile_page.h"
#include "profile/profile_module.h"
#include "profile/profile_store.h"
#include "profile_entry.h"
#include "profiles/jtprofzvp.h"

// The module instance, kept from process attach on.
HINSTANCE g_hProfileModule = nullptr;

namespace {

void* MakeObject(LPCSTR pszClassName) {
  if (EqualsAsciiNoCase(pszClassName, kProfileFeatureSetClass)) {
    if (auto* p = new (std::nothrow) CProfil()) return static_cast<CApiCommonFeatureSet*>(p);
    return nullptr;
  }
  if (EqualsAsciiNoCase(pszClassName, kProfileCollectionClass)) {
    if (auto* p = new (std::nothrow) CControlSetProfil(g_hProfileModule)) return static_cast<CApiCtrlSetCollection*>(p);
    return nullptr;
  }
  if (EqualsAsciiNoCase(pszClassName, kProfileStoreClass)) {
    if (auto* p = new (std::nothrow) CProfilLinkFromToReg()) return static_cast<CApiProfilLinkFromToReg*>(p);
    return nullptr;
  }
  // The stored profiles and their export files; the caller binds the
  // object with Init and destroys it through the virtual destructor.
  if (EqualsAsciiNoCase(pszClassName, kProfileFileStoreClass)) {
    if (auto* p = new (std::nothrow) JTPROFZVP()) return static_cast<CApiJTPROFZVP*>(p);
    return nullptr;
  }
  return nullptr;
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    g_hProfileModule = hInstance;
    DebugPrint("ZuVovadue - DLL_PROCESS_ATTACH\n");
  } else if (dwReason == DLL_PROCESS_DETACH) {
    DebugPrint("ZuVovadue - DLL_PROCESS_DETACH\n");
  }
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    return MakeObject(pszClassName);
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return nullptr;
}

// The page as a modal dialog, and the current settings saved as a new
// profile, each through a page made for the call.
ZV_EXPORT INT RunProfile(HWND hOwner, CApiCtrlSetCollection* pOwner, HINSTANCE hModule, LPVOID pPanel) {
  try {
    auto pPage = std::unique_ptr<ApiControlSetProfil>(new (std::nothrow) ApiControlSetProfil());
    if (!pPage) {
      DebugPrint("RunProfile error - cannot allocate!\n");
      return 0;
    }
    pPage->SetModuleInstance(g_hProfileModule);
    pPage->ShowProfileDialog(hOwner, pOwner, hModule, pPanel);
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return 0;
}

ZV_EXPORT INT RunSaveAsProfile(HWND hOwner, CApiCtrlSetCollection* pOwner, HINSTANCE hModule) {
  try {
    auto pPage = std::unique_ptr<ApiControlSetProfil>(new (std::nothrow) ApiControlSetProfil());
    if (!pPage) {
      DebugPrint("RunSaveAsProfile error - cannot allocate!\n");
      return 0;
    }
    pPage->SetModuleInstance(g_hProfileModule);
    return pPage->SaveAsProfile(hOwner, pOwner, hModule);
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return 0;
}

// The restores go through a page made for the call, bound to the owner.
ZV_EXPORT INT RestoreProfilePrinterReg(CApiCtrlSetCollection* pOwner, HKEY hRoot, LPCSTR pszProfile) {
  try {
    auto pPage = std::unique_ptr<ApiControlSetProfil>(new (std::nothrow) ApiControlSetProfil());
    if (!pPage || !pOwner) return 0;
    pPage->SetModuleInstance(g_hProfileModule);
    pPage->SetUIManager(pOwner);
    pPage->RestoreProfilePrinterRegData(hRoot, pszProfile, 0, true);
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return 0;
}

ZV_EXPORT INT RestoreDevModeFromProfile(CApiCtrlSetCollection* pOwner, HKEY hRoot, LPCSTR pszProfile) {
  try {
    auto pPage = std::unique_ptr<ApiControlSetProfil>(new (std::nothrow) ApiControlSetProfil());
    if (!pPage || !pOwner) return 0;
    pPage->SetModuleInstance(g_hProfileModule);
    pPage->SetUIManager(pOwner);
    BYTE bIdTracking = 0;
    if (CApiPrinterData* pd = pOwner->GetPrinterData()) {
      const PrivateBlockHeader* pMain = pd->GetMainPrivateData();
      if (pMain && pMain->dwSize >= sizeof(PDMAIN))
        bIdTracking = reinterpret_cast<const PDMAIN*>(pMain)->bIdTrackingUnlocked;
    }
    pPage->ApplyProfileDevMode(hRoot, pszProfile, 0, bIdTracking, true);
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return 0;
}

// The caller's profile edited in the add/edit dialog through a page bound
// to the caller's store (the page does not own that store, so it goes when
// the call ends); the store is saved after OK.
ZV_EXPORT INT EditProfileDialog(HWND hOwner, CApiCtrlSetCollection* pOwner, CApiProfilLinkFromToReg* pStore,
                                LPCSTR pszProfile, LPSTR pszReplaced, INT cbReplaced) {
  if (pszReplaced && cbReplaced > 0) pszReplaced[0] = 0;
  try {
    auto* pLinks = dynamic_cast<CProfilLinkFromToReg*>(pStore);
    if (!pOwner || !pLinks) return 0;
    auto pPage = std::unique_ptr<ApiControlSetProfil>(new (std::nothrow) ApiControlSetProfil());
    if (!pPage) return 0;
    pPage->SetModuleInstance(g_hProfileModule);
    pPage->SetUIManager(pOwner);
    const INT nChanged = pPage->EditProfile(hOwner, pszProfile, pszReplaced, cbReplaced, true, pLinks);
    if (nChanged == 1 && !pLinks->SaveProfiles()) DebugPrint("EditProfileDialog - the profiles were not saved\n");
    return nChanged;
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return 0;
}
