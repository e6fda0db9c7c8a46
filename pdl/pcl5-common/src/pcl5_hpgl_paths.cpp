// HP-GL/2 path and shape drawing of both PCL5 emitters: polylines and
// Bézier curves with the pen or into the polygon buffer, and the ellipse,
// pie, arc and chord records as circles, wedges and arcs, stretched by a
// passing change of the page scaling. The walks stay within the bytes the
// path object holds; a path whose last record has no end flag ends there.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "pdl/pcl5/pdl_pcl5.h"

namespace {

using pcl5::PathReader;
using pcl5::PathRecord;
using pcl5::Point;

constexpr double kDegreesPerRadian = 57.29578;
constexpr double kRadiansPerDegree = 0.017453;

// Half away from zero, in double precision.
INT RoundHalfAway(double v) {
  const double r = v > 0 ? v + 0.5 : v - 0.5;
  return static_cast<INT>(std::clamp(std::trunc(r), -2147483648.0, 2147483647.0));
}

// A radius in 16 bits, held at the top rather than wrapped.
WORD Radius(double r) { return static_cast<WORD>(std::min(std::trunc(std::fabs(r)), 65535.0)); }

// A shape record is drawn only as the path's last record with its point
// count, and only for a box of some width and height.
bool ShapeBox(const PathRecord& rec, DWORD dwPoints, long long* pW, long long* pH) {
  if (!(rec.dwFlags & pcl5::kPathLast) || rec.dwCount != dwPoints) return false;
  const Point a = rec.At(0), b = rec.At(1);
  *pW = static_cast<long long>(b.x) - a.x;
  *pH = static_cast<long long>(b.y) - a.y;
  return *pW != 0 && *pH != 0;
}

Point Centre(const PathRecord& rec) {
  const Point a = rec.At(0), b = rec.At(1);
  return {static_cast<INT>((static_cast<long long>(a.x) + b.x) / 2),
          static_cast<INT>((static_cast<long long>(a.y) + b.y) / 2)};
}

}  // namespace

FLOAT CPdlPcl5::AngleOfVector(double dx, double dy) {
  if (dx == 0 && dy < 0) return 90.0f;
  if (dx == 0 && dy > 0) return 270.0f;
  if (dx > 0 && dy <= 0) return static_cast<FLOAT>(std::atan(std::fabs(dy) / dx) * kDegreesPerRadian);
  if (dx < 0 && dy <= 0) return static_cast<FLOAT>(180.0 - std::atan(std::fabs(dy) / std::fabs(dx)) * kDegreesPerRadian);
  if (dx < 0 && dy >= 0) return static_cast<FLOAT>(180.0 + std::atan(dy / std::fabs(dx)) * kDegreesPerRadian);
  if (dx > 0 && dy >= 0) return static_cast<FLOAT>(360.0 - std::atan(dy / dx) * kDegreesPerRadian);
  return 0.0f;
}

void CPdlPcl5::WritePageScale(FLOAT f) { m_writer.SetScale(0, f, 0, -f, 2); }

namespace {

// The stretch of a shape box: SC with one axis scaled, and the factors
// that bring a point into the stretched units.
struct Stretch {
  bool bActive = false;
  float sx = 1, sy = 1;
};

Stretch BeginStretch(CPcl5Writer& w, FLOAT f, long long wBox, long long hBox) {
  Stretch s;
  if (wBox == hBox) return s;
  s.bActive = true;
  const float fw = static_cast<float>(wBox), fh = static_cast<float>(hBox);
  if (wBox < hBox) {
    w.SetScale(0, f, 0, -(f * (fh / fw)), 2);
    s.sy = fw / fh;
  } else {
    w.SetScale(0, f * (fw / fh), 0, -f, 2);
    s.sx = fh / fw;
  }
  return s;
}

}  // namespace

INT CPdlPcl5::DrawEllipse(const PathRecord& rec) {
  long long wBox, hBox;
  const INT res = Resolution();
  if (res <= 0 || !ShapeBox(rec, 2, &wBox, &hBox) || wBox <= 0) return 0;
  CPcl5Writer& w = m_writer;
  const FLOAT f = static_cast<FLOAT>(1016.0 / res);
  const Point c = Centre(rec);
  w.PolylineTo(1, &c);
  const bool bStretch = wBox != hBox;
  if (bStretch) w.SetScale(0, f, 0, -(f * (static_cast<float>(hBox) / static_cast<float>(wBox))), 2);
  w.SetPolygonMode(0);
  w.Circle(Radius(static_cast<double>(wBox / 2)));
  w.SetPolygonMode(1);
  w.SetPolygonMode(2);
  if (bStretch) WritePageScale(f);
  w.PenUpTo(0, nullptr);
  return 1;
}

INT CPdlPcl5::DrawPie(const PathRecord& rec, WORD wEdge, WORD wFill) {
  long long wBox, hBox;
  const INT res = Resolution();
  if (res <= 0 || !ShapeBox(rec, 5, &wBox, &hBox)) return 0;
  CPcl5Writer& w = m_writer;
  const FLOAT f = static_cast<FLOAT>(1016.0 / res);
  const Point c = Centre(rec);
  w.PolylineTo(1, &c);
  const Stretch s = BeginStretch(w, f, wBox, hBox);
  const WORD r = Radius(static_cast<double>(wBox) * s.sx / 2);
  const double cx = RoundHalfAway(static_cast<double>(c.x) * s.sx);
  const double cy = RoundHalfAway(static_cast<double>(c.y) * s.sy);
  const Point p2 = rec.At(2), p3 = rec.At(3);
  FLOAT aEnd = AngleOfVector(static_cast<float>(p3.x * s.sx - cx), static_cast<float>(p3.y * s.sy - cy));
  FLOAT aStart = AngleOfVector(static_cast<float>(p2.x * s.sx - cx), static_cast<float>(p2.y * s.sy - cy));
  // A box flipped in one direction turns the other way round.
  if (static_cast<float>(hBox) / static_cast<float>(wBox) < 0) std::swap(aStart, aEnd);
  const FLOAT sweep = aStart < aEnd ? aEnd - aStart : aEnd + 360.0f - aStart;
  const FLOAT start = -aEnd;
  if (wFill) w.FillWedge(r, start, sweep);
  if (wEdge) w.EdgeWedge(r, start, sweep);
  if (s.bActive) WritePageScale(f);
  w.PenUpTo(0, nullptr);
  return 1;
}

INT CPdlPcl5::DrawArc(const PathRecord& rec) {
  long long wBox, hBox;
  const INT res = Resolution();
  if (res <= 0 || !ShapeBox(rec, 5, &wBox, &hBox)) return 0;
  CPcl5Writer& w = m_writer;
  const bool bChord = (rec.dwFlags & pcl5::kPathChord) != 0;
  const FLOAT f = static_cast<FLOAT>(1016.0 / res);
  const Stretch s = BeginStretch(w, f, wBox, hBox);
  const WORD r = Radius(static_cast<double>(wBox) * s.sx / 2);
  const Point c = Centre(rec);
  const Point cs{RoundHalfAway(static_cast<float>(c.x) * s.sx), RoundHalfAway(static_cast<float>(c.y) * s.sy)};
  const Point p2 = rec.At(2), p3 = rec.At(3);
  double dx, dy;
  if (ArcStartInDouble()) {
    dx = static_cast<double>(p2.x) * static_cast<double>(s.sx) - static_cast<double>(cs.x);
    dy = static_cast<double>(p2.y) * static_cast<double>(s.sy) - static_cast<double>(cs.y);
  } else {
    dx = static_cast<float>(p2.x * s.sx - cs.x);
    dy = static_cast<float>(p2.y * s.sy - cs.y);
  }
  const FLOAT aStart = AngleOfVector(dx, dy);
  const double a = aStart * kRadiansPerDegree;
  const Point start{RoundHalfAway(cs.x + r * std::cos(a)),
                    RoundHalfAway(dy < 0 ? cs.y - r * std::sin(a) : cs.y + std::fabs(r * std::sin(a)))};
  w.PolylineTo(1, &start);
  if (bChord) w.SetPolygonMode(0);
  const FLOAT aEnd = AngleOfVector(static_cast<float>(p3.x * s.sx - cs.x), static_cast<float>(p3.y * s.sy - cs.y));
  FLOAT sweep = aStart < aEnd ? aEnd - aStart : aEnd + 360.0f - aStart;
  sweep = -sweep;
  w.PenDownTo(0, nullptr);
  w.ArcAbsolute(cs.x, cs.y, sweep);
  if (bChord) w.SetPolygonMode(2);
  w.PenUpTo(0, nullptr);
  if (s.bActive) WritePageScale(f);
  return 1;
}

void CPdlPcl5::DrawBezierTriples(const PathRecord& rec, DWORD first) {
  CPcl5Writer& w = m_writer;
  w.PenDownTo(0, nullptr);
  const DWORD left = rec.dwCount - first;
  if (left % 3 != 0) return;  // not whole curves: the record's curve is left out
  for (DWORD i = first; i < rec.dwCount; i += 3) {
    const Point triple[3] = {rec.At(i), rec.At(i + 1), rec.At(i + 2)};
    w.BezierAbsolute(3, triple);
  }
}

void CPdlPcl5::PenDownThrough(const PathRecord& rec, DWORD first) {
  if (first >= rec.dwCount) return;
  std::vector<Point> points;
  points.reserve(rec.dwCount - first);
  for (DWORD i = first; i < rec.dwCount; ++i) points.push_back(rec.At(i));
  for (size_t at = 0; at < points.size();) {
    const WORD n = static_cast<WORD>(std::min<size_t>(points.size() - at, 0xFFFF));
    m_writer.PenDownTo(n, points.data() + at);
    at += n;
  }
}

void CPdlPcl5::WalkStroke(PathReader& reader, PathRecord rec) {
  CPcl5Writer& w = m_writer;
  bool bFirstMove = true;
  Point figure{0, 0};
  for (;;) {
    DWORD first = 0;
    if ((rec.dwFlags & pcl5::kPathFigureStart) && rec.dwCount > 0) {
      figure = rec.At(0);
      if (bFirstMove) w.PolylineTo(1, &figure);
      else w.PenUpTo(1, &figure);
      bFirstMove = false;
      first = 1;
    }
    if (rec.dwFlags & pcl5::kPathBezier) DrawBezierTriples(rec, first);
    else PenDownThrough(rec, first);
    if (rec.dwFlags & pcl5::kPathClose) {
      w.PenDownTo(1, &figure);
      w.PenUpTo(0, nullptr);
    }
    if (rec.bLast || !reader.Next(&rec)) break;
  }
  w.PenUpTo(0, nullptr);
}

INT CPdlPcl5::StrokePathHpgl(CApiObjPath* pPath, WORD wEdgeWedge, WORD wFillWedge) {
  if (!pPath) return 0;
  pPath->PathDataToNonFixed();
  return StrokePathData(pPath->GetPathData(), pPath->GetDataSize(), wEdgeWedge, wFillWedge);
}

INT CPdlPcl5::FillPathHpgl(CApiObjPath* pPath, WORD wEdgeWedge, WORD wFillWedge) {
  if (!pPath) return 0;
  pPath->PathDataToNonFixed();
  return FillPathData(pPath->GetPathData(), pPath->GetDataSize(), wEdgeWedge, wFillWedge);
}

INT CPdlPcl5::StrokePathData(const BYTE* pData, size_t cbData, WORD wEdgeWedge, WORD wFillWedge) {
  PathReader reader(pData, cbData);
  PathRecord rec;
  if (!reader.Next(&rec)) return 0;
  CPcl5Writer& w = m_writer;
  // Ellipses, pies and chords leave their outline in the polygon buffer, so
  // the same one filled just before is edged again; an arc is drawn with
  // the pen and is always drawn.
  const bool bCached = (rec.dwFlags & (pcl5::kPathEllipse | pcl5::kPathPie | pcl5::kPathChord)) != 0 &&
                       !(rec.dwFlags & pcl5::kPathArc);
  if (bCached) {
    if (IsSameAsLastSubpath(pData, cbData)) {
      w.EdgePolygon();
      return 0;
    }
    RememberLastSubpath(pData, cbData);
  }
  // A shape not drawn leaves nothing to edge, now or later.
  if (rec.dwFlags & pcl5::kPathEllipse) {
    if (DrawEllipse(rec)) w.EdgePolygon();
    else m_nLastSubpathCount = 0;
    return 0;
  }
  if (rec.dwFlags & pcl5::kPathPie) {
    if (!DrawPie(rec, wEdgeWedge, wFillWedge) || !(wEdgeWedge || wFillWedge)) m_nLastSubpathCount = 0;
    return 0;
  }
  if (rec.dwFlags & (pcl5::kPathArc | pcl5::kPathChord)) {
    if (!DrawArc(rec)) m_nLastSubpathCount = 0;
    else if (rec.dwFlags & pcl5::kPathChord) w.EdgePolygon();
    return 0;
  }
  WalkStroke(reader, rec);
  return 0;
}

INT CPdlPcl5::FillPathData(const BYTE* pData, size_t cbData, WORD wEdgeWedge, WORD wFillWedge) {
  PathReader reader(pData, cbData);
  PathRecord rec;
  if (!reader.Next(&rec)) return 0;
  // The polygon buffer still holds it: the caller's FP fills it again.
  if (IsSameAsLastSubpath(pData, cbData)) return 1;
  RememberLastSubpath(pData, cbData);
  INT drawn = 1;
  if (rec.dwFlags & pcl5::kPathEllipse) drawn = DrawEllipse(rec);
  else if (rec.dwFlags & pcl5::kPathPie) drawn = DrawPie(rec, wEdgeWedge, wFillWedge) && (wEdgeWedge || wFillWedge);
  // An arc is drawn with the pen: only a chord is in the polygon buffer.
  else if (rec.dwFlags & (pcl5::kPathArc | pcl5::kPathChord))
    drawn = DrawArc(rec) && (rec.dwFlags & pcl5::kPathChord) && !(rec.dwFlags & pcl5::kPathArc);
  else drawn = DefinePolygonHpgl(reader, rec);
  // A shape not drawn is not in the polygon buffer to be filled again.
  if (!drawn) m_nLastSubpathCount = 0;
  return drawn;
}

INT CPdlPcl5::DefinePolygonHpgl(PathReader& reader, const PathRecord& firstRec) {
  CPcl5Writer& w = m_writer;
  PathRecord rec = firstRec;
  bool bFirstMove = true;
  bool bPolygon = false;
  for (;;) {
    DWORD first = 0;
    if ((rec.dwFlags & pcl5::kPathFigureStart) && rec.dwCount > 0) {
      const Point p = rec.At(0);
      if (bFirstMove) {
        w.PolylineTo(1, &p);
        if (!bPolygon) w.SetPolygonMode(0);
        bPolygon = true;
      } else {
        w.PenUpTo(1, &p);
      }
      bFirstMove = false;
      first = 1;
    }
    if (!bPolygon && first < rec.dwCount) {
      // Points before any figure start: the polygon begins where the pen is.
      w.SetPolygonMode(0);
      bPolygon = true;
    }
    if (rec.dwFlags & pcl5::kPathBezier) DrawBezierTriples(rec, first);
    else PenDownThrough(rec, first);
    if ((rec.dwFlags & pcl5::kPathClose) && bPolygon) w.SetPolygonMode(1);
    if (rec.bLast || !reader.Next(&rec)) break;
  }
  if (bPolygon) w.SetPolygonMode(2);
  w.PenUpTo(0, nullptr);
  return bPolygon ? 1 : 0;
}
