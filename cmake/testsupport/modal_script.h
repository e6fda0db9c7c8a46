// Drives modal dialogs in tests as a person would: each top-level window that
// becomes active while the script is alive gets the next step, run from the
// modal loop (posted to a helper window, so the dialog has finished its
// start-up). A step acts through the test driver and usually closes the
// dialog.
#pragma once

#include <deque>
#include <functional>
#include <set>

#include "platform/hooks.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace zvtest {

class ModalScript {
 public:
  using Step = std::function<void(HWND)>;

  ModalScript() {
    s_self = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HelperProc;
    wc.lpszClassName = u"ZvModalScript";
    RegisterClassW(&wc);
    helper_ = CreateWindowExW(0, u"ZvModalScript", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    hook_ = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
  }
  ~ModalScript() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (helper_) DestroyWindow(helper_);
    s_self = nullptr;
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  void Then(Step step) { steps_.push_back(std::move(step)); }
  // Steps not run yet.
  size_t Pending() const { return steps_.size(); }

 private:
  static constexpr UINT kRunStep = WM_APP + 71;

  static LRESULT Hook(int code, WPARAM w, LPARAM l) {
    ModalScript* self = s_self;
    if (self && code == HCBT_ACTIVATE) {
      HWND h = reinterpret_cast<HWND>(w);
      if (h != self->helper_ && !self->seen_.count(h) && !self->steps_.empty()) {
        self->seen_.insert(h);
        PostMessageW(self->helper_, kRunStep, w, 0);
      }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, w, l);
  }
  static LRESULT HelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    ModalScript* self = s_self;
    if (msg == kRunStep && self && !self->steps_.empty()) {
      Step step = std::move(self->steps_.front());
      self->steps_.pop_front();
      HWND dlg = reinterpret_cast<HWND>(w);
      if (IsWindow(dlg)) step(dlg);
      return 0;
    }
    return DefWindowProcW(h, msg, w, l);
  }

  static inline ModalScript* s_self = nullptr;
  HWND helper_ = nullptr;
  HHOOK hook_ = nullptr;
  std::deque<Step> steps_;
  std::set<HWND> seen_;
};

}  // namespace zvtest
