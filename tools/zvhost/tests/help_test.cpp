// zvhost's help lists every setting of the table both hosts use, with its
// meaning and values; an unknown printer is said to be not installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
