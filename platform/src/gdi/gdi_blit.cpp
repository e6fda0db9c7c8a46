// Block transfers into bitmaps: BitBlt, StretchBlt, PlgBlt and PatBlt with
// the ternary raster operations and the colour and monochrome conversions,
// and the stretch modes.
#include "gdi/gdi_blit.h"

#include "gdi/block_copy.h"
#include "gdi/gdi_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/errors.h"

namespace zv::gdi {

std::shared_ptr<DcObject> PixelDc(HDC hdc) {
  auto dc = Get<DcObject>(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (dc->printer || !dc->bitmap || !dc->bitmap->bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dc;
}

namespace {

LONG Clamp32(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
LONG Clamp32(double v) {
  if (!(v > INT32_MIN)) return INT32_MIN;
  return v < INT32_MAX ? static_cast<LONG>(v) : INT32_MAX;
}

// The 8 x 8 hatch patterns, a set bit being a line pixel (bit 7 the left).
constexpr BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

}  // namespace

std::vector<RECTL> DrawableRects(const DcObject& dc, const RECTL& rc) {
  std::vector<RECTL> out;
  ForEachDrawableRect(dc, rc, [&](const RECTL& r) { out.push_back(r); });
  return out;
}

DibView ViewOf(const DibLayout& layout, const void* bits) {
  DibView v;
  v.bits = static_cast<BYTE*>(const_cast<void*>(bits));
  v.width = layout.header.biWidth;
  v.height = std::abs(layout.header.biHeight);
  v.stride = layout.stride;
  v.bpp = layout.header.biBitCount;
  v.topDown = layout.header.biHeight < 0;
  v.SetMasks(layout.header.biCompression == BI_BITFIELDS ? layout.masks : nullptr);
  v.colors = layout.colors.empty() ? nullptr : layout.colors.data();
  v.colorCount = layout.colors.size();
  return v;
}

PatternValues PatternOf(const BrushDesc& brush, const DcObject& dc, const DibView& dest) {
  PatternValues p;
  p.originX = dc.brushOrg.x;
  p.originY = dc.brushOrg.y;
  switch (brush.lb.lbStyle) {
    case BS_SOLID:
      p.paints = true;
      p.values = {dest.ValueOf(brush.lb.lbColor)};
      return p;
    case BS_HATCHED: {
      const int style = static_cast<int>(std::min<ULONG_PTR>(brush.lb.lbHatch, HS_DIAGCROSS));
      const uint32_t fore = dest.ValueOf(brush.lb.lbColor), back = dest.ValueOf(dc.bkColor);
      p.paints = true;
      p.width = p.height = 8;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.values.push_back(((kHatch[style][y] >> (7 - x)) & 1) ? fore : back);
      return p;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      if (brush.pattern.size() < sizeof(BITMAPINFOHEADER)) return p;
      const auto* bmi = reinterpret_cast<const BITMAPINFO*>(brush.pattern.data());
      DibLayout layout;
      const UINT usage = brush.lb.lbStyle == BS_PATTERN ? DIB_RGB_COLORS : (brush.lb.lbColor & 0xFFFF);
      if (!ReadDib(bmi, usage, dc.palette.get(), &layout)) return p;
      const size_t offset = bmi->bmiHeader.biSize + layout.tableBytes;
      if (offset + layout.imageSize > brush.pattern.size()) return p;
      DibView v = ViewOf(layout, brush.pattern.data() + offset);
      // A pattern made from a monochrome bitmap takes the DC's colours.
      const bool mono = brush.lb.lbStyle == BS_PATTERN && v.bpp == 1;
      p.paints = true;
      p.width = v.width;
      p.height = v.height;
      p.values.reserve(static_cast<size_t>(v.width) * v.height);
      for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
          const uint32_t raw = v.Get(x, y);
          if (mono && dest.mono) p.values.push_back(raw);
          else if (mono) p.values.push_back(dest.ValueOf(raw ? dc.bkColor : dc.textColor));
          else p.values.push_back(dest.ValueOf(v.ColorOf(raw)));
        }
      return p;
    }
    default:
      return p;
  }
}

namespace {

// Converts raw source values to destination values by the system's rules.
class Converter {
 public:
  Converter(const DibView& src, const DcObject& srcDc, const DibView& dst, const DcObject& dstDc)
      : src_(src), dst_(dst) {
    if (src.SameFormat(dst) || (src.mono && dst.mono)) {
      kind_ = kSame;
    } else if (src.mono) {
      kind_ = kFromMono;
      zero_ = dst.ValueOf(dstDc.textColor);
      one_ = dst.ValueOf(dstDc.bkColor);
    } else if (dst.mono) {
      kind_ = kToMono;
      background_ = src.ValueOf(srcDc.bkColor);
    } else {
      kind_ = kByColour;
      if (src.bpp <= 8) {
        table_.resize(size_t{1} << src.bpp);
        for (uint32_t i = 0; i < table_.size(); ++i) table_[i] = dst.ValueOf(src.ColorOf(i));
      }
    }
  }
  ZV_PER_PIXEL uint32_t operator()(uint32_t raw) const {
    switch (kind_) {
      case kSame: return raw;
      case kFromMono: return (raw & 1) ? one_ : zero_;
      case kToMono: return raw == background_ ? 1 : 0;
      default: return table_.empty() ? dst_.ValueOf(src_.ColorOf(raw)) : table_[raw & (table_.size() - 1)];
    }
  }
  // Whether every raw value of a source of 24 bits per pixel stands for
  // itself on the target: a 32-bpp one of the usual 8-bit fields, where
  // ValueOf(ColorOf(v)) puts v's blue, green and red bytes back where they
  // were.
  bool Keeps24() const {
    if (kind_ == kSame) return true;
    return kind_ == kByColour && src_.bpp == 24 && dst_.bpp == 32 && dst_.masks[0] == 0xFF0000 &&
           dst_.masks[1] == 0x00FF00 && dst_.masks[2] == 0x0000FF;
  }
  // A colour (an average of the source) as a destination value.
  ZV_PER_PIXEL uint32_t FromColor(COLORREF c) const {
    if (kind_ == kToMono) return c == src_.ColorOf(background_) ? 1 : 0;
    return dst_.ValueOf(c);
  }

 private:
  enum Kind { kSame, kFromMono, kToMono, kByColour };
  const DibView& src_;
  const DibView& dst_;
  Kind kind_ = kSame;
  uint32_t zero_ = 0, one_ = 0, background_ = 0;
  std::vector<uint32_t> table_;
};

// A copy of the source pixels when they are the destination's own, so that
// overlapping transfers read what was there before.
struct SourceCopy {
  std::vector<BYTE> bytes;
  DibView view;
};

// The transfer of the source rectangle onto the destination rectangle
// (widths and heights positive, mirrored as asked), one raster operation.
struct Transfer {
  DcObject* dst;
  DcObject* src;  // null when the operation reads no source
  int64_t xd, yd, wd, hd;
  int64_t xs, ys, ws, hs;
  bool flipX = false, flipY = false;
  BYTE rop;
  int mode = BLACKONWHITE;
};

// A plain copy (SRCCOPY, no stretch, no mirror) between bitmaps of one
// format of whole bytes per pixel: the rows are copied as they are, which is
// what the pixel loop of Run writes for it. Pixels whose source lies outside
// the source bitmap are left alone, as there.
void CopyRows(const Transfer& t, const DibView& src, const DibView& dst) {
  const int64_t bytes = src.bpp / 8;
  const RECTL target{Clamp32(t.xd), Clamp32(t.yd), Clamp32(t.xd + t.wd), Clamp32(t.yd + t.hd)};
  ForEachDrawableRect(*t.dst, target, [&](const RECTL& r) {
    const int64_t left = std::max<int64_t>(r.left, t.xd - t.xs);
    const int64_t right = std::min<int64_t>(r.right, t.xd - t.xs + src.width);
    if (left >= right) return;
    for (LONG y = r.top; y < r.bottom; ++y) {
      const int64_t sy = t.ys + (y - t.yd);
      if (sy < 0 || sy >= src.height) continue;
      BYTE* to = dst.Row(y) + left * bytes;
      const BYTE* from = src.Row(static_cast<int>(sy)) + (t.xs + left - t.xd) * bytes;
      const size_t n = static_cast<size_t>((right - left) * bytes);
      TouchEnds(to, n);
      TouchEnds(from, n);
      CopyBytes(to, from, n);
    }
  });
}

// The values of pixels sx to sx + n - 1 of a row of 1, 4 or 8 bits at p,
// each index's entry of the table (which holds one for each index); the
// caller checks the ends of the row's bytes, the table and out.
ZV_CHECKED_BLOCK void IndexedRow(const BYTE* p, int bpp, int64_t sx, int64_t n, const uint32_t* table, uint32_t* out) {
  switch (bpp) {
    case 1:
      // Each byte read once for the pixels it holds.
      for (int64_t i = 0, x = sx; i < n;) {
        const BYTE byte = p[x >> 3];
        for (int bit = 7 - static_cast<int>(x & 7); bit >= 0 && i < n; --bit, ++i, ++x) out[i] = table[(byte >> bit) & 1];
      }
      return;
    case 4:
      for (int64_t i = 0, x = sx; i < n; ++i, ++x) out[i] = table[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)];
      return;
    default:
      for (int64_t i = 0, x = sx; i < n; ++i, ++x) out[i] = table[p[x]];
      return;
  }
}

// The 24-bit values of pixels sx to sx + n - 1 of a row at p as they are;
// the caller checks the ends of the row's bytes and out.
ZV_CHECKED_BLOCK void PackedRow(const BYTE* p, int64_t sx, int64_t n, uint32_t* out) {
  const BYTE* q = p + 3 * sx;
  for (int64_t i = 0; i < n; ++i, q += 3) out[i] = static_cast<uint32_t>(q[0] | (q[1] << 8) | (q[2] << 16));
}

// The converted values of a plain transfer's source (not mirrored) read a
// row at a time: the values of 1 to 8 bits per pixel looked up in a table
// of what the converter gives for each, those of 24 bits kept as they are
// when they mean themselves on the target.
class SourceRow {
 public:
  SourceRow(const DibView& src, const Converter& convert) : src_(src), convert_(convert) {
    if (src.mirrored) return;
    if (src.bpp <= 8) {
      table_.resize(size_t{1} << src.bpp);
      for (uint32_t i = 0; i < table_.size(); ++i) table_[i] = convert(i);
    }
    keeps24_ = src.bpp == 24 && convert.Keeps24();
  }

  // Values of source pixels sx to sx + n - 1 of row sy (all inside it).
  ZV_PER_PIXEL void Read(int64_t sx, int sy, int64_t n, uint32_t* out) const {
    const BYTE* p = src_.Row(sy);
    const int kind = src_.mirrored ? 0 : src_.bpp;
    if (n <= 0) return;
    if (kind == 1 || kind == 4 || kind == 8 || (kind == 24 && keeps24_)) {
      // The row's bytes, the table and the values checked once here.
      const size_t first = static_cast<size_t>(sx * kind / 8), last = static_cast<size_t>(((sx + n) * kind - 1) / 8);
      TouchEnds(p + first, last - first + 1);
      TouchEnds(out, 4 * static_cast<size_t>(n));
      if (kind == 24) {
        PackedRow(p, sx, n, out);
        return;
      }
      TouchEnds(table_.data(), 4 * table_.size());
      IndexedRow(p, kind, sx, n, table_.data(), out);
      return;
    }
    for (int64_t i = 0; i < n; ++i) {
      if (kind == 24) {
        const BYTE* q = p + 3 * (sx + i);
        out[i] = convert_(static_cast<uint32_t>(q[0] | (q[1] << 8) | (q[2] << 16)));
      } else {
        out[i] = convert_(src_.Get(static_cast<int>(sx + i), sy));
      }
    }
  }

 private:
  const DibView& src_;
  const Converter& convert_;
  std::vector<uint32_t> table_;
  bool keeps24_ = false;
};

template <class F>
ZV_PER_PIXEL inline void CombineWords(const BYTE* from, BYTE* to, int64_t n, uint32_t mask, F f) {
  for (int64_t i = 0; i < n; ++i, from += 4, to += 4) {
    uint32_t s, d;
    std::memcpy(&s, from, 4);
    std::memcpy(&d, to, 4);
    const uint32_t v = f(s, d) & mask;
    std::memcpy(to, &v, 4);
  }
}

// The codes of one source and the target alone that copying uses most
// (SRCCOPY, SRCAND, SRCPAINT, SRCINVERT).
enum class WordOp { kCopy, kAnd, kOr, kXor };

// CombineWords of such a code, its words read and written unchecked (the
// caller checks the ends of both rows).
template <WordOp op>
ZV_UNCHECKED inline void CombineWordsUnchecked(const BYTE* from, BYTE* to, int64_t n, uint32_t mask) {
  for (int64_t i = 0; i < n; ++i, from += 4, to += 4) {
    uint32_t s, d, v;
    __builtin_memcpy(&s, from, 4);
    __builtin_memcpy(&d, to, 4);
    if constexpr (op == WordOp::kCopy) v = s;
    if constexpr (op == WordOp::kAnd) v = s & d;
    if constexpr (op == WordOp::kOr) v = s | d;
    if constexpr (op == WordOp::kXor) v = s ^ d;
    v &= mask;
    __builtin_memcpy(to, &v, 4);
  }
}

ZV_CHECKED_BLOCK void CombineWordsOf(WordOp op, const BYTE* from, BYTE* to, int64_t n, uint32_t mask) {
  switch (op) {
    case WordOp::kCopy: CombineWordsUnchecked<WordOp::kCopy>(from, to, n, mask); return;
    case WordOp::kAnd: CombineWordsUnchecked<WordOp::kAnd>(from, to, n, mask); return;
    case WordOp::kOr: CombineWordsUnchecked<WordOp::kOr>(from, to, n, mask); return;
    case WordOp::kXor: CombineWordsUnchecked<WordOp::kXor>(from, to, n, mask); return;
  }
}

// n target words at `to` combined with the source words at `from` (apart
// from them) by the raster operation, the pattern's value p: RopValue on
// each, the usual codes worked out in loops of their own over rows whose
// ends are checked once.
ZV_PER_PIXEL void CombineRow(BYTE rop, uint32_t p, uint32_t mask, const BYTE* from, BYTE* to, int64_t n) {
  if (n <= 0) return;
  const size_t bytes = 4 * static_cast<size_t>(n);
  switch (rop) {
    case 0xCC: TouchEnds(from, bytes), TouchEnds(to, bytes), CombineWordsOf(WordOp::kCopy, from, to, n, mask); return;
    case 0x88: TouchEnds(from, bytes), TouchEnds(to, bytes), CombineWordsOf(WordOp::kAnd, from, to, n, mask); return;
    case 0xEE: TouchEnds(from, bytes), TouchEnds(to, bytes), CombineWordsOf(WordOp::kOr, from, to, n, mask); return;
    case 0x66: TouchEnds(from, bytes), TouchEnds(to, bytes), CombineWordsOf(WordOp::kXor, from, to, n, mask); return;
    default:
      CombineWords(from, to, n, mask, [rop, p](uint32_t s, uint32_t d) { return RopValue(rop, p, s, d); });
      return;
  }
}

// The same onto any bitmap, the pixels read and written through the views.
ZV_PER_PIXEL void PlainRow(const Transfer& t, const DibView& src, const Converter& convert, const DibView& dst,
                           const PatternValues& pattern, LONG y, int64_t left, int64_t right, int sy, uint32_t mask) {
  for (int64_t x = left; x < right; ++x) {
    const uint32_t s = convert(src.Get(static_cast<int>(t.xs + x - t.xd), sy));
    const uint32_t p = pattern.values.size() == 1 ? pattern.values[0] : pattern.At(static_cast<int>(x), y);
    dst.Put(static_cast<int>(x), y, RopValue(t.rop, p, s, dst.Get(static_cast<int>(x), y)) & mask);
  }
}

// Pixels left to right - 1 of row y of any other transfer: each takes the
// source pixels that fall on it (rows y0 to y1 - 1) by the stretch mode.
// Its branches follow the transfer's set-up and geometry alone.
ZV_PER_PIXEL void StretchRow(const Transfer& t, bool useSource, const DibView& src, const Converter* convert,
                             const DibView& dst, const PatternValues& pattern, LONG y, LONG left, LONG right,
                             int64_t y0, int64_t y1, uint32_t mask) {
  for (LONG x = left; x < right; ++x) {
    uint32_t s = 0;
    if (useSource) {
      int64_t i = x - t.xd;
      if (t.flipX) i = t.wd - 1 - i;
      int64_t x0 = t.xs + i * t.ws / t.wd;
      int64_t x1 = std::max<int64_t>(t.xs + (i + 1) * t.ws / t.wd, x0 + 1);
      x0 = std::max<int64_t>(x0, 0);
      x1 = std::min<int64_t>(x1, src.width);
      if (x0 >= x1) continue;
      const bool single = x1 - x0 == 1 && y1 - y0 == 1;
      if (single || t.mode == COLORONCOLOR) {
        s = (*convert)(src.Get(static_cast<int>(x0), static_cast<int>(y0)));
      } else if (t.mode == HALFTONE) {
        uint64_t sr = 0, sg = 0, sb = 0, n = 0;
        for (int64_t yy = y0; yy < y1; ++yy)
          for (int64_t xx = x0; xx < x1; ++xx) {
            const COLORREF c = src.ColorOf(src.Get(static_cast<int>(xx), static_cast<int>(yy)));
            sr += c & 0xFF, sg += (c >> 8) & 0xFF, sb += (c >> 16) & 0xFF, ++n;
          }
        s = src.mono ? (*convert)(src.Get(static_cast<int>(x0), static_cast<int>(y0)))
                     : convert->FromColor(RGB((sr + n / 2) / n, (sg + n / 2) / n, (sb + n / 2) / n));
      } else {
        const bool orMode = t.mode == WHITEONBLACK;
        uint32_t acc = orMode ? 0 : 0xFFFFFFFFu;
        for (int64_t yy = y0; yy < y1; ++yy)
          for (int64_t xx = x0; xx < x1; ++xx) {
            const uint32_t v = src.Get(static_cast<int>(xx), static_cast<int>(yy));
            acc = orMode ? (acc | v) : (acc & v);
          }
        s = (*convert)(acc & src.ValueMask());
      }
    }
    const uint32_t p = pattern.values.size() == 1 ? pattern.values[0] : pattern.At(x, y);
    dst.Put(x, y, RopValue(t.rop, p, s, dst.Get(x, y)) & mask);
  }
}

// The source column each target column from `left` on takes the one pixel
// of, as StretchRow finds it where a pixel takes one (-1: none, the pixel is
// left alone).
ZV_PER_PIXEL void PickedColumns(const Transfer& t, int64_t srcWidth, LONG left, size_t n, int64_t* columns) {
  for (size_t k = 0; k < n; ++k) {
    int64_t i = left + static_cast<int64_t>(k) - t.xd;
    if (t.flipX) i = t.wd - 1 - i;
    int64_t x0 = t.xs + i * t.ws / t.wd;
    int64_t x1 = std::max<int64_t>(t.xs + (i + 1) * t.ws / t.wd, x0 + 1);
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, srcWidth);
    columns[k] = x0 < x1 ? x0 : -1;
  }
}

// Row y of a copying stretch onto a 32-bpp bitmap held left to right whose
// pixels each take one source pixel: the values of the source row's pixels
// from `first` on (converted) put at the picked columns.
ZV_PER_PIXEL void PickedRow(const DibView& dst, LONG y, LONG left, size_t n, const int64_t* columns,
                            const uint32_t* values, int64_t first) {
  BYTE* row = dst.Row(y) + 4 * static_cast<size_t>(left);
  for (size_t k = 0; k < n; ++k, row += 4)
    if (columns[k] >= 0) std::memcpy(row, &values[columns[k] - first], 4);
}

BOOL Run(const Transfer& t) {
  BitmapObject& dstBitmap = *t.dst->bitmap;
  DibView dst = DibView::OfDc(*t.dst);
  PatternValues pattern;
  if (RopUsesPattern(t.rop)) {
    pattern = PatternOf(t.dst->brush->desc, *t.dst, dst);
    if (!pattern.paints) return TRUE;  // a null brush paints nothing
  } else {
    pattern.values = {0};
  }
  DibView src;
  SourceCopy copy;
  std::optional<Converter> convert;
  const bool useSource = t.src && RopUsesSource(t.rop);
  if (useSource) {
    src = DibView::OfDc(*t.src);
    if (t.src->bitmap == t.dst->bitmap) {
      copy.bytes.assign(src.bits, src.bits + dstBitmap.size);
      copy.view = src;
      copy.view.bits = copy.bytes.data();
      src = copy.view;
    }
    convert.emplace(src, *t.src, dst, *t.dst);
    if (t.rop == 0xCC && !t.flipX && !t.flipY && t.ws == t.wd && t.hs == t.hd && src.bpp >= 8 && src.bpp % 8 == 0 &&
        src.SameFormat(dst) && !src.mirrored && !dst.mirrored) {
      CopyRows(t, src, dst);
      return TRUE;
    }
  }
  const uint32_t mask = dst.ValueMask();
  const RECTL target{Clamp32(t.xd), Clamp32(t.yd), Clamp32(t.xd + t.wd), Clamp32(t.yd + t.hd)};
  // Without a source, a solid pattern and a code that does not read the
  // target (PATCOPY, its inverse, BLACKNESS, WHITENESS) give every pixel one
  // value: whole rows are filled.
  const bool readsTarget = ((t.rop >> 1) & 0x55) != (t.rop & 0x55);
  if (!useSource && pattern.values.size() == 1 && !readsTarget) {
    const uint32_t v = Rop3(t.rop, pattern.values[0], 0, 0) & mask;
    ForEachDrawableRect(*t.dst, target, [&](const RECTL& r) { dst.FillRows(r.top, r.bottom, r.left, r.right, v); });
    return TRUE;
  }
  // Without a stretch or a mirror each target pixel reads the one source
  // pixel at its own offset: the loop below without its scaling.
  const bool plain = useSource && t.ws == t.wd && t.hs == t.hd && !t.flipX && !t.flipY;
  // Onto a 32-bpp bitmap that is not mirrored, with no pattern or a solid
  // one: the same pixels, the target's read and written as words of its row
  // (and the source's too when it is such a bitmap of the same format).
  const bool words = plain && dst.bpp == 32 && !dst.mirrored && pattern.values.size() == 1;
  const bool sourceWords = words && src.bpp == 32 && src.SameFormat(dst) && !src.mirrored;
  // A stretch that copies (SRCCOPY) onto such a bitmap from a source held
  // left to right, each target pixel taking the one source pixel under it
  // (as every pixel does when the stretch grows the picture, or in
  // COLORONCOLOR): each source row read once, the columns found once.
  const bool picked = useSource && !plain && t.rop == 0xCC && dst.bpp == 32 && !dst.mirrored && !src.mirrored &&
                      (t.mode == COLORONCOLOR || (t.ws <= t.wd && t.hs <= t.hd));
  std::optional<SourceRow> sourceRow;
  if ((words && !sourceWords) || picked) sourceRow.emplace(src, *convert);
  std::vector<int64_t> columns;
  std::vector<uint32_t> values;
  ForEachDrawableRect(*t.dst, target, [&](const RECTL& r) {
    if (plain) {
      const int64_t left = std::max<int64_t>(r.left, t.xd - t.xs);
      const int64_t right = std::min<int64_t>(r.right, t.xd - t.xs + src.width);
      for (LONG y = r.top; y < r.bottom && left < right; ++y) {
        const int64_t sy = t.ys + (y - t.yd);
        if (sy < 0 || sy >= src.height) continue;
        if (sourceWords) {
          CombineRow(t.rop, pattern.values[0], mask, src.Row(static_cast<int>(sy)) + 4 * (t.xs + left - t.xd),
                     dst.Row(y) + 4 * left, right - left);
        } else if (words) {
          // The source's values converted a piece of the row at a time.
          constexpr int64_t kPiece = 256;
          uint32_t values[kPiece];
          for (int64_t x = left; x < right; x += kPiece) {
            const int64_t n = std::min(kPiece, right - x);
            sourceRow->Read(t.xs + x - t.xd, static_cast<int>(sy), n, values);
            CombineRow(t.rop, pattern.values[0], mask, reinterpret_cast<const BYTE*>(values), dst.Row(y) + 4 * x, n);
          }
        } else {
          PlainRow(t, src, *convert, dst, pattern, y, left, right, static_cast<int>(sy), mask);
        }
      }
      return;
    }
    int64_t first = 0;
    if (picked) {
      columns.resize(static_cast<size_t>(r.right - r.left));
      PickedColumns(t, src.width, r.left, columns.size(), columns.data());
      // The source pixels between the first and the last picked column.
      int64_t low = -1, high = -1;
      for (const int64_t c : columns)
        if (c >= 0) low = low < 0 ? c : std::min(low, c), high = std::max(high, c);
      if (low < 0) return;
      first = low;
      values.resize(static_cast<size_t>(high - low + 1));
    }
    for (LONG y = r.top; y < r.bottom; ++y) {
      // The source rows that fall on this row.
      int64_t j = y - t.yd;
      if (t.flipY) j = t.hd - 1 - j;
      int64_t y0 = 0, y1 = 0;
      if (useSource) {
        y0 = t.ys + j * t.hs / t.hd;
        y1 = std::max<int64_t>(t.ys + (j + 1) * t.hs / t.hd, y0 + 1);
        y0 = std::max<int64_t>(y0, 0);
        y1 = std::min<int64_t>(y1, src.height);
        if (y0 >= y1) continue;
      }
      if (picked) {
        sourceRow->Read(first, static_cast<int>(y0), static_cast<int64_t>(values.size()), values.data());
        PickedRow(dst, y, r.left, columns.size(), columns.data(), values.data(), first);
        continue;
      }
      StretchRow(t, useSource, src, convert ? &*convert : nullptr, dst, pattern, y, r.left, r.right, y0, y1, mask);
    }
  });
  return TRUE;
}

// Makes widths and heights positive, mirroring instead. A negative extent
// runs from its starting pixel backwards: x, x - 1, ..., x + size + 1.
void Normalize(int64_t* pos, int64_t* size, bool* flip) {
  if (*size < 0) {
    *pos += *size + 1;
    *size = -*size;
    *flip = !*flip;
  }
}


BOOL StretchPlain(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                  int hSrc, DWORD rop, bool stretch);

// A bitmap put into a right-to-left DC with
// LAYOUT_BITMAPORIENTATIONPRESERVED keeps its orientation: the source is
// turned round first, so that it shows as it is once the DC is.
BOOL PreservedStretch(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                      int wSrc, int hSrc, DWORD rop, bool stretch) {
  const int w = wSrc < 0 ? -wSrc : wSrc, h = hSrc < 0 ? -hSrc : hSrc;
  if (w == 0 || h == 0) return TRUE;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC scratch = bm ? CreateCompatibleDC(nullptr) : nullptr;
  if (!scratch) {
    if (bm) DeleteObject(bm);
    return FALSE;
  }
  HGDIOBJ old = SelectObject(scratch, bm);
  // Monochrome sources take the destination's colours.
  SetTextColor(scratch, GetTextColor(hdcDest));
  SetBkColor(scratch, GetBkColor(hdcDest));
  BOOL ok = StretchPlain(scratch, 0, 0, w, h, hdcSrc, wSrc < 0 ? xSrc + wSrc : xSrc, hSrc < 0 ? ySrc + hSrc : ySrc, w, h,
                    SRCCOPY, false);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y) std::reverse(px + static_cast<size_t>(y) * w, px + static_cast<size_t>(y + 1) * w);
  if (ok) ok = StretchPlain(hdcDest, xDest, yDest, wDest, hDest, scratch, 0, 0, w, h, rop, stretch);
  SelectObject(scratch, old);
  DeleteDC(scratch);
  DeleteObject(bm);
  return ok;
}


BOOL Stretch(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
             int hSrc, DWORD rop, bool stretch) {
  if (auto d = Get<DcObject>(hdcDest); d && Transformed(*d))
    return WorldTransfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, stretch ? wSrc : wDest,
                         stretch ? hSrc : hDest, rop);
  if (hdcSrc) {
    auto d = Get<DcObject>(hdcDest);
    if (d && (d->layout & LAYOUT_RTL) && (d->layout & LAYOUT_BITMAPORIENTATIONPRESERVED) &&
        RopUsesSource(static_cast<BYTE>((rop >> 16) & 0xFF)))
      return PreservedStretch(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, stretch);
  }
  return StretchPlain(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, stretch);
}


BOOL StretchPlain(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                  int hSrc, DWORD rop, bool stretch) {
  auto dst = PixelDc(hdcDest);
  if (!dst) return FALSE;
  Transfer t{};
  t.dst = dst.get();
  t.rop = static_cast<BYTE>((rop >> 16) & 0xFF);
  t.xd = xDest, t.yd = yDest, t.wd = wDest, t.hd = hDest;
  t.xs = xSrc, t.ys = ySrc, t.ws = stretch ? wSrc : wDest, t.hs = stretch ? hSrc : hDest;
  t.mode = dst->stretchMode;
  std::shared_ptr<DcObject> src;
  if (RopUsesSource(t.rop)) {
    src = PixelDc(hdcSrc);
    if (!src) return FALSE;
    TakePendingPixels(*src);
    t.src = src.get();
    Normalize(&t.xs, &t.ws, &t.flipX);
    Normalize(&t.ys, &t.hs, &t.flipY);
    if (t.ws == 0 || t.hs == 0) return FALSE;
  }
  Normalize(&t.xd, &t.wd, &t.flipX);
  Normalize(&t.yd, &t.hd, &t.flipY);
  if (t.wd == 0 || t.hd == 0) return TRUE;
  if (!t.src) t.ws = t.wd, t.hs = t.hd, t.flipX = t.flipY = false;
  return Run(t);
}

}  // namespace

BOOL WorldTransfer(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                   int hSrc, DWORD rop) {
  auto dst = PixelDc(hdcDest);
  if (!dst) return FALSE;
  const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
  const bool useSource = RopUsesSource(code);
  std::shared_ptr<DcObject> src;
  if (useSource) {
    src = PixelDc(hdcSrc);
    if (!src) return FALSE;
    if (wSrc == 0 || hSrc == 0) return FALSE;
    TakePendingPixels(*src);
  }
  if (wDest == 0 || hDest == 0) return TRUE;
  DibView d = DibView::OfDc(*dst);
  PatternValues pattern;
  if (RopUsesPattern(code)) {
    pattern = PatternOf(dst->brush->desc, *dst, d);
    if (!pattern.paints) return TRUE;  // a null brush paints nothing
  } else {
    pattern.values = {0};
  }
  DibView s;
  SourceCopy copy;
  std::optional<Converter> convert;
  if (useSource) {
    s = DibView::OfDc(*src);
    if (src->bitmap == dst->bitmap) {
      copy.bytes.assign(s.bits, s.bits + src->bitmap->size);
      s.bits = copy.bytes.data();
    }
    convert.emplace(s, *src, d, *dst);
  }
  const Affine a = AffineOf(dst->world);
  Affine back;
  if (!Invert(a, &back)) return FALSE;
  const double l = xDest, t = yDest, r = 0.0 + xDest + wDest, b = 0.0 + yDest + hDest;
  const raster::PointD corners[4] = {a.Map(l, t), a.Map(r, t), a.Map(r, b), a.Map(l, b)};
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const raster::PointD& p : corners)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  const RECTL box{Clamp32(std::floor(x0)), Clamp32(std::floor(y0)), Clamp32(std::ceil(x1)), Clamp32(std::ceil(y1))};
  const uint32_t mask = d.ValueMask();
  const int64_t sw = std::llabs(int64_t{wSrc}), sh = std::llabs(int64_t{hSrc});
  for (const RECTL& rc : DrawableRects(*dst, box))
    for (LONG y = rc.top; y < rc.bottom; ++y)
      for (LONG x = rc.left; x < rc.right; ++x) {
        // Where the pixel's centre lies in the destination rectangle, 0 to 1
        // across and down (a negative extent runs backwards).
        const raster::PointD p = back.Map(x + 0.5, y + 0.5);
        const double u = (p.x - l) / wDest, v = (p.y - t) / hDest;
        if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
        uint32_t sv = 0;
        if (useSource) {
          const int64_t i = static_cast<int64_t>(std::floor(u * static_cast<double>(sw)));
          const int64_t j = static_cast<int64_t>(std::floor(v * static_cast<double>(sh)));
          const int64_t sx = wSrc > 0 ? xSrc + i : xSrc - i, sy = hSrc > 0 ? ySrc + j : ySrc - j;
          if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
          sv = (*convert)(s.Get(static_cast<int>(sx), static_cast<int>(sy)));
        }
        const uint32_t pv = pattern.values.size() == 1 ? pattern.values[0] : pattern.At(x, y);
        d.Put(x, y, RopValue(code, pv, sv, d.Get(x, y)) & mask);
      }
  return TRUE;
}

namespace {

// Pixels left to right - 1 of row y: the raster operation of the pattern
// and each pixel.
ZV_PER_PIXEL void PatRow(const DibView& dst, const PatternValues& pattern, BYTE rop, uint32_t mask, LONG y, LONG left,
                         LONG right) {
  const bool solid = pattern.values.size() == 1;
  for (LONG x = left; x < right; ++x) {
    const uint32_t p = solid ? pattern.values[0] : pattern.At(x, y);
    dst.Put(x, y, RopValue(rop, p, 0, dst.Get(x, y)) & mask);
  }
}

void PatRects(DcObject& dc, const RECTL* rects, size_t count, const BrushDesc& brush, BYTE rop) {
  if (count == 0) return;
  DibView dst = DibView::OfDc(dc);
  PatternValues pattern;
  if (RopUsesPattern(rop)) {
    pattern = PatternOf(brush, dc, dst);
    if (!pattern.paints) return;
  } else {
    pattern.values = {0};
  }
  const uint32_t mask = dst.ValueMask();
  if (rop == 0xF0 && pattern.values.size() == 1) {
    // A solid brush copied (PATCOPY): each pixel becomes the brush's value.
    const uint32_t v = pattern.values[0] & mask;
    for (size_t i = 0; i < count; ++i)
      ForEachDrawableRect(dc, rects[i], [&](const RECTL& r) { dst.FillRows(r.top, r.bottom, r.left, r.right, v); });
    return;
  }
  for (size_t i = 0; i < count; ++i)
    ForEachDrawableRect(dc, rects[i], [&](const RECTL& r) {
      for (LONG y = r.top; y < r.bottom; ++y) PatRow(dst, pattern, rop, mask, y, r.left, r.right);
    });
}

}  // namespace

void PatRegion(DcObject& dc, const zv::raster::Region& region, const BrushDesc& brush, BYTE rop) {
  PatRects(dc, region.Rects().data(), region.Rects().size(), brush, rop);
}

void PatRect(DcObject& dc, const RECTL& rect, const BrushDesc& brush, BYTE rop) {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  PatRects(dc, &rect, 1, brush, rop);
}

}  // namespace zv::gdi

using zv::gdi::DcObject;
using zv::gdi::DibView;

int SetStretchBltMode(HDC hdc, int mode) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) {
    SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  const int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC hdc) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), 0;
  return dc->stretchMode;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return zv::gdi::Stretch(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, false);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  return zv::gdi::Stretch(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, true);
}

namespace zv::gdi {
// PatBlt into a bitmap (printer DCs are handled by the engine).
BOOL PixelPatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
  if (RopUsesSource(code)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return Stretch(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop, false);
}
}  // namespace zv::gdi

BOOL PlgBlt(HDC hdcDest, const POINT* lpPoint, HDC hdcSrc, int xSrc, int ySrc, int width, int height, HBITMAP hbmMask,
            int xMask, int yMask) {
  auto dst = zv::gdi::PixelDc(hdcDest);
  auto src = dst ? zv::gdi::PixelDc(hdcSrc) : nullptr;
  if (!dst || !src) return FALSE;
  zv::gdi::TakePendingPixels(*src);
  if (!lpPoint || width == 0 || height == 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  // The three points are logical: through a transform they land elsewhere.
  const std::vector<POINT> world =
      zv::gdi::Transformed(*dst) ? zv::gdi::DevicePoints(dst->world, lpPoint, 3) : std::vector<POINT>();
  if (!world.empty()) lpPoint = world.data();
  std::shared_ptr<zv::gdi::BitmapObject> maskBitmap;
  if (hbmMask) {
    maskBitmap = zv::gdi::Get<zv::gdi::BitmapObject>(hbmMask);
    if (!maskBitmap || !maskBitmap->bits || maskBitmap->header.biBitCount != 1)
      return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  }
  DibView d = DibView::OfDc(*dst);
  DibView s = DibView::OfDc(*src);
  zv::gdi::SourceCopy copy;
  if (src->bitmap == dst->bitmap) {
    copy.bytes.assign(s.bits, s.bits + src->bitmap->size);
    s.bits = copy.bytes.data();
  }
  DibView m;
  if (maskBitmap) m = DibView::Of(*maskBitmap);
  zv::gdi::Converter convert(s, *src, d, *dst);
  // Destination = P0 + u * (P1 - P0) + v * (P2 - P0), u and v in [0, 1).
  const double x0 = lpPoint[0].x, y0 = lpPoint[0].y;
  const double ax = lpPoint[1].x - x0, ay = lpPoint[1].y - y0;
  const double bx = lpPoint[2].x - x0, by = lpPoint[2].y - y0;
  const double det = ax * by - ay * bx;
  if (det == 0) return TRUE;  // a flat parallelogram covers no pixel
  const double px[4] = {0.0 + lpPoint[0].x, lpPoint[1].x + 0.0, lpPoint[2].x + 0.0, lpPoint[1].x + bx};
  const double py[4] = {0.0 + lpPoint[0].y, lpPoint[1].y + 0.0, lpPoint[2].y + 0.0, lpPoint[1].y + by};
  const RECTL box{zv::gdi::Clamp32(std::floor(*std::min_element(px, px + 4))),
                  zv::gdi::Clamp32(std::floor(*std::min_element(py, py + 4))),
                  zv::gdi::Clamp32(std::ceil(*std::max_element(px, px + 4))),
                  zv::gdi::Clamp32(std::ceil(*std::max_element(py, py + 4)))};
  for (const RECTL& r : zv::gdi::DrawableRects(*dst, box))
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        const double qx = x + 0.5 - x0, qy = y + 0.5 - y0;
        const double u = (qx * by - qy * bx) / det, v = (ax * qy - ay * qx) / det;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        const int64_t i = static_cast<int64_t>(std::floor(u * static_cast<double>(std::llabs(int64_t{width}))));
        const int64_t j = static_cast<int64_t>(std::floor(v * static_cast<double>(std::llabs(int64_t{height}))));
        const int64_t sx = width > 0 ? xSrc + i : xSrc - 1 - i;
        const int64_t sy = height > 0 ? ySrc + j : ySrc - 1 - j;
        if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
        if (maskBitmap) {
          const int64_t mx = xMask + (sx - xSrc), my = yMask + (sy - ySrc);
          if (mx < 0 || my < 0 || mx >= m.width || my >= m.height) continue;
          if (!m.Get(static_cast<int>(mx), static_cast<int>(my))) continue;
        }
        d.Put(x, y, convert(s.Get(static_cast<int>(sx), static_cast<int>(sy))));
      }
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* lprc) {
  if (!lprc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return FALSE;
  const RECTL r{std::min(lprc->left, lprc->right), std::min(lprc->top, lprc->bottom),
                std::max(lprc->left, lprc->right), std::max(lprc->top, lprc->bottom)};
  if (zv::gdi::Transformed(*dc)) {
    zv::gdi::FillWorldRect(*dc, r.left, r.top, r.right, r.bottom, dc->brush->desc, 0x55);
    return TRUE;
  }
  zv::gdi::PatRegion(*dc, zv::raster::Region::FromRect(r), dc->brush->desc, 0x55);
  return TRUE;
}

int zv::gdi::PixelFrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  auto brush = zv::gdi::Get<zv::gdi::BrushObject>(hbr);
  if (!lprc || !brush) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return 0;
  const LONG l = lprc->left, t = lprc->top, r = lprc->right, b = lprc->bottom;
  if (r <= l || b <= t) return TRUE;
  const RECTL sides[4] = {{l, t, r, t + 1}, {l, b - 1, r, b}, {l, t, l + 1, b}, {r - 1, t, r, b}};
  if (zv::gdi::Transformed(*dc)) {
    for (const RECTL& side : sides)
      zv::gdi::FillWorldRect(*dc, side.left, side.top, side.right, side.bottom, brush->desc, 0xF0);
    return TRUE;
  }
  zv::gdi::PatRegion(*dc, zv::raster::Region::FromRects(sides, 4), brush->desc, 0xF0);
  return TRUE;
}
