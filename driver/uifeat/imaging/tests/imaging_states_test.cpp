// The Imaging page's colour-mode states: what each colour mode does to the
// colour lists and the option check boxes, the print-grays rule, the TPDL's
// CMYK mode in black and white, and the colour-mode buttons of a monochrome
// page.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "framework/ui/picture_draw_log.h"
#include "imaging_test_world.h"

namespace {

using namespace imaging;
using namespace imgtest;

// Every test here builds on this baseline: full colour, bit 0 of dwColorCorrection set and colour
// code 0. The tests change it further before Open, because opening is what turns these settings
// into control states. Values changed after Open are seen when a later command or DeActivate runs.
struct StateWorld : World {
  explicit StateWorld(const char* pszModel = "ZV-C4535.xml") : World(pszModel) {
    Main()->Color.wColorMode = kFullColor;
    Main()->Color.dwColorCorrection = 1;
    Main()->wColorTableId = 0;
    pd.SetHeaderBit(214, 12, true);   // auto colour and print grays
    pd.SetHeaderBit(214, 25, false);  // check box 1711 offered
  }
  // The model class of the colour rules (model header +194 bits 26-29).
  void ModelClass(DWORD c) {
    // All four bits are written, cleared ones included, so a second call replaces the class set by
    // the first. Class 5 (binary 0101) sets bits 26 and 28 and clears 27 and 29; a value above 15
    // would lose its upper bits.
    for (int bit = 0; bit < 4; ++bit) pd.SetHeaderBit(194, 26 + bit, (c >> bit) & 1u);
  }
  LRESULT Count(INT id) { return SendMessageW(Item(id), CB_GETCOUNT, 0, 0); }
  // Collects the item data in list order, so comparing the result checks which entries are offered
  // and their order, but not their texts.
  std::vector<LONG> Data(INT id) {
    std::vector<LONG> v;
    for (LRESULT i = 0; i < Count(id); ++i)
      v.push_back(static_cast<LONG>(SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return v;
  }
  // Toggles rather than ticks: a second call takes the mark away again. BM_SETCHECK alters the
  // mark without notifying the parent, so the Click has to follow for the page to run its command,
  // and it has to come second so that the command finds the new mark.
  void Tick(INT id) {
    SendMessageW(Item(id), BM_SETCHECK, Checked(id) ? BST_UNCHECKED : BST_CHECKED, 0);
    Click(id);
  }
};

// Follows the option of check box 1711 through two changes of mode and two departures. While the
// page stays open the tick survives black and white, hidden and unchecked; what reaches the
// DEVMODE depends on the mode in which the page is left.
TEST(ImagingColourModeStates, BlackAndWhiteEmptiesTheColourListsAndColourBringsTheOptionBack) {
  StateWorld w;
  w.ModelClass(4);
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->IsColorCapable());
  EXPECT_TRUE(w.Enabled(kColorReproList));
  EXPECT_GT(w.Count(kColorReproList), 0);
  ASSERT_TRUE(w.Visible(kOption1711Check));
  w.Tick(kOption1711Check);
  ASSERT_TRUE(w.Checked(kOption1711Check));

  w.Click(kMonoButton);
  EXPECT_EQ(Mode(w), kBlackAndWhite);
  EXPECT_FALSE(w.Enabled(kColorReproList));
  EXPECT_EQ(w.Count(kColorReproList), 0) << "no colour reproduction in black and white";
  // Black and white does not empty this list as it does the reproduction list; it swaps the
  // contents, two entries with data 0 and 5 in place of the five offered in colour.
  EXPECT_EQ(w.Data(kColorSettingsList), (std::vector<LONG>{0, 5})) << "the grey adjustment";
  EXPECT_FALSE(w.Visible(kOption1711Check));
  EXPECT_FALSE(w.Checked(kOption1711Check));
  EXPECT_TRUE(w.Visible(kImageOption2Check));

  // Back in colour the option takes what was ticked, the lists are filled.
  w.Click(kColorButton);
  EXPECT_EQ(Mode(w), kFullColor);
  EXPECT_TRUE(w.Visible(kOption1711Check));
  EXPECT_TRUE(w.Checked(kOption1711Check));
  EXPECT_TRUE(w.Enabled(kColorReproList));
  EXPECT_GT(w.Count(kColorReproList), 0);
  EXPECT_EQ(w.Data(kColorSettingsList).size(), 5u);
  EXPECT_FALSE(w.Visible(kImageOption2Check));
  // The option is looked up in bit 4 of Color.wFlags after DeActivate, since leaving the page is
  // what writes the page's working state there.
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_TRUE(w.Main()->Color.wFlags & (1u << 4));

  // Left in black and white, the option is written off.
  ASSERT_TRUE(w.tab->Activate(0));
  w.Click(kMonoButton);
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_FALSE(w.Main()->Color.wFlags & (1u << 4));
}

// Bit 0 of dwColorCorrection clear means that colour correction is in use, and bits 1 to 3 hold
// its options. 0xE therefore opens at the correction index, and black and white must turn the low
// four bits into 1: reproduction in use, options gone.
TEST(ImagingColourModeStates, BlackAndWhiteReturnsFromColourCorrection) {
  StateWorld w;
  w.ModelClass(5);
  w.Main()->Color.dwColorCorrection = 0xE;  // correction with its options, no reproduction
  w.Main()->Color.dwMonitorSimulation = 1;
  w.Main()->wColorTableId = 21;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->ColorReproduction(), kColorCorrectionIndex);
  w.Click(kMonoButton);
  EXPECT_EQ(w.Main()->Color.dwColorCorrection & 0xFu, 1u);
  EXPECT_EQ(w.Main()->Color.dwMonitorSimulation & 1u, 0u);
  EXPECT_EQ(w.Main()->wColorTableId, 0) << "code 21 of model class 5 becomes 0";
  EXPECT_EQ(w.tab->ColorReproduction(), 0);
}

TEST(ImagingColourModeStates, ModesOneAndThreeHaveTheirOwnStates) {
  struct Row {
    const char* name;
    WORD mode;
    WORD wFlags428;
    DWORD modelClass;
    bool reproFilled, settingsEnabled, option1711Shown;
  };
  // The rows form two pairs that differ in one input. In mode 1 the model class decides whether
  // the reproduction list is filled (class 3) or empty (class 4). In mode 3, bit 6 of Color.wFlags
  // empties the reproduction list and disables the settings list, while check box 1711 stays
  // shown.
  const Row rows[] = {
      {"mode 1, class 4", 1, 0, 4, false, false, false},
      {"mode 1, class 3", 1, 0, 3, true, false, false},
      {"mode 3", 3, 0, 4, true, true, true},
      {"mode 3 with +428 bit 6", 3, 1u << 6, 4, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StateWorld w;
    w.ModelClass(r.modelClass);
    w.Main()->Color.wColorMode = r.mode;
    w.Main()->Color.wFlags = r.wFlags428;
    ASSERT_TRUE(w.Open());
    // Opening has to keep modes 1 and 3 as given; if the page replaced them by another mode, the
    // list states checked below would belong to that mode instead.
    EXPECT_EQ(Mode(w), r.mode);
    EXPECT_EQ(w.Count(kColorReproList) > 0, r.reproFilled);
    EXPECT_EQ(w.Enabled(kColorReproList), r.reproFilled);
    EXPECT_EQ(w.Enabled(kColorSettingsList), r.settingsEnabled);
    if (r.mode == 1) {
      EXPECT_EQ(w.Count(kColorSettingsList), 0);
    }
    EXPECT_EQ(w.Visible(kOption1711Check), r.option1711Shown);
  }
}

// Separates three results: whether the box is shown, whether it can be used, and whether bit 30 of
// dwFlags survives. The model decides the first. Where the box is disabled the bit must end up
// clear: with reproduction code 14 in auto colour, a set bit 30 goes in, and a shown, disabled and
// unchecked box comes out.
TEST(ImagingColourModeStates, WhenPrintGraysIsOffered) {
  struct Row {
    const char* name;
    WORD mode;
    bool grays, autoColourModel, tpdlOverprint;
    WORD reproCode;
    bool visible, enabled, bitAfter;
  };
  const Row rows[] = {
      {"full colour", kFullColor, false, true, false, 0, true, true, false},
      {"auto colour", kAutoColor, true, true, false, 0, true, true, true},
      {"black and white", kBlackAndWhite, true, true, false, 0, true, false, false},
      {"model without auto colour", kFullColor, true, false, false, 0, false, false, false},
      {"Pantone reproduction", kAutoColor, true, true, false, 14, true, false, false},
      {"overprinted TPDL job", kFullColor, false, true, true, 0, true, false, false},
      {"overprinted TPDL job printing grays", kAutoColor, true, true, true, 0, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StateWorld w;
    if (!r.autoColourModel) w.pd.SetHeaderBit(214, 12, false);
    w.Main()->Color.wColorMode = r.mode;
    w.Main()->wColorTableId = r.reproCode;
    if (r.grays) w.Main()->dwFlags |= 1u << 30;
    // An overprinted job takes all of these together: PDL id 3 in both places, wOverPrint 1,
    // raster bit 0 clear and TPDL option bit 2 set. The last two rows show that such a job blocks
    // print grays when it is off but leaves it usable when it is already on.
    if (r.tpdlOverprint) {
      w.pd.GetPrinterSetup()->bPdlId = 3;
      w.Main()->wPdlId = 3;
      w.Main()->wOverPrint = 1;
      w.pd.GetPrinterSetup()->dwRasterFlags &= ~1u;
      w.pd.GetPrinterSetup()->wTpdlOptions |= 1u << 2;
    }
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Visible(kPrintGraysCheck), r.visible);
    EXPECT_EQ(w.Enabled(kPrintGraysCheck), r.enabled);
    // The stored bit and the box are held to the same expectation, so neither can change without
    // the other.
    EXPECT_EQ((w.Main()->dwFlags & (1u << 30)) != 0, r.bitAfter);
    EXPECT_EQ(w.Checked(kPrintGraysCheck), r.bitAfter);
    // Leaving writes the working copy: a grays setting the rule took away
    // stays away.
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ((w.Main()->dwFlags & (1u << 30)) != 0, r.bitAfter);
  }
}

// The CMYK mode sits in bits 14 and 15 of Graphics.wFlags. Unlike the 1711 option it is not
// remembered across black and white: mode 2 goes in, 0 is left, and the refilled list stands at
// its first entry when colour returns.
TEST(ImagingColourModeStates, BlackAndWhiteClearsTheTpdlCmykMode) {
  StateWorld w;
  w.pd.SetHeaderBit(214, 5, true);  // CMYK processing mode
  w.pd.GetPrinterSetup()->bPdlId = 3;
  w.Main()->wPdlId = 3;
  // Replaces just the two mode bits and keeps the lower fourteen: the old value is masked with
  // 0x3FFF and 0x8000 (2 shifted by 14) is added.
  w.Main()->Graphics.wFlags = static_cast<WORD>((w.Main()->Graphics.wFlags & ~0xC000u) | (2u << 14));
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Count(kCmykList), 3);
  EXPECT_TRUE(w.Enabled(kCmykList));
  w.Click(kMonoButton);
  EXPECT_EQ((w.Main()->Graphics.wFlags >> 14) & 3u, 0u);
  EXPECT_EQ(w.Count(kCmykList), 0);
  EXPECT_FALSE(w.Enabled(kCmykList));
  w.Click(kColorButton);
  EXPECT_EQ(w.Count(kCmykList), 3);
  EXPECT_TRUE(w.Enabled(kCmykList));
  EXPECT_EQ(SendMessageW(w.Item(kCmykList), CB_GETCURSEL, 0, 0), 0);
}

TEST(ImagingColourModeStates, AMonochromePageHasNoColourModeButtons) {
  // The base settings still ask for full colour, so the checked black-and-white button below shows
  // that the model overrides the mode in the DEVMODE.
  StateWorld w("ZV-M2130.xml");
  ASSERT_TRUE(w.Open());
  ASSERT_FALSE(w.tab->IsColorCapable());
  for (INT id : {kColorButton, kMonoButton, kAutoColorButton}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(w.Visible(id));
  }
  EXPECT_TRUE(w.Checked(kMonoButton)) << "the hidden button still says black and white";
  EXPECT_TRUE(w.Visible(kColorSettingsList));
}

}  // namespace

// ---- The picture buttons ---------------------------------------------------------------

namespace {

using namespace imaging;
using namespace imgtest;

// Paints the page and answers the picture drawn into each control.
std::map<INT, UINT> PaintedPictures(World& w) {
  // The log is cleared first so that it holds this one paint. UpdateWindow has the invalidated
  // page painted before it returns, so the log can be read straight afterwards without pumping
  // messages.
  zv::ui::ClearPictureDrawLog();
  InvalidateRect(w.Page(), nullptr, TRUE);
  UpdateWindow(w.Page());
  std::map<INT, UINT> drawn;
  // Notes of other windows and pictures that were not drawn are skipped. If a control is drawn
  // more than once, the last picture wins, which is the one left on the screen.
  for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
    if (n.hWnd == w.Page() && n.bDrawn) drawn[n.nCtrlId] = n.nPictureId;
  return drawn;
}

// The message position inside a control, as a mouse message there leaves it.
// (0: away from the page.)
void PointAt(World& w, INT id) {
  RECT r{};
  GetWindowRect(id ? w.Item(id) : w.Page(), &r);
  // GetWindowRect answers in screen coordinates, which is what SetCursorPos takes, so nothing is
  // converted. A control from 100 to 140 across gets the cursor at 120.
  if (id) SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  else SetCursorPos(r.right + 50, r.bottom + 50);
  // Moving the cursor does not by itself change the position GetMessagePos reports; that belongs
  // to the last message retrieved. WM_NULL does nothing when handled, but retrieving it brings the
  // new position in.
  PostMessageW(w.Page(), WM_NULL, 0, 0);
  zv::ui::PumpUntilIdle();
}

TEST(ImagingPictureButtons, EachPictureByModeLockAndMouse) {
  struct Row {
    const char* name;
    WORD mode;
    bool lock, readOnly, dualModel;
    INT hover;
    std::map<INT, UINT> expected;  // control -> picture
    bool colourButtonEnabled;
  };
  // Read across the rows for one control to see the rule. The full-colour picture is 50732 when
  // its mode is chosen, 50730 when it is not, and 50731 when the mouse is over it in another mode.
  // Under the lock the mouse no longer gives 50731 but 50427. The maps name just the controls of
  // interest; other drawn pictures are not checked.
  const Row rows[] = {
      {"full colour", kFullColor, false, false, false, 0,
       {{kColorModeArea, 50431}, {kPicColor, 50732}, {kPicMono, 50724}, {kPicAutoColor, 60062}}, true},
      {"black and white, the mouse over full colour", kBlackAndWhite, false, false, false, kPicColor,
       {{kPicColor, 50731}, {kPicMono, 50728}, {kPicAutoColor, 60062}}, true},
      {"auto colour, the mouse over it", kAutoColor, false, false, false, kPicAutoColor,
       {{kPicColor, 50730}, {kPicMono, 50724}, {kPicAutoColor, 60066}}, true},
      {"the black-and-white lock", kBlackAndWhite, true, false, false, kPicColor,
       {{kPicColor, 50427}, {kPicMono, 50726}, {kPicAutoColor, 60061}}, false},
      {"read-only", kFullColor, false, true, false, 0,
       {{kColorModeArea, 50433}, {kPicColor, 50426}, {kPicMono, 50725}}, false},
      {"dual colour", kDualColor, false, false, true, 0, {{kPicDualColor, 61414}, {kPicColor, 50730}}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StateWorld w;
    if (r.dualModel) w.pd.SetHeaderBit(214, 29, true);
    w.Main()->Color.wColorMode = r.mode;
    if (r.lock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
    // Read-only takes both settings. Without write permission but with bPageMode 1 the colour-mode
    // buttons stay usable, as the disable-set test at the end shows.
    if (r.readOnly) {
      w.pd.bWrite = false;
      w.manager.bPageMode = 0;
    }
    ASSERT_TRUE(w.Open());
    // The controls exist once the page is open, and the picture under the mouse is chosen while
    // painting, so the cursor is placed between Open and the paint.
    PointAt(w, r.hover);
    const std::map<INT, UINT> drawn = PaintedPictures(w);
    for (const auto& [id, picture] : r.expected) {
      SCOPED_TRACE(id);
      ASSERT_TRUE(drawn.count(id));
      EXPECT_EQ(drawn.at(id), picture);
    }
    EXPECT_EQ(w.Enabled(kColorButton), r.colourButtonEnabled) << "the paired button follows its picture";
    EXPECT_EQ(w.tab->PictureEnabled(0), r.colourButtonEnabled);
  }
}

TEST(ImagingPictureButtons, AMonochromePageDrawsOnlyBlackAndWhite) {
  StateWorld w("ZV-M2130.xml");
  ASSERT_TRUE(w.Open());
  PointAt(w, 0);
  const std::map<INT, UINT> drawn = PaintedPictures(w);
  EXPECT_EQ(drawn.count(kPicColor), 0u);
  EXPECT_EQ(drawn.count(kPicAutoColor), 0u);
  ASSERT_TRUE(drawn.count(kPicMono));
  // The same picture as for a chosen black and white on a colour model, although the base settings
  // ask for full colour.
  EXPECT_EQ(drawn.at(kPicMono), 50728u);
}

}  // namespace

// ---- List 1077's availability, the overprint box, the closing rule and the disable sets ----

namespace {

using namespace imaging;
using namespace imgtest;

// A command of a control that has no handler: only what closes every
// command runs.
void PlainCommand(World& w) { w.Click(kColorModeTitle); }

// The PDL id is kept in the printer setup and in the DEVMODE part, and the tests change both
// together so that the two agree when the page opens.
void Tpdl(StateWorld& w) {
  w.pd.GetPrinterSetup()->bPdlId = 3;
  w.Main()->wPdlId = 3;
}

// The list is put into a known state just before a command, so the outcome shows what the command
// did. Rows with different states before and after prove a change; rows with equal states prove
// restraint, such as the read-only page, where an enabled list must not be disabled.
TEST(ImagingColourSettingsListState, AfterEveryCommand) {
  struct Row {
    const char* name;
    std::function<void(StateWorld&)> setUp;
    bool enabledBefore;  // what the test leaves list 1077 at before the command
    bool enabledAfter;
    LRESULT countAfter;  // -1: not looked at
  };
  // Several rows capture this lambda by reference, so it has to be declared ahead of the table and
  // live as long as it.
  auto overprintModel = [](StateWorld& w) { w.pd.SetHeaderBit(214, 21, true); };
  const Row rows[] = {
      {"the ID-tracking lock", [](StateWorld& w) { w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18; }, true,
       false, -1},
      {"model class 1", [](StateWorld& w) { w.ModelClass(1); }, true, false, -1},
      {"PDF", [](StateWorld& w) { w.pd.GetPrinterSetup()->bPdlId = 7; }, true, false, -1},
      {"an overprint model, the page editable", overprintModel, false, true, 5},
      {"an overprint model printing overprinted",
       [&](StateWorld& w) {
         overprintModel(w);
         w.Main()->wOverPrint = 1;
       },
       false, false, -1},
      {"a model without the overprint rule leaves the list", [](StateWorld&) {}, false, false, -1},
      {"dual colour empties the list",
       [&](StateWorld& w) {
         overprintModel(w);
         w.pd.SetHeaderBit(214, 29, true);
         w.Main()->Color.wColorMode = kDualColor;
       },
       true, false, 0},
      {"read-only page",
       [&](StateWorld& w) {
         overprintModel(w);
         w.pd.bWrite = false;
         w.manager.bPageMode = 0;
       },
       true, true, -1},
      {"Pantone reproduction chosen on the TPDL",
       [&](StateWorld& w) {
         overprintModel(w);
         Tpdl(w);
         w.pd.SetHeaderBit(210, 21, true);
         w.pd.PutValue("PantoneSupport", DWORD{1});
         w.Main()->wColorTableId = 14;
       },
       false, false, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StateWorld w;
    // Class 4 comes before the row's own set-up so that a row can override it, as the model class
    // 1 row does.
    w.ModelClass(4);
    r.setUp(w);
    ASSERT_TRUE(w.Open());
    // This has to come after Open, since opening the page sets the list's state itself and would
    // hide the starting point the row asks for.
    EnableWindow(w.Item(kColorSettingsList), r.enabledBefore ? TRUE : FALSE);
    PlainCommand(w);
    EXPECT_EQ(w.Enabled(kColorSettingsList), r.enabledAfter);
    if (r.countAfter >= 0) {
      EXPECT_EQ(w.Count(kColorSettingsList), r.countAfter);
    }
  }
}

TEST(ImagingColourSettingsListState, TheIdTrackingLockHoldsTheImagingDefaults) {
  StateWorld w;
  w.pd.SetHeaderBit(210, 21, true);
  w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
  ASSERT_TRUE(w.Open());
  // The controls are enabled and the two values spoiled after the page has opened, so the command
  // alone can account for everything found disabled or back at 0 below.
  for (INT id : {kColorReproList, kQualityList, kLeanPrintSettings, kLeanPrintLevelList, kColorSettingsList}) {
    SCOPED_TRACE(id);
    EnableWindow(w.Item(id), TRUE);
  }
  w.Main()->sMonoBrightness = 7;
  w.Main()->ColorAdj.nCustomId = 2;
  PlainCommand(w);
  for (INT id : {kColorReproList, kQualityList, kLeanPrintSettings, kLeanPrintLevelList, kColorSettingsList}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(w.Enabled(id));
  }
  EXPECT_FALSE(w.tab->CustomQualityAllowed());
  EXPECT_EQ(w.Main()->sMonoBrightness, 0) << "the defaults of the imaging settings";
  EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 0);
}

// Sets up everything the overprint box needs to be shown and enabled, but leaves the job not
// overprinted. A test then sets wOverPrint or takes one condition away, which shows the effect of
// that condition alone.
struct OverprintWorld : StateWorld {
  OverprintWorld() {
    pd.SetHeaderBit(214, 21, true);  // overprint on the TPDL
    pd.SetHeaderBit(214, 5, true);   // the CMYK processing mode
    Tpdl(*this);
    pd.GetPrinterSetup()->wTpdlOptions |= 1u << 2;
    pd.GetPrinterSetup()->dwRasterFlags &= ~1u;
  }
};

// The box is disabled and unchecked when a condition fails, even with wOverPrint 1, and the colour
// lists then behave as if nothing were overprinted. In raster mode, for example, the reproduction
// and CMYK lists stay filled. Black and white is different: it empties those two for its own
// reasons.
TEST(ImagingOverprintState, ByPdlModeGraysPosterAndTheSetup) {
  struct Row {
    const char* name;
    std::function<void(OverprintWorld&)> setUp;
    bool boxShown, boxEnabled, boxChecked;
    bool reproFilled, settingsEnabled, graysEnabled, cmykFilled;
  };
  const Row rows[] = {
      {"PCL XL has no overprint", [](OverprintWorld& w) { w.pd.GetPrinterSetup()->bPdlId = 0; w.Main()->wPdlId = 0; },
       false, false, false, true, true, true, false},
      {"not overprinted", [](OverprintWorld&) {}, true, true, false, true, true, true, true},
      {"overprinted: the colour tuner is off", [](OverprintWorld& w) { w.Main()->wOverPrint = 1; }, true, true, true,
       false, false, false, false},
      {"overprinted in black and white",
       [](OverprintWorld& w) {
         w.Main()->wOverPrint = 1;
         w.Main()->Color.wColorMode = kBlackAndWhite;
       },
       true, false, false, false, true, false, false},
      {"overprinted while printing grays",
       [](OverprintWorld& w) {
         w.Main()->wOverPrint = 1;
         w.Main()->Color.wColorMode = kAutoColor;
         w.Main()->dwFlags |= 1u << 30;
       },
       true, false, false, true, true, true, true},
      {"overprinted in raster mode", [](OverprintWorld& w) {
         w.Main()->wOverPrint = 1;
         w.pd.GetPrinterSetup()->dwRasterFlags |= 1u;
       },
       true, false, false, true, true, true, true},
      {"overprinted without the TPDL option", [](OverprintWorld& w) {
         w.Main()->wOverPrint = 1;
         w.pd.GetPrinterSetup()->wTpdlOptions &= static_cast<WORD>(~(1u << 2));
       },
       true, false, false, true, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    OverprintWorld w;
    r.setUp(w);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Visible(kOverprintCheck), r.boxShown);
    EXPECT_EQ(w.Enabled(kOverprintCheck), r.boxEnabled);
    EXPECT_EQ(w.Checked(kOverprintCheck), r.boxChecked);
    EXPECT_EQ(w.Count(kColorReproList) > 0, r.reproFilled);
    EXPECT_EQ(w.Enabled(kColorReproList), r.reproFilled && Mode(w) != kBlackAndWhite);
    EXPECT_EQ(w.Enabled(kColorSettingsList), r.settingsEnabled);
    // Overprinting disables the settings list but does not empty it, in contrast to the
    // reproduction and CMYK lists.
    EXPECT_GT(w.Count(kColorSettingsList), 0);
    EXPECT_EQ(w.Enabled(kPrintGraysCheck), r.graysEnabled && Mode(w) != kBlackAndWhite);
    if (w.pd.GetPrinterSetup()->bPdlId == 3) {
      EXPECT_EQ(w.Count(kCmykList) > 0, r.cmykFilled);
      EXPECT_EQ(w.Enabled(kCmykList), r.cmykFilled);
    }
  }
  // A poster overprints nothing either (set while the page is shown: the
  // poster's own page rules decide when it may be chosen).
  SCOPED_TRACE("overprinted poster");
  OverprintWorld w;
  w.Main()->wOverPrint = 1;
  w.Main()->Color.wColorMode = kBlackAndWhite;
  ASSERT_TRUE(w.Open());
  w.Main()->dwFlags |= 1u << 28;
  // The poster bit was set behind the page's back, so a real change of mode is used to make the
  // page work out its states again. Opening in black and white is what makes this click a change.
  // With wOverPrint 1 and no poster, full colour would leave the box checked and the lists empty.
  w.Click(kColorButton);
  EXPECT_FALSE(w.Enabled(kOverprintCheck));
  EXPECT_FALSE(w.Checked(kOverprintCheck));
  EXPECT_GT(w.Count(kColorReproList), 0);
  EXPECT_TRUE(w.Enabled(kColorReproList));
  EXPECT_TRUE(w.Enabled(kColorSettingsList));
  EXPECT_EQ(w.Count(kCmykList), 3);
  EXPECT_TRUE(w.Enabled(kCmykList));
}

TEST(ImagingOverprintState, TheBoxEmptiesAndRefillsTheColourLists) {
  OverprintWorld w;
  w.Main()->wColorTableId = 0;
  // With bit 0 clear the reproduction is the correction index whatever wColorTableId says. Ticking
  // the box sets the bit, and code 0 then gives reproduction 0.
  w.Main()->Color.dwColorCorrection = 0;  // colour correction: reproduction index 6
  ASSERT_TRUE(w.Open());
  ASSERT_EQ(w.tab->ColorReproduction(), kColorCorrectionIndex);
  ASSERT_TRUE(w.Enabled(kOverprintCheck));
  w.Tick(kOverprintCheck);
  EXPECT_EQ(w.Main()->wOverPrint, 1);
  EXPECT_TRUE(w.Checked(kOverprintCheck));
  EXPECT_EQ(w.Count(kColorReproList), 0);
  EXPECT_FALSE(w.Enabled(kColorSettingsList));
  EXPECT_FALSE(w.Enabled(kPrintGraysCheck));
  EXPECT_EQ(w.Count(kCmykList), 0);
  EXPECT_EQ(w.tab->ColorReproduction(), 0) << "the colour correction gives way to the first reproduction";
  EXPECT_EQ(w.Main()->Color.dwColorCorrection & 1u, 1u);

  w.Tick(kOverprintCheck);
  EXPECT_EQ(w.Main()->wOverPrint, 0);
  EXPECT_FALSE(w.Checked(kOverprintCheck));
  EXPECT_GT(w.Count(kColorReproList), 0);
  EXPECT_TRUE(w.Enabled(kColorReproList));
  EXPECT_TRUE(w.Enabled(kColorSettingsList));
  EXPECT_TRUE(w.Enabled(kPrintGraysCheck));
  EXPECT_EQ(w.Count(kCmykList), 3);

  // Printing grays takes the box away; without grays it comes back.
  w.Tick(kOverprintCheck);
  w.Tick(kPrintGraysCheck);
  EXPECT_FALSE(w.Enabled(kOverprintCheck));
  w.Tick(kPrintGraysCheck);
  EXPECT_TRUE(w.Enabled(kOverprintCheck));
  // Nobody ticked the box again: the choice made before print grays was remembered while the box
  // was disabled, and leaving the page stores it as wOverPrint 1.
  EXPECT_TRUE(w.Checked(kOverprintCheck));
  EXPECT_EQ(w.Count(kColorReproList), 0) << "overprinted again";
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->wOverPrint, 1);
  w.Snapshot("overprinted-tpdl");
}

TEST(ImagingDisableSets, ByPdlClassAndEditRight) {
  struct Row {
    const char* name;
    BYTE pdl;
    bool write;
    BYTE pageMode;
    std::vector<INT> disabled;
    std::vector<INT> enabled;
  };
  // The last two rows differ in bPageMode alone: with 1 the colour-mode buttons stay usable, with
  // 0 the black-and-white button is disabled too. The two PDL rows are not subsets of each other:
  // class 4 disables text as black and keeps the font button, PDF does the reverse.
  const Row rows[] = {
      {"PDL class 4", 4, true, 1,
       {kColorModeTitle, kQualityList, kLeanPrintSettings, kGraphicsButton, kCmykList, kDefaultButton,
        kTextAsBlackCheck, kImageOption2Check, kColorReproList, kColorSettingsList},
       {kColorButton, kMonoButton, kFontButton}},
      {"PDF", 7, true, 1,
       {kQualityList, kGraphicsButton, kCmykList, kFontButton, kOption1710Check, kColorReproList, kColorSettingsList},
       {kColorButton, kMonoButton, kTextAsBlackCheck}},
      {"no write permission, page state", 0, false, 1,
       {kQualityList, kGraphicsButton, kFontButton, kTextAsBlackCheck, kPrintGraysCheck, kGlossCheck, kTrappingList,
        kColorReproList, kLeanPrintOff, kLeanPrintOn, kDefaultButton},
       {kColorButton, kAutoColorButton}},
      {"read-only", 0, false, 0,
       {kQualityList, kGraphicsButton, kFontButton, kTextAsBlackCheck, kPrintGraysCheck, kGlossCheck, kTrappingList,
        kColorReproList, kColorSettingsList, kMonoButton, kLeanPrintOff, kLeanPrintOn},
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StateWorld w;
    w.pd.SetHeaderBit(210, 22, true);  // trapping
    w.pd.GetPrinterSetup()->bPdlId = r.pdl;
    w.Main()->wPdlId = r.pdl;
    w.pd.bWrite = r.write;
    w.manager.bPageMode = r.pageMode;
    ASSERT_TRUE(w.Open());
    for (INT id : r.disabled) {
      SCOPED_TRACE(id);
      // Makes sure the control is there, so that the disabled state checked next is that of a real
      // control.
      ASSERT_NE(w.Item(id), nullptr);
      EXPECT_FALSE(w.Enabled(id));
    }
    for (INT id : r.enabled) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(w.Enabled(id));
    }
    // For PDF these two lists are emptied as well as disabled.
    if (r.pdl == 7) {
      EXPECT_EQ(w.Count(kQualityList), 0);
      EXPECT_EQ(w.Count(kColorReproList), 0);
    }
    if (r.pdl == 4) w.Snapshot("pdl-class-4");
    if (!r.write && r.pageMode == 0) w.Snapshot("read-only-disable-set");
  }
}

}  // namespace
