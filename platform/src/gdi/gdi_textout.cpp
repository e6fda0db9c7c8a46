// Text output: a string laid out along the font's baseline and drawn into
// the bitmap selected into a memory DC (printer DCs hand it to their driver).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/gdi_text_internal.h"
#include "gdi/gdi_textout.h"
#include "platform/errors.h"
#include "platform/wingdi.h"

namespace zv::gdi {

namespace {

// Pixels of a bitmap at any of its bit depths.
class PixelTarget {
 public:
  explicit PixelTarget(BitmapObject& b)
      : b_(b), width_(b.header.biWidth), height_(std::abs(b.header.biHeight)), topDown_(b.header.biHeight < 0) {}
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
    return Pack(r, rm) | Pack(g, gm) | Pack(bl, bm);
  }

  // Pixels left to right - 1 of row y (inside the bitmap).
  void SetSpan(int left, int right, int y, uint32_t v) {
    if (b_.header.biBitCount != 1 || !b_.bits) {
      for (int x = left; x < right; ++x) Set(x, y, v);
      return;
    }
    BYTE* p = b_.bits.get() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * b_.stride;
    int x = left;
    for (; x < right && (x & 7); ++x) Set(x, y, v);
    const int whole = (right - x) / 8;
    if (whole > 0) std::memset(p + x / 8, v ? 0xFF : 0x00, static_cast<size_t>(whole));
    for (x += whole * 8; x < right; ++x) Set(x, y, v);
  }

  void Set(int x, int y, uint32_t v) {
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

 private:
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
};

// Where the DC lets text paint.
struct Clip {
  const DcObject* dc;
  bool useRect = false;
  RECT rect{};
  bool Allows(int x, int y) const {
    if (useRect && (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)) return false;
    return !dc->hasClip || dc->clip.Contains(x, y);
  }
};

void FillRegion(PixelTarget& target, const Clip& clip, const zv::raster::Region& region, uint32_t value) {
  // The region cut to the bitmap, the DC's clip and the clipping rectangle.
  std::vector<RECTL> bounds{{0, 0, target.Width(), target.Height()}};
  if (clip.dc->hasClip) bounds = clip.dc->clip.Rects();
  for (const RECTL& r : region.Rects())
    for (const RECTL& b : bounds) {
      RECTL c{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right), std::min(r.bottom, b.bottom)};
      if (clip.useRect)
        c = {std::max(c.left, clip.rect.left), std::max(c.top, clip.rect.top), std::min(c.right, clip.rect.right),
             std::min(c.bottom, clip.rect.bottom)};
      c = {std::max<LONG>(c.left, 0), std::max<LONG>(c.top, 0), std::min<LONG>(c.right, target.Width()),
           std::min<LONG>(c.bottom, target.Height())};
      for (LONG y = c.top; y < c.bottom; ++y) target.SetSpan(c.left, c.right, y, value);
    }
}

void FillQuad(PixelTarget& target, const Clip& clip, const zv::raster::PointD (&q)[4], uint32_t value) {
  zv::raster::Region region;
  if (!zv::raster::ScanPolygons({{q[0], q[1], q[2], q[3]}}, zv::raster::kWinding, &region)) return;
  FillRegion(target, clip, region, value);
}

}  // namespace

bool LayoutText(const TextCtx& ctx, int x, int y, UINT options, const uint32_t* glyphs, size_t count, const INT* lpDx,
                TextLayout* out) {
  const zv::fonts::RealFont& font = *ctx.font;
  const DcObject& dc = *ctx.dc;
  const double e = font.BaselineAngle();
  out->dirX = std::cos(e);
  out->dirY = -std::sin(e);
  // Up from the baseline on a y-down device.
  const double upX = -std::sin(e), upY = -std::cos(e);
  std::vector<double> advances(count), rises(count, 0);
  const bool pdy = (options & ETO_PDY) != 0;
  double total = 0;
  for (size_t i = 0; i < count; ++i) {
    advances[i] = lpDx ? lpDx[pdy ? 2 * i : i] : font.AdvanceWidth(glyphs[i]);
    if (lpDx && pdy) rises[i] = lpDx[2 * i + 1];
    total += advances[i];
  }
  std::vector<uint32_t> order(glyphs, glyphs + count);
  if ((options & ETO_RTLREADING) || (dc.textAlign & TA_RTLREADING)) {
    std::reverse(order.begin(), order.end());
    std::reverse(advances.begin(), advances.end());
    std::reverse(rises.begin(), rises.end());
  }
  const bool updateCp = (dc.textAlign & TA_UPDATECP) != 0;
  const double refX = updateCp ? dc.position.x : x, refY = updateCp ? dc.position.y : y;
  double along = 0;
  if ((dc.textAlign & TA_CENTER) == TA_CENTER) along = -std::floor(total / 2);
  else if (dc.textAlign & TA_RIGHT) along = -total;
  double lift = 0;  // baseline above the reference point
  if ((dc.textAlign & TA_BASELINE) == TA_BASELINE) lift = 0;
  else if (dc.textAlign & TA_BOTTOM) lift = font.Metrics().descent;
  else lift = -font.Metrics().ascent;
  const double baseX = refX + upX * lift, baseY = refY + upY * lift;
  double penX = baseX + out->dirX * along, penY = baseY + out->dirY * along;
  out->startX = penX;
  out->startY = penY;
  out->total = total;
  out->upX = upX;
  out->upY = upY;
  out->glyphs.clear();
  for (size_t i = 0; i < count; ++i) {
    out->glyphs.push_back({order[i], penX, penY});
    penX += out->dirX * advances[i];
    penY += out->dirY * advances[i] + rises[i];
  }
  out->endX = refX + out->dirX * (along + total);
  out->endY = refY + out->dirY * (along + total);
  return true;
}

BOOL DrawTextIntoBitmap(const TextCtx& ctx, int x, int y, UINT options, const RECT* lprect, const uint32_t* glyphs,
                        size_t count, const INT* lpDx) {
  DcObject& dc = *ctx.dc;
  if (!dc.bitmap) return FALSE;
  PixelTarget target(*dc.bitmap);
  TextLayout layout;
  LayoutText(ctx, x, y, options, glyphs, count, lpDx, &layout);
  Clip clip{&dc};
  if (lprect && (options & ETO_OPAQUE)) {
    Clip noRect{&dc};
    FillRegion(target, noRect, zv::raster::Region::FromRect(*lprect), target.Value(dc.bkColor));
  }
  if (lprect && (options & ETO_CLIPPED)) clip.useRect = true, clip.rect = *lprect;
  const zv::fonts::FontMetrics& m = ctx.font->Metrics();
  auto quad = [&](double from, double to, double below, double above, zv::raster::PointD (&q)[4]) {
    const double sx = layout.startX, sy = layout.startY;
    auto at = [&](double a, double u) {
      return zv::raster::PointD{sx + layout.dirX * a + layout.upX * u, sy + layout.dirY * a + layout.upY * u};
    };
    q[0] = at(from, above);
    q[1] = at(to, above);
    q[2] = at(to, below);
    q[3] = at(from, below);
  };
  if (dc.bkMode == OPAQUE && count > 0) {
    zv::raster::PointD q[4];
    quad(0, layout.total, -m.descent, m.ascent, q);
    FillQuad(target, clip, q, target.Value(dc.bkColor));
  }
  const uint32_t ink = target.Value(dc.textColor);
  for (const PlacedGlyph& g : layout.glyphs) {
    zv::fonts::GlyphBitmap bitmap;
    if (!ctx.font->Bitmap(g.glyph, {}, &bitmap, nullptr) || bitmap.width == 0) continue;
    const int ox = static_cast<int>(std::lround(g.x)) + bitmap.left;
    const int oy = static_cast<int>(std::lround(g.y)) - bitmap.top;
    for (int row = 0; row < bitmap.height; ++row) {
      const uint8_t* bits = bitmap.bits.data() + static_cast<size_t>(row) * bitmap.stride;
      for (int col = 0; col < bitmap.width; ++col)
        if (bits[col >> 3] & (0x80 >> (col & 7)) && clip.Allows(ox + col, oy + row)) target.Set(ox + col, oy + row, ink);
    }
  }
  const double scale = ctx.font->Ppem() / ctx.font->UnitsPerEm();
  const auto& tables = ctx.font->Tables();
  auto line = [&](double position, double thickness) {
    thickness = std::max(1.0, std::round(thickness * scale));
    const double top = std::round(position * scale);
    zv::raster::PointD q[4];
    quad(0, layout.total, top - thickness, top, q);
    FillQuad(target, clip, q, ink);
  };
  if (ctx.font->Request().underline && count > 0) {
    const auto post = tables.Find(zv::fonts::Tag("post"));
    line(zv::fonts::S16(post, 8), zv::fonts::S16(post, 10));
  }
  if (ctx.font->Request().strikeOut && count > 0) {
    const auto os2 = tables.Find(zv::fonts::Tag("OS/2"));
    line(zv::fonts::S16(os2, 28) + zv::fonts::S16(os2, 26) / 2.0, zv::fonts::S16(os2, 26));
  }
  if (dc.textAlign & TA_UPDATECP)
    dc.position = {static_cast<LONG>(std::lround(layout.endX)), static_cast<LONG>(std::lround(layout.endY))};
  return TRUE;
}

std::vector<uint32_t> GlyphsOf(const zv::fonts::RealFont& font, const char16_t* s, size_t n, bool glyphIndex) {
  std::vector<uint32_t> glyphs;
  if (glyphIndex) return std::vector<uint32_t>(s, s + n);
  for (char32_t c : CodePoints(s, n)) glyphs.push_back(font.GlyphIndex(c));
  return glyphs;
}

}  // namespace zv::gdi

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
  zv::gdi::TextCtx ctx;
  if (c > 0 && !lpString) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!zv::gdi::TextContext(hdc, &ctx)) return FALSE;
  if (ctx.dc->printer) return zv::engine::PrinterTextOut(*ctx.dc, ctx.font, x, y, options, lprect, lpString, c, lpDx);
  const std::vector<uint32_t> glyphs = zv::gdi::GlyphsOf(*ctx.font, lpString, c, (options & ETO_GLYPH_INDEX) != 0);
  std::vector<INT> dx;
  if (lpDx && !(options & ETO_GLYPH_INDEX) && glyphs.size() != c) {
    // Surrogate pairs are one glyph: their advances add up.
    for (UINT i = 0; i < c; ++i) {
      const bool pair = lpString[i] >= 0xD800 && lpString[i] < 0xDC00 && i + 1 < c && lpString[i + 1] >= 0xDC00 &&
                        lpString[i + 1] < 0xE000;
      dx.push_back(lpDx[i] + (pair ? lpDx[i + 1] : 0));
      i += pair ? 1 : 0;
    }
    lpDx = dx.data();
    options &= ~ETO_PDY;
  }
  return zv::gdi::DrawTextIntoBitmap(ctx, x, y, options, lprect, glyphs.data(), glyphs.size(), lpDx);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c, const INT* lpDx) {
  zv::gdi::TextCtx ctx;
  if (c > 0 && !lpString) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!zv::gdi::TextContext(hdc, &ctx)) return FALSE;
  std::u16string text;
  if (options & ETO_GLYPH_INDEX) {
    text.resize(c);
    for (UINT i = 0; i < c; ++i)
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(lpString[2 * i]) |
                                      (static_cast<unsigned char>(lpString[2 * i + 1]) << 8));
  } else {
    text = zv::gdi::AnsiToWide(zv::gdi::CharsetCodePage(ctx.font->Metrics().charset), lpString, static_cast<int>(c));
    if (lpDx && text.size() != c) lpDx = nullptr;  // double-byte characters: the font's own advances
  }
  return ExtTextOutW(hdc, x, y, options, lprect, text.data(), static_cast<UINT>(text.size()), lpDx);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  if (c < 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}
