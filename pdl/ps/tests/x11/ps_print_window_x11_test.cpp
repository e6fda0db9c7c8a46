// The screen-print window on a virtual X server (run under run_with_xvfb.sh
// by CTest): shown by the presenter, it holds each page until a person
// clicks it. xdotool clicks through two pages as that person: a left click
// lets the first page go on and keeps the pausing, a right click lets the
// second go on and ends it, so the third does not wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "pdl/ps/print_window.h"
#include "platform/ui_present.h"
#include "platform/winuser.h"
#include "xdotool_output.h"

namespace {

// Checks the condition until it holds; a bounded number of rounds, never a
// judgement of time (enough for a loaded machine).
bool WaitFor(const std::function<bool()>& cond, int rounds = 20000) {
  for (int i = 0; i < rounds; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string Title(HWND hWnd) {
  char text[256] = {};
  GetWindowTextA(hWnd, text, sizeof text);
  return text;
}

// X, Y, WIDTH and HEIGHT of an X window.
std::map<std::string, long> Geometry(unsigned long xid) {
  std::map<std::string, long> g;
  std::string out;
  if (!zvtest::XdoOutput({"getwindowgeometry", "--shell", std::to_string(xid)}, &out)) return g;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) g[line.substr(0, eq)] = std::strtol(line.c_str() + eq + 1, nullptr, 10);
  }
  return g;
}

// Clicks the middle of the X window with the button (1 left, 3 right).
bool ClickMiddle(unsigned long xid, int button) {
  std::map<std::string, long> g = Geometry(xid);
  if (!g.count("X") || !g.count("WIDTH")) return false;
  std::string out;
  return zvtest::XdoOutput({"mousemove", std::to_string(g["X"] + g["WIDTH"] / 2),
                            std::to_string(g["Y"] + g["HEIGHT"] / 2), "click", std::to_string(button)},
                           &out);
}

class PsPrintWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under run_with_xvfb.sh (CTest does)";
    std::string out;
    ASSERT_TRUE(zvtest::XdoOutput({"version"}, &out)) << "xdotool is missing (scripts/setup.sh installs it)";
    std::string error;
    ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
  }
  void TearDown() override { zv::ui::StopX11Presenter(); }

  // Waits for page n while a helper clicks the window with the button until
  // the wait is over (a click that comes before the wait began is lost, so
  // the helper repeats it).
  void ClickThroughPage(CPrintWindow& pw, unsigned long xid, int n, int button) {
    std::atomic<bool> released{false};
    const std::string waiting =
        "ScreenPrint - Page #" + std::to_string(n) + " (Left-Click when done, Right-Click for no pausing)";
    bool heldBeforeClick = false;
    std::thread clicker([&] {
      if (!WaitFor([&] { return released.load() || Title(pw.GetWindow()) == waiting; })) return;
      // Nothing has clicked yet: the page must still be held.
      zv::ui::X11PresenterSync(2000);
      heldBeforeClick = !released.load();
      WaitFor([&] { return released.load() || !ClickMiddle(xid, button); }, 2000);
    });
    pw.WaitForPage(n);
    released = true;
    clicker.join();
    EXPECT_TRUE(heldBeforeClick) << "page " << n << " went on before the click";
    EXPECT_EQ(Title(pw.GetWindow()), "ScreenPrint - Processing - Please wait...");
  }
};

TEST_F(PsPrintWindowX11, ClicksPaceThePages) {
  CPrintWindow pw;
  ASSERT_TRUE(pw.Start(300, 200));
  HWND hWnd = pw.GetWindow();
  ASSERT_NE(hWnd, nullptr);
  unsigned long xid = 0;
  ASSERT_TRUE(WaitFor([&] {
    zv::ui::X11PresenterSync(2000);
    return (xid = zv::ui::X11WindowOf(hWnd)) != 0;
  })) << "the window never became an X window";
  ASSERT_TRUE(WaitFor([&] { return Geometry(xid).count("WIDTH") != 0; }));

  ClickThroughPage(pw, xid, 1, 1);
  EXPECT_TRUE(pw.IsPausing()) << "a left click keeps the pausing";
  ClickThroughPage(pw, xid, 2, 3);
  EXPECT_FALSE(pw.IsPausing()) << "a right click ends it";
  // No pausing: the third page goes on without a click.
  pw.WaitForPage(3);
  EXPECT_EQ(Title(hWnd), "ScreenPrint - Processing - Please wait...");
  pw.Close();
  EXPECT_FALSE(pw.IsRunning());
}

}  // namespace
