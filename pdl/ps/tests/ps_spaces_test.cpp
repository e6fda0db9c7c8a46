// Coordinate spaces of the emitter: the application space of pass-through
// PostScript, the device space, the page-matrix restore, point values, the
// quoting of application bytes and the envelope flap shift.
#include <gtest/gtest.h>

#include <string>

#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

// The tests here call the emitter's space functions directly and compare the exact text written.
// job.Take() hands over what was written since the last Take, so an expected empty string means
// that the call in between wrote nothing.
class PsSpacesTest : public PsDocTest {
 protected:
  void SetUp() override { Load(); }
  // A page has started: the application space may be entered.
  void StartPage() {
    // The state bit is set by hand, so no page-start text gets into the output under test. 4961 by
    // 7016 dots is A4 at 600 dots per inch.
    pdl->m_dwState |= CPdlTpdl::kStatePageStarted;
    pdl->m_nResX = pdl->m_nResY = 600;
    pdl->m_sizePaper = {4961, 7016};
  }
};

// Only 10 is changed; its neighbours, zero and -10 show that the exception is neither a range nor
// symmetric in sign.
TEST_F(PsSpacesTest, PointValueWritesTenAsTenPointZeroFive) {
  const struct {
    INT n;
    double v;
  } cases[] = {{9, 9.0}, {10, 10.05}, {11, 11.0}, {0, 0.0}, {-10, -10.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CPdlTpdl::PointValue(c.n), c.v) << c.n;
}

// Leaving must undo the entry in reverse order: the rotation is taken back before the scale,
// offsets change sign, and a G written before the transform is closed by an H after its inverse.
// The inverse scale is left to the interpreter as a division, so 0.5 is undone by 1 0.50000 div,
// which is 2.
TEST_F(PsSpacesTest, ApplicationSpaceEntryAndLeaveByTransform) {
  struct Case {
    const char* name;
    DWORD dwFlags;
    FLOAT fScale;
    LONG x, y;
    SHORT sOrientation;
    BYTE byFlags;  // pass-through flags before the entry
    const char* enter;
    const char* leave;
  } cases[] = {
      {"scale", kPageTransformScale, 0.5f, 0, 0, 1, 0, "0.50000 0.50000 S \n", "1 0.50000 div 1 0.50000 div S \n"},
      {"offset", kPageTransformOffset, 1.0f, 120, -30, 1, 0, "120 -30 T \n", "-120 30 T \n"},
      {"rotated portrait", kPageTransformScale | kPageTransformCapture, 1.0f, 0, 0, 1, 0,
       "1.00000 1.00000 S 90 rotate \n", "-90 rotate 1 1.00000 div 1 1.00000 div S \n"},
      {"rotated landscape", kPageTransformScale | kPageTransformCapture, 1.0f, 0, 0, 2, 0,
       "1.00000 1.00000 S -90 rotate \n", "90 rotate 1 1.00000 div 1 1.00000 div S \n"},
      {"injection seen", kPageTransformOffset, 1.0f, 5, 6, 1, CPdlTpdl::kPassInjection, "G\n5 6 T \n",
       "-5 -6 T \nH\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    StartPage();
    PageTransform t{c.dwFlags, c.fScale, 0, 0, c.x, c.y, 0, 0};
    // The job holds the address of a local of this loop pass, so the pointer is cleared again
    // before the pass ends.
    job.pPageTransform = &t;
    DevMode().dmOrientation = c.sOrientation;
    pdl->m_byPassThroughFlags = c.byFlags;
    pdl->EnterApplicationSpace();
    EXPECT_EQ(job.Take(), c.enter);
    pdl->EnterApplicationSpace();  // already entered: nothing
    EXPECT_EQ(job.Take(), "");
    pdl->LeaveApplicationSpace();
    EXPECT_EQ(job.Take(), c.leave);
    pdl->LeaveApplicationSpace();
    EXPECT_EQ(job.Take(), "");
    job.pPageTransform = nullptr;
  }
}

TEST_F(PsSpacesTest, WithoutPageTransformOrPageNothingIsWritten) {
  pdl->EnterApplicationSpace();  // no page yet
  EXPECT_EQ(pdl->m_dwState & CPdlTpdl::kStateAppSpace, 0u);
  StartPage();
  pdl->EnterApplicationSpace();  // no transform: entered, nothing written
  EXPECT_NE(pdl->m_dwState & CPdlTpdl::kStateAppSpace, 0u);
  pdl->LeaveApplicationSpace();
  // One Take covers the refused entry, the silent entry and the leave, so none of the three may
  // write.
  EXPECT_EQ(job.Take(), "");
  EXPECT_EQ(pdl->m_dwState & CPdlTpdl::kStateAppSpace, 0u);
}

// The same flags on a portrait page rotate by 90 outside points mode and by -90 here. In points,
// -2886 tenths of a millimetre is -818.08 and 2970 is 841.89. The clip is the 100-dot margin (12
// points) and 4761 by 6816 dots, which round to 571 by 818.
TEST_F(PsSpacesTest, PointsModeEntryRotatesTheOtherWayAndClipsToThePrintableArea) {
  StartPage();
  job.dwPassThroughMode = 1;
  PageTransform t{kPageTransformScale | kPageTransformCapture, 1.0f, 0, 0, 0, 0, 0, 0};
  job.pPageTransform = &t;
  pdl->EnterApplicationSpace();
  // Portrait source: L 2970, M 42, T 42 (tenths of a millimetre), PW 4761,
  // PL 6816 (dots); destination X 42, Y 2970 - 42; with the rotation X -= B,
  // Y += A, so the origin lands at (-2886, 2970) tenths of a millimetre.
  EXPECT_EQ(job.Take(), "-818.08 841.89 T 1.00000 1.00000 S -90 rotate ic 12 12 571 818 rcl\n");
  pdl->LeaveApplicationSpace();
  EXPECT_EQ(job.Take(), "90 rotate 1 1.00000 div 1 1.00000 div S 818.08 -841.89 T ic\n");
  job.pPageTransform = nullptr;
}

// The matrix maps dots to points with y pointing down: 72 / 600 is 0.12, and the origin is 100
// dots in from the left (12) and 100 dots below the top, (7016 - 100) * 0.12, rounded to 830.
TEST_F(PsSpacesTest, DeviceSpaceAndPageMatrixRestore) {
  StartPage();
  pdl->EnterDeviceSpace();
  EXPECT_EQ(job.Take(), "[0.12000 0.0 0.0 -0.12000 12 830] + G\n");
  pdl->EnterDeviceSpace();
  EXPECT_EQ(job.Take(), "");
  pdl->LeaveDeviceSpace();
  EXPECT_EQ(job.Take(), "H H G\n");
  pdl->LeaveDeviceSpace();
  EXPECT_EQ(job.Take(), "");
  pdl->RestorePassThroughMatrix();
  EXPECT_EQ(job.Take(), "");
  pdl->m_dwState |= CPdlTpdl::kStatePageMatrix;
  pdl->RestorePassThroughMatrix();
  EXPECT_EQ(job.Take(), "PTRM\n");
  // The device-space operations: points mode only, refused in application-stream mode.
  job.dwPassThroughMode = 1;
  EXPECT_TRUE(pdl->EnterDeviceSpaceB());
  EXPECT_EQ(job.Take(), "PTRM\n[0.12000 0.0 0.0 -0.12000 12 830] + G\n");
  pdl->LeaveDeviceSpaceB();
  EXPECT_EQ(job.Take(), "H H G\n");
  pdl->m_dwState |= CPdlTpdl::kStateAppStream;
  EXPECT_FALSE(pdl->EnterDeviceSpaceA());
  EXPECT_EQ(job.Take(), "");
}

// A quoted byte is sent as 0x01 followed by the byte plus 0x40, so 0x04 becomes 01 44 and 1024
// such bytes double to 2048, in two writes. 0x02 is not quoted.
TEST_F(PsSpacesTest, PassThroughBytesAreQuotedInPiecesUnlessSentAsTheyAre) {
  std::string data(1024, '\x04');
  job.nWrites = 0;
  pdl->WritePassThroughData(reinterpret_cast<const BYTE*>(data.data()), 1024);
  EXPECT_EQ(job.nWrites, 2);
  const std::string quoted = job.Take();
  ASSERT_EQ(quoted.size(), 2048u);
  for (size_t i = 0; i < quoted.size(); i += 2) ASSERT_EQ(quoted.substr(i, 2), "\x01\x44");
  // The literal is split after the escapes because a hex escape takes in any hex digit that
  // follows: "\x01b" would be one byte.
  const std::string mixed = "a\x01" "b\x1b" "c\x1c" "d\x03\x05\x11\x13\x14" "e\x02";
  pdl->WritePassThroughData(reinterpret_cast<const BYTE*>(mixed.data()), static_cast<DWORD>(mixed.size()));
  EXPECT_EQ(job.Take(), "a\x01\x41" "b\x01\x5b" "c\x01\x5c" "d\x01\x43\x01\x45\x01\x51\x01\x53\x01\x54" "e\x02");
  pdl->m_bAscii85 = 1;
  job.nWrites = 0;
  pdl->WritePassThroughData(reinterpret_cast<const BYTE*>(data.data()), 1024);
  EXPECT_EQ(job.nWrites, 1);
  EXPECT_EQ(job.Take(), data);
}

// The shift is about 60 mm at each supported resolution: 709 dots at 300, 1417 at 600, 2835 at
// 1200. The back side negates it; 400 dots per inch and orientation 1 write nothing.
TEST_F(PsSpacesTest, EnvelopeShiftByResolutionOrientationAndModel) {
  struct Case {
    DWORD generation;  // the device generation (bits 5-8 of the word at 194)
    INT res, orientation;
    bool back;
    const char* out;
  } cases[] = {
      {0, 300, 2, false, "  709 0 translate\n  G\n"},
      {0, 600, 2, false, "  1417 0 translate\n  G\n"},
      {0, 1200, 2, false, "  2835 0 translate\n  G\n"},
      {0, 600, 2, true, "  -1417 0 translate\n  G\n"},
      {0, 400, 2, false, ""},
      {0, 600, 1, false, ""},
      // Generation 3 with model 58 (model number in the word at 250) is exempt.
      {3, 600, 2, false, "  1417 0 translate\n  G\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.res) + " " + std::to_string(c.orientation));
    Model m;
    mdtest::SetDeviceClass(m, c.generation);
    Load(m);
    pdl->EmitEnvelopeShift(c.res, c.orientation, c.back);
    EXPECT_EQ(job.Take(), c.out);
  }
  Model exempt;
  exempt.h194 = 3u << 5;
  exempt.h198 = 1u << 30;
  exempt.wModelNumber = 58;
  Load(exempt);
  EXPECT_TRUE(pdl->IsEnvelopeShiftExemptModel(&job));
  // The same arguments give a shift of 1417 in the table above, so the silence comes from the
  // model alone.
  pdl->EmitEnvelopeShift(600, 2, false);
  EXPECT_EQ(job.Take(), "");
}

}  // namespace
