// The Recently Used page over the stored recent list: the combo items with
// their pictures, the Information group, Update's reachability marks, Save,
// Add, Clear All and the port switch on OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/commctrl.h"
#include "platform/commctrl_comboboxex.h"
#include "platform/icmp.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "ui/device_query.h"
#include "ui/favorite_store.h"
#include "ui/recent_list.h"
#include "ui/recent_page.h"
#include "ui/save_printer_dlg.h"
#include "ui/search_page.h"

namespace {

using namespace zv::selection;
using zv::settings::ScopedSetting;

DeviceEntry Node(const char16_t* address, const char16_t* model, const char16_t* host, const char16_t* port) {
  DeviceEntry d;
  d.address = address;
  d.model = model;
  d.hostName = host;
  d.contact = u"Desk 4";
  d.location = u"Floor 2";
  d.serial = u"SN100";
  d.type = u"Monochrome";
  d.portName = port;
  return d;
}

class RecentPageTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    zv::spooler::SetAdministrator(true);
    host_ = seltest::MakePageHost(u"ZvRecentTestHost", &ok_);
    ASSERT_NE(host_, nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    page_.reset();
    for (const std::u16string& p : made_) zv::spooler::DeletePrinter(std::u16string_view(p));
    if (host_) DestroyWindow(host_);
    zv::msgbox::Clear();
    seltest::SelectionFixture::TearDown();
  }
  void Store(const std::vector<DeviceEntry>& nodes) {
    RecentList list;
    for (const DeviceEntry& n : nodes) AppendRecentEntry(&list, n);
    list.count = static_cast<DWORD>(nodes.size());
    ASSERT_TRUE(SaveRecentList(pd_.get(), list));
  }
  void Open() {
    page_ = std::make_unique<CRecentPrinterPage>();
    ASSERT_TRUE(page_->CreatePage(host_, GetModuleHandleW(nullptr), pd_.get(), 0, nullptr));
    page_->ShowPage(SnmpSettings{});
    zv::ui::PumpUntilIdle();
  }
  HWND Combo() { return GetDlgItem(page_->Window(), kIdRecentCombo); }
  std::u16string Line(int id) { return zv::ui::Text(GetDlgItem(page_->Window(), id)); }
  struct Item {
    std::u16string text;
    int image;
  };
  std::vector<Item> Items() {
    std::vector<Item> out;
    const int n = static_cast<int>(SendMessageW(Combo(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      WCHAR sz[260] = {};
      COMBOBOXEXITEMW item{};
      item.mask = CBEIF_TEXT | CBEIF_IMAGE;
      item.iItem = i;
      item.pszText = sz;
      item.cchTextMax = 260;
      SendMessageW(Combo(), CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      out.push_back({sz, item.iImage});
    }
    return out;
  }

  HWND host_ = nullptr, ok_ = nullptr;
  std::unique_ptr<CRecentPrinterPage> page_;
  std::vector<std::u16string> made_;
};

TEST(RecentPageTemplate, TheLanguageAndTheSystemChooseTheTemplate) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, true, 831, false}, {9, false, 838, false}, {0x0401, true, 1147, true}, {13, false, 1147, true}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(CRecentPrinterPage::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl);
  }
}

// The stored list fills the combo box (a listed model with its maker
// prefix and " ZV", others as they are; not tested yet: the answered
// pictures) and the first device the Information group; OK is allowed.
TEST_F(RecentPageTest, TheStoredListFillsTheComboBoxAndTheFirstDeviceIsShown) {
  Store({Node(u"192.0.2.81", u"ZV P3000", u"zv-one", u"192.0.2.81"),
         Node(u"192.0.2.82", u"Other Laser", u"zv-two", u"IP_192.0.2.82")});
  Open();
  const auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, u"Morvade Quel ZV P3000 ZV");
  EXPECT_EQ(items[0].image, kImageListed);
  EXPECT_EQ(items[1].text, u"Other Laser");
  EXPECT_EQ(items[1].image, kImageUnlisted);
  EXPECT_TRUE(IsWindowEnabled(ok_));
  EXPECT_EQ(Line(1020), String(8414) + u" 192.0.2.81");
  EXPECT_EQ(Line(1022), String(8415) + u": zv-one");
  EXPECT_EQ(Line(1024), String(8421) + u": ZV P3000");
  EXPECT_EQ(Line(1028), String(8424) + u": SN100");
  EXPECT_EQ(Line(1030), String(8432) + u": " + String(kStrStatusOther)) << "no stored status";
  seltest::SnapshotForReview(host_, "recent-list");
  // The second device: its port text is its stored port name.
  SendMessageW(Combo(), CB_SETCURSEL, 1, 0);
  SendMessageW(page_->Window(), WM_COMMAND, MAKEWPARAM(kIdRecentCombo, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Combo()));
  EXPECT_EQ(page_->PortText(), u"IP_192.0.2.82");
  EXPECT_EQ(Line(1020), String(8414) + u" IP_192.0.2.82");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdRecentSave)));
}

// Update: of three devices only the second answers the echo; it keeps an
// answered picture and gets a status, the others the silent pictures and
// "Not Responding".
TEST_F(RecentPageTest, UpdateMarksWhichDevicesAnswer) {
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.82");
  ScopedSetting wait("SnmpWaitMs", "50");
  Store({Node(u"192.0.2.81", u"Other Laser", u"zv-one", u""), Node(u"192.0.2.82", u"ZV P3000", u"zv-two", u""),
         Node(u"192.0.2.83", u"ZV P3000", u"zv-three", u"")});
  Open();
  SendMessageW(Combo(), CB_SETCURSEL, 1, 0);
  zv::ui::Click(GetDlgItem(page_->Window(), kIdRecentUpdate));
  zv::ui::PumpUntilIdle();
  const auto items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].image, kImageUnlistedSilent);
  EXPECT_EQ(items[1].image, kImageListed);
  EXPECT_EQ(items[2].image, kImageListedSilent);
  const auto& nodes = page_->List().entries;
  EXPECT_EQ(nodes[0].status, String(kStrUnreachable));
  EXPECT_EQ(nodes[2].status, String(kStrUnreachable));
  // The answering device is asked for its status (no SNMP agent: "Other").
  EXPECT_EQ(nodes[1].status, String(kStrStatusOther));
  EXPECT_EQ(SendMessageW(Combo(), CB_GETCURSEL, 0, 0), 1) << "the selection stays";
  EXPECT_EQ(Line(1022), String(8415) + u": zv-two");
  seltest::SnapshotForReview(host_, "recent-update");
}

// An empty list (and no last known printer): every control and the host's
// OK are off. A last known printer seeds the list; Clear All forgets it
// all, and the next page opens empty.
TEST_F(RecentPageTest, EmptyListsSeedingAndClearAll) {
  Open();
  EXPECT_FALSE(page_->HasRecentList());
  EXPECT_FALSE(IsWindowEnabled(ok_));
  for (int id : {kIdRecentCombo, kIdRecentSave, kIdRecentAdd, kIdRecentClearAll, kIdRecentUpdate})
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_->Window(), id))) << id;
  page_.reset();

  PutText("UniversalLastKnownPrinterName", u"ZV P3000");
  PutText("UniversalLastKnownPrinterPort", u"192.0.2.90");
  Open();
  ASSERT_TRUE(page_->HasRecentList());
  EXPECT_EQ(Items().size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(ok_));
  zv::ui::Click(GetDlgItem(page_->Window(), kIdRecentClearAll));
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(Items().empty());
  EXPECT_FALSE(IsWindowEnabled(ok_));
  EXPECT_EQ(Line(1020), u"");
  EXPECT_FALSE(Has("ZvUpdRecentData"));
  EXPECT_FALSE(Has("UniversalLastKnownPrinterName"));
  page_.reset();
  Open();
  EXPECT_FALSE(page_->HasRecentList());
}

// Each button has its tooltip; with the focus on a button Enter runs it
// (Clear All empties the list), Tab does not.
TEST_F(RecentPageTest, ButtonsHaveTooltipsAndEnterRunsTheFocusedOne) {
  Store({Node(u"192.0.2.11", u"ZV M4125", u"", u"192.0.2.11")});
  Open();
  HWND page = page_->Window();
  ASSERT_NE(page_->Tooltips(), nullptr);
  const std::pair<int, UINT> tips[] = {
      {kIdRecentSave, 8463}, {kIdRecentAdd, 8464}, {kIdRecentClearAll, 8465}, {kIdRecentUpdate, 8466}};
  for (const auto& [id, text] : tips) EXPECT_EQ(seltest::TipText(page_->Tooltips(), page, id), String(text)) << id;
  seltest::PressOnButton(page, kIdRecentClearAll, VK_TAB);
  EXPECT_EQ(Items().size(), 1u) << "Tab runs nothing";
  seltest::PressOnButton(page, kIdRecentClearAll, VK_RETURN);
  EXPECT_TRUE(Items().empty()) << "Enter ran Clear All";
  EXPECT_FALSE(Has("ZvUpdRecentData"));
}

// OK on this page: the printer's port becomes the device's (made when
// missing, the port message shown); the device heads the stored list. OK
// again on that port shows no message and still rewrites the list.
TEST_F(RecentPageTest, ApplySwitchesThePortAndPutsTheDeviceFirst) {
  Store({Node(u"192.0.2.84", u"ZV P3000", u"zv-four", u""), Node(u"192.0.2.85", u"Other Laser", u"zv-five", u"")});
  Open();
  SendMessageW(Combo(), CB_SETCURSEL, 1, 0);
  SendMessageW(page_->Window(), WM_COMMAND, MAKEWPARAM(kIdRecentCombo, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Combo()));
  EXPECT_EQ(page_->Apply(), 0);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8419));
  EXPECT_EQ(PrinterPort(), u"192.0.2.85");
  RecentList recent;
  ASSERT_TRUE(ReadRecentList(pd_.get(), &recent));
  ASSERT_EQ(recent.entries.size(), 2u);
  EXPECT_EQ(recent.entries[0].hostName, u"zv-five");
  EXPECT_EQ(recent.entries[0].portName, u"192.0.2.85");
  zv::msgbox::Clear();
  page_.reset();
  Open();
  EXPECT_EQ(page_->PortText(), u"192.0.2.85") << "the device now first";
  EXPECT_EQ(page_->Apply(), 0);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

// Save proposes the name with the maker prefix and makes the printer on the
// device's port; Add hands the device to the favourites.
TEST_F(RecentPageTest, SaveAndAdd) {
  Store({Node(u"192.0.2.86", u"ZV P3000", u"zv-six", u"")});
  Open();
  std::u16string label;
  {
    zvtest::ModalScript modal;
    modal.Then([&](HWND dlg) {
      zv::ui::PumpUntilIdle();
      label = zv::ui::Text(GetDlgItem(dlg, kIdSaveNameLabel));
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    zv::ui::Click(GetDlgItem(page_->Window(), kIdRecentSave));
    zv::ui::PumpUntilIdle();
  }
  EXPECT_EQ(label, String(8446) + u": Morvade Quel ZV P3000 ZV");
  // The printer is named as proposed: the maker prefix, the model and " ZV".
  made_.push_back(u"Morvade Quel ZV P3000 ZV");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Morvade Quel ZV P3000 ZV", &h, nullptr));
  ClosePrinter(h);
  EXPECT_TRUE(page_->OnAddFavorite());
  FavoriteTree tree;
  LoadFavorites(pd_.get(), &tree);
  ASSERT_EQ(tree.items.size(), 1u);
  EXPECT_EQ(GetElement(tree.items[0].record, u"NickName"), u"Morvade Quel ZV P3000 ZV");
  EXPECT_EQ(GetElement(tree.items[0].record, u"PORT"), u"192.0.2.86");
}

// The right-to-left layout writes the first line address first.
TEST_F(RecentPageTest, RightToLeftFirstLine) {
  Store({Node(u"192.0.2.87", u"ZV P3000", u"zv-seven", u"")});
  const std::u16string label = String(8414);
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  pSetup->bUserSetChange = 1;
  pSetup->dwUserLangID = 0x040D;
  Open();
  EXPECT_TRUE(page_->IsRightToLeft());
  EXPECT_EQ(Line(1020), u"192.0.2.87 :" + label);
  seltest::SnapshotForReview(host_, "recent-rtl");
}

}  // namespace
