// An outside plug-in with a start-of-document hook. GetClass gives its
// render-time feature set; PluginStartDocPre, called with that object when
// a document starts, sets the DEVMODE's copies to 7 through the utility
// object of the helper the driver attached. It changes nothing without a helper or a DEVMODE.
#include <cstring>

#include "framework/plugin_api.h"
#include "framework/plugin_helper_api.h"
#include "platform/devmode.h"
#include "platform/loader.h"

namespace {

constexpr short kCopies = 7;

class StartDocFeatureSet final : public CApiPlugInFeatureSet_110 {
 public:
  DWORD GetSDKVersion() override { return 110; }
  DWORD Reserved1() override { return 0; }
  DWORD Reserved2() override { return 0; }
  PFN_PLUGIN_FREE_FEATURESET GetFreeRoutine() override { return &Free; }
  DWORD SetHelper(CApiPlugInFSHelper_110* pHelper) override {
    m_pHelper = pHelper;
    return 0;
  }
  DWORD StartDoc(DWORD) override { return 0; }
  DWORD StartPage(DWORD) override { return 0; }
  DWORD EndPage(DWORD) override { return 0; }
  DWORD EndDoc(DWORD) override { return 0; }
  CApiPlugInFSHelper_110* Helper() const { return m_pHelper; }

  StartDocFeatureSet() = default;
  ~StartDocFeatureSet() override = default;

 private:
  static void Free(CApiPlugInFeatureSet_110* p) { delete static_cast<StartDocFeatureSet*>(p); }
  CApiPlugInFSHelper_110* m_pHelper = nullptr;
};

}  // namespace

ZV_EXPORT void* GetClass(LPCSTR pszClass, DWORD /*dwVersion*/) {
  if (!pszClass || std::strcmp(pszClass, "CApiPlugInFeatureSet") != 0) return nullptr;
  return static_cast<CApiPlugInFeatureSet_110*>(new StartDocFeatureSet);
}

ZV_EXPORT void PluginStartDocPre(void* pObject) {
  if (!pObject) return;
  auto* pSet = static_cast<StartDocFeatureSet*>(static_cast<CApiPlugInFeatureSet_110*>(pObject));
  CApiPlugInFSHelper_110* pHelper = pSet->Helper();
  CApiPlugInUtil_110* pUtil = pHelper ? pHelper->GetPlugInUtil() : nullptr;
  DEVMODEW* pDevMode = pUtil ? pUtil->GetDevMode() : nullptr;
  if (!pDevMode) return;
  pDevMode->dmCopies = kCopies;
  pDevMode->dmFields |= DM_COPIES;
}
