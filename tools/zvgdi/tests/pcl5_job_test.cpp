// The PCL5c and PCL5e demo printers printing through the real path: the
// graphics engine's calls, the rendering core, the main feature set and the
// PCL5 emitter. The spooled job must pass the strict PCL 5 reader as one
// PJL job: its header and the switch to PCL, one printer reset, a page
// ended by its form feed for every page, and the trailer.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "print_command.h"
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

namespace {

// Whether the page bitmap holds ink within the box (device pixels).
bool InkIn(const pcl5dec::PageBitmap& page, long x0, long y0, long x1, long y1) {
  for (long y = std::max(0L, y0); y < std::min(page.height, y1); ++y)
    for (long x = std::max(0L, x0); x < std::min(page.width, x1); ++x) {
      const uint8_t* p = &page.rgb[(static_cast<size_t>(y) * page.width + x) * 3];
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) return true;
    }
  return false;
}

// The demo page on the monochrome demo printer: its lines, filled, stroked
// and hatched paths and its clipped image are printed where the page draws
// them (boxes of a quarter unit around each probe: the drawing unit m is a
// twentieth of the shorter page side), and the gaps between stay blank; the
// job holds no colour command.
TEST(ZvGdiPcl5Job, TheMonochromeDemoPagePrintsItsDrawing) {
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, zvhost::kDemoPrinterPcl5e));
  zvgdi::SessionOptions options;
  options.printer = zvhost::kDemoPrinterPcl5e;
  options.pages = 1;
  options.drawDemoPage = true;
  options.documentName = "demo.txt";
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const pcl5dec::Result r = pcl5dec::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  for (const pcl5dec::Item& it : r.items) {
    const bool bColour = (it.kind == pcl5dec::Item::Kind::kEscape &&
                          ((it.group == "*v" && std::string("WABCIS").find(it.terminator) != std::string::npos) ||
                           (it.group == "*r" && it.terminator == 'U'))) ||
                         (it.kind == pcl5dec::Item::Kind::kHpgl &&
                          (it.mnemonic == "PC" || it.mnemonic == "NP" || it.mnemonic == "CR"));
    EXPECT_FALSE(bColour) << "a colour command at " << it.offset;
  }
  // The probes are the page's own pixels: the picture frame's view.
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  pcl5dec::RenderOptions frameView;
  frameView.view = pcl5dec::RenderOptions::View::kFrame;
  ASSERT_TRUE(pcl5dec::RenderPages(r, bytes.data(), bytes.size(), &pages, &why, frameView)) << why;
  ASSERT_EQ(pages.size(), 1u);
  const pcl5dec::PageBitmap& page = pages[0];
  const long m = std::min(page.width, page.height) / 20;
  const long q = m / 4;
  struct Probe {
    const char* what;
    long x, y;  // in units of m
    bool inked;
  } probes[] = {
      {"the first line", 10, 1, true},
      {"below the lines", 10, 4, false},
      {"the filled triangle", 3, 6, true},
      {"the dashed stroke's left edge", 6, 6, true},
      {"inside the dashed stroke", 8, 6, false},
      {"the filled and stroked triangle", 13, 6, true},
      {"the hatched fill", 4, 10, true},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(InkIn(page, p.x * m - q, p.y * m - q, p.x * m + q, p.y * m + q), p.inked);
  }
  // The image clipped to its 48-pixel square at (8 m, 9 m), and nothing of
  // it beyond.
  EXPECT_TRUE(InkIn(page, 8 * m + 8, 9 * m + 8, 8 * m + 40, 9 * m + 40));
  EXPECT_FALSE(InkIn(page, 8 * m + 52, 9 * m + 8, 8 * m + 70, 9 * m + 40));
}

}  // namespace

namespace {

// A frame of 24-pixel bars along the four edges of the printable area.
class FullPageFrame : public zvgdi::PageSource {
 public:
  int Pages(LONG, LONG, LONG, LONG) override { return 1; }
  void Draw(HDC hdc, int, LONG cx, LONG cy) override {
    m_cx = cx, m_cy = cy;
    HGDIOBJ old = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    const bool drawn = PatBlt(hdc, 0, 0, cx, kBar, PATCOPY) && PatBlt(hdc, 0, cy - kBar, cx, kBar, PATCOPY) &&
                       PatBlt(hdc, 0, 0, kBar, cy, PATCOPY) && PatBlt(hdc, cx - kBar, 0, kBar, cy, PATCOPY);
    if (!drawn) Fail("PatBlt");
    SelectObject(hdc, old);
  }
  static constexpr LONG kBar = 24;
  LONG m_cx = 0, m_cy = 0;
};

// Rows (or columns) of the box whose every pixel is black.
long BlackLines(const pcl5dec::PageBitmap& page, long x0, long y0, long x1, long y1, bool rows) {
  long n = 0;
  for (long a = rows ? y0 : x0; a < (rows ? y1 : x1); ++a) {
    bool all = true;
    for (long b = rows ? x0 : y0; b < (rows ? x1 : y1) && all; ++b) {
      const uint8_t* p = page.Pixel(rows ? b : a, rows ? a : b);
      all = p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    n += all ? 1 : 0;
  }
  return n;
}

// The first column (or row) of the page with ink, -1 when none has.
long FirstInk(const pcl5dec::PageBitmap& page, bool rows) {
  for (long a = 0; a < (rows ? page.height : page.width); ++a)
    if (rows ? InkIn(page, 0, a, page.width, a + 1) : InkIn(page, a, 0, a + 1, page.height)) return a;
  return -1;
}

// A frame around the whole printable area, printed on each PCL5 demo
// printer for a device that is not the maker's own (no command language:
// the page set-up in PCL alone) and read as a printer reads it: the page is
// the paper of the job's page size, and each of the frame's four bars lies
// whole on it, as wide as drawn, where the application put it: its
// printable area starts 5 mm in from the paper's left and top edges (the
// demo model's PCL5 page offset for Letter, 118 dots at 600 dpi), not at the
// logical page's left edge (a quarter inch in, 150 dots) and the top of the
// paper, where a printer puts the cursor's origin. A landscape page is read
// as it is turned (the bitmap 11 inches wide): its printable area starts
// 5 mm in from the turned page's left and top edges as well (the model's
// landscape offset), where a printer puts the origin a fifth of an inch in
// (120 dots) at the turned page's top.
TEST(ZvGdiPcl5Job, AFullPageFrameLiesWholeOnThePaper) {
  for (const char* pszPrinter : {zvhost::kDemoPrinterPcl5c, zvhost::kDemoPrinterPcl5e})
  for (const bool bLandscape : {false, true}) {
    SCOPED_TRACE(std::string(pszPrinter) + (bLandscape ? ", landscape" : ", portrait"));
    ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter(kDriver, ZV_DEMO_MODEL, pszPrinter));
    zvgditest::OwnDevice other(pszPrinter, false);
    ASSERT_TRUE(other.Set());
    FullPageFrame frame;
    zvgdi::SessionOptions options;
    options.printer = pszPrinter;
    if (bLandscape) {
      bool bUsage = false;
      std::ostringstream log;
      ASSERT_TRUE(zvgdi::MakeJobDevMode(pszPrinter, {"media=Letter", "orientation-requested=4"}, &options.devmode,
                                        &bUsage, log))
          << log.str();
    }
    options.pageSource = &frame;
    options.documentName = "frame.txt";
    std::vector<BYTE> bytes;
    ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
    const pcl5dec::Result r = pcl5dec::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].pageSize, 2) << "Letter, " << pcl5dec::PageSetUp(r.pages[0]);
    EXPECT_EQ(r.pages[0].topMargin, 0);
    std::vector<pcl5dec::PageBitmap> pages;
    std::string why;
    ASSERT_TRUE(pcl5dec::RenderPages(r, bytes.data(), bytes.size(), &pages, &why)) << why;
    ASSERT_EQ(pages.size(), 1u);
    const pcl5dec::PageBitmap& page = pages[0];
    ASSERT_EQ(page.resolution, 600);
    EXPECT_EQ(page.width, bLandscape ? 6600 : 5100);
    EXPECT_EQ(page.height, bLandscape ? 5100 : 6600);
    // Decipoints of offset registration place the origin within a dot.
    const long kOffset = 118;
    const long left = FirstInk(page, false), top = FirstInk(page, true);
    EXPECT_NEAR(left, kOffset, 1) << "the frame's left edge";
    EXPECT_NEAR(top, kOffset, 1) << "the frame's top edge";
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    const long right = left + frame.m_cx, bottom = top + frame.m_cy;
    ASSERT_GT(frame.m_cx, 1000);
    ASSERT_LE(right, page.width) << "the frame's right bar lies on the paper";
    ASSERT_LE(bottom, page.height) << "the frame's bottom bar lies on the paper";
    const long bar = FullPageFrame::kBar;
    EXPECT_EQ(BlackLines(page, left, top, right, top + bar, true), bar) << "the top bar";
    EXPECT_EQ(BlackLines(page, left, bottom - bar, right, bottom, true), bar) << "the bottom bar";
    EXPECT_EQ(BlackLines(page, left, top, left + bar, bottom, false), bar) << "the left bar";
    EXPECT_EQ(BlackLines(page, right - bar, top, right, bottom, false), bar) << "the right bar";
    // Nothing outside the frame.
    EXPECT_FALSE(InkIn(page, 0, 0, left, page.height));
    EXPECT_FALSE(InkIn(page, left, bottom, page.width, page.height));
    EXPECT_FALSE(InkIn(page, right, 0, page.width, page.height));
  }
}

}  // namespace
