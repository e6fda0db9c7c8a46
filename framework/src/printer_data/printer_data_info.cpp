// CPrinterData: printer, driver and system information.
//
// The object is the one place through which the driver asks the spooler
// about its printer and its driver: the printer and driver information
// (read once per level and kept), the printer handle with full access that
// writes of shared data need, and the form of the printer name that
// registry paths use. Also the Windows version, the screen and the
// device-font rule that the user interface and the font code ask of it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

constexpr char16_t kEnvironment[] = u"Windows x64";
constexpr char kInstalledValue[] = "Installed";

// The buffer size of the first level-9 fetch: the information with a
// DEVMODE of the driver's usual size.
constexpr DWORD kPrinterInfo9Size = 10408;

// A model of category LS: its model font file only the Japanese user
// interface uses.
constexpr BYTE kLanguageJapanese = 17;

// The model part of a driver name: the six characters after its first
// eight.
constexpr size_t kModelPartOffset = 8;
constexpr size_t kModelPartLength = 6;

int HandleNumber(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

bool StartsWith(std::u16string_view s, std::u16string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool IsPrinterInfoLevel(DWORD level) { return level == 2 || level == 4 || level == 5 || level == 8 || level == 9; }

// The port of a printer opened by name, from its level-5 information.
std::u16string PortOfPrinter(LPCWSTR pszPrinterName) {
  std::u16string port;
  HANDLE hPrinter = nullptr;
  DebugPrint("  OpenPrinterW() start...\n");
  BOOL bOpened = OpenPrinterW(pszPrinterName, &hPrinter, nullptr);
  DebugPrint("  OpenPrinterW() end.\n");
  DebugPrint("hPrinter = %d\n", HandleNumber(hPrinter));
  if (!bOpened) return port;
  DebugPrint("  GetPrinterW(5) start...\n");
  DWORD cbNeeded = 0;
  GetPrinterW(hPrinter, 5, nullptr, 0, &cbNeeded);
  if (cbNeeded >= sizeof(PRINTER_INFO_5W)) {
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbNeeded]());
    if (buffer && GetPrinterW(hPrinter, 5, buffer.get(), cbNeeded, &cbNeeded))
      port = View(reinterpret_cast<const PRINTER_INFO_5W*>(buffer.get())->pPortName);
  }
  DebugPrint("  GetPrinterW(5) end.\n");
  ClosePrinter(hPrinter);
  return port;
}

// The version GetVersionExW reports (all zero when it fails).
OSVERSIONINFOW ReportedVersion() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(&v)) v = OSVERSIONINFOW{};
  return v;
}

int DesktopDpiY() {
  HDC hdc = GetDC(nullptr);
  int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  ReleaseDC(nullptr, hdc);
  return dpi;
}

// A character that may stand in a file-name pattern inside one folder.
bool IsPlainNameChar(WCHAR c) {
  if (c < 0x20 || c > 0x7E) return false;
  return std::u16string_view(u"\\/:*?\"<>|").find(c) == std::u16string_view::npos;
}

}  // namespace

// ---- Opening the printer -----------------------------------------------------------

// Opens the printer by the object's printer name. With the access flag of
// the set-up, full access is asked first and use access second; a printer
// opened for use only leaves the object without permission to change it.
bool CPrinterData::OpenLocalPrinter() {
  return OpenLocalPrinter(m_szPrinterName[0] ? m_szPrinterName : m_szFullPrinterName);
}

// Opens the printer of the given name into the object's handle.
bool CPrinterData::OpenLocalPrinter(LPCWSTR pszName) {
  ZV_TRACE_SCOPE("CPrinterData::OpenLocalPrinter(WCHAR *pPrinterName)");
  if (!pszName || !pszName[0]) return false;
  const bool bAllAccess = (m_dwState & kStateAccess) != 0;
  DebugPrintW(u"pPrinterName = %s\n", pszName);
  DebugPrint(" CPrinterData::OpenLocalPrinter() - PRINTER_ALL_ACCESS\n");
  DebugPrintW(u"FullPrinterName = %s, m_bAllAccess = %d, m_hPrinter = %d\n", m_szPrinterName, bAllAccess ? 1 : 0,
              HandleNumber(m_hPrinter));
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // A printer that refused full access once is not asked for it again.
  if (m_fullAccess != FullAccess::kRefused) {
    if (OpenPrinterW(pszName, &hPrinter, bAllAccess ? &defaults : nullptr)) {
      if (bAllAccess && m_fullAccess == FullAccess::kNotTried) m_fullAccess = FullAccess::kGranted;
      m_hPrinter = hPrinter;
      DebugPrint("  m_hPrinter = %d\n", HandleNumber(m_hPrinter));
      return true;
    }
    if (bAllAccess && m_fullAccess == FullAccess::kNotTried) m_fullAccess = FullAccess::kRefused;
  }
  DebugPrint(" CPrinterData::OpenLocalPrinter() - PRINTER_ACCESS_USE\n");
  defaults.DesiredAccess = PRINTER_ACCESS_USE;
  if (!OpenPrinterW(pszName, &hPrinter, bAllAccess ? &defaults : nullptr)) {
    DebugPrint("CPrinterData::OpenLocalPrinter(): Error# %d - Could not open the printer\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  if (bAllAccess) m_dwState |= kStateNoPermission;
  m_hPrinter = hPrinter;
  DebugPrint("  m_hPrinter = %d\n", HandleNumber(m_hPrinter));
  return true;
}

bool CPrinterData::OpenPrinterWithName(LPCWSTR pszName) {
  ZV_TRACE_SCOPE("OpenPrinterWithName", "m_hPrinter = %d", HandleNumber(m_hPrinter));
  if (m_hPrinter) return true;
  // The entry points that open by name bind the object with access right
  // after (JtSetup): full access is asked for from the start, so that the
  // module records their first-install setup writes through this handle
  // can be written.
  m_dwState |= kStateAccess;
  const bool bOpened = OpenLocalPrinter(pszName);
  m_dwState = bOpened ? (m_dwState | kStateOwnPrinterHandle) : (m_dwState & ~kStateOwnPrinterHandle);
  return bOpened;
}

void CPrinterData::CloseLocalPrinter() {
  if ((m_dwState & kStateOwnPrinterHandle) && HasValidPrinterHandle()) {
    ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;
  }
  m_dwState &= ~kStateOwnPrinterHandle;
}

HANDLE CPrinterData::GetOwnHandle() {
  ZV_TRACE_SCOPE("CPrinterData::GetOwnHandle");
  if (m_hOwnHandle) return m_hOwnHandle;
  DebugPrintW(u"CPrinterData::GetOwnHandle PRINTER_ALL_ACCESS - PrinterName - %s, Access - %d.\n", m_szPrinterName,
              (m_dwState & kStateAccess) ? 1 : 0);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE hPrinter = nullptr;
  if (m_szPrinterName[0] && OpenPrinterW(m_szPrinterName, &hPrinter, &defaults)) {
    m_hOwnHandle = hPrinter;
    return m_hOwnHandle;
  }
  DebugPrint("CPrinterData::GetOwnHandle - no write permission!\n");
  return nullptr;
}

// ---- Printer and driver information ------------------------------------------------

bool CPrinterData::GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  ZV_TRACE_SCOPE("CPrinterData::GetPrinterInfo()");
  try {
    DebugPrint("  dwLevel = %d, m_hPrinter = %d\n", static_cast<int>(dwLevel), HandleNumber(m_hPrinter));
    if (!EnsurePrinterHandle()) return false;
    if (dwLevel == 9) {
      DebugPrint("Start GetPrinterW 9\n");
      DebugPrint("m_hPrinter = %d, dwBufferSize = %d, pdwBufferSizeRequired = %d\n", HandleNumber(m_hPrinter),
                 static_cast<int>(cbBuffer), pcbNeeded ? static_cast<int>(*pcbNeeded) : 0);
    }
    BOOL bOk = GetPrinterW(m_hPrinter, dwLevel, pBuffer, cbBuffer, pcbNeeded);
    if (!bOk && dwLevel == 9)
      DebugPrint("Error = %d, m_hPrinter = %d, dwBufferSize = %d, pdwBufferSizeRequired = %d\n",
                 static_cast<int>(GetLastError()), HandleNumber(m_hPrinter), static_cast<int>(cbBuffer),
                 pcbNeeded ? static_cast<int>(*pcbNeeded) : 0);
    return bOk != FALSE;
  } catch (...) {
    DebugPrint(" ***CPrinterData::GetPrinterInfo() Caught any exception! \n");
    return false;
  }
}

bool CPrinterData::GetDriverInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  ZV_TRACE_SCOPE("CPrinterData::GetDriverInfo()");
  if (!EnsurePrinterHandle()) return false;
  return GetPrinterDriverW(m_hPrinter, kEnvironment, dwLevel, pBuffer, cbBuffer, pcbNeeded) !=
         FALSE;
}

LPBYTE CPrinterData::GetPrinterInfoW(DWORD dwLevel) {
  ZV_TRACE_SCOPE("CPrinterData::GetPrinterInfoW()");
  DebugPrint("  dwLevel = %d\n", static_cast<int>(dwLevel));
  if (!IsPrinterInfoLevel(dwLevel)) {
    if (GetSelectionState())
      DebugPrint(" *** start caching PRINTER_INFO_%dW data FAILED!!!\n", static_cast<int>(dwLevel));
    return nullptr;
  }
  std::unique_ptr<BYTE[]>& cached = m_apPrinterInfo[dwLevel];
  // Levels 8 and 9 count only with a DEVMODE in them. The universal driver
  // changes its device under the object, so it always asks afresh.
  if (cached && !GetSelectionState()) {
    void* pDevMode = nullptr;
    std::memcpy(&pDevMode, cached.get(), sizeof(pDevMode));
    if (dwLevel < 8 || pDevMode) {
      DebugPrint("  using cached data\n");
      return cached.get();
    }
  }
  cached.reset();
  DebugPrint("  start caching PRINTER_INFO_%dW data...\n", static_cast<int>(dwLevel));
  DWORD cbNeeded = 0;
  DWORD cbSize = 0;
  if (dwLevel == 9) {
    cbSize = kPrinterInfo9Size;
    DebugPrint("GetPrinterInfo() - PRINTER_INFO_9_SIZE = %d\n", static_cast<int>(cbSize));
  } else {
    GetPrinterInfo(dwLevel, nullptr, 0, &cbSize);
  }
  if (cbSize >= sizeof(void*)) {
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbSize]());
    if (buffer && GetPrinterInfo(dwLevel, buffer.get(), cbSize, &cbNeeded)) {
      DebugPrint("  end caching PRINTER_INFO_%dW data success.\n", static_cast<int>(dwLevel));
      cached = std::move(buffer);
      return cached.get();
    }
  }
  // A level-9 DEVMODE larger than the usual one is fetched with its own size.
  if (dwLevel == 9 && cbNeeded > kPrinterInfo9Size) {
    DebugPrint("we retry caching PRINTER_INFO_9W data.\n");
    cbSize = 0;
    GetPrinterInfo(dwLevel, nullptr, 0, &cbSize);
    DebugPrint("  PRINTER_INFO_9W dwSize = %d\n", static_cast<int>(cbSize));
    if (cbSize >= sizeof(void*)) {
      std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbSize]());
      if (buffer && GetPrinterInfo(dwLevel, buffer.get(), cbSize, &cbNeeded)) {
        DebugPrint("  end caching PRINTER_INFO_9W data success.\n");
        cached = std::move(buffer);
        return cached.get();
      }
    }
  }
  DebugPrint(" *** start caching PRINTER_INFO_%dW data FAILED!!!\n", static_cast<int>(dwLevel));
  return nullptr;
}

LPBYTE CPrinterData::GetDriverInfoW(DWORD dwLevel) {
  ZV_TRACE_SCOPE("CPrinterData::GetDriverInfoW()");
  DebugPrint("  deLevel = %d\n", static_cast<int>(dwLevel));
  if (dwLevel < 1 || dwLevel >= kDriverInfoLevels) {
    DebugPrint("!!! Unhandled case. dwLevel = %d\n", static_cast<int>(dwLevel));
    return nullptr;
  }
  std::unique_ptr<BYTE[]>& cached = m_apDriverInfo[dwLevel];
  if (cached && !GetSelectionState()) {
    DebugPrint("  using cached driver info data\n");
    return cached.get();
  }
  DebugPrint("  start caching DRIVER_INFO_%dW data...\n", static_cast<int>(dwLevel));
  DWORD cbNeeded = 0;
  GetDriverInfo(dwLevel, nullptr, 0, &cbNeeded);
  if (cbNeeded >= sizeof(void*)) {
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbNeeded]());
    if (buffer && GetDriverInfo(dwLevel, buffer.get(), cbNeeded, &cbNeeded)) {
      DebugPrint("  end caching DRIVER_INFO_%dW data success.\n", static_cast<int>(dwLevel));
      cached = std::move(buffer);
      return cached.get();
    }
  }
  DebugPrint(" *** start caching DRIVER_INFO_%dW data FAILED!!!\n", static_cast<int>(dwLevel));
  return nullptr;
}

bool CPrinterData::HasServerName() {
  const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfoW(4));
  return pInfo4 && pInfo4->pServerName && pInfo4->pServerName[0];
}

bool CPrinterData::IsLocalConnection() {
  const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfoW(4));
  return pInfo4 && !(pInfo4->pServerName && pInfo4->pServerName[0]);
}

bool CPrinterData::SetPrinterInfo(DWORD dwLevel, LPBYTE pInfo, DWORD dwCommand) {
  if (!EnsurePrinterHandle()) return false;
  return SetPrinterW(m_hPrinter, dwLevel, pInfo, dwCommand) != FALSE;
}

bool CPrinterData::SetPrinterInfoOwnHandle(DWORD dwLevel, LPBYTE pInfo, DWORD dwCommand) {
  if (!EnsurePrinterHandle()) return false;
  if (SetPrinterW(m_hPrinter, dwLevel, pInfo, dwCommand)) return true;
  if ((m_dwState & kStateOwnPrinterHandle) || IsThisClient() || !pInfo) return false;

  // The handle in use may lack the right to change the printer: try again
  // with full access.
  LPCWSTR pszName = nullptr;
  if (dwLevel == 2)
    pszName = reinterpret_cast<const PRINTER_INFO_2W*>(pInfo)->pPrinterName;
  else if (dwLevel == 4)
    pszName = reinterpret_cast<const PRINTER_INFO_4W*>(pInfo)->pPrinterName;
  else if (dwLevel == 5)
    pszName = reinterpret_cast<const PRINTER_INFO_5W*>(pInfo)->pPrinterName;
  else
    pszName = m_szFullPrinterName;
  if (!pszName || !pszName[0]) return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(pszName, &hPrinter, &defaults)) return false;
  BOOL bOk = SetPrinterW(hPrinter, dwLevel, pInfo, 0);
  ClosePrinter(hPrinter);
  return bOk != FALSE;
}

// ---- Registry form of printer names -------------------------------------------------

LPWSTR CPrinterData::ConvertPrinterNameToRegPrinterName(LPWSTR pszPrinterName) {
  ZV_TRACE_SCOPE("CPrinterData::ConvertPrinterNameToRegPrinterName()");
  if (!pszPrinterName || !StartsWith(pszPrinterName, u"\\\\")) return pszPrinterName;

  std::u16string port;
  if (m_wszReferencePrinterNameToPortName[0]) {
    DebugPrintW(u" m_wszReferencePrinterNameToPortName = %s\n", m_wszReferencePrinterNameToPortName);
    if (zv::StrCmp(m_wszReferencePrinterNameToPortName, pszPrinterName) == 0 && m_szPortName[0]) {
      DebugPrintW(u"  use cached portname = %s\n", m_szPortName);
      port = m_szPortName;
    }
  }
  if (port.empty()) {
    const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(m_apPrinterInfo[2].get());
    const auto* pInfo5 = reinterpret_cast<const PRINTER_INFO_5W*>(m_apPrinterInfo[5].get());
    if (pInfo2 && pInfo2->pPortName && pInfo2->pPortName[0]) {
      port = pInfo2->pPortName;
      DebugPrintW(u"  use cached portname from m_pInfo2W = %s\n", port.c_str());
    } else if (pInfo5 && pInfo5->pPortName && pInfo5->pPortName[0]) {
      port = pInfo5->pPortName;
      DebugPrintW(u"  use cached portname from m_pInfo5W = %s\n", port.c_str());
    } else {
      port = PortOfPrinter(pszPrinterName);
    }
    if (!port.empty() && port.size() < MAX_PATH && zv::StrLen(pszPrinterName) < MAX_PATH) {
      zv::StrCopy(m_szPortName, MAX_PATH, port);
      zv::StrCopy(m_wszReferencePrinterNameToPortName, MAX_PATH, pszPrinterName);
    }
  }

  std::u16string_view portView(port);
  if (StartsWith(portView, u"\\\\") || StartsWith(portView, u"http") || StartsWith(portView, u"ipp")) {
    for (LPWSTR p = pszPrinterName; *p; ++p)
      if (*p == u'\\') *p = u',';
    DebugPrintW(u" pPrinterName modified = %s\n", pszPrinterName);
  }
  return pszPrinterName;
}

LPSTR CPrinterData::ConvertPrinterNameToRegPrinterNameA(LPSTR pszPrinterName) {
  ZV_TRACE_SCOPE("CPrinterData::ConvertPrinterNameToRegPrinterName()");
  if (!pszPrinterName || std::strncmp(pszPrinterName, "\\\\", 2) != 0) return pszPrinterName;
  DebugPrint("  printername = %s\n", pszPrinterName);
  std::u16string wide = zv::MultiByteToU16(CP_ACP, pszPrinterName);
  if (wide.size() >= MAX_PATH) return pszPrinterName;
  WCHAR szName[MAX_PATH] = {};
  zv::StrCopy(szName, MAX_PATH, wide);
  ConvertPrinterNameToRegPrinterName(szName);
  // Only backslashes may have become commas: the text keeps its length.
  std::string narrow = zv::U16ToMultiByte(CP_ACP, szName);
  if (narrow.size() == std::strlen(pszPrinterName)) std::memcpy(pszPrinterName, narrow.c_str(), narrow.size() + 1);
  return pszPrinterName;
}

// ---- Driver installation marker and stale files ----------------------------------

bool CPrinterData::VerifyDriverInstalled() {
  ZV_TRACE_SCOPE("CPrinterData::VerifyDriverInstalled()");
  DWORD dwInstalled = 0;
  DWORD cb = sizeof(dwInstalled);
  return GetPrinterRegData(kInstalledValue, &dwInstalled, &cb) && cb == sizeof(dwInstalled) && dwInstalled != 0;
}

void CPrinterData::RemoveBitmap_31() {
  DebugPrint("CPrinterData::RemoveBitmap_31\n");
  std::u16string_view driver(m_szDriverName);
  if (driver.size() <= kModelPartOffset) return;
  std::u16string_view modelPart = driver.substr(kModelPartOffset, kModelPartLength);
  std::string pattern = zv::U16ToMultiByte(CP_ACP, GetDriverDirectory());
  if (pattern.empty() || pattern.size() >= MAX_PATH) return;
  const std::string folder = pattern;
  // The model part only narrows a pattern inside the driver folder; a name
  // that could leave the folder or widen the match deletes nothing.
  for (WCHAR c : modelPart) {
    if (!IsPlainNameChar(c)) return;
    pattern.push_back(static_cast<char>(c & 0xFF));
  }
  pattern += "*.bmp";

  WIN32_FIND_DATAA found{};
  HANDLE hFind = FindFirstFileA(pattern.c_str(), &found);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string file = folder + found.cFileName;
    DeleteFileA(file.c_str());
  } while (FindNextFileA(hFind, &found));
  FindClose(hFind);
}

// ---- System information -----------------------------------------------------------

bool CPrinterData::IsClusterPrinter() { return m_bClusterServer; }

bool CPrinterData::IsWin7OrLater() {
  OSVERSIONINFOW v = ReportedVersion();
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 1);
}

bool CPrinterData::IsWin8OrLater() {
  OSVERSIONINFOW v = ReportedVersion();
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 2);
}

bool CPrinterData::IsWin10OrLater() { return ReportedVersion().dwMajorVersion > 9; }

bool CPrinterData::IsHighDpiScreen() { return DesktopDpiY() > 143; }

bool CPrinterData::IsMediumDpiScreen() {
  int dpi = DesktopDpiY();
  return dpi >= 120 && dpi <= 143;
}

LONG CPrinterData::GetScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }

LONG CPrinterData::GetScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

bool CPrinterData::IsModelFontFileAllowed() {
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pHeader) return false;
  if (ModelHeader(pHeader).Has(model_header::kCategoryLs) && LOBYTE(GetLanguageId()) != kLanguageJapanese)
    return false;
  return true;
}
