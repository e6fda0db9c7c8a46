// The administrator dialog's accounting page over a real printer: the five
// account-ID modes as stored and as clicked, the enabling of the list modes
// and buttons by the code list, the specific code as it is typed (7 or 4
// digits, 1 to 8), a full list, user login switched off by job accounting,
// and what OK leaves in the setup record.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/manage_code_list.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "flat_test_printer.h"
#include "modal_script.h"
#include "platform/clock.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/testpoint.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

// The page's other controls appear below as plain numbers: 1192 is the code list, 1776 deletes the
// selected rows, 1778 adds, 1779 imports and 1780 exports.
constexpr int kCheck = 1338, kFixed = 1743, kEdit = 1419, kPrompt = 1769, kValidate = 1767, kList = 1770,
              kUserName = 5421;
// The five modes exclude one another, so CheckedRadio walks this array to find the single checked
// one. A new mode has to be added here to be seen.
constexpr int kRadios[] = {kFixed, kPrompt, kValidate, kList, kUserName};
// Bits of sAdminFlags.dwFlags. The mode is stored as a combination of these with bFixedCode and
// bCodeList: with the list byte set, kOn alone means validate and kOn with kNoID means choose from
// the list; without it, kOn with kNoID means prompt, and adding kValidateUser means user name.
constexpr DWORD kOn = 1u << 2, kNoID = 1u << 4, kValidateUser = 1u << 24;

// Fixture for one dialog run against a stored state. A test writes the code list with Store and
// the mode with Stored, and only then calls Run, because the page takes both when the dialog
// opens; afterwards it compares the setup record through s_.
class AdminAccountingPageTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, false);  // no user login: the accounting page is the third
    SetBit(202, 0, false);
    SetBit(190, 12, true);
    SetBit(198, 15, false);  // codes of 7 or 4 digits
    // Zero leaves the list at its usual limit of 100 codes. MoreCodesThanTheModelTakes writes 2
    // here to get a smaller one.
    SetWord(248, 0);
    s_ = pd_->GetPrinterSetup();
    // Only the three accounting bits are cleared, so the other administrator flags keep what the
    // base fixture gave them.
    s_->sAdminFlags.dwFlags &= ~(kOn | kNoID | kValidateUser);
    s_->sAdminFlags.bFixedCode = 0;
    s_->sAdminFlags.bCodeList = 0;
    std::memset(s_->sAdminFlags.szManageCode, 0, sizeof(s_->sAdminFlags.szManageCode));
  }
  // Replaces the printer's stored code list with n codes counted up from 1000000, so Store(3)
  // gives 1000000, 1000001 and 1000002. It returns void because ASSERT_TRUE can only be used in
  // such a function.
  void Store(int n) {
    ManageCodeList list;
    for (int i = 0; i < n; ++i) {
      auto e = NewManageCodeRecord();
      const std::string digits = std::to_string(i);
      // Padding to six digits behind a leading 1 keeps each code at seven digits, a length both
      // kinds of model accept: 42 becomes 1, four zeros and 42, that is 1000042. An index of more
      // than six digits would make the subtraction wrap.
      const std::u16string code =
          u"1" + std::u16string(6 - digits.size(), u'0') + std::u16string(digits.begin(), digits.end());
      // Just the seven digits are copied, without a terminator, so the code ends properly only
      // because the new record holds zero behind them.
      std::copy(code.begin(), code.end(), e->szCode);
      list.push_back(std::move(e));
    }
    // The stored form is one block of fixed-size entries without gaps: entry i starts at i times
    // kManageCodeEntrySize.
    std::vector<BYTE> bytes(list.size() * kManageCodeEntrySize, 0);
    for (size_t i = 0; i < list.size(); ++i) WriteManageCodeRecord(*list[i], bytes.data() + i * kManageCodeEntrySize);
    // Count and block are two separate values and have to agree. For n = 0 the count is 0 and the
    // block is written with a null pointer and length 0, which overwrites the list of an earlier
    // case.
    DWORD count = static_cast<DWORD>(n);
    ASSERT_TRUE(pd_->SetPrinterRegData("JtManageListCount", REG_DWORD, &count, sizeof count));
    ASSERT_TRUE(pd_->SetPrinterRegData("JtManageListW", REG_BINARY, bytes.empty() ? nullptr : bytes.data(),
                                       static_cast<DWORD>(bytes.size())));
  }
  // Puts an accounting mode into the setup record as an earlier session would have left it. The
  // code has to be shorter than szManageCode, as its length is not checked here.
  void Stored(DWORD flags, BYTE fixed, BYTE list, const char* code = "") {
    // The old mode bits are masked out before the new ones go in; otherwise a table-driven test
    // would carry bits from one case into the next.
    s_->sAdminFlags.dwFlags = (s_->sAdminFlags.dwFlags & ~(kOn | kNoID | kValidateUser)) | flags;
    s_->sAdminFlags.bFixedCode = fixed;
    s_->sAdminFlags.bCodeList = list;
    // The copy below brings no terminator, so the field is zeroed first; that also removes the
    // tail of a longer code stored before.
    std::memset(s_->sAdminFlags.szManageCode, 0, sizeof(s_->sAdminFlags.szManageCode));
    std::memcpy(s_->sAdminFlags.szManageCode, code, std::strlen(code));
  }
  // Returns the ID of the one checked mode, 0 if none is checked and -1 if several are. Once the
  // result is -1 it stays so, because any nonzero value turns the next hit into -1 again.
  static int CheckedRadio(HWND page) {
    int checked = 0;
    for (int id : kRadios)
      if (IsDlgButtonChecked(page, id) == BST_CHECKED) checked = checked ? -1 : id;
    return checked;
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  // Runs the dialog on the accounting page: the step, then OK or Cancel.
  INT_PTR Run(const std::function<void(CAdminDlg2&, HWND page)>& step, bool ok = true,
              std::vector<ModalScript::Step> nested = {}) {
    // DoModal blocks until the dialog closes, so the test's work is queued in the script
    // beforehand and runs inside the modal loop. The lambda may capture by reference because dlg
    // and step outlive that call.
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      // Tab indexes start at 0, so 2 is the third page. This holds only while the user login page
      // is absent; tests that switch it on need index 3 and a script of their own.
      zv::ui::ClickTab(dlg.GetTab(), 2);
      zv::ui::PumpUntilIdle();
      step(dlg, dlg.GetPage(2));
      // Messages the step has posted are handled before the button is clicked, so OK saves the
      // state the step really led to.
      zv::ui::PumpUntilIdle();
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    // Steps for dialogs that open on top of this one. They are queued behind the first because
    // they are needed while that step is still running and has opened the inner dialog.
    for (auto& s : nested) script.Then(s);
    // The result is 1 after OK and 0 after Cancel.
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    // A step left over means that a dialog the test counted on never opened.
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  // Points into the setup record of pd_ and is not owned. It has to be fetched again whenever pd_
  // is replaced, as AdminDeviceLoginTest::Rebind does.
  PRINTER_SETUP* s_ = nullptr;
};

// Checks how stored flags are turned into a radio button, above all that a mode needing codes
// opens as prompt when the list is empty. Each run ends with Cancel, so the page's choice is not
// written back.
TEST_F(AdminAccountingPageTest, StoredModesOpenAsTheirRadioButton) {
  // The fields up to codes are the stored input; radio and accounting are the expected button and
  // the expected state of the switch.
  struct Case {
    const char* what;
    DWORD flags;
    BYTE fixed, list;
    int codes;
    int radio;
    BYTE accounting;
  };
  const Case cases[] = {
      {"off", 0, 0, 0, 0, kPrompt, 0},
      {"on without a mode: prompt", kOn, 0, 0, 0, kPrompt, 1},
      {"specific code", kOn, 1, 0, 0, kFixed, 1},
      {"prompt", kOn | kNoID, 0, 0, 0, kPrompt, 1},
      {"validate with codes", kOn, 0, 1, 2, kValidate, 1},
      {"validate without codes: prompt", kOn, 0, 1, 0, kPrompt, 1},
      {"list with codes", kOn | kNoID, 0, 1, 2, kList, 1},
      {"list without codes: prompt", kOn | kNoID, 0, 1, 0, kPrompt, 1},
      {"user name", kOn | kNoID | kValidateUser, 0, 0, 2, kUserName, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c.codes);
    // The same code is stored in every case, so whether the edit field is enabled can depend only
    // on the mode and the switch, not on a code being there.
    Stored(c.flags, c.fixed, c.list, "7654321");
    // The findings are copied out of the step because the page's windows no longer exist once Run
    // has returned.
    int radio = 0;
    bool check = false, edit = false, listModes = false, exportOn = false;
    Run([&](CAdminDlg2&, HWND page) {
      radio = CheckedRadio(page);
      check = IsDlgButtonChecked(page, kCheck) == BST_CHECKED;
      edit = Enabled(page, kEdit);
      listModes = Enabled(page, kValidate) && Enabled(page, kList) && Enabled(page, kUserName);
      exportOn = Enabled(page, 1780);
      EXPECT_FALSE(Enabled(page, 1775) || Enabled(page, 1776)) << "no row selected";
      // Adding depends on the switch alone, since an empty list must still accept its first code;
      // exporting needs codes as well.
      EXPECT_EQ(Enabled(page, 1778), c.accounting != 0);
    }, false);
    EXPECT_EQ(radio, c.radio);
    EXPECT_EQ(check, c.accounting != 0);
    EXPECT_EQ(edit, c.accounting && c.fixed);
    EXPECT_EQ(listModes, c.accounting && c.codes > 0);
    EXPECT_EQ(exportOn, c.accounting && c.codes > 0);
  }
}

// Each case begins in specific-code mode with a code that is not in the list, so a mode byte or
// code left behind by the old mode would show up after OK.
TEST_F(AdminAccountingPageTest, ClickedModesAreStoredAtOk) {
  struct Case {
    int radio;
    BYTE fixed, list;
    DWORD flags;
    const char* code;
  };
  // Mode 3 saves the code clicked last or the list's first; the prompting
  // modes an empty code.
  const Case cases[] = {
      {kPrompt, 0, 0, kOn | kNoID, ""},
      {kValidate, 0, 1, kOn, "1000000"},
      {kList, 0, 1, kOn | kNoID, ""},
      {kUserName, 0, 0, kOn | kNoID | kValidateUser, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    // Three codes keep the list modes enabled, as their radio buttons could not be clicked with an
    // empty list.
    Store(3);
    Stored(kOn, 1, 0, "1234567");
    EXPECT_EQ(Run([&](CAdminDlg2&, HWND page) { zv::ui::Click(GetDlgItem(page, c.radio)); }), 1);
    EXPECT_EQ(s_->sAdminFlags.bFixedCode, c.fixed);
    EXPECT_EQ(s_->sAdminFlags.bCodeList, c.list);
    EXPECT_EQ(s_->sAdminFlags.dwFlags & (kOn | kNoID | kValidateUser), c.flags);
    EXPECT_STREQ(s_->sAdminFlags.szManageCode, c.code);
  }
  // Clicking a list item in mode 3 makes its code the one stored.
  Store(3);
  // The stored code is that of row 0 and the click goes to row 2, so 1000002 in the record can
  // come only from the click.
  Stored(kOn, 0, 1, "1000000");
  Run([&](CAdminDlg2&, HWND page) { zv::ui::ClickListViewItem(GetDlgItem(page, 1192), 2); });
  EXPECT_EQ(s_->sAdminFlags.bCodeList, 1);
  EXPECT_STREQ(s_->sAdminFlags.szManageCode, "1000002");
}

TEST_F(AdminAccountingPageTest, TheListModesFollowTheCodesAndTheSwitch) {
  Store(1);
  Stored(kOn, 0, 1, "1000000");
  // Filled in the order of the steps and compared as a whole: validate enabled with one code, then
  // after the deletion the list modes, Export and the validate choice, then after switching off
  // the switch itself and the rest of the group.
  std::vector<bool> seen;
  Run([&](CAdminDlg2&, HWND page) {
    seen.push_back(Enabled(page, kValidate));
    // The last code deleted: the list modes and Export go, the choice
    // falls back to what the empty list allows.
    zv::ui::ClickListViewItem(GetDlgItem(page, 1192), 0);
    // The row must be selected first, because the delete button is disabled without a selection.
    zv::ui::Click(GetDlgItem(page, 1776));
    zv::ui::PumpUntilIdle();
    // Joined with or, so the one false expected here proves that all three list modes are off.
    seen.push_back(Enabled(page, kValidate) || Enabled(page, kList) || Enabled(page, kUserName));
    seen.push_back(Enabled(page, 1780));
    seen.push_back(IsDlgButtonChecked(page, kValidate) == BST_CHECKED);
    // Job accounting off disables the group; the switch itself stays.
    zv::ui::Click(GetDlgItem(page, kCheck));
    seen.push_back(Enabled(page, kCheck));
    seen.push_back(Enabled(page, kFixed) || Enabled(page, 1778) || Enabled(page, 1192));
  }, false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, false, true, false}));
}

// Types into the edit field key by key and compares what the dialog keeps as the code with what it
// shows. The two can differ while a number is still incomplete.
TEST_F(AdminAccountingPageTest, TheSpecificCodeAsItIsTyped) {
  struct Case {
    const char* what;
    bool eightDigits;
    std::u16string typed;
    std::string kept;
  };
  // On a model with 7 or 4 digits, 12345 has neither length, so the code kept is its first four
  // digits, 1234. The field cannot drop the fifth digit at once, or the seven-digit case could
  // never be typed to its end.
  const Case cases[] = {
      {"7 or 4 digits: five typed keep four", false, u"12345", "1234"},
      {"7 or 4 digits: seven typed", false, u"1234567", "1234567"},
      {"7 or 4 digits: a letter is taken back", false, u"1234x", "1234"},
      {"1 to 8 digits: every length", true, u"123", "123"},
      {"1 to 8 digits: a letter is taken back", true, u"12a", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The digit rule is a property of the model and has to be set before Run opens the dialog.
    SetBit(198, 15, c.eightDigits);
    Store(0);
    Stored(kOn, 1, 0, "");
    std::string kept;
    std::u16string shown;
    Run([&](CAdminDlg2& dlg, HWND page) {
      // Typed keys go to the window with the focus, so the edit field needs it first.
      SetFocus(GetDlgItem(page, kEdit));
      zv::ui::Type(c.typed);
      zv::ui::PumpUntilIdle();
      // Entry 0 of m_szAcctID holds the specific code, already cut to a permitted length.
      kept = dlg.m_szAcctID[0];
      shown = zv::ui::Text(GetDlgItem(page, kEdit));
    }, false);
    EXPECT_EQ(kept, c.kept);
    // True only for the cases ending in a letter, since letters sort behind 9. There the letter
    // must vanish from the field too; for plain digits the field may hold more than the code kept.
    if (c.typed.back() > u'9') {
      EXPECT_EQ(shown, std::u16string(c.kept.begin(), c.kept.end()));
    }
  }
  // With 1 to 8 digits clearing the field empties the code; OK then refuses
  // it with message 988 and the dialog stays open.
  SetBit(198, 15, true);
  Stored(kOn, 1, 0, "42");
  zv::msgbox::Clear();
  // Starts as a value the dialog cannot produce, so a step that did not run is not mistaken for an
  // emptied code.
  std::string kept = "-";
  // Run clicks one button and expects the dialog to close; here OK is refused and Cancel has to
  // follow, so the script is written out.
  CAdminDlg2 dlg;
  ModalScript script;
  script.Then([&](HWND h) {
    zv::ui::ClickTab(dlg.GetTab(), 2);
    HWND page = dlg.GetPage(2);
    // Setting the text notifies the page just as typing does, so the code is already empty when
    // the next line reads it.
    SetDlgItemTextW(page, kEdit, u"");
    kept = dlg.m_szAcctID[0];
    zv::ui::Click(GetDlgItem(h, IDOK));
    zv::ui::PumpUntilIdle();
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  // 0 comes from the Cancel click, which shows that the refused OK had not ended the dialog.
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
  EXPECT_EQ(kept, "");
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(988));
}

// The limit holds on both ways of adding, the button and the Insert key.
TEST_F(AdminAccountingPageTest, OneHundredCodesFillTheList) {
  Store(100);
  Stored(kOn | kNoID, 0, 0);
  // Starts as the opposite of the expected value, so the test fails if the step is never reached.
  bool add = true;
  int rows = 0;
  Run([&](CAdminDlg2&, HWND page) {
    HWND lv = GetDlgItem(page, 1192);
    add = Enabled(page, 1778);
    SetFocus(lv);
    zv::ui::Press(VK_INSERT);
    zv::ui::PumpUntilIdle();
    rows = zv::ui::ListViewItemCount(lv);
  }, false);
  EXPECT_FALSE(add);
  EXPECT_EQ(rows, 100);  // no edit dialog opened (the script has no step for it)
}

// Job accounting and user login exclude each other. The login value is read right after the click
// and again from the setup record after OK, so both the immediate change and the saved one are
// covered.
TEST_F(AdminAccountingPageTest, JobAccountingSwitchesUserLoginOff) {
  // The bit has to be set before the dialog is built because it decides which pages exist; with it
  // the accounting page moves from index 2 to 3.
  SetBit(206, 23, true);  // user login: the accounting page is the fourth
  Store(2);
  Stored(0, 0, 0);
  // User login starts switched on, otherwise finding it off at the end would prove nothing.
  s_->sAdminFlags2.bUserLogin = 1;
  s_->sAdminFlags2.bPrompt = 1;
  BYTE login = 1;
  CAdminDlg2 dlg;
  ModalScript script;
  script.Then([&](HWND h) {
    zv::ui::ClickTab(dlg.GetTab(), 3);
    zv::ui::PumpUntilIdle();
    HWND page = dlg.GetPage(3);
    zv::ui::Click(GetDlgItem(page, kCheck));
    // Read before OK, which shows that the click itself switches the login off and not just the
    // saving.
    login = dlg.m_bUserLogin;
    Snapshot(h, "admin-accounting-page");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 1);
  EXPECT_EQ(login, 0);
  EXPECT_NE(s_->sAdminFlags.dwFlags & kOn, 0u);
  EXPECT_EQ(s_->sAdminFlags2.bUserLogin, 0);
}

}  // namespace

namespace {

// The tool's offer follows the auto-configuration engine's port tests (its
// own tests cover the port kinds): the fixture's printer is on LPT1:.
TEST_F(AdminAccountingPageTest, TheToolIsNotOfferedOnALocalPort) {
  // A dialog that was never initialised has no printer behind it; it then counts as being on a
  // local port and the tool is not offered.
  CAdminDlg2 unbound;
  EXPECT_FALSE(unbound.ShouldJactBeEnabled()) << "no printer data";
  EXPECT_TRUE(unbound.IsLocalPrinterPort());
  CAdminDlg2 dlg;
  // Init alone binds the printer, so the port can be asked for without showing the dialog.
  dlg.Init(nullptr, nullptr, &collection_);
  EXPECT_TRUE(dlg.IsLocalPrinterPort());
  EXPECT_FALSE(dlg.ShouldJactBeEnabled());
}

}  // namespace

namespace {

// Adds a folder for exported files that exists only for the length of one test. The dialog sees it
// under a Windows path, the test's own file access under the host path in dir_.
class AdminAccountingFilesTest : public AdminAccountingPageTest {
 protected:
  void SetUp() override {
    AdminAccountingPageTest::SetUp();
    CreateDirectoryW(u"C:\\zvcodes", nullptr);
    dir_ = zv::fs::ToHostPath(u"C:\\zvcodes");
  }
  void TearDown() override {
    // Answers a test queued but did not use would otherwise be given to the file dialogs of the
    // next test.
    zv::ui::ClearCommonDialogScripts();
    // Exported files are read-only, so the owner's rights are restored before the folder is
    // removed. Passing the error code keeps a failed permission change or removal from throwing
    // during cleanup.
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::permissions(f.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
    AdminAccountingPageTest::TearDown();
  }
  // Widens the name character by character, which is correct only for plain ASCII names.
  static std::u16string Path(const char* name) {
    std::u16string path = u"C:\\zvcodes\\";
    for (const char* p = name; *p; ++p) path += static_cast<char16_t>(*p);
    return path;
  }
  // Returns exactly n bytes; when the file is shorter, the rest stays zero. A comparison string
  // therefore has to be n characters long, as MGMTCODE is with 8.
  std::string Head(const char* name, size_t n) {
    std::ifstream in((dir_ / name).string(), std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    return head;
  }
  static std::vector<std::u16string> Codes(HWND page) { return zv::ui::ListViewItems(GetDlgItem(page, 1192)); }
  std::filesystem::path dir_;
};

// Writes the same three codes in both forms, empties the list and reads each file back, then
// offers a file that is neither form. The spelling of the extension decides the form written, so
// the capitals in a.CSV matter.
TEST_F(AdminAccountingFilesTest, ExportAndImportByTheExtension) {
  Store(3);
  Stored(kOn | kNoID, 0, 0);
  std::vector<std::u16string> afterBinary, afterText, afterJunk;
  bool exportAfterEmpty = true;
  int textCount = 0;
  Run([&](CAdminDlg2& dlg, HWND page) {
    // Capital CSV: the binary form; "csv": the comma-separated one. Both
    // are read-only afterwards.
    zv::ui::ScriptFileDialogs({{true, Path("a.CSV")}});
    zv::ui::Click(GetDlgItem(page, 1780));
    zv::ui::ScriptFileDialogs({{true, Path("b.csv")}});
    zv::ui::Click(GetDlgItem(page, 1780));
    EXPECT_EQ(Head("a.CSV", 8), "MGMTCODE");
    EXPECT_NE(Head("b.csv", 8), "MGMTCODE");
    EXPECT_EQ(GetFileAttributesW(Path("b.csv").c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    // Exporting again asks first; Cancel leaves the file.
    zv::msgbox::ScriptAnswers({IDCANCEL});
    zv::ui::ScriptFileDialogs({{true, Path("b.csv")}});
    zv::ui::Click(GetDlgItem(page, 1780));
    // Delete every code, then read each file back.
    HWND lv = GetDlgItem(page, 1192);
    // A plain click would leave a single row selected, so each row gets its selected state by
    // message. The mask limits the change to that one state bit.
    for (int i = 0; i < 3; ++i) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED;
      state.state = LVIS_SELECTED;
      SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    }
    zv::ui::Click(GetDlgItem(page, 1776));
    exportAfterEmpty = Enabled(page, 1780);
    zv::ui::ScriptFileDialogs({{true, Path("a.CSV")}});
    zv::ui::Click(GetDlgItem(page, 1779));
    afterBinary = Codes(page);
    // The list is emptied between the imports; otherwise the codes read from the first file would
    // still be there and the second import would prove nothing.
    dlg.ClearManageList();
    zv::ui::ScriptFileDialogs({{true, Path("b.csv")}});
    zv::ui::Click(GetDlgItem(page, 1779));
    afterText = Codes(page);
    // The dialog keeps its own count beside the rows shown, and an import has to bring both to the
    // same number.
    textCount = dlg.m_nManageCodes;
    std::ofstream((dir_ / "junk.csv").string(), std::ios::binary) << "junk";
    zv::ui::ScriptFileDialogs({{true, Path("junk.csv")}});
    zv::ui::Click(GetDlgItem(page, 1779));
    afterJunk = Codes(page);
  }, false);
  const std::vector<std::u16string> codes = {u"1000000", u"1000001", u"1000002"};
  EXPECT_FALSE(exportAfterEmpty);
  EXPECT_EQ(afterBinary, codes);
  EXPECT_EQ(afterText, codes);
  EXPECT_EQ(textCount, 3);
  EXPECT_EQ(afterJunk, codes) << "a refused file leaves the list";
  const auto shown = zv::msgbox::Shown();
  // Exactly two messages also means that deleting the codes and the successful imports and exports
  // showed none.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, Text(1790));
  EXPECT_EQ(shown[0].caption, Text(1784));
  EXPECT_EQ(shown[1].text, Text(1789));
  EXPECT_EQ(shown[1].caption, Text(1783));
}

// The first run only produces a file with three codes; the second tries to read it on a model that
// takes two.
TEST_F(AdminAccountingFilesTest, MoreCodesThanTheModelTakes) {
  Store(3);
  Stored(kOn | kNoID, 0, 0);
  Run([&](CAdminDlg2&, HWND page) {
    zv::ui::ScriptFileDialogs({{true, Path("three.zvc")}});
    zv::ui::Click(GetDlgItem(page, 1780));
  }, false);
  // Lowered only after the export, since the first run needs all three codes in the list.
  SetWord(248, 2);
  Store(1);
  std::vector<std::u16string> after;
  Run([&](CAdminDlg2&, HWND page) {
    zv::ui::ScriptFileDialogs({{true, Path("three.zvc")}});
    zv::ui::Click(GetDlgItem(page, 1779));
    after = Codes(page);
  }, false);
  // The file is refused as a whole: neither the two codes that would fit nor any other part of it
  // is taken, and the single stored code stays.
  EXPECT_EQ(after, std::vector<std::u16string>{u"1000000"});
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(1791));
}

}  // namespace

namespace {

// Calls the parser directly, without a printer or dialog. IDs and names come as two tab-separated
// strings that must match entry by entry; the result is 0 or the number of the message to show.
TEST(AdminDeviceAccounts, TheToolsAccountsAreCheckedBeforeTheyAreTaken) {
  // The strings, capacity and digit rule are the input; rc and codes are the expected outcome,
  // with codes empty for every refusal.
  struct Case {
    const char* what;
    std::string ids, names;
    int capacity;
    bool eightDigits;
    int rc;
    std::vector<std::u16string> codes;
  };
  // An empty name is allowed but still counts: the trailing tab in the second case makes two names
  // for two IDs. Too many accounts give 1791, and the other refusals here give 9055.
  const Case cases[] = {
      {"two accounts", "1234567\t7654321", "Sales\tBuying", 100, false, 0, {u"1234567", u"7654321"}},
      {"UTF-8 names, 1 to 8 digits", "1\t12345678", "M\xC3\xBCller\t", 100, true, 0, {u"1", u"12345678"}},
      {"three IDs, two names", "1111111\t2222222\t3333333", "a\tb", 100, false, 9055, {}},
      {"no account", "", "", 100, false, 9055, {}},
      {"more than the capacity", "1111111\t2222222\t3333333", "a\tb\tc", 2, false, 1791, {}},
      {"a code twice", "1111111\t1111111", "a\tb", 100, false, 9055, {}},
      {"five digits on a 7-or-4 model", "12345", "a", 100, false, 9055, {}},
      {"nine digits", "123456789", "a", 100, true, 9055, {}},
      {"a letter in the code", "12a4", "a", 100, false, 9055, {}},
      {"an empty code", "\t1234", "a\tb", 100, true, 9055, {}},
      {"a name longer than its field", "1234", std::string(33, 'n'), 100, false, 9055, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManageCodeList list;
    list.push_back(NewManageCodeRecord());  // a parse that fails leaves the list empty
    EXPECT_EQ(CAdminDlg2::ParseDeviceAccounts(c.ids, c.names, c.capacity, c.eightDigits, &list), c.rc);
    std::vector<std::u16string> codes;
    for (const auto& e : list) codes.push_back(e->szCode);
    EXPECT_EQ(codes, c.codes);
    // Names are checked for number and length but are not copied into the records, so the first
    // user name stays empty even for accepted accounts.
    for (const auto& e : list) EXPECT_EQ(e->szUserNames[0][0], 0);
  }
}

// Puts accounts where the tool would leave its results, in the key shared by all printers. The
// values replace those of an earlier call, and their lengths include the terminator, as REG_SZ
// requires.
void PutResults(const char* ids, const char* names) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(h, "AccountID", 0, REG_SZ, reinterpret_cast<const BYTE*>(ids), static_cast<DWORD>(std::strlen(ids) + 1));
  RegSetValueExA(h, "AccountName", 0, REG_SZ, reinterpret_cast<const BYTE*>(names),
                 static_cast<DWORD>(std::strlen(names) + 1));
  RegCloseKey(h);
}

// Takes results directly, without a login. A good set replaces the two stored codes by three; a
// following bad set must leave those three and not fall back to the older list.
TEST_F(AdminAccountingPageTest, TheDevicesAccountsReplaceTheList) {
  Store(2);
  Stored(kOn | kNoID, 0, 0);
  PutResults("7000001\t7000002\t7000003", "one\ttwo\tthree");
  std::vector<std::u16string> rows, unchanged;
  // Both start at -2, which is none of the results expected, so a call that did not happen is
  // noticed.
  int rc = -2, rcBad = -2;
  Run([&](CAdminDlg2& dlg, HWND page) {
    rc = dlg.TakeDeviceAccounts(page);
    rows = zv::ui::ListViewItems(GetDlgItem(page, 1192));
    // Two IDs with one name, which the parser refuses with 9055.
    PutResults("7000004\t7000005", "four");
    rcBad = dlg.TakeDeviceAccounts(page);
    unchanged = zv::ui::ListViewItems(GetDlgItem(page, 1192));
  }, true);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"7000001", u"7000002", u"7000003"}));
  EXPECT_EQ(rcBad, 9055);
  EXPECT_EQ(unchanged, rows);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(9060));
  // Removed so that no later test finds these accounts as results of its own.
  RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support\\");
}

}  // namespace

namespace {

// The retrieval's device login against the auto-configuration tool itself
// (standin/config_tool): the printer on a Standard TCP/IP port, the tool in
// the driver folder, the device's logins and accounts in the tool's users
// file.
constexpr char16_t kToolPort[] = u"IP_127.0.0.1";
// The printer's own results key below the shared one. The tool writes here when the bit set in
// Rebind asks for a key per printer; PutResults writes to the shared key above it.
constexpr char16_t kResults[] = u"Software\\Morvade Quel\\BIDI Support\\Dialog Laser\\";
// Controls of the login dialog. The account field belongs to the variant for account-ID models,
// which has no user name field.
constexpr int kLoginUser = 61401, kLoginPassword = 61402, kAuthOn = 61399, kAuthOff = 61400, kLoginAccount = 61405;

void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

// Waits until the dialog has handled the change, so the state of its OK button can be read
// straight afterwards.
void Put(HWND h, int id, const std::u16string& text) {
  SetDlgItemTextW(h, id, text.c_str());
  zv::ui::PumpUntilIdle();
}

// Fixture in which the real tool is started against a simulated device. A test describes the
// device with Users, runs Retrieve with the steps for the login dialog, and then checks the
// messages, the rows and the stored login.
class AdminDeviceLoginTest : public AdminAccountingPageTest {
 protected:
  void SetUp() override {
    AdminAccountingPageTest::SetUp();
    // The order matters: the port must exist before a printer is put on it, and the printer is set
    // up completely before Rebind reads it.
    ASSERT_TRUE(zv::spooler::AddPort(kToolPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const std::u16string address = u"127.0.0.1";
    // The length is in bytes: two for each UTF-16 unit, with one more unit for the terminator.
    RegSetValueExW(h, u"IPAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(address.c_str()),
                   static_cast<DWORD>((address.size() + 1) * 2));
    RegCloseKey(h);
    // The printer moves to the port, the tool into its driver folder.
    zv::spooler::DeletePrinter(std::u16string_view(uitest::kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(uitest::kPrinter, uitest::kDriver, kToolPort));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(uitest::kDriver, {std::string(ZV_MODULE_DIR) + "/jact2.exe"}));
    HANDLE hp = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(uitest::kPrinter, &hp, &defaults));
    // The printer was just added anew, so it gets an empty setup record with a valid size and
    // version for the dialog to work on.
    PRINTER_SETUP setup{};
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
    SetPrinterDataW(hp, u"Setup", REG_BINARY, reinterpret_cast<BYTE*>(&setup), sizeof(setup));
    ClosePrinter(hp);
    Rebind();
    users_ = zv::state::Folder() / "jact-users.txt";
    SetEnv("ZV_JACT_USERS", users_.string());
    // A path that does not exist, so the tool finds no SNMP library there and depends on nothing
    // installed on the machine.
    SetEnv("ZV_JACT_SNMP_LIBRARY", "/nonexistent/vqDiscover.dll");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    // The run reads the tool's findings once it has written them (no
    // waiting box), without waiting to the next whole second.
    zv::testpoint::SetForTests("jact-started", [] {
      for (int i = 0; i < 6000; ++i) {
        const int status = Status();
        if (status >= 0 && status != 0xFF) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Moves the clock to 50 ms before the next whole second: at 12340 ticks it becomes 13 * 1000
      // - 50 = 12950, so the dialog's next full second is reached almost at once.
      zv::clock::SetTicks((GetTickCount64() / 1000 + 1) * 1000 - 50);
    });
  }
  void TearDown() override {
    // The hook and the clock are global, so both are given back before anything else; left in
    // place they would affect the tests that follow.
    zv::testpoint::SetForTests("jact-started", {});
    zv::clock::UseRealClock();
    unsetenv("ZV_JACT_USERS");
    unsetenv("ZV_JACT_SNMP_LIBRARY");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1");
    std::filesystem::remove(users_);
    AdminAccountingPageTest::TearDown();
    // Deleted after the base teardown, because the fixture's printer stands on this port.
    zv::spooler::DeletePort(kToolPort);
  }
  // A fresh printer-data object with the model's tool bits.
  void Rebind() {
    // The new object brings its own model data and setup record, so each model bit is set again
    // below and s_ is fetched anew; the old s_ must not be used after this.
    pd_ = Bind("0x0409");
    // The engine works on the document's settings.
    const std::vector<BYTE> devmode = zvtest::MainDevMode();
    ASSERT_TRUE(pd_->SetCurrentDevModeWForTest(devmode.data(), devmode.size()));
    SetBit(206, 23, false);
    SetBit(202, 0, false);
    SetBit(190, 12, true);
    SetBit(198, 15, false);
    SetWord(248, 0);
    SetBit(198, 16, true);  // the tool is offered
    SetBit(210, 20, true);  // the newer tool, the printer's own results key
    s_ = pd_->GetPrinterSetup();
    // Job accounting starts on in prompt mode, which gives each test an enabled list without tying
    // it to a code.
    s_->sAdminFlags.dwFlags = (s_->sAdminFlags.dwFlags & ~(kOn | kNoID | kValidateUser)) | kOn | kNoID;
  }
  // Turns the model into one whose device login asks for an account ID. Has to be called after
  // Rebind, which would replace the model data.
  void AccountIdModel() {
    DWORD v = 0;
    BYTE* hdr = reinterpret_cast<BYTE*>(pd_->GetModelHeader());
    std::memcpy(&v, hdr + 194, 4);
    // Replaces the four-bit field at bits 5 to 8 by 1 and keeps its neighbours: 0x1FF becomes
    // 0x01F after the mask and 0x03F after the or. The value is copied with memcpy because offset
    // 194 is not aligned for a DWORD.
    v = (v & ~(0xFu << 5)) | (1u << 5);
    std::memcpy(hdr + 194, &v, 4);
    SetWord(250, 28);
  }
  // Rewrites the whole file, so each call describes the device completely. A line is a keyword and
  // tab-separated values; a user line holds the name, the password and whether authentication is
  // on (1) or off (0).
  void Users(const std::string& text) {
    std::ofstream out(users_, std::ios::binary);
    out << text;
  }
  // First byte of the tool's Status value, or -1 while the key or value is missing or empty. The
  // hook in SetUp uses that to tell a tool that has written nothing yet from one that has.
  static int Status() {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kResults, 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
    BYTE buf[256] = {};
    DWORD cb = sizeof(buf);
    const LONG rc = RegQueryValueExA(h, "Status", nullptr, nullptr, buf, &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS && cb ? buf[0] : -1;
  }
  // Asks for the size first and then for the data. An absent value and an empty one both give an
  // empty vector, which the tests use to show that nothing was written.
  std::vector<BYTE> Value(const char* name) {
    DWORD cb = 0;
    pd_->GetPrinterRegData(name, nullptr, &cb);
    if (cb == 0) return {};
    std::vector<BYTE> bytes(cb);
    if (!pd_->GetPrinterRegData(name, bytes.data(), &cb)) return {};
    bytes.resize(cb);
    return bytes;
  }
  static std::u16string Field(HWND h, int id) {
    WCHAR text[300] = {};
    GetDlgItemTextW(h, id, text, 300);
    return text;
  }
  // Runs the retrieval from the accounting page; the steps act on the login.
  std::vector<std::u16string> Retrieve(std::vector<ModalScript::Step> login, bool ok = false) {
    // The login steps go in as nested ones because RetrieveManageCodes opens the login dialog and
    // returns only when it is closed; the rows are read after that. By default the administrator
    // dialog is then cancelled, so changes to the list are not saved, while a login already
    // accepted stays stored.
    std::vector<std::u16string> rows;
    Run(
        [&](CAdminDlg2& dlg, HWND page) {
          dlg.RetrieveManageCodes(page);
          rows = zv::ui::ListViewItems(GetDlgItem(page, 1192));
        },
        ok, std::move(login));
    return rows;
  }
  // Builds a step that fills in the login, picks the authentication and clicks OK or Cancel. It
  // captures by value because the step runs long after the arguments are gone. Inside this class
  // the name hides zv::ui::Type.
  static ModalScript::Step Type(std::u16string user, std::u16string password, bool auth, bool ok = true) {
    return [=](HWND h) {
      Put(h, kLoginUser, user);
      Put(h, kLoginPassword, password);
      zv::ui::Click(GetDlgItem(h, auth ? kAuthOn : kAuthOff));
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    };
  }
  // Translates the messages shown back to their IDs, in order and with repeats. It compares only
  // the beginning of the text, so one with something added behind it is still recognised; messages
  // outside this list are not reported.
  std::vector<UINT> Messages() {
    std::vector<UINT> ids;
    for (const auto& m : zv::msgbox::Shown())
      for (UINT id : {9055u, 1791u, 1954u, 1956u, 3447u, 9061u, 9062u, 9064u, 9065u})
        if (m.text.rfind(Text(id), 0) == 0) ids.push_back(id);
    return ids;
  }
  std::filesystem::path users_;
};

// Has no model line on purpose: each test puts one in front, or leaves it out to play a device
// that reports none.
constexpr char kAccounts[] = "ids\t7000001\t7000002\nnames\tSales\tBuying\n";

TEST_F(AdminDeviceLoginTest, TheUserNameLoginOpensWithTheSavedLoginAndStoresOnlyAnAcceptedOne) {
  Store(1);
  // The saved login: the user name, the password in its stored form,
  // authentication on.
  const std::u16string saved = u"alice";
  // The value has a fixed size of 255 bytes, the size the dialog writes too: five characters take
  // ten bytes and the zeros behind them end the string.
  BYTE wide[255] = {};
  std::memcpy(wide, saved.c_str(), saved.size() * 2);
  ASSERT_TRUE(pd_->SetPrinterRegData("PrinterLoginUName", REG_SZ, wide, sizeof(wide)));
  BYTE field[256] = {};
  ASSERT_TRUE(WriteStoredPassword(field, 256, "old pw"));
  ASSERT_TRUE(pd_->SetPrinterRegData("PrinterLoginPass", REG_BINARY, field, sizeof(field)));
  const DWORD on = 1;
  ASSERT_TRUE(pd_->SetPrinterRegData("PrinterLoginAuth", REG_DWORD, &on, sizeof(on)));
  // The device knows another user than the saved one and wants authentication off, so the saved
  // login cannot succeed by accident.
  Users(std::string("model\tDialog\nuser\tbob\tsecret word\t0\n") + kAccounts);

  // Shown as saved; three blanks leave OK off, a password may be empty;
  // a refused login stays open with 9064 and stores nothing.
  std::u16string shownUser, shownPassword;
  // Each flag starts as the opposite of what is expected, so none of them passes without the step
  // having run.
  bool authOn = false, okForBlanks = true, okForEmptyPassword = false;
  std::vector<std::u16string> rows = Retrieve({[&](HWND h) {
    shownUser = Field(h, kLoginUser);
    shownPassword = Field(h, kLoginPassword);
    authOn = IsDlgButtonChecked(h, kAuthOn) == BST_CHECKED;
    Snapshot(h, "device-login-user-name");
    Put(h, kLoginUser, u"   ");
    okForBlanks = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    Put(h, kLoginUser, u"bob");
    Put(h, kLoginPassword, u"");
    okForEmptyPassword = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    Put(h, kLoginPassword, u"wrong");
    // This login is refused and the dialog stays open, which is why the Cancel on the next line
    // still finds its button.
    zv::ui::Click(GetDlgItem(h, IDOK));
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  }});
  EXPECT_EQ(shownUser, u"alice");
  EXPECT_EQ(shownPassword, u"old pw");
  EXPECT_TRUE(authOn);
  EXPECT_FALSE(okForBlanks);
  EXPECT_TRUE(okForEmptyPassword);
  EXPECT_EQ(Messages(), std::vector<UINT>{9064});
  EXPECT_EQ(rows.size(), 1u) << "the list stays";
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginText(pd_, "PrinterLoginUName"), u"alice");

  // Cancel with the right login typed stores nothing either.
  zv::msgbox::Clear();
  // User, password and authentication are all correct here, so only the Cancel can be the reason
  // that nothing is stored.
  rows = Retrieve({Type(u"bob", u"secret word", false, false)});
  EXPECT_EQ(rows.size(), 1u) << "cancelled";
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginText(pd_, "PrinterLoginUName"), u"alice");

  // Authentication must be what the device asks for: on is refused (the
  // dialog stays open), off then is accepted; the accounts replace the list
  // and the login is stored.
  zv::msgbox::Clear();
  rows = Retrieve({[&](HWND h) {
    // Type clicks OK with authentication on and is refused. The same step then goes on in the
    // dialog that is still open, changing only the authentication, so that alone decides between
    // refusal and acceptance.
    Type(u"bob", u"secret word", true)(h);
    zv::ui::Click(GetDlgItem(h, kAuthOff));
    zv::ui::Click(GetDlgItem(h, IDOK));
  }});
  EXPECT_EQ(Messages(), std::vector<UINT>{9064});
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"7000001", u"7000002"}));
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginText(pd_, "PrinterLoginUName"), u"bob");
  EXPECT_EQ(Value("PrinterLoginUName").size(), 255u);
  const std::vector<BYTE> pass = Value("PrinterLoginPass");
  ASSERT_EQ(pass.size(), 256u);
  EXPECT_TRUE(IsStoredForm(pass.data(), 256));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pass.data()), pass.size()).find("secret"), std::string::npos)
      << "never in clear";
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginPassword(pd_), u"secret word");
  // A DWORD 0: the setting the device accepted replaces the saved 1.
  EXPECT_EQ(Value("PrinterLoginAuth"), (std::vector<BYTE>{0, 0, 0, 0}));
}

// The reader has to cope with three contents of the same value: the stored form used today, a wide
// string in clear and a narrow one. The length 7 is the six letters of the last with its
// terminator.
TEST_F(AdminDeviceLoginTest, AnOlderClearPasswordIsStillRead) {
  const std::u16string clear = u"plain";
  ASSERT_TRUE(pd_->SetPrinterRegData("PrinterLoginPass", REG_SZ, clear.c_str(), static_cast<DWORD>((clear.size() + 1) * 2)));
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginPassword(pd_), u"plain");
  ASSERT_TRUE(pd_->SetPrinterRegData("PrinterLoginPass", REG_BINARY, "narrow", 7));
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginPassword(pd_), u"narrow");
}

// The same course as the user-name login, but with one field. An empty ID disables OK, a wrong one
// is refused with 9061 in the open dialog, and the right one is taken within the same step.
TEST_F(AdminDeviceLoginTest, TheAccountIdLoginOnItsModels) {
  AccountIdModel();
  Store(1);
  const std::u16string saved = u"4711";
  BYTE wide[255] = {};
  std::memcpy(wide, saved.c_str(), saved.size() * 2);
  ASSERT_TRUE(pd_->SetPrinterRegData("PrinterLoginAccountID", REG_SZ, wide, sizeof(wide)));
  Users(std::string("model\tDialog Laser\naccount\t0815\n") + kAccounts);
  std::u16string shown;
  bool okForEmpty = true, hasUserField = true;
  std::vector<std::u16string> rows = Retrieve({[&](HWND h) {
    shown = Field(h, kLoginAccount);
    // GetDlgItem gives null for a control the dialog does not have, which shows that the other
    // variant of the dialog was opened.
    hasUserField = GetDlgItem(h, kLoginUser) != nullptr;
    Snapshot(h, "device-login-account-id");
    Put(h, kLoginAccount, u"");
    okForEmpty = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    Put(h, kLoginAccount, u"4711");
    zv::ui::Click(GetDlgItem(h, IDOK));  // refused: 9061
    Put(h, kLoginAccount, u"0815");
    zv::ui::Click(GetDlgItem(h, IDOK));
  }});
  EXPECT_EQ(shown, u"4711");
  EXPECT_FALSE(hasUserField);
  EXPECT_FALSE(okForEmpty);
  EXPECT_EQ(Messages(), std::vector<UINT>{9061});
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"7000001", u"7000002"}));
  EXPECT_EQ(ManageCodeEditDlg::ReadLoginText(pd_, "PrinterLoginAccountID"), u"0815");
  EXPECT_EQ(Value("PrinterLoginAccountID").size(), 255u);
  EXPECT_TRUE(Value("PrinterLoginUName").empty()) << "the user-name login is not written";
}

// The device's answer checked: its model, then its accounts; each refusal
// leaves the list and stores no login.
TEST_F(AdminDeviceLoginTest, TheModelAndTheAccountsAreCheckedBeforeAnythingIsTaken) {
  // The bools universal and optionForm choose the printer's configuration; stored tells whether
  // the login must have been saved. The rows with 9055 expect it saved although the accounts are
  // refused, because the login itself was accepted.
  struct Case {
    const char* name;
    std::string users;
    bool universal, optionForm;
    UINT message;
    bool stored;
  };
  // The login is right in every case, so a refusal can come only from the model or the accounts.
  const std::string login = "user\tbob\tpw\t0\n";
  const Case cases[] = {
      {"no model reported", login + kAccounts, false, false, 1954, false},
      {"no model reported, option form", login + kAccounts, false, true, 1956, false},
      {"a model within the printer's name", "model\tLaser\n" + login + kAccounts, false, false, 0, true},
      {"another model passes on the printer's own name", "model\tZV Other\n" + login + kAccounts, false, false, 0,
       true},
      {"another model in universal-driver mode", "model\tZV Other\n" + login + kAccounts, true, false, 9065, false},
      {"the universal model", "model\tZV C4535\n" + login + kAccounts, true, false, 0, true},
      {"three IDs, two names", "model\tLaser\n" + login + "ids\t7000001\t7000002\t7000003\nnames\tone\ttwo\n", false,
       false, 9055, true},
      {"no accounts", "model\tLaser\n" + login + "ids\t\nnames\t\n", false, false, 9055, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with fresh model data, so the option bit and the list of the case before do
    // not carry over.
    Rebind();
    Store(1);
    // A login stored by an accepted case would otherwise still be there when a later case expects
    // none.
    pd_->DeletePrinterRegData("PrinterLoginUName");
    pd_->SetUniversalDriverFlag(c.universal ? 1 : 0);
    // The reported model only has to be contained in this name: ZV C4535 is accepted in
    // universal-driver mode, ZV Other is not.
    const std::u16string universal = u"ZV C4535 Universal";
    pd_->SetPrinterRegData("UniversalModelName", REG_SZ, universal.c_str(),
                           static_cast<DWORD>((universal.size() + 1) * 2));
    SetBit(210, 23, c.optionForm);
    Users(c.users);
    // The step below uses the message list to tell whether its login was refused, so messages of
    // earlier cases must be gone.
    zv::msgbox::Clear();
    const bool accepted = c.message == 0 || c.message == 9055;
    std::vector<ModalScript::Step> steps = {[&](HWND h) {
      Type(u"bob", u"pw", false)(h);
      // Refused: the dialog stays open with its message.
      if (!zv::msgbox::Shown().empty()) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    }};
    const std::vector<std::u16string> rows = Retrieve(steps);
    EXPECT_EQ(Messages(), c.message ? std::vector<UINT>{c.message} : std::vector<UINT>{});
    // Two rows when the device's accounts were taken, otherwise the one code from Store. An
    // accepted login with refused accounts counts as the latter.
    EXPECT_EQ(rows.size(), accepted && c.message == 0 ? 2u : 1u);
    EXPECT_EQ(ManageCodeEditDlg::ReadLoginText(pd_, "PrinterLoginUName"), c.stored ? u"bob" : u"");
    pd_->SetUniversalDriverFlag(0);
  }
}

// Without the engine (here: a model without the tool) the login ends as
// accepted without running; an earlier run's accounts are not taken.
TEST_F(AdminDeviceLoginTest, AnEarlierRunsAccountsAreNotTakenWhenNoLoginRan) {
  Store(2);
  // Takes back the two tool bits Rebind has set. Without the second the results are looked for in
  // the shared key, which is just where the next line puts the old account.
  SetBit(198, 16, false);
  SetBit(210, 20, false);
  PutResults("7000009", "stale");
  const std::vector<std::u16string> before = {u"1000000", u"1000001"};
  const std::vector<std::u16string> rows = Retrieve({Type(u"bob", u"pw", false)});
  EXPECT_EQ(rows, before);
  EXPECT_TRUE(Messages().empty());
  // The dialog ended with OK, but since no login ran against the device none is stored.
  EXPECT_TRUE(Value("PrinterLoginUName").empty());
  RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support\\");
}

// More accounts than the model takes: 1791, the list stays.
TEST_F(AdminDeviceLoginTest, MoreAccountsThanTheListTakes) {
  Store(1);
  std::string ids = "ids", names = "names";
  // 101 accounts, from 7000000 to 7000100, are one more than the 100 the list takes. All codes
  // differ and each has a name, so the number is the only ground for refusal.
  for (int i = 0; i < 101; ++i) {
    ids += "\t" + std::to_string(7000000 + i);
    names += "\tn" + std::to_string(i);
  }
  Users("model\tLaser\nuser\tbob\tpw\t1\n" + ids + "\n" + names + "\n");
  const std::vector<std::u16string> rows = Retrieve({Type(u"bob", u"pw", true)});
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(Messages(), std::vector<UINT>{1791});
}

}  // namespace

namespace {

// A connection to a shared printer whose own results key is missing: the
// key named after its full name with commas for the backslashes is used.
TEST_F(AdminAccountingPageTest, AConnectionsResultsKeyFallsBackToItsFullNameWithCommas) {
  ASSERT_TRUE(zv::spooler::AddConnection(u"printsrv", u"Shared Laser", uitest::kDriver, u"IP_SHARED"));
  {
    // Lives in its own block so that it is destroyed before the connection it was set up for is
    // deleted.
    uitest::TestPrinterData connection;
    ASSERT_TRUE(connection.Setup(nullptr, u"\\\\printsrv\\Shared Laser", CPrinterData::kPlatformX64, true, true,
                                 nullptr, false));
    // The bit for a results key per printer is set directly in this object's header, because the
    // fixture's model data belongs to a different printer.
    BYTE* hdr = reinterpret_cast<BYTE*>(connection.GetModelHeader());
    ASSERT_NE(hdr, nullptr);
    DWORD w210 = 0;
    std::memcpy(&w210, hdr + 210, 4);
    w210 |= 1u << 20;
    std::memcpy(hdr + 210, &w210, 4);
    // The printer's own key is named after its port, not its full name.
    WCHAR own[260] = u"\\\\printsrv\\Shared Laser";
    // Rewrites the buffer in place. The result must differ from the comma form, otherwise the key
    // found below could be the printer's own and the fallback would not be tested.
    connection.ConvertPrinterNameToRegPrinterName(own);
    EXPECT_NE(std::u16string(own), u",,printsrv,Shared Laser");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    // With neither key present the result is null; this also shows that the later success comes
    // from the key created in between.
    EXPECT_EQ(ManageCodeEditDlg::OpenDeviceResultsKey(&connection, connection.GetModelHeader()), nullptr)
        << "no key at all";
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support\\,,printsrv,Shared Laser\\", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // Eight bytes: the seven digits and the terminator.
    RegSetValueExA(h, "AccountID", 0, REG_SZ, reinterpret_cast<const BYTE*>("7000001"), 8);
    RegCloseKey(h);
    HKEY found = ManageCodeEditDlg::OpenDeviceResultsKey(&connection, connection.GetModelHeader());
    ASSERT_NE(found, nullptr);
    char text[16] = {};
    // One byte is held back, so the zeroed buffer ends the text even if the value comes without a
    // terminator.
    DWORD cb = sizeof(text) - 1;
    EXPECT_EQ(RegQueryValueExA(found, "AccountID", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &cb), ERROR_SUCCESS);
    EXPECT_STREQ(text, "7000001");
    // The key is handed over open, and closing it is up to the caller.
    RegCloseKey(found);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
  }
  zv::spooler::DeletePrinter(std::u16string_view(u"\\\\printsrv\\Shared Laser"));
}

}  // namespace
