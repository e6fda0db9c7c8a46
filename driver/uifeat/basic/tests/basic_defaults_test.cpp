// The Basic page compared with the printer's defaults and restored from
// them: the fields that count, the ones a policy or the model leaves out,
// the confirmation, and what the restore writes (and never writes: the
// stored defaults).
#include <cstring>
#include <functional>

#include "basic_page_helpers.h"
#include "framework/printer_data.h"

namespace {

using basictab::Model;
using basictab::World;
using namespace basictab;
using namespace basic;

// Bits of Vqpm.dwPolicyFlags. A setting forced by its bit is left out of the comparison with the
// defaults, as the cases below check.
constexpr DWORD kPolicyForceMono = 1u << 1;
constexpr DWORD kPolicyForceLeanPrint = 1u << 5;
constexpr DWORD kPolicyForceDuplex = 1u << 6;

// Copies the public DEVMODE together with the driver's private data behind it, so comparing two
// copies also catches a change in the private part.
std::vector<BYTE> Bytes(const DEVMODEW* dm) {
  const BYTE* p = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(p, p + dm->dmSize + dm->dmDriverExtra);
}

// Writes the WORD at byte 82 of batch entry i. memcpy is used because the entry is addressed as
// raw bytes. i must stay below 10, the number of entries the block holds.
void SetBatchEntry(PDMAIN& m, DWORD i, WORD wValue) { std::memcpy(&m.BatchCopySet[i][82], &wValue, 2); }

// Changes one setting at a time on an opened page and asks whether the page still counts as
// default. Several changes appear twice, once plainly and once under a condition that leaves the
// field out, so that the expected answer flips: a flipped paper source counts, but not when the
// source choice is switched off.
TEST(BasicDefaults, EachComparedField) {
  struct Case {
    const char* what;
    std::function<void(World&)> before;  // printer data before the page is set up
    std::function<void(World&)> change;  // the current settings after it
    // The answer expected of IsDefaultSettings after the change.
    bool bDefault;
  };
  auto none = [](World&) {};
  // Most changes flip a bit with XOR or add one, so the new value differs from the default
  // whatever the demo printer starts with.
  const Case cases[] = {
      {"unchanged", none, none, true},
      {"orientation", none, [](World& w) { w.Dev()->dmOrientation = w.Dev()->dmOrientation == 1 ? 2 : 1; }, false},
      {"rotated", none, [](World& w) { w.Main()->dwFlags ^= 1u << 2; }, false},
      {"paper source", none, [](World& w) { w.Main()->Paper.wSourceIdx ^= 1; }, false},
      {"paper source without a source choice", [](World& w) { w.pd.setup.sAdminFlags.dwFlags |= 1u; },
       [](World& w) { w.Main()->Paper.wSourceIdx ^= 1; }, true},
      {"list enhancement", none, [](World& w) { w.Main()->bListEnhancement ^= 1; }, false},
      {"paper size", none, [](World& w) { w.Main()->Paper.wDestPaperSizeIdx ^= 1; }, false},
      {"print size", none, [](World& w) { w.Main()->Paper.wPaperSizeIdx ^= 1; }, false},
      {"default print size beyond the sizes", none,
       [](World& w) { DefaultMain(w.pd)->Paper.wPaperSizeIdx = 60000; }, true},
      {"media type", [](World& w) { w.pd.SetHeaderBit(190, 3, true); },
       [](World& w) { w.Main()->Paper.wMediaTypeIdx ^= 1; }, false},
      {"media type on a model without media types", [](World& w) { w.pd.SetHeaderBit(190, 3, false); },
       [](World& w) { w.Main()->Paper.wMediaTypeIdx ^= 1; }, true},
      {"mailbox chosen", none, [](World& w) { w.Main()->wMailbox ^= 1u << 12; }, false},
      {"mailbox number", none, [](World& w) { w.Main()->wMailbox ^= 3; }, false},
      {"copies", none, [](World& w) { w.Dev()->dmCopies = static_cast<SHORT>(w.Dev()->dmCopies + 1); }, false},
      {"collate", none, [](World& w) { w.Main()->dwFlags ^= kPdMainFlagCollate; }, false},
      {"reverse order", none, [](World& w) { w.Main()->dwFlags ^= 1u << 3; }, false},
      {"duplex", none, [](World& w) { w.Main()->Duplex.wFlags ^= 1u; }, false},
      {"duplex forced by the policy", none,
       [](World& w) {
         // The policy bit goes into both sides, so the duplex bit is the only difference left, and
         // the policy makes the comparison pass over it.
         w.Main()->Duplex.wFlags ^= 1u;
         w.Main()->Vqpm.dwPolicyFlags |= kPolicyForceDuplex;
         DefaultMain(w.pd)->Vqpm.dwPolicyFlags |= kPolicyForceDuplex;
       },
       true},
      {"binding", none, [](World& w) { SetDuplexMode(*w.Main(), GetDuplexMode(*w.Main()) == 2 ? 3 : 2); }, false},
      {"binding and duplex under a booklet", none,
       [](World& w) {
         // With the booklet on in both sets, neither the duplex bit nor the binding edge may
         // count, though both now differ.
         w.Main()->Booklet.wFlags |= 1u;
         DefaultMain(w.pd)->Booklet.wFlags |= 1u;
         w.Main()->Duplex.wFlags ^= 1u;
         SetDuplexMode(*w.Main(), GetDuplexMode(*w.Main()) == 2 ? 3 : 2);
       },
       true},
      {"LeanPrint level forced by the policy", none,
       [](World& w) {
         // Any level becomes 0 and level 0 becomes 2, so the level is sure to differ. Here the
         // policy bit is set in the current settings alone, and that is enough.
         SetLeanPrintLevel(*w.Main(), static_cast<BYTE>(GetLeanPrintLevel(*w.Main()) ? 0 : 2));
         w.Main()->Vqpm.dwPolicyFlags |= kPolicyForceLeanPrint;
       },
       true},
      {"colour mode", none, [](World& w) { SetColorMode(*w.Main(), GetColorMode(*w.Main()) == 2 ? 0 : 2); }, false},
      {"colour mode forced by the policy", none,
       [](World& w) {
         SetColorMode(*w.Main(), GetColorMode(*w.Main()) == 2 ? 0 : 2);
         w.Main()->Vqpm.dwPolicyFlags |= kPolicyForceMono;
       },
       true},
      {"colour mode under the black-and-white lock", [](World& w) { w.pd.setup.sAdminFlags.dwFlags |= 1u << 7; },
       [](World& w) {
         // The mode is chosen against the stored default and not the current one, so the two
         // differ even if opening the page under the lock has changed the current mode. The
         // released flag is cleared to keep the lock in force.
         SetColorMode(*w.Main(), GetColorMode(*DefaultMain(w.pd)) == 2 ? 0 : 2);
         w.Main()->bColorLockReleased = 0;
       },
       true},
      {"preview toggle", none, [](World& w) { w.Main()->bPreview ^= 1; }, false},
      {"carbon copy", none, [](World& w) { w.Main()->bCarbonCopy ^= 1; }, false},
      {"carbon-copy entry 15", none, [](World& w) { w.Main()->CarbonCopies[15].dwMediaType += 1; }, false},
  };
  for (const Case& c : cases) {
    World w;
    c.before(w);
    // The first copy gives the page defaults while it is being set up, and it comes after the
    // case's printer data is in place.
    KeepDefaults(w.pd);
    ASSERT_TRUE(w.Open()) << c.what;
    // The page's own set-up may adjust the current settings: they are the
    // defaults from here on.
    KeepDefaults(w.pd);
    c.change(w);
    // Loading comes after the change because some cases edit the stored defaults as well, and the
    // page compares against what it has loaded.
    ASSERT_TRUE(w.tab->LoadDefaultSettings()) << c.what;
    EXPECT_EQ(w.tab->IsDefaultSettings(), c.bDefault) << c.what;
  }
}

// Batch copies count only where they can be offered (not under PDL class
// 11); the entry count is read as at most the ten entries the block holds.
TEST(BasicDefaults, BatchCopiesCompared) {
  struct Case {
    const char* what;
    BYTE bPdl;
    DWORD dwCount, dwDefaultCount;
    bool bEntryDiffers;
    bool bDefault;
  };
  // The fourth row reads both 4000000000 and 11 as ten, so the counts are equal; the last row
  // differs by count alone, 3 against 4.
  const Case cases[] = {
      {"same entries", 0, 3, 3, false, true},
      {"an entry differs", 0, 3, 3, true, false},
      {"an entry differs, batch copy not offerable", 11, 3, 3, true, true},
      {"counts above the ten entries", 0, 4000000000u, 11, false, true},
      {"count differs", 0, 3, 4, false, false},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.setup.bPdlId = c.bPdl;
    KeepDefaults(w.pd);
    ASSERT_TRUE(w.Open()) << c.what;
    KeepDefaults(w.pd);
    for (PDMAIN* m : {w.Main(), DefaultMain(w.pd)}) {
      // Batch copy on and carbon copy off on both sides, with entries 1 to 10 alike, leave the
      // count and the altered entry as the only possible differences.
      m->bBatchCopy = 1;
      m->bCarbonCopy = 0;
      for (DWORD i = 0; i < 10; ++i) SetBatchEntry(*m, i, static_cast<WORD>(i + 1));
    }
    w.Main()->dwBatchSetCount = c.dwCount;
    DefaultMain(w.pd)->dwBatchSetCount = c.dwDefaultCount;
    // Index 2 is the last entry within a count of 3, so this also checks that the comparison
    // reaches the end of the list.
    if (c.bEntryDiffers) SetBatchEntry(*w.Main(), 2, 77);
    ASSERT_TRUE(w.tab->LoadDefaultSettings()) << c.what;
    // Checked first, so that the expected answer under class 11 rests on batch copy not being
    // offerable and not on some other cause.
    ASSERT_EQ(w.tab->IsHostBufferingAvailable(), c.bPdl != 11) << c.what;
    EXPECT_EQ(w.tab->IsDefaultSettings(), c.bDefault) << c.what;
  }
}

// Cancel in the confirmation changes nothing; OK restores and disables the
// button. The box shows texts 8974 and 5903 without its access key.
TEST(BasicDefaults, ConfirmationCancelAndOk) {
  // The same prepared page is run once per answer, so the two outcomes differ only by the button
  // chosen.
  for (int answer : {IDCANCEL, IDOK}) {
    World w;
    KeepDefaults(w.pd);
    ASSERT_TRUE(w.Open());
    KeepDefaults(w.pd);
    // Two differences from the defaults, the mode and the copies, give an accepted restore
    // something to undo.
    SetColorMode(*w.Main(), GetColorMode(*w.Main()) == 2 ? 0 : 2);
    w.Dev()->dmCopies = 3;
    ASSERT_TRUE(w.tab->LoadDefaultSettings());
    // The fields above were written directly and not through a command, so the button is enabled
    // by hand; only then does finding it disabled after OK mean anything.
    EnableWindow(w.Item(kDefaultsButton), TRUE);
    const std::vector<BYTE> before = Bytes(w.Dev());
    zv::msgbox::Clear();
    // The answer has to be in place before OnRestoreDefaults, which asks while it runs.
    zv::msgbox::ScriptAnswers({answer});
    w.tab->OnRestoreDefaults();
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, w.pd.strings[8974]);
    EXPECT_EQ(zv::Utf16ToUtf8(shown[0].caption), WithoutMnemonic(StringOf(w.pd, 5903)));
    // The mask keeps the button set only, so an icon flag in the type does not affect the check.
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, MB_OKCANCEL);
    if (answer == IDCANCEL) {
      // Comparing the whole DEVMODE shows that a cancelled restore wrote no field at all, not just
      // the two changed above.
      EXPECT_EQ(Bytes(w.Dev()), before);
      EXPECT_TRUE(w.Enabled(kDefaultsButton));
    } else {
      EXPECT_EQ(w.Dev()->dmCopies, DefaultDev(w.pd)->dmCopies);
      EXPECT_EQ(GetColorMode(*w.Main()), GetColorMode(*DefaultMain(w.pd)));
      EXPECT_FALSE(w.Enabled(kDefaultsButton));
      EXPECT_FALSE(w.tab->ChangedFromDefault());
    }
  }
}

// Without the sheet's offer to restore, the button asks nothing.
// A DEVMODE given while the page is away is compared with the defaults
// when the page is entered again: the defaults button and the page's
// answer follow it, either way.
TEST(BasicDefaults, ADevModeGivenLaterIsComparedAgain) {
  World w;
  KeepDefaults(w.pd);
  ASSERT_TRUE(w.Open());
  // The page is left before the defaults are taken, so anything it writes on the way out is part
  // of them and cannot show up later as a difference.
  ASSERT_TRUE(w.tab->DeActivate(0));
  // The defaults: the DEVMODE as the page leaves it.
  KeepDefaults(w.pd);
  ASSERT_TRUE(w.tab->LoadDefaultSettings());
  ASSERT_TRUE(w.tab->Activate(0));
  const SHORT sDefault = DefaultDev(w.pd)->dmOrientation;
  const SHORT sOther = sDefault == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // Other, default, other covers both directions: the button has to go on, off and on again.
  for (SHORT sOrientation : {sOther, sDefault, sOther}) {
    ASSERT_TRUE(w.tab->DeActivate(0));
    w.Dev()->dmOrientation = sOrientation;
    // The order matters: the page is away while the orientation is written, is then told of the
    // new DEVMODE, and compares when it is entered again.
    w.tab->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    const bool bChanged = sOrientation != sDefault;
    EXPECT_EQ(w.tab->ChangedFromDefault(), bChanged) << sOrientation;
    EXPECT_EQ(w.Enabled(kDefaultsButton), bChanged) << sOrientation;
  }
}

TEST(BasicDefaults, NoConfirmationWithoutTheSheetsOffer) {
  World w;
  w.manager.bPageMode = 0;
  KeepDefaults(w.pd);
  ASSERT_TRUE(w.Open());
  zv::msgbox::Clear();
  // No answer is scripted, since no box is expected; the list of shown boxes must stay empty.
  w.tab->OnRestoreDefaults();
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

// The regional paper code 999 of the defaults becomes Letter (380) on an
// English-US interface and A4 (385) elsewhere; the stored defaults are
// never changed by the restore.
TEST(BasicDefaults, RegionalPaperCodeByLanguage) {
  for (WORD wLanguage : {WORD{0x0409}, WORD{0x0407}}) {
    World w;
    w.pd.wLanguage = wLanguage;
    w.pd.SetSelectionState(1);
    KeepDefaults(w.pd);
    ASSERT_TRUE(w.Open());
    KeepDefaults(w.pd);
    DefaultMain(w.pd)->wPaperCode = 999;
    // 400 is neither 380 nor 385, so the code found afterwards can only have come from the
    // restore.
    w.Main()->wPaperCode = 400;
    ASSERT_TRUE(w.tab->LoadDefaultSettings());
    // Two snapshots, one of the printer's stored defaults and one of the copy the page loaded.
    // Mapping 999 to a regional code must happen in the current settings only.
    const std::vector<BYTE> defaults = w.pd.defaultDevMode;
    const std::vector<BYTE> kept = Bytes(w.tab->GetDefaultDevMode());
    ASSERT_TRUE(w.tab->RestoreDefaults());
    EXPECT_EQ(w.Main()->wPaperCode, wLanguage == 0x0409 ? 380 : 385) << wLanguage;
    EXPECT_EQ(w.pd.defaultDevMode, defaults) << wLanguage << ": the stored defaults";
    (void)w.tab->IsDefaultSettings();
    // The comparison is run just for its side effects: it must not write a mapped code back into
    // either copy.
    EXPECT_EQ(w.pd.defaultDevMode, defaults) << wLanguage << ": after the comparison";
    EXPECT_EQ(Bytes(w.tab->GetDefaultDevMode()), kept) << wLanguage << ": the defaults the page keeps";
  }
}

// One restore scenario. Its steps run in the order before, change, check: printer data ahead of
// opening, then settings on the open page, then the result.
struct RestoreCase {
  const char* what;
  std::function<void(World&)> before;
  std::function<void(World&)> change;  // current and default settings before the restore
  std::function<void(World&)> check;
};

// Each case makes the defaults and the current settings differ in a chosen way, restores, and
// checks the fields that the restore must adjust and not merely copy. The loop at the end adds a
// check common to all cases, that neither copy of the defaults was touched.
TEST(BasicDefaults, RestoreWrites) {
  const RestoreCase cases[] = {
      {"copies beyond the model's maximum are limited",
       [](World& w) { w.pd.SetHeaderWord(176, 250); },
       [](World& w) { DefaultDev(w.pd)->dmCopies = 999; },
       [](World& w) {
         // The 999 copies of the defaults are cut to the model's 250, and the DEVMODE, pdMain and
         // the edit field must agree on that number.
         EXPECT_EQ(w.Dev()->dmCopies, 250);
         EXPECT_EQ(w.Main()->wCopies, 250);
         EXPECT_EQ(w.Text(kCopiesEdit), "250");
       }},
      {"copies of the defaults",
       [](World&) {},
       [](World& w) {
         DefaultDev(w.pd)->dmCopies = 12;
         w.Dev()->dmCopies = 3;
       },
       [](World& w) {
         EXPECT_EQ(w.Dev()->dmCopies, 12);
         EXPECT_EQ(w.Main()->wCopies, 12);
       }},
      {"duplex forced by the policy follows the availability",
       [](World&) {},
       [](World& w) {
         // The duplex bit is cleared in both the current and the default settings, so duplex found
         // on afterwards can come only from the policy.
         w.Main()->Vqpm.dwPolicyFlags |= kPolicyForceDuplex;
         w.Main()->Duplex.wFlags &= static_cast<WORD>(~1u);
         DefaultMain(w.pd)->Duplex.wFlags &= static_cast<WORD>(~1u);
       },
       [](World& w) {
         const bool bAvailable = w.tab->IsDuplexAvailable();
         // 2 is long-edge duplex and 1 is one-sided. Bits 0 and 3 of the flags must move together,
         // both set when duplex is available and both clear when it is not.
         EXPECT_EQ(w.Dev()->dmDuplex, bAvailable ? 2 : 1);
         EXPECT_EQ(w.Main()->Duplex.wFlags & 0x9u, bAvailable ? 0x9u : 0u);
       }},
      {"duplex on resets a poster",
       [](World& w) { ASSERT_TRUE(w.pd.PutPoster(0x00020002u)); },
       [](World& w) {
         // Booklet is cleared on both sides so that duplex is what the restore acts on, and the
         // poster starts with four tiles so that its return to one is visible.
         DefaultMain(w.pd)->Duplex.wFlags |= 1u;
         DefaultMain(w.pd)->Booklet.wFlags &= static_cast<WORD>(~1u);
         w.Main()->Booklet.wFlags &= static_cast<WORD>(~1u);
         w.Main()->dwFlags |= kPdMainFlagPoster;
         w.pd.Poster()->dwTileCount = 4;
       },
       [](World& w) {
         // Fatal, because the poster checks below mean nothing unless the restore really switched
         // duplex on.
         ASSERT_NE(w.Main()->Duplex.wFlags & 1u, 0u) << "duplex on";
         ASSERT_NE(w.pd.Poster(), nullptr);
         EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling);
         EXPECT_EQ(w.pd.Poster()->dwTileCount, 1u);
         EXPECT_EQ(w.Main()->dwFlags & kPdMainFlagPoster, 0u);
       }},
      {"a two-sheet poster turns with landscape",
       [](World& w) { ASSERT_TRUE(w.pd.PutPoster(0x00020001u)); },
       [](World& w) {
         DefaultDev(w.pd)->dmOrientation = 2;
         // Duplex is cleared on both sides because switching it on would reset the poster, as the
         // case above checks.
         DefaultMain(w.pd)->Duplex.wFlags &= static_cast<WORD>(~3u);
         w.Main()->Duplex.wFlags &= static_cast<WORD>(~3u);
       },
       [](World& w) {
         ASSERT_NE(w.pd.Poster(), nullptr);
         EXPECT_EQ(w.Dev()->dmOrientation, 2);
         // Turning swaps the two halves of the tiling value: 0x00020001 becomes 0x00010002.
         EXPECT_EQ(w.pd.Poster()->dwTiling, 0x00010002u);
       }},
      {"colour mode 4 on a model without it becomes colour",
       [](World& w) { w.pd.SetHeaderBit(214, 12, false); },
       [](World& w) {
         SetColorMode(*DefaultMain(w.pd), 4);
         SetColorMode(*w.Main(), 2);
         // Bit 30 goes with mode 4. It is set beforehand so that the check proves the restore
         // clears it when the mode falls back to 0.
         w.Main()->dwFlags |= 1u << 30;
       },
       [](World& w) {
         EXPECT_EQ(GetColorMode(*w.Main()), 0);
         EXPECT_EQ(w.Main()->dwFlags & (1u << 30), 0u);
       }},
      {"colour mode 4 on a model with it",
       [](World& w) { w.pd.SetHeaderBit(214, 12, true); },
       [](World& w) {
         SetColorMode(*DefaultMain(w.pd), 4);
         SetColorMode(*w.Main(), 2);
         // Set beforehand, because restoring mode 4 must clear this bit as well as set bit 30.
         w.Main()->Graphics.wFlags |= 1u;
       },
       [](World& w) {
         EXPECT_EQ(GetColorMode(*w.Main()), 4);
         EXPECT_NE(w.Main()->dwFlags & (1u << 30), 0u);
         EXPECT_EQ(w.Main()->Graphics.wFlags & 1u, 0u);
       }},
      {"a batch-copy count beyond the list is taken as ten entries",
       [](World&) {},
       [](World& w) {
         DefaultMain(w.pd)->bBatchCopy = 1;
         // Far more than the block holds. The restore must write the limited count, 10, into the
         // current settings and not pass the raw number on.
         DefaultMain(w.pd)->dwBatchSetCount = 4000000000u;
         w.Main()->bBatchCopy = 0;
         w.Main()->bCarbonCopy = 0;
         DefaultMain(w.pd)->bCarbonCopy = 0;
       },
       [](World& w) {
         ASSERT_TRUE(w.tab->IsHostBufferingAvailable());
         EXPECT_EQ(w.Main()->bBatchCopy, 1);
         EXPECT_EQ(w.Main()->dwBatchSetCount, 10u);
       }},
      {"LeanPrint level and its copy",
       [](World&) {},
       [](World& w) {
         SetLeanPrintLevel(*DefaultMain(w.pd), 2);
         DefaultMain(w.pd)->LeanPrint.bLevel = 2;
         SetLeanPrintLevel(*w.Main(), 0);
         // Starting from quality mode 1 shows that restoring a LeanPrint level also moves the
         // quality to mode 3.
         w.Main()->dwQualityMode = 1;
       },
       [](World& w) {
         EXPECT_EQ(w.Main()->dwQualityMode, 3);
         EXPECT_EQ(w.Main()->LeanPrint.bLevel, GetLeanPrintLevel(*w.Main()));
         if (GetLeanPrintLevel(*w.Main()) == 2) return;
         // Only the LeanPrint rule of the printer's settings may take it back.
         EXPECT_EQ(GetLeanPrintLevel(*w.Main()), 0);
         // The level is put back to 2 to ask the rule about exactly the value that was dropped; a
         // level lost for any other reason fails here.
         SetLeanPrintLevel(*w.Main(), 2);
         EXPECT_TRUE(w.tab->IsLeanPrintRestricted(&w.pd, w.Main()));
       }},
  };
  for (const RestoreCase& c : cases) {
    // The check functions do not name their case, so the trace adds it to failures reported from
    // inside them.
    SCOPED_TRACE(c.what);
    World w;
    c.before(w);
    KeepDefaults(w.pd);
    ASSERT_TRUE(w.Open());
    KeepDefaults(w.pd);
    // The change follows the second KeepDefaults, which would otherwise overwrite edits to the
    // defaults, and precedes the load, so the page works with the edited ones.
    c.change(w);
    ASSERT_TRUE(w.tab->LoadDefaultSettings());
    // Taken after the change, since that may edit the defaults on purpose; from here on they have
    // to stay as they are.
    const std::vector<BYTE> defaults = w.pd.defaultDevMode;
    const std::vector<BYTE> kept = Bytes(w.tab->GetDefaultDevMode());
    ASSERT_TRUE(w.tab->RestoreDefaults());
    // A fatal assertion inside a check leaves only that function, so the two comparisons below
    // still run.
    c.check(w);
    EXPECT_EQ(w.pd.defaultDevMode, defaults) << "the stored defaults";
    EXPECT_EQ(Bytes(w.tab->GetDefaultDevMode()), kept) << "the defaults the page keeps";
  }
}

// KeepDefaults is left out, so there is nothing to load. The page then counts as default, and the
// restore reports failure without changing a byte of the DEVMODE.
TEST(BasicDefaults, NoDefaultsNothingRestored) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_FALSE(w.tab->LoadDefaultSettings());
  const std::vector<BYTE> before = Bytes(w.Dev());
  EXPECT_TRUE(w.tab->IsDefaultSettings());
  EXPECT_FALSE(w.tab->RestoreDefaults());
  EXPECT_EQ(Bytes(w.Dev()), before);
}

}  // namespace
