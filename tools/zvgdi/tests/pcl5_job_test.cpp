// The PCL5c and PCL5e demo printers printing through the real path: the
// graphics engine's calls, the rendering core, the main feature set and the
// PCL5 emitter. The spooled job must pass the strict PCL 5 reader as one
// PJL job: its header and the switch to PCL, one printer reset, a page
// ended by its form feed for every page, and the trailer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo_driver.h"
#include "gdi_host.h"
#include "install_step.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "zvgdi_test_support.h"

namespace {

constexpr char kDriver[] = "Morvade Universal Driver";

// The job's framing: PJL lines by their start, the exits, the resets and the
// form feeds.
std::vector<std::string> Framing(const pcl5dec::Result& r) {
  std::vector<std::string> out;
  for (const pcl5dec::Item& it : r.items) {
    switch (it.kind) {
      case pcl5dec::Item::Kind::kUel: out.push_back("UEL"); break;
      case pcl5dec::Item::Kind::kPjl:
        if (it.text.rfind("@PJL JOB", 0) == 0) out.push_back("JOB");
        if (it.text.rfind("@PJL ENTER LANGUAGE=PCL", 0) == 0) out.push_back("ENTER PCL");
        if (it.text.rfind("@PJL EOJ", 0) == 0) out.push_back("EOJ");
        break;
      case pcl5dec::Item::Kind::kTwoChar:
        if (it.text == "E") out.push_back("ESC E");
        break;
      case pcl5dec::Item::Kind::kFormFeed: out.push_back("FF"); break;
      default: break;
    }
  }
  return out;
}

TEST(ZvGdiPcl5Job, TheDemoPrintersJobsDecodeAsOneFramedJob) {
  for (const char* pszPrinter : {zvhost::kDemoPrinterPcl5c, zvhost::kDemoPrinterPcl5e}) {
    SCOPED_TRACE(pszPrinter);
    ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, pszPrinter));
    zvgdi::SessionOptions options;
    options.printer = pszPrinter;
    options.pages = 3;
    options.drawDemoPage = true;
    options.documentName = "demo.txt";
    std::vector<BYTE> bytes;
    ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
    const pcl5dec::Result r = pcl5dec::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << pcl5dec::Listing(r);
    const std::vector<std::string> expected = {"UEL", "JOB", "ENTER PCL", "ESC E", "FF", "FF", "FF", "UEL", "EOJ", "UEL"};
    EXPECT_EQ(Framing(r), expected) << pcl5dec::Listing(r);
    ASSERT_EQ(r.pages.size(), 3u) << pcl5dec::PageListing(r);
    for (const pcl5dec::PageSummary& page : r.pages) {
      EXPECT_TRUE(page.ended) << pcl5dec::PageSetUp(page);
      EXPECT_EQ(page.job, 1) << pcl5dec::PageSetUp(page);
    }
    EXPECT_EQ(r.resolution, 600);
  }
}

}  // namespace
