// zvhost security: wrong command lines are usage errors before any printer
// is opened; a printer without the security module says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"

namespace {

using hosttest::Host;

// No step here installs a printer named "P", so getting the usage code shows the arguments are
// judged before the name matters.
TEST(ZvHostSecurity, WrongCommandLinesAreUsageErrors) {
  const std::vector<std::vector<std::string>> wrong = {
      {"security", "P"},
      {"security", "P", "--list", "off"},
      {"security", "P", "watermark"},
      {"security", "P", "idtracking", "0", "--pages", "1,a"},
      {"security", "P", "watermark", "0", "--pages", ""},
      {"security", "P", "watermark", "0", "--pages", std::string(80, '1')},
      {"security", "P", "watermark", "0", "--cover", "2"},
      {"security", "P", "sideways"},
  };
  for (const auto& args : wrong) {
    const hosttest::Result r = Host(args);
    EXPECT_EQ(r.code, zvhost::kExitUsage) << args.back() << ": " << r.err;
    // Even the row joining --list with off must print no part of a listing.
    EXPECT_EQ(r.out, "");
  }
}

TEST(ZvHostSecurity, APrinterWithoutTheModuleSaysSo) {
  // The demo printers must exist first, hence the ASSERT: with no printer, the failure expected
  // below would say nothing about the module.
  const hosttest::Result demo = Host({"demo"});
  ASSERT_EQ(demo.code, 0) << demo.err;
  const hosttest::Result r = Host({"security", "Morvade PCL XL Printer", "--list"});
  // A well-formed command that cannot be carried out gives kExitFailed, not kExitUsage.
  EXPECT_EQ(r.code, zvhost::kExitFailed) << r.err;
  EXPECT_NE(r.err.find("Morvade PCL XL Printer"), std::string::npos) << r.err;
}

}  // namespace
