// The command-language lines ("!R!" ... "EXIT;") of the demo printers' jobs
// go only to a device that is the maker's own: with "UniversalMorvadeDevice"
// 0 a job of any of the four languages holds no "!R!" byte (no page, colour
// or paper comment, no paper block), while the maker's own device still
// gets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "zvgdi_test_support.h"

namespace {

constexpr char kDriver[] = "Morvade Universal Driver";

size_t CountOf(const std::vector<BYTE>& bytes, const std::string& what) {
  size_t n = 0;
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), what.begin(), what.end())) != bytes.end(); ++at) ++n;
  return n;
}

std::vector<BYTE> PrintTwoDemoPages(const char* pszPrinter) {
  zvgdi::SessionOptions options;
  options.printer = pszPrinter;
  options.pages = 2;
  options.drawDemoPage = true;
  options.documentName = "demo.txt";
  std::vector<BYTE> bytes;
  zvgditest::SpoolOneJob(options, &bytes);
  return bytes;
}

TEST(CommandLanguageLines, NoneReachADeviceThatIsNotTheMakersOwn) {
  size_t postScriptPages = 0;
  for (const char* pszPrinter : {zvhost::kDemoPrinterPostScript, zvhost::kDemoPrinterPclXl, zvhost::kDemoPrinterPcl5c,
                                 zvhost::kDemoPrinterPcl5e}) {
    SCOPED_TRACE(pszPrinter);
    ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, pszPrinter));
    std::vector<BYTE> own, other;
    {
      zvgditest::OwnDevice mark(pszPrinter, true);
      ASSERT_TRUE(mark.Set());
      ASSERT_NO_FATAL_FAILURE(own = PrintTwoDemoPages(pszPrinter));
    }
    {
      zvgditest::OwnDevice mark(pszPrinter, false);
      ASSERT_TRUE(mark.Set());
      ASSERT_NO_FATAL_FAILURE(other = PrintTwoDemoPages(pszPrinter));
    }
    ASSERT_FALSE(other.empty());
    EXPECT_GT(CountOf(own, "!R!"), 0u) << "the maker's own device takes the command language";
    EXPECT_EQ(CountOf(other, "!R!"), 0u) << std::string(other.begin(), other.end());
    EXPECT_EQ(CountOf(other, "CMNT"), 0u);
    if (std::string(pszPrinter) == zvhost::kDemoPrinterPostScript) postScriptPages = CountOf(other, "%%Page: ");
    // The PCL5 jobs without the lines still decode as a printer reads them,
    // as many pages as the PostScript job's.
    if (std::string(pszPrinter) == zvhost::kDemoPrinterPcl5c || std::string(pszPrinter) == zvhost::kDemoPrinterPcl5e) {
      const pcl5dec::Result r = pcl5dec::Decode(other.data(), other.size());
      ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
      EXPECT_EQ(r.pages.size(), 2u) << pcl5dec::PageListing(r);
      EXPECT_EQ(r.pages.size(), postScriptPages);
    }
  }
}

}  // namespace
