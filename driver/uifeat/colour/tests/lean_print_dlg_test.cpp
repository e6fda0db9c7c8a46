// The toner-saving dialog as the Imaging page opens it (its custom entry):
// the several-level layout and the PDL classes that disable it, the colour
// device rules, the button check, the pictures, Cancel and the three
// LeanPrint fields OK writes.
#include "uifeat/lean_print_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "colour_dialog_fixture.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::leanprint;
using colourtest::Click;
using colourtest::Press;
using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ItemText;
using dlgtest::ModalScript;

// The first two bits belong to the flag word at +202, the third to the one at +210.
constexpr DWORD kSeveral = 1u << 22, kNoSeveralLayout = 1u << 15, kEveryMode = 1u << 25;

// The level a dialog starts from comes in through entry, apart from the level stored in PDMAIN, so
// tests that check what OK writes set both. The fields after entry are copied out in Run before
// the dialog object goes away.
struct Open {
  colourtest::Printer p;
  CustomQualityEntry entry;
  INT_PTR result = -2;
  WORD wTemplate = 0;
  UINT picture = 0;
  bool groupDisabled = false, severalLayout = false;
  BYTE level = 0;
  // colour device, colour UI type, the flag words at +202 and +210, colour
  // mode, PDL class
  void Model(bool colour, DWORD uiType, DWORD flags202, DWORD flags210, WORD colourMode, BYTE pdl) {
    p.Model(colour, uiType, false);
    // The two header words are set before Load; the colour mode and PDL class go straight into the
    // loaded records after it.
    p.Header(202, flags202);
    p.Header(210, flags210);
    p.Load();
    p.Main()->Color.wColorMode = colourMode;
    p.Setup().bPdlId = pdl;
  }
  void Run(const std::function<void(HWND)>& script) {
    LeanPrintDlg dlg(entry);
    ModalScript ms([&](HWND h) { script(h); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
    wTemplate = ms.Template();
    picture = dlg.PictureId();
    groupDisabled = dlg.GroupDisabled();
    severalLayout = dlg.SeveralLevelLayout();
    level = dlg.Level();
    EXPECT_TRUE(ms.Ran());
  }
};

bool Shown(HWND h, INT id) { return (GetWindowLongW(GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) != 0; }

TEST(TonerSavingDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&LeanPrintDlg::LoadResString), 2u);
}

// The arguments are colour printing, group disabled and level. A disabled group has one picture
// whatever the level. Otherwise levels 1 to 3 share the "on" picture, and 0 or an out-of-range 4
// gives the "off" one.
TEST(TonerSavingDialog, PictureTable) {
  EXPECT_EQ(PictureOf(true, true, 1), 50109u);
  EXPECT_EQ(PictureOf(true, false, 1), 50124u);
  EXPECT_EQ(PictureOf(true, false, 3), 50124u);
  EXPECT_EQ(PictureOf(true, false, 0), 50191u);
  EXPECT_EQ(PictureOf(true, false, 4), 50191u);
  EXPECT_EQ(PictureOf(false, true, 0), 50123u);
  EXPECT_EQ(PictureOf(false, false, 2), 50121u);
  EXPECT_EQ(PictureOf(false, false, 0), 50122u);
}

// When the level group is usable, and the picture each state shows.
TEST(TonerSavingDialog, GroupStateAndPictureByDeviceAndMode) {
  // With one level, a colour device in full colour disables the group unless kEveryMode is set;
  // with several levels the PDL class decides. The picture follows the colour mode, not the
  // device: a colour device in black and white at level 1 shows 50121, just like a monochrome one.
  // The first row traces as colour printing, disabled, level 1, so PictureOf(true, true, 1) =
  // 50109.
  struct Case {
    const char* what;
    bool colour;
    DWORD uiType, flags202, flags210;
    WORD colourMode;
    BYTE pdl, level;
    bool disabled, several;
    UINT picture;
  } cases[] = {
      {"colour, full colour, one level", true, 0, 0, 0, 0, 3, 1, true, false, 50109},
      {"colour, full colour, every colour mode allowed", true, 0, 0, kEveryMode, 0, 3, 1, false, false, 50124},
      {"colour, black and white, on", true, 0, 0, 0, 2, 3, 1, false, false, 50121},
      {"colour, black and white, off", true, 0, 0, 0, 2, 3, 0, false, false, 50122},
      {"colour, mode 3 with the grey option", true, 0, 0, 0, 3, 3, 0, false, false, 50191},
      {"colour UI type 4 in black and white", true, 4, 0, 0, 2, 3, 1, true, false, 50123},
      {"no colour", false, 0, 0, 0, 0, 3, 1, false, false, 50121},
      {"no colour, off", false, 0, 0, 0, 0, 3, 0, false, false, 50122},
      {"several levels, TPDL", true, 0, kSeveral, 0, 0, 3, 2, false, true, 50124},
      {"several levels, PDF", true, 0, kSeveral, 0, 0, 7, 3, false, true, 50124},
      {"several levels, XPS", false, 0, kSeveral, 0, 0, 11, 2, false, true, 50121},
      {"several levels, PCL XL", true, 0, kSeveral, 0, 0, 0, 2, true, true, 50109},
      {"several levels, PCL XL, black and white", true, 0, kSeveral, 0, 2, 0, 2, true, true, 50123},
      {"several levels but not their layout", true, 0, kSeveral | kNoSeveralLayout, 0, 0, 0, 1, false, false, 50124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open o;
    o.Model(c.colour, c.uiType, c.flags202, c.flags210, c.colourMode, c.pdl);
    if (c.colourMode == 3) o.p.Main()->Color.wFlags = 0x40;
    o.entry.bLeanPrintLevel = c.level;
    // Read inside the script, because the window no longer exists once Run returns.
    bool titleEnabled = false;
    o.Run([&](HWND h) {
      titleEnabled = Enabled(h, kTitle);
      EXPECT_EQ(Shown(h, 1706), c.several);
      EXPECT_EQ(Shown(h, 1700), !c.several);
      EXPECT_EQ(Shown(h, 1699), !c.several);
      if (!c.several) {
        // In the one-level layout the buttons for levels 2 and 3 must be disabled as well, not
        // merely out of sight.
        EXPECT_FALSE(Enabled(h, 1705));
        EXPECT_FALSE(Enabled(h, 1706));
      }
      Press(h, IDCANCEL);
    });
    EXPECT_EQ(o.groupDisabled, c.disabled);
    EXPECT_EQ(titleEnabled, !c.disabled);
    EXPECT_EQ(o.severalLayout, c.several);
    EXPECT_EQ(o.picture, c.picture);
    EXPECT_EQ(o.result, 0);
  }
}

// The several-level layout: 1706 takes the row of 1700, 1705 stays below
// it; levels 0 and 1 check neither; OK writes the level back unchanged and
// keeps the old one for the page.
TEST(TonerSavingDialog, SeveralLevelsWithLevelOne) {
  Open o;
  o.Model(true, 0, kSeveral, 0, 0, 3);
  // The level is kept twice in PDMAIN, in bits of dwFlags and in LeanPrint.bLevel, and both must
  // agree after OK. The restore level starts at 0 so that the 1 written by OK can be seen.
  SetLeanPrintLevel(*o.p.Main(), 1);
  o.p.Main()->LeanPrint.bLevel = 1;
  o.p.Main()->wLeanPrintRestoreLevel = 0;
  o.entry.bLeanPrintLevel = 1;
  o.Run([&](HWND h) {
    EXPECT_EQ(colourtest::ItemRect(h, 1706).top, colourtest::ItemRect(h, 1700).top);
    EXPECT_GT(colourtest::ItemRect(h, 1705).top, colourtest::ItemRect(h, 1706).top);
    // In this layout 1706 stands for level 2 and 1705 for level 3, so level 1 has no button to
    // check.
    EXPECT_FALSE(Checked(h, 1706));
    EXPECT_FALSE(Checked(h, 1705));
    EXPECT_TRUE(Enabled(h, 1706));
    EXPECT_EQ(ItemText(h, 1700), u"On");
    EXPECT_EQ(ItemText(h, 1699), u"Off");
    colourtest::Snapshot(h, "toner_saving_several_levels");
    Press(h, IDOK);
  });
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(GetLeanPrintLevel(*o.p.Main()), 1);
  EXPECT_EQ(o.p.Main()->LeanPrint.bLevel, 1);
  EXPECT_EQ(o.p.Main()->wLeanPrintRestoreLevel, 1);
}

// Clicks and OK: the three fields; the other bits of dwFlags stay.
TEST(TonerSavingDialog, OkWritesTheChosenLevel) {
  // OK saves the old level for restoring when it isn't 0: going from 2 to 3 stores 2, while going
  // from 0 to 2 leaves the 7 in place. A button of 0 means that the script clicks nothing. Level 5
  // has no button either, yet it must survive OK.
  struct Case {
    const char* what;
    DWORD flags202;
    BYTE before;
    INT button;
    BYTE after;
    WORD restore;  // 7: not written
  } cases[] = {
      {"on to off", 0, 1, 1699, 0, 1},
      {"off to on", 0, 0, 1700, 1, 7},
      {"level 2 to 3", kSeveral, 2, 1705, 3, 2},
      {"level 0 to 2", kSeveral, 0, 1706, 2, 7},
      {"level 5 kept without a click", 0, 5, 0, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open o;
    o.Model(false, 0, c.flags202, 0, 0, 3);
    PDMAIN* m = o.p.Main();
    // This has to come before SetLeanPrintLevel, which puts the level into the same word; the
    // other way round the assignment would wipe it. The pattern gives the remaining bits something
    // to lose.
    m->dwFlags = 0x0F0F0011u;
    SetLeanPrintLevel(*m, c.before);
    m->LeanPrint.bLevel = c.before;
    m->wLeanPrintRestoreLevel = 7;
    // Saved to show that the toner level leaves print quality and resolution alone.
    const DWORD quality = m->dwQualityMode, resolution = m->dwResolution;
    o.entry.bLeanPrintLevel = c.before;
    o.Run([&](HWND h) {
      if (c.before > 3) {
        for (INT id : kLevelButtons) EXPECT_FALSE(Checked(h, id));
      }
      if (c.button) {
        Click(h, c.button);
        EXPECT_TRUE(Checked(h, c.button));
      }
      if (c.button == 1699) colourtest::Snapshot(h, "toner_saving_one_level_off");
      Press(h, IDOK);
    });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(GetLeanPrintLevel(*m), c.after);
    // The level bits are masked out on both sides, since they may change; the rest of the word
    // must not.
    EXPECT_EQ(m->dwFlags & ~kPdMainLeanPrintMask, 0x0F0F0011u & ~kPdMainLeanPrintMask);
    EXPECT_EQ(m->LeanPrint.bLevel, c.after);
    EXPECT_EQ(m->wLeanPrintRestoreLevel, c.restore);
    EXPECT_EQ(m->dwQualityMode, quality);
    EXPECT_EQ(m->dwResolution, resolution);
  }
}

// Colour UI type 4 on a one-level model shows off whatever the level, and
// OK without a click writes the level back.
TEST(TonerSavingDialog, ColourUiType4ShowsOffAndKeepsTheLevel) {
  Open o;
  o.Model(true, 4, 0, kEveryMode, 0, 3);
  // The stored level is 1 while the buttons show off. If OK took the level from the checked
  // button, it would store 0 here.
  SetLeanPrintLevel(*o.p.Main(), 1);
  o.entry.bLeanPrintLevel = 1;
  o.Run([&](HWND h) {
    EXPECT_TRUE(Checked(h, 1699));
    EXPECT_FALSE(Checked(h, 1700));
    Press(h, IDOK);
  });
  EXPECT_EQ(GetLeanPrintLevel(*o.p.Main()), 1);
  EXPECT_EQ(o.p.Main()->LeanPrint.bLevel, 1);
}

TEST(TonerSavingDialog, CancelAfterClicksWritesNothing) {
  Open o;
  o.Model(false, 0, 0, 0, 0, 3);
  SetLeanPrintLevel(*o.p.Main(), 1);
  o.p.Main()->LeanPrint.bLevel = 1;
  o.p.Main()->wLeanPrintRestoreLevel = 0;
  o.entry.bLeanPrintLevel = 1;
  o.Run([&](HWND h) {
    Click(h, 1699);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(o.result, 0);
  // The click did change the dialog's own level to 0. The checks below show that this stayed in
  // the dialog and never reached PDMAIN.
  EXPECT_EQ(o.level, 0);
  EXPECT_EQ(GetLeanPrintLevel(*o.p.Main()), 1);
  EXPECT_EQ(o.p.Main()->LeanPrint.bLevel, 1);
  EXPECT_EQ(o.p.Main()->wLeanPrintRestoreLevel, 0);
}

// Each dialog object has its own window: a several-level dialog followed by
// a one-level one, and a dialog opened while another is open.
TEST(TonerSavingDialog, EachDialogKeepsItsOwnWindowAndMarks) {
  {
    Open o;
    o.Model(true, 0, kSeveral, 0, 0, 3);
    o.Run([&](HWND h) { Press(h, IDCANCEL); });
    EXPECT_TRUE(o.severalLayout);
  }
  // Outer and inner have their own printers and entries, so a level that ends up in the wrong
  // record shows in the final checks.
  Open outer;
  outer.Model(false, 0, 0, 0, 0, 3);
  outer.entry.bLeanPrintLevel = 0;
  Open inner;
  inner.Model(false, 0, kSeveral, 0, 0, 3);
  inner.entry.bLeanPrintLevel = 2;
  outer.Run([&](HWND h) {
    // The several-level dialog that ran before must not leave its layout behind for this one.
    EXPECT_FALSE(Enabled(h, 1705));
    EXPECT_FALSE(Enabled(h, 1706));
    // Runs a second modal dialog from inside the first one's script, so both windows exist at the
    // same time.
    inner.Run([&](HWND h2) {
      EXPECT_NE(h2, h);
      EXPECT_TRUE(Checked(h2, 1706));
      Click(h2, 1705);
      Press(h2, IDOK);
    });
    // The inner dialog has closed with level 3. The outer one must still show its own level 0 and
    // still take clicks.
    EXPECT_FALSE(Checked(h, 1700));
    Click(h, 1700);
    Press(h, IDOK);
  });
  EXPECT_FALSE(outer.severalLayout);
  EXPECT_EQ(outer.level, 1);
  EXPECT_EQ(inner.level, 3);
  EXPECT_EQ(GetLeanPrintLevel(*outer.p.Main()), 1);
  EXPECT_EQ(GetLeanPrintLevel(*inner.p.Main()), 3);
}

TEST(TonerSavingDialog, RightToLeftTemplate) {
  Open o;
  // 1 is the Windows primary language number for Arabic, which is written from right to left. The
  // second printer keeps its default language and gets the ordinary template.
  o.p.pd.wLanguage = 1;
  o.Model(false, 0, 0, 0, 0, 3);
  o.Run([&](HWND h) { Press(h, IDCANCEL); });
  EXPECT_EQ(o.wTemplate, kTemplateRtl);
  Open l;
  l.Model(false, 0, 0, 0, 0, 3);
  l.Run([&](HWND h) { Press(h, IDCANCEL); });
  EXPECT_EQ(l.wTemplate, kTemplate);
}

}  // namespace
