// The dialog manager's own state of each dialog window.
#pragma once

#include <memory>

#include "platform/winuser.h"
#include "ui/dialog/template_reader.h"

namespace zv::dlg {

struct Dialog {
  HWND handle = nullptr;
  bool unicode = true;  // the form of the dialog procedure
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND owner = nullptr;
  bool ownerDisabled = false;  // by the modal loop, to be enabled again
  HFONT font = nullptr;
  bool ownsFont = false;
  SIZE units{};       // dialog base units
  UINT defId = 0;     // DM_SETDEFID's id; 0: none set
  HWND lastFocus = nullptr;
};

std::shared_ptr<Dialog> Find(HWND h);
HWND CreateFromTemplate(HINSTANCE inst, const zv::ui::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                        bool unicode, bool modal);
// Disables a modal dialog's owner (true when it was enabled); then the
// modal loop of a dialog made with `modal`, which enables the owner again
// and destroys the dialog.
bool DisableModalOwner(HWND owner);
INT_PTR RunModalDialog(HWND h, HWND owner, bool ownerDisabled);
// A template made in memory run as a modal dialog of `owner`'s root window
// (null: none), the dialog procedure Unicode; its EndDialog result in
// *result. False when the dialog could not be made.
bool RunTemplateModal(HWND owner, const zv::ui::DialogTemplate& t, DLGPROC proc, LPARAM param, INT_PTR* result);
// A visible child item of a template made in memory, of a named class, in
// dialog units.
zv::ui::DialogItem MakeItem(const char16_t* cls, uint32_t id, uint32_t style, int x, int y, int cx, int cy,
                            std::u16string text = {}, uint32_t exStyle = 0);
// Called from DefDlgProc at WM_NCCREATE and WM_NCDESTROY.
void Adopt(HWND h);
void Forget(HWND h);
DLGPROC TakePendingProc();
// DefDlgProc's own answers (dialog_keys.cpp); false: DefWindowProc's.
bool DefaultHandling(HWND h, Dialog& d, UINT msg, WPARAM w, LPARAM l, LRESULT* result);
// Takes the first BS_DEFPUSHBUTTON control as the default one.
void InitDefault(HWND h, Dialog& d);
// Moves the focus as WM_NEXTDLGCTL does (selecting an edit's text).
void FocusControl(HWND dlg, HWND ctl);

}  // namespace zv::dlg
