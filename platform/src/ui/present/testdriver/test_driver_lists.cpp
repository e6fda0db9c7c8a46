// The test driver's actions on list boxes, combo boxes and ComboBoxEx
// controls: reading their items and selection, choosing items and opening
// drop-down lists by the mouse.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/commctrl_comboboxex.h"
#include "platform/commctrl_listview.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace zv::ui {
namespace {

enum class Kind { kOther, kList, kCombo, kComboEx };

// Folds ASCII letters alone, so accented capitals and small letters stay different.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Null and windows whose class cannot be read are kOther, so callers need no check of their own.
// ComboLBox is the class of a combo box's own list, which takes the same messages as a list box.
Kind KindOf(HWND h) {
  char16_t name[32] = {};
  if (!h || !GetClassNameW(h, name, 32)) return Kind::kOther;
  const std::u16string n(name);
  if (SameNoCase(n, u"ListBox") || SameNoCase(n, u"ComboLBox")) return Kind::kList;
  if (SameNoCase(n, u"ComboBox")) return Kind::kCombo;
  if (SameNoCase(n, WC_COMBOBOXEXW)) return Kind::kComboEx;
  return Kind::kOther;
}

// A ComboBoxEx wraps a real combo box, which is returned in its place. Any other window comes back
// as it is, so the caller still has to check its kind.
HWND ComboOf(HWND h) {
  return KindOf(h) == Kind::kComboEx ? reinterpret_cast<HWND>(SendMessageW(h, CBEM_GETCOMBOCONTROL, 0, 0)) : h;
}

HWND ListOfCombo(HWND combo) {
  COMBOBOXINFO info{};
  // GetComboBoxInfo fails unless the size is filled in first.
  info.cbSize = sizeof info;
  return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

std::u16string ListText(HWND list, int i) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  // LB_ERR is negative and means there is no such item.
  if (n < 0) return {};
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  // The reported length may exceed the real one, so the text is cut to the count actually copied,
  // which also drops the null.
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

// Owner-drawn items without LBS_HASSTRINGS are just a value of the application's, and LB_GETTEXT
// would copy that value instead of text.
bool HasStrings(HWND list) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
  return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
}

// Clicks an item of a list box, scrolled into view first.
bool ClickListItem(HWND list, int index) {
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  // A failed count is -1, which this test also turns away, as every index from 0 up is above it.
  if (index < 0 || index >= count) return false;
  RECT rc{}, item{};
  GetClientRect(list, &rc);
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  // Scrolls only when the item is not wholly in view. With rows of 16 in a list 64 high, item 10
  // lies at 160 to 176 and is brought to the top.
  if (item.top < 0 || item.bottom > rc.bottom) {
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    PumpUntilIdle();
    // The rectangle has to be read again, not assumed to be at the top: near the end of the list
    // an item may stop further down.
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  const int right = std::min<int>(item.right, rc.right);
  // The item is cut to the client area first, so the click lands on a part that shows. An item 300
  // wide in a list 100 wide is clicked at x = 50.
  Click(list, POINT{(std::max<int>(item.left, 0) + right) / 2, (item.top + std::min<int>(item.bottom, rc.bottom)) / 2});
  return true;
}

}  // namespace

std::vector<std::u16string> ListItems(HWND control) {
  std::vector<std::u16string> out;
  if (KindOf(control) == Kind::kComboEx) {
    const int n = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t buf[512] = {};
      COMBOBOXEXITEMW item{};
      item.mask = CBEIF_TEXT;
      item.iItem = i;
      item.pszText = buf;
      // Texts of a ComboBoxEx are read into a fixed buffer, so at most 511 units of each are
      // returned.
      item.cchTextMax = 512;
      SendMessageW(control, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      out.emplace_back(buf);
    }
    return out;
  }
  HWND list = KindOf(control) == Kind::kCombo ? ListOfCombo(control) : control;
  if (KindOf(list) != Kind::kList) return out;
  const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  const bool strings = HasStrings(list);
  // Items without strings still get an empty entry, which keeps positions in the result equal to
  // item indexes.
  for (int i = 0; i < n; ++i) out.push_back(strings ? ListText(list, i) : std::u16string());
  return out;
}

// A combo box gives one index or none, as CB_GETCURSEL is negative without a selection. A list box
// is asked item by item, which serves single and multiple selection alike.
std::vector<int> ListSelection(HWND control) {
  std::vector<int> out;
  const Kind kind = KindOf(control);
  if (kind == Kind::kCombo || kind == Kind::kComboEx) {
    const int sel = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    if (sel >= 0) out.push_back(sel);
    return out;
  }
  if (kind != Kind::kList) return out;
  const int n = static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (SendMessageW(control, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) out.push_back(i);
  return out;
}

// Compares whole texts without regard to ASCII case. Of several equal items the first is found.
int FindListItem(HWND control, const std::u16string& text) {
  const std::vector<std::u16string> items = ListItems(control);
  for (size_t i = 0; i < items.size(); ++i)
    if (SameNoCase(items[i], text)) return static_cast<int>(i);
  return -1;
}

HWND DroppedList(HWND combo) {
  combo = ComboOf(combo);
  if (KindOf(combo) != Kind::kCombo || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return nullptr;
  return ListOfCombo(combo);
}

HWND OpenDropDown(HWND combo) {
  combo = ComboOf(combo);
  if (KindOf(combo) != Kind::kCombo) return nullptr;
  // An open list is returned as it is, since a click on the button would close it.
  if (HWND open = DroppedList(combo)) return open;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // A simple combo box has no drop button to click; its button is reported as invisible.
  if (!GetComboBoxInfo(combo, &info) || (info.stateButton & STATE_SYSTEM_INVISIBLE)) return nullptr;
  const RECT& b = info.rcButton;
  Click(combo, POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  // The state is asked again after the click, so the result is null if the list did not open.
  return DroppedList(combo);
}

// True says that the item was clicked, not that the selection stayed there, as the owner's
// handlers run during the click.
bool SelectListItem(HWND control, int index) {
  const Kind kind = KindOf(control);
  if (kind == Kind::kList) return ClickListItem(control, index);
  char16_t name[32] = {};
  if (control && GetClassNameW(control, name, 32) && SameNoCase(std::u16string(name), WC_LISTVIEWW)) {
    // A list view's item is clicked as a person clicks it.
    if (index < 0 || index >= ListViewItemCount(control)) return false;
    ClickListViewItem(control, index);
    return true;
  }
  if (kind != Kind::kCombo && kind != Kind::kComboEx) return false;
  HWND combo = ComboOf(control);
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  if (index < 0 || index >= count) return false;
  HWND list = ListOfCombo(combo);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_STYLE));
  // The list of a simple combo box is on show all the time, so it is clicked without opening
  // anything.
  if ((style & 3u) == CBS_SIMPLE) return list && ClickListItem(list, index);
  list = OpenDropDown(combo);
  if (!list) return false;
  return ClickListItem(list, index);
}

bool SelectListItem(HWND control, const std::u16string& text) {
  const int index = FindListItem(control, text);
  return index >= 0 && SelectListItem(control, index);
}

// Adds to the selection and keeps what is selected already, so list boxes with single selection
// are refused.
bool AddListItem(HWND control, int index) {
  if (KindOf(control) != Kind::kList) return false;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
  const bool bExtended = (style & LBS_EXTENDEDSEL) != 0;
  if (!bExtended && !(style & LBS_MULTIPLESEL)) return false;
  const int count = static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
  if (index < 0 || index >= count) return false;
  // Clicking a selected item would take it out of the selection, so there is nothing to do.
  if (SendMessageW(control, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0) return true;
  // In an extended list a plain click would replace the selection, so Control is held during it.
  // With LBS_MULTIPLESEL a plain click toggles the one item.
  if (bExtended) KeyDown(VK_CONTROL);
  const bool bClicked = ClickListItem(control, index);
  if (bExtended) KeyUp(VK_CONTROL);
  // KeyUp leaves its message in the queue, so it is handled here before the caller goes on.
  PumpUntilIdle();
  return bClicked;
}

}  // namespace zv::ui
