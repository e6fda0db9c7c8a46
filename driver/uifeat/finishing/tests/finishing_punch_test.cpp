// The Finishing page's punch choices: the codes of the hole counts, which
// choices each punch-unit kind shows and allows for the paper, the punch
// rule that switches punching off, the punch commands and the page against
// the settings interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fin_fixture.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/settings/driver_control.h"
#include "platform/winuser_controls.h"
#include "settings_test_support.h"

namespace {

using fintest::World;
using namespace finishing;

// The colour model's finisher tray (2) leads to finisher unit 1, whose
// punch unit punches two or four holes.
constexpr WORD kFinisherTray = 2;
// SetUnitKind patches the record with this index. It has to stay the unit that kFinisherTray leads
// to, or a test would change one unit while the job punches on another.
constexpr WORD kFinisherUnit = 1;

// A field of the destination paper-size record, in place.
void SetPaperField(World& w, DWORD offset, WORD value) {
  // A failed ASSERT leaves only this helper, not the calling test, so the test goes on with the
  // paper record unchanged and the failure recorded.
  ModelDataRecord* r = w.pd.GetDestMediaSize();
  ASSERT_NE(r, nullptr);
  // The offset counts bytes, hence the BYTE cast before the addition. Callers pass offsetof of a
  // WORD member of MDMediaSizeRecord, and exactly two bytes are overwritten.
  std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &value, sizeof(value));
}

// The tests call this before Open, so that the page is built from the changed kind and its visible
// choices and stored code already fit it.
void SetUnitKind(World& w, WORD kind) { w.pd.SetRecordField<WORD>(16, kFinisherUnit, 16, kind); }

// The code is not the hole count: 5, 6 and 7 punch two holes just as 2 does, and 8 and 10 punch
// three like 3. Code 0 belongs to the single choice, counts as one hole and has its own text, 600.
TEST(PunchCodes, HoleCountsAndStateTexts) {
  struct Row {
    WORD code;
    INT holes;
    UINT text;
  };
  const Row rows[] = {{0, 1, 600},  {2, 2, 6322},  {5, 2, 6322},  {6, 2, 6322},  {7, 2, 6322},  {3, 3, 6323},
                      {8, 3, 6323}, {10, 3, 6323}, {4, 4, 6324},  {11, 4, 6324}, {13, 4, 6324}, {1, 2, 6322},
                      {14, 2, 6322}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(PunchHoleCount(r.code), r.holes);
    EXPECT_EQ(PunchStateText(true, r.code), r.text);
  }
  // The on flag wins over the code: 3 would give 6323 when on, but gives the Off text here.
  EXPECT_EQ(PunchStateText(false, 3), 562u);
}

// With families, codes 5-7, 8-10 and 11-13 are the two-, three- and four-hole groups, and a new
// choice keeps the place inside the group. Code 9 is second in 8-10, so two holes gives 6, second
// in 5-7; 13 is third, so three holes gives 10. Codes outside the groups, such as 4 and 0, lead to
// the first place.
TEST(PunchCodes, ChoiceWritesTheCodeOfItsFamily) {
  struct Row {
    INT picture;
    WORD current;
    bool families;
    WORD code;
  };
  const Row rows[] = {
      // Without extended finishing (or on a class-4 model) 2, 3, 4 and 0.
      {kPicPunch2, 9, false, 2}, {kPicPunch3, 2, false, 3}, {kPicPunch4, 2, false, 4}, {kPicPunch5, 4, false, 0},
      // With it, the family of the current code.
      {kPicPunch2, 9, true, 6},  {kPicPunch2, 4, true, 5},  {kPicPunch3, 13, true, 10}, {kPicPunch4, 7, true, 13},
      {kPicPunch4, 12, true, 12}, {kPicPunch3, 0, true, 8},
      // Any other control changes nothing.
      {kPicPunch1, 9, true, 9},  {kPunchRadio2, 4, false, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.picture << " from " << r.current << " families " << r.families);
    EXPECT_EQ(PunchCodeForChoice(r.picture, r.current, r.families), r.code);
  }
}

// A code the unit can punch stays, and another falls back to one it can. Unlike a click, the
// fallback does not keep the place in the group: kind 1 turns 9 into 5, not 6.
TEST(PunchCodes, DefaultCodeFitsTheUnitKind) {
  struct Row {
    WORD kind, code;
    bool families;
    WORD result;
  };
  // With families even a fitting plain code is rewritten to the first of its group: kind 2 turns 2
  // into 5 and 3 into 8, and kind 3 turns 4 into 11. Without families a fitting grouped code still
  // stays, as 12 does on kind 3. Kinds 0 and 7 hand the code back unchanged.
  const Row rows[] = {
      {1, 3, false, 2},  {1, 0, false, 2},  {1, 6, true, 6},    {1, 9, true, 5},    {2, 2, true, 5},
      {2, 3, true, 8},   {2, 6, true, 6},   {2, 7, true, 7},    {2, 9, true, 9},    {2, 10, true, 10},
      {2, 4, true, 5},   {2, 11, true, 5},  {2, 4, false, 2},   {2, 0, false, 0},   {2, 8, false, 8},
      {3, 3, false, 2},  {3, 3, true, 5},   {3, 4, true, 11},   {3, 12, false, 12}, {3, 9, false, 2},
      {4, 2, false, 4},  {4, 0, false, 4},  {4, 12, true, 12},  {4, 5, true, 11},   {0, 9, true, 9},
      {7, 3, false, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " code " << r.code << " families " << r.families);
    EXPECT_EQ(DefaultPunchCode(r.kind, r.code, r.families), r.result);
  }
}

// The choices each punch-unit kind shows and lets the user click, and the
// code a click writes.
TEST(PunchChoices, ByUnitKindPaperAndTray) {
  struct Row {
    const char* name;
    WORD kind;
    WORD trayType;  // 0: the model's own
    WORD paperClass;
    bool two, three, four, single;  // shown
    INT click;                      // radio clicked
    // Whether punching is on after the click. The locked rows expect false, and their code is then
    // the 2 stored before Open, not that of the clicked radio.
    bool on;
    WORD code;
    const char* state;
  };
  const Row rows[] = {
      {"kind 1: two holes only", 1, 0, 1, true, false, false, false, kPunchRadio2, true, 2, "2 Holes"},
      {"kind 2: two and three holes", 2, 0, 1, true, true, false, false, kPunchRadio3, true, 3, "3 Holes"},
      {"kind 2, paper class 2: three holes locked", 2, 0, 2, true, true, false, false, kPunchRadio3, false, 2, "Off"},
      {"kind 3: two and four holes", 3, 0, 1, true, false, true, false, kPunchRadio4, true, 4, "4 Holes"},
      {"kind 3, paper class 2: four holes locked", 3, 0, 2, true, false, true, false, kPunchRadio4, false, 2, "Off"},
      {"kind 4: four holes only", 4, 0, 1, false, false, true, false, kPunchRadio4, true, 4, "4 Holes"},
      {"kind 2 on a tray of type 25: the single choice", 2, 25, 1, false, false, false, true, kPunchRadio5, true, 0,
       "Default Order"},
      {"kind 2 on a tray of type 63: the single choice", 2, 63, 1, false, false, false, true, kPunchRadio5, true, 0,
       "Default Order"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    SetUnitKind(w, r.kind);
    w.pd.SetHeaderWord(184, 0);  // model class 0: the single choice on trays of type 25 and 63
    if (r.trayType) w.pd.SetRecordField<WORD>(6, kFinisherTray, 14, r.trayType);
    SetPaperField(w, offsetof(MDMediaSizeRecord, wPunch), r.paperClass);
    // Code 2 without kPunchOn: the page opens with punching off, so the None radio is the one
    // checked before the click.
    w.Main()->Punch.wPunch = 2;
    // The job already lies on the punch tray, so the check after the click proves that the tray is
    // kept. The move from another tray has its own test below.
    w.Main()->wOutputBin = kFinisherTray;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->PunchOffered());
    EXPECT_FALSE(w.tab->PunchDisabled());
    EXPECT_TRUE(w.Visible(kPunchRadio1));
    EXPECT_TRUE(w.Checked(kPunchRadio1));
    EXPECT_EQ(w.Visible(kPicPunch2), r.two);
    EXPECT_EQ(w.Visible(kPicPunch3), r.three);
    EXPECT_EQ(w.Visible(kPicPunch4), r.four);
    EXPECT_EQ(w.Visible(kPicPunch5), r.single);
    EXPECT_EQ(w.Visible(kPunchRadio5), r.single);
    // A choice that takes the two-hole place lines up with it.
    const INT moved = r.single ? kPunchRadio5 : (r.four && !r.two) ? kPunchRadio4 : (r.four ? kPunchRadio4 : 0);
    if (moved) {
      RECT rc{}, rr{};
      GetWindowRect(w.Item(moved), &rc);
      // With two and four holes shown (kind 3), the four-hole radio takes the three-hole place.
      // Alone (kind 4) it takes the two-hole place, as the single choice does. Only the left edges
      // are compared.
      GetWindowRect(w.Item(r.four && r.two ? kPunchRadio3 : kPunchRadio2), &rr);
      EXPECT_EQ(rc.left, rr.left);
    }
    w.Click(r.click);
    EXPECT_EQ((w.Main()->Punch.wPunch & kPunchOn) != 0, r.on);
    EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, r.code);
    // A click on a locked radio must leave the None radio checked, so the expected radio depends
    // on the outcome and not on the click alone.
    EXPECT_TRUE(w.Checked(r.on ? r.click : kPunchRadio1));
    EXPECT_EQ(w.Text(kPunchState), r.state);
    if (r.on) {
      EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray);
      EXPECT_TRUE(w.Main()->Punch.wPunch & kPunchShown);
    }
    w.Snapshot(std::string("punch-kind-") + std::to_string(r.kind) + (r.single ? "-single" : "") +
               (r.paperClass == 2 ? "-class2" : ""));
  }
}

TEST(PunchChoices, PunchOnMovesTheJobToThePunchTrayAndOffWritesTwoHoles) {
  World w;
  // Four holes stored but switched off, so the click has to add the on bit while the code stays 4.
  w.Main()->Punch.wPunch = 4;
  ASSERT_TRUE(w.Open());
  // The job must start away from the punch tray, or the move checked after the click would prove
  // nothing.
  ASSERT_EQ(w.Main()->wOutputBin, 0);
  w.Click(kPunchRadio4);
  EXPECT_EQ(w.Main()->Punch.wPunch & (kPunchOn | kPunchCodeMask), kPunchOn | 4);
  EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray) << "the punch tray";
  w.Snapshot("punch-four-holes");
  // Off: the two-hole code, the shown bit kept.
  w.Click(kPunchRadio1);
  EXPECT_FALSE(w.Main()->Punch.wPunch & kPunchOn);
  EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, 2);
  EXPECT_TRUE(w.Main()->Punch.wPunch & kPunchShown);
  EXPECT_EQ(w.Text(kPunchState), "Off");
  // A second off click while off changes nothing.
  const WORD before = w.Main()->Punch.wPunch;
  // This clicks the picture where the step before clicked the radio, so both controls of the
  // choice are covered. The whole word is compared, the shown bit included.
  w.Click(kPicPunch1);
  EXPECT_EQ(w.Main()->Punch.wPunch, before);
}

// The code would read 2 after a repeated click whether or not the command ran again, so the focus
// serves as the witness: a command that ran would take it from the staple check box.
TEST(PunchChoices, TheSameChoiceAgainChangesNothing) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kPicPunch2);
  ASSERT_TRUE(w.Main()->Punch.wPunch & kPunchOn);
  // The focus stays where the test puts it: the click is a no-op.
  SetFocus(w.Item(kStapleCheck));
  w.Click(kPicPunch2);
  EXPECT_EQ(GetFocus(), w.Item(kStapleCheck));
  EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, 2);
}

TEST(PunchChoices, ExtendedFinishingKeepsThePositionFamily) {
  struct Row {
    WORD modelClass;
    WORD stored;
    INT click;
    WORD code;
    bool positionButton;
  };
  // Two steps lead to each class 3 result. Opening fits the stored code to kind 2, so 9 stays 9
  // and 4 becomes 5; the click then keeps the place, giving 6 from 9, 5 from 5 and 10 from 7.
  const Row rows[] = {
      // Class 3: the family of the stored code; a four-hole code fits the
      // two/three-hole unit as 5 first.
      {3, 9, kPunchRadio2, 6, true},
      {3, 4, kPunchRadio2, 5, true},
      {3, 7, kPunchRadio3, 10, true},
      // Class 4 has extended finishing but writes 2, 3 and 4, and shows no
      // position button.
      {4, 9, kPunchRadio2, 2, false},
      {4, 2, kPunchRadio3, 3, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "class " << r.modelClass << " stored " << r.stored);
    World w;
    SetUnitKind(w, 2);
    w.pd.SetHeaderWord(184, r.modelClass);
    w.Main()->Punch.wPunch = r.stored;
    w.Main()->wOutputBin = kFinisherTray;
    ASSERT_TRUE(w.Open());
    w.Click(r.click);
    EXPECT_TRUE(w.Main()->Punch.wPunch & kPunchOn);
    EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, r.code);
    EXPECT_EQ(w.Visible(kPunchSettings), r.positionButton);
    if (r.positionButton) {
      EXPECT_TRUE(w.Enabled(kPunchSettings));
    }
  }
}

TEST(PunchRule, PaperAndTrayThatSwitchPunchingOff) {
  struct Row {
    const char* name;
    WORD paperCode;
    WORD trayType;
    bool on;
  };
  // The rule needs both the paper and the tray: 299 switches punching off on tray type 9 but not
  // on type 3. The 9 of the A4 row is a paper code, not a tray type.
  const Row rows[] = {
      {"A4 on the finisher tray", 9, 0, true},
      {"paper code 299 on a tray of type 9", 299, 9, false},
      {"paper code 285 on a tray of type 9", 285, 9, false},
      {"paper code 299 on another tray type", 299, 3, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    SetPaperField(w, offsetof(MDMediaSizeRecord, wValueId), r.paperCode);
    if (r.trayType) w.pd.SetRecordField<WORD>(6, kFinisherTray, 14, r.trayType);
    // Punching starts switched on and nothing is clicked, so opening the page must itself apply
    // the rule and clear the on bit.
    w.Main()->Punch.wPunch = kPunchOn | 2;
    w.Main()->wOutputBin = kFinisherTray;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ((w.Main()->Punch.wPunch & kPunchOn) != 0, r.on);
    EXPECT_EQ(w.tab->PunchDisabled(), !r.on);
    EXPECT_EQ(w.Checked(kPunchRadio1), !r.on);
  }
}

TEST(PunchRule, PaperCode11WithTheEdgeOnSwitchesPunchingOffOnTheListedModels) {
  struct Row {
    INT deviceClass, family;
    bool off;
  };
  // The last row has the same paper and edge as the others but a family that is not listed, which
  // shows that the model decides.
  const Row rows[] = {{2, 94, true}, {3, 51, true}, {3, 65, true}, {2, 20, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.deviceClass << "/" << r.family);
    World w;
    w.pd.SetHeaderBit(210, 17, true);  // the feed-edge unit
    // Device class in +194 bits 5-8; the family in +250 (+198 bit 30).
    for (int bit = 0; bit < 4; ++bit) w.pd.SetHeaderBit(194, 5 + bit, (r.deviceClass >> bit) & 1);
    // The family word at 250 is used with this bit set, so both are written together. The class
    // loop above turns 3 into bits 5 and 6 set, 7 and 8 clear.
    w.pd.SetHeaderBit(198, 30, true);
    w.pd.SetHeaderWord(250, static_cast<WORD>(r.family));
    SetPaperField(w, offsetof(MDMediaSizeRecord, wValueId), 11);
    w.Main()->Punch.wPunch = kPunchOn | 2;
    w.Main()->wFeedingEdge = kEdgeOn | 0;
    w.Main()->wOutputBin = kFinisherTray;
    ASSERT_TRUE(w.Open());
    // Proves that the patched header really reads as this family. Without it, the row that expects
    // punching to stay on could pass for the wrong reason.
    ASSERT_EQ(static_cast<INT>(ModelHeader(w.pd.GetModelHeader()).ModelFamily()), r.family);
    EXPECT_EQ(!(w.Main()->Punch.wPunch & kPunchOn), r.off);
  }
}

TEST(PunchChoices, PdlClassSevenLocksEveryChoice) {
  World w;
  w.pd.GetPrinterSetup()->bPdlId = 7;
  w.Main()->Punch.wPunch = kPunchOn | 4;
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  for (INT id : {kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4, kPunchRadio5}) EXPECT_FALSE(w.Enabled(id)) << id;
  EXPECT_TRUE(w.Checked(kPunchRadio1));
  // The radio is locked, so the click must not reach the stored code: it stays 4 although the page
  // shows None as checked.
  w.Click(kPunchRadio2);
  EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, 4);
  w.Snapshot("punch-pdl7");
}

TEST(PunchChoices, ReadOnlyPageShowsTheCodeLocked) {
  World w;
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  w.Main()->Punch.wPunch = kPunchOn | kPunchShown | 4;
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  // Only the choices of the model's own unit are checked here: none, two and four holes.
  for (INT id : {kPunchRadio1, kPunchRadio2, kPunchRadio4}) EXPECT_FALSE(w.Enabled(id)) << id;
  w.Click(kPunchRadio2);
  EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, 4);
  // The chosen picture shows chosen and disabled.
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch4), 50679u);
  // Not chosen and disabled. The same picture on a usable page is 50665, as the next test shows.
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch2), 50666u);
  w.Snapshot("punch-read-only");
}

TEST(PunchChoices, PicturesFollowTheChoice) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch1), 50687u) << "off is the chosen none picture";
  w.Click(kPicPunch4);
  // Handles the waiting messages first, so that the pictures are read after any update the click
  // left in the queue.
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch4), 50681u);
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch1), 50683u);
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch2), 50665u);
}

// ---- The page and the settings interface agree on punching ---------------------------------

TEST(FinishingAgreement, PunchThroughThePageAndThroughTheInterface) {
  struct Row {
    INT radio;
    WORD code;
  };
  // Two and four are the hole counts the unmodified model's punch unit offers, so no unit has to
  // be patched.
  for (const Row& r : {Row{kPunchRadio2, 2}, Row{kPunchRadio4, 4}}) {
    SCOPED_TRACE(r.code);
    // Through the page, read by the interface.
    {
      World w;
      ASSERT_TRUE(w.Open());
      w.Click(r.radio);
      // The page is left before the interface reads, so the values compared are those that remain
      // once the user has gone to another tab.
      ASSERT_TRUE(w.tab->DeActivate(0));
      EXPECT_TRUE(w.Main()->Punch.wPunch & kPunchShown);
      fintest::SettingsInterface i(w);
      BOOL bOn = FALSE;
      // Both start values differ from the expected ones, so the checks pass only if GetPunch
      // writes through both pointers.
      INT nCode = -1;
      ASSERT_TRUE(i.dc.GetPunch(&bOn, &nCode));
      EXPECT_TRUE(bOn);
      EXPECT_EQ(nCode, r.code);
    }
    // Through the interface, read by the page.
    {
      World w;
      {
        // The inner block ends the interface object before the page opens, so the page reads what
        // was left in the job's settings and not a live object.
        fintest::SettingsInterface i(w);
        ASSERT_TRUE(i.dc.SetPunch(TRUE, r.code));
      }
      EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray) << "the interface moves the job to a punching tray too";
      EXPECT_TRUE(w.Main()->Punch.wPunch & kPunchShown);
      ASSERT_TRUE(w.Open());
      EXPECT_TRUE(w.Checked(r.radio));
      EXPECT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, r.code);
    }
  }
}

}  // namespace
