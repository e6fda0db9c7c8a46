// The halftone dialog: the number texts and spin steps, the stored angles
// and frequencies as they open, the unit's minimum, typed values with and
// without leaving the edit, use default, colour printing, the language
// moves and the halftone fields OK writes.
#include "uifeat/halftone_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "colour_dialog_fixture.h"
#include "platform/commctrl_updown.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::halftone;
using colourtest::Choose;
using colourtest::Click;
using colourtest::Press;
using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ItemText;
using dlgtest::ModalScript;

// Run copies the dialog's results here, because the dialog object is local to Run and gone when
// the checks after it start. The -2 is neither of the results the tests look for, so a dialog that
// never ran can't pass as cancelled.
struct Open {
  colourtest::Printer p;
  INT_PTR result = -2;
  WORD wTemplate = 0;
  bool colourPrinting = false;
  // A monochrome model; the screens 60.0 lpi at 45 degrees, own screens.
  void Model(bool colour = false, DWORD flags = kSameSpotShape | kFrequencyPerInch) {
    p.Model(colour, 0, false);
    p.Load();
    PDMAIN* m = p.Main();
    // This assignment replaces the whole word, so the four shapes in bits 4 to 19 start at 0
    // unless flags carries them. 0xA00000 sets bits 21 and 23, which lie above the shapes, so that
    // a test can see whether OK keeps the bits it doesn't own.
    m->dwHalftoneFlags = 0xA00000u | flags;
    for (auto& s : m->HalftoneScreens) {
      // Frequencies and angles are stored in tenths: 600 is 60.0 and 450 is 45.0.
      s.wFrequency = 600;
      s.wAngle = 450;
    }
  }
  PDMAIN* M() { return p.Main(); }
  void Run(const std::function<void(HWND, HalfToneDlg&)>& script) {
    HalfToneDlg dlg;
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
    wTemplate = ms.Template();
    colourPrinting = dlg.ColourPrinting();
    // Without this check a script that never ran would skip all its expectations and the test
    // would still pass.
    EXPECT_TRUE(ms.Ran());
  }
};

// Typing: the text changes (EN_CHANGE comes from the edit).
void Type(HWND h, INT id, const std::u16string& text) {
  // The whole text is replaced at once and no EN_KILLFOCUS is sent, so limits that apply on
  // leaving the edit need a separate LeaveEdit.
  SetDlgItemTextW(h, id, text.c_str());
  zv::ui::PumpUntilIdle();
}
// Sends the notification the edit would send to its parent. The focus itself doesn't move.
void LeaveEdit(HWND h, INT id) {
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  zv::ui::PumpUntilIdle();
}
// The notification is built by hand, so the up-down control doesn't move by itself. A new text or
// spin position after this call is therefore the dialog's own work.
void Step(HWND h, INT spin, INT delta) {
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = GetDlgItem(h, spin);
  nm.hdr.idFrom = static_cast<UINT_PTR>(spin);
  nm.hdr.code = UDN_DELTAPOS;
  nm.iDelta = delta;
  SendMessageW(h, WM_NOTIFY, static_cast<WPARAM>(spin), reinterpret_cast<LPARAM>(&nm));
  zv::ui::PumpUntilIdle();
}
INT SpinPos(HWND h, INT spin) { return static_cast<INT>(SendDlgItemMessageW(h, spin, UDM_GETPOS32, 0, 0)); }
// Reads the control's own style bit. IsWindowVisible would also depend on the parent windows being
// visible.
bool Shown(HWND h, INT id) { return (GetWindowLongW(GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) != 0; }

TEST(HalftoneDialog, SlotsAreTheBasesTwo) { EXPECT_EQ(zv::test::SlotOf(&HalfToneDlg::LoadResString), 2u); }

// The result is 1 for a number, 2 for a text that may still become one, and 0 for a text to
// reject. The second argument allows a leading minus: "-45" gives 0 for a frequency and 1 for an
// angle. Size isn't judged here, so "1000" gives 1 although the dialog later limits it to 999.9.
TEST(HalftoneDialog, NumberTexts) {
  struct Row {
    const char16_t* text;
    INT frequency, angle;
  } rows[] = {
      {u"60", 1, 1},   {u"60.5", 1, 1}, {u".5", 1, 1},   {u"5.", 1, 1},  {u"", 2, 2},     {u".", 2, 2},
      {u"-", 0, 2},    {u"-45", 0, 1},  {u"12a", 0, 0},  {u"1.2.3", 0, 0}, {u"--1", 0, 0}, {u"4-", 0, 0},
      {u" 5", 0, 0},   {u"-.", 0, 0},   {u"1000", 1, 1},
  };
  for (const Row& r : rows) {
    const std::u16string t(r.text);
    EXPECT_EQ(CheckNumberText(r.text, false), r.frequency) << std::string(t.begin(), t.end());
    EXPECT_EQ(CheckNumberText(r.text, true), r.angle) << std::string(t.begin(), t.end());
  }
  // A null text counts as an empty one: incomplete, not invalid.
  EXPECT_EQ(CheckNumberText(nullptr, true), 2);
}

// Steps are in tenths. From 60.3 a step of 5 reaches 60.8 and lands on 61.0, and a step of 20
// reaches 62.3 and lands on 62.0. From 60.0 the same step of 5 stays at 60.5, and steps of 1
// aren't rounded to whole numbers.
TEST(HalftoneDialog, SpinSteps) {
  struct Row {
    float from;
    INT d;
    float to;
  } rows[] = {
      {60.3f, 5, 61.0f},  {60.0f, 5, 60.5f}, {60.3f, 20, 62.0f}, {60.3f, 1, 60.4f},  {60.3f, -1, 60.2f},
      {60.5f, -5, 60.0f}, {-45.0f, -5, -45.5f}, {-45.3f, -5, -46.0f}, {10.0f, -20, 8.0f},
  };
  // Tenths such as 60.4 have no exact float value, hence the tolerance.
  for (const Row& r : rows) EXPECT_NEAR(SpinStep(r.from, r.d), r.to, 1e-4) << r.from << " " << r.d;
}

// 1800 shows 180.0; 1801 shows -179.9 and is stored as 1801 again; a
// frequency of 1.5 is raised to the unit's minimum and stored raised.
TEST(HalftoneDialog, StoredAnglesAndFrequenciesAsTheyOpen) {
  // An angle above 1800 is shown less a full turn: 3599 - 3600 = -1, shown as -0.1. The minimum
  // frequency depends on the unit, 3.0 per inch and 2.0 otherwise, so the same stored 15 opens as
  // two different texts.
  struct Case {
    WORD angle;
    const char16_t* angleText;
    WORD frequency;
    DWORD unit;
    const char16_t* frequencyText;
    WORD storedFrequency;
  } cases[] = {
      {1800, u"180.0", 15, kFrequencyPerInch, u"3.0", 30},
      {1801, u"-179.9", 15, 0, u"2.0", 20},
      {0, u"0.0", 9999, kFrequencyPerInch, u"999.9", 9999},
      {3599, u"-0.1", 603, 0, u"60.3", 603},
  };
  for (const Case& c : cases) {
    Open o;
    o.Model(false, 0);
    o.M()->dwHalftoneFlags = 0xA00000u | c.unit;
    o.M()->HalftoneScreens[0].wAngle = c.angle;
    o.M()->HalftoneScreens[0].wFrequency = c.frequency;
    o.Run([&](HWND h, HalfToneDlg&) {
      EXPECT_EQ(ItemText(h, kAngleEdit), c.angleText) << c.angle;
      EXPECT_EQ(ItemText(h, kFrequencyEdit), c.frequencyText) << c.frequency;
      // The spin control also counts in tenths and takes the signed angle, so a stored 3599 gives
      // position -1.
      EXPECT_EQ(SpinPos(h, kAngleSpin), std::lround(c.angle > 1800 ? c.angle - 3600 : c.angle)) << c.angle;
      Press(h, IDOK);
    });
    EXPECT_EQ(o.M()->HalftoneScreens[0].wAngle, c.angle);
    EXPECT_EQ(o.M()->HalftoneScreens[0].wFrequency, c.storedFrequency);
    EXPECT_EQ(o.M()->dwHalftoneFlags & kFrequencyPerInch, c.unit);
    // Bits 20 to 31 must come through OK unchanged.
    EXPECT_EQ(o.M()->dwHalftoneFlags & 0xFFF00000u, 0xA00000u & 0xFFF00000u);
  }
}

// Switching the unit keeps the numbers and raises only values below the
// new minimum.
TEST(HalftoneDialog, UnitSwitchingKeepsTheNumbers) {
  Open o;
  o.Model(false, 0);  // per centimetre, own screens
  o.M()->HalftoneScreens[0].wFrequency = 25;
  o.Run([&](HWND h, HalfToneDlg& d) {
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"2.5");
    EXPECT_FLOAT_EQ(d.MinimumFrequency(), 2.0f);
    Choose(h, kUnitList, 1);  // lines per inch
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"3.0");
    // The number isn't converted: 60.0 per centimetre becomes 60.0 per inch, not 152.4.
    EXPECT_FLOAT_EQ(d.Frequency(1), 60.0f);
    Choose(h, kUnitList, 0);
    // Going back lowers the minimum to 2.0 again, but the 2.5 that was raised doesn't return.
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"3.0");
    Press(h, IDOK);
  });
  EXPECT_EQ(o.M()->HalftoneScreens[0].wFrequency, 30);
  EXPECT_EQ(o.M()->HalftoneScreens[1].wFrequency, 600);
  EXPECT_EQ(o.M()->dwHalftoneFlags & kFrequencyPerInch, 0u);
}

TEST(HalftoneDialog, TypedValuesAndSpinSteps) {
  Open o;
  o.Model();
  o.M()->HalftoneScreens[0].wFrequency = 603;
  o.Run([&](HWND h, HalfToneDlg& d) {
    Step(h, kFrequencySpin, 5);
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"61.0");
    // Text and spin position have to move together, or the next step would start from a stale
    // position.
    EXPECT_EQ(SpinPos(h, kFrequencySpin), 610);
    Step(h, kFrequencySpin, 1);
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"61.1");
    // Typed "12a": the last valid text back, selected.
    Type(h, kFrequencyEdit, u"12a");
    // The text that returns is the 60.3 the dialog opened with. The spin steps to 61.1 didn't
    // replace it.
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"60.3");
    // EM_GETSEL returns the start in the low word and the end in the high word. 0 to 4 covers all
    // of "60.3", so further typing replaces it.
    const LRESULT sel = SendDlgItemMessageW(h, kFrequencyEdit, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), 4);
    // Emptied and left: the last valid text back.
    Type(h, kFrequencyEdit, u"");
    // An empty text is incomplete, so it may stand while the edit is in use, and the value reads 0
    // until then.
    EXPECT_FLOAT_EQ(d.Frequency(0), 0.0f);
    LeaveEdit(h, kFrequencyEdit);
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"60.3");
    EXPECT_FLOAT_EQ(d.Frequency(0), 60.3f);
    // "1000" and left: 999.9.
    Type(h, kFrequencyEdit, u"1000");
    LeaveEdit(h, kFrequencyEdit);
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"999.9");
    Step(h, kFrequencySpin, 1);
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"999.9");
    // A lone minus sign: invalid for the frequency, incomplete for the angle.
    Type(h, kFrequencyEdit, u"-");
    // The limited 999.9 has become the last valid text, in place of 60.3.
    EXPECT_EQ(ItemText(h, kFrequencyEdit), u"999.9");
    Type(h, kAngleEdit, u"-");
    EXPECT_EQ(ItemText(h, kAngleEdit), u"-");
    LeaveEdit(h, kAngleEdit);
    EXPECT_EQ(ItemText(h, kAngleEdit), u"45.0");
    Type(h, kAngleEdit, u"-200");
    LeaveEdit(h, kAngleEdit);
    EXPECT_EQ(ItemText(h, kAngleEdit), u"-180.0");
    Step(h, kAngleSpin, -1);
    EXPECT_EQ(ItemText(h, kAngleEdit), u"-180.0");
    Press(h, IDOK);
  });
  EXPECT_EQ(o.M()->HalftoneScreens[0].wFrequency, 9999);
  // -180.0 is stored as -1800 + 3600 = 1800, the same value as +180.0, and would open as 180.0.
  EXPECT_EQ(o.M()->HalftoneScreens[0].wAngle, 1800);
}

// A value typed and confirmed with Enter, the edit never left: OK limits it
// before storing.
TEST(HalftoneDialog, ValuesConfirmedWithoutLeavingTheEditAreLimited) {
  // Both angle limits end in the same stored value: 180.0 is 1800, and -180.0 plus a full turn is
  // 1800 too. The frequencies rise to 3.0 because Model sets lines per inch. The field that isn't
  // typed into must keep its 600 or 450.
  struct Case {
    INT edit;
    const char16_t* text;
    WORD frequency, angle;
  } cases[] = {
      {kAngleEdit, u"-200", 600, 1800},
      {kAngleEdit, u"999", 600, 1800},
      {kFrequencyEdit, u"0", 30, 450},
      {kFrequencyEdit, u"1", 30, 450},
  };
  for (const Case& c : cases) {
    Open o;
    o.Model();
    o.Run([&](HWND h, HalfToneDlg&) {
      Type(h, c.edit, c.text);
      Press(h, IDOK);
    });
    EXPECT_EQ(o.M()->HalftoneScreens[0].wFrequency, c.frequency);
    EXPECT_EQ(o.M()->HalftoneScreens[0].wAngle, c.angle);
  }
}

TEST(HalftoneDialog, UseDefaultAndColourPrinting) {
  Open o;
  o.Model(false, kUseDefaultHalftone | kAccurateScreens | kFrequencyPerInch);
  o.Run([&](HWND h, HalfToneDlg&) {
    EXPECT_TRUE(Checked(h, kUseDefault));
    // Both flags are stored, but use default wins and the accurate box opens unchecked.
    EXPECT_FALSE(Checked(h, kAccurate));
    for (INT id : {kFrequencyEdit, kAngleEdit, kShapeList, kAccurate, kChannelList, kUnitList})
      EXPECT_FALSE(Enabled(h, id)) << id;
    EXPECT_FALSE(Shown(h, kSameShape));
    EXPECT_FALSE(Shown(h, kHiddenControl));
    Click(h, kUseDefault);
    EXPECT_TRUE(Enabled(h, kFrequencyEdit));
    EXPECT_TRUE(Enabled(h, kAccurate));
    // No colour printing: the channel list stays at black, disabled.
    EXPECT_FALSE(Enabled(h, kChannelList));
    EXPECT_EQ(ItemText(h, kChannelLabel), u"C&hannel:");
    colourtest::Snapshot(h, "halftone_own_screens");
    Click(h, kAccurate);
    // The same shape applies to all four channels.
    Choose(h, kShapeList, 2);
    Press(h, IDOK);
  });
  EXPECT_FALSE(o.colourPrinting);
  const DWORD f = o.M()->dwHalftoneFlags;
  EXPECT_EQ(f & (kUseDefaultHalftone | kAccurateScreens | kSameSpotShape | kFrequencyPerInch),
            kAccurateScreens | kSameSpotShape | kFrequencyPerInch);
  // Each channel's shape takes four bits, channel 0 lowest. Without colour printing the one choice
  // of shape 2 goes to all four, giving 0x2222, and the same-shape flag is set with it.
  EXPECT_EQ((f >> 4) & 0xFFFFu, 0x2222u);
  EXPECT_EQ(f & 0xFFF00000u, 0xA00000u & 0xFFF00000u);

  // Ticking use default again clears accurate screens.
  Open u;
  u.Model(false, kAccurateScreens | kFrequencyPerInch);
  u.Run([&](HWND h, HalfToneDlg&) {
    EXPECT_TRUE(Checked(h, kAccurate));
    colourtest::Snapshot(h, "halftone_accurate");
    Click(h, kUseDefault);
    EXPECT_FALSE(Checked(h, kAccurate));
    EXPECT_FALSE(Enabled(h, kAngleEdit));
    Press(h, IDOK);
  });
  EXPECT_EQ(u.M()->dwHalftoneFlags & (kUseDefaultHalftone | kAccurateScreens), kUseDefaultHalftone);

  // A colour device in colour: the channels one by one.
  Open c;
  c.Model(true, kFrequencyPerInch);
  // The other channels stay at 45.0, so the 15.0 read below proves that the edits follow the
  // channel list.
  c.M()->HalftoneScreens[3].wAngle = 150;
  c.Run([&](HWND h, HalfToneDlg& d) {
    EXPECT_TRUE(Enabled(h, kChannelList));
    Choose(h, kChannelList, 3);
    EXPECT_EQ(d.SelectedChannel(), 3);
    EXPECT_EQ(ItemText(h, kAngleEdit), u"15.0");
    Choose(h, kShapeList, 1);
    Press(h, IDOK);
  });
  EXPECT_TRUE(c.colourPrinting);
  // Shape 1 went to channel 3 alone, the highest of the four digits. The shapes now differ, so the
  // same-shape flag must be clear.
  EXPECT_EQ((c.M()->dwHalftoneFlags >> 4) & 0xFFFFu, 0x1000u);
  EXPECT_EQ(c.M()->dwHalftoneFlags & kSameSpotShape, 0u);

  // The same device in black and white prints no colour.
  Open g;
  g.Model(true, kFrequencyPerInch);
  g.M()->Color.wColorMode = 2;
  g.Run([&](HWND h, HalfToneDlg&) { Press(h, IDCANCEL); });
  EXPECT_FALSE(g.colourPrinting);
}

// A stored shape of 3 selects shape 0 and OK stores 0; Cancel writes nothing.
TEST(HalftoneDialog, ShapeOutOfRangeAndCancel) {
  Open o;
  // 3 << 4 puts the shape into channel 0's four bits.
  o.Model(false, kFrequencyPerInch | (3u << 4));
  o.Run([&](HWND h, HalfToneDlg& d) {
    EXPECT_EQ(d.Shape(0), 0);
    Press(h, IDOK);
  });
  EXPECT_EQ((o.M()->dwHalftoneFlags >> 4) & 0xFu, 0u);

  Open c;
  c.Model();
  const PDMAIN before = *c.M();
  c.Run([&](HWND h, HalfToneDlg&) {
    Click(h, kUseDefault);
    // Use default has just disabled this edit, but setting its text from code still works, so
    // Cancel has two pending changes to drop.
    Type(h, kAngleEdit, u"30");
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(c.result, 0);
  // Comparing the whole record also catches a write outside the halftone fields.
  EXPECT_EQ(std::memcmp(&before, c.M(), sizeof(before)), 0);
}

TEST(HalftoneDialog, GermanAndRussianMoves) {
  // The first run fills these, and the German and Russian runs compare against them, so it has to
  // come first.
  RECT okEn{}, freqEn{}, unitEn{};
  Open en;
  en.Model();
  en.Run([&](HWND h, HalfToneDlg&) {
    okEn = colourtest::ItemRect(h, IDOK);
    freqEn = colourtest::ItemRect(h, kFrequencyEdit);
    unitEn = colourtest::ItemRect(h, kUnitList);
    // OK and Cancel take the hidden same-shape row.
    EXPECT_LT(okEn.top, colourtest::ItemRect(h, kSameShape).bottom);
    Press(h, IDCANCEL);
  });
  Open de;
  de.Model();
  de.p.pd.wLanguage = 7;
  de.Run([&](HWND h, HalfToneDlg&) {
    EXPECT_EQ(colourtest::ItemRect(h, IDOK).top, okEn.top + 8);
    EXPECT_EQ(colourtest::ItemRect(h, kFrequencyEdit).top, freqEn.top + 8);
    colourtest::Snapshot(h, "halftone_german");
    Press(h, IDCANCEL);
  });
  Open ru;
  ru.Model();
  ru.p.pd.wLanguage = 25;
  ru.Run([&](HWND h, HalfToneDlg&) {
    EXPECT_EQ(colourtest::ItemRect(h, kFrequencyEdit).left, freqEn.left - 35);
    const RECT unit = colourtest::ItemRect(h, kUnitList);
    EXPECT_EQ(unit.left, unitEn.left - 35);
    // The left edge moves by 35 while the right edge stays, so the list grows wider by 35.
    EXPECT_EQ(unit.right, unitEn.right);
    Press(h, IDCANCEL);
  });
}

}  // namespace
