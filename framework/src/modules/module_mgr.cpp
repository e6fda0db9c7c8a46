// The module manager: printer access, driver information, dependent files,
// module-name resolution, model data and printer values.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/modeldata/image.h"
#include "framework/modeldata/model_cache.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/module_mgr_impl.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "platform/verinfo.h"

namespace {

constexpr char16_t kEnvironment[] = u"Windows x64";
constexpr char kLangHeader[] = "*Lang";
constexpr DWORD kLangHeaderLength = 5;
constexpr DWORD kRecordsAfterLang = 48;
constexpr DWORD kRecordsPlain = 16;
constexpr DWORD kMaxModelData = 64u * 1024u * 1024u;
constexpr DWORD kModelRecordTag = 0x4A744D64u;  // 'JtMd', stored as "dMtJ"
constexpr size_t kHeaderPdlCountOffset = 174;
constexpr size_t kHeaderPdlListOffset = 438;
constexpr WORD kAlwaysSupportedPdl = 13;
constexpr int kMaxConvertUnits = 16384;

bool StartsWithI(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && zv::EqualsI(s.substr(0, prefix.size()), prefix);
}

std::u16string_view FileNamePart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

CModuleMgr::CModuleMgr(LPCWSTR pszPrinterName) {
  ZV_TRACE_SCOPE("CModuleMgr::CModuleMgr 1");
  init(pszPrinterName, nullptr, false);
}

CModuleMgr::CModuleMgr(LPCSTR pszPrinterName) {
  ZV_TRACE_SCOPE("CModuleMgr::CModuleMgr 2");
  WCHAR szName[kModuleMgrNameChars] = {};
  CopyString(szName, pszPrinterName, false);
  init(szName, nullptr, false);
}

CModuleMgr::CModuleMgr(LPCWSTR pszPrinterName, HANDLE hPrinter, bool bLimitedAccess) {
  ZV_TRACE_SCOPE("CModuleMgr::CModuleMgr 3");
  init(pszPrinterName, hPrinter, bLimitedAccess);
}

CModuleMgr::CModuleMgr(LPCSTR pszPrinterName, HANDLE hPrinter, bool bLimitedAccess) {
  ZV_TRACE_SCOPE("CModuleMgr::CModuleMgr 4");
  WCHAR szName[kModuleMgrNameChars] = {};
  CopyString(szName, pszPrinterName, false);
  init(szName, hPrinter, bLimitedAccess);
}

void CModuleMgr::init(LPCWSTR pszPrinterName, HANDLE hPrinter, bool bLimitedAccess) {
  std::free(m_pModelData);
  m_pModelData = nullptr;
  m_pModelHeader = nullptr;
  m_cbModelData = 0;
  FreeDInfo2();
  ZV_TRACE_SCOPE("CModuleMgr::init");
  zv::StrCopy(m_szPrinterName, kModuleMgrNameChars, pszPrinterName);
  m_hPrinter = hPrinter;
  m_bLimitedAccess = bLimitedAccess;
  m_bOwnHandle = hPrinter == nullptr;
  LoadModelData();
  m_szFileTag[0] = 0;
  m_szModNameW[0] = 0;
  m_szModNameA[0] = 0;
  std::memset(m_dependentFiles, 0, sizeof(m_dependentFiles));
  m_szBinFileW[0] = m_szMduFileW[0] = m_szXmuFileW[0] = m_szDatFileW[0] = 0;
  m_szBinFileA[0] = m_szMduFileA[0] = m_szXmuFileA[0] = m_szDatFileA[0] = 0;
  std::free(m_pDInfo3Cache);
  m_pDInfo3Cache = nullptr;
  std::free(m_pDInfo2Cache);
  m_pDInfo2Cache = nullptr;
  m_dwSignature = kModuleMgrSignature;
  m_dwVersion = kModuleMgrVersion;
}

CModuleMgr::~CModuleMgr() {
  std::free(m_pModelData);
  m_pModelData = nullptr;
  m_pModelHeader = nullptr;
  CloseZVPrinter();
  FreeDInfo2();
  std::free(m_pDInfo3Cache);
  std::free(m_pDInfo2Cache);
}

void CModuleMgr::FreeDInfo2() {
  std::free(m_pDInfo2);
  m_pDInfo2 = nullptr;
}

// ---------------------------------------------------------------------------
// Printer access

bool CModuleMgr::OpenZVPrinter(bool bForce) {
  ZV_TRACE_SCOPE("CModuleMgr::OpenZVPrinter()");
  if (bForce && m_hPrinter && !m_bOwnHandle) m_hPrinter = nullptr;
  if (m_hPrinter) return true;
  bool bOpened = false;
  HANDLE hPrinter = nullptr;
  if (!m_bLimitedAccess) {
    DebugPrintW(u"CModuleMgr::OpenZVPrinter()- OpenPrinterW PRINTER_ALL_ACCESS - %s\n", m_szPrinterName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    bOpened = OpenPrinterW(m_szPrinterName, &hPrinter, &defaults) != FALSE;
  }
  if (!bOpened) {
    DebugPrint("CModuleMgr::OpenZVPrinter()- OpenPrinterW - PRINTER_ACCESS_USE\n");
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(m_szPrinterName, &hPrinter, &defaults)) {
      DebugPrint(" *** CModuleMgr::OpenZVPrinter(): Error# %d - Could not open the printer\n",
                 static_cast<int>(GetLastError()));
      return false;
    }
  }
  m_hPrinter = hPrinter;
  m_bOwnHandle = true;
  return true;
}

bool CModuleMgr::CloseZVPrinter() {
  ZV_TRACE_SCOPE("CModuleMgr::CloseZVPrinter()");
  DebugPrint("m_hPrinter - %d, m_bOwnHandle - %d, m_bLimitedAccess - %d\n", m_hPrinter ? 1 : 0,
             m_bOwnHandle ? 1 : 0, m_bLimitedAccess ? 1 : 0);
  if (m_bOwnHandle && m_hPrinter) {
    ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;
  }
  return true;
}

void CModuleMgr::SetPrinterHandle(HANDLE hPrinter) {
  if (m_hPrinter || !hPrinter) return;
  m_hPrinter = hPrinter;
  m_bOwnHandle = false;
}

bool CModuleMgr::GetDriverInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  ZV_TRACE_SCOPE("GetDriverInfo()");
  DebugPrint("dwLevel = %d\n", static_cast<int>(dwLevel));
  DWORD cbDummy = 0;
  if (!pcbNeeded) pcbNeeded = &cbDummy;
  *pcbNeeded = 0;
  if (!OpenZVPrinter(false)) {
    DebugPrint(" *** OpenZvPrinter() failed!\n");
    return false;
  }
  return GetPrinterDriverW(m_hPrinter, kEnvironment, dwLevel, pBuffer, cbBuffer, pcbNeeded) != FALSE;
}

bool CModuleMgr::InitDInfo3Struct() {
  ZV_TRACE_SCOPE("CModuleMgr::InitDInfo3Struct()");
  FreeDInfo2();
  const bool bSavedLimited = m_bLimitedAccess;
  if (!m_hPrinter) m_bLimitedAccess = true;
  if (!OpenZVPrinter(false)) {
    m_bLimitedAccess = bSavedLimited;
    return false;
  }
  DWORD cbNeeded = 0;
  GetDriverInfo(2, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) {
    DebugPrint("CModuleMgr::InitDInfo3Struct(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    CloseZVPrinter();
    m_bLimitedAccess = bSavedLimited;
    return false;
  }
  auto* pInfo = static_cast<DRIVER_INFO_2W*>(std::calloc(1, cbNeeded));
  bool bOk = pInfo && GetDriverInfo(2, reinterpret_cast<LPBYTE>(pInfo), cbNeeded, &cbNeeded);
  if (bOk) {
    m_pDInfo2 = pInfo;
  } else {
    std::free(pInfo);
  }
  CloseZVPrinter();
  m_bLimitedAccess = bSavedLimited;
  return bOk;
}

DRIVER_INFO_3W* CModuleMgr::GetDriverInfo3W() {
  if (!m_pDInfo3Cache) m_pDInfo3Cache = static_cast<DRIVER_INFO_3W*>(FetchDriverInfo(3, "GetDriverInfo3W"));
  return m_pDInfo3Cache;
}

DRIVER_INFO_2W* CModuleMgr::GetDriverInfo2W() {
  if (!m_pDInfo2Cache) m_pDInfo2Cache = static_cast<DRIVER_INFO_2W*>(FetchDriverInfo(2, "GetDriverInfo2W"));
  return m_pDInfo2Cache;
}

// Driver information of one level in a block of its own (freed with free()),
// or null.
void* CModuleMgr::FetchDriverInfo(DWORD dwLevel, const char* pszCaller) {
  DWORD cbNeeded = 0;
  GetDriverInfo(dwLevel, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return nullptr;
  void* pInfo = std::calloc(1, cbNeeded);
  if (!pInfo || !GetDriverInfo(dwLevel, static_cast<LPBYTE>(pInfo), cbNeeded, &cbNeeded)) {
    DebugPrint("  ** CModuleMgr::%s() failed to get DRIVER_INFO_%dW\n", pszCaller, static_cast<int>(dwLevel));
    std::free(pInfo);
    return nullptr;
  }
  return pInfo;
}

bool CModuleMgr::GetDriverFolder(LPWSTR pszFolder) {
  if (!pszFolder) return false;
  pszFolder[0] = 0;
  if (!InitDInfo3Struct()) return false;
  std::u16string path = zv::U16(m_pDInfo2->pDriverPath);
  FreeDInfo2();
  const size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) return false;
  path.resize(slash + 1);
  return zv::StrCopy(pszFolder, MAX_PATH, path);
}

// ---------------------------------------------------------------------------
// Printer values and module records

bool CModuleMgr::GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  if (!pcbData) return false;
  const DWORD cbBuffer = *pcbData;
  *pcbData = 0;
  if (!pszValueName || !OpenZVPrinter(false)) return false;
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  const DWORD rc = GetPrinterDataW(m_hPrinter, zv::MultiByteToU16(CP_ACP, pszValueName).c_str(), &dwType,
                                   static_cast<LPBYTE>(pData), pData ? cbBuffer : 0, &cbNeeded);
  *pcbData = cbNeeded;
  return rc == ERROR_SUCCESS;
}

bool CModuleMgr::SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) {
  ZV_TRACE_SCOPE("CModuleMgr::SetPrinterRegData()");
  if (!pszValueName || (!pData && cbData)) return false;
  DebugPrint("    szValueName - %s\n", pszValueName);
  if (!OpenZVPrinter(false)) return false;
  return SetPrinterDataW(m_hPrinter, zv::MultiByteToU16(CP_ACP, pszValueName).c_str(), dwType,
                         static_cast<const BYTE*>(pData), cbData) == ERROR_SUCCESS;
}

bool CModuleMgr::DeletePrinterRegData(LPCSTR pszValueName) {
  if (!pszValueName || !OpenZVPrinter(false)) return false;
  return DeletePrinterDataW(m_hPrinter, zv::MultiByteToU16(CP_ACP, pszValueName).c_str()) == ERROR_SUCCESS;
}

bool CModuleMgr::GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) {
  return m_records.GetModuleRegistryEntry(pszValueName, pRecord);
}

bool CModuleMgr::SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) {
  return m_records.SetModuleRegistryEntry(pszValueName, pRecord);
}

bool CModuleMgr::DeleteModuleRegistryEntry(LPCSTR pszStem, DWORD n) {
  return m_records.DeleteModuleRegistryEntry(pszStem, n);
}

bool CModuleMgr::IsPlugInSupported() {
  DWORD dwValue = 0;
  DWORD cb = sizeof(dwValue);
  return GetPrinterRegData("ZvPluginSupport", &dwValue, &cb) && dwValue != 0;
}

bool CModuleMgr::CRecordHost::GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  return m_mgr.GetPrinterRegData(pszValueName, pData, pcbData);
}
bool CModuleMgr::CRecordHost::SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) {
  return m_mgr.SetPrinterRegData(pszValueName, dwType, pData, cbData);
}
bool CModuleMgr::CRecordHost::DeletePrinterRegData(LPCSTR pszValueName) {
  return m_mgr.DeletePrinterRegData(pszValueName);
}
bool CModuleMgr::CRecordHost::GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) {
  return m_mgr.GetDLLNameFromEnvRegistry(pszPattern, pszDest, cchDest);
}
LPCSTR CModuleMgr::CRecordHost::GetModNameA(LPCSTR pszPattern) { return m_mgr.GetModNameA(pszPattern); }
bool CModuleMgr::CRecordHost::GetDriverFolder(LPWSTR pszFolder) { return m_mgr.GetDriverFolder(pszFolder); }
ULONGLONG CModuleMgr::CRecordHost::GetFileVersion(LPCWSTR pszPath) { return m_mgr.GetFileVersion(pszPath); }

// ---------------------------------------------------------------------------
// Small operations

CApiUserPlugInInstaller_110* CModuleMgr::GetUserPlugInInstaller(DWORD dwKind) {
  return dwKind == kUserPlugInInstallerKind ? &m_userPlugInInstaller : nullptr;
}

DWORD CModuleMgr::StubZero(DWORD_PTR, DWORD_PTR) { return 0; }
bool CModuleMgr::StubTrue(DWORD_PTR, DWORD_PTR, DWORD_PTR) { return true; }
bool CModuleMgr::IsWin9xPlatform() { return false; }
LPCWSTR CModuleMgr::GetPrinterNameW() { return m_szPrinterName; }

ULONGLONG CModuleMgr::GetFileVersion(LPCWSTR pszFile) {
  if (!pszFile) return 0;
  DWORD dwHandle = 0;
  const DWORD cb = GetFileVersionInfoSizeW(pszFile, &dwHandle);
  if (cb == 0) {
    DebugPrint("GetFileVersionInfoSize() failed. error = %d\n", static_cast<int>(GetLastError()));
    return 0;
  }
  std::string block(cb, '\0');
  if (!GetFileVersionInfoW(pszFile, 0, cb, block.data())) {
    DebugPrint("GetFileVersionInfo() failed. error = %d\n", static_cast<int>(GetLastError()));
    return 0;
  }
  LPVOID pValue = nullptr;
  UINT cbValue = 0;
  if (!VerQueryValueW(block.data(), u"\\", &pValue, &cbValue) || !pValue || cbValue < sizeof(VS_FIXEDFILEINFO)) {
    DebugPrint("VerQueryValue() failed. error = %d\n", static_cast<int>(GetLastError()));
    return 0;
  }
  const auto* pInfo = static_cast<const VS_FIXEDFILEINFO*>(pValue);
  return (static_cast<ULONGLONG>(pInfo->dwFileVersionMS) << 32) | pInfo->dwFileVersionLS;
}

LPSTR CModuleMgr::StrCopyA(LPSTR pszDest, LPCSTR pszSrc) {
  if (pszDest) std::strcpy(pszDest, pszSrc ? pszSrc : "");
  return pszDest;
}

LPWSTR CModuleMgr::StrCopyW(LPWSTR pszDest, LPCWSTR pszSrc) {
  if (pszDest) {
    const size_t n = zv::StrLen(pszSrc);
    if (n) std::memcpy(pszDest, pszSrc, n * sizeof(WCHAR));
    pszDest[n] = 0;
  }
  return pszDest;
}

LPSTR CModuleMgr::CopyString(LPSTR pszDest, LPCWSTR pszSrc, bool bConvert) {
  if (!pszDest) return pszDest;
  pszDest[0] = 0;
  if (!pszSrc) return pszDest;
  if (bConvert) {
    const int n = WideCharToMultiByte(CP_ACP, 0, pszSrc, -1, pszDest, kMaxConvertUnits, nullptr, nullptr);
    if (n <= 0) {
      DebugPrint("CModuleMgr::CopyString(): Error - Could not convert the string!\n");
      pszDest[0] = 0;
    }
    pszDest[kMaxConvertUnits - 1 < n ? kMaxConvertUnits - 1 : (n > 0 ? n - 1 : 0)] = 0;
    return pszDest;
  }
  size_t i = 0;
  for (; pszSrc[i]; ++i) pszDest[i] = static_cast<char>(pszSrc[i] & 0xFF);
  pszDest[i] = 0;
  return pszDest;
}

LPWSTR CModuleMgr::CopyString(LPWSTR pszDest, LPCSTR pszSrc, bool bConvert) {
  if (!pszDest) return pszDest;
  pszDest[0] = 0;
  if (!pszSrc) return pszDest;
  if (bConvert) {
    const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, pszSrc, -1, pszDest, kMaxConvertUnits);
    if (n <= 0) {
      DebugPrint("CModuleMgr::CopyString(): Error - Could not convert the string!\n");
      pszDest[0] = 0;
    }
    pszDest[kMaxConvertUnits - 1 < n ? kMaxConvertUnits - 1 : (n > 0 ? n - 1 : 0)] = 0;
    return pszDest;
  }
  size_t i = 0;
  for (; pszSrc[i]; ++i) pszDest[i] = static_cast<unsigned char>(pszSrc[i]);
  pszDest[i] = 0;
  return pszDest;
}

bool CModuleMgr::ExtractFileName(LPCWSTR pszPath, LPWSTR pszDest, DWORD cchDest) {
  if (!pszDest || cchDest == 0) return false;
  zv::StrCopy(pszDest, cchDest, FileNamePart(zv::U16(pszPath)));
  return true;
}

// ---------------------------------------------------------------------------
// Dependent files and module names

bool CModuleMgr::EnvRegReadDependentFiles() {
  ZV_TRACE_SCOPE("CModuleMgr::EnvRegReadDependentFiles()");
  const DRIVER_INFO_3W* pInfo = GetDriverInfo3W();
  if (!pInfo) {
    DebugPrint(" *** GetDriverInfo(3) call returned dwSize == 0!\n");
    return true;
  }
  ExtractFileName(pInfo->pConfigFile, m_dependentFiles[0], kDependentFileChars);
  ExtractFileName(pInfo->pDriverPath, m_dependentFiles[1], kDependentFileChars);
  size_t next = 2;
  for (LPCWSTR p = pInfo->pDependentFiles; p && *p; p += zv::StrLen(p) + 1) {
    const std::u16string_view file(p);
    if (file.size() < 3) continue;
    const std::u16string_view ending = file.substr(file.size() - 3);
    WCHAR* pszWide = nullptr;
    char* pszNarrow = nullptr;
    if (zv::EqualsI(ending, u"XMU")) {
      pszWide = m_szXmuFileW;
      pszNarrow = m_szXmuFileA;
    } else if (zv::EqualsI(ending, u"BIN")) {
      pszWide = m_szBinFileW;
      pszNarrow = m_szBinFileA;
    } else if (zv::EqualsI(ending, u"MDU")) {
      pszWide = m_szMduFileW;
      pszNarrow = m_szMduFileA;
    } else if (zv::EqualsI(ending, u"DAT")) {
      pszWide = m_szDatFileW;
      pszNarrow = m_szDatFileA;
    } else if (zv::EqualsI(ending, u"DLL")) {
      if (next < kDependentFileSlots) ExtractFileName(p, m_dependentFiles[next++], kDependentFileChars);
      continue;
    } else {
      continue;
    }
    ExtractFileName(p, pszWide, kDependentFileChars);
    CopyString(pszNarrow, pszWide, false);
  }
  return true;
}

bool CModuleMgr::GetDLLNameFromEnvRegistry(LPCWSTR pszPattern, LPWSTR pszDest, DWORD cchDest) {
  ZV_TRACE_SCOPE("CModuleMgr::GetDLLNameFromEnvRegistry(Wide)");
  if (!pszDest || cchDest == 0) return false;
  if (!m_dependentFiles[0][0] && !EnvRegReadDependentFiles()) {
    DebugPrint(" *** EnvRegReadDependentFiles() returned an error!!!\n");
    return false;
  }
  pszDest[0] = 0;
  const std::u16string pattern = zv::U16(pszPattern);
  const std::u16string_view head = std::u16string_view(pattern).substr(0, 4);
  auto findEntry = [this](std::u16string_view prefix) -> LPCWSTR {
    if (prefix.size() < 4) return nullptr;
    for (const auto& entry : m_dependentFiles)
      if (entry[0] && StartsWithI(entry, prefix)) return entry;
    return nullptr;
  };

  std::u16string result;
  if (LPCWSTR pszFound = findEntry(head)) {
    result = pszFound;
  } else {
    const std::u16string config = m_dependentFiles[0];
    bool bDone = false;
    if (config.size() >= 4 && (StartsWithI(pattern, u"VQRG") || StartsWithI(pattern, u"VQSW"))) {
      std::u16string candidate = config;
      candidate.replace(2, 2, StartsWithI(pattern, u"VQRG") ? u"RF" : u"SP");
      if (LPCWSTR pszFound = findEntry(std::u16string_view(candidate).substr(0, 4))) {
        result = pszFound;
        bDone = true;
      }
    }
    if (!bDone) {
      if (pattern.find(u"%s") != std::u16string::npos && config.size() >= 4 && head.size() == 4) {
        result = std::u16string(head) + config.substr(4);
      } else {
        result = pattern;
      }
    }
  }
  zv::StrCopy(pszDest, cchDest, result);
  return true;
}

bool CModuleMgr::GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) {
  ZV_TRACE_SCOPE("CModuleMgr::GetDLLNameFromEnvRegistry()");
  if (!pszDest || cchDest == 0) return false;
  WCHAR szPattern[kModuleMgrNameChars] = {};
  WCHAR szResult[kModuleMgrNameChars] = {};
  if (pszPattern) zv::StrCopy(szPattern, kModuleMgrNameChars, zv::MultiByteToU16(CP_ACP, pszPattern));
  const bool bOk = GetDLLNameFromEnvRegistry(szPattern, szResult, kModuleMgrNameChars);
  const std::string narrow = zv::U16ToMultiByte(CP_ACP, zv::U16(szResult));
  const size_t n = narrow.size() < cchDest - 1 ? narrow.size() : cchDest - 1;
  std::memcpy(pszDest, narrow.data(), n);
  pszDest[n] = 0;
  return bOk;
}

LPCWSTR CModuleMgr::GetModNameW(LPCWSTR pszPattern) {
  ZV_TRACE_SCOPE("CModuleMgr::GetModNameW");
  WCHAR szHead[5] = {};
  zv::StrCopy(szHead, 5, pszPattern);
  WCHAR szResult[kModuleMgrNameChars] = {};
  GetDLLNameFromEnvRegistry(szHead, szResult, kModuleMgrNameChars);
  zv::StrCopy(m_szModNameW, kModuleMgrNameChars, szResult);
  return m_szModNameW;
}

LPCSTR CModuleMgr::GetModNameA(LPCSTR pszPattern) {
  ZV_TRACE_SCOPE("CModuleMgr::GetModNameA");
  char szHead[5] = {};
  if (pszPattern) std::strncpy(szHead, pszPattern, 4);
  char szResult[kModuleMgrNameChars] = {};
  GetDLLNameFromEnvRegistry(szHead, szResult, kModuleMgrNameChars);
  std::memcpy(m_szModNameA, szResult, sizeof(m_szModNameA));
  return m_szModNameA;
}

LPCWSTR CModuleMgr::GetModuleFileTagW() {
  ZV_TRACE_SCOPE("CModuleMgr::GetModuleFileTagW");
  if (m_szFileTag[0]) return m_szFileTag;
  const DRIVER_INFO_2W* pInfo = GetDriverInfo2W();
  if (!pInfo) return nullptr;
  const std::u16string path = zv::U16(pInfo->pConfigFile);
  if (path.size() > 4) {
    std::u16string_view name = FileNamePart(path);
    if (name.size() > 4) {
      std::u16string_view tag = name.substr(4);
      tag = tag.substr(0, tag.find(u'.'));
      zv::StrCopy(m_szFileTag, 32, tag);
    }
  }
  return m_szFileTag;
}

#define ZV_DEPENDENT_NAME(Fn, Type, member)   \
  Type CModuleMgr::Fn() {                      \
    if (!member[0]) EnvRegReadDependentFiles(); \
    return member;                             \
  }
ZV_DEPENDENT_NAME(GetBinFileNameW, LPCWSTR, m_szBinFileW)
ZV_DEPENDENT_NAME(GetMduFileNameW, LPCWSTR, m_szMduFileW)
ZV_DEPENDENT_NAME(GetDatFileNameW, LPCWSTR, m_szDatFileW)
ZV_DEPENDENT_NAME(GetBinFileNameA, LPCSTR, m_szBinFileA)
ZV_DEPENDENT_NAME(GetMduFileNameA, LPCSTR, m_szMduFileA)
ZV_DEPENDENT_NAME(GetDatFileNameA, LPCSTR, m_szDatFileA)
ZV_DEPENDENT_NAME(GetXmuFileNameA, LPCSTR, m_szXmuFileA)
#undef ZV_DEPENDENT_NAME

// ---------------------------------------------------------------------------
// Model data

bool CModuleMgr::LoadModelData() {
  ZV_TRACE_SCOPE("CModuleMgr::LoadModelData()");
  std::free(m_pModelData);
  m_pModelData = nullptr;
  m_pModelHeader = nullptr;
  m_cbModelData = 0;
  if (!InitDInfo3Struct()) return false;
  const std::u16string path = zv::U16(m_pDInfo2->pDataFile);
  FreeDInfo2();

  if (zv::ToUpper(path).find(u".XML") != std::u16string::npos) {
    std::u16string folder;
    if (!GetModelCacheFolder(&folder)) folder.clear();
    CModelDataImage image;
    if (!LoadModelDataCached(folder, path.c_str(), CompileXMLModelFile, &image, MODEL_CACHE_OWNER_MODULEMGR,
                             nullptr) ||
        image.IsEmpty())
      return false;
    DWORD cb = 0;
    m_pModelData = image.Detach(&cb);
    m_cbModelData = cb;
  } else {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DebugPrint("CModuleMgr::LoadModelData - Failed to CREATE data to file : (%d)\n",
                 static_cast<int>(GetLastError()));
      return false;
    }
    char lang[kLangHeaderLength] = {};
    DWORD cbRead = 0;
    ReadFile(h, lang, kLangHeaderLength, &cbRead, nullptr);
    const DWORD dwStart = (cbRead == kLangHeaderLength && std::memcmp(lang, kLangHeader, kLangHeaderLength) == 0)
                              ? kRecordsAfterLang
                              : kRecordsPlain;
    LARGE_INTEGER size{};
    bool bOk = GetFileSizeEx(h, &size) && size.QuadPart > dwStart && size.QuadPart - dwStart <= kMaxModelData;
    if (bOk) {
      const DWORD cbData = static_cast<DWORD>(size.QuadPart - dwStart);
      m_pModelData = static_cast<BYTE*>(std::malloc(cbData));
      bOk = m_pModelData && SetFilePointer(h, static_cast<LONG>(dwStart), nullptr, FILE_BEGIN) == dwStart &&
            ReadFile(h, m_pModelData, cbData, &cbRead, nullptr) && cbRead == cbData;
      if (bOk) m_cbModelData = cbData;
    }
    CloseHandle(h);
    if (!bOk) {
      std::free(m_pModelData);
      m_pModelData = nullptr;
      m_cbModelData = 0;
      return false;
    }
  }
  m_pModelHeader = FindModelRecord(1, 0);
  return m_pModelHeader != nullptr;
}

const BYTE* CModuleMgr::FindModelRecord(WORD wType, WORD wIndex) const {
  if (!m_pModelData) return nullptr;
  DWORD offset = 0;
  while (m_cbModelData - offset >= 12) {
    const BYTE* p = m_pModelData + offset;
    WORD type = 0;
    WORD index = 0;
    DWORD length = 0;
    DWORD tag = 0;
    std::memcpy(&type, p, 2);
    std::memcpy(&index, p + 2, 2);
    std::memcpy(&length, p + 4, 4);
    std::memcpy(&tag, p + 8, 4);
    if (tag != kModelRecordTag || length < 12 || length > m_cbModelData - offset) return nullptr;
    if (type == wType && index == wIndex) return p;
    offset += length;
  }
  return nullptr;
}

bool CModuleMgr::IsPdlSupported(WORD wPdlId) {
  if (!m_pModelHeader) return false;
  DWORD length = 0;
  std::memcpy(&length, m_pModelHeader + 4, 4);
  if (length >= kHeaderPdlCountOffset + 2) {
    WORD count = 0;
    std::memcpy(&count, m_pModelHeader + kHeaderPdlCountOffset, 2);
    for (WORD i = 0; i < count; ++i) {
      const size_t at = kHeaderPdlListOffset + 2u * i;
      if (at + 2 > length) break;
      WORD id = 0;
      std::memcpy(&id, m_pModelHeader + at, 2);
      if (id == wPdlId) return true;
    }
  }
  return wPdlId == kAlwaysSupportedPdl;
}
