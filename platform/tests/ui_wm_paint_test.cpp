// Painting: WM_PAINT parents first, update regions, RedrawWindow's flags,
// erasing with the class brush and the pixels in the top-level surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/ximage.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

std::vector<std::string> g_order;
std::map<HWND, std::string> g_names;
std::map<HWND, COLORREF> g_colours;

// Called as a window's WM_PAINT begins, when set.
std::function<void(HWND)> g_onPaint;

LRESULT PaintProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    g_order.push_back(g_names[h] + ":PAINT");
    if (g_onPaint) g_onPaint(h);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH b = CreateSolidBrush(g_colours[h]);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  if (m == WM_ERASEBKGND) g_order.push_back(g_names[h] + ":ERASE");
  if (m == WM_NCPAINT) g_order.push_back(g_names[h] + ":NCPAINT");
  return DefWindowProcW(h, m, w, l);
}

struct Port : zv::wm::PresentPort {
  std::vector<std::string> events;
  void TopLevelShown(HWND, const RECT& r) override {
    events.push_back("shown " + std::to_string(r.left) + "," + std::to_string(r.top));
  }
  void TopLevelMoved(HWND, const RECT& r) override {
    events.push_back("moved " + std::to_string(r.left) + "," + std::to_string(r.top));
  }
  void TopLevelHidden(HWND) override { events.push_back("hidden"); }
  void SurfaceDamaged(HWND, const RECT&) override { events.push_back("damaged"); }
};

class WmPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = PaintProc;
      wc.hInstance = uiwm_test::TestInstance();
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1));  // COLOR_WINDOW + 1
      wc.lpszClassName = u"ZvPaint";
      return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    zv::wm::SetPresentPort(&port_);
  }
  void TearDown() override {
    for (HWND h : made_) DestroyWindow(h);
    uiwm_test::Pump();
    zv::wm::SetPresentPort(nullptr);
  }
  HWND Make(const char* name, DWORD style, HWND parent, RECT r, COLORREF colour) {
    HWND h = CreateWindowExW(0, u"ZvPaint", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                             nullptr, uiwm_test::TestInstance(), nullptr);
    g_names[h] = name;
    g_colours[h] = colour;
    if (!parent) made_.push_back(h);
    return h;
  }
  std::vector<std::string> Paint() {
    g_order.clear();
    uiwm_test::Pump();
    return g_order;
  }
  uint32_t Pixel(HWND top, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEAD;
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
  }
  Port port_;
  std::vector<HWND> made_;
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

TEST_F(WmPaint, ParentsPaintFirstIntoTheSurface) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {50, 60, 250, 160}, RGB(255, 0, 0));
  Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  Make("B", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {40, 40, 90, 90}, RGB(0, 0, 255));
  EXPECT_EQ(Paint(), (std::vector<std::string>{"P:PAINT", "P:NCPAINT", "P:ERASE", "A:PAINT", "A:NCPAINT", "A:ERASE",
                                               "B:PAINT", "B:NCPAINT", "B:ERASE"}));
  EXPECT_TRUE(Paint().empty()) << "everything is valid now";
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // A is above B (made first) and B clips itself by its siblings above: their
  // overlap shows A.
  for (const Probe& p : std::vector<Probe>{{5, 5, kRed}, {20, 20, kGreen}, {80, 80, kBlue}, {45, 45, kGreen},
                                           {150, 50, kRed}}) {
    EXPECT_EQ(Pixel(top, p.x, p.y), p.colour) << p.x << "," << p.y;
  }
  EXPECT_EQ(port_.events.front(), "shown 50,60");
  EXPECT_NE(std::find(port_.events.begin(), port_.events.end(), "damaged"), port_.events.end());
}

TEST_F(WmPaint, UpdateRegionsAndRedrawFlags) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  Paint();
  RECT part{0, 0, 5, 5};
  InvalidateRect(a, &part, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(a, &u, FALSE));
  EXPECT_EQ(u.right, 5);
  EXPECT_EQ(Paint(), std::vector<std::string>{"A:PAINT"}) << "no erase asked";
  InvalidateRect(a, nullptr, TRUE);
  ValidateRect(a, nullptr);
  EXPECT_TRUE(Paint().empty());

  struct Case {
    const char* what;
    UINT flags;
    std::vector<std::string> now;    // painted inside RedrawWindow
    std::vector<std::string> later;  // painted by the message loop
  };
  const std::vector<Case> cases = {
      {"invalidate: painted later, children too", RDW_INVALIDATE | RDW_ERASE, {}, {"P:PAINT", "P:ERASE", "A:PAINT", "A:ERASE"}},
      {"update now", RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, {"P:PAINT", "P:ERASE", "A:PAINT", "A:ERASE"}, {}},
      {"no erase", RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW, {"P:PAINT", "A:PAINT"}, {}},
      {"no children", RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN, {"P:PAINT", "P:ERASE"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_order.clear();
    RedrawWindow(top, nullptr, nullptr, c.flags);
    EXPECT_EQ(g_order, c.now);
    EXPECT_EQ(Paint(), c.later);
  }
  // After the parent alone painted over it, A shows the parent's colour.
  EXPECT_EQ(Pixel(top, 20, 20), kRed);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(Pixel(top, 20, 20), kGreen);
}

// UpdateWindow paints the window, then each visible child in z-order with
// its own children before the next one, over the children each window had
// when it was reached: one made while its parent paints waits for the
// message loop, one destroyed then gets nothing. RDW_NOCHILDREN's update
// paints the window alone.
TEST_F(WmPaint, UpdateWalksTheChildrenEachWindowHadWhenReached) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  Make("G", WS_CHILD | WS_VISIBLE, a, {5, 5, 20, 20}, RGB(0, 0, 255));
  HWND b = Make("B", WS_CHILD | WS_VISIBLE, top, {100, 10, 150, 60}, RGB(0, 0, 255));
  Paint();
  InvalidateRect(top, nullptr, FALSE);
  g_order.clear();
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
  EXPECT_EQ(g_order, std::vector<std::string>{"P:PAINT"});
  g_order.clear();
  UpdateWindow(top);
  EXPECT_EQ(g_order, (std::vector<std::string>{"A:PAINT", "G:PAINT", "B:PAINT"}));

  bool first = true;
  g_onPaint = [&](HWND h) {
    if (h != top || !first) return;
    first = false;
    DestroyWindow(b);
    Make("C", WS_CHILD | WS_VISIBLE, top, {160, 10, 190, 60}, RGB(0, 255, 0));
  };
  InvalidateRect(top, nullptr, FALSE);
  g_order.clear();
  UpdateWindow(top);
  g_onPaint = nullptr;
  // B's place, uncovered before the parent's BeginPaint, is erased with it.
  EXPECT_EQ(g_order, (std::vector<std::string>{"P:PAINT", "P:ERASE", "A:PAINT", "G:PAINT"}));
  const std::vector<std::string> later = Paint();
  EXPECT_NE(std::find(later.begin(), later.end(), "C:PAINT"), later.end());
}

// Part of a parent that does not clip its children, invalidated, reaches the
// part of each child it covers (in the child's client coordinates) and no
// child it misses, in either layout of the parent.
TEST_F(WmPaint, APartOfTheParentReachesTheChildrenItCovers) {
  struct Case {
    DWORD ex;
    RECT part;
    RECT expected;
    bool reaches;  // (last: the packed rectangles stay aligned)
  };
  for (const Case& c : std::vector<Case>{{0, {30, 40, 80, 90}, {20, 30, 50, 50}, true},
                                         {WS_EX_LAYOUTRTL, {30, 40, 80, 90}, {0, 30, 30, 50}, true},
                                         {0, {65, 0, 100, 100}, {}, false},
                                         {WS_EX_LAYOUTRTL, {65, 0, 100, 100}, {}, false},
                                         {0, {0, 0, 10, 100}, {}, false}}) {
    SCOPED_TRACE(std::to_string(c.ex) + " " + std::to_string(c.part.left) + "," + std::to_string(c.part.top));
    HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
    SetWindowLongPtrW(top, GWL_EXSTYLE, static_cast<LONG_PTR>(c.ex));
    HWND kid = Make("K", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
    SetWindowLongPtrW(kid, GWL_EXSTYLE, 0);
    Paint();
    InvalidateRect(top, &c.part, FALSE);
    RECT u{};
    EXPECT_EQ(GetUpdateRect(kid, &u, FALSE) != FALSE, c.reaches);
    EXPECT_EQ(u.left, c.expected.left);
    EXPECT_EQ(u.top, c.expected.top);
    EXPECT_EQ(u.right, c.expected.right);
    EXPECT_EQ(u.bottom, c.expected.bottom);
    DestroyWindow(top);
    made_.pop_back();
  }
}

// A window under a hidden parent shows nothing: UpdateWindow and
// RedrawWindow's update-now paint none of it (nor the hidden parent), and
// it is painted once its parent is shown.
TEST_F(WmPaint, NothingUnderAHiddenParentIsPaintedUntilTheParentIsShown) {
  HWND top = Make("P", WS_POPUP, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  HWND b = Make("B", WS_CHILD | WS_VISIBLE, a, {5, 5, 20, 20}, RGB(0, 0, 255));
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"UpdateWindow of the child", [&] { UpdateWindow(a); }},
      {"UpdateWindow of the grandchild", [&] { UpdateWindow(b); }},
      {"UpdateWindow of the hidden parent", [&] { UpdateWindow(top); }},
      {"RedrawWindow of the child",
       [&] { RedrawWindow(a, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); }},
      {"RedrawWindow of the hidden parent",
       [&] { RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_order.clear();
    InvalidateRect(a, nullptr, TRUE);
    c.call();
    EXPECT_TRUE(g_order.empty()) << g_order.front();
    EXPECT_TRUE(Paint().empty()) << "nor by the message loop";
  }
  ShowWindow(top, SW_SHOWNA);
  g_order.clear();
  RedrawWindow(a, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  std::vector<std::string> paints;
  for (const std::string& e : g_order)
    if (e.ends_with(":PAINT")) paints.push_back(e);
  EXPECT_EQ(paints, (std::vector<std::string>{"A:PAINT", "B:PAINT"}));
  EXPECT_EQ(Pixel(top, 12, 12), kGreen);
  EXPECT_EQ(Pixel(top, 20, 20), kBlue);
}

// A window that is not shown (hidden itself, or under a hidden parent) has
// no visible region: what is drawn on its DC, by any drawing call or by its
// own paint, reaches neither the DC's pixels nor the screen, and the DC
// answers as one with nothing visible.
TEST_F(WmPaint, AWindowNotShownPaintsNothingThroughItsDcs) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  HWND inner = Make("B", WS_CHILD | WS_VISIBLE, a, {5, 5, 20, 20}, RGB(0, 0, 255));
  Paint();
  ShowWindow(a, SW_HIDE);
  Paint();
  ASSERT_EQ(Pixel(top, 12, 12), kRed) << "the parent shows where A was";
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(mem, 30, 30);
  HGDIOBJ old = SelectObject(mem, bits);
  const RECT all{0, 0, 50, 50};
  FillRect(mem, &all, blue);
  struct Case {
    const char* what;
    std::function<void(HDC)> draw;
  };
  const std::vector<Case> cases = {
      {"FillRect", [&](HDC dc) { FillRect(dc, &all, blue); }},
      {"SetPixel", [&](HDC dc) { SetPixel(dc, 2, 2, RGB(0, 0, 255)); }},
      {"a line", [&](HDC dc) {
         MoveToEx(dc, 0, 2, nullptr);
         LineTo(dc, 40, 2);
       }},
      {"BitBlt", [&](HDC dc) { BitBlt(dc, 0, 0, 30, 30, mem, 0, 0, SRCCOPY); }},
      {"text", [&](HDC dc) { TextOutW(dc, 0, 0, u"MMMM", 4); }},
  };
  for (HWND h : {a, inner}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (h == a ? " on the hidden window" : " under the hidden parent"));
      HDC dc = GetDC(h);
      ASSERT_NE(dc, nullptr);
      c.draw(dc);
      EXPECT_EQ(GetPixel(dc, 2, 2), CLR_INVALID);
      const RECT probe{0, 0, 10, 10};
      EXPECT_FALSE(RectVisible(dc, &probe));
      EXPECT_EQ(ReleaseDC(h, dc), 1);
      EXPECT_EQ(Pixel(top, 12, 12), kRed);
      EXPECT_EQ(Pixel(top, 17, 17), kRed);
    }
  }
  // Its own paint, asked for directly.
  InvalidateRect(a, nullptr, TRUE);
  SendMessageW(a, WM_PAINT, 0, 0);
  EXPECT_EQ(Pixel(top, 12, 12), kRed);
  // A DC kept from while it was hidden follows it: shown again, the window
  // paints as before, and that DC and new ones draw.
  HDC kept = GetDC(a);
  ASSERT_NE(kept, nullptr);
  ShowWindow(a, SW_SHOWNA);
  Paint();
  EXPECT_EQ(Pixel(top, 12, 12), kGreen);
  HDC dc = GetDC(a);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 255, 0));
  FillRect(dc, &all, blue);
  EXPECT_EQ(ReleaseDC(a, dc), 1);
  EXPECT_EQ(Pixel(top, 12, 12), kBlue);
  const RECT corner{0, 0, 1, 1};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(kept, &corner, green);
  EXPECT_NE(GetPixel(kept, 0, 0), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(a, kept), 1);
  EXPECT_EQ(Pixel(top, 10, 10), kGreen);
  DeleteObject(green);
  SelectObject(mem, old);
  DeleteObject(bits);
  DeleteDC(mem);
  DeleteObject(blue);
}

// A DC of a window not shown holds what the surface showed over the window
// when the DC was made, whatever is put there later: read as a source,
// through its bitmap and, once the window is shown, as it is given back.
TEST_F(WmPaint, ADcMadeWhileItsWindowIsHiddenHoldsTheSurfaceOfThatTime) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  Paint();
  ASSERT_EQ(Pixel(top, 12, 12), kRed);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // Two DCs made before the parent paints blue over where A lies, two after.
  HDC early[2] = {GetDC(a), GetDC(a)};
  HDC parent = GetDC(top);
  const RECT over{10, 10, 60, 60};
  FillRect(parent, &over, blue);
  EXPECT_EQ(ReleaseDC(top, parent), 1);
  ASSERT_EQ(Pixel(top, 12, 12), kBlue);
  HDC late[2] = {GetDC(a), GetDC(a)};
  for (HDC dc : {early[0], early[1], late[0], late[1]}) ASSERT_NE(dc, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bits);
  // The DC's pixel (2, 2), copied out as a source or read in its bitmap.
  const std::function<uint32_t(HDC)> readers[2] = {
      [&](HDC dc) {
        const RECT all{0, 0, 4, 4};
        FillRect(mem, &all, white);
        EXPECT_TRUE(BitBlt(mem, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
        const COLORREF c = GetPixel(mem, 2, 2);
        return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
      },
      [&](HDC dc) {
        DIBSECTION ds{};
        EXPECT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof ds, &ds), static_cast<int>(sizeof ds));
        uint32_t px = 0;
        if (ds.dsBm.bmBits) std::memcpy(&px, static_cast<const BYTE*>(ds.dsBm.bmBits) + 2 * ds.dsBm.bmWidthBytes + 2 * 4, 4);
        return px & 0xFFFFFF;
      },
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "copied out" : "read in the bitmap");
    EXPECT_EQ(readers[i](early[i]), kRed) << "made before the parent painted";
    EXPECT_EQ(readers[i](late[i]), kBlue) << "made after";
  }
  // A DC not read goes back untouched, and one made while A is hidden and
  // kept while it is shown draws on what the surface showed then.
  HDC unread = GetDC(a);
  EXPECT_EQ(ReleaseDC(a, unread), 1);
  EXPECT_EQ(Pixel(top, 12, 12), kBlue);
  HDC kept = GetDC(a);
  ShowWindow(a, SW_SHOWNA);
  EXPECT_EQ(GetPixel(kept, 5, 5), RGB(0, 0, 255));
  const RECT corner{0, 0, 1, 1};
  FillRect(kept, &corner, white);
  EXPECT_EQ(ReleaseDC(a, kept), 1);
  EXPECT_EQ(Pixel(top, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(top, 12, 12), kBlue);
  for (HDC dc : {early[0], early[1], late[0], late[1]}) EXPECT_EQ(ReleaseDC(a, dc), 1);
  EXPECT_EQ(Pixel(top, 12, 12), kBlue) << "the DCs put back nothing they did not draw";
  SelectObject(mem, old);
  DeleteObject(bits);
  DeleteDC(mem);
  DeleteObject(blue);
  DeleteObject(white);
}

// A DC of a window not shown, given back once that window is gone (itself
// or with a parent), puts nothing on the surface, not even the pixels its
// bitmap last held for another DC of the same size; given back while the
// window is still hidden, nothing either; shown again first, what it drew
// since lands where the window is.
TEST_F(WmPaint, ADcOfAHiddenWindowGoneBeforeItIsGivenBackPutsNothingOnTheSurface) {
  enum class End { kDestroyed, kParentDestroyed, kStillHidden, kShownAgain };
  struct Case {
    const char* what;
    End end;
    bool wholeWindow;  // GetWindowDC instead of GetDC
  };
  const Case cases[] = {
      {"destroyed", End::kDestroyed, false},
      {"destroyed, a window DC", End::kDestroyed, true},
      {"its parent destroyed", End::kParentDestroyed, false},
      {"still hidden", End::kStillHidden, false},
      {"shown again", End::kShownAgain, false},
  };
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  const RECT all{0, 0, 50, 50}, corner{0, 0, 2, 2};
  const auto surface = [](HWND top) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
    return px;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
    // S shown, as large as A; A hidden (or under the hidden B).
    HWND s = Make("S", WS_CHILD | WS_VISIBLE, top, {100, 10, 150, 60}, RGB(0, 255, 0));
    const bool under = c.end == End::kParentDestroyed;
    HWND b = under ? Make("B", WS_CHILD, top, {10, 10, 60, 60}, RGB(0, 255, 0)) : nullptr;
    HWND a = under ? Make("A", WS_CHILD | WS_VISIBLE, b, {0, 0, 50, 50}, RGB(0, 255, 0))
                   : Make("A", WS_CHILD, top, {10, 10, 60, 60}, RGB(0, 255, 0));
    Paint();
    ASSERT_EQ(Pixel(top, 12, 12), kRed);
    // A second DC of S draws on pixels of its own, painted blue all over and
    // kept for the next DC of that size once given back.
    HDC first = GetDC(s), second = GetDC(s);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    FillRect(second, &all, blue);
    EXPECT_EQ(ReleaseDC(s, second), 1);
    EXPECT_EQ(ReleaseDC(s, first), 1);
    ASSERT_EQ(Pixel(top, 110, 20), kBlue);
    const std::vector<uint32_t> before = surface(top);
    HDC dc = c.wholeWindow ? GetWindowDC(a) : GetDC(a);
    ASSERT_NE(dc, nullptr);
    FillRect(dc, &corner, white);
    std::vector<uint32_t> expected = before;
    switch (c.end) {
      case End::kDestroyed:
        EXPECT_TRUE(DestroyWindow(a));
        break;
      case End::kParentDestroyed:
        EXPECT_TRUE(DestroyWindow(b));
        break;
      case End::kStillHidden:
        break;
      case End::kShownAgain:
        ShowWindow(a, SW_SHOWNA);
        FillRect(dc, &corner, white);
        for (int y = 10; y < 12; ++y)
          for (int x = 10; x < 12; ++x) expected[static_cast<size_t>(y) * 200 + x] = 0xFFFFFFFFu;
        break;
    }
    EXPECT_EQ(ReleaseDC(a, dc), 1);
    const std::vector<uint32_t> after = surface(top);
    ASSERT_EQ(after.size(), expected.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += (after[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF);
    EXPECT_EQ(changed, 0u) << "pixels other than the window's own drawing changed";
    EXPECT_EQ(Pixel(top, 30, 30), kRed);
    EXPECT_EQ(Pixel(top, 10, 10), c.end == End::kShownAgain ? 0xFFFFFFu : kRed);
    DestroyWindow(top);
    made_.pop_back();
    uiwm_test::Pump();
  }
  DeleteObject(blue);
  DeleteObject(white);
}

// A parent that does not clip its children paints over their frames as well
// as their clients: a child's border and scroll bar come back with it.
TEST_F(WmPaint, AParentPaintedOverItsChildrenPaintsTheirFramesAgain) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  Make("A", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, top, {10, 10, 110, 60}, RGB(0, 255, 0));
  Paint();
  const uint32_t border = Pixel(top, 10, 30), bar = Pixel(top, 100, 30);
  ASSERT_NE(border, kRed);
  ASSERT_NE(bar, kRed);
  ASSERT_NE(bar, kGreen);
  struct Case {
    const char* what;
    RECT area;  // of the parent's client
    bool frame;  // the area reaches A's frame
  };
  const Case cases[] = {
      {"the whole parent", {0, 0, 200, 100}, true},
      {"the border's line only", {5, 20, 11, 40}, true},
      {"inside A's client", {30, 30, 40, 40}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InvalidateRect(top, &c.area, TRUE);
    const std::vector<std::string> order = Paint();
    EXPECT_EQ(std::count(order.begin(), order.end(), "A:NCPAINT"), c.frame ? 1 : 0);
    EXPECT_EQ(Pixel(top, 10, 30), border);
    EXPECT_EQ(Pixel(top, 100, 30), bar);
    EXPECT_EQ(Pixel(top, 50, 30), kGreen);
  }
}

TEST_F(WmPaint, ClipChildrenKeepsChildPixelsAndHidingExposesTheParent) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 200, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60}, RGB(0, 255, 0));
  Paint();
  EXPECT_EQ(Paint(), std::vector<std::string>{});
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
  EXPECT_EQ(Pixel(top, 20, 20), kGreen) << "the parent paints around its children";
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(Paint(), (std::vector<std::string>{"P:PAINT", "P:ERASE"}));
  EXPECT_EQ(Pixel(top, 20, 20), kRed);
  MoveWindow(top, 5, 6, 200, 100, TRUE);
  EXPECT_EQ(port_.events.back(), "moved 5,6");
  ShowWindow(top, SW_HIDE);
  EXPECT_EQ(port_.events.back(), "hidden");
}

TEST_F(WmPaint, DefaultControlColoursAreWindows10s) {
  HWND top = Make("P", WS_POPUP, nullptr, {0, 0, 10, 10}, RGB(255, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    UINT msg;
    COLORREF brush;
  };
  for (const Case& c : std::vector<Case>{{WM_CTLCOLOREDIT, RGB(255, 255, 255)}, {WM_CTLCOLORLISTBOX, RGB(255, 255, 255)},
                                         {WM_CTLCOLORSTATIC, RGB(240, 240, 240)}, {WM_CTLCOLORDLG, RGB(240, 240, 240)},
                                         {WM_CTLCOLORBTN, RGB(240, 240, 240)}}) {
    SCOPED_TRACE(c.msg);
    auto brush = reinterpret_cast<HBRUSH>(DefWindowProcW(top, c.msg, reinterpret_cast<WPARAM>(dc), 0));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, c.brush);
    EXPECT_EQ(GetBkColor(dc), c.brush);
  }
  DeleteDC(dc);
}

TEST_F(WmPaint, ANewCaptionRepaintsTheFrameOnly) {
  HWND top = Make("P", WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
  Paint();
  SetWindowTextW(top, u"New caption");
  EXPECT_EQ(Paint(), (std::vector<std::string>{"P:PAINT", "P:NCPAINT"}));
  EXPECT_TRUE(Paint().empty());
}

TEST_F(WmPaint, EachWindowDcStartsAsTheSurfaceShowsWhateverDcsCameBefore) {
  HWND p = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, p, {80, 80, 120, 120}, RGB(0, 255, 0));  // partly outside P
  HWND q = Make("Q", WS_POPUP | WS_VISIBLE, nullptr, {200, 0, 300, 100}, RGB(0, 255, 0));
  Paint();
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT all{0, 0, 100, 100};
  for (int round = 0; round < 2; ++round) {
    // A DC of A and one of P's client area, each painted all over.
    HDC dc = GetDC(a);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0)) << round;
    for (const POINT& out : {POINT{30, 5}, POINT{5, 30}, POINT{30, 30}})
      EXPECT_EQ(GetPixel(dc, out.x, out.y), RGB(0, 0, 0)) << "outside P's surface, round " << round;
    FillRect(dc, &all, blue);
    EXPECT_EQ(ReleaseDC(a, dc), 1);
    EXPECT_EQ(Pixel(p, 85, 85), kBlue);
    dc = GetDC(p);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 50, 50), RGB(255, 0, 0));
    FillRect(dc, &all, blue);
    EXPECT_EQ(ReleaseDC(p, dc), 1);
    // Q, as large as P, shows its own pixels.
    dc = GetDC(q);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 255, 0)) << round;
    EXPECT_EQ(ReleaseDC(q, dc), 1);
    // Painted again: the same DC sizes come back.
    InvalidateRect(p, nullptr, TRUE);
    Paint();
  }
  DeleteObject(blue);
}

// A DC held while another draws (another thread's paint, as a window's own
// thread paints while its owner holds a DC of it) gives back only what was
// drawn on it: the other's pixels stay.
TEST_F(WmPaint, ADcGivenBackPutsOnlyItsOwnDrawingOnTheSurface) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
  Paint();
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HDC held = GetDC(top);
  ASSERT_NE(held, nullptr);
  const RECT left{0, 0, 50, 100}, corner{60, 60, 70, 70};
  FillRect(held, &corner, green);
  HDC other = GetDC(top);
  ASSERT_NE(other, nullptr);
  FillRect(other, &left, blue);
  EXPECT_EQ(ReleaseDC(top, other), 1);
  EXPECT_EQ(Pixel(top, 10, 10), kBlue);
  EXPECT_EQ(ReleaseDC(top, held), 1);
  EXPECT_EQ(Pixel(top, 10, 10), kBlue) << "the held DC put its old pixels back";
  EXPECT_EQ(Pixel(top, 65, 65), kGreen) << "what the held DC drew";
  EXPECT_EQ(Pixel(top, 80, 20), kRed);
  // The same when the held DC draws only after the other was made (and
  // before it is given back).
  InvalidateRect(top, nullptr, TRUE);
  Paint();
  held = GetDC(top);
  other = GetDC(top);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(other, nullptr);
  FillRect(held, &corner, green);
  FillRect(other, &left, blue);
  EXPECT_EQ(ReleaseDC(top, other), 1);
  EXPECT_EQ(Pixel(top, 65, 65), kRed) << "not before the held DC is given back";
  EXPECT_EQ(ReleaseDC(top, held), 1);
  EXPECT_EQ(Pixel(top, 65, 65), kGreen) << "what the held DC drew";
  EXPECT_EQ(Pixel(top, 10, 10), kBlue) << "what the other drew";
  EXPECT_EQ(Pixel(top, 80, 20), kRed);
  DeleteObject(blue);
  DeleteObject(green);
}

// The same with the window laid out right to left, whose client pixels land
// mirrored on the surface, and a paint of part of the window: only what lies
// in the update region changes.
TEST_F(WmPaint, HeldDcsAndPartialPaintsPutTheirOwnPixelsInEitherLayout) {
  for (const DWORD exStyle : {0u, static_cast<DWORD>(WS_EX_LAYOUTRTL)}) {
    SCOPED_TRACE(exStyle ? "mirrored" : "left to right");
    HWND top = CreateWindowExW(exStyle, u"ZvPaint", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               uiwm_test::TestInstance(), nullptr);
    ASSERT_NE(top, nullptr);
    made_.push_back(top);
    g_names[top] = "P";
    g_colours[top] = RGB(255, 0, 0);
    Paint();
    // Column x of the client area on the surface.
    auto at = [&](int x, int y) { return Pixel(top, exStyle ? 99 - x : x, y); };
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // The far right of the lower half first, so that the held DC does not
    // start from one colour everywhere.
    HDC first = GetDC(top);
    ASSERT_NE(first, nullptr);
    const RECT lowerRight{90, 50, 100, 100};
    FillRect(first, &lowerRight, green);
    EXPECT_EQ(ReleaseDC(top, first), 1);
    HDC held = GetDC(top);
    ASSERT_NE(held, nullptr);
    const RECT left{0, 0, 50, 100}, corner{60, 60, 70, 70}, edge{97, 10, 100, 12};
    FillRect(held, &corner, green);
    FillRect(held, &edge, green);
    HDC other = GetDC(top);
    ASSERT_NE(other, nullptr);
    FillRect(other, &left, blue);
    EXPECT_EQ(ReleaseDC(top, other), 1);
    EXPECT_EQ(ReleaseDC(top, held), 1);
    for (const auto& [x, y, want] : std::vector<std::tuple<int, int, uint32_t>>{
             {0, 0, kBlue}, {49, 99, kBlue}, {60, 60, kGreen}, {69, 69, kGreen}, {70, 69, kRed}, {59, 65, kRed},
             {99, 10, kGreen}, {97, 11, kGreen}, {96, 11, kRed}, {99, 12, kRed}, {80, 20, kRed}, {50, 0, kRed},
             {0, 60, kBlue}, {9, 99, kBlue}, {90, 50, kGreen}, {99, 99, kGreen}, {89, 60, kRed}})
      EXPECT_EQ(at(x, y), want) << x << "," << y;
    // A paint of the top left corner fills the whole client area, of which
    // only the corner reaches the surface.
    g_colours[top] = RGB(0, 255, 0);
    const RECT part{0, 0, 20, 10};
    InvalidateRect(top, &part, FALSE);
    Paint();
    for (const auto& [x, y, want] : std::vector<std::tuple<int, int, uint32_t>>{
             {0, 0, kGreen}, {19, 9, kGreen}, {20, 9, kBlue}, {19, 10, kBlue}, {80, 5, kRed}, {99, 10, kGreen}})
      EXPECT_EQ(at(x, y), want) << x << "," << y;
    DeleteObject(blue);
    DeleteObject(green);
  }
}

// A DC held while its window changes size (a new surface, painted anew):
// what it drew before is painted over, as on a screen; what it draws after
// reaches the new surface when it is given back, and nothing else of it.
TEST_F(WmPaint, ADcHeldOverANewSurfaceGivesBackOnlyItsLaterDrawing) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
  Paint();
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HDC held = GetDC(top);
  ASSERT_NE(held, nullptr);
  const RECT corner{60, 60, 70, 70}, later{80, 80, 90, 90};
  FillRect(held, &corner, green);
  EXPECT_EQ(Pixel(top, 65, 65), kGreen) << "drawn on the surface";
  g_colours[top] = RGB(0, 0, 255);
  ASSERT_TRUE(SetWindowPos(top, nullptr, 0, 0, 120, 110, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE));
  Paint();
  EXPECT_EQ(Pixel(top, 10, 10), kBlue);
  EXPECT_EQ(Pixel(top, 65, 65), kBlue) << "painted over";
  FillRect(held, &later, green);
  EXPECT_EQ(GetPixel(held, 85, 85), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(held, 65, 65), RGB(0, 255, 0)) << "the held DC's own pixels";
  EXPECT_EQ(Pixel(top, 85, 85), kBlue) << "not before the DC is given back";
  EXPECT_EQ(ReleaseDC(top, held), 1);
  EXPECT_EQ(Pixel(top, 85, 85), kGreen) << "what the held DC drew";
  EXPECT_EQ(Pixel(top, 65, 65), kBlue) << "the held DC put its old pixels back";
  EXPECT_EQ(Pixel(top, 10, 10), kBlue) << "the held DC put its old pixels back";
  EXPECT_EQ(Pixel(top, 110, 105), kBlue);
  DeleteObject(green);
}

// A window DC draws on the surface itself, which every kind of drawing
// changes only where the window shows: not under a sibling above it, not
// outside its parent's client area, and within the DC's own clip region.
// Reading the DC answers from the surface wherever the area lies.
TEST_F(WmPaint, DrawingOnAWindowDcChangesOnlyWhatTheWindowShows) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 200}, RGB(255, 0, 0));
  HWND parent = Make("Q", WS_CHILD | WS_VISIBLE, top, {0, 0, 100, 100}, RGB(255, 0, 0));
  HWND above = Make("A", WS_CHILD | WS_VISIBLE, parent, {10, 10, 40, 40}, RGB(0, 255, 0));
  // Under A where they overlap (20..40), past Q's client area from 100 on.
  HWND b = Make("B", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, {20, 20, 120, 120}, RGB(0, 255, 0));
  ASSERT_NE(above, nullptr);
  Paint();
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HPEN bluePen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HDC mem = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* memBits = nullptr;
  HBITMAP memBitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memBits, nullptr, 0);
  ASSERT_NE(memBitmap, nullptr);
  HGDIOBJ memOld = SelectObject(mem, memBitmap);
  const RECT all{0, 0, 100, 100};
  FillRect(mem, &all, blue);
  CxImage picture, blended;
  for (CxImage* img : {&picture, &blended}) {
    ASSERT_NE(img->Create(50, 50, 24), nullptr);
    for (LONG y = 0; y < 50; ++y)
      for (LONG x = 0; x < 50; ++x) img->SetPixelColor(x, y, RGBQUAD{255, 0, 0, 0});
  }
  ASSERT_TRUE(blended.AlphaCreate());
  // Each draws blue over the whole of B's client area (0..100 both ways).
  const std::vector<std::pair<const char*, std::function<void(HDC)>>> drawings{
      {"FillRect", [&](HDC dc) { FillRect(dc, &all, blue); }},
      {"PatBlt", [&](HDC dc) {
         HGDIOBJ o = SelectObject(dc, blue);
         PatBlt(dc, 0, 0, 100, 100, PATCOPY);
         SelectObject(dc, o);
       }},
      {"BitBlt", [&](HDC dc) { BitBlt(dc, 0, 0, 100, 100, mem, 0, 0, SRCCOPY); }},
      {"lines", [&](HDC dc) {
         HGDIOBJ o = SelectObject(dc, bluePen);
         for (int y = 0; y < 100; ++y) {
           MoveToEx(dc, 0, y, nullptr);
           LineTo(dc, 100, y);
         }
         SelectObject(dc, o);
       }},
      {"SetPixel", [&](HDC dc) {
         for (int y = 0; y < 100; ++y)
           for (int x = 0; x < 100; ++x) EXPECT_EQ(SetPixel(dc, x, y, RGB(0, 0, 255)), RGB(0, 0, 255));
       }},
      {"SetDIBitsToDevice", [&](HDC dc) {
         SetDIBitsToDevice(dc, 0, 0, 100, 100, 0, 0, 0, 100, memBits, &bi, DIB_RGB_COLORS);
       }},
      // A picture stretched to the area, read nearest and smoothed, opaque
      // and with an alpha plane.
      {"picture", [&](HDC dc) { EXPECT_EQ(picture.Draw(dc, 0, 0, 100, 100), 1); }},
      {"picture smoothed", [&](HDC dc) { EXPECT_EQ(picture.Draw(dc, 0, 0, 100, 100, nullptr, true), 1); }},
      {"picture with alpha", [&](HDC dc) { EXPECT_EQ(blended.Draw(dc, 0, 0, 100, 100), 1); }},
      // Glyphs alone: they cover only part of the area.
      {"TextOut", [&](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         SetTextColor(dc, RGB(0, 0, 255));
         for (int y = -4; y < 100; y += 6) TextOutW(dc, -3, y, u"WWWWWWWWWWWWWWWWWWWW", 20);
       }},
  };
  // Whether every pixel of the surface's rectangle is the colour.
  auto allOf = [&](const RECT& r, uint32_t colour) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        if (x >= w || y >= h || (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != colour) return false;
    return true;
  };
  for (const auto& [name, draw] : drawings) {
    SCOPED_TRACE(name);
    InvalidateRect(top, nullptr, TRUE);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
    Paint();
    ASSERT_EQ(Pixel(top, 30, 30), kGreen);
    ASSERT_EQ(Pixel(top, 50, 50), kGreen);
    ASSERT_EQ(Pixel(top, 110, 110), kRed);
    HDC dc = GetDC(b);
    ASSERT_NE(dc, nullptr);
    // B's pixel (10, 10) lies under A, (90, 90) outside Q: read as shown.
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 90, 90), RGB(255, 0, 0));
    draw(dc);
    EXPECT_EQ(ReleaseDC(b, dc), 1);
    if (std::string(name) != "TextOut")
      for (const auto& [x, y, want] :
           std::vector<std::tuple<int, int, uint32_t>>{{50, 50, kBlue}, {21, 45, kBlue}, {99, 99, kBlue}, {45, 21, kBlue}})
        EXPECT_EQ(Pixel(top, x, y), want) << x << "," << y;  // B shows
    else
      EXPECT_FALSE(allOf(RECT{40, 40, 100, 100}, kGreen)) << "some glyphs drawn";
    EXPECT_TRUE(allOf(RECT{10, 10, 40, 40}, kGreen)) << "A above";
    EXPECT_TRUE(allOf(RECT{100, 20, 120, 120}, kRed)) << "past Q";
    EXPECT_TRUE(allOf(RECT{20, 100, 100, 120}, kRed)) << "past Q";
  }
  // The DC's own clip region cuts it further, and says only what it was.
  InvalidateRect(top, nullptr, TRUE);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
  Paint();
  HDC dc = GetDC(b);
  ASSERT_NE(dc, nullptr);
  HRGN band = CreateRectRgn(0, 0, 100, 40);
  EXPECT_EQ(SelectClipRgn(dc, band), SIMPLEREGION);
  FillRect(dc, &all, blue);
  EXPECT_EQ(ReleaseDC(b, dc), 1);
  for (const auto& [x, y, want] : std::vector<std::tuple<int, int, uint32_t>>{
           {50, 50, kBlue}, {50, 59, kBlue}, {50, 60, kGreen}, {30, 30, kGreen}, {110, 30, kRed}})
    EXPECT_EQ(Pixel(top, x, y), want) << x << "," << y;
  DeleteObject(band);
  SelectObject(mem, memOld);
  DeleteObject(memBitmap);
  DeleteDC(mem);
  DeleteObject(bluePen);
  DeleteObject(blue);
}

// A window DC's bitmap handed out (GetCurrentObject, or selected out) holds
// pixels of its own: whatever is written there through its address reaches
// the window only where it shows, when the DC is given back. A DC held
// while its window is destroyed still draws harmlessly.
TEST_F(WmPaint, AWindowDcsBitmapHandedOutHoldsPixelsOfItsOwn) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
  HWND above = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 40, 40}, RGB(0, 255, 0));
  HWND b = Make("B", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {20, 20, 80, 80}, RGB(0, 255, 0));
  ASSERT_NE(above, nullptr);
  Paint();
  for (const bool selectedOut : {false, true}) {
    SCOPED_TRACE(selectedOut ? "selected out" : "GetCurrentObject");
    HDC dc = GetDC(b);
    ASSERT_NE(dc, nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP other = CreateCompatibleBitmap(screen, 1, 1);
    ReleaseDC(nullptr, screen);
    HGDIOBJ bitmap = selectedOut ? SelectObject(dc, other) : GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    ASSERT_NE(ds.dsBm.bmBits, nullptr);
    EXPECT_EQ(ds.dsBm.bmWidth, 60);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 60 * 4) << "rows of the DC's own";
    auto put = [&](int x, int y, uint32_t v) {
      std::memcpy(static_cast<BYTE*>(ds.dsBm.bmBits) + static_cast<size_t>(y) * ds.dsBm.bmWidthBytes + 4 * x, &v, 4);
    };
    put(5, 5, kBlue);    // under A
    put(30, 30, kBlue);  // shown
    EXPECT_EQ(Pixel(top, 50, 50), kGreen) << "not before the DC is given back";
    if (selectedOut) SelectObject(dc, bitmap);
    EXPECT_EQ(ReleaseDC(b, dc), 1);
    EXPECT_EQ(Pixel(top, 50, 50), kBlue);
    EXPECT_EQ(Pixel(top, 25, 25), kGreen) << "A's pixels";
    DeleteObject(other);
    InvalidateRect(b, nullptr, TRUE);
    Paint();
  }
  HDC dc = GetDC(b);
  ASSERT_NE(dc, nullptr);
  DestroyWindow(top);
  made_.clear();
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT all{0, 0, 60, 60};
  FillRect(dc, &all, blue);
  ReleaseDC(b, dc);
  DeleteObject(blue);
}

TEST_F(WmPaint, WindowDcsDrawIntoTheSurfaceAndClosingGoesThroughTheSystemMenu) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
  HWND a = Make("A", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30}, RGB(0, 255, 0));
  Paint();
  HDC dc = GetDC(a);
  ASSERT_NE(dc, nullptr);
  RECT r{0, 0, 5, 5};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &r, blue);
  DeleteObject(blue);
  EXPECT_EQ(Pixel(top, 12, 12), kBlue) << "drawn on the surface";
  const auto damaged = std::count(port_.events.begin(), port_.events.end(), "damaged");
  EXPECT_EQ(ReleaseDC(a, dc), 1);
  EXPECT_EQ(std::count(port_.events.begin(), port_.events.end(), "damaged"), damaged + 1) << "told at the release";
  EXPECT_EQ(Pixel(top, 12, 12), kBlue);
  EXPECT_EQ(Pixel(top, 16, 16), kGreen);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF0))), nullptr);
  HDC screen = GetDC(nullptr);
  EXPECT_NE(screen, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // The presenter's close button: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE destroys.
  zv::wm::InputClose(top);
  uiwm_test::Pump();
  EXPECT_FALSE(IsWindow(top));
}

}  // namespace

namespace {

// What RectVisible answered for the probe rectangles during the last paint.
std::vector<RECT> g_probes;
std::vector<bool> g_visible;
LRESULT ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    g_visible.clear();
    for (const RECT& r : g_probes) g_visible.push_back(RectVisible(dc, &r) != FALSE);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

}  // namespace

// A paint DC shows only the update region: RectVisible answers for a
// rectangle that meets it, in the window's own coordinates (mirrored ones
// too), and for no empty rectangle; other DCs draw wherever the rectangle is.
TEST(WmPaintVisible, RectVisibleFollowsTheUpdateRegion) {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = uiwm_test::TestInstance();
    wc.lpszClassName = u"ZvPaintProbe";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  g_probes = {{0, 0, 10, 10}, {50, 50, 60, 60}, {5, 5, 5, 5}, {8, 8, 52, 52}};
  for (const DWORD exStyle : {0u, static_cast<DWORD>(WS_EX_LAYOUTRTL)}) {
    SCOPED_TRACE(exStyle ? "mirrored" : "left to right");
    HWND h = CreateWindowExW(exStyle, u"ZvPaintProbe", u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                             uiwm_test::TestInstance(), nullptr);
    ASSERT_NE(h, nullptr);
    uiwm_test::Pump();
    RECT part{0, 0, 20, 20};
    InvalidateRect(h, &part, FALSE);
    uiwm_test::Pump();
    EXPECT_EQ(g_visible, (std::vector<bool>{true, false, false, true}));
    InvalidateRect(h, nullptr, FALSE);
    uiwm_test::Pump();
    EXPECT_EQ(g_visible, (std::vector<bool>{true, true, false, true}));
    DestroyWindow(h);
  }
  HDC mem = CreateCompatibleDC(nullptr);
  const RECT r{50, 50, 60, 60};
  EXPECT_TRUE(RectVisible(mem, &r));
  DeleteDC(mem);
  EXPECT_FALSE(RectVisible(nullptr, &r));
}

// A window painting over its whole client area changes only what its update
// region covers, paint after paint, whichever parts that region had before
// (the first part alike, the others not).
TEST_F(WmPaint, EachPaintChangesWhatItsOwnUpdateRegionCovers) {
  HWND top = Make("P", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 40}, RGB(255, 0, 0));
  Paint();
  struct Step {
    std::vector<RECT> parts;
    COLORREF colour;
  };
  const RECT a{0, 0, 10, 10}, b{20, 20, 30, 30}, c{40, 0, 50, 10}, d{40, 20, 50, 30};
  const std::vector<Step> steps{{{a, b}, RGB(0, 255, 0)}, {{a, c}, RGB(0, 0, 255)}, {{a, b}, RGB(255, 255, 0)},
                                {{a, c, d}, RGB(0, 255, 255)}, {{a, b, d}, RGB(255, 0, 255)}};
  // What each pixel of the window should show: its colour at the last paint
  // whose region covered it.
  std::vector<uint32_t> want(60 * 40, kRed);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    for (const RECT& r : steps[i].parts) InvalidateRect(top, &r, FALSE);
    g_colours[top] = steps[i].colour;
    EXPECT_EQ(Paint(), std::vector<std::string>{"P:PAINT"});
    const COLORREF c = steps[i].colour;
    const uint32_t shown = (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    for (const RECT& r : steps[i].parts)
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) want[static_cast<size_t>(y) * 60 + x] = shown;
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) wrong += Pixel(top, x, y) != want[static_cast<size_t>(y) * 60 + x];
    EXPECT_EQ(wrong, 0);
  }
  g_colours.erase(top);
}

namespace {

// What a DC's user can set on it, read back (its bitmap aside: handing it
// out gives a window DC pixels of its own).
std::string DcAttributes(HDC dc) {
  std::string s;
  const auto add = [&s](const char* name, long long v) { s += std::string(name) + "=" + std::to_string(v) + " "; };
  add("bkMode", GetBkMode(dc));
  add("bkColor", static_cast<long long>(GetBkColor(dc)));
  add("textColor", static_cast<long long>(GetTextColor(dc)));
  add("textAlign", GetTextAlign(dc));
  add("fillMode", GetPolyFillMode(dc));
  add("stretchMode", GetStretchBltMode(dc));
  add("graphicsMode", GetGraphicsMode(dc));
  add("layout", static_cast<long long>(GetLayout(dc)));
  XFORM x{};
  add("world", GetWorldTransform(dc, &x));
  for (const FLOAT f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) add("", static_cast<long long>(f * 1000));
  POINT p{-1, -1};
  GetBrushOrgEx(dc, &p);
  add("brushOrg", p.x), add("", p.y);
  GetCurrentPositionEx(dc, &p);
  add("position", p.x), add("", p.y);
  for (const UINT type : {OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_PAL})
    add("object", static_cast<long long>(reinterpret_cast<uintptr_t>(GetCurrentObject(dc, type))));
  add("path", GetPath(dc, nullptr, nullptr, 0));
  // The level a save makes: 1 on a DC with none saved.
  const int level = SaveDC(dc);
  add("saveLevel", level);
  if (level > 0) RestoreDC(dc, -1);
  return s;
}

}  // namespace

TEST_F(WmPaint, AWindowDcGivenBackLeavesTheNextStartingAsNew) {
  HDC fresh = CreateCompatibleDC(nullptr);
  ASSERT_NE(fresh, nullptr);
  const std::string asNew = DcAttributes(fresh);
  DeleteDC(fresh);
  HWND ltr = Make("L", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 40, 40}, RGB(255, 0, 0));
  HWND rtl = CreateWindowExW(WS_EX_LAYOUTRTL, u"ZvPaint", u"", WS_POPUP | WS_VISIBLE, 50, 0, 40, 40, nullptr, nullptr,
                             uiwm_test::TestInstance(), nullptr);
  ASSERT_NE(rtl, nullptr);
  made_.push_back(rtl);
  g_names[rtl] = "R";
  g_colours[rtl] = RGB(255, 0, 0);
  Paint();
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(&lp);
  ASSERT_TRUE(pen && brush && font && palette);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // Each window DC given back, in either layout, with every attribute
  // changed, its clip cut down, a state saved and a path made.
  for (HWND h : {rtl, ltr}) {
    SCOPED_TRACE(h == rtl ? "mirrored" : "left to right");
    HDC dc = GetDC(h);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetLayout(dc), h == rtl ? static_cast<DWORD>(LAYOUT_RTL) : 0u);
    ASSERT_GT(SaveDC(dc), 0);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(7, 8, 9));
    SetTextColor(dc, RGB(10, 11, 12));
    SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
    SetPolyFillMode(dc, WINDING);
    SetStretchBltMode(dc, 4);
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM twice{2, 0, 0, 2, 1, 1};
    SetWorldTransform(dc, &twice);
    SetLayout(dc, h == rtl ? 0 : LAYOUT_RTL);
    SetBrushOrgEx(dc, 3, 4, nullptr);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)})
      SelectObject(dc, o);
    SelectPalette(dc, palette, FALSE);
    ExcludeClipRect(dc, 0, 0, 40, 40);
    BeginPath(dc);
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 5, 5);
    EndPath(dc);
    MoveToEx(dc, 5, 6, nullptr);
    EXPECT_NE(DcAttributes(dc), asNew);
    EXPECT_EQ(ReleaseDC(h, dc), 1);
  }
  // The next window DCs (two open at once): as new, drawing anywhere in
  // the window from its left edge (their clip gone, their layout left to
  // right).
  HDC next[2] = {GetDC(ltr), GetDC(ltr)};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(next[i], nullptr);
    EXPECT_EQ(DcAttributes(next[i]), asNew) << i;
    const RECT at{i, 0, i + 1, 1};
    FillRect(next[i], &at, blue);
  }
  for (HDC dc : next) EXPECT_EQ(ReleaseDC(ltr, dc), 1);
  EXPECT_EQ(Pixel(ltr, 0, 0), kBlue);
  EXPECT_EQ(Pixel(ltr, 1, 0), kBlue);
  EXPECT_EQ(Pixel(ltr, 39, 0), kRed);
  DeleteObject(blue);
  // A DC open (with the view of the surface it draws on), kept or new, is
  // two objects of its user's; given back, none.
  const size_t objects = zv::gdi::ObjectCount();
  HDC one = GetDC(ltr);
  EXPECT_EQ(zv::gdi::ObjectCount(), objects + 2);
  EXPECT_EQ(ReleaseDC(ltr, one), 1);
  EXPECT_EQ(zv::gdi::ObjectCount(), objects);
  // The objects selected into them are free.
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font),
                    static_cast<HGDIOBJ>(palette)})
    EXPECT_TRUE(DeleteObject(o));
}
