// Object frames: the turned corners and bounding box, the aligns, the moves
// and the base scale of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "editor_fixture.h"
#include "imageedit/draw_kit.h"
#include "imageedit/frame.h"
#include "imageedit/zoom.h"
#include "platform/settings.h"

namespace {

// Writes the edges first and turns last, because the tests read Corners, the Bounds fields and the
// pivot straight after this helper without calling Update.
CPEFrame Frame(double l, double t, double r, double b, int angle = 0) {
  CPEFrame f;
  f.Left = l;
  f.Top = t;
  f.Right = r;
  f.Bottom = b;
  f.SetAngle(angle);
  return f;
}

// The turned corners come out of sines and cosines, so they are compared within 1e-9 and not for
// equality.
void ExpectNear(const CPEPointD& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// Holds one toolkit instance through each test, since CanRotate decides whether a frame takes an
// angle at all. It is made after the base set-up and released before the base tear-down, which
// frees the editor library.
class FrameTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    kit_.emplace();
  }
  void TearDown() override {
    kit_.reset();
    EditorTest::TearDown();
  }
  std::optional<CCPEDrawKit> kit_;
};

TEST_F(FrameTest, CornersAndBoundsOfATurnedRectangle) {
  // A 100 by 50 rectangle about its centre (100, 100). The quarter turn takes an offset (x, y) to
  // (-y, x), so the top left corner at (-50, -25) lands at (25, -50), which is (125, 50). The
  // corners keep their order from there: top left, top right, bottom right, bottom left.
  CPEFrame f = Frame(50, 75, 150, 125, 90);
  ExpectNear(f.Corners[0], 125, 50);
  ExpectNear(f.Corners[1], 125, 150);
  ExpectNear(f.Corners[2], 75, 150);
  ExpectNear(f.Corners[3], 75, 50);
  EXPECT_NEAR(f.BoundsLeft, 75, 1e-9);
  EXPECT_NEAR(f.BoundsTop, 50, 1e-9);
  EXPECT_NEAR(f.BoundsRight, 125, 1e-9);
  EXPECT_NEAR(f.BoundsBottom, 150, 1e-9);
}

TEST_F(FrameTest, AnglesReduceWithTheirSign) {
  // The remainder keeps its sign: -370 becomes -10, which is the same turn as 350, and 360 becomes
  // 0.
  const CPEFrame minus = Frame(0, 0, 100, 40, -370);
  const CPEFrame plus = Frame(0, 0, 100, 40, 350);
  const CPEFrame whole = Frame(0, 0, 100, 40, 360);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(minus.Corners[i].x, plus.Corners[i].x, 1e-9) << i;
    EXPECT_NEAR(minus.Corners[i].y, plus.Corners[i].y, 1e-9) << i;
  }
  ExpectNear(whole.Corners[0], 0, 0);
  ExpectNear(whole.Corners[2], 100, 40);
  EXPECT_EQ(minus.Angle, -370);  // the stored angle keeps its value
}

TEST_F(FrameTest, NormalizeAndHits) {
  CPEFrame f = Frame(100, 50, 20, 10);
  EXPECT_DOUBLE_EQ(f.Width(), 80);
  EXPECT_DOUBLE_EQ(f.Height(), 40);
  EXPECT_FALSE(f.HitFrame(POINT{50, 30}));  // an unnormalised rectangle holds nothing
  const double px = f.PivotX, py = f.PivotY;
  f.Normalize();
  EXPECT_EQ(f.Left, 20);
  EXPECT_EQ(f.Right, 100);
  EXPECT_EQ(f.Top, 10);
  EXPECT_EQ(f.Bottom, 50);
  EXPECT_EQ(f.PivotX, px);
  EXPECT_EQ(f.PivotY, py);
  EXPECT_TRUE(f.HitFrame(POINT{50, 30}));
  EXPECT_TRUE(f.HitFrame(POINT{20, 10}));   // left and top edges inside
  EXPECT_FALSE(f.HitFrame(POINT{100, 30})); // right edge outside
  EXPECT_FALSE(f.HitFrame(POINT{50, 50}));  // bottom edge outside
}

TEST_F(FrameTest, IntegerRectanglesTruncate) {
  CPEFrame f = Frame(-0.7, 1.9, 10.5, 20.99);
  // The cast goes toward zero: -0.7 gives 0 where a floor would give -1, and 20.99 gives 20 where
  // rounding would give 21.
  const RECT& r = f.GetFrameRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 20);
}

TEST_F(FrameTest, AlignsMoveTheBoundingBox) {
  struct Row {
    void (CPEFrame::*align)(double);
    double at;
    double CPEFrame::*edge;
    double centreOffset;  // 0: the edge, 0.5: the centre of the box
  };
  const Row rows[] = {
      {&CPEFrame::AlignLeft, 200, &CPEFrame::BoundsLeft, 0},
      {&CPEFrame::AlignRight, 200, &CPEFrame::BoundsRight, 0},
      {&CPEFrame::AlignTop, 300, &CPEFrame::BoundsTop, 0},
      {&CPEFrame::AlignBottom, 300, &CPEFrame::BoundsBottom, 0},
  };
  for (const Row& row : rows) {
    // The 30 degree turn makes the box differ from the rectangle: it is about 111.6 wide around
    // the centre 60, so BoundsLeft is about 4.2 while Left is 10. AlignLeft(200) therefore has to
    // shift Left by about 195.8, not by 190.
    CPEFrame f = Frame(10, 20, 110, 70, 30);
    const double w = f.BoundsWidth(), h = f.BoundsHeight();
    (f.*row.align)(row.at);
    EXPECT_NEAR(f.*row.edge, row.at, 1e-9);
    EXPECT_NEAR(f.BoundsWidth(), w, 1e-9);
    EXPECT_NEAR(f.BoundsHeight(), h, 1e-9);
    EXPECT_NEAR(f.Width(), 100, 1e-9);
    EXPECT_LE(f.Left, f.Right);
    EXPECT_NEAR(f.PivotX, (f.Left + f.Right) / 2, 1e-9);
  }
  CPEFrame c = Frame(10, 20, 110, 70, 30);
  c.AlignCenter(500);
  EXPECT_NEAR((c.BoundsLeft + c.BoundsRight) / 2, 500, 1e-9);
  c.AlignMiddle(400);
  EXPECT_NEAR((c.BoundsTop + c.BoundsBottom) / 2, 400, 1e-9);
}

TEST_F(FrameTest, OffsetMovesThePivotOthersKeepIt) {
  CPEFrame f = Frame(0, 0, 100, 50);
  f.PivotX = 7;
  f.PivotY = 9;
  f.Inflate(5);
  EXPECT_EQ(f.PivotX, 7);
  f.Deflate(5);
  EXPECT_EQ(f.PivotY, 9);
  // Offset puts the pivot at the centre of the moved rectangle, (10 + 110) / 2 = 60, and does not
  // carry the odd 7 along to 17.
  f.Offset(10, 20);
  EXPECT_DOUBLE_EQ(f.PivotX, 60);
  EXPECT_DOUBLE_EQ(f.PivotY, 45);
  f.Scale(2);
  EXPECT_DOUBLE_EQ(f.Right, 220);
  EXPECT_DOUBLE_EQ(f.PivotX, 120);
  // Recenter keeps the turned shape in place with its centre as pivot.
  CPEFrame r = Frame(0, 0, 100, 50, 90);
  // With the pivot at the corner, the turned box spans -50 to 0 across and 0 to 100 down. Fields
  // written directly reach the corners and bounds only through Update.
  r.PivotX = 0;
  r.PivotY = 0;
  r.Update();
  const double bl = r.BoundsLeft, bt = r.BoundsTop;
  r.Recenter();
  EXPECT_NEAR(r.BoundsLeft, bl, 1e-9);
  EXPECT_NEAR(r.BoundsTop, bt, 1e-9);
  EXPECT_NEAR(r.Width(), 100, 1e-9);
}

TEST_F(FrameTest, WithoutWorldTransformsTheAngleStaysZero) {
  // The toolkit reads the system version when its first instance is made.
  kit_.reset();  // the next instance is the first again
  {
    // The setting must be in place before the instance below is built. Leaving the block destroys
    // that instance first and the setting after it, so the next one made reads the usual version
    // again.
    zv::settings::ScopedSetting old("OsVersion", "4.0.1381");
    CCPEDrawKit fresh;
    EXPECT_FALSE(CCPEDrawKit::CanRotate());
    CPEFrame f = Frame(0, 0, 100, 50, 45);
    EXPECT_EQ(f.Angle, 0);
    ExpectNear(f.Corners[0], 0, 0);
    ExpectNear(f.Corners[2], 100, 50);
    // Written past SetAngle on purpose: SetRect has to clear an angle that got into the field
    // another way.
    f.Angle = 30;
    f.SetRect(RECT{0, 0, 10, 10});
    EXPECT_EQ(f.Angle, 0);
  }
  kit_.emplace();
  EXPECT_TRUE(CCPEDrawKit::CanRotate());
}

TEST_F(FrameTest, BaseScaleOfTheScreen) {
  CCPEZoomInf zoom;
  // 508 mm are 20 inches, so the screen has 96 pixels an inch, and 96 / 600 = 0.16.
  CCPEZoomInf::SetBase(&zoom, 600);  // 1920 pixels over 508 mm
  EXPECT_NEAR(zoom.BaseFactor, 0.16, 1e-12);
  EXPECT_EQ(zoom.Resolution, 600);
  CCPEZoomInf::SetBase(&zoom, 0);
  EXPECT_NEAR(zoom.BaseFactor, 0.16, 1e-12);  // no division by 0
}

}  // namespace
