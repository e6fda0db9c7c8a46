// Pixel-level output of the colour PCL5 emitter: paths the renderer draws
// into a black-and-white mask (when PCL cannot express their clip), masks
// as one-row rectangle fills of the current pattern, the scan-line
// rectangles of a band, and glyph images as raster images cut to the clip.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/render_records.h"
#include "pcl5c_raster.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "rndr_image/image_utils.h"

namespace {

// Prints shapes as rows of filled rectangles. The render methods move the path to the origin, draw
// it into a black-and-white mask, select the real brush or pen, and hand the mask to
// SendImageScanLine, which cuts it to the clip and lets SendScanLineRuns fill each run. The fills
// take whatever pattern is current, so the brush or pen must be selected and SetPatternIdFromBrush
// called before the mask is sent. The event serves as scratch space, so its borrowed fields are
// put back before the method returns.
constexpr DWORD kClipNothing = 0xFFFFFFFFu;
constexpr DWORD kFigureStart = 0x10;
constexpr DWORD kLastRecord = 0x100;
constexpr DWORD kCopyPen = 13;

// Subtracts in 64 bits and clamps, so far-apart bounds cannot wrap round to the wrong sign.
// Reversed bounds give a negative size, which the callers reject.
INT Span(LONG a, LONG b) {
  return static_cast<INT>(std::clamp<long long>(static_cast<long long>(b) - a, INT32_MIN, INT32_MAX));
}

// The brush made solid black for a renderer call, put back after it.
class SolidBlack {
 public:
  // Edits the brush's own LOGBRUSH in place, so the brush must outlive this object. A null brush,
  // or one without a LOGBRUSH, makes both constructor and destructor do nothing.
  explicit SolidBlack(CApiObjBrush* pBrush) : m_pLog(pBrush ? pBrush->GetLogBrush() : nullptr) {
    if (!m_pLog) return;
    m_saved = *m_pLog;
    m_pLog->lbStyle = 0;
    m_pLog->lbColor = 0;
  }
  ~SolidBlack() {
    if (!m_pLog) return;
    m_pLog->lbStyle = m_saved.lbStyle;
    m_pLog->lbColor = m_saved.lbColor;
  }
  SolidBlack(const SolidBlack&) = delete;
  SolidBlack& operator=(const SolidBlack&) = delete;

 private:
  LOGBRUSH* m_pLog;
  LOGBRUSH m_saved{};
};

// The path moved to the mask origin and back.
BYTE* OffsetPath(CApiRender* pRender, CApiObjPath* pPath, INT dx, INT dy) {
  // Shifts the stored points themselves, so each call needs a later one with the opposite offsets,
  // or the caller's path stays displaced.
  if (!pPath) return nullptr;
  BYTE* p = pPath->GetPathData();
  if (p) pRender->OffsetPathPoints(p, dx, dy);
  return p;
}

}  // namespace

// --- masks ------------------------------------------------------------------------

INT CPdlPcl5C::SendScanLineRuns(INT x0, INT y, INT nCount, const BYTE* pRow, BYTE bPolarity) {
  // Fills each run of marked pixels as a rectangle one row high with an inclusive right edge. Row
  // byte 0x3C with polarity 1, x0 100 and nCount 8 marks bits 2 to 5 and fills 102 to 105. The
  // loop goes one step past the last pixel so that a run touching the right edge is closed too.
  INT start = -1;
  for (INT i = 0; i <= nCount; ++i) {
    bool on = false;
    if (i < nCount) {
      // Polarity 0 inverts the byte, so black pixels, stored as 0 bits, become the marks. The
      // bound check above keeps the extra step from reading beyond the row.
      const BYTE b = bPolarity ? pRow[i / 8] : static_cast<BYTE>(~pRow[i / 8]);
      on = (b & (0x80 >> (i % 8))) != 0;
    }
    if (on && start < 0) start = i;
    if (!on && start >= 0) {
      FillRectClipped(RECT{x0 + start, y, x0 + i - 1, y}, nullptr);
      start = -1;
    }
  }
  return 0;
}

INT CPdlPcl5C::SendImageScanLine(CApiObjBitmap* pBitmap, INT x, INT y, INT w, INT h, CApiObjRegion* pClip,
                                 DWORD dwRop, BYTE bPolarity) {
  CTraceScope trace("CPdlPcl5C::SendImageScanLine()");
  if (!pBitmap || w < 1 || h < 1 || !m_pRender) return 0;
  pcl5c::ImageSource s;
  if (!s.Make(pBitmap) || s.nBitCount != 1 || s.bTopDown) return 0;
  std::vector<BYTE> buffer(s.cbStride + 1, 0);
  ClipRect* pRects = nullptr;
  DWORD n = m_pRender->GetClipRects(pClip, &pRects);
  if (n == kClipNothing || (n & 0x80000000u)) return 0;
  const ClipRect whole{x, y, static_cast<LONG>(std::min<long long>(static_cast<long long>(x) + w, INT32_MAX)),
                       static_cast<LONG>(std::min<long long>(static_cast<long long>(y) + h, INT32_MAX))};
  // A count of zero means there are no clip rectangles to cut by, so the whole mask area stands in
  // as one; a clip that lets nothing through has already returned above.
  if (n == 0 || !pRects) {
    pRects = const_cast<ClipRect*>(&whole);
    n = 1;
  }
  SetRop3(dwRop);
  const long long x1 = static_cast<long long>(x) + w, y1 = static_cast<long long>(y) + h;
  for (DWORD i = 0; i < n; ++i) {
    const ClipRect& R = pRects[i];
    // This test also lets through rectangles that merely touch the mask. They draw nothing: with
    // R.right equal to x, r equals l and the rectangle is skipped, and a touching row range leaves
    // the loop empty.
    if (!(R.top <= y1 && R.left <= x1 && R.bottom >= y && R.right >= x)) continue;
    // Within the mask's own columns and rows as well.
    const long long l = std::max<long long>(R.left, x), t = std::max<long long>(R.top, y);
    const long long r = std::min<long long>({static_cast<long long>(R.right), x1, static_cast<long long>(x) + s.nWidth});
    const long long b = std::min<long long>({static_cast<long long>(R.bottom), y1, static_cast<long long>(y) + s.nRows});
    if (r <= l) continue;
    for (long long j = t; j < b; ++j) {
      const BYTE* pRow = s.Row(static_cast<long>(j - y));
      // When the visible part starts at the mask's first column, the row can be read as it is.
      // Otherwise its bits must first be moved to start at bit 0, where SendScanLineRuns begins
      // reading.
      if (l == x) {
        SendScanLineRuns(x, static_cast<INT>(j), static_cast<INT>(r - l), pRow, bPolarity);
        continue;
      }
      // The copy below only sets bits, so marks from the previous row would remain without this
      // clearing.
      std::fill(buffer.begin(), buffer.end(), 0);
      // With x 100 and l 103, c starts at 3, so mask column 3 lands in bit 0 of the buffer and is
      // drawn at 103.
      for (long long c = l - x, k = 0; c < r - x; ++c, ++k)
        if ((pRow[c / 8] >> (7 - c % 8)) & 1) buffer[static_cast<size_t>(k / 8)] |= static_cast<BYTE>(0x80 >> (k % 8));
      SendScanLineRuns(static_cast<INT>(l), static_cast<INT>(j), static_cast<INT>(r - l), buffer.data(), bPolarity);
    }
  }
  return 0;
}

// --- render fall-backs ------------------------------------------------------------

INT CPdlPcl5C::FillPathByRender(FillPathEvent* pEvent) {
  if (!pEvent || !m_pRender) return 0;
  FillPathEvent& e = *pEvent;
  const INT left = e.rcBounds.left, top = e.rcBounds.top;
  // The fill counts its right and bottom bounds as inside, hence the added one: 10 to 19 gives a
  // width of 10. The two stroke variants below do not add it.
  const INT w = Span(left, e.rcBounds.right) + 1, h = Span(top, e.rcBounds.bottom) + 1;
  if (w < 1 || h < 1) return 0;
  if (e.pPath) e.pPath->PathDataToNonFixed();
  OffsetPath(m_pRender, e.pPath, -left, -top);
  CApiObjBitmap* const pTarget = e.pTarget;
  CApiObjBitmap* pWork = m_pRender->GetRenderBitmap(e.pTarget, w, h);
  // If no work bitmap is supplied, the event's own target stays in use and the release step at the
  // end is skipped.
  if (pWork) e.pTarget = pWork;
  m_pRender->ClearRenderBitmap(e.pTarget, 0xFF, w, h);
  CApiObjRegion* const pClip = e.pClip;
  const DWORD dwMix = e.dwForeMix;
  // The mask is drawn at the origin while the clip is in page coordinates, so the clip is taken
  // off here and applied when the mask is sent. The mix is likewise replaced by a plain copy, and
  // the real one becomes the ROP of the fills.
  e.pClip = nullptr;
  e.dwForeMix = kCopyPen;
  bool bDrawn;
  {
    SolidBlack black(e.pBrush);
    bDrawn = m_pRender->RenderFillPath(pEvent);
  }
  e.pClip = pClip;
  e.dwForeMix = dwMix;
  // Moved back whether or not the drawing succeeded; a failure only suppresses the sending below.
  OffsetPath(m_pRender, e.pPath, left, top);
  SelectHpglBrush(e.pBrush, 0);
  const DWORD dwRop = static_cast<DWORD>(m_pRender->MixToRop(static_cast<INT>(dwMix)));
  SetPatternIdFromBrush();
  if (bDrawn) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 0);
  if (pWork) {
    // Releasing may hand back a bitmap to use as the target; if it returns null, the target saved
    // at the start is put back.
    CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork);
    e.pTarget = pBack ? pBack : pTarget;
  }
  return 0;
}

INT CPdlPcl5C::StrokePathByRender(StrokePathEvent* pEvent) {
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
    // A pen without a brush leaves pPenBrush null, and the guard then changes nothing. Its scope
    // ends before SelectHpglPen, which therefore sees the pen's real colour.
    SolidBlack black(pPenBrush);
    bDrawn = m_pRender->RenderStrokePath(pEvent);
  }
  e.pClip = pClip;
  OffsetPath(m_pRender, e.pPath, left, top);
  SelectHpglPen(e.pPen);
  const DWORD dwRop = static_cast<DWORD>(m_pRender->MixToRop(static_cast<INT>(e.dwForeMix)));
  SetPatternIdFromBrush();
  if (bDrawn) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 0);
  if (pWork) {
    CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork);
    e.pTarget = pBack ? pBack : pTarget;
  }
  return 0;
}

INT CPdlPcl5C::StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent) {
  if (!pEvent || !m_pRender || !pEvent->pPen) return 0;
  StrokeAndFillPathEvent& e = *pEvent;
  // The mask pen comes from the job; without one nothing is drawn.
  CApiObjPen* pMaskPen = m_pPrintJob ? m_pPrintJob->CreatePenObject(0) : nullptr;
  // From here on this method owns the mask pen and must delete it on each way out, including the
  // early return for empty bounds.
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
  // Half the real width, rounded up: 5 becomes 3 and 4 becomes 2.
  pMaskPen->SetWidth((pPen->GetWidth() + 1) / 2);
  pMaskPen->SetColor(0xFFFFFF, pWork);
  e.pPen = pMaskPen;
  const DWORD dwFore = e.dwForeMix, dwBack = e.dwBackMix;
  auto render = [&]() {
    // Only the low four bits of each mix are replaced, so 0x107 becomes 0x10D; the saved values
    // return after each pass.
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
  SelectHpglBrush(e.pFillBrush, 0);
  const DWORD dwRop = static_cast<DWORD>(m_pRender->MixToRop(static_cast<INT>(dwFore)));
  SetPatternIdFromBrush();
  if (bFirst) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 0);
  // Pass 2: on black, the white band is the outline, in the pen's colour.
  m_pRender->ClearRenderBitmap(e.pTarget, 0x00, w, h);
  const bool bSecond = render();
  // The real pen goes back into the event before the mask pen is deleted, so the event never
  // points at a freed object.
  e.pPen = pPen;
  delete pMaskPen;
  SelectHpglPen(pPen);
  SetPatternIdFromBrush();
  // Polarity 1 because the marks are now the white pixels. If the first pass failed, the outline
  // is not sent either.
  if (bFirst && bSecond) SendImageScanLine(e.pTarget, left, top, w, h, pClip, dwRop, 1);
  OffsetPath(m_pRender, e.pPath, left, top);
  if (pWork) {
    CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork);
    e.pTarget = pBack ? pBack : pTarget;
  }
  return 0;
}

// --- scan-line rectangles ------------------------------------------------------------

INT CPdlPcl5C::SendScanLineRects(CApiObjPath* pPath, CApiObjRegion* pClip) {
  if (!pPath) return 0;
  pPath->PathDataToNonFixed();
  const BYTE* pData = pPath->GetPathData();
  if (!pData) return 0;
  pcl5::PathReader reader(pData, pPath->GetDataSize());
  pcl5::PathRecord rec;
  while (reader.Next(&rec)) {
    // Only four-point records that open a figure are drawn, as upright rectangles. Points (10,5),
    // (20,5), (20,8), (10,8) give left 10, top 5, right 20 and bottom 8; the fourth point is not
    // read. Other records are passed over.
    if ((rec.dwFlags & kFigureStart) && rec.dwCount == 4) {
      const pcl5::Point p0 = rec.At(0), p1 = rec.At(1), p2 = rec.At(2);
      FillRectClipped(RECT{p0.x, p0.y, p1.x, p2.y}, pClip);
    }
    if (rec.bLast || (rec.dwFlags & kLastRecord)) break;
  }
  return 1;
}

// --- large glyphs ---------------------------------------------------------------------

INT CPdlPcl5C::SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h,
                                   CApiObjRegion* pRegion, const RECT& rcBox) {
  const bool bMono = m_nColorClass == 1;
  CTraceScope trace(bMono ? "CPdlPcl5C::SendLargeBitmapFontMono()" : "CPdlPcl5C::SendLargeBitmapFont()");
  return SendGlyphImage(pBits, cbBits, x, y, w, h, pRegion, rcBox, !bMono);
}

void CPdlPcl5C::ConfigureGlyphImage() {
  ConfigureImage(0, 1, 1);
  // Index 0 is white and index 1 black, so set bits in the glyph's one-bit image come out black.
  static const RGBQUAD kWhiteBlack[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  SendImagePalette(false, kWhiteBlack, 2);
}

void CPdlPcl5C::EndGlyphImage() { Printer().EndRasterGraphics(); }
