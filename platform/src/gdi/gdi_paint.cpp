// Filling and stroking into the bitmap selected into a memory DC: rectangle
// fills with a brush, filled and stroked paths with the DC's brush and pen.
// Printer DCs take the same calls through their driver (printer_dc.cpp).
#include "gdi/gdi_paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/gdi_blit.h"
#include "gdi/pixels.h"

namespace zv::gdi {

namespace {

using zv::raster::PointD;

// The colour a brush paints with; false for a brush that paints nothing.
// Only solid brushes paint here.
bool SolidColor(const BrushDesc& brush, COLORREF* color) {
  if (brush.lb.lbStyle != BS_SOLID) return false;
  *color = brush.lb.lbColor;
  return true;
}

double SignedArea(const std::vector<PointD>& polygon) {
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const PointD& a = polygon[i];
    const PointD& b = polygon[(i + 1) % polygon.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area / 2;
}

// Every piece of a stroke turns the same way, so that the winding fill takes
// their union.
void AddPiece(std::vector<PointD> piece, std::vector<std::vector<PointD>>* out) {
  if (SignedArea(piece) < 0) std::reverse(piece.begin(), piece.end());
  out->push_back(std::move(piece));
}

// The figures of the DC's closed path: points and whether each is closed.
struct Figure {
  std::vector<PointD> points;
  bool closed = false;
};

std::vector<Figure> FiguresOf(const DcObject& dc) {
  std::vector<Figure> figures;
  for (size_t i = 0; i < dc.pathPoints.size(); ++i) {
    if ((dc.pathTypes[i] & ~PT_CLOSEFIGURE) == PT_MOVETO || figures.empty()) figures.emplace_back();
    figures.back().points.push_back(dc.pathPoints[i]);
    if (dc.pathTypes[i] & PT_CLOSEFIGURE) figures.back().closed = true;
  }
  return figures;
}

// The outline a pen of the given width draws along the figures: each
// segment a band of that width around the line through the pixel centres,
// each vertex a disc (round joins and caps).
std::vector<std::vector<PointD>> StrokePieces(const std::vector<Figure>& figures, double width) {
  std::vector<std::vector<PointD>> pieces;
  const double half = std::max(width, 1.0) / 2;
  const bool round = width > 1;
  constexpr int kDiscPoints = 24;
  constexpr double kPi = 3.14159265358979323846;
  auto disc = [&](PointD c) {
    std::vector<PointD> d;
    for (int k = 0; k < kDiscPoints; ++k)
      d.push_back({c.x + half * std::cos(2 * kPi * k / kDiscPoints), c.y + half * std::sin(2 * kPi * k / kDiscPoints)});
    AddPiece(std::move(d), &pieces);
  };
  for (const Figure& f : figures) {
    std::vector<PointD> pts;
    for (const PointD& p : f.points) pts.push_back({p.x + 0.5, p.y + 0.5});
    if (f.closed && pts.size() > 1) pts.push_back(pts.front());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const PointD a = pts[i], b = pts[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (len <= 0) continue;
      const double nx = -dy / len * half, ny = dx / len * half;
      AddPiece({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, &pieces);
    }
    if (round)
      for (const PointD& p : pts) disc(p);
  }
  return pieces;
}

void PaintPolygons(DcObject& dc, const std::vector<std::vector<PointD>>& polygons, int fillMode, COLORREF color) {
  zv::raster::Region region;
  if (polygons.empty() || !zv::raster::ScanPolygons(polygons, fillMode, &region)) return;
  PixelTarget target(*dc.bitmap, MirrorsPixels(dc));
  FillRegion(target, Clip{&dc}, region, target.Value(color));
}

}  // namespace

bool PaintsIntoBitmap(const DcObject& dc) { return !dc.printer && dc.bitmap && dc.bitmap->bits; }

BOOL PaintFillRect(DcObject& dc, const RECT& rc, const BrushDesc& brush) {
  // RECT is packed: its fields are read by value, never bound to references.
  const LONG left = rc.left, top = rc.top, right = rc.right, bottom = rc.bottom;
  const RECTL r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  COLORREF color = 0;
  if (!SolidColor(brush, &color)) {
    if (brush.lb.lbStyle == BS_NULL) return TRUE;
    // Pattern and hatch brushes are copied cell by cell (PATCOPY).
    PatRect(dc, r, brush, 0xF0);
    return TRUE;
  }
  PixelTarget target(*dc.bitmap, MirrorsPixels(dc));
  FillRects(target, Clip{&dc}, &r, 1, target.Value(color));
  return TRUE;
}

BOOL PaintPath(DcObject& dc, bool fill, bool stroke) {
  if (dc.pathState != DcObject::PathState::kClosed) return FALSE;
  const std::vector<Figure> figures = FiguresOf(dc);
  dc.pathState = DcObject::PathState::kNone;
  dc.pathPoints.clear();
  dc.pathTypes.clear();
  dc.figureOpen = false;
  COLORREF color = 0;
  if (fill && dc.brush && SolidColor(dc.brush->desc, &color)) {
    std::vector<std::vector<PointD>> polygons;
    for (const Figure& f : figures) polygons.push_back(f.points);
    PaintPolygons(dc, polygons, dc.fillMode == WINDING ? zv::raster::kWinding : zv::raster::kAlternate, color);
  }
  if (stroke && dc.pen && (dc.pen->style & PS_STYLE_MASK) != PS_NULL && SolidColor(dc.pen->brush, &color))
    PaintPolygons(dc, StrokePieces(figures, static_cast<double>(dc.pen->width)), zv::raster::kWinding, color);
  return TRUE;
}

}  // namespace zv::gdi
