// A view of pixel memory at any of the DIB depths (1, 4, 8, 16, 24, 32 bits,
// BI_RGB or BI_BITFIELDS, top-down or bottom-up): raw values in and out, and
// the colours they stand for. Used by the blits and the DIB transfers on
// bitmaps and on callers' buffers alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/block_copy.h"
#include "gdi/gdi_internal.h"

namespace zv::gdi {

struct DibView {
  BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;
  WORD bpp = 0;
  bool topDown = false;
  DWORD masks[3] = {};               // 16 and 32 bits
  const RGBQUAD* colors = nullptr;   // 1 to 8 bits
  size_t colorCount = 0;
  bool mono = false;  // a monochrome device bitmap: text and background colours apply
  // Get and Put take x from the right (width - 1 - x): the view of a DC
  // whose layout mirrors its bitmap.
  bool mirrored = false;

  static DibView Of(BitmapObject& b) {
    DibView v;
    v.bits = b.bits.get();
    v.width = b.header.biWidth;
    v.height = std::abs(b.header.biHeight);
    v.stride = b.stride;
    v.bpp = b.header.biBitCount;
    v.topDown = b.header.biHeight < 0;
    const bool fields = b.header.biCompression == BI_BITFIELDS;
    v.SetMasks(fields ? b.masks : nullptr);
    v.colors = b.colors.empty() ? nullptr : b.colors.data();
    v.colorCount = b.colors.size();
    v.mono = b.header.biBitCount == 1 && !b.dibSection;
    return v;
  }

  // The view of the bitmap selected into a DC, in the DC's coordinates.
  static DibView OfDc(const DcObject& dc) {
    DibView v = Of(*dc.bitmap);
    v.mirrored = MirrorsPixels(dc);
    return v;
  }

  // The masks of BI_BITFIELDS, or the defaults of BI_RGB for null.
  void SetMasks(const DWORD* fields) {
    if (fields) {
      std::memcpy(masks, fields, sizeof(masks));
    } else if (bpp == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
  }

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  ZV_PER_PIXEL BYTE* Row(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }

  ZV_PER_PIXEL uint32_t Get(int x, int y) const {
    if (mirrored) x = width - 1 - x;
    const BYTE* p = Row(y);
    switch (bpp) {
      case 1: return (p[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4);
      case 8: return p[x];
      case 16: return static_cast<uint32_t>(p[2 * x] | (p[2 * x + 1] << 8));
      case 24: return static_cast<uint32_t>(p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16));
      case 32: {
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        return v;
      }
      default: return 0;
    }
  }

  ZV_PER_PIXEL void Put(int x, int y, uint32_t v) const {
    if (mirrored) x = width - 1 - x;
    BYTE* p = Row(y);
    switch (bpp) {
      case 1: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        p[x >> 3] = (v & 1) ? static_cast<BYTE>(p[x >> 3] | bit) : static_cast<BYTE>(p[x >> 3] & ~bit);
        break;
      }
      case 4:
        p[x >> 1] = (x & 1) ? static_cast<BYTE>((p[x >> 1] & 0xF0) | (v & 0xF))
                            : static_cast<BYTE>((p[x >> 1] & 0x0F) | ((v & 0xF) << 4));
        break;
      case 8: p[x] = static_cast<BYTE>(v); break;
      case 16: p[2 * x] = static_cast<BYTE>(v), p[2 * x + 1] = static_cast<BYTE>(v >> 8); break;
      case 24:
        p[3 * x] = static_cast<BYTE>(v), p[3 * x + 1] = static_cast<BYTE>(v >> 8), p[3 * x + 2] = static_cast<BYTE>(v >> 16);
        break;
      case 32: std::memcpy(p + 4 * x, &v, 4); break;
      default: break;
    }
  }

  // Puts one value into the pixels left to right - 1 of row y (in the DC's
  // coordinates), a whole row of a 32- or 8-bit bitmap at a time.
  ZV_PER_PIXEL void FillRow(int y, int left, int right, uint32_t v) const {
    if (left >= right) return;
    if (bpp != 32 && bpp != 8) {
      for (int x = left; x < right; ++x) Put(x, y, v);
      return;
    }
    if (mirrored) {
      const int l = width - right;
      right = width - left;
      left = l;
    }
    BYTE* p = Row(y);
    const size_t n = static_cast<size_t>(right - left);
    if (bpp == 8) {
      TouchEnds(p + left, n);
      FillBytes(p + left, n, static_cast<BYTE>(v & 0xFF));
      return;
    }
    BYTE* q = p + 4 * static_cast<size_t>(left);
    TouchEnds(q, 4 * n);
    FillWords(q, n, v);
  }

  // FillRow on rows top to bottom - 1 (inside the view), the area's ends
  // checked once: at 32 bits each row is filled unchecked, at 8 the first
  // row is filled and copied onto the others unchecked.
  ZV_PER_PIXEL void FillRows(int top, int bottom, int left, int right, uint32_t v) const {
    if (top >= bottom || left >= right) return;
    if (bpp == 32 && left == 0 && right == width && stride == 4 * static_cast<size_t>(width)) {
      // Whole rows with nothing between them, one block of memory, filled
      // as FillRow fills a row.
      BYTE* block = Row(topDown ? top : bottom - 1);
      const size_t bytes = stride * static_cast<size_t>(bottom - top);
      TouchEnds(block, bytes);
      FillWords(block, bytes / 4, v);
      return;
    }
    if (bpp != 32) FillRow(top, left, right, v);
    if (bpp != 32 && bpp != 8) {
      for (int y = top + 1; y < bottom; ++y) FillRow(y, left, right, v);
      return;
    }
    const int l = mirrored ? width - right : left;
    const size_t offset = static_cast<size_t>(l) * (bpp / 8), bytes = static_cast<size_t>(right - left) * (bpp / 8);
    BYTE* first = Row(top) + offset;
    // The rows lie between those of top and bottom - 1 in memory.
    const BYTE* last = Row(bottom - 1) + offset;
    const BYTE* low = std::min<const BYTE*>(first, last);
    TouchEnds(low, static_cast<size_t>(std::max<const BYTE*>(first, last) - low) + bytes);
    if (bpp == 32) {
      const ptrdiff_t step = topDown ? static_cast<ptrdiff_t>(stride) : -static_cast<ptrdiff_t>(stride);
      FillWordRows(first, step, static_cast<size_t>(bottom - top), static_cast<size_t>(right - left), v);
      return;
    }
    for (int y = top + 1; y < bottom; ++y) CopyBytes(Row(y) + offset, first, bytes);
  }

  // The bits a value of this depth has.
  uint32_t ValueMask() const { return bpp >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bpp) - 1; }

  // The colour a raw value stands for.
  ZV_PER_PIXEL COLORREF ColorOf(uint32_t v) const {
    if (bpp <= 8) {
      if (v < colorCount) return RGB(colors[v].rgbRed, colors[v].rgbGreen, colors[v].rgbBlue);
      if (!colors && bpp == 1) return v ? RGB(255, 255, 255) : 0;
      return 0;
    }
    if (bpp == 24) return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return RGB(Unpack(v, masks[0]), Unpack(v, masks[1]), Unpack(v, masks[2]));
  }

  // The raw value closest to a colour (the nearest table entry at 8 bits or
  // less, ties to the lower index).
  ZV_PER_PIXEL uint32_t ValueOf(COLORREF color) const {
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    if (bpp <= 8) {
      if (!colors) return bpp == 1 ? ((r + g + b) >= 3 * 128 ? 1 : 0) : 0;
      uint32_t best = 0;
      long bestDistance = -1;
      for (size_t i = 0; i < colorCount && i < (size_t{1} << bpp); ++i) {
        const long dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) best = static_cast<uint32_t>(i), bestDistance = d;
      }
      return best;
    }
    if (bpp == 24) return static_cast<uint32_t>(b | (g << 8) | (r << 16));
    // The usual 8-bit fields of a 32-bpp DIB, packed as Pack packs them.
    if (masks[0] == 0xFF0000 && masks[1] == 0x00FF00 && masks[2] == 0x0000FF)
      return static_cast<uint32_t>(b | (g << 8) | (r << 16));
    return Pack(r, masks[0]) | Pack(g, masks[1]) | Pack(b, masks[2]);
  }

  // Whether values of the two views mean the same colours.
  bool SameFormat(const DibView& o) const {
    if (bpp != o.bpp || mono != o.mono) return false;
    if (bpp > 8) return bpp == 24 || std::memcmp(masks, o.masks, sizeof(masks)) == 0;
    if (mono) return true;
    return colorCount == o.colorCount &&
           (colorCount == 0 || std::memcmp(colors, o.colors, colorCount * sizeof(RGBQUAD)) == 0);
  }

  ZV_PER_PIXEL static int Unpack(uint32_t v, DWORD mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
    const uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return static_cast<int>(c >> (bits - 8));
    // Widen by repeating the top bits, so that full scale stays full.
    uint32_t wide = 0;
    for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | c;
    const int total = ((8 + bits - 1) / bits) * bits;
    return static_cast<int>(wide >> (total - 8));
  }

  ZV_PER_PIXEL static uint32_t Pack(int c, DWORD mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
    const uint32_t v = bits >= 8 ? static_cast<uint32_t>(c) << (bits - 8) : static_cast<uint32_t>(c) >> (8 - bits);
    return (v << shift) & mask;
  }
};

// The result of a ternary raster operation on the bits of pattern, source
// and destination values: bit i of the code answers for the combination
// (pattern bit << 2) | (source bit << 1) | destination bit.
ZV_PER_PIXEL inline uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}

// Rop3 with the codes drawing uses most worked out at once (the same bits).
ZV_PER_PIXEL inline uint32_t RopValue(BYTE code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;           // SRCCOPY
    case 0x88: return s & d;       // SRCAND
    case 0xEE: return s | d;       // SRCPAINT
    case 0x66: return s ^ d;       // SRCINVERT
    case 0x44: return s & ~d;      // SRCERASE
    case 0x33: return ~s;          // NOTSRCCOPY
    case 0xBB: return ~s | d;      // MERGEPAINT
    case 0xC0: return p & s;       // MERGECOPY
    case 0xF0: return p;           // PATCOPY
    case 0x5A: return p ^ d;       // PATINVERT
    case 0x55: return ~d;          // DSTINVERT
    default: return Rop3(code, p, s, d);
  }
}

// Whether a raster operation reads the source, the pattern.
inline bool RopUsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool RopUsesPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

}  // namespace zv::gdi
