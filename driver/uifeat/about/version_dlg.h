// CAboutVerDlg: the module version dialog of the About box. This build has none
// yet: its run answers as a dialog closed with Cancel.
#pragma once

#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

class CAboutVerDlg {
 public:
  INT_PTR DoModal(HWND /*hParent*/, LPVOID /*pMainPrivateData*/, CApiCtrlSetCollection* /*pOwner*/) { return 0; }
};
