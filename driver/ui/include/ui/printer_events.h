// The work behind the printer and driver events that other steps share.
#pragma once

#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// Starts the print service's installer program ("XnrInst.exe" in the
// system's x64 driver folder) with the command word, without waiting for
// it; the outcome goes to the debug output only.
void LaunchInstaller(LPCWSTR pszCommandWord);

// Deletes the default user's cached model data of the printer's driver
// ("<data file name up to its first dot>.bin" in the "Morvade" folder of
// the local application data); a missing file is no error.
void RemoveParsedDataFile(CPrinterData* pPrinterData);

// Deletes every printer-data value of the bound printer, its per-user key
// and, when the printer is named like its driver, the per-user device
// query results; under the install lock. False without a printer handle or
// when the values cannot be listed.
bool RemoveAllRegistryData(CPrinterData* pPrinterData);

}  // namespace zv::ui
