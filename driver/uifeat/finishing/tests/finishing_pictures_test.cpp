// The Finishing page's pictures: the staple and punch pictures by state and
// under the cursor, the "not installed" mark, the hover procedures (hand
// cursor, pressed partner, hover text, one tracking flag for the page) and
// the check-box adjustments of high-density screens.
#include <gtest/gtest.h>

#include <string>

#include "fin_fixture.h"
#include "platform/commctrl.h"

namespace {

using fintest::World;
using namespace finishing;

// The tests store this in `wOutputBin` before opening the page, so that the finisher tray is
// already chosen when the controls first take their state.
constexpr WORD kFinisherTray = 2;
// Selects the unit entry that `SetRecordField` changes in record 16. The tests write its stapler
// byte at 13 and its punch word at 16.
constexpr WORD kFinisherUnit = 1;

// A control's rectangle in the page's client coordinates.
RECT ItemRect(World& w, INT id) {
  RECT r{};
  GetWindowRect(w.Item(id), &r);
  // A null source window means screen coordinates, which is what `GetWindowRect` returns. The RECT
  // is passed as two points, hence the count of 2.
  MapWindowPoints(nullptr, w.Page(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The result is in the control's own client coordinates, unlike `ItemRect`, because `HoverOver`
// passes it along with that control's window.
POINT Centre(World& w, INT id) {
  RECT r{};
  GetClientRect(w.Item(id), &r);
  return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
}

// Two moves over the picture: the pointer's first move onto a window
// reaches its hit test before the window counts as the one under the
// pointer, so the tracking the first move starts ends at once (as it does
// for a quick pass over a picture); the second starts it for good.
void HoverOver(World& w, INT id) {
  POINT p = Centre(w, id);
  zv::ui::Hover(w.Item(id), p);
  zv::ui::PumpUntilIdle();
  // One pixel aside, so the second call is a move to a new position and not a repeat of the first.
  p.x += 1;
  zv::ui::Hover(w.Item(id), p);
  zv::ui::PumpUntilIdle();
}

// The counterpart of `HoverOver`. The first pump lets the picture handle the pointer's leaving;
// only then is the page invalidated, so the second pump paints the pictures in their away state.
void AwayAndRepaint(World& w) {
  zv::ui::Hover(w.Page(), POINT{2, 2});
  zv::ui::PumpUntilIdle();
  InvalidateRect(w.Page(), nullptr, TRUE);
  zv::ui::PumpUntilIdle();
}

// `BST_PUSHED` is the pressed look, separate from the check state, so a partner can read as
// pressed here without being chosen.
bool Pressed(World& w, INT id) { return (SendMessageW(w.Item(id), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

std::u16string TipText(World& w, INT nToolControl) {
  return tabtest::ToolTipTextAt(w.tab->GetToolTipWindow(), w.Page(), w.Item(nToolControl));
}

// ---- Repaints ----------------------------------------------------------------------------

// The separation group's refreshes repaint its three pictures and leave the
// staple, edge, punch and fold pictures as they painted: with the staple on
// (the group's refresh stops after its radio buttons) and off, and the two
// refreshes of a choice.
TEST(FinishingPictures, SeparationRefreshesRepaintTheirThreePictures) {
  World w;
  ASSERT_TRUE(w.Open());
  constexpr INT kSeparation[] = {kPicNoSeparation, kPicOffset, kPicRotate};
  constexpr INT kOthers[] = {kPicStaple, kPicEdge, kPicPunch1, kPicPunch2, kPicPunch3, kPicPunch4, kPicPunch5,
                             kPicBiFold, kPicTriFold, kPicZFold, kPicFold9162};
  const struct {
    const char* name;
    // Pointers to members let one loop drive three different refreshes with the same checks before
    // and after.
    void (CControlSetFinishing::*refresh)();
    bool bStaple;
  } kCases[] = {
      {"group refresh, staple on", &CControlSetFinishing::UpdateSeparationGroup, true},
      {"group refresh", &CControlSetFinishing::UpdateSeparationGroup, false},
      {"no separation", &CControlSetFinishing::RefreshSeparationNone, false},
      {"separation chosen", &CControlSetFinishing::RefreshSeparationChosen, false},
  };
  // With a null rectangle and FALSE for erasing, `GetUpdateRect` only reports whether something
  // waits to be painted. It does not validate the window, so asking twice gives the same answer. A
  // control that does not exist counts as not pending.
  auto pending = [&](INT id) { return w.Item(id) && GetUpdateRect(w.Item(id), nullptr, FALSE) != FALSE; };
  for (const auto& c : kCases) {
    // A click toggles the box, so it is sent only when the model differs from the case: the first
    // case leaves the staple on, and the second then clicks it off.
    if (((w.Main()->Staple.wStaple & kStapleOn) != 0) != c.bStaple) w.Click(kStapleCheck);
    ASSERT_EQ((w.Main()->Staple.wStaple & kStapleOn) != 0, c.bStaple) << c.name;
    // Paints everything the click left waiting, so that whatever is pending after the refresh
    // comes from the refresh alone.
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(w.Visible(kPicNoSeparation) && w.Visible(kPicOffset)) << c.name;
    for (INT id : kSeparation) ASSERT_FALSE(pending(id) && w.Visible(id)) << c.name << " " << id;
    (w.tab->*c.refresh)();
    // Nothing may pump messages between the refresh and these checks, since painting would clear
    // the update regions being read.
    for (INT id : kSeparation) EXPECT_TRUE(pending(id) || !w.Visible(id)) << c.name << " " << id;
    // A hidden picture keeps what it had to paint.
    int shown = 0;
    for (INT id : kOthers) {
      shown += w.Visible(id) ? 1 : 0;
      EXPECT_FALSE(pending(id) && w.Visible(id)) << c.name << " " << id;
    }
    // Hidden pictures pass the loop above whatever the refresh does. Requiring six of the eleven
    // to be visible keeps that result from being empty.
    EXPECT_GE(shown, 6) << c.name;
  }
}

// The repaint of an entering: the edge, staple, punch and separation
// pictures, and not the fold pictures (they repaint with their groups'
// refreshes).
TEST(FinishingPictures, EnteringRepaintsItsTenPictures) {
  World w;
  ASSERT_TRUE(w.Open());
  constexpr INT kEntering[] = {kPicEdge,   kPicStaple, kPicPunch1,       kPicPunch2, kPicPunch3,
                               kPicPunch4, kPicPunch5, kPicNoSeparation, kPicOffset, kPicRotate};
  constexpr INT kFolds[] = {kPicBiFold, kPicTriFold, kPicZFold, kPicFold9162};
  auto pending = [&](INT id) { return w.Item(id) && GetUpdateRect(w.Item(id), nullptr, FALSE) != FALSE; };
  // Opening the page can leave paints waiting, and these would look like the work of
  // `RepaintEnteringPictures`.
  zv::ui::PumpUntilIdle();
  for (INT id : kEntering) ASSERT_FALSE(pending(id) && w.Visible(id)) << id;
  for (INT id : kFolds) ASSERT_FALSE(pending(id) && w.Visible(id)) << id;
  w.tab->RepaintEnteringPictures();
  int shown = 0;
  for (INT id : kEntering) {
    shown += w.Visible(id) ? 1 : 0;
    EXPECT_TRUE(pending(id) || !w.Visible(id)) << id;
  }
  // The same guard as in the separation test: at least six of the ten must be visible for the loop
  // to prove anything, and below at least two of the four fold pictures.
  EXPECT_GE(shown, 6);
  int folds = 0;
  for (INT id : kFolds) {
    folds += w.Visible(id) ? 1 : 0;
    EXPECT_FALSE(pending(id) && w.Visible(id)) << id;
  }
  EXPECT_GE(folds, 2);
}

// ---- Staple picture ---------------------------------------------------------------------

TEST(FinishingPictures, StaplePictureByStateAndCursor) {
  struct Case {
    const char* what;
    bool on, hover, write;
    BYTE pdl;
    UINT expected;
    bool active;
  };
  // State outranks the cursor once the picture is inactive. For PDL class 7 the staple is set on
  // and the pointer is over it, yet 50740 is expected, the same picture as for read-only with the
  // staple off.
  const Case cases[] = {
      {"off, away", false, false, true, 0, 50738, true},
      {"off, hot", false, true, true, 0, 50737, true},
      {"on, away", true, false, true, 0, 50736, true},
      {"on, hot", true, true, true, 0, 50735, true},
      {"read-only, on", true, true, false, 0, 50739, false},
      {"read-only, off", false, false, false, 0, 50740, false},
      {"PDL class 7", true, true, true, 7, 50740, false},
  };
  // Each case gets a new page because the write flag, the PDL class and the staple word are set
  // before `Open`.
  for (const Case& c : cases) {
    World w;
    w.pd.bWrite = c.write;
    if (!c.write) w.manager.bPageMode = 0;
    w.pd.GetPrinterSetup()->bPdlId = c.pdl;
    w.Main()->wOutputBin = kFinisherTray;
    if (c.on) w.Main()->Staple.wStaple = kStapleOn | kStapleAvailable | kStapleCorner;
    ASSERT_TRUE(w.Open()) << c.what;
    if (c.hover) {
      HoverOver(w, kPicStaple);
      // Repaints with the pointer still over the picture, so that the number read below belongs to
      // the hovered state.
      InvalidateRect(w.Page(), nullptr, TRUE);
      zv::ui::PumpUntilIdle();
    } else {
      AwayAndRepaint(w);
    }
    EXPECT_EQ(w.tab->ShownPicture(kPicStaple), c.expected) << c.what;
    EXPECT_EQ(w.tab->PictureActive(kPicStaple), c.active) << c.what;
    EXPECT_FALSE(w.tab->ShownOverlay(kPicStaple)) << c.what << ": the finisher tray staples";
    // The model was given `kStapleOn` before opening, but in this class the box must still show
    // unchecked.
    if (c.pdl == 7) {
      EXPECT_FALSE(w.Checked(kStapleCheck)) << c.what;
    }
    if (std::string(c.what) == "on, hot") w.Snapshot("pictures-staple-hot");
  }
}

TEST(FinishingPictures, StaplePictureCarriesTheMarkWithoutAStaplerAtTheTrays) {
  World w;
  // The finisher is not installed: no installed tray leads to a stapler.
  w.pd.GetPrinterSetup()->dwInstalledOptions = 0;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->IsPictureUnitMissing(kPicStaple));
  ASSERT_TRUE(w.tab->StapleShown());
  EXPECT_TRUE(w.tab->ShownOverlay(kPicStaple));
  HoverOver(w, kPicStaple);
  // The missing unit replaces the usual text: with the finisher present and the staple off, the
  // same picture says "Off".
  EXPECT_EQ(TipText(w, kPicStaple), u"Not Installed");
  w.Snapshot("pictures-staple-not-installed");
  // Installed again, the mark goes.
  World w2;
  // The second page keeps the fixture's own installed options, so this half relies on the finisher
  // being installed by default.
  ASSERT_TRUE(w2.Open());
  EXPECT_FALSE(w2.tab->IsPictureUnitMissing(kPicStaple));
  EXPECT_FALSE(w2.tab->ShownOverlay(kPicStaple));
}

TEST(FinishingPictures, UnitMissingByPicture) {
  struct Case {
    const char* what;
    DWORD installed;
    BYTE stapler;
    WORD punch;
    bool staple, punchMissing, other;
  };
  // A missing finisher marks every picture asked about, while a missing stapler or punch marks
  // only its own. With stapler 0 and punch 3, the staple picture is missing its unit but the punch
  // and bi-fold pictures are not.
  const Case cases[] = {
      {"finisher installed", fintest::kFinisherInstalled, 1, 3, false, false, false},
      {"finisher not installed", 0, 1, 3, true, true, true},
      {"unit without stapler", fintest::kFinisherInstalled, 0, 3, true, false, false},
      {"unit without punch", fintest::kFinisherInstalled, 1, 0, false, true, false},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.GetPrinterSetup()->dwInstalledOptions = c.installed;
    w.pd.SetRecordField<BYTE>(16, kFinisherUnit, 13, c.stapler);
    w.pd.SetRecordField<WORD>(16, kFinisherUnit, 16, c.punch);
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.tab->IsPictureUnitMissing(kPicStaple), c.staple) << c.what;
    for (INT id : {kPicPunch1, kPicPunch2, kPicPunch3, kPicPunch4, kPicPunch5})
      EXPECT_EQ(w.tab->IsPictureUnitMissing(id), c.punchMissing) << c.what << " " << id;
    EXPECT_EQ(w.tab->IsPictureUnitMissing(kPicBiFold), c.other) << c.what;
  }
}

// ---- Punch pictures --------------------------------------------------------------------

TEST(FinishingPictures, PunchPicturesUnderTheCursor) {
  // `hover` and `picture` are separate so that a row can read one picture while the pointer is on
  // another: "two holes away" hovers over the four-hole picture and expects 50665 from the
  // two-hole one.
  struct Case {
    const char* what;
    WORD punch;  // 0: off
    INT hover;
    INT picture;
    UINT expected;
  };
  const Case cases[] = {
      {"off, none picture hot", 0, kPicPunch1, kPicPunch1, 50688},
      {"off, two holes hot", 0, kPicPunch2, kPicPunch2, 50668},
      {"off, two holes away", 0, kPicPunch4, kPicPunch2, 50665},
      {"two holes, chosen hot", kPunchOn | 2, kPicPunch2, kPicPunch2, 50670},
      {"two holes, none hot", kPunchOn | 2, kPicPunch1, kPicPunch1, 50686},
      {"four holes, chosen hot", kPunchOn | 4, kPicPunch4, kPicPunch4, 50682},
  };
  for (const Case& c : cases) {
    World w;
    w.Main()->wOutputBin = kFinisherTray;
    // The word joins the on flag with the number of holes, so `kPunchOn | 2` matches the picture
    // and radio button numbered 2.
    if (c.punch) w.Main()->Punch.wPunch = c.punch;
    ASSERT_TRUE(w.Open()) << c.what;
    ASSERT_TRUE(w.tab->PunchOffered()) << c.what;
    HoverOver(w, c.hover);
    InvalidateRect(w.Page(), nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.tab->ShownPicture(c.picture), c.expected) << c.what;
    EXPECT_TRUE(w.tab->PictureActive(c.picture)) << c.what;
    if (c.expected == 50670) w.Snapshot("pictures-punch-hot");
  }
}

TEST(FinishingPictures, ReadOnlyPunchPicturesStayDisabledUnderTheCursor) {
  World w;
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  w.Main()->Punch.wPunch = kPunchOn | kPunchShown | 2;
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  // Taken before any hover as the baseline. The hover must leave both numbers unchanged.
  const UINT before2 = w.tab->ShownPicture(kPicPunch2), before1 = w.tab->ShownPicture(kPicPunch1);
  EXPECT_EQ(before2, 50667u) << "the chosen picture chosen and disabled";
  EXPECT_EQ(before1, 50684u);
  HoverOver(w, kPicPunch2);
  InvalidateRect(w.Page(), nullptr, TRUE);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch2), before2);
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch1), before1);
  for (INT id : {kPicPunch1, kPicPunch2, kPicPunch4}) EXPECT_FALSE(w.tab->PictureActive(id)) << id;
  EXPECT_FALSE(Pressed(w, kPunchRadio2)) << "a disabled partner is not pressed";
  // Sets a known cursor first. An earlier test may have left the hand showing, which would spoil
  // the check below.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The picture answers 1, meaning handled, even while disabled, so the message result alone
  // cannot tell whether the hand was set.
  EXPECT_EQ(SendMessageW(w.Item(kPicPunch2), WM_SETCURSOR, reinterpret_cast<WPARAM>(w.Item(kPicPunch2)), 0), 1);
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << "no hand over a disabled picture";
  w.Snapshot("pictures-punch-disabled");
}

TEST(FinishingPictures, LockedPunchChoicesCarryTheMarkWithoutAPunchUnit) {
  World w;
  w.pd.GetPrinterSetup()->bPdlId = 7;
  // The finisher tray is chosen but its punch unit is gone.
  w.pd.SetRecordField<WORD>(16, kFinisherUnit, 16, 0);
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  // Without an offered punch there are no marks to judge, so the test reports a skip instead of a
  // pass.
  if (!w.tab->PunchOffered()) GTEST_SKIP() << "the model offers no punch without the unit";
  EXPECT_FALSE(w.tab->ShownOverlay(kPicPunch1)) << "never over the none picture";
  EXPECT_TRUE(w.tab->ShownOverlay(kPicPunch2));
}

TEST(FinishingPictures, LockedPunchWithAUnitHasNoMark) {
  World w;
  w.pd.GetPrinterSetup()->bPdlId = 7;
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  // Neither number matches the read-only test, where two holes are chosen: there the none picture
  // reads 50684 and the two-hole picture 50667.
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch1), 50685u);
  EXPECT_EQ(w.tab->ShownPicture(kPicPunch2), 50666u);
  for (INT id : {kPicPunch1, kPicPunch2, kPicPunch4}) {
    EXPECT_FALSE(w.tab->ShownOverlay(id)) << id;
    EXPECT_FALSE(w.tab->PictureActive(id)) << id;
  }
}

// ---- Hover procedures ------------------------------------------------------------------

TEST(FinishingPictures, HoverPressesThePartnerAndShowsTheText) {
  struct Case {
    const char* what;
    INT picture, partner;
    WORD punch;
    const char16_t* text;
  };
  // The "punch off" row starts with two holes chosen, so the hovered none picture has a partner
  // that is not the current choice.
  const Case cases[] = {
      {"staple off", kPicStaple, kStapleCheck, 0, u"Off"},
      {"two holes", kPicPunch2, kPunchRadio2, 0, u"2 Holes"},
      {"punch off", kPicPunch1, kPunchRadio1, kPunchOn | 2, u"Off"},
      {"four holes", kPicPunch4, kPunchRadio4, 0, u"4 Holes"},
  };
  for (const Case& c : cases) {
    World w;
    w.Main()->wOutputBin = kFinisherTray;
    if (c.punch) w.Main()->Punch.wPunch = c.punch;
    ASSERT_TRUE(w.Open()) << c.what;
    // A disabled partner is not pressed by a hover, so the pressed check below means something
    // only if this holds.
    ASSERT_TRUE(w.Enabled(c.partner)) << c.what;
    HoverOver(w, c.picture);
    EXPECT_TRUE(w.tab->Tracking()) << c.what;
    EXPECT_TRUE(Pressed(w, c.partner)) << c.what;
    EXPECT_EQ(SendMessageW(w.Item(c.picture), WM_SETCURSOR, reinterpret_cast<WPARAM>(w.Item(c.picture)), 0), 1)
        << c.what;
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << c.what;
    EXPECT_EQ(TipText(w, c.picture), std::u16string(c.text)) << c.what;
    // Away: the partner is released and tracking ends.
    zv::ui::Hover(w.Page(), POINT{2, 2});
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(w.tab->Tracking()) << c.what;
    EXPECT_FALSE(Pressed(w, c.partner)) << c.what;
  }
}

TEST(FinishingPictures, OneTrackingFlagForThePage) {
  World w;
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  HoverOver(w, kPicPunch2);
  ASSERT_TRUE(w.tab->Tracking());
  ASSERT_TRUE(Pressed(w, kPunchRadio2));
  // A hit test on another picture while the first still tracks starts
  // nothing there.
  SendMessageW(w.Item(kPicPunch4), WM_NCHITTEST, 0, 0);
  // The page's single flag still belongs to the two-hole picture, so the hit test on the four-hole
  // picture must not press its partner.
  EXPECT_FALSE(Pressed(w, kPunchRadio4));
  // The first reports its leave; then the second starts tracking.
  SendMessageW(w.Item(kPicPunch2), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(w.tab->Tracking());
  EXPECT_FALSE(Pressed(w, kPunchRadio2));
  SendMessageW(w.Item(kPicPunch4), WM_NCHITTEST, 0, 0);
  // Read without pumping: the real pointer is not over the four-hole picture, so waiting messages
  // could end this tracking at once.
  EXPECT_TRUE(w.tab->Tracking());
  EXPECT_TRUE(Pressed(w, kPunchRadio4));
}

TEST(FinishingPictures, APictureGoneFromTheTemplateLeavesItsPartnerWorking) {
  World w;
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.Open());
  DestroyWindow(w.Item(kPicStaple));
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(w.Item(kPicStaple), nullptr);
  // Runs the subclassing again with one picture's window gone. It must pass over the missing
  // control and leave the check box usable, which the click then proves.
  w.tab->SubclassPictures();
  w.Click(kStapleCheck);
  EXPECT_TRUE(w.Main()->Staple.wStaple & kStapleOn);
  EXPECT_TRUE(w.Checked(kStapleCheck));
}

// ---- High-density screens -------------------------------------------------------------

TEST(FinishingPictures, CheckBoxesMoveOnDenseScreens) {
  struct Case {
    const char* what;
    bool high;
    POINT staple;  // how far check box 1010 moves
  };
  for (const Case& c : {Case{"high", true, {2, -7}}, Case{"medium", false, {0, -5}}}) {
    // An untouched page gives the starting position. Both pages open alike, so any difference
    // between the two rectangles comes from the nudge.
    World plain;
    ASSERT_TRUE(plain.Open()) << c.what;
    const RECT before = ItemRect(plain, kStapleCheck);
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    if (c.high) w.tab->NudgeControlsA();
    else w.tab->NudgeControlsB();
    const RECT after = ItemRect(w, kStapleCheck);
    // Positive x is to the right and negative y is up: in the high case the box ends 2 pixels
    // further right and 7 higher.
    EXPECT_EQ(after.left - before.left, static_cast<LONG>(c.staple.x)) << c.what;
    EXPECT_EQ(after.top - before.top, static_cast<LONG>(c.staple.y)) << c.what;
  }
}

}  // namespace
