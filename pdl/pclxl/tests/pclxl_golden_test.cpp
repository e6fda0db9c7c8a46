// A session of two pages written through the writer, compared as the
// stream reader lists it with a listing checked by hand when first written
// (tests/data/*.golden). A mismatch prints the new listing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pclxl_test_support.h"

namespace {

std::string ReadGolden(const char* name) {
  std::ifstream in(std::string(ZV_PCLXL_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PclXlGolden, TwoPageSession) {
  xltest::WriterRig rig;
  CPclXLPrinter& w = rig.writer;
  rig.job.output += "@PJL ENTER LANGUAGE=PCLXL\n";
  rig.job.output += xltest::kStreamHeader;
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  // Page 1: A4 from tray 1, grey with a palette, a raster pattern as brush.
  w.BeginPage(0, 1, 2, "Plain", -1, false, false);
  w.SetPageOrigin(100, 100);
  const BYTE gray[2] = {255, 0};
  w.SetColorSpacePalette(1, sizeof(gray), gray);
  PclXlPatternHeader h{};
  h.wPatternNumber = 9;
  h.wSourceWidth = 8;
  h.wSourceHeight = 2;
  h.wDestWidth = 32;
  h.wDestHeight = 32;
  h.bPersistence = 2;
  w.BeginPattern(reinterpret_cast<const BYTE*>(&h));
  PclXlPatternBlockHeader b{};
  b.wBlockHeight = 2;
  b.dwDataLength = 2;
  const BYTE tile[2] = {0xAA, 0x55};
  w.AddPatternData(reinterpret_cast<const BYTE*>(&b), tile);
  w.EndPattern();
  w.SetPatternBrush(9, 0, 0, 32, 32);
  w.SetNullPen();
  w.SetROP(252);  // the default: nothing
  w.SetROP(240);
  w.EndPage(1);
  // Page 2: landscape custom size on both sides, RGB, a dashed pen.
  w.BeginPageCustom(1, 4, 2100, 2970, 2, nullptr, 0, true, false);
  w.SetColorSpace(2);
  w.SetRGBPen(0, 0, 255);
  const WORD dash[2] = {20, 10};
  w.SetLineDash(2, dash, 0);
  w.SetPenWidth(3);
  w.SetCharAngle(90);
  w.SetCharShear(0, 0);
  w.Comment(13, reinterpret_cast<const BYTE*>("!R! SEM 6; EX"));
  w.EndPage(2);
  w.CloseDataSource();
  w.EndSession();
  rig.job.output += "\x1B%-12345X";

  pxldec::Result r;
  ASSERT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
  const std::string listing = pxldec::Listing(r) + pxldec::PageListing(r);
  EXPECT_EQ(listing, ReadGolden("two_page_session.golden")) << listing;
}

}  // namespace
