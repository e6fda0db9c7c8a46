// Painting into the bits of a bitmap selected into a memory DC: colour
// values at the bitmap's depth, the DC's clip, and filled regions and
// quadrilaterals. Shared by text output and the filling and stroking calls.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdi/block_copy.h"
#include "gdi/gdi_internal.h"

namespace zv::gdi {

// Pixels of a bitmap at any of its bit depths.
class PixelTarget {
 public:
  // `mirrored`: x counts from the right (a DC that MirrorsPixels).
  explicit PixelTarget(BitmapObject& b, bool mirrored = false)
      : b_(b), width_(b.header.biWidth), height_(std::abs(b.header.biHeight)), topDown_(b.header.biHeight < 0),
        mirrored_(mirrored) {}
  int Width() const { return width_; }
  int Height() const { return height_; }

  uint32_t Value(COLORREF color) const {
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, bl = (color >> 16) & 0xFF;
    const WORD bpp = b_.header.biBitCount;
    if (bpp <= 8) {
      uint32_t best = 0;
      long bestDistance = -1;
      for (size_t i = 0; i < b_.colors.size(); ++i) {
        const RGBQUAD& q = b_.colors[i];
        const long d = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) +
                       (q.rgbBlue - bl) * (q.rgbBlue - bl);
        if (bestDistance < 0 || d < bestDistance) best = static_cast<uint32_t>(i), bestDistance = d;
      }
      if (b_.colors.empty()) best = (r + g + bl) >= 3 * 128 ? 1 : 0;
      return best;
    }
    if (bpp == 24) return static_cast<uint32_t>(bl | (g << 8) | (r << 16));
    const bool fields = b_.header.biCompression == BI_BITFIELDS;
    const DWORD rm = fields ? b_.masks[0] : (bpp == 16 ? 0x7C00 : 0xFF0000);
    const DWORD gm = fields ? b_.masks[1] : (bpp == 16 ? 0x03E0 : 0x00FF00);
    const DWORD bm = fields ? b_.masks[2] : (bpp == 16 ? 0x001F : 0x0000FF);
    // The usual 8-bit fields, packed as Pack packs them.
    if (rm == 0xFF0000 && gm == 0x00FF00 && bm == 0x0000FF) return static_cast<uint32_t>(bl | (g << 8) | (r << 16));
    return Pack(r, rm) | Pack(g, gm) | Pack(bl, bm);
  }

  // Pixels left to right - 1 of row y (inside the bitmap).
  ZV_PER_PIXEL void SetSpan(int left, int right, int y, uint32_t v) {
    if (mirrored_) {
      const int turnedLeft = width_ - right;
      right = width_ - left;
      left = turnedLeft;
    }
    if (b_.header.biBitCount == 32 && b_.bits) {
      // Whole pixels of a row at once (what Set does one by one).
      left = std::max(left, 0);
      right = std::min(right, width_);
      if (y < 0 || y >= height_ || left >= right) return;
      BYTE* p = b_.bits.get() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * b_.stride +
                4 * static_cast<size_t>(left);
      const size_t pixels = static_cast<size_t>(right - left);
      TouchEnds(p, 4 * pixels);
      FillWords(p, pixels, v);
      return;
    }
    if (b_.header.biBitCount != 1 || !b_.bits) {
      for (int x = left; x < right; ++x) Put(x, y, v);
      return;
    }
    BYTE* p = b_.bits.get() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * b_.stride;
    int x = left;
    for (; x < right && (x & 7); ++x) Put(x, y, v);
    const int whole = (right - x) / 8;
    if (whole > 0) {
      TouchEnds(p + x / 8, static_cast<size_t>(whole));
      FillBytes(p + x / 8, static_cast<size_t>(whole), v ? 0xFF : 0x00);
    }
    for (x += whole * 8; x < right; ++x) Put(x, y, v);
  }

  // SetSpan on rows top to bottom - 1 (cut to the bitmap): at 32 bits the
  // whole area's ends are checked once and its rows filled unchecked.
  ZV_PER_PIXEL void SetArea(int left, int right, int top, int bottom, uint32_t v) {
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    if (top >= bottom) return;
    if (b_.header.biBitCount == 32 && b_.bits && width_ > 0 && left <= 0 && right >= width_ &&
        b_.stride == 4 * static_cast<size_t>(width_)) {
      // Whole rows with nothing between them, one block of memory.
      BYTE* block = RowBytes(topDown_ ? top : bottom - 1);
      const size_t bytes = b_.stride * static_cast<size_t>(bottom - top);
      TouchEnds(block, bytes);
      FillWords(block, bytes / 4, v);
      return;
    }
    if (b_.header.biBitCount != 32 || !b_.bits) {
      for (int y = top; y < bottom; ++y) SetSpan(left, right, y, v);
      return;
    }
    // As SetSpan cuts a row.
    if (mirrored_) {
      const int turnedLeft = width_ - right;
      right = width_ - left;
      left = turnedLeft;
    }
    left = std::max(left, 0);
    right = std::min(right, width_);
    if (left >= right) return;
    const size_t offset = 4 * static_cast<size_t>(left), pixels = static_cast<size_t>(right - left);
    // The rows lie between those of top and bottom - 1 in memory.
    BYTE* first = RowBytes(top) + offset;
    const BYTE* last = RowBytes(bottom - 1) + offset;
    const BYTE* low = std::min<const BYTE*>(first, last);
    TouchEnds(low, static_cast<size_t>(std::max<const BYTE*>(first, last) - low) + 4 * pixels);
    const ptrdiff_t step = topDown_ ? static_cast<ptrdiff_t>(b_.stride) : -static_cast<ptrdiff_t>(b_.stride);
    FillWordRows(first, step, static_cast<size_t>(bottom - top), pixels, v);
  }

  void Set(int x, int y, uint32_t v) { Put(mirrored_ ? width_ - 1 - x : x, y, v); }

  // Whether Value(RGB(r, g, b)) is b | g << 8 | r << 16: a 32-bpp bitmap of
  // the usual 8-bit fields.
  bool UsualRgb32() const {
    if (b_.header.biBitCount != 32) return false;
    return b_.header.biCompression != BI_BITFIELDS ||
           (b_.masks[0] == 0xFF0000 && b_.masks[1] == 0x00FF00 && b_.masks[2] == 0x0000FF);
  }

  // The bytes of row y (inside the bitmap) of a 32-bpp bitmap that is not
  // mirrored, where Set(x, y, v) puts v at 4 x; null for any other.
  BYTE* Row32(int y) const {
    if (b_.header.biBitCount != 32 || !b_.bits || mirrored_ || y < 0 || y >= height_) return nullptr;
    return b_.bits.get() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * b_.stride;
  }

 private:
  // The bytes of row y (inside the bitmap) of the bitmap itself.
  ZV_PER_PIXEL BYTE* RowBytes(int y) const {
    return b_.bits.get() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * b_.stride;
  }

  // A pixel at x of the bitmap itself.
  void Put(int x, int y, uint32_t v) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !b_.bits) return;
    const size_t row = static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * b_.stride;
    BYTE* p = b_.bits.get() + row;
    switch (b_.header.biBitCount) {
      case 1: {
        BYTE& byte = p[x >> 3];
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        byte = v ? (byte | bit) : (byte & ~bit);
        break;
      }
      case 4: {
        BYTE& byte = p[x >> 1];
        byte = (x & 1) ? static_cast<BYTE>((byte & 0xF0) | (v & 0xF)) : static_cast<BYTE>((byte & 0x0F) | (v << 4));
        break;
      }
      case 8: p[x] = static_cast<BYTE>(v); break;
      case 16: p[2 * x] = static_cast<BYTE>(v), p[2 * x + 1] = static_cast<BYTE>(v >> 8); break;
      case 24: p[3 * x] = static_cast<BYTE>(v), p[3 * x + 1] = static_cast<BYTE>(v >> 8), p[3 * x + 2] = static_cast<BYTE>(v >> 16); break;
      case 32: std::memcpy(p + 4 * x, &v, 4); break;
      default: break;
    }
  }

  static uint32_t Pack(int c, DWORD mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
    const uint32_t v = bits >= 8 ? static_cast<uint32_t>(c) << (bits - 8) : static_cast<uint32_t>(c) >> (8 - bits);
    return (v << shift) & mask;
  }

  BitmapObject& b_;
  int width_, height_;
  bool topDown_;
  bool mirrored_;
};

// Where the DC lets text paint.
struct Clip {
  const DcObject* dc;
  bool useRect = false;
  RECT rect{};
  // Where drawing may change pixels (DrawClip), found once.
  const zv::raster::Region* region = DrawClip(*dc);
  bool Allows(int x, int y) const {
    if (dc->showsNothing) return false;
    if (useRect && (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)) return false;
    return !region || region->Contains(x, y);
  }
};

// Fills rectangles that do not overlap (an empty or reversed one fills
// nothing), cut to the bitmap, the region drawing may change and the
// clipping rectangle.
inline void FillRects(PixelTarget& target, const Clip& clip, const RECTL* rects, size_t count, uint32_t value) {
  if (clip.dc->showsNothing) return;
  const RECTL whole{0, 0, target.Width(), target.Height()};
  const RECTL* bounds = &whole;
  size_t nBounds = 1;
  if (clip.region) {
    bounds = clip.region->Rects().data();
    nBounds = clip.region->Rects().size();
  }
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j < nBounds; ++j) {
      const RECTL& r = rects[i];
      const RECTL& b = bounds[j];
      if (r.left >= r.right || r.top >= r.bottom) break;
      RECTL c{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right), std::min(r.bottom, b.bottom)};
      if (clip.useRect) {
        // RECTL is packed: its fields are read by value, never bound.
        const LONG cl = clip.rect.left, ct = clip.rect.top, cr = clip.rect.right, cb = clip.rect.bottom;
        c = {std::max<LONG>(c.left, cl), std::max<LONG>(c.top, ct), std::min<LONG>(c.right, cr),
             std::min<LONG>(c.bottom, cb)};
      }
      c = {std::max<LONG>(c.left, 0), std::max<LONG>(c.top, 0), std::min<LONG>(c.right, target.Width()),
           std::min<LONG>(c.bottom, target.Height())};
      target.SetArea(c.left, c.right, c.top, c.bottom, value);
    }
}

inline void FillRegion(PixelTarget& target, const Clip& clip, const zv::raster::Region& region, uint32_t value) {
  FillRects(target, clip, region.Rects().data(), region.Rects().size(), value);
}

inline void FillQuad(PixelTarget& target, const Clip& clip, const zv::raster::PointD (&q)[4], uint32_t value) {
  zv::raster::Region region;
  if (!zv::raster::ScanPolygons({{q[0], q[1], q[2], q[3]}}, zv::raster::kWinding, &region)) return;
  FillRegion(target, clip, region, value);
}

}  // namespace zv::gdi
