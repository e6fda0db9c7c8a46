// The Profile page's resource pictures: a bitmap of the resource module is
// drawn centred in its control, at least 1 pixel in from the control's
// edges, its key colour leaving the background as it was.
#include <gtest/gtest.h>

#include <vector>

#include "framework/transparent_bitmap.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "profile/control_set_profil.h"
#include "profile/profile_page.h"

namespace {

constexpr UINT kPicture = 32100;  // a bitmap of the stand-in resource module
constexpr int kCtrl = 77;
constexpr int kWidth = 120, kHeight = 80;
constexpr COLORREF kBackground = RGB(10, 200, 30);

// Memory DC with its own bitmap, filled with kBackground, so pixels a drawing leaves alone still
// read as that colour.
struct Canvas {
  HDC hdc = nullptr;
  HBITMAP hBitmap = nullptr;
  HGDIOBJ hOld = nullptr;
  Canvas() {
    HDC hScreen = GetDC(nullptr);
    hdc = CreateCompatibleDC(hScreen);
    // Made from the screen DC because a new memory DC holds a 1x1 monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    hBitmap = CreateCompatibleBitmap(hScreen, kWidth, kHeight);
    ReleaseDC(nullptr, hScreen);
    hOld = SelectObject(hdc, hBitmap);
    HBRUSH hBrush = CreateSolidBrush(kBackground);
    RECT rc{0, 0, kWidth, kHeight};
    FillRect(hdc, &rc, hBrush);
    DeleteObject(hBrush);
  }
  ~Canvas() {
    // GDI can't delete a bitmap while it is selected into a DC, so the old one goes back first.
    SelectObject(hdc, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hdc);
  }
  // Row by row from the top: pixel (x, y) is at index y * kWidth + x.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> v;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) v.push_back(GetPixel(hdc, x, y));
    return v;
  }
};

TEST(ProfilePageBitmap, ABitmapIsDrawnCentredInItsControlAtLeastOnePixelIn) {
  HMODULE hRes = LoadLibraryA(ZV_MODULE_DIR "/VQRc60_ENU.dll");
  ASSERT_NE(hRes, nullptr);
  CTransparentBitmap expected;
  ASSERT_TRUE(expected.LoadFromResource(hRes, kPicture));
  const LONG cx = expected.Size().bmWidth, cy = expected.Size().bmHeight;
  // The last case makes a control cx - 3 wide, which must not go negative.
  ASSERT_GT(cx, 2);
  struct Case {
    const char* what;
    LONG cxCtrl, cyCtrl;
    // Half the spare room, but no less than 1: 10 spare pixels give 5, while -3 would give a
    // negative offset and becomes 1.
    LONG dx, dy;  // where the bitmap lands in the control
  } cases[] = {{"2 pixels narrower and lower", cx + 2, cy + 2, 1, 1},
               {"10 pixels narrower, 4 lower", cx + 10, cy + 4, 5, 2},
               {"wider and higher than its control", cx - 3, cy - 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND hWnd = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, hRes, nullptr);
    ASSERT_NE(hWnd, nullptr);
    HWND hCtrl = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 20, 10, c.cxCtrl, c.cyCtrl, hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCtrl)), hRes, nullptr);
    ASSERT_NE(hCtrl, nullptr);
    CControlSetProfil owner{nullptr};
    Canvas drawn, wanted;
    EXPECT_TRUE(owner.GetPage()->DrawResourceBitmap(hWnd, drawn.hdc, kPicture, kCtrl));
    // The control sits at (20, 10) in the parent, so the second case draws at (25, 12). Both
    // canvases get the same bitmap, which leaves its placement as what is compared.
    expected.Draw(wanted.hdc, POINT{20 + c.dx, 10 + c.dy});
    const std::vector<COLORREF> got = drawn.Pixels();
    EXPECT_EQ(got, wanted.Pixels());
    // Two untouched canvases would also be equal, so the result must differ from a fresh one.
    EXPECT_NE(got, Canvas().Pixels()) << "something was drawn";
    EXPECT_FALSE(owner.GetPage()->DrawResourceBitmap(hWnd, drawn.hdc, 4321, kCtrl)) << "no such bitmap";
    EXPECT_FALSE(owner.GetPage()->DrawResourceBitmap(hWnd, drawn.hdc, kPicture, 78)) << "no such control";
    // Destroys the child control too, so the next case can reuse its id under a new parent.
    DestroyWindow(hWnd);
  }
  FreeLibrary(hRes);
}

}  // namespace
