// The preview panel's settings rows as the Quick Print page leaves them: a
// tile's click shows the new value in the row of its setting, and the
// chosen output tray shows or hides the reverse-order row.
#include <cstring>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "qp_fixture.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using qptest::PanelRows;
using qptest::World;

// The sheet opened as a user who looked at the Basic page first: its
// settings give the panel the Basic rows (orientation, duplex, collate,
// colour and the reverse order). Then the Quick Print page.
bool OpenAfterTheBasicPage(World& w) {
  if (!qptest::VisitPages(w, {6000})) return false;
  w.tab->SetState(w.manager.bPageMode);
  if (!w.tab->Show(w.hPage) || !w.tab->Activate(0)) return false;
  zv::ui::PumpUntilIdle();
  return true;
}

TEST(QuickPrintPanel, ATilesClickShowsTheNewValueInItsRow) {
  struct Case {
    const char* what;
    int clicks;
    void (*click)(CControlSetQuickPrint&);
    UINT title;
    UINT value;              // string id of the value, or 0
    const char16_t* text;    // the value as a number
  };
  auto orientation = [](CControlSetQuickPrint& t) { t.OnOrientationClick(); };
  auto duplex = [](CControlSetQuickPrint& t) { t.OnDuplexClick(FALSE); };
  auto nup = [](CControlSetQuickPrint& t) { t.OnNupClick(); };
  auto colour = [](CControlSetQuickPrint& t) { t.OnQualityClick(); };
  const Case cases[] = {
      {"landscape", 1, orientation, 6110, 6112, nullptr},
      {"portrait rotated", 2, orientation, 6110, 8560, nullptr},
      {"landscape rotated", 3, orientation, 6110, 8561, nullptr},
      {"portrait again", 4, orientation, 6110, 6111, nullptr},
      {"long edge", 1, duplex, 6137, 201, nullptr},
      {"short edge", 2, duplex, 6137, 200, nullptr},
      {"duplex off", 3, duplex, 6137, 562, nullptr},
      {"two pages a sheet", 1, nup, 6211, 0, u"2"},
      {"four pages a sheet", 2, nup, 6211, 0, u"4"},
      {"one page a sheet", 3, nup, 6211, 562, nullptr},
      {"grey", 1, colour, 8426, 9049, nullptr},
      {"monochrome", 2, colour, 8426, 563, nullptr},
      {"colour", 3, colour, 8426, 148, nullptr},
  };
  for (const Case& c : cases) {
    World w(qptest::kColourModel, true);
    ASSERT_TRUE(OpenAfterTheBasicPage(w)) << c.what;
    PanelRows rows{w};
    ASSERT_NE(rows.List(), nullptr) << c.what;
    ASSERT_GE(rows.Row(c.title), 0) << c.what << ": the panel has the row";
    w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
    w.Main()->dwFlags &= ~(1u << 2);
    w.Main()->Duplex.wFlags = 1u << 3;
    w.Main()->Duplex.wDuplex = 1;
    w.Main()->Nup.wPagesPerSheet = 1;
    w.Main()->Color.wColorMode = 0;
    w.pd.SetHeaderBit(214, 12, true);  // the model's grey mode
    w.pd.SetHeaderBit(214, 29, false);
    w.pd.setup.bPdlId = 0;
    for (int i = 0; i < c.clicks; ++i) c.click(*w.tab);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(rows.Value(c.title), c.value ? rows.Str(c.value) : std::u16string(c.text)) << c.what;
  }
}

// The record of the colour model's third output tray (index 2) made plain
// (kind and sub-kind 0) or of a kind, and chosen as the job's tray.
TEST(QuickPrintPanel, APlainOutputTrayHidesTheReverseOrderRow) {
  World w(qptest::kColourModel, true);
  ASSERT_TRUE(OpenAfterTheBasicPage(w));
  PanelRows rows{w};
  ASSERT_NE(rows.List(), nullptr);
  ASSERT_GE(rows.Row(6141), 0) << "the panel shows the reverse-order row";
  ModelDataRecord* tray = w.pd.GetMDRecord(6, 2);
  ASSERT_NE(tray, nullptr);
  auto setKind = [&](WORD kind, WORD subKind) {
    std::memcpy(reinterpret_cast<BYTE*>(tray) + 14, &kind, 2);
    std::memcpy(reinterpret_cast<BYTE*>(tray) + 18, &subKind, 2);
  };
  struct Step {
    const char* what;
    WORD kind, subKind;
    bool modelHides;  // header +190 bit 19
    bool shown;
  };
  const Step steps[] = {
      {"plain tray", 0, 0, false, false},
      {"tray of a kind again", 7, 1, false, true},
      {"kind 0 alone is no plain tray", 0, 1, false, true},
      {"the model hides the row", 7, 1, true, false},
      {"shown again", 7, 1, false, true},
  };
  for (const Step& s : steps) {
    setKind(s.kind, s.subKind);
    w.pd.SetHeaderBit(190, 19, s.modelHides);
    ASSERT_TRUE(w.tab->LoadOutputTrayTable()) << s.what;
    w.tab->SetChosenTray(2);
    w.tab->ApplyOutputTray();
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(rows.Row(6141) >= 0, s.shown) << s.what;
    if (s.shown) {
      EXPECT_EQ(rows.Row(6141), rows.Row(6122) + 1) << s.what << ": under the collate row";
    }
    EXPECT_EQ((w.Main()->dwFlags & (1u << 19)) != 0, s.kind == 0 && s.subKind == 0) << s.what;
  }
}

}  // namespace

// ---- The colour list's entry on the page --------------------------------------------

namespace {
void StoreColourList(qptest::World& w, const std::vector<ColorAdjEntry>& entries) {
  w.pd.SetDword("JtColorListCheck", 1);
  w.pd.SetDword("JtColorListLength", static_cast<DWORD>(entries.size()));
  const BYTE* b = reinterpret_cast<const BYTE*>(entries.data());
  w.pd.values["JtColorList"].assign(b, b + entries.size() * sizeof(ColorAdjEntry));
}
}  // namespace

TEST(QuickPrintColour, TheChosenListEntryReachesTheSettings) {
  qptest::World w(qptest::kColourModel, true);
  ColorAdjEntry e{};
  e.nId = 7, e.nMode = 1, e.nHue = 5, e.nSample = 2;
  e.values.nHueRotation = 30;
  e.values.fBrightness = 0.5f;
  e.values.fBlue = -2.0f;
  ColorAdjEntry other{};
  other.nId = 8;
  StoreColourList(w, {other, e});
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->IsColorSelectable());
  PDMAIN* m = w.Main();
  m->Color.wColorMode = 0;
  m->bColorLockReleased = 0;
  ASSERT_TRUE(w.tab->IsColorListUsable());
  // A chosen colour entry: its id and values.
  w.tab->SetChosenColourEntries(7, 0);
  w.tab->ApplyColorListSelection();
  EXPECT_EQ(m->ColorAdj.nCustomId, 7u);
  EXPECT_EQ(m->ColorAdj.nSample, 2);
  EXPECT_EQ(m->ColorAdj.nHue, 30);
  EXPECT_FLOAT_EQ(m->ColorAdj.fLightness, 0.5f);
  EXPECT_EQ(m->ColorAdj.dwMode & 3u, 1u);
  EXPECT_EQ((m->ColorAdj.dwMode >> 2) & 7u, 5u);
  // No entry: the thirteen values cleared.
  w.tab->SetChosenColourEntries(0, 0);
  w.tab->ApplyColorListSelection();
  EXPECT_EQ(m->ColorAdj.nCustomId, 0u);
  EXPECT_EQ(m->ColorAdj.nHue, 0);
  EXPECT_FLOAT_EQ(m->ColorAdj.fLightness, 0.0f);
  // An id the list lacks keeps the entry defaults.
  w.tab->SetChosenColourEntries(99, 0);
  w.tab->ApplyColorListSelection();
  EXPECT_EQ(m->ColorAdj.nCustomId, 99u);
  // Black and white: the list does not apply; no monochrome entry clears
  // the monochrome values.
  m->Color.wColorMode = 2;
  m->sMonoBrightness = 5;
  m->sMonoContrast = -3;
  EXPECT_FALSE(w.tab->IsColorListUsable());
  w.tab->ApplyColorListSelection();
  EXPECT_EQ(m->sMonoBrightness, 0);
  EXPECT_EQ(m->sMonoContrast, 0);
}

TEST(QuickPrintColour, TheColourModeFitsThePdlClass) {
  struct Case {
    const char* what;
    BYTE pdl;
    WORD modeAfter;
    bool mirrorAfter;
  };
  const Case cases[] = {{"class 0 keeps custom colour", 0, 5, false},
                        {"class 1 keeps custom colour", 1, 5, false},
                        {"class 2 gives it up", 2, 0, true},
                        {"class 3 gives it up", 3, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qptest::World w(qptest::kColourModel, true);
    ASSERT_TRUE(w.Open());
    PDMAIN* m = w.Main();
    w.pd.setup.bPdlId = c.pdl;
    m->Color.wColorMode = 5;
    m->Graphics.wFlags |= 1;
    m->dwFlags |= 1u << 30;
    m->ColorAdj.nCustomId = 4;
    w.tab->SetChosenColourEntries(0, 0);
    w.tab->CheckColorCombination();
    EXPECT_EQ(m->Color.wColorMode & 7, c.modeAfter);
    EXPECT_EQ((m->Graphics.wFlags & 1) != 0, c.mirrorAfter);
    // Classes 0 and 1 forget the chosen entry and give up the mirror image.
    if (c.pdl <= 1) {
      EXPECT_EQ(m->ColorAdj.nCustomId, 0u);
      EXPECT_EQ(m->dwFlags & (1u << 30), 0u);
    }
  }
}
