// The test driver's actions on bars and strips: a tab clicked and hovered,
// an up-down stepped, a trackbar dragged and the tooltip shown read after
// the clock moved on, each checked against the control's own state.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/commctrl_tab.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_trackbar.h"
#include "platform/commctrl_updown.h"
#include "platform/ui_test.h"
#include "ui_bars_test_util.h"

namespace {

using uibars_test::NotifyName;
using uibars_test::Take;

TEST(UiControlsBarsDriver, ActsOnTabsUpDownsTrackbarsAndReadsTooltips) {
  // Time moves only when the test moves it, so the tooltip's delay can't run out by itself.
  zv::clock::ScopedManualClock clock;
  HWND parent = uibars_test::MakeParent(320, 240);
  SetActiveWindow(parent);
  HWND tab = uibars_test::MakeChild(parent, WC_TABCONTROLW, 0, 0, 0, 300, 100, 1);
  for (const char16_t* text : {u"One", u"Two", u"Three"}) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(text);
    // An index past the end appends, so the tabs keep the order of the list.
    SendMessageW(tab, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&it));
  }
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                             nullptr, nullptr, nullptr);
  RECT item{};
  SendMessageW(tab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // The tooltip then watches the strip's mouse messages itself, and nobody has to relay them.
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = tab;
  ti.uId = 2;
  ti.rect = item;
  ti.lpszText = const_cast<LPWSTR>(u"The third page");
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  // Drops the notifications from the setup.
  Take();
  EXPECT_TRUE(zv::ui::ClickTab(tab, 1));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  // The selection changes before the click is reported.
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TCN_SELCHANGING), NotifyName(TCN_SELCHANGE),
                                              NotifyName(NM_CLICK)}));
  // There are three tabs, so index 5 names none.
  EXPECT_FALSE(zv::ui::ClickTab(tab, 5));
  zv::ui::ShownTooltip shown;
  EXPECT_TRUE(zv::ui::HoverTab(tab, 2));
  // The pointer rests on the tab, but no time has passed.
  EXPECT_FALSE(zv::ui::ReadTooltip(&shown));
  // The double-click time is a tooltip's default delay before it shows.
  zv::ui::AdvanceClock(GetDoubleClickTime());
  ASSERT_TRUE(zv::ui::ReadTooltip(&shown));
  EXPECT_EQ(shown.tooltip, tip);
  EXPECT_EQ(shown.text, u"The third page");
  EXPECT_FALSE(shown.balloon);
  EXPECT_GT(shown.rect.right, shown.rect.left);

  HWND edit = uibars_test::MakeChild(parent, u"Edit", WS_BORDER, 10, 110, 60, 22, 2, u"");
  HWND ud = uibars_test::MakeChild(parent, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 22, 3);
  // The low word is the upper limit: 0 to 10.
  SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(10, 0));
  SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  // Three steps up from 0 give 3; the step back below gives 2, written into the buddy.
  zv::ui::StepUpDown(ud, 3);
  EXPECT_EQ(zv::ui::Text(edit), u"3");
  zv::ui::StepUpDown(ud, -1);
  EXPECT_EQ(zv::ui::Text(edit), u"2");

  HWND tb = uibars_test::MakeChild(parent, TRACKBAR_CLASSW, 0, 10, 150, 200, 32, 4);
  // Here the low word is the minimum, the reverse of the up-down's range.
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 50));
  zv::ui::DragTrackbar(tb, 30);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 30);
  zv::ui::DragTrackbar(tb, 0);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 0);
  DestroyWindow(tip);
  DestroyWindow(parent);
}

}  // namespace
