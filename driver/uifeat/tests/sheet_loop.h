// Tests of a tab's sheet procedure against a subclass chain that leads back
// to the sheet: a procedure beneath the tab's own that sends the loop
// message to the sheet again, so that only the tab procedure's nesting bound
// ends the loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/winuser.h"
#include "tabbase/sheet_proc_nesting.h"

namespace tabtest {

struct SheetLoop {
  static constexpr UINT kMessage = WM_APP + 17;
  static inline WNDPROC s_pfnClassProc = nullptr;
  static inline int s_nEntries = 0;

  static LRESULT Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == kMessage) {
      ++s_nEntries;
      return SendMessageW(hWnd, kMessage, wParam, lParam) + 1;
    }
    return CallWindowProcW(s_pfnClassProc, hWnd, uMsg, wParam, lParam);
  }
  // Puts the loop beneath whatever subclasses the sheet later.
  static bool Install(HWND hSheet) {
    s_pfnClassProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    return s_pfnClassProc != nullptr;
  }
  // Sends the loop message twice (the bound counts the nesting, not the
  // messages) and counts the tab's debug lines, which only a process with
  // debug output on writes.
  static void Run(HWND hSheet, const char* pszDebugLine, bool bDebugOn) {
    ASSERT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hSheet, GWLP_WNDPROC)), &Proc)
        << "the tab did not subclass the sheet";
    zv::debug::ScopedCapture capture;
    for (int round = 0; round < 2; ++round) {
      s_nEntries = 0;
      const LRESULT r = SendMessageW(hSheet, kMessage, 0, 0);
      EXPECT_EQ(s_nEntries, tabrules::kMaxSheetProcNesting);
      // The innermost entry answers 0; each loop level above adds one.
      EXPECT_EQ(r, tabrules::kMaxSheetProcNesting);
    }
    const std::vector<std::string> lines = capture.Take();
    const auto n = std::count_if(lines.begin(), lines.end(), [&](const std::string& s) {
      return s.find(pszDebugLine) != std::string::npos;
    });
    EXPECT_EQ(n, bDebugOn ? 2 : 0);
    // Messages outside the loop are still answered.
    EXPECT_EQ(SendMessageW(hSheet, WM_MOVE, 0, 0), 0);
  }
};

}  // namespace tabtest
