// The administrator dialog's user-login page over a real printer: the login
// modes by list and format, the default login with its character checks and
// the earlier long fields, the user-ID list view and its editing through the
// edit dialog, the sort state, the list files both ways, and what OK and
// Cancel leave in the printer data.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "admin/tests/user_id_test_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"
#include "framework/user_id_list.h"
#include "framework/user_id_list_files.h"
#include "modal_script.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/manage_user_id_dlg.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

constexpr int kDefault = 1011, kAtPrint = 1518, kChecked = 1901, kFromList = 1909;

using Entry = admintest::UserIDTestEntry;

class AdminLoginPageTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, true);   // user login: the page is the third
    SetBit(202, 0, false);
    SetBit(190, 12, false);
    SetBit(190, 25, false);
    SetWord(258, 0);
    SetWord(298, 0);
    SetWord(312, 0);
    SetWord(248, 0);
    setup_ = pd_->GetPrinterSetup();
    setup_->sAdminFlags2.bUserLogin = 0;
    setup_->sAdminFlags2.bUserIDList = 0;
    setup_->sAdminFlags2.bPrompt = 0;
    CreateDirectoryW(u"C:\\zvlogin", nullptr);
    dir_ = zv::fs::ToHostPath(u"C:\\zvlogin");
  }
  void TearDown() override {
    zv::ui::ClearCommonDialogScripts();
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::permissions(f.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
    AdminHostTest::TearDown();
  }
  void StoreList(const std::vector<Entry>& entries) { admintest::StoreUserIDs(pd_, entries); }
  std::vector<Entry> StoredList() { return admintest::StoredUserIDs(pd_); }
  static std::vector<Entry> Entries(const CUserIDList& list) { return admintest::UserIDsOf(list); }
  static void ClickTab(HWND tab, int index) {
    RECT rc{};
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
    zv::ui::Click(tab, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  static void ClickHeader(HWND list, int column) { admintest::ClickListHeader(list, column); }
  // The edit dialog filled and closed with OK, or cancelled (null id).
  static ModalScript::Step Fill(const char16_t* id, const char16_t* password = u"", const char16_t* user = u"") {
    return admintest::FillUserIDEdit(id, password, user);
  }
  // A message box activates as a window of its own and takes a step of the
  // script; its answer comes from the scripted answers.
  static void MessageBoxStep(HWND) {}
  // Runs the dialog on the user-login page: the step, then OK or Cancel.
  void Run(const std::function<void(CAdminDlg2& dlg, HWND page)>& step, bool ok,
           std::vector<ModalScript::Step> nested = {}) {
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      ClickTab(dlg.GetTab(), 2);
      zv::ui::PumpUntilIdle();
      step(dlg, dlg.GetPage(2));
      zv::ui::PumpUntilIdle();
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    for (auto& s : nested) script.Then(s);
    dlg.DoModal(nullptr, &main_, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
  }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  static std::vector<std::u16string> Column(HWND page, int sub) {
    HWND list = GetDlgItem(page, 1910);
    std::vector<std::u16string> out;
    for (int i = 0; i < zv::ui::ListViewItemCount(list); ++i) out.push_back(zv::ui::ListViewItemText(list, i, sub));
    return out;
  }
  static std::u16string Path(const char* name) {
    std::u16string path = u"C:\\zvlogin\\";
    for (const char* p = name; *p; ++p) path += static_cast<char16_t>(*p);
    return path;
  }
  std::vector<std::u16string> Captions() {
    std::vector<std::u16string> out;
    for (const auto& r : zv::msgbox::Shown()) out.push_back(r.text);
    return out;
  }

  PDMAIN main_{};
  PRINTER_SETUP* setup_ = nullptr;
  std::filesystem::path dir_;
};

// ---- Modes ---------------------------------------------------------------------------

TEST_F(AdminLoginPageTest, ModeTableByListAndStoredMode) {
  struct Case {
    BYTE prompt, list;
    bool entries;
    int shown;
    bool listModesEnabled, fieldsEnabled;
  } cases[] = {
      {0, 0, false, kDefault, false, true}, {1, 0, false, kAtPrint, false, false},
      {1, 1, false, kAtPrint, false, false},  // mode 3 falls back to 2 without entries
      {0, 1, false, kDefault, false, true},   // mode 4 to 1
      {0, 0, true, kDefault, true, true},     {1, 0, true, kAtPrint, true, false},
      {1, 1, true, kChecked, true, false},    {0, 1, true, kFromList, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.prompt) << int(c.list) << c.entries);
    if (c.entries)
      StoreList({{"1234", "11", "alice"}});
    else
      StoreList({});
    setup_->sAdminFlags2.bUserLogin = 1;
    setup_->sAdminFlags2.bPrompt = c.prompt;
    setup_->sAdminFlags2.bUserIDList = c.list;
    Run([&](CAdminDlg2&, HWND page) {
      for (int id : {kDefault, kAtPrint, kChecked, kFromList}) EXPECT_EQ(Checked(page, id), id == c.shown) << id;
      EXPECT_EQ(Enabled(page, kChecked), c.listModesEnabled);
      EXPECT_EQ(Enabled(page, kFromList), c.listModesEnabled);
      EXPECT_EQ(Enabled(page, 1508), c.fieldsEnabled);
      EXPECT_EQ(Enabled(page, 1061), c.fieldsEnabled);
      EXPECT_TRUE(Enabled(page, 1900));
      EXPECT_EQ(Enabled(page, 1916), c.entries) << "Export only with entries";
      if (c.entries && c.shown == kChecked) Snapshot(GetParent(page), "admin-user-login-page");
    }, false);
  }
}

TEST_F(AdminLoginPageTest, UnknownFormatSwitchesLoginOffAndOkStoresIt) {
  SetWord(258, 2);
  setup_->sAdminFlags2.bUserLogin = 1;
  Run([&](CAdminDlg2& dlg, HWND page) {
    EXPECT_FALSE(Checked(page, 1900));
    EXPECT_EQ(dlg.m_bUserLogin, 0);
    EXPECT_FALSE(Enabled(page, kDefault));
    EXPECT_FALSE(Enabled(page, 1910));
  }, true);
  EXPECT_EQ(setup_->sAdminFlags2.bUserLogin, 0);
}

TEST_F(AdminLoginPageTest, EarlierLongFieldsMoveToTheirPlaces) {
  SetWord(258, 1);
  setup_->sAdminFlags2.bUserLogin = 1;
  std::memset(setup_->szLoginText1186, 0, sizeof setup_->szLoginText1186);
  std::memset(setup_->szLoginText1251, 0, sizeof setup_->szLoginText1251);
  std::memcpy(setup_->szLoginText1186, "maria", 5);
  std::memcpy(setup_->szLoginText1251, "s3cret", 6);
  Run([&](CAdminDlg2&, HWND page) {
    EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 1508)), u"maria");
    EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 1061)), u"s3cret");
  }, false);
  EXPECT_STREQ(setup_->sAdminFlags3.szUserIDExt3, "maria");
  EXPECT_EQ(ReadStoredPassword(setup_->sAdminFlags3.szPasswordExt3, kSetupLoginPasswordExtWidth), "s3cret");
  EXPECT_TRUE(IsStoredForm(setup_->sAdminFlags3.szPasswordExt3, kSetupLoginPasswordExtWidth));
  for (BYTE b : setup_->szLoginText1186) EXPECT_EQ(b, 0);
  for (char b : setup_->szLoginText1251) EXPECT_EQ(b, 0) << "no clear password left behind";
}

TEST_F(AdminLoginPageTest, TypedCharactersTheFormatRefuses) {
  struct Case {
    WORD format, fixed, cjk;
    int edit;
    std::u16string typed;
    bool kept, balloon;
  } cases[] = {
      {0, 0, 0, 1508, u"12a", false, false},   // a letter is taken back silently
      {0, 0, 0, 1061, u"9x", false, false},
      {0, 0, 0, 1508, u"1234", true, false},
      {1, 0, 0, 1061, u"pw\u20ac", false, true},  // three UTF-8 bytes: balloon tip
      {1, 0, 0, 1061, u"p\u00e9", true, false},   // two bytes pass
      {0, 20, 1, 1508, u"\u3042\u3044", true, false},  // Japanese name accepted
      {0, 20, 1, 1061, u"\u3042", false, true},        // the same refused as password
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << "/" << c.fixed << " " << c.edit);
    SetWord(258, c.format);
    SetWord(298, c.fixed);
    SetWord(312, c.cjk);
    setup_->sAdminFlags2.bUserLogin = 1;
    std::memset(&setup_->sAdminFlags2.szUserID, 0, sizeof setup_->sAdminFlags2.szUserID);
    std::memset(&setup_->sAdminFlags3, 0, sizeof setup_->sAdminFlags3.szUserIDExt3);
    Run([&](CAdminDlg2&, HWND page) {
      HWND edit = GetDlgItem(page, c.edit);
      SetWindowTextW(edit, c.typed.c_str());
      zv::ui::PumpUntilIdle();
      EXPECT_EQ(zv::ui::Text(edit) == c.typed, c.kept);
      zv::controls::Balloon balloon;
      EXPECT_EQ(zv::controls::ShownBalloon(edit, &balloon), c.balloon);
      if (c.balloon) {
        EXPECT_EQ(balloon.title, Text(3478));
        EXPECT_EQ(balloon.icon, TTI_ERROR);
      }
    }, false);
  }
}

TEST_F(AdminLoginPageTest, DeletingTheLastEntryFallsBackFromTheListMode) {
  StoreList({{"77", "1", "bob"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  setup_->sAdminFlags2.bUserIDList = 1;
  Run([&](CAdminDlg2& dlg, HWND page) {
    EXPECT_TRUE(Checked(page, kFromList));
    zv::ui::ClickListViewItem(GetDlgItem(page, 1910), 0);
    EXPECT_TRUE(Enabled(page, 3));
    zv::ui::Click(GetDlgItem(page, 3));
    EXPECT_TRUE(dlg.GetUserIDList()->IsEmpty());
    EXPECT_TRUE(Checked(page, kDefault));
    EXPECT_FALSE(Checked(page, kFromList));
    EXPECT_TRUE(Enabled(page, 1508));
    EXPECT_FALSE(Enabled(page, kFromList));
    EXPECT_FALSE(Enabled(page, 1916));
    SetDlgItemTextW(page, 1508, u"55");
  }, true);
  EXPECT_TRUE(StoredList().empty());
  EXPECT_EQ(setup_->sAdminFlags2.bUserIDList, 0);
}

TEST_F(AdminLoginPageTest, SwitchingLoginOnTurnsJobAccountingOff) {
  SetBit(202, 0, true);  // job accounting: the accounting page is the fourth
  setup_->sAdminFlags2.bUserLogin = 0;
  Run([&](CAdminDlg2& dlg, HWND page) {
    dlg.m_bAccounting = 1;
    EXPECT_FALSE(Enabled(page, kDefault));
    zv::ui::Click(GetDlgItem(page, 1900));
    EXPECT_EQ(dlg.m_bUserLogin, 1);
    // The four mode buttons: exactly one checked after each click.
    for (int id : {kAtPrint, kDefault}) {
      zv::ui::Click(GetDlgItem(page, id));
      for (int other : {kDefault, kAtPrint, kChecked, kFromList}) EXPECT_EQ(Checked(page, other), other == id) << id;
    }
    EXPECT_EQ(dlg.m_bLoginAtPrint, 0);
    EXPECT_EQ(dlg.m_bAccounting, 0);
    EXPECT_TRUE(Enabled(page, kDefault));
    zv::ui::Click(GetDlgItem(page, 1900));
    EXPECT_FALSE(Enabled(page, kDefault));
    EXPECT_TRUE(Enabled(page, 1900));
  }, false);
}

// ---- Close -----------------------------------------------------------------------------

TEST_F(AdminLoginPageTest, OkStoresTheListAndTheClientLoginCancelKeepsTheOld) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    StoreList({{"11", "a", "ann"}});
    pd_->DeletePrinterRegData("ZvUserLoginIDClient");
    pd_->DeletePrinterRegData(kLoginPassClientValue);
    setup_->sAdminFlags2.bUserLogin = 0;
    setup_->dwOptions1316 = 0;
    Run([&](CAdminDlg2&, HWND page) {
      zv::ui::Click(GetDlgItem(page, 1900));
      zv::ui::Click(GetDlgItem(page, kDefault));
      SetDlgItemTextW(page, 1508, u"4321");
      SetDlgItemTextW(page, 1061, u"987");
      zv::ui::ClickListViewItem(GetDlgItem(page, 1910), 0);
      zv::ui::Click(GetDlgItem(page, 3));
    }, ok);
    const auto stored = StoredList();
    ASSERT_EQ(stored.size(), ok ? 0u : 1u);
    BYTE name[33] = {};
    DWORD cb = sizeof name;
    const bool bName = pd_->GetPrinterRegData("ZvUserLoginIDClient", name, &cb);
    EXPECT_EQ(bName, ok);
    if (ok) {
      EXPECT_EQ(cb, 33u) << "2 x 16 + 1 bytes";
      EXPECT_STREQ(reinterpret_cast<char*>(name), "4321");
      BYTE pass[200] = {};
      DWORD cbPass = sizeof pass;
      ASSERT_TRUE(pd_->GetPrinterRegData(kLoginPassClientValue, pass, &cbPass));
      EXPECT_EQ(cbPass, 129u);
      EXPECT_TRUE(IsStoredForm(pass, 129));
      EXPECT_EQ(ReadStoredPassword(pass, 129), "987");
      EXPECT_EQ(std::string(reinterpret_cast<char*>(pass), 3).find("987"), std::string::npos);
      EXPECT_EQ(setup_->sAdminFlags2.bUserLogin, 1);
      EXPECT_STREQ(setup_->sAdminFlags2.szUserID, "4321");
    }
  }
}

// ---- The list and its editing -------------------------------------------------------------

TEST_F(AdminLoginPageTest, AddingEntriesWithTheirDuplicateRules) {
  StoreList({{"100", "p1", "ann"}, {"200", "p2", "bob"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  std::vector<Entry> after;
  std::vector<std::u16string> texts;
  Run([&](CAdminDlg2& dlg, HWND page) {
    HWND add = GetDlgItem(page, 1914);
    // A new ID and user: appended and selected.
    zv::ui::Click(add);
    EXPECT_EQ(zv::ui::ListViewSelection(GetDlgItem(page, 1910)), std::vector<int>{2});
    // The ID and the user name of an entry: refused and the dialog opens again.
    zv::ui::Click(add);
    zv::ui::PumpUntilIdle();
    // An existing ID with a new user: beep, Yes, the entry takes the new
    // password and user name.
    zv::msgbox::ScriptAnswers({IDYES});
    zv::ui::Click(add);
    // A new ID with a user name of another entry (letter case aside).
    zv::ui::Click(add);
    after = Entries(*dlg.GetUserIDList());
    texts = Column(page, 1);
  }, false, {Fill(u"300", u"33", u"cid"), Fill(u"100", u"5", u"ANN"), MessageBoxStep, Fill(nullptr),
             Fill(u"200", u"22", u"dora"), MessageBoxStep, Fill(u"400", u"44", u"DORA"), MessageBoxStep});
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[1].id, "200");
  EXPECT_EQ(after[1].password, "22");
  EXPECT_EQ(after[1].user, "dora");
  EXPECT_EQ(after[2].id, "300");
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"ann", u"dora", u"cid"}));
  const auto shown = Captions();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], Text(3426));
  EXPECT_EQ(shown[1], Text(3422));
  EXPECT_EQ(shown[2], Text(3427));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(3407));
  EXPECT_EQ(StoredList().size(), 2u) << "Cancel keeps the stored list";
}

TEST_F(AdminLoginPageTest, EditingEntriesWithTheirDuplicateRules) {
  StoreList({{"100", "p1", "ann"}, {"200", "p2", "bob"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  setup_->sAdminFlags2.bPrompt = 1;
  std::vector<Entry> caseOnly, takenOver;
  Run([&](CAdminDlg2& dlg, HWND page) {
    HWND list = GetDlgItem(page, 1910);
    HWND edit = GetDlgItem(page, 1693);
    // Only the letter case of the user name: refused.
    zv::ui::ClickListViewItem(list, 0);
    zv::ui::Click(edit);
    caseOnly = Entries(*dlg.GetUserIDList());
    // Another entry's ID, Yes: that entry goes, the edited one takes the ID.
    zv::msgbox::ScriptAnswers({IDYES});
    zv::ui::ClickListViewItem(list, 0);
    zv::ui::Click(edit);
    takenOver = Entries(*dlg.GetUserIDList());
  }, true, {Fill(u"100", u"11", u"ANN"), MessageBoxStep, Fill(u"200", u"99", u"ann"), MessageBoxStep});
  ASSERT_EQ(caseOnly.size(), 2u);
  EXPECT_EQ(caseOnly[0].user, "ann");
  ASSERT_EQ(takenOver.size(), 1u);
  EXPECT_EQ(takenOver[0].id, "200");
  EXPECT_EQ(takenOver[0].password, "99");
  EXPECT_EQ(takenOver[0].user, "ann");
  const auto shown = Captions();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], Text(3427));
  EXPECT_EQ(shown[1], Text(3422));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(3408));
  const auto stored = StoredList();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, "200");
  EXPECT_EQ(stored[0].password, "99") << "the list reads its stored passwords back";
}

TEST_F(AdminLoginPageTest, AFullListDisablesAdd) {
  SetWord(248, 2);
  StoreList({{"1", "", "a"}, {"2", "", "b"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  Run([&](CAdminDlg2& dlg, HWND page) {
    EXPECT_FALSE(Enabled(page, 1914));
    // The Insert key does nothing either (no dialog opens).
    SetFocus(GetDlgItem(page, 1910));
    zv::ui::Press(VK_INSERT);
    EXPECT_EQ(dlg.GetUserIDList()->GetCount(), 2);
    // Several selected: Edit off, Delete removes them all.
    HWND list = GetDlgItem(page, 1910);
    zv::ui::ClickListViewItem(list, 0);
    EXPECT_TRUE(Enabled(page, 1693));
    // The second item added to the selection.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    NMLISTVIEW change{};
    change.hdr = {list, 1910, static_cast<UINT>(LVN_ITEMCHANGED)};
    change.iItem = 1;
    SendMessageW(page, WM_NOTIFY, 1910, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(zv::ui::ListViewSelection(list).size(), 2u);
    EXPECT_FALSE(Enabled(page, 1693));
    EXPECT_TRUE(Enabled(page, 3));
    zv::ui::Click(GetDlgItem(page, 3));
    EXPECT_TRUE(dlg.GetUserIDList()->IsEmpty());
    EXPECT_TRUE(Enabled(page, 1914));
  }, false);
}

TEST_F(AdminLoginPageTest, SortingByColumnAndTheStoredSort) {
  StoreList({{"300", "", "bea"}, {"100", "", "Carl"}, {"200", "", "adam"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  setup_->sAdminFlags2.bPrompt = 1;
  DWORD info = 0;
  std::vector<std::u16string> first, second;
  int sort1 = -1, sort2 = -1;
  Run([&](CAdminDlg2& dlg, HWND page) {
    EXPECT_EQ(Column(page, 1), (std::vector<std::u16string>{u"bea", u"Carl", u"adam"})) << "list order at open";
    ClickHeader(GetDlgItem(page, 1910), 1);
    sort1 = dlg.m_nSortInfo;
    first = Column(page, 1);
    ClickHeader(GetDlgItem(page, 1910), 1);
    sort2 = dlg.m_nSortInfo;
    second = Column(page, 1);
  }, true);
  EXPECT_EQ(sort1, 2);
  EXPECT_EQ(sort2, 3);
  EXPECT_EQ(first, (std::vector<std::u16string>{u"adam", u"bea", u"Carl"})) << "letter case folded";
  EXPECT_EQ(second, (std::vector<std::u16string>{u"Carl", u"bea", u"adam"}));
  CUserIDList reader;
  ASSERT_TRUE(reader.GetSortInfo(pd_, &info));
  EXPECT_EQ(info, 3u);
  // Opened again: the stored sort is applied, and a close without a click
  // keeps it.
  Run([&](CAdminDlg2& dlg, HWND page) {
    EXPECT_EQ(dlg.m_nSortInfo, 3);
    EXPECT_EQ(Column(page, 1), (std::vector<std::u16string>{u"Carl", u"bea", u"adam"}));
  }, true);
  ASSERT_TRUE(reader.GetSortInfo(pd_, &info));
  EXPECT_EQ(info, 3u);
}

// ---- The list files ---------------------------------------------------------------------------

TEST_F(AdminLoginPageTest, FilesBothWaysAndTheirRefusals) {
  StoreList({{"100", "1", "ann,\"lee\""}, {"200", "", "bob"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  const std::u16string csv = Path("list.csv"), bin = Path("list.zvc");
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
    return Path(name);
  };
  const std::string head = "Driver,\r\nText,\r\n\r\n\r\n";
  struct Result {
    std::string name;
    int rc;
    size_t count;
  };
  std::vector<Result> results;
  std::vector<Entry> roundTrip;
  Run([&](CAdminDlg2& dlg, HWND) {
    CUserIDList* list = dlg.GetUserIDList();
    const auto original = Entries(*list);
    ASSERT_TRUE(dlg.ExportUserIDsCsv(csv.c_str()));
    ASSERT_TRUE(dlg.ExportUserIDsBinary(bin.c_str()));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "list.zvc"), 20u + 2 * (16 + 64 + 21)) << "21-byte user names";
    list->RemoveAll();
    EXPECT_EQ(dlg.ImportUserIDsCsv(csv.c_str()), 0);
    roundTrip = Entries(*list);
    const auto run = [&](const std::string& name, const std::u16string& path, bool asCsv) {
      const int before = list->GetCount();
      const int rc = asCsv ? dlg.ImportUserIDsCsv(path.c_str()) : dlg.ImportUserIDsBinary(path.c_str());
      results.push_back({name, rc, static_cast<size_t>(rc == 0 ? list->GetCount() : before)});
      if (rc != 0) {
        EXPECT_EQ(list->GetCount(), before) << name << ": the list stays";
      }
    };
    const std::string rows = "User ID:,2\r\nUserName,UserID,Password\r\n\"'a\",\"'11\",\"'1\"\r\n";
    run("no CR LF at the end", write("a.csv", head + rows + "\"'b\",\"'22\",\"'2\""), true);
    run("empty line after", write("b.csv", head + rows + "\"'b\",\"'22\",\"'2\"\r\n\r\n"), true);
    run("same ID twice", write("c.csv", head + rows + "\"'b\",\"'11\",\"'2\"\r\n"), true);
    run("same user twice", write("d.csv", head + rows + "\"'a\",\"'22\",\"'2\"\r\n"), true);
    run("letters in an ID", write("e.csv", head + rows + "\"'b\",\"'2x\",\"'2\"\r\n"), true);
    run("count 0", write("f.csv", head + "User ID:,0\r\nUserName,UserID,Password\r\n"), true);
    std::string neg(20, '\0');
    std::memcpy(neg.data(), "MGMTCODE", 8);
    const int minusOne = -1;
    std::memcpy(neg.data() + 16, &minusOne, 4);
    run("binary count -1", write("g.zvc", neg), false);
    std::string zero(20, '\0');
    std::memcpy(zero.data(), "MGMTCODE", 8);
    run("binary count 0", write("h.zvc", zero), false);
    dlg.GetUserIDList()->RemoveAll();
    dlg.ImportUserIDsBinary(bin.c_str());
    const int nBinary = dlg.GetUserIDList()->GetCount();
    results.push_back({"binary back", 0, static_cast<size_t>(nBinary)});
    EXPECT_EQ(Entries(*list)[0].user, "ann,\"lee\"");
    (void)original;
  }, false);
  ASSERT_EQ(roundTrip.size(), 2u);
  EXPECT_EQ(roundTrip[0].id, "100");
  EXPECT_EQ(roundTrip[0].password, "1");
  EXPECT_EQ(roundTrip[0].user, "ann,\"lee\"") << "commas and double quotes survive";
  const std::vector<std::pair<std::string, int>> expected = {
      {"no CR LF at the end", 1}, {"empty line after", 1}, {"same ID twice", 1}, {"same user twice", 0},
      {"letters in an ID", 1},    {"count 0", 2},          {"binary count -1", 2}, {"binary count 0", 0},
      {"binary back", 0}};
  ASSERT_EQ(results.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(results[i].rc, expected[i].second) << results[i].name;
  EXPECT_EQ(results[7].count, 0u) << "count 0 imports an empty list";
  EXPECT_EQ(results[8].count, 2u);
}

TEST_F(AdminLoginPageTest, ABinaryFileOfTheShortFormatIsRefusedOnTheLong) {
  StoreList({{"100", "p", "ann"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  const std::u16string bin = Path("short.zvc");
  Run([&](CAdminDlg2& dlg, HWND) { ASSERT_TRUE(dlg.ExportUserIDsBinary(bin.c_str())); }, false);
  SetWord(258, 1);
  int rc = -1;
  Run([&](CAdminDlg2& dlg, HWND) { rc = dlg.ImportUserIDsBinary(bin.c_str()); }, false);
  EXPECT_EQ(rc, 1);
}

TEST_F(AdminLoginPageTest, ImportAndExportCommandsThroughTheFileDialogs) {
  StoreList({{"100", "p", "ann"}});
  setup_->sAdminFlags2.bUserLogin = 1;
  const std::u16string upper = Path("list.CSV");
  Run([&](CAdminDlg2& dlg, HWND page) {
    // Export to a capital CSV: the binary kind, read-only afterwards.
    zv::ui::ScriptFileDialogs({{true, upper}});
    zv::ui::Click(GetDlgItem(page, 1916));
    ASSERT_TRUE(std::filesystem::exists(dir_ / "list.CSV"));
    EXPECT_EQ(GetFileAttributesW(upper.c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    std::ifstream in((dir_ / "list.CSV").string(), std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, "MGMTCODE");
    // Exporting again asks first; Cancel keeps the file.
    zv::msgbox::ScriptAnswers({IDCANCEL});
    zv::ui::ScriptFileDialogs({{true, upper}});
    zv::ui::Click(GetDlgItem(page, 1916));
    // Importing it back (binary), then a file that is no list.
    dlg.GetUserIDList()->RemoveAll();
    zv::ui::ScriptFileDialogs({{true, upper}});
    zv::ui::Click(GetDlgItem(page, 1915));
    EXPECT_EQ(dlg.GetUserIDList()->GetCount(), 1);
    EXPECT_EQ(zv::ui::ListViewItemCount(GetDlgItem(page, 1910)), 1);
    std::ofstream((dir_ / "junk.csv").string(), std::ios::binary) << "junk";
    zv::ui::ScriptFileDialogs({{true, Path("junk.csv")}});
    zv::ui::Click(GetDlgItem(page, 1915));
    EXPECT_EQ(dlg.GetUserIDList()->GetCount(), 1);
  }, false);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, Text(1790));
  EXPECT_EQ(shown[1].text, Text(1789));
  EXPECT_EQ(shown[1].caption, Text(3410));
}

}  // namespace

namespace {

TEST_F(AdminLoginPageTest, TheLockSettingsCommandOpensTheLockDialog) {
  std::u16string caption;
  Run([&](CAdminDlg2&, HWND page) {
    SendMessageW(GetParent(page), WM_COMMAND, MAKEWPARAM(5137, BN_CLICKED), 0);
  }, false, {[&](HWND h) {
    caption = zv::ui::Text(h);
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  }});
  EXPECT_EQ(caption, Text(8950));
}

}  // namespace
