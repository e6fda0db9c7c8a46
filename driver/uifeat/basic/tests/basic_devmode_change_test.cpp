// The Basic page told that its DEVMODE changed while it was away (the sheet
// leaves the page, the DEVMODE's bytes change in place, the collection hears
// of it, the page is entered again) shows what a new page over the same
// DEVMODE shows, and leaves the DEVMODE as a new page leaves it.
#include <cstring>
#include <functional>
#include <vector>

#include "basic_fixture.h"
#include "basic_page_helpers.h"

using namespace basictab;
using namespace basic;

namespace {

// What the page shows of the controls the cases reach, and the DEVMODE.
std::string Shown(World& w) {
  std::string out;
  for (INT id : {kCopiesEdit, kCopiesSpin, kBatchCopyCheck, kBatchCopyButton, kCarbonCopyCheck, kListEnhancementCheck,
                 kColorRadio, kMonoRadio, kColorPicRadio, kMonoPicRadio, kColorMode4Radio, kColorCombinationRadio,
                 kMailboxButton, kBindingNoneRadio, kDuplexLabel1, kBindingLongRadio, kBindingShortRadio, kDuplexCheck,
                 kDuplexOffRadio, kLongEdgeRadio, kShortEdgeRadio, kPrintSizeList, kPaperSizeList}) {
    out += std::to_string(id) + (w.Enabled(id) ? " on" : " off") + (w.Visible(id) ? " shown" : " hidden") +
           (w.Checked(id) ? " checked " : " ") + w.Text(id) + " " +
           std::to_string(SendMessageW(w.Item(id), CB_GETCOUNT, 0, 0)) + "\n";
  }
  const DEVMODEW* p = w.Dev();
  if (p) out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(p->dmSize) + p->dmDriverExtra);
  return out;
}

struct Case {
  const char* what;
  std::function<void(World&)> setUp;                // before the page is shown
  std::vector<std::function<void(PDMAIN&)>> edits;  // one DEVMODE change after another
  bool bNoDuplexField = false;                      // dmFields without DM_DUPLEX after each change
};

// Makes `fresh` a new page, set up by `setUp`, entered over the DEVMODE
// `given` (the whole of one a kept page was given).
void OpenNewPageOver(World& fresh, const std::function<void(World&)>& setUp, const std::vector<BYTE>& given) {
  ASSERT_TRUE(fresh.Make());
  setUp(fresh);
  ASSERT_EQ(given.size(), static_cast<size_t>(fresh.Dev()->dmSize) + fresh.Dev()->dmDriverExtra);
  std::memcpy(fresh.Dev(), given.data(), given.size());
  fresh.pd.CurrentDevModeReplaced();
  fresh.sets->DevModeChanged(&fresh.pd);
  ASSERT_TRUE(fresh.Open());
}

}  // namespace

TEST(BasicDevModeChange, APageToldOfANewDevModeShowsWhatANewPageShows) {
  auto allOptions = [](World& w) {
    w.pd.GetPrinterSetup()->dwOptionFlags = 1;
    w.pd.GetPrinterSetup()->dwInstalledOptions = 0xF;
  };
  auto none = [](World&) {};
  auto duplexLocked = [](World& w) { w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= kAdminFlagDuplexLock; };
  // Read-only in a sheet that cannot restore the defaults: the set-up locks
  // the page.
  auto readOnly = [](World& w) {
    w.pd.bWrite = false;
    w.manager.bPageMode = 0;
  };

  const Case cases[] = {
      {"the device's mailbox mark missing", allOptions, {[](PDMAIN& m) { m.wMailbox = 0; }}},
      {"list enhancement turned", none, {[](PDMAIN& m) { m.bListEnhancement ^= 1; }}},
      {"a batch of copy sets", none,
       {[](PDMAIN& m) {
         m.bBatchCopy = 1;
         m.bCarbonCopy = 0;
       }}},
      {"a batch, then none", none,
       {[](PDMAIN& m) {
          m.bBatchCopy = 1;
          m.bCarbonCopy = 0;
        },
        [](PDMAIN& m) { m.bBatchCopy = 0; }}},
      {"carbon copy on: batch copy withheld", none,
       {[](PDMAIN& m) {
         m.bCarbonCopy = 1;
         m.bBatchCopy = 0;
       }}},
      {"carbon copy on, then off", none,
       {[](PDMAIN& m) {
          m.bCarbonCopy = 1;
          m.bBatchCopy = 0;
        },
        [](PDMAIN& m) { m.bCarbonCopy = 0; }}},
      // Booklet on takes duplex away; under the lock nothing gives the
      // duplex check box back when booklet goes off again.
      {"duplex locked: booklet on, then off", duplexLocked,
       {[](PDMAIN& m) {
          m.Booklet.wFlags = 3;
          m.Duplex.wFlags &= static_cast<WORD>(~1u);
        },
        [](PDMAIN& m) { m.Booklet.wFlags = 2; }}},
      // Duplex on with a binding that is neither long nor short edge (5): the
      // picture radios are left as they are.
      {"duplex on, binding 5", none,
       {[](PDMAIN& m) {
         m.Duplex.wFlags |= 1u;
         SetDuplexMode(m, 5);
       }},
       true},
      // A colour mode no picture stands for: the colour-mode radios are left
      // as they are.
      {"colour mode 3", none, {[](PDMAIN& m) { SetColorMode(m, 3); }}},
      // A locked page is locked again once set up for the DEVMODE.
      {"read-only: a batch of copy sets", readOnly,
       {[](PDMAIN& m) {
         m.bBatchCopy = 1;
         m.bCarbonCopy = 0;
       }}},
      // A colour combination the model does not offer: the set-up takes
      // colour for it before the colour radios are found.
      {"colour mode 5 without colour combination", none, {[](PDMAIN& m) { SetColorMode(m, 5); }}},
      // Media type, document and output sizes beyond the lists: the lists
      // bring them back to the first before the duplex group and the sizes'
      // percentages are found for the DEVMODE, as a new page's set-up does.
      {"media type and sizes beyond the lists", allOptions,
       {[](PDMAIN& m) {
         m.Paper.wMediaTypeIdx = 27904;
         m.Paper.wPaperSizeIdx = 25459;
         m.Paper.wDestPaperSizeIdx = 24435;
       }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World kept;
    ASSERT_TRUE(kept.Make());
    c.setUp(kept);
    ASSERT_TRUE(kept.Open());
    std::vector<BYTE> given;
    for (const auto& edit : c.edits) {
      ASSERT_TRUE(kept.tab->DeActivate(0));
      ASSERT_NE(kept.Main(), nullptr);
      edit(*kept.Main());
      if (c.bNoDuplexField) kept.Dev()->dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
      const auto* p = reinterpret_cast<const BYTE*>(kept.Dev());
      given.assign(p, p + kept.Dev()->dmSize + kept.Dev()->dmDriverExtra);
      kept.pd.CurrentDevModeReplaced();
      kept.sets->DevModeChanged(&kept.pd);
      ASSERT_TRUE(kept.tab->Activate(0));
      zv::ui::PumpUntilIdle();
    }
    // A new page over the DEVMODE the kept page was given last.
    World fresh;
    ASSERT_NO_FATAL_FAILURE(OpenNewPageOver(fresh, c.setUp, given));
    EXPECT_EQ(Shown(kept), Shown(fresh));
  }
}

// A manual-duplex page that showed duplex available (the no-binding radio
// checked) and is given a DEVMODE where it is not: clearing manual duplex
// leaves the binding radios alone, and they show what a new page shows.
TEST(BasicDevModeChange, ManualDuplexTakenAwayShowsTheBindingRadiosOfANewPage) {
  auto manual = [](World& w) {
    w.pd.SetHeaderBit(190, 16, false);
    w.pd.SetHeaderBit(198, 9, true);
  };
  World kept;
  ASSERT_TRUE(kept.Make());
  manual(kept);
  ASSERT_TRUE(kept.Open());
  kept.Main()->Duplex.wFlags |= 8u;  // available for the settings shown
  kept.tab->RefreshDuplexControls();
  ASSERT_TRUE(kept.Checked(kBindingNoneRadio));
  ASSERT_TRUE(kept.tab->DeActivate(0));
  kept.sets->DevModeChanged(&kept.pd);
  ASSERT_TRUE(kept.tab->Activate(0));
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(kept.Main()->Duplex.wFlags & 8u, 0u) << "not available for the DEVMODE given";
  const auto* p = reinterpret_cast<const BYTE*>(kept.Dev());
  const std::vector<BYTE> given(p, p + kept.Dev()->dmSize + kept.Dev()->dmDriverExtra);
  World fresh;
  ASSERT_NO_FATAL_FAILURE(OpenNewPageOver(fresh, manual, given));
  EXPECT_EQ(Shown(kept), Shown(fresh));
}

// Duplex taken away and given back: the no-binding radio and its label come
// back with the binding radios.
TEST(BasicDevModeChange, DuplexGivenBackEnablesTheNoBindingRadio) {
  World w;
  ASSERT_TRUE(w.Open());
  const bool bNone = w.Enabled(kBindingNoneRadio), bLabel = w.Enabled(kDuplexLabel1);
  ASSERT_TRUE(bNone && bLabel) << "a new page offers them";
  w.tab->DisableDuplexControls();
  ASSERT_FALSE(w.Enabled(kBindingNoneRadio));
  w.tab->EnableDuplexControls();
  EXPECT_TRUE(w.Enabled(kBindingNoneRadio));
  EXPECT_TRUE(w.Enabled(kDuplexLabel1));
}

