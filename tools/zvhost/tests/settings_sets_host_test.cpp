// The status-monitor, EMF-spooling and watermark settings and the settings
// sets of `zvhost settings-set` on the demo printer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "platform/fs.h"

namespace {

using hosttest::Host;
using hosttest::Result;

constexpr char kPrinter[] = "Morvade Demo Printer";

class HostSettingsSets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Result r = Host({"demo"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
};

TEST_F(HostSettingsSets, SwitchesAreSavedAndReadBack) {
  for (const char* setting : {"status-monitor", "emf-spooling"}) {
    SCOPED_TRACE(setting);
    for (const char* value : {"1", "0"}) {
      Result r = Host({"settings", kPrinter, "set", setting, value, "save"});
      ASSERT_EQ(r.code, 0) << r.err;
      r = Host({"settings", kPrinter, "get", setting});
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out, std::string(setting) + " = " + value + "\n");
    }
  }
  // The settings interface hands the switch on as 0 or 1: 2 is on.
  Result r = Host({"settings", kPrinter, "set", "status-monitor", "2", "get", "status-monitor"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find("status-monitor =")), "status-monitor = 1\n");
}

TEST_F(HostSettingsSets, WatermarkValuesAreChecked) {
  struct Case {
    const char* value;
    bool form;  // the host takes the form
  } cases[] = {{"off", true}, {"2,Draft", true}, {"2,Draft,1-3,1", true}, {"x,Draft", false},
               {"2", false},  {"2,Draft,1,5", false}, {"2,,1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Result r = Host({"settings", kPrinter, "set", "watermark", c.value});
    if (!c.form) {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("is not off or NUMBER,NAME"), std::string::npos) << r.err;
    } else {
      // The demo printer's DEVMODE may lack the watermark block: then the
      // settings interface refuses, never the host's form check.
      EXPECT_EQ(r.err.find("is not off or NUMBER,NAME"), std::string::npos) << r.err;
    }
  }
}

TEST_F(HostSettingsSets, SaveExportAndDelete) {
  // The set is saved from one copy, whatever earlier tests of this
  // program's shared state folder left.
  ASSERT_EQ(Host({"settings", kPrinter, "set", "copies", "1", "save"}).code, 0);
  Result r = Host({"settings-set", kPrinter, "save", "S"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Settings set S: save done.\n");
  ASSERT_EQ(Host({"settings-set", kPrinter, "copy-default", "S"}).code, 0);
  r = Host({"settings-set", kPrinter, "export", "S", "--file", "C:\\sets.txt", "--number", "7", "--text", "office"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(zv::fs::ToHostPath(u"C:\\sets.txt"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("ZVDriver\r\nS\r\n7\r\noffice\r\n\f", 0), 0u) << text.str().substr(0, 80);
  EXPECT_NE(text.str().find("Default DevMode\r\nREG_BINARY\r\n"), std::string::npos);

  // The set's DEVMODE becomes the printer's defaults.
  ASSERT_EQ(Host({"settings", kPrinter, "set", "copies", "3", "save"}).code, 0);
  r = Host({"settings-set", kPrinter, "load", "S"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Host({"settings", kPrinter, "get", "copies"});
  EXPECT_EQ(r.out, "copies = 1\n");

  ASSERT_EQ(Host({"settings-set", kPrinter, "delete", "S"}).code, 0);
  r = Host({"settings-set", kPrinter, "export", "S", "--file", "C:\\sets.txt"});
  EXPECT_EQ(r.code, 1);
  r = Host({"settings-set", kPrinter, "restore", "S"});
  EXPECT_EQ(r.code, 1);
}

TEST_F(HostSettingsSets, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"settings-set", kPrinter, "save"}, 2},
      {{"settings-set", kPrinter, "rename", "S"}, 2},
      {{"settings-set", kPrinter, "export", "S"}, 2},
      {{"settings-set", kPrinter, "save", "S", "--number", "-1"}, 2},
      {{"settings-set", kPrinter, "save", "S", "--file", "x"}, 2},
      {{"settings-set", "No Such Printer", "save", "S"}, 1},
  };
  for (const Case& c : cases) {
    Result r = Host(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
  }
}

}  // namespace
