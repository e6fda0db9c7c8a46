// The Imaging page's Default button: enabled while the page's settings
// differ from the printer's default settings, the confirmation, the full
// restore and the restore under the imaging settings lock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "imaging_test_world.h"
#include "platform/msgbox.h"

namespace {

using namespace imaging;
using namespace imgtest;

// A world whose printer's default settings are the document's own at the
// start (the page then shows the defaults).
struct DefaultsWorld : World {
  // Writes the starting settings before the snapshot, so document and defaults begin equal. A test
  // then makes a difference by changing Main() or DefaultMain(). With false no snapshot is taken.
  explicit DefaultsWorld(bool bDefaults = true) {
    Main()->Color.wColorMode = kFullColor;
    Main()->Color.wFlags = 0;
    Main()->Trapping.wLevel = 0;
    if (bDefaults) TakeDefaults();
  }
  // Copies the public DEVMODEW and the driver's private data behind it; dmSize alone would leave
  // out pdMain. Later changes to the document do not reach the copy.
  void TakeDefaults() {
    const DEVMODEW* d = Dev();
    const BYTE* b = reinterpret_cast<const BYTE*>(d);
    pd.defaultDevMode.assign(b, b + d->dmSize + d->dmDriverExtra);
  }
  // Points into the snapshot's own buffer, so writing through it changes the printer's defaults.
  // It needs a snapshot, and the pointer must not be kept across another TakeDefaults, which may
  // move the buffer.
  PDMAIN* DefaultMain() {
    return reinterpret_cast<PDMAIN*>(
        pd.FindPrivateBlockInW(reinterpret_cast<DEVMODEW*>(pd.defaultDevMode.data()), 1, 0));
  }
  // Clears the earlier records first, so that Shown() afterwards holds only the box of this press.
  // The answer has to be scripted before the click, because the click is what brings up the
  // confirmation.
  void PressDefault(int answer) {
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({answer});
    Click(kDefaultButton);
  }
};

// The button is enabled by any change, even one that is taken back, and is compared with the
// defaults again only when the page is entered. A confirmed restore disables it; a cancelled one
// changes nothing.
TEST(ImagingDefaults, TheButtonFollowsTheComparisonAndRestores) {
  DefaultsWorld w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Visible(kDefaultButton));
  EXPECT_FALSE(w.Enabled(kDefaultButton)) << "the defaults are shown";
  w.Click(kGlossCheck);
  ASSERT_TRUE(w.tab->Gloss());
  EXPECT_TRUE(w.Enabled(kDefaultButton));
  w.Click(kGlossCheck);
  EXPECT_TRUE(w.Enabled(kDefaultButton)) << "only the comparison on activation disables it again";
  ASSERT_TRUE(w.tab->DeActivate(0));
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_FALSE(w.Enabled(kDefaultButton));
  // A change, then Default answered with Cancel: nothing is restored.
  w.Click(kMonoButton);
  ASSERT_EQ(w.Main()->Color.wColorMode & 7u, kBlackAndWhite);
  EXPECT_TRUE(w.Enabled(kDefaultButton));
  w.PressDefault(IDCANCEL);
  const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(zv::Utf16ToUtf8(shown[0].text), "Restore the default settings of this page?");
  EXPECT_EQ(zv::Utf16ToUtf8(shown[0].caption), "Default");
  EXPECT_EQ(w.Main()->Color.wColorMode & 7u, kBlackAndWhite);
  // OK restores the colour mode and disables the button.
  w.PressDefault(IDOK);
  EXPECT_EQ(w.Main()->Color.wColorMode & 7u, kFullColor);
  EXPECT_TRUE(w.Checked(kColorButton));
  EXPECT_FALSE(w.Enabled(kDefaultButton));
  w.Snapshot("defaults-restored");
}

// With nothing to compare against, the settings count as the same as the defaults, so a change
// does not enable the button.
TEST(ImagingDefaults, WithoutDefaultSettingsTheButtonStaysDisabled) {
  DefaultsWorld w(false);
  ASSERT_TRUE(w.Open());
  w.Click(kMonoButton);
  EXPECT_FALSE(w.Enabled(kDefaultButton));
  EXPECT_TRUE(w.tab->IsSameAsDefault());
}

// Each change is made directly in the data of an open page, and the comparison must see it without
// a new activation.
TEST(ImagingDefaults, WhatCountsAsADifference) {
  struct Case {
    const char* what;
    void (*change)(DefaultsWorld&);
    bool same;
  };
  const Case cases[] = {
      {"a float that is not a number, the same bits in the default",
       [](DefaultsWorld& w) {
         w.Main()->ColorAdj.fSaturation = std::numeric_limits<FLOAT>::quiet_NaN();
         // Copies the very same NaN into the default. A NaN never equals itself, so the two sides
         // still count as different, which shows that floats are compared by value and not by
         // their bytes.
         w.DefaultMain()->ColorAdj.fSaturation = w.Main()->ColorAdj.fSaturation;
       },
       false},
      {"trapping", [](DefaultsWorld& w) { w.Main()->Trapping.wLevel = 2; }, false},
      {"the colour mode", [](DefaultsWorld& w) { w.Main()->Color.wColorMode = kBlackAndWhite; }, false},
      {"the colour mode under the black-and-white lock",
       [](DefaultsWorld& w) {
         w.Main()->Color.wColorMode = kBlackAndWhite;
         // With the lock in force the document cannot choose its colour mode, so a different mode
         // is not counted.
         w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
       },
       true},
      {"the LeanPrint level under the LeanPrint policy",
       [](DefaultsWorld& w) {
         w.Main()->LeanPrint.bLevel = 2;
         w.Main()->Vqpm.dwPolicyFlags |= 1u << 5;
         // The policy bit is set on both sides, so that the level is the only thing that differs.
         w.DefaultMain()->Vqpm.dwPolicyFlags |= 1u << 5;
       },
       true},
  };
  for (const Case& c : cases) {
    DefaultsWorld w;
    ASSERT_TRUE(w.Open()) << c.what;
    // Makes sure the page starts out equal, so that the result below comes from the change alone.
    ASSERT_TRUE(w.tab->IsSameAsDefault()) << c.what;
    c.change(w);
    EXPECT_EQ(w.tab->IsSameAsDefault(), c.same) << c.what;
  }
}

TEST(ImagingDefaults, TheRestoreWritesTheDefaultsBytes) {
  DefaultsWorld w;
  // Auto colour is put into the defaults of a model that does not offer it, so the restore has to
  // turn it into a mode the model has.
  w.DefaultMain()->Color.wColorMode = kAutoColor;
  w.DefaultMain()->Trapping.wLevel = 1;
  w.pd.SetHeaderBit(214, 12, false);  // no auto colour on this model
  // The NaN makes the document differ from its defaults and lets the test check that a restore
  // removes it.
  w.Main()->ColorAdj.fContrast = std::numeric_limits<FLOAT>::quiet_NaN();
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.Enabled(kDefaultButton));
  w.PressDefault(IDOK);
  // The values then follow the restored colour-list selection (none): no
  // NaN survives a restore.
  EXPECT_FALSE(std::isnan(w.Main()->ColorAdj.fContrast));
  EXPECT_FLOAT_EQ(w.Main()->ColorAdj.fContrast, 0.0f);
  EXPECT_EQ(w.Main()->Color.wColorMode & 7u, kFullColor) << "auto colour becomes full colour without auto colour";
  EXPECT_EQ(w.Main()->Trapping.wLevel, 1);
}

TEST(ImagingDefaults, UnderTheSettingsLockOnlyTheOpenFieldsEnableTheButton) {
  struct Case {
    const char* what;
    void (*change)(PDMAIN&);
    bool enabled;
  };
  const Case cases[] = {
      {"overprint is held by the lock", [](PDMAIN& m) { m.wOverPrint = 1; }, false},
      {"trapping is open", [](PDMAIN& m) { m.Trapping.wLevel = 2; }, true},
      {"the colour mode is open", [](PDMAIN& m) { m.Color.wColorMode = kBlackAndWhite; }, true},
  };
  for (const Case& c : cases) {
    DefaultsWorld w;
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
    // Changed before Open, because the state of the button is worked out as the page is entered.
    c.change(*w.Main());
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.Enabled(kDefaultButton), c.enabled) << c.what;
  }
}

// Trapping and overprint both differ from their defaults, but under the lock the same press
// restores trapping to 3 and leaves overprint at 0.
TEST(ImagingDefaults, TheSettingsLockRestoresOnlyWhatItLeavesOpen) {
  DefaultsWorld w;
  w.DefaultMain()->Trapping.wLevel = 3;
  w.DefaultMain()->wOverPrint = 1;
  w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
  ASSERT_TRUE(w.Open());
  // Written after the page has opened, so the restore starts from values known to differ from the
  // defaults 3 and 1.
  w.Main()->Trapping.wLevel = 0;
  w.Main()->wOverPrint = 0;
  w.PressDefault(IDOK);
  EXPECT_EQ(w.Main()->Trapping.wLevel, 3) << "trapping is restored";
  EXPECT_EQ(w.Main()->wOverPrint, 0) << "overprint is left to the lock";
}

// A restored colour mode gives way to black and white where the policy or
// the black-and-white lock asks for it, with and without the settings lock.
TEST(ImagingDefaults, TheRestoreKeepsTheForcedBlackAndWhite) {
  enum Force { kNone, kPolicy, kBlackAndWhiteLock, kLockReleased };
  struct Case {
    const char* what;
    Force force;
    WORD wWant;
  };
  const Case cases[] = {
      {"nothing forces it", kNone, kFullColor},
      {"the black-only policy", kPolicy, kBlackAndWhite},
      {"the black-and-white lock", kBlackAndWhiteLock, kBlackAndWhite},
      {"the lock released by its password", kLockReleased, kFullColor},
  };
  for (bool bSettingsLock : {false, true}) {
    for (const Case& c : cases) {
      DefaultsWorld w;
      // A trapping level that differs from the document's proves that the restore ran, even where
      // the colour mode ends as it began.
      w.DefaultMain()->Trapping.wLevel = 2;
      if (bSettingsLock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
      // The released case sets the lock bit as well, so only bColorLockReleased separates it from
      // the locked one.
      if (c.force == kBlackAndWhiteLock || c.force == kLockReleased)
        w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
      ASSERT_TRUE(w.Open()) << c.what;
      // Set after the page was entered, as the policy of the job would be.
      w.Main()->bColorLockReleased = c.force == kLockReleased ? 1 : 0;
      if (c.force == kPolicy) w.Main()->Vqpm.dwPolicyFlags |= 1u << 1;
      // Entering the page under the lock may already have changed the mode. Setting full colour
      // again means that a black-and-white result comes from the restore itself.
      w.Main()->Color.wColorMode = kFullColor;
      w.PressDefault(IDOK);
      EXPECT_EQ(w.Main()->Trapping.wLevel, 2) << c.what << (bSettingsLock ? ", settings lock" : "");
      EXPECT_EQ(w.Main()->Color.wColorMode & 7u, c.wWant) << c.what << (bSettingsLock ? ", settings lock" : "");
    }
  }
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

// Both restores load the option check boxes from the restored pdMain; on
// model class 2 with duplex on gloss goes off whatever the default holds.
TEST(ImagingDefaults, BothRestoresLoadTheOptionCheckBoxes) {
  struct Case {
    const char* what;
    bool bClass2Duplex;
    bool bSettingsLock;
    bool bGlossWanted;
  };
  const Case cases[] = {
      {"full restore", false, false, true},
      {"full restore, model class 2 with duplex", true, false, false},
      {"locked restore", false, true, true},
      {"locked restore, model class 2 with duplex", true, true, false},
  };
  for (const Case& c : cases) {
    DefaultsWorld w;
    // The model prints gloss and the +952 option.
    w.pd.SetHeaderBit(210, 14, false);
    w.pd.SetHeaderBit(210, 30, true);
    if (c.bClass2Duplex) {
      // Sets a four-bit field to the model class: only bit 27, the second of bits 26 to 29, is on,
      // which gives 2.
      for (int bit = 26; bit <= 29; ++bit) w.pd.SetHeaderBit(194, bit, bit == 27);
      // Set in the document after the snapshot was taken, so it is not copied into the defaults.
      w.Main()->Duplex.wFlags |= 1u;
    }
    w.DefaultMain()->Color.wFlags = static_cast<WORD>((1u << 5) | (1u << 13));
    w.DefaultMain()->bHalfSpeed = 1;
    // Adds its bit to what the default already holds, so the other graphics flags still match the
    // document.
    w.DefaultMain()->Graphics.wFlags = static_cast<WORD>(w.DefaultMain()->Graphics.wFlags | 1u);
    if (c.bSettingsLock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
    ASSERT_TRUE(w.Open()) << c.what;
    // The box has to be off before the press, or finding it checked afterwards would prove nothing
    // about the restore.
    ASSERT_FALSE(w.Checked(kHalfSpeedCheck)) << c.what;
    w.PressDefault(IDOK);
    EXPECT_EQ(w.Main()->bHalfSpeed, 1) << c.what;
    EXPECT_TRUE(w.Checked(kHalfSpeedCheck)) << c.what;
    EXPECT_TRUE(w.Checked(kTextAsBlackCheck)) << c.what;
    // Gloss is checked in three places that must agree: the check box, the page's own state and
    // bit 5 of the colour flags in pdMain. The default asks for gloss in every case, so for class
    // 2 with duplex the restore has to turn it off in all three.
    EXPECT_EQ(w.Checked(kGlossCheck), c.bGlossWanted) << c.what;
    EXPECT_EQ(w.tab->Gloss(), c.bGlossWanted) << c.what;
    EXPECT_EQ((w.Main()->Color.wFlags & (1u << 5)) != 0, c.bGlossWanted) << c.what;
  }
}

}  // namespace
