// A plug-in library for the framework tests. Its DllMain sets up and disposes
// of the library's own DLL cache, as every deliverable does, and it exports
// the plug-in entry points plus a few controls and counters for the tests.
#include <atomic>
#include <cstring>

#include "framework/dll_cache.h"
#include "framework/plugin_api.h"
#include "platform/loader.h"

namespace {

// State shared by the exported controls and the objects. It is atomic, so it can be read and
// changed from different threads.
std::atomic<DWORD> g_sdkVersion{kPlugInSdkVersion};
std::atomic<bool> g_hasPrivateData{true};
// Counts plug-in modules and feature sets together: up in the constructors, down in the
// destructors. A test can tell from it whether objects were given back.
std::atomic<int> g_liveObjects{0};
std::atomic<int> g_privateIdCalls{0};
std::atomic<int> g_forwardCalls{0};

constexpr WORD kTestPrivateId = 77;
constexpr WORD kTestPrivateSize = 24;

class CTestPlugInModule : public CApiPlugInModule_110 {
 public:
  CTestPlugInModule() { ++g_liveObjects; }
  ~CTestPlugInModule() override { --g_liveObjects; }

  DWORD GetSDKVersion() override { return g_sdkVersion; }
  // The object is deleted by code in the library that created it, so new and delete come from the
  // same runtime.
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  // The buffer's size is not passed, so the caller must provide enough room. The name is written
  // as 8-bit text and its length is returned with the terminator: 10 characters plus 1 give 11.
  // Other kinds get the UTF-16 text "Test", 10 bytes with its terminator, and the answer 0.
  INT GetString(DWORD dwKind, LPVOID pBuffer) override {
    if (!pBuffer) return 0;
    if (dwKind == kPlugInStringName) {
      std::strcpy(static_cast<char*>(pBuffer), "TestPlugIn");
      return static_cast<INT>(sizeof("TestPlugIn"));
    }
    const char16_t text[] = u"Test";
    std::memcpy(pBuffer, text, sizeof(text));
    return 0;
  }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId* pId) override {
    // Counted before the checks, so refused calls show up as well.
    ++g_privateIdCalls;
    if (!g_hasPrivateData || !pId) return false;
    pId->wId = kTestPrivateId;
    pId->wSize = kTestPrivateSize;
    return true;
  }
  HBITMAP GetPicture() override { return nullptr; }

 private:
  // The cast back to the concrete class is valid because GetFreeRoutine hands this function out
  // together with such an object.
  static void Free(CApiPlugInModule_110* pObject) { delete static_cast<CTestPlugInModule*>(pObject); }
};

// The operations of level 110, for either level.
template <class Level>
class CTestFeatureSet : public Level {
 public:
  CTestFeatureSet() { ++g_liveObjects; }
  ~CTestFeatureSet() override { --g_liveObjects; }

  DWORD GetSDKVersion() override { return g_sdkVersion; }
  DWORD Reserved1() override { return 0; }
  DWORD Reserved2() override { return 0; }
  PFN_PLUGIN_FREE_FEATURESET GetFreeRoutine() override { return &Free; }
  DWORD SetHelper(CApiPlugInFSHelper_110*) override { return 0; }
  // The hundreds tell the operation and the rest the phase: StartPage with phase 2 gives 202. A
  // caller can see from the result which operation was reached.
  DWORD StartDoc(DWORD dwPhase) override { return 100 + dwPhase; }
  DWORD StartPage(DWORD dwPhase) override { return 200 + dwPhase; }
  DWORD EndPage(DWORD dwPhase) override { return 300 + dwPhase; }
  DWORD EndDoc(DWORD dwPhase) override { return 400 + dwPhase; }

 private:
  static void Free(CApiPlugInFeatureSet_110* pObject) { delete static_cast<CTestFeatureSet*>(pObject); }
};

// Level 110: no level-111 operation.
using CTestFeatureSet110 = CTestFeatureSet<CApiPlugInFeatureSet_110>;

class CTestFeatureSet111 : public CTestFeatureSet<CApiPlugInFeatureSet_111> {
 public:
  // The sum shows that all three values arrived: 1, 2 and 3 give 6.
  DWORD OnForward(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3) override {
    ++g_forwardCalls;
    return dwValue1 + dwValue2 + dwValue3;
  }
};

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD fdwReason, LPVOID) {
  // The cache is set up when the process loads the library and disposed of when it lets go; thread
  // notifications change nothing.
  if (fdwReason == DLL_PROCESS_ATTACH) DLM_Initialize();
  if (fdwReason == DLL_PROCESS_DETACH) DLM_Dispose();
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  if (!pszClassName) return nullptr;
  // The result travels as void*, so the object is first converted to the base type the caller will
  // cast back to. Unknown names and null give a null pointer.
  if (std::strcmp(pszClassName, kPlugInModuleClass) == 0)
    return static_cast<CApiPlugInModule_110*>(new CTestPlugInModule);
  if (std::strcmp(pszClassName, kPlugInFeatureSetClass) == 0) {
    // The level is read when the object is made: a later change of the version does not alter its
    // class. Level-111 objects are also handed out through the level-110 base.
    if (g_sdkVersion < kPlugInSdkLevel111) return static_cast<CApiPlugInFeatureSet_110*>(new CTestFeatureSet110);
    return static_cast<CApiPlugInFeatureSet_110*>(new CTestFeatureSet111);
  }
  return nullptr;
}

ZV_EXPORT DWORD GetZvpSDKVersion() { return g_sdkVersion; }

// ---- Controls and counters of the tests ---------------------------------------

ZV_EXPORT void ZvFwTestConfigure(DWORD dwSdkVersion, BOOL bHasPrivateData) {
  // The call counters restart, but the count of live objects is kept, because objects from before
  // may still exist and will lower it when freed.
  g_sdkVersion = dwSdkVersion;
  g_hasPrivateData = bHasPrivateData != FALSE;
  g_privateIdCalls = 0;
  g_forwardCalls = 0;
}
ZV_EXPORT int ZvFwTestLiveObjects() { return g_liveObjects; }
ZV_EXPORT int ZvFwTestPrivateIdCalls() { return g_privateIdCalls; }
ZV_EXPORT int ZvFwTestForwardCalls() { return g_forwardCalls; }

// A load through this library's own DLL cache.
ZV_EXPORT HMODULE ZvFwTestCacheLoad(LPCSTR pszName) { return DLM_LoadLibrary(pszName); }
