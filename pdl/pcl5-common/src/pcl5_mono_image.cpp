// The 1-bit raster images of both PCL5 emitters: their rows complemented
// (a source 1 bit is paper white, a PCL 1 bit ink), cut by the clip as one
// image, as one-row images, or as the two passes of a mask clip; other
// sources converted to 1 bit by the renderer first.
//
// Each clip form has its sender (no clip, one rectangle, one-row images,
// mask clip and the block of its passes), traced under the module's own
// names. Rows are compressed by row (delta row, or PackBits when the delta
// exceeds a quarter of the row), or adaptively where the model takes it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/model_header_words.h"
#include "framework/page_rows.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/render_records.h"
#include "pdl/pcl5/pcl5_raster.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "rndr_image/image_utils.h"

using pcl5::ImageSource;
using pcl5::RasterRows;

namespace {

constexpr BYTE Rop3(DWORD dwRop) { return static_cast<BYTE>(dwRop >> 16); }
constexpr DWORD kClipNothing = 0xFFFFFFFFu;
constexpr unsigned long long kMaxWorkBytes = 1ull << 28;

// A 1-bit window as the image senders take it: top-down rows of B bytes,
// ink as 1 bits, the pixels past the width clear.
struct MonoWindow {
  INT nWidth = 0, nRows = 0;
  size_t cbRow = 0;
  std::vector<BYTE> bits;
  BYTE* Row(INT r) { return bits.data() + static_cast<size_t>(r) * cbRow; }
};

void ClearTail(BYTE* pRow, INT nWidth, size_t cbRow) {
  if (nWidth % 8) pRow[nWidth / 8] = static_cast<BYTE>(pRow[nWidth / 8] & (0xFF00 >> (nWidth % 8)));
  for (size_t i = (static_cast<size_t>(nWidth) + 7) / 8; i < cbRow; ++i) pRow[i] = 0;
}

// Rows of a window of a 1-bit source, inverted into ink. The rows of a page
// surface that no writer marked since its erase all hold the same bytes: a
// row of them after another is the same ink, copied without reading it.
bool ExtractWindow(const ImageSource& s, INT sx, INT sy, INT w, INT h, MonoWindow* pOut, CApiPageRows* pMarks) {
  pOut->nWidth = w;
  pOut->nRows = h;
  pOut->cbRow = (static_cast<size_t>(w) + 7) / 8;
  if (static_cast<unsigned long long>(pOut->cbRow) * static_cast<unsigned>(h) > kMaxWorkBytes) return false;
  pOut->bits.assign(pOut->cbRow * static_cast<size_t>(h), 0);
  for (INT r = 0; r < h; ++r) {
    BYTE* d = pOut->Row(r);
    const LONGLONG llRow = static_cast<LONGLONG>(sy) + r;
    if (pMarks && r > 0 && llRow < INT32_MAX &&
        !pMarks->AnyRowMarked(static_cast<LONG>(llRow - 1), static_cast<LONG>(llRow + 1))) {
      std::memcpy(d, pOut->Row(r - 1), pOut->cbRow);
      continue;
    }
    const BYTE* src = s.Row(sy + r);
    for (INT x = 0; x < w; ++x) {
      const INT c = sx + x;
      if (!((src[c / 8] >> (7 - c % 8)) & 1)) d[x / 8] = static_cast<BYTE>(d[x / 8] | (0x80 >> (x % 8)));
    }
  }
  return true;
}

// The renderer's bottom-up 1-bit conversion (1 bits white) made a window.
bool WindowFromConverted(const std::vector<BYTE>& work, size_t cbStride, INT w, INT h, MonoWindow* pOut) {
  pOut->nWidth = w;
  pOut->nRows = h;
  pOut->cbRow = (static_cast<size_t>(w) + 7) / 8;
  pOut->bits.assign(pOut->cbRow * static_cast<size_t>(h), 0);
  for (INT r = 0; r < h; ++r) {
    const BYTE* src = work.data() + static_cast<size_t>(h - 1 - r) * cbStride;
    BYTE* d = pOut->Row(r);
    for (size_t i = 0; i < pOut->cbRow; ++i) d[i] = static_cast<BYTE>(~src[i]);
    ClearTail(d, w, pOut->cbRow);
  }
  return true;
}

// One axis of a window cut to [0, limit), the destination moving with it.
bool Fit(INT* a, INT* n, INT* d, INT limit) {
  const long long lo = std::max<long long>(*a, 0), hi = std::min<long long>(static_cast<long long>(*a) + *n, limit);
  if (hi <= lo) return false;
  *d = static_cast<INT>(*d + (lo - *a));
  *a = static_cast<INT>(lo);
  *n = static_cast<INT>(hi - lo);
  return true;
}

// The part of an image at (x, y), w x h, inside the rectangle and on the
// page; false when there is none.
struct Part {
  long long x0, x1, y0, y1;  // right and bottom exclusive
};
bool PartIn(const ClipRect& R, INT x, INT y, INT w, INT h, Part* p) {
  p->x0 = std::max<long long>({R.left, x, 0});
  p->x1 = std::min<long long>(R.right, static_cast<long long>(x) + w);
  p->y0 = std::max<long long>({R.top, y, 0});
  p->y1 = std::min<long long>(R.bottom, static_cast<long long>(y) + h);
  return p->x1 > p->x0 && p->y1 > p->y0;
}

constexpr ClipRect kPage{0, 0, 0x3FFFFFFF, 0x3FFFFFFF};

}  // namespace

// --- bit helpers -----------------------------------------------------------------

INT CPdlPcl5::GetPaletteClass(const RGBQUAD* pColors, INT nColors) {
  if (!pColors) return 0;
  if (nColors < 2) return 2;
  const INT g0 = GrayLevelOf(RGB(pColors[0].rgbRed, pColors[0].rgbGreen, pColors[0].rgbBlue));
  const INT g1 = GrayLevelOf(RGB(pColors[1].rgbRed, pColors[1].rgbGreen, pColors[1].rgbBlue));
  if (g0 == 0 && g1 == 255) return 0;
  if (g0 == 255 && g1 == 0) return 1;
  return 2;
}

void CPdlPcl5::CopyBitsShifted(size_t nBitOffset, size_t cbSource, size_t cbDest, const BYTE* pSource,
                               BYTE* pDest) {
  if (!pSource || !pDest || !cbSource || !cbDest) return;
  const BYTE* s = pSource + nBitOffset / 8;
  const unsigned k = static_cast<unsigned>(nBitOffset % 8);
  if (k == 0) {
    std::memcpy(pDest, s, std::min(cbSource, cbDest));
    return;
  }
  const size_t n = std::min(cbSource - 1, cbDest);
  for (size_t i = 0; i < n; ++i) pDest[i] = static_cast<BYTE>((s[i] << k) | (s[i + 1] >> (8 - k)));
  if (cbDest >= cbSource) pDest[cbSource - 1] = static_cast<BYTE>(s[cbSource - 1] << k);
}

void CPdlPcl5::MergeMaskSpan(INT nFirst, INT nLast, const BYTE* pSource, BYTE* pPlaneA, BYTE* pPlaneB) {
  if (nFirst < 0 || nLast < nFirst || !pSource || !pPlaneA || !pPlaneB) return;
  const INT b0 = nFirst / 8, b1 = nLast / 8;
  for (INT i = b0; i <= b1; ++i) {
    BYTE m = 0xFF;
    if (i == b0) m = static_cast<BYTE>(m & (0xFF >> (nFirst % 8)));
    if (i == b1) m = static_cast<BYTE>(m & (0xFF00 >> (nLast % 8 + 1)));
    pPlaneA[i] = static_cast<BYTE>(pPlaneA[i] | (pSource[i] & m));
    pPlaneB[i] = static_cast<BYTE>(pPlaneB[i] & (pSource[i] | static_cast<BYTE>(~m)));
  }
}

// --- raster frames ---------------------------------------------------------------

// Opens one 1-bit raster image of width pixels and rows rows at (x, y)
// when its rows can be compressed; the caller adds the rows and ends it.
static bool StartMonoFrame(CPcl5Writer& w, const RasterRows& out, INT x, INT y, INT width, INT rows) {
  if (!out.Ready()) return false;
  w.SetCursorPosition(x, y);
  w.SetRasterWidth(width);
  w.SetRasterHeight(rows);
  w.StartRasterGraphics(1);
  return true;
}

// The frame of one 1-bit raster image at (x, y): rows r0 .. r0 + rows - 1
// of the top-down rows (cbStride bytes each), from column c0, width pixels
// each, realigned to bit 0 with the pixels past the width clear.
static void SendMonoFrame(CPdlPcl5& pdl, const BYTE* pRows, size_t cbStride, INT x, INT y, INT c0, INT width, INT r0,
                          INT rows, bool bAdaptive) {
  if (width <= 0 || rows <= 0) return;
  CPcl5Writer& w = pdl.Writer();
  const size_t cb = (static_cast<size_t>(width) + 7) / 8;
  RasterRows out(w, pdl.m_pRender, cb, rows, bAdaptive);
  if (!StartMonoFrame(w, out, x, y, width, rows)) return;
  std::vector<BYTE> row(cb + 1);
  const size_t skip = static_cast<size_t>(c0);
  const size_t cbSource = (skip + static_cast<size_t>(width) - 1) / 8 - skip / 8 + 1;
  for (INT r = 0; r < rows; ++r) {
    std::fill(row.begin(), row.end(), 0);
    CPdlPcl5::CopyBitsShifted(skip, cbSource, cb, pRows + static_cast<size_t>(r0 + r) * cbStride, row.data());
    ClearTail(row.data(), width, cb);
    out.Add(row.data());
  }
  w.EndRasterGraphics();
}

INT CPdlPcl5::SendImageMonoNoClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kNoClip));
  Part p;
  if (!pRows || !PartIn(kPage, x, y, nWidth, nHeight, &p)) return 0;
  SendMonoFrame(*this, pRows, cbStride, static_cast<INT>(p.x0), static_cast<INT>(p.y0), static_cast<INT>(p.x0 - x),
                static_cast<INT>(p.x1 - p.x0), static_cast<INT>(p.y0 - y), static_cast<INT>(p.y1 - p.y0),
                UsesAdaptiveCompression());
  return 0;
}

INT CPdlPcl5::SendImageMonoRectClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                                    const ClipRect& rc) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kRectClip));
  Part p;
  if (!pRows || !PartIn(rc, x, y, nWidth, nHeight, &p)) return 0;
  SendMonoFrame(*this, pRows, cbStride, static_cast<INT>(p.x0), static_cast<INT>(p.y0), static_cast<INT>(p.x0 - x),
                static_cast<INT>(p.x1 - p.x0), static_cast<INT>(p.y0 - y), static_cast<INT>(p.y1 - p.y0),
                UsesAdaptiveCompression());
  return 0;
}

INT CPdlPcl5::SendImageMonoScanClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                                    const ClipRect* pRects, DWORD nRects) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kScanClip));
  if (!pRows || !pRects) return 0;
  std::vector<BYTE> row;
  for (DWORD i = 0; i < nRects; ++i) {
    Part p;
    if (!PartIn(pRects[i], x, y, nWidth, nHeight, &p)) continue;
    const INT width = static_cast<INT>(p.x1 - p.x0);
    const size_t skip = static_cast<size_t>(p.x0 - x);
    const size_t cb = (static_cast<size_t>(width) + 7) / 8;
    const size_t cbSource = (skip + static_cast<size_t>(width) - 1) / 8 - skip / 8 + 1;
    row.assign(cb, 0);
    for (long long Y = p.y0; Y < p.y1; ++Y) {
      CopyBitsShifted(skip, cbSource, cb, pRows + static_cast<size_t>(Y - y) * cbStride, row.data());
      ClearTail(row.data(), width, cb);
      SendRasterRow(static_cast<INT>(p.x0), static_cast<INT>(Y), width, cb, row.data());
    }
  }
  return 0;
}

INT CPdlPcl5::SendRasterRow(INT x, INT y, INT nWidth, size_t cbCount, const BYTE* pData) {
  if (!pData || nWidth <= 0 || cbCount < (static_cast<size_t>(nWidth) + 7) / 8 || cbCount > 0xFFFF) return 0;
  m_writer.SetCursorPosition(x, y);
  m_writer.SetRasterWidth(nWidth);
  m_writer.SetRasterHeight(1);
  m_writer.StartRasterGraphics(1);
  // PackBits also where it only ties with the row itself.
  TransferPackedRow(cbCount, pData, true);
  m_writer.EndRasterGraphics();
  return 0;
}

INT CPdlPcl5::SendImageMonoBlock(INT x, INT y, INT nWidth, INT nRows, size_t cbRow, const BYTE* pData) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kBlock));
  if (!pData || nWidth <= 0 || nRows <= 0 || cbRow < (static_cast<size_t>(nWidth) + 7) / 8) return 0;
  // Every row goes out whole, its bytes past the raster width included
  // (the printer drops them), each leaning on the row before it.
  RasterRows out(m_writer, m_pRender, cbRow, nRows, UsesAdaptiveCompression());
  if (!StartMonoFrame(m_writer, out, x, y, nWidth, nRows)) return 0;
  for (INT r = 0; r < nRows; ++r) out.Add(pData + static_cast<size_t>(r) * cbRow);
  m_writer.EndRasterGraphics();
  return 0;
}

// The logical operations read a raster 1 bit as black, 0 as white: the
// first pass acts only where its raster is 0 and paints white there (plane
// A: 0 at the white pixels inside the clip, 1 elsewhere), the second only
// where its raster is 1 and paints black (plane B: 1 at the black pixels
// inside, 0 elsewhere).
INT CPdlPcl5::SendImageMonoMaskClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                                    const ClipRect* pRects, DWORD nRects, DWORD dwRop) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kMaskClip));
  if (!pRows || !pRects || nWidth <= 0 || nHeight <= 0) return 0;
  const long long ix1 = static_cast<long long>(x) + nWidth, iy1 = static_cast<long long>(y) + nHeight;
  long long top = iy1, bottom = y - 1;
  for (DWORD i = 0; i < nRects; ++i) {
    top = std::min<long long>(top, pRects[i].top);
    bottom = std::max<long long>(bottom, static_cast<long long>(pRects[i].bottom) - 1);
  }
  top = std::max<long long>(top, y);
  bottom = std::min<long long>(bottom, iy1 - 1);
  if (bottom < top) return 0;
  const INT rows = static_cast<INT>(bottom - top + 1);
  const size_t L = (static_cast<size_t>(nWidth) + 7) / 8 + 1;
  std::vector<BYTE> a(L * static_cast<size_t>(rows), 0x00), b(L * static_cast<size_t>(rows), 0xFF);
  // The source bits as the planes take them: 1 white.
  std::vector<BYTE> src(L, 0);
  const size_t cbRow = std::min(cbStride, L);
  for (DWORD i = 0; i < nRects; ++i) {
    const ClipRect& R = pRects[i];
    const long long c0 = std::max<long long>(R.left, x) - x, c1 = std::min<long long>(R.right, ix1) - x;
    const long long r0 = std::max<long long>(R.top, top);
    const long long r1 = std::min<long long>(static_cast<long long>(R.bottom) - 1, bottom);
    if (c1 <= c0 || r1 < r0) continue;
    for (long long Y = r0; Y <= r1; ++Y) {
      const BYTE* ink = pRows + static_cast<size_t>(Y - y) * cbStride;
      for (size_t k = 0; k < cbRow; ++k) src[k] = static_cast<BYTE>(~ink[k]);
      const size_t at = static_cast<size_t>(Y - top) * L;
      MergeMaskSpan(static_cast<INT>(c0), static_cast<INT>(c1 - 1), src.data(), &a[at], &b[at]);
    }
  }
  for (std::vector<BYTE>* p : {&a, &b})
    for (BYTE& v : *p) v = static_cast<BYTE>(~v);
  SetRop3ThroughSetBits(dwRop);
  SendImageMonoBlock(x, static_cast<INT>(top), nWidth, rows, L, a.data());
  SetRop3ThroughClearBits(dwRop);
  SendImageMonoBlock(x, static_cast<INT>(top), nWidth, rows, L, b.data());
  return 0;
}

void CPdlPcl5::TransferPackedRow(size_t cbCount, const BYTE* pData, bool bPackOnTie) {
  m_packedRow.resize(static_cast<size_t>(rndr::PackBitsWorstCase(static_cast<long long>(cbCount))) + 1);
  const INT cp = m_pRender ? m_pRender->CompressPackBits(pData, static_cast<INT>(cbCount), m_packedRow.data()) : 0;
  const size_t cbPacked = cp > 0 ? std::min(static_cast<size_t>(cp), m_packedRow.size()) : 0;
  if (cbPacked > 0 && (cbPacked < cbCount || (bPackOnTie && cbPacked == cbCount))) {
    m_writer.SetCompressionMethod(2);
    m_writer.TransferRasterData(static_cast<WORD>(cbPacked), m_packedRow.data());
  } else {
    m_writer.SetCompressionMethod(0);
    m_writer.TransferRasterData(static_cast<WORD>(cbCount), pData);
  }
}

INT CPdlPcl5::SendPackedRow(size_t cbCount, const BYTE* pData) {
  if (!pData || !cbCount || cbCount > 0xFFFF) return 0;
  TransferPackedRow(cbCount, pData, false);
  return 0;
}

// The window at (x, y) under the clip, in the form its rectangles ask
// for. A bound rectangle (pBound) takes the place of the clip's rectangles.
static INT SendMonoWindow(CPdlPcl5& pdl, MonoWindow& win, INT x, INT y, CApiObjRegion* pClip, DWORD dwRop,
                          const ClipRect* pBound) {
  ClipRect* pRects = nullptr;
  DWORD n = 1;
  if (pBound) pRects = const_cast<ClipRect*>(pBound);
  else n = pdl.m_pRender ? pdl.m_pRender->GetClipRects(pClip, &pRects) : 0;
  if (n == kClipNothing || (n & 0x80000000u)) return 0;
  if (!pRects) n = 0;
  const BYTE* pRows = win.bits.data();
  if (n == 0) {
    pdl.SetRop3(dwRop);
    return pdl.SendImageMonoNoClip(x, y, win.nWidth, win.nRows, pRows, win.cbRow);
  }
  if (n == 1) {
    pdl.SetRop3(dwRop);
    return pdl.SendImageMonoRectClip(x, y, win.nWidth, win.nRows, pRows, win.cbRow, pRects[0]);
  }
  if (x < 0) {
    pdl.SetRop3(dwRop);
    return pdl.SendImageMonoScanClip(x, y, win.nWidth, win.nRows, pRows, win.cbRow, pRects, n);
  }
  return pdl.SendImageMonoMaskClip(x, y, win.nWidth, win.nRows, pRows, win.cbRow, pRects, n, dwRop);
}

INT CPdlPcl5::SendImageMono(CApiObjBitmap* pBitmap, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                            CApiObjRegion* pClip, DWORD dwRop, bool bDirect, const ClipRect* pBound) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kImage));
  if (!pBitmap || dw < 1 || dh < 1 || sw < 1 || sh < 1) return 0;
  ImageSource s;
  if (!s.Make(pBitmap)) return 0;
  MonoWindow win;
  INT w = std::min(sw, dw), h = std::min(sh, dh);
  if (!Fit(&sx, &w, &dx, s.nWidth) || !Fit(&sy, &h, &dy, s.nRows)) return 0;
  // A source without a colour table is converted as well.
  if (bDirect && s.nBitCount == 1 && s.pColors && GetPaletteClass(s.pColors, s.nColors) == 0) {
    if (!ExtractWindow(s, sx, sy, w, h, &win, PageRowsOf(pBitmap))) return 0;
  } else {
    // Any other palette or depth: the renderer's 1-bit conversion of the
    // window, at its size.
    if (!m_pRender) return 0;
    const unsigned long long stride = pcl5::PaddedRow(w, 1);
    if (stride * static_cast<unsigned>(h) > kMaxWorkBytes) return 0;
    std::vector<BYTE> work(static_cast<size_t>(stride) * static_cast<size_t>(h), 0xFF);
    const bool bPlain = s.nBitCount == 1 && Rop3(dwRop) == 0xE2;
    const INT nStored = s.bTopDown ? -s.nRows : s.nRows;
    if (s.bTopDown) return 0;
    m_pRender->ConvertImage(s.pBits, work.data(), sx, sy, 0, 0, w, h, w, h, static_cast<INT>(s.cbStride),
                            static_cast<INT>(stride), reinterpret_cast<const DWORD*>(s.pColors), s.nBitCount, dx, dy,
                            nStored, h, s.dwCompression, 0, bPlain ? 0 : m_nBrightness, bPlain ? 0 : m_nContrast);
    WindowFromConverted(work, static_cast<size_t>(stride), w, h, &win);
  }
  return SendMonoWindow(*this, win, dx, dy, pClip, dwRop, pBound);
}

INT CPdlPcl5::SendImageBoundClip(INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                                 CApiObjBitmap* pBitmap, RECT* pRect, DWORD dwRop, bool bDirect) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kBoundClip));
  if (!pRect) return 1;
  const long long x = dw < 0 ? static_cast<long long>(dx) + dw : dx;
  const long long y = dh < 0 ? static_cast<long long>(dy) + dh : dy;
  const long long x1 = x + std::llabs(static_cast<long long>(dw));
  const long long y1 = y + std::llabs(static_cast<long long>(dh));
  if (pRect->right < x || pRect->bottom < y || pRect->left > x1 || pRect->top > y1) return 1;
  // The rectangle cut to the destination (exclusive right and bottom).
  pRect->left = static_cast<LONG>(std::max<long long>(pRect->left, x));
  pRect->top = static_cast<LONG>(std::max<long long>(pRect->top, y));
  pRect->right = static_cast<LONG>(std::min<long long>(pRect->right, x1));
  pRect->bottom = static_cast<LONG>(std::min<long long>(pRect->bottom, y1));
  // A rectangle that only touches the destination leaves nothing to send (a
  // raster width of 0 would be the page's width to the printer).
  if (pRect->right <= pRect->left || pRect->bottom <= pRect->top) return 1;
  ImageSource s;
  if (!m_pRender || !s.Make(pBitmap) || sw < 1 || sh < 1) return 1;
  const bool bInside = sx >= 0 && sy >= 0 && sw <= s.nWidth - sx && sh <= s.nRows - sy;
  if (dw < 0 || dh < 0 || s.bTopDown || !bInside || pBitmap->GetStride() == 0) {
    // The renderer converts neither into a mirrored destination nor from
    // top-down rows, and would repeat the edge of a bitmap the source
    // window reaches past: such a transfer takes the unclipped path under
    // the rectangle.
    const ClipRect bound{pRect->left, pRect->top, pRect->right, pRect->bottom};
    StretchBltEvent e{};
    e.pSource = pBitmap;
    e.lSrcLeft = sx;
    e.lSrcTop = sy;
    e.lSrcWidth = sw;
    e.lSrcHeight = sh;
    e.lDstLeft = dx;
    e.lDstTop = dy;
    e.lDstWidth = dw;
    e.lDstHeight = dh;
    e.dwForeRop = dwRop;
    SendStretchedMono(&e, pBitmap, POINT{sx, sy}, bDirect, &bound);
    return 0;
  }
  // The part under the rectangle, converted by the renderer at the
  // destination's scale: bottom-up rows of B bytes, 1 bits white.
  const INT w = pRect->right - pRect->left, h = pRect->bottom - pRect->top;
  const size_t B = (static_cast<size_t>(w) + 7) / 8;
  if (static_cast<unsigned long long>(B) * static_cast<unsigned>(h) > kMaxWorkBytes || B > 0x7FFFFFFF) return 1;
  std::vector<BYTE> buffer(B * static_cast<size_t>(h), 0xFF);
  const bool bPlain = s.nBitCount == 1 && Rop3(dwRop) == 0xE2;
  if (!m_pRender->ConvertBitmap(pBitmap, sx, sy, sw, sh, dx, dy, dw, dh, pRect, buffer.data(), static_cast<INT>(B), 0,
                                bPlain ? 0 : m_nBrightness, bPlain ? 0 : m_nContrast))
    return 1;
  RasterRows out(m_writer, m_pRender, B, h, UsesAdaptiveCompression());
  if (!StartMonoFrame(m_writer, out, pRect->left, pRect->top, w, h)) return 1;
  std::vector<BYTE> row(B);
  for (INT r = h - 1; r >= 0; --r) {
    const BYTE* src = buffer.data() + static_cast<size_t>(r) * B;
    for (size_t i = 0; i < B; ++i) row[i] = static_cast<BYTE>(~src[i]);
    out.Add(row.data());
  }
  // Ended twice, as one escape: the second end finds no raster open.
  m_writer.EndRasterGraphics();
  m_writer.EndRasterGraphics();
  return 0;
}

bool CPdlPcl5::InGdiMode() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  return pSetup && (pSetup->dwRasterFlags & 1u);
}

bool CPdlPcl5::UsesAdaptiveCompression() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelHeaderWords h(pData ? pData->GetModelHeader() : nullptr);
  return h.ModelGeneration() != 0;
}

INT CPdlPcl5::SendStretchedMono(StretchBltEvent* pEvent, CApiObjBitmap* pImage, POINT at, bool bDirect,
                                 const ClipRect* pBound) {
  StretchBltEvent& e = *pEvent;
  ImageSource s;
  if (!pImage || !s.Make(pImage)) return 0;
  const LONG W = e.lDstWidth < 0 ? -e.lDstWidth : e.lDstWidth;
  const LONG H = e.lDstHeight < 0 ? -e.lDstHeight : e.lDstHeight;
  if (bDirect && W == e.lSrcWidth && H == e.lSrcHeight && e.lDstWidth > 0 && e.lDstHeight > 0)
    return SendImageMono(pImage, at.x, at.y, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop, W, H, e.pClip,
                         e.dwForeRop, true, pBound);
  // Scaled or mirrored: the renderer's conversion at the destination size.
  StretchBltEvent image = e;
  image.pSource = pImage;
  image.lSrcLeft = at.x;
  image.lSrcTop = at.y;
  return StretchBltMonoConverted(&image, pBound);
}

// --- conversion fall-backs -------------------------------------------------------

bool CPdlPcl5::IsPlainMono(CApiObjBitmap* pBitmap) {
  ImageSource s;
  return s.Make(pBitmap) && s.nBitCount == 1 && s.pColors && GetPaletteClass(s.pColors, s.nColors) == 0;
}

namespace {

// Where a work bitmap came from, and so how it is given back.
enum class WorkFrom { kRenderer, kTarget, kOwn };

// A 1-bit work bitmap of at least w x h with its bits: the renderer's, else
// the target when it is a 1-bit bitmap that large, else one of the job's.
CApiObjBitmap* WorkBitmap(CApiPrintJob* pJob, CApiRender* pRender, CApiObjBitmap* pTarget, LONG w, LONG h,
                          WorkFrom* pFrom) {
  if (CApiObjBitmap* p = pRender->GetRenderBitmap(pTarget, w, h)) {
    *pFrom = WorkFrom::kRenderer;
    if (p->GetBits()) return p;
    pRender->ReleaseRenderBitmap(p);
  }
  ImageSource t;
  *pFrom = WorkFrom::kTarget;
  if (pTarget && t.Make(pTarget) && t.nBitCount == 1 && !t.bTopDown && t.nWidth >= w && t.nRows >= h) return pTarget;
  *pFrom = WorkFrom::kOwn;
  CApiObjBitmap* pOwn = pJob ? pJob->CreateBitmapObject(0) : nullptr;
  if (!pOwn) return nullptr;
  pOwn->ResetFormat(static_cast<LONG>((static_cast<long long>(w) + 31) & ~31LL), h, 1, 1);
  if (!pOwn->GetBits()) pOwn->CreateDIB(nullptr);
  if (pOwn->GetBits()) return pOwn;
  delete pOwn;
  return nullptr;
}

// The renderer's 1-bit conversion of the source window (sx, sy, sw x sh)
// into the work bitmap's top-left w x h (a negative size mirrors), dithered
// from the page point (x, y); false when nothing could be converted.
bool ConvertIntoWork(CPdlPcl5& pdl, CApiObjBitmap* pSource, CApiObjBitmap* pWork, INT sx, INT sy, INT sw, INT sh, INT w,
                     INT h, INT x, INT y, DWORD dwRop) {
  ImageSource s, t;
  if (!pdl.m_pRender || !s.Make(pSource) || !t.Make(pWork) || s.bTopDown || t.bTopDown) return false;
  // Nothing outside the bitmap is read.
  if (sx < 0 || sy < 0 || sx >= s.nWidth || sy >= s.nRows || sw < 1 || sh < 1) return false;
  sw = std::min(sw, s.nWidth - sx);
  sh = std::min(sh, s.nRows - sy);
  const bool bPlain = s.nBitCount == 1 && Rop3(dwRop) == 0xE2;
  pdl.m_pRender->ConvertImage(s.pBits, static_cast<BYTE*>(pWork->GetBits()), sx, sy, 0, 0, sw, sh, w, h,
                              static_cast<INT>(s.cbStride), static_cast<INT>(t.cbStride),
                              reinterpret_cast<const DWORD*>(s.pColors), s.nBitCount, x, y, s.nRows, t.nRows,
                              s.dwCompression, 0, bPlain ? 0 : pdl.m_nBrightness, bPlain ? 0 : pdl.m_nContrast);
  return true;
}

}  // namespace

INT CPdlPcl5::ConvertStretchSource(StretchBltEvent* pEvent, INT x, INT y) {
  if (!pEvent || !pEvent->pSource || !pEvent->pSource->GetBits()) return 0;
  const StretchBltEvent& e = *pEvent;
  return ConvertIntoWork(*this, e.pSource, e.pTarget, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstWidth,
                         e.lDstHeight, x, y, e.dwForeRop);
}

INT CPdlPcl5::ConvertBitBltSource(BitBltEvent* pEvent, INT x, INT y) {
  if (!pEvent || !pEvent->pSource || !pEvent->pSource->GetBits()) return 0;
  const BitBltEvent& e = *pEvent;
  return ConvertIntoWork(*this, e.pSource, e.pTarget, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight,
                         e.lDstWidth, e.lDstHeight, x, y, e.dwForeRop);
}

// The fall-back of both transfers: the source converted into a 1-bit work
// bitmap that stands in for the record's target, at (0, 0) with the clip
// and brush set aside, then sent as a 1-bit image at the destination.
template <typename Event, typename Convert>
static INT SendThroughWorkBitmap(CPdlPcl5& pdl, Event& e, LONG& dx, LONG& dy, LONG dw, LONG dh, Convert convert,
                                 const ClipRect* pBound) {
  if (!pdl.m_pRender || !e.pSource) return 0;
  const LONG W = dw < 0 ? -dw : dw, H = dh < 0 ? -dh : dh;
  if (W < 1 || H < 1 || pcl5::PaddedRow(W, 1) * static_cast<unsigned long long>(H) > kMaxWorkBytes) return 0;
  CApiObjBitmap* pTarget = e.pTarget;
  WorkFrom from = WorkFrom::kOwn;
  CApiObjBitmap* pWork = WorkBitmap(pdl.m_pPrintJob, pdl.m_pRender, pTarget, W, H, &from);
  if (!pWork) return 0;
  e.pTarget = pWork;
  const LONG x = dx, y = dy;
  dx = dy = 0;
  CApiObjRegion* pClip = e.pClip;
  CApiObjBrush* pBrush = e.pBrush;
  e.pClip = nullptr;
  e.pBrush = nullptr;
  const bool bConverted = convert(x, y);
  e.pClip = pClip;
  e.pBrush = pBrush;
  // A work bitmap nothing was converted into holds no image of the source.
  if (bConverted)
    pdl.SendConvertedMono(pWork, W, H, dw < 0 ? x - W : x, dh < 0 ? y - H : y, e.pClip, e.dwForeRop, pBound);
  if (from == WorkFrom::kOwn) {
    delete pWork;
  } else if (from == WorkFrom::kRenderer) {
    if (CApiObjBitmap* pBack = pdl.m_pRender->ReleaseRenderBitmap(pWork)) pTarget = pBack;
  }
  e.pTarget = pTarget;
  dx = x;
  dy = y;
  return 0;
}

INT CPdlPcl5::StretchBltMonoConverted(StretchBltEvent* pEvent, const ClipRect* pBound) {
  if (!pEvent) return 0;
  StretchBltEvent& e = *pEvent;
  return SendThroughWorkBitmap(*this, e, e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight,
                               [&](LONG x, LONG y) { return ConvertStretchSource(pEvent, x, y) != 0; }, pBound);
}

INT CPdlPcl5::BitBltMonoConverted(BitBltEvent* pEvent) {
  if (!pEvent || !pEvent->pSource) return 0;
  // Only the part of the window the bitmap holds is converted and sent.
  BitBltEvent e = *pEvent;
  ImageSource s;
  if (!s.Make(e.pSource) || e.lDstWidth < 1 || e.lDstHeight < 1) return 0;
  INT sx = e.ptSource.x, sy = e.ptSource.y, w = e.lDstWidth, h = e.lDstHeight, dx = e.lDstLeft, dy = e.lDstTop;
  if (!Fit(&sx, &w, &dx, s.nWidth) || !Fit(&sy, &h, &dy, s.nRows)) return 0;
  e.ptSource = POINT{sx, sy};
  e.lDstLeft = dx;
  e.lDstTop = dy;
  e.lDstWidth = w;
  e.lDstHeight = h;
  const INT r = SendThroughWorkBitmap(*this, e, e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight,
                                      [&](LONG x, LONG y) { return ConvertBitBltSource(&e, x, y) != 0; }, nullptr);
  pEvent->pTarget = e.pTarget;
  return r;
}

INT CPdlPcl5::SendConvertedMono(CApiObjBitmap* pWork, INT w, INT h, INT x, INT y, CApiObjRegion* pClip, DWORD dwRop,
                                const ClipRect* pBound) {
  CTraceScope trace(MonoImageTrace(MonoImageOp::kImage));
  ImageSource s;
  if (!s.Make(pWork) || s.nBitCount != 1 || s.bTopDown || w > s.nWidth || h > s.nRows) return 0;
  // The work bits are top-down from the image's top row, 1 bits white.
  MonoWindow win;
  win.nWidth = w;
  win.nRows = h;
  win.cbRow = (static_cast<size_t>(w) + 7) / 8;
  win.bits.assign(win.cbRow * static_cast<size_t>(h), 0);
  for (INT r = 0; r < h; ++r) {
    const BYTE* src = s.Row(r);
    BYTE* d = win.Row(r);
    for (size_t i = 0; i < win.cbRow; ++i) d[i] = static_cast<BYTE>(~src[i]);
    ClearTail(d, w, win.cbRow);
  }
  return SendMonoWindow(*this, win, x, y, pClip, dwRop, pBound);
}
