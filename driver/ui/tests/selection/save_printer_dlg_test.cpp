// The Save dialog over the spooler stand-in: the proposed and typed names,
// the refused characters, numbering, the port of the device, the values
// that bind the new printer to its model, and the messages of a failed step.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "selection_fixture.h"
#include "ui/save_printer_dlg.h"

namespace {

using namespace zv::selection;

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(h, msg, w, l); }

class SavePrinterDlgTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    zv::spooler::SetAdministrator(true);
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"ZvSaveTestHost";
    RegisterClassW(&wc);
    host_ = CreateWindowExW(0, u"ZvSaveTestHost", u"Printer Selection", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720,
                            560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    page_ = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 8, 8, 690, 470, host_, nullptr, nullptr,
                            nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    for (const std::u16string& p : made_) zv::spooler::DeletePrinter(std::u16string_view(p));
    if (host_) DestroyWindow(host_);
    zv::msgbox::Clear();
    seltest::SelectionFixture::TearDown();
  }
  SavePrinterRequest Request(const char16_t* address, const char16_t* model) {
    SavePrinterRequest r;
    r.address = address;
    r.model = model;
    r.proposedName = std::u16string(model);
    r.readCommunity = u"public";
    r.bColour = false;
    return r;
  }
  // Runs the dialog with a script acting on it; the printer made is
  // deleted at the end of the test.
  INT_PTR RunWith(CSavePrinterDlg* dlg, const SavePrinterRequest& r, std::function<void(HWND)> script) {
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      script(h);
      if (IsWindow(h)) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR rc = dlg->Run(page_, GetModuleHandleW(nullptr), pd_.get(), r);
    if (!dlg->AddedPrinter().empty()) made_.push_back(dlg->AddedPrinter());
    return rc;
  }
  static void Rename(HWND dlg, const std::u16string& name) {
    zv::ui::Click(GetDlgItem(dlg, kIdSaveRename));
    HWND edit = GetDlgItem(dlg, kIdSaveNameEdit);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (!name.empty()) zv::ui::Type(name);
  }
  std::u16string PortOf(const std::u16string& printer) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return u"?";
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> b(cb);
    std::u16string port = u"?";
    if (cb && GetPrinterW(h, 2, b.data(), cb, &cb)) port = reinterpret_cast<PRINTER_INFO_2W*>(b.data())->pPortName;
    ClosePrinter(h);
    return port;
  }
  std::vector<BYTE> ValueOf(const std::u16string& printer, const char16_t* name, DWORD* pType = nullptr) {
    HANDLE h = nullptr;
    std::vector<BYTE> b;
    if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return b;
    DWORD type = 0, cb = 0;
    GetPrinterDataW(h, name, &type, nullptr, 0, &cb);
    b.resize(cb);
    if (cb && GetPrinterDataW(h, name, &type, b.data(), cb, &cb) != ERROR_SUCCESS) b.clear();
    if (pType) *pType = type;
    ClosePrinter(h);
    return b;
  }
  DWORD DwordOf(const std::u16string& printer, const char16_t* name) {
    std::vector<BYTE> b = ValueOf(printer, name);
    DWORD v = 0xFFFFFFFF;
    if (b.size() == 4) std::memcpy(&v, b.data(), 4);
    return v;
  }
  std::u16string TextOf(const std::u16string& printer, const char16_t* name) {
    std::vector<BYTE> b = ValueOf(printer, name);
    std::u16string t(b.size() / 2, u'\0');
    if (!b.empty()) std::memcpy(t.data(), b.data(), t.size() * 2);
    while (!t.empty() && t.back() == u'\0') t.pop_back();
    return t;
  }
  std::u16string PortAddress(const std::u16string& port) {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSearchPageNetwork, pd_.get());
    CHAR sz[260] = {};
    net.GetPortAddress(std::string(port.begin(), port.end()).c_str(), sz);
    return std::u16string(sz, sz + std::strlen(sz));
  }

  HWND host_ = nullptr, page_ = nullptr;
  std::vector<std::u16string> made_;
};

TEST(SavePrinterDlgRules, TemplatesNamesAndBlanks) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, true, 834, false}, {9, false, 837, false}, {0x0401, true, 1148, true},
               {13, false, 1148, true}, {41, true, 1148, true}, {17, true, 834, false}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(CSavePrinterDlg::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl) << c.language;
  }
  for (const char16_t* bad : {u"a,b", u"a\\b", u"Hall!", u"\\\\server\\p"})
    EXPECT_FALSE(CSavePrinterDlg::IsValidPrinterName(bad)) << zv::Utf16ToUtf8(bad);
  for (const char16_t* good : {u"Hall 2", u"ZV M4125 (3)", u"Büro"})
    EXPECT_TRUE(CSavePrinterDlg::IsValidPrinterName(good));
  EXPECT_EQ(CSavePrinterDlg::TrimLeadingBlanks(u"  \tHall "), u"Hall ");
  EXPECT_EQ(CSavePrinterDlg::TrimLeadingBlanks(u"   "), u"");
}

// The dialog as it opens: texts, the proposed name in the label, the edit
// off until Rename is checked, and OK off while the typed name is empty or
// blank.
TEST_F(SavePrinterDlgTest, RenamingWithAnEmptyOrBlankNameKeepsOkOff) {
  CSavePrinterDlg dlg;
  std::vector<bool> okStates;
  const INT_PTR rc = RunWith(&dlg, Request(u"192.0.2.40", u"ZV M4125"), [&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), String(8454));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSaveHeading)), String(8417));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSaveNameLabel)), String(8446) + u": ZV M4125");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, kIdSaveNameEdit)));
    okStates.push_back(IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE);
    seltest::SnapshotForReview(h, "save-dialog");
    Rename(h, u"");
    okStates.push_back(IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE);
    zv::ui::Type(u"   ");
    okStates.push_back(IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE);
    zv::ui::Type(u"Hall");
    okStates.push_back(IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE);
    seltest::SnapshotForReview(h, "save-dialog-rename");
    zv::ui::Click(GetDlgItem(h, kIdSaveRename));  // off again: OK on
    okStates.push_back(IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE);
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(okStates, (std::vector<bool>{true, false, false, true, true}));
  // Cancel adds nothing.
  EXPECT_TRUE(dlg.AddedPrinter().empty());
  HANDLE hp = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"ZV M4125", &hp, nullptr));
}

// A typed name with a comma, a backslash or an exclamation mark is refused
// with message 8453 and the dialog stays open; a good one is taken, without
// its leading blanks.
TEST_F(SavePrinterDlgTest, RefusedCharactersKeepTheDialogOpen) {
  CSavePrinterDlg dlg;
  std::vector<bool> stillOpen;
  const INT_PTR rc = RunWith(&dlg, Request(u"192.0.2.41", u"ZV M4125"), [&](HWND h) {
    for (const char16_t* bad : {u"Hall,2", u"Hall\\2", u"Hall!"}) {
      Rename(h, bad);
      zv::ui::Click(GetDlgItem(h, IDOK));
      stillOpen.push_back(IsWindow(h) != FALSE);
      zv::ui::Click(GetDlgItem(h, kIdSaveRename));  // unchecked again for the next round
    }
    Rename(h, u"  Hall Printer");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true}));
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& r : shown) {
    EXPECT_EQ(r.text, String(8453));
    EXPECT_EQ(r.caption, String(8454));
    EXPECT_EQ(r.type & MB_ICONMASK, MB_ICONWARNING);
  }
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(dlg.AddedPrinter(), u"Hall Printer");
}

// OK: the port named by the address is made for the device with the read
// community, the printer is added with the current driver and "winprint",
// and the universal-driver values bind it to its model; printers of the
// proposed name and of the name numbered 2 make it number 3. A model the
// list does not name gives its own name.
TEST_F(SavePrinterDlgTest, OkAddsANumberedPrinterOnTheDevicesPortWithItsValues) {
  ASSERT_TRUE(zv::spooler::AddPrinter(u"ZV X100", seltest::kDriver, u"LPT1:"));
  made_.push_back(u"ZV X100");
  ASSERT_TRUE(zv::spooler::AddPrinter(u"ZV X100 (2)", seltest::kDriver, u"LPT1:"));
  made_.push_back(u"ZV X100 (2)");
  SavePrinterRequest r = Request(u"192.0.2.42", u"ZV X100");
  r.bColour = true;
  CSavePrinterDlg dlg;
  const INT_PTR rc = RunWith(&dlg, r, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); });
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_EQ(dlg.LastFailure(), CSavePrinterDlg::Failure::kNone);
  const std::u16string made = dlg.AddedPrinter();
  ASSERT_EQ(made, u"ZV X100 (3)");
  EXPECT_EQ(PortOf(made), u"192.0.2.42");
  EXPECT_EQ(PortAddress(u"192.0.2.42"), u"192.0.2.42");

  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(made.c_str(), &h, nullptr));
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> b(cb);
  ASSERT_TRUE(GetPrinterW(h, 2, b.data(), cb, &cb));
  ClosePrinter(h);
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(b.data());
  EXPECT_EQ(std::u16string(pInfo->pDriverName), seltest::kDriver);
  EXPECT_EQ(std::u16string(pInfo->pPrintProcessor), u"winprint");

  EXPECT_EQ(DwordOf(made, u"UniversalDriverOFF"), 1u);
  EXPECT_EQ(DwordOf(made, u"UniversalDriverColorMode"), 1u);
  EXPECT_EQ(DwordOf(made, u"UniversalDriverInstalled"), 1u);
  EXPECT_EQ(DwordOf(made, u"UniversalCalledOnceByApp"), 0u);
  EXPECT_EQ(DwordOf(made, u"UniversalCalledOnceByPrintProp"), 0u);
  EXPECT_EQ(DwordOf(made, u"UniversalMorvadeDevice"), 1u);
  EXPECT_EQ(TextOf(made, u"UniversalModelName"), u"ZV X100");
  EXPECT_EQ(TextOf(made, u"UniversalLastKnownPrinterName"), u"ZV X100");
  EXPECT_EQ(TextOf(made, u"UniversalLastKnownPrinterPort"), u"192.0.2.42");
  // The model file of the new printer lies in a folder.
  EXPECT_NE(TextOf(made, u"UniversalMDXFile").find(u'\\'), std::u16string::npos) << zv::Utf16ToUtf8(
      TextOf(made, u"UniversalMDXFile"));
  // The usual community: the SNMP setting is not copied.
  EXPECT_TRUE(ValueOf(made, u"SNMPSetting").empty());
}

// On a cluster node the new printer's name is probed and the printer added
// on the cluster's server, where a printer of the name may already be (here
// a connection to it); elsewhere on this machine.
TEST_F(SavePrinterDlgTest, OnAClusterNodeThePrinterIsAddedOnTheClustersServer) {
  ASSERT_TRUE(zv::spooler::AddConnection(u"CLUSRV", u"ZV X300", seltest::kDriver));
  made_.push_back(u"\\\\CLUSRV\\ZV X300");
  struct Row {
    bool bNode;
    const char16_t* address;
    const char16_t* added;
  } rows[] = {{false, u"192.0.2.45", u"ZV X300"}, {true, u"192.0.2.46", u"ZV X300 (2)"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bNode ? "a cluster node" : "no cluster");
    SetClusterNode(row.bNode);
    CSavePrinterDlg dlg;
    EXPECT_EQ(RunWith(&dlg, Request(row.address, u"ZV X300"), [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }),
              1);
    EXPECT_TRUE(zv::msgbox::Shown().empty());
    EXPECT_EQ(dlg.LastFailure(), CSavePrinterDlg::Failure::kNone);
    EXPECT_EQ(dlg.AddedPrinter(), row.added);
    EXPECT_EQ(PortOf(row.added), row.address);
    // (A cluster printer reads its port addresses under the cluster's key,
    // which the spooler does not keep: the port is read as this machine's.)
    if (!row.bNode) {
      EXPECT_EQ(PortAddress(row.address), row.address);
    }
    EXPECT_EQ(DwordOf(row.added, u"UniversalDriverInstalled"), 1u);
    if (!row.bNode) {
      ASSERT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(row.added)));
    }
  }
}

// A port of that name already there is used as it is (no "AddPort": its
// device address stays); an own read community copies "SNMPSetting" in its
// stored form; before Windows Vista a dotted address names "IP_<address>".
TEST_F(SavePrinterDlgTest, ExistingPortsCommunitiesAndOlderSystems) {
  {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSaveDialogNetwork, pd_.get());
    ASSERT_TRUE(net.AddTcpIpPort(u"192.0.2.43", u"192.0.2.99"));
  }
  const std::u16string stored = u"<Version>1</Version><Community>c2VjcmV0</Community>";
  PutText("SNMPSetting", stored);
  SavePrinterRequest r = Request(u"192.0.2.43", u"ZV M4125");
  r.readCommunity = u"office";
  CSavePrinterDlg dlg;
  EXPECT_EQ(RunWith(&dlg, r, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }), 1);
  ASSERT_EQ(dlg.AddedPrinter(), u"ZV M4125");
  EXPECT_EQ(PortOf(u"ZV M4125"), u"192.0.2.43");
  EXPECT_EQ(PortAddress(u"192.0.2.43"), u"192.0.2.99");
  EXPECT_EQ(TextOf(u"ZV M4125", u"SNMPSetting"), stored);

  zv::settings::ScopedSetting version(zv::version::kSetting, "5.1.2600");
  CSavePrinterDlg older;
  EXPECT_EQ(RunWith(&older, Request(u"192.0.2.44", u"ZV M4125"), [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }),
            1);
  EXPECT_EQ(older.AddedPrinter(), u"ZV M4125 (2)");
  EXPECT_EQ(PortOf(older.AddedPrinter()), u"IP_192.0.2.44");
  EXPECT_EQ(PortAddress(u"IP_192.0.2.44"), u"192.0.2.44");
}

// A printer on a print-management port: the new printer gets the port
// text the universal-driver run kept, not the device's address.
TEST_F(SavePrinterDlgTest, OnAPrintManagementPortTheKeptPortTextIsUsed) {
  pd_->SetQPVPortFlag(1);
  pd_->SetSavedQPVPortName("192.0.2.77");
  CSavePrinterDlg dlg;
  EXPECT_EQ(RunWith(&dlg, Request(u"192.0.2.47", u"ZV M4125"), [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }),
            1);
  pd_->SetQPVPortFlag(0);
  ASSERT_EQ(dlg.AddedPrinter(), u"ZV M4125");
  EXPECT_EQ(PortOf(u"ZV M4125"), u"192.0.2.77");
  EXPECT_EQ(TextOf(u"ZV M4125", u"UniversalLastKnownPrinterPort"), u"192.0.2.77");
}

// A failed step is told: a port text the port record cannot hold is refused
// (never cut) and named in the message, the printer is still added; a model
// whose name no printer may carry adds nothing and Run answers 0.
TEST_F(SavePrinterDlgTest, AFailedStepIsToldAndNoPrinterMeansZero) {
  const std::u16string longAddress = u"printer-" + std::u16string(70, u'a') + u".example";
  CSavePrinterDlg dlg;
  EXPECT_EQ(RunWith(&dlg, Request(longAddress.c_str(), u"ZV M4125"), [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }),
            1);
  EXPECT_EQ(dlg.LastFailure(), CSavePrinterDlg::Failure::kPort);
  EXPECT_EQ(dlg.LastPortError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_NE(zv::msgbox::Shown()[0].text.find(longAddress), std::u16string::npos);
  EXPECT_EQ(dlg.AddedPrinter(), u"ZV M4125");
  zv::msgbox::Clear();

  CSavePrinterDlg bad;
  EXPECT_EQ(RunWith(&bad, Request(u"192.0.2.45", u"ZV\\M4125"), [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }), 0);
  EXPECT_EQ(bad.LastFailure(), CSavePrinterDlg::Failure::kPrinter);
  EXPECT_TRUE(bad.AddedPrinter().empty());
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8491));
}

// The right-to-left template: the label reads name first.
TEST_F(SavePrinterDlgTest, RightToLeftTemplate) {
  // The English tables are loaded first (the stand-in has no Hebrew texts):
  // the dialog is laid out right to left with English texts.
  const std::u16string label = String(8446);
  ASSERT_FALSE(label.empty());
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  pSetup->bUserSetChange = 1;
  pSetup->dwUserLangID = 0x040D;  // Hebrew
  CSavePrinterDlg dlg;
  RunWith(&dlg, Request(u"192.0.2.46", u"ZV M4125"), [&](HWND h) {
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSaveNameLabel)), u"ZV M4125 :" + label);
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdSaveHeading)), String(8417));
    seltest::SnapshotForReview(h, "save-dialog-rtl");
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
}

}  // namespace
