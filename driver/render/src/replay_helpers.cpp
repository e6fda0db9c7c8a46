/*
 * Turns coordinates, rectangles and pattern brushes into the form the page needs during replay.
 * Points and rectangles go through a Mapping worked out once per call, which joins the page
 * transform with the extra factor. The arithmetic ends in one clamp, so extreme coordinates stick
 * at the 32-bit limits instead of wrapping. The quarter turns and the brush copy take their
 * direction from the orientation value. No state is kept between calls.
 */
#include "replay_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/printer_data_api.h"
#include "platform/devmode.h"

namespace zv::replay {

namespace {

// The negated test also catches NaN, which ends at the minimum. Both limits are tested before the
// cast, since converting a double out of range is undefined.
LONG Clamp(double v) {
  if (!(v > -2147483648.0)) return std::numeric_limits<LONG>::min();
  if (v >= 2147483647.0) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(v);
}


struct Mapping {
  bool bScale;
  double f;
  LONG dx, dy;
};

// What the transform does with the extra factor; false when nothing.
bool MappingOf(const PageTransform& t, FLOAT fExtra, Mapping* m) {
  const bool bScaleBit = (t.dwFlags & kPageTransformScale) != 0;
  const bool bOffsetBit = (t.dwFlags & kPageTransformOffset) != 0;
  if (!bScaleBit && !bOffsetBit && fExtra == 1.0f) return false;
  // The offset takes the extra factor but not fScale. With offset 10, fScale 2 and extra 1.5, dx
  // is 15 and f is 3, so x = 4 maps to 12 + 15 = 27.
  m->dx = RoundAway(static_cast<double>(t.lOffsetX) * fExtra);
  m->dy = RoundAway(static_cast<double>(t.lOffsetY) * fExtra);
  m->bScale = bScaleBit || fExtra != 1.0f;
  m->f = bScaleBit ? static_cast<double>(fExtra) * t.fScale : fExtra;
  return true;
}

LONG MapX(LONG v, const Mapping& m) { return m.bScale ? Sum(m.dx, RoundAway(v * m.f)) : Sum(v, m.dx); }
LONG MapY(LONG v, const Mapping& m) { return m.bScale ? Sum(m.dy, RoundAway(v * m.f)) : Sum(v, m.dy); }

void KeepApart(LONG before1, LONG before2, LONG& after1, LONG& after2) {
  if (after1 != after2) return;
  after2 = Sum(after1, before1 < before2 ? 1 : -1);
}

}  // namespace

// 32-bit values are exact in a double, so their sum is too, and only the clamp can change it.
LONG Sum(int64_t a, int64_t b) { return Clamp(static_cast<double>(a) + static_cast<double>(b)); }

// 2.5 gives 3 and -2.5 gives -3.
LONG RoundAway(double v) { return Clamp(v > 0 ? v + 0.5 : v - 0.5); }

LONG RoundUp(LONG v, FLOAT f) {
  // Differs from RoundAway below zero: -3 x 0.5 + 0.5 is -1, where RoundAway(-1.5) gives -2.
  const float r = static_cast<float>(v) * f + 0.5f;
  return Clamp(static_cast<double>(r));
}

void TransformPoints(POINT* pPoints, DWORD dwCount, const PageTransform& t, FLOAT fExtra) {
  Mapping m;
  if (!pPoints || !MappingOf(t, fExtra, &m)) return;
  for (DWORD i = 0; i < dwCount; ++i) {
    pPoints[i].x = MapX(pPoints[i].x, m);
    pPoints[i].y = MapY(pPoints[i].y, m);
  }
}

void TransformRectangles(RECT* pRects, DWORD dwCount, const PageTransform& t, bool bKeepNonEmpty, FLOAT fExtra) {
  Mapping m;
  if (!pRects || !MappingOf(t, fExtra, &m)) return;
  for (DWORD i = 0; i < dwCount; ++i) {
    // The old edges are kept because r is overwritten in place and KeepApart needs their order.
    const RECT before = pRects[i];
    RECT& r = pRects[i];
    r.left = MapX(before.left, m);
    r.right = MapX(before.right, m);
    r.top = MapY(before.top, m);
    r.bottom = MapY(before.bottom, m);
    if (bKeepNonEmpty && m.bScale) {
      KeepApart(before.left, before.right, r.left, r.right);
      KeepApart(before.top, before.bottom, r.top, r.bottom);
    }
  }
}

POINT TurnPoint(POINT p, SHORT sOrientation) {
  // The smallest LONG has no positive counterpart, so it turns into the largest one.
  const auto neg = [](LONG v) { return v == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : -v; };
  if (sOrientation == DMORIENT_LANDSCAPE) return POINT{p.y, neg(p.x)};
  return POINT{neg(p.y), p.x};
}

RECT TurnRect(const RECT& r, SHORT sOrientation) {
  const auto neg = [](LONG v) { return v == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : -v; };
  // The negated edges change places, so left stays below right and top below bottom: (1, 2, 5, 9)
  // becomes (2, -5, 9, -1).
  if (sOrientation == DMORIENT_LANDSCAPE) return RECT{r.top, neg(r.right), r.bottom, neg(r.left)};
  return RECT{neg(r.bottom), r.left, neg(r.top), r.right};
}

SHORT JobOrientation(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pdm = pData ? pData->GetDevModeW() : nullptr;
  return pdm ? pdm->dmOrientation : DMORIENT_PORTRAIT;
}

bool CopyPatternBrushRotated(CApiRender* pRender, SHORT sOrientation, CApiObjBrush* pSource, CApiObjBrush* pNew) {
  if (!pSource || !pNew) return false;
  const BITMAPINFOHEADER* pSrc = pSource->GetPatternDIB();
  if (!pSrc) return false;
  const LONG w = pSrc->biWidth;
  const LONG h = pSrc->biHeight;
  // Width and height are exchanged here. The new pattern has to exist before its colour table and
  // bits are asked for below.
  const BITMAPINFOHEADER* pDst = pNew->CreatePatternDIB(h, w, pSrc->biBitCount, pSrc->biPlanes, 0);
  if (!pDst) return false;
  const void* pSrcTable = pSource->GetPatternColorTable();
  void* pDstTable = pNew->GetPatternColorTable();
  if (pSrcTable && pDstTable) {
    const DWORD n = std::min<DWORD>(pDst->biClrUsed, std::max<DWORD>(pSrc->biClrUsed, 0));
    // Copies no more four-byte entries than both headers declare, and at most 256.
    std::memcpy(pDstTable, pSrcTable, std::min<DWORD>(n, 256) * 4);
  }
  const void* pSrcBits = pSource->GetPatternBits();
  void* pDstBits = pNew->GetPatternBits();
  if (pSrcBits && pDstBits && pRender) {
    // RotateImage90 takes the sizes by pointer, so it gets copies and the source header stays out
    // of its reach.
    INT nWidth = w;
    INT nHeight = h;
    pRender->RotateImage90(static_cast<const BYTE*>(pSrcBits), &nWidth, &nHeight, pSrc->biBitCount,
                           static_cast<BYTE*>(pDstBits), sOrientation);
  }
  const LOGBRUSH* pFrom = pSource->GetLogBrush();
  LOGBRUSH* pTo = pNew->GetLogBrush();
  if (pFrom && pTo) {
    pTo->lbStyle = pFrom->lbStyle;
    pTo->lbColor = pFrom->lbColor;
    // A pattern style's hatch word is the source's pattern: the copy draws
    // its own.
    pTo->lbHatch = pFrom->lbStyle == BS_HATCHED ? pFrom->lbHatch : reinterpret_cast<ULONG_PTR>(pNew->GetPatternDIB());
  }
  pNew->SetForeColor(pSource->GetForeColor());
  pNew->SetBackColor(pSource->GetBackColor());
  pNew->SetTarget(pSource->GetTarget());
  return true;
}

bool CopyPatternBrushRotated(CApiPrintJob* pJob, CApiObjBrush* pSource, CApiObjBrush* pNew) {
  // A null job gives no render module and portrait orientation, so the pattern is made but its
  // bits are not turned.
  return CopyPatternBrushRotated(pJob ? pJob->GetRenderObject() : nullptr, JobOrientation(pJob), pSource, pNew);
}

}  // namespace zv::replay
