// The job path against the simulator: the bracket as the printer received
// it, EndDocPort by port kind, and the job list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "port_fixture.h"

namespace {

using namespace monitor_test;

// Calls the module's port functions directly on a port opened by the shared fixture and compares
// three views of the result: the bytes the simulated printer received, the spooler's job record
// and the module's own job list. Settings are written to the registry or printer data before the
// document starts, then StartDoc, Write and PJLMonEndDocPort run in that order. The sequence below
// separates the parts of each expected stream.
const std::string UEL = "\x1b%-12345X";

class JobPath : public PortTest {};

TEST_F(JobPath, JobStreamsAsThePrinterReceivedThem) {
  struct Case {
    const char* name;
    DWORD statusMode;
    DWORD ownJob;
    std::string header;  // after UEL "@PJL\r\n"
    std::string trailer;
  };
  // The lines a StatusMode of 0 produces; the first case expects them after its JOB line.
  const std::string defaultLines =
      "@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=OFF\r\n@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS TIMED=0\r\n";
  // In the third case the high word of StatusMode is the TIMED value: 30 << 16 gives TIMED=30. The
  // value 85 asks for no USTATUS lines at all, and without OwnJob there is no trailer.
  const Case cases[] = {
      {"MSJOB 12", 0, 1, "@PJL JOB NAME = \"MSJOB 12\"\r\n" + defaultLines + UEL,
       UEL + "@PJL EOJ NAME = \"MSJOB 12\"\r\n" + UEL},
      {"StatusMode 85", 85, 0, UEL, ""},
      {"TIMED 30", (30u << 16) | 0xC0, 0,
       "@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=OFF\r\n@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS TIMED=30\r\n" + UEL,
       ""},
  };
  Open(u"IP_127.0.0.1");
  SetPrinterDword(u"Watchdog", 0);
  size_t from = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The port stays open across the cases, so the new values must take effect with the next
    // document.
    SetDword(u"StatusMode", c.statusMode);
    SetPrinterDword(u"OwnJob", c.ownJob);
    SetPrinterDword(u"DelayEnd", 0);
    ASSERT_TRUE(StartDoc(12, u"Report"));
    ASSERT_TRUE(Write("PAGE ONE\f"));
    ASSERT_TRUE(PJLMonEndDocPort(handle_));
    std::string expected = UEL + "@PJL\r\n" + c.header + "PAGE ONE\f" + c.trailer;
    std::string got;
    // Bytes can still be on their way when EndDocPort returns; this waits up to five seconds.
    for (int i = 0; i < 500; ++i) {
      got = device_->ReceivedLast();
      if (got.find(expected, from) != std::string::npos) break;
      ::usleep(10000);
    }
    // Looks for the start alone, so that after a timeout the comparison below shows where the
    // stream differs.
    size_t at = got.find(UEL + "@PJL\r\n", from);
    ASSERT_NE(at, std::string::npos) << got;
    // The job's bytes, whole and in order, from its first UEL.
    EXPECT_EQ(got.substr(at, expected.size()), expected);
    // Every job begins with the same bytes, so the next search has to start behind this one.
    from = at + expected.size();
  }
}

TEST_F(JobPath, EndDocPortByPortKind) {
  struct Case {
    std::u16string port;
    bool sentToPrinter;  // and retired at once
  };
  const Case cases[] = {{u"USB001", true}, {u"IP_127.0.0.1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
    Open(c.port);
    // Even with DelayEnd set, the USB job is retired within EndDocPort, while the IP job stays
    // queued and listed.
    SetPrinterDword(u"DelayEnd", 1);
    SetPrinterDword(u"OwnJob", 0);
    DWORD id = SpoolJob(u"Letter");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(StartDoc(id, u"Letter"));
    ASSERT_TRUE(Write("DATA\f"));
    ASSERT_TRUE(PJLMonEndDocPort(handle_));
    zv::spooler::JobRecord job;
    ASSERT_TRUE(zv::spooler::FindJob(id, &job));
    EXPECT_EQ(job.sentToPrinter, c.sentToPrinter);
    EXPECT_EQ(job.queued, !c.sentToPrinter);
    EXPECT_EQ(ini_->pJobList.load() == nullptr, c.sentToPrinter);
    PJLMonClosePort(handle_);
    // The handle is dead after the close and must not be used again; the next case opens its own.
    handle_ = nullptr;
    device_->Stop();
    zv::spooler::DeletePrinter(printer_);
  }
}

TEST_F(JobPath, StartDocPortRefusals) {
  Open(u"IP_127.0.0.1");
  DOC_INFO_1W doc{};
  doc.pDocName = const_cast<LPWSTR>(u"x");
  // Level 2 is refused, as the document info passed is of level 1.
  EXPECT_FALSE(PJLMonStartDocPort(handle_, printer_.data(), 5, 2, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(PJLMonStartDocPort(reinterpret_cast<HANDLE>(0x1234), printer_.data(), 5, 1,
                                  reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The port I/O lock was given back: another start goes through.
  ASSERT_TRUE(StartDoc(6, u"first"));
  // Document 6 is still open, so a second start is turned away as busy instead of waiting.
  EXPECT_FALSE(StartDoc(7, u"overlapping"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  ASSERT_TRUE(PJLMonEndDocPort(handle_));
  // The utility session's own document lists no job and holds the port.
  SetPrinterDword(u"DelayEnd", 0);
  ASSERT_TRUE(StartDoc(kUtilityJobId, u"Utility Access"));
  EXPECT_EQ(ini_->pJobList.load(), nullptr);
  // A wait of zero only samples the event: a timeout means it is not signalled, that is, the port
  // is held.
  EXPECT_EQ(WaitForSingleObject(ini_->hPortLockEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(PJLMonEndDocPort(handle_));
}

TEST_F(JobPath, RemoveJobsRetiresTheOldestOfAnIdAndAllOlder) {
  Open(u"IP_127.0.0.1");
  auto ids = [&] {
    std::vector<DWORD> v;
    for (IniJob* j = ini_->pJobList.load(); j; j = j->pNext) v.push_back(j->JobId);
    return v;
  };
  for (DWORD id : {1u, 2u, 3u, 2u, 4u}) ListJob(id);  // newest first: 4 2 3 2 1
  // The older of the two 2s is the fourth entry; it goes together with 1, and the newer 2 stays.
  RemoveJobs(ini_, 2);
  EXPECT_EQ(ids(), (std::vector<DWORD>{4, 2, 3}));
  // Job 4 is the newest, so everything goes with it.
  RemoveJobs(ini_, 4);
  EXPECT_TRUE(ids().empty());
  ListJob(9);
  // No listed job has this id; it is the value that clears the whole list.
  RemoveJobs(ini_, 0xFFFFFFFFu);
  EXPECT_TRUE(ids().empty());
}

}  // namespace
