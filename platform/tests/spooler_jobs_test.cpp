// Print jobs: documents on printer handles, the job file, job information
// and the job commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

class SpoolerJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::spooler::DeletePrinter(printer_);
    zv::spooler::DeletePrinter(other_);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Job Driver", u"ZVJOB.DLL", u"ZVJOB.XML", u"ZVJOBUI.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(printer_, u"ZV Job Driver", u"LPT1:"));
    ASSERT_TRUE(zv::spooler::AddPrinter(other_, u"ZV Job Driver", u"LPT1:"));
    h_ = Open(printer_);
  }
  void TearDown() override {
    for (HANDLE h : opened_) ClosePrinter(h);
    zv::spooler::DeletePrinter(printer_);
    zv::spooler::DeletePrinter(other_);
  }
  HANDLE Open(const std::u16string& name) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
    if (h) opened_.push_back(h);
    return h;
  }
  DWORD Start(HANDLE h, const char16_t* doc) {
    std::u16string name = doc;
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  }
  static BOOL Write(HANDLE h, const std::string& text, DWORD* written) {
    return WritePrinter(h, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), written);
  }
  // GetJobW by the two-call size query.
  Bytes Info(HANDLE h, DWORD id, DWORD level) {
    DWORD needed = 0;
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
  ASSERT_TRUE(Write(h_, "%!PS\n", &written));
  EXPECT_EQ(written, 5u);
  ASSERT_TRUE(EndPagePrinter(h_));
  std::string binary("\0\x01\xFFpage2", 8);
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
  EXPECT_EQ(j1->TotalPages, 2u);
  EXPECT_EQ(j1->PagesPrinted, 0u);
  Bytes two = Info(h_, id, 2);
  const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(two.data());
  EXPECT_EQ(j2->Size, 13u);
  EXPECT_EQ(std::u16string(j2->pDriverName), u"ZV Job Driver");

  ASSERT_TRUE(EndDocPrinter(h_));
  Bytes expected = {'%', '!', 'P', 'S', '\n', 0, 1, 0xFF, 'p', 'a', 'g', 'e', '2'};
  EXPECT_EQ(zv::spooler::ReadJobBytes(id), expected);
  j1 = reinterpret_cast<const JOB_INFO_1W*>((one = Info(h_, id, 1)).data());
  EXPECT_EQ(j1->Status & JOB_STATUS_SPOOLING, 0u);
  EXPECT_EQ(j1->PagesPrinted, 2u);
  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(id, &rec));
  EXPECT_TRUE(rec.ended);
  EXPECT_EQ(rec.size, 13u);
}

TEST_F(SpoolerJobs, CallsOutOfOrderFail) {
  DWORD written = 7;
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  } cases[] = {
      {"write without a document", [&] { return Write(h_, "x", &written); }, ERROR_SPL_NO_STARTDOC},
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
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(written, 0u);

  ASSERT_NE(Start(h_, u"first"), 0u);
  EXPECT_EQ(Start(h_, u"second"), 0u);  // one document per handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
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
  ASSERT_TRUE(Write(h_, "AAA", &written));
  ASSERT_TRUE(Write(second, "B", &written));
  EndDocPrinter(h_);
  EndDocPrinter(second);
  EXPECT_EQ(zv::spooler::ReadJobBytes(a), (Bytes{'A', 'A', 'A'}));
  EXPECT_EQ(zv::spooler::ReadJobBytes(b), (Bytes{'B'}));
  // A child process sharing the state folder gets a new id.
  ASSERT_EQ(zvtest::RunSelfInChild("SpoolerJobs.ChildMakesAJob"), 0);
  std::set<DWORD> ids;
  for (DWORD id = 1; id < a + 10; ++id)
    if (std::filesystem::exists(zv::spooler::JobFilePath(id))) ids.insert(id);
  EXPECT_TRUE(ids.count(a) && ids.count(b));
  EXPECT_GT(*ids.rbegin(), std::max(a, b));
}

TEST_F(SpoolerJobs, ChildMakesAJob) {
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
  EXPECT_TRUE(reinterpret_cast<const JOB_INFO_1W*>(Info(h_, id, 1).data())->Status & JOB_STATUS_PAUSED);
  DWORD written;
  EXPECT_TRUE(Write(h_, "still taken", &written));  // a paused job still spools
  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_FALSE(reinterpret_cast<const JOB_INFO_1W*>(Info(h_, id, 1).data())->Status & JOB_STATUS_PAUSED);

  // Another printer's handle does not reach the job; an unknown command fails.
  EXPECT_FALSE(SetJobW(Open(other_), id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(SetJobW(h_, id, 0, nullptr, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));

  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(Write(h_, "late", &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(written, 0u);
  DWORD needed;
  EXPECT_FALSE(GetJobW(h_, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(std::filesystem::exists(zv::spooler::JobFilePath(id)));
  EXPECT_TRUE(EndDocPrinter(h_));  // ends the (cancelled) document
  zv::spooler::JobRecord rec;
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
  j->pDocument = renamed.data();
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
  opened_.pop_back();
  HANDLE again = Open(printer_);
  EXPECT_NE(Start(again, u"fresh"), 0u) << GetLastError();
  EndDocPrinter(again);
}

}  // namespace
