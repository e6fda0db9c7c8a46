// The table of zvhost's commands: each row gives a command's name, the
// function that carries it out and its block of the help text. `Run`
// dispatches through it and `--help` lists it in its order.
//
// A new command: a file <name>_command.cpp with its handler `Cmd<Name>`,
// declared in commands.h, and one row below, where --help is to list it.
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "setting_table.h"

namespace zvhost {
namespace {

// Holds the command line's vocabulary as data and builds the help text from it. The table of rows
// is the shared state: Commands() hands it out for finding a handler by name, and HelpText() walks
// the same rows to join this head, each row's usage block and the foot. CmdHelp is itself a
// handler in the table and prints what HelpText() returns, so help is reached like any other
// command. Nearly all of the text is fixed literals; the list of settings is produced by a
// function when help is asked for, so it follows the settings table.
const char* const kHelpHead =
    "Usage: zvhost <command> [arguments]\n"
    "\n"
    "Commands:\n";

// The leading line break puts a blank line between the last command's block and this passage; the
// head needs none after "Commands:", since the first block follows it directly. The exit codes are
// typed as text and not taken from the kExit constants, so a changed constant has to be changed
// here by hand. Some rows quote the codes as well: properties names 3 for Cancel and devmode names
// 1 for a FALSE answer. The rows also give default paths relative to "the state folder", which is
// explained only here.
const char* const kHelpFoot =
    "\n"
    "The registry and the printers live in the state folder: ZV_STATE_DIR if set,\n"
    "else $XDG_STATE_HOME/zvdriver, else ~/.local/state/zvdriver. The driver's\n"
    "modules are taken from ZV_MODULEDIR if set, else from the build's modules folder.\n"
    "\n"
    "Exit codes: 0 success, 1 the command failed, 2 wrong command line, 3 a property\n"
    "sheet was cancelled (nothing saved).\n";

// The settings' block ends with every setting of the table both hosts use.
std::string SettingsList() { return SettingsHelp("          "); }

// Has the same three parameters as the other handlers so that it can stand in a row of the table;
// the names of the unused ones are commented out. Arguments are ignored, so extra words neither
// narrow the text to one command nor make it fail. The table refers to this function and this
// function reads the table through HelpText(), but the circle is harmless: the table is read only
// when the handler is called, by which time it has been built. HelpText() is defined further down
// and has to be declared by an included header.
int CmdHelp(const std::vector<std::string>& /*args*/, std::ostream& out, std::ostream& /*err*/) {
  // The text goes to the normal output and not to the error stream, because here it is the result
  // that was asked for and can be piped or redirected like other results. The foot ends with its
  // own line break, so none is added.
  out << HelpText();
  // Asking for help is a success, code 0 in the list at the end of the text; a wrong command line
  // has its own code, 2.
  return kExitOk;
}

// A row holds the command word, its handler, its help block and, for settings alone, a function
// that supplies more help. Rows without that function leave the member empty, which HelpText()
// tests. The command word stands twice, as the key and inside the block, and other rows mention
// some commands too (security names add-module, telemetry and profiles name properties), so a
// renamed command needs all of these changed. The pieces of a block are adjacent literals joined
// by the compiler: a piece without its "\n" runs into the next line, and "\\\\server" is shown as
// \\server.
const std::vector<Command> kCommands = {
    {"add-printer", CmdAddPrinter,
     "  add-printer <name> [--driver <driver name>] [--model <model file>] [--port <port>] [--raster]\n"
     "              [--unbound]\n"
     "        Adds a printer. Defaults: driver \"Morvade Universal Driver\", port \"LPT1:\".\n"
     "        With --model the driver is installed with that model file (and the\n"
     "        driver modules) when it is not installed yet; a driver name without\n"
     "        \"Universal\" is a model's own driver.\n"
     "        When the driver is installed, the printer's data is set up as the driver's\n"
     "        install does it: setup record, standard modules, default DEVMODE.\n"
     "        With --raster its setup record asks for raster mode: the pages are drawn\n"
     "        into page bitmaps and sent to the printer as images.\n"
     "        A universal-driver printer is bound to its model and port, so its\n"
     "        property sheets open at once; with --unbound it is bound to no\n"
     "        device yet, and its property sheets open the printer selection first.\n"
     "        Adding a printer whose install was cut short completes it. Names with\n"
     "        line breaks or other control characters, of blanks only, or not valid\n"
     "        UTF-8 are refused.\n"},
    {"connect", CmdConnect,
     "  connect <server> <printer> --from <local printer>\n"
     "        Adds this computer's connection \"\\\\server\\printer\" to a printer another\n"
     "        computer shares: the local printer's driver and a copy of its printer data\n"
     "        stand for the server's. The connection is a client printer (its\n"
     "        administrator button opens the client settings).\n"},
    {"printers", CmdPrinters,
     "  printers\n"
     "        Lists the printers; an incomplete install is marked.\n"},
    {"data", CmdData,
     "  data <name>\n"
     "        Lists the printer data values of a printer.\n"},
    {"set-data", CmdSetData,
     "  set-data <name> <value name> (--dword N | --string S | --hex HEX)\n"
     "        Sets one printer data value: a number (decimal or 0x hex), a text,\n"
     "        or bytes given as hex digits (blanks, ':' and '-' between them are ignored).\n"},
    {"keep-printed-jobs", CmdKeepPrintedJobs,
     "  keep-printed-jobs <name> (yes | no)\n"
     "        Whether the printer keeps the spool file of each job once its port has\n"
     "        taken it (the printer attribute for keeping printed documents). By\n"
     "        default a job's spool file is deleted as soon as the job is printed.\n"},
    {"model", CmdModel,
     "  model <model file>\n"
     "        Compiles an XML model file and lists its sections, or shows why it fails.\n"},
    {"ticket", CmdTicket,
     "  ticket <name>\n"
     "        Shows the job ticket a job on the printer starts with: the PJL job header\n"
     "        its settings give as the printer's language writes it, and the\n"
     "        command-language job block where the driver allows one, control bytes\n"
     "        escaped (\\r, \\n, \\e for ESC, \\xHH).\n"},
    {"printticket", CmdPrintTicket,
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
     "        DEVMODE or a DEVMODE file.\n"},
    {"settings", CmdSettings,
     "  settings <name> [get <setting> | set <setting> <value> | save]...\n"
     "        Reads and changes a printer's settings through the driver's settings\n"
     "        interface; \"save\" keeps the changes as the printer's defaults. Without\n"
     "        actions, lists every readable setting. Passwords, codes and communities\n"
     "        are read from standard input, never from the command line, and never shown:\n"
     "        \"set admin-lock -\", \"set user-login 1:NAME\", \"set snmp v1\".\n"
     "        The settings, with their values:\n", SettingsList},
    {"settings-set", CmdSettingsSet,
     "  settings-set <name> (save | restore | load | delete | copy-default | export) <set> [--prefixed]\n"
     "              [--file <file> --number <n> --text <text>]\n"
     "        A printer's settings sets: save copies the driver's own printer values\n"
     "        (\"Jt...\") into the set, restore writes them back, load makes the set's\n"
     "        settings the printer's defaults, delete removes the set, copy-default puts\n"
     "        the printer's default settings into it, export writes it to a text file\n"
     "        (first line \"ZVDriver\", then the set, the number, the text and the values\n"
     "        in hexadecimal). --prefixed keeps the set as \"_<set>_\" values beside the\n"
     "        printer's own instead of in a sub-key of its own.\n"},
    {"passthrough", CmdPassthrough,
     "  passthrough <name> (on | off | show)\n"
     "        Allows (on) or refuses (off) the PostScript that applications send\n"
     "        themselves (POSTSCRIPT_PASSTHROUGH, POSTSCRIPT_INJECTION) on a PostScript\n"
     "        printer: the pass-through permissions of its setup record.\n"},
    {"device-view", CmdDeviceView,
     "  device-view (library | stand-in | show)\n"
     "        Which drawer the Device page, the preview panel and the job-time device\n"
     "        dialog draw the device picture with: the 3-D device view library\n"
     "        (\"RX3D_DLL\" 1 in the shared files) or the outside drawer (0). A choice\n"
     "        clears the stored verdict \"Show3D\", so the next page checks the drawer\n"
     "        again. A printer of a universal driver, or a model without a device class\n"
     "        and family, shows no 3-D picture either way.\n"},
    {"telemetry", CmdTelemetry,
     "  telemetry <name> (on | off | show | dialog [--png <file>] [--actions <file>])\n"
     "        Agrees (on) or declines (off) to usage statistics for the printer, as the\n"
     "        consent dialog does: the printer data value \"ZvTelemetry\" and both consent\n"
     "        bytes of its default settings. Statistics go, at the end of each document,\n"
     "        only to the endpoint of the setting \"TelemetryUrl\" (https://HOST[:PORT]).\n"
     "        dialog runs the consent dialog as the About box opens it, over the printing\n"
     "        preferences (properties --document --dialog usage-consent): its OK stores\n"
     "        the answer and the preferences with the consent bytes, its Cancel nothing\n"
     "        (exit code 3); --png writes its picture, --actions act on it (click 1011\n"
     "        agrees, click 1518 declines, ok); headless without --actions it is\n"
     "        pictured and cancelled. Then the answer is shown as by show.\n"},
    {"detect", CmdDetect,
     "  detect <name> <address>\n"
     "        Asks the device at the address (host name, IPv4 address or [IPv6 address],\n"
     "        optionally with :port) over SNMP, with the printer's SNMP settings, for a\n"
     "        duplex unit, a hard disk and a RAM disk, and shows what each detection stored\n"
     "        in the printer's data. Needs the driver's SNMP library vqDiscover.dll in the\n"
     "        driver folder.\n"},
    {"autoconfig", CmdAutoconfig,
     "  autoconfig <name> [<address>]\n"
     "        Reads the device's installed options as the Device tab's automatic\n"
     "        configuration does: runs the auto-configuration tool (jact2.exe of the\n"
     "        driver folder), which asks the device over SNMP with the printer's SNMP\n"
     "        settings, and saves what it found into the printer's setup record. With\n"
     "        an address (host name, IPv4 address or [IPv6 address], optionally with\n"
     "        :port for the device's SNMP agent) the printer first gets a Standard\n"
     "        TCP/IP port of that address. Shows the tool's command line (without\n"
     "        community, user or password), its findings, each device option's state\n"
     "        and what was saved; exit 1 when nothing could be saved.\n"},
    {"modules", CmdModules,
     "  modules <name>\n"
     "        Lists the printer's module records (FeatureSet, PDL, Render).\n"},
    {"add-module", CmdAddModule,
     "  add-module <name> <module file>\n"
     "        Copies the module file into the driver folder, lists it among the\n"
     "        driver's files and runs the module's install command (601); plug-ins\n"
     "        install themselves through the driver's plug-in installer. Shows the\n"
     "        status and the module's state.\n"},
    {"remove-module", CmdRemoveModule,
     "  remove-module <name> <module file name>\n"
     "        Runs the module's remove command (602) and shows the status and the\n"
     "        module's state (903: not installed).\n"},
    {"demo", CmdDemo,
     "  demo [--model <model file>]\n"
     "        Installs the driver with its model file and the demo printers (once):\n"
     "        \"Morvade Demo Printer\" prints the PostScript-compatible language,\n"
     "        \"Morvade PCL XL Printer\" PCL XL, \"Morvade PCL5c Printer\" PCL5c and\n"
     "        \"Morvade PCL5e Printer\" PCL5e; a \"Morvade Raster Printer\" added earlier\n"
     "        is set to PCL XL again. Shows the first one's model data and setup record,\n"
     "        and lists its data.\n"},
    {"ui-sample", CmdUiSample,
     "  ui-sample [--png <file>] [--dpi 96|120|144] [--rtl] [--headless]\n"
     "        Shows the sample dialog, with every kind of control the user interface\n"
     "        has, in an X window until it is closed when DISPLAY is set and --headless\n"
     "        is not given (--png also writes its picture); else writes the picture\n"
     "        (default: output/ui/sample-dialog.png in the state folder) and says where.\n"
     "        --dpi lays it out for that screen resolution, --rtl right to left.\n"},
    {"pdl-settings", CmdPdlSettings,
     "  pdl-settings <printer> [--png <file>] [--headless]\n"
     "        Opens the settings dialog of the printer's PDL module over its main\n"
     "        control sets: in an X window when DISPLAY is set and --headless is not\n"
     "        given (--png also writes its picture); else writes the picture (default:\n"
     "        output/ui/pdl-settings-<printer>.png in the state folder), says where and\n"
     "        cancels. OK saves the printer setup.\n"},
    {"security", CmdSecurity,
     "  security <printer> (--list | off | watermark <n>|<name> | idtracking <n>|<name>)\n"
     "                     [--pages all|first|not-first|<list>] [--cover 0|1]\n"
     "        The security package of the printer's default DEVMODE. --list prints the\n"
     "        security watermark and ID-tracking definitions (index, name, type, colour,\n"
     "        pattern or items; built-in, shared or user), then the chosen one, as in\n"
     "        'chosen watermark 2 \"Sample\" pages \"1,3\" cover 0' or 'chosen none'.\n"
     "        The other forms switch the package off or select a definition by index\n"
     "        or name (which also sets 600 dpi), on all pages, the first, all but the\n"
     "        first or a list such as 1,3,5-7, and on the front cover or not; they are\n"
     "        saved as the defaults.\n"
     "        Needs the module VQSP84RE.DLL (zvhost add-module).\n"},
    {"capabilities", CmdCapabilities,
     "  capabilities <printer> [<index>...]\n"
     "        Asks the printer's driver for its device capabilities as an application\n"
     "        does (DeviceCapabilities without a DEVMODE), every index or those given\n"
     "        (a number or a name such as DC_PAPERS): one line per index with its\n"
     "        number, its name and the answer (-1: not available), as \"33 DC_NUP 8\",\n"
     "        the entries of a list indented below it.\n"},
    {"devmode", CmdDevMode,
     "  devmode <name> (default | convert <file> | convert351 <file>) [--size N] [--output <file>]\n"
     "        Calls the DEVMODE conversion of the printer's driver (its configuration file)\n"
     "        as the spooler does: the driver default (CDM_DRIVER_DEFAULT), or the DEVMODE\n"
     "        in the file converted into the driver's form (CDM_CONVERT, into an output\n"
     "        that first holds the driver default; CDM_CONVERT351). The output has N bytes\n"
     "        (default 10392). Shows the answer, the last error and the size, and on\n"
     "        success the output's dmSize, dmDriverExtra and pdMain version; --output\n"
     "        writes its bytes. A file shorter than its dmSize + dmDriverExtra is refused.\n"
     "        Exit code 1 when the driver answers FALSE.\n"},
    {"properties", CmdProperties,
     "  properties <printer> [--document|--application] [--png <dir>] [--tab <name>]\n"
     "             [--actions <file>] [--dialog <name>]\n"
     "        The printer's device settings, or with --document its printing\n"
     "        preferences as the printers folder opens them (a user-default sheet),\n"
     "        with --application the document settings as an application's print\n"
     "        dialog opens them (its pages offer their Default buttons; OK returns\n"
     "        the settings to the application and saves nothing as the default),\n"
     "        through the driver's sheet. With DISPLAY an X window: OK writes back\n"
     "        (the printing preferences become the printer's default, the device\n"
     "        settings its setup record) and says what it saved; Cancel writes\n"
     "        nothing, says so and ends with exit code 3; --png also writes each\n"
     "        page's picture first. Without DISPLAY each page is shown and saved as\n"
     "        <dir>/page-NN-TITLE.png (default: output/ui/<printer>/ in the state\n"
     "        folder), then the command closes the sheet without saving (exit 0).\n"
     "        --tab starts on (and pictures only) the page of that title or tab id.\n"
     "        --tab Profile (or 11, with --document) opens the Profile page, the\n"
     "        profile module's modal page, with the preview panel's profile button\n"
     "        (DIR/page-Profile.png; the actions run on it).\n"
     "        --actions runs a file of actions, one a line (\"#\" comments), on the\n"
     "        page or an open dialog: click ID, check ID 0|1, select ID INDEX (a list\n"
     "        item, a tab control's tab or a tree's item), type ID TEXT,\n"
     "        spin ID DELTA,\n"
     "        tick ID INDEX (a tree item's check box),\n"
     "        key TAB|RETURN|ESCAPE, print ID, png NAME\n"
     "        (<dir>/NAME.png, needs --png), ok, cancel; a file that ends without\n"
     "        the sheet's ok or cancel cancels. The actions after a click that opens\n"
     "        a dialog act on that dialog until its ok or cancel. An ok the sheet\n"
     "        refuses (a page keeps it, or the driver cannot save, as on a connection\n"
     "        to another computer's printer) cancels the sheet: exit code 1.\n"
     "        --dialog poster|booklet|gutter|custom-paper (with --document --tab Layout)\n"
     "        opens that dialog once the Layout page is up, as the page's button does\n"
     "        (refused when the page offers no such button; custom-paper through the\n"
     "        Basic page's custom-size button, 5430); --png writes\n"
     "        <dir>/dialog-NAME.png, --actions then act on the dialog; headless\n"
     "        without --actions the dialog and then the sheet are cancelled.\n"
     "        --dialog form-to-tray|punch-unit (device settings, --tab Device) opens\n"
     "        the form assignment dialog as the Device page's button does (1418), or\n"
     "        the punch-unit dialog of the first installed finisher option with a\n"
     "        punch unit, as installing that option does (refused when none is).\n"
     "        --dialog user-id-list (device settings, --tab Device) opens the\n"
     "        user-ID list dialog over the Device page (no button opens it).\n"
     "        --dialog admin-single (device settings, --tab Device) opens the\n"
     "        one-page administrator dialog over the Device page (no button opens it).\n"
     "        --dialog index-tab|tab-text|custom-tab-media (with --document --tab\n"
     "        Publishing) opens the index-tab settings dialog (the tab settings\n"
     "        button, 61006), its tab text dialog (on a copy of the page's tab data)\n"
     "        or the custom tab media dialog (the tab kind list's custom entry), with\n"
     "        tab printing turned on first; refused for a model without index-tab\n"
     "        printing (the demo model has none).\n"
     "        --dialog customise (with --document --tab \"Quick Print\") opens the\n"
     "        Quick Print page's customise dialog as its button does (1018).\n"
     "        --dialog plug-in NAME (with --document --tab Plug-ins) presses the\n"
     "        button of the plug-in module named NAME: the module's page opens in the\n"
     "        plug-in dialog (--png: <dir>/dialog-plug-in.png).\n"
     "        --tab Security (with --document) is the security module's page, which\n"
     "        the sheet shows as a plug-in: the same as --tab Plug-ins --dialog\n"
     "        plug-in SecurityPkg, its picture <dir>/page-NN-Security.png (NN the\n"
     "        Plug-ins page's position); with --dialog unlock the password prompt of\n"
     "        its lock picture, with --dialog watermark|idtracking the properties\n"
     "        dialog of the chosen security watermark or ID-tracking definition, opened\n"
     "        through the page's edit handler (no control of the page opens it), whose\n"
     "        OK files the definition (<dir>/dialog-NAME.png; the actions act on it).\n"
     "        --tab Watermark (with --document) is the watermark module's page, which\n"
     "        the sheet shows as a plug-in too: the same as --tab Plug-ins --dialog\n"
     "        plug-in Watermark, its picture <dir>/page-NN-Watermark.png.\n"
     "        --tab Poster (with --document): the sheet has no page of the poster\n"
     "        module; the Layout page's poster controls and its poster settings\n"
     "        dialog set the poster, so this is --tab Layout (--dialog poster opens\n"
     "        the dialog once the poster is on).\n"
     "        --dialog advanced-colour|colour-adjustment|custom-quality|toner-saving|\n"
     "        correction-values|colour-correction|halftone|graphics|font\n"
     "        (with --document, any --tab) opens that dialog of the Imaging page over\n"
     "        the page shown, with the sheet's settings, as the Imaging page opens it\n"
     "        (custom-quality and toner-saving with the custom quality entry,\n"
     "        custom-quality with the custom modes of the printer's PDL; halftone as\n"
     "        the graphics dialog's halftone button opens it, which --actions can\n"
     "        also press there: button 1016; the font dialog's table button 3015\n"
     "        opens the font substitution table).\n"
     "        --dialog about|module-versions|legal-notice|status-monitor|plug-in-list\n"
     "        (with --document, any --tab) opens the About box, or one of the\n"
     "        dialogs it opens, over the page shown, as the page's About button\n"
     "        and the About box's buttons open them.\n"
     "        --dialog usage-consent (with --document, any --tab) opens the About box's\n"
     "        usage-statistics consent dialog the same way; its OK or Cancel also\n"
     "        closes the sheet with OK or Cancel.\n"
     "        --dialog single-page-select (without --document and --tab) opens the\n"
     "        one-page printer selection of the printer's driver by itself (no part of\n"
     "        the system opens it): headless <dir>/dialog-single-page-select.png and\n"
     "        the actions; exit 0 after its OK, 3 after its Cancel.\n"
     "        A printer bound to no device (add-printer --unbound) opens the printer\n"
     "        selection first: headless each page it shows is pictured as\n"
     "        <dir>/select-NN-PAGE.png, and --actions act on it first (select 1083 N\n"
     "        a page, select 1019 N a found device) up to its ok, after which the\n"
     "        sheet takes the rest, or its cancel (no sheet, exit 3); actions that\n"
     "        leave it open cancel it (no sheet, exit 1).\n"},
    {"profiles", CmdProfiles,
     "  profiles <printer> (list | add <name> [<description>] | export <file> <name>... |\n"
     "                      import <file> [--factory] [<name>...] | apply <name> |\n"
     "                      restore <name> | show <name> |\n"
     "                      run [--png <dir>] [--actions <file>] | save-as [--actions <file>])\n"
     "  profiles - files <folder>\n"
     "        The printer's stored printing profiles. list shows each profile's index,\n"
     "        name and stored values; add stores the printer's default settings and\n"
     "        its setup record as a new profile; export writes the named profiles into\n"
     "        a \".zvp\" file (replacing it) as differences from the printer's default;\n"
     "        import adds the file's profiles (all, or the named ones; with --factory\n"
     "        into the factory default) with this printer's defaults for every setting\n"
     "        the profile left alone, storing only the values a profile keeps, and\n"
     "        says what it skipped and why; apply makes a profile the printer's\n"
     "        default for every user; restore restores a profile as the Quick Print\n"
     "        page's Apply does (its printer values, then its settings adapted to the\n"
     "        printer's model) through the profile module and keeps the result as the\n"
     "        printer's default; show prints the rows the Profile page's settings\n"
     "        list shows for a profile (label, a tab, the value; one row a line).\n"
     "        run shows the Profile page as the preview panel's profile button does\n"
     "        (the profile module's RunProfile, the page as a modal dialog): --png\n"
     "        writes DIR/profile-page.png, --actions runs the properties command's\n"
     "        actions on the page and the dialogs it opens (without actions the page\n"
     "        is cancelled); a profile the page's OK applied becomes the printer's\n"
     "        default. save-as saves the current settings as a new profile through\n"
     "        the module's RunSaveAsProfile and its add dialog (type 1038 NAME, ok).\n"
     "        files lists the \".zvp\" files of a folder.\n"},
    {"--help", CmdHelp,
     "  --help\n"
     "        Shows this text.\n"},
};

}  // namespace

// Returns a reference to the one table, so callers see the rows in help order without copying
// them, and pointers to rows stay valid because the vector is const and lives until the program
// ends. The vector is filled during start-up, before main. An initializer of a global object in
// another source file must not call this or HelpText(), since the order of such initializers
// between files is not fixed and the table might not be built yet.
const std::vector<Command>& Commands() { return kCommands; }

// Builds the complete text anew on each call and returns it by value, so the caller owns the
// result and nothing is cached. The result is the three lines of the head, then the rows' blocks
// without blank lines between them, then the foot. Nothing is wrapped or indented here: the layout
// lies entirely in the literals, with two blanks before a usage line and eight before its
// description, and a new row has to follow that to line up with the rest.
std::string HelpText() {
  // The head is copied into a std::string first because it is a plain pointer to characters; the
  // appends below and the final + work only with a string on the left.
  std::string text = kHelpHead;
  // Follows the table's order, which is grouped by subject and not alphabetical, so moving a row
  // moves its block in the help. --help is the last row and therefore stands directly above the
  // foot.
  for (const Command& c : kCommands) {
    // Only the block is added, not the row's command word, so a block that left out its usage line
    // would not show which command it describes. The printers row, for example, adds two lines: "
    // printers" and the indented sentence below it. A block must end with a line break, or the
    // next block would continue on its last line.
    text += c.usage;
    // The test is needed because most rows have no such function and an empty one must not be
    // called. For settings the fixed block ends with "The settings, with their values:" and a line
    // break, so the generated list begins on the line below it. The list has to come straight
    // after its own block, before the next row's; its text must end with a line break too, or the
    // settings-set block would start on its last line.
    if (c.usageList) text += c.usageList();
  }
  // The foot is appended once, after the loop, so it stays at the end however many rows the table
  // gets.
  return text + kHelpFoot;
}

}  // namespace zvhost
