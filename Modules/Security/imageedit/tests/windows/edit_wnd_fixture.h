// The editor main window run as a caller runs it, with the test's steps run
// from the editor's own message loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "during_modal.h"
#include "framework/image_editor_api.h"
#include "imageedit/edit_wnd.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace imageedit_test {

// Runs each step from the editor's own message loop, one dispatch after the
// other, so that input a step sends has been handled when the next one runs.
class Steps {
 public:
  explicit Steps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    window_ = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Steps::Proc)));
  }
  ~Steps() { DestroyWindow(window_); }
  void Start() { PostMessageW(window_, WM_APP, 0, 0); }

 private:
  static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Steps*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_APP && self) {
      if (self->next_ < self->steps_.size()) {
        self->steps_[self->next_++]();
        if (self->next_ < self->steps_.size()) PostMessageW(h, WM_APP, 0, 0);
      }
      return 0;
    }
    return CallWindowProcW(self->previous_, h, msg, wp, lp);
  }
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  HWND window_ = nullptr;
  WNDPROC previous_ = nullptr;
};

class EditWndTest : public imageedit_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    params_.FilePath = filePath_;
    params_.SettingsFile = settings_;
  }
  static HWND Main() { return zv::ui::FindByClass(CCPEditWnd::kWindowClass); }
  static CCPEditWnd* Editor() {
    return reinterpret_cast<CCPEditWnd*>(GetWindowLongPtrW(Main(), GWLP_USERDATA));
  }
  // Runs the steps in the editor's loop on the drawing in FilePath, then
  // closes the editor.
  int RunExisting(std::vector<std::function<void()>> steps) {
    steps.push_back(CloseStep());
    Steps editing(std::move(steps));
    editing.Start();
    CCPEditWnd editor;
    return editor.Run(&params_);
  }
  // Answers the new drawing's size dialog with OK, then runs the steps in
  // the editor's loop and closes the editor.
  int RunNew(std::vector<std::function<void()>> steps, const char16_t* sizeCaption = u"Sheet Size") {
    steps.push_back(CloseStep());
    Steps editing(std::move(steps));
    DuringModal size([&] {
      const HWND dialog = zv::ui::FindByCaption(sizeCaption);
      ASSERT_NE(dialog, nullptr);
      zv::ui::Click(GetDlgItem(dialog, IDOK));
      editing.Start();
    });
    CCPEditWnd editor;
    return editor.Run(&params_);
  }
  // The last step: Exit, with the changes thrown away first unless the
  // test answers the question itself.
  std::function<void()> CloseStep() {
    return [this] {
      if (discardAtClose_) Editor()->Image.Sheet.Modified = false;
      SendMessageW(Main(), WM_COMMAND, 2791, 0);
    };
  }
  bool discardAtClose_ = true;
  char filePath_[kMieFilePathSize] = {};
  char settings_[4] = "NUL";
  MieEditParams params_{};
};

}  // namespace imageedit_test
