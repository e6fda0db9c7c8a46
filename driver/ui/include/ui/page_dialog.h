// The dialog procedure of every property page of the sheet: it builds the
// page from the UI manager's control sets and answers the page notifications.
#pragma once

#include "platform/types.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace zv::ui {

INT_PTR PropPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

}  // namespace zv::ui
