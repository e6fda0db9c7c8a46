// zvgdi and zvhost run as programs of their own: first prints right after
// an install, several at once, and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "../../zvhost/tests/host_process.h"
#include "host_guard.h"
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

// COUNT first prints started at once into STATE: every one succeeds, none
// is refused the demo printer, and all write the same job bytes.
void PrintAtOnce(const fs::path& state, const std::vector<std::pair<std::string, std::string>>& env, int count) {
  std::vector<std::unique_ptr<Process>> prints;
  for (int i = 0; i < count; ++i)
    prints.push_back(std::make_unique<Process>(
        ZV_GDI_PATH,
        std::vector<std::string>{"print", "-o", "printer-resolution=300dpi", "-t", "first print", "--output",
                                 (state / ("job-" + std::to_string(i) + ".prn")).string()},
        env));
  std::string first;
  for (int i = 0; i < count; ++i) {
    const Outcome o = prints[static_cast<size_t>(i)]->Wait();
    EXPECT_FALSE(o.killed) << "print " << i << "\n" << o.err;
    EXPECT_EQ(o.code, 0) << "print " << i << "\n" << o.err;
    EXPECT_EQ(o.err.find("cannot add the demo printer"), std::string::npos) << "print " << i << "\n" << o.err;
    const std::string job = WithoutTimes(ReadBytes(state / ("job-" + std::to_string(i) + ".prn")));
    EXPECT_FALSE(job.empty()) << "print " << i;
    if (i == 0) first = job;
    EXPECT_TRUE(job == first) << "print " << i << " wrote other bytes (" << job.size() << " against "
                              << first.size() << ")";
  }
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
    PrintAtOnce(state, env, kPrints);
    if (HasFailure()) return;
    fs::remove_all(state);
  }
}

// 16 first prints at once into an empty state folder: the demo printer is
// installed when missing, and the one another print is installing is
// completed and used, not refused as already there. Every print succeeds
// with the same job bytes and the folder ends with one demo printer.
TEST(ZvGdiProcesses, ConcurrentFirstPrintsIntoAnEmptyStateFolderAllSucceed) {
  constexpr int kRounds = 3, kPrints = 16;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const fs::path state = FreshStateFolder("empty-first-prints-" + std::to_string(round));
    const std::vector<std::pair<std::string, std::string>> env = {{"ZV_STATE_DIR", state.string()}};
    PrintAtOnce(state, env, kPrints);
    const Outcome printers = RunProgram(ZV_HOST_PATH, {"printers"}, env);
    EXPECT_EQ(printers.code, 0) << printers.err;
    size_t count = 0;
    for (size_t at = printers.out.find("Morvade Demo Printer"); at != std::string::npos;
         at = printers.out.find("Morvade Demo Printer", at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << printers.out;
    if (HasFailure()) return;
    fs::remove_all(state);
  }
}

// The state folder's disk full, as a command that opens the store alone
// meets it (the store's log index cannot grow, so it cannot even be read):
// the settings say that the store cannot be written and why, not that the
// printer is not installed; once there is room again they save.
TEST(ZvHostProcesses, AFullDiskIsNamedNotTakenForAMissingPrinter) {
  const fs::path state = FreshStateFolder("disk-full");
  const std::vector<std::pair<std::string, std::string>> env = {{"ZV_STATE_DIR", state.string()}};
  const Outcome demo = RunProgram(ZV_HOST_PATH, {"demo"}, env);
  ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  std::vector<std::pair<std::string, std::string>> full = env;
  full.emplace_back("ZV_STOREWRITEFAULT", "disk-full-at-open");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"settings", "Morvade Demo Printer", "set", "copies", "2", "save"},
        std::vector<std::string>{"settings", "Morvade Demo Printer", "get", "copies"}}) {
    SCOPED_TRACE(args.back());
    const Outcome o = RunProgram(ZV_HOST_PATH, args, full);
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    EXPECT_EQ(o.err.find("is not installed"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("the printer \"Morvade Demo Printer\" cannot be opened: the settings store \"" +
                         (state / "registry.db").string() + "\" cannot be written (No space left on device)"),
              std::string::npos)
        << o.err;
  }
  const Outcome saved = RunProgram(ZV_HOST_PATH, {"settings", "Morvade Demo Printer", "set", "copies", "2", "save"}, env);
  EXPECT_EQ(saved.code, 0) << saved.err;
  const Outcome copies = RunProgram(ZV_HOST_PATH, {"settings", "Morvade Demo Printer", "get", "copies"}, env);
  EXPECT_NE(copies.out.find("copies = 2"), std::string::npos) << copies.out << copies.err;
  if (!HasFailure()) fs::remove_all(state);
}

// Installs of the demo printers at once in one state folder, as several
// users starting the demo together do: every one installs or completes the
// printers, and a print follows. Each round starts from a fresh folder.
TEST(ZvHostProcesses, ConcurrentDemoInstallsInOneStateFolderAllSucceed) {
  constexpr int kRounds = 5, kInstalls = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const fs::path state = FreshStateFolder("demo-installs-" + std::to_string(round));
    const std::vector<std::pair<std::string, std::string>> env = {{"ZV_STATE_DIR", state.string()}};
    std::vector<std::unique_ptr<Process>> installs;
    for (int i = 0; i < kInstalls; ++i)
      installs.push_back(std::make_unique<Process>(ZV_HOST_PATH, std::vector<std::string>{"demo"}, env));
    for (int i = 0; i < kInstalls; ++i) {
      const Outcome o = installs[static_cast<size_t>(i)]->Wait();
      EXPECT_FALSE(o.killed) << "install " << i << "\n" << o.err;
      EXPECT_EQ(o.code, 0) << "install " << i << "\n" << o.out << o.err;
    }
    const Outcome print = RunProgram(ZV_GDI_PATH, {"print", "--output", (state / "job.prn").string()}, env);
    EXPECT_EQ(print.code, 0) << print.err;
    if (HasFailure()) return;
    fs::remove_all(state);
  }
}

// The moments where another install of the same printers can come between
// an install's look at a printer and its change of it: the printer is
// added meanwhile, or its default DEVMODE is stored between the size of
// the printer's information and its read. One install is held there while
// a whole other install runs; then it goes on, and both succeed.
TEST(ZvHostProcesses, AnInstallThatAnotherOvertakesSucceeds) {
  for (const char* point : {"install-printer-adding", "install-devmode-info-read"}) {
    SCOPED_TRACE(point);
    const fs::path state = FreshStateFolder(std::string("overtaken-") + point);
    const std::vector<std::pair<std::string, std::string>> env = {{"ZV_STATE_DIR", state.string()}};
    const fs::path pause = state / "pause";
    const fs::path reached = pause.string() + ".reached", go = pause.string() + ".go";
    std::vector<std::pair<std::string, std::string>> heldEnv = env;
    heldEnv.emplace_back("ZV_TESTPOINT", std::string(point) + "=pause:" + pause.string());
    Process held(ZV_HOST_PATH, {"demo"}, heldEnv);
    ASSERT_TRUE(hosttest::WaitForFile(reached));
    const Outcome other = RunProgram(ZV_HOST_PATH, {"demo"}, env);
    EXPECT_EQ(other.code, 0) << other.out << other.err;
    // Each time the held install reaches the point again it is let go on.
    for (int i = 0; i < 60000 && !held.Ended(); ++i) {
      std::error_code ec;
      if (fs::exists(reached, ec)) {
        fs::remove(reached, ec);
        std::ofstream(go).put('1');
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const Outcome o = held.Wait();
    EXPECT_FALSE(o.killed) << o.err;
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    if (HasFailure()) return;
    fs::remove_all(state);
  }
}

}  // namespace

namespace {

// The entry guard of every host: whatever escapes the program's work ends
// in one ERROR: line and exit 1, and a normal exit code passes through.
TEST(HostGuard, AnyExceptionEndsInAnErrorLineAndExit1) {
  struct Case {
    std::function<int()> body;
    int code;
    std::string line;
  };
  const Case cases[] = {
      {[] { return 3; }, 3, ""},
      {[]() -> int { throw std::runtime_error("the disk went away"); }, 1, "ERROR: zvtest: the disk went away\n"},
      {[]() -> int {
         throw fs::filesystem_error("cannot open", fs::path("/no/such/file"),
                                    std::make_error_code(std::errc::no_such_file_or_directory));
       },
       1, "/no/such/file"},
      {[]() -> int { throw std::bad_alloc(); }, 1, "ERROR: zvtest: out of memory\n"},
      {[]() -> int { throw 42; }, 1, "ERROR: zvtest: an unexpected failure\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(zvtools::GuardedMain("zvtest", c.body, err), c.code);
    if (c.line.empty()) {
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_NE(err.str().find(c.line), std::string::npos) << err.str();
    }
    if (c.code == 1) {
      EXPECT_EQ(err.str().rfind("ERROR: zvtest: ", 0), 0u) << err.str();
    }
  }
}

// Files that cannot be read, given to the host programs: a folder and a
// file whose reading fails (this process's memory file, whose first page
// is never mapped, answers a read with an I/O error even to root). Each
// ends in an error line naming the file and exit 1, never in an abort.
TEST(HostGuard, FilesThatCannotBeReadEndInAnErrorNamingThem) {
  const fs::path folder = FreshStateFolder("unreadable");
  const fs::path dir = folder / "a folder.txt";
  fs::create_directories(dir);
  const std::vector<std::pair<std::string, std::string>> env = {{"ZV_STATE_DIR", folder.string()}};
  ASSERT_EQ(RunProgram(ZV_HOST_PATH, {"demo"}, env).code, 0);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string named;
    std::string mark = "ERROR: ";  // how the program starts its error lines
  };
  const Case cases[] = {
      {ZV_GDI_PATH, {"print", dir.string()}, dir.string()},
      {ZV_GDI_PATH, {"print", "/proc/self/mem"}, "/proc/self/mem"},
      {ZV_GDI_PATH, {"print", (folder / "missing.txt").string()}, (folder / "missing.txt").string()},
      {ZV_GDI_PATH, {"--list-pclxl", dir.string()}, dir.string()},
      {ZV_GDI_PATH, {"--postscript-part", dir.string(), (folder / "out.ps").string()}, dir.string()},
      {ZV_HOST_PATH, {"model", dir.string()}, dir.string(), "zvhost: "},
      {ZV_SPOOL_PATH, {"send", "-d", "Morvade Demo Printer", dir.string()}, dir.string()},
      {ZV_RESCOMP_PATH, {"--output", (folder / "table.cpp").string(), "--description", dir.string()}, dir.string(),
       "zv_rescomp: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0] + " " + c.args[1]);
    const Outcome o = RunProgram(c.program, c.args, env);
    EXPECT_FALSE(o.killed) << o.err;
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_NE(o.err.find(c.mark), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("PAGE: "), std::string::npos) << o.err;
  }
}

}  // namespace
