// The window manager: creation and destruction order, window data, texts,
// geometry and the tree.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "ui_wm_test_util.h"

namespace {

using uiwm_test::Log;
using uiwm_test::Make;

// Drives the window manager through the Win32 calls a program would make and checks messages,
// return values, rectangles and handles. Tests make windows with Make, hand the top-level ones to
// Keep for cleanup, and read the messages back between Log's Start and Stop. The callback held by
// CurrentAnswer sees a message first: returning true makes its result the answer, returning false
// lets the usual handling go on. That callback and the log are shared by all the tests, so a test
// that installs a callback relies on its being dropped before the locals it refers to are gone.
class WmWindows : public ::testing::Test {
 public:
  void SetUp() override { uiwm_test::RegisterLogClass(); }
  // The callback goes first, because destroying windows sends messages and a callback left in
  // place could still refer to locals of a test body that has returned. IsWindow skips handles the
  // test destroyed itself or that went along with an owner. The pump then works off what is still
  // queued.
  void TearDown() override {
    uiwm_test::CurrentAnswer() = nullptr;
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    uiwm_test::Pump();
  }
  // Hands the handle straight back so that it can wrap a creation call. Children need no Keep,
  // since they are destroyed with their parent.
  HWND Keep(HWND h) {
    made_.push_back(h);
    return h;
  }
  std::vector<HWND> made_;
};

// The messages compared in the order test. Anything else a step sends is filtered out, but an
// entry here that an expected list lacks is checked to be absent.
const std::vector<UINT> kLifeMessages = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                                         WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                         WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_PARENTNOTIFY,
                                         WM_DESTROY, WM_NCDESTROY};

// A case passes when the filtered log equals its list exactly, in order and number. The loop
// starts the log before the action; a case that first needs other windows starts it again itself,
// which drops the messages of that setup.
TEST_F(WmWindows, CreationAndDestructionComeInWindowsOrder) {
  struct Case {
    const char* what;
    std::function<void(WmWindows*)> act;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a visible top-level window",
       [](WmWindows* t) { t->Keep(Make(u"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE)); },
       {"Top:GETMINMAXINFO", "Top:NCCREATE", "Top:NCCALCSIZE", "Top:CREATE", "Top:SIZE", "Top:MOVE",
        "Top:SHOWWINDOW", "Top:POSCHANGING", "Top:NCACTIVATE", "Top:ACTIVATE", "Top:SETFOCUS", "Top:POSCHANGED"}},
      {"a visible child tells its parent last",
       [](WmWindows* t) {
         HWND top = t->Keep(Make(u"Top", WS_POPUP));
         Log::Get().Start();
         Make(u"Kid", WS_CHILD | WS_VISIBLE, top);
       },
       {"Kid:NCCREATE", "Kid:NCCALCSIZE", "Kid:CREATE", "Kid:SIZE", "Kid:MOVE", "Kid:SHOWWINDOW",
        "Kid:POSCHANGING", "Kid:POSCHANGED", "Top:PARENTNOTIFY"}},
      {"owned windows go first, then WM_DESTROY parent first and WM_NCDESTROY child first",
       [](WmWindows* t) {
         HWND top = t->Keep(Make(u"Top", WS_POPUP));
         HWND kid = Make(u"Kid", WS_CHILD, top);
         Make(u"Grandkid", WS_CHILD, kid);
         Make(u"Own", WS_POPUP, top);
         Log::Get().Start();
         // Kid goes along with Top here, so no WM_PARENTNOTIFY is expected. It comes in the later
         // case where DestroyWindow is called on the child itself.
         EXPECT_TRUE(DestroyWindow(top));
       },
       {"Own:DESTROY", "Own:NCDESTROY", "Top:DESTROY", "Kid:DESTROY", "Grandkid:DESTROY", "Grandkid:NCDESTROY",
        "Kid:NCDESTROY", "Top:NCDESTROY"}},
      {"an owner given later takes its window along; one given to another owner or destroyed before does not count",
       [](WmWindows* t) {
         HWND top = t->Keep(Make(u"Top", WS_POPUP));
         HWND other = t->Keep(Make(u"Other", WS_POPUP));
         HWND late = t->Keep(Make(u"Late", WS_POPUP));
         // For a window that is not a child, GWLP_HWNDPARENT sets the owner, so from here on Late
         // must go when Top goes.
         SetWindowLongPtrW(late, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top));
         HWND away = t->Keep(Make(u"Away", WS_POPUP, top));
         // Away starts out owned by Top and is then given to Other. It must outlive Top, which
         // shows that the old tie is dropped when the new one is made.
         SetWindowLongPtrW(away, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other));
         // Gone is owned by Top but destroyed before the log starts again, so it must leave no
         // trace in the destruction of Top.
         EXPECT_TRUE(DestroyWindow(Make(u"Gone", WS_POPUP, top)));
         Log::Get().Start();
         EXPECT_TRUE(DestroyWindow(top));
         EXPECT_TRUE(IsWindow(away));
       },
       {"Late:DESTROY", "Late:NCDESTROY", "Top:DESTROY", "Top:NCDESTROY"}},
      {"destroying a child tells its parent before WM_DESTROY",
       [](WmWindows* t) {
         HWND top = t->Keep(Make(u"Top", WS_POPUP));
         HWND kid = Make(u"Kid", WS_CHILD, top);
         Log::Get().Start();
         DestroyWindow(kid);
       },
       {"Top:PARENTNOTIFY", "Kid:DESTROY", "Kid:NCDESTROY"}},
      {"a visible active window is hidden and deactivated before WM_DESTROY",
       [](WmWindows* t) {
         // Made visible, the popup becomes active and takes the focus, so destroying it has both
         // to give up. The deactivation messages fall between the two position messages because
         // they are part of the hiding, and no WM_SHOWWINDOW is sent for it.
         HWND top = t->Keep(Make(u"Top", WS_POPUP | WS_VISIBLE));
         Log::Get().Start();
         DestroyWindow(top);
       },
       {"Top:POSCHANGING", "Top:NCACTIVATE", "Top:ACTIVATE", "Top:KILLFOCUS", "Top:POSCHANGED", "Top:DESTROY",
        "Top:NCDESTROY"}},
      {"WM_CREATE answering -1 fails the creation and destroys the window",
       [](WmWindows*) {
         uiwm_test::CurrentAnswer() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
           if (m != WM_CREATE) return false;
           *r = -1;
           return true;
         };
         // The null result and the WM_DESTROY and WM_NCDESTROY in the list belong together: the
         // window existed far enough to be torn down in full before the call returned, so there is
         // nothing to Keep.
         EXPECT_EQ(Make(u"Refuser", WS_POPUP), nullptr);
       },
       {"Refuser:GETMINMAXINFO", "Refuser:NCCREATE", "Refuser:NCCALCSIZE", "Refuser:CREATE", "Refuser:DESTROY",
        "Refuser:NCDESTROY"}},
      {"WM_NCCREATE answering FALSE fails it with WM_NCDESTROY only",
       [](WmWindows*) {
         // Refusing this early leaves out WM_NCCALCSIZE, WM_CREATE and also WM_DESTROY. The window
         // still gets WM_NCDESTROY, where a window procedure commonly frees its data.
         uiwm_test::CurrentAnswer() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
           if (m != WM_NCCREATE) return false;
           *r = FALSE;
           return true;
         };
         EXPECT_EQ(Make(u"Refuser", WS_POPUP), nullptr);
       },
       {"Refuser:GETMINMAXINFO", "Refuser:NCCREATE", "Refuser:NCDESTROY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log::Get().Start();
    c.act(this);
    // The log is stopped before the cleanup below, or the messages of destroying the kept windows
    // would count towards the case.
    std::vector<std::string> got = Log::Names(Log::Get().Stop(), kLifeMessages);
    EXPECT_EQ(got, c.expected);
    uiwm_test::CurrentAnswer() = nullptr;
    // Called by hand between cases so that a window left over, perhaps the active one, cannot add
    // activation messages to the next case.
    TearDown();
    // The framework calls TearDown once more after the test; without this the list would still
    // hold handles of windows long gone.
    made_.clear();
  }
}

TEST_F(WmWindows, AWindowDestroyedInItsOwnHandlerLivesUntilTheHandlerReturns) {
  HWND top = Keep(Make(u"Self", WS_POPUP));
  static HWND s_self;
  static bool s_textStillThere;
  s_self = top;
  // Answers for this one window and message, and leaves the rest, including the destruction
  // messages sent from inside DestroyWindow, to the usual handling.
  uiwm_test::CurrentAnswer() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER || h != s_self) return false;
    DestroyWindow(h);
    // The handler's window is gone for the system; the handler goes on.
    s_textStillThere = !IsWindow(h);
    *r = 42;
    return true;
  };
  // The 42 set after the window was destroyed must still reach the sender, so the send may not
  // depend on the window being there once its handler returns.
  EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 42);
  EXPECT_TRUE(s_textStillThere);
  EXPECT_FALSE(IsWindow(top));
  Log::Get().Start();
  // The callback is still installed and would answer 42 if it were reached, so 0 together with the
  // empty log shows that no handler ran.
  EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 0) << "later messages are dropped";
  EXPECT_FALSE(PostMessageW(top, WM_USER, 0, 0));
  EXPECT_TRUE(Log::Get().Stop().empty());
}

TEST_F(WmWindows, OnlyTheWindowsThreadMayDestroyIt) {
  HWND top = Keep(Make(u"Mine", WS_POPUP));
  // Starts as TRUE so that the check below can pass only through the answer of the other thread.
  BOOL ok = TRUE;
  DWORD error = 0;
  std::thread other([&] {
    ok = DestroyWindow(top);
    // The last error belongs to the calling thread, so it has to be read here and carried out in a
    // local; the join makes both locals ready to read.
    error = GetLastError();
  });
  other.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(top));
}

// Each window is destroyed before the next is made, so a table that reused a freed slot under the
// same value would repeat a handle at once, and the insert into the set would fail.
TEST_F(WmWindows, HandlesFitIn32BitsAndAreNotHandedOutAgainSoon) {
  std::set<uintptr_t> seen;
  for (int i = 0; i < 200; ++i) {
    HWND h = Make(u"Short", WS_POPUP);
    ASSERT_NE(h, nullptr);
    const auto v = reinterpret_cast<uintptr_t>(h);
    // With the top bit clear, a handle cut to 32 bits comes back the same whether it is widened
    // with or without sign.
    EXPECT_LE(v, 0x7FFFFFFFu);
    EXPECT_TRUE(seen.insert(v).second) << "handle " << v << " came round again";
    DestroyWindow(h);
  }
}

// The instances are plain numbers that name no loaded module; they serve here as part of the key.
// One name is registered under two of them and looked up under a third, which must find nothing.
TEST_F(WmWindows, ClassesBelongToTheirModuleInstance) {
  HINSTANCE a = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0xA0000));
  HINSTANCE b = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0xB0000));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = a;
  wc.lpszClassName = u"ZvPerInstance";
  ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.hInstance = b;
  EXPECT_NE(RegisterClassExW(&wc), 0) << "the same name in another module";
  EXPECT_EQ(CreateWindowExW(0, u"ZvPerInstance", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0xC0000)), nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  HWND w = CreateWindowExW(0, u"zvperinstance", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, a, nullptr);
  ASSERT_NE(w, nullptr) << "class names compare without case";
  // The atom that registration returned stands in for the name, passed as a small integer in the
  // pointer argument.
  HWND byAtom = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, a, nullptr);
  ASSERT_NE(byAtom, nullptr);
  // Two windows of the class still exist, w and byAtom, so it must stay registered. Once both are
  // destroyed the same call succeeds.
  EXPECT_FALSE(UnregisterClassW(u"ZvPerInstance", a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClassW(u"ZvPerInstance", a));
  // The class under b is a separate one: removing that of a has not touched it.
  EXPECT_TRUE(UnregisterClassW(u"ZvPerInstance", b));
}

TEST_F(WmWindows, WindowLongsExtraBytesAndStyleChanges) {
  HWND top = Keep(Make(u"Data", WS_POPUP));
  HWND kid = Make(u"Kid", WS_CHILD, top, 0, 0, 10, 10, 0, 77);
  // Each first write must return 0, the untouched value, so an offset that ran into one written
  // before it would show. The dialog offsets are 0, 8 and 16, and 24 is the last that fits 8 bytes
  // into 32. The GWLP_USERDATA value needs more than 32 bits, so cutting it short would show too.
  struct Case {
    int index;
    LONG_PTR value;
  };
  // The dialog offsets of the x64 layout lie in the extra bytes.
  for (const Case& c : std::vector<Case>{{DWLP_MSGRESULT, 11}, {DWLP_DLGPROC, 22}, {DWLP_USER, 33}, {24, -1},
                                         {GWLP_USERDATA, 0x123456789}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(SetWindowLongPtrW(top, c.index, c.value), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, c.index), c.value);
    EXPECT_EQ(GetWindowLongPtrA(top, c.index), c.value);
  }
  // A return of 0 is also a valid stored value, so the last error alone tells a failure, and it
  // must be cleared first. Index 25 fails because 25 + 8 = 33 passes the end.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(top, 25), 0) << "past the 32 extra bytes";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongPtrW(kid, GWLP_ID), 77);
  EXPECT_EQ(SetWindowLongPtrW(kid, GWLP_ID, 78), 77);
  EXPECT_EQ(GetDlgCtrlID(kid), 78);
  // The lookup by id must use the new id at once, not the one given at creation.
  EXPECT_EQ(GetDlgItem(top, 78), kid);
  EXPECT_EQ(GetWindowLongPtrW(kid, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));

  Log::Get().Start();
  const LONG_PTR old = GetWindowLongPtrW(kid, GWL_STYLE);
  // Returns the style as it was before the change. A style change and an extended style change
  // each send the changing and changed pair, which makes four messages in the list below.
  EXPECT_EQ(SetWindowLongPtrW(kid, GWL_STYLE, old | WS_TABSTOP), old);
  EXPECT_EQ(GetWindowLongPtrW(kid, GWL_STYLE), old | WS_TABSTOP);
  SetWindowLongPtrW(kid, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetWindowLongPtrW(kid, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, WS_EX_CONTROLPARENT);
  EXPECT_EQ(Log::Names(Log::Get().Stop(), {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<std::string>{"Kid:STYLECHANGING", "Kid:STYLECHANGED", "Kid:STYLECHANGING",
                                      "Kid:STYLECHANGED"}));
  // A frame change recomputes the client area.
  SetWindowLongPtrW(kid, GWL_STYLE, GetWindowLongPtrW(kid, GWL_STYLE) | WS_BORDER);
  RECT rc;
  GetClientRect(kid, &rc);
  EXPECT_EQ(rc.right, 10) << "not before SWP_FRAMECHANGED";
  // The flags leave place, size and z-order alone, so the call does nothing but work out the frame
  // again. The border takes 1 on each side: 10 - 1 - 1 = 8.
  SetWindowPos(kid, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(kid, &rc);
  EXPECT_EQ(rc.right, 8);
  EXPECT_EQ(rc.bottom, 8);
}

TEST_F(WmWindows, PropertiesByNameAndAtom) {
  HWND top = Keep(Make(u"Props", WS_POPUP));
  HANDLE one = reinterpret_cast<HANDLE>(1), two = reinterpret_cast<HANDLE>(2);
  EXPECT_TRUE(SetPropW(top, u"ZvThis", one));
  // Sets the entry made above a second time, through the narrow call and in other case. So three
  // calls leave two properties, which is the count found below.
  EXPECT_TRUE(SetPropA(top, "zvthis", two)) << "the same name without case";
  EXPECT_TRUE(SetPropW(top, MAKEINTRESOURCEW(0xC123), one));
  EXPECT_EQ(GetPropW(top, u"ZVTHIS"), two);
  EXPECT_EQ(GetPropW(top, MAKEINTRESOURCEW(0xC123)), one);
  int count = 0;
  EXPECT_EQ(EnumPropsExW(
                top, [](HWND, LPWSTR, HANDLE, ULONG_PTR l) -> BOOL { return ++*reinterpret_cast<int*>(l) < 10; },
                reinterpret_cast<LPARAM>(&count)),
            TRUE);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(RemovePropW(top, u"ZvThis"), two);
  EXPECT_EQ(GetPropW(top, u"ZvThis"), nullptr);
}

TEST_F(WmWindows, TextsAreCutTerminatedAndLimited) {
  HWND top = Keep(Make(u"Caption", WS_POPUP));
  struct Case {
    int count;
    int expected;
    std::u16string text;
  };
  EXPECT_TRUE(SetWindowTextW(top, u"Hello"));
  // The count includes the terminator: 6 holds all of Hello, 5 leaves room for Hell, and 1 for the
  // terminator alone. With 0 and -3 the buffer must keep its xx.
  for (const Case& c : std::vector<Case>{{6, 5, u"Hello"}, {5, 4, u"Hell"}, {1, 0, u""}, {0, 0, u"xx"}, {-3, 0, u"xx"}}) {
    SCOPED_TRACE(c.count);
    WCHAR buf[8] = {u'x', u'x', 0};
    EXPECT_EQ(GetWindowTextW(top, buf, c.count), c.expected);
    EXPECT_EQ(std::u16string(buf), c.text) << "counts of 0 or below copy nothing";
    char abuf[8] = {'x', 'x', 0};
    EXPECT_EQ(GetWindowTextA(top, abuf, c.count), c.expected);
    EXPECT_EQ(std::string(abuf), zv::Utf16ToUtf8(c.text));
    // As a WPARAM, -3 becomes a huge unsigned count. The message must still answer 0 and not take
    // it for room in a buffer of 8.
    EXPECT_EQ(SendMessageW(top, WM_GETTEXT, static_cast<WPARAM>(c.count), reinterpret_cast<LPARAM>(buf)),
              c.expected);
  }
  EXPECT_EQ(GetWindowTextLengthW(top), 5);
  // One character over the limit. Below it loses one to stand exactly at the limit, then gains one
  // to pass it again for the creation call.
  std::u16string huge((size_t{1} << 20) + 1, u'a');
  EXPECT_FALSE(SetWindowTextW(top, huge.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SendMessageW(top, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(huge.c_str())), FALSE);
  EXPECT_EQ(GetWindowTextLengthW(top), 5) << "the old text stays";
  huge.pop_back();
  EXPECT_TRUE(SetWindowTextW(top, huge.c_str())) << "exactly 1 MiB characters is allowed";
  EXPECT_EQ(GetWindowTextLengthW(top), 1 << 20);
  huge.push_back(u'b');
  // The limit holds for the title given at creation as well: the whole creation fails and the
  // title is not cut.
  EXPECT_EQ(CreateWindowExW(0, u"ZvLog", huge.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            uiwm_test::TestInstance(), nullptr),
            nullptr);
}

TEST_F(WmWindows, GeometryOfPlainAndMirroredParents) {
  HWND top = Keep(Make(u"Geo", WS_POPUP | WS_BORDER, nullptr, 100, 50, 302, 202));
  HWND rtl = Keep(Make(u"Rtl", WS_POPUP, nullptr, 500, 50, 300, 200, WS_EX_LAYOUTRTL));
  HWND kid = Make(u"Kid", WS_CHILD, top, 10, 20, 30, 40);
  HWND rkid = Make(u"RKid", WS_CHILD, rtl, 10, 20, 30, 40);
  EXPECT_TRUE(GetWindowLongPtrW(rkid, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "children inherit the layout";
  struct Case {
    HWND h;
    RECT window;
    RECT client;
  };
  // The border of top moves its client origin to 101,51, so a child at 10,20 starts at 111,71. In
  // the mirrored parent, which spans 500 to 800, the offset counts from the right: 800 - 10 = 790
  // is the child's right edge and 790 - 30 = 760 its left.
  for (const Case& c : std::vector<Case>{{top, {100, 50, 402, 252}, {0, 0, 300, 200}},
                                         {kid, {111, 71, 141, 111}, {0, 0, 30, 40}},
                                         {rkid, {760, 70, 790, 110}, {0, 0, 30, 40}}}) {
    RECT r;
    ASSERT_TRUE(GetWindowRect(c.h, &r));
    EXPECT_EQ(r.left, c.window.left);
    EXPECT_EQ(r.top, c.window.top);
    EXPECT_EQ(r.right, c.window.right);
    EXPECT_EQ(r.bottom, c.window.bottom);
    ASSERT_TRUE(GetClientRect(c.h, &r));
    EXPECT_EQ(r.right, c.client.right);
    EXPECT_EQ(r.bottom, c.client.bottom);
  }
  POINT p{5, 6};
  ClientToScreen(kid, &p);
  EXPECT_EQ(p.x, 116);
  EXPECT_EQ(p.y, 77);
  p = {5, 6};
  // The client of the mirrored child begins at its right edge, 790, so x = 5 lies at 790 - 5 =
  // 785.
  ClientToScreen(rkid, &p);
  EXPECT_EQ(p.x, 785) << "x runs from the right in a mirrored window";
  ScreenToClient(rkid, &p);
  EXPECT_EQ(p.x, 5);
  // A rectangle mapped out of a mirrored window keeps left below right.
  RECT r{0, 0, 30, 40};
  // Two points are taken as one rectangle. Mapped singly, x = 0 gives 790 and x = 30 gives 760, so
  // the two have to be exchanged to keep left below right.
  MapWindowPoints(rkid, nullptr, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 760);
  EXPECT_EQ(r.right, 790);
  POINT q{0, 0};
  // The result packs the shift that was applied, x in the low word and y in the high word.
  const int offset = MapWindowPoints(kid, top, &q, 1);
  EXPECT_EQ(q.x, 10);
  EXPECT_EQ(q.y, 20);
  EXPECT_EQ(LOWORD(offset), 10);
  EXPECT_EQ(HIWORD(offset), 20);
  // The place is in the parent's client coordinates: left is 101 + 1 = 102, and bottom is 51 + 2 +
  // 4 = 57.
  EXPECT_TRUE(MoveWindow(kid, 1, 2, 3, 4, TRUE));
  GetWindowRect(kid, &r);
  EXPECT_EQ(r.left, 102);
  EXPECT_EQ(r.bottom, 57);
}

// WM_NCCALCSIZE of a move and size tells the client rectangle the window had
// (rgrc[2]) in its parent's client coordinates: where the child's client
// area lay in the parent, as mapping it there finds, under parents nested
// at an offset and under a mirrored parent, for insets wider on one side
// (a vertical scroll bar) than the other.
TEST_F(WmWindows, SizingTellsTheOldClientRectangleInTheParent) {
  HWND top = Keep(Make(u"Top", WS_POPUP | WS_BORDER, nullptr, 100, 50, 402, 302));
  HWND mid = Make(u"Mid", WS_CHILD | WS_BORDER, top, 7, 9, 300, 200);
  HWND rtl = Keep(Make(u"Rtl", WS_POPUP, nullptr, 500, 50, 300, 200, WS_EX_LAYOUTRTL));
  HWND rmid = Make(u"RMid", WS_CHILD | WS_BORDER, rtl, 11, 13, 250, 150);
  struct Case {
    const char* what;
    HWND parent;
    DWORD style;
  };
  for (const Case& c : std::vector<Case>{{"a plain child", top, WS_CHILD},
                                         {"bordered with a scroll bar", top, WS_CHILD | WS_BORDER | WS_VSCROLL},
                                         {"two parents down", mid, WS_CHILD | WS_BORDER | WS_VSCROLL},
                                         {"in a mirrored parent", rtl, WS_CHILD | WS_BORDER | WS_VSCROLL},
                                         {"two mirrored parents down", rmid, WS_CHILD | WS_BORDER | WS_VSCROLL}}) {
    SCOPED_TRACE(c.what);
    HWND kid = Make(u"Kid", c.style, c.parent, 20, 30, 80, 60);
    RECT before;
    ASSERT_TRUE(GetClientRect(kid, &before));
    // Must be mapped before the move, while the child still lies at its old place; afterwards the
    // old rectangle could not be had this way.
    MapWindowPoints(kid, c.parent, reinterpret_cast<POINT*>(&before), 2);
    // Values that no case can produce, so a message that never came makes the comparison fail.
    RECT told{-1, -1, -1, -1};
    uiwm_test::CurrentAnswer() = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT*) {
      // Only with a nonzero wParam does lParam point to NCCALCSIZE_PARAMS; otherwise it is a
      // single rectangle without rgrc[2].
      if (h == kid && m == WM_NCCALCSIZE && w) told = reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[2];
      return false;
    };
    // Changes both place and size, so that reporting the new rectangle would differ from the old.
    // For the plain child the old one runs from 20,30 to 100,90.
    EXPECT_TRUE(SetWindowPos(kid, nullptr, 25, 33, 90, 70, SWP_NOZORDER | SWP_NOACTIVATE));
    // The callback refers to kid and told, which last for this pass of the loop, and the
    // DestroyWindow below still sends messages.
    uiwm_test::CurrentAnswer() = nullptr;
    EXPECT_EQ(told.left, before.left);
    EXPECT_EQ(told.top, before.top);
    EXPECT_EQ(told.right, before.right);
    EXPECT_EQ(told.bottom, before.bottom);
    // Equality alone would also hold if both rectangles were empty or turned round in the mirrored
    // parents.
    EXPECT_GT(told.right - told.left, 0);
    DestroyWindow(kid);
  }
}

// Screen rectangles asked for at one moment must not be answered again after
// what they come from changed: the window's rectangle and client insets as
// it is made, a parent's layout and a new parent.
TEST_F(WmWindows, ScreenRectanglesFollowWhatTheyAreWorkedOutFrom) {
  RECT atMinMax{}, atNcCreate{}, clientAtNcCreate{}, clientAtCreate{};
  POINT originAtCreate{};
  uiwm_test::CurrentAnswer() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    // Goes by name because these messages arrive while Make is still running and its handle has
    // not been returned yet.
    if (uiwm_test::Log::Get().NameOf(h) != "Grow") return false;
    if (m == WM_GETMINMAXINFO) GetWindowRect(h, &atMinMax);
    if (m == WM_NCCREATE) {
      GetWindowRect(h, &atNcCreate);
      GetClientRect(h, &clientAtNcCreate);
    }
    // The cast to RECT holds for both forms of the message, as NCCALCSIZE_PARAMS begins with
    // rgrc[0]. Answering true keeps the usual frame from being worked out over this one.
    if (m == WM_NCCALCSIZE) {
      // A frame 5 wide all round.
      RECT* rc = reinterpret_cast<RECT*>(l);
      *rc = RECT{rc->left + 5, rc->top + 5, rc->right - 5, rc->bottom - 5};
      *r = 0;
      return true;
    }
    if (m == WM_CREATE) {
      GetClientRect(h, &clientAtCreate);
      ClientToScreen(h, &originAtCreate);
    }
    return false;
  };
  HWND grow = Keep(Make(u"Grow", WS_POPUP, nullptr, 10, 10, 200, 100));
  uiwm_test::CurrentAnswer() = nullptr;
  ASSERT_TRUE(grow);
  EXPECT_EQ(atMinMax.right - atMinMax.left, 0) << "no rectangle before WM_NCCREATE";
  EXPECT_EQ(atNcCreate.left, 10);
  EXPECT_EQ(atNcCreate.right, 210);
  EXPECT_EQ(atNcCreate.bottom, 110);
  EXPECT_EQ(clientAtNcCreate.right, 200) << "no frame before WM_NCCALCSIZE";
  // The frame of 5 on each side takes 10 off both sizes, 200 to 190 and 100 to 90, and moves the
  // client origin from 10 to 15.
  EXPECT_EQ(clientAtCreate.right, 190);
  EXPECT_EQ(clientAtCreate.bottom, 90);
  EXPECT_EQ(originAtCreate.x, 15);
  EXPECT_EQ(originAtCreate.y, 15);

  HWND a = Keep(Make(u"A", WS_POPUP, nullptr, 100, 50, 300, 200));
  HWND b = Keep(Make(u"B", WS_POPUP, nullptr, 500, 60, 300, 200));
  HWND kid = Make(u"Kid", WS_CHILD, a, 10, 20, 30, 40);
  struct Step {
    const char* what;
    std::function<void()> act;
    RECT expected;
  };
  // The steps build on each other, and the child keeps its own offset of 10,20 throughout. Parent
  // A spans 100 to 400, so mirroring puts the child's right edge at 400 - 10 = 390. Under B at
  // 500,60 it starts at 510,80, and after B moves to 400,0 at 410,20.
  for (const Step& st : std::vector<Step>{
           {"as made", [] {}, {110, 70, 140, 110}},
           {"the parent mirrored", [&] { SetWindowLongPtrW(a, GWL_EXSTYLE, WS_EX_LAYOUTRTL); }, {360, 70, 390, 110}},
           {"the parent plain again", [&] { SetWindowLongPtrW(a, GWL_EXSTYLE, 0); }, {110, 70, 140, 110}},
           {"another parent", [&] { SetParent(kid, b); }, {510, 80, 540, 120}},
           {"the parent moved", [&] { SetWindowPos(b, nullptr, 400, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
            {410, 20, 440, 60}},
       }) {
    st.act();
    RECT r;
    // Asked after each step, so that the answer to the step before could wrongly be given again if
    // it had been remembered.
    ASSERT_TRUE(GetWindowRect(kid, &r)) << st.what;
    EXPECT_EQ(r.left, st.expected.left) << st.what;
    EXPECT_EQ(r.top, st.expected.top) << st.what;
    EXPECT_EQ(r.right, st.expected.right) << st.what;
    EXPECT_EQ(r.bottom, st.expected.bottom) << st.what;
    // The child has no border, so its client origin lies at the top of its window. This asks by
    // way of the client area what GetWindowRect answered for the window.
    POINT p{0, 0};
    ClientToScreen(kid, &p);
    EXPECT_EQ(p.y, st.expected.top) << st.what;
  }
}

TEST_F(WmWindows, DeferredPositionsRedrawSwitchAndBringingToTop) {
  HWND top = Keep(Make(u"Defer", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 300));
  HWND a = Make(u"A", WS_CHILD | WS_VISIBLE, top, 0, 0, 10, 10);
  HWND b = Make(u"B", WS_CHILD | WS_VISIBLE, top, 0, 0, 10, 10);
  HDWP d = BeginDeferWindowPos(2);
  ASSERT_NE(d, nullptr);
  // Each call returns the handle to use from then on, so it is assigned back.
  d = DeferWindowPos(d, a, nullptr, 5, 6, 20, 30, SWP_NOZORDER);
  d = DeferWindowPos(d, b, nullptr, 50, 60, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 0) << "nothing moves before EndDeferWindowPos";
  EXPECT_TRUE(EndDeferWindowPos(d));
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 36);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 50);
  // SWP_NOSIZE makes the zero width and height count for nothing: b keeps its width of 10 and ends
  // at 50 + 10 = 60.
  EXPECT_EQ(r.right, 60);
  EXPECT_FALSE(EndDeferWindowPos(d)) << "used up";
  EXPECT_TRUE(BringWindowToTop(b));
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetNextWindow(b, GW_HWNDNEXT), a);
  // Works off the first paints of the new windows, which would otherwise be mixed up with the
  // painting checked below.
  uiwm_test::Pump();
  SendMessageW(a, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(GetWindowLongPtrW(a, GWL_STYLE) & WS_VISIBLE);
  InvalidateRect(a, nullptr, TRUE);
  Log::Get().Start();
  uiwm_test::Pump();
  EXPECT_TRUE(Log::Names(Log::Get().Stop(), {WM_PAINT}).empty()) << "no painting while redraw is off";
  // Nothing is invalidated again here: turning redraw back on must by itself be enough to bring
  // the paint.
  SendMessageW(a, WM_SETREDRAW, TRUE, 0);
  Log::Get().Start();
  uiwm_test::Pump();
  EXPECT_EQ(Log::Names(Log::Get().Stop(), {WM_PAINT}), std::vector<std::string>{"A:PAINT"});
}

TEST_F(WmWindows, TreeFindAndEnumeration) {
  HWND top = Keep(Make(u"Tree", WS_POPUP));
  HWND a = Make(u"A", WS_CHILD, top, 0, 0, 1, 1, WS_EX_CONTROLPARENT, 1);
  HWND b = Make(u"B", WS_CHILD, top, 0, 0, 1, 1, 0, 2);
  HWND a1 = Make(u"A1", WS_CHILD, a, 0, 0, 1, 1, 0, 3);
  // The owner asked for is a child window. The manager must go up from it to the top-level window,
  // as the GW_OWNER check below shows.
  HWND owned = Keep(Make(u"Owned", WS_POPUP, a));
  EXPECT_EQ(GetWindow(top, GW_CHILD), a) << "creation order is z-order";
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top) << "the owner is the top-level window";
  EXPECT_EQ(GetParent(owned), top) << "a popup's parent is its owner";
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetAncestor(a1, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), top);
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(top, owned));
  std::vector<HWND> seen;
  EnumChildWindows(
      top, [](HWND h, LPARAM l) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // Each child is followed by its own children before the next sibling, and the owned popup is no
  // child, so it is not listed.
  EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));
  EXPECT_EQ(FindWindowW(u"zvlog", u"Tree"), top);
  EXPECT_EQ(FindWindowExW(top, nullptr, u"ZvLog", u"B"), b);
  // The search starts after a, and null for class and title matches any window, so the next
  // sibling is found.
  EXPECT_EQ(FindWindowExW(top, a, nullptr, nullptr), b);
  EXPECT_EQ(FindWindowExA(top, nullptr, "ZvLog", "A1"), nullptr) << "children only, not deeper";
  // Owned windows stay above their owner, however it is raised.
  HWND other = Keep(Make(u"Other", WS_POPUP));
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), other);
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), owned);
  EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), top);
  // Returns the parent the window had before.
  EXPECT_EQ(SetParent(b, a), top);
  EXPECT_EQ(GetParent(b), a);
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(top, GA_PARENT));
  RECT d;
  GetWindowRect(GetDesktopWindow(), &d);
  EXPECT_EQ(d.right, 1920);
}

// GetDlgItem answers the first child in z-order with the id, as the
// children, their order and their ids change: after each step every id
// gives what walking the children finds.
TEST_F(WmWindows, GetDlgItemFollowsTheChildrenAsTheyChange) {
  HWND top = Keep(Make(u"Items", WS_POPUP));
  HWND other = Keep(Make(u"Other", WS_POPUP));
  std::vector<HWND> kids;
  // The six children get the ids 10, 11, 12, 10, 11, 12. With each id held twice, the answer
  // depends on the z-order.
  for (int i = 0; i < 6; ++i) kids.push_back(Make(u"Kid", WS_CHILD, top, 0, 0, 1, 1, 0, 10 + i % 3));
  // The reference answer: walks the children from the top of the z-order and takes the first with
  // the id.
  auto walked = [&](int id) -> HWND {
    for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgCtrlID(c) == id) return c;
    return nullptr;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"as made", [] {}},
      {"the last raised to the top", [&] { SetWindowPos(kids[5], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"the first sent to the bottom", [&] { SetWindowPos(kids[0], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"an id changed", [&] { SetWindowLongPtrW(kids[4], GWLP_ID, 10); }},
      {"an id given up", [&] { SetWindowLongPtrW(kids[1], GWLP_ID, 99); }},
      {"one moved to another parent", [&] { SetParent(kids[5], other); }},
      {"one brought back", [&] { SetParent(kids[5], top); }},
      {"one destroyed", [&] { DestroyWindow(kids[3]); }},
      {"one made", [&] { kids.push_back(Make(u"Kid", WS_CHILD, top, 0, 0, 1, 1, 0, 11)); }},
  };
  // The changes add up, and all ids are asked for after each one, so a remembered answer would be
  // caught. Raising kids[5] makes it the answer for 12 in place of kids[2]; sending kids[0] to the
  // bottom makes kids[3] the answer for 10; once kids[1] gives up 11, no child has it.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (int id : {9, 10, 11, 12, 99}) EXPECT_EQ(GetDlgItem(top, id), walked(id)) << "id " << id;
  }
  // Guards against the lookup and the walk agreeing merely because both find nothing: 99 was given
  // to kids[1], while 9 was never given out.
  EXPECT_NE(GetDlgItem(top, 99), nullptr);
  EXPECT_EQ(GetDlgItem(top, 9), nullptr);
}

TEST_F(WmWindows, ShowEnableAndVisibility) {
  HWND top = Keep(Make(u"Shown", WS_OVERLAPPEDWINDOW));
  HWND kid = Make(u"Kid", WS_CHILD | WS_VISIBLE, top);
  EXPECT_FALSE(IsWindowVisible(kid)) << "its parent is hidden";
  Log::Get().Start();
  // ShowWindow returns whether the window was visible before: FALSE here, and TRUE at the restore
  // below, since a minimized window still counts as visible.
  EXPECT_FALSE(ShowWindow(top, SW_SHOWMINNOACTIVE));
  auto log = Log::Get().Stop();
  EXPECT_TRUE(IsIconic(top));
  EXPECT_TRUE(IsWindowVisible(kid));
  EXPECT_NE(GetActiveWindow(), top) << "shown minimized without activation";
  bool minimizedSize = false;
  for (const auto& l : log) minimizedSize = minimizedSize || (l.msg == WM_SIZE && l.wParam == SIZE_MINIMIZED);
  EXPECT_TRUE(minimizedSize);
  EXPECT_TRUE(ShowWindow(top, SW_RESTORE));
  EXPECT_FALSE(IsIconic(top));
  RECT r;
  GetWindowRect(top, &r);
  // The place and width from before minimizing come back: 10 and 10 + 200 = 210.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 210);
  EXPECT_EQ(GetActiveWindow(), top);
  Log::Get().Start();
  // Returns whether the window was disabled before, so the three calls give FALSE, TRUE and TRUE.
  // Two of them change something, hence two WM_ENABLE.
  EXPECT_FALSE(EnableWindow(kid, FALSE));
  EXPECT_TRUE(EnableWindow(kid, FALSE)) << "already disabled: nothing sent";
  EXPECT_TRUE(EnableWindow(kid, TRUE));
  EXPECT_EQ(Log::Names(Log::Get().Stop(), {WM_ENABLE}), (std::vector<std::string>{"Kid:ENABLE", "Kid:ENABLE"}));
  // SW_MINIMIZE hands the activation to the next window; SW_SHOWMINNOACTIVE
  // above left it where it was.
  HWND next = Keep(Make(u"Next", WS_POPUP | WS_VISIBLE));
  // Next took the activation when it was made visible, so top has to be made active again before
  // minimizing it can hand anything over.
  SetActiveWindow(top);
  EXPECT_TRUE(ShowWindow(top, SW_MINIMIZE));
  EXPECT_EQ(GetActiveWindow(), next);
  ShowWindow(top, SW_RESTORE);
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_EQ(GetActiveWindow(), next) << "hiding the active window activates the next";
}

TEST_F(WmWindows, ForeignWindowsStayVisibleAndIgnoreMessages) {
  zv::window::SetTopLevelWindowTitles({u"Other program"});
  zv::window::SetActiveWindowTitles(u"Their dialog");
  HWND mine = Keep(Make(u"Mine", WS_POPUP));
  std::vector<std::u16string> titles;
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        WCHAR t[64];
        GetWindowTextW(h, t, 64);
        reinterpret_cast<std::vector<std::u16string>*>(l)->push_back(t);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&titles));
  ASSERT_GE(titles.size(), 2u);
  EXPECT_NE(std::find(titles.begin(), titles.end(), u"Mine"), titles.end());
  // Windows of other programs are listed after those of this process.
  EXPECT_EQ(titles.back(), u"Other program");
  // Mine was never shown, so this thread has no active window of its own and the foreign one is
  // answered.
  HWND theirs = GetActiveWindow();
  ASSERT_NE(theirs, nullptr);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(theirs, &pid), 0u);
  EXPECT_NE(pid, GetCurrentProcessId());
  EXPECT_EQ(GetWindowThreadProcessId(mine, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  EXPECT_EQ(SendMessageW(theirs, WM_USER, 0, 0), 0);
  EXPECT_TRUE(PostMessageW(theirs, WM_USER, 0, 0)) << "dropped";
  EXPECT_NE(FindWindowW(nullptr, u"Other program"), nullptr);
  ASSERT_EQ(GetForegroundWindow(), theirs) << "no window of this process is in the foreground";
  GUITHREADINFO gui{};
  // The structure has to carry its size before the call. Thread id 0 asks about the foreground
  // thread.
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(0, &gui));
  EXPECT_EQ(gui.hwndFocus, theirs) << "another program is in the foreground";
  SetActiveWindow(mine);
  EXPECT_EQ(GetActiveWindow(), mine) << "the thread's own active window first";
  // These titles are kept outside the fixture and TearDown does not reset them, so they are taken
  // back here for the tests that follow.
  zv::window::ClearActiveWindow();
  zv::window::SetTopLevelWindowTitles({});
}

TEST_F(WmWindows, PowerBroadcastsReachTopLevelWindows) {
  HWND top = Keep(Make(u"Power", WS_POPUP));
  Log::Get().Start();
  // The log is stopped right after this with no pump between, so the message has to be delivered
  // before the call returns. The popup was never shown and must hear it all the same.
  zv::hooks::BroadcastPower(PBT_APMRESUMEAUTOMATIC);
  auto log = Log::Get().Stop();
  bool heard = false;
  for (const auto& l : log) heard = heard || (l.window == "Power" && l.msg == WM_POWERBROADCAST &&
                                              l.wParam == PBT_APMRESUMEAUTOMATIC);
  EXPECT_TRUE(heard);
  (void)top;
}

}  // namespace
