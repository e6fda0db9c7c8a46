#include <gtest/gtest.h>

#include <string>

#include "host_run.h"
#include "own_state_folder.h"
#include "ticket_command.h"

using hosttest::Host;
using hosttest::Result;

TEST(ZvHostTicket, ControlBytesAreShownEscaped) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"\x1B%-12345X@PJL JOB\r\n", "\\e%-12345X@PJL JOB\\r\\n\n"},
      {"@PJL SET OSVERSION=\"x\"\n@PJL A\n", "@PJL SET OSVERSION=\"x\"\\n\n@PJL A\\n\n"},
      {"!R!SIR0;EXIT;", "!R!SIR0;EXIT;\n"},
      {"a\\b\x01\x7F", "a\\\\b\\x01\\x7F\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zvhost::EscapeTicketText(c.bytes), c.shown) << c.shown;
}

// The demo printer in a state folder of its own, so the other host tests
// still meet an empty spooler.
class ZvHostTicketDemo : public zvtest::OwnStateFolder {};

TEST_F(ZvHostTicketDemo, DemoPrinterTicketIsTheFullHeaderAndLongBlock) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const Result r = Host({"ticket", "Morvade Demo Printer"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Job ticket of \"Morvade Demo Printer\" (PDL id 3, ", 0), 0u) << r.out;
  for (char c : r.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << r.out;
  // The universal exit opens the PJL part; the language line closes it, and
  // the command-language block follows.
  const size_t uel = r.out.find("\\e%-12345X");
  const size_t enter = r.out.find("@PJL ENTER LANGUAGE=TPDL \\r\\n\n");
  const size_t block = r.out.rfind("!R!");
  EXPECT_NE(uel, std::string::npos) << r.out;
  EXPECT_NE(enter, std::string::npos) << r.out;
  EXPECT_LT(uel, enter);
  EXPECT_LT(enter, block);
  EXPECT_NE(r.out.find("EXIT;", block), std::string::npos);
}

TEST(ZvHostTicket, UnknownPrinterAndUsage) {
  EXPECT_EQ(Host({"ticket"}).code, 2);
  EXPECT_EQ(Host({"ticket", "a", "b"}).code, 2);
  const Result r = Host({"ticket", "No Such Printer"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No Such Printer"), std::string::npos);
}
