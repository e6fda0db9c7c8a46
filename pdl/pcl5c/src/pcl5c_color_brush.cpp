// The colour selection of brushes and pens for HP-GL/2 and PCL fills: a
// solid colour becomes the all-set 8 x 8 pattern painted in the colour as
// the foreground colour, a hatch of a copy-pen fill the printer's
// cross-hatch in the brush colour. Monochrome jobs take the grey and 1-bit
// pattern selection instead.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "platform/devmode.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

constexpr UINT kStyleSolid = 0;
constexpr UINT kStyleHatched = 2;
constexpr UINT kStyleDibPattern = 6;
constexpr WORD kLastCounterPattern = 0xFEFF;
constexpr WORD kCounterAfterWrap = 101;
constexpr WORD kSolidPatternDpi = 600;
constexpr INT kPatternDpiLimit = 600;
// The largest estimated direct pattern that stays direct colour.
constexpr unsigned long long kMaxDirectEstimate = 32755;
// Pattern data a definition can carry: its 16-bit count less the header.
constexpr unsigned long long kMaxPatternData = 0xFFFF - 12;
constexpr BYTE kFormatDirect = 20;
constexpr BYTE kFormatIndexed = 21;

// Bytes of one padded DIB row.
unsigned long long DibStride(long long w, long long b) { return static_cast<unsigned long long>((w * b + 31) / 32 * 4); }

// The colour of pixel x of a DIB row as R, G, B, or false for a depth or
// layout without a reading.
struct PixelReader {
  INT nBits = 0;
  INT nLayout = 0;  // 16 bits: 1 5-5-5, 2 5-6-5; 32 bits: 3 BGRx, 4 RGBx
  const RGBQUAD* pTable = nullptr;
  INT nTable = 0;
  void Read(const BYTE* row, long long x, BYTE* out) const {
    auto entry = [&](DWORD i) {
      if (pTable && static_cast<INT>(i) < nTable) {
        out[0] = pTable[i].rgbRed, out[1] = pTable[i].rgbGreen, out[2] = pTable[i].rgbBlue;
      } else {
        out[0] = out[1] = out[2] = 0;
      }
    };
    switch (nBits) {
      case 1: entry((row[x / 8] >> (7 - x % 8)) & 1); break;
      case 4: entry((x % 2) ? (row[x / 2] & 0xF) : (row[x / 2] >> 4)); break;
      case 8: entry(row[x]); break;
      case 16: {
        const DWORD v = row[x * 2] | (row[x * 2 + 1] << 8);
        if (nLayout == 2) {
          out[0] = static_cast<BYTE>((v >> 11) * 255 / 31);
          out[1] = static_cast<BYTE>(((v >> 5) & 63) * 255 / 63);
        } else {
          out[0] = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
          out[1] = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
        }
        out[2] = static_cast<BYTE>((v & 31) * 255 / 31);
        break;
      }
      case 24: out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3]; break;
      case 32:
        if (nLayout == 4) out[0] = row[x * 4], out[1] = row[x * 4 + 1], out[2] = row[x * 4 + 2];
        else out[0] = row[x * 4 + 2], out[1] = row[x * 4 + 1], out[2] = row[x * 4];
        break;
      default: out[0] = out[1] = out[2] = 0; break;
    }
  }
};

}  // namespace

INT CPdlPcl5C::SelectHpglBrush(CApiObjBrush* pBrush, BYTE bCopyMixFill) {
  if (!pBrush) return 0;
  if (m_nColorClass == 1) return SelectBrush(pBrush, bCopyMixFill);
  pcl5c::BrushPatternDesc desc;
  if (DescribeBrush(pBrush, &desc, bCopyMixFill) == 0) RealizeColorPattern(pBrush, &desc);
  return 0;
}

INT CPdlPcl5C::SelectHpglPen(CApiObjPen* pPen) {
  if (m_nColorClass == 1) return SelectPathBrush(pPen);
  if (!pPen) return 0;
  CApiObjBrush* pBrush = pPen->FindPenBrush();
  pcl5c::BrushPatternDesc desc;
  if (!pBrush && pPen->HasExactColor()) {
    desc.bKind = kPatternSolidColor;
    desc.dwNumber = pPen->GetColor();
    desc.bUseColor = 1;
    desc.color = pPen->GetColor();
    RealizeColorPattern(nullptr, &desc);
    return 0;
  }
  if (pBrush && DescribeBrush(pBrush, &desc, 0) == 0) RealizeColorPattern(pBrush, &desc);
  return 0;
}

INT CPdlPcl5C::SetHpglSolidPenColor() { return Printer().SelectPen(1); }

INT CPdlPcl5C::DescribeBrush(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc, BYTE bCopyMixFill) {
  const LOGBRUSH* pLog = pBrush ? pBrush->GetLogBrush() : nullptr;
  if (!pLog || !pDesc) return 1;
  pcl5c::BrushPatternDesc& d = *pDesc;
  d.bEncoding = 3;
  d.bColorSpace = 0;
  d.bBits = 8;
  switch (pLog->lbStyle) {
    case kStyleSolid:
      d.bUseColor = 1;
      d.color = pLog->lbColor;
      d.bKind = kPatternSolidColor;
      d.dwNumber = pLog->lbColor;
      return 0;
    case kStyleHatched: {
      d.color = pLog->lbColor;
      const DWORD dwStyle = static_cast<DWORD>(pLog->lbHatch);
      if (bCopyMixFill) {
        d.bUseColor = 1;
        d.bKind = kPatternCrossHatch;
        d.dwNumber = dwStyle;
        return 0;
      }
      d.bUseColor = 0;
      // The hatch drawn into a 1-bit bitmap of 8, 16 or 32 pixels (which
      // turns the brush into a DIB-pattern one: the style is taken first).
      const LONG lSize = 8 * GetPatternScale();
      if (!pBrush->CreateDIBHatchBrush(lSize, lSize, false, 1, 1)) return 1;
      d.pDib = pBrush->GetPatternDIB();
      if (!d.pDib) return 1;
      d.bKind = kPatternUser;
      d.dwNumber = kHatchBitmapPattern + dwStyle;
      d.bHatchBitmap = true;
      return 0;
    }
    case kStyleDibPattern: {
      d.bUseColor = 0;
      const auto* pDib = reinterpret_cast<const BITMAPINFOHEADER*>(pLog->lbHatch);
      // The brush's own pattern: its bits and colours are the ones read.
      if (!pDib || pDib != pBrush->GetPatternDIB()) return 1;
      d.pDib = pDib;
      m_wPatternCounter = static_cast<WORD>(m_wPatternCounter + 1);
      if (m_wPatternCounter > kLastCounterPattern) m_wPatternCounter = kCounterAfterWrap;
      d.bKind = kPatternUser;
      d.dwNumber = m_wPatternCounter;
      return 0;
    }
    default:
      d.bUseColor = 0;
      return 1;
  }
}

INT CPdlPcl5C::RealizeColorPattern(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc) {
  if (!pDesc) return 0;
  pcl5c::BrushPatternDesc& d = *pDesc;
  if (d.bKind == kPatternUser) {
    const INT r = SendColorDibPattern(pBrush, &d);
    if (r != 1) return 0;
    m_bSolidPattern = false;
    m_nPatternKind = d.bKind;
    m_nPatternNo = d.dwNumber;
    return 0;
  }
  CPcl5cPrinter& p = Printer();
  ConfigureImage(d.bColorSpace, d.bEncoding, d.bBits);
  if (d.bUseColor) {
    if (d.bKind == kPatternSolidColor) {
      static const BYTE kAllSet[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      m_wPatternCounter = static_cast<WORD>(m_wPatternCounter + 1);
      if (m_wPatternCounter > kLastCounterPattern) m_wPatternCounter = kCounterAfterWrap;
      p.SetPatternNumber(m_wPatternCounter);
      p.DownloadUserPattern(0, 1, 8, 8, kSolidPatternDpi, kSolidPatternDpi, sizeof kAllSet, kAllSet);
      d.bKind = kPatternUser;
      d.dwNumber = m_wPatternCounter;
    }
    SetForegroundColor(d.color);
  }
  m_bSolidPattern = d.bUseColor != 0;
  m_nPatternKind = d.bKind;
  m_nPatternNo = d.dwNumber;
  return 0;
}

INT CPdlPcl5C::SendColorDibPattern(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc) {
  pcl5c::BrushPatternDesc& d = *pDesc;
  const BITMAPINFOHEADER* h = d.pDib;
  if (!pBrush || !h) return 0;
  const INT b = h->biBitCount;
  const long long W0 = h->biWidth, H0 = h->biHeight;
  // A bottom-up DIB of some size and a depth with a reading.
  if (W0 <= 0 || H0 <= 0 || W0 > 0xFFFF || H0 > 0xFFFF) return 0;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return 0;
  const BYTE* pBits = static_cast<const BYTE*>(pBrush->GetPatternBits());
  const auto* pTable = static_cast<const RGBQUAD*>(pBrush->GetPatternColorTable());
  if (!pBits) return 0;
  const unsigned long long stride = DibStride(W0, b);
  // The bits the brush holds: its image size when the header gives one.
  if (h->biSizeImage && stride * static_cast<unsigned long long>(H0) > h->biSizeImage) return 0;
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const INT r = pDm && pDm->dmPrintQuality > 0 ? static_cast<WORD>(pDm->dmPrintQuality) : kPatternDpiLimit;
  const INT q = r / 150;

  PixelReader reader{b, 0, pTable, 0};
  if (b <= 8) {
    if (!pTable) return 0;
    const INT used = static_cast<INT>(h->biClrUsed & 0xFF);
    reader.nTable = std::min(used ? used : (1 << b), 256);
  } else if (b == 16 || b == 32) {
    const auto* masks = reinterpret_cast<const DWORD*>(pTable);
    reader.nLayout = b == 16 ? (m_pRender ? m_pRender->GetRgb16Layout(h->biCompression, masks) : 1)
                             : (m_pRender ? m_pRender->GetRgb32Layout(h->biCompression, masks) : 3);
    if (b == 16 && reader.nLayout != 1 && reader.nLayout != 2) return 0;
    if (b == 32 && reader.nLayout != 3 && reader.nLayout != 4) return 0;
  }

  // Large or tiny 24-bit patterns: an 8-bit index image, when the pattern
  // has at most 256 colours (more are sent direct, at a scale that fits).
  const unsigned long long estimate =
      b > 8 ? static_cast<unsigned long long>(b / 8) * W0 * H0 * q * q : 0;
  std::vector<BYTE> indices;
  std::vector<RGBQUAD> colors;
  bool bIndexed = b == 1 || b == 8;
  if (b == 24 && (estimate > kMaxDirectEstimate || (W0 <= 16 && H0 <= 16))) {
    indices.resize(static_cast<size_t>(W0 * H0));
    for (long long y = 0; y < H0 && colors.size() <= 256; ++y) {
      const BYTE* row = pBits + static_cast<size_t>(H0 - 1 - y) * stride;
      for (long long x = 0; x < W0; ++x) {
        const RGBQUAD c{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0};
        size_t k = 0;
        while (k < colors.size() && std::memcmp(&colors[k], &c, 3) != 0) ++k;
        if (k == colors.size()) colors.push_back(c);
        if (colors.size() > 256) break;
        indices[static_cast<size_t>(y * W0 + x)] = static_cast<BYTE>(k);
      }
    }
    if (colors.size() <= 256) bIndexed = true;
    else indices.clear();
  }
  const bool bFromIndices = !indices.empty();
  const INT nIndexBits = bFromIndices ? 8 : b;

  // Size: the scale from at most 600 dpi, the pattern scale for bitmaps.
  const INT scale = d.bHatchBitmap ? 1 : GetPatternScale();
  INT sFactor = std::max(1, std::min(r, kPatternDpiLimit) * scale / kPatternDpiLimit);
  auto rowLength = [&](long long width) -> unsigned long long {
    if (!bIndexed) return static_cast<unsigned long long>(width) * 3;
    return nIndexBits == 1 ? static_cast<unsigned long long>(width + 7) / 8 : static_cast<unsigned long long>(width);
  };
  // A pattern whose rows would not fit one definition is defined at a
  // smaller scale (its 16-bit count would wrap).
  while (sFactor > 1 && rowLength(W0 * sFactor) * static_cast<unsigned long long>(H0 * sFactor) > kMaxPatternData)
    --sFactor;
  const long long width = W0 * sFactor, height = H0 * sFactor;
  const unsigned long long cbRow = rowLength(width);
  if (width > 0xFFFF || height > 0xFFFF || cbRow * static_cast<unsigned long long>(height) > kMaxPatternData) return 0;
  d.wWidth = static_cast<WORD>(width);
  d.wHeight = static_cast<WORD>(height);
  d.dwRowLength = static_cast<DWORD>(cbRow);
  d.bFormat = bIndexed ? kFormatIndexed : kFormatDirect;
  d.bEncoding = bIndexed ? 1 : 3;
  d.bBits = bIndexed ? static_cast<BYTE>(nIndexBits) : 8;
  d.bColorSpace = 0;

  // The raster, the picture's top row first, nearest-neighbour scaled.
  std::vector<BYTE> raster(static_cast<size_t>(cbRow * static_cast<unsigned long long>(height)), 0);
  DWORD dwHighest = 0;
  for (long long y = 0; y < height; ++y) {
    const long long sy = y * H0 / height;
    const BYTE* row = pBits + static_cast<size_t>(H0 - 1 - sy) * stride;
    BYTE* out = raster.data() + static_cast<size_t>(y) * cbRow;
    for (long long x = 0; x < width; ++x) {
      const long long sx = x * W0 / width;
      if (!bIndexed) {
        BYTE rgb[3];
        reader.Read(row, sx, rgb);
        std::memcpy(out + x * 3, rgb, 3);
        if (m_bDetectColor && !m_bColorPage && !m_bOnlyBlankText && (rgb[0] != rgb[1] || rgb[1] != rgb[2]))
          m_bColorPage = true;
        continue;
      }
      DWORD v;
      if (bFromIndices) v = indices[static_cast<size_t>(sy * W0 + sx)];
      else if (b == 1) v = (row[sx / 8] >> (7 - sx % 8)) & 1;
      else v = row[sx];
      dwHighest = std::max(dwHighest, v);
      if (nIndexBits == 1) {
        if (v) out[x / 8] = static_cast<BYTE>(out[x / 8] | (0x80 >> (x % 8)));
      } else {
        out[x] = static_cast<BYTE>(v);
      }
    }
  }
  ConfigureImage(d.bColorSpace, d.bEncoding, d.bBits);
  if (bIndexed) {
    // The palette as far as the pattern's indices reach and the table holds.
    const RGBQUAD* pPal = bFromIndices ? colors.data() : pTable;
    const INT nHeld = bFromIndices ? static_cast<INT>(colors.size()) : reader.nTable;
    const INT n = std::min<INT>(static_cast<INT>(dwHighest) + 1, nHeld);
    SendImagePalette(false, pPal, n);
    if (m_bDetectColor && !m_bColorPage && !m_bOnlyBlankText)
      for (INT i = 0; i < n; ++i)
        if (pPal[i].rgbRed != pPal[i].rgbGreen || pPal[i].rgbGreen != pPal[i].rgbBlue) m_bColorPage = true;
  }
  CPcl5cPrinter& p = Printer();
  p.SetPatternNumber(static_cast<WORD>(d.dwNumber));
  return p.DownloadUserPattern(d.bFormat, d.bBits, d.wWidth, d.wHeight, static_cast<WORD>(r), static_cast<WORD>(r),
                               static_cast<WORD>(raster.size()), raster.data());
}
