// The Basic page's long-paper rules, the media types forced by envelope and
// postcard sizes, and the items of the paper-size list: texts with the fit
// percentage, the selection, the preference order, device option 45.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "basic_page_helpers.h"
#include "framework/page_size_preferences.h"

namespace {

using basictab::Model;
using basictab::World;
using namespace basictab;
using namespace basic;

constexpr DWORD kRestoreNup = 1u << 3;      // setup +1920 bit 3
constexpr DWORD kRestoreStorage = 1u << 5;  // setup +1920 bit 5

// A custom paper 480.0 mm long (tenths of a millimetre), longer than any
// model's normal limit (356.1 mm, or 470.1 mm on the long-paper families);
// or a model size.
void ChooseLongPaper(World& w, bool bLong) {
  PDMAIN& m = *w.Main();
  const INT n = w.pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  m.Paper.wPaperSizeIdx = static_cast<WORD>(bLong ? n : 0);
  m.CustomPaper.dwUnit = 2;
  m.CustomPaper.dwWidth = 2100;
  m.CustomPaper.dwLength = 4800;
  m.DestCustomPaper.dwUnit = 2;
  m.DestCustomPaper.dwWidth = 2100;
  m.DestCustomPaper.dwLength = 4800;
  w.tab->ApplyLongPaperRules();
}

TEST(BasicPaper, LongPaperTakesAndGivesBackPagesPerSheet) {
  struct Case {
    const char* what;
    DWORD dwLockWord;
    WORD wAfter;
  };
  const Case cases[] = {
      {"pages per sheet come back", kRestoreNup, 4},
      {"nothing comes back", 0, 1},
      {"only job storage comes back", kRestoreStorage, 1},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.setup.sAdminFlags3.dwFlags = c.dwLockWord;
    ASSERT_TRUE(w.Open()) << c.what;
    PDMAIN& m = *w.Main();
    m.Nup.wPagesPerSheet = 4;
    m.Nup.dwFlags |= 1u;
    m.Nup.wOrder = 3;
    ChooseLongPaper(w, true);
    EXPECT_EQ(m.bNo1200Dpi, 1) << c.what;
    EXPECT_EQ(m.Nup.wPagesPerSheet, 1) << c.what;
    EXPECT_EQ(m.wSavedPagesPerSheet, 4) << c.what;
    EXPECT_EQ(m.wSavedNupOrder, 3) << c.what;
    ChooseLongPaper(w, false);
    EXPECT_EQ(m.bNo1200Dpi, 0) << c.what;
    EXPECT_EQ(m.Nup.wPagesPerSheet, c.wAfter) << c.what;
    if (c.wAfter == 4) {
      EXPECT_EQ(m.Nup.wOrder, 3) << c.what;
      EXPECT_EQ(m.Nup.dwFlags & 1u, 1u) << c.what;
    }
    // Dropped or given back, the saved count is used once.
    m.Nup.wPagesPerSheet = 2;
    w.pd.setup.sAdminFlags3.dwFlags = kRestoreNup;
    ChooseLongPaper(w, false);
    EXPECT_EQ(m.Nup.wPagesPerSheet, 2) << c.what;
  }
}

TEST(BasicPaper, LongPaperTakesAndGivesBackTheStorageMode) {
  for (DWORD dwLock : {kRestoreStorage, kRestoreNup}) {
    World w;
    w.pd.setup.sAdminFlags3.dwFlags = dwLock;
    ASSERT_TRUE(w.Open());
    PDMAIN& m = *w.Main();
    m.dwJobRetention = 10u | (1u << 20);
    m.JobStorage.dwAltMode |= 1u << 30;
    ChooseLongPaper(w, true);
    EXPECT_EQ(m.dwJobRetention, 1u);
    EXPECT_EQ(m.JobStorage.dwAltMode & (1u << 30), 0u);
    ChooseLongPaper(w, false);
    const bool bBack = dwLock == kRestoreStorage;
    EXPECT_EQ(m.dwJobRetention, bBack ? (10u | (1u << 20)) : 1u) << dwLock;
    EXPECT_EQ((m.JobStorage.dwAltMode >> 30) & 1u, bBack ? 1u : 0u) << dwLock;
  }
}

// Long paper leaves no poster, scaling, rotation or feed-edge option.
TEST(BasicPaper, LongPaperSwitchesOffPosterScalingAndRotation) {
  World w;
  ASSERT_TRUE(w.pd.PutPoster(0x00020002u));
  ASSERT_TRUE(w.Open());
  PDMAIN& m = *w.Main();
  m.dwFlags |= kPdMainFlagPoster | (1u << 2);
  m.Scale.wScalePercent = 150;
  m.wFeedingEdge |= 1u << 9;
  CheckDlgButton(w.Page(), kRotateCheck, BST_CHECKED);
  ChooseLongPaper(w, true);
  ASSERT_NE(w.pd.Poster(), nullptr);
  EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling);
  EXPECT_EQ(m.dwFlags & (kPdMainFlagPoster | (1u << 2)), 0u);
  EXPECT_EQ(m.Scale.wScalePercent, 100);
  EXPECT_EQ(m.wFeedingEdge & (1u << 9), 0);
  EXPECT_FALSE(w.Checked(kRotateCheck));
  EXPECT_FALSE(w.Enabled(kRotateCheck));
}

// Two sheets in one process: what one saved is never given back on the
// other, which saved nothing.
TEST(BasicPaper, SavedPagesPerSheetBelongToTheirSheet) {
  World a, b;
  a.pd.setup.sAdminFlags3.dwFlags = kRestoreNup;
  b.pd.setup.sAdminFlags3.dwFlags = kRestoreNup;
  ASSERT_TRUE(a.Open());
  ASSERT_TRUE(b.Open());
  a.Main()->Nup.wPagesPerSheet = 4;
  b.Main()->Nup.wPagesPerSheet = 2;
  b.Main()->wSavedPagesPerSheet = 0;
  ChooseLongPaper(a, true);
  ChooseLongPaper(b, false);
  EXPECT_EQ(b.Main()->Nup.wPagesPerSheet, 2);
  ChooseLongPaper(a, false);
  EXPECT_EQ(a.Main()->Nup.wPagesPerSheet, 4);
}

// The resolution at 1200 dpi: the quality record's default mode for its
// selector, or its first offered mode.
TEST(BasicPaper, LongPaperLowersTheResolution) {
  struct Case {
    const char* what;
    DWORD dwResolution;
    LONG nMode;
    WORD wOffered, wSelector, wDefault, wDefault3;
    DWORD dwExpected;
    LONG nModeAfter;
    DWORD dwFlagAfter;
  };
  const Case cases[] = {
      {"mode 2, default 0, modes 2 and 3 offered", 1200, 2, 0x000C, 1, 0, 0, 600, 2, 0},
      {"mode 0, default mode 1", 1200, 0, 0x000E, 0, 1, 0, 600, 1, 1},
      {"mode 1, default mode 3", 1200, 1, 0x000E, 2, 3, 0, 300, 3, 0},
      {"custom mode, its default 1", 1200, 3, 0x000E, 0, 0, 1, 600, 3, 1},
      {"custom mode, its default 0", 1200, 3, 0x000E, 0, 0, 0, 1200, 3, 0},
      {"600 dpi untouched", 600, 2, 0x000E, 0, 3, 3, 600, 2, 0},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    ModelDataRecord* q = w.tab->GetPrinterCommonData()->FindPdlQuality(w.pd.setup.bPdlId);
    ASSERT_NE(q, nullptr) << c.what;
    BYTE* p = reinterpret_cast<BYTE*>(q);
    std::memcpy(p + 34, &c.wOffered, 2);
    std::memcpy(p + 36, &c.wSelector, 2);
    for (DWORD off = 38; off <= 42; off += 2) {
      const WORD w0 = (off - 38) / 2 == c.wSelector ? c.wDefault : 0;
      std::memcpy(p + off, &w0, 2);
    }
    std::memcpy(p + 44, &c.wDefault3, 2);
    PDMAIN& m = *w.Main();
    m.dwResolution = c.dwResolution;
    m.dwResolutionFlags = 0;
    m.dwQualityMode = c.nMode;
    ChooseLongPaper(w, true);
    EXPECT_EQ(m.dwResolution, c.dwExpected) << c.what;
    EXPECT_EQ(m.dwQualityMode, c.nModeAfter) << c.what;
    EXPECT_EQ(m.dwResolutionFlags & 1u, c.dwFlagAfter) << c.what;
  }
}

// Envelope and postcard sizes on class 2 and 3 models of family 30 or
// later force their media types; a message tells the user once.
TEST(BasicPaper, MediaTypeForcedByTheSize) {
  struct Case {
    const char* what;
    DWORD dwClass;
    WORD wFamily;
    DWORD dwCode;
    bool bPostcardType;  // the model has a type-265 media
    SHORT sMediaBefore;
    UINT uMessage;  // 0: none
    SHORT sMediaAfter;
  };
  const Case cases[] = {
      {"envelope on class 3, family 35", 3, 35, 20, true, 265, 9144, 264},
      {"envelope already chosen", 3, 35, 20, true, 264, 0, 264},
      {"envelope on class 2, family 30", 2, 30, 540, true, 256, 9144, 264},
      {"envelope on family 29", 3, 29, 20, true, 256, 0, 256},
      {"envelope on class 1", 1, 40, 20, true, 256, 0, 256},
      {"postcard", 3, 35, 43, true, 256, 9145, 265},
      {"postcard on a model without postcard media", 3, 35, 43, false, 256, 0, 256},
      {"plain size", 3, 35, 9, true, 256, 0, 256},
  };
  for (const Case& c : cases) {
    World w;
    SetClassAndFamily(w.pd, c.dwClass, c.wFamily);
    // Media types 5 and 6 of the model become envelope (264) and postcard (265).
    const WORD wTypes[2] = {264, static_cast<WORD>(c.bPostcardType ? 265 : 263)};
    for (WORD i = 0; i < 2; ++i) {
      ModelDataRecord* r = w.pd.GetMDRecord(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(5 + i));
      ASSERT_NE(r, nullptr) << c.what;
      std::memcpy(reinterpret_cast<BYTE*>(r) + 14, &wTypes[i], 2);
    }
    ASSERT_TRUE(w.Open()) << c.what;
    w.Dev()->dmMediaType = c.sMediaBefore;
    zv::msgbox::Clear();
    w.tab->ApplyMediaTypeForPaperSize(c.dwCode, 0);
    const auto shown = zv::msgbox::Shown();
    if (c.uMessage) {
      ASSERT_EQ(shown.size(), 1u) << c.what;
      EXPECT_EQ(shown[0].text, w.pd.strings[c.uMessage]) << c.what;
      EXPECT_EQ(shown[0].caption, w.pd.strings[9143]) << c.what;
    } else {
      EXPECT_TRUE(shown.empty()) << c.what;
    }
    EXPECT_EQ(w.Dev()->dmMediaType, c.sMediaAfter) << c.what;
    if (c.sMediaAfter == 264 || c.sMediaAfter == 265) {
      const bool b264 = c.sMediaAfter == 264;
      EXPECT_EQ(w.Main()->bMediaForced264, b264 ? 1 : 0) << c.what;
      EXPECT_EQ(w.Main()->bMediaForced265, b264 ? 0 : 1) << c.what;
      EXPECT_EQ(w.Main()->Paper.wMediaTypeIdx, b264 ? 5 : 6) << c.what;
    }
    // A second call shows nothing more.
    zv::msgbox::Clear();
    w.tab->ApplyMediaTypeForPaperSize(c.dwCode, 0);
    EXPECT_TRUE(zv::msgbox::Shown().empty()) << c.what << ": second call";
  }
}

std::u16string ItemText(World& w, INT nItem) {
  HWND h = w.Item(kPaperSizeList);
  const auto n = SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(nItem), 0);
  std::u16string s(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(s.data()));
  return s;
}

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The item text by language: "[name [71%" right to left, "name  [71%]"
// otherwise, the name alone when the percentage is switched off; the item
// data is the paper code over the index.
TEST(BasicPaper, PaperSizeItemTextsAndData) {
  struct Case {
    WORD wLanguage;
    bool bNoPercent;
  };
  for (const Case& c : {Case{0x0409, false}, Case{13, false}, Case{1, false}, Case{0x0409, true}}) {
    World w;
    w.pd.wLanguage = c.wLanguage;
    w.pd.strings = {};
    w.pd.LoadEnglishTexts();
    ASSERT_TRUE(w.Open());
    CommonRecordEntry* pSizes = nullptr;
    INT n = 0;
    ASSERT_TRUE(w.tab->GetPrinterCommonData()->GetMediaSizeTable(&pSizes, &n));
    ASSERT_GT(n, 2);
    if (c.bNoPercent) w.Main()->wFullBleed |= 1;
    SendMessageW(w.Item(kPaperSizeList), CB_RESETCONTENT, 0, 0);
    const INT nIndex = 2;
    const INT nPercent = w.tab->GetFitScale(nIndex);
    ASSERT_GT(nPercent, 0);
    const INT nPos = w.tab->AddPaperSizeItem(&pSizes[nIndex], nIndex);
    ASSERT_EQ(nPos, 0);
    const std::u16string name = w.pd.strings[ReadMDField<WORD>(pSizes[nIndex].pRecord, 12)];
    const std::u16string pct = U16(std::to_string(nPercent));
    std::u16string expected = name + u"  [" + pct + u"%]";
    if (c.wLanguage == 1 || c.wLanguage == 13) expected = u"[" + name + u" [" + pct + u"%";
    if (c.bNoPercent) expected = name;
    EXPECT_EQ(ItemText(w, 0), expected) << c.wLanguage;
    const LPARAM data = SendMessageW(w.Item(kPaperSizeList), CB_GETITEMDATA, 0, 0);
    EXPECT_EQ(static_cast<DWORD>(data), (DWORD{ReadMDField<WORD>(pSizes[nIndex].pRecord, 16)} << 16) | 2u);
  }
}

// A size whose fit cannot be computed is left out.
TEST(BasicPaper, SizeWithoutFitPercentageIsLeftOut) {
  World w;
  ASSERT_TRUE(w.Open());
  CommonRecordEntry* pSizes = nullptr;
  INT n = 0;
  ASSERT_TRUE(w.tab->GetPrinterCommonData()->GetMediaSizeTable(&pSizes, &n));
  auto* r = reinterpret_cast<MDMediaSizeRecord*>(pSizes[3].pRecord);
  r->sWidth = 0;
  r->sLength = 0;
  r->wPrintablePort[0] = r->wPrintablePort[1] = r->wPrintableLand[0] = r->wPrintableLand[1] = 0;
  ASSERT_LT(w.tab->GetFitScale(3), 0);
  SendMessageW(w.Item(kPaperSizeList), CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(w.tab->AddPaperSizeItem(&pSizes[3], 3), 0);
  EXPECT_EQ(SendMessageW(w.Item(kPaperSizeList), CB_GETCOUNT, 0, 0), 0);
}

TEST(BasicPaper, SelectsTheItemOfTheStoredPaperSize) {
  World w;
  ASSERT_TRUE(w.Open());
  CommonRecordEntry* pSizes = nullptr;
  INT n = 0;
  ASSERT_TRUE(w.tab->GetPrinterCommonData()->GetMediaSizeTable(&pSizes, &n));
  SendMessageW(w.Item(kPaperSizeList), CB_RESETCONTENT, 0, 0);
  for (INT i : {4, 1, 3}) ASSERT_GE(w.tab->AddPaperSizeItem(&pSizes[i], i), 0);
  SendMessageW(w.Item(kPaperSizeList), CB_SETCURSEL, 0, 0);
  for (WORD wStored : {WORD{1}, WORD{3}, WORD{2}}) {
    w.Main()->Paper.wDestPaperSizeIdx = wStored;
    w.tab->SelectCurrentPaperSize();
    // Index 2 is not listed: the selection stays.
    const LPARAM expected = wStored == 2 ? 3 : wStored;
    EXPECT_EQ(w.SelectedData(kPaperSizeList) & 0xFFFF, expected) << wStored;
  }
}

// Every filling of the paper-size list (entering the page, the list
// enhancement, a print size) ends with the sizes a new page lists, whatever
// the list held before, and the stored size selected; with the stored size
// not listed, nothing is selected.
TEST(BasicPaper, PaperSizeListHoldsItsSizesAfterEveryFilling) {
  World w;
  ASSERT_TRUE(w.Open());
  HWND hList = w.Item(kPaperSizeList);
  const auto sizes = tabtest::ComboEntries(hList);
  ASSERT_GT(sizes.size(), 3u);
  auto selected = [&w]() { return w.SelectedData(kPaperSizeList) & 0xFFFF; };
  EXPECT_EQ(selected(), w.Main()->Paper.wDestPaperSizeIdx);
  const auto second = sizes[1];
  struct Step {
    const char* what;
    std::function<void(World&)> act;
  };
  const Step steps[] = {
      {"entered again",
       [](World& w) {
         ASSERT_TRUE(w.tab->DeActivate(0));
         ASSERT_TRUE(w.tab->Activate(0));
       }},
      {"the list emptied, then entered again",
       [](World& w) {
         SendMessageW(w.Item(kPaperSizeList), CB_RESETCONTENT, 0, 0);
         ASSERT_TRUE(w.tab->DeActivate(0));
         ASSERT_TRUE(w.tab->Activate(0));
       }},
      {"an item's text replaced by one as long, then the list enhancement",
       [&second](World& w) {
         HWND h = w.Item(kPaperSizeList);
         const std::u16string other(second.first.size(), u'X');
         SendMessageW(h, CB_DELETESTRING, 1, 0);
         SendMessageW(h, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(other.c_str()));
         SendMessageW(h, CB_SETITEMDATA, 1, second.second);
         w.Check(kListEnhancementCheck, true);
       }},
      {"an item's data changed, then the print size chosen again",
       [](World& w) {
         SendMessageW(w.Item(kPaperSizeList), CB_SETITEMDATA, 0, 0x7FFF0000);
         ASSERT_TRUE(w.Choose(kPrintSizeList, w.Main()->Paper.wPaperSizeIdx, true));
       }},
      {"an item taken away and the stored size another, then entered again",
       [&sizes](World& w) {
         SendMessageW(w.Item(kPaperSizeList), CB_DELETESTRING, 2, 0);
         ASSERT_TRUE(w.tab->DeActivate(0));
         w.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(sizes[3].second & 0xFFFF);
         ASSERT_TRUE(w.tab->Activate(0));
       }},
  };
  for (const Step& s : steps) {
    s.act(w);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(tabtest::ComboEntries(hList), sizes) << s.what;
    EXPECT_EQ(selected(), w.Main()->Paper.wDestPaperSizeIdx) << s.what;
  }
  // A size left out (no fit percentage) and stored: the list as it is holds
  // the other sizes, and nothing is selected.
  CommonRecordEntry* pSizes = nullptr;
  INT n = 0;
  ASSERT_TRUE(w.tab->GetPrinterCommonData()->GetMediaSizeTable(&pSizes, &n));
  const auto leftOut = static_cast<WORD>(sizes.back().second & 0xFFFF);
  ASSERT_NE(leftOut, w.Main()->Paper.wPaperSizeIdx) << "the print size keeps its size";
  SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(sizes.size() - 1), 0);
  auto* r = reinterpret_cast<MDMediaSizeRecord*>(pSizes[leftOut].pRecord);
  r->sWidth = 0;
  r->sLength = 0;
  r->wPrintablePort[0] = r->wPrintablePort[1] = r->wPrintableLand[0] = r->wPrintableLand[1] = 0;
  ASSERT_LT(w.tab->GetFitScale(leftOut), 0);
  w.Main()->Paper.wDestPaperSizeIdx = leftOut;
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  w.tab->FillPaperSizeList();
  EXPECT_EQ(tabtest::ComboEntries(hList), decltype(sizes)(sizes.begin(), sizes.end() - 1));
  EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), CB_ERR);
}

// The demo printer with a stored print-size preference list.
class PreferencePrinterData : public basictab::BasicPrinterData {
 public:
  PreferencePrinterData() : BasicPrinterData(Model::kDemo) {}
  std::vector<BYTE> preferences;  // empty: none stored
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (std::string(pszName) != "PrintSizePreference") return BasicPrinterData::GetUserReg(pszName, pData, pcb);
    if (preferences.empty() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(preferences.size());
    if (pData && *pcb < cb) return false;
    if (pData) std::memcpy(pData, preferences.data(), cb);
    *pcb = cb;
    return true;
  }
};

// The Basic page of that printer, shown and active.
struct PreferencePage {
  PreferencePrinterData pd;
  basictab::BasicUIManager manager;
  HWND hSheet = nullptr;
  std::unique_ptr<CMainControlSets> sets;
  CControlSetBasic2* tab = nullptr;

  ~PreferencePage() {
    if (tab) tab->DeActivate(0);
    sets.reset();
    manager.hActivePage = nullptr;
    if (IsWindow(hSheet)) DestroyWindow(hSheet);
  }
  bool Open() {
    hSheet = basictab::MakeWindow(u"ZvBasicPrefSheet", nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 760, 470);
    HWND hPage = basictab::MakeWindow(u"ZvBasicPrefPage", hSheet, WS_CHILD | WS_VISIBLE, 0, 0, 760, 420);
    manager.hActivePage = hPage;
    sets = std::make_unique<CMainControlSets>(nullptr);
    sets->SetPrinterData(&pd);
    sets->SetModuleIndex(1);
    sets->SetUIManager(&manager);
    for (INT i = 0; i < sets->GetCount(kSheetDocument); ++i) {
      CApiControlSet* c = sets->GetControlSet(i, kSheetDocument);
      if (c && c->GetTabId() == kTabId) tab = static_cast<CControlSetBasic2*>(c);
    }
    if (!tab) return false;
    tab->SetState(1);
    if (!tab->Show(hPage) || !tab->Activate(0)) return false;
    zv::ui::PumpUntilIdle();
    return true;
  }
  void Store(const std::vector<PaperSizeUseEntry>& prefs) {
    const auto* p = reinterpret_cast<const BYTE*>(prefs.data());
    pd.preferences.assign(p, p + prefs.size() * sizeof(PaperSizeUseEntry));
  }
  // The size indexes of list 1337, top to bottom.
  std::vector<LPARAM> Listed() const {
    HWND hList = GetDlgItem(tab->GetPageWindow(), kPaperSizeList);
    std::vector<LPARAM> order;
    const auto n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      order.push_back(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) & 0xFFFF);
    return order;
  }
};

// The preferred sizes come by weight, largest first, stored order among
// equal weights; sizes without a preference are not added; without a
// stored list nothing is added and the answer is false.
TEST(BasicPaper, PreferredSizesInPreferenceOrder) {
  PreferencePage page;
  ASSERT_TRUE(page.Open());
  const std::map<WORD, INT> sizes = {{501, 1}, {502, 2}, {503, 3}, {505, 4}};
  struct Case {
    const char* what;
    BYTE bOn;
    bool bStored;
    bool bResult;
    std::vector<LPARAM> order;
  };
  const Case cases[] = {{"preferences", 1, true, true, {2, 1, 3}},
                        {"list enhancement off", 0, true, true, {}},
                        {"no stored list", 1, false, false, {}}};
  for (const Case& c : cases) {
    page.pd.preferences.clear();
    if (c.bStored) page.Store({{501, 5}, {502, 9}, {503, 5}, {504, 7}, {599, 20}});
    page.pd.Main()->bListEnhancement = c.bOn;
    SendDlgItemMessageW(page.tab->GetPageWindow(), kPaperSizeList, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(page.tab->AddPreferredPaperSizes(sizes), c.bResult) << c.what;
    EXPECT_EQ(page.Listed(), c.order) << c.what;
  }
}

// The whole list 1337 of the demo model (it lists sizes 0-7: Letter 1,
// Legal 5, Executive 7, A3 8, A4 9, A5 11, B5 13, Envelope #10 20): with
// the list enhancement on, the sizes the stored preferences name by paper
// code come first by weight, then the rest in model order; every size is
// listed once.
TEST(BasicPaper, PaperSizeListPutsPreferredSizesFirst) {
  const std::vector<LPARAM> kModelOrder = {0, 1, 2, 3, 4, 5, 6, 7};
  struct Case {
    const char* what;
    BYTE bOn;
    std::vector<PaperSizeUseEntry> prefs;  // empty: none stored
    std::vector<LPARAM> order;
  };
  const Case cases[] = {
      {"A3, then A4 and Envelope #10; an unknown code is skipped", 1,
       {{9, 5}, {8, 9}, {20, 5}, {599, 20}},
       {3, 4, 7, 0, 1, 2, 5, 6}},
      {"every size preferred, none used yet", 1,
       {{1, 0}, {5, 0}, {7, 0}, {8, 0}, {9, 0}, {11, 0}, {13, 0}, {20, 0}},
       kModelOrder},
      {"list enhancement off", 0, {{9, 5}, {8, 9}}, kModelOrder},
      {"no stored list", 1, {}, kModelOrder},
  };
  for (const Case& c : cases) {
    PreferencePage page;
    page.Store(c.prefs);
    page.pd.Main()->bListEnhancement = c.bOn;
    ASSERT_TRUE(page.Open()) << c.what;
    EXPECT_EQ(page.Listed(), c.order) << c.what;
    // The stored paper size stays selected wherever it is listed.
    const auto sel = SendDlgItemMessageW(page.tab->GetPageWindow(), kPaperSizeList, CB_GETCURSEL, 0, 0);
    ASSERT_GE(sel, 0) << c.what;
    EXPECT_EQ(c.order[static_cast<size_t>(sel)], page.pd.Main()->Paper.wDestPaperSizeIdx) << c.what;
  }
}

TEST(BasicPaper, DeviceOption45) {
  for (WORD wValue : {WORD{1}, WORD{0}}) {
    World w;
    ModelDataRecord* r = w.pd.GetMDRecord(MD_SECTION_DEVICE_OPTION, 0);
    ASSERT_NE(r, nullptr);
    const WORD wCode = 45;
    std::memcpy(reinterpret_cast<BYTE*>(r) + 12, &wCode, 2);
    std::memcpy(reinterpret_cast<BYTE*>(r) + 16, &wValue, 2);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->HasDeviceOption45(), wValue == 1);
  }
}

}  // namespace

namespace {

// A print size chosen in list 1339 and OK'd gives the DEVMODE paper code
// the settings interface's SetPageSize gives, and GetPageSize reads it back.
// A DEVMODE whose print policy forbids A3 and B4, given while the page is
// away: entered again, neither size list offers them; given one that
// allows them again, both do.
TEST(BasicPaper, SizeListsFollowTheSizePolicyOfANewDevMode) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->Activate(0));
  auto largeSizes = [&](INT id) {
    CommonRecordEntry* pSizes = nullptr;
    INT n = 0;
    if (!w.tab->GetPrinterCommonData()->GetMediaSizeTable(&pSizes, &n)) return -1;
    INT count = 0;
    for (LPARAM d : w.ItemData(id)) {
      const INT i = static_cast<INT>(d & 0xFFFF);
      const WORD wCode = i < n ? ReadMDField<WORD>(pSizes[i].pRecord, 16) : 0;
      if (wCode == 8 || wCode == 12) ++count;
    }
    return count;
  };
  const INT paperBefore = largeSizes(kPaperSizeList), printBefore = largeSizes(kPrintSizeList);
  ASSERT_GT(paperBefore, 0);
  ASSERT_GT(printBefore, 0);
  for (DWORD policy : {DWORD{1u << 2}, DWORD{0}}) {
    ASSERT_TRUE(w.tab->DeActivate(0));
    w.Main()->Vqpm.dwPolicyFlags = policy;
    w.tab->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ(largeSizes(kPaperSizeList), policy ? 0 : paperBefore) << policy;
    EXPECT_EQ(largeSizes(kPrintSizeList), policy ? 0 : printBefore) << policy;
  }
}

TEST(BasicPaper, PrintSizeRoundTrip) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Ok());
  ASSERT_TRUE(w.tab->Activate(0));
  Setter s(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
  CommonRecordEntry* pSizes = nullptr;
  INT n = 0;
  ASSERT_TRUE(w.tab->GetPrinterCommonData()->GetMediaSizeTable(&pSizes, &n));
  ASSERT_GT(n, 1);
  const WORD wCode = ReadMDField<WORD>(pSizes[1].pRecord, 16);
  ASSERT_TRUE(w.Choose(kPrintSizeList, 1, true));
  ASSERT_TRUE(w.Ok());
  ASSERT_TRUE(s.dc.SetPageSize(wCode, 0, 0));
  EXPECT_EQ(w.Dev()->dmPaperSize, s.Dev()->dmPaperSize) << "dmPaperSize";
  EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, 1) << "pdMain+372";
  Setter r(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
  WORD wPaper = 0;
  ASSERT_TRUE(r.dc.GetPageSize(&wPaper, nullptr, nullptr));
  EXPECT_EQ(wPaper, wCode);
}

}  // namespace
