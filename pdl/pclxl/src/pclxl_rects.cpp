// Rectangles painted with the PCL XL Rectangle operator (no path), the
// scan-line rectangles of a path, and the render-module fallback that
// rasterises a path fill into a 1-bit bitmap whose runs are sent back as
// rectangles.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

void Trace(const char* pszName) { CTraceScope scope(pszName); }

constexpr size_t kRecordHeader = 8;
// A point is two 32-bit coordinates, x then y, as SendScanLines reads them.
constexpr size_t kPointSize = 8;
// Rectangle takes SHORT coordinates, so this is the largest value that survives the cast.
constexpr LONG kMaxCoordinate = 32767;

// a + b kept within the 32-bit range.
LONG SaturatedSum(LONGLONG a, LONGLONG b) { return static_cast<LONG>(std::clamp<LONGLONG>(a + b, INT32_MIN, INT32_MAX)); }

}  // namespace

// Each rectangle is widened to 64 bits first, so that adding 1 to a left or top of INT32_MAX
// cannot overflow. The result is 0 whether or not anything was written.
INT CPdlPclXL::SendRectPaint(const RECTL* pRects, DWORD dwCount) {
  Trace("CPdlPclXL::SendRectPaint()");
  if (!pRects) return 0;
  for (DWORD i = 0; i < dwCount; ++i) {
    LONGLONG v[4] = {pRects[i].left, pRects[i].top, pRects[i].right, pRects[i].bottom};
    // An empty or reversed side becomes one unit long. SendRectOnePack relies on this because it
    // passes top equal to bottom: a row at y = 50 arrives as 50..50 and leaves as 50..51.
    if (v[0] >= v[2]) v[2] = v[0] + 1;
    if (v[1] >= v[3]) v[3] = v[1] + 1;
    for (LONGLONG& x : v) x = std::clamp<LONGLONG>(x, 0, kMaxCoordinate);
    m_pWriter->Rectangle(static_cast<SHORT>(v[0]), static_cast<SHORT>(v[1]), static_cast<SHORT>(v[2]),
                         static_cast<SHORT>(v[3]));
  }
  return 0;
}

// Walks records made of a flag word, a point count and the points. Returns 0 without a path or
// path data, and 1 once the walk has run, even if no record gave a rectangle.
INT CPdlPclXL::SendScanLines(CApiObjPath* pPath) {
  Trace("CPdlPclXL::SendScanLines");
  if (!pPath) return 0;
  pPath->PathDataToNonFixed();
  const BYTE* pData = pPath->GetPathData();
  if (!pData) return 0;
  const size_t cbData = pPath->GetDataSize();
  size_t offset = 0;
  // Records are read only while their points lie within the data.
  while (cbData - offset >= kRecordHeader) {
    DWORD head[2];
    std::memcpy(head, pData + offset, sizeof(head));
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
    // wrapping: 40 bytes after the header allow at most 5 points. The check also keeps offset
    // within cbData, so the unsigned subtraction in the loop condition cannot wrap.
    if (head[1] > (cbData - offset - kRecordHeader) / kPointSize) break;
    const BYTE* pPoints = pData + offset + kRecordHeader;
    if ((head[0] & FLAG_PATH_BEGINSUBPATH) && head[1] == 4) {
      INT p[6];
      std::memcpy(p, pPoints, sizeof(p));  // first, second and third point
      // Left and top come from the first point, right from the second and bottom from the third.
      // Corners (10,20), (110,20), (110,21), (10,21) give Rectangle(10, 20, 110, 21).
      m_pWriter->Rectangle(static_cast<SHORT>(p[0]), static_cast<SHORT>(p[1]), static_cast<SHORT>(p[2]),
                           static_cast<SHORT>(p[5]));
    }
    if (head[0] & FLAG_PATH_END_FIGURE) break;
    offset += kRecordHeader + static_cast<size_t>(head[1]) * kPointSize;
  }
  return 1;
}

// Sends one rectangle per run of painted pixels, reading bits from the most significant down. A
// nonzero nPolarity paints the 1 bits, zero the 0 bits. pBits must hold nWidth bits, as no size is
// passed. With polarity 0 and width 8, the byte 0x1F has bits 0 to 2 clear and gives one run, sent
// as x to x + 2.
INT CPdlPclXL::SendRectOnePack(INT x, INT y, INT nWidth, const BYTE* pBits, INT nPolarity) {
  if (!pBits) return 0;
  INT nStart = -1;
  for (INT i = 0; i < nWidth; ++i) {
    const bool bBit = (pBits[i / 8] >> (7 - i % 8)) & 1;
    const bool bSet = nPolarity ? bBit : !bBit;
    if (bSet && nStart < 0) {
      nStart = i;
    } else if (!bSet && nStart >= 0) {
      const RECTL rc{SaturatedSum(x, nStart), y, SaturatedSum(x, i - 1), y};
      SendRectPaint(&rc, 1);
      nStart = -1;
    }
  }
  // A run that reaches the end of the row meets no opposite bit in the loop, so it is sent here.
  if (nStart >= 0) {
    const RECTL rc{SaturatedSum(x, nStart), y, SaturatedSum(x, static_cast<LONGLONG>(nWidth) - 1), y};
    SendRectPaint(&rc, 1);
  }
  return 0;
}

INT CPdlPclXL::SendImageScanLine(CApiObjBitmap* pBitmap, INT x, INT y, INT nWidth, INT nHeight, CApiObjRegion* pClip,
                                 DWORD dwRop, INT nPolarity) {
  Trace("CPdlPclXL::SendImageScanLine()");
  if (!m_pRender) return 1;
  if (!pBitmap || nWidth <= 0 || nHeight <= 0) return 0;
  const BYTE* pBits = static_cast<const BYTE*>(pBitmap->GetBits());
  const BITMAPINFOHEADER* pInfo = pBitmap->GetBitmapInfo();
  const DWORD stride = pBitmap->GetStride();
  // Only 1-bit bitmaps with a positive height, whose rows are stored bottom row first, are
  // handled; the row formula below depends on that order.
  if (!pBits || !pInfo || stride == 0 || stride > 0x7FFFFFFF || pInfo->biBitCount != 1 || pInfo->biHeight <= 0) return 0;
  // The rows and columns this bitmap really holds.
  const LONGLONG H = pInfo->biHeight;
  const LONGLONG cols = std::min<LONGLONG>(pInfo->biWidth, static_cast<LONGLONG>(stride) * 8);
  std::vector<BYTE> buffer;
  try {
    buffer.assign(stride, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ClipRect* pRects = nullptr;
  DWORD dwCount = m_pRender->GetClipRects(pClip, &pRects);
  if (dwCount == 0xFFFFFFFFu) return 0;
  ClipRect whole{x, y, SaturatedSum(x, nWidth), SaturatedSum(y, nHeight)};
  // Without clip rectangles the whole image area serves as the single one, so the loop needs no
  // separate unclipped case.
  if (dwCount == 0 || !pRects) {
    pRects = &whole;
    dwCount = 1;
  }
  SendROP(dwRop);
  m_pWriter->SetFillMode(0);
  const LONGLONG x1 = static_cast<LONGLONG>(x) + nWidth;
  const LONGLONG y1 = static_cast<LONGLONG>(y) + nHeight;
  for (DWORD i = 0; i < dwCount; ++i) {
    const ClipRect& r = pRects[i];
    // This is a coarse test that lets touching edges through; the empty intersections it leaves
    // are dropped by the right <= left test and by the row loop.
    if (!(y1 >= r.top && x1 >= r.left && r.bottom >= y && r.right >= x)) continue;
    // The part of the area under the rectangle, within the bitmap's rows
    // and columns (page row v is stored row y + H - 1 - v).
    const LONGLONG left = std::max<LONGLONG>(r.left, x);
    const LONGLONG right = std::min<LONGLONG>({static_cast<LONGLONG>(r.right), x1, x + cols});
    const LONGLONG top = std::max<LONGLONG>(r.top, y);
    const LONGLONG bottom = std::min<LONGLONG>({static_cast<LONGLONG>(r.bottom), y1, y + H});
    if (right <= left) continue;
    for (LONGLONG v = top; v < bottom; ++v) {
      // With y = 100 and H = 50, page row 100 is stored row 49 and page row 149 is stored row 0.
      const LONGLONG stored = y + H - 1 - v;
      if (stored < 0 || stored >= H) continue;
      const BYTE* pRow = pBits + static_cast<size_t>(stored) * stride;
      // SendRectOnePack starts at bit 0 of its row, so a part that begins inside the image is
      // first extracted into the buffer. With x = 100, left = 105 and right = 120, pixels 5 to 19
      // are taken and 15 are scanned.
      if (left > x) {
        // The last pixel is passed inclusive, so that the copy stays in the row.
        m_pRender->ExtractPixels(1, static_cast<INT>(left - x), static_cast<INT>(right - x - 1), pRow, buffer.data(),
                                 static_cast<INT>(stride));
        SendRectOnePack(static_cast<INT>(left), static_cast<INT>(v), static_cast<INT>(right - left), buffer.data(),
                        nPolarity);
      } else {
        SendRectOnePack(static_cast<INT>(left), static_cast<INT>(v), static_cast<INT>(right - left), pRow, nPolarity);
      }
    }
  }
  return 0;
}

// Returns 1, with nothing written, when there is no renderer. The event's path, brush and clip are
// changed for the rendering and must be put back before returning.
INT CPdlPclXL::FillPathByRender(FillPathEvent* pEvent) {
  Trace("CPdlPclXL::FillPathByRender()");
  if (!m_pRender) return 1;
  if (!pEvent) return 0;
  const INT x0 = pEvent->rcBounds.left;
  const INT y0 = pEvent->rcBounds.top;
  const INT w = SaturatedSum(pEvent->rcBounds.right, -static_cast<LONGLONG>(pEvent->rcBounds.left));
  const INT h = SaturatedSum(pEvent->rcBounds.bottom, -static_cast<LONGLONG>(pEvent->rcBounds.top));
  BYTE* pPathData = nullptr;
  if (pEvent->pPath) {
    pEvent->pPath->PathDataToNonFixed();
    pPathData = pEvent->pPath->GetPathData();
    // The path is moved so that the top left of its bounds falls on the bitmap's origin; the same
    // offsets are added back after rendering.
    if (pPathData) m_pRender->OffsetPathPoints(pPathData, SaturatedSum(0, -static_cast<LONGLONG>(x0)),
                                               SaturatedSum(0, -static_cast<LONGLONG>(y0)));
  }
  CApiObjBitmap* pWork = m_pRender->GetRenderBitmap(pEvent->pTarget, w, h);
  if (pWork) pEvent->pTarget = pWork;
  // The background must be 1 bits, because the runs are later sent with polarity 0, which paints
  // the 0 bits left by the black brush.
  m_pRender->ClearRenderBitmap(pEvent->pTarget, 255, w, h);

  // Rendered unclipped in solid black; the record is put back afterwards.
  CApiObjRegion* const pClip = pEvent->pClip;
  pEvent->pClip = nullptr;
  LOGBRUSH* pLog = pEvent->pBrush ? pEvent->pBrush->GetLogBrush() : nullptr;
  const LOGBRUSH saved = pLog ? *pLog : LOGBRUSH{};
  if (pLog) {
    pLog->lbStyle = BS_SOLID;
    pLog->lbColor = 0;
  }
  const bool bDrawn = m_pRender->RenderFillPath(pEvent);
  if (pLog) {
    pLog->lbStyle = saved.lbStyle;
    pLog->lbColor = saved.lbColor;
  }
  if (pEvent->pPath) {
    // The data pointer is fetched again rather than reused, so the points moved back are those the
    // path holds after rendering.
    if (BYTE* pAgain = pEvent->pPath->GetPathData()) m_pRender->OffsetPathPoints(pAgain, x0, y0);
  }
  pEvent->pClip = pClip;

  m_pWriter->SetClipToPage();
  m_pWriter->SetNullPen();
  // The brush must have its own style and colour back by now, since this is what colours the
  // rectangles; the black was only for the bitmap.
  SendBrushFill(pEvent->pBrush);
  const INT nRop = m_pRender->MixToRop(static_cast<INT>(pEvent->dwForeMix));
  // The clip left out of the rendering is applied here, by cutting the runs to its rectangles.
  if (bDrawn) SendImageScanLine(pEvent->pTarget, x0, y0, w, h, pClip, static_cast<DWORD>(nRop), 0);
  if (pWork) {
    if (CApiObjBitmap* pBack = m_pRender->ReleaseRenderBitmap(pWork)) pEvent->pTarget = pBack;
  }
  return 0;
}
