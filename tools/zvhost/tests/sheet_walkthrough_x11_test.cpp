// The printing preferences of "Morvade Demo Printer" on a virtual X server
// as a person goes through them: the X window's title names the printer
// and the sheet, every tab is clicked, the copies are typed and then
// stepped by the spin button, OK; the settings interface and a job printed
// afterwards carry the copies the sheet showed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ghostscript_test_support.h"
#include "host_run.h"
#include "host_x11.h"
#include "platform/commctrl_tab.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using hostx::CentreOf;
using hostx::ClickAt;
using hostx::HostOnThread;
using hostx::WaitFor;
using hostx::Xdo;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kCopiesEdit = 1508;  // the Basic page's copies

// The shown X window of a property sheet (null until one shows).
HWND FindXSheet() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        if (zv::ui::X11WindowOf(h) == 0 || !PropSheet_GetTabControl(h)) return TRUE;
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The up-down control whose buddy is the window.
HWND SpinOf(HWND buddy) {
  HWND page = GetParent(buddy);
  for (HWND h = GetWindow(page, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    WCHAR cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (std::u16string(cls) == u"msctls_updown32" &&
        reinterpret_cast<HWND>(SendMessageW(h, UDM_GETBUDDY, 0, 0)) == buddy)
      return h;
  }
  return nullptr;
}

// The screen point at the middle of a tab.
POINT TabCentre(HWND tabs, int index) {
  RECT item{};
  SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(tabs, &p);
  return p;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SheetWalkthroughOnX : public hostx::PropertiesOnX {};

TEST_F(SheetWalkthroughOnX, TitleEveryTabCopiesTypedAndSpunThenOkAndWhatPrints) {
  const std::filesystem::path state = folder_ / "walkthrough";
  std::filesystem::create_directories(state);
  Use(state);
  ASSERT_EQ(Host({"demo"}).code, 0);
  HostOnThread command({"properties", kPrinter, "--document"});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (ended) return true;
    sheet = FindXSheet();
    HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
    return page && IsWindowVisible(page);
  })) << "the sheet never showed";
  ASSERT_FALSE(ended) << result.out << result.err;

  // The title, as the X server has it and as xdotool reads it.
  const uint32_t xid = zv::ui::X11WindowOf(sheet);
  ASSERT_NE(xid, 0u);
  const std::string title = std::string(kPrinter) + " Printing Preferences";
  EXPECT_TRUE(WaitFor([&] { return hostx::XTextProperty(xid, "_NET_WM_NAME") == title; }, 300))
      << hostx::XTextProperty(xid, "_NET_WM_NAME");
  EXPECT_EQ(hostx::XTextProperty(xid, "WM_NAME"), title);
  std::string named;
  ASSERT_TRUE(hostx::XdoOutput({"getwindowname", std::to_string(xid)}, &named));
  EXPECT_EQ(named, title);

  // Every tab, clicked where the X window shows it.
  HWND tabs = PropSheet_GetTabControl(sheet);
  ASSERT_NE(tabs, nullptr);
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  ASSERT_GE(count, 3);
  int basic = -1;
  for (int i = count - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ClickAt(TabCentre(tabs, i)));
    EXPECT_TRUE(WaitFor([&] {
      HWND page = PropSheet_GetCurrentPageHwnd(sheet);
      return zv::ui::SheetPageIndex(sheet) == i && page && IsWindowVisible(page);
    })) << "the tab's page did not show";
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    if (page && zv::ui::FindById(page, kCopiesEdit) && IsWindowVisible(zv::ui::FindById(page, kCopiesEdit)) &&
        SpinOf(zv::ui::FindById(page, kCopiesEdit)))
      basic = i;
  }
  ASSERT_GE(basic, 0) << "no page with the copies box and its spin button";

  // The Basic page: 4 typed into the copies box, then one step up.
  ASSERT_TRUE(ClickAt(TabCentre(tabs, basic)));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::SheetPageIndex(sheet) == basic; }));
  HWND page = PropSheet_GetCurrentPageHwnd(sheet);
  HWND copies = zv::ui::FindById(page, kCopiesEdit);
  ASSERT_NE(copies, nullptr);
  HWND spin = SpinOf(copies);
  ASSERT_NE(spin, nullptr);
  // A click in the box (the sheet's thread takes it), then the keys.
  ASSERT_TRUE(ClickAt(CentreOf(copies)));
  ASSERT_TRUE(WaitFor([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(copies, nullptr), &info) && info.hwndFocus == copies;
  })) << "the copies box takes the focus";
  ASSERT_TRUE(Xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "4"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(copies) == u"4"; })) << zv::Utf16ToUtf8(zv::ui::Text(copies));
  const RECT spinRect = zv::ui::WindowRect(spin);
  ASSERT_TRUE(ClickAt(POINT{(spinRect.left + spinRect.right) / 2, spinRect.top + (spinRect.bottom - spinRect.top) / 4}));
  // The spin button steps from what the box shows: 4 becomes 5.
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(copies) == u"5"; }, 300))
      << "the spin button made " << zv::Utf16ToUtf8(zv::ui::Text(copies)) << " of the typed 4";
  const std::string shown = zv::Utf16ToUtf8(zv::ui::Text(copies));

  HWND ok = GetDlgItem(sheet, IDOK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(ok)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(result.code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("are saved as its default"), std::string::npos) << result.out;

  // The settings interface reads what the sheet showed ...
  EXPECT_EQ(Host({"settings", kPrinter, "get", "copies"}).out, "copies = " + shown + "\n");
  // ... and so does a job printed now: the PostScript part's copy count and
  // the job header's.
  const std::filesystem::path job = state / "job.prn";
  ASSERT_EQ(gstest::RunProgram({ZV_GDI_PATH, "print", "-d", kPrinter, "--output", job.string()}), 0);
  const std::string bytes = Read(job);
  EXPECT_NE(bytes.find("/NumCopies " + shown + ">>"), std::string::npos) << "the PostScript part's copies";
  EXPECT_NE(bytes.find("COPY " + shown + ";"), std::string::npos) << "the job header's copies";
}

}  // namespace
