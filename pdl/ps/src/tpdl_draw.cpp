// Vector and text drawing of the PostScript-compatible emitter: clips,
// paths, rectangle lists, colours, fills, brush patterns, pens, text runs,
// and the byte encoders that images and pass-through data share.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/device_fonts.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdmain.h"
#include "framework/model_header_words.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_internal.h"

namespace {

constexpr DWORD kPathBezier = 0x4;
constexpr DWORD kPathEllipse = 0x8;
constexpr DWORD kPathStart = 0x10;
constexpr DWORD kPathClose = 0x80;
constexpr DWORD kPathLast = 0x100;
constexpr DWORD kPathArc = 0x2000;
constexpr DWORD kPathChord = 0x4000;
constexpr DWORD kPathPie = 0x8000;
// The flags that give a record's points a meaning other than plain line ends. WritePath takes
// Béziers out of this set again when it looks for a figure's starting point, because a Bézier
// record can carry one.
constexpr DWORD kPathShapes = kPathBezier | kPathEllipse | kPathArc | kPathChord | kPathPie;

constexpr UINT kBrushSolid = 0;
constexpr UINT kBrushHatched = 2;
constexpr UINT kBrushPattern = 6;

// Remainder that stays within 0 to m - 1 for negative input too: Mod(-3, 8) is -3, plus 8 is 5. An
// m of zero or less gives 0 and avoids the division.
LONG Mod(LONG v, LONG m) { return m > 0 ? ((v % m) + m) % m : 0; }

UINT StyleOf(CApiObjBrush* pBrush) {
  const LOGBRUSH* p = pBrush ? pBrush->GetLogBrush() : nullptr;
  // The value for a missing brush must differ from kBrushSolid, which is 0; otherwise no brush
  // would be taken for a solid one.
  return p ? p->lbStyle : 0xFFFFFFFF;
}

COLORREF ColorOf(CApiObjBrush* pBrush) {
  const LOGBRUSH* p = pBrush ? pBrush->GetLogBrush() : nullptr;
  return p ? p->lbColor : 0;
}

// One path record: flags, points, inside the path's data.
struct PathRecord {
  DWORD flags;
  DWORD count;
  const BYTE* points;
  // Copies the coordinates out bytewise, so the path data need not be aligned. There is no range
  // check: i must be below count.
  POINT At(DWORD i) const {
    POINT pt;
    std::memcpy(&pt.x, points + 8 * i, 4);
    std::memcpy(&pt.y, points + 8 * i + 4, 4);
    return pt;
  }
};

// Splits path data into records of 4 bytes of flags, 4 bytes of count and 8 bytes per point. The
// records point into the path's own buffer and hold no copy, so the path must stay alive and
// unchanged while they are used. A null path gives an empty list.
std::vector<PathRecord> ReadPath(CApiObjPath* pPath) {
  std::vector<PathRecord> records;
  if (!pPath) return records;
  pPath->PathDataToNonFixed();
  const BYTE* p = pPath->GetPathData();
  const size_t cb = pPath->GetDataSize();
  if (!p) return records;
  for (size_t pos = 0; pos + 8 <= cb;) {
    PathRecord r{};
    std::memcpy(&r.flags, p + pos, 4);
    std::memcpy(&r.count, p + pos + 4, 4);
    // Ends the reading at a record that claims more points than are left, keeping those before it.
    // With 40 bytes in all, a first record of 4 points needs 32 of the remaining 32 and passes; 5
    // points need 40 and stop. The wide type keeps the product from overflowing.
    if (static_cast<unsigned long long>(r.count) * 8 > cb - pos - 8) break;
    r.points = p + pos + 8;
    records.push_back(r);
    if (r.flags & kPathLast) break;
    pos += 8 + static_cast<size_t>(r.count) * 8;
  }
  return records;
}

// Lines of a rectangle list or polyline: broken beyond 80 characters, the
// next line starting with one blank.
class BrokenLines {
 public:
  BrokenLines(CPdlTpdl* pOwner, const char* pszStart) : m_pOwner(pOwner), m_line(pszStart) {}
  void Add(const char* psz) {
    m_line += psz;
    // Checked after the item is added, so an item is not split across lines, and a line can pass
    // 80 by part of its last item.
    if (m_line.size() > 80) {
      m_line += '\n';
      ps_detail::WriteRaw(m_pOwner, m_line.data(), m_line.size());
      m_line = " ";
    }
  }
  void End() {
    // A lone blank is what a break leaves behind and needs no line. A start text such as "N " is
    // longer, so it is written even if nothing was added.
    if (m_line.size() > 1) {
      m_line += '\n';
      ps_detail::WriteRaw(m_pOwner, m_line.data(), m_line.size());
    }
  }

 private:
  CPdlTpdl* m_pOwner;
  std::string m_line;
};

}  // namespace

namespace ps_detail {

// The way out for the emitter's bytes: through the printer object when there is one, otherwise
// straight to the job. Without an owner, without either of the two, or with n = 0, nothing is
// written.
void WriteRaw(CPdlTpdl* pOwner, const void* p, size_t n) {
  if (!pOwner || !n) return;
  if (CTpdlPrinter* pPrinter = pOwner->GetPrinter())
    pPrinter->WriteDirect(p, n);
  else if (CApiPrintJob* pJob = pOwner->GetJob())
    pJob->WritePrinterData(p, static_cast<DWORD>(n));  // the job keeps a refusal's cause
}

// Turns 4 bytes into 5 base-85 digits, most significant first, and returns the number of
// characters without adding a terminator. A tail of k bytes is padded with zeros and gives k + 1
// characters, so 5 input bytes that are not zero give 5 + 2 = 7.
size_t Ascii85Groups(const BYTE* pIn, size_t n, char* pOut) {
  size_t o = 0;
  for (size_t i = 0; i < n; i += 4) {
    const size_t k = std::min<size_t>(4, n - i);
    uint32_t v = 0;
    for (size_t j = 0; j < 4; ++j) v = (v << 8) | (j < k ? pIn[i + j] : 0);
    // The short form stands for four zero bytes, so a shorter tail of zeros must not use it: a
    // single zero byte goes out as "!!".
    if (k == 4 && v == 0) {
      pOut[o++] = 'z';
      continue;
    }
    char c[5];
    for (int j = 4; j >= 0; --j) {
      c[j] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    for (size_t j = 0; j <= k; ++j) pOut[o++] = c[j];
  }
  return o;
}

// Gives the main private block as raw bytes, or null when it is missing or smaller than
// kPdMainSize. The size check is what lets callers read at fixed offsets; they still have to
// handle null. The block remains the printer data's.
const BYTE* PdMain(CApiPrintJob* pJob) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  PrivateBlockHeader* pBlock = pd ? pd->GetMainPrivateData() : nullptr;
  if (!pBlock || pBlock->dwSize < kPdMainSize) return nullptr;
  return reinterpret_cast<const BYTE*>(pBlock);
}

}  // namespace ps_detail

// ---------------------------------------------------------------------------
// Byte encoders

size_t CPdlTpdl::RunLengthEncode(const BYTE* pIn, size_t n, BYTE* pOut) {
  // Encodes for the PostScript RunLengthDecode filter: a byte L below 128 announces L + 1 literal
  // bytes, one above 128 announces 257 - L copies of the next byte. The input A A A A B becomes
  // 253 A, 0 B, 128.
  size_t o = 0, lit = 0, litStart = 0, i = 0;
  auto flushLiteral = [&]() {
    if (!lit) return;
    pOut[o++] = static_cast<BYTE>(lit - 1);
    std::memcpy(pOut + o, pIn + litStart, lit);
    o += lit;
    lit = 0;
  };
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 127 && pIn[i + run] == pIn[i]) ++run;
    // Runs of one or two bytes join the pending literal, as a run costs two bytes itself. The
    // literal has to be flushed before a run is written, which also keeps its bytes contiguous
    // from litStart.
    if (run >= 3) {
      flushLiteral();
      pOut[o++] = static_cast<BYTE>(257 - run);
      pOut[o++] = pIn[i];
    } else {
      if (!lit) litStart = i;
      lit += run;
      // At most 126 bytes are pending before an addition of one or two, so a literal reaches 128
      // at most and its length byte 127. One more would collide with the end mark.
      if (lit >= 127) flushLiteral();
    }
    i += run;
  }
  flushLiteral();
  // End-of-data mark; empty input consists of this byte alone. pOut needs room for it beyond the
  // encoded data.
  pOut[o++] = 128;
  return o;
}

// Adds the "~>" end mark of the ASCII85 filter. The closing zero is not part of the returned
// length, so pOut needs one character more than the result says.
size_t CPdlTpdl::Ascii85Encode(const BYTE* pIn, size_t n, char* pOut) {
  size_t o = ps_detail::Ascii85Groups(pIn, n, pOut);
  pOut[o++] = '~';
  pOut[o++] = '>';
  pOut[o] = 0;
  return o;
}

// Quotes the control bytes that the tagged binary protocol reserves: 0x01 first, then the byte
// with bit 0x40 flipped, so 0x04 becomes 0x01 0x44. The escape byte 0x01 is itself quoted. Output
// can reach twice the input, and pOut must hold that.
size_t CPdlTpdl::TbcpQuote(const BYTE* pIn, size_t n, BYTE* pOut) {
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    const BYTE b = pIn[i];
    switch (b) {
      case 0x01: case 0x03: case 0x04: case 0x05: case 0x11: case 0x13: case 0x14: case 0x1B: case 0x1C:
        pOut[o++] = 0x01;
        pOut[o++] = static_cast<BYTE>(b ^ 0x40);
        break;
      default:
        pOut[o++] = b;
    }
  }
  return o;
}

void CPdlTpdl::WriteChunked(const BYTE* p, size_t n) {
  while (n) {
    // Bounds a single write: 100000 bytes go out as 64512 and then 35488.
    const size_t k = std::min<size_t>(n, 64512);
    ps_detail::WriteRaw(this, p, k);
    p += k;
    n -= k;
  }
}

void CPdlTpdl::WriteTextLines(const char* pText, size_t n) {
  // Comparing with 81 instead of 80 avoids a last line of one character: 161 characters become one
  // line of 80 and one of 81. Text without characters writes nothing, not even a line end.
  while (n > 81) {
    ps_detail::WriteRaw(this, pText, 80);
    ps_detail::WriteRaw(this, "\n", 1);
    pText += 80;
    n -= 80;
  }
  if (n) {
    ps_detail::WriteRaw(this, pText, n);
    ps_detail::WriteRaw(this, "\n", 1);
  }
}

void CPdlTpdl::WriteTextLines(const char* pszText) { WriteTextLines(pszText, pszText ? std::strlen(pszText) : 0); }

double CPdlTpdl::Power(double base, double exponent) { return std::pow(base, exponent); }

// ---------------------------------------------------------------------------
// Line output

void CPdlTpdl::WriteLine(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  // Formats into the member buffer, so no argument may point into m_szLine. vsnprintf returns the
  // length the full text would have had; the minimum below cuts that to what the buffer really
  // holds, and longer text is truncated. A negative result writes nothing.
  const int n = std::vsnprintf(m_szLine, sizeof(m_szLine), pszFormat, args);
  va_end(args);
  if (n > 0) ps_detail::WriteRaw(this, m_szLine, std::min<size_t>(static_cast<size_t>(n), sizeof(m_szLine) - 1));
}

void CPdlTpdl::WriteText(const char* psz) { ps_detail::WriteRaw(this, psz, std::strlen(psz)); }

void CPdlTpdl::AddDrawn(const RECT& rc) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // An empty union is replaced, not extended. Otherwise its zeros would win the minimum: a first
  // rectangle starting at 100,100 would leave the union starting at 0,0.
  if (m_rcDrawn.right <= m_rcDrawn.left || m_rcDrawn.bottom <= m_rcDrawn.top) {
    m_rcDrawn = rc;
    return;
  }
  m_rcDrawn.left = std::min(m_rcDrawn.left, rc.left);
  m_rcDrawn.top = std::min(m_rcDrawn.top, rc.top);
  m_rcDrawn.right = std::max(m_rcDrawn.right, rc.right);
  m_rcDrawn.bottom = std::max(m_rcDrawn.bottom, rc.bottom);
}

void CPdlTpdl::EndPendingTransform() { LeaveApplicationSpace(); }

bool CPdlTpdl::DrawingPrologue() {
  // Runs before the checks, so a pending transform ends even when the drawing call is then
  // refused.
  EndPendingTransform();
  return m_pRender != nullptr && m_pJob != nullptr;
}

// A missing clip means no clip here and resets the printer's. EmitClip with null does nothing
// instead, so the two are not interchangeable.
void CPdlTpdl::SelectClip(CApiObjRegion* pClip) {
  if (pClip) EmitClip(pClip);
  else m_pPrinter->ResetClip();
}

// Must be paired with GRestoreIf under the same condition, and pairs must nest, or the printer's
// graphics state stack goes out of balance.
void CPdlTpdl::GSaveIf(bool bFlag) {
  if (bFlag) WriteText("G\n");
}

void CPdlTpdl::GRestoreIf(bool bFlag) {
  if (bFlag) WriteText("H\n");
}

// ---------------------------------------------------------------------------
// Colour

bool CPdlTpdl::IsColorPixel(BYTE b0, BYTE b1, BYTE b2) const {
  // Answers whether this pixel would newly make the page a colour page, not whether it is
  // coloured: once the page is marked, or with detection off, the answer is false. Three equal
  // bytes are a grey.
  return m_bColorDetect && !m_bPageHasColor && !(b0 == b1 && b1 == b2);
}

bool CPdlTpdl::IsColorValue(DWORD dwColor) const {
  return IsColorPixel(static_cast<BYTE>(dwColor), static_cast<BYTE>(dwColor >> 8), static_cast<BYTE>(dwColor >> 16));
}

// Counts a page once, however many coloured objects it holds.
void CPdlTpdl::MarkColorPage() {
  if (m_bPageHasColor || !m_bColorDetect) return;
  m_bPageHasColor = 1;
  ++m_nColorPages;
}

// Writes the colour operator into pszOut and, outside mode 1, may also mark the page as coloured,
// so it is more than a formatter. The low byte is red. Pure red 0x0000FF gives 0.3 * 255 / 256 as
// "0.30 setgray" in mode 1 and "1.00 0.00 0.00 setrgbcolor" otherwise.
void CPdlTpdl::FormatColor(char* pszOut, size_t cbOut, COLORREF color, bool bNewline) {
  const double r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  if (m_nColorMode == 1) {
    std::snprintf(pszOut, cbOut, "%.2f setgray%s", (0.3 * r + 0.59 * g + 0.11 * b) / 256.0, bNewline ? "\n" : "");
    return;
  }
  std::snprintf(pszOut, cbOut, "%.2f %.2f %.2f setrgbcolor%s", r / 256.0, g / 256.0, b / 256.0, bNewline ? "\n" : "");
  // A blank page is not marked. Drawing operations therefore clear m_bPageBlank before they set a
  // colour, while a lone space leaves it alone and does not turn the page into a colour page.
  if (IsColorValue(color) && !m_bPageBlank) MarkColorPage();
}

void CPdlTpdl::WriteColor(COLORREF color, bool bNewline) {
  char sz[80];
  FormatColor(sz, sizeof(sz), color, bNewline);
  WriteText(sz);
}

// ---------------------------------------------------------------------------
// Clip

namespace {
// A content key for a clip region: equal keys mean equal clips, so a clip
// is left out only when the printer already has the same one.
INT RegionKey(CApiObjRegion* pClip) {
  uint32_t h = 2166136261u;
  auto mix = [&h](const BYTE* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  };
  if (pClip->IsPath()) {
    CApiObjPath* pPath = pClip->GetPath();
    const BYTE* p = pPath ? pPath->GetPathData() : nullptr;
    if (!p) return -1;
    mix(p, pPath->GetDataSize());
    // Gives a path a different key from a rectangle list whose bytes hash to the same value.
    h ^= 0x9E3779B9u;
  } else {
    RGNDATA* pData = pClip->GetRegionData();
    if (!pData) return -1;
    // The same minimum as in EmitClip, so the key covers the rectangles that are written.
    const DWORD n = std::min<DWORD>(pData->rdh.nCount, pClip->GetRectCount());
    mix(reinterpret_cast<const BYTE*>(pData->Buffer), static_cast<size_t>(n) * sizeof(RECT));
    mix(reinterpret_cast<const BYTE*>(&n), sizeof(n));
  }
  // Dropping the top bit keeps the key non-negative and so apart from the -1 returned for a clip
  // without data.
  return static_cast<INT>(h & 0x7FFFFFFF);
}
}  // namespace

// Handles three kinds of clip: a path, a single rectangle and a list of rectangles. Each kind
// first asks the printer object whether that clip is already set and, if so, writes nothing;
// otherwise the old clip is reset before the new one is set.
INT CPdlTpdl::EmitClip(CApiObjRegion* pClip) {
  if (!pClip) return 0;
  CTpdlPrinter* pr = m_pPrinter.get();
  // With an application clip in force the reset is left out, so that the new clip narrows the
  // application's and does not replace it.
  const bool bKeep = (m_dwState & kStateAppClip) != 0;
  if (pClip->IsPath()) {
    const INT key = RegionKey(pClip);
    if (pr->IsSameRegionClip(key) == 2) return 0;
    if (!bKeep) pr->ResetClip();
    // With bFill false this builds the path without painting it, which leaves it for SetPathClip
    // to use.
    WritePath(pClip->GetPath(), false, 0xFFFFFF, false);
    pr->SetPathClip(key);
    return 0;
  }
  if (pClip->IsRectangle()) {
    RECT* pRect = pClip->GetRectangle();
    if (!pRect) return -1;
    if (pr->IsSameRectClip(*pRect) == 2) return 0;
    if (!bKeep) pr->ResetClip();
    if ((m_dwState & kStateMsEps) && (m_dwState & kStateMsEpsCB)) {
      // Width and height are widened by 2 and the height is negative, counted up from the bottom
      // edge. The rectangle 10,20 to 110,70 gives "102 -52 9 70 CB". Clearing the state bit
      // afterwards makes this form apply once.
      WriteLine("%d %d %d %d CB\n", pRect->right - pRect->left + 2, pRect->top - pRect->bottom - 2, pRect->left - 1,
                pRect->bottom);
      m_dwState &= ~kStateMsEpsCB;
    } else {
      pr->SetRectClip(*pRect);
    }
    return 0;
  }
  const INT key = RegionKey(pClip);
  if (pr->IsSameRegionClip(key) == 2) return 0;
  if (!bKeep) pr->ResetClip();
  RGNDATA* pData = pClip->GetRegionData();
  // Region data that cannot be had gives a count of 0 and a null list, and SetRegionClip is still
  // called with them.
  const DWORD n = pData ? std::min<DWORD>(pData->rdh.nCount, pClip->GetRectCount()) : 0;
  pr->SetRegionClip(key, n, pData ? reinterpret_cast<const RECT*>(pData->Buffer) : nullptr);
  return 0;
}

// ---------------------------------------------------------------------------
// Paths

INT CPdlTpdl::GetAngle(INT x, INT y) {
  // Degrees per radian. The result is cut to whole degrees and grows with positive y: (1, 1) gives
  // 45 and (0, 5) gives 90. The vertical case is taken out first because it would divide by zero.
  // A point on the positive x axis gives 360, not 0.
  constexpr double k = 57.29578;
  if (x == 0) return y < 0 ? 270 : (y > 0 ? 90 : 0);
  const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
  double a;
  if (x > 0 && y <= 0) a = 360.0 - std::atan(ay / ax) * k;
  else if (x < 0 && y <= 0) a = 180.0 + std::atan(ay / ax) * k;
  else if (x < 0) a = 180.0 - std::atan(ay / ax) * k;
  else a = std::atan(ay / ax) * k;
  return static_cast<INT>(a);
}

// Accepts one closed record that is also the last, with 4 corners, or 5 when the fifth repeats the
// first. WritePath relies on this when it reads four points without looking at the count.
bool CPdlTpdl::IsRectangle(CApiObjPath* pPath) {
  const std::vector<PathRecord> records = ReadPath(pPath);
  if (records.size() != 1) return false;
  const PathRecord& r = records[0];
  if ((r.flags & (kPathClose | kPathLast)) != (kPathClose | kPathLast)) return false;
  if (r.count != 4 && r.count != 5) return false;
  const POINT p0 = r.At(0), p1 = r.At(1), p2 = r.At(2), p3 = r.At(3);
  if (r.count == 5) {
    const POINT p4 = r.At(4);
    if (p4.x != p0.x || p4.y != p0.y) return false;
  }
  // The two forms cover a first edge that is vertical or horizontal. The corners (0,0) (0,5) (9,5)
  // (9,0) match the first one.
  return (p1.x == p0.x && p3.x == p2.x && p2.y == p1.y && p3.y == p0.y) ||
         (p1.y == p0.y && p3.y == p2.y && p2.x == p1.x && p3.x == p0.x);
}

// Writes the path as the printer's current path. With bFill false it stops there and leaves
// painting to the caller; with bFill true and a colour other than white it also fills, which uses
// the path up, so the caller has to write it again for further painting.
void CPdlTpdl::WritePath(CApiObjPath* pPath, bool bReverse, COLORREF color, bool bFill) {
  if (!pPath) return;
  const bool bRect = IsRectangle(pPath);
  // A rectangle's background is not painted here; EmitStrokeAndFillPath covers it with rectfill.
  if (bRect && bFill) return;
  const bool bColor = bFill && color != 0xFFFFFF;
  if (bColor) WriteColor(color, true);
  CTpdlPrinter* pr = m_pPrinter.get();
  if (!(m_dwState & kStateJoinPath)) pr->NewPath();
  // Under kStateClipSave the first path still starts afresh; the bit set here makes the ones after
  // it add to that path.
  if (m_dwState & kStateClipSave) m_dwState |= kStateJoinPath;
  const std::vector<PathRecord> records = ReadPath(pPath);
  if (bRect) {
    const PathRecord& r = records[0];
    // Takes the extremes of the corners, so the corner the path began with does not matter. For
    // 10,20 to 110,70 the output is "100 50 10 20 B", or "100 50 110 20 BR" starting from the
    // right edge.
    LONG x0 = r.At(0).x, y0 = r.At(0).y, x1 = x0, y1 = y0;
    for (DWORD i = 1; i < 4; ++i) {
      x0 = std::min(x0, r.At(i).x);
      y0 = std::min(y0, r.At(i).y);
      x1 = std::max(x1, r.At(i).x);
      y1 = std::max(y1, r.At(i).y);
    }
    if (bReverse || (m_dwState & kStateMsEps)) WriteLine("%d %d %d %d B\n", x1 - x0, y1 - y0, x0, y0);
    else WriteLine("%d %d %d %d BR\n", x1 - x0, y1 - y0, x1, y0);
    if (r.flags & kPathClose) pr->ClosePath();
    return;
  }
  for (const PathRecord& r : records) {
    DWORD i = 0;
    if ((r.flags & kPathStart) && !(r.flags & (kPathShapes & ~kPathBezier)) && r.count) {
      // A figure start: with Béziers only when the points are a start
      // point and whole segments.
      if (!(r.flags & kPathBezier) || r.count % 3 == 1) {
        pr->MoveTo(r.At(0).x, r.At(0).y);
        i = 1;
      }
    }
    if (r.flags & kPathBezier) {
      // Takes three points per segment: two control points and an end. Points left over at the end
      // of the record are ignored.
      for (; i + 3 <= r.count; i += 3) {
        const POINT a = r.At(i), b = r.At(i + 1), c = r.At(i + 2);
        pr->CurveTo(a.x, a.y, b.x, b.y, c.x, c.y);
      }
    } else if (r.flags & kPathEllipse) {
      // Two points give the bounding box. Equal sides allow a plain circle: the box 0,0 to 100,100
      // gives "50 50 50.00 360 0 arcn". Other boxes pass width, height and centre to elps.
      if (r.count >= 2) {
        const POINT c0 = r.At(0), c1 = r.At(1);
        const LONG w = c1.x - c0.x, h = c1.y - c0.y;
        const float rad = static_cast<float>(w) / 2.0f;
        if (w == h) WriteLine("%d %d %0.2f 360 0 arcn\n", c0.x + static_cast<INT>(rad), c0.y + static_cast<INT>(rad), rad);
        else WriteLine("%d %d %d %d elps\n", w, h, c0.x + static_cast<INT>(w / 2), c0.y + static_cast<INT>(h / 2));
      }
    } else if (r.flags & (kPathArc | kPathChord | kPathPie)) {
      if (r.count >= 4) {
        const POINT c0 = r.At(0), c1 = r.At(1), s = r.At(2), e = r.At(3);
        const LONG w = c1.x - c0.x, h = c1.y - c0.y;
        // Scales y so that the ellipse becomes a circle before angles are taken. For a box of 200
        // by 100, k is 2 and the centre is 100,50: the point (170, 85) yields the offsets 70 and
        // 70 and the angle 45, where unscaled offsets of 70 and 35 would give 26.
        const float k = (w == h || h == 0) ? 1.0f : static_cast<float>(w) / static_cast<float>(h);
        const LONG cx = (c0.x + c1.x) / 2;
        const INT m = static_cast<INT>(static_cast<float>((c0.y + c1.y) / 2) * k);
        INT a1 = GetAngle(s.x - cx, static_cast<INT>(static_cast<float>(s.y) * k - static_cast<float>(m)));
        INT a2 = GetAngle(e.x - cx, static_cast<INT>(static_cast<float>(e.y) * k - static_cast<float>(m)));
        // Equal start and end angles mean the full turn, not an empty arc.
        if (a1 == a2) a1 += 360;
        // The quotient is negative when the box is mirrored along one axis, which reverses the
        // sense of rotation; swapping the angles makes up for it.
        if (w != 0 && h != 0 && (static_cast<float>(h) / 2.0f) / (static_cast<float>(w) / 2.0f) < 0) std::swap(a1, a2);
        const char* op = (r.flags & kPathArc) ? "ARC" : (r.flags & kPathChord) ? "CHORD" : "PIE";
        WriteLine("%d %d %d %d %d %d %s\n", a1, a2, w, h, c0.x + static_cast<INT>(w / 2),
                  c0.y + static_cast<INT>(h / 2), op);
      }
    } else {
      for (; i < r.count; ++i) pr->LineTo(r.At(i).x, r.At(i).y);
    }
    if (r.flags & kPathClose) pr->ClosePath();
  }
  if (bColor) WriteText("fill\n");
}

void CPdlTpdl::WriteRectPath(const RECT* pRects, DWORD dwCount) {
  BrokenLines lines(this, "N ");
  char sz[64];
  for (DWORD i = 0; i < dwCount && pRects; ++i) {
    std::snprintf(sz, sizeof(sz), "%d %d %d %d RP ", pRects[i].right, pRects[i].bottom, pRects[i].left,
                  pRects[i].top);
    lines.Add(sz);
  }
  lines.End();
}

// The colour stays on the line of its paint operator, hence no newline from FormatColor. Red with
// the even-odd rule gives "1.00 0.00 0.00 setrgbcolor O".
void CPdlTpdl::FillSolid(bool bEvenOdd, COLORREF color) {
  char sz[80];
  FormatColor(sz, sizeof(sz), color, false);
  WriteLine("%s %s\n", sz, bEvenOdd ? "O" : "F");
}

// Paints the current path with the pattern that PSBrushtoPattern defined; nPatternType is that
// method's result. Type 1 brings its own colours. Type 2, the hatches, is a shape without colour,
// so the brush colour is passed along with it.
void CPdlTpdl::FillPattern(INT nPatternType, INT nOperation, CApiObjBrush* pBrush) {
  if (nPatternType == 0) return;  // no pattern was defined for the brush
  const char* op = nOperation == 1 ? "eofill" : nOperation == 2 ? "stroke" : "fill";
  if (nPatternType == 1) {
    WriteLine("ImagePattern setpattern %s\n", op);
    return;
  }
  const COLORREF c = ColorOf(pBrush);
  const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (m_nColorMode == 1)
    WriteLine("%.2f ImagePattern setpattern %s\n", (0.3 * r + 0.59 * g + 0.11 * b) / 256.0, op);
  else
    WriteLine("[/Pattern /DeviceRGB] setcolorspace\n%.2f %.2f %.2f ImagePattern setpattern %s\n", r / 256.0,
              g / 256.0, b / 256.0, op);
}

// ---------------------------------------------------------------------------
// Brush patterns

namespace {
// The pattern bitmap of a brush, checked against its depth; null when it has
// none or its header does not describe a usable bitmap.
const BITMAPINFOHEADER* PatternHeader(CApiObjBrush* pBrush) {
  const BITMAPINFOHEADER* h = pBrush->GetPatternDIB();
  if (!h) h = pBrush->CreatePatternDIB(8, 8, 1, 1, 0);
  // A negative height is allowed, as it marks a bitmap stored from the top down; a height of zero
  // is not. The limit of 4096 on both sides also bounds the size calculations made from this
  // header.
  if (!h || h->biWidth <= 0 || h->biHeight == 0 || h->biWidth > 4096 || ps_detail::AbsRows(h->biHeight) > 4096) return nullptr;
  switch (h->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: return h;
    default: return nullptr;
  }
}

DWORD PatternColors(const BITMAPINFOHEADER* h) {
  if (h->biBitCount > 8) return 0;
  const DWORD max = 1u << h->biBitCount;
  // A biClrUsed of 0 means the full table, and a larger value than the depth allows is capped: at
  // 4 bits both 0 and 20 give 16.
  return h->biClrUsed ? std::min(h->biClrUsed, max) : max;
}
}  // namespace

// Tells whether the brush equals the remembered pattern. On a mismatch it also remembers the new
// brush, so a false answer obliges the caller to define the pattern; calling it just to look would
// lose track of what the printer has. The brush must have a LOGBRUSH, which PSBrushtoPattern
// checks beforehand.
bool CPdlTpdl::IsSameBrushPattern(CApiObjBrush* pBrush, INT nOptionA, INT nOptionB) {
  const UINT style = StyleOf(pBrush);
  if (m_nPatternKey == style && m_nPatternOptA == nOptionA && m_nPatternOptB == nOptionB &&
      m_nPatternResX == m_nResX) {
    POINT org{};
    pBrush->GetOrigin(&org);
    if (style == kBrushHatched) {
      const LOGBRUSH* lb = pBrush->GetLogBrush();
      // Origins are compared modulo the cell, because a hatch repeats every 8 units: origins 3 and
      // 11 look the same.
      if (lb->lbHatch == m_dwPatternHatch && Mod(org.x, 8) == m_lPatternOrgX && Mod(org.y, 8) == m_lPatternOrgY)
        return true;
    } else if (style == kBrushPattern) {
      const BITMAPINFOHEADER* h = PatternHeader(pBrush);
      const BYTE* bits = h ? static_cast<const BYTE*>(pBrush->GetPatternBits()) : nullptr;
      if (h && bits && h->biWidth == m_lPatternW && h->biHeight == m_lPatternH && h->biBitCount == m_wPatternBits &&
          PatternColors(h) == m_dwPatternColors && Mod(org.x, h->biWidth) == m_lPatternOrgX &&
          Mod(org.y, std::abs(h->biHeight)) == m_lPatternOrgY) {
        // Bitmap rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) /
        // 32 * 4 gives 32 bytes.
        const size_t size = static_cast<size_t>((h->biWidth * h->biBitCount + 31) / 32 * 4) * std::abs(h->biHeight);
        const BYTE* pal = static_cast<const BYTE*>(pBrush->GetPatternColorTable());
        const size_t nPal = std::min<DWORD>(m_dwPatternColors, 256) * 4;
        // The size is tested before memcmp, so the comparison stays inside the stored copy.
        if (size <= sizeof(m_abPatternBits) && std::memcmp(bits, m_abPatternBits, size) == 0 &&
            (nPal == 0 || !pal || std::memcmp(pal, m_abPatternPalette, nPal) == 0))
          return true;
      }
    } else {
      return false;
    }
  }
  StoreBrushPattern(pBrush, nOptionA, nOptionB);
  return false;
}

void CPdlTpdl::StoreBrushPattern(CApiObjBrush* pBrush, INT nOptionA, INT nOptionB) {
  const UINT style = StyleOf(pBrush);
  m_nPatternKey = style;
  m_nPatternOptA = nOptionA;
  m_nPatternOptB = nOptionB;
  m_nPatternResX = m_nResX;
  POINT org{};
  pBrush->GetOrigin(&org);
  if (style == kBrushHatched) {
    m_dwPatternHatch = static_cast<DWORD>(pBrush->GetLogBrush()->lbHatch);
    m_lPatternOrgX = Mod(org.x, 8);
    m_lPatternOrgY = Mod(org.y, 8);
  } else if (style == kBrushPattern) {
    const BITMAPINFOHEADER* h = PatternHeader(pBrush);
    const BYTE* bits = h ? static_cast<const BYTE*>(pBrush->GetPatternBits()) : nullptr;
    const size_t size =
        h ? static_cast<size_t>((h->biWidth * h->biBitCount + 31) / 32 * 4) * std::abs(h->biHeight) : SIZE_MAX;
    if (!h || !bits || size > sizeof(m_abPatternBits)) {
      // Zero equals neither the hatched nor the bitmap style, so the next such brush is defined
      // anew.
      m_nPatternKey = 0;  // too large to keep: nothing matches
      return;
    }
    m_lPatternW = h->biWidth;
    m_lPatternH = h->biHeight;
    m_wPatternBits = h->biBitCount;
    m_dwPatternColors = PatternColors(h);
    m_lPatternOrgX = Mod(org.x, h->biWidth);
    m_lPatternOrgY = Mod(org.y, std::abs(h->biHeight));
    std::memcpy(m_abPatternBits, bits, size);
    const BYTE* pal = static_cast<const BYTE*>(pBrush->GetPatternColorTable());
    std::memset(m_abPatternPalette, 0, sizeof(m_abPatternPalette));
    if (pal) std::memcpy(m_abPatternPalette, pal, std::min<DWORD>(m_dwPatternColors, 256) * 4);
  }
}

// Defines the brush as the printer's ImagePattern and returns the type FillPattern needs: 1 for a
// bitmap, 2 for a hatch, 0 when there is nothing to paint with. When the brush equals the
// remembered one, nothing is written and the definition already in the printer is used again.
INT CPdlTpdl::PSBrushtoPattern(CApiObjBrush* pBrush, FLOAT fScale, INT nPatternFlag, INT nPenFlag) {
  if (!pBrush || !pBrush->GetLogBrush()) return 0;
  TRACE_SCOPE_PS("CPdlTpdl::PSBrushtoPattern()");
  const UINT style = StyleOf(pBrush);
  if (IsSameBrushPattern(pBrush, nPatternFlag, nPenFlag))
    return style == kBrushHatched ? 2 : style == kBrushPattern ? 1 : 0;
  // Pens take their scale from the resolution, not from the caller: at 600 it is 4. The pen flag
  // is part of the comparison above, so a pen does not reuse a pattern scaled for a fill.
  const float s = nPenFlag ? static_cast<float>(m_nResX) / 150.0f : fScale;
  POINT org{};
  pBrush->GetOrigin(&org);
  INT w = 0, h = 0, type = 0;
  if (style == kBrushHatched) {
    static const char* const kHatch[6] = {"HH", "VH", "FH", "BH", "CH", "DH"};
    const ULONG_PTR idx = pBrush->GetLogBrush()->lbHatch;
    // A hatch index outside the table falls back to the first entry.
    WriteLine("/PatProc{%d %d %s}d\n", static_cast<INT>(Mod(org.x, 8)), static_cast<INT>(Mod(org.y, 8)),
              kHatch[idx < 6 ? idx : 0]);
    w = h = 8;
    type = 2;
  } else if (style == kBrushPattern) {
    const BITMAPINFOHEADER* hdr = PatternHeader(pBrush);
    const BYTE* bits = hdr ? static_cast<const BYTE*>(pBrush->GetPatternBits()) : nullptr;
    // A pattern without a usable bitmap defines nothing: a cell of 0 x 0
    // cannot become a pattern.
    if (!hdr || !bits) {
      m_nPatternKey = 0;
      return 0;
    }
    WriteText("/PatProc {\n");
    {
      ImageDescriptor d;
      d.width = hdr->biWidth;
      d.height = std::abs(hdr->biHeight);
      d.dstW = d.width;
      d.dstH = d.height;
      d.bitCount = hdr->biBitCount;
      d.bitsPerComponent = std::min(d.bitCount, 8);
      d.colorCount = static_cast<INT>(PatternColors(hdr));
      d.colorTable = static_cast<RGBQUAD*>(pBrush->GetPatternColorTable());
      // Without a table the count must be 0 as well, so that no colours are looked up through a
      // null pointer.
      if (!d.colorTable) d.colorCount = 0;
      EmitImagePatternProc(&d, hdr, bits, org, nPatternFlag != 0);
      // Read back from the descriptor after the call, which receives it by pointer.
      w = d.width;
      h = d.height;
    }
    WriteText("} def\n");
    type = 1;
  } else {
    return 0;
  }
  // The cell size, the type and the scale for both axes. The last operand is 't' when the scale
  // differs from 1.
  WriteLine("%d %d %d %.1f %.1f %c CP\n", w, h, type, static_cast<double>(s), static_cast<double>(s),
            s != 1.0f ? 't' : 'f');
  return type;
}

// ---------------------------------------------------------------------------
// Pens

void CPdlTpdl::StrokeWithPen(const StrokeAndFillPathEvent* p) {
  CApiObjPen* pPen = p ? p->pPen : nullptr;
  if (!pPen) return;
  // The dash unit follows the resolution, so dashes keep their printed length. At 600, u is 25 and
  // d is 10, and line style 3 becomes "[75 50 10 50]0".
  const INT u = m_nResX / 24;
  const DWORD style = pPen->GetStyle();
  const DWORD line = style & 0xF;
  WriteLine("%%%% PEN STYLE = %#08X\n", line);
  const INT d = static_cast<INT>(0.4 * u);
  std::string dash;
  char sz[64];
  switch (line) {
    case 1: std::snprintf(sz, sizeof(sz), "[%d %d]0", 3 * u, 2 * u); dash = sz; break;
    case 2: std::snprintf(sz, sizeof(sz), "[%d %d]0", d, 2 * u); dash = sz; break;
    case 3: std::snprintf(sz, sizeof(sz), "[%d %d %d %d]0", 3 * u, 2 * u, d, 2 * u); dash = sz; break;
    case 4:
      std::snprintf(sz, sizeof(sz), "[%d %d %d %d %d %d]0", 3 * u, 2 * u, d, 2 * u, d, 2 * u);
      dash = sz;
      break;
    case 7: {
      const bool bGeometric = (style & 0xF0000) == 0x10000;
      // A geometric pen's own dash lengths are used as they are; for other pens one unit is 0.04
      // of the resolution, 24 at 600. At most 16 entries are taken.
      const INT e = bGeometric ? 1 : static_cast<INT>(0.04 * m_nResX);
      const DWORD* pStyles = pPen->GetStyleArray();
      const DWORD n = pStyles ? std::min<DWORD>(pPen->GetStyleCount(), 16) : 0;
      dash = "[";
      for (DWORD i = 0; i < n; ++i) {
        std::snprintf(sz, sizeof(sz), "%d ", static_cast<INT>(pStyles[i]) * e);
        dash += sz;
      }
      dash += "]0";
      break;
    }
    default: dash = "[]0";
  }
  INT join = 0, cap = 0;
  // Translates GDI's join and cap bits, where zero means round, to PostScript's numbers, where
  // round is 1. Pens that are not geometric keep 0 for both.
  if ((style & 0xF0000) == 0x10000) {
    const DWORD j = style & 0xF000, c = style & 0xF00;
    join = j == 0 ? 1 : j == 0x1000 ? 2 : 0;
    cap = c == 0 ? 1 : c == 0x100 ? 2 : 0;
  }
  // An event without a miter limit gets 10, PostScript's default; PostScript does not accept a
  // limit of 0.
  const double miter = p->fMiterLimit == 0.0f ? 10.0 : static_cast<double>(p->fMiterLimit);
  WriteLine("%d sJ %s sD %d sW %d sC %.0f sM\n", join, dash.c_str(), static_cast<INT>(pPen->GetWidth()), cap, miter);
  CApiObjBrush* pBrush = pPen->FindPenBrush();
  char szColor[80];
  // The pen's brush, when it has one, decides the paint; the plain pen colour is the fallback.
  if (pBrush && pBrush->GetLogBrush()) {
    const UINT bs = StyleOf(pBrush);
    if (bs == kBrushSolid) {
      FormatColor(szColor, sizeof(szColor), ColorOf(pBrush), false);
      WriteLine("%s K\n", szColor);
    } else if (bs == kBrushHatched || bs == kBrushPattern) {
      const INT type = PSBrushtoPattern(pBrush, m_fPatternScale, 0, 1);
      FillPattern(type, 2, pBrush);
    }
  } else {
    FormatColor(szColor, sizeof(szColor), pPen->GetColor(), false);
    WriteLine("%s K\n", szColor);
  }
  // Stroking uses up the path, so the current point the printer object remembers is no longer
  // valid.
  m_pPrinter->ForgetPoint();
}

// ---------------------------------------------------------------------------
// Drawing operations

INT CPdlTpdl::EmitLineTo(INT, LineToEvent* pEvent) {
  if (m_bPageBlank) m_bPageBlank = 0;
  if (!pEvent || !DrawingPrologue()) return 0;
  if (!(m_dwState & kStateAppStream)) {
    SelectClip(pEvent->pClip);
  }
  if (pEvent->pBrush) WriteColor(ColorOf(pEvent->pBrush), true);
  POINT pts[2] = {pEvent->ptStart, pEvent->ptEnd};
  const POINT* p = pts;
  DWORD n = 2;
  if (pEvent->pPoints && pEvent->dwPointCount >= 2 && pEvent->dwPointCount <= 2) p = pEvent->pPoints;
  char sz[48];
  std::snprintf(sz, sizeof(sz), "N %d %d M ", p[0].x, p[0].y);
  BrokenLines lines(this, sz);
  for (DWORD i = 1; i < n; ++i) {
    std::snprintf(sz, sizeof(sz), "%d %d - ", p[i].x, p[i].y);
    lines.Add(sz);
  }
  lines.End();
  // The line is drawn with fixed settings: no dashes, width 1, cap 0. They are all stated because
  // an earlier stroke may have left others behind.
  WriteText("0 sJ []0 sD 1 sW 0 sC 10 sM K\n");
  // The path went out as text, past the printer object's MoveTo and LineTo, so the point it
  // remembers is out of date.
  m_pPrinter->ForgetPoint();
  AddDrawn(pEvent->rcBounds);
  return 0;
}

INT CPdlTpdl::EmitFillRect(INT, FillRectEvent* pEvent) {
  if (m_bPageBlank) m_bPageBlank = 0;
  if (!pEvent || !DrawingPrologue()) return 0;
  TRACE_SCOPE_PS("CPdlTpdl::EmitFillRect()");
  WriteText("%% FILL_RECT \n");
  if (!(m_dwState & kStateAppStream)) {
    if (pEvent->pClip) EmitClip(pEvent->pClip);
    else if (!(m_dwState & kStateAppClip)) m_pPrinter->ResetClip();
  }
  const UINT style = StyleOf(pEvent->pBrush);
  INT type = 0;
  if (style == kBrushHatched || style == kBrushPattern) type = PSBrushtoPattern(pEvent->pBrush, m_fPatternScale, 0, 0);
  // The path stays current for the paint operators below. With a brush style none of them handles,
  // nothing is painted.
  WriteRectPath(pEvent->pRects, pEvent->pRects ? pEvent->dwRectCount : 0);
  if (style == kBrushSolid) {
    FillSolid(false, ColorOf(pEvent->pBrush));
  } else if (style == kBrushHatched || style == kBrushPattern) {
    // A hatch leaves gaps, so the background colour goes under it; white is skipped. The G and H
    // around the fill bring the path back for the pattern.
    if (style == kBrushHatched && pEvent->pBrush->GetBackColor() != 0xFFFFFF) {
      WriteText("G\n");
      FillSolid(false, pEvent->pBrush->GetBackColor());
      WriteText("H\n");
    }
    FillPattern(type, 0, pEvent->pBrush);
  }
  AddDrawn(pEvent->rcBounds);
  return 0;
}

INT CPdlTpdl::EmitFillPath(INT nPhase, FillPathEvent* pEvent) {
  if (!pEvent) return 0;
  EndPendingTransform();
  TRACE_SCOPE_PS("CPdlTpdl::EmitFillPath()");
  // Passes the fill on as a combined event. The zeroed structure leaves pPen null, so
  // EmitStrokeAndFillPath does not stroke.
  StrokeAndFillPathEvent sf{};
  sf.pTarget = pEvent->pTarget;
  sf.pFillBrush = pEvent->pBrush;
  sf.pClip = pEvent->pClip;
  sf.pPath = pEvent->pPath;
  sf.rcBounds = pEvent->rcBounds;
  sf.dwForeMix = pEvent->dwForeMix;
  sf.dwBackMix = pEvent->dwBackMix;
  sf.dwFillOptions = pEvent->dwFillOptions;
  return static_cast<CApiPDL*>(this)->EmitStrokeAndFillPath(nPhase, &sf);
}

INT CPdlTpdl::EmitStrokePath(INT nPhase, StrokePathEvent* pEvent) {
  if (!pEvent) return 0;
  EndPendingTransform();
  TRACE_SCOPE_PS("CPdlTpdl::EmitStrokePath()");
  // The counterpart for strokes: pFillBrush stays null, so there is no fill, and the miter limit
  // is carried over for StrokeWithPen.
  StrokeAndFillPathEvent sf{};
  sf.pTarget = pEvent->pTarget;
  sf.pClip = pEvent->pClip;
  sf.pPath = pEvent->pPath;
  sf.pPen = pEvent->pPen;
  sf.rcBounds = pEvent->rcBounds;
  sf.fMiterLimit = pEvent->fMiterLimit;
  sf.dwForeMix = pEvent->dwForeMix;
  sf.dwBackMix = pEvent->dwBackMix;
  sf.dwFillOptions = pEvent->dwPathOptions;
  return static_cast<CApiPDL*>(this)->EmitStrokeAndFillPath(nPhase, &sf);
}

INT CPdlTpdl::EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent* p) {
  if (m_bPageBlank) m_bPageBlank = 0;
  if (!p || !DrawingPrologue()) return 0;
  TRACE_SCOPE_PS("CPdlTpdl::EmitStrokeAndFillPath()");
  // With R2_NOP as the mix the path is still written, but neither filled nor stroked.
  const bool bNop = p->dwForeMix == 11;
  CApiObjBrush* pBrush = p->pFillBrush && p->pFillBrush->GetLogBrush() ? p->pFillBrush : nullptr;
  const bool bBoth = pBrush && p->pPen;
  const bool bStream = (m_dwState & kStateAppStream) != 0;
  const bool bAppClip = (m_dwState & kStateAppClip) != 0;
  if (!bStream) {
    // The order matters. The first save protects the application's clip, which SelectClip narrows
    // without a reset; the second comes after the clip and encloses the painting. The restores at
    // the end undo them in reverse under the same conditions.
    GSaveIf(bAppClip);
    SelectClip(p->pClip);
    GSaveIf(pBrush && !bNop);
  }
  const UINT style = StyleOf(pBrush);
  const bool bPatterned = style == kBrushHatched || style == kBrushPattern;
  INT type = 0;
  if (bNop) {
    DebugPrint("CPdlTpdl::EmitStrokeAndFillPath() pStrokeFill->dwRopFore == R2_NOP\n");
  } else if (pBrush && bPatterned) {
    // Bit 16 of the fill options goes to the pattern and bit 0 selects the even-odd rule: 0x10001
    // sets both.
    type = PSBrushtoPattern(pBrush, m_fPatternScale, (p->dwFillOptions >> 16) & 1, 0);
  }
  bool bHatchBack = false;
  if (!bNop && pBrush && pBrush->IsHatched() && m_nColorMode == 2 && p->dwBackMix != 11) {
    CApiPrinterData* pd = m_pJob->GetPrinterData();
    const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
    bHatchBack = ModelHeaderWords(pHeader).IsColorDevice();
  }
  // Filling the background uses up the path, which is why the next line writes it again.
  if (bHatchBack) WritePath(p->pPath, false, pBrush->GetBackColor(), true);
  WritePath(p->pPath, bNop, 0xFFFFFF, false);
  if (!bNop) {
    const bool bEvenOdd = (p->dwFillOptions & 1) != 0;
    if (pBrush && style == kBrushSolid) {
      // With a pen to follow, the fill is wrapped in save and restore so that the path is still
      // there to stroke.
      GSaveIf(bBoth);
      FillSolid(bEvenOdd, ColorOf(pBrush));
      GRestoreIf(bBoth);
    } else if (pBrush && bPatterned) {
      if (style == kBrushHatched && (p->dwFillOptions & 0x800)) {
        WriteText("G\n");
        FillSolid(bEvenOdd, pBrush->GetBackColor());
        WriteText("H\n");
      }
      if (bHatchBack) {
        // rectfill leaves the current path untouched, so the pattern can still fill it afterwards.
        WriteColor(pBrush->GetBackColor(), true);
        WriteLine("%d %d %d %d rectfill\n", p->rcBounds.left, p->rcBounds.top, p->rcBounds.right - p->rcBounds.left,
                  p->rcBounds.bottom - p->rcBounds.top);
      }
      GSaveIf(bBoth);
      FillPattern(type, bEvenOdd ? 1 : 0, pBrush);
      GRestoreIf(bBoth);
    }
    // Line style 5 is the null pen, which draws nothing.
    if (p->pPen && (p->pPen->GetStyle() & 0xF) != 5) StrokeWithPen(p);
  }
  if (!bStream) {
    GRestoreIf(pBrush && !bNop);
    GRestoreIf(bAppClip);
  }
  AddDrawn(p->rcBounds);
  return 0;
}

// Fills the six-element text matrix for the font kind that PrepareTextFont returned. Bitmap glyphs
// (1) get a unit matrix with y turned over. For the other kinds the font's transform is multiplied
// by a size: identity with size 50 gives 50 0 0 -50 0 0.
void CPdlTpdl::TextFontMatrix(const FontDescription* pDesc, INT nFontKind, FLOAT* pMatrix) {
  if (nFontKind == 1) {
    const FLOAT unit[6] = {1, 0, 0, -1, 0, 0};
    std::copy(unit, unit + 6, pMatrix);
    return;
  }
  // Downloaded outlines are sized by the em height their characters were
  // built for; device fonts by the font's size.
  const FLOAT z = nFontKind == 0 ? static_cast<FLOAT>(static_cast<INT>(pDesc->fPointSize))
                                 : static_cast<FLOAT>(EmHeight(pDesc));
  const XFORM& x = pDesc->xform;
  const bool bVertical = nFontKind == 2 && (pDesc->lEscapement == 900 || pDesc->lEscapement == -900) &&
                         ((pDesc->pszFaceName && pDesc->pszFaceName[0] == u'@') || !(pDesc->dwFlags & 0x4000));
  if (bVertical) {
    // Swaps the axes for vertical Type 1 text. Taking absolute values removes the transform's own
    // signs, so the result does not depend on whether the escapement is 900 or -900.
    const FLOAT m[6] = {std::fabs(x.eM12) * z, std::fabs(x.eM11) * z, -std::fabs(x.eM22) * z, -std::fabs(x.eM21) * z,
                        0, 0};
    std::copy(m, m + 6, pMatrix);
  } else {
    const FLOAT m[6] = {x.eM11 * z, x.eM12 * z, -x.eM21 * z, -x.eM22 * z, 0, 0};
    std::copy(m, m + 6, pMatrix);
  }
  if (nFontKind == 2) {
    const PageTransform* pT = m_pJob ? m_pJob->GetPageTransform() : nullptr;
    const FLOAT fScale = (pT && (pT->dwFlags & kPageTransformScale)) ? pT->fScale : 1.0f;
    // Scales the four linear elements; the two offsets are zero. Other font kinds do not take part
    // in the page scale here.
    for (INT i = 0; i < 4; ++i) pMatrix[i] *= fScale;
  }
}

INT CPdlTpdl::EmitTextOut(INT, TextOutEvent* pEvent) {
  EndPendingTransform();
  if (!pEvent || !pEvent->pFont) return 0;
  TRACE_SCOPE_PS("CPdlTpdl::EmitTextOut()");
  FontDescription* pDesc = pEvent->pFont->GetFontInfo();
  if (!pDesc) return 0;
  const BYTE* pdMain = ps_detail::PdMain(m_pJob);
  // Text this small is dropped when the sheet holds a single page. Without the private block the
  // test fails and the text is kept.
  if (pDesc->fPointSize < 0.2f && pdMain && ps_detail::Read<WORD>(pdMain, 500) == 1) return 0;
  if (!pEvent->pText || !m_pRender || !m_pJob) return 0;
  // The smaller of the two counts bounds the reading of the character and glyph arrays alike.
  const DWORD count = std::min(pEvent->dwTextLength, pEvent->dwGlyphCount);
  if (count == 0 || !pEvent->pPositions) return 0;
  // A lone space does not by itself end the page's blank state; opaque backgrounds still do,
  // through EmitFillRect.
  const bool bSpace = count == 1 && pEvent->pText[0] == u' ';
  const bool bStream = (m_dwState & kStateAppStream) != 0;
  const bool bAppClip = (m_dwState & kStateAppClip) != 0;
  bool bBoundsClip = false;
  if (!bStream) {
    GSaveIf(bAppClip);
    if (!bSpace && m_bPageBlank) m_bPageBlank = 0;
    if (pEvent->pClip) {
      EmitClip(pEvent->pClip);
      const RECT* pr = pEvent->pClip->IsRectangle() ? pEvent->pClip->GetRectangle() : nullptr;
      const RECT& rb = pEvent->rcBounds;
      // The bounds become an additional clip, unless the clip already is exactly that rectangle.
      // bBoundsClip records the open G so that the matching H is written at the end.
      if (!(pr && pr->left == rb.left && pr->top == rb.top && pr->right == rb.right && pr->bottom == rb.bottom)) {
        WriteText("G\n");
        WriteRectPath(&pEvent->rcBounds, 1);
        WriteText("clip\n");
        bBoundsClip = true;
      }
    } else {
      m_pPrinter->ResetClip();
    }
  } else if (!bSpace && m_bPageBlank) {
    m_bPageBlank = 0;
  }
  if (pEvent->prcOpaque) {
    FillRectEvent fr{};
    fr.pTarget = pEvent->pTarget;
    fr.pBrush = pEvent->pBackBrush;
    fr.rcBounds = *pEvent->prcOpaque;
    fr.pRects = pEvent->prcOpaque;
    fr.dwRectCount = 1;
    const DWORD saved = m_dwState;
    // The event built here has no clip, and without this bit EmitFillRect would reset the one just
    // set up. The saved state is put back right after the fill.
    m_dwState |= kStateAppClip;
    EmitFillRect(1, &fr);
    m_dwState = saved;
  }
  // Set after the background, whose fill would otherwise leave its own colour in force for the
  // text.
  if (pEvent->pForeBrush) WriteColor(ColorOf(pEvent->pForeBrush), true);
  // The font step: device font (0), bitmap glyphs (1), Type 1 (2) or
  // Type 42 (3) outlines.
  m_textScratch.assign(static_cast<size_t>(count) + 2, 0);
  const INT k = PrepareTextFont(m_textScratch.data(), pEvent);
  // A lone space in a bitmap font is left out unless bit 28 of the word at 16 asks for it.
  const bool bHiddenSpace = bSpace && k == 1 && pdMain && !((ps_detail::Read<DWORD>(pdMain, 16) >> 28) & 1);
  if (bHiddenSpace) {
    // nothing is shown
  } else if (pEvent->dwTextAlign == 24) {
    CTpdlPrinter* pr = m_pPrinter.get();
    pr->ForgetPoint();
    pr->MoveTo(pEvent->pPositions[0].x, pEvent->pPositions[0].y);
    FLOAT m[6];
    TextFontMatrix(pDesc, k, m);
    bool bSlanted = false;
    if (k == 0) {
      CApiPrinterData* pd = m_pJob->GetPrinterData();
      CApiDeviceFonts* pFonts = pd ? pd->GetDeviceFonts() : nullptr;
      if (pFonts && pDesc->dwDeviceFace) {
        // dwDeviceFace counts from 1, with 0 for none, so face 3 reads record 2.
        const BYTE* pRecord = pFonts->GetFontRecord(pDesc->dwDeviceFace - 1);
        bSlanted = pRecord && (pRecord[0] & 1);
      }
    }
    // A text matrix without an inverse fails every show in the printer:
    // such a run is not shown.
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
    if (det == 0.0 || !std::isfinite(det)) {
      DebugPrint("CPdlTpdl::EmitTextOut(): singular text matrix; run not shown\n");
    } else {
      // Everything the text run leaves on the operand stack above this mark is removed by the
      // cleartomark below.
      WriteText("mark\n");
      if (k == 0 && pDesc->bCharSet == 128 && IsMixedWidthVerticalText(pEvent)) {
        EmitTextByByteWidthRuns(pEvent, 6, m, bSlanted);
      } else {
        TextOutParams t;
        t.pFont = pEvent->pFont;
        t.dwCount = count;
        t.pChars = pEvent->pText;
        t.pPositions = pEvent->pPositions;
        t.pGlyphIndexes = pEvent->pGlyphIndexes;
        t.dwForeMix = pEvent->dwForeMix;
        pr->ShowText(&t, 6, m, bSlanted);
      }
      WriteText("cleartomark\n");
    }
  } else {
    WriteText("%% TEXT_ALIGN JACKPOT!!!!\n");
  }
  if (!bStream) {
    if (bBoundsClip) {
      WriteText("H\n");
      // The restore also brings back the printer's earlier font, so the fonts the printer object
      // remembers as selected no longer apply and must be chosen again.
      m_pPrinter->ForgetFonts();
    }
    if (bAppClip) {
      WriteText("H\n");
      m_pPrinter->ForgetFonts();
    }
  }
  AddDrawn(pEvent->rcBounds);
  return 0;
}
