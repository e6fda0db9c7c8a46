// The panel's layout by language and screen: each rule row once, as the
// moves and narrowings it gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "uifeat/panel_layout_rules.h"

namespace {

using panel::PanelLayoutFacts;
using panel::PanelLayoutStep;

// The net move and widening of each control.
struct Net {
  // Both maps are keyed by control id. An id that no step touched has no entry, which the test
  // reads as 0.
  std::map<INT, INT> move, widen;
};
// Each step counts either as a widening or as a move, never both, and its signed d is added to
// that control's total. Steps of -41, +41 and -80 on one control therefore come out as -80. The
// order of the steps is lost, so the test pins net results and not the sequence.
Net Sum(const std::vector<PanelLayoutStep>& steps) {
  Net n;
  for (const PanelLayoutStep& s : steps) (s.bWiden ? n.widen : n.move)[s.nCtrlId] += s.d;
  return n;
}

// Sets only the language and the sizes; the DPI, system, template and hidden flags keep the
// defaults of PanelLayoutFacts until one of the wrappers in the test sets them. The logical height
// is a separate argument because it can differ from the pixel height, as in the rows with 1440
// pixels and a logical 720.
PanelLayoutFacts Screen(BYTE language, LONG w, LONG h, LONG lh) {
  PanelLayoutFacts f;
  f.bLanguage = language;
  f.lScreenWidth = w, f.lScreenHeight = h, f.lLogicalHeight = lh;
  return f;
}

}  // namespace

// Builds the steps for each row of facts, nets them per control and compares the totals with the
// row's six numbers. Negative numbers are moves to the left or narrowings.
TEST(PanelLayoutRules, RowsByLanguageScreenAndSystem) {
  struct Case {
    const char* what;
    PanelLayoutFacts f;
    INT buttons;  // net move of 1017 (and 1016 but for Korean's +25)
    // toggle is the move of control 5126 and toggleWiden its change in width. frame, tab and list
    // are the width changes of 1056, 5162 and 1192. The rows are filled by position, so a new
    // column must go in at the same place in every row.
    INT toggle, toggleWiden, frame, tab, list;
  };
  // The wrappers take the facts by value and return the changed copy, so they nest freely:
  // hidden(hi(Screen(...))) sets both flags and leaves the rest alone.
  auto hi = [](PanelLayoutFacts f) { f.bHighDpi = true; return f; };
  // full chooses between the two medium-DPI groups of rows. With the full template the buttons
  // stay put, 5126 moves by -10, and the tab and list narrow. With the small one the buttons move,
  // and the tab and list keep their width.
  auto med = [](PanelLayoutFacts f, bool full) { f.bMediumDpi = true; f.bFullTemplate = full; return f; };
  auto hidden = [](PanelLayoutFacts f) { f.bHidden = true; return f; };
  auto xp = [](PanelLayoutFacts f) { f.bXP = true; return f; };
  auto vista = [](PanelLayoutFacts f) { f.bVista = true; return f; };
  // Sets bVista as well, so a Windows 7 row also meets any rule that tests for Vista. The vista
  // wrapper leaves bWin7 alone.
  auto win7 = [](PanelLayoutFacts f) { f.bWin7 = true; f.bVista = true; return f; };
  // Several rows come in pairs that differ in one fact, which isolates one rule. The two Korean
  // high-DPI rows differ only in screen size: -85 on the large screen becomes -41 - 85 = -126 on
  // the small one, while the toggle and frame stay the same. Where a value is written as a sum,
  // its terms are the separate steps expected to add up to it.
  const Case cases[] = {
      // German on 1280 x 768 at 96 dpi, lower panel shown: the small-screen
      // rule only (LH 768 is not below 700).
      {"German 1280 x 768", Screen(7, 1280, 768, 768), -41, 0, 0, 0, 0, 0},
      {"German 1920 x 1080", Screen(7, 1920, 1080, 1080), 0, 0, 0, 0, 0, 0},
      {"English, LH below 700", Screen(9, 1024, 600, 600), -40, 0, 0, 0, 0, 0},
      {"French hidden at normal DPI", hidden(Screen(12, 1920, 1200, 1200)), -41, 0, 0, -41, 0, 0},
      {"German hidden at normal DPI", hidden(Screen(7, 1920, 1200, 1200)), -64, -2, 0, -62, 0, 0},
      {"a language of no group hidden", hidden(Screen(108, 1920, 1200, 1200)), 0, 0, 0, 0, 0, 0},
      // Korean at high DPI, hidden: widened, 1016 right by 25, then -41
      // (not met here: high DPI on a large screen), then -85.
      {"Korean high DPI hidden", hidden(hi(Screen(18, 2560, 1440, 720))), -85, -70, 0, -131, 0, 0},
      {"Korean high DPI hidden, small", hidden(hi(Screen(18, 1000, 700, 720))), -126, -70, 0, -131, 0, 0},
      {"German high DPI", hi(Screen(7, 2560, 1440, 720)), -97, 0, 0, -91, 0, 0},
      {"Finnish high DPI", hi(Screen(11, 2560, 1440, 720)), -97, 0, 0, -91, 0, 0},
      {"Japanese high DPI", hi(Screen(17, 2560, 1440, 720)), -85, -30, 0, -91, 0, 0},
      {"English high DPI", hi(Screen(9, 2560, 1440, 720)), -85, -26, 0, -87, 0, 0},
      // Arabic at medium DPI with a full template, whatever the system.
      {"Arabic medium full", med(Screen(1, 1920, 1080, 900), true), 0, -10, 0, -85, -13, -27},
      {"Arabic medium full XP", xp(med(Screen(1, 1920, 1080, 900), true)), 0, -10, 0, -85, -13, -27},
      {"German medium full XP", xp(med(Screen(7, 1920, 1080, 900), true)), 0, -10, 0, -105, -22, -22},
      {"German medium full", med(Screen(7, 1920, 1080, 900), true), 0, -10, 0, -195, -13, -108},
      {"Czech medium full XP", xp(med(Screen(5, 1920, 1080, 900), true)), 0, -10, 0, -78, -10, -27},
      {"Czech medium full", med(Screen(5, 1920, 1080, 900), true), 0, -10, 0, -175, -13, -120},
      {"English medium full XP", xp(med(Screen(9, 1920, 1080, 900), true)), 0, -10, 0, -85, -13, -27},
      {"English medium full", med(Screen(9, 1920, 1080, 900), true), 0, -10, 0, -175, -13, -120},
      {"Japanese medium full", med(Screen(17, 1920, 1080, 900), true), 0, -10, 0, -85, -13, -30},
      {"Korean medium full", med(Screen(18, 1920, 1080, 900), true), 0, -10, 0, -185, -13, -127},
      {"a language of no group medium full", med(Screen(46, 1920, 1080, 900), true), 0, -10, 0, -103, -13, -120},
      // Medium DPI, small template.
      {"Hebrew medium small", med(Screen(13, 1920, 1080, 900), false), -80, -26, 0, -81, 0, 0},
      {"Danish medium small Vista", vista(med(Screen(6, 1920, 1080, 900), false)), -104, -110, 0, -190, 0, 0},
      {"Danish medium small XP", xp(med(Screen(6, 1920, 1080, 900), false)), -104, -22, 0, -105, 0, 0},
      {"German medium small Win7", win7(med(Screen(7, 1920, 1080, 900), false)), -104, -110, 0, -190, 0, 0},
      {"German medium small", med(Screen(7, 1920, 1080, 900), false), -104, -22, 0, -104, 0, 0},
      {"Czech medium small Vista", vista(med(Screen(5, 1920, 1080, 900), false)), -78, -120, 0, -175, 0, 0},
      {"Czech medium small", med(Screen(5, 1920, 1080, 900), false), -80, -25, 0, -82, 0, 0},
      {"English medium small Win7", win7(med(Screen(9, 1920, 1080, 900), false)), -80, -119, 0, -174, 0, 0},
      {"English medium small big", med(Screen(9, 1920, 1080, 900), false), -80, -30, 0, -85, 0, 0},
      {"English medium small 1024", med(Screen(9, 1024, 768, 700), false), -80, -2, 0, -58, 0, 0},
      {"Italian medium small big", med(Screen(16, 1920, 1080, 900), false), -80, -25, 0, -80, 0, 0},
      {"Italian medium small 1024", med(Screen(16, 1024, 768, 700), false), -80, -2, 0, -58, 0, 0},
      {"Japanese medium small", med(Screen(17, 1920, 1080, 900), false), -80, -30, 0, -85, 0, 0},
      {"Korean medium small", med(Screen(18, 1920, 1080, 900), false), -80, -99, -25, -180, 0, 0},
      {"Portuguese medium small", med(Screen(22, 1920, 1080, 900), false), -80, -30, 0, -85, 0, 0},
      {"Slovak medium small XP", xp(med(Screen(24, 1920, 1080, 900), false)), -80, -28, 0, -82, 0, 0},
      {"Slovak medium small", med(Screen(24, 1920, 1080, 900), false), -80, -120, 0, -175, 0, 0},
      {"other medium small", med(Screen(0x50, 1920, 1080, 900), false), -80, -119, 0, -174, 0, 0},
      // Hidden at medium DPI on a small screen: +41 first, then the row.
      {"English medium small hidden", hidden(med(Screen(9, 1600, 900, 900), false)), -41 + 41 - 80, -30, 0,
       -85 - 41, 0, 0},
  };
  for (const Case& c : cases) {
    // Adds the row's name to any failure below. The checks are EXPECTs, so one wrong number does
    // not hide the others in the row or stop later rows.
    SCOPED_TRACE(c.what);
    const Net n = Sum(panel::PanelLayoutSteps(c.f));
    // Looks up with find because operator[] cannot be used on a const map. A missing id gives 0,
    // so an expected 0 means either no step at all or steps that cancel out.
    auto get = [](const std::map<INT, INT>& m, INT id) { auto it = m.find(id); return it == m.end() ? 0 : it->second; };
    EXPECT_EQ(get(n.move, 1017), c.buttons);
    // Language 18 is Korean, whose 1016 moves 25 further right than 1017. In the small high-DPI
    // row 1017 nets -126 and 1016 nets -126 + 25 = -101.
    EXPECT_EQ(get(n.move, 1016), c.buttons + (c.f.bLanguage == 18 ? 25 : 0));
    EXPECT_EQ(get(n.move, 5126), c.toggle);
    EXPECT_EQ(get(n.widen, 5126), c.toggleWiden);
    // Widths of 1056, 5162 and 1192 are compared here, not their moves. A rule that touches
    // another control needs its own column and its own check in this loop.
    EXPECT_EQ(get(n.widen, 1056), c.frame);
    EXPECT_EQ(get(n.widen, 5162), c.tab);
    EXPECT_EQ(get(n.widen, 1192), c.list);
    // Korean widens both buttons by 25 before anything else.
    if (c.f.bLanguage == 18) {
      // These widths have no column because they depend on the language alone: the same 25 is
      // expected at high and medium DPI and with either template.
      EXPECT_EQ(get(n.widen, 1016), 25);
      EXPECT_EQ(get(n.widen, 1017), 25);
    }
  }
}
