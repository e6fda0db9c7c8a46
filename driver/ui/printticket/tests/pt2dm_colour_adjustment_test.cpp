// The colour-adjustment parameters: the custom monitor-simulation profile
// and the colour adjustment, read through the ParameterInit dispatcher.
// Fields are checked at their pdMain offsets.
#include <gtest/gtest.h>

#include <string>

#include "pt2dm_walk_rig.h"

using namespace ptrig;

namespace {

// Byte offsets from the start of the main private block. They are written out, not taken from the
// structure, so a shifted field makes these tests fail instead of moving along unnoticed.
constexpr size_t kColourMode = 408, kMonitorSim = 420, kMonitorProfile = 424;
constexpr size_t kAdjustMode = 552, kHue = 560, kAdjustId = 612, kTemperature = 616, kGamma = 644;

// Starts each test from a built model. The fatal-failure wrapper is needed because an ASSERT
// inside a helper leaves just that helper, and the test would otherwise run on.
class ColourAdjustmentTest : public WalkRig {
 protected:
  void SetUp() override {
    WalkRig::SetUp();
    ASSERT_NO_FATAL_FAILURE(Build());
  }
  // Fetched at each use, so no pointer is held across a Reset and Build.
  BYTE* M() { return reinterpret_cast<BYTE*>(Main()); }
  // Monitor simulation on with the custom profile, in colour.
  void CustomMonitor(WORD profile = 6, WORD colourMode = 0, DWORD simulation = 1) {
    PutAt<WORD>(M(), kColourMode, colourMode);
    PutAt<DWORD>(M(), kMonitorSim, simulation);
    PutAt<WORD>(M(), kMonitorProfile, profile);
  }
  // An id of 0 means that no adjustment is set. The low two bits of the model word choose RGB with
  // 1 and HSL with 3.
  void Adjustment(LONG id, DWORD model) {
    PutAt<LONG>(M(), kAdjustId, id);
    PutAt<DWORD>(M(), kAdjustMode, model);
  }
};

TEST_F(ColourAdjustmentTest, MonitorSimulationValues) {
  // The temperature becomes a code in bits 4-7: 5000 gives 0, 7500 gives 4 and 9300 gives 5. The
  // other inputs here, among them 6501, plain text and an empty value, end at 3, the code of 6500.
  // So 9300 over 0x0F gives 0x5F, with the low four bits kept.
  struct Case {
    const char* name;
    // Chromaticity values are whole numbers from 0 to 1000. Text is cut to 7 characters before
    // conversion, so 00000100 becomes 0000010 and reads as 10, and 0.3127 reads as 0. A value out
    // of range leaves the field alone.
    const char* value;
    size_t offset;  // a 32-bit field; the temperature is bits 4-7 of +616
    // Gamma is stored as hundredths of the input with the remainder dropped: 2200 gives 22 and
    // 3099 gives 30. The accepted range is 1000 to 3099, so 999 and 3100 leave the 7 that was put
    // there, a number no accepted gamma input can produce.
    LONG before, after;
  } const cases[] = {
      {"JobColorTemperature", "9300", kTemperature, 0x0F, 0x5F},
      {"JobColorTemperature", "5000", kTemperature, 0x3F, 0x0F},
      {"JobColorTemperature", "7500", kTemperature, 0x0F, 0x4F},
      {"JobColorTemperature", "6501", kTemperature, 0x0F, 0x3F},
      {"JobColorTemperature", "abc", kTemperature, 0x0F, 0x3F},
      {"JobColorTemperature", "", kTemperature, 0x0F, 0x3F},
      {"JobColorTemperature", "6500.000", kTemperature, 0x0F, 0x3F},  // read as 6500.00
      {"JobCIEChromaticityRedX", "0", 620, 7, 0},
      {"JobCIEChromaticityRedX", "1000", 620, 7, 1000},
      {"JobCIEChromaticityRedX", "1001", 620, 7, 7},
      {"JobCIEChromaticityRedX", "-1", 620, 7, 7},
      {"JobCIEChromaticityRedX", "0.3127", 620, 7, 0},
      {"JobCIEChromatocityRedY", "330", 624, 7, 330},  // spelled so
      {"JobCIEChromaticityRedY", "330", 624, 7, 7},    // no such name
      {"JobCIEChromaticityGreenX", "300", 628, 7, 300},
      {"JobCIEChromaticityGreenY", "600", 632, 7, 600},
      {"JobCIEChromaticityBlueX", "150", 636, 7, 150},
      {"JobCIEChromaticityBlueY", "60", 640, 7, 60},
      {"JobCIEChromaticityBlueY", "00000100", 640, 7, 10},  // cut to 7 characters
      {"JobGammaAdjustment", "2200", kGamma, 7, 22},
      {"JobGammaAdjustment", "1000", kGamma, 7, 10},
      {"JobGammaAdjustment", "3099", kGamma, 7, 30},
      {"JobGammaAdjustment", "999", kGamma, 7, 7},
      {"JobGammaAdjustment", "3100", kGamma, 7, 7},
      {"JobGammaAdjustment", "22", kGamma, 7, 7},
      {"JobGammaAdjustment", "-2200", kGamma, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    CustomMonitor();
    const bool temperature = c.offset == kTemperature;
    // The temperature is handled as a 16-bit word and compared whole, so a reader that disturbed
    // the neighbouring bits would show up.
    if (temperature)
      PutAt<WORD>(M(), c.offset, static_cast<WORD>(c.before));
    else
      PutAt<LONG>(M(), c.offset, c.before);
    // Walking the ticket tests the name lookup too: JobCIEChromaticityRedY reaches no reader and
    // +624 keeps its 7, while the oddly spelled JobCIEChromatocityRedY sets it. Correcting that
    // spelling in the code would break the match.
    ASSERT_NO_FATAL_FAILURE(Walk(Param(std::string("ns0000:") + c.name, c.value)));
    if (temperature)
      EXPECT_EQ(At<WORD>(M(), c.offset), c.after);
    else
      EXPECT_EQ(At<LONG>(M(), c.offset), c.after);
  }
}

TEST_F(ColourAdjustmentTest, MonitorSimulationAppliesOnlyToTheCustomProfileInColour) {
  // Profile, colour mode and simulation must all agree before a value is read. The second row
  // shows that they are compared under masks: 0xF6 still counts as profile 6, 0x10 as colour and
  // 0x3 as switched on.
  struct Case {
    const char* what;
    WORD profile, colourMode;
    DWORD simulation;
    bool applies;
  } const cases[] = {
      {"custom profile", 6, 0, 1, true},
      {"custom, other bits around", 0xF6, 0x10, 0x3, true},
      {"NTSC profile", 5, 0, 1, false},
      {"simulation off", 6, 0, 0, false},
      {"monochrome", 6, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomMonitor(c.profile, c.colourMode, c.simulation);
    // Different starting values make both outcomes visible: 9300 turns 0 into 0x50, the code 5
    // shifted by four bits, and a closed gate leaves 0, 7 and 7.
    PutAt<WORD>(M(), kTemperature, 0);
    PutAt<LONG>(M(), 620, 7);
    PutAt<LONG>(M(), kGamma, 7);
    ASSERT_NO_FATAL_FAILURE(Walk(Param("ns0000:JobColorTemperature", "9300") +
                                 Param("ns0000:JobCIEChromaticityRedX", "640") +
                                 Param("ns0000:JobGammaAdjustment", "2200")));
    EXPECT_EQ(At<WORD>(M(), kTemperature), c.applies ? 0x50 : 0);
    EXPECT_EQ(At<LONG>(M(), 620), c.applies ? 640 : 7);
    EXPECT_EQ(At<LONG>(M(), kGamma), c.applies ? 22 : 7);
  }
}

TEST_F(ColourAdjustmentTest, AdjustmentIdIsReadInEveryState) {
  // Ids 0 to 3 are taken as they are; 4, -1 and a number too large for 32 bits all end at 1. The
  // first row is in monochrome, where the monitor values would be ignored but the id is still
  // read.
  struct Case {
    const char* value;
    WORD colourMode;
    LONG after;
  } const cases[] = {{"2", 2, 2}, {"0", 0, 0}, {"3", 0, 3}, {"4", 0, 1}, {"-1", 0, 1}, {"99999999999", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PutAt<WORD>(M(), kColourMode, c.colourMode);
    Adjustment(1, 0);
    ASSERT_NO_FATAL_FAILURE(Walk(Param("ns0000:JobColorAdjustmentID", c.value)));
    EXPECT_EQ(At<LONG>(M(), kAdjustId), c.after);
  }
}

TEST_F(ColourAdjustmentTest, RgbLevels) {
  // A level from -10 to 10, ends included, is stored as a float, provided an adjustment is set and
  // the model is RGB. Model 0x5 qualifies because 0x5 & 3 is 1. The nan row matters because every
  // ordered comparison with NaN is false, so a check of the form below minimum or above maximum
  // would let it through.
  struct Case {
    const char* name;
    const char* value;
    LONG id;
    DWORD model;
    size_t offset;
    float after;  // from 5
  } const cases[] = {
      {"JobRedLevel", "-10.00", 1, 1, 600, -10.0f}, {"JobRedLevel", "10", 1, 1, 600, 10.0f},
      {"JobRedLevel", "10.01", 1, 1, 600, 5.0f},    {"JobRedLevel", "-3.25", 2, 1, 600, -3.25f},
      {"JobRedLevel", "2", 1, 3, 600, 5.0f},        // the HSL model
      {"JobRedLevel", "2", 0, 1, 600, 5.0f},        // no adjustment set
      {"JobRedLevel", "2", 1, 0x5, 600, 2.0f},      // bits 0-1 decide
      {"JobGreenLevel", "1.5", 1, 1, 604, 1.5f},    {"JobBlueLevel", "-1.5", 1, 1, 608, -1.5f},
      {"JobRedLevel", "nan", 1, 1, 600, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    Adjustment(c.id, c.model);
    // All three levels are set to 5 for each case, so a value written to the wrong colour is
    // caught as well as one not written.
    for (size_t at : {600u, 604u, 608u}) PutAt<float>(M(), at, 5.0f);
    ASSERT_NO_FATAL_FAILURE(Walk(Param(std::string("ns0000:") + c.name, c.value, "xsd:decimal")));
    for (size_t at : {600u, 604u, 608u}) EXPECT_EQ(At<float>(M(), at), at == c.offset ? c.after : 5.0f) << at;
  }
}

TEST_F(ColourAdjustmentTest, HslValuesAndTheHueSign) {
  // The master hue takes whole degrees from -180 to 180 and drops the fraction, so 45.7 gives 45.
  // The other values are floats from -10 to 10, and 10.5 is refused.
  struct Case {
    const char* name;
    const char* value;
    size_t offset;
    // Without the flag the six single-colour hues are stored with the opposite sign: 1.25 becomes
    // -1.25 and -3.50 becomes 3.5. Master hue, lightness, contrast and saturation are the same
    // either way.
    float withFlag, withoutFlag;  // from 5 (the master hue: whole degrees from 5)
  } const cases[] = {
      {"JobHueMaster", "-180", kHue, -180, -180},   {"JobHueMaster", "180", kHue, 180, 180},
      {"JobHueMaster", "181", kHue, 5, 5},          {"JobHueMaster", "45.7", kHue, 45, 45},
      {"JobHueRed", "1.25", 564, 1.25f, -1.25f},    {"JobHueYellow", "1.25", 568, 1.25f, -1.25f},
      {"JobHueGreen", "1.25", 572, 1.25f, -1.25f},  {"JobHueCyan", "-3.50", 576, -3.5f, 3.5f},
      {"JobHueCyan", "10.5", 576, 5, 5},            {"JobHueBlue", "1.25", 580, 1.25f, -1.25f},
      {"JobHueMagenta", "1.25", 584, 1.25f, -1.25f}, {"JobLightness", "-2", 588, -2, -2},
      {"JobContrast", "3", 592, 3, 3},              {"JobSaturation", "2.5", 596, 2.5f, 2.5f},
      {"JobSaturation", "-10.5", 596, 5, 5},
  };
  for (const bool flag : {true, false}) {
    // The sign flag lives in the model header, so it has to be set between Reset and Build; SetUp
    // has already built a model without it.
    Reset();
    if (flag) HeadBit(210, 26);
    ASSERT_NO_FATAL_FAILURE(Build());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + c.value + (flag ? " with" : " without") + " the sign flag");
      Adjustment(1, 3);
      PutAt<LONG>(M(), kHue, 5);
      for (size_t at = 564; at <= 596; at += 4) PutAt<float>(M(), at, 5.0f);
      ASSERT_NO_FATAL_FAILURE(Walk(Param(std::string("ns0000:") + c.name, c.value, "xsd:decimal")));
      const float expected = flag ? c.withFlag : c.withoutFlag;
      // The master hue is a 32-bit integer while its neighbours are floats. Reading it as a float
      // would compare bit patterns and not degrees.
      if (c.offset == kHue)
        EXPECT_EQ(At<LONG>(M(), kHue), static_cast<LONG>(expected));
      else
        EXPECT_EQ(At<float>(M(), c.offset), expected);
      // No other field moves.
      for (size_t at = 564; at <= 596; at += 4) {
        if (at == c.offset) continue;
        EXPECT_EQ(At<float>(M(), at), 5.0f) << at;
      }
    }
  }
}

TEST_F(ColourAdjustmentTest, HslValuesNeedTheHslModel) {
  // Either condition alone is not enough: model 3 with id 0 is ignored, and so is id 1 with the
  // RGB model.
  struct Case {
    const char* what;
    LONG id;
    DWORD model;
    bool applies;
  } const cases[] = {{"HSL", 1, 3, true}, {"RGB", 1, 1, false}, {"no set", 0, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Adjustment(c.id, c.model);
    PutAt<LONG>(M(), kHue, 5);
    ASSERT_NO_FATAL_FAILURE(Walk(Param("ns0000:JobHueMaster", "20")));
    EXPECT_EQ(At<LONG>(M(), kHue), c.applies ? 20 : 5);
  }
}

// A parameter before the Feature that selects the model is read in the
// state the DEVMODE had, not kept for later.
TEST_F(ColourAdjustmentTest, OrderWithTheColourAdjustmentFeature) {
  // Parameters take effect in ticket order. In the first row JobHueRed meets a DEVMODE without an
  // adjustment and is dropped, although the Feature behind it then selects HSL. In the last row
  // the Feature comes first, and it must set an id besides the model, since id 0 would still block
  // the hue.
  struct Case {
    const char* what;
    LONG id;
    DWORD model;
    bool before;  // the parameter before the Feature
    float after;
  } const cases[] = {
      {"no set before, parameter first", 0, 0, true, 5.0f},
      {"HSL set before, parameter first", 2, 3, true, 1.5f},
      {"no set before, Feature first", 0, 0, false, 1.5f},
  };
  Reset();
  // With the sign flag set the hue is stored as written; otherwise the expected value would be
  // -1.5.
  HeadBit(210, 26);
  ASSERT_NO_FATAL_FAILURE(Build());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Adjustment(c.id, c.model);
    PutAt<float>(M(), 564, 5.0f);
    const std::string param = Param("ns0000:JobHueRed", "1.5", "xsd:decimal");
    const std::string feature = Feature("ns0000:JobColorAdjustment", "ns0000:HSL");
    ASSERT_NO_FATAL_FAILURE(Walk(c.before ? param + feature : feature + param));
    EXPECT_EQ(At<float>(M(), 564), c.after);
    // The model ends as HSL in all three cases, so the different hues come from the order and the
    // starting state alone.
    EXPECT_EQ(At<DWORD>(M(), kAdjustMode) & 3u, 3u);
  }
}

TEST_F(ColourAdjustmentTest, MissingPieces) {
  ASSERT_NO_FATAL_FAILURE(Load(Ticket(Param("ns0000:JobColorAdjustmentID", "2"))));
  ComPtr<IXMLDOMElement> e = Top("ns0000:JobColorAdjustmentID");
  ASSERT_TRUE(e);
  // A missing element or DEVMODE gives S_FALSE, the quiet nothing-read result, not an error code.
  EXPECT_EQ(conv->ReadColorAdjustmentID(&xml, nullptr, Dm()), S_FALSE);
  EXPECT_EQ(conv->ReadColorAdjustmentID(&xml, e.Get(), nullptr), S_FALSE);
  EXPECT_EQ(conv->ReadHSLValue(&xml, e.Get(), Dm(), 10), S_FALSE);
  // A parameter with child nodes but no value is not read.
  Adjustment(1, 3);
  // The element has a child, but not a Value, so a check for mere presence of child nodes would
  // not be enough.
  ASSERT_NO_FATAL_FAILURE(
      Load(Ticket("<psf:ParameterInit name='ns0000:JobColorAdjustmentID'><psf:Other/></psf:ParameterInit>")));
  e = Top("ns0000:JobColorAdjustmentID");
  EXPECT_NE(conv->ReadColorAdjustmentID(&xml, e.Get(), Dm()), S_OK);
  // The id put there before the call is still 1, so the failed read wrote nothing.
  EXPECT_EQ(At<LONG>(M(), kAdjustId), 1);
}

TEST_F(ColourAdjustmentTest, FixtureTicket) {
  Reset();
  HeadBit(210, 26);
  ASSERT_NO_FATAL_FAILURE(Build());
  CustomMonitor();
  // Starts with no adjustment set and the RGB model, so the HSL values below can be stored only if
  // the ticket itself switches the model first.
  Adjustment(0, 1);
  ASSERT_NO_FATAL_FAILURE(WalkDocument(Fixture("pt2dm_colour_adjustment.xml")));
  // Masked to the temperature bits, because nothing here sets the other bits of the word
  // beforehand.
  EXPECT_EQ(At<WORD>(M(), kTemperature) & 0xF0, 0x50);
  const LONG primaries[6] = {640, 330, 300, 600, 150, 60};
  // The six values lie four bytes apart from +620 in the order red x, red y, green x, green y,
  // blue x, blue y.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<LONG>(M(), 620 + 4 * i), primaries[i]) << i;
  EXPECT_EQ(At<LONG>(M(), kGamma), 22);
  EXPECT_EQ(At<LONG>(M(), kAdjustId), 2);
  EXPECT_EQ(At<DWORD>(M(), kAdjustMode) & 3u, 3u);
  EXPECT_EQ(At<LONG>(M(), kHue), -30);
  EXPECT_EQ(At<float>(M(), 576), -3.5f);   // cyan
  EXPECT_EQ(At<float>(M(), 568), 1.25f);   // yellow
  EXPECT_EQ(At<float>(M(), 596), 2.5f);    // saturation
  EXPECT_EQ(At<float>(M(), 588), -1.0f);   // lightness
  EXPECT_EQ(At<float>(M(), 592), 4.0f);    // contrast
  EXPECT_EQ(At<float>(M(), 600), 0.0f);    // the RGB level does not apply to HSL
}

}  // namespace
