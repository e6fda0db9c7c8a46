// The advanced colour dialog, opened as the Imaging page opens it (or as the
// colour adjustment dialog does, with a list) and driven through the test
// driver: the stored list and the default one, list switches, OK and Cancel,
// hot keys by language, the sample button, the strip geometry, boundaries
// and brackets, the typed-text rules and the older engine's limits.
#include "uifeat/color_adv_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "colour_dialog_fixture.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/wingdi_print.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::coloradv;
using colourtest::Choose;
using colourtest::Entry;
using colourtest::Slide;
using colourtest::SliderPos;
using dlgtest::ItemText;
using dlgtest::ModalScript;
using dlgtest::PasteText;

struct Open {
  colourtest::Printer p;
  INT_PTR result = -2;
  WORD wTemplate = 0;
  bool saveFailed = false;
  // Runs the dialog from the Imaging page with the script.
  void Run(const std::function<void(HWND, CCOLORADVDLG2&)>& script) {
    PDMAIN* m = p.Main();
    ASSERT_NE(m, nullptr);
    CCOLORADVDLG2 dlg(m->ColorAdj.nCustomId, m->ColorAdj.nSample);
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), m, &p.sets, nullptr);
    wTemplate = ms.Template();
    saveFailed = dlg.SaveFailed();
    EXPECT_TRUE(ms.Ran());
  }
};

void PressOk(HWND h) {
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  zv::ui::PumpUntilIdle();
}
void PressCancel(HWND h) {
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  zv::ui::PumpUntilIdle();
}

TEST(AdvancedColourDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&CCOLORADVDLG2::LoadResString), 2u);
  EXPECT_EQ(zv::test::SlotOf(&BaseDlg::LoadResString), 2u);
}

// From the Imaging page without a stored list: entry 1 of the default list
// on the hue page with sample 2; OK stores four entries and selects id 1.
TEST(AdvancedColourDialog, OpensOnTheDefaultListAndOkStoresIt) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.p.Main()->ColorAdj.nSample = 0;
  o.p.Main()->ColorAdj.fLightness = 4.0f;
  o.Run([&](HWND h, CCOLORADVDLG2& d) {
    EXPECT_EQ(d.Page(), kPageHue);
    EXPECT_EQ(IsDlgButtonChecked(h, kHuePage), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(h, kListChoice, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, kListChoice)));
    EXPECT_EQ(d.Sample(), 2);
    EXPECT_EQ(o.p.Main()->ColorAdj.dwMode & 3u, 3u);
    EXPECT_EQ(o.p.Main()->ColorAdj.fLightness, 0.0f) << "the default adjustment reaches pdMain at once";
    EXPECT_EQ(ItemText(h, kHueEdit), u"0");
    colourtest::Snapshot(h, "advanced_hue_page_default");
    PressOk(h);
  });
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.wTemplate, kTemplate);
  EXPECT_EQ(o.p.Main()->ColorAdj.nCustomId, 1);
  EXPECT_EQ(o.p.pd.StoredList().size(), 4u);
}

// Switching to another custom entry applies it at once; Cancel puts back
// the adjustment pdMain had when the dialog opened and stores nothing.
TEST(AdvancedColourDialog, CancelAfterAListSwitchPutsTheOpeningAdjustmentBack) {
  Open o;
  o.p.Model(true, 4, true);
  o.p.Load();
  o.p.pd.StoreList({Entry(0, 0), Entry(1, 1), Entry(2, 2), Entry(3, 3)});
  const auto stored = o.p.pd.userValues;
  o.p.Main()->ColorAdj.nCustomId = 1;
  o.p.Main()->ColorAdj.fLightness = 7.5f;  // not what entry 1 holds
  BYTE before[sizeof(PDMAIN::ColorAdj)];
  std::memcpy(before, &o.p.Main()->ColorAdj, sizeof(before));
  o.Run([&](HWND h, CCOLORADVDLG2& d) {
    EXPECT_EQ(o.p.Main()->ColorAdj.fLightness, 1.0f);
    Choose(h, kListChoice, 1);
    EXPECT_EQ(d.ListIndex(), 1);
    EXPECT_EQ(o.p.Main()->ColorAdj.fLightness, 2.0f);
    EXPECT_EQ(ItemText(h, kBrightnessEdit), u"2.00");
    PressCancel(h);
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(std::memcmp(before, &o.p.Main()->ColorAdj, sizeof(before)), 0);
  EXPECT_EQ(o.p.pd.userValues, stored);
}

// OK after a switch writes the shown entry's id and values and saves the
// list; a refused save still leaves the values in pdMain.
TEST(AdvancedColourDialog, OkWritesTheEditedEntryEvenWhenTheListCannotBeSaved) {
  for (const bool refuse : {false, true}) {
    Open o;
    o.p.Model(true, 2, true);
    o.p.Load();
    o.p.pd.StoreList({Entry(0, 0), Entry(1, 1), Entry(2, 2), Entry(3, 3)});
    o.p.Main()->ColorAdj.nCustomId = 1;
    o.Run([&](HWND h, CCOLORADVDLG2& d) {
      Choose(h, kListChoice, 1);
      o.p.pd.bRefuseWrites = refuse;
      PasteText(h, kBrightnessEdit, u"3");
      EXPECT_EQ(d.Values().fBrightness, 3.0f);
      PressOk(h);
    });
    EXPECT_EQ(o.saveFailed, refuse);
    EXPECT_EQ(o.p.Main()->ColorAdj.nCustomId, 2) << refuse;
    EXPECT_EQ(o.p.Main()->ColorAdj.fLightness, 3.0f) << refuse;
    const auto list = o.p.pd.StoredList();
    ASSERT_EQ(list.size(), 4u);
    bool found = false;
    for (const auto& e : list)
      if (e.nId == 2) {
        found = true;
        EXPECT_EQ(e.values.fBrightness, refuse ? 2.0f : 3.0f);
      }
    EXPECT_TRUE(found);
  }
}

// Colour UI types without the stored list: no list choice, nothing read;
// from the Imaging page the default list is built.
TEST(AdvancedColourDialog, UiTypesWithoutAListHideTheChoice) {
  for (DWORD type : {0u, 1u, 3u, 8u}) {
    Open o;
    o.p.Model(true, type, true);
    o.p.Load();
    o.p.pd.StoreList({Entry(0, 0), Entry(1, 5), Entry(2, 6), Entry(3, 7)});
    o.Run([&](HWND h, CCOLORADVDLG2& d) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kListChoice))) << type;
      EXPECT_EQ(d.List().GetCount(), 4);
      EXPECT_EQ(d.Values().fBrightness, 0.0f) << "the stored entry 1 is not read";
    });
  }
}

// Opened from the colour adjustment dialog: the caller's list is edited.
TEST(AdvancedColourDialog, FromTheAdjustmentDialogTheCallersListIsEdited) {
  colourtest::Printer p;
  p.Model(true, 1, true);
  p.Load();
  CColorAdjList list;
  for (INT id = 0; id < 4; ++id) {
    const ColorAdjEntry e = Entry(id, static_cast<FLOAT>(id) + 0.5f);
    list.Add(id, e.values, 3, 0, 1, e.fHuePoints);
  }
  FLOAT points[6] = {};
  CCOLORADVDLG2 dlg(1, 1, list, points);
  ModalScript ms([&](HWND h) {
    EXPECT_EQ(dlg.Values().fBrightness, 1.5f);
    PressOk(h);
  });
  dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
  EXPECT_EQ(p.Main()->ColorAdj.fLightness, 1.5f);
  EXPECT_NE(points[1], 0.0f) << "the caller's buffer holds the boundaries";
}

struct HotKeyCase {
  WORD language;
  INT id;
  BYTE key;
};

// The hot key of each language resets the shown page.
TEST(AdvancedColourDialog, HotKeysByLanguageResetTheShownPage) {
  const HotKeyCase cases[] = {{7, 0xC05A, 'Z'}, {5, 0xC069, 'E'}, {10, 0xC069, 'E'}, {22, 0xC069, 'E'},
                              {9, 0xC083, 'S'}, {12, 0xC083, 'S'}, {16, 0xC083, 'S'}};
  for (const auto& c : cases) {
    EXPECT_EQ(HotKeyFor(c.language).nId, c.id);
    EXPECT_EQ(HotKeyFor(c.language).uKey, c.key);
  }
  for (const auto& c : {cases[0], cases[1], cases[4]}) {
    Open o;
    o.p.Model(true, 2, true);
    o.p.pd.wLanguage = c.language;
    o.p.Load();
    o.Run([&](HWND h, CCOLORADVDLG2& d) {
      EXPECT_EQ(d.HotKeyId(), c.id);
      PasteText(h, kHueEdit, u"40");
      PasteText(h, kBrightnessEdit, u"2");
      EXPECT_EQ(d.Values().nHueRotation, 40);
      zv::ui::Press(c.key, zv::ui::kAlt);
      zv::ui::PumpUntilIdle();
      EXPECT_EQ(d.Values().nHueRotation, 0) << c.language;
      EXPECT_EQ(d.Values().fBrightness, 0.0f) << c.language;
      // The balance page's reset.
      SendMessageW(h, WM_COMMAND, MAKEWPARAM(kBalancePage, BN_CLICKED), 0);
      PasteText(h, kRedEdit, u"4");
      EXPECT_EQ(d.Values().fRed, 4.0f);
      zv::ui::Press(c.key, zv::ui::kAlt);
      zv::ui::PumpUntilIdle();
      EXPECT_EQ(d.Values().fRed, 0.0f) << c.language;
    });
  }
}

// Three clicks on the sample button come back to the first sample; a click
// after a help request on the button does not count.
TEST(AdvancedColourDialog, SampleButtonCyclesAndAHelpRequestSkipsOneClick) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.Run([&](HWND h, CCOLORADVDLG2& d) {
    HWND b = GetDlgItem(h, kSampleButton);
    const INT first = d.Sample();
    zv::ui::Click(b);
    EXPECT_EQ(d.Sample(), (first + 1) % 3);
    zv::ui::Click(b);
    zv::ui::Click(b);
    EXPECT_EQ(d.Sample(), first);
    HELPINFO info{};
    info.cbSize = sizeof(info);
    SendMessageW(b, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    zv::ui::Click(b);
    EXPECT_EQ(d.Sample(), first);
    zv::ui::Click(b);
    EXPECT_EQ(d.Sample(), (first + 1) % 3);
    PressOk(h);
  });
  EXPECT_EQ(o.p.Main()->ColorAdj.nSample, 0) << "the default list's sample 2, one click on";
}

TEST(AdvancedColourDialog, RightToLeftLanguagesOpenTemplate105) {
  for (WORD lang : {1, 13, 41}) {
    Open o;
    o.p.Model(true, 2, true);
    o.p.pd.wLanguage = lang;
    o.p.Load();
    o.Run([&](HWND, CCOLORADVDLG2&) {});
    EXPECT_EQ(o.wTemplate, kTemplateRtl) << lang;
  }
}

// The strip geometry at scale 1 and at another anchor scale.
TEST(AdvancedColourStrips, GeometryFromTheAnchors) {
  StripGeometry g = StripGeometry::Compute({252, 152, 253, 153}, {252, 110, 437, 111}, 0, 0, false, 0x409);
  EXPECT_EQ(g.X0, 254.0f);
  EXPECT_EQ(g.W, 186.0f);
  EXPECT_EQ(g.X1, 439.0f);
  EXPECT_EQ(g.XC, 347.0f);
  EXPECT_EQ(g.H, 11.0f);
  EXPECT_EQ(g.XB, 260.0f);
  EXPECT_EQ(g.WB, 169.0f);
  EXPECT_EQ(g.XB1, 428.0f);
  EXPECT_EQ(g.HB, 11.0f);
  EXPECT_EQ(g.Yi(0), 112);
  EXPECT_EQ(g.Yi(1), 159);
  EXPECT_EQ(g.Yi(2), 206);
  // One and a half times: 378 / 252, 228 / 152, balance 277 / 185.
  g = StripGeometry::Compute({378, 228, 379, 229}, {378, 165, 655, 166}, 200, 275, false, 0x409);
  EXPECT_FLOAT_EQ(g.hs1, 1.5f);
  EXPECT_EQ(g.Wn, 285);
  EXPECT_EQ(g.S, 37);
  EXPECT_EQ(g.G, 3);
  EXPECT_EQ(g.M, 9);
  EXPECT_EQ(g.Sp, 275 - 200 - 37);
  EXPECT_FLOAT_EQ(g.W, 285.0f - 6.0f);
  EXPECT_FLOAT_EQ(g.WB, 277.0f - 9.0f - 10.0f * (277.0f / 185.0f));
  // Right to left: 33 is scale 1 with 201; elsewhere by 31 (32 on Arabic systems).
  g = StripGeometry::Compute({33, 152, 34, 153}, {53, 110, 238, 111}, 0, 0, true, 0x409);
  EXPECT_EQ(g.Wn, 201);
  EXPECT_EQ(g.WB, 169.0f);
  g = StripGeometry::Compute({62, 152, 63, 153}, {53, 110, 238, 111}, 0, 0, true, 0x401);
  EXPECT_FLOAT_EQ(g.hs1, 62.0f / 32.0f);
  g = StripGeometry::Compute({62, 152, 63, 153}, {53, 110, 238, 111}, 0, 0, true, 0x409);
  EXPECT_FLOAT_EQ(g.hs1, 2.0f);
}

TEST(AdvancedColourStrips, WrapIsAppliedOnce) {
  EXPECT_FLOAT_EQ(WrapHuePosition(190.0f, 185.0f, 0.0f), 4.0f);
  EXPECT_FLOAT_EQ(WrapHuePosition(-93.0f, 185.0f, 0.0f), 93.0f);
  EXPECT_FLOAT_EQ(WrapHuePosition(50.0f, 185.0f, 0.0f), 50.0f);
}

// Nominal boundaries at rotation 0 and +-180, the brackets of hue 0, 2 and
// 6, and the hue ramps.
TEST(AdvancedColourStrips, BoundariesAndBrackets) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.Run([&](HWND h, CCOLORADVDLG2& d) {
    const StripGeometry& g = d.Geometry();
    const FLOAT R = static_cast<FLOAT>(static_cast<INT>(g.W - 1.0f));
    d.ComputeBoundaries();
    for (INT j = 0; j < 6; ++j) EXPECT_NEAR(d.NominalBoundaries()[j], j * g.W / 6.0f, 1e-3) << j;
    PasteText(h, kHueEdit, u"180");
    d.ComputeBoundaries();
    EXPECT_NEAR(d.NominalBoundaries()[0], R + 1.0f - g.W / 2.0f, 1e-3);
    PasteText(h, kHueEdit, u"-180");
    d.ComputeBoundaries();
    EXPECT_NEAR(d.NominalBoundaries()[0], g.W / 2.0f, 1e-3);
    PasteText(h, kHueEdit, u"0");
    // Hue 0: one pair from X0 - 1 to X1 (drawn by the first paint).
    InvalidateRect(h, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    INT n = 0;
    const auto* b = d.Brackets(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(b[0].pt[0].x, static_cast<LONG>(g.X0) - 1);
    EXPECT_EQ(b[0].pt[3].x, static_cast<LONG>(g.X1));
    EXPECT_EQ(b[0].pt[1].y, g.T1 - 6);
    // Hue 2 (yellow): boundary 1 to boundary 3.
    Choose(h, kHueList, 2);
    InvalidateRect(h, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    b = d.Brackets(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(b[0].pt[0].x, static_cast<LONG>(g.X0 + g.W / 6.0f));
    EXPECT_EQ(b[0].pt[3].x, static_cast<LONG>(g.X0 + 3.0f * g.W / 6.0f));
    // Hue 6 (magenta): boundary 5 to boundary 1 across the right end.
    Choose(h, kHueList, 6);
    InvalidateRect(h, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    b = d.Brackets(&n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(b[0].pt[0].x, static_cast<LONG>(g.X0));
    EXPECT_EQ(b[0].pt[1].x, static_cast<LONG>(g.X0 + g.W / 6.0f));
    EXPECT_EQ(b[2].pt[0].x, static_cast<LONG>(g.X0 + 5.0f * g.W / 6.0f));
    EXPECT_EQ(b[2].pt[2].x, static_cast<LONG>(g.X1));
    // A shifted hue moves its boundary by at most the neighbour's width - 1.
    PasteText(h, kHueEdit, u"-10");
    d.ComputeBoundaries();
    EXPECT_NE(d.ShiftedBoundaries()[0], d.NominalBoundaries()[0]);
    EXPECT_EQ(d.Ramp(0, 0), RGB(255, 0, 255));
    EXPECT_EQ(d.Ramp(3, 255), RGB(0, 255, 255));
    EXPECT_EQ(d.Ramp(5, 10), RGB(10, 0, 255));
  });
}

struct TextRow {
  bool integer;
  const char* text;
  INT result;
};

TEST(AdvancedColourEditing, CheckNumberTextRows) {
  const TextRow rows[] = {
      {false, "5", 0},   {false, "12", 0}, {false, "-", 2},   {false, "1-", 1},  {false, ".", 2},
      {true, ".", 1},    {true, "200", 0}, {true, "-180", 0}, {true, "-", 2},    {true, "", 2},
      {false, "", 2},    {false, "1.5", 0}, {false, "1..5", 1}, {false, "-.5", 0}, {true, "1.5", 1},
      {false, "a", 1},   {true, "1a", 1},  {false, "1.2.", 1}, {false, ".5", 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CheckNumberText(r.integer, r.text, std::strlen(r.text)), r.result) << r.text << " " << r.integer;
  EXPECT_EQ(ValueToPosition(2.5f), 250);
  EXPECT_EQ(ValueToPosition(-2.504f), -250);
  EXPECT_EQ(ValueToPosition(0.015f), 2);
  EXPECT_EQ(ValueToPosition(std::nanf("")), 0);
  EXPECT_EQ(ValueToPosition(1e30f), 1000);
}

// The typed-text rows in the dialog's boxes.
TEST(AdvancedColourEditing, TypedTexts) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.Run([&](HWND h, CCOLORADVDLG2& d) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(kBalancePage, BN_CLICKED), 0);
    PasteText(h, kRedEdit, u"5");
    EXPECT_EQ(d.Values().fRed, 5.0f);
    EXPECT_EQ(SliderPos(h, kRedSlider), 500);
    EXPECT_EQ(ItemText(h, kRedEdit), u"5");
    PasteText(h, kRedEdit, u"1-");
    EXPECT_EQ(ItemText(h, kRedEdit), u"5.00");
    EXPECT_EQ(d.Values().fRed, 5.0f);
    PasteText(h, kRedEdit, u".");
    EXPECT_EQ(ItemText(h, kRedEdit), u".");
    EXPECT_EQ(d.Values().fRed, 5.0f);
    PasteText(h, kRedEdit, u"-");
    EXPECT_EQ(d.Values().fRed, 5.0f);
    PasteText(h, kRedEdit, u"-12");
    EXPECT_EQ(d.Values().fRed, -10.0f);
    EXPECT_EQ(ItemText(h, kRedEdit), u"-10.00");
    colourtest::Snapshot(h, "advanced_balance_page");
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(kHuePage, BN_CLICKED), 0);
    PasteText(h, kContrastEdit, u"12");
    EXPECT_EQ(d.Values().fContrast, 10.0f);
    EXPECT_EQ(ItemText(h, kContrastEdit), u"10.00");
    EXPECT_EQ(SliderPos(h, kContrastSlider), 1000);
    PasteText(h, kHueEdit, u".");
    EXPECT_EQ(ItemText(h, kHueEdit), u"0");
    PasteText(h, kHueEdit, u"200");
    EXPECT_EQ(d.Values().nHueRotation, 180);
    EXPECT_EQ(ItemText(h, kHueEdit), u"180");
    PasteText(h, kHueEdit, u"-180");
    EXPECT_EQ(d.Values().nHueRotation, -180);
    PasteText(h, kHueEdit, u"30");
    EXPECT_EQ(SliderPos(h, kHueSlider), 30);
    // A hue shift, then the rotation slider: the shifts go back to 0.
    Choose(h, kHueList, 1);
    PasteText(h, kHueEdit, u"4");
    EXPECT_EQ(d.Values().fHueShift[0], 4.0f);
    colourtest::Snapshot(h, "advanced_hue_page_rotation_and_shift");
    Choose(h, kHueList, 0);
    Slide(h, kHueSlider, -45);
    EXPECT_EQ(d.Values().nHueRotation, -45);
    EXPECT_EQ(d.Values().fHueShift[0], 0.0f);
    EXPECT_EQ(ItemText(h, kHueEdit), u"-45");
  });
}

// The older engine: negated shifts and the neighbour limits; the newer one
// stores what it shows and has no limits.
TEST(AdvancedColourEditing, OlderEngineNeighbourLimits) {
  for (const bool newEngine : {false, true}) {
    Open o;
    o.p.Model(true, 2, newEngine);
    o.p.Load();
    o.Run([&](HWND h, CCOLORADVDLG2& d) {
      Choose(h, kHueList, 2);
      Slide(h, kHueSlider, -300);
      EXPECT_EQ(d.Values().fHueShift[1], newEngine ? -3.0f : 3.0f);
      EXPECT_EQ(d.UpperLimit(1), newEngine ? 1000.0f : 700.0f);
      EXPECT_EQ(d.LowerLimit(3), -1000.0f);
      Choose(h, kHueList, 1);
      Slide(h, kHueSlider, 900);
      EXPECT_EQ(SliderPos(h, kHueSlider), newEngine ? 900 : 700);
      Choose(h, kHueList, 6);
      Slide(h, kHueSlider, 400);
      EXPECT_EQ(d.LowerLimit(1), newEngine ? -1000.0f : -600.0f);
      Choose(h, kHueList, 4);
      PasteText(h, kHueEdit, u"2.5");
      EXPECT_EQ(d.Values().fHueShift[3], newEngine ? 2.5f : -2.5f);
      // The rotation slider leaves the limits.
      Choose(h, kHueList, 0);
      Slide(h, kHueSlider, 20);
      EXPECT_EQ(d.UpperLimit(1), newEngine ? 1000.0f : 700.0f);
    });
  }
}

// Values from outside that are not numbers or far out of range are shown
// limited; the dialog does not fail on them.
TEST(AdvancedColourEditing, WildStoredValuesAreShownLimited) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  ColorAdjEntry wild = Entry(1, std::nanf(""));
  wild.values.nHueRotation = 1 << 30;
  wild.values.fHueShift[0] = 1e30f;
  wild.values.fRed = -std::numeric_limits<FLOAT>::infinity();
  wild.nHue = 1;
  o.p.pd.StoreList({Entry(0, 0), wild, Entry(2, 0), Entry(3, 0)});
  o.p.Main()->ColorAdj.nCustomId = 1;
  o.Run([&](HWND h, CCOLORADVDLG2&) {
    EXPECT_EQ(SliderPos(h, kBrightnessSlider), 0);
    EXPECT_EQ(SliderPos(h, kHueSlider), 1000);
    EXPECT_EQ(SliderPos(h, kRedSlider), 0);
    InvalidateRect(h, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
  });
}

// A strip bitmap that cannot be made leaves an empty frame.
TEST(AdvancedColourStrips, AFailedStripBitmapLeavesTheFrameEmpty) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.Run([&](HWND h, CCOLORADVDLG2& d) {
    zv::settings::ScopedSetting limit(zv::gdi::kDeviceBitmapLimitSetting, "16");
    InvalidateRect(h, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    const StripGeometry& g = d.Geometry();
    HDC dc = GetDC(h);
    const COLORREF inside = GetPixel(dc, static_cast<INT>(g.X0 + 20), g.T1 + 5);
    ReleaseDC(h, dc);
    EXPECT_NE(inside, d.Ramp(0, 0));
    EXPECT_NE(inside, d.Ramp(1, 0));
  });
}

}  // namespace
