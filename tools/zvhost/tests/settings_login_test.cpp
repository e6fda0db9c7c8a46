// `zvhost settings` with the login, identity and model-table settings: set,
// read back after a save, refusals with their codes, and passwords that are
// taken from standard input only.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

// Runs settings commands against one shared printer and judges them by exit code, output and error
// text. The fixture runs demo once, ahead of its first test, and the tests then work on the same
// printer. A command ends in save when a later one is to see its values, and the helper Value
// reads them back through a separate get. Saved state outlives a test, so the one that locks the
// administrator settings also removes the lock before it ends.
constexpr char kPrinter[] = "Morvade Demo Printer";

class HostLoginSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(Host({"demo"}).code, 0); }
  // Cuts out the text between " = " and the first line end: for "units = 2\n" the separator is at
  // 5 and the line end at 9, so one character is taken from position 8. A failed command comes
  // back as its error text in angle brackets, which equals no expected value and puts the cause
  // into the test's message.
  static std::string Value(const std::string& setting) {
    Result r = Host({"settings", kPrinter, "get", setting});
    const size_t eq = r.out.find(" = ");
    return r.code == 0 && eq != std::string::npos ? r.out.substr(eq + 3, r.out.find('\n') - eq - 3) : "<" + r.err + ">";
  }
};

TEST_F(HostLoginSettings, SetSaveAndReadBack) {
  Result r = Host({"settings", kPrinter, "set", "user-name", "Jane Doe", "set", "department", "Finance", "set", "units",
                   "2", "set", "language", "1036", "set", "front-panel-message", "3", "set", "user-login", "4", "save"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Text values read back in quotes, numbers without them.
  EXPECT_EQ(Value("user-name"), "\"Jane Doe\"");
  EXPECT_EQ(Value("department"), "\"Finance\"");
  EXPECT_EQ(Value("units"), "2");
  EXPECT_EQ(Value("language"), "1036");
  EXPECT_EQ(Value("front-panel-message"), "3");
  EXPECT_EQ(Value("user-login"), "1") << "mode 4 without a stored user-login list";

  // The specific login with the password on standard input.
  r = Host({"settings", kPrinter, "set", "user-login", "1:ab", "save"}, "pass-word\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("pass-word"), std::string::npos);
  // The read-back gives the mode alone, without the "ab" that followed the colon.
  EXPECT_EQ(Value("user-login"), "1");
  r = Host({"data", kPrinter});
  EXPECT_EQ(r.out.find("pass-word"), std::string::npos) << "never stored in clear";
}

TEST_F(HostLoginSettings, RefusalsShowTheirCode) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string message;
  };
  // Exit code 2 goes with a secret given as an argument, 1 with the other refusals. The overlong
  // login gets a password on its input, so that a missing one cannot be the cause; "1:ab" gets
  // none, and that is its refusal.
  const std::vector<Case> cases = {
      {{"set", "email-notification", "1"}, "", 1, "(error 11, the model does not support the setting)"},
      {{"get", "email-address"}, "", 1, "(error 11, the model does not support the setting)"},
      {{"set", "units", "1"}, "", 1, "(error 8, a value is outside its allowed range or set)"},
      {{"set", "user-login", "1:longer-than-the-model-takes"}, "pw\n", 1, "(error 4, a required argument is missing)"},
      {{"set", "user-login", "1:ab"}, "", 1, "needs the password on standard input"},
      {{"set", "user-login", "7"}, "", 1, "(error 4, a required argument is missing)"},
      {{"set", "user-name", std::string(260, 'n')}, "", 1, "(error 15, the text does not have the required form"},
      {{"set", "media", "3"}, "", 1, "can only be read"},
      {{"set", "admin-lock", "secret"}, "", 2, "never from the command line"},
      {{"set", "admin-unlock", "secret"}, "", 2, "never from the command line"},
      {{"set", "user-login", "1:ab:secret"}, "", 2, "never from the command line"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"settings", kPrinter};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Host(args, c.input);
    // The second argument is the setting's name, so a new case needs at least two.
    EXPECT_EQ(r.code, c.code) << c.args[1] << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << "a refused password is not echoed";
  }
}

TEST_F(HostLoginSettings, AdministratorPasswordFromStandardInput) {
  Result r = Host({"settings", kPrinter, "set", "admin-lock", "-", "save"}, "adm1n\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The lock was saved by the command before, and this run gives no password.
  r = Host({"settings", kPrinter, "set", "user-login", "2"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("administrator settings are locked"), std::string::npos) << r.err;
  // Unlocked for the run, the setting changes; the current password given
  // again removes it.
  r = Host({"settings", kPrinter, "set", "admin-unlock", "-", "set", "user-login", "2", "set", "admin-lock", "-", "save"},
           "adm1n\nadm1n\n");
  // Each "-" took one input line, in the order of the settings: the first unlocked, the second
  // went to admin-lock.
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Value("user-login"), "2");
  // Succeeds without admin-unlock only if the lock is gone, and leaves user-login at 0.
  r = Host({"settings", kPrinter, "set", "user-login", "0", "save"});
  EXPECT_EQ(r.code, 0) << "no longer locked: " << r.err;
}

TEST_F(HostLoginSettings, ListingShowsEveryReadableSetting) {
  Result r = Host({"settings", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"copies = ", "user-login = ", "user-name = ", "department = ", "units = ", "language = ",
                           "front-panel-message = ", "media = 11: ", "paper-sources = 6: ", "languages = ", "pdl = ",
                           "email-notification = (not available: error 11"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
  // The password setting has no entry in the listing, not even an empty one.
  EXPECT_EQ(r.out.find("admin-lock"), std::string::npos);
}

}  // namespace
