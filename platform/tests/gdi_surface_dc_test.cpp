// A DC that is not a memory DC but draws on a bitmap, as a window's DC draws
// on its window's 32-bit surface: every drawing call paints there.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/gdi_internal.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Puts a 32-bit DIB section straight into the bitmap field of a DC made by NewDc(false).
// SelectObject can't do this, since it takes bitmaps into memory DCs only. At reads through the
// same DC, so drawing and checking share one surface.
class SurfaceDc {
 public:
  SurfaceDc(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader = {40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    surface_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Bytes of 0xFF make the pixels white, so an untouched pixel reads RGB(255, 255, 255).
    std::memset(bits, 0xFF, static_cast<size_t>(w) * h * 4);
    dc_ = zv::gdi::NewDc(false);
    zv::gdi::Get<zv::gdi::DcObject>(dc_)->bitmap = zv::gdi::Get<zv::gdi::BitmapObject>(surface_);
  }
  ~SurfaceDc() {
    // The DC goes first because it still refers to the surface.
    ReleaseDC(nullptr, dc_);
    DeleteObject(surface_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HBITMAP surface_;
  HDC dc_;
};

TEST(GdiSurfaceDcTest, DrawingCallsPaintOnTheSurface) {
  SurfaceDc s(40, 20);
  ASSERT_EQ(GetObjectType(s.dc()), OBJ_DC);
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT box{0, 0, 4, 4};
  EXPECT_NE(FillRect(s.dc(), &box, red), 0);
  EXPECT_EQ(s.At(3, 3), kRed);
  // The right and bottom edges are excluded: a box of 0 to 4 paints pixels 0 to 3.
  EXPECT_EQ(s.At(4, 4), RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(s.dc(), red);
  EXPECT_TRUE(Ellipse(s.dc(), 10, 0, 20, 10));
  EXPECT_EQ(s.At(15, 5), kRed);
  EXPECT_TRUE(BitBlt(s.dc(), 30, 0, 4, 4, s.dc(), 0, 0, SRCCOPY));
  // Pixel (31, 1) is the copy of (1, 1), inside the red box.
  EXPECT_EQ(s.At(31, 1), kRed);
  RECT edge{0, 10, 6, 16};
  EXPECT_TRUE(DrawEdge(s.dc(), &edge, EDGE_SUNKEN, BF_RECT));
  EXPECT_EQ(s.At(0, 10), RGB(160, 160, 160));
  SelectObject(s.dc(), old);
  DeleteObject(red);
}

}  // namespace
