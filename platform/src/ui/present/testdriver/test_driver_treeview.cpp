// Test-driver actions on tree views: pointing at items, their buttons and
// check boxes, expanding and editing labels as a user does, reading items,
// texts, states and the selection.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/ui_test.h"

namespace zv::ui {

namespace {

// TVM_GETITEMRECT reads the item's handle from the start of the same RECT it then fills, so the
// handle is copied in first. It fails for an item that is not visible, such as one under a
// collapsed parent.
bool ItemRect(HWND tv, HTREEITEM item, bool textOnly, RECT* r) {
  std::memcpy(r, &item, sizeof(item));
  return SendMessageW(tv, TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(r)) != 0;
}

// Goes through siblings in the loop and children by recursion, so a parent comes before its
// children and these before its next sibling. A leaf's null child ends the inner call at once.
void Walk(HWND tv, HTREEITEM item, int level, std::vector<std::u16string>* out) {
  for (; item; item = reinterpret_cast<HTREEITEM>(
                   SendMessageW(tv, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    // Two spaces a level: an item at level 2 gets four before its text.
    out->push_back(std::u16string(static_cast<size_t>(level) * 2, u' ') + TreeViewItemText(tv, item));
    Walk(tv, reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
         level + 1, out);
  }
}

// Same order as Walk, stopping at the first item whose text is exactly equal; with duplicate texts
// the upper one wins.
HTREEITEM FindIn(HWND tv, HTREEITEM item, const std::u16string& text) {
  for (; item; item = reinterpret_cast<HTREEITEM>(
                   SendMessageW(tv, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    if (TreeViewItemText(tv, item) == text) return item;
    HTREEITEM child = reinterpret_cast<HTREEITEM>(
        SendMessageW(tv, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    if (HTREEITEM found = FindIn(tv, child, text)) return found;
  }
  return nullptr;
}

}  // namespace

// The item is brought into view before it is measured, since scrolling or expanding its parents
// moves the rectangle. A failed measurement gives {-1, -1}.
POINT TreeViewItemPoint(HWND tv, HTREEITEM item) {
  SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT r{};
  if (!ItemRect(tv, item, true, &r)) return POINT{-1, -1};
  // Near the start of the label, where its text is.
  r.right = std::min(r.right, r.left + 12);
  // A label from 40 to 100 is cut to 40..52 and gives x = 46; one narrower than 12 pixels gives
  // its own middle.
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// There is no message for the button's rectangle, so its place is worked out leftwards from the
// label: past the normal image, past the state image, then half an indent.
POINT TreeViewButtonPoint(HWND tv, HTREEITEM item) {
  SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT label{};
  if (!ItemRect(tv, item, true, &label)) return POINT{-1, -1};
  // The button is in the indent column before the item's images.
  const int indent = static_cast<int>(SendMessageW(tv, TVM_GETINDENT, 0, 0));
  int x = label.left;
  int cx = 0, cy = 0;
  // Without an image list nothing is taken off, as the label then starts further left.
  if (HIMAGELIST il = reinterpret_cast<HIMAGELIST>(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
      il && ImageList_GetIconSize(il, &cx, &cy))
    x -= cx + 1;
  if (HIMAGELIST il = reinterpret_cast<HIMAGELIST>(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_STATE, 0));
      il && ImageList_GetIconSize(il, &cx, &cy))
    x -= cx;
  // With the label at 60, both images 16 wide and an indent of 19: 60 - 17 - 16 = 27, then 27 - 9
  // - 1 = 17.
  return POINT{x - indent / 2 - 1, (label.top + label.bottom) / 2};
}

// Steps over the normal image as TreeViewButtonPoint does, but stops in the middle of the state
// image: a label at 60 with 16-pixel images gives 60 - 17 - 8 = 35.
POINT TreeViewStateImagePoint(HWND tv, HTREEITEM item) {
  SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT label{};
  if (!ItemRect(tv, item, true, &label)) return POINT{-1, -1};
  int x = label.left;
  int cx = 0, cy = 0;
  if (HIMAGELIST il = reinterpret_cast<HIMAGELIST>(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
      il && ImageList_GetIconSize(il, &cx, &cy))
    x -= cx + 1;
  if (HIMAGELIST il = reinterpret_cast<HIMAGELIST>(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_STATE, 0));
      il && ImageList_GetIconSize(il, &cx, &cy))
    x -= cx / 2;
  return POINT{x, (label.top + label.bottom) / 2};
}

void ClickTreeViewItem(HWND tv, HTREEITEM item) { Click(tv, TreeViewItemPoint(tv, item)); }
void DoubleClickTreeViewItem(HWND tv, HTREEITEM item) { DoubleClick(tv, TreeViewItemPoint(tv, item)); }
void RightClickTreeViewItem(HWND tv, HTREEITEM item) { RightClick(tv, TreeViewItemPoint(tv, item)); }
void HoverTreeViewItem(HWND tv, HTREEITEM item) { Hover(tv, TreeViewItemPoint(tv, item)); }
void ClickTreeViewButton(HWND tv, HTREEITEM item) { Click(tv, TreeViewButtonPoint(tv, item)); }
// A tree view draws its check box as the item's state image.
void ClickTreeViewCheckBox(HWND tv, HTREEITEM item) { Click(tv, TreeViewStateImagePoint(tv, item)); }

// The click toggles, so it is made only when the state differs from the one asked for. The result
// is whether the item ends in that state: expanding an item that stays collapsed gives false.
bool ExpandTreeViewItem(HWND tv, HTREEITEM item, bool expand) {
  const bool now = (TreeViewItemState(tv, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  if (now != expand) {
    // Not a double click with a click before.
    AdvanceClock(GetDoubleClickTime() + 1);
    // Without buttons there is nothing to click beside the label, and a double click on the label
    // toggles the item instead.
    if (GetWindowLongPtrW(tv, GWL_STYLE) & TVS_HASBUTTONS) {
      ClickTreeViewButton(tv, item);
    } else {
      DoubleClickTreeViewItem(tv, item);
    }
    PumpUntilIdle();
  }
  // Read again rather than assumed, because the parent window can refuse the change.
  return ((TreeViewItemState(tv, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0) == expand;
}

// True means that the edit opened and the keys were sent; whether the new text was accepted must
// be read back with TreeViewItemText.
bool EditTreeViewLabel(HWND tv, HTREEITEM item, const std::u16string& text, bool commit) {
  ClickTreeViewItem(tv, item);
  // A later click must not pair with this one as a double click.
  AdvanceClock(GetDoubleClickTime() + 1);
  PumpUntilIdle();
  // The click opens the edit itself when the item was selected before; F2 is pressed only if it
  // did not.
  if (!SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0)) Press(VK_F2);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0));
  if (!edit) return false;
  // Everything is selected so that the typed text replaces the old label instead of joining it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Type(text);
  Press(commit ? VK_RETURN : VK_ESCAPE);
  return true;
}

int TreeViewItemCount(HWND tv) { return static_cast<int>(SendMessageW(tv, TVM_GETCOUNT, 0, 0)); }

// Text past 1023 characters is cut. A failed read gives an empty string, the same as an item
// without text.
std::u16string TreeViewItemText(HWND tv, HTREEITEM item) {
  std::vector<char16_t> buf(1024, u'\0');
  TVITEMW it{};
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = reinterpret_cast<LPWSTR>(buf.data());
  it.cchTextMax = static_cast<int>(buf.size());
  if (!SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return {};
  // The message tells success but no length, so the string ends at the terminator.
  return std::u16string(buf.data());
}

// Starts at the first top-level item; items under collapsed parents are listed too.
std::vector<std::u16string> TreeViewItems(HWND tv) {
  std::vector<std::u16string> out;
  Walk(tv, reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, &out);
  return out;
}

HTREEITEM FindTreeViewItem(HWND tv, const std::u16string& text) {
  return FindIn(tv, reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_GETNEXTITEM, TVGN_ROOT, 0)), text);
}

UINT TreeViewItemState(HWND tv, HTREEITEM item, UINT mask) {
  return static_cast<UINT>(SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}

HTREEITEM TreeViewSelection(HWND tv) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The state image's index is in bits 12 to 15, and the standard check boxes use 1 for clear and 2
// for checked: 0x2000 >> 12 is 2.
bool TreeViewChecked(HWND tv, HTREEITEM item) {
  return (TreeViewItemState(tv, item, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

}  // namespace zv::ui
