// The Static class: hit tests with and without SS_NOTIFY, its
// notifications, pictures that size the control or sit centred in it, and a
// golden picture of texts, a bitmap, an icon and the frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

// Shared by ParentProc, a free function that cannot reach the fixture, and by the tests. An entry
// is "id:code" for a notification or "draw:type:id" for a draw request, in order of arrival.
std::vector<std::string> g_notes;

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    // WM_COMMAND packs the control's id in the low word and the notification code in the high one,
    // so a click (STN_CLICKED, 0) on control 2 is noted as "2:0".
    g_notes.push_back(std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
    return 0;
  }
  if (m == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    g_notes.push_back("draw:" + std::to_string(d->CtlType) + ":" + std::to_string(d->CtlID));
    return TRUE;
  }
  return DefWindowProcW(h, m, w, l);
}

class UiControlsStatic : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static local registers the class on the first SetUp and keeps the answer for later tests
    // in the process, since a class name cannot be registered twice.
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvStaticParent", ParentProc);
    ASSERT_TRUE(registered);
    g_notes.clear();
    parent = uiwm_test::MakePopup(u"ZvStaticParent", 0, 0, 240, 100);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    // Destroying the parent takes its child controls along. A test that destroys it early must set
    // parent to null, or this would destroy a dead handle.
    if (parent) DestroyWindow(parent);
  }
  // For a child window the menu argument carries the control's id, which comes back in WM_COMMAND
  // and DRAWITEMSTRUCT. The check is an EXPECT because gtest's ASSERT macros need a function
  // returning void.
  HWND Make(DWORD style, int id, const char16_t* text, int x, int y, int cx, int cy) {
    HWND s = CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(s, nullptr);
    return s;
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsStatic, OnlySsNotifyControlsTakeTheMouseAndNotify) {
  HWND quiet = Make(SS_LEFT, 1, u"quiet", 0, 0, 50, 20);
  HWND loud = Make(SS_LEFT | SS_NOTIFY, 2, u"loud", 60, 0, 50, 20);
  EXPECT_EQ(SendMessageW(quiet, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTTRANSPARENT);
  // WM_NCHITTEST takes screen coordinates: with the parent at 0, 0, x = 65 falls in the loud
  // control, which spans 60 to 110.
  EXPECT_EQ(SendMessageW(loud, WM_NCHITTEST, 0, MAKELPARAM(65, 5)), HTCLIENT);
  EXPECT_EQ(SendMessageW(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // A click on the quiet one reaches the parent's point instead.
  POINT p{5, 5};
  ClientToScreen(parent, &p);
  EXPECT_NE(WindowFromPoint(p), quiet);
  for (HWND s : {quiet, loud}) {
    // Sending straight to the window skips hit testing, so the quiet control gets these messages
    // too. Its silence therefore comes from the missing SS_NOTIFY, not from being transparent.
    SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(s, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EnableWindow(s, FALSE);
    EnableWindow(s, TRUE);
  }
  // In the order sent: click 0, double click 1, disable 3, enable 2, and nothing from id 1.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"2:0", "2:1", "2:3", "2:2"}));
}

TEST_F(UiControlsStatic, PicturesSizeTheControlUnlessCentred) {
  HBITMAP bmp = CreateBitmap(20, 12, 1, 32, nullptr);
  ASSERT_NE(bmp, nullptr);
  HWND sized = Make(SS_BITMAP, 3, u"", 0, 0, 80, 60);
  HWND centred = Make(SS_BITMAP | SS_CENTERIMAGE, 4, u"", 90, 0, 80, 60);
  HWND text = Make(SS_LEFT, 5, u"t", 0, 70, 20, 10);
  // The answer is the previous picture, 0 here as there was none. The control shrinks from 80 x 60
  // to the bitmap's 20 x 12.
  EXPECT_EQ(SendMessageW(sized, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
  SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
  RECT a{}, b{};
  GetClientRect(sized, &a);
  GetClientRect(centred, &b);
  EXPECT_EQ(a.right, 20);
  EXPECT_EQ(a.bottom, 12);
  EXPECT_EQ(b.right, 80);
  EXPECT_EQ(b.bottom, 60);
  EXPECT_EQ(SendMessageW(sized, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
  // Asking for a type other than the one held gives 0, not the bitmap's handle.
  EXPECT_EQ(SendMessageW(sized, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  // A text control takes no picture.
  EXPECT_EQ(SendMessageW(text, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
  EXPECT_EQ(SendMessageW(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  // The controls still refer to the bitmap, so the windows go before it is deleted.
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(bmp);
}

TEST_F(UiControlsStatic, OwnerDrawAsksTheParent) {
  HWND s = Make(SS_OWNERDRAW, 6, u"", 0, 0, 20, 20);
  // Drops whatever creation may have caused, so that the list holds this one repaint.
  g_notes.clear();
  InvalidateRect(s, nullptr, TRUE);
  UpdateWindow(parent);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"draw:5:6"}));
}

TEST_F(UiControlsStatic, TheLookOfEachKind) {
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  // A 16 x 16 bitmap of four coloured quarters.
  std::vector<uint32_t> bits(16 * 16);
  // Equal halves in x and y give green, unequal ones red: (3, 3) and (12, 12) are green, (12, 3)
  // is red.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) bits[static_cast<size_t>(y * 16 + x)] = (x < 8) == (y < 8) ? 0x0000C000u : 0x00C00000u;
  HBITMAP bmp = CreateBitmap(16, 16, 1, 32, bits.data());
  HICON icon = LoadIconW(nullptr, IDI_QUESTION);
  struct Item {
    DWORD style;
    const char16_t* text;
    int x, y, cx, cy;
  };
  const Item items[] = {
      {SS_LEFT, u"Left &text that wraps", 4, 4, 70, 26}, {SS_CENTER, u"Centre", 80, 4, 70, 12},
      {SS_RIGHT, u"Right", 156, 4, 70, 12},               {SS_LEFT | SS_SUNKEN | SS_CENTERIMAGE, u"Sunk", 80, 20, 70, 16},
      {SS_BLACKFRAME, u"", 4, 40, 30, 20},                {SS_GRAYRECT, u"", 40, 40, 30, 20},
      {SS_ETCHEDFRAME, u"", 76, 40, 30, 20},              {SS_ETCHEDHORZ, u"", 112, 50, 40, 2},
      {SS_BITMAP | SS_CENTERIMAGE, u"", 160, 40, 30, 24}, {SS_ICON, u"", 196, 40, 32, 32},
      {SS_LEFT | WS_DISABLED, u"Disabled", 4, 74, 70, 12},
  };
  for (const Item& it : items) {
    HWND s = Make(it.style, 0, it.text, it.x, it.y, it.cx, it.cy);
    SendMessageW(s, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The type is a number in the low bits, not a flag, so it must be masked out before comparing.
    // SS_BITMAP (0x0E) and SS_ICON (0x03) share a bit, and a plain AND would take one for the
    // other.
    if ((it.style & SS_TYPEMASK) == SS_BITMAP) SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
    if ((it.style & SS_TYPEMASK) == SS_ICON) SendMessageW(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  UpdateWindow(parent);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &w, &h));
  // The stride is in bytes, four per pixel. The view points into px without owning it, so px must
  // live until the comparison is done.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_static", "kinds", view);
  EXPECT_TRUE(r.ok()) << r.message;
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(bmp);
  DeleteObject(font);
}

}  // namespace
