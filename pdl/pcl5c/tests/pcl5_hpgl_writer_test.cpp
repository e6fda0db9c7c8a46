// The HP-GL/2 command writer: context switches, the ";" rule, argument and
// real formats, polyline encoding with the pen tracking, the cached state
// commands and the label terminator. Expected bytes written out by hand
// from the HP-GL/2 command forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pcl5_writer_rig.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5::Point;
using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5cPrinter>;
using W = CPcl5cPrinter;

using Case = pcl5test::StreamCase<W>;

// Each case runs its lambda on a writer and compares the whole stream. The expected bytes include
// the ';' that closes the last HP-GL/2 command, although the lambdas don't end it themselves, so a
// new case must count it in.
void ExpectStreams(const std::vector<Case>& cases) { pcl5test::ExpectCaseStreams(cases, true); }

const Point kP100{100, 100};
const Point kTwo[2] = {{200, 100}, {200, 200}};

// PE numbers carry the sign in the lowest bit (2n, or 2|n| + 1 below zero) and go out in base 64,
// low digit first: 63 + digit, but 191 + digit for the last. 100 gives 200 = 3 * 64 + 8, so 63 + 8
// = 0x47 and 191 + 3 = 0xC2. -32 gives 65 = 1 * 64 + 1, so 0x40 0xC0.
TEST(Pcl5HpglWriter, PeNumbers) {
  struct PeCase {
    INT value;
    std::string bytes;
  } cases[] = {
      {0, "\xBF"},           {1, "\xC1"},           {-1, "\xC2"},          {31, "\xFD"},
      {32, "\x3F\xC0"},      {-32, "\x40\xC0"},     {100, "\x47\xC2"},     {-100, "\x48\xC2"},
      {1000, "\x4F\xDE"},    {65535, "\x7D\x7E\xDE"},
  };
  for (const PeCase& c : cases) {
    SCOPED_TRACE(c.value);
    CTestPrintJob job;
    W w(&job);
    w.WritePeNumber(c.value);
    // The number waits in the writer's buffer; without the flush the job would have no bytes to
    // compare.
    w.FlushBuffer();
    EXPECT_EQ(Show(job.output), Show(c.bytes));
  }
}

TEST(Pcl5HpglWriter, CommandsAndContexts) {
  ExpectStreams({
      {"after a PCL escape: its terminator, ESC%1B, the mnemonic", [](W& w) {
         // The X of the copies escape is held back, since a following setter of the same group
         // could turn it into a lower-case one. The change of context forces it out before ESC%1B.
         w.SetCopies(2);
         w.SelectPen(1);
       },
       "\x1B&l2X\x1B%1BSP1;"},
      {"a command without arguments takes ';'", [](W& w) {
         // IN has no argument whose end could mark the next mnemonic, so its ';' is written at
         // once.
         w.InitializeHpgl();
         w.SelectPen(1);
       },
       "\x1B%1BIN;SP1;"},
      {"commands with arguments follow each other directly", [](W& w) {
         w.SelectPen(1);
         w.SetPenWidthUnit(1);
       },
       "\x1B%1BSP1WU1;"},
      {"two PolylineTo: one PE, then ';' before SP", [](W& w) {
         // '<' marks a pen-up move and '=' an absolute point. The first point has no known
         // position to start from and needs both. The second is the difference (100, 0) inside the
         // same PE, and its '<' has to be repeated because it holds for one point only.
         w.PolylineTo(1, &kP100);
         w.PolylineTo(1, &kTwo[0]);
         w.SelectPen(2);
       },
       "\x1B%1BPE<=\x47\xC2\x47\xC2<\x47\xC2\xBF;SP2;"},
      {"the typical stroke: pen-up move, pen-down points, lift", [](W& w) {
         // The pen-down points are the differences (100, 0) and (0, 100) without '<'. Lifting the
         // pen without a point is a pen-up move by (0, 0), which keeps the PE open instead of
         // ending it for a PU.
         w.PolylineTo(1, &kP100);
         w.PenDownTo(2, kTwo);
         w.PenUpTo(0, nullptr);
       },
       "\x1B%1BPE<=\x47\xC2\x47\xC2\x47\xC2\xBF\xBF\x47\xC2<\xBF\xBF;"},
      {"pen up with no points while up writes nothing", [](W& w) {
         w.PolylineTo(1, &kP100);
         w.PenUpTo(0, nullptr);
       },
       "\x1B%1BPE<=\x47\xC2\x47\xC2;"},
      {"pen down: PD, then the first point absolute without '<'", [](W& w) {
         // With no points there is nothing to encode, so the pen goes down by a plain PD.
         // PolylineTo keeps the pen state it finds, hence no '<' afterwards.
         w.PenDownTo(0, nullptr);
         w.PolylineTo(1, &kP100);
       },
       "\x1B%1BPD;PE=\x47\xC2\x47\xC2;"},
      {"a negative position: the next point absolute again", [](W& w) {
         // -5 gives 11 and so 0xCA, 10 gives 20 and so 0xD3. The position is known here, yet a
         // difference is not taken from a negative one.
         const Point neg{-5, 10};
         w.PolylineTo(1, &neg);
         w.PolylineTo(1, &kP100);
       },
       "\x1B%1BPE<=\xCA\xD3<=\x47\xC2\x47\xC2;"},
      {"a pen position past the PE range (set by PA): the next point absolute", [](W& w) {
         w.SelectPen(1);
         // PA writes its coordinates as decimal text and has no trouble with this value; only the
         // PE that follows must not use it as the base of a difference.
         w.SetCursorPosition(10, 600000000);
         w.PolylineTo(1, &kP100);
       },
       "\x1B%1BSP1PA10,600000000PE<=\x47\xC2\x47\xC2;"},
      {"relative points and PR", [](W& w) {
         // A call with no points only switches the coordinate mode: PR here, PA at the end. Inside
         // PE the relative point (1, -1) needs no mark, as a difference is what PE expects without
         // '='.
         w.PolylineRelative(0, nullptr);
         const Point d{1, -1};
         w.PolylineRelative(1, &d);
         w.PolylineTo(0, nullptr);
       },
       "\x1B%1BPR;PE<\xC1\xC2;PA;"},
      {"the PCL cursor and PA in HP-GL/2 context", [](W& w) {
         // One setter serves both contexts. Before SelectPen it writes the PCL cursor escape;
         // after it, PA with x and y, although only y has changed.
         w.SetCursorPosition(10, 20);
         w.SelectPen(1);
         w.SetCursorPosition(10, 30);
       },
       "\x1B*p10x20Y\x1B%1BSP1PA10,30;"},
      {"fill type 22 twice with one pattern number writes once", [](W& w) {
         w.SetFillType(22, 5, 0);
         w.SetFillType(22, 5, 0);
       },
       "\x1B%1BFT22,5;"},
      {"option 2 counts only for hatches", [](W& w) {
         // Type 10 drops the third argument before the comparison, so 7 and then 9 count as the
         // same fill. For type 3 it is written and compared, and the change from 9 to 10 sends FT
         // again.
         w.SetFillType(10, 50, 7);
         w.SetFillType(10, 50, 9);
         w.SetFillType(3, 50, 9);
         w.SetFillType(3, 50, 10);
       },
       "\x1B%1BFT10,50FT3,50,9FT3,50,10;"},
      {"screened vectors", [](W& w) {
         // Type 0 is what the writer assumes at the start, so the first call leaves no bytes.
         // Going back to it later does write, without the 7, which type 0 doesn't use.
         w.SetScreenedVectors(0, 7);
         w.SetScreenedVectors(1, 50);
         w.SetScreenedVectors(0, 7);
       },
       "\x1B%1BSV1,50SV0;"},
      {"input window reset twice writes IW once; a window after it writes", [](W& w) {
         w.ResetInputWindow();
         w.ResetInputWindow();
         w.SetInputWindow(0, 0, 100, 200);
         w.SetInputWindow(0, 0, 100, 200);
       },
       "\x1B%1BIW;IW0,0,100,200;"},
      {"reals: whole ones as integers, others with six decimals", [](W& w) {
         w.SetScale(0.35f, 2.0f, -90.0f, -1.5f, 2);
       },
       "\x1B%1BSC0.350000,2,-90,-1.500000,2;"},
      {"merge control shares the logical-operation cache", [](W& w) {
         // The value 252 set by the PCL escape also satisfies MC, which stays silent until 136
         // comes. A separate cache for each command would send the same operation twice.
         w.SetLogicalOperation(252);
         w.SetMergeControl(252);
         w.SetMergeControl(136);
       },
       "\x1B*l252O\x1B%1BMC1,136;"},
      {"user line type", [](W& w) {
         // The count of three only tells the writer how many gaps to read; UL carries the line
         // type and the gaps themselves.
         const FLOAT gaps[3] = {1.0f, 0.5f, 2.0f};
         w.SetUserLineType(2, 3, gaps);
       },
       "\x1B%1BUL2,1,0.500000,2;"},
      {"anchor corner, IP and IR", [](W& w) {
         // IP and IR set the same two points in the printer, so an IR must make the cached IP
         // values invalid. That is why the last IP is written again with unchanged numbers.
         w.SetAnchorCorner(0, 0);
         w.SetAnchorCorner(0, 0);
         w.SetInputP1P2(1, 2, 3, 4);
         w.SetInputP1P2(1, 2, 3, 4);
         w.SetInputRelativeP1P2(0, 0, 100, 100);
         w.SetInputP1P2(1, 2, 3, 4);
       },
       "\x1B%1BAC0,0IP1,2,3,4IR0,0,100,100IP1,2,3,4;"},
      {"Bezier lists and rectangle fills", [](W& w) {
         const Point b[3] = {{1, 2}, {3, 4}, {5, 6}};
         w.BezierAbsolute(3, b);
         w.FillRectAbsolute(10, 20);
         w.FillRectRelative(-3, 4);
       },
       "\x1B%1BBZ1,2,3,4,5,6RA10,20RR-3,4;"},
      {"transparency mode cached", [](W& w) {
         w.SetTransparencyMode(0);
         w.SetTransparencyMode(0);
       },
       "\x1B%1BTR0;"},
  });
}

// The label terminator the printer has: ETX until a DT; IN (and ESC E)
// give it back.
TEST(Pcl5HpglWriter, LabelTerminatorStaysInForceUntilIN) {
  ExpectStreams({
      {"ETX after the reset: nothing", [](W& w) { w.SetLabelTerminator(3); }, ""},
      {"another one, twice", [](W& w) {
         w.SetLabelTerminator(4);
         w.SetLabelTerminator(4);
         w.SelectPen(1);
       },
       "\x1B%1BDT\x04;SP1;"},
      {"IN forgets it", [](W& w) {
         // IN puts ETX back in force, so asking for 3 afterwards writes nothing, while 4 has to be
         // sent again although it was the last DT written.
         w.SetLabelTerminator(4);
         w.InitializeHpgl();
         w.SetLabelTerminator(3);
         w.SetLabelTerminator(4);
       },
       "\x1B%1BDT\x04;IN;DT\x04;"},
  });
}

TEST(Pcl5HpglWriter, PenTrackingThroughPolylines) {
  Rig rig;
  rig.w.PolylineTo(1, &kP100);
  EXPECT_EQ(rig.w.m_ptCurrent.x, 100);
  EXPECT_EQ(rig.w.m_bPenDown, 0);
  // Each polyline leaves the tracked position at its last point and the pen in the state it asked
  // for; later differences are computed from these two fields.
  rig.w.PenDownTo(2, kTwo);
  EXPECT_EQ(rig.w.m_ptCurrent.y, 200);
  EXPECT_EQ(rig.w.m_bPenDown, 1);
  rig.w.PolylineRelative(0, nullptr);
  const Point d[2] = {{5, 5}, {-10, 0}};
  // Relative points add up: x is 200 + 5 - 10 = 195 and y is 200 + 5 + 0 = 205.
  rig.w.PolylineRelative(2, d);
  EXPECT_EQ(rig.w.m_ptCurrent.x, 195);
  EXPECT_EQ(rig.w.m_ptCurrent.y, 205);
  const Point br[3] = {{1, 1}, {2, 2}, {3, -5}};
  // All three Bezier points are offsets from the start of the curve, not from each other, so only
  // the last one moves the pen: 195 + 3 = 198 and 205 - 5 = 200. Summing them would give 201 and
  // 203.
  rig.w.BezierRelative(3, br);
  EXPECT_EQ(rig.w.m_ptCurrent.x, 198);
  EXPECT_EQ(rig.w.m_ptCurrent.y, 200);
  // After a new window the writer no longer relies on the position it had, and the next point has
  // to go out absolute.
  rig.w.SetInputWindow(0, 0, 10, 10);
  EXPECT_EQ(rig.w.m_ptCurrent.x, pcl5::kUnset);
}

// Whatever the coordinates, every number of a PE command stays below 2^30
// and the buffer is never passed.
TEST(Pcl5HpglWriter, ExtremeCoordinatesKeepEveryPeNumberInRange) {
  const INT kMax = std::numeric_limits<INT>::max();
  // One above the lowest INT, so that the magnitude equals kMax and negating it can't overflow.
  const INT kMin = std::numeric_limits<INT>::min() + 1;
  const Point pts[6] = {{kMax, kMin}, {kMin, kMax}, {0, 0}, {kMax, kMax}, {kMin, kMin}, {1, -1}};
  Rig rig;
  rig.w.PolylineTo(6, pts);
  rig.w.PenDownTo(6, pts);
  rig.w.PolylineRelative(6, pts);
  rig.w.PenUpTo(6, pts);
  // Closes the PE, so that the last byte is the ';' checked and cut off below.
  rig.w.EndHpglCommand();
  std::string out = rig.Take();
  const std::string head = "\x1B%1BPE";
  ASSERT_EQ(out.compare(0, head.size(), head), 0);
  ASSERT_EQ(out.back(), ';');
  std::vector<long long> numbers;
  ASSERT_TRUE(pcl5test::ReadPeNumbers(out.substr(head.size(), out.size() - head.size() - 1), &numbers)) << Show(out);
  // Four calls with 6 points of 2 coordinates give 48 numbers: an extreme point is limited, never
  // dropped or split into several moves.
  EXPECT_EQ(numbers.size(), 48u);
  for (long long n : numbers) EXPECT_LT(n < 0 ? -n : n, 1LL << 30);
}

// Reals that are not finite go out as 0, magnitudes beyond 2^31 are
// clamped: never "inf" or "nan" in the stream, and nothing passes the
// buffer.
TEST(Pcl5HpglWriter, RealsAreAlwaysNumbers) {
  const FLOAT inf = std::numeric_limits<FLOAT>::infinity();
  const FLOAT nan = std::numeric_limits<FLOAT>::quiet_NaN();
  struct RealCase {
    FLOAT value;
    const char* text;
  } cases[] = {
      {0.35f, "0.350000"}, {2.0f, "2"},          {-90.0f, "-90"},          {0.5f, "0.500000"},
      {255.0f, "255"},     {13.25f, "13.250000"}, {inf, "0"},              {-inf, "0"},
      {nan, "0"},          {1e30f, "2147483647"}, {-1e30f, "-2147483648"}, {3.4e38f, "2147483647"},
  };
  for (const RealCase& c : cases) {
    char sz[32];
    FormatPcl5Real(c.value, sz);
    EXPECT_STREQ(sz, c.text) << c.value;
  }
  Rig rig;
  const FLOAT big[6] = {-3.4e38f, 3.4e38f, -1.23456e9f, 1.5e9f, nan, inf};
  // Repeated so that long arguments meet the buffer at many fill levels; the bound is checked
  // after each round.
  for (int i = 0; i < 20; ++i) {
    rig.w.SetColorRange(big);
    rig.w.SetScale(big[0], big[1], big[2], big[3], 255);
    rig.w.SetUserLineType(255, 6, big);
    EXPECT_LE(rig.w.Buffered(), CPcl5Writer::kBufferSize);
  }
  rig.w.EndHpglCommand();
  const std::string out = rig.Take();
  EXPECT_EQ(out.find("inf"), std::string::npos);
  EXPECT_EQ(out.find("nan"), std::string::npos);
  // Both values below the clamp are multiples of 128, the spacing of floats of this size, so they
  // are held exactly and print without rounding. NaN and infinity give the two zeros at the end.
  const std::string one = "CR-2147483648,2147483647,-1234560000,1500000000,0,0";
  EXPECT_NE(out.find(one + "SC-2147483648,2147483647,-1234560000,1500000000,255"), std::string::npos) << Show(out.substr(0, 200));
}

}  // namespace
