// `zvhost ui-sample [--png FILE] [--dpi 96|120|144] [--rtl] [--headless]`
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands.h"

namespace zvhost {

// Shows the sample dialog (ui_sample.h) in an X window until it is closed
// when DISPLAY is set and --headless is not given; else writes its picture
// as a PNG (default: output/ui/sample-dialog.png in the state folder) and
// says where. --png also writes the picture before an X window shows it.
int CmdUiSample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
