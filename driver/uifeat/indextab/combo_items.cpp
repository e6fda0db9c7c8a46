// The combo boxes of the index-tab dialogs (combo_items.h).
#include "indextab/combo_items.h"

#include "platform/winuser.h"
#include "platform/winuser_combobox.h"

namespace zv::indextab {

// Ties a number to each combo box entry as item data, so callers read and select by value and the
// order of the list does not matter.
void AddComboItem(HWND hCombo, const std::u16string& text, LPARAM data) {
  const LRESULT i = SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (i >= 0) SendMessageW(hCombo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
}

LPARAM SelectedComboData(HWND hCombo) {
  LRESULT i = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
  // CB_ERR (-1) means no selection; on an empty list the read at 0 fails too, so the caller gets
  // -1.
  if (i < 0) i = 0;
  return SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
}

void SelectComboData(HWND hCombo, LPARAM data) {
  const LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
}

}  // namespace zv::indextab
