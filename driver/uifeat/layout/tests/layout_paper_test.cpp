// The Layout tab's custom paper-size chains, the large-paper bit of the
// booklet word and the fit ratios between the print size and a paper, on
// the demo model with stored custom lists of both record forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "layout_fixture.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using layouttest::World;

// The value-initialised record starts as zeros and the copy stops one byte short of the field, so
// a name that is too long is cut and still ends in a terminator. A missing selection flag means 0.
CPSRecord Narrow(const char* name, int32_t w, int32_t l, int32_t unit, int32_t sel = 0) {
  CPSRecord r{};
  std::strncpy(r.szName, name, sizeof(r.szName) - 1);
  r.nWidth = w;
  r.nLength = l;
  r.nUnit = unit;
  r.bSelected = sel;
  return r;
}

// The wide twin of Narrow, with the same fields behind a UTF-16 name. At most 31 units are copied
// into the zeroed array, which keeps the last one as the terminator.
CPSRecordW Wide(const char16_t* name, int32_t w, int32_t l, int32_t unit, int32_t sel = 0) {
  CPSRecordW r{};
  for (size_t i = 0; i < 31 && name[i]; ++i) r.wszName[i] = name[i];
  r.nWidth = w;
  r.nLength = l;
  r.nUnit = unit;
  r.bSelected = sel;
  return r;
}

// The index of the model size with this DEVMODE paper code, or -1.
INT SizeIndex(World& w, SHORT code) {
  // The returned index counts from 0 in the model's own size list, the same numbering
  // wPaperSizeIdx and wDestPaperSizeIdx use. The code is read as a SHORT at byte 16 of the record,
  // so callers must rule out -1 before casting the result to WORD.
  const INT n = w.pd.GetMDRecordCount(3);
  for (INT i = 0; i < n; ++i)
    if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == code) return i;
  return -1;
}

// The low byte 0x2A is 42, the value the tests below mask out with 0xFF to decide that the wide
// record form is in use.
constexpr WORD kVietnamese = 0x042A;

// ---- The chains ----------------------------------------------------------------

TEST(LayoutCustomLists, AppendFollowsStoreOrderAndFreeTakesOnlyTheCurrentForm) {
  World w;
  ASSERT_TRUE(w.Open());
  CPSNode* head = w.tab->CustomListHead();
  ASSERT_NE(head, nullptr) << "entering the page makes the head of the narrow chain";
  EXPECT_EQ(head->pNext, nullptr) << "nothing stored";
  EXPECT_EQ(w.tab->CustomListHeadW(), nullptr);

  // The head carries no size of its own: the first real entry is head->pNext, and
  // FindCustomSize(0) returns that entry rather than the head.
  CPSNode* a = w.tab->AppendCustomSize("First", 2100, 2970, 2, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(head->pNext, a);
  CPSNode* b = w.tab->AppendCustomSize("A name longer than the thirty-one characters", 8500, 11000, 0, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->pNext, b) << "a second entry goes behind the first";
  EXPECT_EQ(w.tab->FindCustomSize(0), a);
  EXPECT_EQ(w.tab->FindCustomSize(1), b);
  EXPECT_EQ(w.tab->FindCustomSize(2), nullptr);
  EXPECT_EQ(std::string(b->rec.szName), std::string("A name longer than the thirty-o")) << "31 and the terminator";
  EXPECT_EQ(b->rec.nWidth, 8500);
  EXPECT_EQ(b->rec.nLength, 11000);
  EXPECT_EQ(b->rec.nUnit, 0);
  EXPECT_EQ(b->rec.bSelected, 1);
  EXPECT_EQ(w.tab->AppendCustomSizeW(u"x", 1, 2, 2, 0), nullptr) << "no wide head: nothing appended";

  // The UI language changes to Vietnamese: the wide chain is made beside it.
  w.pd.wLanguage = kVietnamese;
  // The head is made for the form that wLanguage names at the time of the call, so the language
  // has to change first. The narrow chain is left in place, which lets the next steps show that
  // freeing goes by the current language too.
  ASSERT_TRUE(w.tab->MakeCustomSizeHead());
  ASSERT_NE(w.tab->CustomListHeadW(), nullptr);
  CPSNodeW* c = w.tab->AppendCustomSizeW(u"Wide", 1000, 2000, 2, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(w.tab->FindCustomSizeW(0), c);
  w.tab->FreeCustomSizeLists();
  EXPECT_EQ(w.tab->CustomListHeadW(), nullptr) << "the current form's chain goes";
  EXPECT_EQ(w.tab->CustomListHead(), head) << "the other form's chain stays";
  EXPECT_EQ(w.tab->FindCustomSize(1), b);

  // Back to English, so that the free now reaches the narrow chain. From here on the node pointers
  // taken above refer to released entries, and the checks therefore ask the tab again and compare
  // with null only.
  w.pd.wLanguage = 0x0409;
  w.tab->FreeCustomSizeLists();
  EXPECT_EQ(w.tab->CustomListHead(), nullptr);
  EXPECT_EQ(w.tab->FindCustomSize(0), nullptr);
  EXPECT_EQ(w.tab->AppendCustomSize("late", 1, 1, 2, 0), nullptr) << "without a head nothing is appended";
  w.tab->FreeCustomSizeLists();  // an empty list: nothing to do
  EXPECT_EQ(w.tab->CustomListHead(), nullptr);
}

// Each case puts the language, the client flag, the per-user option and the stored list in place
// before Open, because entering the page already reads the list. The user's store is read only
// when both bClient and bPerUser are set; otherwise the printer's store counts, even if it is
// empty.
TEST(LayoutCustomLists, StoredListsAreReadInTheUiLanguagesForm) {
  // Twenty records: 960 bytes narrow, 1600 wide.
  std::vector<CPSRecord> narrow;
  std::vector<CPSRecordW> wide;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "Size " + std::to_string(i + 1);
    // Width and length grow with the index and only record 7 is selected, so a swapped, shifted or
    // dropped record shows up in the values and not just in the count.
    narrow.push_back(Narrow(name.c_str(), 1000 + i, 2000 + i, 2, i == 7));
    const std::u16string wname = zv::Utf8ToUtf16(name);
    wide.push_back(Wide(wname.c_str(), 1000 + i, 2000 + i, 2, i == 7));
  }
  ASSERT_EQ(narrow.size() * sizeof(CPSRecord), 960u);
  ASSERT_EQ(wide.size() * sizeof(CPSRecordW), 1600u);
  struct Case {
    const char* what;
    WORD wLanguage;
    bool bWideStore, bClient, bPerUser, bUserStore;
    size_t expected;
  };
  const Case cases[] = {
      {"narrow records, English UI", 0x0409, false, false, false, false, 20},
      {"wide records, Vietnamese UI", kVietnamese, true, false, false, false, 20},
      {"client with per-user sizes reads the user's list", 0x0409, false, true, true, true, 20},
      {"client without per-user sizes reads the printer's (empty) list", 0x0409, false, true, false, true, 0},
      {"server ignores the per-user option", 0x0409, false, false, true, false, 20},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.wLanguage = c.wLanguage;
    w.pd.bClient = c.bClient;
    w.Main()->bCustomSizesPerUser = c.bPerUser ? 1 : 0;
    if (c.bWideStore)
      w.pd.StoreCustomList(wide, c.bUserStore);
    else
      w.pd.StoreCustomList(narrow, c.bUserStore);
    ASSERT_TRUE(w.Open()) << c.what;
    const bool bWide = (c.wLanguage & 0xFF) == 42;
    // Exactly one of the two heads may exist after opening. It exists even when the store is
    // empty, in which case CpsCount gives 0 because it leaves the head out.
    EXPECT_EQ(w.tab->CustomListHead() == nullptr, bWide) << c.what;
    EXPECT_EQ(w.tab->CustomListHeadW() == nullptr, !bWide) << c.what;
    const size_t n = bWide ? CpsCount(w.tab->CustomListHeadW()) : CpsCount(w.tab->CustomListHead());
    EXPECT_EQ(n, c.expected) << c.what;
    // This reads the list a second time after Open. The lookups that follow still expect entry 19
    // to be the last and entry 20 to be missing, so a reload has to replace the entries: appending
    // them would give 40.
    EXPECT_EQ(w.tab->LoadCustomPaperSizes(), c.expected != 0) << c.what << ": false without a list";
    if (c.expected == 0) continue;
    // The first record, the only selected one and the last of the twenty.
    for (DWORD i : {0u, 7u, 19u}) {
      int32_t width = 0, sel = 0;
      std::string name;
      if (bWide) {
        const CPSNodeW* e = w.tab->FindCustomSizeW(i);
        ASSERT_NE(e, nullptr) << c.what;
        name = zv::Utf16ToUtf8(e->rec.wszName);
        width = e->rec.nWidth;
        sel = e->rec.bSelected;
      } else {
        const CPSNode* e = w.tab->FindCustomSize(i);
        ASSERT_NE(e, nullptr) << c.what;
        name = e->rec.szName;
        width = e->rec.nWidth;
        sel = e->rec.bSelected;
      }
      EXPECT_EQ(name, "Size " + std::to_string(i + 1)) << c.what;
      EXPECT_EQ(width, static_cast<int32_t>(1000 + i)) << c.what;
      EXPECT_EQ(sel, i == 7 ? 1 : 0) << c.what;
    }
    // The two lookups return different node types, and the casts give the conditional expression
    // one common type.
    EXPECT_EQ(bWide ? static_cast<void*>(w.tab->FindCustomSizeW(20)) : static_cast<void*>(w.tab->FindCustomSize(20)),
              nullptr)
        << c.what;
  }
}

// ---- Large output paper ------------------------------------------------------------

TEST(LayoutPaperSizes, LargeOutputPaperIsMarkedInTheBookletWord) {
  struct Case {
    WORD wModelCode;  // written into the output size's record; 0: a custom output size
    bool bLarge;
  };
  // The large sizes are a set of single codes and not a range: 390 lies between 389 and 391 and
  // must leave the bit clear. A custom output size has no model record to take a code from and
  // counts as not large.
  const Case cases[] = {{380, true}, {489, true}, {385, true}, {386, true}, {389, true},
                        {391, true}, {390, false}, {9, false},  {0, false}};
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open());
    const INT n = w.pd.GetMDRecordCount(3);
    ASSERT_GT(n, 1);
    WORD dest = 1;
    if (c.wModelCode) {
      ModelDataRecord* r = w.pd.GetMDRecord(3, dest);
      ASSERT_NE(r, nullptr);
      // The model code is the WORD at byte 12 of the size record, apart from the DEVMODE paper
      // code at byte 16 that SizeIndex searches for. Copying the bytes avoids any assumption about
      // alignment.
      std::memcpy(reinterpret_cast<BYTE*>(r) + 12, &c.wModelCode, 2);
    } else {
      // Indexes 0 to n - 1 are model sizes, so n is the first index that means a custom size.
      dest = static_cast<WORD>(n);
    }
    w.Main()->Paper.wDestPaperSizeIdx = dest;
    // Start from the opposite state so that both setting and clearing show.
    w.Main()->Booklet.wFlags = static_cast<WORD>(c.bLarge ? 0x0001 : 0x0003);
    // Open has already evaluated the output size it found, so the records must be loaded again
    // after the index and the flag word were changed. With a large paper the word goes from 1 to
    // 3, otherwise from 3 to 1.
    w.tab->LoadPaperSizeRecords();
    EXPECT_EQ((w.Main()->Booklet.wFlags & 2) != 0, c.bLarge) << "model code " << c.wModelCode;
    EXPECT_EQ(w.Main()->Booklet.wFlags & 1, 1) << "the other bits stay";
  }
}

// ---- Fit ratios ---------------------------------------------------------------------

TEST(LayoutPaperSizes, FitRatiosOfThePrintSizeOnAPaper) {
  // This world only supplies the indexes of A3 and A4 and the size count. The cases run in worlds
  // of their own and reuse these numbers, which holds as long as each one opens the same model.
  World probe;
  ASSERT_TRUE(probe.Open());
  const INT a3 = SizeIndex(probe, 8), a4 = SizeIndex(probe, 9);
  const INT n = probe.pd.GetMDRecordCount(3);
  ASSERT_GE(a3, 0);
  ASSERT_GE(a4, 0);
  // The expected percentages below are worked out from 2100 x 2970, read from the WORDs at bytes
  // 24 and 26. If the model data differed, the test should stop here instead of failing with
  // puzzling ratios.
  ASSERT_EQ(ReadMDField<WORD>(probe.pd.GetMDRecord(3, static_cast<WORD>(a4)), 24), 2100) << "A4 in 0.1 mm";
  ASSERT_EQ(ReadMDField<WORD>(probe.pd.GetMDRecord(3, static_cast<WORD>(a4)), 26), 2970);

  enum Source { kModel, kCustom, kDevModeUser };
  struct Case {
    const char* what;
    WORD wLanguage;
    Source print;
    INT nPrint;  // model index, or the custom record's position
    CPSRecord rec;
    bool bFullSize;
    DWORD x, y, result;
  };
  // Each ratio is paper over print size in percent with the fraction dropped, and the result is
  // the smaller one. A3 is 2970 x 4200, so 210000 / 2970 and 297000 / 4200 both give 70. For 2159
  // x 2794 the width gives 97 and the length 106, so 97 is what fits.
  const Case cases[] = {
      {"A3 over A4, whole sheets", 0x0409, kModel, a3, {}, true, 70, 70, 70},
      {"custom 8500 x 11000 thousandths of an inch is 2159 x 2794", 0x0409, kCustom, 0,
       Narrow("Letter-ish", 8500, 11000, 0), false, 97, 106, 97},
      {"the same custom size from wide records", kVietnamese, kCustom, 0, Narrow("Letter-ish", 8500, 11000, 0),
       false, 97, 106, 97},
      {"custom size in tenths of a millimetre", 0x0409, kCustom, 0, Narrow("Half", 1050, 1485, 2), false, 200, 200,
       200},
      {"a user-defined DEVMODE paper is the print size", 0x0409, kDevModeUser, 0, {}, false, 97, 106, 97},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.wLanguage = c.wLanguage;
    if (c.print == kCustom) {
      // A different size comes first, so that picking the wrong custom record cannot give the
      // expected ratios: 3000 x 3000 would yield 70 and 99.
      std::vector<CPSRecord> list{Narrow("Other", 3000, 3000, 2), c.rec};
      if ((c.wLanguage & 0xFF) == 42) {
        std::vector<CPSRecordW> wl;
        for (const CPSRecord& r : list) {
          const std::u16string name = zv::Utf8ToUtf16(r.szName);
          wl.push_back(Wide(name.c_str(), r.nWidth, r.nLength, r.nUnit));
        }
        w.pd.StoreCustomList(wl);
      } else {
        w.pd.StoreCustomList(list);
      }
    }
    ASSERT_TRUE(w.Open()) << c.what;
    // 1 is portrait. It is fixed here so that width is set against width and length against
    // length, whatever orientation the demo DEVMODE starts with.
    w.pd.GetDevModeW()->dmOrientation = 1;
    switch (c.print) {
      case kModel:
        w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(c.nPrint);
        break;
      case kCustom:
        // Custom sizes follow the model sizes, so n is "Other" and n + 1 is the record of the
        // case.
        w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(n + 1);  // the second stored record
        break;
      case kDevModeUser:
        w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(a3);  // the DEVMODE's own size wins
        // 256 is the DEVMODE code for a user-defined size, whose width and length are given in
        // tenths of a millimetre. The index still says A3, which would give 70 and 70, so the
        // expected 97 and 106 can only come from the DEVMODE.
        w.pd.GetDevModeW()->dmPaperSize = 256;
        w.pd.GetDevModeW()->dmPaperWidth = 2159;
        w.pd.GetDevModeW()->dmPaperLength = 2794;
        break;
    }
    DWORD x = 0, y = 0;
    EXPECT_EQ(w.tab->GetFitRatio(static_cast<WORD>(a4), &x, &y, c.bFullSize), c.result) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(w.tab->GetFitRatio(static_cast<WORD>(a4), nullptr, nullptr, c.bFullSize), c.result)
        << c.what << ": the ratios are optional";
  }
}

// Two fields are written by two calls: StoreFitRatios packs the ratios of the current print and
// output sizes into dwPrintSize, and SetFitScale puts the fit percentage into wFitScale. The
// packed ratios wrap while the percentage is clamped.
TEST(LayoutPaperSizes, StoredRatiosWrapAtTwelveBitsAndUnusableSizesKeepTheFields) {
  struct Case {
    const char* what;
    CPSRecord print;
    DWORD before380;
    WORD before384;
    DWORD expected380;
    WORD expected384;
  };
  // A4 (2100 x 2970) over a print size of 10 x 10 tenths of a millimetre:
  // 21000 % and 29700 %, stored as 21000 & 0xFFF = 520 and 29700 & 0xFFF =
  // 1028; the fit percentage is clamped to 500. The bits outside 7-30 stay.
  const DWORD keep = 0x8000007Fu;
  // The width ratio sits in bits 7 to 18 and the length ratio in bits 19 to 30. 21000 is 5 * 4096
  // + 520 and 29700 is 7 * 4096 + 1028, which is where the wrapped values come from. A zero size
  // gives no ratio to divide by, so both fields must come out exactly as they went in.
  const Case cases[] = {
      {"12-bit wrap, clamped fit", Narrow("Tiny", 10, 10, 2), keep, 100, keep | (520u << 7) | (1028u << 19), 500},
      {"a zero size leaves both fields", Narrow("Empty", 0, 0, 2), 0x12345678u, 87, 0x12345678u, 87},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.StoreCustomList(std::vector<CPSRecord>{c.print});
    ASSERT_TRUE(w.Open()) << c.what;
    const INT a4 = SizeIndex(w, 9);
    ASSERT_GE(a4, 0);
    w.pd.GetDevModeW()->dmOrientation = 1;
    // The single stored record has the first index after the model sizes.
    w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(w.pd.GetMDRecordCount(3));
    w.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(a4);
    w.Main()->dwPrintSize = c.before380;
    w.Main()->wFitScale = c.before384;
    w.tab->StoreFitRatios();
    w.tab->SetFitScale(w.tab->GetFitRatio(static_cast<WORD>(a4), nullptr, nullptr));
    EXPECT_EQ(w.Main()->dwPrintSize, c.expected380) << std::hex << c.what;
    EXPECT_EQ(w.Main()->wFitScale, c.expected384) << c.what;
  }
}

}  // namespace
namespace {

using layouttest::World;

// ---- Panel refresh --------------------------------------------------------------------

// The rows a refresh sent: the settings list counts every row update, and
// with no row of the title in its tree each one counts as missed.
INT RowsSent(World& w, INT nCtrlId, DWORD* pResult) {
  auto* list = w.tab->Panel()->GetSettingsList();
  if (!list) return -1;
  // Reading the counter also clears it, so this first call drops whatever was counted earlier,
  // including rows sent while the scaling text was being set. The second call then returns the
  // rows of this one refresh. Without a list the function leaves the caller's result at 0, which
  // the check for 1 reports.
  list->TakeMissedUpdates();
  *pResult = w.tab->UpdatePanelItem(nCtrlId, 1);
  return list->TakeMissedUpdates();
}

// The scaling row depends on two things, the control that changed and the text in the scaling
// edit. An empty text holds the row back for the scaling controls but not for full bleed.
TEST(LayoutPanelRefresh, RowsSentByControl) {
  struct Case {
    INT nCtrlId;
    const char16_t* scaleText;
    bool bRows;
  };
  const Case cases[] = {
      {layout::kScaleEdit, u"", false},          // an empty scaling text sends no scaling row
      {layout::kScaleSpin, u"", false},
      {layout::kScaleEdit, u"150%", true},
      {layout::kFullBleedCheck, u"", true},      // full bleed sends the scaling row even when empty
      {layout::kNupCount, u"100%", true},
      {layout::kNupCheck, u"100%", true},
      {layout::kBookletCheck, u"100%", true},
      {layout::kBindLeftRadio, u"100%", true},
      {layout::kPosterCheck, u"100%", true},
      {layout::kNupBorders, u"100%", false},     // picture only
      {layout::kPageOrderList, u"100%", false},
      {layout::kGutterButton, u"100%", false},
      {layout::kPosterModeList, u"100%", false},
      {layout::kDefaultsRestored, u"100%", false},
      {4242, u"100%", false},                    // not a control of the table
  };
  // All cases share this world, so each one has to set the scaling text itself and cannot rely on
  // what the case before it left.
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_NE(w.tab->Panel(), nullptr);
  ASSERT_TRUE(w.tab->Panel()->IsCreated());
  for (const Case& c : cases) {
    SetDlgItemTextW(w.Page(), layout::kScaleEdit, c.scaleText);
    DWORD result = 0;
    const INT n = RowsSent(w, c.nCtrlId, &result);
    // The return value says that there is a panel, not that a row was sent: it is 1 even for 4242,
    // which sends none.
    EXPECT_EQ(result, 1u) << c.nCtrlId;
    EXPECT_EQ(n > 0, c.bRows) << c.nCtrlId << " sent " << n << " rows";
  }
}

TEST(LayoutPanelRefresh, PosterTilingIsReloadedOnlyWithAPanel) {
  World w;
  w.pd.bPosterModule = true;
  // The poster block has to exist before the page opens, because the tab keeps its own copy of the
  // tiling.
  ASSERT_TRUE(w.pd.PutPoster(MAKELONG(2, 2)));
  ASSERT_TRUE(w.Open());
  ASSERT_NE(w.pd.Poster(), nullptr);
  const DWORD before = w.tab->PosterTiles();
  // Only the stored block changes here. PosterTiles returns the tab's copy, which follows when a
  // poster control is refreshed.
  w.pd.Poster()->dwTiling = MAKELONG(3, 3);
  EXPECT_EQ(w.tab->UpdatePanelItem(layout::kPosterSizeList, 1), 1u);
  EXPECT_EQ(w.tab->PosterTiles(), static_cast<DWORD>(MAKELONG(3, 3)));
  w.tab->DestroyPanel();
  // The block gets its earlier value back while the tab still holds 3 x 3. The two differ, so a
  // reload without a panel would be visible in the last check.
  w.pd.Poster()->dwTiling = before;
  EXPECT_EQ(w.tab->UpdatePanelItem(layout::kPosterSizeList, 1), 0u) << "no panel: nothing sent";
  EXPECT_EQ(w.tab->PosterTiles(), static_cast<DWORD>(MAKELONG(3, 3))) << "and the tiling is not reloaded";
}

}  // namespace

namespace {

// ---- Defaults -------------------------------------------------------------------------

using layouttest::DefaultsWorld;

// Each case changes one thing after Prepare and then reloads the page before comparing. Cases that
// expect true despite a change mark a field that is left out of the comparison, or a condition
// that switches its comparison off.
TEST(LayoutDefaults, ComparisonByField) {
  struct Case {
    const char* what;
    void (*change)(DefaultsWorld&);
    bool bAtDefaults;
  };
  const Case cases[] = {
      {"unchanged", [](DefaultsWorld&) {}, true},
      {"pages per sheet", [](DefaultsWorld& w) { w.Main()->Nup.wPagesPerSheet = 4; }, false},
      {"forced count 4 with 4 pages while the default says 1",
       [](DefaultsWorld& w) {
         // With policy bit 3 set, the forced count in bNup takes the place of the stored default.
         // The current 4 is compared with the forced 4 and not with the default 1.
         w.DefaultMain()->Nup.wPagesPerSheet = 1;
         w.Main()->Nup.wPagesPerSheet = 4;
         w.Main()->Vqpm.dwPolicyFlags |= 1u << 3;
         w.Main()->Vqpm.bNup = 4;
       },
       true},
      {"page order", [](DefaultsWorld& w) { w.Main()->Nup.wOrder ^= 1; }, false},
      {"page borders", [](DefaultsWorld& w) { w.Main()->Nup.dwFlags ^= 1; }, false},
      {"turned pages are not compared", [](DefaultsWorld& w) { w.Main()->Nup.dwFlags ^= 8; }, true},
      {"scaling", [](DefaultsWorld& w) { w.Main()->Scale.wScalePercent = 150; }, false},
      {"booklet binding", [](DefaultsWorld& w) { w.Main()->Booklet.wFlags ^= 4; }, false},
      {"large-paper bit is not compared", [](DefaultsWorld& w) { w.Main()->Booklet.wFlags ^= 2; }, true},
      {"gutter width", [](DefaultsWorld& w) { w.Main()->Binding.dGutter = 0.25; }, false},
      {"gutter width on a model with header word 210 bit 17",
       [](DefaultsWorld& w) {
         // The same 0.25 gutter counts as a difference in the case before; the header bit alone
         // takes it out of the comparison.
         w.pd.SetHeaderBit(210, 17, true);
         w.Main()->Binding.dGutter = 0.25;
       },
       true},
      {"poster tiling", [](DefaultsWorld& w) { w.pd.Poster()->dwTiling = MAKELONG(2, 2); }, false},
      {"poster tiling while duplex is forced",
       [](DefaultsWorld& w) {
         w.pd.Poster()->dwTiling = MAKELONG(2, 2);
         w.Main()->Vqpm.dwPolicyFlags |= 1u << 6;
       },
       true},
      {"full bleed", [](DefaultsWorld& w) { w.Main()->wFullBleed ^= 1; }, false},
      {"preview toggle", [](DefaultsWorld& w) { w.Main()->bPreview ^= 1; }, false},
      {"no default poster block",
       [](DefaultsWorld& w) {
         // The foreign id keeps the block from being recognised as the default poster. Scaling is
         // changed as well, and it would be a difference by itself, so the expected true shows
         // that without this block the page counts as being at its defaults.
         reinterpret_cast<PrivateBlockHeader*>(w.DefaultPoster())->wMainID = 49999;
         w.Main()->Scale.wScalePercent = 150;
       },
       true},
  };
  for (const Case& c : cases) {
    DefaultsWorld w;
    ASSERT_TRUE(w.Prepare()) << c.what;
    c.change(w);
    ASSERT_TRUE(w.Reload());
    EXPECT_EQ(w.tab->IsAtDefaults(), c.bAtDefaults) << c.what;
  }
}

TEST(LayoutDefaults, RestoreAsksAndPutsTheLayoutBack) {
  // A poster needs a print size of the model that allows one: a custom
  // print size comes back without its poster.
  struct Case {
    const char* what;
    int answer;
    SHORT orientation;
    bool customPrintSize;  // the default print size is the third custom size, else A4
    DWORD defaultTiles, expectedTiles;
  };
  // The tiling holds two counts, one in each word, and turning a poster swaps them. Portrait ends
  // with 0x00020001 and landscape with 0x00010002, whichever way round the default was stored; 3 x
  // 3 is the same both ways.
  const Case cases[] = {
      {"landscape turns a 2 x 1 default poster", IDOK, 2, false, 0x00020001u, 0x00010002u},
      {"portrait keeps it", IDOK, 1, false, 0x00020001u, 0x00020001u},
      {"portrait turns a 1 x 2 default poster", IDOK, 1, false, 0x00010002u, 0x00020001u},
      {"a 3 x 3 poster stays", IDOK, 1, false, 0x00030003u, 0x00030003u},
      {"a custom print size has no poster", IDOK, 1, true, 0x00030003u, kPosterNoTiling},
      {"cancel changes nothing", IDCANCEL, 2, true, 0x00020001u, kPosterNoTiling},
  };
  for (const Case& c : cases) {
    DefaultsWorld w;
    w.pd.StoreCustomList(std::vector<CPSRecord>{{"A", 1000, 2000, 2, 0}, {"B", 1000, 2000, 2, 0},
                                                {"C", 1500, 2500, 2, 0}});
    ASSERT_TRUE(w.Prepare()) << c.what;
    const INT n = w.pd.GetMDRecordCount(3);
    const INT a4 = SizeIndex(w, 9);
    ASSERT_GE(a4, 0);
    w.DefaultPoster()->dwTiling = c.defaultTiles;
    w.DefaultMain()->Scale.wScalePercent = 100;
    // n + 2 is the third stored record, "C". With k counting from 0 its paper code is 541 + 2 =
    // 543.
    w.DefaultMain()->Paper.wPaperSizeIdx = static_cast<WORD>(c.customPrintSize ? n + 2 : a4);
    w.Main()->Scale.wScalePercent = 150;
    w.Main()->Paper.wPaperSizeIdx = 0;
    w.pd.GetDevModeW()->dmOrientation = c.orientation;
    ASSERT_TRUE(w.Reload());
    // Taken after the reload, so that the cancel case compares with the state right before the
    // question and not with one the reload may still have changed.
    const SHORT paperBefore = w.pd.GetDevModeW()->dmPaperSize;
    zv::msgbox::ScriptAnswers({c.answer});
    w.tab->RestoreDefaults();
    // The scripted answer is used up only if a message box was really shown. A remaining answer
    // would mean that the defaults were restored, or refused, without asking.
    EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u) << c.what << ": the confirmation was asked";
    EXPECT_EQ(w.pd.Poster()->dwTiling, c.expectedTiles) << std::hex << c.what;
    if (c.answer == IDOK) {
      EXPECT_EQ(w.Main()->Scale.wScalePercent, 100) << c.what;
      EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, c.customPrintSize ? n + 2 : a4) << c.what;
      EXPECT_EQ(w.pd.GetDevModeW()->dmPaperSize, c.customPrintSize ? 543 : 9)
          << c.what << ": custom size k is paper code 541 + k";
      EXPECT_EQ(w.Checked(layout::kPosterCheck), c.expectedTiles != kPosterNoTiling) << c.what;
      // Once the layout equals the defaults there is nothing left to restore, so the button is
      // disabled.
      EXPECT_FALSE(w.Enabled(layout::kDefaultButton)) << c.what;
    } else {
      EXPECT_EQ(w.Main()->Scale.wScalePercent, 150) << c.what;
      EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, 0) << c.what;
      EXPECT_EQ(w.pd.GetDevModeW()->dmPaperSize, paperBefore) << c.what;
      EXPECT_EQ(GetFocus(), w.Item(layout::kDefaultButton)) << c.what << ": the focus goes to the button";
    }
  }
}

// The pages-per-sheet policy of pdMain (+1816 bit 3, count +1822) against
// the default count, with and without print management (setup +2833).
TEST(LayoutDefaults, RestoreTakesTheForcedPagesPerSheetCount) {
  struct Case {
    const char* what;
    bool managed, forced;
    WORD current, byDefault;  // pages per sheet
    WORD expected;
    bool orderRestored;  // order and borders from the default
  };
  // The forced count wins over the default with or without management. Management only matters
  // when the forced count is already in place: the whole group is then skipped, and order and
  // borders keep their current values.
  const Case cases[] = {
      {"without the policy the default count", false, false, 4, 1, 1, true},
      {"the forced count over the default", false, true, 2, 1, 4, true},
      {"managed, the forced count already in place: pages per sheet stay", true, true, 4, 1, 4, false},
      {"managed, another count: the forced one", true, true, 2, 1, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefaultsWorld w;
    ASSERT_TRUE(w.Prepare());
    w.pd.setup.bVqpm = c.managed ? 1 : 0;
    PDMAIN* m = w.Main();
    if (c.forced) {
      m->Vqpm.dwPolicyFlags |= 1u << 3;
      m->Vqpm.bNup = 4;
    }
    m->Nup.wPagesPerSheet = c.current;
    // The setup bit as the page keeps it for the current count.
    w.pd.setup.wTpdlOptions = static_cast<WORD>(c.current != 1 ? w.pd.setup.wTpdlOptions | kTpdlMultiplePagesPerSheet
                                                               : w.pd.setup.wTpdlOptions & ~kTpdlMultiplePagesPerSheet);
    // Order and borders start out different from the defaults set below, 7 against 5 and on
    // against off, so it is visible whether they were restored or left alone.
    m->Nup.wOrder = 7;
    m->Nup.dwFlags |= 1;  // borders
    w.DefaultMain()->Nup.wPagesPerSheet = c.byDefault;
    w.DefaultMain()->Nup.wOrder = 5;
    w.DefaultMain()->Nup.dwFlags &= ~1u;
    ASSERT_TRUE(w.Reload());
    zv::msgbox::ScriptAnswers({IDOK});
    w.tab->RestoreDefaults();
    EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
    EXPECT_EQ(m->Nup.wPagesPerSheet, c.expected);
    EXPECT_EQ(w.Checked(layout::kNupCheck), c.expected != 1);
    EXPECT_EQ(w.Enabled(layout::kScaleEdit), c.expected == 1) << "scaling only without pages per sheet";
    EXPECT_EQ((w.pd.setup.wTpdlOptions & kTpdlMultiplePagesPerSheet) != 0, c.expected != 1);
    if (c.expected != 1) {
      EXPECT_EQ(w.Text(layout::kNupCount), std::to_string(c.expected));
    }
    if (c.orderRestored) {
      // Order 5 is offered for 4 pages; with one page the list offers 12 only.
      EXPECT_EQ(m->Nup.wOrder, c.expected == 4 ? 5 : 12);
      EXPECT_EQ(m->Nup.dwFlags & 1u, 0u);
      EXPECT_FALSE(w.Checked(layout::kNupBorders));
    } else {
      EXPECT_EQ(m->Nup.wOrder, 7);
      EXPECT_EQ(m->Nup.dwFlags & 1u, 1u);
    }
  }
}

// Long paper (+1028): a long custom print size coming back locks pages per
// sheet and scaling; under the managed pages-per-sheet policy a long-paper
// default keeps the current output size (+376).
TEST(LayoutDefaults, RestoreWithLongPaper) {
  struct Case {
    const char* what;
    bool customDefault;    // the default print size is the first custom size (long), else A4
    bool managedForced;    // print management with the forced count
    BYTE defaultLong;      // the default's +1028
    bool outputRestored;   // +376 from the default
  };
  const Case cases[] = {
      {"a long custom print size locks the page", true, false, 0, true},
      {"a model size leaves it open", false, false, 0, true},
      {"managed policy with a long-paper default keeps the output size", false, true, 1, false},
      {"the same without the long-paper default", false, true, 0, true},
      {"a long-paper default without management", false, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefaultsWorld w;
    ASSERT_TRUE(w.Prepare());
    const INT n = w.pd.GetMDRecordCount(3);
    const INT a4 = SizeIndex(w, 9);
    ASSERT_GE(a4, 0);
    // Any valid size that is not A4 will do. The output size starts on it, so a restored A4 can be
    // told from an output size that was kept.
    const WORD other = static_cast<WORD>(a4 == 0 ? 1 : 0);
    ASSERT_LT(other, n);
    PDMAIN* m = w.Main();
    ASSERT_EQ(m->bNo1200Dpi, 0) << "A4 is not long";
    ASSERT_TRUE(w.Enabled(layout::kNupCheck));
    // The DEVMODE's own size: 11 x 200 inches (hundredths of an inch).
    m->CustomPaper.dwUnit = 0;
    m->CustomPaper.dwWidth = 1100;
    m->CustomPaper.dwLength = 20000;
    m->Paper.wDestPaperSizeIdx = other;
    // The forced count, the current count and the default are all 1, so pages per sheet cannot
    // change and the output size is what separates the managed cases.
    if (c.managedForced) {
      w.pd.setup.bVqpm = 1;
      m->Vqpm.dwPolicyFlags |= 1u << 3;
      m->Vqpm.bNup = 1;
      m->Nup.wPagesPerSheet = 1;
    }
    PDMAIN* d = w.DefaultMain();
    // n is the first custom size and takes its measures from CustomPaper, set above to the long
    // sheet. Its paper code is 541 + 0.
    d->Paper.wPaperSizeIdx = static_cast<WORD>(c.customDefault ? n : a4);
    d->Paper.wDestPaperSizeIdx = static_cast<WORD>(a4);
    d->bNo1200Dpi = c.defaultLong;
    d->Nup.wPagesPerSheet = 1;
    ASSERT_TRUE(w.Reload());
    zv::msgbox::ScriptAnswers({IDOK});
    w.tab->RestoreDefaults();
    EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
    EXPECT_EQ(m->Paper.wPaperSizeIdx, c.customDefault ? n : a4);
    EXPECT_EQ(w.pd.GetDevModeW()->dmPaperSize, c.customDefault ? 541 : 9);
    EXPECT_EQ(m->Paper.wDestPaperSizeIdx, c.outputRestored ? a4 : other);
    // The flag is worked out from the print size that came back and is not copied from the
    // default: the cases with a long-paper default restore A4 and still expect 0.
    EXPECT_EQ(m->bNo1200Dpi, c.customDefault ? 1 : 0);
    // The lock follows the same condition as the flag, and it disables both the pages-per-sheet
    // box and the scaling edit.
    EXPECT_EQ(w.tab->IsNupLockedFlag(), c.customDefault);
    EXPECT_EQ(w.Enabled(layout::kNupCheck), !c.customDefault);
    EXPECT_EQ(w.Enabled(layout::kScaleEdit), !c.customDefault);
  }
}

}  // namespace
