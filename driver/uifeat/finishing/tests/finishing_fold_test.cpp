// The Finishing page's fold groups: bi-fold, tri-fold, Z-fold and fold kind
// 9162 over the colour fixture model with the fold unit that serves every
// kind installed; the locks by the paper's and the media's fold codes, the
// effects of a fold on the other finishing groups, the lists and the
// pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fin_fixture.h"
#include "framework/ui/tree_list.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using namespace finishing;

constexpr WORD kFinisherTray = 2;
// Device option 2 of the colour model (the mail box) stands in for the fold
// unit B here; with options 1 and 2 installed the model's entry code of
// both units keeps every tray.
constexpr WORD kFoldOption = 2;
constexpr DWORD kBothInstalled = (1u << 1) | (1u << 2);

struct FoldWorld : fintest::World {
  explicit FoldWorld(bool bUnitB = true, bool bZUnits = true) {
    pd.SetHeaderBit(214, 13, true);
    pd.SetHeaderBit(214, 14, true);
    pd.SetHeaderBit(218, 3, bZUnits);
    pd.SetHeaderBit(218, 4, bZUnits);
    if (bUnitB) pd.SetRecordField<WORD>(2, kFoldOption, 12, 46);
    pd.GetPrinterSetup()->dwInstalledOptions = kBothInstalled;
    SetPaper(offsetof(MDMediaSizeRecord, wFold), 1);
    SetPaper(offsetof(MDMediaSizeRecord, wFoldZ), 1);
    SetPaper(offsetof(MDMediaSizeRecord, wZFold), 6);
    SetPaper(offsetof(MDMediaSizeRecord, wZPunch), 1);
    SetPaper(offsetof(MDMediaSizeRecord, bZStaple), 1);
    SetMedia(offsetof(MDMediaTypeRecord, wFold), 1);
    SetMedia(offsetof(MDMediaTypeRecord, wFoldZ), 1);
    SetMedia(offsetof(MDMediaTypeRecord, wZFold), 6);
    Main()->wOutputBin = kFinisherTray;
  }
  void SetPaper(size_t offset, WORD v) {
    ModelDataRecord* r = pd.GetDestMediaSize();
    ASSERT_NE(r, nullptr);
    if (offset == offsetof(MDMediaSizeRecord, bZStaple)) {
      const BYTE b = static_cast<BYTE>(v);
      std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &b, 1);
    } else {
      std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &v, 2);
    }
  }
  void SetMedia(size_t offset, WORD v) {
    ModelDataRecord* r = pd.GetCurrentMediaTypeRecord();
    ASSERT_NE(r, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &v, 2);
  }
  DWORD Fold() { return Main()->Fold.dwFold; }
  DWORD Fold2() { return Main()->dwFold2; }
  void SelChange(INT id, LRESULT i, WORD code = CBN_SELCHANGE) {
    SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
};

TEST(FoldCodes, BlockingCombinations) {
  struct Row {
    WORD a, b, x;
    bool blocks;
  };
  const Row rows[] = {{0, 0, 3, true},  {3, 2, 3, true},  {3, 2, 2, true},  {3, 1, 3, false}, {1, 3, 3, false},
                      {3, 0, 3, true},  {0, 3, 3, true},  {2, 1, 2, false}, {1, 1, 3, false}, {0, 1, 2, false},
                      {4, 4, 3, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << "/" << r.b << " excluding " << r.x);
    EXPECT_EQ(FoldCodesBlock(r.a, r.b, r.x), r.blocks);
  }
}

TEST(FoldGroups, BiFoldOnSwitchesTheOtherFinishingOff) {
  FoldWorld w;
  w.Main()->Fold.dwFold = 5u << 2;  // a stale sheet count
  w.Main()->Binding.dGutter = 3.5;
  w.Main()->dwFlags |= 1u << 17;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->FoldUnitB());
  ASSERT_FALSE(w.tab->BiFoldDisabled());
  EXPECT_TRUE(w.Enabled(kBiFoldCheck));
  w.Click(kBiFoldCheck);
  EXPECT_TRUE(w.Fold() & kBiFoldOn);
  EXPECT_EQ((w.Fold() >> 2) & 0x3F, 1u);
  EXPECT_FALSE(w.Fold() & kTriFoldOn);
  EXPECT_EQ(w.Fold2() & (kZFold | kFold9162), 0u);
  EXPECT_EQ(w.Main()->Punch.wPunch & (kPunchOn | kPunchShown), 0);
  EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
  EXPECT_EQ(static_cast<double>(w.Main()->Binding.dGutter), 0.0);
  EXPECT_FALSE(w.Main()->dwFlags & (1u << 17));
  EXPECT_TRUE(w.tab->StapleDisabled());
  EXPECT_TRUE(w.tab->PunchDisabled());
  EXPECT_TRUE(w.tab->SortDisabled());
  EXPECT_TRUE(w.Checked(kBiFoldCheck));
  EXPECT_TRUE(w.Enabled(kBiCountList));
  EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray) << "with fold unit B the tray stays";
  EXPECT_EQ(w.tab->ShownPicture(kPicBiFold), 50754u);
  w.Snapshot("fold-bifold-on");
  // The count list writes bits 2-7 on a selection change only.
  w.SelChange(kBiCountList, 2, CBN_SELENDOK);
  EXPECT_EQ((w.Fold() >> 2) & 0x3F, 1u);
  w.SelChange(kBiCountList, 2);
  EXPECT_EQ((w.Fold() >> 2) & 0x3F, 3u);
  // Off again: the groups come back.
  w.Click(kBiFoldCheck);
  EXPECT_FALSE(w.Fold() & kBiFoldOn);
  EXPECT_EQ((w.Fold() >> 2) & 0x3F, 1u);
  EXPECT_FALSE(w.tab->StapleDisabled());
  EXPECT_FALSE(w.tab->PunchDisabled());
}

TEST(FoldGroups, TheFourFoldKindsExcludeEachOther) {
  FoldWorld w;
  ASSERT_TRUE(w.Open());
  struct Step {
    INT check;
    DWORD fold, fold2;
  };
  const Step steps[] = {{kBiFoldCheck, kBiFoldOn, 0},
                        {kTriFoldCheck, kTriFoldOn, 0},
                        {kZFoldCheck, 0, kZFold},
                        {kFold9162Check, 0, kFold9162}};
  const INT others[4][3] = {{kTriFoldCheck, kZFoldCheck, kFold9162Check},
                            {kBiFoldCheck, kZFoldCheck, kFold9162Check},
                            {kBiFoldCheck, kTriFoldCheck, kFold9162Check},
                            {kBiFoldCheck, kTriFoldCheck, kZFoldCheck}};
  for (INT i = 0; i < 4; ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(s.check);
    w.Click(s.check);
    EXPECT_EQ(w.Fold() & (kBiFoldOn | kTriFoldOn), s.fold);
    EXPECT_EQ(w.Fold2() & (kZFold | kFold9162), s.fold2);
    EXPECT_EQ(GetFocus(), w.Item(s.check));
    // While one is chosen the three others are locked and ignore clicks.
    for (INT other : others[i]) {
      EXPECT_FALSE(w.Enabled(other)) << other;
      w.Click(other);
      EXPECT_EQ(w.Fold() & (kBiFoldOn | kTriFoldOn), s.fold) << other;
      EXPECT_EQ(w.Fold2() & (kZFold | kFold9162), s.fold2) << other;
    }
    w.Click(s.check);
    EXPECT_EQ(w.Fold() & (kBiFoldOn | kTriFoldOn), 0u);
    EXPECT_EQ(w.Fold2() & (kZFold | kFold9162), 0u);
  }
}

TEST(FoldGroups, TriFoldSetsItsCountAndTheZFoldSharesIt) {
  FoldWorld w;
  ASSERT_TRUE(w.Open());
  w.Click(kTriFoldCheck);
  ASSERT_TRUE(w.Fold() & kTriFoldOn);
  EXPECT_EQ((w.Fold() >> 8) & 0x3F, 1u);
  EXPECT_TRUE(w.Enabled(kTriCountList));
  EXPECT_TRUE(w.Enabled(kTriOpeningList));
  EXPECT_TRUE(w.Enabled(kTriSideList));
  w.SelChange(kTriCountList, 3);
  EXPECT_EQ((w.Fold() >> 8) & 0x3F, 4u);
  w.SelChange(kTriOpeningList, 1);
  EXPECT_TRUE(w.Fold() & (1u << 14));
  w.SelChange(kTriSideList, 1);
  EXPECT_TRUE(w.Fold() & (1u << 15));
  w.Snapshot("fold-trifold-on");
  // Off: count 1, opening and print side cleared.
  w.Click(kTriFoldCheck);
  EXPECT_EQ(w.Fold() & ((0x3Fu << 8) | (1u << 14) | (1u << 15)), 1u << 8);
  // The Z-fold uses the count and the opening, not the print side.
  w.Click(kZFoldCheck);
  ASSERT_TRUE(w.Fold2() & kZFold);
  EXPECT_TRUE(w.Enabled(kTriCountList));
  EXPECT_FALSE(w.Enabled(kTriSideList));
  w.SelChange(kTriCountList, 2);
  EXPECT_EQ((w.Fold() >> 8) & 0x3F, 3u);
  // Resetting the tri-fold while the Z-fold is on keeps the shared count.
  w.tab->ResetTriFold();
  EXPECT_EQ((w.Fold() >> 8) & 0x3F, 3u);
  w.Snapshot("fold-zfold-on");
}

TEST(FoldLocks, PaperAndMediaFoldCodes) {
  struct Row {
    const char* name;
    WORD paperB, mediaB, paper52, media24;
    bool bi, tri, z, f9162;  // may be chosen
  };
  const Row rows[] = {
      {"codes 1 and 6: every kind", 1, 1, 6, 6, true, true, true, true},
      {"paper code 3 on unit B blocks the bi-fold", 3, 1, 6, 6, false, true, true, true},
      {"paper code 2 on unit B blocks the tri-fold", 2, 1, 6, 6, true, false, true, true},
      {"media code 0 on unit B blocks both", 1, 0, 6, 6, false, false, true, true},
      {"further code 4: Z-fold only", 1, 1, 4, 4, true, true, true, false},
      {"further code 5: fold kind 9162 only", 1, 1, 5, 5, true, true, false, true},
      {"further code 0: neither", 1, 1, 0, 6, true, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FoldWorld w;
    w.SetPaper(offsetof(MDMediaSizeRecord, wFoldZ), r.paperB);
    w.SetMedia(offsetof(MDMediaTypeRecord, wFoldZ), r.mediaB);
    w.SetPaper(offsetof(MDMediaSizeRecord, wZFold), r.paper52);
    w.SetMedia(offsetof(MDMediaTypeRecord, wZFold), r.media24);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(!w.tab->BiFoldDisabled(), r.bi);
    EXPECT_EQ(!w.tab->TriFoldDisabled(), r.tri);
    EXPECT_EQ(!w.tab->ZFoldDisabled(), r.z);
    EXPECT_EQ(!w.tab->Fold9162Disabled(), r.f9162);
    EXPECT_EQ(w.Enabled(kBiFoldCheck), r.bi);
    EXPECT_EQ(w.Enabled(kZFoldCheck), r.z);
    // A locked kind ignores its click.
    if (!r.z) {
      w.Click(kZFoldCheck);
      EXPECT_FALSE(w.Fold2() & kZFold);
    }
  }
}

TEST(FoldGroups, ZFoldSwitchesPunchingStaplingAndTheEdgeOff) {
  FoldWorld w;
  w.Main()->Punch.wPunch = kPunchShown | 2;
  ASSERT_TRUE(w.Open());
  w.Click(kPunchRadio2);
  ASSERT_TRUE(w.Main()->Punch.wPunch & kPunchOn);
  // Punching locks the Z-fold.
  EXPECT_TRUE(w.tab->ZFoldDisabled());
  w.Click(kPunchRadio1);
  ASSERT_FALSE(w.tab->ZFoldDisabled());
  w.Main()->Booklet.wFlags |= 1u;  // set behind the page's back
  w.Main()->wFullBleed |= 1u;
  w.Main()->Binding.dGutterY = 2.0;
  w.Click(kZFoldCheck);
  ASSERT_TRUE(w.Fold2() & kZFold);
  EXPECT_EQ(w.Main()->Punch.wPunch & (kPunchOn | kPunchShown), 0);
  EXPECT_FALSE(w.Main()->Booklet.wFlags & 1u);
  EXPECT_FALSE(w.Main()->wFullBleed & 1u);
  EXPECT_EQ(static_cast<double>(w.Main()->Binding.dGutterY), 0.0);
  EXPECT_TRUE(w.tab->PunchDisabled());
  EXPECT_TRUE(w.tab->StapleDisabled());
}

TEST(FoldGroups, Fold9162KeepsPunchingAndClearingItResetsTheCount) {
  FoldWorld w;
  ASSERT_TRUE(w.Open());
  w.Click(kFold9162Check);
  ASSERT_TRUE(w.Fold2() & kFold9162);
  EXPECT_EQ(GetFocus(), w.Item(kFold9162Check));
  w.Snapshot("fold-9162-on");
  // The count was never a tri-fold's: clearing fold kind 9162 still puts
  // it back to 1 and clears the opening.
  w.Main()->Fold.dwFold |= (4u << 8) | (1u << 14);
  w.Click(kFold9162Check);
  EXPECT_FALSE(w.Fold2() & kFold9162);
  EXPECT_EQ(w.Fold() & ((0x3Fu << 8) | (1u << 14)), 1u << 8);
}

TEST(FoldGroups, Fold9162StaysWithTheEdgeOnAtCodeFour) {
  FoldWorld w;
  w.pd.SetHeaderBit(210, 17, true);
  w.Main()->dwFold2 = kFold9162;
  w.Main()->wFeedingEdge = kEdgeOn | 4;
  ASSERT_TRUE(w.Open());
  w.Main()->dwFold2 = kFold9162;
  w.Main()->wFeedingEdge = kEdgeOn | 4;
  w.tab->ResetFold9162();
  EXPECT_TRUE(w.Fold2() & kFold9162);
}

TEST(FoldGroups, WithoutTheUnitsTheOperationsLeaveTheWordsAlone) {
  FoldWorld w(true, false);
  w.Main()->dwFold2 = kZFold | kFold9162;
  w.Main()->Fold.dwFold = 3u << 8;
  ASSERT_TRUE(w.Open());
  w.Main()->dwFold2 = kZFold | kFold9162;
  w.Main()->Fold.dwFold = 3u << 8;
  w.tab->ResetZFold();
  w.tab->ResetFold9162();
  w.tab->EnableZFoldGroup();
  w.tab->EnableFold9162Group();
  EXPECT_EQ(w.Fold2(), kZFold | kFold9162);
  EXPECT_EQ(w.Fold(), 3u << 8);
  EXPECT_FALSE(w.Visible(kZFoldCheck));
  EXPECT_FALSE(w.Visible(kFold9162Check));
}

TEST(FoldGroups, WithoutFoldUnitEveryFoldIsLocked) {
  FoldWorld w(false);
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->FoldUnitA() || w.tab->FoldUnitB());
  EXPECT_TRUE(w.tab->BiFoldDisabled());
  EXPECT_TRUE(w.tab->TriFoldDisabled());
  EXPECT_FALSE(w.Enabled(kBiFoldCheck));
  w.Click(kBiFoldCheck);
  EXPECT_FALSE(w.Fold() & kBiFoldOn);
  w.Snapshot("fold-no-unit");
}

TEST(FoldGroups, BookletModeTwoShowsTheBiFoldChosenAndLocked) {
  FoldWorld w;
  ASSERT_TRUE(w.Open());
  // Booklet printing in mode 2 (set on the Layout page).
  w.Main()->Booklet.wFlags = static_cast<WORD>(w.Main()->Booklet.wFlags | 1u | (2u << 12));
  InvalidateRect(w.Page(), nullptr, TRUE);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(w.Checked(kBiFoldCheck));
  EXPECT_FALSE(w.Enabled(kBiFoldCheck));
  EXPECT_EQ(w.tab->ShownPicture(kPicBiFold), 50758u);
  EXPECT_TRUE(w.tab->BiFoldDisabled());
}

TEST(FoldGroups, ReadOnlyPageShowsTheFoldsLocked) {
  FoldWorld w;
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  w.Main()->Fold.dwFold = kTriFoldOn | (2u << 8);
  ASSERT_TRUE(w.Open());
  zv::ui::PumpUntilIdle();
  for (INT id : {kBiFoldCheck, kTriFoldCheck, kZFoldCheck, kFold9162Check}) EXPECT_FALSE(w.Enabled(id)) << id;
  EXPECT_TRUE(w.Checked(kTriFoldCheck));
  EXPECT_EQ(w.tab->ShownPicture(kPicTriFold), 50745u);
  EXPECT_EQ(w.tab->ShownPicture(kPicBiFold), 50758u);
  w.Click(kTriFoldCheck);
  EXPECT_TRUE(w.Fold() & kTriFoldOn);
  w.Snapshot("fold-read-only");
}

}  // namespace

namespace {

// The page and the settings interface agree on the fold word: what the page
// writes the interface reads (count, opening as the "second" flag, print
// side as the "first"), and a fold the interface wrote the page shows.
TEST(FinishingAgreement, FoldsThroughThePageAndThroughTheInterface) {
  {
    FoldWorld w;
    ASSERT_TRUE(w.Open());
    w.Click(kBiFoldCheck);
    w.SelChange(kBiCountList, 2);
    ASSERT_TRUE(w.tab->DeActivate(0));
    fintest::SettingsInterface i(w);
    INT on = -1, value = -1;
    ASSERT_TRUE(i.dc.GetBiFold(&on, &value));
    EXPECT_EQ(on, 1);
    EXPECT_EQ(value, 3);
  }
  {
    FoldWorld w;
    ASSERT_TRUE(w.Open());
    w.Click(kTriFoldCheck);
    w.SelChange(kTriCountList, 4);
    w.SelChange(kTriOpeningList, 1);
    w.SelChange(kTriSideList, 1);
    ASSERT_TRUE(w.tab->DeActivate(0));
    fintest::SettingsInterface i(w);
    INT on = -1, value = -1, first = -1, second = -1;
    ASSERT_TRUE(i.dc.GetTriFold(&on, &value, &first, &second));
    EXPECT_EQ(on, 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(first, 1) << "the print side";
    EXPECT_EQ(second, 1) << "the opening";
  }
  // The interface's fold, shown by the page. The interface moves the job to
  // a folding tray, which the colour model has none of: switching a fold on
  // there fails and leaves the word, while the page (with fold unit B)
  // folds at the tray it has.
  {
    FoldWorld w;
    {
      fintest::SettingsInterface i(w);
      EXPECT_FALSE(i.dc.SetBiFold(1, 2));
      EXPECT_FALSE(w.Fold() & kBiFoldOn);
    }
    w.Main()->Fold.dwFold = kTriFoldOn | (3u << 8) | (1u << 14);
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kTriFoldCheck));
    EXPECT_EQ(SendMessageW(w.Item(kTriCountList), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(w.Item(kTriOpeningList), CB_GETCURSEL, 0, 0), 1);
  }
}

}  // namespace


namespace {

// The fold commands change the fold rows of the panel's Finishing branch.
TEST(FoldGroups, ThePanelsFoldRowsFollowTheCommands) {
  FoldWorld w;
  ASSERT_TRUE(w.Open());
  auto* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  ASSERT_NE(pPanel, nullptr);
  auto* pList = pPanel->GetSettingsList();
  ASSERT_NE(pList, nullptr);
  pList->RebuildSettingsList();
  auto value = [&](const char* name) -> std::string {
    for (TreeListNode* b = pList->GetHead(); b; b = b->pNext) {
      if (zv::Utf16ToUtf8(b->szName) != "Finishing") continue;
      for (TreeListNode* p = b->pChild; p; p = p->pNext)
        if (zv::Utf16ToUtf8(p->szName) == name) return zv::Utf16ToUtf8(p->szValue);
    }
    return "(none)";
  };
  EXPECT_EQ(value("Bi-Fold"), "Off");
  w.Click(kBiFoldCheck);
  EXPECT_EQ(value("Bi-Fold"), "On");
  w.Click(kBiFoldCheck);
  w.Click(kTriFoldCheck);
  EXPECT_EQ(value("Bi-Fold"), "Off");
  EXPECT_EQ(value("Tri-Fold"), "Fold Inside");
  w.Click(kTriFoldCheck);
  w.Click(kZFoldCheck);
  EXPECT_EQ(value("Tri-Fold"), "Off");
  EXPECT_EQ(value("Letter Fold"), "On");
  w.Click(kZFoldCheck);
  w.Click(kFold9162Check);
  EXPECT_EQ(value("Letter Fold"), "Off");
  EXPECT_EQ(value("Z-Fold"), "On");
}

}  // namespace

namespace {

// The right-to-left template has the fold strip too; nothing overlaps or is
// cut (the layout check of the test run).
TEST(FoldGroups, RightToLeftPageShowsTheFolds) {
  FoldWorld w;
  w.pd.wLanguage = 0x0401;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.Visible(kBiFoldCheck));
  EXPECT_TRUE(w.Visible(kZFoldCheck));
  w.Snapshot("fold-rtl");
}

}  // namespace
