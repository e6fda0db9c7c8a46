// Bitmaps, brushes and regions for the renderer's tests, and a slow
// reference written from the definitions of the raster operations and the
// pixel formats: it shares no code with the renderer.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_region.h"
#include "fake_print_job.h"
#include "rndrf/rndr.h"

namespace rtest {

inline LONG AbsL(LONG v) { return v < 0 ? -v : v; }
inline LONG Mod(long long a, long long n) { return static_cast<LONG>(((a % n) + n) % n); }
inline long long FloorDivL(long long a, long long k) {
  long long q = a / k;
  if ((a % k) != 0 && ((a < 0) != (k < 0))) --q;
  return q;
}
inline size_t StrideOf(LONG w, WORD bpp) { return ((static_cast<size_t>(w) * bpp + 31) / 32) * 4; }

// The job bitmap objects belong to: its render object lets them allocate
// their bits.
inline CFakePrintJob& TestJob() {
  static CRndrF render;
  static CFakePrintJob job;
  job.pRender = &render;
  return job;
}

// A bitmap object of the given format, its bits allocated (white).
inline std::unique_ptr<CObjBitmap> MakeBitmap(LONG w, LONG h, WORD bpp, DWORD compression = BI_RGB) {
  auto b = std::make_unique<CObjBitmap>();
  b->AttachJob(&TestJob(), 0);
  b->ResetFormat(w, h, bpp, 1);
  BITMAPINFOHEADER* hdr = b->GetBitmapInfo();
  hdr->biSize = sizeof(BITMAPINFOHEADER);
  hdr->biCompression = compression;
  b->CreateDIB(nullptr);
  return b;
}

// The bytes of top-down row y.
inline BYTE* RowOf(const BITMAPINFOHEADER* h, void* bits, LONG y) {
  const LONG height = AbsL(h->biHeight);
  const LONG stored = h->biHeight > 0 ? height - 1 - y : y;
  return static_cast<BYTE*>(bits) + StrideOf(h->biWidth, h->biBitCount) * stored;
}
inline BYTE* RowOf(CApiObjBitmap* b, LONG y) { return RowOf(b->GetBitmapInfo(), b->GetBits(), y); }

inline void FillRandom(CApiObjBitmap* b, std::mt19937& rng) {
  const BITMAPINFOHEADER* h = b->GetBitmapInfo();
  const size_t n = StrideOf(h->biWidth, h->biBitCount) * AbsL(h->biHeight);
  auto* p = static_cast<BYTE*>(b->GetBits());
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<BYTE>(rng());
  RGBQUAD* t = b->GetColorTable();
  for (int i = 0; i < 256; ++i) t[i] = RGBQUAD{BYTE(rng()), BYTE(rng()), BYTE(rng()), 0};
}

// Colour (red in bits 16-23) of pixel (x, y) of a DIB, read from the
// definitions of the formats; x and y inside.
inline uint32_t RefPixel(const BITMAPINFOHEADER* h, const BYTE* colors, void* bits, LONG x, LONG y) {
  const BYTE* row = RowOf(h, bits, y);
  auto quad = [&](unsigned i) {
    return (uint32_t(colors[4 * i + 2]) << 16) | (uint32_t(colors[4 * i + 1]) << 8) | colors[4 * i];
  };
  switch (h->biBitCount) {
    case 1:
      return quad((row[x / 8] & (0x80 >> (x % 8))) ? 1 : 0);
    case 4:
      return quad(x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
    case 8:
      return quad(row[x]);
    case 16: {
      const unsigned v = row[2 * x] + 256u * row[2 * x + 1];
      const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      return (r << 19) | (g << 11) | (b << 3);
    }
    case 24:
      return (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
    case 32:
      return (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 1]) << 8) | row[4 * x];
    default:
      return 0;
  }
}
inline uint32_t RefPixel(CApiObjBitmap* b, LONG x, LONG y) {
  return RefPixel(b->GetBitmapInfo(), reinterpret_cast<const BYTE*>(b->GetColorTable()), b->GetBits(), x, y);
}

inline BYTE RefGrey(uint32_t c) {
  const unsigned r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  return static_cast<BYTE>((5 * r + 9 * g + 2 * b) / 16);
}

// ROP3 by its truth table, one bit position at a time.
inline BYTE RefRop3(BYTE rop3, BYTE p, BYTE s, BYTE d) {
  BYTE out = 0;
  for (int n = 0; n < 8; ++n) {
    const int pb = (p >> n) & 1, sb = (s >> n) & 1, db = (d >> n) & 1;
    if ((rop3 >> (4 * pb + 2 * sb + db)) & 1) out |= BYTE(1 << n);
  }
  return out;
}
// ROP4: the foreground ROP3 where the mask bit is 1, the background one
// where it is 0.
inline BYTE RefRop4(BYTE fg, BYTE bg, BYTE p, BYTE s, BYTE d, BYTE m) {
  BYTE out = 0;
  for (int n = 0; n < 8; ++n) {
    const BYTE rop = ((m >> n) & 1) ? fg : bg;
    if (RefRop3(rop, p, s, d) & (1 << n)) out |= BYTE(1 << n);
  }
  return out;
}
// Whether a ROP3 result depends on the pattern (or the source) anywhere.
inline bool RopUsesPattern(BYTE rop3) {
  for (int s = 0; s < 2; ++s)
    for (int d = 0; d < 2; ++d)
      if (((rop3 >> (4 + 2 * s + d)) & 1) != ((rop3 >> (2 * s + d)) & 1)) return true;
  return false;
}
inline bool RopUsesSource(BYTE rop3) {
  for (int p = 0; p < 2; ++p)
    for (int d = 0; d < 2; ++d)
      if (((rop3 >> (4 * p + 2 + d)) & 1) != ((rop3 >> (4 * p + d)) & 1)) return true;
  return false;
}

// Writes the reference result of operands into destination pixel (x, y).
inline void RefWrite(CApiObjBitmap* dst, LONG x, LONG y, BYTE fg, BYTE bg, uint32_t p, uint32_t s, uint32_t m) {
  BYTE* row = RowOf(dst, y);
  if (dst->GetBitmapInfo()->biBitCount == 8) {
    row[x] = RefRop4(fg, bg, RefGrey(p), RefGrey(s), row[x], RefGrey(m));
    return;
  }
  for (int i = 0; i < 3; ++i) {
    BYTE& d = row[3 * x + i];
    d = RefRop4(fg, bg, BYTE(p >> (8 * i)), BYTE(s >> (8 * i)), d, BYTE(m >> (8 * i)));
  }
}

inline std::vector<BYTE> Snapshot(CApiObjBitmap* b) {
  const BITMAPINFOHEADER* h = b->GetBitmapInfo();
  const auto* p = static_cast<const BYTE*>(b->GetBits());
  return std::vector<BYTE>(p, p + StrideOf(h->biWidth, h->biBitCount) * AbsL(h->biHeight));
}

// A solid brush of a COLORREF (red in the low byte).
inline std::unique_ptr<CObjBrush> SolidBrush(COLORREF color) {
  auto b = std::make_unique<CObjBrush>(nullptr);
  *b->GetLogBrush() = LOGBRUSH{BS_SOLID, color, 0};
  return b;
}

// Path data of polygons, each a figure of its own; closed figures unless
// bClosed is false.
inline std::vector<BYTE> PolygonPath(const std::vector<std::vector<POINT>>& polygons, bool bClosed = true) {
  std::vector<BYTE> data;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(BYTE(v >> (8 * i)));
  };
  for (size_t i = 0; i < polygons.size(); ++i) {
    put(kPathBeginsWithMove | (bClosed ? kPathClosed : 0) | (i + 1 == polygons.size() ? kPathLast : 0));
    put(static_cast<uint32_t>(polygons[i].size()));
    for (const POINT& pt : polygons[i]) {
      put(static_cast<uint32_t>(pt.x));
      put(static_cast<uint32_t>(pt.y));
    }
  }
  return data;
}

}  // namespace rtest
