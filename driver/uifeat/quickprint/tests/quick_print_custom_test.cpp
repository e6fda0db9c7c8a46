// The Quick Print page's custom paper sizes and fit-to-page scale: the
// chain of the UI language's record form, its operations, and the fit
// percentages the orientation click stores.
#include <cstring>
#include <vector>

#include "framework/custom_paper_store.h"
#include "qp_fixture.h"

namespace {

using qptest::World;

template <typename Record>
void StoreList(World& w, const std::vector<Record>& records) {
  const DWORD n = static_cast<DWORD>(records.size());
  w.pd.SetDword("JtCPSCount", n);
  w.pd.values["JtCPSData"].assign(reinterpret_cast<const BYTE*>(records.data()),
                                  reinterpret_cast<const BYTE*>(records.data()) + n * sizeof(Record));
}

TEST(QuickPrintCustomSizes, TheListOfTheLanguagesFormIsLoaded) {
  {
    // Narrow records: a size in thousandths of an inch and one in tenths
    // of a millimetre.
    World w;
    CPSRecord a{}, b{};
    std::strcpy(a.szName, "Letter-ish");
    a.nWidth = 8500, a.nLength = 11000, a.nUnit = kCpsUnitInch;
    std::strcpy(b.szName, "Card");
    b.nWidth = 1800, b.nLength = 2505, b.nUnit = kCpsUnitMm;
    StoreList(w, std::vector<CPSRecord>{a, b});
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->MakeCustomPaperHead());
    ASSERT_TRUE(w.tab->LoadCustomPaperSizes());
    ASSERT_NE(w.tab->FindCustomPaperSize(1), nullptr);
    EXPECT_STREQ(w.tab->FindCustomPaperSize(1)->rec.szName, "Card");
    EXPECT_EQ(w.tab->FindCustomPaperSize(0)->rec.nWidth, 8500);
    EXPECT_EQ(w.tab->FindCustomPaperSize(2), nullptr);
    EXPECT_EQ(w.tab->FindCustomPaperSizeW(0), nullptr) << "the wide chain stays empty";
    // Appending goes after the last entry.
    ASSERT_NE(w.tab->AppendCustomPaperSize("Third", 100, 200, kCpsUnitMm, 0), nullptr);
    EXPECT_STREQ(w.tab->FindCustomPaperSize(2)->rec.szName, "Third");
    // Freeing takes the head too: nothing is found or appended after.
    w.tab->FreeCustomPaperSizes();
    EXPECT_EQ(w.tab->FindCustomPaperSize(0), nullptr);
    EXPECT_EQ(w.tab->AppendCustomPaperSize("Late", 1, 1, 0, 0), nullptr);
  }
  {
    // Vietnamese: the wide records, the narrow chain empty.
    World w;
    w.pd.wLanguage = 0x042A;
    CPSRecordW a{};
    a.wszName[0] = u'V';
    a.nWidth = 2100, a.nLength = 2970, a.nUnit = kCpsUnitMm;
    StoreList(w, std::vector<CPSRecordW>{a});
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->UsesWideCustomList());
    ASSERT_TRUE(w.tab->MakeCustomPaperHead());
    ASSERT_TRUE(w.tab->LoadCustomPaperSizes());
    ASSERT_NE(w.tab->FindCustomPaperSizeW(0), nullptr);
    EXPECT_EQ(w.tab->FindCustomPaperSizeW(0)->rec.nLength, 2970);
    EXPECT_EQ(w.tab->FindCustomPaperSize(0), nullptr);
  }
  {
    // A count of 0 loads nothing.
    World w;
    StoreList(w, std::vector<CPSRecord>{});
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->MakeCustomPaperHead());
    EXPECT_FALSE(w.tab->LoadCustomPaperSizes());
    EXPECT_EQ(w.tab->FindCustomPaperSize(0), nullptr);
  }
}

INT SizeIndexOf(World& w, WORD code) {
  for (INT i = 0; i < w.pd.GetMDRecordCount(3); ++i) {
    WORD c = 0;
    std::memcpy(&c, reinterpret_cast<BYTE*>(w.pd.GetMDRecord(3, static_cast<WORD>(i))) + 16, 2);
    if (c == code) return i;
  }
  return -1;
}

TEST(QuickPrintCustomSizes, TheFitScaleIsStoredWithinItsLimits) {
  World w;
  ASSERT_TRUE(w.Open());
  const INT a4 = SizeIndexOf(w, 9), a5 = SizeIndexOf(w, 11);
  ASSERT_GE(a4, 0);
  ASSERT_GE(a5, 0);
  // An A4 document on A5 paper. Two model sizes compare the printable
  // areas of the PDL's records (the paper less 4.2 mm a side): 139.6 / 201.6
  // and 201.6 / 288.6, both 69 % truncated (the whole sheets would give 70).
  w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(a4);
  w.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(a5);
  w.Main()->dwPrintSize = (1u << 6) | (1u << 31);
  w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
  w.tab->UpdateFitScale();
  EXPECT_EQ((w.Main()->dwPrintSize >> 7) & 0xFFF, 69u);
  EXPECT_EQ((w.Main()->dwPrintSize >> 19) & 0xFFF, 69u);
  EXPECT_EQ(w.Main()->dwPrintSize & ((1u << 6) | (1u << 31)), (1u << 6) | (1u << 31)) << "the other bits are kept";
  struct Case {
    DWORD value, stored;
  };
  const Case cases[] = {{69, 69}, {15, 20}, {150, 69}, {40, 40}};
  for (const Case& c : cases) {
    w.tab->StoreScale(c.value);
    EXPECT_EQ(w.Main()->wFitScale, c.stored) << c.value;
  }
  // The orientation click stores the largest fit itself.
  w.Main()->wFitScale = 0;
  w.tab->OnOrientationClick();
  EXPECT_GE(w.Main()->wFitScale, 20);
}

// A print size of zero width or height has no fit percentage: the page
// takes 100 as the largest fit, so the orientation click stores 100 and not
// the smallest scale, and the stored percentages are left as they were.
TEST(QuickPrintCustomSizes, AFitThatCannotBeComputedIsStoredAs100) {
  struct Case {
    const char* what;
    INT width, length;  // tenths of a millimetre
  };
  const Case cases[] = {{"zero width", 0, 2970}, {"zero length", 2100, 0}};
  for (const Case& c : cases) {
    World w;
    CPSRecord r{};
    std::strcpy(r.szName, "Empty");
    r.nWidth = c.width, r.nLength = c.length, r.nUnit = kCpsUnitMm;
    StoreList(w, std::vector<CPSRecord>{r});
    ASSERT_TRUE(w.Open()) << c.what;
    const INT a5 = SizeIndexOf(w, 11);
    ASSERT_GE(a5, 0);
    // The document is the stored custom size (the first index past the
    // model's sizes), printed on A5.
    w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(w.pd.GetMDRecordCount(3));
    w.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(a5);
    const DWORD before = (55u << 7) | (66u << 19) | (1u << 6);
    w.Main()->dwPrintSize = before;
    w.Main()->wFitScale = 0;
    w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
    DWORD x = 1, y = 1;
    EXPECT_EQ(w.tab->ComputeFitScale(w.Main()->Paper.wDestPaperSizeIdx, &x, &y, false), 0u) << c.what;
    w.tab->OnOrientationClick();
    EXPECT_EQ(w.Main()->wFitScale, 100) << c.what;
    EXPECT_EQ(w.Main()->dwPrintSize, before) << c.what;
    // A computed fit afterwards is stored again: the real A4 document.
    const INT a4 = SizeIndexOf(w, 9);
    ASSERT_GE(a4, 0);
    w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(a4);
    w.tab->OnOrientationClick();
    EXPECT_LT(w.Main()->wFitScale, 100) << c.what;
    EXPECT_GE(w.Main()->wFitScale, 20) << c.what;
  }
}

}  // namespace
