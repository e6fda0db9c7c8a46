// The Finishing tab's branch of the settings summary: the rows by the
// model's finishing features, their values, and the branch in the
// collection's chained tree.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fin_fixture.h"
#include "framework/ui/tree_list.h"
#include "platform/strings.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using fintest::World;
using namespace finishing;

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows BranchRows(CTreeList* pTree) {
  Rows rows;
  TreeListNode* root = pTree ? pTree->GetHead() : nullptr;
  if (!root) return rows;
  rows.emplace_back(zv::Utf16ToUtf8(root->szName), zv::Utf16ToUtf8(root->szValue));
  for (TreeListNode* p = root->pChild; p; p = p->pNext)
    rows.emplace_back(zv::Utf16ToUtf8(p->szName), zv::Utf16ToUtf8(p->szValue));
  return rows;
}

TEST(FinishingSummaryTexts, EdgePunchAndStapleValues) {
  // The finishing edge: by the code and the orientation state.
  EXPECT_EQ(FeedEdgeSummaryText(0), 562u);
  EXPECT_EQ(FeedEdgeSummaryText(kEdgeOn | 0 | (1u << 10)), 6343u);
  EXPECT_EQ(FeedEdgeSummaryText(kEdgeOn | 3 | (1u << 10)), 6346u);
  EXPECT_EQ(FeedEdgeSummaryText(kEdgeOn | 1 | (2u << 10)), 6348u);
  EXPECT_EQ(FeedEdgeSummaryText(kEdgeOn | 4), 398u);
  EXPECT_EQ(FeedEdgeSummaryText(kEdgeOn | 5), 0u) << "an edge code above 4 has no text";
  // The punch by the installed punch-unit kind.
  struct P {
    WORD kind, code;
    UINT text;
  };
  for (const P& p : {P{0, 2, 562}, P{1, 4, 460}, P{2, 0, 600}, P{2, 9, 461}, P{2, 2, 460}, P{3, 11, 462},
                     P{3, 3, 460}, P{4, 2, 462}, P{9, 2, 562}}) {
    EXPECT_EQ(PunchSummaryText(p.kind, p.code), p.text) << p.kind << "/" << p.code;
  }
  // The staple, turned to the edge's corner.
  const WORD on = kStapleOn;
  EXPECT_EQ(StapleSummaryText(on | 2, 0, true, 3), 6306u);
  EXPECT_EQ(StapleSummaryText(on | 4, kEdgeOn | 0 | (1u << 10), true, 3), 442u);
  EXPECT_EQ(StapleSummaryText(on | 4, kEdgeOn | 0 | (1u << 10), true, 2), 6307u);
  EXPECT_EQ(StapleSummaryText(on | 4, kEdgeOn | 0 | (1u << 10), false, 3), 6307u) << "without the edge unit";
  EXPECT_EQ(StapleSummaryText(on | 1, 0, false, 0), 459u);
  EXPECT_EQ(StapleSummaryText(on | 9, 0, false, 0), 562u);
}

TEST(FinishingSummary, RowsOfTheDemoModel) {
  World w;
  ASSERT_TRUE(w.Make());
  // Works on a page never shown.
  w.pd.GetPrinterSetup()->wFinisherType = 3;
  const Rows off = BranchRows(w.tab->GetSettingNodes());
  const Rows expected = {{"Finishing", ""},     {"Tri-&Fold", "Off"}, {"Letter Fold", "Off"},
                         {"Bi-&Fold", "Off"},   {"&Staple:", "Off"},  {"&Punch:", "Off"}};
  EXPECT_EQ(off, expected);
  ASSERT_TRUE(w.Open());
  w.Click(kStapleCheck);
  w.Click(kPunchRadio4);
  const Rows on = BranchRows(w.tab->GetSettingNodes());
  ASSERT_EQ(on.size(), expected.size());
  EXPECT_EQ(on[4].second, "Top Left Staple") << "the staple position: the first corner, as the picture shows it";
  EXPECT_EQ(on[5].second, "4 Holes");
}

TEST(FinishingSummary, RowsByTheModelsFeatures) {
  World w;
  for (auto [offset, bit] : {std::pair{214, 13}, {214, 14}, {218, 3}, {218, 4}, {210, 17}, {198, 23}, {190, 11}})
    w.pd.SetHeaderBit(offset, bit, false);
  ASSERT_TRUE(w.Make());
  EXPECT_EQ(BranchRows(w.tab->GetSettingNodes()), (Rows{{"Finishing", ""}})) << "the title alone";
  w.pd.SetHeaderBit(218, 4, true);
  w.pd.SetHeaderBit(210, 17, true);
  w.Main()->dwFold2 = kFold9162;
  w.Main()->wFeedingEdge = kEdgeOn | 4;
  const Rows rows = BranchRows(w.tab->GetSettingNodes());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Z-Fold", "On"}));
  EXPECT_EQ(rows[2].first, "Finishing Edge");
}

TEST(FinishingSummary, ASecondCallGivesAFreshList) {
  World w;
  ASSERT_TRUE(w.Open());
  CTreeList* first = w.tab->GetSettingNodes();
  ASSERT_NE(first, nullptr);
  const Rows rows = BranchRows(first);
  // A link the collection set is cut.
  TreeListNode other{};
  first->GetHead()->pNext = &other;
  CTreeList* second = w.tab->GetSettingNodes();
  EXPECT_EQ(BranchRows(second), rows);
  EXPECT_EQ(second->GetHead()->pNext, nullptr);
}

TEST(FinishingSummary, TheCollectionChainsTheBranch) {
  World w;
  ASSERT_TRUE(w.Open());
  CTreeList* tree = w.sets->GetSettingNodes();
  ASSERT_NE(tree, nullptr);
  bool bFound = false;
  for (TreeListNode* p = tree->GetHead(); p; p = p->pNext)
    if (zv::Utf16ToUtf8(p->szName) == "Finishing") bFound = p->pChild != nullptr;
  EXPECT_TRUE(bFound);
  // The tabs made their lists again behind the panel's back (only the panel
  // asks for them in the sheet): the panel takes the new ones.
  ASSERT_TRUE(w.tab->UpdatePanel(w.Dev(), w.Main()));
}

// The preview panel's settings list of the sheet, rebuilt from the tabs'
// branches; null without a panel.
zv::uifeat::CPanelSettingsList* RebuiltPanelList(World& w) {
  auto* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  if (pList) pList->RebuildSettingsList();
  return pList;
}

// The preview panel's settings list shows the Finishing branch, and each
// finishing command changes its row.
TEST(FinishingSummary, ThePanelsListShowsTheBranchAndFollowsTheCommands) {
  World w;
  w.pd.GetPrinterSetup()->wFinisherType = 3;
  ASSERT_TRUE(w.Open());
  auto* pList = RebuiltPanelList(w);
  ASSERT_NE(pList, nullptr);
  auto branch = [&]() -> TreeListNode* {
    for (TreeListNode* p = pList->GetHead(); p; p = p->pNext)
      if (zv::Utf16ToUtf8(p->szName) == "Finishing") return p;
    return nullptr;
  };
  auto value = [&](const char* name) -> std::string {
    TreeListNode* b = branch();
    for (TreeListNode* p = b ? b->pChild : nullptr; p; p = p->pNext)
      if (zv::Utf16ToUtf8(p->szName) == name) return zv::Utf16ToUtf8(p->szValue);
    return "(none)";
  };
  ASSERT_NE(branch(), nullptr);
  EXPECT_EQ(value("Punch"), "Off");
  EXPECT_EQ(value("Staple"), "Off");
  w.Click(kPunchRadio2);
  EXPECT_EQ(value("Punch"), "2 Holes");
  w.Click(kPunchRadio4);
  EXPECT_EQ(value("Punch"), "4 Holes");
  w.Click(kPunchRadio1);
  EXPECT_EQ(value("Punch"), "Off");
  w.Click(kStapleCheck);
  EXPECT_EQ(value("Staple"), "Top Left Staple");
  w.Snapshot("panel-settings-tree");
}

// On a model with the feed edge its row follows the check box.
TEST(FinishingSummary, ThePanelsFeedEdgeRowFollowsTheCheckBox) {
  World w;
  w.pd.SetHeaderBit(210, 17, true);
  ASSERT_TRUE(w.Open());
  auto* pList = RebuiltPanelList(w);
  ASSERT_NE(pList, nullptr);
  auto value = [&]() -> std::string {
    for (TreeListNode* b = pList->GetHead(); b; b = b->pNext)
      if (zv::Utf16ToUtf8(b->szName) == "Finishing")
        for (TreeListNode* p = b->pChild; p; p = p->pNext)
          if (zv::Utf16ToUtf8(p->szName) == "Finishing Edge") return zv::Utf16ToUtf8(p->szValue);
    return "(none)";
  };
  EXPECT_EQ(value(), "Off");
  w.Click(kEdgeCheck);
  ASSERT_TRUE(w.Main()->wFeedingEdge & kEdgeOn);
  const std::string on = value();
  EXPECT_NE(on, "Off");
  EXPECT_NE(on, "(none)");
  w.Click(kEdgeCheck);
  EXPECT_EQ(value(), "Off");
}

}  // namespace
