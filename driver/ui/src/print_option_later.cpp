// The print-time prompts of the user box, private print, job storage,
// envelope and virtual mailboxes are not built yet: each asks nothing
// and answers 0, so the document goes on.
#include "framework/debug.h"
#include "ui/print_option.h"

namespace zv::ui {
namespace {
int NotYet(const char* pszPrompt) {
  DebugPrint("CPrintOption::%s() - not available yet\n", pszPrompt);
  return 0;
}
}  // namespace

int CPrintOption::OnUserBoxCodeDlg(CPrinterData*, const DOCINFOW*) { return NotYet("OnUserBoxCodeDlg"); }
int CPrintOption::OnPrivatePrintDlg(CPrinterData*, const DOCINFOW*) { return NotYet("OnPrivatePrintDlg"); }
int CPrintOption::OnJobStorageDlg(CPrinterData*, const DOCINFOW*) { return NotYet("OnJobStorageDlg"); }
int CPrintOption::OnEnvelopeModeDlg(CPrinterData*, const DOCINFOW*) { return NotYet("OnEnvelopeModeDlg"); }

}  // namespace zv::ui
