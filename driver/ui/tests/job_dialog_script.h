// Runs a test's script inside the modal loop of the next dialog this thread
// shows, as a person would act on it: the script gets the dialog once it is
// active and idle. A dialog the script leaves open is cancelled (IDCANCEL)
// when the script returns, so a test never waits on it.
#pragma once

#include <functional>

#include "platform/hooks.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace jobdlg_test {

class DialogScript {
 public:
  explicit DialogScript(std::function<void(HWND)> script) : script_(std::move(script)) {
    s_current = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HelperProc;
    wc.lpszClassName = u"ZvJobDialogScript";
    RegisterClassW(&wc);
    helper_ = CreateWindowExW(0, u"ZvJobDialogScript", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    hook_ = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
  }
  ~DialogScript() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (helper_) DestroyWindow(helper_);
    s_current = nullptr;
  }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  bool Ran() const { return ran_; }
  HWND Dialog() const { return dialog_; }

 private:
  static constexpr UINT kRunNow = WM_APP + 0x3A1;
  static inline DialogScript* s_current = nullptr;

  static LRESULT Hook(int code, WPARAM w, LPARAM l) {
    DialogScript* s = s_current;
    if (s && code == HCBT_ACTIVATE && !s->posted_ && reinterpret_cast<HWND>(w) != s->helper_) {
      s->posted_ = true;
      PostMessageW(s->helper_, kRunNow, w, 0);
    }
    return CallNextHookEx(s ? s->hook_ : nullptr, code, w, l);
  }
  static LRESULT HelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    DialogScript* s = s_current;
    if (msg == kRunNow && s) {
      HWND dlg = reinterpret_cast<HWND>(w);
      s->dialog_ = dlg;
      zv::ui::PumpUntilIdle();
      s->ran_ = true;
      s->script_(dlg);
      if (IsWindow(dlg)) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
    return DefWindowProcW(h, msg, w, l);
  }

  std::function<void(HWND)> script_;
  HWND helper_ = nullptr;
  HHOOK hook_ = nullptr;
  HWND dialog_ = nullptr;
  bool posted_ = false;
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
