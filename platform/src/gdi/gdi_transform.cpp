// World transforms: SetWorldTransform and its companions, and the shapes,
// fills and text drawn through a DC's transform.
#include "gdi/gdi_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/gdi_blit.h"
#include "gdi/gdi_paint.h"
#include "platform/errors.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"

namespace zv::gdi {

using raster::PointD;

Affine AffineOf(const XFORM& xf) {
  return Affine{xf.eM11, xf.eM12, xf.eM21, xf.eM22, xf.eDx, xf.eDy};
}

bool Invert(const Affine& a, Affine* out) {
  const double det = a.m11 * a.m22 - a.m12 * a.m21;
  if (det == 0 || !std::isfinite(det)) return false;
  Affine r;
  r.m11 = a.m22 / det;
  r.m12 = -a.m12 / det;
  r.m21 = -a.m21 / det;
  r.m22 = a.m11 / det;
  r.dx = -(a.dx * r.m11 + a.dy * r.m21);
  r.dy = -(a.dx * r.m12 + a.dy * r.m22);
  *out = r;
  return true;
}

bool IsIdentity(const XFORM& xf) {
  return xf.eM11 == 1 && xf.eM12 == 0 && xf.eM21 == 0 && xf.eM22 == 1 && xf.eDx == 0 && xf.eDy == 0;
}

namespace {

LONG Round32(double v) {
  if (!(v > INT32_MIN)) return INT32_MIN;
  return v < INT32_MAX ? static_cast<LONG>(std::lround(v)) : INT32_MAX;
}

// How many device pixels a logical unit spans (at least a little).
double DeviceScale(const Affine& a) { return std::max(1e-6, std::sqrt(std::fabs(a.m11 * a.m22 - a.m12 * a.m21))); }

}  // namespace

ScaledPen::ScaledPen(HDC hdc, const DcObject& dc) : hdc_(hdc) {
  const auto& pen = dc.pen;
  if (!pen || pen->width == 0 || pen->brush.lb.lbStyle != BS_SOLID) return;
  const bool ext = pen->Type() == OBJ_EXTPEN;
  if (ext && (pen->style & PS_TYPE_MASK) != PS_GEOMETRIC) return;
  const double scaled = pen->width * DeviceScale(AffineOf(dc.world));
  const DWORD width = static_cast<DWORD>(std::clamp(std::lround(scaled), 1L, 1L << 16));
  if (width == pen->width) return;
  if (ext) {
    LOGBRUSH lb = pen->brush.lb;
    made_ = ExtCreatePen(pen->style, width, &lb, static_cast<DWORD>(pen->styleEntries.size()),
                         pen->styleEntries.empty() ? nullptr : pen->styleEntries.data());
  } else {
    made_ = CreatePen(static_cast<int>(pen->style), static_cast<int>(width), pen->brush.lb.lbColor);
  }
  if (made_) old_ = SelectObject(hdc, made_);
}

ScaledPen::~ScaledPen() {
  if (!made_) return;
  SelectObject(hdc_, old_);
  DeleteObject(made_);
}

POINT DevicePoint(const XFORM& xf, double x, double y) {
  const PointD p = AffineOf(xf).Map(x, y);
  return POINT{Round32(p.x), Round32(p.y)};
}

std::vector<POINT> DevicePoints(const XFORM& xf, const POINT* apt, int cpt) {
  std::vector<POINT> out;
  out.reserve(static_cast<size_t>(std::max(cpt, 0)));
  for (int i = 0; i < cpt; ++i) out.push_back(DevicePoint(xf, apt[i].x, apt[i].y));
  return out;
}

raster::Region WorldRectRegion(const DcObject& dc, double left, double top, double right, double bottom) {
  const Affine a = AffineOf(dc.world);
  const std::vector<PointD> corners = {a.Map(left, top), a.Map(right, top), a.Map(right, bottom), a.Map(left, bottom)};
  raster::Region region;
  if (!raster::ScanPolygons({corners}, raster::kAlternate, &region)) return {};
  return region;
}

void FillWorldRect(DcObject& dc, double left, double top, double right, double bottom, const BrushDesc& brush,
                   BYTE rop) {
  PatRegion(dc, WorldRectRegion(dc, left, top, right, bottom), brush, rop);
}

BOOL WorldPolygon(HDC hdc, DcObject& dc, const std::vector<PointD>& logical) {
  if (logical.size() < 2) return TRUE;
  const Affine a = AffineOf(dc.world);
  std::vector<PointD> device;
  device.reserve(logical.size());
  for (const PointD& p : logical) device.push_back(a.Map(p.x, p.y));
  raster::Region region;
  if (raster::ScanPolygons({device}, dc.fillMode == WINDING ? raster::kWinding : raster::kAlternate, &region))
    PatRegion(dc, region, dc.brush->desc, 0xF0);
  std::vector<POINT> outline;
  outline.reserve(device.size() + 1);
  for (const PointD& p : device) {
    const POINT q{Round32(p.x), Round32(p.y)};
    if (outline.empty() || outline.back().x != q.x || outline.back().y != q.y) outline.push_back(q);
  }
  outline.push_back(outline.front());
  if (outline.size() < 2) return TRUE;
  ScaledPen scaled(hdc, dc);
  DeviceScope scope(dc);
  return Polyline(hdc, outline.data(), static_cast<int>(outline.size()));
}

BOOL WorldRectangle(HDC hdc, DcObject& dc, int left, int top, int right, int bottom) {
  if (AxisAligned(dc.world)) {
    const POINT a = DevicePoint(dc.world, left, top), b = DevicePoint(dc.world, right, bottom);
    DeviceScope scope(dc);
    return Rectangle(hdc, a.x, a.y, b.x, b.y);
  }
  return WorldRound(hdc, dc, left, top, right, bottom, 0, 0, false);
}

namespace {

// The outline of the box with corners rounded by quarter ellipses of radii
// rx, ry (the whole ellipse of the box for `ellipse`), clockwise on the
// device, in logical units.
std::vector<PointD> RoundOutline(double l, double t, double r, double b, double rx, double ry, bool ellipse,
                                 double deviceScale) {
  std::vector<PointD> points;
  if (r <= l || b <= t) return points;
  if (ellipse) {
    const double my = (t + b) / 2;
    raster::FlattenArc(l, t, r, b, r, my, r, my, 0.25 / deviceScale, &points);
    if (points.size() > 1) points.pop_back();  // the last point is the first again
    return points;
  }
  rx = std::clamp(rx, 0.0, (r - l) / 2);
  ry = std::clamp(ry, 0.0, (b - t) / 2);
  constexpr double kHalfPi = 1.5707963267948966;
  const double radius = std::max(rx, ry) * deviceScale;
  const int steps = radius < 0.5 ? 0 : std::clamp(static_cast<int>(std::ceil(radius * kHalfPi / 2)), 1, 256);
  // The top-right, bottom-right, bottom-left and top-left corners.
  const PointD centres[4] = {{r - rx, t + ry}, {r - rx, b - ry}, {l + rx, b - ry}, {l + rx, t + ry}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= steps; ++i) {
      const double th = (k - 1 + (steps ? static_cast<double>(i) / steps : 0.5)) * kHalfPi;
      points.push_back({centres[k].x + rx * std::cos(th), centres[k].y + ry * std::sin(th)});
    }
  return points;
}

}  // namespace

BOOL WorldRound(HDC hdc, DcObject& dc, int left, int top, int right, int bottom, double rx, double ry, bool ellipse) {
  const double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom),
               b = std::max(top, bottom);
  if (AxisAligned(dc.world)) {
    const POINT p = DevicePoint(dc.world, l, t), q = DevicePoint(dc.world, r, b);
    const double sx = std::fabs(dc.world.eM11), sy = std::fabs(dc.world.eM22);
    DeviceScope scope(dc);
    if (ellipse) return Ellipse(hdc, p.x, p.y, q.x, q.y);
    return RoundRect(hdc, p.x, p.y, q.x, q.y, static_cast<int>(std::lround(2 * rx * sx)),
                     static_cast<int>(std::lround(2 * ry * sy)));
  }
  // As unturned: the pen's ring lies inside the box, the brush fills what
  // is inside the ring; both are the unturned areas turned.
  const Affine a = AffineOf(dc.world);
  const double scale = DeviceScale(a);
  const bool outlined = dc.pen && (dc.pen->style & PS_STYLE_MASK) != PS_NULL && dc.pen->brush.lb.lbStyle == BS_SOLID;
  // A pen of width 0 stays one device pixel wide.
  const double w = !outlined ? 0 : dc.pen->width == 0 ? 1 / scale : std::min<DWORD>(dc.pen->width, 1u << 16);
  const auto device = [&](std::vector<PointD> points) {
    for (PointD& p : points) p = a.Map(p.x, p.y);
    return points;
  };
  const std::vector<PointD> outer = device(RoundOutline(l, t, r, b, rx, ry, ellipse, scale));
  const std::vector<PointD> inner =
      w > 0 ? device(RoundOutline(l + w, t + w, r - w, b - w, std::max(0.0, rx - w), std::max(0.0, ry - w), ellipse,
                                  scale))
            : outer;
  raster::Region region;
  if (!inner.empty() && raster::ScanPolygons({inner}, raster::kAlternate, &region))
    PatRegion(dc, region, dc.brush->desc, 0xF0);
  if (outlined && !outer.empty()) {
    std::vector<std::vector<PointD>> ring{outer};
    if (!inner.empty()) ring.push_back(inner);
    BrushDesc pen;
    pen.lb = LOGBRUSH{BS_SOLID, dc.pen->brush.lb.lbColor, 0};
    if (raster::ScanPolygons(ring, raster::kAlternate, &region)) PatRegion(dc, region, pen, 0xF0);
  }
  return TRUE;
}

BOOL WorldTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR s, UINT c, const INT* lpDx) {
  auto dc = Get<DcObject>(hdc);
  if (!dc || !PaintsIntoBitmap(*dc)) return FALSE;
  const UINT align = dc->textAlign;
  if (align & TA_UPDATECP) x = dc->position.x, y = dc->position.y;
  BrushDesc background;
  background.lb = LOGBRUSH{BS_SOLID, dc->bkColor & 0xFFFFFF, 0};
  if (lprect && (options & ETO_OPAQUE))
    FillWorldRect(*dc, lprect->left, lprect->top, lprect->right, lprect->bottom, background, 0xF0);
  options &= ~static_cast<UINT>(ETO_OPAQUE);
  if (c == 0) return TRUE;
  SIZE size{};
  if (!GetTextExtentPoint32W(hdc, s, static_cast<int>(c), &size)) return FALSE;
  if (lpDx && !(options & ETO_GLYPH_INDEX) && !(options & ETO_PDY)) {
    long sum = 0;
    for (UINT i = 0; i < c; ++i) sum += lpDx[i];
    size.cx = sum;
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  LONG left = x;
  if ((align & TA_CENTER) == TA_CENTER) left -= size.cx / 2;
  else if (align & TA_RIGHT) left -= size.cx;
  LONG top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) top -= tm.tmAscent;
  else if (align & TA_BOTTOM) top -= size.cy;
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) != TA_CENTER) dc->position = POINT{(align & TA_RIGHT) ? left : left + size.cx, y};
  }
  // The scratch covers the text's cells and the overhangs of italics and
  // kerning, cut to the clipping rectangle.
  const LONG pad = tm.tmAveCharWidth + 2;
  RECT box{left - pad, top, left + size.cx + pad, top + std::max<LONG>(size.cy, tm.tmHeight)};
  RECT cell{left, top, left + size.cx, top + size.cy};
  if (lprect && (options & ETO_CLIPPED)) {
    const auto cut = [&](RECT* r) {
      r->left = std::max(r->left, lprect->left);
      r->top = std::max(r->top, lprect->top);
      r->right = std::min(r->right, lprect->right);
      r->bottom = std::min(r->bottom, lprect->bottom);
    };
    cut(&box);
    cut(&cell);
  }
  if (dc->bkMode == OPAQUE && cell.right > cell.left && cell.bottom > cell.top)
    FillWorldRect(*dc, cell.left, cell.top, cell.right, cell.bottom, background, 0xF0);
  const LONG w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return TRUE;
  if (int64_t{w} * h > (int64_t{1} << 26)) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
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
  std::memset(bits, 0xFF, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  HGDIOBJ oldBm = SelectObject(scratch, bm);
  HGDIOBJ oldFont = SelectObject(scratch, GetCurrentObject(hdc, OBJ_FONT));
  SetTextColor(scratch, RGB(0, 0, 0));
  SetBkMode(scratch, TRANSPARENT);
  SetTextAlign(scratch, align & ~static_cast<UINT>(TA_UPDATECP));
  RECT clip{};
  if (lprect) clip = RECT{lprect->left - box.left, lprect->top - box.top, lprect->right - box.left, lprect->bottom - box.top};
  BOOL ok = ExtTextOutW(scratch, x - box.left, y - box.top, options, lprect ? &clip : nullptr, s, c, lpDx);
  if (ok) {
    // Each device pixel over the turned box takes the ink of the scratch
    // pixel its centre falls on.
    const Affine a = AffineOf(dc->world);
    Affine back;
    if (Invert(a, &back)) {
      const PointD corners[4] = {a.Map(box.left, box.top), a.Map(box.right, box.top), a.Map(box.right, box.bottom),
                                 a.Map(box.left, box.bottom)};
      double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
      for (const PointD& p : corners) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      const LONG width = dc->bitmap->header.biWidth, height = std::abs(dc->bitmap->header.biHeight);
      const LONG fromX = std::max<LONG>(0, Round32(std::floor(x0))), toX = std::min<LONG>(width, Round32(std::ceil(x1)));
      const LONG fromY = std::max<LONG>(0, Round32(std::floor(y0))), toY = std::min<LONG>(height, Round32(std::ceil(y1)));
      const auto* px = static_cast<const uint32_t*>(bits);
      raster::RegionBuilder ink;
      for (LONG dy = fromY; dy < toY; ++dy) {
        std::vector<raster::RegionBuilder::Span> spans;
        for (LONG dx = fromX; dx < toX; ++dx) {
          const PointD p = back.Map(dx + 0.5, dy + 0.5);
          const double sx = std::floor(p.x - box.left), sy = std::floor(p.y - box.top);
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          const uint32_t v = px[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
          if ((v & 0xFFFFFF) == 0xFFFFFF) continue;
          if (!spans.empty() && spans.back().right == dx) spans.back().right = dx + 1;
          else spans.push_back({dx, dx + 1});
        }
        if (!spans.empty()) ink.AddBand(dy, dy + 1, spans);
      }
      BrushDesc text;
      text.lb = LOGBRUSH{BS_SOLID, dc->textColor & 0xFFFFFF, 0};
      PatRegion(*dc, ink.Finish(), text, 0xF0);
    }
  }
  SelectObject(scratch, oldFont);
  SelectObject(scratch, oldBm);
  DeleteDC(scratch);
  DeleteObject(bm);
  return ok;
}

}  // namespace zv::gdi

using zv::gdi::DcObject;

namespace {

std::shared_ptr<DcObject> TransformDc(HDC hdc) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

// The transform, unless it cannot be inverted.
bool Acceptable(const XFORM& xf) {
  zv::gdi::Affine inverse;
  return zv::gdi::Invert(zv::gdi::AffineOf(xf), &inverse) && std::isfinite(xf.eDx) && std::isfinite(xf.eDy);
}

}  // namespace

BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf) {
  auto dc = TransformDc(hdc);
  if (!dc) return FALSE;
  if (!lpxf || dc->graphicsMode != GM_ADVANCED || !Acceptable(*lpxf))
    return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  dc->world = *lpxf;
  return TRUE;
}

BOOL GetWorldTransform(HDC hdc, XFORM* lpxf) {
  auto dc = TransformDc(hdc);
  if (!dc) return FALSE;
  if (!lpxf) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  *lpxf = dc->world;
  return TRUE;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) {
  auto dc = TransformDc(hdc);
  if (!dc) return FALSE;
  if (dc->graphicsMode != GM_ADVANCED) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (mode == MWT_IDENTITY) {
    dc->world = XFORM{1, 0, 0, 1, 0, 0};
    return TRUE;
  }
  if (!lpxf || (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY))
    return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  XFORM result{};
  if (mode == MWT_LEFTMULTIPLY) CombineTransform(&result, lpxf, &dc->world);
  else CombineTransform(&result, &dc->world, lpxf);
  if (!Acceptable(result)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  dc->world = result;
  return TRUE;
}

BOOL CombineTransform(XFORM* lpxfResult, const XFORM* lpxf1, const XFORM* lpxf2) {
  if (!lpxfResult || !lpxf1 || !lpxf2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  const zv::gdi::Affine a = zv::gdi::AffineOf(*lpxf1), b = zv::gdi::AffineOf(*lpxf2);
  const double r[6] = {a.m11 * b.m11 + a.m12 * b.m21,        a.m11 * b.m12 + a.m12 * b.m22,
                       a.m21 * b.m11 + a.m22 * b.m21,        a.m21 * b.m12 + a.m22 * b.m22,
                       a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
  for (double v : r)
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  *lpxfResult = XFORM{static_cast<FLOAT>(r[0]), static_cast<FLOAT>(r[1]), static_cast<FLOAT>(r[2]),
                      static_cast<FLOAT>(r[3]), static_cast<FLOAT>(r[4]), static_cast<FLOAT>(r[5])};
  return TRUE;
}
