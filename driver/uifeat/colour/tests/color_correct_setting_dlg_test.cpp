// The colour correction values dialog: the text classes and the fixed-point
// reading (whole units without a point), the standards by values and white
// point, typed texts, the slider, Default, the pair check with its message,
// Cancel and the monitor-simulation fields OK writes.
#include "uifeat/color_correct_setting_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "colour_dialog_fixture.h"
#include "platform/msgbox.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::correction;
using colourtest::Click;
using colourtest::Press;
using dlgtest::Checked;
using dlgtest::ItemText;
using dlgtest::ModalScript;

// Holds one printer and what is left of a dialog run after the dialog object is gone. A test sets
// any language first, then calls Load, then Run. The result starts at -2, which is neither the 1
// of OK nor the 0 of Cancel.
struct Open {
  colourtest::Printer p;
  INT_PTR result = -2;
  WORD wTemplate = 0, standard = 0;
  // The sRGB values at 6500 K, and bits 8-15 of the word that must stay.
  void Load(WORD whitePoint = 3, const LONG* values = kPresets[1].values) {
    p.Model(true, 0, false);
    p.Load();
    PDMAIN* m = p.Main();
    // The word packs three parts: the high byte, the white point in bits 4-7 and the standard code
    // in bits 0-3. White point 3 gives 0xAB39. The starting code 9 differs from the 1 that OK
    // writes for sRGB, so a test can see that the code was really replaced.
    m->MonitorSim.wTemperature = static_cast<WORD>(0xAB00u | (whitePoint << 4) | 9u);
    m->MonitorSim.dwRedX = values[0];
    m->MonitorSim.dwRedY = values[1];
    m->MonitorSim.dwGreenX = values[2];
    m->MonitorSim.dwGreenY = values[3];
    m->MonitorSim.dwBlueX = values[4];
    m->MonitorSim.dwBlueY = values[5];
    m->MonitorSim.dwGamma = values[6];
  }
  // The dialog is local to this call, so the template and the standard code are copied out before
  // it goes. The check on Ran matters because the expectations sit in the script: a dialog that
  // never opened would otherwise skip them silently.
  void Run(const std::function<void(HWND, CColorCorrectSettingDlg&)>& script) {
    CColorCorrectSettingDlg dlg;
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets);
    wTemplate = ms.Template();
    standard = dlg.StandardCode();
    EXPECT_TRUE(ms.Ran());
  }
};

// Replaces the whole text, then pumps until idle so that work the change has queued is done before
// the caller reads values, texts or sliders.
void Type(HWND h, INT id, const std::u16string& text) {
  SetDlgItemTextW(h, id, text.c_str());
  zv::ui::PumpUntilIdle();
}
// Returns the lowest checked id in the standards group, or 0 when none is checked.
INT StandardButton(HWND h) {
  for (INT id = kFirstStandard; id <= kCustomStandard; ++id)
    if (Checked(h, id)) return id;
  return 0;
}

TEST(ColourCorrectionValuesDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&CColorCorrectSettingDlg::LoadResString), 2u);
}

TEST(ColourCorrectionValuesDialog, TextClassesAndFixedPoint) {
  struct Row {
    const char16_t* text;
    // 0 is a text that can be used, 1 one that is refused, 2 one with no digit yet, such as an
    // empty box or a lone point. ParseFixed does not depend on the class: "12.5" is refused here
    // but still reads as 12500.
    INT cls;
    // The second argument sets the padding: 5 fills up to three decimals, 3 up to one, so "2.2"
    // gives 2200 or 22. Longer fractions are not cut to that scale: "0.640" is 640 in both
    // columns. Reading ends at a foreign character without padding, so "0.6a" is 6.
    LONG five, three;
  } rows[] = {
      {u"0.640", 0, 640, 640},   {u".64", 0, 640, 64},       {u"0", 0, 0, 0},           {u"1", 0, 1000, 10},
      {u"5", 0, 5000, 50},       {u"1.0000", 1, 10000, 10000}, {u"", 2, 0, 0},          {u".", 2, 0, 0},
      {u"a", 1, 0, 0},           {u"0.6a", 1, 6, 6},         {u"12.5", 1, 12500, 125},  {u"-0.5", 1, 0, 0},
      {u".9999", 0, 9999, 9999}, {u"1.", 0, 1000, 10},       {u"2.2", 0, 2200, 22},     {u"2", 0, 2000, 20},
      {u"0.6400", 1, 6400, 6400}, {u"1.23456", 1, 12345, 12345},
  };
  for (const Row& r : rows) {
    const std::u16string t(r.text);
    EXPECT_EQ(ClassifyText(r.text), r.cls) << std::string(t.begin(), t.end());
    EXPECT_EQ(ParseFixed(r.text, 5), r.five) << std::string(t.begin(), t.end());
    EXPECT_EQ(ParseFixed(r.text, 3), r.three) << std::string(t.begin(), t.end());
  }
  EXPECT_EQ(ParseFixed(nullptr, 5), 0);
}

TEST(ColourCorrectionValuesDialog, StandardsByValuesAndWhitePoint) {
  for (WORD code = 0; code < 4; ++code) EXPECT_EQ(StandardOf(kPresets[code].wWhitePoint, kPresets[code].values), code);
  EXPECT_EQ(StandardOf(5, kPresets[1].values), kCustomCode);
  // Red x is 641 instead of 640. One thousandth off is already custom, so the values are compared
  // exactly.
  const LONG near[7] = {641, 330, 300, 600, 150, 60, 22};
  EXPECT_EQ(StandardOf(3, near), kCustomCode);
}

// Opening on the sRGB values shows sRGB; 9300 K makes it custom and 6500 K
// sRGB again; red x 0.625 with preset 3's other values gives Apple RGB.
TEST(ColourCorrectionValuesDialog, WhitePointAndValueChangesFollowTheStandards) {
  Open o;
  o.Load();
  o.Run([&](HWND h, CColorCorrectSettingDlg& dlg) {
    EXPECT_EQ(StandardButton(h), 1589);
    // White point buttons run from 1594 in the order of the stored number, so white point 3 is
    // 1594 + 3 = 1597.
    EXPECT_TRUE(Checked(h, 1597));
    EXPECT_EQ(ItemText(h, 1508), u"0.640");
    EXPECT_EQ(ItemText(h, 1514), u"2.2");
    // Sliders use the stored units: thousandths for chromaticities, tenths for gamma.
    EXPECT_EQ(colourtest::SliderPos(h, 1062), 640);
    EXPECT_EQ(colourtest::SliderPos(h, 1068), 22);
    EXPECT_EQ(ItemText(h, 1589), u"sRGB");
    colourtest::Snapshot(h, "correction_values_srgb");
    Click(h, 1599);
    EXPECT_EQ(dlg.StandardCode(), kCustomCode);
    EXPECT_EQ(StandardButton(h), 1593);
    Click(h, 1597);
    EXPECT_EQ(dlg.StandardCode(), 1);
    Press(h, IDCANCEL);
  });
  Open a;
  // Only red x keeps these values from preset 3. Typing 0.625 makes it 625 and completes the
  // match. The button is then 1591 for code 3, against 1589 for code 1, so button ids do not
  // follow the codes.
  const LONG apple[7] = {640, 340, 280, 595, 155, 70, 18};
  a.Load(3, apple);
  a.Run([&](HWND h, CColorCorrectSettingDlg& dlg) {
    EXPECT_EQ(dlg.StandardCode(), kCustomCode);
    Type(h, 1508, u"0.625");
    EXPECT_EQ(dlg.StandardCode(), 3);
    EXPECT_EQ(StandardButton(h), 1591);
    Press(h, IDCANCEL);
  });
}

TEST(ColourCorrectionValuesDialog, TypedTextsAndTheSlider) {
  Open o;
  o.Load();
  o.Run([&](HWND h, CColorCorrectSettingDlg& dlg) {
    Type(h, 1509, u"");
    EXPECT_EQ(dlg.Value(1), 330);  // an empty box keeps the value
    // Without a point this means five whole units, 5000, which is limited to 1000 and the box
    // rewritten. The 1 typed below is within range, so its text stays as typed.
    Type(h, 1509, u"5");
    EXPECT_EQ(ItemText(h, 1509), u"1.000");
    EXPECT_EQ(dlg.Value(1), 1000);
    Type(h, 1510, u"0.3x");
    EXPECT_EQ(ItemText(h, 1510), u"0.300");  // the last valid text
    Type(h, 1511, u"1");
    EXPECT_EQ(ItemText(h, 1511), u"1");
    EXPECT_EQ(dlg.Value(3), 1000);  // whole units
    Type(h, 1514, u"2");
    EXPECT_EQ(dlg.Value(6), 20);
    EXPECT_EQ(colourtest::SliderPos(h, 1068), 20);
    // Gamma is held between 10 and 30 tenths: 0 is raised to 1.0, and 4.5, read as 45, is lowered
    // to 3.0.
    Type(h, 1514, u"0");
    EXPECT_EQ(ItemText(h, 1514), u"1.0");
    Type(h, 1514, u"4.5");
    EXPECT_EQ(ItemText(h, 1514), u"3.0");
    EXPECT_EQ(dlg.Value(6), 30);
    colourtest::Slide(h, 1062, 700);
    EXPECT_EQ(ItemText(h, 1508), u"0.700");
    EXPECT_EQ(dlg.Value(0), 700);
    colourtest::Slide(h, 1068, 25);
    EXPECT_EQ(ItemText(h, 1514), u"2.5");
    Press(h, IDCANCEL);
  });
}

// Red 0.700 + 0.400 fails at OK: the warning, the focus on red x with its
// text selected, the dialog stays; Default then OK writes sRGB.
TEST(ColourCorrectionValuesDialog, PairCheckDefaultAndOk) {
  Open o;
  const LONG wide[7] = {700, 290, 210, 710, 150, 60, 25};
  o.Load(0, wide);
  // Drops messages recorded earlier, so the count of one below belongs to this OK alone.
  zv::msgbox::Clear();
  o.Run([&](HWND h, CColorCorrectSettingDlg& dlg) {
    EXPECT_TRUE(Checked(h, 1594));
    // Red x stays 700, so the pair becomes 700 + 400 = 1100, above the limit of 1000 that the
    // message names. The opening pair, 700 + 290 = 990, was within it.
    Type(h, 1509, u"0.400");
    Press(h, IDOK);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Custom Monitor Profile");
    EXPECT_NE(shown[0].text.find(u"1.000"), std::u16string::npos);
    EXPECT_NE(shown[0].type & MB_ICONWARNING, 0u);
    EXPECT_EQ(GetFocus(), GetDlgItem(h, 1508));
    DWORD from = 1, to = 0;
    SendDlgItemMessageW(h, 1508, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    // Five characters, the whole of "0.700".
    EXPECT_EQ(to, 5u);
    EXPECT_TRUE(IsWindow(h));
    Press(h, 11);
    EXPECT_EQ(dlg.StandardCode(), 1);
    EXPECT_TRUE(Checked(h, 1597));
    EXPECT_EQ(ItemText(h, 1509), u"0.330");
    EXPECT_EQ(colourtest::SliderPos(h, 1068), 22);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.result, 1);
  const PDMAIN* m = o.p.Main();
  // The word opened as 0xAB09 and ends as 0xAB31: Default moved the white point from 0 to 3, OK
  // replaced the code 9 with 1, and the high byte is untouched.
  EXPECT_EQ(m->MonitorSim.wTemperature, 0xAB00u | (3u << 4) | 1u);
  const LONG xy[6] = {m->MonitorSim.dwRedX,   m->MonitorSim.dwRedY,  m->MonitorSim.dwGreenX,
                      m->MonitorSim.dwGreenY, m->MonitorSim.dwBlueX, m->MonitorSim.dwBlueY};
  for (INT i = 0; i < 6; ++i) EXPECT_EQ(xy[i], kPresets[1].values[i]) << i;
  EXPECT_EQ(m->MonitorSim.dwGamma, 22);
  zv::msgbox::Clear();
}

TEST(ColourCorrectionValuesDialog, CancelAfterDefaultWritesNothing) {
  Open o;
  const LONG wide[7] = {700, 290, 210, 710, 150, 60, 25};
  o.Load(0, wide);
  // Copies the whole structure after Load, so a stray write to any field shows up, not just one to
  // the monitor fields.
  const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(o.p.Main()),
                                 reinterpret_cast<const BYTE*>(o.p.Main()) + sizeof(PDMAIN));
  o.Run([&](HWND h, CColorCorrectSettingDlg&) {
    Press(h, 11);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(0, std::memcmp(before.data(), o.p.Main(), sizeof(PDMAIN)));
}

// Stored values out of range: a white point of 9 checks no button and is
// written back; a negative chromaticity shows as 0.000; a gamma of 40
// leaves the template's text.
TEST(ColourCorrectionValuesDialog, WildStoredValues) {
  Open o;
  const LONG wild[7] = {-5, 330, 300, 600, 150, 60, 40};
  o.Load(9, wild);
  o.Run([&](HWND h, CColorCorrectSettingDlg& dlg) {
    // The six buttons stand for white points 0 to 5, so 9 has none.
    for (INT id = kFirstWhitePoint; id < kFirstWhitePoint + 6; ++id) EXPECT_FALSE(Checked(h, id)) << id;
    EXPECT_EQ(ItemText(h, 1508), u"0.000");
    EXPECT_EQ(dlg.Value(0), 0);
    EXPECT_EQ(dlg.StandardCode(), kCustomCode);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ((o.p.Main()->MonitorSim.wTemperature >> 4) & 0xFu, 9u);
  // The limit of 30 applies to typed text. A stored 40 that nobody edits goes back unchanged.
  EXPECT_EQ(o.p.Main()->MonitorSim.dwGamma, 40);
}

TEST(ColourCorrectionValuesDialog, RightToLeftTemplate) {
  Open o;
  // Set before Load so that the language is in place when the printer is loaded and the dialog
  // picks its template.
  o.p.pd.wLanguage = 1;
  o.Load();
  o.Run([&](HWND h, CColorCorrectSettingDlg&) { Press(h, IDCANCEL); });
  EXPECT_EQ(o.wTemplate, kTemplateRtl);
}

}  // namespace
