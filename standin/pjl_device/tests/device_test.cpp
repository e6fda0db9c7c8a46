/*
 * Starts a Device inside the test process, sends it print streams through Client connections and
 * compares the replies with exact bytes. Conditions such as a jam come from direct calls, text
 * commands, scripts or seeded faults, and what the device recorded is read back through Jobs,
 * Status and Received. Replies arrive asynchronously, so tests first wait for an ECHO reply, a
 * number of jobs or a closed connection before they look at state. Silence is tested by reading
 * for a fixed time and expecting an empty string.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client.h"
#include "pjl_device/device.h"
#include "pjl_device/stream.h"

namespace pjl_device {
namespace {

using namespace std::chrono_literals;
using testing::AskControl;
using testing::Client;

// ESC followed by %-12345X, the sequence that leaves the current printer language and returns to
// PJL. The hex escape ends at the percent sign. Where an E follows ESC, the literals below are
// split in two, because E is itself a hex digit and would be read into the escape.
const std::string U = "\x1b%-12345X";

// Gives each TEST_F a freshly started device, so conditions, job numbers and connection numbers
// begin anew. Tests that need other options build their own Device under plain TEST.
class DeviceTest : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE needs that. A failed start is a fatal failure inside SetUp,
  // and googletest then skips the test body, so the bodies can use dev_ without checking it.
  void StartWith(DeviceOptions o) {
    dev_ = std::make_unique<Device>(std::move(o));
    std::string error;
    ASSERT_TRUE(dev_->Start(&error)) << error;
  }
  void SetUp() override {
    DeviceOptions o;
    // At 5 ms a page, a four-page job prints in about 20 ms, and a silent wait of 150 ms spans
    // some 30 page times.
    o.page_time = 5ms;
    StartWith(o);
  }
  std::unique_ptr<Device> dev_;
};

// The numbers in brackets count the indented lines below them: 3 input trays, 1 output tray, 3
// languages, 4 status kinds. A change to one list must change its number too. The form feed at the
// end closes the reply, as it does for the other full replies expected here.
const char* const kConfig =
    "@PJL INFO CONFIG\r\nIN TRAYS [3 ENUMERATED]\r\n\tINTRAY1 MP\r\n\tINTRAY2 PC\r\n\tINTRAY3 LC\r\n"
    "OUT TRAYS [1 ENUMERATED]\r\n\tNORMAL FACEDOWN\r\nLANGUAGES [3 ENUMERATED]\r\n\tPCL\r\n\tPCLXL\r\n"
    "\tPOSTSCRIPT\r\nUSTATUS [4 ENUMERATED]\r\n\tDEVICE\r\n\tJOB\r\n\tPAGE\r\n\tTIMED\r\n"
    "MEMORY=134217728\r\nDISPLAY LINES=2\r\nDISPLAY CHARACTER SIZE=16\r\n\f";

// Runs a table of requests against one device, with a new connection for each row. Whole strings
// are compared, so a changed line ending, field order or terminator fails the row.
TEST_F(DeviceTest, AnswersEachRequestByteForByte) {
  struct Case {
    const char* what;
    std::vector<std::string> commands;  // device commands first
    std::string request;
    // Number of replies that end in a form feed within expected. The job with two pages gives 3:
    // one for each page and one for the end of the job. It gets no START reply because its JOB
    // line comes before JOB=ON; the row after it has them the other way round and does get one.
    size_t replies;
    std::string expected;
  };
  // In the paper-out code the tray number is the third digit: tray 3 gives 41302 here, and tray 2
  // gives 41202 in the command test further down. LF alone ends a request line as well as CR LF,
  // but the replies use CR LF either way.
  const std::vector<Case> cases = {
      {"status ready", {}, U + "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f"},
      {"status jam", {"jam"}, "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=40022\r\nDISPLAY=\"PAPER JAM\"\r\nONLINE=TRUE\r\n\f"},
      {"status door open", {"door-open"}, "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=40021\r\nDISPLAY=\"CLOSE DOOR\"\r\nONLINE=TRUE\r\n\f"},
      {"status paper out in tray 3", {"paper-out 3"}, "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=41302\r\nDISPLAY=\"LOAD TRAY 3\"\r\nONLINE=TRUE\r\n\f"},
      {"status toner low", {"toner-low"}, "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=10006\r\nDISPLAY=\"TONER LOW\"\r\nONLINE=TRUE\r\n\f"},
      {"status warming up", {"warming-up"}, "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=10003\r\nDISPLAY=\"WARMING UP\"\r\nONLINE=TRUE\r\n\f"},
      {"an error shows before a warning", {"toner-low", "jam"}, "@PJL INFO STATUS\r\n", 1,
       "@PJL INFO STATUS\r\nCODE=40022\r\nDISPLAY=\"PAPER JAM\"\r\nONLINE=TRUE\r\n\f"},
      {"memory", {}, "@PJL INFO MEMORY\r\n", 1, "@PJL INFO MEMORY\r\nTOTAL=100663296\r\nLARGEST=50331648\r\n\f"},
      {"config", {}, "@PJL INFO CONFIG\r\n", 1, kConfig},
      {"id", {}, "@PJL INFO ID\r\n", 1, "@PJL INFO ID\r\n\"Morvade ZV-C4535\"\r\n\f"},
      {"unknown info", {}, "@PJL INFO FILESYS\r\n", 1, "@PJL INFO FILESYS\r\n?\r\n\f"},
      {"inquire tray size", {}, "@PJL INQUIRE INTRAY2SIZE\r\n", 1, "@PJL INQUIRE INTRAY2SIZE\r\nLETTER\r\n\f"},
      {"inquire a set value", {}, "@PJL SET COPIES=3\r\n@PJL INQUIRE COPIES\r\n", 1, "@PJL INQUIRE COPIES\r\n3\r\n\f"},
      {"echo", {}, "@PJL ECHO MSSYNC 5\r\n", 1, "@PJL ECHO MSSYNC 5\r\n\f"},
      {"requests in a row, LF only", {}, "@PJL ECHO A\n@PJL INFO MEMORY\n", 2,
       "@PJL ECHO A\r\n\f@PJL INFO MEMORY\r\nTOTAL=100663296\r\nLARGEST=50331648\r\n\f"},
      {"memory probe of the monitor", {},
       "\x1b" "E" + U + "@PJL INFO CONFIG\r\n@PJL INFO MEMORY\r\n@PJL INFO STATUS\r\n", 3,
       std::string(kConfig) + "@PJL INFO MEMORY\r\nTOTAL=100663296\r\nLARGEST=50331648\r\n\f" +
           "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f"},
      {"job, pages and end", {},
       U + "@PJL\r\n@PJL JOB NAME = \"MSJOB 12\"\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n" + U +
           "page one\fpage two\f" + U + "@PJL EOJ NAME = \"MSJOB 12\"\r\n" + U,
       3,
       "@PJL USTATUS PAGE\r\n1\r\n\f"
       "@PJL USTATUS PAGE\r\n2\r\n\f@PJL USTATUS JOB\r\nEND\r\nNAME=\"MSJOB 12\"\r\nPAGES=2\r\n\f"},
      {"job start once JOB=ON came first", {},
       U + "@PJL USTATUS JOB=ON\r\n@PJL JOB NAME=\"a b\"\r\n" + U + "x" + U + "@PJL EOJ\r\n" + U, 2,
       "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"a b\"\r\n\f@PJL USTATUS JOB\r\nEND\r\nNAME=\"a b\"\r\nPAGES=0\r\n\f"},
      {"job status off", {}, U + "@PJL JOB NAME = \"MSJOB 3\"\r\n" + U + "x\f" + U + "@PJL EOJ\r\n" + U + "@PJL ECHO done\r\n",
       1, "@PJL ECHO done\r\n\f"},
      {"status change while DEVICE=ON", {}, "@PJL USTATUS DEVICE=ON\r\n@PJL ECHO on\r\n", 1, "@PJL ECHO on\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share the device, so a condition left by one row would show in the next: the jam
    // would still be reported where READY or LOAD TRAY 3 is expected.
    dev_->ClearAll();
    // Conditions are set before the connection opens, so the first request already sees them. With
    // toner-low set first and jam second the answer is still 40022, the error.
    for (const std::string& cmd : c.commands) ASSERT_EQ(dev_->Command(cmd), "ok");
    Client client(dev_->data_port());
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.Send(c.request));
    EXPECT_EQ(client.ReadReplies(c.replies), c.expected);
    // Nothing more comes.
    EXPECT_EQ(client.ReadFor(30ms), "");
  }
}

// With DEVICE=ON the device reports by itself, but just when the condition it displays changes,
// not whenever one is set or cleared.
TEST_F(DeviceTest, ReportsConditionsOnChangeAndTimed) {
  Client client(dev_->data_port());
  // The ECHO works as a barrier. Lines are handled in order, so once its reply is back the USTATUS
  // line before it is in force and the next Set cannot overtake it.
  ASSERT_TRUE(client.Send("@PJL USTATUS DEVICE=ON\r\n@PJL ECHO x\r\n"));
  ASSERT_EQ(client.ReadReplies(1), "@PJL ECHO x\r\n\f");
  dev_->Set(Condition::kJam);
  EXPECT_EQ(client.ReadReplies(1),
            "@PJL USTATUS DEVICE\r\nCODE=40022\r\nDISPLAY=\"PAPER JAM\"\r\nONLINE=TRUE\r\n\f");
  dev_->Set(Condition::kTonerLow);  // the jam still shows: no change
  dev_->Clear(Condition::kJam);
  // The next reply must be TONER LOW. Had setting toner-low under the jam sent a report, that
  // report would be read here first and the comparison would fail.
  EXPECT_EQ(client.ReadReplies(1),
            "@PJL USTATUS DEVICE\r\nCODE=10006\r\nDISPLAY=\"TONER LOW\"\r\nONLINE=TRUE\r\n\f");
  ASSERT_TRUE(client.Send("@PJL USTATUS DEVICE=OFF\r\n@PJL ECHO y\r\n"));
  ASSERT_EQ(client.ReadReplies(1), "@PJL ECHO y\r\n\f");
  // This takes the display from TONER LOW back to READY, a change that would be reported if DEVICE
  // were still on. The silence that follows therefore proves the OFF.
  dev_->ClearAll();
  EXPECT_EQ(client.ReadFor(50ms), "");
}

TEST(DeviceTimed, SendsTimedStatusAtTheScaledInterval) {
  DeviceOptions o;
  o.timed_scale = 0.01;  // TIMED=30 every 0.3 s
  Device dev(o);
  ASSERT_TRUE(dev.Start());
  Client client(dev.data_port());
  ASSERT_TRUE(client.Send("@PJL USTATUS TIMED=30\r\n"));
  // The clock starts after Send, so part of the first interval may already have passed. Two
  // reports take about 600 ms, and the bound of 500 ms leaves room for that while still failing if
  // the reports come in a burst.
  auto t0 = std::chrono::steady_clock::now();
  const std::string timed = "@PJL USTATUS TIMED\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f";
  EXPECT_EQ(client.ReadReplies(2, 3s), timed + timed);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 500ms);
  ASSERT_TRUE(client.Send("@PJL USTATUS TIMED=0\r\n"));
  // Drains a report that was sent before the device read TIMED=0. The silent wait after it is 400
  // ms, longer than the 300 ms interval, so a timer still running would show up.
  client.ReadFor(350ms);
  EXPECT_EQ(client.ReadFor(400ms), "");
}

TEST_F(DeviceTest, GarblesAndCutsRepliesOnCommand) {
  const std::string status = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f";
  Client client(dev_->data_port());
  // Both faults are armed with a count of 1 and each spoils one reply. The connection stays open,
  // and the last request gets the full reply again.
  dev_->CutReplies(1);
  ASSERT_TRUE(client.Send("@PJL INFO STATUS\r\n"));
  // The status reply has 61 bytes, so half is 30 and the cut falls right after the CODE line. No
  // form feed arrives, so the test reads for a fixed time instead of waiting for a complete reply.
  EXPECT_EQ(client.ReadFor(500ms), status.substr(0, status.size() / 2));
  dev_->GarbleReplies(1);
  ASSERT_TRUE(client.Send("@PJL INFO STATUS\r\n"));
  std::string garbled = client.ReadReplies(1);
  // Garbling changes bytes but keeps the length.
  EXPECT_EQ(garbled.size(), status.size());
  EXPECT_NE(garbled, status);
  ASSERT_TRUE(client.Send("@PJL INFO STATUS\r\n"));
  EXPECT_EQ(client.ReadReplies(1), status);
}

// Sends three jobs over one connection and checks the records: one named and complete, one without
// JOB lines, and one broken off in the middle of its second page.
TEST_F(DeviceTest, RecordsJobsWholeOrCutWithNamesAndPages) {
  const std::string job12 = U + "@PJL JOB NAME = \"MSJOB 12\"\r\n" + U + "a\fb\fc\f" + U + "@PJL EOJ NAME = \"MSJOB 12\"\r\n" + U;
  {
    Client client(dev_->data_port());
    // A printer reset or a command-language setting before a request is
    // no job and takes no number.
    ASSERT_TRUE(client.Send("!R! SEM 9;EXIT;\n" "\x1b" "E" + U + "@PJL ECHO x\r\n"));
    ASSERT_TRUE(client.Send(job12));
    // Page data between two UELs is a job even without JOB and EOJ lines. It is recorded as whole
    // but not named.
    ASSERT_TRUE(client.Send(U + "unnamed\f" + U));
    ASSERT_TRUE(client.Send(U + "@PJL JOB NAME=\"cut\"\r\n" + U + "x\fy"));
    ASSERT_TRUE(dev_->WaitForBytes(job12.size(), 2s));
    // Read, so that closing is an orderly close and not a reset.
    EXPECT_EQ(client.ReadReplies(1), "@PJL ECHO x\r\n\f");
  }
  // The third job has neither UEL nor EOJ, so it ends when the client closes at the end of the
  // block above. Waiting for three jobs inside that block would time out.
  ASSERT_TRUE(dev_->WaitForJobs(3, 5s));
  std::vector<JobRecord> jobs = dev_->Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_TRUE(jobs[0].named);
  EXPECT_EQ(jobs[0].name, "MSJOB 12");
  EXPECT_TRUE(jobs[0].whole);
  // The end field tells how a job finished: "eoj" for its EOJ line, "closed" when the client went
  // away, and two further values when the device itself drops the line.
  EXPECT_EQ(jobs[0].end, "eoj");
  EXPECT_EQ(jobs[0].pages, 3u);
  EXPECT_EQ(jobs[0].data, "a\fb\fc\f");
  EXPECT_EQ(jobs[0].languages, "PCL");
  EXPECT_FALSE(jobs[1].named);
  EXPECT_TRUE(jobs[1].whole);
  EXPECT_EQ(jobs[1].pages, 1u);
  EXPECT_EQ(jobs[2].name, "cut");
  EXPECT_FALSE(jobs[2].whole);
  EXPECT_EQ(jobs[2].end, "closed");
  EXPECT_EQ(jobs[2].pages, 1u);  // the complete page is printed
  EXPECT_EQ(jobs[2].data, "x\fy");
  // The stream as received, byte for byte.
  EXPECT_EQ(jobs[0].seq, 1u);
  // Job numbers run 1, 2, 3 although a printer reset and an ECHO request came first.
  EXPECT_EQ(jobs[2].seq, 3u);
  EXPECT_EQ(dev_->Received(1), "!R! SEM 9;EXIT;\n" "\x1b" "E" + U + "@PJL ECHO x\r\n" + job12 + U + "unnamed\f" + U + U + "@PJL JOB NAME=\"cut\"\r\n" + U + "x\fy");
  // bytes=6 counts the page data alone, three letters and three form feeds, without the PJL lines
  // around it.
  EXPECT_NE(dev_->Dump().find("job 1 conn 1 whole end=eoj pages=3 bytes=6 lang=PCL name=\"MSJOB 12\""),
            std::string::npos)
      << dev_->Dump();
}

TEST_F(DeviceTest, CountsPostScriptPagesWithGhostscript) {
  Client client(dev_->data_port());
  // The loop runs from 1 to 4, drops its counter with pop and calls showpage each time, which
  // makes 4 pages. The showpage in the comment must add nothing.
  const std::string ps = "%!PS\n/n 0 def 1 1 4 { pop showpage } for\n% showpage in a comment\n";
  ASSERT_TRUE(client.Send(U + "@PJL JOB NAME=\"ps\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + ps + U +
                          "@PJL EOJ\r\n" + U + U + "%!PS\nshowpage showpage undefinedthing showpage\n" + U));
  // The page count is part of the finished record and takes a Ghostscript run for each job, hence
  // the long limit of 20 s.
  ASSERT_TRUE(dev_->WaitForJobs(2, 20s));
  std::vector<JobRecord> jobs = dev_->Jobs();
  EXPECT_EQ(jobs[0].pages, 4u);  // a loop: no token count would say 4
  EXPECT_EQ(jobs[0].languages, "POSTSCRIPT");
  EXPECT_EQ(jobs[1].pages, 2u);  // the error ends the job after two pages
}

// A section that starts with the switch to the tagged binary protocol is
// counted as a printer reads it: the switch dropped, 0x01 b read as
// b XOR 0x40, the unquoted 0x04 ending the job. Its pages reach the
// end-of-job reply and the page scripts.
TEST_F(DeviceTest, CountsPagesOfABinaryProtocolSection) {
  std::string error;
  // The script fires on page 2, so the toner-low checked at the end shows that the counted pages
  // went through the same steps as plain ones.
  ASSERT_TRUE(dev_->LoadScript("job 1 page 2 toner-low\n", &error)) << error;
  Client client(dev_->data_port());
  // (\x01\x5b) is "(ESC)"; 0x01 0x44 is a 0x04 that does not end the job.
  const std::string ps = "\n\n\x01M%!PS-Adobe-3.0\n(\x01\x5b\x01\x44) pop showpage showpage\n%%EOF\n\x04";
  ASSERT_TRUE(client.Send(U + "@PJL USTATUS JOB=ON\r\n@PJL JOB NAME=\"tb\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n" + ps + U +
                          "@PJL EOJ NAME=\"tb\"\r\n" + U));
  EXPECT_EQ(client.ReadReplies(2, 20s), ReplyJobStart("tb") + ReplyJobEnd("tb", 2));
  ASSERT_TRUE(dev_->WaitForJobs(1, 20s));
  EXPECT_EQ(dev_->Jobs()[0].pages, 2u);
  EXPECT_EQ(dev_->Jobs()[0].data, ps);  // the record keeps the bytes as received
  EXPECT_EQ(dev_->Status().conditions, std::vector<std::string>{"toner-low"});
}

TEST(PageCount, FallsBackToShowpageTokensWithoutGhostscript) {
  // Three tokens count: the first word, the one closed by a brace and the one between braces. A
  // leading slash makes a name and not a call, so /showpage and /showpagex are left out.
  EXPECT_EQ(CountShowpage("showpage\nx showpage}/showpage {showpage} /showpagex"), 3u);
  // A Ghostscript that cannot be run gives nullopt and not 0, so a caller can tell "could not
  // count" from "no pages".
  EXPECT_EQ(CountPostScriptPages("/nonexistent.ps", "/nonexistent/gs", std::chrono::seconds(5)), std::nullopt);
}

TEST_F(DeviceTest, HoldsPagesWhileJammedAndGoesOnWhenCleared) {
  std::string error;
  // A line that starts with # is a comment, and the star stands for any job number. Both rules
  // apply to this one job, at pages 2 and 4.
  ASSERT_TRUE(dev_->LoadScript("# jam after the second page of the first job\njob 1 page 2 jam\n"
                               "job * page 4 toner-low\n", &error))
      << error;
  Client client(dev_->data_port());
  ASSERT_TRUE(client.Send(U + "@PJL USTATUS PAGE=ON\r\n@PJL USTATUS DEVICE=ON\r\n@PJL JOB NAME=\"j\"\r\n" + U +
                          "1\f2\f3\f4\f" + U + "@PJL EOJ\r\n" + U));
  std::string got = client.ReadReplies(3);
  // The report for page 2 comes before the jam: a scripted command runs after its page is out, so
  // the page that triggers it still counts.
  EXPECT_EQ(got, "@PJL USTATUS PAGE\r\n1\r\n\f@PJL USTATUS PAGE\r\n2\r\n\f"
                 "@PJL USTATUS DEVICE\r\nCODE=40022\r\nDISPLAY=\"PAPER JAM\"\r\nONLINE=TRUE\r\n\f");
  EXPECT_EQ(client.ReadFor(150ms), "");  // nothing is printed while jammed
  EXPECT_EQ(dev_->Status().pages, 2u);
  dev_->Clear(Condition::kJam);
  // Clearing the jam reports READY before printing goes on, and toner-low follows page 4.
  // Toner-low is a warning and holds no pages back.
  EXPECT_EQ(client.ReadReplies(4), "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f"
                                   "@PJL USTATUS PAGE\r\n3\r\n\f@PJL USTATUS PAGE\r\n4\r\n\f"
                                   "@PJL USTATUS DEVICE\r\nCODE=10006\r\nDISPLAY=\"TONER LOW\"\r\nONLINE=TRUE\r\n\f");
  ASSERT_TRUE(dev_->WaitForJobs(1, 5s));
  EXPECT_EQ(dev_->Jobs()[0].pages, 4u);
  EXPECT_EQ(dev_->Status().conditions, std::vector<std::string>{"toner-low"});
}

TEST_F(DeviceTest, OfflineStopsReading) {
  Client client(dev_->data_port());
  ASSERT_TRUE(client.Send("@PJL ECHO a\r\n"));
  ASSERT_EQ(client.ReadReplies(1), "@PJL ECHO a\r\n\f");
  // The ECHO before this proves that the connection is being served, so the silence below comes
  // from going offline and not from a slow start.
  dev_->Set(Condition::kOffline);
  ASSERT_TRUE(client.Send("@PJL ECHO b\r\n"));
  EXPECT_EQ(client.ReadFor(150ms), "");
  // The second request has not been read at all, rather than read and left unanswered. It waits in
  // the connection and is answered once the device is back online.
  EXPECT_EQ(dev_->ReceivedLast(), "@PJL ECHO a\r\n");
  dev_->Clear(Condition::kOffline);
  EXPECT_EQ(client.ReadReplies(1), "@PJL ECHO b\r\n\f");
}

TEST_F(DeviceTest, StalledSaysNothingUntilCleared) {
  Client client(dev_->data_port());
  ASSERT_TRUE(client.Send("@PJL USTATUS DEVICE=ON\r\n@PJL ECHO a\r\n"));
  ASSERT_EQ(client.ReadReplies(1), "@PJL ECHO a\r\n\f");
  ASSERT_EQ(dev_->Command("stall"), "ok");
  ASSERT_TRUE(client.Send("@PJL ECHO b\r\n"));
  EXPECT_EQ(client.ReadFor(150ms), "");
  ASSERT_EQ(dev_->Command("clear stall"), "ok");
  // DEVICE=ON is active, yet the first reply after the stall is the held ECHO. Stalling and
  // clearing the stall thus send no status report of their own.
  EXPECT_EQ(client.ReadReplies(1), "@PJL ECHO b\r\n\f");
}

TEST_F(DeviceTest, DropsTheLineWhileAJobIsHeldBack) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "close");
    // Records of the first pass stay in the list, so the wait below counts from here: one job in
    // the first pass, two in the second.
    size_t before = dev_->Jobs().size();
    // Armed before the client connects, so that it is in place when the job's data arrives. The
    // data has no closing UEL, which leaves the job open for the device to cut off.
    dev_->CloseMidJob(reset);
    Client client(dev_->data_port());
    ASSERT_TRUE(client.Send(U + "@PJL JOB NAME=\"held\"\r\n" + U + "abc\f"));
    bool was_reset = false;
    ASSERT_TRUE(client.WaitClosed(3s, &was_reset));
    EXPECT_EQ(was_reset, reset);
    ASSERT_TRUE(dev_->WaitForJobs(before + 1, 3s));
    JobRecord j = dev_->Jobs().back();
    EXPECT_EQ(j.name, "held");
    EXPECT_FALSE(j.whole);
    // "closed by device" is kept apart from "closed", which stands for a client that hung up.
    EXPECT_EQ(j.end, reset ? "reset" : "closed by device");
  }
  // The next connection is served as usual.
  Client client(dev_->data_port());
  ASSERT_TRUE(client.Send("@PJL ECHO again\r\n"));
  EXPECT_EQ(client.ReadReplies(1), "@PJL ECHO again\r\n\f");
}

TEST_F(DeviceTest, ControlChannelAnswersIdAndLevelOrFails) {
  auto id = AskControl(dev_->control_port(), kControlDeviceId);
  ASSERT_TRUE(id.answered);
  EXPECT_EQ(id.result, 0u);
  EXPECT_EQ(id.data, "MFG:Morvade;CMD:PJL,PCLXL,PCL,POSTSCRIPT;MDL:ZV-C4535;CLS:PRINTER;DES:Morvade ZV-C4535;");
  auto level = AskControl(dev_->control_port(), kControlVendorLevel);
  ASSERT_TRUE(level.answered);
  // The length is given because the zero bytes would otherwise end the string after one character.
  // The level is four bytes with the lowest first, so this is 1.
  EXPECT_EQ(level.data, std::string("\x01\0\0\0", 4));
  dev_->SetDeviceId("MFG:X;COMMAND SET:PCL;");
  dev_->SetVendorLevel(0);
  EXPECT_EQ(AskControl(dev_->control_port(), kControlDeviceId).data, "MFG:X;COMMAND SET:PCL;");
  EXPECT_EQ(AskControl(dev_->control_port(), kControlVendorLevel).data, std::string(4, '\0'));
  // An unknown request code is still answered, with result 1, and the connection is not just
  // dropped.
  EXPECT_EQ(AskControl(dev_->control_port(), 0x1234).result, 1u);
  ASSERT_EQ(dev_->Command("control error 87"), "ok");
  auto err = AskControl(dev_->control_port(), kControlDeviceId);
  EXPECT_TRUE(err.answered);
  EXPECT_EQ(err.result, 87u);
  EXPECT_EQ(err.data, "");
  // The new mode replaces the error mode set before: the result goes back to 0 while the data
  // stays empty. A caller must therefore check the data as well as the result.
  dev_->SetControlMode(ControlMode::kEmpty);
  auto empty = AskControl(dev_->control_port(), kControlDeviceId);
  EXPECT_TRUE(empty.answered);
  EXPECT_EQ(empty.result, 0u);
  EXPECT_EQ(empty.data, "");
  dev_->SetControlMode(ControlMode::kClose);
  EXPECT_FALSE(AskControl(dev_->control_port(), kControlDeviceId).answered);
}

TEST(DeviceSeed, TheSameSeedGivesTheSameFaults) {
  // Prints one job of 30 blank pages on a new device and returns the faults it drew, joined by
  // semicolons, so that two runs compare as one string. EXPECT is used because ASSERT cannot stand
  // in a lambda that returns a value.
  auto run = [](uint64_t seed) {
    DeviceOptions o;
    o.page_time = 1ms;
    o.seed = seed;
    o.fault_rate = 0.3;
    o.fault_kinds = {"jam", "toner-low", "paper-out"};
    // A drawn fault has to clear by itself. A jam holds the pages back, and without this limit the
    // job would never reach page 30.
    o.fault_time = 5ms;
    Device dev(o);
    EXPECT_TRUE(dev.Start());
    Client client(dev.data_port());
    client.Send("@PJL USTATUS DEVICE=ON\r\n" + U + "@PJL JOB NAME=\"s\"\r\n" + U + std::string(30, '\f') + U +
                "@PJL EOJ\r\n" + U);
    EXPECT_TRUE(dev.WaitForJobs(1, 10s));
    EXPECT_EQ(dev.Jobs()[0].pages, 30u);
    std::string drawn;
    for (const std::string& d : dev.Status().drawn) drawn += d + ";";
    return drawn;
  };
  std::string a = run(7);
  // Makes sure that faults were drawn at all; two empty lists would also be equal.
  EXPECT_NE(a.find("jam"), std::string::npos) << a;
  EXPECT_EQ(run(7), a);
  EXPECT_NE(run(8), a);
}

TEST_F(DeviceTest, CommandsAndScriptsAreChecked) {
  EXPECT_EQ(dev_->Command("bogus"), "error: unknown command bogus");
  EXPECT_EQ(dev_->Command("clear nothing"), "error: no condition nothing");
  EXPECT_EQ(dev_->Command("close"), "error: no connection");
  {
    Client client(dev_->data_port());
    ASSERT_TRUE(client.Send("@PJL ECHO \x01\r\n"));
    ASSERT_EQ(client.ReadReplies(1), "@PJL ECHO \x01\r\n\f");
    // The echo goes back raw on the data port, but the command shows it as printable text: 0x01
    // becomes <01> and CR LF becomes backslash escapes, followed by one real newline.
    EXPECT_EQ(dev_->Command("received 1"), "@PJL ECHO <01>\\r\\n\n");
    EXPECT_EQ(dev_->Command("received 9"), "");
  }
  std::string error;
  EXPECT_FALSE(dev_->LoadScript("jam\n@x jam\n", &error));
  EXPECT_EQ(error, "line 2: expected @MS COMMAND");
  EXPECT_FALSE(dev_->LoadScript("job 1 pg 2 jam\n", &error));
  EXPECT_EQ(error, "line 1: expected job N page M COMMAND");
  EXPECT_EQ(dev_->Command("jam for x"), "error: expected for MS");
  // Waits until the status shows code (polling); false after 3 s.
  auto shows = [&](uint32_t code) {
    for (int i = 0; i < 600; ++i) {
      if (dev_->Status().code == code) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  };
  // Times are milliseconds after loading. The door stays open from 30 to 400 ms, which gives the 5
  // ms polling ample time to see 40021 before it is cleared.
  ASSERT_TRUE(dev_->LoadScript("@30 door-open\n@400 clear door-open\n", &error)) << error;
  EXPECT_EQ(dev_->Status().code, 10001u);
  EXPECT_TRUE(shows(40021));
  EXPECT_TRUE(shows(10001));
  // "for 60" clears the condition again after 60 ms, with no clear command.
  ASSERT_EQ(dev_->Command("paper-out 2 for 60"), "ok");
  EXPECT_EQ(dev_->Status().code, 41202u);
  EXPECT_TRUE(shows(10001));
}

TEST(DeviceLimits, StopsItselfWhenIdle) {
  DeviceOptions o;
  o.idle_limit = 100ms;
  Device dev(o);
  ASSERT_TRUE(dev.Start());
  EXPECT_TRUE(dev.WaitStopped(3s));
  EXPECT_FALSE(dev.Running());
  // Stop is called on a device that has already stopped itself and has to return normally.
  dev.Stop();
}

}  // namespace
}  // namespace pjl_device

namespace pjl_device {
namespace {

// Shows by the order of the replies that a full page buffer stops the reading of the stream. With
// unlimited room the ECHO would be answered while the first pages were still printing.
TEST(DeviceBuffer, AFullInputBufferHoldsBackTheRestOfTheStream) {
  DeviceOptions o;
  // Ten times the fixture's page time, so that an ECHO answered too early lands clearly ahead of
  // the page reports.
  o.page_time = 50ms;
  o.buffer_pages = 1;
  Device dev(o);
  ASSERT_TRUE(dev.Start());
  Client client(dev.data_port());
  ASSERT_TRUE(client.Send(U + "@PJL USTATUS PAGE=ON\r\n@PJL JOB NAME=\"b\"\r\n" + U + "1\f2\f3\f4\f" + U +
                          "@PJL EOJ\r\n" + U + "@PJL ECHO after\r\n"));
  // The request behind the job is read only once the third page is out and
  // the fourth has room.
  EXPECT_EQ(client.ReadReplies(4), "@PJL USTATUS PAGE\r\n1\r\n\f@PJL USTATUS PAGE\r\n2\r\n\f"
                                   "@PJL USTATUS PAGE\r\n3\r\n\f@PJL ECHO after\r\n\f");
  EXPECT_EQ(client.ReadReplies(1), "@PJL USTATUS PAGE\r\n4\r\n\f");
  ASSERT_TRUE(dev.WaitForJobs(1, 5s));
  EXPECT_EQ(dev.Jobs()[0].pages, 4u);
}

}  // namespace
}  // namespace pjl_device
