// The spool folder on disk: job numbers that survive damage and crashes,
// exclusive job files, failed writes that fail the job, jobs removed once
// their port took them, jobs left behind by ended processes, owner-only
// files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/testpoint.h"
#include "test_state_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.flush()) << p;
}

fs::path Folder() { return zv::spooler::JobFilePath(1).parent_path(); }
fs::path Shadow(DWORD id) {
  fs::path p = zv::spooler::JobFilePath(id);
  return p.replace_extension(".SHD");
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

std::set<std::string> Names() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Folder(), ec)) names.insert(e.path().filename().string());
  return names;
}

class SpoolFiles : public ::testing::Test {
 protected:
  static constexpr const char16_t* kPrinter = u"ZV Spool Printer";
  void SetUp() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Spool Driver", u"ZVSPL.DLL", u"ZVSPL.XML", u"ZVSPLUI.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, u"ZV Spool Driver", u"LPT1:"));
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h_, nullptr));
  }
  void TearDown() override {
    if (h_) ClosePrinter(h_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  DWORD Start() {
    std::u16string name = u"doc";
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    return StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&info));
  }
  BOOL Write(const std::string& text) {
    DWORD written = 0;
    return WritePrinter(h_, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written);
  }
  // A whole job with these bytes.
  DWORD Job(const std::string& text) {
    DWORD id = Start();
    EXPECT_NE(id, 0u) << GetLastError();
    EXPECT_TRUE(Write(text));
    EXPECT_TRUE(EndDocPrinter(h_));
    return id;
  }
  HANDLE h_ = nullptr;
};

// However the counter file is damaged, the next job never takes the number
// of a job whose files are there, and the job says what was mended.
TEST_F(SpoolFiles, DamagedCounterNeverReusesAJob) {
  Job("first");
  // A printed job kept under number 1, as a printer that keeps printed jobs
  // leaves it.
  const fs::path kept = zv::spooler::JobFilePath(1);
  if (!fs::exists(kept)) WriteText(kept, "kept job");
  const std::string keptBytes = ReadText(kept);
  struct Case {
    const char* name;
    std::string counter;
    bool damaged;
  };
  const std::vector<Case> cases = {
      {"empty (cut between truncate and write)", "", true},
      {"garbled", "abc", true},
      {"digits then garbage", "12abc", true},
      {"negative", "-5", true},
      {"too long a number", "99999999999999999999", true},
      {"zero bytes", std::string(4, '\0'), true},
      {"two lines", "7\n8\n", true},
      {"good but behind the jobs there", "0\n", false},
  };
  for (const Case& c : cases) {
    std::set<DWORD> present;
    for (const std::string& n : Names())
      if (n.size() == 9 && n.substr(5) == ".SPL") present.insert(static_cast<DWORD>(std::stoul(n.substr(0, 5))));
    WriteText(Folder() / "NEXTJOB", c.counter);
    DWORD id = Start();
    ASSERT_NE(id, 0u) << c.name << ": " << GetLastError();
    EXPECT_EQ(present.count(id), 0u) << c.name << ": job " << id << " was there";
    ASSERT_TRUE(Write("new"));
    ASSERT_TRUE(EndDocPrinter(h_));
    EXPECT_EQ(ReadText(kept), keptBytes) << c.name;
    zv::spooler::JobRecord rec;
    ASSERT_TRUE(zv::spooler::FindJob(id, &rec));
    EXPECT_EQ(!rec.notice.empty(), c.damaged) << c.name << ": " << rec.notice;
    if (c.damaged) {
      EXPECT_NE(rec.notice.find("NEXTJOB"), std::string::npos) << rec.notice;
    }
    // The counter is whole again.
    EXPECT_EQ(ReadText(Folder() / "NEXTJOB"), std::to_string(id) + "\n") << c.name;
  }
}

// Job files are created, never opened over: a file in the way of the next
// number is skipped.
TEST_F(SpoolFiles, JobFilesAreCreatedExclusively) {
  DWORD last = Job("one");
  WriteText(zv::spooler::JobFilePath(last + 1), "someone else's job");
  DWORD next = Job("two");
  EXPECT_GT(next, last + 1);
  EXPECT_EQ(ReadText(zv::spooler::JobFilePath(last + 1)), "someone else's job");
  EXPECT_EQ(ReadText(zv::spooler::JobFilePath(next)), "two");
}

TEST_F(SpoolFiles, FolderAndFilesAreOwnerOnly) {
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Mode(zv::spooler::JobFilePath(id)), 0600u);
  EXPECT_EQ(Mode(Shadow(id)), 0600u);
  ASSERT_TRUE(EndDocPrinter(h_));
  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_EQ(Mode(Shadow(id)), 0600u);
  EXPECT_EQ(Mode(Folder() / "NEXTJOB"), 0600u);
  // A state folder the platform makes is the user's own too.
  const std::string saved = zvtest::StateDir();
  const fs::path fresh = fs::path(saved) / "made" / "state";
  setenv("ZV_STATE_DIR", fresh.c_str(), 1);
  const fs::path made = zv::state::Folder();
  setenv("ZV_STATE_DIR", saved.c_str(), 1);
  EXPECT_EQ(made, fresh);
  EXPECT_EQ(Mode(fresh), 0700u);
}

// The shadow file says "spooling" while the job is written and "spooled"
// once it is whole; the port taking the job removes both files, unless the
// printer keeps printed jobs (then the whole job file stays).
TEST_F(SpoolFiles, PortTakingTheJobRemovesItUnlessThePrinterKeepsPrintedJobs) {
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  EXPECT_NE(ReadText(Shadow(id)).find("state=spooling\n"), std::string::npos);
  ASSERT_TRUE(Write("secret job"));
  ASSERT_TRUE(EndDocPrinter(h_));
  EXPECT_NE(ReadText(Shadow(id)).find("state=spooled\n"), std::string::npos);
  EXPECT_NE(ReadText(Shadow(id)).find("size=10\n"), std::string::npos);
  ASSERT_TRUE(zv::spooler::ReleaseJob(id));
  EXPECT_FALSE(fs::exists(zv::spooler::JobFilePath(id)));
  EXPECT_FALSE(fs::exists(Shadow(id)));
  EXPECT_FALSE(zv::spooler::ReleaseJob(id));  // once
  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(id, &rec));
  EXPECT_FALSE(rec.queued);
  EXPECT_TRUE(rec.status & JOB_STATUS_PRINTED);

  ASSERT_TRUE(zv::spooler::SetKeepPrintedJobs("zv spool printer", true));
  DWORD kept = Job("kept job");
  ASSERT_TRUE(zv::spooler::ReleaseJob(kept));
  EXPECT_EQ(ReadText(zv::spooler::JobFilePath(kept)), "kept job");
  EXPECT_FALSE(fs::exists(Shadow(kept)));
  EXPECT_FALSE(zv::spooler::SetKeepPrintedJobs("no such printer", true));
}

// A truncated job file is never copied or sent as the job; a copy goes whole
// to its target or leaves it as it was.
TEST_F(SpoolFiles, TruncatedJobFileIsReportedAndNotCopied) {
  DWORD id = Job(std::string(1000, 'x'));
  const fs::path target = fs::path(zvtest::StateDir()) / "out.prn";
  std::string problem;
  ASSERT_TRUE(zv::spooler::CopyJobTo(id, target, &problem)) << problem;
  EXPECT_EQ(ReadText(target), std::string(1000, 'x'));

  WriteText(target, "earlier output");
  fs::resize_file(zv::spooler::JobFilePath(id), 400);
  EXPECT_FALSE(zv::spooler::CheckJobFile(id, &problem));
  EXPECT_NE(problem.find("truncated"), std::string::npos) << problem;
  EXPECT_NE(problem.find(zv::spooler::JobFilePath(id).string()), std::string::npos) << problem;
  problem.clear();
  EXPECT_FALSE(zv::spooler::CopyJobTo(id, target, &problem));
  EXPECT_NE(problem.find("truncated"), std::string::npos) << problem;
  EXPECT_EQ(ReadText(target), "earlier output");
  fs::remove(zv::spooler::JobFilePath(id));
  EXPECT_FALSE(zv::spooler::CheckJobFile(id, &problem));
  EXPECT_NE(problem.find("missing"), std::string::npos) << problem;
  for (const auto& e : fs::directory_iterator(target.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".out.prn."), std::string::npos) << e.path();
}

// Writes under a file size limit (SIGXFSZ ignored, as a host does): the
// write that fails fails the job with the system's code, so do the calls
// after it, the job leaves the queue in error and leaves no file; a copy that
// hits the limit leaves no file at its target. Run in a child process.
TEST_F(SpoolFiles, ChildHitsAFileSizeLimit) {
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by FailedWritesFailTheJob";
  DWORD small = Job(std::string(100 * 1024, 's'));
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limit{64 * 1024, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  struct Restore {
    rlimit r;
    ~Restore() { setrlimit(RLIMIT_FSIZE, &r); }
  } restore{before};
  const std::string chunk(10 * 1024, 'j');
  BOOL ok = TRUE;
  int writes = 0;
  while (ok && writes < 20) ok = Write(chunk), ++writes;
  ASSERT_FALSE(ok);
  EXPECT_EQ(writes, 7);  // 6 chunks fit under 64 KiB
  EXPECT_EQ(GetLastError(), 223u);  // ERROR_FILE_TOO_LARGE
  EXPECT_FALSE(Write("more"));
  EXPECT_EQ(GetLastError(), 223u);
  EXPECT_FALSE(EndPagePrinter(h_));
  EXPECT_FALSE(EndDocPrinter(h_));
  EXPECT_EQ(GetLastError(), 223u);
  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(id, &rec));
  EXPECT_EQ(rec.error, 223u);
  EXPECT_FALSE(rec.queued);
  EXPECT_TRUE(rec.status & JOB_STATUS_ERROR);
  EXPECT_NE(rec.problem.find(zv::spooler::JobFilePath(id).string()), std::string::npos) << rec.problem;
  EXPECT_NE(rec.problem.find("too large"), std::string::npos) << rec.problem;
  EXPECT_FALSE(fs::exists(zv::spooler::JobFilePath(id)));
  EXPECT_FALSE(fs::exists(Shadow(id)));
  std::string problem;
  EXPECT_FALSE(zv::spooler::CheckJobFile(id, &problem));
  // The copy of a whole job larger than the limit.
  const fs::path target = fs::path(zvtest::StateDir()) / "limited.prn";
  EXPECT_FALSE(zv::spooler::CopyJobTo(small, target, &problem));
  EXPECT_NE(problem.find("too large"), std::string::npos) << problem;
  EXPECT_FALSE(fs::exists(target));
  for (const auto& e : fs::directory_iterator(target.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".limited.prn."), std::string::npos) << e.path();
}

TEST_F(SpoolFiles, FailedWritesFailTheJob) {
  ASSERT_EQ(zvtest::RunSelfInChild("SpoolFiles.ChildHitsAFileSizeLimit"), 0);
  // Only whole jobs are left in the folder.
  for (const std::string& n : Names()) {
    if (n.size() != 9 || n.substr(5) != ".SHD") continue;
    EXPECT_NE(ReadText(Folder() / n).find("state=spooled\n"), std::string::npos) << n;
  }
}

// A process ends while it spools a job (here it just exits; a kill leaves the
// same): the job is marked unfinished, and the next process's first job
// removes it, and a whole job that never reached its port, but leaves the
// jobs of processes that still run.
TEST_F(SpoolFiles, ChildEndsWhileSpooling) {
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by JobsLeftBehindAreRemovedAtTheNextStart";
  DWORD whole = Job("whole, never taken");
  DWORD id = Start();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("half a job"));
  WriteText(fs::path(zvtest::StateDir()) / "child-jobs", std::to_string(whole) + " " + std::to_string(id));
  std::_Exit(0);
}

TEST_F(SpoolFiles, ChildStartsAJob) {
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by JobsLeftBehindAreRemovedAtTheNextStart";
  DWORD id = Job("next start");
  const zv::spooler::SpoolRecovery r = zv::spooler::LastRecovery();
  WriteText(fs::path(zvtest::StateDir()) / "recovered",
            std::to_string(r.unfinished) + " " + std::to_string(r.untaken) + " " + std::to_string(id));
}

TEST_F(SpoolFiles, JobsLeftBehindAreRemovedAtTheNextStart) {
  DWORD mine = Job("this process's job");  // this process runs on
  ASSERT_EQ(zvtest::RunSelfInChild("SpoolFiles.ChildEndsWhileSpooling"), 0);
  DWORD whole = 0, cut = 0;
  std::istringstream(ReadText(fs::path(zvtest::StateDir()) / "child-jobs")) >> whole >> cut;
  ASSERT_NE(cut, 0u);
  EXPECT_NE(ReadText(Shadow(cut)).find("state=spooling\n"), std::string::npos);  // marked unfinished
  EXPECT_EQ(ReadText(zv::spooler::JobFilePath(cut)), "half a job");
  EXPECT_NE(ReadText(Shadow(whole)).find("state=spooled\n"), std::string::npos);

  // With the counter damaged too, the numbers of the jobs removed are not
  // handed out again.
  WriteText(Folder() / "NEXTJOB", "garbled");
  ASSERT_EQ(zvtest::RunSelfInChild("SpoolFiles.ChildStartsAJob"), 0);
  unsigned unfinished = 0, untaken = 0;  // other tests' children may have left jobs too
  DWORD next = 0;
  std::istringstream(ReadText(fs::path(zvtest::StateDir()) / "recovered")) >> unfinished >> untaken >> next;
  EXPECT_GE(unfinished, 1u);
  EXPECT_GE(untaken, 1u);
  EXPECT_GT(next, std::max(cut, whole));
  EXPECT_FALSE(fs::exists(zv::spooler::JobFilePath(cut)));
  EXPECT_FALSE(fs::exists(Shadow(cut)));
  EXPECT_FALSE(fs::exists(zv::spooler::JobFilePath(whole)));
  EXPECT_EQ(ReadText(zv::spooler::JobFilePath(mine)), "this process's job");
  EXPECT_TRUE(fs::exists(Shadow(mine)));
}

// A process killed as it makes a job, its record written beside its place
// but not yet renamed there: the record stays as "<id>.SHD.tmp", no job file
// with it.
TEST_F(SpoolFiles, ChildKilledWhileMakingAJob) {
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by AJobRecordLeftHalfMadeGoesAtTheNextStart";
  zv::testpoint::SetForTests(zv::testpoint::kSpoolRecordWritten, [] { ::raise(SIGKILL); });
  Start();
  std::_Exit(0);  // not reached
}

TEST_F(SpoolFiles, AJobRecordLeftHalfMadeGoesAtTheNextStart) {
  auto strays = [] {
    std::vector<std::string> found;
    for (const std::string& n : Names())
      if (n.size() > 8 && n.compare(n.size() - 8, 8, ".SHD.tmp") == 0) found.push_back(n);
    return found;
  };
  DWORD mine = Job("this process's job");
  EXPECT_NE(zvtest::RunSelfInChild("SpoolFiles.ChildKilledWhileMakingAJob"), 0);
  const std::vector<std::string> left = strays();
  ASSERT_EQ(left.size(), 1u);
  const fs::path stray = Folder() / left[0];
  EXPECT_NE(ReadText(stray).find("state=spooling\n"), std::string::npos);
  // The record of a running process's job being made is left alone: this
  // process's own, copied beside a free number.
  fs::path running = Shadow(mine);
  running += ".copy";
  fs::copy_file(Shadow(mine), running);
  const fs::path ownStray = Folder() / "99990.SHD.tmp";
  fs::rename(running, ownStray);

  ASSERT_EQ(zvtest::RunSelfInChild("SpoolFiles.ChildStartsAJob"), 0);
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_TRUE(fs::exists(ownStray));
  EXPECT_EQ(ReadText(zv::spooler::JobFilePath(mine)), "this process's job");
  unsigned unfinished = 0, untaken = 0;
  std::istringstream(ReadText(fs::path(zvtest::StateDir()) / "recovered")) >> unfinished >> untaken;
  EXPECT_GE(unfinished, 1u);
  fs::remove(ownStray);
}

}  // namespace
