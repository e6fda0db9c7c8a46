// The user-ID list dialog over a real printer: the stored list and sort at
// open and after OK, the capacity, adding and editing with their duplicate
// rules, deleting several rows, the list files by extension, and Cancel
// leaving the printer data alone.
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
#include "framework/user_id_list.h"
#include "modal_script.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/manage_user_id_list_dlg.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

using Entry = admintest::UserIDTestEntry;

// The tests store a list in the printer data, run the dialog on it and compare three things that
// can differ: the rows in the view, the list held by the dialog, and the list stored after it
// closes. Run feeds scripted steps to the dialog and to the edit dialogs and message boxes it
// opens.
class UserIDListDlgTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, true);
    // Word 248 is the capacity; at 0 the tests can add entries to their short lists. Word 258 at 0
    // limits IDs and passwords to digits, which is why most sample IDs are numbers.
    SetWord(248, 0);
    SetWord(258, 0);
    SetWord(298, 0);
    SetWord(312, 0);
    CreateDirectoryW(u"C:\\zvuserlist", nullptr);
    // The dialog sees the folder by its Windows path, while the test reads and deletes the files
    // through the host path.
    dir_ = zv::fs::ToHostPath(u"C:\\zvuserlist");
  }
  void TearDown() override {
    zv::ui::ClearCommonDialogScripts();
    std::error_code ec;
    // Files written by the dialog can be read-only, so the owner's rights are restored before the
    // folder is removed. The error code keeps a failure here from throwing out of TearDown.
    for (auto& f : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::permissions(f.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
    AdminHostTest::TearDown();
  }
  void StoreList(const std::vector<Entry>& entries, int sort = -1) { admintest::StoreUserIDs(pd_, entries, sort); }
  static std::vector<Entry> Entries(const CUserIDList& list) { return admintest::UserIDsOf(list); }
  std::vector<Entry> StoredList() { return admintest::StoredUserIDs(pd_); }
  // Reads through a fresh list object, so the answer comes from the printer data and not from a
  // dialog; -1 means that no sort could be read.
  int StoredSort() {
    CUserIDList list;
    DWORD info = 0;
    return list.GetSortInfo(pd_, &info) ? static_cast<int>(info) : -1;
  }
  // Returns the cells in the order the view shows them, which sorting can make differ from the
  // order of the list: sub 0 is the ID and sub 1 the user name.
  static std::vector<std::u16string> Column(HWND dlg, int sub) {
    HWND list = GetDlgItem(dlg, 1910);
    std::vector<std::u16string> out;
    for (int i = 0; i < zv::ui::ListViewItemCount(list); ++i) out.push_back(zv::ui::ListViewItemText(list, i, sub));
    return out;
  }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
  static void ClickHeader(HWND list, int column) { admintest::ClickListHeader(list, column); }
  static ModalScript::Step Fill(const char16_t* id, const char16_t* password = u"", const char16_t* user = u"") {
    return admintest::FillUserIDEdit(id, password, user);
  }
  // A message box takes up one step of the script just as a dialog does. This empty step stands in
  // its place, so that the next Fill reaches the next edit dialog; the answer itself is set with
  // ScriptAnswers.
  static void MessageBoxStep(HWND) {}
  std::u16string Path(const char* name) {
    std::u16string path = u"C:\\zvuserlist\\";
    for (const char* p = name; *p; ++p) path += static_cast<char16_t>(*p);
    return path;
  }
  std::vector<std::u16string> Texts() {
    std::vector<std::u16string> out;
    for (const auto& r : zv::msgbox::Shown()) out.push_back(r.text);
    return out;
  }
  // Runs the dialog: the step, then OK or Cancel; the dialog's result.
  int Run(const std::function<void(ManageUserIDListDlg&, HWND)>& step, bool ok,
          std::vector<ModalScript::Step> nested = {}, std::string* selection = nullptr) {
    // Receives the selected ID, which the caller can ask for through the selection argument.
    char buffer[ManageUserIDEditDlg_kIDBytes] = {};
    ManageUserIDListDlg dlg(buffer, sizeof buffer);
    ModalScript script;
    script.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      step(dlg, h);
      zv::ui::PumpUntilIdle();
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    // The nested steps are used up in the order in which windows open while the first step runs,
    // so a test must list them in exactly that order.
    for (auto& s : nested) script.Then(s);
    const int rc = dlg.DoModal(nullptr, nullptr, &collection_);
    // A step left over means that an expected edit dialog or message box did not appear.
    EXPECT_EQ(script.Pending(), 0u);
    if (selection) *selection = buffer;
    return rc;
  }
  // Run can use this constant ahead of its declaration because member function bodies see the
  // complete class.
  static constexpr size_t ManageUserIDEditDlg_kIDBytes = 643;
  std::filesystem::path dir_;
};

// The stored sort counts only with at least two entries. With none or one the dialog uses 0, and
// OK then writes that 0 over the stored 3; the out-of-range 9 ends as 0 in the same way.
TEST_F(UserIDListDlgTest, TheStoredSortAtOpenAndAtOk) {
  struct Case {
    const char* what;
    std::vector<Entry> list;
    int stored;
    int saved;
    std::vector<std::u16string> users;
  };
  // "Carl" with its capital shows that names are compared without regard to case: descending gives
  // Carl, bea, adam, whereas a comparison by character code would put Carl last.
  const std::vector<Entry> three = {{"300", "", "bea"}, {"100", "", "Carl"}, {"200", "", "adam"}};
  const Case cases[] = {
      {"no entry: the stored sort is not read", {}, 3, 0, {}},
      {"one entry: the stored sort is not read", {{"1", "", "ann"}}, 3, 0, {u"ann"}},
      {"three entries, user names descending", three, 3, 3, {u"Carl", u"bea", u"adam"}},
      {"three entries, IDs ascending", three, 0, 0, {u"Carl", u"adam", u"bea"}},
      {"a sort value out of range: IDs ascending", three, 9, 0, {u"Carl", u"adam", u"bea"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreList(c.list, c.stored);
    std::vector<std::u16string> users;
    std::u16string title, caption;
    EXPECT_EQ(Run([&](ManageUserIDListDlg&, HWND h) {
                users = Column(h, 1);
                title = zv::ui::Text(h);
                caption = zv::ui::Text(GetDlgItem(h, 1911));
                // Takes the picture in just one of the cases, the one with three rows sorted by
                // name.
                if (c.list.size() == 3 && c.stored == 3) admintest::Snapshot(h, "user-id-list");
              }, true),
              1);
    EXPECT_EQ(users, c.users);
    EXPECT_EQ(title, Text(3401));
    EXPECT_EQ(caption, Text(3400));
    EXPECT_EQ(StoredSort(), c.saved);
  }
}

TEST_F(UserIDListDlgTest, HeaderClicksToggleTheDirection) {
  // A rebuild leaves both columns ascending: the first click on a column
  // sorts it descending.
  StoreList({{"300", "", "bea"}, {"100", "", "Carl"}, {"200", "", "adam"}});
  // The sort value holds column and direction together: user names give 3 descending after the
  // first click and 2 ascending after the second, and OK stores the last one.
  std::vector<std::u16string> first, second;
  int info1 = -1;
  Run([&](ManageUserIDListDlg& dlg, HWND h) {
    ClickHeader(GetDlgItem(h, 1910), 1);
    info1 = dlg.GetSortInfo();
    first = Column(h, 1);
    ClickHeader(GetDlgItem(h, 1910), 1);
    second = Column(h, 1);
  }, true);
  EXPECT_EQ(info1, 3);
  EXPECT_EQ(first, (std::vector<std::u16string>{u"Carl", u"bea", u"adam"}));
  EXPECT_EQ(second, (std::vector<std::u16string>{u"adam", u"bea", u"Carl"}));
  EXPECT_EQ(StoredSort(), 2);
  EXPECT_EQ(StoredList().front().id, "300") << "only the view is sorted";
}

// Three entries at a capacity of 3 turn Add off, and the Insert key must respect that too. Edit
// needs exactly one selected row, while Delete works with several. The results are gathered in
// seen and compared after the dialog has closed.
TEST_F(UserIDListDlgTest, CapacityAndDeletingSeveralRows) {
  SetWord(248, 3);
  StoreList({{"1", "", "a"}, {"2", "", "b"}, {"3", "", "c"}});
  std::vector<bool> seen;
  Run([&](ManageUserIDListDlg& dlg, HWND h) {
    HWND list = GetDlgItem(h, 1910);
    seen.push_back(!Enabled(h, 1914));
    SetFocus(list);
    zv::ui::Press(VK_INSERT);  // Add is off: no edit dialog
    seen.push_back(dlg.GetList()->GetCount() == 3);
    zv::ui::ClickListViewItem(list, 0);
    seen.push_back(Enabled(h, 1693) && Enabled(h, 3));
    // Extends the selection to row 2 while row 0 stays selected, since the message touches just
    // the row it names.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    // Sends the item-changed notification explicitly, so that the dialog brings its buttons up to
    // date for the two selected rows.
    NMLISTVIEW change{};
    change.hdr = {list, 1910, static_cast<UINT>(LVN_ITEMCHANGED)};
    change.iItem = 2;
    SendMessageW(h, WM_NOTIFY, 1910, reinterpret_cast<LPARAM>(&change));
    seen.push_back(!Enabled(h, 1693) && Enabled(h, 3));
    // The Delete key removes both without a question.
    SetFocus(list);
    zv::ui::Press(VK_DELETE);
    // Rows 0 and 2 go and the middle entry stays, which would fail if the second deletion used an
    // index already shifted by the first.
    seen.push_back(Entries(*dlg.GetList()) == std::vector<Entry>{{"2", "", "b"}});
    // One entry of three is left, so Add is available again; nothing is selected, so Edit and
    // Delete are off.
    seen.push_back(Enabled(h, 1914) && !Enabled(h, 1693) && !Enabled(h, 3));
  }, false);
  // Comparing with six values also catches a check that was never reached, because the sizes would
  // differ.
  EXPECT_EQ(seen, std::vector<bool>(6, true));
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_EQ(StoredList().size(), 3u) << "Cancel leaves the printer data alone";
}

// Four attempts in a row, each with its own outcome: a new entry is appended, a full match of ID
// and user is refused and asked for again, a known ID with a new user replaces that entry after
// Yes, and a new ID with a known user is refused.
TEST_F(UserIDListDlgTest, AddingWithTheDuplicateRules) {
  StoreList({{"100", "p1", "ann"}, {"200", "p2", "bob"}});
  std::string selection;
  std::vector<Entry> after;
  Run([&](ManageUserIDListDlg& dlg, HWND h) {
    HWND add = GetDlgItem(h, 1914);
    zv::ui::Click(add);  // new: appended and selected
    EXPECT_EQ(zv::ui::ListViewSelection(GetDlgItem(h, 1910)), std::vector<int>{2});
    zv::ui::Click(add);  // ID and user of an entry: refused, the add dialog again
    // Gives the reopened add dialog its turn, so that Fill(nullptr) leaves it without a change
    // before the next click on Add.
    zv::ui::PumpUntilIdle();
    zv::msgbox::ScriptAnswers({IDYES});
    zv::ui::Click(add);  // an existing ID with a new user: replaced
    // "DORA" collides with "dora", the name that the previous step put in place of "bob".
    zv::ui::Click(add);  // a new ID with another entry's user (case aside)
    after = Entries(*dlg.GetList());
  }, true,
      {Fill(u"300", u"33", u"cid"), Fill(u"100", u"5", u"ANN"), MessageBoxStep, Fill(nullptr),
       Fill(u"200", u"22", u"dora"), MessageBoxStep, Fill(u"400", u"44", u"DORA"), MessageBoxStep},
      &selection);
  // Entry 200 keeps its place in the list although its password and user changed, and 100 still
  // has the password "p1" after the refused attempt.
  EXPECT_EQ(after, (std::vector<Entry>{{"100", "p1", "ann"}, {"200", "22", "dora"}, {"300", "33", "cid"}}));
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{Text(3426), Text(3422), Text(3427)}));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(3407));
  EXPECT_EQ(selection, "200") << "the row last re-selected";
  EXPECT_EQ(StoredList(), after);
}

// The name check also counts the entry being edited, so changing nothing but the case of its own
// name is refused. Taking over another entry's ID removes that entry after Yes: three entries
// become two, and "bob" is gone.
TEST_F(UserIDListDlgTest, EditingWithTheDuplicateRules) {
  StoreList({{"100", "p1", "Alice"}, {"200", "p2", "bob"}, {"300", "p3", "cid"}});
  std::vector<Entry> caseOnly, takenOver;
  Run([&](ManageUserIDListDlg& dlg, HWND h) {
    HWND list = GetDlgItem(h, 1910);
    // Alice to alice: refused (the name matches an entry, case aside).
    zv::ui::ClickListViewItem(list, 0);
    zv::ui::Click(GetDlgItem(h, 1693));
    caseOnly = Entries(*dlg.GetList());
    // Another entry's ID, Yes: one entry keeps that ID, the edited one.
    zv::msgbox::ScriptAnswers({IDYES});
    zv::ui::ClickListViewItem(list, 0);
    zv::ui::Click(GetDlgItem(h, 1693));
    takenOver = Entries(*dlg.GetList());
  }, true, {Fill(u"100", u"p1", u"alice"), MessageBoxStep, Fill(u"200", u"99", u"Alice"), MessageBoxStep});
  EXPECT_EQ(caseOnly[0], (Entry{"100", "p1", "Alice"}));
  EXPECT_EQ(takenOver, (std::vector<Entry>{{"200", "99", "Alice"}, {"300", "p3", "cid"}}));
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{Text(3427), Text(3422)}));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(3408));
  EXPECT_EQ(StoredList(), takenOver);
}

// The ID belongs to "bob" and the name to a third entry. Each is a duplicate by itself, but
// together they lead to message 3426 and a reopened dialog, not to the question about replacing.
TEST_F(UserIDListDlgTest, AnotherEntrysIDAndUserNameOpensTheEditAgain) {
  StoreList({{"100", "p1", "ann"}, {"200", "p2", "bob"}, {"300", "p3", "cid"}});
  std::vector<Entry> after;
  Run([&](ManageUserIDListDlg& dlg, HWND h) {
    zv::ui::ClickListViewItem(GetDlgItem(h, 1910), 0);
    zv::ui::Click(GetDlgItem(h, 1693));
    zv::ui::PumpUntilIdle();
    after = Entries(*dlg.GetList());
  }, true, {Fill(u"200", u"9", u"cid"), MessageBoxStep, Fill(nullptr)});
  EXPECT_EQ(after, (std::vector<Entry>{{"100", "p1", "ann"}, {"200", "p2", "bob"}, {"300", "p3", "cid"}}));
  EXPECT_EQ(Texts(), std::vector<std::u16string>{Text(3426)});
}

// The list holds UTF-8 bytes while the view and the edit boxes hold UTF-16, so the text is
// converted on the way in and again on the way out. Login type 1 is needed because the IDs contain
// letters.
TEST_F(UserIDListDlgTest, NonAsciiNamesShowAndEdit) {
  SetWord(258, 1);
  StoreList({{"m\xC3\xBCller", "", "J\xC3\xBCrgen"}, {"b", "", "bob"}});
  std::vector<std::u16string> ids, users;
  Run([&](ManageUserIDListDlg&, HWND h) {
    ids = Column(h, 0);
    users = Column(h, 1);
    // Keeps the ID and changes the password and name: an entry's own ID does not count as a
    // duplicate.
    zv::ui::ClickListViewItem(GetDlgItem(h, 1910), 0);
    zv::ui::Click(GetDlgItem(h, 1693));
    // Deletes "b", so the list stored at OK has the edited entry alone.
    zv::ui::ClickListViewItem(GetDlgItem(h, 1910), 1);
    zv::ui::Click(GetDlgItem(h, 3));
  }, true, {Fill(u"m\u00fcller", u"pw", u"J\u00fcrgen2")});
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"m\u00fcller", u"b"}));
  EXPECT_EQ(users, (std::vector<std::u16string>{u"J\u00fcrgen", u"bob"}));
  EXPECT_EQ(StoredList(), (std::vector<Entry>{{"m\xC3\xBCller", "pw", "J\xC3\xBCrgen2"}}));
}

// Control 1916 saves and 1915 loads. The run ends with Cancel, so everything is checked on the
// files and the dialog's own list while it is open.
TEST_F(UserIDListDlgTest, FilesByTheirExtension) {
  // (Type 0: the text file takes digits only, passwords too.)
  StoreList({{"100", "11", "ann"}, {"200", "22", "bob"}});
  // The two names differ in the case of the extension, and that alone decides the format.
  const std::u16string upper = Path("a.CSV"), lower = Path("b.csv");
  Run([&](ManageUserIDListDlg& dlg, HWND h) {
    // A capital CSV is written in the binary form (128-byte user names),
    // read-only afterwards.
    zv::ui::ScriptFileDialogs({{true, upper}});
    zv::ui::Click(GetDlgItem(h, 1916));
    std::ifstream in((dir_ / "a.CSV").string(), std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, "MGMTCODE");
    EXPECT_EQ(GetFileAttributesW(upper.c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    zv::ui::ScriptFileDialogs({{true, lower}});
    zv::ui::Click(GetDlgItem(h, 1916));
    std::ifstream text((dir_ / "b.csv").string(), std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(csv.find("100"), std::string::npos) << csv;
    // Both read back; a file that is no list changes nothing.
    for (const std::u16string& p : {upper, lower}) {
      // Empties the list behind the view's back, so the entries found afterwards must have come
      // from the file.
      dlg.GetList()->RemoveAll();
      zv::ui::ScriptFileDialogs({{true, p}});
      zv::ui::Click(GetDlgItem(h, 1915));
      EXPECT_EQ(Entries(*dlg.GetList()), (std::vector<Entry>{{"100", "11", "ann"}, {"200", "22", "bob"}}));
      // Loading has to rebuild the view as well, without showing the old rows twice.
      EXPECT_EQ(zv::ui::ListViewItemCount(GetDlgItem(h, 1910)), 2);
    }
    // A file that is not a list brings up message 1789, and the two loaded entries remain.
    std::ofstream((dir_ / "junk.csv").string(), std::ios::binary) << "junk";
    zv::ui::ScriptFileDialogs({{true, Path("junk.csv")}});
    zv::ui::Click(GetDlgItem(h, 1915));
    EXPECT_EQ(dlg.GetList()->GetCount(), 2);
    // The file exists: Cancel at the question keeps it as it is.
    zv::msgbox::ScriptAnswers({IDCANCEL});
    zv::ui::ScriptFileDialogs({{true, lower}});
    zv::ui::Click(GetDlgItem(h, 1916));
  }, false);
  // Exactly two boxes: the unreadable file and the question about the existing file. The first two
  // saves asked nothing because their files did not exist yet.
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{Text(1789), Text(1790)}));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(3410));
}

// Keeps LoadResString at entry 2 of the virtual function table here too.
TEST(UserIDListDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(ManageUserIDListDlg, LoadResString)).entry, 2u);
}

}  // namespace
