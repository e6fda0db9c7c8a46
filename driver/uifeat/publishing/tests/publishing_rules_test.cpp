// The section rules and the defaults of the Publishing page: faces without
// duplex, the tab toggle's restore of pages per sheet, the comparison with
// the default DEVMODE and the confirmation of the restore.
#include <cstring>

#include "framework/ui/dialog_helpers.h"
#include "platform/msgbox.h"
#include "framework/tab_print.h"
#include "publishing/tests/pub_fixture.h"
#include "uifeat/index_tab_dialogs.h"

namespace {

using namespace publishing;
using pubtest::World;

TEST(PublishingSections, FacesWithoutDuplexAndWithIt) {
  struct Case {
    bool duplex;
    bool insideEnabled;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.duplex);
    World w;
    if (c.duplex) w.Main()->Duplex.wFlags |= 1;
    w.Main()->Cover.dwFlags = 1 | 4;              // front and back covers
    w.Main()->Cover.dwPrintSides = 0xFu << 2;     // every face
    // From a tray (a media choice without a two-sided record would lock
    // the second sides).
    w.Main()->Cover.wSource = static_cast<WORD>((14u << 1) | 1u);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Enabled(kFrontInside), c.insideEnabled);
    EXPECT_EQ(w.Enabled(kBackOutside), c.insideEnabled);
    EXPECT_EQ(w.Checked(kFrontInside), c.insideEnabled);
    EXPECT_TRUE(w.Enabled(kFrontOutside));
    EXPECT_TRUE(w.Enabled(kBackInside));
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ((w.Main()->Cover.dwPrintSides >> 3) & 1u, c.duplex ? 1u : 0u);
  }
}

TEST(PublishingSections, TabOffWithCoverOnAndInsertOffRestoresPagesPerSheet) {
  World w;
  w.Main()->Nup.wPagesPerSheet = 2;
  ASSERT_TRUE(w.Open());
  w.Click(kCoverButton);
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 1);
  w.Click(kTabButton);
  ASSERT_EQ(w.Main()->TabPrintSettings.bTabInsert, 1);
  w.Click(kTabButton);
  EXPECT_EQ(w.Main()->TabPrintSettings.bTabInsert, 0);
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 2);
}

TEST(PublishingSections, FinishingSwitchesTheTabInsertOff) {
  World w;
  w.Main()->TabPrintSettings.bTabInsert = 1;
  w.Main()->dwFold2 = 1u << 1;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->SectionOff(Section::kTab));
  EXPECT_FALSE(w.Enabled(kTabKind));
}

TEST(PublishingSections, NoIndexTabsMovesTheChapterSectionUp) {
  World with, without;
  without.pd.SetHeaderBit(214, 19, false);
  ASSERT_TRUE(with.Open());
  ASSERT_TRUE(without.Open());
  RECT a{}, b{};
  zv::ui::GetDlgItemClientRect(with.Page(), kChapterPages, &a);
  zv::ui::GetDlgItemClientRect(without.Page(), kChapterPages, &b);
  EXPECT_EQ(a.top - b.top, 120);
  EXPECT_FALSE(without.Visible(kTabPicture));
}

TEST(PublishingDefaults, SourcesLeftOutWithTheSetupBitAndTheRestoreConfirmed) {
  World w;
  w.pd.KeepDefaultDevMode();
  w.Main()->Cover.wSource = static_cast<WORD>((14u << 1) | 1u);
  w.pd.setup.sAdminFlags.dwFlags |= 1u;  // source and media choices not compared
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->IsPublishingDefault());
  w.pd.setup.sAdminFlags.dwFlags &= ~1u;
  EXPECT_FALSE(w.tab->IsPublishingDefault());
  // A changed insert flag: the restore asks first; cancel keeps it.
  w.Click(kInsertButton);
  ASSERT_NE(w.Main()->Insert.dwFlags & 1u, 0u);
  zv::msgbox::Clear();
  zv::msgbox::ScriptAnswers({IDCANCEL});
  w.Click(kDefaultButton);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, u"Restore the default settings of this page?");
  EXPECT_NE(w.Main()->Insert.dwFlags & 1u, 0u);
  zv::msgbox::ScriptAnswers({IDOK});
  w.Click(kDefaultButton);
  EXPECT_EQ(w.Main()->Insert.dwFlags & 1u, 0u);
  EXPECT_FALSE(w.tab->DiffersFromDefault());
  EXPECT_FALSE(w.Enabled(kDefaultButton));
}

TEST(PublishingDefaults, ALockedPageWithTheDefaultButtonDropsItsOptions) {
  // A read-only user whose sheet offers the restore-defaults button: the
  // page counts as editable, and the lock clears the options (kept).
  World w;
  w.pd.bWrite = false;
  w.manager.bPageMode = 1;
  w.Main()->Insert.dwFlags = 1;
  w.Main()->wInsertPages[0] = 5;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->IsEditable());
  EXPECT_EQ(w.Main()->Insert.dwFlags & 1u, 0u);
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->Insert.dwFlags & 1u, 0u);
}

}  // namespace

namespace {

// The tab settings dialog adds an insert entry (pages 4 and 6, printed on
// the front) while the page insert is off: the page insert comes on with
// those pages; a tab numbered past the stock's count is numbered
// automatically when the dialog opens.
TEST(PublishingTabs, AnInsertEntryOfTheTabDialogSwitchesThePageInsertOn) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kTabButton);
  TabEntry tab{};
  tab.bPrint = 1;
  tab.wPage = 9;
  tab.sPosition = 7;  // the stock holds 5 a set
  ASSERT_TRUE(w.tab->TabPrint()->AddTab(&tab));
  CTabPrintSettingsDlg::s_pfnRunForTest = [](HWND, PDMAIN*, CTabPrint* tp) {
    for (INT i = 0; i < tp->GetTabCount(); ++i)
      if (tp->GetTab(i)->bPrint && tp->GetTab(i)->bAutoPosition == 0) return 0;  // not renumbered
    TabEntry e{};
    e.sInsertMode = 2;
    WORD pages[50] = {4, 6};
    std::memcpy(reinterpret_cast<BYTE*>(&e) + offsetof(TabEntry, wPage), pages, sizeof(pages));
    return tp->AddTab(&e) ? 1 : 0;
  };
  w.Click(kTabSettings);
  CTabPrintSettingsDlg::s_pfnRunForTest = nullptr;
  EXPECT_TRUE(w.Checked(kInsertCheck));
  EXPECT_NE(w.Main()->Insert.dwFlags & 1u, 0u);
  EXPECT_STREQ(w.tab->InsertPagesText(), "4,6");
  EXPECT_EQ(w.tab->InsertPageNumbers()[1], 6);
  EXPECT_TRUE(w.Checked(kInsertPrintFront));
}

}  // namespace
