#include "imageedit/file_info_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

int CCPEFileInfoDlg::Run(HWND owner, MieEditContext* context) {
  Context = context;
  if (!Context) return IDCANCEL;
  return static_cast<int>(DialogBox(kTemplate, owner, DialogProcedure, reinterpret_cast<LPARAM>(this)));
}

void CCPEFileInfoDlg::Initialise() {
  HWND d = DialogWindow;
  if (HWND file = GetDlgItem(d, kFileId)) SetWindowTextA(file, Context->FilePath.c_str());
  const struct {
    int id;
    int value;
  } fields[] = {{kWidthId, Context->PageWidth}, {kHeightId, Context->PageHeight}};
  for (const auto& f : fields) {
    HWND edit = GetDlgItem(d, f.id);
    if (!edit) continue;
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", f.value);
    SetWindowTextA(edit, text);
  }
  ShowWindow(d, SW_SHOW);
}

bool CCPEFileInfoDlg::CheckField(int id, int low, int high, int* value) {
  HWND edit = GetDlgItem(DialogWindow, id);
  char text[16] = {};
  GetWindowTextA(edit, text, sizeof text);
  const int v = std::atoi(text);
  if (v >= low && v <= high) {
    *value = v;
    return true;
  }
  char caption[256] = {};
  LoadString(kCaptionText, caption, sizeof caption);
  ShowRangeMessage(DialogWindow, low, high, caption);
  char corrected[16];
  std::snprintf(corrected, sizeof corrected, "%d", v < low ? low : high);
  SetWindowTextA(edit, corrected);
  SetFocus(edit);
  return false;
}

void CCPEFileInfoDlg::OnOk() {
  if (GetDlgItem(DialogWindow, kWidthId) && !CheckField(kWidthId, kMinWidth, kMaxWidth, &Context->PageWidth)) return;
  if (GetDlgItem(DialogWindow, kHeightId) && !CheckField(kHeightId, kMinHeight, kMaxHeight, &Context->PageHeight))
    return;
  EndDialog(DialogWindow, IDOK);
}

INT_PTR CCPEFileInfoDlg::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEFileInfoDlg*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CCPEFileInfoDlg*>(lParam);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    if (!self || !self->Context) return TRUE;
    self->DialogWindow = dialog;
    self->Initialise();
    return TRUE;
  }
  // Before the object is attached the dialog's default handling runs.
  if (!self || !self->Context) return FALSE;
  if (message == WM_DESTROY) {
    self->DialogWindow = nullptr;
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (wParam == IDOK) self->OnOk();
  if (wParam == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return FALSE;
}
