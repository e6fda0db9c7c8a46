// The screen-print window: the fit factor, the window its thread makes, the
// titles, the clicks that pace the pages (sent to the window's thread as
// the mouse would), the page image in its black frame, and the end.
#include "pdl/ps/print_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/wingdi_print.h"
#include "vtable_slots.h"

namespace {

using zv::settings::ScopedSetting;

std::string Title(HWND hWnd) {
  char text[256] = {};
  GetWindowTextA(hWnd, text, sizeof text);
  return text;
}

// The destructor is the class's only virtual operation: the first operation
// a derived class adds sits right after its two entries.
struct DerivedWindow : CPrintWindow {
  virtual void Added() {}
};

TEST(PsPrintWindowSlots, OnlyTheDestructor) {
  static_assert(std::has_virtual_destructor_v<CPrintWindow>);
  EXPECT_EQ((ZV_SLOT_OF(DerivedWindow, Added)).entry, 2u);
}

TEST(PsPrintWindow, FitFactor) {
  struct Case {
    INT w, h, cx, cy;
    int steps;  // f = 0.96^steps
  } cases[] = {
      {2000, 3000, 1280, 984, 31},  // 3000 f <= 864 first at 31 steps
      {800, 600, 1920, 1080, 0},    {1840, 960, 1920, 1080, 0},  // exactly the area
      {1841, 100, 1920, 1080, 1},   {100, 961, 1920, 1080, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.cx << "x" << c.cy);
    const double f = CPrintWindow::FitFactor(c.w, c.h, c.cx, c.cy);
    EXPECT_DOUBLE_EQ(f, std::pow(0.96, c.steps));
  }
  EXPECT_GT(3000 * std::pow(0.96, 30), 864.0) << "30 steps are not enough";
  // A screen smaller than the margins still gives a factor.
  EXPECT_GT(CPrintWindow::FitFactor(100, 100, 50, 50), 0.0);
}

class PsPrintWindowTest : public testing::Test {
 protected:
  ScopedSetting width_{"DesktopWidth", "1280"};
  ScopedSetting height_{"DesktopHeight", "984"};
};

TEST_F(PsPrintWindowTest, StartOpensTheWindowOnItsOwnThread) {
  CPrintWindow pw;
  EXPECT_EQ(pw.GetWindow(), nullptr);
  EXPECT_TRUE(pw.IsPausing());
  ASSERT_TRUE(pw.Start(2000, 3000));
  const double f = std::pow(0.96, 31);
  EXPECT_EQ(pw.GetImageSize().cx, static_cast<LONG>(2000 * f));
  EXPECT_EQ(pw.GetImageSize().cy, static_cast<LONG>(3000 * f));
  HWND hWnd = pw.GetWindow();
  ASSERT_NE(hWnd, nullptr);
  EXPECT_TRUE(pw.IsRunning());
  EXPECT_EQ(Title(hWnd), "ScreenPrint");
  EXPECT_NE(GetWindowThreadProcessId(hWnd, nullptr), GetCurrentThreadId());
  EXPECT_TRUE(IsWindowVisible(hWnd));
  RECT rc{};
  GetWindowRect(hWnd, &rc);
  EXPECT_EQ(rc.left, 20);
  EXPECT_EQ(rc.top, 20);
  EXPECT_EQ(rc.right - rc.left, pw.GetImageSize().cx + 60 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(rc.bottom - rc.top,
            pw.GetImageSize().cy + 60 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME));
  // The image starts white.
  EXPECT_EQ(GetPixel(pw.GetImageDC(), 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(GetPixel(pw.GetImageDC(), pw.GetImageSize().cx - 1, pw.GetImageSize().cy - 1) & 0xFFFFFF, 0xFFFFFFu);
  pw.Close();
  EXPECT_FALSE(pw.IsRunning());
  EXPECT_EQ(pw.GetWindow(), nullptr);
  EXPECT_FALSE(IsWindow(hWnd)) << "the window goes with its thread";
}

TEST_F(PsPrintWindowTest, PageTitles) {
  CPrintWindow pw;
  // No window: nothing to title, no wait.
  pw.WaitForPage(1);
  pw.ShowProcessing(1);
  ASSERT_TRUE(pw.Start(600, 800));
  HWND hWnd = pw.GetWindow();
  pw.ShowProcessing(4);
  EXPECT_EQ(Title(hWnd), "ScreenPrint - Page #4 (Processing...)");
  pw.ShowPrinting(5);
  EXPECT_EQ(Title(hWnd), "ScreenPrint - Page #5 (Printing...)");
  // Headless the page goes on at once, titled as processing.
  pw.WaitForPage(3);
  EXPECT_EQ(Title(hWnd), "ScreenPrint - Processing - Please wait...");
}

// The clicks, as the mouse sends them to the window's thread: a left click
// releases the waiting page (the page event) and leaves pausing on; a right
// click releases it and ends the pausing.
TEST_F(PsPrintWindowTest, LeftAndRightClicks) {
  CPrintWindow pw;
  ASSERT_TRUE(pw.Start(600, 800));
  HWND hWnd = pw.GetWindow();
  HANDLE hEvent = OpenEventW(EVENT_ALL_ACCESS, FALSE, CPrintWindow::kPageEventName);
  ASSERT_NE(hEvent, nullptr);
  ResetEvent(hEvent);
  struct Step {
    UINT message;
    bool pausingAfter;
  } steps[] = {{WM_LBUTTONDOWN, true}, {WM_LBUTTONDOWN, true}, {WM_RBUTTONDOWN, false}, {WM_LBUTTONDOWN, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.message);
    EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_TIMEOUT);
    SendMessageW(hWnd, s.message, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_OBJECT_0) << "the page event is signalled";
    EXPECT_EQ(pw.IsPausing(), s.pausingAfter);
  }
  CloseHandle(hEvent);
}

// The page image in its 30-pixel black frame: what the owner drew into the
// memory image shows once it is invalidated.
TEST_F(PsPrintWindowTest, TheImageInItsFrame) {
  CPrintWindow pw;
  ASSERT_TRUE(pw.Start(400, 300));
  HWND hWnd = pw.GetWindow();
  const RECT mark{10, 10, 60, 40};
  FillRect(pw.GetImageDC(), &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  pw.InvalidateImage(nullptr);
  // The paints, on the window's thread. UpdateWindow paints what is still
  // invalid, but the thread may have taken the update itself for a paint
  // still under way, which UpdateWindow does not wait for: a message sent to
  // the thread returns only once that paint is done.
  UpdateWindow(hWnd);
  SendMessageW(hWnd, WM_NULL, 0, 0);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(hWnd, false, &pixels, &w, &h));
  RECT client{};
  GetClientRect(hWnd, &client);
  ASSERT_EQ(client.right, 400 + 60);
  ASSERT_EQ(client.bottom, 300 + 60);
  // The client's top-left corner in the snapshot.
  POINT origin{0, 0};
  ClientToScreen(hWnd, &origin);
  RECT win{};
  GetWindowRect(hWnd, &win);
  const int ox = origin.x - win.left, oy = origin.y - win.top;
  auto px = [&](int x, int y) { return pixels[static_cast<size_t>(oy + y) * w + (ox + x)] & 0xFFFFFF; };
  EXPECT_EQ(px(5, 5), 0u) << "frame";
  EXPECT_EQ(px(30 + 400 + 10, 150), 0u) << "frame right";
  EXPECT_EQ(px(200, 30 + 300 + 10), 0u) << "frame bottom";
  EXPECT_EQ(px(30 + 200, 30 + 200), 0xFFFFFFu) << "white page";
  EXPECT_EQ(px(30 + 20, 30 + 20), 0u) << "the owner's mark";
  pw.ClearImage();
  EXPECT_EQ(GetPixel(pw.GetImageDC(), 20, 20) & 0xFFFFFF, 0xFFFFFFu);
}

// The owner gone while its window thread is still making the window (so
// its start and its close give up waiting, as they do at once under the
// manual clock): the thread ends on its own share of the state, without a
// window loop, touching nothing of the owner.
HANDLE g_hOwnerGone = nullptr;
HANDLE g_hHeldWindowGone = nullptr;

LRESULT HoldingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_NCCREATE) WaitForSingleObject(g_hOwnerGone, INFINITE);
  if (uMsg == WM_NCDESTROY) SetEvent(g_hHeldWindowGone);
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST_F(PsPrintWindowTest, AnOwnerGoneBeforeItsWindowThreadEndsIsNotTouched) {
  zv::clock::ScopedManualClock manual;
  g_hOwnerGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_hHeldWindowGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_hOwnerGone, nullptr);
  ASSERT_NE(g_hHeldWindowGone, nullptr);
  // A class the thread finds registered: its procedure holds the window's
  // creation until the owner is gone.
  constexpr char16_t kHeldClass[] = u"HeldScreenPrint";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = HoldingProc;
  wc.cbWndExtra = sizeof(void*);
  wc.lpszClassName = kHeldClass;
  ASSERT_NE(RegisterClassExW(&wc), 0);
  const size_t threads = zv::threads::RunningCount();
  auto pw = std::make_unique<CPrintWindow>(kHeldClass);
  EXPECT_FALSE(pw->Start(600, 800)) << "the window thread cannot answer while its window is held";
  pw.reset();
  SetEvent(g_hOwnerGone);
  // The window made after the close goes at once, with its thread.
  EXPECT_EQ(WaitForSingleObject(g_hHeldWindowGone, INFINITE), WAIT_OBJECT_0);
  // Its last message comes just before the window leaves its class: the
  // class can go once the window has (a minute at most, a hang guard).
  bool unregistered = false;
  for (int i = 0; i < 60000 && !unregistered; ++i) {
    unregistered = UnregisterClassW(kHeldClass, nullptr) != FALSE;
    if (!unregistered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(unregistered);
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threads, 60000)) << "hang guard";
  CloseHandle(g_hOwnerGone);
  CloseHandle(g_hHeldWindowGone);
}

// The module exports the window procedure under the user-interface feature
// library's name; windows of the class answer through it.
TEST(PsPrintWindowExport, TheProcedureIsExportedAsTheStaticMember) {
  int status = -1;
  char* pszName = abi::__cxa_demangle(kExportPrintWindowProcedure, nullptr, nullptr, &status);
  ASSERT_EQ(status, 0);
  EXPECT_STREQ(pszName, "CPrintWindow::WndProcedure(HWND__*, unsigned int, unsigned long, long)");
  std::free(pszName);
  HMODULE hModule = LoadLibraryW(zv::Utf8ToUtf16(ZV_MODULE_DIR "/VQPS84RE.DLL").c_str());
  ASSERT_NE(hModule, nullptr);
  EXPECT_NE(GetProcAddress(hModule, kExportPrintWindowProcedure), nullptr);
  FreeLibrary(hModule);
}

}  // namespace
