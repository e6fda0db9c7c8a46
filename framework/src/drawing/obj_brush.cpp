// CObjBrush.
#include "framework/drawing/obj_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/halftone_tables.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"

// clang-format off
const BYTE kDitherThresholds8[8][8] = {
    {255, 249, 206, 31, 8, 1, 73, 164},   {231, 239, 198, 39, 14, 23, 64, 173},
    {181, 189, 148, 98, 48, 56, 106, 139}, {94, 85, 119, 135, 227, 219, 160, 127},
    {8, 1, 77, 169, 255, 249, 210, 35},    {19, 27, 69, 177, 235, 243, 202, 44},
    {52, 60, 110, 144, 185, 194, 152, 102}, {223, 214, 156, 123, 89, 81, 114, 131},
};
// clang-format on

namespace {

// Pattern DIBs larger than this are refused.
constexpr size_t kMaxPatternBytes = 64u * 1024 * 1024;

BYTE GreyLevel(COLORREF c) {
  const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<BYTE>((5 * r + 9 * g + 2 * b) / 16);
}

DWORD ColorCount(const BITMAPINFOHEADER* h) {
  if (!h) return 0;
  if (h->biClrUsed) return std::min<DWORD>(h->biClrUsed, 256);
  return h->biBitCount >= 1 && h->biBitCount <= 8 ? 1u << h->biBitCount : 0;
}

size_t PatternStride(LONG width, unsigned bitsPerPixel) {
  return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

}  // namespace

CObjBrush::CObjBrush(CApiPrintJob* pJob) : m_pJob(pJob) {}

CObjBrush::~CObjBrush() {
  DeleteHandles();
  FreePattern();
}

void CObjBrush::DeleteHandles() {
  if (m_hNormal) DeleteObject(m_hNormal);
  if (m_hPattern) DeleteObject(m_hPattern);
  m_hNormal = m_hPattern = nullptr;
}

void CObjBrush::FreePattern() {
  if (m_pPattern) GlobalFree(m_pPattern);
  m_pPattern = nullptr;
}

void CObjBrush::Unrealize() {
  if (m_hNormal) UnrealizeObject(m_hNormal);
  if (m_hPattern) UnrealizeObject(m_hPattern);
}

void CObjBrush::Reset() {
  DeleteHandles();
  FreePattern();
  m_logBrush = LOGBRUSH{};
  m_dwKey = 0;
  m_foreColor = m_backColor = 0;
  m_pTarget = nullptr;
  m_lPatternWidth = m_lPatternHeight = 8;
  m_lOriginX = m_lOriginY = m_lBandOffset = 0;
  m_dwFlags &= kBrushRgbColors;
}

HBRUSH CObjBrush::GetHandle() {
  if (m_hNormal) return m_hNormal;
  if (m_hPattern) return m_hPattern;
  return Realize();
}

bool CObjBrush::HasExactColor() {
  if (m_dwFlags & kBrushExactCached) return (m_dwFlags & kBrushExact) != 0;
  if (IsSolid() && (!m_pTarget || !m_pTarget->GetBitmapInfo())) return true;  // nothing to compare with: not cached
  const bool exact = !IsSolid() || TargetShowsColor(m_pTarget, m_logBrush.lbColor);
  SetExactColor(exact);
  return exact;
}

HBRUSH CObjBrush::Realize() {
  if (!m_pTarget) return nullptr;
  if (!IsSolid() || HasExactColor()) return CreateNormal();
  return CreateHalftone();
}

HBRUSH CObjBrush::CreateNormal() {
  const UINT style = m_logBrush.lbStyle;
  if (style == BS_DIBPATTERN || style == BS_DIBPATTERNPT || style == BS_DIBPATTERN8X8) {
    if (!m_pPattern) {
      DebugPrint("CObjBrush::Create(): Pattern bitmap missing\n");
      return nullptr;
    }
    m_logBrush.lbHatch = reinterpret_cast<ULONG_PTR>(m_pPattern);
  }
  if (style == BS_HATCHED) CreateDIBHatchBrush(m_lPatternWidth, m_lPatternHeight, true, 1, 1);
  m_hNormal = CreateBrushIndirect(&m_logBrush);
  if (!m_hNormal) {
    DebugPrint("CObjBrush::CreateNormal():  Error creating the brush\n");
    return nullptr;
  }
  m_dwFlags |= kBrushRealized;
  return m_hNormal;
}

HBRUSH CObjBrush::CreateHalftone() {
  if (!m_pTarget) return nullptr;
  const BITMAPINFOHEADER* target = m_pTarget->GetBitmapInfo();
  if (!target) return nullptr;
  const unsigned n = static_cast<unsigned>(target->biBitCount) * std::max<WORD>(target->biPlanes, 1);
  if (n >= 9) {
    HBRUSH h = CreateNormal();
    m_hPattern = h;
    m_hNormal = nullptr;
    return h;
  }
  FreePattern();
  const DWORD colors = 1u << n;
  size_t cbBits = 0;
  m_pPattern = AllocPattern(m_lPatternWidth, m_lPatternHeight, target->biBitCount, target->biPlanes, 4, &cbBits);
  if (!m_pPattern) return nullptr;
  m_pPattern->biClrUsed = colors;
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_pPattern) + sizeof(BITMAPINFOHEADER));
  if (const RGBQUAD* src = m_pTarget->GetColorTable()) std::memcpy(table, src, colors * sizeof(RGBQUAD));
  BYTE* bits = reinterpret_cast<BYTE*>(table + colors);
  const size_t stride = PatternStride(m_lPatternWidth, n);
  const BYTE g = GreyLevel(m_logBrush.lbColor);
  const size_t rows = std::min<size_t>(8, static_cast<size_t>(m_lPatternHeight));  // only rows the DIB has
  for (size_t r = 0; r < rows; ++r) {
    BYTE b = 0;
    for (int x = 0; x < 8; ++x)
      if (g >= kDitherThresholds8[r][7 - x]) b |= static_cast<BYTE>(0x80 >> x);
    bits[r * stride] = b;
  }
  m_hPattern = CreateDIBPatternBrushPt(m_pPattern, m_pTarget->GetColorUsage());
  if (!m_hPattern) {
    DebugPrint("CObjBrush::CreateHalftone():  Error creating the brush\n");
    return nullptr;
  }
  m_dwFlags |= kBrushRealized;
  m_logBrush = LOGBRUSH{BS_DIBPATTERNPT, 0, reinterpret_cast<ULONG_PTR>(m_pPattern)};
  return m_hPattern;
}

void* CObjBrush::GetPatternColorTable() {
  if (!m_pPattern || !m_pPattern->biClrUsed) return nullptr;
  return reinterpret_cast<BYTE*>(m_pPattern) + m_pPattern->biSize;
}

void* CObjBrush::GetPatternBits() {
  if (!m_pPattern) return nullptr;
  const size_t entry = m_logBrush.lbColor ? 2 : 4;
  return reinterpret_cast<BYTE*>(m_pPattern) + m_pPattern->biSize + m_pPattern->biClrUsed * entry;
}

void CObjBrush::SetOrigin(LONG x, LONG y) {
  m_lOriginX = x;
  m_lOriginY = y;
  Unrealize();
}

void CObjBrush::GetOrigin(POINT* pOrigin) {
  if (pOrigin) *pOrigin = POINT{m_lOriginX, m_lOriginY};
}

void CObjBrush::SetBandOffset(LONG lOffset) {
  const long long y = static_cast<long long>(m_lOriginY) + lOffset - m_lBandOffset;
  m_lOriginY = static_cast<LONG>(std::clamp<long long>(y, INT32_MIN, INT32_MAX));
  m_lBandOffset = lOffset;
  Unrealize();
}

CApiObjBrush* CObjBrush::CopyFrom(CApiObjBrush* pOther) {
  DeleteHandles();
  FreePattern();
  if (!pOther) return this;
  if (auto* other = dynamic_cast<CObjBrush*>(pOther)) {
    m_dwKey = other->m_dwKey;
    m_lPatternWidth = other->m_lPatternWidth;
    m_lPatternHeight = other->m_lPatternHeight;
  }
  m_backColor = pOther->GetBackColor();
  m_pTarget = pOther->GetTarget();
  m_dwFlags |= kBrushCopied;
  m_logBrush = *pOther->GetLogBrush();
  // The other's pattern stays its own: this brush gets its own copy or none.
  if (BITMAPINFOHEADER* src = pOther->GetPatternDIB()) {
    const SIZE_T cb = GlobalSize(src);
    if (cb && (m_pPattern = static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GMEM_FIXED, cb)))) {
      std::memcpy(m_pPattern, src, cb);
      m_logBrush.lbHatch = reinterpret_cast<ULONG_PTR>(m_pPattern);
    } else {
      m_logBrush = LOGBRUSH{};
    }
  }
  POINT origin{};
  pOther->GetOrigin(&origin);
  m_lOriginX = origin.x;
  m_lOriginY = origin.y;
  m_lBandOffset = 0;
  m_dwFlags &= ~(kBrushExactCached | kBrushExact);
  return this;
}

bool CObjBrush::CopyStateOf(const CObjBrush& other) {
  if (&other == this) return true;
  Reset();
  if (other.m_pPattern) {
    const SIZE_T cb = GlobalSize(other.m_pPattern);
    m_pPattern = cb ? static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GMEM_FIXED, cb)) : nullptr;
    if (!m_pPattern) return false;
    std::memcpy(m_pPattern, other.m_pPattern, cb);
  }
  m_logBrush = other.m_logBrush;
  if (other.m_pPattern && m_logBrush.lbHatch == reinterpret_cast<ULONG_PTR>(other.m_pPattern))
    m_logBrush.lbHatch = reinterpret_cast<ULONG_PTR>(m_pPattern);
  m_dwKey = other.m_dwKey;
  m_foreColor = other.m_foreColor;
  m_backColor = other.m_backColor;
  m_pTarget = other.m_pTarget;
  m_pJob = other.m_pJob;
  m_lPatternWidth = other.m_lPatternWidth;
  m_lPatternHeight = other.m_lPatternHeight;
  m_lOriginX = other.m_lOriginX;
  m_lOriginY = other.m_lOriginY;
  m_lBandOffset = other.m_lBandOffset;
  m_dwFlags = other.m_dwFlags & ~kBrushRealized;  // no handle yet
  std::memcpy(m_colorBuffer, other.m_colorBuffer, sizeof m_colorBuffer);
  return true;
}

bool CObjBrush::SameStateAs(const CObjBrush& other) const {
  const bool bOwnPattern = m_pPattern && m_logBrush.lbHatch == reinterpret_cast<ULONG_PTR>(m_pPattern);
  const bool bOtherPattern = other.m_pPattern && other.m_logBrush.lbHatch == reinterpret_cast<ULONG_PTR>(other.m_pPattern);
  if (m_logBrush.lbStyle != other.m_logBrush.lbStyle || m_logBrush.lbColor != other.m_logBrush.lbColor ||
      bOwnPattern != bOtherPattern || (!bOwnPattern && m_logBrush.lbHatch != other.m_logBrush.lbHatch))
    return false;
  if (m_dwKey != other.m_dwKey || m_foreColor != other.m_foreColor || m_backColor != other.m_backColor ||
      m_pTarget != other.m_pTarget || m_pJob != other.m_pJob || m_lPatternWidth != other.m_lPatternWidth ||
      m_lPatternHeight != other.m_lPatternHeight || m_lOriginX != other.m_lOriginX ||
      m_lOriginY != other.m_lOriginY || m_lBandOffset != other.m_lBandOffset ||
      (m_dwFlags & ~kBrushRealized) != (other.m_dwFlags & ~kBrushRealized) ||
      std::memcmp(m_colorBuffer, other.m_colorBuffer, sizeof m_colorBuffer) != 0)
    return false;
  if (!m_pPattern || !other.m_pPattern) return m_pPattern == other.m_pPattern;
  const SIZE_T cb = GlobalSize(m_pPattern);
  return cb == GlobalSize(other.m_pPattern) && std::memcmp(m_pPattern, other.m_pPattern, cb) == 0;
}

BITMAPINFOHEADER* CObjBrush::AllocPattern(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes, DWORD cbColor,
                                          size_t* pcbBits) {
  if (lWidth <= 0 || lHeight <= 0 || lWidth > 0x10000 || lHeight > 0x10000) return nullptr;
  const unsigned n = static_cast<unsigned>(wBitCount) * wPlanes;
  if (n == 0 || n > 32) return nullptr;
  const DWORD colors = n <= 8 ? 1u << n : 0;
  const size_t stride = PatternStride(lWidth, n);
  const size_t cbBits = stride * static_cast<size_t>(lHeight);
  const size_t total = sizeof(BITMAPINFOHEADER) + colors * cbColor + cbBits;
  if (total > kMaxPatternBytes) return nullptr;
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GPTR, total));
  if (!h) return nullptr;
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = lWidth;
  h->biHeight = lHeight;
  h->biPlanes = wPlanes;
  h->biBitCount = wBitCount;
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(cbBits);
  h->biClrUsed = colors;
  if (pcbBits) *pcbBits = cbBits;
  return h;
}

BITMAPINFOHEADER* CObjBrush::CreatePatternDIB(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes, DWORD dwUsage) {
  if (m_pPattern) return m_pPattern;
  m_pPattern = AllocPattern(lWidth, lHeight, wBitCount, wPlanes, dwUsage ? 2 : 4, nullptr);
  if (!m_pPattern) return nullptr;
  m_logBrush = LOGBRUSH{BS_DIBPATTERNPT, dwUsage, reinterpret_cast<ULONG_PTR>(m_pPattern)};
  return m_pPattern;
}

bool CObjBrush::CreateDIBHatchBrush(LONG lSizeX, LONG lSizeY, bool bConvert, LONG lTilesX, LONG lTilesY) {
  const ULONG_PTR style = m_logBrush.lbHatch;
  if (m_logBrush.lbStyle != BS_HATCHED || style > 5 || IsRealized()) {
    ZV_TRACE_SCOPE("CObjBrush::CreateDIBHatchBrush-false");
    return false;
  }
  const COLORREF lineColor = m_logBrush.lbColor;  // before the pattern takes over the LOGBRUSH
  if (!CreatePatternDIB(lSizeX, lSizeY, 1, 1, DIB_RGB_COLORS)) return false;
  m_dwFlags = (m_dwFlags & ~kBrushHatchStyleMask) | kBrushHatchDrawn |
              (static_cast<DWORD>(style) << kBrushHatchStyleShift);
  auto* table = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(m_pPattern) + sizeof(BITMAPINFOHEADER));
  auto asQuad = [](COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);  // blue, green, red in memory
  };
  const bool rgb = (m_dwFlags & kBrushRgbColors) != 0;
  table[0] = rgb ? asQuad(lineColor) : lineColor;
  table[1] = rgb ? asQuad(m_backColor) : m_backColor;
  m_lPatternWidth = lSizeX;
  m_lPatternHeight = lSizeY;
  BYTE* bits = reinterpret_cast<BYTE*>(table + 2);
  std::memset(bits, 0xFF, m_pPattern->biSizeImage);
  DebugPrint("CObjBrush::CreateDIBHatchBrush dwhatch = %d", static_cast<int>(style));

  const long long n = lSizeX;
  const long long w = (n + 31) / 32 * 32;
  const long long L = (2 * n) / 16, h = L / 2, c = n / 2;
  auto inStyle = [&](long long s, long long x, long long y) {
    switch (s) {
      case 0: return y >= c - h && y <= c + h;
      case 1: return x >= c - h && x <= c + h;
      case 2: return (x + y - h + n) % n > n - L - 1;
      case 3: return (x - y + h + n) % n < L;
      default: return false;
    }
  };
  const long long rows = std::min<long long>(n, lSizeY);  // only rows the DIB has
  for (long long y = 0; y < rows; ++y) {
    for (long long x = 0; x < n; ++x) {
      bool draw;
      if (style == 4) draw = inStyle(0, x, y) || inStyle(1, x, y);
      else if (style == 5) draw = inStyle(2, x, y) || inStyle(3, x, y);
      else draw = inStyle(static_cast<long long>(style), x, y);
      if (draw) {
        const long long bit = x + w * y;
        bits[bit / 8] &= static_cast<BYTE>(~(0x80 >> (bit % 8)));
      }
    }
  }
  if (bConvert) ScaleAndHalftonePatt(1, 1, lTilesX, lTilesY);
  m_dwFlags |= kBrushRealized;
  return true;
}

bool CObjBrush::CreateSolidPattern(LONG lWidth, LONG lHeight, WORD wPlanes, WORD wBitCount, DWORD dwUsage) {
  if (!IsSolid() || IsRealized()) return false;
  if (lWidth <= 0 || lHeight <= 0 || static_cast<long long>(lWidth) * lHeight > 256) {
    DebugPrint("CObjBrush::CreateSolidPattern(): %d x %d is more than the threshold matrix\n", lWidth, lHeight);
    return false;
  }
  const COLORREF color = m_logBrush.lbColor;
  if (!CreatePatternDIB(lWidth, lHeight, wBitCount, wPlanes, dwUsage)) return false;
  const size_t cbTable = m_pPattern->biClrUsed * (dwUsage ? 2 : 4);
  BYTE* base = reinterpret_cast<BYTE*>(m_pPattern) + sizeof(BITMAPINFOHEADER);
  if (cbTable >= 8) {
    DWORD entries[2];
    if (color < m_backColor) entries[0] = 0xFFFFFF, entries[1] = 0;
    else if (color > m_backColor) entries[0] = 0, entries[1] = 0xFFFFFF;
    else entries[0] = color, entries[1] = m_backColor;
    std::memcpy(base, entries, sizeof(entries));
  }
  m_lPatternWidth = lWidth;
  m_lPatternHeight = lHeight;
  BYTE* bits = base + cbTable;
  std::memset(bits, 0xFF, m_pPattern->biSizeImage);
  const BYTE v = kHalftoneToneCurve[GreyLevel(color)];
  // The matrix read as one run of 256 thresholds, lWidth to a row.
  const BYTE* thresholds = &kHalftoneThresholds16[0][0];
  const size_t stride1 = PatternStride(lWidth, 1);
  if (stride1 * static_cast<size_t>(lHeight) <= m_pPattern->biSizeImage) {
    for (LONG y = 0; y < lHeight; ++y) {
      BYTE* row = bits + stride1 * static_cast<size_t>(y);
      std::memset(row, 0, stride1);
      for (LONG x = 0; x < lWidth; ++x)
        if (v >= thresholds[y * lWidth + x]) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  m_dwFlags |= kBrushRealized;
  return true;
}

void CObjBrush::ScaleAndHalftonePatt(FLOAT fScaleX, FLOAT fScaleY, LONG lTilesX, LONG lTilesY) {
  if (!HasPatternKey() || !m_pPattern || !(fScaleX > 0) || !(fScaleY > 0) || lTilesX <= 0 || lTilesY <= 0) return;
  CApiRender* render = m_pJob ? m_pJob->GetRenderObject() : nullptr;
  DeleteHandles();
  if (!render || !m_pTarget || !m_pTarget->GetBitmapInfo()) return;
  const BITMAPINFOHEADER& pat = *m_pPattern;
  const BITMAPINFOHEADER& tgt = *m_pTarget->GetBitmapInfo();
  const long long w = pat.biWidth, h = std::llabs(pat.biHeight), b = pat.biBitCount;
  const long long sw = lTilesX * w, sh = lTilesY * h;
  const double dw = std::floor(static_cast<double>(fScaleX) * static_cast<double>(sw));
  const double dh = std::floor(static_cast<double>(fScaleY) * static_cast<double>(sh));
  if (sw <= 0 || sh <= 0 || sw > 0x10000 || sh > 0x10000 || !(dw >= 1) || !(dh >= 1) || dw > 0x10000 || dh > 0x10000)
    return;

  auto src = std::make_unique<CObjBitmap>();
  auto dst = std::make_unique<CObjBitmap>();
  src->AttachJob(m_pJob, 0);
  dst->AttachJob(m_pJob, 0);
  // Both bitmaps need their header and colour table: without them (no
  // memory) the pattern stays as it is.
  if (!src->GetBitmapInfo() || !src->GetColorTable() || !dst->GetBitmapInfo() || !dst->GetColorTable()) {
    DebugPrint("CObjBrush::ScaleAndHalftonePatt(): no memory for the pattern bitmaps\n");
    return;
  }
  src->ResetFormat(static_cast<LONG>(sw), static_cast<LONG>(sh), static_cast<WORD>(b), 1);
  dst->ResetFormat(static_cast<LONG>(dw), static_cast<LONG>(dh), tgt.biBitCount, 1);
  const BYTE* patTable = reinterpret_cast<const BYTE*>(m_pPattern) + pat.biSize;
  const DWORD patColors = ColorCount(&pat);
  if (b <= 8 && m_logBrush.lbColor == DIB_RGB_COLORS) std::memcpy(src->GetColorTable(), patTable, patColors * sizeof(RGBQUAD));
  const DWORD tgtColors = ColorCount(&tgt);
  if (tgt.biBitCount <= 8 && m_pTarget->GetColorTable())
    std::memcpy(dst->GetColorTable(), m_pTarget->GetColorTable(), tgtColors * sizeof(RGBQUAD));
  src->GetBitmapInfo()->biClrUsed = b <= 8 ? patColors : 0;
  dst->GetBitmapInfo()->biClrUsed = tgt.biBitCount <= 8 ? tgtColors : 0;
  src->CreateDIB(nullptr);
  dst->CreateDIB(nullptr);
  auto* sBits = static_cast<BYTE*>(src->GetBits());
  const BYTE* pBits = static_cast<const BYTE*>(GetPatternBits());
  if (!sBits || !dst->GetBits()) return;
  const size_t patStride = PatternStride(static_cast<LONG>(w), static_cast<unsigned>(b));
  const size_t sStride = src->GetStride();
  if (lTilesX == 1 && lTilesY == 1) {
    std::memcpy(sBits, pBits, std::min<size_t>(patStride * h, sStride * sh));
  } else {
    for (long long y = 0; y < h; ++y) {
      for (long long j = 0; j < lTilesX; ++j) {
        for (long long bit = 0; bit < w * b; ++bit) {
          const long long to = j * w * b + bit;
          const bool on = pBits[y * patStride + bit / 8] & (0x80 >> (bit % 8));
          BYTE& d = sBits[y * sStride + to / 8];
          if (on) d |= static_cast<BYTE>(0x80 >> (to % 8));
          else d &= static_cast<BYTE>(~(0x80 >> (to % 8)));
        }
      }
    }
    for (long long y = h; y < sh; ++y) std::memcpy(sBits + y * sStride, sBits + (y % h) * sStride, sStride);
  }
  StretchBltEvent event{};
  event.pSource = src.get();
  event.pTarget = dst.get();
  event.lSrcWidth = static_cast<LONG>(sw);
  event.lSrcHeight = static_cast<LONG>(sh);
  event.lDstWidth = static_cast<LONG>(dw);
  event.lDstHeight = static_cast<LONG>(dh);
  event.dwStretchMode = 1;
  event.dwForeRop = 0xCC0020;
  render->RenderStretchBlt(&event, 0);

  const BITMAPINFOHEADER& d = *dst->GetBitmapInfo();
  const DWORD dColors = ColorCount(&d);
  const size_t cbBits = static_cast<size_t>(dst->GetStride()) * std::llabs(d.biHeight);
  auto* dib = static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GPTR, sizeof(BITMAPINFOHEADER) + 4 * dColors + cbBits));
  if (!dib) return;
  dib->biSize = sizeof(BITMAPINFOHEADER);
  dib->biBitCount = d.biBitCount;
  dib->biPlanes = d.biPlanes;
  dib->biWidth = d.biWidth;
  dib->biHeight = d.biHeight;
  dib->biCompression = tgt.biCompression;
  dib->biSizeImage = static_cast<DWORD>(cbBits);
  dib->biClrUsed = dColors;
  BYTE* table = reinterpret_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER);
  if (tgt.biBitCount <= 8 && m_pTarget->GetColorTable())
    std::memcpy(table, m_pTarget->GetColorTable(), dColors * sizeof(RGBQUAD));
  std::memcpy(table + 4 * dColors, dst->GetBits(), cbBits);
  FreePattern();
  m_pPattern = dib;
  m_hPattern = CreateDIBPatternBrushPt(m_pPattern, m_pTarget->GetColorUsage());
  if (!m_hPattern) {
    DebugPrint("CObjBrush::ScaleAndHalftonePatt():  Error creating the brush\n");
    return;
  }
  m_dwFlags |= kBrushRealized | kBrushScaledPattern;
  m_logBrush = LOGBRUSH{BS_DIBPATTERNPT, 0, reinterpret_cast<ULONG_PTR>(m_pPattern)};
}

void CObjBrush::SetRgbColors(bool bRgb) {
  if (bRgb) m_dwFlags |= kBrushRgbColors;
  else m_dwFlags &= ~kBrushRgbColors;
}

void CObjBrush::SetExactColor(bool bExact) {
  m_dwFlags |= kBrushExactCached;
  if (bExact) m_dwFlags |= kBrushExact;
  else m_dwFlags &= ~kBrushExact;
}

COLORREF* CObjBrush::GetPatternColorRefs() {
  if (!m_pPattern) return nullptr;
  BYTE* table = reinterpret_cast<BYTE*>(m_pPattern) + m_pPattern->biSize;
  if (m_pPattern->biCompression == 3) return reinterpret_cast<COLORREF*>(table);
  if (!m_pPattern->biClrUsed || m_logBrush.lbColor) return nullptr;  // none, or palette indexes
  const DWORD count = std::min<DWORD>(m_pPattern->biClrUsed, 256);
  for (DWORD i = 0; i < count; ++i) {
    RGBQUAD q;
    std::memcpy(&q, table + 4 * i, sizeof(q));
    m_colorBuffer[i] = static_cast<COLORREF>(q.rgbRed) | static_cast<COLORREF>(q.rgbGreen) << 8 |
                       static_cast<COLORREF>(q.rgbBlue) << 16;
  }
  return m_colorBuffer;
}
