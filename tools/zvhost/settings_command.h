// The settings list of `zvhost settings`, for the hosts that show it too.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace zvhost {

// Lists every readable setting of the DEVMODE, as CmdSettings lists a
// printer's; false when the settings object cannot be made for it.
bool ListDevModeSettings(HANDLE hPrinter, DEVMODEW* pDevMode, std::ostream& out);

}  // namespace zvhost
