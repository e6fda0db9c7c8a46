// The extent of a watermark definition's text, as the watermark page keeps
// it for pdMain: measured in the definition's face, style and size (960ths
// of an inch), none without its arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/pdmain.h"
#include "framework/watermark_store.h"
#include "printer_data_model_test_support.h"

namespace {

// The record starts zeroed, and that supplies the terminators: the text is copied without its own,
// so u"DRAFT" fills 10 bytes and the next WCHAR stays 0, and the face copy stops one byte short of
// its field. The text's length is not checked, so it must be shorter than szText.
WatermarkRecord Definition(const char16_t* text, const char* face, DWORD points, DWORD style) {
  WatermarkRecord r{};
  std::memcpy(r.szText, text, std::char_traits<char16_t>::length(text) * sizeof(WCHAR));
  std::strncpy(r.szFontName, face, sizeof(r.szFontName) - 1);
  r.dwSize = points;
  r.dwValue292 = style;
  return r;
}

class MeasureTextTest : public testing::Test {
 protected:
  void SetUp() override {
    pd.UseSetup();
    dm = zvtest::DevModeWithArea(static_cast<WORD>(kPdMainSize + 64));
    zvtest::PutPrivateBlock(dm, 0, kBlockIdMain, kPdMainVersion, kPdMainSize);
    pd.UseDevMode(dm);
  }
  bool Measure(const WatermarkRecord& r, LONG* cx, LONG* cy) {
    // Supplies the fixture's valid printer data, DEVMODE and pdMain, so tests that use it differ
    // only in the record.
    return CWMSettings::MeasureText(&pd, &r, pd.GetDevModeW(), pd.GetMainPrivateData(), cx, cy);
  }
  mdtest::CTestPrinterData pd;
  std::vector<BYTE> dm;
};

TEST_F(MeasureTextTest, ExtentFollowsSizeStyleAndText) {
  LONG cx72 = 0, cy72 = 0, cx144 = 0, cy144 = 0, cxBold = 0, cyBold = 0, cxLong = 0, cyLong = 0;
  ASSERT_TRUE(Measure(Definition(u"DRAFT", "Liberation Sans", 72, 0), &cx72, &cy72));
  ASSERT_TRUE(Measure(Definition(u"DRAFT", "Liberation Sans", 144, 0), &cx144, &cy144));
  ASSERT_TRUE(Measure(Definition(u"DRAFT", "Liberation Sans", 72, 4), &cxBold, &cyBold));
  ASSERT_TRUE(Measure(Definition(u"DRAFT DRAFT", "Liberation Sans", 72, 0), &cxLong, &cyLong));
  // 72 points are 960 units of character height; the cell is a little more.
  EXPECT_GE(cy72, 960);
  EXPECT_LT(cy72, 1300);
  EXPECT_GT(cx72, 2000);
  // The slack is a twentieth of the single width, 2.5 % of the doubled one: a width of 3000 at 72
  // points allows 5850 to 6150 at 144.
  EXPECT_NEAR(cx144, 2 * cx72, cx72 / 20);
  EXPECT_NEAR(cy144, 2 * cy72, cy72 / 20);
  EXPECT_GT(cxBold, cx72);
  // More than double, because the longer text is the short one twice plus the space between.
  EXPECT_GT(cxLong, 2 * cx72);
}

TEST_F(MeasureTextTest, FieldsAreReadWithinTheirWidths) {
  // A text and a face that fill their fields without a terminator.
  WatermarkRecord full = Definition(u"", "", 72, 0);
  for (WCHAR& c : full.szText) c = u'M';
  // Overwrites even the last byte, which Definition leaves 0, so only the field's size can end the
  // face name.
  std::memset(full.szFontName, 'A', sizeof(full.szFontName));
  LONG cx = 0, cy = 0;
  ASSERT_TRUE(Measure(full, &cx, &cy));
  LONG cx39 = 0, cy39 = 0;
  WatermarkRecord shorter = full;
  // Ends the copy after 39 characters; a wider result for the full text proves that the character
  // at index 39 is measured too.
  shorter.szText[39] = 0;
  ASSERT_TRUE(Measure(shorter, &cx39, &cy39));
  EXPECT_GT(cx, cx39);
}

TEST_F(MeasureTextTest, NothingWithoutItsArguments) {
  const WatermarkRecord r = Definition(u"DRAFT", "Liberation Sans", 72, 0);
  // Starting from 5 makes a 0 afterwards proof that the failing call wrote it, hence the reset
  // before the next calls.
  LONG cx = 5, cy = 5;
  EXPECT_FALSE(CWMSettings::MeasureText(nullptr, &r, pd.GetDevModeW(), pd.GetMainPrivateData(), &cx, &cy));
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  cx = cy = 5;
  EXPECT_FALSE(CWMSettings::MeasureText(&pd, nullptr, pd.GetDevModeW(), pd.GetMainPrivateData(), &cx, &cy));
  EXPECT_EQ(cx, 0);
  cx = cy = 5;
  EXPECT_FALSE(CWMSettings::MeasureText(&pd, &r, nullptr, pd.GetMainPrivateData(), &cx, &cy));
  EXPECT_EQ(cy, 0);
  cx = cy = 5;
  EXPECT_FALSE(CWMSettings::MeasureText(&pd, &r, pd.GetDevModeW(), nullptr, &cx, &cy));
  EXPECT_EQ(cx, 0);
  // Only the result is checked here, as cy was not set to 5 again.
  EXPECT_FALSE(CWMSettings::MeasureText(&pd, &r, pd.GetDevModeW(), pd.GetMainPrivateData(), nullptr, &cy));
}

}  // namespace
