// What the X tests of `zvhost properties` share: xdotool, bounded waits that
// let the presenter catch up, the pixels of an X window and of a written
// picture, the search for the sheet's X window, the command on a thread of
// its own and the fixture that checks the virtual X server and xdotool.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host_run.h"
#include "own_state_folder.h"
#include "xdotool_output.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/ui_present.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

extern char** environ;

namespace hostx {

// Runs xdotool with the arguments; true when it ran and succeeded.
inline bool Xdo(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "xdotool", &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using zvtest::XdoOutput;

// A text property of an X window (WM_NAME, _NET_WM_NAME ...), read over a
// connection of the test.
inline std::string XTextProperty(uint32_t xid, const char* property) {
  std::string text;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (c && !xcb_connection_has_error(c)) {
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(property)), property), nullptr);
    if (a) {
      xcb_get_property_reply_t* r = xcb_get_property_reply(
          c, xcb_get_property(c, 0, xid, a->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
      if (r && r->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<size_t>(xcb_get_property_value_length(r)));
      std::free(r);
    }
    std::free(a);
  }
  if (c) xcb_disconnect(c);
  return text;
}

// A click at a screen point.
inline bool ClickAt(POINT p) { return Xdo({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}); }

// The centre of a window's client area, in screen coordinates.
inline POINT CentreOf(HWND h) {
  const RECT r = zv::ui::ClientRect(h);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Checks the condition until it holds, letting the presenter catch up in
// between; a bounded number of rounds, never a judgement of time (enough
// for a loaded machine: the X tests run beside the others).
inline bool WaitFor(const std::function<bool()>& cond, int rounds = 40000) {
  for (int round = 0; round < rounds; ++round) {
    if (cond()) return true;
    if (zv::ui::X11PresenterRunning()) zv::ui::X11PresenterSync(2000);
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The pixels of an X window as 0x00RRGGBB, read over a connection of the test.
inline bool XPixels(uint32_t xid, int w, int h, std::vector<uint32_t>* out) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ok = c && !xcb_connection_has_error(c);
  if (ok) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, 0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                      0xFFFFFFFFu),
        nullptr);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    ok = r && r->depth == 24 && static_cast<size_t>(xcb_get_image_data_length(r)) >= n * 4;
    if (ok) {
      out->resize(n);
      std::memcpy(out->data(), xcb_get_image_data(r), n * 4);
      for (uint32_t& p : *out) p &= 0x00FFFFFFu;
    }
    std::free(r);
  }
  if (c) xcb_disconnect(c);
  return ok;
}

// Where the X server has an X window: its top-left corner on the screen.
inline bool XWindowOrigin(uint32_t xid, int* x, int* y) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ok = c && !xcb_connection_has_error(c);
  if (ok) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_translate_coordinates_reply_t* r =
        screen ? xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xid, screen->root, 0, 0), nullptr)
               : nullptr;
    ok = r != nullptr;
    if (ok) {
      *x = r->dst_x;
      *y = r->dst_y;
    }
    std::free(r);
  }
  if (c) xcb_disconnect(c);
  return ok;
}

// A PNG the command wrote, as 0x00RRGGBB.
inline bool PngPixels(const std::filesystem::path& file, std::vector<uint32_t>* out, int* w, int* h) {
  std::vector<uint8_t> bgra;
  if (!zv::ui::ReadSnapshotPng(file, &bgra, w, h)) return false;
  out->resize(bgra.size() / 4);
  for (size_t i = 0; i < out->size(); ++i)
    (*out)[i] = static_cast<uint32_t>(bgra[i * 4]) | static_cast<uint32_t>(bgra[i * 4 + 1]) << 8 |
                static_cast<uint32_t>(bgra[i * 4 + 2]) << 16;
  return true;
}

// The top-level X window holding a control of this id (null until one
// shows).
inline HWND FindXWindowHolding(INT nCtrlId) {
  struct Search {
    INT nCtrlId;
    HWND found = nullptr;
  } search{nCtrlId};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (zv::ui::X11WindowOf(h) != 0 && zv::ui::FindById(h, s->nCtrlId)) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Until `ended`: cancels every shown X window (No for a Yes/No box, which
// Cancel does not end), so that a command on another thread comes to its end.
inline void CancelXWindowsUntil(const std::atomic<bool>& ended) {
  while (!ended) {
    EnumWindows(
        [](HWND h, LPARAM) -> BOOL {
          if (zv::ui::X11WindowOf(h) == 0) return TRUE;
          const bool yesNo = !GetDlgItem(h, IDCANCEL) && GetDlgItem(h, IDNO);
          PostMessageW(h, WM_COMMAND, yesNo ? IDNO : IDCANCEL, 0);
          return TRUE;
        },
        0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// `zvhost ARGS` on a thread of its own. Leaving the scope, after a failed
// step too, cancels every shown X window until the command has ended, then
// joins it.
struct HostOnThread {
  std::atomic<bool> ended{false};
  hosttest::Result result{};
  std::thread thread;
  explicit HostOnThread(std::vector<std::string> args)
      : thread([this, args = std::move(args)] {
          result = hosttest::Host(args);
          ended = true;
        }) {}
  ~HostOnThread() {
    CancelXWindowsUntil(ended);
    thread.join();
  }
};

// Waits until the command's sheet has written the page picture and shows,
// on its current page, a visible control of this id that `ready` (when
// given) accepts; the sheet and the control come back through the pointers.
// True also when the command ended first (the caller checks `ended`); false
// when the wait ran out.
inline bool WaitForPageControl(const HostOnThread& command, const std::filesystem::path& picture, INT nCtrlId,
                               HWND* pSheet, HWND* pControl, const std::function<bool(HWND)>& ready = nullptr) {
  return WaitFor([&] {
    if (command.ended) return true;
    if (!std::filesystem::exists(picture)) return false;
    *pSheet = FindXWindowHolding(nCtrlId);
    HWND page = *pSheet ? PropSheet_GetCurrentPageHwnd(*pSheet) : nullptr;
    *pControl = page ? zv::ui::FindById(page, nCtrlId) : nullptr;
    return *pControl && IsWindowVisible(*pControl) && (!ready || ready(*pControl));
  });
}

// The keyboard focus of the thread that runs the window (the command's).
inline HWND FocusOfThreadOf(HWND h) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info) ? info.hwndFocus : nullptr;
}

// The dialog's X window shows the picture the command wrote of it, but for
// the control holding the keyboard focus: the picture was taken with the
// dialog active, which a server without a window manager does not make it.
inline void ExpectXWindowShows(HWND dialog, const std::filesystem::path& picture, const std::string& review) {
  std::vector<uint32_t> written;
  int w = 0, h = 0;
  ASSERT_TRUE(PngPixels(picture, &written, &w, &h));
  const RECT dialogRect = zv::ui::WindowRect(dialog);
  ASSERT_EQ(w, dialogRect.right - dialogRect.left);
  ASSERT_EQ(h, dialogRect.bottom - dialogRect.top);
  RECT focus{};
  if (HWND f = FocusOfThreadOf(dialog); f && f != dialog) {
    const RECT r = zv::ui::WindowRect(f);
    focus = RECT{r.left - dialogRect.left - 2, r.top - dialogRect.top - 2, r.right - dialogRect.left + 2,
                 r.bottom - dialogRect.top + 2};
  }
  const uint32_t xid = zv::ui::X11WindowOf(dialog);
  std::vector<uint32_t> shown;
  auto sameOutsideFocus = [&] {
    if (!XPixels(xid, w, h, &shown) || shown.size() != written.size()) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        const bool inFocus = x >= focus.left && x < focus.right && y >= focus.top && y < focus.bottom;
        if (!inFocus && shown[i] != written[i]) return false;
      }
    return true;
  };
  const bool same = WaitFor(sameOutsideFocus, 300);
  if (!same && shown.size() == written.size()) {
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
    zv::ui::WriteSnapshotForReview("x11", review, view);
  }
  EXPECT_TRUE(same) << "the X window differs from " << picture.string();
}

// Whether a window of the tree (the window and its children) waits for its
// paint.
inline bool PaintPending(HWND top) {
  if (GetUpdateRect(top, nullptr, FALSE)) return true;
  bool pending = false;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM l) -> BOOL {
        if (!IsWindowVisible(h) || !GetUpdateRect(h, nullptr, FALSE)) return TRUE;
        *reinterpret_cast<bool*>(l) = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&pending));
  return pending;
}

// The window's thread has handled what came before (a message sent to it
// is answered once the thread takes its messages again, so the handling
// of an earlier click is over) and has painted the whole window since.
inline bool WaitUntilPainted(HWND top) {
  SendMessageW(top, WM_NULL, 0, 0);
  return WaitFor([&] { return !PaintPending(top); });
}

// The window's picture, drawn as the snapshots are once it has been
// painted, kept for review as <suite>/<name>.png among the snapshots; then
// the X window must show it (ExpectXWindowShows).
inline void ExpectXWindowShowsItsSnapshot(HWND window, std::string_view suite, const std::string& name) {
  ASSERT_TRUE(WaitUntilPainted(window)) << "the window " << name << " was never painted whole";
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(window, true, &pixels, &w, &h));
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  const std::filesystem::path picture = zv::ui::WriteSnapshotForReview(suite, name, view);
  ASSERT_FALSE(picture.empty()) << "the picture " << name << " could not be written";
  ExpectXWindowShows(window, picture, name + "-shown");
}

// Each test on a state folder of its own, on a virtual X server with
// xdotool.
class PropertiesOnX : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under xvfb-run (CTest's zvhost_x11_tests does)";
    ASSERT_TRUE(Xdo({"version"})) << "xdotool is missing (scripts/setup.sh installs it)";
  }
  zv::clock::ScopedManualClock clock_;  // no caret blinks between the picture and the screen
};

}  // namespace hostx
