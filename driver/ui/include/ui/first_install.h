// The first-install setup of a printer's data: the values the rest of the
// driver expects the first time the library works on a printer (the
// user-mode driver file, the status monitor, the variant switches, the paper
// preference lists, the web-help addresses), the standard modules, the setup
// record and the default DEVMODE.
//
// The DEVMODE conversion and the printer events run the pair as their
// install check on a bound printer-data object: when VerifyDriverInstalled
// answers false, InstallDriver runs. These are not the printer-data object's
// own CPrinterData::VerifyDriverInstalled / InstallDriver, which test the
// value "Installed".
#pragma once

class CPrinterData;

namespace zv::ui {

// The install marker: once it holds a value, the setup does not run again.
inline constexpr char kInstallMarkerValue[] = "UMDriverInstalled";

// True when the printer data holds a non-empty "UMDriverInstalled" value,
// whatever its type.
bool VerifyDriverInstalled(CPrinterData* pPrinterData);

// Writes the first-install values and runs the module install, the default
// DEVMODE upgrade, the setup-record check and save and the default-DEVMODE
// save, inside the install lock. The marker is written last, so that an
// install cut short runs again on the next call. False (nothing written)
// when the object has no module manager.
bool InstallDriver(CPrinterData* pPrinterData);

// True when the driver name contains "Universal" (letter case counts).
bool IsUniversalDriverName(CPrinterData* pPrinterData);

// Both per-user paper preference lists anew: one entry per paper-size
// record of the model, in record order, use count 0.
void ResetPrintAndPageSizeRegistryData(CPrinterData* pPrinterData);

// Resolves the user-mode driver's module name ("VQNC60_%s.dll") and stores
// it as "SPLUserModePrinterDriver"; false without a module manager.
bool WriteUserModeDriverValue(CPrinterData* pPrinterData);

// Holds the install lock (shared by the setup and the removal of a
// printer's data) for its lifetime.
class InstallLockHold {
 public:
  InstallLockHold();
  ~InstallLockHold();
  InstallLockHold(const InstallLockHold&) = delete;
  InstallLockHold& operator=(const InstallLockHold&) = delete;
};

// The install check of the entry points: InstallDriver when
// VerifyDriverInstalled answers false.
void EnsureDriverInstalled(CPrinterData* pPrinterData);

}  // namespace zv::ui
