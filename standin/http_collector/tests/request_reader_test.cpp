/*
 * Tests the request parser, the JSON log line and the running collector program. The first two
 * tests work in memory, by a table of requests and by a round trip; the last starts two processes
 * and inspects their ports and a certificate file.
 */
#include "http_collector/request_reader.h"

#include <gtest/gtest.h>

#include "http_collector/collector_process.h"

namespace hc = http_collector;

// Content-Length decides where a body ends: 5 takes "v=1&x" from "v=1&xEXTRA", while 10 with three
// bytes present stays incomplete. Repeated lengths are refused even when equal. A null body means
// the body is not compared.
TEST(CollectorRequestReader, ReadsPlainRequestsAndRefusesOthers) {
  struct Case {
    const char* text;
    hc::ReadResult result;
    const char* body;
  } cases[] = {
      {"POST /collect HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nv=1&xEXTRA", hc::ReadResult::kComplete, "v=1&x"},
      {"GET / HTTP/1.0\r\n\r\n", hc::ReadResult::kComplete, ""},
      {"POST /collect HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", hc::ReadResult::kIncomplete, nullptr},
      {"POST /collect HTTP/1.1\r\nHost: a", hc::ReadResult::kIncomplete, nullptr},
      {"POST /collect HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", hc::ReadResult::kBad, nullptr},
      {"POST /collect HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na", hc::ReadResult::kBad, nullptr},
      {"POST /collect HTTP/1.1\r\nContent-Length: -1\r\n\r\n", hc::ReadResult::kBad, nullptr},
      {"POST /collect HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", hc::ReadResult::kBad, nullptr},
      {"POST /collect HTTP/1.1\r\n folded\r\n\r\n", hc::ReadResult::kBad, nullptr},
      {"POST /collect HTTP/2\r\n\r\n", hc::ReadResult::kBad, nullptr},
      {"POST  /collect HTTP/1.1\r\n\r\n", hc::ReadResult::kBad, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    hc::HttpRequest req;
    size_t consumed = 0;
    ASSERT_EQ(hc::ReadRequest(c.text, &req, &consumed), c.result);
    if (c.body) {
      EXPECT_EQ(req.body, c.body);
    }
  }
  // One byte over the header limit with no line end must be refused, not reported as incomplete.
  EXPECT_EQ(hc::ReadRequest(std::string(hc::kMaxHeaderBytes + 1, 'a'), nullptr, nullptr), hc::ReadResult::kBad);
}

TEST(CollectorRequestReader, LogLineReadsBackByteForByte) {
  hc::HttpRequest req;
  req.method = "POST";
  req.target = "/collect";
  req.version = "HTTP/1.1";
  req.headers = {{"User-Agent", "ZV \"Telemetry\"/7.0"}, {"X", "a\\b"}};
  // The explicit length is 7 bytes of "v=1&el=" plus four: a two-byte character, a control byte
  // and a newline.
  req.body = std::string("v=1&el=\xC3\xA9\x01\n", 11);
  hc::LoggedRequest back;
  ASSERT_TRUE(hc::ParseLogLine(hc::ToJsonLine(req), &back));
  EXPECT_EQ(back.method, "POST");
  EXPECT_EQ(back.path, "/collect");
  // Lookup must ignore case, as the header was stored as "User-Agent".
  EXPECT_EQ(back.Header("user-agent"), "ZV \"Telemetry\"/7.0");
  EXPECT_EQ(back.Header("X"), "a\\b");
  EXPECT_EQ(back.body, req.body);
  // The body's newline must be escaped, since a log entry is a single line.
  EXPECT_EQ(hc::ToJsonLine(req).find('\n'), std::string::npos);
}

TEST(CollectorProgram, StartsOnAFreePortAndWritesItsCertificate) {
  const std::string folder = ::testing::TempDir();
  // Both processes run at once, so their ports must differ.
  hc::CollectorProcess a(ZV_ZVCOLLECT_PATH, folder, "answer");
  hc::CollectorProcess b(ZV_ZVCOLLECT_PATH, folder, "hold");
  ASSERT_TRUE(a.Running());
  ASSERT_TRUE(b.Running());
  EXPECT_NE(a.Port(), b.Port());
  std::ifstream in(a.CertFile());
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "-----BEGIN CERTIFICATE-----");
}
