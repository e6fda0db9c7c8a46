// The Quick Print page's window procedures: the procedure table of the GUI
// description, the hand-cursor tests of the orientation, collate and colour
// tiles and of the lock button, the tool tips, the hover tracking, the
// painted flag, the Tab key on the template's buttons and the help of the
// staple and punch tiles.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "platform/commctrl_tooltip.h"
#include "platform/ui_calllog.h"
#include "qp_fixture.h"

namespace {

using qptest::World;

// n must lie between 0 and 31, since a larger shift of a 32-bit value is undefined. Bit(20) gives
// 0x100000.
DWORD Bit(int n) { return 1u << n; }

// A Quick Print tab whose tile-enabled flags and painted flag a test sets
// (the tile painters set them on the page).
class ProbeTab : public CControlSetQuickPrint {
 public:
  // The tile painters write the same flags, so a test has to call this after the page is open and
  // right before the message it checks, or a paint can overwrite the value.
  void SetTileEnabled(int n, bool on) { m_bTileEnabled[n] = on ? 1 : 0; }
  void ClearPainted() { m_bPainted = 0; }
};

// Matches the signature a TabFactories entry takes. The static_cast to ProbeTab in the tests below
// is valid because this factory made the tab.
CApiControlSet* MakeProbe(CMainControlSets*) { return new ProbeTab(); }

// Walks the table by position: entry i must carry name i and index i. The inner loop compares each
// procedure with the earlier ones, so all 276 pairs are checked once and two entries sharing a
// procedure fail.
TEST(QuickPrintProcedures, TheTableNamesTheTwentyFourProceduresInOrder) {
  const DynamicGUIProcedure* table = CControlSetQuickPrint::ProcedureTable();
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(std::u16string(table[i].szName), std::u16string(kDynamicGUIProcedureNames[i])) << i;
    EXPECT_EQ(table[i].nIndex, i);
    ASSERT_NE(table[i].pfnProc, nullptr);
    for (int j = 0; j < i; ++j) EXPECT_NE(table[i].pfnProc, table[j].pfnProc) << i << " " << j;
  }
  // The loop compares two tables with each other and would still pass if both were reordered
  // alike. The literal first and last names pin the order itself.
  EXPECT_EQ(std::u16string(table[0].szName), u"wndProcOrientation");
  EXPECT_EQ(std::u16string(table[23].szName), u"wndProcPunchTitle");
}

// WM_SETCURSOR on a tile, over the tile itself or over another window.
LRESULT SetCursorOn(World& w, INT id, bool bOverTile) {
  HWND h = w.Item(id);
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_NE(h, nullptr) << id;
  // The wParam of WM_SETCURSOR names the window under the cursor. Passing the page instead of the
  // tile makes the tile's procedure see the cursor elsewhere, without moving a real mouse. A
  // nonzero answer means the procedure set the cursor itself.
  return SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(bOverTile ? h : w.Page()), HTCLIENT);
}

TEST(QuickPrintProcedures, TheHandCursorShowsOverTilesThatTakeAClick) {
  struct Row {
    const char* name;
    INT tile;
    bool write;
    bool over;
    std::function<void(World&)> set;
    bool hand;
  };
  auto none = [](World&) {};
  const Row rows[] = {
      {"orientation", 1944, true, true, none, true},
      {"orientation, cursor elsewhere", 1944, true, false, none, false},
      {"orientation without write permission", 1944, false, true, none, false},
      {"collate", 1008, true, true, none, true},
      {"collate for PDL class 4", 1008, true, true, [](World& w) { w.pd.setup.bPdlId = 4; }, false},
      {"colour", 1986, true, true, none, true},
      {"colour forced black and white by policy", 1986, true, true,
       [](World& w) { w.Main()->Vqpm.dwPolicyFlags |= Bit(1); }, false},
      {"colour under the colour lock", 1986, true, true, [](World& w) { w.pd.Locks() |= Bit(7); }, false},
      {"colour mode locked, sheet state set", 1986, true, true,
       [](World& w) { w.pd.setup.sAdminFlags3.dwFlags |= Bit(0); }, true},
      {"colour without write permission", 1986, false, true, none, false},
  };
  // Each row gets a new World, so a lock or policy bit set by one row cannot reach the next.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    ASSERT_TRUE(w.Open());
    // The change is made after Open, so the procedure has to read the state when the message
    // arrives, not a copy taken while the page opened.
    r.set(w);
    w.pd.bWrite = r.write;
    EXPECT_EQ(SetCursorOn(w, r.tile, r.over) != 0, r.hand);
  }
}

// The lock button, shown (a locked tile shown and a stored password), takes
// the hand cursor as the orientation tile does: over itself and with write
// permission only.
TEST(QuickPrintProcedures, TheLockButtonTakesTheHandCursorOverItselfWithWritePermission) {
  struct Row {
    const char* name;
    bool write, over;
    bool hand;
  };
  const Row rows[] = {
      {"over the button", true, true, true},
      {"cursor elsewhere", true, false, false},
      {"without write permission", false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    std::vector<BYTE> field(32, 0);
    // The password field and the lock bits are stored before Open, so they are in place when the
    // page decides whether to show the button.
    ASSERT_TRUE(WriteStoredPassword(field.data(), 32, "secret"));
    w.pd.values["IDTPassword"] = field;
    w.pd.Locks() |= Bit(15) | Bit(20);
    ASSERT_TRUE(w.Open());
    // Without this check, the two rows that expect no hand could pass merely because the button is
    // hidden.
    ASSERT_TRUE(w.tab->IsLockShown());
    w.pd.bWrite = r.write;
    // The cursor outlives a row, so it starts as the arrow. Otherwise the hand left by the first
    // row would still be there when the next row expects none.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(SetCursorOn(w, kQpLockButton, r.over) != 0, r.hand);
    // System cursors loaded with a null instance are shared, so loading the same one again gives
    // the same handle and the handles can be compared.
    EXPECT_EQ(GetCursor() == LoadCursorW(nullptr, IDC_HAND), r.hand);
  }
}

TEST(QuickPrintProcedures, ColourModeLockedWithoutTheSheetStateRefusesTheHand) {
  World w;
  // The counterpart of the table row "colour mode locked, sheet state set": the same admin bit 0,
  // but with bPageMode 0 the answer turns from nonzero to 0.
  w.manager.bPageMode = 0;
  ASSERT_TRUE(w.Open());
  w.pd.setup.sAdminFlags3.dwFlags |= Bit(0);
  EXPECT_EQ(SetCursorOn(w, 1986, true), 0);
}

TEST(QuickPrintProcedures, ToolTipsTellTheTilesValue) {
  struct Row {
    const char* name;
    int tile;
    std::function<void(World&)> set;
    const char16_t* text;
  };
  const Row rows[] = {
      {"portrait", kQpOrientation, [](World& w) { w.Dev()->dmOrientation = 1; }, u"Orientation: Portrait"},
      {"landscape", kQpOrientation, [](World& w) { w.Dev()->dmOrientation = 2; }, u"Orientation: Landscape"},
      {"rotated landscape", kQpOrientation,
       [](World& w) {
         w.Dev()->dmOrientation = 2;
         // dmOrientation 2 alone reads Landscape. Bit 2 of dwFlags on top of it makes the text
         // Rotated Landscape.
         w.Main()->dwFlags |= Bit(2);
       },
       u"Orientation: Rotated Landscape"},
      {"collate on", kQpCollate, [](World& w) { w.Main()->dwFlags = (w.Main()->dwFlags | Bit(7)) & ~Bit(3); },
       u"Collate: On"},
      {"collate off", kQpCollate, [](World& w) { w.Main()->dwFlags &= ~(Bit(7) | Bit(3)); }, u"Collate: Off"},
      {"duplex long edge", kQpDuplex,
       [](World& w) {
         w.Main()->Duplex.wFlags |= Bit(0);
         w.Main()->Duplex.wDuplex = 2;
       },
       u"2-Sided Printing: Flip on Long Edge"},
      {"duplex short edge", kQpDuplex,
       [](World& w) {
         w.Main()->Duplex.wFlags |= Bit(0);
         w.Main()->Duplex.wDuplex = 3;
       },
       u"2-Sided Printing: Flip on Short Edge"},
      {"duplex off", kQpDuplex, [](World& w) { w.Main()->Duplex.wFlags &= ~(Bit(0) | Bit(1)); },
       u"2-Sided Printing: Off"},
      {"duplex unit not installed", kQpDuplex,
       [](World& w) {
         // The row clears three bits together, two in the model header and one in the option
         // flags. The text is then Not Installed, whatever the duplex setting holds.
         w.pd.SetHeaderBit(190, 16, false);
         w.pd.SetHeaderBit(198, 9, false);
         w.pd.setup.dwOptionFlags &= ~Bit(0);
       },
       u"Not Installed"},
      {"one page per sheet", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 1; }, u"Pages per Sheet Off"},
      {"four pages per sheet", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 4; }, u"Pages per Sheet 4"},
      {"toner save on", kQpLeanPrint, [](World& w) { w.Main()->dwFlags |= 2u << 20; }, u"Toner Save: On"},
      {"no stapling tray", kQpStaple, [](World&) {}, u"Not Installed"},
      {"no punching tray", kQpPunch, [](World&) {}, u"Not Installed"},
      {"black and white", kQpQuality, [](World& w) { w.Main()->Color.wColorMode = 2; }, u"Color &Mode:: Grayscale"},
      {"colour", kQpQuality, [](World& w) { w.Main()->Color.wColorMode = 0; }, u"Color &Mode:: &Color"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    ASSERT_TRUE(w.Open());
    r.set(w);
    // The comparison is exact, so the ampersands and the double colon in the colour rows belong to
    // the expected text.
    EXPECT_EQ(w.tab->TileToolTipText(r.tile), std::u16string(r.text));
  }
}

TEST(QuickPrintProcedures, TheMouseOverATileShowsItsToolTipEvenWithoutWritePermission) {
  World w;
  ASSERT_TRUE(w.Open());
  // Unlike the hand cursor and the hover highlight, the tool tip does not depend on write
  // permission.
  w.pd.bWrite = false;
  SendMessageW(w.Item(1944), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  HWND tip = w.tab->GetToolTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));
}

TEST(QuickPrintProcedures, HoverHighlightsOnlyEnabledTilesWithWritePermission) {
  struct Row {
    const char* name;
    bool write;
    bool enabled;
    bool hot;
  };
  const Row rows[] = {
      {"enabled tile", true, true, true},
      {"disabled tile", true, false, false},
      {"no write permission", false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Must be declared before the World, so that the factory is in place when Open creates the
    // tab. It is also destroyed after the World.
    tabtest::TabFactories factories{{kTabIdQuickPrint, &MakeProbe}};
    World w;
    ASSERT_TRUE(w.Open());
    auto* probe = static_cast<ProbeTab*>(w.tab);
    probe->SetTileEnabled(kQpOrientation, r.enabled);
    w.pd.bWrite = r.write;
    HWND tile = w.Item(1944);
    // The hit test is the message that marks the tile hot. SendMessageW returns after the
    // procedure has run, so the flag can be read at once.
    SendMessageW(tile, WM_NCHITTEST, 0, 0);
    EXPECT_EQ(w.tab->IsTileHot(0), r.hot);
    // Sent in the rows where the tile never became hot as well: leaving must end with the flag
    // clear either way.
    SendMessageW(tile, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(w.tab->IsTileHot(0));
  }
}

TEST(QuickPrintProcedures, ThePageTracksWhichRectangleTheMouseIsIn) {
  World w;
  ASSERT_TRUE(w.Open());
  const RECT r = w.tab->TileRect(1);
  // The middle of the rectangle: left 10 and right 50 would give x = 30, well away from the edges.
  const POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  SendMessageW(w.Page(), WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
  EXPECT_TRUE(w.tab->IsInside(1));
  EXPECT_FALSE(w.tab->IsInside(0));
  // The edge itself is not inside.
  SendMessageW(w.Page(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left, inside.y));
  // Just x changed, so this tests the left edge and also that the earlier inside state is dropped.
  // PtInRect counts the left edge as inside and would fail here.
  EXPECT_FALSE(w.tab->IsInside(1));
}

TEST(QuickPrintProcedures, PaintingTilesAndStatePicturesMarksThePagePaintedButNotTheFirstTitles) {
  struct Row {
    INT id;
    bool painted;
  };
  const Row rows[] = {{1944, true}, {50004, true}, {5235, false}, {5237, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    tabtest::TabFactories factories{{kTabIdQuickPrint, &MakeProbe}};
    World w;
    ASSERT_TRUE(w.Open());
    auto* probe = static_cast<ProbeTab*>(w.tab);
    // Opening the page may already have painted it, so the flag is cleared just before the one
    // control is redrawn.
    probe->ClearPainted();
    HWND h = w.Item(r.id);
    ASSERT_NE(h, nullptr);
    InvalidateRect(h, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT straight to this control. No messages are pumped here, so queued
    // paints of other controls cannot set the flag.
    UpdateWindow(h);
    EXPECT_EQ(w.tab->IsPainted(), r.painted);
  }
}

TEST(QuickPrintProcedures, EachButtonKeepsItsOwnFocusFlagForEnterAndTab) {
  World w;
  w.manager.bPageMode = 0;  // the customise button is shown
  ASSERT_TRUE(w.Open());
  HWND customise = w.Item(kQpCustomise);
  HWND lock = w.Item(kQpLockButton);
  ASSERT_NE(customise, nullptr);
  ASSERT_NE(lock, nullptr);
  // The button must answer exactly DLGC_WANTALLKEYS for Enter. Any other code, or extra bits,
  // counts as not wanting the key.
  auto wantsEnter = [](HWND h) { return SendMessageW(h, WM_GETDLGCODE, VK_RETURN, 0) == DLGC_WANTALLKEYS; };
  EXPECT_FALSE(wantsEnter(customise));
  SendMessageW(customise, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(wantsEnter(customise));
  EXPECT_FALSE(wantsEnter(lock));
  // The message is sent directly, so the real focus does not move and the customise button gets no
  // WM_KILLFOCUS. Both flags can therefore be set at once, which shows that they are separate.
  SendMessageW(lock, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(wantsEnter(lock));
  // Tab on the customise button is passed on as a new Tab press and ends
  // its own flag only.
  SendMessageW(customise, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_FALSE(wantsEnter(customise));
  EXPECT_TRUE(wantsEnter(lock));
  // Handles whatever the Tab press left in the queue while the World still exists.
  zv::ui::PumpUntilIdle();
}

// F1 on a tile: the staple and punch tiles answer with the page's help
// (context 11138) themselves; the other tiles leave the message to the
// window's own procedure, which hands it to the page: one help call either
// way.
TEST(QuickPrintProcedures, TheStapleAndPunchTilesAnswerHelpThemselves) {
  World w;
  ASSERT_TRUE(w.Open());
  char page[24];
  // The call log holds its arguments as text, so the page handle is formatted the same way. 24
  // characters hold 0x, sixteen digits and the terminator.
  std::snprintf(page, sizeof page, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(w.Page()));
  for (const auto& [id, answered] : {std::pair{1972, true}, std::pair{1973, true}, std::pair{1944, false},
                                     std::pair{1986, false}}) {
    SCOPED_TRACE(id);
    HWND h = w.Item(id);
    ASSERT_NE(h, nullptr);
    zv::ui::ClearCallLog();
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = id;
    info.hItemHandle = h;
    // The answer tells who handled the message: 1 from the tile itself, 0 when it was left to the
    // window's own procedure. The log below must hold one call in both cases.
    EXPECT_EQ(SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), answered ? 1 : 0);
    const std::vector<zv::ui::LoggedCall> log = zv::ui::ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "CallBigHelp");
    // rfind with position 0 is a prefix test. For the staple tile the text must start with the
    // page handle, then ", 11138, 1972, "; the closing comma keeps a longer id such as 19720 from
    // matching.
    EXPECT_EQ(log[0].args.rfind(std::string(page) + ", 11138, " + std::to_string(id) + ", ", 0), 0u) << log[0].args;
  }
}


// While the page is active the sheet's F1 and context help are the page's
// (help context 11138), each answered 1 with one help call.
TEST(QuickPrintProcedures, TheSheetsHelpIsThePages) {
  World w;
  ASSERT_TRUE(w.Open());
  char page[24];
  std::snprintf(page, sizeof page, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(w.Page()));
  zv::ui::ClearCallLog();
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = kQpProfileList;
  info.hItemHandle = w.Item(kQpProfileList);
  // The message goes to the sheet, not the page, yet the logged call must start with the page's
  // handle.
  EXPECT_EQ(SendMessageW(w.hSheet, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 1);
  std::vector<zv::ui::LoggedCall> log = zv::ui::ReadCallLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "CallBigHelp");
  EXPECT_EQ(log[0].args.rfind(std::string(page) + ", 11138, ", 0), 0u) << log[0].args;
  // Cleared again, so that the count of one below covers the context menu message alone.
  zv::ui::ClearCallLog();
  EXPECT_EQ(SendMessageW(w.hSheet, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.Item(kQpProfileList)), 0), 1);
  log = zv::ui::ReadCallLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "CallSmallHelp");
  EXPECT_NE(log[0].args.find(", 11138"), std::string::npos) << log[0].args;
}

}  // namespace
