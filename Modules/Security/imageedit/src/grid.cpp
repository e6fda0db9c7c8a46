#include "imageedit/grid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_controls.h"

namespace {

double Snap(double v, int width) {
  const int whole = static_cast<int>(v);
  return v - whole % width;  // the remainder keeps the sign of the whole part
}

}  // namespace

void SnapToGrid(const CCPEGridInf& grid, CPEFrame* frame, unsigned mask) {
  const int w = grid.GridWidth;
  if (!frame || w < CCPEGridInf::kMinWidth || w > CCPEGridInf::kMaxWidth) return;
  bool left = false, top = false, right = false, bottom = false;
  if (mask == kSnapMove) {
    if (!grid.GridFit) return;
    left = top = right = bottom = true;
  }
  if (mask & kSnapTopLeft) left = top = true;
  if (mask & kSnapTop) top = true;
  if (mask & kSnapTopRight) top = right = true;
  if (mask & kSnapRight) right = true;
  if (mask & kSnapBottomRight) right = bottom = true;
  if (mask & kSnapBottom) bottom = true;
  if (mask & kSnapBottomLeft) left = bottom = true;
  if (mask & kSnapLeft) left = true;
  // Coordinates beyond the integer range are left as they are.
  auto snap = [w](double* v) {
    if (*v > -2147483648.0 && *v < 2147483648.0) *v = Snap(*v, w);
  };
  if (left) snap(&frame->Left);
  if (top) snap(&frame->Top);
  if (right) snap(&frame->Right);
  if (bottom) snap(&frame->Bottom);
}

int CCPEGridInf::Read(const char* section, const char* file) {
  GridDsp = static_cast<int>(GetPrivateProfileIntA(section, "GridDsp", 0, file));
  GridFit = static_cast<int>(GetPrivateProfileIntA(section, "GridFit", 0, file));
  GridWidth = static_cast<int>(GetPrivateProfileIntA(section, "GridWidth", kDefaultWidth, file));
  if (GridWidth < kMinWidth || GridWidth > kMaxWidth) GridWidth = kDefaultWidth;
  return 1;
}

int CCPEGridInf::Write(const char* section, const char* file) const {
  const struct {
    const char* key;
    int value;
  } keys[] = {{"GridDsp", GridDsp}, {"GridFit", GridFit}, {"GridWidth", GridWidth}};
  int ok = 1;
  for (const auto& k : keys) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", k.value);
    if (!WritePrivateProfileStringA(section, k.key, text, file)) ok = 0;
  }
  return ok;
}

int CCPEGridInf::Run(HWND owner) {
  return static_cast<int>(DialogBox(kTemplate, owner, DialogProcedure, reinterpret_cast<LPARAM>(this)));
}

void CCPEGridInf::EnableWidth() {
  HWND d = DialogWindow;
  auto checked = [d](int id) { return GetDlgItem(d, id) && IsDlgButtonChecked(d, id) == BST_CHECKED; };
  const BOOL on = checked(kDisplayId) || checked(kFitId);
  if (HWND w = GetDlgItem(d, kWidthId)) EnableWindow(w, on);
  if (HWND w = GetDlgItem(d, kSpinId)) EnableWindow(w, on);
}

void CCPEGridInf::Initialise() {
  HWND d = DialogWindow;
  if (GetDlgItem(d, kDisplayId)) CheckDlgButton(d, kDisplayId, GridDsp ? BST_CHECKED : BST_UNCHECKED);
  if (GetDlgItem(d, kFitId)) CheckDlgButton(d, kFitId, GridFit ? BST_CHECKED : BST_UNCHECKED);
  if (HWND edit = GetDlgItem(d, kWidthId)) {
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", GridWidth);
    SetWindowTextA(edit, text);
  }
  if (HWND spin = GetDlgItem(d, kSpinId)) SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(kMaxWidth, kMinWidth));
  const BOOL on = (GridDsp || GridFit) ? TRUE : FALSE;
  if (HWND w = GetDlgItem(d, kWidthId)) EnableWindow(w, on);
  if (HWND w = GetDlgItem(d, kSpinId)) EnableWindow(w, on);
  ShowWindow(d, SW_SHOW);
}

void CCPEGridInf::OnOk() {
  HWND d = DialogWindow;
  if (GetDlgItem(d, kDisplayId)) GridDsp = IsDlgButtonChecked(d, kDisplayId) == BST_CHECKED ? 1 : 0;
  if (GetDlgItem(d, kFitId)) GridFit = IsDlgButtonChecked(d, kFitId) == BST_CHECKED ? 1 : 0;
  HWND edit = GetDlgItem(d, kWidthId);
  if ((GridDsp || GridFit) && edit) {
    char text[260] = {};
    GetWindowTextA(edit, text, sizeof text);
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') ++i;
    const int value = std::atoi(text);
    if (i < length || value < kMinWidth || value > kMaxWidth) {
      text[i] = '\0';
      SetWindowTextA(edit, text);
      char caption[260] = {};
      GetWindowTextA(d, caption, sizeof caption);
      ShowRangeMessage(d, kMinWidth, kMaxWidth, caption);
      return;
    }
    GridWidth = value;
  }
  EndDialog(d, IDOK);
}

INT_PTR CCPEGridInf::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEGridInf*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CCPEGridInf*>(lParam);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    if (!self) return TRUE;
    self->DialogWindow = dialog;
    self->Initialise();
    return TRUE;
  }
  // Before the object is attached the dialog's default handling runs.
  if (!self) return FALSE;
  if (message == WM_DESTROY) {
    self->DialogWindow = nullptr;
    return FALSE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != 0) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      self->OnOk();
      return TRUE;
    case kDisplayId:
    case kFitId:
      self->EnableWidth();
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
