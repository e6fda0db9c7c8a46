// A 32-bit top-down DIB section in a memory DC, white at the start, for the
// painting tests: pixels read back directly and written as PNG snapshots.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"

namespace imageedit_test {

// Owns a DC, a bitmap and, through the bitmap, the pixel memory that the readers access directly.
// Drawing goes through dc(), and coordinates passed to the readers must lie inside the surface, as
// they are not checked.
class DibSurface {
 public:
  DibSurface(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // The negative height puts row 0 at the top, which the address calculation in At relies on.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, w, h};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~DibSurface() {
    // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
    // first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would release the same handles a second time.
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // 0x00RRGGBB of the pixel.
  uint32_t At(int x, int y) const {
    // Rows of 32-bit pixels need no padding, so a row is w_ * 4 bytes: at width 400, pixel (3, 2)
    // starts at (2 * 400 + 3) * 4 = 3212.
    const uint8_t* p = static_cast<const uint8_t*>(bits_) + (static_cast<size_t>(y) * w_ + x) * 4;
    // The bytes lie in memory as blue, green, red; the fourth is left out, so it cannot disturb
    // comparisons.
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
  bool Black(int x, int y) const { return At(x, y) == 0; }
  // The right and bottom edges are excluded: (0, 0, 2, 2) looks at four pixels, and an empty range
  // gives 0.
  int CountBlack(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Black(x, y) ? 1 : 0;
    return n;
  }
  // Writes build/<preset>/snapshots/imageedit/<name>.png; the path.
  std::string Snapshot(const std::string& name) const {
    zv::ui::SurfaceView view{w_, h_, static_cast<ptrdiff_t>(w_) * 4, static_cast<const uint8_t*>(bits_)};
    return zv::ui::WriteSnapshotForReview("imageedit", name, view).string();
  }

 private:
  int w_, h_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  // Belongs to bitmap_ and becomes invalid when that is deleted, so it is not freed separately.
  void* bits_ = nullptr;
};

}  // namespace imageedit_test
