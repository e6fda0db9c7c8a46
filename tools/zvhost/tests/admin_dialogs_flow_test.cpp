// The administrator and user dialogs of the Device page driven as a person
// would through `zvhost properties PRINTER --tab Device --actions FILE`: the
// lock page's duplex lock reaches the setup record, the user settings keep
// the typed user name, and the user-login page adds an entry to the stored
// user-ID list through its edit dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "headless_state_folder.h"
#include "host_run.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

class ZvHostAdminFlows : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  Result Device(const std::string& name, const std::string& actions) {
    const std::filesystem::path file = folder_ / (name + ".txt");
    std::ofstream(file) << actions;
    return Host({"properties", kPrinter, "--tab", "Device", "--actions", file.string()});
  }
  std::string Line(const std::string& text, const std::string& start) {
    const size_t at = text.find(start);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  }
};

TEST_F(ZvHostAdminFlows, TheLockPageStoresTheDuplexLock) {
  EXPECT_EQ(Host({"settings", kPrinter, "get", "gui-lock"}).out, "gui-lock = 0\n");
  const Result r = Device("locks", "click 1417\nprint 1015\nselect 1015 1\ncheck 5131 1\nok\nok\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("1015 "), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", kPrinter, "get", "gui-lock"}).out, "gui-lock = 8\n");
}

TEST_F(ZvHostAdminFlows, TheUserSettingsKeepTheTypedUserName) {
  const Result r = Device("user", "click 1339\ntype 1164 Alice\nok\nok\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Host({"settings", kPrinter, "get", "user-name"}).out, "user-name = \"Alice\"\n");
}

TEST_F(ZvHostAdminFlows, TheUserLoginPageAddsAnEntryThroughItsEditDialog) {
  EXPECT_EQ(Line(Host({"data", kPrinter}).out, "JtManageUserIDListCount").find("1 (0x00000001)"), std::string::npos);
  // User login on, an entry added, then the mode typed at print time (the
  // default mode would want a login name), OK and OK.
  const Result r = Device("login", "click 1417\nselect 1015 2\nclick 1900\nclick 1914\ntype 1508 5555\n"
                                   "type 1061 pw\ntype 1509 carl\nok\nclick 1518\nok\nok\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  const std::string data = Host({"data", kPrinter}).out;
  EXPECT_NE(Line(data, "JtManageUserIDListCount").find("1 (0x00000001)"), std::string::npos) << data;
}

}  // namespace
