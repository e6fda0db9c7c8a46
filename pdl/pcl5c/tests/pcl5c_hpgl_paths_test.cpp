// HP-GL/2 path and shape drawing of the colour PCL5 emitter on path data:
// the decoder's listing of each path and the page it draws. Expected values
// from the HP-GL/2 command forms at 600 dpi (f = 1016 / 600 = 1.693333).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pcl5_draw_rig.h"

namespace {

using pcl5::Point;
using pcl5draw::Inked;

// Path data: records of flags, count and points.
struct PathData {
  std::vector<BYTE> bytes;
  // Appends one record: 4 bytes of flags, 4 bytes of point count, then 8 bytes per point. It
  // returns the object itself, so calls chain into a path of several records.
  PathData& Add(DWORD flags, std::vector<Point> points) {
    const DWORD n = static_cast<DWORD>(points.size());
    const size_t at = bytes.size();
    // The old size is kept as an offset, not a pointer, because resize may move the buffer.
    bytes.resize(at + 8 + points.size() * 8);
    std::memcpy(&bytes[at], &flags, 4);
    std::memcpy(&bytes[at + 4], &n, 4);
    // With no points there is nothing past the header, so indexing at + 8 would run off the end of
    // the vector.
    if (n) std::memcpy(&bytes[at + 8], points.data(), points.size() * 8);
    return *this;
  }
};

constexpr DWORD kMove = 0x10, kBezier = 0x04, kClose = 0x80, kLast = 0x100;
constexpr DWORD kEllipse = 0x08, kPie = 0x8000, kArc = 0x2000, kChord = 0x4000;

// Expected only in the first listing after Open; later steps are already in HP-GL/2 and must not
// repeat it.
const std::string kHpgl = "ESC%1B enter HP-GL/2\n";
// One pixel is 1.693333 plotter units, and the y factor is negative because page y grows
// downwards. A 200 x 100 ellipse draws a circle of radius 100 with y at 1.693333 * 50 / 100 =
// 0.846667, so this scale has to be put back afterwards.
const std::string kRestore = "SC0,1.693333,0,-1.693333,2\n";

class Pcl5cHpglPaths : public pcl5draw::DrawFixture {
 public:
  std::string Fill(const PathData& p, WORD wFillWedge = 1) {
    return Step([&] { pdl.FillPathData(p.bytes.data(), p.bytes.size(), 0, wFillWedge); });
  }
  std::string Stroke(const PathData& p, WORD wEdgeWedge = 1) {
    // The wedge switch is the third argument here but the fourth in FillPathData; the fixed 0
    // takes the other place.
    return Step([&] { pdl.StrokePathData(p.bytes.data(), p.bytes.size(), wEdgeWedge, 0); });
  }
};

PathData Ellipse(INT x0, INT y0, INT x1, INT y1) { return PathData().Add(kEllipse | kLast, {{x0, y0}, {x1, y1}}); }
// The first two points are the corners of the box and the next two the radial points. For the box
// 0,0 to 100,100, the points (100,50) and (50,0) lie east and north of the centre, which gives
// start -90 and sweep 90 with y downwards.
PathData Shape(DWORD kind, std::vector<Point> five) { return PathData().Add(kind | kLast, std::move(five)); }

TEST_F(Pcl5cHpglPaths, ListedShapes) {
  struct Case {
    const char* name;
    std::function<std::string(Pcl5cHpglPaths&)> run;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"circle stroked: no scaling",
       [](Pcl5cHpglPaths& t) { return t.Stroke(Ellipse(0, 0, 100, 100)); },
       kHpgl + "PE <=50,50\nPM\nCI50\nPM1\nPM2\nEP\n"},
      {"ellipse twice as wide: y stretched around the circle",
       [](Pcl5cHpglPaths& t) { return t.Stroke(Ellipse(0, 0, 200, 100)); },
       kHpgl + "PE <=100,50\nSC0,1.693333,0,-0.846667,2\nPM\nCI100\nPM1\nPM2\n" + kRestore + "EP\n"},
      {"stroke after fill of the same ellipse: only EP",
       [](Pcl5cHpglPaths& t) {
         // The fill runs in its own statement because the operands of + may be evaluated in either
         // order, and the stroke must find the ellipse already defined.
         std::string s = t.Fill(Ellipse(0, 0, 100, 100));
         return s + "|" + t.Stroke(Ellipse(0, 0, 100, 100));
       },
       kHpgl + "PE <=50,50\nPM\nCI50\nPM1\nPM2\n|EP\n"},
      {"quarter pie filled",
       [](Pcl5cHpglPaths& t) { return t.Fill(Shape(kPie, {{0, 0}, {100, 100}, {100, 50}, {50, 0}, {0, 0}})); },
       kHpgl + "PE <=50,50\nWG50,-90,90\n"},
      {"quarter pie edged",
       [](Pcl5cHpglPaths& t) { return t.Stroke(Shape(kPie, {{0, 0}, {100, 100}, {100, 50}, {50, 0}, {0, 0}})); },
       kHpgl + "PE <=50,50\nEW50,-90,90\n"},
      {"pie with one radial point twice: the full sweep",
       [](Pcl5cHpglPaths& t) { return t.Fill(Shape(kPie, {{0, 0}, {100, 100}, {100, 50}, {100, 50}, {0, 0}})); },
       kHpgl + "PE <=50,50\nWG50,0,360\n"},
      {"two figures filled, the first closed",
       [](Pcl5cHpglPaths& t) {
         PathData p;
         p.Add(kMove | kClose, {{0, 0}, {100, 0}, {100, 100}}).Add(kMove | kLast, {{200, 0}, {300, 0}, {300, 100}});
         return t.Fill(p);
       },
       // PM0 goes out as PM; after PM1 the pen is back at the figure start.
       kHpgl + "PE <=0,0\nPM\nPE 100,0 0,100\nPM1\nPE <200,0 100,0 0,100\nPM2\n"},
      {"Bezier record of 7 points after its move: no BZ",
       [](Pcl5cHpglPaths& t) {
         PathData p;
         // The first of the 8 points is the move, leaving 7, which is not a multiple of three; no
         // curve is drawn, not even from the first six.
         p.Add(kMove | kBezier | kLast, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
         return t.Stroke(p);
       },
       kHpgl + "PE <=0,0\nPD\nPE <0,0\n"},
      {"Bezier record of 6 points after its move: two curves",
       [](Pcl5cHpglPaths& t) {
         PathData p;
         // Six points after the move make two triples, each two control points and an end point,
         // written as absolute coordinates.
         p.Add(kMove | kBezier | kLast, {{0, 0}, {10, 0}, {20, 10}, {20, 20}, {20, 30}, {10, 40}, {0, 40}});
         return t.Stroke(p);
       },
       kHpgl + "PE <=0,0\nPD\nBZ10,0,20,10,20,20\nBZ20,30,10,40,0,40\nPE <0,0\n"},
      {"one polyline filled twice: the second definition writes nothing",
       [](Pcl5cHpglPaths& t) {
         PathData p;
         p.Add(kMove | kClose | kLast, {{0, 0}, {100, 0}, {100, 100}});
         // This listing is dropped on purpose; the expected empty string is that of the second
         // fill alone.
         t.Fill(p);
         return t.Fill(p);
       },
       ""},
      {"a box of no height draws nothing, not even EP",
       [](Pcl5cHpglPaths& t) { return t.Stroke(Ellipse(0, 0, 100, 0)); }, ""},
      {"a pie box of no width draws nothing",
       [](Pcl5cHpglPaths& t) { return t.Fill(Shape(kPie, {{0, 0}, {0, 100}, {0, 50}, {0, 0}, {0, 0}})); }, ""},
      {"a chord without the end flag draws nothing, and no EP",
       [](Pcl5cHpglPaths& t) {
         // Built by hand because Shape would add kLast.
         return t.Stroke(PathData().Add(kChord, {{0, 0}, {100, 100}, {100, 50}, {50, 0}, {0, 0}}));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh document: the expected strings begin with the HP-GL/2 entry, and a
    // figure still cached from the case before could suppress output.
    CDocJobReset();
    Open();
    EXPECT_EQ(c.run(*this), c.expected);
  }
}

TEST_F(Pcl5cHpglPaths, ChainWithoutEndFlagEndsAtTheData) {
  Open();
  PathData p;
  p.Add(kMove, {{0, 0}, {100, 0}}).Add(0, {{100, 100}});
  // A record that claims more points than the data holds is not read.
  PathData cut = p;
  cut.Add(0, {{5, 5}});
  // Times 8 bytes a point this is 2^32, which wraps to 0 in 32 bits, so a size check done in 32
  // bits would let the record through.
  const DWORD huge = 0x20000000;
  // The last record is 16 bytes long, flags, count and one point, so its count starts 12 bytes
  // before the end.
  std::memcpy(&cut.bytes[cut.bytes.size() - 12], &huge, 4);
  EXPECT_EQ(Stroke(p), kHpgl + "PE <=0,0 100,0 0,100 <0,0\n");
  // The pen was left at 100,100, so the relative move -100,-100 returns it to the start. The rest
  // matches the uncut path, which shows that the bad record added no point.
  EXPECT_EQ(Stroke(cut), "PE <-100,-100 100,0 0,100 <0,0\n");
  EXPECT_EQ(Fill(p), "PE <-100,-100\nPM\nPE 100,0 0,100\nPM2\n");
}

TEST_F(Pcl5cHpglPaths, PageStartEmptiesTheSubpathCache) {
  Open();
  EXPECT_NE(Fill(Ellipse(0, 0, 100, 100)), "");
  EXPECT_EQ(Fill(Ellipse(0, 0, 100, 100)), "");
  pdl.EmitEndPage(1, 0);
  pdl.EmitStartPage(1, pcl5doc::Page(2));
  // Checked before the next fill, which would set the count again.
  EXPECT_EQ(pdl.m_nLastSubpathCount, 0);
  EXPECT_NE(Fill(Ellipse(0, 0, 100, 100)), "") << "the new page defines the ellipse again";
}

TEST_F(Pcl5cHpglPaths, ShapesOnThePage) {
  Open();
  CPcl5cPrinter& w = pdl.Printer();
  Fill(Ellipse(100, 100, 200, 200));
  // Filling an ellipse or polyline only defines the polygon, so it needs this call to be inked.
  // The pie below needs none, since its WG command fills by itself.
  w.FillPolygon(0);
  Fill(Shape(kPie, {{400, 100}, {500, 200}, {500, 150}, {450, 100}, {0, 0}}));
  PathData tri;
  tri.Add(kMove | kClose | kLast, {{600, 100}, {700, 100}, {700, 200}});
  Fill(tri);
  w.FillPolygon(0);
  Stroke(Shape(kArc, {{800, 100}, {900, 200}, {900, 150}, {850, 100}, {0, 0}}));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto& pg = pages[0];
  // The circle: its inside, not its box's corners.
  EXPECT_TRUE(Inked(pg, 150, 150));
  // Centre 150,150 and radius 50: this point is 45 away and inside, while 105,105 is about 64
  // away, inside the box but outside the circle.
  EXPECT_TRUE(Inked(pg, 105, 150));
  EXPECT_TRUE(Inked(pg, 150, 195));
  EXPECT_FALSE(Inked(pg, 105, 105));
  EXPECT_FALSE(Inked(pg, 150, 210));
  // The pie covers the upper right quarter only.
  EXPECT_TRUE(Inked(pg, 470, 130));
  EXPECT_FALSE(Inked(pg, 430, 170));
  EXPECT_FALSE(Inked(pg, 430, 130));
  // The triangle's upper right half.
  EXPECT_TRUE(Inked(pg, 690, 120));
  // The slanted side runs from 600,100 to 700,200. At x = 610 the triangle ends at y = 110, so y =
  // 190 is well below it.
  EXPECT_FALSE(Inked(pg, 610, 190));
  // The arc from east to north: its outline, not its inside.
  EXPECT_FALSE(Inked(pg, 870, 130));
  // The centre of the arc's box; ink here would mean radial lines were drawn, as for a pie.
  EXPECT_FALSE(Inked(pg, 850, 150));
}

TEST_F(Pcl5cHpglPaths, FillAnswersWhetherThereIsAPolygonToFill) {
  Open();
  const std::vector<Point> five = {{0, 0}, {100, 100}, {100, 50}, {50, 0}, {0, 0}};
  struct Case {
    const char* name;
    PathData path;
    WORD wFill;
    INT expected;
  } cases[] = {
      {"ellipse", Ellipse(0, 0, 100, 50), 1, 1},
      {"chord", Shape(kChord, five), 1, 1},
      {"arc: drawn with the pen", Shape(kArc, five), 1, 0},
      {"pie without a wedge asked for", Shape(kPie, five), 0, 0},
      {"empty figures", PathData().Add(kMove, {}).Add(kLast, {}), 1, 0},
      {"a box of no width", Ellipse(0, 0, 0, 100), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called directly because Fill returns the listing, not the answer.
    EXPECT_EQ(pdl.FillPathData(c.path.bytes.data(), c.path.bytes.size(), 0, c.wFill), c.expected);
    // The cases share one document, so the arc runs with the chord's figure still cached; a count
    // of 0 shows that the call cleared it.
    if (!c.expected) {
      EXPECT_EQ(pdl.m_nLastSubpathCount, 0) << "nothing cached to be filled or edged again";
    }
  }
  // A pie stroked without its edge leaves nothing for the next stroke's EP.
  const PathData pie = Shape(kPie, five);
  // The first stroke only sets up the state; a figure left cached by it would show up as an EP in
  // the second.
  Stroke(pie, 0);
  EXPECT_EQ(Stroke(pie, 0).find("EP"), std::string::npos);
}

}  // namespace
