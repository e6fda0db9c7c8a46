// The X11 presenter on a real X server (run under xvfb-run by CTest): a
// dialog made from a template is shown as an X window; xdotool clicks and
// types into it as a person would; the test driver reads the states, and the
// X window's pixels equal the window's own surface.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "description.h"
#include "platform/clock.h"
#include "xdotool_output.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/ui_present.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/commctrl.h"
#include "platform/winuser_listbox.h"
#include "ui/present/present_port.h"
#include "ui_sample.h"

extern char** environ;

namespace {

// The classic controls a dialog of ours has today.
const char kDialog[] =
    "DIALOGEX 100 30, 20, 200, 120\n"
    "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE\n"
    "CAPTION \"Presenter\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  AUTOCHECKBOX \"&Check\", 10, 10, 8, 100, 12\n"
    "  AUTORADIOBUTTON \"Radio &1\", 11, 10, 24, 80, 12, WS_GROUP | WS_TABSTOP\n"
    "  AUTORADIOBUTTON \"Radio &2\", 12, 10, 38, 80, 12\n"
    "  EDITTEXT 13, 10, 56, 120, 14, ES_AUTOHSCROLL\n"
    "  LTEXT \"A label\", 14, 10, 76, 120, 10\n"
    "  DEFPUSHBUTTON \"OK\", 1, 90, 98, 50, 14\n"
    "  PUSHBUTTON \"Cancel\", 2, 145, 98, 50, 14\n"
    "END\n";

std::vector<uint8_t> CompileDialog() {
  zv::rescomp::Description d;
  std::string error;
  EXPECT_TRUE(zv::rescomp::ParseDescription(kDialog, "x11.zrc", "/", nullptr, &d, &error)) << error;
  for (const auto& r : d.resources)
    if (!r.type.isString && r.type.id == 5) return r.data;
  ADD_FAILURE() << "no dialog";
  return {};
}

std::vector<std::string> g_commands;
// The check box's click gives the edit the focus.
bool g_checkFocusesEdit = false;

INT_PTR DialogProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && g_checkFocusesEdit && LOWORD(w) == 10 && HIWORD(w) == BN_CLICKED) {
    SetFocus(GetDlgItem(h, 13));
    return TRUE;
  }
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    g_commands.push_back(LOWORD(w) == IDOK ? "OK" : "Cancel");
    DestroyWindow(h);
    return TRUE;
  }
  return FALSE;
}

// Runs xdotool with the arguments; true when it ran and succeeded.
bool Xdo(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its output is of no use here; its errors still show.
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

bool HaveXdotool() { return Xdo({"version"}); }

using zvtest::XdoOutput;

HWND g_dialog = nullptr;

// Runs the thread's messages as a modeless dialog's loop does.
void Pump() {
  MSG m;
  for (int i = 0; i < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) break;
    if (g_dialog && IsWindow(g_dialog) && IsDialogMessageW(g_dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Runs the window's messages and lets the presenter catch up until the
// condition holds; a bounded number of rounds, never a judgement of time
// (enough for a loaded machine: the X tests run beside the others). Then the
// presenter has shown what the windows did.
bool WaitFor(const std::function<bool()>& cond) {
  for (int round = 0; round < 30000; ++round) {
    Pump();
    bool done = cond();
    if (!done) {
      zv::ui::X11PresenterSync(2000);
      Pump();
      done = cond();
    }
    if (done) {
      zv::ui::X11PresenterSync(2000);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

POINT CentreOf(HWND h) {
  RECT r = zv::ui::ClientRect(h);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool ClickAt(POINT p) {
  return Xdo({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
}

// The test's own connection to the X server: reads what the server shows.
class XView {
 public:
  XView() {
    c_ = xcb_connect(nullptr, nullptr);
    if (c_ && xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
    }
    if (c_) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~XView() {
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return c_ != nullptr; }
  // The window's pixels as 0x00RRGGBB.
  bool Pixels(uint32_t xid, int w, int h, std::vector<uint32_t>* out) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, 0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                      0xFFFFFFFFu),
        nullptr);
    if (!r) return false;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    const bool ok = r->depth == 24 && static_cast<size_t>(xcb_get_image_data_length(r)) >= n * 4;
    if (ok) {
      out->resize(n);
      std::memcpy(out->data(), xcb_get_image_data(r), n * 4);
      for (uint32_t& p : *out) p &= 0x00FFFFFFu;
    }
    std::free(r);
    return ok;
  }
  // The window's rectangle on the root.
  bool Geometry(uint32_t xid, RECT* out) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, xid), nullptr);
    if (!g) return false;
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, xid, root_, 0, 0), nullptr);
    bool ok = t != nullptr;
    if (ok) *out = RECT{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
    std::free(t);
    std::free(g);
    return ok;
  }
  bool OverrideRedirect(uint32_t xid, bool* out) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, xid), nullptr);
    if (!a) return false;
    *out = a->override_redirect != 0;
    const bool viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
  }
  // What a window manager sends when the user closes a window (`about`: the
  // window the message names, the destination's own by default).
  void SendDelete(uint32_t xid, uint32_t about = 0) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = about ? about : xid;
    e.type = Atom("WM_PROTOCOLS");
    e.data.data32[0] = Atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, xid, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }
  // A text property of a window.
  std::string Text(uint32_t xid, const char* property) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, xid, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr);
    std::string out;
    if (r && r->format == 8)
      out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                 static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return out;
  }
  // A made-up event, as any client may send one to any window.
  void SendRaw(uint32_t destination, const void* event32) {
    xcb_send_event(c_, 0, destination, XCB_EVENT_MASK_NO_EVENT, static_cast<const char*>(event32));
    xcb_flush(c_);
  }
  // A window of this connection (not the presenter's).
  uint32_t MakeWindow() {
    xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c_);
    return w;
  }
  // Shows a window of this connection and gives it the keyboard.
  void FocusOwnWindow() {
    const uint32_t w = MakeWindow();
    xcb_map_window(c_, w);
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    RoundTrip();
  }
  // Returns once the server has taken every request sent before.
  void RoundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  // Closes the connection of the client that made the window.
  void KillClientOf(uint32_t xid) {
    xcb_kill_client(c_, xid);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  }
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

class X11Presenter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Run by CTest through run_with_xvfb.sh; without an X server or
    // xdotool the test fails, it never skips.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under xvfb-run (CTest's ui_x11_tests does)";
    ASSERT_TRUE(HaveXdotool()) << "xdotool is missing (scripts/setup.sh installs it)";
    std::string error;
    ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
    ASSERT_TRUE(view_.ok());
    bytes_ = CompileDialog();
    ASSERT_FALSE(bytes_.empty());
    dlg_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()), nullptr,
                                      DialogProc, 0);
    ASSERT_NE(dlg_, nullptr);
    g_dialog = dlg_;
    ASSERT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(dlg_) != 0; })) << "the dialog never became an X window";
    xid_ = zv::ui::X11WindowOf(dlg_);
  }
  void TearDown() override {
    if (dlg_ && IsWindow(dlg_)) DestroyWindow(dlg_);
    Pump();
    zv::ui::StopX11Presenter();
    g_commands.clear();
    g_checkFocusesEdit = false;
    g_dialog = nullptr;
  }
  HWND Item(int id) { return GetDlgItem(dlg_, id); }

  // Compares the X window's pixels with the window's surface.
  void ExpectScreenMatchesSurface(const char* name) { ExpectScreenMatchesSurface(name, dlg_, xid_); }
  void ExpectScreenMatchesSurface(const char* name, HWND top, uint32_t xid) {
    Pump();
    ASSERT_TRUE(zv::ui::X11PresenterSync());
    std::vector<uint32_t> surface, shown;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::wm::SurfacePixels(top, &surface, &w, &h));
    for (uint32_t& p : surface) p &= 0x00FFFFFFu;
    ASSERT_TRUE(view_.Pixels(xid, w, h, &shown));
    size_t differ = 0;
    for (size_t i = 0; i < surface.size(); ++i) differ += surface[i] != shown[i];
    if (differ) {
      const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(surface.data())};
      const zv::ui::SurfaceView b{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
      zv::ui::WriteSnapshotForReview("x11", std::string(name) + "-surface", a);
      zv::ui::WriteSnapshotForReview("x11", std::string(name) + "-x", b);
    }
    EXPECT_EQ(differ, 0u) << name << ": pixels of the X window differ from the surface";
  }

  zv::clock::ScopedManualClock clock_;  // no caret blinks between the two reads
  XView view_;
  std::vector<uint8_t> bytes_;
  HWND dlg_ = nullptr;
  uint32_t xid_ = 0;
};

TEST_F(X11Presenter, ClicksAndTypingReachTheControlsAndTheScreenShowsTheSurface) {
  // The desktop is the X screen (xvfb-run's 1024 x 768).
  EXPECT_EQ(zv::screen::Width(), 1024);
  EXPECT_EQ(zv::screen::Height(), 768);
  RECT onScreen{};
  ASSERT_TRUE(view_.Geometry(xid_, &onScreen));
  const RECT ours = zv::ui::WindowRect(dlg_);
  EXPECT_EQ(onScreen.left, ours.left);
  EXPECT_EQ(onScreen.top, ours.top);
  EXPECT_EQ(onScreen.right, ours.right);
  EXPECT_EQ(onScreen.bottom, ours.bottom);
  bool overrideRedirect = true;
  EXPECT_TRUE(view_.OverrideRedirect(xid_, &overrideRedirect)) << "mapped";
  EXPECT_FALSE(overrideRedirect) << "a captioned window is a managed one";
  EXPECT_EQ(view_.Text(xid_, "_NET_WM_NAME"), "Presenter");
  ExpectScreenMatchesSurface("shown");

  ASSERT_TRUE(ClickAt(CentreOf(Item(10))));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(dlg_, 10) == BST_CHECKED; })) << "the check box";
  ASSERT_TRUE(ClickAt(CentreOf(Item(12))));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(dlg_, 12) == BST_CHECKED; })) << "radio button 2";
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 11), static_cast<UINT>(BST_UNCHECKED));

  ASSERT_TRUE(ClickAt(CentreOf(Item(13))));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Focus() == Item(13); })) << "the edit takes the focus";
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "Hi, X!"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(Item(13)) == u"Hi, X!"; }))
      << "typed: " << std::string(zv::ui::Text(Item(13)).begin(), zv::ui::Text(Item(13)).end());
  ExpectScreenMatchesSurface("typed");

  // Tab and Shift+Tab through the dialog's keys: the modifier comes along.
  ASSERT_TRUE(Xdo({"key", "Tab"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Focus() == Item(IDOK); })) << "Tab: the next tab stop";
  ASSERT_TRUE(Xdo({"key", "shift+Tab"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Focus() == Item(13); })) << "Shift+Tab: back to the edit";
  EXPECT_EQ(zv::ui::Text(Item(13)), u"Hi, X!");

  // The wheel, a notch each way, at the focus window.
  {
    zv::ui::MessageSpy spy(Item(13));
    ASSERT_TRUE(Xdo({"click", "4", "click", "5"}));
    std::vector<int> deltas;
    EXPECT_TRUE(WaitFor([&] {
      for (const zv::ui::SpiedMessage& m : spy.Take())
        if (m.msg == WM_MOUSEWHEEL) deltas.push_back(static_cast<short>(HIWORD(m.wParam)));
      return deltas.size() >= 2;
    }));
    EXPECT_EQ(deltas, (std::vector<int>{WHEEL_DELTA, -WHEEL_DELTA}));
  }

  // Enter presses the default button (the keys go through the dialog's).
  ASSERT_TRUE(Xdo({"key", "Return"}));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg_); })) << "OK ended the dialog";
  EXPECT_EQ(g_commands, std::vector<std::string>{"OK"});
  EXPECT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(dlg_) == 0; })) << "its X window went with it";
}

// The X window's name is the window's title, as a window manager and
// xdotool read it (WM_NAME and _NET_WM_NAME, UTF-8), and it follows the
// title when the window sets another one while it shows.
TEST_F(X11Presenter, TheWindowsTitleIsItsXNameAndFollowsItsText) {
  std::string name;
  ASSERT_TRUE(XdoOutput({"getwindowname", std::to_string(xid_)}, &name));
  EXPECT_EQ(name, "Presenter");
  EXPECT_EQ(view_.Text(xid_, "WM_NAME"), "Presenter");

  const std::u16string title = u"Morvade Demo Printer Printing Preferences \u00e9\u00e8";
  ASSERT_TRUE(SetWindowTextW(dlg_, title.c_str()));
  const std::string utf8 = "Morvade Demo Printer Printing Preferences \xc3\xa9\xc3\xa8";
  EXPECT_TRUE(WaitFor([&] { return view_.Text(xid_, "_NET_WM_NAME") == utf8; }))
      << "the X window's name: " << view_.Text(xid_, "_NET_WM_NAME");
  EXPECT_EQ(view_.Text(xid_, "WM_NAME"), utf8);
  ASSERT_TRUE(XdoOutput({"getwindowname", std::to_string(xid_)}, &name));
  EXPECT_EQ(name, utf8);

  // A child's text is no title.
  ASSERT_TRUE(SetWindowTextW(Item(14), u"Another label"));
  Pump();
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  EXPECT_EQ(view_.Text(xid_, "_NET_WM_NAME"), utf8);
  // An empty title empties the name.
  ASSERT_TRUE(SetWindowTextW(dlg_, u""));
  EXPECT_TRUE(WaitFor([&] { return view_.Text(xid_, "WM_NAME").empty(); }));
}

TEST_F(X11Presenter, DraggingTheCaptionMovesBothWindowsAndClosingSendsCancel) {
  const RECT before = zv::ui::WindowRect(dlg_);
  const POINT grab{before.left + 60, before.top + 12};  // on the caption
  zv::ui::MessageSpy spy(dlg_);
  ASSERT_TRUE(Xdo({"mousemove", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1"}));
  ASSERT_TRUE(WaitFor([&] { return GetCapture() == dlg_; })) << "the caption drag began";
  ASSERT_TRUE(Xdo({"mousemove", std::to_string(grab.x + 50), std::to_string(grab.y + 30)}));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::WindowRect(dlg_).left == before.left + 50; })) << "it follows";
  ASSERT_TRUE(Xdo({"mouseup", "1"}));
  ASSERT_TRUE(WaitFor([&] { return GetCapture() == nullptr; }));
  const RECT after = zv::ui::WindowRect(dlg_);
  EXPECT_EQ(after.left, before.left + 50);
  EXPECT_EQ(after.top, before.top + 30);
  std::vector<UINT> seen = spy.TakeNumbers();
  auto has = [&](UINT m) { return std::find(seen.begin(), seen.end(), m) != seen.end(); };
  EXPECT_TRUE(has(WM_MOVE));
  EXPECT_TRUE(has(WM_EXITSIZEMOVE));
  RECT onScreen{};
  ASSERT_TRUE(WaitFor([&] { return view_.Geometry(xid_, &onScreen) && onScreen.left == after.left; }));
  EXPECT_EQ(onScreen.top, after.top);
  ExpectScreenMatchesSurface("moved");

  // The window manager's close: SC_CLOSE, then the dialog's Cancel.
  view_.SendDelete(xid_);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg_); }));
  EXPECT_EQ(g_commands, std::vector<std::string>{"Cancel"});
}

TEST_F(X11Presenter, PopupsAreOverrideRedirectAndExposeIsAnsweredFromTheSurface) {
  // Over the dialog: when it goes, the X server asks the dialog's X window
  // for the pixels it uncovered.
  const RECT d = zv::ui::WindowRect(dlg_);
  HWND popup = CreateWindowExW(0, u"Static", u"popup", WS_POPUP | WS_BORDER | WS_VISIBLE, d.left + 20, d.top + 30,
                               120, 60, dlg_, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(popup) != 0; }));
  bool overrideRedirect = false;
  EXPECT_TRUE(view_.OverrideRedirect(zv::ui::X11WindowOf(popup), &overrideRedirect));
  EXPECT_TRUE(overrideRedirect);
  ShowWindow(popup, SW_HIDE);
  EXPECT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(popup) == 0; })) << "hidden: the X window goes";
  ExpectScreenMatchesSurface("exposed");
  DestroyWindow(popup);
}

TEST_F(X11Presenter, EventsAboutOtherWindowsAndSizesPastTheWindowAreIgnored) {
  const uint32_t other = view_.MakeWindow();
  // A close naming a window the presenter did not make.
  view_.SendDelete(xid_, other);
  // An Expose far past the window's size, and one naming the other window.
  xcb_expose_event_t e{};
  e.response_type = XCB_EXPOSE;
  e.window = xid_;
  e.x = 30000;
  e.y = 65000;
  e.width = 65535;
  e.height = 65535;
  view_.SendRaw(xid_, &e);
  e.window = other;
  e.x = e.y = 0;
  view_.SendRaw(xid_, &e);
  // A move and a click naming the other window, on the OK button.
  const POINT ok = CentreOf(Item(IDOK));
  xcb_motion_notify_event_t m{};
  m.response_type = XCB_MOTION_NOTIFY;
  m.event = other;
  m.root_x = static_cast<int16_t>(ok.x);
  m.root_y = static_cast<int16_t>(ok.y);
  view_.SendRaw(xid_, &m);
  xcb_button_press_event_t b{};
  b.response_type = XCB_BUTTON_PRESS;
  b.detail = 1;
  b.event = other;
  b.root_x = static_cast<int16_t>(ok.x);
  b.root_y = static_cast<int16_t>(ok.y);
  view_.SendRaw(xid_, &b);
  b.response_type = XCB_BUTTON_RELEASE;
  view_.SendRaw(xid_, &b);
  // The server has sent them; the presenter read them by the first sync
  // and handled them before it took the second.
  view_.RoundTrip();
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  Pump();
  EXPECT_TRUE(IsWindow(dlg_));
  EXPECT_TRUE(g_commands.empty()) << g_commands.front();
  ExpectScreenMatchesSurface("made-up events");
  view_.SendDelete(xid_);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg_); }));
  EXPECT_EQ(g_commands, std::vector<std::string>{"Cancel"}) << "only the real close did anything";
}

// Hides itself when pressed and holds the mouse until the release.
std::vector<UINT> g_closerSeen;
LRESULT CloserProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) g_closerSeen.push_back(m);
  if (m == WM_LBUTTONDOWN) {
    SetCapture(h);
    ShowWindow(h, SW_HIDE);
    return 0;
  }
  if (m == WM_LBUTTONUP) {
    ReleaseCapture();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// The press takes its X window away before the presenter has read the
// release, which the X server addressed to that window: the press still
// ends.
TEST_F(X11Presenter, AReleaseOnAPopupThePressClosedEndsThePress) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CloserProc;
  wc.lpszClassName = u"ZvX11Closer";
  static const bool registered = RegisterClassExW(&wc) != 0;
  ASSERT_TRUE(registered);
  g_closerSeen.clear();
  const RECT d = zv::ui::WindowRect(dlg_);
  HWND popup = CreateWindowExW(0, u"ZvX11Closer", u"", WS_POPUP | WS_VISIBLE, d.left + 20, d.top + 30, 80, 40, dlg_,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(popup) != 0; }));
  ASSERT_TRUE(ClickAt(POINT{d.left + 60, d.top + 50}));
  // Both at the presenter before this thread takes the press.
  view_.RoundTrip();
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  EXPECT_TRUE(WaitFor([&] { return g_closerSeen.size() >= 2; })) << "the release did not arrive";
  EXPECT_EQ(g_closerSeen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(zv::ui::X11WindowOf(popup), 0u);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  DestroyWindow(popup);
}

// Paints blocks of 50 x 3 pixels, each of its own colour.
LRESULT GradientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c{};
  GetClientRect(h, &c);
  const LONG width = c.right, height = c.bottom;
  for (LONG y = 0; y < height; y += 3) {
    for (LONG x = 0; x < width; x += 50) {
      HBRUSH b = CreateSolidBrush(RGB(y & 0xFF, (y >> 8) * 60 + x / 5, (x * 7 + y) & 0xFF));
      RECT r{x, y, x + 50, y + 3};
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
  }
  EndPaint(h, &ps);
  return 0;
}

TEST_F(X11Presenter, ALargeWindowGoesUpInStripsRowsInTheirPlaces) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = GradientProc;
  wc.lpszClassName = u"ZvX11Gradient";
  static const bool registered = RegisterClassExW(&wc) != 0;
  ASSERT_TRUE(registered);
  // 900 x 700 x 4 bytes: several put-image requests.
  HWND big = CreateWindowExW(0, u"ZvX11Gradient", u"", WS_POPUP | WS_VISIBLE, 20, 30, 900, 700, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(big, nullptr);
  ASSERT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(big) != 0; }));
  ExpectScreenMatchesSurface("large", big, zv::ui::X11WindowOf(big));
  DestroyWindow(big);
}

TEST_F(X11Presenter, KeysHeldWhenTheKeyboardGoesElsewhereGoUp) {
  ASSERT_TRUE(ClickAt(CentreOf(Item(13))));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::Focus() == Item(13); }));
  ASSERT_TRUE(Xdo({"keydown", "shift"}));
  ASSERT_TRUE(WaitFor([&] { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }));
  // Another client's window takes the keyboard: its release goes there.
  view_.FocusOwnWindow();
  EXPECT_TRUE(WaitFor([&] { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) == 0; })) << "Shift stayed down";
  ASSERT_TRUE(Xdo({"keyup", "shift"}));
}

// Keys typed straight after a click whose release moves the focus, before
// the thread has taken that release: they go where the release put the
// focus.
TEST_F(X11Presenter, KeysTypedBeforeTheThreadTookAClickGoWhereTheClickPutTheFocus) {
  g_checkFocusesEdit = true;
  ASSERT_TRUE(ClickAt(CentreOf(Item(10))));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "ab"}));
  view_.RoundTrip();
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(Item(13)) == u"ab"; }))
      << "the edit has: " << std::string(zv::ui::Text(Item(13)).begin(), zv::ui::Text(Item(13)).end());
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 10), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(zv::ui::Focus(), Item(13));
}

TEST_F(X11Presenter, ALostConnectionEndsThePresenterNotTheProcess) {
  view_.KillClientOf(xid_);
  // The presenter writes to the closed connection before it reads that it
  // is gone: the write fails, no signal ends the process.
  for (int i = 0; i < 3; ++i) {
    InvalidateRect(dlg_, nullptr, TRUE);
    Pump();
  }
  ASSERT_TRUE(WaitFor([&] { return !zv::ui::X11PresenterRunning(); })) << "the presenter saw its connection go";
  EXPECT_FALSE(zv::ui::X11PresenterSync(1000));
  EXPECT_EQ(zv::ui::X11WindowOf(dlg_), 0u);
  // The windows carry on headless.
  zv::ui::Click(Item(10));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 10), static_cast<UINT>(BST_CHECKED));
  // And a new presenter shows them again.
  std::string error;
  ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
  EXPECT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(dlg_) != 0; }));
  xid_ = zv::ui::X11WindowOf(dlg_);
  ExpectScreenMatchesSurface("restarted");
}

// The platform's own Save dialog, shown because a person answers: xdotool
// types a name into it and clicks Save, and the call answers that name in
// the folder the dialog showed.
TEST(X11CommonDialog, TheSaveDialogAnswersTheNameAPersonTypes) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under xvfb-run (CTest's ui_x11_tests does)";
  ASSERT_TRUE(HaveXdotool()) << "xdotool is missing (scripts/setup.sh installs it)";
  std::string error;
  ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
  char16_t file[MAX_PATH] = u"";
  OPENFILENAMEW o{};
  o.lStructSize = sizeof o;
  o.lpstrFile = file;
  o.nMaxFile = MAX_PATH;
  o.lpstrFilter = u"Text\0*.txt\0";
  o.lpstrDefExt = u"txt";
  o.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  std::u16string folder;
  bool shown = false, typed = false, ended = false;
  zv::ui::InLoop loop;
  loop.Then([&] {
    HWND dlg = zv::ui::FindByCaption(u"Save As");
    if (!dlg) return;
    g_dialog = dlg;
    shown = WaitFor([&] { return zv::ui::X11WindowOf(dlg) != 0; });
    HWND name = GetDlgItem(dlg, 0x480);
    folder = zv::ui::Text(GetDlgItem(dlg, 0x47E));
    typed = shown && ClickAt(CentreOf(name)) && WaitFor([&] { return zv::ui::Focus() == name; }) &&
            Xdo({"type", "--delay", "1", "from-x"}) && WaitFor([&] { return zv::ui::Text(name) == u"from-x"; });
    if (typed && ClickAt(CentreOf(GetDlgItem(dlg, IDOK)))) ended = WaitFor([&] { return !IsWindowVisible(dlg); });
    EndDialog(dlg, IDCANCEL);  // harmless once Save ended it
    g_dialog = nullptr;
  });
  const BOOL saved = GetSaveFileNameW(&o);
  zv::ui::StopX11Presenter();
  EXPECT_TRUE(shown) << "the dialog never became an X window";
  EXPECT_TRUE(typed) << "the name did not arrive";
  EXPECT_TRUE(ended) << "Save did not end the dialog";
  ASSERT_TRUE(saved);
  ASSERT_FALSE(folder.empty());
  const std::u16string want = folder + (folder.back() == u'\\' ? u"" : u"\\") + u"from-x.txt";
  EXPECT_EQ(std::u16string(file), want);
}

// A message box no script answers waits for the person: it shows as an X
// window, xdotool clicks its No button, and the call answers No.
TEST(X11MessageBox, APersonsClickAnswersTheBox) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under xvfb-run (CTest's ui_x11_tests does)";
  ASSERT_TRUE(HaveXdotool()) << "xdotool is missing (scripts/setup.sh installs it)";
  std::string error;
  ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
  zv::msgbox::Clear();
  bool shown = false, clicked = false;
  zv::ui::InLoop loop;
  loop.Then([&] {
    HWND box = zv::ui::FindByCaption(u"Replace");
    if (!box) return;
    g_dialog = box;
    shown = WaitFor([&] { return zv::ui::X11WindowOf(box) != 0; });
    clicked = shown && ClickAt(CentreOf(GetDlgItem(box, IDNO))) && WaitFor([&] { return !IsWindowVisible(box); });
    EndDialog(box, IDCANCEL);  // harmless once the click ended it
    g_dialog = nullptr;
  });
  const int answer = MessageBoxW(nullptr, u"Replace the file?", u"Replace", MB_YESNOCANCEL | MB_ICONQUESTION);
  zv::ui::StopX11Presenter();
  EXPECT_TRUE(shown) << "the box never became an X window";
  EXPECT_TRUE(clicked) << "the click did not end the box";
  EXPECT_EQ(answer, IDNO);
  const std::vector<zv::msgbox::Record> records = zv::msgbox::Shown();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].answer, IDNO);
  EXPECT_EQ(records[0].text, u"Replace the file?");
}

TEST(X11PresenterStart, NoDisplayIsAnErrorNotACrash) {
  std::string error;
  EXPECT_FALSE(zv::ui::StartX11Presenter(":987654", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(zv::ui::X11PresenterRunning());
  zv::ui::StopX11Presenter();
}

// The sample dialog of `zvhost ui-sample` (its template linked into this
// program's resources) on the X server: xdotool chooses a paper size in the
// drop-down list, steps the copies up, clicks a check box and a radio
// button and types a name; the driver reads the values back, and the X
// window shows the surface.
class X11SampleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under xvfb-run (CTest's ui_x11_tests does)";
    ASSERT_TRUE(HaveXdotool()) << "xdotool is missing (scripts/setup.sh installs it)";
    std::string error;
    ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
    ASSERT_TRUE(view_.ok());
    dlg_ = zvhost::CreateSampleDialog(nullptr, false, nullptr, &error);
    ASSERT_NE(dlg_, nullptr) << error;
    g_dialog = dlg_;
    ASSERT_TRUE(WaitFor([&] { return zv::ui::X11WindowOf(dlg_) != 0; })) << "the sample never became an X window";
    xid_ = zv::ui::X11WindowOf(dlg_);
  }
  void TearDown() override {
    if (dlg_ && IsWindow(dlg_)) DestroyWindow(dlg_);
    Pump();
    zv::ui::StopX11Presenter();
    g_dialog = nullptr;
  }
  HWND Item(int id) { return GetDlgItem(dlg_, id); }
  // A client point of a window on the screen.
  static POINT OnScreen(HWND h, POINT client) {
    ClientToScreen(h, &client);
    return client;
  }

  zv::clock::ScopedManualClock clock_;  // no caret blinks between the two reads
  XView view_;
  HWND dlg_ = nullptr;
  uint32_t xid_ = 0;
};

TEST_F(X11SampleDialog, AComboItemTheUpDownAndTheButtonsTakeAPersonsClicks) {
  // A paper size from the drop-down list: a click opens it, one chooses.
  HWND paper = Item(zvhost::kSamplePaperSize);
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(zv::ui::ListSelection(paper), std::vector<int>{0});
  ASSERT_TRUE(ClickAt(CentreOf(paper)));
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    list = zv::ui::DroppedList(paper);
    return list && zv::ui::X11WindowOf(list) != 0;
  })) << "the list did not open";
  const int letter = zv::ui::FindListItem(paper, u"Letter");
  ASSERT_EQ(letter, 2);
  RECT item{};
  ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(letter), reinterpret_cast<LPARAM>(&item)), LB_ERR);
  ASSERT_TRUE(ClickAt(OnScreen(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2})));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::DroppedList(paper) == nullptr; })) << "the list closed";
  EXPECT_EQ(zv::ui::ListSelection(paper), std::vector<int>{letter});
  EXPECT_EQ(zv::ui::Text(paper), u"Letter");

  // The up-down's up arrow: one more copy, in its buddy too.
  HWND updown = Item(zvhost::kSampleCopiesUpDown);
  ASSERT_NE(updown, nullptr);
  RECT ud{};
  GetClientRect(updown, &ud);
  ASSERT_TRUE(ClickAt(OnScreen(updown, POINT{ud.right / 2, ud.bottom / 4})));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(updown, UDM_GETPOS32, 0, 0) == zvhost::kSampleCopiesStart + 1; }))
      << "position " << SendMessageW(updown, UDM_GETPOS32, 0, 0);
  EXPECT_EQ(zv::ui::Text(Item(zvhost::kSampleCopies)), u"3");

  // The check box (checked to begin with) and the second radio button.
  ASSERT_TRUE(ClickAt(CentreOf(Item(zvhost::kSampleCheckBox))));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(dlg_, zvhost::kSampleCheckBox) == BST_UNCHECKED; }));
  ASSERT_TRUE(ClickAt(CentreOf(Item(zvhost::kSampleRadioTwo))));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(dlg_, zvhost::kSampleRadioTwo) == BST_CHECKED; }));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, zvhost::kSampleRadioOne), static_cast<UINT>(BST_UNCHECKED));

  // Typing at the end of the name.
  HWND name = Item(zvhost::kSampleName);
  ASSERT_TRUE(ClickAt(CentreOf(name)));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::Focus() == name; }));
  ASSERT_TRUE(Xdo({"key", "End"}));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", " 2"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(name) == u"Morvade Demo Printer 2"; }));

  // What the X server shows is the dialog's surface.
  Pump();
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  std::vector<uint32_t> surface, shown;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(dlg_, &surface, &w, &h));
  for (uint32_t& p : surface) p &= 0x00FFFFFFu;
  ASSERT_TRUE(view_.Pixels(xid_, w, h, &shown));
  EXPECT_TRUE(surface == shown) << "the X window's pixels differ from the sample's surface";

  // Closing the window ends the sample.
  view_.SendDelete(xid_);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg_); }));
}

// A person lets go of the up-down's arrow and clicks the check box before
// the dialog's thread has taken the release: the up-down still holds the
// mouse then, yet the click is the check box's, as it would be had the
// thread kept up.
TEST_F(X11SampleDialog, AClickTheThreadHasNotCaughtUpWithGoesToTheWindowUnderThePointer) {
  HWND updown = Item(zvhost::kSampleCopiesUpDown);
  HWND box = Item(zvhost::kSampleCheckBox);
  ASSERT_NE(updown, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(IsDlgButtonChecked(dlg_, zvhost::kSampleCheckBox), static_cast<UINT>(BST_CHECKED));
  RECT ud{};
  GetClientRect(updown, &ud);
  const POINT arrow = OnScreen(updown, POINT{ud.right / 2, ud.bottom / 4});
  ASSERT_TRUE(Xdo({"mousemove", std::to_string(arrow.x), std::to_string(arrow.y), "mousedown", "1"}));
  ASSERT_TRUE(WaitFor([&] { return GetCapture() == updown; })) << "the arrow took the mouse";
  // The release and the whole click reach the server; the presenter reads
  // them all (the first round trip) and has handed them on by the second,
  // while this thread takes none of them.
  const POINT centre = CentreOf(box);
  ASSERT_TRUE(Xdo({"mouseup", "1", "mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"}));
  view_.RoundTrip();
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  ASSERT_TRUE(zv::ui::X11PresenterSync());
  EXPECT_EQ(GetCapture(), updown) << "nothing taken yet";
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(dlg_, zvhost::kSampleCheckBox) == BST_UNCHECKED; }))
      << "the check box's click went elsewhere";
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), zvhost::kSampleCopiesStart + 1) << "one press on the arrow";
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
