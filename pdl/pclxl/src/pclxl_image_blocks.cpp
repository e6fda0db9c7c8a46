// Image data blocks of the PCL XL emitter: up to 200 rows of a source
// rectangle, top row first, converted and compressed in one of the PCL XL
// compression modes with the render module's encoders. Every block is sized
// from the encoders' documented worst cases, so no encoder writes past the
// buffer it is given.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/debug.h"
#include "pclxl_image_source.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

constexpr BYTE kModeNone = 0;
constexpr BYTE kModeRunLength = 1;
constexpr BYTE kModeJpeg = 2;
constexpr BYTE kModeDeltaRow = 3;

// Worst cases of the render module's encoders for n input bytes.
size_t PackBitsWorst(size_t n) { return n ? (4 * n + 2) / 3 : 0; }
size_t DeltaRowWorst(size_t n) { return n ? 9 * n / 8 + 1 : 0; }

// Grey transfer of the pixel bytes (not the padding) of rows of cbRow bytes.
void TransferRows(CPdlPclXL& pdl, BYTE* pRows, INT nWidth, INT nRows, size_t cbRow) {
  if (pdl.m_nGrayBrightness == 0 && pdl.m_nGrayContrast == 0) return;
  BYTE lut[256];
  for (INT i = 0; i < 256; ++i) lut[i] = pdl.TransferGrayBrightContrast(i);
  for (INT r = 0; r < nRows; ++r) {
    BYTE* p = pRows + static_cast<size_t>(r) * cbRow;
    for (INT x = 0; x < nWidth; ++x) p[x] = lut[p[x]];
  }
}

bool WantColorTest(const CPdlPclXL& pdl) {
  return pdl.m_bCountColorPages && !pdl.m_bColorPageSeen && pdl.m_nColorMode != 1;
}

// RGB rows nFirstRow down to above nRowLimit through the reader, and the
// direct colour-page test of them while the page still needs it: in the
// reader's own pass for 24-bit sources, over the rows afterwards for others.
size_t ReadRgbRows(CPdlPclXL& pdl, CPdlPclXL::PixelReader pfnRgb, const BYTE* pBits, INT nFirstCol, INT nFirstRow,
                   INT nWidth, INT nRowLimit, ptrdiff_t nStride, BYTE* pOut, const RGBQUAD* pColors, bool bPad) {
  const bool bTest = WantColorTest(pdl);
  const INT nColLimit = nFirstCol + nWidth;
  if (pfnRgb == &CPdlPclXL::GetRGB24) {
    bool bColour = false;
    const size_t n = CPdlPclXL::GetRGB24Tested(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                               pOut, bPad, &bColour);
    if (bTest && bColour) pdl.m_bColorPageSeen = 1;
    return n;
  }
  const size_t n = pfnRgb(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, pColors, bPad);
  const size_t cbRow = bPad ? xl_image::PaddedRow(nWidth, 24) : 3 * static_cast<size_t>(nWidth);
  if (bTest && CPdlPclXL::IsColorBitmapDirect(pOut, nWidth, nFirstRow - nRowLimit, cbRow)) pdl.m_bColorPageSeen = 1;
  return n;
}

}  // namespace

size_t CPdlPclXL::BlockCapacity(BYTE bMode, size_t cbRow, INT nRows) {
  if (nRows <= 0 || cbRow == 0) return 0;
  const size_t raw = cbRow * static_cast<size_t>(nRows);
  switch (bMode) {
    case kModeRunLength: return std::max(raw, PackBitsWorst(raw));
    case kModeDeltaRow: return (2 + DeltaRowWorst(cbRow)) * static_cast<size_t>(nRows);
    default: return raw;
  }
}

bool CPdlPclXL::DeltaRowFits(size_t cbRow) { return cbRow > 0 && DeltaRowWorst(cbRow) <= 0xFFFF; }

size_t CPdlPclXL::GetReverseBitmapIndexed(BYTE bMode, const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth,
                                          INT nRows, ptrdiff_t nStride, BYTE* pOut, size_t cbOut, INT nBitCount,
                                          const RGBQUAD* pColors) {
  if (!pBits || !pOut || nWidth <= 0 || nRows <= 0 || nFirstCol < 0) return 0;
  if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8) return 0;
  if (bMode != kModeNone && bMode != kModeRunLength) return 0;
  if (bMode == kModeRunLength && !m_pRender) return 0;
  const size_t cbData = (static_cast<size_t>(nWidth) * nBitCount + 7) / 8;
  const size_t cbRow = (cbData + 3) & ~size_t{3};
  const size_t raw = cbRow * static_cast<size_t>(nRows);
  if (BlockCapacity(bMode, cbRow, nRows) > cbOut) return 0;

  xl_image::Buffer work;
  BYTE* pRows = pOut;
  if (bMode == kModeRunLength) {
    if (raw > 0x7FFFFFFF || !work.Allocate(raw)) return 0;
    pRows = work.get();
  }
  const INT nSpan = nBitCount == 1 ? (nFirstCol + nWidth + 7) / 8 - nFirstCol / 8 : 0;
  for (INT i = 0; i < nRows; ++i) {
    const BYTE* src = pBits + static_cast<ptrdiff_t>(nFirstRow - i) * nStride;
    BYTE* dst = pRows + static_cast<size_t>(i) * cbRow;
    if (nBitCount == 1)
      CutImageLeftSide(nFirstCol, nSpan, static_cast<INT>(cbData), src, dst);
    else
      std::memcpy(dst, src, cbData);
    // The pad bytes are the builder's own: zero, never left as found.
    std::memset(dst + cbData, 0, cbRow - cbData);
  }
  if (WantColorTest(*this) && IsColorBitmapIndexed(pRows, nWidth, nRows, cbRow, nBitCount, pColors))
    m_bColorPageSeen = 1;
  if (bMode == kModeNone) return raw;
  const INT n = m_pRender->CompressPackBits(pRows, static_cast<INT>(raw), pOut);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t CPdlPclXL::GetReverseBitmapDirect(BYTE bMode, const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth,
                                         INT nRows, ptrdiff_t nStride, BYTE* pOut, size_t cbOut,
                                         PixelReader pfnGray, const RGBQUAD* pColors) {
  if (!pBits || !pOut || !pfnGray || nWidth <= 0 || nRows <= 0) return 0;
  if (bMode != kModeNone && bMode != kModeRunLength) return 0;
  if (bMode == kModeRunLength && !m_pRender) return 0;
  const size_t cbRow = (static_cast<size_t>(nWidth) + 3) & ~size_t{3};
  const size_t raw = cbRow * static_cast<size_t>(nRows);
  if (BlockCapacity(bMode, cbRow, nRows) > cbOut) return 0;
  xl_image::Buffer work;
  BYTE* pRows = pOut;
  if (bMode == kModeRunLength) {
    if (raw > 0x7FFFFFFF || !work.Allocate(raw)) return 0;
    pRows = work.get();
  }
  const size_t n = pfnGray(pBits, nFirstCol, nFirstRow, nFirstCol + nWidth, nFirstRow - nRows, nWidth, nStride, pRows,
                           pColors, true);
  TransferRows(*this, pRows, nWidth, nRows, cbRow);
  if (bMode == kModeNone) return n;
  const INT code = m_pRender->CompressPackBits(pRows, static_cast<INT>(n), pOut);
  return code > 0 ? static_cast<size_t>(code) : 0;
}

size_t CPdlPclXL::GetReverseBitmapDirectRGB(BYTE bMode, const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth,
                                            INT nRows, size_t cbRow, ptrdiff_t nStride, BYTE* pOut, size_t cbOut,
                                            BYTE* pSeed, PixelReader pfnRgb, const RGBQUAD* pColors) {
  if (!pBits || !pOut || !pfnRgb || nWidth <= 0 || nRows <= 0) return 0;
  const size_t cbPadded = xl_image::PaddedRow(nWidth, 24);
  if (cbRow != cbPadded) return 0;
  const INT nRowLimit = nFirstRow - nRows;
  switch (bMode) {
    case kModeNone: {
      if (BlockCapacity(kModeNone, cbRow, nRows) > cbOut) return 0;
      return ReadRgbRows(*this, pfnRgb, pBits, nFirstCol, nFirstRow, nWidth, nRowLimit, nStride, pOut, pColors, true);
    }
    case kModeRunLength: {
      if (!m_pRender) return 0;
      if (BlockCapacity(bMode, cbRow, nRows) > cbOut) return 0;
      const size_t raw = cbRow * static_cast<size_t>(nRows);
      xl_image::Buffer work;
      if (raw > 0x7FFFFFFF || !work.Allocate(raw)) return 0;
      ReadRgbRows(*this, pfnRgb, pBits, nFirstCol, nFirstRow, nWidth, nRowLimit, nStride, work.get(), pColors, true);
      const INT n = m_pRender->CompressPackBits(work.get(), static_cast<INT>(raw), pOut);
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
    case kModeDeltaRow: {
      if (!m_pRender || !pSeed || !DeltaRowFits(cbRow)) return 0;
      if (BlockCapacity(bMode, cbRow, nRows) > cbOut) return 0;
      // Each row against the one before it, the first against the seed the
      // caller keeps from block to block. The rows are converted one at a
      // time into two alternating row buffers, which stay in the cache.
      xl_image::Buffer rows;
      if (cbRow > 0x3FFFFFFF || !rows.Allocate(2 * cbRow)) return 0;
      BYTE* cur = rows.get();
      BYTE* prev = rows.get() + cbRow;
      const BYTE* seed = pSeed;
      BYTE* p = pOut;
      for (INT i = 0; i < nRows; ++i) {
        const INT r = nFirstRow - i;
        ReadRgbRows(*this, pfnRgb, pBits, nFirstCol, r, nWidth, r - 1, nStride, cur, pColors, true);
        const INT n = m_pRender->CompressDeltaRow(cur, seed, static_cast<INT>(cbRow), p + 2);
        const size_t code = n > 0 ? static_cast<size_t>(n) : 0;
        if (code > 0xFFFF) return 0;
        p[0] = static_cast<BYTE>(code & 0xFF);
        p[1] = static_cast<BYTE>((code >> 8) & 0xFF);
        p += code + 2;
        seed = cur;
        std::swap(cur, prev);
      }
      std::memcpy(pSeed, seed, cbRow);
      return static_cast<size_t>(p - pOut);
    }
    case kModeJpeg: {
      if (!m_pRender) return 0;
      const size_t cbPacked = 3 * static_cast<size_t>(nWidth) * static_cast<size_t>(nRows);
      xl_image::Buffer work;
      if (!work.Allocate(cbPacked)) return 0;
      ReadRgbRows(*this, pfnRgb, pBits, nFirstCol, nFirstRow, nWidth, nRowLimit, nStride, work.get(), pColors, false);
      BYTE* pJpeg = nullptr;
      const DWORD cb = m_pRender->JpegEncodeRgb(nWidth, nRows, work.get(), &pJpeg);
      size_t result = 0;
      // An encoding longer than the caller's buffer is not copied at all.
      if (pJpeg && cb > 0 && cb <= cbOut) {
        std::memcpy(pOut, pJpeg, cb);
        result = cb;
      }
      std::free(pJpeg);
      return result;
    }
    default:
      return 0;
  }
}
