// Clipped image output of the PCL XL emitter: a bitmap drawn under one clip
// rectangle that cuts its destination sends only what lies under the clip.
// Grey enlarged images go out whole under a device clip; other grey images
// as a 1-bit halftone of the clipped part made by the render module; colour
// images as the part of the source under the clip, cropped or scaled down by
// the emitter itself.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/debug.h"
#include "framework/drawing/memory_bitmap_base.h"
#include "pclxl_image_source.h"
#include "pdl/pclxl/pdl_pclxl.h"

using xl_image::Buffer;

namespace {

// The clip rectangle cut to the destination; false when they do not meet
// (touching along an edge counts as meeting).
bool IntersectClip(const CPdlPclXL::ImageRect& dst, RECTL* pClip) {
  constexpr long long kMax = 0x7FFFFFFF;
  const long long x0 = dst.x, y0 = dst.y;
  const long long x1 = std::min(x0 + dst.cx, kMax), y1 = std::min(y0 + dst.cy, kMax);
  if (pClip->right < x0 || pClip->bottom < y0 || pClip->left > x1 || pClip->top > y1) return false;
  pClip->left = static_cast<LONG>(std::clamp<long long>(pClip->left, x0, x1));
  pClip->top = static_cast<LONG>(std::clamp<long long>(pClip->top, y0, y1));
  pClip->right = static_cast<LONG>(std::clamp<long long>(pClip->right, x0, x1));
  pClip->bottom = static_cast<LONG>(std::clamp<long long>(pClip->bottom, y0, y1));
  return true;
}

void PlaceCursor(CPdlPclXL& pdl, INT x, INT y) {
  if (xl_image::PrintQuality(pdl.GetJob()) == 1200)
    pdl.Writer()->SetCursor32(x, y);
  else
    pdl.Writer()->SetCursor(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

// Rows of a top-down bitmap as a bottom-up bitmap of their own, for the
// render module, which converts bottom-up bitmaps only: the original's
// header with the height of the rows copied, its colour table (or colour
// masks), and the rows in bottom-up order.
class CBottomUpRows final : public CMemoryBitmapBase {
 public:
  // Rows y0 to y0 + n - 1, counted from the top, of the bitmap s reads.
  bool Make(CApiObjBitmap* pOriginal, const xl_image::Source& s, INT y0, INT n) {
    const BITMAPINFOHEADER* pHeader = pOriginal ? pOriginal->GetBitmapInfo() : nullptr;
    if (!pHeader || n <= 0 || y0 < 0 || static_cast<long long>(y0) + n > s.nHeight) return false;
    const size_t stride = s.RowBytes();
    const unsigned long long size = static_cast<unsigned long long>(stride) * static_cast<unsigned long long>(n);
    if (stride > 0xFFFFFFFFu || size > 0xFFFFFFFFu || !m_bits.Allocate(static_cast<size_t>(size))) return false;
    m_header = *pHeader;
    m_header.biHeight = n;
    m_header.biSizeImage = static_cast<DWORD>(size);
    m_pColors = pOriginal->GetColorTable();
    m_cbStride = static_cast<DWORD>(stride);
    // Stored row k is row y0 + n - 1 - k from the top.
    for (INT k = 0; k < n; ++k) {
      const INT nBottomUp = s.nHeight - 1 - (y0 + n - 1 - k);
      std::memcpy(m_bits.get() + static_cast<size_t>(k) * stride, s.pBits + static_cast<ptrdiff_t>(nBottomUp) * s.nStride,
                  stride);
    }
    return true;
  }

  bool IsValid() override { return m_bits.get() != nullptr; }
  DWORD GetStride() override { return m_cbStride; }
  HANDLE CreateDIB(HDC) override { return nullptr; }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &m_header; }
  RGBQUAD* GetColorTable() override { return m_pColors; }
  void* GetBits() override { return m_bits.get(); }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return nullptr; }

 private:
  BITMAPINFOHEADER m_header{};
  RGBQUAD* m_pColors = nullptr;
  DWORD m_cbStride = 0;
  Buffer m_bits;
};

// The source fitted to the bitmap; false when nothing of it can be drawn
// (the clipped writers take unmirrored destinations only).
bool Prepare(CApiObjBitmap* pBitmap, xl_image::Source* pSource, CPdlPclXL::ImageRect* pSrc,
             CPdlPclXL::ImageRect* pDst) {
  if (pDst->cx <= 0 || pDst->cy <= 0) return false;
  return pSource->Make(pBitmap) && xl_image::FitSourceToBitmap(*pSource, pSrc, pDst);
}

}  // namespace

bool CPdlPclXL::IsSrcStretchToDst(const StretchBltEvent* pEvent) {
  if (!pEvent) return false;
  return static_cast<long long>(pEvent->lSrcWidth) * pEvent->lSrcHeight <
         static_cast<long long>(pEvent->lDstWidth) * pEvent->lDstHeight;
}

INT CPdlPclXL::StretchBltClip(StretchBltEvent* pEvent, const RECTL& rcClip) {
  CTraceScope scope("CPdlPclXL::StretchBltClip");
  if (!pEvent) return 1;
  const ImageRect src{pEvent->lSrcLeft, pEvent->lSrcTop, pEvent->lSrcWidth, pEvent->lSrcHeight};
  const ImageRect dst{pEvent->lDstLeft, pEvent->lDstTop, pEvent->lDstWidth, pEvent->lDstHeight};
  // A zero size draws nothing (the writers divide by the sizes).
  if (src.cx == 0 || src.cy == 0 || dst.cx == 0 || dst.cy == 0) return 0;
  RECTL clip = rcClip;
  if (m_nColorMode == 1) {
    if (IsSrcStretchToDst(pEvent)) return SendSrcImageBoundClip(pEvent->pSource, src, dst, &clip);
    return SendImageClip(pEvent->pSource, src, dst, &clip);
  }
  return SendImageBoundClipColor(pEvent->pSource, src, dst, &clip);
}

INT CPdlPclXL::BitBltClip(BitBltEvent* pEvent, const RECTL& rcClip) {
  CTraceScope scope("CPdlPclXL::BitBltClip");
  if (!pEvent) return 1;
  const ImageRect src{pEvent->ptSource.x, pEvent->ptSource.y, pEvent->lDstWidth, pEvent->lDstHeight};
  const ImageRect dst{pEvent->lDstLeft, pEvent->lDstTop, pEvent->lDstWidth, pEvent->lDstHeight};
  if (dst.cx == 0 || dst.cy == 0) return 0;
  RECTL clip = rcClip;
  if (m_nColorMode == 1) return SendImageClip(pEvent->pSource, src, dst, &clip);
  return SendImageBoundClipColor(pEvent->pSource, src, dst, &clip);
}

INT CPdlPclXL::SendSrcImageBoundClip(CApiObjBitmap* pBitmap, const ImageRect& src, const ImageRect& dst,
                                     RECTL* pClip) {
  if (!pClip || dst.cx <= 0 || dst.cy <= 0) return 1;
  if (!IntersectClip(dst, pClip)) return 1;
  if (!m_pWriter) return 0;
  m_pWriter->SetClipRectangle(0, static_cast<SHORT>(pClip->left), static_cast<SHORT>(pClip->top),
                              static_cast<SHORT>(pClip->right), static_cast<SHORT>(pClip->bottom));
  SendImage(pBitmap, src.x, src.y, src.cx, src.cy, dst.x, dst.y, dst.cx, dst.cy);
  return 0;
}

INT CPdlPclXL::SendImageClip(CApiObjBitmap* pBitmap, const ImageRect& srcIn, const ImageRect& dstIn, RECTL* pClip) {
  if (!pClip || dstIn.cx <= 0 || dstIn.cy <= 0) return 1;
  if (!IntersectClip(dstIn, pClip)) return 1;
  xl_image::Source s;
  ImageRect src = srcIn, dst = dstIn;
  if (!Prepare(pBitmap, &s, &src, &dst) || !m_pWriter) return 0;
  const long long W = static_cast<long long>(pClip->right) - pClip->left;
  const long long H = static_cast<long long>(pClip->bottom) - pClip->top;
  if (W < 1 || H < 1) return 0;
  if (W > 0xFFFF || H > 0xFFFF) return 0;
  const size_t R = static_cast<size_t>(xl_image::PaddedRow(W, 1));
  Buffer lines;
  if (!lines.AllocateZeroed(R * static_cast<size_t>(H))) return 1;
  if (!m_pRender) return 1;
  // The render module converts bottom-up bitmaps only: the source rows of
  // a top-down bitmap go to it as a bottom-up copy of their own.
  CBottomUpRows rows;
  CApiObjBitmap* pConverted = pBitmap;
  if (s.nStride < 0) {
    if (!rows.Make(pBitmap, s, src.y, src.cy)) return 1;
    pConverted = &rows;
    src.y = 0;
  }
  const RECT part{pClip->left, pClip->top, pClip->right, pClip->bottom};
  // The job's grey brightness and contrast, and the tone curve.
  if (!m_pRender->ConvertBitmapJobTone(pConverted, src.x, src.y, src.cx, src.cy, dst.x, dst.y, dst.cx, dst.cy,
                                       &part, lines.get(), static_cast<INT>(R), 1))
    return 1;
  // Bit 1 is white.
  const RGBQUAD table[2] = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
  SendColorSpacePalette(1, table, 0, 1, false);
  PlaceCursor(*this, pClip->left, pClip->top);
  m_pWriter->BeginImage(0, 1, static_cast<WORD>(W), static_cast<WORD>(H), static_cast<WORD>(W),
                        static_cast<WORD>(H));
  xl_image::BlockPlan plan;
  plan.bMode = 1;
  plan.eKind = xl_image::BlockPlan::kIndexed;
  plan.pBits = lines.get();
  plan.nFirstCol = 0;
  plan.nFirstRow = static_cast<INT>(H - 1);
  plan.nWidth = static_cast<INT>(W);
  plan.nHeight = static_cast<INT>(H);
  plan.nStride = static_cast<ptrdiff_t>(R);
  plan.nBitCount = 1;
  plan.pColors = table;
  xl_image::SendImageBlocks(*this, plan);
  return 0;
}

INT CPdlPclXL::SendImageBoundClipColor(CApiObjBitmap* pBitmap, const ImageRect& srcIn, const ImageRect& dstIn,
                                       RECTL* pClip) {
  if (!pClip || dstIn.cx <= 0 || dstIn.cy <= 0) return 1;
  if (!IntersectClip(dstIn, pClip)) return 1;
  xl_image::Source s;
  ImageRect src = srcIn, dst = dstIn;
  if (!Prepare(pBitmap, &s, &src, &dst) || !m_pWriter) return 0;
  // The fitted destination may have moved off the clip.
  RECTL clip = *pClip;
  if (!IntersectClip(dst, &clip)) return 0;
  const long long W = static_cast<long long>(clip.right) - clip.left;
  const long long H = static_cast<long long>(clip.bottom) - clip.top;
  if (W < 1 || H < 1) return 0;
  if (W > 0xFFFF || H > 0xFFFF) return 0;
  const xl_image::Form form = xl_image::ChooseForm(s, false, src.x, m_pRender);

  long long w = W, h = H;
  RECTL scaleClip = clip;
  ImageRect scaleDst = dst;
  const bool bEnlarged = static_cast<long long>(dst.cx) * dst.cy > static_cast<long long>(src.cx) * src.cy;
  if (bEnlarged) {
    // The clip in source units (counted from the destination origin), and
    // no scaling: the part of the source under the clip.
    const float sx = static_cast<float>(src.cx) / static_cast<float>(dst.cx);
    const float sy = static_cast<float>(src.cy) / static_cast<float>(dst.cy);
    auto map = [](LONG origin, LONG edge, float scale) -> LONG {
      const float v = static_cast<float>(origin) +
                      static_cast<float>(static_cast<long long>(edge) - origin) * scale + 0.5f;
      return xl_image::ClampToInt(std::trunc(v));
    };
    scaleClip.left = map(dst.x, clip.left, sx);
    scaleClip.right = map(dst.x, clip.right, sx);
    scaleClip.top = map(dst.y, clip.top, sy);
    scaleClip.bottom = map(dst.y, clip.bottom, sy);
    w = std::max<long long>(1, static_cast<long long>(scaleClip.right) - scaleClip.left);
    h = std::max<long long>(1, static_cast<long long>(scaleClip.bottom) - scaleClip.top);
    scaleDst.cx = src.cx;
    scaleDst.cy = src.cy;
  }
  const unsigned long long stride = xl_image::PaddedRow(w, s.nBitCount);
  Buffer work;
  if (stride * static_cast<unsigned long long>(h) > 0x7FFFFFFFull ||
      !work.AllocateZeroed(static_cast<size_t>(stride * static_cast<unsigned long long>(h))))
    return 0;
  if (ScaleBitmapImageBoundClip(pBitmap, src, scaleDst, &scaleClip, work.get(), static_cast<INT>(w),
                                static_cast<INT>(h), static_cast<size_t>(stride)))
    return 1;

  PlaceCursor(*this, clip.left, clip.top);
  if (form.bIndexed)
    SendColorSpacePalette(2, s.pColors, s.nColorsUsed, s.nBitCount, false);
  else
    SendColorSpace(2);
  const size_t cbRow = form.bIndexed ? static_cast<size_t>(stride) : xl_image::PaddedRow(w, 24);
  m_pWriter->BeginImage(form.bDepth, form.bIndexed ? 1 : 0, static_cast<WORD>(w), static_cast<WORD>(h),
                        static_cast<WORD>(W), static_cast<WORD>(H));
  const INT nTop = static_cast<INT>(h - 1);
  const ptrdiff_t nStride = static_cast<ptrdiff_t>(stride);
  if (!form.bIndexed && s.nBitCount == 24 && w > 1 && h > 1 && W > 1 && H > 1 && xl_image::JpegAllowed(m_pJob)) {
    DebugPrint("CPdlPclXL::SendImageBoundClipColor XL_JPEG\n");
    if (SendJPEGData(work.get(), 0, nTop, static_cast<INT>(w), static_cast<INT>(h), cbRow, nStride, GetRGB24,
                     s.pColors))
      return 0;
    xl_image::BlockPlan plan{0, xl_image::BlockPlan::kRgb, work.get(), 0, nTop, static_cast<INT>(w),
                             static_cast<INT>(h), nStride, 24, GetRGB24, s.pColors};
    xl_image::SendImageBlocks(*this, plan);
    return 0;
  }
  xl_image::BlockPlan plan;
  plan.pBits = work.get();
  plan.nFirstCol = 0;
  plan.nFirstRow = nTop;
  plan.nWidth = static_cast<INT>(w);
  plan.nHeight = static_cast<INT>(h);
  plan.nStride = nStride;
  plan.nBitCount = s.nBitCount;
  plan.pfnReader = form.pfnReader;
  plan.pColors = s.pColors;
  if (form.bIndexed) {
    plan.eKind = xl_image::BlockPlan::kIndexed;
    plan.bMode = 1;
  } else {
    plan.eKind = xl_image::BlockPlan::kRgb;
    plan.bMode = DeltaRowFits(cbRow) ? 3 : 1;
  }
  xl_image::SendImageBlocks(*this, plan);
  return 0;
}

INT CPdlPclXL::ScaleBitmapImageBoundClip(CApiObjBitmap* pBitmap, const ImageRect& src, const ImageRect& dst,
                                         const RECTL* pClip, BYTE* pOut, INT nOutWidth, INT nOutHeight,
                                         size_t cbStride) {
  if (!pBitmap || !pBitmap->GetBitmapInfo() || !pClip) return 1;
  xl_image::Source s;
  if (!s.Make(pBitmap)) return 1;
  const PixelCopier copy = GetDrct(s.nBitCount);
  if (!copy || !pOut || nOutWidth <= 0 || nOutHeight <= 0 || dst.cx <= 0 || dst.cy <= 0) return 1;
  if (src.cx <= 0 || src.cy <= 0 || src.x < 0 || src.y < 0 || static_cast<long long>(src.x) + src.cx > s.nWidth ||
      static_cast<long long>(src.y) + src.cy > s.nHeight)
    return 1;
  if (static_cast<unsigned long long>(nOutWidth) * static_cast<unsigned>(s.nBitCount) > 8ull * cbStride) return 1;
  const double sx = static_cast<double>(src.cx) / dst.cx;
  const double sy = static_cast<double>(src.cy) / dst.cy;
  const INT top = s.nHeight - 1 - src.y;
  const INT bottom = top - src.cy + 1;
  const INT lastCol = src.x + src.cx - 1;
  const double xs = src.x + std::max(0.0, static_cast<double>(pClip->left) - dst.x) * sx;
  double y = bottom + std::max(0.0, static_cast<double>(dst.y) + dst.cy - pClip->bottom) * sy;
  for (INT k = 0; k < nOutHeight; ++k, y += sy) {
    const INT row = std::clamp(static_cast<INT>(std::min<double>(y, top)), bottom, top);
    BYTE* out = pOut + static_cast<size_t>(k) * cbStride;
    size_t bit = 0;
    double x = xs;
    for (INT i = 0; i < nOutWidth; ++i, x += sx) {
      const INT col = std::clamp(static_cast<INT>(std::min<double>(x, lastCol)), src.x, lastCol);
      bit += static_cast<size_t>(copy(s.pBits, col, row, s.nStride, out, bit));
    }
  }
  return 0;
}
