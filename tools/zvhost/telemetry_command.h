// `zvhost telemetry <printer> on|off|show`: the usage-statistics consent.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

int CmdTelemetry(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
