// The ListBox class: a table of messages and answers (LB_ERR cases, sorted
// inserts, finding), extended and multiple selection by keys and mouse,
// notifications, owner-draw structures, the scroll bars, ANSI and Unicode
// texts through both procedure forms, and goldens of lists in their states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

// Holds the WM_COMMAND notifications in the order the parent got them, as "control id:code". A
// list with id 5 that tells LBN_SETFOCUS (4) and then LBN_SELCHANGE (1) leaves "5:4", "5:1". Tests
// compare the whole vector, so an extra, missing or misplaced notification fails them.
std::vector<std::string> g_notes;
// These are copies, read after the painting is over. The hDC in a copy was lent for that one
// WM_DRAWITEM, so later checks keep to the plain fields.
std::vector<DRAWITEMSTRUCT> g_draws;
// Each copy is taken before the parent writes its answer, so itemHeight here is what the list box
// sent and not the height it was given.
std::vector<MEASUREITEMSTRUCT> g_measures;
// The base of the answer to WM_MEASUREITEM. The parent adds itemData % 8 to it, so items with
// different small data get different heights: base 20 and data 3 give 23.
UINT g_measureHeight = 20;
// The parent destroys the list box on this notification or on
// WM_VKEYTOITEM (0: never).
int g_destroyOn = 0;

// Window procedure of the parent that the fixture makes. It records what the list boxes send,
// answers measuring and drawing, and can destroy the sender in the middle of a notification, so
// that the list box's code goes on after its window is gone.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      // The high word is read as signed because some list box codes are negative: LBN_ERRSPACE is
      // noted as -2 and not as 65534.
      g_notes.push_back(std::to_string(LOWORD(w)) + ":" + std::to_string(static_cast<short>(HIWORD(w))));
      if (g_destroyOn != 0 && static_cast<short>(HIWORD(w)) == g_destroyOn && IsWindow(reinterpret_cast<HWND>(l))) {
        // Cleared before DestroyWindow, which can send further messages back into this procedure
        // while it runs. A zero afterwards also tells the test that the awaited notification did
        // come.
        g_destroyOn = 0;
        DestroyWindow(reinterpret_cast<HWND>(l));
      }
      return 0;
    case WM_VKEYTOITEM:
      if (g_destroyOn == static_cast<int>(WM_VKEYTOITEM)) {
        g_destroyOn = 0;
        DestroyWindow(reinterpret_cast<HWND>(l));
        // For WM_VKEYTOITEM, -2 says that the parent dealt with the key and the list box has
        // nothing more to do; the -1 below asks for the default action of the key.
        return -2;
      }
      return -1;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      g_measures.push_back(*mis);
      mis->itemHeight = g_measureHeight + static_cast<UINT>(mis->itemData % 8);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      g_draws.push_back(*d);
      const COLORREF colours[] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200), RGB(200, 160, 40)};
      // The item data picks the colour, so a picture shows which item was drawn where: data 0 is
      // red, 1 green, 2 blue, 3 yellow, and 4 would be red again.
      HBRUSH b = CreateSolidBrush(colours[d->itemData % 4]);
      RECT r = d->rcItem;
      FillRect(d->hDC, &r, b);
      DeleteObject(b);
      if (d->itemState & ODS_SELECTED) {
        // The highlight is inset by three pixels, so a selected item shows its own colour as a
        // frame and both facts can be read from one picture. The system colour brush is not ours
        // to delete, unlike the brush made above.
        RECT in{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        FillRect(d->hDC, &in, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      return TRUE;
    }
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

class UiControlsListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    // A static local, so the class is registered once for the process. Registering the same class
    // name for the next test would be refused.
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvListParent", ParentProc);
    ASSERT_TRUE(registered);
    g_notes.clear();
    g_draws.clear();
    g_measures.clear();
    g_measureHeight = 20;
    g_destroyOn = 0;
    parent = uiwm_test::MakePopup(u"ZvListParent", 0, 0, 320, 200);
    ASSERT_NE(parent, nullptr);
    SetActiveWindow(parent);
  }
  void TearDown() override {
    // Golden destroys the parent itself and nulls the member, hence the check. The list boxes are
    // children and go with the parent; the pump after it lets queued messages run out before the
    // next test starts.
    if (parent) DestroyWindow(parent);
    zv::ui::PumpUntilIdle();
  }
  // Makes a child list box with the control id in the menu argument. Tests with several lists pass
  // different ids and positions, so that their notes can be told apart and a click reaches the
  // right one. A failure is reported by EXPECT, since ASSERT cannot be used in a function that
  // returns a value.
  HWND List(DWORD style, int x = 0, int y = 0, int cx = 100, int cy = 100, int id = 5) {
    HWND l = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(l, nullptr);
    return l;
  }
  static void Add(HWND l, std::initializer_list<const char16_t*> items) {
    for (const char16_t* s : items) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  static std::u16string TextOf(HWND l, int i) {
    // LB_GETTEXT is told no buffer size, so the text and its terminator must fit 64 units. The
    // test with longer texts brings its own buffer.
    char16_t buf[64] = {};
    SendMessageW(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  static std::vector<int> Selected(HWND l) {
    int items[32] = {};
    const LRESULT n = SendMessageW(l, LB_GETSELITEMS, 32, reinterpret_cast<LPARAM>(items));
    // A single-selection list answers LB_ERR, which is negative and becomes an empty vector here.
    // The result alone therefore does not tell a refusal from an empty selection. At most 32
    // indexes are asked for.
    return n > 0 ? std::vector<int>(items, items + n) : std::vector<int>{};
  }
  static POINT ItemCentre(HWND l, int i) {
    RECT r{};
    SendMessageW(l, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // Client coordinates, as the click helpers are given them together with the window. An item
    // from 32 to 48 gives y = 40.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsListBox, MessagesAndAnswers) {
  HWND l = List(LBS_SORT | LBS_NOTIFY);
  const auto S = [](const char16_t* s) { return reinterpret_cast<LPARAM>(s); };
  // One message with its arguments and the answer expected. The rows run in order on the same list
  // box, so each depends on the state that the rows before it left and they cannot be reordered
  // freely.
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT expect;
  };
  // The adds give Apple, apricot, banana, pear. Inserting zebra at 2 and fig at -1 (the end) gives
  // Apple, apricot, zebra, banana, pear, fig, so item 2 has length 5 and index 6 is one past the
  // end. Deleting 2 leaves five, with fig last at index 4, where the search for "fi" finds it.
  // LB_SETCURSEL with -1 answers LB_ERR although it does what was asked: it clears the selection,
  // as the next row checks.
  const Case cases[] = {
      {LB_GETCOUNT, 0, 0, 0},
      {LB_GETCURSEL, 0, 0, LB_ERR},
      {LB_ADDSTRING, 0, S(u"pear"), 0},
      {LB_ADDSTRING, 0, S(u"Apple"), 0},  // sorted without case
      {LB_ADDSTRING, 0, S(u"banana"), 1},
      {LB_ADDSTRING, 0, S(u"apricot"), 1},
      {LB_INSERTSTRING, 9, S(u"x"), LB_ERR},  // past the end
      {LB_INSERTSTRING, 2, S(u"zebra"), 2},   // where asked, even when sorted
      {LB_INSERTSTRING, static_cast<WPARAM>(-1), S(u"fig"), 5},
      {LB_GETCOUNT, 0, 0, 6},
      {LB_GETTEXTLEN, 2, 0, 5},
      {LB_GETTEXTLEN, 6, 0, LB_ERR},
      {LB_DELETESTRING, 6, 0, LB_ERR},
      {LB_DELETESTRING, 2, 0, 5},
      {LB_FINDSTRING, static_cast<WPARAM>(-1), S(u"AP"), 0},
      {LB_FINDSTRING, 0, S(u"ap"), 1},  // after the start item
      {LB_FINDSTRING, 1, S(u"ap"), 0},  // wrapping round
      {LB_FINDSTRING, static_cast<WPARAM>(-1), S(u"kiwi"), LB_ERR},
      {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"BANANA"), 2},
      {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"ban"), LB_ERR},
      {LB_SETCURSEL, 7, 0, LB_ERR},
      {LB_SETCURSEL, 3, 0, 3},
      {LB_GETCURSEL, 0, 0, 3},
      {LB_GETSEL, 3, 0, 1},
      {LB_GETSEL, 2, 0, 0},
      {LB_GETSEL, 9, 0, LB_ERR},
      {LB_SETSEL, TRUE, 1, LB_ERR},  // single selection
      {LB_GETSELCOUNT, 0, 0, LB_ERR},
      {LB_GETSELITEMS, 4, 0, LB_ERR},
      {LB_SELECTSTRING, static_cast<WPARAM>(-1), S(u"fi"), 4},
      {LB_GETCURSEL, 0, 0, 4},
      {LB_SETITEMDATA, 1, 0x1234, TRUE},
      {LB_GETITEMDATA, 1, 0, 0x1234},
      {LB_SETITEMDATA, 8, 1, LB_ERR},
      {LB_GETITEMDATA, 8, 0, LB_ERR},
      {LB_SETITEMHEIGHT, 0, 256, LB_ERR},
      {LB_SETITEMHEIGHT, 0, 16, LB_OKAY},
      {LB_GETITEMHEIGHT, 0, 0, 16},
      {LB_SETTOPINDEX, 9, 0, LB_ERR},
      {LB_SETTOPINDEX, 1, 0, LB_OKAY},
      {LB_GETTOPINDEX, 0, 0, 0},  // five items of 16 fill no more than the window
      {LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR},
      {LB_GETCURSEL, 0, 0, LB_ERR},
      {LB_RESETCONTENT, 0, 0, LB_OKAY},
      {LB_GETCOUNT, 0, 0, 0},
  };
  // A mismatch does not stop the loop, so one wrong answer can make later rows fail too; look at
  // the first failure. The message prints w as signed, so that an index of -1 reads as -1.
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(l, c.msg, c.w, c.l), c.expect)
        << std::hex << "msg 0x" << c.msg << " w " << std::dec << static_cast<intptr_t>(c.w);
    // Picks the one deletion that succeeds; the refused one expects LB_ERR. Fig stays behind pear
    // because LB_INSERTSTRING put it there without regard to LBS_SORT.
    if (c.msg == LB_DELETESTRING && c.expect == 5) {
      EXPECT_EQ(TextOf(l, 0), u"Apple");
      EXPECT_EQ(TextOf(l, 1), u"apricot");
      EXPECT_EQ(TextOf(l, 2), u"banana");
      EXPECT_EQ(TextOf(l, 3), u"pear");
      EXPECT_EQ(TextOf(l, 4), u"fig");
    }
  }
  // Messages send nothing to the parent.
  EXPECT_TRUE(g_notes.empty());
  // Item rectangles and the item at a point (the high word: outside).
  for (int i = 0; i < 8; ++i) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
  RECT r{};
  // The height of 16 set in the table outlives LB_RESETCONTENT, so item 2 spans 2 * 16 = 32 to 48.
  ASSERT_EQ(SendMessageW(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.bottom, 48);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMRECT, 8, reinterpret_cast<LPARAM>(&r)), LB_ERR);
  // y = 40 lies in item 2 (40 / 16), with a high word of 0. y = 200 is below the list box, which
  // answers the last item, 7, with a high word of 1.
  EXPECT_EQ(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 40)), MAKELONG(2, 0));
  EXPECT_EQ(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 200)), MAKELONG(7, 1));
}

// Texts stay each their item's through many deletions, insertions among
// them (sorted and at an index) and a list emptied and filled again.
TEST_F(UiControlsListBox, TextsStayTheirItemsThroughDeletionsAndRefills) {
  for (DWORD style : {DWORD{0}, DWORD{LBS_SORT}}) {
    HWND l = List(style);
    std::vector<std::u16string> want;
    const auto name = [](int i) {
      std::u16string s = u"Paper size number ";
      // Writes the number with three digits, so that text order equals number order and the same
      // indexes hold for the sorted and the unsorted list. For 105 the steps give 1, then 10 % 10
      // = 0, then 5.
      for (int d : {100, 10, 1}) s += static_cast<char16_t>(u'0' + (i / d) % 10);
      return s + u" (long enough not to fit a short string)";
    };
    for (int i = 0; i < 120; ++i) {
      want.push_back(name(i));
      ASSERT_EQ(SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(want.back().c_str())), i);
    }
    // Most items go, from the front, so that the ones left move.
    for (int i = 0; i < 100; ++i) {
      // Index 0 goes each time and the answer is the count left: 119 after the first deletion, 20
      // after the last. The numbers 100 to 119 remain, at indexes 0 to 19.
      ASSERT_EQ(SendMessageW(l, LB_DELETESTRING, 0, 0), 119 - i);
      want.erase(want.begin());
    }
    // Items join among those left, each where its text puts it or asked.
    const std::u16string between = name(105) + u" and a half";
    // In the sorted list the text falls just after number 105, which is at index 5, so it lands at
    // 6. Unsorted, it goes behind the 20 items left.
    ASSERT_EQ(SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(between.c_str())), style ? 6 : 20);
    want.insert(want.begin() + (style ? 6 : 20), between);
    // An insertion at an index ignores the sort order, so from here on the sorted list is out of
    // order too, and the exact search below still has to find each text at its index.
    ASSERT_EQ(SendMessageW(l, LB_INSERTSTRING, 3, reinterpret_cast<LPARAM>(u"Letter")), 3);
    want.insert(want.begin() + 3, u"Letter");
    ASSERT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      // The longest text has 72 characters, more than the 64 that TextOf has room for.
      char16_t buf[128] = {};
      EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, i, 0), static_cast<LRESULT>(want[i].size())) << i;
      EXPECT_EQ(SendMessageW(l, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf)), static_cast<LRESULT>(want[i].size())) << i;
      EXPECT_EQ(std::u16string(buf), want[i]) << i;
      EXPECT_EQ(SendMessageW(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(want[i].c_str())),
                static_cast<LRESULT>(i));
    }
    // Emptied and filled again: only the new texts.
    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    Add(l, {u"B5", u"A4"});
    EXPECT_EQ(TextOf(l, 0), style ? u"A4" : u"B5");
    EXPECT_EQ(TextOf(l, 1), style ? u"B5" : u"A4");
    EXPECT_EQ(SendMessageW(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Paper")), LB_ERR);
    DestroyWindow(l);
  }
}

// A multi-column list fills its columns top down, one column width each
// (LB_SETCOLUMNWIDTH); clicks find items by column and row, Right and Left
// go a column, the horizontal scroll moves a column and the top index is
// the first item of the first column shown.
TEST_F(UiControlsListBox, MultiColumnItemsLieInColumns) {
  HWND l = List(LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_HSCROLL, 0, 0, 90, 100);
  for (int i = 0; i < 12; ++i) SendMessageW(l, LB_ADDSTRING, 0, 0);
  SendMessageW(l, LB_SETITEMHEIGHT, 0, 20);
  SendMessageW(l, 0x0195 /* LB_SETCOLUMNWIDTH */, 40, 0);
  RECT client{};
  GetClientRect(l, &client);
  // The row count is taken from the client area, which the horizontal scroll bar can shorten. If
  // the client were 84 high there would be 4 rows, and item rows + 1 = 5 would stand in the second
  // column, second row: left 40, top 20.
  const int rows = static_cast<int>(client.bottom) / 20;
  ASSERT_GE(rows, 2);
  RECT r{};
  SendMessageW(l, LB_GETITEMRECT, static_cast<WPARAM>(rows + 1), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 40);
  EXPECT_EQ(LOWORD(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(45, 5))), rows);
  zv::ui::Click(l, ItemCentre(l, 1));
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  SendMessageW(l, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1 + rows);
  SendMessageW(l, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  SendMessageW(l, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), rows);
  SendMessageW(l, LB_GETITEMRECT, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 0);
  // The last item brought into view shows the last column at the right.
  SendMessageW(l, LB_SETCURSEL, 11, 0);
  const int last = static_cast<int>(SendMessageW(l, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(last % rows, 0);
  SendMessageW(l, LB_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&r));
  EXPECT_LE(r.right, client.right);
  EXPECT_GE(r.left, 0);
}

TEST_F(UiControlsListBox, ExtendedSelectionByMouseAndKeys) {
  HWND l = List(LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 0, 100, 180);
  for (int i = 0; i < 10; ++i) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
  // LB_SETCURSEL belongs to single-selection lists; one with extended selection refuses it.
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 1, 0), LB_ERR);
  zv::ui::Click(l, ItemCentre(l, 2));
  EXPECT_EQ(zv::ui::Focus(), l);
  // The plain click sets the anchor at 2, from which the Shift click takes 2 to 5. The Ctrl click
  // adds 7 without dropping the others and moves the caret there, which is where the arrow keys
  // below start.
  EXPECT_EQ(Selected(l), (std::vector<int>{2}));
  zv::ui::KeyDown(VK_SHIFT);
  zv::ui::Click(l, ItemCentre(l, 5));
  zv::ui::KeyUp(VK_SHIFT);
  EXPECT_EQ(Selected(l), (std::vector<int>{2, 3, 4, 5}));
  zv::ui::KeyDown(VK_CONTROL);
  zv::ui::Click(l, ItemCentre(l, 7));
  zv::ui::KeyUp(VK_CONTROL);
  EXPECT_EQ(Selected(l), (std::vector<int>{2, 3, 4, 5, 7}));
  EXPECT_EQ(SendMessageW(l, LB_GETCARETINDEX, 0, 0), 7);
  EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 5);
  // Keys: a plain arrow selects one item, Shift extends from the anchor,
  // Ctrl moves the focus only and Ctrl+Space toggles.
  zv::ui::Press(VK_DOWN);
  EXPECT_EQ(Selected(l), (std::vector<int>{8}));
  // The anchor is 8, set by the plain Down. Two steps up move the caret to 6 and select 6 to 8.
  // Later Ctrl+Space toggles item 0 and leaves the anchor there, so Shift+End covers 0 to 9.
  zv::ui::Press(VK_UP, zv::ui::kShift);
  zv::ui::Press(VK_UP, zv::ui::kShift);
  EXPECT_EQ(Selected(l), (std::vector<int>{6, 7, 8}));
  zv::ui::Press(VK_HOME, zv::ui::kControl);
  EXPECT_EQ(Selected(l), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(SendMessageW(l, LB_GETCARETINDEX, 0, 0), 0);
  zv::ui::Press(VK_SPACE, zv::ui::kControl);
  EXPECT_EQ(Selected(l), (std::vector<int>{0, 6, 7, 8}));
  zv::ui::Press(VK_END, zv::ui::kShift);
  EXPECT_EQ(Selected(l), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // SETFOCUS first, a SELCHANGE for each click and each key that changed
  // the selection; Ctrl+Home changed none.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"5:4", "5:1", "5:1", "5:1", "5:1", "5:1", "5:1", "5:1", "5:1"}));
  // LB_SETSEL on one item and on all.
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, FALSE, -1), LB_OKAY);
  // An index of -1 in lParam means the whole list. Index 10, tried below, is one past the last of
  // ten items and is refused.
  EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, 4), LB_OKAY);
  EXPECT_EQ(Selected(l), (std::vector<int>{4}));
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, 10), LB_ERR);
}

TEST_F(UiControlsListBox, MultipleSelectionTogglesAndSingleFollowsTheMouse) {
  HWND multi = List(LBS_MULTIPLESEL | LBS_NOTIFY, 0, 0, 100, 180, 6);
  Add(multi, {u"a", u"b", u"c", u"d"});
  zv::ui::Click(multi, ItemCentre(multi, 1));
  zv::ui::Click(multi, ItemCentre(multi, 3));
  EXPECT_EQ(Selected(multi), (std::vector<int>{1, 3}));
  zv::ui::Click(multi, ItemCentre(multi, 1));
  EXPECT_EQ(Selected(multi), (std::vector<int>{3}));
  // The last click left the caret on item 1, so Up puts it on 0 and Space then toggles that item
  // beside the selected 3.
  zv::ui::Press(VK_UP);  // moves the focus only
  zv::ui::Press(VK_SPACE);
  EXPECT_EQ(Selected(multi), (std::vector<int>{0, 3}));
  HWND single = List(LBS_NOTIFY, 110, 0, 100, 180, 7);
  Add(single, {u"a", u"b", u"c", u"d"});
  g_notes.clear();
  zv::ui::Drag(single, ItemCentre(single, 0), ItemCentre(single, 2));
  EXPECT_EQ(SendMessageW(single, LB_GETCURSEL, 0, 0), 2);
  zv::ui::DoubleClick(single, ItemCentre(single, 1));
  EXPECT_EQ(SendMessageW(single, LB_GETCURSEL, 0, 0), 1);
  // KILLFOCUS of the other list, SETFOCUS, the drag's SELCHANGE (at the
  // release), then the double click's SELCHANGE, DBLCLK and SELCHANGE.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"6:5", "7:4", "7:1", "7:1", "7:2", "7:1"}));
  // Without LBS_NOTIFY nothing is told.
  HWND quiet = List(0, 220, 0, 90, 180, 8);
  Add(quiet, {u"a", u"b"});
  g_notes.clear();
  zv::ui::Click(quiet, ItemCentre(quiet, 1));
  zv::ui::Press(VK_UP);
  EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
  // The one note comes from list 7 losing the focus. List 8 has no LBS_NOTIFY and reports neither
  // the click nor the key.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"7:5"}));
}

// The test driver's AddListItem joins an item to a multi-select list's
// selection, never takes one away, and refuses a single-selection list.
TEST_F(UiControlsListBox, AnAddedItemJoinsTheSelectionOfAMultiSelectList) {
  struct Case {
    DWORD style;
    bool ok;
    std::vector<int> selected;
  };
  int id = 10;
  for (const Case& c : {Case{LBS_EXTENDEDSEL, true, {0, 2, 3}}, Case{LBS_MULTIPLESEL, true, {0, 2, 3}},
                        Case{0, false, {0}}}) {
    SCOPED_TRACE(c.style);
    HWND l = List(c.style | LBS_NOTIFY, 0, 0, 100, 180, ++id);
    Add(l, {u"a", u"b", u"c", u"d"});
    // Selects item 0 first, so that the calls below show an item joining a selection that exists.
    // In the single-selection list both additions are refused and 0 stays the selection.
    zv::ui::Click(l, ItemCentre(l, 0));
    EXPECT_EQ(zv::ui::AddListItem(l, 2), c.ok);
    EXPECT_EQ(zv::ui::AddListItem(l, 3), c.ok);
    EXPECT_EQ(zv::ui::AddListItem(l, 2), c.ok) << "a selected item stays selected";
    EXPECT_FALSE(zv::ui::AddListItem(l, 4));
    EXPECT_EQ(zv::ui::ListSelection(l), c.selected);
    DestroyWindow(l);
  }
}

TEST_F(UiControlsListBox, TypingFindsItemsByTheirStart) {
  // The typed search depends on the time between keys. With a clock that the test moves itself, a
  // pause is exact and the run does not depend on the speed of the machine.
  zv::clock::ScopedManualClock clock;
  HWND l = List(LBS_SORT | LBS_NOTIFY, 0, 0, 100, 180);
  Add(l, {u"charlie", u"bravo", u"beta", u"alpha", u"bob"});  // alpha beta bob bravo charlie
  SetFocus(l);
  zv::ui::Type(u"b");
  // The list is alpha, beta, bob, bravo, charlie. "b" finds beta at 1 and "br" bravo at 3. After a
  // pause a new "b" searches behind 3, wraps round and finds beta again; after another pause it
  // goes on from 1 to bob at 2.
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  zv::ui::Type(u"r");
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 3);
  zv::ui::AdvanceClock(2000, 100);
  zv::ui::Type(u"b");  // a new search, after the current item
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  zv::ui::AdvanceClock(2000, 100);
  zv::ui::Type(u"b");
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  zv::ui::Type(u"x");  // "bx" matches nothing: the selection stays
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(UiControlsListBox, OwnerDrawStructures) {
  HWND fixed = List(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0, 100, 100, 11);
  // With a fixed item height the parent is asked once, while the list box is being made and still
  // empty, hence itemID 0.
  ASSERT_EQ(g_measures.size(), 1u);
  EXPECT_EQ(g_measures[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(g_measures[0].CtlID, 11u);
  EXPECT_EQ(g_measures[0].itemID, 0u);
  EXPECT_EQ(SendMessageW(fixed, LB_GETITEMHEIGHT, 0, 0), 20);
  Add(fixed, {u"one", u"two"});
  SendMessageW(fixed, LB_SETITEMDATA, 1, 77);
  SendMessageW(fixed, LB_SETCURSEL, 1, 0);
  SetFocus(fixed);
  // Drops what the calls above may have drawn, so that the two structures counted next come from
  // the one UpdateWindow.
  g_draws.clear();
  UpdateWindow(parent);
  ASSERT_EQ(g_draws.size(), 2u);
  // A reference into g_draws, good until something else is drawn and the vector grows. It is last
  // used before the second list box is made.
  const DRAWITEMSTRUCT& d = g_draws[1];
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(d.CtlID, 11u);
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(d.itemState, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(d.hwndItem, fixed);
  EXPECT_EQ(d.itemData, 77u);
  EXPECT_EQ(d.rcItem.top, 20);
  EXPECT_EQ(d.rcItem.bottom, 40);
  EXPECT_EQ(g_draws[0].itemState, 0u);
  // Variable heights: each item measured as it comes, with its data (the
  // list keeps no strings: lParam is the data).
  g_measures.clear();
  HWND var = List(LBS_OWNERDRAWVARIABLE, 110, 0, 100, 100, 12);
  EXPECT_TRUE(g_measures.empty());
  SendMessageW(var, LB_ADDSTRING, 0, 3);
  SendMessageW(var, LB_ADDSTRING, 0, 5);
  ASSERT_EQ(g_measures.size(), 2u);
  EXPECT_EQ(g_measures[1].itemID, 1u);
  EXPECT_EQ(g_measures[1].itemData, 5u);
  // 20 + 3 and 20 + 5: each item has its own height, so item 1 spans 23 to 48.
  EXPECT_EQ(SendMessageW(var, LB_GETITEMHEIGHT, 0, 0), 23);
  EXPECT_EQ(SendMessageW(var, LB_GETITEMHEIGHT, 1, 0), 25);
  EXPECT_EQ(SendMessageW(var, LB_GETITEMDATA, 1, 0), 5);
  // Without strings the search compares the item data itself, and 5 is the data of item 1.
  EXPECT_EQ(SendMessageW(var, LB_FINDSTRING, static_cast<WPARAM>(-1), 5), 1);
  RECT r{};
  SendMessageW(var, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 23);
  EXPECT_EQ(r.bottom, 48);
  // The ANSI form passes data through unconverted.
  EXPECT_EQ(SendMessageA(var, LB_ADDSTRING, 0, 0x41), 2);
  EXPECT_EQ(SendMessageA(var, LB_GETITEMDATA, 2, 0), 0x41);
}

// An ANSI subclass of a list box: it sees ANSI strings.
WNDPROC g_listProc = nullptr;
// The text of the last LB_ADDSTRING, copied out because the converted string is lent for the call.
std::string g_ansiSeen;
// Sits in front of the class procedure and looks at strings on their way. Calling through
// CallWindowProcA keeps the chain right: the next procedure is a Unicode one, and the text is
// converted back for it.
LRESULT AnsiSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == LB_ADDSTRING && l) g_ansiSeen = reinterpret_cast<const char*>(l);
  return CallWindowProcA(g_listProc, h, m, w, l);
}

TEST_F(UiControlsListBox, AnsiAndUnicodeTexts) {
  HWND l = List(0);
  // "café" in code page 1252 through the ANSI form.
  EXPECT_EQ(SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("caf\xE9")), 0);
  EXPECT_EQ(TextOf(l, 0), u"caf\u00E9");
  SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"\u20AC 5"));  // the euro sign: 0x80 in 1252
  EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 1, 0), 3);
  char a[8] = {};
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(a)), 3);
  EXPECT_STREQ(a, "\x80 5");
  // The search ignores case beyond ASCII as well: capital 0xC9 finds the item that ends in 0xE9.
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("CAF\xC9")), 0);
  EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 5, reinterpret_cast<LPARAM>(a)), LB_ERR);
  // An ANSI subclass sees ANSI, the Unicode class procedure Unicode.
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(l, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnsiSubclass)));
  ASSERT_NE(g_listProc, nullptr);
  SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"na\u00EFve"));
  EXPECT_EQ(g_ansiSeen, "na\xEFve");
  EXPECT_EQ(TextOf(l, 2), u"na\u00EFve");
  char16_t w[8] = {};
  EXPECT_EQ(SendMessageW(l, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(w)), 4);
  EXPECT_EQ(std::u16string(w), u"caf\u00E9");
  EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 1, 0), 3);
}

TEST_F(UiControlsListBox, ScrollBarsFollowItemsExtentAndWheel) {
  HWND l = List(WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 120, 100);
  SendMessageW(l, LB_SETITEMHEIGHT, 0, 16);
  // Empty: neither bar.
  EXPECT_EQ(GetWindowLongPtrW(l, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  for (int i = 0; i < 20; ++i) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"line"));
  EXPECT_TRUE(GetWindowLongPtrW(l, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  // Positions count whole items, so 20 items give a range of 0 to 19.
  ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 19);
  EXPECT_EQ(si.nPage, 6u);  // 100 / 16 whole items
  // The extent beyond the client width brings the horizontal bar.
  SendMessageW(l, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETHORIZONTALEXTENT, 0, 0), 400);
  EXPECT_TRUE(GetWindowLongPtrW(l, GWL_STYLE) & WS_HSCROLL);
  ASSERT_TRUE(GetScrollInfo(l, SB_HORZ, &si));
  // A range of 0 to 399 stands for an extent of 400 pixels.
  EXPECT_EQ(si.nMax, 399);
  RECT rc{};
  GetClientRect(l, &rc);
  EXPECT_EQ(si.nPage, static_cast<UINT>(rc.right));
  // Wheel (to the focus window): three lines a notch; keys keep the focus
  // item in view.
  SetFocus(l);
  zv::ui::Wheel(l, -1);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 3);
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 3);
  zv::ui::Press(VK_END);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 19);
  // The client height was read after the horizontal bar appeared, so it is smaller than the 100
  // the list was made with. With 84 pixels, for example, 5 whole items fit and the top index at
  // the end is 15.
  const int page = static_cast<int>(rc.bottom / 16);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 20 - page);
  // A click on the bar's up arrow scrolls one line.
  const int top = static_cast<int>(SendMessageW(l, LB_GETTOPINDEX, 0, 0));
  RECT wr{};
  GetWindowRect(l, &wr);
  // A screen point five pixels in from the top right corner of the window. That is outside the
  // client area, on the vertical bar's up arrow, so raw pointer input is used instead of a click
  // in client coordinates.
  const POINT p{wr.right - 5, wr.top + 5};
  zv::wm::InputPointerMove(p);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, p);
  zv::wm::InputButton(zv::wm::Button::kLeft, false, p);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), top - 1);
  SendMessageW(l, LB_SETHORIZONTALEXTENT, 50, 0);
  EXPECT_FALSE(GetWindowLongPtrW(l, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(UiControlsListBox, WholeItemsOnlyUnlessNoIntegralHeight) {
  // Set before the lists are made, because a fixed height is asked for during creation. In 95
  // pixels four items of 20 fit whole and a fifth would need 100.
  g_measureHeight = 20;
  HWND whole = List(LBS_OWNERDRAWFIXED, 0, 0, 100, 95);
  HWND free = List(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 110, 0, 100, 95);
  RECT rc{};
  GetClientRect(whole, &rc);
  EXPECT_EQ(rc.bottom, 80);  // four items of 20
  GetClientRect(free, &rc);
  EXPECT_EQ(rc.bottom, 95);
}

TEST_F(UiControlsListBox, Golden) {
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
  auto make = [&](DWORD style, int x, int y, int cx, int cy) {
    HWND l = CreateWindowExW(WS_EX_CLIENTEDGE, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             nullptr, nullptr, nullptr);
    SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return l;
  };
  HWND plain = make(WS_VSCROLL, 4, 4, 96, 80);
  for (const char16_t* s : {u"Letter", u"Legal", u"A4", u"A5", u"B5", u"Executive", u"Envelope"})
    SendMessageW(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(plain, LB_SETCURSEL, 2, 0);
  SetFocus(plain);
  HWND off = make(WS_DISABLED, 104, 4, 96, 50);
  Add(off, {u"Tray 1", u"Tray 2"});
  SendMessageW(off, LB_SETCURSEL, 1, 0);
  HWND multi = make(LBS_EXTENDEDSEL, 204, 4, 100, 80);
  Add(multi, {u"one", u"two", u"three", u"four"});
  SendMessageW(multi, LB_SETSEL, TRUE, 0);
  SendMessageW(multi, LB_SETSEL, TRUE, 2);
  // Has to come before the next list is made, for that is when it asks for its item height. The
  // items carry 0 to 3 as data, which gives each its own colour.
  g_measureHeight = 14;
  HWND drawn = make(LBS_OWNERDRAWFIXED, 104, 60, 96, 70);
  for (LPARAM i = 0; i < 4; ++i) SendMessageW(drawn, LB_ADDSTRING, 0, i);
  SendMessageW(drawn, LB_SETCURSEL, 1, 0);
  HWND wide = make(WS_HSCROLL, 4, 90, 96, 60);
  Add(wide, {u"A long name that runs on", u"Short"});
  SendMessageW(wide, LB_SETHORIZONTALEXTENT, 200, 0);
  UpdateWindow(parent);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &w, &h));
  // The view points into px and copies nothing, so px must live until the comparison is done. A
  // row is w pixels of four bytes.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_listbox", "states", view);
  EXPECT_TRUE(r.ok()) << r.message;
  DestroyWindow(parent);
  // Keeps TearDown from destroying the parent again. The parent goes before the font because its
  // list boxes still use the font.
  parent = nullptr;
  DeleteObject(font);
}

TEST_F(UiControlsListBox, AParentMayEndTheListBoxInsideAnyOfItsNotifications) {
  struct Case {
    const char* name;
    int code;
    DWORD style;
    bool key;  // a Down key on the focused list, else a click on item 1
  };
  const Case cases[] = {
      {"LBN_SETFOCUS of a click", LBN_SETFOCUS, LBS_NOTIFY, false},
      {"LBN_SELCHANGE of a click", LBN_SELCHANGE, LBS_NOTIFY, false},
      {"LBN_SELCHANGE of an extended click", LBN_SELCHANGE, LBS_NOTIFY | LBS_EXTENDEDSEL, false},
      {"LBN_SELCHANGE of a key", LBN_SELCHANGE, LBS_NOTIFY, true},
      {"WM_VKEYTOITEM", static_cast<int>(WM_VKEYTOITEM), LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the focus off before each case. A click then has to bring LBN_SETFOCUS, which the
    // first case waits for.
    SetFocus(parent);
    HWND l = List(c.style);
    Add(l, {u"One", u"Two", u"Three"});
    if (c.key) SetFocus(l);
    zv::ui::PumpUntilIdle();
    // Armed last, so that making the list, filling it and giving it the focus cannot set off the
    // destruction.
    g_destroyOn = c.code;
    if (c.key)
      zv::ui::Press(VK_DOWN);
    else
      zv::ui::Click(l, ItemCentre(l, 1));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(g_destroyOn, 0) << "not sent";
    EXPECT_FALSE(IsWindow(l));
    // Disarms a case whose notification did not come, so that the next case's list is not
    // destroyed on its account.
    g_destroyOn = 0;
  }
}

}  // namespace
