// `zvhost settings <printer> [get <name> | set <name> <value> | save]...`
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace zvhost {

// Without actions, lists every readable setting. Actions run in order on one
// open settings object; changes are kept only by a following "save".
int CmdSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Lists every readable setting of the DEVMODE, as CmdSettings lists a
// printer's; false when the settings object cannot be made for it.
bool ListDevModeSettings(HANDLE hPrinter, DEVMODEW* pDevMode, std::ostream& out);

}  // namespace zvhost
