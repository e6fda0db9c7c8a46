// The one-page printer selection over the spooler stand-in: the template by
// language and system, the start in last-known or address mode, OK's
// address and echo checks, the port it makes once and gives the printer,
// and the record a Cancel leaves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/snmp_objects.h"
#include "framework/snmp_setting.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "modal_script.h"
#include "platform/comctl_version.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_listview.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/icmp.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "snmpd_server.h"
#include "ui/device_query.h"
#include "ui/single_page_select_dlg.h"

namespace {

using namespace zv::selection;

// A click on a column header of the dialog's list, as the list tells it.
void SendColumnClick(HWND h, int column) {
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = GetDlgItem(h, kIdSpsList);
  nm.hdr.idFrom = kIdSpsList;
  nm.hdr.code = LVN_COLUMNCLICK;
  nm.iItem = -1;
  nm.iSubItem = column;
  SendMessageW(h, WM_NOTIFY, kIdSpsList, reinterpret_cast<LPARAM>(&nm));
}

// One click on a column header; the header items' sort and bitmap format
// bits and whether each shows a bitmap afterwards.
std::vector<std::pair<int, bool>> ClickColumn(HWND h, int column) {
  SendColumnClick(h, column);
  HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(h, kIdSpsList, LVM_GETHEADER, 0, 0));
  std::vector<std::pair<int, bool>> marks;
  for (int c = 0; c < 3; ++c) {
    HDITEMW hd{};
    hd.mask = HDI_FORMAT | HDI_BITMAP;
    SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&hd));
    marks.emplace_back(hd.fmt & (HDF_SORTUP | HDF_SORTDOWN | HDF_BITMAP | HDF_BITMAP_ON_RIGHT), hd.hbm != nullptr);
  }
  return marks;
}
using zv::settings::ScopedSetting;

class SinglePageSelectTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    zv::spooler::SetAdministrator(true);
    zv::msgbox::Clear();
    host_ = seltest::MakePageHost(u"ZvSinglePageTestHost", nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    if (host_) DestroyWindow(host_);
    for (const char16_t* p : {u"192.0.2.61", u"IP_192.0.2.61", u"printer-01", u"192.0.2.62", u"IP_192.0.2.62"})
      zv::spooler::DeletePort(p);
    zv::msgbox::Clear();
    seltest::SelectionFixture::TearDown();
  }
  INT_PTR RunWith(CSinglePageSelectDlg* dlg, UINT nCallerFlag, std::function<void(HWND)> script) {
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      script(h);
      if (IsWindow(h)) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    return dlg->DoModal(host_, GetModuleHandleW(nullptr), pd_.get(), nCallerFlag);
  }
  HWND host_ = nullptr;
  static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static void TypeAddress(HWND h, const std::u16string& text) {
    HWND edit = GetDlgItem(h, kIdSpsAddressEdit);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (text.empty())
      zv::ui::Press(VK_DELETE);
    else
      zv::ui::Type(text);
    zv::ui::PumpUntilIdle();
  }
  DWORD CancelRecord() {
    DWORD v = 0, cb = sizeof v;
    if (!pd_->GetUserReg("UniversalDriverCancel", &v, &cb)) return 0xFFFFFFFF;
    return v;
  }
  bool PortThere(const char16_t* name) {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSaveDialogNetwork, pd_.get());
    return net.PortExists(name);
  }
};

TEST(SinglePageSelectRules, TemplateByLanguageAndSystem) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, false, 134, false},     {9, true, 135, false},  {0x0401, true, 827, true},
               {13, false, 827, true},     {41, true, 135, false}, {17, false, 134, false}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(CSinglePageSelectDlg::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl) << c.language;
  }
}

// F1 on a control opens its page of the compiled help; OK and Cancel have
// none.
TEST_F(SinglePageSelectTest, HelpOpensTheControlsPage) {
  struct Case {
    int id;
    const char* topic;
  } cases[] = {{kIdSpsAddressEdit, "59808.html"}, {kIdSpsRefresh, "59808.html"}, {kIdSpsTitle, "59787.html"},
               {kIdSpsList, "59850.html"},        {1027, "59892.html"},          {kIdSpsAddPrinter, "59871.html"},
               {IDOK, nullptr},                   {IDCANCEL, nullptr}};
  for (const Case& c : cases) {
    const char* topic = CSinglePageSelectDlg::HelpTopicFor(c.id);
    if (!c.topic)
      EXPECT_EQ(topic, nullptr) << c.id;
    else
      EXPECT_STREQ(topic, c.topic) << c.id;
  }
  zv::ui::SetHtmlHelpOpensWindows(true);
  zv::ui::ClearCallLog();
  CSinglePageSelectDlg dlg;
  RunWith(&dlg, 1, [&](HWND h) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = kIdSpsList;
    info.hItemHandle = GetDlgItem(h, kIdSpsList);
    SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  zv::ui::SetHtmlHelpOpensWindows(false);
  std::string call;
  for (const auto& c : zv::ui::ReadCallLog())
    if (c.name.rfind("HtmlHelp", 0) == 0) call = c.args;
  EXPECT_NE(call.find("59850.html"), std::string::npos) << call;
}

// Without a last known printer (or with a value of 2 bytes) the dialog opens
// for a typed address with the last-known radio and OK off; the placeholder
// or an empty edit keeps OK off, a typed address turns it on.
TEST_F(SinglePageSelectTest, WithoutALastKnownPrinterItOpensForATypedAddress) {
  for (bool shortValue : {false, true}) {
    if (shortValue) {
      PutText("UniversalLastKnownPrinterName", u"");
      PutText("UniversalLastKnownPrinterPort", u"192.0.2.61");
    }
    CSinglePageSelectDlg dlg;
    std::vector<bool> ok;
    const INT_PTR rc = RunWith(&dlg, 0, [&](HWND h) {
      EXPECT_EQ(zv::ui::Text(h), String(8410));
      EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSpsTitle)), String(8400));
      EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSpsLastKnownLine)), String(8421) + u":");
      EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSpsAddressEdit)), String(8404));
      EXPECT_EQ(IsDlgButtonChecked(h, kIdSpsAddress), BST_CHECKED);
      EXPECT_FALSE(Enabled(h, kIdSpsLastKnown));
      EXPECT_FALSE(Enabled(h, kIdSpsRefresh));
      EXPECT_EQ(dlg.CurrentMode(), CSinglePageSelectDlg::kModeAddress);
      ok.push_back(Enabled(h, IDOK));
      if (!shortValue) seltest::SnapshotForReview(h, "single-page-address");
      TypeAddress(h, String(8404));
      ok.push_back(Enabled(h, IDOK));
      TypeAddress(h, u"");
      ok.push_back(Enabled(h, IDOK));
      TypeAddress(h, u"192.0.2.61");
      ok.push_back(Enabled(h, IDOK));
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ok, (std::vector<bool>{false, false, false, true})) << shortValue;
  }
}

// OK in address mode: names that are neither an address nor a host name of
// at most 15 letters, digits, '_' or '-' give message 8429, a silent device
// 8430, each emptying the edit and keeping the dialog open; an answering
// one ends it, makes its port once and gives it to the printer.
TEST_F(SinglePageSelectTest, OkChecksTheTypedAddressThenMakesAndAssignsThePort) {
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.61");
  CSinglePageSelectDlg dlg;
  std::vector<bool> open;
  std::vector<std::u16string> edits;
  const INT_PTR rc = RunWith(&dlg, 0, [&](HWND h) {
    for (const char16_t* text : {u"printer-0123456789", u"host.example", u"192.0.2.99", u"192.0.2.61"}) {
      TypeAddress(h, text);
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      // A refused text is emptied and OK goes off with it.
      edits.push_back(zv::ui::Text(GetDlgItem(h, kIdSpsAddressEdit)));
      open.push_back(Enabled(h, IDOK));
    }
  });
  EXPECT_EQ(rc, 1);
  // OK goes off for the echo test, and stays off as the dialog ends.
  EXPECT_EQ(open, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(edits, (std::vector<std::u16string>{u"", u"", u"", u"192.0.2.61"}));
  const auto shown = zv::msgbox::Shown();
  std::vector<std::u16string> texts;
  for (const auto& r : shown) texts.push_back(r.text);
  // The last box is the port change on OK.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], String(8429));
  EXPECT_EQ(texts[1], String(8429));
  EXPECT_EQ(texts[2], String(8430));
  EXPECT_EQ(texts[3], String(8419));
  EXPECT_TRUE(shown[0].type & MB_TASKMODAL);
  EXPECT_EQ(shown[0].caption, String(8410));
  EXPECT_EQ(dlg.PortName(), u"192.0.2.61");
  EXPECT_EQ(PrinterPort(), u"192.0.2.61");
  EXPECT_TRUE(PortThere(u"192.0.2.61"));
  // Not cancelled: no record.
  EXPECT_EQ(CancelRecord(), 0xFFFFFFFFu);
}

// A host name as typed names the port on every system; a dotted address
// before Windows Vista names "IP_<address>"; a port already there is not
// made twice.
TEST_F(SinglePageSelectTest, PortNamesBySystem) {
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.62");
  struct Case {
    const char* version;
    const char16_t* typed;
    const char16_t* port;
  } cases[] = {{"5.1.2600", u"192.0.2.62", u"IP_192.0.2.62"},
               {"10.0.19045", u"192.0.2.62", u"192.0.2.62"},
               {"5.1.2600", u"192.0.2.62", u"IP_192.0.2.62"}};
  for (const Case& c : cases) {
    ScopedSetting version(zv::version::kSetting, c.version);
    CSinglePageSelectDlg dlg;
    const INT_PTR rc = RunWith(&dlg, 0, [&](HWND h) {
      TypeAddress(h, c.typed);
      zv::ui::Click(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(rc, 1) << c.version;
    EXPECT_EQ(PrinterPort(), c.port) << c.version;
    EXPECT_TRUE(PortThere(c.port)) << c.version;
  }
  // localhost answers on loopback; a host name is taken as typed.
  CSinglePageSelectDlg dlg;
  ScopedSetting version(zv::version::kSetting, "5.1.2600");
  EXPECT_EQ(RunWith(&dlg, 0,
                    [&](HWND h) {
                      TypeAddress(h, u"localhost");
                      zv::ui::Click(GetDlgItem(h, IDOK));
                    }),
            1);
  EXPECT_EQ(PrinterPort(), u"localhost");
  zv::spooler::DeletePort(u"localhost");
}

// With both last known values the dialog opens on them. A name that holds
// the driver's name is shown as the port. A device that answers the echo
// at the start is taken on OK (before Vista an IP_ port's address is asked
// for and the port kept); a silent one gives 8430.
TEST_F(SinglePageSelectTest, TheLastKnownPrinter) {
  ScopedSetting version(zv::version::kSetting, "5.1.2600");
  {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSaveDialogNetwork, pd_.get());
    ASSERT_TRUE(net.AddTcpIpPort(u"IP_192.0.2.61", u"192.0.2.61"));
  }
  PutText("UniversalLastKnownPrinterName", u"ZV M4125");
  PutText("UniversalLastKnownPrinterPort", u"IP_192.0.2.61");
  {
    ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.77");
    CSinglePageSelectDlg dlg;
    const INT_PTR rc = RunWith(&dlg, 1, [&](HWND h) {
      EXPECT_EQ(dlg.CurrentMode(), CSinglePageSelectDlg::kModeLastKnown);
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      EXPECT_TRUE(IsWindow(h));
    });
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8430));
    // Caller flag 1: Cancel leaves no record.
    EXPECT_EQ(CancelRecord(), 0xFFFFFFFFu);
  }
  zv::msgbox::Clear();
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.61");
  PutText("UniversalLastKnownPrinterName", std::u16string(u"Office ") + seltest::kDriver);
  CSinglePageSelectDlg dlg;
  const INT_PTR rc = RunWith(&dlg, 0, [&](HWND h) {
    EXPECT_EQ(IsDlgButtonChecked(h, kIdSpsLastKnown), BST_CHECKED);
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSpsLastKnownLine)), String(8421) + u": IP_192.0.2.61");
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, 1020)), String(8420) + u": 192.0.2.61");
    EXPECT_FALSE(Enabled(h, kIdSpsAddressEdit));
    EXPECT_TRUE(Enabled(h, IDOK));
    seltest::SnapshotForReview(h, "single-page-last-known");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(PrinterPort(), u"IP_192.0.2.61");
  EXPECT_TRUE(PortThere(u"IP_192.0.2.61"));
}

// Cancel records "UniversalDriverCancel" 1 for the user unless the caller
// passed 1.
TEST_F(SinglePageSelectTest, CancelRecordsTheCancelUnlessTheCallerSaysNot) {
  for (UINT flag : {1u, 0u, 2u}) {
    RegDeleteTreeW(HKEY_CURRENT_USER, seltest::kPerUserRoot);
    CSinglePageSelectDlg dlg;
    EXPECT_EQ(RunWith(&dlg, flag, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); }), 0);
    EXPECT_EQ(CancelRecord(), flag == 1 ? 0xFFFFFFFFu : 1u) << flag;
    EXPECT_EQ(PrinterPort(), u"LPT1:");
  }
}

// "Add the selected printer": the device's model names a second printer on
// the port, fixed to that model. A listed model with a maker prefix is
// added, again under " (2)" and " (3)"; its model data file is the list's
// once that file is in the driver folder, else the universal one. A model
// listed without a maker prefix, an unlisted one or a silent device add
// nothing.
TEST_F(SinglePageSelectTest, AddTheSelectedPrinterMakesAPrinterForTheDevicesModel) {
  zvtest::SnmpdServer listed, plain, unlisted;
  using Answers = std::vector<zvtest::SnmpdServer::Answer>;
  const std::string community = zv::snmp::kDefaultCommunity;
  ZV_START_SNMPD(listed, community, (Answers{{zv::snmp::kModelName, "octet_str", "ZV P3000"}}));
  ZV_START_SNMPD(plain, community, (Answers{{zv::snmp::kModelName, "octet_str", "ZV M4125"}}));
  ZV_START_SNMPD(unlisted, community, (Answers{{zv::snmp::kModelName, "octet_str", "ZV Q1"}}));
  CSinglePageSelectDlg dlg;
  // Bound to the printer data by a run the caller keeps from recording.
  RunWith(&dlg, 1, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); });
  const std::u16string folder = pd_->GetDriverDirectory();
  const std::u16string address = zv::Utf8ToUtf16(listed.Address());
  std::vector<std::u16string> names;
  std::vector<std::u16string> files;
  for (int i = 0; i < 3; ++i) {
    if (i == 2) {
      // The list's file for the model now in the driver folder.
      HANDLE f = CreateFileW((folder + u"ZV-P3000.MDX").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(f, INVALID_HANDLE_VALUE);
      CloseHandle(f);
    }
    ASSERT_TRUE(dlg.AddSelectedPrinter(address, u"LPT1:")) << i;
    names.push_back(dlg.AddedPrinter());
    HANDLE hp = nullptr;
    ASSERT_TRUE(OpenPrinterW(dlg.AddedPrinter().c_str(), &hp, nullptr));
    auto text = [&](const char16_t* name) {
      WCHAR sz[260] = {};
      DWORD type = 0, cb = 0;
      if (GetPrinterDataW(hp, name, &type, reinterpret_cast<BYTE*>(sz), sizeof sz - 2, &cb) != ERROR_SUCCESS)
        return std::u16string(u"?");
      return type == REG_SZ ? std::u16string(sz) : std::u16string(u"?type");
    };
    auto dword = [&](const char16_t* name) {
      DWORD v = 0xFFFFFFFF, type = 0, cb = 0;
      if (GetPrinterDataW(hp, name, &type, reinterpret_cast<BYTE*>(&v), sizeof v, &cb) != ERROR_SUCCESS ||
          type != REG_DWORD)
        return 0xFFFFFFFFu;
      return static_cast<unsigned>(v);
    };
    files.push_back(text(u"UniversalMDXFile"));
    EXPECT_EQ(text(u"UniversalModelName"), u"ZV P3000");
    EXPECT_EQ(text(u"UniversalLastKnownPrinterName"), u"ZV P3000");
    EXPECT_EQ(text(u"UniversalLastKnownPrinterPort"), address);
    EXPECT_EQ(dword(u"UniversalDriverOFF"), 1u);
    EXPECT_EQ(dword(u"UniversalDriverInstalled"), 1u);
    EXPECT_EQ(dword(u"UniversalCalledOnceByApp"), 0u);
    EXPECT_EQ(dword(u"UniversalCalledOnceByPrintProp"), 0u);
    EXPECT_EQ(dword(u"UniversalMorvadeDevice"), 1u);
    ClosePrinter(hp);
  }
  for (const std::u16string& n : names) zv::spooler::DeletePrinter(std::u16string_view(n));
  DeleteFileW((folder + u"ZV-P3000.MDX").c_str());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Morvade Quel ZV P3000 ZV", u"Morvade Quel ZV P3000 ZV (2)",
                                                u"Morvade Quel ZV P3000 ZV (3)"}));
  EXPECT_EQ(files, (std::vector<std::u16string>{folder + u"VQUPD10.MDX", folder + u"VQUPD10.MDX",
                                                folder + u"ZV-P3000.MDX"}));
  for (const zvtest::SnmpdServer* s : {&plain, &unlisted}) {
    EXPECT_FALSE(dlg.AddSelectedPrinter(zv::Utf8ToUtf16(s->Address()), u"LPT1:")) << s->Address();
    EXPECT_TRUE(dlg.AddedPrinter().empty());
  }
  unlisted.Stop();
  EXPECT_FALSE(dlg.AddSelectedPrinter(zv::Utf8ToUtf16(unlisted.Address()), u"LPT1:"));
}

// The model data file a model gets: the list's file (a plain name of a file
// in the driver folder), else the universal model data file.
TEST_F(SinglePageSelectTest, TheModelDataFileOfAModel) {
  CSinglePageSelectDlg dlg;
  RunWith(&dlg, 1, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); });
  const std::u16string folder = pd_->GetDriverDirectory();
  HANDLE f = CreateFileW((folder + u"ZV-M4125.MDX").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  EXPECT_EQ(dlg.ChooseModelDataFile("ZV M4125"), "ZV-M4125.MDX");
  EXPECT_EQ(dlg.ChooseModelDataFile("ZV C4535"), "VQUPD10.MDX") << "its file is not in the driver folder";
  EXPECT_EQ(dlg.ChooseModelDataFile("ZV M412"), "VQUPD10.MDX") << "the model is compared whole";
  EXPECT_EQ(dlg.ChooseModelDataFile("ZV Q1"), "VQUPD10.MDX") << "not listed";
  DeleteFileW((folder + u"ZV-M4125.MDX").c_str());
  EXPECT_EQ(dlg.ChooseModelDataFile("ZV M4125"), "VQUPD10.MDX");
}

// OK writes the port back also when the printer has it already, without the
// port message then. With the check box ticked and no device answering with
// its model, no printer is added and the port stays assigned.
TEST_F(SinglePageSelectTest, AnUnchangedPortIsWrittenWithoutAWordAndASilentDeviceAddsNoPrinter) {
  ScopedSetting version(zv::version::kSetting, "10.0.19045");
  std::vector<size_t> boxes;
  for (int i = 0; i < 2; ++i) {
    zv::msgbox::Clear();
    CSinglePageSelectDlg dlg;
    const INT_PTR rc = RunWith(&dlg, 0, [&](HWND h) {
      zv::ui::Click(GetDlgItem(h, kIdSpsAddPrinter));
      TypeAddress(h, u"localhost");
      zv::ui::Click(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(dlg.PortName(), u"localhost") << i;
    EXPECT_TRUE(dlg.AddedPrinter().empty()) << i;
    boxes.push_back(zv::msgbox::Shown().size());
  }
  zv::spooler::DeletePort(u"localhost");
  EXPECT_EQ(PrinterPort(), u"localhost");
  EXPECT_EQ(boxes, (std::vector<size_t>{1, 0}));
}

// The Information lines of a device that answers: the maker's host name or,
// without it, the maker's second one (never sysName), contact, location and
// the maker's serial number, each after its label.
TEST_F(SinglePageSelectTest, TheInformationLinesOfAnAnsweringDevice) {
  using Answers = std::vector<zvtest::SnmpdServer::Answer>;
  const std::string community = zv::snmp::kDefaultCommunity;
  zvtest::SnmpdServer first, second, bare;
  ZV_START_SNMPD(first, community,
                 (Answers{{zv::snmp::kHostName, "octet_str", "zv-first"},
                          {zv::snmp::kSecondHostName, "octet_str", "zv-other"},
                          {kSysContact, "octet_str", "Facilities"},
                          {kSysLocation, "octet_str", "Floor 2"},
                          {zv::snmp::kSerialNumber, "octet_str", "SN-0042"}}));
  ZV_START_SNMPD(second, community, (Answers{{zv::snmp::kSecondHostName, "octet_str", "zv-second"}}));
  ZV_START_SNMPD(bare, community, (Answers{{kSysName, "octet_str", "zv-sysname"}}));
  std::vector<std::vector<std::u16string>> shown;
  CSinglePageSelectDlg dlg;
  RunWith(&dlg, 1, [&](HWND h) {
    for (const zvtest::SnmpdServer* s : {&first, &second, &bare}) {
      dlg.ShowDeviceInformation(u"ZV M4125", zv::Utf8ToUtf16(s->Address()));
      std::vector<std::u16string> lines;
      for (int id : kSpsInfoLines) lines.push_back(zv::ui::Text(GetDlgItem(h, id)));
      shown.push_back(lines);
      if (s == &first) seltest::SnapshotForReview(h, "single-page-information");
    }
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  auto line = [&](UINT label, const std::u16string& value) { return String(label) + u": " + value; };
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], (std::vector<std::u16string>{line(8420, zv::Utf8ToUtf16(first.Address())),
                                                    line(8415, u"zv-first"), line(8421, u"ZV M4125"),
                                                    line(8422, u"Facilities"), line(8423, u"Floor 2"),
                                                    line(8424, u"SN-0042")}));
  EXPECT_EQ(shown[1][1], line(8415, u"zv-second"));
  EXPECT_EQ(shown[2][1], line(8415, u""));
  EXPECT_EQ(shown[2][5], line(8424, u""));
}

// The network search: the first visit of the search radio starts it; each
// answering device of a listed model gets a row (model, address, type: the
// list's kind, or for another kind the device's third supply), others none.
// A second visit keeps the list; Refresh searches again. A row picked shows
// its device and turns OK on; OK asks the echo of its address. Without the
// discovery library the search ends at once with an empty list.
TEST_F(SinglePageSelectTest, TheNetworkSearchListsTheDevicesOfListedModels) {
  using Answers = std::vector<zvtest::SnmpdServer::Answer>;
  const std::string community = zv::snmp::kDefaultCommunity;
  zvtest::SnmpdServer mono, colour, tint, other;
  ZV_START_SNMPD(mono, community,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"}, {kSysLocation, "octet_str", "Hall"}}));
  ZV_START_SNMPD(colour, community, (Answers{{kHrDeviceDescr, "octet_str", "ZV C4535"}}));
  ZV_START_SNMPD(tint, community, (Answers{{kHrDeviceDescr, "octet_str", "ZV T9000"}, {kThirdSupply, "integer", "3"}}));
  ZV_START_SNMPD(other, community, (Answers{{kHrDeviceDescr, "octet_str", "Generic Laser"}}));
  ScopedSetting scan("SnmpScan", mono.Address() + ";" + colour.Address() + ";" + tint.Address() + ";" + other.Address());
  ScopedSetting version(zv::version::kSetting, "10.0.19045");
  auto rows = [](HWND h) {
    std::vector<std::vector<std::u16string>> out;
    HWND list = GetDlgItem(h, kIdSpsList);
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < n; ++r) {
      std::vector<std::u16string> row;
      for (int c = 0; c < 3; ++c) {
        WCHAR sz[260] = {};
        LVITEMW item{};
        item.iSubItem = c;
        item.pszText = sz;
        item.cchTextMax = 260;
        SendMessageW(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
        row.push_back(sz);
      }
      out.push_back(row);
    }
    return out;
  };
  const auto expected = std::vector<std::vector<std::u16string>>{
      {u"ZV M4125", zv::Utf8ToUtf16(mono.Address()), String(8428)},
      {u"ZV C4535", zv::Utf8ToUtf16(colour.Address()), String(8427)},
      {u"ZV T9000", zv::Utf8ToUtf16(tint.Address()), String(8427)}};
  {
    CSinglePageSelectDlg dlg;
    auto wait = [&]() {
      MSG msg;
      while (dlg.Searching() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      zv::ui::PumpUntilIdle();
    };
    std::vector<std::vector<std::vector<std::u16string>>> lists;
    std::u16string location;
    bool okAfterPick = false, refreshDuring = true, stillOpen = false;
    std::vector<std::vector<std::u16string>> sorts;
    RunWith(&dlg, 1, [&](HWND h) {
      // The click's own message pumping may already take the search's end
      // (the worker reports by sent messages): what is checked while the
      // search runs is checked only when it still runs.
      zv::ui::Click(GetDlgItem(h, kIdSpsSearch));
      refreshDuring = dlg.Searching() && Enabled(h, kIdSpsRefresh);
      wait();
      EXPECT_TRUE(Enabled(h, kIdSpsRefresh));
      lists.push_back(rows(h));
      zv::ui::Click(GetDlgItem(h, kIdSpsAddress));
      zv::ui::Click(GetDlgItem(h, kIdSpsSearch));
      EXPECT_FALSE(dlg.Searching()) << "a second visit starts no search";
      lists.push_back(rows(h));
      zv::ui::Click(GetDlgItem(h, kIdSpsRefresh));
      if (dlg.Searching()) {
        EXPECT_TRUE(rows(h).size() < 3u) << "Refresh empties the list first";
      }
      wait();
      lists.push_back(rows(h));
      // Sorting: the first click on a column sorts it descending; the next
      // column clicked sorts ascending, and again descending.
      auto click = [&](int column) {
        SendColumnClick(h, column);
        std::vector<std::u16string> column_texts;
        for (const auto& r : rows(h)) column_texts.push_back(r[static_cast<size_t>(column)]);
        return column_texts;
      };
      sorts.push_back(click(0));
      sorts.push_back(click(2));
      sorts.push_back(click(2));
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendDlgItemMessageW(h, kIdSpsList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
      zv::ui::PumpUntilIdle();
      location = zv::ui::Text(GetDlgItem(h, 1027));
      okAfterPick = Enabled(h, IDOK);
      seltest::SnapshotForReview(h, "single-page-search");
      // The agent's address holds its port: the echo cannot reach it.
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      stillOpen = IsWindow(h) != FALSE;
    });
    ASSERT_EQ(lists.size(), 3u);
    for (const auto& l : lists) EXPECT_EQ(l, expected);
    EXPECT_FALSE(refreshDuring) << "Refresh is off while the search runs";
    const std::u16string c = String(8427), m = String(8428);
    EXPECT_EQ(sorts, (std::vector<std::vector<std::u16string>>{
                         {u"ZV T9000", u"ZV M4125", u"ZV C4535"}, {c, c, m}, {m, c, c}}));
    EXPECT_EQ(location, String(8423) + u": Hall");
    EXPECT_TRUE(okAfterPick);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8430));
  }
  // No discovery library in the driver folder.
  const std::u16string library = std::u16string(pd_->GetDriverDirectory()) + zv::snmp::kLibraryFile;
  ASSERT_TRUE(DeleteFileW(library.c_str()));
  CSinglePageSelectDlg dlg;
  std::vector<std::vector<std::u16string>> none{{u"?"}};
  bool searching = true;
  RunWith(&dlg, 1, [&](HWND h) {
    zv::ui::Click(GetDlgItem(h, kIdSpsSearch));
    zv::ui::PumpUntilIdle();
    searching = dlg.Searching();
    none = rows(h);
  });
  EXPECT_FALSE(searching);
  EXPECT_TRUE(none.empty());
}

}  // namespace

namespace {

// Printer data whose UI language is chosen, and that may say it is a
// cluster printer.
class LanguagePrinterData : public CPrinterData {
 public:
  explicit LanguagePrinterData(WORD wLanguage, bool bCluster = false) : m_wLanguage(wLanguage), m_bCluster(bCluster) {}
  WORD GetLanguageId() override { return m_wLanguage; }
  bool IsClusterPrinter() override { return m_bCluster; }

 private:
  WORD m_wLanguage;
  bool m_bCluster;
};

}  // namespace

// Greek texts get a wider address box (100 pixels); Romanian ones a Refresh
// button 20 pixels wider to the left, beside a progress bar 20 pixels
// shorter. Other languages keep the template's layout.
TEST_F(SinglePageSelectTest, GreekAndRomanianMakeRoomForTheirTexts) {
  struct Widths {
    LONG edit, progress, refreshLeft, refreshRight;
  };
  std::vector<Widths> seen;
  for (WORD wLanguage : {WORD{9}, WORD{8}, WORD{24}}) {
    LanguagePrinterData data(wLanguage);
    ASSERT_TRUE(data.Setup(nullptr, seltest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    CSinglePageSelectDlg dlg;
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      const RECT edit = zv::ui::WindowRect(GetDlgItem(h, kIdSpsAddressEdit));
      const RECT progress = zv::ui::WindowRect(GetDlgItem(h, kIdSpsProgress));
      const RECT refresh = zv::ui::WindowRect(GetDlgItem(h, kIdSpsRefresh));
      seen.push_back({edit.right - edit.left, progress.right - progress.left, refresh.left, refresh.right});
      if (wLanguage == 8) seltest::SnapshotForReview(h, "single-page-greek");
      if (wLanguage == 24) seltest::SnapshotForReview(h, "single-page-romanian");
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal(host_, GetModuleHandleW(nullptr), &data, 1);
  }
  ASSERT_EQ(seen.size(), 3u);
  const Widths& english = seen[0];
  EXPECT_EQ(seen[1].edit, english.edit + 100);
  EXPECT_EQ(seen[1].progress, english.progress);
  EXPECT_EQ(seen[2].edit, english.edit);
  EXPECT_EQ(seen[2].progress, english.progress - 20);
  EXPECT_EQ(seen[2].refreshLeft, english.refreshLeft - 20);
  EXPECT_EQ(seen[2].refreshRight, english.refreshRight);
}

// A cluster printer hides the progress bar and looks for the model list in
// the cluster's driver folder (here none: this computer is no cluster
// server, so no columns are made); the same printer otherwise finds the
// list in its driver folder.
TEST_F(SinglePageSelectTest, AClusterPrinterTakesTheClustersDriverFolderAndHidesTheProgress) {
  struct Seen {
    bool progress;
    int columns;
  };
  std::vector<Seen> seen;
  for (bool bCluster : {false, true}) {
    LanguagePrinterData data(9, bCluster);
    ASSERT_TRUE(data.Setup(nullptr, seltest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    CSinglePageSelectDlg dlg;
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(h, kIdSpsList, LVM_GETHEADER, 0, 0));
      seen.push_back({IsWindowVisible(GetDlgItem(h, kIdSpsProgress)) != FALSE,
                      header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : -1});
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal(host_, GetModuleHandleW(nullptr), &data, 1);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].progress);
  EXPECT_EQ(seen[0].columns, 3);
  EXPECT_FALSE(seen[1].progress);
  EXPECT_EQ(seen[1].columns, 0);
}

// The sorted column's mark: before common controls 6 bitmap 137 (descending,
// the first click) or 138 on the right of the text, else the sort formats.
TEST_F(SinglePageSelectTest, OlderCommonControlsMarkTheSortedColumnWithBitmaps) {
  constexpr int kOld = HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  using Marks = std::vector<std::pair<int, bool>>;
  struct Row {
    const char* version;
    Marks first, second;  // column 1 clicked once, then column 2
  } rows[] = {{"5.82", {{0, false}, {kOld, true}, {0, false}}, {{0, false}, {0, false}, {kOld, true}}},
              {"6.16", {{0, false}, {HDF_SORTDOWN, false}, {0, false}}, {{0, false}, {0, false}, {HDF_SORTUP, false}}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    zv::settings::ScopedSetting version(zv::comctl::kVersionSetting, row.version);
    CSinglePageSelectDlg dlg;
    zvtest::ModalScript modal;
    Marks first, second;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      first = ClickColumn(h, 1);
      second = ClickColumn(h, 2);
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal(host_, GetModuleHandleW(nullptr), pd_.get(), 1);
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(second, row.second);
  }
}

// On a cluster node (the cluster library answers) the printer is a cluster
// printer: the progress bar is hidden and the model list and discovery
// library come from the cluster's driver folder, here the node's own.
TEST_F(SinglePageSelectTest, OnAClusterNodeTheNodesDriverFolderIsTheClusters) {
  for (bool bNode : {false, true}) {
    SCOPED_TRACE(bNode ? "a cluster node" : "no cluster");
    SetClusterNode(bNode);
    CSinglePageSelectDlg dlg;
    zvtest::ModalScript modal;
    bool progress = false;
    int columns = -1;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(h, kIdSpsList, LVM_GETHEADER, 0, 0));
      progress = IsWindowVisible(GetDlgItem(h, kIdSpsProgress)) != FALSE;
      columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : -1;
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal(host_, GetModuleHandleW(nullptr), pd_.get(), 1);
    EXPECT_EQ(progress, !bNode);
    EXPECT_EQ(columns, 3);
  }
}

// The dialog's fonts: the texts of the table's controls take the second
// face of the dialog font, the address box, the last known line, the list
// and the Information lines the first; the right-to-left template keeps
// its own font everywhere.
TEST_F(SinglePageSelectTest, TextsAndFieldsTakeTheTwoFacesOfTheDialogFont) {
  auto faceOf = [](HWND h) {
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (!f || !GetObjectW(f, sizeof lf, &lf)) return std::u16string(u"<none>");
    return std::u16string(lf.lfFaceName);
  };
  // Before Vista the two faces differ for these languages.
  zv::settings::ScopedSetting version(zv::version::kSetting, "5.1.2600");
  for (WORD wLanguage : {WORD{9}, WORD{1}}) {
    SCOPED_TRACE(wLanguage);
    LanguagePrinterData data(wLanguage);
    ASSERT_TRUE(data.Setup(nullptr, seltest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    zv::ui::DialogFontDesc desc{};
    zv::ui::GetDialogFont(wLanguage, zv::ui::IsWinVistaOrLater(), &desc);
    const std::u16string first = desc.szFirstFace, second = desc.szSecondFace;
    ASSERT_NE(first, second) << "the faces must differ for the test to tell them apart";
    std::map<int, std::u16string> faces;
    CSinglePageSelectDlg dlg;
    zvtest::ModalScript modal;
    std::u16string templateFace;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      for (int id : {kIdSpsTitle, kIdSpsAddress, kIdSpsSearch, kIdSpsRefresh, IDOK, kIdSpsAddressEdit,
                     kIdSpsLastKnownLine, kIdSpsList, kSpsInfoLines[0], kSpsInfoLines[5]})
        faces[id] = faceOf(GetDlgItem(h, id));
      templateFace = faceOf(h);
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal(host_, GetModuleHandleW(nullptr), &data, 1);
    const bool bRtl = wLanguage == 1;
    for (int id : {kIdSpsTitle, kIdSpsAddress, kIdSpsSearch, kIdSpsRefresh, IDOK})
      EXPECT_EQ(faces[id], bRtl ? templateFace : second) << "control " << id;
    for (int id : {kIdSpsAddressEdit, kIdSpsLastKnownLine, kIdSpsList, kSpsInfoLines[0], kSpsInfoLines[5]})
      EXPECT_EQ(faces[id], bRtl ? templateFace : first) << "control " << id;
  }
}

// On a cluster node the selected printer is added on the cluster's server:
// its name is probed there, where a printer of the name already is (here a
// connection to it), so the added printer takes the next number.
TEST_F(SinglePageSelectTest, OnAClusterNodeTheSelectedPrinterIsAddedOnTheClustersServer) {
  zvtest::SnmpdServer device;
  using Answers = std::vector<zvtest::SnmpdServer::Answer>;
  ZV_START_SNMPD(device, zv::snmp::kDefaultCommunity, (Answers{{zv::snmp::kModelName, "octet_str", "ZV P3000"}}));
  ASSERT_TRUE(zv::spooler::AddConnection(u"CLUSRV", u"Morvade Quel ZV P3000 ZV", seltest::kDriver));
  const std::u16string address = zv::Utf8ToUtf16(device.Address());
  std::vector<std::u16string> names;
  for (bool bNode : {false, true}) {
    SCOPED_TRACE(bNode ? "a cluster node" : "no cluster");
    SetClusterNode(bNode);
    CSinglePageSelectDlg dlg;
    RunWith(&dlg, 1, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); });
    ASSERT_TRUE(dlg.AddSelectedPrinter(address, u"LPT1:"));
    names.push_back(dlg.AddedPrinter());
    HANDLE hp = nullptr;
    EXPECT_TRUE(OpenPrinterW(dlg.AddedPrinter().c_str(), &hp, nullptr)) << "added to this machine";
    if (hp) ClosePrinter(hp);
    if (!bNode) zv::spooler::DeletePrinter(std::u16string_view(dlg.AddedPrinter()));
  }
  for (const std::u16string& n : names) zv::spooler::DeletePrinter(std::u16string_view(n));
  zv::spooler::DeletePrinter(std::u16string_view(u"\\\\CLUSRV\\Morvade Quel ZV P3000 ZV"));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Morvade Quel ZV P3000 ZV", u"Morvade Quel ZV P3000 ZV (2)"}));
}
