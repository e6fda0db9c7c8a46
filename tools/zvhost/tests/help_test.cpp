// zvhost's help lists every command of its table and every setting of the
// table both hosts use, with its meaning and values; a wrong command line
// says where the help is; an unknown printer is said to be not installed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "setting_table.h"

namespace {

using hosttest::Host;

TEST(ZvHostHelp, ListsEverySettingWithItsValues) {
  const std::string help = Host({"--help"}).out;
  for (const zvhost::Setting& s : zvhost::Settings()) {
    SCOPED_TRACE(s.name);
    const size_t at = help.find(std::string("  ") + s.name + ": " + s.meaning);
    ASSERT_NE(at, std::string::npos) << help;
    const std::string line = help.substr(at, help.find('\n', at) - at);
    if (zvhost::IsReadOnlyKind(s.kind))
      EXPECT_NE(line.find("read only"), std::string::npos) << line;
    else
      EXPECT_NE(line.find(std::string("values: ") + s.allowed), std::string::npos) << line;
  }
  // pdl is set like any other setting ("set pdl 3"): it is not read only.
  const size_t pdl = help.find("  pdl: ");
  ASSERT_NE(pdl, std::string::npos);
  EXPECT_EQ(help.substr(pdl, help.find('\n', pdl) - pdl).find("read only"), std::string::npos);
  EXPECT_EQ(help.find("read only: media, paper-sources, languages, pdl"), std::string::npos);
}

// The help is the table's blocks in its order, each under its command's
// name; no name is there twice.
TEST(ZvHostHelp, ListsEveryCommandOfTheTableUnderItsName) {
  const std::string help = Host({"--help"}).out;
  std::set<std::string> names;
  size_t at = 0;
  for (const zvhost::Command& c : zvhost::Commands()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(names.insert(c.name).second) << "twice in the table";
    const std::string usage = c.usage;
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage.back(), '\n');
    const std::string head = std::string("  ") + c.name;
    EXPECT_EQ(usage.rfind(head, 0), 0u) << usage;
    EXPECT_TRUE(usage[head.size()] == ' ' || usage[head.size()] == '\n') << usage;
    const size_t found = help.find(usage, at);
    ASSERT_NE(found, std::string::npos) << "not in the help, or not in the table's order";
    at = found + usage.size();
  }
  EXPECT_EQ(Host({"-h"}).out, help);
  EXPECT_EQ(Host({"settings", "--help"}).out, help);
}

// A wrong command line of any command says what is wrong and where the help
// is, and ends with the usage exit code; every command of the table has its
// case here.
TEST(ZvHostHelp, EveryWrongCommandLinePointsToTheHelp) {
  const std::vector<std::vector<std::string>> wrong = {
      {"add-printer"}, {"printers", "x"}, {"data"}, {"set-data"}, {"keep-printed-jobs"},
      {"model"}, {"ticket"}, {"printticket"}, {"settings"}, {"passthrough"}, {"device-view"}, {"telemetry"},
      {"detect"}, {"autoconfig"}, {"modules"}, {"add-module"}, {"remove-module"}, {"demo", "x"},
      {"ui-sample", "--bogus"}, {"pdl-settings"}, {"capabilities"}, {"devmode"}, {"properties"}, {"security"},
      {"profiles"}, {"settings-set"}, {"connect"},
      {"frobnicate"},
  };
  std::set<std::string> covered = {"--help"};
  for (const auto& args : wrong) {
    SCOPED_TRACE(args[0]);
    covered.insert(args[0]);
    const hosttest::Result r = Host(args);
    EXPECT_EQ(r.code, zvhost::kExitUsage) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("zvhost: ", 0), 0u) << r.err;
    const std::string tail = "\nTry 'zvhost --help'.\n";
    ASSERT_GT(r.err.size(), tail.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  }
  for (const zvhost::Command& c : zvhost::Commands()) EXPECT_EQ(covered.count(c.name), 1u) << c.name;
}

TEST(ZvHostHelp, AnUnknownPrinterIsNotInstalled) {
  const hosttest::Result demo = Host({"demo"});
  ASSERT_EQ(demo.code, 0) << demo.err;
  const std::vector<std::vector<std::string>> commands = {
      {"settings", "No Such Printer", "get", "copies"},
      {"ticket", "No Such Printer"},
      {"detect", "No Such Printer", "127.0.0.1:1"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const hosttest::Result r = Host(args);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("the printer \"No Such Printer\" is not installed"), std::string::npos) << r.err;
  }
}

}  // namespace
