// Colour raster images of the colour PCL5 emitter: a source bitmap of 1, 4,
// 8, 16, 24 or 32 bits as an indexed image with its palette (1, 4, 8 bits)
// or as direct RGB, placed, scaled by the printer or here, cut by the clip,
// every row in adaptive compression.
//
// A source window reaching past the bitmap is cut to the bitmap, the
// destination moving with it, so that nothing outside the bits is read and
// the part inside lands where it would have. A row longer than an adaptive
// block takes goes out in strips, each its own raster image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/render_records.h"
#include "pdl/pcl5/pcl5_raster.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "platform/devmode.h"
#include "rndr_image/image_utils.h"

using pcl5::ImageSource;
using pcl5::RasterRows;

namespace {

constexpr WORD kColorModeMask = 7;
constexpr WORD kColorModeMono = 2;
constexpr WORD kColorModeAuto = 3;
constexpr WORD kColorFlagAutoMono = 1u << 6;
constexpr DWORD kClipNothing = 0xFFFFFFFFu;

const PDMAIN* MainOf(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

// The binding-edge shift on (+902 bit 9) and poster printing off (+16 bit
// 28): an image reaching off one page edge is cut there from its source.
constexpr WORD kBindingEdgeShift = 1u << 9;
constexpr DWORD kMainPoster = 1u << 28;
bool CropsAtBindingEdge(CApiPrintJob* pJob) {
  const PDMAIN* pMain = MainOf(pJob);
  return pMain && (pMain->wFeedingEdge & kBindingEdgeShift) && !(pMain->dwFlags & kMainPoster);
}

INT Dpi(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const INT q = pDm ? static_cast<WORD>(pDm->dmPrintQuality) : 0;
  return q > 0 ? q : 600;
}

// Decipoints of n pixels at the resolution.
INT Decipoints(long long n, INT dpi) { return static_cast<INT>(static_cast<double>(n) * 720.0 / dpi + 0.5); }

// How one image goes out: its output form and its pixel routines.
struct Form {
  BYTE bEncoding = 3;  // 1 indexed, 3 direct
  BYTE bBitsPerIndex = 8;
  INT nOutBits = 24;
  pcl5c::RowToRgbFn pfnRgb = nullptr;
  pcl5c::ReadPixelIndexFn pfnIndex = nullptr;
  // The palette a direct form reads indexes through; else the source's.
  const DWORD* pPalette = nullptr;
};

bool ChooseForm(const ImageSource& s, CApiRender* pRender, Form* f) {
  const DWORD* masks = reinterpret_cast<const DWORD*>(s.pColors);
  switch (s.nBitCount) {
    case 1: *f = {1, 1, 1, nullptr, pcl5c::ReadPixelIndex1}; return true;
    case 4: *f = {1, 4, 4, nullptr, pcl5c::ReadPixelIndex4}; return true;
    case 8: *f = {1, 8, 8, nullptr, pcl5c::ReadPixelIndex8}; return true;
    case 16: {
      const INT k = pRender ? pRender->GetRgb16Layout(s.dwCompression, masks) : 1;
      if (k != 1 && k != 2) return false;
      *f = {3, 8, 24, k == 1 ? pcl5c::ConvertRow555ToRgb : pcl5c::ConvertRow565ToRgb, nullptr};
      return true;
    }
    case 24: *f = {3, 8, 24, pcl5c::ConvertRowBgr24ToRgb, nullptr}; return true;
    case 32: {
      const INT k = pRender ? pRender->GetRgb32Layout(s.dwCompression, masks) : 3;
      if (k != 3 && k != 4) return false;
      *f = {3, 8, 24, k == 3 ? pcl5c::ConvertRowBgrx32ToRgb : pcl5c::ConvertRowRgbx32ToRgb, nullptr};
      return true;
    }
    default: return false;
  }
}

// One axis of the source window cut to [0, limit): the destination start
// and size (negative: mirrored) keep the mapping. False when nothing is left.
bool FitAxis(INT* a, INT* n, INT* d, INT* m, INT limit) {
  const long long a0 = *a, n0 = *n, d0 = *d, m0 = *m;
  if (n0 <= 0 || m0 == 0) return false;
  const long long lo = std::max<long long>(a0, 0), hi = std::min<long long>(a0 + n0, limit);
  if (hi <= lo) return false;
  if (lo == a0 && hi == a0 + n0) return true;
  long long d1, d2;
  if (m0 > 0) {
    d1 = d0 + (lo - a0) * m0 / n0;
    d2 = d0 + (hi - a0) * m0 / n0;
  } else {
    // Mirrored: source start lands at the far end d0 + m0 ... d0.
    d1 = d0 + (lo - a0) * m0 / n0;
    d2 = d0 + (hi - a0) * m0 / n0;
  }
  if (d2 == d1) return false;
  *a = static_cast<INT>(lo);
  *n = static_cast<INT>(hi - lo);
  *d = static_cast<INT>(d1);
  *m = static_cast<INT>(d2 - d1);
  return true;
}

// Source pixel of destination offset j (0 .. |m| - 1) over n source pixels
// from a; mirrored when m is negative.
inline INT SourceOf(long long j, INT a, INT n, INT m) {
  const long long w = m < 0 ? -static_cast<long long>(m) : m;
  if (m < 0) j = w - 1 - j;
  return static_cast<INT>(a + j * n / w);
}

}  // namespace

// --- set-up -------------------------------------------------------------------

INT CPdlPcl5C::ConfigureImage(BYTE bSpace, BYTE bEncoding, BYTE bBits) {
  CPcl5cPrinter& w = Printer();
  if (bEncoding <= 1) w.ConfigureImageData(bSpace, bEncoding, bBits, 8, 8, 8);
  else w.ConfigureImageData(bSpace, bEncoding, 0, bBits, bBits, bBits);
  w.SetDriverConfiguration(4, 0, 0);
  const PDMAIN* pMain = MainOf(m_pPrintJob);
  BYTE bAlgorithm = 3;
  if (pMain) {
    const WORD mode = pMain->Color.wColorMode & kColorModeMask;
    if (mode == kColorModeMono || (mode == kColorModeAuto && (pMain->Color.wFlags & kColorFlagAutoMono)))
      bAlgorithm = 5;
  }
  w.SetRenderAlgorithm(bAlgorithm);
  return 0;
}

INT CPdlPcl5C::SendImagePalette(bool bSkipEntries, const RGBQUAD* pTable, INT nCount) {
  if (!pTable) return 0;
  CPcl5cPrinter& w = Printer();
  w.SetPaletteControl(6, m_wPaletteId);
  w.SelectPalette(m_wPaletteId);
  if (bSkipEntries) return 0;
  for (INT i = 0; i < nCount && i < 256; ++i) w.SetColorEntry(i, pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue);
  return 0;
}

// --- the image sender -----------------------------------------------------------

namespace {

// Everything one image needs: source, form, window and mapping.
struct ImageJob {
  ImageSource src;
  Form form;
  DWORD palette16[16] = {};  // a 4-bit source's colours sent direct
  INT sx = 0, sy = 0, sw = 0, sh = 0;
  INT dx = 0, dy = 0, dw = 0, dh = 0;  // dw, dh may be negative
  long long X0() const { return std::min<long long>(dx, static_cast<long long>(dx) + dw); }
  long long Y0() const { return std::min<long long>(dy, static_cast<long long>(dy) + dh); }
  long long W() const { return dw < 0 ? -static_cast<long long>(dw) : dw; }
  long long H() const { return dh < 0 ? -static_cast<long long>(dh) : dh; }
};

// One axis of an image that starts before the page's edge: the -X0 * n / D
// source pixels (of n, destination size D) that fall before it dropped from
// the window (from its far end when mirrored), and the destination started
// at the edge; false when nothing is left on the page.
bool CropAxis(long long X0, INT* s, INT* n, INT* d, INT* D) {
  const long long size = *D < 0 ? -static_cast<long long>(*D) : *D;
  const long long k = -X0 * *n / size, left = size + X0;
  if (k >= *n || left <= 0) return false;
  if (*D > 0) {
    *s = static_cast<INT>(*s + k);
    *d = 0;
    *D = static_cast<INT>(left);
  } else {
    *d = static_cast<INT>(left);
    *D = static_cast<INT>(-left);
  }
  *n = static_cast<INT>(*n - k);
  return true;
}

}  // namespace

// Converts pixels first..last of a row at the source depth into the output
// form, noting colour use.
static void ConvertRow(CPdlPcl5C& pdl, const Form& f, const ImageSource& s, const BYTE* pRow, INT nFirst, INT nLast,
                       BYTE* pOut) {
  const auto* pPalette = f.pPalette ? f.pPalette : reinterpret_cast<const DWORD*>(s.pColors);
  if (f.bEncoding == 3) {
    f.pfnRgb(pRow, nFirst, nLast, 0, 0, pPalette, pOut);
    if (pdl.m_bDetectColor && !pdl.m_bColorPage && pcl5c::IsRgbRowColored(pOut, 0, nLast - nFirst))
      pdl.m_bColorPage = true;
    return;
  }
  const INT d = f.bBitsPerIndex;
  const size_t cb = (static_cast<size_t>(nLast - nFirst + 1) * d + 7) / 8;
  std::fill(pOut, pOut + cb, 0);
  for (INT i = nFirst, k = 0; i <= nLast; ++i, ++k) {
    const DWORD v = f.pfnIndex(pRow, i, 0, 0);
    if (d == 1) {
      if (v) pOut[k / 8] = static_cast<BYTE>(pOut[k / 8] | (0x80 >> (k % 8)));
    } else if (d == 4) {
      pOut[k / 2] = static_cast<BYTE>(pOut[k / 2] | ((k % 2) ? (v & 0xF) : ((v & 0xF) << 4)));
    } else {
      pOut[k] = static_cast<BYTE>(v);
    }
  }
  if (pdl.m_bDetectColor && !pdl.m_bColorPage && pPalette) {
    // Index v of the palette is colour when its entry is not grey.
    for (INT k = 0; k <= nLast - nFirst; ++k) {
      const DWORD v = f.pfnIndex(pRow, nFirst + k, 0, 0);
      if (static_cast<INT>(v) >= s.nColors) continue;
      const RGBQUAD& q = s.pColors[v];
      if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) {
        pdl.m_bColorPage = true;
        break;
      }
    }
  }
}

namespace {

// The frame of one raster image of n pixels by rows at (x, y); scaled by
// the printer when the destination differs.
struct Frame {
  INT x = 0, y = 0;
  INT nPixels = 0, nRows = 0;
  long long destW = 0, destH = 0;  // pixels; 0: not scaled
};

}  // namespace

// Sends one raster image whose rows a producer fills at the source depth
// (nPixels pixels from column 0); a row longer than a block takes goes out
// in strips of columns, each its own raster image at its place.
template <typename Produce>
static INT SendFrames(CPdlPcl5C& pdl, const ImageJob& job, const Frame& fr, Produce produce) {
  CPcl5cPrinter& w = pdl.Printer();
  const INT outBits = job.form.nOutBits;
  const long long maxPixels = static_cast<long long>(pcl5::kMaxAdaptiveRow) * 8 / outBits;
  const size_t cbSrcRow = static_cast<size_t>((static_cast<long long>(fr.nPixels) * job.src.nBitCount + 7) / 8) + 4;
  std::vector<BYTE> srcRow(cbSrcRow);
  const INT dpi = Dpi(pdl.m_pPrintJob);
  for (long long c0 = 0; c0 < fr.nPixels; c0 += maxPixels) {
    const INT n = static_cast<INT>(std::min<long long>(maxPixels, fr.nPixels - c0));
    const size_t cbRow = static_cast<size_t>((static_cast<long long>(n) * outBits + 7) / 8);
    RasterRows rows(w, pdl.m_pRender, cbRow, fr.nRows, true);
    std::vector<BYTE> out(cbRow + 8);
    if (!rows.Ready()) return 1;
    long long x = fr.x + c0;
    if (fr.destW) {
      const long long d0 = c0 * fr.destW / fr.nPixels, d1 = (c0 + n) * fr.destW / fr.nPixels;
      x = fr.x + d0;
      w.SetCursorPosition(static_cast<INT>(x), fr.y);
      w.SetRasterWidth(n);
      w.SetRasterHeight(fr.nRows);
      w.SetDestRasterWidth(Decipoints(d1 - d0, dpi));
      w.SetDestRasterHeight(Decipoints(fr.destH, dpi));
      w.StartRasterGraphics(3);
    } else {
      w.SetCursorPosition(static_cast<INT>(x), fr.y);
      w.SetRasterWidth(n);
      w.SetRasterHeight(fr.nRows);
      w.StartRasterGraphics(1);
    }
    for (INT r = 0; r < fr.nRows; ++r) {
      const BYTE* p = produce(r, static_cast<INT>(c0), n, srcRow.data());
      ConvertRow(pdl, job.form, job.src, p, 0, n - 1, out.data());
      rows.Add(out.data());
    }
    w.EndRasterGraphics();
  }
  return 0;
}

// A window of source columns [c, c + n) of a stored row made to start at
// bit 0 of the output.
static const BYTE* ShiftedRow(const BYTE* pRow, INT nBits, INT c, INT n, BYTE* pOut) {
  if ((static_cast<long long>(c) * nBits) % 8 == 0) return pRow + static_cast<size_t>(c) * nBits / 8;
  const pcl5c::CopyPixelFn copy = pcl5c::RowScalerFor(nBits);
  for (INT j = 0; j < n; ++j) copy(pRow, c + j, pOut, j);
  return pOut;
}

// One raster image of one converted source row (pixels first..last), n
// pixels, scaled by the printer to w x h destination pixels at (x, y); the
// row packed when that is shorter.
static void SendStretchedRowSegment(CPdlPcl5C& pdl, const ImageJob& job, const BYTE* pRow, INT nFirst, INT nLast,
                                    INT x, INT y, long long w, long long h, std::vector<BYTE>& conv,
                                    std::vector<BYTE>& packed) {
  CPcl5cPrinter& wr = pdl.Printer();
  const INT n = nLast - nFirst + 1;
  const size_t cbRow = static_cast<size_t>(n) * 3;
  const INT dpi = Dpi(pdl.m_pPrintJob);
  wr.SetCursorPosition(x, y);
  wr.SetRasterWidth(n);
  wr.SetRasterHeight(1);
  wr.SetDestRasterWidthReal(static_cast<FLOAT>(static_cast<double>(w) * 720.0 / dpi));
  wr.SetDestRasterHeightReal(static_cast<FLOAT>(static_cast<double>(h) * 720.0 / dpi));
  wr.StartRasterGraphics(3);
  ConvertRow(pdl, job.form, job.src, pRow, nFirst, nLast, conv.data());
  const INT cbPacked = pdl.m_pRender ? pdl.m_pRender->CompressPackBits(conv.data(), static_cast<INT>(cbRow),
                                                                       packed.data())
                                     : 0;
  if (cbPacked > 0 && static_cast<size_t>(cbPacked) < cbRow && static_cast<size_t>(cbPacked) <= packed.size()) {
    wr.SetCompressionMethod(2);
    wr.TransferRasterData(static_cast<WORD>(cbPacked), packed.data());
  } else {
    wr.SetCompressionMethod(0);
    wr.TransferRasterData(static_cast<WORD>(cbRow), conv.data());
  }
  wr.EndRasterGraphics();
}

// An enlarged 24-bit image under several rectangles: for each rectangle,
// each source row under it goes out once, its columns under the rectangle,
// scaled by the printer to the rows it covers there (each segment starting
// on the last row of the one before, which it paints over). Nothing is
// painted outside the rectangle. False when a row is too long for one
// transfer (the caller then scales here).
static bool SendSourceRowsUnderRects(CPdlPcl5C& pdl, const ImageJob& job, INT n, const ClipRect* pRects) {
  const long long X = job.X0(), Y = job.Y0(), W = job.W(), H = job.H();
  const INT sw = job.sw, sh = job.sh;
  if (static_cast<long long>(sw) * 3 > 0xFFFF) return false;
  const float u = static_cast<float>(sw) / static_cast<float>(W);
  const float v = static_cast<float>(sh) / static_cast<float>(H);
  const float q = static_cast<float>(H) / static_cast<float>(sh);
  std::vector<BYTE> conv(static_cast<size_t>(sw) * 3 + 3);
  std::vector<BYTE> packed(static_cast<size_t>(rndr::PackBitsWorstCase(static_cast<long long>(sw) * 3)) + 3);
  for (INT i = 0; i < n; ++i) {
    const ClipRect& R = pRects[i];
    const long long x0 = std::max<long long>({R.left, X, 0}), x1 = std::min<long long>(R.right, X + W) - 1;
    long long a = std::max<long long>({R.top, Y, 0});
    const long long c = std::min<long long>(R.bottom, Y + H);
    if (x1 < x0 || c <= a) continue;
    const long long s0 = static_cast<long long>(static_cast<float>(a - Y) * v + 0.5f);
    long long s1 = static_cast<long long>(static_cast<float>(c - Y) * v + 0.5f);
    if (s1 == s0) ++s1;
    const INT c0 = std::min<INT>(static_cast<INT>(static_cast<float>(x0 - X) * u), sw - 1);
    const INT c1 = std::clamp<INT>(static_cast<INT>(static_cast<float>(x1 - X) * u), c0, sw - 1);
    for (long long sr = s0; sr < s1; ++sr) {
      long long m = c - a;
      if (sr + 1 < s1) {
        const long long next = static_cast<long long>(static_cast<float>(a - Y) / q + 0.5f) + 1;
        m = static_cast<long long>(static_cast<float>(next) * q + static_cast<float>(Y - a) + 1.0f + 0.5f);
      }
      m = std::clamp<long long>(m, 1, c - a);
      const INT row = job.sy + static_cast<INT>(std::min<long long>(sr, sh - 1));
      SendStretchedRowSegment(pdl, job, job.src.Row(row), job.sx + c0, job.sx + c1, static_cast<INT>(x0),
                              static_cast<INT>(a), x1 - x0 + 1, m, conv, packed);
      a += m - 1;
    }
  }
  return true;
}

INT CPdlPcl5C::SendImage(const ImageCall& call) {
  ClipRect* pRects = nullptr;
  const INT n = ClassifyImageClip(call.pClip, call.dx, call.dy, call.dw, call.dh, &pRects);
  if (n < 0) return 0;
  return SendImageWithRects(call, n, pRects);
}

INT CPdlPcl5C::SendImageWithRects(const ImageCall& call, INT n, const ClipRect* pRects, bool bPrinterEnlarges) {
  m_pfnRowToRgb = nullptr;
  m_pfnReadPixelIndex = nullptr;
  ImageJob job;
  if (!job.src.Make(call.pSource)) return 0;
  // A mask is drawn only under a clip: a 1-bit image with a white and black
  // palette.
  if (call.bMask && (n == 0 || job.src.nBitCount != 1)) return 0;
  if (!ChooseForm(job.src, m_pRender, &job.form)) return 0;
  if (n > 0 && !bPrinterEnlarges && !call.bMask && job.src.nBitCount == 4) {
    // Under a clip a 4-bit source goes direct, its indexes looked up in its
    // colours (the entries it holds; black past them).
    for (INT i = 0; i < 16 && i < job.src.nColors; ++i) {
      const RGBQUAD& q = job.src.pColors[i];
      job.palette16[i] = (static_cast<DWORD>(q.rgbRed) << 16) | (static_cast<DWORD>(q.rgbGreen) << 8) | q.rgbBlue;
    }
    job.form = {3, 8, 24, pcl5c::ConvertRowIndex4ToRgb, nullptr, job.palette16};
  }
  job.sx = call.sx;
  job.sy = call.sy;
  job.sw = call.sw;
  job.sh = call.sh;
  job.dx = call.dx;
  job.dy = call.dy;
  job.dw = call.dw;
  job.dh = call.dh;
  // Nothing outside the bitmap is read.
  if (!FitAxis(&job.sx, &job.sw, &job.dx, &job.dw, job.src.nWidth)) return 0;
  if (!FitAxis(&job.sy, &job.sh, &job.dy, &job.dh, job.src.nRows)) return 0;
  if (job.sw > 0xFFFF || job.sh > 0xFFFF || job.W() > 0xFFFF || job.H() > 0xFFFF) return 0;
  m_pfnRowToRgb = job.form.pfnRgb;
  m_pfnReadPixelIndex = job.form.pfnIndex;

  ConfigureImage(0, job.form.bEncoding, job.form.bEncoding == 3 ? 8 : job.form.bBitsPerIndex);
  if (job.form.bEncoding == 1) {
    if (call.bMask) {
      static const RGBQUAD kWhiteBlack[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
      SendImagePalette(false, kWhiteBlack, 2);
    } else {
      SendImagePalette(false, job.src.pColors, job.src.nColors);
    }
  }
  SetRop3(call.dwRop);
  const INT bits = job.src.nBitCount;

  // An image that starts left of or above the page is cut at the page's
  // edges (the cursor cannot go there). Past one edge with the binding-edge
  // shift on, the part off the page is dropped from the source and the
  // printer scales the rest; otherwise the image is scaled here and cut as
  // by a clip of the page.
  static const ClipRect kPage{0, 0, 0x3FFFFFFF, 0x3FFFFFFF};
  if (n == 0 && (job.X0() < 0 || job.Y0() < 0)) {
    if ((job.X0() < 0) != (job.Y0() < 0) && CropsAtBindingEdge(m_pPrintJob)) {
      if (job.X0() < 0 && !CropAxis(job.X0(), &job.sx, &job.sw, &job.dx, &job.dw)) return 0;
      if (job.Y0() < 0 && !CropAxis(job.Y0(), &job.sy, &job.sh, &job.dy, &job.dh)) return 0;
    } else {
      n = 1;
      pRects = &kPage;
    }
  }
  if (n == 0) {
    // The whole image, scaled by the printer; mirrored here.
    const bool bMirror = job.dw < 0 || job.dh < 0;
    Frame fr;
    fr.x = static_cast<INT>(job.X0());
    fr.y = static_cast<INT>(job.Y0());
    fr.nPixels = job.sw;
    fr.nRows = job.sh;
    if (job.W() != job.sw || job.H() != job.sh) {
      fr.destW = job.W();
      fr.destH = job.H();
    }
    return SendFrames(*this, job, fr, [&](INT r, INT c0, INT cnt, BYTE* buf) -> const BYTE* {
      const INT row = job.dh < 0 ? job.sy + job.sh - 1 - r : job.sy + r;
      const BYTE* p = job.src.Row(row);
      if (!bMirror || job.dw > 0) return ShiftedRow(p, bits, job.sx + c0, cnt, buf);
      const pcl5c::CopyPixelFn copy = pcl5c::RowScalerFor(bits);
      for (INT j = 0; j < cnt; ++j) copy(p, job.sx + job.sw - 1 - (c0 + j), buf, j);
      return buf;
    });
  }

  // An enlarged 24-bit image under several rectangles: its source rows,
  // which the printer enlarges.
  if (n >= 2 && !bPrinterEnlarges && bits == 24 && job.dw > 0 && job.dh > 0 && job.sw < job.dw &&
      job.sh < job.dh && SendSourceRowsUnderRects(*this, job, n, pRects))
    return 0;

  // Under a clip: scaled here, the visible part of each rectangle.
  const pcl5c::CopyPixelFn copy = pcl5c::RowScalerFor(bits);
  auto scaledRow = [&](long long X0, long long Y, INT cnt, BYTE* buf) -> const BYTE* {
    const INT row = SourceOf(Y - job.Y0(), job.sy, job.sh, job.dh);
    const BYTE* p = job.src.Row(row);
    for (INT j = 0; j < cnt; ++j) copy(p, SourceOf(X0 - job.X0() + j, job.sx, job.sw, job.dw), buf, j);
    return buf;
  };
  const long long ix0 = job.X0(), iy0 = job.Y0(), ix1 = ix0 + job.W(), iy1 = iy0 + job.H();
  for (INT i = 0; i < n; ++i) {
    const ClipRect& R = pRects[i];
    const long long x0 = std::max<long long>({R.left, ix0, 0}), x1 = std::min<long long>(R.right, ix1);
    const long long y0 = std::max<long long>({R.top, iy0, 0}), y1 = std::min<long long>(R.bottom, iy1);
    if (x1 <= x0 || y1 <= y0) continue;
    if (n == 1 && bPrinterEnlarges && job.dw > 0 && job.dh > 0 &&
        static_cast<long long>(job.sw) * job.sh < static_cast<long long>(job.dw) * job.dh) {
      // An enlargement: the source part under the rectangle, which the
      // printer scales to the visible part.
      auto part = [](long long v0, long long v1, long long d, long long n, long long m, long long* a, long long* b) {
        *a = std::clamp<long long>(static_cast<long long>(static_cast<double>(v0 - d) * n / m + 0.5), 0, n - 1);
        *b = std::clamp<long long>(static_cast<long long>(static_cast<double>(v1 - d) * n / m + 0.5), *a + 1, n);
      };
      long long a0, a1, b0, b1;
      part(x0, x1, job.dx, job.sw, job.dw, &a0, &a1);
      part(y0, y1, job.dy, job.sh, job.dh, &b0, &b1);
      Frame fr{static_cast<INT>(x0), static_cast<INT>(y0), static_cast<INT>(a1 - a0), static_cast<INT>(b1 - b0),
               x1 - x0, y1 - y0};
      if (SendFrames(*this, job, fr, [&](INT r, INT c0, INT cnt, BYTE* buf) {
            return ShiftedRow(job.src.Row(job.sy + static_cast<INT>(b0) + r), bits, job.sx + static_cast<INT>(a0) + c0,
                              cnt, buf);
          }))
        return 1;
      continue;
    }
    if (n == 1) {
      Frame fr{static_cast<INT>(x0), static_cast<INT>(y0), static_cast<INT>(x1 - x0), static_cast<INT>(y1 - y0), 0, 0};
      if (SendFrames(*this, job, fr, [&](INT r, INT c0, INT cnt, BYTE* buf) {
            return scaledRow(x0 + c0, y0 + r, cnt, buf);
          }))
        return 1;
      continue;
    }
    // Several rectangles: each row of each part its own one-row image.
    for (long long Y = y0; Y < y1; ++Y) {
      Frame fr{static_cast<INT>(x0), static_cast<INT>(Y), static_cast<INT>(x1 - x0), 1, x1 - x0, 1};
      if (SendFrames(*this, job, fr, [&](INT, INT c0, INT cnt, BYTE* buf) { return scaledRow(x0 + c0, Y, cnt, buf); }))
        return 1;
    }
  }
  return 0;
}

INT CPdlPcl5C::ClassifyImageClip(CApiObjRegion* pClip, INT x, INT y, INT w, INT h, ClipRect** ppRects) {
  *ppRects = nullptr;
  if (!m_pRender) return 0;
  const DWORD n = m_pRender->GetClipRects(pClip, ppRects);
  if (n == kClipNothing || (n & 0x80000000u)) return -1;
  if (n == 0 || !*ppRects) return 0;
  if (n >= 2) return static_cast<INT>(std::min<DWORD>(n, 0x7FFFFFFF));
  const ClipRect& R = **ppRects;
  const long long x0 = std::min<long long>(x, static_cast<long long>(x) + w);
  const long long x1 = std::max<long long>(x, static_cast<long long>(x) + w);
  const long long y0 = std::min<long long>(y, static_cast<long long>(y) + h);
  const long long y1 = std::max<long long>(y, static_cast<long long>(y) + h);
  if (x1 <= R.left || x0 >= R.right || y1 <= R.top || y0 >= R.bottom) return -1;
  if (R.left <= x0 && x1 <= R.right && R.top <= y0 && y1 <= R.bottom) return 0;
  return 1;
}

// The bound clip: only the part of the destination inside the rectangle
// (cut to it in place), scaled here; 1 when nothing of it is inside.
INT CPdlPcl5C::SendImageBounded(const ImageCall& call, RECT* pRect) {
  if (!pRect) return 1;
  const long long x0 = std::min<long long>(call.dx, static_cast<long long>(call.dx) + call.dw);
  const long long y0 = std::min<long long>(call.dy, static_cast<long long>(call.dy) + call.dh);
  const long long x1 = x0 + std::llabs(static_cast<long long>(call.dw));
  const long long y1 = y0 + std::llabs(static_cast<long long>(call.dh));
  const long long A = std::max<long long>(pRect->left, x0), B = std::min<long long>(pRect->right, x1);
  const long long C = std::max<long long>(pRect->top, y0), D = std::min<long long>(pRect->bottom, y1);
  if (B <= A || D <= C) return 1;
  *pRect = RECT{static_cast<LONG>(A), static_cast<LONG>(C), static_cast<LONG>(B), static_cast<LONG>(D)};
  const ClipRect r{pRect->left, pRect->top, pRect->right, pRect->bottom};
  return SendImageWithRects(call, 1, &r, true);
}
