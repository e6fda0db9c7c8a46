// The tab control: items through the W and A messages, selection and focus,
// the strip's layout (one row, several rows, fixed width, vertical after a
// restyle as a property sheet does), display rectangles, hit tests, the
// notification order of clicks and keys, the parent's refusal of a change,
// owner draw, and a golden picture of the looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl_tab.h"
#include "ui_bars_test_util.h"

namespace {

using uibars_test::NotifyName;
using uibars_test::Take;

class UiControlsTab : public ::testing::Test {
 protected:
  void SetUp() override { parent = uibars_test::MakeParent(400, 200); }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND MakeTab(DWORD style, int cx = 300, int cy = 150) {
    return uibars_test::MakeChild(parent, WC_TABCONTROLW, style, 0, 0, cx, cy, 50);
  }
  static LRESULT Add(HWND tab, const char16_t* text, LPARAM data = 0, int at = 1000) {
    TCITEMW it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = const_cast<LPWSTR>(text);
    it.lParam = data;
    return SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&it));
  }
  static RECT ItemRect(HWND tab, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  HWND parent = nullptr;
};

TEST_F(UiControlsTab, ItemsSelectionAndFocusThroughTheMessages) {
  HWND tab = MakeTab(0);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(Add(tab, u"General", 11), 0);
  // The first item inserted is selected.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Add(tab, u"Layout", 22), 1);
  TCITEMA a{};
  a.mask = TCIF_TEXT | TCIF_PARAM | TCIF_STATE;
  a.pszText = const_cast<char*>("Paper");
  a.lParam = 33;
  a.dwState = TCIS_HIGHLIGHTED;
  a.dwStateMask = TCIS_HIGHLIGHTED;
  // An index past the end appends; one before the selection moves it.
  EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&a)), 0);
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);

  const struct {
    int index;
    const char16_t* text;
    LPARAM data;
  } want[] = {{0, u"Paper", 33}, {1, u"General", 11}, {2, u"Layout", 22}};
  for (const auto& c : want) {
    char16_t buf[32] = {};
    TCITEMW it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = buf;
    it.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(c.index), reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(std::u16string(buf), c.text);
    EXPECT_EQ(it.lParam, c.data);
  }
  // The A form, a short buffer, the state mask.
  char small[4] = {};
  TCITEMA ga{};
  ga.mask = TCIF_TEXT | TCIF_STATE;
  ga.pszText = small;
  ga.cchTextMax = 4;
  ga.dwStateMask = TCIS_HIGHLIGHTED | TCIS_BUTTONPRESSED;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&ga)));
  EXPECT_STREQ(small, "Pap");
  EXPECT_EQ(ga.dwState, TCIS_HIGHLIGHTED);
  TCITEMW bad{};
  EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&bad)));
  // TCM_SETITEM changes only the masked fields.
  TCITEMW set{};
  set.mask = TCIF_TEXT;
  set.pszText = const_cast<LPWSTR>(u"Sheet");
  EXPECT_TRUE(SendMessageW(tab, TCM_SETITEMW, 2, reinterpret_cast<LPARAM>(&set)));
  char16_t buf[16] = {};
  TCITEMW it{};
  it.mask = TCIF_TEXT | TCIF_PARAM;
  it.pszText = buf;
  it.cchTextMax = 16;
  SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(std::u16string(buf), u"Sheet");
  EXPECT_EQ(it.lParam, 22);

  // Selection and focus: SETCURSEL answers the old one, -1 for a bad index.
  const struct {
    UINT msg;
    WPARAM w;
    LRESULT result;
    LRESULT selAfter;
  } steps[] = {
      {TCM_SETCURSEL, 2, 1, 2}, {TCM_SETCURSEL, 7, -1, 2}, {TCM_SETCURSEL, 0, 2, 0},
      {TCM_SETCURFOCUS, 1, 0, 1}, {TCM_DELETEITEM, 0, TRUE, 0}, {TCM_DELETEITEM, 0, TRUE, -1},
      {TCM_DELETEITEM, 5, FALSE, -1},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SendMessageW(tab, s.msg, s.w, 0), s.result) << s.msg << " " << s.w;
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), s.selAfter) << s.msg << " " << s.w;
  }
  // SETCURSEL tells the parent nothing; SETCURFOCUS asks and tells.
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TCN_SELCHANGING), NotifyName(TCN_SELCHANGE)}));
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 1);
  SendMessageW(tab, TCM_SETIMAGELIST, 0, 0x1234);
  EXPECT_EQ(SendMessageW(tab, TCM_GETIMAGELIST, 0, 0), 0x1234);
  EXPECT_EQ(SendMessageW(tab, TCM_SETIMAGELIST, 0, 0), 0x1234);
}

TEST_F(UiControlsTab, ClicksAndArrowsAskTheParentWhichMayRefuse) {
  HWND tab = MakeTab(TCS_FOCUSONBUTTONDOWN);
  Add(tab, u"One");
  Add(tab, u"Two");
  Add(tab, u"Three");
  Take();
  const POINT two = Centre(ItemRect(tab, 1));
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(two.x, two.y));
  SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(two.x, two.y));
  EXPECT_EQ(GetFocus(), tab);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TCN_SELCHANGING), NotifyName(TCN_SELCHANGE),
                                              NotifyName(NM_CLICK)}));
  // The right arrow: the key first, then the change.
  SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TCN_KEYDOWN), NotifyName(TCN_SELCHANGING),
                                              NotifyName(TCN_SELCHANGE)}));
  // The selection cannot go past the last item.
  SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TCN_KEYDOWN)}));

  // TRUE to TCN_SELCHANGING keeps the tab, by key and by mouse.
  WORD key = 0;
  uibars_test::Log().onNotify = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code == TCN_KEYDOWN) key = reinterpret_cast<NMTCKEYDOWN*>(hdr)->wVKey;
    return hdr->code == TCN_SELCHANGING ? TRUE : 0;
  };
  SendMessageW(tab, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(key, VK_LEFT);
  const POINT one = Centre(ItemRect(tab, 0));
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(one.x, one.y));
  SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(one.x, one.y));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(TCN_KEYDOWN), NotifyName(TCN_SELCHANGING),
                                              NotifyName(TCN_SELCHANGING), NotifyName(NM_CLICK)}));
  // A click off the items changes nothing and tells nothing.
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(290, 140));
  SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(290, 140));
  EXPECT_TRUE(Take().empty());
  TCHITTESTINFO hit{{290, 140}, 0};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);
  hit.pt = one;
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_NE(hit.flags & TCHT_ONITEM, 0u);
  EXPECT_EQ(SendMessageW(tab, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(UiControlsTab, TheStripFollowsTheStyleEvenWhenRestyledLater) {
  HWND tab = MakeTab(0, 300, 150);
  Add(tab, u"First page");
  Add(tab, u"Second page");
  Add(tab, u"Third page");
  // One row, left to right, touching; the display area below the strip.
  RECT r0 = ItemRect(tab, 0), r1 = ItemRect(tab, 1), r2 = ItemRect(tab, 2);
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_EQ(r1.right, r2.left);
  EXPECT_EQ(r0.top, r1.top);
  EXPECT_EQ(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0), 1);
  RECT display{0, 0, 300, 150};
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_GT(display.top, r0.bottom);
  EXPECT_GT(display.left, 0);
  EXPECT_LT(display.right, 300);
  // TRUE gives back the window rectangle of a display rectangle.
  SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
  EXPECT_EQ(display.left, 0);
  EXPECT_EQ(display.top, 0);
  EXPECT_EQ(display.right, 300);
  EXPECT_EQ(display.bottom, 150);

  // A narrow multi-line control wraps into rows; the selected row lies next
  // to the display area.
  SetWindowPos(tab, nullptr, 0, 0, 100, 150, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowLongPtrW(tab, GWL_STYLE, GetWindowLongPtrW(tab, GWL_STYLE) | TCS_MULTILINE);
  EXPECT_EQ(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0), 3);
  EXPECT_GT(ItemRect(tab, 0).top, ItemRect(tab, 1).top);  // item 0 selected: its row lowest
  SendMessageW(tab, TCM_SETCURSEL, 2, 0);
  EXPECT_GT(ItemRect(tab, 2).top, ItemRect(tab, 0).top);

  // A property sheet's restyle: vertical, fixed width, owner drawn; the
  // item size's low word is the length along the strip, the high word the
  // strip's width.
  SetWindowPos(tab, nullptr, 0, 0, 300, 190, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowLongPtrW(tab, GWL_STYLE, (GetWindowLongPtrW(tab, GWL_STYLE) & ~TCS_MULTILINE) | 0x3480);
  SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(40, 122));
  for (int i = 0; i < 3; ++i) {
    RECT r = ItemRect(tab, i);
    EXPECT_EQ(r.right - r.left, 122) << i;
    EXPECT_EQ(r.bottom - r.top, 40) << i;
    EXPECT_EQ(r.left, ItemRect(tab, 0).left) << i;
  }
  EXPECT_EQ(ItemRect(tab, 1).top, ItemRect(tab, 0).bottom);
  // The second TCM_SETITEMSIZE answers the size the tabs had.
  EXPECT_EQ(SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(51, 122)), MAKELONG(40, 122));
  RECT area{0, 0, 300, 190};
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_GT(area.left, ItemRect(tab, 0).right);
  EXPECT_LT(area.top, ItemRect(tab, 0).bottom);

  // Owner draw: each item through WM_DRAWITEM with ODT_TAB and its data.
  TCITEMW it{};
  it.mask = TCIF_PARAM;
  it.lParam = 77;
  SendMessageW(tab, TCM_SETITEMW, 1, reinterpret_cast<LPARAM>(&it));
  std::vector<ULONG_PTR> data;
  uibars_test::Log().onDraw = [&](const DRAWITEMSTRUCT* d) {
    data.push_back(d->itemData);
    EXPECT_EQ(d->hwndItem, tab);
    EXPECT_EQ(d->CtlID, 50u);
  };
  Take();
  InvalidateRect(tab, nullptr, TRUE);
  UpdateWindow(tab);
  EXPECT_EQ(Take(), (std::vector<std::string>{"draw:101:0:0", "draw:101:1:0", "draw:101:2:1"}));
  EXPECT_EQ(data, (std::vector<ULONG_PTR>{0, 77, 0}));
}

WNDPROC g_tabPrevious = nullptr;
int g_subclassKeys = 0;
// A subclass as a property sheet puts on its tab control: it sees the keys
// first and hands the rest on.
LRESULT SubclassedTab(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN) {
    ++g_subclassKeys;
    if (w == VK_END) return 0;  // kept by the subclass
  }
  return CallWindowProcW(g_tabPrevious, h, m, w, l);
}

TEST_F(UiControlsTab, ASubclassSeesTheKeysFirst) {
  HWND tab = MakeTab(0);
  Add(tab, u"One");
  Add(tab, u"Two");
  Add(tab, u"Three");
  g_subclassKeys = 0;
  g_tabPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassedTab)));
  ASSERT_NE(g_tabPrevious, nullptr);
  SendMessageW(tab, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(g_subclassKeys, 2);
  // The messages still reach the control through the subclass.
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_tabPrevious));
}

TEST_F(UiControlsTab, TheLookOfEachKind) {
  DestroyWindow(parent);
  parent = uibars_test::MakeParent(330, 200);
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HWND top = uibars_test::MakeChild(parent, WC_TABCONTROLW, 0, 4, 4, 200, 90, 1);
  HWND multi = uibars_test::MakeChild(parent, WC_TABCONTROLW, TCS_MULTILINE, 4, 100, 140, 96, 2);
  HWND vert = uibars_test::MakeChild(parent, WC_TABCONTROLW, TCS_VERTICAL | TCS_FIXEDWIDTH, 210, 4, 116, 192, 3);
  for (HWND t : {top, multi, vert}) {
    SendMessageW(t, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Add(t, u"General");
    Add(t, u"Paper");
    Add(t, u"Layout");
  }
  SendMessageW(top, TCM_SETCURSEL, 1, 0);
  SendMessageW(vert, TCM_SETITEMSIZE, 0, MAKELPARAM(30, 60));
  SendMessageW(vert, TCM_SETCURSEL, 2, 0);
  SetFocus(multi);
  uibars_test::ExpectSnapshot(parent, "controls_tab", "kinds");
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(font);
}

}  // namespace

namespace {

// The tabs' sizes follow their texts and the font as they change: a strip
// changed step by step lies as one made anew in its final state.
TEST_F(UiControlsTab, TabSizesFollowTextAndFontChanges) {
  HFONT small = CreateFontW(-15, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HFONT large = CreateFontW(-20, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HFONT smallAgain = CreateFontW(-15, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(smallAgain, nullptr);
  const auto rects = [](HWND tab) {
    std::vector<RECT> out;
    const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ItemRect(tab, i));
    return out;
  };
  const auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
        return false;
    return true;
  };
  const auto fresh = [&](HFONT font, const char16_t* first) {
    HWND t = uibars_test::MakeChild(parent, WC_TABCONTROLW, 0, 0, 0, 300, 150, 51);
    EXPECT_NE(t, nullptr);
    SendMessageW(t, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Add(t, first);
    Add(t, u"Two");
    std::vector<RECT> r = rects(t);
    DestroyWindow(t);
    return r;
  };
  HWND tab = MakeTab(0);
  ASSERT_NE(tab, nullptr);
  Add(tab, u"One");
  Add(tab, u"Two");
  const std::vector<RECT> plain = rects(tab);
  EXPECT_TRUE(same(plain, fresh(nullptr, u"One")));

  struct Step {
    const char* what;
    HFONT font;  // sent by WM_SETFONT when not null
    const char16_t* text;  // the first tab's new text when not null
  };
  const Step steps[] = {
      {"a longer text", nullptr, u"A much longer one"},
      {"a smaller font", small, nullptr},
      {"a shorter text", nullptr, u"1"},
      {"a larger font", large, nullptr},
      {"another font of the smaller one's description", smallAgain, nullptr},
  };
  HFONT font = nullptr;
  const char16_t* first = u"One";
  for (const Step& s : steps) {
    const std::vector<RECT> before = rects(tab);
    if (s.font) {
      font = s.font;
      SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (s.text) {
      first = s.text;
      TCITEMW it{};
      it.mask = TCIF_TEXT;
      it.pszText = const_cast<LPWSTR>(first);
      ASSERT_TRUE(SendMessageW(tab, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    }
    const std::vector<RECT> after = rects(tab);
    EXPECT_TRUE(same(after, fresh(font, first))) << s.what;
    EXPECT_FALSE(same(after, before)) << s.what << " changed nothing";
  }
  DestroyWindow(tab);
  DeleteObject(small);
  DeleteObject(large);
  DeleteObject(smallAgain);
}

}  // namespace
