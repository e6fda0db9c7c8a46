// The status monitor, the popup manager and the print preview that a
// document start runs beside the job, with the port and presence checks
// that decide the status monitor.
#include "ui/companion_programs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/tokens.h"
#include "platform/version.h"

namespace zv::ui {
namespace {

constexpr WCHAR kSharedFilesKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
constexpr DWORD kStartFlags = CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS;  // 0x08000020
// With the terminating NUL this fills a 260-character buffer; the arrays sized kNameChars + 1
// depend on it.
constexpr size_t kNameChars = 259;

// Narrow text in the system ANSI code page, at most 259 characters.
std::string Narrow(LPCWSTR pszText) {
  // A null text becomes an empty one, so callers need only test for empty.
  if (!pszText) return {};
  char sz[kNameChars + 1] = {};
  // Length -1 converts the NUL as well, so even an empty text gives 1, and 0 means failure,
  // including a buffer that is too small.
  const int n = WideCharToMultiByte(CP_ACP, 0, pszText, -1, sz, sizeof sz, nullptr, nullptr);
  if (n <= 0) {
    // Too long for the buffer: the part that fits.
    std::u16string cut(std::u16string_view(pszText).substr(0, kNameChars));
    // 259 characters can still need more than 259 bytes in a double-byte code page; the result is
    // then empty.
    if (WideCharToMultiByte(CP_ACP, 0, cut.c_str(), -1, sz, sizeof sz, nullptr, nullptr) <= 0) return {};
  }
  sz[kNameChars] = '\0';
  return sz;
}

// Empty both when the printer information is missing and when it names no port.
std::string PortName(CPrinterData& pd) {
  const auto* p5 = reinterpret_cast<const PRINTER_INFO_5W*>(pd.GetPrinterInfoW(5));
  return p5 && p5->pPortName ? Narrow(p5->pPortName) : std::string();
}

// One matching word is enough, and case counts. A description with only "USB" passes for class 4
// but not for class 3. bUsbOnly matters for class 1 alone, where it replaces the wider list it
// would otherwise share with class 2.
bool Accepted(WORD wPortClass, bool bUsbOnly, const std::string& description) {
  auto has = [&](const char* word) { return description.find(word) != std::string::npos; };
  switch (wPortClass) {
    case 1:
      if (bUsbOnly) return has("USB") || has("VQprint");
      [[fallthrough]];
    case 2:
      return has("TCP/IP") || has("USB") || has("WSD") || has("Lorvet") || has("Internet Port");
    case 3:
      return has("TCP/IP") || has("WSD") || has("Lorvet") || has("Internet Port");
    case 4:
      return has("TCP/IP") || has("USB") || has("WSD") || has("Internet Port");
    default:
      return false;
  }
}

// The largest DWORD has ten digits, so 16 bytes hold it with its NUL.
std::u16string Decimal(DWORD v) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%u", v);
  return zv::Utf8ToUtf16(sz);
}

// The driver folder (ends with a backslash) and the program's file name.
std::u16string DriverProgram(CPrinterData& pd, const char16_t* pszFile) {
  // Without a driver folder the result is the bare file name.
  const LPCWSTR pszFolder = pd.GetDriverDirectory();
  return std::u16string(pszFolder ? pszFolder : u"") + pszFile;
}

// The quoted program path and the switches, cut to the longest line.
std::u16string Line(const std::u16string& program, const std::u16string& switches) {
  // The cut can fall inside the quoted path and remove the closing quote. ProgramOf then finds no
  // program and Start refuses the line.
  std::u16string line = u"\"" + program + u"\"" + switches;
  if (line.size() > kCompanionLineChars) line.resize(kCompanionLineChars);
  return line;
}

// The program at the head of a command line made by Line.
std::u16string ProgramOf(const std::u16string& line) {
  // Searching from index 1 skips the opening quote. An empty result stands for a line without a
  // complete quoted path, or with nothing between the quotes.
  if (line.size() < 2 || line[0] != u'"') return {};
  const size_t end = line.find(u'"', 1);
  return end == std::u16string::npos ? std::u16string() : line.substr(1, end - 1);
}

// CreateProcessW as every companion is started; both handles closed.
bool Start(const std::u16string& line) {
  // The path is passed separately as the application name, so CreateProcessW need not work out
  // from the line where the program name ends.
  const std::u16string program = ProgramOf(line);
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::u16string writable = line;
  STARTUPINFOW si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, kStartFlags, nullptr, nullptr, &si,
                      &pi))
    return false;
  // Closing the handles does not end the program; it runs on without being waited for.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// Three digits at most, which also keeps v from overflowing. Leading zeros pass: "010" counts as
// 10.
bool IsDecimalOctet(std::u16string_view part) {
  if (part.empty() || part.size() > 3) return false;
  unsigned v = 0;
  for (char16_t c : part) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + static_cast<unsigned>(c - u'0');
  }
  return v <= 255;
}

// "1.2.3" fails with three parts, and "1.2.3." fails because the part after the last dot is empty.
bool IsIpv4(std::u16string_view text) {
  int parts = 0;
  while (true) {
    const size_t dot = text.find(u'.');
    if (!IsDecimalOctet(text.substr(0, dot))) return false;
    ++parts;
    if (dot == std::u16string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Counts the groups of up to four hex digits and compares with the eight of a full address; a "::"
// stands for the missing ones. 45 characters is the longest form, six full groups with an IPv4
// tail. A zone suffix such as "%3" is refused, since % is neither a hex digit nor a colon.
bool IsIpv6(std::u16string_view text) {
  if (text.size() < 2 || text.size() > 45) return false;
  // An embedded IPv4 tail counts as two groups.
  int groups = 0;
  const size_t lastColon = text.rfind(u':');
  if (lastColon == std::u16string_view::npos) return false;
  std::u16string_view head = text;
  if (text.find(u'.') != std::u16string_view::npos) {
    if (!IsIpv4(text.substr(lastColon + 1))) return false;
    groups += 2;
    head = text.substr(0, lastColon + 1);
    if (head.size() >= 2 && head.substr(head.size() - 2) == u"::") {
      // "::1.2.3.4" style: the double colon is the elision.
    } else {
      head.remove_suffix(1);  // the colon before the tail
    }
  }
  const size_t elision = head.find(u"::");
  // Starting one past the first hit also catches ":::", where the second pair overlaps the first.
  if (elision != std::u16string_view::npos && head.find(u"::", elision + 1) != std::u16string_view::npos) return false;
  size_t i = 0;
  while (i < head.size()) {
    if (head[i] == u':') {
      // Both colons are stepped over at once; taken singly, those of "::1" would fail the test for
      // a leading colon.
      if (i == elision) {
        i += 2;
        continue;
      }
      // A single colon separates groups; none may lead or trail.
      if (i == 0 || i + 1 >= head.size()) return false;
      ++i;
      continue;
    }
    size_t n = 0;
    while (i < head.size() && IsHex(head[i])) ++i, ++n;
    if (n == 0 || n > 4) return false;
    ++groups;
    // A group must be followed by a colon or the end, so any other character ends the check here.
    if (i < head.size() && head[i] != u':') return false;
  }
  // An elision must replace at least one group, hence fewer than 8: "fe80::1" has 2 and passes,
  // while eight written groups pass only without "::".
  return elision != std::u16string_view::npos ? groups < 8 : groups == 8;
}

}  // namespace

// The whole text must be the address; brackets, a port number or blanks make it fail.
// StatusMonitorCommandLine depends on this before it adds the text unquoted.
bool IsIpAddressLiteral(std::u16string_view text) { return IsIpv4(text) || IsIpv6(text); }

// Each listed port with the printer's port name must have an accepted description; one refusal
// decides. If no listed port matches, the answer is true. A printer without a port name or a
// failed enumeration gives false.
bool IsStatusMonitorPort(CPrinterData& pd) {
  const std::string port = PortName(pd);
  if (port.empty()) return false;
  DWORD cbNeeded = 0, cReturned = 0;
  // Called without a buffer only to learn the size, so its failure is expected and cbNeeded alone
  // is tested.
  EnumPortsW(nullptr, 2, nullptr, 0, &cbNeeded, &cReturned);
  if (cbNeeded == 0) return false;
  // The buffer holds the records and also the strings they point to, so it must live until the
  // loop is done.
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbNeeded]());
  if (!buffer || !EnumPortsW(nullptr, 2, buffer.get(), cbNeeded, &cbNeeded, &cReturned)) return false;
  const ModelDataRecord* pHeader = pd.GetModelHeader();
  const ModelHeader header(pHeader);
  const WORD wPortClass = header.StatusMonitorKind();
  const bool bUsbOnly = header.Has(model_header::kHbpsModel);
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(buffer.get());
  for (DWORD i = 0; i < cReturned; ++i) {
    if (!pPorts[i].pPortName || !pPorts[i].pDescription) continue;
    // Both names went through Narrow, so they are converted and cut alike before the
    // case-sensitive comparison.
    if (Narrow(pPorts[i].pPortName) != port) continue;
    if (!Accepted(wPortClass, bUsbOnly, Narrow(pPorts[i].pDescription))) return false;
  }
  return true;
}

bool IsStatusMonitorInstalled(CPrinterData& pd) {
  return zv::fw::CanReadFile(DriverProgram(pd, u"VQSTMVM.EXE"));
}

// 1 for major version 6 or later, 2 for an older NT system, 3 for anything else or when no version
// can be read: 10.0 gives 1, 5.1 gives 2. CreateLowIntegrityProcess allows its plain start only
// for 2.
int GetPlatformClass() {
  OSVERSIONINFOEXW ex;
  std::memset(&ex, 0, sizeof ex);
  ex.dwOSVersionInfoSize = sizeof ex;
  OSVERSIONINFOW& v = reinterpret_cast<OSVERSIONINFOW&>(ex);
  if (!GetVersionExW(&v)) {
    // Second try with the shorter structure, for systems that refuse the extended one. The size
    // field must be set again after clearing.
    std::memset(&ex, 0, sizeof ex);
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(&v)) return 3;
  }
  if (v.dwPlatformId != 2) return 3;  // VER_PLATFORM_WIN32_NT
  return v.dwMajorVersion >= 6 ? 1 : 2;
}

// Works in place, and the text can grow, so pszText must have room for 260 characters whatever its
// present length. Inserted text is not searched again. The cut at 259 can fall within a
// replacement.
void ReplaceCharWithText(LPWSTR pszText, WCHAR ch, LPCWSTR pszReplacement) {
  if (!pszText || !pszReplacement) return;
  std::u16string out;
  const std::u16string_view replacement(pszReplacement);
  for (size_t i = 0; i <= kNameChars && pszText[i]; ++i) {
    if (pszText[i] == ch)
      out += replacement;
    else
      out += pszText[i];
    if (out.size() >= kNameChars) break;
  }
  if (out.size() > kNameChars) out.resize(kNameChars);
  std::memcpy(pszText, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
}

// Empty without a printer name, which StartStatusMonitor takes as nothing to start. The printer
// name comes last, so an overlong line loses its end before any other switch.
std::u16string StatusMonitorCommandLine(CPrinterData& pd, DWORD dwNotify, LPCWSTR pszAddress) {
  const LPCWSTR pszPrinter = pd.GetPrinterName();
  if (!pszPrinter || !*pszPrinter) return {};
  const ModelDataRecord* pHeader = pd.GetModelHeader();
  const ModelHeader header(pHeader);
  std::u16string sw = u" /O:";
  sw += header.Has(model_header::kOemModel) ? Decimal(header.OemNumber()) : u"-1";
  if (header.Has(model_header::kHbpsModel)) sw += u" /GDI";
  // The form with /J: needs both the caller's request and the model's flag; otherwise the fixed
  // /T:300 is used. Both forms end in /M: so that the numbers below attach to it.
  if (dwNotify == 1 && header.Has(model_header::kPrintCompletedStm))
    sw += u" /T:" + Decimal(header.StatusMonitorTimeOut()) + u" /J: /M:";
  else
    sw += u" /T:300 /M:";
  // The three numbers follow each other without a separator: 1, 23 and 0 give /M:1230.
  sw += Decimal(header.DeviceClassNibble()) + Decimal(header.ModelNumber()) + Decimal(header.ThreeDColour());
  if (pszAddress && *pszAddress) {
    // The address is added without quotes, so only text in the form of an IP address may enter the
    // line; anything else could bring in blanks or further switches.
    if (IsIpAddressLiteral(pszAddress))
      sw += std::u16string(u" /A:") + pszAddress;
    else
      DebugPrint("VQUU84RE.dll: the WSD port's address is no IP address and is left out\n");
  }
  WCHAR szName[kNameChars + 1] = {};
  const std::u16string_view name(pszPrinter);
  // At most 259 characters go into the zeroed 260-character buffer, so the NUL ReplaceCharWithText
  // stops at is kept.
  std::memcpy(szName, name.data(), std::min(name.size(), kNameChars) * sizeof(WCHAR));
  // A quote in the name would end the quoted /P: argument early.
  ReplaceCharWithText(szName, u'"', u"%22");
  sw += std::u16string(u" /P:\"") + szName + u"\"";
  return Line(DriverProgram(pd, u"VQSTMVM.exe"), sw);
}

// For a printer named Office the switches are " /T:600 /P:Office", or " /P:OfficeModeless" with
// the suffix joined directly to the name.
std::u16string PopupManagerCommandLine(CPrinterData& pd, bool bModeless) {
  const LPCWSTR pszPrinter = pd.GetPrinterName();
  if (!pszPrinter || !*pszPrinter) return {};
  const std::u16string sw = bModeless ? std::u16string(u" /P:") + pszPrinter + u"Modeless"
                                      : std::u16string(u" /T:600 /P:") + pszPrinter;
  return Line(DriverProgram(pd, u"VQPOPUPMGR.exe"), sw);
}

// Tests neither the port nor the presence of the program; IsStatusMonitorPort and
// IsStatusMonitorInstalled are separate questions for the caller. A failed start is only traced.
void StartStatusMonitor(CPrinterData& pd, DWORD dwNotify) {
  const LPCWSTR pszPrinter = pd.GetPrinterName();
  if (!pszPrinter || !*pszPrinter) return;
  WCHAR szAddress[260] = {};
  const std::string port = PortName(pd);
  // The length is tested first because the three characters are then read directly; W, S and D
  // match in either case.
  if (port.size() >= 3 && (port[0] == 'W' || port[0] == 'w') && (port[1] == 'S' || port[1] == 's') &&
      (port[2] == 'D' || port[2] == 'd')) {
    CJSACT jsact(&pd);
    // If Init fails, szAddress stays empty and the line is built without /A:.
    if (jsact.Init()) jsact.GetIPAddressFromWSDPort(szAddress, port.c_str());
    szAddress[259] = u'\0';
  }
  const std::u16string line = StatusMonitorCommandLine(pd, dwNotify, szAddress);
  if (line.empty()) return;
  if (!Start(line)) DebugPrint("Failed to launch Status Monitor: (%d)\n", static_cast<int>(GetLastError()));
}

// The modeless start comes in addition to the normal one, not in its place. Neither result is
// reported.
void StartPopupManager(CPrinterData& pd, bool bModeless) {
  const std::u16string first = PopupManagerCommandLine(pd, false);
  if (!first.empty()) Start(first);
  if (bModeless) {
    const std::u16string modeless = PopupManagerCommandLine(pd, true);
    if (!modeless.empty()) Start(modeless);
  }
}

// Returns 0 or an error code. 0 does not prove that a preview runs: it is also the answer when the
// registry value is 1 or 2 and nothing is started. A missing key or value, or any other number,
// leads to the start.
int StartPrintPreview(CPrinterData&) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
    DWORD value = 0, cb = sizeof value, type = 0;
    const LONG rc = RegQueryValueExW(hKey, u"PrintPreview", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &cb);
    RegCloseKey(hKey);
    if (rc == ERROR_SUCCESS && cb == sizeof value && (value == 1 || value == 2)) return 0;
  }
  WCHAR szSystem[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(szSystem, MAX_PATH);
  // For a buffer that is too small the call returns the size it needs, so a result of MAX_PATH or
  // more means no usable path.
  if (n == 0 || n >= MAX_PATH) return static_cast<int>(GetLastError());
  const std::u16string line = Line(std::u16string(szSystem) + u"\\spool\\drivers\\x64\\3\\VQPRPVW.exe", u"");
  const std::u16string program = ProgramOf(line);
  std::u16string writable = line;
  STARTUPINFOW si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The handles in pi are already closed on success and must not be closed again here.
  if (CreateLowIntegrityProcess(program.c_str(), writable.data(), nullptr, nullptr, FALSE, kStartFlags, nullptr,
                                nullptr, &si, &pi))
    return 0;
  return static_cast<int>(GetLastError());
}

// Lowers a copy of the process's own token and starts the program with it, so the calling process
// keeps its level. On success both handles are closed before returning; only the ids in
// lpProcessInformation remain usable.
bool CreateLowIntegrityProcess(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                               LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                               BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                               LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                               LPPROCESS_INFORMATION lpProcessInformation) {
  // Each right serves a later step: duplicating the token, setting its integrity level, and
  // starting a process with it.
  constexpr DWORD kAccess = TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT | TOKEN_ASSIGN_PRIMARY;  // 0x8B
  HANDLE hToken = nullptr, hLowToken = nullptr;
  PSID pSid = nullptr;
  bool bCreated = false;
  // The chain stops at the first failure and leaves the later handles null, which the cleanup at
  // the end tests for.
  if (OpenProcessToken(GetCurrentProcess(), kAccess, &hToken) &&
      DuplicateTokenEx(hToken, kAccess, nullptr, SecurityImpersonation, TokenPrimary, &hLowToken) &&
      ConvertStringSidToSidW(u"S-1-16-4096", &pSid)) {
    // S-1-16-4096 is the low mandatory level. The size given below covers the label and the SID it
    // points to.
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY | SE_GROUP_INTEGRITY_ENABLED;
    label.Label.Sid = pSid;
    if (SetTokenInformation(hLowToken, TokenIntegrityLevel, &label,
                            static_cast<DWORD>(sizeof label + GetLengthSid(pSid))) &&
        CreateProcessAsUserW(hLowToken, lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes,
                             bInheritHandles, dwCreationFlags, lpEnvironment, lpCurrentDirectory, lpStartupInfo,
                             lpProcessInformation)) {
      bCreated = true;
      CloseHandle(lpProcessInformation->hProcess);
      CloseHandle(lpProcessInformation->hThread);
    }
  }
  // NT systems before version 6 have no integrity levels, so a plain start is accepted there. On
  // newer ones a failure is reported instead of starting the program at the caller's level.
  if (!bCreated && GetPlatformClass() == 2) {
    if (CreateProcessW(lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes, bInheritHandles,
                       dwCreationFlags, lpEnvironment, lpCurrentDirectory, lpStartupInfo, lpProcessInformation)) {
      bCreated = true;
      CloseHandle(lpProcessInformation->hProcess);
      CloseHandle(lpProcessInformation->hThread);
    }
  }
  // Saved before the cleanup, whose calls may change the last error; StartPrintPreview returns
  // this code to its caller.
  const DWORD dwError = GetLastError();
  if (pSid) LocalFree(pSid);
  if (hLowToken) CloseHandle(hLowToken);
  if (hToken) CloseHandle(hToken);
  SetLastError(bCreated ? ERROR_SUCCESS : dwError);
  return bCreated;
}

}  // namespace zv::ui
