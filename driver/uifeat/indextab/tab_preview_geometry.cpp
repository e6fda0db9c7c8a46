// The geometry of the index-tab previews.
#include "indextab/tab_preview_geometry.h"

#include <algorithm>
#include <cmath>

namespace zv::indextab {

namespace {

// No preview length reaches this many pixels.
constexpr float kPixelBound = 10000.0f;

// The long side of the paper in millimetres: 279.4 for Letter when sBase is 1, otherwise 297 for
// A4.
float EdgeLength(const TabSettings& s) { return static_cast<SHORT>(s.sBase) == 1 ? 279.4f : 297.0f; }

// The bound also shuts out huge finite values, so sums and products of accepted lengths stay
// finite.
bool Finite(float f) { return std::isfinite(f) && std::fabs(f) < 100000.0f; }

// No tab is deeper or longer than this (mm): a larger stored value gives the
// empty picture, so that the pixel bound never shapes a picture.
constexpr float kLongestTab = 1000.0f;

// The length of a type-1 tab (single precision), or NaN.
float CustomLength(float L, float top, float gap, float bottom, INT n) {
  const float fn = static_cast<float>(n);
  // n tabs and n - 1 gaps share the edge between the margins: 297 mm, margins of 10 each, a gap of
  // 5 and 4 tabs give (277 - 15) / 4 = 65.5. The form for a negative gap, where tabs overlap, is
  // the same sum rearranged: a gap of -5 gives 73. Callers make sure that n is at least 1.
  if (gap >= 0) return (L - top - bottom - gap * (fn - 1)) / fn;
  return (L - top - bottom) / fn - gap + gap / fn;
}

}  // namespace

INT MmToPixels(float fMm, INT nDpi) {
  const float factor = static_cast<float>(nDpi) * 0.03937008f;
  const float px = fMm * factor;
  if (!std::isfinite(px)) return 0;
  // The clamp comes before the cast, as converting a float beyond INT's range is undefined. 10 mm
  // at 96 dpi is 37.8 and becomes 37.
  return static_cast<INT>(std::clamp(px, -kPixelBound, kPixelBound));
}

TabSize GetTabSize(const TabSettings& s) {
  TabSize size;
  switch (s.nStock) {
    case 2: size = {12.7f, 50.8f, true}; break;
    case 3: size = {12.7f, 31.75f, true}; break;
    case 6: size = {14.0f, 59.1f, true}; break;
    case 11: size = {15.0f, 29.55f, true}; break;
    case 1: {
      const float top = s.fFirstOffset, gap = s.fGap, bottom = s.fLastOffset, depth = s.fDepth;
      const INT n = s.sPositions;
      if (n < 1 || !Finite(top) || !Finite(gap) || !Finite(bottom) || !Finite(depth)) return {};
      float length = CustomLength(EdgeLength(s), top, gap, bottom, n);
      if (!Finite(length) || length > kLongestTab || depth > kLongestTab) return {};
      // Margins and gaps that use up the edge make the length tiny or negative; the tab is then
      // shown 2.5 mm long.
      if (length < 2.5f) length = 2.5f;
      size = {depth, length, depth > 0};
      break;
    }
    default: return {};
  }
  return size;
}

float GetZoom(const TabSize& size, INT nDpi) {
  if (!size.bValid) return 0;
  const INT pl = MmToPixels(size.fLength, nDpi);
  const INT pw = MmToPixels(size.fWidth, nDpi);
  // Both pixel lengths serve as divisors below.
  if (pl <= 0 || pw <= 0) return 0;
  // At 96 dpi type 11 is 111 pixels long and 56 wide. Filling 143 pixels would make it about 73
  // wide, so the zoom becomes 63 / 56 = 1.125.
  float zoom = 143.0f / static_cast<float>(pl);
  if (MmToPixels(size.fWidth * zoom, nDpi) > 63) zoom = 63.0f / static_cast<float>(pw);
  return zoom;
}

RECT GetTabRect(const TabSize& size, float fZoom, INT nDpi, INT cx, INT cy) {
  const INT w = MmToPixels(size.fWidth * fZoom, nDpi);
  const INT l = MmToPixels(size.fLength * fZoom, nDpi);
  RECT rc{};
  rc.left = (cx - w) / 2;
  rc.top = (cy - l) / 2;
  rc.right = rc.left + w;
  rc.bottom = rc.top + l;
  return rc;
}

TurnPoints GetTurnPoints(bool bPortrait, bool bRotate, WORD wFeedEdge, INT cx, INT cy) {
  const bool bFeed = (wFeedEdge & 0x200) != 0;
  const BYTE edge = static_cast<BYTE>(wFeedEdge & 0xFF);
  if (bPortrait) {
    if (bRotate || (bFeed && edge == 1)) return {{{cx, cy}, {0, cy}, {cx, 0}}};
    return {{{0, 0}, {cx, 0}, {0, cy}}};
  }
  if (bRotate || (bFeed && edge == 0)) return {{{cx, 0}, {cx, cy}, {0, 0}}};
  return {{{0, cy}, {0, 0}, {cx, cy}}};
}

std::vector<StackSheet> GetStackSheets(const TabSettings& s, INT cy) {
  std::vector<StackSheet> sheets;
  const INT n = s.sPositions;
  const float L = EdgeLength(s);
  const float top = s.fFirstOffset, bottom = s.fLastOffset, depth = s.fDepth;
  float gap = s.fGap;
  if (n < 1 || n > kTabStackSheets || !Finite(top) || !Finite(gap) || !Finite(bottom) || !Finite(depth)) return sheets;
  float length = CustomLength(L, top, gap, bottom, n);
  if (!Finite(length) || length > kLongestTab || std::fabs(depth) > kLongestTab) return sheets;
  if (length < 2.5f) {
    length = 2.5f;
    // With tabs held at 2.5 mm the gap is recomputed to fill the edge: usable length 277, 5 tabs
    // and a gap of 70 give a length of -0.6, so the gap becomes (277 - 12.5) / 4 = 66.125.
    if (n > 1) gap = static_cast<float>((static_cast<double>(L - top - bottom) - 2.5 * n) / (n - 1));
  }
  const INT sheetHeight = static_cast<INT>(L / 2);
  const INT tabLength = static_cast<INT>(std::clamp(length / 2, -kPixelBound, kPixelBound));
  const INT tabDepth = static_cast<INT>(std::clamp(depth / 2, -kPixelBound, kPixelBound));
  const INT step = 80 / n;
  for (INT k = n; k >= 1; --k) {
    StackSheet sheet;
    sheet.nTab = k;
    const float start = (top + static_cast<float>(k - 1) * (length + gap)) / 2;
    sheet.nTabStart = static_cast<INT>(std::clamp(start, -kPixelBound, kPixelBound));
    // Sheets step 2 pixels down and left towards the front: of 5, the front one lies 8 lower and
    // its right edge is at 72 instead of 80.
    sheet.y = (cy - sheetHeight - (2 * n - 2)) / 2 + 2 * (n - k);
    sheet.xRight = 80 - 2 * (n - k);
    sheet.nTabLength = tabLength;
    sheet.nTabDepth = tabDepth;
    sheet.nHeight = sheetHeight;
    // For 5 tabs the step is 16, so the greys run from 191 at the back to 255 in front.
    sheet.bGrey = static_cast<BYTE>(255 - (k - 1) * step);
    sheets.push_back(sheet);
  }
  return sheets;
}

}  // namespace zv::indextab
