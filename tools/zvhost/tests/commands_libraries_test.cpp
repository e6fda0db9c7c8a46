// A command gives back the driver libraries it loaded: a process that runs
// many commands (a test program, a shell that keeps the host loaded) holds
// no copy of a library from a command that is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_run.h"
#include "install_step.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using zvhost::kDemoPrinterPostScript;

// The driver's libraries of the demo printer that a command loads.
const char* const kLibraries[] = {"VQFS84RE.DLL", "VQUU84RE.DLL", "VQXL84RE.DLL", "VQPS84RE.DLL"};

// The libraries of the driver folder this process still has loaded.
std::vector<std::string> StillLoaded() {
  std::vector<std::string> loaded;
  for (const char* name : kLibraries) {
    const std::u16string path = zv::spooler::DriverDirectory() + u"\\" + zv::Utf8ToUtf16(name);
    if (GetModuleHandleW(path.c_str())) loaded.push_back(name);
  }
  return loaded;
}

TEST(HostCommandLibraries, EachCommandGivesBackWhatItLoaded) {
  Result demo = Host({"demo"});
  ASSERT_EQ(demo.code, 0) << demo.err;
  EXPECT_EQ(StillLoaded(), std::vector<std::string>{}) << "after demo";
  const std::vector<std::vector<std::string>> commands = {
      {"settings", kDemoPrinterPostScript, "get", "copies"},
      {"settings", kDemoPrinterPostScript, "set", "copies", "2", "save"},
      {"devmode", kDemoPrinterPostScript, "default", "--output", "/dev/null"},
      {"printticket", kDemoPrinterPostScript, "--capabilities", "--summary"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args.back());
    // Twice: a library loaded again by the next command is given back again.
    for (int round = 0; round < 2; ++round) {
      Result r = Host(args);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(StillLoaded(), std::vector<std::string>{});
    }
  }
}

}  // namespace
