// The administrator dialog's management codes over a real printer: the
// stored list read in the dialog's order and written back at close, the
// edit dialog in its add and edit modes, the accounting page's list (Add,
// Edit, Delete, the user-name summaries) and the list files both ways.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/manage_code_list.h"
#include "framework/printer_setup.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "modal_script.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "uifeat/admin_dlg2.h"
#include "vtable_slots.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

// Copies the texts without a terminator and so relies on a new record being zero-filled. The
// caller must keep within the fields: 8 characters of code and 32 of description leave room for
// the terminator.
std::unique_ptr<ManageCodeRecordW> Code(const std::u16string& code, const std::u16string& description,
                                        const std::vector<std::u16string>& users = {}) {
  auto e = NewManageCodeRecord();
  std::copy(code.begin(), code.end(), e->szCode);
  std::copy(description.begin(), description.end(), e->szDescription);
  for (size_t i = 0; i < users.size(); ++i) std::copy(users[i].begin(), users[i].end(), e->szUserNames[i]);
  return e;
}

// Stops at the first zero or after n characters, so a field filled to its end is not read past. n
// must not be larger than the array.
std::u16string Field(const WCHAR* p, size_t n) { return std::u16string(p, std::find(p, p + n, WCHAR{0})); }

std::vector<std::u16string> Codes(const ManageCodeList& list) {
  std::vector<std::u16string> codes;
  for (const auto& e : list) codes.push_back(Field(e->szCode, 9));
  return codes;
}

// A narrow record of the first (description at 8) or second (at 9) layout.
std::vector<BYTE> Narrow(const std::string& code, const std::string& description, bool second) {
  // Records are 56 bytes and zero-filled, which also ends both texts. The code has 8 bytes in the
  // first layout, for 7 digits and a terminator, and 9 in the second, for 8 digits.
  std::vector<BYTE> r(56, 0);
  std::memcpy(r.data(), code.data(), code.size());
  std::memcpy(r.data() + (second ? 9 : 8), description.data(), description.size());
  return r;
}

class AdminManageTest : public admintest::AdminHostTest {
 protected:
  // The fixture keeps the accounting page at index 2, and AccountingPage depends on that. Turning
  // user login on would move it to 3.
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, false);  // no user login: the accounting page is the third
    SetBit(202, 0, false);
    SetBit(190, 12, true);
  }
  void SetCount(DWORD n) { ASSERT_TRUE(pd_->SetPrinterRegData("JtManageListCount", REG_DWORD, &n, sizeof n)); }
  // An empty vector is passed as a null pointer with size 0, which stores a value that exists but
  // holds no bytes.
  void SetValue(const char* name, const std::vector<BYTE>& bytes) {
    ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_BINARY, bytes.empty() ? nullptr : bytes.data(),
                                       static_cast<DWORD>(bytes.size())));
  }
  // The call's result matters as much as the size, since a stored value may be empty.
  bool Has(const char* name) {
    DWORD cb = 0;
    return pd_->GetPrinterRegData(name, nullptr, &cb) || cb > 0;
  }
  // The first call asks for the size, the second fetches the bytes. A missing or empty value gives
  // an empty vector.
  std::vector<BYTE> Value(const char* name) {
    DWORD cb = 0;
    pd_->GetPrinterRegData(name, nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (cb) pd_->GetPrinterRegData(name, v.data(), &cb);
    return v;
  }
  // A missing count comes back as 0xFFFFFFFF, so it cannot be taken for a stored 0.
  DWORD StoredCount() {
    DWORD n = 0, cb = sizeof n;
    return pd_->GetPrinterRegData("JtManageListCount", &n, &cb) ? n : 0xFFFFFFFFu;
  }
  // The wide value of a list.
  static std::vector<BYTE> Wide(const ManageCodeList& list, size_t stride = kManageCodeEntrySize) {
    // Each record is written in full to a scratch buffer and then copied at the stride. A larger
    // stride leaves zeros after each record, and a smaller one cuts its tail off.
    std::vector<BYTE> bytes(list.size() * stride, 0);
    std::vector<BYTE> rec(kManageCodeEntrySize);
    for (size_t i = 0; i < list.size(); ++i) {
      WriteManageCodeRecord(*list[i], rec.data());
      std::memcpy(bytes.data() + i * stride, rec.data(), std::min(stride, rec.size()));
    }
    return bytes;
  }
  // A dialog bound to the printer without its window.
  void Bound(CAdminDlg2& dlg, bool second) {
    dlg.Init(nullptr, nullptr, &collection_);
    // Chooses the generation after Init, so that the test's choice stands: 1 uses the
    // JtManageList2 values and 0 the JtManageList ones.
    dlg.m_bAcct8Digits = second ? 1 : 0;
  }
  HWND AccountingPage(CAdminDlg2& dlg) { return dlg.GetPage(2); }
  static void ClickTabOf(CAdminDlg2& dlg, int index) {
    RECT rc{};
    SendMessageW(dlg.GetTab(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
    zv::ui::Click(dlg.GetTab(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    zv::ui::PumpUntilIdle();
  }
};

// ---- The stored list ------------------------------------------------------------------

TEST_F(AdminManageTest, TheSummaryCutsTheCountAndTakesTheFirstCode) {
  ManageCodeList list;
  // The codes are 1000001 to 1000005, so the first one can be told from the others in the summary.
  for (int i = 0; i < 5; ++i) list.push_back(Code(u"100000" + std::u16string(1, char16_t(u'1' + i)), u"d"));
  SetCount(5);
  SetValue("JtManageList2W", Wide(list));
  CAdminDlg2 dlg;
  Bound(dlg, true);
  // Five codes are stored but the limit is 3, so the summary must report 3.
  dlg.m_nMaxManageCodes = 3;
  ASSERT_TRUE(dlg.ReadManageListSummary());
  EXPECT_EQ(dlg.m_nManageCodes, 3);
  EXPECT_STREQ(dlg.m_szAcctID[2], "1000001");
  EXPECT_EQ(dlg.m_bManageListWide, 1);
  // Without any list value: no code, no summary.
  CAdminDlg2 none;
  // Only the count changes here. The wide value written above is still in the registry, so a count
  // of 0 is enough to give no summary.
  SetCount(0);
  Bound(none, true);
  EXPECT_FALSE(none.ReadManageListSummary());
  EXPECT_STREQ(none.m_szAcctID[2], "");
}

TEST_F(AdminManageTest, OneHundredFiftyNarrowCodesComeFromTwoChunks) {
  // The first value takes codes 0 to 99, which is 5600 bytes, and the second takes codes 100 to
  // 149, which is 2800 bytes.
  std::vector<BYTE> a, b;
  for (int i = 0; i < 150; ++i) {
    const std::vector<BYTE> r = Narrow(std::to_string(10000000 + i), "code " + std::to_string(i), true);
    (i < 100 ? a : b).insert((i < 100 ? a : b).end(), r.begin(), r.end());
  }
  SetCount(150);
  SetValue("JtManageList2A", a);
  SetValue("JtManageList2B", b);
  CAdminDlg2 dlg;
  Bound(dlg, true);
  // Well above 150, so that the limit does not cut the list as in the summary test.
  dlg.m_nMaxManageCodes = 1000;
  // The summary comes before the load and finds out which form is stored.
  ASSERT_TRUE(dlg.ReadManageListSummary());
  EXPECT_EQ(dlg.m_bManageListWide, 0);  // only the narrow chunks are stored
  ASSERT_TRUE(dlg.LoadManageList2());
  ASSERT_EQ(dlg.m_nManageCodes, 150);
  EXPECT_EQ(Field(dlg.GetManageCodes()[0]->szCode, 9), u"10000000");
  // The last index lies in the second value, so it shows that the chunks are joined in order
  // without a gap.
  EXPECT_EQ(Field(dlg.GetManageCodes()[149]->szCode, 9), u"10000149");
  EXPECT_EQ(Field(dlg.GetManageCodes()[149]->szDescription, 33), u"code 149");
}

TEST_F(AdminManageTest, WideValuesOfOtherRecordSizesAndLongDescriptions) {
  ManageCodeList list;
  list.push_back(Code(u"11111111", std::u16string(32, u'x'), {u"ann", u"bob"}));
  list.push_back(Code(u"22222222", u"second"));
  // The test stores no record size, only the count and the value. With a stride of 25688 the two
  // records make 51376 bytes, and with 25760 they make 51520. The second code is found only if the
  // reader steps by the real stride and not by its own record size.
  for (size_t stride : {size_t{kManageCodeEntrySize}, size_t{25696 - 8}, size_t{25696 + 64}}) {
    SCOPED_TRACE(stride);
    SetCount(2);
    SetValue("JtManageList2W", Wide(list, stride));
    CAdminDlg2 dlg;
    Bound(dlg, true);
    ASSERT_TRUE(dlg.LoadManageList2());
    ASSERT_EQ(Codes(dlg.GetManageCodes()), (std::vector<std::u16string>{u"11111111", u"22222222"}));
    // The stored description keeps 31 characters.
    EXPECT_EQ(Field(dlg.GetManageCodes()[0]->szDescription, 33), std::u16string(31, u'x'));
    // The second name lies behind the description in the record, so it shows that the fields
    // beyond the shortened text are still read from the right place.
    EXPECT_EQ(Field(dlg.GetManageCodes()[0]->szUserNames[1], 128), u"bob");
  }
}

TEST_F(AdminManageTest, FirstGenerationRecordsFromAChunkOrTheOlderValue) {
  for (const char* value : {"JtManageListA", "JtManageList", "ManageList"}) {
    SCOPED_TRACE(value);
    // Every value the reader might choose is deleted first, the wide one included, so only the one
    // under test can supply the code.
    for (const char* v : {"JtManageListA", "JtManageList", "ManageList", "JtManageListW"}) pd_->DeletePrinterRegData(v);
    // The count is kept under the same name for all three values, the oldest one included.
    SetCount(1);
    SetValue(value, Narrow("1234567", "Sales", false));
    CAdminDlg2 dlg;
    Bound(dlg, false);
    ASSERT_TRUE(dlg.ReadManageListSummary());
    ASSERT_TRUE(dlg.LoadManageList());
    ASSERT_EQ(dlg.m_nManageCodes, 1);
    EXPECT_EQ(Field(dlg.GetManageCodes()[0]->szCode, 9), u"1234567");
    EXPECT_EQ(Field(dlg.GetManageCodes()[0]->szDescription, 33), u"Sales");
  }
}

TEST_F(AdminManageTest, SavingWritesTheWideFormAndRemovesTheOlderValues) {
  struct Case {
    const char* what;
    bool second;
    int codes;
  };
  for (const Case& c : {Case{"second, empty", true, 0}, Case{"second, two codes", true, 2},
                        Case{"first, one code", false, 1}}) {
    SCOPED_TRACE(c.what);
    // Prefix of the generation's values. The letters A and C name narrow chunks and W the wide
    // form.
    const std::string g = c.second ? "JtManageList2" : "JtManageList";
    SetCount(1);
    SetValue((g + "A").c_str(), Narrow("1234567", "old", c.second));
    SetValue((g + "C").c_str(), Narrow("1234567", "old", c.second));
    SetValue("ManageList", Narrow("7654321", "older", false));
    // The bytes of the number 1 as a little-endian double word.
    SetValue("ManageListCount", {1, 0, 0, 0});
    // The other generation's values stay.
    const std::string other = c.second ? "JtManageListW" : "JtManageList2W";
    // Three arbitrary bytes that no load in this case reads. They only have to be there after the
    // save.
    SetValue(other.c_str(), {1, 2, 3});
    CAdminDlg2 dlg;
    Bound(dlg, c.second);
    for (int i = 0; i < c.codes; ++i)
      ASSERT_TRUE(dlg.AppendManageCode(*Code(u"1234567" + std::u16string(1, char16_t(u'0' + i)), u"new", {u"carl"})));
    // The dialog was not closed with OK, so this call must not write. The narrow value still being
    // there is the proof.
    dlg.SaveManageListOnClose();  // not after OK: nothing
    EXPECT_TRUE(Has((g + "A").c_str()));
    ASSERT_TRUE(c.second ? dlg.SaveManageList2() : dlg.SaveManageList());
    EXPECT_EQ(StoredCount(), static_cast<DWORD>(c.codes));
    EXPECT_EQ(Value((g + "W").c_str()).size(), static_cast<size_t>(c.codes) * kManageCodeEntrySize);
    // For an empty list the value is still written, with zero bytes. Has then succeeds through the
    // call's result and not through the size.
    EXPECT_TRUE(Has((g + "W").c_str()));
    for (const std::string& gone : {g + "A", g + "C", std::string("ManageList"), std::string("ManageListCount")})
      EXPECT_FALSE(Has(gone.c_str())) << gone;
    EXPECT_TRUE(Has(other.c_str()));
    // Read back as the dialog reads it.
    CAdminDlg2 again;
    Bound(again, c.second);
    // Loading reports false for an empty list, so the result says whether codes came in, not
    // whether the value was found.
    EXPECT_EQ(c.second ? again.LoadManageList2() : again.LoadManageList(), c.codes > 0);
    EXPECT_EQ(again.m_nManageCodes, c.codes);
    if (c.codes) {
      EXPECT_EQ(Field(again.GetManageCodes()[0]->szUserNames[0], 128), u"carl");
    }
    // The next case may use the other generation, where these three bytes would stand as its own
    // wide value.
    pd_->DeletePrinterRegData(other.c_str());
  }
}

// The list has a current entry that the set and delete methods work on. Appending makes the new
// entry current and a successful search moves to the one found. With an empty list both methods
// return false. None of this needs a printer.
TEST_F(AdminManageTest, ListOperations) {
  CAdminDlg2 dlg;
  EXPECT_TRUE(dlg.IsManageListEmpty());
  EXPECT_FALSE(dlg.DeleteCurrentManageCode());
  EXPECT_FALSE(dlg.SetCurrentDescription(u"x"));
  EXPECT_EQ(dlg.FindManageCode(u"1"), -1);
  // The third name comes after an empty one and must not be kept.
  ASSERT_TRUE(dlg.AppendManageCode(*Code(u"1111", u"a", {u"ann", u"", u"ghost"})));
  ASSERT_TRUE(dlg.AppendManageCode(*Code(u"2222", u"b")));
  ASSERT_TRUE(dlg.AppendManageCode(*Code(u"3333", u"c")));
  // The user names end at the first empty one.
  EXPECT_EQ(Field(dlg.GetManageCodes()[0]->szUserNames[2], 128), u"");
  EXPECT_EQ(dlg.FindManageCode(u"2222"), 1);
  // A search that finds nothing returns -1 and does not move the current entry, as the next check
  // shows.
  EXPECT_EQ(dlg.FindManageCode(u"222"), -1);  // exact comparison
  EXPECT_EQ(dlg.GetCurrentManageCode(), dlg.GetManageCodes()[2].get());  // left on the last
  // Called for its effect, not its result: it makes 2222 the current entry for the two calls
  // below.
  dlg.FindManageCode(u"2222");
  ASSERT_TRUE(dlg.SetCurrentCodeAndDescription(u"4444", u"d"));
  // Removes the entry just renamed to 4444. The current entry is then the first one, not the
  // neighbour that moved up.
  ASSERT_TRUE(dlg.DeleteCurrentManageCode());
  EXPECT_EQ(Codes(dlg.GetManageCodes()), (std::vector<std::u16string>{u"1111", u"3333"}));
  EXPECT_EQ(dlg.GetCurrentManageCode(), dlg.GetManageCodes()[0].get());
  EXPECT_EQ(dlg.m_nManageCodes, 2);
  dlg.ClearManageList();
  EXPECT_TRUE(dlg.IsManageListEmpty());
}

// ---- The edit dialog ----------------------------------------------------------------------

TEST(ManageCodeEditDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(ManageCodeEditDlg, LoadResString)).entry, 2u);
}

class ManageCodeEditTest : public AdminManageTest {
 protected:
  using Names = WCHAR[100][21];
  // Runs the dialog with the steps on its window; the result.
  bool Run(int mode, std::u16string* code, std::u16string* description, Names& names,
           const std::function<void(HWND)>& step, const ManageCodeList* list = nullptr) {
    // Zero-filled, so the copies below end properly: 8 digits or 32 characters with their
    // terminator. The dialog works on these arrays, and they are copied back to the caller whether
    // it ended with OK or not.
    WCHAR wszCode[9] = {};
    WCHAR wszDescription[33] = {};
    std::copy(code->begin(), code->end(), wszCode);
    std::copy(description->begin(), description->end(), wszDescription);
    ManageCodeEditDlg dlg(mode, wszCode, wszDescription, names);
    // Without this list the dialog cannot know the user names that belong to other codes.
    if (list) dlg.SetCodeList(list, static_cast<INT>(list->size()));
    ModalScript script;
    script.Then([&](HWND h) {
      step(h);
      // Closes a dialog that the step left open, for instance after a refused OK. The handle is
      // tested first because an accepted OK may already have destroyed the window.
      if (IsWindow(h) && IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    const bool ok = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    *code = Field(wszCode, 9);
    *description = Field(wszDescription, 33);
    return ok;
  }
  // The pump lets the dialog react to the new text, such as enabling a button, before the caller
  // clicks.
  static void Put(HWND h, int id, const std::u16string& text) {
    SetDlgItemTextW(h, id, text.c_str());
    zv::ui::PumpUntilIdle();
  }
  static void AddName(HWND h, const std::u16string& name) {
    Put(h, ManageCodeEditDlg::kUserNameEdit, name);
    zv::ui::Click(GetDlgItem(h, ManageCodeEditDlg::kAddButton));
    zv::ui::PumpUntilIdle();
  }
  static std::vector<std::u16string> ListNames(HWND h) {
    std::vector<std::u16string> names;
    const int n = static_cast<int>(SendDlgItemMessageW(h, ManageCodeEditDlg::kUserNameList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT takes no buffer size, so the buffer has to be large enough beforehand. Names
      // have at most 20 characters here.
      WCHAR text[64] = {};
      SendDlgItemMessageW(h, ManageCodeEditDlg::kUserNameList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    return names;
  }
  std::vector<std::u16string> Shown() {
    std::vector<std::u16string> shown;
    for (const auto& r : zv::msgbox::Shown()) shown.push_back(r.text);
    return shown;
  }
};

TEST_F(ManageCodeEditTest, CodesAcceptedAndRefusedByTheModel) {
  struct Case {
    bool eightDigits;
    std::u16string code;
    UINT message;  // 0: accepted
  };
  // The normal mode takes exactly 4 or 7 digits, while the 8-digit mode takes a single digit too.
  // An empty code is refused in both, with the message of the mode.
  const Case cases[] = {
      {false, u"1234567", 0}, {false, u"1234", 0}, {false, u"12345", 974}, {false, u"", 974},
      {true, u"1", 0},        {true, u"12345678", 0}, {true, u"", 988},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code.begin(), c.code.end()) + (c.eightDigits ? " 8" : " 7"));
    SetBit(198, 15, c.eightDigits);
    zv::msgbox::Clear();
    std::u16string code, description;
    Names names = {};
    bool stayed = false;
    const bool ok = Run(ManageCodeEditDlg::kAddMode, &code, &description, names, [&](HWND h) {
      Put(h, ManageCodeEditDlg::kCodeEdit, c.code);
      Put(h, ManageCodeEditDlg::kDescriptionEdit, u"Sales");
      // An empty code leaves OK disabled; the command still comes (Enter).
      if (c.code.empty())
        SendMessageW(h, WM_COMMAND, IDOK, 0);
      else
        zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      // Taken inside the step because Run cancels a dialog that is still open, after which a
      // refusal could no longer be seen.
      stayed = IsWindowVisible(h) != FALSE;
    });
    EXPECT_EQ(ok, c.message == 0);
    EXPECT_EQ(stayed, c.message != 0);
    EXPECT_EQ(Shown(), c.message ? std::vector<std::u16string>{Text(c.message)} : std::vector<std::u16string>{});
    // The buffers are compared only after an accepted OK.
    if (ok) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(description, u"Sales");
    }
  }
}

TEST_F(ManageCodeEditTest, ALetterTypedIntoTheCodeIsUndone) {
  std::u16string code, description, shown;
  Names names = {};
  bool okEnabled = true;
  Run(ManageCodeEditDlg::kAddMode, &code, &description, names, [&](HWND h) {
    okEnabled = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    // The keystrokes go to the window with the focus, so without this line the code field would
    // get none of them.
    SetFocus(GetDlgItem(h, ManageCodeEditDlg::kCodeEdit));
    zv::ui::Type(u"12a3");
    zv::ui::PumpUntilIdle();
    shown = zv::ui::Text(GetDlgItem(h, ManageCodeEditDlg::kCodeEdit));
    Snapshot(h, "manage-code-edit-add");
  });
  EXPECT_FALSE(okEnabled);  // mode 0 starts without a code
  // Only the letter is lost: 12 stays, the a is undone and the 3 is still accepted after it.
  EXPECT_EQ(shown, u"123");
}

TEST_F(ManageCodeEditTest, UserNameChecks) {
  // The stored list holds ann for this code and dave for another one.
  ManageCodeList stored;
  // The edited code itself already holds ann in the stored list, which matters once ann has been
  // deleted in the dialog and is typed again.
  stored.push_back(Code(u"1234567", u"Sales", {u"ann"}));
  stored.push_back(Code(u"7654321", u"Other", {u"dave"}));
  struct Case {
    const char* what;
    std::function<void(HWND)> steps;
    std::vector<std::u16string> names;
    size_t messages;
  };
  // Names are compared without regard to case, both within the dialog and against other codes. A
  // name left in the field joins the list on OK without its surrounding spaces, so one carl is
  // expected in that case.
  const Case cases[] = {
      {"Bob against BOB", [](HWND h) { AddName(h, u"BOB"); AddName(h, u"Bob"); }, {u"ann", u"BOB"}, 1},
      {"a name of another code", [](HWND h) { AddName(h, u"DAVE"); }, {u"ann"}, 1},
      {"ann deleted and added again",
       [](HWND h) {
         // Setting the selection by message does not make a list box notify its parent. The
         // command is sent by hand so that the dialog learns of the selection before Delete is
         // clicked.
         SendDlgItemMessageW(h, ManageCodeEditDlg::kUserNameList, LB_SETCURSEL, 0, 0);
         SendMessageW(h, WM_COMMAND, MAKEWPARAM(ManageCodeEditDlg::kUserNameList, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(GetDlgItem(h, ManageCodeEditDlg::kUserNameList)));
         zv::ui::Click(GetDlgItem(h, ManageCodeEditDlg::kDeleteButton));
         AddName(h, u"ann");
       },
       {u"ann"}, 0},
      {"only the last deleted name is exempt",
       [](HWND h) {
         AddName(h, u"bob");
         // Row 0 is deleted twice, first ann and then bob, who moved up. Bob is now the last
         // deleted name, so ann is checked against the stored list again and refused.
         for (int i = 0; i < 2; ++i) {
           SendDlgItemMessageW(h, ManageCodeEditDlg::kUserNameList, LB_SETCURSEL, 0, 0);
           SendMessageW(h, WM_COMMAND, MAKEWPARAM(ManageCodeEditDlg::kUserNameList, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(GetDlgItem(h, ManageCodeEditDlg::kUserNameList)));
           zv::ui::Click(GetDlgItem(h, ManageCodeEditDlg::kDeleteButton));
         }
         AddName(h, u"ann");
       },
       {}, 1},
      {"a name typed but not added goes in on OK", [](HWND h) { Put(h, ManageCodeEditDlg::kUserNameEdit, u" carl "); },
       {u"ann", u"carl"}, 0},
      {"sorted on OK", [](HWND h) { AddName(h, u"carl"); AddName(h, u"Anna"); AddName(h, u"bert"); },
       {u"ann", u"Anna", u"bert", u"carl"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    std::u16string code = u"1234567", description = u"Sales";
    Names names = {};
    // The dialog opens with the same name that the stored list holds for this code.
    std::copy_n(u"ann", 3, names[0]);
    std::vector<std::u16string> listed;
    const bool ok = Run(ManageCodeEditDlg::kEditMode, &code, &description, names,
                        [&](HWND h) {
                          c.steps(h);
                          listed = ListNames(h);
                          // A refused name stays in its field (OK would ask again).
                          if (c.messages) Put(h, ManageCodeEditDlg::kUserNameEdit, u"");
                          zv::ui::Click(GetDlgItem(h, IDOK));
                          zv::ui::PumpUntilIdle();
                        },
                        &stored);
    EXPECT_TRUE(ok);
    // The count must be exact, so a second box on OK would fail the case as well.
    EXPECT_EQ(zv::msgbox::Shown().size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(Shown()[0], Text(3474));
    }
    std::vector<std::u16string> got;
    // Reading stops at the first empty name, so the dialog has to return the names from index 0
    // without gaps.
    for (int i = 0; i < 100 && names[i][0]; ++i) got.push_back(names[i]);
    // The names come back sorted by their upper-cased text (ANN < ANNA).
    EXPECT_EQ(got, c.names);
    (void)listed;
  }
}

TEST_F(ManageCodeEditTest, AFullListStartsWithTheNameFieldDisabled) {
  std::u16string code = u"1234567", description = u"Sales";
  Names names = {};
  for (int i = 0; i < 100; ++i) {
    // Makes userA0 to userJ9, all different and already in sorted order. For i = 37 the name is
    // userD7.
    const std::u16string n = u"user" + std::u16string(1, char16_t(u'A' + i / 10)) + char16_t(u'0' + i % 10);
    std::copy(n.begin(), n.end(), names[i]);
  }
  bool disabledAtStart = false, enabledOnSelection = false;
  size_t count = 0;
  const bool ok = Run(ManageCodeEditDlg::kEditMode, &code, &description, names, [&](HWND h) {
    // With 100 names there is no room for another, so the field is closed. Selecting a name opens
    // it again, because a rename does not add one.
    disabledAtStart = !IsWindowEnabled(GetDlgItem(h, ManageCodeEditDlg::kUserNameEdit));
    Snapshot(h, "manage-code-edit-full");
    SendDlgItemMessageW(h, ManageCodeEditDlg::kUserNameList, LB_SETCURSEL, 3, 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(ManageCodeEditDlg::kUserNameList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(h, ManageCodeEditDlg::kUserNameList)));
    enabledOnSelection = IsWindowEnabled(GetDlgItem(h, ManageCodeEditDlg::kUserNameEdit)) != FALSE;
    // A rename keeps the count.
    Put(h, ManageCodeEditDlg::kUserNameEdit, u"renamed");
    // Moving to another row is what carries the rename out, as no Add click follows.
    SendDlgItemMessageW(h, ManageCodeEditDlg::kUserNameList, LB_SETCURSEL, 5, 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(ManageCodeEditDlg::kUserNameList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(h, ManageCodeEditDlg::kUserNameList)));
    count = ListNames(h).size();
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(disabledAtStart);
  EXPECT_TRUE(enabledOnSelection);
  EXPECT_EQ(count, 100u);
  // The new name sorts before every user name and goes to the front, so the last place still holds
  // userJ9.
  EXPECT_EQ(std::u16string(names[99]), u"userJ9");
  bool renamed = false;
  for (auto& n : names) renamed |= std::u16string(n) == u"renamed";
  EXPECT_TRUE(renamed);
}

TEST_F(ManageCodeEditTest, TheNarrowFormOfTheListDialogs) {
  // The code and description arrays serve as input and output. This form of the dialog takes
  // narrow text and no user names, and it is given the size of the code buffer.
  char code[9] = "1234567";
  char description[33] = "Sales";
  ManageCodeEditDlg dlg(ManageCodeEditDlg::kEditMode, code, sizeof(code), description);
  ModalScript script;
  std::u16string shown;
  script.Then([&](HWND h) {
    shown = zv::ui::Text(GetDlgItem(h, ManageCodeEditDlg::kCodeEdit));
    Put(h, ManageCodeEditDlg::kCodeEdit, u"7654321");
    Put(h, ManageCodeEditDlg::kDescriptionEdit, u"Buying");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  ASSERT_TRUE(dlg.DoModal(nullptr, nullptr, &collection_));
  EXPECT_EQ(shown, u"1234567");
  EXPECT_STREQ(code, "7654321");
  EXPECT_STREQ(description, "Buying");
}

// ---- The accounting page's list ------------------------------------------------------------

class AdminManagePageTest : public ManageCodeEditTest {
 protected:
  // Adds what the list on the page needs to the base set-up. The generation chosen here must match
  // Store and Stored, which use the first generation's wide value.
  void SetUp() override {
    ManageCodeEditTest::SetUp();
    SetBit(198, 15, false);  // first generation: codes of 7 or 4 digits
    // Job accounting on (prompting for the code): the list's buttons work.
    PRINTER_SETUP* s = pd_->GetPrinterSetup();
    s->sAdminFlags.dwFlags |= 1u << 2;
    s->sAdminFlags.bFixedCode = 0;
  }
  void Store(const ManageCodeList& list) {
    SetCount(static_cast<DWORD>(list.size()));
    SetValue("JtManageListW", Wide(list));
  }
  // Reads the registry through a fresh dialog, so it sees what was really saved and not what the
  // tested dialog held. The records belong to that dialog and go with it, hence the copies.
  ManageCodeList Stored() {
    CAdminDlg2 dlg;
    Bound(dlg, false);
    dlg.LoadManageList();
    ManageCodeList copy;
    for (const auto& e : dlg.GetManageCodes()) copy.push_back(CopyManageCodeRecord(*e));
    return copy;
  }
  // Runs the administrator dialog on the accounting page: the page step,
  // then OK (or Cancel).
  INT_PTR RunPage(const std::function<void(CAdminDlg2&, HWND page, HWND list)>& step, bool ok = true,
                  std::vector<ModalScript::Step> nested = {}) {
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      HWND page = AccountingPage(dlg);
      // The click makes the accounting page the visible one before the step uses its buttons.
      ClickTabOf(dlg, 2);
      step(dlg, page, GetDlgItem(page, 1192));
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    // Answers for the edit dialogs that the page's buttons open. Such a dialog runs inside the
    // click, so the step goes on only when it has closed.
    for (auto& s : nested) script.Then(s);
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  static ModalScript::Step EditTo(const std::u16string& code, const std::u16string& description,
                                  const std::vector<std::u16string>& users) {
    // Captures by value, because the step runs long after the arguments of the call have gone.
    return [=](HWND h) {
      Put(h, ManageCodeEditDlg::kCodeEdit, code);
      Put(h, ManageCodeEditDlg::kDescriptionEdit, description);
      for (const auto& u : users) AddName(h, u);
      zv::ui::Click(GetDlgItem(h, IDOK));
    };
  }
};

TEST_F(AdminManagePageTest, TheListShowsTheStoredCodes) {
  ManageCodeList list;
  list.push_back(Code(u"1234567", u"Sales", {u"ann", u"bob"}));
  list.push_back(Code(u"7654321", u"Buying"));
  Store(list);
  std::vector<std::u16string> rows, headings;
  ASSERT_EQ(RunPage([&](CAdminDlg2& dlg, HWND, HWND lv) {
              // The columns are code, description and the user names joined by a comma and a
              // space. Cancel follows, so the stored list is only read.
              rows = {zv::ui::ListViewItemText(lv, 0, 0), zv::ui::ListViewItemText(lv, 0, 1),
                      zv::ui::ListViewItemText(lv, 0, 2), zv::ui::ListViewItemText(lv, 1, 0)};
              Snapshot(GetParent(dlg.GetTab()), "admin-accounting-code-list");
            }, false),
            0);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"1234567", u"Sales", u"ann, bob", u"7654321"}));
}

TEST_F(AdminManagePageTest, AddingADuplicateAndConfirmingKeepsOneEntry) {
  ManageCodeList list;
  list.push_back(Code(u"1234567", u"Sales", {u"ann"}));
  Store(list);
  // The answer has to be queued before the dialog runs, as the question comes up inside the click
  // on Add.
  zv::msgbox::ScriptAnswers({IDOK});
  RunPage([&](CAdminDlg2&, HWND page, HWND) { zv::ui::Click(GetDlgItem(page, 1778)); }, true,
          {EditTo(u"1234567", u"New sales", {u"zed"})});
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(929));
  const ManageCodeList stored = Stored();
  ASSERT_EQ(Codes(stored), (std::vector<std::u16string>{u"1234567"}));
  EXPECT_EQ(Field(stored[0]->szDescription, 33), u"New sales");
  // The confirmed entry replaces the old one as a whole: zed takes the place of ann, and the names
  // are not merged.
  EXPECT_EQ(Field(stored[0]->szUserNames[0], 128), u"zed");
  EXPECT_EQ(Field(stored[0]->szUserNames[1], 128), u"");
}

TEST_F(AdminManagePageTest, AddingANewCodeAppendsARowAndCancelStoresNothing) {
  Store({});
  std::vector<std::u16string> rows;
  RunPage(
      [&](CAdminDlg2&, HWND page, HWND lv) {
        zv::ui::Click(GetDlgItem(page, 1778));
        // The row is already in the list while the dialog is open, although nothing has been
        // stored yet.
        rows = zv::ui::ListViewItems(lv);
      },
      false, {EditTo(u"1111111", u"First", {})});
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"1111111"}));
  EXPECT_TRUE(Stored().empty());  // Cancel
  // The same steps with OK, to show that the close alone makes the difference.
  RunPage([&](CAdminDlg2&, HWND page, HWND) { zv::ui::Click(GetDlgItem(page, 1778)); }, true,
          {EditTo(u"1111111", u"First", {})});
  EXPECT_EQ(Codes(Stored()), (std::vector<std::u16string>{u"1111111"}));
}

TEST_F(AdminManagePageTest, EditingIntoAnotherCodeAndConfirming) {
  struct Case {
    const char* what;
    std::u16string newCode;
    std::vector<int> answers;
    std::vector<std::u16string> codes;
    size_t questions;
  };
  // Changing 1111111 into 2222222 and confirming leaves one entry with that code, so three become
  // two. If the question is cancelled, all three stay. An unchanged code finds only itself, and no
  // question is asked.
  const Case cases[] = {
      {"into another code, confirmed", u"2222222", {IDOK}, {u"2222222", u"3333333"}, 1},
      {"into another code, cancelled", u"2222222", {IDCANCEL}, {u"1111111", u"2222222", u"3333333"}, 1},
      {"code unchanged: no question", u"1111111", {}, {u"1111111", u"2222222", u"3333333"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManageCodeList list;
    list.push_back(Code(u"1111111", u"one"));
    list.push_back(Code(u"2222222", u"two"));
    list.push_back(Code(u"3333333", u"three"));
    Store(list);
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers(c.answers);
    RunPage([&](CAdminDlg2&, HWND page, HWND lv) {
      // Edit works on the selected row, so the first code is selected before the button is
      // clicked.
      zv::ui::ClickListViewItem(lv, 0);
      zv::ui::Click(GetDlgItem(page, 1775));
    }, true, {EditTo(c.newCode, u"edited", {})});
    EXPECT_EQ(zv::msgbox::Shown().size(), c.questions);
    const ManageCodeList stored = Stored();
    std::vector<std::u16string> codes = Codes(stored);
    // Only the copied codes are sorted, for the comparison. The description check below uses the
    // stored order, where the edited entry comes first.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, c.codes);
    if (c.answers.empty() || c.answers[0] == IDOK) {
      EXPECT_EQ(Field(stored[0]->szDescription, 33), u"edited");
    }
  }
}

TEST_F(AdminManagePageTest, DeletingThreeSelectedRows) {
  ManageCodeList list;
  for (const char16_t* code : {u"1111111", u"2222222", u"3333333", u"4444444", u"5555555"})
    list.push_back(Code(code, u"d"));
  Store(list);
  RunPage([&](CAdminDlg2&, HWND page, HWND lv) {
    // The rows are not adjacent on purpose. Once row 0 is gone, old row 2 is row 1, so a deletion
    // that used the old numbers would hit the wrong codes. The right one leaves 2222222 and
    // 4444444.
    for (int i : {0, 2, 4}) {
      LVITEMW state{};
      // Only the bits named in the mask are changed, so each row joins the selection and the
      // others keep their state.
      state.stateMask = LVIS_SELECTED;
      state.state = LVIS_SELECTED;
      SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    }
    zv::ui::Click(GetDlgItem(page, 1776));
  });
  EXPECT_EQ(Codes(Stored()), (std::vector<std::u16string>{u"2222222", u"4444444"}));
}

TEST(AdminManageSummary, LongUserNameSummariesEndInDots) {
  auto e = NewManageCodeRecord();
  // Thirty names of 13 characters with their separators make 448 characters, far more than the
  // summary holds.
  for (int i = 0; i < 30; ++i) {
    const std::u16string n = u"user-name-" + std::u16string(1, char16_t(u'A' + i % 26)) + u"xx";  // 13 characters
    std::copy(n.begin(), n.end(), e->szUserNames[i]);
  }
  const std::u16string s = CAdminDlg2::ManageCodeUserSummary(*e);
  // The limit is 256 characters of names and three dots, 259 in all. The cut may fall within a
  // name.
  EXPECT_EQ(s.size(), 259u);
  EXPECT_EQ(s.substr(256), u"...");
  // 17 names and separators make 253 characters; the 18th is cut at 256.
  EXPECT_EQ(s.substr(0, 13), u"user-name-Axx");
  auto shortOne = Code(u"1", u"", {u"ann", u"bob"});
  EXPECT_EQ(CAdminDlg2::ManageCodeUserSummary(*shortOne), u"ann, bob");
}

// ---- List files --------------------------------------------------------------------------

class AdminManageFileTest : public AdminManageTest {
 protected:
  // The process ID in the name keeps test programs that run at the same time out of each other's
  // files.
  void SetUp() override {
    AdminManageTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("zvadminfiles." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Exported files are read-only, so write permission is given back before the directory is
    // removed. The error code overloads keep a failure here from throwing.
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::permissions(f.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
    AdminManageTest::TearDown();
  }
  std::u16string Path(const std::string& name) {
    const std::string p = (dir_ / name).string();
    // Widens byte by byte, which is correct only while the path is plain ASCII.
    return std::u16string(p.begin(), p.end());
  }
  std::filesystem::path dir_;
};

TEST_F(AdminManageFileTest, BothFilesBothWays) {
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "binary");
    CAdminDlg2 out;
    Bound(out, true);
    // The quotation marks and the comma are characters a comma-separated file has to quote, so the
    // text form must restore them unchanged. The second code covers an empty description without
    // users.
    ASSERT_TRUE(out.AppendManageCode(*Code(u"12345678", u"Say \"hi\", twice", {u"ann", u"bob"})));
    ASSERT_TRUE(out.AppendManageCode(*Code(u"1", u"")));
    const std::u16string path = Path(text ? "codes.csv" : "codes.zvc");
    ASSERT_TRUE(text ? out.ExportManageListText(path.c_str()) : out.ExportManageListBinary(path.c_str()));
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    CAdminDlg2 in;
    Bound(in, true);
    // This entry must be gone afterwards: an import replaces the list and does not add to it.
    ASSERT_TRUE(in.AppendManageCode(*Code(u"999", u"replaced")));
    ASSERT_EQ(text ? in.ImportManageListText(path.c_str()) : in.ImportManageListBinary(path.c_str()), 0);
    ASSERT_EQ(Codes(in.GetManageCodes()), (std::vector<std::u16string>{u"12345678", u"1"}));
    EXPECT_EQ(Field(in.GetManageCodes()[0]->szDescription, 33), u"Say \"hi\", twice");
    EXPECT_EQ(Field(in.GetManageCodes()[0]->szUserNames[1], 128), u"bob");
    EXPECT_EQ(in.m_nManageCodes, 2);
  }
}

TEST_F(AdminManageFileTest, EmptyListsAndRefusedFilesLeaveTheListAlone) {
  CAdminDlg2 out;
  Bound(out, true);
  const std::u16string empty = Path("empty.zvc");
  // An empty list still gives a valid file. Importing it succeeds with 0 and empties the target
  // list, unlike a refused file, which leaves the list as it was.
  ASSERT_TRUE(out.ExportManageListBinary(empty.c_str()));
  CAdminDlg2 in;
  Bound(in, true);
  ASSERT_TRUE(in.AppendManageCode(*Code(u"999", u"kept")));
  EXPECT_EQ(in.ImportManageListBinary(empty.c_str()), 0);
  EXPECT_TRUE(in.IsManageListEmpty());

  // A first-generation list dialog's binary file (41-byte records) is refused.
  ManageCodeList one;
  one.push_back(Code(u"1234567", u"Sales"));
  const std::u16string old41 = Path("old.zvc");
  ManageCodeBinaryFile::Form form41;
  form41.cbRecord = 41;
  ASSERT_TRUE(ManageCodeBinaryFile::Write(old41.c_str(), form41, one));
  // Added again because the empty import has just cleared the list, and the next check needs an
  // entry that can survive.
  ASSERT_TRUE(in.AppendManageCode(*Code(u"999", u"kept")));
  // 1 means that the file was not taken. The code 999 must still be there, so the file is judged
  // before the list is touched.
  EXPECT_EQ(in.ImportManageListBinary(old41.c_str()), 1);
  EXPECT_EQ(Codes(in.GetManageCodes()), (std::vector<std::u16string>{u"999"}));

  // The list dialogs' plain text file is taken, its codes without users.
  const std::u16string plain = Path("plain.csv");
  ManageCodeListFile::Form plainForm;
  ASSERT_TRUE(ManageCodeListFile::Write(plain.c_str(), plainForm, {u"Driver", u"Text"}, one));
  EXPECT_EQ(in.ImportManageListText(plain.c_str()), 0);
  EXPECT_EQ(Codes(in.GetManageCodes()), (std::vector<std::u16string>{u"1234567"}));

  // More codes than the model takes: 2.
  in.m_nMaxManageCodes = 1;
  CAdminDlg2 two;
  Bound(two, true);
  two.AppendManageCode(*Code(u"1", u"a"));
  two.AppendManageCode(*Code(u"2", u"b"));
  const std::u16string many = Path("many.zvc");
  ASSERT_TRUE(two.ExportManageListBinary(many.c_str()));
  EXPECT_EQ(in.ImportManageListBinary(many.c_str()), 2);
  EXPECT_EQ(Codes(in.GetManageCodes()), (std::vector<std::u16string>{u"1234567"}));
  // A missing file: 1.
  EXPECT_EQ(in.ImportManageListText(Path("missing.csv").c_str()), 1);
  EXPECT_EQ(CAdminDlg2::FindCodeInList(two.GetManageCodes(), u"2"), 1);
  // An empty list gives -1, like a code that is not in the list.
  EXPECT_EQ(CAdminDlg2::FindCodeInList({}, u"2"), -1);
}

}  // namespace
