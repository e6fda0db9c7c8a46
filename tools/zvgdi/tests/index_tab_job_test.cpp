// A two-page document with index tabs before pages 1 and 2, set by name
// through zvhost, printed on the PCL XL and the PostScript demo printers:
// four sheets, the tab texts filled as outlines on the two tab sheets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

constexpr char kTabs[] = "2;1,1,1,Intro|Part one;2,1,2,Results";

TEST(ZvGdiIndexTabs, PclXlStreamFillsTheTabTextOnTheTabSheets) {
  constexpr char kPrinter[] = "Index Tabs XL";
  std::ostringstream hostOut, hostErr;
  ASSERT_EQ(zvhost::Run({"demo"}, hostOut, hostErr), 0) << hostErr.str();
  ASSERT_EQ(zvhost::Run({"add-printer", kPrinter, "--port", "FILE:"}, hostOut, hostErr), 0) << hostErr.str();
  ASSERT_EQ(zvhost::Run({"settings", kPrinter, "set", "pdl", "0", "set", "collate", "1,0,0", "set", "index-tab-text",
                         "Arial,4,0,14,1,2,0,0.1", "set", "index-tabs", kTabs, "save"},
                        hostOut, hostErr),
            0)
      << hostErr.str();
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 2;
  options.drawDemoPage = false;
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const std::string job(bytes.begin(), bytes.end());
  ASSERT_EQ(zvgdi::JobLanguage(job), "PCLXL");
  const size_t at = job.find(") HP-PCL XL");
  ASSERT_NE(at, std::string::npos);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zvgdi_tabs_" + std::to_string(::getpid()) + ".pxl");
  std::ofstream(file, std::ios::binary) << job.substr(at);
  std::ostringstream list, listErr;
  EXPECT_EQ(zvgdi::Run({"--list-pclxl", file.string()}, list, listErr), 0) << listErr.str();
  std::filesystem::remove(file);
  // Per page: its media type, the clip rectangle of its fills and the
  // points where its figures start.
  struct Page {
    std::string mediaType;
    int fills = 0;
    long clipTop = 0, clipBottom = 0, clipLeft = 0;
    std::vector<std::pair<long, long>> starts;
  };
  std::vector<Page> pages;
  std::istringstream lines(list.str());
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
      pages.back().clipLeft = l, pages.back().clipTop = t, pages.back().clipBottom = b;
    } else if (line.rfind("SetCursor Point=(", 0) == 0) {
      long x, y;
      ASSERT_EQ(std::sscanf(line.c_str(), "SetCursor Point=(%ld,%ld)", &x, &y), 2) << line;
      pages.back().starts.push_back({x, y});
    }
  }
  // Four sheets: a tab sheet before each page, its two lines (and then its
  // one) as filled outlines on it, nothing drawn on the empty pages.
  ASSERT_EQ(pages.size(), 4u) << list.str();
  EXPECT_EQ(pages[0].mediaType, "IndexTabs");
  EXPECT_EQ(pages[2].mediaType, "IndexTabs");
  EXPECT_EQ(pages[0].fills, 2);
  EXPECT_EQ(pages[2].fills, 1);
  EXPECT_EQ(pages[1].fills, 0);
  EXPECT_EQ(pages[3].fills, 0);
  // The tab of position 1, then of position 2 further down the edge: every
  // figure starts inside its tab's rows, right of the page's printable width.
  EXPECT_LT(pages[0].clipBottom, pages[2].clipBottom);
  for (size_t p : {0u, 2u}) {
    ASSERT_FALSE(pages[p].starts.empty());
    for (auto [x, y] : pages[p].starts) {
      EXPECT_GE(y, pages[p].clipTop) << "page " << p + 1;
      EXPECT_LE(y, pages[p].clipBottom) << "page " << p + 1;
      EXPECT_GE(x, pages[p].clipLeft) << "page " << p + 1;
      EXPECT_LE(x, 2286 * 600 / 254) << "page " << p + 1;
    }
  }
}

}  // namespace
