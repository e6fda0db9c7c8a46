// zvgdi fonts: the printer DC's fonts with their type, on the demo printers:
// the fonts the printers hold come first as device fonts, the system's after
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"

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

// Through the rendering core: the printer's Helvetica measured from its
// metrics and widths, and named by the font escape.
TEST_F(FontsCommand, TheRenderingCoreMeasuresAndNamesADeviceFont) {
  const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPclXl);
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &hPrinter, nullptr));
  const std::vector<unsigned char> devmode = zvgdi::DefaultDeviceDevMode(hPrinter, zvhost::kDemoPrinterPclXl);
  ClosePrinter(hPrinter);
  ASSERT_FALSE(devmode.empty());
  HDC hdc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(hdc, nullptr);
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  ASSERT_GT(dpi, 0);
  // An em of 100 pixels: Helvetica's H is 722 units of 1000 wide.
  LOGFONTW lf{};
  lf.lfHeight = -100;
  std::u16string face = u"Helvetica";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(hdc, &tm));
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_DEVICE, 0);
  EXPECT_EQ(tm.tmAscent, 75);   // the font box: 750 up
  EXPECT_EQ(tm.tmDescent, 25);  // and 250 down
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, u"HH", 2, &size));
  EXPECT_EQ(size.cx, 2 * 72);
  EXPECT_EQ(size.cy, 100);
  char psName[32] = {};
  EXPECT_EQ(ExtEscape(hdc, GETFACENAME, 0, nullptr, sizeof psName, psName), 1);
  EXPECT_STREQ(psName, "Helvetica");
  SelectObject(hdc, old);
  DeleteObject(font);
  DeleteDC(hdc);
}

}  // namespace
