// The built-in test document printed with `zvgdi print` on the three demo
// printers, through the whole path (the engine stand-in's calls, the
// rendering core, the main feature set, the PDL module, the spooler's job),
// and the job files judged from outside: their PJL framing, Ghostscript on
// the PostScript part, our PCL XL decoder on the vector and the raster job,
// and the raster job's page against Ghostscript's rendering of the same
// document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "print_command.h"
#include "ticket_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr char kUel[] = "\x1B%-12345X";
constexpr int kDpi = 300;

using zvgditest::ReadFile;

// The PostScript part of a job as the printer's interpreter gets it: the
// bytes after the "@PJL ENTER LANGUAGE=" line up to the universal exit that
// closes it. A part that starts with the switch to the tagged binary
// protocol (0x01 'M') has its quoting undone, as a printer that speaks the
// protocol does; Ghostscript does not.
std::optional<std::string> PostScriptPart(const std::string& job) {
  return pstest::InterpretSection(pstest::PostScriptSection(job));
}

// Ghostscript's run over a PostScript text: its exit status, what it
// printed and the pages it wrote as PNG files (24-bit, no anti-aliasing).
struct GhostscriptRun {
  int status = -1;
  std::string output;
  std::vector<fs::path> pages;
};
GhostscriptRun RunGhostscript(const std::string& ps, const fs::path& dir) {
  GhostscriptRun run;
  fs::create_directories(dir);
  const fs::path file = dir / "part.ps";
  std::ofstream(file, std::ios::binary) << ps;
  const fs::path log = dir / "gs.log";
  run.status = zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=png16m",
                                  "-r" + std::to_string(kDpi), "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1",
                                  "-sOutputFile=" + (dir / "gs%03d.png").string(), file.string()},
                                 log.string());
  run.output = ReadFile(log);
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "gs%03d.png", n);
    if (!fs::exists(dir / name)) break;
    run.pages.push_back(dir / name);
  }
  return run;
}


// The three jobs, printed once for the suite at 300 dpi on each printer's
// default paper (Letter), the raster printer in colour.
struct Jobs {
  std::string vector, postscript, raster;
  std::string log;  // what zvgdi print reported, for failures
};
const Jobs* g_jobs = nullptr;

class EndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static Jobs jobs;
    g_jobs = &jobs;
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
    ASSERT_NO_FATAL_FAILURE(zvgditest::EnsureRasterDemoPrinter());
    ASSERT_EQ(zvhost::Run({"settings", zvhost::kDemoPrinterRaster, "set", "color-mode", "0", "save"}, out, err), 0)
        << err.str();
    const fs::path file = Dir() / "job.prn";
    auto print = [&](const char* printer, std::string* pJob) {
      std::ostringstream pout, perr;
      const int rc = zvgdi::Run({"print", "-d", printer, "-o", "printer-resolution=" + std::to_string(kDpi) + "dpi",
                                 "--output", file.string()},
                                pout, perr);
      jobs.log += std::string(printer) + ":\n" + perr.str();
      ASSERT_EQ(rc, 0) << perr.str();
      *pJob = ReadFile(file);
    };
    fs::create_directories(Dir());
    print(zvhost::kDemoPrinterPclXl, &jobs.vector);
    print(zvhost::kDemoPrinterPostScript, &jobs.postscript);
    print(zvhost::kDemoPrinterRaster, &jobs.raster);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(Dir(), ec);
  }
  static fs::path Dir() { return fs::temp_directory_path() / ("zvgdi_e2e_" + std::to_string(::getpid())); }
  void SetUp() override {
    ASSERT_NE(g_jobs, nullptr);
    ASSERT_FALSE(g_jobs->vector.empty() || g_jobs->postscript.empty() || g_jobs->raster.empty()) << g_jobs->log;
  }
};

// Every job starts with the command-language line that selects the
// emulation on the maker's own device (the demo printers are such devices),
// then the universal exit and the job header's "@PJL" lines, the first a JOB
// line and the last the one that enters the language, and ends with the
// universal exit. The header is every line up to the first that is not a PJL
// command: the language's own data begins there, for PCL XL after the
// command-language block that sets the smoothing.
TEST_F(EndToEnd, EveryJobIsFramedByTheUniversalExitAndItsPjlHeader) {
  const struct {
    const char* what;
    const std::string* pJob;
    std::string emulation;  // the command-language line before the universal exit
    std::string language;
    std::string dataStart;  // how the language's data begins
  } jobs[] = {
      {"PCLXL", &g_jobs->vector, "!R!SEM6;EXIT;", "PCLXL", "!R!SIR0;EXIT;) HP-PCL XL;"},
      {"POSTSCRIPT", &g_jobs->postscript, "!R! SEM 9;EXIT;\n", "POSTSCRIPT", ""},
      {"PCLXL raster", &g_jobs->raster, "!R!SEM6;EXIT;", "PCLXL", "!R!SIR0;EXIT;) HP-PCL XL;"},
  };
  for (const auto& c : jobs) {
    SCOPED_TRACE(c.what);
    const std::string& job = *c.pJob;
    const size_t lead = c.emulation.size();
    ASSERT_EQ(job.compare(0, lead, c.emulation), 0) << job.substr(0, 40);
    ASSERT_EQ(job.compare(lead, 9, kUel), 0) << job.substr(0, 40);
    ASSERT_GE(job.size(), lead + 18u);
    EXPECT_EQ(job.compare(job.size() - 9, 9, kUel), 0) << job.substr(job.size() - 80);
    std::vector<std::string> header;
    size_t pos = lead + 9;
    while (job.compare(pos, 5, "@PJL ") == 0) {
      const size_t end = job.find('\n', pos);
      ASSERT_NE(end, std::string::npos) << job.substr(pos, 80);
      header.push_back(job.substr(pos, end + 1 - pos));
      pos = end + 1;
    }
    ASSERT_GE(header.size(), 3u) << job.substr(0, 200);
    EXPECT_EQ(header.front().compare(0, 14, "@PJL JOB NAME="), 0) << header.front();
    // The language line is the header's last and only one.
    const std::string enter = "@PJL ENTER LANGUAGE=" + c.language;
    EXPECT_EQ(header.back().compare(0, enter.size(), enter), 0) << header.back();
    for (size_t i = 0; i + 1 < header.size(); ++i)
      EXPECT_EQ(header[i].find("ENTER LANGUAGE"), std::string::npos) << i << ": " << header[i];
    // What follows is the language's data, not a line the printer reads as
    // part of the header.
    if (!c.dataStart.empty()) {
      EXPECT_EQ(job.compare(pos, c.dataStart.size(), c.dataStart), 0) << job.substr(pos, 40);
    } else {
      const std::optional<std::string> part = PostScriptPart(job);
      ASSERT_TRUE(part);
      EXPECT_EQ(part->compare(0, 4, "\n\n%!"), 0) << part->substr(0, 40);
    }
  }
}

// The ticket `zvhost ticket` shows is what a job printed with the printer's
// settings starts with, byte for byte, up to the language's data: the same
// printer-data set-up (the own device's command-language lines included) and
// the same header writer. Only the job name's time stamp differs.
TEST_F(EndToEnd, TicketIsTheHeaderOfAPrintedJob) {
  const std::regex stamp(" [0-9]{6} [0-9]{9}\"");
  auto unstamped = [&](const std::string& s) { return std::regex_replace(s, stamp, " <stamp>\""); };
  const struct {
    const char* printer;
    std::string dataStart;
  } printers[] = {
      {zvhost::kDemoPrinterPostScript, "%!PS-Adobe-3.0\n"},
      {zvhost::kDemoPrinterPclXl, ") HP-PCL XL;"},
  };
  const fs::path file = Dir() / "ticket.prn";
  for (const auto& c : printers) {
    SCOPED_TRACE(c.printer);
    std::ostringstream out, err;
    std::string ticket;
    unsigned nPdlId = 0;
    ASSERT_TRUE(zvhost::WriteJobTicket(c.printer, &ticket, &nPdlId, err)) << err.str();
    ASSERT_EQ(zvgdi::Run({"print", "-d", c.printer, "-t", "zvhost ticket", "--output", file.string()}, out, err), 0)
        << err.str();
    const std::string job = unstamped(ReadFile(file));
    ticket = unstamped(ticket);
    ASSERT_GT(ticket.size(), 9u);
    EXPECT_EQ(job.substr(0, ticket.size()), ticket);
    EXPECT_EQ(job.compare(ticket.size(), c.dataStart.size(), c.dataStart), 0) << job.substr(ticket.size(), 40);
    EXPECT_EQ(ticket.compare(0, 3, "!R!"), 0) << ticket.substr(0, 40);
  }
}

// Ghostscript runs the PostScript part as the printer's interpreter gets it
// without an error and prints the document's two pages. The part opens with
// the line feeds that end the (here empty) command-language comments.
TEST_F(EndToEnd, GhostscriptPrintsThePostScriptPartsTwoPages) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::optional<std::string> part = PostScriptPart(g_jobs->postscript);
  ASSERT_TRUE(part) << "no PostScript part";
  EXPECT_EQ(part->compare(0, 17, "\n\n%!PS-Adobe-3.0\n"), 0) << part->substr(0, 40);
  const GhostscriptRun run = RunGhostscript(*part, Dir() / "ps");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("rror"), std::string::npos) << run.output;
  EXPECT_EQ(run.pages.size(), 2u) << run.output;
}

// Operators of a decoded stream by name, per page (0 outside pages).
std::map<int, std::map<std::string, int>> OperatorsByPage(const pxldec::Result& r) {
  std::map<int, std::map<std::string, int>> ops;
  int page = 0, pages = 0;
  for (const pxldec::Item& it : r.items) {
    if (it.kind != pxldec::Item::Kind::kOperator) continue;
    const char* name = pxldec::OperatorName(it.op);
    const std::string op = name ? name : "?";
    if (op == "BeginPage") page = ++pages;
    ++ops[page][op];
    if (op == "EndPage") page = 0;
  }
  return ops;
}

// Our decoder reads both PCL XL jobs to their end in strict mode: one
// session of two Letter pages; the vector job draws the document's text,
// lines, rectangles and image with their own operators, the raster job
// sends each page as images only, which rebuild and cover the page's
// printable area.
TEST_F(EndToEnd, TheDecoderReadsBothPclXlJobsToTheEnd) {
  for (const bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster" : "vector");
    const std::string& job = raster ? g_jobs->raster : g_jobs->vector;
    const pxldec::Result r = pxldec::Decode(job);
    ASSERT_TRUE(r.ok) << "at " << r.error.offset << ": " << r.error.rule;
    const std::map<int, std::map<std::string, int>> ops = OperatorsByPage(r);
    ASSERT_TRUE(ops.count(0));
    const std::map<std::string, int>& outside = ops.at(0);
    for (const char* op : {"BeginSession", "OpenDataSource", "CloseDataSource", "EndSession"})
      EXPECT_EQ(outside.count(op) ? outside.at(op) : 0, 1) << op;
    // The session closes the stream: only the universal exit and the
    // header's end follow it.
    EXPECT_EQ(r.items.back().kind, pxldec::Item::Kind::kExit);
    const std::vector<pxldec::PageSummary> pages = pxldec::Pages(r);
    ASSERT_EQ(pages.size(), 2u) << pxldec::PageListing(r);
    // The maker's own device takes the module's paper code (106 Letter).
    for (const pxldec::PageSummary& p : pages) {
      EXPECT_EQ(p.media, "106");
      EXPECT_EQ(p.orientation, 0);
    }
    const std::vector<pxldec::Raster> rasters = pxldec::Rasters(r, job);
    for (int page = 1; page <= 2; ++page) {
      SCOPED_TRACE(page);
      ASSERT_TRUE(ops.count(page));
      const std::map<std::string, int>& on = ops.at(page);
      auto count = [&](const char* op) { return on.count(op) ? on.at(op) : 0; };
      int images = 0;
      for (const pxldec::Raster& ras : rasters)
        if (ras.page == page && !ras.pattern) {
          EXPECT_TRUE(ras.ok) << "image at " << ras.offset << ": " << ras.error.rule;
          ++images;
        }
      if (!raster) {
        // The heading and the paragraph's lines, the five rules, the
        // filled and outlined rectangles, the two images.
        EXPECT_GE(count("Text"), 5);
        EXPECT_GE(count("LinePath"), 5);
        EXPECT_GE(count("Rectangle"), 6);
        EXPECT_EQ(images, 2);
        continue;
      }
      for (const char* op : {"Text", "LinePath", "Rectangle", "BezierPath", "PaintPath"}) EXPECT_EQ(count(op), 0) << op;
      EXPECT_GE(images, 1);
    }
  }
  // The raster pages' images tile the printable area (4.2 mm in from every
  // edge of Letter, at 300 dpi about 2452 x 3201 pixels) and carry the
  // document's ink.
  std::string reason;
  int composed = 0;
  ASSERT_TRUE(zvgdi::ComposePclXlPages(
      g_jobs->raster,
      [&](const zvgdi::PclXlPage& page) {
        ++composed;
        EXPECT_EQ(page.width, 2550);
        EXPECT_EQ(page.height, 3300);
        EXPECT_TRUE(page.colour);
        EXPECT_NEAR(page.originX, 4.2 / 25.4 * kDpi, 2);
        EXPECT_NEAR(page.originY, 4.2 / 25.4 * kDpi, 2);
        long dark = 0, outside = 0;
        for (long y = 0; y < page.height; ++y)
          for (long x = 0; x < page.width; ++x) {
            const unsigned char* p = &page.rgb[(static_cast<size_t>(y) * page.width + x) * 3];
            if (p[0] + p[1] + p[2] >= 3 * 128) continue;
            ++dark;
            const bool in = x >= page.originX && x < page.width - page.originX && y >= page.originY &&
                            y < page.height - page.originY;
            if (!in) ++outside;
          }
        EXPECT_GT(dark, 100000) << "page " << page.index;
        EXPECT_EQ(outside, 0) << "page " << page.index;
        return true;
      },
      &reason))
      << reason;
  EXPECT_EQ(composed, 2);
}

// A rectangle of a page bitmap, right and bottom edges excluded.
struct Box {
  long left, top, right, bottom;
  bool Holds(long x, long y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The share of a page's pixels (outside the boxes left out) in which two
// page bitmaps of one size differ by more than 64 levels in a channel; the
// first's red and blue swapped when asked.
double DifferingShare(const std::vector<unsigned char>& a, const gstest::PngRgb& b, const std::vector<Box>& leftOut,
                      bool swapRedBlue) {
  long differ = 0, total = 0;
  for (long y = 0; y < static_cast<long>(b.height); ++y)
    for (long x = 0; x < static_cast<long>(b.width); ++x) {
      if (std::any_of(leftOut.begin(), leftOut.end(), [&](const Box& box) { return box.Holds(x, y); })) continue;
      const size_t i = (static_cast<size_t>(y) * b.width + static_cast<size_t>(x)) * 3;
      const int red = a[i + (swapRedBlue ? 2 : 0)], blue = a[i + (swapRedBlue ? 0 : 2)];
      ++total;
      if (std::abs(red - b.pixels[i]) > 64 || std::abs(a[i + 1] - b.pixels[i + 1]) > 64 ||
          std::abs(blue - b.pixels[i + 2]) > 64)
        ++differ;
    }
  return total ? static_cast<double>(differ) / static_cast<double>(total) : 1;
}

// The raster job's colour pages, decoded, agree with Ghostscript's
// rendering of the PostScript job of the same document at the same
// resolution (both without anti-aliasing).
//
// Tolerance: at most 1% of the pixels differ by more than 64 levels (a
// page of the demo document differs in about 0.25%; with red and blue
// swapped in about 5%). The two paths rasterise on their own: a 1-pixel
// rule or outline and the edge of a fill may land a pixel apart, glyph
// edges are shaped by two font rasterisers, and the raster pages' colour
// strips go out as JPEG, which blurs edges and thin lines. Left
// out: the two figures stroked with the dashed geometric pen (the raster
// path draws that pen 1 pixel wide where the PostScript one keeps its
// width) and the hatched fill (the two paths draw the hatch's lines each
// their own way, at one period, TheHatchedFillRepeatsAtOnePeriodInEveryLanguage,
// but not pixel for pixel); each must still carry ink.
TEST_F(EndToEnd, RasterPagesAgreeWithGhostscriptsRenderingOfThePostScriptJob) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::optional<std::string> part = PostScriptPart(g_jobs->postscript);
  ASSERT_TRUE(part);
  const GhostscriptRun run = RunGhostscript(*part, Dir() / "compare");
  ASSERT_EQ(run.pages.size(), 2u) << run.output;
  std::string reason;
  int compared = 0;
  ASSERT_TRUE(zvgdi::ComposePclXlPages(
      g_jobs->raster,
      [&](const zvgdi::PclXlPage& page) {
        SCOPED_TRACE(page.index);
        const gstest::PngRgb gs = gstest::ReadPngRgb(run.pages.at(static_cast<size_t>(page.index - 1)));
        EXPECT_EQ(gs.width, static_cast<unsigned>(page.width));
        EXPECT_EQ(gs.height, static_cast<unsigned>(page.height));
        if (gs.width != static_cast<unsigned>(page.width) || gs.height != static_cast<unsigned>(page.height))
          return false;
        ++compared;
        // The demo drawing's unit, as the document measures its printable
        // area; the boxes in page pixels, with the pen's width around.
        const long m = std::min(page.width - 2 * page.originX, page.height - 2 * page.originY) / 20;
        const long pen = m / 10 + 4;
        auto box = [&](long l, long t, long r, long b) {
          return Box{page.originX + l - pen, page.originY + t - pen, page.originX + r + pen, page.originY + b + pen};
        };
        const std::vector<Box> leftOut = {box(6 * m, 5 * m, 10 * m, 8 * m), box(11 * m, 5 * m, 15 * m, 8 * m),
                                          box(m, 9 * m, 7 * m, 12 * m)};
        for (const Box& b : leftOut) {
          long ink = 0;
          for (long y = b.top; y < b.bottom; ++y)
            for (long x = b.left; x < b.right; ++x) {
              const unsigned char* p = &page.rgb[(static_cast<size_t>(y) * page.width + x) * 3];
              ink += p[0] + p[1] + p[2] < 3 * 192;
            }
          EXPECT_GT(ink, 1000) << "box at " << b.left << "," << b.top;
        }
        const double share = DifferingShare(page.rgb, gs, leftOut, false);
        EXPECT_LE(share, 0.01) << "red and blue swapped: " << DifferingShare(page.rgb, gs, leftOut, true);
        return true;
      },
      &reason))
      << reason;
  EXPECT_EQ(compared, 2);
}

// The smallest shift, from 4 to 96 pixels across, under which the ink of a
// box of a page bitmap repeats (at most 5% of its pixels change); 0 when
// none does.
long HatchPeriod(const std::vector<unsigned char>& rgb, long width, const Box& b) {
  auto ink = [&](long x, long y) {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] + p[1] + p[2] < 3 * 192;
  };
  for (long shift = 4; shift <= 96 && b.left + shift < b.right; ++shift) {
    long changed = 0, total = 0;
    for (long y = b.top; y < b.bottom; ++y)
      for (long x = b.left; x + shift < b.right; ++x) {
        ++total;
        changed += ink(x, y) != ink(x + shift, y);
      }
    if (changed * 20 <= total) return shift;
  }
  return 0;
}

// The demo page's hatched fill repeats at one period in every language: a
// hatch cell is 8 pixels enlarged by the pattern scale, 4 for the default
// pattern-scaling setting, so 32 device pixels: in the PostScript job as
// Ghostscript renders it, in the raster job's page images and in the
// pattern the vector PCL XL job defines.
TEST_F(EndToEnd, TheHatchedFillRepeatsAtOnePeriodInEveryLanguage) {
  ZV_REQUIRE_GHOSTSCRIPT();
  constexpr long kPeriod = 32;
  const std::optional<std::string> part = PostScriptPart(g_jobs->postscript);
  ASSERT_TRUE(part);
  const GhostscriptRun run = RunGhostscript(*part, Dir() / "hatch");
  ASSERT_EQ(run.pages.size(), 2u) << run.output;
  std::string reason;
  int measured = 0;
  ASSERT_TRUE(zvgdi::ComposePclXlPages(
      g_jobs->raster,
      [&](const zvgdi::PclXlPage& page) {
        if (page.index != 1) return true;
        ++measured;
        // The fill's rectangle in page pixels, a pen's width inside its
        // edges (the demo drawing's unit as in the comparison above).
        const long m = std::min(page.width - 2 * page.originX, page.height - 2 * page.originY) / 20;
        const long pen = m / 10 + 4;
        const Box fill{page.originX + m + pen, page.originY + 9 * m + pen, page.originX + 7 * m - pen,
                       page.originY + 12 * m - pen};
        EXPECT_EQ(HatchPeriod(page.rgb, page.width, fill), kPeriod) << "raster";
        const gstest::PngRgb gs = gstest::ReadPngRgb(run.pages.at(0));
        EXPECT_EQ(gs.width, static_cast<unsigned>(page.width));
        if (gs.width == static_cast<unsigned>(page.width)) {
          EXPECT_EQ(HatchPeriod(gs.pixels, page.width, fill), kPeriod) << "PostScript";
        }
        return true;
      },
      &reason))
      << reason;
  EXPECT_EQ(measured, 1);
  // The vector job: the hatch goes as a raster pattern of one cell, drawn at
  // the session's resolution.
  const pxldec::Result r = pxldec::Decode(g_jobs->vector);
  ASSERT_TRUE(r.ok);
  int patterns = 0;
  for (const pxldec::Raster& ras : pxldec::Rasters(r, g_jobs->vector))
    if (ras.pattern && ras.page == 1) {
      ++patterns;
      EXPECT_EQ(ras.destWidth > 0 ? ras.destWidth : ras.width, kPeriod) << "PCL XL";
      EXPECT_EQ(ras.destHeight > 0 ? ras.destHeight : ras.height, kPeriod) << "PCL XL";
    }
  EXPECT_GE(patterns, 1);
}

}  // namespace
