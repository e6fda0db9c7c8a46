// zvgdi escapes: the printer DC's answer to QUERYESCSUPPORT for every escape
// and GETTECHNOLOGY's text, on the demo printers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"

namespace {

class EscapesCommand : public testing::Test {
 protected:
  // Runs once before the suite's tests and installs the demo printers they name.
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

// The answer line of one escape, or "" when it is missing.
std::string Line(const std::string& out, const std::string& name) {
  // The space after the name keeps it from matching a longer escape name that merely begins with
  // it.
  const size_t at = out.find("  " + name + " ");
  if (at == std::string::npos) return "";
  // On a last line without a newline, find gives npos; the count is then larger than what is left,
  // and substr stops at the end of the text.
  return out.substr(at, out.find('\n', at) - at);
}

TEST_F(EscapesCommand, AnswersOfTheDemoPrinters) {
  struct Case {
    const char* printer;
    const char* escape;
    const char* answer;  // the end of its line
  };
  const Case cases[] = {
      {zvhost::kDemoPrinterPostScript, "SETCOPYCOUNT", "(0x00011): 1"},
      {zvhost::kDemoPrinterPostScript, "QUERYESCSUPPORT", "(0x00008): 1"},
      {zvhost::kDemoPrinterPostScript, "GETDEVICEUNITS", "(0x0002A): 0"},
      {zvhost::kDemoPrinterPostScript, "BEGIN_PATH", "(0x01000): 1"},  // a PostScript printer
      {zvhost::kDemoPrinterPclXl, "BEGIN_PATH", "(0x01000): 0"},
      {zvhost::kDemoPrinterPclXl, "GETTECHNOLOGY", "(0x00014): 1"},
      {zvhost::kDemoPrinterPclXl, "ZV_VQPM_SET_ESC", "(0x80008): - (beyond the query's 16 bits)"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run({"escapes", "--printer", c.printer}, out, err), 0) << err.str();
    const std::string line = Line(out.str(), c.escape);
    ASSERT_FALSE(line.empty()) << c.printer << " " << c.escape << "\n" << out.str();
    // Only the tail is compared, so the padding after the name is free to change: "(0x00011): 1"
    // is checked against the line's last 12 characters. The line must be at least as long as the
    // answer, or the subtraction wraps and substr throws.
    EXPECT_EQ(line.substr(line.size() - std::string(c.answer).size()), c.answer) << line;
    EXPECT_NE(out.str().find("\nGETTECHNOLOGY: Raster\n"), std::string::npos) << out.str();
  }
  std::ostringstream out, err;
  // An option without its value exits with 2, a printer that cannot be found with 1.
  EXPECT_EQ(zvgdi::Run({"escapes", "--printer"}, out, err), 2);
  EXPECT_EQ(zvgdi::Run({"escapes", "--printer", "No Such Printer"}, out, err), 1);
}

}  // namespace
