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

// The demo printers have the universal driver: their jobs, and so their
// tickets, carry no command-language line. The PostScript-compatible
// printer's ticket is its module's own header, which ends with the switch to
// the binary protocol after the language line; the PCL XL printer's ends with
// its language line.
TEST_F(ZvHostTicketDemo, DemoPrintersTicketsAreTheirLanguagesHeaders) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const struct {
    const char* printer;
    std::string title;
    std::string end;
  } cases[] = {
      {"Morvade Demo Printer", "Job ticket of \"Morvade Demo Printer\" (PDL id 3, ",
       "@PJL ENTER LANGUAGE=POSTSCRIPT\\n\n\\x01M\n"},
      {"Morvade PCL XL Printer", "Job ticket of \"Morvade PCL XL Printer\" (PDL id 0, ",
       "@PJL ENTER LANGUAGE=PCLXL \\r\\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    const Result r = Host({"ticket", c.printer});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(c.title, 0), 0u) << r.out;
    for (char ch : r.out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.out;
    // The universal exit opens the ticket, the job line follows.
    const size_t body = r.out.find('\n') + 1;
    EXPECT_EQ(r.out.compare(body, 24, "\\e%-12345X@PJL JOB NAME="), 0) << r.out;
    ASSERT_GE(r.out.size(), c.end.size());
    EXPECT_EQ(r.out.compare(r.out.size() - c.end.size(), c.end.size(), c.end), 0) << r.out;
    EXPECT_EQ(r.out.find("!R!"), std::string::npos) << r.out;
  }
}

TEST(ZvHostTicket, UnknownPrinterAndUsage) {
  EXPECT_EQ(Host({"ticket"}).code, 2);
  EXPECT_EQ(Host({"ticket", "a", "b"}).code, 2);
  const Result r = Host({"ticket", "No Such Printer"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No Such Printer"), std::string::npos);
}
