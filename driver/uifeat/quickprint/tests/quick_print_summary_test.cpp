// The Quick Print page's settings summary for the panel (the first five
// settings shown, their labels and values) and the page against the default
// settings: the comparison, the confirmation and the restore.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "framework/ui/tree_list.h"
#include "platform/msgbox.h"
#include "qp_fixture.h"

namespace {

using qptest::World;

using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

// The root's text and its children's labels and values.
Rows SummaryOf(CTreeList* tree, std::u16string* pRoot = nullptr) {
  Rows rows;
  if (!tree || !tree->GetHead()) return rows;
  if (pRoot) *pRoot = tree->GetHead()->szName;
  for (const TreeListNode* n = tree->GetHead()->pChild; n; n = n->pNext) rows.emplace_back(n->szName, n->szValue);
  return rows;
}

std::u16string Text(World& w, UINT id) { return w.pd.strings[id]; }

TEST(QuickPrintSummary, TheFirstFiveShownSettingsAreSummarised) {
  World w;
  ASSERT_TRUE(w.Make());
  ASSERT_NE(w.tab->GetSettingNodes(), nullptr);
  // Every tile of the description shown: LeanPrint, staple and punch are
  // left out, only the first five count.
  for (auto& item : w.tab->ItemControls().Items()) item->bShown = 1;
  w.Main()->Nup.wPagesPerSheet = 2;
  w.Dev()->dmOrientation = 2;
  std::u16string root;
  const Rows rows = SummaryOf(w.tab->GetSettingNodes(), &root);
  EXPECT_EQ(root, u"Quick Print");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], std::make_pair(Text(w, 6110), Text(w, 6112)));
  EXPECT_EQ(rows[1].first, Text(w, 8426));
  EXPECT_EQ(rows[2].first, Text(w, 6122));
  EXPECT_EQ(rows[3].first, Text(w, 8482));
  EXPECT_EQ(rows[4], std::make_pair(Text(w, 6211), std::u16string(u"2")));
  // Called again, the tree is made anew (no row twice).
  EXPECT_EQ(SummaryOf(w.tab->GetSettingNodes()).size(), 5u);
  // Nothing shown: no summary.
  for (auto& item : w.tab->ItemControls().Items()) item->bShown = 0;
  EXPECT_EQ(w.tab->GetSettingNodes(), nullptr);
}

TEST(QuickPrintSummary, AMonochromeModelHasNoColourRow) {
  World w(qptest::kMonoModel);
  ASSERT_TRUE(w.Make());
  ASSERT_NE(w.tab->GetSettingNodes(), nullptr);
  for (auto& item : w.tab->ItemControls().Items()) item->bShown = 1;
  const Rows rows = SummaryOf(w.tab->GetSettingNodes());
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) EXPECT_NE(r.first, Text(w, 8426));
}

TEST(QuickPrintSummary, EveryValueOfTheTables) {
  struct Row {
    const char* what;
    int setting;
    std::function<void(World&)> set;
    UINT value;
  };
  auto flags = [](DWORD on, DWORD off) {
    return [on, off](World& w) { w.Main()->dwFlags = (w.Main()->dwFlags | on) & ~off; };
  };
  auto colour = [](WORD mode, bool lock, BYTE release) {
    return [=](World& w) {
      w.Main()->Color.wColorMode = mode;
      w.Main()->bColorLockReleased = release;
      if (lock) w.pd.Locks() |= 1u << 7;
    };
  };
  auto lean = [](DWORD level, WORD levels, WORD lang) {
    return [=](World& w) {
      w.Main()->dwFlags = (w.Main()->dwFlags & ~(0xFu << 20)) | (level << 20);
      ModelDataRecord* h = w.pd.GetModelHeader();
      std::memcpy(reinterpret_cast<BYTE*>(h) + 296, &levels, 2);
      w.pd.wLanguage = lang;
    };
  };
  auto staple = [](WORD word) { return [=](World& w) { w.Main()->Staple.wStaple = word; }; };
  auto punch = [](WORD word, WORD unit) {
    return [=](World& w) {
      w.Main()->Punch.wPunch = word;
      w.pd.setup.wFinisherType = unit;
    };
  };
  const Row rows[] = {
      {"portrait", kQpOrientation, [](World& w) { w.Dev()->dmOrientation = 1; }, 6111},
      {"landscape", kQpOrientation, [](World& w) { w.Dev()->dmOrientation = 2; }, 6112},
      {"colour", kQpQuality, colour(0, false, 0), 148},
      {"auto colour", kQpQuality, colour(4, false, 0), 9049},
      {"mono", kQpQuality, colour(2, false, 0), 6427},
      {"colour released", kQpQuality, colour(0, true, 1), 148},
      {"colour locked", kQpQuality, colour(0, true, 0), 6427},
      {"collate", kQpCollate, flags(1u << 7, 1u << 3), 561},
      {"neither", kQpCollate, flags(0, (1u << 7) | (1u << 3)), 562},
      {"collate and reverse", kQpCollate, flags((1u << 7) | (1u << 3), 0), 8562},
      {"reverse only", kQpCollate, flags(1u << 3, 1u << 7), 8563},
      {"one-sided", kQpDuplex, [](World& w) { w.Main()->Duplex.wFlags = 0; }, 562},
      {"short edge", kQpDuplex, [](World& w) { w.Main()->Duplex.wFlags = 1; w.Main()->Duplex.wDuplex = 3; }, 200},
      {"long edge", kQpDuplex, [](World& w) { w.Main()->Duplex.wFlags = 1; w.Main()->Duplex.wDuplex = 2; }, 201},
      {"LeanPrint off", kQpLeanPrint, lean(0, 5, 9), 562},
      {"LeanPrint 1 of 5", kQpLeanPrint, lean(1, 5, 9), 6488},
      {"LeanPrint 2 of 5", kQpLeanPrint, lean(2, 5, 9), 6489},
      {"LeanPrint 3 of 5", kQpLeanPrint, lean(3, 5, 9), 6457},
      {"LeanPrint 3 of 5, Japanese", kQpLeanPrint, lean(3, 5, 17), 6497},
      {"LeanPrint 4 of 5", kQpLeanPrint, lean(4, 5, 9), 6495},
      {"LeanPrint 5 of 5", kQpLeanPrint, lean(5, 5, 9), 6496},
      {"LeanPrint 7: its number", kQpLeanPrint, lean(7, 5, 9), 0},
      {"LeanPrint 2, one level", kQpLeanPrint, lean(2, 0, 9), 1502},
      {"LeanPrint 3, one level", kQpLeanPrint, lean(3, 0, 9), 1503},
      {"LeanPrint 1, one level", kQpLeanPrint, lean(1, 0, 9), 561},
      {"staple off", kQpStaple, staple(1), 562},
      {"staple 1", kQpStaple, staple(0x200 | 1), 459},
      {"staple 2", kQpStaple, staple(0x200 | 2), 6306},
      {"staple 3", kQpStaple, staple(0x200 | 3), 6308},
      {"staple 4", kQpStaple, staple(0x200 | 4), 6307},
      {"staple 5", kQpStaple, staple(0x200 | 5), 6309},
      {"staple 6", kQpStaple, staple(0x200 | 6), 6310},
      {"staple 7", kQpStaple, staple(0x200 | 7), 6311},
      {"staple 9", kQpStaple, staple(0x200 | 9), 562},
      {"punch off", kQpPunch, punch(3, 2), 562},
      {"punch, unit 0", kQpPunch, punch(0x8000, 0), 562},
      {"punch, unit 1", kQpPunch, punch(0x8000 | 5, 1), 460},
      {"punch, unit 2, kind 0", kQpPunch, punch(0x8000, 2), 600},
      {"punch, unit 2, kind 9", kQpPunch, punch(0x8000 | 9, 2), 461},
      {"punch, unit 2, kind 5", kQpPunch, punch(0x8000 | 5, 2), 460},
      {"punch, unit 3, kind 12", kQpPunch, punch(0x8000 | 12, 3), 462},
      {"punch, unit 3, kind 3", kQpPunch, punch(0x8000 | 3, 3), 460},
      {"punch, unit 4", kQpPunch, punch(0x8000 | 1, 4), 462},
      {"punch, unit 5", kQpPunch, punch(0x8000 | 1, 5), 562},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    ASSERT_TRUE(w.Make());
    r.set(w);
    ASSERT_NE(w.tab->GetSettingNodes(), nullptr);
    r.set(w);
    EXPECT_EQ(w.tab->SummaryValue(r.setting), r.value);
  }
}

TEST(QuickPrintSummary, ALockedColourWithoutReleaseIsStoredAsMonochrome) {
  World w;
  ASSERT_TRUE(w.Make());
  ASSERT_NE(w.tab->GetSettingNodes(), nullptr);
  w.pd.Locks() |= 1u << 7;
  w.Main()->Color.wColorMode = 0;
  EXPECT_EQ(w.tab->SummaryValue(kQpQuality), 6427u);
  EXPECT_EQ(w.Main()->Color.wColorMode & 7, 2);
}

TEST(QuickPrintSummary, TheFinishingEdgeGroups) {
  // H: low byte, A: bits 10-11, B: bits 12-13, T: bits 14-15.
  auto edge = [](int h, int a, int b, int t) { return static_cast<WORD>(h | (a << 10) | (b << 12) | (t << 14)); };
  struct Row {
    WORD edge;
    int group;
  };
  const Row rows[] = {
      {edge(0, 1, 3, 3), 1}, {edge(2, 2, 0, 0), 1}, {edge(4, 1, 0, 2), 1}, {edge(4, 2, 1, 2), 1},
      {edge(1, 1, 0, 0), 2}, {edge(3, 2, 0, 0), 2}, {edge(4, 1, 1, 0), 2}, {edge(4, 2, 0, 3), 2},
      {edge(0, 2, 0, 0), 3}, {edge(2, 1, 0, 0), 3}, {edge(4, 2, 3, 0), 3}, {edge(4, 1, 2, 0), 3},
      {edge(1, 2, 0, 0), 4}, {edge(3, 1, 0, 0), 4}, {edge(4, 2, 0, 1), 4}, {edge(4, 1, 3, 0), 4},
      {edge(0, 0, 0, 0), 0}, {edge(5, 1, 0, 0), 0}, {edge(4, 3, 0, 0), 0},
  };
  for (const Row& r : rows) EXPECT_EQ(CControlSetQuickPrint::StapleEdgeGroup(r.edge), r.group) << std::hex << r.edge;
}

// ---- The default settings -----------------------------------------------------------------

// A page whose printer has default settings: the fixture's DEVMODE as it is
// when the page opens.
struct DefaultsWorld : World {
  bool Start() {
    pd.defaultDevMode.assign(reinterpret_cast<const BYTE*>(pd.GetDevModeW()),
                             reinterpret_cast<const BYTE*>(pd.GetDevModeW()) + pd.GetDevModeW()->dmSize +
                                 pd.GetDevModeW()->dmDriverExtra);
    return Open();
  }
  PDMAIN* Default() {
    auto* dm = reinterpret_cast<DEVMODEW*>(pd.defaultDevMode.data());
    return reinterpret_cast<PDMAIN*>(pd.FindPrivateBlockInW(dm, kPdMainId, kPdMainSubId));
  }
  void ShowOnly(std::initializer_list<int> tiles) {
    for (auto& item : tab->ItemControls().Items()) item->bShown = 0;
    static const char16_t* kNames[8] = {u"Orientation", u"Colormode", u"Collate", u"Duplex",
                                        u"NUp", u"Leanprint", u"Staple", u"Punch"};
    for (int t : tiles)
      for (auto& item : tab->ItemControls().Items())
        if (std::u16string(item->szName) == kNames[t]) item->bShown = 1;
  }
};

TEST(QuickPrintDefaults, WithoutDefaultsTheSettingsCountAsDefault) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Main()->Nup.wPagesPerSheet = 4;
  EXPECT_TRUE(w.tab->IsSameAsDefaults());
  EXPECT_FALSE(w.tab->RestoreDefaults());
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 4);
}

TEST(QuickPrintDefaults, OnlyTheShownTilesAreComparedAndRestored) {
  DefaultsWorld w;
  ASSERT_TRUE(w.Start());
  EXPECT_TRUE(w.tab->IsSameAsDefaults());
  w.ShowOnly({kQpOrientation, kQpDuplex});
  // Collation is not shown: it neither counts nor is restored.
  w.Main()->dwFlags ^= 1u << 7;
  const DWORD collate = w.Main()->dwFlags & (1u << 7);
  EXPECT_TRUE(w.tab->IsSameAsDefaults());
  w.Dev()->dmOrientation = w.Dev()->dmOrientation == 1 ? 2 : 1;
  EXPECT_FALSE(w.tab->IsSameAsDefaults());
  const SHORT orientation = reinterpret_cast<DEVMODEW*>(w.pd.defaultDevMode.data())->dmOrientation;
  EXPECT_TRUE(w.tab->RestoreDefaults());
  EXPECT_EQ(w.Dev()->dmOrientation, orientation);
  EXPECT_EQ(w.Main()->dwFlags & (1u << 7), collate);
  EXPECT_TRUE(w.tab->IsSameAsDefaults());
  // The panel toggle always counts.
  w.Main()->bPreview = static_cast<BYTE>(!w.Default()->bPreview);
  EXPECT_FALSE(w.tab->IsSameAsDefaults());
}

TEST(QuickPrintDefaults, AForcedPagesPerSheetCountsAsDefaultAndIsRestored) {
  DefaultsWorld w;
  ASSERT_TRUE(w.Start());
  w.ShowOnly({kQpNup});
  w.Main()->Vqpm.dwPolicyFlags |= 1u << 3;
  w.Main()->Vqpm.bNup = 4;
  w.Main()->Nup.wPagesPerSheet = 4;
  EXPECT_TRUE(w.tab->IsSameAsDefaults());
  w.Main()->Nup.wPagesPerSheet = 2;
  EXPECT_FALSE(w.tab->IsSameAsDefaults());
  EXPECT_TRUE(w.tab->RestoreDefaults());
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 4);
}

TEST(QuickPrintDefaults, TheConfirmationAsksUnlessTheSetupSaysNotTo) {
  struct Row {
    const char* what;
    DWORD bits89;
    int answer;  // 0: no box expected
    bool restored;
  };
  const Row rows[] = {
      {"cancelled", 0, IDCANCEL, false},
      {"confirmed", 0, IDOK, true},
      {"no box with bits 8-9 = 2", 2, 0, true},
      {"a box with bits 8-9 = 1", 1, IDOK, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DefaultsWorld w;
    w.manager.bPageMode = 1;
    w.pd.Locks() = (w.pd.Locks() & ~(3u << 8)) | (r.bits89 << 8);
    ASSERT_TRUE(w.Start());
    w.ShowOnly({kQpOrientation});
    const SHORT changed = w.Dev()->dmOrientation == 1 ? 2 : 1;
    w.Dev()->dmOrientation = changed;
    zv::msgbox::Clear();
    if (r.answer) zv::msgbox::ScriptAnswers({r.answer});
    EXPECT_EQ(w.tab->ConfirmRestoreDefaults(), r.restored);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), r.answer ? 1u : 0u);
    if (r.answer) {
      EXPECT_EQ(shown[0].text, w.pd.strings[8974]);
      EXPECT_EQ(shown[0].caption, u"Default");
      EXPECT_EQ(shown[0].type & 0xFFu, static_cast<UINT>(MB_ICONWARNING | MB_OKCANCEL));
      if (r.answer == IDOK && r.bits89 == 0) w.Snapshot("quickprint_after_restore");
    }
    EXPECT_EQ(w.Dev()->dmOrientation != changed, r.restored);
    if (!r.restored) {
      EXPECT_EQ(GetFocus(), w.Item(kQpRestoreDefaults));
    }
    zv::msgbox::Clear();
  }
}

TEST(QuickPrintDefaults, BookletOnRestoresPagesPerSheetByTheTraysBookletUnit) {
  DefaultsWorld w;
  ASSERT_TRUE(w.Start());
  w.ShowOnly({kQpNup});
  w.Main()->Booklet.wFlags |= 1;
  w.Main()->Nup.wPagesPerSheet = 4;
  const bool unit = w.tab->BookletUnitFits();
  EXPECT_TRUE(w.tab->RestoreDefaults());
  if (!unit) {
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 2);
    EXPECT_EQ(w.Main()->Nup.wOrder, 12);
    EXPECT_NE(w.Main()->Nup.dwFlags & (1u << 3), 0u);
    EXPECT_EQ(w.Main()->Nup.dwFlags & 1u, 0u);
  } else {
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, w.Default()->Nup.wPagesPerSheet);
    EXPECT_EQ(w.Main()->Booklet.wFlags & 1, w.Default()->Booklet.wFlags & 1);
  }
}


TEST(QuickPrintDefaults, TheModelsPanelBitRuleComparesBit29) {
  for (bool rule : {false, true}) {
    SCOPED_TRACE(rule ? "model +210 bit 8" : "without it");
    DefaultsWorld w;
    w.pd.SetHeaderBit(210, 8, rule);
    ASSERT_TRUE(w.Start());
    w.ShowOnly({kQpOrientation});
    EXPECT_TRUE(w.tab->IsSameAsDefaults());
    w.Main()->dwFlags ^= 1u << 29;
    EXPECT_EQ(w.tab->IsSameAsDefaults(), !rule);
    EXPECT_TRUE(w.tab->RestoreDefaults());
    EXPECT_EQ(w.Main()->dwFlags & (1u << 29), w.Default()->dwFlags & (1u << 29));
    EXPECT_TRUE(w.tab->IsSameAsDefaults());
  }
}

TEST(QuickPrintDefaults, TheRestoreButtonFollowsTheComparisonWhenThePageIsBuilt) {
  for (bool differs : {false, true}) {
    SCOPED_TRACE(differs ? "differs" : "same");
    DefaultsWorld w;
    w.manager.bPageMode = 1;
    // The defaults are the DEVMODE as it is now; a changed orientation
    // before the page is built differs from them.
    w.pd.defaultDevMode.assign(reinterpret_cast<const BYTE*>(w.pd.GetDevModeW()),
                               reinterpret_cast<const BYTE*>(w.pd.GetDevModeW()) + w.pd.GetDevModeW()->dmSize +
                                   w.pd.GetDevModeW()->dmDriverExtra);
    if (differs) w.Dev()->dmOrientation = w.Dev()->dmOrientation == 1 ? 2 : 1;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(IsWindowEnabled(w.Item(kQpRestoreDefaults)) != FALSE, differs);
    if (differs) w.Snapshot("quickprint_restore_offered");
  }
}

}  // namespace
