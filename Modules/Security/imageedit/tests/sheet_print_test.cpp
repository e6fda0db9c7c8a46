// Printing a drawing: the page drawn in black and white at the printer's
// resolution and copied in tiles onto a printer DC of the spooler whose
// driver (the platform's recording driver) reports a raster printer or a
// plotter, and logs each tile it is given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "recording_printer.h"
#include "platform/wingdi_devcaps.h"
#include "platform/wingdi_print.h"

namespace {

using imageedit_test::PrintedTile;
using imageedit_test::RecordingPrinter;

class SheetPrintTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(printer_.Install());
    // Made and freed while the editor's resource library is held.
    zoom_ = std::make_unique<CCPEZoomInf>();
    grid_ = std::make_unique<CCPEGridInf>();
    zoom_->BaseFactor = 1.0;
    zoom_->Scale = 1.0;
    doc_.Zoom = zoom_.get();
    doc_.Grid = grid_.get();
    sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
    settings_.dmSize = sizeof(DEVMODEW);
  }
  void TearDown() override {
    if (hdc_) DeleteDC(hdc_);
    sheet_.reset();
    zoom_.reset();
    grid_.reset();
    EditorTest::TearDown();
  }
  // A printer DC of the technology in a started document and page.
  void Open(ULONG technology, LONG xOffset = 0, LONG yOffset = 0) {
    printer_.Technology(technology, xOffset, yOffset);
    hdc_ = CreateDCW(u"WINSPOOL", RecordingPrinter::kPrinter, nullptr, &settings_);
    ASSERT_NE(hdc_, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Drawing", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(hdc_, &doc), 0);
    ASSERT_EQ(StartPage(hdc_), 1);
    Tiles();
  }
  void Add(RECT r) {
    auto o = CCPEObject::Create(&doc_, kObjRect);
    o->Props.Frame.SetRect(r);
    o->Props.FillOn = 1;
    o->Props.FillPattern = kFillBlack;
    o->Props.BorderOn = 0;
    sheet_->Objects.push_back(std::move(o));
  }
  // A 150 x 200-dot drawing at 96 dots per inch with a black square of half
  // an inch at its top left (300 dots of a 600-dot printer), for a printer
  // of that resolution.
  void SmallDrawing() {
    doc_.Resolution = 96;
    doc_.PageWidth = 150;
    doc_.PageHeight = 200;
    Add(RECT{0, 0, 48, 48});
    settings_.dmYResolution = 600;
  }
  // The tiles copied since the last call.
  std::vector<PrintedTile> Tiles() { return printer_.Tiles(); }

  RecordingPrinter printer_;
  std::unique_ptr<CCPEZoomInf> zoom_;
  std::unique_ptr<CCPEGridInf> grid_;
  MieEditContext doc_;
  std::unique_ptr<CCPESheetWnd> sheet_;
  DEVMODEW settings_{};
  HDC hdc_ = nullptr;
};

TEST_F(SheetPrintTest, A96DotDrawingOnA600DotPrinterIsStretchedInSevenBySevenTiles) {
  // 150 x 200 dots at 96 dpi: d = 6.25, drawn at 6.25 / 6 and stretched by 6
  // into 937 x 1250 printer dots, in tiles of 134 x 179, at minus the
  // printer's margin.
  SmallDrawing();
  Open(DT_RASPRINTER, 30, 40);
  EXPECT_EQ(GetDeviceCaps(hdc_, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_NE(GetDeviceCaps(hdc_, RASTERCAPS) & RC_BITBLT, 0);
  EXPECT_EQ(GetDeviceCaps(hdc_, PHYSICALOFFSETX), 30);
  ASSERT_TRUE(sheet_->Print(hdc_, &settings_));
  const std::vector<PrintedTile> tiles = Tiles();
  ASSERT_EQ(tiles.size(), 49u);
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 7; ++col) {
      const PrintedTile& t = tiles[row * 7 + col];
      SCOPED_TRACE(testing::Message() << "tile " << row << "," << col);
      EXPECT_EQ(t.left, -30 + col * 134);
      EXPECT_EQ(t.top, -40 + row * 179);
      EXPECT_EQ(t.right, -30 + std::min(937, (col + 1) * 134));
      EXPECT_EQ(t.bottom, -40 + std::min(1250, (row + 1) * 179));
    }
  }
  EXPECT_EQ(tiles.front().first, 0u) << "inside the black square";
  EXPECT_EQ(tiles[1].first, 0u) << "the square's 300 dots reach into the second column";
  EXPECT_EQ(tiles[3].first, 255u) << "white beyond them";
  EXPECT_EQ(tiles.back().first, 255u);
  EXPECT_EQ(EndPage(hdc_), 1);
  EXPECT_EQ(EndDoc(hdc_), 1);
}

TEST_F(SheetPrintTest, A600DotDrawingOnA300DotPrinterIsHalvedIntoOneTile) {
  doc_.Resolution = 600;
  doc_.PageWidth = 1728;
  doc_.PageHeight = 2112;
  Add(RECT{1628, 0, 1728, 100});
  settings_.dmYResolution = 300;
  Open(DT_RASPRINTER);
  ASSERT_TRUE(sheet_->Print(hdc_, &settings_));
  const std::vector<PrintedTile> tiles = Tiles();
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].left, 0);
  EXPECT_EQ(tiles[0].top, 0);
  EXPECT_EQ(tiles[0].right, 864);
  EXPECT_EQ(tiles[0].bottom, 1056);
  EXPECT_EQ(tiles[0].first, 255u) << "the square is at the right";
}

// A drawing of every kind prints (each kind prepares and draws for the
// printer).
TEST_F(SheetPrintTest, EveryKindPrints) {
  doc_.Resolution = 600;
  doc_.PageWidth = 1200;
  doc_.PageHeight = 1200;
  doc_.FieldTexts[0] = "Morvade";
  for (int kind = kObjLine; kind <= kObjField; ++kind) {
    auto o = CCPEObject::Create(&doc_, kind);
    const int type = 0;
    if (kind == kObjText) o->Init(kind, "Draft", 1.0);
    if (kind == kObjField) o->Init(kind, &type, 1.0);
    if (kind == kObjImage) {
      HBITMAP picture = CreateBitmap(40, 20, 1, 32, nullptr);
      ASSERT_TRUE(static_cast<CCPEImageObj*>(o.get())->SetFromBitmap(picture, 1.0));
      DeleteObject(picture);
    }
    o->Props.Frame.SetRect(RECT{100 * kind, 100 * kind, 100 * kind + 300, 100 * kind + 150});
    sheet_->Objects.push_back(std::move(o));
  }
  settings_.dmYResolution = 300;
  Open(DT_RASPRINTER);
  ASSERT_TRUE(sheet_->Print(hdc_, &settings_));
  EXPECT_EQ(Tiles().size(), 1u);
}

// A right-to-left document holds its frames mirrored for the screen; the
// printed page is the stored drawing: the square at the left edge of the
// window prints at the right edge of the page.
TEST_F(SheetPrintTest, ARightToLeftDrawingPrintsUnmirrored) {
  doc_.RightToLeft = true;
  SmallDrawing();
  Open(DT_RASPRINTER);
  ASSERT_TRUE(sheet_->Print(hdc_, &settings_));
  const std::vector<PrintedTile> tiles = Tiles();
  ASSERT_EQ(tiles.size(), 49u);
  EXPECT_EQ(tiles[0].first, 255u);
  EXPECT_EQ(tiles[6].first & 0x80u, 0u) << "the top-right tile starts inside the square";
  EXPECT_EQ(sheet_->Objects[0]->Props.Frame.Left, 0) << "the frame is restored";
}

// Settings without a vertical resolution: the device's 300 dots per inch,
// d = 300 / 96 = 3.125, four tiles per side.
TEST_F(SheetPrintTest, SettingsWithoutAResolutionPrintAtTheDevicesResolution) {
  SmallDrawing();
  settings_.dmYResolution = 0;
  Open(DT_RASPRINTER);
  ASSERT_EQ(GetDeviceCaps(hdc_, LOGPIXELSY), 300);
  for (const DEVMODEW* settings : {static_cast<const DEVMODEW*>(&settings_), static_cast<const DEVMODEW*>(nullptr)}) {
    ASSERT_TRUE(sheet_->Print(hdc_, settings));
    const std::vector<PrintedTile> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 16u);
    EXPECT_EQ(tiles.back().right, 468);
    EXPECT_EQ(tiles.back().bottom, 625);
  }
}

TEST_F(SheetPrintTest, DevicesAndSettingsThatCannotPrintTheDrawing) {
  SmallDrawing();
  Open(DT_PLOTTER);
  EXPECT_EQ(GetDeviceCaps(hdc_, RASTERCAPS), RC_NONE);
  EXPECT_FALSE(sheet_->Print(hdc_, &settings_)) << "a plotter copies no bitmaps";
  EXPECT_TRUE(Tiles().empty());
  DeleteDC(hdc_);
  hdc_ = nullptr;

  Open(DT_RASPRINTER);
  zv::engine::TakeDrawCalls(hdc_);

  // Every transfer refused: rounds of 7, 14, 28 and 56 tiles per side each
  // stop at their first tile; 112 is not tried.
  printer_.Refuse("BitBlt");
  EXPECT_FALSE(sheet_->Print(hdc_, &settings_));
  const std::vector<zv::engine::DrawCall> calls = zv::engine::TakeDrawCalls(hdc_);
  EXPECT_EQ(calls.size(), 4u);
  for (const auto& call : calls) EXPECT_FALSE(call.taken) << call.call;
}

}  // namespace
