// zvgdi and zvhost run as programs of their own: first prints right after
// an install, several at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../../zvhost/tests/host_process.h"
#include "test_state_dir.h"

namespace {

namespace fs = std::filesystem;
using hosttest::Outcome;
using hosttest::Process;
using hosttest::RunProgram;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A job's bytes with the times it carries (in the job's name, its creation
// date and the PJL end comment) made the same: jobs of one document printed
// at different times then compare equal.
std::string WithoutTimes(std::string job) {
  static const std::regex kStamp(R"(\d{6} \d{9})"), kDate(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3})"),
      kEnd(R"(END TIME \d\d:\d\d:\d\d\.\d{3})");
  job = std::regex_replace(job, kStamp, "<stamp>");
  job = std::regex_replace(job, kDate, "<date>");
  return std::regex_replace(job, kEnd, "END TIME <time>");
}

// A state folder of its own for a round: nothing installed yet.
fs::path FreshStateFolder(const std::string& name) {
  const fs::path folder = fs::path(zvtest::StateDir()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// 16 first prints at once right after the demo printers were installed (the
// rendering core is not yet in the driver folder): every one installs or
// finds the core, prints and writes the same job bytes. Each round starts
// from a state folder of its own.
TEST(ZvGdiProcesses, ConcurrentFirstPrintsAfterAnInstallAllSucceed) {
  constexpr int kRounds = 10, kPrints = 16;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const fs::path state = FreshStateFolder("first-prints-" + std::to_string(round));
    const std::vector<std::pair<std::string, std::string>> env = {{"ZV_STATE_DIR", state.string()}};
    const Outcome demo = RunProgram(ZV_HOST_PATH, {"demo"}, env);
    ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
    std::vector<std::unique_ptr<Process>> prints;
    for (int i = 0; i < kPrints; ++i)
      prints.push_back(std::make_unique<Process>(
          ZV_GDI_PATH,
          std::vector<std::string>{"print", "-o", "printer-resolution=300dpi", "-t", "first print", "--output",
                                   (state / ("job-" + std::to_string(i) + ".prn")).string()},
          env));
    std::string first;
    for (int i = 0; i < kPrints; ++i) {
      const Outcome o = prints[static_cast<size_t>(i)]->Wait();
      EXPECT_FALSE(o.killed) << "print " << i << "\n" << o.err;
      EXPECT_EQ(o.code, 0) << "print " << i << "\n" << o.err;
      const std::string job = WithoutTimes(ReadBytes(state / ("job-" + std::to_string(i) + ".prn")));
      EXPECT_FALSE(job.empty()) << "print " << i;
      if (i == 0) first = job;
      EXPECT_TRUE(job == first) << "print " << i << " wrote other bytes (" << job.size() << " against "
                                << first.size() << ")";
    }
    if (HasFailure()) return;
    fs::remove_all(state);
  }
}

}  // namespace

