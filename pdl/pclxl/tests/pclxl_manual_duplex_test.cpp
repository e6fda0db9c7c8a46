// The manual-duplex instruction page: with instructions asked for, the job's
// first PCL XL page is a simplex page of its own holding the instruction
// bitmap (the page surface's size), read back through the decoder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/drawing/obj_bitmap.h"
#include "framework/pdmain.h"
#include "rndrf/rndr.h"
#include "xl_doc_fixture.h"
#include "xl_image_fixture.h"

namespace {

using xldoc::Contains;
using xldoc::Page;

constexpr WORD kManualDuplex = 1u << 1;
constexpr WORD kInstructions = 1u << 2;

// A monochrome A4 page surface at 100 dots per inch and the real render
// object, which the instruction page is drawn with.
class XlManualDuplex : public xldoc::XlDoc {
 protected:
  void SetUp() override {
    XlDoc::SetUp();
    job.pageState[0] |= 1u << 4;  // portrait
    render.SetPrintJob(&job);
    job.pRender = &render;
    surface.AttachJob(&job, kBitmapIdPageSurface);
    surface.ResetFormat(827, 1169, 1, 1);
    surface.GetBitmapInfo()->biClrUsed = 2;
    RGBQUAD* colors = surface.GetColorTable();
    colors[0] = {0, 0, 0, 0};
    colors[1] = {255, 255, 255, 0};
    job.pPageSurface = &surface;
    job.makeBitmap = [this] {
      auto* p = new CObjBitmap();
      p->AttachJob(&job, 0);
      return p;
    };
  }
  // The lines of the decoder's listing from the first BeginPage to the
  // first EndPage.
  std::string FirstPage(const pxldec::Result& r) {
    const std::string listing = pxldec::Listing(r);
    const size_t at = listing.find("BeginPage");
    const size_t end = listing.find("EndPage", at);
    return at == std::string::npos || end == std::string::npos ? std::string() : listing.substr(at, end - at);
  }

  CRndrF render;
  CObjBitmap surface;
};

TEST_F(XlManualDuplex, TheInstructionPageComesFirst) {
  struct Case {
    const char* name;
    WORD duplex;        // pdMain's duplex word
    BYTE passToggle;    // the pass toggle the job headers left
    DWORD pageFlags;    // of the first page
    bool custom;        // a custom paper size
    bool instructions;  // an instruction page expected
  } cases[] = {
      {"manual duplex with instructions", kManualDuplex | kInstructions, 0, 0, false, true},
      {"custom size", kManualDuplex | kInstructions, 0, 0, true, true},
      {"no instruction bit", kManualDuplex, 0, 0, false, false},
      {"instructions without manual duplex", kInstructions, 0, 0, false, false},
      {"first job of the two-job mode", kManualDuplex | kInstructions, 1, 0, false, false},
      {"filler start on page 1", kManualDuplex | kInstructions, 0, 1u << 8, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = mdtest::MakeDevMode();
    SetUp();
    job.output.clear();
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), c.duplex);
    if (c.custom) {
      // A custom size of 200 x 250 mm, in tenths of a millimetre, on a PCL XL
      // 2.0 model (a paper code beyond the paper table is the custom size).
      Model<WORD>(178, 20);
      Dm()->dmPaperSize = 600;
      Main<DWORD>(offsetof(PDMAIN, dwPrintSize), 0xFFFFFFFFu);  // no print-size scaling
      Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwWidth), 2000);
      Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwLength), 2500);
      Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwUnit), 2);
      job.pageState[0] |= 1u << 1;
    }
    // The paper's media-size record gives the page its size in dots.
    AddMediaSize(0, static_cast<WORD>(Dm()->dmPaperSize), c.custom ? 2000 : 2100, c.custom ? 2500 : 2970);
    Bind();
    xl.m_bManualDuplexPass = c.passToggle;
    xl.EmitStartDoc(1);
    xl.m_bManualDuplexPass = c.passToggle;
    PrintPage(Page(1, c.pageFlags));
    xl.EmitEndDoc(1);
    const pxldec::Result r = Decoded();
    const std::string listing = pxldec::Listing(r);
    ASSERT_EQ(Find(r, pclxl::kBeginPage).size(), c.instructions ? 2u : 1u) << listing;
    if (!c.instructions) {
      EXPECT_FALSE(Contains(FirstPage(r), "BeginImage")) << listing;
      continue;
    }
    const std::string first = FirstPage(r);
    const std::string begin = first.substr(0, first.find('\n'));
    EXPECT_TRUE(Contains(begin, "Orientation=ePortraitOrientation")) << begin;
    EXPECT_TRUE(Contains(begin, "SimplexPageMode=eSimplexFrontSide")) << begin;
    EXPECT_FALSE(Contains(begin, "MediaType")) << begin;
    EXPECT_FALSE(Contains(begin, "DuplexPageMode")) << begin;
    if (c.custom) {
      EXPECT_TRUE(Contains(begin, "CustomMediaSize=(2000,2500) CustomMediaSizeUnits=eTenthsOfAMillimeter")) << begin;
      EXPECT_FALSE(Contains(begin, " MediaSize=")) << begin;
    } else {
      EXPECT_TRUE(Contains(begin, " MediaSize=")) << begin;
    }
    // The instruction bitmap at the page surface's size, from the page's
    // corner, copied; one copy of the page.
    EXPECT_TRUE(Contains(first, "SetClipMode ClipMode=eEvenOdd")) << first;
    EXPECT_TRUE(Contains(first, "SourceWidth=827 SourceHeight=1169 DestinationSize=(827,1169)")) << first;
    EXPECT_TRUE(Contains(first, "ReadImage")) << first;
    EXPECT_EQ(Find(r, pclxl::kEndPage)[0].Value(pclxl::kAttrPageCopies), 1);
    // The image as the decoder rebuilds it is the drawn page, not a blank
    // one: its title and boxes make rows unlike the white top row.
    const std::vector<xltest::XlImage> images = xltest::Images(job.output, r);
    ASSERT_FALSE(images.empty());
    const xltest::XlImage& page = images.front();
    EXPECT_TRUE(page.decoded);
    ASSERT_EQ(page.rows.size(), 1169u);
    size_t inked = 0;
    for (const auto& row : page.rows) inked += row != page.rows.front();
    EXPECT_GT(inked, 100u) << "rows with ink";
    EXPECT_LT(inked, 1169u - 100u) << "the margins stay white";
  }
}

}  // namespace
