// What the PDF and XPS settings dialogs share besides the folder check.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "framework/ui/pdl_dlg.h"
#include "platform/types.h"
#include "platform/winuser_dialog.h"

namespace zv::uifeat {

// A list entry's mnemonic removed in place: for the languages 1, 13, 17, 18,
// 30, 41, 192 and 193 a "(&" group of four characters, else the first "&";
// for other languages a text holding "&&" stays as it is.
void StripListMnemonic(LPWSTR pszText, size_t cchText, BYTE bLanguage);
// The shell folder browser over hOwner (file-system folders only, OK only
// for a folder with a path); the chosen folder with its backslash into
// pszFolder. False when cancelled or when it does not fit.
bool BrowseForOutputFolder(HWND hOwner, LPCWSTR pszTitle, LPWSTR pszFolder, size_t cchFolder);
// The modal run of the PDF and XPS dialogs (bound by the caller): the
// right-to-left template for the languages 1, 13 and 41; 1 after OK, 0
// after Cancel, -1 when the dialog cannot be made.
INT_PTR RunOutputDialog(CApiPDLDlg* pDlg, HWND hParent, HINSTANCE hInstance, UINT uTemplate, UINT uTemplateRtl,
                        DLGPROC pfnProc);
// Their dialog procedure: the object from the window's user data, set from
// the one open instance on the first message; help topic "12518.html" and
// the dialog's context-help map.
INT_PTR OutputDialogMessage(CApiPDLDlg* pCurrent, const DWORD* pHelpIds, HWND hDlg, UINT uMsg, WPARAM wParam,
                            LPARAM lParam);
void SetCheck(HWND hDlg, INT nId, bool bOn);
void EnableIds(HWND hDlg, std::initializer_list<INT> ids, bool bEnable);

}  // namespace zv::uifeat
