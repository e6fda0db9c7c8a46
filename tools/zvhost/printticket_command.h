// `zvhost printticket <printer> (--capabilities | --from-devmode [FILE])
// [--output FILE]`: the printer's PrintCapabilities document, or the
// PrintTicket of its default DEVMODE or of a DEVMODE file, as the print
// system gets them from the driver's PrintTicket provider.
// `zvhost printticket <printer> --pdev-adjustment [FILE]`: the printable
// area and resolution the XPS document converter gets for that DEVMODE.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

// One line per Feature (nested ones as "Outer/Inner") with its options, a
// constrained option followed by its level in brackets, and one line per
// ParameterDef with its type, range and default. Empty when the text is not
// a PrintCapabilities document.
std::string CapabilitiesSummary(const std::string& xml);

int CmdPrintTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
