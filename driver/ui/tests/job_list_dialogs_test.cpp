// The job e-mail list dialog and the user-login list dialog, shown from
// their templates and answered as a person would: template and code page by
// language, the address and name rules with their messages, the lists
// after OK (with the queue-empty reset), Cancel, and the login layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_dialog_fixture.h"
#include "job_dialog_script.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/window.h"
#include "platform/winuser_controls.h"
#include "ui/job_list_dialogs.h"

namespace zv::ui {
struct JobListDialogAccess {
  static void Init(JobEmailListDlg& d, CPrinterData* p) { d.Init(nullptr, nullptr, p); }
  static void Init(UserLoginListDlg& d, CPrinterData* p) { d.Init(nullptr, nullptr, p); }
};
}  // namespace zv::ui

namespace {

using jobdlg_test::ClickButton;
using jobdlg_test::DialogScript;
using jobdlg_test::JobDialogTest;
using jobdlg_test::TypeInto;
using zv::settings::ScopedSetting;
using zv::ui::JobEmailListDlg;
using zv::ui::JobListDialogAccess;
using zv::ui::UserLoginListDlg;

void SetField(WCHAR* field, size_t cch, const std::u16string& text) {
  ASSERT_LT(text.size(), cch);
  std::memcpy(field, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

RECT ClientRectOf(HWND dlg, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dlg, id), &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dlg, &a);
  ScreenToClient(dlg, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

std::vector<std::u16string> EmailList(CPrinterData& pd, bool bLong) {
  CJobEmailList list;
  pd.LoadJobEmailList(&list);
  std::vector<std::u16string> out;
  list.Rewind();
  for (int i = 0; i < list.GetCount(); ++i) {
    WCHAR sz[300] = {};
    if (bLong) {
      list.GetCurrentLongText(sz, 300);
    } else {
      list.GetCurrentText(sz, 300);
    }
    out.push_back(sz);
    list.MoveNext();
  }
  return out;
}

std::vector<std::u16string> LoginList(CPrinterData& pd, std::vector<std::u16string>* passwords = nullptr) {
  CUserLoginList list;
  pd.LoadUserLoginList(&list);
  std::vector<std::u16string> out;
  list.Rewind();
  for (int i = 0; i < list.GetCount(); ++i) {
    WCHAR user[1100] = {}, password[600] = {};
    list.GetCurrentEntry(user, 1100, password, 600);
    out.push_back(user);
    if (passwords) passwords->push_back(password);
    list.MoveNext();
  }
  return out;
}

// ---- Template and code page -------------------------------------------------

TEST_F(JobDialogTest, TemplatesAndCodePagesFollowTheDialogLanguage) {
  struct Case {
    WORD ui;
    WORD override;  // 0: no override in the setup record
    const char* os;
    INT email, login;
    UINT codePage;
  };
  const Case cases[] = {
      {0x0409, 0, "10.0.19045", 173, 153, 1252}, {0x0409, 0, "5.1.2600", 172, 110, 1252},
      {0x0C0C, 0, "10.0.19045", 172, 110, 1252}, {0x040C, 0, "10.0.19045", 173, 153, 1252},
      {0x0816, 0, "10.0.19045", 172, 110, 1252}, {0x0416, 0, "10.0.19045", 173, 153, 1252},
      {0x0401, 0, "10.0.19045", 174, 105, 1256}, {0x040D, 0, "10.0.19045", 174, 105, 1255},
      {0x0429, 0, "10.0.19045", 174, 105, 1256}, {0x0411, 0, "10.0.19045", 175, 106, 932},
      {0x0412, 0, "10.0.19045", 176, 107, 949},  {0x00C0, 0, "10.0.19045", 177, 108, 936},
      {0x00C1, 0, "10.0.19045", 178, 109, 950},  {0x0405, 0, "10.0.19045", 172, 110, 1250},
      {0x0419, 0, "10.0.19045", 172, 110, 1251}, {0x0409, 0x0411, "10.0.19045", 175, 106, 932},
      // The override chooses the template, but the western test reads the
      // UI language again.
      {0x0407, 0x0405, "10.0.19045", 173, 153, 1250},
  };
  for (const Case& c : cases) {
    ScopedSetting os("OsVersion", c.os);
    pd.wLanguage = c.ui;
    pd.setup.bUserSetChange = c.override ? 1 : 0;
    pd.setup.dwUserLangID = c.override;
    JobEmailListDlg email;
    JobListDialogAccess::Init(email, &pd);
    EXPECT_EQ(email.ChooseTemplate(), c.email) << std::hex << c.ui << " " << c.override << " " << c.os;
    EXPECT_EQ(email.DialogCodePage(), c.codePage) << std::hex << c.ui;
    UserLoginListDlg login;
    JobListDialogAccess::Init(login, &pd);
    EXPECT_EQ(login.ChooseTemplate(), c.login) << std::hex << c.ui << " " << c.override << " " << c.os;
  }
}

// ---- E-mail address ---------------------------------------------------------

TEST_F(JobDialogTest, EmailAddressRulesShowTheirMessageAndKeepTheDialogOpen) {
  struct Case {
    const char16_t* typed;
    UINT message;  // 0: accepted
  };
  const Case cases[] = {{u"", 8595},
                        {u"user name@example.com", 8600},
                        {u"userexample.com", 8596},
                        {u"j\u00FCrgen@example.com", 8601},
                        {u"user@example.com", 0}};
  for (const Case& c : cases) {
    zv::msgbox::Clear();
    bool stayedOpen = false, selected = false;
    DialogScript script([&](HWND dlg) {
      TypeInto(dlg, 1033, c.typed);
      ClickButton(dlg, 1);
      zv::ui::PumpUntilIdle();
      stayedOpen = IsWindow(dlg);
      if (stayedOpen) {
        DWORD from = 1, to = 0;
        SendDlgItemMessageW(dlg, 1033, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        selected = GetFocus() == GetDlgItem(dlg, 1033) && from == 0 && to == std::u16string(c.typed).size();
      }
    });
    JobEmailListDlg dlg;
    const INT_PTR r = dlg.Run(nullptr, s_core, &pd);
    ASSERT_TRUE(script.Ran());
    const auto shown = zv::msgbox::Shown();
    const std::u16string typed(c.typed);
    if (c.message == 0) {
      EXPECT_EQ(r, 1) << zv::Utf16ToUtf8(typed);
      EXPECT_EQ(dlg.Result(), 1);
      EXPECT_TRUE(shown.empty());
      continue;
    }
    EXPECT_EQ(r, 2) << "the script's Cancel: " << zv::Utf16ToUtf8(typed);
    ASSERT_EQ(shown.size(), 1u) << zv::Utf16ToUtf8(typed);
    EXPECT_EQ(shown[0].text, Text(c.message)) << zv::Utf16ToUtf8(typed);
    EXPECT_EQ(shown[0].caption, Text(959));
    EXPECT_EQ(shown[0].type, 0x30u);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(selected) << "the field has the focus with its text selected";
  }
}

TEST_F(JobDialogTest, TheTextsAndTheTitleComeFromTheResourceModule) {
  std::u16string label, ok, cancel, title;
  DialogScript script([&](HWND dlg) {
    label = zv::ui::Text(GetDlgItem(dlg, 1032));
    ok = zv::ui::Text(GetDlgItem(dlg, 1));
    cancel = zv::ui::Text(GetDlgItem(dlg, 2));
    title = zv::ui::Text(dlg);
  });
  JobEmailListDlg dlg;
  EXPECT_EQ(dlg.Run(nullptr, s_core, &pd), 2);
  EXPECT_EQ(label, Text(8594));
  EXPECT_EQ(ok, Text(915));
  EXPECT_EQ(cancel, Text(916));
  EXPECT_EQ(title, Text(959));
  EXPECT_FALSE(title.empty());
}

TEST_F(JobDialogTest, ConfirmedAddressGoesIntoTheSetupAndTheListAfterAQueueEmptyReset) {
  {
    CJobEmailList old;
    old.AddTail(u"old@example.com");
    ASSERT_TRUE(pd.SaveJobEmailList(&old));
  }
  SetField(pd.setup.wszJobEmailExt, 257, u"stale@example.com");
  struct Case {
    int jobs;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {{2, {u"old@example.com", u"new@example.com"}}, {0, {u"new@example.com"}}};
  for (const Case& c : cases) {
    pd.jobs = c.jobs;
    DialogScript script([&](HWND dlg) {
      TypeInto(dlg, 1033, u"new@example.com");
      ClickButton(dlg, 1);
    });
    JobEmailListDlg dlg;
    ASSERT_EQ(dlg.Run(nullptr, s_core, &pd), 1);
    EXPECT_EQ(EmailList(pd, false), c.expected) << c.jobs << " jobs";
    EXPECT_EQ(std::u16string(pd.setup.wszJobEmail), u"new@example.com");
    EXPECT_EQ(std::u16string(pd.setup.wszJobEmailExt), u"") << "the other mode's field is emptied";
  }
}

TEST_F(JobDialogTest, LongAddressModeWritesTheLongField) {
  // Class bits 3 and the series value 36 (word 250, bit 30 of word 198).
  UseHeader({.h194 = 3u << 5, .h198 = 1u << 30, .wModelNumber = 36});
  SetField(pd.setup.wszJobEmail, 129, u"stale@example.com");
  const std::u16string address = std::u16string(150, u'a') + u"@example.com";  // more than 128
  UINT limit = 0;
  DialogScript script([&](HWND dlg) {
    limit = static_cast<UINT>(SendDlgItemMessageW(dlg, 1033, EM_GETLIMITTEXT, 0, 0));
    TypeInto(dlg, 1033, address);
    ClickButton(dlg, 1);
  });
  JobEmailListDlg dlg;
  ASSERT_EQ(dlg.Run(nullptr, s_core, &pd), 1);
  EXPECT_TRUE(dlg.LongAddressMode());
  EXPECT_EQ(limit, 256u);
  EXPECT_EQ(std::u16string(pd.setup.wszJobEmailExt), address);
  EXPECT_EQ(std::u16string(pd.setup.wszJobEmail), u"");
  EXPECT_EQ(EmailList(pd, true), std::vector<std::u16string>{address});

  // Series 36 without the class bits: the short form, 128 characters.
  UseHeader({.h194 = 2u << 5, .h198 = 1u << 30, .wModelNumber = 36});
  DialogScript shortScript([&](HWND dlg) {
    limit = static_cast<UINT>(SendDlgItemMessageW(dlg, 1033, EM_GETLIMITTEXT, 0, 0));
  });
  JobEmailListDlg shortDlg;
  EXPECT_EQ(shortDlg.Run(nullptr, s_core, &pd), 2);
  EXPECT_FALSE(shortDlg.LongAddressMode());
  EXPECT_EQ(limit, 128u);
}

TEST_F(JobDialogTest, CancelLeavesTheSetupAndTheListAlone) {
  {
    CJobEmailList old;
    old.AddTail(u"old@example.com");
    ASSERT_TRUE(pd.SaveJobEmailList(&old));
  }
  SetField(pd.setup.wszJobEmail, 129, u"kept@example.com");
  DialogScript script([&](HWND dlg) {
    TypeInto(dlg, 1033, u"typed@example.com");
    ClickButton(dlg, 2);
  });
  JobEmailListDlg dlg;
  EXPECT_EQ(dlg.Run(nullptr, s_core, &pd), 2);
  EXPECT_EQ(dlg.Result(), 0);
  EXPECT_EQ(std::u16string(pd.setup.wszJobEmail), u"kept@example.com");
  EXPECT_EQ(EmailList(pd, false), std::vector<std::u16string>{u"old@example.com"});
}

TEST_F(JobDialogTest, ArabicAndHebrewDialogsReadRightToLeft) {
  struct Case {
    WORD language;
    bool rtl;
  };
  for (const Case& c : {Case{0x040D, true}, Case{0x0401, true}, Case{0x0409, false}}) {
    zv::msgbox::Clear();
    pd.wLanguage = c.language;
    LONG_PTR exStyle = 0;
    DialogScript script([&](HWND dlg) {
      exStyle = GetWindowLongPtrW(dlg, GWL_EXSTYLE);
      ClickButton(dlg, 1);  // empty: refused
    });
    JobEmailListDlg dlg;
    dlg.Run(nullptr, s_core, &pd);
    EXPECT_EQ((exStyle & WS_EX_LAYOUTRTL) != 0, c.rtl) << std::hex << c.language;
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, c.rtl ? 0x00180030u : 0x30u) << std::hex << c.language;
  }
}

TEST_F(JobDialogTest, SpanishAndPortugueseLayoutsGiveTheLabelRoom) {
  auto rects = [&](WORD language, RECT* label, RECT* field) {
    pd.wLanguage = language;
    DialogScript script([&](HWND dlg) {
      *label = ClientRectOf(dlg, 1032);
      *field = ClientRectOf(dlg, 1033);
    });
    JobEmailListDlg dlg;
    dlg.Run(nullptr, s_core, &pd);
  };
  ScopedSetting os("OsVersion", "5.1.2600");  // one template (172) for every language below
  RECT enLabel{}, enField{}, esLabel{}, esField{}, ptLabel{}, ptField{};
  rects(0x0409, &enLabel, &enField);
  rects(0x0C0A, &esLabel, &esField);
  rects(0x0816, &ptLabel, &ptField);
  EXPECT_EQ(esLabel.top, enLabel.top - 5);
  EXPECT_EQ(esLabel.bottom, enLabel.bottom + 10);
  EXPECT_EQ(esLabel.left, enLabel.left);
  EXPECT_EQ(esField.left, enField.left);
  EXPECT_EQ(ptLabel.left, enLabel.left - 5);
  EXPECT_EQ(ptLabel.right, enLabel.right + 5);
  EXPECT_EQ(ptLabel.top, enLabel.top - 5);
  EXPECT_EQ(ptField.left, enField.left + 5);
  EXPECT_EQ(ptField.right, enField.right) << "grows by -5 and moves by 5";
}

// ---- User login ---------------------------------------------------------------

TEST(UserLoginListDlg, CheckUserNameIsItsOwnRule) {
  struct Case {
    const char16_t* name;
    UINT max;
    WORD ext;
    INT expected;
  };
  const Case cases[] = {
      {u"", 32, 0, -1},
      {u"bob", 0, 0, 1},
      {u"bob", 32, 0, 1},
      {u"bob", 2, 0, -1},
      {u"@bob", 32, 0, -3},
      {u"bob@", 32, 0, -3},
      {u"b@o@b", 32, 0, -3},
      {u"b.@ob", 32, 0, -3},
      {u"bob.smith@corp", 32, 0, 1},     // no full stop is required, one is allowed
      {u"bobsmith@corp", 32, 0, 1},
      {u"abcdefghijklmnopq", 32, 0, -2},  // 17 measured
      {u"abcdefghijklmnop", 32, 0, 1},    // 16
      {u"abcdefghijklmnopq@x", 32, 1, 1}, // 17 measured, long names allowed
      {u"abcdefghijklmnop@xxxxxxxxxxx", 32, 0, 1},  // only the part before the at sign is measured
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserLoginListDlg::CheckUserName(c.name, c.max, c.ext), c.expected) << zv::Utf16ToUtf8(c.name);
  EXPECT_EQ(UserLoginListDlg::CheckUserName(nullptr, 32, 0), -1);
  const std::u16string n64(64, u'a'), n65(65, u'a');
  EXPECT_EQ(UserLoginListDlg::CheckUserName(n64.c_str(), 100, 1), 1);
  EXPECT_EQ(UserLoginListDlg::CheckUserName(n65.c_str(), 100, 1), -2);
}

TEST_F(JobDialogTest, LoginNameRulesByModel) {
  struct Case {
    WORD maxUserName, extUserLogin;
    std::u16string typed;
    std::u16string accepted;  // empty: refused
    UINT text, caption;
  };
  const std::u16string n16(16, u'a'), n17(17, u'a'), n64(64, u'b'), n65(65, u'b');
  const Case cases[] = {
      {0, 0, n17, u"", 3419, 3402},
      {0, 0, n16, n16, 0, 0},
      {0, 0, u"   ", u"", 3419, 3402},                       // blanks only: empty
      {0, 0, u" \u3000bob\u3000 ", u"bob", 0, 0},           // blanks and ideographic spaces go
      {0, 1, n64, n64, 0, 0},
      {0, 1, n65, u"", 3447, 3432},
      {0, 1, u"", u"", 3447, 3432},
      {32, 0, u"@bob", u"", 3452, 3432},
      {32, 0, u"bob@", u"", 3452, 3432},
      {32, 0, u"b@o@b", u"", 3452, 3432},
      {32, 0, u"b.@ob", u"", 3452, 3432},
      {32, 0, n17, u"", 3419, 3432},
      {32, 1, n17 + u"@x", n17 + u"@x", 0, 0},
      {32, 1, std::u16string(33, u'c'), u"", 3447, 3432},  // longer than wMaxUserName
      {32, 0, u"bob", u"bob", 0, 0},
  };
  for (const Case& c : cases) {
    zv::msgbox::Clear();
    UseHeader({.wExtUserLogin = c.extUserLogin, .wMaxUserName = c.maxUserName});
    bool stayedOpen = false;
    DialogScript script([&](HWND dlg) {
      TypeInto(dlg, 1008, c.typed);
      ClickButton(dlg, 1);
      zv::ui::PumpUntilIdle();
      stayedOpen = IsWindow(dlg) && GetFocus() == GetDlgItem(dlg, 1008);
    });
    UserLoginListDlg dlg;
    const INT_PTR r = dlg.Run(nullptr, s_templates, &pd);
    const std::string what = zv::Utf16ToUtf8(c.typed) + " max " + std::to_string(c.maxUserName) + " ext " +
                             std::to_string(c.extUserLogin);
    const auto shown = zv::msgbox::Shown();
    if (c.text == 0) {
      EXPECT_EQ(r, 1) << what;
      EXPECT_EQ(std::u16string(dlg.Name()), c.accepted) << what;
      EXPECT_TRUE(shown.empty()) << what;
      continue;
    }
    EXPECT_EQ(r, 2) << what;
    EXPECT_TRUE(stayedOpen) << what;
    ASSERT_EQ(shown.size(), 1u) << what;
    EXPECT_EQ(shown[0].text, Text(c.text)) << what;
    EXPECT_EQ(shown[0].caption, Text(c.caption)) << what;
    EXPECT_EQ(shown[0].type, 0x30u) << what;
  }
}

TEST_F(JobDialogTest, LoginDialogShowsOnlyTheLoginRow) {
  RECT codeList{}, login{}, password{}, ok{};
  bool passwordHidden = false, codeHidden = false, loginShown = false;
  std::u16string label;
  auto run = [&](WORD language) {
    pd.wLanguage = language;
    DialogScript script([&](HWND dlg) {
      codeList = ClientRectOf(dlg, 1002);
      login = ClientRectOf(dlg, 1008);
      password = ClientRectOf(dlg, 1009);
      ok = ClientRectOf(dlg, 1);
      passwordHidden = !IsWindowVisible(GetDlgItem(dlg, 1009)) && !IsWindowVisible(GetDlgItem(dlg, 1007));
      codeHidden = !IsWindowVisible(GetDlgItem(dlg, 1002)) && !IsWindowVisible(GetDlgItem(dlg, 1001)) &&
                   !IsWindowVisible(GetDlgItem(dlg, 1003));
      loginShown = IsWindowVisible(GetDlgItem(dlg, 1008)) && IsWindowVisible(GetDlgItem(dlg, 1006));
      label = zv::ui::Text(GetDlgItem(dlg, 1006));
    });
    UserLoginListDlg dlg;
    EXPECT_EQ(dlg.Run(nullptr, s_templates, &pd), 2);
  };
  run(0x0409);
  EXPECT_TRUE(codeHidden);
  EXPECT_TRUE(passwordHidden);
  EXPECT_TRUE(loginShown);
  EXPECT_EQ(login.top, codeList.top) << "the login row takes the code row's place";
  EXPECT_EQ(ok.top, password.top) << "the buttons take the password row's place";
  EXPECT_EQ(label, Text(3442));
  run(0x0411);
  EXPECT_EQ(label, Text(3400)) << "the Japanese label";
}

TEST_F(JobDialogTest, AcceptedLoginIsAppendedWithAnEmptyPasswordAndCancelKeepsTheList) {
  {
    CUserLoginList old;
    old.AddTail(u"alice", u"");
    ASSERT_TRUE(pd.SaveUserLoginList(&old));
  }
  auto run = [&](int jobs, const std::u16string& name, int button) {
    pd.jobs = jobs;
    DialogScript script([&](HWND dlg) {
      TypeInto(dlg, 1008, name);
      ClickButton(dlg, button);
    });
    UserLoginListDlg dlg;
    const INT_PTR r = dlg.Run(nullptr, s_templates, &pd);
    EXPECT_EQ(std::u16string(dlg.Name()), button == 1 ? name : u"");
    return r;
  };
  EXPECT_EQ(run(1, u"bob", 1), 1);
  std::vector<std::u16string> passwords;
  EXPECT_EQ(LoginList(pd, &passwords), (std::vector<std::u16string>{u"alice", u"bob"}));
  EXPECT_EQ(passwords, (std::vector<std::u16string>{u"", u""}));
  EXPECT_EQ(run(1, u"carol", 2), 2);
  EXPECT_EQ(LoginList(pd), (std::vector<std::u16string>{u"alice", u"bob"})) << "Cancel stores nothing";
  EXPECT_EQ(run(0, u"dave", 1), 1);
  EXPECT_EQ(LoginList(pd), std::vector<std::u16string>{u"dave"}) << "an empty queue resets the list";
}

}  // namespace

namespace {

// The queue-empty reset, the load and the save of the list run in one store
// transaction: when it begins, the reset has not run yet.
TEST_F(JobDialogTest, TheListUpdateRunsInOneStoreTransaction) {
  {
    CJobEmailList old;
    old.AddTail(u"old@example.com");
    ASSERT_TRUE(pd.SaveJobEmailList(&old));
  }
  pd.jobs = 0;
  int begun = 0;
  std::vector<std::u16string> atFirstBegin;
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, [&] {
    if (begun++ == 0) atFirstBegin = EmailList(pd, false);
  });
  DialogScript script([&](HWND dlg) {
    TypeInto(dlg, 1033, u"new@example.com");
    ClickButton(dlg, 1);
  });
  JobEmailListDlg dlg;
  const INT_PTR r = dlg.Run(nullptr, s_core, &pd);
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, nullptr);
  ASSERT_EQ(r, 1);
  ASSERT_GE(begun, 1);
  EXPECT_EQ(atFirstBegin, std::vector<std::u16string>{u"old@example.com"});
  EXPECT_EQ(EmailList(pd, false), std::vector<std::u16string>{u"new@example.com"});
}

}  // namespace
