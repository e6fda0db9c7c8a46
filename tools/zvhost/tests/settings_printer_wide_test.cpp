// `zvhost settings` with the printer-wide settings: the PDL and raster mode,
// skipping blank pages, job accounting with its code from standard input,
// job storage with its ID from standard input, the custom job name, the
// print-policy manager and silent auto-configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

// Drives printer-wide settings through separate settings commands on one shared printer, then
// checks exit codes, error texts and what a later get or listing shows. The fixture runs demo once
// for the whole suite, so saved values carry over from command to command and from test to test.
// Settings that depend on each other are set in a fixed order within a command, and a "-" value is
// filled from the input text passed to Host.
constexpr char kPrinter[] = "Morvade Demo Printer";

class HostPrinterWideSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(Host({"demo"}).code, 0); }
  // Returns what stands between " = " and the first line end, so "raster = 1\n" gives "1". On
  // failure the error text in angle brackets is returned instead, which makes a comparison fail
  // with the reason visible.
  static std::string Value(const std::string& setting) {
    Result r = Host({"settings", kPrinter, "get", setting});
    const size_t eq = r.out.find(" = ");
    return r.code == 0 && eq != std::string::npos ? r.out.substr(eq + 3, r.out.find('\n') - eq - 3) : "<" + r.err + ">";
  }
};

TEST_F(HostPrinterWideSettings, PdlAndOutputOptions) {
  Result r = Host({"settings", kPrinter, "set", "pdl", "0", "set", "raster", "1", "set", "silent-autoconfig", "1", "save"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Value("pdl"), "0");
  EXPECT_EQ(Value("raster"), "1");
  EXPECT_EQ(Value("silent-autoconfig"), "1");
  // Skipping blank pages switches raster mode off; switching it off again,
  // in another run, brings back the raster mode it found.
  for (const char* raster : {"1", "0", "1"}) {
    // Both starting values are needed: with raster 1, skipping turns it to 0 and ending it gives 1
    // again; with raster 0 it has to stay 0. Changing the value on each pass also shows up a
    // remembered mode left over from the pass before.
    r = Host({"settings", kPrinter, "set", "raster", raster, "save"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Host({"settings", kPrinter, "set", "skip-blank-pages", "2", "save"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Value("skip-blank-pages"), "2");
    EXPECT_EQ(Value("raster"), "0");
    // The earlier raster mode has to survive from the command that began skipping to this one, as
    // they are separate runs.
    r = Host({"settings", kPrinter, "set", "skip-blank-pages", "0", "save"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Value("skip-blank-pages"), "0");
    EXPECT_EQ(Value("raster"), raster) << "raster mode before skipping blank pages";
  }

  r = Host({"settings", kPrinter, "set", "pdl", "12"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("error 4"), std::string::npos) << r.err;
  // Refused here because policy-manager-installed has not been set; the next test sets it ahead of
  // policy-manager in the same command.
  r = Host({"settings", kPrinter, "set", "policy-manager", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("error 14"), std::string::npos) << r.err;
}

TEST_F(HostPrinterWideSettings, PolicyManagerWithItsServerAndLogin) {
  // The policy module is installed with the driver's files.
  Result r = Host({"settings", kPrinter, "set", "policy-manager-installed", "1", "set", "policy-manager", "1", "set",
                   "policy-server", "127.0.0.1", "set", "policy-port", "9094", "set", "policy-user", "alice", "set",
                   "policy-password", "-", "save"},
                  "s3cret\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Value("policy-manager-installed"), "1");
  EXPECT_EQ(Value("policy-server"), "\"127.0.0.1\"");
  // The port is shown as text, in quotes, yet "80a" is refused further down.
  EXPECT_EQ(Value("policy-port"), "\"9094\"");
  EXPECT_EQ(Value("policy-user"), "\"alice\"");
  r = Host({"settings", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("policy-password"), std::string::npos) << "set only";
  r = Host({"settings", kPrinter, "set", "policy-password", "s3cret"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("never from the command line"), std::string::npos) << r.err;
  r = Host({"settings", kPrinter, "set", "policy-port", "80a"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("error 4"), std::string::npos) << r.err;
  // Puts both settings back to 0, so the policy manager does not stay on for whatever runs next on
  // this printer.
  r = Host({"settings", kPrinter, "set", "policy-manager-installed", "0", "set", "policy-manager", "0", "save"});
  ASSERT_EQ(r.code, 0) << r.err;
}

TEST_F(HostPrinterWideSettings, SecretsComeFromStandardInputAndAreNeverShown) {
  Result r = Host({"settings", kPrinter, "set", "accounting", "1", "set", "account-code", "-", "set", "job-storage",
                   "2,0,-", "set", "job-name", "2", "set", "job-name-text", "Monthly report", "save"},
                  "13579\nsecret-id\n");
  // The two input lines are used in the order of the "-" values: 13579 for account-code, secret-id
  // for job-storage. Swapping the settings without swapping the lines would hand each the other's
  // secret.
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Value("accounting"), "1");
  // Set as "2,0,-" but read back as two numbers; the ID is left out.
  EXPECT_EQ(Value("job-storage"), "2,0");
  r = Host({"settings", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("13579"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("secret-id"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("accounting = 1"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("account-code"), std::string::npos) << "set only";

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string message;
  };
  // Code 2 is for a secret given as an argument; a bad or absent one from standard input ends with
  // 1. The ID of 40 characters is over the limit of 32.
  const std::vector<Case> cases = {
      {{"set", "account-code", "13579"}, "", 2, "never from the command line"},
      {{"set", "account-code", "-"}, "12x45\n", 1, "error 107"},
      {{"set", "account-code", "-"}, "", 1, "needs the code on standard input"},
      {{"set", "job-storage", "2,0,-"}, std::string(40, 'j') + "\n", 1, "at most 32 characters"},
      {{"set", "accounting", "6"}, "", 1, "error 4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"settings", kPrinter};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = Host(args, c.input);
    EXPECT_EQ(r.code, c.code) << c.args[1] << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.err.find("12x45"), std::string::npos) << "a refused code is not echoed";
    // Four letters are enough to catch an ID that is echoed only in part.
    EXPECT_EQ(r.err.find("jjjj"), std::string::npos) << "a refused ID is not echoed";
  }
}

}  // namespace
