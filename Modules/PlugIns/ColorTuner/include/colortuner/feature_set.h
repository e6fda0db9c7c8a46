// The render-time feature set of the colour plug-ins. The plug-ins do their
// work in the settings dialog and the rendering core applies the stored
// colour record, so every job event answers 0 and the job is left as it is.
#pragma once

#include "colortuner/build.h"
#include "framework/plugin_api.h"

namespace zv::ZV_COLOR_NS {

class CZVPlugIn1FS : public CApiPlugInFeatureSet_111 {
 public:
  CZVPlugIn1FS() = default;

  /* 0 */ DWORD GetSDKVersion() override;
  /* 1 */ DWORD Reserved1() override;
  /* 2 */ DWORD Reserved2() override;
  // Frees the object's storage without running any of its operations.
  /* 3 */ PFN_PLUGIN_FREE_FEATURESET GetFreeRoutine() override;
  /* 4 */ DWORD SetHelper(CApiPlugInFSHelper_110* pHelper) override;
  /* 5 */ ~CZVPlugIn1FS() override = default;
  /* 6 */ DWORD StartDoc(DWORD dwPhase) override;
  /* 7 */ DWORD StartPage(DWORD dwPhase) override;
  /* 8 */ DWORD EndPage(DWORD dwPhase) override;
  /* 9 */ DWORD EndDoc(DWORD dwPhase) override;
  /* 10 */ DWORD OnForward(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3) override;

  CApiPlugInFSHelper_110* GetHelper() const { return m_pHelper; }

  // GetClass makes the object with this, so the free routine can give the
  // storage back without a destructor call.
  static CZVPlugIn1FS* Create();

 private:
  static void Free(CApiPlugInFeatureSet_110* pObject);

  CApiPlugInFSHelper_110* m_pHelper = nullptr;  // the host's; not owned
};

}  // namespace zv::ZV_COLOR_NS
