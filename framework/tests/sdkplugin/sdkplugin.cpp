// A plug-in library as plug-in makers build them: a module descriptor whose
// private data the tests set, a render-time feature set that writes down the
// events it receives and what the driver's utility object tells it, and a
// "RunZVModuleCmd" that passes every module command to the plug-in installer
// of the manager it is handed.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/module_mgr.h"
#include "framework/plugin_api.h"
#include "framework/plugin_helper_api.h"
#include "framework/user_plugin_installer.h"
#include "platform/loader.h"

namespace {

constexpr DWORD kPlugInId = 4711;
constexpr WORD kPrivateDataId = 42;

std::atomic<DWORD> g_sdkVersion{kPlugInSdkVersion};
std::atomic<WORD> g_privateSize{100};
std::atomic<bool> g_hasPrivateData{true};
std::atomic<int> g_liveObjects{0};

class CSdkPlugInModule : public CApiPlugInModule_110 {
 public:
  CSdkPlugInModule() { ++g_liveObjects; }
  ~CSdkPlugInModule() override { --g_liveObjects; }

  DWORD GetSDKVersion() override { return g_sdkVersion; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  INT GetString(DWORD, LPVOID) override { return 0; }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId* pId) override {
    if (!g_hasPrivateData || !pId) return false;
    pId->wId = kPrivateDataId;
    pId->wSize = g_privateSize;
    return true;
  }
  HBITMAP GetPicture() override { return nullptr; }

 private:
  static void Free(CApiPlugInModule_110* pObject) { delete static_cast<CSdkPlugInModule*>(pObject); }
};

// ---- The feature set ----------------------------------------------------------

// What the feature set does besides writing down its events.
constexpr DWORD kFsAskUtil = 0x1;           // StartDoc phase 1: ask the utility object everything
constexpr DWORD kFsChangeDevMode = 0x2;     // StartDoc phase 0: change the DEVMODE and its private block
constexpr DWORD kFsWritePrivateData = 0x8;  // EndDoc phase 0: write 8 bytes of private data

std::atomic<DWORD> g_fsVersion{kPlugInSdkVersion};
std::atomic<DWORD> g_fsFlags{0};
std::atomic<DWORD> g_fsResult{0};
std::mutex g_logLock;
std::string g_log;

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_logLock);
  g_log += line;
  g_log += '\n';
}

std::string Narrow(LPCWSTR psz) {
  std::string text;
  for (; psz && *psz; ++psz) text += *psz < 0x80 ? static_cast<char>(*psz) : '?';
  return text;
}

std::string Paper(const PlugInPaperInfo* p) {
  if (!p) return "none";
  char text[128];
  std::snprintf(text, sizeof(text), "%.1fx%.1f+%.1f,%.1f/%u,%u", p->fWidth, p->fLength, p->fOffset1, p->fOffset2,
                p->wPrintable1, p->wPrintable2);
  return text;
}

class CSdkPlugInFeatureSet : public CApiPlugInFeatureSet_111 {
 public:
  CSdkPlugInFeatureSet() { ++g_liveObjects; }
  ~CSdkPlugInFeatureSet() override { --g_liveObjects; }

  DWORD GetSDKVersion() override { return g_fsVersion; }
  DWORD Reserved1() override { return 0; }
  DWORD Reserved2() override { return 0; }
  PFN_PLUGIN_FREE_FEATURESET GetFreeRoutine() override { return &Free; }
  DWORD SetHelper(CApiPlugInFSHelper_110* pHelper) override {
    m_pHelper = pHelper;
    Log("SetHelper");
    return 0;
  }
  DWORD StartDoc(DWORD dwPhase) override {
    Event("StartDoc", dwPhase);
    if (dwPhase == 0 && (g_fsFlags & kFsChangeDevMode)) ChangeDevMode();
    if (dwPhase == 1 && (g_fsFlags & kFsAskUtil)) AskUtil();
    return g_fsResult;
  }
  DWORD StartPage(DWORD dwPhase) override { return Event("StartPage", dwPhase); }
  DWORD EndPage(DWORD dwPhase) override { return Event("EndPage", dwPhase); }
  DWORD EndDoc(DWORD dwPhase) override {
    Event("EndDoc", dwPhase);
    if (dwPhase == 0 && (g_fsFlags & kFsWritePrivateData)) {
      auto* pUtil = static_cast<CApiPlugInUtil_123*>(m_pHelper->GetPlugInUtil());
      const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      Log(std::string("SetPlugInPrivateData ") +
          (pUtil && pUtil->SetPlugInPrivateData(kPrivateDataId, data, sizeof(data)) ? "yes" : "no"));
    }
    return g_fsResult;
  }
  DWORD OnForward(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3) override {
    Log("Forward " + std::to_string(dwValue1) + " " + std::to_string(dwValue2) + " " + std::to_string(dwValue3));
    return 0;
  }

 private:
  static void Free(CApiPlugInFeatureSet_110* pObject) { delete static_cast<CSdkPlugInFeatureSet*>(pObject); }

  // Writes down the event with the page number the helper reports.
  DWORD Event(const char* pszName, DWORD dwPhase) {
    const PlugInPageInfo* pPage = m_pHelper ? m_pHelper->GetPageInfo() : nullptr;
    Log(std::string(pszName) + " " + std::to_string(dwPhase) + " page " +
        (pPage ? std::to_string(pPage->dwPage) : std::string("?")));
    return g_fsResult;
  }

  void AskUtil() {
    auto* pUtil = static_cast<CApiPlugInUtil_123*>(m_pHelper ? m_pHelper->GetPlugInUtil() : nullptr);
    if (!pUtil) {
      Log("no util");
      return;
    }
    const char* pszPrinter = pUtil->GetPrinterNameA();
    const char* pszDriver = pUtil->GetDriverNameA();
    Log(std::string("PrinterNameA ") + (pszPrinter ? pszPrinter : "(null)"));
    Log(std::string("DriverNameA ") + (pszDriver ? pszDriver : "(null)"));
    Log("PrinterNameW " + Narrow(pUtil->GetPrinterNameW()));
    Log("DriverNameW " + Narrow(pUtil->GetDriverNameW()));
    const DEVMODEW* pDevMode = pUtil->GetDevMode();
    Log(pDevMode ? "DevMode paper " + std::to_string(pDevMode->dmPaperSize) + " orientation " +
                       std::to_string(pDevMode->dmOrientation)
                 : std::string("DevMode none"));
    Log("SourcePaper " + Paper(pUtil->GetSourcePaperInfo()));
    Log("DestPaper " + Paper(pUtil->GetDestPaperInfo()));
    LPVOID pData = nullptr;
    WORD cbData = 0;
    if (pUtil->GetPlugInPrivateData(kPrivateDataId, &pData, &cbData)) {
      std::string bytes;
      for (WORD i = 0; i < cbData && i < 4; ++i) bytes += " " + std::to_string(static_cast<const BYTE*>(pData)[i]);
      Log("PrivateData " + std::to_string(cbData) + bytes);
    } else {
      Log("PrivateData none");
    }
  }

  void ChangeDevMode() {
    auto* pUtil = static_cast<CApiPlugInUtil_123*>(m_pHelper->GetPlugInUtil());
    DEVMODEW* pDevMode = pUtil ? pUtil->GetDevMode() : nullptr;
    if (!pDevMode) return;
    pDevMode->dmPaperSize = 11;
    const BYTE data[4] = {9, 9, 9, 9};
    pUtil->SetPlugInPrivateData(kPrivateDataId, data, sizeof(data));
    Log("changed DevMode");
  }

  CApiPlugInFSHelper_110* m_pHelper = nullptr;
};

HMODULE Self() {
  HMODULE hSelf = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Self), &hSelf);
  return hSelf;
}

}  // namespace

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  if (pszClassName && std::strcmp(pszClassName, kPlugInModuleClass) == 0)
    return static_cast<CApiPlugInModule_110*>(new CSdkPlugInModule);
  if (pszClassName && std::strcmp(pszClassName, kPlugInFeatureSetClass) == 0)
    return static_cast<CApiPlugInFeatureSet_110*>(new CSdkPlugInFeatureSet);
  return nullptr;
}

ZV_EXPORT DWORD GetZvpSDKVersion() { return g_sdkVersion; }

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  if (!pMgr) return kModuleStatusFailed;
  CApiUserPlugInInstaller_110* pInstaller = pMgr->GetUserPlugInInstaller(kUserPlugInInstallerKind);
  if (!pInstaller) return kModuleStatusNotUsable;
  const PlugInInstallDescriptor desc{kPrivateDataId, 0, kPlugInId};
  return pInstaller->RunPlugInCommand(dwCommand, pMgr, &desc, Self(), dwFlag, &pData);
}

// ---- Controls and counters of the tests ---------------------------------------

ZV_EXPORT void ZvSdkTestConfigure(DWORD dwSdkVersion, WORD wPrivateSize, BOOL bHasPrivateData) {
  g_sdkVersion = dwSdkVersion;
  g_privateSize = wPrivateSize;
  g_hasPrivateData = bHasPrivateData != FALSE;
}
ZV_EXPORT int ZvSdkTestLiveObjects() { return g_liveObjects; }

// The feature set's SDK level, what it does besides writing down its events
// (kFs... flags) and the result of every event.
ZV_EXPORT void ZvSdkTestConfigureFeatureSet(DWORD dwSdkVersion, DWORD dwFlags, DWORD dwResult) {
  g_fsVersion = dwSdkVersion;
  g_fsFlags = dwFlags;
  g_fsResult = dwResult;
}
// The lines written down since the log was last taken, one per line.
// Returns the length of the whole text; with a buffer, copies what fits and
// empties the log.
ZV_EXPORT int ZvSdkTestTakeLog(char* pBuffer, int cbBuffer) {
  std::lock_guard<std::mutex> lock(g_logLock);
  const int cb = static_cast<int>(g_log.size());
  if (pBuffer && cbBuffer > 0) {
    const int cbCopy = cb < cbBuffer - 1 ? cb : cbBuffer - 1;
    std::memcpy(pBuffer, g_log.data(), static_cast<size_t>(cbCopy));
    pBuffer[cbCopy] = '\0';
    g_log.clear();
  }
  return cb;
}
