// `zvhost properties "Morvade Demo Printer" --document --tab "Quick Print"`
// in an X window on a virtual X server: xdotool drags the last profile of
// the page's list onto the second, the list shows the new order, and the
// printer's stored profiles are in the order the test driver finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "host_run.h"
#include "host_x11.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/prsht.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using namespace hostx;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kProfileList = 1149;

// The screen point at the middle of a list item's picture.
POINT ItemOnScreen(HWND list, int item) {
  RECT r{};
  r.left = LVIR_ICON;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  return p;
}

// The profile names `zvhost profiles PRINTER list` shows, in its order.
std::vector<std::string> StoredOrder(const std::vector<std::string>& names) {
  const Result r = Host({"profiles", kPrinter, "list"});
  std::vector<std::pair<size_t, std::string>> found;
  for (const std::string& n : names) {
    const size_t at = r.out.find("  " + n);
    if (at != std::string::npos) found.emplace_back(at, n);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> order;
  for (auto& f : found) order.push_back(f.second);
  return order;
}

class ZvHostQuickPrintProfilesOnX : public PropertiesOnX {};

TEST_F(ZvHostQuickPrintProfilesOnX, DraggingAProfileReordersTheListAndTheStore) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  for (const char* name : {"Alpha", "Bravo", "Charlie"})
    ASSERT_EQ(Host({"profiles", kPrinter, "add", name}).code, 0) << name;
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Quick Print", "--png", pictures.string()});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr, list = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Quick_Print.png", kProfileList, &sheet, &list,
                                 [](HWND h) { return zv::ui::ListViewItemCount(h) == 4; }))
      << "the sheet never showed the profile list";
  ASSERT_FALSE(ended) << result.out << result.err;
  const std::vector<std::u16string> before = zv::ui::ListViewItems(list);
  ASSERT_EQ(before, (std::vector<std::u16string>{u"Factory Default", u"Alpha", u"Bravo", u"Charlie"}));

  // "Charlie" (item 3) pressed, moved in steps and let go over "Alpha".
  const POINT from = ItemOnScreen(list, 3), to = ItemOnScreen(list, 1);
  ASSERT_TRUE(Xdo({"mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"}));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::ListViewItemState(list, 3, LVIS_SELECTED) != 0; }));
  // Each stage waits until the page has taken it, so a slow run (a
  // sanitizer build) meets the moves one by one, as a person makes them:
  // the first move begins the drag, the last one marks "Alpha", and only
  // then is the button let go.
  for (int step = 1; step <= 4; ++step) {
    const int x = from.x + (to.x - from.x) * step / 4, y = from.y + (to.y - from.y) * step / 4 + (step < 4 ? 6 : 0);
    ASSERT_TRUE(Xdo({"mousemove", std::to_string(x), std::to_string(y)}));
    if (step == 1) {
      ASSERT_TRUE(WaitFor([] { return ImageList_GetDragImage(nullptr, nullptr) != nullptr; })) << "no drag began";
    }
  }
  ASSERT_TRUE(WaitFor([&] {
    LVINSERTMARK mark{};
    mark.cbSize = sizeof(mark);
    return SendMessageW(list, LVM_GETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark)) && mark.iItem == 1;
  })) << "the drag never marked \"Alpha\"";
  ASSERT_TRUE(Xdo({"mouseup", "1"}));
  const std::vector<std::u16string> expected{u"Factory Default", u"Charlie", u"Alpha", u"Bravo"};
  EXPECT_TRUE(WaitFor([&] { return zv::ui::ListViewItems(list) == expected; }))
      << zv::Utf16ToUtf8(zv::ui::ListViewItems(list).empty() ? u"" : zv::ui::ListViewItems(list)[1]);

  HWND cancel = GetDlgItem(sheet, IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(cancel)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "Cancel did not end the sheet";
  // The new order was stored when the profile was dropped.
  EXPECT_EQ(StoredOrder({"Factory Default", "Alpha", "Bravo", "Charlie"}),
            (std::vector<std::string>{"Factory Default", "Charlie", "Alpha", "Bravo"}));
}

}  // namespace
