// The property sheet's internal entries for the dialog manager's keys, the
// common property-sheet layer (compstui), the test driver and the fuzz
// targets.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/prsht.h"

namespace zv::psh {

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up of a sheet (hDlg
// or one of its ancestors): the next or previous page. True when taken.
bool SheetKeys(HWND hDlg, const MSG& m);

struct SheetOptions {
  // Called once the pages accepted PSN_APPLY (OK: ok true; Apply: false),
  // with the sheet and its current page. False refuses the round as a page
  // may: the sheet stays open, its pages still changed, and the round does
  // not count as applied.
  std::function<bool(HWND sheet, HWND page, bool ok)> applied;
  // Apply stays whatever the header's flags say.
  bool keepApply = false;
};

// PropertySheetW with the options above.
INT_PTR RunSheet(const PROPSHEETHEADERW& header, const SheetOptions& options);

// A page whose template is the `size` bytes given (the caller keeps them
// alive while the page lives); the PROPSHEETPAGE's template fields are not
// read.
HPROPSHEETPAGE CreatePageFromBytes(const PROPSHEETPAGEW& page, const void* bytes, size_t size);

// Run once inside the next sheet's modal loop on this thread, when the sheet
// first has nothing left to do. A sheet the script leaves open is cancelled.
void SetIdleScript(std::function<void(HWND sheet)> script);

}  // namespace zv::psh
