// The Publishing page's tab settings button opens the index-tab settings
// dialog on the page's tab data: a tab added there is the page's after OK.
#include <cstring>
#include <string>

#include "framework/tab_print.h"
#include "modal_script.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"
#include "publishing/tests/pub_fixture.h"
#include "uifeat/index_tab_dialogs.h"

namespace {

using namespace publishing;
using pubtest::World;

// The modal script is queued before the click on the settings button, because it has to work the
// dialog while that click is still being handled. Inside it a tab is added, its page and text are
// typed, and OK closes the dialog. The page's own tab list is then read back.
TEST(PublishingIndexTabs, TheTabSettingsButtonEditsThePagesTabs) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kTabButton);
  ASSERT_EQ(w.Main()->TabPrintSettings.bTabInsert, 1);
  zvtest::ModalScript script;
  bool opened = false;
  script.Then([&](HWND h) {
    zv::ui::PumpUntilIdle();
    opened = zv::ui::Text(h) == u"Tab Settings";
    zv::ui::Click(GetDlgItem(h, CTabPrintSettingsDlg::kAdd));
    zv::ui::PumpUntilIdle();
    HWND pages = GetDlgItem(h, CTabPrintSettingsDlg::kPages);
    zv::ui::Click(pages);
    // Page 5 has to come back as wPage 5 of the single tab, and Intro as its first line.
    zv::ui::Type(u"5");
    zv::ui::Click(GetDlgItem(h, CTabPrintSettingsDlg::kText));
    zv::ui::Type(u"Intro");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  w.Click(kTabSettings);
  // Nothing pending means the dialog really came up and the queued step ran.
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(opened);
  CTabPrint* tabs = w.tab->TabPrint();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetTabCount(), 1);
  EXPECT_EQ(tabs->GetTab(0)->wPage, 5);
  EXPECT_EQ(tabs->GetTab(0)->bPrint, 1);
  EXPECT_EQ(std::u16string(tabs->GetTab(0)->szLine[0]), u"Intro");
}

}  // namespace
