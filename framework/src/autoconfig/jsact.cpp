// The auto-configuration object of one printer, the readers of the outside
// tool's findings and the checks of whether the tool may run for the
// printer's model and port.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace zv::autoconfig {

namespace {

// A value of any size, read whole; false when it is missing.
bool ReadWholeValue(HKEY hKey, const char* pszName, std::vector<BYTE>* pBytes) {
  // Two queries are made: the first, without a buffer, gets the size, and the second gets the
  // bytes. A value that grows in between makes the second query fail, and the result is false.
  DWORD cb = 0;
  if (RegQueryValueExA(hKey, pszName, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS) return false;
  pBytes->assign(cb, 0);
  // An empty value still exists, so it succeeds with no bytes, unlike a missing one.
  if (cb == 0) return true;
  DWORD cbRead = cb;
  if (RegQueryValueExA(hKey, pszName, nullptr, nullptr, pBytes->data(), &cbRead) != ERROR_SUCCESS) return false;
  // If the value shrank between the queries, the unused tail is cut off, so that later size
  // calculations see only bytes that were read.
  pBytes->resize(std::min(cb, cbRead));
  return true;
}

// The count the caller passes is only an upper limit; the bytes present decide how many entries
// come out. With 20-byte entries, 50 bytes and a count of 5, two entries are copied and the last
// 10 bytes are dropped. Null bytes give an empty list.
template <typename Entry>
void EntriesFromBytes(const BYTE* pBytes, size_t cb, WORD nCount, std::vector<Entry>* pEntries) {
  const size_t nWhole = std::min<size_t>(nCount, pBytes ? cb / sizeof(Entry) : 0);
  pEntries->assign(nWhole, Entry{});
  if (nWhole) std::memcpy(pEntries->data(), pBytes, nWhole * sizeof(Entry));
}

// False means that the value could not be read. A value too short for one entry still gives true
// with an empty list, so callers must look at the list's size and not assume nCount entries.
template <typename Entry>
bool ReadEntries(HKEY hKey, const char* pszName, WORD nCount, std::vector<Entry>* pEntries) {
  pEntries->clear();
  std::vector<BYTE> bytes;
  if (!ReadWholeValue(hKey, pszName, &bytes)) return false;
  EntriesFromBytes(bytes.data(), bytes.size(), nCount, pEntries);
  return true;
}

// A name may fill its whole field without a closing zero, so the scan stops at the field size or
// kUnitNameChars, whichever is smaller.
template <size_t N>
std::string NameOf(const CHAR (&name)[N]) {
  const size_t nMax = std::min(N, kUnitNameChars);
  size_t n = 0;
  while (n < nMax && name[n]) ++n;
  return std::string(name, n);
}

}  // namespace

bool ReadToolModelName(HKEY hKey, std::string* pName) {
  pName->clear();
  CHAR buf[kModelNameBytes + 1] = {};
  DWORD cb = kModelNameBytes;
  if (RegQueryValueExA(hKey, kModelNameValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb) != ERROR_SUCCESS)
    return false;
  // The buffer has one byte more than the query may fill, so there is room for this zero even when
  // the stored name has no terminator and uses the full length.
  buf[std::min<DWORD>(cb, kModelNameBytes)] = '\0';
  *pName = buf;
  return true;
}

bool ReadToolReturnVal(HKEY hKey, ReturnValRecord* pRecord) {
  std::memset(pRecord, 0, sizeof(*pRecord));
  std::vector<BYTE> bytes;
  if (!ReadWholeValue(hKey, kReturnValValue, &bytes)) return false;
  ReturnValFromBytes(bytes.data(), bytes.size(), pRecord);
  return true;
}

void ReturnValFromBytes(const BYTE* pBytes, size_t cb, ReturnValRecord* pRecord) {
  std::memset(pRecord, 0, sizeof(*pRecord));
  // A shorter value leaves the rest of the record zero, and a longer one is cut at the record's
  // size.
  if (pBytes && cb) std::memcpy(pRecord, pBytes, std::min(cb, sizeof(*pRecord)));
}

void IntraysFromBytes(const BYTE* pBytes, size_t cb, WORD nCount, std::vector<IntrayEntry>* pEntries) {
  EntriesFromBytes(pBytes, cb, nCount, pEntries);
}

void OuttraysFromBytes(const BYTE* pBytes, size_t cb, WORD nCount, std::vector<OuttrayEntry>* pEntries) {
  EntriesFromBytes(pBytes, cb, nCount, pEntries);
}

bool ReadToolIntrays(HKEY hKey, WORD nCount, std::vector<IntrayEntry>* pEntries) {
  if (!ReadEntries(hKey, kIntrayValue, nCount, pEntries)) return false;
  for (size_t i = 0; i < pEntries->size(); ++i)
    DebugPrint("  InTray %d, %s\n", static_cast<int>(i), UnitName((*pEntries)[i]).c_str());
  return true;
}

bool ReadToolOuttrays(HKEY hKey, WORD nCount, std::vector<OuttrayEntry>* pEntries) {
  return ReadEntries(hKey, kOuttrayValue, nCount, pEntries);
}

std::string UnitName(const IntrayEntry& e) { return NameOf(e.szName); }
std::string UnitName(const OuttrayEntry& e) { return NameOf(e.szName); }

}  // namespace zv::autoconfig

namespace ac = zv::autoconfig;

// Looks for the path under the .DEFAULT hive first and falls back to the current user's hive. The
// caller owns the returned key and must close it; null means that neither hive has a readable key.
HKEY OpenLocalSystemUserRegW(LPCWSTR pszPath) {
  if (!pszPath) return nullptr;
  std::u16string path = u".DEFAULT\\";
  path += pszPath;
  DebugPrint("JACT2 local system account reg: %s\n", zv::Utf16ToUtf8(path).c_str());
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) return hKey;
  HKEY hUser = nullptr;
  if (RegOpenCurrentUser(KEY_READ, &hUser) != ERROR_SUCCESS) return nullptr;
  hKey = nullptr;
  if (RegOpenKeyExW(hUser, pszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS) hKey = nullptr;
  // The subkey handle stays valid after its parent is closed, so only the user root is released
  // here.
  RegCloseKey(hUser);
  return hKey;
}

// pszOut must have room for 260 bytes. The result is the byte count the registry reported, which
// can include the terminator and so differ from the text length; 0 means failure. A value larger
// than the local buffer fails the query and takes the error path.
DWORD GetRegValueString(HKEY hHive, LPCSTR pszSubKey, LPCSTR pszValue, LPSTR pszOut) {
  HKEY hKey = nullptr;
  LONG rc = RegOpenKeyExA(hHive, pszSubKey, 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) {
    DebugPrint("GetRegValueString - Open registry error - %ld for %s\n", static_cast<long>(rc), pszSubKey ? pszSubKey : "");
    return 0;
  }
  CHAR buf[260] = {};
  DWORD cb = sizeof(buf);
  rc = RegQueryValueExA(hKey, pszValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) {
    pszOut[0] = '\0';
    DebugPrint("GetRegValueString - Get value error - %ld for %s\n", static_cast<long>(rc), pszValue ? pszValue : "");
    return 0;
  }
  // Any value type: the text ends at its first zero byte, within 259 bytes.
  size_t n = 0;
  while (n < sizeof(buf) - 1 && n < cb && buf[n]) ++n;
  std::memcpy(pszOut, buf, n);
  pszOut[n] = '\0';
  return cb;
}

// Nothing limits the copy: pszOut needs room for the whole text and its zero, and pszIn must not
// be null.
LPWSTR StrCopyW(LPWSTR pszOut, LPCWSTR pszIn) {
  size_t i = 0;
  for (; pszIn[i]; ++i) pszOut[i] = pszIn[i];
  pszOut[i] = 0;
  return pszOut;
}

LPSTR StrCopyA(LPSTR pszOut, LPCSTR pszIn) { return std::strcpy(pszOut, pszIn); }

// ---- The object -------------------------------------------------------------

CJSACT::CJSACT(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

CJSACT::~CJSACT() = default;

bool CJSACT::IsUniversal() { return m_pPrinterData && m_pPrinterData->GetUniversalDriverFlag() != 0; }

// The header Init took, or the printer data's before Init.
const ModelDataRecord* CJSACT::Header() const {
  // ModelHasToolSupport and IsJactInstalled go through here, so they work both during Init and
  // before it has stored a header.
  if (m_pModelHeader) return m_pModelHeader;
  return m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
}
WORD CJSACT::HeaderWord(DWORD offset) const { return ReadMDField<WORD>(Header(), offset); }

bool CJSACT::ModelHasToolSupport() {
  const bool bTool = ModelHeader(Header()).Has(model_header::kAutoConfigToolSupport);
  const bool bNewer = ModelHeader(Header()).Has(model_header::kAutoConfigTool);
  // The second header flag counts for the universal driver alone; a model-specific driver needs
  // the first one.
  return IsUniversal() ? (bTool || bNewer) : bTool;
}

// Gathers the printer's data, decides whether the tool may run, and only then builds the option
// and memory tables. A false return can come before or after m_bToolAllowed is set, but the tables
// are built only when all checks have passed.
bool CJSACT::Init() {
  m_nMemorySizes = 0;
  m_pMemorySizes = nullptr;
  if (!m_pPrinterData) return false;
  m_nWindowsFamily = GetWindowsFamily();
  m_nOptions = m_pPrinterData->GetMDRecordCount(MD_SECTION_DEVICE_OPTION);
  m_pSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  m_pMainPrivate = m_pPrinterData->GetMainPrivateData();
  const std::string fullName = zv::Utf16ToUtf8(m_pPrinterData->GetFullPrinterName() ? m_pPrinterData->GetFullPrinterName() : u"");
  if (!m_pSetup || !m_pModelHeader || !m_pMainPrivate) {
    DebugPrint("CJSACT::Init() - FAILED - %s\n", fullName.c_str());
    return false;
  }
  m_nRamDiskSize = static_cast<INT>(m_pSetup->dwRamDiskSize);
  // The checks run from cheap to costly and stop at the first failure: a header flag, then a file
  // or registry lookup, then the port enumeration, which may go to a print server.
  m_bToolAllowed = ModelHasToolSupport() && IsJactInstalled() && ShouldJactBeEnabled();
  if (!m_bToolAllowed) {
    DebugPrint("CJSACT::Init() - FAILED - %s\n", fullName.c_str());
    return false;
  }
  // The state mirror holds 20 options and the masks 32: a model with more
  // device options is not configured.
  if (m_nOptions > kMirrorSize) {
    DebugPrint("CJSACT::Init() - FAILED - %d device options, at most %d handled - %s\n", m_nOptions, kMirrorSize,
               fullName.c_str());
    // The eligibility test above has already set this to true, so it must be taken back before
    // leaving.
    m_bToolAllowed = false;
    return false;
  }
  const ModelHeaderWords h(m_pModelHeader);
  m_nDeviceClass = static_cast<INT>(h.DeviceClass());
  m_nModelFamily = static_cast<INT>(h.Family());
  BuildOptionTable();
  LoadMemoryTable();
  MirrorOptionStates();
  // This pass needs the option table and the states, so it comes after both have been set up. An
  // option's state is read after its requirements were checked, and only an installed or standard
  // option applies its conflict mask to the others.
  for (INT i = 0; i < m_nOptions && m_pOptions; ++i) {
    const MDDeviceOptionRecord* p = m_pOptions[i].pRecord;
    CheckOptionRequirements(p->dwRequirements, i, p->wPath);
    if (m_aOptionState[i] == OptionInstalled || m_aOptionState[i] == OptionStandard) ExcludeOptions(p->dwConflicts);
  }
  return true;
}

// ---- Tool eligibility and port inspection ---------------------------------

namespace {

constexpr const char* kLocalPortNames[] = {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"};
constexpr char kInstallPathKey[] = "Software\\Wow6432Node\\Morvade Quel\\BIDI Support\\";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Null input gives an empty string. So does text that needs more than 16384 bytes, because the
// conversion then fails instead of cutting the text.
std::string Ansi(LPCWSTR p) {
  if (!p) return {};
  char buf[16384];
  buf[0] = '\0';
  const int n = WideCharToMultiByte(CP_ACP, 0, p, -1, buf, sizeof(buf), nullptr, nullptr);
  if (n <= 0) {
    DebugPrint("CJSACT::CopyString(): Error - Could not convert the string!\n");
    return {};
  }
  buf[sizeof(buf) - 1] = '\0';
  return buf;
}

// The printer's port name (level 5) and server name (level 4), in ANSI.
std::string PrinterPortName(CApiPrinterData* pData) {
  auto* p5 = reinterpret_cast<PRINTER_INFO_5W*>(pData->GetPrinterInfoW(5));
  return p5 ? Ansi(p5->pPortName) : std::string();
}
std::string PrinterServerName(CApiPrinterData* pData) {
  auto* p4 = reinterpret_cast<PRINTER_INFO_4W*>(pData->GetPrinterInfoW(4));
  return p4 ? Ansi(p4->pServerName) : std::string();
}

}  // namespace

// The conversion is told that pszOut holds 16384 bytes, so each caller must pass a buffer of that
// size. On failure the text is empty, never partly converted.
LPSTR CJSACT::CopyString(LPSTR pszOut, LPCWSTR pszIn) {
  pszOut[0] = '\0';
  const int n = WideCharToMultiByte(CP_ACP, 0, pszIn, -1, pszOut, 16384, nullptr, nullptr);
  if (n <= 0) {
    pszOut[0] = '\0';
    DebugPrint("CJSACT::CopyString(): Error - Could not convert the string!\n");
  }
  return pszOut;
}

LPWSTR CJSACT::CopyStringA2W(LPWSTR pszOut, LPCSTR pszIn) {
  size_t i = 0;
  // Each byte becomes the character with the same number, without a code page. The cast to
  // unsigned keeps a byte such as 0xE9 at 0x00E9; a signed char would widen to 0xFFE9.
  for (; pszIn[i]; ++i) pszOut[i] = static_cast<unsigned char>(pszIn[i]);
  pszOut[i] = 0;
  return pszOut;
}

int CJSACT::GetWindowsFamily() {
  OSVERSIONINFOEXW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&vi))) {
    std::memset(&vi, 0, sizeof(vi));
    // Some systems refuse the extended structure, so the call is repeated with the size of the
    // basic one, whose fields come first in the same memory.
    vi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&vi))) return 1;
  }
  if (vi.dwPlatformId != VER_PLATFORM_WIN32_NT) return 3;
  if (vi.dwMajorVersion >= 5 && vi.dwMinorVersion == 0) return 2;
  return 1;
}

// Fixed port names are settled without asking the spooler. Other ports are found by name in the
// port list and judged by their description; a port that is not listed, or whose description fits
// no rule, counts as not local.
bool CJSACT::IsLocalPort() {
  if (!m_pPrinterData) return false;
  const std::string port = PrinterPortName(m_pPrinterData);
  for (const char* p : kLocalPortNames)
    if (port == p) return true;
  DWORD cbNeeded = 0, nPorts = 0;
  // This call is expected to fail: it only reports the buffer size needed. Zero bytes mean that
  // there is nothing to list.
  EnumPortsW(nullptr, 2, nullptr, 0, &cbNeeded, &nPorts);
  if (cbNeeded == 0) return false;
  std::vector<BYTE> buf(cbNeeded);
  if (!EnumPortsW(nullptr, 2, buf.data(), cbNeeded, &cbNeeded, &nPorts)) return false;
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(buf.data());
  for (DWORD i = 0; i < nPorts; ++i) {
    if (!pPorts[i].pPortName || !pPorts[i].pDescription) continue;
    if (Ansi(pPorts[i].pPortName) != port) continue;
    const std::string desc = Ansi(pPorts[i].pDescription);
    // The local descriptions are tested before the network ones, so a text that contains both USB
    // and TCP/IP counts as local.
    if (Contains(desc, "USB") || desc == "Local Port") return true;
    if (Contains(desc, "TCP/IP") || Contains(desc, "Lorvet") || Contains(desc, "Port Set Up")) return false;
  }
  return false;
}

// Allows the tool only for a port that is not local and whose entry in the port list has a network
// description. Failing to list the ports counts as a no.
bool CJSACT::ShouldJactBeEnabled() {
  if (!m_pPrinterData || IsLocalPort()) return false;
  const std::string port = PrinterPortName(m_pPrinterData);
  const std::string server = PrinterServerName(m_pPrinterData);
  DWORD cbNeeded = 0, nPorts = 0;
  // A null server name makes the spooler list this machine's ports; for a remote printer the list
  // comes from its server.
  LPCSTR pszServer = server.empty() ? nullptr : server.c_str();
  EnumPortsA(pszServer, 2, nullptr, 0, &cbNeeded, &nPorts);
  DebugPrint("ServerName = %s, len = %d\n", server.c_str(), static_cast<int>(server.size()));
  if (cbNeeded == 0) return false;
  std::vector<BYTE> buf(cbNeeded);
  if (!EnumPortsA(pszServer, 2, buf.data(), cbNeeded, &cbNeeded, &nPorts)) return false;
  OSVERSIONINFOEXW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&vi))) {
    std::memset(&vi, 0, sizeof(vi));
    vi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&vi));
  }
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2A*>(buf.data());
  const bool bXpOrLater = (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1) || vi.dwMajorVersion > 5;
  if (bXpOrLater) DebugPrint("dwPort = %d\n", static_cast<int>(nPorts));
  for (DWORD i = 0; i < nPorts; ++i) {
    if (!pPorts[i].pPortName) continue;
    // From version 5.1 on, TCP/IP and WSD descriptions qualify. The older branch has its own set,
    // without WSD, and reads a missing description as empty text, which matches none of them.
    if (bXpOrLater) {
      if (!pPorts[i].pDescription) continue;
      DebugPrint("pszPortName = %s\n", pPorts[i].pPortName);
      const std::string desc = pPorts[i].pDescription;
      if (port == pPorts[i].pPortName && (Contains(desc, "TCP/IP") || Contains(desc, "WSD"))) return true;
    } else {
      const std::string desc = pPorts[i].pDescription ? pPorts[i].pDescription : "";
      if (port == pPorts[i].pPortName &&
          (Contains(desc, "Lorvet") || Contains(desc, "TCP/IP") || Contains(desc, "Port Set Up")))
        return true;
    }
  }
  return false;
}

// There are two ways to find the tool. A model with the newer header flag, on a platform other
// than 1 and 3, needs the program file in the driver directory; the others need the install path
// in the registry.
bool CJSACT::IsJactInstalled() {
  if (!m_pPrinterData) return false;
  const INT nPlatform = m_pPrinterData->GetPlatform();
  if (ModelHeader(Header()).Has(model_header::kAutoConfigTool) && nPlatform != 3 && nPlatform != 1) {
    std::u16string path = m_pPrinterData->GetDriverDirectory() ? m_pPrinterData->GetDriverDirectory() : u"";
    path += u"jact2.exe";
    const DWORD attrs = GetFileAttributesW(path.c_str());
    // A directory that happens to have the program's name does not count.
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
  }
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallPathKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  // The path is read only to prove that the value exists and fits in 255 bytes; its text is not
  // used.
  BYTE buf[255];
  DWORD cb = sizeof(buf);
  const bool bRead = RegQueryValueExA(hKey, "InstallPath", nullptr, nullptr, buf, &cb) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return bRead;
}
