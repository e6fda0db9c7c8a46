// `zvhost connect` and a client printer's Device page: the connection to a
// printer another computer shares takes the local printer's driver and
// printer data; its administrator button opens the client settings (the
// computer's own account code), where the local printer's opens the
// administrator settings.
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
constexpr char kConnection[] = "\\\\srv1\\Shared";

class ZvHostClientConnection : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
};

TEST_F(ZvHostClientConnection, TheAdministratorButtonOfAClientPrinterOpensTheClientSettings) {
  Result r = Host({"settings", kPrinter, "set", "accounting", "1", "set", "account-code", "-", "save"}, "1357913\n");
  ASSERT_EQ(r.code, 0) << r.err;
  r = Host({"connect", "srv1", "Shared", "--from", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Connected \"\\\\srv1\\Shared\" (driver \"Morvade Universal Driver\""), std::string::npos) << r.out;
  // The client settings' Cancel, then the sheet's (this computer may not
  // save the shared printer's device settings: its OK is refused, below).
  const std::string actions = Actions("client", "click 1417\nprint 5126\npng client-settings\ncancel\ncancel\n");
  const std::filesystem::path png = folder_ / "png";
  r = Host({"properties", kConnection, "--tab", "Device", "--actions", actions, "--png", png.string()});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("5126 text=Use Specific Account ID"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(png / "client-settings.png")) << r.out;
  // Not the administrator settings: they have no tab control.
  r = Host({"properties", kConnection, "--tab", "Device", "--actions", Actions("tabs", "click 1417\nprint 1015\n")});
  EXPECT_NE(r.err.find("has no control 1015"), std::string::npos) << r.out << r.err;
  // The shared printer's own Device page opens the administrator settings.
  r = Host({"properties", kPrinter, "--tab", "Device", "--actions", Actions("local", "click 1417\nprint 1015\ncancel\nok\n")});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("1015 "), std::string::npos) << r.out;

  // Refusals: a name with a backslash, a local printer that does not exist.
  EXPECT_NE(Host({"connect", "srv\\1", "Shared", "--from", kPrinter}).code, 0);
  EXPECT_NE(Host({"connect", "srv1", "Other", "--from", "No Such Printer"}).code, 0);
}

// This computer may not change the shared printer's device settings: the
// sheet's OK tells the user so, keeps the sheet open, and the command says
// that nothing was saved instead of reporting a saved setup record.
TEST_F(ZvHostClientConnection, TheDeviceSheetsOkOfAConnectionIsReportedAsNotSaved) {
  Result r = Host({"connect", "srv1", "Shared", "--from", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Host({"properties", kConnection, "--tab", "Device", "--actions", Actions("ok", "ok\n")});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("are saved in its setup record"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the device settings of \"\\\\srv1\\Shared\" were not saved: the sheet refused its OK "
                       "(\"The device settings could not be saved: this computer may not change the settings of this "
                       "printer.\")."),
            std::string::npos)
      << r.err;
  // Cancel is still a cancel, and the local printer's OK still saves.
  r = Host({"properties", kConnection, "--tab", "Device", "--actions", Actions("cancel", "cancel\n")});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("were cancelled: nothing was saved"), std::string::npos) << r.out;
  r = Host({"properties", kPrinter, "--tab", "Device", "--actions", Actions("ok", "ok\n")});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("are saved in its setup record"), std::string::npos) << r.out;
}

}  // namespace
