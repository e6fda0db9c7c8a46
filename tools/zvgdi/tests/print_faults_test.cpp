// The print command under faults of the disk: a state folder that takes no
// more bytes fails the print with the spooler's cause and leaves no output
// file; the job's spool file is gone after the print unless the printer
// keeps printed jobs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "platform/spooler.h"
#include "platform/testpoint.h"
#include "print_command.h"
#include "test_state_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path SpoolFolder() { return zv::spooler::JobFilePath(1).parent_path(); }

// The job files in the spool folder (other tests' sessions leave theirs).
std::set<std::string> SpoolFiles() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(SpoolFolder(), ec)) {
    const std::string n = e.path().filename().string();
    if (n != "NEXTJOB") names.insert(n);
  }
  return names;
}

// A text document of 20 pages.
fs::path Document() {
  const fs::path file = fs::path(zvtest::StateDir()) / "twenty-pages.txt";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int p = 1; p <= 20; ++p) {
    for (int l = 1; l <= 40; ++l) out << "page " << p << " line " << l << ": the quick brown fox\n";
    out << '\f';
  }
  EXPECT_TRUE(out.flush());
  return file;
}

struct Printed {
  int code = -1;
  std::string err;
};

Printed Print(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"print"};
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  Printed p;
  p.code = zvgdi::Run(all, out, err);
  p.err = err.str();
  return p;
}

DWORD JobOf(const std::string& err) {
  const size_t at = err.find("INFO: job ");
  return at == std::string::npos ? 0 : static_cast<DWORD>(std::strtoul(err.c_str() + at + 10, nullptr, 10));
}

// The print's messages name the page that failed, between first and last:
// the pages before it were sent, it was not.
void ExpectStopsAtTheFailedPage(const std::string& err, unsigned long first, unsigned long last) {
  const std::string failed = "ERROR: page ";
  const size_t at = err.find(failed);
  ASSERT_NE(at, std::string::npos) << err;
  const unsigned long page = std::strtoul(err.c_str() + at + failed.size(), nullptr, 10);
  EXPECT_GE(page, first) << err;
  EXPECT_LE(page, last) << err;
  EXPECT_NE(err.find(failed + std::to_string(page) + " failed (the driver did not end it)."), std::string::npos) << err;
  for (unsigned long k = 1; k < page; ++k)
    EXPECT_NE(err.find("PAGE: " + std::to_string(k) + " "), std::string::npos) << k << "\n" << err;
  EXPECT_EQ(err.find("PAGE: " + std::to_string(page) + " "), std::string::npos) << err;
}

class PrintFaults : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

TEST_F(PrintFaults, SpoolFileGoesUnlessThePrinterKeepsPrintedJobs) {
  const fs::path doc = Document();
  const fs::path output = fs::path(zvtest::StateDir()) / "kept.prn";
  Printed p = Print({"--output", output.string(), doc.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  const DWORD printed = JobOf(p.err);
  ASSERT_NE(printed, 0u) << p.err;
  EXPECT_FALSE(fs::exists(zv::spooler::JobFilePath(printed)));
  EXPECT_FALSE(fs::exists(fs::path(zv::spooler::JobFilePath(printed)).replace_extension(".SHD")));
  EXPECT_GT(fs::file_size(output), 0u);

  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"keep-printed-jobs", zvgdi::DemoPrinter(), "yes"}, out, err), 0) << err.str();
  p = Print({"--output", output.string(), doc.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  const DWORD kept = JobOf(p.err);
  EXPECT_EQ(ReadAll(zv::spooler::JobFilePath(kept)), ReadAll(output));
  ASSERT_EQ(zvhost::Run({"keep-printed-jobs", zvgdi::DemoPrinter(), "no"}, out, err), 0) << err.str();
  fs::remove(zv::spooler::JobFilePath(kept));
}

// Run by FullStateFolderFailsThePrint, under a file size limit.
TEST_F(PrintFaults, ChildPrintsUnderAFileSizeLimit) {
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by FullStateFolderFailsThePrint";
  const fs::path doc = Document();
  const fs::path output = fs::path(zvtest::StateDir()) / "limited.prn";
  signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limit{48 * 1024, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::set<std::string> there = SpoolFiles();
  const Printed p = Print({"--output", output.string(), doc.string()});
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(p.code, 1) << p.err;
  EXPECT_NE(p.err.find("ERROR: job "), std::string::npos) << p.err;
  EXPECT_NE(p.err.find(".SPL\" cannot be written (File too large)"), std::string::npos) << p.err;
  EXPECT_EQ(p.err.find("INFO: printed"), std::string::npos) << p.err;
  EXPECT_FALSE(fs::exists(output));
  for (const auto& e : fs::directory_iterator(output.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".limited.prn."), std::string::npos) << e.path();
  for (const std::string& n : SpoolFiles())
    if (!there.count(n)) ADD_FAILURE() << "left in the spool folder: " << n;
}

TEST_F(PrintFaults, FullStateFolderFailsThePrint) {
  ASSERT_EQ(zvtest::RunSelfInChild("PrintFaults.ChildPrintsUnderAFileSizeLimit"), 0);
}

// Spool writes that fail from some page on: the print stops at that page,
// which the driver fails, instead of sending every page and failing only at
// the end of the document. The limit is half the job's size printed without
// one, so the writes fail well inside the twenty pages.
TEST_F(PrintFaults, ChildStopsAtThePageWhoseSpoolWritesFail) {
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by FailingSpoolWritesFailTheirPage";
  const fs::path doc = Document();
  const fs::path output = fs::path(zvtest::StateDir()) / "halfway.prn";
  const Printed whole = Print({"--output", output.string(), doc.string()});
  ASSERT_EQ(whole.code, 0) << whole.err;
  const uintmax_t cbWhole = fs::file_size(output);
  ASSERT_GT(cbWhole, 40u * 1024);
  fs::remove(output);
  signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limit{static_cast<rlim_t>(cbWhole / 2), before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const Printed p = Print({"--output", output.string(), doc.string()});
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(p.code, 1) << p.err;
  ExpectStopsAtTheFailedPage(p.err, 5, 16);
  EXPECT_NE(p.err.find(".SPL\" cannot be written (File too large)"), std::string::npos) << p.err;
  EXPECT_EQ(p.err.find("INFO: printed"), std::string::npos) << p.err;
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(PrintFaults, FailingSpoolWritesFailTheirPage) {
  ASSERT_EQ(zvtest::RunSelfInChild("PrintFaults.ChildStopsAtThePageWhoseSpoolWritesFail"), 0);
}

// A spool write that fails part-way through the document, on a printer of
// each language: the driver draws nothing more of the job, after the failed
// write the driver hands the spooler at most the ends of its page and of the
// document, and the print fails at that page naming the write. The failure
// comes at half the writes the document makes without one.
TEST_F(PrintFaults, AFailedSpoolWriteEndsTheJobAtItsPage) {
  namespace tp = zv::testpoint;
  const fs::path doc = Document();
  for (const char* printer : {zvhost::kDemoPrinterPcl5e, zvhost::kDemoPrinterPcl5c, zvhost::kDemoPrinterPostScript,
                              zvhost::kDemoPrinterPclXl}) {
    SCOPED_TRACE(printer);
    int writes = 0;
    tp::SetForTests(tp::kSpoolWrite, [&writes] { ++writes; });
    const Printed whole = Print({"-d", printer, doc.string()});
    ASSERT_EQ(whole.code, 0) << whole.err;
    ASSERT_GE(writes, 8) << whole.err;
    int passed = 0;
    const int failAt = writes / 2;
    tp::SetForTests(tp::kSpoolWrite, [&passed, failAt] {
      if (++passed == failAt) tp::SetFailingForTests(tp::kSpoolWrite, true);
    });
    const int failedBefore = tp::FailedCountForTests(tp::kSpoolWrite);
    const Printed p = Print({"-d", printer, doc.string()});
    const int failed = tp::FailedCountForTests(tp::kSpoolWrite) - failedBefore;
    tp::SetFailingForTests(tp::kSpoolWrite, false);
    tp::SetForTests(tp::kSpoolWrite, nullptr);
    EXPECT_EQ(p.code, 1) << p.err;
    EXPECT_GE(failed, 1) << p.err;
    EXPECT_LE(failed, 2) << writes << " writes\n" << p.err;
    EXPECT_NE(p.err.find(".SPL\" cannot be written (No space left on device)"), std::string::npos) << p.err;
    ExpectStopsAtTheFailedPage(p.err, 2, 19);
    EXPECT_NE(p.err.find("ERROR: EndDoc failed."), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("INFO: printed"), std::string::npos) << p.err;
  }
}

// An output file that cannot be made fails the print and takes the job away.
TEST_F(PrintFaults, UnwritableOutputFailsThePrint) {
  const fs::path output = fs::path(zvtest::StateDir()) / "no-such-folder" / "job.prn";
  const fs::path doc = Document();
  const std::set<std::string> there = SpoolFiles();
  const Printed p = Print({"--output", output.string(), doc.string()});
  EXPECT_EQ(p.code, 1) << p.err;
  EXPECT_NE(p.err.find("ERROR: cannot write \"" + output.string() + "\" (the folder " +
                      output.parent_path().string() + " does not exist)"),
            std::string::npos)
      << p.err;
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(SpoolFiles(), there);
}

}  // namespace
