// The line the paper mapping writes when the print policy forces A4 on an
// A3 machine. The debug switch is read once per process, so the cases run in
// a child process started with the switch on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "debug_switch_support.h"
#include "mapping_fixture.h"
#include "platform/debug.h"
#include "test_state_dir.h"

namespace {

constexpr const char* kModeEnv = "ZV_FORCED_A4_TEST_CHILD";
constexpr char kLine[] = "CPDLInit::GetDmPaperSizeXL20 - FORCED A4!!!";

bool InChild() { return std::getenv(kModeEnv) != nullptr; }

size_t Count(const std::vector<std::string>& lines) {
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(kLine) != std::string::npos; }));
}

}  // namespace

TEST(ForcedA4, TheLineIsWrittenOnlyWhenA3IsForcedToA4) {
  if (InChild()) GTEST_SKIP() << "parent process only";
  zvtest::SetDebugSwitch(true);
  setenv(kModeEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("ForcedA4Child.*");
  unsetenv(kModeEnv);
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

TEST(ForcedA4Child, Cases) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  const struct {
    const char* name;
    mdtest::FlagList flags;
    DWORD policy;
    int expected;
    size_t lines;
  } cases[] = {
      {"A3 machine, forced", {model_header::kKeepsLargePaper}, 1u << 2, 108, 1},
      {"A4 machine, forced", {}, 1u << 2, 108, 0},
      {"A3 machine, not forced", {model_header::kKeepsLargePaper}, 0, 110, 0},
  };
  for (const auto& c : cases) {
    maptest::JobSpec spec{.sPaper = 8, .main = [&](PDMAIN& m) {
                            m.dwPrintSize = 1u << 31;
                            m.Vqpm.dwPolicyFlags = c.policy;
                          }};
    mdtest::SetFlags(spec, c.flags);
    maptest::CMapJob j(spec);
    zv::debug::ScopedCapture capture;
    EXPECT_EQ(j.base.GetDmPaperSizeXL20(&j.job), c.expected) << c.name;
    EXPECT_EQ(Count(capture.Take()), c.lines) << c.name;
  }
}
