// `zvhost printticket <printer> (--capabilities | --from-devmode [FILE])
// [--output FILE]`: the printer's PrintCapabilities document, or the
// PrintTicket of its default DEVMODE or of a DEVMODE file, as the print
// system gets them from the driver's PrintTicket provider.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

int CmdPrintTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
