// The writer's graphics-state cache: what each setter writes after a page
// start, what it suppresses, and the forget values.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pclxl_test_support.h"

namespace {

// One step of a sequence: the call and how many operators it writes.
struct Step {
  std::function<void(CPclXLPrinter&)> call;
  // Counted in operators, not bytes: 0 means that the cache suppressed the call or that a forget
  // value was stored without output, and 1 means that the setting was written.
  int operators;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// A fragment of operators does not decode alone, so it gets a complete session and page from a
// second writer. The check is an EXPECT because GoogleTest's ASSERT macros need a function that
// returns void.
int CountOperators(const std::string& bytes) {
  // The bytes inside a page of their own, read back by the stream reader.
  xltest::WriterRig rig;
  rig.OpenPage();
  // Appended to the output directly, past this rig's writer, so that writer's own cache has no
  // influence on the count.
  rig.job.output += bytes;
  rig.ClosePage();
  pxldec::Result r;
  EXPECT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
  int n = 0;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator) ++n;
  // An empty fragment decodes to the 6 operators that open and close the page, so a suppressed
  // call gives 6 - 6 = 0. If the rig's frame gains or loses an operator, this number has to
  // follow.
  return n - 6;  // the frame's own operators
}

TEST(PclXlState, CheckAndSet) {
  // The elements after the third are zero. The length is what matters: the same 33 entries sent
  // twice are expected to be written twice, while the two entries of dash2 are suppressed the
  // second time.
  const WORD dash33[33] = {1, 2, 3};
  const WORD dash2[2] = {5, 5};
  const BYTE rgb10[10] = {};
  const BYTE gray2[2] = {0, 255};
  // A step's count depends on the steps before it. In the fill mode case 0 is the default and
  // writes nothing, 2 changes the cache silently, and the next 0 differs from the stored 2 and is
  // written. The angle case links two settings: writing the angle makes the next shear go out
  // although it is still (0, 0), and writing the shear does the same to the angle.
  const std::vector<Sequence> sequences = {
      {"ROP default", {{[](CPclXLPrinter& w) { w.SetROP(252); }, 0}, {[](CPclXLPrinter& w) { w.SetROP(252); }, 0}}},
      {"ROP change", {{[](CPclXLPrinter& w) { w.SetROP(204); }, 1}, {[](CPclXLPrinter& w) { w.SetROP(204); }, 0},
                      {[](CPclXLPrinter& w) { w.SetROP(252); }, 1}}},
      {"fill mode forget",
       {{[](CPclXLPrinter& w) { w.SetFillMode(0); }, 0}, {[](CPclXLPrinter& w) { w.SetFillMode(2); }, 0},
        {[](CPclXLPrinter& w) { w.SetFillMode(0); }, 1}}},
      {"line cap forget",
       {{[](CPclXLPrinter& w) { w.SetLineCap(4); }, 0}, {[](CPclXLPrinter& w) { w.SetLineCap(0); }, 1}}},
      {"byte compares low byte",
       {{[](CPclXLPrinter& w) { w.SetLineJoin(1); }, 1}, {[](CPclXLPrinter& w) { w.SetLineJoin(1); }, 0}}},
      {"char angle",
       {{[](CPclXLPrinter& w) { w.SetCharAngle(0); }, 0}, {[](CPclXLPrinter& w) { w.SetCharShear(0, 0); }, 0},
        {[](CPclXLPrinter& w) { w.SetCharAngle(45); }, 1}, {[](CPclXLPrinter& w) { w.SetCharShear(0, 0); }, 1},
        {[](CPclXLPrinter& w) { w.SetCharAngle(45); }, 1}}},
      {"char angle forget",
       {{[](CPclXLPrinter& w) { w.SetCharAngle(CPclXLPrinter::kForgetReal); }, 0},
        {[](CPclXLPrinter& w) { w.SetCharAngle(0); }, 1}}},
      {"char scale", {{[](CPclXLPrinter& w) { w.SetCharScale(1, 1); }, 0},
                      {[](CPclXLPrinter& w) { w.SetCharScale(1, 2); }, 1}}},
      {"pen width and miter",
       {{[](CPclXLPrinter& w) { w.SetPenWidth(1); }, 0}, {[](CPclXLPrinter& w) { w.SetMiterLimit(10); }, 0},
        {[](CPclXLPrinter& w) { w.SetPenWidth(3); }, 1}}},
      {"null pen twice", {{[](CPclXLPrinter& w) { w.SetNullPen(); }, 1}, {[](CPclXLPrinter& w) { w.SetNullPen(); }, 0}}},
      {"brush kinds",
       {{[](CPclXLPrinter& w) { w.SetGrayBrush(0); }, 1}, {[](CPclXLPrinter& w) { w.SetGrayBrush(0); }, 0},
        {[](CPclXLPrinter& w) { w.SetRGBBrush(0, 0, 0); }, 1}, {[](CPclXLPrinter& w) { w.SetRGBBrush(0, 0, 0); }, 0},
        {[](CPclXLPrinter& w) { w.SetRGBBrush(0, 0, 1); }, 1}, {[](CPclXLPrinter& w) { w.SetRGBPen(0, 0, 1); }, 1}}},
      {"dash", {{[](CPclXLPrinter& w) { w.SetLineDash(0, nullptr, 0); }, 0},
                {[dash2](CPclXLPrinter& w) { w.SetLineDash(2, dash2, 0); }, 1},
                {[dash2](CPclXLPrinter& w) { w.SetLineDash(2, dash2, 0); }, 0},
                {[dash2](CPclXLPrinter& w) { w.SetLineDash(2, dash2, 1); }, 1}}},
      {"long dash never cached", {{[dash33](CPclXLPrinter& w) { w.SetLineDash(33, dash33, 0); }, 1},
                                  {[dash33](CPclXLPrinter& w) { w.SetLineDash(33, dash33, 0); }, 1}}},
      {"palette", {{[rgb10](CPclXLPrinter& w) { EXPECT_EQ(w.SetColorSpacePalette(2, 10, rgb10), 0); }, 0},
                   {[gray2](CPclXLPrinter& w) { EXPECT_EQ(w.SetColorSpacePalette(1, 2, gray2), 1); }, 1},
                   {[gray2](CPclXLPrinter& w) { w.SetColorSpacePalette(1, 2, gray2); }, 0},
                   {[](CPclXLPrinter& w) { w.SetColorSpace(1); }, 1},
                   {[gray2](CPclXLPrinter& w) { w.SetColorSpacePalette(1, 2, gray2); }, 1}}},
      {"colour space forget", {{[](CPclXLPrinter& w) { w.SetColorSpace(0); }, 0},
                               {[](CPclXLPrinter& w) { w.SetColorSpace(2); }, 1}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    xltest::WriterRig rig;
    // Puts the cache at its defaults without opening a page, so the output starts empty and
    // CountOperators can supply the page.
    rig.writer.ResetState();
    for (size_t i = 0; i < s.steps.size(); ++i) {
      SCOPED_TRACE(i);
      // Taken before the call, so that substr hands over the bytes of this one step.
      const size_t before = rig.job.output.size();
      s.steps[i].call(rig.writer);
      EXPECT_EQ(CountOperators(rig.job.output.substr(before)), s.steps[i].operators);
    }
  }
}

// A page start leaves every setting at its default, whatever the page
// before changed.
TEST(PclXlState, PageStartResets) {
  xltest::WriterRig rig;
  rig.OpenPage();
  const WORD dash[2] = {4, 4};
  rig.writer.SetROP(0);
  rig.writer.SetFillMode(1);
  rig.writer.SetPenWidth(9);
  rig.writer.SetLineDash(2, dash, 0);
  rig.writer.SetRGBBrush(1, 2, 3);
  rig.writer.SetCharAngle(30);
  rig.writer.EndPage(1);
  // EndPage and BeginPage are called directly because ClosePage would end the session as well; the
  // second page has to follow in the same session to show that nothing is carried over.
  rig.writer.BeginPage(0, 1, 2, nullptr, -1, false, false);
  const size_t before = rig.job.output.size();
  rig.writer.SetROP(252);
  rig.writer.SetFillMode(0);
  rig.writer.SetPenWidth(1);
  rig.writer.SetLineDash(0, nullptr, 0);
  rig.writer.SetCharAngle(0);
  // Comparing sizes is stricter than counting operators: even an attribute written without its
  // operator would fail here.
  EXPECT_EQ(rig.job.output.size(), before);
  rig.writer.SetRGBBrush(1, 2, 3);  // the brush is unknown after a page start
  EXPECT_GT(rig.job.output.size(), before);
  EXPECT_EQ(rig.writer.m_nCurX, CPclXLPrinter::kUnknownPosition);
  rig.ClosePage();
  EXPECT_TRUE(xltest::DecodesStrictly(rig.job.output));
}

// A NaN never equals the cached value and is always written.
TEST(PclXlState, NaNIsAlwaysWritten) {
  xltest::WriterRig rig;
  rig.writer.ResetState();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  rig.writer.SetCharBoldValue(nan);
  const size_t once = rig.job.output.size();
  rig.writer.SetCharBoldValue(nan);
  // The equality needs an output that was empty before the first call. Had the second NaN been
  // suppressed, the size would have stayed at once.
  EXPECT_EQ(rig.job.output.size(), 2 * once);
}

}  // namespace
