// The drop-down lists of the colour, quality and font dialogs: items whose
// item data is the value they stand for, selected by that value.
#pragma once

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace zv::uifeat {

// Adds one item with the dialog font set on the list (no redraw); false
// when the list refuses the string.
bool AddListItem(HWND hList, HFONT hFont, LPCWSTR pszText, WORD wData);
// Empties the list and adds the strings of the dialog's module with their
// data, in order; stops at the first string the list refuses.
void FillList(BaseDlg& dlg, HWND hList, const UINT* pStrings, const WORD* pData, INT nCount);
// Selects the first item whose data equals wValue and answers wValue; when
// none does, selects the first item and answers its data. An empty list
// changes nothing and answers wValue.
WORD SelectListValue(HWND hList, WORD wValue);
// The data of the selected item; -1 without a selection.
INT SelectedListData(HWND hList);

}  // namespace zv::uifeat
