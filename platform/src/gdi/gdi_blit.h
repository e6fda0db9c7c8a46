// The pixel side of the blits, shared with the shapes and the icons.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "gdi/dib_view.h"
#include "gdi/gdi_internal.h"

namespace zv::gdi {

// The DC when it has a bitmap with bits to draw into (not a printer DC).
std::shared_ptr<DcObject> PixelDc(HDC hdc);

// Calls fn with each rectangle of the destination a drawing may touch: rc
// cut to the bitmap and the region drawing may change (DrawClip), in that
// region's order.
template <class Fn>
void ForEachDrawableRect(const DcObject& dc, const RECTL& rc, Fn&& fn) {
  const LONG width = dc.bitmap->header.biWidth, height = std::abs(dc.bitmap->header.biHeight);
  const RECTL r{std::max<LONG>(rc.left, 0), std::max<LONG>(rc.top, 0), std::min<LONG>(rc.right, width),
                std::min<LONG>(rc.bottom, height)};
  if (r.left >= r.right || r.top >= r.bottom || dc.showsNothing) return;
  const zv::raster::Region* clip = DrawClip(dc);
  if (!clip) {
    fn(r);
    return;
  }
  for (const RECTL& c : clip->Rects()) {
    const RECTL i{std::max<LONG>(r.left, c.left), std::max<LONG>(r.top, c.top), std::min<LONG>(r.right, c.right),
                  std::min<LONG>(r.bottom, c.bottom)};
    if (i.left < i.right && i.top < i.bottom) fn(i);
  }
}

// The same rectangles as a list.
std::vector<RECTL> DrawableRects(const DcObject& dc, const RECTL& rc);

// The brush as destination values: a solid value, or a pattern repeated from
// the device origin. Empty for a brush that paints nothing.
// The values of a pattern's cells: up to an 8 x 8 pattern's held in place,
// so that a solid or hatched brush takes no heap block each time it paints.
class PatternCells {
 public:
  PatternCells() = default;
  PatternCells(const PatternCells& o) { *this = o; }
  PatternCells& operator=(const PatternCells& o) {
    if (this == &o) return *this;
    size_ = o.size_;
    more_ = o.more_;
    std::copy(o.held_, o.held_ + std::min(o.size_, kHeld), held_);
    return *this;
  }
  PatternCells& operator=(std::initializer_list<uint32_t> values) {
    clear();
    for (uint32_t v : values) push_back(v);
    return *this;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    size_ = 0;
    more_.clear();
  }
  void reserve(size_t n) {
    if (n > kHeld) more_.reserve(n);
  }
  void push_back(uint32_t v) {
    if (size_ < kHeld) {
      held_[size_++] = v;
      return;
    }
    // Past the held cells, all of them are in the vector.
    if (size_ == kHeld) more_.assign(held_, held_ + kHeld);
    more_.push_back(v);
    ++size_;
  }
  uint32_t operator[](size_t i) const { return size_ <= kHeld ? held_[i] : more_[i]; }

 private:
  static constexpr size_t kHeld = 64;
  uint32_t held_[kHeld];
  size_t size_ = 0;
  std::vector<uint32_t> more_;
};

struct PatternValues {
  bool paints = false;
  int width = 1, height = 1;
  int originX = 0, originY = 0;  // the DC's brush origin
  PatternCells values;           // width x height, rows top to bottom
  uint32_t At(int x, int y) const {
    const int64_t rx = int64_t{x} - originX, ry = int64_t{y} - originY;
    const int px = static_cast<int>(((rx % width) + width) % width), py = static_cast<int>(((ry % height) + height) % height);
    return values[static_cast<size_t>(py) * width + px];
  }
};
PatternValues PatternOf(const BrushDesc& brush, const DcObject& dc, const DibView& dest);

// A view of DIB bits laid out as the checked header says.
DibView ViewOf(const DibLayout& layout, const void* bits);

// Fills a region of the DC with a raster operation of the brush and the
// destination (no source).
void PatRegion(DcObject& dc, const zv::raster::Region& region, const BrushDesc& brush, BYTE rop);
// The same for one rectangle (an empty or reversed one fills nothing).
void PatRect(DcObject& dc, const RECTL& rect, const BrushDesc& brush, BYTE rop);

// PatBlt into the DC's bitmap.
BOOL PixelPatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);

// FrameRect into the DC's bitmap.
int PixelFrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);

// Rectangle with a one-pixel pen into the DC's bitmap: the whole frame
// through the pixels inside the right and bottom edges and the brush inside.
// False (nothing drawn) for other DCs and pens.
bool ThinRectangle(HDC hdc, int left, int top, int right, int bottom);

}  // namespace zv::gdi
