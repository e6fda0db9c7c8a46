// The preview panel's layout picture: paper records, the sheet and its
// orientation, fit and zoom, the N-up cells with their order arrows and
// badges, margin-shift arrows, the scaled page, and the finishing marks.
// Expected values are the panel's own drawing rules in pixels; paper records
// are in tenths of a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "platform/screen.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"

using paneltest::PanelWorld;
using paneltest::Surface;

namespace {

void Snapshot(const panel::LayoutPicture& pic, const std::string& name) {
  Surface s(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
  ASSERT_TRUE(s.ok());
  panel::PaintLayoutPicture(s.dc(), pic);
  s.Write("layout-" + name);
}

bool SameStroke(const panel::Stroke& s, POINT a, POINT b) {
  return s.a.x == a.x && s.a.y == a.y && s.b.x == b.x && s.b.y == b.y;
}

}  // namespace

TEST(LayoutCells, WorkedExampleOfTwoByTwoCells) {
  std::vector<panel::NupCell> cells;
  panel::LayoutNupCells(RECT{10, 20, 410, 620}, 2, 2, 4, 0, 1, 150.3, 210.7, &cells);
  ASSERT_EQ(cells.size(), 4u);
  const panel::NupCell& c = cells[0];
  EXPECT_EQ(c.nCellWidth + 4, 198);
  EXPECT_EQ(c.nCellHeight + 4, 298);
  EXPECT_EQ(c.nPageWidth, 150);
  EXPECT_EQ(c.nPageHeight, 210);
  EXPECT_EQ(c.nLineStep, 8);
  EXPECT_EQ(c.nCellLeft, 14);
  EXPECT_EQ(c.nCellTop, 24);
  EXPECT_EQ(c.nPageLeft, 36);
  EXPECT_EQ(c.nPageTop, 66);
  EXPECT_EQ(c.nNumberX, 101);
  EXPECT_EQ(c.nNumberY, 157);
  EXPECT_EQ(cells[3].nCellLeft, 14 + 198);
  EXPECT_EQ(cells[3].nCellTop, 24 + 298);
  // A page below 42 pixels high in portrait still has a line step of 2.
  panel::LayoutNupCells(RECT{0, 0, 100, 100}, 2, 2, 4, 0, 1, 20, 30, &cells);
  EXPECT_EQ(cells[0].nLineStep, 2);
}

TEST(LayoutCells, SixUpOrderThreeReadsUpThenRightToLeft) {
  // Portrait, 3 columns x 2 rows: 5 3 1 on top, 4 2 0 below.
  std::vector<panel::NupCell> cells;
  panel::LayoutNupCells(RECT{10, 20, 410, 620}, 3, 2, 6, 3, 1, 100, 140, &cells);
  ASSERT_EQ(cells.size(), 6u);
  const int expected[6] = {5, 3, 1, 4, 2, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cells[static_cast<size_t>(i)].nPageNumber, expected[i]) << i;
  // One row: order 3 runs left to right, as the placement prints it.
  panel::LayoutNupCells(RECT{10, 20, 410, 620}, 2, 1, 2, 3, 1, 100, 140, &cells);
  EXPECT_EQ(cells[0].nPageNumber, 0);
  EXPECT_EQ(cells[1].nPageNumber, 1);
}

TEST(LayoutCells, OrderArrows) {
  struct Case {
    POINT p1, p2;
    INT n;
    INT width;
    POINT tip, a, b;
  } cases[] = {
      // The worked example: diagonal with 4 pages.
      {{100, 100}, {200, 200}, 4, 1, {196, 196}, {188, 185}, {185, 188}},
      // Two pages: 2 pixels wide, head 15 long at 12 degrees, pulled back 5.6.
      {{0, 50}, {100, 50}, 2, 2, {94, 50}, {79, 46}, {79, 53}},
      // Same column downwards with 9 pages: head 12, pulled back 5.6.
      {{40, 0}, {40, 100}, 9, 1, {40, 94}, {37, 82}, {42, 82}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const panel::OrderArrow a = panel::MakeOrderArrow(c.p1, c.p2, c.n);
    EXPECT_EQ(a.nPenWidth, c.width);
    ASSERT_TRUE(a.bHead);
    EXPECT_EQ(a.head[0].x, c.tip.x);
    EXPECT_EQ(a.head[0].y, c.tip.y);
    EXPECT_EQ(a.head[1].x, c.a.x);
    EXPECT_EQ(a.head[1].y, c.a.y);
    EXPECT_EQ(a.head[2].x, c.b.x);
    EXPECT_EQ(a.head[2].y, c.b.y);
  }
  EXPECT_FALSE(panel::MakeOrderArrow({5, 5}, {5, 5}, 4).bHead);
}

TEST(LayoutCells, BadgeSizesBelowTwelveAtTwelveAndAtTwentyFive) {
  struct Case {
    INT pages, number;
    RECT box;
    POINT text;
  } cases[] = {
      {4, 3, {93, 199, 111, 215}, {99, 200}},     {16, 9, {96, 198, 111, 212}, {99, 200}},
      {16, 8, {96, 198, 110, 211}, {101, 200}},   {12, 11, {96, 198, 111, 212}, {99, 200}},
      {25, 24, {95, 198, 110, 212}, {98, 200}},   {25, 8, {96, 198, 110, 211}, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, page " << c.number);
    panel::NupCell cell;
    cell.nNumberX = 100;
    cell.nNumberY = 200;
    cell.nPageNumber = c.number;
    const panel::Badge b = panel::MakeBadge(cell, c.pages);
    EXPECT_EQ(b.nNumber, c.number + 1);
    EXPECT_EQ(b.rcEllipse.left, c.box.left);
    EXPECT_EQ(b.rcEllipse.top, c.box.top);
    EXPECT_EQ(b.rcEllipse.right, c.box.right);
    EXPECT_EQ(b.rcEllipse.bottom, c.box.bottom);
    EXPECT_EQ(b.ptText.x, c.text.x);
    EXPECT_EQ(b.ptText.y, c.text.y);
  }
}

TEST(LayoutPicture, SheetOrientationAndTheTurnedBit) {
  struct Case {
    SHORT dm;
    WORD pages;
    WORD orientation;
    bool bit3;
    INT cols, rows;
  } cases[] = {
      {1, 1, 1, false, 1, 1}, {1, 2, 2, true, 2, 1},  {1, 4, 1, false, 2, 2}, {1, 6, 2, true, 3, 2},
      {1, 8, 2, true, 4, 2},  {1, 9, 1, false, 3, 3}, {1, 12, 2, true, 4, 3}, {1, 16, 1, false, 4, 4},
      {1, 25, 1, false, 5, 5}, {2, 1, 2, false, 1, 1}, {2, 2, 1, true, 1, 2}, {2, 4, 2, false, 2, 2},
      {2, 6, 1, true, 2, 3},  {2, 8, 1, true, 2, 4},  {2, 12, 1, true, 3, 4}, {2, 25, 2, false, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dm " << c.dm << ", " << c.pages << " pages");
    PanelWorld w;
    w.in.dmOrientation = c.dm;
    w.main->Nup.wPagesPerSheet = c.pages;
    w.main->Nup.dwFlags = c.bit3 ? 0 : (1u << 3);  // the paint sets or clears it
    const panel::LayoutPicture pic = w.Compute();
    EXPECT_EQ(pic.wSheetOrientation, c.orientation);
    EXPECT_EQ((pic.dwNupFlags >> 3) & 1, c.bit3 ? 1u : 0u);
    if (c.pages > 1) {
      EXPECT_EQ(pic.nColumns, c.cols);
      EXPECT_EQ(pic.nRows, c.rows);
      EXPECT_EQ(static_cast<INT>(pic.cells.size()), c.cols * c.rows);
    }
    const double sw = pic.rcSheet.right - pic.rcSheet.left, sh = pic.rcSheet.bottom - pic.rcSheet.top;
    EXPECT_EQ(sw > sh, c.orientation == 2);
    panel::ApplyLayoutWrites(pic, w.main.get());
    EXPECT_EQ((w.main->Nup.dwFlags >> 3) & 1, c.bit3 ? 1u : 0u);
    Snapshot(pic, "orientation-dm" + std::to_string(c.dm) + "-" + std::to_string(c.pages) + "up");
  }
}

TEST(LayoutPicture, SheetFillsAnAreaOfItsOwnProportions) {
  PanelWorld w;
  w.in.nWidth = 250;  // available 210 x 297, the A4 ratio
  w.in.nHeight = 317;
  const panel::LayoutPicture pic = w.Compute();
  EXPECT_EQ(pic.rcSheet.left, 20);
  EXPECT_EQ(pic.rcSheet.top, 15);
  EXPECT_EQ(pic.rcSheet.right, 230);
  EXPECT_EQ(pic.rcSheet.bottom, 312);
}

TEST(LayoutPicture, ZoomRuleUsesTheCappedZoomAndLeavesTheFitScale) {
  struct Case {
    WORD zoom;
    double fraction;  // of the area in each direction
  } cases[] = {{250, 0.15}, {185, 0.15}, {150, 0.5}, {100, 1.0}, {40, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    PanelWorld w;
    w.main->wFullBleed = 1;
    w.main->Paper.wPaperSizeIdx = paneltest::kA5;
    w.main->Paper.wDestPaperSizeIdx = paneltest::kA3;
    w.main->wFitScale = c.zoom;
    const panel::LayoutPicture pic = w.Compute();
    const RECT& s = pic.rcSheet;
    const double aw = s.right - s.left - 2, ah = s.bottom - s.top - 2;
    EXPECT_NEAR(pic.rcPage.right - pic.rcPage.left, aw * c.fraction, 1.0);
    EXPECT_NEAR(pic.rcPage.bottom - pic.rcPage.top, ah * c.fraction, 1.0);
    panel::ApplyLayoutWrites(pic, w.main.get());
    EXPECT_EQ(w.main->wFitScale, c.zoom);  // the job's fit scale is not changed
    if (c.zoom == 250) Snapshot(pic, "zoom-250");
  }
}

TEST(LayoutPicture, ShiftArrowsBothWays) {
  // The printer's gutter rules decide the axis and the direction of the
  // shift; the picture shows what they decide for the front of a sheet.
  struct Case {
    const char* name;
    bool option;
    WORD edge;
    DWORD flags;
    WORD pages;
    bool crossed;  // the long gutter moves the page vertically
    bool topLeft;
  } cases[] = {
      {"bottom-right", false, 0, 0, 1, false, false},
      // N-up without duplex: edge codes 1 and 3 move the cells up and left.
      {"edge 3 top-left", true, 3, 0, 4, false, true},
      // One page per sheet, edge 1, no duplex, portrait, edge orientation 1,
      // fed short edge first: the crossed positive shift (the long gutter
      // moves the page down), not a shift to the left.
      {"edge 1 crossed downwards", true, 1, 0, 1, true, false},
      {"edge 3 without the model option", false, 3, 0, 4, false, false},
      // Edge code 4 takes its sub-edge by bits 10-11, which the paint sets to
      // the sheet orientation first: a tall 4-up sheet (1) reads bits 12-13,
      // a wide 2-up sheet (2) bits 14-15.
      {"edge 4 sub-edge 3 (bits 10-11 = 1)", true, static_cast<WORD>(4 | (3u << 12)), 0, 4, false, true},
      // The wide 2-up sheet is turned: the long gutter goes to the y axis,
      // and with F0 = 0 the cells move up.
      {"edge 4 on a turned 2-up sheet", true, static_cast<WORD>(4 | (3u << 12)), 0, 2, true, true},
      {"unclipped", false, 0, 1u << 17, 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    w.EdgeOption(c.option);
    w.main->wFeedingEdge = static_cast<WORD>(c.edge | (1u << 9));
    w.main->Binding.dGutter = 2.0;  // 2 x 254 / 2100 of the sheet width
    w.main->dwFlags = c.flags;
    w.main->Nup.wPagesPerSheet = c.pages;
    w.in.dmOrientation = 1;
    const panel::LayoutPicture pic = w.Compute();
    const RECT& s = pic.rcSheet;
    EXPECT_EQ(pic.bShiftCrossed, c.crossed);
    EXPECT_EQ(pic.nShiftDirection, c.topLeft ? -1 : +1);
    // The shift is a fraction of the sheet's side as drawn: across a tall
    // sheet the A4 width, down it the A4 height (and the other way round on
    // a wide one).
    const bool tall = pic.wSheetOrientation == 1;
    if (!c.crossed) {
      EXPECT_NEAR(pic.dShiftX, 2.0 * 254 / (tall ? 2100 : 2970), 1e-9);
      EXPECT_EQ(pic.dShiftY, 0.0);
    } else {
      EXPECT_EQ(pic.dShiftX, 0.0);
      EXPECT_NEAR(pic.dShiftY, 2.0 * 254 / (tall ? 2970 : 2100), 1e-9);
    }
    const INT dx = static_cast<INT>(pic.dShiftX * (s.right - s.left) + 0.5);
    const INT dy = static_cast<INT>(pic.dShiftY * (s.bottom - s.top) + 0.5);
    ASSERT_EQ(pic.shiftBands.size(), 2u);
    if (!c.topLeft) {
      EXPECT_EQ(pic.shiftBands[0].dir, panel::ArrowDirection::kRight);
      EXPECT_EQ(pic.shiftBands[1].dir, panel::ArrowDirection::kDown);
      EXPECT_EQ(pic.shiftBands[1].y0, s.top + 1);
      if (!c.crossed) {
        EXPECT_EQ(pic.rcPrintable.left, s.left + dx);
        EXPECT_EQ(pic.shiftBands[0].x1, s.left + dx);
        EXPECT_EQ(pic.shiftBands[1].y1, s.top + 3);  // no vertical shift: the 2-pixel band
        EXPECT_EQ(pic.rcPrintable.right, (c.flags & (1u << 17)) ? s.right + dx : s.right);
      } else {
        EXPECT_EQ(pic.rcPrintable.top, s.top + dy);
        EXPECT_EQ(pic.shiftBands[1].y1, s.top + dy);
        EXPECT_EQ(pic.shiftBands[0].x1, s.left + 3);  // no horizontal shift
        EXPECT_EQ(pic.rcPrintable.bottom, s.bottom);
      }
    } else {
      EXPECT_EQ(pic.shiftBands[0].dir, panel::ArrowDirection::kLeft);
      EXPECT_EQ(pic.shiftBands[1].dir, panel::ArrowDirection::kUp);
      if (!c.crossed) {
        EXPECT_EQ(pic.shiftBands[0].x0, s.right - dx);
        EXPECT_EQ(pic.rcPrintable.right, s.right - dx);
        if (c.pages > 1) {
          EXPECT_EQ(pic.rcPrintable.left, s.left);
        }
      } else {
        EXPECT_EQ(pic.shiftBands[1].y0, s.bottom - dy);
        EXPECT_EQ(pic.rcPrintable.bottom, s.bottom - dy);
        EXPECT_EQ(pic.shiftBands[0].x0, s.right - 3);
        if (c.pages > 1) {
          EXPECT_EQ(pic.rcPrintable.top, s.top);
        }
      }
    }
    Snapshot(pic, "shift-" + std::to_string(&c - cases) + (c.topLeft ? "-topleft-" : "-bottomright-") +
                      std::to_string(c.pages) + "up" + (c.crossed ? "-crossed" : "") +
                      ((c.flags & (1u << 17)) ? "-unclipped" : ""));
  }
  // Under the long-paper flag the gutters are cleared and nothing shifts.
  PanelWorld w;
  w.main->bNo1200Dpi = 1;
  w.main->Binding.dGutter = 5.0;
  w.main->Binding.dGutterY = 3.0;
  const panel::LayoutPicture pic = w.Compute();
  EXPECT_TRUE(pic.shiftBands.empty());
  EXPECT_FALSE(pic.bShiftOutline);
  panel::ApplyLayoutWrites(pic, w.main.get());
  EXPECT_EQ(w.main->Binding.dGutter, 0.0);
  EXPECT_EQ(w.main->Binding.dGutterY, 0.0);
}

TEST(LayoutPicture, ReductionArrowOfScale50And90) {
  struct Case {
    WORD scale;
    double head;
  } cases[] = {{50, 15}, {90, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    PanelWorld w;
    w.main->Scale.wScalePercent = c.scale;
    const panel::LayoutPicture pic = w.Compute();
    const RECT& p = pic.rcPage;
    const RECT& q = pic.rcScaledPage;
    EXPECT_EQ(q.left, p.left);
    EXPECT_EQ(q.right, static_cast<INT>(p.left + (p.right - p.left) * c.scale / 100.0 + 0.5));
    EXPECT_EQ(q.bottom, static_cast<INT>(p.top + (p.bottom - p.top) * c.scale / 100.0 + 0.5));
    ASSERT_TRUE(pic.bReductionArrow);
    EXPECT_TRUE(pic.bScaledOutline);
    const double hx = pic.reductionHead[1].x - pic.reductionHead[0].x;
    const double hy = pic.reductionHead[1].y - pic.reductionHead[0].y;
    EXPECT_NEAR(std::sqrt(hx * hx + hy * hy), c.head, 1.5);
    Snapshot(pic, "scale-" + std::to_string(c.scale));
  }
  PanelWorld w;
  const panel::LayoutPicture pic = w.Compute();
  EXPECT_FALSE(pic.bReductionArrow);
  EXPECT_FALSE(pic.bScaledOutline);  // scale 100, document size = output size
}

TEST(LayoutPicture, PageCountsWithoutAGridAndZeroDrawOnePage) {
  for (WORD pages : {WORD(0), WORD(3), WORD(5), WORD(24), WORD(26), WORD(0xFFFF)}) {
    SCOPED_TRACE(pages);
    PanelWorld w;
    w.main->Nup.wPagesPerSheet = pages;
    const panel::LayoutPicture pic = w.Compute();
    EXPECT_TRUE(pic.bSinglePage);
    EXPECT_TRUE(pic.cells.empty());
    EXPECT_TRUE(pic.badges.empty());
    panel::ApplyLayoutWrites(pic, w.main.get());
    EXPECT_EQ(w.main->Nup.wPagesPerSheet, pages == 0 ? 1 : pages);
  }
}

TEST(LayoutPicture, TwentyFiveUpWithBordersBadgesAndArrows) {
  PanelWorld w;
  w.main->Nup.wPagesPerSheet = 25;
  w.main->Nup.dwFlags = 1;
  w.main->Nup.wOrder = 13;  // above 12: read as 0
  const panel::LayoutPicture pic = w.Compute();
  ASSERT_EQ(pic.cells.size(), 25u);
  EXPECT_EQ(pic.arrows.size(), 24u);
  EXPECT_EQ(pic.badges.size(), 25u);
  EXPECT_EQ(pic.nBadgeFontPercent, 66);
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(pic.cells[i].nPageNumber, static_cast<INT>(i));
  // Badges stay 12 pixels inside the sheet's right and bottom edges.
  for (const panel::NupCell& c : pic.cells) {
    EXPECT_LE(c.nNumberX + 12, pic.rcSheet.right);
    EXPECT_LE(c.nNumberY + 12, pic.rcSheet.bottom);
  }
  Snapshot(pic, "25up-borders");
  w.main->Nup.wPagesPerSheet = 12;
  w.main->Nup.wOrder = 5;
  Snapshot(w.Compute(), "12up-order5");
}

TEST(LayoutPicture, SizesOfZeroDrawLessAndNeverDivideByZero) {
  PanelWorld w;
  for (size_t i = 0; i < w.records.size(); i += panel::kPaperRecordSize) std::memset(&w.records[i + 24], 0, 4);
  w.main->Nup.wPagesPerSheet = 4;
  w.main->Binding.dGutter = 1.0;
  panel::LayoutPicture pic = w.Compute();
  EXPECT_EQ(pic.rcSheet.right - pic.rcSheet.left, 0);
  EXPECT_EQ(pic.dShiftX, 0.0);
  // A custom output size of 0 x 0 falls back to the record's (zero) ratio.
  w.main->Paper.wDestPaperSizeIdx = static_cast<WORD>(w.RecordCount());
  w.custom.dwCount = 1;
  pic = w.Compute();
  EXPECT_EQ(pic.dShiftX, 0.0);
  // A tiny area.
  PanelWorld t;
  t.in.nWidth = 1;
  t.in.nHeight = 1;
  t.main->Nup.wPagesPerSheet = 25;
  pic = t.Compute();
  EXPECT_EQ(pic.rcSheet.right, pic.rcSheet.left);
}

TEST(PaperRecords, DefaultRecordAndCustomSizes) {
  PanelWorld w;
  // Two records with the DEVMODE's code 9: the later is the default.
  w.main->Paper.wPaperSizeIdx = static_cast<WORD>(w.RecordCount() + 5);  // past an empty list
  w.main->Paper.wDestPaperSizeIdx = static_cast<WORD>(w.RecordCount() + 2);
  panel::LoadPaperRecords(w.records.data(), w.RecordCount(), 9, *w.main, &w.custom, &w.paper);
  WORD id;
  std::memcpy(&id, w.paper.document + 12, 2);
  EXPECT_EQ(id, 380);
  // No record matches: the first record.
  panel::LoadPaperRecords(w.records.data(), w.RecordCount(), 77, *w.main, &w.custom, &w.paper);
  std::memcpy(&id, w.paper.document + 12, 2);
  EXPECT_EQ(id, 1);
  // Custom output size: the third entry's width and length.
  w.custom.dwCount = 3;
  w.custom.entries[2].nWidth = 1234;
  w.custom.entries[2].nLength = 2345;
  panel::LoadPaperRecords(w.records.data(), w.RecordCount(), 9, *w.main, &w.custom, &w.paper);
  EXPECT_EQ(w.paper.dCustomSheetWidth, 1234);
  EXPECT_EQ(w.paper.dCustomSheetHeight, 2345);
  // The list emptied: the default record, the custom dimensions kept.
  w.custom.dwCount = 0;
  panel::LoadPaperRecords(w.records.data(), w.RecordCount(), 8, *w.main, &w.custom, &w.paper);
  std::memcpy(&id, w.paper.output + 12, 2);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(w.paper.dCustomSheetWidth, 1234);
}

TEST(FinishingMarks, BandSidesAndTheOrientationBits) {
  struct Case {
    SHORT dm;
    WORD edge;
    int side;  // 0 left, 1 right, 2 top, 3 bottom
  } cases[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {1, 9, 0},
               {2, 0, 2}, {2, 1, 3}, {2, 2, 0}, {2, 3, 1}, {2, 9, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dm " << c.dm << " edge " << c.edge);
    PanelWorld w;
    w.EdgeOption(true);
    w.in.dmOrientation = c.dm;
    w.main->wFeedingEdge = static_cast<WORD>(c.edge | (1u << 9));
    const panel::LayoutPicture pic = w.Compute();
    const RECT& s = pic.rcSheet;
    ASSERT_TRUE(pic.bEdgeBand);
    alignas(4) const RECT expected[4] = {{s.left + 1, s.top + 1, s.left + 10, s.bottom},
                              {s.right, s.top + 1, s.right - 9, s.bottom},
                              {s.left + 1, s.top + 1, s.right, s.top + 10},
                              {s.left + 1, s.bottom, s.right, s.bottom - 9}};
    const RECT& e = expected[c.side];
    EXPECT_EQ(pic.rcEdgeBand.left, e.left);
    EXPECT_EQ(pic.rcEdgeBand.top, e.top);
    EXPECT_EQ(pic.rcEdgeBand.right, e.right);
    EXPECT_EQ(pic.rcEdgeBand.bottom, e.bottom);
    EXPECT_EQ((pic.wFeedingEdge >> 10) & 3, static_cast<unsigned>(pic.wSheetOrientation));
  }
  // Without the model's option no band is drawn, but the bits are still set.
  PanelWorld w;
  w.main->wFeedingEdge = 1u << 9;
  const panel::LayoutPicture pic = w.Compute();
  EXPECT_FALSE(pic.bEdgeBand);
  EXPECT_EQ((pic.wFeedingEdge >> 10) & 3, 1u);
}

TEST(FinishingMarks, StapleRows) {
  // Strokes relative to the sheet: {x from left (+) or right (-), y from top
  // (+) or bottom (-)} for each end.
  struct End {
    bool fromRight;
    INT dx;
    bool fromBottom;
    INT dy;
  };
  struct Case {
    const char* name;
    SHORT dm;
    bool option;
    WORD edge;
    WORD code;
    INT finisher, cls, family;
    std::vector<std::pair<End, End>> strokes;
    WORD storedCode;
  };
  const std::vector<Case> cases = {
      {"portrait, off, 2: corner TL", 1, false, 0, 2, 0, 0, 0, {{{false, 5, false, 13}, {false, 13, false, 5}}}, 2},
      {"portrait, off, 4: corner TR", 1, false, 0, 4, 0, 0, 0, {{{true, 5, false, 13}, {true, 13, false, 5}}}, 4},
      {"landscape, off, 2: small corner TL", 2, false, 0, 2, 0, 0, 0, {{{false, 4, false, 10}, {false, 10, false, 4}}},
       2},
      {"portrait, off, 3, not rotatable: pair top",
       1, false, 0, 3, 0, 0, 0,
       {{{false, 20, false, 6}, {false, 30, false, 6}}, {{true, 20, false, 6}, {true, 30, false, 6}}}, 3},
      {"portrait, off, 6: one pixel nearer the right edge",
       1, false, 0, 6, 0, 0, 0,
       {{{true, 5, false, 40}, {true, 5, false, 50}}, {{true, 5, true, 40}, {true, 5, true, 50}}}, 6},
      {"landscape, off, 7", 2, false, 0, 7, 0, 0, 0,
       {{{false, 22, false, 7}, {false, 29, false, 7}}, {{true, 22, false, 7}, {true, 29, false, 7}}}, 7},
      {"off, 1 without a saddle-stitch tray: nothing", 1, false, 0, 1, 0, 0, 0, {}, 1},
      {"device 3/56, off, 3 becomes 2, landscape TL and TR",
       2, false, 0, 3, 0, 3, 56,
       {{{false, 4, false, 10}, {false, 10, false, 4}}, {{true, 4, false, 10}, {true, 10, false, 4}}}, 2},
      {"device 3/56, off, 3 becomes 2, portrait TL", 1, false, 0, 3, 0, 3, 56,
       {{{false, 5, false, 13}, {false, 13, false, 5}}}, 2},
      {"portrait, on, edge 1, 2, finisher 1: TR and BR",
       1, true, 1, 2, 1, 0, 0,
       {{{true, 5, false, 13}, {true, 13, false, 5}}, {{true, 5, true, 13}, {true, 13, true, 5}}}, 2},
      {"portrait, on, edge 1, 2, no finisher: TR", 1, true, 1, 2, 0, 0, 0,
       {{{true, 5, false, 13}, {true, 13, false, 5}}}, 2},
      {"portrait, on, edge 0, 3: pair left",
       1, true, 0, 3, 0, 0, 0,
       {{{false, 6, false, 40}, {false, 6, false, 50}}, {{false, 6, true, 40}, {false, 6, true, 50}}}, 3},
      {"portrait, on, edge 9, 4: corner BL", 1, true, 9, 4, 0, 0, 0, {{{false, 5, true, 13}, {false, 13, true, 5}}},
       4},
      {"landscape, on, edge 9, 2, finisher 1: TL only", 2, true, 9, 2, 1, 0, 0,
       {{{false, 4, false, 10}, {false, 10, false, 4}}}, 2},
      {"on, 5: nothing", 1, true, 0, 5, 0, 0, 0, {}, 5},
      {"on, 1: nothing", 1, true, 0, 1, 0, 0, 0, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    w.EdgeOption(true);
    w.in.dmOrientation = c.dm;
    w.in.device.nFinisherClass = c.finisher;
    w.in.device.nDeviceClass = c.cls;
    w.in.device.nModelFamily = c.family;
    w.main->Staple.wStaple = static_cast<WORD>(c.code | (1u << 9) | (1u << 8));
    w.main->wFeedingEdge = static_cast<WORD>(c.edge | (c.option ? (1u << 9) : 0));
    const panel::LayoutPicture pic = w.Compute();
    const RECT& s = pic.rcSheet;
    auto at = [&](const End& e) {
      return POINT{e.fromRight ? s.right - e.dx : s.left + e.dx, e.fromBottom ? s.bottom - e.dy : s.top + e.dy};
    };
    ASSERT_EQ(pic.staples.size(), c.strokes.size());
    for (size_t i = 0; i < c.strokes.size(); ++i)
      EXPECT_TRUE(SameStroke(pic.staples[i], at(c.strokes[i].first), at(c.strokes[i].second))) << i;
    EXPECT_EQ(pic.wStaple & 0xFF, c.storedCode);
    EXPECT_EQ(pic.wStaple & 0xFF00, (1u << 9) | (1u << 8));
  }
  // Bit 9 clear: no strokes.
  PanelWorld w;
  w.main->Staple.wStaple = 2;
  EXPECT_TRUE(w.Compute().staples.empty());
}

TEST(FinishingMarks, PunchRows) {
  struct Case {
    const char* name;
    SHORT dm;
    bool option;
    WORD edge;
    WORD code;
    WORD unitKind;
    size_t holes;
    WORD storedCode;
    int span;  // distance from the first box's start to the last box's end, on its axis; 0 not checked
  } cases[] = {
      {"unit kind 1 turns 4 into 2", 1, false, 0, 4, 1, 2, 2, 0},
      {"unit kind 1 turns 4 into 2, option on", 1, true, 0, 4, 1, 2, 2, 0},
      {"unit kind 2 turns 4 into 2", 2, false, 0, 4, 2, 2, 2, 0},
      {"unit kind 3 turns 3 into 2", 1, false, 0, 3, 3, 2, 2, 0},
      {"unit kind 3 keeps 4", 1, false, 0, 4, 3, 4, 4, 0},
      {"code 0, option off: three holes", 1, false, 0, 0, 0, 3, 0, 0},
      {"code 0, option on: none", 1, true, 0, 0, 0, 0, 0, 0},
      {"code 1: none", 1, false, 0, 1, 0, 0, 1, 0},
      {"code 14: none", 1, false, 0, 14, 0, 0, 14, 0},
      {"landscape code 12 spans 109 pixels", 2, false, 0, 12, 0, 4, 12, 109},
      {"landscape code 11 spans 91 pixels", 2, false, 0, 11, 0, 4, 11, 91},
      {"portrait code 5: two on the left", 1, false, 0, 5, 0, 2, 5, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    w.EdgeOption(true);
    w.in.dmOrientation = c.dm;
    w.in.device.wPunchUnitKind = c.unitKind;
    w.main->Punch.wPunch = static_cast<WORD>(c.code | (1u << 15) | (1u << 14));
    w.main->wFeedingEdge = static_cast<WORD>(c.edge | (c.option ? (1u << 9) : 0));
    const panel::LayoutPicture pic = w.Compute();
    ASSERT_EQ(pic.holes.size(), c.holes);
    EXPECT_EQ(pic.wPunch & 0x3FFF, c.storedCode);
    EXPECT_EQ(pic.wPunch & 0xC000, 0xC000);
    for (const RECT& r : pic.holes) {
      EXPECT_EQ(r.right - r.left, 5);
      EXPECT_EQ(r.bottom - r.top, 5);
    }
    if (c.span) {
      EXPECT_EQ(pic.holes.back().bottom - pic.holes.front().top, c.span);
    }
  }
  // Long paper: no holes.
  PanelWorld w;
  w.main->bNo1200Dpi = 1;
  w.main->Punch.wPunch = 3 | (1u << 15);
  EXPECT_TRUE(w.Compute().holes.empty());
}

TEST(FinishingMarks, RotatableSizesAndTheA5Devices) {
  // Code 0 without the option: left on a rotatable portrait sheet, else top.
  struct Case {
    const char* name;
    WORD dest;
    WORD mask270;
    INT cls, family;
    bool left;
  } cases[] = {
      {"size id 380 by the id rule", paneltest::kRotatable, 0, 0, 0, true},
      {"A4 (id 1) is not rotatable by ids", paneltest::kA4, 0, 0, 0, false},
      {"A4 marked by the mask", paneltest::kA4, 1u << paneltest::kA4, 0, 0, true},
      {"A5 marked by the mask", paneltest::kA5, 1u << paneltest::kA5, 0, 0, true},
      {"A5 marked, device 3/34: not rotatable", paneltest::kA5, 1u << paneltest::kA5, 3, 34, false},
      {"A5 marked, device 2/95: not rotatable", paneltest::kA5, 1u << paneltest::kA5, 2, 95, false},
      {"A5 marked, device 3/56: rotatable", paneltest::kA5, 1u << paneltest::kA5, 3, 56, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    w.SetHeaderWord(270, c.mask270);
    w.in.device.nDeviceClass = c.cls;
    w.in.device.nModelFamily = c.family;
    w.main->Paper.wDestPaperSizeIdx = c.dest;
    w.main->Paper.wPaperSizeIdx = c.dest;
    w.main->Punch.wPunch = 1u << 15;
    const panel::LayoutPicture pic = w.Compute();
    ASSERT_EQ(pic.holes.size(), 3u);
    EXPECT_EQ(pic.holes[0].left == pic.rcSheet.left + 4 && pic.holes[1].left == pic.rcSheet.left + 4, c.left);
  }
}

TEST(LayoutPicture, PaintedSheetShowsItsMarks) {
  PanelWorld w;
  w.EdgeOption(true);
  w.main->Nup.wPagesPerSheet = 4;
  w.main->Nup.dwFlags = 1;
  w.main->wFeedingEdge = 1u << 9;
  w.main->Staple.wStaple = 3 | (1u << 9);
  w.main->Punch.wPunch = 2 | (1u << 15);
  const panel::LayoutPicture pic = w.Compute();
  Surface s(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
  ASSERT_TRUE(s.ok());
  panel::PaintLayoutPicture(s.dc(), pic);
  // The band's colour inside it, the sheet's paper colour in the middle of a
  // cell gap, white outside the sheet.
  EXPECT_EQ(s.Pixel(pic.rcSheet.left + 3, (pic.rcSheet.top + pic.rcSheet.bottom) / 2 + 40), RGB(16, 224, 225));
  EXPECT_EQ(s.Pixel(2, 2), RGB(255, 255, 255));
  // The sheet's black outline, a staple of the left pair (2 pixels wide over
  // the band) and the first cell's top ruled line.
  const RECT& sh = pic.rcSheet;
  EXPECT_EQ(s.Pixel(sh.right, (sh.top + sh.bottom) / 2), RGB(0, 0, 0));
  EXPECT_EQ(s.Pixel(sh.left + 6, sh.top + 45), RGB(70, 70, 70));
  const panel::NupCell& c0 = pic.cells[0];
  EXPECT_EQ(s.Pixel(c0.nPageLeft + c0.nPageWidth / 2, c0.nPageTop), RGB(175, 175, 175));
  s.Write("layout-marks-4up");
}

TEST(LayoutPicture, ModeChoiceBookletOverDuplexOverPlain) {
  struct Case {
    WORD booklet, duplex;
    panel::LayoutMode mode;
  } cases[] = {{1, 1, panel::LayoutMode::kBooklet},
               {0, 2, panel::LayoutMode::kDuplex},
               {0, 1, panel::LayoutMode::kDuplex},
               {2, 0, panel::LayoutMode::kPlain},
               {0, 4, panel::LayoutMode::kPlain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.booklet << " " << c.duplex);
    PanelWorld w;
    w.main->Booklet.wFlags = c.booklet;
    w.main->Duplex.wFlags = c.duplex;
    const panel::LayoutPicture pic = w.Compute();
    EXPECT_EQ(pic.mode, c.mode);
    // Only the duplex picture turns a corner; only the booklet folds.
    EXPECT_EQ(pic.bTurnedCorner, c.mode == panel::LayoutMode::kDuplex);
    EXPECT_EQ(pic.bFoldLine, c.mode == panel::LayoutMode::kBooklet);
    EXPECT_GT(pic.rcSheet.right, pic.rcSheet.left);
  }
}

// ---- Ruled lines of the scaled page -------------------------------------------------

TEST(LayoutPicture, LineThicknessGrowsWithTheScale) {
  const std::pair<WORD, INT> cases[] = {{25, 1}, {150, 1}, {151, 2}, {250, 2}, {251, 3},
                                        {350, 3}, {351, 4}, {450, 4}, {451, 5}, {1000, 5}};
  for (const auto& [scale, thick] : cases) EXPECT_EQ(panel::LineThickness(scale), thick) << scale;
}

TEST(LayoutPicture, RuledLinesFollowScaleOrientationAndZoom) {
  struct Case {
    const char* what;
    RECT page;
    WORD scale;
    INT X, Y;
    SHORT orientation;
    bool zoomRule;
    double zoom;
    size_t count;
    RECT first, last;
  };
  const Case cases[] = {
      // 200 x 300 at 100 %: insets 8 and 10, pitch (300 - 20) / 28 = 10.
      {"portrait", {0, 0, 200, 300}, 100, 1000, 1000, 1, false, 100, 28, {8, 10, 192, 11}, {8, 280, 192, 281}},
      // Landscape document: 20 lines, pitch 14.
      {"landscape", {0, 0, 200, 300}, 100, 1000, 1000, 2, false, 100, 20, {8, 10, 192, 11}, {8, 276, 192, 277}},
      // 200 %: a 400 x 600 page, insets 16 and 20, lines 2 high, pitch 20,
      // cut at the limits 300 and 400.
      {"enlarged", {0, 0, 200, 300}, 200, 300, 400, 1, false, 100, 19, {16, 20, 300, 22}, {16, 380, 300, 382}},
      // 50 %: a 100 x 150 page, insets 4 and 5, pitch (150 - 10) / 28 = 5.
      {"reduced", {10, 20, 210, 320}, 50, 1000, 1000, 1, false, 100, 28, {14, 25, 106, 26}, {14, 160, 106, 161}},
      // Zoom 150 under the zoom rule: insets halved (4 and 5), pitch 4.785.
      {"zoom 150", {0, 0, 200, 300}, 100, 1000, 1000, 1, true, 150, 61, {4, 5, 196, 6}, {4, 292, 196, 293}},
      // Zoom 300 is drawn as 185: insets 1.2 and 1.5.
      {"zoom capped", {0, 0, 200, 300}, 100, 1000, 1000, 1, true, 300, 63, {1, 1, 198, 2}, {1, 298, 198, 299}},
      // A page shorter than its insets shows one line at its bottom inset.
      {"short page", {0, 0, 200, 15}, 100, 1000, 1000, 1, false, 100, 1, {8, 5, 192, 6}, {8, 5, 192, 6}},
  };
  for (const Case& c : cases) {
    std::vector<RECT> lines;
    panel::RuledLines(c.page, c.scale, c.X, c.Y, c.orientation, c.zoomRule, c.zoom, &lines);
    ASSERT_EQ(lines.size(), c.count) << c.what;
    auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    const RECT& f = lines.front();
    const RECT& l = lines.back();
    EXPECT_TRUE(same(f, c.first)) << c.what << ": " << f.left << "," << f.top << "," << f.right << "," << f.bottom;
    EXPECT_TRUE(same(l, c.last)) << c.what << ": " << l.left << "," << l.top << "," << l.right << "," << l.bottom;
  }
}

TEST(LayoutPicture, SinglePageCarriesTheScaledLines) {
  PanelWorld w;
  w.main->Scale.wScalePercent = 300;
  const panel::LayoutPicture pic = w.Compute();
  EXPECT_EQ(pic.nLineThickness, 3);
  ASSERT_FALSE(pic.pageLines.empty());
  for (const RECT& r : pic.pageLines) {
    EXPECT_LE(r.right, pic.nLineLimitX);
    EXPECT_LT(r.top, pic.nLineLimitY);
    EXPECT_LE(r.bottom - r.top, 3);
  }
  Surface s(w.in.nWidth, w.in.nHeight);
  ASSERT_TRUE(s.ok());
  panel::PaintLayoutPicture(s.dc(), pic);
  s.Write("layout-scale-300-lines");
}

// ---- The turned corner at scales other than 100 -------------------------------------

TEST(LayoutPicture, TurnedCornerKeepsItsLinesOnTheirSideOfTheFold) {
  struct Case {
    const char* what;
    panel::TurnedCornerAt at;
    WORD scale;
    bool underLines;
  };
  const Case cases[] = {
      {"top right 80", panel::TurnedCornerAt::kTopRight, 80, false},
      {"top right 120", panel::TurnedCornerAt::kTopRight, 120, true},
      {"bottom left 80", panel::TurnedCornerAt::kBottomLeft, 80, false},
      {"bottom left 120", panel::TurnedCornerAt::kBottomLeft, 120, true},
  };
  const RECT S{20, 30, 220, 330};
  const RECT P{22, 32, 218, 328};
  for (const Case& c : cases) {
    const panel::TurnedCorner tc = panel::MakeScaledTurnedCorner(S, P, c.at, c.scale, 1);
    // The caller's sheet ends up 2 pixels right and 2 up.
    EXPECT_EQ(tc.rcMovedSheet.left, 22) << c.what;
    EXPECT_EQ(tc.rcMovedSheet.top, 28) << c.what;
    EXPECT_EQ(tc.rcMovedSheet.right, 222) << c.what;
    EXPECT_EQ(tc.rcMovedSheet.bottom, 328) << c.what;
    EXPECT_FALSE(tc.backLines.empty()) << c.what;
    const bool tr = c.at == panel::TurnedCornerAt::kTopRight;
    // Fold: y = x - u; the flap lies below it at the top right, above it at
    // the bottom left.
    const INT u = tr ? S.right - 40 - S.top : S.left - S.bottom + 40;
    for (const panel::Quad& q : tc.backLines)
      for (const POINT& p : q.pt) {
        if (tr)
          EXPECT_GE(p.y, p.x - u) << c.what << " bar at " << p.x << "," << p.y;
        else
          EXPECT_LE(p.y, p.x - u) << c.what << " bar at " << p.x << "," << p.y;
        EXPECT_GE(p.x, tr ? S.right - 40 : S.left) << c.what;
        EXPECT_LE(p.x, tr ? S.right + 1 : S.left + 40) << c.what;
      }
    EXPECT_EQ(!tc.underLines.empty(), c.underLines) << c.what;
    const RECT& m = tc.rcMovedSheet;
    for (const panel::Quad& q : tc.underLines) {
      // The uncovered part of a line starts (top right) or ends (bottom
      // left) on the moved fold and stays on the moved sheet.
      const INT M = tr ? m.right - m.top - 44 : m.left - m.bottom + 36;
      EXPECT_EQ(tr ? q.pt[0].x : q.pt[1].x, q.pt[0].y + M) << c.what;
      for (const POINT& p : q.pt) EXPECT_LE(p.x, m.right) << c.what;
    }
    Surface s(240, 360);
    ASSERT_TRUE(s.ok());
    const RECT all{0, 0, 240, 360};
    HBRUSH hb = CreateSolidBrush(RGB(250, 250, 250));
    FillRect(s.dc(), &all, hb);
    DeleteObject(hb);
    panel::PaintScaledTurnedCorner(s.dc(), tc);
    // The flap is paper-coloured inside, the revealed corner shadowed.
    const POINT in = tr ? POINT{S.right - 35, S.top + 35} : POINT{S.left + 35, S.bottom - 35};
    const POINT shade = tr ? POINT{S.right - 3, S.top + 10} : POINT{S.left + 4, S.bottom - 20};
    EXPECT_EQ(s.Pixel(in.x, in.y), RGB(250, 250, 250)) << c.what;
    EXPECT_EQ(s.Pixel(shade.x, shade.y), RGB(230, 230, 230)) << c.what;
    std::string name = std::string("layout-turned-corner-") + (tr ? "top-right-" : "bottom-left-") + std::to_string(c.scale);
    s.Write(name);
  }
}

// ---- Badge font ---------------------------------------------------------------------

// The badges are lettered in the menu font, at two thirds of its height with
// 12 or more pages per sheet: the blue pixels of a badge are those of its
// number written in that font at the badge's text point.
TEST(LayoutPicture, BadgesUseTheMenuFontAndItsTwoThirdsFromTwelvePages) {
  for (WORD n : {WORD(4), WORD(16)}) {
    PanelWorld w;
    w.main->Nup.wPagesPerSheet = n;
    const panel::LayoutPicture pic = w.Compute();
    ASSERT_FALSE(pic.badges.empty());
    const panel::Badge& b = pic.badges.front();
    ASSERT_GT(b.nNumber, 0);
    Surface painted(w.in.nWidth, w.in.nHeight), expected(w.in.nWidth, w.in.nHeight);
    ASSERT_TRUE(painted.ok() && expected.ok());
    panel::PaintLayoutPicture(painted.dc(), pic);
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    LOGFONTW lf = ncm.lfMenuFont;
    if (n >= 12) lf.lfHeight = 2 * lf.lfHeight / 3;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(expected.dc(), font);
    SetBkMode(expected.dc(), TRANSPARENT);
    SetTextColor(expected.dc(), RGB(0, 0, 255));
    const std::string text = std::to_string(b.nNumber);
    TextOutA(expected.dc(), b.ptText.x, b.ptText.y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(expected.dc(), old);
    DeleteObject(font);
    int blue = 0, differ = 0;
    for (int y = b.rcEllipse.top - 4; y < b.rcEllipse.bottom + 8; ++y)
      for (int x = b.rcEllipse.left - 4; x < b.rcEllipse.right + 8; ++x) {
        const bool e = expected.Pixel(x, y) == RGB(0, 0, 255), p = painted.Pixel(x, y) == RGB(0, 0, 255);
        blue += e;
        differ += e != p;
      }
    EXPECT_GT(blue, 3) << n;
    EXPECT_EQ(differ, 0) << n << " pages";
  }
}
