// The layout check every snapshot runs: clipped texts, controls over one
// another and controls outside their parent are found; a group box over its
// controls and texts that fit are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_metrics.h"
#include "ui_wm_test_util.h"

namespace {

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class UiLayoutFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvLayoutParent", ParentProc);
    ASSERT_TRUE(registered);
    parent = uiwm_test::MakePopup(u"ZvLayoutParent", 0, 0, 300, 200);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND Make(const char16_t* cls, DWORD style, int id, const char16_t* text, int x, int y, int cx, int cy) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(c, nullptr);
    return c;
  }
  // The text's width at the window's font.
  LONG Width(HWND h, const char16_t* text) {
    HDC dc = GetDC(h);
    HGDIOBJ old = nullptr;
    if (HFONT f = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))) old = SelectObject(dc, f);
    SIZE s{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &s);
    if (old) SelectObject(dc, old);
    ReleaseDC(h, dc);
    return s.cx;
  }
  HWND parent = nullptr;
};

TEST_F(UiLayoutFaults, AWellLaidOutWindowHasNone) {
  Make(u"Button", BS_GROUPBOX, 10, u"Group", 5, 5, 200, 80);
  HWND check = Make(u"Button", BS_AUTOCHECKBOX, 11, u"", 15, 25, 10, 16);
  SetWindowTextW(check, u"Short");
  MoveWindow(check, 15, 25, 17 + Width(check, u"Short") + 2, 16, FALSE);
  HWND label = Make(u"Static", SS_LEFT, 12, u"Two words", 15, 45, 10, 38);
  MoveWindow(label, 15, 45, Width(label, u"words"), 38, FALSE);  // wraps to two lines, room for both
  Make(u"Button", BS_PUSHBUTTON, 13, u"", 220, 150, 70, 24);
  Make(u"Static", SS_BITMAP, 15, u"", 220, 40, 60, 60);  // a picture with its label over it
  Make(u"Static", SS_LEFT, 16, u"x", 230, 90, 40, 16);
  Make(u"Static", SS_LEFT, 14, u"hidden text far too wide", 220, 120, 5, 10);
  ShowWindow(GetDlgItem(parent, 14), SW_HIDE);
  const std::vector<std::string> faults = zv::ui::LayoutFaults(parent);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(UiLayoutFaults, ClippedTextsOverlapsAndStraysAreFound) {
  HWND check = Make(u"Button", BS_AUTOCHECKBOX, 21, u"Skip Printing Blank Pages", 5, 5, 60, 16);
  Make(u"Static", SS_LEFTNOWORDWRAP, 22, u"Pages per Sheet", 5, 30, 30, 12);
  Make(u"Static", SS_LEFT, 23, u"Full bleed: trimmed at the paper edge", 5, 50, 60, 10);
  Make(u"Button", BS_PUSHBUTTON, 24, u"OK", 100, 100, 60, 24);
  Make(u"Button", BS_AUTOCHECKBOX, 25, u"x", 120, 110, 60, 16);  // under the OK button
  Make(u"Static", SS_LEFT, 26, u"", 280, 190, 40, 20);           // past the parent's corner
  Make(u"Static", SS_BITMAP, 27, u"", 200, 20, 60, 40);           // a picture with a check box over it
  Make(u"Button", BS_AUTOCHECKBOX, 28, u"", 220, 30, 12, 12);
  const std::vector<std::string> faults = zv::ui::LayoutFaults(parent);
  auto has = [&](const std::string& part) {
    for (const std::string& f : faults)
      if (f.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Button 21 \"Skip Printing Blank Pages\": text needs"));
  EXPECT_TRUE(has("Static 22 \"Pages per Sheet\": text needs"));
  EXPECT_TRUE(has("Static 23 \"Full bleed: trimmed at the paper edge\": text needs"));
  EXPECT_TRUE(has("Button 24 \"OK\" (100,100)-(160,124) and Button 25 \"x\" (120,110)-(180,126): overlap"));
  EXPECT_TRUE(has("Static 26 (280,190)-(320,210): outside"));
  EXPECT_TRUE(has("Static 27 (200,20)-(260,60) and Button 28 (220,30)-(232,42): overlap"));
  EXPECT_EQ(faults.size(), 6u);
  (void)check;
}

// A drop-down list's chosen item is its text: it must fit left of the drop
// button. An item that fits, an empty list and an editable combo box
// (whose edit scrolls) are no fault.
TEST_F(UiLayoutFaults, ADropDownListsChosenItemMustFit) {
  auto list = [&](int id, int y, DWORD type, const char16_t* item) {
    HWND c = Make(u"ComboBox", type | WS_VSCROLL, id, u"", 5, y, 110, 20);
    if (item) {
      SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      SendMessageW(c, CB_SETCURSEL, 0, 0);
    }
    return c;
  };
  list(31, 5, CBS_DROPDOWNLIST, u"Trimmed at the paper edge, then enlarged slightly");
  list(32, 30, CBS_DROPDOWNLIST, u"Letter");
  list(33, 55, CBS_DROPDOWNLIST, nullptr);
  list(34, 80, CBS_DROPDOWN, u"Trimmed at the paper edge, then enlarged slightly");
  HWND fits = list(35, 105, CBS_DROPDOWNLIST, u"");
  // The widest item that fits: the field is the box less its edges, the
  // button and the item's margins.
  RECT rc{};
  GetClientRect(fits, &rc);
  const LONG room = rc.right - GetSystemMetrics(SM_CXVSCROLL) - 7;
  std::u16string text = u"W";
  while (Width(fits, (text + u"W").c_str()) <= room) text += u"W";
  SendMessageW(fits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(fits, CB_SETCURSEL, 0, 0);
  const std::vector<std::string> faults = zv::ui::LayoutFaults(parent);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  ASSERT_EQ(faults.size(), 1u) << all;
  EXPECT_NE(faults[0].find("ComboBox 31 \"Trimmed at the paper edge, then enlarged slightly\": text needs"),
            std::string::npos)
      << faults[0];
}

}  // namespace
