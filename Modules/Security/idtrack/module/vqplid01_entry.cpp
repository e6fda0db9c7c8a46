// The ID-tracking embedder: the tile of an ID-tracking payload for the
// security module, built by one call and copied out by a second.
#include "framework/security_package_params.h"
#include "idtrack/inscriber.h"
#include "platform/loader.h"

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

ZV_EXPORT void CreateSecurityPackageData(SecurityPackageParams* pParams) { idtrack::CreateSecurityPackageData(pParams); }
