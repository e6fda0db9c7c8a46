// `zvhost pdl-settings PRINTER [--png FILE] [--headless]`: the settings
// dialog of the printer's PDL module, opened as the PDL chooser's settings
// button opens it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"

namespace zvhost {

// Loads the module of the printer's PDL, makes its "PDLDLG" and runs it over
// the printer's main control-set collection: in an X window when DISPLAY is
// set and --headless is not given (--png also writes its picture first);
// else writes its picture (default output/ui/pdl-settings-<printer>.png in
// the state folder), says where and cancels. After OK the printer-setup
// record is saved.
int CmdPdlSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
