// What the PDF and XPS settings dialogs share besides the folder check.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/types.h"

namespace zv::uifeat {

// A list entry's mnemonic removed in place: for the languages 1, 13, 17, 18,
// 30, 41, 192 and 193 a "(&" group of four characters, else the first "&";
// for other languages a text holding "&&" stays as it is.
void StripListMnemonic(LPWSTR pszText, size_t cchText, BYTE bLanguage);
// The shell folder browser over hOwner (file-system folders only, OK only
// for a folder with a path); the chosen folder with its backslash into
// pszFolder. False when cancelled or when it does not fit.
bool BrowseForOutputFolder(HWND hOwner, LPCWSTR pszTitle, LPWSTR pszFolder, size_t cchFolder);
void SetCheck(HWND hDlg, INT nId, bool bOn);
void EnableIds(HWND hDlg, std::initializer_list<INT> ids, bool bEnable);

}  // namespace zv::uifeat
