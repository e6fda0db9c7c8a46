// The Basic tab object: identity, the tab table, page initialisation and
// activation, the sheet procedure.
#include "basic_fixture.h"
#include "vtable_slots.h"

using namespace basictab;
using namespace basic;

namespace {

TEST(BasicTab, IdentityAndSlots) {
  World w;
  ASSERT_TRUE(w.Make());
  CControlSetBasic2& t = *w.tab;
  EXPECT_EQ(t.GetTabId(), 6000u);
  EXPECT_EQ(t.GetPrivateDataId(), 60000u);
  EXPECT_TRUE(t.CanApply());
  EXPECT_EQ(t.SetPluginData(5, nullptr, 0), -1);
  DWORD bin = 1;
  // The output-bin query is answered, though no bin is listed before the
  // page is set up.
  EXPECT_EQ(t.GetPluginData(5, &bin, 1001), -2);
  EXPECT_EQ(t.GetPluginData(60004, &bin, 1001), -1);
  // The overrides sit in the interface's entries, in its order.
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::GetTabId), zv::test::SlotOf(&CApiControlSet::GetTabId));
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::GetPrivateDataId),
            zv::test::SlotOf(&CApiControlSet::GetPrivateDataId));
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::CanApply), zv::test::SlotOf(&CApiControlSet::CanApply));
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::SetPluginData), zv::test::SlotOf(&CApiControlSet::SetPluginData));
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::GetPluginData), zv::test::SlotOf(&CApiControlSet::GetPluginData));
  zv::test::ExpectConsecutiveSlots({ZV_SLOT_OF(CControlSetBasic2, GetVersion), ZV_SLOT_OF(CControlSetBasic2, GetPageOrder),
                                    ZV_SLOT_OF(CControlSetBasic2, GetTabId),
                                    ZV_SLOT_OF(CControlSetBasic2, GetPrivateDataId)},
                                   2);
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::CanApply), 2u + 18u);
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::GetPluginData), 2u + 26u);
  EXPECT_EQ(zv::test::SlotOf(&CControlSetBasic2::SetPluginData), 2u + 27u);
}

TEST(BasicTab, TemplateByLanguage) {
  const struct {
    BYTE bLanguage;
    UINT nTemplate;
  } rows[] = {{9, kTemplateId}, {1, kTemplateIdRtl}, {13, kTemplateIdRtl}, {41, kTemplateIdRtl}, {17, kTemplateId}};
  for (const auto& r : rows) EXPECT_EQ(BasicTemplateFor(r.bLanguage), r.nTemplate) << int(r.bLanguage);
}

TEST(BasicTab, OpensAndSetsTheSheetProperty) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->IsInitialized());
  EXPECT_EQ(GetPropA(w.hSheet, "Tab_Hwnd"), static_cast<CAPIMainControlSet*>(w.tab));
  // Every control a Part names is in the template.
  for (INT id : {1010, 1011, 1012, 1016, 1017, 1083, 1084, 1085, 1086, 1093, 1094, 1337, 1338, 1339, 1340, 1508,
                 1518, 1519, 1520, 1521, 1522, 1523, 1524, 1525, 1699, 1700, 1701, 1702, 1703, 1828, 1922, 1923,
                 1925, 1926, 1929, 1930, 1933, 1935, 1936, 1938, 1939, 1940, 1946, 1986, 2021, 2055, 4124, 5123,
                 5124, 5154, 5161, 5162, 5163, 5164, 5165, 5166, 5167, 5168, 5169, 5170, 5171, 5172, 5173, 5174,
                 5176, 5177, 5178, 5204, 5294, 5295, 5296, 5421, 5422, 5426, 5433, 5434, 11693, 11694, 61361,
                 61409, 61410, 61411, static_cast<int>(kCustomPaperButton)})
    EXPECT_NE(w.Item(id), nullptr) << id;
}

// A list the page shows has something to choose: on the colour and the
// monochrome model, every visible combo box of the opened page has items.
TEST(BasicTab, NoVisibleListIsEmpty) {
  for (Model m : {Model::kDemo, Model::kMono}) {
    World w(m);
    ASSERT_TRUE(w.Open());
    int lists = 0;
    for (HWND h = GetWindow(w.Page(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      char16_t cls[32] = {};
      GetClassNameW(h, reinterpret_cast<LPWSTR>(cls), 32);
      if (std::u16string(cls) != u"ComboBox" || !IsWindowVisible(h)) continue;
      ++lists;
      EXPECT_GT(SendMessageW(h, CB_GETCOUNT, 0, 0), 0) << "list " << GetDlgCtrlID(h) << " shown empty";
    }
    EXPECT_GE(lists, 5) << "destination, paper size, print size, source and media type";
  }
}

}  // namespace
