// The Watermark tab's page object: its table of operations, its fixed
// answers and its refusals without printer data.
#include "watermark/watermark_page.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/ctrlset_collection_api.h"
#include "vtable_slots.h"
#include "watermark/control_set_watermark.h"

namespace {

#define S(name) ZV_SLOT_OF(ApiControlSetWatermark, name)

// Callers reach these operations by their position in the virtual table. Adding, removing or
// moving a virtual method shifts the ones after it, so the list has to keep the order of the
// table.
TEST(WatermarkPage, OperationsSitWhereTheInterfacePutsThem) {
  zv::test::ExpectConsecutiveSlots(
      {S(GetVersion), S(GetPageOrder), S(GetTabId), S(GetPrivateDataId), S(GetTabName), S(GetSize),
       S(GetDefaultExtent), S(SetPosition), S(SetPageIndex), S(GetPageIndex), S(GetSubIndex), S(GetPageData),
       S(SetExpanded), S(IsEnabled), S(Show), S(Activate), S(DeActivate), S(IsChanged), S(CanApply),
       S(SetUIManager), S(GetUIManager), S(DevModeChanged), S(OnCollectionNotify), S(IsStackable), S(SetState),
       S(GetState), S(GetPluginData), S(SetPluginData), S(OnApply), S(CheckControlAccess), S(Lock), S(Unlock),
       S(GetSettingNodes), S(LoadResString)},
      2);
}

// A bare page without manager or printer data must give these answers. IsChanged is true even
// though nothing was edited, so it cannot serve as a sign of a user's change.
TEST(WatermarkPage, FixedAnswers) {
  ApiControlSetWatermark page;
  EXPECT_EQ(page.GetVersion(), 2);
  EXPECT_EQ(page.GetPageOrder(), 2500);
  EXPECT_EQ(page.GetTabId(), 9u);
  EXPECT_EQ(page.GetPrivateDataId(), 0u);
  EXPECT_EQ(std::u16string(page.GetTabName()), u"Watermark");
  SIZE extent{};
  page.GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 155);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_TRUE(page.IsStackable());
  EXPECT_TRUE(page.IsChanged());
  EXPECT_TRUE(page.IsEnabled());
  EXPECT_EQ(page.GetPluginData(0, nullptr, 0), -1);
  EXPECT_EQ(page.GetPageData(nullptr), 0u);
  page.SetState(1);
  EXPECT_EQ(page.GetState(), 1);
  page.SetPageIndex(3, 1);
  EXPECT_EQ(page.GetPageIndex(), 3);
  EXPECT_EQ(page.GetSubIndex(), 1);
}

// Ids 0 and 20000 are accepted with exactly four bytes and answer 8. A wrong size, another id or a
// null pointer gives -1.
TEST(WatermarkPage, PluginDataTakesOnlyTheResourceInstance) {
  ApiControlSetWatermark page;
  const std::uint32_t handle = 0x1234;
  const struct {
    DWORD id;
    INT cb;
    INT expected;
  } cases[] = {{0, 4, 8}, {20000, 4, 8}, {20000, 8, -1}, {50000, 4, -1}, {1, 4, -1}, {0, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(page.SetPluginData(c.id, &handle, c.cb), c.expected) << c.id << " " << c.cb;
  EXPECT_EQ(page.SetPluginData(0, nullptr, 4), -1);
}

TEST(WatermarkPage, WithoutPrinterDataNothingIsAppliedOrLeft) {
  ApiControlSetWatermark page;
  EXPECT_FALSE(page.CanApply());
  EXPECT_FALSE(page.DeActivate(0));
  // Having nothing to apply counts as success here, although CanApply has just answered false.
  EXPECT_TRUE(page.OnApply());
  WCHAR wide[260];
  char narrow[260];
  // Both buffers are required. Given both, the call succeeds even without a source for the text
  // and leaves an empty string; wide starts uninitialised, so its zero must come from the call.
  EXPECT_FALSE(page.LoadResString(9, nullptr, narrow));
  EXPECT_FALSE(page.LoadResString(9, wide, nullptr));
  EXPECT_TRUE(page.LoadResString(9, wide, narrow));
  EXPECT_EQ(wide[0], 0);
  // Starts at 1 so that the 0 below proves GetSize wrote to it.
  SIZE size{1, 1};
  page.GetSize(&size);
  EXPECT_EQ(size.cx, 0);
  EXPECT_FALSE(page.Show(nullptr));
}

TEST(WatermarkPage, TheCollectionOwnsOnePageOnTheDocumentSheet) {
  CControlSetWatermark collection(nullptr);
  CApiControlSet* pPage = collection.GetControlSet(0, kSheetDocument);
  // Asserted because the lines below dereference the page. The test does not delete it, since the
  // collection owns it.
  ASSERT_NE(pPage, nullptr);
  EXPECT_EQ(pPage->GetTabId(), 9u);
  EXPECT_EQ(pPage->GetUIManager(), &collection);
  EXPECT_EQ(collection.GetControlSet(1, kSheetDocument), nullptr);
}

TEST(WatermarkPage, ThePageListEditKeepsRoomForTheTerminator) {
  // sizeof counts bytes, so the equality also holds the list to one byte a character. If either
  // side changes alone, the edit could accept more or less than the block can store.
  EXPECT_EQ(static_cast<size_t>(wmpage::kPageListChars) + 1, sizeof(WatermarkBlock::PageList));
}

// A positive delta lowers the value, as with an up-down control whose arrows are reversed. With
// snapping, a value between steps moves to a multiple instead of by the full delta: 47 goes to 40
// and not 37, 43 to 50, while 30 goes on to 20. A delta of 1 is never rounded in these rows: 13
// gives 12.
TEST(WatermarkPage, SpinStepsSnapToTensOrFives) {
  const struct {
    INT current, delta;
    bool snap;
    INT expected;
  } cases[] = {{13, 5, true, 10},   {20, 5, true, 15},   {13, 1, true, 12},  {13, -1, true, 14},
               {0, -5, true, 5},    {-13, 5, true, -20}, {-12, -5, true, -10}, {47, 10, true, 40},
               {43, -10, true, 50}, {30, 10, true, 20},  {13, 5, false, 8},  {0, 1, false, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(wmpage::SpinStepValue(c.current, c.delta, c.snap), c.expected)
        << c.current << " " << c.delta << " " << c.snap;
}

TEST(WatermarkPage, FaceNamesAreKeptOnceInOrderUpTo1024) {
  ApiControlSetWatermark page;
  // An empty list answers false.
  EXPECT_FALSE(page.SortFaceNames());
  for (const char16_t* name : {u"Times", u"Arial", u"Times", u"arial", u"Courier"}) page.AddFaceName(name);
  page.AddFaceName(u"A face name far longer than thirty-one characters");
  page.AddFaceName(nullptr);
  EXPECT_TRUE(page.SortFaceNames());
  // The order goes by character code: the blank in "A face" sorts before the r of "Arial", and
  // "arial" comes after "Times". Duplicates are matched with case, so "Arial" and "arial" both
  // stay. The long name is cut to 31 characters and null is ignored.
  const std::vector<std::u16string> expected{u"A face name far longer than thi", u"Arial", u"Courier", u"Times", u"arial"};
  EXPECT_EQ(page.GetFaceNames(), expected);
  // 1100 different names on top of the 5 held: 1019 fit before the list reaches 1024, and the rest
  // are dropped.
  for (int i = 0; i < 1100; ++i) page.AddFaceName(std::u16string(u"F" + std::u16string(1, static_cast<char16_t>(0x100 + i))).c_str());
  EXPECT_EQ(page.GetFaceNames().size(), 1024u);
}

// A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red. For the
// listed colours the two functions undo each other.
TEST(WatermarkPage, ColourNamesAndColoursMatch) {
  const struct {
    COLORREF cr;
    UINT id;
  } cases[] = {{0x000000, 1870}, {0xC8C8C8, 1871}, {0x0000FF, 1872}, {0x00FFFF, 1873}, {0x00FF00, 1874},
               {0xFFFF00, 1875}, {0xFF0000, 1876}, {0xFF00FF, 1877}, {0xE6E6E6, 1900}, {0x4D4D4D, 1906},
               {0x1A1A1A, 1908}};
  for (const auto& c : cases) {
    EXPECT_EQ(ApiControlSetWatermark::ColorToStringId(c.cr), c.id) << std::hex << c.cr;
    EXPECT_EQ(ApiControlSetWatermark::ColorFromStringId(c.id), c.cr) << c.id;
  }
  EXPECT_EQ(ApiControlSetWatermark::ColorToStringId(0x123456), 1878u);
  // 0 is also the value of black, id 1870, so the result alone does not tell an unknown id from
  // black.
  EXPECT_EQ(ApiControlSetWatermark::ColorFromStringId(1878), 0u);
  EXPECT_EQ(ApiControlSetWatermark::ColorFromStringId(42), 0u);
}

}  // namespace
