// A printer of the demo model set to PCL XL, printing through the real
// path: the graphics engine's calls, the rendering core, the main feature
// set in vector mode and the PCL XL emitter. The spooled job must decode
// strictly as one PJL job around one PCL XL session with one framed page
// per page.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo_driver.h"
#include "gdi_host.h"
#include "install_step.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char kDriver[] = "Morvade Universal Driver";
constexpr const char* kPrinter = zvhost::kDemoPrinterPclXl;

// The framing of the job: text lines by their start, the exits, the stream
// header and the framing operators.
std::vector<std::string> Framing(const pxldec::Result& r) {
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
        break;
      case pxldec::Item::Kind::kOperator: {
        const char* pszName = pxldec::OperatorName(it.op);
        const std::string name = pszName ? pszName : "?";
        if (name == "BeginSession" || name == "EndSession" || name == "OpenDataSource" ||
            name == "CloseDataSource" || name == "BeginPage" || name == "EndPage")
          out.push_back(name);
        break;
      }
    }
  }
  return out;
}

// The printer is installed before any session has run in this process: the
// install must give it a default DEVMODE with its paper geometry on its own.
TEST(ZvGdiPclXlJob, ThreePagesDecodeAsOneFramedJob) {
  std::ostringstream out, err;
  ASSERT_TRUE(zvhost::InstallDemoDriver(kDriver, ZV_DEMO_MODEL, out, err)) << out.str() << err.str();
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(kPrinter);
  if (OpenPrinterW(name.c_str(), &h, nullptr))
    ClosePrinter(h);
  else
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, "FILE:"));
  ASSERT_TRUE(zvhost::InstallPrinterData(kPrinter, out, err)) << out.str() << err.str();

  for (const bool bDemoPage : {false, true}) {
    SCOPED_TRACE(bDemoPage ? "demo page" : "empty pages");
    zvgdi::SessionOptions options;
    options.printer = kPrinter;
    options.pages = 3;
    options.drawDemoPage = bDemoPage;
    options.documentName = "demo.txt";
    zvgdi::SessionReport report;
    ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
    ASSERT_EQ(report.jobIds.size(), 1u);
    const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
    const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    EXPECT_EQ(r.jobs, 1);
    const std::vector<std::string> expected = {
        "UEL",       "JOB",     "ENTER PCLXL", "HEADER",  "BeginSession",    "OpenDataSource",
        "BeginPage", "EndPage", "BeginPage",   "EndPage", "BeginPage",       "EndPage",
        "CloseDataSource", "EndSession", "UEL", "EOJ",    "UEL"};
    EXPECT_EQ(Framing(r), expected) << pxldec::Listing(r);
    EXPECT_EQ(pxldec::Pages(r).size(), 3u) << pxldec::PageListing(r);
  }
}

}  // namespace
