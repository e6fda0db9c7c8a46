// `zvhost connect <server> <printer> --from <local printer>`: this
// computer's connection "\\server\printer" to a printer another computer
// shares, with the local printer's driver and a copy of its printer data as
// the server would hand them out. The connection is a client printer: this
// computer does not administer it, so its property sheets show what a
// client of a shared printer sees (the administrator button opens the
// client settings).
#include <string>
#include <vector>

#include "commands.h"
#include "host_text.h"
#include "install_step.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvhost {

namespace {

// A server or shared printer name: not empty, without backslashes or commas.
bool IsNamePart(const std::string& s) {
  return !s.empty() && s.find_first_of("\\,") == std::string::npos && s.find('\0') == std::string::npos;
}

}  // namespace

int CmdConnect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string server, printer, from;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--from") {
      if (i + 1 >= args.size()) return UsageError(err, "--from needs a printer name.");
      from = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError(err, "unknown option " + ShownName(a) + " for connect.");
    } else if (server.empty()) {
      server = a;
    } else if (printer.empty()) {
      printer = a;
    } else {
      return UsageError(err, "connect takes a server and a printer name; unexpected " + ShownName(a) + ".");
    }
  }
  if (server.empty() || printer.empty() || from.empty())
    return UsageError(err, "connect needs a server, a printer name and --from <local printer>.");
  if (!IsNamePart(server) || !IsNamePart(printer))
    return UsageError(err, "the server and printer names must not contain '\\' or ','.");

  const std::u16string local = zv::Utf8ToUtf16(from);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(local.c_str(), &h, &defaults)) {
    const DWORD rc = GetLastError();
    err << "zvhost: cannot open printer " << ShownName(from) << ": " << Explain(rc) << "\n";
    return kExitFailed;
  }
  std::vector<BYTE> info;
  DWORD cbNeeded = 0;
  GetPrinterW(h, 2, nullptr, 0, &cbNeeded);
  info.resize(cbNeeded);
  const bool bInfo = cbNeeded > 0 && GetPrinterW(h, 2, info.data(), cbNeeded, &cbNeeded);
  std::vector<PrinterValue> values;
  const DWORD rcValues = EnumPrinterValues(h, &values);
  ClosePrinter(h);
  const auto* pInfo = bInfo ? reinterpret_cast<const PRINTER_INFO_2W*>(info.data()) : nullptr;
  if (!pInfo || !pInfo->pDriverName || rcValues != ERROR_SUCCESS) {
    err << "zvhost: cannot read printer " << ShownName(from) << ".\n";
    return kExitFailed;
  }
  if (!zv::spooler::AddConnection(zv::Utf8ToUtf16(server), zv::Utf8ToUtf16(printer), pInfo->pDriverName)) {
    err << "zvhost: cannot add the connection: " << Explain(GetLastError()) << "\n";
    return kExitFailed;
  }
  // The server's data as this computer reads them: the connection's key.
  const std::u16string key = std::u16string(zv::spooler::kPrintersKey) + u"\\,," + zv::Utf8ToUtf16(server) + u"," +
                             zv::Utf8ToUtf16(printer) + u"\\PrinterDriverData";
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS) {
    err << "zvhost: cannot write the connection's printer data.\n";
    return kExitFailed;
  }
  size_t written = 0;
  for (const PrinterValue& v : values) {
    if (RegSetValueExW(hKey, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())) ==
        ERROR_SUCCESS)
      ++written;
  }
  RegCloseKey(hKey);
  const std::string name = "\\\\" + server + "\\" + printer;
  if (written != values.size()) {
    err << "zvhost: only " << written << " of " << values.size() << " printer data values reached " << ShownName(name)
        << ".\n";
    return kExitFailed;
  }
  out << "Connected " << ShownName(name) << " (driver " << ShownName(zv::Utf16ToUtf8(pInfo->pDriverName)) << ", "
      << written << " printer data values of " << ShownName(from) << ").\n";
  return kExitOk;
}

}  // namespace zvhost
