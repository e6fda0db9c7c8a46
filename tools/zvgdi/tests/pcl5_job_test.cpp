// The PCL5c and PCL5e demo printers printing through the real path: the
// graphics engine's calls, the rendering core, the main feature set and the
// PCL5 emitter. The spooled job must pass the strict PCL 5 reader as one
// PJL job: its header and the switch to PCL, one printer reset, a page
// ended by its form feed for every page, and the trailer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands.h"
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

// A UTF-8 text file printed by `zvgdi print` on each PCL5 demo printer:
// the job passes the strict checks, its text comes as text bytes in a
// font the job selects or downloads, and its page shows ink where the
// lines are (the top quarter) and none in the lower half. The PCL5e job
// holds no colour command.
TEST(ZvGdiPcl5Job, ATextFilePrintsItsLines) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zvgdi_pcl5_text_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path text = dir / "letter.txt";
  std::ofstream(text) << "Dear reader,\nthe quick brown fox jumps over the lazy dog.\nGr\xC3\xBC\xC3\x9F"
                         "e, \xC3\xA9t\xC3\xA9 1987.\n";
  for (const char* pszPrinter : {zvhost::kDemoPrinterPcl5c, zvhost::kDemoPrinterPcl5e}) {
    SCOPED_TRACE(pszPrinter);
    ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, pszPrinter));
    const fs::path job = dir / "job.prn";
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run({"print", "-d", pszPrinter, "--output", job.string(), text.string()}, out, err), 0)
        << err.str();
    const std::string bytes = zvgditest::ReadFile(job);
    const pcl5dec::Result r = pcl5dec::Decode(bytes);
    ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    size_t textItems = 0;
    for (const pcl5dec::Item& it : r.items) {
      textItems += it.kind == pcl5dec::Item::Kind::kText;
      if (std::string(pszPrinter) == zvhost::kDemoPrinterPcl5e) {
        const bool colour = (it.kind == pcl5dec::Item::Kind::kHpgl &&
                             (it.mnemonic == "PC" || it.mnemonic == "NP" || it.mnemonic == "CR")) ||
                            (it.kind == pcl5dec::Item::Kind::kEscape &&
                             ((it.group == "*v" && (it.terminator == 'W' || it.terminator == 'S')) ||
                              (it.group == "&p" && it.terminator == 'S')));
        EXPECT_FALSE(colour) << it.EscapeText();
      }
    }
    EXPECT_GE(textItems, 3u) << "the three lines";
    std::vector<pcl5dec::PageBitmap> pages;
    std::string why;
    ASSERT_TRUE(pcl5dec::RenderPages(r, bytes, &pages, &why)) << why;
    ASSERT_EQ(pages.size(), 1u);
    const pcl5dec::PageBitmap& page = pages[0];
    auto inked = [&](long y0, long y1) {
      size_t n = 0;
      for (long y = y0; y < y1; y += 2)
        for (long x = 0; x < page.width; x += 2) {
          const uint8_t* p = page.Pixel(x, y);
          n += p[0] != 255 || p[1] != 255 || p[2] != 255;
        }
      return n;
    };
    EXPECT_GT(inked(0, page.height / 4), 500u) << "the lines are printed";
    EXPECT_EQ(inked(page.height / 2, page.height), 0u) << "nothing below them";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
