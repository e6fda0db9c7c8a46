// The Quick Print page's custom paper sizes and fit-to-page scale: the
// chain of the UI language's record form, its operations, and the fit
// percentages the orientation click stores.
#include <cstring>
#include <vector>

#include "framework/custom_paper_store.h"
#include "qp_fixture.h"
#include "uifeat/panel_dlg.h"

namespace {

using qptest::World;

template <typename Record>
void StoreList(World& w, const std::vector<Record>& records) {
  const DWORD n = static_cast<DWORD>(records.size());
  w.pd.SetDword("JtCPSCount", n);
  w.pd.values["JtCPSData"].assign(reinterpret_cast<const BYTE*>(records.data()),
                                  reinterpret_cast<const BYTE*>(records.data()) + n * sizeof(Record));
}

// A stored size of the wide form (the Vietnamese UI's).
CPSRecordW SizeW(const char16_t* pszName, INT width, INT length, INT unit) {
  CPSRecordW r{};
  for (size_t i = 0; pszName[i] && i + 1 < sizeof(r.wszName) / sizeof(r.wszName[0]); ++i) r.wszName[i] = pszName[i];
  r.nWidth = width, r.nLength = length, r.nUnit = unit;
  return r;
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
    StoreList(w, std::vector<CPSRecordW>{SizeW(u"V", 2100, 2970, kCpsUnitMm)});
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

// Every paper source of the model takes the given limits: longest and
// shortest length, widest and narrowest width. False when a source record is
// too short to hold them.
bool SetSourceLimits(World& w, WORD longest, WORD shortest, WORD widest, WORD narrowest) {
  const INT n = w.pd.GetMDRecordCount(5);
  if (n <= 0) return false;
  for (INT i = 0; i < n; ++i) {
    ModelDataRecord* r = w.pd.GetMDRecord(5, static_cast<WORD>(i));
    if (!r || r->dwLength < 40) return false;
    const WORD limits[4] = {longest, shortest, widest, narrowest};
    std::memcpy(reinterpret_cast<BYTE*>(r) + 32, limits, sizeof limits);
  }
  return true;
}

CPSRecord Size(const char* pszName, INT width, INT length, INT unit) {
  CPSRecord r{};
  std::strcpy(r.szName, pszName);
  r.nWidth = width, r.nLength = length, r.nUnit = unit;
  return r;
}

// A custom size against the paper source of pdMain: a size whose unit flag
// is set is compared with the source's limits as they are, one whose flag is
// 0 with each limit taken as truncate(limit x 10 / 25.4) x 10 (432 gives
// 1700, 140 gives 550, 300 gives 1180, 100 gives 390).
TEST(QuickPrintCustomSizes, ASizeFitsWithinTheLimitsOfTheDocumentsSource) {
  World w;
  StoreList(w, std::vector<CPSRecord>{Size("One", 200, 279, kCpsUnitMm)});
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(SetSourceLimits(w, 432, 140, 300, 100));
  ASSERT_TRUE(w.tab->LoadPaperSourceTable());
  w.Main()->Paper.wSourceIdx = 0;
  w.tab->FreeCustomPaperSizes();
  ASSERT_TRUE(w.tab->MakeCustomPaperHead());
  ASSERT_TRUE(w.tab->LoadCustomPaperSizes());
  CPSNode* node = w.tab->FindCustomPaperSize(0);
  ASSERT_NE(node, nullptr);
  struct Case {
    INT unit, width, length;
    bool fits;
  };
  const Case cases[] = {
      {kCpsUnitMm, 200, 279, true},   {kCpsUnitMm, 300, 432, true},    {kCpsUnitMm, 100, 140, true},
      {kCpsUnitMm, 200, 433, false},  {kCpsUnitMm, 200, 139, false},   {kCpsUnitMm, 301, 279, false},
      {kCpsUnitMm, 99, 279, false},   {kCpsUnitInch, 1000, 1700, true}, {kCpsUnitInch, 1000, 550, true},
      {kCpsUnitInch, 1000, 1701, false}, {kCpsUnitInch, 1000, 549, false}, {kCpsUnitInch, 1180, 1000, true},
      {kCpsUnitInch, 1181, 1000, false}, {kCpsUnitInch, 389, 1000, false}, {kCpsUnitInch, 1000, 279, false},
  };
  for (const Case& c : cases) {
    node->rec.nUnit = c.unit, node->rec.nWidth = c.width, node->rec.nLength = c.length;
    EXPECT_EQ(w.tab->CustomSizeFits(node), c.fits) << c.unit << " " << c.width << " x " << c.length;
  }
  // A source index past the model's sources has no limits to fit.
  node->rec.nUnit = kCpsUnitMm, node->rec.nWidth = 200, node->rec.nLength = 279;
  w.Main()->Paper.wSourceIdx = static_cast<WORD>(w.pd.GetMDRecordCount(5));
  EXPECT_FALSE(w.tab->CustomSizeFits(node));
  EXPECT_FALSE(w.tab->CustomSizeFits(static_cast<const CPSNode*>(nullptr)));
}

// A model size may always come from the source; a custom size (an index past
// the model's sizes) only when it fits, and an index past the stored sizes
// never. The wide records of a Vietnamese UI follow the same rules.
TEST(QuickPrintCustomSizes, ThePaperSizeOfTheDocumentAgainstItsSource) {
  {
    World w;
    StoreList(w, std::vector<CPSRecord>{Size("Fits", 200, 279, kCpsUnitMm), Size("Long", 200, 500, kCpsUnitMm)});
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(SetSourceLimits(w, 432, 140, 300, 100));
    ASSERT_TRUE(w.tab->LoadPaperSourceTable());
    w.Main()->Paper.wSourceIdx = 0;
    w.tab->SelectCustomSize(0);
    const WORD m = static_cast<WORD>(w.pd.GetMDRecordCount(3));
    ASSERT_GT(m, 0);
    const struct {
      WORD index;
      bool allowed;
    } cases[] = {{0, true}, {static_cast<WORD>(m - 1), true}, {m, true}, {static_cast<WORD>(m + 1), false},
                 {static_cast<WORD>(m + 2), false}};
    for (const auto& c : cases) {
      w.Main()->Paper.wDestPaperSizeIdx = c.index;
      EXPECT_EQ(w.tab->IsPaperSizeAllowedForSource(), c.allowed) << c.index << " of " << m << " model sizes";
    }
  }
  {
    World w;
    w.pd.wLanguage = 0x042A;
    StoreList(w, std::vector<CPSRecordW>{SizeW(u"V", 200, 500, kCpsUnitMm)});
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(SetSourceLimits(w, 432, 140, 300, 100));
    ASSERT_TRUE(w.tab->LoadPaperSourceTable());
    w.Main()->Paper.wSourceIdx = 0;
    w.tab->SelectCustomSize(0);
    ASSERT_NE(w.tab->CurrentCustomSizeW(), nullptr);
    w.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(w.pd.GetMDRecordCount(3));
    EXPECT_FALSE(w.tab->IsPaperSizeAllowedForSource()) << "500 is longer than 432";
    w.tab->FindCustomPaperSizeW(0)->rec.nLength = 400;
    EXPECT_TRUE(w.tab->IsPaperSizeAllowedForSource());
  }
}

// The list read again with its n-th size current: none past the list, and
// no list at all when nothing is stored.
TEST(QuickPrintCustomSizes, SelectingACustomSizeReadsTheListAgain) {
  World w;
  StoreList(w, std::vector<CPSRecord>{Size("First", 200, 279, kCpsUnitMm), Size("Second", 210, 297, kCpsUnitMm)});
  ASSERT_TRUE(w.Open());
  w.tab->SelectCustomSize(0);
  ASSERT_NE(w.tab->CurrentCustomSize(), nullptr);
  EXPECT_STREQ(w.tab->CurrentCustomSize()->rec.szName, "First");
  w.tab->SelectCustomSize(1);
  ASSERT_NE(w.tab->CurrentCustomSize(), nullptr);
  EXPECT_STREQ(w.tab->CurrentCustomSize()->rec.szName, "Second");
  w.tab->SelectCustomSize(5);
  EXPECT_EQ(w.tab->CurrentCustomSize(), nullptr);
  EXPECT_NE(w.tab->FindCustomPaperSize(1), nullptr) << "the list itself is read";
  // A size stored since is in the list read again.
  StoreList(w, std::vector<CPSRecord>{Size("Only", 100, 150, kCpsUnitMm)});
  w.tab->SelectCustomSize(0);
  ASSERT_NE(w.tab->CurrentCustomSize(), nullptr);
  EXPECT_STREQ(w.tab->CurrentCustomSize()->rec.szName, "Only");
  // Nothing stored: no list and no current size.
  StoreList(w, std::vector<CPSRecord>{});
  w.tab->SelectCustomSize(0);
  EXPECT_EQ(w.tab->CurrentCustomSize(), nullptr);
  EXPECT_EQ(w.tab->FindCustomPaperSize(0), nullptr);
}

// Entering the page with the panel shown on the universal driver: when
// "ZvQPDefault" is 1 or the setup makes Quick Print the default tab, a
// custom size the document's source cannot take goes back to the first
// paper size and the print size stops being the output size.
TEST(QuickPrintActivate, AUniversalDriverCustomSizeTheSourceCannotTakeGoesBackToTheFirstSize) {
  struct Case {
    const char* what;
    const char16_t* driver;
    DWORD qpDefault;      // "ZvQPDefault"; 2: not stored
    bool tabDefault;      // setup +16 bit 10
    bool panelShown;
    INT length;           // the custom size's length, tenths of a millimetre
    bool reset;
  };
  const Case cases[] = {
      {"ZvQPDefault 1", u"Morvade Generic PCL", 1, false, true, 500, true},
      {"Quick Print the default tab", u"Morvade Generic PCL", 2, true, true, 500, true},
      {"neither", u"Morvade Generic PCL", 0, false, true, 500, false},
      {"the size fits", u"Morvade Generic PCL", 1, false, true, 279, false},
      {"not the universal driver", u"Morvade ZV-C4535 PCL", 1, false, true, 500, false},
      {"panel hidden", u"Morvade Generic PCL", 1, false, false, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.pd.driverName = c.driver;
    if (c.qpDefault != 2) w.pd.SetDword("ZvQPDefault", c.qpDefault);
    if (c.tabDefault) w.pd.Locks() |= 1u << 10;
    StoreList(w, std::vector<CPSRecord>{Size("Custom", 200, c.length, kCpsUnitMm)});
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(SetSourceLimits(w, 432, 140, 300, 100));
    CPanelDlg* panel = w.tab->Panel();
    ASSERT_NE(panel, nullptr);
    if (!c.panelShown) panel->Hide();
    const WORD custom = static_cast<WORD>(w.pd.GetMDRecordCount(3));
    w.Main()->Paper.wSourceIdx = 0;
    w.Main()->Paper.wDestPaperSizeIdx = custom;
    w.Main()->dwPrintSize |= 1u << 31;
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, c.reset ? 0 : custom);
    EXPECT_EQ((w.Main()->dwPrintSize >> 31) & 1u, c.reset ? 0u : 1u);
  }
}

}  // namespace

// The paper-source records the fit test reads are those of the page's
// source table, loaded on first use.
TEST(QuickPrintCustomSizes, SourceRecordsAreThoseOfTheFitTest) {
  World w;
  ASSERT_TRUE(w.Open());
  CommonRecordEntry* pEntries = reinterpret_cast<CommonRecordEntry*>(1);
  INT n = -1;
  ASSERT_TRUE(w.tab->GetSourceRecords(&pEntries, &n));
  EXPECT_NE(pEntries, nullptr);
  EXPECT_EQ(n, w.pd.GetMDRecordCount(5));
  ASSERT_TRUE(w.tab->LoadPaperSourceTable());
  CommonRecordEntry* pAgain = nullptr;
  INT nAgain = 0;
  ASSERT_TRUE(w.tab->GetSourceRecords(&pAgain, &nAgain));
  EXPECT_EQ(nAgain, n);
  EXPECT_TRUE(w.tab->GetSourceRecords(nullptr, nullptr));
}
