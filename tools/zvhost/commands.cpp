/*
 * Runs the zvhost command line: it picks a handler by the first argument, carries out the request
 * on printers, drivers and registry values, and writes results to one stream and errors to
 * another. Control enters at Run, which holds a DLL cache scope while RunCommand finds the
 * handler. Handlers check their arguments first, then work through small helpers that turn spooler
 * and registry calls into Windows error codes, where 0 means success. Text read from the store is
 * escaped or cut before it is shown in tables. Installing a printer takes two steps, adding it and
 * then writing its data, so a run that stopped in between can be completed later.
 */
#include "commands.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_driver.h"
#include "framework/dll_cache.h"
#include "host_text.h"
#include "install_step.h"
#include "secret_mask.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"

namespace zvhost {
namespace {

// Serves both add-printer without --driver and the demo printers, so CmdDemo installs a driver
// under this same name before it adds them.
constexpr const char* kDefaultDriver = "Morvade Universal Driver";
constexpr const char* kDefaultPort = "LPT1:";
// The demo printer whose model data and printer data the demo shows; the
// install step chooses each demo printer's language (install_step.h).
constexpr const char* kDemoPrinter = kDemoPrinterPostScript;
constexpr const char* kDemoPort = "FILE:";

// Bytes shown for a binary value before it is cut.
constexpr size_t kHexPreview = 16;
// Characters shown for a text value before it is cut.
constexpr size_t kTextPreview = 60;

// Returns the exit code so that a caller can report and leave in one statement. The code comes in
// as a parameter because GetLastError could have changed by the time the message is written.
int OpenFailed(const std::string& printer, DWORD rc, std::ostream& err) {
  if (rc == ERROR_INVALID_PRINTER_NAME) {
    err << "zvhost: there is no printer named " << ShownName(printer) << " (see 'zvhost printers').\n";
  } else {
    err << "zvhost: cannot open printer " << ShownName(printer) << ": " << Explain(rc) << "\n";
  }
  return kExitFailed;
}

// ---- Spooler access ----------------------------------------------------------

class Printer {
 public:
  Printer() = default;
  ~Printer() {
    if (h_) ClosePrinter(h_);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The Windows error code of a failed open, 0 on success.
  DWORD Open(const std::string& name) {
    // OpenPrinterW takes a non-const name, so it gets the buffer of this local copy.
    std::u16string wide = zv::Utf8ToUtf16(name);
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};  // set-data changes the printer
    if (OpenPrinterW(wide.data(), &h_, &full)) return 0;
    // The destructor tests h_, so it must be null after a failed open whatever the call left in
    // it.
    h_ = nullptr;
    DWORD code = GetLastError();
    // A failure that left no error code must not come back as 0, which callers take for success.
    return code ? code : ERROR_INVALID_PRINTER_NAME;
  }
  HANDLE Handle() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

// One printer as the store has it: the texts are unescaped UTF-8, so they can be passed back to
// lookups. CmdPrinters escapes its own copies for display.
struct PrinterRow {
  std::string name;
  std::string driver;
  std::string port;
  // ListPrinters and FindPrinter leave this true without checking. It means something after
  // MarkIncomplete has run; other code asks IsInstallComplete directly.
  bool complete = true;  // the install wrote its completion value
};

// A REG_SZ value of a printer's spooler key ("Printer Driver", "Port").
std::string PrinterKeyText(const std::u16string& printer, const char16_t* valueName) {
  std::u16string path = std::u16string(zv::spooler::kPrintersKey) + u"\\" + printer;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) return "";
  std::vector<BYTE> data(512);
  DWORD type = 0, cb = static_cast<DWORD>(data.size());
  LONG rc = RegQueryValueExW(hKey, valueName, nullptr, &type, data.data(), &cb);
  // The first try uses 512 bytes. For a longer value the call stores the needed size in cb, and
  // the second try uses a buffer of that size.
  if (rc == ERROR_MORE_DATA) {
    data.resize(cb);
    rc = RegQueryValueExW(hKey, valueName, nullptr, &type, data.data(), &cb);
  }
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "";
  // cb now holds the bytes really stored. Without the cut, the unused rest of the 512 bytes would
  // be scanned too.
  data.resize(std::min<size_t>(cb, data.size()));
  std::u16string text;
  // Registry text need not end in a NUL, so the loop also stops at the end of the data and ignores
  // an odd last byte. The low byte comes first: 41 00 gives 'A'.
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return zv::Utf16ToUtf8(text);
}

// GetLastError() afterwards tells whether the store could be read.
std::vector<PrinterRow> ListPrinters() {
  std::vector<PrinterRow> rows;
  std::vector<std::u16string> names = zv::spooler::ListPrinters();
  // Taken before the registry lookups below, which may change the thread's last error, and put
  // back after them. An empty list with code 0 means there are no printers.
  DWORD rc = GetLastError();
  for (const std::u16string& name : names) {
    rows.push_back({zv::Utf16ToUtf8(name), PrinterKeyText(name, u"Printer Driver"), PrinterKeyText(name, u"Port"), true});
  }
  SetLastError(rc);
  return rows;
}

// The rows with whether each install was completed.
void MarkIncomplete(std::vector<PrinterRow>& rows) {
  for (PrinterRow& r : rows) r.complete = IsInstallComplete(r.name);
}

// Compares without regard to case and returns the row with the stored spelling. Callers go on with
// that name rather than with what the user typed.
std::optional<PrinterRow> FindPrinter(const std::string& name) {
  std::u16string wide = zv::Utf8ToUtf16(name);
  for (const PrinterRow& row : ListPrinters()) {
    if (zv::EqualsI(zv::Utf8ToUtf16(row.name), wide)) return row;
  }
  return std::nullopt;
}

// The Windows error code of a failed add, 0 on success.
DWORD AddPrinter(const std::string& name, const std::string& driver, const std::string& port) {
  if (zv::spooler::AddPrinter(name, driver, port)) return 0;
  DWORD code = GetLastError();
  // As in Printer::Open, a failure without an error code gets a nonzero one, since 0 stands for
  // success.
  return code ? code : ERROR_INVALID_PARAMETER;
}

struct DataValue {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// All printer data values of an open printer, in the spooler's order.
DWORD EnumData(HANDLE h, std::vector<DataValue>& values) {
  std::vector<PrinterValue> stored;
  const DWORD rc = EnumPrinterValues(h, &stored);
  for (PrinterValue& v : stored) values.push_back({EscapedText(zv::Utf16ToUtf8(v.name)), v.type, std::move(v.data)});
  return rc;
}

// ---- Rendering ---------------------------------------------------------------

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "type " + std::to_string(type);
  }
}

// Also the fallback of Render. With 20 bytes it shows the first 16 and then " ..."; with exactly
// 16 there is no ellipsis.
std::string HexPreview(const std::vector<BYTE>& data) {
  if (data.empty()) return "(empty)";
  std::string s = HexBytes(data.data(), std::min(data.size(), kHexPreview));
  if (data.size() > kHexPreview) s += " ...";
  return s;
}

// UTF-16 text of a value, up to its first NUL.
std::u16string WideText(const std::vector<BYTE>& data, size_t offset = 0) {
  std::u16string out;
  for (size_t i = offset; i + 1 < data.size(); i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

// Shows a text readably: control characters escaped, long texts cut.
std::string Printable(const std::u16string& text) {
  std::u16string cut = text.substr(0, kTextPreview);
  std::string out;
  for (char16_t c : cut) {
    if (c < 0x20 || c == 0x7F) {
      std::ostringstream s;
      s << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<unsigned>(c);
      out += s.str();
    } else {
      out += zv::Utf16ToUtf8(std::u16string(1, c));
    }
  }
  out = "\"" + out + "\"";
  // Tests the original length, as the cut text is at most 60 units long. The dots stand outside
  // the quotes so that they can't be taken for part of the value.
  if (text.size() > kTextPreview) out += " ...";
  return out;
}

// Data whose size doesn't fit its declared type breaks out of the switch and is shown as hex, so a
// three-byte REG_DWORD still appears instead of being read past its end.
std::string Render(const DataValue& v) {
  switch (v.type) {
    case REG_DWORD:
      if (v.data.size() == 4) {
        // Puts the low byte first whatever the host's byte order. The bytes 10 00 00 00 give 16,
        // shown as "16 (0x00000010)".
        DWORD n = static_cast<DWORD>(v.data[0]) | (static_cast<DWORD>(v.data[1]) << 8) |
                  (static_cast<DWORD>(v.data[2]) << 16) | (static_cast<DWORD>(v.data[3]) << 24);
        std::ostringstream s;
        s << n << " (0x" << std::hex << std::setw(8) << std::setfill('0') << n << ")";
        return s.str();
      }
      break;
    case REG_QWORD:
      if (v.data.size() == 8) {
        uint64_t n = 0;
        // Goes from the highest byte down, shifting the sum left each time. The bytes 2C 01
        // followed by six zeros give 300.
        for (int i = 7; i >= 0; --i) n = (n << 8) | v.data[static_cast<size_t>(i)];
        return std::to_string(n);
      }
      break;
    case REG_SZ:
    case REG_EXPAND_SZ:
      if (v.data.size() % 2 == 0) return Printable(WideText(v.data));
      break;
    case REG_MULTI_SZ:
      if (v.data.size() % 2 == 0) {
        std::string out;
        size_t offset = 0;
        // An empty string marks the end of the list. For "AB" and "C", the first part moves the
        // offset from 0 to (2 + 1) * 2 = 6, the second to 10, and the empty part found there ends
        // the loop.
        while (offset + 1 < v.data.size()) {
          std::u16string part = WideText(v.data, offset);
          if (part.empty()) break;
          out += (out.empty() ? "" : ", ") + Printable(part);
          offset += (part.size() + 1) * 2;
        }
        return out.empty() ? "(empty list)" : out;
      }
      break;
    default:
      break;
  }
  return HexPreview(v.data);
}

// Shared by the data and demo commands. The table is written after the whole enumeration has
// succeeded, so a failure leaves no half list on the output.
int ListData(const std::string& printer, std::ostream& out, std::ostream& err) {
  Printer p;
  if (DWORD rc = p.Open(printer)) {
    return OpenFailed(printer, rc, err);
  }
  std::vector<DataValue> values;
  if (DWORD rc = EnumData(p.Handle(), values)) {
    err << "zvhost: cannot list the data of " << ShownName(printer) << ": " << Explain(rc) << "\n";
    return kExitFailed;
  }
  if (values.empty()) {
    out << "Printer data of " << ShownName(printer) << ": no values.\n";
    return kExitOk;
  }
  out << "Printer data of " << ShownName(printer) << ": " << values.size() << (values.size() == 1 ? " value" : " values")
      << "\n";
  // The starting widths are the lengths of the headings NAME, TYPE and SIZE, so short values can't
  // make a column narrower than its title.
  size_t nameWidth = 4, typeWidth = 4, sizeWidth = 4;
  for (const DataValue& v : values) {
    // Measures the same strings that the second loop prints, TypeName included; a change to one
    // loop has to be made in the other or the columns shift.
    nameWidth = std::max(nameWidth, v.name.size());
    typeWidth = std::max(typeWidth, TypeName(v.type).size());
    sizeWidth = std::max(sizeWidth, std::to_string(v.data.size()).size());
  }
  out << "  " << std::left << std::setw(static_cast<int>(nameWidth)) << "NAME" << "  "
      << std::setw(static_cast<int>(typeWidth)) << "TYPE" << "  " << std::right
      << std::setw(static_cast<int>(sizeWidth)) << "SIZE" << "  VALUE\n";
  for (const DataValue& v : values) {
    out << "  " << std::left << std::setw(static_cast<int>(nameWidth)) << v.name << "  "
        << std::setw(static_cast<int>(typeWidth)) << TypeName(v.type) << "  " << std::right
        << std::setw(static_cast<int>(sizeWidth)) << v.data.size() << "  "
        << (zvtools::IsSecretDataValue(v.name) ? std::string("*** (a secret, not shown)") : Render(v)) << "\n";
  }
  return kExitOk;
}

// Whether the spooler knows the driver (its key under the drivers' key).
bool IsDriverInstalled(const std::string& driver) {
  const std::u16string path = std::u16string(zv::spooler::kDriversKey) + u"\\" + zv::Utf8ToUtf16(driver);
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}

}  // namespace

// ---- Commands ----------------------------------------------------------------

int CmdAddPrinter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> name;
  std::string driver = kDefaultDriver;
  std::string port = kDefaultPort;
  std::string model;
  bool raster = false;
  bool unbound = false;
  // Starts at 1 because args[0] is the command's own name. Options and the printer name may come
  // in any order, and a repeated option overrides the earlier one.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--raster") {
      raster = true;
    } else if (a == "--unbound") {
      unbound = true;
    } else if (a == "--driver" || a == "--port" || a == "--model") {
      // Checked before the increment below, which takes the next argument as the value and makes
      // the loop skip it.
      if (i + 1 >= args.size()) return UsageError(err, a + " needs a value.");
      (a == "--driver" ? driver : a == "--port" ? port : model) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      // The size test above lets a lone "-" through as a printer name; anything longer that starts
      // with a dash is refused here.
      return UsageError(err, "unknown option " + ShownName(a) + " for add-printer.");
    } else if (!name) {
      name = a;
    } else {
      return UsageError(err, "add-printer takes one printer name; unexpected " + ShownName(a) + ".");
    }
  }
  // An empty argument does count as a name in the loop, so both cases need a test.
  if (!name || name->empty()) return UsageError(err, "add-printer needs a printer name.");
  if (driver.empty() || port.empty()) return UsageError(err, "the driver name and the port must not be empty.");

  // A null result means the name is acceptable. The check comes before the lookup and the driver
  // install, so a bad name changes nothing.
  if (const char* pszProblem = zv::spooler::NewPrinterNameProblem(*name)) {
    err << "zvhost: " << ShownName(*name) << " cannot be a printer name: " << pszProblem << ".\n";
    return kExitFailed;
  }
  if (std::optional<PrinterRow> existing = FindPrinter(*name)) {
    // A printer whose install was cut short is completed, not added again.
    if (!IsInstallComplete(existing->name) && HasInstalledDriver(existing->name)) {
      out << "The printer " << ShownName(existing->name) << " exists but its install is incomplete; completing it.\n";
      if (!InstallPrinterData(existing->name, out, err, true, -1, unbound)) return kExitFailed;
      // The conditional operator binds last here: without --raster the command succeeds at once,
      // and with it the result of SetRasterMode decides.
      return !raster || SetRasterMode(existing->name, out, err) ? kExitOk : kExitFailed;
    }
    err << "zvhost: a printer named " << ShownName(*name) << " already exists.\n";
    return kExitFailed;
  }
  // The driver is installed when a model is given and the driver isn't known yet. Without --model
  // the name goes to AddPrinter as it is, and a driver already there is left alone.
  if (!model.empty() && !IsDriverInstalled(driver) && !InstallDemoDriver(driver, model, out, err)) return kExitFailed;
  if (DWORD rc = AddPrinter(*name, driver, port)) {
    // Still possible after the lookup above, since another process can add the printer in between.
    if (rc == ERROR_PRINTER_ALREADY_EXISTS) {
      err << "zvhost: a printer named " << ShownName(*name) << " already exists.\n";
    } else if (rc == ERROR_INVALID_PRINTER_NAME) {
      err << "zvhost: " << ShownName(*name)
          << " is not a valid printer name (1 to 220 characters, without '\\', ',' or '!').\n";
    } else {
      err << "zvhost: cannot add printer " << ShownName(*name) << ": " << Explain(rc) << "\n";
    }
    return kExitFailed;
  }
  // At this point the printer exists but its data is not written. If the run ends here, the next
  // add-printer with this name finds it and can complete it.
  zv::testpoint::Reach("install-printer-added");
  out << "Added printer " << ShownName(*name) << " (driver " << ShownName(driver) << ", port " << ShownName(port) << ").\n";
  if (!InstallPrinterData(*name, out, err, false, -1, unbound)) return kExitFailed;
  return !raster || SetRasterMode(*name, out, err) ? kExitOk : kExitFailed;
}

int CmdPrinters(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1) return UsageError(err, "printers takes no arguments.");
  std::vector<PrinterRow> rows = ListPrinters();
  // Has to follow the listing directly: ListPrinters hands its result over through the last error,
  // and other calls may overwrite it.
  if (DWORD rc = GetLastError()) {
    err << "zvhost: cannot list the printers: " << Explain(rc) << "\n";
    return kExitFailed;
  }
  // Must come before the loop that escapes the names, because the install check looks printers up
  // by their stored names.
  MarkIncomplete(rows);
  if (rows.empty()) {
    out << "No printers. Add one with 'zvhost add-printer <name>' or 'zvhost demo'.\n";
    return kExitOk;
  }
  // Stored names are shown with their control characters escaped.
  size_t nameWidth = 4, driverWidth = 6;
  size_t incomplete = 0;
  for (PrinterRow& r : rows) {
    r.name = EscapedText(r.name);
    r.driver = EscapedText(r.driver);
    r.port = EscapedText(r.port);
    nameWidth = std::max(nameWidth, r.name.size());
    driverWidth = std::max(driverWidth, r.driver.size());
  }
  out << std::left << std::setw(static_cast<int>(nameWidth)) << "NAME" << "  "
      << std::setw(static_cast<int>(driverWidth)) << "DRIVER" << "  PORT\n";
  for (const PrinterRow& r : rows) {
    out << std::left << std::setw(static_cast<int>(nameWidth)) << r.name << "  "
        << std::setw(static_cast<int>(driverWidth)) << r.driver << "  " << r.port;
    if (!r.complete) {
      out << "  (install incomplete)";
      ++incomplete;
    }
    out << "\n";
  }
  out << rows.size() << (rows.size() == 1 ? " printer\n" : " printers\n");
  if (incomplete) {
    out << "An incomplete install is completed by adding the printer again ('zvhost add-printer <name>', or"
        << " 'zvhost demo' for the demo printer).\n";
  }
  return kExitOk;
}

int CmdKeepPrintedJobs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The size is tested first, so args[2] is not read when it is missing. The words are matched
  // exactly: "Yes" is refused.
  if (args.size() != 3 || (args[2] != "yes" && args[2] != "no"))
    return UsageError(err, "keep-printed-jobs needs a printer name and yes or no.");
  const bool keep = args[2] == "yes";
  if (!zv::spooler::SetKeepPrintedJobs(args[1], keep)) return OpenFailed(args[1], GetLastError(), err);
  out << "Printer " << ShownName(args[1])
      << (keep ? " keeps the spool files of printed jobs.\n" : " deletes the spool file of each job once printed.\n");
  return kExitOk;
}

int CmdData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return UsageError(err, "data needs exactly one printer name.");
  return ListData(args[1], out, err);
}

namespace {

// Accepts what stoull reads with base 0: "16", "0x10" and "020" all give 16.
std::optional<DWORD> ParseDword(const std::string& text) {
  // stoull would accept a minus sign and wrap the number round, so signs are refused beforehand.
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  size_t used = 0;
  unsigned long long n = 0;
  try {
    n = std::stoull(text, &used, 0);
  } catch (...) {
    return std::nullopt;
  }
  // stoull stops at the first character it can't use; comparing the count refuses "12abc". The
  // range test keeps the cast from cutting off high bits.
  if (used != text.size() || n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(n);
}

// Separators are dropped before the digits are paired, so "0A:ff 10" gives three bytes and "1:2"
// gives the single byte 12. An empty text gives an empty value, not an error.
std::optional<std::vector<BYTE>> ParseHex(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == ':' || c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits.push_back(c);
  }
  // An odd digit would leave a last pair of one character.
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<BYTE>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

// Turns the text into the bytes to store before it opens the printer, so a usage error never
// touches the spooler.
int CmdSetData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 5) {
    return UsageError(err, "set-data needs a printer name, a value name and one of --dword N, --string S, --hex HEX.");
  }
  const std::string& printer = args[1];
  const std::string& valueName = args[2];
  const std::string& kind = args[3];
  const std::string& text = args[4];
  if (valueName.empty()) return UsageError(err, "the value name must not be empty.");

  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (kind == "--dword") {
    std::optional<DWORD> n = ParseDword(text);
    if (!n) return UsageError(err, ShownName(text) + " is not a number from 0 to 4294967295.");
    type = REG_DWORD;
    // Writes the low byte first, the order Render reads back: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(*n >> (8 * i)));
  } else if (kind == "--string") {
    type = REG_SZ;
    std::u16string wide = zv::Utf8ToUtf16(text);
    for (char16_t c : wide) {
      data.push_back(static_cast<BYTE>(c & 0xFF));
      data.push_back(static_cast<BYTE>(c >> 8));
    }
    // The terminating NUL is part of the stored value and counts in the size: "AB" becomes 41 00
    // 42 00 00 00 and is reported as 6 bytes.
    data.push_back(0);
    data.push_back(0);
  } else if (kind == "--hex") {
    std::optional<std::vector<BYTE>> bytes = ParseHex(text);
    if (!bytes) return UsageError(err, ShownName(text) + " is not a sequence of hex byte pairs.");
    type = REG_BINARY;
    data = std::move(*bytes);
  } else {
    return UsageError(err, "set-data needs one of --dword, --string or --hex; got " + ShownName(kind) + ".");
  }

  Printer p;
  if (DWORD rc = p.Open(printer)) {
    return OpenFailed(printer, rc, err);
  }
  std::u16string wideName = zv::Utf8ToUtf16(valueName);
  // SetPrinterDataW returns its error code itself, so GetLastError is not used here.
  DWORD rc = SetPrinterDataW(p.Handle(), wideName.data(), type, data.data(), static_cast<DWORD>(data.size()));
  if (rc != ERROR_SUCCESS) {
    err << "zvhost: cannot set " << ShownName(valueName) << " of " << ShownName(printer) << ": " << Explain(rc) << "\n";
    return kExitFailed;
  }
  out << "Set " << ShownName(valueName) << " of " << ShownName(printer) << " (" << TypeName(type) << ", " << data.size()
      << (data.size() == 1 ? " byte).\n" : " bytes).\n");
  return kExitOk;
}

namespace {

// Refreshes or completes a demo printer that is there already.
bool InstallExistingDemoPrinter(const PrinterRow& existing, std::ostream& out, std::ostream& err) {
  // Asks anew instead of reading existing.complete, which FindPrinter leaves at true.
  if (IsInstallComplete(existing.name)) {
    out << "The demo printer " << ShownName(existing.name) << " is already installed (driver "
        << ShownName(existing.driver) << ", port " << ShownName(existing.port) << ").\n";
    // Modules built since it was installed are registered now; one
    // installed before the demo printers were bound is bound now.
    return ReinstallModules(existing.name, out, err) && BindUniversalPrinter(existing.name, false, out, err);
  }
  out << "The demo printer " << ShownName(existing.name) << " exists but its install is incomplete; completing it.\n";
  return InstallPrinterData(existing.name, out, err, true);
}

// Installs a demo printer on the demo driver, or completes or refreshes one
// an earlier run installed; the install step chooses its language by name.
bool InstallDemoPrinter(const char* pszPrinter, std::ostream& out, std::ostream& err) {
  if (std::optional<PrinterRow> existing = FindPrinter(pszPrinter)) return InstallExistingDemoPrinter(*existing, out, err);
  zv::testpoint::Reach("install-printer-adding");
  if (DWORD rc = AddPrinter(pszPrinter, kDefaultDriver, kDemoPort)) {
    // Another install added it since it was looked for: it is completed
    // like one found there.
    if (rc == ERROR_PRINTER_ALREADY_EXISTS) {
      // Looks again to get the stored row. If the printer has vanished meanwhile, control falls
      // through and the error of the failed add is reported.
      if (std::optional<PrinterRow> added = FindPrinter(pszPrinter)) return InstallExistingDemoPrinter(*added, out, err);
    }
    err << "zvhost: cannot add the demo printer " << ShownName(pszPrinter) << ": " << Explain(rc) << "\n";
    return false;
  }
  zv::testpoint::Reach("install-printer-added");
  out << "Installed the demo printer " << ShownName(pszPrinter) << " (driver " << ShownName(kDefaultDriver)
      << ", port " << ShownName(kDemoPort) << ").\n";
  return InstallPrinterData(pszPrinter, out, err, false);
}

}  // namespace

int CmdDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string model = ZV_DEMO_MODEL;
  // Accepts either no further argument or exactly --model with a value; "demo --model" alone ends
  // in the usage error.
  if (args.size() == 3 && args[1] == "--model") {
    model = args[2];
  } else if (args.size() > 1) {
    return UsageError(err, "demo takes no arguments but --model <model file>.");
  }
  out << "State folder: " << zv::state::Folder().string() << "\n";
  // Comes before the printers because they are added with this driver's name.
  if (!InstallDemoDriver(kDefaultDriver, model, out, err)) return kExitFailed;
  // Stops at the first failure and leaves the printers done so far in place; the next run
  // refreshes those and goes on with the rest.
  for (const char* pszPrinter : {kDemoPrinterPostScript, kDemoPrinterPclXl, kDemoPrinterPcl5c, kDemoPrinterPcl5e})
    if (!InstallDemoPrinter(pszPrinter, out, err)) return kExitFailed;
  // The raster demo printer is added by its own script; one kept from an
  // earlier install gets its modules and its language again.
  if (std::optional<PrinterRow> raster = FindPrinter(kDemoPrinterRaster);
      raster && IsInstallComplete(raster->name) && !ReinstallModules(raster->name, out, err))
    return kExitFailed;
  out << "\n";
  // The model and the data are both shown for the PostScript demo printer, and the result of the
  // data listing becomes the exit code.
  if (!ShowPrinterModel(kDemoPrinter, out, err)) return kExitFailed;
  out << "\n";
  return ListData(kDemoPrinter, out, err);
}

int CmdDeviceView(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || (args[1] != "library" && args[1] != "stand-in" && args[1] != "show"))
    return UsageError(err, "device-view needs one of library, stand-in, show.");
  constexpr char16_t kSharedFiles[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
  HKEY hKey = nullptr;
  // Creates the key when it is missing, so "show" also works where nothing was ever stored.
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
  if (rc != ERROR_SUCCESS) {
    err << "zvhost: the shared-files key cannot be opened: " << Explain(static_cast<DWORD>(rc)) << "\n";
    return kExitFailed;
  }
  if (args[1] != "show") {
    const DWORD dw = args[1] == "library" ? 1 : 0;
    rc = RegSetValueExW(hKey, u"RX3D_DLL", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof dw);
    // The pages decide again whether the chosen drawer can show the
    // picture: a verdict stored for the other one goes.
    if (rc == ERROR_SUCCESS) {
      const LONG rcShow = RegDeleteValueW(hKey, u"Show3D");
      // A missing "Show3D" is the wanted state already, so not finding it is no error.
      if (rcShow != ERROR_SUCCESS && rcShow != ERROR_FILE_NOT_FOUND) rc = rcShow;
    }
    if (rc != ERROR_SUCCESS) {
      RegCloseKey(hKey);
      err << "zvhost: \"RX3D_DLL\" cannot be written: " << Explain(static_cast<DWORD>(rc)) << "\n";
      return kExitFailed;
    }
  }
  // Read back from the registry even after a write, so the message tells what is stored and not
  // what was asked for. A missing value, another type or size, or a number other than 1 counts as
  // the outside drawer.
  DWORD dwValue = 0, cb = sizeof dwValue, type = 0;
  const bool bLibrary = RegQueryValueExW(hKey, u"RX3D_DLL", nullptr, &type, reinterpret_cast<BYTE*>(&dwValue), &cb) ==
                            ERROR_SUCCESS &&
                        type == REG_DWORD && cb == sizeof dwValue && dwValue == 1;
  RegCloseKey(hKey);
  out << "The device pictures are drawn by "
      << (bLibrary ? "the 3-D device view library (\"RX3D_DLL\" 1, \"VQ3D60_%s.dll\")"
                   : "the outside drawer (\"RX3D_DLL\" not 1, \"VQ3M60_%s.dll\")")
      << ".\n";
  return kExitOk;
}

int CmdPassthrough(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3 || (args[2] != "on" && args[2] != "off" && args[2] != "show"))
    return UsageError(err, "passthrough needs a printer name and one of on, off, show.");
  const bool bOn = args[2] == "on";
  bool bNow = false;
  // For "show" the new setting is a null pointer instead of on or off. The message uses bNow,
  // which the call fills in, and not the argument.
  if (!PassThroughPermissions(args[1], args[2] == "show" ? nullptr : &bOn, &bNow, err)) return kExitFailed;
  out << "PostScript pass-through on " << ShownName(args[1]) << ": " << (bNow ? "allowed" : "refused") << ".\n";
  return kExitOk;
}

// Gives code outside this file a way to InstallDemoPrinter, which has internal linkage. A printer
// added this way gets the default driver and the demo port.
bool AddOrCompleteDemoPrinter(const std::string& printerName, std::ostream& out, std::ostream& err) {
  return InstallDemoPrinter(printerName.c_str(), out, err);
}

// Adds the store's own problem, if there is one, to the text for the code, as in "text; problem",
// because a fault of the store can be the cause behind a general error.
std::string Explain(unsigned long code) {
  std::string text = zv::DescribeError(static_cast<DWORD>(code));
  std::string problem = zv::state::StoreProblem();
  if (!problem.empty()) text += "; " + problem;
  return text;
}

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Without arguments the help goes to the error stream with the usage exit code; when asked for,
  // it goes to the normal output and counts as success.
  if (args.empty()) {
    err << HelpText();
    return kExitUsage;
  }
  const std::string& command = args[0];
  // `zvhost --help`, its short forms, and `zvhost COMMAND --help`.
  if (command == "-h" || command == "help" || (args.size() == 2 && args[1] == "--help")) {
    out << HelpText();
    return kExitOk;
  }
  // Names must match exactly, and the first match wins. The handler gets the full list with its
  // own name at index 0, which is why handlers count arguments from 1.
  for (const Command& c : Commands())
    if (command == c.name) return c.run(args, out, err);
  return UsageError(err, "unknown command " + ShownName(command) + ".");
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The driver code that the commands run keeps its module libraries in the
  // DLL cache, as the driver's own libraries do from their attach on. The
  // cache lasts one command: what it loaded is given back when the command
  // is done, so a process that runs many commands (over printers and driver
  // folders that come and go) holds no library it no longer uses.
  CDllCacheScope cache;
  // The result is computed before the cache scope is destroyed, so the libraries stay loaded until
  // the command has finished.
  return RunCommand(args, out, err);
}

}  // namespace zvhost
