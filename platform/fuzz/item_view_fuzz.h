// What the list-view and tree-view fuzz targets share: the input read as
// bytes, small numbers and texts; the parent window of a target's own
// class; the callback texts the parent answers from the input; and the
// keys and mouse messages of a user.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/commctrl.h"
#include "platform/winuser.h"

namespace zvfuzz {

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  int Small(int range) { return range > 0 ? Byte() % range : 0; }
  std::u16string Text() {
    std::u16string t;
    const int len = Small(12);
    for (int i = 0; i < len; ++i) t.push_back(static_cast<char16_t>(0x20 + Small(0x60)));
    return t;
  }
};

// Registers the parent's class (once, from a static's initialiser); true
// when it could.
inline bool RegisterParent(const char16_t* className, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  return RegisterClassExW(&wc) != 0;
}

// A shown top-level parent of cx by cy pixels.
inline HWND MakeParent(const char16_t* className, int cx, int cy) {
  return CreateWindowExW(0, className, u"", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

// An image list of three blank 16-pixel images.
inline HIMAGELIST ThreeImages() {
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
  ImageList_SetImageCount(il, 3);
  return il;
}

// A callback text from the input, into the display-info item's buffer when
// it asks for its text (textBit).
template <class Item>
void AnswerText(Input& in, Item& item, UINT textBit) {
  if ((item.mask & textBit) && item.pszText && item.cchTextMax > 0) {
    const std::u16string t = in.Text();
    const size_t n = std::min(t.size(), static_cast<size_t>(item.cchTextMax - 1));
    for (size_t i = 0; i < n; ++i) item.pszText[i] = t[i];
    item.pszText[n] = 0;
  }
}

// One of the keys, to the focused window (the control when none).
inline void SendKey(Input& in, HWND control, const UINT (&keys)[16]) {
  SendMessageW(GetFocus() ? GetFocus() : control, WM_KEYDOWN, keys[in.Small(16)], 0);
}

// A mouse message to the control somewhere in cx by cy pixels: a press, a
// release, a move, a double click, a right press or release, a wheel turn
// (up for op's bit 5) or the capture's end.
inline void SendMouse(Input& in, HWND control, uint8_t op, int cx, int cy) {
  static const UINT mouse[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK,
                               WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL, WM_CAPTURECHANGED};
  const UINT m = mouse[in.Small(8)];
  const LPARAM at = MAKELPARAM(in.Small(cx), in.Small(cy));
  SendMessageW(control, m, m == WM_MOUSEWHEEL ? MAKEWPARAM(0, (op & 0x20) ? 120 : -120) : MK_LBUTTON, at);
}

}  // namespace zvfuzz
