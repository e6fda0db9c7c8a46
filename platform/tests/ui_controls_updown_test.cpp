// The up-down control: ranges (the default one runs from 100 down to 0),
// positions in 16 and 32 bits, bases and accelerations; the buddy edit
// box placed, narrowed and kept in step with the position (thousands
// separators, hexadecimal, its text read back); the notification order of
// a click and the parent's refusal; wrapping; arrow keys on the buddy;
// auto-repeat and acceleration on the manual clock; and the looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_updown.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/ui_test.h"
#include "ui_bars_test_util.h"

namespace {

using uibars_test::NotifyName;
using uibars_test::Take;

class UiControlsUpDown : public ::testing::Test {
 protected:
  void SetUp() override { parent = uibars_test::MakeParent(300, 200); }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND Make(DWORD style, int x = 100, int y = 10, int cx = 16, int cy = 22) {
    return uibars_test::MakeChild(parent, UPDOWN_CLASSW, style, x, y, cx, cy, 60);
  }
  static std::string Delta(int pos, int delta) {
    return NotifyName(UDN_DELTAPOS) + "@" + std::to_string(pos) + "+" + std::to_string(delta);
  }
  void LogDeltas(LRESULT answer = 0) {
    uibars_test::Log().onNotify = [answer](NMHDR* hdr) -> LRESULT {
      if (hdr->code == UDN_DELTAPOS) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
        uibars_test::Log().lines.back() = Delta(nm->iPos, nm->iDelta);
        return answer;
      }
      return 0;
    };
  }
  static void ClickArrow(HWND ud, bool up) {
    RECT rc{};
    GetClientRect(ud, &rc);
    const LPARAM at = up ? MAKELPARAM(3, 2) : MAKELPARAM(3, rc.bottom - 2);
    SendMessageW(ud, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(ud, WM_LBUTTONUP, 0, at);
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsUpDown, RangesPositionsBasesAndAccelerations) {
  HWND ud = Make(0);
  // The default range: lower 100, upper 0.
  EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  const struct {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result;
    int posAfter;
  } steps[] = {
      {UDM_SETRANGE, 0, MAKELONG(10, 1), 0, 1},     // clamped into 1..10 when read
      {UDM_SETPOS, 0, MAKELONG(20, 0), 1, 10},      // clamped to the upper end
      {UDM_SETPOS, 0, MAKELONG(5, 0), 10, 5},       // the old position back
      {UDM_SETPOS, 0, MAKELONG(-3, 0), 5, 1},
      {UDM_SETRANGE32, static_cast<WPARAM>(-70000), 70000, 0, 1},
      {UDM_SETPOS32, 0, 65000, 1, 65000},
      {UDM_SETPOS32, 0, -80000, 65000, -70000},
  };
  for (const auto& s : steps) {
    if (s.msg != UDM_SETRANGE) {
      EXPECT_EQ(SendMessageW(ud, s.msg, s.w, s.l), s.result) << s.msg;
    } else {
      SendMessageW(ud, s.msg, s.w, s.l);
      SendMessageW(ud, UDM_SETPOS32, 0, 0);
    }
    BOOL error = TRUE;
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), s.posAfter) << s.msg;
    EXPECT_FALSE(error);
  }
  int lo = 0, hi = 0;
  SendMessageW(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, -70000);
  EXPECT_EQ(hi, 70000);
  // Bases 10 and 16 only; the old one back, 0 for a refused one.
  EXPECT_EQ(SendMessageW(ud, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(SendMessageW(ud, UDM_SETBASE, 8, 0), 0);
  EXPECT_EQ(SendMessageW(ud, UDM_GETBASE, 0, 0), 16);
  // Accelerations: three by default.
  UDACCEL got[4] = {};
  EXPECT_EQ(SendMessageW(ud, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(got)), 3);
  EXPECT_EQ(got[0].nInc, 1u);
  const UDACCEL mine[2] = {{0, 2}, {1, 10}};
  EXPECT_TRUE(SendMessageW(ud, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(mine)));
  EXPECT_EQ(SendMessageW(ud, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(got)), 2);
  EXPECT_EQ(got[1].nInc, 10u);
  EXPECT_FALSE(SendMessageW(ud, UDM_SETACCEL, 0, reinterpret_cast<LPARAM>(mine)));
}

TEST_F(UiControlsUpDown, TheBuddyIsPlacedNarrowedAndKeptInStep) {
  HWND edit = uibars_test::MakeChild(parent, u"Edit", WS_BORDER, 10, 10, 80, 22, 61, u"");
  HWND ud = Make(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
  SendMessageW(ud, UDM_SETRANGE32, 0, 100000);
  EXPECT_EQ(SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(ud, UDM_GETBUDDY, 0, 0)), edit);
  // The buddy loses the control's width; the control stands at its right.
  RECT e = zv::ui::WindowRect(edit), u = zv::ui::WindowRect(ud);
  EXPECT_EQ(e.right - e.left, 80 - 16);
  EXPECT_EQ(u.left, e.right);
  EXPECT_EQ(u.top, e.top);
  EXPECT_EQ(u.bottom - u.top, 22);

  const struct {
    DWORD extraStyle;
    int base;
    int pos;
    const char16_t* text;
  } texts[] = {{0, 10, 1234, u"1,234"}, {0, 10, 99999, u"99,999"}, {UDS_NOTHOUSANDS, 10, 1234, u"1234"},
               {0, 10, 7, u"7"},         {0, 16, 255, u"0xFF"}};
  for (const auto& c : texts) {
    SetWindowLongPtrW(ud, GWL_STYLE, (GetWindowLongPtrW(ud, GWL_STYLE) & ~UDS_NOTHOUSANDS) | c.extraStyle);
    SendMessageW(ud, UDM_SETBASE, static_cast<WPARAM>(c.base), 0);
    SendMessageW(ud, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(zv::ui::Text(edit), c.text) << c.pos;
  }
  SendMessageW(ud, UDM_SETBASE, 10, 0);
  // The position is read back from the buddy's text; a text that is no
  // number in the range is an error (the high word of UDM_GETPOS).
  const struct {
    const char16_t* text;
    int pos;
    bool error;
  } reads[] = {{u"57", 57, false}, {u"12,345", 12345, false}, {u"abc", 12345, true}, {u"200000", 12345, true}};
  for (const auto& r : reads) {
    SetWindowTextW(edit, r.text);
    BOOL error = FALSE;
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), r.pos) << zv::ui::Text(edit).size();
    EXPECT_EQ(error != FALSE, r.error);
    EXPECT_EQ(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)) != 0, r.error);
  }
  // Arrow keys on the buddy step the control and the text.
  SetWindowTextW(edit, u"41");
  SetFocus(edit);
  Take();
  zv::ui::Press(VK_UP);
  EXPECT_EQ(zv::ui::Text(edit), u"42");
  zv::ui::Press(VK_DOWN);
  zv::ui::Press(VK_DOWN);
  EXPECT_EQ(zv::ui::Text(edit), u"40");
  // The edit box's own EN_UPDATE and EN_CHANGE come between.
  std::vector<std::string> seen;
  for (const std::string& line : Take())
    if (line.rfind("cmd:", 0) != 0) seen.push_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{NotifyName(UDN_DELTAPOS), "v:4:42", "v:8:42", NotifyName(UDN_DELTAPOS),
                                              "v:4:41", "v:8:41", NotifyName(UDN_DELTAPOS), "v:4:40", "v:8:40"}));
}

// In a right-to-left parent the buddy is narrowed the same way: the control
// stands at the buddy's logical right, the screen's left of it, and the
// buddy keeps its logical left edge.
TEST_F(UiControlsUpDown, TheBuddyIsPlacedInAMirroredParentToo) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    HWND owner = CreateWindowExW(rtl ? WS_EX_LAYOUTRTL : 0, u"Static", u"", WS_POPUP | WS_VISIBLE, 50, 40, 300, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 22, owner, nullptr,
                                nullptr, nullptr);
    const RECT before = zv::ui::WindowRect(edit);
    HWND ud = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 100, 10,
                              16, 22, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(ud, nullptr);
    const RECT e = zv::ui::WindowRect(edit), u = zv::ui::WindowRect(ud);
    EXPECT_EQ(e.right - e.left, 80 - 16);
    EXPECT_EQ(u.right - u.left, 16);
    EXPECT_EQ(u.top, e.top);
    if (rtl) {
      EXPECT_EQ(e.right, before.right) << "the logical left edge stays";
      EXPECT_EQ(u.right, e.left);
    } else {
      EXPECT_EQ(e.left, before.left);
      EXPECT_EQ(u.left, e.right);
    }
    DestroyWindow(owner);
  }
}

TEST_F(UiControlsUpDown, ClicksAskTheParentThenScroll) {
  HWND ud = Make(0);
  SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(10, 0));
  SendMessageW(ud, UDM_SETPOS, 0, 9);
  LogDeltas();
  ClickArrow(ud, true);
  ClickArrow(ud, true);  // at the upper end: clamped
  ClickArrow(ud, false);
  EXPECT_EQ(Take(), (std::vector<std::string>{Delta(9, 1), "v:4:10", "v:8:10", Delta(10, 1), "v:4:10", "v:8:10",
                                              Delta(10, -1), "v:4:9", "v:8:9"}));
  // A refusal keeps the position and sends no position.
  LogDeltas(1);
  ClickArrow(ud, false);
  EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 9);
  EXPECT_EQ(Take(), (std::vector<std::string>{Delta(9, -1), "v:8:9"}));
  // The default range runs downwards: the up arrow lowers the position.
  HWND inverted = Make(0, 130);
  SendMessageW(inverted, UDM_SETPOS, 0, 50);
  LogDeltas();
  ClickArrow(inverted, true);
  EXPECT_EQ(Take(), (std::vector<std::string>{Delta(50, -1), "v:4:49", "v:8:49"}));
  // UDS_WRAP goes round; UDS_HORZ scrolls horizontally, right is up.
  HWND wrap = Make(UDS_WRAP | UDS_HORZ, 160, 10, 30, 16);
  SendMessageW(wrap, UDM_SETRANGE, 0, MAKELONG(3, 1));
  SendMessageW(wrap, UDM_SETPOS, 0, 3);
  SendMessageW(wrap, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 8));
  SendMessageW(wrap, WM_LBUTTONUP, 0, MAKELPARAM(25, 8));
  SendMessageW(wrap, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 8));
  SendMessageW(wrap, WM_LBUTTONUP, 0, MAKELPARAM(2, 8));
  EXPECT_EQ(Take(), (std::vector<std::string>{Delta(3, 1), "h:4:1", "h:8:1", Delta(1, -1), "h:4:3", "h:8:3"}));
}

// With UDS_SETBUDDYINT every step starts from the number the buddy shows
// now, typed into it or set by its owner; one outside the range steps from
// the nearer end, a text that is no number from the position. A buddy the
// control does not write (its text may be in other units) is not read.
TEST_F(UiControlsUpDown, AStepStartsFromTheBuddysText) {
  const struct {
    DWORD style;
    const char16_t* typed;
    bool up;
    int delta;  // the UDN_DELTAPOS position and delta the parent sees
    int from;
  } cases[] = {
      {UDS_SETBUDDYINT, u"5", true, 1, 5},      {UDS_SETBUDDYINT, u"5", false, -1, 5},
      {UDS_SETBUDDYINT, u"1,000", true, 1, 100}, {UDS_SETBUDDYINT, u"0", false, -1, 1},
      {UDS_SETBUDDYINT, u"abc", true, 1, 2},    {UDS_SETBUDDYINT, u"", false, -1, 2},
      {UDS_SETBUDDYINT | UDS_NOTHOUSANDS, u"42", true, 1, 42}, {0, u"42", true, 1, 2},
      {0, u"25.0", false, -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)) + " style " +
                 std::to_string(c.style));
    HWND edit = uibars_test::MakeChild(parent, u"Edit", WS_BORDER, 10, 10, 80, 22, 61, u"");
    HWND ud = Make(c.style | UDS_ALIGNRIGHT);
    SendMessageW(ud, UDM_SETRANGE32, 1, 100);
    SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(ud, UDM_SETPOS32, 0, 2);
    SetWindowTextW(edit, c.typed);
    LogDeltas();
    Take();
    ClickArrow(ud, c.up);
    // The click gives the buddy the focus first (its EN_SETFOCUS).
    std::string asked;
    for (const std::string& line : Take())
      if (asked.empty() && line.rfind(NotifyName(UDN_DELTAPOS), 0) == 0) asked = line;
    EXPECT_EQ(asked, Delta(c.from, c.delta));
    BOOL error = TRUE;
    const int now = static_cast<int>(SendMessageW(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
    EXPECT_EQ(now, std::clamp(c.from + c.delta, 1, 100));
    EXPECT_FALSE(error);
    // With UDS_SETBUDDYINT the buddy shows where the step went.
    if (c.style & UDS_SETBUDDYINT) {
      const std::string digits = std::to_string(now);
      EXPECT_EQ(zv::ui::Text(edit), std::u16string(digits.begin(), digits.end()));
    }
    DestroyWindow(ud);
    DestroyWindow(edit);
  }
}

TEST_F(UiControlsUpDown, AutoBuddyAndTheParentsMessageOrder) {
  // UDS_AUTOBUDDY takes the window made just before as its buddy.
  HWND edit = uibars_test::MakeChild(parent, u"Edit", WS_BORDER, 10, 10, 80, 22, 61, u"");
  HWND ud = Make(UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNLEFT);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(ud, UDM_GETBUDDY, 0, 0)), edit);
  EXPECT_EQ(zv::ui::WindowRect(ud).left, 10 + zv::ui::ClientRect(parent).left);
  EXPECT_EQ(zv::ui::WindowRect(edit).left, zv::ui::WindowRect(ud).right);
  EXPECT_EQ(zv::ui::Text(edit), u"0");
  // What reaches the parent, in order: the question, the position, the end.
  SendMessageW(ud, UDM_SETRANGE32, 0, 9);
  zv::ui::MessageSpy spy(parent);
  ClickArrow(ud, true);
  std::vector<UINT> seen;
  for (UINT m : spy.TakeNumbers())
    if (m == WM_NOTIFY || m == WM_VSCROLL) seen.push_back(m);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NOTIFY, WM_VSCROLL, WM_VSCROLL}));
  EXPECT_EQ(zv::ui::Text(edit), u"1");
}

TEST_F(UiControlsUpDown, AParentMayEndTheControlWhileItsBuddyChanges) {
  HWND edit = uibars_test::MakeChild(parent, u"Edit", WS_BORDER, 10, 10, 80, 22, 61, u"");
  HWND ud = Make(UDS_SETBUDDYINT | UDS_ALIGNRIGHT);
  SendMessageW(ud, UDM_SETRANGE32, 0, 9);
  SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  uibars_test::Log().onCommand = [&](WPARAM w, LPARAM) {
    if (HIWORD(w) == EN_CHANGE && IsWindow(ud)) DestroyWindow(ud);
  };
  Take();
  ClickArrow(ud, true);
  EXPECT_FALSE(IsWindow(ud));
  EXPECT_EQ(zv::ui::Text(edit), u"1");
  // No position reaches the parent from the ended control (losing the
  // capture as it goes still ends the scroll).
  for (const std::string& line : Take()) EXPECT_NE(line.rfind("v:4:", 0), 0u) << line;
}

TEST_F(UiControlsUpDown, AHeldArrowRepeatsAndSpeedsUpOnTheClock) {
  zv::clock::ScopedManualClock clock;
  HWND ud = Make(0);
  SendMessageW(ud, UDM_SETRANGE32, 0, 1000);
  SendMessageW(ud, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 2));
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1);
  zv::ui::AdvanceClock(490);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1);
  zv::ui::AdvanceClock(10);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 2);
  zv::ui::AdvanceClock(100);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 3);
  // From the second second on, steps of 5 (the default accelerations).
  zv::ui::AdvanceClock(1400);  // at 2000 ms: 14 more repeats, the last one of 5
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 3 + 13 + 5);
  SendMessageW(ud, WM_LBUTTONUP, 0, MAKELPARAM(3, 2));
  const LRESULT released = SendMessageW(ud, UDM_GETPOS32, 0, 0);
  zv::ui::AdvanceClock(1000);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), released);
}

// The arrows drawn on a DC as the window's own paint has them are the
// triangles the DC's polygon fill makes (as on a DC in the advanced
// graphics mode): each kind, size, held arrow and mirrored DCs.
TEST_F(UiControlsUpDown, ArrowsAreThePolygonsTheyStandFor) {
  struct Kind {
    DWORD style;
    int cx, cy;
    bool held;
  };
  const Kind kinds[] = {{0, 16, 22, false}, {0, 17, 23, false}, {0, 15, 30, true}, {UDS_HORZ, 32, 16, false},
                        {UDS_HORZ, 33, 17, true}, {UDS_HORZ, 24, 11, false}};
  for (const Kind& k : kinds) {
    for (DWORD layout : {DWORD{0}, DWORD{LAYOUT_RTL}}) {
      const std::string what = "style " + std::to_string(k.style) + " " + std::to_string(k.cx) + "x" +
                               std::to_string(k.cy) + (k.held ? " held" : "") + " layout " + std::to_string(layout);
      HWND ud = Make(k.style, 4, 4, k.cx, k.cy);
      ASSERT_NE(ud, nullptr);
      if (k.held) SendMessageW(ud, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      std::vector<uint32_t> pixels[2];
      for (int advanced = 0; advanced < 2; ++advanced) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = k.cx;
        bi.bmiHeader.biHeight = -k.cy;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        uint32_t* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        ASSERT_TRUE(dc && bm && bits) << what;
        HGDIOBJ old = SelectObject(dc, bm);
        std::fill(bits, bits + k.cx * k.cy, 0x00123456u);
        if (layout) SetLayout(dc, layout);
        if (advanced) {
          ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE) << what;
        }
        SendMessageW(ud, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        pixels[advanced].assign(bits, bits + k.cx * k.cy);
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
      }
      EXPECT_TRUE(pixels[0] == pixels[1]) << what;
      // Something was painted in the arrows' colour.
      const uint32_t ink = GetSysColor(COLOR_BTNTEXT);
      const uint32_t inkPixel = ((ink & 0xFF) << 16) | (ink & 0xFF00) | ((ink >> 16) & 0xFF);
      EXPECT_GE(std::count(pixels[0].begin(), pixels[0].end(), inkPixel), 6) << what;
      if (k.held) SendMessageW(ud, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
      DestroyWindow(ud);
    }
  }
}

TEST_F(UiControlsUpDown, TheLookOfEachKind) {
  DestroyWindow(parent);
  parent = uibars_test::MakeParent(140, 40);
  HWND edit = uibars_test::MakeChild(parent, u"Edit", WS_BORDER, 4, 4, 60, 22, 61, u"");
  HWND ud = uibars_test::MakeChild(parent, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 22, 60);
  SendMessageW(ud, UDM_SETRANGE32, 0, 5000);
  SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(ud, UDM_SETPOS32, 0, 2500);
  HWND horz = uibars_test::MakeChild(parent, UPDOWN_CLASSW, UDS_HORZ, 80, 8, 32, 16, 62);
  SendMessageW(horz, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(28, 8));  // held: pushed look
  HWND off = uibars_test::MakeChild(parent, UPDOWN_CLASSW, 0, 118, 4, 16, 22, 63);
  EnableWindow(off, FALSE);
  uibars_test::ExpectSnapshot(parent, "controls_updown", "kinds");
  SendMessageW(horz, WM_LBUTTONUP, 0, MAKELPARAM(28, 8));
  DestroyWindow(parent);
  parent = nullptr;
}

}  // namespace
