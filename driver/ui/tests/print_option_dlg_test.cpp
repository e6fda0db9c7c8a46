// The job-time print-option dialog, headless with a real printer-data
// object: both twins, the three forms, the checks on OK with their texts
// and captions, the edit filters and the balloon tip, Cancel, and what the
// dialog stores when its window goes.
#include <gtest/gtest.h>

#include "framework/password_cipher.h"
#include "framework/protected_password.h"
#include "framework/user_id_list.h"
#include "platform/htmlhelp.h"
#include "platform/ui_calllog.h"
#include "print_option_dlg_run_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionDialog;
using zv::settings::ScopedSetting;
namespace ids = print_option_ids;

// These three are bits of sAdminFlags.dwFlags. Accounting alone, with bCodeList set and a list
// stored, gives the code list. Adding kTyped gives the edit field, even when bCodeList is set, and
// the list then serves to check what was typed. With kRegister a code that is accepted is added to
// the printer's list, and one already there is refused.
constexpr DWORD kAccounting = 0x4;
constexpr DWORD kTyped = 0x10;
constexpr DWORD kRegister = 0x1000000;

// Reads a value the dialog stored for the current user under this printer's key. A missing key, a
// missing value and a value of zero bytes all come back as an empty vector, so a test that expects
// nothing stored checks for empty, and one that expects data must check the size before it reads
// the bytes as a string.
std::vector<BYTE> UserValue(const char16_t* name) {
  std::vector<BYTE> data;
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(u"SOFTWARE\\Morvade Quel\\") + podtest::kPrinter).c_str(), 0,
                    KEY_READ, &h) != ERROR_SUCCESS)
    return data;
  DWORD type = 0, cb = 0;
  // The first query has no buffer and gives just the size in cb; the second fills a vector of that
  // size.
  if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
    data.resize(cb);
    RegQueryValueExW(h, name, nullptr, &type, data.data(), &cb);
  }
  RegCloseKey(h);
  return data;
}

// Looks for the text as a run of bytes anywhere in the value, without its terminator. An empty
// text would be found in any value, so pass at least one character.
bool Contains(const std::vector<BYTE>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class TypedCode : public PrintOptionDialog {
 protected:
  void SetUp() override {
    // The base must run first: its Bind creates pd, and Rec() reaches the setup record through pd.
    PrintOptionDialog::SetUp();
    Rec().sAdminFlags.dwFlags = kAccounting | kTyped;
  }
};

// Typing goes through the field's own limit, so the same eight keys give "50948171" in one twin
// and "5094817" in the other. The shortened code must then be what reaches both the setup record
// and the user's stored value.
TEST_F(TypedCode, ACodeTypedMaskedIsTheJobsCode) {
  for (bool bDlg2 : {true, false}) {
    SCOPED_TRACE(bDlg2 ? "PrintOptionDlg2" : "PrintOptionDlg");
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    // The two twins are different types, so one branch of the conditional is cast to the base and
    // the other converts to it. Both dialogs are declared outside the conditional because dlg is
    // only a reference and they must outlive the run.
    PrintOptionDlgBase& dlg = bDlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    // The first pass leaves its code in the record, and the dialog opens with the job's code in
    // the field. Without this the second twin would start with "50948171" already there.
    Rec().sAdminFlags.szManageCode[0] = 0;
    const INT r = RunWith(dlg, [&](HWND h) {
      EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kTypedCode);
      EXPECT_EQ(SendDlgItemMessageW(h, ids::kEditCode, EM_GETPASSWORDCHAR, 0, 0), u'*');
      EXPECT_FALSE(Visible(h, ids::kEditLoginId));
      EXPECT_FALSE(Visible(h, ids::kComboCode));
      EXPECT_EQ(zv::ui::Text(h), String(959));
      TypeInto(h, ids::kEditCode, u"50948171");
      // The field takes 8 digits in PrintOptionDlg2 and 7 in PrintOptionDlg.
      EXPECT_EQ(TextOf(h, ids::kEditCode), bDlg2 ? u"50948171" : u"5094817");
      ClickOk(h);
    });
    EXPECT_EQ(r, 1);
    EXPECT_STREQ(Rec().sAdminFlags.szManageCode, bDlg2 ? "50948171" : "5094817");
    const std::vector<BYTE> value = UserValue(u"ZvJobAccountClient");
    // The value has a fixed size of 16 bytes whatever the length of the code, so the eight-digit
    // and the seven-digit code give the same size. The assertion also guards the cast below from
    // reading an empty vector.
    ASSERT_EQ(value.size(), 16u);
    EXPECT_STREQ(reinterpret_cast<const char*>(value.data()), bDlg2 ? "50948171" : "5094817");
    EXPECT_TRUE(zv::msgbox::Shown().empty());
  }
}

// Each case lets one check refuse the code: nothing typed (988), a code of 5 or 2 digits in
// PrintOptionDlg (974), "4444" while the list holds just "1111" (941), and "1111" to be registered
// though it is listed already (9037). A refusal shows one box, keeps the window open and puts the
// focus back on the code.
TEST_F(TypedCode, OkChecksWithTextAndCaption) {
  struct Case {
    bool bDlg2;
    DWORD extraFlags;
    BYTE list;
    const char16_t* typed;
    UINT text;
  };
  const Case cases[] = {
      {true, 0, 0, u"", 988},             {false, 0, 0, u"12345", 974}, {false, 0, 0, u"12", 974},
      {true, 0, 1, u"4444", 941},         {true, kRegister, 0, u"1111", 9037},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bDlg2 << " " << c.text);
    Rec().sAdminFlags.dwFlags = kAccounting | kTyped | c.extraFlags;
    Rec().sAdminFlags.bCodeList = c.list;
    // The count and the records are separate values in the driver data and must agree: one record
    // here, so the count is 1.
    PutCount("JtManageListCount", 1);
    const auto wide = WideRecords({Entry(u"1111", u"listed")});
    // The twins read the list from different values, JtManageList2W for PrintOptionDlg2 and
    // JtManageListW for PrintOptionDlg. Written under the other name, the list would not be seen
    // by the dialog under test.
    PutValue(c.bDlg2 ? "JtManageList2W" : "JtManageListW", REG_BINARY, wide.data(), static_cast<DWORD>(wide.size()));
    // Empties the record of boxes from the case before, so that the count of one below belongs to
    // this case; the scripted answer then closes the box that OK brings up.
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    PrintOptionDlgBase& dlg = c.bDlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    const INT r = RunWith(dlg, [&](HWND h) {
      // TypeInto adds to the text already in the field, so a code shown at the start has to be
      // removed first.
      SetDlgItemTextW(h, ids::kEditCode, u"");
      TypeInto(h, ids::kEditCode, c.typed);
      ClickOk(h);
      EXPECT_TRUE(IsWindow(h)) << "the dialog stays open";
      EXPECT_EQ(zv::ui::Focus(), GetDlgItem(h, ids::kEditCode));
    });
    // The refused OK did not end the dialog with 1; the run ends with 2, the result that Cancel
    // gives too.
    EXPECT_EQ(r, 2);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, String(c.text));
    EXPECT_EQ(shown[0].caption, String(975));
    // The mask 0xF0 keeps the icon bits of the box type and drops the button and default-button
    // bits.
    EXPECT_EQ(shown[0].type & 0xF0, MB_ICONEXCLAMATION);
  }
}

// SetDlgItemTextW puts the whole text in at once, as a paste does, so the letter gets past the
// handling of single keys and is still there when OK is clicked. OK then empties "12a4" and shows
// 988, the same text as for a field left empty.
TEST_F(TypedCode, APastedNonDigitIsEmptiedAndRefused) {
  zv::msgbox::ScriptAnswers({IDOK});
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    SetDlgItemTextW(h, ids::kEditCode, u"12a4");
    ClickOk(h);
    EXPECT_EQ(TextOf(h, ids::kEditCode), u"");
  });
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(988));
}

// The addresses fail in turn for being empty (8595), holding a space (8600), having no @ or two of
// them (both 8596), and holding a letter outside ASCII (8601). The boxes carry text 959, which is
// also the title of the dialog, and not the caption 975 of the code checks.
TEST_F(TypedCode, EmailChecksOfTheCodeForm) {
  Rec().bJobEmail = 1;
  Rec().bJobEmailPrompt = 1;
  Rec().sAdminFlags.dwFlags = kAccounting | kTyped;
  struct Case {
    const char16_t* address;
    UINT text;
  };
  const Case cases[] = {{u"", 8595}, {u"a b@c.de", 8600}, {u"ab.cd", 8596}, {u"a@b@c.de", 8596},
                        {u"j\u00F6rg@c.de", 8601}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text);
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    PrintOptionDlg2 dlg;
    RunWith(dlg, [&](HWND h) {
      EXPECT_TRUE(Visible(h, ids::kEditEmail));
      // A code that passes its own checks leaves the address as the one thing to refuse; an empty
      // code would bring up a box of its own.
      TypeInto(h, ids::kEditCode, u"1234");
      // The address is set and not typed, so that the space and the umlaut reach the check on OK
      // whatever the field does with single keys.
      SetDlgItemTextW(h, ids::kEditEmail, c.address);
      ClickOk(h);
      EXPECT_EQ(zv::ui::Focus(), GetDlgItem(h, ids::kEditEmail));
    });
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, String(c.text));
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, String(959));
  }
  // A good address goes into the setup record and the e-mail list.
  PrintOptionDlg2 dlg;
  EXPECT_EQ(RunWith(dlg,
                    [&](HWND h) {
                      TypeInto(h, ids::kEditCode, u"1234");
                      TypeInto(h, ids::kEditEmail, u"ann@example.com");
                      ClickOk(h);
                    }),
            1);
  EXPECT_EQ(std::u16string(Rec().wszJobEmail), u"ann@example.com");
}

// The record starts with the code "777", so the empty string afterwards proves that Cancel cleared
// it. Neither the printer's list nor the user's value may exist after that, since no code was
// accepted.
TEST_F(TypedCode, CancelEmptiesARegisteredCodeAndRegistersNothing) {
  Rec().sAdminFlags.dwFlags = kAccounting | kTyped | kRegister;
  std::strcpy(Rec().sAdminFlags.szManageCode, "777");
  PrintOptionDlg2 dlg;
  EXPECT_EQ(RunWith(dlg, [&](HWND h) { zv::ui::Click(GetDlgItem(h, 2)); }), 2);
  EXPECT_STREQ(Rec().sAdminFlags.szManageCode, "");
  EXPECT_FALSE(HasValue("JtManageList2W"));
  EXPECT_TRUE(UserValue(u"ZvJobAccountClient").empty());
}

TEST_F(TypedCode, ARegisteredCodeJoinsTheListForTheWindowsUser) {
  // Stands in for the name of the Windows user while the test runs; the new list record is filed
  // under it.
  ScopedSetting user("User", "ann");
  Rec().sAdminFlags.dwFlags = kAccounting | kTyped | kRegister;
  PrintOptionDlg2 dlg;
  ASSERT_EQ(RunWith(dlg,
                    [&](HWND h) {
                      // No list stored yet counts as an empty list: the typed-code form.
                      EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kTypedCode);
                      EXPECT_EQ(SendDlgItemMessageW(h, ids::kEditCode, EM_GETPASSWORDCHAR, 0, 0), u'*');
                      TypeInto(h, ids::kEditCode, u"2468");
                      ClickOk(h);
                    }),
            1);
  // This dialog is never run. It is attached to the same printer data just to load the list back
  // through the dialog's own reader, which shows that the record was written in a form the next
  // prompt can use.
  PrintOptionDlg2 reader;
  reader.Attach(nullptr, nullptr, pd.get());
  reader.ChooseTemplateId();
  ASSERT_TRUE(reader.LoadManageList(pd.get()));
  // The user was "ann" when the code was stored and is looked up as "ANN", so the search must
  // ignore case.
  const ManageCodeRecordW* p = reader.FindManageEntryByUser(u"ANN");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(p->szCode), u"2468");
  // The same code again is refused.
  zv::msgbox::ScriptAnswers({IDOK});
  PrintOptionDlg2 again;
  RunWith(again, [&](HWND h) {
    EXPECT_EQ(TextOf(h, ids::kEditCode), u"2468") << "the job's code so far";
    // The field opens with "2468"; typing the same digits after it would give "24682468", which is
    // not in the list, and the refusal would not come.
    SetDlgItemTextW(h, ids::kEditCode, u"");
    TypeInto(h, ids::kEditCode, u"2468");
    ClickOk(h);
  });
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(9037));
}

// In the template the buttons start at 92 dialog units and the code field ends at 22, a gap of 70
// units. Moved up to the login row at 28 they leave 6. The bound of 30 pixels is loose enough for
// different fonts yet far below the unmoved gap; the layout tests check exact positions.
TEST_F(TypedCode, TheFormShrinksToTheButtons) {
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    // Without the e-mail row the buttons take the place of the login row.
    RECT ok = zv::ui::WindowRect(GetDlgItem(h, 1));
    RECT code = zv::ui::WindowRect(GetDlgItem(h, ids::kEditCode));
    EXPECT_LT(ok.top - code.bottom, 30) << "no gap of the hidden rows";
    EXPECT_FALSE(Visible(h, ids::kEditEmail));
  });
}

// A prompt that cannot be shown has to count as cancelled. The test fails in two ways, first with
// no module at all and then with a module that loads but holds no dialog template, and expects 2
// from both twins each time.
TEST_F(TypedCode, WithoutTheTemplateModuleThePromptCancels) {
  PrintOptionDlg2 dlg2;
  EXPECT_EQ(dlg2.Run(nullptr, nullptr, pd.get()), 2);
  PrintOptionDlg dlg1;
  EXPECT_EQ(dlg1.Run(nullptr, nullptr, pd.get()), 2) << "not -1: the job must not go on without its code";
  // A module without the templates: the dialog cannot be created.
  HMODULE other = LoadLibraryW(zvtest::DriverFolderFile(podtest::kResources).c_str());
  ASSERT_NE(other, nullptr);
  PrintOptionDlg2 noTemplate2;
  EXPECT_EQ(noTemplate2.Run(nullptr, other, pd.get()), 2);
  PrintOptionDlg noTemplate1;
  EXPECT_EQ(noTemplate1.Run(nullptr, other, pd.get()), 2);
  // The module has to stay loaded until both runs that search it have returned.
  FreeLibrary(other);
}

TEST_F(TypedCode, WithoutASetupRecordThePromptCancels) {
  // Setup still succeeds on the real printer, and the run below is given the core module, so the
  // null record is the one thing that differs from a prompt that works.
  class Bare : public mdtest::CTestPrinterData {
   public:
    PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
  };
  auto bare = std::make_unique<Bare>();
  ASSERT_TRUE(bare->Setup(nullptr, podtest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  PrintOptionDlg2 dlg;
  EXPECT_EQ(dlg.Run(nullptr, core, bare.get()), 2);
}

// ---- The code list ---------------------------------------------------------------

class CodeList : public PrintOptionDialog {};

// Two records are stored and the second is picked, so the code "8888" can come only from the
// clicked row and not from a default of the first one. OK stays disabled until a row is selected.
TEST_F(CodeList, OkWaitsForOneRowAndTakesItsCode) {
  Rec().sAdminFlags.dwFlags = kAccounting;
  Rec().sAdminFlags.bCodeList = 1;
  PutCount("JtManageListCount", 2);
  std::vector<std::u16string> many;
  // Each name has 23 or 24 characters. Thirty of them joined with ", " come to 768 characters, so
  // the users cell has to be cut to stay under the 260 checked below.
  for (int i = 0; i < 30; ++i) many.push_back(u"user-with-a-long-name-" + zv::Utf8ToUtf16(std::to_string(i)));
  ManageCodeRecordW crowded = Entry(u"8888", u"crowded");
  // The copy writes no terminator and checks no bounds. It relies on Entry having zeroed the
  // record, and the number and length of the names must fit the array.
  for (size_t i = 0; i < many.size(); ++i) std::copy(many[i].begin(), many[i].end(), crowded.szUserNames[i]);
  const auto wide = WideRecords({Entry(u"1234", u"Sales", {u"ann", u"bob"}), crowded});
  PutValue("JtManageList2W", REG_BINARY, wide.data(), static_cast<DWORD>(wide.size()));
  PrintOptionDlg2 dlg;
  const INT r = RunWith(dlg, [&](HWND h) {
    EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kCodeList);
    HWND lv = GetDlgItem(h, ids::kCodeList);
    ASSERT_EQ(zv::ui::ListViewItemCount(lv), 2);
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 0, 1), u"Sales");
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 0, 2), u"ann, bob");
    EXPECT_LT(zv::ui::ListViewItemText(lv, 1, 2).size(), 260u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 1)));
    zv::ui::ClickListViewItem(lv, 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 1)));
    ClickOk(h);
  });
  EXPECT_EQ(r, 1);
  EXPECT_STREQ(Rec().sAdminFlags.szManageCode, "8888");
}

// Neither the count nor the records are stored, so there is nothing to list. The typed form comes
// up although kTyped is not set, and the user can still enter a code.
TEST_F(CodeList, AListThatCannotBeLoadedTurnsIntoTheTypedForm) {
  Rec().sAdminFlags.dwFlags = kAccounting;
  Rec().sAdminFlags.bCodeList = 1;
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND) { EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kTypedCode); });
}

// ---- The login form --------------------------------------------------------------

class LoginForm : public PrintOptionDialog {
 protected:
  // Bind comes before the fields are set because it replaces pd, and with it the setup record;
  // anything written earlier would be lost. Kind 0 takes logins of digits and kind 1 names. With a
  // list, prompt 1 checks the login against it and prompt 0 adds a new login to it.
  void Login(WORD kind, BYTE list, BYTE prompt) {
    ModelWords w;
    w.wLoginKind = kind;
    Bind(w);
    Rec().sAdminFlags2.bUserLogin = 1;
    Rec().sAdminFlags2.bUserIDList = list;
    Rec().sAdminFlags2.bPrompt = prompt;
  }
};

// The two fields treat a wrong key differently: "12a" leaves the login field empty, while "98x"
// leaves "98" in the password field, and "76" typed after that makes "9876". The second half
// follows this password into the setup record and the user's value, neither of which may show it
// as plain text.
TEST_F(LoginForm, ShortLoginsTakeDigitsOnlyAndThePasswordIsNeverInClear) {
  Login(0, 0, 1);
  PrintOptionDlg2 dlg;
  const INT r = RunWith(dlg, [&](HWND h) {
    EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kLogin);
    EXPECT_FALSE(Visible(h, ids::kEditCode));
    EXPECT_TRUE(Visible(h, ids::kEditLoginId));
    TypeInto(h, ids::kEditLoginId, u"12a");
    EXPECT_EQ(TextOf(h, ids::kEditLoginId), u"") << "a letter empties the field";
    TypeInto(h, ids::kEditLoginId, u"4242");
    TypeInto(h, ids::kEditPassword, u"98x");
    EXPECT_EQ(TextOf(h, ids::kEditPassword), u"98") << "back to the last accepted text";
    EXPECT_NE(SendDlgItemMessageW(h, ids::kEditPassword, EM_GETPASSWORDCHAR, 0, 0), 0) << "masked";
    TypeInto(h, ids::kEditPassword, u"76");
    EXPECT_EQ(TextOf(h, ids::kEditPassword), u"9876");
    ClickOk(h);
  });
  ASSERT_EQ(r, 1);
  EXPECT_STREQ(Rec().sAdminFlags2.szUserID, "4242");
  // The record holds the password in its stored form, so it is read back through
  // ReadStoredPassword and not compared as a string.
  EXPECT_EQ(ReadStoredPassword(Rec().sAdminFlags2.szPassword, kSetupLoginPasswordWidth), "9876");
  EXPECT_TRUE(IsStoredForm(Rec().sAdminFlags2.szPassword, kSetupLoginPasswordWidth));
  const std::vector<BYTE> id = UserValue(u"ZvUserLoginIDClient");
  ASSERT_EQ(id.size(), 17u);
  EXPECT_STREQ(reinterpret_cast<const char*>(id.data()), "4242");
  const std::vector<BYTE> pass = UserValue(u"ZvUserLoginPassClient");
  ASSERT_FALSE(pass.empty());
  EXPECT_FALSE(Contains(pass, "9876"));
  EXPECT_EQ(ReadProtectedPassword(pass.data(), static_cast<DWORD>(pass.size()), kSetupLoginPasswordWidth), "9876");
  // The stored block alone is not what the value holds: it is sealed.
  std::vector<BYTE> block(kSetupLoginPasswordWidth);
  WriteStoredPassword(block.data(), kSetupLoginPasswordWidth, "9876");
  EXPECT_FALSE(std::search(pass.begin(), pass.end(), block.begin(), block.end()) != pass.end());
}

// The stored list holds one login, "111" with "1" for kind 0 or "ann" with "x" for kind 1. With
// prompt 1 an unknown id is refused (3423, 3471), and so is a known id with a wrong password
// (3424), the one case that sends the focus to the password. With prompt 0 the same known id is
// refused because it is already registered (3428, 3475).
TEST_F(LoginForm, OkChecksOfTheLoginForm) {
  struct Case {
    WORD kind;
    BYTE list, prompt;
    const char16_t* id;
    const char16_t* password;
    UINT text, caption;
    INT focus;
  };
  const Case cases[] = {
      {0, 0, 1, u"", u"1", 3419, 3402, ids::kEditLoginId},
      {1, 0, 1, u"", u"x", 3447, 3432, ids::kEditLoginId},
      {1, 1, 1, u"nobody", u"x", 3471, 3432, ids::kEditLoginId},
      {0, 1, 1, u"555", u"1", 3423, 3402, ids::kEditLoginId},
      {0, 1, 1, u"111", u"2", 3424, 3420, ids::kEditPassword},
      {0, 1, 0, u"111", u"1", 3428, 3402, ids::kEditLoginId},
      {1, 1, 0, u"ann", u"x", 3475, 3432, ids::kEditLoginId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text);
    // Comes before the list is saved, because it replaces the printer-data object that SaveList is
    // given.
    Login(c.kind, c.list, c.prompt);
    CUserIDList list;
    UserIDEntry e{};
    std::strcpy(e.szUserID, c.kind == 0 ? "111" : "ann");
    std::strcpy(reinterpret_cast<char*>(e.szPassword), c.kind == 0 ? "1" : "x");
    ASSERT_TRUE(list.AddEntry(&e));
    ASSERT_TRUE(list.SaveList(pd.get(), pd->GetPrinterHandle()));
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    PrintOptionDlg2 dlg;
    RunWith(dlg, [&](HWND h) {
      TypeInto(h, ids::kEditLoginId, c.id);
      TypeInto(h, ids::kEditPassword, c.password);
      ClickOk(h);
      EXPECT_TRUE(IsWindow(h));
      EXPECT_EQ(zv::ui::Focus(), GetDlgItem(h, c.focus));
    });
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, String(c.text));
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, String(c.caption));
  }
}

// Typing "ab" and then a CJK character leaves "ab" in PrintOptionDlg2 and explains the refusal in
// a balloon on the field, not in a message box. For PrintOptionDlg just the absence of the balloon
// is checked.
TEST_F(LoginForm, ACjkPasswordShowsTheBalloonInPrintOptionDlg2Only) {
  Login(1, 0, 1);
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    TypeInto(h, ids::kEditPassword, u"ab\u65E5");
    EXPECT_EQ(TextOf(h, ids::kEditPassword), u"ab");
    zv::controls::Balloon tip;
    ASSERT_TRUE(zv::controls::ShownBalloon(GetDlgItem(h, ids::kEditPassword), &tip));
    EXPECT_EQ(tip.title, String(3479));
    EXPECT_EQ(tip.text, String(3478));
    EXPECT_EQ(tip.icon, TTI_ERROR);
  });
  PrintOptionDlg dlg1;
  RunWith(dlg1, [&](HWND h) {
    TypeInto(h, ids::kEditPassword, u"ab\u65E5");
    zv::controls::Balloon tip;
    EXPECT_FALSE(zv::controls::ShownBalloon(GetDlgItem(h, ids::kEditPassword), &tip));
  });
}

TEST_F(LoginForm, ALoginCancelledStoresEmptyLoginsInPrintOptionDlg2Only) {
  ModelWords w;
  w.wLoginKind = 1;
  // With this length the login lives in szUserIDExt4 of sAdminFlags3 and not in szUserID, so that
  // is the field to fill before and to read after.
  w.wMaxUserName = 40;
  Bind(w);
  Rec().sAdminFlags2.bUserLogin = 1;
  Rec().sAdminFlags2.bPrompt = 1;
  std::strcpy(Rec().sAdminFlags3.szUserIDExt4, "old");
  // PrintOptionDlg has to go first. Once PrintOptionDlg2 has stored its empty login, the value
  // exists and the check that nothing was stored would fail.
  PrintOptionDlg dlg1;
  EXPECT_EQ(RunWith(dlg1, [&](HWND h) { zv::ui::Click(GetDlgItem(h, 2)); }), 2);
  EXPECT_TRUE(UserValue(u"ZvUserLoginIDClient").empty());
  PrintOptionDlg2 dlg2;
  EXPECT_EQ(RunWith(dlg2, [&](HWND h) { zv::ui::Click(GetDlgItem(h, 2)); }), 2);
  const std::vector<BYTE> id = UserValue(u"ZvUserLoginIDClient");
  // An empty login is stored as the whole field with a zero first byte. The size tells it apart
  // from a value that was never written, which UserValue returns as empty.
  ASSERT_EQ(id.size(), sizeof(Rec().sAdminFlags3.szUserIDExt4));
  EXPECT_EQ(id[0], 0);
  EXPECT_STREQ(Rec().sAdminFlags3.szUserIDExt4, "");
}

// Login is switched on, but list and prompt are both 0, so no login form applies. OK must then run
// the checks of the code form on screen; checks chosen by bUserLogin alone would ask for a login
// that the user cannot enter.
TEST_F(LoginForm, LoginOnWithoutAListModeShowsAndChecksTheCodeForm) {
  Login(0, 0, 0);
  Rec().sAdminFlags.dwFlags = kAccounting | kTyped;
  PrintOptionDlg2 dlg;
  const INT r = RunWith(dlg, [&](HWND h) {
    EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kTypedCode);
    TypeInto(h, ids::kEditCode, u"1357");
    ClickOk(h);
  });
  EXPECT_EQ(r, 1) << "the checks of the form shown";
  EXPECT_STREQ(Rec().sAdminFlags.szManageCode, "1357");
}

// List 1 with prompt 0 is the registering mode: "3141" is not in the list yet, so OK accepts it
// and stores it with its password under the Windows user's name. The list is then loaded afresh
// from the printer.
TEST_F(LoginForm, AnAcceptedLoginJoinsTheUserLoginList) {
  ScopedSetting user("User", "ann");
  Login(0, 1, 0);
  PrintOptionDlg2 dlg;
  ASSERT_EQ(RunWith(dlg,
                    [&](HWND h) {
                      TypeInto(h, ids::kEditLoginId, u"3141");
                      TypeInto(h, ids::kEditPassword, u"59");
                      ClickOk(h);
                    }),
            1);
  CUserIDList list;
  ASSERT_TRUE(list.LoadList(pd.get()));
  UserIDEntry* p = list.FindEntryW(u"3141");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->szUserName, "ann");
  EXPECT_TRUE(CUserIDList::CompareIdW(p, u"59", 64));
}

// The topic depends on both the control and the form. The code flags are set in each case, so list
// and prompt alone decide between the login form and the code form. The e-mail controls are hidden
// here and still lead to their own topic.
TEST_F(LoginForm, HelpFollowsTheFormShown) {
  struct Case {
    BYTE list, prompt;  // setup +1021, +1022 (login on)
    INT ctrl;
    const char* topic;
  };
  const Case cases[] = {
      {0, 1, ids::kEditLoginId, "74378.html"},
      {1, 0, ids::kEditPassword, "74378.html"},
      {0, 1, ids::kEditEmail, "98536.html"},
      {0, 1, ids::kLabelEmail, "98536.html"},
      // Login on without a list rule: the code form is shown, and its topic.
      {0, 0, ids::kEditCode, "74427.html"},
  };
  for (bool bDlg2 : {true, false})
    for (const Case& c : cases) {
      // The casts make the two BYTE values print as numbers; streamed as they are, they would come
      // out as characters.
      SCOPED_TRACE(testing::Message() << (bDlg2 ? "PrintOptionDlg2 " : "PrintOptionDlg ") << int(c.list) << int(c.prompt)
                                      << " " << c.ctrl);
      Login(0, c.list, c.prompt);
      Rec().sAdminFlags.dwFlags = kAccounting | kTyped;
      PrintOptionDlg2 dlg2;
      PrintOptionDlg dlg1;
      PrintOptionDlgBase& dlg = bDlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
      zv::ui::ClearCallLog();
      RunWith(dlg, [&](HWND h) {
        EXPECT_EQ(dlg.GetForm(), c.list || c.prompt ? PrintOptionDlgBase::Form::kLogin
                                                    : PrintOptionDlgBase::Form::kTypedCode);
        HELPINFO hi{};
        hi.cbSize = sizeof hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = c.ctrl;
        hi.hItemHandle = reinterpret_cast<HANDLE>(GetDlgItem(h, c.ctrl));
        SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        // Closes the dialog through Cancel, since asking for help leaves it open.
        zv::ui::Click(GetDlgItem(h, 2));
      });
      std::vector<std::string> viewer;
      // Keeps the calls whose name begins with HtmlHelp, whatever suffix follows, so that other
      // logged calls do not count. One request must open the viewer exactly once.
      for (const auto& call : zv::ui::ReadCallLog())
        if (call.name.rfind("HtmlHelp", 0) == 0) viewer.push_back(call.args);
      ASSERT_EQ(viewer.size(), 1u);
      EXPECT_NE(viewer[0].find(c.topic), std::string::npos) << viewer[0];
    }
}

}  // namespace

// Stands outside the unnamed namespace but can still use the fixture and ids declared there, as
// they are visible to the rest of the same source file. It checks that the help file and the topic
// appear together in one viewer call.
TEST_F(TypedCode, HelpOpensTheTopicOfTheControlInTheDialogLanguagesFile) {
  for (bool bDlg2 : {true, false}) {
    SCOPED_TRACE(bDlg2 ? "PrintOptionDlg2" : "PrintOptionDlg");
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    PrintOptionDlgBase& dlg = bDlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    for (const auto& [ctrl, topic] : {std::pair{ids::kEditEmail, "98536.html"}, std::pair{ids::kEditCode, "74427.html"}}) {
      // Cleared before each run, or the calls of the control before would add to the count of one
      // expected below.
      zv::ui::ClearCallLog();
      RunWith(dlg, [&](HWND h) {
        HELPINFO hi{};
        hi.cbSize = sizeof hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = ctrl;
        hi.hItemHandle = reinterpret_cast<HANDLE>(GetDlgItem(h, ctrl));
        SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        zv::ui::Click(GetDlgItem(h, 2));
      });
      std::vector<std::string> viewer;
      for (const auto& c : zv::ui::ReadCallLog())
        if (c.name.rfind("HtmlHelp", 0) == 0) viewer.push_back(c.args);
      ASSERT_EQ(viewer.size(), 1u) << topic;
      EXPECT_NE(viewer[0].find("VQGKEN84.CHM"), std::string::npos) << viewer[0];
      EXPECT_NE(viewer[0].find(topic), std::string::npos) << viewer[0];
    }
  }
}
