// The booklet group and the gutter button of the Layout page, driven through
// the test driver on the demo model: booklet on and off on both model
// families, the locks and print policies, the bindings, the booklet's output
// bin, the booklet settings and gutter dialogs opened from the page (a script
// runs inside their modal loops), the duplex gutter rule, and the booklet and
// gutter steps of the defaults restore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "framework/modeldata/record.h"
#include "layout_fixture.h"
#include "platform/winuser_combobox.h"
#include "layout/dialogs/booklet_dlg.h"
#include "layout/dialogs/gutter_dlg.h"

namespace {

using layouttest::World;
using namespace layout;

constexpr WORD kOn = 1u << 0;
constexpr WORD kPossible = 1u << 1;
constexpr DWORD kTurned = 1u << 3;

// Writes a field of a model-data record of the demo image in place.
template <typename T>
void PutField(ModelDataRecord* pRecord, DWORD offset, T value) {
  ASSERT_NE(pRecord, nullptr);
  ASSERT_LE(offset + sizeof(T), ReadMDField<DWORD>(pRecord, 4));  // the record length
  std::memcpy(reinterpret_cast<BYTE*>(pRecord) + offset, &value, sizeof(T));
}

// The demo model's output bins: 0 inner tray and 1 job separator (no
// finisher), 2 finisher tray (finisher 1, a stapler), 3 mail box. A model
// here gives bins 1 to 3 a finisher and ids, the finisher a folding unit,
// and the model a class; every bin is usable (entry code 3).
struct Trays {
  WORD modelClass = 1;
  bool folds = true;
  WORD ids[3] = {20, 30, 40};
  WORD kinds[3] = {69, 69, 69};
  WORD finishers[3] = {1, 1, 1};
};
void UseTrays(World& w, const Trays& t) {
  ModelDataRecord* h = w.pd.GetModelHeader();
  PutField<WORD>(h, 184, t.modelClass);
  PutField<BYTE>(w.pd.GetMDRecord(MD_SECTION_FINISHER, 1), 19, t.folds ? 1 : 0);
  for (WORD i = 0; i < 3; ++i) {
    ModelDataRecord* bin = w.pd.GetMDRecord(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i + 1));
    PutField<WORD>(bin, 12, t.ids[i]);
    PutField<WORD>(bin, 14, t.kinds[i]);
    PutField<WORD>(bin, 16, t.finishers[i]);
    PutField<BYTE>(bin, 20, 0);  // not a sorter bin: stapling is possible there
  }
  w.pd.setup.dwInstalledOptions = 3;
  // A source that can be stapled from: the DEVMODE's default source names
  // it, which is where the tabs take pdMain's source from.
  w.Main()->Paper.wSourceIdx = 1;
  w.pd.GetDevModeW()->dmDefaultSource =
      ReadMDField<SHORT>(w.pd.GetMDRecord(MD_SECTION_PAPER_SOURCE, 1), 14);
}

// The demo model with the booklet picture row and its duplex unit installed
// (the unit is optional on this model: without it no booklet is possible).
void PictureRow(World& w) {
  w.pd.SetHeaderBit(198, 7, true);
  w.pd.setup.dwOptionFlags |= 1;
}

void ClickItem(World& w, INT id) {
  zv::ui::Click(w.Item(id));
  zv::ui::PumpUntilIdle();
}

// ---- Booklet on models with the booklet picture row -------------------------------------

TEST(LayoutBooklet, PictureRowModelForcesDuplexAndTwoPagesASheet) {
  struct Case {
    const char* what;
    WORD storedPages;
    DWORD locks;   // setup +16
    DWORD policy;  // pdMain +1816
    bool clickOn, clickOff;
    // Expected afterwards.
    bool booklet;
    WORD pages;
    bool duplexOn;
    WORD duplexMode;
    bool nupChecked, bindingEnabled;
  };
  const DWORD kDuplexLock = kAdminFlagDuplexLock, kNupLock = kAdminFlagNupLock;
  const Case cases[] = {
      {"booklet on", 1, 0, 0, true, false, true, 2, true, 3, true, true},
      {"on and off again", 1, 0, 0, true, true, false, 1, false, 2, false, false},
      {"off again under the duplex lock keeps duplex", 1, kDuplexLock, 0, true, true, false, 1, true, 3, false, false},
      {"off again under the pages-per-sheet lock keeps two pages", 1, kNupLock, 0, true, true, false, 2, false, 2,
       true, false},
      {"off again with the pages-per-sheet policy keeps two pages", 1, 0, 1u << 3, true, true, false, 2, false, 2,
       true, false},
      {"off again with the duplex policy keeps duplex", 1, 0, 1u << 6, true, true, false, 1, true, 3, false, false},
      {"booklet off at opening keeps four pages", 4, 0, 0, false, false, false, 4, false, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    PictureRow(w);
    w.pd.Locks() |= c.locks;
    PDMAIN* m = w.Main();
    m->Nup.wPagesPerSheet = c.storedPages;
    m->Vqpm.dwPolicyFlags = c.policy;
    m->Duplex.wFlags &= static_cast<WORD>(~1u);
    SetDuplexMode(*m, 2);
    ASSERT_TRUE(w.Open());
    ASSERT_NE(w.Main()->Booklet.wFlags & kPossible, 0) << "the demo model offers a booklet";
    ASSERT_TRUE(w.Enabled(kBookletCheck));
    if (c.clickOn) {
      ClickItem(w, kBookletCheck);
      EXPECT_EQ(w.Main()->Nup.wOrder, 12);
      EXPECT_EQ(w.Main()->Nup.dwFlags & (kTurned | 1u), kTurned) << "turned, no borders";
      EXPECT_NE(w.pd.setup.wTpdlOptions & kTpdlMultiplePagesPerSheet, 0);
      EXPECT_FALSE(w.Enabled(kNupCheck)) << "the booklet holds the pages per sheet";
      EXPECT_EQ(w.tab->PosterTiles(), kPosterNoTiling);
    }
    if (c.clickOff) ClickItem(w, kBookletCheck);
    m = w.Main();
    EXPECT_EQ((m->Booklet.wFlags & kOn) != 0, c.booklet);
    EXPECT_EQ(w.Checked(kBookletCheck), c.booklet);
    EXPECT_EQ(m->Nup.wPagesPerSheet, c.pages);
    EXPECT_EQ((m->Duplex.wFlags & 1) != 0, c.duplexOn);
    EXPECT_EQ(GetDuplexMode(*m), c.duplexMode);
    EXPECT_EQ(w.Checked(kNupCheck), c.nupChecked);
    for (INT id : {kBindLeftRadio, kBindRightRadio, kBookletSettings}) EXPECT_EQ(w.Enabled(id), c.bindingEnabled) << id;
    if (c.clickOn && !c.clickOff) w.Snapshot("booklet-on");
  }
}

TEST(LayoutBooklet, LocksFoldsAndPdlClassHoldTheCheckBox) {
  struct Case {
    const char* what;
    DWORD locks;
    bool duplexOn;
    DWORD fold;
    BYTE pdl;
    bool enabled;
  };
  const DWORD kIdt = kAdminFlagIdtPassword;
  const Case cases[] = {
      {"nothing holds it", 0, false, 0, 0, true},
      {"pages-per-sheet lock in force at one page", kAdminFlagNupLock | kIdt, false, 0, 0, false},
      {"the pages-per-sheet lock bit alone", kAdminFlagNupLock, false, 0, 0, true},
      {"duplex lock in force with duplex off", kAdminFlagDuplexLock | kIdt, false, 0, 0, false},
      {"duplex lock in force with duplex on", kAdminFlagDuplexLock | kIdt, true, 0, 0, true},
      {"bi-fold chosen", 0, false, 1, 0, false},
      {"tri-fold chosen", 0, false, 2, 0, false},
      {"PDL class 7", 0, false, 0, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    PictureRow(w);
    w.pd.Locks() |= c.locks;
    if (c.pdl) w.pd.setup.bPdlId = c.pdl;
    PDMAIN* m = w.Main();
    m->Duplex.wFlags = static_cast<WORD>(c.duplexOn ? (m->Duplex.wFlags | 1u) : (m->Duplex.wFlags & ~1u));
    m->Fold.dwFold = c.fold;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Enabled(kBookletCheck), c.enabled);
    EXPECT_EQ(w.tab->BookletLocked(), !c.enabled) << "the pictures follow the check box";
    // A click on a held picture changes nothing.
    const WORD before = w.Main()->Booklet.wFlags;
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kBindRightPartner, BN_CLICKED), 0);
    zv::ui::PumpUntilIdle();
    if (!c.enabled) {
      EXPECT_EQ(w.Main()->Booklet.wFlags, before);
    }
  }
}

// The poster's 1 x 1 choice offers the booklet again (switching the poster
// off): the setup's booklet locks still hold it.
TEST(LayoutBooklet, SwitchingThePosterOffKeepsTheLockedBookletHeld) {
  World w;
  PictureRow(w);
  w.pd.bPosterModule = true;
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
  w.pd.Locks() |= kAdminFlagNupLock | kAdminFlagIdtPassword;
  w.Main()->Nup.wPagesPerSheet = 1;
  ASSERT_TRUE(w.Open());
  ASSERT_FALSE(w.Enabled(kBookletCheck));
  ASSERT_TRUE(w.Enabled(kPosterCheck)) << "the poster can be switched on and off here";
  ClickItem(w, kPosterCheck);
  ClickItem(w, kPosterCheck);
  ASSERT_FALSE(w.Checked(kPosterCheck));
  EXPECT_FALSE(w.Enabled(kBookletCheck));
  EXPECT_TRUE(w.tab->BookletLocked());
}

TEST(LayoutBooklet, BindingsThroughRadiosAndPictures) {
  struct Case {
    const char* what;
    WORD stored;  // +68
    INT id;       // control clicked (0 none)
    WORD booklet;  // +68 bits 0 and 2-3 afterwards
    INT radio;     // checked radio
    std::string text;  // label 1529
  };
  const Case cases[] = {
      {"a stored binding of 2 shows and stores binding 0", kOn | (2u << 2), 0, kOn, kBindLeftRadio,
       "Bind Left"},
      {"radio 1387 stores binding 1", kOn, kBindRightRadio, kOn | (1u << 2), kBindRightRadio, "Bind Right"},
      {"the right-binding picture switches booklet on", 0, kBindRightPartner, kOn | (1u << 2), kBindRightRadio,
       "Bind Right"},
      {"the booklet-off picture switches it off", kOn | (1u << 2), kBookletOffPartner, 1u << 2, kBindRightRadio,
       "Off"},
      {"the booklet-off picture while off changes nothing", 0, kPicBookletOff, 0, 0, "Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    PictureRow(w);
    w.Main()->Booklet.wFlags = c.stored;
    ASSERT_TRUE(w.Open());
    if (c.id == kBindLeftRadio || c.id == kBindRightRadio) {
      ClickItem(w, c.id);
    } else if (c.id) {
      SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(w.Item(c.id)));
      zv::ui::PumpUntilIdle();
    }
    EXPECT_EQ(w.Main()->Booklet.wFlags & 0xD, c.booklet);
    if (c.radio) {
      EXPECT_TRUE(w.Checked(c.radio));
      EXPECT_FALSE(w.Checked(c.radio == kBindLeftRadio ? kBindRightRadio : kBindLeftRadio));
    }
    EXPECT_EQ(w.Text(kBookletText), c.text);
  }
}

// ---- Other models: booklet follows the duplex unit --------------------------------------

TEST(LayoutBooklet, WithoutThePictureRowBookletAndDuplexExcludeEachOther) {
  struct Case {
    const char* what;
    bool duplexOn, bookletOn;
    bool bookletAfter, duplexAfter, checkEnabled, bindingEnabled;
  };
  const Case cases[] = {
      // Duplex on clears the booklet and locks the group, but entering the
      // page with full bleed off offers the booklet again (booklet possible,
      // no fold), so the check box ends enabled and unchecked.
      {"duplex on shows booklet off", true, true, false, true, true, false},
      {"booklet on clears the duplex flag", false, true, true, false, true, true},
      {"both off", false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.pd.SetHeaderBit(198, 7, false);
    w.pd.SetHeaderBit(190, 13, true);
    w.pd.setup.dwOptionFlags |= 1;  // duplex unit installed
    // Without the picture row a booklet needs a booklet paper size (model
    // size id 380).
    PutField<WORD>(w.pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0), 12, 380);
    PDMAIN* m = w.Main();
    m->Duplex.wFlags = static_cast<WORD>(c.duplexOn ? (m->Duplex.wFlags | 1u) : (m->Duplex.wFlags & ~1u));
    m->Booklet.wFlags = static_cast<WORD>(c.bookletOn ? kOn : 0);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ((w.Main()->Booklet.wFlags & kOn) != 0, c.bookletAfter);
    EXPECT_EQ((w.Main()->Duplex.wFlags & 1) != 0, c.duplexAfter);
    EXPECT_EQ(w.Checked(kBookletCheck), c.bookletAfter);
    EXPECT_EQ(w.Enabled(kBookletCheck), c.checkEnabled);
    EXPECT_EQ(w.Enabled(kBindLeftRadio), c.bindingEnabled);
    // The check box switches booklet on and off; pages per sheet stay.
    if (c.checkEnabled) {
      const WORD pages = w.Main()->Nup.wPagesPerSheet;
      ClickItem(w, kBookletCheck);
      EXPECT_EQ((w.Main()->Booklet.wFlags & kOn) != 0, !c.bookletAfter);
      EXPECT_EQ(w.Enabled(kBindLeftRadio), !c.bookletAfter);
      EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, pages);
    }
  }
}

// ---- The booklet's output bin -----------------------------------------------------------

TEST(LayoutBookletTray, FindBookletTrayByFinisherAndClass) {
  struct Case {
    const char* what;
    Trays trays;
    DWORD fold;    // +1032
    WORD bin;      // +404 before
    WORD found;
    WORD binAfter;  // +404 after the search
  };
  Trays class3;
  class3.modelClass = 3;
  class3.ids[1] = 649;
  class3.kinds[0] = class3.kinds[1] = class3.kinds[2] = 34;
  Trays noFolding;
  noFolding.folds = false;
  Trays firstNoFinisher;
  firstNoFinisher.finishers[0] = 0;
  const Case cases[] = {
      {"the first folding bin", Trays{}, 0, 0, 1, 0},
      {"the bin that was there is put back", Trays{}, 0, 3, 1, 3},
      {"class 3: bin 649 wins over an earlier folding bin", class3, 0, 0, 2, 0},
      {"no folding unit: the first bin whose finisher staples", noFolding, 0, 0, 1, 0},
      {"a bin without finisher is skipped", firstNoFinisher, 0, 0, 2, 0},
      {"bi-fold on leaves the bin it found", Trays{}, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    UseTrays(w, c.trays);
    w.Main()->Fold.dwFold = c.fold;
    ASSERT_TRUE(w.Open());
    w.Main()->wOutputBin = c.bin;
    EXPECT_TRUE(w.tab->HasBookletTray());
    EXPECT_EQ(w.tab->FindBookletTray(), c.found);
    EXPECT_EQ(w.Main()->wOutputBin, c.binAfter);
  }
  // The demo model as it is: only the finisher tray's finisher staples, and
  // with the finisher not installed no bin is usable.
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->HasBookletTray());
  EXPECT_EQ(w.tab->FindBookletTray(), 0);
}

TEST(LayoutBookletTray, BookletOnAndOffMoveTheOutputBin) {
  struct Case {
    const char* what;
    WORD mode;  // +68 bits 12-13 before
    WORD bin;   // +404 before
    bool on;    // booklet switched on (else on at opening, switched off)
    WORD binAfter;
    bool stapleOn;
  };
  const Case cases[] = {
      {"mode 0 without a bin goes to the booklet tray and staples", 0, 0, true, 1, true},
      {"mode 0 with a chosen bin goes to automatic", 0, 2, true, 0, false},
      {"booklet off leaves the folding bin", 0, 1, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    Trays t;
    UseTrays(w, t);
    PictureRow(w);
    PDMAIN* m = w.Main();
    m->Booklet.wFlags = static_cast<WORD>((c.mode << 12) | (c.on ? 0 : kOn));
    m->wOutputBin = c.bin;
    ASSERT_TRUE(w.Open());
    w.Main()->wOutputBin = c.bin;
    ASSERT_EQ(w.Checked(kBookletCheck), !c.on);
    ClickItem(w, kBookletCheck);
    EXPECT_EQ((w.Main()->Booklet.wFlags & kOn) != 0, c.on);
    EXPECT_EQ(w.Main()->wOutputBin, c.binAfter);
    EXPECT_EQ((w.Main()->Staple.wStaple & (1u << 9)) != 0, c.stapleOn);
  }
}

TEST(LayoutBookletTray, LeavingWithABookletAndNoBinTakesTheBookletTray) {
  struct Case {
    const char* what;
    WORD booklet;
    WORD bin;
    WORD binAfter;
  };
  const Case cases[] = {{"booklet mode 0, no bin", kOn, 0, 1},
                        {"a chosen bin stays", kOn, 2, 2},
                        {"booklet mode 1", kOn | (1u << 12), 0, 0},
                        {"no booklet", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    UseTrays(w, Trays{});
    ASSERT_TRUE(w.Open());
    w.Main()->Booklet.wFlags = static_cast<WORD>((w.Main()->Booklet.wFlags & kPossible) | c.booklet);
    w.Main()->wOutputBin = c.bin;
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Main()->wOutputBin, c.binAfter);
  }
}

// ---- The booklet settings dialog from the page ----------------------------------------

TEST(LayoutBookletDialog, OpenedByItsButtonWithTheDefaultButtonAfterOk) {
  struct Case {
    const char* what;
    bool ok;
    bool imposition;  // 5247 clicked in the dialog
    WORD imposed;     // +68 bits 14-15 afterwards
    DWORD coverSides;  // +124 bits 2-5 afterwards
    bool defaults;     // 5123 enabled afterwards
  };
  const DWORD kSides = 0x3Cu;
  const Case cases[] = {
      {"one page a sheet in the booklet clears the cover printing", true, true, 1, 0, true},
      {"OK without a change keeps the cover printing", true, false, 0, kSides, true},
      // The button re-applies booklet on after the dialog, which counts as a
      // change of the page whatever the dialog did.
      {"Cancel keeps the dialog's fields", false, true, 0, kSides, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layouttest::DefaultsWorld w;
    PictureRow(w);
    w.Main()->Cover.dwPrintSides = kSides;
    ASSERT_TRUE(w.Prepare());
    ClickItem(w, kBookletCheck);
    ASSERT_TRUE(w.Enabled(kBookletSettings));
    // The booklet itself is a change: the defaults are taken with it, so
    // that only the dialog's result decides the Default button.
    std::memcpy(w.DefaultMain(), w.Main(), reinterpret_cast<const PrivateBlockHeader*>(w.Main())->dwSize);
    ASSERT_TRUE(w.Reload());
    EnableWindow(w.Item(kDefaultButton), FALSE);
    bool bRan = false;
    UINT uTemplate = 0;
    dlgtest::ModalScript script([&](HWND dlg) {
      bRan = true;
      if (c.imposition) zv::ui::Click(GetDlgItem(dlg, zv::uifeat::booklet::kImpositionOne));
      dlgtest::Snapshot(dlg, "booklet-from-page");
      zv::ui::Click(GetDlgItem(dlg, c.ok ? IDOK : IDCANCEL));
    });
    ClickItem(w, kBookletSettings);
    uTemplate = script.Template();
    EXPECT_TRUE(bRan);
    EXPECT_EQ(uTemplate, zv::uifeat::booklet::kTemplate);
    EXPECT_EQ(GetBookletLayout(*w.Main()), c.imposed);
    EXPECT_EQ(w.Main()->Cover.dwPrintSides & kSides, c.coverSides);
    EXPECT_NE(w.Main()->Booklet.wFlags & kOn, 0) << "the button leaves booklet on";
    EXPECT_EQ(w.Enabled(kDefaultButton), c.defaults);
  }
}

// ---- The gutter button ----------------------------------------------------------------

TEST(LayoutGutter, ButtonFollowsModelBookletAndLongPaper) {
  struct Case {
    const char* what;
    int headerWord, headerBit;  // set in the model (0: none)
    BYTE pdl;
    bool booklet;    // switched on through the page
    BYTE longPaper;  // +1028
    bool visible, enabled;
    bool widthsKept;
  };
  const Case cases[] = {
      {"gutters offered", 0, 0, 0, false, 0, true, true, true},
      {"booklet on zeroes both widths", 0, 0, 0, true, 0, true, false, false},
      {"long paper zeroes both widths", 0, 0, 0, false, 1, true, false, false},
      {"no gutters with header word 210 bit 17", 210, 17, 0, false, 0, false, false, true},
      {"no gutters with header word 198 bit 12", 198, 12, 0, false, 0, false, false, true},
      {"PDL class 7 offers them anyway", 210, 17, 7, false, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    PictureRow(w);
    if (c.headerWord) w.pd.SetHeaderBit(static_cast<DWORD>(c.headerWord), c.headerBit, true);
    if (c.pdl) w.pd.setup.bPdlId = c.pdl;
    w.Main()->Binding.dGutter = 0.1;
    w.Main()->Binding.dGutterY = 0.2;
    if (c.longPaper) {
      // A custom print size 200 inches long (hundredths of an inch): the
      // page reads the long-paper flag from the size itself.
      PDMAIN* m = w.Main();
      m->Paper.wPaperSizeIdx = static_cast<WORD>(w.pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE));
      m->CustomPaper.dwUnit = 0;
      m->CustomPaper.dwWidth = 1100;
      m->CustomPaper.dwLength = 20000;
    }
    ASSERT_TRUE(w.Open());
    ASSERT_EQ(w.Main()->bNo1200Dpi, c.longPaper);
    if (c.booklet) ClickItem(w, kBookletCheck);
    EXPECT_EQ(w.Visible(kGutterButton), c.visible);
    EXPECT_EQ(w.Enabled(kGutterButton), c.enabled);
    EXPECT_EQ(double(w.Main()->Binding.dGutter), c.widthsKept ? 0.1 : 0.0);
    EXPECT_EQ(double(w.Main()->Binding.dGutterY), c.widthsKept ? 0.2 : 0.0);
  }
}

TEST(LayoutGutter, DuplexBindingClearsOneGutterWhenTheCountChanges) {
  struct Case {
    const char* what;
    SHORT orientation;
    WORD mode;  // duplex binding
    WORD to;    // pages per sheet chosen (from 4)
    bool firstCleared;
  };
  const Case cases[] = {
      {"portrait, long edge, 2 turned pages", 1, 2, 2, true},
      {"portrait, long edge, 8 pages are not turned", 1, 2, 8, false},
      {"portrait, short edge, 2 turned pages", 1, 3, 2, false},
      {"portrait, short edge, 9 pages", 1, 3, 9, true},
      {"landscape, long edge, 6 turned pages", 2, 2, 6, false},
      {"landscape, long edge, 16 pages", 2, 2, 16, true},
      {"landscape, short edge, 12 turned pages", 2, 3, 12, true},
      {"landscape, short edge, 9 pages", 2, 3, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    PDMAIN* m = w.Main();
    m->Nup.wPagesPerSheet = 4;
    m->Duplex.wFlags |= 1;
    SetDuplexMode(*m, c.mode);
    m->Binding.dGutter = 0.1;
    m->Binding.dGutterY = 0.2;
    w.pd.GetDevModeW()->dmOrientation = c.orientation;
    ASSERT_TRUE(w.Open());
    ASSERT_NE(w.Main()->Duplex.wFlags & 1, 0);
    ASSERT_TRUE(zv::ui::SelectListItem(w.Item(kNupCount), zv::Utf8ToUtf16(std::to_string(c.to))));
    zv::ui::PumpUntilIdle();
    ASSERT_EQ(w.Main()->Nup.wPagesPerSheet, c.to);
    EXPECT_EQ(double(w.Main()->Binding.dGutter), c.firstCleared ? 0.0 : 0.1);
    EXPECT_EQ(double(w.Main()->Binding.dGutterY), c.firstCleared ? 0.2 : 0.0);
  }
  // Without duplex nothing is cleared.
  World w;
  w.Main()->Nup.wPagesPerSheet = 4;
  w.Main()->Duplex.wFlags &= static_cast<WORD>(~3u);
  w.Main()->Binding.dGutter = 0.1;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(zv::ui::SelectListItem(w.Item(kNupCount), u"2"));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(double(w.Main()->Binding.dGutter), 0.1);
}

TEST(LayoutGutter, ButtonOpensTheDialogWithTheLimitsOfItsUnit) {
  struct Case {
    const char* what;
    WORD language;
    bool client, chosen;
    SHORT setupUnit;
    double max, min;
    std::u16string shown;  // first gutter as the dialog shows the stored 0
    std::u16string typed;  // typed into the first gutter ("" none)
    bool ok;
    double stored;  // +824 afterwards
    bool defaults;
    bool hotKey;  // opened with Alt and the button's letter
  };
  const Case cases[] = {
      {"millimetres for a German UI", 0x0407, false, false, 2, 25.4, 5.0, u"5,0", u"10", true, 0.19685, true, false},
      {"inches for 1033", 0x0409, false, false, 2, 1.0, 0.20185039370078742, u"0.20", u"", true, 0.0, false, false},
      {"a client's own choice of inches", 0x0407, true, true, 0, 1.0, 0.20185039370078742, u"0.20", u"", false, 0.0,
       false, false},
      {"Cancel after typing keeps the width", 0x0407, false, false, 2, 25.4, 5.0, u"5,0", u"10", false, 0.0, false,
       false},
      {"opened by Alt with the letter of 1033 (U)", 0x0409, false, false, 2, 1.0, 0.20185039370078742, u"0.20", u"",
       false, 0.0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layouttest::DefaultsWorld w;
    w.pd.wLanguage = c.language;
    w.pd.bClient = c.client;
    w.pd.bHasUserSet = c.chosen;
    w.pd.dwUserSet = 1;
    w.Main()->Binding.dGutter = 0.0;
    ASSERT_TRUE(w.Prepare());
    w.pd.setup.sUnits = c.setupUnit;
    ASSERT_TRUE(w.Enabled(kGutterButton));
    ASSERT_TRUE(w.tab->IsAtDefaults());
    EnableWindow(w.Item(kDefaultButton), FALSE);
    std::u16string shown;
    dlgtest::ModalScript script([&](HWND dlg) {
      shown = dlgtest::ItemText(dlg, zv::uifeat::gutter::kFirstEdit);
      if (!c.typed.empty()) {
        dlgtest::PasteText(dlg, zv::uifeat::gutter::kFirstEdit, c.typed);
        dlgtest::LeaveEdit(dlg);
      }
      if (c.stored != 0.0) dlgtest::Snapshot(dlg, "gutter-from-page");
      zv::ui::Click(GetDlgItem(dlg, c.ok ? IDOK : IDCANCEL));
    });
    if (c.hotKey) {
      ASSERT_EQ(w.tab->HotKeyGutter(), static_cast<UINT>('U'));
      SendMessageW(w.Page(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'U'));
      zv::ui::PumpUntilIdle();
    } else {
      ClickItem(w, kGutterButton);
    }
    EXPECT_TRUE(script.Ran());
    EXPECT_EQ(w.tab->GutterMax(), c.max);
    EXPECT_EQ(w.tab->GutterMin(), c.min);
    EXPECT_EQ(shown, c.shown);
    EXPECT_NEAR(double(w.Main()->Binding.dGutter), c.stored, 1e-4);
    EXPECT_EQ(w.Enabled(kDefaultButton), c.defaults);
  }
}

// ---- Restoring the booklet and the gutters -----------------------------------------------

TEST(LayoutBookletRestore, DefaultsPutBookletAndGuttersBack) {
  struct Case {
    const char* what;
    int headerWord, headerBit;  // set in the model (0: none)
    bool bookletOn;             // switched on through the page
    double gutter;              // current first width (default 0)
    WORD stapleDefault;         // the default's +430
    WORD edge;                  // current +902 before the restore
    bool atDefaults;            // before the restore
    double gutterAfter;
    WORD stapleAfter;  // +430 bit 9 and low byte afterwards
    WORD edgeAfter;
  };
  const Case cases[] = {
      {"booklet on goes back to off with the default's staple", 0, 0, true, 0.0, 0x0002, 0x0000, false, 0.0, 0x0002,
       0x0000},
      // The request (bit 9) is restored and brings the edge; the poster rules
      // of the restore then apply the constraints, which drop it again: the
      // demo model has no stapler installed.
      {"a booklet staple with bit 9 brings the default's edge", 0, 0, true, 0.0, 0x0201, 0x0103, false, 0.0, 0x0001,
       0x0000},
      {"a gutter goes back; an edge without bit 9 loses its low byte", 0, 0, false, 0.25, 0x0000, 0x0103, false, 0.0,
       0x0000, 0x0100},
      {"an edge with bit 9 keeps its low byte", 0, 0, false, 0.25, 0x0000, 0x0203, false, 0.0, 0x0000, 0x0203},
      {"header word 198 bit 12: compared, not restored", 198, 12, false, 0.25, 0x0000, 0x0000, false, 0.25, 0x0000,
       0x0000},
      {"header word 210 bit 17: neither", 210, 17, false, 0.25, 0x0000, 0x0000, true, 0.25, 0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layouttest::DefaultsWorld w;
    PictureRow(w);
    if (c.headerWord) w.pd.SetHeaderBit(static_cast<DWORD>(c.headerWord), c.headerBit, true);
    // The finishing-edge capability (header word 198 bit 23 without 194 bit 19).
    w.pd.SetHeaderBit(194, 19, false);
    w.pd.SetHeaderBit(198, 23, true);
    w.Main()->Duplex.wFlags &= static_cast<WORD>(~1u);
    ASSERT_TRUE(w.Prepare());
    ASSERT_TRUE(w.pd.CheckModelCapability());
    w.DefaultMain()->Staple.wStaple = c.stapleDefault;
    w.DefaultMain()->wFeedingEdge = 0;
    ASSERT_TRUE(w.Reload());
    if (c.bookletOn) ClickItem(w, kBookletCheck);
    w.Main()->Binding.dGutter = c.gutter;
    w.Main()->wFeedingEdge = c.edge;
    ASSERT_EQ(w.tab->IsAtDefaults(), c.atDefaults);
    if (c.atDefaults) continue;
    EnableWindow(w.Item(kDefaultButton), TRUE);
    zv::msgbox::ScriptAnswers({IDOK});
    ClickItem(w, kDefaultButton);
    EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
    EXPECT_EQ(w.Main()->Booklet.wFlags & kOn, 0);
    EXPECT_FALSE(w.Checked(kBookletCheck));
    EXPECT_EQ(w.Main()->Duplex.wFlags & 1, 0) << "duplex goes back with the booklet";
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 1);
    EXPECT_EQ(double(w.Main()->Binding.dGutter), c.gutterAfter);
    if (c.bookletOn) {
      EXPECT_EQ(w.Main()->Staple.wStaple & 0x02FFu, c.stapleAfter);
    }
    EXPECT_EQ(w.Main()->wFeedingEdge & 0x03FFu, c.edgeAfter) << "bits 0-9";
    EXPECT_FALSE(w.Enabled(kDefaultButton));
  }
}

// On a model without the picture row a booklet leaves pages per sheet
// free. A DEVMODE that comes while the page is away, with full bleed
// switched off and a booklet on, leaves the pages-per-sheet group as a new
// page over it shows it: full bleed on in the DEVMODE before locked the
// group, and nothing of the new DEVMODE locks it; under the settings'
// pages-per-sheet lock only the check box and the count stay locked.
TEST(LayoutBooklet, ANewDevModeWithABookletAfterFullBleedShowsThePagesPerSheetGroupAsANewPage) {
  const INT ids[] = {kNupCheck, 1949, 1963, kNupPartner};
  for (DWORD locks : {DWORD{0}, DWORD{kAdminFlagNupLock}}) {
    SCOPED_TRACE(locks ? "pages-per-sheet lock" : "no lock");
    auto model = [locks](World& w) {
      w.pd.SetHeaderBit(198, 7, false);
      w.pd.SetHeaderBit(190, 13, true);
      w.pd.SetHeaderBit(214, 15, true);  // full bleed offered
      w.pd.setup.dwOptionFlags |= 1;     // duplex unit installed
      w.pd.Locks() |= locks;
      PutField<WORD>(w.pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0), 12, 380);
      w.Main()->Scale.wScalePercent = 100;
      w.Main()->Nup.wPagesPerSheet = 1;
      w.Main()->Duplex.wFlags = static_cast<WORD>(w.Main()->Duplex.wFlags & ~1u);
    };
    auto second = [](World& w) {
      w.Main()->wFullBleed = 0;
      w.Main()->Booklet.wFlags = kOn;
    };
    World fresh;
    model(fresh);
    second(fresh);
    ASSERT_TRUE(fresh.Open());
    ASSERT_NE(fresh.Main()->Booklet.wFlags & kOn, 0) << "the booklet stays on";
    ASSERT_TRUE(fresh.Enabled(1949));

    World w;
    model(w);
    w.Main()->wFullBleed = 3;  // on, mode 1
    ASSERT_TRUE(w.Open());
    for (INT id : ids) ASSERT_FALSE(w.Enabled(id)) << id << ": full bleed locks the group";
    ASSERT_TRUE(w.tab->DeActivate(0));
    second(w);
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    ASSERT_EQ(w.Main()->Booklet.wFlags & kOn, fresh.Main()->Booklet.wFlags & kOn);
    for (INT id : ids) {
      EXPECT_EQ(w.Enabled(id), fresh.Enabled(id)) << id;
      EXPECT_EQ(w.Checked(id), fresh.Checked(id)) << id;
    }
  }
}

}  // namespace
