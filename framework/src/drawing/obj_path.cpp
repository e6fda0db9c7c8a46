// Path object, span table and polygon scan converter.
#include "framework/drawing/obj_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

#include "coordinates.h"
#include "platform/wingdi.h"

namespace {

using zv::drawing::Clamp32;
using zv::drawing::ScaleCoordinate;

// Copying through memcpy lets the value sit at any byte address, so a record buffer lent by a
// caller needs no alignment.
LONG ReadLong(const BYTE* p) {
  LONG v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

void WriteLong(BYTE* p, LONG v) { std::memcpy(p, &v, sizeof(v)); }

DWORD ReadDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// One polygon side that crosses the current line. x is the crossing at the centre of that line and
// dx its change per line; key is the index of the side's first vertex in polygon order, which is
// unique because each vertex starts one side; direction is 1 when y grows along the side and -1
// otherwise.
struct ActiveEdge {
  double x;
  double dx;
  INT key;
  INT direction;
};

}  // namespace

// ---------------------------------------------------------------------------
// Span table.

CSpanTable::CSpanTable(const CSpanTable& other) {
  // Spans are added one by one, so the copy gets blocks of its own and shares no entry with the
  // source. If Init fails, the copy stays without lines.
  if (other.IsEmpty() || !Init(other.m_lFirst, other.m_lLast)) return;
  for (LONG y = m_lFirst; y <= m_lLast; ++y)
    for (const SpanEntry* e = &other.m_pLines[y - other.m_lFirst]; e; e = e->next) AddSpan(y, e->x, e->length);
}

void CSpanTable::RemoveAll() {
  delete[] m_pLines;
  m_pLines = nullptr;
  // First 0 and last -1 form an empty range, so a loop over the lines does nothing. The tail must
  // go too, since it pointed into the array or blocks released here.
  m_lFirst = 0;
  m_lLast = -1;
  m_pTail = nullptr;
  m_blocks.clear();
  m_nBlockUsed = 0;
}

// The old content is gone even when this fails. A reversed range counts as success and leaves the
// table without lines.
bool CSpanTable::Init(LONG lFirst, LONG lLast) {
  RemoveAll();
  if (lLast < lFirst) return true;
  // The line count is taken in 64 bits because the distance between two LONG values can exceed 32
  // bits.
  if (static_cast<int64_t>(lLast) - lFirst + 1 > kMaxSpanLines) return false;
  // The trailing parentheses zero the entries; a length of 0 is how AddSpan and GetLine recognise
  // a line without spans.
  m_pLines = new (std::nothrow) SpanEntry[static_cast<size_t>(lLast - lFirst) + 1]();
  if (!m_pLines) return false;
  m_lFirst = lFirst;
  m_lLast = lLast;
  return true;
}

// Keeps the spans of lines that lie in both the old and new range and drops the others. The new
// array is allocated before anything changes, so a failure leaves the table as it was.
bool CSpanTable::Resize(LONG lFirst, LONG lLast) {
  if (lLast < lFirst || (lFirst == m_lFirst && lLast == m_lLast)) return true;
  if (IsEmpty()) return Init(lFirst, lLast);
  if (static_cast<int64_t>(lLast) - lFirst + 1 > kMaxSpanLines) return false;
  SpanEntry* pNew = new (std::nothrow) SpanEntry[static_cast<size_t>(lLast - lFirst) + 1]();
  if (!pNew) return false;
  for (LONG y = m_lFirst; y <= m_lLast; ++y) {
    SpanEntry& old = m_pLines[y - m_lFirst];
    if (y >= lFirst && y <= lLast) {
      pNew[y - lFirst] = old;  // the chain moves with its first entry
      old.next = nullptr;
    }
  }
  // The chains of the kept lines stay in the blocks; the tail may lie in
  // the old array.
  delete[] m_pLines;
  // Without a tail, the next AddSpan finds the end of its line by walking from the first entry.
  m_pTail = nullptr;
  m_pLines = pNew;
  m_lFirst = lFirst;
  m_lLast = lLast;
  return true;
}

void CSpanTable::AddSpan(LONG lLine, LONG x, LONG lLength) {
  if (lLength < 1 || IsEmpty() || lLine < m_lFirst || lLine > m_lLast) return;
  SpanEntry* e = &m_pLines[lLine - m_lFirst];
  // The first span of a line is stored in the line array itself; only further ones take an entry
  // from a block. Three spans on one line therefore use two block entries.
  if (e->length == 0 && !e->next) {
    e->x = x;
    e->length = lLength;
    m_pTail = e;
    m_lTailLine = lLine;
    return;
  }
  // Spans mostly arrive line by line, so starting from the last added entry saves walking the
  // whole chain again.
  if (m_pTail && m_lTailLine == lLine && !m_pTail->next) e = m_pTail;
  while (e->next) e = e->next;
  constexpr size_t kBlock = 1024;
  // Entries come from fixed blocks that stay where they are when another block is added, so the
  // next pointers already handed out remain valid.
  if (m_blocks.empty() || m_nBlockUsed == kBlock) {
    SpanEntry* block = new (std::nothrow) SpanEntry[kBlock];
    // Out of memory loses just this span; the chain is still properly ended.
    if (!block) return;
    m_blocks.emplace_back(block);
    m_nBlockUsed = 0;
  }
  SpanEntry* added = &m_blocks.back()[m_nBlockUsed++];
  *added = SpanEntry{x, lLength, nullptr};
  e->next = added;
  m_pTail = added;
  m_lTailLine = lLine;
}

SpanEntry* CSpanTable::GetLine(LONG lLine) {
  if (IsEmpty() || lLine < m_lFirst || lLine > m_lLast) return nullptr;
  SpanEntry* e = &m_pLines[lLine - m_lFirst];
  return e->length ? e : nullptr;
}

// ---------------------------------------------------------------------------
// Scan conversion.

void ScanConvertPolygons(INT nPoints, const POINT* pPoints, const INT* pCounts, INT nPolygons, CSpanTable* pTable,
                         DWORD dwFillMode) {
  // A sweep from top to bottom: vertices are sorted by y, the sides crossing the current line are
  // kept in a list sorted by x, and the spans between them go into the table.
  if (nPoints < 1 || !pPoints || !pCounts || !pTable) return;
  std::vector<INT> next(static_cast<size_t>(nPoints)), prev(static_cast<size_t>(nPoints));
  INT start = 0;
  for (INT p = 0; p < nPolygons && start < nPoints; ++p) {
    // A count that runs past the points is cut to what is left, and a count below 1 is skipped
    // without using up any points.
    const INT count = std::min(pCounts[p], nPoints - start);
    if (count < 1) continue;
    for (INT i = 0; i < count; ++i) {
      // The neighbours wrap within one polygon. With three points starting at 5, next holds 6, 7,
      // 5 and prev holds 7, 5, 6.
      next[start + i] = start + (i + 1) % count;
      prev[start + i] = start + (i + count - 1) % count;
    }
    start += count;
  }
  const INT n = start;  // vertices that belong to a polygon
  if (n < 1) return;
  std::vector<INT> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [pPoints](INT a, INT b) { return pPoints[a].y < pPoints[b].y; });
  const LONG yMin = pPoints[order.front()].y;
  const LONG yMax = pPoints[order.back()].y;
  if (static_cast<int64_t>(yMax) - yMin + 1 > kMaxSpanLines) return;
  // A table that already has lines is widened to cover both ranges, so its earlier spans survive
  // and the new ones are added to them.
  if (pTable->IsEmpty()) {
    if (!pTable->Init(yMin, yMax)) return;
  } else if (pTable->First() > yMin || pTable->Last() < yMax) {
    if (!pTable->Resize(std::min(pTable->First(), yMin), std::max(pTable->Last(), yMax))) return;
  }

  std::vector<ActiveEdge> active;
  const auto add = [&](INT a, INT b, LONG y) {
    const POINT& pa = pPoints[a];
    const POINT& pb = pPoints[b];
    const POINT& u = pa.y < pb.y ? pa : pb;
    const POINT& l = pa.y < pb.y ? pb : pa;
    const double dx = (static_cast<double>(l.x) - u.x) / (static_cast<double>(l.y) - u.y);
    active.push_back({dx * (y + 0.5 - u.y) + u.x, dx, a, pa.y < pb.y ? 1 : -1});
  };
  const auto remove = [&](INT key) {
    auto it = std::find_if(active.begin(), active.end(), [key](const ActiveEdge& e) { return e.key == key; });
    if (it != active.end()) active.erase(it);
  };
  // Rounds to the nearest pixel, halves upwards: 2.4 gives 2 and 2.5 gives 3. The clamp comes
  // before the cast, because converting a double outside the integer's range is undefined.
  const auto pixel = [](double x) { return Clamp32(static_cast<int64_t>(std::floor(std::clamp(x + 0.5, -3e9, 3e9)))); };

  size_t taken = 0;
  // The counter is wider than LONG so that the loop still ends when yMax is the largest LONG.
  for (int64_t y64 = yMin; y64 <= yMax; ++y64) {
    const LONG y = static_cast<LONG>(y64);
    while (taken < order.size() && pPoints[order[taken]].y <= y) {
      const INT v = order[taken++];
      const INT p = prev[v];
      const INT w = next[v];
      // The side between p and v carries the key p, the one between v and w the key v, matching
      // what add stored.
      if (pPoints[p].y < y) remove(p);
      else if (pPoints[p].y > y) add(p, v, y);
      if (pPoints[w].y < y) remove(v);
      else if (pPoints[w].y > y) add(v, w, y);
    }
    // The edges keep nearly their order from line to line: insertion sort.
    for (size_t i = 1; i < active.size(); ++i) {
      const ActiveEdge e = active[i];
      size_t j = i;
      for (; j > 0 && active[j - 1].x > e.x; --j) active[j] = active[j - 1];
      active[j] = e;
    }
    if (dwFillMode == kFillAlternate) {
      for (size_t i = 0; i + 1 < active.size(); i += 2) {
        // The left pixel is included and the right one is not: crossings at 2.6 and 5.2 become 3
        // and 5, a span of length 2. Shapes that share a side thus do not overlap.
        const LONG x1 = pixel(active[i].x), x2 = pixel(active[i + 1].x);
        if (x1 < x2) pTable->AddSpan(y, x1, Clamp32(static_cast<int64_t>(x2) - x1));
      }
    } else if (!active.empty()) {
      // A span runs from where the winding number leaves zero to where it returns. Directions 1,
      // 1, -1, -1 give sums 1, 2, 1, 0 and so one span across all four sides.
      LONG s = pixel(active[0].x);
      INT winding = active[0].direction;
      for (size_t k = 1; k < active.size(); ++k) {
        winding += active[k].direction;
        if (winding == 0) {
          const LONG e = pixel(active[k].x);
          if (e > s) pTable->AddSpan(y, s, Clamp32(static_cast<int64_t>(e) - s));
          if (k + 1 < active.size()) s = pixel(active[k + 1].x);
        }
      }
    }
    // Moves each crossing to the centre of the next line.
    for (ActiveEdge& e : active) e.x += e.dx;
  }
}

// ---------------------------------------------------------------------------
// Path object.

CObjPath::~CObjPath() {
  // A capacity of 0 means the data was lent by the caller and must not be freed here.
  if (m_cbCapacity) std::free(m_pData);
  delete m_pSpans;
}

template <class Fn>
void CObjPath::ForEachRecord(Fn fn) {
  // Walks records made of a flags word, a point count and that many pairs of 4-byte coordinates;
  // three points take 8 + 24 = 32 bytes. The walk stops at the first record that does not fit.
  if (!m_pData) return;
  size_t pos = 0;
  while (pos + 8 <= m_cbLength) {
    const DWORD flags = ReadDword(m_pData + pos);
    const DWORD count = ReadDword(m_pData + pos + 4);
    const size_t bytes = static_cast<size_t>(count) * 8;
    // The loop condition ensures at least 8 bytes are left, so this subtraction cannot wrap.
    if (bytes > m_cbLength - pos - 8) return;  // the points run past the data
    if ((flags & kPathArc) && count < 4) return;  // an arc without its eight integers
    fn(flags, count, m_pData + pos + 8);
    if (flags & kPathLast) return;
    pos += 8 + bytes;
  }
}

template <class Fn>
void CObjPath::ForEachPoint(Fn fn) {
  // The callback gets addresses inside the data, which is how the transforms rewrite coordinates
  // in place.
  ForEachRecord([&fn](DWORD, DWORD count, BYTE* points) {
    for (DWORD i = 0; i < count; ++i) fn(points + i * 8, points + i * 8 + 4);
  });
}

CObjPath* CObjPath::Clone() const {
  CObjPath* pClone = new (std::nothrow) CObjPath;
  if (!pClone) return nullptr;
  // The clone gets its own buffer even when this path uses a lent one. Spans are not copied;
  // GetSpans builds them when asked. A path without data gives an empty clone, not null.
  if (m_pData && m_cbLength >= 8) {
    if (!pClone->SetData(m_cbLength, m_dwCurves, m_dwOptions, m_pData, true)) {
      delete pClone;
      return nullptr;
    }
  }
  return pClone;
}

// The spans are a cache of the points and fill mode, so whatever changes either must call this.
void CObjPath::DropSpans() {
  delete m_pSpans;
  m_pSpans = nullptr;
}

void CObjPath::PathDataToNonFixed() {
  if (!m_pData || !(m_dwOptions & kPathFixedPoint)) return;
  DropSpans();
  ForEachPoint([](BYTE* px, BYTE* py) {
    // Fixed-point values have 16 steps per unit; adding 8 before the shift rounds to the nearest
    // unit, so 23 gives 1 and 24 gives 2.
    WriteLong(px, static_cast<LONG>((static_cast<int64_t>(ReadLong(px)) + 8) >> 4));
    WriteLong(py, static_cast<LONG>((static_cast<int64_t>(ReadLong(py)) + 8) >> 4));
  });
  // With the flag cleared, a second call does not divide the points again.
  m_dwOptions &= ~kPathFixedPoint;
}

// Coordinates go to GDI as stored, so fixed-point data has to pass through PathDataToNonFixed
// first.
bool CObjPath::BuildGdiPath(HDC hdc) {
  if (!m_pData) return false;
  BeginPath(hdc);
  std::vector<POINT> points;
  ForEachRecord([&](DWORD flags, DWORD count, BYTE* data) {
    points.resize(count);
    for (DWORD i = 0; i < count; ++i) points[i] = POINT{ReadLong(data + i * 8), ReadLong(data + i * 8 + 4)};
    DWORD first = 0;
    // The first point only sets the current position here, so it is left out of the lines or
    // curves that follow.
    if ((flags & kPathBeginsWithMove) && count > 0) {
      MoveToEx(hdc, points[0].x, points[0].y, nullptr);
      first = 1;
    }
    if (flags & kPathBeziers) {
      PolyBezierTo(hdc, points.data() + first, count - first);
    } else if (flags & kPathArc) {
      // Arc takes two corners of the bounding box, then the points that set the start and end
      // angles. ForEachRecord has already checked that all four exist.
      Arc(hdc, points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y, points[3].x,
          points[3].y);
    } else {
      PolylineTo(hdc, points.data() + first, count - first);
    }
    if (flags & kPathClosed) CloseFigure(hdc);
  });
  EndPath(hdc);
  return true;
}

void CObjPath::Scale(FLOAT fFactor) {
  if (!m_pData) return;
  DropSpans();
  ForEachPoint([fFactor](BYTE* px, BYTE* py) {
    WriteLong(px, ScaleCoordinate(ReadLong(px), fFactor));
    WriteLong(py, ScaleCoordinate(ReadLong(py), fFactor));
  });
}

void CObjPath::Offset(LONG dx, LONG dy) {
  DropSpans();
  // Offsets are given in whole units: in fixed-point data a dx of 3 moves the points by 48.
  const int64_t unit = (m_dwOptions & kPathFixedPoint) ? 16 : 1;
  ForEachPoint([dx, dy, unit](BYTE* px, BYTE* py) {
    WriteLong(px, Clamp32(ReadLong(px) + dx * unit));
    WriteLong(py, Clamp32(ReadLong(py) + dy * unit));
  });
}

// A quarter turn about the origin: kind 2 takes (3,5) to (5,-3), other kinds take it to (-5,3).
// Negating in 64 bits keeps the smallest LONG from overflowing.
void CObjPath::Turn(INT nKind) {
  DropSpans();
  ForEachPoint([nKind](BYTE* px, BYTE* py) {
    const int64_t x = ReadLong(px), y = ReadLong(py);
    WriteLong(px, Clamp32(nKind == 2 ? y : -y));
    WriteLong(py, Clamp32(nKind == 2 ? -x : x));
  });
}

CApiObjPath* CObjPath::SetBandOffset(LONG lOffset) {
  if (lOffset != m_lBandOffset && m_pData) {
    DropSpans();
    // The offset is absolute and only the difference is applied: going from 100 to 250 moves the
    // points by 150, or by 2400 in fixed-point data.
    const int64_t d = (static_cast<int64_t>(lOffset) - m_lBandOffset) * ((m_dwOptions & kPathFixedPoint) ? 16 : 1);
    ForEachPoint([d](BYTE*, BYTE* py) { WriteLong(py, Clamp32(ReadLong(py) + d)); });
  }
  m_lBandOffset = lOffset;
  return this;
}

// With bCopy false the path works directly on the caller's memory: it must outlive its use here,
// and the transforms write into it.
bool CObjPath::SetData(DWORD cbSize, DWORD dwCurves, DWORD dwOptions, const void* pData, bool bCopy) {
  DropSpans();
  if (cbSize < 8) return false;
  // An owned buffer is released when lent data replaces it or when it is too small; otherwise it
  // is reused.
  if (m_cbCapacity && (!bCopy || m_cbCapacity < cbSize)) {
    std::free(m_pData);
    m_pData = nullptr;
    m_cbCapacity = 0;
  }
  if (!bCopy) {
    m_pData = static_cast<BYTE*>(const_cast<void*>(pData));
  } else if (!m_cbCapacity) {
    m_pData = static_cast<BYTE*>(std::malloc(cbSize));
    if (!m_pData) {
      m_cbLength = 0;
      return false;
    }
    m_cbCapacity = cbSize;
  }
  m_cbLength = cbSize;
  m_dwCurves = dwCurves;
  m_dwOptions = dwOptions;
  m_lBandOffset = 0;
  m_pCurrent = nullptr;
  if (bCopy) {
    if (pData) {
      std::memcpy(m_pData, pData, cbSize);
    } else {
      std::memset(m_pData, 0, cbSize);
    }
  }
  return true;
}

// Appends room for one record of cbSize bytes and leaves m_pCurrent at its start for the caller to
// fill. A later call may move the buffer, so earlier pointers into it do not last.
bool CObjPath::ReserveRecord(DWORD cbSize, DWORD dwCurves) {
  DropSpans();
  if (cbSize < 8) return false;
  // Growing by at least 1024 bytes saves an allocation per small record: length 100 plus a record
  // of 40 gives a buffer of 1124.
  const uint64_t grow = std::max<DWORD>(cbSize, 1024);
  const uint64_t newSize = m_cbLength + grow;
  if (newSize > std::numeric_limits<DWORD>::max()) return false;
  if (m_cbLength == 0 || !m_pData) {
    if (m_cbCapacity < newSize) {
      if (m_cbCapacity) std::free(m_pData);
      m_pData = static_cast<BYTE*>(std::malloc(newSize));
      m_cbCapacity = m_pData ? static_cast<DWORD>(newSize) : 0;
      if (!m_pData) return false;
    }
    std::memset(m_pData, 0, m_cbCapacity);
    m_cbLength = 0;
    m_dwOptions = 0;
    m_lBandOffset = 0;
  } else if (m_cbCapacity < uint64_t{m_cbLength} + cbSize) {
    // A new zeroed block leaves the old data intact on failure. Lent data, having capacity 0,
    // always comes through here and is copied into owned memory before anything is appended.
    BYTE* pNew = static_cast<BYTE*>(std::calloc(newSize, 1));
    if (!pNew) return false;
    std::memcpy(pNew, m_pData, m_cbLength);
    if (m_cbCapacity) std::free(m_pData);
    m_pData = pNew;
    m_cbCapacity = static_cast<DWORD>(newSize);
  }
  m_dwCurves += dwCurves;
  m_pCurrent = m_pData + m_cbLength;
  m_cbLength += cbSize;
  return true;
}

SpanEntry* CObjPath::GetSpans(LONG y) {
  // The table is built once and kept until DropSpans. When there is nothing to fill it stays
  // empty, and later calls do not try again.
  if (!m_pSpans) {
    PathDataToNonFixed();
    m_pSpans = new (std::nothrow) CSpanTable;
    if (!m_pSpans) return nullptr;
    std::vector<POINT> points;
    std::vector<INT> counts;
    INT current = 0;
    ForEachRecord([&](DWORD flags, DWORD count, BYTE* data) {
      for (DWORD i = 0; i < count && points.size() < static_cast<size_t>(std::numeric_limits<INT>::max()); ++i) {
        points.push_back(POINT{ReadLong(data + i * 8), ReadLong(data + i * 8 + 4)});
        ++current;
      }
      // Records are joined into one polygon until one closes the figure or ends the path: 2 points
      // followed by a closed record of 3 make a polygon of 5.
      if ((flags & (kPathClosed | kPathLast)) && current > 0) {
        counts.push_back(current);
        current = 0;
      }
    });
    if (current > 0) counts.push_back(current);  // the data ended without a last record
    if (!points.empty() && !counts.empty())
      ScanConvertPolygons(static_cast<INT>(points.size()), points.data(), counts.data(), static_cast<INT>(counts.size()),
                          m_pSpans, m_dwFillMode);
  }
  return m_pSpans->GetLine(y);
}

void CObjPath::SetFillMode(DWORD dwMode) {
  if (dwMode != m_dwFillMode) DropSpans();
  m_dwFillMode = dwMode;
}
