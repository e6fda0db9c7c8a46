// `zvhost properties "Morvade Demo Printer" --document --tab "Quick Print"`
// in an X window on a virtual X server: xdotool presses the page's
// customise button, removes the first shown setting and adds "Toner Save"
// in the dialog's X window, then OK: the page's row of tiles shows the
// toner-save tile and no orientation tile.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "host_run.h"
#include "host_x11.h"
#include "platform/prsht.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_listbox.h"

namespace {

using hosttest::Result;
using namespace hostx;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kCustomise = 1018, kAvailable = 1192, kShown = 1117, kAdd = 1016, kRemove = 1017;
constexpr int kOrientationTile = 1944, kTonerSaveTile = 50000;

// The screen point at the middle of a list box row.
POINT RowOnScreen(HWND list, int row) {
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  return p;
}

bool Shown(HWND page, int id) {
  HWND h = page ? zv::ui::FindById(page, id) : nullptr;
  return h && IsWindowVisible(h);
}

class ZvHostQuickPrintCustomiseOnX : public PropertiesOnX {};

TEST_F(ZvHostQuickPrintCustomiseOnX, AddAndOkInTheDialogChangeTheTiles) {
  ASSERT_EQ(hosttest::Host({"demo"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Quick Print", "--png", pictures.string()});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr, button = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Quick_Print.png", kCustomise, &sheet, &button))
      << "the sheet never showed the customise button";
  ASSERT_FALSE(ended) << result.out << result.err;
  HWND page = PropSheet_GetCurrentPageHwnd(sheet);
  ASSERT_TRUE(WaitFor([&] { return Shown(page, kOrientationTile); })) << "no orientation tile";
  ASSERT_FALSE(Shown(page, kTonerSaveTile));

  ASSERT_TRUE(ClickAt(CentreOf(button)));
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = FindXWindowHolding(kAvailable)) != nullptr; })) << "no dialog";
  HWND shown = GetDlgItem(dialog, kShown), available = GetDlgItem(dialog, kAvailable);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(shown) && SendMessageW(shown, LB_GETCOUNT, 0, 0) == 5; }));
  // The first shown setting (Orientation) goes back to the others.
  ASSERT_TRUE(ClickAt(RowOnScreen(shown, 0)));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, kRemove)) != FALSE; }));
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, kRemove))));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(shown, LB_GETCOUNT, 0, 0) == 4; }));
  // "Toner Save", the row after it, is added.
  ASSERT_EQ(zv::ui::ListItems(available).at(1), u"Toner Save");
  ASSERT_TRUE(ClickAt(RowOnScreen(available, 1)));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, kAdd)) != FALSE; }));
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, kAdd))));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(shown, LB_GETCOUNT, 0, 0) == 5; }));
  EXPECT_EQ(zv::ui::ListItems(shown).back(), u"Toner Save");
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "OK did not close the dialog";

  EXPECT_TRUE(WaitFor([&] { return Shown(page, kTonerSaveTile) && !Shown(page, kOrientationTile); }))
      << "the page's tiles did not follow the choice";
  HWND cancel = GetDlgItem(sheet, IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(cancel)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "Cancel did not end the sheet";
}

}  // namespace
