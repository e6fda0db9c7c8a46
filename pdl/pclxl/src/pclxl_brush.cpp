// Paint sources from brushes and pens: solid colours, hatch brushes drawn
// as small 1-bit raster patterns and pattern-bitmap brushes converted to
// the output's colour space, compressed in colour output and passed through
// the writer's pattern cache, so that a tile used again is not sent again.
//
// The pattern bitmaps come from applications: every size taken from their
// headers is computed in 64 bits and bounded, and colour tables are read
// only as far as the header says they are held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "pclxl_image_source.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

void Trace(const char* pszName) { CTraceScope scope(pszName); }

// Pattern-bitmap brushes are numbered 1 .. kLastPatternId, then 0 again.
constexpr DWORD kLastPatternId = 65273;
// Hatch brushes take numbers from here on (the hatch index added).
constexpr WORD kHatchPatternBase = 0xC000;
// The number of a hatch cell whose hatch index is no longer known (a
// brush converted before).
constexpr ULONG_PTR kConvertedHatch = 6;
// A pattern's data is kept in memory twice at most; larger ones are not
// sent (no application pattern comes near this).
constexpr ULONGLONG kMaxPatternBytes = 64ull << 20;

// pdMain's graphics flags: bits 11-13 the pattern scaling.
constexpr size_t kMainGraphicsFlags = offsetof(PDMAIN, Graphics.wFlags);

// Compression modes of ReadRastPattern.
constexpr BYTE kCompressNone = 0;
constexpr BYTE kCompressJpeg = 2;
constexpr BYTE kCompressDeltaRow = 3;

// 16- and 32-bit pixel layouts as the render module names them.
constexpr INT kRgb565 = 2;
constexpr INT kBgr888 = 4;

// Source pixels of the direct layouts as red, green, blue.
struct Rgb {
  BYTE r, g, b;
};

BYTE Expand5(unsigned v) { return static_cast<BYTE>((v & 31u) * 255u / 31u); }
BYTE Expand6(unsigned v) { return static_cast<BYTE>((v & 63u) * 255u / 63u); }

Rgb ReadDirect(const BYTE* pRow, LONG x, WORD wBits, bool b565, bool bBgr) {
  switch (wBits) {
    case 16: {
      const unsigned v = pRow[2 * x] | (pRow[2 * x + 1] << 8);
      if (b565) return {Expand5(v >> 11), Expand6(v >> 5), Expand5(v)};
      return {Expand5(v >> 10), Expand5(v >> 5), Expand5(v)};
    }
    case 24: {
      const BYTE* p = pRow + 3 * static_cast<size_t>(x);
      return {p[2], p[1], p[0]};
    }
    default: {
      const BYTE* p = pRow + 4 * static_cast<size_t>(x);
      return bBgr ? Rgb{p[0], p[1], p[2]} : Rgb{p[2], p[1], p[0]};
    }
  }
}

// The index of pixel x of an indexed row.
unsigned IndexAt(const BYTE* pRow, LONG x, WORD wBits) {
  switch (wBits) {
    case 1:
      return (pRow[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
      return (x % 2) ? pRow[x / 2] & 0xFu : pRow[x / 2] >> 4;
    default:
      return pRow[x];
  }
}

}  // namespace

INT CPdlPclXL::SendBrushFill(CApiObjBrush* pBrush) { return SendBrushSource(0, pBrush); }

INT CPdlPclXL::SendBrushPen(CApiObjBrush* pBrush) { return SendBrushSource(1, pBrush); }

INT CPdlPclXL::SendPenBrushStroke(CApiObjPen* pPen) {
  Trace("CPdlPclXL::SendPenBrushStroke");
  if (!pPen) return 0;
  // A pen whose colour is dithered strokes with its dithering brush; when
  // the pen has none after all, its colour is sent solid rather than
  // leaving the previous pen in force.
  if (!pPen->HasExactColor()) {
    if (CApiObjBrush* pBrush = pPen->FindPenBrush()) return SendBrushSource(1, pBrush);
  }
  SetSolidColor(1, pPen->GetColor());
  return 0;
}

WORD CPdlPclXL::NextPatternId() {
  DWORD next = static_cast<DWORD>(m_wLastPatternId) + 1u;
  if (next > kLastPatternId) next = 0;
  m_wLastPatternId = static_cast<WORD>(next);
  return m_wLastPatternId;
}

WORD CPdlPclXL::HatchPatternId(ULONG_PTR uHatch) {
  return static_cast<WORD>(kHatchPatternBase + std::min<ULONG_PTR>(uHatch, kConvertedHatch));
}

INT CPdlPclXL::SendBrushSource(INT nPen, CApiObjBrush* pBrush) {
  Trace("CPdlPclXL::SendBrushSource");
  if (!pBrush) return 0;
  const LOGBRUSH* pLog = pBrush->GetLogBrush();
  if (!pLog) return 0;
  DebugPrint("CPdlPclXL::SendBrushSource  %d", static_cast<int>(pLog->lbStyle));
  switch (pLog->lbStyle) {
    case BS_SOLID:
      SetSolidColor(nPen, pLog->lbColor);
      break;
    case BS_HATCHED: {
      const WORD wId = HatchPatternId(pLog->lbHatch);
      const LONG n = GetPatternScale() * 8;
      if (!pBrush->CreateDIBHatchBrush(n, n, false, 1, 1)) return 0;
      SendDIBPattern(nPen, wId, 2, pBrush, pBrush->GetPatternDIB());
      break;
    }
    case BS_DIBPATTERNPT:
      SendDIBPattern(nPen, pBrush->IsHatchPattern() ? HatchPatternId(kConvertedHatch) : NextPatternId(), 2, pBrush,
                     pBrush->GetPatternDIB());
      break;
    default:
      break;
  }
  return 0;
}

INT CPdlPclXL::SendDIBPattern(INT nPen, WORD wId, BYTE bPersistence, CApiObjBrush* pBrush,
                              const BITMAPINFOHEADER* pHeader) {
  Trace("CPdlPclXL::SendDIBPattern()");
  if (!pBrush || !pHeader) return 0;
  const BYTE* pBits = static_cast<const BYTE*>(pBrush->GetPatternBits());
  const BYTE* pTable = static_cast<const BYTE*>(pBrush->GetPatternColorTable());
  const WORD b = pHeader->biBitCount;
  DebugPrint("CPdlPclXL::SendDIBPattern  biBitCount = %d", b);
  DebugPrint("CPdlPclXL::SendDIBPattern  m_nColorMode = %d", m_nColorMode);

  const bool bIndexed = b == 1 || b == 4 || b == 8;
  const bool bDirect = b == 16 || b == 24 || b == 32;
  // Other depths have no reader: nothing is sent and the source stays.
  if (!pBits || (!bIndexed && !bDirect)) return 0;
  const LONGLONG w = pHeader->biWidth;
  const bool bBottomUp = pHeader->biHeight > 0;
  const LONGLONG h = bBottomUp ? pHeader->biHeight : -static_cast<LONGLONG>(pHeader->biHeight);
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return 0;
  const ULONGLONG stride = ((static_cast<ULONGLONG>(w) * b + 31) / 32) * 4;
  const ULONGLONG cbSource = stride * static_cast<ULONGLONG>(h);
  if (cbSource > kMaxPatternBytes || (pHeader->biSizeImage && cbSource > pHeader->biSizeImage)) return 0;
  // An indexed pattern needs its palette.
  if (bIndexed && !pTable) return 0;

  const bool bGray = m_nColorMode == 1;
  const BYTE bSpace = bGray ? 1 : 2;
  const BYTE bMapping = bIndexed ? 1 : 0;
  const BYTE bDepth = b == 1 ? 0 : b == 4 ? 1 : 2;
  DebugPrint("CPdlPclXL::SendDIBPattern  bMapping = %d", bMapping);

  bool b565 = false;
  bool bBgr = false;
  if (b == 16 || b == 32) {
    const DWORD* pMasks =
        pHeader->biCompression == BI_BITFIELDS ? reinterpret_cast<const DWORD*>(pBrush->GetPatternColorRefs()) : nullptr;
    if (m_pRender && (pMasks || pHeader->biCompression != BI_BITFIELDS)) {
      if (b == 16) b565 = m_pRender->GetRgb16Layout(pHeader->biCompression, pMasks) == kRgb565;
      else bBgr = m_pRender->GetRgb32Layout(pHeader->biCompression, pMasks) == kBgr888;
    }
  }

  // The palette: table entries up to the colour count the header holds
  // (all for 0), the rest zero. Pattern tables hold COLORREF-ordered
  // entries (red in byte 0), in grey output as in colour output.
  const unsigned entries = bIndexed ? 1u << b : 0;
  std::vector<Rgb> palette(entries, Rgb{0, 0, 0});
  if (bIndexed) {
    const unsigned held = std::min<DWORD>(pHeader->biClrUsed ? pHeader->biClrUsed : entries, 256);
    const unsigned count = (pHeader->biClrUsed & 0xFFu) == 0 ? entries : std::min(entries, pHeader->biClrUsed & 0xFFu);
    for (unsigned i = 0; i < std::min(count, held); ++i) palette[i] = {pTable[4 * i], pTable[4 * i + 1], pTable[4 * i + 2]};
  }

  // Output rows: indices as they lie, grey bytes, or 24-bit RGB; each
  // padded to 4 bytes.
  const ULONGLONG rowOut = bIndexed ? stride : bGray ? (static_cast<ULONGLONG>(w) + 3) & ~3ull
                                                     : ((static_cast<ULONGLONG>(w) * 24 + 31) / 32) * 4;
  const ULONGLONG cbRaw = rowOut * static_cast<ULONGLONG>(h);
  if (cbRaw > kMaxPatternBytes) return 0;
  const size_t L = static_cast<size_t>(rowOut);
  const size_t H = static_cast<size_t>(h);
  const size_t W = static_cast<size_t>(w);

  BYTE bMode = kCompressNone;
  if (!bGray && bDirect && m_pRender) {
    if (b == 24 && w > 1 && h > 1 && xl_image::JpegAllowed(m_pJob)) {
      DebugPrint("CPdlPclXL::SendDIBPattern XL_JPEG\n");
      bMode = kCompressJpeg;
    } else if (DeltaRowFits(L)) {
      // Wider rows could code past their 2-byte length: they go uncompressed.
      bMode = kCompressDeltaRow;
    }
  }

  std::vector<BYTE> raw;
  std::vector<BYTE> block;
  std::vector<BYTE> packed;
  try {
    raw.assign(static_cast<size_t>(cbRaw), 0);
    if (bMode == kCompressJpeg) packed.assign(W * 3 * H, 0);
    // Delta-row codes: 2 length bytes and at most 9n / 8 + 1 code bytes a
    // row of n bytes.
    if (bMode == kCompressDeltaRow) block.assign(H * (2 + L + L / 8 + 1), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }

  // Rows top first.
  bool bColorSeen = false;
  for (size_t k = 0; k < H; ++k) {
    const BYTE* pSrc = pBits + static_cast<size_t>(stride) * (bBottomUp ? H - 1 - k : k);
    BYTE* pOut = raw.data() + L * k;
    if (bIndexed) {
      std::memcpy(pOut, pSrc, L);
      if (!bGray && !bColorSeen) {
        for (size_t x = 0; x < W && !bColorSeen; ++x) {
          const Rgb& c = palette[IndexAt(pSrc, static_cast<LONG>(x), b)];
          bColorSeen = c.r != c.g || c.g != c.b;
        }
      }
      continue;
    }
    for (size_t x = 0; x < W; ++x) {
      const Rgb c = ReadDirect(pSrc, static_cast<LONG>(x), b, b565, bBgr);
      if (bGray) {
        pOut[x] = TransferGrayBrightContrast(GrayOf(c.r, c.g, c.b));
      } else {
        pOut[3 * x] = c.r;
        pOut[3 * x + 1] = c.g;
        pOut[3 * x + 2] = c.b;
        if (c.r != c.g || c.g != c.b) bColorSeen = true;
      }
    }
    if (bMode == kCompressJpeg) std::memcpy(packed.data() + 3 * W * k, pOut, 3 * W);
  }

  if (bIndexed) {
    std::vector<BYTE> bytes;
    bytes.reserve(entries * 3);
    for (const Rgb& c : palette) {
      if (bGray) {
        bytes.push_back(TransferGrayBrightContrast(GrayOf(c.r, c.g, c.b)));
      } else {
        bytes.push_back(c.r);
        bytes.push_back(c.g);
        bytes.push_back(c.b);
      }
    }
    m_pWriter->SetColorSpacePalette(bSpace, static_cast<WORD>(bytes.size()), bytes.data());
  } else {
    m_pWriter->SetColorSpace(bSpace);
  }
  if (!bGray && bColorSeen && m_bCountColorPages && !m_bColorPageSeen) m_bColorPageSeen = 1;

  // The one block of all rows; a block the render module could not
  // compress goes out uncompressed.
  const BYTE* pBlock = raw.data();
  size_t cbBlock = raw.size();
  BYTE* pJpeg = nullptr;
  if (bMode == kCompressJpeg) {
    const DWORD n = m_pRender->JpegEncodeRgb(static_cast<INT>(W), static_cast<INT>(H), packed.data(), &pJpeg);
    if (n && pJpeg) {
      pBlock = pJpeg;
      cbBlock = n;
    } else {
      bMode = kCompressNone;
    }
  } else if (bMode == kCompressDeltaRow) {
    const size_t cbRowMax = L + L / 8 + 1;
    std::vector<BYTE> seed(L, 0);
    size_t pos = 0;
    for (size_t k = 0; k < H && bMode == kCompressDeltaRow; ++k) {
      const BYTE* pRow = raw.data() + L * k;
      const INT n = m_pRender->CompressDeltaRow(pRow, seed.data(), static_cast<INT>(L), block.data() + pos + 2);
      if (n < 0 || static_cast<size_t>(n) > cbRowMax || n > 0xFFFF) {
        bMode = kCompressNone;
        break;
      }
      block[pos] = static_cast<BYTE>(n);
      block[pos + 1] = static_cast<BYTE>(n >> 8);
      pos += 2 + static_cast<size_t>(n);
      std::memcpy(seed.data(), pRow, L);
    }
    if (bMode == kCompressDeltaRow) {
      pBlock = block.data();
      cbBlock = pos;
    }
  }

  CPclXLPrinter& wr = *m_pWriter;
  wr.BeginRastPattern(bDepth, bMapping, static_cast<WORD>(w), static_cast<WORD>(h), static_cast<WORD>(w),
                      static_cast<WORD>(h), wId, bPersistence, 0);
  wr.ReadRastPattern(bMode, 0, static_cast<WORD>(h), static_cast<DWORD>(cbBlock), pBlock);
  wr.EndRastPattern();
  std::free(pJpeg);

  // Placement: landscape pages move the origin one pixel right.
  const DWORD dwPageFlags = xl_detail::JobPageFlags(m_pJob);
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const LONG lLandscape =
      pData && pData->GetEffectiveOrientation(static_cast<INT>((dwPageFlags >> 4) & 0xFu)) == 2 ? 1 : 0;
  POINT origin{0, 0};
  pBrush->GetOrigin(&origin);
  const LONG lOriginX = static_cast<LONG>(std::min<LONGLONG>(static_cast<LONGLONG>(origin.x) + lLandscape, INT32_MAX));
  SendPatternOBJ(nPen, wId, lOriginX, origin.y, static_cast<LONG>(w), static_cast<LONG>(h),
                 pBrush->IsHatchPattern() ? 0 : 1, 0, 0);
  return 0;
}

void CPdlPclXL::SendPatternOBJ(INT nPen, WORD wId, LONG lOriginX, LONG lOriginY, LONG lWidth, LONG lHeight,
                               INT nScale, LONG lDestWidth, LONG lDestHeight) {
  Trace("CPdlPclXL::SendPatternOBJ()");
  const xl_detail::XlSettings s(m_pJob);
  const INT nQuality = s.Resolution();
  const INT nFactor = GetPatternScale();
  const LONGLONG scaling = nScale ? static_cast<LONGLONG>(nQuality) * nFactor / 600 : 1;
  DebugPrint("CPdlPclXL::SendPatternOBJ() : bScaleFlag = %d\n", nScale);
  DebugPrint("CPdlPclXL::SendPatternOBJ() : initial nWidth = %d\n", static_cast<int>(lWidth));
  DebugPrint("CPdlPclXL::SendPatternOBJ() : initial nHeight = %d\n", static_cast<int>(lHeight));
  DebugPrint("CPdlPclXL::SendPatternOBJ() : dmResolution = %d\n", nQuality);
  DebugPrint("CPdlPclXL::SendPatternOBJ() : wPatternMode = %d\n",
             static_cast<int>((s.Main<WORD>(kMainGraphicsFlags) >> 11) & 7u));
  DebugPrint("CPdlPclXL::SendPatternOBJ() : wScaleFactor = %d\n", nFactor);
  DebugPrint("CPdlPclXL::SendPatternOBJ() : nPatScaling = %d\n", static_cast<int>(scaling));
  DebugPrint("CPdlPclXL::SendPatternOBJ() : final nWidth = %d\n", static_cast<int>(lWidth));
  DebugPrint("CPdlPclXL::SendPatternOBJ() : final nHeight = %d\n", static_cast<int>(lHeight));
  const WORD x = static_cast<WORD>(lOriginX);
  const WORD y = static_cast<WORD>(lOriginY);
  const WORD dw = static_cast<WORD>(std::clamp<LONGLONG>(scaling * lWidth, 0, 0xFFFF));
  const WORD dh = static_cast<WORD>(std::clamp<LONGLONG>(scaling * lHeight, 0, 0xFFFF));
  if (nPen) {
    m_pWriter->SetPatternPen(wId, x, y, dw, dh);
  } else if (dw || dh) {
    m_pWriter->SetPatternBrush(wId, x, y, dw, dh);
  } else {
    m_pWriter->SetPatternBrush(wId, x, y, static_cast<WORD>(lDestWidth), static_cast<WORD>(lDestHeight));
  }
}
