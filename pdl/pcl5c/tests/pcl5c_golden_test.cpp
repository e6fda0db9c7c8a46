// Golden listings of PCL5c jobs, as the strict PCL 5 reader lists them: a
// blank two-page job through the emitter, and one job through the command
// writer with each of its commands (page, cursor and raster state, colour,
// HP-GL/2), so that a change of any byte shows as a changed line.
#include <gtest/gtest.h>

#include <string>

#include "framework/drawing_objects_api.h"
#include "pcl5_doc_fixture.h"
#include "pcl5_golden.h"
#include "pdl/pcl5c/pcl5c_printer.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

using pcl5::Point;

class Pcl5cGolden : public pcl5doc::DocFixture<CPdlPcl5C> {};

TEST_F(Pcl5cGolden, ABlankTwoPageJob) {
  Bind();
  PrintDocument(2);
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "blank-two-pages", job.output);
}

// Every writer command once, in the order a page would use them: the job
// and page set-up, fonts, the cursor, a raster, the print model and a
// rectangle fill with a user pattern, the colour commands, then HP-GL/2
// context with its set-up, lines, shapes and polygons, and the page end.
TEST(Pcl5cGoldenWriter, AJobOfEveryWriterCommand) {
  CTestPrintJob job;
  CPcl5cPrinter w(&job);
  const BYTE raster[4] = {0xF0, 0x0F, 0xAA, 0x55};
  const BYTE pattern[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  w.ResetPrinter();
  // Job and page set-up (the setters of the page state).
  w.SetCopies(2);
  w.SetDuplex(1);
  w.SetLeftOffset(12);
  w.SetTopOffset(24);
  w.SetPageSide(1);
  w.SetOutputBin(1);
  w.SetUnitsPerInch(600);
  w.SetMediaType(0);
  w.SetPaperSource(1);
  w.SetPageSize(26);
  w.SetOrientation(0);
  w.SetPrintDirection(0);
  w.SetTopMargin(0);
  w.SetTextLength(60);
  w.SetLeftMargin(0);
  w.SetRightMargin(80);
  w.SetHmi(12);
  w.SetVmi(8);
  // Fonts.
  w.SetSpacing(1);
  w.SetHeight(12.0f);
  w.SetPitch(10.0f);
  w.SetTypeface(4099);
  w.SetTextPath(0);
  w.SelectSymbolSet(277);
  FontDescription desc{};
  desc.dwFlags = 1;
  w.SetTextParsingMethod(&desc);
  // A raster at the cursor.
  w.SetCursorPosition(300, 600);
  w.SetRasterResolution(600);
  w.SetRasterPresentation(0);
  w.SetRasterWidth(16);
  w.SetRasterHeight(2);
  w.SetDestRasterWidth(72);
  w.SetDestRasterHeight(36);
  w.SetScaleAlgorithm(0);
  w.StartRasterGraphics(1);
  w.SetCompressionMethod(0);
  w.TransferRasterData(2, raster);
  w.SetRasterYOffset(1);
  w.TransferRasterData(2, raster + 2);
  w.EndRasterGraphics();
  // Print model, a user pattern and a rectangle fill.
  w.SetSourceTransparency(0);
  w.SetPatternTransparency(0);
  w.SetLogicalOperation(252);
  w.SetPatternReference(0);
  w.DownloadUserPattern(0, 1, 8, 8, 600, 600, 8, pattern);
  w.SetCursorPosition(600, 900);
  w.SetRectWidth(300);
  w.SetRectHeight(150);
  w.SetPatternNumber(30);
  w.SelectFillPattern(2);
  w.FillRectangle(2);
  // Colour.
  w.SetPaletteControl(6, 0);
  w.ConfigureImageData(0, 1, 8, 8, 8, 8);
  w.SetDriverConfiguration(6, 1, 3);
  w.SetRenderAlgorithm(3);
  w.SetColorEntry(2, 255.0f, 0.0f, 0.0f);
  w.SetForegroundColor(2);
  w.PushPopPalette(0);
  w.SelectPalette(0);
  w.PushPopPalette(1);
  w.SetSimpleColor(-3);
  w.SetMonochromePrintMode(0);
  w.SetPixelPlacement(0);
  // The picture frame and HP-GL/2.
  w.SetPictureFrameWidth(4800);
  w.SetPictureFrameHeight(6600);
  w.SetPlotWidth(4800);
  w.SetPlotHeight(6600);
  w.SetCursorPosition(0, 0);
  w.SetPictureFrameAnchor();
  w.InitializeHpgl();
  w.SetInputP1P2(0, 0, 4800, 6600);
  w.SetInputRelativeP1P2(0, 100, 0, 100);
  w.SetScale(0.0f, 1.693333f, 0.0f, -1.693333f, 2);
  w.SetAnchorCorner(0, 0);
  w.SetNumberOfPens(2);
  w.SetPenColor(1, 0.0f, 0.0f, 255.0f);
  const FLOAT range[6] = {0, 255, 0, 255, 0, 255};
  w.SetColorRange(range);
  w.SelectPen(1);
  w.SetPenWidthUnit(1);
  w.SetPenWidth(2.0f, 1);
  w.SendLineAttributes(4, 4, 10);
  w.SetLineType(2, 4.0f, 1);
  const FLOAT gaps[2] = {2.0f, 1.0f};
  w.SetUserLineType(3, 2, gaps);
  w.SetFillType(1, 0, 0);
  w.SetScreenedVectors(1, 50);
  w.SetMergeControl(252);
  w.SetTransparencyMode(1);
  w.SetInputWindow(0, 0, 4000, 6000);
  w.SetLabelTerminator(4);
  const Point line[2] = {{100, 100}, {400, 100}};
  w.PenUpTo(1, line);
  w.PenDownTo(1, line + 1);
  w.PolylineTo(2, line);
  const Point steps[2] = {{10, 0}, {0, 10}};
  w.PolylineRelative(2, steps);
  const Point curve[3] = {{500, 100}, {600, 200}, {700, 100}};
  w.BezierAbsolute(3, curve);
  const Point curveBy[3] = {{10, 10}, {20, 10}, {30, 0}};
  w.BezierRelative(3, curveBy);
  w.SetCursorPosition(1000, 1000);
  w.FillRectAbsolute(1200, 1100);
  w.FillRectRelative(50, 50);
  w.Circle(100);
  w.FillWedge(100, 0.0f, 90.0f);
  w.EdgeWedge(100, 90.0f, 45.0f);
  w.ArcAbsolute(1100, 1000, 180.0f);
  w.SetPolygonMode(0);
  const Point triangle[3] = {{2000, 2000}, {2200, 2000}, {2100, 2200}};
  w.PenDownTo(3, triangle);
  w.SetPolygonMode(2);
  w.FillPolygon(0);
  w.EdgePolygon();
  w.ResetInputWindow();
  w.SelectCachedPattern(30);
  w.EndPage(1, 1, 2, "A4");
  w.FlushTerminator();
  w.FlushBuffer();
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "every-writer-command", job.output);
}

}  // namespace
