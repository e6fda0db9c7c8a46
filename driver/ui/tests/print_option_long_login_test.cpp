// The print-option dialog's login form on a model with a fixed long login-ID
// length (model-header word +298): the ID edit takes that many characters,
// the ID goes into the long-ID field of the setup (sAdminFlags3.szUserIDExt4)
// and its password into the field of the login kind (word +258), and the
// long-ID rules (the account form with '@') apply on OK.
#include <gtest/gtest.h>

#include "framework/password_cipher.h"
#include "print_option_dlg_run_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionDialog;
namespace ids = print_option_ids;

constexpr WORD kLongIdLength = 20;  // neither the 16 of kind 0 nor the 64 of kind 1

class LongLoginForm : public PrintOptionDialog {
 protected:
  void Login(WORD kind) {
    ModelWords w;
    w.wLoginKind = kind;
    w.wMaxUserName = kLongIdLength;
    Bind(w);
    Rec().sAdminFlags2.bUserLogin = 1;
    Rec().sAdminFlags2.bUserIDList = 0;
    Rec().sAdminFlags2.bPrompt = 1;
  }
};

TEST_F(LongLoginForm, TheIdTakesTheModelsLengthAndGoesIntoTheLongIdField) {
  struct Case {
    WORD kind;
    std::u16string typed;
    const char* stored;
  } cases[] = {
      {0, u"123456789012", "123456789012"},
      {1, u"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},      // the model's 20 characters
      {1, u"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrst"},  // cut at them
      {1, u"someone@example.org", "someone@example.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Login(c.kind);
    PrintOptionDlg2 dlg;
    const INT r = RunWith(dlg, [&](HWND h) {
      EXPECT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kLogin);
      EXPECT_EQ(SendDlgItemMessageW(h, ids::kEditLoginId, EM_GETLIMITTEXT, 0, 0), kLongIdLength);
      TypeInto(h, ids::kEditLoginId, c.typed);
      TypeInto(h, ids::kEditPassword, u"42");
      ClickOk(h);
    });
    ASSERT_EQ(r, 1);
    EXPECT_TRUE(zv::msgbox::Shown().empty());
    EXPECT_STREQ(Rec().sAdminFlags3.szUserIDExt4, c.stored);
    EXPECT_STREQ(Rec().sAdminFlags2.szUserID, "") << "not the field of the 16-character kind";
    EXPECT_STREQ(Rec().sAdminFlags3.szUserIDExt3, "") << "not the field of the 64-character kind";
    const BYTE* pPass = c.kind == 0 ? Rec().sAdminFlags2.szPassword : Rec().sAdminFlags3.szPasswordExt3;
    const int width = c.kind == 0 ? kSetupLoginPasswordWidth : kSetupLoginPasswordExtWidth;
    EXPECT_EQ(ReadStoredPassword(pPass, width), "42");
  }
}

TEST_F(LongLoginForm, OkRefusesAMalformedAccountForm) {
  for (const char16_t* id : {u"@example.org", u"someone@", u"a@b@c.org"}) {
    SCOPED_TRACE(zv::Utf16ToUtf8(id));
    Login(1);
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    PrintOptionDlg2 dlg;
    RunWith(dlg, [&](HWND h) {
      TypeInto(h, ids::kEditLoginId, id);
      TypeInto(h, ids::kEditPassword, u"x");
      ClickOk(h);
      EXPECT_TRUE(IsWindow(h)) << "the dialog stays";
    });
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, String(3452));
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, String(3432));
    EXPECT_STREQ(Rec().sAdminFlags3.szUserIDExt4, "");
  }
}

}  // namespace
