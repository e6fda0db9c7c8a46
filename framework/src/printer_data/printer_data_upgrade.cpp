// CPrinterData: bringing a printer up to the installed driver.
//
// When a new driver version is installed over an older one, the printer's
// data still names the older module files and may hold an older setup
// record. The upgrade registers the driver's own (standard) modules again,
// registers the modules that users had added under their new file names
// with their old active state, rewrites the stored lists and default
// DEVMODEs (printer_data_upgrade_stored.cpp) and converts the setup record.
// A printer whose records are not older than the driver's feature-set file
// is left alone.
//
// Module libraries are only ever loaded by their full path in the driver
// folder.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debug.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/verinfo.h"

namespace {

constexpr char kPluginSupportValue[] = "ZvPluginSupport";
constexpr char kBidiKey[] = "Software\\Wow6432Node\\Morvade Quel\\BIDI Support";
constexpr char kBidiValue[] = "InstallPath";
constexpr char16_t kBidiTool[] = u"jact.exe";
constexpr char kFeatureSetPattern[] = "VQFs60_%s.dll";
constexpr char16_t kSecurityWatermarkEntry[] = u"vqplswmk.dll";
constexpr char16_t kColorPlugInPrefix[] = u"VQCO";
// The security-watermark package is registered again only when bit 16 of
// the setup record's option word enables it.
constexpr DWORD kSetupSecurityWatermarkBit = 1u << 16;
// Setup records of these driver families have the older layout.
constexpr const char* kOlderSetupFamilies[] = {"4345", "42FF", "4349"};
// Setup records of versions up to this one are not converted.
constexpr DWORD kOldestConvertedSetupVersion = 262;

constexpr size_t kModuleLetters = 4;

// "%s%s" when the folder ends with a backslash, else "%s\%s".
std::u16string JoinFolder(std::u16string_view folder, std::u16string_view file) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += file;
  return path;
}

bool StartsWithI(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && zv::EqualsI(s.substr(0, prefix.size()), prefix);
}

// The pattern "<first four letters>60_%s.dll" of a module file name.
std::u16string PatternOf(std::u16string_view name) {
  return std::u16string(name.substr(0, kModuleLetters)) + u"60_%s.dll";
}

}  // namespace

// ---- File versions ------------------------------------------------------------------

ULONGLONG CPrinterData::GetFileVersionMSLS(LPCSTR pszFileName) {
  ZV_TRACE_SCOPE("CPrinterData::GetFileVersionMSLS()");
  if (!pszFileName) return 0;
  DWORD dwHandle = 0;
  const DWORD cb = GetFileVersionInfoSizeA(pszFileName, &dwHandle);
  if (cb == 0) {
    DebugPrint("GetFileVersionInfoSizeA() failed. szFileName = %s, error = %d\n", pszFileName,
               static_cast<int>(GetLastError()));
    return 0;
  }
  std::unique_ptr<BYTE[]> pBlock(new (std::nothrow) BYTE[cb]());
  if (!pBlock || !GetFileVersionInfoA(pszFileName, dwHandle, cb, pBlock.get())) {
    DebugPrint("GetFileVersionInfoA() failed. szFileName = %s, error = %d\n", pszFileName,
               static_cast<int>(GetLastError()));
    return 0;
  }
  LPVOID pValue = nullptr;
  UINT uLen = 0;
  if (!VerQueryValueA(pBlock.get(), "\\", &pValue, &uLen) || !pValue || uLen < sizeof(VS_FIXEDFILEINFO)) {
    DebugPrint("VerQueryValue() failed. error = %d\n", static_cast<int>(GetLastError()));
    return 0;
  }
  VS_FIXEDFILEINFO info{};
  std::memcpy(&info, pValue, sizeof(info));
  return (static_cast<ULONGLONG>(info.dwFileVersionMS) << 32) | info.dwFileVersionLS;
}

// ---- Module records -------------------------------------------------------------------

DWORD CPrinterData::JtClearModuleReg(LPCSTR pszKind) {
  DebugPrint("JtClearModuleReg()\n");
  if (!pszKind) return 0;
  bool bVersionKnown = false;
  LONGLONG llFeatureSetVersion = 0;
  for (DWORD n = 1;; ++n) {
    char szName[kModuleValueNameSize] = {};
    if (!FormatModuleValueName(szName, sizeof(szName), pszKind, n)) return 1;
    DWORD cbStored = 0;
    GetPrinterRegData(szName, nullptr, &cbStored);
    if (cbStored == 0) return 1;  // missing or already empty: the records end here

    CModuleMgr* pMgr = GetModuleMgr();
    if (!pMgr) return 0;
    // A value that is no record (longer than one) has no version and is
    // cleared like an older record.
    ModuleRecord record{};
    if (!pMgr->GetModuleRegistryEntry(szName, &record)) std::memset(&record, 0, sizeof(record));

    if (!bVersionKnown) {
      const std::u16string file = zv::MultiByteToU16(CP_ACP, pMgr->GetModNameA(kFeatureSetPattern));
      const std::string path = zv::U16ToMultiByte(CP_ACP, zv::U16(m_szDriverDirectory) + file);
      llFeatureSetVersion = static_cast<LONGLONG>(GetFileVersionMSLS(path.c_str()));
      bVersionKnown = true;
    }
    if (static_cast<LONGLONG>(record.ullFileVersion) >= llFeatureSetVersion) {
      DebugPrint("CPrinterData::JtClearModuleReg() aborted!!! szFSFilename = %s, regEntry.i64DLLVer = %d\n", szName,
                 static_cast<int>(record.ullFileVersion));
      return 2;
    }
    const BYTE bNothing = 0;
    if (!SetPrinterRegData(szName, REG_BINARY, &bNothing, 0)) {
      m_bUpgradePending = true;
      return 0;
    }
  }
}

// ---- Standard modules -----------------------------------------------------------------

bool CPrinterData::RegisterBidiInstallPath() {
  if (IsThisClient() || m_nPlatform != kPlatformX64) return true;
  const std::u16string tool = JoinFolder(m_szDriverDirectory, kBidiTool);
  if (GetFileAttributesW(tool.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const std::string folder = zv::U16ToMultiByte(CP_ACP, zv::U16(m_szDriverDirectory));
  // The text is stored without a terminating zero.
  return WriteMachineRegValue(kBidiKey, kBidiValue, REG_SZ, folder.data(), static_cast<DWORD>(folder.size()));
}

bool CPrinterData::InstallStdModules() {
  ZV_TRACE_SCOPE("CPrinterData::InstallStdModules()");
  const DWORD dwOne = 1;
  SetPrinterRegData(kPluginSupportValue, REG_DWORD, &dwOne, sizeof(dwOne));
  RegisterBidiInstallPath();
  if (CModuleMgr* pMgr = GetModuleMgr()) {
    // Every driver package lists its modules among its dependent files.
    ModuleAttributes attr{};
    pMgr->EnumAndAddZVModules(m_szFullPrinterName, &attr);
  }
  return true;
}

// ---- The upgrade ----------------------------------------------------------------------

bool CPrinterData::UpgradePrinter(bool bForce) {
  ZV_TRACE_SCOPE("CPrinterData::UpgradePrinter()");
  if (IsThisClient() && !bForce) return true;
  if (!IsThisClient()) MigrateEncodeKey();

  CModuleMgr* pMgr = GetModuleMgr();
  if (!pMgr) return false;
  pMgr->Records().UpgradeModuleRecords();
  DWORD dwCount = 0;
  pMgr->Records().GetInstalledModuleList(nullptr, &dwCount);
  if (dwCount == 0) return true;

  std::vector<ModuleListEntry> entries;
  try {
    entries.resize(dwCount);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!pMgr->Records().GetInstalledModuleList(entries.data(), &dwCount) || dwCount == 0) return true;
  entries.resize(dwCount < entries.size() ? dwCount : entries.size());

  // The driver code: the letters after the module letters of the first file.
  {
    const std::u16string_view name(entries[0].szFileName, zv::StrLenN(entries[0].szFileName, 32));
    const std::u16string_view stem = name.substr(0, name.find_last_of(u'.'));
    const std::u16string_view code = stem.size() > kModuleLetters
                                         ? stem.substr(kModuleLetters)
                                         : name.substr(std::min(name.size(), kModuleLetters), kModuleLetters);
    const std::string narrow = zv::U16ToMultiByte(CP_ACP, code);
    std::memset(m_szDriverCode, 0, sizeof(m_szDriverCode));
    std::memcpy(m_szDriverCode, narrow.data(), std::min(narrow.size(), sizeof(m_szDriverCode) - 1));
  }

  switch (JtClearModuleReg(kModuleStemFeatureSet)) {
    case 0:
      return false;
    case 2:
      return true;  // nothing to upgrade
    default:
      break;
  }
  if (JtClearModuleReg(kModuleStemPdl) == 0 || JtClearModuleReg(kModuleStemRender) == 0) return false;

  InstallStdModules();
  UpgradeSecurityPkg();
  UpgradeWatermark();

  pMgr = GetModuleMgr();
  const std::u16string folder = zv::U16(m_szDriverDirectory);
  for (const ModuleListEntry& entry : entries) {
    if (!entry.bNotStandard || !pMgr) continue;
    const std::u16string name(entry.szFileName, zv::StrLenN(entry.szFileName, 32));
    // Only a plain file name names a file of the driver folder.
    if (name.empty() || name.find_first_of(u"\\/:") != std::u16string::npos || name == u"." || name == u"..")
      continue;

    std::u16string file;
    if (zv::EqualsI(name, kSecurityWatermarkEntry)) {
      PRINTER_SETUP stored{};
      DWORD cb = sizeof(stored);
      if (!GetPrinterRegData(kPrinterSetupValueName, &stored, &cb) || !(stored.dwOptionFlags & kSetupSecurityWatermarkBit))
        continue;
      file = zv::U16(pMgr->GetModNameW(u"VQSW60_%s.dll"));
    } else if (StartsWithI(name, kColorPlugInPrefix)) {
      file = zv::U16(pMgr->GetModNameW(u"VQCO60_%s.dll"));
    } else {
      ModuleAttributes attr{};
      const std::u16string path = JoinFolder(folder, name);
      if (pMgr->GetModuleAttr(name.c_str(), &attr) != kModuleStatusOk &&
          pMgr->GetModuleAttr(path.c_str(), &attr) != kModuleStatusOk)
        continue;
      if (attr.bStandard) continue;  // registered again with the standard modules
      file = PatternOf(name);
      if (HMODULE hModule = LoadLibraryW(path.c_str())) {
        if (GetProcAddress(hModule, kExportGetPlugInSdkVersion)) file = name;
        FreeLibrary(hModule);
      }
      if (file != name) file = zv::U16(pMgr->GetModNameW(file.c_str()));
    }
    if (file.empty()) continue;

    const std::u16string path = JoinFolder(folder, file);
    if (pMgr->AddModule(path.c_str(), 1) != kModuleStatusOk) continue;
    pMgr->Records().SetModuleEnabled(file.c_str(), 0, entry.bActive ? kModuleEnable : kModuleDisable);
  }

  if (!UpgradeDefaultDevMode()) {
    DebugPrint(" *** CPrinterData::UpgradePrinter() - UpgradeDefaultDevMode() failed! \n");
    return false;
  }
  return true;
}

// ---- The setup record -----------------------------------------------------------------

bool CPrinterData::JtUpgradePrinterSetup() {
  ZV_TRACE_SCOPE("CPrinterData::JtUpgradePrinterSetup()");
  bool bOlderFamily = false;
  for (const char* pszCode : kOlderSetupFamilies)
    if (std::strcmp(m_szDriverCode, pszCode) == 0) bOlderFamily = true;

  // The stored record, read into a zero-filled buffer of at least the
  // current size.
  std::unique_ptr<BYTE[]> pOld;
  DWORD cbOld = 0;
  DWORD cbStored = 0;
  GetPrinterRegData(kPrinterSetupValueName, nullptr, &cbStored);
  if (cbStored != 0) {
    const DWORD cbBuffer = cbStored > kPrinterSetupSize ? cbStored : kPrinterSetupSize;
    pOld.reset(new (std::nothrow) BYTE[cbBuffer]());
    DWORD cb = cbBuffer;
    const bool bRead = pOld && (bOlderFamily ? JtReadPrinterSetup(reinterpret_cast<PRINTER_SETUP*>(pOld.get()), &cb)
                                             : JtReadPrinterSetup(pOld.get(), &cb));
    if (bRead && cb >= 2 * sizeof(DWORD))
      cbOld = cb;
    else
      pOld.reset();
  }

  DWORD dwOldSize = 0;
  DWORD dwOldVersion = 0;
  if (pOld) {
    std::memcpy(&dwOldSize, pOld.get() + offsetof(PRINTER_SETUP, dwSize), sizeof(dwOldSize));
    std::memcpy(&dwOldVersion, pOld.get() + offsetof(PRINTER_SETUP, dwVersion), sizeof(dwOldVersion));
    // A record of a newer layout is not this driver's to convert: it stays
    // as it was read.
    if (dwOldVersion > kPrinterSetupVersion) {
      DebugPrint("CPrinterData::JtUpgradePrinterSetup() - the stored record has the newer layout %u\n",
                 static_cast<unsigned>(dwOldVersion));
      return false;
    }
  }

  // Without a default record (no model data) the record in use stays.
  std::unique_ptr<BYTE[]> pHeld = std::move(m_pPrinterSetupBytes);
  const DWORD cbHeld = m_cbPrinterSetup;
  PRINTER_SETUP* pSetup = CreateDefaultSetup();
  if (!pSetup) {
    ReplacePrinterSetup(std::move(pHeld), cbHeld);
    return false;
  }

  if (pOld) {
    if (dwOldVersion > kOldestConvertedSetupVersion && dwOldSize <= pSetup->dwSize) {
      const DWORD dwSize = pSetup->dwSize;
      const DWORD dwVersion = pSetup->dwVersion;
      std::memcpy(pOld.get() + offsetof(PRINTER_SETUP, dwSize), &dwSize, sizeof(dwSize));
      std::memcpy(pOld.get() + offsetof(PRINTER_SETUP, dwVersion), &dwVersion, sizeof(dwVersion));
      std::memcpy(pSetup, pOld.get(), cbOld < kPrinterSetupSize ? cbOld : kPrinterSetupSize);
      const BYTE bOldPdl = pSetup->bPdlId;
      const DWORD n = FindActivePdlRecord(bOldPdl);
      if (n != 0 && n <= 0xFF) {
        pSetup->bPdlModuleNo = static_cast<BYTE>(n);
      } else {
        pSetup->bPdlId = static_cast<BYTE>(GetDefaultPDL(&pSetup->bPdlModuleNo));
      }
      UpgradeSetupDefaults(pSetup, dwOldVersion);
    }
  }
  KeepLoadedPrinterSetup();
  return SavePrinterSetup();
}
