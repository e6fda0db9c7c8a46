// The common property-sheet layer's entry for the spooler's sheets.
#pragma once

#include <string>

#include "platform/compstui.h"

namespace zv::cpsui {

// CommonPropertySheetUIW with the caller's caption: the sheet's title when
// the sheet function's header names none (the spooler's printer name and
// the sheet's kind, "<printer> Printing Preferences" or "<printer>
// Properties"). A header that names its title keeps it.
LONG RunPropertySheetUI(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult,
                        const std::u16string& callerCaption);

}  // namespace zv::cpsui
