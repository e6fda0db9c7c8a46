// World transforms of DCs: the mapping of logical points to device pixels
// and the drawing of shapes, fills and text through a transform that is not
// the identity (the block transfers' side is in gdi_blit.cpp).
#pragma once

#include <vector>

#include "gdi/gdi_internal.h"
#include "gdi/raster.h"

namespace zv::gdi {

// An XFORM in doubles: x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  raster::PointD Map(double x, double y) const { return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
};
Affine AffineOf(const XFORM& xf);
// False when the transform cannot be inverted.
bool Invert(const Affine& a, Affine* out);

bool IsIdentity(const XFORM& xf);
// Whether drawing on the DC goes through a transform other than the identity.
inline bool Transformed(const DcObject& dc) { return !IsIdentity(dc.world); }
// Neither turned nor sheared: rectangles stay rectangles.
inline bool AxisAligned(const XFORM& xf) { return xf.eM12 == 0 && xf.eM21 == 0; }

// The device pixel of a logical point (rounded to the nearest).
POINT DevicePoint(const XFORM& xf, double x, double y);
std::vector<POINT> DevicePoints(const XFORM& xf, const POINT* apt, int cpt);

// While it lives the DC draws without its transform: the callers hand the
// public functions device coordinates.
class DeviceScope {
 public:
  explicit DeviceScope(DcObject& dc) : dc_(dc), saved_(dc.world) { dc.world = XFORM{1, 0, 0, 1, 0, 0}; }
  ~DeviceScope() { dc_.world = saved_; }
  DeviceScope(const DeviceScope&) = delete;
  DeviceScope& operator=(const DeviceScope&) = delete;

 private:
  DcObject& dc_;
  XFORM saved_;
};

// While it lives a geometric pen selected into the DC is replaced by one of
// its width through the transform's scale (a pen of width 0 and cosmetic
// pens stay one pixel wide); the DC's own pen comes back afterwards.
class ScaledPen {
 public:
  ScaledPen(HDC hdc, const DcObject& dc);
  ~ScaledPen();
  ScaledPen(const ScaledPen&) = delete;
  ScaledPen& operator=(const ScaledPen&) = delete;

 private:
  HDC hdc_;
  HPEN made_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The device pixels whose centres lie in the logical rectangle's image
// (left and top edges in, right and bottom out, as an untransformed fill).
raster::Region WorldRectRegion(const DcObject& dc, double left, double top, double right, double bottom);
// Fills the logical rectangle through the transform with the brush by the
// raster operation.
void FillWorldRect(DcObject& dc, double left, double top, double right, double bottom, const BrushDesc& brush,
                   BYTE rop);

// The shapes through the DC's transform (the DC must be Transformed and
// draw into a bitmap): a closed logical polygon filled with the DC's brush
// and outlined with its pen through its turned points; a rectangle, ellipse
// or rounded rectangle of the logical box, drawn as a box for an
// axis-aligned transform and as turned polygons for a turned one: the
// pen's ring of its width inside the box and the brush within it, the
// pixel areas the unturned shape covers, turned.
BOOL WorldPolygon(HDC hdc, DcObject& dc, const std::vector<raster::PointD>& logical);
BOOL WorldRectangle(HDC hdc, DcObject& dc, int left, int top, int right, int bottom);
BOOL WorldRound(HDC hdc, DcObject& dc, int left, int top, int right, int bottom, double rx, double ry, bool ellipse);

// A block transfer through the destination's transform: each device pixel
// whose centre falls in the destination rectangle's image reads the source
// pixel it comes from (nearest, no stretch modes).
BOOL WorldTransfer(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                   int hSrc, DWORD rop);

// Text through the transform: laid out and drawn unturned into a scratch
// bitmap, then put down turned in the text colour (and the background
// colour for an opaque background or ETO_OPAQUE).
BOOL WorldTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR s, UINT c, const INT* lpDx);

}  // namespace zv::gdi
