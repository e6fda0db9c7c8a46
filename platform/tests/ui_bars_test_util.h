// Shared pieces of the bar and strip control tests: a parent window that
// logs what its controls tell it (WM_NOTIFY codes, WM_COMMAND, scrolls,
// owner draw) and answers notifications from a test's function, and a
// snapshot of a top-level window compared with its golden.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/commctrl_common.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "ui/present/present_port.h"

namespace uibars_test {

struct ParentLog {
  std::vector<std::string> lines;
  // Answers WM_NOTIFY (after the line is logged); 0 when unset.
  std::function<LRESULT(NMHDR*)> onNotify;
  std::function<void(const DRAWITEMSTRUCT*)> onDraw;
  std::function<void(WPARAM, LPARAM)> onCommand;
};

inline ParentLog& Log() {
  static ParentLog log;
  return log;
}

inline std::string NotifyName(UINT code) { return "N" + std::to_string(static_cast<int>(code)); }

inline LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ParentLog& log = Log();
  switch (m) {
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      log.lines.push_back(NotifyName(hdr->code));
      return log.onNotify ? log.onNotify(hdr) : 0;
    }
    case WM_COMMAND:
      log.lines.push_back("cmd:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
      if (log.onCommand) log.onCommand(w, l);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      log.lines.push_back(std::string(m == WM_HSCROLL ? "h:" : "v:") + std::to_string(LOWORD(w)) + ":" +
                          std::to_string(static_cast<short>(HIWORD(w))));
      return 0;
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      log.lines.push_back("draw:" + std::to_string(d->CtlType) + ":" + std::to_string(d->itemID) + ":" +
                          std::to_string(d->itemState & ODS_SELECTED));
      if (log.onDraw) log.onDraw(d);
      return TRUE;
    }
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// A visible popup parent of the given client size; the log cleared.
inline HWND MakeParent(int cx, int cy) {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"ZvBarsParent";
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  Log() = ParentLog{};
  HWND p = CreateWindowExW(0, u"ZvBarsParent", u"p", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr, nullptr,
                           nullptr);
  EXPECT_NE(p, nullptr);
  return p;
}

inline HWND MakeChild(HWND parent, const char16_t* cls, DWORD style, int x, int y, int cx, int cy, int id = 100,
                      const char16_t* text = u"") {
  HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  EXPECT_NE(c, nullptr) << "class not made";
  return c;
}

inline std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(Log().lines);
  return out;
}

// Paints the top-level window and compares its surface with the golden.
inline void ExpectSnapshot(HWND top, const char* suite, const char* name) {
  UpdateWindow(top);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot(suite, name, view);
  EXPECT_TRUE(r.ok()) << r.message;
}

}  // namespace uibars_test
