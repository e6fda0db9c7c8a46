// The Finishing page's Default button: the confirmation, every finishing
// field back to the printer's default, the focus afterwards, and the
// preview panel's refresh keyed by what changed.
#include <gtest/gtest.h>

#include <string>

#include "fin_fixture.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_controls.h"
#include "uifeat/panel_dlg.h"

namespace {

using fintest::World;
using namespace finishing;

// Compares the live job settings with a default that KeepDefaultDevMode takes from them, so each
// test sets the wanted default first, keeps it, and only then opens and changes the page. Some
// tests press the Default button and must script the message box answer beforehand; others call
// RestoreDefaults directly and meet no box. The results are read from the settings record, the
// controls and the focus. The last test leaves restoring aside and checks how the preview panel is
// refreshed.
constexpr WORD kFinisherTray = 2;

TEST(FinishingRestore, CancelChangesNothingAndKeepsTheFocus) {
  World w;
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  // Makes the page differ from the kept default, which enables the Default button. Without a
  // change there would be nothing to confirm.
  w.Click(kStapleCheck);
  ASSERT_TRUE(w.Enabled(kDefaultButton));
  const WORD staple = w.Main()->Staple.wStaple;
  zv::msgbox::Clear();
  // The answer has to be queued before the click, because the box is shown and answered inside it.
  zv::msgbox::ScriptAnswers({IDCANCEL});
  w.Click(kDefaultButton);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(zv::Utf16ToUtf8(shown[0].text), "Restore the default settings of this page?");
  EXPECT_EQ(zv::Utf16ToUtf8(shown[0].caption), "Default");
  EXPECT_EQ(shown[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(w.Main()->Staple.wStaple, staple);
  EXPECT_TRUE(w.Enabled(kDefaultButton));
  EXPECT_EQ(GetFocus(), w.Item(kDefaultButton));
}

TEST(FinishingRestore, OkPutsEveryFinishingFieldBack) {
  World w;
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  // A copy, not a reference: Main() points to the live record, which the clicks below change.
  const PDMAIN before = *w.Main();
  w.Click(kStapleCheck);
  ASSERT_TRUE(w.Main()->Staple.wStaple & kStapleOn);
  w.Main()->dwFlags |= 1u << 3;  // reverse order, set elsewhere
  zv::msgbox::Clear();
  zv::msgbox::ScriptAnswers({IDOK});
  w.Click(kDefaultButton);
  // A reference this time, bound after the restore, so the checks read the live record.
  const PDMAIN& m = *w.Main();
  EXPECT_FALSE(m.Staple.wStaple & kStapleOn);
  EXPECT_FALSE(m.Punch.wPunch & kPunchOn);
  EXPECT_EQ(m.dwFlags & ((1u << 3) | kOffsetSeparation | kRotateSeparation),
            before.dwFlags & ((1u << 3) | kOffsetSeparation | kRotateSeparation));
  EXPECT_EQ(m.wOutputBin, before.wOutputBin);
  EXPECT_FALSE(w.Enabled(kDefaultButton));
  EXPECT_FALSE(w.tab->RestoreEnabled());
  EXPECT_TRUE(w.tab->IsSameAsDefault());
  // The focus: no separation chosen, the separation group usable: "Off".
  EXPECT_EQ(GetFocus(), w.Item(kNoSeparationRadio));
  w.Snapshot("restored");
}

TEST(FinishingRestore, FocusGoesToOffsetWhenTheDefaultHasIt) {
  World w;
  // Set before KeepDefaultDevMode, so offset separation and its tray become part of the default.
  // The later click on no separation is then the change to undo.
  w.Main()->dwFlags |= kOffsetSeparation;
  w.Main()->wOutputBin = kFinisherTray;
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Main()->dwFlags & kOffsetSeparation);
  w.Click(kNoSeparationRadio);
  ASSERT_FALSE(w.Main()->dwFlags & kOffsetSeparation);
  zv::msgbox::ScriptAnswers({IDOK});
  w.Click(kDefaultButton);
  EXPECT_TRUE(w.Main()->dwFlags & kOffsetSeparation);
  EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray);
  EXPECT_EQ(GetFocus(), w.Item(kOffsetRadio));
}

TEST(FinishingRestore, PunchAndItsCodeComeBack) {
  World w;
  w.Main()->Punch.wPunch = kPunchOn | 4;
  w.Main()->wOutputBin = kFinisherTray;
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  w.Click(kPunchRadio2);
  ASSERT_EQ(w.Main()->Punch.wPunch & kPunchCodeMask, 2);
  // The shown bit is taken after the click and expected unchanged after the restore, though the on
  // bit and the code return to the default's four holes.
  const WORD shown = w.Main()->Punch.wPunch & kPunchShown;
  zv::msgbox::ScriptAnswers({IDOK});
  w.Click(kDefaultButton);
  EXPECT_EQ(w.Main()->Punch.wPunch & (kPunchOn | kPunchCodeMask), kPunchOn | 4);
  EXPECT_EQ(w.Main()->Punch.wPunch & kPunchShown, shown) << "the shown bit is the page's";
  EXPECT_TRUE(w.Checked(kPunchRadio4));
}

TEST(FinishingRestore, AnEdgeOnDefaultClearsTheIndexTabs) {
  World w;
  w.pd.SetHeaderBit(210, 17, true);
  w.Main()->wFeedingEdge = kEdgeOn | 2;
  w.pd.KeepDefaultDevMode();
  // The kept default has the edge on, while the live job has the same edge code 2 with the edge
  // off, so the restore has to switch it on.
  w.Main()->wFeedingEdge = 2;
  w.Main()->TabPrintSettings.bTabInsert = 1;
  ASSERT_TRUE(w.Open());
  // Tab insert and edge are set again after Open, so the restore starts from these values whatever
  // opening the page did to them.
  w.Main()->TabPrintSettings.bTabInsert = 1;
  w.Main()->wFeedingEdge &= static_cast<WORD>(~kEdgeOn);
  ASSERT_TRUE(w.tab->RestoreDefaults());
  EXPECT_EQ(w.Main()->TabPrintSettings.bTabInsert, 0);
  EXPECT_TRUE(w.Main()->wFeedingEdge & kEdgeOn);
}

TEST(FinishingRestore, AStapleSetSizeAboveTheMaximumShowsTwo) {
  World w;
  // The set size sits above kStapleSetShift in the staple word, so this stores corner stapling
  // with 40 sets, far over the model's maximum of 0.
  w.Main()->Staple.wStaple = static_cast<WORD>(kStapleCorner | (40u << kStapleSetShift));
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->RestoreDefaults());
  // The model offers no staple sets (maximum 0): the edit shows 2, the
  // page keeps 0.
  EXPECT_EQ(w.tab->StapleSetMax(), 0);
  EXPECT_EQ(w.tab->StapleSetSize(), 0);
  EXPECT_EQ(GetDlgItemInt(w.Page(), kSetCountEdit, nullptr, TRUE), 2u);
  EXPECT_TRUE(w.Checked(kSetNoneRadio));
  EXPECT_FALSE(w.Enabled(kSetCountEdit));
}

// KeepDefaultDevMode is not called here, so RestoreDefaults has nothing to restore from: it
// answers false and the staple stays on.
TEST(FinishingRestore, WithoutDefaultsNothingIsRestored) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kStapleCheck);
  EXPECT_FALSE(w.tab->RestoreDefaults());
  EXPECT_TRUE(w.Main()->Staple.wStaple & kStapleOn);
}

TEST(FinishingPanel, RefreshByControlId) {
  World w;
  ASSERT_TRUE(w.Open());
  // An id outside the table calls nothing but answers that the panel is
  // there.
  EXPECT_EQ(w.tab->RefreshPanel(4711, true), 1);
  auto* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  ASSERT_NE(pPanel, nullptr);
  // The hold is set before the refresh so that a refresh which cleared it without putting it back
  // would show up as 0.
  pPanel->m_bHoldView = 1;
  EXPECT_EQ(w.tab->RefreshPanel(kPanelHoleCount, true), 1);
  EXPECT_EQ(pPanel->m_bHoldView, 1) << "the hold on the view is put back";
  pPanel->m_bHoldView = 0;
}

}  // namespace
