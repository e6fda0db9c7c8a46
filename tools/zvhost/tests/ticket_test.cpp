#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host_run.h"
#include "own_state_folder.h"
#include "secret_mask.h"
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

// The demo printers have the universal driver and, until a device query
// says otherwise, count as the maker's own devices: their tickets open with
// the command-language line that selects the emulation, in front of the
// universal exit and the job line. The PostScript-compatible printer's
// ticket is its module's own header, which ends with the command-language
// block's line feeds and the switch to the binary protocol after the
// language line; the PCL XL printer's ends with its language line and the
// first command-language block. Once the device is known not to be the
// maker's own ("UniversalMorvadeDevice" 0, as the auto-configuration stores
// it) the ticket carries no command-language line at all.
TEST_F(ZvHostTicketDemo, DemoPrintersTicketsAreTheirLanguagesHeaders) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const struct {
    const char* printer;
    bool own;
    std::string title;
    std::string start;
    std::string end;
  } cases[] = {
      {"Morvade Demo Printer", true, "Job ticket of \"Morvade Demo Printer\" (PDL id 3, ",
       "!R! SEM 9;EXIT;\\n\n\\e%-12345X@PJL JOB NAME=", "@PJL ENTER LANGUAGE=POSTSCRIPT\\n\n\\n\n\\n\n\\x01M\n"},
      {"Morvade PCL XL Printer", true, "Job ticket of \"Morvade PCL XL Printer\" (PDL id 0, ",
       "!R!SEM6;EXIT;\\e%-12345X@PJL JOB NAME=", "@PJL ENTER LANGUAGE=PCLXL \\r\\n\n!R!SIR0;EXIT;\n"},
      {"Morvade Demo Printer", false, "Job ticket of \"Morvade Demo Printer\" (PDL id 3, ",
       "\\e%-12345X@PJL JOB NAME=", "@PJL ENTER LANGUAGE=POSTSCRIPT\\n\n\\x01M\n"},
      {"Morvade PCL XL Printer", false, "Job ticket of \"Morvade PCL XL Printer\" (PDL id 0, ",
       "\\e%-12345X@PJL JOB NAME=", "@PJL ENTER LANGUAGE=PCLXL \\r\\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + (c.own ? ", own device" : ", another maker's device"));
    // The own-device cases come first, as the install left the printers.
    if (!c.own) {
      ASSERT_EQ(Host({"set-data", c.printer, "UniversalMorvadeDevice", "--dword", "0"}).code, 0);
    }
    const Result r = Host({"ticket", c.printer});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(c.title, 0), 0u) << r.out;
    for (char ch : r.out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.out;
    const size_t body = r.out.find('\n') + 1;
    EXPECT_EQ(r.out.compare(body, c.start.size(), c.start), 0) << r.out;
    ASSERT_GE(r.out.size(), c.end.size());
    EXPECT_EQ(r.out.compare(r.out.size() - c.end.size(), c.end.size(), c.end), 0) << r.out;
    if (!c.own) {
      EXPECT_EQ(r.out.find("!R!"), std::string::npos) << r.out;
    }
  }
}

TEST(ZvHostTicket, UnknownPrinterAndUsage) {
  EXPECT_EQ(Host({"ticket"}).code, 2);
  EXPECT_EQ(Host({"ticket", "a", "b"}).code, 2);
  const Result r = Host({"ticket", "No Such Printer"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No Such Printer"), std::string::npos);
}

// The values of the PJL variables that carry passwords and codes are
// masked wherever a host shows job bytes; other lines and variables whose
// names merely end in a secret one's stay as they are.
TEST(ZvHostTicket, SecretValuesAreMasked) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"@PJL SET KLOGINPWD=\"pass word\"\r\n", "@PJL SET KLOGINPWD=\"***\"\r\n"},
      {"@PJL SET KJOBMANAGERCODE=\"12345\"\r\n@PJL SET COPIES=2\r\n",
       "@PJL SET KJOBMANAGERCODE=\"***\"\r\n@PJL SET COPIES=2\r\n"},
      {"@PJL SET MJOBMANAGERCODE=12345\r\n", "@PJL SET MJOBMANAGERCODE=***\r\n"},
      {"@PJL SET KUSERBOXPASSWORD=\"a\"\n@PJL SET HOLDKEY=\"0042\"\n",
       "@PJL SET KUSERBOXPASSWORD=\"***\"\n@PJL SET HOLDKEY=\"***\"\n"},
      {"@PJL SET KLOGINPWD=\"cut off\r\n@PJL SET COPIES=1", "@PJL SET KLOGINPWD=\"***\"\r\n@PJL SET COPIES=1"},
      {"@PJL SET KLOGINID=\"ab\"\r\n@PJL SET XKLOGINPWD=\"x\"", "@PJL SET KLOGINID=\"ab\"\r\n@PJL SET XKLOGINPWD=\"x\""},
      {"@PJL SET KLOGINPWD=", "@PJL SET KLOGINPWD=***"},
  };
  for (const auto& c : cases) EXPECT_EQ(zvtools::MaskSecrets(c.text), c.shown) << c.text;
}

// A printer with a login password and an accounting code: the ticket
// shows both lines with their values masked, the printer data listing
// hides the stored code, and the store that keeps them is the owner's only.
// (The PCL XL printer: its job header carries the accounting line.)
TEST_F(ZvHostTicketDemo, TicketAndDataListingNeverShowTheCodes) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade PCL XL Printer";
  ASSERT_EQ(Host({"settings", printer, "set", "user-login", "1:ab", "save"}, "Otter-Pass-77\n").code, 0);
  Result r = Host({"settings", printer, "set", "accounting", "1", "set", "account-code", "-", "save"}, "86420\n");
  ASSERT_EQ(r.code, 0) << r.err;
  r = Host({"ticket", printer});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("@PJL SET KLOGINPWD=\"***\"\\r\\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("@PJL SET KJOBMANAGERCODE=\"***\"\\r\\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("@PJL SET KLOGINID=\"ab\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Otter-Pass-77"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("86420"), std::string::npos) << r.out;
  r = Host({"data", printer});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ZvJobAccountClient"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("38 36 34 32 30"), std::string::npos) << r.out;  // "86420"
  EXPECT_EQ(r.out.find("86420"), std::string::npos) << r.out;
  for (const char* file : {"registry.db", "registry.db-wal"}) {
    struct stat st {};
    const std::filesystem::path path = folder_ / file;
    if (::stat(path.c_str(), &st) != 0) continue;
    EXPECT_EQ(st.st_mode & 077, 0u) << path << " is open to others";
  }
}
