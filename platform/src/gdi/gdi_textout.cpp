// Text output: a string laid out along the font's baseline and drawn into
// the bitmap selected into a memory DC (printer DCs hand it to their driver).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/gdi_text_internal.h"
#include "gdi/gdi_textout.h"
#include "gdi/gdi_transform.h"
#include "gdi/pixels.h"
#include "platform/errors.h"
#include "platform/wingdi.h"

namespace zv::gdi {

bool LayoutText(const TextCtx& ctx, int x, int y, UINT options, const uint32_t* glyphs, size_t count, const INT* lpDx,
                TextLayout* out) {
  const zv::fonts::RealFont& font = *ctx.font;
  const DcObject& dc = *ctx.dc;
  const double e = font.BaselineAngle();
  out->dirX = std::cos(e);
  out->dirY = -std::sin(e);
  // Up from the baseline on a y-down device.
  const double upX = -std::sin(e), upY = -std::cos(e);
  const bool pdy = lpDx && (options & ETO_PDY) != 0;
  // The advance and the rise of glyph i, in the string's order.
  const auto advance = [&](size_t i) -> double { return lpDx ? lpDx[pdy ? 2 * i : i] : font.AdvanceWidth(glyphs[i]); };
  const auto rise = [&](size_t i) -> double { return pdy ? lpDx[2 * i + 1] : 0; };
  double total = 0;
  for (size_t i = 0; i < count; ++i) total += advance(i);
  // Right-to-left reading of glyphs not yet in their seen order places the
  // string's last glyph first.
  const bool reversed = !ctx.seenOrder && ((options & ETO_RTLREADING) || (dc.textAlign & TA_RTLREADING));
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
  out->glyphs.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const size_t i = reversed ? count - 1 - k : k;
    const double a = advance(i);
    out->glyphs.push_back({glyphs[i], penX, penY});
    penX += out->dirX * a;
    penY += out->dirY * a + rise(i);
  }
  out->endX = refX + out->dirX * (along + total);
  out->endY = refY + out->dirY * (along + total);
  return true;
}

// Glyph bitmaps up to this size are rendered whole (and kept with the font);
// larger ones only for the part that lands on the bitmap.
constexpr uint64_t kWholeGlyphBytes = uint64_t{1} << 20;
constexpr int kPartMargin = 8;

BOOL DrawTextIntoBitmap(const TextCtx& ctx, int x, int y, UINT options, const RECT* lprect, const uint32_t* glyphs,
                        size_t count, const INT* lpDx) {
  DcObject& dc = *ctx.dc;
  if (!dc.bitmap) return FALSE;
  PixelTarget target(*dc.bitmap, MirrorsPixels(dc));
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
  // Only the part of a glyph over the bitmap (and inside the clipping
  // rectangle) is walked; a glyph too large to keep with the font is
  // rendered for that part alone, so a huge glyph mostly off the bitmap
  // costs no more than its visible part.
  int areaLeft = 0, areaTop = 0, areaRight = target.Width(), areaBottom = target.Height();
  if (clip.useRect) {
    // RECT is packed: its fields are read by value, never bound.
    const int cl = clip.rect.left, ct = clip.rect.top, cr = clip.rect.right, cb = clip.rect.bottom;
    areaLeft = std::max(areaLeft, cl);
    areaTop = std::max(areaTop, ct);
    areaRight = std::min(areaRight, cr);
    areaBottom = std::min(areaBottom, cb);
  }
  for (const PlacedGlyph& g : layout.glyphs) {
    zv::fonts::GlyphBitmap box;
    if (!ctx.font->UprightBox(g.glyph, &box) || box.width == 0) continue;
    const int ox = static_cast<int>(std::lround(g.x)) + box.left;
    const int oy = static_cast<int>(std::lround(g.y)) - box.top;
    const int rowFrom = std::max(0, areaTop - oy), rowTo = std::min(box.height, areaBottom - oy);
    const int colFrom = std::max(0, areaLeft - ox), colTo = std::min(box.width, areaRight - ox);
    if (rowFrom >= rowTo || colFrom >= colTo) continue;
    std::shared_ptr<const zv::fonts::GlyphBitmap> kept;
    zv::fonts::GlyphBitmap part;
    const zv::fonts::GlyphBitmap* bitmap = nullptr;
    int partCol = 0, partRow = 0;  // where the rendered bits start in the glyph's box
    if (static_cast<uint64_t>(box.stride) * static_cast<uint64_t>(box.height) <= kWholeGlyphBytes) {
      kept = ctx.font->UprightBitmap(g.glyph);
      bitmap = kept.get();
    } else {
      // A few pixels around the part are rendered with it: the rasterizer's
      // drop-out rules near a clipped edge then give what the whole glyph
      // shows there.
      partCol = std::max(0, colFrom - kPartMargin);
      partRow = std::max(0, rowFrom - kPartMargin);
      if (ctx.font->UprightBitmapPart(g.glyph, partCol, partRow, colTo + kPartMargin, rowTo + kPartMargin, &part))
        bitmap = &part;
    }
    if (!bitmap || bitmap->width == 0) continue;
    // No pixel of a glyph lying in one rectangle of the clip needs a look.
    Clip glyphClip = clip;
    glyphClip.region = ClipWithin(clip.region, RECTL{ox + colFrom, oy + rowFrom, ox + colTo, oy + rowTo});
    for (int row = rowFrom; row < rowTo; ++row) {
      const int r = row - partRow;
      if (r < 0 || r >= bitmap->height) continue;
      const uint8_t* bits = bitmap->bits.data() + static_cast<size_t>(r) * bitmap->stride;
      for (int col = colFrom; col < colTo; ++col) {
        const int c = col - partCol;
        if (c < 0 || c >= bitmap->width) continue;
        if (bits[c >> 3] & (0x80 >> (c & 7)) && glyphClip.Allows(ox + col, oy + row)) target.Set(ox + col, oy + row, ink);
      }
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

namespace {

using zv::raster::PointD;

PointD Mid(const PointD& a, const PointD& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Path points with GetPath's types.
struct Figures {
  std::vector<PointD> points;
  std::vector<BYTE> types;
  void Push(const PointD& p, BYTE type) {
    points.push_back(p);
    types.push_back(type);
  }
};

// One contour of a glyph outline (points a to b, FreeType tags) as a closed
// figure: on-curve points become lines, quadratic arcs cubic Beziers.
void AddContour(Figures& out, double gx, double gy, const zv::fonts::GlyphOutline& o, size_t a, size_t b) {
  const size_t n = b - a + 1;
  if (n < 2) return;
  const auto pt = [&](size_t k) { return PointD{gx + o.x[a + k] / 64.0, gy - o.y[a + k] / 64.0}; };
  const auto tag = [&](size_t k) { return o.onCurve[a + k] & 3; };
  // Where the figure starts, and the points walked after it: walked point i
  // is contour point first + i.
  PointD start;
  size_t first = 0, count = n;
  if (tag(0) == 1) {
    start = pt(0);
    first = 1;
    count = n - 1;
  } else if (tag(n - 1) == 1) {
    start = pt(n - 1);
    count = n - 1;
  } else {
    start = Mid(pt(n - 1), pt(0));
  }
  const auto walk = [&](size_t i) { return first + i; };
  out.Push(start, PT_MOVETO);
  PointD cur = start;
  const auto cubic = [&](const PointD& c1, const PointD& c2, const PointD& end) {
    out.Push(c1, PT_BEZIERTO);
    out.Push(c2, PT_BEZIERTO);
    out.Push(end, PT_BEZIERTO);
    cur = end;
  };
  const auto at = [&](size_t i) { return i < count ? pt(walk(i)) : start; };
  size_t i = 0;
  while (i < count) {
    const int t = tag(walk(i));
    const PointD p = pt(walk(i));
    if (t == 1) {
      out.Push(p, PT_LINETO);
      cur = p;
      ++i;
    } else if (t == 2) {
      // A cubic arc: two control points and its end.
      cubic(p, at(i + 1), at(i + 2));
      i += 3;
    } else {
      PointD end;
      if (i + 1 >= count) {
        end = start;
        i += 1;
      } else if (tag(walk(i + 1)) == 1) {
        end = pt(walk(i + 1));
        i += 2;
      } else {
        end = Mid(p, pt(walk(i + 1)));
        i += 1;
      }
      const PointD c1{cur.x + 2.0 / 3.0 * (p.x - cur.x), cur.y + 2.0 / 3.0 * (p.y - cur.y)};
      const PointD c2{end.x + 2.0 / 3.0 * (p.x - end.x), end.y + 2.0 / 3.0 * (p.y - end.y)};
      cubic(c1, c2, end);
    }
  }
  out.types.back() |= PT_CLOSEFIGURE;
}

// The flattened figures of the glyph with its pen at (gx, gy): its contours
// as closed figures, flattened on their own (each curve starts where the
// figure stands, so they come out as they would in any path).
std::shared_ptr<const zv::fonts::GlyphFigures> MakeFigures(const zv::fonts::RealFont& font, const PlacedGlyph& g) {
  auto made = std::make_shared<zv::fonts::GlyphFigures>();
  const std::shared_ptr<const zv::fonts::GlyphOutline> kept = font.UprightOutline(g.glyph);
  if (!kept) return made;
  const zv::fonts::GlyphOutline& outline = *kept;
  if (outline.y.size() != outline.x.size() || outline.onCurve.size() != outline.x.size()) return made;
  Figures figures;
  size_t first = 0;
  for (uint16_t last : outline.contourEnds) {
    if (last < first || last >= outline.x.size()) break;
    AddContour(figures, g.x, g.y, outline, first, last);
    first = size_t{last} + 1;
  }
  FlattenFigures(&figures.points, &figures.types);
  made->xy.reserve(figures.points.size() * 2);
  for (const PointD& p : figures.points) {
    made->xy.push_back(p.x);
    made->xy.push_back(p.y);
  }
  made->types = std::move(figures.types);
  return made;
}

// The outlines of the laid-out glyphs added to the DC's open path, flattened
// (EndPath would flatten them the same way). A glyph drawn at the same place
// before takes the figures the font kept.
void AddTextToPath(const TextCtx& ctx, const TextLayout& layout) {
  DcObject& dc = *ctx.dc;
  const zv::fonts::RealFont& font = *ctx.font;
  for (const PlacedGlyph& g : layout.glyphs) {
    std::shared_ptr<const zv::fonts::GlyphFigures> figures = font.KeptFigures(g.glyph, g.x, g.y);
    if (!figures) {
      figures = MakeFigures(font, g);
      font.KeepFigures(g.glyph, g.x, g.y, figures);
    }
    const size_t n = figures->types.size();
    if (figures->xy.size() != 2 * n) continue;
    const size_t at = dc.pathPoints.size();
    dc.pathPoints.resize(at + n);
    for (size_t i = 0; i < n; ++i) dc.pathPoints[at + i] = PointD{figures->xy[2 * i], figures->xy[2 * i + 1]};
    dc.pathTypes.insert(dc.pathTypes.end(), figures->types.begin(), figures->types.end());
  }
  // The text's figures are closed: a following line starts a figure of its own.
  dc.figureOpen = false;
  if (dc.textAlign & TA_UPDATECP)
    dc.position = {static_cast<LONG>(std::lround(layout.endX)), static_cast<LONG>(std::lround(layout.endY))};
}

}  // namespace

BOOL AddTextOutlinesToPath(const TextCtx& ctx, int x, int y, UINT options, const uint32_t* glyphs, size_t count,
                           const INT* lpDx) {
  TextLayout layout;
  LayoutText(ctx, x, y, options, glyphs, count, lpDx, &layout);
  AddTextToPath(ctx, layout);
  return TRUE;
}

std::vector<uint32_t> GlyphsOf(const zv::fonts::RealFont& font, const char16_t* s, size_t n, bool glyphIndex) {
  std::vector<uint32_t> glyphs;
  if (glyphIndex) return std::vector<uint32_t>(s, s + n);
  glyphs.reserve(n);
  for (char32_t c : CodePoints(s, n)) glyphs.push_back(font.GlyphIndex(c));
  return glyphs;
}

}  // namespace zv::gdi

namespace zv::gdi {
namespace {

// Turns the pixels of a 32-bpp top-down DIB round, left for right.
void TurnRows(uint32_t* bits, int width, int height) {
  for (int y = 0; y < height; ++y) std::reverse(bits + static_cast<size_t>(y) * width, bits + static_cast<size_t>(y + 1) * width);
}

// Text on a right-to-left DC (turned round as it goes to its window, or
// mirroring its bitmap): drawn in a scratch bitmap of the text's box as the
// device shows it, then put into the DC turned, so that it reads left to
// right there. With
// TA_UPDATECP it starts at the current position and moves it on by the
// text's width in logical units, leftwards as the window shows it.
BOOL TurnedTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR s, UINT c, const INT* lpDx) {
  const UINT align = GetTextAlign(hdc);
  if (align & TA_UPDATECP) {
    POINT cp{};
    if (!GetCurrentPositionEx(hdc, &cp)) return FALSE;
    x = cp.x;
    y = cp.y;
  }
  if (lprect && (options & ETO_OPAQUE)) {
    // The opaque rectangle is a plain fill: it comes out mirrored as shapes do.
    HBRUSH bk = CreateSolidBrush(GetBkColor(hdc));
    HGDIOBJ was = SelectObject(hdc, bk);
    PatBlt(hdc, lprect->left, lprect->top, lprect->right - lprect->left, lprect->bottom - lprect->top, PATCOPY);
    SelectObject(hdc, was);
    DeleteObject(bk);
  }
  options &= ~static_cast<UINT>(ETO_OPAQUE);
  if (c == 0) return TRUE;
  SIZE size{};
  if (!GetTextExtentPoint32W(hdc, s, static_cast<int>(c), &size)) return FALSE;
  if (lpDx && !(options & ETO_GLYPH_INDEX)) {
    long sum = 0;
    for (UINT i = 0; i < c; ++i) sum += lpDx[i];
    size.cx = sum;
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const int pad = tm.tmAveCharWidth + 2;  // overhangs of italics and kerning
  LONG left = x;
  if ((align & TA_CENTER) == TA_CENTER)
    left -= size.cx / 2;
  else if (align & TA_RIGHT)
    left -= size.cx;
  if ((align & TA_UPDATECP) && !MoveToEx(hdc, left + size.cx, y, nullptr)) return FALSE;
  LONG top = y;
  if ((align & TA_BASELINE) == TA_BASELINE)
    top -= tm.tmAscent;
  else if (align & TA_BOTTOM)
    top -= size.cy;
  RECT box{left - pad, top, left + size.cx + pad, top + std::max<LONG>(size.cy, tm.tmHeight)};
  if (lprect && (options & ETO_CLIPPED)) {
    box.left = std::max(box.left, lprect->left);
    box.top = std::max(box.top, lprect->top);
    box.right = std::min(box.right, lprect->right);
    box.bottom = std::min(box.bottom, lprect->bottom);
  }
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return TRUE;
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
  HGDIOBJ oldBm = SelectObject(scratch, bm);
  BOOL ok = BitBlt(scratch, 0, 0, w, h, hdc, box.left, box.top, SRCCOPY);
  auto* px = static_cast<uint32_t*>(bits);
  TurnRows(px, w, h);
  HGDIOBJ oldFont = SelectObject(scratch, GetCurrentObject(hdc, OBJ_FONT));
  SetTextColor(scratch, GetTextColor(hdc));
  SetBkColor(scratch, GetBkColor(hdc));
  SetBkMode(scratch, GetBkMode(hdc));
  SetTextAlign(scratch, align & ~static_cast<UINT>(TA_UPDATECP));
  // Scratch column j shows logical x = box.left + w - 1 - j: the text's box
  // [left, left + cx) lies at [box.right - left - cx, box.right - left).
  const int sx = (box.right - (left + size.cx)) + (x - left);
  RECT clip{0, 0, w, h};
  if (ok) ok = ExtTextOutW(scratch, sx, y - box.top, options | ETO_CLIPPED, &clip, s, c, lpDx);
  TurnRows(px, w, h);
  // The scratch holds the text turned already: a DC that keeps bitmaps'
  // orientation must not turn it back.
  const DWORD layout = GetLayout(hdc);
  if (layout & LAYOUT_BITMAPORIENTATIONPRESERVED) SetLayout(hdc, layout & ~LAYOUT_BITMAPORIENTATIONPRESERVED);
  if (ok) ok = BitBlt(hdc, box.left, box.top, w, h, scratch, 0, 0, SRCCOPY);
  if (layout & LAYOUT_BITMAPORIENTATIONPRESERVED) SetLayout(hdc, layout);
  SelectObject(scratch, oldFont);
  SelectObject(scratch, oldBm);
  DeleteDC(scratch);
  DeleteObject(bm);
  return ok;
}

}  // namespace
}  // namespace zv::gdi

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
  zv::gdi::TextCtx ctx;
  if (c > 0 && !lpString) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc); dc && !dc->printer && zv::gdi::Transformed(*dc) &&
                                                       dc->pathState == zv::gdi::DcObject::PathState::kNone)
    return zv::gdi::WorldTextOut(hdc, x, y, options, lprect, lpString, c, lpDx);
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc); dc && !dc->printer && (dc->layout & LAYOUT_RTL) &&
                                                       dc->pathState == zv::gdi::DcObject::PathState::kNone)
    return zv::gdi::TurnedTextOut(hdc, x, y, options, lprect, lpString, c, lpDx);
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc); dc && dc->printer && zv::engine::PrinterDeviceFace(*dc, nullptr))
    return zv::engine::PrinterDeviceTextOut(*dc, x, y, options, lprect, lpString, c, lpDx);
  // Right-to-left reading: the characters in the order they are seen.
  std::u16string seen;
  std::vector<INT> seenDx;
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
      dc && !dc->printer && !(options & ETO_GLYPH_INDEX) &&
      ((options & ETO_RTLREADING) || (dc->textAlign & TA_RTLREADING))) {
    if (!zv::gdi::RightToLeftVisualOrder(lpString, c, lpDx, (options & ETO_PDY) != 0, &seen, &seenDx))
      return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    lpString = seen.data();
    c = static_cast<UINT>(seen.size());
    if (lpDx) lpDx = seenDx.data();
    ctx.seenOrder = true;
  }
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc); dc && dc->pathState == zv::gdi::DcObject::PathState::kOpen) {
    // In a path bracket the text becomes outlines of the path.
    if (!zv::gdi::TextContext(hdc, &ctx)) return FALSE;
    const std::vector<uint32_t> glyphs = zv::gdi::GlyphsOf(*ctx.font, lpString, c, (options & ETO_GLYPH_INDEX) != 0);
    return zv::gdi::AddTextOutlinesToPath(ctx, x, y, options, glyphs.data(), glyphs.size(),
                                          glyphs.size() == c ? lpDx : nullptr);
  }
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
