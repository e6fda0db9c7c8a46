/*
 * Checks record layouts, address parsing and command-line results of zvspool without a printer
 * simulator. Records are compared with bytes written out by hand, so a change of field order,
 * width or byte order fails here. Addresses and refused commands run from case tables, and
 * commands write into string streams, so exit code and text can both be checked.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "commands.h"

namespace zvspool {
namespace {

// Builds the string byte by byte because a plain literal converted to std::string would end at its
// first zero.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(OutsideToolRecords, AreLaidOutByteForByte) {
  // typeOpen: type, then each text as a length word (zero included) and
  // UTF-16LE text with its zero: port, reply slot, printer.
  EXPECT_EQ(BuildOpenRecord(u"P1", u"r", u"Q"),
            Bytes({0, 0, 0, 0, 6, 0, 0, 0, 'P', 0, '1', 0, 0, 0, 4, 0, 0, 0, 'r', 0, 0, 0, 4, 0, 0, 0, 'Q', 0, 0, 0}));
  // The 16 is the type word plus three length words. The texts have 6, 14 and 20 characters, and
  // with the terminating zero at two bytes each they take 14, 30 and 42.
  EXPECT_EQ(BuildOpenRecord(u"USB001", u"zvspool\\query1", u"Morvade Demo Printer").size(),
            16u + 14 + 30 + 42);
  EXPECT_EQ(BuildPostPrinter("@PJL\r\n"), Bytes({2, 0, 0, 0, 6, 0, 0, 0}) + "@PJL\r\n");
  // The deadline's lowest byte comes first, so 0x01020304 ends the record as 4, 3, 2, 1.
  EXPECT_EQ(BuildLifeTick(0x01020304), Bytes({6, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 3, 2, 1}));
  EXPECT_EQ(BuildGetPnpId(), Bytes({8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(BuildClose(), Bytes({4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Addresses, AreHostColonPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  // Ports 0 and 65536 lie just outside the accepted range, and "91x" shows that digits followed by
  // other characters are refused as a whole.
  for (const Case& c : {Case{"127.0.0.1:9100", true, "127.0.0.1", 9100}, Case{"localhost:1", true, "localhost", 1},
                        Case{"127.0.0.1", false, "", 0}, Case{":9100", false, "", 0}, Case{"h:", false, "", 0},
                        Case{"h:0", false, "", 0}, Case{"h:65536", false, "", 0}, Case{"h:91x", false, "", 0}}) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(SplitAddress(c.text, &host, &port), c.ok) << c.text;
    // Host and port are compared only after success; their contents after a refusal are left open.
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(Commands, RefuseWhatTheyCannotRead) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    const char* err;
  };
  for (const Case& c : std::vector<Case>{
           {{}, 2, "usage: zvspool"},
           {{"bogus"}, 2, "unknown command bogus"},
           {{"add-port", "P"}, 2, "usage"},
           {{"add-port", "P", "127.0.0.1"}, 2, "addresses are HOST:PORT"},
           {{"add-port", "P", "127.0.0.1:9100", "--data", "OwnJob"}, 2, "--data wants NAME=NUMBER"},
           {{"send"}, 2, "usage"},
           {{"power", "sleep"}, 2, "usage"},
       }) {
    std::ostringstream out, err;
    EXPECT_EQ(zvspool::Run(c.args, out, err), c.rc);
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
  }
}

TEST(Commands, PowerBroadcastsTheEventToTheHooks) {
  for (const char* what : {"suspend", "resume"}) {
    std::ostringstream out, err;
    EXPECT_EQ(zvspool::Run({"power", what}, out, err), 0) << err.str();
    // The count of 0 holds only while nothing in this test process has registered a hook.
    EXPECT_EQ(out.str(), std::string(what[0] == 's' ? "PBT_APMSUSPEND" : "PBT_APMRESUMESUSPEND") +
                             " sent to 0 hook(s)\n");
  }
}

}  // namespace
}  // namespace zvspool
