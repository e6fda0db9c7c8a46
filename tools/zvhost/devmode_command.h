// `zvhost devmode PRINTER default|convert FILE|convert351 FILE [--size N]
// [--output FILE]`: the driver's DEVMODE conversion as the spooler calls it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

int CmdDevMode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
