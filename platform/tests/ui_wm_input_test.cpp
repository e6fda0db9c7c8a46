// Input through the present port's input side: hit tests, mouse messages,
// double clicks, mouse tracking, capture, keys, hot keys and the focus.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/settings.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

using uiwm_test::Log;
using uiwm_test::Make;
using zv::wm::Button;

// The expected hits and client coordinates in these tests follow from four fixed places: P covers
// screen 100 to 299 both ways, C (110,110) to (159,139), and G and U both (200,200) to (249,249).
// Moving one window means working those numbers out again.
class WmInput : public ::testing::Test {
 protected:
  void SetUp() override {
    uiwm_test::RegisterLogClass();
    // G answers HTTRANSPARENT (as a group box does) and lies over U.
    uiwm_test::CurrentAnswer() = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
      // True makes *r the message's result, false lets the window handle it as usual. While the
      // windows are being made g_ is still null, so nothing matches until Make has returned G.
      if (m == WM_NCHITTEST && h == g_) {
        *r = HTTRANSPARENT;
        return true;
      }
      return false;
    };
    top_ = Make(u"P", WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 200, 200);
    c_ = Make(u"C", WS_CHILD | WS_VISIBLE, top_, 10, 10, 50, 30, 0, 5);
    g_ = Make(u"G", WS_CHILD | WS_VISIBLE, top_, 100, 100, 50, 50, 0, 6);
    u_ = Make(u"U", WS_CHILD | WS_VISIBLE, top_, 100, 100, 50, 50, 0, 7);
    uiwm_test::Pump();
  }
  // Capture is dropped first, so a test that stopped midway leaves none behind. The answer is
  // cleared last because it reads g_ through this, and destroying P and its children still sends
  // messages.
  void TearDown() override {
    ReleaseCapture();
    DestroyWindow(top_);
    uiwm_test::Pump();
    uiwm_test::CurrentAnswer() = nullptr;
  }
  // The pump has to come before Stop: button, move and key messages are posted by the action and
  // handled there. The result is the log in order, as "window:message" names, cut down to the
  // messages in only.
  std::vector<std::string> Run(const std::function<void()>& act, const std::vector<UINT>& only) {
    Log::Get().Start();
    act();
    uiwm_test::Pump();
    return Log::Names(Log::Get().Stop(), only);
  }
  // Time moves when a test calls Advance, so double clicks and hovers depend on given numbers and
  // not on the machine's speed.
  zv::clock::ScopedManualClock clock_;
  HWND top_ = nullptr, c_ = nullptr, g_ = nullptr, u_ = nullptr;
};

TEST_F(WmInput, PointerMovesHitTestAndClicksComeInOrder) {
  const std::vector<UINT> mouse = {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                   WM_LBUTTONDBLCLK, WM_MOUSELEAVE, WM_MOUSEACTIVATE};
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a move over C: hit test, cursor (the parent first), move",
       [] { zv::wm::InputPointerMove({120, 115}); },
       {"C:NCHITTEST", "C:SETCURSOR", "P:SETCURSOR", "C:MOUSEMOVE"}},
      {"HTTRANSPARENT hands the point to the window below",
       [] { zv::wm::InputPointerMove({210, 210}); },
       {"G:NCHITTEST", "U:NCHITTEST", "U:SETCURSOR", "P:SETCURSOR", "U:MOUSEMOVE"}},
      {"a click and a quick second click make a double click",
       [] {
         // Both clicks are queued before Run pumps. That is why the expected list has all hit
         // tests and cursor messages ahead of the first button message: they are sent as the input
         // arrives, while the button messages wait in the queue. A press gives a hit test and
         // cursor messages, a release a hit test alone.
         for (int i = 0; i < 2; ++i) {
           zv::wm::InputButton(Button::kLeft, true, {120, 115});
           zv::wm::InputButton(Button::kLeft, false, {120, 115});
           zv::clock::Advance(100);
         }
       },
       {"C:NCHITTEST", "C:SETCURSOR", "P:SETCURSOR", "C:NCHITTEST", "C:NCHITTEST", "C:SETCURSOR", "P:SETCURSOR",
        "C:NCHITTEST", "C:LBUTTONDOWN", "C:LBUTTONUP", "C:LBUTTONDBLCLK", "C:LBUTTONUP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.act, mouse), c.expected);
  }
  // Slow clicks stay single; the client coordinates are C's.
  Log::Get().Start();
  // The last press was 100 earlier and one pixel away, yet this one is expected as a plain down:
  // the second press of a double click does not begin a new pair. After 600 more, the next press
  // is too late to pair with this one.
  zv::wm::InputButton(Button::kLeft, true, {121, 116});
  zv::wm::InputButton(Button::kLeft, false, {121, 116});
  zv::clock::Advance(600);
  zv::wm::InputButton(Button::kLeft, true, {121, 116});
  uiwm_test::Pump();
  auto log = Log::Get().Stop();
  std::vector<std::string> downs = Log::Names(log, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
  EXPECT_EQ(downs, (std::vector<std::string>{"C:LBUTTONDOWN", "C:LBUTTONDOWN"}));
  for (const auto& l : log) {
    if (l.msg == WM_LBUTTONDOWN) {
      // C's client origin is at screen (110,110), so (121,116) becomes (11,6).
      EXPECT_EQ(l.lParam, MAKELPARAM(11, 6));
    }
  }
  zv::wm::InputButton(Button::kLeft, false, {121, 116});
}

TEST_F(WmInput, TrackingLeaveAndCapture) {
  zv::wm::InputPointerMove({120, 115});
  uiwm_test::Pump();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, c_, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&t));
  EXPECT_EQ(Run([] { zv::wm::InputPointerMove({125, 118}); }, {WM_MOUSELEAVE}), std::vector<std::string>{})
      << "still over C";
  EXPECT_EQ(Run([] { zv::wm::InputPointerMove({250, 250}); }, {WM_MOUSELEAVE}),
            std::vector<std::string>{"C:MOUSELEAVE"});
  // A hover that fell due before the next move still comes.
  zv::wm::InputPointerMove({120, 115});
  uiwm_test::Pump();
  TRACKMOUSEEVENT early{sizeof early, TME_HOVER, c_, 100};
  ASSERT_TRUE(TrackMouseEvent(&early));
  EXPECT_EQ(Run(
                [] {
                  // At 150 the hover's 100 has run out, but nothing has been pumped when the move
                  // leaves C. The hover must be settled before the move is taken, or leaving C
                  // would cancel it.
                  zv::clock::Advance(150);
                  zv::wm::InputPointerMove({250, 250});
                },
                {WM_MOUSEHOVER}),
            std::vector<std::string>{"C:MOUSEHOVER"});
  // Hover: WM_MOUSEHOVER once the pointer has rested its time on the clock;
  // a move out of the hover rectangle starts the rest again.
  zv::wm::InputPointerMove({120, 115});
  uiwm_test::Pump();
  TRACKMOUSEEVENT hover{sizeof hover, TME_HOVER, c_, 100};
  ASSERT_TRUE(TrackMouseEvent(&hover));
  struct Step {
    uint64_t advance;
    POINT move;
    std::vector<std::string> expected;
  };
  // The rest asked for is 100. After 60 the pointer shifts by one pixel, which stays within the
  // hover rectangle, so 39 more makes 99 and no hover yet. The jump to (130,120) starts over: 99
  // gives nothing, 1 more makes 100 and the message comes. The final 500 shows that one request
  // yields one hover.
  for (const Step& s : std::vector<Step>{{60, {121, 115}, {}}, {39, {130, 120}, {}}, {99, {130, 120}, {}},
                                         {1, {130, 120}, {"C:MOUSEHOVER"}}, {500, {130, 120}, {}}}) {
    EXPECT_EQ(Run(
                  [&] {
                    zv::clock::Advance(s.advance);
                    zv::wm::InputPointerMove(s.move);
                  },
                  {WM_MOUSEHOVER}),
              s.expected)
        << "after " << s.advance;
  }
  // Captured, C gets the moves outside itself, in its own coordinates.
  SetCapture(c_);
  Log::Get().Start();
  zv::wm::InputPointerMove({50, 60});
  uiwm_test::Pump();
  auto log = Log::Get().Stop();
  ASSERT_EQ(Log::Names(log, {WM_MOUSEMOVE}), std::vector<std::string>{"C:MOUSEMOVE"});
  for (const auto& l : log) {
    if (l.msg == WM_MOUSEMOVE) {
      // (50,60) less C's origin (110,110) is (-60,-50). GET_X_LPARAM keeps the sign; LOWORD would
      // read -60 as 65476.
      EXPECT_EQ(GET_X_LPARAM(l.lParam), -60);
      EXPECT_EQ(GET_Y_LPARAM(l.lParam), -50);
    }
  }
  EXPECT_EQ(Run([] { ReleaseCapture(); }, {WM_CAPTURECHANGED}), std::vector<std::string>{"C:CAPTURECHANGED"});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WmInput, KeysGoToTheFocusAndBecomeCharacters) {
  Log::Get().Start();
  EXPECT_EQ(SetFocus(c_), top_);
  EXPECT_EQ(Log::Names(Log::Get().Stop(), {WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<std::string>{"P:KILLFOCUS", "C:SETFOCUS"}));
  EXPECT_EQ(GetFocus(), c_);
  struct Case {
    std::vector<std::pair<BYTE, DWORD>> keys;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{{'A', 0}, {'A', KEYEVENTF_KEYUP}}, {"C:KEYDOWN", "C:CHAR", "C:KEYUP"}},
      {{{VK_TAB, 0}, {VK_TAB, KEYEVENTF_KEYUP}}, {"C:KEYDOWN", "C:CHAR", "C:KEYUP"}},
  };
  for (const Case& c : cases) {
    auto got = Run(
        [&] {
          for (auto [vk, flags] : c.keys) keybd_event(vk, 0x45, flags, 0);
        },
        {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    EXPECT_EQ(got, c.expected);
  }
  // The characters of the US layout, shifted and not.
  Log::Get().Start();
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  // Shift stays down over both keys, which turns '1' into '!' and VK_OEM_2 into '?'. Its own press
  // and release add no character, so three come out in all.
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event('1', 0, 0, 0);
  keybd_event('1', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_OEM_2, 0, 0, 0);
  keybd_event(VK_OEM_2, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  uiwm_test::Pump();
  std::u16string typed;
  for (const auto& l : Log::Get().Stop())
    if (l.msg == WM_CHAR) typed.push_back(static_cast<char16_t>(l.wParam));
  EXPECT_EQ(typed, u"a!?");
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  // A character no US key gives, handed in from another thread (a
  // presenter's): WM_CHAR alone, at the focus of the foreground window.
  Log::Get().Start();
  // The join comes before the pump, so both characters have been handed in by the time this thread
  // reads its queue.
  std::thread([] {
    zv::wm::InputChar(u'\u00E9');
    zv::wm::InputChar(u'\u20AC');
  }).join();
  uiwm_test::Pump();
  auto chars = Log::Get().Stop();
  ASSERT_EQ(Log::Names(chars, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}), (std::vector<std::string>{"C:CHAR", "C:CHAR"}));
  std::u16string got;
  for (const auto& l : chars)
    if (l.msg == WM_CHAR) got.push_back(static_cast<char16_t>(l.wParam));
  EXPECT_EQ(got, u"\u00E9\u20AC");

  // A hot key replaces the key.
  ASSERT_TRUE(RegisterHotKey(top_, 7, MOD_CONTROL, 'H'));
  EXPECT_FALSE(RegisterHotKey(top_, 8, MOD_CONTROL, 'H'));
  Log::Get().Start();
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event('H', 0, 0, 0);
  keybd_event('H', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  uiwm_test::Pump();
  auto log = Log::Get().Stop();
  std::vector<std::string> hot = Log::Names(log, {WM_HOTKEY});
  EXPECT_EQ(hot, std::vector<std::string>{"P:HOTKEY"});
  for (const auto& l : log) {
    if (l.msg == WM_KEYDOWN) {
      // Ctrl's own WM_KEYDOWN is allowed here; it is H that must not show up as a key.
      EXPECT_NE(l.wParam, static_cast<WPARAM>('H'));
    }
  }
  EXPECT_TRUE(UnregisterHotKey(top_, 7));
}

TEST_F(WmInput, NonClientHitTestsAndAltKeys) {
  // Frame 4, caption 23 at 96 dpi: the client area starts 27 below the top.
  HWND framed = Make(u"F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 500, 100, 200, 200);
  struct Probe {
    int x, y;
    LRESULT hit;
  };
  // F covers (500,100) to (699,299). Rows 100 to 103 are frame and 104 to 126 caption, so the
  // probes at 126 and 127 sit on either side of the border to the client area. SendMessageW asks
  // the window directly, without moving the pointer.
  for (const Probe& p : std::vector<Probe>{{600, 110, HTCAPTION}, {600, 200, HTCLIENT}, {501, 200, HTLEFT},
                                           {699, 299, HTBOTTOMRIGHT}, {600, 101, HTTOP}, {600, 126, HTCAPTION},
                                           {600, 127, HTCLIENT}, {800, 200, HTNOWHERE}}) {
    EXPECT_EQ(SendMessageW(framed, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), p.hit) << p.x << "," << p.y;
  }
  DestroyWindow(framed);
  {
    // At 144 dpi the frame is 6 and the caption 35 pixels high (probed
    // between the system menu's icon and the caption buttons).
    zv::settings::ScopedSetting dpi("ScreenDpi", "144");
    // The frame takes rows 100 to 105 and the caption ends at 100 + 6 + 35 - 1 = 140. The window
    // is made and destroyed while the setting holds, so its metrics do not change under it.
    HWND big = Make(u"F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 500, 100, 200, 200);
    for (const Probe& p : std::vector<Probe>{{560, 110, HTCAPTION}, {560, 105, HTTOP}, {560, 141, HTCLIENT},
                                             {560, 140, HTCAPTION}}) {
      EXPECT_EQ(SendMessageW(big, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), p.hit) << p.x << "," << p.y;
    }
    DestroyWindow(big);
  }
  SetFocus(c_);
  auto got = Run(
      [] {
        keybd_event(VK_MENU, 0x38, 0, 0);
        keybd_event('F', 0x21, 0, 0);
        keybd_event('F', 0x21, KEYEVENTF_KEYUP, 0);
        keybd_event(VK_MENU, 0x38, KEYEVENTF_KEYUP, 0);
      },
      {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_CHAR});
  // WM_KEYDOWN, WM_KEYUP and WM_CHAR are in the filter to show that they do not come beside the
  // system messages. The first and last entries are Alt's own press and release.
  EXPECT_EQ(got, (std::vector<std::string>{"C:SYSKEYDOWN", "C:SYSKEYDOWN", "C:SYSCHAR", "C:SYSKEYUP", "C:SYSKEYUP"}));
}

// The cursor's display count: each hide needs its show; the cursor shows
// only while the count is 0 or more.
TEST_F(WmInput, TheCursorShowsWhileItsDisplayCountIsNotNegative) {
  auto showing = [] {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetCursorInfo(&info));
    return (info.flags & CURSOR_SHOWING) != 0;
  };
  EXPECT_TRUE(showing());
  // ShowCursor returns the count after its change, so it runs 0, -1, -2, -1, 0. The shows balance
  // the hides and leave the count where the test found it.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(showing());
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_FALSE(showing()) << "one show does not undo two hides";
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(showing());
  CURSORINFO wrongSize{};
  EXPECT_FALSE(GetCursorInfo(&wrongSize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(WmInput, ClippedCursorAndTheForegroundThreadsInfo) {
  RECT clip{100, 100, 151, 131};
  ASSERT_TRUE(ClipCursor(&clip));
  // The clip rectangle's right edge is exclusive: x 400 is pulled back to 150, not 151, and y 20
  // is brought down to the top edge at 100.
  zv::wm::InputPointerMove({400, 20});
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 100);
  RECT got;
  GetClipCursor(&got);
  EXPECT_EQ(got.right, 151);
  ClipCursor(nullptr);
  zv::wm::InputPointerMove({400, 20});
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 400);

  SetFocus(c_);
  EXPECT_TRUE(IsGUIThread(FALSE));
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(0, &gui));
  EXPECT_EQ(gui.hwndActive, top_);
  EXPECT_EQ(gui.hwndFocus, c_);
  gui.cbSize = 10;
  EXPECT_FALSE(GetGUIThreadInfo(0, &gui));
  // Starts as true, so the check below passes only if the thread really wrote its answer. FALSE
  // asks without turning the thread into a GUI thread.
  bool otherIsGui = true;
  std::thread([&] { otherIsGui = IsGUIThread(FALSE); }).join();
  EXPECT_FALSE(otherIsGui) << "a thread without a queue";
}

TEST_F(WmInput, FocusActivatesItsTopLevelWindowAndWheelsGoUp) {
  // Creating a visible popup activates it, which takes the activation and the focus from P. The
  // message order below depends on that start.
  HWND other = Make(u"O", WS_POPUP | WS_VISIBLE, nullptr, 400, 400, 50, 50);
  EXPECT_EQ(GetActiveWindow(), other);
  Log::Get().Start();
  SetFocus(c_);
  EXPECT_EQ(Log::Names(Log::Get().Stop(), {WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<std::string>{"O:ACTIVATE", "P:ACTIVATE", "O:KILLFOCUS", "P:SETFOCUS", "P:KILLFOCUS",
                                      "C:SETFOCUS"}))
      << "the new active window's DefWindowProc takes the focus, then the child gets it";
  EXPECT_EQ(GetActiveWindow(), top_);
  EXPECT_EQ(Run([] { zv::wm::InputWheel(-WHEEL_DELTA, {120, 115}); }, {WM_MOUSEWHEEL}),
            (std::vector<std::string>{"C:MOUSEWHEEL", "P:MOUSEWHEEL"}))
      << "the focus window gets it, DefWindowProc hands it to the parent";
  EnableWindow(c_, FALSE);
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
  EnableWindow(c_, TRUE);
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  EXPECT_NE(hand, nullptr);
  SetCursor(hand);
  EXPECT_EQ(GetCursor(), hand);
  DestroyWindow(other);
}

TEST_F(WmInput, DraggingTheCaptionMovesTheWindow) {
  // Frame 4 and caption 23 at 96 dpi: (100, 12) lies on the caption.
  HWND framed = Make(u"F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 300, 100, 200, 150);
  uiwm_test::Pump();
  const std::vector<UINT> only = {WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVE, WM_CAPTURECHANGED,
                                  WM_EXITSIZEMOVE};
  Log::Get().Start();
  zv::wm::InputPointerMove({400, 112});
  zv::wm::InputButton(Button::kLeft, true, {400, 112});
  uiwm_test::Pump();
  for (POINT p : {POINT{420, 122}, POINT{440, 142}}) {
    // Pumping after each point makes two separate steps, hence two pairs of WM_MOVING and MOVE
    // below. Pump returns with the button still down, so the test can feed the drag from this same
    // thread.
    zv::wm::InputPointerMove(p);
    uiwm_test::Pump();
  }
  zv::wm::InputButton(Button::kLeft, false, {440, 142});
  uiwm_test::Pump();
  std::vector<std::string> names;
  for (const std::string& n : Log::Names(Log::Get().Stop(), only)) {
    if (n.rfind("F:", 0) == 0) names.push_back(n.substr(2));
  }
  // The log gives some messages as plain numbers: WM_SYSCOMMAND is expected as "274", while
  // WM_MOVE has a name.
  auto name = [](UINT m) { return std::to_string(m); };
  EXPECT_EQ(names, (std::vector<std::string>{name(WM_SYSCOMMAND), name(WM_ENTERSIZEMOVE), name(WM_MOVING), "MOVE",
                                             name(WM_MOVING), "MOVE", "CAPTURECHANGED", name(WM_EXITSIZEMOVE)}))
      << "SC_MOVE, the moves while the button is down, then the end of the move";
  RECT r{};
  GetWindowRect(framed, &r);
  // The pointer went from (400,112) to (440,142), 40 right and 30 down, so left 300 becomes 340,
  // top 100 becomes 130 and right 500 becomes 540.
  EXPECT_EQ(r.left, 340);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right, 540);
  EXPECT_EQ(GetCapture(), nullptr);
  // The button is up: moving the pointer moves the window no more.
  zv::wm::InputPointerMove({200, 300});
  uiwm_test::Pump();
  GetWindowRect(framed, &r);
  EXPECT_EQ(r.left, 340);
  DestroyWindow(framed);
}

}  // namespace
