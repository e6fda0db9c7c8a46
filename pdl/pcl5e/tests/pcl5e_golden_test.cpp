// Golden listings of PCL5e jobs, as the strict PCL 5 reader lists them: a
// blank two-page job and a two-pass manual-duplex job (two PJL jobs in one
// stream, the instruction page before the first page).
#include <gtest/gtest.h>

#include "pcl5_doc_fixture.h"
#include "pcl5_golden.h"
#include "pdl/pcl5e/pcl5e_printer.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5doc::Page;

class Pcl5eGolden : public pcl5doc::DocFixture<CPdlPcl5e> {};

TEST_F(Pcl5eGolden, ABlankTwoPageJob) {
  Bind();
  PrintDocument(2);
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "blank-two-pages", job.output);
}

// Manual duplex in two passes on a model that sends them as two jobs: the
// front sides, the instruction page, then the back sides as a job of their
// own.
TEST_F(Pcl5eGolden, AManualDuplexJob) {
  ModelBit(206, 17);
  M().Duplex.wFlags = 0x7;
  M().Duplex.wDuplex = 2;
  job.pageList = {1, 0, 2, 0, 3, 1u << 5};
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2));
  PrintPage(Page(3, 1u << 5));
  pdl.EmitEndDoc(1);
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "manual-duplex", job.output);
}

// The commands the PCL5e writer has of its own (the 10-byte pattern header,
// the fill and raster ends, the page ends, the pen width) in one job, with
// the shared ones they follow.
TEST(Pcl5eGoldenWriter, AJobOfThePcl5eWriterCommands) {
  CTestPrintJob job;
  CPcl5ePrinter w(&job);
  const BYTE raster[2] = {0xC3, 0x3C};
  const BYTE pattern[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  w.ResetPrinter();
  w.SetUnitsPerInch(600);
  w.SetCursorPosition(300, 600);
  w.SetRasterWidth(16);
  w.StartRasterGraphics(1);
  w.SetCompressionMethod(0);
  w.TransferRasterData(2, raster);
  w.EndRasterGraphics();
  w.DownloadUserPattern(8, 8, 600, 600, 8, pattern);
  w.SetCursorPosition(600, 900);
  w.SetRectWidth(300);
  w.SetRectHeight(150);
  w.SetPatternNumber(3);
  w.SelectFillPattern(3);
  w.FillRectangle(3);
  w.SetPatternNumber(30);
  w.SelectFillPattern(2);
  w.FillRectangle(2);
  w.InitializeHpgl();
  w.SelectPen(1);
  w.SetPenWidth(2.0f, 1);
  const pcl5::Point line[2] = {{100, 100}, {400, 100}};
  w.PenUpTo(1, line);
  w.PenDownTo(1, line + 1);
  w.EndPage(1, 1, 1, "Letter");
  w.SetCursorPosition(0, 0);
  w.EndPageWithRasterMark(0, 0, 0, nullptr);
  w.FlushTerminator();
  w.FlushBuffer();
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "pcl5e-writer-commands", job.output);
}

}  // namespace
