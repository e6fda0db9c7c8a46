// Printers and connections in the store, the handle table, OpenPrinter with
// its access rights, and ClosePrinter.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winddiui.h"
#include "spooler_internal.h"
#include "fork_guard.h"

namespace zv::spooler::detail {
namespace {

// Read by IsAdministrator and written by SetAdministrator; both must use the same name.
constexpr const char* kAdministratorSetting = "Administrator";

// Rights that only an administrator of the printer (or server) gets.
constexpr ACCESS_MASK kAdministeringRights = PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_MANAGE_LIMITED |
                                             SERVER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER;

std::mutex g_mu;  // guards the handle table
// The table holds shared references. A call that has looked up its printer can finish its work
// even if ClosePrinter removes the entry meanwhile.
std::unordered_map<uintptr_t, PrinterPtr> g_handles;
// Printer handles are never multiples of 4, so they cannot be mistaken for
// kernel object handles.
uintptr_t g_nextHandle = 0x10002;

// Held across the fork, so the child gets a whole handle table and a mutex that it can release
// itself.
void LockForFork() { g_mu.lock(); }
void UnlockAfterFork() { g_mu.unlock(); }
std::once_flag g_forkOnce;
void EnsureForkSafety() {
  std::call_once(g_forkOnce, [] {
    zv::fork_guard::Register(zv::fork_guard::kSpoolerPrinters, {LockForFork, UnlockAfterFork, UnlockAfterFork});
  });
}

// Replaces the generic bits with the printer's or server's own rights and keeps the specific ones:
// GENERIC_READ | DELETE on a printer gives DELETE | PRINTER_READ. OpenImpl must do this before its
// administrator check, because the administering rights may be hidden inside GENERIC_ALL.
ACCESS_MASK MapGeneric(ACCESS_MASK access, bool server) {
  ACCESS_MASK out = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (access & GENERIC_READ) out |= server ? SERVER_READ : PRINTER_READ;
  if (access & GENERIC_WRITE) out |= server ? SERVER_WRITE : PRINTER_WRITE;
  if (access & GENERIC_EXECUTE) out |= server ? SERVER_EXECUTE : PRINTER_EXECUTE;
  if (access & GENERIC_ALL) out |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  return out;
}

HANDLE Register(PrinterPtr p) {
  EnsureForkSafety();
  std::lock_guard lock(g_mu);
  uintptr_t v = g_nextHandle;
  // Steps of 4 from 0x10002 give 0x10006, 0x1000A and so on, each leaving 2 when divided by 4.
  // Closing does not return a number for reuse, so an old handle does not come to mean another
  // printer.
  g_nextHandle += 4;
  g_handles.emplace(v, std::move(p));
  return reinterpret_cast<HANDLE>(v);
}

// A data type given to a handle: none when null or empty.
std::u16string DatatypeText(LPCWSTR pDatatype) { return pDatatype ? std::u16string(pDatatype) : std::u16string(); }

// Shared by both OpenPrinter forms. It settles whether the name means the server, a monitor or
// port, or a printer, then checks the rights, and only then fills in the data key, DEVMODE and
// data type. A null desired asks for the default access.
BOOL OpenImpl(LPCWSTR pPrinterName, HANDLE* phPrinter, const ACCESS_MASK* desired, const DEVMODEW* dm = nullptr,
              LPCWSTR pDatatype = nullptr) {
  if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
  *phPrinter = nullptr;
  size_t dmBytes = 0;
  // A size of 0 from CallerDevModeBytes marks a DEVMODE that cannot be used.
  if (dm && !(dmBytes = CallerDevModeBytes(dm))) return Fail(ERROR_INVALID_PARAMETER);
  // The new handle stays private to this call until Register at the end. A failed open leaves
  // nothing to close, and no other thread sees it half filled.
  auto p = std::make_shared<PrinterHandle>();
  // A null name opens the print server itself.
  p->server = pPrinterName == nullptr;
  if (pPrinterName && ParseXcvName(pPrinterName, &p->xcvMonitor, &p->xcvPort)) {
    // "\\SERVER\,XcvMonitor NAME" reaches a monitor of this machine only
    // (its own names and its connections' servers).
    const std::u16string_view given(pPrinterName);
    // The server is the text before the first comma. From "\\SRV\,XcvMonitor X" that is "\\SRV\",
    // cut to "\\SRV" by the next line; from ",XcvMonitor X" it is empty, which means this machine.
    std::u16string_view server = given.substr(0, given.find(u','));
    if (server.ends_with(u'\\')) server.remove_suffix(1);
    if (!server.empty() && !IsLocalServer(server) && !IsConnectionServer(server))
      return Fail(ERROR_INVALID_PRINTER_NAME);
    // The name gives either a monitor or a port; whichever was given must exist.
    if (!p->xcvMonitor.empty() ? !XcvMonitorKnown(p->xcvMonitor) : !PortExists(p->xcvPort))
      return Fail(ERROR_INVALID_PRINTER_NAME);
    // From here on the handle gets server rights and skips the printer lookup, and LookupPrinter
    // will not return it.
    p->server = true;
    p->name = pPrinterName;
  }
  // This must wait until p->server is settled, since the same generic bits map to different rights
  // for a server and a printer.
  ACCESS_MASK access = desired ? MapGeneric(*desired, p->server) : 0;
  // No access asked for, or 0, still gives a usable handle with the most basic right.
  if (access == 0) access = p->server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;

  KeyId printerKey = 0;
  if (!p->server) {
    // "\\SERVER\PRINTER" with this machine as the server is the local
    // printer, unless a connection of that name was added.
    std::u16string_view name(pPrinterName);
    if (std::optional<std::u16string_view> local = LocalPrinterPart(name)) {
      PrinterName asConnection;
      KeyId connectionKey = 0;
      // The local name is taken when the full name cannot be a connection's or no such key exists.
      // An added connection therefore wins over the local printer.
      if (!ParsePrinterName(name, &asConnection) ||
          zv::store::FindKey(Root::Machine, PrinterPath(asConnection.keyName), &connectionKey) != ERROR_SUCCESS)
        name = *local;
    }
    PrinterName parsed;
    if (!ParsePrinterName(name, &parsed)) return Fail(ERROR_INVALID_PRINTER_NAME);
    p->connection = parsed.connection;
    p->path = PrinterPath(parsed.keyName);
    LONG rc = zv::store::FindKey(Root::Machine, p->path, &printerKey);
    // A missing key means there is no such printer, which callers know as
    // ERROR_INVALID_PRINTER_NAME. Other store errors are passed on.
    if (rc != ERROR_SUCCESS) return Fail(rc == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : rc);
    // The printer's own spelling of its name.
    p->name = std::u16string(name);
    // The stored name is used only where it differs in nothing but case, so opening "laser" gives
    // a handle named "Laser". Otherwise the name used for the lookup is kept.
    if (std::optional<std::u16string> stored = ReadString(printerKey, u"Name");
        stored && zv::EqualsI(*stored, p->name))
      p->name = *stored;
  }
  // A connection never gets these rights here, not even for an administrator.
  if ((access & kAdministeringRights) && (p->connection || !IsAdministrator())) return Fail(ERROR_ACCESS_DENIED);
  p->access = access;
  if (!p->server) {
    KeyId dataKey = 0;
    // A missing data key does not fail the open. OnDataKey looks for it again when printer data is
    // first used.
    if (zv::store::FindKey(Root::Machine, zv::store::JoinPath(p->path, kDataKey), &dataKey) == ERROR_SUCCESS)
      p->dataKey.store(dataKey);
    // The handle's DEVMODE in the driver's form (no spooler lock is held:
    // the driver's library may open the printer itself).
    if (dmBytes)
      if (DWORD rc = ConvertForHandle(p->name, p->path, dm, dmBytes, &p->devMode)) return Fail(rc);
    p->datatype = DatatypeText(pDatatype);
  }
  *phPrinter = Register(std::move(p));
  return TRUE;
}

// Adds the key of a printer or connection with its values and an empty data key.
bool AddPrinterKey(std::u16string_view keyName, const std::vector<std::pair<std::u16string_view, std::u16string>>& texts,
                   DWORD attributes) {
  std::u16string path = PrinterPath(keyName);
  // The check for an existing printer and the creation go through one store write, and an existing
  // key is left untouched.
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.FindKey(Root::Machine, path, &key);
    if (r == ERROR_SUCCESS) return static_cast<LONG>(ERROR_PRINTER_ALREADY_EXISTS);
    if (r != ERROR_FILE_NOT_FOUND) return r;
    r = w.CreateKey(Root::Machine, path, &key, nullptr);
    for (const auto& [valueName, text] : texts) {
      std::vector<BYTE> sz = SzBytes(text);
      // After the first failure r stays set and the remaining steps are skipped, so that first
      // error is the one returned.
      if (r == ERROR_SUCCESS) r = w.SetValue(key, valueName, REG_SZ, sz.data(), sz.size());
    }
    const std::pair<std::u16string_view, DWORD> numbers[] = {
        {u"Attributes", attributes}, {u"Priority", DEF_PRIORITY}, {u"Default Priority", 0}, {u"Status", 0}};
    for (const auto& [valueName, number] : numbers)
      if (r == ERROR_SUCCESS) r = w.SetValue(key, valueName, REG_DWORD, &number, sizeof number);
    KeyId data;
    // Made together with the printer, so that OpenImpl finds it and can keep its id in the handle.
    if (r == ERROR_SUCCESS) r = w.CreateKey(Root::Machine, zv::store::JoinPath(path, kDataKey), &data, nullptr);
    return r;
  });
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

// Removes the per-user DEVMODE of a printer for every user of this machine.
void DeletePerUserDevModes(std::u16string_view printerName) {
  KeyId users;
  if (zv::store::FindKey(Root::Users, u"", &users) != ERROR_SUCCESS) return;
  std::u16string user;
  // The loop deletes values, not the subkeys it counts through, so the index stays valid.
  for (DWORD i = 0; zv::store::EnumSubKey(users, i, &user, nullptr) == ERROR_SUCCESS; ++i) {
    KeyId key;
    // A user without this key, or without a value for the printer, is simply passed over.
    if (zv::store::FindKey(Root::Users, zv::store::JoinPath(user, kPerUserDevModesKey), &key) == ERROR_SUCCESS)
      zv::store::DeleteValue(key, printerName);
  }
}

// Sets the last error: ERROR_SUCCESS, or why the store could not be read
// (the list is then empty).
std::vector<std::u16string> PrinterKeyNames() {
  std::vector<std::u16string> names;
  KeyId printers;
  LONG rc = zv::store::FindKey(Root::Machine, kPrintersKey, &printers);
  std::u16string name;
  // The loop ends with the first result that is not ERROR_SUCCESS, which at the end of the list is
  // ERROR_NO_MORE_ITEMS.
  for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
    rc = zv::store::EnumSubKey(printers, i, &name, nullptr);
    if (rc == ERROR_SUCCESS) names.push_back(name);
  }
  // Reaching the end, or having no printers key at all, is a normal outcome and not an error.
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_NO_MORE_ITEMS) rc = ERROR_SUCCESS;
  // A list cut short by an error is dropped, so nobody takes it for the complete one.
  if (rc != ERROR_SUCCESS) names.clear();
  SetLastError(static_cast<DWORD>(rc));
  return names;
}

// Connections are kept under their name with commas in place of the backslashes: "\\SRV\Laser" has
// the key ",,SRV,Laser". ListConnections turns this back.
bool IsConnectionKey(std::u16string_view keyName) { return keyName.starts_with(u",,"); }

}  // namespace

std::vector<std::u16string> PrintersOfDriver(std::u16string_view driverName) {
  std::vector<std::u16string> printers;
  // PrinterKeyNames sets the last error, so the caller's value is kept here and put back at the
  // end.
  const DWORD saved = GetLastError();
  for (const std::u16string& keyName : PrinterKeyNames()) {
    KeyId key;
    // A printer may be deleted after the names were listed; it is then skipped.
    if (zv::store::FindKey(Root::Machine, PrinterPath(keyName), &key) != ERROR_SUCCESS) continue;
    // A missing value counts as an empty driver name, so such a printer matches only an empty
    // driverName.
    if (!zv::EqualsI(ReadString(key, u"Printer Driver").value_or(std::u16string()), driverName)) continue;
    printers.push_back(ReadString(key, u"Name").value_or(keyName));
  }
  SetLastError(saved);
  return printers;
}

// The lock covers just the lookup. The caller works on its own reference, which keeps the
// printer's state alive after the handle is closed.
PrinterPtr LookupHandle(HANDLE h) {
  std::lock_guard lock(g_mu);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
  return it == g_handles.end() ? nullptr : it->second;
}

// Server, monitor and port handles give null here, just like unknown ones, so printer calls answer
// them with ERROR_INVALID_HANDLE.
PrinterPtr LookupPrinter(HANDLE h) {
  PrinterPtr p = LookupHandle(h);
  return p && !p->server ? p : nullptr;
}

}  // namespace zv::spooler::detail

// ---------------------------------------------------------------------------

using namespace zv::spooler::detail;

BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  return OpenImpl(pPrinterName, phPrinter, pDefault ? &pDefault->DesiredAccess : nullptr,
                  pDefault ? pDefault->pDevMode : nullptr, pDefault ? pDefault->pDatatype : nullptr);
}

// Adds the printer through zv::spooler::AddPrinter, opens it by name, and then rewrites its level
// 2 information if the caller asked for another print processor or data type.
HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  // A printer is added to this machine's spooler, also when it is named.
  if (zv::StrLen(pName) && !IsLocalServer(pName)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
  // The printer and driver names must hold text, while the port name may be empty but not null.
  if (!pInfo || !zv::StrLen(pInfo->pPrinterName) || !zv::StrLen(pInfo->pDriverName) || !pInfo->pPortName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string name(pInfo->pPrinterName);
  if (!zv::spooler::AddPrinter(name, std::u16string_view(pInfo->pDriverName), std::u16string_view(pInfo->pPortName)))
    return nullptr;
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, &defaults)) return nullptr;
  // The processor and datatype asked for replace AddPrinter's defaults.
  if (zv::StrLen(pInfo->pPrintProcessor) || zv::StrLen(pInfo->pDatatype)) {
    DWORD cb = 0;
    // This first call is only there to learn the size. If cb stays 0, the block below is skipped.
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> buffer(cb);
    if (cb && GetPrinterW(h, 2, buffer.data(), cb, &cb)) {
      auto* pNow = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
      // The buffer now points into the caller's pInfo, which therefore has to stay valid until
      // SetPrinterW returns.
      if (zv::StrLen(pInfo->pPrintProcessor)) pNow->pPrintProcessor = pInfo->pPrintProcessor;
      if (zv::StrLen(pInfo->pDatatype)) pNow->pDatatype = pInfo->pDatatype;
      SetPrinterW(h, 2, buffer.data(), 0);
    }
  }
  // The size query above may have left an error code behind although the printer was added.
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ResetPrinterW(HANDLE hPrinter, LPPRINTER_DEFAULTSW pDefault) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (!pDefault) return Fail(ERROR_INVALID_PARAMETER);
  // Null keeps what the handle has, -1 goes back to the printer's own.
  const auto* back = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
  const DEVMODEW* dm = pDefault->pDevMode;
  // Stays empty when pDevMode is -1, so moving it into the handle below clears the handle's own
  // DEVMODE.
  std::vector<BYTE> kept;
  if (dm && dm != back) {
    const size_t dmBytes = CallerDevModeBytes(dm);
    if (!dmBytes) return Fail(ERROR_INVALID_PARAMETER);
    // Converted before devModeMu is taken, because the driver's library may use the printer
    // itself. A failure here also leaves the handle unchanged.
    if (DWORD rc = ConvertForHandle(p->name, p->path, dm, dmBytes, &kept)) return Fail(rc);
  }
  const LPCWSTR pDatatype = pDefault->pDatatype;
  // Both fields change under one lock, so a thread that holds it never sees the new DEVMODE with
  // the old data type.
  std::lock_guard lock(p->devModeMu);
  if (dm) p->devMode = std::move(kept);
  // The -1 test must come first, since that value is no address and DatatypeText would read from
  // it.
  if (pDatatype) p->datatype = pDatatype == back ? std::u16string() : DatatypeText(pDatatype);
  return TRUE;
}

BOOL OpenPrinterA(LPCSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  // OpenImpl clears this too, but a bad DEVMODE returns before it is reached.
  if (phPrinter) *phPrinter = nullptr;
  std::u16string name = pPrinterName ? zv::store::AnsiToWide(pPrinterName) : std::u16string();
  std::vector<BYTE> devMode;
  std::u16string datatype;
  // An empty result from WideDevMode means that the caller's DEVMODE could not be converted.
  if (pDefault && pDefault->pDevMode && (devMode = WideDevMode(pDefault->pDevMode)).empty())
    return Fail(ERROR_INVALID_PARAMETER);
  if (pDefault && pDefault->pDatatype) datatype = zv::store::AnsiToWide(pDefault->pDatatype);
  // A null name stays null, since it means the server and an empty name does not. The converted
  // texts and DEVMODE are locals that live until OpenImpl returns.
  return OpenImpl(pPrinterName ? name.c_str() : nullptr, phPrinter, pDefault ? &pDefault->DesiredAccess : nullptr,
                  devMode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devMode.data()),
                  datatype.empty() ? nullptr : datatype.c_str());
}

BOOL ClosePrinter(HANDLE hPrinter) {
  std::lock_guard lock(g_mu);
  // Drops only the table's reference; the state goes away when the last call using it ends.
  // Closing the same handle twice gives ERROR_INVALID_HANDLE.
  if (!g_handles.erase(reinterpret_cast<uintptr_t>(hPrinter))) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

// ---------------------------------------------------------------------------

namespace zv::spooler {

// Without a stored setting the user counts as an administrator. OpenImpl asks this when
// administering rights are requested.
bool IsAdministrator() { return zv::settings::GetInt(detail::kAdministratorSetting, 1) != 0; }

void SetAdministrator(bool administrator) { zv::settings::Set(detail::kAdministratorSetting, administrator ? "1" : "0"); }

// Returns null for a usable name, otherwise the first problem found, as words for a message.
const char* NewPrinterNameProblem(std::u16string_view name) {
  bool bBlanksOnly = true;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // Tested before the control characters, since line feed and carriage return are also below
    // 0x20 and would get the other message.
    if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) return "it holds a line break";
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return "it holds a control character";
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate needs a low one right after it. 0xD83D 0xDE00 passes and the index skips
      // the second half; 0xD83D alone, or at the end of the name, is refused.
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return "it is not valid text";
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return "it is not valid text";
    }
    // One character outside these blanks is enough. An empty name never gets here, so it is
    // reported as having nothing but blanks.
    if (c != u' ' && c != 0xA0 && c != 0x3000 && !(c >= 0x2000 && c <= 0x200B)) bBlanksOnly = false;
  }
  if (bBlanksOnly) return "it has no character but blanks";
  return nullptr;
}

// Decodes the bytes by hand so that malformed input is reported, then applies the rules of the
// UTF-16 form to the result.
const char* NewPrinterNameProblem(std::string_view nameUtf8) {
  // Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
  std::u16string wide;
  for (size_t i = 0; i < nameUtf8.size();) {
    const auto b = static_cast<unsigned char>(nameUtf8[i]);
    // The first byte gives the length n, the top bits of the character and min, the smallest
    // character that needs n bytes.
    size_t n = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) { n = 1; c = b; }
    else if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; min = 0x10000; }
    else return "it is not valid UTF-8";
    // Must come before the loop, which would otherwise read past the end of a name cut off inside
    // a character.
    if (i + n > nameUtf8.size()) return "it is not valid UTF-8";
    for (size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(nameUtf8[i + k]);
      if ((t & 0xC0) != 0x80) return "it is not valid UTF-8";
      // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (t & 0x3F);
    }
    // The min test catches overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "it is not valid UTF-8";
    if (c >= 0x10000) {
      // Splits the character into a surrogate pair. For 0x1F600 the rest is 0xF600, whose upper
      // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  return NewPrinterNameProblem(wide);
}

bool AddPrinter(std::u16string_view name, std::u16string_view driverName, std::u16string_view portName) {
  PrinterName parsed;
  // Connections are refused here because AddConnection stores them with other values and
  // attributes.
  if (!ParsePrinterName(name, &parsed) || parsed.connection || name.find(u'!') != std::u16string_view::npos ||
      NewPrinterNameProblem(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  if (!AddPrinterKey(name,
                     {{u"Name", std::u16string(name)},
                      {u"Printer Driver", std::u16string(driverName)},
                      {u"Port", std::u16string(portName)},
                      {u"Print Processor", u"winprint"},
                      {u"Datatype", u"RAW"}},
                     PRINTER_ATTRIBUTE_LOCAL))
    return false;
  // Called once the printer's key and data key exist, so the driver's library can already work
  // with them.
  CallPrinterEvent(name, driverName, PRINTER_EVENT_INITIALIZE);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool AddPrinter(std::string_view nameUtf8, std::string_view driverNameUtf8, std::string_view portNameUtf8) {
  // The raw bytes are checked before Utf8ToUtf16 converts them.
  if (NewPrinterNameProblem(nameUtf8)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  return AddPrinter(zv::Utf8ToUtf16(nameUtf8), zv::Utf8ToUtf16(driverNameUtf8), zv::Utf8ToUtf16(portNameUtf8));
}

bool AddConnection(std::u16string_view server, std::u16string_view printer, std::u16string_view driverName,
                   std::u16string_view portName) {
  std::u16string name = u"\\\\" + std::u16string(server) + u"\\" + std::u16string(printer);
  PrinterName parsed;
  // The parsed server includes its two leading backslashes, so "SRV" must come back 5 characters
  // long. Another length means the name was split at a different place than between server and
  // printer.
  if (!ParsePrinterName(name, &parsed) || !parsed.connection || parsed.server.size() != server.size() + 2) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  // Stored under the parser's key name. An empty portName gives the connection's own name as the
  // port, and no printer event is sent.
  return AddPrinterKey(parsed.keyName,
                       {{u"Name", name},
                        {u"Server", parsed.server},
                        {u"Share Name", std::u16string(printer)},
                        {u"Printer Driver", std::u16string(driverName)},
                        {u"Port", portName.empty() ? name : std::u16string(portName)},
                        {u"Print Processor", u"winprint"},
                        {u"Datatype", u"RAW"}},
                       PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_SHARED);
}

bool AddConnection(std::string_view serverUtf8, std::string_view printerUtf8, std::string_view driverNameUtf8,
                   std::string_view portNameUtf8) {
  return AddConnection(zv::Utf8ToUtf16(serverUtf8), zv::Utf8ToUtf16(printerUtf8), zv::Utf8ToUtf16(driverNameUtf8),
                       zv::Utf8ToUtf16(portNameUtf8));
}

bool DeletePrinter(std::u16string_view name) {
  PrinterName parsed;
  if (!ParsePrinterName(name, &parsed)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  // The driver's library is told while the printer's data is still there.
  if (KeyId key; zv::store::FindKey(Root::Machine, PrinterPath(parsed.keyName), &key) == ERROR_SUCCESS) {
    // The driver's library gets the stored spelling of the name, or the caller's if none is
    // stored.
    const std::u16string shown = ReadString(key, u"Name").value_or(std::u16string(name));
    const std::u16string driver = ReadString(key, u"Printer Driver").value_or(std::u16string());
    if (!driver.empty()) CallPrinterEvent(shown, driver, PRINTER_EVENT_DELETE);
  }
  // For a name that does not exist the block above does nothing, and this call supplies the error.
  LONG rc = zv::store::DeleteKey(Root::Machine, PrinterPath(parsed.keyName), true);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : static_cast<DWORD>(rc));
    return false;
  }
  // Done only after the printer is really gone, so a failed deletion keeps the users' settings.
  DeletePerUserDevModes(name);
  return true;
}

bool DeletePrinter(std::string_view nameUtf8) { return DeletePrinter(zv::Utf8ToUtf16(nameUtf8)); }

std::vector<std::u16string> ListPrinters() {
  std::vector<std::u16string> names;
  // The last error is the one set by PrinterKeyNames, which tells an empty list from a store that
  // could not be read.
  for (std::u16string& key : PrinterKeyNames())
    if (!IsConnectionKey(key)) names.push_back(std::move(key));
  return names;
}

std::vector<std::u16string> ListConnections() {
  std::vector<std::u16string> names;
  for (std::u16string& key : PrinterKeyNames()) {
    if (!IsConnectionKey(key)) continue;
    // Undoes the key form: ",,SRV,Laser" becomes "\\SRV\Laser".
    for (char16_t& c : key)
      if (c == u',') c = u'\\';
    names.push_back(std::move(key));
  }
  return names;
}

}  // namespace zv::spooler

DWORD StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  // Other levels and a null pDocInfo are handed on unconverted, and the wide call decides the
  // result.
  if (Level != 1 || !pDocInfo) return StartDocPrinterW(hPrinter, Level, pDocInfo);
  const auto* info = reinterpret_cast<const DOC_INFO_1A*>(pDocInfo);
  std::u16string name = info->pDocName ? zv::store::AnsiToWide(info->pDocName) : std::u16string();
  std::u16string output = info->pOutputFile ? zv::store::AnsiToWide(info->pOutputFile) : std::u16string();
  std::u16string datatype = info->pDatatype ? zv::store::AnsiToWide(info->pDatatype) : std::u16string();
  // Fields that were null stay null instead of becoming empty strings. The others point into the
  // locals above, which live until the wide call returns.
  DOC_INFO_1W wide{info->pDocName ? name.data() : nullptr, info->pOutputFile ? output.data() : nullptr,
                   info->pDatatype ? datatype.data() : nullptr};
  return StartDocPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&wide));
}
