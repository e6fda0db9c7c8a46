// Replies applied to a port: parser result, consumed bytes, the port status
// reported to the spooler with its severity, memory sizes and job ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "port_fixture.h"

namespace {

using namespace monitor_test;

class StatusParser : public PortTest {
 protected:
  DWORD Parse(const std::string& text, DWORD* consumed) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return ParsePjlReply(ini_, buffer.data(), consumed);
  }
};

const std::string FF = "\f";

std::string Device(int code) {
  return "@PJL USTATUS DEVICE\r\nCODE=" + std::to_string(code) + "\r\nDISPLAY=\"X\"\r\nONLINE=TRUE\r\n" + FF;
}

TEST_F(StatusParser, RepliesSetThePortStatus) {
  Open(u"IP_127.0.0.1");
  StopStatusThread();
  struct Case {
    const char* name;
    std::string text;
    DWORD result;
    DWORD consumed;  // 0xFFFFFFFF: all
    DWORD status;
    DWORD severity;
    bool deviceError;
    bool statusCode;  // "StatusCode" written with the code
  };
  const std::string infoStatus = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n";
  constexpr DWORD kAll = 0xFFFFFFFFu;
  const Case cases[] = {
      {"jam", Device(40022), 0, kAll, PORT_STATUS_PAPER_JAM, PORT_STATUS_TYPE_ERROR, true, false},
      {"info status ready", infoStatus + FF, 0, kAll, 0, PORT_STATUS_TYPE_WARNING, false, false},
      {"door open", Device(40021), 0, kAll, PORT_STATUS_DOOR_OPEN, PORT_STATUS_TYPE_ERROR, true, false},
      {"one more line: nothing applied", infoStatus + "X=1\r\n" + FF, STATUS_ATPJL_NOT_FOUND, kAll,
       PORT_STATUS_DOOR_OPEN, PORT_STATUS_TYPE_ERROR, true, false},
      // Replies without a status code say nothing of the printer's
      // condition: the door stays shown as open.
      {"ustatus page keeps the status", "@PJL USTATUS PAGE\r\n1\r\n" + FF, 0, kAll, PORT_STATUS_DOOR_OPEN,
       PORT_STATUS_TYPE_ERROR, true, false},
      {"info id keeps the status", "@PJL INFO ID\r\n\"Q 4000\"\r\n" + FF, 0, kAll, PORT_STATUS_DOOR_OPEN,
       PORT_STATUS_TYPE_ERROR, true, false},
      {"echo keeps the status", "@PJL ECHO 1234\r\n" + FF, 0, kAll, PORT_STATUS_DOOR_OPEN, PORT_STATUS_TYPE_ERROR,
       true, false},
      {"memory keeps the status", "@PJL INFO MEMORY\r\nTOTAL=8388608\r\nLARGEST=4194304\r\n" + FF, 0, kAll,
       PORT_STATUS_DOOR_OPEN, PORT_STATUS_TYPE_ERROR, true, false},
      {"warming up", Device(10003), 0, kAll, PORT_STATUS_WARMING_UP, PORT_STATUS_TYPE_WARNING, false, false},
      {"power save", Device(35078), 0, kAll, PORT_STATUS_POWER_SAVE, PORT_STATUS_TYPE_WARNING, false, false},
      {"out of memory", Device(30016), 0, kAll, PORT_STATUS_OUT_OF_MEMORY, PORT_STATUS_TYPE_WARNING, false, false},
      {"paper out tray 2", Device(11205), 0, kAll, PORT_STATUS_PAPER_OUT, PORT_STATUS_TYPE_ERROR, true, true},
      {"paper out 41203", Device(41203), 0, kAll, PORT_STATUS_PAPER_OUT, PORT_STATUS_TYPE_ERROR, true, true},
      {"11101 none", Device(11101), 0, kAll, 0, 0, true, true},
      {"41101 intervention", Device(41101), 0, kAll, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_ERROR, true,
       true},
      {"40500 intervention", Device(40500), 0, kAll, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_ERROR, true,
       true},
      {"40000 none", Device(40000), 0, kAll, 0, 0, true, true},
      {"10004 none", Device(10004), 0, kAll, 0, 0, true, true},
      {"reply cut in its code", "@PJL INFO STATUS\r\nCODE=100", STATUS_END_OF_STRING, 0, 0, 0, true, false},
      {"complete reply then cut one", Device(40079) + "@PJL INFO STATUS\r\nCODE=100", STATUS_END_OF_STRING,
       static_cast<DWORD>(Device(40079).size()), PORT_STATUS_OFFLINE, PORT_STATUS_TYPE_ERROR, true, false},
      {"empty text", "", 0, 0, PORT_STATUS_OFFLINE, PORT_STATUS_TYPE_ERROR, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteValue(u"StatusCode");
    zv::spooler::PortStatus before = zv::spooler::GetPortStatus(port_);
    DWORD consumed = 12345;
    DWORD result = Parse(c.text, &consumed);
    EXPECT_EQ(result, c.result) << PjlResultName(result);
    EXPECT_EQ(consumed, c.consumed == kAll ? c.text.size() : c.consumed);
    EXPECT_EQ(ini_->dwDeviceStatus.load(), c.status);
    zv::spooler::PortStatus after = zv::spooler::GetPortStatus(port_);
    EXPECT_EQ(after.status, c.status);
    if (after.changes != before.changes) {
      EXPECT_EQ(after.severity, c.severity);
    }
    EXPECT_EQ(HasPortFlags(ini_, PP_DEVICE_ERROR), c.deviceError);
    DWORD code = 0;
    EXPECT_EQ(GetDword(u"StatusCode", &code), c.statusCode);
  }
}

TEST_F(StatusParser, RawReplyTextAndChangeCountArePublished) {
  Open(u"IP_127.0.0.1");
  StopStatusThread();
  DWORD consumed = 0;
  DeleteValue(u"StatusChange");
  Parse(Device(10001), &consumed);
  DWORD change = 0;
  ASSERT_TRUE(GetDword(u"StatusChange", &change));
  EXPECT_EQ(change, 1u);
  SetDword(u"StatusChange", 0xFFFFFFFFu);
  Parse(Device(10001), &consumed);
  ASSERT_TRUE(GetDword(u"StatusChange", &change));
  EXPECT_EQ(change, 1u);  // the sum 0 becomes 1
  // No registry value for an empty text.
  SetDword(u"StatusChange", 7);
  Parse("", &consumed);
  ASSERT_TRUE(GetDword(u"StatusChange", &change));
  EXPECT_EQ(change, 7u);
}

TEST_F(StatusParser, MemoryRepliesAndJobEnd) {
  Open(u"IP_127.0.0.1");
  DWORD consumed = 0;
  Parse("@PJL INFO MEMORY\r\nTOTAL=8388608\r\nLARGEST=4194304\r\n" + FF, &consumed);
  EXPECT_EQ(ini_->dwAvailableMemory.load(), 8388608u);
  Parse("@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\n\tINTRAY1 MP\r\nMEMORY = 16\r\n" + FF, &consumed);
  EXPECT_EQ(ini_->dwInstalledMemory.load(), 16u);

  // "OwnJob" and "DelayEnd" on: the end of job 12 retires it and all older.
  SetPrinterDword(u"OwnJob", 1);
  SetPrinterDword(u"DelayEnd", 1);
  SetPrinterDword(u"Watchdog", 0);
  for (DWORD id : {10u, 12u, 13u}) {
    ASSERT_TRUE(StartDoc(id, u"doc"));
    ASSERT_TRUE(Write("x\f"));
    ASSERT_TRUE(PJLMonEndDocPort(handle_));
  }
  // The next start retires the ended jobs before it: list them again, with
  // the status thread ended so that only this reply is applied.
  StopStatusThread();
  RemoveJobs(ini_, 0xFFFFFFFFu);
  for (DWORD id : {10u, 12u, 13u}) ListJob(id);
  Parse("@PJL USTATUS JOB\r\nEND\r\nNAME=\"MSJOB 12\"\r\nPAGES=1\r\n" + FF, &consumed);
  ASSERT_NE(ini_->pJobList.load(), nullptr);
  EXPECT_EQ(ini_->pJobList.load()->JobId, 13u);
  EXPECT_EQ(ini_->pJobList.load()->pNext, nullptr);
}

// The watchdog: after the end of a job the port's status is cleared and its
// document ended once the "Watchdog" time has passed; a printer condition
// moves the deadline.
TEST_F(StatusParser, WatchdogMovedByACondition) {
  zv::clock::ScopedSpeed fast(20);
  Open(u"IP_127.0.0.1");
  SetPrinterDword(u"OwnJob", 1);
  SetPrinterDword(u"DelayEnd", 1);
  SetPrinterDword(u"Watchdog", 60000);
  // The page takes its time (half a platform minute): the printer is silent
  // from the job's data to its end-of-job reply, which must still be read.
  device_->SetPageTime(std::chrono::milliseconds(1500));
  ASSERT_TRUE(StartDoc(21, u"doc"));
  ASSERT_TRUE(Write("x\f"));
  ASSERT_TRUE(PJLMonEndDocPort(handle_));
  // The printer reports the end itself; wait for the watchdog to run.
  for (int i = 0; i < 2000 && !HasPortFlags(ini_, PP_WATCHDOG); ++i) ::usleep(5000);
  ASSERT_TRUE(HasPortFlags(ini_, PP_WATCHDOG));
  DWORD firstDeadline = g_dwWatchdogDeadline.load();
  device_->Set(pjl_device::Condition::kJam);
  // While jammed the deadline moves 1000 ms per second of condition.
  for (int i = 0; i < 2000 && g_dwWatchdogDeadline.load() == firstDeadline; ++i) ::usleep(5000);
  EXPECT_TRUE(TickAfter(g_dwWatchdogDeadline.load(), firstDeadline));
  EXPECT_TRUE(HasPortFlags(ini_, PP_WATCHDOG));
  device_->Clear(pjl_device::Condition::kJam);
  for (int i = 0; i < 6000 && HasPortFlags(ini_, PP_WATCHDOG); ++i) ::usleep(5000);
  EXPECT_FALSE(HasPortFlags(ini_, PP_WATCHDOG));
  EXPECT_EQ(ini_->dwPortRefCount, 0);
  EXPECT_EQ(ini_->pJobList.load(), nullptr);
}

// The watchdog retires ended jobs only: a job whose data are still being
// sent when it runs (the next job started right after an end of job) stays.
TEST_F(StatusParser, WatchdogLeavesAJobBeingSent) {
  zv::clock::ScopedSpeed fast(20);
  Open(u"IP_127.0.0.1");
  SetPrinterDword(u"OwnJob", 1);
  SetPrinterDword(u"DelayEnd", 1);
  ASSERT_TRUE(StartDoc(41, u"doc"));
  ASSERT_TRUE(Write("x\f"));
  g_dwWatchdogDeadline = GetTickCount() + 60000;
  SetPortFlags(ini_, PP_RUN_THREAD | PP_WATCHDOG);
  // A few rounds of the status thread (a second of platform time each).
  ::usleep(300000);
  ASSERT_NE(ini_->pJobList.load(), nullptr);
  EXPECT_EQ(ini_->pJobList.load()->JobId, 41u);
  ASSERT_TRUE(PJLMonEndDocPort(handle_));
  for (int i = 0; i < 2000 && ini_->pJobList.load(); ++i) ::usleep(5000);
  EXPECT_EQ(ini_->pJobList.load(), nullptr);
}

}  // namespace
