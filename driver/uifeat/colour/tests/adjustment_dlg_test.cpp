// The colour adjustment dialog as the Imaging page opens it: both modes and
// their layouts, the templates, typed texts and spin steps of the grey
// values, the reset button, choosing entries, Cancel in both modes, the
// advanced button's enabling and the advanced dialog opened from here.
#include "uifeat/adjustment_dlg.h"

#include <gtest/gtest.h>

#include <cstring>

#include "colour_dialog_fixture.h"
#include "platform/commctrl_updown.h"
#include "uifeat/color_adv_dlg.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::adjustment;
using colourtest::Choose;
using colourtest::Entry;
using colourtest::ItemRect;
using colourtest::SliderPos;
using dlgtest::ItemText;
using dlgtest::ModalScript;
using dlgtest::PasteText;

struct Open {
  colourtest::Printer p;
  INT_PTR result = -2;
  WORD wTemplate = 0;
  void Run(const std::function<void(HWND, AdjustmentDlg&)>& script) {
    AdjustmentDlg dlg;
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
    wTemplate = ms.Template();
    EXPECT_TRUE(ms.Ran());
  }
};

void Press(HWND h, INT id) {
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  zv::ui::PumpUntilIdle();
}

TEST(ColourAdjustmentDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&AdjustmentDlg::LoadResString), 2u);
}

TEST(ColourAdjustmentDialog, SpinStepRows) {
  const INT rows[][3] = {{13, 1, 14},  {13, 5, 20},   {15, 5, 20},   {-13, -5, -20}, {98, 5, 100},
                         {95, 20, 120}, {0, -1, -1},  {10, 5, 15},   {-100, -5, -105}, {7, 10, 20}};
  for (const auto& r : rows) EXPECT_EQ(SpinStep(r[0], r[1]), r[2]) << r[0] << " " << r[1];
  EXPECT_EQ(LeadingNumber("-7"), -7);
  EXPECT_EQ(LeadingNumber("12a"), 12);
  EXPECT_EQ(LeadingNumber("x"), 0);
  EXPECT_EQ(CheckGreyText("12 "), TextCheck::kTrailingSpace);
  EXPECT_EQ(CheckGreyText("1 2"), TextCheck::kBad);
  EXPECT_EQ(CheckGreyText("1.5"), TextCheck::kBad);
  EXPECT_EQ(CheckGreyText("-15"), TextCheck::kGood);
}

// Greyscale mode: a colour device printing in black and white, or a device
// without colour; the list section hidden and OK where label 1017 was.
TEST(ColourAdjustmentDialog, GreyscaleModeLayoutAndTypedValues) {
  struct ModeCase {
    bool colour;
    WORD mode;
    WORD options;
  } cases[] = {{true, 2, 0}, {true, 3, 0x40}, {false, 0, 0}};
  for (const auto& c : cases) {
    Open o;
    o.p.Model(c.colour, 2, true);
    o.p.Load();
    o.p.Main()->Color.wColorMode = c.mode;
    o.p.Main()->Color.wFlags = c.options;
    o.p.Main()->sMonoBrightness = 13;
    o.p.Main()->sMonoContrast = -4;
    o.Run([&](HWND h, AdjustmentDlg& d) {
      EXPECT_FALSE(d.IsListMode());
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kEntryList)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, kAdvanced)));
      EXPECT_EQ(ItemText(h, kBrightnessEdit), u"13");
      EXPECT_EQ(SliderPos(h, kBrightnessSlider), 13);
      PasteText(h, kBrightnessEdit, u"150");
      EXPECT_EQ(ItemText(h, kBrightnessEdit), u"100");
      EXPECT_EQ(d.Brightness(), 100);
      EXPECT_EQ(SliderPos(h, kBrightnessSlider), 100);
      PasteText(h, kContrastEdit, u"-");
      EXPECT_EQ(d.Contrast(), -4);
      PasteText(h, kContrastEdit, u"-7");
      EXPECT_EQ(d.Contrast(), -7);
      PasteText(h, kContrastEdit, u"12 ");
      EXPECT_EQ(ItemText(h, kContrastEdit), u"12");
      EXPECT_EQ(d.Contrast(), 12);
      PasteText(h, kContrastEdit, u"1 2");
      EXPECT_EQ(ItemText(h, kContrastEdit), u"12");
      // Spin steps from 13: +1 gives 14, +5 then 20.
      PasteText(h, kBrightnessEdit, u"13");
      NMUPDOWN n{};
      n.hdr.hwndFrom = GetDlgItem(h, kBrightnessSpin);
      n.hdr.idFrom = kBrightnessSpin;
      n.hdr.code = UDN_DELTAPOS;
      n.iDelta = 1;
      SendMessageW(h, WM_NOTIFY, kBrightnessSpin, reinterpret_cast<LPARAM>(&n));
      EXPECT_EQ(d.Brightness(), 14);
      n.iDelta = 5;
      SendMessageW(h, WM_NOTIFY, kBrightnessSpin, reinterpret_cast<LPARAM>(&n));
      EXPECT_EQ(d.Brightness(), 20);
      EXPECT_EQ(SliderPos(h, kBrightnessSlider), 20);
      if (c.mode == 2) colourtest::Snapshot(h, "adjustment_greyscale_mode");
      Press(h, kReset);
      EXPECT_EQ(d.Brightness(), 0);
      EXPECT_EQ(d.Contrast(), 0);
      EXPECT_EQ(ItemText(h, kContrastEdit), u"0");
      // OK sits where label 1017 was.
      EXPECT_EQ(ItemRect(h, IDOK).top, ItemRect(h, 1017).top);
      if (c.colour) {
        Press(h, IDOK);
      } else {
        Press(h, IDCANCEL);
      }
    });
    EXPECT_EQ(o.p.Main()->sMonoBrightness, c.colour ? 0 : 13);
    EXPECT_EQ(o.p.Main()->sMonoContrast, c.colour ? 0 : -4);
  }
}

// Colour-list mode: the list shows four default entries; entries are
// applied at once; 1016 follows the entry and the colour mode; the dialog
// shrinks by the grey section.
TEST(ColourAdjustmentDialog, ColourListModeChoosesEntries) {
  Open o;
  o.p.Model(true, 4, true);
  o.p.Load();
  o.p.Main()->ColorAdj.nSample = 0;
  o.Run([&](HWND h, AdjustmentDlg& d) {
    EXPECT_TRUE(d.IsListMode());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kBrightnessSlider)));
    EXPECT_EQ(ItemRect(h, 2035).top, ItemRect(h, 1213).top);
    EXPECT_EQ(SendDlgItemMessageW(h, kEntryList, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(d.List().GetCount(), 4);
    EXPECT_EQ(o.p.Main()->ColorAdj.nSample, 2);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, kAdvanced)));
    Choose(h, kEntryList, 2);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, kAdvanced)));
    EXPECT_EQ(o.p.Main()->ColorAdj.nCustomId, 2);
    colourtest::Snapshot(h, "adjustment_colour_list_mode");
    Press(h, IDOK);
  });
  EXPECT_EQ(o.wTemplate, kTemplate);
  EXPECT_EQ(o.p.Main()->ColorAdj.nCustomId, 2);
  EXPECT_TRUE(o.p.pd.StoredList().empty()) << "this dialog never stores the list";
}

// Cancel after choosing entry 2 and then 3 leaves the adjustment the job
// had when the dialog opened (id and values agree).
TEST(ColourAdjustmentDialog, CancelPutsTheOpeningAdjustmentBack) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.p.pd.StoreList({Entry(0, 0), Entry(1, 1), Entry(2, 2), Entry(3, 3)});
  o.p.Main()->ColorAdj.nCustomId = 1;
  o.p.Main()->ColorAdj.fLightness = 1;
  o.p.Main()->ColorAdj.dwMode = 3 | (1u << 8);  // a bit beyond the mode and hue
  o.p.Main()->ColorAdj.nSample = 1;
  BYTE before[sizeof(PDMAIN::ColorAdj)];
  std::memcpy(before, &o.p.Main()->ColorAdj, sizeof(before));
  o.Run([&](HWND h, AdjustmentDlg& d) {
    Choose(h, kEntryList, 2);
    Choose(h, kEntryList, 3);
    EXPECT_EQ(o.p.Main()->ColorAdj.fLightness, 3.0f);
    EXPECT_EQ(d.RestoreEntry(), 2);
    EXPECT_EQ(o.p.Main()->ColorAdj.dwMode & (1u << 8), 1u << 8);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(std::memcmp(before, &o.p.Main()->ColorAdj, sizeof(before)), 0);
}

// Colour UI types without the list: the section is hidden, nothing loaded.
TEST(ColourAdjustmentDialog, OtherUiTypesHideTheList) {
  Open o;
  o.p.Model(true, 1, true);
  o.p.Load();
  o.Run([&](HWND h, AdjustmentDlg& d) {
    EXPECT_TRUE(d.IsListMode());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kEntryList)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, 1017)));
    EXPECT_TRUE(d.List().IsEmpty());
  });
}

TEST(ColourAdjustmentDialog, TemplatesByLanguageAndTheVietnameseWidening) {
  LONG englishWidth = 0;
  for (WORD lang : {9, 13, 42}) {
    Open o;
    o.p.Model(true, 2, true);
    o.p.pd.wLanguage = lang;
    o.p.Load();
    o.p.Main()->Color.wColorMode = 2;
    LONG width = 0;
    o.Run([&](HWND h, AdjustmentDlg&) {
      const RECT rc = ItemRect(h, 1025);
      width = rc.right - rc.left;
    });
    EXPECT_EQ(o.wTemplate, lang == 13 ? kTemplateRtl : kTemplate);
    if (lang == 9) englishWidth = width;
    if (lang == 42) {
      EXPECT_EQ(width, englishWidth + 50);
    }
  }
}

// The advanced dialog confirmed on another entry: this dialog keeps its own
// entry, with that entry's settings from the list the advanced dialog saved.
TEST(ColourAdjustmentDialog, AdvancedDialogConfirmedOnAnotherEntry) {
  Open o;
  o.p.Model(true, 2, true);
  o.p.Load();
  o.p.pd.StoreList({Entry(0, 0), Entry(1, 1), Entry(2, 2), Entry(3, 3)});
  o.p.Main()->ColorAdj.nCustomId = 1;
  o.Run([&](HWND h, AdjustmentDlg& d) {
    ModalScript advanced([&](HWND a) {
      Choose(a, zv::uifeat::coloradv::kListChoice, 2);  // entry 3
      PasteText(a, zv::uifeat::coloradv::kBrightnessEdit, u"6");
      SendMessageW(a, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      zv::ui::PumpUntilIdle();
    });
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(kAdvanced, BN_CLICKED), 0);
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(advanced.Ran());
    EXPECT_EQ(d.CurrentEntry(), 1);
    EXPECT_EQ(o.p.Main()->ColorAdj.nCustomId, 1);
    EXPECT_EQ(o.p.Main()->ColorAdj.fLightness, 1.0f);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.p.Main()->ColorAdj.nCustomId, 1);
  const auto list = o.p.pd.StoredList();
  ASSERT_EQ(list.size(), 4u);
  for (const auto& e : list)
    if (e.nId == 3) {
      EXPECT_EQ(e.values.fBrightness, 6.0f);
    }
}

}  // namespace
