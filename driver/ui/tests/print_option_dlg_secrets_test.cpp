// No debug line of the print-option dialog carries a code, a login ID or a
// password, with the debug output on (in a child process, since a source
// file reads the debug switch once).
#include <gtest/gtest.h>

#include <cstdlib>

#include "debug_switch_support.h"
#include "print_option_dlg_run_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionDialog;
namespace ids = print_option_ids;

constexpr char kChildEnv[] = "ZV_PRINT_OPTION_SECRETS_CHILD";

TEST(PrintOptionSecrets, NoSecretInTheDebugOutput) {
  EXPECT_EQ(zvtest::RunDebugChild(kChildEnv, "PrintOptionSecretsChild.*"), 0);
}

class PrintOptionSecretsChild : public PrintOptionDialog {
 protected:
  void SetUp() override {
    if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
    PrintOptionDialog::SetUp();
  }
  void TearDown() override {
    if (!std::getenv(kChildEnv)) return;
    PrintOptionDialog::TearDown();
  }
};

TEST_F(PrintOptionSecretsChild, CodesLoginsAndPasswords) {
  zv::debug::ScopedCapture capture;
  // A typed code registered for the user (a save of the code list included).
  Rec().sAdminFlags.dwFlags = 0x4 | 0x10 | 0x1000000;
  PrintOptionDlg2 typed;
  ASSERT_EQ(RunWith(typed,
                    [&](HWND h) {
                      TypeInto(h, ids::kEditCode, u"80357264");
                      ClickOk(h);
                    }),
            1);
  // A login kept in the user-login list.
  ModelWords w;
  w.wLoginKind = 1;
  Bind(w);
  Rec().sAdminFlags2.bUserLogin = 1;
  Rec().sAdminFlags2.bUserIDList = 1;
  PrintOptionDlg login;
  ASSERT_EQ(RunWith(login,
                    [&](HWND h) {
                      TypeInto(h, ids::kEditLoginId, u"IdQwzx");
                      TypeInto(h, ids::kEditPassword, u"PwVbnm");
                      ClickOk(h);
                    }),
            1);
  const std::vector<std::string> lines = capture.Take();
  EXPECT_FALSE(lines.empty()) << "the debug output is on";
  for (const std::string& line : lines)
    for (const char* secret : {"80357264", "IdQwzx", "PwVbnm"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
