// A plain top-level test window with a child that stands for the sheet
// window (the editor's own windows come with the editor).
#pragma once

#include "platform/winuser.h"

namespace imageedit_test {

inline HWND MakeTestWindow(HWND parent, int width, int height) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ImageEditTestWindow";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  const DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : WS_OVERLAPPEDWINDOW;
  return CreateWindowExW(0, u"ImageEditTestWindow", u"Sheet test", style, 0, 0, width, height, parent, nullptr,
                         nullptr, nullptr);
}

}  // namespace imageedit_test
