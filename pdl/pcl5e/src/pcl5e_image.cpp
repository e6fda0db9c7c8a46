// The monochrome PCL5 emitter's images: 1-bit raster images of every
// transfer (the shared 1-bit image path), the bound clip of a transfer that
// crosses its one clip rectangle, the render fall-backs and glyph images,
// the adaptive-compression rule of its models, and its pixel-at-a-time
// scaler that enlarges small pattern bitmaps.
#include <algorithm>
#include <cstring>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/model_header_words.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/render_records.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

// The model series whose adaptive compression also depends on the header's
// no-adaptive-compression flag.
constexpr DWORD kSeriesAdaptiveByFlag = 16;

using CopyScaledFn = INT (*)(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset);

}  // namespace

// Generation 0 answers false before the series is looked at. For other generations the no-adaptive
// flag counts only together with device code 16; a model of another series that carries the flag
// still gets true.
bool CPdlPcl5e::UsesAdaptiveCompression() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelHeaderWords h(pData ? pData->GetModelHeader() : nullptr);
  if (h.ModelGeneration() == 0) return false;
  return !(h.DeviceCode() == kSeriesAdaptiveByFlag && h.Has(model_header::kNoAdaptiveCompression));
}

// The switch has no default, so a compiler that checks enum switches can point out an operation
// added without its trace name. A value outside the list gives null.
const char* CPdlPcl5e::MonoImageTrace(MonoImageOp op) const {
  switch (op) {
    case MonoImageOp::kImage: return "CPdlPcl5e::SendImage()";
    case MonoImageOp::kNoClip: return "CPdlPcl5e::SendImageNoClip()";
    case MonoImageOp::kRectClip: return "CPdlPcl5e::SendImageRectClip()";
    case MonoImageOp::kScanClip: return "CPdlPcl5e::SendImageScanClip()";
    case MonoImageOp::kMaskClip: return "CPdlPcl5e::SendImageMaskClip()";
    case MonoImageOp::kBlock: return "CPdlPcl5e::SendImageBlock()";
    case MonoImageOp::kBoundClip: return "CPdlPcl5e::SendImageClip()";
  }
  return nullptr;
}

// StretchBltClip and BitBltClip both end here. The last argument is true only with brightness and
// contrast both 0. A null event returns 1 with nothing sent.
INT CPdlPcl5e::SendImageClip(StretchBltEvent* pEvent, RECT* pRect) {
  if (!pEvent) return 1;
  const StretchBltEvent& e = *pEvent;
  return SendImageBoundClip(e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop, e.lDstWidth,
                            e.lDstHeight, e.pSource, pRect, e.dwForeRop, m_nBrightness == 0 && m_nContrast == 0);
}

INT CPdlPcl5e::BitBltClip(BitBltEvent* pEvent, RECT* pRect) {
  CTraceScope trace("CPdlPcl5e::BitBltClip()");
  if (!pEvent) return 1;
  const BitBltEvent& b = *pEvent;
  // Value initialisation leaves a field that is not copied below at zero or null.
  StretchBltEvent e{};
  e.pSource = b.pSource;
  e.pTarget = b.pTarget;
  e.pBrush = b.pBrush;
  e.pClip = b.pClip;
  e.lSrcLeft = b.ptSource.x;
  e.lSrcTop = b.ptSource.y;
  // The destination size doubles as the source size, which makes the stretch one to one.
  e.lSrcWidth = b.lDstWidth;
  e.lSrcHeight = b.lDstHeight;
  e.lDstLeft = b.lDstLeft;
  e.lDstTop = b.lDstTop;
  e.lDstWidth = b.lDstWidth;
  e.lDstHeight = b.lDstHeight;
  e.dwForeRop = b.dwForeRop;
  e.dwBackRop = b.dwBackRop;
  e.dwFlags = b.dwFlags;
  return SendImageClip(&e, pRect);
}

// --- render fall-backs and glyph images ---------------------------------------------

INT CPdlPcl5e::FillPathByRender(FillPathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::FillPathByRender()");
  return FillPathThroughMask(pEvent);
}

INT CPdlPcl5e::StrokePathByRender(StrokePathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::StrokePathByRender()");
  return StrokePathThroughMask(pEvent);
}

INT CPdlPcl5e::StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::StrokeAndFillPathByRender()");
  return StrokeAndFillPathThroughMask(pEvent);
}

INT CPdlPcl5e::SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h,
                                   CApiObjRegion* pRegion, const RECT& rcBox) {
  CTraceScope trace("CPdlPcl5e::SendLargeBitmapFont()");
  return SendGlyphRaster(pBits, cbBits, x, y, w, h, pRegion, rcBox);
}

// --- scaling -------------------------------------------------------------------------

INT CPdlPcl5e::CopyScaledPixel1(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset) {
  // Column 0 is a byte's highest bit: c = 10 reads byte 1 and shifts it by 5.
  const bool bSet = (pSrcRow[c / 8] >> (7 - c % 8)) & 1;
  BYTE& d = pDstRow[nBitOffset / 8];
  const BYTE m = static_cast<BYTE>(0x80 >> (nBitOffset % 8));
  // The bit is cleared as well as set, so the destination need not be zeroed first; the other
  // seven bits of the byte stay.
  d = static_cast<BYTE>(bSet ? (d | m) : (d & ~m));
  return 1;
}

// Even columns lie in the high half of a byte: c = 3 reads the low half of byte 1. The offset must
// be a multiple of 4, which holds because a row starts at 0 and each of its pixels adds 4.
INT CPdlPcl5e::CopyScaledPixel4(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset) {
  const BYTE v = static_cast<BYTE>((c % 2) ? (pSrcRow[c / 2] & 0x0F) : (pSrcRow[c / 2] >> 4));
  BYTE& d = pDstRow[nBitOffset / 8];
  d = static_cast<BYTE>((nBitOffset % 8) == 0 ? ((d & 0x0F) | (v << 4)) : ((d & 0xF0) | v));
  return 4;
}

// From 8 bits up the offset is a whole number of bytes, since a row keeps one depth and starts at
// 0.
INT CPdlPcl5e::CopyScaledPixel8(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset) {
  pDstRow[nBitOffset / 8] = pSrcRow[c];
  return 8;
}

INT CPdlPcl5e::CopyScaledPixel16(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset) {
  // memcpy asks for no alignment of either row, which a cast to a 16-bit pointer would.
  std::memcpy(pDstRow + nBitOffset / 8, pSrcRow + static_cast<size_t>(c) * 2, 2);
  return 16;
}

INT CPdlPcl5e::CopyScaledPixel24(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset) {
  std::memcpy(pDstRow + nBitOffset / 8, pSrcRow + static_cast<size_t>(c) * 3, 3);
  return 24;
}

INT CPdlPcl5e::CopyScaledPixel32(const BYTE* pSrcRow, INT c, BYTE* pDstRow, size_t nBitOffset) {
  std::memcpy(pDstRow + nBitOffset / 8, pSrcRow + static_cast<size_t>(c) * 4, 4);
  return 32;
}

// Picks one source pixel for each destination pixel by stepping through rows and columns in
// fractions; nothing is averaged. A negative dw or dh walks that axis backwards. The copy function
// of the depth returns the bits it wrote, and their sum is the next write position. The result is
// 0 on every path, so it does not tell a caller whether pixels were written.
INT CPdlPcl5e::ScaleBitmapImage(const BYTE* pSrc, BYTE* pDst, INT sx, INT sy, INT sw, INT sh, INT dw, INT dh,
                                INT nSrcStride, INT nDstStride, INT nDepth, INT nRows) {
  CTraceScope trace("CPdlPcl5e::ScaleBitmapImage()");
  CopyScaledFn copy = nullptr;
  switch (nDepth) {
    case 1: copy = CopyScaledPixel1; break;
    case 4: copy = CopyScaledPixel4; break;
    case 8: copy = CopyScaledPixel8; break;
    case 16: copy = CopyScaledPixel16; break;
    case 24: copy = CopyScaledPixel24; break;
    case 32: copy = CopyScaledPixel32; break;
    default: return 0;
  }
  // Nothing to scale from or to: every step below divides by these.
  if (!pSrc || !pDst || sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return 0;
  // With sh held against nRows first, nRows - sh cannot be negative, and the sum sy + sh, which
  // could overflow, is never formed.
  if (sx < 0 || sy < 0 || sh > nRows || sy > nRows - sh) return 0;
  double colStart = sx, colStep;
  if (dw >= 0) {
    // sw = 2 and dw = 4 give a step of 0.5; cut to whole numbers, the columns are 0, 0, 1, 1.
    colStep = static_cast<double>(sw) / dw;
  } else {
    dw = -dw;
    colStart = static_cast<double>(sx) + sw - 1;
    colStep = -(static_cast<double>(sw) / dw);
  }
  // Adding up a rounded step can drift past the last column, so the column is capped here before
  // each read.
  const INT colMax = sx + sw - 1;
  double rowPos, rowStep;
  const bool bFlip = dh < 0;
  if (!bFlip) {
    // sy counts from the far end of the buffer: with 8 rows, sy = 1 and sh = 4 the walk starts at
    // row 3 and is capped at row 6.
    rowPos = static_cast<double>(nRows) - sy - sh;
    rowStep = static_cast<double>(sh) / dh;
  } else {
    dh = -dh;
    rowPos = static_cast<double>(nRows) - 1;
    rowStep = -(static_cast<double>(sh) / dh);
  }
  // Every destination row is worked out, a repeated source row too.
  for (INT i = 0; i < dh; ++i, rowPos += rowStep) {
    INT r = static_cast<INT>(rowPos);
    if (!bFlip) r = std::min(r, nRows - 1 - sy);
    else r = std::max(r, nRows - sh);
    const BYTE* pIn = pSrc + static_cast<ptrdiff_t>(r) * nSrcStride;
    BYTE* pOut = pDst + static_cast<ptrdiff_t>(i) * nDstStride;
    // Each row starts on a byte boundary; stride bytes beyond its last pixel are not written.
    size_t offset = 0;
    double col = colStart;
    for (INT j = 0; j < dw; ++j, col += colStep)
      offset += static_cast<size_t>(copy(pIn, std::min(static_cast<INT>(col), colMax), pOut, offset));
  }
  return 0;
}

// Takes the whole bitmap as the source: origin 0, 0 and sh as the row count as well, so with
// positive sizes source row 0 lands in destination row 0.
void CPdlPcl5e::EnlargePattern(const BYTE* pSrc, size_t cbSrcStride, LONG sw, LONG sh, BYTE* pDst,
                               size_t cbDstStride, LONG dw, LONG dh, WORD nBits) {
  // The scaler takes its strides as INT; a larger one would not survive the cast, so the
  // destination is left as it was.
  if (cbSrcStride > 0x7FFFFFFF || cbDstStride > 0x7FFFFFFF) return;
  ScaleBitmapImage(pSrc, pDst, 0, 0, sw, sh, dw, dh, static_cast<INT>(cbSrcStride), static_cast<INT>(cbDstStride),
                   nBits, sh);
}
