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

#include "capabilities_command.h"
#include "demo_driver.h"
#include "detect_command.h"
#include "framework/dll_cache.h"
#include "host_text.h"
#include "install_step.h"
#include "setting_table.h"
#include "secret_mask.h"
#include "settings_command.h"
#include "printticket_command.h"
#include "ticket_command.h"
#include "devmode_command.h"
#include "telemetry_command.h"
#include "ui_sample_command.h"
#include "pdl_settings_command.h"
#include "properties_command.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"

namespace zvhost {
namespace {

constexpr const char* kDefaultDriver = "Morvade Universal Driver";
constexpr const char* kDefaultPort = "LPT1:";
// The demo printer whose model data and printer data the demo shows; the
// install step chooses each demo printer's language (install_step.h).
constexpr const char* kDemoPrinter = kDemoPrinterPostScript;
constexpr const char* kDemoPort = "FILE:";

const char* const kUsageHead =
    "Usage: zvhost <command> [arguments]\n"
    "\n"
    "Commands:\n"
    "  add-printer <name> [--driver <driver name>] [--model <model file>] [--port <port>] [--raster]\n"
    "        Adds a printer. Defaults: driver \"Morvade Universal Driver\", port \"LPT1:\".\n"
    "        With --model the driver is installed with that model file (and the\n"
    "        driver modules) when it is not installed yet; a driver name without\n"
    "        \"Universal\" is a model's own driver.\n"
    "        When the driver is installed, the printer's data is set up as the driver's\n"
    "        install does it: setup record, standard modules, default DEVMODE.\n"
    "        With --raster its setup record asks for raster mode: the pages are drawn\n"
    "        into page bitmaps and sent to the printer as images.\n"
    "        Adding a printer whose install was cut short completes it. Names with\n"
    "        line breaks or other control characters, of blanks only, or not valid\n"
    "        UTF-8 are refused.\n"
    "  printers\n"
    "        Lists the printers; an incomplete install is marked.\n"
    "  data <name>\n"
    "        Lists the printer data values of a printer.\n"
    "  set-data <name> <value name> (--dword N | --string S | --hex HEX)\n"
    "        Sets one printer data value: a number (decimal or 0x hex), a text,\n"
    "        or bytes given as hex digits (blanks, ':' and '-' between them are ignored).\n"
    "  keep-printed-jobs <name> (yes | no)\n"
    "        Whether the printer keeps the spool file of each job once its port has\n"
    "        taken it (the printer attribute for keeping printed documents). By\n"
    "        default a job's spool file is deleted as soon as the job is printed.\n"
    "  model <model file>\n"
    "        Compiles an XML model file and lists its sections, or shows why it fails.\n"
    "  ticket <name>\n"
    "        Shows the job ticket a job on the printer starts with: the PJL job header\n"
    "        its settings give as the printer's language writes it, and the\n"
    "        command-language job block where the driver allows one, control bytes\n"
    "        escaped (\\r, \\n, \\e for ESC, \\xHH).\n"
    "  printticket <name> (--capabilities [--summary] | --from-devmode [<DEVMODE file>] |\n"
    "                      --to-devmode <ticket> | --validate <ticket> [<delta ticket>])\n"
    "                      [--output <file>]\n"
    "        Asks the driver's PrintTicket provider, as the print system does, for the\n"
    "        printer's PrintCapabilities document (--capabilities; --summary: one\n"
    "        line per feature with its options, constrained ones with their level,\n"
    "        and per parameter with its range), for the\n"
    "        PrintTicket of its default DEVMODE or of a DEVMODE file (--from-devmode),\n"
    "        for the DEVMODE a ticket makes of the printer's default DEVMODE\n"
    "        (--to-devmode: its settings, or the DEVMODE file with --output), or for\n"
    "        the ticket validated (--validate, merged with the delta first), and\n"
    "        prints it or writes it to the file.\n"
    "  printticket <name> --capabilities --ticket <ticket> [--summary]\n"
    "        The PrintCapabilities document as the print system asks for it with\n"
    "        the ticket: the options the ticket's settings rule out are marked\n"
    "        constrained PrintTicketSettings (shown as [PrintTicketSettings] in the\n"
    "        summary).\n"
    "  printticket <name> --pdev-adjustment [<DEVMODE file>]\n"
    "        Prints the printable area (micrometres) and the resolution that the XPS\n"
    "        document converter gets from the driver for the printer's default\n"
    "        DEVMODE or a DEVMODE file.\n"
    "  settings <name> [get <setting> | set <setting> <value> | save]...\n"
    "        Reads and changes a printer's settings through the driver's settings\n"
    "        interface; \"save\" keeps the changes as the printer's defaults. Without\n"
    "        actions, lists every readable setting. Passwords, codes and communities\n"
    "        are read from standard input, never from the command line, and never shown:\n"
    "        \"set admin-lock -\", \"set user-login 1:NAME\", \"set snmp v1\".\n"
    "        The settings, with their values:\n";
const char* const kUsageTail =
    "  passthrough <name> (on | off | show)\n"
    "        Allows (on) or refuses (off) the PostScript that applications send\n"
    "        themselves (POSTSCRIPT_PASSTHROUGH, POSTSCRIPT_INJECTION) on a PostScript\n"
    "        printer: the pass-through permissions of its setup record.\n"
    "  telemetry <name> (on | off | show)\n"
    "        Agrees (on) or declines (off) to usage statistics for the printer, as the\n"
    "        consent dialog does: the printer data value \"ZvTelemetry\" and both consent\n"
    "        bytes of its default settings. Statistics go, at the end of each document,\n"
    "        only to the endpoint of the setting \"TelemetryUrl\" (https://HOST[:PORT]).\n"
    "  detect <name> <address>\n"
    "        Asks the device at the address (host name, IPv4 address or [IPv6 address],\n"
    "        optionally with :port) over SNMP, with the printer's SNMP settings, for a\n"
    "        duplex unit, a hard disk and a RAM disk, and shows what each detection stored\n"
    "        in the printer's data. Needs the driver's SNMP library vqDiscover.dll in the\n"
    "        driver folder.\n"
    "  autoconfig <name> [<address>]\n"
    "        Reads the device's installed options as the Device tab's automatic\n"
    "        configuration does: runs the auto-configuration tool (jact2.exe of the\n"
    "        driver folder), which asks the device over SNMP with the printer's SNMP\n"
    "        settings, and saves what it found into the printer's setup record. With\n"
    "        an address (host name, IPv4 address or [IPv6 address], optionally with\n"
    "        :port for the device's SNMP agent) the printer first gets a Standard\n"
    "        TCP/IP port of that address. Shows the tool's command line (without\n"
    "        community, user or password), its findings, each device option's state\n"
    "        and what was saved; exit 1 when nothing could be saved.\n"
    "  modules <name>\n"
    "        Lists the printer's module records (FeatureSet, PDL, Render).\n"
    "  add-module <name> <module file>\n"
    "        Copies the module file into the driver folder, lists it among the\n"
    "        driver's files and runs the module's install command (601); plug-ins\n"
    "        install themselves through the driver's plug-in installer. Shows the\n"
    "        status and the module's state.\n"
    "  remove-module <name> <module file name>\n"
    "        Runs the module's remove command (602) and shows the status and the\n"
    "        module's state (903: not installed).\n"
    "  demo [--model <model file>]\n"
    "        Installs the driver with its model file and the demo printers (once):\n"
    "        \"Morvade Demo Printer\" prints the PostScript-compatible language,\n"
    "        \"Morvade PCL XL Printer\" PCL XL, \"Morvade PCL5c Printer\" PCL5c and\n"
    "        \"Morvade PCL5e Printer\" PCL5e; a \"Morvade Raster Printer\" added earlier\n"
    "        is set to PCL XL again. Shows the first one's model data and setup record,\n"
    "        and lists its data.\n"
    "  ui-sample [--png <file>] [--dpi 96|120|144] [--rtl] [--headless]\n"
    "        Shows the sample dialog, with every kind of control the user interface\n"
    "        has, in an X window until it is closed when DISPLAY is set and --headless\n"
    "        is not given (--png also writes its picture); else writes the picture\n"
    "        (default: output/ui/sample-dialog.png in the state folder) and says where.\n"
    "        --dpi lays it out for that screen resolution, --rtl right to left.\n"
    "  pdl-settings <printer> [--png <file>] [--headless]\n"
    "        Opens the settings dialog of the printer's PDL module over its main\n"
    "        control sets: in an X window when DISPLAY is set and --headless is not\n"
    "        given (--png also writes its picture); else writes the picture (default:\n"
    "        output/ui/pdl-settings-<printer>.png in the state folder), says where and\n"
    "        cancels. OK saves the printer setup.\n"
    "  capabilities <printer> [<index>...]\n"
    "        Asks the printer's driver for its device capabilities as an application\n"
    "        does (DeviceCapabilities without a DEVMODE), every index or those given\n"
    "        (a number or a name such as DC_PAPERS): one line per index with its\n"
    "        number, its name and the answer (-1: not available), as \"33 DC_NUP 8\",\n"
    "        the entries of a list indented below it.\n"
    "  devmode <name> (default | convert <file> | convert351 <file>) [--size N] [--output <file>]\n"
    "        Calls the DEVMODE conversion of the printer's driver (its configuration file)\n"
    "        as the spooler does: the driver default (CDM_DRIVER_DEFAULT), or the DEVMODE\n"
    "        in the file converted into the driver's form (CDM_CONVERT, into an output\n"
    "        that first holds the driver default; CDM_CONVERT351). The output has N bytes\n"
    "        (default 10392). Shows the answer, the last error and the size, and on\n"
    "        success the output's dmSize, dmDriverExtra and pdMain version; --output\n"
    "        writes its bytes. A file shorter than its dmSize + dmDriverExtra is refused.\n"
    "        Exit code 1 when the driver answers FALSE.\n"
    "  properties <printer> [--document] [--png <dir>] [--tab <name>] [--actions <file>]\n"
    "             [--dialog <name>]\n"
    "        The printer's device settings, or with --document its printing\n"
    "        preferences as the printers folder opens them (a user-default sheet),\n"
    "        through the driver's sheet. With DISPLAY an X window: OK writes back\n"
    "        (the printing preferences become the printer's default, the device\n"
    "        settings its setup record) and says what it saved; Cancel writes\n"
    "        nothing, says so and ends with exit code 3; --png also writes each\n"
    "        page's picture first. Without DISPLAY each page is shown and saved as\n"
    "        <dir>/page-NN-TITLE.png (default: output/ui/<printer>/ in the state\n"
    "        folder), then the command closes the sheet without saving (exit 0).\n"
    "        --tab starts on (and pictures only) the page of that title or tab id.\n"
    "        --actions runs a file of actions, one a line (\"#\" comments), on the\n"
    "        page or an open dialog: click ID, check ID 0|1, select ID INDEX,\n"
    "        type ID TEXT, spin ID DELTA, tick ID INDEX (a tree item's check box),\n"
    "        key TAB|RETURN|ESCAPE, print ID, png NAME\n"
    "        (<dir>/NAME.png, needs --png), ok, cancel; a file that ends without\n"
    "        the sheet's ok or cancel cancels. The actions after a click that opens\n"
    "        a dialog act on that dialog until its ok or cancel.\n"
    "        --dialog poster|booklet|gutter|custom-paper (with --document --tab Layout)\n"
    "        opens that dialog once the Layout page is up, as the page's button does\n"
    "        (refused when the page offers no such button; custom-paper through the\n"
    "        Basic page's custom-size button, 5430); --png writes\n"
    "        <dir>/dialog-NAME.png, --actions then act on the dialog; headless\n"
    "        without --actions the dialog and then the sheet are cancelled.\n"
    "  --help\n"
    "        Shows this text.\n"
    "\n"
    "The registry and the printers live in the state folder: ZV_STATE_DIR if set,\n"
    "else $XDG_STATE_HOME/zvdriver, else ~/.local/state/zvdriver. The driver's\n"
    "modules are taken from ZV_MODULEDIR if set, else from the build's modules folder.\n"
    "\n"
    "Exit codes: 0 success, 1 the command failed, 2 wrong command line, 3 a property\n"
    "sheet was cancelled (nothing saved).\n";

// The usage text; its settings come from the table both hosts use.
std::string Usage() { return std::string(kUsageHead) + SettingsHelp("          ") + kUsageTail; }

// Bytes shown for a binary value before it is cut.
constexpr size_t kHexPreview = 16;
// Characters shown for a text value before it is cut.
constexpr size_t kTextPreview = 60;

int UsageError(std::ostream& err, const std::string& message) {
  err << "zvhost: " << message << "\n" << "Try 'zvhost --help'.\n";
  return kExitUsage;
}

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
    std::u16string wide = zv::Utf8ToUtf16(name);
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};  // set-data changes the printer
    if (OpenPrinterW(wide.data(), &h_, &full)) return 0;
    h_ = nullptr;
    DWORD code = GetLastError();
    return code ? code : ERROR_INVALID_PRINTER_NAME;
  }
  HANDLE Handle() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

struct PrinterRow {
  std::string name;
  std::string driver;
  std::string port;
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
  if (rc == ERROR_MORE_DATA) {
    data.resize(cb);
    rc = RegQueryValueExW(hKey, valueName, nullptr, &type, data.data(), &cb);
  }
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "";
  data.resize(std::min<size_t>(cb, data.size()));
  std::u16string text;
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

std::string Hex(const BYTE* p, size_t n) {
  std::ostringstream s;
  s << std::hex << std::setfill('0');
  for (size_t i = 0; i < n; ++i) s << (i ? " " : "") << std::setw(2) << static_cast<unsigned>(p[i]);
  return s.str();
}

std::string HexPreview(const std::vector<BYTE>& data) {
  if (data.empty()) return "(empty)";
  std::string s = Hex(data.data(), std::min(data.size(), kHexPreview));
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
  if (text.size() > kTextPreview) out += " ...";
  return out;
}

std::string Render(const DataValue& v) {
  switch (v.type) {
    case REG_DWORD:
      if (v.data.size() == 4) {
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
  size_t nameWidth = 4, typeWidth = 4, sizeWidth = 4;
  for (const DataValue& v : values) {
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

// ---- Commands ----------------------------------------------------------------

int CmdAddPrinter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> name;
  std::string driver = kDefaultDriver;
  std::string port = kDefaultPort;
  std::string model;
  bool raster = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--raster") {
      raster = true;
    } else if (a == "--driver" || a == "--port" || a == "--model") {
      if (i + 1 >= args.size()) return UsageError(err, a + " needs a value.");
      (a == "--driver" ? driver : a == "--port" ? port : model) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError(err, "unknown option " + ShownName(a) + " for add-printer.");
    } else if (!name) {
      name = a;
    } else {
      return UsageError(err, "add-printer takes one printer name; unexpected " + ShownName(a) + ".");
    }
  }
  if (!name || name->empty()) return UsageError(err, "add-printer needs a printer name.");
  if (driver.empty() || port.empty()) return UsageError(err, "the driver name and the port must not be empty.");

  if (const char* pszProblem = zv::spooler::NewPrinterNameProblem(*name)) {
    err << "zvhost: " << ShownName(*name) << " cannot be a printer name: " << pszProblem << ".\n";
    return kExitFailed;
  }
  if (std::optional<PrinterRow> existing = FindPrinter(*name)) {
    // A printer whose install was cut short is completed, not added again.
    if (!IsInstallComplete(existing->name) && HasInstalledDriver(existing->name)) {
      out << "The printer " << ShownName(existing->name) << " exists but its install is incomplete; completing it.\n";
      if (!InstallPrinterData(existing->name, out, err, true)) return kExitFailed;
      return !raster || SetRasterMode(existing->name, out, err) ? kExitOk : kExitFailed;
    }
    err << "zvhost: a printer named " << ShownName(*name) << " already exists.\n";
    return kExitFailed;
  }
  if (!model.empty() && !IsDriverInstalled(driver) && !InstallDemoDriver(driver, model, out, err)) return kExitFailed;
  if (DWORD rc = AddPrinter(*name, driver, port)) {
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
  zv::testpoint::Reach("install-printer-added");
  out << "Added printer " << ShownName(*name) << " (driver " << ShownName(driver) << ", port " << ShownName(port) << ").\n";
  if (!InstallPrinterData(*name, out, err)) return kExitFailed;
  return !raster || SetRasterMode(*name, out, err) ? kExitOk : kExitFailed;
}

int CmdPrinters(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1) return UsageError(err, "printers takes no arguments.");
  std::vector<PrinterRow> rows = ListPrinters();
  if (DWORD rc = GetLastError()) {
    err << "zvhost: cannot list the printers: " << Explain(rc) << "\n";
    return kExitFailed;
  }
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

std::optional<DWORD> ParseDword(const std::string& text) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  size_t used = 0;
  unsigned long long n = 0;
  try {
    n = std::stoull(text, &used, 0);
  } catch (...) {
    return std::nullopt;
  }
  if (used != text.size() || n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(n);
}

std::optional<std::vector<BYTE>> ParseHex(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == ':' || c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits.push_back(c);
  }
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<BYTE>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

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
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(*n >> (8 * i)));
  } else if (kind == "--string") {
    type = REG_SZ;
    std::u16string wide = zv::Utf8ToUtf16(text);
    for (char16_t c : wide) {
      data.push_back(static_cast<BYTE>(c & 0xFF));
      data.push_back(static_cast<BYTE>(c >> 8));
    }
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
  DWORD rc = SetPrinterDataW(p.Handle(), wideName.data(), type, data.data(), static_cast<DWORD>(data.size()));
  if (rc != ERROR_SUCCESS) {
    err << "zvhost: cannot set " << ShownName(valueName) << " of " << ShownName(printer) << ": " << Explain(rc) << "\n";
    return kExitFailed;
  }
  out << "Set " << ShownName(valueName) << " of " << ShownName(printer) << " (" << TypeName(type) << ", " << data.size()
      << (data.size() == 1 ? " byte).\n" : " bytes).\n");
  return kExitOk;
}

// Refreshes or completes a demo printer that is there already.
bool InstallExistingDemoPrinter(const PrinterRow& existing, std::ostream& out, std::ostream& err) {
  if (IsInstallComplete(existing.name)) {
    out << "The demo printer " << ShownName(existing.name) << " is already installed (driver "
        << ShownName(existing.driver) << ", port " << ShownName(existing.port) << ").\n";
    // Modules built since it was installed are registered now.
    return ReinstallModules(existing.name, out, err);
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

int CmdDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string model = ZV_DEMO_MODEL;
  if (args.size() == 3 && args[1] == "--model") {
    model = args[2];
  } else if (args.size() > 1) {
    return UsageError(err, "demo takes no arguments but --model <model file>.");
  }
  out << "State folder: " << zv::state::Folder().string() << "\n";
  if (!InstallDemoDriver(kDefaultDriver, model, out, err)) return kExitFailed;
  for (const char* pszPrinter : {kDemoPrinterPostScript, kDemoPrinterPclXl, kDemoPrinterPcl5c, kDemoPrinterPcl5e})
    if (!InstallDemoPrinter(pszPrinter, out, err)) return kExitFailed;
  // The raster demo printer is added by its own script; one kept from an
  // earlier install gets its modules and its language again.
  if (std::optional<PrinterRow> raster = FindPrinter(kDemoPrinterRaster);
      raster && IsInstallComplete(raster->name) && !ReinstallModules(raster->name, out, err))
    return kExitFailed;
  out << "\n";
  if (!ShowPrinterModel(kDemoPrinter, out, err)) return kExitFailed;
  out << "\n";
  return ListData(kDemoPrinter, out, err);
}

}  // namespace

bool AddOrCompleteDemoPrinter(const std::string& printerName, std::ostream& out, std::ostream& err) {
  return InstallDemoPrinter(printerName.c_str(), out, err);
}

std::string Explain(unsigned long code) {
  std::string text = zv::DescribeError(static_cast<DWORD>(code));
  std::string problem = zv::state::StoreProblem();
  if (!problem.empty()) text += "; " + problem;
  return text;
}

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << Usage();
    return kExitUsage;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << Usage();
    return kExitOk;
  }
  if (args.size() == 2 && args[1] == "--help") {
    out << Usage();
    return kExitOk;
  }
  if (command == "add-printer") return CmdAddPrinter(args, out, err);
  if (command == "printers") return CmdPrinters(args, out, err);
  if (command == "data") return CmdData(args, out, err);
  if (command == "keep-printed-jobs") return CmdKeepPrintedJobs(args, out, err);
  if (command == "set-data") return CmdSetData(args, out, err);
  if (command == "demo") return CmdDemo(args, out, err);
  if (command == "model") return CmdModel(args, out, err);
  if (command == "settings") return CmdSettings(args, out, err);
  if (command == "detect") return CmdDetect(args, out, err);
  if (command == "autoconfig") return CmdAutoconfig(args, out, err);
  if (command == "modules") return CmdModules(args, out, err);
  if (command == "add-module") return CmdAddModule(args, out, err);
  if (command == "remove-module") return CmdRemoveModule(args, out, err);
  if (command == "ticket") return CmdTicket(args, out, err);
  if (command == "printticket") return CmdPrintTicket(args, out, err);
  if (command == "telemetry") return CmdTelemetry(args, out, err);
  if (command == "ui-sample") return CmdUiSample(args, out, err);
  if (command == "pdl-settings") return CmdPdlSettings(args, out, err);
  if (command == "capabilities") return CmdCapabilities(args, out, err);
  if (command == "devmode") return CmdDevMode(args, out, err);
  if (command == "properties") return CmdProperties(args, out, err);
  if (command == "passthrough") {
    if (args.size() != 3 || (args[2] != "on" && args[2] != "off" && args[2] != "show"))
      return UsageError(err, "passthrough needs a printer name and one of on, off, show.");
    const bool bOn = args[2] == "on";
    bool bNow = false;
    if (!PassThroughPermissions(args[1], args[2] == "show" ? nullptr : &bOn, &bNow, err)) return kExitFailed;
    out << "PostScript pass-through on " << ShownName(args[1]) << ": " << (bNow ? "allowed" : "refused") << ".\n";
    return kExitOk;
  }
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
  return RunCommand(args, out, err);
}

}  // namespace zvhost
