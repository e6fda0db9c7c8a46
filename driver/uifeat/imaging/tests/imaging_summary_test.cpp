// The Imaging tab's branch of the settings summary: its rows by model and
// settings, the black-and-white lock it keeps, and the branch chained by the
// collection.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging_test_world.h"
#include "uifeat/main_control_sets.h"

namespace {

using namespace imaging;
using namespace imgtest;

// The text of a string id as the page shows it.
std::u16string S(World& w, UINT id) {
  auto it = w.pd.strings.find(id);
  return it == w.pd.strings.end() ? std::u16string() : it->second;
}

// The first node with the title below pNode (depth first), or null.
const TreeListNode* Find(const TreeListNode* pNode, const std::u16string& title) {
  for (; pNode; pNode = pNode->pNext) {
    if (title == pNode->szName) return pNode;
    if (const TreeListNode* p = Find(pNode->pChild, title)) return p;
  }
  return nullptr;
}

std::u16string ValueOf(World& w, const TreeListNode* pRoot, UINT title) {
  const TreeListNode* p = Find(pRoot, S(w, title));
  return p ? std::u16string(p->szValue) : u"<none>";
}

TEST(ImagingSummary, TheRowsOfAColourModel) {
  World w;
  w.pd.SetHeaderWord(296, 5);
  // The model's LeanPrint levels are offered for TPDL.
  w.pd.GetPrinterSetup()->bPdlId = 3;
  // The custom quality with level 7: the quality the page writes back when
  // the collection tells it of the DEVMODE keeps the level.
  w.Main()->dwQualityMode = kQualityCustom;
  w.Main()->LeanPrint.bLevel = 7;
  SetLeanPrintLevel(*w.Main(), 7);
  w.Main()->Color.wColorMode = kFullColor;
  w.Main()->Color.dwColorCorrection = 1;
  w.Main()->wColorTableId = 2;
  w.Main()->ColorAdj.nCustomId = 0;
  ASSERT_TRUE(w.Make());
  CTreeList* pTree = w.tab->GetSettingNodes();
  ASSERT_NE(pTree, nullptr);
  const TreeListNode* pRoot = pTree->GetHead();
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(std::u16string(pRoot->szName), u"Imaging");
  EXPECT_EQ(ValueOf(w, pRoot, 21), u"7") << "a level past the list as its number";
  EXPECT_EQ(ValueOf(w, pRoot, 8426), S(w, 148));
  EXPECT_EQ(ValueOf(w, pRoot, 6422), u" ") << "reproduction 2 shows a blank";
  EXPECT_EQ(ValueOf(w, pRoot, 6604), u"0");
  EXPECT_EQ(ValueOf(w, pRoot, 549), u"0.00");
  EXPECT_EQ(ValueOf(w, pRoot, 1876), u"0.00");
  EXPECT_NE(Find(pRoot, S(w, 6410)), nullptr) << "the colour group";
}

TEST(ImagingSummary, TheBlackAndWhiteLockIsKept) {
  World w;
  w.Main()->Color.wColorMode = kFullColor;
  w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
  w.Main()->bColorLockReleased = 0;
  ASSERT_TRUE(w.Make());
  const TreeListNode* pRoot = w.tab->GetSettingNodes()->GetHead();
  EXPECT_EQ(ValueOf(w, pRoot, 8426), S(w, 6427));
  EXPECT_EQ(w.Main()->Color.wColorMode & 7u, kBlackAndWhite);
}

TEST(ImagingSummary, AMonochromeModelHasNoColourRows) {
  World w("ZV-M2130.xml");
  ASSERT_TRUE(w.Make());
  const TreeListNode* pRoot = w.tab->GetSettingNodes()->GetHead();
  EXPECT_NE(Find(pRoot, S(w, 6420)), nullptr);
  EXPECT_EQ(Find(pRoot, S(w, 6410)), nullptr);
  EXPECT_EQ(Find(pRoot, S(w, 8426)), nullptr);
  EXPECT_EQ(Find(pRoot, S(w, 6422)), nullptr);
  EXPECT_EQ(Find(pRoot, S(w, 544)), nullptr);
  EXPECT_NE(Find(pRoot, S(w, 6432)), nullptr) << "the grey adjustment rows";
}

// The adjustment rows that do not apply in the current state are greyed:
// the grey rows in colour, the colour-list rows in black and white (by the
// mode or by the lock) and on a monochrome model.
TEST(ImagingSummary, TheRowsThatDoNotApplyAreGreyed) {
  struct Case {
    const char* what;
    const char* model;
    WORD wMode;
    bool bLock;
    bool bMono;
  };
  const Case cases[] = {
      {"full colour", nullptr, kFullColor, false, false},
      {"auto colour", nullptr, kAutoColor, false, false},
      {"black and white", nullptr, kBlackAndWhite, false, true},
      {"the black-and-white lock", nullptr, kFullColor, true, true},
      {"a monochrome model", "ZV-M2130.xml", kFullColor, false, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<World> pw = c.model ? std::make_unique<World>(c.model) : std::make_unique<World>();
    World& w = *pw;
    w.Main()->Color.wColorMode = c.wMode;
    w.Main()->ColorAdj.nCustomId = 1;
    if (c.bLock) {
      w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
      w.Main()->bColorLockReleased = 0;
    }
    ASSERT_TRUE(w.Make()) << c.what;
    const TreeListNode* pRoot = w.tab->GetSettingNodes()->GetHead();
    for (UINT title : {6432u, 6433u}) {
      const TreeListNode* p = Find(pRoot, S(w, title));
      ASSERT_NE(p, nullptr) << c.what << ": row " << title;
      EXPECT_EQ(p->bGreyed, c.bMono ? 0 : 1) << c.what << ": row " << title;
    }
    for (UINT title : {544u, 545u}) {
      const TreeListNode* p = Find(pRoot, S(w, title));
      if (c.model) {
        EXPECT_EQ(p, nullptr) << c.what << ": no colour-list rows";
        continue;
      }
      ASSERT_NE(p, nullptr) << c.what << ": row " << title;
      EXPECT_EQ(p->bGreyed, c.bMono ? 1 : 0) << c.what << ": row " << title;
      for (const TreeListNode* pSub = p->pChild; pSub; pSub = pSub->pNext)
        EXPECT_EQ(pSub->bGreyed, 0) << c.what << ": the rows below " << title;
    }
    const TreeListNode* pGroup = Find(pRoot, S(w, 6423));
    ASSERT_NE(pGroup, nullptr) << c.what;
    EXPECT_EQ(pGroup->bGreyed, 0) << c.what;
  }
}

TEST(ImagingSummary, TheCollectionChainsTheBranch) {
  World w;
  ASSERT_TRUE(w.Open());
  CTreeList* pChain = w.sets->GetSettingNodes();
  ASSERT_NE(pChain, nullptr);
  bool bFound = false;
  for (const TreeListNode* p = pChain->GetHead(); p; p = p->pNext)
    if (std::u16string(p->szName) == u"Imaging") bFound = true;
  EXPECT_TRUE(bFound);
  // Every change reaches the branch: trapping after a command.
  w.Click(kMonoButton);
  const TreeListNode* pRoot = w.tab->GetSettingNodes()->GetHead();
  EXPECT_EQ(ValueOf(w, pRoot, 8426), S(w, 6427));
  // The lists were made again behind the panel's back (only the panel asks
  // for them in the sheet): the panel takes the new ones.
  ASSERT_TRUE(w.tab->UpdatePanel(w.Dev(), w.Main()));
}

}  // namespace
