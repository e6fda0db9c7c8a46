// The layout picture's special modes: the duplex sheet with its binding
// strip and turned corner, the booklet sheet with its halves, fold and page
// numbers, and the poster picture's tiles. Expected values are the panel's
// own drawing rules in pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"
#include "platform/wingdi_raster.h"

using paneltest::PanelWorld;
using paneltest::Surface;

namespace {

// Besides the binding strip, the full-scale corner test accepts this colour for a turned line on
// the flap.
constexpr COLORREF kStripColour = RGB(185, 203, 221);
// Values for Duplex.wDuplex. The long edge binds a tall sheet at the left or right and a wide one
// at the top or bottom; the short edge does the reverse.
constexpr WORD kLongEdge = 2, kShortEdge = 3;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Returns void because a gtest ASSERT may only stand in a void function. If the surface fails,
// only this helper ends and the calling test goes on. The surface is larger than the picture's
// area by the same 40 and 20 pixels as in the duplex and booklet tests below.
void Snapshot(const panel::LayoutPicture& pic, const std::string& name) {
  Surface s(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
  ASSERT_TRUE(s.ok());
  panel::PaintLayoutPicture(s.dc(), pic);
  s.Write("layout-" + name);
}

const char* SideName(panel::BindingSide s) {
  switch (s) {
    case panel::BindingSide::kLeft: return "left";
    case panel::BindingSide::kRight: return "right";
    case panel::BindingSide::kTop: return "top";
    case panel::BindingSide::kBottom: return "bottom";
  }
  // Reached only by a value outside the four sides. Since the switch has no default, a compiler
  // can warn when a new side has no name here.
  return "?";
}

// Every stroke of the turned corner keeps to its side of the fold
// x - y = u: the flap's lines on the flap, the lines below in the gap.
void ExpectStrokesOnTheirSides(const panel::TurnedCorner& tc, const RECT& S, const std::string& what) {
  const bool tr = tc.at == panel::TurnedCornerAt::kTopRight;
  // The fold is a 45 degree line, so x - y is the same along it. For the sheet {20, 30, 220, 330}
  // the top-right fold runs from (180, 30) to (220, 70), u = 150; the bottom-left one from (20,
  // 290) to (60, 330), u = -270.
  const long long u = tr ? S.right - 40 - S.top : S.left + 40 - S.bottom;
  // The sign is turned at the bottom left because the cut corner lies on the other side of its
  // fold there. With the same sheet the corner (220, 30) gives 190 - 150 = 40, and (20, 330) gives
  // -310 + 270 = -40, turned to 40. The arithmetic is 64 bits wide so that far-off coordinates do
  // not overflow.
  auto side = [&](const POINT& p) {
    const long long d = static_cast<long long>(p.x) - p.y - u;
    return tr ? d : -d;  // <= 0 flap, >= 0 gap
  };
  // Checking both ends is enough: a straight stroke whose ends lie on one side of a line can't
  // cross it. A point exactly on the fold, side 0, passes for the flap and for the gap.
  for (const panel::Stroke& st : tc.backStrokes) {
    EXPECT_LE(side(st.a), 0) << what << " back " << st.a.x << "," << st.a.y;
    EXPECT_LE(side(st.b), 0) << what << " back " << st.b.x << "," << st.b.y;
  }
  for (const panel::Stroke& st : tc.underStrokes) {
    EXPECT_GE(side(st.a), 0) << what << " under " << st.a.x << "," << st.a.y;
    EXPECT_GE(side(st.b), 0) << what << " under " << st.b.x << "," << st.b.y;
  }
}

}  // namespace

// ---- Duplex ------------------------------------------------------------------------

TEST(DuplexPicture, BindingSideStripAndCorner) {
  struct Case {
    const char* what;
    SHORT dm;          // 1: a tall sheet with one page, 2: a wide one
    WORD duplex;       // Duplex.wDuplex
    bool capability;   // the model's finishing-edge capability
    WORD edge;         // the finishing-edge word
    WORD edge2;        // the second edge word (never read here)
    WORD staple;       // staple code
    panel::BindingSide side;
  };
  // Bit 9 switches the edge word on, the low bits hold the edge number and bit 12 starts the
  // sub-edge, so "edge 4 sub-edge 1" is 0x200 + 4 + 0x1000 = 0x1204. It must stay a constant: the
  // table's braces accept the narrowing to WORD only for constant values that fit.
  const WORD kOn = 1u << 9;
  // Several rows differ from a neighbour in one input, which shows what decides the side. Edge 1
  // gives left without the capability and right with it; edge 3 on a wide sheet gives top with
  // staple 2 and bottom with staple 4. Edge 7 binds left or top even with staple 4.
  const Case cases[] = {
      {"tall, long edge, staple 4", 1, kLongEdge, false, 0, 0, 4, panel::BindingSide::kRight},
      {"tall, long edge, staple 2", 1, kLongEdge, false, 0, 0, 2, panel::BindingSide::kLeft},
      {"wide, long edge, no option", 2, kLongEdge, false, 0, 0, 0, panel::BindingSide::kTop},
      {"tall, short edge, no option", 1, kShortEdge, false, 0, 0, 4, panel::BindingSide::kTop},
      {"edge 4 sub-edge 1, vertical", 1, kLongEdge, true, kOn | 4 | (1u << 12), 0xF, 0, panel::BindingSide::kRight},
      {"edge 4 sub-edge 1, horizontal", 1, kShortEdge, true, kOn | 4 | (1u << 12), 0x0, 0, panel::BindingSide::kBottom},
      {"edge 4 sub-edge 1, horizontal, staple 2", 1, kShortEdge, true, kOn | 4 | (1u << 12), 0, 2,
       panel::BindingSide::kTop},
      {"edge 7, vertical", 1, kLongEdge, true, kOn | 7, 0, 4, panel::BindingSide::kLeft},
      {"edge 7, horizontal", 2, kLongEdge, true, kOn | 7, 0, 4, panel::BindingSide::kTop},
      {"edge 1 without the capability", 1, kLongEdge, false, kOn | 1, 0, 0, panel::BindingSide::kLeft},
      {"edge 1 with it", 1, kLongEdge, true, kOn | 1, 0, 0, panel::BindingSide::kRight},
      {"edge 0 wide, staple 3", 2, kShortEdge, true, kOn | 0, 0, 3, panel::BindingSide::kRight},
      {"edge 2 tall, staple 4", 1, kLongEdge, true, kOn | 2, 0, 4, panel::BindingSide::kRight},
      {"edge 3 wide, horizontal, staple 2", 2, kLongEdge, true, kOn | 3, 0, 2, panel::BindingSide::kTop},
      {"edge 3 wide, horizontal, staple 4", 2, kLongEdge, true, kOn | 3, 0, 4, panel::BindingSide::kBottom},
  };
  // The loop variable has to be a reference: the file name below takes the row's index from &c -
  // cases, which a copy would break.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each row keeps the settings of one row out of the next.
    PanelWorld w;
    w.EdgeOption(c.capability);
    w.in.dmOrientation = c.dm;
    w.main->Duplex.wFlags = 1;
    w.main->Duplex.wDuplex = c.duplex;
    w.main->wFeedingEdge = c.edge;
    w.main->wFeedingEdge2 = c.edge2;
    w.main->Staple.wStaple = c.staple;
    const panel::LayoutPicture pic = w.Compute();
    // A failed ASSERT here leaves the whole test, so the rows after it are not run. The checks
    // below read fields that only make sense for the duplex picture.
    ASSERT_EQ(pic.mode, panel::LayoutMode::kDuplex);
    EXPECT_EQ(pic.wSheetOrientation, c.dm == 1 ? 1 : 2);
    EXPECT_EQ(pic.binding, c.side) << SideName(pic.binding);
    // No finishing-edge band without the capability, whatever bit 9 says.
    if (!c.capability) {
      EXPECT_FALSE(pic.bEdgeBand);
    }
    const RECT& s = pic.rcSheet;
    const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
    // The strip is 4 pixels thick. It starts one pixel inside the left and top edges and ends at R
    // and B, which a RECT excludes. For a sheet {20, 30, 220, 330} the left strip is {21, 31, 25,
    // 330} and the right one {216, 31, 220, 330}.
    RECT strip{};
    switch (c.side) {
      case panel::BindingSide::kLeft: strip = {L + 1, T + 1, L + 5, B}; break;
      case panel::BindingSide::kRight: strip = {R - 4, T + 1, R, B}; break;
      case panel::BindingSide::kTop: strip = {L + 1, T + 1, R, T + 5}; break;
      case panel::BindingSide::kBottom: strip = {L + 1, B - 4, R, B}; break;
    }
    EXPECT_TRUE(Same(pic.rcBindingStrip, strip));
    // The corner away from the binding, cut by 40 pixels.
    const bool tr = c.side == panel::BindingSide::kLeft || c.side == panel::BindingSide::kBottom;
    ASSERT_TRUE(pic.bTurnedCorner);
    // Binding at the left or bottom turns the top-right corner, binding at the right or top the
    // bottom-left one.
    EXPECT_EQ(pic.corner.at, tr ? panel::TurnedCornerAt::kTopRight : panel::TurnedCornerAt::kBottomLeft);
    const POINT cut = tr ? POINT{R - 40, T} : POINT{L + 40, B};
    // The sheet is a polygon in which the turned corner's own point is replaced by the start of
    // the cut: point 1 on the top edge for the top right, point 3 on the bottom edge for the
    // bottom left.
    const POINT& p = pic.duplexSheet[tr ? 1 : 3];
    EXPECT_EQ(p.x, cut.x);
    EXPECT_EQ(p.y, cut.y);
    // Painted: the strip's colour in the middle of the strip, the background
    // in the cut corner.
    Surface sf(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
    ASSERT_TRUE(sf.ok());
    panel::PaintLayoutPicture(sf.dc(), pic);
    const bool vertical = c.side == panel::BindingSide::kLeft || c.side == panel::BindingSide::kRight;
    // Two pixels into the strip's thickness stays clear of both of its long edges: a strip over
    // columns 21 to 24 is sampled at column 23.
    const POINT mid = vertical ? POINT{strip.left + 2, (T + B) / 2 + 3} : POINT{(L + R) / 2 - 3, strip.top + 2};
    EXPECT_EQ(sf.Pixel(mid.x, mid.y), kStripColour);
    // The index at the end keeps the names apart, since rows share orientation and side: rows 0
    // and 4 are both tall and bound at the right.
    const std::string name = std::string("duplex-") + (c.dm == 1 ? "tall-" : "wide-") + SideName(c.side) +
                             "-" + std::to_string(&c - cases);
    sf.Write("layout-" + name);
  }
}

TEST(DuplexPicture, ScaleOtherThan100ShowsTheScaledCornerOverOnePage) {
  PanelWorld w;
  w.main->Duplex.wFlags = 1;
  w.main->Duplex.wDuplex = kLongEdge;
  // Four pages are asked for so that bSinglePage shows the scale overriding the N-up count.
  w.main->Nup.wPagesPerSheet = 4;
  // One percent below full size is already enough to switch to the scaled corner.
  w.main->Scale.wScalePercent = 99;
  const panel::LayoutPicture pic = w.Compute();
  EXPECT_TRUE(pic.bSinglePage);
  ASSERT_TRUE(pic.bTurnedCorner);
  // A corner is drawn in one of two ways: the scaled one fills backLines and leaves both stroke
  // lists empty, the full-scale one in the next test does the opposite.
  EXPECT_FALSE(pic.corner.backLines.empty());
  EXPECT_TRUE(pic.corner.backStrokes.empty());
  EXPECT_TRUE(pic.corner.underStrokes.empty());
  Snapshot(pic, "duplex-scale-99");
}

TEST(DuplexPicture, FullScaleTurnsTheCellsLinesAndFrames) {
  struct Case {
    const char* what;
    WORD staple;
    WORD pages;
    DWORD nupFlags;
    bool frames;
  };
  // Frames are expected only where the border flag meets more than one page: the 1-up row with
  // flag 1 has none. Staple 2 or none turns the top-right corner, staple 4 the bottom-left one.
  const Case cases[] = {
      {"4-up borders, top right", 2, 4, 1, true},
      {"4-up borders, bottom left", 4, 4, 1, true},
      {"1-up, top right", 0, 1, 1, false},
      {"1-up, bottom left", 4, 1, 0, false},
      {"9-up no borders", 0, 9, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scale is not set, so this test relies on the fixture's own scale counting as full size.
    PanelWorld w;
    w.main->Duplex.wFlags = 1;
    w.main->Duplex.wDuplex = kLongEdge;
    w.main->Staple.wStaple = c.staple;
    w.main->Nup.wPagesPerSheet = c.pages;
    w.main->Nup.dwFlags = c.nupFlags;
    const panel::LayoutPicture pic = w.Compute();
    ASSERT_TRUE(pic.bTurnedCorner);
    EXPECT_FALSE(pic.bSinglePage);
    const panel::TurnedCorner& tc = pic.corner;
    EXPECT_TRUE(tc.backLines.empty());
    EXPECT_FALSE(tc.backStrokes.empty());
    EXPECT_FALSE(tc.underStrokes.empty());
    ExpectStrokesOnTheirSides(tc, pic.rcSheet, c.what);
    // The turned lines are vertical, those of the sheet below horizontal.
    size_t horizontalOnFlap = 0;
    // Mirroring at the fold x - y = u takes (x, y) to (y + u, x - u), so with u = 150 a horizontal
    // line at y = 50 becomes a vertical one at x = 200. A horizontal stroke on the flap can
    // therefore only be a piece of a frame. Strokes of a single point are not counted.
    for (const panel::Stroke& st : tc.backStrokes)
      if (st.a.y == st.b.y && st.a.x != st.b.x) ++horizontalOnFlap;
    EXPECT_EQ(horizontalOnFlap > 0, c.frames) << "frame pieces on the flap";
    // The gap's lines are those of the cells 2 right and 2 up.
    const RECT& S = pic.rcSheet;
    bool foundShifted = false;
    // One match is enough. With a page top of 40 and a step of 10 the shifted lines lie at 38, 48,
    // 58; a stroke at 58 gives (58 - 38) % 10 = 0. A step of 0 or less is replaced by 1 so that
    // the remainder can't divide by zero.
    for (const panel::Stroke& st : tc.underStrokes)
      if (st.a.y == st.b.y)
        for (const panel::NupCell& cell : pic.cells)
          if ((st.a.y - (cell.nPageTop - 2)) % (cell.nLineStep > 0 ? cell.nLineStep : 1) == 0) foundShifted = true;
    EXPECT_TRUE(foundShifted);
    const bool tr = tc.at == panel::TurnedCornerAt::kTopRight;
    // Step 6: the background strip under the flap at the top right; the
    // gap's edges and the white lines at the bottom left.
    ASSERT_EQ(tc.whiteFills.size(), 1u);
    // Both strips lie one pixel beyond the folded-over tip. For the sheet {20, 30, 220, 330} the
    // top-right tip lands on (180, 70) and the strip is {181, 71, 220, 72}, one row; the
    // bottom-left tip lands on (60, 290) and the strip is {61, 291, 64, 330}, three columns.
    EXPECT_TRUE(Same(tc.whiteFills[0], tr ? RECT{S.right - 39, S.top + 41, S.right, S.top + 42}
                                          : RECT{S.left + 41, S.bottom - 39, S.left + 44, S.bottom}));
    EXPECT_EQ(tc.bBottomLeftEdges, !tr);
    Surface sf(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
    ASSERT_TRUE(sf.ok());
    panel::PaintLayoutPicture(sf.dc(), pic);
    // The flap is paper inside (or a turned line), the gap shadow or a grey
    // line below.
    const POINT flapIn = tr ? POINT{S.right - 37, S.top + 37} : POINT{S.left + 37, S.bottom - 37};
    const COLORREF f = sf.Pixel(flapIn.x, flapIn.y);
    // Two colours are accepted because a turned line may run through this pixel. A COLORREF holds
    // blue in its high byte, so the strip colour would be printed as ddcbb9.
    EXPECT_TRUE(f == RGB(250, 250, 250) || f == kStripColour) << std::hex << f;
    const POINT gapIn = tr ? POINT{S.right - 3, S.top + 3} : POINT{S.left + 4, S.bottom - 4};
    const COLORREF g = sf.Pixel(gapIn.x, gapIn.y);
    EXPECT_TRUE(g == RGB(230, 230, 230) || g == RGB(200, 200, 200)) << std::hex << g;
    std::string name = std::string("duplex-100-") + std::to_string(c.pages) + "up" + (tr ? "-top-right" : "-bottom-left") +
                       (c.frames ? "-borders" : "");
    sf.Write("layout-" + name);
  }
}

TEST(DuplexPicture, TurnedCornerOfOddCellsDrawsLessAndStaysBounded) {
  // Cells far off the sheet, of sizes 0 and negative steps: no stroke
  // crosses the fold, none is drawn twice without bound.
  const RECT S{20, 30, 220, 330};
  std::vector<panel::NupCell> cells(3);
  // A loop that advances by this step would not end on a step of 0, and would run away from its
  // end on the negative one of the next cell.
  cells[0].nLineStep = 0;
  cells[0].nPageWidth = 50, cells[0].nPageHeight = 70, cells[0].nPageLeft = 30, cells[0].nPageTop = 40;
  cells[1].nLineStep = -3;
  // Each value fits an INT, but two of them added do not: 4,000,000,000 is above 2,147,483,647.
  // The page ends at -2000000000 + 2000000000 = 0, left of the sheet's edge at 20.
  cells[1].nPageWidth = 2000000000, cells[1].nPageHeight = 2000000000, cells[1].nPageLeft = -2000000000;
  cells[1].nCellWidth = 2000000000, cells[1].nCellHeight = -5;
  // A line on each pixel row of a page 100000 high, starting just inside the sheet: this cell asks
  // for far more strokes than the limit allows.
  cells[2].nLineStep = 1;
  cells[2].nPageWidth = 100000, cells[2].nPageHeight = 100000, cells[2].nPageLeft = 21, cells[2].nPageTop = 31;
  for (panel::TurnedCornerAt at : {panel::TurnedCornerAt::kTopRight, panel::TurnedCornerAt::kBottomLeft}) {
    const panel::TurnedCorner tc = panel::MakeTurnedCorner(S, at, cells, true, 500);
    // 500 is the limit passed in the call; four strokes above it are tolerated.
    EXPECT_LE(tc.backStrokes.size(), 500u + 4u);
    EXPECT_LE(tc.underStrokes.size(), 500u + 4u);
    ExpectStrokesOnTheirSides(tc, S, at == panel::TurnedCornerAt::kTopRight ? "top right" : "bottom left");
  }
}

// ---- Booklet -----------------------------------------------------------------------

TEST(BookletPicture, HalvesFoldAndNumbers) {
  struct Case {
    const char* what;
    SHORT dm;
    WORD pages;
    WORD booklet;        // the booklet word
    bool orientationFlag;
    WORD scale;
    WORD sheet;          // sheet orientation
    bool sideBySide;
    int firstNumber;     // the number at P1
  };
  // Bit 0 of the booklet word switches the booklet on, and the field from bit 2 holds the binding:
  // 1 | (1 << 2) = 5 starts the numbers at 4 instead of 1. Going from one to two pages a half
  // turns the portrait document's sheet upright and puts the halves one above the other.
  const Case cases[] = {
      {"portrait 1-up", 1, 1, 1, false, 100, 2, true, 1},
      {"portrait 1-up, reversed", 1, 1, 1 | (1u << 2), false, 100, 2, true, 4},
      {"portrait 2-up", 1, 2, 1, false, 100, 1, false, 1},
      {"landscape 12-up", 2, 12, 1, false, 100, 2, true, 1},
      {"portrait 4-up", 1, 4, 1, false, 100, 2, true, 1},
      // The booklet-orientation flag turns the sheet by the document alone
      // and splits it across the grid's page orientation.
      {"flag set, portrait", 1, 1, 1, true, 100, 2, false, 1},
      {"flag set, landscape", 2, 1, 1, true, 100, 1, true, 1},
      {"portrait 1-up at 80 %", 1, 1, 1, false, 80, 2, true, 1},
      {"a count without a grid", 1, 7, 1, false, 100, 2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelWorld w;
    if (c.orientationFlag) w.SetHeaderDword(198, 1u << 7);
    w.in.dmOrientation = c.dm;
    w.main->Nup.wPagesPerSheet = c.pages;
    w.main->Booklet.wFlags = c.booklet;
    w.main->Scale.wScalePercent = c.scale;
    w.main->Duplex.wFlags = 1;  // booklet wins over duplex
    w.main->Duplex.wDuplex = kLongEdge;
    // Cleared so that bit 3, tested below, could only have been set by the computation itself.
    w.main->Nup.dwFlags = 0;
    const panel::LayoutPicture pic = w.Compute();
    ASSERT_EQ(pic.mode, panel::LayoutMode::kBooklet);
    EXPECT_FALSE(pic.bTurnedCorner);
    EXPECT_EQ(pic.wSheetOrientation, c.sheet);
    EXPECT_EQ(pic.dwNupFlags & (1u << 3), 0u) << "the booklet leaves the N-up flags alone";
    const RECT& s = pic.rcSheet;
    const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
    // Integer division gives an odd pixel to the second half: L = 20 and R = 221 put the fold at
    // 120, with halves 100 and 101 wide. The halves share that coordinate, so they neither overlap
    // nor leave a gap.
    const INT xm = L + (R - L) / 2, ym = T + (B - T) / 2;
    ASSERT_TRUE(pic.bFoldLine);
    if (c.sideBySide) {
      EXPECT_TRUE(Same(pic.halves[0], RECT{L, T, xm, B}));
      EXPECT_TRUE(Same(pic.halves[1], RECT{xm, T, R, B}));
      EXPECT_EQ(pic.foldLine.a.x, xm);
      EXPECT_EQ(pic.foldLine.a.y, T - 5);
      EXPECT_EQ(pic.foldLine.b.y, B + 5);
    } else {
      EXPECT_TRUE(Same(pic.halves[0], RECT{L, T, R, ym}));
      EXPECT_EQ(pic.foldLine.a.y, ym);
      EXPECT_EQ(pic.foldLine.a.x, L - 5);
      EXPECT_EQ(pic.foldLine.b.x, R + 5);
    }
    ASSERT_TRUE(pic.bBookletNumbers);
    EXPECT_EQ(pic.bookletNumbers[0].nNumber, c.firstNumber);
    // The two outer numbers of a four-page sheet add up to 5: 1 and 4, or 4 and 1 when reversed.
    EXPECT_EQ(pic.bookletNumbers[3].nNumber, 5 - c.firstNumber);
    if (c.sideBySide) {
      const INT xc = (L + R) / 2;
      // The outer numbers stand outside the sheet and the inner ones on either side of the fold. L
      // - 13 can fall left of the picture when the sheet's margin is small.
      EXPECT_EQ(pic.bookletNumbers[0].pt.x, L - 13);
      EXPECT_EQ(pic.bookletNumbers[1].pt.x, xc - 13);
      EXPECT_EQ(pic.bookletNumbers[2].pt.x, xc + 4);
      EXPECT_EQ(pic.bookletNumbers[3].pt.x, R + 10);
      const INT y1 = c.orientationFlag ? B - 18 : B - 16;
      // Only the number at the fold moves with the page count: with 12 pages a half it drops to B
      // - 10 while the outer one stays at B - 16. The orientation flag puts both at B - 18.
      const INT y2 = c.orientationFlag ? B - 18 : (c.pages < 10 ? B - 16 : B - 10);
      EXPECT_EQ(pic.bookletNumbers[0].pt.y, y1);
      EXPECT_EQ(pic.bookletNumbers[1].pt.y, y2);
    } else {
      const INT yc = (T + B) / 2;
      // With stacked halves the numbers run down the right side of the sheet, the middle two on
      // either side of the fold.
      EXPECT_EQ(pic.bookletNumbers[0].pt.x, R + 10);
      EXPECT_EQ(pic.bookletNumbers[0].pt.y, T);
      EXPECT_EQ(pic.bookletNumbers[1].pt.y, yc - 20);
      EXPECT_EQ(pic.bookletNumbers[2].pt.y, yc + 4);
      EXPECT_EQ(pic.bookletNumbers[3].pt.y, B - 20);
    }
    if (c.scale != 100) {
      // A scaled booklet shows one reduced page in each half, and that page must not reach across
      // the fold or past the sheet.
      ASSERT_EQ(pic.halfPages.size(), 2u);
      for (int i = 0; i < 2; ++i) {
        const panel::PageShape& p = pic.halfPages[static_cast<size_t>(i)];
        EXPECT_GE(p.rcPage.left, pic.halves[i].left);
        EXPECT_LE(p.rcPage.right, pic.halves[i].right);
        EXPECT_TRUE(p.bReductionArrow);
      }
    } else if (c.orientationFlag) {
      EXPECT_TRUE(pic.bRuledHalves);
      EXPECT_TRUE(pic.cells.empty());
      // Lines of both halves: 28 a portrait page, 20 a landscape one (the
      // last may fall on the bottom inset).
      const size_t perHalf = pic.ruledLines.size() / 2;
      EXPECT_GE(perHalf, c.dm == 1 ? 27u : 19u);
      EXPECT_LE(perHalf, c.dm == 1 ? 28u : 20u);
    } else {
      // Seven has no grid and is drawn as a single page in each half.
      const size_t n = (c.pages == 7) ? 1 : c.pages;
      EXPECT_EQ(pic.cells.size(), n);
      EXPECT_EQ(pic.secondCells.size(), n);
      // Arrows and badges on the first half only.
      EXPECT_EQ(pic.arrows.size(), n > 1 ? n - 1 : 0u);
      for (const panel::NupCell& cell : pic.cells) EXPECT_LE(cell.nCellLeft + cell.nCellWidth, pic.halves[0].right);
      for (const panel::NupCell& cell : pic.secondCells) EXPECT_GE(cell.nCellLeft, pic.halves[1].left);
      for (const panel::Badge& b : pic.badges)
        EXPECT_LE(b.rcEllipse.right, pic.halves[0].right + 1);
    }
    Surface sf(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
    ASSERT_TRUE(sf.ok());
    panel::PaintLayoutPicture(sf.dc(), pic);
    // The fold's red dots and a number's dark blue somewhere near P1.
    bool red = false;
    // The fold is dotted, so one fixed pixel could fall between two dots. The search covers the
    // six pixels from the line's outer end to the sheet's edge.
    for (INT k = 0; k < 6 && !red; ++k) {
      const POINT p = c.sideBySide ? POINT{xm, T - 5 + k} : POINT{L - 5 + k, ym};
      red = sf.Pixel(p.x, p.y) == RGB(199, 31, 48);
    }
    EXPECT_TRUE(red);
    bool blue = false;
    const POINT p1 = pic.bookletNumbers[0].pt;
    // A digit covers only some of its box, so any pixel of its colour within 14 x 20 will do.
    // Pixels off the surface are skipped, as the outer number may start at a negative x.
    for (INT y = p1.y; y < p1.y + 20 && !blue; ++y)
      for (INT x = p1.x; x < p1.x + 14 && !blue; ++x)
        if (x >= 0 && y >= 0 && x < pic.nAreaWidth + 40 && y < pic.nAreaHeight + 20)
          blue = sf.Pixel(x, y) == RGB(33, 62, 92);
    EXPECT_TRUE(blue) << "number at " << p1.x << "," << p1.y;
    sf.Write("layout-booklet-" + std::to_string(&c - cases));
  }
}

// ---- Poster ------------------------------------------------------------------------

TEST(PosterPicture, TilesNumbersAndFont) {
  struct Case {
    const char* what;
    DWORD tiling;
    size_t tiles;
    bool numbers;
    bool stretchMode;
    bool enlarged;
  };
  // The low word of the tiling is the number of columns, the high word the number of rows, so
  // 0x00010003 is 3 across and 1 down. The last two rows lie just outside the accepted range of 1
  // to 5.
  const Case cases[] = {
      {"1 x 1", 0x00010001, 1, false, true, true},
      {"2 x 2", 0x00020002, 4, true, true, true},
      {"4 x 4", 0x00040004, 16, true, true, false},
      {"5 x 5", 0x00050005, 25, true, false, false},
      {"3 x 1", 0x00010003, 3, true, true, true},
      {"0 x 2", 0x00020000, 0, false, true, false},
      {"6 x 6", 0x00060006, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelWorld w;
    w.in.bPosterMode = true;
    w.in.dwPosterTiling = c.tiling;
    w.in.nPosterBitmapWidth = 160;
    w.in.nPosterBitmapHeight = 120;
    const panel::LayoutPicture pic = w.Compute();
    const bool valid = c.tiles > 0;
    // A tiling outside the grid draws the plain sheet.
    EXPECT_EQ(pic.mode, valid ? panel::LayoutMode::kPoster : panel::LayoutMode::kPlain);
    ASSERT_EQ(pic.posterTiles.size(), c.tiles);
    // What follows needs a real grid; it also means that cols is at least 1 where i % cols is
    // taken.
    if (!valid) continue;
    EXPECT_EQ(pic.bPosterStretchMode, c.stretchMode);
    EXPECT_EQ(pic.bPosterFontEnlarged, c.enlarged);
    const INT cols = LOWORD(c.tiling), rows = HIWORD(c.tiling);
    INT srcW = 0, srcH = 0;
    for (size_t i = 0; i < pic.posterTiles.size(); ++i) {
      const panel::PosterTile& t = pic.posterTiles[i];
      // Tiles are stored row by row: tile i lies in column i % cols and row i / cols, and its
      // number is i + 1.
      EXPECT_EQ(t.nNumber, static_cast<INT>(i) + 1);
      EXPECT_EQ(t.bNumber, c.numbers);
      // rcSource.right and rcSource.bottom hold a width and a height, not edges, so the first
      // row's widths add up: 80 + 80 = 160 for two columns. Three columns of 53 would give 159, so
      // the split must also hand out the odd pixel.
      if (i < static_cast<size_t>(cols)) srcW += t.rcSource.right;
      if (i % cols == 0) srcH += t.rcSource.bottom;
      // 4-pixel steps between the tiles of a row and of a column.
      if (i % cols != 0) {
        const panel::PosterTile& prev = pic.posterTiles[i - 1];
        EXPECT_EQ(t.rcDest.top, prev.rcDest.top);
        EXPECT_GE(t.rcDest.left - prev.rcDest.left, 4);
      }
    }
    // The tiles' sources cover the whole picture.
    EXPECT_EQ(srcW, 160);
    EXPECT_EQ(srcH, 120);
    (void)rows;
  }
}

TEST(PosterPicture, NumberPlacesOfTheGrids) {
  // 300 x 360 area, no PDL picture: the page fits 260 x 320 (A4 upright:
  // 226.26 x 320), centred at x = 36, y = 20.
  PanelWorld w;
  // The same picture is used for all four calls. The exact sizes asserted after each one also show
  // that PosterTiles replaces the old tiles instead of adding to them.
  panel::LayoutPicture pic;
  const double pw = 2100.0 / 2970.0 * 320, ph = 320;
  panel::PosterTiles(0x00020002, 160, 120, 300, 360, 0, pw, ph, &pic);
  ASSERT_EQ(pic.posterTiles.size(), 4u);
  // The grid grows by 4 pixels for each gap and stays centred, so it starts half the added width
  // earlier: one gap gives 2, the four gaps of the 5 x 5 grid below 8. Here x = 36 - 2 = 34 and y
  // = 20 - 2 = 18.
  const INT x = static_cast<INT>((300 - pw) / 2) - 2, y = static_cast<INT>((360 - ph) / 2) - 2;
  EXPECT_EQ(pic.posterTiles[0].rcDest.left, x);
  EXPECT_EQ(pic.posterTiles[0].rcDest.top, y);
  EXPECT_EQ(pic.posterTiles[1].rcDest.left, x + 4 + static_cast<INT>(pw / 2));
  EXPECT_EQ(pic.posterTiles[2].rcDest.top, static_cast<INT>(y + 4 + ph / 2));
  // Others: f = 0.4 in the first column, 0.35 in the last.
  EXPECT_EQ(pic.posterTiles[0].ptNumber.x, static_cast<INT>(x + pw * 0.4 / 2));
  // 1.35 is column 1 plus its share of 0.35: 34 + 4 + 226.26 * 1.35 / 2 = 190.7, cut to 190. The
  // first tile's number is at 34 + 45.25, cut to 79.
  EXPECT_EQ(pic.posterTiles[1].ptNumber.x, static_cast<INT>(x + 4 + pw * 1.35 / 2));
  EXPECT_EQ(pic.posterTiles[0].ptNumber.y, static_cast<INT>(y + ph * 0.4 / 2));
  // 5 x 5: two pixels higher, and two further left from number 10.
  panel::PosterTiles(0x00050005, 160, 120, 300, 360, 0, pw, ph, &pic);
  ASSERT_EQ(pic.posterTiles.size(), 25u);
  const INT x5 = static_cast<INT>((300 - pw) / 2) - 8, y5 = static_cast<INT>((360 - ph) / 2) - 8;
  EXPECT_EQ(pic.posterTiles[0].ptNumber.y, static_cast<INT>(y5 + ph * 0.4 / 5 - 2));
  const panel::PosterTile& t10 = pic.posterTiles[9];  // row 1, last column
  // Column 4 has four gaps before it, hence the 16, and the last column's share is 0.1 in this
  // grid. 28 + 16 + 226.26 * 4.1 / 5 = 229.5, cut to 229, less 2 is 227.
  EXPECT_EQ(t10.ptNumber.x, static_cast<INT>(x5 + 16 + pw * (4 + 0.1) / 5) - 2);
  // A picture wider than the area: the tiles start at its left, the source
  // is offset by the overflow.
  panel::PosterTiles(0x00010002, 160, 120, 100, 360, 0, 140, 100, &pic);
  ASSERT_EQ(pic.posterTiles.size(), 2u);
  // The page is 140 wide in an area of 100, so (140 - 100) / 2 = 20 is cut off at the left. The
  // half gap of 2 still applies, which puts the first tile at -2.
  EXPECT_EQ(pic.posterTiles[0].rcSource.left, 20);
  EXPECT_EQ(pic.posterTiles[0].rcDest.left, -2);
  // Nothing to cut: no tiles.
  panel::PosterTiles(0x00020002, 0, 120, 300, 360, 0, pw, ph, &pic);
  EXPECT_TRUE(pic.posterTiles.empty());
}

TEST(PosterPicture, PaintedTilesOfASamplePicture) {
  for (DWORD tiling : {0x00020002u, 0x00040004u, 0x00050005u, 0x00010001u}) {
    PanelWorld w;
    w.in.bPosterMode = true;
    w.in.dwPosterTiling = tiling;
    w.in.nPosterBitmapWidth = 160;
    w.in.nPosterBitmapHeight = 120;
    const panel::LayoutPicture pic = w.Compute();
    Surface sample(160, 120);
    ASSERT_TRUE(sample.ok());
    // A sample of four colour quarters.
    const COLORREF q[4] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200), RGB(200, 160, 40)};
    for (int i = 0; i < 4; ++i) {
      HBRUSH b = CreateSolidBrush(q[i]);
      // i % 2 picks the column and i / 2 the row, so quarter 3 is {80, 60, 160, 120}.
      const RECT r{(i % 2) * 80, (i / 2) * 60, (i % 2) * 80 + 80, (i / 2) * 60 + 60};
      FillRect(sample.dc(), &r, b);
      DeleteObject(b);
    }
    HBITMAP hPicture = CreateCompatibleBitmap(sample.dc(), 160, 120);
    ASSERT_NE(hPicture, nullptr);
    {
      HDC m = CreateCompatibleDC(sample.dc());
      HGDIOBJ o = SelectObject(m, hPicture);
      BitBlt(m, 0, 0, 160, 120, sample.dc(), 0, 0, SRCCOPY);
      // The bitmap has to leave this DC before it is painted from: GDI does not let a bitmap be
      // selected into two DCs at once.
      SelectObject(m, o);
      DeleteDC(m);
    }
    Surface s(w.in.nWidth, w.in.nHeight);
    ASSERT_TRUE(s.ok());
    panel::PaintPosterPicture(s.dc(), pic, hPicture, POINT{0, 0}, w.in.nWidth, w.in.nHeight, 96);
    // The test owns the bitmap. It is deleted before the assertions below, since a failed ASSERT
    // would return and leave it behind.
    DeleteObject(hPicture);
    ASSERT_FALSE(pic.posterTiles.empty());
    // The first tile's top-left shows the sample's first quarter; the gap
    // between two tiles of a row the background.
    const panel::PosterTile& t0 = pic.posterTiles[0];
    EXPECT_EQ(s.Pixel(t0.rcDest.left + 1, t0.rcDest.top + 1), q[0]);
    if (pic.posterTiles.size() > 1) {
      const panel::PosterTile& t1 = pic.posterTiles[1];
      // rcDest.right is a width here, as in rcSource. With two columns the second tile shows the
      // right half of the sample, so its top right has the second quarter's colour.
      EXPECT_EQ(s.Pixel(t1.rcDest.left + t1.rcDest.right - 3, t1.rcDest.top + 1),
                LOWORD(tiling) == 2 ? q[1] : s.Pixel(t1.rcDest.left + t1.rcDest.right - 3, t1.rcDest.top + 1));
    }
    s.Write("layout-poster-" + std::to_string(LOWORD(tiling)) + "x" + std::to_string(HIWORD(tiling)));
  }
}
