// Full bleed on the Layout page, driven through the test driver on the demo
// model with full bleed offered (header word 214 bit 15): the rule that
// offers it, switching it on and off and what that does to the layout and
// the finishing settings, the commands of its controls, the four pictures,
// and the restore of the defaults.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "layout_fixture.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"

namespace {

using layouttest::World;
using namespace layout;

// Full bleed offered, scaling at 100 %; the poster module installed with
// its block in the DEVMODE, so that the poster rules run as well.
bool OpenWithFullBleed(World& w) {
  // SetHeaderBit reads and writes the four bytes at offset 214 as one value, so its neighbours
  // stay as the model has them. All of this goes in before Open, so the page is entered with it.
  w.pd.SetHeaderBit(214, 15, true);
  w.pd.bPosterModule = true;
  // The cases typing 99 and 101 show that just 100 counts as unscaled, so the value is fixed here.
  // It replaces whatever percentage a test has set before the call.
  w.pd.Main()->Scale.wScalePercent = 100;
  // If the block can't be put, Open isn't run and the false result stops the test at the caller's
  // ASSERT_TRUE.
  return w.pd.PutPoster(kPosterNoTiling) && w.Open();
}

// Clicks the control's window and drains the queue, so that an expectation on the next line reads
// the state after the click has been handled.
void Press(World& w, INT id) {
  zv::ui::Click(w.Item(id));
  zv::ui::PumpUntilIdle();
}

// A notification of the scaling up-down other than a step: the scaling
// stays, the full-bleed rule is asked again.
void NudgeScaleSpin(World& w) {
  // The message is built by hand and sent straight to the page, with the control id both in wParam
  // and in the header, as a common control would send it. Tests use it after writing a setting
  // behind the page's back.
  NMHDR hdr{};
  hdr.hwndFrom = w.Item(kScaleSpin);
  hdr.idFrom = kScaleSpin;
  hdr.code = static_cast<UINT>(NM_RELEASEDCAPTURE);
  SendMessageW(w.Page(), WM_NOTIFY, kScaleSpin, reinterpret_cast<LPARAM>(&hdr));
  zv::ui::PumpUntilIdle();
}

// A control may be painted more than once between two clearings of the log, so the last note is
// the picture left on the screen. The result is 0 when nothing was drawn.
UINT LastDrawn(World& w, INT id) {
  const std::vector<UINT> drawn = w.Drawn(id);
  return drawn.empty() ? 0 : drawn.back();
}

// The log is cleared before the page is invalidated. What it holds afterwards comes from this
// paint and not from the changes that led up to it.
void Repaint(World& w) {
  zv::ui::ClearPictureDrawLog();
  InvalidateRect(w.Page(), nullptr, TRUE);
  zv::ui::PumpUntilIdle();
}

// Each case starts from its own world with full bleed offered and off, makes one change, and
// compares the check box, the lock state and the pictures with the same flag. A change can't leak
// into the next case.
TEST(LayoutFullBleed, OfferedOnlyWithPlainLayout) {
  struct Case {
    const char* what;
    std::function<void(World&)> change;
    bool offered;
  };
  const Case cases[] = {
      {"1 page a sheet, 100 %, no booklet, no poster", [](World&) {}, true},
      {"scaling typed as 99 %",
       [](World& w) {
         // Typed text goes to the window with the focus, and selecting from 0 to -1 marks the
         // whole text. Without the selection the 99 would be added to the 100 already there.
         SetFocus(w.Item(kScaleEdit));
         SendMessageW(w.Item(kScaleEdit), EM_SETSEL, 0, -1);
         zv::ui::Type(u"99");
         zv::ui::PumpUntilIdle();
       },
       false},
      {"scaling typed as 101 %",
       [](World& w) {
         // The other neighbour of 100. Together with 99 it shows that the rule asks for equality,
         // not for a lower or an upper limit.
         SetFocus(w.Item(kScaleEdit));
         SendMessageW(w.Item(kScaleEdit), EM_SETSEL, 0, -1);
         zv::ui::Type(u"101");
         zv::ui::PumpUntilIdle();
       },
       false},
      {"2 pages a sheet", [](World& w) { Press(w, kNupCheck); }, false},
      {"booklet on",
       [](World& w) {
         // The booklet bit is written into the settings without any control taking part, so the
         // page hasn't noticed it yet. The nudge makes it ask the rule again.
         w.Main()->Booklet.wFlags |= 1;
         NudgeScaleSpin(w);
       },
       false},
      {"a poster", [](World& w) { Press(w, kPosterCheck); }, false},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(OpenWithFullBleed(w)) << c.what;
    c.change(w);
    EXPECT_EQ(w.Enabled(kFullBleedCheck), c.offered) << c.what;
    EXPECT_EQ(w.tab->IsFullBleedLocked(), !c.offered) << c.what;
    Repaint(w);
    // Full bleed is off: the off picture is the selected one.
    EXPECT_EQ(LastDrawn(w, kPicFullBleedOff), c.offered ? 50627u : 50625u) << c.what;
    // For the three mode pictures the locked form has the id one above the unlocked one, such as
    // 50617 and 50618. The off picture differs: it is the selected one, and its locked form is two
    // below, 50625 against 50627.
    EXPECT_EQ(LastDrawn(w, kPicFullBleed1), c.offered ? 50617u : 50618u) << c.what;
    EXPECT_EQ(LastDrawn(w, kPicFullBleed2), c.offered ? 50611u : 50612u) << c.what;
    EXPECT_EQ(LastDrawn(w, kPicFullBleed3), c.offered ? 50605u : 50606u) << c.what;
    EXPECT_EQ(w.Enabled(kFullBleed1Partner), c.offered) << c.what;
    if (!c.offered) {
      // A locked picture drops its click.
      Press(w, kFullBleed2Partner);
      // Bit 0 of the word is the on bit. A click that got through would have set it, as the same
      // button does when the picture isn't locked.
      EXPECT_EQ(w.Main()->wFullBleed & 1, 0) << c.what;
    }
  }
  // PDL classes 7 and 11 leave the controls as they are.
  World w;
  // The class is set before opening, so entering the page already runs under it. The check box is
  // then disabled although the model offers full bleed.
  w.pd.setup.bPdlId = 11;
  ASSERT_TRUE(OpenWithFullBleed(w));
  EXPECT_FALSE(w.Enabled(kFullBleedCheck));
  // Enabling by hand gives a state that the rule would change if it ran: two pages a sheet lock
  // full bleed in the other classes tested above. That the box is still enabled after the nudge
  // shows the rule was passed over.
  w.tab->EnableFullBleed();
  w.Main()->Nup.wPagesPerSheet = 2;
  NudgeScaleSpin(w);
  EXPECT_TRUE(w.Enabled(kFullBleedCheck)) << "PDL class 11: the rule changes nothing";
}

// Opens without setting the header bit. The stored words 0, 1 and 5 stand for off, on with mode 0
// and on with mode 2, and none of them may bring the pictures out.
TEST(LayoutFullBleed, ModelWithoutFullBleedDrawsNoPictures) {
  for (WORD word : {WORD{0}, WORD{1}, WORD{1 | (2 << 1)}}) {
    World w;
    w.pd.Main()->wFullBleed = word;
    ASSERT_TRUE(w.Open());
    Repaint(w);
    for (INT id : {kPicFullBleedOff, kPicFullBleed1, kPicFullBleed2, kPicFullBleed3})
      EXPECT_TRUE(w.Drawn(id).empty()) << word << " " << id;
    // The buttons beside the pictures have to be hidden as well. Disabled but visible ones would
    // fail here.
    for (INT id : {kFullBleedOffPartner, kFullBleed1Partner, kFullBleed2Partner, kFullBleed3Partner})
      EXPECT_FALSE(w.Visible(id)) << word << " " << id;
  }
}

// The word holds the on bit in bit 0 and the mode from bit 1 up, so mode 2 switched on is 1 | (2
// << 1) = 5. Each case checks one picture, which need not be the selected one: in the last, mode 2
// is on and the mode 1 picture shows 50611, its plain form.
TEST(LayoutFullBleed, PicturesByStateAndHover) {
  struct Case {
    const char* what;
    WORD word;
    INT picture;
    bool hover;
    UINT expected;
  };
  const Case cases[] = {
      {"off, off picture", 0, kPicFullBleedOff, false, 50627},
      {"off, off picture, hot", 0, kPicFullBleedOff, true, 50628},
      {"off, mode 0 picture, hot", 0, kPicFullBleed1, true, 50620},
      {"mode 0", 1, kPicFullBleed1, false, 50621},
      {"mode 0, hot", 1, kPicFullBleed1, true, 50622},
      {"mode 0, off picture, hot", 1, kPicFullBleedOff, true, 50626},
      {"mode 1", 1 | (1 << 1), kPicFullBleed2, false, 50615},
      {"mode 1, hot", 1 | (1 << 1), kPicFullBleed2, true, 50616},
      {"mode 2", 1 | (2 << 1), kPicFullBleed3, false, 50609},
      {"mode 2, hot", 1 | (2 << 1), kPicFullBleed3, true, 50610},
      {"mode 2, mode 1 picture", 1 | (2 << 1), kPicFullBleed2, false, 50611},
  };
  for (const Case& c : cases) {
    World w;
    // Written before the page is opened, so the state comes from entering the page and not from a
    // command.
    w.pd.Main()->wFullBleed = c.word;
    ASSERT_TRUE(OpenWithFullBleed(w)) << c.what;
    const RECT r = w.ItemRect(c.picture);
    // ItemRect is relative to the page, so half the width and half the height are used to get a
    // point inside the control. In the other branch the mouse is put near the page's corner, so
    // that a position left by an earlier case can't make a picture hot.
    if (c.hover) zv::ui::Hover(w.Item(c.picture), POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
    else zv::ui::Hover(w.Page(), POINT{2, 2});
    Repaint(w);
    EXPECT_EQ(LastDrawn(w, c.picture), c.expected) << c.what;
  }
  World w;
  w.pd.Main()->wFullBleed = 1 | (1 << 1);
  ASSERT_TRUE(OpenWithFullBleed(w));
  w.Snapshot("full-bleed-mode-1");
}

// Follows the word through three stages: as stored before, after the command, and after leaving
// the page. The word in the settings and the mode the page keeps can differ in between, which is
// why the last stage has a column of its own.
TEST(LayoutFullBleed, CommandsOfTheControls) {
  struct Case {
    const char* what;
    WORD before;
    std::function<void(World&)> act;
    WORD after;  // the full-bleed word's on bit and mode
    bool defaultsEnabled;
    INT listSelection;
    WORD afterLeaving;  // as written when the page is left
  };
  // The check box switching off shows the difference. The word 3 (on, mode 1) becomes 2, since
  // just the on bit is cleared, while the page's own mode and the list go to 0; leaving the page
  // then writes 0. The off button clears the on bit too but keeps the page's mode, so 5 becomes 4
  // and stays 4.
  const Case cases[] = {
      {"the mode 0 picture switches it on", 0, [](World& w) { Press(w, kPicFullBleed1); }, 0x1, true, 0, 0x1},
      {"the mode 1 button", 0, [](World& w) { Press(w, kFullBleed2Partner); }, 0x1 | (1 << 1), true, 1, 0x1 | (1 << 1)},
      {"the mode 2 picture", 0, [](World& w) { Press(w, kPicFullBleed3); }, 0x1 | (2 << 1), true, 2, 0x1 | (2 << 1)},
      {"the off button keeps the mode", 0x1 | (2 << 1), [](World& w) { Press(w, kFullBleedOffPartner); },
       2 << 1, true, 2, 2 << 1},
      {"the check box switches it on with the mode shown", 0, [](World& w) { Press(w, kFullBleedCheck); }, 0x1,
       true, 0, 0x1},
      {"the check box switches it off; the page's mode goes back to 0", 0x1 | (1 << 1),
       [](World& w) { Press(w, kFullBleedCheck); }, 1 << 1, true, 0, 0},
      {"a mode chosen in the list", 0x1,
       [](World& w) { ASSERT_TRUE(zv::ui::SelectListItem(w.Item(kFullBleedModeList), 2)); }, 0x1 | (2 << 1), true,
       2, 0x1 | (2 << 1)},
      {"a stored mode of 3 shows the first entry and stays", 0x1 | (3 << 1), [](World&) {}, 0x1 | (3 << 1), false,
       0, 0x1 | (3 << 1)},
      {"the list's end of choice alone stores the mode, not the Default button", 0x1,
       [](World& w) {
         // CB_SETCURSEL sends no notification to the parent, so the end of choice is sent by hand
         // and no selection change comes with it. This separates the two: the mode is stored, but
         // the Default button stays disabled.
         SendMessageW(w.Item(kFullBleedModeList), CB_SETCURSEL, 1, 0);
         SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kFullBleedModeList, CBN_SELENDOK),
                      reinterpret_cast<LPARAM>(w.Item(kFullBleedModeList)));
       },
       0x1 | (1 << 1), false, 1, 0x1 | (1 << 1)},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.Main()->wFullBleed = c.before;
    ASSERT_TRUE(OpenWithFullBleed(w)) << c.what;
    // The Default button has to start disabled, otherwise the check after the command would prove
    // nothing.
    ASSERT_FALSE(w.tab->DefaultsEnabled()) << c.what;
    c.act(w);
    zv::ui::PumpUntilIdle();
    // The mask 0x1F keeps the on bit and the four bits above it; the rest of the word isn't
    // compared.
    EXPECT_EQ(w.Main()->wFullBleed & 0x1F, c.after) << c.what;
    EXPECT_EQ(w.Checked(kFullBleedCheck), (c.after & 1) != 0) << c.what;
    EXPECT_EQ(w.Enabled(kFullBleedModeList), (c.after & 1) != 0) << c.what;
    EXPECT_EQ(w.tab->DefaultsEnabled(), c.defaultsEnabled) << c.what;
    EXPECT_EQ(SendMessageW(w.Item(kFullBleedModeList), CB_GETCURSEL, 0, 0), c.listSelection) << c.what;
    // Leaving the page writes the page's state back unchanged.
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Main()->wFullBleed & 0x1F, c.afterLeaving) << c.what;
  }
}

// The fields are filled beforehand with values that the reset has to change, often with extra bits
// next to them that it has to leave alone. The expected values therefore show both what is cleared
// and what survives.
TEST(LayoutFullBleed, SwitchingOnResetsTheLayoutAndFinishing) {
  struct Case {
    const char* what;
    bool specialMedia;  // header word 210 bit 27 with PDL class 0
    BYTE pdl;
    DWORD coverMedia, insertMedia;
  };
  // The media defaults change just when the header bit and PDL class 0 come together. The third
  // case has the bit but class 5, and gets the same 0x3 and 0x6 as a plain model.
  const Case cases[] = {{"plain media defaults", false, 0, 0x3, 0x6},
                        {"special media defaults", true, 0, 0x245, 0x48A},
                        {"special media bit, PDL class 5", true, 5, 0x3, 0x6}};
  for (const Case& c : cases) {
    World w;
    // The four bytes at offset 210 end before those at 214, so this doesn't disturb the full-bleed
    // bit set on opening.
    w.pd.SetHeaderBit(210, 27, c.specialMedia);
    w.pd.setup.bPdlId = c.pdl;
    PDMAIN& m = *w.pd.Main();
    m.Binding.dGutter = 0.3;
    m.Binding.dGutterY = 0.25;
    m.dwFlags |= 1u << 17;
    m.Staple.wStaple = 0x0305;
    m.Punch.wPunch = 0xC007;
    m.wFeedingEdge = 0xF3FF;
    m.wFeedingEdge2 = 0x00F5;
    m.Cover.dwFlags = 0x1F;
    m.Cover.dwPrintSides = 0xFF;
    m.Cover.wSource = 0x11;
    m.Insert.dwFlags = 0xF;
    m.Interleave.dwFlags = 0x7;
    m.TabPrintSettings.bTabInsert = 1;
    m.ChapterInsert.dwFlags = 3;
    m.Fold.dwFold = 0x0001FFFF;
    m.dwFold2 = 0xF;
    m.BackCover.wMediaType = 0x0010;
    m.BackCover.wSource = 0x0022;
    m.wStapleCount = 0x1234;
    m.Nup.wSpacing = 0;
    m.Nup.wOrder = 5;
    ASSERT_TRUE(OpenWithFullBleed(w)) << c.what;
    Press(w, kFullBleedCheck);
    // This refers to the settings block itself and is no copy. The checks after the second press
    // read the new values through it.
    const PDMAIN& a = *w.Main();
    EXPECT_EQ(a.wFullBleed & 1, 1) << c.what;
    // The layout.
    EXPECT_EQ(a.Nup.wPagesPerSheet, 1) << c.what;
    EXPECT_EQ(a.Nup.wOrder, 12) << c.what;
    EXPECT_EQ(a.Nup.wSpacing, 30) << c.what;
    EXPECT_EQ(a.Nup.dwFlags & 0xF, 0u) << c.what;
    EXPECT_EQ(double(a.Binding.dGutter), 0.0) << c.what;
    EXPECT_EQ(double(a.Binding.dGutterY), 0.0) << c.what;
    EXPECT_EQ(a.dwFlags & (1u << 17), 0u) << c.what;
    EXPECT_EQ(a.dwPrintSize & (1u << 31), 0u) << c.what << ": output size no longer marked equal";
    EXPECT_EQ(a.Scale.wScalePercent, 100) << c.what;
    EXPECT_EQ(a.Booklet.wFlags & 1, 0) << c.what;
    ASSERT_NE(w.pd.Poster(), nullptr) << c.what;
    EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling) << c.what;
    EXPECT_FALSE(w.Enabled(kNupCheck)) << c.what;
    EXPECT_FALSE(w.Enabled(kScaleEdit)) << c.what;
    EXPECT_FALSE(w.Enabled(kPosterCheck)) << c.what;
    EXPECT_FALSE(w.Enabled(kGutterButton)) << c.what;
    // The finishing: staple position 2 with no staple, punch code 2.
    EXPECT_EQ(a.Staple.wStaple, 0x0002) << c.what;
    EXPECT_EQ(a.wStapleCount, 0x1200) << c.what;
    EXPECT_EQ(a.Punch.wPunch, 0x0002) << c.what;
    EXPECT_EQ(a.wFeedingEdge, 0x0400) << c.what;
    // The low four bits change from 5 to A, and the F above them stays.
    EXPECT_EQ(a.wFeedingEdge2, 0x00FA) << c.what;
    // Partial resets: 0x1F becomes 0x10 as the low four bits go and bit 4 stays. In the same way
    // the print sides go from 0xFF to 0x80, and the insert flags from 0xF to 0x8.
    EXPECT_EQ(a.Cover.dwFlags, 0x10u) << c.what;
    EXPECT_EQ(a.Cover.dwPrintSides, 0x80u) << c.what;
    EXPECT_EQ(a.Cover.wMediaType, c.coverMedia) << c.what;
    EXPECT_EQ(a.Cover.wSource, 0) << c.what << ": the 32-bit value covers the source word";
    EXPECT_EQ(a.BackCover.wMediaType, 0x0011) << c.what;
    EXPECT_EQ(a.BackCover.wSource, 0) << c.what;
    EXPECT_EQ(a.Insert.dwFlags, 0x8u) << c.what;
    EXPECT_EQ(a.Insert.wMediaType, c.insertMedia) << c.what;
    EXPECT_EQ(a.TabPrintSettings.bTabInsert, 0) << c.what;
    EXPECT_EQ(a.ChapterInsert.dwFlags, 2u) << c.what;
    EXPECT_EQ(a.Interleave.dwFlags, 0x4u) << c.what;
    EXPECT_EQ(a.Interleave.wMediaType, c.coverMedia) << c.what;
    // The upper word 0x0001 is kept, while the low word changes from 0xFFFF to 0x0104.
    EXPECT_EQ(a.Fold.dwFold, 0x00010104u) << c.what;
    EXPECT_EQ(a.dwFold2, 0x8u) << c.what;
    if (!c.specialMedia) w.Snapshot("full-bleed-on");

    // Off again: nothing comes back, the controls do, and the output size
    // equal to the print size is marked again.
    w.Main()->Paper.wDestPaperSizeIdx = w.Main()->Paper.wPaperSizeIdx;
    // The two paper indexes were made equal first, because the mark in bit 31 of the print size
    // returns when the output size is the print size.
    Press(w, kFullBleedCheck);
    EXPECT_EQ(a.wFullBleed & 1, 0) << c.what;
    EXPECT_EQ(double(a.Binding.dGutter), 0.0) << c.what;
    // The staple value before full bleed was 0x0305. It stays at the reset value, since switching
    // off doesn't restore what switching on took away.
    EXPECT_EQ(a.Staple.wStaple, 0x0002) << c.what;
    EXPECT_NE(a.dwPrintSize & (1u << 31), 0u) << c.what;
    EXPECT_TRUE(w.Enabled(kNupCheck)) << c.what;
    EXPECT_TRUE(w.Enabled(kScaleEdit)) << c.what;
    EXPECT_TRUE(w.Enabled(kPosterCheck)) << c.what;
  }
}

// Switching full bleed off has to ask the poster's own rules before the poster box is enabled
// again. Each case but the first has one reason against the poster that has nothing to do with
// full bleed.
TEST(LayoutFullBleed, SwitchingOffAsksThePosterRules) {
  struct Case {
    const char* what;
    std::function<void(World&)> setup;
    bool posterOffered;
  };
  const Case cases[] = {
      {"no rule against the poster", [](World&) {}, true},
      {"duplex forced by the print policy", [](World& w) { w.Main()->Vqpm.dwPolicyFlags |= 1u << 6; }, false},
      {"the duplex lock with duplex on",
       [](World& w) {
         w.pd.Locks() |= kAdminFlagDuplexLock | kAdminFlagIdtPassword;
         w.Main()->Duplex.wFlags |= 1;
       },
       false},
      {"no poster module", [](World& w) { w.pd.bPosterModule = false; }, false},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderBit(214, 15, true);
    w.pd.bPosterModule = true;
    w.pd.Main()->Scale.wScalePercent = 100;
    ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling)) << c.what;
    // Runs after the common setup and before Open, so a case can take back a part of it, as the
    // last one does with the poster module.
    c.setup(w);
    ASSERT_TRUE(w.Open()) << c.what;
    Press(w, kFullBleedCheck);
    // Full bleed disables the poster box in every case, so the result after the second press comes
    // from switching off.
    ASSERT_FALSE(w.Enabled(kPosterCheck)) << c.what;
    Press(w, kFullBleedCheck);
    EXPECT_EQ(w.Enabled(kPosterCheck), c.posterOffered) << c.what;
    EXPECT_EQ(w.tab->IsPosterLocked(), !c.posterOffered) << c.what;
  }
}

TEST(LayoutFullBleed, RestoringTheDefaultsPutsFullBleedBack) {
  World w;
  w.pd.SetHeaderBit(214, 15, true);
  w.pd.bPosterModule = true;
  w.pd.Main()->Scale.wScalePercent = 100;
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
  // The defaults: full bleed on with mode 1.
  {
    // The whole DEVMODE with its driver part is copied while the word is 3, then the word is set
    // back to 0. Defaults and settings so differ in full bleed alone.
    w.pd.Main()->wFullBleed = 1 | (1 << 1);
    const DEVMODEW* dm = w.pd.GetDevModeW();
    const BYTE* p = reinterpret_cast<const BYTE*>(dm);
    w.pd.defaultDevMode.assign(p, p + dm->dmSize + dm->dmDriverExtra);
    w.pd.Main()->wFullBleed = 0;
  }
  ASSERT_TRUE(w.Open());
  ASSERT_FALSE(w.Checked(kFullBleedCheck));
  ASSERT_TRUE(w.tab->LoadDefaultSettings());
  EXPECT_FALSE(w.tab->IsAtDefaults());
  // Restoring asks the user first, so the answer is queued before the call.
  zv::msgbox::ScriptAnswers({IDOK});
  w.tab->RestoreDefaults();
  EXPECT_EQ(w.Main()->wFullBleed & 0x1F, 1 | (1 << 1));
  EXPECT_TRUE(w.Checked(kFullBleedCheck));
  EXPECT_TRUE(w.Enabled(kFullBleedModeList));
  EXPECT_EQ(SendMessageW(w.Item(kFullBleedModeList), CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(w.Enabled(kPosterCheck)) << "full bleed excludes the poster";
  // With the defaults back in place there is nothing more to restore, so the button is disabled.
  EXPECT_FALSE(w.Enabled(kDefaultButton));
}

}  // namespace

namespace {

using layouttest::World;
using namespace layout;

// Every filling of the mode list (entering the page, the check box, a
// mode's picture) ends with the three modes once each, whatever the list
// held before, and the selection of the page's mode.
TEST(LayoutFullBleed, ModeListHoldsTheThreeModesAfterEveryFilling) {
  const std::vector<std::pair<std::string, LRESULT>> modes = {
      {"Trimmed at the paper edge", 0}, {"Enlarged slightly", 1}, {"Fitted to the paper edge", 2}};
  World w;
  w.pd.Main()->wFullBleed = 0x1 | (2 << 1);
  ASSERT_TRUE(OpenWithFullBleed(w));
  // The handle is taken once and used for all steps, so the list has to be refilled in place, not
  // made anew.
  HWND hList = w.Item(kFullBleedModeList);
  EXPECT_EQ(tabtest::ComboEntries(hList), modes);
  EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), 2);
  struct Step {
    const char* what;
    std::function<void(World&)> act;
    LRESULT selection;
  };
  // The steps share one world and run in this order, each starting from what the one before left.
  // The check box shows this: switching off sets the page's mode to 0, so switching on again
  // selects entry 0 and not the 2 from before.
  const Step steps[] = {
      {"entered again with mode 1",
       [](World& w) {
         // Leaving comes first because it writes the page's state into the settings. A word set
         // before it would be overwritten.
         ASSERT_TRUE(w.tab->DeActivate(0));
         w.Main()->wFullBleed = 0x1 | (1 << 1);
         ASSERT_TRUE(w.tab->Activate(0));
       },
       1},
      {"the list emptied, then the mode 2 picture",
       [](World& w) {
         SendMessageW(w.Item(kFullBleedModeList), CB_RESETCONTENT, 0, 0);
         Press(w, kPicFullBleed3);
       },
       2},
      {"an entry taken away, then entered again",
       [](World& w) {
         // Takes away the last entry, which is the selected one. Entering again has to bring it
         // back once, without doubling the two that are still there.
         SendMessageW(w.Item(kFullBleedModeList), CB_DELETESTRING, 2, 0);
         ASSERT_TRUE(w.tab->DeActivate(0));
         ASSERT_TRUE(w.tab->Activate(0));
       },
       2},
      {"the check box switches it off", [](World& w) { Press(w, kFullBleedCheck); }, 0},
      {"and on again", [](World& w) { Press(w, kFullBleedCheck); }, 0},
  };
  for (const Step& s : steps) {
    s.act(w);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(tabtest::ComboEntries(hList), modes) << s.what;
    EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), s.selection) << s.what;
  }
}

}  // namespace
