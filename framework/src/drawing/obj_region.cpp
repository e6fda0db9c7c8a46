// Region object: one rectangle, a rectangle list or a path, made into a GDI
// region on demand, transformed with the page and answered as spans.
#include "framework/drawing/obj_region.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "coordinates.h"
#include "framework/debug.h"

namespace {

using zv::drawing::Clamp32;
using zv::drawing::TruncateClamped;
using zv::drawing::ScaleCoordinate;

// v x factor rounded half away from zero.
LONG ScaleAway(LONG v, FLOAT f) {
  // The half is added away from zero before truncation: 5 x 0.5 gives 3 and -5 x 0.5 gives -3.
  const float p = static_cast<float>(v) * f;
  return TruncateClamped(p > 0 ? p + 0.5f : p - 0.5f);
}

// Scales one side pair so that it never collapses: when both ends meet, the
// end that pointed outwards moves out by one.
void ScaleSides(LONG* a, LONG* b, FLOAT f) {
  // The old values tell which end pointed outwards once both have become equal. If 10 and 12 both
  // scale to 1, the second becomes 2; ends that were equal before stay equal.
  const LONG oldA = *a, oldB = *b;
  *a = ScaleCoordinate(*a, f);
  *b = ScaleCoordinate(*b, f);
  if (*a == *b) {
    if (oldA < oldB) *b = Clamp32(int64_t{*b} + 1);
    else if (oldB < oldA) *a = Clamp32(int64_t{*a} + 1);
  }
}

// The same quarter turn as CObjPath::Turn, with the sides reassigned so that left stays below
// right and top below bottom. Kind 2 turns (1,2,5,8) into (2,-5,8,-1), other kinds into
// (-8,1,-2,5).
void TurnRect(RECT* rc, INT nKind) {
  const int64_t l = rc->left, t = rc->top, r = rc->right, b = rc->bottom;
  if (nKind == 2) {
    *rc = RECT{Clamp32(t), Clamp32(-r), Clamp32(b), Clamp32(-l)};
  } else {
    *rc = RECT{Clamp32(-b), Clamp32(l), Clamp32(-t), Clamp32(r)};
  }
}

}  // namespace

void CObjRegion::Clear() {
  if (m_hRegion) DeleteObject(m_hRegion);
  m_hRegion = nullptr;
  // The flags decide how the data is released, so they must still describe the old data when Clear
  // is called. They are not changed here.
  if (m_dwFlags & kRegionPath) {
    delete static_cast<CObjPath*>(m_pData);
  } else {
    std::free(m_pData);
  }
  m_pData = nullptr;
  m_cbRegionData = 0;
  delete m_pSpans;
  m_pSpans = nullptr;
}

RECT* CObjRegion::Rects(DWORD* pCount) {
  *pCount = 0;
  // Gives the rectangles of either rectangle form; a path has none and yields null with count 0. A
  // list is stored as a region header followed directly by its rectangles.
  if (!m_pData || (m_dwFlags & kRegionPath)) return nullptr;
  if (m_dwFlags & kRegionRectangle) {
    *pCount = 1;
    return static_cast<RECT*>(m_pData);
  }
  auto* header = static_cast<RGNDATAHEADER*>(m_pData);
  *pCount = header->nCount;
  return reinterpret_cast<RECT*>(header + 1);
}

// Applies fn to each rectangle and, for a list, to the bounding box in the header so that the two
// stay in step. As fn is a plain function pointer, its callers hand their values over through
// pArg.
void CObjRegion::ForEachRect(void (*fn)(RECT&, const void*), const void* pArg) {
  DWORD n = 0;
  RECT* rects = Rects(&n);
  for (DWORD i = 0; i < n; ++i) fn(rects[i], pArg);
  if (rects && !(m_dwFlags & kRegionRectangle)) fn(static_cast<RGNDATAHEADER*>(m_pData)->rcBound, pArg);
  // Spans built from the rectangles no longer hold.
  delete m_pSpans;
  m_pSpans = nullptr;
}

HRGN CObjRegion::Create() {
  if (m_hRegion) return m_hRegion;
  if (!m_pData) return nullptr;
  if (m_dwFlags & kRegionPath) {
    auto* pPath = static_cast<CObjPath*>(m_pData);
    // The memory device context serves only to record the path; the region made from it remains
    // valid after the context is deleted.
    if (HDC hdc = CreateCompatibleDC(nullptr)) {
      // BuildGdiPath hands over coordinates unchanged, so fixed-point data must be converted
      // before it.
      pPath->PathDataToNonFixed();
      if (pPath->BuildGdiPath(hdc)) m_hRegion = PathToRegion(hdc);
      DeleteDC(hdc);
    }
  } else if (m_dwFlags & kRegionRectangle) {
    RECT* rc = static_cast<RECT*>(m_pData);
    // Sides above 32767 are cut to that value, and the cut is written back into the stored
    // rectangle.
    for (LONG* v : {&rc->left, &rc->top, &rc->right, &rc->bottom}) *v = std::min<LONG>(*v, 0x7FFF);
    m_hRegion = CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
  } else {
    auto* header = static_cast<RGNDATAHEADER*>(m_pData);
    m_hRegion = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + header->nRgnSize, static_cast<RGNDATA*>(m_pData));
  }
  if (!m_hRegion) DebugPrint("CObjRegion::Create(): Error creating CObjRegion!\n");
  return m_hRegion;
}

HRGN CObjRegion::GetHandle() { return (!m_hRegion && m_pData) ? Create() : m_hRegion; }

INT CObjRegion::GetBounds(RECT* pBounds) {
  if (!m_pData || !pBounds) return 0;
  // A single rectangle is answered from the stored data without creating a GDI region.
  if (m_dwFlags & kRegionRectangle) {
    *pBounds = *static_cast<RECT*>(m_pData);
    return SIMPLEREGION;
  }
  HRGN h = GetHandle();
  return h ? GetRgnBox(h, pBounds) : 0;
}

void CObjRegion::Scale(FLOAT fFactor) {
  // The handle describes the old size; GetHandle makes a new one from the scaled data when next
  // asked.
  DropHandle();
  if (!m_pData) return;
  if (m_dwFlags & kRegionPath) {
    static_cast<CObjPath*>(m_pData)->Scale(fFactor);
  } else if (m_dwFlags & kRegionRectangle) {
    RECT* rc = static_cast<RECT*>(m_pData);
    // Each pair of sides is scaled together so that a thin rectangle does not vanish. In a list,
    // each coordinate is rounded by itself.
    ScaleSides(&rc->left, &rc->right, fFactor);
    ScaleSides(&rc->top, &rc->bottom, fFactor);
  } else {
    ForEachRect(
        [](RECT& rc, const void* p) {
          const FLOAT f = *static_cast<const FLOAT*>(p);
          rc = RECT{ScaleAway(rc.left, f), ScaleAway(rc.top, f), ScaleAway(rc.right, f), ScaleAway(rc.bottom, f)};
        },
        &fFactor);
  }
}

void CObjRegion::Offset(LONG dx, LONG dy) {
  // An existing handle is moved along with the data, which saves making it again.
  if (m_hRegion) OffsetRgn(m_hRegion, dx, dy);
  if (m_dwFlags & kRegionPath) {
    if (m_pData) static_cast<CObjPath*>(m_pData)->Offset(dx, dy);
    return;
  }
  const LONG d[2] = {dx, dy};
  ForEachRect(
      [](RECT& rc, const void* p) {
        const LONG* d = static_cast<const LONG*>(p);
        rc = RECT{Clamp32(int64_t{rc.left} + d[0]), Clamp32(int64_t{rc.top} + d[1]), Clamp32(int64_t{rc.right} + d[0]),
                  Clamp32(int64_t{rc.bottom} + d[1])};
      },
      d);
}

CApiObjRegion* CObjRegion::SetBandOffset(LONG lOffset) {
  if (lOffset == m_lBandOffset) return this;
  // The offset is absolute, so only the difference to the previous one moves the region: from 100
  // to 250 is 150 lines down. The path branch passes the absolute value on, because the path does
  // the same sum itself.
  const LONG d = Clamp32(int64_t{lOffset} - m_lBandOffset);
  if (m_hRegion) OffsetRgn(m_hRegion, 0, d);
  if (m_dwFlags & kRegionPath) {
    if (m_pData) static_cast<CObjPath*>(m_pData)->SetBandOffset(lOffset);
  } else {
    ForEachRect(
        [](RECT& rc, const void* p) {
          const LONG d = *static_cast<const LONG*>(p);
          rc.top = Clamp32(int64_t{rc.top} + d);
          rc.bottom = Clamp32(int64_t{rc.bottom} + d);
        },
        &d);
  }
  m_lBandOffset = lOffset;
  return this;
}

RECT* CObjRegion::GetRectangle() {
  return (m_pData && (m_dwFlags & kRegionRectangle)) ? static_cast<RECT*>(m_pData) : nullptr;
}

// This, GetRectangle and GetPathRegionData each answer for one form of the data and give null for
// the other two.
RGNDATA* CObjRegion::GetRegionData() {
  return (m_pData && !(m_dwFlags & (kRegionRectangle | kRegionPath))) ? static_cast<RGNDATA*>(m_pData) : nullptr;
}

BYTE* CObjRegion::GetPathRegionData() {
  return (m_pData && (m_dwFlags & kRegionPath)) ? static_cast<CObjPath*>(m_pData)->GetPathData() : nullptr;
}

DWORD CObjRegion::GetRectCount() {
  DWORD n = 0;
  Rects(&n);
  return n;
}

void CObjRegion::PathDataToNonFixed() {
  if (CApiObjPath* pPath = GetPath()) pPath->PathDataToNonFixed();
}

bool CObjRegion::BuildGdiPath(HDC hdc) {
  CApiObjPath* pPath = GetPath();
  return pPath && pPath->BuildGdiPath(hdc);
}

CApiObjPath* CObjRegion::GetPath() {
  return (m_pData && (m_dwFlags & kRegionPath)) ? static_cast<CObjPath*>(m_pData) : nullptr;
}

// Without a list, the bounds alone become a single rectangle. The handle is dropped even if the
// call then fails.
bool CObjRegion::SetRects(const RECT* pBounds, DWORD dwCount, const RECT* pRects) {
  DropHandle();
  if (!pBounds) return false;
  if (pRects && dwCount > 0) {
    // The 64-bit sum is checked against DWORD, so the sizes put in the header cannot overflow.
    // Three rectangles take 32 + 48 = 80 bytes.
    const uint64_t bytes = sizeof(RGNDATAHEADER) + uint64_t{dwCount} * sizeof(RECT);
    if (bytes > std::numeric_limits<DWORD>::max()) return false;
    void* block = std::malloc(static_cast<size_t>(bytes));
    if (!block) return false;
    // The new block exists by now, so running out of memory has left the old data in place.
    Clear();
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, dwCount, dwCount * static_cast<DWORD>(sizeof(RECT)),
                         *pBounds};
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(static_cast<BYTE*>(block) + sizeof(header), pRects, static_cast<size_t>(dwCount) * sizeof(RECT));
    m_pData = block;
    m_cbRegionData = static_cast<DWORD>(bytes);
    m_dwFlags &= ~kRegionRectangle;
  } else {
    // Memory that already holds a single rectangle is reused; a list or path is released first.
    if (m_pData && !(m_dwFlags & kRegionRectangle)) Clear();
    if (!m_pData) m_pData = std::malloc(sizeof(RECT));
    if (!m_pData) return false;
    std::memcpy(m_pData, pBounds, sizeof(RECT));
    m_dwFlags |= kRegionRectangle;
    delete m_pSpans;
    m_pSpans = nullptr;
  }
  m_lBandOffset = 0;
  // New data has been neither transformed nor turned. The path flag may go only now, since Clear
  // needed it to release the old data.
  m_dwFlags &= ~(kRegionPath | kRegionTransformed | kRegionTurned);
  return true;
}

bool CObjRegion::SetPath(DWORD cbSize, DWORD dwCurves, DWORD dwOptions, const void* pData) {
  if (cbSize < 8 || !pData) return false;
  Clear();
  auto* pPath = new (std::nothrow) CObjPath;
  if (!pPath) return false;
  m_pData = pPath;
  // Set after Clear, which still needs the old flags. The plain assignment also removes the
  // transformed and turned marks.
  m_dwFlags = kRegionPath;
  return pPath->SetData(cbSize, dwCurves, dwOptions, pData, true);
}

void CObjRegion::ApplyTransform(const RegionTransform* pTransform) {
  // The flag lets the transform take effect once per set of data, so repeated calls do not add up.
  if (!pTransform || (m_dwFlags & kRegionTransformed)) return;
  m_dwFlags |= kRegionTransformed;
  // Scaling comes first, so the offset itself is not scaled: x 10 with scale 2 and offset 5 ends
  // at 25.
  if (pTransform->dwFlags & 0x1) Scale(pTransform->fScale);
  Offset(pTransform->lOffsetX, pTransform->lOffsetY);
}

CApiObjRegion* CObjRegion::DropHandle() {
  if (m_hRegion) DeleteObject(m_hRegion);
  m_hRegion = nullptr;
  return this;
}

void CObjRegion::Turn(INT nKind) {
  // Turned at most once per set of data. A call without data does not use up that turn.
  if (!m_pData || (m_dwFlags & kRegionTurned)) return;
  m_dwFlags |= kRegionTurned;
  DropHandle();
  if (m_dwFlags & kRegionPath) {
    static_cast<CObjPath*>(m_pData)->Turn(nKind);
  } else {
    ForEachRect([](RECT& rc, const void* p) { TurnRect(&rc, *static_cast<const INT*>(p)); }, &nKind);
  }
}

void CObjRegion::BuildSpanTable() {
  auto* header = static_cast<RGNDATAHEADER*>(m_pData);
  delete m_pSpans;
  m_pSpans = new (std::nothrow) CSpanTable;
  if (!m_pSpans) return;
  const RECT bounds = header->rcBound;
  // The bottom of a rectangle is exclusive, so the last line is one above it. If Init fails, the
  // table has no lines and every lookup gives null.
  if (!m_pSpans->Init(bounds.top, Clamp32(int64_t{bounds.bottom} - 1))) return;
  const RECT* rects = reinterpret_cast<const RECT*>(header + 1);
  for (DWORD i = 0; i < header->nCount; ++i) {
    const RECT& rc = rects[i];
    const LONG length = Clamp32(int64_t{rc.right} - rc.left);
    // Each rectangle is cut to the height of the bounds, so no line outside the table is visited.
    for (int64_t y = std::max(rc.top, bounds.top); y < std::min(rc.bottom, bounds.bottom); ++y)
      m_pSpans->AddSpan(static_cast<LONG>(y), rc.left, length);
  }
}

// A path answers from its own table, and a list of more than four rectangles gets one here; fewer
// are tested directly for each call.
SpanEntry* CObjRegion::GetSpans(LONG y) {
  if (m_pSpans) return m_pSpans->GetLine(y);
  if (!m_pData) return nullptr;
  if (m_dwFlags & kRegionPath) return static_cast<CObjPath*>(m_pData)->GetSpans(y);
  DWORD n = 0;
  const RECT* rects = Rects(&n);
  if (n > 4) {
    BuildSpanTable();
    return m_pSpans ? m_pSpans->GetLine(y) : nullptr;
  }
  SpanEntry* last = nullptr;
  DWORD filled = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (rects[i].top > y || y >= rects[i].bottom) continue;
    // These entries belong to the region and are overwritten by the next such call, so the result
    // has to be used before asking for another line.
    SpanEntry& e = m_inlineSpans[filled];
    e = SpanEntry{rects[i].left, Clamp32(int64_t{rects[i].right} - rects[i].left), nullptr};
    if (last) last->next = &e;
    last = &e;
    ++filled;
  }
  return filled ? &m_inlineSpans[0] : nullptr;
}

bool CObjRegion::IsPointIn(LONG x, LONG y) {
  // The right end is exclusive: a span at 10 of length 5 holds 10 to 14. The sum is taken in 64
  // bits so that it cannot overflow near the largest LONG.
  for (SpanEntry* e = GetSpans(y); e; e = e->next)
    if (x >= e->x && int64_t{x} < int64_t{e->x} + e->length) return true;
  return false;
}
