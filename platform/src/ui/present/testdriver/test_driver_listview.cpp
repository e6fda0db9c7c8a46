// Test-driver actions on list views: pointing at items and sub-items,
// editing labels as a user does, reading items, states and selections; and
// snapshots with the popups over a window (the drag image).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/ui_test.h"
#include "ui/present/present_port.h"

namespace zv::ui {

POINT ListViewItemPoint(HWND lv, int item, int subItem) {
  SendMessageW(lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
  RECT r{};
  if (subItem > 0) {
    r.top = subItem;
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(lv, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)))
      return POINT{-1, -1};
  } else {
    r.left = LVIR_LABEL;
    if (!SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)))
      return POINT{-1, -1};
    // Near the start of the label, where its text is.
    r.right = std::min(r.right, r.left + 12);
  }
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickListViewItem(HWND lv, int item, int subItem) { Click(lv, ListViewItemPoint(lv, item, subItem)); }
void DoubleClickListViewItem(HWND lv, int item, int subItem) {
  DoubleClick(lv, ListViewItemPoint(lv, item, subItem));
}
void RightClickListViewItem(HWND lv, int item, int subItem) {
  RightClick(lv, ListViewItemPoint(lv, item, subItem));
}
void HoverListViewItem(HWND lv, int item, int subItem) { Hover(lv, ListViewItemPoint(lv, item, subItem)); }

bool EditListViewLabel(HWND lv, int item, const std::u16string& text, bool commit) {
  ClickListViewItem(lv, item);
  // A later click must not pair with this one as a double click.
  AdvanceClock(GetDoubleClickTime() + 1);
  PumpUntilIdle();
  if (SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0)) {
    // The second click on a selected item opened the edit already.
  } else {
    Press(VK_F2);
  }
  HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0));
  if (!edit) return false;
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Type(text);
  Press(commit ? VK_RETURN : VK_ESCAPE);
  return true;
}

int ListViewItemCount(HWND lv) { return static_cast<int>(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0)); }

std::u16string ListViewItemText(HWND lv, int item, int subItem) {
  std::vector<char16_t> buf(1024, u'\0');
  LVITEMW it{};
  it.iSubItem = subItem;
  it.pszText = reinterpret_cast<LPWSTR>(buf.data());
  it.cchTextMax = static_cast<int>(buf.size());
  const LRESULT n = SendMessageW(lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
  return std::u16string(buf.data(), static_cast<size_t>(std::max<LRESULT>(n, 0)));
}

std::vector<std::u16string> ListViewItems(HWND lv) {
  std::vector<std::u16string> out;
  const int n = ListViewItemCount(lv);
  for (int i = 0; i < n; ++i) out.push_back(ListViewItemText(lv, i));
  return out;
}

UINT ListViewItemState(HWND lv, int item, UINT mask) {
  return static_cast<UINT>(SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}

std::vector<int> ListViewSelection(HWND lv) {
  std::vector<int> out;
  int i = -1;
  while ((i = static_cast<int>(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0)
    out.push_back(i);
  return out;
}

bool ListViewChecked(HWND lv, int item) {
  return (ListViewItemState(lv, item, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool SnapshotPixels(HWND top, bool popups, std::vector<uint32_t>* pixels, int* width, int* height) {
  if (!pixels || !width || !height || !zv::wm::SurfacePixels(top, pixels, width, height)) return false;
  // The test runs check every snapshot's layout (ZV_LAYOUT_CHECK): the
  // faults are told on stderr, and with 1 they fail the snapshot ("report"
  // only tells them).
  if (const char* check = std::getenv("ZV_LAYOUT_CHECK"); check && *check) {
    const std::vector<std::string> faults = LayoutFaults(top);
    for (const std::string& f : faults) std::fprintf(stderr, "layout fault: %s\n", f.c_str());
    if (!faults.empty() && std::string(check) == "1") return false;
  }
  if (!popups) return true;
  RECT base{};
  GetWindowRect(top, &base);
  const HWND drag = zv::imagelist::DragWindow();
  const COLORREF k = zv::imagelist::DragKeyColour();
  const uint32_t key = (static_cast<uint32_t>(GetRValue(k)) << 16) | (GetGValue(k) << 8) | GetBValue(k);
  std::vector<HWND> over = ShownTopLevelWindows();
  if (drag && std::find(over.begin(), over.end(), drag) == over.end()) over.push_back(drag);
  // The drag image is drawn last: it is above every other window.
  std::stable_partition(over.begin(), over.end(), [&](HWND w) { return w != drag; });
  for (HWND w : over) {
    if (w == top || !IsWindowVisible(w)) continue;
    if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP)) continue;
    const bool owned = GetWindow(w, GW_OWNER) == top;
    if (!owned && w != drag && !(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST)) continue;
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    if (!zv::wm::SurfacePixels(w, &px, &pw, &ph)) continue;
    RECT r{};
    GetWindowRect(w, &r);
    for (int y = 0; y < ph; ++y) {
      const int ty = r.top - base.top + y;
      if (ty < 0 || ty >= *height) continue;
      for (int x = 0; x < pw; ++x) {
        const int tx = r.left - base.left + x;
        if (tx < 0 || tx >= *width) continue;
        const uint32_t p = px[static_cast<size_t>(y) * pw + x];
        if (w == drag && (p & 0xFFFFFF) == key) continue;
        (*pixels)[static_cast<size_t>(ty) * *width + tx] = p;
      }
    }
  }
  return true;
}

}  // namespace zv::ui
