// CPrinterData: loading and releasing the control-set collections of the
// printer's active modules.
//
// The modules are named by their records "FeatureSet%d", "PDL%d" and
// "Render%d", loaded through the DLL cache (which keeps them loaded for as
// long as the deliverable is) and asked for their collection class through
// their "GetClass" export. A printer whose first feature-set record or whose
// private data is out of date is installed or upgraded on the way, within a
// bounded number of rounds.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

// The older security-watermark module is not shipped any more; its records
// are never loaded.
constexpr char kSecurityWatermarkPrefix[] = "VQSW";
constexpr DWORD kClientRetryWaitMs = 200;
constexpr int kMaxRounds = 5;        // install passes and upgrades beyond this fail or give up
constexpr int kForceContinueRound = 4;
constexpr BYTE kPdlXps = 11;

bool StartsWithAsciiI(const char* psz, const char* pszPrefix) {
  for (; *pszPrefix; ++psz, ++pszPrefix) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(*psz) != fold(*pszPrefix)) return false;
  }
  return true;
}

// The record's module file with its terminator, whatever the stored field held.
std::string ModuleFileOf(const ModuleRecord& record) {
  return std::string(record.szModuleFile, strnlen(record.szModuleFile, kModuleRecordTextChars));
}

std::string ControlSetClassOf(const ModuleRecord& record) {
  return std::string(record.szControlSetClass, strnlen(record.szControlSetClass, kModuleRecordTextChars));
}

PFN_GETCLASS GetClassOf(HMODULE hModule) {
  return reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hModule, kExportGetClass));
}

}  // namespace

void CPrinterData::ReleaseControlSets() {
  // Collections are deleted in the reverse order of their loading.
  while (!m_controlSets.empty()) m_controlSets.pop_back();
  m_dwState &= ~kStateControlSetsLoaded;
}

void CPrinterData::AddControlSetForTest(CApiCtrlSetCollection* pCollection) {
  if (pCollection) m_controlSets.emplace_back(pCollection);
}

bool CPrinterData::ChooseDefaultPdlIfNone() {
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup) return false;
  if (pSetup->bPdlModuleNo != 0) return true;
  pSetup->bPdlId = static_cast<BYTE>(GetDefaultPDL(&pSetup->bPdlModuleNo));
  SavePrinterSetup();
  return pSetup->bPdlModuleNo != 0;
}

bool CPrinterData::ChoosePdl(WORD wPdlId) {
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup) return false;
  const DWORD n = FindPdlModuleNumber(wPdlId);
  if (n == 0 || n > 0xFF) return false;
  if (pSetup->bPdlModuleNo == n && pSetup->bPdlId == wPdlId) return true;
  pSetup->bPdlModuleNo = static_cast<BYTE>(n);
  pSetup->bPdlId = static_cast<BYTE>(wPdlId);
  // The option word (+92) is the word of the language whose module set it:
  // another language's escape permissions do not pass to this one. It goes
  // back to a new record's value (bit 0 only) until this language's module
  // sets its own.
  pSetup->dwPdlOptionFlags = 0x1u;
  return SavePrinterSetup();
}

bool CPrinterData::LoadControlSets() {
  ZV_TRACE_SCOPE("CPrinterData::LoadControlSets()");
  try {
    if (m_bLoadingControlSets) {
      DebugPrint("CPrinterData::LoadControlSets() - already loading\n");
      return false;
    }
    m_bDefaultSavePending = false;
    if (m_dwState & kStateControlSetsLoaded) return true;
    struct LoadingGuard {
      bool& flag;
      explicit LoadingGuard(bool& f) : flag(f) { flag = true; }
      ~LoadingGuard() { flag = false; }
    } loading(m_bLoadingControlSets);

    if (!EnsureModelData()) {
      DebugPrint(" *** CPrinterData::LoadControlSets(): Could not load the model data file!");
      return false;
    }
    char szFolder[MAX_PATH] = {};
    CopyStringAW(szFolder, MAX_PATH, GetDriverDirectory(), false);
    if (!GetModuleMgr()) return false;

    // Appends a collection and gives it its record number.
    auto append = [this](CApiCtrlSetCollection* pCollection, DWORD n) {
      std::unique_ptr<CApiCtrlSetCollection> owned(pCollection);
      owned->SetPrinterData(this);
      m_controlSets.push_back(std::move(owned));
      CApiCtrlSetCollection* pLast = m_controlSets.empty() ? nullptr : m_controlSets.back().get();
      if (!pLast) return false;
      pLast->SetModuleIndex(static_cast<INT>(n));
      return true;
    };

    // ---- Feature sets --------------------------------------------------------
    const ULONGLONG qwFloor =
        (m_pPrinterSetup && m_pPrinterSetup->bPdlId != kPdlXps) ? kModuleVersionFloor : 0;
    DWORD n = 0;
    int r = 0;
    bool bSameRecord = false;
    for (;;) {
      if (!bSameRecord) ++n;
      bSameRecord = false;
      char szName[kModuleValueNameSize] = {};
      FormatModuleValueName(szName, sizeof(szName), kModuleStemFeatureSet, n);
      DebugPrint("Loading %s...\n", szName);
      ModuleRecord record{};
      if (!GetModuleRegistryEntry(szName, &record)) {
        if (n > 1) break;  // the records end here
        // A load of this request already ran every round without getting
        // the record: the rounds would only do the same again.
        const bool bInstalledThisRequest = r == 0 && m_nRequestScopes > 0 && m_bInstallFoundNoRecord;
        if (r > kMaxRounds || bInstalledThisRequest) {
          if (r > kMaxRounds && m_nRequestScopes > 0) m_bInstallFoundNoRecord = true;
          r = 0;
          break;
        }
        // No first record: install the standard modules and try again.
        InstallStdModules();
        UpgradeSecurityPkg();
        UpgradeWatermark();
        VerifyPrinterSetup();
        UpgradeDefaultDevMode();
        n = 0;
        ++r;
        continue;
      }
      if (!(record.dwFlags & kModuleFlagActive) || record.szModuleFile[0] == '\0') continue;
      const std::string file = ModuleFileOf(record);
      if (StartsWithAsciiI(file.c_str(), kSecurityWatermarkPrefix)) continue;
      const std::string path = std::string(szFolder) + file;

      ULONGLONG qwFileVersion = 0;
      if (n == 1) {
        qwFileVersion = GetFileVersionMSLS(path.c_str());
        if (qwFileVersion != record.ullFileVersion && qwFileVersion >= qwFloor &&
            qwFileVersion < record.ullFileVersion)
          m_bForceContinue = true;
      }
      WORD wVersion = kPrivateBlockVersion;
      if (m_pDevmode && n == 1 && qwFileVersion != record.ullFileVersion && !m_bForceContinue) {
        // The first block of the current DEVMODE; an area too small for a
        // header holds no current data.
        wVersion = 0;
        if (PrivateAreaSizeOf(m_pDevmode) >= kPrivateBlockHeaderSize) {
          PrivateBlockHeader first;
          std::memcpy(&first, GetPrivateArea(m_pDevmode), sizeof(first));
          wVersion = first.wVersion;
        }
      }
      if (r >= kForceContinueRound) {
        DebugPrint("CPrinterData::LoadControlSets() - Forcing to continue..\n");
        wVersion = kPrivateBlockVersion;
        m_bForceContinue = true;
      }

      if (n == 1 && (wVersion != kPrivateBlockVersion || record.dwSize != kModuleRecordSize)) {
        DebugPrint("CPrinterData::LoadControlSets() - calling upgrade printer..\n");
        if (r > kMaxRounds) {
          DebugPrint(" *** AVOID INFINITE LOOP!!!!\n");
          return false;
        }
        ++r;
        if (r <= kMaxRounds && !IsLocalConnection()) {
          // The server may be upgrading the printer right now.
          DebugPrint("CPrinterData::LoadControlSets() - retry = %d!\n", r);
          Sleep(kClientRetryWaitMs);
          bSameRecord = true;
          continue;
        }
        if (!UpgradePrinter(false)) {
          char szPrinter[MAX_PATH] = {};
          CopyStringAW(szPrinter, MAX_PATH, GetFullPrinterName(), false);
          DebugPrint(" *** CPrinterData::LoadControlSets() - UpgradePrinter() failed for %s!\n", szPrinter);
          return false;
        }
        if (FindPrivateBlock(kBlockIdMain, 0))
          ProfileSaveDefaultDevMode(0);
        else
          m_bDefaultSavePending = true;
        ChooseDefaultPdlIfNone();
        bSameRecord = true;
        continue;
      }

      HMODULE hModule = DLM_LoadLibrary(path.c_str());
      if (!hModule) {
        DebugPrint("LoadLibraryA returned NULL. Trying LoadLibraryW...\n");
        if (m_bNoClusterAccess) hModule = LoadFromDriverPath(file);
      }
      if (!hModule) continue;
      PFN_GETCLASS pfnGetClass = GetClassOf(hModule);
      if (!pfnGetClass) {
        DebugPrint("CUIManager::LoadControlSets(): Could not get GetClass() address!\n");
        continue;
      }
      CApiCtrlSetCollection* pCollection = LoadControlSet(pfnGetClass, ControlSetClassOf(record).c_str());
      if (!pCollection) continue;
      if (!append(pCollection, n)) return false;
    }

    // ---- PDL modules and renderers ---------------------------------------------
    struct Stem {
      const char* pszStem;
      const char* pszNoGetClass;
    };
    const Stem stems[] = {
        {kModuleStemPdl, " *** CUIManager::LoadControlSets(): Could not get GetClass() address!\n"},
        {kModuleStemRender, "CUIManager::LoadControlSets(): Could not get GetClass() address!\n"},
    };
    for (const Stem& stem : stems) {
      for (DWORD k = 1;; ++k) {
        char szName[kModuleValueNameSize] = {};
        FormatModuleValueName(szName, sizeof(szName), stem.pszStem, k);
        ModuleRecord record{};
        if (!GetModuleRegistryEntry(szName, &record)) break;
        if (!(record.dwFlags & kModuleFlagActive)) continue;
        const std::string path = std::string(szFolder) + ModuleFileOf(record);
        HMODULE hModule = DLM_LoadLibrary(path.c_str());
        if (!hModule) continue;
        PFN_GETCLASS pfnGetClass = GetClassOf(hModule);
        if (!pfnGetClass) {
          DebugPrint("%s", stem.pszNoGetClass);
          continue;
        }
        const std::string className = ControlSetClassOf(record);
        CApiCtrlSetCollection* pCollection = LoadControlSet(pfnGetClass, className.c_str());
        if (!pCollection) {
          DebugPrint("CPrinterData::LoadControlSets(): Could not instantiate a class! - %s\n", className.c_str());
          continue;
        }
        if (!append(pCollection, k)) return false;
      }
    }

    m_dwState |= kStateControlSetsLoaded;
    return true;
  } catch (...) {
    DebugPrint(" *** CPrinterData::LoadControlSets() Caught any exception! \n");
    return false;
  }
}

HMODULE CPrinterData::LoadFromDriverPath(const std::string& file) {
  DebugPrintW(u"LoadControlSets() - dll load was unsuccessful. File=%s\n", zv::Utf8ToUtf16(file).c_str());
  DebugPrintW(u"This part is for cluster server client only.\n");
  DWORD cbNeeded = 0;
  GetDriverInfo(3, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(DRIVER_INFO_3W)) return nullptr;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]());
  if (!info || !GetDriverInfo(3, info.get(), cbNeeded, &cbNeeded)) return nullptr;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(info.get());
  if (!pInfo->pDriverPath) return nullptr;
  std::u16string path(pInfo->pDriverPath);
  const size_t slash = path.rfind(u'\\');
  path = (slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1)) + zv::Utf8ToUtf16(file);
  char szPath[MAX_PATH] = {};
  CopyStringAW(szPath, MAX_PATH, path.c_str(), false);
  HMODULE hModule = DLM_LoadLibrary(szPath);
  DebugPrintW(u"LoadControlSets() - handle = %d; file=%s\n",
              static_cast<int>(reinterpret_cast<uintptr_t>(hModule) & 0x7FFFFFFF), path.c_str());
  return hModule;
}
