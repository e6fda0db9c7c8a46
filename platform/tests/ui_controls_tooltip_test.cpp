// The tooltip control: tools by window and by rectangle, the record sizes
// accepted, texts given, loaded and asked for (TTN_GETDISPINFO in the
// parent's form), the delays on the manual clock (shown after the initial
// delay, hidden after autopop, the reshow delay between tools), tracked
// tips, the settings messages, and golden pictures of a plain tip and of a
// balloon with title and icon.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_tooltip.h"
#include "platform/ui_test.h"
#include "ui_bars_test_util.h"
#include "ui_wm_test_util.h"

namespace {

using uibars_test::NotifyName;
using uibars_test::Take;

// Holds an active parent with two buttons as tools and at most one tooltip at a time. MakeTip
// overwrites the handle without destroying the old window, so a test that needs a second tooltip
// destroys the first one itself.
class UiControlsTooltip : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = uibars_test::MakeParent(300, 200);
    SetActiveWindow(parent);
    button = uibars_test::MakeChild(parent, u"Button", 0, 20, 20, 80, 24, 7, u"Print");
    other = uibars_test::MakeChild(parent, u"Button", 0, 150, 20, 80, 24, 8, u"Other");
  }
  void TearDown() override {
    // The tip is a popup owned by the parent and would be destroyed along with it, so it goes
    // first, while its handle is still valid.
    if (tip) DestroyWindow(tip);
    if (parent) DestroyWindow(parent);
    zv::ui::PumpUntilIdle();
  }
  HWND MakeTip(DWORD style) {
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(tip, nullptr);
    return tip;
  }
  // Registers a whole window as a tool, with its handle as the id. TTF_SUBCLASS makes the tooltip
  // watch that window's mouse messages itself, so the tests need not relay them, and the parent in
  // hwnd is the one that gets the notifications.
  LRESULT AddWindowTool(HWND window, const char16_t* text, UINT flags = TTF_IDISHWND | TTF_SUBCLASS) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = flags;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(window);
    ti.lpszText = const_cast<LPWSTR>(text);
    return SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  static zv::controls::ShownTip Shown(HWND tooltip) {
    zv::controls::ShownTip s;
    // The result is dropped, so a test that must know whether a tip is up asks TooltipShown
    // itself.
    zv::controls::TooltipShown(tooltip, &s);
    return s;
  }
  HWND parent = nullptr, button = nullptr, other = nullptr, tip = nullptr;
};

TEST_F(UiControlsTooltip, RecordSizesTextsAndSettings) {
  MakeTip(TTS_ALWAYSTIP);
  // Each older record size is taken; a smaller one is refused.
  const struct {
    // The size stands for the version of the record and tells the control how many of its fields
    // it may read.
    UINT cbSize;
    LRESULT added;
    LPARAM param;  // read back (lParam only from the second size up)
  } sizes[] = {{TTTOOLINFOW_V1_SIZE, TRUE, 0}, {TTTOOLINFOW_V2_SIZE, TRUE, 42}, {sizeof(TOOLINFOW), TRUE, 42},
               {TTTOOLINFOW_V1_SIZE - 8, FALSE, 0}};
  // Each row uses its own id, so the accepted tools end up as 1, 2 and 3 and stay apart for the
  // checks further down.
  UINT_PTR id = 1;
  for (const auto& s : sizes) {
    TOOLINFOW ti{};
    ti.cbSize = s.cbSize;
    ti.hwnd = parent;
    ti.uId = id;
    ti.rect = RECT{0, 0, 10, 10};
    ti.lpszText = const_cast<LPWSTR>(u"Tool text");
    // Set for each size, but the first record form ends before this field, so there the control
    // must not read it and gives back 0.
    ti.lParam = 42;
    EXPECT_EQ(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)), s.added) << s.cbSize;
    if (s.added) {
      TOOLINFOW got{};
      // Reading back uses the full record whatever size the tool was added with, so that lParam
      // can be seen for the shortest form too.
      got.cbSize = sizeof(got);
      got.hwnd = parent;
      got.uId = id;
      char16_t buf[80] = {};
      got.lpszText = buf;
      EXPECT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&got)));
      EXPECT_EQ(got.lParam, s.param) << s.cbSize;
      EXPECT_EQ(std::u16string(buf), u"Tool text");
    }
    ++id;
  }
  // Four rows, of which the last was refused.
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3);

  // TTM_UPDATETIPTEXT, TTM_GETTEXT (with the buffer's size), the A forms.
  TOOLINFOA ta{};
  ta.cbSize = sizeof(ta);
  ta.hwnd = parent;
  // Tool 2 is changed through the ANSI message and read through the wide one, which shows that
  // both forms reach the same stored text.
  ta.uId = 2;
  ta.lpszText = const_cast<char*>("Paper size");
  SendMessageW(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ta));
  TOOLINFOW tw{};
  tw.cbSize = sizeof(tw);
  tw.hwnd = parent;
  tw.uId = 2;
  // Room for five characters and the null, so "Paper size" is cut to "Paper".
  char16_t small[6] = {};
  tw.lpszText = small;
  SendMessageW(tip, TTM_GETTEXTW, 6, reinterpret_cast<LPARAM>(&tw));
  EXPECT_EQ(std::u16string(small), u"Paper");
  // A tool is found by its hwnd and uId together; the text pointer still in the record plays no
  // part.
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tw));
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

  // TTM_SETTOOLINFO replaces a tool; TTM_NEWTOOLRECT moves its rectangle.
  TOOLINFOW si{};
  si.cbSize = sizeof(si);
  si.hwnd = parent;
  si.uId = 1;
  si.rect = RECT{5, 5, 20, 20};
  si.lpszText = const_cast<LPWSTR>(u"Replaced");
  // Tool 1 was added in the form without lParam, so reading 7 back later proves that the whole
  // record was replaced.
  si.lParam = 7;
  SendMessageW(tip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&si));
  // The same record is sent again with another rectangle. The text and lParam checked below must
  // survive this message, which changes the rectangle alone.
  si.rect = RECT{30, 30, 60, 60};
  SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&si));
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = parent;
  info.uId = 1;
  char16_t text[80] = {};
  info.lpszText = text;
  ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(std::u16string(text), u"Replaced");
  EXPECT_EQ(info.lParam, 7);
  EXPECT_EQ(info.rect.left, 30);
  EXPECT_EQ(info.rect.bottom, 60);
  // No tool has this id, and the query has to fail rather than return the last tool found.
  info.uId = 99;
  EXPECT_FALSE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  // TTM_WINDOWFROMPOINT: the window under a screen point.
  POINT over{zv::ui::WindowRect(button).left + 3, zv::ui::WindowRect(button).top + 3};
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(tip, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&over))),
            button);

  // Settings: each setter and its getter.
  EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 200), -1);
  // The setter returns the width it replaces. The -1 from the first call stands for no limit,
  // which is the starting state.
  EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 150), 200);
  EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 150);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0)), GetSysColor(COLOR_INFOBK));
  // These two messages carry the colour in wParam, not in lParam.
  SendMessageW(tip, TTM_SETTIPBKCOLOR, RGB(1, 2, 3), 0);
  SendMessageW(tip, TTM_SETTIPTEXTCOLOR, RGB(4, 5, 6), 0);
  EXPECT_EQ(SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
  EXPECT_EQ(SendMessageW(tip, TTM_GETTIPTEXTCOLOR, 0, 0), static_cast<LRESULT>(RGB(4, 5, 6)));
  RECT margin{1, 2, 3, 4}, back{};
  SendMessageW(tip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
  SendMessageW(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&back));
  // A RECT is four LONGs without padding, so comparing the bytes compares the fields.
  EXPECT_EQ(std::memcmp(&margin, &back, sizeof(RECT)), 0);

  // Delays: by default from the double-click time (initial, ten times for
  // autopop, a fifth for reshow); TTDT_AUTOMATIC sets all three from one.
  const UINT dct = GetDoubleClickTime();
  // The rows run in order and each one starts from the delays left by the row before. An automatic
  // 300 gives 300, 3000 and 60; setting the initial delay to 50 then leaves 3000 and 60 as they
  // are. The last row shows that -1 brings back the default for the initial delay alone.
  const struct {
    WPARAM set;
    int value;
    LRESULT initial, autopop, reshow;
  } delays[] = {
      {TTDT_AUTOMATIC, -1, dct, dct * 10, dct / 5},
      {TTDT_AUTOMATIC, 300, 300, 3000, 60},
      {TTDT_INITIAL, 50, 50, 3000, 60},
      {TTDT_AUTOPOP, 700, 50, 700, 60},
      {TTDT_RESHOW, 10, 50, 700, 10},
      {TTDT_INITIAL, -1, dct, 700, 10},
  };
  for (const auto& d : delays) {
    // MAKELPARAM keeps the low 16 bits, so -1 travels as 65535 in the low word. The control has to
    // read that word as a signed number for -1 to mean the default.
    SendMessageW(tip, TTM_SETDELAYTIME, d.set, MAKELPARAM(d.value, 0));
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), d.initial) << d.set << " " << d.value;
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), d.autopop) << d.set << " " << d.value;
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), d.reshow) << d.set << " " << d.value;
  }
}

TEST_F(UiControlsTooltip, TheDelaysRunOnTheClock) {
  zv::clock::ScopedManualClock clock;
  MakeTip(TTS_ALWAYSTIP);
  ASSERT_TRUE(AddWindowTool(button, u"Prints the page"));
  ASSERT_TRUE(AddWindowTool(other, u"Something else"));
  // Fixed values free the steps below from the system's double-click time. They differ from each
  // other, so each check can tell which delay was used.
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 400);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 100);
  Take();
  zv::ui::Hover(button, POINT{10, 10});
  // Ten milliseconds short of the 400 set above; the next step of 10 reaches the delay exactly.
  zv::ui::AdvanceClock(390);
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  zv::ui::AdvanceClock(10);
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  zv::controls::ShownTip s = Shown(tip);
  EXPECT_EQ(s.text, u"Prints the page");
  // For a tool registered with TTF_IDISHWND the id is the window handle.
  EXPECT_EQ(s.toolId, reinterpret_cast<UINT_PTR>(button));
  EXPECT_EQ(zv::controls::ShownTooltips(), std::vector<HWND>{tip});
  // Below the pointer.
  POINT cursor{};
  GetCursorPos(&cursor);
  // The tip's left edge is on the pointer, but how far below it the tip starts is left open.
  EXPECT_EQ(s.rect.left, cursor.x);
  EXPECT_GT(s.rect.top, cursor.y);
  EXPECT_TRUE(IsWindowVisible(tip));
  // Holds for a tip without a parent and for one that is its own root window; either way it is not
  // a child clipped by the parent.
  EXPECT_EQ(GetParent(tip) == nullptr || GetAncestor(tip, GA_ROOT) == tip, true);
  // Exactly one notification since the log was cleared, so the hover and the waiting time before
  // the tip sent nothing.
  EXPECT_EQ(Take(), std::vector<std::string>{NotifyName(TTN_SHOW)});
  // Moving within the tool keeps it; autopop hides it.
  zv::ui::Hover(button, POINT{12, 11});
  // With the 10 that follow, this makes up the autopop delay of 3000.
  zv::ui::AdvanceClock(2990);
  EXPECT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  zv::ui::AdvanceClock(10);
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(Take(), std::vector<std::string>{NotifyName(TTN_POP)});

  // Another tool while a tip shows: the reshow delay.
  zv::ui::Hover(button, POINT{20, 10});
  // No tip is up at this point, so the change from one tool to the other still needs the initial
  // delay of 400.
  zv::ui::Hover(other, POINT{10, 10});
  zv::ui::AdvanceClock(400);
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  EXPECT_EQ(Shown(tip).text, u"Something else");
  zv::ui::Hover(button, POINT{10, 10});
  // Leaving the tool hides its tip at once; the new one has to wait for its delay.
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  // A wait of 100 is enough here, a quarter of the initial delay, because a tip was showing when
  // the pointer changed tools.
  zv::ui::AdvanceClock(100);
  EXPECT_EQ(Shown(tip).text, u"Prints the page");
  // A click hides it; inactive tooltips show nothing.
  zv::ui::Click(button, POINT{10, 10});
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  zv::ui::Hover(other, POINT{5, 5});
  // Far longer than the initial delay, so it is the deactivation that holds the tip back.
  zv::ui::AdvanceClock(1000);
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
}

// A parent whose notifications come in the ANSI form.
LRESULT AnsiParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The answer to this message decides whether the control sends the parent the A or the W form of
  // its notifications.
  if (m == WM_NOTIFYFORMAT) return NFR_ANSI;
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    // Writes to the log that Take reads, so the tests can check the order for this window as for
    // the usual parent.
    uibars_test::Log().lines.push_back(NotifyName(hdr->code));
    if (hdr->code == TTN_GETDISPINFOA) {
      auto* di = reinterpret_cast<NMTTDISPINFOA*>(hdr);
      // Thirteen characters and the null, well within the 80 of szText.
      std::strcpy(di->szText, "Asked in ANSI");
    }
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

TEST_F(UiControlsTooltip, CallbackTextsAreAskedInTheParentsForm) {
  zv::clock::ScopedManualClock clock;
  MakeTip(TTS_ALWAYSTIP);
  int asked = 0;
  // Counts the questions and gives a different answer to the first one, so the text of a tip tells
  // which answer it came from. The record must carry the tool's own id and lParam.
  uibars_test::Log().onNotify = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code == TTN_GETDISPINFOW) {
      auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
      EXPECT_EQ(di->hdr.idFrom, reinterpret_cast<UINT_PTR>(button));
      EXPECT_EQ(di->hdr.hwndFrom, tip);
      EXPECT_EQ(di->lParam, 9);
      ++asked;
      std::u16string text = u"Asked " + std::u16string(asked == 1 ? u"once" : u"again");
      text.copy(di->szText, text.size());
      // The flag tells the control to store this answer as the tool's text, after which it has no
      // reason to ask again.
      if (asked == 2) di->uFlags |= TTF_DI_SETITEM;
    }
    return 0;
  };
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  // A marker value in place of a text: the control asks the parent when it needs the text.
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  ti.lParam = 9;
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  // The first tip shows the first answer, which is not kept. The second asks again and keeps the
  // answer, and the third shows the kept text without asking.
  const std::u16string want[] = {u"Asked once", u"Asked again", u"Asked again"};
  for (const std::u16string& w : want) {
    zv::ui::Hover(button, POINT{10, 10});
    zv::ui::AdvanceClock(GetDoubleClickTime());
    EXPECT_EQ(Shown(tip).text, w);
    SendMessageW(tip, TTM_POP, 0, 0);
    // Takes the pointer off the button, so that the next round enters the tool afresh and starts a
    // new delay.
    zv::ui::Hover(parent, POINT{280, 180});
  }
  // TTF_DI_SETITEM kept the second answer: asked twice only.
  EXPECT_EQ(asked, 2);

  // An ANSI parent is asked with TTN_GETDISPINFOA.
  static bool registered = uiwm_test::RegisterPlainClass(u"ZvBarsAnsiParent", AnsiParentProc);
  // The static above registers the window class once per process, as a second registration under
  // the same name would fail.
  ASSERT_TRUE(registered);
  HWND ansi = CreateWindowExW(0, u"ZvBarsAnsiParent", u"", WS_CHILD | WS_VISIBLE, 0, 100, 100, 50, parent, nullptr,
                              nullptr, nullptr);
  TOOLINFOA ta{};
  ta.cbSize = sizeof(ta);
  // Without TTF_IDISHWND the id is a plain number and the rectangle below marks the tool within
  // the client area of its window.
  ta.uFlags = TTF_SUBCLASS;
  ta.hwnd = ansi;
  ta.uId = 5;
  // Covers the left half of a window 100 wide, which leaves room to hover beside the tool but
  // still inside the window.
  ta.rect = RECT{0, 0, 50, 50};
  ta.lpszText = LPSTR_TEXTCALLBACKA;
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ta)));
  Take();
  zv::ui::Hover(ansi, POINT{10, 10});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  EXPECT_EQ(Shown(tip).text, u"Asked in ANSI");
  // The text is asked for before the tip is shown, and once.
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TTN_GETDISPINFOA), NotifyName(TTN_SHOW)}));
  // Outside the tool's rectangle: no tip.
  SendMessageW(tip, TTM_POP, 0, 0);
  // At x = 70 the pointer is inside the window but right of the tool, which ends at 50.
  zv::ui::Hover(ansi, POINT{70, 10});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
}

TEST_F(UiControlsTooltip, TrackedTipsShowAtOnceWhereTheyAreTold) {
  zv::clock::ScopedManualClock clock;
  MakeTip(0);
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // TTF_TRACK leaves showing and placing to the program, and TTF_ABSOLUTE puts the tip exactly at
  // the point given instead of near it.
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = parent;
  ti.uId = 3;
  ti.lpszText = const_cast<LPWSTR>(u"Tracked");
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  // The position is set before the tip is activated, so that it first appears in the right place.
  // The low word is x and the high word y, both in screen coordinates.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 80));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  // The clock has not moved since the tool was added, so no delay is involved.
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  EXPECT_EQ(Shown(tip).rect.left, 100);
  EXPECT_EQ(Shown(tip).rect.top, 80);
  // A new position moves the tip while it is showing; it need not be activated again.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(120, 90));
  EXPECT_EQ(Shown(tip).rect.left, 120);
  // No autopop for a tracked tip.
  zv::ui::AdvanceClock(60000, 1000);
  EXPECT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  // The record names the tool to stop tracking, so it has to carry the same hwnd and uId as
  // before.
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
}

TEST_F(UiControlsTooltip, CentredTipsAndTheActiveWindowRule) {
  zv::clock::ScopedManualClock clock;
  // TTF_CENTERTIP: centred below the tool, whatever the pointer.
  MakeTip(TTS_ALWAYSTIP);
  ASSERT_TRUE(AddWindowTool(button, u"Centred", TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP));
  // Well left of the middle of a button 80 wide, so a tip placed by the pointer would not pass the
  // check for the centre.
  zv::ui::Hover(button, POINT{5, 5});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  const RECT tool = zv::ui::WindowRect(button), r = Shown(tip).rect;
  // Halving whole numbers may lose half a pixel on either side, hence the tolerance of 1.
  EXPECT_NEAR((r.left + r.right) / 2, (tool.left + tool.right) / 2, 1);
  EXPECT_EQ(r.top, tool.bottom);
  DestroyWindow(tip);

  // Without TTS_ALWAYSTIP a tip shows only while the tool's window is active.
  MakeTip(0);
  ASSERT_TRUE(AddWindowTool(other, u"Only when active"));
  HWND elsewhere = CreateWindowExW(0, u"ZvBarsParent", u"q", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50, nullptr, nullptr,
                                   nullptr, nullptr);
  // Activating another top-level window makes the parent inactive, though the pointer can still
  // move over its buttons.
  SetActiveWindow(elsewhere);
  zv::ui::Hover(other, POINT{5, 5});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  SetActiveWindow(parent);
  // The pointer moves again, to another point, so that a new delay starts now that the parent is
  // active.
  zv::ui::Hover(other, POINT{6, 6});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  EXPECT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  DestroyWindow(elsewhere);
}

TEST_F(UiControlsTooltip, PrefixesAndTabsUnlessNoPrefix) {
  zv::clock::ScopedManualClock clock;
  // By default a single & is dropped, && becomes one &, and the text is cut at the tab, so the
  // shortcut after it is not shown. With TTS_NOPREFIX the text stays as given.
  const struct {
    DWORD style;
    const char16_t* text;
    const char16_t* shown;
  } cases[] = {{0, u"&Print\tCtrl+P", u"Print"},
               {0, u"Black && white", u"Black & white"},
               {TTS_NOPREFIX, u"&Print\tCtrl+P", u"&Print\tCtrl+P"}};
  for (const auto& c : cases) {
    MakeTip(TTS_ALWAYSTIP | c.style);
    ASSERT_TRUE(AddWindowTool(button, c.text));
    zv::ui::Hover(button, POINT{10, 10});
    zv::ui::AdvanceClock(GetDoubleClickTime());
    EXPECT_EQ(Shown(tip).text, c.shown);
    DestroyWindow(tip);
    // Cleared because the loop may end here, and TearDown destroys whatever handle it finds.
    tip = nullptr;
    // Moves the pointer away, so that hovering the button in the next round counts as entering it.
    zv::ui::Hover(parent, POINT{290, 190});
  }
}

TEST_F(UiControlsTooltip, PopupShowsAtOnceAndPopHides) {
  zv::clock::ScopedManualClock clock;
  MakeTip(TTS_ALWAYSTIP);
  ASSERT_TRUE(AddWindowTool(button, u"At once"));
  zv::ui::Hover(button, POINT{10, 10});
  // The hover has started the delay but no time has passed, so the tip that follows is due to
  // TTM_POPUP alone.
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  SendMessageW(tip, TTM_POPUP, 0, 0);
  EXPECT_EQ(Shown(tip).text, u"At once");
  SendMessageW(tip, TTM_POP, 0, 0);
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  // Popped, the pending delay is gone too.
  zv::ui::AdvanceClock(GetDoubleClickTime() * 2);
  // The pointer still rests on the button, yet twice the default delay brings nothing up.
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  // Removing the shown tool hides its tip.
  zv::ui::Hover(button, POINT{12, 12});
  SendMessageW(tip, TTM_POPUP, 0, 0);
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  // Only the fields that identify the tool are filled in; deleting needs neither a text nor a
  // rectangle.
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(zv::controls::TooltipShown(tip, nullptr));
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(UiControlsTooltip, TheLookOfAPlainTipAndABalloon) {
  zv::clock::ScopedManualClock clock;
  // A named font of fixed size keeps the golden pictures from depending on the default one. It is
  // shared by both tooltips and deleted after the second is gone.
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  MakeTip(TTS_ALWAYSTIP);
  SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ASSERT_TRUE(AddWindowTool(button, u"Prints the page"));
  zv::ui::Hover(button, POINT{10, 10});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  // Takes the tooltip window by itself, without the parent beneath it.
  uibars_test::ExpectSnapshot(tip, "controls_tooltip", "plain");
  DestroyWindow(tip);

  MakeTip(TTS_ALWAYSTIP | TTS_BALLOON);
  SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The limit makes the long text below wrap onto several lines, which a tip without a width limit
  // would not do.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 140);
  EXPECT_TRUE(SendMessageW(tip, TTM_SETTITLEW, TTI_WARNING, reinterpret_cast<LPARAM>(u"Check the value")));
  // Centring fixes the balloon's place by the tool rather than by the pointer.
  ASSERT_TRUE(AddWindowTool(other, u"The number of copies must lie between 1 and 999.",
                            TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP));
  zv::ui::Hover(other, POINT{10, 10});
  zv::ui::AdvanceClock(GetDoubleClickTime());
  ASSERT_TRUE(zv::controls::TooltipShown(tip, nullptr));
  zv::controls::ShownTip s = Shown(tip);
  EXPECT_TRUE(s.balloon);
  EXPECT_EQ(s.title, u"Check the value");
  EXPECT_EQ(s.icon, TTI_WARNING);
  // The limit of 140 is for the text; up to 40 more is allowed for what surrounds it.
  EXPECT_LE(s.rect.right - s.rect.left, 140 + 40);
  uibars_test::ExpectSnapshot(tip, "controls_tooltip", "balloon");
  DestroyWindow(tip);
  tip = nullptr;
  DeleteObject(font);
}

}  // namespace
