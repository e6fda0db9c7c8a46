// The monochrome pattern of a brush or pen: a PCL shading, a printer
// cross-hatch, or a user-defined pattern (a grey tile, a hatch drawn as a
// bitmap, the brush's own bitmap halftoned to one bit), defined through
// the module's writer. The grey tiles use the shared 16 x 16 threshold
// table, the same the renderer halftones bitmap patterns with.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/drawing/halftone_tables.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "platform/devmode.h"

namespace {

constexpr UINT kStyleSolid = 0;
constexpr UINT kStyleHatched = 2;
constexpr UINT kStyleDibPattern = 6;
constexpr WORD kLastCounterPattern = 0xFEFF;
constexpr WORD kCounterAfterWrap = 101;
constexpr INT kPatternDpiLimit = 600;
// The user-pattern header of a definition with resolution: the data of a
// definition may take the rest of its 16-bit count.
constexpr size_t kPatternHeaderBytes = 12;
constexpr size_t kMaxPatternData = 0xFFFF - kPatternHeaderBytes;

// Bytes of 1-bit rows of the size.
unsigned long long PatternBytes(unsigned long long w, unsigned long long h) { return (w + 7) / 8 * h; }

// Each destination pixel takes the source pixel it falls on; rows and
// columns in the same order (nBits a pixel, 1 to 32).
void ReplicatePixels(const BYTE* pSrc, size_t cbSrcStride, LONG sw, LONG sh, BYTE* pDst, size_t cbDstStride, LONG dw,
                     LONG dh, WORD nBits) {
  for (LONG y = 0; y < dh; ++y) {
    const BYTE* s = pSrc + static_cast<size_t>(static_cast<long long>(y) * sh / dh) * cbSrcStride;
    BYTE* d = pDst + static_cast<size_t>(y) * cbDstStride;
    for (LONG x = 0; x < dw; ++x) {
      const size_t sx = static_cast<size_t>(static_cast<long long>(x) * sw / dw);
      if (nBits % 8 == 0) {
        std::memcpy(d + static_cast<size_t>(x) * (nBits / 8), s + sx * (nBits / 8), nBits / 8);
        continue;
      }
      for (WORD b = 0; b < nBits; ++b) {
        const size_t from = sx * nBits + b;
        const size_t to = static_cast<size_t>(x) * nBits + b;
        const bool bit = (s[from / 8] >> (7 - from % 8)) & 1;
        if (bit) d[to / 8] = static_cast<BYTE>(d[to / 8] | (0x80 >> (to % 8)));
      }
    }
  }
}

}  // namespace

void CPdlPcl5::EnlargePattern(const BYTE* pSrc, size_t cbSrcStride, LONG sw, LONG sh, BYTE* pDst, size_t cbDstStride,
                              LONG dw, LONG dh, WORD nBits) {
  ReplicatePixels(pSrc, cbSrcStride, sw, sh, pDst, cbDstStride, dw, dh, nBits);
}

INT CPdlPcl5::GrayLevelOf(COLORREF color) {
  const INT r = static_cast<INT>(color & 0xFF);
  const INT g = static_cast<INT>((color >> 8) & 0xFF);
  const INT b = static_cast<INT>((color >> 16) & 0xFF);
  return (5 * r + 9 * g + 2 * b) >> 4;
}

INT CPdlPcl5::AdjustGrayLevel(INT nLevel) const {
  // Limited to 0-255 and truncated; a value that is no number counts as 0.
  const auto limit = [](FLOAT v) -> INT {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<INT>(v);
  };
  if (m_nContrast != 0) {
    const FLOAT k = static_cast<FLOAT>(m_nContrast);
    const FLOAT factor = 0.000025f * k * k + 0.0075f * k + 1.0f;
    nLevel = limit(static_cast<FLOAT>(nLevel - 128) * factor + 128.0f);
  }
  if (m_nBrightness != 0) {
    nLevel = limit(static_cast<FLOAT>(nLevel) + static_cast<FLOAT>(m_nBrightness) * 0.005f * 255.0f);
  }
  return nLevel;
}

void CPdlPcl5::DitherGrayTile(INT nPhaseX, INT nPhaseY, BYTE bLevel, BYTE* pOut) {
  if (!pOut) return;
  for (INT y = 0; y < 16; ++y) {
    BYTE row[2] = {0, 0};
    for (INT x = 0; x < 16; ++x) {
      const INT c = (x - nPhaseX % 16 + 16) % 16;
      const INT r = (y - nPhaseY % 16 + 16) % 16;
      if (bLevel >= kHalftoneThresholds16[c][r]) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
    }
    pOut[2 * y] = row[0];
    pOut[2 * y + 1] = row[1];
  }
}

void CPdlPcl5::FillGrayTile(BYTE bLevel, BYTE* pOut) { DitherGrayTile(2, 0, bLevel, pOut); }

void CPdlPcl5::SolidToPattern(COLORREF color, PatternInfo* pInfo) const {
  const INT nLevel = GrayLevelOf(color);
  if (nLevel > 0 || AdjustGrayLevel(0) > 0) {
    pInfo->bKind = kPatternUser;
    pInfo->wGrayLevel = static_cast<WORD>(nLevel);
    pInfo->wNumber = static_cast<WORD>(kGrayTilePattern + nLevel);
  } else {
    pInfo->bKind = kPatternShading;
    pInfo->wNumber = kPatternBlack;
  }
}

INT CPdlPcl5::BrushToPattern(CApiObjBrush* pBrush, PatternInfo* pInfo, BYTE bCrossHatch) {
  if (!pBrush || !pInfo) return 1;
  pInfo->wGrayLevel = 256;
  const LOGBRUSH* pLog = pBrush->GetLogBrush();
  if (!pLog) return 1;
  switch (pLog->lbStyle) {
    case kStyleSolid:
      SolidToPattern(pLog->lbColor, pInfo);
      return 0;
    case kStyleHatched: {
      const ULONG_PTR style = pLog->lbHatch;
      if (bCrossHatch) {
        pInfo->bKind = kPatternCrossHatch;
        pInfo->wNumber = static_cast<WORD>(style);
        return 0;
      }
      const LONG lSize = 8 * GetPatternScale();
      if (!pBrush->CreateDIBHatchBrush(lSize, lSize, false, 1, 1)) return 1;
      pInfo->pSource = pBrush->GetPatternDIB();
      pInfo->bKind = kPatternUser;
      pInfo->wNumber = static_cast<WORD>(kHatchBitmapPattern + style);
      return 0;
    }
    case kStyleDibPattern: {
      // The brush's own pattern: its bits and colours are the ones read.
      const auto* pDib = reinterpret_cast<const BITMAPINFOHEADER*>(pLog->lbHatch);
      if (!pDib || pDib != pBrush->GetPatternDIB()) return 1;
      pInfo->pSource = pDib;
      m_wPatternCounter = static_cast<WORD>(m_wPatternCounter + 1);
      if (m_wPatternCounter > kLastCounterPattern) m_wPatternCounter = kCounterAfterWrap;
      pInfo->bKind = kPatternUser;
      pInfo->wNumber = m_wPatternCounter;
      return 0;
    }
    default:
      return 1;
  }
}

INT CPdlPcl5::SelectBrush(CApiObjBrush* pBrush, BYTE bCrossHatch) {
  PatternInfo info;
  if (BrushToPattern(pBrush, &info, bCrossHatch) == 0) RealizePattern(pBrush, &info);
  return 0;
}

INT CPdlPcl5::SelectPathBrush(CApiObjPen* pPen) {
  if (!pPen) return 0;
  PatternInfo info;
  // A pen without a brush of its own, in a colour of the palette.
  if (pPen->HasExactColor()) {
    SolidToPattern(pPen->GetColor(), &info);
    RealizePattern(nullptr, &info);
    return 0;
  }
  CApiObjBrush* pBrush = pPen->FindPenBrush();
  if (!pBrush || BrushToPattern(pBrush, &info, 0) != 0) return 0;
  RealizePattern(pBrush, &info);
  return 0;
}

INT CPdlPcl5::RealizePattern(CApiObjBrush* pBrush, PatternInfo* pInfo) {
  if (!pInfo) return 0;
  if (pInfo->bKind == kPatternUser) {
    CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
    const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
    if (!pDevMode) return 0;
    // No resolution at all: the 600 dpi the page set-up then uses (a
    // pattern of resolution 0 is no pattern).
    const WORD wQuality = static_cast<WORD>(pDevMode->dmPrintQuality);
    const WORD wDpi = static_cast<WORD>(wQuality ? std::min<INT>(wQuality, kPatternDpiLimit) : kPatternDpiLimit);

    unsigned long long w = 0, h = 0;
    const bool bGray = pInfo->wGrayLevel < 256;
    const bool bWhite = bGray && pInfo->wGrayLevel == 255 && AdjustGrayLevel(255) == 255;
    if (bWhite) {
      w = h = 8;
    } else if (bGray) {
      w = h = 16;
    } else {
      const BITMAPINFOHEADER* pDib = pInfo->pSource;
      // A bitmap pattern is a bottom-up DIB of some size.
      if (!pDib || pDib->biWidth <= 0 || pDib->biHeight <= 0 || !pBrush) return 0;
      const unsigned long long sw = static_cast<unsigned long long>(pDib->biWidth) & 0xFFFF;
      const unsigned long long sh = static_cast<unsigned long long>(pDib->biHeight) & 0xFFFF;
      if (!sw || !sh) return 0;
      const INT f = pBrush->IsHatchPattern() ? 1 : GetPatternScale();
      INT nScale = KeepsBitmapPatternSize() ? 1 : std::max(1, static_cast<INT>(wDpi) * f / kPatternDpiLimit);
      // Too big for one definition: the largest scale that fits.
      while (nScale > 1 && PatternBytes(sw * nScale, sh * nScale) > kMaxPatternData) --nScale;
      w = sw * static_cast<unsigned long long>(nScale);
      h = sh * static_cast<unsigned long long>(nScale);
      if (w > 0xFFFF || h > 0xFFFF || PatternBytes(w, h) > kMaxPatternData) return 0;
    }
    pInfo->wWidth = static_cast<WORD>(w);
    pInfo->wHeight = static_cast<WORD>(h);
    std::vector<BYTE> data(static_cast<size_t>(PatternBytes(w, h)));
    pInfo->pData = data.data();
    pInfo->nDataLength = static_cast<INT>(data.size());
    if (bWhite) {
      // Paper white: the zero bytes as they are.
    } else if (bGray) {
      SendGrayPattern(pInfo->wGrayLevel, pInfo);
    } else {
      SendDIBPattern(pInfo, 2, pBrush->GetPatternBits(), pBrush->GetPatternColorTable());
    }
    DefineUserPattern(*pInfo, wDpi);
    pInfo->pData = nullptr;
  }
  OnPatternRealized();
  m_nPatternKind = pInfo->bKind;
  m_nPatternNo = pInfo->wNumber;
  return 0;
}

INT CPdlPcl5::SendGrayPattern(WORD wLevel, PatternInfo* pInfo) {
  if (!pInfo || !pInfo->pData || pInfo->nDataLength < 32) return 0;
  const INT nAdjusted = AdjustGrayLevel(wLevel);
  FillGrayTile(static_cast<BYTE>(nAdjusted), pInfo->pData);
  for (INT i = 0; i < 32; ++i) pInfo->pData[i] = static_cast<BYTE>(~pInfo->pData[i]);
  pInfo->nDataLength = 32;
  return 0;
}

INT CPdlPcl5::SendDIBPattern(PatternInfo* pInfo, BYTE /*bFormat*/, const void* pBits, const void* pColors) {
  if (!pInfo || !pInfo->pData || !pInfo->pSource) return 1;
  const BITMAPINFOHEADER& dib = *pInfo->pSource;
  const WORD n = dib.biBitCount;
  const LONG sw = dib.biWidth;
  const LONG sh = dib.biHeight;
  const LONG dw = pInfo->wWidth;
  const LONG dh = pInfo->wHeight;
  const size_t cbDstStride = static_cast<size_t>(dw + 7) / 8;
  const size_t cbSize = cbDstStride * static_cast<size_t>(dh);
  if (sw <= 0 || sh <= 0 || !dw || !dh || cbSize > static_cast<size_t>(pInfo->nDataLength)) return 1;
  const unsigned long long cbSrcStride = (static_cast<unsigned long long>(sw) * n + 31) / 32 * 4;
  std::memset(pInfo->pData, 0, cbSize);

  INT nDone = 0;
  CApiRender* pRender = m_pRender;
  const auto* pTable = static_cast<const DWORD*>(pColors);
  if (pRender && pBits && n >= 1 && n <= 32 && cbSrcStride <= 0x7FFFFFFF) {
    if ((sw >= 16 && sh >= 16) || (sw == dw && sh == dh)) {
      nDone = pRender->ConvertImageJobTone(static_cast<const BYTE*>(pBits), pInfo->pData, 0, 0, 0, 0, sw, sh, dw, -dh,
                                           static_cast<INT>(cbSrcStride), static_cast<INT>(cbDstStride), pTable, n,
                                           2, 0, sh, dh, dib.biCompression, 0);
    } else {
      // A small pattern made larger: its pixels repeated first, then
      // halftoned at their size.
      const size_t cbCopyStride = (static_cast<size_t>(dw) * n + 7) / 8;
      std::vector<BYTE> copy(cbCopyStride * static_cast<size_t>(dh));
      EnlargePattern(static_cast<const BYTE*>(pBits), static_cast<size_t>(cbSrcStride), sw, sh, copy.data(),
                     cbCopyStride, dw, dh, n);
      nDone = pRender->ConvertImageJobTone(copy.data(), pInfo->pData, 0, 0, 0, 0, dw, dh, dw, -dh,
                                           static_cast<INT>(cbCopyStride), static_cast<INT>(cbDstStride), pTable, n,
                                           2, 0, dh, dh, dib.biCompression, 0);
    }
  }
  // The renderer's 1 bits are paper white, a pattern's 1 bits ink.
  for (size_t i = 0; i < cbSize; ++i) pInfo->pData[i] = static_cast<BYTE>(~pInfo->pData[i]);
  pInfo->nDataLength = static_cast<INT>(cbSize);
  return nDone ? 0 : 1;
}
