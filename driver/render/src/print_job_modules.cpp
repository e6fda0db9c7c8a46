// CPrintJob: loading the job's modules. The render-time feature sets come
// from the "FeatureSet%d" records when the job is made; the PDL and render
// objects from the "PDL%d" and "Render%d" records at every settings change.
// Every library stays loaded until the job is destroyed.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/module_exports.h"
#include "framework/module_record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/plugin_api.h"
#include "framework/plugin_wrap_fs.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "render/print_job.h"

namespace {

constexpr DWORD kInterfaceVersion = 14;
constexpr ULONGLONG kMinMainModuleVersion = 0x0002000200040025ull;  // 2.2.4.37
constexpr BYTE kPdlClassNoMinimum = 11;
constexpr DWORD kMaxPlugInSdkVersion = 124;
constexpr WORD kCurrentMainVersion = 346;
constexpr INT kMaxUpgradeAttempts = 5;
constexpr INT kForceFromAttempt = 3;  // the fourth attempt goes on regardless
constexpr DWORD kUpgradeWaitMs = 200;
constexpr WORD kBlockIdPdlChoice = 1001;
constexpr DWORD kPdlChoiceSize = 1252;
constexpr size_t kPdlChoiceFlag = 64;
constexpr size_t kPathChars = 1024;

// The module path: the folder of the driver path, a backslash and the file,
// narrow (printer code page) and wide. False when the driver path has no
// folder.
bool BuildModulePath(CApiPrinterData* pPd, const WCHAR* pszDriverPath, const char* pszFile, char (&narrow)[kPathChars],
                     WCHAR (&wide)[kPathChars]) {
  size_t nSlash = 0;
  bool bFound = false;
  for (size_t i = 0; i < kJobTextChars && pszDriverPath[i]; ++i)
    if (pszDriverPath[i] == u'\\') {
      nSlash = i;
      bFound = true;
    }
  if (!bFound) return false;
  WCHAR folder[kJobTextChars + 1] = {};
  std::memcpy(folder, pszDriverPath, nSlash * sizeof(WCHAR));
  char szFolder[kPathChars] = {};
  pPd->CopyStringToMultiByte(szFolder, folder, false);
  char szFile[sizeof(ModuleRecord::szModuleFile) + 1] = {};
  std::memcpy(szFile, pszFile, sizeof(ModuleRecord::szModuleFile));
  if (std::snprintf(narrow, kPathChars, "%s\\%s", szFolder, szFile) >= static_cast<int>(kPathChars)) return false;
  pPd->CopyStringToWide(wide, narrow, false);
  return true;
}

HMODULE LoadModule(const char* pszNarrow, const WCHAR* pszWide) {
  HMODULE h = LoadLibraryA(pszNarrow);
  if (!h) h = LoadLibraryW(pszWide);
  return h;
}

void ModuleValueName(char (&name)[kModuleValueNameSize], const char* pszStem, INT n) {
  std::snprintf(name, sizeof name, "%s%d", pszStem, n);
}

}  // namespace

bool CPrintJob::LoadFeatureSets() {
  CModuleMgr* pMgr = m_pPrinterData ? m_pPrinterData->GetModuleMgr() : nullptr;
  if (!pMgr) return false;
  auto* pFull = dynamic_cast<CPrinterData*>(m_pPrinterData);

  INT nActive = 0;
  bool bDataNewer = false;
  bool bOk = true;
  for (INT n = 1; bOk; ++n) {
    char szName[kModuleValueNameSize];
    ModuleValueName(szName, kModuleStemFeatureSet, n);
    ModuleRecord rec{};
    if (!m_pPrinterData->GetModuleRegistryEntry(szName, &rec)) {
      if (nActive == 0) {
        DebugPrint("CPrintJob::SetupDriver(): Error reading printer data from registry\n");
        bOk = false;
      }
      break;
    }
    if (!(rec.dwFlags & kModuleFlagActive)) continue;
    if (rec.szFilePattern[0] && strncasecmp(rec.szFilePattern, "VQSW60_%s.dll", 4) == 0) continue;
    ++nActive;

    char szPath[kPathChars] = {};
    WCHAR wszPath[kPathChars] = {};
    if (!BuildModulePath(m_pPrinterData, m_szDriverPath, rec.szModuleFile, szPath, wszPath)) {
      bOk = false;
      break;
    }
    PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();

    if (n == 1) {
      // The main module: upgrade the printer's data first when its record or
      // the private data is stale.
      bool bFailed = false;
      for (;;) {
        const ULONGLONG ullFile = pFull ? pFull->GetFileVersionMSLS(szPath) : 0;
        const ULONGLONG ullMin = (pSetup && pSetup->bPdlId == kPdlClassNoMinimum) ? 0 : kMinMainModuleVersion;
        if (ullFile >= ullMin && ullFile < rec.ullFileVersion) bDataNewer = true;
        const PrivateBlockHeader* pMain = m_pPrinterData->GetMainPrivateData();
        WORD wVersion = kCurrentMainVersion;
        if (pMain && rec.ullFileVersion != ullFile && !bDataNewer) wVersion = pMain->wVersion;
        if (m_nUpgradeAttempts >= kForceFromAttempt) {
          DebugPrint("CPrintJob::LoadControlSets() - Forcing to continue..\n");
          wVersion = kCurrentMainVersion;
        }
        if (wVersion == kCurrentMainVersion && rec.dwSize == kModuleRecordSize) break;

        DebugPrint("CPrintJob::LoadFeatureSets() - calling upgrade printer..\n");
        if (m_nUpgradeAttempts > kMaxUpgradeAttempts) {
          DebugPrint(" *** AVOID INFINITE LOOP!!!!\n");
          bFailed = true;
          break;
        }
        ++m_nUpgradeAttempts;
        if (m_nUpgradeAttempts <= kMaxUpgradeAttempts && !m_pPrinterData->IsLocalConnection()) {
          DebugPrint("CPrintJob::LoadControlSets() - retry = %d!\n", m_nUpgradeAttempts);
          Sleep(kUpgradeWaitMs);
        } else {
          if (!pFull || !pFull->UpgradePrinter(false)) {
            DebugPrintW(u"CPrintJob::LoadFeatureSets() - upgrade printer failed for %s!!!\n",
                        m_pPrinterData->GetFullPrinterName());
            bFailed = true;
            break;
          }
          m_pPrinterData->ProfileSaveDefaultDevMode(0);
          pSetup = m_pPrinterData->GetPrinterSetup();
          if (pSetup && pSetup->bPdlModuleNo == 0) {
            pSetup->bPdlId = static_cast<BYTE>(m_pPrinterData->GetDefaultPDL(&pSetup->bPdlModuleNo));
            m_pPrinterData->SavePrinterSetup();
          }
        }
        rec = {};
        if (!m_pPrinterData->GetModuleRegistryEntry(szName, &rec)) {
          DebugPrint("CPrintJob::SetupDriver(): Error reading printer data from registry\n");
          bFailed = true;
          break;
        }
        pSetup = m_pPrinterData->GetPrinterSetup();
      }
      if (bFailed) {
        bOk = false;
        break;
      }
    }

    HMODULE hModule = LoadModule(szPath, wszPath);
    if (!hModule) {
      DebugPrint(" *** CPrintJob::LoadFeatureSets(): Could not load %s! Error #%d\n", szPath,
                 static_cast<int>(GetLastError()));
      if (rec.dwFlags & kModuleFlagStandard) bOk = false;
      break;  // a further module that is missing ends the loading
    }
    DebugPrint("CPrintJob::LoadFeatureSets(): LoadLibrary %s! ******%d\n", szPath,
               static_cast<int>(reinterpret_cast<intptr_t>(hModule)));
    auto pfnGetClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hModule, kExportGetClass));
    if (!pfnGetClass) {
      DebugPrint("CPrintJob::SetupDriver(): Could not get GetClass() address!\n");
      FreeLibrary(hModule);
      bOk = false;
      break;
    }
    m_modules.push_back(hModule);

    CApiCommonFeatureSet* pFs = nullptr;
    if (auto* pPlugIn = static_cast<CApiPlugInFeatureSet_110*>(pfnGetClass(kPlugInFeatureSetClass, kInterfaceVersion))) {
      if (pPlugIn->GetSDKVersion() > kMaxPlugInSdkVersion) {
        ReleasePlugInFeatureSet(pPlugIn);
        continue;  // the library stays loaded
      }
      auto* pWrap = new CPlugInWrapFS();
      pWrap->AttachPlugIn(pPlugIn);
      pFs = pWrap;
    } else {
      char szClass[sizeof(ModuleRecord::szFeatureSetClass) + 1] = {};
      std::memcpy(szClass, rec.szFeatureSetClass, sizeof(rec.szFeatureSetClass));
      pFs = static_cast<CApiCommonFeatureSet*>(pfnGetClass(szClass, kInterfaceVersion));
    }
    if (!pFs) {
      DebugPrint("CPrintJob::SetupDriver(): Could not instantiate the class!\n");
      bOk = false;
      break;
    }
    pFs->SetIndex(n);
    CApiCommonFeatureSet** ppCell = m_featureSets.Add(0);
    if (!ppCell) {
      delete pFs;
      bOk = false;
      break;
    }
    *ppCell = pFs;
  }
  // Every listed feature set is attached, also after a failure, so that no
  // event reaches one without its job.
  for (INT i = 0; i < m_featureSets.GetCount(); ++i) (*m_featureSets.GetAt(i))->SetPrintJob(this);
  return bOk;
}

bool CPrintJob::LoadModuleObject(LPCSTR pszStem, INT nNumber, bool bPdl) {
  const char* pszWhat = bPdl ? "PDL" : "Render";
  char szName[kModuleValueNameSize];
  ModuleValueName(szName, pszStem, nNumber);
  ModuleRecord rec{};
  if (!m_pPrinterData->GetModuleRegistryEntry(szName, &rec)) {
    DebugPrint(bPdl ? " *** CPrintJob::SetupDriver(): Could not load the %s module! Error #%d\n"
                    : "CPrintJob::SetupDriver(): Could not load the %s module! Error #%d\n",
               pszWhat, static_cast<int>(GetLastError()));
    return false;
  }
  char szPath[kPathChars] = {};
  WCHAR wszPath[kPathChars] = {};
  if (!BuildModulePath(m_pPrinterData, m_szDriverPath, rec.szModuleFile, szPath, wszPath)) return false;
  if (!m_pPrinterData->GetModuleMgr()) return false;
  HMODULE hModule = LoadModule(szPath, wszPath);
  if (!hModule) {
    DebugPrint(" *** CPrintJob::LoadPdlAndRender(): Could not load the %s module! Error #%d\n", pszWhat,
               static_cast<int>(GetLastError()));
    return false;
  }
  DebugPrint("CPrintJob::LoadPdlAndRender(): LoadLibrary %s! ******%d\n", szPath,
             static_cast<int>(reinterpret_cast<intptr_t>(hModule)));
  auto pfnGetClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hModule, kExportGetClass));
  if (!pfnGetClass) {
    DebugPrint("CPrintJob::SetupDriver(): Could not get GetClass() address!\n");
    FreeLibrary(hModule);
    return false;
  }
  m_modules.push_back(hModule);
  char szClass[sizeof(ModuleRecord::szFeatureSetClass) + 1] = {};
  std::memcpy(szClass, rec.szFeatureSetClass, sizeof(rec.szFeatureSetClass));
  void* pObject = pfnGetClass(szClass, kInterfaceVersion);
  if (!pObject) {
    DebugPrint("CPrintJob::SetupDriver(): Could not instantiate a class!\n");
    return false;
  }
  if (bPdl) {
    m_pPdl = static_cast<CApiPDL*>(pObject);
    m_pPdl->SetPdlIndex(nNumber);
    m_pPdl->SetPrintJob(this);
  } else {
    m_pRender = static_cast<CApiRender*>(pObject);
    m_pRender->SetRenderIndex(nNumber);
    m_pRender->SetPrintJob(this);
  }
  return true;
}

bool CPrintJob::SetupDriver() {
  if (!m_pPrinterData) return false;
  const PrivateBlockHeader* pMain = m_pPrinterData->GetMainPrivateData();
  PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (!pSetup) return false;

  // The PDL chosen in the document, then the user's own choice, which wins.
  if (DEVMODEW* pdm = m_pPrinterData->GetDevModeW()) {
    const PrivateBlockHeader* pChoice = m_pPrinterData->FindPrivateBlockIn(pdm, kBlockIdPdlChoice, 0);
    if (pChoice && pChoice->dwSize > kPdlChoiceFlag && reinterpret_cast<const BYTE*>(pChoice)[kPdlChoiceFlag])
      m_pPrinterData->OverwritePrinterSetupPDL(pChoice);
  }
  {
    alignas(8) BYTE userChoice[kPdlChoiceSize] = {};
    DWORD cb = sizeof userChoice;
    if (m_pPrinterData->GetUserReg("PdlSetting", userChoice, &cb) && cb > kPdlChoiceFlag && userChoice[kPdlChoiceFlag])
      m_pPrinterData->OverwritePrinterSetupPDL(reinterpret_cast<const PrivateBlockHeader*>(userChoice));
  }
  pSetup = m_pPrinterData->GetPrinterSetup();
  if (!pSetup) return false;

  INT nPdl = 1;
  INT nRender = 1;
  if (pMain) {
    nPdl = static_cast<INT>(m_pPrinterData->FindPdlModuleNumber(pSetup->bPdlId));
    nRender = pSetup->bRenderModuleNo ? pSetup->bRenderModuleNo : 1;
  }
  if (m_pPdl && nPdl != 0 && nPdl != m_pPdl->GetPdlIndex()) {
    delete m_pPdl;
    m_pPdl = nullptr;
  }
  if (m_pRender && m_pRender->GetRenderIndex() != nRender) {
    delete m_pRender;
    m_pRender = nullptr;
  }
  if (!m_pPdl) {
    if (nPdl == 0 && pSetup->bPdlModuleNo == 0) {
      pSetup->bPdlId = static_cast<BYTE>(m_pPrinterData->GetDefaultPDL(&pSetup->bPdlModuleNo));
      nPdl = static_cast<INT>(m_pPrinterData->FindPdlModuleNumber(pSetup->bPdlId));
    }
    if (nPdl == 0) nPdl = 1;
    if (!LoadModuleObject(kModuleStemPdl, nPdl, true)) return false;
  }
  if (m_pRender) return true;
  return LoadModuleObject(kModuleStemRender, nRender, false);
}

void CPrintJob::ReleaseModules() {
  m_orderTable.clear();
  delete m_pPdl;
  m_pPdl = nullptr;
  delete m_pRender;
  m_pRender = nullptr;
  m_pPageSurfaceObj.reset();
  m_pPageSurface = nullptr;
  for (INT i = 0; i < m_featureSets.GetCount(); ++i) {
    CApiCommonFeatureSet** ppFs = m_featureSets.GetAt(i);
    delete *ppFs;
    *ppFs = nullptr;
  }
  m_featureSets.RemoveAll();
  // Every object a module made is gone before its library is freed.
  for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
    DebugPrint("CPrintJob::~(): FreeLibrary  ******%d\n", static_cast<int>(reinterpret_cast<intptr_t>(*it)));
    FreeLibrary(*it);
  }
  m_modules.clear();
  m_queuedPassThrough.clear();
  m_queuedFontDownloads.clear();
}
