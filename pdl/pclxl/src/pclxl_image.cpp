// Image output of the PCL XL emitter: a rectangle of a source bitmap placed
// at a destination rectangle as one PCL XL image (cursor, colour space or
// palette, BeginImage, blocks of at most 200 rows, EndImage), and the
// object-type comment around bitmaps taken as text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/job_faults.h"
#include "framework/page_rows.h"
#include "framework/print_job_api.h"
#include "pclxl_image_source.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace xl_image {

namespace {
constexpr DWORD kJpegFlagWord = 206;
constexpr unsigned kJpegFlagBit = 26;
constexpr DWORD kJpegOptionWord = 214;
constexpr unsigned kJpegOptionBit = 4;
constexpr size_t kImageCompressionByte = 996;
}  // namespace

bool Source::Make(CApiObjBitmap* pBitmap) {
  if (!pBitmap) return false;
  const BITMAPINFOHEADER* h = pBitmap->GetBitmapInfo();
  const BYTE* bits = static_cast<const BYTE*>(BitsToRead(pBitmap));
  if (!h || !bits) return false;
  const INT bc = h->biBitCount & 0xFF;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return false;
  if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == static_cast<LONG>(0x80000000u)) return false;
  const long long w = h->biWidth;
  const long long rows = h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight;
  const unsigned long long stride = PaddedRow(w, bc);
  const unsigned long long need = stride * static_cast<unsigned long long>(rows);
  // The object holds the header's image size when it gives one; without it
  // the object made its bits from the header's own width and height.
  if (h->biSizeImage != 0 && need > h->biSizeImage) return false;
  if (need > 0x7FFFFFFFFFFFull || w > 0x7FFFFFFF || rows > 0x7FFFFFFF) return false;
  nBitCount = bc;
  nWidth = static_cast<INT>(w);
  nHeight = static_cast<INT>(rows);
  dwCompression = h->biCompression;
  nColorsUsed = static_cast<INT>(h->biClrUsed & 0xFF);
  pColors = pBitmap->GetColorTable();
  if (h->biHeight > 0) {
    pBits = bits;
    nStride = static_cast<ptrdiff_t>(stride);
  } else {
    pBits = bits + static_cast<ptrdiff_t>(stride) * (rows - 1);
    nStride = -static_cast<ptrdiff_t>(stride);
  }
  return true;
}

bool FitSourceToBitmap(const Source& s, CPdlPclXL::ImageRect* pSrc, CPdlPclXL::ImageRect* pDst) {
  if (pSrc->cx <= 0 || pSrc->cy <= 0 || pDst->cx == 0 || pDst->cy == 0) return false;
  // One axis: source [a, a + n) inside [0, limit); destination start d and
  // size m (negative: mirrored) keep the same mapping.
  auto fit = [](INT* a, INT* n, INT* d, INT* m, INT limit) -> bool {
    const long long a0 = *a, n0 = *n, d0 = *d, m0 = *m;
    const long long lo = std::max<long long>(a0, 0), hi = std::min<long long>(a0 + n0, limit);
    if (hi <= lo) return false;
    if (lo == a0 && hi == a0 + n0) return true;
    const long long d1 = d0 + ((lo - a0) * m0) / n0;
    const long long d2 = d0 + ((hi - a0) * m0) / n0;
    if (d2 == d1) return false;
    *a = static_cast<INT>(lo);
    *n = static_cast<INT>(hi - lo);
    *d = ClampToInt(static_cast<double>(d1));
    *m = ClampToInt(static_cast<double>(d2 - d1));
    return true;
  };
  return fit(&pSrc->x, &pSrc->cx, &pDst->x, &pDst->cx, s.nWidth) &&
         fit(&pSrc->y, &pSrc->cy, &pDst->y, &pDst->cy, s.nHeight);
}

Form ChooseForm(const Source& s, bool bGray, INT nSrcX, CApiRender* pRender) {
  Form f;
  const DWORD* masks = reinterpret_cast<const DWORD*>(s.pColors);
  switch (s.nBitCount) {
    case 1:
      f.bIndexed = true;
      f.bDepth = 0;
      break;
    case 4:
      if (nSrcX == 0) {
        f.bIndexed = true;
        f.bDepth = 1;
      } else {
        f.pfnReader = bGray ? CPdlPclXL::GetGray4 : CPdlPclXL::GetRGB4;
      }
      break;
    case 8:
      if (!bGray && nSrcX == 0) {
        f.bIndexed = true;
        f.bDepth = 2;
      } else {
        f.pfnReader = bGray ? CPdlPclXL::GetGray8 : CPdlPclXL::GetRGB8;
      }
      break;
    case 16: {
      const INT layout = pRender ? pRender->GetRgb16Layout(s.dwCompression, masks) : 0;
      if (layout == 2)
        f.pfnReader = bGray ? CPdlPclXL::GetGray16Rgb565 : CPdlPclXL::GetRGB16Rgb565;
      else
        f.pfnReader = bGray ? CPdlPclXL::GetGray16Rgb555 : CPdlPclXL::GetRGB16Rgb555;
      break;
    }
    case 24:
      f.pfnReader = bGray ? CPdlPclXL::GetGray24 : CPdlPclXL::GetRGB24;
      break;
    case 32: {
      const INT layout = pRender ? pRender->GetRgb32Layout(s.dwCompression, masks) : 0;
      if (layout == 4)
        f.pfnReader = bGray ? CPdlPclXL::GetGray32Bgr888 : CPdlPclXL::GetRGB32Bgr888;
      else
        f.pfnReader = bGray ? CPdlPclXL::GetGray32Rgb888 : CPdlPclXL::GetRGB32Rgb888;
      break;
    }
    default:
      break;
  }
  return f;
}

INT PrintQuality(CApiPrintJob* pJob) { return xl_detail::XlSettings(pJob).Resolution(); }

bool JpegAllowed(CApiPrintJob* pJob) {
  const xl_detail::XlSettings s(pJob);
  if (s.ModelBit(kJpegFlagWord, kJpegFlagBit)) return true;
  return s.ModelBit(kJpegOptionWord, kJpegOptionBit) && s.Main<BYTE>(kImageCompressionByte) != 0;
}

size_t BlockRowBytes(const BlockPlan& plan) {
  const size_t nWidth = static_cast<size_t>(std::max<INT>(plan.nWidth, 0));
  switch (plan.eKind) {
    case BlockPlan::kIndexed: return ((nWidth * static_cast<size_t>(plan.nBitCount) + 7) / 8 + 3) & ~size_t{3};
    case BlockPlan::kGray: return (nWidth + 3) & ~size_t{3};
    case BlockPlan::kRgb: return PaddedRow(plan.nWidth, 24);
  }
  return 0;
}

size_t BlockRows(CPdlPclXL& pdl, const BlockPlan& plan, BYTE bBuild, Buffer& built, const BYTE* pBits, INT nFrom,
                 ptrdiff_t nStride, INT n, size_t cbRow, BYTE* pSeed) {
  switch (plan.eKind) {
    case BlockPlan::kIndexed:
      return pdl.GetReverseBitmapIndexed(bBuild, pBits, plan.nFirstCol, nFrom, plan.nWidth, n, nStride, built.get(),
                                         built.cb, plan.nBitCount, plan.pColors);
    case BlockPlan::kGray:
      return pdl.GetReverseBitmapDirect(bBuild, pBits, plan.nFirstCol, nFrom, plan.nWidth, n, nStride, built.get(),
                                        built.cb, plan.pfnReader, plan.pColors);
    case BlockPlan::kRgb:
      return pdl.GetReverseBitmapDirectRGB(bBuild, pBits, plan.nFirstCol, nFrom, plan.nWidth, n, cbRow, nStride,
                                           built.get(), built.cb, pSeed, plan.pfnReader, plan.pColors);
  }
  return 0;
}

bool BuildBlock(CPdlPclXL& pdl, const BlockPlan& plan, BYTE bMode, size_t cbRow, Buffer& raw, Buffer& out,
                BYTE* pSeed, const BYTE* pBits, INT nFrom, ptrdiff_t nStride, INT n, BYTE* pbSent,
                const BYTE** ppSent, size_t* pcb) {
  Buffer& built = bMode == 1 ? raw : out;
  size_t cb = BlockRows(pdl, plan, bMode == 1 ? 0 : bMode, built, pBits, nFrom, nStride, n, cbRow, pSeed);
  if (cb == 0 || cb > built.cb) return false;
  *pbSent = bMode;
  *ppSent = out.get();
  if (bMode == 1) {
    // The encoder writes at most (4n + 2) / 3 bytes, which out holds.
    const INT code = cb <= 0x7FFFFFFF ? pdl.GetRender()->CompressPackBits(raw.get(), static_cast<INT>(cb), out.get())
                                      : 0;
    if (code > 0 && static_cast<size_t>(code) < cb) {
      cb = static_cast<size_t>(code);
    } else {
      *pbSent = 0;
      *ppSent = raw.get();
    }
  }
  *pcb = cb;
  return true;
}

void SendImageBlocks(CPdlPclXL& pdl, const BlockPlan& plan) {
  CPclXLPrinter* w = pdl.Writer();
  if (!w) return;
  const size_t cbRow = BlockRowBytes(plan);
  // Without encoders every block goes out as its raw rows.
  BYTE bMode = pdl.GetRender() ? plan.bMode : 0;
  const INT nFull = std::min(kBlockRows, plan.nHeight);
  Buffer out, seed, raw, first;
  bool bFailed = !out.Allocate(CPdlPclXL::BlockCapacity(bMode, cbRow, nFull));
  if (!bFailed && bMode == 3) bFailed = !seed.AllocateZeroed(cbRow);
  // Run length: the rows are built uncompressed first, so that a block
  // the code would not shorten goes out as its raw rows (mode 0) instead.
  if (!bFailed && bMode == 1) bFailed = !raw.Allocate(CPdlPclXL::BlockCapacity(0, cbRow, nFull));
  // Why the image could not be whole: no memory for a buffer, a block that
  // could not be built (here or on a worker), a job whose output is lost.
  DWORD dwFault = bFailed ? ERROR_NOT_ENOUGH_MEMORY : 0;

  // n rows from nFrom downwards of bits of the stride (0: every row is the
  // one at pBits) built in a mode into a buffer: the bytes placed, 0 when
  // they could not be.
  auto rows = [&](BYTE bBuild, Buffer& built, const BYTE* pBits, INT nFrom, ptrdiff_t nStride, INT n,
                  BYTE* pSeed) -> size_t {
    return BlockRows(pdl, plan, bBuild, built, pBits, nFrom, nStride, n, cbRow, pSeed);
  };
  // The same in the block's mode, into these buffers: the bytes and their
  // mode, or false.
  auto buildIn = [&](Buffer& raw, Buffer& out, const BYTE* pBits, INT nFrom, ptrdiff_t nStride, INT n, BYTE* pbSent,
                     const BYTE** ppSent, size_t* pcb) -> bool {
    return BuildBlock(pdl, plan, bMode, cbRow, raw, out, seed.get(), pBits, nFrom, nStride, n, pbSent, ppSent, pcb);
  };
  auto build = [&](const BYTE* pBits, INT nFrom, ptrdiff_t nStride, INT n, BYTE* pbSent, const BYTE** ppSent,
                   size_t* pcb) { return buildIn(raw, out, pBits, nFrom, nStride, n, pbSent, ppSent, pcb); };

  // A block of untouched rows: its first row, built alone in the raw form
  // (which also gives the colour-page test its pixels), keys the block.
  auto sendRepeated = [&](INT nRow, INT nLine, INT n) -> bool {
    if (!first.cb && !first.Allocate(cbRow)) return false;
    if (rows(0, first, plan.pBits, nRow, plan.nStride, 1, nullptr) != cbRow) return false;
    std::vector<BYTE> key;
    try {
      const BYTE head[] = {static_cast<BYTE>(plan.eKind), bMode, static_cast<BYTE>(n & 0xFF),
                           static_cast<BYTE>((n >> 8) & 0xFF)};
      key.assign(head, head + sizeof head);
      key.insert(key.end(), first.get(), first.get() + cbRow);
      // A delta-row block's first row is coded against the seed.
      if (bMode == 3) key.insert(key.end(), seed.get(), seed.get() + cbRow);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const BYTE* pSent = nullptr;
    BYTE bSent = 0;
    size_t cb = 0;
    if (const CPdlPclXL::RepeatedRowBlock* pKept = pdl.FindRepeatedRowBlock(key)) {
      bSent = pKept->bMode;
      pSent = pKept->bytes.data();
      cb = pKept->bytes.size();
      // The block's last row is the next block's seed.
      if (bMode == 3) std::memcpy(seed.get(), first.get(), cbRow);
    } else {
      // The block from its first row alone: the same rows the page holds.
      const BYTE* pRowBits = plan.pBits + static_cast<ptrdiff_t>(nRow) * plan.nStride;
      if (!build(pRowBits, 0, 0, n, &bSent, &pSent, &cb)) return false;
      pdl.KeepRepeatedRowBlock(std::move(key), pSent, cb, bSent);
    }
    w->ReadImage(bSent, static_cast<WORD>(nLine), static_cast<WORD>(n), static_cast<DWORD>(cb), pSent);
    return true;
  };

  auto untouched = [&](INT nLine, INT n) {
    const LONGLONG llTop = static_cast<LONGLONG>(plan.lFirstDrawnRow) + nLine;
    return plan.pRows && llTop >= 0 && llTop + n <= INT32_MAX &&
           !plan.pRows->AnyRowMarked(static_cast<LONG>(llTop), static_cast<LONG>(llTop + n));
  };

  INT nRowsLeft = plan.nHeight;
  INT nRow = plan.nFirstRow;
  // Run-length and raw blocks depend on no block before them: they are
  // built side by side on the emitter's workers, a few at a time, and sent
  // in order, so the stream is the same on any number of threads. Not while
  // the page still needs its colour-page test, which the builders make on
  // the page's state, nor for delta rows, each coded against the row before.
  // An image of a few blocks (a strip) costs more in hand-overs than the
  // threads give back.
  constexpr INT kSideBySideRows = 4 * kBlockRows;
  const unsigned nThreads = CWorkerPool::Threads();
  const bool bColourTest = pdl.m_bCountColorPages && !pdl.m_bColorPageSeen && pdl.m_nColorMode != 1;
  // A 1-bit strip whose blocks were built ahead on the workers (the page
  // loop handed its transfer over before this one): the blocks built go out
  // as made, the others as below.
  std::unique_ptr<CPdlPclXL::StripAhead> pAhead;
  if (!bFailed && bMode == 1 && plan.eKind == BlockPlan::kIndexed)
    pAhead = pdl.TakeStripAhead(plan.pBits, plan.nFirstCol, plan.nFirstRow, plan.nWidth, plan.nHeight, plan.nStride,
                                true);
  if (pAhead && (pAhead->pColors != plan.pColors || pAhead->bMode != bMode || pAhead->pRows != plan.pRows ||
                 pAhead->lFirstDrawnRow != plan.lFirstDrawnRow ||
                 pAhead->blocks.size() != static_cast<size_t>((plan.nHeight + kBlockRows - 1) / kBlockRows)))
    pAhead.reset();
  if (!pAhead && !bFailed && bMode != 3 && !bColourTest && nThreads > 1 && plan.nHeight >= kSideBySideRows) {
    struct Block {
      INT nRow = 0, nLine = 0, n = 0;
      bool bUntouched = false, bBuilt = false;
      Buffer raw, out;
      BYTE bSent = 0;
      const BYTE* pSent = nullptr;
      size_t cb = 0;
    };
    // Two blocks a thread, within 16 MB of buffers.
    const size_t cbBlock = CPdlPclXL::BlockCapacity(0, cbRow, nFull) + CPdlPclXL::BlockCapacity(bMode, cbRow, nFull);
    const size_t nBatch =
        std::clamp<size_t>((size_t{16} << 20) / std::max<size_t>(cbBlock, 1), 2, 2 * static_cast<size_t>(nThreads));
    std::vector<Block> blocks;
    try {
      blocks.resize(nBatch);
    } catch (const std::bad_alloc&) {
      blocks.clear();  // one block at a time below
    }
    while (!blocks.empty() && nRowsLeft > 0 && !bFailed) {
      // A job whose output is lost or cancelled takes no more blocks.
      if (const DWORD dwJobFault = JobFaultOf(pdl.GetJob())) {
        dwFault = dwJobFault;
        bFailed = true;
        break;
      }
      size_t nBlocks = 0, nToBuild = 0;
      for (; nBlocks < nBatch && nRowsLeft > 0; ++nBlocks) {
        Block& b = blocks[nBlocks];
        b.n = std::min(kBlockRows, nRowsLeft);
        b.nRow = nRow;
        b.nLine = plan.nHeight - nRowsLeft;
        b.bUntouched = untouched(b.nLine, b.n);
        b.bBuilt = false;
        if (!b.bUntouched) ++nToBuild;
        nRow -= b.n;
        nRowsLeft -= b.n;
      }
      // A batch of one block to build (the rest untouched) is built below.
      const bool bSideBySide = nToBuild > 1;
      // A part whose buffers cannot be had fails the work (the parts not
      // begun are not built): the page cannot be whole.
      DWORD dwWorkFault = 0;
      if (bSideBySide && !pdl.Workers().Run(nBlocks, [&](size_t i) {
            Block& b = blocks[i];
            if (b.bUntouched) return true;
            if ((bMode == 1 && !b.raw.cb && !b.raw.Allocate(CPdlPclXL::BlockCapacity(0, cbRow, nFull))) ||
                (!b.out.cb && !b.out.Allocate(CPdlPclXL::BlockCapacity(bMode, cbRow, nFull)))) {
              SetLastError(ERROR_NOT_ENOUGH_MEMORY);
              return false;
            }
            b.bBuilt = buildIn(b.raw, b.out, plan.pBits, b.nRow, plan.nStride, b.n, &b.bSent, &b.pSent, &b.cb);
            return true;
          }))
        dwWorkFault = GetLastError();
      // In order: a block of untouched rows from its first row (or built
      // here), then the built ones; the first that could not be built ends
      // the compressed part.
      for (size_t i = 0; i < nBlocks; ++i) {
        Block& b = blocks[i];
        if (b.bUntouched && sendRepeated(b.nRow, b.nLine, b.n)) continue;
        if (b.bUntouched || !bSideBySide)
          b.bBuilt = build(plan.pBits, b.nRow, plan.nStride, b.n, &b.bSent, &b.pSent, &b.cb);
        if (!b.bBuilt) {
          dwFault = dwWorkFault ? dwWorkFault : ERROR_NOT_ENOUGH_MEMORY;
          bFailed = true;
          nRowsLeft = plan.nHeight - b.nLine;
          break;
        }
        w->ReadImage(b.bSent, static_cast<WORD>(b.nLine), static_cast<WORD>(b.n), static_cast<DWORD>(b.cb), b.pSent);
      }
    }
  }
  while (nRowsLeft > 0 && !bFailed) {
    const INT n = std::min(kBlockRows, nRowsLeft);
    const INT nLine = plan.nHeight - nRowsLeft;
    const CPdlPclXL::AheadBlock* pBuilt =
        pAhead ? &pAhead->blocks[static_cast<size_t>(nLine / kBlockRows)] : nullptr;
    if (pBuilt && pBuilt->bBuilt) {
      w->ReadImage(pBuilt->bSent, static_cast<WORD>(nLine), static_cast<WORD>(n),
                   static_cast<DWORD>(pBuilt->bytes.size()), pBuilt->bytes.data());
    } else if (!untouched(nLine, n) || !sendRepeated(nRow, nLine, n)) {
      BYTE bSent = 0;
      const BYTE* pSent = nullptr;
      size_t cb = 0;
      if (!build(plan.pBits, nRow, plan.nStride, n, &bSent, &pSent, &cb)) {
        dwFault = ERROR_NOT_ENOUGH_MEMORY;
        bFailed = true;
        break;
      }
      w->ReadImage(bSent, static_cast<WORD>(nLine), static_cast<WORD>(n), static_cast<DWORD>(cb), pSent);
    }
    nRow -= n;
    nRowsLeft -= n;
  }
  if (nRowsLeft > 0) {
    // A block that could not be built: the rest of the image goes out as
    // blank (white where the form has white) uncompressed rows, one row a
    // block, so the stream stays whole; the page is not, and fails.
    DebugPrint("CPdlPclXL: image block failed, %d rows sent blank\n", nRowsLeft);
    FailJobPage(pdl.GetJob(), dwFault);
    Buffer blank;
    if (blank.Allocate(cbRow)) {
      std::memset(blank.get(), 0xFF, cbRow);
      for (INT line = plan.nHeight - nRowsLeft; line < plan.nHeight; ++line)
        w->ReadImage(0, static_cast<WORD>(line), 1, static_cast<DWORD>(cbRow), blank.get());
    }
  }
  w->EndImage();
}

}  // namespace xl_image

using xl_image::Buffer;

namespace {

// The cursor at the image's top-left corner: 32-bit at 1200 dpi.
void PlaceCursor(CPdlPclXL& pdl, INT x, INT y) {
  if (xl_image::PrintQuality(pdl.GetJob()) == 1200)
    pdl.Writer()->SetCursor32(x, y);
  else
    pdl.Writer()->SetCursor(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

}  // namespace

INT CPdlPclXL::SendImage(CApiObjBitmap* pBitmap, INT xSrc, INT ySrc, INT cxSrc, INT cySrc, INT xDst, INT yDst,
                         INT cxDst, INT cyDst) {
  CTraceScope scope("CPdlPclXL::SendImage");
  if (!pBitmap || !m_pWriter) return 0;
  xl_image::Source s;
  if (!s.Make(pBitmap)) return 0;
  ImageRect src{xSrc, ySrc, cxSrc, cySrc}, dst{xDst, yDst, cxDst, cyDst};
  if (!xl_image::FitSourceToBitmap(s, &src, &dst)) return 0;
  if (src.cx > 0xFFFF || src.cy > 0xFFFF) return 0;
  const bool bGray = m_nColorMode == 1;
  const xl_image::Form form = xl_image::ChooseForm(s, bGray, src.x, m_pRender);

  // Mirroring: a working copy of the rectangle, columns or rows reversed,
  // stands for the bitmap.
  Buffer copy;
  INT nBitmapHeight = s.nHeight;
  if (dst.cx < 0 || dst.cy < 0) {
    const unsigned long long stride = xl_image::PaddedRow(src.cx, s.nBitCount);
    const unsigned long long size = stride * static_cast<unsigned long long>(src.cy) + 100;
    if (size > 0x7FFFFFFFull) return 0;
    // The image cannot be sent without its copy: the page is not whole.
    if (!copy.AllocateZeroed(static_cast<size_t>(size))) {
      FailJobPage(m_pJob, ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // The copy is made here with the raw pixel copiers, so that it needs no
    // render module and reads top-down bitmaps the right way up.
    const PixelCopier pfnCopy = GetDrct(s.nBitCount);
    if (!pfnCopy) return 0;
    for (INT j = 0; j < src.cy; ++j) {
      const INT row = dst.cy < 0 ? s.nHeight - 1 - src.y - j : s.nHeight - src.y - src.cy + j;
      BYTE* out = copy.get() + static_cast<size_t>(j) * static_cast<size_t>(stride);
      size_t bit = 0;
      for (INT i = 0; i < src.cx; ++i)
        bit += static_cast<size_t>(pfnCopy(s.pBits, dst.cx < 0 ? src.x + src.cx - 1 - i : src.x + i, row, s.nStride,
                                           out, bit));
    }
    s.pBits = copy.get();
    s.nStride = static_cast<ptrdiff_t>(stride);
    s.nWidth = src.cx;
    s.nHeight = nBitmapHeight = src.cy;
    src.x = src.y = 0;
    if (dst.cx < 0) {
      dst.x = xl_image::ClampToInt(static_cast<double>(dst.x) + dst.cx);
      dst.cx = xl_image::ClampToInt(-static_cast<double>(dst.cx));
    }
    if (dst.cy < 0) {
      dst.y = xl_image::ClampToInt(static_cast<double>(dst.y) + dst.cy);
      dst.cy = xl_image::ClampToInt(-static_cast<double>(dst.cy));
    }
  }

  const size_t cbRow = !form.bIndexed && !bGray ? xl_image::PaddedRow(src.cx, 24) : s.RowBytes();
  PlaceCursor(*this, dst.x, dst.y);
  const BYTE bSpace = bGray ? 1 : 2;
  if (form.bIndexed)
    SendColorSpacePalette(bSpace, s.pColors, s.nColorsUsed, s.nBitCount, false);
  else
    SendColorSpace(bSpace);
  const BYTE bMapping = form.bIndexed ? 1 : 0;
  m_pWriter->BeginImage(form.bDepth, bMapping, static_cast<WORD>(src.cx), static_cast<WORD>(src.cy),
                        static_cast<WORD>(dst.cx), static_cast<WORD>(dst.cy));

  const INT nTopRow = s.nHeight - 1 - src.y;
  if (!bGray && !form.bIndexed && s.nBitCount == 24 && src.cx > 1 && src.cy > 1 && dst.cx > 1 && dst.cy > 1 &&
      static_cast<unsigned long long>(nBitmapHeight) * cbRow > 640 && xl_image::JpegAllowed(m_pJob)) {
    DebugPrint("CPdlPclXL::SendImage XL_JPEG\n");
    // A strip of a page surface that nothing drew into holds its first row
    // over and over: that row alone stands for it.
    CApiPageRows* pRows = copy.get() ? nullptr : PageRowsOf(pBitmap);
    if (pRows && !pRows->AnyRowMarked(src.y, xl_image::ClampToInt(static_cast<double>(src.y) + src.cy)) &&
        SendJPEGData(s.pBits + static_cast<ptrdiff_t>(nTopRow) * s.nStride, src.x, 0, src.cx, src.cy, cbRow, 0,
                     GetRGB24, s.pColors))
      return 0;
    if (SendJPEGData(s.pBits, src.x, nTopRow, src.cx, src.cy, cbRow, s.nStride, GetRGB24, s.pColors)) return 0;
    // The encoding failed: the image goes out uncompressed.
    xl_image::BlockPlan plan{0, xl_image::BlockPlan::kRgb, s.pBits, src.x, nTopRow, src.cx, src.cy, s.nStride,
                             s.nBitCount, GetRGB24, s.pColors};
    xl_image::SendImageBlocks(*this, plan);
    return 0;
  }

  xl_image::BlockPlan plan;
  plan.pBits = s.pBits;
  plan.nFirstCol = src.x;
  plan.nFirstRow = nTopRow;
  plan.nWidth = src.cx;
  plan.nHeight = src.cy;
  plan.nStride = s.nStride;
  plan.nBitCount = s.nBitCount;
  plan.pfnReader = form.pfnReader;
  plan.pColors = s.pColors;
  // The rows of the bitmap itself (not of a mirrored copy) follow its marks.
  if (!copy.get()) {
    plan.pRows = PageRowsOf(pBitmap);
    plan.lFirstDrawnRow = src.y;
  }
  if (form.bIndexed) {
    plan.eKind = xl_image::BlockPlan::kIndexed;
    plan.bMode = 1;
  } else if (bGray) {
    plan.eKind = xl_image::BlockPlan::kGray;
    plan.bMode = 1;
  } else {
    plan.eKind = xl_image::BlockPlan::kRgb;
    plan.bMode = CPdlPclXL::DeltaRowFits(cbRow) ? 3 : 1;
  }
  xl_image::SendImageBlocks(*this, plan);
  return 0;
}

INT CPdlPclXL::SendJPEGData(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth, INT nHeight, size_t cbRow,
                            ptrdiff_t nStride, PixelReader pfnRgb, const RGBQUAD* pColors) {
  DebugPrint("CPdlPclXL::SendJPEGData  nStartX = %d  nStartY = %d  nWidth = %d  nHeight = %d\n", nFirstCol, nFirstRow,
             nWidth, nHeight);
  if (!m_pWriter || !m_pRender || nWidth <= 0 || nHeight <= 0 || nHeight > 0xFFFF) return 0;
  // Rows that repeat one row: the encoding is keyed by the size and that
  // row (read once, which also gives the colour-page test its pixels).
  std::vector<BYTE> key;
  if (nStride == 0) {
    Buffer row;
    if (!row.Allocate(cbRow) || GetReverseBitmapDirectRGB(0, pBits, nFirstCol, nFirstRow, nWidth, 1, cbRow, 0,
                                                          row.get(), row.cb, nullptr, pfnRgb, pColors) != cbRow)
      return 0;
    try {
      const BYTE head[] = {'J', static_cast<BYTE>(nWidth & 0xFF), static_cast<BYTE>((nWidth >> 8) & 0xFF),
                           static_cast<BYTE>((nWidth >> 16) & 0xFF), static_cast<BYTE>(nHeight & 0xFF),
                           static_cast<BYTE>((nHeight >> 8) & 0xFF)};
      key.assign(head, head + sizeof head);
      key.insert(key.end(), row.get(), row.get() + cbRow);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (const RepeatedRowBlock* pKept = FindRepeatedRowBlock(key)) {
      m_pWriter->ReadImage(2, 0, static_cast<WORD>(nHeight), static_cast<DWORD>(pKept->bytes.size()),
                           pKept->bytes.data());
      m_pWriter->EndImage();
      return 1;
    }
  }
  const unsigned long long cb = 2ull * static_cast<unsigned long long>(nHeight) * cbRow + 1280;
  // A strip encoded ahead on the workers from these same rows: its stream,
  // and the colour-page test of its pixels, here in page order.
  if (nStride != 0 && pfnRgb == &CPdlPclXL::GetRGB24 && cbRow == xl_image::PaddedRow(nWidth, 24))
    if (const std::unique_ptr<StripAhead> pAhead =
            TakeStripAhead(pBits, nFirstCol, nFirstRow, nWidth, nHeight, nStride)) {
      // A queued strip whose making failed (no memory, a cancelled job)
      // fails the page; its image is still made below, so that the stream
      // stays whole up to where the page loop stops.
      if (pAhead->dwFault) {
        DebugPrint("CPdlPclXL::SendJPEGData: a strip could not be encoded (error %u)\n",
                   static_cast<unsigned>(pAhead->dwFault));
        FailJobPage(m_pJob, pAhead->dwFault);
      } else if (pAhead->cbJpeg > 0 && pAhead->cbJpeg <= cb && cb <= 0x7FFFFFFFull) {
        if (m_bCountColorPages && !m_bColorPageSeen && m_nColorMode != 1 && pAhead->bColour) m_bColorPageSeen = 1;
        m_pWriter->ReadImage(2, 0, static_cast<WORD>(nHeight), static_cast<DWORD>(pAhead->cbJpeg),
                             pAhead->pJpeg.get());
        m_pWriter->EndImage();
        return 1;
      }
    }
  Buffer out;
  if (cb > 0x7FFFFFFFull || !out.Allocate(static_cast<size_t>(cb))) return 0;
  const size_t n = GetReverseBitmapDirectRGB(2, pBits, nFirstCol, nFirstRow, nWidth, nHeight, cbRow, nStride,
                                             out.get(), out.cb, nullptr, pfnRgb, pColors);
  if (n == 0) return 0;
  if (!key.empty()) KeepRepeatedRowBlock(std::move(key), out.get(), n, 2);
  m_pWriter->ReadImage(2, 0, static_cast<WORD>(nHeight), static_cast<DWORD>(n), out.get());
  m_pWriter->EndImage();
  return 1;
}

const CPdlPclXL::RepeatedRowBlock* CPdlPclXL::FindRepeatedRowBlock(const std::vector<BYTE>& key) const {
  for (const RepeatedRowBlock& b : m_repeatedRowBlocks)
    if (b.key == key) return &b;
  return nullptr;
}

void CPdlPclXL::KeepRepeatedRowBlock(std::vector<BYTE> key, const BYTE* pBytes, size_t cb, BYTE bMode) {
  // A few blocks cover a page's forms: the full blocks and the last one of
  // a strip, and the JPEG of a strip.
  constexpr size_t kKept = 4;
  constexpr size_t kLargest = 256 * 1024;
  if (!pBytes || cb == 0 || cb > kLargest) return;
  try {
    RepeatedRowBlock b{std::move(key), std::vector<BYTE>(pBytes, pBytes + cb), bMode};
    if (m_repeatedRowBlocks.size() < kKept) {
      m_repeatedRowBlocks.push_back(std::move(b));
    } else {
      m_repeatedRowBlocks[m_nNextRepeatedRowBlock] = std::move(b);
      m_nNextRepeatedRowBlock = (m_nNextRepeatedRowBlock + 1) % kKept;
    }
  } catch (const std::bad_alloc&) {
    // Not kept: the next such block is encoded again.
  }
}

void CPdlPclXL::EmitMetadata(INT nPhase, INT nKind, INT nTakenAs) {
  auto letter = [](INT n) -> char {
    switch (n) {
      case 1: return 't';
      case 2: return 'r';
      case 3: return 'v';
      default: return '?';
    }
  };
  char szText[64];
  int n;
  if (nPhase == 0)
    n = std::snprintf(szText, sizeof(szText), "!R! CMNT OT %c=%c; EXIT;", letter(nKind), letter(nTakenAs));
  else if (nPhase == 1)
    n = std::snprintf(szText, sizeof(szText), "!R! CMNT OT; EXIT;");
  else
    return;
  if (n > 0 && m_pWriter && IsQuillcodeEnabled(m_pJob))
    m_pWriter->Comment(static_cast<WORD>(n), reinterpret_cast<const BYTE*>(szText));
}
