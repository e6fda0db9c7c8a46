// Runs a test's script inside the modal loop of the next dialog this thread
// shows, as a person would act on it: the script gets the dialog once it is
// active and idle. A dialog the script leaves open is cancelled (IDCANCEL)
// when the script returns, so a test never waits on it.
#pragma once

#include <functional>

#include "modal_script.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace jobdlg_test {

class DialogScript {
 public:
  explicit DialogScript(std::function<void(HWND)> script) {
    modal_.Then([this, script = std::move(script)](HWND dlg) {
      dialog_ = dlg;
      zv::ui::PumpUntilIdle();
      ran_ = true;
      script(dlg);
      if (IsWindow(dlg)) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
  }

  bool Ran() const { return ran_; }
  HWND Dialog() const { return dialog_; }

 private:
  zvtest::ModalScript modal_;
  HWND dialog_ = nullptr;
  bool ran_ = false;
};

// Types text into a control as a user would: a click into it, then the keys.
inline void TypeInto(HWND dlg, int id, const std::u16string& text) {
  HWND h = GetDlgItem(dlg, id);
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
  zv::ui::Type(text);
}

inline void ClickButton(HWND dlg, int id) { zv::ui::Click(GetDlgItem(dlg, id)); }

}  // namespace jobdlg_test
