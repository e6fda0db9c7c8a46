// The demo printer's driver and what the driver's printer-data object reads
// of it.
#pragma once

#include <iosfwd>
#include <string>

namespace zvhost {

// Records the driver and copies its model file into the driver folder.
bool InstallDemoDriver(const std::string& driverName, const std::string& modelFile, std::ostream& out,
                       std::ostream& err);

// Binds the printer-data object to the printer, loads its model data and its
// printer setup record (made and saved on first use) and shows them.
bool ShowPrinterModel(const std::string& printerName, std::ostream& out, std::ostream& err);

}  // namespace zvhost
