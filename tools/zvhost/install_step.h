// The host's install step for a new printer: what the spooler asks of the
// driver when a printer is added (its first setup record, its modules and its
// first default DEVMODE), done here by the program that adds the printer.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/types.h"

class CPrinterData;

namespace zvhost {

// The folder of the built driver modules: the setting "ModuleDir" (or the
// environment variable ZV_MODULEDIR), else the modules folder of the build
// tree this program belongs to.
std::filesystem::path ModuleDirectory();

// The driver's own module files that are present in the module folder.
std::vector<std::filesystem::path> DriverModuleFiles();

// The device-font files (".fdf") installed with the driver: those in the
// setting "DeviceFontDir" (or the environment variable ZV_DEVICEFONTDIR),
// else in the build tree's device-font folder, in name order.
std::vector<std::filesystem::path> DeviceFontFiles();

// The 3-D device view's data of the driver package: the folder of its model
// files (the setting "View3DDataDir", else the sources' data folder), the
// name the library looks for a device's model file under ("VQ3", the device
// class, the model family in two digits, "10.dat"; empty for a class or
// family of 0, which the pages draw no picture of, or one that does not fit
// the name), the model file of the demo device, which serves a device the
// data has no file of its own for, and the alert marker file.
std::filesystem::path DeviceViewDataDirectory();
std::string DeviceViewModelFileName(DWORD dwClass, DWORD dwFamily);
inline constexpr char kDeviceViewModelSource[] = "demo_device.dat";
inline constexpr char kDeviceViewMarkerFile[] = "Jt3DEX.dat";

// Copies the 3-D device view's files of the printer's model into its driver
// folder, where the device view library finds them when "RX3D_DLL" is 1:
// the model file named by the model's device class and family
// (ModelHeaderWords), the data's own file of that name where it has one,
// else the demo device's, and the alert marker. A model without a
// class or family gets none (a note says so). False, with a message, when
// a file cannot be copied.
bool InstallDeviceViewFiles(CPrinterData& pd, const std::string& printerName, std::ostream& out, std::ostream& err);

// The demo printers, one per language: the one that prints the
// PostScript-compatible language, one that prints PCL XL, one each for PCL5c
// and PCL5e, and the raster one (raster mode in its setup record), whose
// pages go out as PCL XL.
inline constexpr char kDemoPrinterPostScript[] = "Morvade Demo Printer";
inline constexpr char kDemoPrinterPclXl[] = "Morvade PCL XL Printer";
inline constexpr char kDemoPrinterPcl5c[] = "Morvade PCL5c Printer";
inline constexpr char kDemoPrinterPcl5e[] = "Morvade PCL5e Printer";
inline constexpr char kDemoPrinterRaster[] = "Morvade Raster Printer";

// The language id the install step chooses for a printer: the demo
// printer's language for a demo printer's name (compared without regard to
// case), -1 (the model's default) for any other printer.
int DemoPrinterPdlId(const std::string& printerName);

// Sets up the printer data of a printer whose driver is installed: the
// driver's printer-interface library (its configuration file) runs its
// first-install setup as the spooler reaches it, through the install check
// of its DEVMODE conversion (standard modules, setup record, first-install
// values); then the printer's language is chosen, the driver's factory
// default made again with it, and the library's driver default stored as
// the printer's default (SetPrinter level 2). False, with a message, when
// the library does not load. A printer whose driver is not installed is left alone
// with a note; true then. False when a step that must work fails.
//
// Idempotent: on a printer that an interrupted install left incomplete it
// adds what is missing and, with `completing`, reports what that was. The value "InstallCompleted" is
// written last.
// A language id in nPdlId (0 PCL XL, 1 PCL5c, 2 PCL5e, 3 PostScript-compatible)
// is chosen for
// the printer when its module is registered, before the default DEVMODE is
// built; -1 takes the demo printer's language for a demo printer
// (DemoPrinterPdlId) and keeps the model's default for any other.
// A universal-driver printer (driver name with "Universal") is bound to its
// model before the completion mark (BindUniversalPrinter), or with
// `unbound` left for the printer selection.
bool InstallPrinterData(const std::string& printerName, std::ostream& out, std::ostream& err, bool completing = false,
                        int nPdlId = -1, bool unbound = false);

// The binding of a universal-driver printer, as the printer selection's Save
// leaves a printer after its first sheet: "UniversalDriverOFF" 2,
// "UniversalDeviceConfigOnce" 1, the last known printer (its model) and port
// (its own), so its sheets open at once; with `unbound` only
// "UniversalDriverOFF" 0, so its sheets open the printer selection. A
// printer that has "UniversalDriverOFF" already, or another driver, is left
// alone. False, with a message, when a value cannot be written.
bool BindUniversalPrinter(const std::string& printerName, bool unbound, std::ostream& out, std::ostream& err);

// Adds a demo printer on the demo driver (installed before) and sets up its
// printer data; a demo printer that is there already, also one that
// another process is adding at this moment, is completed where its install
// is incomplete (as InstallPrinterData does) and refreshed, so that several
// processes installing it at once all end with the one printer. False,
// with a message, when it cannot be added or set up.
bool AddOrCompleteDemoPrinter(const std::string& printerName, std::ostream& out, std::ostream& err);

// Runs the module install of an installed printer again, so that modules
// built or replaced since its install are registered, and chooses its
// language as InstallPrinterData does; reports how many module records the
// printer then has. False when its printer data cannot
// be bound.
bool ReinstallModules(const std::string& printerName, std::ostream& out, std::ostream& err, int nPdlId = -1);

// Sets raster mode in the setup record of an installed printer (+48 bit 0),
// so that its pages are drawn into page bitmaps by the render module, and
// saves the record. False, with a message, when the record cannot be read
// or saved.
bool SetRasterMode(const std::string& printerName, std::ostream& out, std::ostream& err);

// Whether raster mode is set in the setup record of an installed printer;
// false when the record cannot be read.
bool IsRasterMode(const std::string& printerName);

// The PostScript pass-through permissions of a printer's setup record (the
// PDL option bits 1 to 5: applications may send their own PostScript through
// POSTSCRIPT_PASSTHROUGH and POSTSCRIPT_INJECTION). `on` set: switched on or
// off and saved; *pOn: whether all of them are on now. False, with the reason
// on err, when the record cannot be read or saved.
bool PassThroughPermissions(const std::string& printerName, const bool* on, bool* pOn, std::ostream& err);

// Whether the printer's install was completed (its "InstallCompleted" value).
bool IsInstallComplete(const std::string& printerName);

// One printer-data value.
struct PrinterValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};
// All printer data values of an open printer, in the spooler's order; the
// Windows code of a failure.
DWORD EnumPrinterValues(HANDLE h, std::vector<PrinterValue>* values);

// Whether the printer's driver is installed, so that its install can run.
bool HasInstalledDriver(const std::string& printerName);

}  // namespace zvhost
