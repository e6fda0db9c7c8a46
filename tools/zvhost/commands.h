// The commands of zvhost, callable without a process of their own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/types.h"

namespace zvhost {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command could not be carried out
inline constexpr int kExitUsage = 2;   // the command line is wrong
inline constexpr int kExitCancelled = 3;  // a property sheet was cancelled: nothing was saved

// Runs one command line (without the program name); normal output goes to
// `out`, messages about failures and usage errors to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a Windows error code means, for the end of a message:
// "The disk is full. (error 112)". When the settings
// store could not be opened, its own account follows, naming the files
// concerned ("the settings store is damaged: ...").
std::string Explain(unsigned long code);

// Makes pDevMode the printer's default DEVMODE; false when it was not stored.
bool StoreDefaultDevMode(HANDLE hPrinter, DEVMODEW* pDevMode);
// The printer's default DEVMODE as the driver gives it (empty when it cannot
// be had or is not whole).
std::vector<BYTE> DefaultDevMode(const std::u16string& printer);
// The printer's printer-interface library (its configuration file), loaded
// for the command; null (with the reason on err, the printer named as
// `shown`) when the printer or its library is missing.
HMODULE LoadConfigFile(const std::u16string& printer, const std::string& shown, std::ostream& err);

// ---- The command table (command_table.cpp) ---------------------------------

// Carries out one command line; args[0] is the command's name.
using CommandHandler = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct Command {
  const char* name;     // the command line's first word
  CommandHandler run;
  // The command's block of the help text: each form of its command line two
  // blanks in, what it does eight blanks in, every line ending in '\n'.
  const char* usage;
  // A list made when the help is shown that ends the block (or none).
  std::string (*usageList)() = nullptr;
};

// The commands, in the order the help lists them.
const std::vector<Command>& Commands();
// `zvhost --help`: the commands' blocks between the help's head and foot.
std::string HelpText();

// ---- The commands' handlers, one per row of the table ------------------------
// Each gets the whole command line and answers one of the exit codes above;
// usage errors go through UsageError (host_text.h).

// commands.cpp: `add-printer`, `printers`, `data`, `set-data`,
// `keep-printed-jobs`, `passthrough` and `demo`.
int CmdAddPrinter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdPrinters(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdSetData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdKeepPrintedJobs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdPassthrough(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Which drawer the device pictures use: "RX3D_DLL" of the shared files.
int CmdDeviceView(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// connect_command.cpp: `connect <server> <printer> --from <local printer>`,
// a client's connection to a shared printer.
int CmdConnect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost model <model file>`: compiles an XML model file and lists its
// sections, or shows why it does not compile (reason and line).
int CmdModel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost autoconfig <printer> [<address>]`: the Device tab's automatic
// configuration of the printer (on a new Standard TCP/IP port of the address
// first, when one is given).
int CmdAutoconfig(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost modules <printer>`, `add-module <printer> <file>`, `remove-module
// <printer> <file>`: the printer's module records, and a module installed or
// removed through its install (601) and remove (602) commands.
int CmdModules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdAddModule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdRemoveModule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost ticket <printer>`: the job ticket the printer's settings give
// (ticket_command.cpp).
int CmdTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost printticket <printer> (--capabilities | --from-devmode [FILE] |
// --to-devmode TICKET | --validate TICKET [DELTA]) [--output FILE]`: the
// print system's PrintTicket calls on the printer, through the driver's
// PrintTicket provider; `--pdev-adjustment [FILE]`: the printable area and
// resolution the XPS document converter gets (printticket_command.cpp).
int CmdPrintTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost settings <printer> [get <name> | set <name> <value> | save]...`:
// without actions, lists every readable setting. Actions run in order on one
// open settings object; changes are kept only by a following "save"
// (settings_command.cpp).
int CmdSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost telemetry <printer> on|off|show`: the usage-statistics consent
// (telemetry_command.cpp).
int CmdTelemetry(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost detect <printer> <address>`: asks the device at the address,
// through the SNMP library in the driver folder and with the printer's SNMP
// settings, for a duplex unit, a hard disk and a RAM disk, and shows what
// each detection stored in the printer's data (detect_command.cpp).
int CmdDetect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost ui-sample [--png FILE] [--dpi 96|120|144] [--rtl] [--headless]`:
// shows the sample dialog (ui_sample.h) in an X window until it is closed
// when DISPLAY is set and --headless is not given; else writes its picture
// as a PNG (default: output/ui/sample-dialog.png in the state folder) and
// says where. --png also writes the picture before an X window shows it
// (ui_sample_command.cpp).
int CmdUiSample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost pdl-settings PRINTER [--png FILE] [--headless]`: loads the module
// of the printer's PDL, makes its "PDLDLG" and runs it over the printer's
// main control-set collection, as the PDL chooser's settings button opens
// it: in an X window when DISPLAY is set and --headless is not given (--png
// also writes its picture first); else writes its picture (default
// output/ui/pdl-settings-<printer>.png in the state folder), says where and
// cancels. After OK the printer-setup record is saved
// (pdl_settings_command.cpp).
int CmdPdlSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost security PRINTER (--list | off | watermark N|NAME | idtracking
// N|NAME) [--pages all|first|not-first|LIST] [--cover 0|1]`: the security
// package of the printer's default DEVMODE (security_command.cpp).
int CmdSecurity(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost capabilities PRINTER [INDEX...]`: the printer's device
// capabilities as an application reads them (DeviceCapabilitiesW without a
// DEVMODE), one line per index: "33 DC_NUP 8", the entries of a list
// indented below it (capabilities_command.cpp).
int CmdCapabilities(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost devmode PRINTER default|convert FILE|convert351 FILE [--size N]
// [--output FILE]`: the driver's DEVMODE conversion as the spooler calls it
// (devmode_command.cpp).
int CmdDevMode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost properties PRINTER [--document] [--png DIR] [--tab NAME]`: the
// printer's device settings (PrinterProperties) or, with --document, its
// printing preferences as the printers folder opens them (DocumentPropertiesW
// with DM_IN_PROMPT, DM_IN_BUFFER and DM_OUT_BUFFER: a user-default sheet).
// With DISPLAY: an X window; OK writes back (the device sheet saves its setup
// record itself on Apply; the document sheet's DEVMODE becomes the printer's
// default through SetPrinterW level 2), Cancel writes nothing. Without
// DISPLAY: each page is shown and saved as DIR/page-NN-TITLE.png (--tab: that
// page only), then the sheet is cancelled; without --png DIR is the state
// folder's output/ui/PRINTER. --tab starts on the page of that title or tab
// position. Exit 1 for an unknown printer, 2 for an unknown --tab
// (properties_command.cpp).
int CmdProperties(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// profiles_command.cpp: `profiles`, a printer's stored printing profiles.
int CmdProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `zvhost settings-set`: the printer's settings sets (settings_set_command.cpp).
int CmdSettingsSet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
