// Print quality with its presets, greyscale, TrueType handling, image
// options, halftone screens and thin lines of the settings object (features
// 40 to 49).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;
using accessortest::ModelSpec;
using accessortest::QualitySpec;
namespace mh = model_header;

// Its address goes straight to SetPrintQuality and GetPrintQuality, so field order and size are
// the contract with them.
struct QualityRecord {
  INT nMode;
  INT nResolution;
  INT nSmoothing;  // one byte used
  INT nLevel;
};
static_assert(sizeof(QualityRecord) == 16);

// Bits for the model spec's header words: the tests put bit 21 into h198 and bits 15 and 22 into
// h202.
constexpr DWORD kBit15 = 1u << 15, kBit21 = 1u << 21, kBit22 = 1u << 22;

class QualitySettings : public AccessorFixture {
 protected:
  // Unnamed fields go in as 0, so the preset tests pass a mode alone. The setter's own result is
  // returned, which lets a test expect a refusal as well as a success.
  BOOL Set(INT mode, INT resolution = 0, INT smoothing = 0, INT level = 0) {
    QualityRecord r{mode, resolution, smoothing, level};
    return dc_.SetPrintQuality(&r);
  }
  // Each field starts at -7, so one the getter leaves alone shows up. The getter writes a single
  // byte of nSmoothing: after it stores 1 the INT reads 0xFFFFFF01, and the mask brings that back
  // to 1.
  QualityRecord Get() {
    QualityRecord r{-7, -7, -7, -7};
    EXPECT_TRUE(dc_.GetPrintQuality(&r));
    r.nSmoothing &= 0xFF;
    return r;
  }
  // Adds an active security-package block behind the poster block.
  void ActivateSecurityPackage() {
    // The offset takes for granted that the public DEVMODE, the main block and the poster block
    // lie one after the other in devMode_. A change to that layout in the fixture has to be
    // followed here.
    const size_t at = kDevModeWPublicSize + kMainBlockSize + kPosterBlockSize;
    PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdSecurityPackage, 0, kPrivateBlockVersion, 0, 204};
    std::memcpy(devMode_.data() + at, &h, sizeof(h));
    const DWORD on = 1;
    std::memcpy(devMode_.data() + at + 20, &on, sizeof(on));
  }
};

TEST_F(QualitySettings, PresetsFollowTheModelsQualityTypes) {
  // Presets 1 and 2 are both 600 dpi. What tells them apart is the fine bit, the quality index,
  // the resolution index and the economy level.
  struct Case {
    INT preset;
    DWORD dpi;
    DWORD fine;
    WORD qualityIdx;
    DWORD modeIdx;
    BYTE level;
  } cases[] = {{0, 1200, 0, 11, 0, 0}, {1, 600, 1, 12, 1, 0}, {2, 600, 0, 13, 2, 1}};
  // The presets run in turn on the same settings, so each must overwrite what the one before left.
  // Preset 2, for example, has to clear the fine bit that preset 1 set.
  for (const Case& c : cases) {
    ASSERT_TRUE(Set(c.preset)) << c.preset;
    ExpectRecorded("SetPrintQuality", 0);
    EXPECT_EQ(Main().dwQualityMode, c.preset);
    EXPECT_EQ(Main().dwResolution, c.dpi) << c.preset;
    EXPECT_EQ(Main().dwResolutionFlags & 1u, c.fine) << c.preset;
    EXPECT_EQ(Main().wQualityIdx, c.qualityIdx) << c.preset;
    EXPECT_EQ(Main().dwResolutionIdx, c.modeIdx) << c.preset;
    EXPECT_EQ(GetLeanPrintLevel(Main()), c.level) << c.preset;
    EXPECT_NE(Main().dwFlags & (1u << 4), 0u) << "quality flag";
    // A positive dmPrintQuality is a resolution in dpi and a negative one a DMRES class. This
    // model gets the dpi form, with both axes equal.
    EXPECT_EQ(Dev()->dmPrintQuality, static_cast<SHORT>(c.dpi));
    EXPECT_EQ(Dev()->dmYResolution, static_cast<SHORT>(c.dpi));
    const QualityRecord got = Get();
    EXPECT_EQ(got.nMode, c.preset);
    // The record carries the resolution as an index, not in dpi: preset 1 reads back 1, not 600.
    EXPECT_EQ(got.nResolution, static_cast<INT>(c.modeIdx));
  }
}

TEST_F(QualitySettings, DevModeQualityClasses) {
  ModelSpec spec;
  // With these header bits and the class indices below, the setter stores a DMRES class in
  // dmPrintQuality in place of the dpi.
  spec.h198 = kBit21;
  spec.h202 = kBit22;
  // The entries are compared with the preset's quality index, which is 11, 12 or 13 for presets 0,
  // 1 and 2. The 99 matches none of them.
  spec.classIdx[0] = 11;  // high = 1200 dpi
  spec.classIdx[1] = 99;
  spec.classIdx[2] = 13;  // low and draft both 600 dpi: draft wins
  spec.classIdx[3] = 13;
  UseModel(spec);
  ASSERT_TRUE(Set(0));
  EXPECT_EQ(Dev()->dmPrintQuality, DMRES_HIGH);
  EXPECT_EQ(Get().nResolution, 0) << "the resolution comes from pdMain, not the class";
  ASSERT_TRUE(Set(2));
  EXPECT_EQ(Dev()->dmPrintQuality, DMRES_DRAFT);
  QualityRecord got = Get();
  EXPECT_EQ(got.nResolution, 2);
  EXPECT_EQ(got.nSmoothing, 1);
  EXPECT_EQ(got.nLevel, 1);
  // Preset 1 has quality index 12, which is not among 11, 99, 13 and 13. DMRES_DRAFT is left over
  // from the Set(2) before, so this call has to come after it.
  ASSERT_TRUE(Set(1));
  EXPECT_EQ(Dev()->dmPrintQuality, DMRES_DRAFT) << "an index no class has keeps the former value";
}

TEST_F(QualitySettings, RestrictedSecurityPackageDropsEconomyOfPresetTwo) {
  // Preset 2 normally brings level 1 and the flag in bit 4. Both are dropped only where the header
  // flag and marker 1 meet: marker 4 with the flag, or marker 1 without it, keeps them.
  struct Case {
    const char* what;
    mdtest::FlagList flags;
    WORD marker;
    BYTE level;
    DWORD smoothing;
  } cases[] = {
      {"restricted record", {mh::kQualityRecordResolution}, 1, 0, 0},
      {"unrestricted record", {mh::kQualityRecordResolution}, 4, 1, 1u << 4},
      {"model without restriction", {}, 1, 1, 1u << 4},
  };
  // Done once before the loop, because the block lives in devMode_ while the cases vary the model
  // alone.
  ActivateSecurityPackage();
  for (const Case& c : cases) {
    ModelSpec spec;
    // Only header word 194 is taken from the flag list. Word 202 is the same for all three cases.
    spec.h194 = mdtest::WordOf(c.flags, 194);
    spec.h202 = kBit15;
    spec.qualities[0].wAt14 = c.marker;
    UseModel(spec);
    ASSERT_TRUE(Set(2)) << c.what;
    EXPECT_EQ(GetLeanPrintLevel(Main()), c.level) << c.what;
    EXPECT_EQ(Main().dwFlags & (1u << 4), c.smoothing) << c.what;
  }
}

TEST_F(QualitySettings, CustomEntryOfThePresetTable) {
  // PCL5c: the custom entry is 600 dpi, not fine, whatever pdMain's custom
  // fields hold.
  Main().wPdlId = 1;
  ModelSpec spec;
  spec.qualities[0].wPdl = 1;
  UseModel(spec);
  // These values must not survive. Choosing a preset also rewrites the custom entry, so Set(0)
  // turns 1200 and 1 into 600 and 0 although mode 0 is not the custom mode.
  Main().dwCustomResolution = 1200;
  Main().bCustomFast1200 = 1;
  ASSERT_TRUE(Set(0));
  EXPECT_EQ(Main().dwCustomResolution, 600u);
  EXPECT_EQ(Main().bCustomFast1200, 0);

  // A custom resolution of 1 reads as 600.
  Main().wPdlId = 0;
  UseModel(ModelSpec{});
  Main().dwCustomResolution = 1;
  ASSERT_TRUE(Set(0));
  EXPECT_EQ(Main().dwCustomResolution, 600u);

  // The administrator's security lock: 600 dpi, no quality flag or economy.
  setup_.sAdminFlags.dwFlags |= 1u << 18;
  // The three custom fields start at values the lock has to replace, so the zeros and the 600
  // below cannot be left over from earlier steps. The preset itself is still accepted.
  Main().dwCustomResolution = 1200;
  Main().bCustomSmoothing = 1;
  Main().LeanPrint.bLevel = 3;
  ASSERT_TRUE(Set(1));
  EXPECT_EQ(Main().dwCustomResolution, 600u);
  EXPECT_EQ(Main().bCustomSmoothing, 0);
  EXPECT_EQ(Main().LeanPrint.bLevel, 0);
}

TEST_F(QualitySettings, LockComesBeforeTheModeTest) {
  ModelSpec spec;
  // Bit n allows mode n. Mode 2 would need 0x4, which 0x3 lacks, so it is refused even without a
  // lock.
  spec.qualities[0].wModes = 0x3;  // modes 0 and 1
  UseModel(spec);
  // Mode 2 is now both locked and unsupported, and the recorded code tells which test ran first:
  // 103 for the lock, 135 for the mode.
  LockGroup(0x04);
  EXPECT_FALSE(Set(2));
  ExpectRecorded("SetPrintQuality", 103);
  // Both administrator words are cleared to lift the lock, which leaves the mode test as the one
  // that refuses.
  setup_.sAdminFlags.dwFlags = 0;
  setup_.sAdminFlags3.dwFlags = 0;
  EXPECT_FALSE(Set(2));
  ExpectRecorded("SetPrintQuality", 135);
  EXPECT_FALSE(Set(7));
  ExpectRecorded("SetPrintQuality", 135);
  EXPECT_TRUE(Set(1));
}

TEST_F(QualitySettings, CustomQualityAndEconomyLevels) {
  // Storing and reading follow different rules. Level 4 or 5 is stored as given for the
  // several-levels flag alone or with wLeanPrintLevels 1, and otherwise becomes 1. On reading, a
  // model with the several-levels flag gives the stored level and one without it gives 3 for a
  // nonzero level, so a stored 5 reads as 3.
  struct Case {
    const char* what;
    mdtest::FlagList flags;
    WORD wLeanPrintLevels;
    INT level;
    BYTE stored;
    INT read;
  } cases[] = {
      {"multi-level", {mh::kSeveralLeanPrintLevels}, 0, 4, 4, 4},
      {"single-level", {mh::kQualityRecordLift}, 0, 4, 1, 3},
      {"single and multi", {mh::kQualityRecordLift, mh::kSeveralLeanPrintLevels}, 0, 4, 1, 1},
      {"neither", {}, 0, 5, 1, 3},
      {"levels as given", {}, 1, 5, 5, 3},
      {"level 0", {mh::kSeveralLeanPrintLevels}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ModelSpec spec;
    spec.h202 = mdtest::WordOf(c.flags, 202);
    spec.wLeanPrintLevels = c.wLeanPrintLevels;
    UseModel(spec);
    // Mode 3 is the custom mode and resolution index 1 stands for 600 dpi fine, which is why the
    // checks below expect 600 with bCustomFast1200 set.
    ASSERT_TRUE(Set(3, 1, 1, c.level)) << c.what;
    ExpectRecorded("SetPrintQuality", 0, c.what);
    EXPECT_EQ(Main().LeanPrint.bLevel, c.stored) << c.what;
    // The level goes to two places, the current one and the one to restore. A change to the setter
    // must keep them equal.
    EXPECT_EQ(Main().wLeanPrintRestoreLevel, c.stored) << c.what;
    EXPECT_EQ(GetLeanPrintLevel(Main()), c.stored) << c.what;
    EXPECT_EQ(Main().dwCustomResolution, 600u);
    EXPECT_EQ(Main().bCustomFast1200, 1);
    const QualityRecord got = Get();
    EXPECT_EQ(got.nMode, 3) << c.what;
    EXPECT_EQ(got.nResolution, 1) << c.what;
    EXPECT_EQ(got.nSmoothing, 1) << c.what;
    EXPECT_EQ(got.nLevel, c.read) << c.what;
  }
}

TEST_F(QualitySettings, CustomQualityRefusals) {
  ModelSpec spec;
  spec.h202 = kBit22;
  // Index 1 is left out on purpose, for the 135 refusal further down.
  spec.qualities[0].resolutions = {0, 2};
  spec.qualities[0].wAt14 = 2;
  UseModel(spec);
  // Values outside the ranges are turned away before anything is recorded: resolution 4 and -1,
  // and level 6, one above the highest level used in these tests.
  for (auto [res, level] : {std::pair{4, 0}, std::pair{0, 6}, std::pair{-1, 0}}) {
    Mark();
    EXPECT_FALSE(Set(3, res, 0, level));
    ExpectUnrecorded();
  }
  // A resolution the PDL does not list: 135, with the level already stored.
  EXPECT_FALSE(Set(3, 1, 0, 2));
  ExpectRecorded("SetPrintQuality", 135);
  EXPECT_EQ(Main().LeanPrint.bLevel, 2);
  // Index 1 would have meant 600 dpi, so the refused resolution must not have reached the DEVMODE.
  EXPECT_NE(Dev()->dmPrintQuality, 600);

  // An odd DEVMODE resolution reads as zeros past the mode.
  Dev()->dmPrintQuality = 450;
  // Get starts its fields at -7, so the zeros here were written by the getter and not merely left
  // in place.
  const QualityRecord got = Get();
  EXPECT_EQ(got.nResolution, 0);
  EXPECT_EQ(got.nLevel, 0);
}

TEST_F(QualitySettings, GrayscaleAndImageOptions) {
  // Both limits are inclusive. The refused calls that follow go one step past each, and the
  // read-back after them shows that they left -100 and 100 in place.
  ASSERT_TRUE(dc_.SetGrayscale(-100, 100));
  Mark();
  EXPECT_FALSE(dc_.SetGrayscale(-101, 0));
  EXPECT_FALSE(dc_.SetGrayscale(0, 101));
  ExpectUnrecorded();
  INT b = 0, c = 0;
  ASSERT_TRUE(dc_.GetGrayscale(&b, &c));
  EXPECT_EQ(b, -100);
  EXPECT_EQ(c, 100);

  // TrueType option 257 only for the PostScript-compatible PDL.
  Dev()->dmTTOption = 1;
  Mark();
  // 257 lies in the range above DMTT_USER (256) that Windows leaves to drivers. For another PDL
  // the call succeeds but neither stores nor records anything, so its result does not tell whether
  // the value was taken.
  EXPECT_TRUE(dc_.SetImageFont(257));
  ExpectUnrecorded();
  EXPECT_EQ(Dev()->dmTTOption, 1);
  Main().wPdlId = 3;
  ASSERT_TRUE(dc_.SetImageFont(257));
  EXPECT_EQ(Slot0(&CDriverControl::GetImageFont), 257);
  EXPECT_FALSE(dc_.SetImageFont(4));

  // Image options: negative and mirror print only for PostScript jobs.
  Main().wPdlId = 0;
  Mark();
  // 17 is 16 + 1, so it has a bit above the four that 15 covers.
  EXPECT_FALSE(dc_.SetImageOption(17));
  ExpectUnrecorded();
  // 15 sets bits 0 to 3. For this PDL bits 2 and 3 are dropped and 3 is kept; for PDL 3 below, the
  // same two bits, 12, come back whole.
  ASSERT_TRUE(dc_.SetImageOption(15));
  EXPECT_EQ(Slot0(&CDriverControl::GetImageOption), 3);
  Main().wPdlId = 3;
  ASSERT_TRUE(dc_.SetImageOption(12));
  EXPECT_EQ(Slot0(&CDriverControl::GetImageOption), 12);

  ASSERT_TRUE(dc_.SetImageOptimization(1));
  EXPECT_EQ(Slot0(&CDriverControl::GetImageOptimization), 1);
  Main().wPdlId = 0;
  // Success does not mean stored here: the 1 written under PDL 3 has to survive this 0.
  ASSERT_TRUE(dc_.SetImageOptimization(0));
  EXPECT_EQ(Slot0(&CDriverControl::GetImageOptimization), 1) << "stored only for PostScript jobs";
}

TEST_F(QualitySettings, ScreenSettings) {
  Main().wPdlId = 3;
  // Every ordered comparison with NaN is false, so a range test that only rejects values below the
  // minimum or above the maximum would let it through. That is why NaN and the infinities are
  // listed beside plain out-of-range numbers.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float freq;
    INT unit;
    float angle;
    INT kind;
    bool ok;
  } cases[] = {
      {150.0f, 1, 45.0f, 0, true}, {1.9f, 1, 45.0f, 0, false}, {1000.0f, 1, 45.0f, 0, false},
      {150.0f, 2, 45.0f, 0, false}, {150.0f, 1, -1.0f, 0, false}, {150.0f, 1, 1801.0f, 0, false},
      {150.0f, 1, 45.0f, 3, false}, {nan, 1, 45.0f, 0, false}, {150.0f, 1, nan, 0, false},
      {inf, 1, 45.0f, 0, false}, {150.0f, 1, -inf, 0, false},
  };
  // The accepted row comes first. The stored values checked after the loop therefore also prove
  // that none of the refused rows wrote anything.
  for (const auto& c : cases) {
    Mark();
    EXPECT_EQ(dc_.SetScreenSettings(c.freq, c.unit, c.angle, c.kind), c.ok ? TRUE : FALSE)
        << c.freq << " " << c.angle;
    if (!c.ok) ExpectUnrecorded();
  }
  // Frequency and angle are kept in tenths: 150.0 becomes 1500 and 45.0 becomes 450. The getter
  // divides them back.
  EXPECT_EQ(Main().HalftoneScreens[0].wFrequency, 1500);
  EXPECT_EQ(Main().HalftoneScreens[0].wAngle, 450);
  float f = 0, a = 0;
  // The start values differ from the expected 1 and 0, so an output the getter skips is noticed.
  INT u = 0, k = 9;
  ASSERT_TRUE(dc_.GetScreenSettings(&f, &u, &a, &k));
  EXPECT_FLOAT_EQ(f, 150.0f);
  EXPECT_EQ(u, 1);
  EXPECT_FLOAT_EQ(a, 45.0f);
  EXPECT_EQ(k, 0);

  // With the default screen in use: accepted, nothing stored.
  ASSERT_TRUE(dc_.SetHalftoneUseDefault(TRUE));
  // Frequency, unit, angle and kind all differ from the stored screen, yet the call reports
  // success and the old 1500 stays.
  ASSERT_TRUE(dc_.SetScreenSettings(60.0f, 0, 15.0f, 2));
  ExpectRecorded("SetScreenSettings", 0);
  EXPECT_EQ(Main().HalftoneScreens[0].wFrequency, 1500);

  // Colour models have no halftone settings.
  ModelSpec colour;
  // This header word makes the spec a colour model. The PDL is still 3, so the refusals below come
  // from the model.
  colour.h190 = 1;
  UseModel(colour);
  Mark();
  EXPECT_FALSE(dc_.SetScreenSettings(150.0f, 1, 45.0f, 0));
  EXPECT_FALSE(dc_.SetAccurateScreen(TRUE));
  BOOL flag = FALSE;
  EXPECT_FALSE(dc_.GetSameShape(&flag));
  ExpectUnrecorded();
}

TEST_F(QualitySettings, ThinLine) {
  // A mode out of range is recorded with code 4, unlike the out-of-range arguments of the
  // greyscale and screen setters, which record nothing.
  EXPECT_FALSE(dc_.SetThinLine(4));
  ExpectRecorded("SetThinLine", 4);
  ASSERT_TRUE(dc_.SetThinLine(2));
  EXPECT_EQ(Slot0(&CDriverControl::GetThinLine), 2);
  // With this PDL id in the setup data the feature is refused as a whole: setting mode 0 and
  // reading the mode stored above both give 135.
  setup_.bPdlId = 11;
  for (INT mode : {0, 3}) {
    EXPECT_FALSE(dc_.SetThinLine(mode));
    ExpectRecorded("SetThinLine", 135);
  }
  INT slot = 0;
  EXPECT_FALSE(dc_.GetThinLine(&slot));
  ExpectRecorded("GetThinLine", 135);
}

}  // namespace
