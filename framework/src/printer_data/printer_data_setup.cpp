// CPrinterData: construction steps, set-up and identity.
//
// Setup and JtSetup bind the object to one printer, by handle or by name.
// They fix the driver folder, the printer name (given, or from the printer
// information), the full printer name (the name of the printer information,
// under which its registry paths are built), the connection name of a
// connection and the driver name. The other operations here answer who the
// object is bound to: rendering side, client or server, help file and code
// page.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/language_code_page.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

constexpr std::u16string_view kClientSideMark = u"\\\\CSR|";
constexpr std::u16string_view kServerSideMark = u"\\\\SSR|";
// A rendering connection's level-4 server name is the mark followed by the
// server's name.
constexpr size_t kRenderingMarkLength = 6;
constexpr char16_t kClientSideProvider[] = u"Client Side Rendering Print Provider";
constexpr char16_t kServerSideProvider[] = u"Server Side Rendering Print Provider";

constexpr char16_t kGenericHelpJt[] = u"VQJTGEN.HLP";
constexpr char16_t kGenericHelp[] = u"VQGEN.HLP";

// Help-file records (model-data section 20): the file name as 32 wide
// characters at offset 12, the locale id at offset 76.
constexpr WORD kHelpFileSection = 20;
constexpr DWORD kHelpNameOffset = 12;
constexpr size_t kHelpNameChars = 32;
constexpr DWORD kHelpLocaleOffset = 76;
constexpr WORD kLocaleJapanese = 1041;
constexpr WORD kLocaleEnglish = 1033;

std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

bool Contains(std::u16string_view hay, std::u16string_view needle) { return zv::Find(hay, needle) != std::u16string_view::npos; }

std::string Narrow(std::u16string_view s) { return zv::U16ToMultiByte(CP_ACP, s); }

int HandleNumber(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

// Copies a name into a member buffer; false (the buffer left empty) when it
// does not fit.
template <size_t N>
bool StoreName(WCHAR (&dst)[N], std::u16string_view src) {
  if (src.size() >= N) {
    dst[0] = u'\0';
    return false;
  }
  zv::StrCopy(dst, N, src);
  return true;
}

std::u16string LowerExecutablePath(std::u16string path) {
  return zv::ToLower(path);
}

// The ANSI code pages that the object keeps for its string conversions;
// with any other one strings are widened byte by byte.
bool IsKeptCodePage(UINT cp) {
  switch (cp) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1256:
    case 1255:
    case 1250:
    case 1254:
    case 874:
    case 1253:
    case 1251:
      return true;
    default:
      return false;
  }
}

WORD HelpLocaleOfLanguage(BYTE lang) {
  switch (lang) {
    case 7:
      return 1031;
    case 10:
      return 3082;
    case 12:
      return 1036;
    case 16:
      return 1040;
    case 17:
      return 1041;
    case 18:
      return 1042;
    case 19:
      return 1043;
    case 22:
      return 2070;
    case 25:
      return 1049;
    case 192:
      return 2052;
    case 193:
      return 1028;
    default:
      return kLocaleEnglish;
  }
}

// The file name of a help-file record (at most 32 characters, terminated
// or not); empty when the record is too short or the name is no plain file
// name (help files live in the driver folder).
std::u16string HelpRecordName(const ModelDataRecord* pRecord) {
  std::u16string name;
  if (!pRecord || pRecord->dwLength < kHelpNameOffset + kHelpNameChars * sizeof(WCHAR)) return name;
  const BYTE* p = reinterpret_cast<const BYTE*>(pRecord) + kHelpNameOffset;
  for (size_t i = 0; i < kHelpNameChars; ++i) {
    WCHAR c = static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8));
    if (c == u'\0') break;
    name.push_back(c);
  }
  if (name.find_first_of(u"\\/:") != std::u16string::npos || name == u"." || name == u"..") name.clear();
  return name;
}

// The compiled help file of a record in its Japanese and fallback form: the
// two characters before ".chm" or ".CHM" become "84" and the extension
// ".CHM". False when the name has no such extension or nothing to replace
// before it.
bool RewriteCompiledHelpName(std::u16string* pName) {
  constexpr size_t kExt = 4;
  std::u16string& name = *pName;
  if (name.size() < kExt + 2) return false;
  std::u16string_view ext = std::u16string_view(name).substr(name.size() - kExt);
  if (ext != u".chm" && ext != u".CHM") return false;
  name.replace(name.size() - kExt - 2, kExt + 2, u"84.CHM");
  return true;
}

}  // namespace

namespace zv::fw {

// Languages whose user-interface language the setup record may not
// override.
bool IsFixedUiLanguage(BYTE lang) {
  switch (lang) {
    case 1:
    case 8:
    case 13:
    case 17:
    case 18:
    case 25:
    case 30:
    case 42:
    case 192:
    case 193:
      return true;
    default:
      return false;
  }
}

UINT CodePageOfLanguage(BYTE lang) {
  switch (lang) {
    case 1:
    case 41:
      return 1256;
    case 2:
    case 25:
      return 1251;
    case 3:
      return 1252;
    case 5:
    case 14:
    case 21:
    case 24:
      return 1250;
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 19:
    case 20:
    case 22:
    case 29:
      return 1252;
    case 8:
      return 1253;
    case 13:
      return 1255;
    case 17:
      return 932;
    case 18:
      return 949;
    case 27:
      return 852;
    case 30:
      return 874;
    case 31:
      return 1254;
    case 39:
      return 1257;
    case 42:
      return 1258;
    case 192:
      return 936;
    case 193:
      return 950;
    default:
      return GetACP();
  }
}

}  // namespace zv::fw

// ---- Construction and destruction --------------------------------------------

bool CPrinterData::InitIdentity() {
  UINT acp = GetACP();
  if (IsKeptCodePage(acp)) m_uCodePage = acp;

  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  m_bWinNT = GetVersionExW(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
  if (m_bWinNT) {
    // A bare name is looked up in the system folder only.
    m_hClusApi = LoadLibraryW(u"ClusApi.dll");
    if (m_hClusApi) {
      m_bClusterServer = IsOsW2k3ClusterServer();
      if (m_bClusterServer) BuildClusterKeyPath();
    }
  }

  WCHAR szImage[MAX_PATH] = {};
  DWORD cch = GetModuleFileNameW(nullptr, szImage, MAX_PATH);
  std::u16string path = LowerExecutablePath(std::u16string(szImage, cch < MAX_PATH ? cch : MAX_PATH - 1));
  DebugPrint("XXXXXXXXXXX 1 - %s\n", Narrow(path).c_str());
  // A process that prints on behalf of another: take the application that
  // owns the focus window instead.
  if (Contains(path, u"spoolsv") || Contains(path, u"splwow") || Contains(path, u"dllhost"))
    path = LowerExecutablePath(zv::process::ForegroundImagePath());
  if (!StoreName(m_szProcessPath, path)) DebugPrint("  *** process path too long\n");
  DebugPrint("XXXXXXXXXXX 2 - %s\n", Narrow(m_szProcessPath).c_str());

  zv::StrCopy(m_szApplicationName, MAX_PATH, m_szProcessPath);
  DebugPrintW(u"Specific Application check XXXXXXXXXXX 2-1 - %s\n", m_szApplicationName);
  std::u16string_view process(m_szProcessPath);
  if (Contains(process, u"acrord32.exe")) m_szApplicationName[0] = u'\0';
  if (Contains(process, u"excel.exe")) {
    m_bExcel = 1;
    m_szApplicationName[0] = u'\0';
  }
  if (Contains(process, u"powerpnt.exe")) {
    m_bPowerPoint = 1;
    m_szApplicationName[0] = u'\0';
  }
  return true;
}

void CPrinterData::ReleaseIdentity() {
  if ((m_dwState & kStateOwnPrinterHandle) && HasValidPrinterHandle()) ClosePrinter(m_hPrinter);
  m_dwState &= ~kStateOwnPrinterHandle;
  if (m_hOwnHandle) ClosePrinter(m_hOwnHandle);
  m_hOwnHandle = nullptr;
  if (m_hClusApi) FreeLibrary(m_hClusApi);
  m_hClusApi = nullptr;
}

bool CPrinterData::BuildClusterKeyPath() {
  std::u16string path = u"Cluster\\Resources\\";
  path += m_szSpoolerResourceId;
  path += u"\\Parameters\\Printers\\";
  StoreName(m_szClusterKeyPath, path);
  return true;
}

// ---- Set-up --------------------------------------------------------------------

bool CPrinterData::StoreSetupArguments(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess,
                                       bool bPermission, void* pOwner, bool bLast, const char* pszCaller) {
  if (!bPermission) m_dwState |= kStateNoPermission;
  if (!StoreName(m_szPrinterName, View(pszPrinterName))) {
    DebugPrint("  *** %s: Error - printer name too long\n", pszCaller);
    return false;
  }
  m_hPrinter = hPrinter;
  m_pOwnerObject = pOwner;
  m_nPlatform = nPlatform;
  m_dwState = bAccess ? (m_dwState | kStateAccess) : (m_dwState & ~kStateAccess);
  m_dwState = bPermission ? (m_dwState | kStateWritePermission) : (m_dwState & ~kStateWritePermission);
  m_dwState = bLast ? (m_dwState | kStateLastFlag) : (m_dwState & ~kStateLastFlag);
  return true;
}

bool CPrinterData::ChooseDriverDirectory(INT nPlatform, bool bJtSetup) {
  const char16_t* pszSuffix = nullptr;
  switch (nPlatform) {
    case kPlatformX86:
      pszSuffix = u"\\spool\\drivers\\w32x86\\2\\";
      break;
    case kPlatformX64:
      pszSuffix = u"\\spool\\drivers\\x64\\3\\";
      break;
    default:
      DebugPrint(bJtSetup ? " *** CPrinterData::Setup(): Error - Invalid Platform perameter!\n"
                          : "  *** CPrinterData::Setup(): Error - Invalid Platform perameter!\n");
      return false;
  }

  if (!m_bClusterServer) {
    WCHAR szSystem[MAX_PATH] = {};
    UINT cch = GetSystemDirectoryW(szSystem, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH) return false;
    return StoreName(m_szDriverDirectory, std::u16string(szSystem) + pszSuffix);
  }

  // On a cluster server the driver lives in the cluster's spool folder.
  const auto* pInfo3 = reinterpret_cast<const DRIVER_INFO_3W*>(GetDriverInfoW(3));
  if (!pInfo3) {
    DebugPrint(bJtSetup ? " *** CLUS1 CPrinterData::JtSetup(): Error! GetPrinterDriver() failed, error# %d\n"
                        : "  *** CPrinterData::Setup(): Error! GetPrinterDriver() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  StoreName(m_wszDriverCoreFilePath, View(pInfo3->pDriverPath));
  DebugPrintW(bJtSetup ? u"CLUS1: CPrinterData, m_wszDriverCoreFilePath: %s"
                       : u"CLUS1: CPrinterData::Setup, m_wszDriverCoreFilePath: %s",
              m_wszDriverCoreFilePath);
  GetPrintSpoolerResourceID();
  GetW2k3ClusterDriverPath();
  return StoreName(m_szDriverDirectory, std::u16string(m_szClusterDriverPath) + u"\\x64\\3\\");
}

// The connection name of the full printer name: \\server\printer of a
// rendering connection as the provider stores it, or the full name itself.
void CPrinterData::TakeConnectionName() {
  std::u16string_view full(m_szFullPrinterName);
  const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfoW(4));
  std::u16string_view server = pInfo4 ? View(pInfo4->pServerName) : std::u16string_view();

  const char16_t* pszProvider = nullptr;
  if (Contains(full, kClientSideMark) && server.size() > kRenderingMarkLength) {
    m_nRenderingSide = 1;
    pszProvider = kClientSideProvider;
  } else if (Contains(full, kServerSideMark) && server.size() > kRenderingMarkLength) {
    m_nRenderingSide = 2;
    pszProvider = kServerSideProvider;
  }
  if (pszProvider) {
    std::u16string serverName(server.substr(kRenderingMarkLength));
    size_t brace = full.find(u'{');
    std::u16string printerKey(brace == std::u16string_view::npos ? std::u16string_view() : full.substr(brace));
    std::u16string keyPath = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\";
    keyPath += pszProvider;
    keyPath += u"\\Servers\\" + serverName + u"\\Printers\\" + printerKey + u"\\DsSpooler";

    WCHAR szShared[MAX_PATH] = {};
    bool bRead = false;
    HKEY hKey = nullptr;
    if (!printerKey.empty() && RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
      DWORD type = 0;
      DWORD cb = sizeof(szShared) - sizeof(WCHAR);
      bRead = RegQueryValueExW(hKey, u"printerName", nullptr, &type, reinterpret_cast<BYTE*>(szShared), &cb) ==
                  ERROR_SUCCESS &&
              type == REG_SZ && szShared[0] != u'\0';
      RegCloseKey(hKey);
    }
    // Without the stored name the full name is the best connection name
    // there is.
    if (bRead && StoreName(m_szConnectionName, u"\\\\" + serverName + u"\\" + szShared)) return;
    DebugPrintW(u"  *** no shared name of the rendering connection %s\n", m_szFullPrinterName);
  }
  zv::StrCopy(m_szConnectionName, MAX_PATH, m_szFullPrinterName);
}

bool CPrinterData::SetupBody(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess,
                             bool bPermission, void* pOwner, bool bLast) {
  ZV_TRACE_SCOPE("CPrinterData::Setup()");
  DebugPrintW(u"CPrinterData::Setup(): PrinterName = %s, Handle = %d, Access = %d\n",
              pszPrinterName ? pszPrinterName : u"", HandleNumber(hPrinter), bAccess ? 1 : 0);
  if (!hPrinter && !pszPrinterName) {
    DebugPrint("  *** CPrinterData::Setup(): Error! Both hSetPrinter and szSetPrinterName are NULL\n");
    return false;
  }
  if (!StoreSetupArguments(hPrinter, pszPrinterName, nPlatform, bAccess, bPermission, pOwner, bLast,
                           "CPrinterData::Setup()"))
    return false;
  if (!ChooseDriverDirectory(nPlatform, false)) return false;

  const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfoW(4));
  if (!pInfo4) {
    DebugPrint("CPrinterData::Setup(): Error! GetPrinterInfo4W() failed, error #%d\n", static_cast<int>(GetLastError()));
    return false;
  }
  if (!pszPrinterName) StoreName(m_szPrinterName, View(pInfo4->pPrinterName));

  if (!StoreName(m_szFullPrinterName, View(pInfo4->pPrinterName)) || m_szFullPrinterName[0] == u'\0') {
    m_szFullPrinterName[0] = u'\0';
    m_szConnectionName[0] = u'\0';
  } else if (m_szConnectionName[0] == u'\0') {
    TakeConnectionName();
  }

  const auto* pDriver1 = reinterpret_cast<const DRIVER_INFO_1W*>(GetDriverInfoW(1));
  if (!pDriver1) {
    DebugPrint("CPrinterData::Setup() - GetDriverInfo(1): Error! GetPrinterDriver() failed, error =  %d\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  StoreName(m_szDriverName, View(pDriver1->pName));
  return true;
}

bool CPrinterData::JtSetupBody(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess,
                               bool bPermission, void* pOwner, bool bLast) {
  ZV_TRACE_SCOPE("CPrinterData::JtSetup()");
  DebugPrintW(u"CPrinterData::Setup(): PrinterName = %s, Handle = %d, Access = %d\n",
              pszPrinterName ? pszPrinterName : u"", HandleNumber(hPrinter), bAccess ? 1 : 0);
  if (nPlatform != kPlatformX86 && nPlatform != kPlatformX64) {
    DebugPrint(" *** CPrinterData::Setup(): Error - Invalid Platform perameter!\n");
    return false;
  }
  if (!hPrinter && !pszPrinterName) {
    DebugPrint(" *** CPrinterData::JtSetup(): Error! Both hSetPrinter and szSetPrinterName are NULL\n");
    return false;
  }
  if (pszPrinterName) {
    DebugPrintW(u"Printer name from API = %s\n", pszPrinterName);
    if (!StoreName(m_szApiPrinterName, View(pszPrinterName))) return false;
  }
  if (!StoreSetupArguments(hPrinter, pszPrinterName, nPlatform, bAccess, bPermission, pOwner, bLast,
                           "CPrinterData::JtSetup()"))
    return false;
  if (!ChooseDriverDirectory(nPlatform, true)) return false;

  const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfoW(4));
  if (!pInfo4) {
    DebugPrint("  *** CPrinterData::JtSetup(): Error! GetPrinterInfo() failed: error #%d\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  if (StoreName(m_szFullPrinterName, View(pInfo4->pPrinterName)) && m_szFullPrinterName[0] != u'\0') {
    zv::StrCopy(m_szPrinterName, MAX_PATH, m_szFullPrinterName);
    DebugPrintW(u"CPrinterData::JtSetup() - m_szFullPrinterName = %s\n", m_szFullPrinterName);
  } else {
    DebugPrint("  *** CPrinterData::JtSetup() - no printer name!!!\n");
    m_szFullPrinterName[0] = u'\0';
    m_szPrinterName[0] = u'\0';
  }
  m_szDriverName[0] = u'\0';
  return true;
}

// ---- Identity ----------------------------------------------------------------------

bool CPrinterData::IsNoPermission() { return (m_dwState & kStateNoPermission) != 0; }

bool CPrinterData::HasWritePermission() { return (m_dwState & kStateWritePermission) != 0; }

LPCWSTR CPrinterData::GetDriverDirectory() { return m_szDriverDirectory; }

LPCWSTR CPrinterData::GetDriverName() { return m_szDriverName; }

HANDLE CPrinterData::GetPrinterHandle() { return m_hPrinter; }

LPCWSTR CPrinterData::GetPrinterName() { return m_szPrinterName; }

LPCWSTR CPrinterData::GetFullPrinterName() { return m_szFullPrinterName; }

LPCWSTR CPrinterData::GetConnectionName() { return m_szConnectionName; }

INT CPrinterData::GetPlatform() { return m_nPlatform; }

void* CPrinterData::GetOwnerObject() { return m_pOwnerObject; }

HMODULE CPrinterData::GetResourceModule() { return m_hResourceModule; }

void CPrinterData::SetDialogMode(INT nMode) { m_nDialogMode = nMode; }

INT CPrinterData::GetDialogMode() { return m_nDialogMode; }

LPCWSTR CPrinterData::GetModuleFileNameOfProcess() { return m_szProcessPath; }

BYTE CPrinterData::IsExcelProcess() { return m_bExcel; }

LPCWSTR CPrinterData::GetApplicationName() { return m_szApplicationName; }

void CPrinterData::SetPrinterHandle(HANDLE hPrinter) {
  if (hPrinter == m_hPrinter) return;
  // A handle the object opened itself would otherwise stay open for good.
  if ((m_dwState & kStateOwnPrinterHandle) && HasValidPrinterHandle()) ClosePrinter(m_hPrinter);
  m_dwState &= ~kStateOwnPrinterHandle;
  m_hPrinter = hPrinter;
}

INT CPrinterData::GetRenderingSide() {
  if (m_nRenderingSide != -1) return m_nRenderingSide;
  if (m_szFullPrinterName[0] == u'\0') {
    const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(GetPrinterInfoW(2));
    if (!pInfo2 || !StoreName(m_szFullPrinterName, View(pInfo2->pPrinterName))) return -1;
  }
  std::u16string_view full(m_szFullPrinterName);
  m_nRenderingSide = Contains(full, kClientSideMark) ? 1 : Contains(full, kServerSideMark) ? 2 : 0;
  return m_nRenderingSide;
}

bool CPrinterData::IsThisClient() {
  if (m_nIsClient != -1) return m_nIsClient == 1;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE hPrinter = nullptr;
  BOOL bOpened = OpenPrinterW(m_szFullPrinterName, &hPrinter, &defaults);
  if (!bOpened) {
    DWORD dwError = GetLastError();
    DebugPrintW(u"CPrinterData::IsThisClient() - OpenPrinter() error = %d, printer name = %s\n",
                static_cast<int>(dwError), m_szFullPrinterName);
    if (dwError == ERROR_INVALID_PRINTER_NAME) {
      DebugPrintW(u"CPrinterData::IsThisClient() - try again with a different printer name = %s\n", m_szPrinterName);
      bOpened = OpenPrinterW(m_szPrinterName, &hPrinter, &defaults);
      if (!bOpened)
        DebugPrint("CPrinterData::IsThisClient() - error = %d\n", static_cast<int>(GetLastError()));
    }
  }
  if (bOpened && hPrinter) ClosePrinter(hPrinter);
  m_nIsClient = bOpened ? 0 : 1;
  DebugPrint("CPrinterData::IsThisClient() m_nIsClient = %s\n", m_nIsClient ? "YES" : "NO");
  return m_nIsClient == 1;
}

bool CPrinterData::IsWinVistaOrLater() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  return GetVersionExW(&v) && v.dwMajorVersion > 5;
}

// ---- Help file and code page -------------------------------------------------

bool CPrinterData::SelectHelpFile(WORD wLanguage) {
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pHeader) {
    zv::StrCopy(m_szHelpFile, MAX_PATH, kGenericHelpJt);
    return false;
  }

  if (ModelHeader(pHeader).Has(model_header::kLocalisedHelpFiles)) {
    const WORD wLocale = HelpLocaleOfLanguage(LOBYTE(wLanguage));
    const INT nCount = GetMDRecordCount(kHelpFileSection);
    for (INT i = 0; i < nCount; ++i) {
      const ModelDataRecord* pRecord = GetMDRecord(kHelpFileSection, static_cast<WORD>(i));
      if (!pRecord || ReadMDField<WORD>(pRecord, kHelpLocaleOffset) != wLocale) continue;
      std::u16string name = HelpRecordName(pRecord);
      if (name.empty()) continue;
      if (wLocale == kLocaleJapanese && !RewriteCompiledHelpName(&name)) return false;
      zv::StrCopy(m_szHelpFile, MAX_PATH, name);
      if (zv::fw::CanReadFile(std::u16string(m_szDriverDirectory) + name)) return true;
      break;
    }
    // The English help file is there on every model that has help files.
    for (INT i = 0; i < nCount; ++i) {
      const ModelDataRecord* pRecord = GetMDRecord(kHelpFileSection, static_cast<WORD>(i));
      if (!pRecord || ReadMDField<WORD>(pRecord, kHelpLocaleOffset) != kLocaleEnglish) continue;
      std::u16string name = HelpRecordName(pRecord);
      if (name.empty() || !RewriteCompiledHelpName(&name)) break;
      zv::StrCopy(m_szHelpFile, MAX_PATH, name);
      return true;
    }
  }

  const DWORD dwBrand = ModelHeader(pHeader).DeviceClassNibble();
  zv::StrCopy(m_szHelpFile, MAX_PATH, dwBrand == 1 ? kGenericHelpJt : kGenericHelp);
  return false;
}

LPCWSTR CPrinterData::GetHelpFileName() {
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  WORD wLanguage = (pSetup && pSetup->bUserSetChange) ? LOWORD(pSetup->dwUserLangID) : GetLanguageId();
  SelectHelpFile(wLanguage);
  return m_szHelpFile;
}

bool CPrinterData::GetHelpFilePath(LPSTR pszPath, DWORD cbPath) {
  if (!pszPath || cbPath == 0) return false;
  pszPath[0] = '\0';
  LPCWSTR pszName = GetHelpFileName();
  const std::string path = zv::U16ToMultiByte(CP_ACP, std::u16string(m_szDriverDirectory) + (pszName ? pszName : u""));
  if (path.size() >= cbPath) return false;
  std::memcpy(pszPath, path.c_str(), path.size() + 1);
  return true;
}

UINT CPrinterData::GetCodePage() {
  BYTE bLanguage = LOBYTE(GetLanguageId());
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (zv::fw::IsFixedUiLanguage(bLanguage)) {
    if (pSetup) pSetup->bUserSetChange = 0;
  } else if (pSetup && pSetup->bUserSetChange) {
    bLanguage = LOBYTE(pSetup->dwUserLangID);
  }
  return zv::fw::CodePageOfLanguage(bLanguage);
}
