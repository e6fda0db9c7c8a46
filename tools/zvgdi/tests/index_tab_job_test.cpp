// A two-page document with index tabs before pages 1 and 2, set by name
// through zvhost, printed on the PCL XL and the PostScript demo printers:
// four sheets, the tab texts filled as outlines on the two tab sheets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

constexpr char kTabs[] = "2;1,1,1,Intro|Part one;2,1,2,Results";

TEST(ZvGdiIndexTabs, PclXlStreamFillsTheTabTextOnTheTabSheets) {
  constexpr char kPrinter[] = "Index Tabs XL";
  const zvgditest::OwnPrinter own(kPrinter);
  ASSERT_NO_FATAL_FAILURE(zvgditest::AddPrinterWithSettings(
      kPrinter, {"set", "pdl", "0", "set", "collate", "1,0,0", "set", "index-tab-text", "Arial,4,0,14,1,2,0,0.1",
                 "set", "index-tabs", kTabs}));
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 2;
  options.drawDemoPage = false;
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const std::string job(bytes.begin(), bytes.end());
  ASSERT_EQ(zvgdi::JobLanguage(job), "PCLXL");
  std::string list;
  ASSERT_NO_FATAL_FAILURE(zvgditest::RunOnPclXlStream(job, "--list-pclxl", "zvgdi_tabs", &list));
  // Per page: its media type, the clip rectangle of its fills and the
  // points where its figures start.
  struct Page {
    std::string mediaType;
    int fills = 0;
    long clipTop = 0, clipBottom = 0, clipLeft = 0, clipRight = 0;
    std::vector<std::pair<long, long>> starts;
  };
  std::vector<Page> pages;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("BeginPage ", 0) == 0) {
      pages.emplace_back();
      const size_t m = line.find("MediaType=\"");
      if (m != std::string::npos) pages.back().mediaType = line.substr(m + 11, line.find('"', m + 11) - m - 11);
    } else if (pages.empty()) {
      continue;
    } else if (line == "PaintPath") {
      ++pages.back().fills;
    } else if (line.rfind("SetClipRectangle ", 0) == 0) {
      long l, t, r, b;
      ASSERT_EQ(std::sscanf(line.c_str() + line.find("BoundingBox=("), "BoundingBox=(%ld,%ld,%ld,%ld)", &l, &t, &r, &b), 4)
          << line;
      pages.back().clipLeft = l, pages.back().clipTop = t, pages.back().clipBottom = b, pages.back().clipRight = r;
    } else if (line.rfind("SetCursor Point=(", 0) == 0) {
      long x, y;
      ASSERT_EQ(std::sscanf(line.c_str(), "SetCursor Point=(%ld,%ld)", &x, &y), 2) << line;
      pages.back().starts.push_back({x, y});
    }
  }
  // Four sheets: a tab sheet before each page, its two lines (and then its
  // one) as filled outlines on it, nothing drawn on the empty pages.
  ASSERT_EQ(pages.size(), 4u) << list;
  EXPECT_EQ(pages[0].mediaType, "IndexTabs");
  EXPECT_EQ(pages[2].mediaType, "IndexTabs");
  EXPECT_EQ(pages[0].fills, 2);
  EXPECT_EQ(pages[2].fills, 1);
  EXPECT_EQ(pages[1].fills, 0);
  EXPECT_EQ(pages[3].fills, 0);
  // The tab of position 1, then of position 2 further down the edge: every
  // figure starts inside its tab's rows, right of the page's printable width.
  EXPECT_LT(pages[0].clipBottom, pages[2].clipBottom);
  // The tab's clip reaches to the tab stock's edge, past the base paper.
  for (size_t p : {0u, 2u}) EXPECT_GT(pages[p].clipRight, pages[p].clipLeft) << "page " << p + 1;
  for (size_t p : {0u, 2u}) {
    ASSERT_FALSE(pages[p].starts.empty());
    for (auto [x, y] : pages[p].starts) {
      EXPECT_GE(y, pages[p].clipTop) << "page " << p + 1;
      EXPECT_LE(y, pages[p].clipBottom) << "page " << p + 1;
      EXPECT_GE(x, pages[p].clipLeft) << "page " << p + 1;
      EXPECT_LT(x, pages[p].clipRight) << "page " << p + 1;
      EXPECT_LE(x, 2286 * 600 / 254) << "page " << p + 1;
    }
  }
}

}  // namespace

namespace {

// Where a page has ink, in pixels of a rendering at 60 dpi.
struct Ink {
  long n = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  long width = 0, height = 0;  // of the sheet
};

// A document of `pages` pages printed on the PostScript demo printer with
// the given settings, rendered by Ghostscript at 60 dpi: the ink of each
// sheet.
void PrintAndRender(const char* pszPrinter, const std::vector<std::string>& settings, int pages, bool bDemoPage,
                    std::vector<Ink>* pInks) {
  const zvgditest::OwnPrinter own(pszPrinter);
  ASSERT_NO_FATAL_FAILURE(zvgditest::AddPrinterWithSettings(pszPrinter, settings));
  zvgdi::SessionOptions options;
  options.printer = pszPrinter;
  options.pages = pages;
  options.drawDemoPage = bDemoPage;
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const std::string job(bytes.begin(), bytes.end());
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_FALSE(ps.empty());
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("zvgdi_tabs_ps_" + std::to_string(::getpid()));
  const std::filesystem::path file = base.string() + ".ps";
  std::ofstream(file, std::ios::binary) << ps;
  // 60 dpi: a tenth of the device's pixels.
  ASSERT_EQ(gstest::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-r60", "-sDEVICE=png16m",
                                "-sOutputFile=" + base.string() + "_%d.png", file.string()}),
            0);
  for (int page = 1;; ++page) {
    const std::filesystem::path png = base.string() + "_" + std::to_string(page) + ".png";
    if (!std::filesystem::exists(png)) break;
    const gstest::PngRgb img = gstest::ReadPngRgb(png);
    std::filesystem::remove(png);
    Ink ink;
    ink.width = img.width;
    ink.height = img.height;
    for (unsigned y = 0; y < img.height; ++y)
      for (unsigned x = 0; x < img.width; ++x) {
        const unsigned char* p = &img.pixels[3 * (size_t(y) * img.width + x)];
        if (p[0] + p[1] + p[2] > 3 * 160) continue;
        ++ink.n;
        ink.minX = std::min<long>(ink.minX, x), ink.maxX = std::max<long>(ink.maxX, x);
        ink.minY = std::min<long>(ink.minY, y), ink.maxY = std::max<long>(ink.maxY, y);
      }
    pInks->push_back(ink);
  }
  std::filesystem::remove(file);
}

// The same document on the PostScript demo printer, rendered by
// Ghostscript: ink on the two tab sheets only, each in the rows of its
// tab's position along the right edge; the pages themselves are empty.
TEST(ZvGdiIndexTabs, PostScriptInkLiesOnlyInTheTabRectangles) {
  ZV_REQUIRE_GHOSTSCRIPT();
  std::vector<Ink> inks;
  ASSERT_NO_FATAL_FAILURE(PrintAndRender("Index Tabs PS",
                                         {"set", "pdl", "3", "set", "collate", "1,0,0", "set", "index-tab-text",
                                          "Arial,4,0,14,1,2,0,0.1", "set", "index-tabs", kTabs},
                                         2, false, &inks));
  ASSERT_EQ(inks.size(), 4u);
  EXPECT_EQ(inks[1].n, 0);
  EXPECT_EQ(inks[3].n, 0);
  ASSERT_GT(inks[0].n, 20);
  ASSERT_GT(inks[2].n, 20);
  // The tabs of Letter stock: 5.08 cm long from 12.7 mm, 12.7 mm deep on
  // the right edge; in 60 dpi pixels, a pixel or two given for the margins.
  const double px = 60 / 25.4;  // per millimetre
  for (int k : {0, 2}) {
    const Ink& ink = inks[k];
    const int position = k / 2;  // 0, 1
    SCOPED_TRACE("tab sheet " + std::to_string(k + 1));
    EXPECT_GE(ink.minX, ink.width - 12.7 * px - 8);
    EXPECT_GE(ink.minY, (12.7 + 50.8 * position) * px - 8);
    EXPECT_LE(ink.maxY, (12.7 + 50.8 * (position + 1)) * px + 2);
  }
}

// The pages between the tab sheets come out as they do without tabs, not
// turned upside down: the demo page's ink lies where it lies when the same
// document prints without tab sheets.
TEST(ZvGdiIndexTabs, PostScriptPagesBetweenTabSheetsStayUpright) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::vector<std::string> common = {"set", "pdl", "3", "set", "collate", "1,0,0"};
  std::vector<Ink> plain, tabbed;
  ASSERT_NO_FATAL_FAILURE(PrintAndRender("Index Tabs PS Plain", common, 2, true, &plain));
  std::vector<std::string> withTabs = common;
  for (const char* a : {"set", "index-tab-text", "Arial,4,0,14,1,2,0,0.1", "set", "index-tabs", kTabs})
    withTabs.push_back(a);
  ASSERT_NO_FATAL_FAILURE(PrintAndRender("Index Tabs PS Pages", withTabs, 2, true, &tabbed));
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(tabbed.size(), 4u);
  for (int k : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(k + 1));
    const Ink& a = plain[k];
    const Ink& b = tabbed[2 * k + 1];
    ASSERT_GT(a.n, 20);
    // The demo page's ink is not centred on the sheet: turned a half turn,
    // its box would move.
    ASSERT_GT(std::abs(a.minY - (a.height - 1 - a.maxY)) + std::abs(a.minX - (a.width - 1 - a.maxX)), 4);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_NEAR(b.n, a.n, a.n / 50 + 2);
    EXPECT_NEAR(b.minX, a.minX, 1);
    EXPECT_NEAR(b.maxX, a.maxX, 1);
    EXPECT_NEAR(b.minY, a.minY, 1);
    EXPECT_NEAR(b.maxY, a.maxY, 1);
  }
}

}  // namespace
