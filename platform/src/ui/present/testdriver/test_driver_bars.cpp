// Test driver actions on the bar and strip controls; each goes through the
// driver's pointer actions, as a person's input would.
#include <algorithm>

#include "platform/commctrl_tab.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_trackbar.h"
#include "platform/commctrl_updown.h"
#include "platform/ui_test.h"

namespace zv::ui {

namespace {

// Fails when the control has no such tab, and *p is then unchanged. A tab at (2,2)-(62,22) gives
// (32, 12).
bool TabItemCentre(HWND tab, int index, POINT* p) {
  RECT r{};
  if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return false;
  *p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}

}  // namespace

// True means the tab exists and was clicked. The control's parent may still refuse the change of
// selection.
bool ClickTab(HWND tab, int index) {
  POINT p{};
  if (!TabItemCentre(tab, index, &p)) return false;
  Click(tab, p);
  return true;
}

bool HoverTab(HWND tab, int index) {
  POINT p{};
  if (!TabItemCentre(tab, index, &p)) return false;
  Hover(tab, p);
  return true;
}

void StepUpDown(HWND updown, int steps) {
  RECT rc{};
  GetClientRect(updown, &rc);
  const bool horizontal = (GetWindowLongPtrW(updown, GWL_STYLE) & UDS_HORZ) != 0;
  // The points are the middles of the two arrow halves. A vertical control of 16 x 24 is clicked
  // at (8, 6) for up and (8, 18) for down; a horizontal one has up on the right.
  POINT up = horizontal ? POINT{rc.right * 3 / 4, rc.bottom / 2} : POINT{rc.right / 2, rc.bottom / 4};
  POINT down = horizontal ? POINT{rc.right / 4, rc.bottom / 2} : POINT{rc.right / 2, rc.bottom * 3 / 4};
  // One click per step, the sign choosing the arrow. The window is checked each time because a
  // click's handler may destroy it.
  for (int i = 0; i < std::abs(steps) && IsWindow(updown); ++i) Click(updown, steps > 0 ? up : down);
}

void DragTrackbar(HWND trackbar, int value) {
  RECT thumb{}, channel{};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int lo = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0));
  const int hi = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0));
  const bool vertical = (GetWindowLongPtrW(trackbar, GWL_STYLE) & TBS_VERT) != 0;
  const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  const int start = vertical ? channel.top : channel.left;
  const int length = (vertical ? channel.bottom - channel.top : channel.right - channel.left) - 1;
  // std::clamp needs its bounds in order, hence the larger of lo and hi as the upper one.
  const int v = std::clamp(value, lo, std::max(lo, hi));
  // With a range of 0 to 100, a channel starting at 10 and a length of 200, value 25 lies at 10 +
  // 25 * 200 / 100 = 60. The product is taken in 64 bits so a wide range does not overflow, and an
  // empty range goes to the start instead of dividing by zero.
  const int along = hi > lo ? start + static_cast<int>(static_cast<long long>(v - lo) * length / (hi - lo)) : start;
  const POINT to = vertical ? POINT{from.x, along} : POINT{along, from.y};
  Drag(trackbar, from, to);
}

// Reports the first tooltip found showing. tip may be null to ask just whether there is one, and
// it is untouched when the result is false.
bool ReadTooltip(ShownTooltip* tip) {
  for (HWND h : zv::controls::ShownTooltips()) {
    zv::controls::ShownTip s;
    if (!zv::controls::TooltipShown(h, &s)) continue;
    if (tip) {
      tip->tooltip = h;
      tip->text = s.text;
      tip->title = s.title;
      tip->icon = s.icon;
      tip->balloon = s.balloon;
      tip->rect = s.rect;
    }
    return true;
  }
  return false;
}

}  // namespace zv::ui
