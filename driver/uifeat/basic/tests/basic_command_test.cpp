// The Basic page's command table: each command changes the pdMain fields and
// DEVMODE members of its setting, and marks the page changed from the
// defaults.
#include "basic_fixture.h"

using namespace basictab;
using namespace basic;

namespace {

// One command and its expected outcome. Both functions get the same World, so holds sees the state
// act left behind, and it returns a bool so that the test can report the failure under the row's
// name.
struct CommandRow {
  const char* name;
  std::function<void(World&)> act;
  std::function<bool(World&)> holds;
};

// Reads the flags afresh at each call, so a check sees the value after the command. The rows use
// bit 2 for rotation, bit 3 for reverse order and bit 7 for collation.
DWORD Flags(World& w) { return w.Main()->dwFlags; }

// Rows whose target may already be the starting state first choose something else, so that the
// last click has a change to make: portrait is clicked after landscape, and duplex off after long
// edge. The ASSERT_TRUE inside an act lambda leaves only that lambda, so the test still goes on to
// evaluate holds.
std::vector<CommandRow> Rows() {
  return {
      {"portrait picture", [](World& w) { w.Click(kPicLandscape); w.Click(kPicPortrait); },
       [](World& w) { return w.Dev()->dmOrientation == 1 && !(Flags(w) & 4u) && w.Checked(kPortraitRadio); }},
      {"landscape rotated picture", [](World& w) { w.Click(kPicLandscapeRotated); },
       [](World& w) { return w.Dev()->dmOrientation == 2 && (Flags(w) & 4u) && w.Checked(kLandscapeRotatedRadio); }},
      {"rotation check", [](World& w) { w.Check(kRotateCheck, true); },
       [](World& w) { return (Flags(w) & 4u) != 0 && w.Checked(kPortraitRotatedRadio); }},
      {"collated reverse", [](World& w) { w.Click(kCollatedReverseRadio); },
       [](World& w) { return (Flags(w) & (1u << 7)) && (Flags(w) & 8u) && w.Dev()->dmCollate == DMCOLLATE_TRUE; }},
      {"uncollated", [](World& w) { w.Click(kCollatedRadio); w.Click(kPicUncollated); },
       [](World& w) { return !(Flags(w) & ((1u << 7) | 8u)) && w.Dev()->dmCollate == DMCOLLATE_FALSE; }},
      {"collated picture", [](World& w) { w.Click(kPicCollated); },
       [](World& w) { return (Flags(w) & (1u << 7)) && !(Flags(w) & 8u) && w.Dev()->dmCollate == DMCOLLATE_TRUE; }},
      {"collate check off", [](World& w) { w.Click(kPicCollated); w.Check(kCollateCheck, false); },
       [](World& w) { return !(Flags(w) & (1u << 7)) && w.Dev()->dmCollate == DMCOLLATE_FALSE; }},
      {"long-edge picture", [](World& w) { w.Click(kPicLongEdge); },
       [](World& w) { return (w.Main()->Duplex.wFlags & 1u) && GetDuplexMode(*w.Main()) == 2 && w.Checked(kDuplexCheck); }},
      {"short-edge radio", [](World& w) { w.Click(kBindingShortRadio); },
       [](World& w) { return (w.Main()->Duplex.wFlags & 1u) && GetDuplexMode(*w.Main()) == 3; }},
      {"duplex off picture", [](World& w) { w.Click(kPicLongEdge); w.Click(kPicDuplexOff); },
       [](World& w) { return !(w.Main()->Duplex.wFlags & 1u) && GetDuplexMode(*w.Main()) == 1 && w.Checked(kDuplexOffRadio); }},
      {"duplex check", [](World& w) { w.Check(kDuplexCheck, true); },
       [](World& w) { return (w.Main()->Duplex.wFlags & 1u) && GetDuplexMode(*w.Main()) == 2; }},
      {"destination", [](World& w) { ASSERT_TRUE(w.Choose(kDestinationList, 1)); },
       [](World& w) { return w.Main()->wOutputBin == 1; }},
      {"print size", [](World& w) { ASSERT_TRUE(w.Choose(kPrintSizeList, 1, true)); },
       [](World& w) { return w.Main()->Paper.wPaperSizeIdx == 1; }},
      {"list enhancement", [](World& w) { w.Check(kListEnhancementCheck, true); },
       [](World& w) { return zv::ReadAt<BYTE>(w.Main(), 4636) == 1; }},
      {"copies", [](World& w) {
         // Setting the text does not move the focus, so the EN_KILLFOCUS that makes the page take
         // the number is sent by hand. SendMessageW returns after the page has handled it, and
         // holds can check at once.
         SetDlgItemInt(w.Page(), kCopiesEdit, 3, FALSE);
         SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kCopiesEdit, EN_KILLFOCUS), 0);
       },
       [](World& w) { return w.Main()->wCopies == 3 && w.Dev()->dmCopies == 3; }},
  };
}

TEST(BasicCommands, EachCommandChangesItsFields) {
  for (const CommandRow& r : Rows()) {
    // A fresh World for each row keeps one command's settings out of the next row.
    World w;
    ASSERT_TRUE(w.Open()) << r.name;
    // The button is disabled first, so finding it enabled afterwards shows that the command itself
    // switched it on.
    EnableWindow(w.Item(kDefaultsButton), FALSE);
    r.act(w);
    EXPECT_TRUE(r.holds(w)) << r.name;
    EXPECT_TRUE(w.tab->ChangedFromDefault()) << r.name;
    EXPECT_TRUE(w.Enabled(kDefaultsButton)) << r.name;
  }
}

// A page that may not be changed takes no command's change as a change from
// the defaults.
TEST(BasicCommands, NotEditablePageOffersNoRestore) {
  World w;
  // Both switches are set before Open, so the page is built as not editable from the start.
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->Editable());
  EXPECT_FALSE(w.Visible(kDefaultsButton));
}

}  // namespace
