// The poster on the Layout page, driven through the test driver on the demo
// model with a poster module installed: the rules that refuse a poster,
// switching it on and off, the size and mode lists, the poster settings
// dialog, two-sheet posters on A3, and leaving the page with a poster.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modal_script.h"
#include "framework/modeldata/record.h"
#include "layout_fixture.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "layout/dialogs/poster_dlg.h"

namespace {

using layouttest::World;
using namespace layout;

// A tiling packs two counts into one DWORD: 0x00020001 has 1 in the low word and 2 in the high
// word, the value MAKELONG(1, 2) gives. The block's tile count is their product, so 1 x 2 and 2 x
// 1 both count 2 tiles and still are different tilings.
constexpr DWORD k1x2 = 0x00020001u, k2x1 = 0x00010002u, k2x2 = 0x00020002u, k3x3 = 0x00030003u;

// Looks through the model's records of kind 3 for the one whose SHORT at offset 16 equals the
// paper code. A missing size gives -1, which a WORD index widened to int cannot equal, so a
// comparison with wDestPaperSizeIdx fails instead of passing by chance.
INT SizeIndex(World& w, SHORT code) {
  const INT n = w.pd.GetMDRecordCount(3);
  for (INT i = 0; i < n; ++i)
    if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == code) return i;
  return -1;
}

// Puts a private block of this id whose on-flag (+20) is `on`; of the
// block's own size unless cb is given.
bool PutFlagBlock(World& w, WORD id, DWORD on, DWORD cb = 0) {
  if (cb == 0) cb = GetFixedPrivateBlockSize(id) ? GetFixedPrivateBlockSize(id) : 64;
  std::vector<BYTE> bytes(cb, 0);
  auto* h = reinterpret_cast<PrivateBlockHeader*>(bytes.data());
  h->dwSignature = kPrivateBlockSignature;
  h->wMainID = id;
  h->wVersion = kPrivateBlockVersion;
  h->dwSize = cb;
  // A block below 24 bytes has no room for the flag, so `on` is dropped and a zero-filled block
  // with its header goes in. The 20-byte block of the switching-off test depends on this.
  if (cb >= 24) std::memcpy(bytes.data() + 20, &on, 4);
  return w.pd.PutPrivateBlock(h, w.pd.GetDevModeW());
}

// Reads back the flag that PutFlagBlock writes. A missing block, or one too short for the flag,
// gives 0xFFFFFFFF, so a test expecting 0 or 1 fails instead of taking a vanished block for one
// that is switched off.
DWORD FlagOf(World& w, WORD id) {
  PrivateBlockHeader* p = w.pd.FindPrivateBlock(id, 0);
  DWORD v = 0xFFFFFFFFu;
  if (p && p->dwSize >= 24) std::memcpy(&v, reinterpret_cast<BYTE*>(p) + 20, 4);
  return v;
}

// The poster module installed, its block in the DEVMODE with `tiles`,
// scaling 100 %, the print size of this paper code.
struct PosterWorld : World {
  // Has to run before Open, so that the page is built over these settings. Paper code 9 is A4 and
  // 1 is Letter; orientation 1 is portrait and 2 landscape. The result is false when the block
  // cannot be put or the model lacks the paper, and the tests assert it because a poster over the
  // wrong paper would prove nothing.
  bool Prepare(DWORD tiles, SHORT paper = 9, SHORT orientation = 1) {
    pd.bPosterModule = true;
    pd.Main()->Scale.wScalePercent = 100;
    pd.GetDevModeW()->dmOrientation = orientation;
    if (!pd.PutPoster(tiles)) return false;
    // The paper index is known once the model is read.
    const INT n = pd.GetMDRecordCount(3);
    for (INT i = 0; i < n; ++i)
      if (ReadMDField<SHORT>(pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == paper) {
        // Document and output size begin alike, so a difference seen later means that another
        // output size was chosen.
        pd.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(i);
        pd.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(i);
        return true;
      }
    return false;
  }
};

void Press(World& w, INT id) {
  zv::ui::Click(w.Item(id));
  zv::ui::PumpUntilIdle();
}

TEST(LayoutPoster, RulesThatRefuseThePoster) {
  struct Case {
    const char* what;
    std::function<void(PosterWorld&)> setup;
    bool offered;
  };
  // Two rules come with a counterpart row that removes one of their conditions: the no-poster bit
  // refuses with the watermark on and allows with it off, and the duplex lock does the same with
  // duplex. A lock bit that refused by itself would fail those rows.
  const Case cases[] = {
      {"nothing against it", [](PosterWorld&) {}, true},
      {"2 pages a sheet", [](PosterWorld& w) { w.pd.Main()->Nup.wPagesPerSheet = 2; }, false},
      {"the watermark on with the setup's no-poster bit",
       [](PosterWorld& w) {
         w.pd.Locks() |= kAdminFlagWatermarkWithoutPoster;
         // A failed ASSERT returns from the lambda and not from the test, so the failure is
         // recorded but the case still goes on to open the page.
         ASSERT_TRUE(PutFlagBlock(w, kBlockIdWatermark, 1));
       },
       false},
      {"the watermark off with the setup's no-poster bit",
       [](PosterWorld& w) {
         w.pd.Locks() |= kAdminFlagWatermarkWithoutPoster;
         ASSERT_TRUE(PutFlagBlock(w, kBlockIdWatermark, 0));
       },
       true},
      {"duplex forced by the print policy", [](PosterWorld& w) { w.pd.Main()->Vqpm.dwPolicyFlags |= 1u << 6; },
       false},
      {"the duplex lock with duplex on",
       [](PosterWorld& w) {
         w.pd.Locks() |= kAdminFlagDuplexLock | kAdminFlagIdtPassword;
         w.pd.Main()->Duplex.wFlags |= 1;
       },
       false},
      {"the duplex lock with duplex off",
       [](PosterWorld& w) {
         w.pd.Locks() |= kAdminFlagDuplexLock | kAdminFlagIdtPassword;
         w.pd.Main()->Duplex.wFlags &= ~1u;
       },
       true},
      {"overprint on PDL class 3 in colour with the TPDL option",
       [](PosterWorld& w) {
         // Five settings go in together: overprint, PDL class 3, the colour mode, the TPDL option
         // and a cleared bit 0 in dwRasterFlags. The row shows that the combination refuses the
         // poster, not which part would be enough.
         w.pd.Main()->wOverPrint = 1;
         w.pd.setup.bPdlId = 3;
         w.pd.Main()->Color.wColorMode = 1;
         w.pd.setup.wTpdlOptions |= kTpdlOptionBit;
         w.pd.setup.dwRasterFlags &= ~1u;
       },
       false},
      {"no poster module", [](PosterWorld& w) { w.pd.bPosterModule = false; }, false},
  };
  for (const Case& c : cases) {
    PosterWorld w;
    ASSERT_TRUE(w.Prepare(k3x3)) << c.what;
    // The setup has to follow Prepare, which switches the poster module on: the last row switches
    // it off, and the other order would undo that. It has to precede Open, since the checks look
    // at what the opened page made of these settings.
    c.setup(w);
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.Enabled(kPosterCheck), c.offered) << c.what;
    EXPECT_EQ(w.tab->IsPosterLocked(), !c.offered) << c.what;
    // A refused poster is rewritten as none.
    EXPECT_EQ(w.pd.Poster()->dwTiling, c.offered ? k3x3 : kPosterNoTiling) << c.what;
    EXPECT_EQ(w.Checked(kPosterCheck), c.offered) << c.what;
    EXPECT_EQ(w.Enabled(kPosterSizeList), c.offered) << c.what;
  }
}

TEST(LayoutPoster, SwitchingOnChoosesTheFirstSizeAndClearsWhatExcludesIt) {
  struct Case {
    const char* what;
    SHORT paper;
    bool a3Posters;  // header word 194 bit 19
    SHORT orientation;
    DWORD tiles;
    bool a3Output;
  };
  // A two-sheet size comes first when the paper is A4 and the model has A3 posters: 1 x 2 in
  // portrait, 2 x 1 in landscape. Take either condition away, as the last two rows do, and the
  // first size is 2 x 2.
  const Case cases[] = {
      {"A4 portrait on a model with A3 posters", 9, true, 1, k1x2, true},
      {"A4 landscape on a model with A3 posters", 9, true, 2, k2x1, true},
      {"A4 without A3 posters", 9, false, 1, k2x2, false},
      {"Letter", 1, true, 1, k2x2, false},
  };
  for (const Case& c : cases) {
    PosterWorld w;
    ASSERT_TRUE(w.Prepare(kPosterNoTiling, c.paper, c.orientation)) << c.what;
    w.pd.SetHeaderBit(194, 19, c.a3Posters);
    ASSERT_TRUE(PutFlagBlock(w, kBlockIdWatermark, 1));
    PDMAIN& m = *w.pd.Main();
    // Nonzero values go in first, because a check for a cleared setting proves nothing if it began
    // at zero. For Cover, Insert, Interleave and ChapterInsert 3 sets bits 0 and 1, and the
    // expected 2 shows that bit 0 goes while bit 1 stays.
    m.Duplex.wFlags |= 3;
    w.pd.GetDevModeW()->dmDuplex = 2;
    m.Cover.dwFlags = 3;
    m.Insert.dwFlags = 3;
    m.Interleave.dwFlags = 3;
    m.ChapterInsert.dwFlags = 3;
    m.wMoirePrevention = 7;
    m.Binding.dGutter = 0.3;
    m.dwFlags |= 1u << 17;
    ASSERT_TRUE(w.Open()) << c.what;
    const INT print = w.Main()->Paper.wPaperSizeIdx;
    Press(w, kPosterCheck);
    const PDMAIN& a = *w.Main();
    EXPECT_TRUE(w.Checked(kPosterCheck)) << c.what;
    EXPECT_EQ(w.tab->PosterTiles(), c.tiles) << c.what;
    EXPECT_EQ(w.pd.Poster()->dwTiling, c.tiles) << c.what;
    EXPECT_EQ(w.pd.Poster()->dwTileCount, static_cast<DWORD>(LOWORD(c.tiles) * HIWORD(c.tiles))) << c.what;
    EXPECT_EQ(a.Duplex.wFlags & 3, 0) << c.what;
    // dmDuplex went in as 2; 1 is DMDUP_SIMPLEX. The private and the public part both carry the
    // duplex state and must not disagree.
    EXPECT_EQ(w.pd.GetDevModeW()->dmDuplex, 1) << c.what << ": simplex in the public part as well";
    EXPECT_EQ(FlagOf(w, kBlockIdWatermark), 0u) << c.what << ": the watermark goes off";
    EXPECT_EQ(a.Cover.dwFlags, 2u) << c.what;
    EXPECT_EQ(a.Insert.dwFlags, 2u) << c.what;
    EXPECT_EQ(a.Interleave.dwFlags, 2u) << c.what;
    EXPECT_EQ(a.ChapterInsert.dwFlags, 2u) << c.what;
    EXPECT_EQ(a.wMoirePrevention, 0) << c.what;
    EXPECT_EQ(double(a.Binding.dGutter), 0.0) << c.what;
    EXPECT_EQ(a.dwFlags & (1u << 17), 0u) << c.what;
    EXPECT_EQ(a.Nup.wPagesPerSheet, 1) << c.what;
    EXPECT_EQ(a.Scale.wScalePercent, 100) << c.what;
    // Bit 31 of dwPrintSize goes with the output size in these rows: clear when the poster moves
    // the output to A3 (paper code 8), set when the output keeps the size it had before the click.
    if (c.a3Output) {
      EXPECT_EQ(a.Paper.wDestPaperSizeIdx, SizeIndex(w, 8)) << c.what << ": printed on A3";
      EXPECT_EQ(a.dwPrintSize & (1u << 31), 0u) << c.what;
    } else {
      EXPECT_EQ(a.Paper.wDestPaperSizeIdx, print) << c.what;
      EXPECT_NE(a.dwPrintSize & (1u << 31), 0u) << c.what;
    }
    EXPECT_FALSE(w.Enabled(kNupCheck)) << c.what;
    EXPECT_FALSE(w.Enabled(kScaleEdit)) << c.what;
    EXPECT_TRUE(w.Enabled(kPosterSizeList)) << c.what;
    EXPECT_TRUE(w.Enabled(kPosterSettings)) << c.what;
    EXPECT_TRUE(w.tab->DefaultsEnabled()) << c.what;
    ASSERT_NE(w.tab->Panel(), nullptr) << c.what;
    ASSERT_NE(w.tab->Panel()->GetSettingsList(), nullptr) << c.what;
    EXPECT_EQ(w.tab->Panel()->GetSettingsList()->GetPosterTiling(), c.tiles) << c.what << ": the panel's row";
    if (c.a3Output && c.orientation == 1) w.Snapshot("poster-on-two-sheets");
  }
}

// Bit 17 of dwFlags is expected to follow the private blocks once the poster is off, not its own
// earlier value: in the first row it starts set and ends clear, as there is no security block, and
// in the second it starts clear and ends set.
TEST(LayoutPoster, SwitchingOffRestoresOnlyTheSecurityWatermarkOfItsBlocks) {
  struct Case {
    const char* what;
    WORD block;  // 0: none
    DWORD on;
    bool bitBefore;
    bool bitAfter;
  };
  const Case cases[] = {
      {"no security block: the bit stays clear", 0, 0, true, false},
      {"the older security watermark on", 60000, 1, false, true},
      {"the security package on", kBlockIdSecurityPackage, 5, false, true},
      {"the security package off", kBlockIdSecurityPackage, 0, false, false},
      // The flag would lie in the next block's header.
      {"an older security block too short for its flag is absent", 60000, 0, false, false},
  };
  for (const Case& c : cases) {
    PosterWorld w;
    ASSERT_TRUE(w.Prepare(k3x3, 1)) << c.what;
    // With 20 bytes the older block is a bare header. The package block that is put after it has
    // its flag at 0, so neither of the two may turn the bit on.
    if (c.block == 60000 && c.on == 0) {
      ASSERT_TRUE(PutFlagBlock(w, c.block, 0, 20)) << c.what;
      ASSERT_TRUE(PutFlagBlock(w, kBlockIdSecurityPackage, 0)) << c.what;
    } else if (c.block) {
      ASSERT_TRUE(PutFlagBlock(w, c.block, c.on)) << c.what;
    }
    if (c.bitBefore) w.pd.Main()->dwFlags |= 1u << 17;
    ASSERT_TRUE(w.Open()) << c.what;
    ASSERT_TRUE(w.Checked(kPosterCheck)) << c.what;
    EXPECT_EQ(w.Main()->dwFlags & (1u << 17), 0u) << c.what << ": cleared while the poster is on";
    Press(w, kPosterCheck);
    EXPECT_FALSE(w.Checked(kPosterCheck)) << c.what;
    EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling) << c.what;
    EXPECT_EQ(w.pd.Poster()->dwTileCount, 1u) << c.what;
    EXPECT_EQ((w.Main()->dwFlags & (1u << 17)) != 0, c.bitAfter) << c.what;
    EXPECT_EQ(zv::ui::Focus(), w.Item(kPosterPartner)) << c.what;
    EXPECT_TRUE(w.Enabled(kNupCheck)) << c.what;
    EXPECT_TRUE(w.Enabled(kScaleEdit)) << c.what;
    EXPECT_FALSE(w.Enabled(kPosterSizeList)) << c.what;
  }
}

// Follows one poster through the lists: a choice goes to the block at once, leaving the page keeps
// it, and switching the poster off returns to the first mode with no extras.
TEST(LayoutPoster, SizeAndModeListsWriteTheBlock) {
  PosterWorld w;
  ASSERT_TRUE(w.Prepare(k2x2, 1));
  ASSERT_TRUE(w.Open());
  HWND hSize = w.Item(kPosterSizeList);
  // Letter has no two-sheet sizes, so the block's 2 x 2 is entry 0 and entry 1 is 3 x 3, nine
  // tiles.
  ASSERT_EQ(SendMessageW(hSize, CB_GETCOUNT, 0, 0), 4) << "Letter: 2 x 2 to 5 x 5";
  ASSERT_EQ(SendMessageW(hSize, CB_GETCURSEL, 0, 0), 0);
  ASSERT_TRUE(zv::ui::SelectListItem(hSize, 1));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.pd.Poster()->dwTiling, k3x3);
  EXPECT_EQ(w.pd.Poster()->dwTileCount, 9u);
  EXPECT_EQ(w.tab->PosterTiles(), k3x3);
  EXPECT_TRUE(w.tab->DefaultsEnabled());
  ASSERT_TRUE(zv::ui::SelectListItem(w.Item(kPosterModeList), 2));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.pd.Poster()->wPrintFormat, 2);
  EXPECT_EQ(w.tab->PosterMode(), 2);
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.pd.Poster()->dwTiling, k3x3);
  EXPECT_EQ(w.pd.Poster()->wPrintFormat, 2);
  EXPECT_NE(w.Main()->dwFlags & (1u << 28), 0u) << "poster on";
  // Off again: the overlap and marks go, the mode is the first.
  ASSERT_TRUE(w.tab->Activate(0));
  // Written straight into the block instead of through the settings dialog; nonzero values make
  // the clearing visible. The poster is on here, so the click below switches it off.
  w.pd.Poster()->bOverlap = 1;
  w.pd.Poster()->dwOverlap = 400;
  w.pd.Poster()->bCropMarks = 1;
  Press(w, kPosterCheck);
  EXPECT_EQ(w.pd.Poster()->bOverlap, 0u);
  EXPECT_EQ(w.pd.Poster()->dwOverlap, 0u);
  EXPECT_EQ(w.pd.Poster()->bCropMarks, 0u);
  EXPECT_EQ(w.pd.Poster()->wPrintFormat, 0);
  EXPECT_EQ(SendMessageW(w.Item(kPosterModeList), CB_GETCURSEL, 0, 0), 0);
}

TEST(LayoutPoster, SettingsButtonOpensTheDialogOnTheBlock) {
  struct Case {
    const char* what;
    INT closeWith;
    DWORD overlap;  // block +16 afterwards
    bool defaultsEnabled;
  };
  const Case cases[] = {{"OK with overlap on", IDOK, 1, true}, {"Cancel keeps the block", IDCANCEL, 0, false}};
  for (const Case& c : cases) {
    PosterWorld w;
    ASSERT_TRUE(w.Prepare(k2x2, 1));
    ASSERT_TRUE(w.Open());
    // The defaults are the settings as the page shows them.
    {
      const DEVMODEW* dm = w.pd.GetDevModeW();
      const BYTE* p = reinterpret_cast<const BYTE*>(dm);
      // The private blocks lie behind the public part, so the copy takes dmSize plus dmDriverExtra
      // bytes. With dmSize alone the poster block would be left out of the defaults.
      w.pd.defaultDevMode.assign(p, p + dm->dmSize + dm->dmDriverExtra);
      ASSERT_TRUE(w.tab->LoadDefaultSettings());
      // The page has to count as being at its defaults here, or the Default button could be
      // enabled in the Cancel row for another reason.
      ASSERT_TRUE(w.tab->IsAtDefaults()) << c.what;
    }
    ASSERT_TRUE(w.Enabled(kPosterSettings)) << c.what;
    bool opened = false;
    zvtest::ModalScript script;
    // Queued before the click, because Press does not come back until the modal dialog has closed,
    // and this step is what closes it.
    script.Then([&](HWND dlg) {
      opened = GetDlgItem(dlg, zv::uifeat::poster::kOverlapBox) != nullptr;
      zv::ui::Click(GetDlgItem(dlg, zv::uifeat::poster::kOverlapBox));
      zv::ui::Click(GetDlgItem(dlg, c.closeWith));
    });
    Press(w, kPosterSettings);
    EXPECT_TRUE(opened) << c.what;
    EXPECT_EQ(script.Pending(), 0u) << c.what;
    EXPECT_EQ(w.pd.Poster()->bOverlap, c.overlap) << c.what;
    EXPECT_EQ(w.tab->DefaultsEnabled(), c.defaultsEnabled) << c.what;
    EXPECT_EQ(zv::ui::Focus(), w.Item(kPosterSettings)) << c.what;
  }
}

TEST(LayoutPoster, LeavingThePageWithAPosterWritesSimplex) {
  struct Case {
    const char* what;
    DWORD tiles;
    bool rules;
  };
  // The second row is the control: without a poster, leaving must keep the same values that the
  // first row expects to be cleared.
  const Case cases[] = {{"a 2 x 2 poster", k2x2, true}, {"no poster", kPosterNoTiling, false}};
  for (const Case& c : cases) {
    PosterWorld w;
    ASSERT_TRUE(w.Prepare(c.tiles, 1)) << c.what;
    // The watermark goes in before Open, unlike the settings below, so the check at the end holds
    // whether opening or leaving switched it off.
    ASSERT_TRUE(PutFlagBlock(w, kBlockIdWatermark, 1)) << c.what;
    ASSERT_TRUE(w.Open()) << c.what;
    // What other pages may have set meanwhile.
    PDMAIN& m = *w.Main();
    m.Duplex.wFlags |= 3;
    // With a poster the low bits go from 3 to 2 and the top two bits stay, so 0xC003 becomes
    // 0xC002.
    m.Duplex.wDuplex = 0xC003;
    w.pd.GetDevModeW()->dmDuplex = 3;
    m.Insert.dwFlags = 1;
    m.TabPrintSettings.bTabInsert = 1;
    m.Cover.dwFlags = 1;
    m.Interleave.dwFlags = 1;
    m.wFeedingEdge |= 1u << 9;
    m.ChapterInsert.dwFlags = 1;
    m.wMoirePrevention = 3;
    ASSERT_TRUE(w.tab->DeActivate(0)) << c.what;
    EXPECT_EQ(m.Duplex.wFlags & 3, c.rules ? 0 : 3) << c.what;
    EXPECT_EQ(m.Duplex.wDuplex, c.rules ? 0xC002 : 0xC003) << c.what;
    EXPECT_EQ(w.pd.GetDevModeW()->dmDuplex, c.rules ? 1 : 3) << c.what;
    EXPECT_EQ(m.Insert.dwFlags & 1, c.rules ? 0u : 1u) << c.what;
    EXPECT_EQ(m.TabPrintSettings.bTabInsert, c.rules ? 0 : 1) << c.what;
    EXPECT_EQ(m.Cover.dwFlags & 1, c.rules ? 0u : 1u) << c.what;
    EXPECT_EQ(m.Interleave.dwFlags & 1, c.rules ? 0u : 1u) << c.what;
    EXPECT_EQ((m.wFeedingEdge >> 9) & 1, c.rules ? 0 : 1) << c.what;
    EXPECT_EQ(m.ChapterInsert.dwFlags & 1, c.rules ? 0u : 1u) << c.what;
    EXPECT_EQ(m.wMoirePrevention, c.rules ? 0 : 3) << c.what;
    EXPECT_EQ(FlagOf(w, kBlockIdWatermark), c.rules ? 0u : 1u) << c.what;
  }
}

TEST(LayoutPoster, TwoSheetPosterOfANonA4DocumentBecomes2x2) {
  // A Letter document with a two-sheet poster in its block (left by another
  // page): the list offers none, so the page takes its first entry.
  PosterWorld w;
  ASSERT_TRUE(w.Prepare(k1x2, 1));
  w.pd.SetHeaderBit(194, 19, true);
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->PosterTiles(), k2x2);
  EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, w.Main()->Paper.wPaperSizeIdx) << "no A3 output";
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.pd.Poster()->dwTiling, k2x2);
  EXPECT_EQ(w.pd.Poster()->dwTileCount, 4u);
}

// Pages per sheet and the poster exclude each other, and the poster's rules have to be checked
// again when pages per sheet goes off. Bringing back the earlier state unchecked would offer a
// poster that another setting has come to forbid in between.
TEST(LayoutPoster, PagesPerSheetOffBringsThePosterBackWhereAllowed) {
  struct Case {
    const char* what;
    std::function<void(PosterWorld&)> setup;
    bool offered;
  };
  const Case cases[] = {
      {"nothing against it", [](PosterWorld&) {}, true},
      {"the duplex lock with duplex on",
       [](PosterWorld& w) {
         w.pd.Locks() |= kAdminFlagDuplexLock | kAdminFlagIdtPassword;
         w.Main()->Duplex.wFlags |= 1;
       },
       false},
      {"duplex forced", [](PosterWorld& w) { w.Main()->Vqpm.dwPolicyFlags |= 1u << 6; }, false},
  };
  for (const Case& c : cases) {
    PosterWorld w;
    ASSERT_TRUE(w.Prepare(kPosterNoTiling, 1)) << c.what;
    ASSERT_TRUE(w.Open()) << c.what;
    Press(w, kNupCheck);
    ASSERT_FALSE(w.Enabled(kPosterCheck)) << c.what;
    // The obstacle arrives while pages per sheet is on, so the second click meets a rule that did
    // not hold when the page was opened.
    c.setup(w);
    Press(w, kNupCheck);
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 1) << c.what;
    EXPECT_EQ(w.Enabled(kPosterCheck), c.offered) << c.what;
  }
}

}  // namespace

// A DEVMODE without a poster block that comes while the page is away
// leaves no poster choices listed, as a new page over it lists none.
TEST(LayoutPoster, ADevModeWithoutThePosterBlockListsNoPosterChoices) {
  auto count = [](World& w, INT id) { return SendDlgItemMessageW(w.Page(), id, CB_GETCOUNT, 0, 0); };
  // The block's id changed in place: the DEVMODE has no poster block.
  auto dropPoster = [](World& w) {
    // Renaming the block leaves the DEVMODE's length and its other blocks as they are, while a
    // search for the poster id no longer finds it. The id is written straight into memory, so the
    // change is reported by a call of its own.
    PosterBlock* p = w.pd.Poster();
    ASSERT_NE(p, nullptr);
    p->header.wMainID = 0x7777;
    w.pd.CurrentDevModeReplaced();
  };
  World fresh;
  fresh.pd.bPosterModule = true;
  ASSERT_TRUE(fresh.Make());
  ASSERT_TRUE(fresh.pd.PutPoster(kPosterNoTiling));
  dropPoster(fresh);
  ASSERT_TRUE(fresh.Open());
  ASSERT_EQ(count(fresh, kPosterSizeList), 0) << "a new page";
  ASSERT_EQ(count(fresh, kPosterModeList), 0) << "a new page";

  // The same state reached the other way: this page fills its lists first, is left, and meets the
  // changed DEVMODE on its return. The lists must hold entries before that, or the zeros at the
  // end would not show that they were emptied.
  World w;
  w.pd.bPosterModule = true;
  ASSERT_TRUE(w.Make());
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
  ASSERT_TRUE(w.Open());
  ASSERT_GT(count(w, kPosterSizeList), 0);
  ASSERT_GT(count(w, kPosterModeList), 0);
  ASSERT_TRUE(w.tab->DeActivate(0));
  dropPoster(w);
  // The collection is told before the page is entered again, so that Activate works with the
  // DEVMODE that lacks the block.
  w.sets->DevModeChanged(&w.pd);
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(count(w, kPosterSizeList), 0);
  EXPECT_EQ(count(w, kPosterModeList), 0);
}
