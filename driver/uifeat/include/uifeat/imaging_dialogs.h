// The Imaging page's settings dialogs by name, opened as the page opens
// them: constructed on the stack, DoModal over the page with the sheet's
// pdMain, the collection and the preview panel, the result ignored. The
// module exports OpenImagingDialog for hosts that open one over a page
// (zvhost properties --dialog). A dialog added for the Imaging page adds a
// row to the table in imaging_dialogs.cpp.
#pragma once

#include <cstddef>

#include "framework/pdmain.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CPanelDlg;

namespace zv::uifeat {

// What a dialog opened from the Imaging page works on.
struct ImagingDialogHost {
  HWND hParent = nullptr;
  PDMAIN* pMain = nullptr;
  CApiCtrlSetCollection* pCollection = nullptr;
  CPanelDlg* pPanel = nullptr;
};

// The names of the dialogs, in table order ("advanced-colour",
// "colour-adjustment", "custom-quality", ...).
const char* ImagingDialogName(size_t nIndex);
size_t ImagingDialogCount();
bool IsImagingDialog(const char* pszName);
// Opens the dialog; false for an unknown name or a host without pdMain.
bool OpenImagingDialog(const char* pszName, const ImagingDialogHost& host);
// The same over a page window of the sheet (a page of this module): its
// control set gives pdMain, the collection and the panel.
bool OpenImagingDialogOverPage(HWND hPage, const char* pszName);

}  // namespace zv::uifeat
