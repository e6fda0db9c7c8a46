// The Layout tab driven through the UI platform's test driver on the demo
// model: the object and its ids, the page's groups by model, modules and
// rights, the pictures by state and hover, pages per sheet, scaling, and
// entering, leaving and re-reading the DEVMODE.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/ui/dialog_helpers.h"
#include "layout_fixture.h"
#include "platform/commctrl_updown.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "uifeat/panel_dlg.h"
#include "vtable_slots.h"

namespace {

using layouttest::World;
using namespace layout;

// Reads the texts of a drop-down list in list order. CB_GETLBTEXT takes no buffer length, so the
// texts must be shorter than 256 characters. The buffer is zeroed for each item, so a failed read
// gives an empty text and not the one before it.
std::vector<std::string> ComboTexts(HWND hCombo) {
  std::vector<std::string> out;
  const LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR sz[256] = {};
    SendMessageW(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
    out.push_back(zv::Utf16ToUtf8(sz));
  }
  return out;
}

// The order's code sits in the high word of the item data, so a list can be checked by code,
// whatever language its texts are in.
std::vector<WORD> OrderCodes(HWND hCombo) {
  std::vector<WORD> out;
  const LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    out.push_back(HIWORD(static_cast<DWORD>(SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))));
  return out;
}


// Selects an item of a drop-down list as a user does: the selection, then
// the list's notification to the page.
void Choose(World& w, INT id, INT index) {
  SendMessageW(w.Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL sends no notification of its own, so without this message the page would not hear
  // of the new selection.
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w.Item(id)));
  zv::ui::PumpUntilIdle();
}

// Replaces the scaling text by typing into the focused, fully selected box.
void TypeScale(World& w, const std::u16string& text) {
  // Typed keys go to the window that has the focus, so the focus has to be set before the text is
  // typed.
  SetFocus(w.Item(kScaleEdit));
  SendMessageW(w.Item(kScaleEdit), EM_SETSEL, 0, -1);
  zv::ui::Type(text);
  zv::ui::PumpUntilIdle();
}

// Moving the focus to another control makes the scaling box lose it, which is when the text is
// brought into line with the stored scale: a typed 7 stays on view until here and then becomes
// 20%.
void LeaveScale(World& w) {
  SetFocus(w.Item(kNupCheck));
  zv::ui::PumpUntilIdle();
}

// ---- The object ------------------------------------------------------------------

TEST(LayoutTabObject, IdsChangeStateAndInterfaceEntries) {
  // Make creates the tab without a page, and Show builds the page. The expectations on either side
  // of Show hold the difference: before it there is no change to report and nothing to leave, and
  // after it the tab reports a change although no control was touched.
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_EQ(w.tab->GetTabId(), 6001u);
  EXPECT_EQ(w.tab->GetPrivateDataId(), 60001u);
  EXPECT_EQ(w.tab->GetPageOrder(), 1000);
  SIZE extent{};
  w.tab->GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 240);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_FALSE(w.tab->IsChanged()) << "before the page is built";
  EXPECT_FALSE(w.tab->DeActivate(0)) << "before the page is built";
  ASSERT_TRUE(w.tab->Show(w.hPage));
  EXPECT_TRUE(w.tab->IsChanged()) << "once the page is built, edited or not";
  EXPECT_TRUE(w.tab->CanApply());
  EXPECT_FALSE(w.tab->CheckControlAccess(w.Item(kNupCheck)));
  CTreeList* nodes = w.tab->GetSettingNodes();
  ASSERT_NE(nodes, nullptr);
  ASSERT_NE(nodes->GetHead(), nullptr);
  EXPECT_EQ(zv::Utf16ToUtf8(nodes->GetHead()->szName), "Layout") << "the branch under the tab's title";

  // The interface's operations keep their entries.
  using zv::test::ExpectConsecutiveSlots;
  // Virtual calls go by position in the table, so code built against this interface would reach
  // the wrong operation if one were inserted, removed or moved. The list names the operations in
  // their table order.
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiControlSet, GetVersion), ZV_SLOT_OF(CApiControlSet, GetPageOrder),
       ZV_SLOT_OF(CApiControlSet, GetTabId), ZV_SLOT_OF(CApiControlSet, GetPrivateDataId),
       ZV_SLOT_OF(CApiControlSet, GetTabName), ZV_SLOT_OF(CApiControlSet, GetSize),
       ZV_SLOT_OF(CApiControlSet, GetDefaultExtent), ZV_SLOT_OF(CApiControlSet, SetPosition),
       ZV_SLOT_OF(CApiControlSet, SetPageIndex), ZV_SLOT_OF(CApiControlSet, GetPageIndex),
       ZV_SLOT_OF(CApiControlSet, GetSubIndex), ZV_SLOT_OF(CApiControlSet, GetPageData),
       ZV_SLOT_OF(CApiControlSet, SetExpanded), ZV_SLOT_OF(CApiControlSet, IsEnabled),
       ZV_SLOT_OF(CApiControlSet, Show), ZV_SLOT_OF(CApiControlSet, Activate),
       ZV_SLOT_OF(CApiControlSet, DeActivate), ZV_SLOT_OF(CApiControlSet, IsChanged),
       ZV_SLOT_OF(CApiControlSet, CanApply), ZV_SLOT_OF(CApiControlSet, SetUIManager),
       ZV_SLOT_OF(CApiControlSet, GetUIManager), ZV_SLOT_OF(CApiControlSet, DevModeChanged),
       ZV_SLOT_OF(CApiControlSet, OnCollectionNotify), ZV_SLOT_OF(CApiControlSet, IsStackable),
       ZV_SLOT_OF(CApiControlSet, SetState), ZV_SLOT_OF(CApiControlSet, GetState),
       ZV_SLOT_OF(CApiControlSet, GetPluginData), ZV_SLOT_OF(CApiControlSet, SetPluginData),
       ZV_SLOT_OF(CApiControlSet, OnApply), ZV_SLOT_OF(CApiControlSet, CheckControlAccess),
       ZV_SLOT_OF(CApiControlSet, Lock), ZV_SLOT_OF(CApiControlSet, Unlock),
       ZV_SLOT_OF(CApiControlSet, GetSettingNodes)},
      2);
  // The tab's own answers sit in the same entries.
  EXPECT_EQ((ZV_SLOT_OF(CControlSetLayout2, Activate)).entry, (ZV_SLOT_OF(CApiControlSet, Activate)).entry);
  // An override shares the entry of the function it overrides. If its signature drifted away it
  // would get an entry of its own, and calls through the interface would pass the tab by.
  EXPECT_EQ((ZV_SLOT_OF(CControlSetLayout2, DevModeChanged)).entry,
            (ZV_SLOT_OF(CApiControlSet, DevModeChanged)).entry);
}

// A letter of 0 means no key. The lookup has to go by the whole language id, not by the primary
// language alone: 0x0C0C and 0x040C are both French, but the first has B and P for gutter and
// poster and the second M and R. A language that is not listed gets the English letters.
TEST(LayoutTabObject, HotKeyLettersByLanguage) {
  struct Case {
    const char* what;
    WORD wLang;
    UINT gutter, poster, defaults;
  };
  const Case cases[] = {
      {"Danish: no Default key", 0x0406, 'B', 'P', 0},  {"Lithuanian: no Default key", 0x0427, 'M', 'N', 0},
      {"French (Canada)", 0x0C0C, 'B', 'P', 'U'},       {"French (France)", 0x040C, 'M', 'R', 'U'},
      {"German", 0x0407, 'B', 'S', 'W'},                {"English", 0x0409, 'U', 'O', 'R'},
      {"an unlisted language", 0x0436, 'U', 'O', 'R'},
  };
  for (const Case& c : cases) {
    const HotKeyLetters k = HotKeysForLanguage(c.wLang);
    EXPECT_EQ(k.chGutter, c.gutter) << c.what;
    EXPECT_EQ(k.chPoster, c.poster) << c.what;
    EXPECT_EQ(k.chDefaults, c.defaults) << c.what;
  }
}

TEST(LayoutTabObject, HotKeyReachesOnlyAnEnabledVisibleButton) {
  // WM_HOTKEY is sent directly and the WM_COMMAND messages at the page are counted. In Danish B is
  // the gutter button's letter, but that button is hidden here, and R is the English letter for
  // Default, which has no key in Danish. Neither may produce a command.
  World w;
  w.pd.wLanguage = 0x0406;  // Danish: no letter for the Default button
  w.pd.SetHeaderBit(210, 17, true);  // no gutters: the gutter button is hidden
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->HotKeyDefaults(), 0u);
  EXPECT_EQ(w.tab->HotKeyGutter(), static_cast<UINT>('B'));
  // The hidden gutter button gets no key; the Default button has no key.
  zv::ui::MessageSpy spy(w.Page());
  // WM_HOTKEY carries the modifiers in the low word of lParam and the key in the high word.
  SendMessageW(w.Page(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'B'));
  SendMessageW(w.Page(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'R'));
  int commands = 0;
  for (const zv::ui::SpiedMessage& m : spy.Take())
    if (m.msg == WM_COMMAND) ++commands;
  EXPECT_EQ(commands, 0);
}

TEST(LayoutTabObject, AltWithTheDefaultLetterPressesTheEnabledDefaultButton) {
  World w;  // English: Alt+R for the Default button
  ASSERT_TRUE(w.Open());
  zv::ui::Click(w.Item(kNupCheck));  // a change enables the Default button
  zv::ui::PumpUntilIdle();
  ASSERT_TRUE(w.Enabled(kDefaultButton));
  zv::ui::MessageSpy spy(w.Page());
  zv::ui::Press('R', zv::ui::kAlt);
  zv::ui::PumpUntilIdle();
  int defaults = 0;
  for (const zv::ui::SpiedMessage& m : spy.Take())
    if (m.msg == WM_COMMAND && LOWORD(m.wParam) == kDefaultButton) ++defaults;
  EXPECT_EQ(defaults, 1);
  // Left, the page takes no keys.
  ASSERT_TRUE(w.tab->DeActivate(0));
  zv::ui::Press('R', zv::ui::kAlt);
  zv::ui::PumpUntilIdle();
  defaults = 0;
  // This count relies on Take having handed over the first press already; a message reported twice
  // would look like a key that still works.
  for (const zv::ui::SpiedMessage& m : spy.Take())
    if (m.msg == WM_COMMAND && LOWORD(m.wParam) == kDefaultButton) ++defaults;
  EXPECT_EQ(defaults, 0);
}

// The result of OnSheetCommand says whether the command was used up. A command without a window is
// left to the sheet, the panel button's is used up and flips the panel, and the About button's is
// passed on here because the page can be left.
TEST(LayoutTabObject, PanelButtonAndAboutButtonOnTheSheet) {
  World w;
  ASSERT_TRUE(w.Open());
  CPanelDlg* panel = w.tab->Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsCreated());
  EXPECT_TRUE(w.tab->PanelToggle()) << "the page shows the panel the first time";
  EXPECT_TRUE(panel->IsShown());
  // Commands without a window are the sheet's (OK and Cancel from the
  // keyboard): they reach the sheet's own procedure.
  EXPECT_FALSE(w.tab->OnSheetCommand(w.hSheet, IDCANCEL, 0));
  EXPECT_TRUE(w.tab->PanelToggle()) << "the panel stays";
  // The panel button hides and shows the panel.
  HWND hButton = layouttest::MakeWindow(u"ZvLayoutPanelButton", w.hSheet, WS_CHILD | WS_VISIBLE, 0, 900, 40, 20);
  w.manager.hPanelButton = hButton;
  // wParam is 0, so the button is recognised by its window, which the manager was given above.
  EXPECT_TRUE(w.tab->OnSheetCommand(w.hSheet, 0, reinterpret_cast<LPARAM>(hButton)));
  EXPECT_FALSE(w.tab->PanelToggle());
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(w.tab->OnSheetCommand(w.hSheet, 0, reinterpret_cast<LPARAM>(hButton)));
  EXPECT_TRUE(w.tab->PanelToggle());
  EXPECT_TRUE(panel->IsShown());
  // The About button: consumed only when the page cannot be left.
  HWND hAbout = layouttest::MakeWindow(u"ZvLayoutAbout", w.hSheet, WS_CHILD | WS_VISIBLE, 50, 900, 40, 20);
  w.manager.hAbout = hAbout;
  EXPECT_FALSE(w.tab->OnSheetCommand(w.hSheet, 0, reinterpret_cast<LPARAM>(hAbout)));
  // Any other window is the sheet's.
  EXPECT_FALSE(w.tab->OnSheetCommand(w.hSheet, 0, reinterpret_cast<LPARAM>(w.hPage)));
}

TEST(LayoutTabObject, SheetProcedureIsInstalledWhileActive) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)),
            &CControlSetLayout2::MyPropSheetProc_Layout);
  // A window procedure is a plain function without an object, so the tab's address travels as a
  // property of the sheet. The cast picks the base type for the comparison, as the address of a
  // base can differ from the address of the whole object.
  EXPECT_EQ(GetPropA(w.hSheet, "Tab_Hwnd"), static_cast<CAPIMainControlSet*>(w.tab));
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)),
            &CControlSetLayout2::MyPropSheetProc_Layout);
  EXPECT_EQ(w.tab->SheetProc(), nullptr);
  // Entering twice installs once: leaving puts the sheet's own back.
  ASSERT_TRUE(w.tab->Activate(0));
  // If the second entry took the procedure it finds for the sheet's own, it would save the tab's
  // procedure, and leaving would put that one back. The sheet would stay hooked, which the last
  // check rules out by expecting DefWindowProcW.
  ASSERT_TRUE(w.tab->Activate(0));
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)), DefWindowProcW);
}

TEST(LayoutTabObject, ATabDeletedWhileActiveLeavesTheSheetItsOwnProcedure) {
  World w;
  ASSERT_TRUE(w.Open());
  ASSERT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)),
            &CControlSetLayout2::MyPropSheetProc_Layout);
  w.sets.reset();  // the collection deletes its tabs; the sheet stays
  // The tab went with its collection, so the pointer is cleared and nothing can reach the deleted
  // object through it.
  w.tab = nullptr;
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC)), DefWindowProcW);
  EXPECT_EQ(GetPropA(w.hSheet, "Tab_Hwnd"), nullptr);
  SendMessageW(w.hSheet, WM_MOVE, 0, 0);  // reaches the sheet's own procedure
}

TEST(LayoutTabObject, PaperSizeLookups) {
  World w;
  ASSERT_TRUE(w.Open());
  // The demo model's list: where is A3 (paper code 8)?
  INT a3 = -1;
  const INT n = w.pd.GetMDRecordCount(3);
  for (INT i = 0; i < n && a3 < 0; ++i)
    if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == 8) a3 = i;
  // Index 0 will not do: the output size is set to 0 on the next line, and the lookup has to move
  // it to a different value for the test to see it.
  ASSERT_GT(a3, 0) << "the demo model is an A3 machine";
  w.Main()->Paper.wDestPaperSizeIdx = 0;
  // SelectA3PaperSize returns the index and also stores it as the output size; FindA3PaperIndex
  // has to arrive at the same index.
  EXPECT_EQ(w.tab->SelectA3PaperSize(&w.pd), a3);
  EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, a3);
  EXPECT_EQ(w.tab->FindA3PaperIndex(), a3);
  // A4 document with the model's two-sheet poster bit.
  INT a4 = -1;
  for (INT i = 0; i < n && a4 < 0; ++i)
    if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == 9) a4 = i;
  ASSERT_GE(a4, 0);
  w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(a4);
  // The answer needs two things, the model's bit and an A4 document. The bit is tried off and then
  // on with A4, and the document changes to A3 while the bit is still on.
  w.pd.SetHeaderBit(194, 19, false);
  EXPECT_FALSE(w.tab->IsA4WithA3Poster());
  w.pd.SetHeaderBit(194, 19, true);
  EXPECT_TRUE(w.tab->IsA4WithA3Poster());
  w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(a3);
  EXPECT_FALSE(w.tab->IsA4WithA3Poster()) << "an A3 document";
}

TEST(LayoutTabObject, TemplateByLanguageAndSystem) {
  struct Case {
    BYTE lang;
    bool vista, win10;
    UINT expected;
  };
  // The two system flags matter for some languages and not for others. For 18 and 193 win10
  // overrules vista: both set give 11719, vista alone gives 11724 and 11721. For 7 and 9 vista
  // chooses between 11720 and 11719, and 1, 13 and 41 get 11754 in the combinations listed.
  const Case cases[] = {{1, true, true, 11754},    {13, false, false, 11754}, {41, true, false, 11754},
                        {9, true, false, 11720},   {9, false, false, 11719},  {17, true, true, 11723},
                        {18, true, true, 11719},   {18, true, false, 11724},  {192, true, true, 11722},
                        {193, true, true, 11719},  {193, true, false, 11721}, {7, true, false, 11720},
                        {7, false, false, 11719}};
  // The language is a BYTE, which a stream would print as a character, hence the cast to int in
  // the message.
  for (const Case& c : cases)
    EXPECT_EQ(LayoutTemplateFor(c.lang, c.vista, c.win10), c.expected) << int(c.lang) << c.vista << c.win10;
}

// ---- Page creation and initialisation --------------------------------------------------

TEST(LayoutPageInit, GroupsByModelModulesAndRights) {
  {
    World w;
    w.pd.bPosterModule = true;
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Visible(kPosterGroup));
    EXPECT_TRUE(w.Visible(kPosterCheck));
    w.Snapshot("page-poster-module");
  }
  {
    // Without the poster module the booklet group takes the poster group's
    // place and the full-bleed group the booklet group's.
    World w;
    ASSERT_TRUE(w.Make());
    // The rectangles have to be read before the groups move. Asking for the size builds the page
    // and Show then shifts the groups, so reading them after Show would compare the new places
    // with themselves.
    w.tab->SetState(1);
    SIZE sz{};
    w.tab->GetSize(&sz);  // the page exists, not moved yet
    const RECT poster = w.ItemRect(kPosterGroup), booklet = w.ItemRect(kBookletGroup);
    ASSERT_TRUE(w.tab->Show(w.hPage));
    EXPECT_FALSE(w.Visible(kPosterGroup));
    EXPECT_FALSE(w.Visible(kPosterSettings));
    EXPECT_FALSE(w.Visible(kPicPoster));
    EXPECT_EQ(w.ItemRect(kBookletGroup).top, poster.top);
    EXPECT_EQ(w.ItemRect(kBookletGroup).left, poster.left);
    EXPECT_EQ(w.ItemRect(kFullBleedGroup).top, booklet.top);
    w.tab->Activate(0);
    w.Snapshot("page-no-poster-module");
  }
}

TEST(LayoutPageInit, BookletNeverOfferedHidesTheGroupAndSwitchesBookletOff) {
  World w;
  w.pd.SetHeaderBit(198, 9, true);
  // Booklet goes in switched on, so that the page has something to switch off. Hiding the controls
  // alone would leave a booklet on that the user has no control to remove.
  w.pd.Main()->Booklet.wFlags |= 1;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Main()->Booklet.wFlags & 1, 0);
  for (INT id : {kBookletGroup, kBookletCheck, kBookletSettings, kPicBookletOff, kPicBindLeft, kPicBindRight})
    EXPECT_FALSE(w.Visible(id)) << id;
  EXPECT_TRUE(w.Drawn(kPicBookletOff).empty()) << "a model without booklets draws no booklet picture";
}

TEST(LayoutPageInit, MeasurementUnitFromTheUsersChoice) {
  struct Case {
    const char* what;
    bool client;
    bool has;
    DWORD value;
    DWORD cb;
    WORD lang, clientLang;
    SHORT before, expected;
  };
  // Unit 0 is inches and 2 millimetres. Wherever the unit should change, `before` holds the other
  // one, so a page that did nothing would fail. In the server row English by itself would give 0,
  // but the stored choice leaves the 2 alone; on a client the stored choice does not count and the
  // language decides.
  const Case cases[] = {
      {"no choice, English: inches", false, false, 0, 4, 0x0409, 0x0409, 2, 0},
      {"no choice, German: millimetres", false, false, 0, 4, 0x0407, 0x0407, 0, 2},
      {"chosen on the server: unchanged", false, true, 1, 4, 0x0409, 0x0409, 2, 2},
      {"chosen on a client, English", true, true, 1, 4, 0x0409, 0x0409, 2, 0},
      {"chosen on a client, French", true, true, 1, 4, 0x040C, 0x040C, 0, 2},
      {"a value of another size is no choice", false, true, 1, 2, 0x0409, 0x0409, 2, 0},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.bClient = c.client;
    w.pd.bHasUserSet = c.has;
    w.pd.dwUserSet = c.value;
    w.pd.cbUserSet = c.cb;
    w.pd.wLanguage = c.lang;
    w.pd.setup.sUnits = c.before;
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.pd.setup.sUnits, c.expected) << c.what;
  }
}

TEST(LayoutPageInit, PagesPerSheetLockAndNoWritePermission) {
  {
    World w;
    w.pd.Locks() |= kAdminFlagNupLock;
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Enabled(kNupCheck)) << "locked even with pages per sheet off";
    EXPECT_TRUE(w.tab->IsNupLockedFlag());
    EXPECT_EQ(w.Drawn(kPicNup).back(), 50734u) << "locked, not selected";
    w.Snapshot("page-nup-locked");
  }
  {
    World w;
    w.pd.bWrite = false;
    w.manager.bPageMode = 0;
    ASSERT_TRUE(w.Open());
    // Without write permission these controls are all disabled; the Default button is expected to
    // be hidden as well, which the check after the loop covers.
    for (INT id : {kNupCheck, kNupCount, kScaleEdit, kScaleSpin, kPosterCheck, kBookletCheck, kGutterButton,
                   kDefaultButton})
      EXPECT_FALSE(w.Enabled(id)) << id;
    EXPECT_TRUE(w.tab->IsScaleLocked());
    EXPECT_FALSE(w.Visible(kDefaultButton)) << "page state 0: no Default button";
    w.Snapshot("page-read-only");
  }
}

// ---- Pictures -----------------------------------------------------------------------------

TEST(LayoutPictures, PictureByStateAndHover) {
  struct Case {
    const char* what;
    WORD nup;
    bool hover;
    UINT expected;
  };
  const Case cases[] = {
      {"off, away", 1, false, 50768},
      {"off, hot", 1, true, 50767},
      {"on, away", 4, false, 50766},
      {"on, hot", 4, true, 50765},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.Main()->Nup.wPagesPerSheet = c.nup;
    ASSERT_TRUE(w.Open()) << c.what;
    const RECT r = w.ItemRect(kPicNup);
    // The row places the pointer itself, at the centre of the picture or near the corner of the
    // page, so the result does not rest on where the pointer was before.
    if (c.hover) zv::ui::Hover(w.Item(kPicNup), POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
    else zv::ui::Hover(w.Page(), POINT{2, 2});
    // The log is cleared after the pointer has moved and the whole page is then repainted, so the
    // entry read below shows the final state and not an earlier drawing.
    zv::ui::ClearPictureDrawLog();
    InvalidateRect(w.Page(), nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    const std::vector<UINT> drawn = w.Drawn(kPicNup);
    ASSERT_FALSE(drawn.empty()) << c.what;
    EXPECT_EQ(drawn.back(), c.expected) << c.what;
    EXPECT_EQ(w.Checked(kNupPartner), c.nup > 1) << c.what;
    if (c.hover && c.nup > 1) {
      EXPECT_EQ(zv::ui::Focus(), w.Item(kNupPartner)) << c.what;
    }
    w.Snapshot(std::string("picture-nup-") + (c.nup > 1 ? "on" : "off") + (c.hover ? "-hot" : ""));
  }
}

TEST(LayoutPictures, ScalingAndBookletPicturesFollowTheirLocks) {
  World w;
  w.pd.SetHeaderBit(198, 7, true);  // booklets offered
  ASSERT_TRUE(w.Open());
  // Pages per sheet off: scaling usable.
  EXPECT_EQ(w.Drawn(kPicScale).back(), 50696u);
  // Booklet editing is not offered on the page: its pictures are locked.
  EXPECT_EQ(w.Drawn(kPicBookletOff).back(), 50559u) << "locked, booklet off selected";
  EXPECT_EQ(w.Drawn(kPicBindLeft).back(), 50552u);
  zv::ui::ClearPictureDrawLog();
  zv::ui::Click(w.Item(kNupCheck));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.Drawn(kPicScale).back(), 50695u) << "pages per sheet locks the scaling";
}

// wFullBleed has the on-bit in bit 0 and the kind above it: 1 is kind 0, 3 is kind 1, 5 is kind 2,
// and 7 is kind 3, which has no button. For 7 the check marks must stay as they were, while the
// text becomes empty.
TEST(LayoutPictures, RefreshOfTheButtonGroups) {
  struct Case {
    WORD fullBleed;
    INT checked;  // -1: buttons unchanged
    std::string text;
  };
  const Case cases[] = {{0, kFullBleedOffPartner, "Off"},
                        {1, kFullBleed1Partner, "Trimmed at the paper edge"},
                        {1 | (1 << 1), kFullBleed2Partner, "Enlarged slightly"},
                        {1 | (2 << 1), kFullBleed3Partner, "Fitted to the paper edge"},
                        {1 | (3 << 1), -1, ""}};
  World w;
  w.pd.SetHeaderBit(214, 15, true);
  ASSERT_TRUE(w.Open());
  for (const Case& c : cases) {
    for (INT id : {5280, 5281, 5282, 5283}) CheckDlgButton(w.Page(), id, BST_UNCHECKED);
    // One mark is set by hand before each update, so that the row without a matching button can
    // show that the marks were left alone.
    CheckDlgButton(w.Page(), 5283, BST_CHECKED);
    w.Main()->wFullBleed = c.fullBleed;
    w.tab->UpdateFullBleedButtons();
    for (INT id : {5280, 5281, 5282, 5283})
      EXPECT_EQ(w.Checked(id), c.checked < 0 ? id == 5283 : id == c.checked) << c.fullBleed << " " << id;
    EXPECT_EQ(w.Text(kFullBleedText), c.text) << c.fullBleed;
  }
}

// ---- Pages per sheet ---------------------------------------------------------------------

TEST(LayoutNup, PageOrderListsByCountAndOrientation) {
  struct Case {
    const char* what;
    WORD nup;
    SHORT orientation;
    std::vector<WORD> codes;
  };
  // Order 12 comes first in each row. Two pages add two orders that depend on the orientation,
  // four pages add 4 to 11, and with pages per sheet off 12 is the sole entry.
  const Case cases[] = {
      {"2 pages, portrait", 2, 1, {12, 0, 1}},
      {"2 pages, landscape", 2, 2, {12, 2, 3}},
      {"4 pages", 4, 1, {12, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"off", 1, 1, {12}},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.Main()->Nup.wPagesPerSheet = c.nup;
    reinterpret_cast<DEVMODEW*>(w.pd.GetDevModeW())->dmOrientation = c.orientation;
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(OrderCodes(w.Item(kPageOrderList)), c.codes) << c.what;
  }
  World w;
  w.pd.Main()->Nup.wPagesPerSheet = 2;
  ASSERT_TRUE(w.Open());
  // The codes alone would not show two names that were swapped, so the texts are checked as well.
  const std::vector<std::string> texts = ComboTexts(w.Item(kPageOrderList));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], "Left to Right");
  EXPECT_EQ(texts[2], "Right to Left");
}

// Entering the page again fills the page-order list for the DEVMODE it
// finds, whatever the list held before: the orders offered once each and
// the DEVMODE's order selected.
TEST(LayoutNup, PageOrderListFilledAgainOnEntering) {
  World w;
  w.pd.Main()->Nup.wPagesPerSheet = 2;
  w.pd.Main()->Nup.wOrder = 1;
  ASSERT_TRUE(w.Open());
  HWND hList = w.Item(kPageOrderList);
  ASSERT_EQ(OrderCodes(hList), (std::vector<WORD>{12, 0, 1}));
  EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), 2);
  struct Step {
    const char* what;
    std::function<void(World&)> before;  // while the page is left
    std::vector<WORD> codes;
    LRESULT selection;
  };
  // The steps share one page, and the DEVMODE carries over from each to the next. That is why the
  // emptied list comes back as 12, 2, 3 with index 2 selected: landscape and order 3 are still in
  // force. In the last step order 5 follows 12 and 4, which again makes index 2.
  const Step steps[] = {
      {"the same settings", [](World&) {}, {12, 0, 1}, 2},
      {"another order", [](World& w) { w.Main()->Nup.wOrder = 0; }, {12, 0, 1}, 1},
      {"landscape",
       [](World& w) {
         reinterpret_cast<DEVMODEW*>(w.pd.GetDevModeW())->dmOrientation = 2;
         w.Main()->Nup.wOrder = 3;
       },
       {12, 2, 3}, 2},
      {"the list emptied", [](World& w) { SendMessageW(w.Item(kPageOrderList), CB_RESETCONTENT, 0, 0); },
       {12, 2, 3}, 2},
      {"an entry taken away",
       [](World& w) { SendMessageW(w.Item(kPageOrderList), CB_DELETESTRING, 1, 0); }, {12, 2, 3}, 2},
      {"4 pages",
       [](World& w) {
         w.Main()->Nup.wPagesPerSheet = 4;
         w.Main()->Nup.wOrder = 5;
       },
       {12, 4, 5, 6, 7, 8, 9, 10, 11}, 2},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(w.tab->DeActivate(0)) << s.what;
    // The change falls between leaving and entering, so it is Activate that has to bring the list
    // into line with the DEVMODE.
    s.before(w);
    ASSERT_TRUE(w.tab->Activate(0)) << s.what;
    EXPECT_EQ(OrderCodes(hList), s.codes) << s.what;
    EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), s.selection) << s.what;
  }
}

TEST(LayoutNup, OpeningSwitchingAndChangingTheCount) {
  {
    // A count not in the list switches pages per sheet off.
    World w;
    // The list has no entry for 3. The page stores 1, which is off, and shows the list's first
    // entry, 2, the count that switching on would use.
    w.pd.Main()->Nup.wPagesPerSheet = 3;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 1);
    EXPECT_FALSE(w.Checked(kNupCheck));
    EXPECT_EQ(SendMessageW(w.Item(kNupCount), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(w.Text(kNupCount), "2");
  }
  {
    // 4 pages with order 7, then 2: the first offered order.
    World w;
    w.pd.Main()->Nup.wPagesPerSheet = 4;
    w.pd.Main()->Nup.wOrder = 7;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Main()->Nup.wOrder, 7);
    // Order 7 belongs to four pages. Index 0 is two pages, whose orders are 12, 0 and 1, so 7 has
    // no entry there and the first one, 12, is stored.
    Choose(w, kNupCount, 0);
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 2);
    EXPECT_EQ(w.Main()->Nup.wOrder, 12);
    EXPECT_NE(w.Main()->Nup.dwFlags & (1u << 3), 0u) << "two pages are turned";
    EXPECT_NE(w.pd.setup.wTpdlOptions & kTpdlMultiplePagesPerSheet, 0);
    // Bit 3 has to follow the count in both directions: set for 2 pages, cleared for 9 and set
    // again for 8.
    Choose(w, kNupCount, 4);  // 9 pages
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 9);
    EXPECT_EQ(w.Main()->Nup.dwFlags & (1u << 3), 0u) << "nine pages are not turned";
    Choose(w, kNupCount, 3);  // 8 pages: only the tab sets 8
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 8);
    EXPECT_NE(w.Main()->Nup.dwFlags & (1u << 3), 0u);
    EXPECT_TRUE(w.tab->DefaultsEnabled());
  }
  {
    // Switching on and off through the check box.
    World w;
    // Cover, insert, interleave and a scale of 150 % are in place before the page opens, because
    // switching pages per sheet on has to undo all four.
    w.pd.Main()->Cover.dwFlags = 1;
    w.pd.Main()->Insert.dwFlags = 1;
    w.pd.Main()->Interleave.dwFlags = 1;
    w.pd.Main()->Scale.wScalePercent = 150;
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Enabled(kScaleEdit));
    EXPECT_EQ(w.Text(kScaleEdit), "150%");
    zv::ui::Click(w.Item(kNupCheck));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 2);
    EXPECT_TRUE(w.Checked(kNupCheck));
    EXPECT_EQ(w.Main()->Scale.wScalePercent, 100);
    EXPECT_FALSE(w.Enabled(kScaleEdit));
    EXPECT_EQ(w.Main()->Cover.dwFlags & 1, 0u);
    EXPECT_EQ(w.Main()->Insert.dwFlags & 1, 0u);
    EXPECT_EQ(w.Main()->Interleave.dwFlags & 1, 0u);
    w.Snapshot("nup-on");
    zv::ui::Click(w.Item(kNupBorders));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.Main()->Nup.dwFlags & 1, 1u);
    // Switching off does not bring the old values back: the scale reads 100% and not the 150% from
    // before, and the borders chosen in between are gone.
    zv::ui::Click(w.Item(kNupCheck));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 1);
    EXPECT_EQ(w.Main()->Nup.dwFlags & 1, 0u) << "off clears the borders";
    EXPECT_FALSE(w.Checked(kNupBorders));
    EXPECT_EQ(w.Text(kNupCount), "2");
    EXPECT_TRUE(w.Enabled(kScaleEdit));
    EXPECT_EQ(w.Text(kScaleEdit), "100%");
    EXPECT_EQ(w.pd.setup.wTpdlOptions & kTpdlMultiplePagesPerSheet, 0);
  }
}

TEST(LayoutNup, AdministratorsLockKeepsTheCountWhenDefaultsMayBeRestored) {
  struct Case {
    const char* what;
    BYTE pageMode;
    bool write;
    bool countEnabled;
  };
  // The lock keeps the check box disabled in both rows. The count list stays usable in the first
  // row, which has write permission and page state 1, so a locked count can still be changed
  // there.
  const Case cases[] = {{"may restore", 1, true, true}, {"may not restore", 0, false, false}};
  for (const Case& c : cases) {
    World w;
    w.pd.Locks() |= kAdminFlagNupLock;
    w.pd.Main()->Nup.wPagesPerSheet = 4;
    w.pd.bWrite = c.write;
    w.manager.bPageMode = c.pageMode;
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_FALSE(w.Enabled(kNupCheck)) << c.what;
    EXPECT_EQ(w.Enabled(kNupCount), c.countEnabled) << c.what;
    EXPECT_EQ(w.Drawn(kPicNup).back(), 50769u) << c.what;
  }
}

// ---- Command dispatch -------------------------------------------------------------------

TEST(LayoutCommands, DispatchByControl) {
  struct Case {
    const char* what;
    bool nupLocked;  // the administrator's pages-per-sheet lock
    INT id;
    WORD code;
    WORD expectedNup;
    // The change of the border bit and not its value: 1 means that the command flipped it.
    DWORD expectedBorders;
    bool defaultsEnabled;
  };
  // The rows in which nothing happens also expect the Default button to stay disabled, since a
  // command that is ignored must not count as an edit.
  const Case cases[] = {
      {"the picture toggles pages per sheet", false, kPicNup, BN_CLICKED, 2, 0, true},
      {"its partner button as well", false, kNupPartner, BN_CLICKED, 2, 0, true},
      {"a locked picture is dropped", true, kPicNup, BN_CLICKED, 1, 0, false},
      {"the borders box toggles the border bit", false, kNupBorders, BN_CLICKED, 1, 1, true},
      {"a count change other than the selection is ignored", false, kNupCount, CBN_SELENDOK, 1, 0, false},
      {"the binding already stored changes nothing", false, kBindLeftRadio, BN_CLICKED, 1, 0, false},
      {"an unknown id is ignored", false, 4242, BN_CLICKED, 1, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    if (c.nupLocked) w.pd.Locks() |= kAdminFlagNupLock;
    ASSERT_TRUE(w.Open()) << c.what;
    const DWORD before = w.Main()->Nup.dwFlags & 1;
    // The message goes straight to the page without a click, so a locked control's command arrives
    // too and the page itself has to turn it down.
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(c.id, c.code), reinterpret_cast<LPARAM>(w.Item(c.id)));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, c.expectedNup) << c.what;
    EXPECT_EQ((w.Main()->Nup.dwFlags & 1) ^ before, c.expectedBorders) << c.what;
    EXPECT_EQ(w.tab->DefaultsEnabled(), c.defaultsEnabled) << c.what;
    if (c.expectedNup == 2) {
      EXPECT_TRUE(w.Checked(kNupCheck)) << c.what;
    }
  }
}

// ---- Scaling ------------------------------------------------------------------------------

TEST(LayoutScaling, TypedTextIsFilteredAndCommitted) {
  // Typing and leaving are checked apart, because the stored scale is kept within its range at
  // once, while a text that is too small stays in the box until the focus goes.
  struct Case {
    const char* what;
    std::u16string typed;
    std::string shownWhileTyping;
    WORD storedWhileTyping;
    std::string shownAfterLeaving;
    WORD storedAfterLeaving;
  };
  // In 12%3 the 3 after the percent sign is refused, and since 12 lies below the minimum, 20 is
  // stored. 600 turns into 500 while typing, but 7 stays on view, as it may be the start of 75.
  // Letters are dropped, which leaves the box empty and the stored 120 untouched, so leaving shows
  // 120% again.
  const Case cases[] = {
      {"one digit", u"7", "7", 20, "20%", 20},
      {"letters", u"ab", "", 120, "120%", 120},
      {"above the limit", u"600", "500", 500, "500%", 500},
      {"a percent sign inside", u"12%3", "12%", 20, "20%", 20},
      {"a percentage", u"150%", "150%", 150, "150%", 150},
      {"digits and a letter", u"1x5", "15", 20, "20%", 20},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.Main()->Scale.wScalePercent = 120;
    ASSERT_TRUE(w.Open()) << c.what;
    TypeScale(w, c.typed);
    EXPECT_EQ(w.Text(kScaleEdit), c.shownWhileTyping) << c.what;
    EXPECT_EQ(w.Main()->Scale.wScalePercent, c.storedWhileTyping) << c.what;
    LeaveScale(w);
    EXPECT_EQ(w.Text(kScaleEdit), c.shownAfterLeaving) << c.what;
    EXPECT_EQ(w.Main()->Scale.wScalePercent, c.storedAfterLeaving) << c.what;
  }
}

TEST(LayoutScaling, UpDownStepsRoundAndClamp) {
  struct Case {
    INT from, delta, expected;
  };
  // Larger steps land on a round value: 101 with a step of 5 gives 110 and not 106, and 123 with a
  // step of 20 gives 140 and not 143. The result is held between 20 and 500, so 495 with 20 stops
  // at 500 and 20 with -1 stays at 20.
  const Case cases[] = {{100, 1, 101}, {101, 5, 110}, {100, 5, 105}, {123, 20, 140}, {495, 20, 500},
                        {103, 5, 110}, {499, 1, 500}, {500, 1, 500}, {20, -1, 20},  {25, -5, 20}};
  for (const Case& c : cases) EXPECT_EQ(StepScale(c.from, c.delta, 20, 500), c.expected) << c.from << c.delta;

  // Through the page's up-down control.
  for (const Case& c : {Case{101, 5, 110}, Case{499, 1, 500}}) {
    World w;
    w.pd.Main()->Scale.wScalePercent = static_cast<WORD>(c.from);
    ASSERT_TRUE(w.Open());
    // Filled in as an up-down control sends it, with iPos as the value before the step and iDelta
    // as the proposed change.
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = w.Item(kScaleSpin);
    nm.hdr.idFrom = kScaleSpin;
    nm.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
    nm.iPos = c.from;
    nm.iDelta = c.delta;
    SendMessageW(w.Page(), WM_NOTIFY, kScaleSpin, reinterpret_cast<LPARAM>(&nm));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.Main()->Scale.wScalePercent, c.expected);
    EXPECT_EQ(w.Text(kScaleEdit), std::to_string(c.expected) + "%");
    EXPECT_TRUE(w.tab->DefaultsEnabled());
  }
}

// ---- Entering, leaving, re-reading ---------------------------------------------------------

TEST(LayoutActivation, LeavingDerivesScaleOffsetsAndCollation) {
  {
    World w;
    w.pd.Main()->Scale.wScalePercent = 150;
    w.pd.Main()->wFitScale = 100;
    ASSERT_TRUE(w.Open());
    // Set again after Open, so that a known fit scale is stored when the page is left. With 100
    // and a scaling of 150 the effective scale is 100 * 150 / 10000 = 1.5. The expectation reads
    // wFitScale after leaving, so it holds even if leaving works that value out afresh.
    w.Main()->wFitScale = 100;
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_FLOAT_EQ(w.Main()->fEffectiveScale, static_cast<float>(w.Main()->wFitScale) * 150.0f / 10000.0f);
  }
  {
    World w;
    w.pd.Main()->Nup.wPagesPerSheet = 4;
    reinterpret_cast<DEVMODEW*>(w.pd.GetDevModeW())->dmCollate = 0;
    w.pd.Main()->dwFlags &= ~((1u << 7) | (1u << 15));
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->DeActivate(0));
    // Whether collation is forced depends on the model and the settings, so the expectations stand
    // under the answer of CheckBufferingReq. When that is no, this part checks nothing beyond
    // leaving the page.
    if (CAPIMainControlSet::CheckBufferingReq(w.pd.GetModelHeader(), w.Main(), w.pd.GetPrinterSetup())) {
      EXPECT_NE(w.Main()->dwFlags & (1u << 7), 0u);
      EXPECT_NE(w.Main()->dwFlags & (1u << 15), 0u);
      EXPECT_EQ(w.pd.GetDevModeW()->dmCollate, 1);
    }
  }
}

TEST(LayoutActivation, DuplexMemoryAcrossTheDuplexLock) {
  World w;
  w.pd.Locks() |= kAdminFlagDuplexLock;
  w.pd.Main()->bKeepDuplex = 1;
  w.pd.Main()->Duplex.wFlags &= ~1u;
  w.pd.Main()->wRememberedDuplex = 0;
  // 0xC001 is mode 1 with bits 14 and 15 set. Nothing is remembered, so the mode becomes 2, and
  // 0xC000 combined with 2 gives the expected 0xC002.
  w.pd.Main()->Duplex.wDuplex = 0xC001;
  ASSERT_TRUE(w.Open());
  if (w.tab->IsDuplexAvailable()) {
    EXPECT_EQ(w.Main()->Duplex.wFlags & 1, 1) << "duplex on again";
    EXPECT_EQ(w.Main()->Duplex.wDuplex, 0xC002) << "mode 2 when nothing is remembered; bits 14-15 kept";
  }
}

TEST(LayoutActivation, DevModeChangedAddsAndTurnsThePosterBlock) {
  struct Case {
    const char* what;
    DWORD tiles;  // 0: no block in the DEVMODE
    SHORT orientation;
    WORD nup;
    DWORD expectedTiles;
  };
  // MAKELONG puts its first argument in the low word. A two-sheet tiling has to suit the
  // orientation, 1 x 2 for portrait and 2 x 1 for landscape, so the counts change places when it
  // does not. In the last row a block is put, as 0x00030000 is not zero, but one of its counts is.
  const Case cases[] = {
      {"no block: one tile, one sheet", 0, 1, 1, kPosterNoTiling},
      {"1 x 2 in landscape becomes 2 x 1", MAKELONG(1, 2), 2, 1, MAKELONG(2, 1)},
      {"2 x 1 in portrait becomes 1 x 2", MAKELONG(2, 1), 1, 1, MAKELONG(1, 2)},
      {"1 x 2 in portrait stays", MAKELONG(1, 2), 1, 1, MAKELONG(1, 2)},
      {"a zero count is no poster", MAKELONG(0, 3), 1, 1, kPosterNoTiling},
  };
  for (const Case& c : cases) {
    World w;
    if (c.tiles) {
      ASSERT_TRUE(w.pd.PutPoster(c.tiles)) << c.what;
    }
    // The DEVMODE is re-read while the printer data checks it.
    w.pd.SetVerifyingForTest(true);
    w.pd.Main()->Nup.wPagesPerSheet = c.nup;
    reinterpret_cast<DEVMODEW*>(w.pd.GetDevModeW())->dmOrientation = c.orientation;
    // The tab meets the DEVMODE within Make, so the block, the orientation and the verifying state
    // have to be in place before it. The state is taken back before the results are read.
    ASSERT_TRUE(w.Make()) << c.what;  // the collection hands the tab the DEVMODE
    w.pd.SetVerifyingForTest(false);
    PosterBlock* p = w.pd.Poster();
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->dwTiling, c.expectedTiles) << c.what;
    if (!c.tiles) {
      EXPECT_EQ(p->dwTileCount, 1u) << c.what;
    }
    if (LOWORD(c.tiles) != HIWORD(c.tiles) && LOWORD(c.tiles) && HIWORD(c.tiles)) {
      EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, w.tab->SelectA3PaperSize(&w.pd)) << c.what << ": A3 output";
    }
  }
}

TEST(LayoutActivation, ShortPosterBlockIsNoPosterAndFitScaleKeepsItsRange) {
  {
    // A poster block shorter than its 304 bytes is not read.
    World w;
    // The block has a proper 1 x 2 tiling and is merely too short, so its length is what rules it
    // out. If it were read as a two-sheet poster, the output size would move from 0 to A3.
    ASSERT_TRUE(w.pd.PutPoster(MAKELONG(1, 2), 200));
    w.pd.Main()->Paper.wDestPaperSizeIdx = 0;
    ASSERT_TRUE(w.Make());
    EXPECT_EQ(w.tab->PosterTiles(), kPosterNoTiling);
    EXPECT_EQ(w.Main()->Paper.wDestPaperSizeIdx, 0) << "no two-sheet poster: the output size stays";
  }
  struct Case {
    DWORD ratio;
    WORD before, expected;
  };
  // The fit scale is held between 20 and 500: 10 becomes 20, 600 becomes 500 and 70 passes
  // unchanged. A ratio of 0 is not raised to 20 but ignored, so the stored 87 stays.
  const Case cases[] = {{0, 87, 87}, {10, 87, 20}, {600, 87, 500}, {70, 100, 70}};
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Make());
    w.Main()->wFitScale = c.before;
    w.tab->SetFitScale(c.ratio);
    EXPECT_EQ(w.Main()->wFitScale, c.expected) << c.ratio << ": an unusable size (0) keeps the stored scale";
  }
}

TEST(LayoutActivation, PdlClass7HasNoBooklet) {
  struct Case {
    const char* what;
    BYTE vqpm;
    DWORD policy;
    WORD expectedNup;
  };
  // Without print management the count falls from 4 to 1 and the order from 5 to 12, the one order
  // offered when pages per sheet is off. With it and policy bit 3 set the count of 4 has to
  // survive, while the two booklet bits go in both rows.
  const Case cases[] = {{"booklet off, pages per sheet 1", 0, 0, 1},
                        {"print management with the pages-per-sheet policy: only booklet off", 1, 1u << 3, 4}};
  for (const Case& c : cases) {
    World w;
    w.pd.setup.bPdlId = 7;
    w.pd.setup.bVqpm = c.vqpm;
    w.pd.Main()->Vqpm.dwPolicyFlags = c.policy;
    w.pd.Main()->Booklet.wFlags = 1 | 2;
    w.pd.Main()->Nup.wPagesPerSheet = 4;
    w.pd.Main()->Nup.wOrder = 5;
    // Make is enough here: the settings are corrected when the tab receives the DEVMODE, before a
    // page is shown.
    ASSERT_TRUE(w.Make()) << c.what;
    EXPECT_EQ(w.Main()->Booklet.wFlags & 3, 0) << c.what;
    EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, c.expectedNup) << c.what;
    if (c.expectedNup == 1) {
      EXPECT_EQ(w.Main()->Nup.wOrder, 12) << c.what;
    }
  }
}

// A DEVMODE that comes while the page is away, with the print policy's
// pages-per-sheet lock switched on or off, leaves the pages-per-sheet box
// enabled or not as a new page over it.
TEST(LayoutActivation, ANewDevModeSetsThePagesPerSheetLockAsANewPage) {
  struct Case {
    const char* what;
    DWORD firstPolicy, secondPolicy;
    WORD wPages;
  };
  constexpr DWORD kForcedNup = 1u << 3;
  const Case cases[] = {{"locked by the new DEVMODE, one page", 0, kForcedNup, 1},
                        {"locked by the new DEVMODE, four pages", 0, kForcedNup, 4},
                        {"freed by the new DEVMODE, one page", kForcedNup, 0, 1},
                        {"freed by the new DEVMODE, four pages", kForcedNup, 0, 4}};
  for (const Case& c : cases) {
    // A page opened directly over the second policy gives the yardstick; the reused page below has
    // to end up with the same enabled state and the same check mark.
    World fresh;
    fresh.pd.Main()->Vqpm.dwPolicyFlags = c.secondPolicy;
    fresh.pd.Main()->Nup.wPagesPerSheet = c.wPages;
    ASSERT_TRUE(fresh.Open()) << c.what;
    const bool bEnabled = fresh.Enabled(layout::kNupCheck);
    EXPECT_EQ(bEnabled, c.secondPolicy == 0) << c.what << ": a new page";

    World w;
    w.pd.Main()->Vqpm.dwPolicyFlags = c.firstPolicy;
    w.pd.Main()->Nup.wPagesPerSheet = c.wPages;
    ASSERT_TRUE(w.Open()) << c.what;
    ASSERT_EQ(w.Enabled(layout::kNupCheck), c.firstPolicy == 0) << c.what;
    ASSERT_TRUE(w.tab->DeActivate(0)) << c.what;
    // The policy changes while the page is left, and DevModeChanged announces it before Activate.
    // A page that kept the lock state from its first opening would still show the first policy's
    // result.
    w.Main()->Vqpm.dwPolicyFlags = c.secondPolicy;
    w.Main()->Nup.wPagesPerSheet = c.wPages;
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0)) << c.what;
    EXPECT_EQ(w.Enabled(layout::kNupCheck), bEnabled) << c.what;
    EXPECT_EQ(w.Checked(layout::kNupCheck), fresh.Checked(layout::kNupCheck)) << c.what;
  }
}

}  // namespace
