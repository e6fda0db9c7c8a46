// The user-interface resource module ("VQRc60_%s.dll", %s the language
// code): an outside module of dialog templates, "Strings" tables, "PNGS"
// pictures and "XML" GUI descriptions, whose three exports the tab and
// dialog bases bind by name. A missing export means the call is skipped.
//
// ReLayOutDlg_Controls(window, template id, owner): lays the controls of a
//   dialog or page made from the template out for the UI language; called
//   after WM_INITDIALOG. The owner is the caller's control-set collection or
//   UI manager. The result is not used.
// CallBigHelp(item, help context, control id, owner): the help of WM_HELP;
//   item is the HELPINFO's item handle.
// CallSmallHelp(window, help context, owner): the help of WM_CONTEXTMENU;
//   window is the message's first parameter.
#pragma once

#include "platform/types.h"

inline constexpr char kUiResourceModulePattern[] = "VQRc60_%s.dll";
inline constexpr char kReLayOutDlgControlsExport[] = "ReLayOutDlg_Controls";
inline constexpr char kCallBigHelpExport[] = "CallBigHelp";
inline constexpr char kCallSmallHelpExport[] = "CallSmallHelp";

using PFN_RELAYOUTDLG_CONTROLS = BOOL (*)(HWND hWnd, UINT nTemplateId, void* pOwner);
using PFN_CALLBIGHELP = BOOL (*)(HANDLE hItem, DWORD dwContext, INT nCtrlId, void* pOwner);
using PFN_CALLSMALLHELP = BOOL (*)(HWND hWnd, DWORD dwContext, void* pOwner);
