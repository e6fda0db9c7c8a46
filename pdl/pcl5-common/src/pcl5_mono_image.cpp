// The 1-bit raster images of both PCL5 emitters: their rows complemented
// (a source 1 bit is paper white, a PCL 1 bit ink), cut by the clip as one
// image, as one-row images, or as the two passes of a mask clip; other
// sources converted to 1 bit by the renderer first.
//
// Rows are compressed by row (delta row, or PackBits when the delta exceeds
// a quarter of the row), or adaptively where the model takes it.
#include <algorithm>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/model_header_words.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/render_records.h"
#include "pdl/pcl5/pcl5_raster.h"
#include "pdl/pcl5/pdl_pcl5.h"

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
  bool Bit(INT x, INT r) const { return (bits[static_cast<size_t>(r) * cbRow + x / 8] >> (7 - x % 8)) & 1; }
};

// A 1-bit palette of black at index 0 and white at 1: its bits, complemented,
// are the ink.
bool IsBlackThenWhite(const ImageSource& s) {
  if (s.nBitCount != 1 || !s.pColors || s.nColors < 2) return false;
  const RGBQUAD& a = s.pColors[0];
  const RGBQUAD& b = s.pColors[1];
  return a.rgbRed == 0 && a.rgbGreen == 0 && a.rgbBlue == 0 && b.rgbRed == 255 && b.rgbGreen == 255 &&
         b.rgbBlue == 255;
}

void ClearTail(BYTE* pRow, INT nWidth, size_t cbRow) {
  if (nWidth % 8) pRow[nWidth / 8] = static_cast<BYTE>(pRow[nWidth / 8] & (0xFF00 >> (nWidth % 8)));
  for (size_t i = (static_cast<size_t>(nWidth) + 7) / 8; i < cbRow; ++i) pRow[i] = 0;
}

// Rows of a window of a 1-bit source, inverted into ink.
bool ExtractWindow(const ImageSource& s, INT sx, INT sy, INT w, INT h, MonoWindow* pOut) {
  pOut->nWidth = w;
  pOut->nRows = h;
  pOut->cbRow = (static_cast<size_t>(w) + 7) / 8;
  if (static_cast<unsigned long long>(pOut->cbRow) * static_cast<unsigned>(h) > kMaxWorkBytes) return false;
  pOut->bits.assign(pOut->cbRow * static_cast<size_t>(h), 0);
  for (INT r = 0; r < h; ++r) {
    const BYTE* src = s.Row(sy + r);
    BYTE* d = pOut->Row(r);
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

}  // namespace

// The frame of one 1-bit raster image: rows r0 .. r0 + rows - 1 of the
// window from column c0, width pixels, at (x, y).
static void SendMonoFrame(CPdlPcl5& pdl, MonoWindow& win, INT x, INT y, INT c0, INT width, INT r0, INT rows,
                          bool bAdaptive) {
  if (width <= 0 || rows <= 0) return;
  CPcl5Writer& w = pdl.Writer();
  const size_t cb = (static_cast<size_t>(width) + 7) / 8;
  RasterRows out(w, pdl.m_pRender, cb, rows, bAdaptive);
  if (!out.Ready()) return;
  w.SetCursorPosition(x, y);
  w.SetRasterWidth(width);
  w.SetRasterHeight(rows);
  w.StartRasterGraphics(1);
  std::vector<BYTE> row(cb + 1);
  for (INT r = 0; r < rows; ++r) {
    std::fill(row.begin(), row.end(), 0);
    for (INT j = 0; j < width; ++j)
      if (win.Bit(c0 + j, r0 + r)) row[j / 8] = static_cast<BYTE>(row[j / 8] | (0x80 >> (j % 8)));
    out.Add(row.data());
  }
  w.EndRasterGraphics();
}

// A 1-bit window at (x, y) under the clip.
// A bound rectangle (pBound) takes the place of the clip's rectangles.
static INT SendMonoWindow(CPdlPcl5& pdl, MonoWindow& win, INT x, INT y, CApiObjRegion* pClip, DWORD dwRop,
                          const ClipRect* pBound) {
  ClipRect* pRects = nullptr;
  DWORD n = 1;
  if (pBound) pRects = const_cast<ClipRect*>(pBound);
  else n = pdl.m_pRender ? pdl.m_pRender->GetClipRects(pClip, &pRects) : 0;
  if (n == kClipNothing || (n & 0x80000000u)) return 0;
  if (!pRects) n = 0;
  const bool bAdaptive = pdl.UsesAdaptiveCompression();
  const long long ix1 = static_cast<long long>(x) + win.nWidth, iy1 = static_cast<long long>(y) + win.nRows;
  auto part = [&](const ClipRect& R, long long* x0, long long* x1, long long* y0, long long* y1) {
    *x0 = std::max<long long>({R.left, x, 0});
    *x1 = std::min<long long>(R.right, ix1);
    *y0 = std::max<long long>({R.top, y, 0});
    *y1 = std::min<long long>(R.bottom, iy1);
    return *x1 > *x0 && *y1 > *y0;
  };
  static const ClipRect kPage{0, 0, 0x3FFFFFFF, 0x3FFFFFFF};
  if (n <= 1) {
    pdl.SetRop3(dwRop);
    const ClipRect& R = n ? pRects[0] : kPage;
    long long x0, x1, y0, y1;
    if (!part(R, &x0, &x1, &y0, &y1)) return 0;
    SendMonoFrame(pdl, win, static_cast<INT>(x0), static_cast<INT>(y0), static_cast<INT>(x0 - x),
                  static_cast<INT>(x1 - x0), static_cast<INT>(y0 - y), static_cast<INT>(y1 - y0), bAdaptive);
    return 0;
  }
  if (x < 0) {
    // Several rectangles from left of the page: each row of each part its
    // own one-row image.
    pdl.SetRop3(dwRop);
    for (DWORD i = 0; i < n; ++i) {
      long long x0, x1, y0, y1;
      if (!part(pRects[i], &x0, &x1, &y0, &y1)) continue;
      for (long long Y = y0; Y < y1; ++Y)
        SendMonoFrame(pdl, win, static_cast<INT>(x0), static_cast<INT>(Y), static_cast<INT>(x0 - x),
                      static_cast<INT>(x1 - x0), static_cast<INT>(Y - y), 1, false);
    }
    return 0;
  }
  // The mask clip in two passes over the whole image. The logical
  // operations read a raster 1 bit as black, 0 as white: the first pass
  // acts only where its raster is 0 and paints white there (plane A: 0 at
  // the white pixels inside the clip, 1 elsewhere), the second only where
  // its raster is 1 and paints black (plane B: 1 at the black pixels inside,
  // 0 elsewhere). Every other pixel keeps the page as it was.
  long long top = iy1, bottom = y - 1;
  for (DWORD i = 0; i < n; ++i) {
    top = std::min<long long>(top, pRects[i].top);
    bottom = std::max<long long>(bottom, static_cast<long long>(pRects[i].bottom) - 1);
  }
  top = std::max<long long>(top, y);
  bottom = std::min<long long>(bottom, iy1 - 1);
  if (bottom < top) return 0;
  const INT rows = static_cast<INT>(bottom - top + 1);
  MonoWindow a, b;
  for (MonoWindow* p : {&a, &b}) {
    p->nWidth = win.nWidth;
    p->nRows = rows;
    p->cbRow = win.cbRow;
    p->bits.assign(win.cbRow * static_cast<size_t>(rows), p == &a ? 0x00 : 0xFF);
  }
  for (DWORD i = 0; i < n; ++i) {
    const ClipRect& R = pRects[i];
    const long long c0 = std::max<long long>(R.left, x) - x, c1 = std::min<long long>(R.right, ix1) - x;
    const long long r0 = std::max<long long>(R.top, top), r1 = std::min<long long>(static_cast<long long>(R.bottom) - 1, bottom);
    for (long long Y = r0; Y <= r1; ++Y) {
      for (long long c = c0; c < c1; ++c) {
        const bool ink = win.Bit(static_cast<INT>(c), static_cast<INT>(Y - y));
        BYTE m = static_cast<BYTE>(0x80 >> (c % 8));
        BYTE& pa = a.Row(static_cast<INT>(Y - top))[c / 8];
        BYTE& pb = b.Row(static_cast<INT>(Y - top))[c / 8];
        // The source bits (1 white) ORed into A, ANDed into B; both are
        // complemented below.
        if (!ink) pa = static_cast<BYTE>(pa | m);
        if (ink) pb = static_cast<BYTE>(pb & ~m);
      }
    }
  }
  for (MonoWindow* p : {&a, &b})
    for (BYTE& v : p->bits) v = static_cast<BYTE>(~v);
  pdl.SetRop3ThroughSetBits(dwRop);
  SendMonoFrame(pdl, a, x, static_cast<INT>(top), 0, win.nWidth, 0, rows, bAdaptive);
  pdl.SetRop3ThroughClearBits(dwRop);
  SendMonoFrame(pdl, b, x, static_cast<INT>(top), 0, win.nWidth, 0, rows, bAdaptive);
  return 0;
}

INT CPdlPcl5::SendMonoImage(CApiObjBitmap* pBitmap, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                             CApiObjRegion* pClip, DWORD dwRop, bool bDirect, const ClipRect* pBound) {
  if (!pBitmap || dw < 1 || dh < 1 || sw < 1 || sh < 1) return 0;
  ImageSource s;
  if (!s.Make(pBitmap)) return 0;
  MonoWindow win;
  INT w = std::min(sw, dw), h = std::min(sh, dh);
  if (!Fit(&sx, &w, &dx, s.nWidth) || !Fit(&sy, &h, &dy, s.nRows)) return 0;
  if (bDirect && IsBlackThenWhite(s)) {
    if (!ExtractWindow(s, sx, sy, w, h, &win)) return 0;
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

bool CPdlPcl5::InGdiMode() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  return pSetup && (pSetup->dwRasterFlags & 1u);
}

bool CPdlPcl5::UsesAdaptiveCompression() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelHeaderWords h(pData ? pData->GetModelHeader() : nullptr);
  return (h.h206 & 3u) != 0;
}

INT CPdlPcl5::SendStretchedMono(StretchBltEvent* pEvent, CApiObjBitmap* pImage, POINT at, bool bDirect,
                                 const ClipRect* pBound) {
  StretchBltEvent& e = *pEvent;
  INT r = 0;
  ImageSource s;
  if (pImage && s.Make(pImage)) {
    const LONG W = e.lDstWidth < 0 ? -e.lDstWidth : e.lDstWidth;
    const LONG H = e.lDstHeight < 0 ? -e.lDstHeight : e.lDstHeight;
    const LONG x = e.lDstWidth < 0 ? e.lDstLeft + e.lDstWidth : e.lDstLeft;
    const LONG y = e.lDstHeight < 0 ? e.lDstTop + e.lDstHeight : e.lDstTop;
    if (bDirect && W == e.lSrcWidth && H == e.lSrcHeight && e.lDstWidth > 0 && e.lDstHeight > 0) {
      r = SendMonoImage(pImage, at.x, at.y, e.lSrcWidth, e.lSrcHeight, x, y, W, H, e.pClip, e.dwForeRop, true, pBound);
    } else if (m_pRender && !s.bTopDown) {
      // Scaled or mirrored: the renderer converts the window at the
      // destination size.
      const unsigned long long stride = pcl5::PaddedRow(W, 1);
      if (stride * static_cast<unsigned long long>(H) <= kMaxWorkBytes) {
        std::vector<BYTE> work(static_cast<size_t>(stride) * static_cast<size_t>(H), 0xFF);
        INT sx = at.x, sy = at.y, sw = e.lSrcWidth, sh = e.lSrcHeight;
        if (sx < s.nWidth && sy < s.nRows) {
          sw = std::min(sw, s.nWidth - sx);
          sh = std::min(sh, s.nRows - sy);
          m_pRender->ConvertImage(s.pBits, work.data(), sx, sy, 0, 0, sw, sh, e.lDstWidth < 0 ? -W : W,
                                  e.lDstHeight < 0 ? -H : H, static_cast<INT>(s.cbStride), static_cast<INT>(stride),
                                  reinterpret_cast<const DWORD*>(s.pColors), s.nBitCount, x, y, s.nRows, H,
                                  s.dwCompression, 0, m_nBrightness, m_nContrast);
          MonoWindow win;
          WindowFromConverted(work, static_cast<size_t>(stride), W, H, &win);
          r = SendMonoWindow(*this, win, x, y, e.pClip, e.dwForeRop, pBound);
        }
      }
    }
  }
  return r;
}
