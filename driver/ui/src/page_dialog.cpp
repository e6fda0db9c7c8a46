#include "ui/page_dialog.h"

namespace zv::ui {

// Pages are not built yet: every message goes to the dialog manager's
// default handling.
INT_PTR PropPageDlgProc(HWND /*hDlg*/, UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return FALSE;
}

}  // namespace zv::ui
