// The Finishing page over the colour fixture model: template choice, the
// page's life cycle, the availability of the groups from the installed
// trays and units, the staple commands and lists, job separation, forced
// collation on leaving and the comparison with the defaults.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "fin_fixture.h"
#include "framework/ui/tree_list.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/settings/driver_control.h"
#include "platform/winuser_controls.h"
#include "settings_test_support.h"
#include "uifeat/panel_dlg.h"

namespace {

using fintest::World;
using namespace finishing;

// The colour model's output trays: 0 inner tray and 1 job separator (no
// unit), 2 the finisher tray (unit 1: stapler, 2/4-hole punch, offset),
// 3 the mail box.
constexpr WORD kFinisherTray = 2;

TEST(FinishingTemplate, ByLanguageFoldUnitsAndSystem) {
  struct Row {
    BYTE lang;
    bool both, vista, win10;
    UINT id;
  };
  const Row rows[] = {
      {0x12, true, true, true, 11236},   {0x12, true, true, false, 11245},  {0x12, false, true, true, 11238},
      {0x12, false, true, false, 11240}, {0x01, true, true, true, 11246},   {0x0D, false, true, true, 11243},
      {0x29, false, false, false, 11243}, {0x11, true, true, true, 11244},  {0x11, false, true, true, 11239},
      {0xC0, true, true, true, 11247},   {0xC0, false, true, true, 11241},  {0xC1, true, true, false, 11249},
      {0xC1, false, true, false, 11242}, {0xC1, false, true, true, 11238},  {0x09, true, true, true, 11234},
      {0x09, false, true, true, 11235},  {0x09, true, false, false, 11236}, {0x07, false, false, false, 11238},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << int(r.lang) << " both " << r.both << " vista " << r.vista
                                    << " win10 " << r.win10);
    EXPECT_EQ(FinishingTemplateFor(r.lang, r.both, r.vista, r.win10), r.id);
  }
}

TEST(FinishingStaple, PaperMessageByPaperStapleAndOrientation) {
  struct Row {
    INT paper;
    WORD code;
    bool portrait;
    UINT text;
  };
  const Row rows[] = {
      {9, 2, true, 977},  {9, 2, false, 978},  {9, 4, true, 978},  {9, 4, false, 977},  {1, 2, true, 977},
      {8, 2, true, 979},  {8, 2, false, 978},  {8, 4, true, 978},  {8, 4, false, 979},  {12, 4, false, 979},
      {13, 2, true, 977}, {13, 2, false, 979}, {13, 4, true, 979}, {13, 4, false, 977}, {11, 2, true, 979},
      {0, 4, false, 979},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.paper << " code " << r.code << " portrait " << r.portrait);
    EXPECT_EQ(StaplePaperMessageText(r.paper, r.code, r.portrait), r.text);
  }
}

TEST(FinishingStaple, ItemTextsFollowTheFinishingEdge) {
  struct Row {
    UINT id;
    INT edge, orientation, corner, finisherClass;
    UINT text;
  };
  const Row rows[] = {
      // Edge code 1, orientation 1 (position P1) on a class-3 finisher.
      {6306, 1, 1, 0, 3, 6307}, {6307, 1, 1, 0, 3, 443},
      // The same position on class 1 and 2.
      {6306, 1, 1, 0, 1, 443},  {6307, 1, 1, 0, 2, 6307},
      // P0 on class 3; P2 and P3.
      {6306, 0, 1, 0, 3, 6306}, {6307, 0, 1, 0, 3, 442}, {6306, 2, 1, 0, 2, 6307}, {6307, 3, 1, 0, 1, 443},
      {6306, 1, 2, 0, 3, 442},
      // Edge code 4 takes the corner.
      {6306, 4, 1, 3, 2, 442},  {6307, 4, 2, 2, 3, 442}, {6306, 4, 2, 0, 1, 6307},
      // Other strings and classes stay.
      {6308, 1, 1, 0, 3, 6308}, {6306, 0, 1, 0, 1, 6306}, {6306, 5, 1, 0, 3, 6306},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.id << " edge " << r.edge << " o " << r.orientation << " x " << r.corner
                                    << " class " << r.finisherClass);
    EXPECT_EQ(StapleItemText(r.id, r.edge, r.orientation, r.corner, r.finisherClass), r.text);
  }
}

TEST(FinishingRules, RotateTrayRule) {
  struct Row {
    WORD type, attribute;
    bool option6817, pass;
  };
  const Row rows[] = {{0, 0, false, true},  {0, 0, true, false},  {1, 1, false, true}, {1, 1, true, false},
                      {20, 1, true, true},  {45, 2, false, true}, {46, 1, true, true}, {20, 2, false, false},
                      {45, 1, false, false}, {3, 0, false, false}, {1, 0, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << "/" << r.attribute << " 6817 " << r.option6817);
    EXPECT_EQ(PassesRotateTrayRule(r.type, r.attribute, r.option6817), r.pass);
  }
}

TEST(FinishingPage, IdsAndSlots) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_EQ(w.tab->GetTabId(), 6002u);
  EXPECT_EQ(w.tab->GetPrivateDataId(), 60002u);
  EXPECT_EQ(w.tab->GetPageOrder(), 1000);
  SIZE extent{};
  w.tab->GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 240);
  EXPECT_EQ(extent.cy, 150);
  // No private block of its own.
  BYTE buf[16];
  EXPECT_EQ(w.tab->GetPluginData(60002, buf, sizeof(buf)), -1);
  EXPECT_TRUE(w.tab->CanApply());
  EXPECT_FALSE(w.tab->IsChanged());
  CTreeList* nodes = w.tab->GetSettingNodes();
  ASSERT_NE(nodes, nullptr);
  ASSERT_NE(nodes->GetHead(), nullptr);
  EXPECT_EQ(zv::Utf16ToUtf8(nodes->GetHead()->szName), "Finishing");
}

TEST(FinishingPage, ShowWithoutParentThenWithParent) {
  World w;
  ASSERT_TRUE(w.Make());
  // Without a page window yet, a Show without a parent fails.
  EXPECT_FALSE(w.tab->Show(nullptr));
  EXPECT_FALSE(w.tab->IsInitialized());
  ASSERT_TRUE(w.tab->Show(w.hPage));
  EXPECT_TRUE(w.tab->IsInitialized());
  HWND hFirst = w.Page();
  EXPECT_TRUE(IsWindowVisible(hFirst));
  // A second Show re-parents the same window.
  HWND hOther = tabtest::MakeWindow(u"ZvFinOtherParent", w.hSheet, WS_CHILD | WS_VISIBLE, 0, 0, 500, 400);
  ASSERT_TRUE(w.tab->Show(hOther));
  EXPECT_EQ(w.Page(), hFirst);
  EXPECT_EQ(GetParent(hFirst), hOther);
  // Without a parent it hides the page.
  EXPECT_TRUE(w.tab->Show(nullptr));
  EXPECT_FALSE(IsWindowVisible(hFirst));
}

TEST(FinishingPage, GetSizeBeforeShowMakesThePage) {
  World w;
  ASSERT_TRUE(w.Make());
  SIZE size{};
  w.tab->GetSize(&size);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  EXPECT_NE(w.Page(), nullptr);
}

TEST(FinishingPage, DemoModelOffersStapleAtTheFinisherTray) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->HasOutputBins());
  EXPECT_TRUE(w.tab->StapleOffered());
  EXPECT_EQ(w.tab->StapleTray(), kFinisherTray);
  EXPECT_TRUE(w.Visible(kStapleCheck));
  EXPECT_TRUE(w.Enabled(kStapleCheck));
  EXPECT_FALSE(w.Checked(kStapleCheck));
  // The position list is locked while stapling is off.
  EXPECT_FALSE(w.Enabled(kStapleList));
  // Offset separation is offered: the finisher's unit offsets.
  EXPECT_TRUE(w.tab->SeparationOffered());
  EXPECT_TRUE(w.Visible(kOffsetRadio));
  EXPECT_TRUE(w.Checked(kNoSeparationRadio));
  // The finisher punches two or four holes; without extended finishing
  // there is no punch position to choose.
  EXPECT_TRUE(w.tab->PunchOffered());
  EXPECT_FALSE(w.tab->PunchDisabled());
  EXPECT_TRUE(w.Enabled(kPunchRadio2));
  EXPECT_TRUE(w.Enabled(kPunchRadio4));
  EXPECT_FALSE(w.Visible(kPicPunch3));
  EXPECT_FALSE(w.Visible(kPunchSettings));
  // No finishing-edge unit on this model.
  EXPECT_FALSE(w.Visible(kEdgeCheck));
  w.Snapshot("demo-initial");
}

TEST(FinishingPage, StapleOnMovesTheJobToTheStaplingTray) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_EQ(w.Main()->wOutputBin, 0);
  w.Click(kStapleCheck);
  const PDMAIN& m = *w.Main();
  EXPECT_TRUE(m.Staple.wStaple & kStapleOn);
  EXPECT_TRUE(m.Staple.wStaple & kStapleAvailable) << "the print-time staple line needs the capability bit";
  EXPECT_EQ(m.wOutputBin, kFinisherTray);
  EXPECT_TRUE(w.Checked(kStapleCheck));
  EXPECT_TRUE(w.Enabled(kStapleList));
  // A class-less model without extended finishing: corner and two staples.
  const std::vector<LRESULT> items = w.ItemData(kStapleList);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], kStapleCorner);
  EXPECT_EQ(LOBYTE(m.Staple.wStaple), items[0]);
  w.Snapshot("demo-staple-on");
  // Off again: the code goes back to one corner staple, the set size to 0.
  w.Click(kStapleCheck);
  EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
  EXPECT_EQ(LOBYTE(w.Main()->Staple.wStaple), kStapleCorner);
  EXPECT_EQ(w.Main()->Staple.wStaple >> 10, 0);
}

TEST(FinishingPage, StaplePositionChoiceIsWritten) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kStapleCheck);
  const std::vector<LRESULT> items = w.ItemData(kStapleList);
  ASSERT_GE(items.size(), 2u);
  ASSERT_TRUE(w.Choose(kStapleList, items[1]));
  EXPECT_EQ(LOBYTE(w.Main()->Staple.wStaple), static_cast<BYTE>(items[1]));
  EXPECT_TRUE(w.Main()->Staple.wStaple & kStapleOn);
}

TEST(FinishingPage, StaplerlessModelHidesTheGroupAndClearsStaple) {
  World w;
  // No unit of the model staples.
  w.pd.SetRecordField<BYTE>(16, 1, 13, 0);
  w.Main()->Staple.wStaple = kStapleOn | kStapleAvailable | kStapleCorner;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->StapleOffered());
  EXPECT_FALSE(w.Visible(kStapleCheck));
  EXPECT_EQ(w.Main()->Staple.wStaple & (kStapleOn | kStapleAvailable), 0);
}

// A group the model does not offer is hidden whatever the settings; the
// settings that switch the groups off (full bleed where it excludes
// stapling and punching, index-tab printing) leave nothing behind when the
// page is given a DEVMODE without them and entered again: the page takes
// the commands as a new page over that DEVMODE does.
TEST(FinishingPage, AGroupNotOfferedKeepsNoSwitchOffFromTheSettingsBefore) {
  struct Row {
    const char* name;
    std::function<void(World&)> before;
  };
  const Row rows[] = {
      {"full bleed",
       [](World& w) {
         w.pd.SetHeaderBit(214, 15, true);
         w.Main()->wFullBleed = 1;
       }},
      {"index tabs", [](World& w) { w.Main()->TabPrintSettings.bTabInsert = 1; }},
  };
  auto model = [](World& w) {
    w.pd.SetRecordField<BYTE>(16, 1, 13, 0);  // no unit of the model staples
    w.pd.SetHeaderBit(190, 11, false);        // nor does the model punch
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World fresh;
    model(fresh);
    ASSERT_TRUE(fresh.Open());
    ASSERT_FALSE(fresh.tab->StapleOffered());
    ASSERT_FALSE(fresh.tab->PunchOffered());
    World w;
    model(w);
    r.before(w);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->StapleDisabled());
    ASSERT_TRUE(w.tab->PunchDisabled());
    w.tab->DeActivate(0);
    w.Main()->wFullBleed = 0;
    w.Main()->TabPrintSettings.bTabInsert = 0;
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ(w.tab->StapleDisabled(), fresh.tab->StapleDisabled());
    EXPECT_EQ(w.tab->PunchDisabled(), fresh.tab->PunchDisabled());
    EXPECT_FALSE(w.Visible(kStapleCheck));
    EXPECT_FALSE(w.Visible(kPunchRadio1));
    for (World* p : {&fresh, &w}) p->Click(kStapleCheck);
    EXPECT_EQ(w.Main()->Staple.wStaple, fresh.Main()->Staple.wStaple) << "the staple command";
  }
}

// The staple group of a model that offers no stapling stays hidden; what
// the settings before left in its controls (switched off by full bleed or
// index-tab printing, or the staple switched on and its positions listed)
// is gone when the page is given other settings and entered again: its
// controls are as on a new page over those settings.
TEST(FinishingPage, AHiddenStapleGroupKeepsNothingOfTheSettingsBefore) {
  struct Row {
    const char* name;
    std::function<void(World&)> before, after;
  };
  const Row rows[] = {
      {"full bleed",
       [](World& w) {
         w.pd.SetHeaderBit(214, 15, true);
         w.Main()->wFullBleed = 1;
       },
       [](World&) {}},
      {"index tabs", [](World& w) { w.Main()->TabPrintSettings.bTabInsert = 1; }, [](World&) {}},
      {"staple switched on", [](World&) {}, [](World& w) { w.Click(kStapleCheck); }},
  };
  auto model = [](World& w) { w.pd.SetRecordField<BYTE>(16, 1, 13, 0); };  // no unit of the model staples
  constexpr INT kGroup[] = {kStapleGroupTitle, kPicStaple,    kStapleListLabel, kStapleCheck,
                            kStapleList,       kSetSizeLabel, kSetSizeList,     kSeparationLine};
  auto shown = [&](World& w) {
    std::string k;
    for (INT id : kGroup) k += std::to_string(id) + (w.Enabled(id) ? "+ " : "- ");
    k += w.Checked(kStapleCheck) ? "checked " : "clear ";
    k += std::to_string(SendMessageW(w.Item(kStapleList), CB_GETCOUNT, 0, 0)) + " positions";
    return k;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World fresh;
    model(fresh);
    ASSERT_TRUE(fresh.Open());
    ASSERT_FALSE(fresh.tab->StapleOffered());
    World w;
    model(w);
    r.before(w);
    ASSERT_TRUE(w.Open());
    r.after(w);
    ASSERT_NE(shown(w), shown(fresh)) << "the settings before leave the group as a new page has it";
    w.tab->DeActivate(0);
    std::memcpy(w.Main(), fresh.Main(), sizeof(PDMAIN));
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_FALSE(w.Visible(kStapleCheck));
    EXPECT_EQ(shown(w), shown(fresh));
  }
}

// The same for job separation on a model that offers none: a tray without
// a unit switches the group off, and the finisher tray chosen in the next
// settings leaves it as a new page over those settings has it.
TEST(FinishingPage, SeparationNotOfferedKeepsNoSwitchOffFromTheTrayBefore) {
  auto model = [](World& w) {
    w.pd.SetRecordField<BYTE>(16, 0, 18, 0);  // no unit of the model offsets
    w.pd.SetRecordField<BYTE>(16, 1, 18, 0);
    w.pd.SetHeaderBit(198, 29, false);        // nor does the model rotate
  };
  World fresh;
  model(fresh);
  fresh.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(fresh.Open());
  ASSERT_FALSE(fresh.tab->SeparationOffered());
  World w;
  model(w);
  w.Main()->wOutputBin = 1;  // the job separator, a tray without a unit
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->SortDisabled());
  w.tab->DeActivate(0);
  w.Main()->wOutputBin = kFinisherTray;
  w.sets->DevModeChanged(&w.pd);
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(w.tab->SortDisabled(), fresh.tab->SortDisabled());
  EXPECT_FALSE(w.Visible(kNoSeparationRadio));
  EXPECT_FALSE(w.Main()->dwFlags & (kOffsetSeparation | kRotateSeparation));
}

// Offset chosen in settings for a model that offers no job separation: the
// scan of the trays takes the choice before the group, not offered, clears
// it; a page given those settings again is entered as a new page over them
// is, with nothing chosen that would lock the finishing edge.
TEST(FinishingPage, SeparationNotOfferedLeavesNothingChosenForTheFeedEdge) {
  auto model = [](World& w) {
    w.pd.SetRecordField<BYTE>(16, 0, 18, 0);  // no unit of the model offsets
    w.pd.SetRecordField<BYTE>(16, 1, 18, 0);
    w.pd.SetHeaderBit(198, 29, false);        // nor does the model rotate
    w.pd.SetHeaderBit(210, 17, true);         // the finishing-edge unit
    w.Main()->dwFlags |= kOffsetSeparation;
    w.Main()->wFeedingEdge = static_cast<WORD>(kEdgeOn | 2);
  };
  auto shown = [](World& w) {
    std::string k;
    for (INT id : {kEdgeCheck, kEdgeListLabel, kEdgeList, kEdgeSettings, kShiftButton})
      k += std::to_string(id) + (w.Enabled(id) ? "+ " : "- ");
    return k + "edge " + std::to_string(w.Main()->wFeedingEdge);
  };
  World fresh;
  model(fresh);
  ASSERT_TRUE(fresh.Open());
  ASSERT_FALSE(fresh.tab->SeparationOffered());
  World w;
  model(w);
  const PDMAIN settings = *w.Main();
  ASSERT_TRUE(w.Open());
  ASSERT_EQ(shown(w), shown(fresh));
  w.tab->DeActivate(0);
  std::memcpy(w.Main(), &settings, sizeof(PDMAIN));
  w.sets->DevModeChanged(&w.pd);
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(shown(w), shown(fresh));
  EXPECT_FALSE(w.Main()->dwFlags & (kOffsetSeparation | kRotateSeparation));
}

// A model without the finishing-edge unit: whatever the settings say of the
// feed edge, the page hides the whole group, its check box and
// margin-shift button disabled, and the edge neither usable nor on; a page
// whose edge commands came before, given those settings again, is entered
// as a new page over them, and the Default button leaves the group hidden.
TEST(FinishingFeedEdge, AModelWithoutTheUnitHidesTheGroupAndSwitchesTheEdgeOff) {
  constexpr INT kGroup[] = {kEdgeGroupTitle, kGroupLine, kEdgeCheck,    kPicEdge,
                            kEdgeListLabel,  kEdgeList,  kEdgeSettings, kShiftButton};
  auto shown = [&](World& w) {
    std::string k;
    for (INT id : kGroup) k += std::to_string(id) + (w.Visible(id) ? "v" : "h") + (w.Enabled(id) ? "+ " : "- ");
    k += w.tab->EdgeGroupShown() ? "shown " : "hidden ";
    return k + "usable/on " + std::to_string(w.Main()->wFeedingEdge & (kEdgeAvailable | kEdgeOn));
  };
  const std::string kHidden = "5212h+ 1962h+ 5274h- 5213h+ 2055h+ 1129h+ 1809h+ 11016h- hidden usable/on 0";
  const WORD words[] = {static_cast<WORD>(kEdgeAvailable | kEdgeOn | 2), static_cast<WORD>(kEdgeOn),
                        static_cast<WORD>(kEdgeAvailable | kEdgeOn | 4 | (1u << 10)), 0};
  for (WORD word : words) {
    SCOPED_TRACE(testing::Message() << "feed edge word " << std::hex << word);
    auto model = [word](World& w) {
      w.pd.SetHeaderBit(210, 17, false);
      w.Main()->wFeedingEdge = word;
    };
    World fresh;
    model(fresh);
    ASSERT_TRUE(fresh.Open());
    EXPECT_EQ(shown(fresh), kHidden);
    EXPECT_EQ(fresh.Main()->wFeedingEdge & 0xFC00, word & 0xFC00) << "the orientation and code-4 edges stay";
    World w;
    w.pd.SetHeaderBit(210, 17, false);
    ASSERT_TRUE(w.Open());
    w.Click(kEdgeCheck);
    w.tab->DeActivate(0);
    w.Main()->wFeedingEdge = word;
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ(shown(w), shown(fresh));
  }
  // The Default button puts the paper back where the model can, and shows
  // the groups again: the feed edge's stays hidden.
  World w;
  w.pd.SetHeaderBit(210, 17, false);
  w.pd.bCapability = true;
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  zv::msgbox::ScriptAnswers({IDOK});
  w.Click(kDefaultButton);
  for (INT id : kGroup) EXPECT_FALSE(w.Visible(id)) << id;
  EXPECT_FALSE(w.tab->EdgeGroupShown());
}

// Showing the group names the punch position button after the edge
// (string 91) and offers the margin-shift button only on a model that has
// the margin shift (model header +198 bit 12 clear).
TEST(FinishingFeedEdge, ShowingTheGroupRenamesThePunchButtonAndOffersTheShift) {
  auto text = [](World& w, INT id) {
    char16_t sz[200] = {};
    GetWindowTextW(w.Item(id), sz, 200);
    return zv::Utf16ToUtf8(sz);
  };
  struct Row {
    bool bUnit, bNoShift;
    bool shiftShown, renamed;
  };
  const Row rows[] = {{true, false, true, true}, {true, true, false, true}, {false, false, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "unit " << r.bUnit << ", no shift " << r.bNoShift);
    World w;
    w.pd.SetHeaderBit(210, 17, r.bUnit);
    w.pd.SetHeaderBit(198, 12, r.bNoShift);
    w.pd.strings[91] = u"Along the edge";
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Visible(kShiftButton), r.shiftShown);
    EXPECT_EQ(text(w, kPunchSettings) == "Along the edge", r.renamed) << text(w, kPunchSettings);
  }
}

// On a model without the unit the feed-edge routines the other groups run
// (fold, staple, separation, poster, restore) leave the hidden group as the
// entering left it: the edge off, its check box and margin-shift button
// disabled, the list and its label untouched.
TEST(FinishingFeedEdge, WithoutTheUnitTheEdgeRoutinesDoNothing) {
  constexpr INT kGroup[] = {kEdgeCheck, kEdgeListLabel, kEdgeList, kEdgeSettings, kShiftButton};
  auto state = [&](World& w) {
    std::string k;
    for (INT id : kGroup) k += std::to_string(id) + (w.Enabled(id) ? "+ " : "- ");
    return k + std::to_string(w.Main()->wFeedingEdge);
  };
  struct Row {
    const char* name;
    void (CControlSetFinishing::*run)();
  };
  const Row rows[] = {{"UpdateFeedEdge", &CControlSetFinishing::UpdateFeedEdge},
                      {"EnableFeedEdgeControls", &CControlSetFinishing::EnableFeedEdgeControls},
                      {"DisableFeedEdge", &CControlSetFinishing::DisableFeedEdge}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    w.pd.SetHeaderBit(210, 17, false);
    w.Main()->wFeedingEdge = static_cast<WORD>(kEdgeOn | 4 | (1u << 10));
    ASSERT_TRUE(w.Open());
    const std::string before = state(w);
    EXPECT_EQ(before, "5274- 2055+ 1129+ 1809+ 11016- 1028");
    (w.tab->*r.run)();
    EXPECT_EQ(state(w), before);
  }
}

TEST(FinishingPage, PaperFromTheMultiPurposeTrayCannotBeStapled) {
  World w;
  w.wSource = 0;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->StapleOffered());
  EXPECT_FALSE(w.tab->StapleAtTray());
  EXPECT_FALSE(w.Enabled(kStapleCheck));
  w.Click(kStapleCheck);
  EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
}

TEST(FinishingPage, StapleGroupLockedAtATrayWithoutStapler) {
  World w;
  // The job goes to the job separator, a tray without a finisher unit.
  w.Main()->wOutputBin = 1;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->StapleOffered());
  EXPECT_TRUE(w.Visible(kStapleCheck));
  EXPECT_FALSE(w.Enabled(kStapleCheck));
  EXPECT_TRUE(w.tab->StapleDisabled());
  // A click of a locked group changes nothing.
  w.Click(kStapleCheck);
  EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
}

TEST(FinishingPage, TrayIndexPastTheTableCountsAsNoTray) {
  for (WORD tray : {WORD{4}, WORD{200}, WORD{0xFFFF}}) {
    SCOPED_TRACE(tray);
    World w;
    w.Main()->wOutputBin = tray;
    ASSERT_TRUE(w.Open());
    w.Click(kStapleCheck);
    w.Click(kOffsetRadio);
    w.tab->DeActivate(0);
    EXPECT_LT(w.Main()->wOutputBin, 4);
  }
}

TEST(FinishingPage, UnitIndexPastTheFinisherTableCountsAsNoUnit) {
  World w;
  // The finisher tray names a unit the table does not have.
  w.pd.SetRecordField<WORD>(6, kFinisherTray, 16, 40);
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->StapleOffered());
  EXPECT_FALSE(w.Visible(kStapleCheck));
}

TEST(FinishingPage, OffsetSeparationAndBackToNone) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Enabled(kOffsetRadio));
  w.Click(kOffsetRadio);
  EXPECT_TRUE(w.Main()->dwFlags & kOffsetSeparation);
  EXPECT_FALSE(w.Main()->dwFlags & kRotateSeparation);
  EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray);
  EXPECT_TRUE(w.Checked(kOffsetRadio));
  EXPECT_EQ(w.Text(kSeparationState), "Offset");
  // Offset forces collation.
  EXPECT_TRUE(w.Main()->dwFlags & kCollate);
  EXPECT_TRUE(w.Main()->dwFlags & (1u << 15));
  w.Snapshot("demo-offset");
  w.Click(kNoSeparationRadio);
  EXPECT_FALSE(w.Main()->dwFlags & (kOffsetSeparation | kRotateSeparation));
  EXPECT_TRUE(w.Checked(kNoSeparationRadio));
}

TEST(FinishingPage, StapleAndOffsetExcludeEachOther) {
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Click(kStapleCheck);
    ASSERT_TRUE(w.Main()->Staple.wStaple & kStapleOn);
    EXPECT_TRUE(w.tab->SortDisabled());
    EXPECT_FALSE(w.Enabled(kOffsetRadio));
    w.Click(kOffsetRadio);
    EXPECT_FALSE(w.Main()->dwFlags & kOffsetSeparation);
  }
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Click(kOffsetRadio);
    ASSERT_TRUE(w.Main()->dwFlags & kOffsetSeparation);
    // The finisher does not staple offset sets.
    EXPECT_FALSE(w.Enabled(kStapleCheck));
    w.Click(kStapleCheck);
    EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
    w.Click(kNoSeparationRadio);
    EXPECT_TRUE(w.Enabled(kStapleCheck));
  }
}

TEST(FinishingPage, RotateTakesTheOffsetPlaceWithoutOffsetUnit) {
  World w;
  w.pd.SetRecordField<BYTE>(16, 1, 18, 0);  // the unit cannot offset
  w.pd.SetHeaderBit(198, 29, true);          // the model rotates
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->SeparationOffered());
  EXPECT_TRUE(w.Visible(kRotateRadio));
  EXPECT_FALSE(w.Visible(kOffsetRadio));
  RECT rRotate{}, rOffset{};
  GetWindowRect(w.Item(kRotateRadio), &rRotate);
  GetWindowRect(w.Item(kOffsetRadio), &rOffset);
  EXPECT_EQ(rRotate.left, rOffset.left);
}

TEST(FinishingPage, DeActivateForcesCollationOnlyWhereFinishingNeedsIt) {
  struct Case {
    const char* name;
    bool staple;
    bool h218bit1;
    DWORD separation;
    bool collate;
  };
  const Case cases[] = {
      {"staple without collating finisher", true, false, 0, true},
      {"staple, finisher collates itself", true, true, 0, false},
      {"offset", false, true, kOffsetSeparation, true},
      {"rotate", false, true, kRotateSeparation, true},
      {"nothing", false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.pd.SetHeaderBit(218, 1, c.h218bit1);
    ASSERT_TRUE(w.Open());
    PDMAIN& m = *w.Main();
    m.dwFlags &= ~(kCollate | kOffsetSeparation | kRotateSeparation);
    m.dwFlags |= c.separation;
    m.Staple.wStaple = c.staple ? (kStapleOn | kStapleCorner) : kStapleCorner;
    w.Dev()->dmCollate = 0;
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ((m.dwFlags & kCollate) != 0, c.collate);
    EXPECT_EQ(w.Dev()->dmCollate != 0, c.collate);
  }
}

TEST(FinishingPage, DeActivateBeforeInitialisationAnswersFalse) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_FALSE(w.tab->DeActivate(0));
  EXPECT_FALSE(w.tab->Activate(0));
}

TEST(FinishingPage, DeActivateWritesTheStapleSetSizeWithinItsField) {
  World w;
  w.Main()->Staple.wStaple = kStapleCorner;
  ASSERT_TRUE(w.Open());
  // The edit keeps at most the maximum; here the unit's maximum is 0 (the
  // model does not offer staple sets), so the field stays 0.
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->Staple.wStaple & kStapleSetMask, 0);
  EXPECT_EQ(LOBYTE(w.Main()->Staple.wStaple), kStapleCorner);
}

TEST(FinishingPage, StapleSetMaximumWithOption6822) {
  World w;
  w.pd.SetHeaderBit(202, 23, true);  // the model supports staple sets
  // A4 destination (paper code 9) and the unit's own limits 50 and 30.
  ASSERT_TRUE(w.Open());
  w.Main()->wOutputBin = kFinisherTray;
  ASSERT_TRUE(w.tab->Activate(0));
  const ModelDataRecord* pDest = w.pd.GetDestMediaSize();
  ASSERT_NE(pDest, nullptr);
  const WORD code = ReadMDField<WORD>(pDest, 16);
  const INT expected = (code == 9 || code == 13 || code == 1) ? 50 : 30;
  EXPECT_EQ(w.tab->GetMaxStapleSetSize(), expected) << "paper code " << code;
}

TEST(FinishingPage, DuplexForcedByTheAdministratorComesBack) {
  World w;
  ASSERT_TRUE(w.Open());
  PDMAIN& m = *w.Main();
  PRINTER_SETUP* s = w.pd.GetPrinterSetup();
  s->sAdminFlags.dwFlags |= 1u << 14;
  m.bKeepDuplex = 1;
  m.Duplex.wFlags &= static_cast<WORD>(~1u);
  m.wRememberedDuplex = 0;
  ASSERT_TRUE(w.tab->Activate(0));
  ASSERT_TRUE(m.Duplex.wFlags & 8u) << "the colour model prints duplex";
  EXPECT_TRUE(m.Duplex.wFlags & 1u);
  EXPECT_EQ(m.Duplex.wDuplex & 0x3FFF, 2);
  // With a remembered mode the remembered mode comes back.
  m.Duplex.wFlags &= static_cast<WORD>(~1u);
  m.wRememberedDuplex = 3;
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_TRUE(m.Duplex.wFlags & 1u);
  EXPECT_EQ(m.Duplex.wDuplex & 0x3FFF, 3);
}

TEST(FinishingPage, SameAsDefaultIgnoresTheOutputTray) {
  World w;
  // The model has fold units: the page keeps the fold sheet counts at 1
  // while no fold is chosen, so the defaults hold 1 as well.
  w.Main()->Fold.dwFold = (1u << 2) | (1u << 8);
  w.pd.KeepDefaultDevMode();
  ASSERT_TRUE(w.Open());
  w.pd.KeepDefaultDevMode();
  EXPECT_TRUE(w.tab->IsSameAsDefault());
  w.Main()->wOutputBin = 3;
  EXPECT_TRUE(w.tab->IsSameAsDefault());
  w.Main()->dwFlags ^= kOffsetSeparation;
  EXPECT_FALSE(w.tab->IsSameAsDefault());
  w.Main()->dwFlags ^= kOffsetSeparation;
  w.Main()->Staple.wStaple ^= kStapleOn;
  EXPECT_FALSE(w.tab->IsSameAsDefault());
  w.Main()->Staple.wStaple ^= kStapleOn;
  w.Main()->bPreview ^= 1;
  EXPECT_FALSE(w.tab->IsSameAsDefault());
}

TEST(FinishingPage, NoDefaultsAnswersSame) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->IsSameAsDefault());
}

TEST(FinishingPage, ReadOnlyPageLocksEverything) {
  World w;
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->Editable());
  EXPECT_FALSE(w.Enabled(kStapleCheck));
  EXPECT_FALSE(w.Enabled(kNoSeparationRadio));
  EXPECT_FALSE(w.Enabled(kOffsetRadio));
  w.Click(kStapleCheck);
  w.Click(kOffsetRadio);
  EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
  EXPECT_FALSE(w.Main()->dwFlags & kOffsetSeparation);
  w.Snapshot("demo-read-only");
}

TEST(FinishingPage, ModelWithoutFinisherInstalled) {
  World w;
  w.pd.GetPrinterSetup()->dwInstalledOptions = 0;
  ASSERT_TRUE(w.Open());
  // The finisher tray is not usable: staple is offered by the model but
  // locked.
  EXPECT_FALSE(w.tab->StapleAtTray() && w.Enabled(kStapleCheck) && w.tab->StapleTray() == kFinisherTray);
  w.Snapshot("demo-no-finisher");
}

TEST(FinishingPage, MonochromeModel) {
  World w(fintest::kMonoModel);
  ASSERT_TRUE(w.Open());
  w.Snapshot("mono");
}

TEST(FinishingPage, PdlClassSevenSwitchesEverythingOff) {
  World w;
  w.pd.GetPrinterSetup()->bPdlId = 7;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Enabled(kStapleCheck));
  EXPECT_FALSE(w.Enabled(kOffsetRadio));
  w.Click(kStapleCheck);
  EXPECT_FALSE(w.Main()->Staple.wStaple & kStapleOn);
}

TEST(FinishingPage, SheetProcedureNeverForwardsToItself) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_NE(w.tab->SheetProc(), nullptr);
  // A message the page does not handle reaches the saved procedure.
  EXPECT_EQ(SendMessageW(w.hSheet, WM_USER + 77, 0, 0), 0);
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.tab->SheetProc(), nullptr);
  // Called directly with nothing saved and itself in place, it answers 0.
  SetWindowLongPtrW(w.hSheet, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&CControlSetFinishing::MyPropSheetProc_Finishing));
  EXPECT_EQ(CControlSetFinishing::MyPropSheetProc_Finishing(w.hSheet, WM_USER + 78, 0, 0), 0);
  SetWindowLongPtrW(w.hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
}

TEST(FinishingPage, DefaultButtonFollowsTheChanges) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.Visible(kDefaultButton));
  EXPECT_FALSE(w.Enabled(kDefaultButton));
  w.Click(kStapleCheck);
  EXPECT_TRUE(w.Enabled(kDefaultButton));
  EXPECT_TRUE(w.tab->RestoreEnabled());
}

TEST(FinishingPage, PanelRowsFollowThePage) {
  World w;
  ASSERT_TRUE(w.Open());
  CPanelDlg* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  ASSERT_NE(pPanel, nullptr);
  w.Click(kStapleCheck);
  w.Snapshot("demo-staple-on-panel");
}

// ---- The page and the settings interface agree ----------------------------------------

TEST(FinishingAgreement, StapleOnThroughThePageAndThroughTheInterface) {
  // Through the page, read by the interface.
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Click(kStapleCheck);
    ASSERT_TRUE(w.tab->DeActivate(0));
    fintest::SettingsInterface i(w);
    BOOL bOn = FALSE;
    INT nPos = -1;
    ASSERT_TRUE(i.dc.GetStaple(&bOn, &nPos));
    EXPECT_TRUE(bOn);
    EXPECT_EQ(nPos, kStapleCorner);
  }
  // Through the interface, read by the page.
  {
    World w;
    {
      fintest::SettingsInterface i(w);
      ASSERT_TRUE(i.dc.SetStaple(TRUE, kStapleCorner));
    }
    EXPECT_EQ(w.Main()->wOutputBin, kFinisherTray) << "the interface moves the job to a stapling tray too";
    EXPECT_TRUE(w.Main()->Staple.wStaple & kStapleAvailable);
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kStapleCheck));
    EXPECT_TRUE(w.Enabled(kStapleList));
    EXPECT_EQ(LOBYTE(w.Main()->Staple.wStaple), kStapleCorner);
  }
}

TEST(FinishingAgreement, SeparationThroughThePageAndThroughTheInterface) {
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Click(kOffsetRadio);
    ASSERT_TRUE(w.tab->DeActivate(0));
    fintest::SettingsInterface i(w);
    BOOL bCollate = FALSE, bReverse = FALSE;
    INT nType = -1;
    ASSERT_TRUE(i.dc.GetFinish(&bCollate, &nType, &bReverse));
    EXPECT_EQ(nType, 2);
    EXPECT_TRUE(bCollate) << "offset separation collates";
  }
  {
    World w;
    w.Main()->wOutputBin = kFinisherTray;
    {
      fintest::SettingsInterface i(w);
      ASSERT_TRUE(i.dc.SetFinish(TRUE, 2, FALSE));
    }
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kOffsetRadio));
  }
}


// The finishing edge (the interface's binding edge, setting 70): the
// interface's edge 1 is the plain "on" form, 2 to 4 carry the edge codes 1
// to 3 of the page's list.
TEST(FinishingAgreement, TheFeedEdgeThroughThePageAndThroughTheInterface) {
  auto listData = [](World& w) {
    std::vector<LONG> v;
    const LRESULT n = SendMessageW(w.Item(kEdgeList), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      v.push_back(static_cast<LONG>(SendMessageW(w.Item(kEdgeList), CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return v;
  };
  // Through the page, each edge of the list, read by the interface.
  std::vector<LONG> codes;
  {
    World w;
    w.pd.SetHeaderBit(210, 17, true);
    ASSERT_TRUE(w.Open());
    w.Click(kEdgeCheck);
    codes = listData(w);
    w.Snapshot("feed-edge-on");
  }
  ASSERT_FALSE(codes.empty()) << "the edge list is filled on a model with the unit";
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i]);
    // Edge 4 opens the finishing-edge dialog (its own tests).
    if (codes[i] == 4) continue;
    World w;
    w.pd.SetHeaderBit(210, 17, true);
    ASSERT_TRUE(w.Open());
    ASSERT_FALSE(w.Checked(kEdgeCheck));
    w.Click(kEdgeCheck);
    ASSERT_TRUE(w.Checked(kEdgeCheck));
    ASSERT_TRUE(w.Enabled(kEdgeList));
    SendMessageW(w.Item(kEdgeList), CB_SETCURSEL, i, 0);
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kEdgeList, CBN_SELENDOK), reinterpret_cast<LPARAM>(w.Item(kEdgeList)));
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(w.tab->DeActivate(0));
    fintest::SettingsInterface in(w);
    INT edge = -1;
    ASSERT_TRUE(in.dc.GetBindingEdge(&edge));
    const LONG c = codes[i];
    EXPECT_EQ(edge, c >= 1 && c <= 3 ? c + 1 : 1);
  }
  // Through the interface, read by the page: on with each code, and off.
  for (INT edge : {1, 2, 3, 4, 0}) {
    SCOPED_TRACE(edge);
    World w;
    w.pd.SetHeaderBit(210, 17, true);
    {
      fintest::SettingsInterface in(w);
      ASSERT_TRUE(in.dc.SetBindingEdge(&edge));
    }
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Checked(kEdgeCheck), edge != 0);
    if (edge < 2) continue;
    const LRESULT sel = SendMessageW(w.Item(kEdgeList), CB_GETCURSEL, 0, 0);
    ASSERT_GE(sel, 0);
    const LONG shown = static_cast<LONG>(SendMessageW(w.Item(kEdgeList), CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    if (std::find(codes.begin(), codes.end(), edge - 1) != codes.end()) {
      EXPECT_EQ(shown, edge - 1) << "the list shows the interface's edge";
    }
  }
}


// The feed-edge picture by what the job allows: its check box follows it.
TEST(FinishingFeedEdge, ThePictureAndItsCheckBox) {
  struct Row {
    const char* name;
    bool on, write, staplesSaddle, pdf;
    UINT picture;
    bool checked, enabled;
  };
  const Row rows[] = {
      {"off", false, true, false, false, 50750, false, true},
      {"on", true, true, false, false, 50748, true, true},
      {"on, no write permission", true, false, false, false, 50751, true, false},
      {"on, saddle stitch", true, true, true, false, 50752, false, false},
      {"on, PDF", true, true, false, true, 50752, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    w.pd.SetHeaderBit(210, 17, true);
    w.pd.bWrite = r.write;
    if (r.on) w.Main()->wFeedingEdge = static_cast<WORD>(w.Main()->wFeedingEdge | kEdgeOn | 2);
    if (r.pdf) w.pd.GetPrinterSetup()->bPdlId = 7;
    ASSERT_TRUE(w.Open());
    // (Set after the page is entered: the demo model has no saddle tray,
    // which entering the page would find.)
    if (r.staplesSaddle) w.Main()->Staple.wStaple = static_cast<WORD>(kStapleOn | kStapleSaddle);
    InvalidateRect(w.Page(), nullptr, TRUE);
    UpdateWindow(w.Page());
    EXPECT_EQ(w.tab->ShownPicture(kPicEdge), r.picture);
    EXPECT_EQ(w.Checked(kEdgeCheck), r.checked);
    EXPECT_EQ(w.Enabled(kEdgeCheck), r.enabled);
    EXPECT_EQ(w.tab->PictureActive(kPicEdge), r.enabled);
  }
}

}  // namespace

namespace {

using namespace finishing;
using fintest::World;

// The edge list's current entry chosen again: the page runs the feed-edge
// rule over what the test set after entering the page.
void ChooseEdgeAgain(World& w) {
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kEdgeList, CBN_SELENDOK), reinterpret_cast<LPARAM>(w.Item(kEdgeList)));
  zv::ui::PumpUntilIdle();
}

TEST(FinishingFeedEdge, OtherFinishingAndTheJobSwitchTheEdgeOff) {
  struct Row {
    const char* name;
    std::function<void(World&)> set;
    bool on;             // the feed edge after the rule
    bool shiftEnabled;   // 11016
  };
  const Row rows[] = {
      {"nothing against it", [](World&) {}, true, true},
      // (The colour model has fold units: the margin shift goes as well.)
      {"saddle stitch", [](World& w) { w.Main()->Staple.wStaple = static_cast<WORD>(kStapleOn | kStapleSaddle); },
       false, false},
      {"booklet", [](World& w) { w.Main()->Booklet.wFlags = 1; }, false, false},
      {"booklet of mode 1", [](World& w) { w.Main()->Booklet.wFlags = static_cast<WORD>(1u | (1u << 12)); }, true,
       false},
      {"bi-fold", [](World& w) { w.Main()->Fold.dwFold |= kBiFoldOn; }, false, false},
      {"bi-fold bits on a model without fold units",
       [](World& w) {
         w.pd.SetHeaderBit(214, 13, false);
         w.pd.SetHeaderBit(214, 14, false);
         w.Main()->Fold.dwFold |= kBiFoldOn;
       },
       true, true},
      {"Z-fold on a model with the unit",
       [](World& w) {
         w.pd.SetHeaderBit(218, 3, true);
         w.Main()->dwFold2 |= kZFold;
       },
       false, false},
      {"full bleed where it excludes the edge",
       [](World& w) {
         w.pd.SetHeaderBit(214, 15, true);
         w.Main()->wFullBleed = 1;
       },
       false, false},
      {"full bleed elsewhere", [](World& w) { w.Main()->wFullBleed = 1; }, true, true},
      {"PDF", [](World& w) { w.pd.GetPrinterSetup()->bPdlId = 7; }, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    w.pd.SetHeaderBit(210, 17, true);
    w.Main()->wFeedingEdge = static_cast<WORD>((w.Main()->wFeedingEdge & 0xFC00) | kEdgeOn | 1);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Main()->wFeedingEdge & kEdgeOn);
    ASSERT_TRUE(w.Enabled(kEdgeList));
    r.set(w);
    ChooseEdgeAgain(w);
    EXPECT_EQ((w.Main()->wFeedingEdge & kEdgeOn) != 0, r.on);
    EXPECT_EQ(w.Checked(kEdgeCheck), r.on);
    EXPECT_EQ(w.Enabled(kEdgeList), r.on && !(w.Main()->Booklet.wFlags & 1u && !(w.Main()->Booklet.wFlags >> 12)));
    EXPECT_EQ(w.Enabled(kEdgeSettings), w.Enabled(kEdgeList)) << "the edge's settings go with its list";
    EXPECT_EQ(w.Enabled(kShiftButton), r.shiftEnabled);
    if (!r.on) {
      EXPECT_EQ(LOBYTE(w.Main()->wFeedingEdge), SendMessageW(w.Item(kEdgeList), CB_GETITEMDATA, 0, 0))
          << "the list's first edge";
      EXPECT_FALSE(w.Enabled(kEdgeCheck));
    }
  }
}

TEST(FinishingFeedEdge, SwitchingItOnTurnsThePosterOff) {
  World w;
  w.pd.SetHeaderBit(210, 17, true);
  {
    // A two-by-two poster with crop marks.
    std::vector<BYTE> bytes(kPosterBlockSize, 0);
    auto* p = reinterpret_cast<PosterBlock*>(bytes.data());
    p->header.dwSignature = kPrivateBlockSignature;
    p->header.wMainID = kBlockIdPoster;
    p->header.wVersion = 346;
    p->header.dwSize = kPosterBlockSize;
    p->dwTiling = 0x00020002;
    p->bCropMarks = 1;
    p->dwTileCount = 4;
    ASSERT_TRUE(w.pd.PutPrivateBlock(&p->header, w.pd.GetDevModeW()));
  }
  ASSERT_TRUE(w.Open());
  auto* pPoster = reinterpret_cast<PosterBlock*>(w.pd.FindPrivateBlock(kBlockIdPoster, 0));
  ASSERT_NE(pPoster, nullptr);
  ASSERT_EQ(pPoster->dwTiling, 0x00020002u);
  w.Main()->dwFlags |= kPosterOn;
  auto* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  ASSERT_NE(pPanel, nullptr);
  ASSERT_EQ(pPanel->GetPosterTiling(), 0x00020002u) << "the preview draws the poster's tiles";
  w.Click(kEdgeCheck);
  ASSERT_TRUE(w.Main()->wFeedingEdge & kEdgeOn);
  EXPECT_EQ(pPanel->GetPosterTiling(), kPosterNoTiling) << "the preview follows the feed edge";
  EXPECT_EQ(pPoster->dwTiling, kPosterNoTiling);
  EXPECT_EQ(pPoster->bCropMarks, 0u);
  EXPECT_FALSE(w.Main()->dwFlags & kPosterOn);
  EXPECT_TRUE(w.Enabled(kEdgeSettings));
  w.Snapshot("feed-edge-poster-off");
}

// On the models whose punching depends on the edge, a feed-edge change on
// a job without an output tray runs the punch rule again.
TEST(FinishingFeedEdge, TheEdgeChangeChecksPunchingAgain) {
  struct Row {
    const char* name;
    INT deviceClass, family;
    WORD paperCode, edge;
    bool finisherOption;  // an installed finisher of option code 6822
    bool punchAfter;
  };
  const Row rows[] = {
      {"paper code 11, edge 0", 3, 51, 11, 0, true, false},
      {"paper code 11, edge 2", 3, 51, 11, 2, true, true},
      {"another paper, edge 0", 3, 51, 9, 0, true, true},
      {"no finisher option", 3, 51, 9, 0, false, false},
      {"a model of class 2, family 94", 2, 94, 11, 1, true, false},
      {"another model", 2, 20, 11, 0, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    w.pd.SetHeaderBit(210, 17, true);
    for (int bit = 0; bit < 4; ++bit) w.pd.SetHeaderBit(194, 5 + bit, (r.deviceClass >> bit) & 1);
    w.pd.SetHeaderBit(198, 30, true);
    w.pd.SetHeaderWord(250, static_cast<WORD>(r.family));
    // Every paper turns: the list offers the edges 0 and 1.
    w.pd.SetHeaderWord(270, 0xFFFF);
    w.pd.SetHeaderWord(272, 0xFFFF);
    ModelDataRecord* pPaper = w.pd.GetDestMediaSize();
    ASSERT_NE(pPaper, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(pPaper) + offsetof(MDMediaSizeRecord, wValueId), &r.paperCode, 2);
    if (r.finisherOption) {
      w.pd.SetRecordField<WORD>(MD_SECTION_DEVICE_OPTION, 0, offsetof(MDDeviceOptionRecord, wDescriptionId), 13);
      w.pd.SetRecordField<WORD>(MD_SECTION_DEVICE_OPTION, 0, offsetof(MDDeviceOptionRecord, wStringId), 6822);
      w.pd.GetPrinterSetup()->dwInstalledOptions |= 1u;
    }
    // The automatic tray leads to the punching unit too.
    w.pd.SetRecordField<WORD>(MD_SECTION_OUTPUT_BIN, 0, 16, 1);
    const WORD wPunchable = 1;  // the paper takes punching with the feed edge
    std::memcpy(reinterpret_cast<BYTE*>(pPaper) + offsetof(MDMediaSizeRecord, wPunch), &wPunchable, 2);
    w.Main()->wFeedingEdge = static_cast<WORD>((w.Main()->wFeedingEdge & 0xFC00) | r.edge);
    w.Main()->wOutputBin = 0;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->PunchAtTray());
    // Punching chosen on the page before the edge goes on.
    w.Main()->Punch.wPunch = kPunchOn | 2;
    w.Main()->wFeedingEdge = static_cast<WORD>((w.Main()->wFeedingEdge & 0xFF00) | r.edge);
    w.Click(kEdgeCheck);
    ASSERT_TRUE(w.Main()->wFeedingEdge & kEdgeOn);
    ASSERT_EQ(LOBYTE(w.Main()->wFeedingEdge), r.edge);
    EXPECT_EQ((w.Main()->Punch.wPunch & kPunchOn) != 0, r.punchAfter);
    EXPECT_EQ(w.tab->PunchDisabled(), !r.punchAfter);
  }
}

}  // namespace
