// The reply grammar on its own: result, bytes scanned and token pairs of one
// scan per reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pjl_parser.h"

namespace {

// The outcome of one ScanPjlCommand call, copied out because the token array and parse state end
// with ScanOne. The display pointer is not a copy: it points into the scanned string and is valid
// only while that string lives unchanged.
struct Scan {
  DWORD result;
  size_t scanned;
  std::vector<std::pair<DWORD, ULONG_PTR>> pairs;
  // Stays null when the scan stored no TK_DEVICE_DISPLAY pair.
  const char* display = nullptr;
};

// Runs a single scan, so text after the first command shows up only as a smaller scanned count.
// The caller must keep the string alive for as long as it uses the display pointer.
Scan ScanOne(const std::string& text) {
  TokenPair pairs[kMaxTokenPairs];
  PjlParseState s;
  InitPjlParseState(&s, text.data(), text.data() + text.size(), pairs);
  Scan out;
  out.result = ScanPjlCommand(&s);
  out.scanned = static_cast<size_t>(s.pos - text.data());
  for (DWORD i = 0; i < s.stored; ++i) {
    // This token's value is an address, which differs from run to run. It is checked against the
    // bounds of the text and then recorded as 0, so the expected tables can list it as a constant,
    // as in {0x70001, 0}.
    if (pairs[i].token == TK_DEVICE_DISPLAY) {
      out.display = reinterpret_cast<const char*>(pairs[i].value);
      EXPECT_GE(out.display, text.data());
      EXPECT_LE(out.display, text.data() + text.size());
      out.pairs.push_back({pairs[i].token, 0});
    } else {
      out.pairs.push_back({pairs[i].token, pairs[i].value});
    }
  }
  return out;
}

using Pairs = std::vector<std::pair<DWORD, ULONG_PTR>>;

struct Case {
  const char* name;
  std::string text;
  DWORD result;
  size_t scanned;  // SIZE_MAX: the whole text
  Pairs pairs;
};

constexpr size_t kAll = SIZE_MAX;
// Being a std::string, it lets a row write a literal + FF; two plain literals cannot be added.
const std::string FF = "\f";

TEST(PjlGrammar, RepliesGiveResultScannedBytesAndPairs) {
  const std::string infoStatus = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n";
  // Ends before any MEMORY line and form feed, so that each row can append its own ending.
  const std::string config =
      "@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\n\tINTRAY1 MP\r\nLANGUAGES [2 ENUMERATED]\r\n\tPCL\r\n"
      "\tPOSTSCRIPT\r\n";
  // Rows that stop early pin the exact position. ONLINE=MAYBE stops at 28: 21 bytes of first line
  // with its CR LF, plus the 7 of "ONLINE=". "junk@PJ" stops at 4, leaving the partial "@PJ"
  // unscanned. Pairs stored before a syntax error are still expected, as in the EXTRA=1 row.
  // 4294967297 is 2^32 + 1, so 32 bits keep 1.
  const std::vector<Case> cases = {
      {"info status", infoStatus + FF, 0, kAll, {{0x40000, 10001}, {0x40001, 1}}},
      {"info status offline", "@PJL INFO STATUS\r\nCODE=40079\r\nDISPLAY=\"OFFLINE\"\r\nONLINE=FALSE\r\n" + FF, 0,
       kAll, {{0x40000, 40079}, {0x40001, 0}}},
      {"info status with one more line", infoStatus + "EXTRA=1\r\n" + FF, STATUS_SYNTAX_ERROR,
       infoStatus.size(), {{0x40000, 10001}, {0x40001, 1}}},
      {"cut in the code", "@PJL INFO STATUS\r\nCODE=100", STATUS_END_OF_STRING, kAll, {}},
      {"at pjl then form feed", "@PJL" + FF, STATUS_SYNTAX_ERROR, kAll, {}},
      {"echo then form feed", "@PJL ECHO" + FF, 0, kAll, {}},
      {"echo sync", "@PJL ECHO MSSYNC 42\r\n" + FF, 0, kAll, {{0x20000, 42}}},
      {"echo other text", "@PJL ECHO hello there\r\n" + FF, 0, kAll, {}},
      {"ustatus page skipped", "@PJL USTATUS PAGE\r\n3\r\n" + FF, 0, kAll, {}},
      {"info id skipped", "@PJL INFO ID\r\n\"Q 4000\"\r\n" + FF, 0, kAll, {}},
      {"info memory", "@PJL INFO MEMORY\r\nTOTAL=8388608\r\nLARGEST=4194304\r\n" + FF, 0, kAll,
       {{0x30000, 8388608}, {0x30001, 4194304}}},
      {"config memory", config + "MEMORY=16\r\n" + FF, 0, kAll, {{0x50000, 16}}},
      {"config memory blanks", config + "MEMORY = 16\r\n" + FF, 0, kAll, {{0x50001, 16}}},
      {"config without memory", config + FF, 0, kAll, {}},
      {"job end msjob 12", "@PJL USTATUS JOB\r\nEND\r\nNAME=\"MSJOB 12\"\r\nPAGES=1\r\n" + FF, 0, kAll,
       {{0x60000, 0}, {0x60001, 12}}},
      {"job start", "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"MSJOB 7\"\r\n" + FF, 0, kAll, {}},
      {"device", "@PJL USTATUS DEVICE\r\nCODE=40022\r\nDISPLAY=\"JAM\"\r\nONLINE=TRUE\r\n" + FF, 0, kAll,
       {{0x70000, 40022}, {0x70001, 0}, {0x70002, 1}}},
      {"timed", "@PJL USTATUS TIMED\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n" + FF, 0, kAll,
       {{0x70000, 10001}, {0x70001, 0}, {0x70002, 1}}},
      {"inquire tray", "@PJL INQUIRE INTRAY2SIZE\r\nA4\r\n" + FF, 0, kAll, {{0x10001, 9}}},
      {"inquire tray envelope", "@PJL INQUIRE INTRAY4SIZE\r\nMONARCH\r\n" + FF, 0, kAll, {{0x10003, 37}}},
      {"no at pjl before form feed", "garbage" + FF + "@PJL ECHO" + FF, STATUS_ATPJL_NOT_FOUND, 8, {}},
      {"no at pjl at all", "garbage text", STATUS_ATPJL_NOT_FOUND, kAll, {}},
      {"cut inside at pjl kept", "junk@PJ", STATUS_END_OF_STRING, 4, {}},
      {"online neither", "@PJL USTATUS DEVICE\r\nONLINE=MAYBE\r\n" + FF, STATUS_SYNTAX_ERROR, 28, {}},
      {"code without digits", "@PJL USTATUS DEVICE\r\nCODE=X\r\n" + FF, STATUS_SYNTAX_ERROR, 26, {}},
      {"number wraps", "@PJL ECHO MSSYNC 4294967297\r\n" + FF, 0, kAll, {{0x20000, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan s = ScanOne(c.text);
    EXPECT_EQ(s.result, c.result) << PjlResultName(s.result);
    // kAll is swapped for the row's own length here, so rows that are scanned to the end need no
    // count.
    EXPECT_EQ(s.scanned, c.scanned == kAll ? c.text.size() : c.scanned);
    EXPECT_EQ(s.pairs, c.pairs);
  }
}

TEST(PjlGrammar, DisplayTokenPointsAtTheTextInsideTheReply) {
  // Held in a named variable because the display pointer read below points into it.
  std::string text = "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f";
  Scan s = ScanOne(text);
  ASSERT_EQ(s.result, 0u);
  ASSERT_NE(s.display, nullptr);
  // The length is given explicitly because the token carries only a start address and the reply
  // runs on after it. Seven characters are READY plus both quotes, so the token begins at the
  // opening quote.
  EXPECT_EQ(std::string(s.display, 7), "\"READY\"");
}

TEST(PjlGrammar, TwentyFirstValueEndsTheReply) {
  std::string text = "@PJL USTATUS DEVICE\r\n";
  // Codes 10001 to 10021 each ask for one pair. The first 20 stay stored and the last one ends the
  // scan with an error.
  for (int i = 0; i < 21; ++i) text += "CODE=" + std::to_string(10001 + i) + "\r\n";
  text += "\f";
  Scan s = ScanOne(text);
  EXPECT_EQ(s.result, STATUS_NOT_ENOUGH_ROOM_FOR_TOKENS);
  EXPECT_EQ(s.pairs.size(), 20u);
}

TEST(PjlGrammar, ScanNeverReadsPastItsBounds) {
  // The bytes after the bound would complete the reply; the scan must not see
  // them.
  std::string full = "@PJL USTATUS DEVICE\r\nCODE=10001\r\n\f";
  // The cut stays below the full size, so the closing form feed is missing in each round. Cut 0
  // hands the scan an empty range.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    // A separate buffer of exactly the cut length puts a read past the bound outside the vector's
    // contents, where a memory checker can notice it.
    std::vector<char> bytes(full.begin(), full.begin() + static_cast<long>(cut));
    TokenPair pairs[kMaxTokenPairs];
    PjlParseState s;
    InitPjlParseState(&s, bytes.data(), bytes.data() + bytes.size(), pairs);
    DWORD r = ScanPjlCommand(&s);
    // Success or a syntax error would mean that a reply still arriving was judged as finished.
    EXPECT_TRUE(r == STATUS_END_OF_STRING || r == STATUS_ATPJL_NOT_FOUND) << cut << " " << PjlResultName(r);
    EXPECT_LE(s.pos, bytes.data() + bytes.size());
  }
}

}  // namespace
