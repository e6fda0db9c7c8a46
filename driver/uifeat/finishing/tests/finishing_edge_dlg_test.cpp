// The finishing-edge dialog: the coupled choices after each radio, the
// pictures they show, OK writing the four choices into the feed-edge words
// with their other bits kept, Cancel writing nothing, and the first-axis
// edges hidden on models with the capability.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "finishing/finishing_edge_dlg.h"
#include "finishing/tests/fin_fixture.h"
#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"

namespace {

using namespace finishing;

// Every expected result keeps the same rules: A and B lie on one axis (0 and 1 are the first, 2
// and 3 the second), C and D are 2 or 3, and D equals A + 2 on the first axis or B on the second.
// The clicked choice holds and the others move to fit it.
TEST(FinishingEdgeChoices, RadiosKeepTheChoicesInLine) {
  struct Row {
    const char* what;
    EdgeChoices before;
    INT click;  // 0: the opening
    bool bCapability;
    EdgeChoices after;
  };
  // In the third row A 1 pulls B from 3 to 0, the unset C becomes 2 and D becomes 1 + 2 = 3. In
  // the fifth row D 2 is the clicked choice, so A becomes 2 - 2 = 0 while B stays 1.
  const Row rows[] = {
      {"all 0 at the opening: C and D become 2", {0, 0, 0, 0}, 0, false, {0, 0, 2, 2}},
      {"A 2, B 3, C 3, D 3 stay", {2, 3, 3, 3}, 0, false, {2, 3, 3, 3}},
      {"A and B on different axes: B follows A", {1, 3, 0, 0}, 0, false, {1, 0, 2, 3}},
      {"from A 2, B 3 to B 0: first axis", {2, 3, 3, 3}, kEdgeB0, false, {0, 0, 3, 2}},
      {"from A 1, D 2: A follows D", {1, 1, 2, 3}, kEdgeD2, false, {0, 1, 2, 2}},
      {"from A 3, B 2, D 3: B follows D", {3, 2, 2, 2}, kEdgeD3, false, {3, 3, 2, 3}},
      {"A 1 on the first axis: D = A + 2", {0, 0, 2, 2}, kEdgeA1, false, {1, 0, 2, 3}},
      {"B 2 on the second axis: D = B", {0, 1, 3, 3}, kEdgeB2, false, {2, 2, 3, 2}},
      {"C 3 keeps the edges", {2, 3, 2, 3}, kEdgeC3, false, {2, 3, 3, 3}},
      {"capability: stored A 0 opens with A 2", {0, 0, 0, 0}, 0, true, {2, 2, 2, 2}},
      {"capability: stored A 3 stays", {3, 3, 2, 3}, 0, true, {3, 3, 2, 3}},
  };
  for (const Row& r : rows) {
    EdgeChoices c = r.before;
    UpdateEdgeChoices(&c, r.click, r.bCapability);
    EXPECT_EQ(c.a, r.after.a) << r.what;
    EXPECT_EQ(c.b, r.after.b) << r.what;
    EXPECT_EQ(c.c, r.after.c) << r.what;
    EXPECT_EQ(c.d, r.after.d) << r.what;
  }
}

// The picture depends on both the item and the choices: item 1072 shows 50810 on the second axis
// and 50785 on the first. Two items may also share a picture, as 1075 and 1079 do for the
// second-axis choices.
TEST(FinishingEdgeChoices, PicturesOfTheChoices) {
  const EdgeChoices second{2, 3, 3, 3};
  EXPECT_EQ(EdgePictureId(1072, second), 50810u);
  EXPECT_EQ(EdgePictureId(1076, second), 50812u);
  EXPECT_EQ(EdgePictureId(1074, second), 50803u);
  EXPECT_EQ(EdgePictureId(1073, second), 50793u);
  EXPECT_EQ(EdgePictureId(1078, second), 50795u);
  EXPECT_EQ(EdgePictureId(1075, second), 50801u);
  EXPECT_EQ(EdgePictureId(1079, second), 50801u);
  const EdgeChoices first{1, 1, 2, 3};
  EXPECT_EQ(EdgePictureId(1072, first), 50785u);
  EXPECT_EQ(EdgePictureId(1077, first), 50784u);
  EXPECT_EQ(EdgePictureId(1073, first), 50807u);
  EXPECT_EQ(EdgePictureId(1078, first), 50809u);
  EXPECT_EQ(EdgePictureId(1075, first), 50802u);
  const EdgeChoices zero{0, 0, 2, 2};
  EXPECT_EQ(EdgePictureId(1077, zero), 50787u);
  EXPECT_EQ(EdgePictureId(1079, zero), 50791u);
  EXPECT_EQ(EdgePictureId(1080, zero), 0u) << "not a picture item";
}

TEST(FinishingEdgeDialog, OkWritesTheChoicesCancelNothing) {
  struct Case {
    const char* what;
    // The first word holds A in bits 12-13 and B in bits 14-15; the second holds C in bits 0-1 and
    // D in bits 2-3. The remaining bits must come through OK unchanged.
    WORD wFeedingEdge, wFeedingEdge2;
    INT click;
    bool bOk;
    bool bCapability;
    WORD wFeedingEdgeAfter, wFeedingEdge2After;
    const char* snapshot;
  };
  // In the second row 0x2604 opens with A 2 and B 0, and choosing B 3 gives the top digit 2 + (3
  // << 2) = 0xE. C 2 and D 3 then make the second word 2 + (3 << 2) = 0x000E.
  const Case cases[] = {
      {"nothing stored: C and D 2", 0x0204, 0x00F0, 0, true, false, 0x0204, 0x00FA, "finishing-edge"},
      {"second axis, B chosen bottom: D follows B", 0x2604, 0, kEdgeB3, true, false, 0xE604, 0x000E, nullptr},
      {"back to the first axis", 0xE604, 0x000F, kEdgeB0, true, false, 0x0604, 0x000B, nullptr},
      {"Cancel keeps both words", 0x2604, 0x1234, kEdgeA1, false, false, 0x2604, 0x1234, nullptr},
      {"capability: the first-axis edges are hidden", 0x0004, 0, 0, true, true, 0xA004, 0x000A,
       "finishing-edge-capability"},
  };
  for (const Case& c : cases) {
    dlgtest::Printer p;
    if (c.bCapability) p.HBits(190, {11});
    p.Load();
    ASSERT_NE(p.Main(), nullptr);
    p.Main()->wFeedingEdge = c.wFeedingEdge;
    p.Main()->wFeedingEdge2 = c.wFeedingEdge2;
    bool bFirstAxisShown = false;
    dlgtest::ModalScript script([&](HWND dlg) {
      // Visibility is read inside the script because the controls are gone once DoModal returns.
      bFirstAxisShown = IsWindowVisible(GetDlgItem(dlg, kEdgeA0)) && IsWindowVisible(GetDlgItem(dlg, kEdgeB1));
      if (c.click) zv::ui::Click(GetDlgItem(dlg, c.click));
      // The snapshot has to come before the OK or Cancel click, which closes the dialog.
      if (c.snapshot) fintest::DialogSnapshot(dlg, c.snapshot);
      zv::ui::Click(GetDlgItem(dlg, c.bOk ? IDOK : IDCANCEL));
    });
    FINISHINGEDGEDLG dialog;
    const INT_PTR result = dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    // The Cancel row expects result 0 and unchanged words, which a dialog that never opened would
    // give too, so the script must first be known to have run.
    ASSERT_TRUE(script.Ran()) << c.what;
    EXPECT_EQ(script.Template(), kFinishingEdgeTemplate) << c.what;
    EXPECT_EQ(result, c.bOk ? IDOK : 0) << c.what;
    EXPECT_EQ(bFirstAxisShown, !c.bCapability) << c.what;
    EXPECT_EQ(p.Main()->wFeedingEdge, c.wFeedingEdgeAfter) << c.what;
    EXPECT_EQ(p.Main()->wFeedingEdge2, c.wFeedingEdge2After) << c.what;
  }
}

TEST(FinishingEdgeDialog, OpensFromThePageOnlyWhileItsButtonIsOffered) {
  fintest::World w;
  ASSERT_TRUE(w.Open());
  w.Main()->wFeedingEdge = 0x0204;
  bool bRan = false;
  {
    // This script lives in its own block so that it is destroyed before the second one is created
    // for the same page.
    dlgtest::ModalScript script([&](HWND dlg) {
      bRan = true;
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    // The demo model has no feed edge.
    w.Click(1809);
    EXPECT_FALSE(bRan);
    EXPECT_EQ(w.Main()->wFeedingEdge, 0x0204);
  }
  dlgtest::ModalScript script([&](HWND dlg) {
    bRan = true;
    zv::ui::Click(GetDlgItem(dlg, kEdgeA3));
    zv::ui::Click(GetDlgItem(dlg, IDOK));
  });
  // The page stays open while the header bit changes, so the second click succeeds only if the
  // button's availability follows the current model header.
  w.pd.SetHeaderBit(210, 17, true);
  w.Click(1809);
  EXPECT_TRUE(bRan);
  EXPECT_EQ(script.Template(), kFinishingEdgeTemplate);
  // Bits 10-11 (the orientation state) follow the page's orientation when
  // the panel shows the layout picture afterwards.
  EXPECT_EQ(w.Main()->wFeedingEdge & ~0x0C00u, 0xB204u) << "A 3 and B 2 on the second axis, the edge code kept";
  // C stays at its default 2, and D follows B on the second axis, giving 2 + (2 << 2) = 0xA in the
  // low four bits.
  EXPECT_EQ(w.Main()->wFeedingEdge2 & 0xFu, 0x2u | (2u << 2));
}

}  // namespace
