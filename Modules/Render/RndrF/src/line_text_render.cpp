// Lines and path outlines drawn pixel by pixel with a ROP2 mix, and text
// drawn as one-bit glyph images through bit-block transfers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/page_rows.h"
#include "framework/drawing/bitmap_helpers.h"
#include "framework/drawing/obj_path.h"
#include "framework/font_manager_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "rndrf/pixel_reader.h"
#include "rndrf/rndr.h"

namespace {

constexpr DWORD kMixNop = 11;
// Pens at least this wide are stroked with their width.
constexpr DWORD kWidePen = 3;
// Wider pens are stroked this wide, which covers any band.
constexpr DWORD kMaxPenWidth = 65535;
constexpr DWORD kFontGlyphIndexes = 0x10;
constexpr LONG kMaxGlyphSide = 0x10000;
constexpr UINT kGlyphFormatBitmap = 1;
constexpr DWORD kGlyphOutlineError = 0xFFFFFFFF;
constexpr DWORD kMaxGlyphBuffer = 64u << 20;

BYTE Rop2(DWORD mix, BYTE p, BYTE d) {
  switch (mix) {
    case 1: return 0;
    case 2: return static_cast<BYTE>(~(p | d));
    case 3: return static_cast<BYTE>(d & ~p);
    case 4: return static_cast<BYTE>(~p);
    case 5: return static_cast<BYTE>(p & ~d);
    case 6: return static_cast<BYTE>(~d);
    case 7: return static_cast<BYTE>(p ^ d);
    case 8: return static_cast<BYTE>(~(p & d));
    case 9: return static_cast<BYTE>(p & d);
    case 10: return static_cast<BYTE>(~(p ^ d));
    case 11: return d;
    case 12: return static_cast<BYTE>(d | ~p);
    case 14: return static_cast<BYTE>(p | ~d);
    case 15: return static_cast<BYTE>(p | d);
    case 16: return 255;
    default: return p;  // 13, copy pen, also for any other mix
  }
}

// Where a walk along a dashed line stands in its pattern: in a dash or a
// gap (On) and how much of it is left (Remaining). Whole periods of the
// pattern change nothing (an odd pattern repeats with on and off swapped,
// so its period is twice its length). Without dashes the line is on
// throughout and the state stays as it is.
template <typename T>
class DashState {
 public:
  DashState() = default;
  explicit DashState(std::vector<T> dashes) : m_dashes(std::move(dashes)) {
    for (T d : m_dashes) m_period += d;
    if (m_dashes.size() % 2) m_period *= 2;
    if (!m_dashes.empty()) m_remaining = m_dashes[0];
  }

  bool Dashed() const { return !m_dashes.empty(); }
  const std::vector<T>& Dashes() const { return m_dashes; }
  bool On() const { return m_on; }
  T Remaining() const { return m_remaining; }

  // Moves the state on by a length.
  void Skip(T d) {
    if (m_dashes.empty() || d <= 0) return;
    if (m_period > 0 && d > m_period) d = Reduced(d);
    while (d > 0) {
      if (d < m_remaining) {
        m_remaining -= d;
        return;
      }
      d -= m_remaining;
      m_remaining = 0;
      Flip();
    }
  }
  // Uses up part of the current dash or gap (at most what is left of it),
  // flipping once it is used up.
  void Use(T step) {
    m_remaining -= step;
    if (m_remaining <= 0) Flip();
  }
  // Once the dash or gap is used up: on to the next one(s).
  void Flip() {
    for (size_t guard = 0; m_remaining <= 0 && guard <= m_dashes.size(); ++guard) {
      m_on = !m_on;
      m_index = (m_index + 1) % m_dashes.size();
      m_remaining += m_dashes[m_index];
    }
  }

 private:
  T Reduced(T d) const {
    if constexpr (std::is_floating_point_v<T>)
      return std::fmod(d, m_period);
    else
      return d % m_period;
  }

  std::vector<T> m_dashes;
  T m_period = 0;
  T m_remaining = 0;
  size_t m_index = 0;
  bool m_on = true;
};

// The state of one line or path call.
class LineDrawer {
 public:
  // False when the call is refused (no-operation mix, destination not 8 or
  // 24 bits); Ready() tells whether anything can be drawn.
  bool Init(CApiObjBitmap* pDest, CApiObjRegion* pClip, DWORD dwColor, DWORD dwMix, CApiObjPen* pPen) {
    if (dwMix == kMixNop || !pDest) return false;
    m_pHeader = pDest->GetBitmapInfo();
    if (!m_pHeader || (m_pHeader->biBitCount != 8 && m_pHeader->biBitCount != 24) || m_pHeader->biWidth < 1 ||
        m_pHeader->biHeight == 0 || m_pHeader->biHeight == LONG(0x80000000))
      return false;
    // Each plotted row is marked as it is written.
    m_pBits = BitsToMarkAsWritten(pDest);
    if (!m_pBits) {
      pDest->CreateDIB(nullptr);
      m_pBits = BitsToMarkAsWritten(pDest);
    }
    m_pRows = PageRowsOf(pDest);
    m_b24 = m_pHeader->biBitCount == 24;
    m_dwColor = dwColor;
    m_dwMix = dwMix;
    m_box = RECT{0, 0, m_pHeader->biWidth, m_pHeader->biHeight < 0 ? -m_pHeader->biHeight : m_pHeader->biHeight};
    if (pClip && pClip->IsRectangle()) {
      const RECT* r = pClip->GetRectangle();
      if (!r) {
        m_box.right = m_box.left;
      } else {
        m_box = RECT{std::max(m_box.left, r->left), std::max(m_box.top, r->top), std::min(m_box.right, r->right),
                     std::min(m_box.bottom, r->bottom)};
      }
    } else {
      m_pClip = pClip;
    }
    if (pPen) {
      // A geometric pen's entries are device pixels; a cosmetic pen's are
      // steps of eight pixels.
      const LONGLONG unit = (pPen->GetStyle() & PS_TYPE_MASK) == PS_GEOMETRIC ? 1 : 8;
      const DWORD n = pPen->GetStyleCount();
      const DWORD* pStyle = n ? pPen->GetStyleArray() : nullptr;
      std::vector<LONGLONG> dashes;
      for (DWORD i = 0; pStyle && i < n && i < 1024; ++i)
        dashes.push_back(std::max<LONGLONG>(static_cast<LONGLONG>(pStyle[i]) * unit, 1));
      m_dash = DashState<LONGLONG>(std::move(dashes));
    }
    return true;
  }
  bool Ready() const { return m_pBits && m_box.left < m_box.right && m_box.top < m_box.bottom; }

  // One segment; the end point is not plotted.
  void Segment(LONGLONG x0, LONGLONG y0, LONGLONG x1, LONGLONG y1) {
    const LONGLONG dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    if (dx == 0 && dy == 0) return;
    const bool bXMajor = dy < dx;
    const LONGLONG major = bXMajor ? dx : dy, minor = bXMajor ? dy : dx;
    const LONGLONG m0 = bXMajor ? x0 : y0, n0 = bXMajor ? y0 : x0;
    const LONGLONG ms = (bXMajor ? x1 > x0 : y1 > y0) ? 1 : -1, ns = (bXMajor ? y1 > y0 : x1 > x0) ? 1 : -1;
    // Only positions whose major coordinate lies in the box can be plotted;
    // the others only move the dash state on.
    const LONGLONG lo = bXMajor ? m_box.left : m_box.top, hi = bXMajor ? m_box.right : m_box.bottom;
    LONGLONG first = ms > 0 ? lo - m0 : m0 - hi + 1, last = ms > 0 ? hi - m0 : m0 - lo + 1;  // [first, last)
    first = std::clamp<LONGLONG>(first, 0, major);
    last = std::clamp<LONGLONG>(last, first, major);
    m_dash.Skip(first);
    for (LONGLONG n = first; n < last; ++n) {
      m_dash.Skip(1);
      if (!m_dash.On()) continue;
      const LONGLONG m = m0 + ms * n;
      const LONGLONG k = n0 + ns * static_cast<LONGLONG>((static_cast<unsigned __int128>(n) * minor) / major);
      if (bXMajor) {
        Plot(m, k);
        Plot(m, k - 1);
      } else {
        Plot(k, m);
        Plot(k - 1, m);
      }
    }
    m_dash.Skip(major - last);
  }

 public:
  const RECT& Box() const { return m_box; }
  const std::vector<LONGLONG>& Dashes() const { return m_dash.Dashes(); }

  void Plot(LONGLONG x, LONGLONG y) {
    if (x < m_box.left || x >= m_box.right || y < m_box.top || y >= m_box.bottom) return;
    if (m_pClip && !m_pClip->IsPointIn(static_cast<LONG>(x), static_cast<LONG>(y))) return;
    BYTE* pRow = DestRowAddress(m_pHeader, m_pBits, static_cast<LONG>(y), false);
    if (!pRow) return;
    if (m_pRows && y != m_llMarkedRow) {
      m_pRows->MarkRows(static_cast<LONG>(y), static_cast<LONG>(y) + 1);
      m_llMarkedRow = y;
    }
    if (!m_b24) {
      pRow[x] = Rop2(m_dwMix, GreyOf(m_dwColor), pRow[x]);
      return;
    }
    BYTE* pd = pRow + 3 * static_cast<size_t>(x);
    for (int i = 0; i < 3; ++i) pd[i] = Rop2(m_dwMix, static_cast<BYTE>(m_dwColor >> (8 * i)), pd[i]);
  }

 private:
  BITMAPINFOHEADER* m_pHeader = nullptr;
  void* m_pBits = nullptr;
  CApiPageRows* m_pRows = nullptr;
  LONGLONG m_llMarkedRow = -1;
  bool m_b24 = false;
  DWORD m_dwColor = 0;
  DWORD m_dwMix = 13;
  RECT m_box{};
  CApiObjRegion* m_pClip = nullptr;
  DashState<LONGLONG> m_dash;
};

LONG ReadLongAt(const BYTE* p) {
  LONG v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

struct Figure {
  std::vector<std::pair<LONGLONG, LONGLONG>> points;
  bool bClosed = false;
};

// The figures of a path's records, within its data; a figure's segments run
// from each point to the next (and back to the first when it is closed).
std::vector<Figure> PathFigures(CApiObjPath* pPath) {
  std::vector<Figure> figures;
  pPath->PathDataToNonFixed();
  const BYTE* pData = pPath->GetPathData();
  const size_t cb = pPath->GetDataSize();
  if (!pData) return figures;
  LONGLONG cx = 0, cy = 0, sx = 0, sy = 0;
  bool bOpen = false;  // the last figure takes further points
  for (size_t pos = 0; pos + 8 <= cb;) {
    DWORD flags, count;
    std::memcpy(&flags, pData + pos, 4);
    std::memcpy(&count, pData + pos + 4, 4);
    if (static_cast<ULONGLONG>(count) * 8 > cb - pos - 8) break;
    const BYTE* pts = pData + pos + 8;
    for (DWORD i = 0; i < count; ++i) {
      const LONGLONG x = ReadLongAt(pts + 8 * i), y = ReadLongAt(pts + 8 * i + 4);
      if (i == 0 && (flags & kPathBeginsWithMove)) {
        sx = x;
        sy = y;
        figures.emplace_back();
        figures.back().points.emplace_back(x, y);
        bOpen = true;
      } else {
        if (!bOpen) {
          figures.emplace_back();
          figures.back().points.emplace_back(cx, cy);
          bOpen = true;
        }
        figures.back().points.emplace_back(x, y);
      }
      cx = x;
      cy = y;
    }
    if (flags & kPathClosed) {
      if (!bOpen) {
        figures.emplace_back();
        figures.back().points.emplace_back(cx, cy);
      }
      figures.back().bClosed = true;
      bOpen = false;
      cx = sx;
      cy = sy;
    }
    if (flags & kPathLast) break;
    pos += 8 + static_cast<size_t>(count) * 8;
  }
  return figures;
}

// Every segment of a path's records, one pixel step after the other.
void WalkPath(const std::vector<Figure>& figures, LineDrawer& drawer) {
  for (const Figure& f : figures) {
    for (size_t i = 1; i < f.points.size(); ++i)
      drawer.Segment(f.points[i - 1].first, f.points[i - 1].second, f.points[i].first, f.points[i].second);
    if (f.bClosed) drawer.Segment(f.points.back().first, f.points.back().second, f.points[0].first, f.points[0].second);
  }
}

// Strokes figures with a wide pen: each dash is a band of the pen's width
// along its segment, with the pen's end caps on dash and figure ends and its
// joins where a dash runs on round a corner. Covered pixels (pixel centres
// inside the outline) are gathered in a mask first, so that every pixel is
// written once whatever the mix.
class WideStroker {
 public:
  WideStroker(LineDrawer& drawer, DWORD dwStyle, DWORD dwWidth, FLOAT fMiterLimit)
      : m_drawer(drawer), m_dwStyle(dwStyle), m_half(std::min(dwWidth, kMaxPenWidth) / 2.0) {
    m_miter = (fMiterLimit >= 1.0f && fMiterLimit < 1000.0f) ? fMiterLimit : 10.0;
    std::vector<double> dashes;
    for (LONGLONG d : drawer.Dashes()) dashes.push_back(static_cast<double>(d));
    m_dash = DashState<double>(std::move(dashes));
  }

  void Stroke(const std::vector<Figure>& figures) {
    // The mask covers the clip box, cut to the figures' reach.
    const double reach = m_half * std::max(m_miter, 2.0) + 2;
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const Figure& f : figures)
      for (const auto& p : f.points) {
        l = std::min(l, double(p.first));
        t = std::min(t, double(p.second));
        r = std::max(r, double(p.first));
        b = std::max(b, double(p.second));
      }
    const RECT& box = m_drawer.Box();
    m_left = static_cast<LONG>(std::max<double>(box.left, std::floor(l - reach)));
    m_top = static_cast<LONG>(std::max<double>(box.top, std::floor(t - reach)));
    m_right = static_cast<LONG>(std::min<double>(box.right, std::ceil(r + reach)));
    m_bottom = static_cast<LONG>(std::min<double>(box.bottom, std::ceil(b + reach)));
    if (m_left >= m_right || m_top >= m_bottom) return;
    m_mask.assign(static_cast<size_t>(m_right - m_left) * static_cast<size_t>(m_bottom - m_top), 0);
    for (const Figure& f : figures) StrokeFigure(f);
    for (LONG y = m_top; y < m_bottom; ++y)
      for (LONG x = m_left; x < m_right; ++x)
        if (m_mask[static_cast<size_t>(y - m_top) * static_cast<size_t>(m_right - m_left) + (x - m_left)])
          m_drawer.Plot(x, y);
  }

 private:
  struct Pt {
    double x, y;
  };

  void StrokeFigure(const Figure& f) {
    std::vector<Pt> pts;
    for (const auto& p : f.points)
      if (pts.empty() || pts.back().x != double(p.first) || pts.back().y != double(p.second))
        pts.push_back(Pt{double(p.first), double(p.second)});
    if (f.bClosed && pts.size() > 2 && pts.back().x == pts[0].x && pts.back().y == pts[0].y) pts.pop_back();
    if (pts.size() < 2) return;
    const bool bRing = f.bClosed && pts.size() > 2;  // the last point runs back to the first
    const size_t nSeg = bRing ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < nSeg; ++i) {
      const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
      if (i > 0 && (!m_dash.Dashed() || m_dash.On())) Join(pts[i - 1], a, b);
      Segment(a, b, i == 0 && !bRing, i + 1 == nSeg && !bRing);
    }
    if (bRing && (!m_dash.Dashed() || m_dash.On())) Join(pts[nSeg - 1], pts[0], pts[1]);
  }

  // One segment, its dashes and their caps; bOpenStart and bOpenEnd mark the
  // ends of an open figure, which take caps when a dash reaches them.
  void Segment(Pt a, Pt b, bool bOpenStart, bool bOpenEnd) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const Pt u{(b.x - a.x) / len, (b.y - a.y) / len};
    // Only the part of the segment near the mask can show; the dash state
    // passes over the rest.
    double lo = 0, hi = len;
    ClipToMask(a, u, m_half * 1.5 + 2, lo, hi);  // a band with square caps reaches no further
    if (!m_dash.Dashed()) {
      if (lo < hi) Piece(a, u, lo, hi, bOpenStart && lo == 0, bOpenEnd && hi == len);
      return;
    }
    m_dash.Skip(lo);
    double pos = lo;
    while (pos < hi) {
      const double remaining = m_dash.Remaining();
      const double step = std::min(remaining, hi - pos);
      if (m_dash.On() && step > 0) {
        // A dash ending inside the segment takes a cap; one reaching its end
        // runs on round the corner unless the figure ends there.
        Piece(a, u, pos, pos + step, pos > 0 || bOpenStart, pos + remaining < len || bOpenEnd);
      }
      pos += step;
      m_dash.Use(step);
    }
    m_dash.Skip(len - hi);
  }

  // The parameter range [lo, hi) of the line a + t u whose band of the
  // given reach meets the mask.
  void ClipToMask(Pt a, Pt u, double reach, double& lo, double& hi) const {
    const double mins[2] = {m_left - reach, m_top - reach}, maxs[2] = {m_right + reach, m_bottom + reach};
    const double p0[2] = {a.x, a.y}, d[2] = {u.x, u.y};
    for (int k = 0; k < 2; ++k) {
      if (d[k] == 0) {
        if (p0[k] < mins[k] || p0[k] > maxs[k]) hi = lo;
        continue;
      }
      double t0 = (mins[k] - p0[k]) / d[k], t1 = (maxs[k] - p0[k]) / d[k];
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    }
    if (hi < lo) hi = lo;
  }

  // The band from a + t0 u to a + t1 u, with caps as asked.
  void Piece(Pt a, Pt u, double t0, double t1, bool bCapStart, bool bCapEnd) {
    const Pt n{-u.y * m_half, u.x * m_half};
    const DWORD cap = m_dwStyle & PS_ENDCAP_MASK;
    const double ext = cap == PS_ENDCAP_SQUARE ? m_half : 0;
    const double s = t0 - (bCapStart ? ext : 0), e = t1 + (bCapEnd ? ext : 0);
    const Pt p{a.x + u.x * s, a.y + u.y * s}, q{a.x + u.x * e, a.y + u.y * e};
    const Pt quad[4] = {{p.x + n.x, p.y + n.y}, {q.x + n.x, q.y + n.y}, {q.x - n.x, q.y - n.y}, {p.x - n.x, p.y - n.y}};
    FillConvex(quad, 4);
    if (cap != PS_ENDCAP_SQUARE && cap != PS_ENDCAP_FLAT) {
      if (bCapStart) Disc(Pt{a.x + u.x * t0, a.y + u.y * t0});
      if (bCapEnd) Disc(Pt{a.x + u.x * t1, a.y + u.y * t1});
    }
  }

  // The join at v between the segments from p to v and from v to q.
  void Join(Pt p, Pt v, Pt q) {
    const DWORD join = m_dwStyle & PS_JOIN_MASK;
    if (join != PS_JOIN_BEVEL && join != PS_JOIN_MITER) {
      Disc(v);
      return;
    }
    double ux = v.x - p.x, uy = v.y - p.y, wx = q.x - v.x, wy = q.y - v.y;
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    ux /= lu, uy /= lu, wx /= lw, wy /= lw;
    const double cross = ux * wy - uy * wx;
    if (cross == 0) return;  // straight on, or back on itself
    // Outer side: the normals away from the turn.
    const double side = cross > 0 ? -1 : 1;
    const Pt n1{-uy * m_half * side, ux * m_half * side}, n2{-wy * m_half * side, wx * m_half * side};
    const Pt e1{v.x + n1.x, v.y + n1.y}, e2{v.x + n2.x, v.y + n2.y};
    const double cosTheta = ux * wx + uy * wy;  // between the directions
    const double miterRatio = std::sqrt(2.0 / std::max(1e-12, 1.0 + cosTheta));  // miter length / width
    if (join == PS_JOIN_MITER && miterRatio <= m_miter) {
      const double bx = n1.x + n2.x, by = n1.y + n2.y, bl = std::hypot(bx, by);
      const double len = m_half * miterRatio;
      const Pt m{v.x + bx / bl * len, v.y + by / bl * len};
      const Pt poly[4] = {v, e1, m, e2};
      FillConvex(poly, 4);
    } else {
      const Pt tri[3] = {v, e1, e2};
      FillConvex(tri, 3);
    }
  }

  void Disc(Pt c) {
    constexpr int kSides = 32;
    Pt poly[kSides];
    for (int i = 0; i < kSides; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / kSides;
      poly[i] = Pt{c.x + m_half * std::cos(a), c.y + m_half * std::sin(a)};
    }
    FillConvex(poly, kSides);
  }

  // Marks the pixels whose centres lie in a convex polygon (left and top
  // edges in, right and bottom edges out).
  void FillConvex(const Pt* poly, int n) {
    double top = 1e300, bottom = -1e300;
    for (int i = 0; i < n; ++i) {
      top = std::min(top, poly[i].y);
      bottom = std::max(bottom, poly[i].y);
    }
    const double y0 = std::max<double>(m_top, std::ceil(top - 0.5)), y1 = std::min<double>(m_bottom, std::ceil(bottom - 0.5));
    for (LONG y = static_cast<LONG>(y0); y < static_cast<LONG>(y1); ++y) {
      const double yc = y + 0.5;
      double xl = 1e300, xr = -1e300;
      for (int i = 0; i < n; ++i) {
        const Pt a = poly[i], b = poly[(i + 1) % n];
        if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
          const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
          xl = std::min(xl, x);
          xr = std::max(xr, x);
        }
      }
      if (xl > xr) continue;
      const double x0 = std::max<double>(m_left, std::ceil(xl - 0.5)), x1 = std::min<double>(m_right, std::ceil(xr - 0.5));
      BYTE* row = m_mask.data() + static_cast<size_t>(y - m_top) * static_cast<size_t>(m_right - m_left);
      for (LONG x = static_cast<LONG>(x0); x < static_cast<LONG>(x1); ++x) row[x - m_left] = 1;
    }
  }

  LineDrawer& m_drawer;
  DWORD m_dwStyle;
  double m_half;
  double m_miter = 10;
  DashState<double> m_dash;
  LONG m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  std::vector<BYTE> m_mask;
};

}  // namespace

DWORD GlyphRopWord(DWORD dwMix) {
  const DWORD m = dwMix - 1;
  const DWORD b = (m & 0x0A) ^ 0x0A;
  return ((((((m & 0x0F) | b) << 4) | b) & 0xFF) << 16);
}

CGlyphBitmap::CGlyphBitmap(LONG lWidth, LONG lHeight, BYTE* pBits) : m_pBits(pBits) {
  m_header.biSize = sizeof(BITMAPINFOHEADER);
  m_header.biWidth = lWidth;
  m_header.biHeight = -lHeight;
  m_header.biBitCount = 1;
  m_header.biCompression = BI_RGB;
  m_header.biClrUsed = 2;
  m_colors[1] = RGBQUAD{255, 255, 255, 0};
}

bool CRndrF::RenderLineTo(LineToEvent* pEvent) {
  ZV_TRACE_SCOPE("CRndrF::RenderLineTo");
  if (!pEvent) return false;
  DWORD dwColor = 0;
  if (pEvent->pBrush)
    if (const LOGBRUSH* pLog = pEvent->pBrush->GetLogBrush()) dwColor = ColorOfColorRef(pLog->lbColor);
  LineDrawer drawer;
  if (!drawer.Init(pEvent->pTarget, pEvent->pClip, dwColor, pEvent->dwMix, nullptr)) return false;
  if (drawer.Ready()) drawer.Segment(pEvent->ptStart.x, pEvent->ptStart.y, pEvent->ptEnd.x, pEvent->ptEnd.y);
  return true;
}

bool CRndrF::RenderStrokePath(StrokePathEvent* pEvent) {
  ZV_TRACE_SCOPE("CRndrF::RenderStrokePath");
  if (!pEvent || !pEvent->pPath || !pEvent->pPen) return false;
  CApiObjPen* pPen = pEvent->pPen;
  if ((pPen->GetStyle() & PS_STYLE_MASK) == PS_NULL) return false;
  if (pPen->GetColor() == 0xFFFFFF && pPen->GetWidth() == 0) return false;
  if (pEvent->dwForeMix == kMixNop || pEvent->dwBackMix == kMixNop) return false;
  LineDrawer drawer;
  if (!drawer.Init(pEvent->pTarget, pEvent->pClip, ColorOfColorRef(pPen->GetColor()), pEvent->dwForeMix, pPen))
    return false;
  if (!drawer.Ready()) return true;
  const std::vector<Figure> figures = PathFigures(pEvent->pPath);
  if (pPen->GetWidth() >= kWidePen) {
    WideStroker(drawer, pPen->GetStyle(), pPen->GetWidth(), pEvent->fMiterLimit).Stroke(figures);
  } else {
    WalkPath(figures, drawer);
  }
  return true;
}

bool CRndrF::RenderTextOut(TextOutEvent* r) {
  ZV_TRACE_SCOPE("CRndrF::RenderTextOut");
  if (!r || !r->pFont) return false;
  const FontDescription* pInfo = r->pFont->GetFontInfo();
  if (!pInfo || !m_pJob) return false;
  if (pInfo->dwFontId == 0) return TextThroughFontManager(r, pInfo);
  DWORD nChars = 0;
  while (r->pText && nChars < r->dwTextLength && r->pText[nChars]) ++nChars;
  if (nChars == 0 && !(pInfo->dwFlags & kFontGlyphIndexes)) return false;

  FLOAT fScale = 1.0f;
  INT nTurn = 0;
  if (const PageTransform* pTransform = m_pJob->GetPageTransform()) {
    if (pTransform->dwFlags & 1) fScale = pTransform->fScale;
    if (pTransform->dwFlags & 4) {
      CApiPrinterData* pData = m_pJob->GetPrinterData();
      const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
      nTurn = (pDevMode && pDevMode->dmOrientation == 1) ? -1 : 1;
    }
  }
  if (!(fScale > 0.0f) || fScale > 64.0f) return true;  // no sensible glyph size
  const DWORD dwRop = GlyphRopWord(r->dwForeMix);
  for (DWORD k = 0; k < r->dwGlyphCount && r->pPositions; ++k) {
    if (!r->pText || k >= r->dwTextLength) break;
    CApiObjGlyph* pGlyph = m_pJob->FindGlyphObject(pInfo->dwFontId, r->pText[k]);
    const GlyphHeader* pHeader = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
    if (!pHeader || pHeader->dwWidth == 0 || pHeader->dwHeight == 0 || pHeader->dwWidth > kMaxGlyphSide ||
        pHeader->dwHeight > kMaxGlyphSide)
      continue;
    const LONG w = static_cast<LONG>(static_cast<FLOAT>(pHeader->dwWidth) * fScale);
    const LONG h = static_cast<LONG>(static_cast<FLOAT>(pHeader->dwHeight) * fScale);
    if (w <= 0 || h <= 0) continue;
    const BYTE* pSrc = pGlyph->GetGlyphBits(nTurn);
    const ULONGLONG cbSrc = static_cast<ULONGLONG>((pHeader->dwWidth + 7) / 8) * pHeader->dwHeight;
    if (!pSrc || pGlyph->GetBitsSize(nTurn != 0) < cbSrc) continue;
    const size_t stride = ((static_cast<size_t>(w) + 7) / 8 + 3) & ~size_t(3);
    std::unique_ptr<BYTE[]> image(new (std::nothrow) BYTE[stride * static_cast<size_t>(h)]());
    if (!image) continue;  // a glyph whose image cannot be had is skipped
    Scale1bppBitmap(pSrc, 1, pHeader->dwWidth, pHeader->dwHeight, image.get(), 4, static_cast<DWORD>(w),
                    static_cast<DWORD>(h));
    CGlyphBitmap glyph(w, h, image.get());
    BitBltEvent blt{};
    blt.pTarget = r->pTarget;
    blt.pSource = &glyph;
    blt.pBrush = r->pForeBrush;
    blt.pClip = r->pClip;
    auto place = [&](LONG lOrigin, LONG lPosition) {
      const LONGLONG v = static_cast<LONGLONG>(static_cast<FLOAT>(lOrigin) * fScale) + lPosition;
      return static_cast<LONG>(std::clamp<LONGLONG>(v, -0x40000000LL, 0x40000000LL));
    };
    blt.lDstLeft = place(pHeader->lOriginX, r->pPositions[k].x);
    blt.lDstTop = place(pHeader->lOriginY, r->pPositions[k].y);
    blt.lDstWidth = w;
    blt.lDstHeight = h;
    blt.dwForeRop = blt.dwBackRop = dwRop;
    RenderBitBlt(&blt, 0);
  }
  return true;
}

// The bytes one glyph rendered by the font manager may need at the page's
// resolution.
DWORD CRndrF::FontManagerGlyphBufferSize(CApiFontManager* pManager, const FontDescription* pInfo) {
  CApiPrinterData* pData = m_pJob->GetPrinterData();
  const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
  const double dpi = pDevMode ? pDevMode->dmYResolution : 0;
  const double points = pInfo->fPointSize;
  if (!(dpi > 0) || !(points > 0) || points * dpi / 72.0 > 0x10000) return 0;
  const LONGLONG s = static_cast<LONGLONG>(points * dpi / 72.0);
  LONGLONG cw = 2 * s;
  LONG lMaxWidth = -1;
  if (const TEXTMETRICW* pMetrics = pManager->GetTextMetricW()) lMaxWidth = pMetrics->tmMaxCharWidth;
  else if (const TEXTMETRICA* pMetricsA = pManager->GetTextMetricA()) lMaxWidth = pMetricsA->tmMaxCharWidth;
  if (lMaxWidth >= 0) cw = std::min<LONGLONG>(static_cast<LONGLONG>(dpi * lMaxWidth / 72.0), 3 * s);
  if (cw < 0) cw = 0;
  LONGLONG size = ((cw + 7) >> 3) * s * 2;
  if (pManager->IsRotatedOverstrikeBold()) size *= 5;
  else if (pManager->IsOverstrikeBold() || pInfo->lEscapement != 0) size *= 3;
  if (size == 0) return 0;
  size += 100;
  return size > kMaxGlyphBuffer ? 0 : static_cast<DWORD>(size);
}

bool CRndrF::TextThroughFontManager(TextOutEvent* r, const FontDescription* pInfo) {
  if (!r->pText || r->dwTextLength == 0) return false;
  std::vector<WCHAR> text;
  try {
    text.assign(r->pText, r->pText + r->dwTextLength);
    text.push_back(0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (text[0] == 0) return false;
  CApiFontManager* pManager = r->pFont->GetFontManager();
  if (!pManager) return true;
  const bool bGlyphIndexes = (pInfo->dwFlags & kFontGlyphIndexes) != 0;
  const UINT uCodePage = GetACP();
  const bool bSkipSpace = uCodePage == 949 && m_pJob->GetPlatform() != 3 && !bGlyphIndexes;
  const bool bSkipWideSpace = uCodePage == 932 && !bGlyphIndexes;
  const DWORD dwRop = 0x00E20000;
  for (DWORD k = 0; k < r->dwTextLength && k < r->dwGlyphCount && r->pPositions; ++k) {
    const WCHAR c = text[k];
    if ((bSkipSpace && c == 0x20) || (bSkipWideSpace && c == 0x3000)) continue;
    const DWORD cbBuffer = FontManagerGlyphBufferSize(pManager, pInfo);
    if (cbBuffer == 0) continue;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbBuffer]());
    if (!buffer) continue;  // a glyph whose buffer cannot be had is skipped
    GLYPHMETRICS metrics{};
    const DWORD cbGlyph =
        pManager->GetGlyphOutline(static_cast<WORD>(c), buffer.get(), cbBuffer, &metrics, kGlyphFormatBitmap);
    if (cbGlyph == 0 || cbGlyph == kGlyphOutlineError || cbGlyph > cbBuffer) continue;
    const LONG w = static_cast<LONG>(metrics.gmBlackBoxX), h = static_cast<LONG>(metrics.gmBlackBoxY);
    if (w <= 0 || h <= 0 || w > kMaxGlyphSide || h > kMaxGlyphSide) continue;
    std::unique_ptr<CApiObjBitmap> glyph(m_pJob->CreateBitmapObject(0));
    if (!glyph) continue;
    glyph->ResetFormat(w, -h, 1, 1);
    if (BITMAPINFOHEADER* pHeader = glyph->GetBitmapInfo()) {
      pHeader->biCompression = BI_RGB;
      pHeader->biClrUsed = 2;
    }
    if (RGBQUAD* pColors = glyph->GetColorTable()) {
      pColors[0] = RGBQUAD{0, 0, 0, 0};
      pColors[1] = RGBQUAD{255, 255, 255, 0};
    }
    if (!glyph->CreateDIB(nullptr) || !glyph->GetBits()) continue;
    const ULONGLONG cbImage = static_cast<ULONGLONG>(glyph->GetStride()) * static_cast<ULONGLONG>(h);
    std::memcpy(glyph->GetBits(), buffer.get(), static_cast<size_t>(std::min<ULONGLONG>(cbImage, cbGlyph)));
    BitBltEvent blt{};
    blt.pTarget = r->pTarget;
    blt.pSource = glyph.get();
    blt.pBrush = r->pForeBrush;
    blt.pClip = r->pClip;
    // Positions are kept whole: a page wider or taller than 32767 dots
    // keeps its glyphs where they belong.
    auto place = [](LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, -0x40000000LL, 0x40000000LL)); };
    blt.lDstLeft = place(static_cast<LONGLONG>(r->pPositions[k].x) + metrics.gmptGlyphOrigin.x);
    blt.lDstTop = place(static_cast<LONGLONG>(r->pPositions[k].y) - metrics.gmptGlyphOrigin.y);
    blt.lDstWidth = w;
    blt.lDstHeight = h;
    blt.dwForeRop = blt.dwBackRop = dwRop;
    RenderBitBlt(&blt, 0);
  }
  return true;
}
