// Device fonts: substitution through the printer's table with this
// module's face key (style cut, family members, the last font, simulation,
// number 0, long names), and the stroke weight and style a device font is
// selected with by the model's driver-font file.
#include <gtest/gtest.h>

#include "pcl5c_text_rig.h"

namespace {

using namespace pcl5text;

// Checks how a font descriptor is matched to a device font, and which stroke weight and style that
// font is selected with. The table-driven tests set up job and font, call Open, then ask the
// emitter directly or draw a short run and search the resulting lines. The emitter stores its
// choice in the shared descriptor, so the loops reset job and font before each row.
class DeviceFontTest : public TextFixture {};

struct SubCase {
  const char* name;
  std::u16string face, style;
  LONG weight;
  DWORD flags;
  std::vector<FontSubEntry> table;
  // 3 in the rows that end with a device font, 4 in those where the number stays 0.
  INT method;
  // The table's number plus a step for the family member: Arial at 1 becomes 2 for weight 700 and
  // 4 for bold italic. Mono at 5 has no italic members, so it stays 5 and is simulated.
  DWORD device;      // afterwards
  // A real italic member keeps kItalic, as in the row ending at 4; simulation replaces it with
  // kSimItalic.
  DWORD flagsAfter;  // of kSimBold | kSimItalic | kItalic
};

TEST_F(DeviceFontTest, SubstitutionCases) {
  const SubCase cases[] = {
      {"style cut: Arial Bold is looked up as Arial", u"Arial Bold", u"Bold", 700, kTrueType,
       {SubEntry(u"Arial", 1)}, 3, 2, 0},
      {"a Regular face is compared whole", u"Arial Bold", u"Regular", 400, kTrueType, {SubEntry(u"Arial", 1)}, 4, 0,
       0},
      {"bold italic member", u"Arial", u"Regular", 700, kTrueType | kItalic, {SubEntry(u"Arial", 1)}, 3, 4, kItalic},
      {"never onto the last font", u"Gothic Sub", u"Regular", 700, kTrueType, {SubEntry(u"Gothic Sub", 7)}, 3, 7, 0},
      {"no italic members: simulated", u"Mono", u"Regular", 700, kTrueType | kItalic, {SubEntry(u"Mono", 5)}, 3, 5,
       kSimBold | kSimItalic},
      {"number 0 never substitutes", u"Arial", u"Regular", 400, kTrueType,
       {SubEntry(u"Arial", 0), SubEntry(u"Other", 1)}, 4, 0, 0},
      {"first matching entry in order", u"Arial", u"Regular", 400, kTrueType,
       {SubEntry(u"Arial", 6), SubEntry(u"Arial", 1)}, 3, 6, 0},
      {"empty table", u"Arial", u"Regular", 400, kTrueType, {}, 4, 0, 0},
  };
  for (const SubCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    font.Reset();
    font.Names(c.face, c.style);
    font.desc.lWeight = c.weight;
    font.desc.dwFlags = c.flags;
    TtOption(3);
    Table(c.table);
    Open();
    TextRun run(&font, u"AB");
    // This call also writes the device number and the flags into the descriptor, so the two checks
    // below must come after it.
    EXPECT_EQ(pdl.ChooseTextMethod(&run.e), c.method);
    EXPECT_EQ(font.desc.dwDeviceFace, c.device);
    EXPECT_EQ(font.desc.dwFlags & (kSimBold | kSimItalic | kItalic), c.flagsAfter);
  }
}

TEST_F(DeviceFontTest, SubstitutedRunPrintsInTheDeviceFont) {
  font.Names(u"Times New Roman");
  TtOption(3);
  // No device number is set by hand here: the 6 checked at the end has to come from this entry
  // while the run is drawn.
  Table({SubEntry(u"Times New Roman", 6)});
  Open();
  TextRun run(&font, u"AB");
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  EXPECT_NE(lines.find("ESC(s4101T"), std::string::npos) << "Times' typeface:\n" << lines;
  EXPECT_NE(lines.find("TEXT"), std::string::npos) << lines;
  EXPECT_EQ(font.desc.dwDeviceFace, 6u) << "stays with the font for later runs";
}

TEST_F(DeviceFontTest, FaceKeysAreCutAt63Units) {
  Open();
  const std::u16string longFace(80, u'x');
  font.Names(longFace, u"Regular");
  // The room past kFaceKeyUnits is filled with a marker so that a write beyond the key shows: 63
  // units and the terminator at key[63] leave key[64] untouched.
  WCHAR key[CPdlPcl5C::kFaceKeyUnits + 8];
  std::fill(std::begin(key), std::end(key), u'#');
  pdl.GetFaceKey(&font.desc, key);
  EXPECT_EQ(std::u16string(key), std::u16string(63, u'x'));
  EXPECT_EQ(key[64], u'#') << "nothing written past the key";
  // The device font's own names when it is one.
  font.desc.dwFlags = kResident;
  // With kResident set, the long name given above no longer counts and the key comes from device
  // font 2.
  font.desc.dwDeviceFace = 2;
  pdl.GetFaceKey(&font.desc, key);
  EXPECT_EQ(std::u16string(key), u"Helvetica");
}

struct WeightCase {
  const char* file;  // nullptr: no driver-font record
  DWORD number;
  DWORD flags;
  BYTE charSet;
  std::u16string deviceStyle;  // style of the device font (by number; only 1-8 have names)
  INT weight;
  WORD style;
};

TEST_F(DeviceFontTest, StrokeWeightAndStyleTables) {
  // The same number gives different values in different files: 1 has weight 0 in VqAgf14.fdf and 4
  // in VqDemo.fdf. kItalic alone does not bring a style, as 29 and 31 show, and number 0 gets no
  // weight even with kSimBold.
  const WeightCase cases[] = {
      {nullptr, 25, 0, 0, u"", 0, 0},
      {nullptr, 1, kResident | kSimBold, 128, u"", 3, 0},
      {"VqBitPCL.fdf", 25, 0, 0, u"", 3, 4},
      {"VqBitPCL.fdf", 26, 0, 0, u"", 1, 0},
      {"VqBitPCL.fdf", 27, 0, 0, u"", 4, 0},
      {"VqBitPCL.fdf", 13, 0, 0, u"", 0, 4},
      {"VqBitPCL.fdf", 15, 0, 0, u"", 0, 5},
      {"VqBitPCL.fdf", 28, 0, 0, u"", 0, 1},
      {"VqBitPCL.fdf", 29, kItalic, 0, u"", 0, 0},
      {"VqBitPCL.fdf", 18, kSimBold | kSimItalic, 0, u"", 3, 1},
      {"VqAgf14.fdf", 1, 0, 0, u"", 0, 0},
      {"VqAgf14.fdf", 18, kSimBold, 0, u"", 3, 4},
      {"VqAgf14.fdf", 43, 0, 0, u"", 0, 5},
      {"VqDemo.fdf", 1, 0, 0, u"", 4, 0},
      {"VqDemo.fdf", 2, 0, 0, u"", 1, 0},
      {"VqDemo.fdf", 18, 0, 0, u"", 3, 4},
      {"VqDemo.fdf", 19, 0, 0, u"", 0, 1},
      {"VqDemo.fdf", 31, kItalic, 0, u"", 0, 0},
      {"VqDemo.fdf", 61, 0, 0, u"", 2, 0},
      {"VqDemo.fdf", 62, 0, 0, u"", -3, 0},
      {"VqDemo.fdf", 4, 0, 0, u"Bold Italic", 3, 0},
      {"VqDemo.fdf", 3, kItalic, 0, u"Italic", 0, 1},
      {"VqDemo.fdf", 0, kSimBold, 0, u"", 0, 0},
      {"vqbitpcl.fdf", 25, 0, 0, u"", 0, 0},  // compared case-sensitively
  };
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.file ? c.file : "(none)") << " #" << c.number);
    CDocJobReset();
    font.Reset();
    font.Names(u"Any");
    if (c.file) {
      const std::string f = c.file;
      FontFile(std::u16string(f.begin(), f.end()));
    }
    Open();
    // Set directly, so no substitution takes part and the lookup by number is tested alone.
    font.desc.dwDeviceFace = c.number;
    font.desc.dwFlags = c.flags;
    font.desc.bCharSet = c.charSet;
    EXPECT_EQ(pdl.GetDeviceFontStrokeWeight(&font.desc), c.weight);
    EXPECT_EQ(pdl.GetDeviceFontStyle(&font.desc), c.style);
  }
}

// Through the device-font path: the selection carries the table's values,
// a negative stroke weight as a negative number.
TEST_F(DeviceFontTest, SelectionCarriesWeightAndStyle) {
  const struct {
    const char* file;
    DWORD number;
    const char* weight;
    const char* style;
  } cases[] = {
      {"VqBitPCL.fdf", 25, "ESC(s3B", "ESC(s4S"},
      {"VqDemo.fdf", 18, "ESC(s3B", "ESC(s4S"},
      {"VqDemo.fdf", 62, "ESC(s-3B", "ESC(s0S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    CDocJobReset();
    font.Reset();
    font.Names(u"Any");
    // The cases go up to device font 62, so the count is set above that.
    fontCount = 70;
    const std::string f = c.file;
    FontFile(std::u16string(f.begin(), f.end()));
    TtOption(3);
    Open();
    // Already marked as a device font, so the run needs no substitution table.
    font.desc.dwFlags = kResident;
    font.desc.dwDeviceFace = c.number;
    TextRun run(&font, u"AB");
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    EXPECT_NE(lines.find(c.weight), std::string::npos) << lines;
    // A style of 0 is still written out, as ESC(s0S for font 62.
    EXPECT_NE(lines.find(c.style), std::string::npos) << lines;
  }
}

}  // namespace
