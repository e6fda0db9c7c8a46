// Print jobs: documents on printer handles, the job file, job information
// and the job commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/spooler.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

// Each test gets two printers on the same driver and port, so a job on one can be probed through a
// handle of the other. h_ is open on printer_, and handles put in opened_ are closed by TearDown.
// Printer names are the same in all tests, so a queue may still list jobs of earlier tests.
class SpoolerJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears printers that an earlier run may have left. The results are ignored because there may
    // be nothing to delete.
    zv::spooler::DeletePrinter(printer_);
    zv::spooler::DeletePrinter(other_);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Job Driver", u"ZVJOB.DLL", u"ZVJOB.XML", u"ZVJOBUI.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(printer_, u"ZV Job Driver", u"LPT1:"));
    ASSERT_TRUE(zv::spooler::AddPrinter(other_, u"ZV Job Driver", u"LPT1:"));
    h_ = Open(printer_);
  }
  void TearDown() override {
    // Handles are closed before their printers are deleted. A test that closes a handle itself
    // must first take it out of opened_, or it is closed a second time here.
    for (HANDLE h : opened_) ClosePrinter(h);
    zv::spooler::DeletePrinter(printer_);
    zv::spooler::DeletePrinter(other_);
  }
  // A failed open is recorded with EXPECT, since ASSERT cannot be used in a function that returns
  // a value. The caller may therefore get null, which is not added to opened_.
  HANDLE Open(const std::u16string& name) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
    if (h) opened_.push_back(h);
    return h;
  }
  // Returns the job id, or 0 on failure. The text is copied to a local string because DOC_INFO_1W
  // takes mutable pointers. The null data type leaves the choice to the handle or the printer.
  DWORD Start(HANDLE h, const char16_t* doc) {
    std::u16string name = doc;
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // The length comes from text.size(), not from a terminator, so zero bytes inside the text are
  // sent too.
  static BOOL Write(HANDLE h, const std::string& text, DWORD* written) {
    return WritePrinter(h, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), written);
  }
  // GetJobW by the two-call size query.
  Bytes Info(HANDLE h, DWORD id, DWORD level) {
    DWORD needed = 0;
    // With no buffer the call must fail and still report the size. The strings of the filled
    // record lie in the same buffer, so a caller must keep the returned Bytes alive while it reads
    // them. Returning or moving the vector keeps those pointers valid, but in a copy they would
    // still point into the old buffer.
    EXPECT_FALSE(GetJobW(h, id, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    Bytes buf(needed);
    EXPECT_TRUE(GetJobW(h, id, level, buf.data(), needed, &needed)) << GetLastError();
    return buf;
  }

  std::u16string printer_ = u"ZV Job Printer", other_ = u"ZV Job Other";
  HANDLE h_ = nullptr;
  std::vector<HANDLE> opened_;
};

TEST_F(SpoolerJobs, BytesGoToTheJobFileAndTheJobStaysReadable) {
  DWORD id = Start(h_, u"Report.docx");
  ASSERT_NE(id, 0u) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(StartPagePrinter(h_));
  ASSERT_TRUE(Write(h_, "%!PS\n", &written));
  EXPECT_EQ(written, 5u);
  ASSERT_TRUE(EndPagePrinter(h_));
  // The explicit length 8 is needed because the text starts with a zero byte: three binary bytes
  // plus the five of "page2". Without it the string would be empty.
  std::string binary("\0\x01\xFFpage2", 8);
  // This write follows EndPagePrinter with no new StartPagePrinter. It must still be accepted, and
  // the EndPagePrinter after it counts as a second page.
  ASSERT_TRUE(Write(h_, binary, &written));
  ASSERT_TRUE(EndPagePrinter(h_));

  // While spooling: level 1 and level 2 describe the job.
  Bytes one = Info(h_, id, 1);
  const auto* j1 = reinterpret_cast<const JOB_INFO_1W*>(one.data());
  EXPECT_EQ(j1->JobId, id);
  EXPECT_EQ(std::u16string(j1->pDocument), u"Report.docx");
  EXPECT_EQ(std::u16string(j1->pPrinterName), printer_);
  EXPECT_EQ(std::u16string(j1->pDatatype), u"RAW");
  EXPECT_EQ(j1->pStatus, nullptr);
  EXPECT_EQ(j1->Status, JOB_STATUS_SPOOLING);
  // Two EndPagePrinter calls make two pages, although StartPagePrinter ran once. PagesPrinted
  // stays 0 until the document ends, then becomes 2.
  EXPECT_EQ(j1->TotalPages, 2u);
  EXPECT_EQ(j1->PagesPrinted, 0u);
  Bytes two = Info(h_, id, 2);
  const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(two.data());
  // 5 bytes of "%!PS\n" plus the 8 binary ones.
  EXPECT_EQ(j2->Size, 13u);
  EXPECT_EQ(std::u16string(j2->pDriverName), u"ZV Job Driver");

  ASSERT_TRUE(EndDocPrinter(h_));
  Bytes expected = {'%', '!', 'P', 'S', '\n', 0, 1, 0xFF, 'p', 'a', 'g', 'e', '2'};
  EXPECT_EQ(zv::spooler::ReadJobBytes(id), expected);
  // Assigning to one replaces the buffer j1 pointed into, so j1 is set again in the same
  // statement.
  j1 = reinterpret_cast<const JOB_INFO_1W*>((one = Info(h_, id, 1)).data());
  EXPECT_EQ(j1->Status & JOB_STATUS_SPOOLING, 0u);
  EXPECT_EQ(j1->PagesPrinted, 2u);
  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(id, &rec));
  EXPECT_TRUE(rec.ended);
  EXPECT_EQ(rec.size, 13u);
}

TEST_F(SpoolerJobs, CallsOutOfOrderFail) {
  // Starts at 7 so that the check for 0 after the loop proves the refused write stored a count.
  // Only the first case touches it.
  DWORD written = 7;
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  } cases[] = {
      {"write without a document", [&] { return Write(h_, "x", &written); }, ERROR_SPL_NO_STARTDOC},
      {"start page without a document", [&] { return StartPagePrinter(h_); }, ERROR_SPL_NO_STARTDOC},
      {"end page without a document", [&] { return EndPagePrinter(h_); }, ERROR_SPL_NO_STARTDOC},
      {"end doc without a document", [&] { return EndDocPrinter(h_); }, ERROR_SPL_NO_STARTDOC},
      {"start on a closed handle", [&] { return static_cast<BOOL>(Start(reinterpret_cast<HANDLE>(0x7), u"d")); },
       ERROR_INVALID_HANDLE},
      {"start at level 2",
       [&] {
         DOC_INFO_1W info{};
         return static_cast<BOOL>(StartDocPrinterW(h_, 2, reinterpret_cast<LPBYTE>(&info)));
       },
       ERROR_INVALID_LEVEL},
      {"unknown job", [&] { return SetJobW(h_, 0x7FFFFFF0, 0, nullptr, JOB_CONTROL_PAUSE); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Clears the code left by the previous case. Several cases expect the same error, so a call
    // that set none could otherwise pass on an old value.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(written, 0u);

  ASSERT_NE(Start(h_, u"first"), 0u);
  EXPECT_EQ(Start(h_, u"second"), 0u);  // one document per handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  // Succeeds only if the refused second start left the first document open.
  ASSERT_TRUE(EndDocPrinter(h_));
}

TEST_F(SpoolerJobs, JobIdsAreUniqueAcrossHandlesAndProcesses) {
  HANDLE second = Open(printer_);
  DWORD a = Start(h_, u"a");
  DWORD b = Start(second, u"b");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  DWORD written;
  // Both documents are open at once and the writes alternate, so bytes sent to the wrong job would
  // show in the files read below.
  ASSERT_TRUE(Write(h_, "AAA", &written));
  ASSERT_TRUE(Write(second, "B", &written));
  EndDocPrinter(h_);
  EndDocPrinter(second);
  EXPECT_EQ(zv::spooler::ReadJobBytes(a), (Bytes{'A', 'A', 'A'}));
  EXPECT_EQ(zv::spooler::ReadJobBytes(b), (Bytes{'B'}));
  // A child process sharing the state folder gets a new id.
  ASSERT_EQ(zvtest::RunSelfInChild("SpoolerJobs.ChildMakesAJob"), 0);
  // The child runs the same fixture, so it has deleted and recreated the printers of the same
  // names by now. From here the parent looks only at job files, which must outlast the deletion of
  // their printer.
  std::set<DWORD> ids;
  // Probes ids 1 to a + 9. With a = 5, b = 6 and a child job 7, the loop covers 1 to 14 and finds
  // all three. More than a few jobs started after a would put the child's id out of reach.
  for (DWORD id = 1; id < a + 10; ++id)
    if (std::filesystem::exists(zv::spooler::JobFilePath(id))) ids.insert(id);
  EXPECT_TRUE(ids.count(a) && ids.count(b));
  // The highest id that has a file must be above both of the parent's, so it belongs to the
  // child's job. Had the child reused an id, the highest would still be a or b.
  EXPECT_GT(*ids.rbegin(), std::max(a, b));
}

TEST_F(SpoolerJobs, ChildMakesAJob) {
  // Without the variable the test is skipped, as it only makes sense inside the parent test, which
  // expects exit code 0 from it.
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by JobIdsAreUniqueAcrossHandlesAndProcesses";
  DWORD id = Start(h_, u"child");
  ASSERT_NE(id, 0u);
  DWORD written;
  ASSERT_TRUE(Write(h_, "C", &written));
  ASSERT_TRUE(EndDocPrinter(h_));
}

TEST_F(SpoolerJobs, PauseResumeAndCancel) {
  DWORD id = Start(h_, u"doc");
  ASSERT_NE(id, 0u);
  // Level 1 read-modify-write with the pause command, as a driver does.
  Bytes info = Info(h_, id, 1);
  ASSERT_TRUE(SetJobW(h_, id, 1, info.data(), JOB_CONTROL_PAUSE));
  // The temporary Bytes lives until the end of the full expression, so reading through the pointer
  // is valid here. Storing the pointer for a later statement would leave it dangling.
  EXPECT_TRUE(reinterpret_cast<const JOB_INFO_1W*>(Info(h_, id, 1).data())->Status & JOB_STATUS_PAUSED);
  DWORD written;
  EXPECT_TRUE(Write(h_, "still taken", &written));  // a paused job still spools
  // Level 0 carries no record, so only the command acts.
  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_FALSE(reinterpret_cast<const JOB_INFO_1W*>(Info(h_, id, 1).data())->Status & JOB_STATUS_PAUSED);

  // Another printer's handle does not reach the job; an unknown command fails.
  EXPECT_FALSE(SetJobW(Open(other_), id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(SetJobW(h_, id, 0, nullptr, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));

  // Pausing first means the cancel is tested on a paused job with its document still open.
  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(Write(h_, "late", &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // The earlier write of "still taken" left 11 here if it worked, so 0 shows that the refused
  // write resets the count.
  EXPECT_EQ(written, 0u);
  DWORD needed;
  // A cancelled job gives ERROR_INVALID_PARAMETER instead of the size, so Info, which expects
  // ERROR_INSUFFICIENT_BUFFER, cannot be used here.
  EXPECT_FALSE(GetJobW(h_, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The file must go at the cancel itself, before EndDocPrinter is called.
  EXPECT_FALSE(std::filesystem::exists(zv::spooler::JobFilePath(id)));
  EXPECT_TRUE(EndDocPrinter(h_));  // ends the (cancelled) document
  zv::spooler::JobRecord rec;
  // GetJobW no longer knows the job, but FindJob must still return its record, marked as deleted.
  ASSERT_TRUE(zv::spooler::FindJob(id, &rec));
  EXPECT_TRUE(rec.status & JOB_STATUS_DELETED);
  EXPECT_NE(Start(h_, u"next"), 0u);  // the handle is free again
  EndDocPrinter(h_);
}

TEST_F(SpoolerJobs, SetJobLevelOneTakesDocumentAndChecksPriority) {
  DWORD id = Start(h_, u"old");
  ASSERT_NE(id, 0u);
  Bytes info = Info(h_, id, 1);
  auto* j = reinterpret_cast<JOB_INFO_1W*>(info.data());
  std::u16string renamed = u"new name";
  // Points the record at a string outside its own buffer, so renamed has to live until SetJobW has
  // returned.
  j->pDocument = renamed.data();
  // Priority 0 is out of range and must refuse the whole call. The same record with 50 then
  // passes, so the priority alone was the cause.
  j->Priority = 0;
  EXPECT_FALSE(SetJobW(h_, id, 1, info.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  j->Priority = 50;
  ASSERT_TRUE(SetJobW(h_, id, 1, info.data(), 0));
  Bytes after = Info(h_, id, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(after.data())->pDocument), renamed);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(after.data())->Priority, 50u);
  EndDocPrinter(h_);
}

TEST_F(SpoolerJobs, ClosingTheHandleLeavesNoOpenDocumentBehind) {
  HANDLE h = Open(printer_);
  ASSERT_NE(Start(h, u"abandoned"), 0u);
  ASSERT_TRUE(ClosePrinter(h));
  // h was the last handle opened, so pop_back removes exactly that one and TearDown does not close
  // it again.
  opened_.pop_back();
  HANDLE again = Open(printer_);
  // If the closed handle's document were still tied to the new handle, this start would return 0,
  // as a second start on one handle does.
  EXPECT_NE(Start(again, u"fresh"), 0u) << GetLastError();
  EndDocPrinter(again);
}

// ---- the job's own DEVMODE ----------------------------------------------------

constexpr SHORT kPortrait = 1, kLandscape = 2;

// A DEVMODE with copies, orientation and a private part of `extra` bytes
// that start with `mark`.
Bytes MakeDevMode(SHORT copies, SHORT orientation, WORD extra, const char* mark) {
  // The private part directly follows the public one in a single zeroed block. dmSize counts only
  // the public part and dmDriverExtra only the private one, so the full length is their sum.
  Bytes b(sizeof(DEVMODEW) + extra, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(b.data());
  dm->dmSpecVersion = 0x401;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = extra;
  dm->dmDriverVersion = 0x0100;
  dm->dmFields = DM_COPIES | DM_ORIENTATION;
  dm->dmCopies = copies;
  dm->dmOrientation = orientation;
  // The mark is cut to the private part. "PRINTER-DEFAULT" in 24 bytes leaves 9 zero bytes after
  // it, and with extra 0 nothing is copied.
  std::memcpy(b.data() + sizeof(DEVMODEW), mark, std::min<size_t>(std::strlen(mark), extra));
  return b;
}

DEVMODEW* AsDevMode(Bytes& b) { return reinterpret_cast<DEVMODEW*>(b.data()); }

// The DEVMODE a JOB_INFO_2W points at, checked to lie within the buffer the
// call filled (whose first `records` bytes are the records); empty when null.
Bytes DevModeOf(const JOB_INFO_2W& info, const Bytes& buffer, size_t records) {
  if (!info.pDevMode) return {};
  const auto* first = reinterpret_cast<const BYTE*>(info.pDevMode);
  const size_t total = size_t{info.pDevMode->dmSize} + info.pDevMode->dmDriverExtra;
  const BYTE* begin = buffer.data();
  // In a listing, records covers the whole array. With three jobs a DEVMODE must start after the
  // third record, even the one that belongs to the first job.
  EXPECT_GE(first, begin + records) << "the DEVMODE comes after the records";
  EXPECT_LE(first + total, begin + buffer.size()) << "the DEVMODE and its private part lie within the buffer";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
  // Returns a copy with the private part, so callers can compare it byte by byte after the buffer
  // is gone.
  return Bytes(first, first + total);
}

// Gives printer_ a default DEVMODE and leaves other_ without one, so tests can tell a job's own
// DEVMODE, the printer's default and none apart.
class SpoolerJobDevModes : public SpoolerJobs {
 protected:
  void SetUp() override {
    SpoolerJobs::SetUp();
    // The default is set through a handle opened with full access. Level 8 is the printer's own
    // default DEVMODE, not a per-user one.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printer_.c_str(), &admin_, &all));
    opened_.push_back(admin_);
    PRINTER_INFO_8W info{AsDevMode(printerDefault_)};
    ASSERT_TRUE(SetPrinterW(admin_, 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  }
  HANDLE OpenWith(Bytes* dm) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, dm ? AsDevMode(*dm) : nullptr, PRINTER_ACCESS_USE};
    EXPECT_TRUE(OpenPrinterW(printer_.c_str(), &h, &defaults)) << GetLastError();
    if (h) opened_.push_back(h);
    return h;
  }
  // The job's DEVMODE through GetJobW level 2, its size query checked.
  Bytes JobDevMode(HANDLE h, DWORD id) {
    Bytes info = Info(h, id, 2);
    if (info.size() < sizeof(JOB_INFO_2W)) return {};
    DWORD needed = 0;
    // A buffer one byte short must be refused with the full size reported again. This catches a
    // call that leaves the DEVMODE or its private part out of its count.
    Bytes small(info.size() - 1);
    EXPECT_FALSE(GetJobW(h, id, 2, small.data(), static_cast<DWORD>(small.size()), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, info.size());
    return DevModeOf(*reinterpret_cast<const JOB_INFO_2W*>(info.data()), info, sizeof(JOB_INFO_2W));
  }
  // Each queued job's id and DEVMODE through EnumJobsW level 2 (jobs of
  // earlier tests on a printer of the same name included).
  std::vector<std::pair<DWORD, Bytes>> EnumeratedDevModes(HANDLE h) {
    // returned starts at 7 so that the 0 expected below proves a failed call writes it.
    DWORD needed = 0, returned = 7;
    // Asks for at most 100 jobs from the start of the queue. Jobs left by earlier tests use up
    // this limit too, so a much longer suite would need a higher one.
    EXPECT_FALSE(EnumJobsW(h, 0, 100, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    // Guards against needed being 0, where needed - 1 would wrap round to a huge size.
    Bytes small(needed ? needed - 1 : 0);
    DWORD again = 0;
    EXPECT_FALSE(EnumJobsW(h, 0, 100, 2, small.data(), static_cast<DWORD>(small.size()), &again, &returned));
    EXPECT_EQ(again, needed);
    Bytes buffer(needed);
    if (!EnumJobsW(h, 0, 100, 2, buffer.data(), needed, &needed, &returned)) {
      ADD_FAILURE() << "EnumJobsW level 2: " << GetLastError();
      return {};
    }
    std::vector<std::pair<DWORD, Bytes>> out;
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
      out.emplace_back(jobs[i].JobId, DevModeOf(jobs[i], buffer, returned * sizeof(JOB_INFO_2W)));
    return out;
  }

  // The part of a listing of those jobs, in the listing's order.
  static std::vector<std::pair<DWORD, Bytes>> Only(const std::vector<std::pair<DWORD, Bytes>>& listed,
                                                   const std::set<DWORD>& ids) {
    std::vector<std::pair<DWORD, Bytes>> out;
    for (const auto& entry : listed)
      if (ids.count(entry.first)) out.push_back(entry);
    return out;
  }

  Bytes printerDefault_ = MakeDevMode(1, kPortrait, 24, "PRINTER-DEFAULT");
  HANDLE admin_ = nullptr;
};

TEST_F(SpoolerJobDevModes, EachJobReportsTheDevModeItStartedWith) {
  // These differ in copies, private length and mark, so a DEVMODE taken from the wrong source
  // cannot compare equal to the expected one.
  Bytes opened = MakeDevMode(3, kLandscape, 40, "OPENED-WITH");
  Bytes reset = MakeDevMode(5, kLandscape, 8, "RESET-TO");
  Bytes longer = MakeDevMode(2, kPortrait, 4000, "A-LONG-PRIVATE-PART");
  // As a pointer value, -1 asks ResetPrinterW for the printer's default, while null means no
  // change.
  LPDEVMODEW back = reinterpret_cast<LPDEVMODEW>(static_cast<intptr_t>(-1));
  struct Case {
    const char* what;
    Bytes* openWith;     // OpenPrinterW's DEVMODE, or none
    bool reset;          // then ResetPrinterW
    LPDEVMODEW resetTo;  // with this DEVMODE
    const Bytes* expected;
  } cases[] = {
      {"a handle without a DEVMODE", nullptr, false, nullptr, &printerDefault_},
      {"a handle opened with one", &opened, false, nullptr, &opened},
      {"a handle reset to one", nullptr, true, AsDevMode(reset), &reset},
      {"a handle opened with one, reset to another", &opened, true, AsDevMode(reset), &reset},
      {"a reset without a DEVMODE keeps the handle's", &opened, true, nullptr, &opened},
      {"a reset back to the printer's default", &opened, true, back, &printerDefault_},
      {"a private part of 4000 bytes", &longer, false, nullptr, &longer},
  };
  // Kept in start order, so index i means the same job in started, in cases and in the listing
  // checked below.
  std::vector<std::pair<DWORD, const Bytes*>> started;
  std::set<DWORD> ids;
  for (const Case& c : cases) {
    // Each case needs its own handle, because its document is left open and a handle takes one
    // document at a time.
    HANDLE h = OpenWith(c.openWith);
    ASSERT_NE(h, nullptr) << c.what;
    if (c.reset) {
      PRINTER_DEFAULTSW defaults{nullptr, c.resetTo, 0};
      ASSERT_TRUE(ResetPrinterW(h, &defaults)) << c.what << ": " << GetLastError();
    }
    const DWORD id = Start(h, u"doc");
    ASSERT_NE(id, 0u) << c.what;
    EXPECT_EQ(JobDevMode(h, id), *c.expected) << c.what;
    started.emplace_back(id, c.expected);
    ids.insert(id);
  }
  // The printer's default changed later leaves the jobs as they were.
  Bytes later = MakeDevMode(9, kLandscape, 24, "CHANGED-LATER");
  PRINTER_INFO_8W info{AsDevMode(later)};
  ASSERT_TRUE(SetPrinterW(admin_, 8, reinterpret_cast<LPBYTE>(&info), 0));
  // The listing goes through h_, which started none of these jobs. Jobs of earlier tests are
  // filtered out, so sizes and positions can be compared directly.
  const auto listed = Only(EnumeratedDevModes(h_), ids);
  ASSERT_EQ(listed.size(), started.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].first, started[i].first) << cases[i].what;
    EXPECT_EQ(listed[i].second, *started[i].second) << cases[i].what;
    EXPECT_EQ(JobDevMode(h_, started[i].first), *started[i].second) << cases[i].what;
  }
  // A job started now has the new default.
  const DWORD next = Start(h_, u"after");
  ASSERT_NE(next, 0u);
  EXPECT_EQ(JobDevMode(h_, next), later);
  // Entry 1 is the handle opened with a DEVMODE of 3 copies in landscape. Its fields are read by
  // name as well, in addition to the byte comparison.
  const Bytes got = JobDevMode(h_, started[1].first);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(got.data())->dmCopies, 3);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(got.data())->dmOrientation, kLandscape);
}

TEST_F(SpoolerJobDevModes, AJobOfAPrinterWithoutAnyDevModeHasNone) {
  // The other printer stores none and its driver has no library to ask.
  HANDLE h = Open(other_);
  const DWORD id = Start(h, u"plain");
  ASSERT_NE(id, 0u);
  // Reads the record directly because JobDevMode also returns empty when the record is too short,
  // which would hide the difference from a null pointer.
  Bytes info = Info(h, id, 2);
  ASSERT_GE(info.size(), sizeof(JOB_INFO_2W));
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDevMode, nullptr);
  const auto listed = Only(EnumeratedDevModes(h), {id});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].second.empty());
}

TEST_F(SpoolerJobDevModes, SetJobLevelTwoReplacesTheDevModeOrChangesNothing) {
  const DWORD id = Start(h_, u"doc");
  ASSERT_NE(id, 0u);
  Bytes info = Info(h_, id, 2);
  auto* j = reinterpret_cast<JOB_INFO_2W*>(info.data());
  Bytes mine = MakeDevMode(4, kLandscape, 12, "SET-BY-JOB");
  j->pDevMode = AsDevMode(mine);
  // The priority changes together with the DEVMODE, so the refused call below has a known value,
  // 30, to leave in place.
  j->Priority = 30;
  ASSERT_TRUE(SetJobW(h_, id, 2, info.data(), 0)) << GetLastError();
  EXPECT_EQ(JobDevMode(h_, id), mine);
  // Not a DEVMODE: refused before anything changes, the priority included.
  Bytes bad = MakeDevMode(6, kPortrait, 0, "");
  // 10 bytes end inside the device name, before the size fields themselves, so this cannot be a
  // DEVMODE.
  AsDevMode(bad)->dmSize = 10;
  Bytes again = Info(h_, id, 2);
  j = reinterpret_cast<JOB_INFO_2W*>(again.data());
  j->pDevMode = AsDevMode(bad);
  j->Priority = 60;
  EXPECT_FALSE(SetJobW(h_, id, 2, again.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(JobDevMode(h_, id), mine);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(Info(h_, id, 2).data())->Priority, 30u);
  // A null DEVMODE keeps the job's.
  j->pDevMode = nullptr;
  // j still points into again, where the priority is 60. The call that was refused now passes with
  // only the DEVMODE pointer changed, and the priority goes from 30 to 60.
  ASSERT_TRUE(SetJobW(h_, id, 2, again.data(), 0));
  EXPECT_EQ(JobDevMode(h_, id), mine);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(Info(h_, id, 2).data())->Priority, 60u);
}

TEST_F(SpoolerJobDevModes, HandleDevModesAreChecked) {
  Bytes bad = MakeDevMode(2, kPortrait, 0, "");
  AsDevMode(bad)->dmSize = sizeof(DEVMODEW) + 2;  // larger than any DEVMODE
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, AsDevMode(bad), PRINTER_ACCESS_USE};
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterW(printer_.c_str(), &h, &defaults));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(h, nullptr);
  Bytes good = MakeDevMode(7, kLandscape, 8, "GOOD");
  h = OpenWith(&good);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(ResetPrinterW(h, &defaults));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // No defaults structure at all is an error, unlike a structure whose DEVMODE is null, which
  // keeps the handle's.
  EXPECT_FALSE(ResetPrinterW(h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A valid handle would accept these defaults, so the bad handle is the only reason left for the
  // refusal.
  PRINTER_DEFAULTSW none{nullptr, nullptr, 0};
  EXPECT_FALSE(ResetPrinterW(reinterpret_cast<HANDLE>(0x7), &none));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  const DWORD id = Start(h, u"doc");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(JobDevMode(h, id), good) << "a refused reset keeps the handle's DEVMODE";
}

// An ANSI DEVMODE whose public part ends at `size` (names, copies,
// orientation, the fields after the form name) with a private part that
// starts with `mark`.
Bytes MakeAnsiDevMode(WORD size, WORD extra, const char* mark) {
  // Room for a full DEVMODEA is made whatever size says, so all the fields can be written first.
  // The final resize cuts the block to size + extra.
  Bytes b(sizeof(DEVMODEA) + extra, 0);
  auto* dm = reinterpret_cast<DEVMODEA*>(b.data());
  // 16 bytes are the 15 of "ZV Job Printer " and the accented letter. The terminator comes from
  // the zeroed block.
  std::memcpy(dm->dmDeviceName, "ZV Job Printer \xC9", 16);
  dm->dmSpecVersion = 0x401;
  dm->dmDriverVersion = 0x0100;
  dm->dmFields = DM_COPIES | DM_ORIENTATION;
  dm->dmCopies = 3;
  dm->dmOrientation = kLandscape;
  dm->dmColor = 2;
  std::memcpy(dm->dmFormName, "A4 \xE9t\xE9", 7);
  dm->dmLogPixels = 96;
  dm->dmNup = 4;
  dm->dmPanningHeight = 7;
  dm->dmSize = size;
  dm->dmDriverExtra = extra;
  // Must come after the fields: when size ends at the form name, the mark overwrites the start of
  // that name, which is where the private part then begins.
  std::memcpy(b.data() + size, mark, std::min<size_t>(std::strlen(mark), extra));
  b.resize(size_t{size} + extra);
  return b;
}

TEST_F(SpoolerJobDevModes, OpenPrinterATakesTheAnsiDevModeInItsWideForm) {
  // The wide form of the whole ANSI DEVMODE, built field by field.
  Bytes whole(sizeof(DEVMODEW) + 12, 0);
  auto* w = AsDevMode(whole);
  std::u16string device = u"ZV Job Printer \u00C9", form = u"A4 \u00E9t\u00E9";
  // 16 characters take 32 bytes in the wide form, and the zeroed buffer ends the string. The byte
  // 0xC9 of the ANSI name is expected as U+00C9.
  std::memcpy(w->dmDeviceName, device.data(), device.size() * 2);
  std::memcpy(w->dmFormName, form.data(), form.size() * 2);
  w->dmSpecVersion = 0x401;
  w->dmDriverVersion = 0x0100;
  w->dmSize = sizeof(DEVMODEW);
  w->dmDriverExtra = 12;
  w->dmFields = DM_COPIES | DM_ORIENTATION;
  w->dmCopies = 3;
  w->dmOrientation = kLandscape;
  w->dmColor = 2;
  w->dmLogPixels = 96;
  w->dmNup = 4;
  w->dmPanningHeight = 7;
  std::memcpy(whole.data() + sizeof(DEVMODEW), "ANSI-PRIVATE", 12);
  // An ANSI DEVMODE that ends before its form name: only the device name grows.
  Bytes shortForm(offsetof(DEVMODEW, dmFormName) + 4, 0);
  std::memcpy(shortForm.data(), whole.data(), offsetof(DEVMODEW, dmFormName));
  AsDevMode(shortForm)->dmSize = offsetof(DEVMODEW, dmFormName);
  AsDevMode(shortForm)->dmDriverExtra = 4;
  std::memcpy(shortForm.data() + offsetof(DEVMODEW, dmFormName), "TINY", 4);
  struct Case {
    const char* what;
    WORD size, extra;
    const char* mark;
    const Bytes* expected;  // null: refused
  } cases[] = {
      {"a whole public part", sizeof(DEVMODEA), 12, "ANSI-PRIVATE", &whole},
      {"no form name", offsetof(DEVMODEA, dmFormName), 4, "TINY", &shortForm},
      {"shorter than the header", offsetof(DEVMODEA, dmFields), 0, "", nullptr},
      {"longer than any DEVMODE", sizeof(DEVMODEA) + 2, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes ansi = MakeAnsiDevMode(c.size, c.extra, c.mark);
    // Gives the refused cases a buffer longer than their stated size, so the size field alone is
    // the reason for the refusal.
    if (!c.expected) ansi.resize(sizeof(DEVMODEA) + 8, 0);
    PRINTER_DEFAULTSA defaults{nullptr, reinterpret_cast<DEVMODEA*>(ansi.data()), PRINTER_ACCESS_USE};
    // Starts as a non-null value, so the null expected after a refusal shows that the call cleared
    // it.
    HANDLE h = reinterpret_cast<HANDLE>(0x5);
    SetLastError(0);
    const BOOL ok = OpenPrinterA("ZV Job Printer", &h, &defaults);
    if (!c.expected) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_TRUE(ok) << GetLastError();
    opened_.push_back(h);
    const DWORD id = Start(h, u"ansi");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(JobDevMode(h, id), *c.expected);
  }
}

TEST_F(SpoolerJobDevModes, AHandlesDatatypeIsTheOneItsJobsStartWith) {
  // Returns a copy, since the record's buffer dies with the call. A null data type becomes
  // "<null>", so it fails the comparison instead of crashing the test.
  const auto datatypeOf = [&](HANDLE h, DWORD id) {
    Bytes info = Info(h, id, 1);
    const auto* j = reinterpret_cast<const JOB_INFO_1W*>(info.data());
    return j->pDatatype ? std::u16string(j->pDatatype) : std::u16string(u"<null>");
  };
  PRINTER_DEFAULTSA ansi{const_cast<LPSTR>("NT EMF 1.008"), nullptr, PRINTER_ACCESS_USE};
  HANDLE a = nullptr;
  ASSERT_TRUE(OpenPrinterA("ZV Job Printer", &a, &ansi));
  opened_.push_back(a);
  PRINTER_DEFAULTSW wide{const_cast<LPWSTR>(u"TEXT"), nullptr, PRINTER_ACCESS_USE};
  HANDLE w = nullptr;
  ASSERT_TRUE(OpenPrinterW(printer_.c_str(), &w, &wide));
  opened_.push_back(w);
  PRINTER_DEFAULTSW empty{const_cast<LPWSTR>(u""), nullptr, PRINTER_ACCESS_USE};
  HANDLE e = nullptr;
  ASSERT_TRUE(OpenPrinterW(printer_.c_str(), &e, &empty));
  opened_.push_back(e);
  const DWORD fromA = Start(a, u"a"), fromW = Start(w, u"w"), plain = Start(e, u"e");
  ASSERT_TRUE(fromA && fromW && plain);
  EXPECT_EQ(datatypeOf(a, fromA), u"NT EMF 1.008");
  EXPECT_EQ(datatypeOf(w, fromW), u"TEXT");
  EXPECT_EQ(datatypeOf(e, plain), u"RAW") << "none of its own: the printer's";
  // a and w start further documents below, and a handle with an open document would refuse them.
  for (HANDLE h : {a, w, e}) ASSERT_TRUE(EndDocPrinter(h));
  // A document's own data type comes first.
  std::u16string name = u"own", raw = u"RAW";
  // The third field names RAW for this document only, and it must win over the "NT EMF 1.008" that
  // handle a was opened with.
  DOC_INFO_1W doc{name.data(), nullptr, raw.data()};
  const DWORD own = StartDocPrinterW(a, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(own, 0u);
  EXPECT_EQ(datatypeOf(a, own), u"RAW");
  ASSERT_TRUE(EndDocPrinter(a));
  // A reset changes it, null keeps it, -1 goes back to the printer's.
  struct Step {
    LPWSTR datatype;
    const char16_t* expected;
  } steps[] = {
      {const_cast<LPWSTR>(u"RAW [FF appended]"), u"RAW [FF appended]"},
      {nullptr, u"RAW [FF appended]"},
      {reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1)), u"RAW"},
  };
  // The steps build on each other: the null step expects the value set by the first one. The last
  // must give RAW, the printer's type, and not the "TEXT" that w was opened with.
  for (const Step& s : steps) {
    PRINTER_DEFAULTSW d{s.datatype, nullptr, 0};
    ASSERT_TRUE(ResetPrinterW(w, &d));
    const DWORD id = Start(w, u"reset");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(datatypeOf(w, id), s.expected);
    ASSERT_TRUE(EndDocPrinter(w));
  }
}

}  // namespace

TEST_F(SpoolerJobs, AnAnsiDocumentStartsWithItsNameAndDatatype) {
  char doc[] = "Calibration", type[] = "raw";
  DOC_INFO_1A info{doc, nullptr, type};
  const DWORD id = StartDocPrinterA(h_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(id, 0u) << GetLastError();
  Bytes one = Info(h_, id, 1);
  const auto* j1 = reinterpret_cast<const JOB_INFO_1W*>(one.data());
  EXPECT_EQ(std::u16string(j1->pDocument), u"Calibration");
  // The lower-case "raw" must come back as given. It differs from the printer's "RAW", so it can
  // only have come from the document.
  EXPECT_EQ(std::u16string(j1->pDatatype), u"raw");
  // Ended first, so that the level is the only reason the next start can fail. An open document
  // would be a second one.
  ASSERT_TRUE(EndDocPrinter(h_));
  // Other levels are refused as by the wide call.
  EXPECT_EQ(StartDocPrinterA(h_, 2, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}
