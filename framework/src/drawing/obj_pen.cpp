// CObjPen.
#include "framework/drawing/obj_pen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/debug.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/pen_brush_source.h"
#include "framework/print_job_api.h"
#include "platform/errors.h"

namespace {

// truncate(v x factor + 0.5) within 32 unsigned bits.
DWORD ScaleUnsigned(DWORD v, FLOAT f) {
  // Works in double, which holds every DWORD exactly; 3 x 1.5 + 0.5 gives 5. The negated test
  // below also turns NaN into 0.
  const double r = static_cast<double>(v) * f + 0.5;
  if (!(r >= 0)) return 0;
  if (r >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<DWORD>(r);
}

// Drops the fraction, so 2.9 becomes 2; negative values and NaN become 0. The limit rounds to 2 to
// the power of 32 as a float, so whatever passes it fits a DWORD.
DWORD FloatToDash(FLOAT v) {
  if (!(v >= 0)) return 0;
  if (v >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<DWORD>(v);
}

}  // namespace

// Gives null both for a null job and for a job that does not offer brushes, so callers need a
// single check.
CApiPenBrushSource* JobBrushSource(CApiPrintJob* pJob) { return dynamic_cast<CApiPenBrushSource*>(pJob); }

CObjPen::~CObjPen() {
  DeleteHandle();
  FreeIntDashes();
  FreeFloatDashes();
  DropBrush();
}

void CObjPen::DeleteHandle() {
  if (m_hPen) DeleteObject(m_hPen);
  m_hPen = nullptr;
}

// Deletes the brush only if the pen owns it; a borrowed one is just forgotten. Clearing the flag
// keeps a brush set later from being deleted by mistake.
void CObjPen::DropBrush() {
  if (m_dwFlags & kPenBrushOwned) delete m_pBrush;
  m_pBrush = nullptr;
  m_dwFlags &= ~kPenBrushOwned;
}

void CObjPen::FreeIntDashes() {
  if (m_dwFlags & kPenIntDashesOwned) delete[] m_pIntDashes;
  m_pIntDashes = nullptr;
  m_dwFlags &= ~kPenIntDashesOwned;
}

void CObjPen::FreeFloatDashes() {
  if (m_dwFlags & kPenFloatDashesOwned) delete[] m_pFloatDashes;
  m_pFloatDashes = nullptr;
  m_dwFlags &= ~kPenFloatDashesOwned;
}

// Colour, target and style bits stay. The owned flags must still be set when the arrays and brush
// are released, so each helper clears its own.
void CObjPen::Reset() {
  DeleteHandle();
  FreeIntDashes();
  FreeFloatDashes();
  DropBrush();
  m_dwStyleCount = 0;
  m_dwWidth = 0;
  m_dwFlags &= ~(kPenExactComputed | kPenExact | kPenBlack);
  m_logBrush = LOGBRUSH{};
}

bool CObjPen::TargetShowsExactly() const { return TargetShowsColor(m_pTarget, m_color); }

void CObjPen::SetColor(COLORREF color, CApiObjBitmap* pTarget) {
  if (color == m_color && pTarget == m_pTarget) return;
  m_color = color;
  m_pTarget = pTarget;
  // The brush and handle were made for the old colour and target, so both must go before the
  // exactness is worked out again.
  DropBrush();
  DeleteHandle();
  m_dwFlags &= ~kPenExact;
  m_logBrush.lbStyle = BS_SOLID;
  m_logBrush.lbColor = color;
  if (TargetShowsExactly()) m_dwFlags |= kPenExact;
}

// The answer is worked out once and remembered. Without a target, or with a brush set, it is false
// but not remembered, so a later call can still find out.
bool CObjPen::HasExactColor() {
  if (m_dwFlags & kPenExactComputed) return (m_dwFlags & kPenExact) != 0;
  if (!m_pTarget || m_pBrush) return false;
  m_dwFlags |= kPenExactComputed;
  if (TargetShowsExactly()) m_dwFlags |= kPenExact;
  else m_dwFlags &= ~kPenExact;
  return (m_dwFlags & kPenExact) != 0;
}

// A colour the target shows exactly becomes a plain GDI pen; otherwise the pen is drawn with a
// brush, either the one set or one found through the job.
HPEN CObjPen::Create() {
  DeleteHandle();
  const DWORD* dashes = m_dwStyleCount ? GetStyleArray() : nullptr;
  const DWORD dashCount = dashes ? m_dwStyleCount : 0;
  if (!m_pBrush && (m_dwFlags & kPenExact)) {
    if (dashes || (m_dwStyle & PS_GEOMETRIC)) {
      // ExtCreatePen accepts cosmetic pens only with width 1, so a wider dashed pen has to be
      // geometric.
      if (m_dwWidth > 1) m_dwStyle |= PS_GEOMETRIC;
      LOGBRUSH lb{BS_SOLID, m_color, 0};
      m_hPen = ExtCreatePen(m_dwStyle & ~kPenPrivateStyleBits, m_dwWidth, &lb, dashCount, dashes);
    } else {
      // The private style bits mean nothing to GDI and are masked out of each style passed on
      // here.
      m_hPen = CreatePen(static_cast<int>(m_dwStyle & ~kPenPrivateStyleBits), static_cast<int>(m_dwWidth), m_color);
    }
  } else {
    if (!m_pBrush) {
      CApiPenBrushSource* source = JobBrushSource(m_pJob);
      m_pBrush = source ? source->FindBrush(m_color, m_pTarget) : nullptr;
      // The brush stays the property of its source, so the pen must not delete it.
      m_dwFlags &= ~kPenBrushOwned;
    }
    if (!m_pBrush) {
      DebugPrint("CObjPen::Create(): Could not get the pen brush!  Error = %d\n", static_cast<int>(GetLastError()));
      return nullptr;
    }
    // A brush not yet realized is first given the pen's colour, so that it is realized for that
    // colour.
    if (!m_pBrush->IsRealized()) {
      m_pBrush->SetExactColor(false);
      LOGBRUSH* lb = m_pBrush->GetLogBrush();
      lb->lbStyle = BS_SOLID;
      lb->lbColor = m_color;
    }
    m_pBrush->GetHandle();
    // Cosmetic pens take solid colours only, so a pen drawn with a brush must be geometric. The
    // bit stays in the style afterwards.
    m_dwStyle |= PS_GEOMETRIC;
    // A dashed style keeps its dashes: without them GDI makes no pen at all.
    m_hPen = ExtCreatePen(m_dwStyle & ~kPenPrivateStyleBits, m_dwWidth, m_pBrush->GetLogBrush(), dashCount, dashes);
  }
  if (!m_hPen)
    DebugPrint("CObjPen::Create(): Could not create the pen!  Error = %d\n", static_cast<int>(GetLastError()));
  return m_hPen;
}

HPEN CObjPen::GetHandle() {
  // The coloured and black pens share one handle, and kPenBlack tells which it is. Switching
  // between them deletes the other, so a handle from an earlier call must no longer be used.
  if (m_dwFlags & kPenBlack) DeleteHandle();
  if (!m_hPen) Create();
  m_dwFlags &= ~kPenBlack;
  return m_hPen;
}

HPEN CObjPen::GetBlackHandle() {
  if (!(m_dwFlags & kPenBlack)) DeleteHandle();
  if (!m_hPen) {
    const DWORD* dashes = m_dwStyleCount ? GetStyleArray() : nullptr;
    // CreatePen serves only the plain solid case. Any style bit or dash array leads to a geometric
    // pen, and that bit remains for the coloured pen too.
    if (dashes || m_dwStyle) {
      m_dwStyle |= PS_GEOMETRIC;
      LOGBRUSH lb{BS_SOLID, 0, 0};
      m_hPen = ExtCreatePen(m_dwStyle & ~kPenPrivateStyleBits, m_dwWidth, &lb, dashes ? m_dwStyleCount : 0, dashes);
    } else {
      m_hPen = CreatePen(static_cast<int>(m_dwStyle), static_cast<int>(m_dwWidth), 0);
    }
  }
  m_dwFlags |= kPenBlack;
  return m_hPen;
}

void CObjPen::SetWidth(DWORD dwWidth) {
  // Zero is raised to 1 here, whereas SetWidthExact stores it as given.
  const DWORD w = dwWidth == 0 ? 1 : dwWidth;
  if (w == m_dwWidth) return;
  DeleteHandle();
  m_dwWidth = w;
}

void CObjPen::SetWidthExact(DWORD dwWidth) {
  if (dwWidth == m_dwWidth) return;
  DeleteHandle();
  m_dwWidth = dwWidth;
}

// The second argument is ignored.
void CObjPen::SetStyle(DWORD dwStyle, DWORD) {
  if (dwStyle == m_dwStyle) return;
  DeleteHandle();
  m_dwStyle = dwStyle;
}

// Dashes scale together with the width and nothing falls below 1: width 3 with factor 0.1 gives
// 0.8, truncated to 0, then raised to 1. Arrays lent by the caller are changed in place.
void CObjPen::ScaleWidth(FLOAT fFactor) {
  DeleteHandle();
  m_dwWidth = std::max<DWORD>(ScaleUnsigned(m_dwWidth, fFactor), 1);
  for (DWORD i = 0; m_pFloatDashes && i < m_dwStyleCount; ++i)
    m_pFloatDashes[i] = std::max(m_pFloatDashes[i] * fFactor, 1.0f);
  for (DWORD i = 0; m_pIntDashes && i < m_dwStyleCount; ++i)
    m_pIntDashes[i] = std::max<DWORD>(ScaleUnsigned(m_pIntDashes[i], fFactor), 1);
}

// Unlike ScaleWidth this leaves the width alone and keeps dash entries of 0 at 0.
void CObjPen::ScaleStyles(FLOAT fFactor) {
  DeleteHandle();
  for (DWORD i = 0; m_pFloatDashes && i < m_dwStyleCount; ++i)
    if (m_pFloatDashes[i] != 0) m_pFloatDashes[i] = std::max(m_pFloatDashes[i] * fFactor, 1.0f);
  for (DWORD i = 0; m_pIntDashes && i < m_dwStyleCount; ++i)
    if (m_pIntDashes[i] != 0) m_pIntDashes[i] = std::max<DWORD>(ScaleUnsigned(m_pIntDashes[i], fFactor), 1);
}

// Refills the integer dashes from the float ones at each call, so direct changes to them are lost.
// Both arrays share m_dwStyleCount, which is why an existing one is long enough.
DWORD* CObjPen::StylesToInt() {
  if (!m_pFloatDashes || m_dwStyleCount == 0) return nullptr;
  if (!m_pIntDashes) {
    m_pIntDashes = new (std::nothrow) DWORD[m_dwStyleCount];
    if (!m_pIntDashes) return nullptr;
    m_dwFlags |= kPenIntDashesOwned;
  }
  for (DWORD i = 0; i < m_dwStyleCount; ++i) m_pIntDashes[i] = FloatToDash(m_pFloatDashes[i]);
  return m_pIntDashes;
}

FLOAT* CObjPen::StylesToFloat() {
  if (!m_pIntDashes || m_dwStyleCount == 0) return nullptr;
  if (!m_pFloatDashes) {
    m_pFloatDashes = new (std::nothrow) FLOAT[m_dwStyleCount];
    if (!m_pFloatDashes) return nullptr;
    m_dwFlags |= kPenFloatDashesOwned;
  }
  for (DWORD i = 0; i < m_dwStyleCount; ++i) m_pFloatDashes[i] = static_cast<FLOAT>(m_pIntDashes[i]);
  return m_pFloatDashes;
}

// Common to both dash forms. With bCopy false the pen keeps the caller's pointer, which must stay
// valid while in use; otherwise it copies, reusing its own array if the count is unchanged.
template <typename T>
void CObjPen::SetDashes(T*& pArray, DWORD dwOwnedFlag, T* pStyles, DWORD dwCount, bool bCopy) {
  DeleteHandle();
  // The other form is made again from the new dashes when asked for.
  if constexpr (std::is_same_v<T, FLOAT>) FreeIntDashes();
  else FreeFloatDashes();
  const bool owned = (m_dwFlags & dwOwnedFlag) != 0;
  if (!bCopy) {
    if (owned) delete[] pArray;
    pArray = pStyles;
    m_dwFlags &= ~dwOwnedFlag;
  } else if (!(pArray && owned && m_dwStyleCount == dwCount)) {
    // At least one element is allocated, and the old array is released only after this succeeds,
    // so a failure keeps the old dashes of this form and their count.
    T* fresh = new (std::nothrow) T[dwCount ? dwCount : 1];
    if (!fresh) return;
    if (owned) delete[] pArray;
    pArray = fresh;
    m_dwFlags |= dwOwnedFlag;
  }
  if (bCopy && pStyles && dwCount) std::memcpy(pArray, pStyles, dwCount * sizeof(T));
  m_dwStyleCount = dwCount;
}

void CObjPen::SetStylesFloat(FLOAT fScale, FLOAT* pStyles, DWORD dwCount, bool bCopy) {
  // The scaling is done in the caller's array, even when the pen then takes a copy; passing the
  // same array twice scales it twice.
  for (DWORD i = 0; pStyles && i < dwCount; ++i) pStyles[i] *= fScale;
  SetDashes(m_pFloatDashes, kPenFloatDashesOwned, pStyles, dwCount, bCopy);
}

void CObjPen::SetStylesInt(DWORD* pStyles, DWORD dwCount, bool bCopy) {
  SetDashes(m_pIntDashes, kPenIntDashesOwned, pStyles, dwCount, bCopy);
}

void CObjPen::SetPenBrush(CApiObjBrush* pBrush, bool bOwned) {
  if (pBrush == m_pBrush && bOwned == ((m_dwFlags & kPenBrushOwned) != 0)) return;
  // For the same brush only the ownership changes; dropping it here would delete the very brush
  // being set.
  if (pBrush != m_pBrush) DropBrush();
  m_pBrush = pBrush;
  if (bOwned) m_dwFlags |= kPenBrushOwned;
  else m_dwFlags &= ~kPenBrushOwned;
}

CApiObjBrush* CObjPen::FindPenBrush() {
  // An exact colour needs no brush, and without a job there is nowhere to get one.
  if ((m_dwFlags & kPenExact) || !m_pJob) return nullptr;
  CApiPenBrushSource* source = JobBrushSource(m_pJob);
  CApiObjBrush* brush = source ? source->FindBrush(m_color, m_pTarget) : nullptr;
  if (!brush) {
    DebugPrint("CObjPen::Create(): Could not create the brush!  Error = %d\n", static_cast<int>(GetLastError()));
    return nullptr;
  }
  LOGBRUSH* lb = brush->GetLogBrush();
  lb->lbStyle = BS_SOLID;
  lb->lbColor = m_color;
  // Passed as borrowed, because the source keeps the brush.
  SetPenBrush(brush, false);
  return brush;
}
