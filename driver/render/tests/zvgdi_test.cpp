// The host program's session: the demo printer printed through the
// rendering core as the graphics engine drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "gdi_host.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/winddi.h"

namespace {

// Runs whole print sessions through RunSession and judges them by the report it fills, the
// spooler's job records and the engine's object counts. The tests share the process and the driver
// folder, so they compare against counts taken at the start or against an earlier run.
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
  // Fatal on a mismatch, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(report.hookIndexes.size(), 30u);
  EXPECT_EQ(report.hookIndexes.front(), 0u);
  EXPECT_EQ(report.hookIndexes.back(), 53u);
  EXPECT_GT(report.horzRes, 0u);
  EXPECT_GT(report.vertRes, 0u);
  EXPECT_EQ(report.pagesSent, 6);
  // Resets fall between the pages of a document, not between documents: 2 * (3 - 1) = 4, against 2
  // * 3 = 6 pages.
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

TEST(ZvGdiTest, InstallsTheRenderingCoreOnceAndAgainWhenItChanged) {
  zvgdi::SessionOptions options;
  options.pages = 1;
  // EXPECT rather than ASSERT inside, since a fatal assertion needs a function returning void.
  auto run = [&] {
    zvgdi::SessionReport report;
    std::ostringstream out, err;
    EXPECT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
    return report.coreInstalled;
  };
  run();  // installed now, if no earlier test did
  EXPECT_FALSE(run());
  EXPECT_FALSE(run());
  // The copy in the driver folder changes: the next session puts the built one back.
  const std::filesystem::path core =
      zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\VQUC84RE.DLL");
  // Only the write time moves, back one hour; the contents stay the same, so the time alone must
  // trigger the reinstall.
  std::filesystem::last_write_time(core, std::filesystem::last_write_time(core) - std::chrono::hours(1));
  EXPECT_TRUE(run());
  EXPECT_FALSE(run());
}

TEST(ZvGdiTest, UnknownPrinterFails) {
  zvgdi::SessionOptions options;
  options.printer = "No Such Printer";
  std::ostringstream out, err;
  // The report may be null on this failing path.
  EXPECT_FALSE(zvgdi::RunSession(options, nullptr, out, err));
  EXPECT_NE(err.str().find("cannot open the printer"), std::string::npos);
}

}  // namespace
