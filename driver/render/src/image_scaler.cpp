// The image scaler of the replay (see render/image_scaler.h).
//
// Fixed point: one destination pixel is 7200 parts; a source pixel (row)
// covers ex (ey) parts, the destination extent of one source pixel rounded
// to the nearest part. A pixel is the truncated mean of the source pixels
// of its column and row bins. The source rows of one destination row are
// summed per channel and source column first; the columns are gathered
// into the destination's when the row is written. Sums are wide enough for
// any image (a large source shrunk to a few pixels passes 32 bits).
#include "render/image_scaler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "render/print_job.h"

namespace zv::scaler {

namespace {

constexpr uint64_t kUnit = 7200;

// Which source columns meet each destination column. Every row steps
// through the same columns, so the walk of the steps is made once: room is
// what is left of the current column; a source pixel that fits goes to it,
// one that straddles the boundary counts in it and in the next. A column
// gets a run of neighbouring source pixels (neighbours share at most the
// straddling one); whatever rounding carries past the last column falls into
// the spare column, which is never written out.
struct ColumnPlan {
  std::vector<uint32_t> first;  // first source pixel of each destination column
  std::vector<uint32_t> count;  // its source pixels (0: rounding left it none)
  uint64_t moved = 0;           // columns moved past, spare ones included

  bool Make(uint32_t ws, uint32_t wd, uint64_t ex) {
    try {
      first.assign(wd, 0);
      count.assign(wd, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    auto add = [&](uint64_t col, uint32_t x) {
      if (col >= wd) return;  // the spare column
      if (count[col]++ == 0) first[col] = x;
    };
    uint64_t room = kUnit;
    uint64_t col = 0;
    for (uint32_t x = 0; x < ws; ++x) {
      if (room >= ex) {
        add(col, x);
        room -= ex;
        if (room == 0) {
          ++col;
          room = kUnit;
        }
      } else {
        add(col, x);
        add(col + 1, x);
        ++col;
        room = room + kUnit - ex;
      }
    }
    moved = col;
    return true;
  }
};

// One destination row in the making: the source rows added so far, summed
// per byte (so per channel of each source pixel), and how many. T holds the
// sum of every row of the image without wrapping.
// sum / count, truncated (a mean of bytes, below 256): an estimate through
// the count's inverse, put right by at most a step each way. Counts of the
// same value follow each other, so the inverse is made once for them.
inline BYTE Quotient(uint64_t sum, uint64_t count, double inverse) {
  uint64_t q = static_cast<uint64_t>(static_cast<double>(sum) * inverse);
  if (q * count > sum) --q;
  else if ((q + 1) * count <= sum) ++q;
  return static_cast<BYTE>(q);
}

template <typename T>
class RowSums {
 public:
  RowSums(uint32_t ws, const ColumnPlan& plan) : m_n(size_t{ws} * 3), m_plan(plan) {}
  bool Allocate() {
    m_sums.reset(new (std::nothrow) T[m_n]());
    return m_sums != nullptr;
  }
  bool Filled() const { return m_rows != 0; }

  void Accumulate(const BYTE* pRow) {
    T* s = m_sums.get();
    size_t i = 0;
    if constexpr (sizeof(T) == 2) {
      // Sixteen bytes at a time into sixteen 16-bit sums.
      using Bytes16 = uint8_t __attribute__((vector_size(16)));
      using Sums16 = uint16_t __attribute__((vector_size(32)));
      for (; i + 16 <= m_n; i += 16) {
        Bytes16 b;
        Sums16 t;
        std::memcpy(&b, pRow + i, sizeof b);
        std::memcpy(&t, s + i, sizeof t);
        t += __builtin_convertvector(b, Sums16);
        std::memcpy(s + i, &t, sizeof t);
      }
    }
    for (; i < m_n; ++i) s[i] = static_cast<T>(s[i] + pRow[i]);
    ++m_rows;
  }

  // Writes the row: each column is the truncated mean of its source pixels
  // in every row added, a column without any takes its left neighbour's
  // value. Then starts the next row.
  void Emit(BYTE* pOut) {
    const size_t wd = m_plan.count.size();
    uint64_t lastCount = 0;
    double inverse = 0;
    for (size_t x = 0; x < wd; ++x) {
      BYTE* o = pOut + x * 3;
      const uint32_t n = m_plan.count[x];
      if (n == 0) {
        if (!m_bUnsetReported) {
          std::printf("ERROR: using unset work buffer entry: dstx: %zu\n", x);
          m_bUnsetReported = true;
        }
        if (x > 0) std::memcpy(o, o - 3, 3);
        continue;
      }
      uint64_t b = 0, g = 0, r = 0;
      const T* s = m_sums.get() + size_t{m_plan.first[x]} * 3;
      for (uint32_t i = 0; i < n; ++i, s += 3) {
        b += s[0];
        g += s[1];
        r += s[2];
      }
      const uint64_t c = m_rows * n;
      if (c != lastCount) {
        lastCount = c;
        inverse = 1.0 / static_cast<double>(c);
      }
      o[0] = Quotient(b, c, inverse);
      o[1] = Quotient(g, c, inverse);
      o[2] = Quotient(r, c, inverse);
    }
    std::fill_n(m_sums.get(), m_n, T{0});
    m_rows = 0;
  }

 private:
  size_t m_n;
  const ColumnPlan& m_plan;
  std::unique_ptr<T[]> m_sums;
  uint64_t m_rows = 0;
  bool m_bUnsetReported = false;
};

template <typename T>
int Shrink(const SourceImage& src, const DestImage& dst, const ColumnPlan& plan, uint64_t ey) {
  const uint32_t hs = src.dwHeight, hd = dst.dwHeight;
  RowSums<T> sums(src.dwWidth, plan);
  if (!sums.Allocate()) return -1;
  const size_t strideS = static_cast<size_t>(Stride24(src.dwWidth));
  const size_t strideD = static_cast<size_t>(Stride24(dst.dwWidth));
  uint32_t emitted = 0;
  auto emit = [&] { sums.Emit(dst.pBits + size_t{emitted++} * strideD); };
  uint64_t roomY = kUnit;
  for (uint32_t j = 0; j < hs; ++j) {
    const BYTE* row = src.pBits + size_t{j} * strideS;
    if (roomY >= ey) {
      sums.Accumulate(row);
      roomY -= ey;
      if (roomY == 0) {
        emit();
        if (emitted == hd) break;
        roomY = kUnit;
      }
    } else {
      // The row straddles two destination rows: it ends one and starts the
      // next.
      sums.Accumulate(row);
      emit();
      if (emitted == hd) break;
      sums.Accumulate(row);
      roomY = roomY + kUnit - ey;
    }
  }
  // Rows rounding left short: a partly filled row is written, further
  // missing rows repeat the row above.
  while (emitted < hd) {
    if (sums.Filled() || emitted == 0) {
      emit();
    } else {
      std::memcpy(dst.pBits + size_t{emitted} * strideD, dst.pBits + size_t{emitted - 1} * strideD,
                  size_t{dst.dwWidth} * 3);
      ++emitted;
    }
  }
  return 0;
}

}  // namespace

int ScaleDown24(const SourceImage& src, const DestImage& dst, int nBitsPerPixel) {
  const uint32_t ws = src.dwWidth, hs = src.dwHeight, wd = dst.dwWidth, hd = dst.dwHeight;
  if (!(wd < ws && hd < hs)) return -1;
  if (nBitsPerPixel != 24) {
    if (nBitsPerPixel == 32) std::printf("bpp == 32 not yet supported\n");
    else std::printf("invalid bpp %d\n", nBitsPerPixel);
    return -1;
  }
  if (wd == 0 || hd == 0 || !src.pBits || !dst.pBits) return -1;
  const uint64_t ex = (uint64_t{wd} * kUnit + ws / 2) / ws;
  const uint64_t ey = (uint64_t{hd} * kUnit + hs / 2) / hs;
  ColumnPlan plan;
  if (!plan.Make(ws, wd, ex)) return -1;
  if (plan.moved > wd)
    std::printf("ERROR: working buffer overrun: dstx: %llu, dstwidth: %u\n", static_cast<unsigned long long>(plan.moved),
                static_cast<unsigned>(wd));
  // The sums' width by the most source rows one destination row can add:
  // while the steps go, a row ends after at most 7200 / ey rows and one
  // straddling row is added twice; when ey rounds to 0 every row goes into
  // the first.
  const uint64_t rows = ey ? std::min<uint64_t>(kUnit / ey + 2, hs) : hs;
  if (rows * 255 <= 0xFFFF) return Shrink<uint16_t>(src, dst, plan, ey);
  if (rows * 255 <= 0xFFFFFFFFull) return Shrink<uint32_t>(src, dst, plan, ey);
  return Shrink<uint64_t>(src, dst, plan, ey);
}

CropResult CropStretchSource(const CropInput& in) {
  CropResult out;
  if (!in.pBits || in.lWidth <= 0 || in.lHeight == 0) return out;
  const int64_t w = in.lWidth;
  const int64_t h = in.lHeight < 0 ? -int64_t{in.lHeight} : int64_t{in.lHeight};
  const uint64_t stride = Stride24(static_cast<uint64_t>(w));
  if (stride * static_cast<uint64_t>(h) > in.cbBits) return out;
  // The rectangle inside the bitmap.
  const int64_t x0 = std::max<int64_t>(in.lSrcLeft, 0);
  const int64_t y0 = std::max<int64_t>(in.lSrcTop, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{in.lSrcLeft} + in.lSrcWidth, w);
  const int64_t y1 = std::min<int64_t>(int64_t{in.lSrcTop} + in.lSrcHeight, h);
  if (x1 <= x0 || y1 <= y0) return out;
  out.bValid = true;
  out.dwWidth = static_cast<uint32_t>(x1 - x0);
  out.dwHeight = static_cast<uint32_t>(y1 - y0);
  if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return out;
  const size_t cw = out.dwWidth, ch = out.dwHeight;
  const size_t cutStride = static_cast<size_t>(Stride24(cw));
  try {
    out.image.assign(cutStride * ch, 0);
  } catch (const std::bad_alloc&) {
    out.bValid = false;
    return out;
  }
  // Stored rows of the part in the bitmap's order: bottom-up, the part's
  // bottom row first; top-down, its top row first.
  const bool bBottomUp = in.lHeight > 0;
  for (size_t i = 0; i < ch; ++i) {
    const int64_t stored = bBottomUp ? h - y1 + static_cast<int64_t>(i) : y0 + static_cast<int64_t>(i);
    std::memcpy(out.image.data() + i * cutStride,
                in.pBits + static_cast<size_t>(stored) * stride + static_cast<size_t>(x0) * 3, cw * 3);
  }
  out.bCut = true;
  return out;
}

CObjBitmap* ScaleDownSource(CPrintJob* pJob, StretchBltEvent* e, bool bKeep) {
  if (!pJob || !e || !e->pSource || !e->pTarget) return nullptr;
  if (e->lDstWidth <= 0 || e->lDstHeight <= 0) return nullptr;
  if (!(e->lSrcWidth > e->lDstWidth && e->lSrcHeight > e->lDstHeight)) return nullptr;
  auto* pSource = static_cast<CObjBitmap*>(e->pSource);
  const BITMAPINFOHEADER* sh = pSource->GetBitmapInfo();
  // Only uncompressed 24-bit pixels are shrunk; JPEG bytes are not pixels.
  if (!sh || sh->biBitCount != 24 || sh->biCompression != BI_RGB || !pSource->GetBits()) return nullptr;
  const size_t cbBits = pSource->IsPlainMemory() ? pSource->GetPlainMemorySize() : sh->biSizeImage;
  const CropResult part = CropStretchSource(CropInput{static_cast<const BYTE*>(pSource->GetBits()), cbBits,
                                                      sh->biWidth, sh->biHeight, e->lSrcLeft, e->lSrcTop,
                                                      e->lSrcWidth, e->lSrcHeight});
  if (!part.bValid) return nullptr;
  const uint32_t wd = static_cast<uint32_t>(e->lDstWidth), hd = static_cast<uint32_t>(e->lDstHeight);
  if (!(part.dwWidth > wd && part.dwHeight > hd)) return nullptr;

  // The shrunk image is smaller than the part, which the bitmap holds.
  const size_t cbOut = static_cast<size_t>(Stride24(wd)) * hd;
  std::unique_ptr<BYTE[]> out(new (std::nothrow) BYTE[cbOut]());
  if (!out) return nullptr;
  const SourceImage from{part.bCut ? part.image.data() : static_cast<const BYTE*>(pSource->GetBits()), part.dwWidth,
                         part.dwHeight};
  if (ScaleDown24(from, DestImage{out.get(), wd, hd}, 24) != 0) return nullptr;

  CObjBitmap* pShrunk = pJob->CreateBitmapObject(bKeep ? 1 : 0);
  if (!pShrunk) return nullptr;
  auto drop = [&] {
    if (!bKeep) delete pShrunk;
    return nullptr;
  };
  BITMAPINFOHEADER* nh = pShrunk->GetBitmapInfo();
  if (!nh) return drop();
  *nh = *sh;
  nh->biSize = sizeof(BITMAPINFOHEADER);
  nh->biWidth = static_cast<LONG>(wd);
  nh->biHeight = sh->biHeight < 0 ? -static_cast<LONG>(hd) : static_cast<LONG>(hd);
  nh->biClrUsed = 0;
  nh->biClrImportant = 0;
  nh->biSizeImage = static_cast<DWORD>(cbOut);
  if (!pShrunk->CreateDIB(nullptr) || !pShrunk->SetBits(out.get(), static_cast<DWORD>(cbOut), 0)) {
    DebugPrint("ScaleDownSource(): no bitmap for the %ux%u image\n", static_cast<unsigned>(wd), static_cast<unsigned>(hd));
    return drop();
  }
  e->pSource = pShrunk;
  e->lSrcLeft = 0;
  e->lSrcTop = 0;
  e->lSrcWidth = static_cast<LONG>(wd);
  e->lSrcHeight = static_cast<LONG>(hd);
  return pShrunk;
}

}  // namespace zv::scaler
