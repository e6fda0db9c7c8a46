// `zvhost capabilities PRINTER [INDEX...]`: the printer's device
// capabilities as an application reads them (DeviceCapabilitiesW without a
// DEVMODE), one line per index: "33 DC_NUP 8", the entries of a list
// indented below it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

int CmdCapabilities(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
