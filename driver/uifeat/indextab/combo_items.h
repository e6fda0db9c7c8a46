// The combo boxes of the index-tab dialogs: entries with item data.
#pragma once

#include <string>

#include "platform/types.h"

namespace zv::indextab {

void AddComboItem(HWND hCombo, const std::u16string& text, LPARAM data);
// The item data of the selected entry, the first entry's when none is.
LPARAM SelectedComboData(HWND hCombo);
// Selects the first entry whose item data is data (nothing when none is).
void SelectComboData(HWND hCombo, LPARAM data);

}  // namespace zv::indextab
