// The SNMP library's one request against a real agent (snmpd on loopback).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/snmp_library.h"
#include "platform/settings.h"
#include "snmpd_server.h"

namespace {

using zvtest::SnmpdServer;

// The agents here run with this community. It must differ from "public", which one test sends to
// check that a wrong community gets no answer.
constexpr char kCommunity[] = "zv-ro-7Qk";
constexpr char kModelOid[] = ".1.3.6.1.4.1.32473.1.1.1.0";

// The module is opened once for the suite and its one export is called through a plain function
// pointer, as the driver would do. Each test starts its own agent and asks through the helper,
// which also checks the bounds of the answer buffer.
class GetSnmpRequestTest : public ::testing::Test {
 protected:
  // The handle is not closed again. If the module or its export cannot be loaded, the pointer
  // stays null and SetUp fails each test before its body could call through it.
  static void SetUpTestSuite() {
    handle_ = dlopen(ZV_VQDISCOVER_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_) get_ = reinterpret_cast<PFN_GetSnmpRequest>(dlsym(handle_, zv::snmp::kGetSnmpRequestExport));
  }
  void SetUp() override { ASSERT_NE(get_, nullptr) << dlerror(); }

  // The answer to one object (empty when none), with the call's result.
  std::string Ask(const std::string& host, const char* oid, const char* community = kCommunity, int size = 260,
                  BOOL* answered = nullptr) {
    // Eight guard bytes follow the stated size. With size 9 the text may take indexes 0 to 7 and
    // the terminator index 8, so index 9 must still hold '#'.
    std::vector<char> buffer(static_cast<size_t>(size) + 8, '#');
    // The three numbers and the write community are parameters the export ignores; only host,
    // object, buffer, size and read community matter.
    const BOOL b = get_(host.c_str(), oid, buffer.data(), size, 4, 5, 1, community, "private");
    if (answered) *answered = b;
    EXPECT_EQ(buffer[static_cast<size_t>(size)], '#') << "written past the size";
    // The text ends at the first zero byte. The library writes one at the start before it looks at
    // the host or object, so a refused request reads as empty and not as a run of '#'.
    return std::string(buffer.data());
  }

  static std::vector<SnmpdServer::Answer> Answers() {
    return {{kModelOid, "octet_str", "ZV-C4535 Office"},
            {".1.3.6.1.4.1.32473.43.20.1.1.2.1.2", "integer", "7"},
            {".1.3.6.1.4.1.32473.43.20.1.1.3.1.2", "integer", "-3"},
            {".1.3.6.1.4.1.32473.2.1.0", "object_id", ".1.3.6.1.4.1.32473.9"},
            {".1.3.6.1.4.1.32473.2.2.0", "uinteger", "4000000000"}};
  }

  static void* handle_;
  static PFN_GetSnmpRequest get_;
};

void* GetSnmpRequestTest::handle_ = nullptr;
PFN_GetSnmpRequest GetSnmpRequestTest::get_ = nullptr;

TEST_F(GetSnmpRequestTest, AnswersEachKindAsTextCutToTheBuffer) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Answers());
  BOOL answered = FALSE;
  EXPECT_EQ(Ask(agent.Address(), kModelOid, kCommunity, 260, &answered), "ZV-C4535 Office");
  EXPECT_TRUE(answered);
  EXPECT_EQ(Ask(agent.Address(), ".1.3.6.1.4.1.32473.43.20.1.1.2.1.2"), "7");
  // ParseOid skips one leading dot, so both spellings give the same arcs. The value also shows
  // that the sign survives.
  EXPECT_EQ(Ask(agent.Address(), "1.3.6.1.4.1.32473.43.20.1.1.3.1.2"), "-3") << "with or without the leading dot";
  EXPECT_EQ(Ask(agent.Address(), ".1.3.6.1.4.1.32473.2.1.0"), ".1.3.6.1.4.1.32473.9");
  EXPECT_EQ(Ask(agent.Address(), ".1.3.6.1.4.1.32473.2.2.0"), "4000000000");
  // Nine bytes hold eight characters and the terminator, so the text is cut just before the blank.
  EXPECT_EQ(Ask(agent.Address(), kModelOid, kCommunity, 9), "ZV-C4535") << "size - 1 bytes";
  EXPECT_EQ(Ask("IP_" + agent.Address(), kModelOid), "ZV-C4535 Office") << "a TCP/IP port name";
}

TEST_F(GetSnmpRequestTest, AbsentObjectsWrongCommunitiesAndOtherTransportsGetNoAnswer) {
  // The library reads this setting for each request. A request nobody answers waits twice, here
  // about 300 ms, so a short value keeps the test quick.
  zv::settings::ScopedSetting wait("SnmpWaitMs", "150");
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Answers());
  BOOL answered = TRUE;
  // The agent does reply here, but with a kind that carries no value. ReplyToText then writes
  // nothing, and as the kind is not an octet string the call returns FALSE.
  EXPECT_EQ(Ask(agent.Address(), ".1.3.6.1.2.1.43.13.4.1.9.1.3", kCommunity, 260, &answered), "")
      << "noSuchObject";
  EXPECT_FALSE(answered);
  EXPECT_EQ(Ask(agent.Address(), kModelOid, "public"), "") << "another community";
  const std::string port = std::to_string(agent.Port());
  // The agent's real port is used, so a transport prefix that slipped through could reach a live
  // agent and show up as an answer.
  for (const std::string& host : std::vector<std::string>{"udp:127.0.0.1:" + port, "tcp:127.0.0.1:" + port, "unix:/tmp/snmp",
                                  "/tmp/snmp", "127.0.0.1 :" + port, "ip_127.0.0.1:" + port}) {
    EXPECT_EQ(Ask(host, kModelOid), "") << host;
  }
  // ParseOid takes digits and single dots only. Names fail at their first letter, a trailing dot
  // fails for want of an arc, and "1" and "" fall short of the two arcs required.
  for (const char* oid : {"iso.3.6.1", ".1.3.6.1.", "SNMPv2-MIB::sysDescr.0", "1", ""})
    EXPECT_EQ(Ask(agent.Address(), oid), "") << oid;
  EXPECT_EQ(get_(agent.Address().c_str(), kModelOid, nullptr, 260, 4, 5, 1, kCommunity, ""), FALSE);
}

TEST_F(GetSnmpRequestTest, SilenceEndsAfterTheWaitAndOneRetry) {
  zv::settings::ScopedSetting wait("SnmpWaitMs", "200");
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Answers());
  // The port is taken from a running agent and then closed, which gives a well-formed address with
  // nobody behind it.
  const std::string silent = "127.0.0.1:" + std::to_string(agent.Port());
  agent.Stop();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Ask(silent, kModelOid), "");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // One try and one retry of 200 ms make 400 ms; the bound leaves 50 ms of slack for timer
  // rounding.
  EXPECT_GE(ms.count(), 350) << "two waits of 200 ms";
  EXPECT_LT(ms.count(), 3000);
}

TEST_F(GetSnmpRequestTest, ThreadsAskAtOnce) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Answers());
  // The slots exist before the threads start, so the vector never moves and each thread writes
  // only its own element. They are read after the joins.
  std::vector<std::string> answers(6);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < answers.size(); ++i)
    threads.emplace_back([&, i] {
      char buffer[260] = {};
      get_(agent.Address().c_str(), kModelOid, buffer, sizeof(buffer), 4, 5, 1, kCommunity, "");
      answers[i] = buffer;
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& a : answers) EXPECT_EQ(a, "ZV-C4535 Office");
}

}  // namespace
