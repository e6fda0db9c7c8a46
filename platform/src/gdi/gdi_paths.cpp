// Positions, paths and regions of GDI.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gdi/gdi_internal.h"
#include "gdi/gdi_transform.h"
#include "platform/errors.h"

using zv::gdi::DcObject;
using zv::gdi::Get;
using zv::gdi::RegionObject;
using zv::raster::PointD;
using PathState = zv::gdi::DcObject::PathState;

namespace {

// Flattened curves keep within this distance of the curve before their
// points are rounded to whole units (rounding adds at most 0.71).
constexpr double kFlatness = 0.25;

// Every handle lookup here goes through this: on null the last error is already set, so callers
// return just their own failure value. The shared pointer keeps the DC object alive for the length
// of the call.
std::shared_ptr<DcObject> TheDc(HDC hdc) {
  auto dc = Get<DcObject>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

PointD ToD(const POINT& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

bool InPath(const DcObject& dc) { return dc.pathState == PathState::kOpen; }

// In a path, starts a figure at the current position unless one is open.
void EnsureFigure(DcObject& dc) {
  // CloseFigure clears figureOpen but leaves the position alone, so a line drawn after it starts a
  // new figure at the last point given, not at the closed figure's start. Lines to (10,0) and
  // (10,10), a close, then a line to (20,20) give a second figure starting at (10,10).
  if (dc.figureOpen) return;
  dc.pathPoints.push_back(ToD(dc.position));
  dc.pathTypes.push_back(PT_MOVETO);
  dc.figureOpen = true;
}

// The shared end of the line and curve calls. Points are recorded only while a path is open; the
// current position moves to the last point either way. pathPoints and pathTypes must grow
// together, since readers use one index for both.
void AddPoints(DcObject& dc, const POINT* apt, DWORD cpt, BYTE type) {
  if (InPath(dc)) {
    EnsureFigure(dc);
    if (type == PT_BEZIERTO && cpt) dc.pathFlat = false;
    for (DWORD i = 0; i < cpt; ++i) {
      dc.pathPoints.push_back(ToD(apt[i]));
      dc.pathTypes.push_back(type);
    }
  }
  // With a count of zero apt may be null, and the position stays.
  if (cpt) dc.position = apt[cpt - 1];
}

// Rounds to the nearest LONG and clamps what doesn't fit: 7.4 gives 7 and 1e12 gives 2147483647.
// The range test must come before the cast, because converting a double outside LONG's range is
// undefined.
LONG Round32(double v) {
  // Flattened paths hold whole values: those need no rounding.
  if (v > -2147483648.0 && v < 2147483647.0) {
    const LONG whole = static_cast<LONG>(v);
    if (static_cast<double>(whole) == v) return whole;
  }
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(v);
  if (r <= std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  if (r >= std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(r);
}

// Drops the figures and sets the state in one step, so that no flag outlives the points it
// describes. An empty path counts as flat; the current position is kept.
void ClearPath(DcObject& dc, PathState state) {
  dc.pathState = state;
  dc.pathPoints.clear();
  dc.pathTypes.clear();
  dc.figureOpen = false;
  dc.pathFlat = true;
}

// Curves become lines and every point a whole unit; a path already flat
// stays as it is.
void FlattenCurves(DcObject& dc) {
  if (dc.pathFlat) return;
  zv::gdi::FlattenFigures(&dc.pathPoints, &dc.pathTypes);
  dc.pathFlat = true;
}

// The region is moved into a new object that Publish takes over; the caller gets just the handle.
HRGN NewRegion(zv::raster::Region region) {
  auto object = std::make_unique<RegionObject>();
  object->region = std::move(region);
  return static_cast<HRGN>(zv::gdi::Publish(std::move(object)));
}

std::shared_ptr<RegionObject> TheRegion(HRGN hrgn) {
  auto region = Get<RegionObject>(hrgn);
  if (!region) SetLastError(ERROR_INVALID_HANDLE);
  return region;
}

}  // namespace

// Rewrites both vectors so that only moves and lines with whole coordinates remain. They must have
// the same length on entry and still match on return. A path with curves is built into new
// vectors, which replace the old ones at the end.
void zv::gdi::FlattenFigures(std::vector<PointD>* pPoints, std::vector<BYTE>* pTypes) {
  std::vector<PointD>& in = *pPoints;
  const std::vector<BYTE>& inTypes = *pTypes;
  const auto whole = [](PointD& p) { p = {static_cast<double>(Round32(p.x)), static_cast<double>(Round32(p.y))}; };
  // A path of lines only keeps its points and types; they are made whole in place.
  if (std::none_of(inTypes.begin(), inTypes.end(), [](BYTE t) { return (t & ~PT_CLOSEFIGURE) == PT_BEZIERTO; })) {
    for (PointD& p : in) whole(p);
    return;
  }
  std::vector<PointD> points;
  std::vector<BYTE> types;
  // Curves give a few lines each.
  points.reserve(in.size() * 2);
  types.reserve(in.size() * 2);
  for (size_t i = 0; i < in.size(); ++i) {
    const BYTE kind = inTypes[i] & ~PT_CLOSEFIGURE;
    // A curve takes three entries, two control points and its end, and starts at the last point
    // put out. Bezier entries without a start or without all three points fall through and become
    // plain points below.
    if (kind == PT_BEZIERTO && i + 2 < in.size() && !points.empty()) {
      // The curve's lines go straight after the points so far.
      const size_t from = points.size();
      zv::raster::FlattenBezier(points.back(), in[i], in[i + 1], in[i + 2], kFlatness, &points);
      types.resize(points.size(), PT_LINETO);
      // The close flag sits on the curve's end point and has to move to the last line made from
      // it. If the curve added no points, types.back() belongs to an earlier point and must not be
      // marked.
      if (points.size() > from) types.back() |= inTypes[i + 2] & PT_CLOSEFIGURE;
      // Together with the loop's own step this passes the curve's three entries.
      i += 2;
      continue;
    }
    points.push_back(in[i]);
    types.push_back(kind == PT_BEZIERTO ? static_cast<BYTE>(PT_LINETO | (inTypes[i] & PT_CLOSEFIGURE)) : inTypes[i]);
  }
  // Rounding waits until all curves are flattened, so each curve starts from the exact end of the
  // one before, not from a rounded point.
  for (PointD& p : points) whole(p);
  *pPoints = std::move(points);
  *pTypes = std::move(types);
}

// ---------------------------------------------------------------------------
// Positions and figures.

BOOL MoveToEx(HDC hdc, int x, int y, POINT* lppt) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  // The old position is handed out before it is overwritten.
  if (lppt) *lppt = dc->position;
  dc->position = POINT{x, y};
  if (InPath(*dc)) {
    // A move after a move replaces it.
    if (dc->figureOpen && dc->pathTypes.back() == PT_MOVETO) {
      // Without this, repeated moves would leave figures of a single point in the path.
      dc->pathPoints.back() = ToD(dc->position);
    } else {
      dc->pathPoints.push_back(ToD(dc->position));
      dc->pathTypes.push_back(PT_MOVETO);
    }
    // The move just recorded is the figure's start, so EnsureFigure must not add another before
    // the next line.
    dc->figureOpen = true;
  }
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* lppt) {
  auto dc = TheDc(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->position;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  if (auto dc = TheDc(hdc); dc && dc->printer && dc->pathState != DcObject::PathState::kOpen)
    return zv::engine::PrinterLineTo(*dc, x, y);
  // A line is a polyline of one point, so recording in a path and drawing into a bitmap are both
  // left to PolylineTo.
  const POINT pt{x, y};
  return PolylineTo(hdc, &pt, 1);
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  if (!apt && cpt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!InPath(*dc) && cpt && !dc->printer && dc->bitmap && dc->bitmap->bits) {
    // Outside a path the lines are drawn with the selected pen from the
    // current position, which moves to the last point.
    std::vector<POINT> points;
    // The sum is made in size_t, since a DWORD count at its maximum would wrap to 0.
    points.reserve(static_cast<size_t>(cpt) + 1);
    // The old position goes in before it is changed below. It also makes a single point enough:
    // Polyline refuses fewer than two.
    points.push_back(dc->position);
    points.insert(points.end(), apt, apt + cpt);
    dc->position = apt[cpt - 1];
    if (points.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return FALSE;
    return Polyline(hdc, points.data(), static_cast<int>(points.size()));
  }
  AddPoints(*dc, apt, cpt, PT_LINETO);
  return TRUE;
}

BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  // Each curve needs three points after its start: 6 points are two curves, 4 are refused before
  // anything is recorded.
  if ((!apt && cpt) || cpt % 3 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  AddPoints(*dc, apt, cpt, PT_BEZIERTO);
  return TRUE;
}

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  if (!InPath(*dc)) return TRUE;
  std::vector<PointD> points;
  zv::raster::FlattenArc(x1, y1, x2, y2, x3, y3, x4, y4, kFlatness, &points);
  // The arc is a figure of its own; the current position stays.
  dc->pathPoints.push_back(points.front());
  dc->pathTypes.push_back(PT_MOVETO);
  for (size_t i = 1; i < points.size(); ++i) {
    dc->pathPoints.push_back(points[i]);
    dc->pathTypes.push_back(PT_LINETO);
  }
  // The figure stays open: a following LineTo continues from the arc's last point, and CloseFigure
  // joins that point to the arc's start.
  dc->figureOpen = true;
  dc->pathFlat = false;  // the arc's points lie between whole units
  return TRUE;
}

// ---------------------------------------------------------------------------
// Paths.

BOOL BeginPath(HDC hdc) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  // Any earlier path, open or closed, is discarded here.
  ClearPath(*dc, PathState::kOpen);
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  if (!InPath(*dc) || !dc->figureOpen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only a flag is set; no closing point is added, and stroking adds the closing segment itself.
  // back() is valid because figureOpen is set only after a point has been recorded.
  dc->pathTypes.back() |= PT_CLOSEFIGURE;
  dc->figureOpen = false;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  if (!InPath(*dc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Flattening comes before the state changes, so readers of a closed path find lines with whole
  // coordinates.
  FlattenCurves(*dc);
  dc->pathState = PathState::kClosed;
  dc->figureOpen = false;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  // Works in every state; a closed path not yet used is dropped too.
  ClearPath(*dc, PathState::kNone);
  return TRUE;
}

int GetPath(HDC hdc, POINT* apt, BYTE* aj, int cpt) {
  auto dc = TheDc(hdc);
  if (!dc) return -1;
  if (dc->pathState != PathState::kClosed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const int n = static_cast<int>(dc->pathPoints.size());
  // A count of zero asks for the size, so this comes before the buffer checks and both pointers
  // may be null. The path is only read and stays available, unlike in PathToRegion.
  if (cpt == 0) return n;
  if (cpt < n || !apt || !aj) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  const PointD* points = dc->pathPoints.data();
  if (dc->pathFlat) {
    // Whole values within range: taken as they are.
    for (int i = 0; i < n; ++i) apt[i] = POINT{static_cast<LONG>(points[i].x), static_cast<LONG>(points[i].y)};
  } else {
    // Points not yet flattened may be fractional or out of range, so each is rounded and clamped.
    for (int i = 0; i < n; ++i) apt[i] = POINT{Round32(points[i].x), Round32(points[i].y)};
  }
  if (n > 0) std::memcpy(aj, dc->pathTypes.data(), static_cast<size_t>(n));
  return n;
}

BOOL FlattenPath(HDC hdc) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  if (dc->pathState != PathState::kClosed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FlattenCurves(*dc);
  return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* lppt) {
  auto dc = TheDc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->brushOrg;
  dc->brushOrg = POINT{x, y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, POINT* lppt) {
  auto dc = TheDc(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->brushOrg;
  return TRUE;
}

int SetGraphicsMode(HDC hdc, int mode) {
  auto dc = TheDc(hdc);
  if (!dc) return 0;
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Zero means failure and can't be mistaken for an old mode, as neither graphics mode has that
    // value.
    return 0;
  }
  // The compatible mode comes back only after the transform was reset.
  if (mode == GM_COMPATIBLE && zv::gdi::Transformed(*dc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int old = dc->graphicsMode;
  dc->graphicsMode = mode;
  return old;
}

int GetGraphicsMode(HDC hdc) {
  auto dc = TheDc(hdc);
  return dc ? dc->graphicsMode : 0;
}

HRGN PathToRegion(HDC hdc) {
  auto dc = TheDc(hdc);
  if (!dc) return nullptr;
  if (dc->pathState != PathState::kClosed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Each move starts a new polygon. The polygons are copies, so the DC's path can be cleared once
  // they are scanned.
  std::vector<std::vector<PointD>> polygons;
  for (size_t i = 0; i < dc->pathPoints.size(); ++i) {
    if (dc->pathTypes[i] == PT_MOVETO || polygons.empty()) polygons.emplace_back();
    polygons.back().push_back(dc->pathPoints[i]);
  }
  zv::raster::Region region;
  // The fill mode counts where figures overlap: of two nested squares drawn in the same direction,
  // winding fills the inner one and alternate leaves a hole.
  const bool ok = zv::raster::ScanPolygons(polygons, dc->fillMode == WINDING ? zv::raster::kWinding : zv::raster::kAlternate,
                                           &region);
  // The path is used up even if the scan failed; a call refused above for lack of a closed path
  // changes nothing.
  ClearPath(*dc, PathState::kNone);
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return NewRegion(std::move(region));
}

int SetPolyFillMode(HDC hdc, int mode) {
  auto dc = TheDc(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  const int old = dc->fillMode;
  dc->fillMode = mode;
  return old;
}

int GetPolyFillMode(HDC hdc) {
  auto dc = TheDc(hdc);
  return dc ? dc->fillMode : 0;
}

// ---------------------------------------------------------------------------
// Regions.

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  // Corners may come in any order: (10, 10, 0, 0) makes the same region as (0, 0, 10, 10).
  const RECTL rc{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return NewRegion(zv::raster::Region::FromRect(rc));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
  if (!lprect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) {
  const bool identity = !lpx || (lpx->eM11 == 1 && lpx->eM12 == 0 && lpx->eM21 == 0 && lpx->eM22 == 1 &&
                                 lpx->eDx == 0 && lpx->eDy == 0);
  // The size test stands before the first read of the header, and the order of these conditions
  // matters. The rectangle count is multiplied in 64 bits: 0x10000000 rectangles of 16 bytes would
  // wrap to 0 in 32 bits and pass as fitting.
  if (!lpData || !identity || nCount < sizeof(RGNDATAHEADER) || lpData->rdh.dwSize != sizeof(RGNDATAHEADER) ||
      lpData->rdh.iType != RDH_RECTANGLES ||
      sizeof(RGNDATAHEADER) + uint64_t{lpData->rdh.nCount} * sizeof(RECT) > nCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The count is already known to fit in the caller's data, which bounds this allocation.
  std::vector<RECTL> rects(lpData->rdh.nCount);
  if (!rects.empty()) std::memcpy(rects.data(), lpData->Buffer, rects.size() * sizeof(RECT));
  // Reversed rectangles count with their corners put in order.
  for (RECTL& rc : rects) {
    if (rc.left > rc.right) std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);
  }
  return NewRegion(zv::raster::Region::FromRects(rects.data(), rects.size()));
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  auto region = TheRegion(hrgn);
  if (!region) return 0;
  const std::vector<RECTL>& rects = region->region.Rects();
  // Header plus rectangles: three rectangles need 32 + 3 * 16 = 80 bytes. The sum is 64 bits wide
  // so that a size too large for the DWORD result is noticed.
  const uint64_t need = sizeof(RGNDATAHEADER) + uint64_t{rects.size()} * sizeof(RECT);
  if (need > std::numeric_limits<DWORD>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // A null buffer asks for the size, whatever nCount says.
  if (!lpRgnData) return static_cast<DWORD>(need);
  if (nCount < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Size, type and count are filled in the form ExtCreateRegion checks for, so the data can be
  // passed back to it.
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                       static_cast<DWORD>(rects.size() * sizeof(RECT)), region->region.Bounds()};
  std::memcpy(&lpRgnData->rdh, &header, sizeof(header));
  if (!rects.empty()) std::memcpy(lpRgnData->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return static_cast<DWORD>(need);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
  auto region = TheRegion(hrgn);
  if (!region || !lprc) return ERROR;
  *lprc = region->region.Bounds();
  return region->region.Kind();
}

int OffsetRgn(HRGN hrgn, int x, int y) {
  auto region = TheRegion(hrgn);
  if (!region) return ERROR;
  // The object behind the handle is moved in place; no new region is made.
  if (!region->region.Offset(x, y)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  return region->region.Kind();
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  // Both handles are looked up before either is tested. FALSE stands for a bad handle as well as
  // for different regions; only the bad handle sets the last error.
  auto a = TheRegion(hrgn1);
  auto b = TheRegion(hrgn2);
  if (!a || !b) return FALSE;
  return a->region == b->region ? TRUE : FALSE;
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
  auto region = TheRegion(hrgn);
  // A bad handle gives the same FALSE as a point outside, but TheRegion has then set the last
  // error.
  return region && region->region.Contains(x, y) ? TRUE : FALSE;
}
