// The colour correction dialog: the rows each colour UI type offers, the
// stored modes and how they open, the intents, list values out of range,
// the security lock, the language layouts, the values button, OK's ICM
// fields and Cancel, which puts back everything the dialog wrote.
#include "uifeat/correction_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "colour_dialog_fixture.h"
#include "framework/printer_setup.h"
#include "platform/winuser_combobox.h"
#include "uifeat/color_correct_setting_dlg.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::colourcorrection;
using colourtest::Choose;
using colourtest::Click;
using colourtest::Press;
using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ItemText;
using dlgtest::ModalScript;

// Mode bits in the low nibble of dwColorCorrection. Monitor simulation has no bit here: it is
// stored as a zero nibble plus bit 0 of dwMonitorSimulation.
constexpr DWORD kRepro = 1, kDevice = 2, kInkMode = 4, kHost = 8;

// One dialog session on its own printer. Call Model first, then adjust single fields, then Run:
// Model assigns the colour words, the ICM fields and, through Load, wColorMode, so a value set
// before it is overwritten. Run copies out what the dialog reports, because the dialog object ends
// with it.
struct Open {
  colourtest::Printer p;
  // Neither 1 (OK) nor 0 (Cancel), the two results the tests expect.
  INT_PTR result = -2;
  WORD wTemplate = 0;
  INT refreshes = 0;
  DWORD intent = 0;
  // colour UI type, PDL class, the correction word, the monitor flag
  void Model(DWORD uiType, BYTE pdl, DWORD correct, DWORD monitor = 0) {
    // The type is shifted into header bits 26-29 without being masked, so it has to stay within 0
    // to 15. The header is set before Load hands the image to the printer data.
    p.Model(true, uiType, false);
    p.Load();
    p.Setup().bPdlId = pdl;
    PDMAIN* m = p.Main();
    // 0xA0 and the 0x10, 0x30 and 0x50 below are marker bits outside the fields the dialog edits.
    // They let a test compare whole words: device colour reads 0xA2, and a dialog that overwrote
    // the neighbouring bits would show up.
    m->Color.dwColorCorrection = 0xA0u | correct;
    m->Color.dwMonitorSimulation = 0x10u | monitor;
    m->Color.wInkSimulation = 0x30u | 1u;
    m->Color.wMonitorProfile = 0x50u | 1u;
    // Starts with ICM off (1) and the colorimetric intent (3), so a 2 in the method later can only
    // come from host matching.
    Dm()->dmICMMethod = 1;
    Dm()->dmICMIntent = 3;
  }
  DEVMODEW* Dm() { return p.pd.GetDevModeW(); }
  PDMAIN* M() { return p.Main(); }
  // DoModal blocks until the dialog ends, so the script does the work from inside the modal loop
  // and has to finish by pressing OK or Cancel. The captured references stay valid because both
  // objects outlive that call.
  void Run(const std::function<void(HWND, CorrectionDlg&)>& script) {
    CorrectionDlg dlg;
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
    wTemplate = ms.Template();
    refreshes = dlg.PanelRefreshes();
    intent = dlg.IntentChoice();
    // Without this, a script that never ran would skip its expectations and the test could still
    // pass.
    EXPECT_TRUE(ms.Ran());
  }
};

// Reads the control's own style bit. IsWindowVisible would also depend on whether the parent
// dialog is visible.
bool Shown(HWND h, INT id) { return (GetWindowLongW(GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) != 0; }
INT Count(HWND h, INT id) { return static_cast<INT>(SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0)); }
// Gives the item data of the selection, not its index, or -1 with nothing selected. The data is
// the value stored in the setup word: index 3 of the type 1 ink list gives 4.
INT SelData(HWND h, INT id) {
  const LRESULT sel = SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0);
  return sel < 0 ? -1 : static_cast<INT>(SendDlgItemMessageW(h, id, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}
// Returns the first checked mode button, or 0 if none is. The 0 is a real outcome: some stored
// modes open with no button checked.
INT CheckedMode(HWND h) {
  for (INT id : {kDeviceColour, kInk, kMonitor, kHostMatching})
    if (Checked(h, id)) return id;
  return 0;
}

// Pins the virtual function's position in the table. Adding or reordering a virtual ahead of it
// changes the number and fails here.
TEST(ColourCorrectionDialog, SlotsAreTheBasesTwo) { EXPECT_EQ(zv::test::SlotOf(&CorrectionDlg::LoadResString), 2u); }

// What each colour UI type offers, with PDL class 3.
TEST(ColourCorrectionDialog, RowsByColourUiType) {
  struct Case {
    DWORD uiType;
    bool monitor, ink, values;
    // Item counts are checked for hidden lists too, so a type that hides a row must also leave its
    // list empty.
    INT monitorItems, inkItems;
  } cases[] = {
      {1, true, true, true, 6, 4},  {2, true, true, false, 1, 2}, {3, false, false, false, 0, 0},
      {4, false, false, false, 0, 0}, {7, false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    Open o;
    // Device colour is stored for each type, so the checked button and the disabled intents below
    // are the same in all rows.
    o.Model(c.uiType, 3, kDevice);
    o.Run([&](HWND h, CorrectionDlg&) {
      EXPECT_EQ(Shown(h, kMonitor), c.monitor) << c.uiType;
      EXPECT_EQ(Shown(h, kMonitorList), c.monitor) << c.uiType;
      EXPECT_EQ(Shown(h, kInk), c.ink) << c.uiType;
      EXPECT_EQ(Shown(h, kInkList), c.ink) << c.uiType;
      EXPECT_EQ(Shown(h, kValues), c.values) << c.uiType;
      EXPECT_EQ(Count(h, kMonitorList), c.monitorItems) << c.uiType;
      EXPECT_EQ(Count(h, kInkList), c.inkItems) << c.uiType;
      EXPECT_FALSE(Shown(h, kUnusedMode));
      EXPECT_FALSE(Shown(h, kUnusedMode2));
      EXPECT_FALSE(Shown(h, kUnusedButton));
      EXPECT_TRUE(Checked(h, kDeviceColour));
      EXPECT_TRUE(Enabled(h, kHostMatching));
      // The intents belong to host matching and stay disabled in the other modes, even though the
      // host matching button itself can be chosen.
      EXPECT_FALSE(Enabled(h, kColorimetric));
      // The device colour button takes the hidden button's row.
      EXPECT_EQ(colourtest::ItemRect(h, kDeviceColour).top, colourtest::ItemRect(h, kUnusedMode).top);
      if (c.uiType == 1) {
        EXPECT_EQ(ItemText(h, kMonitor), u"&Monitor Simulation: ");
        colourtest::Snapshot(h, "correction_ui_type_1");
      }
      if (c.uiType == 2) {
        // The monitor list reaches the hidden values button's right edge.
        EXPECT_EQ(colourtest::ItemRect(h, kMonitorList).right, colourtest::ItemRect(h, kValues).right);
        colourtest::Snapshot(h, "correction_ui_type_2");
      }
      if (c.uiType == 4) colourtest::Snapshot(h, "correction_ui_type_4");
      Press(h, IDCANCEL);
    });
    EXPECT_EQ(o.wTemplate, kTemplate);
    EXPECT_EQ(o.result, 0);
  }
}

// The stored mode, how the dialog opens on it and what OK writes.
TEST(ColourCorrectionDialog, StoredModesOpenAndOkDerivesTheIcmFields) {
  // Each row goes from stored state to opened state to the state after OK. Opening may already
  // rewrite the mode: reproduction (1) becomes device colour (2), and host matching (8) with
  // colour mode 2 becomes 1 with no button checked. wColorTableId follows the mode on types 4 and
  // 5 (100 for device, 21 for host, 0 for reproduction), while the type 1 rows leave it at 0.
  struct Case {
    const char* what;
    DWORD uiType;
    BYTE pdl;
    DWORD correct, monitor;
    WORD colourMode, reprodBefore;
    INT checked;
    bool inkEnabled, intentsEnabled;
    DWORD correctAfter;  // bits 0-3 after opening
    // wColorTableId while the dialog is open and after OK. The two agree in each row, so the value
    // is settled on opening.
    WORD reprodOpen, reprodOk;
    DWORD icmOk;
  } cases[] = {
      {"repro to device, type 4", 4, 3, kRepro, 0, 0, 0, kDeviceColour, false, false, kDevice, 100, 100, 1},
      {"repro to device, type 1", 1, 3, kRepro, 0, 0, 0, kDeviceColour, false, false, kDevice, 0, 0, 1},
      {"host in black and white, type 4", 4, 3, kHost, 0, 2, 21, 0, false, false, kRepro, 0, 0, 1},
      {"host in black and white, type 1", 1, 3, kHost, 0, 2, 0, 0, false, false, kRepro, 0, 0, 1},
      {"host in colour, type 5", 5, 3, kHost, 0, 0, 100, kHostMatching, false, true, kHost, 21, 21, 2},
      {"ink outside class 3, type 1", 1, 0, kInkMode, 0, 0, 0, 0, true, false, kInkMode, 0, 0, 1},
      {"ink in class 3, type 1", 1, 3, kInkMode, 0, 0, 0, kInk, true, false, kInkMode, 0, 0, 1},
      {"monitor, type 1", 1, 3, 0, 1, 0, 0, kMonitor, false, false, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Open o;
    o.Model(c.uiType, c.pdl, c.correct, c.monitor);
    // Has to follow Model, whose Load resets wColorMode to 0.
    o.M()->Color.wColorMode = c.colourMode;
    o.M()->wColorTableId = c.reprodBefore;
    o.Run([&](HWND h, CorrectionDlg&) {
      EXPECT_EQ(CheckedMode(h), c.checked) << c.what;
      EXPECT_EQ(Enabled(h, kInkList), c.inkEnabled) << c.what;
      EXPECT_EQ(Enabled(h, kColorimetric), c.intentsEnabled) << c.what;
      EXPECT_EQ(o.M()->Color.dwColorCorrection & 0xFu, c.correctAfter) << c.what;
      EXPECT_EQ(o.M()->wColorTableId, c.reprodOpen) << c.what;
      // With PDL class 0 a stored ink mode is kept and its list is enabled, yet the ink button is
      // not checked. It must still be enabled so that the user can pick it.
      if (c.correct == kInkMode && c.pdl == 0) {
        EXPECT_TRUE(Enabled(h, kInk)) << c.what;
      }
      Press(h, IDOK);
    });
    EXPECT_EQ(o.result, 1) << c.what;
    // The method is 2 only when the mode ends as host matching, otherwise 1. A stored host mode
    // that opening turned into 1 therefore gives 1.
    EXPECT_EQ(o.Dm()->dmICMMethod, c.icmOk) << c.what;
    EXPECT_EQ(o.Dm()->dmICMIntent, 3u) << c.what;
    EXPECT_EQ(o.M()->wColorTableId, c.reprodOk) << c.what;
    // Bits of the words outside the mode stay.
    EXPECT_EQ(o.M()->Color.dwColorCorrection & ~0xFu, 0xA0u) << c.what;
    EXPECT_EQ(o.M()->Color.dwMonitorSimulation & ~1u, 0x10u) << c.what;
  }
}

TEST(ColourCorrectionDialog, IntentsOpenAndOkWritesTheChoice) {
  // Intents 1, 2 and 3 each have a button. 0 and 4 have none, so they open as colorimetric and OK
  // normalises them: a stored 4 comes back as 3.
  struct Case {
    DWORD stored;
    INT checked;
    DWORD written;
  } cases[] = {{0, kColorimetric, 3}, {1, kSaturate, 1}, {2, kContrast, 2}, {3, kColorimetric, 3}, {4, kColorimetric, 3}};
  for (const Case& c : cases) {
    Open o;
    o.Model(1, 3, kHost);
    o.Dm()->dmICMIntent = c.stored;
    o.Run([&](HWND h, CorrectionDlg&) {
      EXPECT_TRUE(Checked(h, c.checked)) << c.stored;
      for (INT id : {kColorimetric, kContrast, kSaturate})
        if (id != c.checked) {
          EXPECT_FALSE(Checked(h, id)) << c.stored;
        }
      Press(h, IDOK);
    });
    EXPECT_EQ(o.Dm()->dmICMIntent, c.written) << c.stored;
    EXPECT_EQ(o.Dm()->dmICMMethod, 2u);
  }
  // A click on another intent is what OK writes.
  Open o;
  o.Model(1, 3, kHost);
  o.Run([&](HWND h, CorrectionDlg&) {
    Click(h, kContrast);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.Dm()->dmICMIntent, 2u);
  // The intent click is the only change in this session, and it counts as one panel refresh.
  EXPECT_EQ(o.refreshes, 1);
}

// List values that no item carries take the first item's; Cancel keeps them.
TEST(ColourCorrectionDialog, ListValuesOutOfRangeTakeTheFirstItem) {
  // Type 2 has one monitor item and two ink items, so profile 4 and ink 3 match nothing and both
  // fall back to 1. Only the low bits are replaced: 0x54 becomes 0x51 and 0x33 becomes 0x31.
  Open o;
  o.Model(2, 3, kDevice);
  o.M()->Color.wMonitorProfile = 0x50u | 4u;
  o.M()->Color.wInkSimulation = 0x30u | 3u;
  o.Run([&](HWND h, CorrectionDlg&) {
    EXPECT_EQ(SelData(h, kMonitorList), 1);
    EXPECT_EQ(SelData(h, kInkList), 1);
    EXPECT_EQ(Count(h, kInkList), 2);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(o.M()->Color.wMonitorProfile, 0x51u);
  EXPECT_EQ(o.M()->Color.wInkSimulation, 0x31u);

  // What counts as out of range depends on the type. The longer type 1 ink list carries 4, so that
  // value survives, while profile 9 is beyond its six monitor items and becomes 1.
  Open t1;
  t1.Model(1, 3, kDevice);
  t1.M()->Color.wMonitorProfile = 0x50u | 9u;
  t1.M()->Color.wInkSimulation = 0x30u | 4u;
  t1.Run([&](HWND h, CorrectionDlg&) {
    EXPECT_EQ(SelData(h, kMonitorList), 1);
    EXPECT_EQ(SelData(h, kInkList), 4);
    Press(h, IDOK);
  });
  EXPECT_EQ(t1.M()->Color.wMonitorProfile, 0x51u);
  EXPECT_EQ(t1.M()->Color.wInkSimulation, 0x34u);
}

// Mode buttons and lists write at once; the same item again writes nothing.
TEST(ColourCorrectionDialog, ModeButtonsAndListsWriteAtOnce) {
  Open o;
  o.Model(1, 3, kDevice);
  o.Run([&](HWND h, CorrectionDlg& d) {
    Click(h, kMonitor);
    EXPECT_EQ(ModeOf(*o.M()), Mode::kMonitor);
    // Monitor mode needs the whole nibble cleared as well as its own flag set, since the mode is
    // spread over two words.
    EXPECT_EQ(o.M()->Color.dwColorCorrection & 0xFu, 0u);
    EXPECT_TRUE(Enabled(h, kMonitorList));
    // The values button needs the custom profile, 6, as well as monitor mode. Profile 1 is stored
    // here, so it stays disabled until item 5 is chosen below.
    EXPECT_FALSE(Enabled(h, kValues));
    EXPECT_EQ(d.PanelRefreshes(), 1);
    // Index 0 carries value 1, which Model stored, so neither the word nor the refresh count
    // moves.
    Choose(h, kMonitorList, 0);  // already stored: nothing
    EXPECT_EQ(d.PanelRefreshes(), 1);
    Choose(h, kMonitorList, 5);  // custom
    EXPECT_EQ(o.M()->Color.wMonitorProfile & 0xFu, 6u);
    EXPECT_TRUE(Enabled(h, kValues));
    EXPECT_EQ(d.PanelRefreshes(), 2);
    Choose(h, kMonitorList, 2);
    EXPECT_FALSE(Enabled(h, kValues));
    Click(h, kInk);
    EXPECT_EQ(ModeOf(*o.M()), Mode::kInk);
    // Leaving monitor mode has to clear its flag, or the two words would name two modes at once.
    EXPECT_EQ(o.M()->Color.dwMonitorSimulation & 1u, 0u);
    EXPECT_TRUE(Enabled(h, kInkList));
    EXPECT_FALSE(Enabled(h, kMonitorList));
    Choose(h, kInkList, 3);
    EXPECT_EQ(o.M()->Color.wInkSimulation & 7u, 4u);
    Click(h, kHostMatching);
    // The ICM method is written on the click itself, before OK. That is why Cancel has to restore
    // it.
    EXPECT_EQ(o.Dm()->dmICMMethod, 2u);
    EXPECT_TRUE(Enabled(h, kColorimetric));
    EXPECT_FALSE(Enabled(h, kInkList));
    Press(h, IDOK);
  });
  EXPECT_EQ(ModeOf(*o.M()), Mode::kHostMatching);
  // The list choices outlive the switch to host matching: ink index 3 stored 4, and monitor index
  // 2 stored 3.
  EXPECT_EQ(o.M()->Color.wInkSimulation, 0x34u);
  EXPECT_EQ(o.M()->Color.wMonitorProfile, 0x53u);
}

// Cancel puts back the mode, the list values, the ICM method and the
// colour reproduction value the mode buttons wrote.
TEST(ColourCorrectionDialog, CancelPutsBackWhatTheDialogWrote) {
  Open o;
  // On type 4 a mode change also writes wColorTableId, so Cancel has one more field to restore:
  // 100 goes to 21 on the click and back to 100.
  o.Model(4, 3, kDevice);
  o.M()->wColorTableId = 100;
  o.Run([&](HWND h, CorrectionDlg&) {
    Click(h, kHostMatching);
    EXPECT_EQ(o.Dm()->dmICMMethod, 2u);
    EXPECT_EQ(o.M()->wColorTableId, 21u);
    Click(h, kColorimetric);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(ModeOf(*o.M()), Mode::kDevice);
  EXPECT_EQ(o.Dm()->dmICMMethod, 1u);
  EXPECT_EQ(o.M()->wColorTableId, 100u);
  EXPECT_EQ(o.M()->Color.dwColorCorrection, 0xA2u);

  // Opening in colour reproduction: Cancel keeps the device colour it
  // became.
  Open r;
  // Opening turns mode 1 into 2 and the 0 below into 100. Cancel returns to the state after that
  // conversion, so the expected values are device colour and 100, not the ones stored here.
  r.Model(4, 3, kRepro);
  r.M()->wColorTableId = 0;
  r.Run([&](HWND h, CorrectionDlg&) {
    Click(h, kHostMatching);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(ModeOf(*r.M()), Mode::kDevice);
  EXPECT_EQ(r.M()->wColorTableId, 100u);
  EXPECT_EQ(r.Dm()->dmICMMethod, 1u);
}

TEST(ColourCorrectionDialog, SecurityLockDisablesEveryChoice) {
  Open o;
  // Host matching would normally enable the intents, so finding them disabled below is the lock's
  // doing.
  o.Model(1, 3, kHost);
  o.p.Setup().sAdminFlags.dwFlags |= kAdminFlagSecurityLock;
  // 7 is none of the values the dialog writes (0, 21 and 100), so a write would be noticed.
  o.M()->wColorTableId = 7;
  o.Run([&](HWND h, CorrectionDlg&) {
    for (INT id : {kHostMatching, kDeviceColour, kMonitor, kInk, kMonitorList, kInkList, kValues, kColorimetric,
                   kContrast, kSaturate})
      EXPECT_FALSE(Enabled(h, id)) << id;
    Press(h, IDOK);
  });
  EXPECT_EQ(o.Dm()->dmICMMethod, 2u);
  EXPECT_EQ(o.Dm()->dmICMIntent, 3u);
  EXPECT_EQ(o.M()->wColorTableId, 7u);  // type 1: not touched

  Open t4;
  t4.Model(4, 3, kDevice);
  t4.p.Setup().sAdminFlags.dwFlags |= kAdminFlagSecurityLock;
  t4.M()->wColorTableId = 0;
  t4.Run([&](HWND h, CorrectionDlg&) { Press(h, IDOK); });
  // The lock stops the user's choices, not the derived value: device colour on type 4 still turns
  // 0 into 100.
  EXPECT_EQ(t4.M()->wColorTableId, 100u);
  EXPECT_EQ(t4.Dm()->dmICMMethod, 1u);
}

TEST(ColourCorrectionDialog, LanguageLayouts) {
  // English first, for the measures the others change.
  RECT dlgEn{}, contrastEn{}, saturateEn{};
  Open en;
  en.Model(1, 3, kDevice);
  en.Run([&](HWND h, CorrectionDlg&) {
    GetWindowRect(h, &dlgEn);
    contrastEn = colourtest::ItemRect(h, kContrast);
    saturateEn = colourtest::ItemRect(h, kSaturate);
    EXPECT_EQ(ItemText(h, kValues), u"&Values...");
    Press(h, IDCANCEL);
  });
  // The English button height is the unit for the Russian layout, so the test holds at whatever
  // size the dialog font gives.
  const INT hBtn = contrastEn.bottom - contrastEn.top;

  Open ru;
  ru.Model(1, 3, kDevice);
  // The language is a Windows primary language number (25 Russian, 42 Vietnamese, 17 Japanese, 1
  // Arabic) and has to be set before Run creates the dialog.
  ru.p.pd.wLanguage = 25;
  ru.Run([&](HWND h, CorrectionDlg&) {
    RECT rc{};
    GetWindowRect(h, &rc);
    // The contrast and saturate buttons double in height, and the dialog grows by two button
    // heights. With 10-pixel buttons, each becomes 20 and the dialog gains 20.
    EXPECT_EQ((rc.bottom - rc.top) - (dlgEn.bottom - dlgEn.top), 2 * hBtn);
    const RECT c = colourtest::ItemRect(h, kContrast), s = colourtest::ItemRect(h, kSaturate);
    EXPECT_EQ(c.bottom - c.top, 2 * hBtn);
    EXPECT_EQ(s.bottom - s.top, 2 * (saturateEn.bottom - saturateEn.top));
    EXPECT_EQ(SendDlgItemMessageW(h, kMonitorList, CB_GETDROPPEDWIDTH, 0, 0), 135);
    colourtest::Snapshot(h, "correction_russian");
    Press(h, IDCANCEL);
  });

  Open vi;
  vi.Model(1, 3, kDevice);
  vi.p.pd.wLanguage = 42;
  vi.Run([&](HWND h, CorrectionDlg&) {
    RECT rc{};
    GetWindowRect(h, &rc);
    // Vietnamese widens instead: 10 pixels for the dialog, 5 of them for the contrast button.
    EXPECT_EQ((rc.right - rc.left) - (dlgEn.right - dlgEn.left), 10);
    const RECT c = colourtest::ItemRect(h, kContrast);
    EXPECT_EQ(c.right - c.left, contrastEn.right - contrastEn.left + 5);
    Press(h, IDCANCEL);
  });

  Open ja;
  ja.Model(1, 3, kDevice);
  ja.p.pd.wLanguage = 17;
  ja.Run([&](HWND h, CorrectionDlg&) {
    EXPECT_EQ(ItemText(h, kValues), u"...");
    Press(h, IDCANCEL);
  });

  Open ar;
  ar.Model(1, 3, kDevice);
  ar.p.pd.wLanguage = 1;
  ar.Run([&](HWND h, CorrectionDlg&) { Press(h, IDCANCEL); });
  EXPECT_EQ(ar.wTemplate, kTemplateRtl);
}

// The values button opens the values dialog over this one on pdMain.
TEST(ColourCorrectionDialog, ValuesButtonOpensTheValuesDialog) {
  Open o;
  o.Model(1, 3, 0, 1);
  // The low nibble 6 is the custom profile, which together with monitor mode enables the values
  // button.
  o.M()->Color.wMonitorProfile = 0x56u;
  // Gamma is held in tenths, so 22 is 2.2 and the 1.8 typed below is stored as 18.
  o.M()->MonitorSim.dwGamma = 22;
  o.Run([&](HWND h, CorrectionDlg& d) {
    EXPECT_TRUE(Checked(h, kMonitor));
    EXPECT_TRUE(Enabled(h, kValues));
    // The inner script must be in place before the values button is pressed. Press sends the
    // command synchronously and returns only once the values dialog has closed.
    ModalScript values([&](HWND v) {
      SetDlgItemTextW(v, zv::uifeat::correction::kGammaEdit, u"1.8");
      zv::ui::PumpUntilIdle();
      Press(v, IDOK);
    });
    Press(h, kValues);
    EXPECT_TRUE(values.Ran());
    EXPECT_EQ(values.Template(), zv::uifeat::correction::kTemplate);
    // A change made in the values dialog does not count as a refresh of this dialog's panel.
    EXPECT_EQ(d.PanelRefreshes(), 0);
    Press(h, IDCANCEL);
  });
  // The values dialog's own OK holds after this dialog's Cancel.
  EXPECT_EQ(o.M()->MonitorSim.dwGamma, 18);
}

}  // namespace
