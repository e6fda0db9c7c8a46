// Shared pieces of the dialog manager tests: templates compiled from their
// text form, a probe control whose WM_GETDLGCODE answer is the low word of
// its style, and a pump that hands messages to IsDialogMessage.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description.h"
#include "platform/msgbox.h"
#include "platform/threads.h"
#include "platform/winuser.h"

namespace uidlg_test {

inline std::vector<uint8_t> CompileDialog(const std::string& text, uint16_t id) {
  zv::rescomp::Description d;
  std::string error;
  EXPECT_TRUE(zv::rescomp::ParseDescription(text, "t.zrc", "/", nullptr, &d, &error)) << error;
  for (const auto& r : d.resources)
    if (!r.type.isString && r.type.id == 5 && !r.name.isString && r.name.id == id) return r.data;
  ADD_FAILURE() << "no dialog " << id;
  return {};
}

// What probes were told: "id:MSG" lines.
inline std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

// The probe: WM_GETDLGCODE answers the style's low word; BM_SETSTYLE with 1
// makes it answer DLGC_DEFPUSHBUTTON, else DLGC_UNDEFPUSHBUTTON (when it is
// a push button); BM_CLICK tells the parent BN_CLICKED; BM_SETCHECK and
// BM_GETCHECK keep a state.
inline LRESULT ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  const int id = GetDlgCtrlID(h);
  switch (m) {
    case WM_GETDLGCODE:
      return static_cast<LRESULT>(GetWindowLongPtrW(h, GWL_STYLE) & 0xFFFF);
    case BM_SETSTYLE: {
      LONG_PTR s = GetWindowLongPtrW(h, GWL_STYLE);
      if (s & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        s &= ~static_cast<LONG_PTR>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
        s |= (w & 0xF) == 1 ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
        SetWindowLongPtrW(h, GWL_STYLE, s);
      }
      return 0;
    }
    case BM_CLICK:
      ProbeLog().push_back(std::to_string(id) + ":CLICK");
      SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(h));
      return 0;
    case BM_SETCHECK:
      SetWindowLongPtrW(h, GWLP_USERDATA, static_cast<LONG_PTR>(w));
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtrW(h, GWLP_USERDATA);
    case WM_SETFONT:
      ProbeLog().push_back(std::to_string(id) + ":SETFONT");
      return 0;
    case WM_SETFOCUS:
      ProbeLog().push_back(std::to_string(id) + ":SETFOCUS");
      return 0;
    case EM_SETSEL:
      ProbeLog().push_back(std::to_string(id) + ":SETSEL");
      return 0;
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

inline void RegisterProbe() {
  static bool done = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = u"ZvDlgProbe";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(done);
}

// Hands every queued message to the dialog's keys, as a modeless loop does.
inline void PumpDialog(HWND dlg) {
  MSG m;
  for (int i = 0; i < 10000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) break;
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

// The windows of the calling thread, top-level ones.
inline int ThreadWindowCount() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(), [](HWND, LPARAM p) -> BOOL {
        ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

}  // namespace uidlg_test
