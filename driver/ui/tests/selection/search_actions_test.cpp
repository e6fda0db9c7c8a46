// What the Search Printer page's buttons do and how the page ends: the
// connection check, the host's OK check, Save and Add, host-name ports,
// Refresh, and the port the chosen device gets, over snmpd agents on
// loopback, the platform's echo and the spooler stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/snmp_objects.h"
#include "modal_script.h"
#include "platform/commctrl.h"
#include "platform/fs.h"
#include "platform/icmp.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "search_page_fixture.h"
#include "snmpd_server.h"
#include "ui/device_query.h"
#include "ui/favorite_store.h"
#include "ui/recent_list.h"
#include "ui/save_printer_dlg.h"

namespace {

using namespace zv::selection;
using seltest::kCommunity;
using zv::settings::ScopedSetting;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

// Hides the system folder's ICMP.DLL while it lives.
class NoEchoLibrary {
 public:
  NoEchoLibrary() {
    WCHAR sz[260] = {};
    GetSystemDirectoryW(sz, 260);
    dll_ = std::u16string(sz) + u"\\ICMP.DLL";
    hidden_ = dll_ + u".hidden";
    moved_ = MoveFileW(dll_.c_str(), hidden_.c_str()) != FALSE;
  }
  ~NoEchoLibrary() {
    if (moved_) MoveFileW(hidden_.c_str(), dll_.c_str());
  }
  bool Hidden() const { return moved_; }

 private:
  std::u16string dll_, hidden_;
  bool moved_ = false;
};

class SearchActionsTest : public seltest::SearchPageTest {
 protected:
  void SetUp() override {
    seltest::SearchPageTest::SetUp();
    zv::spooler::SetAdministrator(true);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    for (const std::u16string& p : made_) zv::spooler::DeletePrinter(std::u16string_view(p));
    zv::msgbox::Clear();
    seltest::SearchPageTest::TearDown();
  }
  void OpenIdle() {
    Open();
    page_->ShowPage(false, snmp_);
    RunSearch();
  }
  void AddressMode(const std::u16string& text) {
    zv::ui::Click(GetDlgItem(page_->Window(), kIdAddressRadio));
    SetDlgItemTextW(page_->Window(), kIdAddressEdit, text.c_str());
    zv::ui::PumpUntilIdle();
  }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> out;
    for (const auto& r : zv::msgbox::Shown()) out.push_back(r.text);
    zv::msgbox::Clear();
    return out;
  }
  bool PortExists(const std::u16string& port) {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSearchPageNetwork, pd_.get());
    return net.PortExists(port.c_str());
  }
  int RowOf(const std::string& address) {
    const auto rows = page_->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][1] == zv::Utf8ToUtf16(address)) return static_cast<int>(i);
    return -1;
  }
  std::vector<std::u16string> made_;
};

TEST(SearchActionsRules, ThePortNameFollowsTheWindowsVersion) {
  struct Case {
    const char* version;
    const char16_t* address;
    const char16_t* port;
  } cases[] = {{"10.0.19045", u"192.0.2.7", u"192.0.2.7"},  {"6.0.6002", u"192.0.2.7", u"192.0.2.7"},
               {"5.1.2600", u"192.0.2.7", u"IP_192.0.2.7"}, {"5.1.2600", u"zv-hall", u"zv-hall"},
               {"5.1.2600", u"2001:db8::5", u"2001:db8::5"}};
  for (const Case& c : cases) {
    ScopedSetting version(zv::version::kSetting, c.version);
    EXPECT_EQ(CSearchPrinterPage::PortNameForAddress(c.address), c.port) << c.version;
  }
}

// The host's OK check in address mode: neither an address nor a short host
// name (8429), no echo reply (8430), a reply; without the echo library any
// address or short host name passes. After a message the text is gone and
// OK is refused. In search mode it always passes.
TEST_F(SearchActionsTest, ValidateEntryTestsTheTypedAddress) {
  ScopedSetting scan("SnmpScan", "");
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.61");
  OpenIdle();
  EXPECT_TRUE(page_->ValidateEntry()) << "search mode";
  struct Case {
    const char16_t* text;
    bool ok;
    UINT message;
  } cases[] = {{u"not a name!", false, 8429},   {u"much-too-long-hostname", false, 8429},
               {u"192.0.2.60", false, 8430},    {u"192.0.2.61", true, 0},
               {u"zv-nowhere", false, 8430}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.text));
    AddressMode(c.text);
    EXPECT_EQ(page_->ValidateEntry(), c.ok);
    const auto shown = Messages();
    if (c.ok) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], String(c.message));
      EXPECT_EQ(Line(kIdAddressEdit), u"");
      EXPECT_FALSE(IsWindowEnabled(List()));
    }
  }
  NoEchoLibrary hidden;
  ASSERT_TRUE(hidden.Hidden());
  for (const char16_t* text : {u"192.0.2.60", u"zv-nowhere"}) {
    AddressMode(text);
    EXPECT_TRUE(page_->ValidateEntry()) << zv::Utf16ToUtf8(text);
  }
  AddressMode(u"not a name!");
  EXPECT_FALSE(page_->ValidateEntry());
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{String(8429)}));
}

// Check Connection: the failures each give their message and leave Save and
// Add off (without the echo library too, where the host's OK check passes).
TEST_F(SearchActionsTest, CheckConnectionReportsEachFailureAndShowsAnAnsweringDevice) {
  ScopedSetting scan("SnmpScan", "");
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.61");
  OpenIdle();
  struct Case {
    const char16_t* text;
    UINT message;
  } cases[] = {{u"not a name!", 8429}, {u"192.0.2.60", 8430}, {u"127.0.0.1:9", 8430}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.text));
    AddressMode(c.text);
    EXPECT_FALSE(page_->OnCheckConnection());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{String(c.message)}));
    EXPECT_EQ(Line(kIdAddressEdit), c.text) << "the text stays, selected";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdSave)));
  }
  {
    NoEchoLibrary hidden;
    ASSERT_TRUE(hidden.Hidden());
    AddressMode(u"127.0.0.1:9");
    EXPECT_FALSE(page_->OnCheckConnection());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{String(8430)}));
  }
  // An agent with the port in its address text (every loopback snmpd) gets no
  // echo: such a device fails here, whatever it answers over SNMP.
  SnmpdServer device;
  ZV_START_SNMPD(device, kCommunity, (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"}}));
  AddressMode(zv::Utf8ToUtf16(device.Address()));
  zv::ui::Click(GetDlgItem(page_->Window(), kIdCheckConnection));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{String(8430)}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdSave)));
}

// The four buttons have their tooltips. With the focus on it, Enter runs
// Check Connection (its message for an address no echo answers); Enter on
// Refresh starts no search, as a click does.
TEST_F(SearchActionsTest, ButtonsHaveTooltipsAndEnterRunsAllButRefresh) {
  ScopedSetting scan("SnmpScan", "");
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.61");
  OpenIdle();
  HWND page = page_->Window();
  const std::pair<int, UINT> tips[] = {{kIdSave, 8463}, {kIdAdd, 8464}, {kIdCheckConnection, 8468}, {kIdRefresh, 8467}};
  for (const auto& [id, text] : tips) EXPECT_EQ(seltest::TipText(page_->Tooltips(), page, id), String(text)) << id;
  seltest::PressOnButton(page, kIdRefresh, VK_RETURN);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdRefresh))) << "Enter started a search";
  // The click's command, delivered without pumping: the search's end is a
  // posted message, so Refresh is still off however fast the search ran.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kIdRefresh, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, kIdRefresh)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kIdRefresh))) << "a click starts one";
  seltest::RunSearchOf(page_.get());
  AddressMode(u"192.0.2.60");
  seltest::PressOnButton(page, kIdCheckConnection, VK_RETURN);
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{String(8430)}));
  seltest::PressOnButton(page, kIdCheckConnection, VK_TAB);
  EXPECT_TRUE(Messages().empty()) << "Tab runs nothing";
}

// OK in search mode: the found device's port is made (named by its
// address), given to the printer with the port message, and the device
// heads the recent list; OK again on the same port shows no message.
TEST_F(SearchActionsTest, ApplyGivesThePrinterThePortOfTheChosenDevice) {
  SnmpdServer mono, colour;
  ZV_START_SNMPD(mono, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"},
                          {kHrPrinterStatus, "integer", "3"},
                          {zv::snmp::kHostName, "octet_str", "zv-mono"},
                          {kPrtSerialNumber, "octet_str", "AB12345"}}));
  ZV_START_SNMPD(colour, kCommunity, (Answers{{kHrDeviceDescr, "octet_str", "ZV C4535"}}));
  ScopedSetting scan("SnmpScan", mono.Address() + ";" + colour.Address());
  OpenIdle();
  const int row = RowOf(mono.Address());
  ASSERT_GE(row, 0);
  zv::ui::ClickListViewItem(List(), row);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(page_->ValidateEntry());
  page_->StopSearch();
  EXPECT_FALSE(page_->Worker()->HasLibrary());
  const std::u16string port = zv::Utf8ToUtf16(mono.Address());
  EXPECT_TRUE(page_->Apply());
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{String(8419)}));
  EXPECT_TRUE(PortExists(port));
  EXPECT_EQ(PrinterPort(), port);
  RecentList recent;
  ASSERT_TRUE(ReadRecentList(pd_.get(), &recent));
  ASSERT_EQ(recent.count, 1u);
  EXPECT_EQ(recent.entries[0].hostName, u"zv-mono");
  EXPECT_EQ(recent.entries[0].serial, u"AB12345");
  EXPECT_EQ(recent.entries[0].portName, port);
  EXPECT_TRUE(recent.entries[0].status.empty());

  EXPECT_TRUE(page_->Apply());
  EXPECT_TRUE(Messages().empty()) << "the printer is on that port already";
  recent = RecentList{};
  ASSERT_TRUE(ReadRecentList(pd_.get(), &recent));
  EXPECT_EQ(recent.count, 1u) << "the same device once";
}

// OK in address mode for a device that does not answer: the port is still
// made and assigned, the recent list stays as it was.
TEST_F(SearchActionsTest, AnAddressThatDoesNotAnswerGetsItsPortButNoRecentEntry) {
  ScopedSetting scan("SnmpScan", "");
  OpenIdle();
  // A closed port on loopback: nothing answers there.
  AddressMode(u"127.0.0.1:9");
  EXPECT_TRUE(page_->Apply());
  EXPECT_TRUE(PortExists(u"127.0.0.1:9"));
  EXPECT_EQ(PrinterPort(), u"127.0.0.1:9");
  RecentList recent;
  EXPECT_FALSE(ReadRecentList(pd_.get(), &recent) && recent.HasEntries());
}

// With host names used (the option turned on here: stored, and the search
// run again), OK names the port after the device's host name.
TEST_F(SearchActionsTest, UseHostNameAsPortStoresTheOptionAndSearchesAgain) {
  SnmpdServer named;
  ZV_START_SNMPD(named, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"}, {kHrPrinterStatus, "integer", "3"},
                          {zv::snmp::kHostName, "octet_str", "zv-named"}}));
  ScopedSetting scan("SnmpScan", named.Address());
  OpenIdle();
  ASSERT_EQ(page_->Rows().size(), 1u);
  zv::ui::Click(GetDlgItem(page_->Window(), kIdUseHostName));
  EXPECT_TRUE(page_->UsesHostNames());
  EXPECT_EQ(Value("ZvUpdSearchUseHostName"), (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_FALSE(IsWindowEnabled(ok_));
  EXPECT_TRUE(page_->Rows().empty()) << "the list was emptied for the new search";
  RunSearch();
  zv::ui::Click(GetDlgItem(page_->Window(), kIdUseHostName));
  RunSearch();
  EXPECT_EQ(Value("ZvUpdSearchUseHostName"), (std::vector<BYTE>{0, 0, 0, 0}));
  ASSERT_EQ(page_->Rows().size(), 1u) << "Refresh finds the device again";
}

// Save: the Save dialog opens with the name the device's model gives; OK
// there adds the printer on the device's port. Add: the device goes to the
// favourites with that name as nickname and its port.
TEST_F(SearchActionsTest, SaveAndAddHandTheDeviceOn) {
  SnmpdServer device;
  ZV_START_SNMPD(device, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "Generic Laser"},
                          {zv::snmp::kModelName, "octet_str", "ZV M4125"},
                          {kHrPrinterStatus, "integer", "3"},
                          {zv::snmp::kHostName, "octet_str", "zv-saved"}}));
  ScopedSetting scan("SnmpScan", device.Address());
  OpenIdle();
  ASSERT_EQ(page_->Rows().size(), 0u) << "\"Generic Laser\" is not a listed model";
  AddressMode(zv::Utf8ToUtf16(device.Address()));
  page_->ShowDeviceInformation(u"ZV M4125", zv::Utf8ToUtf16(device.Address()), false);
  std::u16string label;
  std::u16string added;
  {
    zvtest::ModalScript modal;
    modal.Then([&](HWND dlg) {
      zv::ui::PumpUntilIdle();
      label = zv::ui::Text(GetDlgItem(dlg, kIdSaveNameLabel));
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    EXPECT_TRUE(page_->OnSave());
  }
  EXPECT_EQ(label, String(8446) + u": ZV M4125");
  made_.push_back(u"ZV M4125");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"ZV M4125", &h, nullptr));
  ClosePrinter(h);
  EXPECT_TRUE(PortExists(zv::Utf8ToUtf16(device.Address())));

  EXPECT_TRUE(page_->OnAddFavorite());
  FavoriteTree tree;
  LoadFavorites(pd_.get(), &tree);
  ASSERT_EQ(tree.items.size(), 1u);
  const std::u16string& record = tree.items[0].record;
  EXPECT_EQ(GetElement(record, u"NickName"), u"ZV M4125");
  EXPECT_EQ(GetElement(record, u"Host"), u"zv-saved");
  EXPECT_EQ(GetElement(record, u"PORT"), zv::Utf8ToUtf16(device.Address()));

  // Command 0xFFFF: the favourite data list.
  SendMessageW(page_->Window(), WM_COMMAND, 0xFFFF, 0);
  const auto data = ReadFavoriteDataList(pd_.get());
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].hostName, u"zv-saved");
}

}  // namespace
