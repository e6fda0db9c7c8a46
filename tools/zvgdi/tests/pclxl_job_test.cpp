// A printer of the demo model set to PCL XL, printing through the real
// path: the graphics engine's calls, the rendering core, the main feature
// set in vector mode and the PCL XL emitter. The spooled job must decode
// strictly as one PJL job around one PCL XL session with one framed page
// per page.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "demo_driver.h"
#include "gdi_host.h"
#include "install_step.h"
#include "framework/setup_password_field.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/settings.h"
#include "policy_server/policy_server_process.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "zvgdi_test_support.h"

namespace {

constexpr char kDriver[] = "Morvade Universal Driver";
constexpr const char* kPrinter = zvhost::kDemoPrinterPclXl;

// The framing of the job: text lines by their start (a command-language
// line as "!R!"), the exits, the stream header and the framing operators,
// with the Comment operators when asked for.
std::vector<std::string> Framing(const pxldec::Result& r, bool bComments = false) {
  std::vector<std::string> out;
  for (const pxldec::Item& it : r.items) {
    switch (it.kind) {
      case pxldec::Item::Kind::kExit:
        out.push_back("UEL");
        break;
      case pxldec::Item::Kind::kStreamHeader:
        out.push_back("HEADER");
        break;
      case pxldec::Item::Kind::kText:
        if (it.text.rfind("@PJL JOB", 0) == 0) out.push_back("JOB");
        if (it.text.rfind("@PJL ENTER LANGUAGE=PCLXL", 0) == 0) out.push_back("ENTER PCLXL");
        if (it.text.rfind("@PJL EOJ", 0) == 0) out.push_back("EOJ");
        if (it.text.rfind("!R!", 0) == 0) out.push_back("!R!");
        break;
      case pxldec::Item::Kind::kOperator: {
        const char* pszName = pxldec::OperatorName(it.op);
        const std::string name = pszName ? pszName : "?";
        if (name == "BeginSession" || name == "EndSession" || name == "OpenDataSource" ||
            name == "CloseDataSource" || name == "BeginPage" || name == "EndPage" || (bComments && name == "Comment"))
          out.push_back(name);
        break;
      }
    }
  }
  return out;
}

// Prints a document of the given pages without drawing; the spooled bytes.
std::vector<BYTE> PrintJob(const char* pszPrinter, int nPages) {
  zvgdi::SessionOptions options;
  options.printer = pszPrinter;
  options.pages = nPages;
  options.drawDemoPage = false;
  options.documentName = "demo.txt";
  std::vector<BYTE> bytes;
  zvgditest::SpoolOneJob(options, &bytes);
  return bytes;
}

// Sets the print-management switches (installed, on) and the server and
// port texts in a printer's setup record and its backup, as the settings
// of a site with the print-policy manager leave them.
void SetPrintManagement(const char* pszPrinter, const std::u16string& server, const std::u16string& port,
                        const std::u16string& user = u"", const char16_t* pszPassword = nullptr) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  const std::u16string name = zv::Utf8ToUtf16(pszPrinter);
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, &all));
  for (const char16_t* value : {u"Setup", u"Setup_Copy"}) {
    std::vector<BYTE> setup(8192);
    DWORD type = 0, cb = 0;
    ASSERT_EQ(GetPrinterDataW(h, value, &type, setup.data(), static_cast<DWORD>(setup.size()), &cb),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_GT(cb, 4130u + 2 * (port.size() + 1));
    setup[2832] = 1;  // the print-policy manager is installed
    setup[2833] = 1;  // print management is on
    std::memcpy(&setup[3608], server.c_str(), 2 * (server.size() + 1));
    std::memcpy(&setup[4130], port.c_str(), 2 * (port.size() + 1));
    if (!user.empty()) std::memcpy(&setup[2834], user.c_str(), 2 * (user.size() + 1));
    if (pszPassword) {
      ASSERT_TRUE(WriteVqpmPasswordField(&setup[3478], pszPassword));
    }
    ASSERT_EQ(SetPrinterDataW(h, value, type, setup.data(), cb), static_cast<DWORD>(ERROR_SUCCESS));
  }
  ClosePrinter(h);
}

// The printer is installed before any session has run in this process: the
// install must give it a default DEVMODE with its paper geometry on its own.
TEST(ZvGdiPclXlJob, ThreePagesDecodeAsOneFramedJob) {
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, kPrinter));
  for (const bool bDemoPage : {false, true}) {
    SCOPED_TRACE(bDemoPage ? "demo page" : "empty pages");
    zvgdi::SessionOptions options;
    options.printer = kPrinter;
    options.pages = 3;
    options.drawDemoPage = bDemoPage;
    options.documentName = "demo.txt";
    std::vector<BYTE> bytes;
    ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
    const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    EXPECT_EQ(r.jobs, 1);
    // The demo printer runs under the universal driver and counts as the
    // maker's own device: the emulation line comes before the universal
    // exit, a command-language block after ENTER LANGUAGE.
    const std::vector<std::string> expected = {
        "!R!", "UEL", "JOB", "ENTER PCLXL", "!R!", "HEADER", "BeginSession", "OpenDataSource",
        "BeginPage", "EndPage", "BeginPage",   "EndPage", "BeginPage",       "EndPage",
        "CloseDataSource", "EndSession", "UEL", "EOJ",    "UEL"};
    EXPECT_EQ(Framing(r), expected) << pxldec::Listing(r);
    EXPECT_EQ(pxldec::Pages(r).size(), 3u) << pxldec::PageListing(r);
  }
}

// A mixed-size document: ResetDC turns the DC to A4 for pages 2 and 4 and
// back to letter for page 3; each page's BeginPage gives its paper.
TEST(ZvGdiPclXlJob, MixedSizesAlternateThePaper) {
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, kPrinter));
  std::ostringstream out, err;
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 4;
  options.mixedSizes = true;
  options.documentName = "mixed.txt";
  zvgdi::SessionReport report;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  ASSERT_EQ(report.jobIds.size(), 1u);
  EXPECT_EQ(report.resets, 3);
  const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
  const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  std::vector<std::string> media;
  for (const pxldec::PageSummary& page : pxldec::Pages(r)) media.push_back(page.media);
  // The maker's own device takes the module's paper codes (106 Letter, 108 A4).
  const std::vector<std::string> expected = {"106", "108", "106", "108"};
  EXPECT_EQ(media, expected) << pxldec::PageListing(r);
}

// A document without pages writes nothing at all; with print management
// on, the same document is a whole job around the management comments: the
// PJL job header, the stream header, the session and data source with the
// comments in them, the end of the job. The server and port lose their ';'
// and control characters.
TEST(ZvGdiPclXlJob, DocumentsWithoutPages) {
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, kPrinter));
  EXPECT_TRUE(PrintJob(kPrinter, 0).empty());

  constexpr char kManaged[] = "ZV-C4535 PCL XL Managed";
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, kManaged));
  // A document starts only after the print-policy login: one login
  // against a loopback policy server leaves the offline cache, which lets
  // the next start log in while the site's own server cannot be reached.
  {
    policy_server::PolicyServerProcess server(ZV_ZVPOLICYD_PATH, testing::TempDir(), "pmuser s3cret 31=1 32=24\n");
    ASSERT_TRUE(server.Running());
    zv::settings::ScopedSetting cert("TlsCaFile", server.CertFile().c_str());
    ASSERT_NO_FATAL_FAILURE(SetPrintManagement(kManaged, u"127.0.0.1", zv::Utf8ToUtf16(std::to_string(server.Port())),
                                               u"pmuser", u"s3cret"));
    ASSERT_EQ(PrintJob(kManaged, 0).empty(), false);
  }
  ASSERT_NO_FATAL_FAILURE(SetPrintManagement(kManaged, u"print;srv\tmain", u"91;00"));
  const std::vector<BYTE> bytes = PrintJob(kManaged, 0);
  const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  EXPECT_EQ(r.jobs, 1);
  EXPECT_TRUE(pxldec::Pages(r).empty());
  std::vector<std::string> comments;
  for (const pxldec::Item& it : r.items)
    if (it.kind == pxldec::Item::Kind::kOperator && it.op == 0x47)
      if (const pxldec::Attribute* a = it.Find(0x81)) comments.push_back(a->bytes);
  ASSERT_FALSE(comments.empty()) << pxldec::Listing(r);
  EXPECT_EQ(comments[0], "!R! CMNT Qnpm=printsrvmain:9100; EXIT;\n");
  const std::vector<std::string> expected = {
      "!R!",     "UEL",     "JOB",         "ENTER PCLXL", "!R!", "HEADER", "BeginSession", "OpenDataSource",
      "Comment", "Comment", "Comment",     "Comment", "Comment",         "Comment",
      "CloseDataSource", "EndSession", "UEL", "EOJ", "UEL"};
  EXPECT_EQ(Framing(r, true), expected) << pxldec::Listing(r);
}

// The demo model is a colour device whose colour settings travel in the PJL
// header: its PCL XL job asks for two bits a pixel, names its colour mode
// colour in the job's summary comment and sets the device's colour mode to
// colour (the DEVMODE's default colour mode is colour).
TEST(ZvGdiPclXlJob, TheColourDemoPrinterPrintsInColour) {
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, kPrinter));
  const std::vector<BYTE> bytes = PrintJob(kPrinter, 1);
  const std::string job(bytes.begin(), bytes.end());
  const std::string header = job.substr(0, job.find("@PJL ENTER LANGUAGE=PCLXL"));
  EXPECT_NE(header.find("\r\n@PJL SET BITSPERPIXEL=2 \r\n"), std::string::npos) << header;
  EXPECT_NE(header.find(" COLORMODE COLOR;"), std::string::npos) << header;
  EXPECT_NE(header.find("\r\n@PJL SET KCOLORMODE=COLOR \r\n@PJL SET KDUALCOLORMODE=OFF \r\n"), std::string::npos)
      << header;
  EXPECT_EQ(header.find("MONO"), std::string::npos) << header;
}

}  // namespace
