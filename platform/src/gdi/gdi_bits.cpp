// Device bitmaps and the DIB transfers: CreateBitmap,
// CreateCompatibleBitmap, GetDIBits, SetDIBits, SetDIBitsToDevice, and
// single pixels.
#include <algorithm>
#include <cstring>
#include <limits>

#include "gdi/gdi_blit.h"
#include "gdi/gdi_transform.h"
#include "platform/errors.h"

namespace zv::gdi {
namespace {

// Builds top-down device bitmaps and moves pixels between them, DC surfaces and callers' DIB
// buffers. Each transfer wraps both sides in a DibView, limits the scan lines to those both sides
// can supply or take, and sends every raw value through one ColourMap. DibView hides depth and row
// order, so the loops only pair rows counted from the top. Scan lines are numbered in the order
// the DIB stores them, so a bottom-up DIB has scan 0 as the lowest row of the picture. The
// single-pixel calls use the same views, after mapping and clipping the point.
constexpr uint64_t kMaxDeviceBitmapBytes = uint64_t{1} << 31;

// A device bitmap with zeroed bits (top-down; callers see only rows).
HBITMAP NewDeviceBitmap(int w, int h, WORD bpp, const std::vector<RGBQUAD>& colors, const DWORD* masks,
                        DWORD compression) {
  if (w <= 0 || h <= 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  const DWORD stride = DibStride(w, bpp);
  // The product is taken in 64 bits and checked before allocating. The limit of 2^31 also keeps
  // the later cast of the size to DWORD lossless.
  const uint64_t bytes = uint64_t{stride} * static_cast<uint64_t>(h);
  if (bytes > kMaxDeviceBitmapBytes || bytes > DeviceBitmapLimit()) {
    return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  }
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->bits = OwnedPixels(static_cast<size_t>(bytes));
  if (!bitmap->bits) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  // The negative height marks the bitmap top-down, so row y starts at y * stride. CreateBitmap
  // relies on this when it copies its rows in directly.
  bitmap->header = BITMAPINFOHEADER{40, w, -h, 1, bpp, compression, static_cast<DWORD>(bytes), 0, 0,
                                    static_cast<DWORD>(colors.size()), 0};
  bitmap->colors = colors;
  if (masks) std::memcpy(bitmap->masks, masks, sizeof(bitmap->masks));
  bitmap->stride = stride;
  bitmap->size = static_cast<size_t>(bytes);
  // With this false, DibView::Of marks a 1-bit bitmap as mono, which SameFormat takes into
  // account.
  bitmap->dibSection = false;
  return static_cast<HBITMAP>(Publish(std::move(bitmap)));
}

const std::vector<RGBQUAD> kMonoColors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};

// The sixteen colours of the VGA palette.
constexpr RGBQUAD kVga[16] = {
    {0, 0, 0, 0},       {0, 0, 0x80, 0},    {0, 0x80, 0, 0},    {0, 0x80, 0x80, 0},
    {0x80, 0, 0, 0},    {0x80, 0, 0x80, 0}, {0x80, 0x80, 0, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0x80, 0x80, 0x80, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0},    {0, 0xFF, 0xFF, 0},
    {0xFF, 0, 0, 0},    {0xFF, 0, 0xFF, 0}, {0xFF, 0xFF, 0, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// Depths other than 1 and 4 get 256 entries: a 6x6x6 colour cube, then greys. The cube index is 36
// * r + 6 * g + b, so pure red (r = 5) is entry 180.
std::vector<RGBQUAD> DefaultTable(WORD bpp) {
  if (bpp == 1) return kMonoColors;
  if (bpp == 4) return std::vector<RGBQUAD>(std::begin(kVga), std::end(kVga));
  std::vector<RGBQUAD> t;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        t.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  // The cube fills 216 entries, leaving 40 greys that run from 8 to 8 + 39 * 6 = 242, so the value
  // stays within a byte.
  for (int i = 0; t.size() < 256; ++i) {
    const BYTE v = static_cast<BYTE>(8 + i * 6);
    t.push_back(RGBQUAD{v, v, v, 0});
  }
  return t;
}

// Converts raw values of one view to another by colour (raw values when the
// formats are the same). The last value's answer is kept: pictures run in
// stretches of one value, and the search for the nearest colour is long.
struct ColourMap {
  // Both views are held by reference and must outlive the map.
  const DibView& from;
  const DibView& to;
  bool same;
  // The remembered answer changes inside a const call, so one map must not be used by two threads
  // at once.
  mutable bool known = false;
  mutable uint32_t lastIn = 0, lastOut = 0;
  ColourMap(const DibView& f, const DibView& t) : from(f), to(t), same(f.SameFormat(t)) {}
  uint32_t operator()(uint32_t v) const {
    if (same) return v;
    if (!known || v != lastIn) {
      lastOut = to.ValueOf(from.ColorOf(v));
      lastIn = v;
      known = true;
    }
    return lastOut;
  }
};

// The row of a view (from its top) that holds scan line `scan`.
int RowOfScan(const DibView& v, int64_t scan) {
  // DibView::Row turns a bottom-up row round again, so scan k is always the k-th row in memory.
  // With height 10, bottom-up scan 3 is row 6 from the top, which Row places at 3 * stride.
  return static_cast<int>(v.topDown ? scan : v.height - 1 - scan);
}

}  // namespace
}  // namespace zv::gdi

using zv::gdi::BitmapObject;
using zv::gdi::DcObject;
using zv::gdi::DibView;

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 16 && nBitCount != 24 && nBitCount != 32))
    return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  const WORD bpp = static_cast<WORD>(nBitCount);
  HBITMAP h = zv::gdi::NewDeviceBitmap(nWidth, nHeight, bpp, bpp == 1 ? zv::gdi::kMonoColors : std::vector<RGBQUAD>{},
                                       nullptr, BI_RGB);
  // Without initial bits the zeroed bitmap is returned as it is.
  if (!h || !lpBits) return h;
  auto bitmap = zv::gdi::Get<BitmapObject>(h);
  // Rows come padded to 16 bits.
  const size_t in = static_cast<size_t>((static_cast<int64_t>(nWidth) * bpp + 15) / 16 * 2);
  // Only the bytes that hold pixels are copied, while the source advances by its padded row. Three
  // pixels at 24 bits use 9 bytes of a 10-byte row.
  const size_t used = static_cast<size_t>((static_cast<int64_t>(nWidth) * bpp + 7) / 8);
  for (int y = 0; y < nHeight; ++y)
    std::memcpy(bitmap->bits.get() + static_cast<size_t>(y) * bitmap->stride,
                static_cast<const BYTE*>(lpBits) + static_cast<size_t>(y) * in, used);
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
  if (cx < 0 || cy < 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  // A zero size still yields a real bitmap, one monochrome pixel, whatever the DC holds.
  if (cx == 0 || cy == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A memory DC passes on the depth, colours and masks of its selected bitmap, so a DC holding a
  // monochrome bitmap yields another monochrome one. Any other DC gets 32 bits.
  if (dc->IsMemory() && dc->bitmap) {
    const BitmapObject& b = *dc->bitmap;
    return zv::gdi::NewDeviceBitmap(cx, cy, b.header.biBitCount, b.colors, b.masks, b.header.biCompression);
  }
  return zv::gdi::NewDeviceBitmap(cx, cy, 32, {}, nullptr, BI_RGB);
}

// Works in three ways: a bit count of 0 asks for the bitmap's format, a null buffer asks for the
// completed header and colour table, and otherwise scan lines are converted into the buffer. The
// first two return the bitmap's height on success, the last the number of lines written.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  auto bitmap = zv::gdi::Get<BitmapObject>(hbm);
  if (!dc || !bitmap || !bitmap->bits) return SetLastError(ERROR_INVALID_HANDLE), 0;
  if (!lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
      (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return SetLastError(ERROR_INVALID_PARAMETER), 0;
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  const DibView src = DibView::Of(*bitmap);
  if (h.biBitCount == 0) {
    // The bitmap's own format.
    if (lpvBits) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    // A green mask of 0x07E0 has six bits, which the BI_RGB default for 16 bits cannot describe.
    // The three masks then go where the colour table would start, so the caller needs room for
    // them.
    const bool fields = src.bpp == 16 && src.masks[1] == 0x07E0;
    h.biWidth = src.width;
    h.biHeight = src.height;
    h.biPlanes = 1;
    h.biBitCount = src.bpp;
    h.biCompression = fields ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibStride(src.width, src.bpp) * static_cast<uint64_t>(src.height));
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (fields) std::memcpy(lpbmi->bmiColors, src.masks, sizeof(src.masks));
    return src.height;
  }
  if ((h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
      (h.biCompression == BI_BITFIELDS && h.biBitCount != 16 && h.biBitCount != 32))
    return SetLastError(ERROR_INVALID_PARAMETER), 0;
  // The colour table the request gets at 8 bits or less.
  std::vector<RGBQUAD> table;
  if (h.biBitCount <= 8) {
    // Reusing the bitmap's own table at equal depth keeps its colours exact. The resize then fills
    // the table to 2^bpp entries, and all of them are written back, so at 8 bits with
    // DIB_RGB_COLORS the caller must have room for 256 entries.
    table = (h.biBitCount == src.bpp && !bitmap->colors.empty()) ? bitmap->colors : zv::gdi::DefaultTable(h.biBitCount);
    table.resize(size_t{1} << h.biBitCount, RGBQUAD{0, 0, 0, 0});
    h.biClrUsed = 0;
  }
  zv::gdi::DibLayout layout;
  // The request is checked through a private copy with a plain header size, so the table or masks
  // follow directly even when the caller's header is a longer one.
  BITMAPINFOHEADER check = h;
  check.biSize = sizeof(BITMAPINFOHEADER);
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  std::memcpy(info.data(), &check, sizeof(check));
  if (h.biBitCount <= 8) std::memcpy(info.data() + sizeof(check), table.data(), table.size() * sizeof(RGBQUAD));
  else if (h.biCompression == BI_BITFIELDS) std::memcpy(info.data() + sizeof(check), lpbmi->bmiColors, 3 * sizeof(DWORD));
  if (!zv::gdi::ReadDib(reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, nullptr, &layout)) return 0;
  if (h.biBitCount <= 8) {
    if (usage == DIB_PAL_COLORS) {
      // The table is one 16-bit index per entry, into the DC's palette; the
      // pixels are those of the table the colours would have had.
      auto* indexes = reinterpret_cast<WORD*>(lpbmi->bmiColors);
      for (size_t i = 0; i < table.size(); ++i) indexes[i] = static_cast<WORD>(i);
    } else {
      std::memcpy(lpbmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    }
  }
  h.biSizeImage = static_cast<DWORD>(layout.imageSize);
  if (!lpvBits) return src.height;
  DibView out = zv::gdi::ViewOf(layout, lpvBits);
  // lpvBits holds the scan lines from `start`: a view of them alone.
  const int64_t first = start;
  const int64_t last = std::min<int64_t>(first + cLines, std::min<int64_t>(src.height, out.height));
  if (first >= last) return 0;
  const zv::gdi::ColourMap map(src, out);
  const int width = std::min(src.width, out.width);
  DibView lines = out;
  // The height must shrink to the lines really transferred, since a bottom-up view finds its rows
  // by it. Scan 90 of 90 to 99 becomes row 9 of 10, which is the start of the buffer.
  lines.height = static_cast<int>(last - first);
  for (int64_t scan = first; scan < last; ++scan) {
    // The request's scan lines count as its orientation says.
    const int from = out.topDown ? static_cast<int>(scan) : src.height - 1 - static_cast<int>(scan);
    const int to = zv::gdi::RowOfScan(lines, scan - first);
    for (int x = 0; x < width; ++x) lines.Put(x, to, map(src.Get(x, from)));
  }
  return static_cast<int>(last - first);
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  auto bitmap = zv::gdi::Get<BitmapObject>(hbm);
  // The DC serves only to supply a palette, so it may be missing unless the colours are palette
  // indexes.
  if (!bitmap || !bitmap->bits || (ColorUse == DIB_PAL_COLORS && !dc)) return SetLastError(ERROR_INVALID_HANDLE), 0;
  if (!lpBits) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  zv::gdi::DibLayout layout;
  if (!zv::gdi::ReadDib(lpbmi, ColorUse, dc ? dc->palette.get() : nullptr, &layout)) return 0;
  const DibView dst = DibView::Of(*bitmap);
  DibView in = zv::gdi::ViewOf(layout, lpBits);
  const int64_t first = start;
  const int64_t last = std::min<int64_t>(first + cLines, std::min<int64_t>(in.height, dst.height));
  if (first >= last) return 0;
  // As in GetDIBits, the buffer starts at scan line `start`, not at scan 0, so it is read through
  // a view cut to those lines.
  DibView lines = in;
  lines.height = static_cast<int>(last - first);
  const zv::gdi::ColourMap map(in, dst);
  const int width = std::min(in.width, dst.width);
  for (int64_t scan = first; scan < last; ++scan) {
    const int from = zv::gdi::RowOfScan(lines, scan - first);
    // The row depends on the DIB's orientation alone, because Put counts rows from the top
    // whichever way the bitmap is stored.
    const int to = in.topDown ? static_cast<int>(scan) : dst.height - 1 - static_cast<int>(scan);
    for (int x = 0; x < width; ++x) dst.Put(x, to, map(lines.Get(x, from)));
  }
  return static_cast<int>(last - first);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return 0;
  if (!lpvBits) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  zv::gdi::DibLayout layout;
  if (!zv::gdi::ReadDib(lpbmi, ColorUse, dc->palette.get(), &layout)) return 0;
  DibView in = zv::gdi::ViewOf(layout, lpvBits);
  const int64_t first = StartScan;
  const int64_t last = std::min<int64_t>(first + cLines, in.height);
  if (first >= last) return 0;
  DibView lines = in;
  lines.height = static_cast<int>(last - first);
  const DibView dst = DibView::OfDc(*dc);
  const zv::gdi::ColourMap map(in, dst);
  // The far edges are added in 64 bits and capped, so an oversized width or height cannot wrap to
  // a negative edge.
  const RECTL target{xDest, yDest, static_cast<LONG>(std::min<int64_t>(int64_t{xDest} + w, std::numeric_limits<LONG>::max())),
                     static_cast<LONG>(std::min<int64_t>(int64_t{yDest} + h, std::numeric_limits<LONG>::max()))};
  for (const RECTL& r : zv::gdi::DrawableRects(*dc, target))
    for (LONG y = r.top; y < r.bottom; ++y) {
      // The DIB row (from its top) that lands on this row.
      const int64_t fromTop = in.topDown ? int64_t{ySrc} + (y - yDest) : in.height - 1 - (int64_t{ySrc} + h - 1 - (y - yDest));
      // For a bottom-up DIB ySrc counts from the lowest row. With height 100, ySrc 20 and h 10,
      // the top target row takes row 70 from the top, scan 29, and the bottom one takes scan 20.
      const int64_t scan = in.topDown ? fromTop : in.height - 1 - fromTop;
      // Rows outside the supplied lines are left as they are, so a picture can be sent in bands by
      // changing only StartScan, cLines and the buffer.
      if (scan < first || scan >= last) continue;
      const int row = zv::gdi::RowOfScan(lines, scan - first);
      for (LONG x = r.left; x < r.right; ++x) {
        const int64_t sx = int64_t{xSrc} + (x - xDest);
        if (sx < 0 || sx >= in.width) continue;
        dst.Put(x, y, map(lines.Get(static_cast<int>(sx), row)));
      }
    }
  // Counts the scan lines accepted, even when clipping let none of them be drawn.
  return static_cast<int>(last - first);
}

namespace {

// Whether the pixel lies in the DC's bitmap and clip region (the DC's own,
// whatever its bitmap lets drawing change) on a DC that shows something.
bool InClip(const zv::gdi::DcObject& dc, int x, int y) {
  // The height is negative for a top-down bitmap, so its size is compared without the sign.
  const LONG h = dc.bitmap->header.biHeight;
  if (dc.showsNothing || x < 0 || y < 0 || x >= dc.bitmap->header.biWidth || y >= (h < 0 ? -h : h)) return false;
  return !dc.hasClip || dc.clip.Contains(x, y);
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return CLR_INVALID;
  if (zv::gdi::Transformed(*dc)) {
    const POINT p = zv::gdi::DevicePoint(dc->world, x, y);
    x = p.x, y = p.y;
  }
  // The test needs device coordinates, so it follows the transform. It also keeps Get, which has
  // no bounds check, inside the bitmap.
  if (!InClip(*dc, x, y)) return CLR_INVALID;
  zv::gdi::TakePendingPixels(*dc);
  const DibView v = DibView::OfDc(*dc);
  return v.ColorOf(v.Get(x, y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return CLR_INVALID;
  if (zv::gdi::Transformed(*dc)) {
    const POINT p = zv::gdi::DevicePoint(dc->world, x, y);
    x = p.x, y = p.y;
  }
  if (!InClip(*dc, x, y)) return CLR_INVALID;
  const DibView v = DibView::OfDc(*dc);
  // The top byte of the COLORREF is dropped before matching.
  const uint32_t value = v.ValueOf(color & 0xFFFFFF);
  // A pixel of a window's view outside what the window shows is left as
  // it is, though set as far as the caller can tell.
  if (!zv::gdi::DrawableRects(*dc, RECTL{x, y, x + 1, y + 1}).empty()) v.Put(x, y, value);
  // Returns the colour as the depth can hold it. With a five-bit red field, red 131 is stored as
  // 16 and comes back as 132.
  return v.ColorOf(value);
}
