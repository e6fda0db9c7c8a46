#include "background/opbackground.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/no_coverage.h"

namespace background {
namespace {

COpbackground* g_engine = nullptr;

int32_t StrideOf(int64_t width) { return static_cast<int32_t>((width + 31) / 32 * 4); }

int Mod8(int32_t x) { return ((x % 8) + 8) % 8; }

ZV_NO_COVERAGE bool GetBit(const uint8_t* row, int64_t i) { return (row[i >> 3] & (0x80 >> (i & 7))) != 0; }
ZV_NO_COVERAGE void SetBit(uint8_t* row, int64_t i) {
  row[i >> 3] = static_cast<uint8_t>(row[i >> 3] | (0x80 >> (i & 7)));
}
ZV_NO_COVERAGE void ClearBit(uint8_t* row, int64_t i) {
  row[i >> 3] = static_cast<uint8_t>(row[i >> 3] & ~(0x80 >> (i & 7)));
}

// Kept out of line: inlined into its (traced) callers its loop would be
// traced again.
[[gnu::noinline]] ZV_NO_COVERAGE void ComplementWords(uint8_t* data, uint64_t bytes) {
  for (uint64_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(~data[i]);
}

// One row of a source shifted right by c bits (0 < c < 8) into a cleared
// destination row of dstStride bytes: w pixels, bits past w left out.
ZV_NO_COVERAGE void ShiftRow(const uint8_t* s, uint8_t* d, int64_t w, int c, int64_t dstStride) {
  const int64_t bytes = (w + 7) / 8;
  for (int64_t b = 0; b < bytes; ++b) {
    uint8_t v = s[b];
    if (b == bytes - 1 && (w % 8) != 0) v = static_cast<uint8_t>(v & (0xFF << (8 - (w % 8))));
    d[b] = static_cast<uint8_t>(d[b] | (v >> c));
    if (b + 1 < dstStride) d[b + 1] = static_cast<uint8_t>(d[b + 1] | (v << (8 - c)));
  }
}

// One row of an AND source: the source's bytes (complemented when asked),
// with the bits before column c and from column end on set.
ZV_NO_COVERAGE void AndSourceRow(const uint8_t* s, uint8_t* d, int64_t stride, bool invert, int c, int64_t end) {
  for (int64_t b = 0; b < stride; ++b) d[b] = invert ? static_cast<uint8_t>(~s[b]) : s[b];
  for (int64_t i = 0; i < c; ++i) SetBit(d, i);
  for (int64_t i = end; i < stride * 8; ++i) SetBit(d, i);
}

ZV_NO_COVERAGE void AndBytes(uint8_t* t, const uint8_t* s, int64_t count) {
  for (int64_t b = 0; b < count; ++b) t[b] = static_cast<uint8_t>(t[b] & s[b]);
}

ZV_NO_COVERAGE void ClearFrom(uint8_t* row, int64_t from, int64_t bits) {
  for (int64_t i = from; i < bits; ++i) ClearBit(row, i);
}

ZV_NO_COVERAGE void OrBytes(uint8_t* t, const uint8_t* s, int64_t count) {
  for (int64_t b = 0; b < count; ++b) t[b] = static_cast<uint8_t>(t[b] | s[b]);
}

// Bits skip ... skip + last of a source row to columns 0 ... last.
ZV_NO_COVERAGE void CopyBitsFrom(const uint8_t* s, int64_t skip, int64_t last, uint8_t* d) {
  for (int64_t i = 0; i <= last; ++i) {
    if (GetBit(s, i + skip)) SetBit(d, i);
  }
}

}  // namespace

COpbackground::~COpbackground() {
  std::free(m_work);
  std::free(m_shiftedMask);
  std::free(m_shiftedWork);
  std::free(m_clipMask);
  std::free(m_clipWork);
  std::free(m_scratch);
}

bool COpbackground::Grow(uint8_t*& buffer, uint64_t& capacity, uint64_t n) {
  if (n > capacity || buffer == nullptr) {
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    if (n == 0) n = 4;
    buffer = static_cast<uint8_t*>(std::malloc(n));
    if (buffer == nullptr) return false;
    capacity = n;
  }
  std::memset(buffer, 0, capacity);
  return true;
}

int32_t COpbackground::SetTarget(uint8_t* buffer, const PixelRect* rect) {
  if (rect == nullptr || rect->x1 < rect->x0 || rect->y1 < rect->y0) {
    m_targetValid = false;
    return kStatusBadRect;
  }
  if (buffer == nullptr) {
    m_targetValid = false;
    return kStatusNoBuffer;
  }
  // The sizes are worked out in 64 bits; a rectangle wider or taller than
  // 32 bits can count is no usable target.
  const int64_t width = static_cast<int64_t>(rect->x1) - rect->x0 + 1;
  const int64_t height = static_cast<int64_t>(rect->y1) - rect->y0 + 1;
  if (width > INT32_MAX || height > INT32_MAX) {
    m_targetValid = false;
    return kStatusBadRect;
  }
  m_target = buffer;
  m_rect = *rect;
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  m_stride = StrideOf(m_width);
  m_targetValid = true;
  return kStatusOk;
}

int32_t COpbackground::FillHalftone(int level, int screen) {
  level = std::clamp(level, 0, 255);
  const bool fine = screen != 0;
  if (SetupHalftone(HalftoneRequest{fine ? ScreenMatrix180() : ScreenMatrix112(), fine ? 180 : 112,
                                    fine ? 180 : 112, level}) != 0) {
    return kStatusSetupFailed;
  }
  if (screen != 0 && screen != 1) return kStatusBadScreen;
  if (!m_targetValid) return kStatusNoBuffer;
  if (ApplyHalftone(HalftoneTarget{m_width, m_height, nullptr, m_target}) != 0) return kStatusApplyFailed;
  ComplementWords(m_target, static_cast<uint64_t>(m_stride) * static_cast<uint64_t>(m_height));
  return kStatusOk;
}

void COpbackground::ShiftCopy(const uint8_t* source, uint8_t* destination, const PixelRect& p) const {
  const int64_t w = static_cast<int64_t>(p.x1) - p.x0 + 1;
  const int64_t rows = static_cast<int64_t>(p.y1) - p.y0 + 1;
  if (w <= 0 || rows <= 0) return;
  const int c = Mod8(p.x0);
  const int64_t srcStride = StrideOf(w);
  if (c == 0) {
    std::memcpy(destination, source, static_cast<size_t>(srcStride * rows));
    return;
  }
  const int64_t dstStride = StrideOf(w + c);
  std::memset(destination, 0, static_cast<size_t>(dstStride * rows));
  for (int64_t r = 0; r < rows; ++r) {
    ShiftRow(source + r * srcStride, destination + r * dstStride, w, c, dstStride);
  }
}

int32_t COpbackground::AndBlit(const uint8_t* source, const PixelRect& p, bool invert) {
  const int64_t w = static_cast<int64_t>(p.x1) - p.x0 + 1;
  const int64_t rows = static_cast<int64_t>(p.y1) - p.y0 + 1;
  if (w <= 0 || rows <= 0 || p.x0 < 0) return kStatusOk;
  const int c = Mod8(p.x0);
  const int64_t stride = StrideOf(w + c);
  if (!Grow(m_scratch, m_scratchCapacity, static_cast<uint64_t>(stride * rows))) return kStatusNoMemory;
  for (int64_t r = 0; r < rows; ++r) {
    // Pixels outside the source's own columns keep the page as it is.
    AndSourceRow(source + r * stride, m_scratch + r * stride, stride, invert, c, c + w);
  }
  const int32_t yTop = std::min(p.y1, m_rect.y1);
  const int32_t yBottom = std::max(p.y0, m_rect.y0);
  const int64_t n = (static_cast<int64_t>(std::min(m_rect.x1, p.x1)) - p.x0 + c + 8) / 8;
  if (n < 1) return kStatusOk;
  const int64_t first = p.x0 / 8;
  const int64_t count = std::min<int64_t>(n, m_stride - first);
  for (int64_t y = yTop; y >= yBottom; --y) {
    uint8_t* t = m_target + (m_rect.y1 - y) * static_cast<int64_t>(m_stride) + first;
    AndBytes(t, m_scratch + (p.y1 - y) * stride, count);
  }
  return kStatusOk;
}

void COpbackground::OrBlit(uint8_t* source, const PixelRect& p, uint8_t* destination) {
  const int64_t w = static_cast<int64_t>(p.x1) - p.x0 + 1;
  const int64_t rows = static_cast<int64_t>(p.y1) - p.y0 + 1;
  if (w <= 0 || rows <= 0 || p.x0 < 0 || source == nullptr) return;
  const int c = Mod8(p.x0);
  const int64_t stride = StrideOf(w + c);
  for (int64_t r = 0; r < rows; ++r) ClearFrom(source + r * stride, c + w, stride * 8);
  const bool toTarget = destination == nullptr || destination == m_target;
  uint8_t* dest = toTarget ? m_target : destination;
  const int32_t reference = toTarget ? m_rect.y1 : p.y1;
  const int32_t yTop = std::min(reference, p.y1);
  const int32_t yBottom = toTarget ? std::max(p.y0, m_rect.y0) : p.y0;
  const int64_t n = (static_cast<int64_t>(std::min(m_rect.x1, p.x1)) - p.x0 + c + 8) / 8;
  if (n < 1) return;
  const int64_t first = p.x0 / 8;
  const int64_t count = std::min<int64_t>(n, m_stride - first);
  for (int64_t y = yTop; y >= yBottom; --y) {
    uint8_t* t = dest + (reference - y) * static_cast<int64_t>(m_stride) + first;
    OrBytes(t, source + (p.y1 - y) * stride, std::min(count, stride));
  }
}

int32_t COpbackground::ClipLeft(const uint8_t* source, PixelRect& p, int slot) {
  if (source == nullptr || p.x0 >= 0) return kStatusOk;
  const int64_t w = static_cast<int64_t>(p.x1) - p.x0 + 1;
  const int64_t rows = static_cast<int64_t>(p.y1) - p.y0 + 1;
  if (p.x1 < 0 || rows <= 0) return kStatusOk;
  const int64_t srcStride = StrideOf(w);
  const int64_t dstStride = StrideOf(static_cast<int64_t>(p.x1) + 1);
  uint8_t*& buffer = slot == 1 ? m_clipMask : m_clipWork;
  uint64_t& capacity = slot == 1 ? m_clipMaskCapacity : m_clipWorkCapacity;
  if (!Grow(buffer, capacity, static_cast<uint64_t>(dstStride * rows))) return kStatusNoMemory;
  const int64_t skip = -static_cast<int64_t>(p.x0);
  for (int64_t r = 0; r < rows; ++r) {
    CopyBitsFrom(source + r * srcStride, skip, p.x1, buffer + r * dstStride);
  }
  p.x0 = 0;
  return kStatusOk;
}

int32_t COpbackground::ComposeMasks(const std::vector<MaskRecord>& masks, int level, int screen) {
  level = std::clamp(level, 0, 255);
  const bool fine = screen != 0;
  int32_t status = kStatusOk;
  if (!m_targetValid) return kStatusNoBuffer;
  for (const MaskRecord& mask : masks) {
    m_cachedShift = -1;
    m_maskWidth = mask.width;
    m_maskHeight = mask.height;
    m_maskBits = mask.bits;
    if (mask.bits == nullptr || mask.width <= 0 || mask.height <= 0) continue;
    const int64_t w = mask.width;
    const int64_t h = mask.height;
    const uint64_t workBytes = static_cast<uint64_t>(StrideOf(w)) * static_cast<uint64_t>(h);
    if (!Grow(m_work, m_workCapacity, workBytes)) {
      status = kStatusNoMemory;
      continue;
    }
    status = kStatusOk;
    if (SetupHalftone(HalftoneRequest{fine ? ScreenMatrix180() : ScreenMatrix112(), fine ? 180 : 112,
                                      fine ? 180 : 112, level}) != 0) {
      status = kStatusSetupFailed;
      continue;
    }
    if (ApplyHalftone(HalftoneTarget{mask.width, mask.height, mask.bits, m_work}) != 0) {
      status = kStatusApplyFailed;
      continue;
    }
    ComplementWords(m_work, workBytes);
    for (const MaskPosition& pos : mask.positions) {
      PixelRect placement{pos.x, pos.y, static_cast<int32_t>(pos.x + w - 1), static_cast<int32_t>(pos.y + h - 1)};
      if (static_cast<int64_t>(pos.x) + w - 1 > INT32_MAX || static_cast<int64_t>(pos.y) + h - 1 > INT32_MAX) continue;
      if (placement.x1 < m_rect.x0 || placement.x0 > m_rect.x1 || placement.y0 > m_rect.y1 ||
          placement.y1 < m_rect.y0) {
        continue;
      }
      const uint8_t* maskSource = mask.bits;
      uint8_t* workSource = m_work;
      if (placement.x0 < 0) {
        PixelRect copy = placement;
        status = ClipLeft(mask.bits, copy, 1);
        if (status == kStatusOk) status = ClipLeft(m_work, placement, 0);
        maskSource = m_clipMask;
        workSource = m_clipWork;
      }
      if (status != kStatusOk) {
        m_placement = placement;
        continue;
      }
      m_placement = placement;
      const int c = Mod8(placement.x0);
      const int64_t pw = static_cast<int64_t>(placement.x1) - placement.x0 + 1;
      const uint64_t shiftedBytes = static_cast<uint64_t>(StrideOf(pw + c)) * static_cast<uint64_t>(h);
      const uint8_t* maskUse = maskSource;
      if (c != 0) {
        if (c != m_cachedShift) {
          if (!Grow(m_shiftedMask, m_shiftedMaskCapacity, shiftedBytes)) {
            status = kStatusNoMemory;
            m_cachedShift = c;
            continue;
          }
          ShiftCopy(maskSource, m_shiftedMask, placement);
        }
        maskUse = m_shiftedMask;
      }
      status = AndBlit(maskUse, placement, true);
      if (status == kStatusOk) {
        uint8_t* workUse = workSource;
        bool ok = true;
        if (c != 0) {
          if (c != m_cachedShift) {
            if (!Grow(m_shiftedWork, m_shiftedWorkCapacity, shiftedBytes)) {
              status = kStatusNoMemory;
              ok = false;
            } else {
              ShiftCopy(workSource, m_shiftedWork, placement);
            }
          }
          workUse = m_shiftedWork;
        }
        if (ok) OrBlit(workUse, placement, m_target);
      }
      m_cachedShift = c;
    }
  }
  return status;
}

int32_t COpbackground::DrawMasks(const std::vector<MaskRecord>& masks) {
  if (!m_targetValid) return kStatusNoBuffer;
  int32_t status = kStatusOk;
  for (const MaskRecord& mask : masks) {
    m_cachedShift = -1;
    m_maskWidth = mask.width;
    m_maskHeight = mask.height;
    m_maskBits = mask.bits;
    if (mask.bits == nullptr || mask.width <= 0 || mask.height <= 0) continue;
    status = kStatusOk;
    const int64_t w = mask.width;
    const int64_t h = mask.height;
    for (const MaskPosition& pos : mask.positions) {
      if (static_cast<int64_t>(pos.x) + w - 1 > INT32_MAX || static_cast<int64_t>(pos.y) + h - 1 > INT32_MAX) continue;
      PixelRect placement{pos.x, pos.y, static_cast<int32_t>(pos.x + w - 1), static_cast<int32_t>(pos.y + h - 1)};
      if (placement.x1 < m_rect.x0 || placement.x0 > m_rect.x1 || placement.y0 > m_rect.y1 ||
          placement.y1 < m_rect.y0) {
        continue;
      }
      m_placement = placement;
      // The caller's bits are only read: every placement ORs from one of
      // the engine's own copies (left-clipped or shifted).
      if (placement.x0 < 0) {
        status = ClipLeft(mask.bits, placement, 1);
        if (status != kStatusOk) break;
        m_placement = placement;
        OrBlit(m_clipMask, placement, m_target);
        continue;
      }
      const int c = Mod8(placement.x0);
      if (c != m_cachedShift) {
        const uint64_t shiftedBytes = static_cast<uint64_t>(StrideOf(w + c)) * static_cast<uint64_t>(h);
        if (!Grow(m_shiftedMask, m_shiftedMaskCapacity, shiftedBytes)) {
          status = kStatusNoMemory;
          break;
        }
        ShiftCopy(mask.bits, m_shiftedMask, placement);
        m_cachedShift = c;
      }
      OrBlit(m_shiftedMask, placement, m_target);
    }
  }
  return status;
}

int32_t COpbackground::TileImage(const ImageTileRecord& image) {
  if (image.bits == nullptr) return kStatusOk;
  if (!m_targetValid || image.width <= 0 || image.height <= 0 || image.gapX < 0 || image.gapY < 0) return kStatusOk;
  const int64_t P = static_cast<int64_t>(image.height) + image.gapY;
  const int64_t Q = static_cast<int64_t>(image.width) + image.gapX;
  const uint64_t stripBytes = static_cast<uint64_t>(m_stride) * static_cast<uint64_t>(P + 1);
  auto* strip = static_cast<uint8_t*>(std::calloc(1, stripBytes));
  if (strip == nullptr) return kStatusNoMemory;
  uint8_t* shift = nullptr;
  uint64_t shiftCapacity = 0;
  const int64_t imageStride = StrideOf(image.width);
  // The image's own copy, so that clearing its padding bits leaves the
  // caller's picture alone.
  auto* own = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(imageStride * image.height)));
  if (own == nullptr) {
    std::free(strip);
    return kStatusNoMemory;
  }
  for (int64_t x0 = 0; x0 <= m_rect.x1; x0 += Q) {
    PixelRect placement{static_cast<int32_t>(x0), 0, static_cast<int32_t>(x0 + image.width - 1), image.height - 1};
    uint8_t* source = own;
    std::memcpy(own, image.bits, static_cast<size_t>(imageStride * image.height));
    if (x0 % 8 != 0) {
      const uint64_t need = static_cast<uint64_t>(StrideOf(image.width + x0 % 8)) * static_cast<uint64_t>(image.height);
      if (!Grow(shift, shiftCapacity, need)) continue;
      ShiftCopy(own, shift, placement);
      source = shift;
    }
    OrBlit(source, placement, strip + static_cast<int64_t>(image.gapY) * m_stride);
  }
  ComplementWords(strip, stripBytes);
  int32_t status = kStatusOk;
  const int64_t H = m_height;
  int64_t r = H % P;
  if (r == 0) r = P;
  int64_t bandTop = H - 1;
  int64_t bandRows = r;
  int64_t stripRow = P - r;
  while (bandTop >= 0) {
    const int64_t bandBottom = std::max<int64_t>(0, bandTop - bandRows + 1);
    // Bands span the target's own columns (the strip's row bytes) and its
    // own rows, wherever its rectangle lies.
    PixelRect band{0, static_cast<int32_t>(m_rect.y0 + bandBottom), m_width - 1, static_cast<int32_t>(m_rect.y0 + bandTop)};
    status = AndBlit(strip + stripRow * m_stride, band, false);
    if (status != kStatusOk) break;
    bandTop = bandBottom - 1;
    bandRows = P;
    stripRow = 0;
  }
  std::free(own);
  std::free(shift);
  std::free(strip);
  return status;
}

void COpbackground::ComplementTarget() {
  if (m_targetValid) ComplementWords(m_target, static_cast<uint64_t>(m_stride) * static_cast<uint64_t>(m_height));
}

int32_t CreateBackground(uint8_t* page, const PixelRect& rect) {
  if (g_engine == nullptr) {
    g_engine = new (std::nothrow) COpbackground();
    if (g_engine == nullptr) return kStatusNoMemory;
  }
  return g_engine->SetTarget(page, &rect);
}

int32_t FillBackground(int level, int screen) {
  return g_engine == nullptr ? kStatusNoBuffer : g_engine->FillHalftone(level, screen);
}

int32_t ComposeBackground(const std::vector<MaskRecord>& masks, int level, int screen) {
  return g_engine == nullptr ? kStatusNoBuffer : g_engine->ComposeMasks(masks, level, screen);
}

int32_t DrawBackgroundMasks(const std::vector<MaskRecord>& masks) {
  return g_engine == nullptr ? kStatusNoBuffer : g_engine->DrawMasks(masks);
}

int32_t TileBackground(const ImageTileRecord& image) {
  return g_engine == nullptr ? kStatusNoBuffer : g_engine->TileImage(image);
}

bool BackgroundActive() { return g_engine != nullptr; }

bool BackgroundReady() { return g_engine != nullptr && g_engine->TargetValid(); }

int32_t FinishBackground() {
  if (g_engine != nullptr) g_engine->ComplementTarget();
  delete g_engine;
  g_engine = nullptr;
  ReleaseHalftone();
  return kStatusOk;
}

}  // namespace background
