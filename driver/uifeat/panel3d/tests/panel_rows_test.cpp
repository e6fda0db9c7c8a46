// The values of the panel's rows with rules of their own, one table a row.
#include <gtest/gtest.h>

#include "uifeat/panel_rows.h"

namespace {

using namespace zv::uifeat::rows;

// The finishing-edge word: edge code, orientation (bits 10-11), sub-edges
// s12 (bits 12-13) and s14 (bits 14-15), bit 9 on.
WORD Edge(DWORD e, DWORD o, DWORD s12 = 0, DWORD s14 = 0, bool on = true) {
  // The arguments are shifted in without masks, so an orientation or sub-edge above 3 would spill
  // into the next field. For example, Edge(4, 2, 0, 2) is 4 | 0x200 | 0x800 | 0x8000 = 0x8A04.
  return static_cast<WORD>(e | (on ? 1u << 9 : 0) | (o << 10) | (s12 << 12) | (s14 << 14));
}

TEST(PanelRows, FeedEdge) {
  struct Case {
    DWORD edge, orientation;
    UINT text;
  };
  // Codes 0 to 3 count up from 6343 for orientation 1 and from 6347 for orientation 2, so 3/2
  // gives 6350. Code 4 has one text for both orientations, higher codes give 562, and orientation
  // 0 reads like 2.
  for (const Case& c : {Case{0, 1, 6343}, Case{1, 1, 6344}, Case{2, 1, 6345}, Case{3, 1, 6346}, Case{4, 1, 398},
                        Case{0, 2, 6347}, Case{3, 2, 6350}, Case{4, 2, 398}, Case{0, 0, 6347}, Case{5, 1, 562},
                        Case{255, 2, 562}})
    EXPECT_EQ(FeedEdgeText(c.edge, c.orientation), c.text) << c.edge << "/" << c.orientation;
  // The row function unpacks the word before it looks up the text: Edge(1, 2) is code 1 in
  // orientation 2, hence 6347 + 1. A clear bit 9 or a false last argument gives 562 whatever the
  // code.
  EXPECT_EQ(FeedEdgeRow(1, Edge(1, 1), true), 6344u);
  EXPECT_EQ(FeedEdgeRow(1, Edge(1, 2), true), 6348u);
  EXPECT_EQ(FeedEdgeRow(1, Edge(1, 1, 0, 0, false), true), 562u);
  EXPECT_EQ(FeedEdgeRow(1, Edge(1, 1), false), 562u);
}

TEST(PanelRows, Staple) {
  const WORD on = 1u << 9;
  struct Case {
    const char* what;
    DWORD code;
    WORD edge;
    DWORD finisher;
    bool edgeCapable;
    UINT text;
  };
  // The first eight rows have no edge capability and show the text of the code alone. The letters
  // A to D group feeding edges for which the finisher class can replace that text: edge 0 portrait
  // turns code 4 from 6307 into 442 for class 3, but leaves it alone for class 2. With edge code 4
  // the deciding edge sits in a sub-edge field, s12 in the portrait rows and s14 in the landscape
  // ones.
  const Case cases[] = {
      {"plain codes 1", 1, 0, 0, false, 459},
      {"code 2", 2, 0, 0, false, 6306},
      {"code 3", 3, 0, 0, false, 6308},
      {"code 4", 4, 0, 0, false, 6307},
      {"code 5", 5, 0, 0, false, 6309},
      {"code 6", 6, 0, 0, false, 6310},
      {"code 7", 7, 0, 0, false, 6311},
      {"code 8", 8, 0, 0, false, 562},
      {"A: code 4, f3, edge 0 portrait", 4, Edge(0, 1), 3, true, 442},
      {"A: f2 keeps 6307", 4, Edge(0, 1), 2, true, 6307},
      {"A by s14 2 landscape", 4, Edge(4, 2, 0, 2), 3, true, 442},
      {"B: code 4, f3, edge 1", 4, Edge(1, 1), 3, true, 443},
      {"B: code 2, f3 shows 6307 once", 2, Edge(1, 1), 3, true, 6307},
      {"B: code 2, f1", 2, Edge(3, 2), 1, true, 443},
      {"B by s12 1 portrait", 2, Edge(4, 1, 1), 2, true, 443},
      {"C: code 2, f2, edge 0 landscape", 2, Edge(0, 2), 2, true, 6307},
      {"C: f3 keeps 6306", 2, Edge(2, 1), 3, true, 6306},
      {"C by s12 2 portrait", 2, Edge(4, 1, 2), 1, true, 6307},
      {"D: code 2, f1, edge 1 landscape", 2, Edge(1, 2), 1, true, 442},
      {"D: code 4, f3, edge 3 portrait", 4, Edge(3, 1), 3, true, 443},
      {"D: f0 keeps", 2, Edge(3, 1), 0, true, 6306},
      {"D by s14 1 landscape", 4, Edge(4, 2, 0, 1), 2, true, 443},
      {"edge option bit clear", 4, Edge(0, 1, 0, 0, false), 3, true, 6307},
      {"no edge capability", 4, Edge(0, 1), 3, false, 6307},
  };
  for (const Case& c : cases) {
    StapleInputs in;
    in.dwCode = c.code;
    in.wFeedingEdge = c.edge;
    in.wStaple = on;
    in.dwFinisherClass = c.finisher;
    in.bEdgeCapable = c.edgeCapable;
    in.bStapleCapable = true;
    EXPECT_EQ(StapleText(in), c.text) << c.what;
    // Each case runs twice more with one condition removed, since either one alone must give 562
    // even where the edge rules would choose another text.
    in.wStaple = 0;
    EXPECT_EQ(StapleText(in), 562u) << c.what << " (stapling off)";
    // Stapling must be on again before the capability goes away; otherwise the cleared word could
    // still be the cause of 562 and the last check would prove nothing.
    in.wStaple = on;
    in.bStapleCapable = false;
    EXPECT_EQ(StapleText(in), 562u) << c.what << " (no staple capability)";
  }
  StapleInputs in;
  in.dwCode = 2;
  in.wStaple = on;
  in.bStapleCapable = true;
  // This device class and model family replace the usual 6306 of code 2 with 4125. The replacement
  // does not apply when the inputs come from the devmode, as the second check shows.
  in.dwDeviceClass = 3;
  in.dwModelFamily = 56;
  EXPECT_EQ(StapleText(in), 4125u);
  in.bFromDevmode = true;
  EXPECT_EQ(StapleText(in), 6306u);
}

TEST(PanelRows, Punch) {
  struct Case {
    DWORD kind, code;
    UINT byCode, codeOnly, fromDevmode;
  };
  // The three forms part in just two rows, both of kind 2: code 0 gives 460 instead of 600 in the
  // devmode form, and 0xFFFFFFFF gives 562 instead of 460 in the code-only form. Kinds 0 and 5
  // give 562 in every form.
  const Case cases[] = {
      {0, 3, 562, 562, 562},   {1, 0, 460, 460, 460},   {1, 9, 460, 460, 460},   {2, 0, 600, 600, 460},
      {2, 3, 461, 461, 461},   {2, 8, 461, 461, 461},   {2, 10, 461, 461, 461},  {2, 4, 460, 460, 460},
      {3, 4, 462, 462, 462},   {3, 13, 462, 462, 462},  {3, 3, 460, 460, 460},   {4, 0, 462, 462, 462},
      {5, 3, 562, 562, 562},   {2, 0xFFFFFFFF, 460, 562, 460},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PunchTable(c.kind, c.code, PunchForm::kByCode), c.byCode) << c.kind << "/" << c.code;
    EXPECT_EQ(PunchTable(c.kind, c.code, PunchForm::kCodeOnly), c.codeOnly) << c.kind << "/" << c.code;
    EXPECT_EQ(PunchTable(c.kind, c.code, PunchForm::kFromDevmode), c.fromDevmode) << c.kind << "/" << c.code;
  }
  // Bit 15 of the third argument switches punching on and the last argument is the capability;
  // without either of them the row shows 562 instead of the table's 600.
  EXPECT_EQ(PunchRow(2, 0, 0x8000, true), 600u);
  EXPECT_EQ(PunchRow(2, 0, 0x0000, true), 562u);
  EXPECT_EQ(PunchRow(2, 0, 0x8000, false), 562u);
  // The flag starts false, so the first EXPECT_TRUE proves that the call itself set it.
  bool shown = false;
  EXPECT_EQ(PunchRowFromDevmode(2, 0x8000, true, &shown), 460u);
  EXPECT_TRUE(shown);
  // The devmode form takes the punch code from the same word as the on bit: 0x8000 | 9 is code 9
  // with punching on. The bare 9 below has the code but not the bit, and gives 562.
  EXPECT_EQ(PunchRowFromDevmode(2, 0x8000 | 9, true, &shown), 461u);
  EXPECT_EQ(PunchRowFromDevmode(2, 9, true, &shown), 562u);
  PunchRowFromDevmode(2, 0x8000, false, &shown);
  EXPECT_FALSE(shown);
}

TEST(PanelRows, PosterTilings) {
  struct Case {
    const char* what;
    DWORD tiling;
    bool uneven, pdl11, canUneven;
    DWORD columns, rows, stored;
    bool clearBit, off;
  };
  // Uneven tilings such as 2x1 need the capability and a PDL other than 11; otherwise the poster
  // is off and its bit is to be cleared, while the stored tiling stays. With the capability but a
  // paper that cannot take them, they become 2x2, in the stored value too. 1x1 is off without
  // clearing the bit, and 3x2 shows no grid yet does not count as off.
  const Case cases[] = {
      {"2x1 without the capability", Tiling(2, 1), false, false, false, 0, 0, Tiling(2, 1), true, true},
      {"2x1 under PDL 11", Tiling(2, 1), true, true, true, 0, 0, Tiling(2, 1), true, true},
      {"2x1 with it, not A4", Tiling(2, 1), true, false, false, 2, 2, Tiling(2, 2), false, false},
      {"2x1 with it on A4", Tiling(2, 1), true, false, true, 2, 1, Tiling(2, 1), false, false},
      {"1x2 on A4", Tiling(1, 2), true, false, true, 1, 2, Tiling(1, 2), false, false},
      {"4x2 not A4", Tiling(4, 2), true, false, false, 2, 2, Tiling(2, 2), false, false},
      {"2x2 even without the capability", Tiling(2, 2), false, false, false, 2, 2, Tiling(2, 2), false, false},
      {"3x3", Tiling(3, 3), false, false, false, 3, 3, Tiling(3, 3), false, false},
      {"5x5", Tiling(5, 5), false, false, false, 5, 5, Tiling(5, 5), false, false},
      {"1x1", Tiling(1, 1), true, false, true, 0, 0, Tiling(1, 1), false, true},
      {"3x2 is no grid", Tiling(3, 2), true, false, true, 0, 0, Tiling(3, 2), false, false},
  };
  for (const Case& c : cases) {
    const PosterShown s = PosterFor(c.tiling, c.uneven, c.pdl11, c.canUneven);
    EXPECT_EQ(s.dwColumns, c.columns) << c.what;
    EXPECT_EQ(s.dwRows, c.rows) << c.what;
    EXPECT_EQ(s.dwStoredTiling, c.stored) << c.what;
    EXPECT_EQ(s.bClearPosterBit, c.clearBit) << c.what;
    EXPECT_EQ(s.bOff, c.off) << c.what;
  }
  // 1 x 2 of A4 portrait in millimetres: twice the column width, the plain
  // two-row height.
  const PosterShown s = PosterFor(Tiling(1, 2), true, false, true);
  // Fractions are cut off, not rounded, and only after doubling: 2 * 210.9 = 421.8 gives 421,
  // where cutting first would give 420.
  EXPECT_EQ(PosterText(s, 210.9, 594.7, "mm."), "2 - 421 x 594 mm.");
  const PosterShown w = PosterFor(Tiling(2, 1), true, false, true);
  // For 2 x 1 it is the height that doubles, 2 * 297.5 = 595, and the width that stays.
  EXPECT_EQ(PosterText(w, 420.0, 297.5, "in."), "2 - 420 x 595 in.");
  // Sizes beyond the integer range must print as 0, because converting such a double to an integer
  // directly is undefined in C++.
  EXPECT_EQ(PosterText(w, 1e300, -1e300, "mm."), "2 - 0 x 0 mm.");
}

TEST(PanelRows, JobStorage) {
  struct Case {
    const char* what;
    StorageInputs in;
    bool can;
  };
  // The inputs are positional: PDL class, flag, built in, optional, setup bits. Class 7 refuses
  // even when all the others allow storage. Without the flag a built-in store does not count, but
  // an optional one with setup bit 2 still does.
  const Case cases[] = {
      {"PDL class 7", {7, true, true, true, 0x6}, false},
      {"built in", {0, true, true, false, 0}, true},
      {"setup bit 1", {0, true, false, false, 0x2}, true},
      {"optional and bit 2", {0, true, false, true, 0x4}, true},
      {"optional without bit 2", {0, true, false, true, 0}, false},
      {"bit 21", {0, true, false, false, 1u << 21}, true},
      {"no flag, optional and bit 2", {0, false, false, true, 0x4}, true},
      {"no flag, built in", {0, false, true, false, 0x2}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanStoreJobs(c.in), c.can) << c.what;
  // The index is the storage mode. Modes 2 and 3 have their texts in reverse numeric order, and
  // modes 4 and 11 have none of their own, so they give 562.
  const UINT texts[] = {464, 465, 467, 466, 562, 470, 471, 1104, 499, 477, 7023, 562};
  for (DWORD m = 0; m < 12; ++m) EXPECT_EQ(JobStorageText(true, m), texts[m]) << m;
  EXPECT_EQ(JobStorageText(false, 1), 562u);
  // Mode 10 is shown only with bit 1 of the last argument set and falls back to mode 1 without it;
  // mode 3 passes through unchanged.
  EXPECT_EQ(ShownStorageMode(10, 10, 0), 1u);
  EXPECT_EQ(ShownStorageMode(10, 10, 0x2), 10u);
  EXPECT_EQ(ShownStorageMode(3, 2, 0), 3u);
  // The tag is cut out and put in front, and the spaces on both sides of it stay, hence the two
  // spaces before "print". Mode 8 gets its tag even when the text had none, and mode 1 leaves the
  // text alone.
  EXPECT_EQ(MoveStorageTag(u"Box (VMB) print", 7), u"(VMB)Box  print");
  EXPECT_EQ(MoveStorageTag(u"Secure (SPB)", 8), u"(SPB)Secure ");
  EXPECT_EQ(MoveStorageTag(u"Secure", 8), u"(SPB)Secure");
  EXPECT_EQ(MoveStorageTag(u"Proof", 1), u"Proof");
}

TEST(PanelRows, ColourAdjustment) {
  ColorAdjInputs with, without;
  with.bCapable = true;
  struct Case {
    DWORD a;
    UINT withC, withoutC;
  };
  // Values without a text of their own fall back to 1180 or, without the capability, 1160. Value
  // 12 has its own text only without the capability, while 13 and 15 give the same text either way
  // as long as the extra inputs are unset.
  for (const Case& c : {Case{0, 1180, 1160}, Case{1, 1181, 1161}, Case{2, 1182, 1162}, Case{3, 1183, 1163},
                        Case{4, 1180, 1160}, Case{9, 1180, 1160}, Case{10, 1184, 1164}, Case{11, 1185, 1165},
                        Case{12, 1180, 1166}, Case{13, 1160, 1160}, Case{14, 1180, 1160}, Case{15, 1180, 1180},
                        Case{16, 1180, 1160}}) {
    EXPECT_EQ(ColorAdjustmentText(true, c.a, with), c.withC) << c.a;
    EXPECT_EQ(ColorAdjustmentText(true, c.a, without), c.withoutC) << c.a;
  }
  EXPECT_EQ(ColorAdjustmentText(false, 1, with), 6470u);
  // From here on the inputs build up: each check adds the fields that lift one value off its
  // fallback, so the order of these lines matters. The count moves 13 from 1160 to 6471.
  with.wAdjust13Count = 2;
  EXPECT_EQ(ColorAdjustmentText(true, 13, with), 6471u);
  with.dwPdlClass = 3;
  with.dwPantoneSupport = 1;
  EXPECT_EQ(ColorAdjustmentText(true, 14, with), 6472u);
  with.bColorAdjFlag = 1;
  EXPECT_EQ(ColorAdjustmentText(true, 15, with), 1192u);
  // The flag changes value 15 only together with the capability; here the text stays 1180.
  without.bColorAdjFlag = 1;
  EXPECT_EQ(ColorAdjustmentText(true, 15, without), 1180u);
}

TEST(PanelRows, LeanPrint) {
  struct Case {
    LONG level;
    WORD count, language;
    UINT text;
  };
  // A level of 0 or below gives 562 before anything else counts. With a count, levels 1 to 5 have
  // their own texts, level 3 also depends on the language, and level 7 gives 0. With a count of
  // zero, levels 2 and 3 give 1502 and 1503, and the other positive levels tested give 561.
  for (const Case& c : {Case{0, 3, 9, 562}, Case{-1, 3, 9, 562}, Case{1, 3, 9, 6488}, Case{2, 3, 9, 6489},
                        Case{3, 3, 9, 6457}, Case{3, 3, 0x0411, 6497}, Case{4, 3, 9, 6495}, Case{5, 3, 9, 6496},
                        Case{7, 3, 9, 0}, Case{2, 0, 9, 1502}, Case{3, 0, 9, 1503}, Case{1, 0, 9, 561},
                        Case{9, 0, 9, 561}})
    EXPECT_EQ(LeanPrintText(c.level, c.count, c.language), c.text) << c.level << " " << c.count;
}

}  // namespace
