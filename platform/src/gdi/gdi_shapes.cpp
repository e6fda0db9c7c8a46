// Shapes and lines into bitmaps (Ellipse, RoundRect, Polygon, Polyline),
// the 3-D edges and focus rectangles of the system's look, and the saved
// states of a DC.
#include <algorithm>
#include <limits>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "gdi/gdi_blit.h"
#include "gdi/gdi_paint.h"
#include "gdi/gdi_transform.h"
#include "platform/errors.h"
#include "platform/winuser_metrics.h"

namespace zv::gdi {
namespace {

using zv::raster::Region;
using zv::raster::RegionBuilder;

struct Span {
  int64_t left = 0, right = 0;  // right exclusive
  bool Empty() const { return left >= right; }
};

// The pixels of row y whose centres lie inside the box (l, t, r, b) with
// corners rounded by quarter ellipses of radii rx, ry.
Span RoundSpan(int64_t y, double l, double t, double r, double b, double rx, double ry) {
  if (y < t || y >= b || l >= r) return {};
  const double yc = y + 0.5;
  double dy = 0;
  if (yc < t + ry) dy = t + ry - yc;
  else if (yc > b - ry) dy = yc - (b - ry);
  double half = rx;
  if (dy > 0) {
    if (dy > ry) return {};
    half = rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry)));
  }
  Span s;
  s.left = std::max<int64_t>(static_cast<int64_t>(std::ceil(l + rx - half - 0.5)), static_cast<int64_t>(l));
  s.right = std::min<int64_t>(static_cast<int64_t>(std::floor(r - rx + half - 0.5)) + 1, static_cast<int64_t>(r));
  return s;
}

// The rounded box and its outline of the given width as regions.
struct Shape {
  Region outline;
  Region inside;
};

// Only the rows rowsFrom to rowsTo - 1 (the bitmap's) are made.
Shape RoundShape(LONG l, LONG t, LONG r, LONG b, double rx, double ry, int penWidth, int64_t rowsFrom,
                 int64_t rowsTo) {
  RegionBuilder outline, inside;
  const int w = std::max(penWidth, 0);
  const int64_t top = std::max<int64_t>(t, rowsFrom), bottom = std::min<int64_t>(b, rowsTo);
  // A row's spans (at most two and one), their room taken once.
  std::vector<RegionBuilder::Span> ring, in;
  ring.reserve(2);
  in.reserve(1);
  for (int64_t y = top; y < bottom; ++y) {
    const Span outer = RoundSpan(y, l, t, r, b, rx, ry);
    if (outer.Empty()) continue;
    const Span inner = RoundSpan(y, 0.0 + l + w, 0.0 + t + w, 0.0 + r - w, 0.0 + b - w, std::max(0.0, rx - w),
                                 std::max(0.0, ry - w));
    ring.clear();
    in.clear();
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (inner.Empty() || w == 0) {
      if (w > 0) ring.push_back({clamp(outer.left), clamp(outer.right)});
    } else {
      if (inner.left > outer.left) ring.push_back({clamp(outer.left), clamp(inner.left)});
      if (outer.right > inner.right) ring.push_back({clamp(inner.right), clamp(outer.right)});
    }
    const Span fill = w == 0 ? outer : inner;
    if (!fill.Empty()) in.push_back({clamp(fill.left), clamp(fill.right)});
    if (!ring.empty()) outline.AddBand(static_cast<int32_t>(y), static_cast<int32_t>(y + 1), ring);
    if (!in.empty()) inside.AddBand(static_cast<int32_t>(y), static_cast<int32_t>(y + 1), in);
  }
  return {outline.Finish(), inside.Finish()};
}

// The rounded shapes made lately, by everything that makes them: controls
// draw the same few small shapes (a radio button's circles) at every paint.
// Only small shapes are kept, kKept at most; the oldest goes first.
class KeptShapes {
 public:
  struct Key {
    LONG l, t, r, b;
    double rx, ry;
    int penWidth;
    int64_t rowsFrom, rowsTo;
    bool operator==(const Key& o) const {
      return l == o.l && t == o.t && r == o.r && b == o.b && rx == o.rx && ry == o.ry && penWidth == o.penWidth &&
             rowsFrom == o.rowsFrom && rowsTo == o.rowsTo;
    }
  };

  static KeptShapes& Get() {
    static auto* kept = new KeptShapes;  // platform code: never unloaded
    return *kept;
  }

  std::shared_ptr<const Shape> Make(const Key& k) {
    // Never waits: a busy set (or one a fork copied locked) is passed by.
    if (lock_.try_lock()) {
      for (const Entry& e : entries_)
        if (e.shape && e.key == k) {
          std::shared_ptr<const Shape> found = e.shape;
          lock_.unlock();
          return found;
        }
      lock_.unlock();
    }
    auto made = std::make_shared<const Shape>(RoundShape(k.l, k.t, k.r, k.b, k.rx, k.ry, k.penWidth, k.rowsFrom,
                                                         k.rowsTo));
    if (made->outline.Rects().size() + made->inside.Rects().size() <= kLargest && lock_.try_lock()) {
      entries_[next_] = Entry{k, made};
      next_ = (next_ + 1) % kKept;
      lock_.unlock();
    }
    return made;
  }

 private:
  static constexpr size_t kKept = 16;
  static constexpr size_t kLargest = 128;  // rectangles of a shape kept
  struct Entry {
    Key key{};
    std::shared_ptr<const Shape> shape;
  };
  std::mutex lock_;
  Entry entries_[kKept];
  size_t next_ = 0;
};

// The pen as a solid brush and its width; false for a pen that draws nothing.
bool PenBrush(const DcObject& dc, BrushDesc* brush, int* width) {
  if (!dc.pen || (dc.pen->style & PS_STYLE_MASK) == PS_NULL || dc.pen->brush.lb.lbStyle != BS_SOLID) return false;
  brush->lb = LOGBRUSH{BS_SOLID, dc.pen->brush.lb.lbColor, 0};
  *width = std::max<int>(1, static_cast<int>(std::min<DWORD>(dc.pen->width, 1u << 16)));
  return true;
}

BOOL DrawRound(HDC hdc, int left, int top, int right, int bottom, double rx, double ry, bool ellipse) {
  auto dc = PixelDc(hdc);
  if (!dc) return FALSE;
  if (Transformed(*dc)) return WorldRound(hdc, *dc, left, top, right, bottom, rx, ry, ellipse);
  const LONG l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  const double boxW = static_cast<double>(int64_t{r} - l), boxH = static_cast<double>(int64_t{b} - t);
  if (ellipse) rx = boxW / 2, ry = boxH / 2;
  rx = std::min(rx, boxW / 2), ry = std::min(ry, boxH / 2);
  BrushDesc pen;
  int width = 0;
  const bool outlined = PenBrush(*dc, &pen, &width);
  const std::shared_ptr<const Shape> shape = KeptShapes::Get().Make(
      {l, t, r, b, rx, ry, outlined ? width : 0, 0, std::abs(int64_t{dc->bitmap->header.biHeight})});
  PatRegion(*dc, shape->inside, dc->brush->desc, 0xF0);
  if (outlined) PatRegion(*dc, shape->outline, pen, 0xF0);
  return TRUE;
}

// Cuts the line from a to b to the bitmap of w x h pixels and a margin of 2
// pixels round it, each end moved along the line to the nearest pixel; false
// when no part of the line comes that near.
bool CutLineToBitmap(int64_t w, int64_t h, POINT& a, POINT& b) {
  constexpr double kMargin = 2;
  const double x0 = a.x, y0 = a.y, ddx = static_cast<double>(b.x) - a.x, ddy = static_cast<double>(b.y) - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-ddx, ddx, -ddy, ddy};
  const double q[4] = {x0 + kMargin, static_cast<double>(w - 1) + kMargin - x0, y0 + kMargin,
                       static_cast<double>(h - 1) + kMargin - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const POINT from{static_cast<LONG>(std::lround(x0 + t0 * ddx)), static_cast<LONG>(std::lround(y0 + t0 * ddy))};
  // An end within the bitmap and its margin stays where it is.
  const POINT to = t1 < 1 ? POINT{static_cast<LONG>(std::lround(x0 + t1 * ddx)),
                                  static_cast<LONG>(std::lround(y0 + t1 * ddy))}
                          : b;
  a = t0 > 0 ? from : a;
  b = to;
  return true;
}

// A one-pixel line from a to b, b itself left out.
void Line(DcObject& dc, const DibView& view, uint32_t value, POINT a, POINT b) {
  if (dc.showsNothing) return;
  // A line much longer than the bitmap is cut to the bitmap and a margin
  // round it first, so that far points cost nothing but their steps inside
  // it (the pixels drawn are the cut line's; the cut ends lie in the margin,
  // outside the bitmap). Shorter lines are stepped whole.
  const int64_t longest = 2 * (int64_t{view.width} + view.height) + 64;
  if (std::max(std::llabs(int64_t{b.x} - a.x), std::llabs(int64_t{b.y} - a.y)) > longest &&
      !CutLineToBitmap(view.width, view.height, a, b))
    return;
  int64_t x = a.x, y = a.y;
  const int64_t dx = std::llabs(int64_t{b.x} - a.x), dy = -std::llabs(int64_t{b.y} - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  // Where drawing may change pixels, found once (not at each step): no
  // pixel of a line lying in one of its rectangles needs a look.
  // (The far edge stays as it is at the last coordinate: no rectangle
  // reaches past it.)
  const auto past = [](LONG v) { return v < std::numeric_limits<LONG>::max() ? v + 1 : v; };
  const zv::raster::Region* clip = ClipWithin(
      DrawClip(dc), RECTL{std::min(a.x, b.x), std::min(a.y, b.y), past(std::max(a.x, b.x)), past(std::max(a.y, b.y))});
  while (x != b.x || y != b.y) {
    if (view.Inside(static_cast<int>(x), static_cast<int>(y)) &&
        (!clip || clip->Contains(static_cast<int32_t>(x), static_cast<int32_t>(y))))
      view.Put(static_cast<int>(x), static_cast<int>(y), value);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

// A wide pen along the points, through the DC's path machinery; the DC's own
// path is kept.
void WideStroke(DcObject& dc, const POINT* apt, int cpt, bool closed) {
  const auto savedState = dc.pathState;
  auto savedPoints = std::move(dc.pathPoints);
  auto savedTypes = std::move(dc.pathTypes);
  const bool savedOpen = dc.figureOpen;
  dc.pathPoints.clear();
  dc.pathTypes.clear();
  for (int i = 0; i < cpt; ++i) {
    dc.pathPoints.push_back({static_cast<double>(apt[i].x), static_cast<double>(apt[i].y)});
    BYTE type = i == 0 ? PT_MOVETO : PT_LINETO;
    if (closed && i == cpt - 1) type |= PT_CLOSEFIGURE;
    dc.pathTypes.push_back(type);
  }
  dc.pathState = DcObject::PathState::kClosed;
  PaintPath(dc, false, true);
  dc.pathState = savedState;
  dc.pathPoints = std::move(savedPoints);
  dc.pathTypes = std::move(savedTypes);
  dc.figureOpen = savedOpen;
}

BOOL Lines(HDC hdc, const POINT* apt, int cpt, bool closed) {
  auto dc = PixelDc(hdc);
  if (!dc) return FALSE;
  BrushDesc pen;
  int width = 0;
  if (!PenBrush(*dc, &pen, &width)) return TRUE;
  if (width > 1) {
    WideStroke(*dc, apt, cpt, closed);
    return TRUE;
  }
  const DibView view = DibView::OfDc(*dc);
  const uint32_t value = view.ValueOf(pen.lb.lbColor);
  for (int i = 0; i + 1 < cpt; ++i) Line(*dc, view, value, apt[i], apt[i + 1]);
  if (closed && cpt > 1) Line(*dc, view, value, apt[cpt - 1], apt[0]);
  return TRUE;
}

DcObject::SavedState StateOf(const DcObject& dc) {
  return {dc.bitmap,    dc.brush,       dc.pen,          dc.font,      dc.palette,
          dc.clip,      dc.hasClip,     dc.position,     dc.fillMode,  dc.textAlign,
          dc.bkMode,    dc.textColor,   dc.bkColor,      dc.stretchMode, dc.graphicsMode,
          dc.world,     dc.layout,      dc.brushOrg};
}

}  // namespace

bool ThinRectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = Get<DcObject>(hdc);
  if (!dc || dc->printer || !dc->bitmap || !dc->bitmap->bits) return false;
  BrushDesc pen;
  int width = 0;
  if (!PenBrush(*dc, &pen, &width) || width != 1) return false;
  return DrawRound(hdc, left, top, right, bottom, 0, 0, false) != FALSE;
}

}  // namespace zv::gdi

using zv::gdi::DcObject;

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return zv::gdi::DrawRound(hdc, left, top, right, bottom, 0, 0, true);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return zv::gdi::DrawRound(hdc, left, top, right, bottom, std::abs(width) / 2.0, std::abs(height) / 2.0, false);
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return FALSE;
  std::vector<zv::raster::PointD> points;
  for (int i = 0; i < cpt; ++i) points.push_back({static_cast<double>(apt[i].x), static_cast<double>(apt[i].y)});
  if (zv::gdi::Transformed(*dc)) return zv::gdi::WorldPolygon(hdc, *dc, points);
  zv::raster::Region region;
  if (zv::raster::ScanPolygons({points}, dc->fillMode == WINDING ? zv::raster::kWinding : zv::raster::kAlternate,
                               &region))
    zv::gdi::PatRegion(*dc, region, dc->brush->desc, 0xF0);
  return zv::gdi::Lines(hdc, apt, cpt, true);
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (auto dc = zv::gdi::PixelDc(hdc); dc && zv::gdi::Transformed(*dc)) {
    const std::vector<POINT> device = zv::gdi::DevicePoints(dc->world, apt, cpt);
    zv::gdi::ScaledPen scaled(hdc, *dc);
    zv::gdi::DeviceScope scope(*dc);
    return zv::gdi::Lines(hdc, device.data(), cpt, false);
  }
  return zv::gdi::Lines(hdc, apt, cpt, false);
}

int SaveDC(HDC hdc) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), 0;
  dc->saved.push_back(zv::gdi::StateOf(*dc));
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  const int64_t count = static_cast<int64_t>(dc->saved.size());
  const int64_t level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
  if (nSavedDC == 0 || level < 1 || level > count) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  DcObject::SavedState s = std::move(dc->saved[static_cast<size_t>(level - 1)]);
  dc->saved.resize(static_cast<size_t>(level - 1));
  if (s.bitmap != dc->bitmap) {
    // The saved bitmap goes back in unless another DC has taken it since.
    HDC none = nullptr;
    const bool free = s.bitmap->IsStock() || s.bitmap->selectedInto.compare_exchange_strong(none, hdc) || none == hdc;
    if (free) {
      if (dc->bitmap && !dc->bitmap->IsStock()) dc->bitmap->selectedInto = nullptr;
      dc->bitmap = std::move(s.bitmap);
    }
  }
  dc->brush = std::move(s.brush);
  dc->pen = std::move(s.pen);
  dc->font = std::move(s.font);
  dc->palette = std::move(s.palette);
  dc->clip = std::move(s.clip);
  dc->hasClip = s.hasClip;
  dc->position = s.position;
  dc->fillMode = s.fillMode;
  dc->textAlign = s.textAlign;
  dc->bkMode = s.bkMode;
  dc->textColor = s.textColor;
  dc->bkColor = s.bkColor;
  dc->stretchMode = s.stretchMode;
  dc->graphicsMode = s.graphicsMode;
  dc->world = s.world;
  dc->layout = s.layout;
  dc->brushOrg = s.brushOrg;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The system's look.

namespace {

// One border line pair: the colour of the left and top sides, and of the
// right and bottom sides.
struct BorderColours {
  int topLeft, bottomRight;
};

// Draws a one-pixel border inside rc on the sides asked for. The right and
// bottom sides take the corners they share with the top and left sides
// (when both are drawn).
void Border(zv::gdi::DcObject& dc, RECT* rc, const BorderColours& c, UINT flags) {
  const auto fill = [&](LONG l, LONG t, LONG r, LONG b, int colour) {
    if (l >= r || t >= b) return;
    zv::gdi::BrushDesc brush;
    brush.lb = LOGBRUSH{BS_SOLID, GetSysColor(colour), 0};
    zv::gdi::PatRect(dc, RECTL{l, t, r, b}, brush, 0xF0);
  };
  const LONG l = rc->left, t = rc->top, r = rc->right, b = rc->bottom;
  if (flags & BF_LEFT) fill(l, t, l + 1, (flags & BF_BOTTOM) ? b - 1 : b, c.topLeft);
  if (flags & BF_TOP) fill(l, t, (flags & BF_RIGHT) ? r - 1 : r, t + 1, c.topLeft);
  if (flags & BF_RIGHT) fill(r - 1, t, r, b, c.bottomRight);
  if (flags & BF_BOTTOM) fill(l, b - 1, r, b, c.bottomRight);
  if (flags & BF_LEFT) ++rc->left;
  if (flags & BF_TOP) ++rc->top;
  if (flags & BF_RIGHT) --rc->right;
  if (flags & BF_BOTTOM) --rc->bottom;
}

}  // namespace

BOOL DrawEdge(HDC hdc, RECT* qrc, UINT edge, UINT grfFlags) {
  if (!qrc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return FALSE;
  RECT rc = *qrc;
  const UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
  const UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
  const bool soft = (grfFlags & BF_SOFT) != 0;
  BorderColours o{}, i{};
  if (grfFlags & BF_MONO) {
    o = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    i = {COLOR_WINDOW, COLOR_WINDOW};
  } else if (grfFlags & BF_FLAT) {
    o = {COLOR_3DSHADOW, COLOR_3DSHADOW};
    i = {COLOR_3DFACE, COLOR_3DFACE};
  } else {
    if (outer == BDR_RAISEDOUTER) o = {soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    else if (outer == BDR_SUNKENOUTER) o = {soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT};
    if (inner == BDR_RAISEDINNER) i = {soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW};
    else if (inner == BDR_SUNKENINNER) i = {soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
  }
  const UINT sides = grfFlags & BF_RECT;
  if (!(grfFlags & BF_DIAGONAL)) {
    // An outer or inner part asked as both raised and sunken draws nothing.
    if (outer == BDR_RAISEDOUTER || outer == BDR_SUNKENOUTER) Border(*dc, &rc, o, sides);
    if (inner == BDR_RAISEDINNER || inner == BDR_SUNKENINNER) Border(*dc, &rc, i, sides);
    if ((grfFlags & BF_MIDDLE) && rc.left < rc.right && rc.top < rc.bottom) {
      zv::gdi::BrushDesc face;
      face.lb = LOGBRUSH{BS_SOLID, GetSysColor((grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE), 0};
      zv::gdi::PatRegion(*dc, zv::raster::Region::FromRect(RECTL{rc.left, rc.top, rc.right, rc.bottom}), face, 0xF0);
    }
  }
  if (grfFlags & BF_ADJUST) *qrc = rc;
  return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  auto dc = zv::gdi::PixelDc(hDC);
  if (!dc) return FALSE;
  const LONG l = lprc->left, t = lprc->top, r = lprc->right, b = lprc->bottom;
  if (l >= r || t >= b) return TRUE;
  // Every other pixel of the frame inverted, in a checkerboard from the
  // device origin, so that drawing it twice takes it away.
  const zv::gdi::DibView view = zv::gdi::DibView::OfDc(*dc);
  const uint32_t mask = view.ValueMask();
  const auto invert = [&](LONG x, LONG y) {
    if (((x + y) & 1) != 0) return;
    if (zv::gdi::DrawableRects(*dc, RECTL{x, y, x + 1, y + 1}).empty()) return;
    view.Put(x, y, ~view.Get(x, y) & mask);
  };
  // Only the frame's pixels inside the bitmap are visited.
  const LONG x0 = std::max<LONG>(l, 0), x1 = std::min<LONG>(r, view.width);
  const LONG y0 = std::max<LONG>(t + 1, 0), y1 = std::min<LONG>(b - 1, view.height);
  for (LONG x = x0; x < x1; ++x) {
    invert(x, t);
    if (b - 1 > t) invert(x, b - 1);
  }
  for (LONG y = y0; y < y1; ++y) {
    invert(l, y);
    if (r - 1 > l) invert(r - 1, y);
  }
  return TRUE;
}
