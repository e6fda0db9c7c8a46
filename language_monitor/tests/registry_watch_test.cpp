// The registry thread's status values: the peer monitor's status copied
// into the monitor key (its own text or the composed status line), the
// monitor key's status posted, and the thread's ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "monitor.h"
#include "monitor_fixture.h"
#include "outside_tools.h"
#include "platform/registry.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace {

using namespace monitor_test;

// Exercises the static status functions of CUtilitySession against real registry keys. A fixture
// keeps a peer key open in peer_, tests write the peer's values through it, and StatusRaw() reads
// back what arrived in the monitor key. CopyPeerStatus and PostStatusRaw are called directly, so
// their return values can be checked. RegistryThreadProc is called on the test's own thread where
// it must return at once, and on a real thread where it must run until killed.
constexpr char16_t kPeerPath[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Morvade PJL Language Monitor";

class RegistryWatch : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Clears values left by an earlier run, since RegCreateKeyExW opens an existing key with its
    // values in place.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPeerPath);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPeerPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &peer_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(peer_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPeerPath);
    // TheThreadEndsWithoutItsKey points the monitor at other paths; without this, later tests
    // would inherit the last one.
    SetMonitorKeyPath(kMonitorKeyPath);
    MonitorTest::TearDown();
  }
  // `cb` counts bytes, and a terminator is stored only if the caller counts it. A failed ASSERT
  // here leaves just this helper; the calling test goes on.
  void Peer(const char16_t* name, DWORD type, const void* data, size_t cb) {
    ASSERT_EQ(RegSetValueExW(peer_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(cb)),
              ERROR_SUCCESS);
  }
  void PeerDword(const char16_t* name, DWORD v) { Peer(name, REG_DWORD, &v, 4); }
  static std::string StatusRaw() {
    HKEY key = OpenKey();
    BYTE buffer[512];
    // In: the buffer's capacity; out: the bytes stored. Building the string from that count keeps
    // embedded zero bytes, as in "@PJL\0x". A value above 512 bytes fails the query and reads as
    // "(none)".
    DWORD cb = sizeof buffer;
    const LONG rc = RegQueryValueExW(key, u"StatusRaw", nullptr, nullptr, buffer, &cb);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(reinterpret_cast<char*>(buffer), cb) : std::string("(none)");
  }
  HKEY peer_ = nullptr;
};

// `display` must bring its own closing quote, because only the opening one is added here: the
// quote takes the last of the field's 33 bytes.
std::string Line(const std::string& code, const std::string& display, const std::string& online) {
  return "@PJL USTATUS DEVICE\r\nCODE=" + code + "\r\nDISPLAY=\"" + display + "\r\nONLINE=" + online + "\r\n\a\f";
}

// The peer's status as the monitor key gets it.
TEST_F(RegistryWatch, ThePeersStatusIsCopiedOrComposed) {
  const std::string full33(33, 'M');
  // The three flags decide which peer values exist; a value whose flag is false is never written.
  // Codes keep their last five digits (123456 gives "23456"), and any nonzero online state, such
  // as 2, gives "TRUE ".
  struct Case {
    const char* what;
    std::vector<BYTE> raw;  // empty: no "StatusRaw"
    bool code, message, online;
    DWORD codeValue, onlineValue;
    std::string messageText;
    std::string expected;  // "(none)": nothing written
  } cases[] = {
      {"its own text", {'@', 'P', 'J', 'L', 0, 'x'}, false, false, false, 0, 0, "", std::string("@PJL\0x", 6)},
      {"a short message, on line", {}, true, true, true, 10001, 1, "READY",
       Line("10001", std::string("READY") + std::string(1, '\0') + std::string(26, ' ') + "\"", "TRUE ")},
      {"a message of 33 bytes, off line", {}, true, true, true, 40021, 0, full33,
       Line("40021", std::string(32, 'M') + "\"", "FALSE")},
      {"a code above five digits", {}, true, true, true, 123456, 2, full33,
       Line("23456", std::string(32, 'M') + "\"", "TRUE ")},
      {"a message too long", {}, true, true, true, 10001, 1, std::string(34, 'L'), "(none)"},
      {"no code", {}, false, true, true, 0, 1, "READY", "(none)"},
      {"no message", {}, true, false, true, 10001, 1, "", "(none)"},
      {"no online state", {}, true, true, false, 10001, 1, "READY", "(none)"},
      {"a text above 256 bytes, composed instead", std::vector<BYTE>(257, 'R'), true, true, true, 10001, 0, full33,
       Line("10001", std::string(32, 'M') + "\"", "FALSE")},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty peer key. Otherwise "no code" would still find the code of
    // the case before it and compose a line.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPeerPath);
    RegCloseKey(peer_);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPeerPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &peer_, nullptr),
              ERROR_SUCCESS);
    // Removes the previous case's result, so that "(none)" proves this call wrote nothing.
    DeleteValue(u"StatusRaw");
    if (!c.raw.empty()) Peer(u"StatusRaw", REG_BINARY, c.raw.data(), c.raw.size());
    if (c.code) PeerDword(u"PJL Status", c.codeValue);
    // A message is stored without a terminator; the short one with it.
    if (c.message)
      Peer(u"PJL Status Message", REG_BINARY, c.messageText.c_str(),
           c.messageText.size() + (c.messageText.size() < 33 ? 1 : 0));
    if (c.online) PeerDword(u"PJL Online State", c.onlineValue);
    const DWORD wrote = CUtilitySession::CopyPeerStatus(nullptr, peer_);
    EXPECT_EQ(wrote, c.expected == "(none)" ? 0u : 1u) << c.what;
    EXPECT_EQ(StatusRaw(), c.expected) << c.what;
    if (c.expected != "(none)" && c.raw.empty()) {
      // The composed line has a fixed size: 21 bytes of heading, 12 for the code, 44 for the
      // display, 14 for the online state and 2 closing control bytes make 93.
      EXPECT_EQ(StatusRaw().size(), 93u) << c.what;
    }
  }
  EXPECT_EQ(CUtilitySession::CopyPeerStatus(nullptr, nullptr), 0u);
}

// No monitor key path, or a monitor key that does not open: the thread
// ends at once; without "StatusRaw" nothing is posted.
TEST_F(RegistryWatch, TheThreadEndsWithoutItsKey) {
  CUtilitySession session;
  EXPECT_EQ(CUtilitySession::PostStatusRaw(&session), 0u);
  SetDword(u"StatusChange", 3);
  HKEY key = OpenKey();
  const char raw[] = "@PJL USTATUS DEVICE";
  // Stores 19 bytes, without the literal's terminator.
  RegSetValueExW(key, u"StatusRaw", 0, REG_BINARY, reinterpret_cast<const BYTE*>(raw), sizeof raw - 1);
  RegCloseKey(key);
  EXPECT_EQ(CUtilitySession::PostStatusRaw(&session), 1u) << "a value, no clients";

  SetMonitorKeyPath(nullptr);
  // Called directly, so a thread procedure that failed to return would hang the test here.
  EXPECT_EQ(CUtilitySession::RegistryThreadProc(&session), 0u);
  SetMonitorKeyPath(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\No Such Monitor");
  EXPECT_EQ(CUtilitySession::RegistryThreadProc(&session), 0u);
}

// A running thread copies the peer's status when its heartbeat changes
// and ends with eventKiller.
TEST_F(RegistryWatch, AHeartbeatCopiesThePeersStatusAndTheKillerEndsTheThread) {
  // Lives on this stack while the thread uses it, so the test must not return before the thread
  // has ended.
  CUtilitySession session;
  session.m_dwFrequency = 20;
  session.m_hPollingEvents[CUtilitySession::eventKiller] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const char raw[] = "PEER STATUS";
  Peer(u"StatusRaw", REG_BINARY, raw, sizeof raw - 1);
  // Written once, before the thread starts: the copy has to follow from the first heartbeat the
  // thread reads, as no later write changes it.
  PeerDword(u"Heartbeat", 7);
  HANDLE thread = CreateThread(nullptr, 0, &CUtilitySession::RegistryThreadProc, &session, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Hang guard far above a normal run.
  for (int i = 0; i < 6000 && StatusRaw() != "PEER STATUS"; ++i) Sleep(10);
  // The loop above also ends when its 6000 rounds run out; this check turns that into a failure.
  EXPECT_EQ(StatusRaw(), "PEER STATUS");
  // Must come before the wait below, which has no time limit.
  SetEvent(session.m_hPollingEvents[CUtilitySession::eventKiller]);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
}

}  // namespace
