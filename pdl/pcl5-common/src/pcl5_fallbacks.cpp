// Pixel-level output of both PCL5 emitters: paths the renderer draws into a
// black-and-white mask (when PCL cannot express their clip), masks as
// one-row rectangle fills of the current pattern, the scan-line rectangles
// of a band, and glyph images as raster images cut to the clip.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/render_records.h"
#include "pdl/pcl5/pcl5_raster.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "rndr_image/image_utils.h"

namespace {

// Count from GetClipRects that means nothing is visible. A count of 0 is different: it means no
// rectangle list, and the whole mask is sent.
constexpr DWORD kClipNothing = 0xFFFFFFFFu;
// Record flags read by SendScanLineRects: the first marks a record that begins a figure, the
// second ends the walk.
constexpr DWORD kFigureStart = 0x10;
constexpr DWORD kLastRecord = 0x100;
// The mix that stores the source colour unchanged (R2_COPYPEN), so a render into the mask does not
// depend on what the mask held before.
constexpr DWORD kCopyPen = 13;

// The distance is taken in 64 bits and saturated: from -2000000000 to 2000000000 is 4000000000,
// which comes back as 2147483647 and not as a wrapped negative size.
INT Span(LONG a, LONG b) {
  return static_cast<INT>(std::clamp<long long>(static_cast<long long>(b) - a, INT32_MIN, INT32_MAX));
}

// The brush made solid black for a renderer call, put back after it.
class SolidBlack {
 public:
  // Works on the brush's own LOGBRUSH in place, so the brush must outlive this object. A null
  // brush or a brush without a LOGBRUSH turns both constructor and destructor into no-ops.
  explicit SolidBlack(CApiObjBrush* pBrush) : m_pLog(pBrush ? pBrush->GetLogBrush() : nullptr) {
    if (!m_pLog) return;
    m_saved = *m_pLog;
    m_pLog->lbStyle = 0;
    m_pLog->lbColor = 0;
  }
  // Puts back just the two fields the constructor changed; the scope has to close before the brush
  // is used for its real colour.
  ~SolidBlack() {
    if (!m_pLog) return;
    m_pLog->lbStyle = m_saved.lbStyle;
    m_pLog->lbColor = m_saved.lbColor;
  }
  // A copy would write the saved fields back a second time, at the end of its own scope.
  SolidBlack(const SolidBlack&) = delete;
  SolidBlack& operator=(const SolidBlack&) = delete;

 private:
  LOGBRUSH* m_pLog;
  LOGBRUSH m_saved{};
};

// The path moved to the mask origin and back.
BYTE* OffsetPath(CApiRender* pRender, CApiObjPath* pPath, INT dx, INT dy) {
  // Shifts the points in place, so each caller must pair the move by (-left, -top) with one by
  // (left, top) before it returns, or the event's path stays displaced.
  if (!pPath) return nullptr;
  BYTE* p = pPath->GetPathData();
  if (p) pRender->OffsetPathPoints(p, dx, dy);
  return p;
}

}  // namespace

// --- masks ------------------------------------------------------------------------

INT CPdlPcl5::SendScanLineRuns(INT x0, INT y, INT nCount, const BYTE* pRow, BYTE bPolarity) {
  // Collects neighbouring drawn pixels into runs and fills each as one rectangle. bPolarity 0
  // draws the clear bits, any other value the set bits. Row 0x3C with polarity 1, or 0xC3 with
  // polarity 0, gives one run from x0 + 2 to x0 + 5.
  INT start = -1;
  // The loop takes one step past the last pixel; that step reads no data and counts as off, which
  // closes a run reaching the end of the row.
  for (INT i = 0; i <= nCount; ++i) {
    bool on = false;
    if (i < nCount) {
      const BYTE b = bPolarity ? pRow[i / 8] : static_cast<BYTE>(~pRow[i / 8]);
      on = (b & (0x80 >> (i % 8))) != 0;
    }
    if (on && start < 0) start = i;
    if (!on && start >= 0) {
      // The right edge is the last drawn pixel itself, and top equals bottom for a single row. No
      // clip is passed because SendImageScanLine has already cut the row to a clip rectangle.
      FillRectClipped(RECT{x0 + start, y, x0 + i - 1, y}, nullptr);
      start = -1;
    }
  }
  return 0;
}

// Intersects the mask with each clip rectangle and sends the remaining part of each row through
// SendScanLineRuns. The pattern must already be selected, since only the raster operation is set
// here.
INT CPdlPcl5::SendImageScanLine(CApiObjBitmap* pBitmap, INT x, INT y, INT w, INT h, CApiObjRegion* pClip,
                                DWORD dwRop, BYTE bPolarity) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::SendImageScanLine()", m_pszClassName);
  CTraceScope trace(szScope);
  if (!pBitmap || w < 1 || h < 1 || !m_pRender) return 0;
  pcl5::ImageSource s;
  // Only one-bit bitmaps that are not top-down are accepted; for others the call returns without
  // output.
  if (!s.Make(pBitmap) || s.nBitCount != 1 || s.bTopDown) return 0;
  std::vector<BYTE> buffer(s.cbStride + 1, 0);
  ClipRect* pRects = nullptr;
  DWORD n = m_pRender->GetClipRects(pClip, &pRects);
  if (n == kClipNothing || (n & 0x80000000u)) return 0;
  // Stands in for the clip when there is no rectangle list. The far edges are computed in 64 bits
  // and capped, so a mask near the coordinate limit does not wrap.
  const ClipRect whole{x, y, static_cast<LONG>(std::min<long long>(static_cast<long long>(x) + w, INT32_MAX)),
                       static_cast<LONG>(std::min<long long>(static_cast<long long>(y) + h, INT32_MAX))};
  if (n == 0 || !pRects) {
    pRects = const_cast<ClipRect*>(&whole);
    n = 1;
  }
  SetRop3(dwRop);
  const long long x1 = static_cast<long long>(x) + w, y1 = static_cast<long long>(y) + h;
  for (DWORD i = 0; i < n; ++i) {
    const ClipRect& R = pRects[i];
    // Rectangles that merely touch the mask pass this test; they drop out below, where the width
    // is not positive or the row loop has no rows.
    if (!(R.top <= y1 && R.left <= x1 && R.bottom >= y && R.right >= x)) continue;
    // Within the mask's own columns and rows as well.
    const long long l = std::max<long long>(R.left, x), t = std::max<long long>(R.top, y);
    // Right and bottom are exclusive here. The bitmap's own size is a third limit, so a bitmap
    // smaller than w by h is not read past its end.
    const long long r = std::min<long long>({static_cast<long long>(R.right), x1, static_cast<long long>(x) + s.nWidth});
    const long long b = std::min<long long>({static_cast<long long>(R.bottom), y1, static_cast<long long>(y) + s.nRows});
    if (r <= l) continue;
    for (long long j = t; j < b; ++j) {
      const BYTE* pRow = s.Row(static_cast<long>(j - y));
      // The clip starts at the mask's first column, so bit 0 of the stored row is already the
      // first pixel to send and no copy is needed.
      if (l == x) {
        SendScanLineRuns(x, static_cast<INT>(j), static_cast<INT>(r - l), pRow, bPolarity);
        continue;
      }
      // The bit loop below only sets bits, so bits of the previous row would show through without
      // this.
      std::fill(buffer.begin(), buffer.end(), 0);
      if (RealignsMaskRowsByRenderer()) {
        // The second and third arguments are the first and last column relative to the mask, the
        // last one inclusive.
        m_pRender->ExtractPixels(1, static_cast<INT>(l - x), static_cast<INT>(r - x - 1), pRow, buffer.data(),
                                 static_cast<INT>(buffer.size()));
      } else {
        // Moves column l - x to bit 0. With x = 100 and l = 103, source column 3 becomes the top
        // bit of the first byte. Polarity is left to SendScanLineRuns, whose pixel count keeps the
        // zero padding from being drawn as clear bits.
        for (long long c = l - x, k = 0; c < r - x; ++c, ++k)
          if ((pRow[c / 8] >> (7 - c % 8)) & 1) buffer[static_cast<size_t>(k / 8)] |= static_cast<BYTE>(0x80 >> (k % 8));
      }
      SendScanLineRuns(static_cast<INT>(l), static_cast<INT>(j), static_cast<INT>(r - l), buffer.data(), bPolarity);
    }
  }
  return 0;
}

// --- render fall-backs ------------------------------------------------------------

INT CPdlPcl5::FillPathThroughMask(FillPathEvent* pEvent) {
  // The event is borrowed: path position, target, clip, mix and brush are changed for the render
  // and put back before the return.
  if (!pEvent || !m_pRender) return 0;
  FillPathEvent& e = *pEvent;
  const INT left = e.rcBounds.left, top = e.rcBounds.top;
  const INT w = Span(left, e.rcBounds.right) + FillMaskMargin(), h = Span(top, e.rcBounds.bottom) + FillMaskMargin();
  if (w < 1 || h < 1) return 0;
  // Done before the first offset, so that the shift and its reversal both act on the same form of
  // the points.
  if (e.pPath) e.pPath->PathDataToNonFixed();
  OffsetPath(m_pRender, e.pPath, -left, -top);
  CApiObjBitmap* const pTarget = e.pTarget;
  // Without a work bitmap the event's own target serves as the mask. pTarget keeps the original
  // pointer for the end of the method.
  CApiObjBitmap* pWork = m_pRender->GetRenderBitmap(e.pTarget, w, h);
  if (pWork) e.pTarget = pWork;
  // White background: the black fill leaves clear bits, which is why the mask is sent with
  // polarity 0.
  m_pRender->ClearRenderBitmap(e.pTarget, 0xFF, w, h);
  CApiObjRegion* const pClip = e.pClip;
  const DWORD dwMix = e.dwForeMix;
  // The clip is in page coordinates while the path now sits at the mask origin, so it is taken out
  // here and applied by SendImageScanLine. The mix likewise reaches the page as a raster
  // operation.
  e.pClip = nullptr;
  e.dwForeMix = kCopyPen;
  bool bDrawn;
  {
    // The inner scope restores the brush before SelectMaskBrush reads it; otherwise the page would
    // be filled in black.
    SolidBlack black(e.pBrush);
    bDrawn = m_pRender->RenderFillPath(pEvent);
  }
  e.pClip = pClip;
  e.dwForeMix = dwMix;
  OffsetPath(m_pRender, e.pPath, left, top);
  SelectMaskBrush(e.pBrush);
  const DWORD dwRop = static_cast<DWORD>(m_pRender->MixToRop(static_cast<INT>(dwMix)));
  SelectMaskPattern();
  if (bDrawn) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 0);
  if (pWork) {
    CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork);
    // The bitmap handed back on release becomes the target again, with the saved pointer as the
    // substitute when it is null.
    e.pTarget = pBack ? pBack : pTarget;
  }
  return 0;
}

// Follows the same borrow, render, restore and send order as FillPathThroughMask, but the mask has
// no added margin and the pattern comes from the pen.
INT CPdlPcl5::StrokePathThroughMask(StrokePathEvent* pEvent) {
  if (!pEvent || !m_pRender) return 0;
  StrokePathEvent& e = *pEvent;
  const INT left = e.rcBounds.left, top = e.rcBounds.top;
  const INT w = Span(left, e.rcBounds.right), h = Span(top, e.rcBounds.bottom);
  if (w < 1 || h < 1) return 0;
  if (e.pPath) e.pPath->PathDataToNonFixed();
  OffsetPath(m_pRender, e.pPath, -left, -top);
  CApiObjBitmap* const pTarget = e.pTarget;
  CApiObjBitmap* pWork = m_pRender->GetRenderBitmap(e.pTarget, w, h);
  if (pWork) e.pTarget = pWork;
  m_pRender->ClearRenderBitmap(e.pTarget, 0xFF, w, h);
  CApiObjRegion* const pClip = e.pClip;
  e.pClip = nullptr;
  bool bDrawn;
  {
    CApiObjBrush* pPenBrush = nullptr;
    if (e.pPen && (e.pPen->FindPenBrush() || !e.pPen->HasExactColor())) pPenBrush = e.pPen->FindPenBrush();
    // A pen without a brush leaves the pointer null, and SolidBlack then changes nothing.
    SolidBlack black(pPenBrush);
    bDrawn = m_pRender->RenderStrokePath(pEvent);
  }
  e.pClip = pClip;
  OffsetPath(m_pRender, e.pPath, left, top);
  SelectMaskPen(e.pPen);
  const DWORD dwRop = static_cast<DWORD>(m_pRender->MixToRop(static_cast<INT>(e.dwForeMix)));
  SelectMaskPattern();
  if (bDrawn) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 0);
  if (pWork) {
    CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork);
    e.pTarget = pBack ? pBack : pTarget;
  }
  return 0;
}

// Renders the same figure twice with a black inside and a white outline. On a white ground only
// the inside differs from it, on a black ground only the outline, so each pass isolates one part
// and can be sent in its own pattern.
INT CPdlPcl5::StrokeAndFillPathThroughMask(StrokeAndFillPathEvent* pEvent) {
  if (!pEvent || !m_pRender || !pEvent->pPen) return 0;
  StrokeAndFillPathEvent& e = *pEvent;
  // The mask pen comes from the job; without one nothing is drawn.
  CApiObjPen* pMaskPen = m_pPrintJob ? m_pPrintJob->CreatePenObject(0) : nullptr;
  // The pen object is owned here from this point on, so each later exit has to delete it.
  if (!pMaskPen) return 0;
  const INT left = e.rcBounds.left, top = e.rcBounds.top;
  const INT w = Span(left, e.rcBounds.right), h = Span(top, e.rcBounds.bottom);
  if (w < 1 || h < 1) {
    delete pMaskPen;
    return 0;
  }
  if (e.pPath) e.pPath->PathDataToNonFixed();
  OffsetPath(m_pRender, e.pPath, -left, -top);
  CApiObjBitmap* const pTarget = e.pTarget;
  CApiObjBitmap* pWork = m_pRender->GetRenderBitmap(e.pTarget, w, h);
  if (pWork) e.pTarget = pWork;
  CApiObjPen* const pPen = e.pPen;
  // Half the pen width, rounded up: 5 gives 3 and 4 gives 2.
  pMaskPen->SetWidth((pPen->GetWidth() + 1) / 2);
  pMaskPen->SetColor(0xFFFFFF, pWork);
  e.pPen = pMaskPen;
  const DWORD dwFore = e.dwForeMix, dwBack = e.dwBackMix;
  auto render = [&]() {
    // Replaces only the low four bits, which hold the mix code, and keeps the rest: 0x107 becomes
    // 0x10D. Both mixes and the brush are back to their real values when the lambda returns.
    e.dwForeMix = (dwFore & ~0xFu) | kCopyPen;
    e.dwBackMix = (dwBack & ~0xFu) | kCopyPen;
    SolidBlack black(e.pFillBrush);
    const bool b = m_pRender->RenderStrokeAndFillPath(pEvent);
    e.dwForeMix = dwFore;
    e.dwBackMix = dwBack;
    return b;
  };
  // Pass 1: the inside less the white outline band, in the fill brush.
  m_pRender->ClearRenderBitmap(e.pTarget, 0xFF, w, h);
  CApiObjRegion* const pClip = e.pClip;
  e.pClip = nullptr;
  const bool bFirst = render();
  e.pClip = pClip;
  SelectMaskBrush(e.pFillBrush);
  const DWORD dwRop = static_cast<DWORD>(m_pRender->MixToRop(static_cast<INT>(dwFore)));
  SelectMaskPattern();
  if (bFirst) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 0);
  // Pass 2: on black, the white band is the outline, in the pen's colour.
  m_pRender->ClearRenderBitmap(e.pTarget, 0x00, w, h);
  const bool bSecond = render();
  // The event gets its own pen back before the mask pen is deleted, so it does not keep a dangling
  // pointer.
  e.pPen = pPen;
  delete pMaskPen;
  SelectMaskPen(pPen);
  SelectMaskPattern();
  // Polarity 1 sends the set bits, the white band. Both passes must have rendered, so an outline
  // is not sent without its inside.
  if (bFirst && bSecond) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 1);
  // Undone only now because both passes need the path at the mask origin.
  OffsetPath(m_pRender, e.pPath, left, top);
  if (pWork) {
    CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork);
    e.pTarget = pBack ? pBack : pTarget;
  }
  return 0;
}

// --- scan-line rectangles ------------------------------------------------------------

INT CPdlPcl5::SendScanLineRects(CApiObjPath* pPath, CApiObjRegion* pClip) {
  if (!pPath) return 0;
  pPath->PathDataToNonFixed();
  // Fetched after the conversion, so the reader works on the converted data.
  const BYTE* pData = pPath->GetPathData();
  if (!pData) return 0;
  pcl5::PathReader reader(pData, pPath->GetDataSize());
  pcl5::PathRecord rec;
  while (reader.Next(&rec)) {
    // Records that do not start a figure, or do not have exactly four points, are skipped without
    // output.
    if ((rec.dwFlags & kFigureStart) && rec.dwCount == 4) {
      const pcl5::Point p0 = rec.At(0), p1 = rec.At(1), p2 = rec.At(2);
      // Relies on the corner order: point 0 gives left and top, point 1 the right, point 2 the
      // bottom. (10,5), (20,5), (20,8), (10,8) becomes 10, 5, 20, 8.
      FillRectClipped(RECT{p0.x, p0.y, p1.x, p2.y}, pClip);
    }
    if (rec.bLast || (rec.dwFlags & kLastRecord)) break;
  }
  return 1;
}

// --- large glyphs ---------------------------------------------------------------------

INT CPdlPcl5::SendGlyphRaster(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h, CApiObjRegion* pRegion,
                              const RECT& rcBox) {
  if (!pBits || w < 1 || h < 1) return 0;
  // Rows of the glyph image are padded to four bytes: a width of 35 needs 5 bytes and occupies 8.
  const size_t stride = ((static_cast<size_t>(w) + 7) / 8 + 3) / 4 * 4;
  // Rows the image holds.
  if (stride * static_cast<size_t>(h) > cbBits) return 0;
  const RECT* pR = nullptr;
  // Only a region that is a plain rectangle is used as the clip; with any other, or none, rcBox
  // limits the glyph.
  if (pRegion && pRegion->IsRectangle() && !(pRegion->IsPath() && pRegion->GetPathRegionData()))
    pR = pRegion->GetRectangle();
  const long long gx1 = static_cast<long long>(x) + w, gy1 = static_cast<long long>(y) + h;
  if (pR && (gx1 < pR->left || gy1 < pR->top || pR->right < x || pR->bottom < y)) return 0;
  long long left, right, top, bottom;
  if (pR) {
    left = std::max<long long>(pR->left, x);
    right = std::min<long long>(pR->right, gx1);
    top = std::max<long long>(pR->top, y);
    bottom = std::min<long long>(pR->bottom, gy1);
  } else {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires, even for an inverted box.
    auto clampX = [&](long long v) { return std::clamp<long long>(v, rcBox.left, std::max(rcBox.left, rcBox.right)); };
    auto clampY = [&](long long v) { return std::clamp<long long>(v, rcBox.top, std::max(rcBox.top, rcBox.bottom)); };
    left = std::max<long long>(clampX(x), 0);
    right = std::max<long long>(clampX(gx1), 0);
    top = std::max<long long>(clampY(y), 0);
    bottom = std::max<long long>(clampY(gy1), 0);
  }
  // The cursor cannot go left of or above the page.
  left = std::max<long long>(left, 0);
  top = std::max<long long>(top, 0);
  // An empty block draws nothing (a raster of width 0 is the page's width).
  if (right <= left || bottom <= top) return 0;
  CPcl5Writer& p = m_writer;
  // Called after all the rejections, so a glyph that is entirely cut away sends nothing.
  BeforeGlyphRaster();
  // A block that gets here lies inside the glyph cell, left >= x and right <= x + w and likewise
  // for the rows, so the reads below stay within the image.
  const INT width = static_cast<INT>(right - left), rows = static_cast<INT>(bottom - top);
  const size_t n = (static_cast<size_t>(width) + 7) / 8;
  std::vector<BYTE> row(n + 1);
  // The order matters: PCL takes raster width and height before the raster starts, and the start
  // with argument 1 places the image at the cursor.
  p.SetCursorPosition(static_cast<INT>(left), static_cast<INT>(top));
  p.SetRasterWidth(width);
  p.SetRasterHeight(rows);
  p.StartRasterGraphics(1);
  // Columns cut off at the left. With x = -3 and left = 0 it is 3, so source bit 3 becomes the
  // first bit of the sent row.
  const long long skip = left - x;
  for (INT r = 0; r < rows; ++r) {
    // top - y skips the image rows cut off above the block.
    const BYTE* src = pBits + static_cast<size_t>(top - y + r) * stride;
    std::fill(row.begin(), row.end(), 0);
    for (long long c = 0; c < width; ++c) {
      const long long sc = skip + c;
      if ((src[sc / 8] >> (7 - sc % 8)) & 1) row[static_cast<size_t>(c / 8)] |= static_cast<BYTE>(0x80 >> (c % 8));
    }
    SendPackedRow(n, row.data());
  }
  p.EndRasterGraphics();
  return 0;
}
