// The module as the spooler loads it (only the platform linked in between):
// jobs bracketed and printed on the printer's end-of-job report, an outside
// tool in another process talking to the printer through a utility session,
// and a suspend broadcast from another process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "monitor_fixture.h"
#include "pjl_device/device.h"
#include "platform/clock.h"
#include "platform/hooks.h"
#include "platform/loader.h"
#include "platform/mailslot.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "test_state_dir.h"
#include "tool_client.h"

namespace {

using namespace monitor_test;

// Runs the built module the way its host does: the fixture starts a simulated printer, registers
// port, driver and printer, loads the library and keeps the function table it returns. The parent
// tests then push jobs through that table and start the two kinds of child test in a second
// process with RunSelfInChild. The children have no fixture; they reach the parent's module by
// mailslot name or power broadcast and report back through their exit code. Both processes use the
// port and printer names below, because the tool sends them in its open record.
const std::u16string kPort = u"IP_127.0.0.1";
const std::u16string kPrinter = u"E2E Printer";

TEST(OutsideToolChild, OpensPostsReadsAndCloses) {
  // In an ordinary run no module is loaded when this test comes up, so it would have nobody to
  // talk to.
  if (!InChild()) GTEST_SKIP() << "run by EndToEnd.PrintsAndServesAnOutsideTool";
  Client client;
  ASSERT_TRUE(client.Create());
  const std::u16string server = u"\\\\.\\mailslot\\morvade\\quel\\langmonitor\\rx";

  // Internal records from another process are ignored.
  std::vector<BYTE> endAll;
  // Type 10, length 4 and a zero value are the same twelve bytes that Build(typeEndAll) produces.
  PutU32(endAll, 10);
  PutU32(endAll, 4);
  PutU32(endAll, 0);
  ASSERT_TRUE(Client::Post(server, endAll));
  std::vector<BYTE> shutdown;
  // UTF-16 with the low byte first: ten characters and the zero make 22 bytes, the size
  // IsShutdownRequest accepts when the sender is its own process.
  for (char16_t c : std::u16string(u"!shutdown!")) {
    shutdown.push_back(static_cast<BYTE>(c));
    shutdown.push_back(0);
  }
  shutdown.push_back(0);
  shutdown.push_back(0);
  ASSERT_TRUE(Client::Post(server, shutdown));

  std::vector<BYTE> open;
  // Type 0 opens a session. The texts must follow in the order port, reply slot, printer.
  PutU32(open, 0);
  std::vector<BYTE> body;
  PutText(open, kPort);
  PutText(open, client.replyName);
  PutText(open, kPrinter);
  ASSERT_TRUE(Client::Post(server, open));
  std::vector<BYTE> advert = client.Next(20000);
  ASSERT_GE(advert.size(), 12u);
  // The answer is type 1 with a zero status in the second word. The test has to stop on anything
  // else, since the rest needs the slot name that starts at byte 12.
  ASSERT_EQ(U32At(advert, 0), 1u);
  ASSERT_EQ(U32At(advert, 4), 0u);
  std::u16string apName;
  // Testing i + 1 keeps both bytes of a character inside the record, and the zero character ends
  // the name.
  for (size_t i = 12; i + 1 < advert.size(); i += 2) {
    char16_t c = static_cast<char16_t>(advert[i] | (advert[i + 1] << 8));
    if (!c) break;
    apName += c;
  }
  // rfind with position 0 is a prefix test.
  ASSERT_EQ(apName.rfind(u"langmonitor\\", 0), 0u);
  // The reply names the slot without its common prefix. From here on records go to this session's
  // slot, no longer to the server's.
  const std::u16string ap = u"\\\\.\\mailslot\\morvade\\quel\\" + apName;

  // A posting to the printer; the answer comes back in typePostHost records.
  std::string pjl = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";
  std::vector<BYTE> post;
  // A posting carries its length at byte 4 and its payload from byte 8: here 36 bytes of PJL, so
  // 44 in all.
  PutU32(post, 2);
  PutU32(post, static_cast<DWORD>(pjl.size()));
  post.insert(post.end(), pjl.begin(), pjl.end());
  ASSERT_TRUE(Client::Post(ap, post));
  std::string answer;
  // The answer may be spread over several records, so the marker is searched in the text gathered
  // so far, not in one record.
  for (int i = 0; i < 100 && answer.find("ONLINE=") == std::string::npos; ++i) {
    std::vector<BYTE> r = client.Next(200);
    // Records to the host have another layout than the posting above: length at byte 8, payload
    // from byte 12. The size test comes first because a read may bring nothing, and other types
    // are passed over.
    if (r.size() >= 12 && U32At(r, 0) == 3) answer.append(reinterpret_cast<char*>(r.data()) + 12, U32At(r, 8));
  }
  EXPECT_NE(answer.find("@PJL INFO STATUS\r\nCODE=10001"), std::string::npos) << answer;

  // The device id.
  std::vector<BYTE> pnp;
  PutU32(pnp, 8);
  PutU32(pnp, 0);
  PutU32(pnp, 0);
  ASSERT_TRUE(Client::Post(ap, pnp));
  std::string id;
  for (int i = 0; i < 100 && id.empty(); ++i) {
    std::vector<BYTE> r = client.Next(200);
    // Type 9 answers the request of type 8. A non-zero status leaves the id empty and the loop
    // reading.
    if (r.size() >= 12 && U32At(r, 0) == 9 && U32At(r, 4) == 0)
      id.assign(reinterpret_cast<char*>(r.data()) + 12, U32At(r, 8));
  }
  EXPECT_NE(id.find("CMD:PJL"), std::string::npos) << id;

  // Keep alive, then close.
  std::vector<BYTE> tick;
  PutU32(tick, 6);
  PutU32(tick, 0);
  PutU32(tick, 4);
  // The payload is a tick count one minute ahead. Its length word must be 4, as GetLifeTick
  // refuses other lengths.
  PutU32(tick, GetTickCount() + 60000);
  ASSERT_TRUE(Client::Post(ap, tick));
  std::vector<BYTE> close;
  PutU32(close, 4);
  PutU32(close, 4);
  PutU32(close, 0);
  ASSERT_TRUE(Client::Post(ap, close));
}

TEST(PowerChild, BroadcastsSuspend) {
  if (!InChild()) GTEST_SKIP() << "run by EndToEnd.SuspendBroadcastFromAnotherProcess";
  // The parent asserts that a hook is set before it starts this child, so a result below 1 means
  // the broadcast did not cross the process boundary.
  EXPECT_GE(zv::hooks::BroadcastPower(PBT_APMSUSPEND), 1);
}

TEST(PowerChild, BroadcastsResume) {
  if (!InChild()) GTEST_SKIP() << "run by EndToEnd.SuspendBroadcastFromAnotherProcess";
  EXPECT_GE(zv::hooks::BroadcastPower(PBT_APMRESUMEAUTOMATIC), 1);
}

// ---------------------------------------------------------------------------

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the device and the module start threads, so that TearDown can demand the same
    // count again.
    threadsBefore_ = zv::threads::RunningCount();
    pjl_device::DeviceOptions options;
    options.use_ghostscript = false;
    options.page_time = std::chrono::milliseconds(1);
    device_ = std::make_unique<pjl_device::Device>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    // The device must be running by now, because its port numbers are read from it.
    ASSERT_TRUE(zv::printmonitor::AddTcpPort(kPort, U16("127.0.0.1:" + std::to_string(device_->data_port())),
                                             U16("127.0.0.1:" + std::to_string(device_->control_port()))));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"E2E Driver", u"zvdrv.dll", u"zvdrv.dat", u"zvui.dll", {}));
    ASSERT_TRUE(zv::printmonitor::SetDriverMonitor(u"E2E Driver", u"VQ Language Monitor"));
    // Removes a printer left by an earlier run. The result is ignored, as there is usually none.
    zv::spooler::DeletePrinter(kPrinter);
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, u"E2E Driver", kPort));
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{};
    // A handle opened with default rights may print but not write printer data.
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    ASSERT_TRUE(OpenPrinterW(kPrinter.c_str(), &h, &defaults));
    const DWORD one = 1, zero = 0;
    // OwnJob 1 makes the module put its own JOB and EOJ lines around a job, which gives the "MSJOB
    // " names checked later.
    SetPrinterDataW(h, u"OwnJob", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    SetPrinterDataW(h, u"Watchdog", REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
    ClosePrinter(h);

    std::string path = std::string(ZV_MODULE_DIR) + "/vqpjl64.dll";
    module_ = LoadLibraryW(U16(path).c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    auto init = reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(GetProcAddress(module_, "InitializePrintMonitor2"));
    ASSERT_NE(init, nullptr);
    MONITORINIT mi{};
    mi.cbSize = sizeof mi;
    HANDLE hMonitor = nullptr;
    table_ = init(&mi, &hMonitor);
    ASSERT_NE(table_, nullptr);
    // OpenPortEx takes writable strings, hence the copies of the constants.
    std::u16string port = kPort, printer = kPrinter;
    ASSERT_TRUE(table_->pfnOpenPortEx(nullptr, nullptr, port.data(), printer.data(), &port_,
                                      zv::printmonitor::TcpPortMonitor()));
  }
  // Runs even when SetUp stopped halfway, so each step tests its pointer. The port is closed and
  // the monitor shut down before the library is freed, since the table's functions live in it.
  void TearDown() override {
    if (table_ && port_) table_->pfnClosePort(port_);
    if (table_) table_->pfnShutdown(nullptr);
    if (module_) FreeLibrary(module_);
    if (device_) device_->Stop();
    // Every thread of the monitor has ended, and no slot is left open.
    EXPECT_TRUE(zv::threads::WaitForRunningCount(threadsBefore_, 20000)) << zv::threads::RunningCount();
    EXPECT_EQ(zv::mailslot::OpenReaders(), 0u);
    zv::spooler::DeletePrinter(kPrinter);
    zv::threads::PurgeNamedObjects();
  }

  // Gives the spooler a job to obtain a real id, whose record WaitPrinted can follow. The bytes
  // reach the module separately, through SendJob. Returns 0 if the printer cannot be opened.
  DWORD SpoolJob(const std::string& data) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(kPrinter.c_str(), &h, nullptr)) return 0;
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"Report");
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    WritePrinter(h, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
    EndDocPrinter(h);
    ClosePrinter(h);
    return id;
  }

  bool SendJob(DWORD id, const std::string& data) {
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"Report");
    std::u16string printer = kPrinter;
    if (!table_->pfnStartDocPort(port_, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&doc))) return false;
    DWORD written = 0;
    if (!table_->pfnWritePort(port_, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                              static_cast<DWORD>(data.size()), &written))
      return false;
    return table_->pfnEndDocPort(port_);
  }

  // Polls for about ten seconds (1000 times 10 ms), as a job can stay queued after EndDocPort has
  // returned. An id without a record does not count as printed.
  bool WaitPrinted(DWORD id) {
    for (int i = 0; i < 1000; ++i) {
      zv::spooler::JobRecord job;
      if (zv::spooler::FindJob(id, &job) && !job.queued) return true;
      ::usleep(10000);
    }
    return false;
  }

  size_t threadsBefore_ = 0;
  std::unique_ptr<pjl_device::Device> device_;
  HMODULE module_ = nullptr;
  LPMONITOR2 table_ = nullptr;
  HANDLE port_ = nullptr;
};

TEST_F(EndToEnd, PrintsAndServesAnOutsideTool) {
  // Two jobs, each printed on the printer's own end-of-job report.
  for (int i = 0; i < 2; ++i) {
    std::string data = "JOB " + std::to_string(i) + "\f";
    DWORD id = SpoolJob(data);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(SendJob(id, data));
    EXPECT_TRUE(WaitPrinted(id)) << "job " << id;
  }
  ASSERT_TRUE(device_->WaitForJobs(2, std::chrono::seconds(10)));
  for (const pjl_device::JobRecord& j : device_->Jobs()) {
    EXPECT_TRUE(j.whole);
    EXPECT_EQ(j.name.rfind("MSJOB ", 0), 0u);
  }
  // An outside tool in another process, twice: the internal records it sends
  // first do not stop the server.
  EXPECT_EQ(zvtest::RunSelfInChild("OutsideToolChild.OpensPostsReadsAndCloses"), 0);
  // The second run succeeds only if the first session's close left the server able to open
  // another.
  EXPECT_EQ(zvtest::RunSelfInChild("OutsideToolChild.OpensPostsReadsAndCloses"), 0);
  // The port is free for jobs again.
  std::string data = "AFTER\f";
  DWORD id = SpoolJob(data);
  bool sent = false;
  // The child may have exited before its close record is handled, and until then the port can
  // refuse a document. Fifty tries 100 ms apart allow five seconds.
  for (int i = 0; i < 50 && !sent; ++i) {
    sent = SendJob(id, data);
    if (!sent) ::usleep(100000);
  }
  ASSERT_TRUE(sent);
  EXPECT_TRUE(WaitPrinted(id));
}

TEST_F(EndToEnd, SuspendBroadcastFromAnotherProcess) {
  // A first job starts the status thread, which sets the power hook.
  DWORD first = SpoolJob("ONE\f");
  ASSERT_TRUE(SendJob(first, "ONE\f"));
  ASSERT_TRUE(WaitPrinted(first));
  ASSERT_TRUE(device_->WaitForJobs(1, std::chrono::seconds(10)));
  ASSERT_GE(zv::hooks::GlobalHookCount(), 1u);
  ASSERT_EQ(zvtest::RunSelfInChild("PowerChild.BroadcastsSuspend"), 0);
  // Suspended: the next job's data do not reach the printer.
  size_t before = device_->ReceivedLast().size();
  DWORD second = SpoolJob("TWO\f");
  DOC_INFO_1W doc{};
  doc.pDocName = const_cast<LPWSTR>(u"Report");
  std::u16string printer = kPrinter;
  ASSERT_TRUE(table_->pfnStartDocPort(port_, printer.data(), second, 1, reinterpret_cast<LPBYTE>(&doc)));
  DWORD written = 0;
  // The write must still report success while suspended, although nothing is sent.
  EXPECT_TRUE(table_->pfnWritePort(port_, reinterpret_cast<LPBYTE>(const_cast<char*>("TWO\f")), 4, &written));
  table_->pfnEndDocPort(port_);
  ::usleep(200000);
  EXPECT_EQ(device_->ReceivedLast().substr(before).find("TWO"), std::string::npos);
  ASSERT_EQ(zvtest::RunSelfInChild("PowerChild.BroadcastsResume"), 0);
  DWORD third = SpoolJob("THREE\f");
  // A complete job after the resume shows that the suspended one did not leave the port blocked.
  ASSERT_TRUE(SendJob(third, "THREE\f"));
  EXPECT_TRUE(WaitPrinted(third));
}

}  // namespace
