// The finishing rotation, duplex, paper, tray, copies and device-unit
// mapping, from settings to the values a page header gets.
#include <gtest/gtest.h>

#include <string>

#include "mapping_fixture.h"
#include "pdl/model_lists.h"

namespace {

using maptest::CMapJob;
using maptest::JobSpec;

// The row names below use short labels for fields of the two feeding-edge words: E10, E12 and E14
// start at bits 10, 12 and 14 of wFeedingEdge, Q0 and Q2 at bits 0 and 2 of wFeedingEdge2. "E12 =
// 2" is therefore written 2u << 12, and "Q2 = 2" is 2u << 2.
constexpr DWORD kFeedingEdgeModel = 1u << 17;  // model header +210
// The edge number, 0 to 5 in these tests, sits in the low bits of the same word. Edge 0 is a real
// choice, so only this bit tells it from no choice at all.
constexpr WORD kFeedEdgeOn = 1u << 9;          // pdMain +902
// Bit 9 alone (0x200) is enough for the ordinary rotation rule; the extended rule also wants bit 8
// and gives 0 without it. The position number is or-ed into the low bits.
constexpr WORD kStapleOn = 0x300;              // pdMain +430 bits 8 and 9
constexpr DWORD kR180 = 1u << 2, kReverse = 1u << 3, kCollate = 1u << 7;
// A job with 0x8 alone and mode 1 is the simplex case, so bit 0 is the one that tells duplex from
// simplex.
constexpr WORD kDuplexOn = 0x9;                // +64 bits 0 and 3

// Packs a generation and a model value the way header word h194 holds them: Generation(4, 9) is
// 0x80 | 0x1200 = 0x1280. Nothing is masked, so g must stay below 16; 16 << 5 would already land
// in the model bits.
DWORD Generation(DWORD g, DWORD model = 0) { return (g << 5) | (model << 9); }

// Shared by the tests that check one result. Tests of a bool method use it too and compare
// expected != 0. An empty spec means the fixture's defaults, a portrait A4 job, and designated
// initializers must follow the order in which JobSpec declares its members.
struct Case {
  const char* name;
  JobSpec spec;
  int expected;
};

// --- Rotation -------------------------------------------------------------

TEST(FinishingMap, StapleRotationOfOrdinaryModels) {
  const auto staple4 = [](PDMAIN& m) { m.Staple.wStaple = 0x200 | 4; };
  // The outer lambda returns the one that edits pdMain, so the inner one captures by value;
  // references to kind and extra would dangle once the outer call returns.
  const auto feedEdge = [](WORD kind, WORD extra = 0) {
    return [=](PDMAIN& m) { m.wFeedingEdge = static_cast<WORD>(kFeedEdgeOn | kind | extra); };
  };
  // Modes 2 and 3 are long-edge and short-edge duplex. dwFlags is assigned, not or-ed, so a job
  // built with this helper cannot also be turned 180.
  const auto reverseDuplex = [](WORD kind, WORD mode) {
    return [=](PDMAIN& m) {
      m.wFeedingEdge = static_cast<WORD>(kFeedEdgeOn | kind);
      m.dwFlags = kReverse;
      m.Duplex.wFlags = kDuplexOn;
      m.Duplex.wDuplex = mode;
    };
  };
  // Results count quarter turns modulo 4, and the 180 flag adds 2: landscape goes from 1 to 3,
  // landscape Ledger on the A3 model from 3 to 5, which is 1, and the stapled portrait page from 2
  // to 4, which is 0. Of the last three rows, only bin 71 on model number 72 adds a half turn;
  // changing just the bin to 18 or just the number to 75 leaves 0.
  const Case cases[] = {
      {"portrait, staple 4 on a rotated-collation size", {.main = staple4}, 2},
      {"portrait, no staple", {}, 0},
      {"portrait, staple 4, turned 180",
       {.main = [](PDMAIN& m) { m.Staple.wStaple = 0x200 | 4; m.dwFlags = kR180; }}, 0},
      {"portrait, no staple, turned 180", {.main = [](PDMAIN& m) { m.dwFlags = kR180; }}, 2},
      {"portrait, staple 4 on a size without rotated collation", {.sizes = {{8}}, .main = staple4}, 0},
      {"landscape", {.sOrientation = 2}, 1},
      {"landscape, turned 180", {.sOrientation = 2, .main = [](PDMAIN& m) { m.dwFlags = kR180; }}, 3},
      {"landscape Ledger, A3 model turns large sizes", {.sizes = {{4}}, .sOrientation = 2, .dwLargeSizeTurn = 1}, 3},
      {"landscape Ledger, A3 model, turned 180",
       {.sizes = {{4}}, .sOrientation = 2, .main = [](PDMAIN& m) { m.dwFlags = kR180; }, .dwLargeSizeTurn = 1}, 1},
      {"landscape A4 is not a large size", {.sOrientation = 2, .dwLargeSizeTurn = 1}, 1},
      {"no rotation when sizes are taken for portrait",
       {.sOrientation = 2, .main = [](PDMAIN& m) { m.dwFlags = kR180; m.bNo1200Dpi = 1; }}, 0},
      {"feed edge chosen on a model without feed edges", {.main = feedEdge(2)}, 0},
      {"feed edge 0, portrait, rotated collation", {.h210 = kFeedingEdgeModel, .main = feedEdge(0)}, 0},
      {"feed edge 0, portrait, 2 up",
       {.h210 = kFeedingEdgeModel, .sizes = {{8}},
        .main = [](PDMAIN& m) { m.wFeedingEdge = kFeedEdgeOn; m.Nup.wPagesPerSheet = 2; }}, 2},
      {"feed edge 0, reverse long-edge duplex swaps", {.h210 = kFeedingEdgeModel, .main = reverseDuplex(0, 2)}, 2},
      {"feed edge 1, portrait, E10 not 1", {.h210 = kFeedingEdgeModel, .main = feedEdge(1)}, 2},
      {"feed edge 2, landscape", {.h210 = kFeedingEdgeModel, .sOrientation = 2, .main = feedEdge(2)}, 3},
      {"feed edge 2, landscape, reverse short-edge duplex",
       {.h210 = kFeedingEdgeModel, .sOrientation = 2, .main = reverseDuplex(2, 3)}, 1},
      {"feed edge 3, portrait, E10 = 1", {.h210 = kFeedingEdgeModel, .main = feedEdge(3, 1u << 10)}, 2},
      {"feed edge 4, landscape, E14 = 1 on rotated collation",
       {.h210 = kFeedingEdgeModel, .sOrientation = 2, .main = feedEdge(4, 1u << 14)}, 3},
      {"feed edge 4, portrait, Q0 = 3 without rotated collation",
       {.h210 = kFeedingEdgeModel, .sizes = {{8}},
        .main = [](PDMAIN& m) { m.wFeedingEdge = kFeedEdgeOn | 4; m.wFeedingEdge2 = 3; }}, 2},
      {"feed edge 5, landscape", {.h210 = kFeedingEdgeModel, .sOrientation = 2, .main = feedEdge(5)}, 1},
      {"listed model, output bin 71 turns once more",
       {.h194 = Generation(5), .h198 = 1u << 30, .h210 = kFeedingEdgeModel, .wModelNumber = 72, .bins = {{71, 0}},
        .main = feedEdge(2)}, 2},
      {"listed model, output bin 18 does not",
       {.h194 = Generation(5), .h198 = 1u << 30, .h210 = kFeedingEdgeModel, .wModelNumber = 72, .bins = {{18, 0}},
        .main = feedEdge(2)}, 0},
      {"unlisted model, output bin 71",
       {.h194 = Generation(5), .h198 = 1u << 30, .h210 = kFeedingEdgeModel, .wModelNumber = 75, .bins = {{71, 0}},
        .main = feedEdge(2)}, 0},
  };
  // Each row gets a fresh job, because the mapping methods may write to the job's records or to
  // members of base, and a later row must not see that.
  for (const Case& c : cases) {
    CMapJob j(c.spec);
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed name tells
    // which row failed.
    EXPECT_EQ(j.base.GetStapleRotation(&j.job), c.expected) << c.name;
  }
}

// Repeats the row of the table above in which both the large-size turn and the 180 flag apply,
// since there the two turns meet in one result: 3 + 2 = 5, which is 1.
TEST(FinishingMap, TheLargeSizeTurnLeavesPdMainAsItWas) {
  CMapJob j({.sizes = {{4}}, .sOrientation = 2, .main = [](PDMAIN& m) { m.dwFlags = kR180; }, .dwLargeSizeTurn = 1});
  EXPECT_EQ(j.base.GetStapleRotation(&j.job), 1);
  // Compares the whole word, so a turn left behind in dwFlags fails here, as does any other
  // changed bit. A leftover turn would alter what later calls on the same job return.
  EXPECT_EQ(j.Main()->dwFlags, kR180);
}

TEST(FinishingMap, StapleRotationWithExtendedPositions) {
  // Sets both feeding-edge words even when the defaults of 0 are used, so a row that names no edge
  // has none chosen.
  const auto staple = [](WORD position, DWORD flags = 0, WORD edge = 0, WORD edge2 = 0) {
    return [=](PDMAIN& m) {
      m.Staple.wStaple = static_cast<WORD>(kStapleOn | position);
      m.dwFlags = flags;
      m.wFeedingEdge = edge;
      m.wFeedingEdge2 = edge2;
    };
  };
  // Leaves the staple word alone, so these rows reach the rotation through the punch setting only.
  // Duplex is switched on in the flags even for mode 1, which shows that the mode counts as well
  // as the flags.
  const auto punch = [](DWORD flags, WORD duplexMode) {
    return [=](PDMAIN& m) {
      m.Punch.wPunch = 0xC000;
      m.dwFlags = flags;
      m.Duplex.wFlags = kDuplexOn;
      m.Duplex.wDuplex = duplexMode;
    };
  };
  // The value called A in the row names comes from E12 on the default A4, a rotated-collation
  // size, and from Q2 on size 8, which is not one. With feed edge 4 and staple 4 in portrait, A =
  // 2 keeps the page at 0 and A = 1 turns it to 2. The listed model in row five gives 1 where
  // other models give 3 for the same landscape job, so its header values must stay in step with
  // the model check.
  const Case cases[] = {
      {"nothing chosen", {}, 0},
      {"staple on without the extended bit", {.main = [](PDMAIN& m) { m.Staple.wStaple = 0x200 | 2; }}, 0},
      {"staple position 5", {.sOrientation = 2, .main = staple(5)}, 0},
      {"staple 2, landscape", {.sOrientation = 2, .main = staple(2)}, 3},
      {"staple 2, landscape, the listed model", {.h194 = Generation(4, 9), .sOrientation = 2, .main = staple(2)}, 1},
      {"staple 2, landscape, turned 180", {.sOrientation = 2, .main = staple(2, kR180)}, 1},
      {"staple 4, landscape, E10 = 2", {.sOrientation = 2, .main = staple(4, 0, 2u << 10)}, 1},
      {"staple 3, portrait", {.main = staple(3)}, 0},
      {"staple 3, portrait, turned 180", {.main = staple(3, kR180)}, 2},
      {"staple 3, landscape, turned 180", {.sOrientation = 2, .main = staple(3, kR180)}, 1},
      {"staple 2, portrait, reverse without duplex", {.main = staple(2, kReverse)}, 0},
      {"punch, portrait, reverse short-edge duplex", {.main = punch(kReverse, 3)}, 2},
      {"punch, landscape, reverse long-edge duplex", {.sOrientation = 2, .main = punch(kReverse, 2)}, 3},
      {"punch, landscape, turned 180", {.sOrientation = 2, .main = punch(kR180, 1)}, 1},
      {"feed edge 0, landscape, punch on rotated collation",
       {.h210 = kFeedingEdgeModel, .sOrientation = 2,
        .main = [](PDMAIN& m) { m.Punch.wPunch = 0xC000; m.wFeedingEdge = kFeedEdgeOn; }}, 3},
      {"feed edge 4, portrait, staple 4, A = E12 = 2",
       {.h210 = kFeedingEdgeModel, .main = staple(4, 0, kFeedEdgeOn | 4 | (2u << 12))}, 0},
      {"feed edge 4, portrait, staple 4, A = E12 = 1",
       {.h210 = kFeedingEdgeModel, .main = staple(4, 0, kFeedEdgeOn | 4 | (1u << 12))}, 2},
      {"feed edge 4, landscape, staple 3, A = Q2 = 2",
       {.h210 = kFeedingEdgeModel, .sizes = {{8}}, .sOrientation = 2, .main = staple(3, 0, kFeedEdgeOn | 4, 2u << 2)},
       3},
      {"feed edge 1, landscape, staple 2, E10 = 1",
       {.h210 = kFeedingEdgeModel, .sOrientation = 2, .main = staple(2, 0, kFeedEdgeOn | 1 | (1u << 10))}, 3},
      {"no rotation when sizes are taken for portrait",
       {.sOrientation = 2, .main = [](PDMAIN& m) { m.Staple.wStaple = kStapleOn | 2; m.bNo1200Dpi = 1; }}, 0},
  };
  for (const Case& c : cases) {
    CMapJob j(c.spec);
    EXPECT_EQ(j.base.GetStapleRotationEx(&j.job), c.expected) << c.name;
  }
}

// A noted orientation of 1 or 2 decides alone: 1 gives 3 and 2 gives 1, whatever E10 says. Only
// when it is 0 does E10 count, and then 2 gives 1 and 0 gives 3. The rows (1, 2) and (2, 0) prove
// the precedence, since E10 alone would give the opposite result there.
TEST(FinishingMap, StaplePositionFourFollowsTheNotedOrientation) {
  const auto staple4 = [](WORD e10) {
    return [=](PDMAIN& m) {
      m.Staple.wStaple = kStapleOn | 4;
      // The feed-edge bit stays off and the model header has no feeding-edge flag, so E10 is read
      // here although no feed edge is chosen.
      m.wFeedingEdge = static_cast<WORD>(e10 << 10);
    };
  };
  const struct {
    SHORT noted;
    WORD e10;
    int expected;
  } cases[] = {{0, 0, 3}, {2, 0, 1}, {1, 0, 3}, {0, 2, 1}, {1, 2, 3}, {2, 2, 1}};
  for (const auto& c : cases) {
    CMapJob j({.sOrientation = 2, .main = staple4(c.e10)});
    // The noted orientation is a member of the mapping object and not part of the job description,
    // so it is set after construction and before the call.
    j.base.m_wStapleOrientation = c.noted;
    EXPECT_EQ(j.base.GetStapleRotationEx(&j.job), c.expected) << c.noted << " " << c.e10;
  }
}

TEST(FinishingMap, FinishingRotationChoosesTheRuleByTheModel) {
  // Staple position 4 on a rotated-collation size, portrait: the ordinary
  // rule turns the page (2), the extended rule does not (0).
  const auto staple4 = [](PDMAIN& m) { m.Staple.wStaple = kStapleOn | 4; };
  // The first and third rows share bit 23 of h198, so the change from 0 to 1 comes from bit 19 of
  // h194 alone: an A3 machine uses the ordinary rule even when it can staple.
  const Case cases[] = {
      {"stapling model", {.h198 = 1u << 23, .main = staple4}, 0},
      {"punching model", {.h190 = 1u << 11, .main = staple4}, 0},
      {"A3 machine", {.h194 = 1u << 19, .h198 = 1u << 23, .main = staple4}, 1},
      {"model without finishing", {.main = staple4}, 1},
  };
  for (const Case& c : cases) {
    CMapJob j(c.spec);
    EXPECT_EQ(j.base.NeedsFinishingRotation(&j.job), c.expected != 0) << c.name;
  }
}

TEST(FinishingMap, RotatedCollationSizes) {
  // Eighteen sizes are needed to reach index 17, the second bit of the upper mask word (17 - 16 =
  // 1). The numbers 100 to 117 only fill the list; the mask decides the result.
  std::vector<JobSpec::Size> eighteen;
  for (WORD i = 0; i < 18; ++i) eighteen.push_back({static_cast<WORD>(100 + i)});
  // Once a mask word is set, it replaces the built-in choice of sizes. Index 1 is A3, refused
  // without a mask but accepted here, while index 0 is A4, normally accepted but refused because
  // its bit is clear. Bit 3 of h202 narrows the built-in choice instead: Letter stays and B5 drops
  // out.
  const Case cases[] = {
      {"A4", {}, 1},
      {"B5", {.sizes = {{13}}}, 1},
      {"driver size 287", {.sizes = {{287}}}, 1},
      {"A3", {.sizes = {{8}}}, 0},
      {"limited: Letter", {.h202 = 1u << 3, .sizes = {{1}}}, 1},
      {"limited: B5", {.h202 = 1u << 3, .sizes = {{13}}}, 0},
      {"mask: index 1 allowed",
       {.wRcSizeLower = 1u << 1, .sizes = {{9}, {8}}, .main = [](PDMAIN& m) { m.Paper.wDestPaperSizeIdx = 1; }}, 1},
      {"mask: index 0 not allowed", {.wRcSizeLower = 1u << 1, .sizes = {{9}, {8}}}, 0},
      {"mask: index 17 by the upper word",
       {.wRcSizeUpper = 1u << 1, .sizes = eighteen, .main = [](PDMAIN& m) { m.Paper.wDestPaperSizeIdx = 17; }}, 1},
      {"index beyond the sizes", {.main = [](PDMAIN& m) { m.Paper.wDestPaperSizeIdx = 1; }}, 0},
      {"no model header", {.bHeader = false}, 0},
      {"no pdMain", {.bMain = false}, 0},
  };
  for (const Case& c : cases) {
    CMapJob j(c.spec);
    EXPECT_EQ(j.base.IsRotateCollateSize(&j.job), c.expected != 0) << c.name;
  }
}

// --- Duplex ---------------------------------------------------------------

TEST(FinishingMap, DuplexValues) {
  // A model with this bit in h190 has duplex without any option. Bit 8 of h190 instead marks a
  // unit that counts only when bit 0 of dwOptions says it is installed.
  constexpr DWORD kStandardUnit = 1u << 16;
  const auto duplex = [](WORD flags, WORD mode, WORD edge = 0) {
    return [=](PDMAIN& m) {
      m.Duplex.wFlags = flags;
      m.Duplex.wDuplex = mode;
      m.wFeedingEdge = edge;
    };
  };
  // One setting is checked in three encodings. Long edge is 1, 1 and 2, short edge is 2, 0 and 3,
  // and simplex is 0, -1 and 1. A feed edge can swap the two bindings: long edge with feed edge 0
  // on size 8 comes out as 2, 0, 3, but on A4 it stays 1, 1, 2.
  const struct {
    const char* name;
    JobSpec spec;
    INT pjl;
    // Here 0 means short-edge binding, so "no duplex" needs its own value, -1. Testing this result
    // for zero would confuse the two.
    SHORT xl;
    INT ps;
    // The mapping can clear the duplex bits in pdMain when the model has no usable unit. In the
    // row without a unit 0xB becomes 0x2: bits 0 and 3 go and bit 1 stays. The mode word is not
    // cleared, which is why the third result is still 3 there.
    WORD flagsAfter;
  } cases[] = {
      {"simplex", {.h190 = kStandardUnit, .main = duplex(0x8, 1)}, 0, -1, 1, 0x8},
      {"long edge", {.h190 = kStandardUnit, .main = duplex(kDuplexOn, 2)}, 1, 1, 2, kDuplexOn},
      {"short edge", {.h190 = kStandardUnit, .main = duplex(kDuplexOn, 3)}, 2, 0, 3, kDuplexOn},
      {"other duplex kind", {.h190 = kStandardUnit, .main = duplex(kDuplexOn, 5)}, 0, -1, 2, kDuplexOn},
      {"long edge through the DEVMODE", {.h190 = kStandardUnit, .sDuplex = 2, .main = duplex(0x8, 2)}, 1, 1, 2, 0x8},
      {"long edge, feed edge 0 on a size without rotated collation",
       {.h190 = kStandardUnit, .h210 = kFeedingEdgeModel, .sizes = {{8}}, .main = duplex(kDuplexOn, 2, kFeedEdgeOn)},
       2, 0, 3, kDuplexOn},
      {"long edge, feed edge 0 on a rotated-collation size",
       {.h190 = kStandardUnit, .h210 = kFeedingEdgeModel, .main = duplex(kDuplexOn, 2, kFeedEdgeOn)}, 1, 1, 2,
       kDuplexOn},
      {"short edge, feed edge 4 with E12 = 0",
       {.h190 = kStandardUnit, .h210 = kFeedingEdgeModel, .sizes = {{8}}, .main = duplex(kDuplexOn, 3, kFeedEdgeOn | 4)},
       1, 1, 2, kDuplexOn},
      {"unit on the model, not installed", {.h190 = 1u << 8, .main = duplex(kDuplexOn, 2)}, 0, -1, 2, 0},
      {"unit on the model and installed", {.h190 = 1u << 8, .main = duplex(kDuplexOn, 2), .dwOptions = 1}, 1, 1, 2,
       kDuplexOn},
      {"installed on a model without a unit", {.main = duplex(kDuplexOn | 2, 3), .dwOptions = 1}, 0, -1, 3, 0x2},
      {"booklet", {.h190 = kStandardUnit | (1u << 13), .main = [](PDMAIN& m) { m.Booklet.wFlags = 1; }}, 2, 0, 0, 0},
      {"booklet, second flag", {.h198 = 1u << 7, .main = [](PDMAIN& m) { m.Booklet.wFlags = 1; }}, 2, 0, 0, 0},
      {"booklet on a model without booklets",
       {.h190 = kStandardUnit, .main = [](PDMAIN& m) { m.Booklet.wFlags = 1; }}, 0, -1, 0, 0},
      {"no model header", {.bHeader = false, .main = duplex(kDuplexOn, 2)}, 0, -1, 2, 0},
  };
  for (const auto& c : cases) {
    CMapJob j(c.spec);
    // The three calls share one job and run in this order, so a flag cleared by one is seen by the
    // next. The flags are compared last and show the combined effect.
    EXPECT_EQ(j.base.GetDuplexMode(&j.job), c.pjl) << c.name;
    EXPECT_EQ(j.base.GetXLDuplexBinding(&j.job), c.xl) << c.name;
    EXPECT_EQ(j.base.GetEffectiveDuplexMode(&j.job), c.ps) << c.name;
    EXPECT_EQ(j.Main()->Duplex.wFlags, c.flagsAfter) << c.name;
  }
}

// --- Paper ----------------------------------------------------------------

TEST(FinishingMap, PaperCodes) {
  constexpr DWORD kA3Machine = 1u << 19;
  // Bit 31 makes the document's own paper size count, so sPaper in a row decides the code. Without
  // it, and without a 100 x 100 scale, the size comes from the media-size record that
  // wDestPaperSizeIdx selects.
  const auto documentSize = [](PDMAIN& m) { m.dwPrintSize = 1u << 31; };
  const auto forceA4 = [](PDMAIN& m) {
    m.dwPrintSize = 1u << 31;
    m.Vqpm.dwPolicyFlags = 1u << 2;
  };
  // In the second column 108 is the code for A4, so A3 on an A4 machine comes out as A4, and so do
  // A3 and B4 when A4 is forced. The first column does not change with the machine or the policy:
  // A3 stays 5 and B4 stays 10. An index past the records gives 266 in both, the same code as a
  // user size.
  const struct {
    const char* name;
    JobSpec spec;
    int xl11;
    int xl20;
  } cases[] = {
      {"Letter", {.sPaper = 1, .main = documentSize}, 0, 106},
      {"Ledger", {.sPaper = 4, .main = documentSize}, 4, 112},
      {"Envelope #10", {.sPaper = 20, .main = documentSize}, 6, 102},
      {"A3 on an A4 machine", {.sPaper = 8, .main = documentSize}, 5, 108},
      {"A3 on an A3 machine", {.h194 = kA3Machine, .sPaper = 8, .main = documentSize}, 5, 110},
      {"A3 on an A3 machine, forced A4", {.h194 = kA3Machine, .sPaper = 8, .main = forceA4}, 5, 108},
      {"B4 on an A3 machine", {.h194 = kA3Machine, .sPaper = 12, .main = documentSize}, 10, 111},
      {"B4 on an A3 machine, forced A4", {.h194 = kA3Machine, .sPaper = 12, .main = forceA4}, 10, 108},
      {"Kaku #2, older device", {.h194 = Generation(2), .sPaper = 71, .main = documentSize}, 108, 266},
      {"Kaku #2, newer device",
       {.h194 = Generation(3), .h198 = 1u << 30, .wModelNumber = 51, .sPaper = 71, .main = documentSize}, 108, 145},
      {"Kaku #2, model 53", {.h194 = Generation(3), .h198 = 1u << 30, .wModelNumber = 53, .sPaper = 71, .main = documentSize},
       108, 266},
      {"540, newer device", {.h194 = Generation(4), .h198 = 1u << 30, .wModelNumber = 70, .sPaper = 540, .main = documentSize},
       108, 147},
      {"user size", {.sPaper = 256, .main = documentSize}, 266, 266},
      {"driver size 300", {.sPaper = 300, .main = documentSize}, 108, 154},
      {"driver size 290", {.sPaper = 290, .main = documentSize}, 266, 266},
      {"unknown below 541", {.sPaper = 500, .main = documentSize}, 108, 108},
      {"unknown from 542 on", {.sPaper = 600, .main = documentSize}, 108, 266},
      {"scale 100 x 100 keeps the document size",
       {.sPaper = 5, .main = [](PDMAIN& m) { m.dwPrintSize = (100u << 7) | (100u << 19); }}, 1, 107},
      {"output size from the media-size records", {.sizes = {{9}, {11}}, .sPaper = 1,
                                                    .main = [](PDMAIN& m) { m.Paper.wDestPaperSizeIdx = 1; }},
       16, 113},
      {"output index beyond the records", {.sPaper = 1, .main = [](PDMAIN& m) { m.Paper.wDestPaperSizeIdx = 3; }},
       266, 266},
  };
  for (const auto& c : cases) {
    CMapJob j(c.spec);
    EXPECT_EQ(j.base.GetDmPaperSizeXL11(&j.job), c.xl11) << c.name;
    // A second job is used because the class 2.0 lookup stores the device generation and related
    // flags in base; each lookup should start from a new object.
    CMapJob k(c.spec);
    EXPECT_EQ(k.base.GetDmPaperSizeXL20(&k.job), c.xl20) << c.name;
  }
}

TEST(FinishingMap, PaperCodeDispatchAndPoster) {
  // The tiling value holds one count in each half: 0x00020001 is 1 in the low word and 2 in the
  // high word. Only that 1 x 2 layout changes the class 1.1 code, from A4 (2) to A3 (5); 2 x 2 and
  // 1 x 1 keep 2, and class 2.1 stays at 108.
  const struct {
    const char* name;
    WORD wPclXlVersion;
    DWORD dwTiling;  // 0: no poster feature set
    int expected;
  } cases[] = {
      {"class 1.1, no poster", 11, 0, 2},      {"class 2.0, no poster", 20, 0, 108},
      {"class 1.1, 1 x 2 tiles", 11, 0x00020001, 5}, {"class 2.1, 1 x 2 tiles", 21, 0x00020001, 108},
      {"class 1.1, 2 x 2 tiles", 11, 0x00020002, 2}, {"class 1.1, 1 x 1 tile", 11, 0x00010001, 2},
  };
  for (const auto& c : cases) {
    CMapJob j({.wPclXlVersion = c.wPclXlVersion});
    CFixedPoster poster(c.dwTiling);
    // The job keeps a plain pointer to the local poster, which stays alive until the end of this
    // pass and so outlasts the call below. For a tiling of 0 the pointer is left unset, which is
    // the "no poster" case.
    if (c.dwTiling) j.job.pPoster = &poster;
    EXPECT_EQ(j.base.GetDmPaperSize(&j.job), c.expected) << c.name;
  }
}

TEST(FinishingMap, NewPaperCodesNeedTheGenerationFlag) {
  CMapJob j({.h194 = Generation(3), .h198 = 1u << 30, .wModelNumber = 51, .sPaper = 71,
             .main = [](PDMAIN& m) { m.dwPrintSize = 1u << 31; }});
  // The order of the checks is the point of the test. The class 1.1 lookup must leave the flag at
  // 0, and only the class 2.0 lookup sets it; called the other way round, the flag would already
  // be 1 and the middle check would fail.
  EXPECT_EQ(j.base.m_bNewPaperCodes, 0);
  EXPECT_EQ(j.base.GetDmPaperSizeXL11(&j.job), 108);
  EXPECT_EQ(j.base.m_bNewPaperCodes, 0);
  EXPECT_EQ(j.base.GetDmPaperSizeXL20(&j.job), 145);
  EXPECT_EQ(j.base.m_bNewPaperCodes, 1);
  // The generation is unpacked from h194, where Generation(3) put it at bit 5, while the model
  // number comes from wModelNumber.
  EXPECT_EQ(j.base.m_nDeviceGeneration, 3);
  EXPECT_EQ(j.base.m_nModelNumber, 51);
}

// --- Sources --------------------------------------------------------------

TEST(FinishingMap, MediaSources) {
  const JobSpec listed{.h194 = Generation(5, 0)};  // the fixture model, on the source-261 list
  // The two results differ on purpose in a few rows: source 1 gives 101 for a page but 0 for a
  // cover, 267 gives 0 for a page but a tray for a cover, and the reassignment option affects the
  // page only. A numeric model command passes on its low byte, so 0x1234 becomes 0x34; a value
  // with the top bit set stands for text and gives 0.
  const struct {
    const char* name;
    JobSpec spec;
    SHORT source;
    int page;
    int special;  // the same source as a cover's tray
  } cases[] = {
      {"upper", {}, 1, 101, 0},
      {"lower", {}, 2, 103, 103},
      {"middle", {}, 3, 102, 102},
      {"manual", {}, 4, 100, 100},
      {"envelope", {}, 5, 199, 199},
      {"automatic", {}, 7, 1, 1},
      {"large capacity", {}, 11, 105, 105},
      {"cassette", {}, 14, 101, 101},
      {"257", {}, 257, 104, 104},
      {"258", {}, 258, 105, 105},
      {"258, custom UI 12", {.h202 = 12u << 7}, 258, 104, 104},
      {"259", {}, 259, 106, 106},
      {"261", {}, 261, 106, 106},
      {"261, listed model", listed, 261, 105, 105},
      {"267", {}, 267, 0, 106},
      {"267, listed model", listed, 267, 0, 105},
      {"272", {}, 272, 107, 107},
      {"279", {}, 279, 110, 110},
      {"280", {}, 280, 111, 111},
      {"unknown", {}, 999, 0, 0},
      {"numeric model command", {.sourceCommands = {{3, 0x1234}}}, 3, 0x34, 0x34},
      {"text model command", {.sourceCommands = {{3, 0x80000000u}}}, 3, 0, 0},
      {"reassignment without a table", {.dwOptions = 1u << 8}, 2, 0, 103},
  };
  for (const auto& c : cases) {
    JobSpec spec = c.spec;
    spec.sSource = c.source;
    // Replaces whatever main the row had. Capturing c by reference works because the job is built
    // and used within the same pass of the loop.
    spec.main = [&](PDMAIN& m) {
      m.Cover.dwFlags = 1;
      // The source number starts at bit 1 of the sheet's source word, so 258 is stored as 516.
      // Without the shift the cover would name a different tray than the page.
      m.Cover.wSource = static_cast<WORD>(c.source << 1);
    };
    CMapJob j(spec);
    EXPECT_EQ(j.base.GetMediaSource(&j.job), c.page) << c.name;
    EXPECT_EQ(j.base.GetSpecialSheetSource(&j.job, false), c.special) << c.name;
  }
}

TEST(FinishingMap, SpecialSheetSources) {
  const auto sheets = [](PDMAIN& m) {
    m.Cover.dwFlags = 1;
    m.Cover.wSource = 2 << 1;            // first cover: lower
    m.BackCover.wSource = 3 << 1;        // later covers: middle
    m.Insert.wSource = 4 << 1;           // inserts: manual
  };
  // Bit 0 of the media word picks the way the sheet is chosen: with 0 the tray in wSource is used
  // (5 gives 199), with 1 the media type decides and no tray is returned.
  const auto transparencies = [](WORD mediaWord) {
    return [=](PDMAIN& m) {
      m.Interleave.dwFlags = 1;
      m.Interleave.wSource = 5 << 1;
      m.Interleave.wMediaType = mediaWord;
    };
  };
  // With this h206 bit, "no particular tray" is reported as 1, the code that the automatic source
  // gets in the table above, instead of 0.
  constexpr DWORD kPriorityMode = 1u << 20;
  const struct {
    const char* name;
    JobSpec spec;
    bool firstPageUsed;
    bool insert;
    int expected;
  } cases[] = {
      {"nothing chosen", {}, false, false, 0},
      {"nothing chosen, priority mode", {.h206 = kPriorityMode}, false, false, 1},
      {"first cover", {.main = sheets}, false, false, 103},
      {"later covers", {.main = sheets}, true, false, 102},
      {"insert", {.main = sheets}, false, true, 100},
      {"transparencies from a tray", {.main = transparencies(0)}, false, false, 199},
      {"transparencies by media type", {.main = transparencies(1)}, false, false, 0},
      {"transparencies by media type, priority mode", {.h206 = kPriorityMode, .main = transparencies(1)}, false, false,
       1},
  };
  for (const auto& c : cases) {
    CMapJob j(c.spec);
    // This flag separates the first cover from later ones, so it has to be set before the call.
    // The insert argument takes the insert's tray instead of either cover's.
    j.base.m_bFirstPageSourceUsed = c.firstPageUsed;
    EXPECT_EQ(j.base.GetSpecialSheetSource(&j.job, c.insert), c.expected) << c.name;
  }
}

// --- Copies ---------------------------------------------------------------

TEST(FinishingMap, DeviceCopies) {
  // All four are bits of dwOptions. The RAM disk option is separate from bit 7 of h190, which says
  // that the model itself has a RAM disk; the sorting-bin rows need both to get 1.
  constexpr DWORD kHardDisk = 1u << 1, kRamDisk = 1u << 2, kIgnoreAppCollate = 1u << 12, kStorage = 1u << 21;
  const SHORT kAppCollate = 1;
  // dmCollate counts only when its bit in dmFields is set. The row without the field asks for
  // collation and still gets all 5 copies.
  const DWORD kCollateField = DM_COLLATE;
  const auto mainCollate = [](PDMAIN& m) { m.dwFlags = kCollate; };
  // A result of 1 means that collated copies are not left to the page header; otherwise the header
  // gets sCopies, with 0 raised to 1. Driver collation still gives 1 when the application's choice
  // is ignored, while application collation alone then gives 4. The second value of a bin says
  // whether it sorts: bin 18 with 1 keeps 6 copies, with 0 it gives 1.
  const Case cases[] = {
      {"no collation", {.sCopies = 3}, 3},
      {"copies 0", {.sCopies = 0}, 1},
      {"RAM disk, collated", {.sCopies = 5, .sCollate = kAppCollate, .dwFields = kCollateField, .dwOptions = kRamDisk}, 1},
      {"RAM disk, collate without the field", {.sCopies = 5, .sCollate = kAppCollate, .dwOptions = kRamDisk}, 5},
      {"hard disk, job storage on",
       {.sCopies = 4, .main = [](PDMAIN& m) { m.JobStorage.dwAltMode = 1u << 30; }, .dwOptions = kHardDisk}, 1},
      {"storage option, job storage chosen",
       {.sCopies = 4, .main = [](PDMAIN& m) { m.dwJobRetention = 1u << 20; }, .dwOptions = kStorage}, 1},
      {"driver collation decides", {.sCopies = 4, .main = mainCollate, .dwOptions = kRamDisk | kIgnoreAppCollate}, 1},
      {"application collation ignored",
       {.sCopies = 4, .sCollate = kAppCollate, .dwFields = kCollateField, .dwOptions = kRamDisk | kIgnoreAppCollate},
       4},
      {"sorting bin 18 of a model without RAM disk",
       {.bins = {{18, 1}}, .sCopies = 6, .sCollate = kAppCollate, .dwFields = kCollateField, .dwOptions = kRamDisk}, 6},
      {"sorting bin 18 of a model with RAM disk",
       {.h190 = 1u << 7, .bins = {{18, 1}}, .sCopies = 6, .sCollate = kAppCollate, .dwFields = kCollateField,
        .dwOptions = kRamDisk}, 1},
      {"bin 18 that does not sort",
       {.bins = {{18, 0}}, .sCopies = 6, .sCollate = kAppCollate, .dwFields = kCollateField, .dwOptions = kRamDisk}, 1},
      {"model makes the copies",
       {.h190 = (1u << 14) | (1u << 17), .sCopies = 7, .sCollate = kAppCollate, .dwFields = kCollateField,
        .dwOptions = kRamDisk}, 7},
      {"rotated collation, collated", {.h198 = 1u << 18, .sCopies = 2, .sCollate = kAppCollate, .dwFields = kCollateField},
       1},
      {"rotated collation, no collation anywhere", {.h198 = 1u << 18, .sCopies = 2}, 2},
  };
  for (const Case& c : cases) {
    CMapJob j(c.spec);
    EXPECT_EQ(j.base.GetDeviceCopies(&j.job), c.expected) << c.name;
  }
}

// --- Device units ---------------------------------------------------------

TEST(FinishingMap, DeviceUnits) {
  // A4 printable 4762 x 6817 dots at the reference resolution of 600 dpi.
  // At 600 dpi: 4762 x 720 / 600 = 5714.4 -> 5714, 6817 -> 8180.4 -> 8180.
  // At 300 dpi the printable area is 2381 x 3409 dots; in 1/720 inch at
  // 300: 2381 x 2.4 = 5714.4 -> 5714, 3409 x 2.4 = 8181.6 -> 8181.
  const struct {
    const char* name;
    SHORT orientation;
    SHORT dpi;
    // Passed as an argument, apart from the job's own dpi. A resolution of 0 must return 0 and not
    // be used as a divisor.
    WORD resolution;
    // The two heights differ by one because of rounding: 6817 dots halve to 3408.5, which becomes
    // 3409, and only the last conversion drops its fraction. Landscape swaps x and y.
    DWORD x, y;
  } cases[] = {
      {"portrait, 600 dpi", 1, 600, 600, 5714, 8180},
      {"landscape, 600 dpi", 2, 600, 600, 8180, 5714},
      {"portrait, 300 dpi", 1, 300, 300, 5714, 8181},
      {"resolution 0", 1, 600, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CMapJob j({.sOrientation = c.orientation, .sDpi = c.dpi});
    EXPECT_EQ(j.base.DeviceUnitsX(&j.job, c.resolution), c.x) << c.name;
    EXPECT_EQ(j.base.DeviceUnitsY(&j.job, c.resolution), c.y) << c.name;
  }
}

TEST(FinishingMap, MissingRecordsGiveTheDefaults) {
  // Takes away the model header, the media sizes, pdMain and the setup record at once, so each
  // method below has to test its pointers before it reads through them.
  CMapJob j({.bHeader = false, .sizes = {}, .bMain = false, .bSetup = false});
  EXPECT_EQ(j.base.GetStapleRotation(&j.job), 0);
  EXPECT_EQ(j.base.GetStapleRotationEx(&j.job), 0);
  EXPECT_FALSE(j.base.NeedsFinishingRotation(&j.job));
  EXPECT_EQ(j.base.GetDuplexMode(&j.job), 0);
  // The result is 0 here, while a missing header alone gives -1 in the duplex table; callers
  // cannot rely on -1 whenever records are absent.
  EXPECT_EQ(j.base.GetXLDuplexBinding(&j.job), 0);
  EXPECT_EQ(j.base.GetEffectiveDuplexMode(&j.job), 0);
  EXPECT_EQ(j.base.GetDmPaperSize(&j.job), 2);  // the DEVMODE's A4
  EXPECT_EQ(j.base.GetDeviceCopies(&j.job), 1);
  EXPECT_EQ(j.base.DeviceUnitsX(&j.job, 600), 0u);
}

TEST(FinishingMap, ModelListsHoldTheirRows) {
  size_t n = 0;
  const ModelListEntry* pTable = ModelListTable(&n);
  // Indexed by the numeric value of the list enum, so there must be one slot per list. A new list
  // needs a larger array and a count of its own below.
  size_t counts[3] = {};
  for (size_t i = 0; i < n; ++i) ++counts[static_cast<int>(pTable[i].list)];
  EXPECT_EQ(counts[0], 3u);
  EXPECT_EQ(counts[1], 1u);
  // The counts are exact, 27 rows in total, so adding or dropping a model in the table means
  // changing the number here too.
  EXPECT_EQ(counts[2], 23u);
  // Generation 5 with model 0 is the pair that the source test uses as its listed model. The next
  // two checks show that both the model and the list have to match, not the generation alone.
  EXPECT_TRUE(IsModelInList(ModelList::kSource261Tray5, 5, 0));
  EXPECT_FALSE(IsModelInList(ModelList::kSource261Tray5, 5, 7));
  EXPECT_FALSE(IsModelInList(ModelList::kOutputBinSwap, 5, 0));
}

}  // namespace
