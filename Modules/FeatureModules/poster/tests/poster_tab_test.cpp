// The poster tab's rules that hold without a window, and the advanced
// dialog's width texts: the poster sizes, the tile-list check, the slots of
// both pages' interfaces, and the width in millimetres and inches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "poster/adv_poster_dlg.h"
#include "poster/poster_tab.h"
#include "vtable_slots.h"

namespace {

TEST(PosterTabTest, OperationsSitInTheSlotsOfTheModulePageInterface) {
  // The list order is the expected slot order, and the final 2 is the slot of its first entry:
  // GetVersion sits at 2, GetPageOrder at 3 and so on. A virtual function inserted or moved in the
  // interface shifts those behind it and breaks callers built against the old layout.
  zv::test::ExpectConsecutiveSlots(
      {ZV_SLOT_OF(ApiControlSetPoster, GetVersion), ZV_SLOT_OF(ApiControlSetPoster, GetPageOrder),
       ZV_SLOT_OF(ApiControlSetPoster, GetTabId), ZV_SLOT_OF(ApiControlSetPoster, GetPrivateDataId),
       ZV_SLOT_OF(ApiControlSetPoster, GetTabName), ZV_SLOT_OF(ApiControlSetPoster, GetSize),
       ZV_SLOT_OF(ApiControlSetPoster, GetDefaultExtent), ZV_SLOT_OF(ApiControlSetPoster, SetPosition),
       ZV_SLOT_OF(ApiControlSetPoster, SetPageIndex), ZV_SLOT_OF(ApiControlSetPoster, GetPageIndex),
       ZV_SLOT_OF(ApiControlSetPoster, GetSubIndex), ZV_SLOT_OF(ApiControlSetPoster, GetPageData),
       ZV_SLOT_OF(ApiControlSetPoster, SetExpanded), ZV_SLOT_OF(ApiControlSetPoster, IsEnabled),
       ZV_SLOT_OF(ApiControlSetPoster, Show), ZV_SLOT_OF(ApiControlSetPoster, Activate),
       ZV_SLOT_OF(ApiControlSetPoster, DeActivate), ZV_SLOT_OF(ApiControlSetPoster, IsChanged),
       ZV_SLOT_OF(ApiControlSetPoster, CanApply), ZV_SLOT_OF(ApiControlSetPoster, SetUIManager),
       ZV_SLOT_OF(ApiControlSetPoster, GetUIManager), ZV_SLOT_OF(ApiControlSetPoster, DevModeChanged),
       ZV_SLOT_OF(ApiControlSetPoster, OnCollectionNotify), ZV_SLOT_OF(ApiControlSetPoster, IsStackable),
       ZV_SLOT_OF(ApiControlSetPoster, SetState), ZV_SLOT_OF(ApiControlSetPoster, GetState),
       ZV_SLOT_OF(ApiControlSetPoster, GetPluginData), ZV_SLOT_OF(ApiControlSetPoster, SetPluginData),
       ZV_SLOT_OF(ApiControlSetPoster, OnApply), ZV_SLOT_OF(ApiControlSetPoster, CheckControlAccess),
       ZV_SLOT_OF(ApiControlSetPoster, Lock), ZV_SLOT_OF(ApiControlSetPoster, Unlock),
       ZV_SLOT_OF(ApiControlSetPoster, GetSettingNodes), ZV_SLOT_OF(ApiControlSetPoster, LoadResString)},
      2);
  // Built with null for both arguments, so the calls below must answer from constants or cope with
  // having nothing behind them.
  ApiControlSetPoster tab(nullptr, nullptr);
  EXPECT_EQ(tab.GetVersion(), 2);
  EXPECT_EQ(tab.GetTabId(), 12u);
  EXPECT_EQ(tab.GetPageOrder(), 2500);
  SIZE extent{};
  tab.GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 155);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_EQ(tab.GetPluginData(1, nullptr, 0), -1);
  EXPECT_TRUE(tab.IsStackable());
  WCHAR wide[260];
  // The null last argument makes the load fail with false, and the test does not look at the
  // buffer afterwards.
  EXPECT_FALSE(tab.LoadResString(12, wide, nullptr));
  // Without a window the tab hides nothing.
  EXPECT_FALSE(tab.Show(nullptr));
}

// The first number of a text is across times down, so 0x00040002 gives 8. The sheet size matches
// the larger of the two counts times 8.5 x 11 inches with fractions cut off: 3 gives 25.5 x 33,
// shown as 25 x 33.
TEST(PosterTabTest, PosterSizesAndTheirTexts) {
  struct Case {
    bool bLarge, bPortrait;
    std::vector<DWORD> tilings;
    std::vector<std::string> texts;
  };
  // Only models with large sheets offer the 2-tile and 8-tile posters. Their unequal tilings turn
  // with the paper: portrait has 1 across and 2 down, landscape 2 across and 1 down, and the texts
  // stay the same.
  const Case cases[] = {
      // An A4 model with large sheets in portrait.
      {true,
       true,
       {0x00020001, 0x00020002, 0x00040002, 0x00030003, 0x00040004, 0x00050005},
       {"2 - 17 x 22 in.", "4 - 17 x 22 in.", "8 - 34 x 44 in.", "9 - 25 x 33 in.", "16 - 34 x 44 in.",
        "25 - 42 x 55 in."}},
      {true,
       false,
       {0x00010002, 0x00020002, 0x00020004, 0x00030003, 0x00040004, 0x00050005},
       {"2 - 17 x 22 in.", "4 - 17 x 22 in.", "8 - 34 x 44 in.", "9 - 25 x 33 in.", "16 - 34 x 44 in.",
        "25 - 42 x 55 in."}},
      {false,
       true,
       {0x00020002, 0x00030003, 0x00040004, 0x00050005},
       {"4 - 17 x 22 in.", "9 - 25 x 33 in.", "16 - 34 x 44 in.", "25 - 42 x 55 in."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bLarge) + std::to_string(c.bPortrait));
    EXPECT_EQ(PosterSizeList(c.bLarge, c.bPortrait), c.tilings);
    std::vector<std::string> texts;
    // Texts are built in list order, so the comparison also ties each text to its place in the
    // list.
    for (DWORD t : c.tilings) texts.push_back(PosterSizeText(t));
    EXPECT_EQ(texts, c.texts);
  }
}

// This check is narrower than the reading at print time: "5-" and "1-3-5" fail here, while
// IsPosterTileSelected takes an open range and a chain such as "2-4-6".
TEST(PosterTabTest, FullCheckOfTheTileList) {
  struct Case {
    const char* text;
    bool bPasses;
    const char* after;  // the text after the check
  };
  // Passing may change the text, since "1,3," loses its trailing comma. The two long cases mark
  // the length limit of an item: 33 digits at the end of the list pass, 34 digits with another
  // item behind them fail.
  const Case cases[] = {
      {"1,3,", true, "1,3"},
      {"1,3,5-12", true, "1,3,5-12"},
      {",1", false, ",1"},
      {"1-3-5", false, "1-3-5"},
      {"1,,3", false, "1,,3"},
      {"", false, ""},
      {"  7", true, "  7"},
      {"5-", false, "5-"},  // the item check takes no open range
      {"-5", false, "-5"},
      {"1,123456789012345678901234567890123", true, "1,123456789012345678901234567890123"},
      {"1,1234567890123456789012345678901234,2", false, "1,1234567890123456789012345678901234,2"},
      {"2,x", false, "2,x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The check edits its argument, so each case gets a writable copy. The zeroed array and the
    // size less one keep it terminated.
    char text[260] = {};
    std::strncpy(text, c.text, sizeof(text) - 1);
    EXPECT_EQ(CheckPosterRangeText(text), c.bPasses);
    // Compared after failures as well, because a refused text has to come back unchanged for the
    // user to correct.
    EXPECT_STREQ(text, c.after);
  }
  EXPECT_FALSE(CheckPosterRangeText(nullptr));
}

// Widths are whole numbers, in tenths for the millimetre form and hundredths for inches. Further
// decimals are cut and not rounded, so "30.45" gives 304, and "0.123456" in inches gives 12.
TEST(AdvPosterDlgTest, WidthTextsInMillimetresAndInches) {
  struct Case {
    const char16_t* text;
    // bComma adds the comma as a decimal sign and does not take the point away: "2.5" is read as
    // 25 either way, but "2,5" is invalid without it.
    bool bMm, bComma;
    // kIncomplete marks texts that can still grow into a number, such as "-" or ".", and so
    // differs from kInvalid for "1a", which no further typing can mend.
    PosterWidthText result;
    INT width;
  };
  const Case cases[] = {
      {u"30.45", true, false, PosterWidthText::kValid, 304},
      {u"030.4", true, false, PosterWidthText::kValid, 304},
      {u"1", false, false, PosterWidthText::kValid, 100},
      {u"01.20", false, false, PosterWidthText::kValid, 120},
      {u"2,5", true, true, PosterWidthText::kValid, 25},
      {u"2,5", true, false, PosterWidthText::kInvalid, 0},
      {u"2.5", true, true, PosterWidthText::kValid, 25},
      {u"99", true, false, PosterWidthText::kValid, 304},   // clamped to the upper limit
      {u"-3", true, false, PosterWidthText::kValid, 0},     // and to the lower one
      {u"1.2.", true, false, PosterWidthText::kInvalid, 0},
      {u"1a", true, false, PosterWidthText::kInvalid, 0},
      {u"", true, false, PosterWidthText::kIncomplete, 0},
      {u"-", true, false, PosterWidthText::kIncomplete, 0},
      {u".", true, false, PosterWidthText::kIncomplete, 0},
      {u",", true, true, PosterWidthText::kIncomplete, 0},
      {u"-.", true, false, PosterWidthText::kIncomplete, 0},
      {u"0.123456", false, false, PosterWidthText::kValid, 12},  // 5 characters read: 0.123
  };
  for (const Case& c : cases) {
    // Narrows each char16_t to a char for the trace, which loses nothing because the case texts
    // are plain ASCII.
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    INT w = 0;
    // The limits are in the same units as the result: 0 to 304 for millimetres, 0 to 120 for
    // inches. "99" becomes 990 and is clamped to 304, still as a valid text.
    EXPECT_EQ(ReadPosterWidth(c.text, c.bMm, c.bComma, 0, c.bMm ? 304 : 120, &w), c.result);
    // The width is compared only for valid texts; for the others the table's 0 is just a filler.
    if (c.result == PosterWidthText::kValid) {
      EXPECT_EQ(w, c.width);
    }
  }
  WCHAR text[16];
  // Output is padded with zeros to five characters, with one decimal in the millimetre form and
  // two for inches, so 5 becomes "000.5" and 120 becomes "01.20".
  FormatPosterWidth(304, true, text, 16);
  EXPECT_EQ(std::u16string(text), u"030.4");
  FormatPosterWidth(5, true, text, 16);
  EXPECT_EQ(std::u16string(text), u"000.5");
  FormatPosterWidth(120, false, text, 16);
  EXPECT_EQ(std::u16string(text), u"01.20");
  // 0x407 has to answer like 7 and 0x409 like 9, so the upper bits of the language value do not
  // change the result.
  for (WORD w : {5, 7, 0x407, 10, 39}) EXPECT_TRUE(PosterUsesDecimalComma(w)) << w;
  for (WORD w : {9, 0x409, 17, 4}) EXPECT_FALSE(PosterUsesDecimalComma(w)) << w;
}

}  // namespace
