// Whether a printer handle reaches the printer through a print server: the
// printer information of level 4 names a server. One reader for every part
// of the driver that asks.
#pragma once

#include "platform/types.h"

namespace zv {

// True when the level-4 printer information names a server (a non-empty
// server name); false when it names none or cannot be read.
bool PrinterNamesServer(HANDLE hPrinter);

}  // namespace zv
