// The host program's session: the demo printer printed through the
// rendering core as the graphics engine drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winddi.h"
#include "zvgdi_test_support.h"

namespace {

TEST(ZvGdiTest, PrintsDocumentsWithAResetBetweenPages) {
  const size_t surfaces = zv::engine::SurfaceCount();
  const size_t palettes = zv::engine::PaletteCount();
  zvgdi::SessionOptions options;
  options.documents = 2;
  options.pages = 3;
  options.resetBetweenPages = true;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();

  EXPECT_EQ(report.hookCount, 30u);
  ASSERT_EQ(report.hookIndexes.size(), 30u);
  EXPECT_EQ(report.hookIndexes.front(), 0u);
  EXPECT_EQ(report.hookIndexes.back(), 53u);
  EXPECT_GT(report.horzRes, 0u);
  EXPECT_GT(report.vertRes, 0u);
  EXPECT_EQ(report.pagesSent, 6);
  EXPECT_EQ(report.resets, 4);
  ASSERT_EQ(report.jobIds.size(), 2u);
  for (unsigned long id : report.jobIds) {
    zv::spooler::JobRecord job;
    ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(id), &job)) << id;
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.document, u"zvgdi document");
  }
  EXPECT_EQ(zv::engine::SurfaceCount(), surfaces) << "every surface was deleted";
  EXPECT_EQ(zv::engine::PaletteCount(), palettes) << "every palette was deleted";
}

// The demo printer prints on Letter (215.9 x 279.4 mm) in the PostScript-
// compatible language, whose printable area (as PCL XL's) leaves 4.2 mm on
// every side: 207.5 x 271.0 mm, at 600 dpi 4902 x 6402 pixels. The PDEV must describe that area, in pixels and in
// millimetres, within a millimetre.
TEST(ZvGdiTest, DemoPrinterPdevCoversLettersPrintableArea) {
  zvgdi::SessionOptions options;
  options.pages = 1;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  constexpr double kWidthMm = 215.9 - 2 * 4.2;
  constexpr double kLengthMm = 279.4 - 2 * 4.2;
  ASSERT_EQ(report.logPixelsX, 600u);
  ASSERT_EQ(report.logPixelsY, 600u);
  EXPECT_NEAR(report.horzRes * 25.4 / report.logPixelsX, kWidthMm, 1.0) << report.horzRes << " pixels";
  EXPECT_NEAR(report.vertRes * 25.4 / report.logPixelsY, kLengthMm, 1.0) << report.vertRes << " pixels";
  EXPECT_NEAR(static_cast<double>(report.horzSizeMm), kWidthMm, 1.0);
  EXPECT_NEAR(static_cast<double>(report.vertSizeMm), kLengthMm, 1.0);
  EXPECT_NE(out.str().find("PDEV enabled: 4902 x 6402 pixels (208 x 271 mm), 600 x 600 dpi"), std::string::npos)
      << out.str();
}

TEST(ZvGdiTest, InstallsTheRenderingCoreOnceAndAgainWhenItChanged) {
  zvgdi::SessionOptions options;
  options.pages = 1;
  auto run = [&] {
    zvgdi::SessionReport report;
    std::ostringstream out, err;
    EXPECT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
    return report.coreInstalled;
  };
  run();  // installed now, if no earlier test did
  EXPECT_FALSE(run());
  EXPECT_FALSE(run());
  const std::filesystem::path core =
      zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\VQUC84RE.DLL");
  // Only the bytes tell: a copy whose time changed is still the built one.
  std::filesystem::last_write_time(core, std::filesystem::last_write_time(core) - std::chrono::hours(1));
  EXPECT_FALSE(run());
  // A copy of the same size with one byte changed (written beside it and
  // renamed, as this process has the core mapped): the next session puts
  // the built one back.
  std::string bytes;
  {
    std::ifstream in(core, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 1000u);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
  const std::filesystem::path changed = core.string() + ".changed";
  {
    std::ofstream outFile(changed, std::ios::binary);
    ASSERT_TRUE(outFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
  }
  std::filesystem::rename(changed, core);
  EXPECT_TRUE(run());
  EXPECT_FALSE(run());
}

// Every page carries the demo page; on the demo printer (no GDI mode) the
// driver takes every call of it, and the report says so per call and per
// page.
TEST(ZvGdiTest, DemoPageIsDrawnOnEveryPageAndReported) {
  zvgdi::SessionOptions options;
  options.pages = 2;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  EXPECT_EQ(report.callsSimplified, 0u) << out.str();
  EXPECT_EQ(report.callsTaken, 2 * 16u) << out.str();
  const std::string text = out.str();
  for (const char* line : {"Drawing on document 1, page 1:\n  LineTo: taken by the driver\n",
                           "Drawing on document 1, page 2:\n", "  StrokePath: taken by the driver\n",
                           "  StrokeAndFillPath: taken by the driver\n", "  FillRect: taken by the driver\n",
                           "  StretchDIBits (stretch): taken by the driver\n",
                           "  ExtTextOutW: taken by the driver as text\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  options.drawDemoPage = false;
  zvgdi::SessionReport plain;
  std::ostringstream out2, err2;
  ASSERT_TRUE(zvgdi::RunSession(options, &plain, out2, err2)) << err2.str();
  EXPECT_EQ(plain.callsTaken, 0u);
  EXPECT_EQ(out2.str().find("Drawing on"), std::string::npos);
}

// The demo printer is not in raster mode: with a folder for page images,
// each document gets its own folder, and none is written into them; a page
// image of an earlier run does not count.
TEST(ZvGdiTest, APrinterInVectorModeWritesNoPageImages) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("zvgdi_png_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "document-1");
  std::ofstream(root / "document-1" / "page001.png") << "stale";
  zvgdi::SessionOptions options;
  options.documents = 2;
  options.pages = 1;
  options.pngFolder = root.string();
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  EXPECT_TRUE(report.pngFiles.empty());
  for (const char* folder : {"document-1", "document-2"}) {
    EXPECT_TRUE(std::filesystem::is_directory(root / folder)) << folder;
    EXPECT_NE(out.str().find("No page images in " + (root / folder).string()), std::string::npos) << out.str();
  }
  EXPECT_FALSE(std::filesystem::exists(root / "document-1" / "page001.png"));
  std::filesystem::remove_all(root);
  std::ostringstream usageOut, usageErr;
  EXPECT_EQ(zvgdi::Run({"--png-folder"}, usageOut, usageErr), 2);
  EXPECT_NE(usageErr.str().find("--png-folder needs a folder"), std::string::npos);
}

// A printer that is not installed is named as such, with the command that
// lists the installed ones, and not as a bare error code.
TEST(ZvGdiTest, UnknownPrinterFails) {
  zvgdi::SessionOptions options;
  options.printer = "No Such Printer";
  std::ostringstream out, err;
  EXPECT_FALSE(zvgdi::RunSession(options, nullptr, out, err));
  EXPECT_NE(err.str().find("zvgdi: the printer \"No Such Printer\" is not installed ('zvhost printers' lists the "
                           "printers)"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("error 1801"), std::string::npos) << err.str();
  std::ostringstream runOut, runErr;
  EXPECT_NE(zvgdi::Run({"--printer", "No Such Printer"}, runOut, runErr), 0);
  EXPECT_NE(runErr.str().find("the printer \"No Such Printer\" is not installed"), std::string::npos) << runErr.str();
}

}  // namespace

namespace {

// Settings that make the driver buffer: the document reaches the spooler
// only at its end, and its replay ends the spooler job's pages; without
// them, the pages go as they are drawn. On the demo printer collated copies
// are the captured first copy sent again, and pages per sheet alone give no
// reason to buffer.
TEST(ZvGdiTest, ReportsWhetherEachDocumentWasBuffered) {
  struct Case {
    bool reverse;
    int copies;
    int pagesPerSheet;
    unsigned long totalPages;
    const char* said;
  };
  const char* const kBuffered = "buffered and replayed at its end";
  const char* const kDirect = "sent page by page";
  // The spooler job counts the document's pages in every case: those the
  // replay sent (with the blank that completes the last sheet), else the
  // pages drawn.
  for (const Case& c : {Case{false, 1, 1, 3, kDirect}, Case{true, 1, 1, 3, kBuffered}, Case{true, 1, 2, 4, kBuffered},
                        Case{false, 2, 1, 3, "captured and sent 2 times"}, Case{false, 1, 2, 3, kDirect}}) {
    SCOPED_TRACE(std::to_string(c.reverse) + " " + std::to_string(c.copies) + " " + std::to_string(c.pagesPerSheet));
    zvgdi::SessionOptions options;
    options.pages = 3;
    options.reverseOrder = c.reverse;
    options.copies = c.copies;
    options.pagesPerSheet = c.pagesPerSheet;
    options.drawDemoPage = false;
    zvgdi::SessionReport report;
    std::ostringstream out, err;
    ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
    ASSERT_EQ(report.totalPages.size(), 1u);
    EXPECT_EQ(report.totalPagesBeforeEnd[0], 0u);
    EXPECT_EQ(report.totalPages[0], c.totalPages) << out.str();
    EXPECT_NE(out.str().find(std::string("  ") + c.said + ";"), std::string::npos) << out.str();
  }
}

}  // namespace

namespace {

// A PCL XL job file listed through the stream reader, per operator and per
// page; a broken file names its error.
TEST(ZvGdiTest, ListsAPclXlJobFile) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("zvgdi_pclxl_" + std::to_string(::getpid()) + ".pxl");
  const std::string header = ") HP-PCL XL;2;0;Comment x\r\n";
  const char body[] =
      "\xC0\x00\xF8\x86\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x8F\x41"  // BeginSession
      "\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48"                              // OpenDataSource
      "\xC0\x00\xF8\x28\xC0\x01\xF8\x26\xC0\x02\xF8\x25\xC0\x00\xF8\x34\x43"  // BeginPage
      "\xC1\x01\x00\xF8\x31\x44\x49\x42";                                  // EndPage, close
  {
    std::ofstream(file, std::ios::binary) << header << std::string(body, sizeof(body) - 1);
  }
  std::ostringstream out, err;
  EXPECT_EQ(zvgdi::Run({"--pclxl-pages", file.string()}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "page 1 job 1 media 2 orientation 0 source 1 simplex operators 0 copies 1\n");
  out.str("");
  EXPECT_EQ(zvgdi::Run({"--list-pclxl", file.string()}, out, err), 0);
  EXPECT_NE(out.str().find("\nEndPage PageCopies=1\nCloseDataSource\nEndSession\n"), std::string::npos) << out.str();
  {
    std::ofstream(file, std::ios::binary) << header << std::string(body, 20);
  }
  out.str("");
  EXPECT_EQ(zvgdi::Run({"--list-pclxl", file.string()}, out, err), 1);
  EXPECT_NE(out.str().find("ERROR at "), std::string::npos) << out.str();
  std::filesystem::remove(file);
  EXPECT_EQ(zvgdi::Run({"--list-pclxl", file.string()}, out, err), 1);
}

// On a printer in raster mode each page image carries the number of the
// document page drawn on it, and zvgdi tells the order the pages came out
// in: as drawn, in reverse when the document is buffered in reverse order,
// and none it can read on sheets of several pages.
TEST(ZvGdiTest, RasterPrinterShowsThePageOrderItPrinted) {
  constexpr char kRaster[] = "Order Raster Printer";
  const zvgditest::OwnPrinter own(kRaster);
  std::ostringstream hostOut, hostErr;
  ASSERT_EQ(zvhost::Run({"demo"}, hostOut, hostErr), 0) << hostErr.str();
  ASSERT_EQ(zvhost::Run({"add-printer", kRaster, "--port", "FILE:", "--raster"}, hostOut, hostErr), 0)
      << hostErr.str();
  ASSERT_EQ(zvhost::Run({"settings", kRaster, "set", "color-mode", "2", "save"}, hostOut, hostErr), 0)
      << hostErr.str();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zvgdi_order_" + std::to_string(::getpid()));
  struct Case {
    std::vector<std::string> options;
    const char* line;  // expected in the output
    std::vector<int> order;
  };
  const Case cases[] = {
      {{}, "  page order: 1 2 3\n", {1, 2, 3}},
      {{"--reverse"}, "  page order: 3 2 1\n", {3, 2, 1}},
      {{"--pages-per-sheet", "2"}, "The page order cannot be read from the page images", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--printer", kRaster, "--pages", "3", "--png-folder", folder.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run(args, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(c.line), std::string::npos) << c.line << "\n" << out.str();
    zvgdi::SessionOptions options;
    options.printer = kRaster;
    options.pages = 3;
    options.drawDemoPage = false;
    options.reverseOrder = !c.options.empty() && c.options[0] == "--reverse";
    options.pagesPerSheet = c.order.empty() ? 2 : 1;
    options.pngFolder = folder.string();
    zvgdi::SessionReport report;
    std::ostringstream out2, err2;
    ASSERT_TRUE(zvgdi::RunSession(options, &report, out2, err2)) << err2.str();
    if (c.order.empty())
      EXPECT_TRUE(report.pageOrder.empty());
    else
      EXPECT_EQ(report.pageOrder, std::vector<std::vector<int>>{c.order});
  }
  std::filesystem::remove_all(folder);

  // Without a folder the order is read all the same, and each page's
  // paper source and media type follow it; no page image is written.
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"--printer", kRaster, "--pages", "3", "--reverse"}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("  page order: 3 2 1\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Page images"), std::string::npos) << out.str();
  for (const char* line : {"  page 1: paper source ", "  page 2: paper source ", "  page 3: paper source "})
    EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
  // The maker's own device takes the module's paper code (106 Letter).
  EXPECT_NE(out.str().find(", size 106\n"), std::string::npos) << out.str();
}

}  // namespace

namespace {

// On the PostScript demo printer the page order is read from Ghostscript's
// rendering of the job at a low resolution: as drawn, and in reverse when
// the document is buffered in reverse order; each page's paper source and
// media type follow.
TEST(ZvGdiTest, PostScriptPrinterShowsThePageOrderItPrinted) {
  ZV_REQUIRE_GHOSTSCRIPT();
  struct Case {
    std::vector<std::string> options;
    const char* line;
  };
  const Case cases[] = {
      {{}, "  page order: 1 2 3\n"},
      {{"--reverse"}, "  page order: 3 2 1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--pages", "3"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run(args, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(c.line), std::string::npos) << c.line << "\n" << out.str();
    for (const char* line : {"  page 1: paper source ", "  page 2: paper source ", "  page 3: paper source "})
      EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
  }
}

// A job cancelled in the spooler while its pages are printed: the driver
// cannot hand over the next page, and the session says which page failed
// instead of reporting the document printed.
TEST(ZvGdiTest, AJobCancelledWhilePrintingIsReportedWithItsPage) {
  zvgdi::SessionOptions options;
  options.pages = 3;
  options.drawDemoPage = false;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(zvgdi::EnsureDemoPrinter(out, err)) << err.str();
  const std::u16string name = zv::Utf8ToUtf16(zvgdi::DemoPrinter());
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &hPrinter, nullptr));
  options.pageSent = [&](int page) {
    if (page == 1) {
      EXPECT_TRUE(SetJobW(hPrinter, static_cast<DWORD>(report.jobIds.back()), 0, nullptr, JOB_CONTROL_CANCEL));
    }
  };
  EXPECT_FALSE(zvgdi::RunSession(options, &report, out, err)) << out.str();
  ClosePrinter(hPrinter);
  EXPECT_EQ(report.pagesSent, 1);
  EXPECT_NE(err.str().find("page 2"), std::string::npos) << err.str();
  EXPECT_EQ(out.str().find("printed as job"), std::string::npos) << out.str();
}

}  // namespace
