// The platform's own print dialog: the spooler's printers in a list; a
// double click or Print prints on the one selected.
#include <algorithm>

#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "ui/commdlg/plain_dialogs.h"

namespace zv::cdlg {
namespace {

// Shows the given printer names in a modal list and hands back the one picked. AskPrinter builds
// the template and keeps a PrinterState on its stack; Proc fills the list from it and, on
// acceptance, writes the choice there before ending the dialog.
constexpr int kLabel = 0x3750;
constexpr int kPrinters = 0x3751;

struct PrinterState {
  // Borrowed from AskPrinter's caller, which is enough because the dialog is modal.
  const std::vector<std::u16string>* printers = nullptr;
  std::u16string start;
  std::u16string chosen;
};

INT_PTR Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (TakeState(dlg, msg, l)) {
    PrinterState* s = StateOf<PrinterState>(dlg);
    HWND list = GetDlgItem(dlg, kPrinters);
    for (const std::u16string& p : *s->printers) AddListString(list, p);
    const auto at = std::find(s->printers->begin(), s->printers->end(), s->start);
    // List positions double as vector indexes, so the list must stay unsorted. An unknown start
    // selects the first printer.
    SendMessageW(list, LB_SETCURSEL, at == s->printers->end() ? 0 : at - s->printers->begin(), 0);
    return TRUE;
  }
  PrinterState* s = StateOf<PrinterState>(dlg);
  if (!s || msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(w), code = HIWORD(w);
  if ((id == IDOK && code == BN_CLICKED) || (id == kPrinters && code == LBN_DBLCLK)) {
    const LRESULT i = SendDlgItemMessageW(dlg, kPrinters, LB_GETCURSEL, 0, 0);
    // With nothing selected, as in an empty list, the dialog stays open.
    if (i < 0 || static_cast<size_t>(i) >= s->printers->size()) return TRUE;
    s->chosen = (*s->printers)[static_cast<size_t>(i)];
    EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool AskPrinter(HWND owner, const std::vector<std::u16string>& printers, const std::u16string& start,
                std::u16string* chosen) {
  zv::ui::DialogTemplate t = PlainTemplate(u"Print", 200, 130);
  AddItem(&t, u"Static", kLabel, SS_LEFT | SS_NOPREFIX, 7, 7, 186, 8, u"Printer:");
  AddList(&t, kPrinters, 0, 7, 18, 186, 84);
  // Cancel starts at 89 + 50 + 4 = 143 and ends at 193, leaving 7 units at the right like the
  // list.
  AddOkCancel(&t, 89, 109, 50, u"Print");
  PrinterState s;
  s.printers = &printers;
  s.start = start;
  // On cancel or failure *chosen keeps its old value.
  if (!RunPlainDialog(owner, t, Proc, &s)) return false;
  *chosen = s.chosen;
  return true;
}

}  // namespace zv::cdlg
