// The WinHTTP-shaped client against the collector stand-in over real TLS.
#include "platform/winhttp.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http_collector/collector_process.h"
#include "net/http_status.h"
#include "platform/errors.h"
#include "platform/rpc.h"
#include "platform/settings.h"
#include "platform/testpoint.h"

namespace {

// What one request's callback saw, in order.
struct Seen {
  // Guards statuses, error and secureFlags, which the callback writes while the test thread waits.
  // Tests read error and secureFlags without it only after WaitFor has seen HANDLE_CLOSING, the
  // last status they expect.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<DWORD> statuses;
  // Copied from REQUEST_ERROR: dwResult tells which call failed and dwError why.
  WINHTTP_ASYNC_RESULT error{};
  DWORD secureFlags = 0;
  bool bReceiveOnSend = true;  // start receiving at SENDREQUEST_COMPLETE

  // Waits for `status`; generous bound only so that a broken client cannot
  // hang the test run.
  bool WaitFor(DWORD status) {
    std::unique_lock<std::mutex> lock(mutex);
    // Searches the whole history, so a status that arrived before the wait began counts too. The
    // result is false only if the status is still absent when the time is up.
    return cv.wait_for(lock, std::chrono::seconds(60), [&] {
      return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    });
  }
  // Returns a copy taken under the lock, so the caller can compare it while callbacks may still
  // append.
  std::vector<DWORD> Statuses() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses;
  }
};

// The context is the Seen pointer that Client::Send hands to WinHttpSendRequest; a notification
// without a context is dropped. The Seen must therefore outlive the request's last notification.
void Callback(HINTERNET h, DWORD_PTR context, DWORD status, LPVOID info, DWORD cbInfo) {
  auto* seen = reinterpret_cast<Seen*>(context);
  if (!seen) return;
  // Called before the lock is taken: std::mutex is not recursive, so a notification delivered on
  // this thread from inside the call would deadlock in the nested Callback.
  if (status == WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE && seen->bReceiveOnSend) WinHttpReceiveResponse(h, nullptr);
  std::lock_guard<std::mutex> lock(seen->mutex);
  // The size is checked before copying, because what info points to depends on the status.
  if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR && cbInfo == sizeof(WINHTTP_ASYNC_RESULT))
    std::memcpy(&seen->error, info, sizeof seen->error);
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && cbInfo == sizeof(DWORD))
    std::memcpy(&seen->secureFlags, info, sizeof(DWORD));
  // Recorded after the details and under the same lock, so a waiter that finds REQUEST_ERROR also
  // finds error filled in.
  seen->statuses.push_back(status);
  seen->cv.notify_all();
}

// Owns a session, a connection and one POST request, opened in that order. The constructor does
// not report a failed open; a test notices it through a null request or a false result from Send.
struct Client {
  HINTERNET session = nullptr, connect = nullptr, request = nullptr;
  explicit Client(int port, int receiveTimeoutMs = 0) {
    session = WinHttpOpen(u"ZV Telemetry/7.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    // Set before the connection and request are opened, because a WinHTTP handle takes over its
    // parent's callback when it is created.
    WinHttpSetStatusCallback(session, Callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    // Zero leaves the default timeouts alone. Otherwise the values are, in order, resolve (0 means
    // no limit), connect, send and receive, in milliseconds.
    if (receiveTimeoutMs) WinHttpSetTimeouts(session, 0, 60000, 30000, receiveTimeoutMs);
    connect = WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port), 0);
    // The object name has no leading slash; the request still goes out with the path "/collect".
    request = WinHttpOpenRequest(connect, u"POST", u"collect", u"HTTP/1.1", WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE | WINHTTP_FLAG_BYPASS_PROXY_CACHE);
  }
  // Starts the request and returns without waiting for an answer. The asynchronous send can read
  // the body after this returns, so the body is moved into body_, which lives as long as the
  // Client. The length of DWORD(-1) tells WinHTTP that the header text is null-terminated.
  bool Send(Seen* seen, std::string body) {
    body_ = std::move(body);
    return WinHttpAddRequestHeaders(request, u"content-type:application/x-www-form-urlencoded", DWORD(-1),
                                    WINHTTP_ADDREQ_FLAG_ADD) &&
           WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body_.data(), DWORD(body_.size()),
                              DWORD(body_.size()), reinterpret_cast<DWORD_PTR>(seen));
  }
  // Tests call this early to wait for HANDLE_CLOSING while their Seen still exists. Setting
  // request to null keeps the destructor from closing the handle a second time.
  void CloseRequest() {
    if (request) WinHttpCloseHandle(request);
    request = nullptr;
  }
  // Closes from child to parent: request, connection, then session.
  ~Client() {
    CloseRequest();
    if (connect) WinHttpCloseHandle(connect);
    if (session) WinHttpCloseHandle(session);
  }
  std::string body_;
};

class WinHttpTest : public ::testing::Test {
 protected:
  std::string folder_ = ::testing::TempDir();
};

TEST_F(WinHttpTest, PostsOverTlsAndSeesTheAnswer) {
  http_collector::CollectorProcess collector(ZV_ZVCOLLECT_PATH, folder_, "answer");
  ASSERT_TRUE(collector.Running());
  // In force before the client connects, so the TLS handshake can verify the collector against its
  // own certificate.
  zv::settings::ScopedSetting ca("TlsCaFile", collector.CertFile());
  // Declared outside the client's block, so it is still there for notifications raised while the
  // client closes its handles.
  Seen seen;
  {
    Client client(collector.Port());
    ASSERT_NE(client.request, nullptr);
    ASSERT_TRUE(client.Send(&seen, "v=1&t=event&ec=A%20B"));
    // Reached only because Callback starts receiving as soon as the send completes; the test
    // itself does not call WinHttpReceiveResponse.
    ASSERT_TRUE(seen.WaitFor(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
    // cb goes in as the size of status. With the number flag the code arrives as a DWORD rather
    // than as text.
    DWORD status = 0, cb = sizeof status;
    ASSERT_TRUE(WinHttpQueryHeaders(client.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                    WINHTTP_HEADER_NAME_BY_INDEX, &status, &cb, WINHTTP_NO_HEADER_INDEX));
    EXPECT_EQ(status, 204u);
    client.CloseRequest();
    // HANDLE_CLOSING is the last notification for a handle. After it nothing writes to seen any
    // more, and the status list is complete.
    ASSERT_TRUE(seen.WaitFor(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
  }
  // The whole list is compared, so an extra, repeated or reordered status fails as well.
  EXPECT_EQ(seen.Statuses(), (std::vector<DWORD>{WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE,
                                                 WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE,
                                                 WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING}));
  const auto lines = collector.Lines();
  ASSERT_EQ(lines.size(), 1u);
  http_collector::LoggedRequest req;
  ASSERT_TRUE(http_collector::ParseLogLine(lines[0], &req));
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/collect");
  EXPECT_EQ(req.version, "HTTP/1.1");
  EXPECT_EQ(req.Header("User-Agent"), "ZV Telemetry/7.0");
  EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
  // The body is sent unchanged and counted in bytes: "v=1&" is 4, "t=event&" is 8 and "ec=A%20B"
  // is 8, with %20 counting as three.
  EXPECT_EQ(req.Header("Content-Length"), "20");
  EXPECT_EQ(req.Header("Host"), "127.0.0.1:" + std::to_string(collector.Port()));
  EXPECT_EQ(req.Header("Accept"), "");  // nothing of the transport's own
  EXPECT_EQ(req.body, "v=1&t=event&ec=A%20B");
}

TEST_F(WinHttpTest, FailuresReachTheCallback) {
  struct Case {
    const char* mode;
    bool bTrustCollector;
    int receiveTimeoutMs;
    std::vector<DWORD> statuses;  // before HANDLE_CLOSING
    // The call the error is charged to. A closed connection fails the receive, because the send
    // has already completed; a held or untrusted one fails while the send is still pending.
    DWORD_PTR api;
    DWORD error;
  } cases[] = {
      {"close", true, 0,
       {WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR},
       API_RECEIVE_RESPONSE, ERROR_WINHTTP_CONNECTION_ERROR},
      {"hold", true, 150, {WINHTTP_CALLBACK_STATUS_REQUEST_ERROR}, API_SEND_REQUEST, ERROR_WINHTTP_TIMEOUT},
      {"foreign-cert", true, 0,
       {WINHTTP_CALLBACK_STATUS_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR},
       API_SEND_REQUEST, ERROR_WINHTTP_SECURE_FAILURE},
      // The collector's own authority is nobody's but the test's.
      {"answer", false, 0,
       {WINHTTP_CALLBACK_STATUS_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR},
       API_SEND_REQUEST, ERROR_WINHTTP_SECURE_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case gets its own collector, so the number of logged lines below belongs to this case
    // alone.
    http_collector::CollectorProcess collector(ZV_ZVCOLLECT_PATH, folder_, c.mode);
    ASSERT_TRUE(collector.Running());
    zv::settings::ScopedSetting ca("TlsCaFile", c.bTrustCollector ? collector.CertFile() : std::string());
    // Declared before client, and so destroyed after it: the callback may still write here while
    // the client closes its handles.
    Seen seen;
    Client client(collector.Port(), c.receiveTimeoutMs);
    ASSERT_TRUE(client.Send(&seen, "v=1"));
    ASSERT_TRUE(seen.WaitFor(WINHTTP_CALLBACK_STATUS_REQUEST_ERROR));
    client.CloseRequest();
    ASSERT_TRUE(seen.WaitFor(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
    std::vector<DWORD> want = c.statuses;
    // The request is closed after its error in each case, so this status ends every expected list.
    want.push_back(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING);
    EXPECT_EQ(seen.Statuses(), want);
    EXPECT_EQ(seen.error.dwResult, c.api);
    EXPECT_EQ(seen.error.dwError, c.error);
    // An untrusted certificate ends the handshake before the request is written, which is why the
    // collector's log stays empty.
    if (c.error == ERROR_WINHTTP_SECURE_FAILURE) {
      EXPECT_EQ(seen.secureFlags, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA);
      EXPECT_TRUE(collector.Lines().empty());  // nothing went out
    } else {
      // This holds for "hold" too: the request reached the collector although the timeout is
      // reported against the send.
      EXPECT_EQ(collector.Lines().size(), 1u);
    }
  }
}

TEST_F(WinHttpTest, ClosingAHeldRequestEndsItWithHandleClosingOnly) {
  http_collector::CollectorProcess collector(ZV_ZVCOLLECT_PATH, folder_, "hold");
  ASSERT_TRUE(collector.Running());
  zv::settings::ScopedSetting ca("TlsCaFile", collector.CertFile());
  Seen seen;
  Client client(collector.Port());
  ASSERT_TRUE(client.Send(&seen, "v=1"));
  // The request is held once the collector has logged it.
  for (int i = 0; i < 6000 && collector.Lines().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above gives up after 6000 waits of 5 ms, about 30 seconds; a request that never
  // arrived fails here.
  ASSERT_EQ(collector.Lines().size(), 1u);
  client.CloseRequest();
  ASSERT_TRUE(seen.WaitFor(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
  // Closing a pending request raises no REQUEST_ERROR, and SENDREQUEST_COMPLETE is absent because
  // the held send never completed.
  EXPECT_EQ(seen.Statuses(), std::vector<DWORD>{WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING});
}

TEST_F(WinHttpTest, HandlesAreCheckedByKindAndState) {
  HINTERNET session = WinHttpOpen(u"ZV Telemetry/7.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr,
                                  WINHTTP_FLAG_ASYNC);
  ASSERT_NE(session, nullptr);
  // A request must be opened on a connection; a session handle is valid but of the wrong kind.
  EXPECT_EQ(WinHttpOpenRequest(session, u"POST", u"collect", nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
  // No request is sent in this test, so nothing has to listen on port 1.
  HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", 1, 0);
  HINTERNET request = WinHttpOpenRequest(connect, u"POST", u"collect", nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(WinHttpReceiveResponse(request, nullptr));  // not sent yet
  EXPECT_FALSE(WinHttpAddRequestHeaders(request, u"no colon here", DWORD(-1), WINHTTP_ADDREQ_FLAG_ADD));
  EXPECT_TRUE(WinHttpCloseHandle(request));
  // A second close must be recognised and refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(WinHttpCloseHandle(request));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(WinHttpCloseHandle(connect));
  EXPECT_TRUE(WinHttpCloseHandle(session));
}

// The table asks for upper-case HTTP with a dotted version, exactly one space, and three digits
// from 100 up: 099 and 2040 are refused. The reason may be missing and a bare line feed may end
// the line, but a control character is refused. The escape \x01b is the single character 0x1B,
// because b is a hex digit too.
TEST(HttpStatusLine, OnlyWellFormedLinesGiveACode) {
  struct Case {
    const char* line;
    long code;  // -1: refused
  } cases[] = {
      {"HTTP/1.1 204 No Content\r\n", 204}, {"HTTP/1.0 200\n", 200},      {"HTTP/1.1 100 Continue\r\n", 100},
      {"HTTP/1.1 099 Low\r\n", -1},          {"HTTP/1.1 2x4 Odd\r\n", -1}, {"HTTP/1.1 2040\r\n", -1},
      {"HTTP/11 204\r\n", -1},               {"http/1.1 204\r\n", -1},     {"HTTP/1.1 204 a\x01b\r\n", -1},
      {"HTTP/1.1  204\r\n", -1},             {"", -1},
  };
  for (const Case& c : cases) {
    long code = -1;
    const bool ok = zv::net::ReadStatusLine(c.line, &code);
    EXPECT_EQ(ok ? code : -1, c.code) << c.line;
  }
  // Only the empty line ends the headers; a field line does not.
  EXPECT_TRUE(zv::net::IsEndOfHeaders("\r\n"));
  EXPECT_FALSE(zv::net::IsEndOfHeaders("X: y\r\n"));
}

// Spaces become %20 and a literal % stays as it is. With URL_DONT_ESCAPE_EXTRA_INFO escaping ends
// at the first # or ?, so "a ?b c" keeps its second space; without that flag the space after # is
// escaped as well.
TEST(UrlEscapeA, SpacesOnlyAndExtraInformation) {
  struct Case {
    const char* in;
    DWORD flags;
    const char* out;
  } cases[] = {
      {"Color Mode: Full Color", URL_ESCAPE_SPACES_ONLY | URL_DONT_ESCAPE_EXTRA_INFO, "Color%20Mode:%20Full%20Color"},
      {"Paper Size: Envelope #9 x", URL_ESCAPE_SPACES_ONLY | URL_DONT_ESCAPE_EXTRA_INFO,
       "Paper%20Size:%20Envelope%20#9 x"},
      {"a ?b c", URL_ESCAPE_SPACES_ONLY | URL_DONT_ESCAPE_EXTRA_INFO, "a%20?b c"},
      {"a #b c", URL_ESCAPE_SPACES_ONLY, "a%20#b%20c"},
      {"&=+%", URL_ESCAPE_SPACES_ONLY, "&=+%"},
      {"", URL_ESCAPE_SPACES_ONLY, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char buf[64];
    // Goes in as the buffer size and comes back as the length without the terminator. When the
    // buffer is too small it comes back as the size needed, terminator included.
    DWORD cch = sizeof buf;
    ASSERT_EQ(UrlEscapeA(c.in, buf, &cch, c.flags), S_OK);
    EXPECT_STREQ(buf, c.out);
    EXPECT_EQ(cch, std::strlen(c.out));
  }
  char small[4];
  DWORD cch = sizeof small;
  EXPECT_EQ(UrlEscapeA("a b", small, &cch, URL_ESCAPE_SPACES_ONLY), E_POINTER);
  EXPECT_EQ(cch, 6u);  // "a%20b" and its terminator
  // Set again because the failed call left 6 in it.
  cch = sizeof small;
  EXPECT_EQ(UrlEscapeA("a b", small, &cch, 0), E_INVALIDARG);
}

TEST(UuidCreateSequential, VersionOneWithOneNodeAndRisingTime) {
  int created = 0;
  zv::testpoint::SetForTests("uuid-created", [&] { ++created; });
  UUID a{}, b{};
  const RPC_STATUS ra = UuidCreateSequential(&a);
  const RPC_STATUS rb = UuidCreateSequential(&b);
  // The hook captures a local by reference, so it is removed before the test returns.
  zv::testpoint::SetForTests("uuid-created", {});
  EXPECT_TRUE(ra == RPC_S_OK || ra == RPC_S_UUID_LOCAL_ONLY);
  EXPECT_EQ(ra, rb);
  EXPECT_EQ(created, 2);
  for (const UUID* u : {&a, &b}) {
    // The top four bits of Data3 hold the version, so ticks must mask them off.
    EXPECT_EQ(u->Data3 >> 12, 1);           // version 1
    EXPECT_EQ(u->Data4[0] & 0xC0, 0x80);    // RFC 4122 variant
  }
  // The last six bytes of Data4 are the node, which both UUIDs share.
  EXPECT_EQ(std::memcmp(a.Data4 + 2, b.Data4 + 2, 6), 0);
  auto ticks = [](const UUID& u) {
    // Rebuilds the 60-bit time: 12 bits from Data3 on top, then 16 from Data2, then 32 from Data1.
    // Comparing the fields in memory order would put the low part first.
    return (uint64_t(u.Data3 & 0x0FFF) << 48) | (uint64_t(u.Data2) << 32) | u.Data1;
  };
  EXPECT_LT(ticks(a), ticks(b));
  // The node of a local-only UUID is marked as no hardware address.
  if (ra == RPC_S_UUID_LOCAL_ONLY) {
    EXPECT_EQ(a.Data4[2] & 1, 1);
  }
}

}  // namespace
