// The page in device units, from the media-size records of the realistic
// model ZV C4535. Expected values are worked out by hand from the model's
// records (PCL XL is the PDL in use):
//   Letter: paper 2159 x 2794 tenths of a millimetre, printable 4902 x 6402
//           dots of the reference resolution (landscape 6402 x 4902),
//           margins 42 / 42 in both orientations;
//   A4:     paper 2100 x 2970, printable 4762 x 6817 (landscape 6817 x 4762),
//           margins 42 / 42.
// The reference resolution of the model is 600 x 600, so printable sizes at
// 600 dpi are the record's numbers, and at 300 dpi half of them, rounded
// (4762 -> 2381, 6817 -> 3408.5 -> 3409); paper sizes and margins are
// tenths of a millimetre x dpi / 254, rounded:
//   2100 -> 4960.6 -> 4961   2970 -> 7015.7 -> 7016
//   2159 -> 5100.0 -> 5100   2794 -> 6600.0 -> 6600
//   42   -> 99.2   -> 99     50   -> 118.1  -> 118
//   at 300 dpi: 2100 -> 2480.3 -> 2480, 2970 -> 3507.9 -> 3508,
//               42 -> 49.6 -> 50 (rounded, not cut to 49)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"

namespace {

using mdtest::DriverFolder;
using mdtest::HostOf;

constexpr char16_t kDriver[] = u"Morvade C4535 DN";
constexpr char16_t kPrinter[] = u"Geometry Printer";
constexpr WORD kLetterIndex = 0;  // media-size records of the model
constexpr WORD kA4Index = 4;

// A printer-data object whose print job a test describes.
class CGeometryPrinterData : public mdtest::CTestPrinterData {
 public:
  JobGeometry job;
  JobGeometry GetJobGeometry(CApiPrintJob*) override { return job; }
};

struct Page {
  WORD index = kA4Index;
  SHORT paper = 9;
  SHORT orientation = 1;
  WORD pagesPerSheet = 1;
  bool turned = false;        // layout flag: the sheet is turned by 90 degrees
  bool bookletSingle = false;  // booklet on, layout value 1
  SHORT dpi = 600;
};

class GeometryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", u"C4535.XML", u"ZVUI.DLL", {}));
    std::filesystem::copy_file(mdtest::FixtureModel(), HostOf(DriverFolder()) / "C4535.XML",
                               std::filesystem::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() { zv::spooler::DeletePrinterDriver(kDriver); }
  void SetUp() override { ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")); }
  void TearDown() override { zv::spooler::DeletePrinter(std::u16string_view(kPrinter)); }

  void Use(CGeometryPrinterData& pd, const Page& page, BYTE pdl = 0) {
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.setup.bPdlId = pdl;
    std::vector<BYTE> bytes = mdtest::MakeDevMode(page.paper);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
    pDevMode->dmOrientation = page.orientation;
    pDevMode->dmPrintQuality = page.dpi;
    pDevMode->dmYResolution = page.dpi;
    PDMAIN* pMain = reinterpret_cast<PDMAIN*>(bytes.data() + kDevModeWPublicSize);
    pMain->Paper.wPaperSizeIdx = page.index;
    pMain->Paper.wDestPaperSizeIdx = page.index;
    pMain->Nup.wPagesPerSheet = page.pagesPerSheet;
    if (page.turned) pMain->Nup.dwFlags |= 1u << 3;
    if (page.bookletSingle) {
      pMain->Booklet.wFlags = 1;
      SetBookletLayout(*pMain, 1);
    }
    pd.UseDevMode(bytes);
    ASSERT_NE(pd.GetModelHeader(), nullptr) << "the model file compiles";
  }
};

struct Expected {
  LONG paperX, paperY, printX, printY;
  INT orientation;
  LONG offset = 99;  // both directions
};

void ExpectPage(CGeometryPrinterData& pd, INT sheet, const Expected& e) {
  SIZEL paper{}, printable{};
  ASSERT_TRUE(pd.GetPaperSizeDevUnits(&paper, sheet));
  ASSERT_TRUE(pd.GetPrintableSizeDevUnits(&printable, sheet, nullptr));
  EXPECT_EQ(paper.cx, e.paperX);
  EXPECT_EQ(paper.cy, e.paperY);
  EXPECT_EQ(printable.cx, e.printX);
  EXPECT_EQ(printable.cy, e.printY);
  EXPECT_EQ(pd.GetEffectiveOrientation(sheet), e.orientation);
  POINTL offset{};
  ASSERT_TRUE(pd.GetPrintableOffsetDevUnits(&offset, sheet));
  EXPECT_EQ(offset.x, e.offset);
  EXPECT_EQ(offset.y, e.offset);
}

TEST_F(GeometryTest, A4AndLetterInEveryLayout) {
  struct Case {
    const char* name;
    Page page;
    INT sheet;
    Expected e;
  };
  const Case cases[] = {
      {"A4 portrait", {}, 0, {4961, 7016, 4762, 6817, 1}},
      {"A4 landscape", {.orientation = 2}, 0, {7016, 4961, 6817, 4762, 2}},
      {"Letter portrait", {.index = kLetterIndex, .paper = 1}, 0, {5100, 6600, 4902, 6402, 1}},
      {"Letter landscape", {.index = kLetterIndex, .paper = 1, .orientation = 2}, 0, {6600, 5100, 6402, 4902, 2}},
      // At 300 dpi every size is scaled and rounded: the margin of 42 tenths
      // of a millimetre is 49.6 dots, so 50.
      {"A4 portrait at 300 dpi", {.dpi = 300}, 0, {2480, 3508, 2381, 3409, 1, 50}},
      // 2-up turns the sheet: the portrait document lies on a landscape page.
      {"A4 2-up", {.pagesPerSheet = 2, .turned = true}, 0, {7016, 4961, 6817, 4762, 2}},
      // With several pages per sheet the sheet orientation replaces the
      // DEVMODE's: a landscape document on portrait sheets, then turned.
      {"A4 landscape 2-up, portrait sheet", {.orientation = 2, .pagesPerSheet = 2, .turned = true}, 1,
       {7016, 4961, 6817, 4762, 2}},
      {"A4 landscape 4-up, portrait sheet", {.orientation = 2, .pagesPerSheet = 4}, 1, {4961, 7016, 4762, 6817, 1}},
      {"A4 1-up ignores the sheet", {.orientation = 2}, 1, {7016, 4961, 6817, 4762, 2}},
      {"Letter 2-up", {.index = kLetterIndex, .paper = 1, .pagesPerSheet = 2, .turned = true}, 0,
       {6600, 5100, 6402, 4902, 2}},
      // A booklet of layout 1 keeps the DEVMODE's orientation: neither the
      // sheet argument nor the turn apply.
      {"A4 booklet", {.pagesPerSheet = 2, .turned = true, .bookletSingle = true}, 2, {4961, 7016, 4762, 6817, 1}},
      {"A4 landscape booklet", {.orientation = 2, .pagesPerSheet = 2, .turned = true, .bookletSingle = true}, 1,
       {7016, 4961, 6817, 4762, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeometryPrinterData pd;
    Use(pd, c.page);
    ExpectPage(pd, c.sheet, c.e);
  }
}

TEST_F(GeometryTest, PosterTilingTurnsThePrintableAreaWhenItsCountsDiffer) {
  struct Case {
    WORD columns, rows;
    WORD pagesPerSheet;
    LONG printX, printY;
    INT orientation;
  };
  const Case cases[] = {
      {1, 2, 1, 6817, 4762, 2},
      {2, 2, 1, 4762, 6817, 1},
      {1, 2, 2, 4762, 6817, 1},  // not with several pages per sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << ", " << c.pagesPerSheet << " up");
    CGeometryPrinterData pd;
    pd.job.bPoster = true;
    pd.job.wTiles[0] = c.columns;
    pd.job.wTiles[1] = c.rows;
    Use(pd, Page{.pagesPerSheet = c.pagesPerSheet});
    SIZEL paper{}, printable{};
    ASSERT_TRUE(pd.GetPaperSizeDevUnits(&paper, 0));
    ASSERT_TRUE(pd.GetPrintableSizeDevUnits(&printable, 0, nullptr));
    EXPECT_EQ(paper.cx, 4961) << "the paper is not turned by the poster";
    EXPECT_EQ(printable.cx, c.printX);
    EXPECT_EQ(printable.cy, c.printY);
    EXPECT_EQ(pd.GetEffectiveOrientation(0), c.orientation);
  }
}

TEST_F(GeometryTest, CustomPaperWithoutItsRecordTakesTheMarginOfThePdl) {
  struct Case {
    BYTE pdl;
    LONG offset;
  };
  const Case cases[] = {{3, 99}, {0, 99}, {13, 99}, {1, 118}, {2, 118}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pdl));
    CGeometryPrinterData pd;
    Use(pd, Page{.paper = 541}, c.pdl);
    POINTL offset{};
    ASSERT_TRUE(pd.GetPrintableOffsetDevUnits(&offset, 0));
    EXPECT_EQ(offset.x, c.offset);
    EXPECT_EQ(offset.y, c.offset);
    // A custom size always takes the portrait printable area.
    pd.GetDevModeW()->dmOrientation = 2;
    SIZEL printable{};
    ASSERT_TRUE(pd.GetPrintableSizeDevUnits(&printable, 0, nullptr));
    EXPECT_LT(printable.cx, printable.cy);
  }
}

TEST_F(GeometryTest, PreviewOfASuppressedJobIsHalved) {
  struct Case {
    BYTE preview;
    BYTE tabShift;
    bool suppressed;
    bool halved;
  };
  const Case cases[] = {{1, 0, true, true}, {0, 0, true, false}, {1, 1, true, false}, {1, 0, false, false}};
  for (const Case& c : cases) {
    CGeometryPrinterData pd;
    pd.job.bOutputSuppressed = c.suppressed;
    Use(pd, Page{});
    PDMAIN* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
    pMain->bPreview = c.preview;
    reinterpret_cast<BYTE*>(pMain)[2448] = c.tabShift;
    SIZEL paper{}, printable{};
    POINTL offset{};
    ASSERT_TRUE(pd.GetPaperSizeDevUnits(&paper, 0));
    ASSERT_TRUE(pd.GetPrintableSizeDevUnits(&printable, 0, nullptr));
    ASSERT_TRUE(pd.GetPrintableOffsetDevUnits(&offset, 0));
    if (c.halved) {
      // 4961 / 2 and 99 / 2 are truncated.
      EXPECT_EQ(paper.cx, 2480);
      EXPECT_EQ(paper.cy, 3508);
      EXPECT_EQ(printable.cx, 2381);
      EXPECT_EQ(printable.cy, 3408);
      EXPECT_EQ(offset.x, 49);
    } else {
      EXPECT_EQ(paper.cx, 4961);
      EXPECT_EQ(printable.cx, 4762);
      EXPECT_EQ(offset.x, 99);
    }
  }
}

TEST_F(GeometryTest, MissingInputsWriteZeroAndFail) {
  CGeometryPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  pd.UseSetup();
  std::vector<BYTE> noMain(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(noMain.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = 2;
  pd.UseDevMode(noMain);
  SIZEL size{7, 7};
  POINTL offset{7, 7};
  EXPECT_FALSE(pd.GetPaperSizeDevUnits(&size, 0));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  size = {7, 7};
  EXPECT_FALSE(pd.GetPrintableSizeDevUnits(&size, 0, nullptr));
  EXPECT_EQ(size.cx, 0);
  EXPECT_FALSE(pd.GetPrintableOffsetDevUnits(&offset, 0));
  EXPECT_EQ(offset.x, 0);
  EXPECT_EQ(offset.y, 0);
  EXPECT_FALSE(pd.GetPaperSizeDevUnits(nullptr, 0));
  EXPECT_EQ(pd.GetEffectiveOrientation(0), 1) << "without pdMain the page is portrait";
}

}  // namespace
