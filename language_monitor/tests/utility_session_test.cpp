// Utility sessions and their access points: two clients sharing a
// session's junctions, a spooler job pausing a session, keep-alive with the
// tick count high and near its wrap, spooler jobs racing the session for the
// port, and the server's refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <thread>

#include "outside_tools.h"
#include "platform/testpoint.h"
#include "port_fixture.h"
#include "session_bridge.h"

namespace {

using namespace monitor_test;

class UtilitySession : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    if (const char* dbg = std::getenv("ZV_TEST_MONITOR_LOG")) {
      std::filesystem::create_directories(zv::fs::ToHostPath(U16(dbg)));
      SetText(u"log.folder", U16(dbg));
      SetDword(u"log.mode", 1);
    }
    ASSERT_EQ(StartMailServer(), 0u);
  }
  // Opens a session for `client`; the access point's slot.
  // The session answers its client's status request (a posting refused
  // while the session is paused is sent again); then the client closes it.
  void ExpectTheSessionServesAndClose(Client& client, const std::u16string& session) {
    std::string answer;
    for (int i = 0; i < 5 && answer.find("CODE=") == std::string::npos; ++i) {
      ASSERT_TRUE(Client::Post(session, PostRecord("\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X")));
      answer = Collect(client, 3000, "ONLINE=");
    }
    EXPECT_NE(answer.find("CODE="), std::string::npos);
    ASSERT_TRUE(Client::Post(session, CloseRecord()));
  }
  std::u16string OpenSession(Client& client) {
    EXPECT_TRUE(client.Create());
    EXPECT_TRUE(Client::Post(kServerSlotName, OpenRecord(port_, client.replyName, printer_)));
    return AdvertisedSlot(client.Next(10000));
  }
  // Whether the session holds the port, waiting for it (hang guard: 60 s,
  // far above a normal run on a loaded machine).
  bool SessionHoldsPort() {
    for (int i = 0; i < 6000 && !HasPortFlags(ini_, PP_SESSION); ++i) ::usleep(10000);
    return HasPortFlags(ini_, PP_SESSION);
  }
  // Payload bytes of the typePostHost records that arrive within `ms`.
  static std::string Collect(Client& client, int ms, const char* until = nullptr) {
    std::string text;
    for (int waited = 0; waited < ms; waited += 50) {
      std::vector<BYTE> r = client.Next(50);
      if (r.size() >= 12 && U32At(r, 0) == 3) text.append(reinterpret_cast<char*>(r.data()) + 12, U32At(r, 8));
      if (until && text.find(until) != std::string::npos) break;
    }
    return text;
  }
};

TEST_F(UtilitySession, TwoClientsShareTheJunctions) {
  zv::clock::ScopedSpeed fast(10);
  Open(u"IP_127.0.0.1");
  Client a(u"a"), b(u"b");
  std::u16string apA = OpenSession(a);
  ASSERT_FALSE(apA.empty());
  std::u16string apB = OpenSession(b);
  ASSERT_FALSE(apB.empty());
  EXPECT_NE(apA, apB);

  // B posts and keeps the path: the answer goes to B alone.
  ASSERT_TRUE(Client::Post(apB, PostRecord("\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X")));
  EXPECT_NE(Collect(b, 5000, "ONLINE=").find("CODE="), std::string::npos);
  EXPECT_EQ(Collect(a, 300), "");
  // A's posting waits for the junction B holds and is dropped after 5 s.
  size_t before = device_->ReceivedLast().size();
  ASSERT_TRUE(Client::Post(apA, PostRecord("@PJL ECHO FROM A\r\n")));
  ::usleep(1000000);  // 10 s of the platform clock
  EXPECT_EQ(device_->ReceivedLast().substr(before).find("FROM A"), std::string::npos);
  // After B's close, A can post.
  ASSERT_TRUE(Client::Post(apB, CloseRecord()));
  ::usleep(100000);
  ASSERT_TRUE(Client::Post(apA, PostRecord("@PJL ECHO FROM A\r\n")));
  for (int i = 0; i < 300 && device_->ReceivedLast().find("FROM A") == std::string::npos; ++i) ::usleep(10000);
  EXPECT_NE(device_->ReceivedLast().find("FROM A"), std::string::npos);
  ASSERT_TRUE(Client::Post(apA, CloseRecord()));
}

TEST_F(UtilitySession, SpoolerJobPausesTheSession) {
  Open(u"IP_127.0.0.1");
  SetPrinterDword(u"DelayEnd", 0);
  Client a;
  std::u16string ap = OpenSession(a);
  ASSERT_FALSE(ap.empty());
  // The session holds the port.
  ASSERT_TRUE(SessionHoldsPort());
  // A spooler job asks it to pause and goes through.
  ASSERT_TRUE(StartDoc(31, u"Spooled"));
  ASSERT_TRUE(Write("SPOOLED\f"));
  ASSERT_TRUE(PJLMonEndDocPort(handle_));
  for (int i = 0; i < 300 && device_->ReceivedLast().find("SPOOLED") == std::string::npos; ++i) ::usleep(10000);
  EXPECT_NE(device_->ReceivedLast().find("SPOOLED"), std::string::npos);
  // The session takes the port again once the job has gone.
  ASSERT_TRUE(SessionHoldsPort());
  // Afterwards the session takes the port again and serves its client (a
  // posting refused while the session was still paused is sent again).
  ExpectTheSessionServesAndClose(a, ap);
}

// Spooler jobs back to back while the session keeps taking the port again:
// a job that pauses the session while the session starts its own document
// must not lock the two against each other.
TEST_F(UtilitySession, SpoolerJobsRacingTheSessionNeverHang) {
  // The fast clock also lets the session start documents while the port is
  // closed at the end, which must not keep the port's status thread alive.
  zv::clock::ScopedSpeed fast(10);
  Open(u"IP_127.0.0.1");
  SetPrinterDword(u"DelayEnd", 0);
  Client a;
  std::u16string ap = OpenSession(a);
  ASSERT_FALSE(ap.empty());
  ASSERT_TRUE(SessionHoldsPort());
  // Hold the session inside its document start a little, so that a spooler
  // job starting at the same time is likely to meet it there.
  zv::testpoint::SetForTests(kSessionStartingDocument, [] { ::usleep(20000); });

  std::promise<int> done;
  std::future<int> finished = done.get_future();
  std::thread spooler([this, &done] {
    // Gaps of up to a fifth of a polling period let the session come back in
    // between.
    std::minstd_rand gaps(20);
    int printed = 0;
    for (int i = 0; i < 60; ++i) {
      ::usleep(static_cast<useconds_t>(gaps() % 100) * 1000);
      if (!StartDoc(200 + i, u"Racing"))
        continue;
      if (Write("RACING " + std::to_string(i) + "\f"))
        ++printed;
      PJLMonEndDocPort(handle_);
    }
    done.set_value(printed);
  });
  // Hang guard: a bound far above a normal run, never a timing judgement. A
  // locked pair of threads cannot be joined, so the run ends here.
  if (finished.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    std::fprintf(stderr,
                 "spooler jobs and the utility session locked each other\n");
    std::abort();
  }
  spooler.join();
  zv::testpoint::SetForTests(kSessionStartingDocument, nullptr);
  EXPECT_GT(finished.get(), 0);
  // The session takes the port again once the last job has gone.
  EXPECT_TRUE(SessionHoldsPort());
  ASSERT_TRUE(Client::Post(ap, CloseRecord()));
}

// A spooler job that takes the port while the session starts its own
// document (after the session found the port free) leaves the session
// waiting for the port, as a pause does: the session takes the port again
// once the job has gone instead of ending.
TEST_F(UtilitySession, SessionOutlivesASpoolerJobTakingThePortAsItStarts) {
  zv::clock::ScopedSpeed fast(10);
  Open(u"IP_127.0.0.1");
  SetPrinterDword(u"DelayEnd", 0);
  Client a;
  std::u16string ap = OpenSession(a);
  ASSERT_FALSE(ap.empty());
  ASSERT_TRUE(SessionHoldsPort());
  // At the session's next start a spooler job has the port (its
  // StartDocPort has marked the port active); it goes once the session's
  // start is over.
  std::atomic<bool> armed{true};
  std::thread jobGoes;
  std::promise<void> took;
  std::future<void> jobTook = took.get_future();
  zv::testpoint::SetForTests(kSessionStartingDocument, [&] {
    if (!armed.exchange(false)) return;
    SetPortFlags(ini_, PP_ACTIVE);
    jobGoes = std::thread([this] {
      SessionRef session(ini_);
      if (session) SessionEnterJob(session.get());  // the session's start is over
      ClearPortFlags(ini_, PP_ACTIVE);
      if (session) SessionLeaveJob(session.get());
    });
    took.set_value();
  });
  // A spooler job pauses the session; when it has gone the session starts
  // its document again and meets the next job.
  ASSERT_TRUE(StartDoc(51, u"Spooled"));
  ASSERT_TRUE(Write("SPOOLED\f"));
  ASSERT_TRUE(PJLMonEndDocPort(handle_));
  // Hang guard.
  ASSERT_EQ(jobTook.wait_for(std::chrono::minutes(1)), std::future_status::ready);
  zv::testpoint::SetForTests(kSessionStartingDocument, nullptr);
  jobGoes.join();
  EXPECT_TRUE(SessionHoldsPort());
  // And it still serves its client.
  ExpectTheSessionServesAndClose(a, ap);
}

// The port's close gives the session's polling thread only a bounded wait
// to end (under the manual clock next to none); a polling pass still under
// way then has the port in hand: the close goes on to free the port only
// once that pass has let it go.
TEST_F(UtilitySession, ClosePortFreesThePortOnlyOnceThePollingPassLetItGo) {
  Open(u"IP_127.0.0.1");
  Client a;
  std::u16string ap = OpenSession(a);
  ASSERT_FALSE(ap.empty());
  ASSERT_TRUE(SessionHoldsPort());
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(closed, nullptr);
  ASSERT_NE(waiting, nullptr);
  std::atomic<bool> once{false};
  std::atomic<bool> closedFirst{false};
  // The next read, in a pass holding the port, is held until the close
  // either waits for the pass or has returned (the port freed).
  zv::testpoint::SetForTests(kSessionReadingPort, [&] {
    if (once.exchange(true)) return;
    SetEvent(held);
    const HANDLE either[2] = {closed, waiting};
    closedFirst = WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
  });
  zv::testpoint::SetForTests(kSessionWaitingForPortUse, [waiting] { SetEvent(waiting); });
  ASSERT_EQ(WaitForSingleObject(held, INFINITE), WAIT_OBJECT_0);
  {
    zv::clock::ScopedManualClock manual;
    std::thread closer([&] {
      PJLMonClosePort(handle_);
      SetEvent(closed);
    });
    closer.join();
  }
  handle_ = nullptr;
  ini_ = nullptr;
  zv::testpoint::SetForTests(kSessionWaitingForPortUse, nullptr);
  zv::testpoint::SetForTests(kSessionReadingPort, nullptr);
  EXPECT_FALSE(closedFirst.load()) << "the port was freed while a polling pass still had it";
  CloseHandle(held);
  CloseHandle(closed);
  CloseHandle(waiting);
}

// The device id goes into the log with its control bytes escaped: a device
// cannot break or forge the log's lines.
TEST_F(UtilitySession, DeviceIdIsLoggedEscaped) {
  const std::u16string folder = u"C:\\zvlogs-session";
  std::filesystem::create_directories(zv::fs::ToHostPath(folder));
  std::filesystem::remove(zv::fs::ToHostPath(folder + u"\\vqpjl.log"));
  StopMailServer();
  SetText(u"log.folder", folder);
  SetDword(u"log.mode", 1);
  ASSERT_EQ(StartMailServer(), 0u);
  pjl_device::DeviceOptions options;
  options.device_id = "MFG:Morvade;CMD:PJL;\r\n[00000000] VS forged\x1b[2J;";
  Open(u"IP_127.0.0.1", options);
  Client a;
  std::u16string ap = OpenSession(a);
  ASSERT_FALSE(ap.empty());
  ASSERT_TRUE(SessionHoldsPort());
  ASSERT_TRUE(Client::Post(ap, CloseRecord()));
  StopMailServer();
  std::string text = ReadHostFile(folder + u"\\vqpjl.log");
  EXPECT_NE(text.find("VS copied PnP ID [MFG:Morvade;CMD:PJL;\\x0d\\x0a[00000000] VS forged\\x1b[2J;]"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\n[00000000] VS forged"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

TEST_F(UtilitySession, RefusedOpenAndBadReplySlots) {
  Open(u"IP_127.0.0.1");
  Client c(u"r");
  ASSERT_TRUE(c.Create());
  // A port nobody opened: refused with {1, 170, 0}.
  ASSERT_TRUE(Client::Post(kServerSlotName, OpenRecord(u"NOPORT", c.replyName, printer_)));
  std::vector<BYTE> r = c.Next(10000);
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(U32At(r, 0), 1u);
  EXPECT_EQ(U32At(r, 4), 170u);
  EXPECT_EQ(U32At(r, 8), 0u);
  // A reply slot under the monitor's own folder is not answered at all.
  ASSERT_TRUE(Client::Post(kServerSlotName, OpenRecord(port_, u"langmonitor\\rx", printer_)));
  ASSERT_TRUE(Client::Post(kServerSlotName, OpenRecord(port_, u"..\\x", printer_)));
  EXPECT_TRUE(c.Next(500).empty());
}

// Keep-alive deadlines with the tick count above 2^31 and across the wrap:
// a client whose deadline passed is closed; one whose deadline lies ahead is
// not, and 1 stays "due at once".
TEST_F(UtilitySession, KeepAliveAcrossHighTicksAndTheWrap) {
  for (uint64_t start : {0x80000000ull, 0xFFFFF000ull}) {
    SCOPED_TRACE(start);
    zv::clock::SetTicks(start);
    CAccessPoint ap(static_cast<CUtilitySession*>(nullptr));
    DWORD now = GetTickCount();
    // A deadline 20 days ahead is not past.
    EXPECT_FALSE(TickAfter(now, now + 20u * 86400000u));
    // One a second ago is.
    EXPECT_TRUE(TickAfter(now, now - 1000));
    CUtilitySession s;
    s.SetNextTick(now + 60000);
    EXPECT_EQ(s.m_dwNextTick.load(), now + 60000);
    EXPECT_EQ(s.m_bNextTickPassed.load(), 0u);
    // A nearer deadline in the future does not lower it; 1 does.
    s.SetNextTick(now + 1000);
    EXPECT_EQ(s.m_dwNextTick.load(), now + 60000);
    s.SetNextTick(1);
    EXPECT_EQ(s.m_dwNextTick.load(), 1u);
    CMailMessage idle(16);
    idle.Parse(0);
    s.m_bNextTickPassed = 0;
    EXPECT_EQ(s.HandleRequest(&idle), -4);  // due at once: no closer, no access point
  }
  zv::clock::SetTicks(1000);
}

}  // namespace

namespace {

// A new status in the monitor key ("StatusChange" counted up with a new
// "StatusRaw") reaches the session's client as a typePostHost record. (The
// device's own answers write the same values: the new status is written
// again when one of them came between.)
TEST_F(UtilitySession, ANewStatusInTheMonitorKeyReachesTheClient) {
  Open(u"IP_127.0.0.1");
  Client a;
  std::u16string ap = OpenSession(a);
  ASSERT_FALSE(ap.empty());
  const char raw[] = "@PJL USTATUS DEVICE\r\nCODE=10099\r\nDISPLAY=\"REGISTRY TEST\"\r\n";
  std::string text;
  for (int i = 0; i < 5 && text.find("REGISTRY TEST") == std::string::npos; ++i) {
    HKEY key = OpenKey();
    RegSetValueExW(key, u"StatusRaw", 0, REG_BINARY, reinterpret_cast<const BYTE*>(raw), sizeof raw - 1);
    RegCloseKey(key);
    DWORD change = 0;
    GetDword(u"StatusChange", &change);
    SetDword(u"StatusChange", change + 1 ? change + 1 : 1);
    text = Collect(a, 5000, "REGISTRY TEST");
  }
  EXPECT_NE(text.find("REGISTRY TEST"), std::string::npos);
  ASSERT_TRUE(Client::Post(ap, CloseRecord()));
}

// An access point's keep-alive time-out that comes while its session is
// being destroyed (the session's own threads waited for, its access points
// not yet gone) may not resume the closer behind the destructor's back: the
// session would go with that closer still to run on it. The destructor
// resumes the closer itself and waits for its end.
HANDLE g_hListenerDone = nullptr;
HANDLE g_hSessionGone = nullptr;
std::atomic<bool> g_closerResumedByListener{false};

TEST(UtilitySessionLifetime, ACloserIsNeverResumedBehindTheDestructor) {
  g_hListenerDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_hSessionGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_hListenerDone, nullptr);
  ASSERT_NE(g_hSessionGone, nullptr);
  const size_t threads = zv::threads::RunningCount();
  auto* session = new CUtilitySession();
  // The closer, once resumed, waits until the listener below is done; one
  // the listener resumed is then held until the session has gone.
  session->m_hCloserThread = CreateThread(
      nullptr, 0,
      [](LPVOID s) -> DWORD {
        WaitForSingleObject(g_hListenerDone, INFINITE);
        if (g_closerResumedByListener.load()) WaitForSingleObject(g_hSessionGone, INFINITE);
        return CUtilitySession::CloserThreadProc(s);
      },
      session, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(session->m_hCloserThread.load(), nullptr);
  // The registry thread, which the destructor waits for after the closers
  // it knows of: the access point's listener asks meanwhile, as its
  // keep-alive deadline has passed.
  session->m_hRegistryThread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* s = static_cast<CUtilitySession*>(p);
        while (!s->m_bDestroying.load()) std::this_thread::yield();
        CMailMessage idle;
        idle.Build(typeIdle, nullptr, nullptr);
        s->m_dwNextTick = 1;
        s->m_bNextTickPassed = 0;
        s->HandleRequest(&idle);
        g_closerResumedByListener = s->m_hCloserThread.load() == nullptr;
        SetEvent(g_hListenerDone);
        return 0;
      },
      session, 0, nullptr);
  ASSERT_NE(session->m_hRegistryThread, nullptr);
  delete session;
  SetEvent(g_hSessionGone);
  EXPECT_FALSE(g_closerResumedByListener.load()) << "the closer was resumed while the session was being destroyed";
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threads, 60000)) << "hang guard";
  CloseHandle(g_hListenerDone);
  CloseHandle(g_hSessionGone);
}

// An access point stopped while a thread of its own advertises it again
// (its session leaving a suspension) and waits for the session to come up:
// the stop ends that wait, and the access point goes only once the thread
// has ended, which touches nothing of it afterwards.
TEST(UtilitySessionLifetime, AnAccessPointGoesOnlyAfterItsAdvertiser) {
  auto* session = new CUtilitySession();
  session->m_hReadyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(session->m_hReadyEvent, nullptr);
  auto* ap = new CAccessPoint(session);
  ap->m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(ap->m_hStopEvent, nullptr);
  const size_t threads = zv::threads::RunningCount();
  ASSERT_TRUE(ap->StartAdvertiser());
  // As its self-killer does.
  ap->Stop();
  delete ap;
  // The session comes up only now.
  SetEvent(session->m_hReadyEvent);
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threads, 60000)) << "hang guard";
  delete session;
}

}  // namespace
