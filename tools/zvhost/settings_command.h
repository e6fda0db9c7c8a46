// `zvhost settings <printer> [get <name> | set <name> <value> | save]...`
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands.h"

namespace zvhost {

// Without actions, lists every readable setting. Actions run in order on one
// open settings object; changes are kept only by a following "save".
int CmdSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
