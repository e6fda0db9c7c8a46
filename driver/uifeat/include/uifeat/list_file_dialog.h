// The file dialog of the list files of the accounting and user-login
// dialogs: comma-separated files (*.csv, the default extension), the
// binary files under their label (*.zvc, *.txt) and all files, the first
// preselected, a path of MAX_PATH characters.
#pragma once

#include "platform/types.h"

namespace uifeat {

// An open dialog (the file must exist) or a save dialog (no read-only
// file); pszInitialDir is the save dialog's starting folder (null: none).
// False when cancelled.
bool ChooseListFile(HWND hOwner, bool bSave, LPCWSTR pszBinaryLabel, LPCWSTR pszAllLabel, LPCWSTR pszTitle,
                    LPCWSTR pszInitialDir, WCHAR* pszPath);

}  // namespace uifeat
