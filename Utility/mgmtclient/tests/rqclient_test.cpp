// rqclient.dll as an outside program uses it: loaded by file name, its
// export bound by name, against the print-management server stand-in
// zvpolicyd on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "policy_server/policy_server_process.h"
#include "rqclient/rqclient.h"

namespace {

using zv::settings::ScopedSetting;

class RqClientTest : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(ZV_RQCLIENT_PATH);
    ASSERT_NE(module_, nullptr);
    getInstance_ = reinterpret_cast<PFN_RQCLIENT_GetInstance>(GetProcAddress(module_, "RQCLIENT_GetInstance"));
    ASSERT_NE(getInstance_, nullptr);
  }
  void TearDown() override {
    // The library's detach destroys the factory and its objects.
    if (module_) FreeLibrary(module_);
    server_.reset();
  }

  void StartServer(const std::string& users, const std::string& fail = "",
                   const std::vector<std::string>& options = {}) {
    server_.reset();
    server_ = std::make_unique<policy_server::PolicyServerProcess>(ZV_ZVPOLICYD_PATH, testing::TempDir(), users, fail,
                                                                   options);
    ASSERT_TRUE(server_->Running());
    port_ = std::to_string(server_->Port());
    ca_.reset();
    ca_ = std::make_unique<ScopedSetting>("TlsCaFile", server_->CertFile());
  }

  RqClientParams Params(const char* address = "127.0.0.1", const char16_t* user = u"alice",
                        const char16_t* password = u"s3cret", uint8_t windows = 0) {
    RqClientParams p{};
    p.address = address;
    p.port = port_.c_str();
    p.userName = user;
    p.password = password;
    p.isWindowsAuth = windows;
    p.clientIP = "10.0.0.7";
    return p;
  }

  int32_t Instance(const RqClientParams& p, CRqClient** out, uint8_t force = 0) { return getInstance_(&p, force, out); }

  // A value through the two-call sequence; "<code N>" when a call fails.
  static std::string Value(CRqClient* c, const char* key) {
    int32_t len = 0;
    int32_t rc = c->Get(key, nullptr, &len);
    if (rc == VQRQC_RESULT_OK && len == 0) return "";
    if (rc != VQRQC_RESULT_ARGUMENT_ERROR) return "<code " + std::to_string(rc) + ">";
    std::string v(static_cast<size_t>(len), '\0');
    rc = c->Get(key, v.data(), &len);
    if (rc != VQRQC_RESULT_OK) return "<code " + std::to_string(rc) + ">";
    v.resize(v.size() - 1);
    return v;
  }

  // Exchanges the server logged ("result=" lines).
  size_t Exchanges() const {
    const std::string log = server_->Log();
    size_t n = 0;
    for (size_t at = 0; (at = log.find("result=", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  HMODULE module_ = nullptr;
  PFN_RQCLIENT_GetInstance getInstance_ = nullptr;
  std::unique_ptr<policy_server::PolicyServerProcess> server_;
  std::unique_ptr<ScopedSetting> ca_;
  std::string port_;
};

TEST_F(RqClientTest, ObjectsAreKeyedByServerUserAndMode) {
  StartServer("alice s3cret windows 20=abc\nalice n3w 20=def\n");
  CRqClient* a = nullptr;
  RqClientParams p = Params("localhost", u"alice");
  ASSERT_EQ(Instance(p, &a), VQRQC_RESULT_OK) << server_->Log();
  EXPECT_EQ(Value(a, "Policy.20"), "abc");
  // Case-different address and user: the same object, not fetched again.
  CRqClient* b = nullptr;
  ASSERT_EQ(Instance(Params("LOCALHOST", u"ALICE"), &b), VQRQC_RESULT_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Exchanges(), 1u);
  // Another mode: another object, over the Windows-authentication path.
  CRqClient* w = nullptr;
  ASSERT_EQ(Instance(Params("localhost", u"alice", u"", 1), &w), VQRQC_RESULT_OK) << server_->Log();
  EXPECT_NE(w, a);
  EXPECT_NE(server_->Log().find("DriverAccessServiceWindows user=alice result=Success"), std::string::npos);
  // A changed password reloads the same object.
  CRqClient* c = nullptr;
  ASSERT_EQ(Instance(Params("localhost", u"alice", u"n3w"), &c), VQRQC_RESULT_OK);
  EXPECT_EQ(c, a);
  EXPECT_EQ(Value(a, "Policy.20"), "def");
  EXPECT_EQ(Exchanges(), 3u);
  // A refused password: the code, the out pointer untouched, the data kept.
  CRqClient* d = nullptr;
  EXPECT_EQ(Instance(Params("localhost", u"alice", u"wrong"), &d), VQRQC_RESULT_AUTHENTICATION_ERROR);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(Value(a, "Policy.20"), "def");
}

TEST_F(RqClientTest, GetAnswersLengthsValuesAndMissingKeys) {
  StartServer("alice s3cret 20=abc 21= 22=first 22=second\n");
  CRqClient* c = nullptr;
  ASSERT_EQ(Instance(Params(), &c), VQRQC_RESULT_OK) << server_->Log();
  int32_t len = 99;
  EXPECT_EQ(c->Get("Policy.20", nullptr, &len), VQRQC_RESULT_ARGUMENT_ERROR);
  EXPECT_EQ(len, 4);
  char small[3] = {};
  len = sizeof small;
  EXPECT_EQ(c->Get("Policy.20", small, &len), VQRQC_RESULT_ARGUMENT_ERROR);
  EXPECT_EQ(len, 4);
  char room[16] = {};
  len = sizeof room;
  EXPECT_EQ(c->Get("Policy.20", room, &len), VQRQC_RESULT_OK);
  EXPECT_STREQ(room, "abc");
  EXPECT_EQ(len, 16) << "the length stays as it was";
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"Policy.21", ""},        // an empty value
               {"Policy.22", "first"},   // a repeated key keeps its first value
               {"policy.20", ""},        // keys are compared with case
               {"Policy.99", ""},        // missing
               {"DriverAccess.ErrorCode", "Success"},
               {"DriverAccess.Credential", "alice"}};
  for (const Case& k : cases) EXPECT_EQ(Value(c, k.key), k.value) << k.key;
  len = 5;
  EXPECT_EQ(c->Get("Policy.99", room, &len), VQRQC_RESULT_OK);
  EXPECT_EQ(len, 0);
}

TEST_F(RqClientTest, DataIsFetchedAgainAfterItsLifetimeAndAPause) {
  StartServer("alice s3cret 20=abc\n");
  zv::clock::ScopedManualClock clock;
  CRqClient* c = nullptr;
  ASSERT_EQ(Instance(Params(), &c), VQRQC_RESULT_OK);
  // Looked up every minute: never fetched again by age.
  for (int minute = 0; minute < 100; ++minute) {
    zv::clock::Advance(60 * 1000);
    ASSERT_EQ(Value(c, "Policy.20"), "abc");
  }
  EXPECT_EQ(Exchanges(), 1u);
  // More than 5400 s since the load, but only 300 s of pause: kept.
  zv::clock::Advance(300 * 1000);
  EXPECT_EQ(Value(c, "Policy.20"), "abc");
  EXPECT_EQ(Exchanges(), 1u);
  // A pause of more than 300 s: the next Get fetches again.
  zv::clock::Advance(301 * 1000);
  EXPECT_EQ(Value(c, "Policy.20"), "abc");
  EXPECT_EQ(Exchanges(), 2u);
  // The same at Init.
  zv::clock::Advance(5401 * 1000);
  CRqClient* again = nullptr;
  EXPECT_EQ(Instance(Params(), &again), VQRQC_RESULT_OK);
  EXPECT_EQ(Exchanges(), 3u);
  EXPECT_EQ(Instance(Params(), &again, 1), VQRQC_RESULT_OK) << "forced";
  EXPECT_EQ(Exchanges(), 4u);
}

// The password travels escaped in the body and in the Basic credentials;
// the server reads both back and lets the user in only when they agree.
TEST_F(RqClientTest, EscapedPasswordsAndXmlSpecialUserNames) {
  StartServer("a<b p&w\xC3\xA9! 20=1\nalice s3cret 20=2\n");
  CRqClient* c = nullptr;
  ASSERT_EQ(Instance(Params("127.0.0.1", u"a<b", u"p&w\u00e9!"), &c), VQRQC_RESULT_OK) << server_->Log();
  EXPECT_EQ(Value(c, "Policy.20"), "1");
  EXPECT_NE(server_->Log().find("user=a<b result=Success"), std::string::npos) << server_->Log();
}

TEST_F(RqClientTest, ServerAnswersGiveTheirCodes) {
  struct Case {
    const char* name;
    const char* fail;
    std::vector<std::string> options;
    const char* address;
    int32_t code;
    size_t exchanges;
  } cases[] = {
      {"refused on an address", "401", {}, "127.0.0.1", VQRQC_RESULT_AUTHENTICATION_ERROR, 1},
      {"refused without a short host", "401", {}, "localhost", VQRQC_RESULT_AUTHENTICATION_ERROR, 1},
      {"refused by both names", "401", {"--name", "localhost.localhost"}, "localhost.localhost",
       VQRQC_RESULT_AUTHENTICATION_ERROR, 2},
      {"let in by the short name", "", {"--name", "localhost.localhost", "--only-host", "localhost"},
       "localhost.localhost", VQRQC_RESULT_OK, 3},
      {"a dot at position 1", "", {"--name", "a.localhost", "--only-host", "localhost"}, "a.localhost",
       VQRQC_RESULT_AUTHENTICATION_ERROR, 1},
      {"a SOAP fault", "500", {}, "127.0.0.1", VQRQC_RESULT_CONNECTION_ERROR, 1},
      {"a locked account", "locked", {}, "127.0.0.1", VQRQC_RESULT_ACCOUNT_LOCKED, 1},
      {"a master-server failure", "master", {}, "127.0.0.1", VQRQC_RESULT_SERVICE_ERROR, 1},
      {"no error code", "nocode", {}, "127.0.0.1", VQRQC_RESULT_SERVICE_ERROR, 1},
  };
  ScopedSetting timeout("RqClientTimeout", "5");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StartServer("alice s3cret 20=abc\n", k.fail, k.options);
    CRqClient* c = nullptr;
    EXPECT_EQ(Instance(Params(k.address), &c), k.code);
    EXPECT_EQ(c != nullptr, k.code == VQRQC_RESULT_OK);
    EXPECT_EQ(Exchanges(), k.exchanges) << server_->Log();
  }
  // The last two: the short host's exchanges in their versions.
  StartServer("alice s3cret\n", "", {"--name", "localhost.localhost", "--only-host", "localhost"});
  CRqClient* c = nullptr;
  ASSERT_EQ(Instance(Params("localhost.localhost"), &c), VQRQC_RESULT_OK);
  const std::string log = server_->Log();
  const size_t first = log.find("result=refused host=localhost.localhost HTTP/1.1");
  const size_t probe = log.find("result=Success host=localhost HTTP/1.0");
  const size_t second = log.find("result=Success host=localhost HTTP/1.1");
  EXPECT_TRUE(first < probe && probe < second && second != std::string::npos) << log;
}

// A verdict other than "Success" still replaces the data: the object
// answers from it without fetching again until it expires.
TEST_F(RqClientTest, AFailedVerdictKeepsTheNewData) {
  for (const char* fail : {"locked", "nocode"}) {
    SCOPED_TRACE(fail);
    StartServer("alice s3cret 20=abc\n");
    CRqClient* c = nullptr;
    ASSERT_EQ(Instance(Params(), &c), VQRQC_RESULT_OK);
    const std::string port = port_;
    StartServer("alice s3cret 20=xyz\n", fail, {"--port", port});
    ASSERT_EQ(port_, port);
    EXPECT_EQ(Instance(Params(), &c, 1), std::string(fail) == "locked" ? VQRQC_RESULT_ACCOUNT_LOCKED
                                                                          : VQRQC_RESULT_SERVICE_ERROR);
    EXPECT_EQ(Value(c, "DriverAccess.ErrorCode"), std::string(fail) == "locked" ? "AccountLockedFault" : "");
    EXPECT_EQ(Value(c, "Policy.20"), std::string(fail) == "locked" ? "" : "xyz");
    EXPECT_EQ(Exchanges(), 1u) << "no fetch after the verdict";
    FreeLibrary(module_);
    SetUp();
  }
}

TEST_F(RqClientTest, AServerThatNeverAnswersEndsWithAConnectionError) {
  StartServer("alice s3cret\n", "hang");
  ScopedSetting timeout("RqClientTimeout", "1");
  CRqClient* c = nullptr;
  EXPECT_EQ(Instance(Params(), &c), VQRQC_RESULT_CONNECTION_ERROR);
  EXPECT_NE(server_->Log().find("result=held"), std::string::npos);
  // Nothing listening, an untrusted certificate, a bad port: no exchange.
  CRqClient* d = nullptr;
  {
    ScopedSetting other("TlsCaFile", "/nonexistent.pem");
    StartServer("alice s3cret\n");
    ScopedSetting wrong("TlsCaFile", "/nonexistent.pem");
    EXPECT_EQ(Instance(Params(), &d), VQRQC_RESULT_CONNECTION_ERROR);
  }
  RqClientParams bad = Params();
  bad.port = "70000";
  EXPECT_EQ(Instance(bad, &d), VQRQC_RESULT_CONNECTION_ERROR);
  server_.reset();
  EXPECT_EQ(Instance(Params(), &d), VQRQC_RESULT_CONNECTION_ERROR);
  EXPECT_EQ(d, nullptr);
}

TEST_F(RqClientTest, RecordsAreChecked) {
  StartServer("alice s3cret\n");
  CRqClient* c = nullptr;
  EXPECT_EQ(getInstance_(nullptr, 0, &c), VQRQC_RESULT_ARGUMENT_ERROR);
  RqClientParams p = Params();
  EXPECT_EQ(getInstance_(&p, 0, nullptr), VQRQC_RESULT_ARGUMENT_ERROR);
  const std::string longAddress(257, 'a');
  EXPECT_EQ(Instance(Params(longAddress.c_str()), &c), VQRQC_RESULT_ARGUMENT_ERROR);
  const std::u16string longPassword(257, u'x');
  EXPECT_EQ(Instance(Params("127.0.0.1", u"alice", longPassword.c_str()), &c), VQRQC_RESULT_ARGUMENT_ERROR);
  p.password = nullptr;
  EXPECT_EQ(Instance(p, &c), VQRQC_RESULT_ARGUMENT_ERROR);
  p = Params();
  p.attributesCount = 1;
  EXPECT_EQ(Instance(p, &c), VQRQC_RESULT_ARGUMENT_ERROR);
  EXPECT_EQ(Exchanges(), 0u);
  // Attributes: a change of them reloads.
  const char* one[] = {"color"};
  const char* other[] = {"COLOR"};
  const char* two[] = {"color", "duplex"};
  p.attributes = one;
  p.attributesCount = 1;
  ASSERT_EQ(Instance(p, &c), VQRQC_RESULT_OK);
  p.attributes = other;
  EXPECT_EQ(Instance(p, &c), VQRQC_RESULT_OK);
  EXPECT_EQ(Exchanges(), 1u) << "attributes compare without case";
  p.attributes = two;
  p.attributesCount = 2;
  EXPECT_EQ(Instance(p, &c), VQRQC_RESULT_OK);
  EXPECT_EQ(Exchanges(), 2u);
}

// The trace: only with "Debug" 1, prefixed, cut at 256 bytes, never a
// password; credential values by their length.
TEST_F(RqClientTest, TheTraceShowsNoSecrets) {
  FreeLibrary(module_);
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvDriver", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(h, u"Debug", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  zv::debug::ScopedCapture capture;
  SetUp();
  StartServer("alice pa55w0rd 20=abc\n");
  CRqClient* c = nullptr;
  ASSERT_EQ(Instance(Params("127.0.0.1", u"alice", u"pa55w0rd"), &c), VQRQC_RESULT_OK);
  EXPECT_EQ(Value(c, "DriverAccess.Credential"), "alice");
  FreeLibrary(module_);
  module_ = nullptr;
  RegDeleteValueW(h, u"Debug");
  RegCloseKey(h);
  const std::vector<std::string> lines = capture.Take();
  std::string all;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("rqclient.dll: ", 0), 0u) << line;
    EXPECT_LT(line.size(), 256u);
    all += line + "\n";
  }
  for (const char* text : {"DllMain(): DLL_PROCESS_ATTACH", "RQCLIENT_GetInstance(): new CRqClientFactory()",
                           "CRqClientFactory::GetInstance(127.0.0.1:", "new instance, rqClientImpl(",
                           "key(Policy.20), value(abc)", "key(DriverAccess.Credential), value(<5 bytes>)",
                           "CRqClientFactory::GetInstance(): returning 0.", "DllMain(): DLL_PROCESS_DETACH"})
    EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
  EXPECT_EQ(all.find("pa55w0rd"), std::string::npos);
  EXPECT_EQ(all.find("value(alice)"), std::string::npos);
}

}  // namespace
