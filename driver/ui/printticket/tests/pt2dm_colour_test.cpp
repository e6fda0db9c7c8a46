// The output-colour and resolution readers.
#include <gtest/gtest.h>

#include <string>

#include "pt2dm_rig.h"

using namespace ptrig;

namespace {

// Runs one reader directly on a small ticket, without the full walk, so a result comes from that
// reader alone.
class ColourTest : public ReaderRig {
 protected:
  // The mode is the low three bits; other bits of the same word must not enter the comparison.
  WORD Mode() { return Main()->Color.wColorMode & 0x7; }
  // The text in more follows the feature as a sibling, where the colour mode parameter belongs,
  // while inOption goes inside the option, where the bit depths are.
  HRESULT Colour(const std::string& option, const std::string& more = "", const std::string& inOption = "") {
    return LoadRun(&IZvPT2DM::ReadOutputColor, "psk:PageOutputColor",
                   Feature("psk:PageOutputColor", option, inOption) + more);
  }
};

TEST_F(ColourTest, MonochromeIsForcedByModelOrSetup) {
  // Three separate causes force monochrome: a model without header 190 bit 0, header 198 bit 22
  // together with setup bit 10, or the administrator bit while the lock is not released. Header
  // 198 bit 22 alone does nothing.
  struct Case {
    const char* what;
    bool colourModel, h198bit22, setupBit10, adminBit7;
    BYTE lockReleased;
    bool forced;
  } const cases[] = {
      {"monochrome model", false, false, false, false, 0, true},
      {"header and setup", true, true, true, false, 0, true},
      {"header alone", true, true, false, false, 0, false},
      {"administrator", true, false, false, true, 0, true},
      {"administrator, lock released", true, false, false, true, 1, false},
      {"colour model", true, false, false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Header and setup bits go in before Build and the DEVMODE fields after it, since Build
    // prepares the block that Main returns.
    Reset();
    if (c.colourModel) HeadBit(190, 0);
    if (c.h198bit22) HeadBit(198, 22);
    if (c.setupBit10) pd.setup.dwOptionFlags |= 1u << 10;
    if (c.adminBit7) pd.setup.sAdminFlags.dwFlags |= 1u << 7;
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->bColorLockReleased = c.lockReleased;
    Main()->Color.wColorMode = 0;
    Main()->Color.wFlags = 0;
    Main()->Color.dwColorCorrection = 0x8;
    // A colour option with a colour mode: only an unforced model reads it.
    ASSERT_EQ(Colour("psk:Color", Param("ns0000:PageOutputColorMode", "QuickCMY")), S_OK);
    // Forced, the colour request still returns S_OK but ends as mode 2 with flag 0x40 set and
    // colour correction 1. Unforced, QuickCMY gives mode 1, the flag stays clear and the
    // correction keeps its 8.
    EXPECT_EQ(Mode(), c.forced ? 2 : 1);
    EXPECT_EQ(Main()->Color.wFlags & 0x40, c.forced ? 0x40 : 0);
    EXPECT_EQ(Main()->Color.dwColorCorrection, c.forced ? 0x1u : 0x8u);
  }
}

TEST_F(ColourTest, ColourModeParameter) {
  HeadBit(190, 0);
  // Auto normally gives mode 0, but 4 when the grey toner condition holds, and it leaves an
  // existing mode 5 alone. A mode parameter clears 0x40 from the flags, Custom clears 0x4000 as
  // well, and without a parameter both mode and flags stay.
  struct Case {
    const char* value;  // null: no parameter
    WORD modeBefore;
    bool greyToner;  // +16 bit 30 set, +648 bit 0 clear
    WORD mode;
    WORD flags;  // +428 after, from 0x4040
  } const cases[] = {
      {"QuickCMY", 0, false, 1, 0x4000}, {"Custom", 0, false, 3, 0x0000}, {"Auto", 1, false, 0, 0x4000},
      {"Auto", 1, true, 4, 0x4000},      {"Auto", 5, false, 5, 0x4000},   {nullptr, 3, false, 3, 0x4040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "none");
    // One build serves all cases, because the header is the same throughout and each field the
    // reader depends on is set again below.
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    // 0x10 lies outside the three mode bits. It must still be there afterwards, so the reader may
    // not assign the whole word.
    Main()->Color.wColorMode = static_cast<WORD>(0x10 | c.modeBefore);
    Main()->Color.wFlags = 0x4040;
    // Grey toner needs bit 30 here and bit 0 of the graphics flags clear. The latter holds in all
    // cases, so bit 30 alone decides.
    Main()->dwFlags = c.greyToner ? (1u << 30) : 0;
    Main()->Graphics.wFlags = 0;
    ASSERT_EQ(Colour("psk:Color", c.value ? Param("ns0000:PageOutputColorMode", c.value) : ""), S_OK);
    EXPECT_EQ(Main()->Color.wColorMode, 0x10 | c.mode);
    EXPECT_EQ(Main()->Color.wFlags, c.flags);
  }
}

TEST_F(ColourTest, MonochromeOptionOnAColourModel) {
  HeadBit(190, 0);
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->Color.wColorMode = 1;
  Main()->Color.dwMonitorSimulation = 1;
  ASSERT_EQ(Colour("psk:Monochrome", Param("ns0000:PageOutputColorMode", "QuickCMY")), S_OK);
  // The option wins over the QuickCMY parameter beside it, which would otherwise give mode 1.
  // Monitor simulation is switched off with it, since it applies to colour.
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(Main()->Color.wFlags & 0x40, 0x40);
  EXPECT_EQ(Main()->Color.dwMonitorSimulation, 0u);
}

TEST_F(ColourTest, BitDepthsOfTheOption) {
  HeadBit(190, 0);
  ASSERT_NO_FATAL_FAILURE(Build());
  Dm()->dmBitsPerPel = 1;
  Main()->Color.wFlags = 0;
  ASSERT_EQ(Colour("psk:Color", "", Scored("psk:DriverBitsPerPixel", "24.9") + Scored("psk:DeviceBitsPerPixel", "4")),
            S_OK);
  // The fraction is dropped, not rounded: 24.9 gives 24.
  EXPECT_EQ(Dm()->dmBitsPerPel, 24u);
  EXPECT_EQ(Main()->Color.wFlags, 0x1010);
  // Values outside the field are not read.
  for (const char* v : {"1e20", "-1", "-1e20", "nan"}) {
    SCOPED_TRACE(v);
    Dm()->dmBitsPerPel = 8;
    Main()->Color.wFlags = 0;
    // Converting a floating-point value to an integer type that cannot hold it, nan included, is
    // undefined in C++, so the range has to be checked before the cast. The starting 8 must
    // remain.
    ASSERT_EQ(Colour("psk:Color", "", Scored("psk:DriverBitsPerPixel", v) + Scored("psk:DeviceBitsPerPixel", "8")),
              S_OK);
    EXPECT_EQ(Dm()->dmBitsPerPel, 8u);
    EXPECT_EQ(Main()->Color.wFlags, 0);
  }
}

// ---- Resolution -----------------------------------------------------------------

class ResolutionTest : public ColourTest {
 protected:
  // Has to run after Reset and before the build. The four words stand in mode order, so mode 0 has
  // id 11, mode 1 id 12, mode 2 id 13 and mode 3 id 14.
  void Model() {
    // Quality ids of 1200, 600 fast, 600 and 300 dpi.
    Head<WORD>(40, 11);
    Head<WORD>(42, 12);
    Head<WORD>(44, 13);
    Head<WORD>(46, 14);
  }
  // An empty x or y leaves that element out altogether, which is how the missing ResolutionX case
  // is made.
  HRESULT Resolution(const std::string& option, const std::string& x, const std::string& y = "") {
    std::string scored;
    if (!x.empty()) scored += Scored("psk:ResolutionX", x);
    if (!y.empty()) scored += Scored("psk:ResolutionY", y);
    return LoadRun(&IZvPT2DM::ReadResolution, "psk:PageResolution", Feature("psk:PageResolution", option, scored));
  }
};

TEST_F(ResolutionTest, ResolutionsGiveModeQualityAndFastBit) {
  // The number decides the resolution, not the option name: Resolution300 with 600 prints at 600.
  // The name affects the fast bit, and the bit chooses between the two 600 dpi modes.
  // Resolution1200Fast in class 0 sets it, giving mode 1 and id 12; in class 2 the bit stays 0,
  // giving mode 2 and id 13. The same name under psk does not set it.
  struct Case {
    const char* option;
    const char* x;
    WORD qualityClass;
    DWORD fastBefore;
    SHORT quality;
    DWORD fast, mode;
    WORD qualityId;
  } const cases[] = {
      {"ns0000:Resolution1200", "720", 0, 1, 720, 0, 1, 12},  // no mode of its own: mode and id stay
      {"ns0000:Resolution1200", "1200", 0, 0, 1200, 0, 0, 11},
      {"ns0000:Resolution1200Fast", "600", 0, 0, 600, 1, 1, 12},
      {"ns0000:Resolution1200Fast", "600", 2, 0, 600, 0, 2, 13},  // class 2 keeps the bit
      {"ns0000:Resolution1200Fast", "600", 5, 1, 600, 1, 1, 12},
      {"ns0000:Resolution1200Fine", "600", 0, 1, 600, 0, 2, 13},
      {"ns0000:Resolution600_4db", "600", 0, 1, 600, 0, 2, 13},
      {"ns0000:Resolution600", "600", 0, 1, 600, 0, 2, 13},
      {"ns0000:Resolution300", "600", 0, 1, 600, 0, 2, 13},
      {"ns0000:Other", "600", 0, 1, 600, 1, 1, 12},
      {"psk:Resolution1200Fast", "600", 0, 0, 600, 0, 2, 13},
      {"ns0000:Resolution300", "300", 0, 1, 300, 0, 3, 14},
      {"ns0000:Resolution300", "", 0, 0, 300, 0, 3, 14},  // no ResolutionX: 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.x << " class " << c.qualityClass);
    Reset();
    Model();
    Head<WORD>(308, c.qualityClass);
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->dwResolutionFlags = c.fastBefore;
    // Mode 1 and id 12 are put in first so that the 720 row, which has no mode, can show both left
    // untouched.
    Main()->dwResolutionIdx = 1;
    Main()->wQualityIdx = 12;
    ASSERT_EQ(Resolution(c.option, c.x), S_OK);
    EXPECT_EQ(Dm()->dmPrintQuality, c.quality);
    EXPECT_EQ(Main()->dwResolution, static_cast<DWORD>(c.quality));
    EXPECT_EQ(Main()->dwResolutionFlags & 1, c.fast);
    EXPECT_EQ(Main()->dwResolutionIdx, c.mode);
    EXPECT_EQ(Main()->wQualityIdx, c.qualityId);
  }
}

TEST_F(ResolutionTest, Resolution1200SetsTheFastBitOnTwoModels) {
  // Class and family must match as a pair: 2 with 91 or 3 with 79. The crossed pairs leave the bit
  // clear, so testing each number on its own would be wrong.
  struct Case {
    DWORD cls;
    WORD family;
    DWORD fast;
  } const cases[] = {{2, 91, 1}, {3, 79, 1}, {2, 79, 0}, {3, 91, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family);
    Reset();
    Model();
    Head<WORD>(308, 3);
    ClassWideFamily(c.cls, c.family);
    ASSERT_EQ(Resolution("ns0000:Resolution1200", "600"), S_OK);
    EXPECT_EQ(Main()->dwResolutionFlags & 1, c.fast);
  }
}

TEST_F(ResolutionTest, Resolution300KeepsTheCustomResolution) {
  Model();
  AddQuality(0, 2, 0, 1, 2, 3);
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->dwQualityMode = 2;
  ASSERT_EQ(Resolution("ns0000:Resolution300", "300", "300"), S_OK);
  EXPECT_EQ(Main()->dwResolutionIdx, 3u);
  // Besides selecting mode 3, the reader records the number itself as the custom resolution, and
  // the separate Y value goes to dmYResolution.
  EXPECT_EQ(Main()->dwCustomResolution, 300u);
  EXPECT_EQ(Main()->wQualityIdx, 14);
  EXPECT_EQ(Dm()->dmYResolution, 300);
  EXPECT_EQ(Main()->dwQualityMode, 3);
  EXPECT_EQ(Main()->bCustomFast1200, 0);
}

TEST_F(ResolutionTest, QualityModeFromThePdlRecord) {
  // The record's presets are 5, 2, 2, 7 and the wanted mode is 2. A current preset that matches is
  // kept; from 0 or 77 the first match, preset 1, is taken. Quality mode 3 stays although its
  // entry is 7, because it means custom. Without a record the result is -1.
  struct Case {
    const char* what;
    bool record;
    WORD slots;
    bool restrict;  // header 194 bit 31 and 202 bit 15
    LONG before, after;
  } const cases[] = {
      {"no record", false, 0, false, 1, -1},
      {"current matches", true, 0, false, 1, 1},
      {"first matching", true, 0, false, 0, 1},
      {"outside 0 to 3", true, 0, false, 77, 1},
      {"custom kept", true, 0, false, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Model();
    // Two records: PDL 1 first, then the setup's PDL 0 (13 looks for 0).
    if (c.record) {
      // Holds nothing but nines, so taking this record instead of the PDL 0 one would find no
      // preset for mode 2.
      AddQuality(1, 0, 9, 9, 9, 9);
      AddQuality(0, c.slots, 5, 2, 2, 7);
    }
    pd.setup.bPdlId = 13;
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->dwQualityMode = c.before;
    ASSERT_EQ(Resolution("ns0000:Resolution600", "600"), S_OK);  // mode 2
    EXPECT_EQ(Main()->dwQualityMode, c.after);
  }
}

TEST_F(ResolutionTest, CustomQualityModeOnlyWhereAllowed) {
  for (bool restricted : {false, true}) {
    SCOPED_TRACE(restricted);
    Reset();
    Model();
    // With all presets at 5, mode 2 finds no match and custom mode 3 is the fallback. It takes 600
    // as the custom resolution, unless both header bits are set; then the quality mode stays 0.
    AddQuality(0, 1, 5, 5, 5, 5);  // no preset has the mode's id; one slot
    if (restricted) {
      HeadBit(194, 31);
      HeadBit(202, 15);
    }
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->dwQualityMode = 0;
    Main()->dwResolutionFlags = 1;
    ASSERT_EQ(Resolution("ns0000:Resolution600", "600"), S_OK);
    EXPECT_EQ(Main()->dwQualityMode, restricted ? 0 : 3);
    if (!restricted) {
      EXPECT_EQ(Main()->dwCustomResolution, 600u);
      EXPECT_EQ(Main()->bCustomFast1200, 0);
    }
  }
}

TEST_F(ResolutionTest, QualityCodesOfTheDevmode) {
  Model();
  HeadBit(198, 21);
  // dmPrintQuality holds either a positive dpi number or a negative DMRES code, and -4 is
  // DMRES_HIGH.
  Head<WORD>(32, 13);  // the 600 dpi id stands for -4
  ASSERT_EQ(Resolution("ns0000:Resolution600", "600"), S_OK);
  EXPECT_EQ(Dm()->dmPrintQuality, -4);
}

TEST_F(ResolutionTest, FixedImagingSettingsAndUnreadableResolutions) {
  Model();
  pd.setup.sAdminFlags.dwFlags |= 1u << 18;
  ASSERT_NO_FATAL_FAILURE(Build());
  Dm()->dmPrintQuality = 600;
  // Fixed settings are not an error: the reader returns S_OK and leaves the 600 in place.
  ASSERT_EQ(Resolution("ns0000:Resolution1200", "1200"), S_OK);
  EXPECT_EQ(Dm()->dmPrintQuality, 600);

  // Cleared without a new build, so the reader has to look at the setup flags on each call.
  pd.setup.sAdminFlags.dwFlags = 0;
  // 40000 is a valid number but does not fit the 16-bit dmPrintQuality, where it would wrap to
  // -25536. A negative input such as -600 must not pass either, as negative values there are
  // quality codes.
  for (const char* x : {"1e20", "-1e20", "nan", "40000", "-600"}) {
    SCOPED_TRACE(x);
    Main()->dwResolution = 600;
    ASSERT_EQ(Resolution("ns0000:Resolution1200", x), S_OK);
    EXPECT_EQ(Dm()->dmPrintQuality, 600);
    EXPECT_EQ(Main()->dwResolution, 600u);
  }
}

}  // namespace
