// The Basic page's colour mode, LeanPrint and colour-combination controls:
// the radio checked for each colour mode, the colour lock, the LeanPrint
// level chosen when LeanPrint is switched on, the label texts and the
// controls a model offers.
#include <functional>

#include "basic_page_helpers.h"

namespace {

using basictab::Model;
using basictab::World;
using namespace basictab;
using namespace basic;

TEST(BasicColour, RadioOfEachColourMode) {
  struct Case {
    const char* what;
    bool bColorDevice;
    bool bMonoLock;  // setup +16 bit 7
    WORD wMode;
    WORD wExpected;
    INT nChecked;
  };
  const Case cases[] = {
      {"colour", true, false, 0, 0, kColorRadio},
      {"monochrome", true, false, 2, 2, kMonoRadio},
      {"mode 4", true, false, 4, 4, kColorMode4Radio},
      {"colour combination", true, false, 5, 5, kColorCombinationRadio},
      {"mode 3 on a colour device", true, false, 3, 3, kColorRadio},
      {"mode 3 on a device without colour", false, false, 3, 2, kMonoRadio},
      {"mode 6 under the black-and-white lock", true, true, 6, 2, kMonoRadio},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderBit(190, 0, c.bColorDevice);
    if (c.bMonoLock) w.pd.setup.sAdminFlags.dwFlags |= 1u << 7;
    ASSERT_TRUE(w.Open()) << c.what;
    SetColorMode(*w.Main(), c.wMode);
    w.tab->UpdateColorModeRadios();
    EXPECT_EQ(GetColorMode(*w.Main()), c.wExpected) << c.what;
    for (INT id : {kColorRadio, kMonoRadio, kColorMode4Radio, kColorCombinationRadio})
      EXPECT_EQ(w.Checked(id), id == c.nChecked) << c.what << ": " << id;
  }
}

// Monochrome resets the colour options once +412 bit 3 asks for it.
TEST(BasicColour, MonochromeResetsTheColourOptions) {
  World w;
  ASSERT_TRUE(w.Open());
  SetColorMode(*w.Main(), 2);
  w.Main()->Color.dwColorCorrection = 0x0000000Eu | 0x100u;
  w.Main()->Color.dwMonitorSimulation = 1;
  w.tab->UpdateColorModeRadios();
  EXPECT_EQ(w.Main()->Color.dwColorCorrection, 0x101u);
  EXPECT_EQ(w.Main()->Color.dwMonitorSimulation, 0u);
}

TEST(BasicColour, ColourChoiceLocks) {
  struct Case {
    const char* what;
    std::function<void(World&)> before;
    BYTE bReleased;  // pdMain +1000
    bool bLocked;
  };
  const Case cases[] = {
      {"no lock", [](World&) {}, 0, false},
      {"restricted model and setup", [](World& w) {
         w.pd.SetHeaderBit(198, 22, true);
         w.pd.setup.dwOptionFlags |= 1u << 10;
       }, 0, true},
      {"policy forces monochrome", [](World& w) { w.Main()->Vqpm.dwPolicyFlags |= 1u << 1; }, 0, true},
      // The page reads the +16 bit alone; the settings interface would also
      // ask for the lock word's bit.
      {"black-and-white lock without the lock word's bit", [](World& w) {
         w.pd.setup.sAdminFlags.dwFlags |= 1u << 7;
       }, 0, true},
      {"black-and-white lock, colour released", [](World& w) { w.pd.setup.sAdminFlags.dwFlags |= 1u << 7; }, 1, true},
      {"lock word bit 0 on a sheet without defaults", [](World& w) {
         w.pd.setup.sAdminFlags3.dwFlags |= 1u;
         w.manager.bPageMode = 0;
       }, 0, true},
      {"lock word bit 0 on a sheet with defaults", [](World& w) { w.pd.setup.sAdminFlags3.dwFlags |= 1u; }, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    c.before(w);
    ASSERT_TRUE(w.Open()) << c.what;
    SetColorMode(*w.Main(), 0);
    w.Main()->bColorLockReleased = c.bReleased;
    w.tab->UpdateColorModeAvailability();
    EXPECT_EQ(w.Enabled(kColorRadio), !c.bLocked) << c.what;
    EXPECT_EQ(w.Enabled(kMonoRadio), !c.bLocked) << c.what;
    const WORD wExpected = (c.bLocked && c.bReleased == 0) ? 2 : 0;
    EXPECT_EQ(GetColorMode(*w.Main()), wExpected) << c.what;
  }
}

// A model without colour shows neither the colour radio nor the colour
// pictures and their label, whatever locks the choice; the monochrome radio
// stays offered.
TEST(BasicColour, ColourControlsByModel) {
  struct Case {
    const char* what;
    Model model;
    bool bPolicyLock;  // pdMain +1816 bit 1
    bool bColour;      // colour controls shown
    bool bMonoEnabled;
  };
  const Case cases[] = {
      {"colour model", Model::kDemo, false, true, true},
      {"monochrome model", Model::kMono, false, false, true},
      {"monochrome model, choice locked", Model::kMono, true, false, false},
  };
  for (const Case& c : cases) {
    World w(c.model);
    ASSERT_TRUE(w.Open()) << c.what;
    if (c.bPolicyLock) w.Main()->Vqpm.dwPolicyFlags |= 1u << 1;
    w.tab->UpdateColorModeAvailability();
    EXPECT_EQ(w.Visible(kColorRadio), c.bColour) << c.what;
    EXPECT_EQ(w.Enabled(kColorRadio), c.bColour) << c.what;
    for (INT id : {kColorPicRadio, kMonoPicRadio, kColorModeLabel})
      EXPECT_EQ(w.Visible(id), c.bColour) << c.what << ": " << id;
    EXPECT_TRUE(w.Visible(kMonoRadio)) << c.what;
    EXPECT_EQ(w.Enabled(kMonoRadio), c.bMonoEnabled) << c.what;
  }
}

TEST(BasicColour, LeanPrintLevelWhenSwitchedOn) {
  struct Case {
    const char* what;
    bool bRule15;      // model header +202 bit 15
    WORD wSelector;    // model header +296
    bool bRule22;      // model header +202 bit 22
    BYTE bActivated;   // level at activation (LeanPrint on when not 0)
    WORD wLast;        // pdMain +1004
    BYTE bExpected;
    WORD wLastAfter;
  };
  const Case cases[] = {
      {"selector, no last level", false, 1, false, 2, 0, 3, 3},
      {"selector, last level 2", false, 1, false, 5, 2, 2, 2},
      {"level rule 15", true, 1, true, 4, 7, 1, 7},
      {"level rule 22: the level at activation", false, 0, true, 4, 0, 4, 0},
      {"LeanPrint off", false, 1, false, 0, 2, 0, 2},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderBit(202, 15, c.bRule15);
    w.pd.SetHeaderBit(202, 22, c.bRule22);
    w.pd.SetHeaderWord(296, c.wSelector);
    // The level of the custom quality (+540 3, +550): the Imaging page,
    // told of the DEVMODE when the collection is made, writes the quality
    // and its level back.
    w.Main()->dwQualityMode = 3;
    w.Main()->LeanPrint.bLevel = c.bActivated;
    SetLeanPrintLevel(*w.Main(), c.bActivated);
    ASSERT_TRUE(w.Open()) << c.what;
    // Off at activation: a level that appears later is not chosen.
    SetLeanPrintLevel(*w.Main(), c.bActivated ? 0 : 6);
    w.Main()->wLeanPrintRestoreLevel = c.wLast;
    w.tab->ApplyLeanPrintLevel();
    const BYTE bLevel = GetLeanPrintLevel(*w.Main());
    EXPECT_EQ(w.Main()->LeanPrint.bLevel, bLevel) << c.what << ": +550";
    if (bLevel != c.bExpected) {
      // Only the LeanPrint rule of the printer's settings may have taken
      // the chosen level back.
      EXPECT_EQ(bLevel, 0) << c.what;
      SetLeanPrintLevel(*w.Main(), c.bExpected);
      EXPECT_TRUE(w.tab->IsLeanPrintRestricted(&w.pd, w.Main())) << c.what << ": level " << int(c.bExpected);
    }
    EXPECT_EQ(w.Main()->wLeanPrintRestoreLevel, c.wLastAfter) << c.what;
  }
}

TEST(BasicColour, ModeLabelAndPictureRadios) {
  struct Case {
    const char* what;
    bool bCombination;  // model header +214 bit 29
    BYTE bPdl;
    WORD wMode;
    WORD wExpected;
    UINT uLabel;
    INT nChecked;
  };
  const Case cases[] = {
      {"colour", false, 0, 0, 0, 148, kColorPicRadio},
      {"monochrome", false, 0, 2, 2, 563, kMonoPicRadio},
      {"mode 4", false, 0, 4, 4, 9049, kColorMode4Radio},
      {"colour combination", true, 0, 5, 5, 9137, kColorCombinationRadio},
      {"colour combination on a model without it", false, 0, 5, 0, 148, kColorPicRadio},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderBit(214, 29, c.bCombination);
    w.pd.setup.bPdlId = c.bPdl;
    ASSERT_TRUE(w.Open()) << c.what;
    SetColorMode(*w.Main(), c.wMode);
    w.tab->UpdateColorModePictures();
    EXPECT_EQ(GetColorMode(*w.Main()), c.wExpected) << c.what;
    EXPECT_EQ(w.Text(kColorModeLabel), WithoutMnemonic(StringOf(w.pd, c.uLabel))) << c.what;
    for (INT id : {kColorPicRadio, kMonoPicRadio, kColorMode4Radio, kColorCombinationRadio})
      EXPECT_EQ(w.Checked(id), id == c.nChecked) << c.what << ": " << id;
  }
}

// PDL class 11 hides the colour-combination radio with its picture.
TEST(BasicColour, ColourCombinationHiddenUnderPdlClass11) {
  for (BYTE bPdl : {BYTE{0}, BYTE{11}}) {
    World w;
    w.pd.SetHeaderBit(214, 29, true);
    w.pd.setup.bPdlId = bPdl;
    ASSERT_TRUE(w.Open());
    w.tab->UpdateColorModePictures();
    EXPECT_EQ(w.Visible(kColorCombinationRadio), bPdl != 11) << int(bPdl);
    if (bPdl == 11) {
      EXPECT_FALSE(w.Visible(kPicColorCombination));
      EXPECT_FALSE(w.Enabled(kColorCombinationRadio));
    }
  }
}

TEST(BasicColour, ColourCombinationIndex) {
  struct Case {
    WORD wMode;
    DWORD dwType;
    INT nExpected;
  };
  const Case cases[] = {{5, 1, 2}, {5, 2, 1}, {5, 3, 3}, {5, 4, 0}, {5, 5, 4},
                        {5, 6, 5}, {5, 0, -1}, {5, 7, -1}, {0, 4, -1}};
  World w;
  ASSERT_TRUE(w.Open());
  for (const Case& c : cases) {
    SetColorMode(*w.Main(), c.wMode);
    EXPECT_EQ(w.tab->GetColorCombinationIndex(c.dwType), c.nExpected) << c.wMode << "/" << c.dwType;
    w.Main()->dwDualColor = c.dwType;
    EXPECT_EQ(w.tab->GetCurrentColorCombinationIndex(), c.nExpected) << c.wMode << "/" << c.dwType;
  }
}

// Colour in use resets the colour adjustment, monochrome the brightness and
// contrast; the other values stay.
TEST(BasicColour, ColourAdjustmentReset) {
  for (WORD wMode : {WORD{0}, WORD{2}}) {
    World w;
    ASSERT_TRUE(w.Open());
    PDMAIN& m = *w.Main();
    SetColorMode(m, wMode);
    m.sMonoBrightness = 40;
    m.sMonoContrast = -30;
    m.ColorAdj.nHue = 90;
    m.ColorAdj.fLightness = 3.5f;
    m.ColorAdj.fBlue = -2.0f;
    m.ColorAdj.nCustomId = 2;
    w.tab->ResetColorAdjustment();
    const bool bPanel = w.tab->Panel() != nullptr;
    const bool bColour = bPanel && wMode == 0;
    const bool bMono = bPanel && wMode == 2;
    EXPECT_EQ(m.ColorAdj.nHue, bColour ? 0 : 90) << wMode;
    EXPECT_EQ(m.ColorAdj.fLightness, bColour ? 0.0f : 3.5f) << wMode;
    EXPECT_EQ(m.ColorAdj.fBlue, bColour ? 0.0f : -2.0f) << wMode;
    EXPECT_EQ(m.ColorAdj.nCustomId, bColour ? 0 : 2) << wMode;
    EXPECT_EQ(m.sMonoBrightness, bMono ? 0 : 40) << wMode;
    EXPECT_EQ(m.sMonoContrast, bMono ? 0 : -30) << wMode;
  }
}

// The monochrome model offers LeanPrint as two pictures with a label; the
// colour model hides them.
TEST(BasicColour, LeanPrintPicturesByModel) {
  for (Model model : {Model::kDemo, Model::kMono}) {
    World w(model);
    const bool bMono = model == Model::kMono;
    ASSERT_TRUE(w.Open()) << bMono;
    w.tab->UpdateLeanPrintPictures();
    for (INT id : {kLeanPrintOffRadio, kLeanPrintOnRadio, kLeanPrintLabel})
      EXPECT_EQ(w.Visible(id), bMono) << bMono << ": " << id;
    if (bMono) {
      EXPECT_TRUE(w.Checked(kLeanPrintOffRadio) != w.Checked(kLeanPrintOnRadio)) << bMono;
      const UINT uLabel = w.Checked(kLeanPrintOnRadio) ? 561 : 562;
      EXPECT_EQ(w.Text(kLeanPrintLabel), StringOf(w.pd, uLabel)) << bMono;
      for (INT id : {kColorPicRadio, kMonoPicRadio, kColorModeLabel}) EXPECT_FALSE(w.Visible(id)) << id;
    }
  }
}

}  // namespace

namespace {

// Colour mode chosen on the page and OK'd leaves +408 as the settings
// interface's SetColorMode leaves it, and GetColorMode reads it back; a mode
// the interface set shows on the page after activation.
TEST(BasicColour, ColourModeRoundTrip) {
  struct Case {
    const char* what;
    INT nClick;
    INT nMode;
  };
  const Case cases[] = {{"monochrome", kMonoRadio, 2}, {"colour", kColorRadio, 0}};
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    SetColorMode(*w.Main(), c.nMode == 2 ? 0 : 2);
    ASSERT_TRUE(w.Ok()) << c.what;
    ASSERT_TRUE(w.tab->Activate(0)) << c.what;
    Setter s(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
    w.Click(c.nClick);
    ASSERT_TRUE(w.Ok()) << c.what;
    ASSERT_TRUE(s.dc.SetColorMode(c.nMode, 0)) << c.what;
    EXPECT_EQ(GetColorMode(*w.Main()), GetColorMode(*s.Main())) << c.what << ": pdMain+408 bits 0-2";
    // The settings interface reads the page's DEVMODE back.
    Setter r(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
    INT nMode = -1, nOptions = 0;
    ASSERT_TRUE(r.dc.GetColorMode(&nMode, &nOptions)) << c.what;
    EXPECT_EQ(nMode, c.nMode) << c.what;
  }
  // Set through the interface, shown on the page.
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Ok());
  {
    CDriverControl dc;
    DriverControlTestAccess::SetDevMode(dc, w.Dev());
    PRINTER_SETUP setup = *w.pd.GetPrinterSetup();
    DriverControlTestAccess::SetSetup(dc, &setup);
    auto* pModel = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(w.pd.model);
    ASSERT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc, pModel);
    ASSERT_TRUE(dc.SetColorMode(2, 0));
    DriverControlTestAccess::SetDevMode(dc, nullptr);
  }
  ASSERT_TRUE(w.tab->Activate(0));
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(w.Checked(kMonoRadio) || w.Checked(kMonoPicRadio));
  EXPECT_FALSE(w.Checked(kColorRadio) || w.Checked(kColorPicRadio));
}

}  // namespace
