// The non-client area: client rectangles per style from the system metrics,
// hit tests along the caption, the caption's buttons, activation repaints
// and frame changes; the look of a caption in a golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

using uiwm_test::Log;
using uiwm_test::Make;

// Windows handed to Keep are destroyed in TearDown, even when a failed ASSERT ended the test
// early.
class WmNonClient : public ::testing::Test {
 protected:
  void SetUp() override { uiwm_test::RegisterLogClass(); }
  void TearDown() override {
    // The answer goes first: a test may have captured its own locals in it by reference, and those
    // are gone by now, while DestroyWindow still sends messages. The IsWindow check is for windows
    // that the test has already closed.
    uiwm_test::CurrentAnswer() = nullptr;
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
  }
  HWND Keep(HWND h) {
    made_.push_back(h);
    return h;
  }
  std::vector<HWND> made_;
};

// The client rectangle's insets in the window rectangle.
RECT Insets(HWND h) {
  // The four fields returned are widths, not coordinates. A captioned window with a 3 pixel frame
  // at 96 dpi gives {3, 26, 3, 3}, as the caption's 23 goes into the top inset alone.
  RECT wr{}, cr{};
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  return RECT{o.x - wr.left, o.y - wr.top, wr.right - (o.x + cr.right), wr.bottom - (o.y + cr.bottom)};
}

TEST_F(WmNonClient, WindowsMetricsAtNinetySixDpi) {
  // Windows 10's classic non-client metrics.
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_EQ(GetSystemMetrics(SM_CYSMCAPTION), 23);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXMINTRACK), 136);
  EXPECT_EQ(GetSystemMetrics(SM_CYMINTRACK), 39);
}

TEST_F(WmNonClient, ClientRectanglePerStyleSet) {
  struct Case {
    const char* name;
    DWORD style, ex;
    // In metrics: frame, edge and caption widths as the insets' sum.
    int frameMetric;  // 0 none, else an SM_ index
    // Here and in captionMetric 0 also means none. Index 0 is a real metric, SM_CXSCREEN, so this
    // table could not name that one.
    int edgeMetric;
    int captionMetric;
  };
  const Case cases[] = {
      {"plain popup", WS_POPUP, 0, 0, 0, 0},
      {"border", WS_POPUP | WS_BORDER, 0, SM_CXBORDER, 0, 0},
      {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, SM_CXDLGFRAME, 0, 0},
      {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, SM_CXDLGFRAME, 0, 0},
      {"caption", WS_POPUP | WS_CAPTION, 0, SM_CXDLGFRAME, 0, SM_CYCAPTION},
      {"sizing caption", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, SM_CXFRAME, 0, SM_CYCAPTION},
      {"sizing frame", WS_POPUP | WS_THICKFRAME, 0, SM_CXFRAME, 0, 0},
      {"tool caption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, SM_CXDLGFRAME, 0, SM_CYSMCAPTION},
      {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, 0, SM_CXEDGE, 0},
      {"static edge", WS_POPUP, WS_EX_STATICEDGE, 0, SM_CXBORDER, 0},
      {"border and client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, SM_CXBORDER, SM_CXEDGE, 0},
      {"caption and client edge", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CLIENTEDGE, SM_CXDLGFRAME, SM_CXEDGE,
       SM_CYCAPTION},
  };
  for (const char* dpi : {"96", "144"}) {
    zv::settings::ScopedSetting setting("ScreenDpi", dpi);
    for (const Case& c : cases) {
      HWND h = Make(u"N", c.style, nullptr, 50, 50, 300, 200, c.ex);
      ASSERT_NE(h, nullptr) << c.name;
      // At 96 dpi "caption and client edge" has 3 + 2 = 5 around and 5 + 23 = 28 at the top. The
      // metrics are read under the same setting the window was made with, so one table serves both
      // dpi values.
      const int around = (c.frameMetric ? GetSystemMetrics(c.frameMetric) : 0) +
                         (c.edgeMetric ? GetSystemMetrics(c.edgeMetric) : 0);
      const int top = around + (c.captionMetric ? GetSystemMetrics(c.captionMetric) : 0);
      RECT in = Insets(h);
      EXPECT_EQ(in.left, around) << c.name << " at " << dpi;
      EXPECT_EQ(in.right, around) << c.name << " at " << dpi;
      EXPECT_EQ(in.bottom, around) << c.name << " at " << dpi;
      EXPECT_EQ(in.top, top) << c.name << " at " << dpi;
      // AdjustWindowRectEx agrees.
      RECT a{0, 0, 100, 100};
      // The rectangle starts at (0,0) and is grown outwards, so its left and top come back as the
      // insets with the sign turned. FALSE stands for no menu, whose height would otherwise count
      // in the top.
      ASSERT_TRUE(AdjustWindowRectEx(&a, c.style, FALSE, c.ex));
      EXPECT_EQ(-a.left, around) << c.name;
      EXPECT_EQ(-a.top, top) << c.name;
      DestroyWindow(h);
    }
  }
  // At 144 dpi the scaled metrics grow and the unscaled lines stay.
  zv::settings::ScopedSetting setting("ScreenDpi", "144");
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 35);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 6);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
}

// The distinct hit-test answers along a row of the window, right to left.
std::vector<LRESULT> RowHits(HWND h, int y) {
  // y counts from the window's top. A run of equal answers is folded into one entry, so the list
  // gives the order of the parts and not their widths; a part met again after another one is
  // listed again.
  RECT wr{};
  GetWindowRect(h, &wr);
  std::vector<LRESULT> out;
  for (LONG x = wr.right - 1; x >= wr.left; --x) {
    const LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, wr.top + y));
    if (out.empty() || out.back() != hit) out.push_back(hit);
  }
  return out;
}

TEST_F(WmNonClient, HitTestsAlongTheCaptionPerStyleSet) {
  struct Case {
    const char* name;
    DWORD style, ex;
    std::vector<LRESULT> row;  // along the caption's middle, right to left
  };
  // HTCAPTION between two buttons is a gap: there is one beside the close box, but none between
  // the maximize and minimize boxes. Either box style alone brings both boxes, and a tool window
  // shows just its close box.
  const Case cases[] = {
      {"all boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
       {HTBORDER, HTCAPTION, HTCLOSE, HTCAPTION, HTMAXBUTTON, HTMINBUTTON, HTCAPTION, HTSYSMENU, HTCAPTION, HTBORDER}},
      {"sizing", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0,
       // the sizing corners reach down the sides beside the caption
       {HTTOPRIGHT, HTCAPTION, HTCLOSE, HTCAPTION, HTSYSMENU, HTCAPTION, HTTOPLEFT}},
      {"context help", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP | WS_EX_DLGMODALFRAME,
       {HTBORDER, HTCAPTION, HTCLOSE, HTCAPTION, HTHELP, HTCAPTION, HTBORDER}},
      {"help ignored beside a minimize box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       WS_EX_CONTEXTHELP | WS_EX_DLGMODALFRAME,
       {HTBORDER, HTCAPTION, HTCLOSE, HTCAPTION, HTMAXBUTTON, HTMINBUTTON, HTCAPTION, HTBORDER}},
      {"no system menu, no buttons", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX, WS_EX_CONTEXTHELP,
       {HTBORDER, HTCAPTION, HTBORDER}},
      {"tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW,
       {HTBORDER, HTCAPTION, HTCLOSE, HTCAPTION, HTBORDER}},
  };
  for (const Case& c : cases) {
    HWND h = Make(u"H", c.style | WS_VISIBLE, nullptr, 100, 100, 240, 120, c.ex);
    ASSERT_NE(h, nullptr);
    RECT in = Insets(h);
    const int frame = in.left;
    // The frame is taken off the top inset before halving, so that the row lies in the middle of
    // the caption itself: with insets 3 and 26 it is 3 + 23 / 2 = 14.
    const int middle = frame + (in.top - frame) / 2;
    EXPECT_EQ(RowHits(h, middle), c.row) << c.name;
    DestroyWindow(h);
  }
  // Down the middle column of a sizing window: frame, caption, client, frame.
  HWND h = Make(u"H", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, nullptr, 100, 100, 240, 120);
  std::vector<LRESULT> column;
  // The window covers rows 100 to 219. The scan begins one row above and ends one below, which is
  // where the two HTNOWHERE entries come from. Column 220 is in the middle, clear of the corners.
  for (int y = 99; y <= 220; ++y) {
    const LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(220, y));
    if (column.empty() || column.back() != hit) column.push_back(hit);
  }
  EXPECT_EQ(column, (std::vector<LRESULT>{HTNOWHERE, HTTOP, HTCAPTION, HTCLIENT, HTBOTTOM, HTNOWHERE}));
  // The corners.
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(100, 100)), HTTOPLEFT);
  // The last pixel inside is at 100 + 240 - 1 = 339 across and 100 + 120 - 1 = 219 down.
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(339, 219)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(100, 219)), HTBOTTOMLEFT);
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(339, 100)), HTTOPRIGHT);
  DestroyWindow(h);
}

// The point of the first pixel of a hit-test answer along the caption's
// middle row, in client coordinates (negative y: the caption).
POINT FindOnCaption(HWND h, LRESULT want) {
  // The row is the one the caption hit tests use. With insets 3 and 26 it lies 14 below the
  // window's top, which is 14 - 26 = -12 in client coordinates.
  RECT wr{};
  GetWindowRect(h, &wr);
  RECT in = Insets(h);
  const int y = wr.top + in.left + (in.top - in.left) / 2;
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // Coming from the right, the first match is the part's rightmost pixel. The point returned lies
  // two pixels further left, so that it is not on the part's very edge.
  for (LONG x = wr.right - 1; x >= wr.left; --x)
    if (SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == want) return POINT{x - 2 - origin.x, y - origin.y};
  // The window has no such part. The point is far from the caption, so a click there cannot press
  // some other button by chance.
  return POINT{-1000, -1000};
}

TEST_F(WmNonClient, TheCloseBoxClosesAndTheCaptionStillDrags) {
  std::vector<WPARAM> commands;
  // The low four bits of WM_SYSCOMMAND's wParam are used by the system and are masked off before
  // comparing. Returning false lets the command be carried out, so the window really maximizes,
  // restores and closes.
  uiwm_test::CurrentAnswer() = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_SYSCOMMAND) commands.push_back(w & 0xFFF0u);
    return false;
  };
  HWND h = Keep(Make(u"W", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE,
                     nullptr, 100, 100, 240, 120));
  // A press on the close box taken off it does nothing.
  POINT close = FindOnCaption(h, HTCLOSE);
  zv::ui::Drag(h, close, POINT{close.x - 80, close.y}, 2);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(commands.empty());
  zv::ui::Click(h, FindOnCaption(h, HTMAXBUTTON));
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MAXIMIZE}));
  EXPECT_TRUE(IsZoomed(h));
  // The point is looked up again because the maximized window has its box in another place. The
  // answer is still HTMAXBUTTON, but the click now means restore.
  zv::ui::Click(h, FindOnCaption(h, HTMAXBUTTON));
  EXPECT_EQ(commands.back(), static_cast<WPARAM>(SC_RESTORE));
  EXPECT_FALSE(IsZoomed(h));
  commands.clear();
  zv::ui::Click(h, FindOnCaption(h, HTCLOSE));
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_CLOSE}));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WmNonClient, ActivationRepaintsTheCaptionAndFrameChangesRecompute) {
  HWND a = Keep(Make(u"A", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 100, 100, 200, 100));
  HWND b = Keep(Make(u"B", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 400, 100, 200, 100));
  auto captionPixel = [](HWND h) {
    std::vector<uint32_t> px;
    int w = 0, hgt = 0;
    EXPECT_TRUE(zv::ui::SnapshotPixels(h, false, &px, &w, &hgt));
    // Beside the icon, well left of the buttons, above any text.
    const size_t at = static_cast<size_t>(GetSystemMetrics(SM_CXDLGFRAME) + 1) * w + 60;
    // The pixels lie row by row. Row 3 + 1 = 4 and column 60 of a window 200 wide give index 4 *
    // 200 + 60 = 860. The mask drops the top byte and leaves 0xRRGGBB, the form that rgb() below
    // produces.
    return at < px.size() ? px[at] & 0xFFFFFFu : 0u;
  };
  auto rgb = [](int index) {
    // A COLORREF has red in its low byte and blue in the third, the pixels have them the other way
    // round, so the channels are put together anew.
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
  };
  // B was made last and took the activation, so A has to be activated by hand for a known start.
  SetActiveWindow(a);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(captionPixel(a), rgb(COLOR_ACTIVECAPTION));
  EXPECT_EQ(captionPixel(b), rgb(COLOR_INACTIVECAPTION));
  SetActiveWindow(b);  // no WM_PAINT needed: WM_NCACTIVATE paints both
  EXPECT_EQ(captionPixel(a), rgb(COLOR_INACTIVECAPTION));
  EXPECT_EQ(captionPixel(b), rgb(COLOR_ACTIVECAPTION));

  // A style change shows after SWP_FRAMECHANGED only.
  RECT before = Insets(a);
  SetWindowLongPtrW(a, GWL_EXSTYLE, GetWindowLongPtrW(a, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  EXPECT_EQ(Insets(a).left, before.left);
  Log::Get().Start();
  // The other flags keep place, size and order, so the new frame is all that is asked for.
  // WM_NCCALCSIZE then yields the new client rectangle; until here the old one stood, although the
  // style bit was already set.
  SetWindowPos(a, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  zv::ui::PumpUntilIdle();
  auto names = Log::Names(Log::Get().Stop(), {WM_NCCALCSIZE, WM_NCPAINT});
  EXPECT_EQ(names, (std::vector<std::string>{"A:NCCALCSIZE", "A:NCPAINT"}));
  // The client edge adds its 2 to the dialog frame: the left inset goes from 3 to 5, the top from
  // 26 to 28.
  EXPECT_EQ(Insets(a).left, before.left + GetSystemMetrics(SM_CXEDGE));
  EXPECT_EQ(Insets(a).top, before.top + GetSystemMetrics(SM_CXEDGE));
}

TEST_F(WmNonClient, GoldenCaptionsActiveAndInactive) {
  // A parent popup holding nothing; two captioned windows painted on their own.
  struct Shot {
    const char* name;
    DWORD style, ex;
    bool active;
    const char16_t* text;
  };
  const Shot shots[] = {
      {"help_active", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP | WS_EX_DLGMODALFRAME, true, u"Options"},
      {"sizing_inactive", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
       WS_EX_CLIENTEDGE, false, u"Printer"},
  };
  for (const Shot& s : shots) {
    HWND h = Make(s.text, s.style | WS_VISIBLE, nullptr, 100, 100, 180, 70, s.ex);
    ASSERT_NE(h, nullptr);
    // A window made visible becomes the active one, so the inactive picture needs this message. It
    // sets the caption's state without a second window to take the activation.
    SendMessageW(h, WM_NCACTIVATE, s.active ? TRUE : FALSE, 0);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    // Sent again because messages handled by the pump may have put the caption back into the
    // window's real state.
    SendMessageW(h, WM_NCACTIVATE, s.active ? TRUE : FALSE, 0);
    std::vector<uint32_t> px;
    int w = 0, hgt = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(h, false, &px, &w, &hgt));
    // The view borrows the memory of px and states its row length in bytes, 4 to a pixel. px must
    // therefore stay alive and unchanged until the comparison is done.
    zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
    zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("nonclient", s.name, view);
    EXPECT_TRUE(r.ok()) << r.message;
    DestroyWindow(h);
  }
}

// A right-to-left top-level window is laid out from the right, frame and
// caption too: its window DC is mirrored, the caption's buttons come first
// from the left and the title ends at the right; hit tests find each part
// where the mirror of its left-to-right twin's lies.
TEST_F(WmNonClient, AMirroredTopLevelWindowHasItsCaptionFromTheRight) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  const DWORD ex = WS_EX_CONTEXTHELP | WS_EX_DLGMODALFRAME;
  // Apart from their place the two windows differ in WS_EX_LAYOUTRTL alone, so the first is the
  // measure for the second. They start 100 rows apart and are 70 high, so neither covers the
  // other.
  HWND ltr = Keep(Make(u"Options", style, nullptr, 100, 100, 180, 70, ex));
  HWND rtl = Keep(Make(u"Options", style, nullptr, 100, 200, 180, 70, ex | WS_EX_LAYOUTRTL));
  ASSERT_NE(ltr, nullptr);
  ASSERT_NE(rtl, nullptr);
  for (HWND h : {ltr, rtl}) {
    HDC dc = GetWindowDC(h);
    EXPECT_EQ(GetLayout(dc), h == rtl ? LAYOUT_RTL : 0u);
    ReleaseDC(h, dc);
  }
  const RECT a = zv::ui::WindowRect(ltr), b = zv::ui::WindowRect(rtl);
  const int width = a.right - a.left;
  const int y = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  std::vector<LRESULT> mirroredHits, hits;
  // x counts from the left edge in one window and from the right edge in the other: x = 0 pairs
  // column 100 with column 279. Equal lists thus mean that one row is the mirror image of the
  // other.
  for (int x = 0; x < width; ++x) {
    hits.push_back(SendMessageW(ltr, WM_NCHITTEST, 0, MAKELPARAM(a.left + x, a.top + y)));
    mirroredHits.push_back(SendMessageW(rtl, WM_NCHITTEST, 0, MAKELPARAM(b.right - 1 - x, b.top + y)));
  }
  EXPECT_EQ(mirroredHits, hits);
  // Two captions without any buttons would match as well, so both boxes have to be found in the
  // row.
  EXPECT_NE(std::find(hits.begin(), hits.end(), HTCLOSE), hits.end());
  EXPECT_NE(std::find(hits.begin(), hits.end(), HTHELP), hits.end());
  EXPECT_EQ(SendMessageW(rtl, WM_NCHITTEST, 0, MAKELPARAM(b.left + 8, b.top + y)), HTCLOSE);

  SendMessageW(rtl, WM_NCACTIVATE, TRUE, 0);
  RedrawWindow(rtl, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  SendMessageW(rtl, WM_NCACTIVATE, TRUE, 0);
  std::vector<uint32_t> px;
  int w = 0, hgt = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(rtl, false, &px, &w, &hgt));
  zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("nonclient", "help_active_rtl", view);
  EXPECT_TRUE(r.ok()) << r.message;
}

}  // namespace

// --- Context help: the caption's "?" and the next click -------------------

#include "ui_dialog_test_util.h"

namespace {

// DS_CONTEXTHELP gives the dialog its "?" box. The style leaves out the minimize and maximize
// boxes, as the "?" does not appear beside them. Control 42 is the one the tests ask about.
const char kHelpDialog[] =
    "DIALOGEX 310 0, 0, 160, 60\n"
    "STYLE DS_SETFONT | DS_MODALFRAME | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE\n"
    "CAPTION \"Help\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  CONTROL \"a\", 41, \"ZvDlgProbe\", WS_TABSTOP, 10, 10, 40, 14\n"
    "  CONTROL \"b\", 42, \"ZvDlgProbe\", WS_TABSTOP, 60, 10, 40, 14\n"
    "END\n";

// A copy of the fields, since the HELPINFO behind lParam belongs to the sender and cannot be
// relied on after the message returns.
struct HelpSeen {
  UINT cbSize;
  int type, id;
  HWND item;
  DWORD_PTR context;
  POINT mouse;
};
// These are globals because the dialog procedure is a plain function with no fixture to write to.
// SetUp resets them, so one test does not see what another recorded.
std::vector<HelpSeen> g_help;
std::vector<UINT> g_commands;
HCURSOR g_cursorInMode = nullptr;

INT_PTR HelpDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_HELP: {
      const auto* hi = reinterpret_cast<const HELPINFO*>(l);
      g_help.push_back(HelpSeen{hi->cbSize, hi->iContextType, hi->iCtrlId, reinterpret_cast<HWND>(hi->hItemHandle),
                                hi->dwContextId, hi->MousePos});
      return TRUE;
    }
    case WM_COMMAND:
      g_commands.push_back(LOWORD(w));
      return TRUE;
    // FALSE goes back for SC_CONTEXTHELP too, so the default handling still starts the mode. The
    // WM_APP posted before that is then handled while the mode runs, and notes the cursor shown at
    // that time.
    case WM_SYSCOMMAND:
      // A message posted as the mode starts is handled inside it.
      if ((w & 0xFFF0u) == SC_CONTEXTHELP) PostMessageW(h, WM_APP, 0, 0);
      return FALSE;
    case WM_APP:
      g_cursorInMode = GetCursor();
      return TRUE;
    default:
      return FALSE;
  }
}

// The dialog is modeless and its input is handled in PumpDialog. A test can therefore queue a
// whole series of clicks and keys first and have it worked off in one go.
class UiContextHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    uidlg_test::RegisterProbe();
    uiwm_test::RegisterLogClass();
    g_help.clear();
    g_commands.clear();
    g_cursorInMode = nullptr;
    tpl_ = uidlg_test::CompileDialog(kHelpDialog, 310);
    dlg_ = CreateDialogIndirectParamSizedW(nullptr, tpl_.data(), tpl_.size(), nullptr, HelpDialogProc, 0);
    ASSERT_NE(dlg_, nullptr);
    SetWindowPos(dlg_, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    b_ = GetDlgItem(dlg_, 42);
    ASSERT_NE(b_, nullptr);
    // An id set on the control itself; the context field of the help message has to bring back
    // this 777.
    ASSERT_TRUE(SetWindowContextHelpId(b_, 777));
    SetActiveWindow(dlg_);
    uidlg_test::PumpDialog(dlg_);
  }
  void TearDown() override {
    if (IsWindow(dlg_)) DestroyWindow(dlg_);
  }
  // Queues a click at a screen point, as a person's pointer gives it.
  static void QueueClick(POINT screen) {
    zv::wm::InputPointerMove(screen);
    zv::wm::InputButton(zv::wm::Button::kLeft, true, screen);
    zv::wm::InputButton(zv::wm::Button::kLeft, false, screen);
  }
  // FindOnCaption answers in client coordinates, but QueueClick takes screen points, hence the
  // conversion.
  POINT HelpBox() {
    POINT p = FindOnCaption(dlg_, HTHELP);
    ClientToScreen(dlg_, &p);
    return p;
  }
  POINT Centre(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::vector<uint8_t> tpl_;
  HWND dlg_ = nullptr;
  HWND b_ = nullptr;
};

TEST_F(UiContextHelp, TheHelpBoxThenAClickSendsHelpAboutTheControl) {
  EXPECT_TRUE(GetWindowLongPtrW(dlg_, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
  const POINT at = Centre(b_);
  // Both clicks are queued before the pump. Handling the first starts the mode, and the mode then
  // has to find the second waiting in the queue.
  QueueClick(HelpBox());
  QueueClick(at);
  uidlg_test::PumpDialog(dlg_);
  EXPECT_EQ(g_cursorInMode, LoadCursorW(nullptr, IDC_HELP));
  ASSERT_EQ(g_help.size(), 1u);  // the control's DefWindowProc handed it to the dialog
  EXPECT_EQ(g_help[0].cbSize, sizeof(HELPINFO));
  EXPECT_EQ(g_help[0].type, HELPINFO_WINDOW);
  EXPECT_EQ(g_help[0].id, 42);
  EXPECT_EQ(g_help[0].item, b_);
  EXPECT_EQ(g_help[0].context, 777u);
  EXPECT_EQ(g_help[0].mouse.x, at.x);
  EXPECT_EQ(g_help[0].mouse.y, at.y);
  // Ending the mode has to undo both things it took hold of, the cursor and the capture.
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_HELP));
  EXPECT_EQ(GetCapture(), nullptr);
  // The mode is over: a plain click asks for nothing.
  QueueClick(at);
  uidlg_test::PumpDialog(dlg_);
  EXPECT_EQ(g_help.size(), 1u);

  // F1 on the focused control tells the same.
  SetFocus(b_);
  // No click tells which control is meant, so the focus decides. The mouse position reported is
  // then wherever the pointer rests, which is why the checks below compare it with GetCursorPos.
  keybd_event(VK_F1, 0, 0, 0);
  keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
  uidlg_test::PumpDialog(dlg_);
  ASSERT_EQ(g_help.size(), 2u);
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(g_help[1].cbSize, sizeof(HELPINFO));
  EXPECT_EQ(g_help[1].type, HELPINFO_WINDOW);
  EXPECT_EQ(g_help[1].id, 42);
  EXPECT_EQ(g_help[1].item, b_);
  EXPECT_EQ(g_help[1].context, 777u);
  EXPECT_EQ(g_help[1].mouse.x, cursor.x);
  EXPECT_EQ(g_help[1].mouse.y, cursor.y);
}

TEST_F(UiContextHelp, EscOrAClickElsewhereEndsTheModeWithoutHelp) {
  HWND other = uiwm_test::Make(u"O", WS_POPUP | WS_VISIBLE, nullptr, 500, 400, 80, 60);
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    bool esc;
  };
  for (const Case& c : {Case{"Esc", true}, Case{"click elsewhere", false}}) {
    g_help.clear();
    g_commands.clear();
    // The other window took the activation when it was made, so each round first gives it back to
    // the dialog.
    SetActiveWindow(dlg_);
    uidlg_test::PumpDialog(dlg_);
    QueueClick(HelpBox());
    if (c.esc) {
      // An Esc that reached the dialog would turn into a cancel command and land in g_commands.
      // The empty list below shows that the mode kept the key to itself.
      keybd_event(VK_ESCAPE, 0, 0, 0);
      keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    } else {
      QueueClick(Centre(other));
    }
    // Were the mode still on, this click would bring a WM_HELP for the control and g_help would
    // not stay empty.
    QueueClick(Centre(b_));  // after the mode: a plain click
    uidlg_test::PumpDialog(dlg_);
    EXPECT_TRUE(g_help.empty()) << c.name;
    EXPECT_TRUE(g_commands.empty()) << c.name << ": the dialog's Esc does not fire";
    EXPECT_TRUE(IsWindow(dlg_)) << c.name;
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
  DestroyWindow(other);
}

}  // namespace

// --- WM_GETMINMAXINFO: the tracking sizes at creation, in SetWindowPos and
// in frame drags ---------------------------------------------------------------

namespace {

// The answer to WM_GETMINMAXINFO sets limits of 150 x 120 and 300 x 250 unless limit_ is off, and
// counts the questions. Keep and the TearDown that clears the answer come from the base class,
// whose SetUp has to run first to register the window class.
class WmMinMax : public WmNonClient {
 protected:
  void SetUp() override {
    WmNonClient::SetUp();
    asked_ = 0;
    uiwm_test::CurrentAnswer() = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m == WM_GETMINMAXINFO) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        // Copied before the limits are written, so first_ holds the values the window was offered.
        // Later questions raise asked_ but leave first_ as it is.
        if (asked_++ == 0) first_ = *mmi;
        if (limit_) {
          mmi->ptMinTrackSize = {150, 120};
          mmi->ptMaxTrackSize = {300, 250};
        }
        *r = 0;
        return true;
      }
      if (m == WM_SIZING) sizing_.push_back(static_cast<int>(w));
      return false;
    };
  }
  static SIZE SizeOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  int asked_ = 0;
  bool limit_ = true;
  MINMAXINFO first_{};  // POINTs are packed: read its fields by value
  // The edge codes of successive drags pile up here, so a test reads back() for the latest one.
  std::vector<int> sizing_;
};

TEST_F(WmMinMax, TheDefaultsComeFromTheSystemMetrics) {
  // This has to come before Make, because the message is already sent during creation.
  limit_ = false;
  HWND h = Keep(Make(u"M", WS_OVERLAPPEDWINDOW, nullptr, 10, 10, 300, 200));
  ASSERT_GE(asked_, 1);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(static_cast<LONG>(first_.ptMinTrackSize.x), GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(static_cast<LONG>(first_.ptMinTrackSize.y), GetSystemMetrics(SM_CYMINTRACK));
  EXPECT_EQ(static_cast<LONG>(first_.ptMaxTrackSize.x), GetSystemMetrics(SM_CXMAXTRACK));
  EXPECT_EQ(static_cast<LONG>(first_.ptMaxTrackSize.y), GetSystemMetrics(SM_CYMAXTRACK));
  // A maximized window is larger than the screen by one frame on each side: at 96 dpi that is 8
  // more in width, starting at -4, so the frame itself lies off the screen.
  EXPECT_EQ(static_cast<LONG>(first_.ptMaxSize.x), GetSystemMetrics(SM_CXSCREEN) + 2 * frame);
  EXPECT_EQ(static_cast<LONG>(first_.ptMaxSize.y), GetSystemMetrics(SM_CYSCREEN) + 2 * frame);
  EXPECT_EQ(static_cast<LONG>(first_.ptMaxPosition.x), -frame);
  EXPECT_EQ(static_cast<LONG>(first_.ptMaxPosition.y), -frame);
  // Without an answer of its own an overlapped window keeps to the minimum.
  SetWindowPos(h, nullptr, 0, 0, 20, 10, SWP_NOMOVE | SWP_NOZORDER);
  // 20 x 10 is below the minimum both ways, so at 96 dpi the window ends up 136 x 39.
  EXPECT_EQ(SizeOf(h).cx, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(SizeOf(h).cy, GetSystemMetrics(SM_CYMINTRACK));
}

TEST_F(WmMinMax, SizesAreClampedForResizableAndOverlappedWindows) {
  HWND parent = Keep(Make(u"P", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 800, 600));
  struct Case {
    const char* name;
    DWORD style;
    bool child;
    bool clamped;
  };
  const Case cases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, false, true},
      {"sizing popup", WS_POPUP | WS_THICKFRAME, false, true},
      {"sizing child", WS_CHILD | WS_THICKFRAME, true, true},
      {"plain popup", WS_POPUP | WS_CAPTION, false, false},
      {"plain child", WS_CHILD | WS_BORDER, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_ = 0;
    // 60 x 50 lies below both minimums and 500 x 400 above both maximums. A clamped kind thus ends
    // at 150 x 120 and 300 x 250, while the others keep the size they were given.
    HWND small = Make(u"S", c.style, c.child ? parent : nullptr, 10, 10, 60, 50);
    ASSERT_NE(small, nullptr);
    HWND large = Make(u"L", c.style, c.child ? parent : nullptr, 10, 10, 500, 400);
    ASSERT_NE(large, nullptr);
    if (c.clamped) {
      EXPECT_EQ(SizeOf(small).cx, 150);
      EXPECT_EQ(SizeOf(small).cy, 120);
      EXPECT_EQ(SizeOf(large).cx, 300);
      EXPECT_EQ(SizeOf(large).cy, 250);
    } else {
      EXPECT_EQ(SizeOf(small).cx, 60);
      EXPECT_EQ(SizeOf(large).cx, 500);
    }
    // Each sizing SetWindowPos and MoveWindow asks again.
    asked_ = 0;
    SetWindowPos(small, nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER);
    MoveWindow(large, 5, 5, 1000, 900, TRUE);
    SetWindowPos(large, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // a move alone does not
    // Three calls but two questions, as the one with SWP_NOSIZE leaves the size alone. Kinds that
    // are not clamped are not asked at all.
    EXPECT_EQ(asked_, c.clamped ? 2 : 0);
    EXPECT_EQ(SizeOf(small).cx, c.clamped ? 150 : 20);
    EXPECT_EQ(SizeOf(small).cy, c.clamped ? 120 : 20);
    EXPECT_EQ(SizeOf(large).cx, c.clamped ? 300 : 1000);
    EXPECT_EQ(SizeOf(large).cy, c.clamped ? 250 : 900);
    DestroyWindow(small);
    DestroyWindow(large);
  }
  // A minimized window takes its minimized size whatever the limits.
  HWND m = Keep(Make(u"M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 10, 200, 200));
  ShowWindow(m, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(m));
  // 120 is the minimum height from the answer, so a smaller window shows that the limit was passed
  // over.
  EXPECT_LT(SizeOf(m).cy, 120);
}

TEST_F(WmMinMax, FrameDragsSizeWithinTheLimitsAndTheCaptionDragMoves) {
  HWND h = Keep(Make(u"D", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, nullptr, 100, 100, 200, 150));
  ASSERT_EQ(SizeOf(h).cx, 200);
  RECT in = Insets(h);
  RECT cr{};
  GetClientRect(h, &cr);
  // The right frame, outward far past the maximum.
  const POINT right{cr.right + in.right / 2, cr.bottom / 2};
  // The insets are 4, 27, 4, 4 and the client area is 192 x 119, so the point is (194,59), or x
  // 298 on the screen, within the frame that ends at 299. Checking the hit first makes sure that
  // the drag below really takes hold of the right edge.
  ASSERT_EQ(SendMessageW(h, WM_NCHITTEST, 0, [&] {
              POINT s = right;
              ClientToScreen(h, &s);
              return MAKELPARAM(s.x, s.y);
            }()),
            HTRIGHT);
  asked_ = 0;
  // The drag asks for 200 + 400 = 600 and is stopped at 300. The height is untouched, as this edge
  // sizes across alone.
  zv::ui::Drag(h, right, POINT{right.x + 400, right.y}, 4);
  EXPECT_GE(asked_, 1);
  EXPECT_EQ(SizeOf(h).cx, 300);
  EXPECT_EQ(SizeOf(h).cy, 150);
  ASSERT_FALSE(sizing_.empty());
  EXPECT_EQ(sizing_.back(), WMSZ_RIGHT);
  // The bottom-right corner, inward past the minimum: the left and top stay.
  GetClientRect(h, &cr);
  // The client area was read again because the window is now 300 wide: 292 across puts the corner
  // point at (294,121), inside the frame on both sides.
  const POINT corner{cr.right + in.right / 2, cr.bottom + in.bottom / 2};
  zv::ui::Drag(h, corner, POINT{corner.x - 400, corner.y - 400}, 4);
  RECT wr{};
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.top, 100);
  EXPECT_EQ(SizeOf(h).cx, 150);
  EXPECT_EQ(SizeOf(h).cy, 120);
  EXPECT_EQ(sizing_.back(), WMSZ_BOTTOMRIGHT);
  // The left frame moves the left edge; the right one stays put.
  GetClientRect(h, &cr);
  // Client x -4 / 2 - 1 = -3 is screen x 101, within the left frame's columns 100 to 103.
  const POINT left{-in.left / 2 - 1, cr.bottom / 2};
  zv::ui::Drag(h, left, POINT{left.x - 60, left.y}, 3);
  GetWindowRect(h, &wr);
  // Left goes from 100 to 40 while right stays at 100 + 150 = 250, which makes the window 210
  // wide.
  EXPECT_EQ(wr.left, 40);
  EXPECT_EQ(wr.right, 250);
  // The caption drag moves without sizing.
  const POINT caption{cr.right / 2, -in.top / 2};
  // cr dates from before the last drag, but its middle, 71, is on the wider window's caption as
  // well. The window moves by the same 30 and 20 as the pointer: left 40 to 70 and top 100 to 120.
  zv::ui::Drag(h, caption, POINT{caption.x + 30, caption.y + 20}, 2);
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.left, 70);
  EXPECT_EQ(wr.top, 120);
  EXPECT_EQ(SizeOf(h).cx, 210);
}

}  // namespace
