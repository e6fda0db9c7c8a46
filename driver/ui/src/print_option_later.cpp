// The print-time prompt of the virtual mailboxes is not built yet: it asks
// nothing and answers 0, so the document goes on.
#include "framework/debug.h"
#include "ui/print_option.h"

namespace zv::ui {
namespace {
int NotYet(const char* pszPrompt) {
  DebugPrint("CPrintOption::%s() - not available yet\n", pszPrompt);
  return 0;
}
}  // namespace

int CPrintOption::OnVirtualMailboxDlg(CPrinterData*) { return NotYet("OnVirtualMailboxDlg"); }

}  // namespace zv::ui
