// Runs a test's script once a modal dialog's loop runs (posted to a helper
// window the loop dispatches).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>
#include <utility>

#include "editor_fixture.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace imageedit_test {

// Runs the script once the modal dialog's loop runs.
class DuringModal {
 public:
  explicit DuringModal(std::function<void()> script) : script_(std::move(script)) {
    window_ = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DuringModal::Proc)));
    PostMessageW(window_, WM_APP, 0, 0);
  }
  // Waits (posting itself again) until `ready` holds: for a dialog opened by
  // input the test driver delivers at once, whose pumping would run the
  // script before the dialog exists.
  DuringModal(std::function<bool()> ready, std::function<void()> script)
      : DuringModal(std::move(script)) {
    ready_ = std::move(ready);
  }
  ~DuringModal() { DestroyWindow(window_); }

 private:
  static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<DuringModal*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if ((msg == WM_APP || msg == WM_TIMER) && self) {
      if (msg == WM_TIMER) KillTimer(h, 1);
      if (self->ready_ && !self->ready_()) {
        // A timer, unlike a posted message, lets the pending input run first.
        SetTimer(h, 1, 0, nullptr);
        return 0;
      }
      self->script_();
      return 0;
    }
    return CallWindowProcW(self->previous_, h, msg, wp, lp);
  }
  std::function<void()> script_;
  std::function<bool()> ready_;
  HWND window_ = nullptr;
  WNDPROC previous_ = nullptr;
};

// Writes the window with its popups as a PNG for review; false when it could
// not be taken (a layout fault with ZV_LAYOUT_CHECK=1 among the reasons).
inline bool SaveSnapshot(HWND top, std::string_view name) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!zv::ui::SnapshotPixels(top, true, &pixels, &w, &h)) return false;
  const zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  return !zv::ui::WriteSnapshotForReview("imageedit", name, view).empty();
}

// The editor's fixture with the message-box records cleared before and
// after each test.
class DialogTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    EditorTest::TearDown();
  }
};

}  // namespace imageedit_test
