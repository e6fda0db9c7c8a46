// The HP-GL/2 commands of the monochrome writer: the same command forms as
// the colour writer's, its own reset under IN, and the PCL pattern
// selection forgotten on entering HP-GL/2 as on leaving it. Expected bytes
// written out by hand from the HP-GL/2 command forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_writer_rig.h"
#include "pdl/pcl5e/pcl5e_printer.h"

namespace {

using pcl5::Point;
using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5ePrinter>;
using W = CPcl5ePrinter;
using Case = pcl5test::StreamCase<W>;

const Point kP100{100, 100};
const Point kTwo[2] = {{200, 100}, {200, 200}};

TEST(Pcl5eHpglCommands, TheCommandForms) {
  pcl5test::ExpectCaseStreams<W>(
      {
          {"PolylineTo, PenDownTo, PenUpTo: one PE", [](W& w) {
             w.PolylineTo(1, &kP100);
             w.PenDownTo(2, kTwo);
             w.PenUpTo(0, nullptr);
           },
           "\x1B%1BPE<=\x47\xC2\x47\xC2\x47\xC2\xBF\xBF\x47\xC2<\xBF\xBF;"},
          {"PolylineRelative: PR and relative points", [](W& w) {
             w.PolylineRelative(0, nullptr);
             const Point d{1, -1};
             w.PolylineRelative(1, &d);
             w.PolylineTo(0, nullptr);
           },
           "\x1B%1BPR;PE<\xC1\xC2;PA;"},
          {"WU, SP, UL", [](W& w) {
             w.SetPenWidthUnit(1);
             w.SelectPen(1);
             const FLOAT gaps[3] = {1.0f, 0.5f, 2.0f};
             w.SetUserLineType(2, 3, gaps);
           },
           "\x1B%1BWU1SP1UL2,1,0.500000,2;"},
          {"FT and SV cached", [](W& w) {
             w.SetFillType(10, 20, 0);
             w.SetFillType(10, 20, 0);
             w.SetScreenedVectors(21, 4);
             w.SetScreenedVectors(21, 4);
           },
           "\x1B%1BFT10,20SV21,4;"},
          {"IW in both forms", [](W& w) {
             w.ResetInputWindow();
             w.SetInputWindow(9, 19, 110, 220);
           },
           "\x1B%1BIW;IW9,19,110,220;"},
          {"AC, IP, IR", [](W& w) {
             w.SetAnchorCorner(0, 0);
             w.SetInputP1P2(1, 2, 3, 4);
             w.SetInputRelativeP1P2(0, 0, 100, 100);
           },
           "\x1B%1BAC0,0IP1,2,3,4IR0,0,100,100;"},
          {"BR, BZ, RA, RR", [](W& w) {
             const Point b[3] = {{1, 2}, {3, 4}, {5, 6}};
             w.BezierAbsolute(3, b);
             w.FillRectAbsolute(10, 20);
             w.FillRectRelative(-3, 4);
           },
           "\x1B%1BBZ1,2,3,4,5,6RA10,20RR-3,4;"},
          {"SC, MC, TR", [](W& w) {
             w.SetScale(0, 1.693333f, 0, -1.693333f, 2);
             w.SetMergeControl(252);
             w.SetTransparencyMode(0);
             w.SetTransparencyMode(0);
           },
           "\x1B%1BSC0,1.693333,0,-1.693333,2MC1,252TR0;"},
          {"IN runs the monochrome reset: the pen width is 0.35 again", [](W& w) {
             w.SetPenWidth(0.5f, 1);
             w.InitializeHpgl();
             w.SetPenWidth(0.35f, 1);
             w.SetPenWidth(0.5f, 1);
           },
           "\x1B%1BPW0.500000,1IN;PW0.500000,1;"},
      },
      true);
}

// Entering HP-GL/2 forgets the pattern number, the area fill id and the
// pattern id, so that the first PCL fill after it selects its pattern again.
TEST(Pcl5eHpglCommands, EnteringHpglForgetsThePatternSelection) {
  Rig rig;
  rig.w.SetPatternNumber(30);
  rig.w.SelectFillPattern(2);
  ASSERT_NE(rig.w.m_nPatternNumber, pcl5::kUnset);
  ASSERT_NE(rig.w.m_nAreaFillId, pcl5::kUnset);
  rig.w.SelectPen(1);
  EXPECT_EQ(rig.w.m_nPatternNumber, pcl5::kUnset);
  EXPECT_EQ(rig.w.m_nAreaFillId, pcl5::kUnset);
  EXPECT_EQ(rig.w.m_nPatternId, pcl5::kUnset);
  rig.w.EndHpglCommand();
  EXPECT_EQ(Show(rig.Take()), Show("\x1B*c30G\x1B*v2T\x1B%1BSP1;"));
}

}  // namespace
