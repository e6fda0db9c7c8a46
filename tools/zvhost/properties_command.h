// `zvhost properties PRINTER [--document] [--png DIR] [--tab NAME]`: the
// printer's device settings (PrinterProperties) or, with --document, its
// printing preferences as the printers folder opens them (DocumentPropertiesW
// with DM_IN_PROMPT, DM_IN_BUFFER and DM_OUT_BUFFER: a user-default sheet).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"

namespace zvhost {

// With DISPLAY: an X window; OK writes back (the device sheet saves its setup
// record itself on Apply; the document sheet's DEVMODE becomes the printer's
// default through SetPrinterW level 2), Cancel writes nothing. Without
// DISPLAY: each page is shown and saved as DIR/page-NN-TITLE.png (--tab: that
// page only), then the sheet is cancelled; without --png DIR is the state
// folder's output/ui/PRINTER. --tab starts on the page of that title or tab
// position. Exit 1 for an unknown printer, 2 for an unknown --tab.
int CmdProperties(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The file name of a page's picture: "page-NN-TITLE.png", NN its position
// from 01, every character of the title but letters, digits, '-' and '_'
// made '_'.
std::string PagePictureName(int nPosition, const std::u16string& title);

}  // namespace zvhost
