// The file dialog of the list files of the accounting and user-login
// dialogs: comma-separated files (*.csv, the default extension), the
// binary files under their label (*.zvc, *.txt) and all files, the first
// preselected, a path of MAX_PATH characters. Also the list dialogs'
// layout for UI languages with long button texts.
#pragma once

#include <initializer_list>

#include "platform/types.h"

namespace uifeat {

// An open dialog (the file must exist) or a save dialog (no read-only
// file); pszInitialDir is the save dialog's starting folder (null: none).
// False when cancelled.
bool ChooseListFile(HWND hOwner, bool bSave, LPCWSTR pszBinaryLabel, LPCWSTR pszAllLabel, LPCWSTR pszTitle,
                    LPCWSTR pszInitialDir, WCHAR* pszPath);

// The Edit button widened for its text (Russian, Bulgarian): delta = the
// integer part of (the estimated width of the Edit text, at most cchMax - 1
// characters, x OK's width / 75 + 18.5) less OK's width. The controls in
// `grow` and the dialog grow by delta, OK and Cancel move right by it.
// Returns delta.
INT WidenListDialogForEditText(HWND hDlg, INT nEditId, INT cchMax, std::initializer_list<INT> grow);
// Korean: the `buttons` 5 pixels wider on the left (their right edges
// stay); OK 5 pixels wider with its left edge 8 and its right edge 3
// pixels further left.
void AdjustListDialogForKorean(HWND hDlg, std::initializer_list<INT> buttons);

}  // namespace uifeat
