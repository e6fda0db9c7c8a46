// The user-box, private-print and job-storage prompt.
#include "ui/print_option_ubox_dlg.h"

#include "framework/debug.h"

namespace zv::ui {

PrintOptionUBoxDlg::PrintOptionUBoxDlg() = default;
PrintOptionUBoxDlg::~PrintOptionUBoxDlg() = default;

// Until the forms are in, the prompt cannot be shown: it ends as Cancel so
// that no job starts without the box or code it needs.
INT_PTR PrintOptionUBoxDlg::Run(HWND, HINSTANCE, CPrinterData*) {
  DebugPrint("PrintOptionUBoxDlg::Run(): the prompt is not available yet\n");
  return 2;
}

}  // namespace zv::ui
