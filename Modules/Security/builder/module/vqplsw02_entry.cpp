// The security watermark package builder: one export, called twice per page
// by the security module with the same parameter block.
#include "builder/package.h"
#include "platform/debug.h"
#include "platform/loader.h"

ZV_EXPORT void CreateSecurityPackageData(SecurityPackageParams* pParams) {
  if (pParams == nullptr) return;
  try {
    builder::CreatePackage(builder::ProcessState(), *pParams);
  } catch (...) {
    OutputDebugStringA("VQPLSW02: the package could not be built\n");
  }
}
