// The demo page's line in the printer's Helvetica: a device font on both demo
// printers. Ghostscript renders the PostScript printer's job with the font
// and finds the line's text when the device is the maker's own (another
// maker's device has none of its fonts: the universal driver draws the line
// from its glyphs there); the PCL XL printer's job selects the printer's
// resident font and shows the line's characters in it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

std::vector<BYTE> PrintDemoPage(const char* pszPrinter, std::string* pReport) {
  zvgdi::SessionOptions options;
  options.printer = pszPrinter;
  options.pages = 1;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  EXPECT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  *pReport = out.str();
  if (report.jobIds.size() != 1) {
    ADD_FAILURE() << "jobs: " << report.jobIds.size();
    return {};
  }
  return zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
}

const std::string kLine = zv::Utf16ToUtf8(std::u16string(zvgdi::kDeviceFontLine));

class ZvGdiDeviceFontLine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

TEST_F(ZvGdiDeviceFontLine, RendersInGhostscriptWithItsText) {
  ZV_REQUIRE_GHOSTSCRIPT();
  std::string report;
  std::vector<BYTE> bytes;
  {
    zvgditest::OwnDevice own(zvhost::kDemoPrinterPostScript, true);
    ASSERT_TRUE(own.Set());
    bytes = PrintDemoPage(zvhost::kDemoPrinterPostScript, &report);
  }
  EXPECT_EQ(report.find("refused"), std::string::npos) << report;
  const std::string job(bytes.begin(), bytes.end());
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_FALSE(ps.empty()) << job.substr(0, 400);
  // The printer's own font is selected by name (re-encoded), not downloaded.
  EXPECT_NE(ps.find("/Helvetica_ SF3"), std::string::npos) << ps;

  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("zvgdi_devfont_" + std::to_string(::getpid()));
  const std::filesystem::path file = base.string() + ".ps", text = base.string() + ".txt", log = base.string() + ".log";
  std::ofstream(file, std::ios::binary) << ps;
  const int status = zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=txtwrite",
                                        "-sOutputFile=" + text.string(), file.string()},
                                       log.string());
  std::ifstream logIn(log, std::ios::binary);
  const std::string gsOut((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  std::ifstream textIn(text, std::ios::binary);
  const std::string found((std::istreambuf_iterator<char>(textIn)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  std::filesystem::remove(text);
  std::filesystem::remove(log);
  EXPECT_EQ(status, 0) << gsOut;
  EXPECT_EQ(gsOut, "");
  EXPECT_NE(found.find(kLine), std::string::npos) << found;
}

// On another maker's device the universal driver draws every run from its
// glyphs: no printer font is selected by name (the run must not go out as the
// device font at the bitmap font's unit size, which prints nothing visible),
// and Ghostscript runs the job.
TEST_F(ZvGdiDeviceFontLine, AnotherMakersDeviceGetsTheLineAsGlyphs) {
  ZV_REQUIRE_GHOSTSCRIPT();
  std::string report;
  std::vector<BYTE> bytes;
  {
    zvgditest::OwnDevice own(zvhost::kDemoPrinterPostScript, false);
    ASSERT_TRUE(own.Set());
    bytes = PrintDemoPage(zvhost::kDemoPrinterPostScript, &report);
  }
  const std::string job(bytes.begin(), bytes.end());
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_FALSE(ps.empty()) << job.substr(0, 400);
  for (const char* pszFont : {"/Helvetica", "/Courier", "/Times-Roman"}) {
    EXPECT_EQ(ps.find(std::string(pszFont) + " SF3"), std::string::npos) << pszFont;
    EXPECT_EQ(ps.find(std::string(pszFont) + "_ SF3"), std::string::npos) << pszFont;
  }
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("zvgdi_devfont_other_" + std::to_string(::getpid()));
  const std::filesystem::path file = base.string() + ".ps", log = base.string() + ".log";
  std::ofstream(file, std::ios::binary) << ps;
  const int status =
      zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage", file.string()}, log.string());
  std::ifstream logIn(log, std::ios::binary);
  const std::string gsOut((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  std::filesystem::remove(log);
  EXPECT_EQ(status, 0) << gsOut;
  EXPECT_EQ(gsOut, "");
}

TEST_F(ZvGdiDeviceFontLine, DecodesOnPclXlAsTheResidentFontAndItsCharacters) {
  std::string report;
  const std::vector<BYTE> bytes = PrintDemoPage(zvhost::kDemoPrinterPclXl, &report);
  EXPECT_EQ(report.find("refused"), std::string::npos) << report;
  const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  // The SetFont naming the resident Helvetica, then the line's characters
  // in the text operator that follows it.
  bool bFont = false;
  std::string shown;
  for (const pxldec::Item& it : r.items) {
    if (it.kind != pxldec::Item::Kind::kOperator) continue;
    const std::string name = pxldec::OperatorName(it.op) ? pxldec::OperatorName(it.op) : "?";
    if (name == "SetFont") {
      bFont = false;
      for (const pxldec::Attribute& a : it.attributes) {
        const char* pszAttr = pxldec::AttributeName(a.id);
        if (pszAttr && std::string(pszAttr) == "FontName" && a.bytes.rfind("Helvetica", 0) == 0) bFont = true;
      }
    } else if (bFont && (name == "Text" || name == "TextPath")) {
      for (const pxldec::Attribute& a : it.attributes) {
        const char* pszAttr = pxldec::AttributeName(a.id);
        if (!pszAttr || std::string(pszAttr) != "TextData") continue;
        if (!a.bytes.empty()) {
          shown += a.bytes;
        } else {
          for (double v : a.values) shown += static_cast<char>(static_cast<int>(v));
        }
      }
    }
  }
  EXPECT_EQ(shown, kLine) << pxldec::Listing(r);
}

}  // namespace
