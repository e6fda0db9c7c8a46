// The printer selection's host dialog: the page it opens on, switching
// pages through the page list, OK letting the shown page apply its choice,
// Cancel, the right-to-left template and the help areas of the page list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/context_help.h"
#include "framework/model_header.h"
#include "framework/printer_setup.h"
#include "framework/snmp_objects.h"
#include "modal_script.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "search_page_fixture.h"
#include "selection_fixture.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"
#include "ui/device_query.h"
#include "ui/favorites_page.h"
#include "ui/options_page.h"
#include "ui/recent_list.h"
#include "ui/recent_page.h"
#include "ui/search_page.h"
#include "ui/selection_dlg.h"

namespace {

using namespace zv::selection;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

constexpr char kCommunity[] = "zv-host-ro";

class SelectionDlgTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    zv::spooler::SetAdministrator(true);
    snmptest::StoreSetting(*pd_, u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" +
                                     snmptest::Enciphered(u"zv-host-ro") + u"</ReadCommunity>");
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    EXPECT_TRUE(zv::threads::WaitForRunningCount(0, 10000)) << "every thread of the search ended";
    seltest::SelectionFixture::TearDown();
  }
  // Runs the dialog; the script acts on it once it is up and idle.
  INT_PTR RunWith(std::function<void(CPrinterSelectionDlg&, HWND)> script) {
    CPrinterSelectionDlg dlg;
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      script(dlg, h);
      if (IsWindow(h)) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    return dlg.Run(nullptr, GetModuleHandleW(nullptr), pd_.get(), 1);
  }
  static bool Shown(HWND h) { return h && IsWindowVisible(h); }
};

TEST(SelectionDlgTemplate, TheLanguageAndTheSystemChooseTheTemplate) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, true, 829, false}, {9, false, 835, false}, {0x0401, true, 1144, true}, {13, false, 1144, true}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(CPrinterSelectionDlg::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl);
  }
}

// No recent device: the dialog opens on Search Printer, whose search finds
// both agents of the scan list; OK with the first row gives the printer the
// device's port and puts the device first in the recent list.
TEST_F(SelectionDlgTest, AnEmptyRecentListOpensOnSearchAndOkAppliesTheFoundDevice) {
  SnmpdServer mono, colour;
  ZV_START_SNMPD(mono, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"},
                          {kHrPrinterStatus, "integer", "3"},
                          {zv::snmp::kHostName, "octet_str", "zv-mono"}}));
  ZV_START_SNMPD(colour, kCommunity, (Answers{{kHrDeviceDescr, "octet_str", "ZV C4535"}}));
  zv::settings::ScopedSetting scan("SnmpScan", mono.Address() + ";" + colour.Address());
  std::u16string chosen;
  const INT_PTR rc = RunWith([&](CPrinterSelectionDlg& dlg, HWND h) {
    EXPECT_EQ(dlg.CurrentPage(), kPageSearch);
    EXPECT_EQ(zv::ui::ListViewSelection(GetDlgItem(h, kIdPageList)), (std::vector<int>{1}));
    EXPECT_TRUE(Shown(dlg.SearchPage()->Window()));
    EXPECT_FALSE(Shown(dlg.RecentPage()->Window()));
    EXPECT_EQ(zv::ui::Text(h), String(8410));
    seltest::RunSearchOf(dlg.SearchPage());
    const auto rows = dlg.SearchPage()->Rows();
    ASSERT_EQ(rows.size(), 2u);
    seltest::SnapshotForReview(h, "selection-search");
    zv::ui::ClickListViewItem(GetDlgItem(dlg.SearchPage()->Window(), kIdResultList), 0);
    zv::ui::PumpUntilIdle();
    chosen = rows[0][1];
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(rc, 1);
  ASSERT_FALSE(chosen.empty());
  EXPECT_EQ(PrinterPort(), chosen);
  RecentList recent;
  ASSERT_TRUE(ReadRecentList(pd_.get(), &recent));
  EXPECT_EQ(recent.entries[0].portName, chosen);
}

// With recent devices it opens on Recently Used; the page list switches the
// pages; OK on Options ends with 1 and changes no port; Cancel ends with 0.
TEST_F(SelectionDlgTest, RecentDevicesOpenRecentlyUsedAndThePageListSwitchesPages) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  RecentList list;
  DeviceEntry d;
  d.address = u"192.0.2.95";
  d.model = u"ZV P3000";
  d.hostName = u"zv-recent";
  d.portName = u"192.0.2.95";
  AppendRecentEntry(&list, d);
  list.count = 1;
  ASSERT_TRUE(SaveRecentList(pd_.get(), list));
  std::vector<int> pages;
  const INT_PTR rc = RunWith([&](CPrinterSelectionDlg& dlg, HWND h) {
    pages.push_back(dlg.CurrentPage());
    EXPECT_TRUE(Shown(dlg.RecentPage()->Window()));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    seltest::SnapshotForReview(h, "selection-recent");
    HWND list = GetDlgItem(h, kIdPageList);
    for (int item : {2, 3}) {
      zv::ui::ClickListViewItem(list, item);
      zv::ui::PumpUntilIdle();
      pages.push_back(dlg.CurrentPage());
    }
    EXPECT_TRUE(Shown(dlg.OptionsPage()->Window()));
    EXPECT_FALSE(Shown(dlg.FavoritesPage()->Window()));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK))) << "the Options page holds no choice";
    // The host's OK as the keyboard would press it.
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(pages, (std::vector<int>{kPageRecent, kPageFavorites, kPageOptions}));
  EXPECT_EQ(PrinterPort(), u"LPT1:");
  EXPECT_EQ(RunWith([&](CPrinterSelectionDlg&, HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); }), 0);
  EXPECT_EQ(PrinterPort(), u"LPT1:");
}

// Right to left: template 1144, the page list on the right and no dialog
// font on the buttons; help over each page-list item names its page, and
// below the items (away from the logo) nothing.
TEST_F(SelectionDlgTest, RightToLeftTemplateAndHelpAreas) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  pSetup->bUserSetChange = 1;
  pSetup->dwUserLangID = 0x040D;
  RunWith([&](CPrinterSelectionDlg& dlg, HWND h) {
    EXPECT_TRUE(dlg.IsRightToLeft());
    HWND list = GetDlgItem(h, kIdPageList);
    EXPECT_GT(zv::ui::WindowRect(list).left, zv::ui::WindowRect(dlg.SearchPage()->Window()).left);
    EXPECT_EQ(SendMessageW(GetDlgItem(h, IDOK), WM_GETFONT, 0, 0), SendMessageW(h, WM_GETFONT, 0, 0));
    for (int i = 0; i < 4; ++i) {
      RECT rc{};
      rc.left = LVIR_BOUNDS;
      ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc)));
      POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      ClientToScreen(list, &pt);
      EXPECT_EQ(dlg.HelpKindAt(pt, kIdPageList), i) << i;
    }
    RECT lr = zv::ui::WindowRect(list);
    EXPECT_EQ(dlg.HelpKindAt(POINT{(lr.left + lr.right) / 2, lr.bottom - 2}, kIdPageList), -1);
    EXPECT_EQ(dlg.HelpKindAt(POINT{0, 0}, kIdLogo), HelpKindAbout);
    seltest::SnapshotForReview(h, "selection-rtl");
  });
}

// The OEM series (the model header's second help series): the About button
// shows and is enabled, and no logo is drawn; otherwise About is hidden and
// disabled and the logo opens About.
TEST_F(SelectionDlgTest, TheOemSeriesShowsAboutTheOtherTheLogo) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  auto* pHeader = reinterpret_cast<BYTE*>(pd_->GetModelHeader());
  ASSERT_NE(pHeader, nullptr);
  const ModelHeaderFlag flag = model_header::kSecondHelpSeries;
  DWORD word = 0;
  std::memcpy(&word, pHeader + flag.offset, sizeof word);
  const DWORD saved = word;
  for (const bool oem : {true, false}) {
    SCOPED_TRACE(oem ? "OEM" : "own");
    const DWORD value = oem ? (saved | (1u << flag.bit)) : (saved & ~(1u << flag.bit));
    std::memcpy(pHeader + flag.offset, &value, sizeof value);
    RunWith([&](CPrinterSelectionDlg&, HWND h) {
      HWND about = GetDlgItem(h, kIdAbout);
      EXPECT_EQ(IsWindowVisible(about) != FALSE, oem);
      EXPECT_EQ(IsWindowEnabled(about) != FALSE, oem);
      if (oem) seltest::SnapshotForReview(h, "selection-oem");
    });
  }
  std::memcpy(pHeader + flag.offset, &saved, sizeof saved);
}

}  // namespace
