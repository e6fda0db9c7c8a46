#include "colortuner/feature_set.h"

#include <new>

namespace zv::ZV_COLOR_NS {

CZVPlugIn1FS* CZVPlugIn1FS::Create() { return new (std::nothrow) CZVPlugIn1FS(); }

// The object holds nothing that needs its destructor (the helper is the
// host's), so giving back the storage is all a release takes.
void CZVPlugIn1FS::Free(CApiPlugInFeatureSet_110* pObject) {
  if (pObject) ::operator delete(static_cast<CZVPlugIn1FS*>(pObject));
}

DWORD CZVPlugIn1FS::GetSDKVersion() { return kPlugInSdkVersion; }
DWORD CZVPlugIn1FS::Reserved1() { return 0; }
DWORD CZVPlugIn1FS::Reserved2() { return 0; }
PFN_PLUGIN_FREE_FEATURESET CZVPlugIn1FS::GetFreeRoutine() { return &CZVPlugIn1FS::Free; }
DWORD CZVPlugIn1FS::SetHelper(CApiPlugInFSHelper_110* pHelper) {
  m_pHelper = pHelper;
  return 0;
}
DWORD CZVPlugIn1FS::StartDoc(DWORD /*dwPhase*/) { return 0; }
DWORD CZVPlugIn1FS::StartPage(DWORD /*dwPhase*/) { return 0; }
DWORD CZVPlugIn1FS::EndPage(DWORD /*dwPhase*/) { return 0; }
DWORD CZVPlugIn1FS::EndDoc(DWORD /*dwPhase*/) { return 0; }
DWORD CZVPlugIn1FS::OnForward(DWORD /*dwValue1*/, DWORD /*dwValue2*/, DWORD /*dwValue3*/) { return 0; }

}  // namespace zv::ZV_COLOR_NS
