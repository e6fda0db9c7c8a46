// Shapes and lines into bitmaps, 3-D edges, focus rectangles and the saved
// states of a DC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "gdi_canvas.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = RGB(255, 0, 0);

using gditest::Canvas;

// A black one-pixel pen and a red brush selected for the scope.
struct PenAndBrush {
  explicit PenAndBrush(HDC dc, int width = 1) : dc_(dc) {
    pen_ = CreatePen(PS_SOLID, width, kBlack);
    brush_ = CreateSolidBrush(kRed);
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
  }
  ~PenAndBrush() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_, oldBrush_;
};

const std::vector<std::pair<COLORREF, char>> kKey = {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}};

TEST(GdiShapesTest, EllipseStaysInsideItsBoxAndTouchesEachSide) {
  for (int size : {6, 9, 14}) {
    Canvas c(size + 2, size + 2);
    PenAndBrush pb(c.dc());
    ASSERT_TRUE(Ellipse(c.dc(), 1, 1, 1 + size, 1 + size));
    const std::vector<std::string> p = c.Picture(kKey);
    SCOPED_TRACE(size);
    for (int i = 0; i < size + 2; ++i) {
      // Nothing outside the box, the right and bottom edges outside.
      EXPECT_EQ(p[0][i], '.');
      EXPECT_EQ(p[i][0], '.');
      EXPECT_EQ(p[size + 1][i], '.');
      EXPECT_EQ(p[i][size + 1], '.');
    }
    // The outline reaches the box's first and last rows and columns in the
    // middle, not its corners; the inside is the brush; the picture is
    // symmetric.
    const int mid = 1 + size / 2;
    EXPECT_EQ(p[1][mid], '#');
    EXPECT_EQ(p[size][mid], '#');
    EXPECT_EQ(p[mid][1], '#');
    EXPECT_EQ(p[mid][size], '#');
    EXPECT_EQ(p[1][1], '.');
    EXPECT_EQ(p[size][size], '.');
    EXPECT_EQ(p[mid][mid], 'r');
    for (int y = 1; y <= size; ++y)
      for (int x = 1; x <= size; ++x) {
        EXPECT_EQ(p[y][x], p[size + 1 - y][x]) << x << "," << y;
        EXPECT_EQ(p[y][x], p[y][size + 1 - x]) << x << "," << y;
        EXPECT_EQ(p[y][x], p[x][y]) << x << "," << y;
      }
  }
  // A wider pen makes the outline wider.
  Canvas thin(20, 20), wide(20, 20);
  {
    PenAndBrush a(thin.dc(), 1), b(wide.dc(), 3);
    Ellipse(thin.dc(), 0, 0, 20, 20);
    Ellipse(wide.dc(), 0, 0, 20, 20);
  }
  EXPECT_EQ(thin.At(1, 10), kRed);
  EXPECT_EQ(wide.At(2, 10), kBlack);
  EXPECT_EQ(wide.At(3, 10), kRed);
}

TEST(GdiShapesTest, RoundRectWithoutCornersIsTheRectangle) {
  Canvas a(8, 6), b(8, 6);
  PenAndBrush pa(a.dc()), pbb(b.dc());
  ASSERT_TRUE(RoundRect(a.dc(), 1, 1, 7, 5, 0, 0));
  ASSERT_TRUE(Rectangle(b.dc(), 1, 1, 7, 5));
  EXPECT_EQ(b.Picture(kKey), a.Picture(kKey));
  const std::vector<std::string> expected = {
      "........", ".######.", ".#rrrr#.", ".#rrrr#.", ".######.", "........",
  };
  EXPECT_EQ(a.Picture(kKey), expected);
  // Rounded corners leave the box's corner pixels.
  Canvas r(12, 12);
  PenAndBrush pr(r.dc());
  ASSERT_TRUE(RoundRect(r.dc(), 0, 0, 12, 12, 6, 6));
  EXPECT_EQ(r.At(0, 0), kWhite);
  EXPECT_EQ(r.At(11, 11), kWhite);
  EXPECT_EQ(r.At(6, 0), kBlack);
  EXPECT_EQ(r.At(0, 6), kBlack);
  EXPECT_EQ(r.At(6, 6), kRed);
}

// A rounded shape depends on its box, its corners and its pen alone: moved,
// it is the same pixels moved, whatever shapes were drawn before it. Each
// case differs from one before it in one thing (its place, a side, a
// corner, its pen); the list is drawn twice over at the same places, and
// each time also at a place no other drawing takes.
TEST(GdiShapesTest, RoundShapesDrawnAgainAreTheirOwnPixelsWherever) {
  struct Case {
    RECT box;
    int cw, ch;  // RoundRect's corner width and height; 0: an ellipse
    int pen;     // 0: the null pen
  };
  const Case cases[] = {
      {{0, 0, 13, 13}, 0, 0, 1},   {{0, 1, 13, 14}, 0, 0, 1},  {{0, 0, 14, 13}, 0, 0, 1},
      {{0, 0, 13, 13}, 0, 0, 3},   {{0, 0, 13, 13}, 0, 0, 0},  {{4, 4, 9, 9}, 0, 0, 1},
      {{0, 0, 13, 13}, 6, 6, 1},   {{0, 1, 13, 13}, 6, 6, 1},  {{1, 0, 13, 13}, 6, 6, 1},
      {{0, 0, 13, 12}, 6, 6, 1},   {{0, 0, 12, 13}, 6, 6, 1},  {{0, 0, 13, 13}, 8, 6, 1},
      {{0, 0, 13, 13}, 6, 8, 1},   {{0, 0, 13, 13}, 6, 6, 2},  {{2, 3, 30, 20}, 10, 10, 1},
      {{2, 3, 30, 20}, 0, 0, 2},
  };
  constexpr int kSide = 64;
  int unique = 0;
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "box " << c.box.left << "," << c.box.top << "," << c.box.right << ","
                                      << c.box.bottom << " corner " << c.cw << "x" << c.ch << " pen " << c.pen
                                      << " round " << round);
      const int dx = 1 + unique, dy = 2 + unique;
      ++unique;
      Canvas here(kSide, kSide), moved(kSide, kSide);
      for (int i = 0; i < 2; ++i) {
        Canvas& canvas = i == 0 ? here : moved;
        const int ox = i == 0 ? 0 : dx, oy = i == 0 ? 0 : dy;
        PenAndBrush tools(canvas.dc(), std::max(c.pen, 1));
        if (c.pen == 0) SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
        const RECT& b = c.box;
        if (c.cw == 0)
          ASSERT_TRUE(Ellipse(canvas.dc(), b.left + ox, b.top + oy, b.right + ox, b.bottom + oy));
        else
          ASSERT_TRUE(RoundRect(canvas.dc(), b.left + ox, b.top + oy, b.right + ox, b.bottom + oy, c.cw, c.ch));
      }
      if (c.pen > 0) {
        // The pen's pixels touch each side of the box, and a pen of width w
        // is w pixels thick where the outline runs straight down.
        const RECT ink = here.Ink();
        EXPECT_EQ(ink.left, c.box.left);
        EXPECT_EQ(ink.top, c.box.top);
        EXPECT_EQ(ink.right, c.box.right - 1);
        EXPECT_EQ(ink.bottom, c.box.bottom - 1);
        const int middle = (c.box.top + c.box.bottom) / 2;
        for (int x = c.box.left; x < c.box.left + c.pen; ++x) EXPECT_EQ(here.At(x, middle), kBlack) << x;
        EXPECT_EQ(here.At(c.box.left + c.pen, middle), kRed);
      }
      int differing = 0;
      for (int y = 0; y + dy < kSide; ++y)
        for (int x = 0; x + dx < kSide; ++x) differing += here.At(x, y) != moved.At(x + dx, y + dy);
      EXPECT_EQ(differing, 0);
      EXPECT_EQ(here.Count(kBlack), moved.Count(kBlack));
      EXPECT_EQ(here.Count(kRed), moved.Count(kRed));
    }
}

TEST(GdiShapesTest, PolygonFillsByTheFillModeAndOutlinesThroughItsVertices) {
  // A square: the outline passes through the vertices' pixels.
  Canvas sq(7, 7);
  {
    PenAndBrush pb(sq.dc());
    const POINT square[4] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    ASSERT_TRUE(Polygon(sq.dc(), square, 4));
  }
  const std::vector<std::string> expected = {
      ".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#rrr#.", ".#####.", ".......",
  };
  EXPECT_EQ(sq.Picture(kKey), expected);
  // A five-pointed star drawn in one stroke: its centre is inside once more
  // than its points, so ALTERNATE leaves it, WINDING fills it.
  const POINT star[5] = {{20, 2}, {31, 37}, {2, 15}, {38, 15}, {9, 37}};
  struct Case {
    int mode;
    COLORREF centre;
  };
  for (const Case& c : {Case{ALTERNATE, kWhite}, Case{WINDING, kRed}}) {
    Canvas canvas(40, 40);
    PenAndBrush pb(canvas.dc());
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    EXPECT_EQ(SetPolyFillMode(canvas.dc(), c.mode), ALTERNATE);
    ASSERT_TRUE(Polygon(canvas.dc(), star, 5));
    EXPECT_EQ(canvas.At(20, 20), c.centre) << c.mode;
    EXPECT_EQ(canvas.At(20, 8), kRed) << c.mode;  // a point of the star
    SelectObject(canvas.dc(), pb.pen_);
  }
}

TEST(GdiShapesTest, PolylineLeavesItsLastPointOut) {
  Canvas c(6, 5);
  PenAndBrush pb(c.dc());
  const POINT pts[3] = {{0, 0}, {4, 0}, {4, 3}};
  ASSERT_TRUE(Polyline(c.dc(), pts, 3));
  const std::vector<std::string> expected = {"#####.", "....#.", "....#.", "......", "......"};
  EXPECT_EQ(c.Picture(kKey), expected);
  // The current position is neither used nor moved.
  POINT at{};
  GetCurrentPositionEx(c.dc(), &at);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  // A diagonal is one pixel per step.
  Canvas d(5, 5);
  PenAndBrush pd(d.dc());
  const POINT diag[2] = {{0, 0}, {4, 4}};
  ASSERT_TRUE(Polyline(d.dc(), diag, 2));
  EXPECT_EQ(d.Picture(kKey), (std::vector<std::string>{"#....", ".#...", "..#..", "...#.", "....."}));
}

// A line whose ends lie far outside the bitmap draws the pixels of its part
// inside, as the same line with near ends does.
TEST(GdiShapesTest, PolylineWithFarEndsDrawsItsPartInside) {
  const struct {
    POINT far[2];
    POINT near[2];
  } cases[] = {
      {{{-2000000000, 2}, {2000000000, 2}}, {{-3, 2}, {9, 2}}},          // across a row
      {{{3, 2000000000}, {3, -2000000000}}, {{3, 9}, {3, -3}}},          // across a column, upwards
      {{{-1000000, -1000000}, {1000000, 1000000}}, {{-3, -3}, {9, 9}}},  // the diagonal
      {{{1000000, -999998}, {-1000000, 1000002}}, {{5, -3}, {-3, 5}}},    // the other diagonal
      {{{-40000000, 0}, {40000002, 2}}, {{-4, 1}, {10, 1}}},             // nearly flat: its middle row
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.far[0].x);
    Canvas far(6, 5), near(6, 5);
    PenAndBrush pf(far.dc()), pn(near.dc());
    ASSERT_TRUE(Polyline(far.dc(), k.far, 2));
    ASSERT_TRUE(Polyline(near.dc(), k.near, 2));
    EXPECT_EQ(far.Picture(kKey), near.Picture(kKey));
    EXPECT_NE(far.Picture(kKey), Canvas(6, 5).Picture(kKey));
  }
  // A far line that passes the bitmap by draws nothing.
  Canvas c(6, 5);
  PenAndBrush pb(c.dc());
  const POINT by[2] = {{-2000000000, -10}, {2000000000, -10}};
  ASSERT_TRUE(Polyline(c.dc(), by, 2));
  EXPECT_EQ(c.Picture(kKey), Canvas(6, 5).Picture(kKey));
}

// Windows 10's classic colours of the 3-D parts.
constexpr COLORREF kLight = RGB(227, 227, 227), kDark = RGB(105, 105, 105), kShadow = RGB(160, 160, 160),
                   kHilight = RGB(255, 255, 255), kFace = RGB(240, 240, 240);

TEST(GdiShapesTest, DrawEdgeDrawsTheClassicBorders) {
  const std::vector<std::pair<COLORREF, char>> key = {
      {kLight, 'L'}, {kDark, 'D'}, {kShadow, 'S'}, {kHilight, 'H'}, {kFace, 'F'}, {kRed, 'r'}, {kBlack, '#'}};
  struct Case {
    UINT edge, flags;
    std::vector<std::string> picture;
    RECT after;
  };
  const Case cases[] = {
      {EDGE_RAISED, BF_RECT, {"LLLLD", "LHHSD", "LHrSD", "LSSSD", "DDDDD"}, {0, 0, 5, 5}},
      {EDGE_SUNKEN, BF_RECT | BF_ADJUST, {"SSSSH", "SDDLH", "SDrLH", "SLLLH", "HHHHH"}, {2, 2, 3, 3}},
      {EDGE_ETCHED, BF_RECT | BF_MIDDLE, {"SSSSH", "SHHSH", "SHFSH", "SSSSH", "HHHHH"}, {0, 0, 5, 5}},
      {EDGE_BUMP, BF_RECT, {"LLLLD", "LDDLD", "LDrLD", "LLLLD", "DDDDD"}, {0, 0, 5, 5}},
      {EDGE_RAISED, BF_RECT | BF_SOFT, {"HHHHD", "HLLSD", "HLrSD", "HSSSD", "DDDDD"}, {0, 0, 5, 5}},
      {EDGE_SUNKEN, BF_RECT | BF_FLAT, {"SSSSS", "SFFFS", "SFrFS", "SFFFS", "SSSSS"}, {0, 0, 5, 5}},
      {EDGE_RAISED, BF_LEFT | BF_TOP | BF_ADJUST, {"LLLLL", "LHHHH", "LHrrr", "LHrrr", "LHrrr"}, {2, 2, 5, 5}},
      {EDGE_RAISED, BF_BOTTOM, {"rrrrr", "rrrrr", "rrrrr", "SSSSS", "DDDDD"}, {0, 0, 5, 5}},
  };
  HBRUSH red = CreateSolidBrush(kRed);
  for (const Case& c : cases) {
    Canvas canvas(5, 5);
    RECT all{0, 0, 5, 5};
    FillRect(canvas.dc(), &all, red);
    RECT rc = all;
    ASSERT_TRUE(DrawEdge(canvas.dc(), &rc, c.edge, c.flags));
    EXPECT_EQ(canvas.Picture(key), c.picture) << c.edge << " " << std::hex << c.flags;
    EXPECT_EQ(rc.left, c.after.left);
    EXPECT_EQ(rc.top, c.after.top);
    EXPECT_EQ(rc.right, c.after.right);
    EXPECT_EQ(rc.bottom, c.after.bottom);
  }
  DeleteObject(red);
}

TEST(GdiShapesTest, FocusRectInvertsEveryOtherFramePixelAndTwiceUndoes) {
  Canvas c(5, 4);
  const RECT rc{0, 0, 5, 4};
  ASSERT_TRUE(DrawFocusRect(c.dc(), &rc));
  EXPECT_EQ(c.Picture(kKey), (std::vector<std::string>{"#.#.#", ".....", "#...#", ".#.#."}));
  ASSERT_TRUE(DrawFocusRect(c.dc(), &rc));
  EXPECT_EQ(c.Picture(kKey), (std::vector<std::string>{".....", ".....", ".....", "....."}));
}

// The layout and the graphics mode are part of the saved state: a mirrored
// DC drawn after RestoreDC is mirrored again.
TEST(GdiShapesTest, RestoreDcBringsBackTheLayoutAndTheGraphicsMode) {
  Canvas c(4, 1);
  HDC dc = c.dc();
  ASSERT_EQ(SetLayout(dc, LAYOUT_RTL), 0u);
  ASSERT_EQ(SaveDC(dc), 1);
  ASSERT_NE(SetGraphicsMode(dc, GM_ADVANCED), 0);
  ASSERT_EQ(SetLayout(dc, 0), static_cast<DWORD>(LAYOUT_RTL));
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetLayout(dc), static_cast<DWORD>(LAYOUT_RTL));
  EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT first{0, 0, 1, 1};
  ASSERT_TRUE(FillRect(dc, &first, red));
  EXPECT_EQ(c.Picture(kKey), std::vector<std::string>{"...r"}) << "logical x 0 is the right-hand pixel";
  DeleteObject(red);
}

TEST(GdiShapesTest, SaveDcAndRestoreDcByAbsoluteAndRelativeLevels) {
  Canvas c(2, 2);
  HDC dc = c.dc();
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ original = GetCurrentObject(dc, OBJ_BRUSH);
  SetTextColor(dc, RGB(1, 1, 1));
  EXPECT_EQ(SaveDC(dc), 1);
  SelectObject(dc, red);
  SetTextColor(dc, RGB(2, 2, 2));
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(3, 3, 3));
  SetStretchBltMode(dc, HALFTONE);
  EXPECT_EQ(SaveDC(dc), 3);
  SetTextColor(dc, RGB(4, 4, 4));
  // -1 is the latest save.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(3, 3, 3));
  EXPECT_EQ(GetStretchBltMode(dc), HALFTONE);
  // Level 3 went with it; -2 is now level 1.
  EXPECT_FALSE(RestoreDC(dc, 3));
  EXPECT_FALSE(RestoreDC(dc, -3));
  EXPECT_FALSE(RestoreDC(dc, 0));
  EXPECT_TRUE(RestoreDC(dc, -2));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), original);
  EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
  EXPECT_FALSE(RestoreDC(dc, 1));
  // A positive level restores it and drops those above.
  SaveDC(dc);
  SetTextColor(dc, RGB(5, 5, 5));
  SaveDC(dc);
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_FALSE(RestoreDC(dc, -1));
  DeleteObject(red);
}

}  // namespace
