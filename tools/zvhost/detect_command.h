// `zvhost detect <printer> <address>`
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands.h"

namespace zvhost {

// Asks the device at the address, through the SNMP library in the driver
// folder and with the printer's SNMP settings, for a duplex unit, a hard disk
// and a RAM disk, and shows what each detection stored in the printer's data.
int CmdDetect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
