// The Basic page's duplex group, destination and collation, picture radios
// and labels, preview-panel rows, placement and sheet procedure.
#include "basic_fixture.h"

using namespace basictab;
using namespace basic;

namespace {

constexpr WORD kOn = 1, kManualOn = 2, kAvailable = 8;

// ---- Duplex group ---------------------------------------------------------------

TEST(BasicDuplex, FlavoursByModelHeader) {
  struct Row {
    const char* name;
    bool b190_8, b190_16, b198_9, b198_7;
    bool bGroupShown, bSheetShown;
  };
  const Row rows[] = {
      {"standard unit", false, true, false, false, true, false},
      {"optional unit", true, false, false, false, true, false},
      {"manual duplex", false, false, true, false, true, true},
      {"booklet-linked", false, true, false, true, true, false},
      {"no duplex", false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    World w;
    w.pd.SetHeaderBit(190, 8, r.b190_8);
    w.pd.SetHeaderBit(190, 16, r.b190_16);
    w.pd.SetHeaderBit(198, 9, r.b198_9);
    w.pd.SetHeaderBit(198, 7, r.b198_7);
    ASSERT_TRUE(w.Open()) << r.name;
    EXPECT_EQ(w.Visible(kDuplexCheck), r.bGroupShown) << r.name;
    EXPECT_EQ(w.Visible(kPicLongEdge), r.bGroupShown) << r.name;
    EXPECT_EQ(w.Visible(kInstructionSheetCheck), r.bSheetShown) << r.name;
    if (!r.bGroupShown) {
      // The whole group goes and duplex with it; the lower group moves up
      // to the duplex frame's place.
      EXPECT_EQ(w.Main()->Duplex.wFlags & (kOn | kAvailable), 0) << r.name;
      EXPECT_EQ(w.ItemRect(kLeanPrintGroup).top, w.ItemRect(kDuplexFrame).top) << r.name;
    }
  }
}

TEST(BasicDuplex, NotAvailableClearsAndDisables) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Main()->Duplex.wFlags = kOn;  // on, but not available
  SetDuplexMode(*w.Main(), 2);
  w.tab->SetDuplex();
  EXPECT_EQ(w.Main()->Duplex.wFlags & kOn, 0);
  EXPECT_FALSE(w.Checked(kDuplexCheck));
  EXPECT_FALSE(w.Enabled(kBindingLongRadio));
  EXPECT_FALSE(w.Enabled(kDuplexCheck));
  // Binding radios: none while off, short edge for any binding but 2.
  w.Main()->Duplex.wFlags = kOn | kAvailable;
  SetDuplexMode(*w.Main(), 1);
  w.tab->UpdateBindingRadios();
  EXPECT_TRUE(w.Checked(kBindingShortRadio));
  w.Main()->Duplex.wFlags = kAvailable;
  w.tab->UpdateBindingRadios();
  EXPECT_TRUE(w.Checked(kBindingNoneRadio));
}

TEST(BasicDuplex, BookletForcesShortEdgeOnBookletLinkedModels) {
  World w;
  w.pd.SetHeaderBit(198, 7, true);
  ASSERT_TRUE(w.Open());
  w.Main()->Booklet.wFlags |= 1;
  w.tab->RefreshDuplexControls();
  EXPECT_EQ(w.Main()->Duplex.wFlags & kOn, kOn);
  EXPECT_EQ(GetDuplexMode(*w.Main()), 3);
  EXPECT_TRUE(w.Checked(kBindingShortRadio));
  EXPECT_FALSE(w.Enabled(kDuplexCheck));
}

TEST(BasicDuplex, BookletModelClearsBookletWhenDuplexIsOn) {
  World w;
  w.pd.SetHeaderBit(190, 13, true);
  ASSERT_TRUE(w.Open());
  w.Main()->Duplex.wFlags = kOn | kAvailable;
  w.Main()->Booklet.wFlags = 3;  // on and available
  w.tab->RefreshAutoDuplex();
  EXPECT_EQ(w.Main()->Booklet.wFlags & 1, 0);
  EXPECT_EQ(w.Main()->Duplex.wFlags & kOn, kOn);
}

TEST(BasicDuplex, SameBindingLeavesTheDefaultsButton) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Main()->Duplex.wFlags = kOn | kAvailable;
  SetDuplexMode(*w.Main(), 3);
  EnableWindow(w.Item(kDefaultsButton), FALSE);
  w.Main()->dwFlags |= 1u << 28;  // a poster forces collation
  w.Main()->dwFlags &= ~(1u << 7);
  w.tab->OnDuplexRadio(3);
  EXPECT_FALSE(w.Enabled(kDefaultsButton));
  EXPECT_EQ(GetDuplexMode(*w.Main()), 3);
  // The collation rule still ran.
  EXPECT_NE(w.Main()->dwFlags & (1u << 7), 0u);
  w.tab->OnDuplexRadio(2);
  EXPECT_TRUE(w.Enabled(kDefaultsButton));
  EXPECT_EQ(GetDuplexMode(*w.Main()), 2);
}

TEST(BasicDuplex, ManualDuplexInstructionSheet) {
  World w;
  w.pd.SetHeaderBit(190, 16, false);
  w.pd.SetHeaderBit(198, 9, true);
  ASSERT_TRUE(w.Open());
  w.Main()->Duplex.wFlags = kAvailable | 4;  // instruction sheet asked for
  w.tab->OnDuplexRadio(2);
  EXPECT_EQ(w.Main()->Duplex.wFlags & kManualOn, kManualOn);
  EXPECT_TRUE(w.Enabled(kInstructionSheetCheck));
  EXPECT_TRUE(w.Checked(kInstructionSheetCheck));
  w.tab->OnDuplexRadio(0);
  EXPECT_EQ(w.Main()->Duplex.wFlags & kManualOn, 0);
  EXPECT_FALSE(w.Checked(kInstructionSheetCheck));
  EXPECT_FALSE(w.Enabled(kInstructionSheetCheck));
}

TEST(BasicDuplex, NupRotationAndPosterReset) {
  World w;
  ASSERT_TRUE(w.Open());
  const struct {
    WORD wPages;
    bool bTurned;
  } rows[] = {{1, false}, {2, true}, {4, false}, {6, true}, {8, true}, {9, false}, {12, true}, {16, false}};
  for (const auto& r : rows) {
    w.Main()->Nup.wPagesPerSheet = r.wPages;
    w.tab->UpdateNupRotation();
    EXPECT_EQ((w.Main()->Nup.dwFlags & 8u) != 0, r.bTurned) << r.wPages;
  }
  ASSERT_TRUE(w.pd.PutPoster(0x00020002));
  w.Main()->dwFlags |= 1u << 28;
  w.tab->ResetPoster();
  ASSERT_NE(w.pd.Poster(), nullptr);
  EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling);
  EXPECT_EQ(w.pd.Poster()->dwTileCount, 1u);
  EXPECT_EQ(w.Main()->dwFlags & (1u << 28), 0u);
  // No poster: nothing is touched.
  w.Main()->dwFlags |= 1u << 28;
  w.tab->ResetPoster();
  EXPECT_NE(w.Main()->dwFlags & (1u << 28), 0u);
}

// ---- Duplex on and off, its labels; orientation and collation labels ---------------

TEST(BasicLabels, DuplexPicturesAndOnDuplex) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.pd.PutPoster(0x00020002));
  w.tab->OnDuplex(1);
  EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling);
  SetDuplexMode(*w.Main(), 3);
  w.tab->UpdateDuplexPictures();
  EXPECT_TRUE(w.Checked(kShortEdgeRadio));
  EXPECT_EQ(w.Text(kDuplexLabel), "Short Edge");
  ASSERT_TRUE(w.pd.PutPoster(0x00020002));
  w.tab->OnDuplex(0);
  EXPECT_EQ(w.pd.Poster()->dwTiling, 0x00020002u);  // off leaves the poster
  EXPECT_EQ(GetDuplexMode(*w.Main()), 1);
  EXPECT_TRUE(w.Checked(kDuplexOffRadio));
  EXPECT_EQ(w.Text(kDuplexLabel), "Off");
}

TEST(BasicLabels, OrientationAndCollation) {
  World w;
  ASSERT_TRUE(w.Open());
  const struct {
    SHORT sOrientation;
    bool bRotated;
    INT nChecked;
    const char* pszLabel;
  } orient[] = {{1, false, kPortraitRadio, "Portrait"},
                {2, false, kLandscapeRadio, "Landscape"},
                {1, true, kPortraitRotatedRadio, "Rotated Portrait"},
                {2, true, kLandscapeRotatedRadio, "Rotated Landscape"}};
  for (const auto& r : orient) {
    w.Dev()->dmOrientation = r.sOrientation;
    if (r.bRotated)
      w.Main()->dwFlags |= 4u;
    else
      w.Main()->dwFlags &= ~4u;
    w.tab->UpdateOrientationPictures();
    EXPECT_TRUE(w.Checked(r.nChecked)) << r.pszLabel;
    EXPECT_EQ(w.Text(kOrientationLabel), r.pszLabel);
  }
  // Orientation 0: no radio changes, an empty label.
  w.Dev()->dmOrientation = 0;
  w.tab->UpdateOrientationPictures();
  EXPECT_TRUE(w.Checked(kLandscapeRotatedRadio));
  EXPECT_EQ(w.Text(kOrientationLabel), "");
  const struct {
    bool bCollate, bReverse;
    INT nChecked;
    const char* pszLabel;
  } coll[] = {{false, false, kUncollatedRadio, "Off"},
              {true, false, kCollatedRadio, "On"},
              {true, true, kCollatedReverseRadio, "Collate, Reverse"},
              {false, true, kUncollatedReverseRadio, "Reverse Only"}};
  for (const auto& r : coll) {
    DWORD& f = w.Main()->dwFlags;
    f = (f & ~((1u << 7) | (1u << 3) | (1u << 19))) | (r.bCollate ? 1u << 7 : 0) | (r.bReverse ? 1u << 3 : 0);
    w.tab->UpdateCollatePictures();
    EXPECT_TRUE(w.Checked(r.nChecked)) << r.pszLabel;
    EXPECT_EQ(w.Text(kCollationLabel), r.pszLabel);
  }
  // Withheld collated reverse: hidden, still checked.
  w.Main()->dwFlags |= (1u << 7) | (1u << 3) | (1u << 19);
  w.tab->UpdateCollatePictures();
  EXPECT_FALSE(w.Visible(kCollatedReverseRadio));
  EXPECT_TRUE(w.Checked(kCollatedReverseRadio));
}

// ---- Destination, collation, copies ------------------------------------------------

TEST(BasicDestination, ListsInstalledBinsAndFallsBack) {
  World demo;
  ASSERT_TRUE(demo.Open());
  const std::vector<LPARAM> listed = demo.ItemData(kDestinationList);
  EXPECT_FALSE(listed.empty());
  World mono(Model::kMono);
  ASSERT_TRUE(mono.Open());
  EXPECT_EQ(mono.ItemData(kDestinationList).size(), 1u);
  // A stored bin that is not listed (or beyond the table) falls back to 0.
  demo.Main()->wOutputBin = 77;
  EXPECT_TRUE(demo.tab->SelectDestination());
  EXPECT_EQ(demo.Main()->wOutputBin, 0);
  EXPECT_EQ(demo.SelectedData(kDestinationList), 0);
}

TEST(BasicDestination, FirstItemWhenNeitherStoredBinNorBinZeroIsListed) {
  World w;
  ASSERT_TRUE(w.Open());
  // Only bin 1 listed: the search must end and take it.
  SendMessageW(w.Item(kDestinationList), CB_RESETCONTENT, 0, 0);
  const auto pos = SendMessageW(w.Item(kDestinationList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Bin 1"));
  SendMessageW(w.Item(kDestinationList), CB_SETITEMDATA, static_cast<WPARAM>(pos), 1);
  w.Main()->wOutputBin = 3;
  EXPECT_TRUE(w.tab->SelectDestination());
  EXPECT_EQ(w.Main()->wOutputBin, 1);
  EXPECT_EQ(w.SelectedData(kDestinationList), 1);
  SendMessageW(w.Item(kDestinationList), CB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(w.tab->SelectDestination());
}

// Job storage in a mode on a model whose header (dword 198 bit 25) and
// setup (+8 bit 2) let stored jobs force collation.
void StoreJobs(World& w, DWORD dwMode) {
  w.pd.SetHeaderBit(198, 25, true);
  w.pd.GetPrinterSetup()->dwOptionFlags |= 1u << 2;
  w.Main()->dwJobRetention = (1u << 20) | dwMode;
}

// The demo model's finisher tray (bin 2, finisher 1) chosen, given bin type
// code wType, its finisher marked finisher-only (+19) and the model the
// device class code (header word 184) wClass.
void UseFinisherOnlyBin(World& w, WORD wClass, WORD wType) {
  CPrinterCommonData* pCommon = w.tab->GetPrinterCommonData();
  CommonRecordEntry* pBins = nullptr;
  CommonFinisherEntry* pFinishers = nullptr;
  INT nBins = 0, nFinishers = 0;
  ASSERT_TRUE(pCommon->GetOutputBinTable(&pBins, &nBins) && nBins > 2 && pBins[2].pRecord);
  ASSERT_TRUE(pCommon->GetFinisherTable(&pFinishers, &nFinishers) && nFinishers > 1);
  std::memcpy(reinterpret_cast<BYTE*>(pBins[2].pRecord) + 14, &wType, 2);
  pFinishers[1].abRecord[19] = 1;
  w.pd.SetHeaderWord(184, wClass);
  w.Main()->wOutputBin = 2;
}

// The eleven causes of forced collation, each alone.
TEST(BasicDestination, ForcedCollationCauses) {
  struct Row {
    const char* name;
    std::function<void(World&)> set;
  };
  const Row rows[] = {
      {"stapling", [](World& w) { w.Main()->Staple.wStaple |= 1u << 9; }},
      {"finisher option", [](World& w) { w.Main()->dwFlags |= 1u << 10; }},
      {"rotated collation", [](World& w) { w.Main()->dwFlags |= 1u << 6; }},
      {"transparency interleave", [](World& w) {
         w.Dev()->dmMediaType = 2;
         w.Main()->Interleave.dwFlags |= 1;
       }},
      {"poster", [](World& w) { w.Main()->dwFlags |= 1u << 28; }},
      {"booklet", [](World& w) { w.Main()->Booklet.wFlags |= 1; }},
      {"panel toggle", [](World& w) { zv::WriteAt<BYTE>(w.Main(), 997, 1); }},
      {"batch copy", [](World& w) { zv::WriteAt<BYTE>(w.Main(), 2908, 1); }},
      {"buffering (covers)", [](World& w) { w.Main()->Cover.dwFlags |= 1; }},
      {"job storage mode 1", [](World& w) { StoreJobs(w, 1); }},
      {"job storage mode 3", [](World& w) { StoreJobs(w, 3); }},
      {"class 3, finisher-only bin of type 34", [](World& w) { UseFinisherOnlyBin(w, 3, 34); }},
      {"class 5, finisher-only bin of type 34", [](World& w) { UseFinisherOnlyBin(w, 5, 34); }},
  };
  for (const Row& r : rows) {
    World w;
    ASSERT_TRUE(w.Open()) << r.name;
    w.Main()->dwFlags &= ~(1u << 7);
    w.tab->RefreshCollate();
    const bool bForcedBefore = w.tab->CollateForced();
    r.set(w);
    w.tab->RefreshCollate();
    EXPECT_FALSE(bForcedBefore) << r.name;
    EXPECT_TRUE(w.tab->CollateForced()) << r.name;
    EXPECT_TRUE(w.Checked(kCollateCheck)) << r.name;
    EXPECT_FALSE(w.Enabled(kCollateCheck)) << r.name;
    EXPECT_NE(w.Main()->dwFlags & (1u << 15), 0u) << r.name;
    EXPECT_EQ(w.Dev()->dmCollate, DMCOLLATE_TRUE) << r.name;
  }
}

// Next to those causes: what falls just short of them forces nothing.
TEST(BasicDestination, NearMissesOfTheForcedCollationCauses) {
  struct Row {
    const char* name;
    std::function<void(World&)> set;
  };
  const Row rows[] = {
      {"job storage mode 2", [](World& w) { StoreJobs(w, 2); }},
      {"job storage mode 1 without the setup's storage option",
       [](World& w) {
         StoreJobs(w, 1);
         w.pd.GetPrinterSetup()->dwOptionFlags &= ~(1u << 2);
       }},
      {"job storage mode 1 switched off",
       [](World& w) {
         StoreJobs(w, 1);
         w.Main()->dwJobRetention &= ~(1u << 20);
       }},
      {"class 6, finisher-only bin of type 34", [](World& w) { UseFinisherOnlyBin(w, 6, 34); }},
      {"class 3, finisher-only bin of type 33", [](World& w) { UseFinisherOnlyBin(w, 3, 33); }},
  };
  for (const Row& r : rows) {
    World w;
    ASSERT_TRUE(w.Open()) << r.name;
    w.Main()->dwFlags &= ~(1u << 7);
    r.set(w);
    w.tab->RefreshCollate();
    EXPECT_FALSE(w.tab->CollateForced()) << r.name;
    EXPECT_TRUE(w.Enabled(kCollateCheck)) << r.name;
    EXPECT_EQ(w.Main()->dwFlags & (1u << 15), 0u) << r.name;
  }
}

TEST(BasicDestination, CollationForcedThenFreedKeepsCollate) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Main()->Booklet.wFlags |= 1;
  w.tab->RefreshCollate();
  ASSERT_TRUE(w.tab->CollateForced());
  w.Main()->Booklet.wFlags &= static_cast<WORD>(~1u);
  w.tab->RefreshCollate();
  EXPECT_FALSE(w.tab->CollateForced());
  EXPECT_EQ(w.Main()->dwFlags & (1u << 15), 0u);
  EXPECT_TRUE(w.Enabled(kCollateCheck));
  EXPECT_TRUE(w.Checked(kCollateCheck));
}

TEST(BasicDestination, CopiesLimitedToTheModelMaximum) {
  World w;
  w.pd.SetHeaderWord(176, 250);
  w.Main()->wCopies = 999;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->MaxCopies(), 250);
  EXPECT_EQ(w.Main()->wCopies, 250);
  EXPECT_EQ(w.Dev()->dmCopies, 250);
  EXPECT_EQ(w.Text(kCopiesEdit), "250");
  // Typed beyond the limit or below 1.
  const struct {
    UINT nTyped;
    WORD wStored;
  } rows[] = {{12, 12}, {999, 250}, {0, 1}, {250, 250}};
  for (const auto& r : rows) {
    SetDlgItemInt(w.Page(), kCopiesEdit, r.nTyped, FALSE);
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kCopiesEdit, EN_KILLFOCUS), 0);
    EXPECT_EQ(w.Main()->wCopies, r.wStored) << r.nTyped;
    EXPECT_EQ(w.Dev()->dmCopies, static_cast<SHORT>(r.wStored)) << r.nTyped;
  }
}

// A count typed is taken from the edit's change notice, also after the
// page has put a count of its own in the edit (a limited one, or the one
// taken when the field is left); a count outside the range is shown
// limited at once.
TEST(BasicDestination, CopiesTypedAfterTheShownCountAreTaken) {
  World w;
  w.pd.SetHeaderWord(176, 250);
  ASSERT_TRUE(w.Open());
  const struct {
    UINT nTyped;
    bool bLeft;  // the field is left after typing
    WORD wStored;
    const char* shown;
  } rows[] = {{12, true, 12, "12"}, {7, false, 7, "7"},    {999, false, 250, "250"}, {8, false, 8, "8"},
              {0, false, 1, "1"},   {9, false, 9, "9"},    {300, true, 250, "250"},  {6, false, 6, "6"}};
  for (const auto& r : rows) {
    SetDlgItemInt(w.Page(), kCopiesEdit, r.nTyped, FALSE);
    if (r.bLeft) SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kCopiesEdit, EN_KILLFOCUS), 0);
    EXPECT_EQ(w.Main()->wCopies, r.wStored) << r.nTyped;
    EXPECT_EQ(w.Dev()->dmCopies, static_cast<SHORT>(r.wStored)) << r.nTyped;
    EXPECT_EQ(w.Text(kCopiesEdit), r.shown) << r.nTyped;
  }
}

// ---- Panel rows --------------------------------------------------------------------

TEST(BasicPanel, EveryCodeFindsItsRows) {
  World w;
  ASSERT_TRUE(w.Open());
  zv::uifeat::CPanelSettingsList* list = w.List();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(w.tab->Panel(), nullptr);
  w.tab->Panel()->RebuildSettingsList();
  list->TakeMissedUpdates();
  for (DWORD code : {1010u, 1011u, 1518u, 1084u, 1338u, 1355u, 1508u, 1935u, 1938u, 1939u, 1940u, 1340u, 1925u,
                     5296u, 5426u, 1929u, 11693u}) {
    EXPECT_EQ(w.tab->UpdatePanelItem(code, 1), 1u) << code;
    // Rows of other tabs (finishing, poster, gloss) are not the Basic group's.
    if (code == 1011 || code == 1518 || code == 1925 || code == 1340 || code == 1084) {
      list->TakeMissedUpdates();
      continue;
    }
    EXPECT_EQ(list->TakeMissedUpdates(), 0) << code;
  }
}

TEST(BasicPanel, OrientationSwapsThePosterGrid) {
  World w;
  ASSERT_TRUE(w.Open());
  const struct {
    DWORD dwBefore;
    DWORD code;
    DWORD dwAfter;
  } rows[] = {{0x00020003, 1011, 0x00030002},  // portrait: low 3 above high 2, swapped
              {0x00030002, 1011, 0x00030002},  // portrait: low 2 below high 3, kept
              {0x00030002, 1518, 0x00020003},  // landscape: low 2 below high 3, swapped
              {0x00020003, 1518, 0x00020003},
              {0x00020002, 1518, 0x00020002}};
  for (const auto& r : rows) {
    ASSERT_TRUE(w.pd.PutPoster(r.dwBefore));
    EXPECT_EQ(w.tab->UpdatePanelItem(r.code, 1), 1u);
    EXPECT_EQ(w.pd.Poster()->dwTiling, r.dwAfter) << std::hex << r.dwBefore << " " << std::dec << r.code;
  }
}

TEST(BasicPanel, NoPanelAnswersZero) {
  World w;
  ASSERT_TRUE(w.Open());
  w.tab->OnDestroyPanelForTest();
  EXPECT_EQ(w.tab->UpdatePanelItem(1010, 1), 0u);
}

// ---- Placement ---------------------------------------------------------------------

TEST(BasicPlacement, LeanPrintCheckByLanguage) {
  const struct {
    WORD wLanguage;
    INT dx, dy, dxMono;
  } rows[] = {{0x0401, 60, -17, 0}, {0x040D, 21, -17, -37}, {0x0411, -60, -18, 0}, {0x0412, -75, -14, 0},
              {0x04C0, -60, -13, 0}, {0x04C1, -60, -10, 0}, {0x0409, -60, -15, 0}};
  for (const auto& r : rows) {
    World w(Model::kMono);
    w.pd.wLanguage = r.wLanguage;
    ASSERT_TRUE(w.Make());
    ASSERT_TRUE(w.tab->Show(w.hPage));
    // The template's places, then the page's moves (the mono model moves
    // the LeanPrint check by language).
    World ref(Model::kMono);
    ref.pd.wLanguage = r.wLanguage;
    ASSERT_TRUE(ref.Make());
    ASSERT_TRUE(ref.tab->CreatePage(ref.hPage));
    const RECT a = w.ItemRect(kLeanPrintCheck), b = ref.ItemRect(kLeanPrintCheck);
    EXPECT_EQ(a.left - b.left, r.dx) << std::hex << r.wLanguage;
    EXPECT_EQ(a.top - b.top, r.dy) << std::hex << r.wLanguage;
    EXPECT_EQ(w.ItemRect(kPicMonoDevice).left - ref.ItemRect(kPicMonoDevice).left, r.dxMono) << r.wLanguage;
  }
}

TEST(BasicPlacement, MediumDpiExactDesktop) {
  World w, ref;
  w.pd.bMediumDpi = true;
  w.pd.cxScreen = 1280;
  w.pd.cyScreen = 1024;
  w.pd.wLanguage = 0x0407;
  ASSERT_TRUE(w.Make());
  ASSERT_TRUE(w.tab->Show(w.hPage));
  ref.pd.wLanguage = 0x0407;
  ASSERT_TRUE(ref.Make());
  ASSERT_TRUE(ref.tab->CreatePage(ref.hPage));
  auto dy = [&](INT id) { return w.ItemRect(id).top - ref.ItemRect(id).top; };
  EXPECT_EQ(dy(kLockPicture), -10);
  EXPECT_EQ(dy(kDuplexFrameLabel), -35);
  EXPECT_EQ(dy(kColorModeLabel), -33);
  EXPECT_EQ(dy(kPicColor), -30);
  EXPECT_EQ(dy(kColorPicRadio), -27);
  EXPECT_EQ(dy(kDefaultsButton), -25);
}

TEST(BasicPlacement, WideSubclassingFor42And192) {
  const struct {
    WORD wLanguage;
    bool bWide;
  } rows[] = {{0x042A, true}, {0x04C0, true}, {0x0409, false}};
  for (const auto& r : rows) {
    World w;
    w.pd.wLanguage = r.wLanguage;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->WideButtonProcs(), r.bWide) << std::hex << r.wLanguage;
    // Each control keeps the procedure it had, per window.
    EXPECT_NE(w.tab->ReplacedProc(w.Item(kPicCollated)), nullptr);
    EXPECT_NE(w.tab->ReplacedProc(w.Item(kBatchCopyButton)), nullptr);
  }
}

TEST(BasicPlacement, TwoPagesChainToTheirOwnProcedures) {
  World a, b;
  ASSERT_TRUE(a.Open());
  ASSERT_TRUE(b.Open());
  EXPECT_NE(a.tab->ReplacedProc(a.Item(kPicCollated)), nullptr);
  EXPECT_EQ(a.tab->ReplacedProc(b.Item(kPicCollated)), nullptr);
  EXPECT_EQ(b.tab->ReplacedProc(a.Item(kPicCollated)), nullptr);
}

// ---- Sheet procedure -------------------------------------------------------------

std::vector<UINT> g_passed;
LRESULT RecordingSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  g_passed.push_back(uMsg);
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST(BasicSheet, ProcedureWhileActiveAndMessageTable) {
  World w;
  ASSERT_TRUE(w.Make());
  SetWindowLongPtrW(w.hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingSheetProc));
  ASSERT_TRUE(w.tab->Show(w.hPage));
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)), &CControlSetBasic2::MyPropSheetProc);
  EXPECT_EQ(w.tab->SheetProc(), &RecordingSheetProc);
  // A second activation keeps the saved procedure.
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(w.tab->SheetProc(), &RecordingSheetProc);
  const struct {
    UINT uMsg;
    bool bPassed;
  } rows[] = {{WM_MOVE, false}, {WM_HELP, false}, {WM_CONTEXTMENU, false}, {WM_EXITSIZEMOVE, true},
              {WM_COMMAND, true}, {WM_USER + 5, true}};
  for (const auto& r : rows) {
    g_passed.clear();
    HELPINFO hi{};
    hi.cbSize = sizeof(hi);
    SendMessageW(w.hSheet, r.uMsg, r.uMsg == WM_COMMAND ? MAKEWPARAM(4321, 0) : 0,
                 r.uMsg == WM_HELP ? reinterpret_cast<LPARAM>(&hi) : 0);
    EXPECT_EQ(!g_passed.empty() && g_passed.front() == r.uMsg, r.bPassed) << r.uMsg;
  }
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)), &RecordingSheetProc);
  EXPECT_EQ(w.tab->SheetProc(), nullptr);
}

TEST(BasicSheet, NoSavedProcedureDoesNotRecurse) {
  World w;
  ASSERT_TRUE(w.Open());
  // The procedure installed on the sheet, nothing saved: messages end in the
  // default procedure instead of calling the tab's procedure again.
  ASSERT_TRUE(w.tab->DeActivate(0));
  SetPropA(w.hSheet, "Tab_Hwnd", static_cast<CAPIMainControlSet*>(w.tab));
  SetWindowLongPtrW(w.hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CControlSetBasic2::MyPropSheetProc));
  EXPECT_EQ(SendMessageW(w.hSheet, WM_USER + 7, 0, 0), 0);
  SetWindowLongPtrW(w.hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
}

// ---- Deactivation leaves the public fields agreeing --------------------------------

TEST(BasicSheet, DeActivateAgreesDevModeFields) {
  const struct {
    WORD wDuplexFlags, wBinding;
    DWORD dwFlags;
    WORD wCopies;
    SHORT sDuplex, sCollate, sCopies;
  } rows[] = {{kOn | kAvailable, 2, 1u << 7, 3, DMDUP_VERTICAL, DMCOLLATE_TRUE, 3},
              {kOn | kAvailable, 3, 0, 1, DMDUP_HORIZONTAL, DMCOLLATE_FALSE, 1},
              {kAvailable, 3, 0, 0, DMDUP_SIMPLEX, DMCOLLATE_FALSE, 1}};
  for (const auto& r : rows) {
    World w;
    ASSERT_TRUE(w.Open());
    w.Main()->Duplex.wFlags = r.wDuplexFlags;
    SetDuplexMode(*w.Main(), r.wBinding);
    w.Main()->dwFlags = (w.Main()->dwFlags & ~(1u << 7)) | r.dwFlags;
    w.Main()->wCopies = r.wCopies;
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Dev()->dmDuplex, r.sDuplex);
    EXPECT_EQ(w.Dev()->dmCopies, r.sCopies);
    // The constraints may force collation; the public field follows pdMain.
    EXPECT_EQ(w.Dev()->dmCollate, (w.Main()->dwFlags & (1u << 7)) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
    if (!(w.Main()->dwFlags & (1u << 15))) {
      EXPECT_EQ(w.Dev()->dmCollate, r.sCollate);
    }
  }
}

// ---- Fit scale ---------------------------------------------------------------------

TEST(BasicPaper, FitScaleNegativeWithoutAnswer) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->GetFitScale(-1), -1);
  EXPECT_EQ(w.tab->GetFitScale(0xFFFF), -1);
  // The print size itself fits at 100 percent.
  const WORD wPrint = w.Main()->Paper.wPaperSizeIdx;
  EXPECT_EQ(w.tab->GetFitScale(wPrint), 100);
  // A size of 0 (tenths of a millimetre) has no percentage: -1, and the
  // size is left out of the paper-size list.
  const WORD wOther = wPrint == 0 ? 1 : 0;
  ModelDataRecord* pSize = w.pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, wOther);
  ASSERT_NE(pSize, nullptr);
  const SHORT zero = 0;
  std::memcpy(reinterpret_cast<BYTE*>(pSize) + 24, &zero, 2);
  std::memcpy(reinterpret_cast<BYTE*>(pSize) + 26, &zero, 2);
  EXPECT_EQ(w.tab->GetFitScale(wOther), -1);
  w.tab->FillPaperSizeList();
  for (LPARAM d : w.ItemData(kPaperSizeList)) EXPECT_NE(d & 0xFFFF, wOther);
}

}  // namespace

namespace {

// The custom paper-size button opens the custom paper-size dialog over the
// page with the tab's list; Cancel changes nothing.
TEST(BasicPaper, CustomPaperButtonOpensTheDialogOnTheTabsList) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Ok());
  ASSERT_TRUE(w.tab->Activate(0));
  const DEVMODEW* pDev = w.Dev();
  const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(pDev),
                                 reinterpret_cast<const BYTE*>(pDev) + pDev->dmSize + pDev->dmDriverExtra);
  HWND hDialog = nullptr;
  {
    zv::ui::InLoop loop;
    loop.Then([&] {
      zv::ui::PumpUntilIdle();
      hDialog = zv::ui::Active();
      if (hDialog && hDialog != w.hSheet)
        SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    w.Click(kCustomPaperButton);
  }
  EXPECT_NE(hDialog, nullptr);
  EXPECT_NE(hDialog, w.hSheet);
  EXPECT_NE(w.tab->CustomListHead(), nullptr);
  const std::vector<BYTE> after(reinterpret_cast<const BYTE*>(pDev),
                                reinterpret_cast<const BYTE*>(pDev) + pDev->dmSize + pDev->dmDriverExtra);
  EXPECT_EQ(before, after);
}

}  // namespace

namespace {

// Indexes from outside (applications, profiles, remote clients) beyond
// their tables count as the first entry; the page never reads past a table.
TEST(BasicSafety, IndexesBeyondTheirTables) {
  for (Model m : {Model::kDemo, Model::kMono}) {
    World w(m);
    w.Main()->wOutputBin = 200;
    w.Main()->Paper.wSourceIdx = 99;
    w.Main()->Paper.wMediaTypeIdx = 99;
    w.Main()->Paper.wPaperSizeIdx = 0xFFFF;
    w.Main()->Paper.wDestPaperSizeIdx = 0xFFFF;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Main()->wOutputBin, 0);
    EXPECT_EQ(w.SelectedData(kDestinationList), 0);
    EXPECT_EQ(w.Main()->Paper.wSourceIdx, 0);
    EXPECT_EQ(w.Main()->Paper.wMediaTypeIdx, w.SelectedData(kMediaTypeList));
    EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, 0);
    EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, 0);
    EXPECT_EQ(w.SelectedData(kPrintSizeList) & 0xFFFF, 0);
  }
}

// Without stored custom sizes the last model size is kept, the index after
// it counts as the first size (print size and output paper size alike).
TEST(BasicSafety, SizeIndexesAtTheEndOfTheModelSizes) {
  World probe;
  const INT n = probe.pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  ASSERT_GT(n, 1);
  const struct {
    INT nStored;
    WORD wAfter;
  } rows[] = {{n - 1, static_cast<WORD>(n - 1)}, {n, 0}, {n + 1, 0}};
  for (const auto& r : rows) {
    World w;
    w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(r.nStored);
    w.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(r.nStored);
    ASSERT_TRUE(w.Open()) << r.nStored;
    EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, r.wAfter) << r.nStored;
    EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, r.wAfter) << r.nStored;
  }
}

}  // namespace

namespace {

// The fit percentage of A4 output for an A3 print size (2970 x 4200 and
// 2100 x 2970 tenths of a millimetre) in portrait: 70.
TEST(BasicPaper, FitScaleOfA4ForAnA3PrintSize) {
  World w;
  ASSERT_TRUE(w.Open());
  auto indexOf = [&](WORD wCode) -> INT {
    const INT n = w.pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
    for (INT i = 0; i < n; ++i) {
      ModelDataRecord* p = w.pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i));
      if (p && ReadMDField<WORD>(p, 16) == wCode) return i;
    }
    return -1;
  };
  const INT a3 = indexOf(DMPAPER_A3), a4 = indexOf(DMPAPER_A4);
  ASSERT_GE(a3, 0);
  ASSERT_GE(a4, 0);
  ModelDataRecord* pA3 = w.pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(a3));
  ASSERT_EQ(ReadMDField<SHORT>(pA3, 24), 2970);
  ASSERT_EQ(ReadMDField<SHORT>(pA3, 26), 4200);
  w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
  w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(a3);
  w.Dev()->dmPaperSize = DMPAPER_A3;
  EXPECT_EQ(w.tab->GetFitScale(a4, nullptr, nullptr, 1), 70);
}

}  // namespace

namespace basictab {
namespace {

// The rows these codes change beyond the Basic group (feed edge, staple,
// punch, gloss) are the Finishing and Imaging tabs' branches of the same
// settings list: on a model with every one of these features each update
// finds its row.
TEST(BasicPanel, TheOtherTabsRowsAreFoundInTheirBranches) {
  World w;
  w.pd.SetHeaderBit(210, 17, true);  // the feed edge
  ASSERT_TRUE(w.Open());
  zv::uifeat::CPanelSettingsList* list = w.List();
  ASSERT_NE(list, nullptr);
  w.tab->Panel()->RebuildSettingsList();
  list->TakeMissedUpdates();
  for (DWORD code : {1011u, 1518u, 1925u, 1340u, 1084u}) {
    EXPECT_EQ(w.tab->UpdatePanelItem(code, 1), 1u) << code;
    EXPECT_EQ(list->TakeMissedUpdates(), 0) << code;
  }
}

}  // namespace
}  // namespace basictab
