// Colour mode, correction, adjustment, reproduction, trapping, pattern
// scaling, CIE option, image compression and text as black of the settings
// object (features 50 to 58), and the stored colour-adjustment entry it
// copies into pdMain.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/color_list_record.h"
#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;
using accessortest::ModelSpec;

constexpr DWORD kNewColor = 1u << 30;

// Each test starts on a model of colour class 4. A test that needs another class, or a monochrome
// model, swaps the model halfway through.
class ColourSettings : public AccessorFixture {
 protected:
  void SetUp() override {
    AccessorFixture::SetUp();
    UseColourModel(4);
  }
  // The class sits in h194 from bit 26 up, so class 4 gives 0x10000000. A default ModelSpec, with
  // neither this nor h190 filled in, is what the tests use as monochrome.
  void UseColourModel(DWORD colourClass) {
    ModelSpec spec;
    spec.h190 = 1;
    spec.h194 = colourClass << 26;
    UseModel(spec);
  }
  // A driver whose configuration file is version 6.4 (or 6.2).
  void UseDriverVersion(WORD minor) {
    // The handle is the made-up value 1, not an opened printer; it only makes dc_ count as
    // attached.
    DriverControlTestAccess::Attach(dc_, reinterpret_cast<HANDLE>(1), "Colour Laser");
    // The 64-bit version holds the major number from bit 48 and the minor from bit 32, so 6.4 is
    // 0x0006000400000000. The cast widens minor before the shift, which would overflow a 32-bit
    // value.
    DriverControlTestAccess::DriverFileVersion(dc_) = (6ull << 48) | (static_cast<ULONGLONG>(minor) << 32);
  }
  // Takes the made-up handle away before dc_ is destroyed, since members outlive TearDown.
  void TearDown() override { DriverControlTestAccess::Attach(dc_, nullptr, nullptr); }
  // Reads the mode through the public getter, so a call to it can also replace the last recorded
  // call. Starting at -1 keeps an unfilled result from passing for a real mode.
  INT Mode() {
    INT mode = -1, options = -1;
    EXPECT_TRUE(dc_.GetColorMode(&mode, &options));
    return mode;
  }
};

// Each step removes the cause of the refusal before it, so the next code can show: 103 for the
// lock, 4 for the mode, 11 for a monochrome model, 10 for model data without a header.
TEST_F(ColourSettings, ColourModeRefusalsInOrder) {
  LockGroup(0x02);
  EXPECT_FALSE(dc_.SetColorMode(1, 0));
  ExpectRecorded("SetColorMode", 103, "the lock comes first");
  setup_.sAdminFlags.dwFlags = 0;
  setup_.sAdminFlags3.dwFlags = 0;
  EXPECT_FALSE(dc_.SetColorMode(1, 0));
  ExpectRecorded("SetColorMode", 4);

  UseModel(ModelSpec{});  // monochrome
  // Mode 0 is used from here on because a colour model accepts it, so the refusal has to come from
  // the model and not from the argument.
  EXPECT_FALSE(dc_.SetColorMode(0, 0));
  ExpectRecorded("SetColorMode", 11);
  INT m = 0, o = 0;
  EXPECT_FALSE(dc_.GetColorMode(&m, &o));
  ExpectRecorded("GetColorMode", 11);

  DriverControlTestAccess::SetModelData(dc_, new CMDXData());  // no header
  EXPECT_FALSE(dc_.SetColorMode(0, 0));
  ExpectRecorded("SetColorMode", 10);
}

TEST_F(ColourSettings, ModeThreeOptionsAndColourClasses) {
  ::SetColorMode(Main(), 2);
  // The same call with options 1 | 4 succeeds on class 3 below, so the colour class alone decides.
  // These refusals leave the last recorded call as it was.
  for (DWORD cls : {2u, 4u, 6u}) {
    UseColourModel(cls);
    Mark();
    EXPECT_FALSE(dc_.SetColorMode(3, 1 | 4)) << cls;
    ExpectUnrecorded();
  }
  UseColourModel(3);
  ASSERT_TRUE(dc_.SetColorMode(3, 1 | 4));
  ASSERT_TRUE(dc_.SetColorMode(3, 2));
  // The mask 0x2070 covers bits 4, 5, 6 and 13. Only 5 and 13 may be left, which shows that option
  // 2 replaced the 1 | 4 of the call before instead of being added to it.
  EXPECT_EQ(Main().Color.wFlags & 0x2070, (1u << 5) | (1u << 13));
  INT mode = 0, options = 0;
  ASSERT_TRUE(dc_.GetColorMode(&mode, &options));
  EXPECT_EQ(mode, 2) << "mode 3 leaves the colour-mode bits";
  EXPECT_EQ(options, 2);
}

TEST_F(ColourSettings, NewerDriversMoveBetweenModesZeroAndFourWithTextAsBlack) {
  // Under 6.4, turning text as black on moves mode 4 to 0, and turning it off moves it back to 4.
  // Under 6.2 the mode stays 4 throughout.
  struct Case {
    WORD minor;
    INT afterBlackOn;
    INT afterBlackOff;
  } cases[] = {{4, 0, 4}, {2, 4, 4}};
  for (const Case& c : cases) {
    UseDriverVersion(c.minor);
    // Both bits start opposite to what a 6.4 driver leaves behind. A change then shows under 6.4,
    // and under 6.2 the untouched values show that nothing was written.
    Main().dwFlags &= ~kNewColor;
    Main().Graphics.wFlags |= 1;
    ASSERT_TRUE(dc_.SetColorMode(4, 0));
    EXPECT_EQ(Mode(), 4);
    EXPECT_EQ((Main().dwFlags & kNewColor) != 0, c.minor >= 4);
    EXPECT_EQ(Main().Graphics.wFlags & 1, c.minor >= 4 ? 0 : 1);
    ASSERT_TRUE(dc_.SetPrintTextAsBlack(TRUE));
    EXPECT_EQ(Mode(), c.afterBlackOn) << c.minor;
    ASSERT_TRUE(dc_.SetPrintTextAsBlack(FALSE));
    EXPECT_EQ(Mode(), c.afterBlackOff) << c.minor;
    BYTE out[4] = {9, 9, 9, 9};
    ASSERT_TRUE(dc_.GetPrintTextAsBlack(out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 9) << "one byte filled";
  }
  UseDriverVersion(4);
  ASSERT_TRUE(dc_.SetColorMode(0, 0));
  EXPECT_EQ(Main().dwFlags & kNewColor, 0u);
  ::SetColorMode(Main(), 5);
  // With colour mode 5 stored, switching text as black on is refused, and unlike many refusals
  // here it is recorded, with code 136.
  EXPECT_FALSE(dc_.SetPrintTextAsBlack(TRUE));
  ExpectRecorded("SetPrintTextAsBlack", 136);
}

TEST_F(ColourSettings, CorrectionAndReproduction) {
  // Correction 0 forces reproduction to 100 and correction 2 forces it to 21. Correction 1 resets
  // 21 and 100, the values the other two leave, to 0, but keeps a choice such as 11.
  struct Case {
    INT correction, intent;
    DWORD method;
    WORD reprodBefore, reprodAfter;
  } cases[] = {
      {0, 0, 1, 5, 100},
      {1, 0, 1, 21, 0},
      {1, 0, 1, 100, 0},
      {1, 0, 1, 11, 11},
      {2, 1, 2, 0, 21},
  };
  for (const Case& c : cases) {
    Main().wColorTableId = c.reprodBefore;
    ASSERT_TRUE(dc_.SetColorCorrect(c.correction, c.intent)) << c.correction;
    ExpectRecorded("SetColorCorrect", 0);
    EXPECT_EQ(Dev()->dmICMMethod, c.method);
    EXPECT_EQ(Main().wColorTableId, c.reprodAfter) << c.correction << "/" << c.reprodBefore;
    INT corr = -1, intent = -1;
    // The device mode stores the intent plus one. For corrections 0 and 1 a 3 is planted, which
    // the getter must report as 2; for correction 2 the setter's own value stays, so intent 1 has
    // to come back from a stored 2.
    Dev()->dmICMIntent = c.correction == 2 ? Dev()->dmICMIntent : 3;
    ASSERT_TRUE(dc_.GetColorCorrect(&corr, &intent));
    EXPECT_EQ(corr, c.correction);
    EXPECT_EQ(intent, c.correction == 2 ? c.intent : 2);
  }
  EXPECT_EQ(Dev()->dmICMIntent, 2u);

  // Refused without recording: bad intent or correction, monochrome mode,
  // mode 3 with option 4.
  ::SetColorMode(Main(), 2);
  // One mark serves all the refusals down to ExpectUnrecorded, because any of them that recorded
  // itself would overwrite it for good.
  Mark();
  EXPECT_FALSE(dc_.SetColorCorrect(0, 0));
  EXPECT_FALSE(dc_.SetColorAdj(1));
  ::SetColorMode(Main(), 3);
  Main().Color.wFlags |= 1u << 6;
  EXPECT_FALSE(dc_.SetColorCorrect(0, 0));
  // Clears option 4 so that the next refusals come from the arguments alone. SetColorCorrect(0, 0)
  // succeeds further down with the same flags.
  Main().Color.wFlags = 0;
  EXPECT_FALSE(dc_.SetColorCorrect(0, 3));
  EXPECT_FALSE(dc_.SetColorCorrect(3, 0));
  // A stored 0 would come out as intent -1, so the getter fails instead of returning it.
  Dev()->dmICMIntent = 0;
  INT corr = 0, intent = 0;
  EXPECT_FALSE(dc_.GetColorCorrect(&corr, &intent));
  ExpectUnrecorded();

  // Reproduction is stored only with the custom correction.
  ASSERT_TRUE(dc_.SetColorCorrect(0, 0));
  // The call succeeds and is recorded even though it stores nothing: with correction 0 the value
  // read back is still 100. After correction 1 the same call takes effect.
  ASSERT_TRUE(dc_.SetColorReprod(11));
  ExpectRecorded("SetColorReprod", 0);
  EXPECT_EQ(Slot0(&CDriverControl::GetColorReprod), 100);
  ASSERT_TRUE(dc_.SetColorCorrect(1, 0));
  ASSERT_TRUE(dc_.SetColorReprod(11));
  EXPECT_EQ(Slot0(&CDriverControl::GetColorReprod), 11);
  Mark();
  EXPECT_FALSE(dc_.SetColorReprod(4));
  EXPECT_FALSE(dc_.SetColorReprod(13));
  ExpectUnrecorded();
}

TEST_F(ColourSettings, SmallSettingsClampAndRecordTheirOwnNames) {
  // Out-of-range input is replaced, not refused, and not always by the nearest limit: trapping 9
  // becomes 0, while CIE option 5 becomes 1.
  struct Case {
    BOOL (CDriverControl::*set)(INT);
    BOOL (CDriverControl::*get)(void*);
    const char* setName;
    const char* getName;
    INT in, out;
  } cases[] = {
      {&CDriverControl::SetTrapping, &CDriverControl::GetTrapping, "SetTrapping", "GetTrapping", 9, 0},
      {&CDriverControl::SetTrapping, &CDriverControl::GetTrapping, "SetTrapping", "GetTrapping", 4, 4},
      {&CDriverControl::SetPatternScaling, &CDriverControl::GetPatternScaling, "SetPatternScaling",
       "GetPatternScaling", 3, 3},
      {&CDriverControl::SetPatternScaling, &CDriverControl::GetPatternScaling, "SetPatternScaling",
       "GetPatternScaling", -1, 0},
      {&CDriverControl::SetCIEoption, &CDriverControl::GetCIEoption, "SetCIEoption", "GetCIEoption", 5, 1},
      {&CDriverControl::SetImageCompression, &CDriverControl::GetImageCompression, "SetImageCompression",
       "GetImageCompression", 7, 1},
      {&CDriverControl::SetColorAdj, &CDriverControl::GetColorAdj, "SetColorAdj", "GetColorAdj", 3, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE((dc_.*c.set)(c.in)) << c.setName;
    ExpectRecorded(c.setName, 0);
    EXPECT_EQ(Slot0(c.get), c.out) << c.setName << " " << c.in;
    ExpectRecorded(c.getName, 0);
  }
  EXPECT_EQ(Main().ColorAdj.nCustomId, 3);
  Mark();
  // Colour adjustment differs from the other settings in the table: 3 is stored, but 4 is refused
  // without a record instead of being clamped.
  EXPECT_FALSE(dc_.SetColorAdj(4));
  ExpectUnrecorded();
}

// ---- The stored colour-adjustment list --------------------------------------------

class AdjustmentEntry : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    settingstest::AttachedControlFixture::SetUp();
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    // Passes the address of the vector's own bytes, so resizing devMode_ after this would leave
    // that address dangling.
    DriverControlTestAccess::SetDevMode(*dc_, reinterpret_cast<DEVMODEW*>(devMode_.data()));
    ASSERT_NE(dc_->GetMainBlock(), nullptr);
  }
  PDMAIN& Main() { return *dc_->GetMainBlock(); }
  // A failed ASSERT in this helper leaves only the helper; the test that called it goes on.
  void Put(const char16_t* name, const void* data, DWORD cb, DWORD type = REG_BINARY) {
    ASSERT_EQ(SetPrinterDataW(h_, name, type, static_cast<const BYTE*>(data), cb), static_cast<DWORD>(ERROR_SUCCESS));
  }
  // The size of one entry is not stored anywhere. It follows from the byte length and the count:
  // 315 bytes for 3 entries make 105 each.
  void PutList(DWORD check, DWORD count, const std::vector<BYTE>& bytes) {
    Put(u"JtColorListCheck", &check, 4, REG_DWORD);
    Put(u"JtColorListLength", &count, 4, REG_DWORD);
    Put(u"JtColorList", bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  // Entries differ only in nId and the hue shifts, so a wrong pick shows in the shifts: id 2
  // starts at 1.0, id 3 at 1.5.
  static ColorAdjEntry Entry(INT id) {
    ColorAdjEntry e{};
    e.nId = id;
    e.nMode = 5;    // low 2 bits: 1
    e.nHue = 0xE;   // low 3 bits: 6
    e.nSample = 2;
    e.values.nHueRotation = 120;
    for (int i = 0; i < 6; ++i) e.values.fHueShift[i] = 0.5f * static_cast<float>(i + id);
    e.values.fBrightness = -3;
    e.values.fBlue = 9.5f;
    return e;
  }
  // Bytes beyond the used part of an entry stay 0xA5, so reading too far brings in visible filler.
  // An odd stride leaves entries unaligned, hence the memcpy.
  static std::vector<BYTE> Packed(std::initializer_list<INT> ids, size_t stride) {
    std::vector<BYTE> bytes(ids.size() * stride, 0xA5);
    size_t at = 0;
    for (INT id : ids) {
      const ColorAdjEntry e = Entry(id);
      std::memcpy(&bytes[at], &e, std::min(stride, kColorAdjEntryUsed));
      at += stride;
    }
    return bytes;
  }
  void Mark() { dc_->SetLastError("Mark", 77); }

  std::vector<BYTE> devMode_;
};

TEST_F(AdjustmentEntry, FillsPdMainFrom552To608) {
  // All bits above the low byte are set, to show that only the low five change: mode 1 plus hue 6
  // << 2 is 0x19, giving 0xFFFFFF19.
  Main().ColorAdj.dwMode = 0xFFFFFF00u;
  Main().ColorAdj.nCustomId = 2;
  // The ids skip 1, so id 2 sits at index 1. A lookup by position would pick id 3 and fail the
  // comparison below.
  PutList(1, 3, Packed({0, 2, 3}, 105));
  ASSERT_TRUE(dc_->GetAdjRegData(2));
  EXPECT_STREQ(dc_->GetLastCallName(), "GetAdjRegData");
  EXPECT_EQ(dc_->GetLastErrorCode(), 0u);
  const ColorAdjEntry want = Entry(2);
  EXPECT_EQ(Main().ColorAdj.dwMode, 0xFFFFFF00u | 1u | (6u << 2));
  EXPECT_EQ(Main().ColorAdj.nSample, 2);
  EXPECT_EQ(std::memcmp(&Main().ColorAdj.nHue, &want.values, sizeof(want.values)), 0);
  EXPECT_EQ(Main().ColorAdj.nCustomId, 2) << "the selection is not the entry's";
}

TEST_F(AdjustmentEntry, NothingToApply) {
  const std::vector<BYTE> before(devMode_);
  // No check value at all: not recorded.
  Mark();
  EXPECT_FALSE(dc_->GetAdjRegData(0));
  EXPECT_STREQ(dc_->GetLastCallName(), "Mark");
  // Check value 0: success, nothing loaded.
  PutList(0, 3, Packed({0, 1, 2}, 104));
  EXPECT_TRUE(dc_->GetAdjRegData(1));
  EXPECT_STREQ(dc_->GetLastCallName(), "GetAdjRegData");
  // An id no entry carries: success, nothing changed.
  PutList(1, 3, Packed({0, 1, 2}, 104));
  EXPECT_TRUE(dc_->GetAdjRegData(7));
  EXPECT_EQ(devMode_, before);
  // Five entries in 416 bytes (83 each, below 92), or no entries: the list
  // is unusable.
  for (DWORD count : {5u, 0u}) {
    // The 416 bytes are four entries of 104, so only the count is wrong. A count of 0 leaves no
    // entry size to work out.
    PutList(1, count, Packed({0, 1, 2, 3}, 104));
    Mark();
    EXPECT_FALSE(dc_->GetAdjRegData(0)) << count;
    EXPECT_STREQ(dc_->GetLastCallName(), "Mark");
  }
  EXPECT_EQ(devMode_, before);

  // Without a device mode or printer the failure is recorded, with code 5, unlike the unusable
  // lists above.
  CDriverControl unattached;
  EXPECT_FALSE(unattached.GetAdjRegData(0));
  EXPECT_EQ(unattached.GetLastErrorCode(), 5u);
}

}  // namespace
