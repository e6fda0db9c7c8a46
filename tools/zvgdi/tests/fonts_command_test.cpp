// zvgdi fonts: the printer DC's fonts with their type, on the demo printers:
// the fonts the printers hold come first as device fonts, the system's after
// them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"

namespace {

class FontsCommand : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

// The type shown for a font, or "" when it is not listed.
std::string TypeOf(const std::string& out, const std::string& name) {
  const size_t at = out.find("\n  " + name + " ");
  if (at == std::string::npos) return "";
  const size_t end = out.find('\n', at + 1);
  const std::string line = out.substr(at + 1, end - at - 1);
  return line.substr(line.find_last_of(' ') + 1);
}

TEST_F(FontsCommand, TheDemoPrintersListTheirDeviceFonts) {
  for (const char* printer : {zvhost::kDemoPrinterPostScript, zvhost::kDemoPrinterPclXl}) {
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run({"fonts", "--printer", printer}, out, err), 0) << err.str();
    const std::string text = out.str();
    for (const char* face : {"Courier", "Helvetica", "Times-Roman"})
      EXPECT_EQ(TypeOf(text, face), "device") << printer << " " << face << "\n" << text;
    EXPECT_NE(text.find(" device, "), std::string::npos) << text;
    EXPECT_EQ(text.find("(0 device"), std::string::npos) << text;
    // The system's fonts are listed beside them.
    EXPECT_NE(text.find(" TrueType\n"), std::string::npos) << text;
  }
  std::ostringstream out, err;
  EXPECT_EQ(zvgdi::Run({"fonts", "--printer"}, out, err), 2);
  EXPECT_EQ(zvgdi::Run({"fonts", "--bogus"}, out, err), 2);
  EXPECT_EQ(zvgdi::Run({"fonts", "--printer", "No Such Printer"}, out, err), 1);
}

}  // namespace
