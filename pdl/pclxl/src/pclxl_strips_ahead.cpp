// The JPEG strips of a colour raster page encoded side by side: the page
// loop hands over the transfer records of the strips it is about to send;
// each strip that SendImage would encode as one JPEG image is encoded on the
// emitter's workers from the same rows with the same encoder, and its
// EmitBitBlt then writes those bytes. Everything else of the strip (the
// cursor, colour space, image header, a strip of untouched rows, a strip
// whose encoding failed and goes out uncompressed) is left to the emitter's
// usual path, so the stream is the one a single thread writes.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/job_faults.h"
#include "framework/page_rows.h"
#include "framework/render_records.h"
#include "platform/errors.h"
#include "pclxl_image_source.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

// The source rows of the strips one hand-over may hold in flight: each
// strip counts its packed RGB rows, which bound both the worker's copy of
// them and (for 8-bit samples at the encoder's quality) its JPEG stream.
// With the bands the page loop holds, a colour Letter page at 600 dpi stays
// within 64 MB.
constexpr size_t kStripsAheadBytes = size_t{8} << 20;
// SRCCOPY, the transfer the page loop sends.
constexpr DWORD kSrcCopy = 0x00CC0020;

}  // namespace

void CPdlPclXL::FreeBytes::operator()(BYTE* p) const { std::free(p); }

void CPdlPclXL::DropStripsAhead() {
  m_stripsAhead.clear();
  m_nNextStripAhead = 0;
}

size_t CPdlPclXL::MakeStripsAhead(const BitBltEvent* pEvents, size_t nEvents) {
  DropStripsAhead();
  const unsigned nThreads = CWorkerPool::Threads();
  // One thread writes the strips as they come: that stream is the reference.
  if (!pEvents || nEvents < 2 || nThreads < 2 || !m_pWriter || !m_pRender) return 0;
  // The blocks of 1-bit strips are built ahead; colour strips are JPEG
  // encoded.
  if (pEvents[0].pSource)
    if (const BITMAPINFOHEADER* pInfo = pEvents[0].pSource->GetBitmapInfo(); pInfo && pInfo->biBitCount == 1)
      return MakeBlockStripsAhead(pEvents, nEvents);
  if (m_nColorMode == 1 || !xl_image::JpegAllowed(m_pJob)) return 0;
  const size_t nMost = 2 * static_cast<size_t>(nThreads);
  size_t nCovered = 0, cbInFlight = 0;
  try {
    for (; nCovered < nEvents && nCovered < nMost; ++nCovered) {
      const BitBltEvent& e = pEvents[nCovered];
      // The plain transfer of a page strip: the whole width, no clip, the
      // rows of a 24-bit bitmap; anything else ends the strips taken.
      if (!e.pSource || e.pClip || e.pBrush || e.dwForeRop != kSrcCopy || e.dwBackRop != kSrcCopy ||
          e.ptSource.x != 0 || e.ptSource.y < 0 || e.lDstWidth <= 1 || e.lDstHeight <= 1 || IsJPEG(e.pSource))
        break;
      xl_image::Source s;
      if (!s.Make(e.pSource) || s.nBitCount != 24) break;
      ImageRect src{e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight};
      ImageRect dst{e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight};
      if (!xl_image::FitSourceToBitmap(s, &src, &dst)) break;
      if (src.cx > 0xFFFF || src.cy > 0xFFFF || src.cx <= 1 || src.cy <= 1 || dst.cx <= 1 || dst.cy <= 1) break;
      const size_t cbRow = xl_image::PaddedRow(src.cx, 24);
      if (static_cast<unsigned long long>(s.nHeight) * cbRow <= 640) break;
      // Rows nothing drew into come from their first row on the usual path.
      CApiPageRows* pRows = PageRowsOf(e.pSource);
      if (pRows && !pRows->AnyRowMarked(src.y, xl_image::ClampToInt(static_cast<double>(src.y) + src.cy))) continue;
      const size_t cbPacked = 3 * static_cast<size_t>(src.cx) * static_cast<size_t>(src.cy);
      // The bound on memory in flight: at least two strips side by side.
      if (m_stripsAhead.size() >= 2 && cbInFlight + cbPacked > kStripsAheadBytes) break;
      auto a = std::make_unique<StripAhead>();
      a->pBits = s.pBits;
      a->nFirstCol = src.x;
      a->nFirstRow = s.nHeight - 1 - src.y;
      a->nWidth = src.cx;
      a->nHeight = src.cy;
      a->nStride = s.nStride;
      m_stripsAhead.push_back(std::move(a));
      cbInFlight += cbPacked;
    }
  } catch (const std::bad_alloc&) {
    // No room to list them: the strips go out one at a time as they come.
    DropStripsAhead();
    return 0;
  }
  if (m_stripsAhead.empty()) return nCovered;

  CApiRender* pRender = m_pRender;
  std::vector<std::unique_ptr<StripAhead>>& strips = m_stripsAhead;
  const bool bMade = Workers().Run(strips.size(), [&strips, pRender](size_t i) {
    StripAhead& a = *strips[i];
    const size_t cbPacked = 3 * static_cast<size_t>(a.nWidth) * static_cast<size_t>(a.nHeight);
    xl_image::Buffer packed;
    if (!packed.Allocate(cbPacked)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    // The rows as SendJPEGData reads them, and the colour-page test of the
    // same pass, which the strip's EmitBitBlt applies in page order.
    GetRGB24Tested(a.pBits, a.nFirstCol, a.nFirstRow, a.nFirstCol + a.nWidth, a.nFirstRow - a.nHeight, a.nWidth,
                   a.nStride, packed.get(), false, &a.bColour);
    BYTE* pJpeg = nullptr;
    const DWORD cb = pRender->JpegEncodeRgb(a.nWidth, a.nHeight, packed.get(), &pJpeg);
    a.pJpeg.reset(pJpeg);
    // An encoding that failed is left to the usual path, which sends the
    // strip uncompressed as it always did.
    a.cbJpeg = pJpeg ? cb : 0;
    return true;
  });
  if (!bMade) {
    // A strip that could not be made (no memory for it, a cancelled job):
    // the page cannot be whole, and the caller stops it.
    const DWORD dwError = GetLastError();
    DebugPrint("CPdlPclXL::MakeStripsAhead: a strip could not be encoded (error %u)\n",
               static_cast<unsigned>(dwError));
    DropStripsAhead();
    FailJobPage(m_pJob, dwError ? dwError : ERROR_GEN_FAILURE);
    return 0;
  }
  return nCovered;
}

std::unique_ptr<CPdlPclXL::StripAhead> CPdlPclXL::TakeStripAhead(const BYTE* pBits, INT nFirstCol, INT nFirstRow,
                                                                 INT nWidth, INT nHeight, ptrdiff_t nStride,
                                                                 bool bBlocks) {
  for (size_t i = m_nNextStripAhead; i < m_stripsAhead.size(); ++i) {
    const StripAhead* a = m_stripsAhead[i].get();
    if (!a || a->bBlocks != bBlocks || a->pBits != pBits || a->nFirstCol != nFirstCol || a->nFirstRow != nFirstRow ||
        a->nWidth != nWidth || a->nHeight != nHeight || a->nStride != nStride)
      continue;
    std::unique_ptr<StripAhead> taken = std::move(m_stripsAhead[i]);
    // The strips before it were not sent as made: their memory goes.
    for (size_t j = m_nNextStripAhead; j < i; ++j) m_stripsAhead[j].reset();
    m_nNextStripAhead = i + 1;
    if (m_nNextStripAhead == m_stripsAhead.size()) DropStripsAhead();
    return taken;
  }
  return nullptr;
}

size_t CPdlPclXL::MakeBlockStripsAhead(const BitBltEvent* pEvents, size_t nEvents) {
  // The colour-page test is made on the page's state as the blocks are
  // built: such strips go as they come.
  if (m_bCountColorPages && !m_bColorPageSeen && m_nColorMode != 1) return 0;
  const size_t nMost = 2 * static_cast<size_t>(CWorkerPool::Threads());
  size_t nCovered = 0, cbInFlight = 0;
  try {
    for (; nCovered < nEvents && nCovered < nMost; ++nCovered) {
      const BitBltEvent& e = pEvents[nCovered];
      // The plain transfer of a 1-bit strip, which SendImage sends as an
      // indexed image in run-length blocks; anything else ends the strips
      // taken.
      if (!e.pSource || e.pClip || e.pBrush || e.dwForeRop != kSrcCopy || e.dwBackRop != kSrcCopy ||
          e.ptSource.x != 0 || e.ptSource.y < 0 || e.lDstWidth <= 0 || e.lDstHeight <= 0 || IsJPEG(e.pSource))
        break;
      xl_image::Source s;
      if (!s.Make(e.pSource) || s.nBitCount != 1) break;
      ImageRect src{e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight};
      ImageRect dst{e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight};
      if (!xl_image::FitSourceToBitmap(s, &src, &dst)) break;
      if (src.cx > 0xFFFF || src.cy > 0xFFFF || dst.cx <= 0 || dst.cy <= 0) break;
      auto a = std::make_unique<StripAhead>();
      a->bBlocks = true;
      a->pBits = s.pBits;
      a->nFirstCol = src.x;
      a->nFirstRow = s.nHeight - 1 - src.y;
      a->nWidth = src.cx;
      a->nHeight = src.cy;
      a->nStride = s.nStride;
      a->pColors = s.pColors;
      a->bMode = 1;
      a->pRows = PageRowsOf(e.pSource);
      a->lFirstDrawnRow = src.y;
      const size_t cbStrip = xl_image::PaddedRow(src.cx, 1) * static_cast<size_t>(src.cy);
      // The bound on memory in flight: at least two strips side by side.
      if (m_stripsAhead.size() >= 2 && cbInFlight + cbStrip > kStripsAheadBytes) break;
      a->blocks.resize(static_cast<size_t>((src.cy + xl_image::kBlockRows - 1) / xl_image::kBlockRows));
      m_stripsAhead.push_back(std::move(a));
      cbInFlight += cbStrip;
    }
  } catch (const std::bad_alloc&) {
    // No room to list them: the strips go out one at a time as they come.
    DropStripsAhead();
    return 0;
  }
  if (m_stripsAhead.empty()) return nCovered;

  std::vector<std::unique_ptr<StripAhead>>& strips = m_stripsAhead;
  const bool bMade = Workers().Run(strips.size(), [this, &strips](size_t i) {
    StripAhead& a = *strips[i];
    // The plan SendImage makes for the strip.
    xl_image::BlockPlan plan;
    plan.bMode = a.bMode;
    plan.eKind = xl_image::BlockPlan::kIndexed;
    plan.pBits = a.pBits;
    plan.nFirstCol = a.nFirstCol;
    plan.nFirstRow = a.nFirstRow;
    plan.nWidth = a.nWidth;
    plan.nHeight = a.nHeight;
    plan.nStride = a.nStride;
    plan.nBitCount = 1;
    plan.pColors = a.pColors;
    auto* pRows = static_cast<CApiPageRows*>(const_cast<void*>(a.pRows));
    const size_t cbRow = xl_image::BlockRowBytes(plan);
    const INT nFull = std::min(xl_image::kBlockRows, plan.nHeight);
    // A block whose buffers cannot be had is left to SendImageBlocks,
    // which then builds it (or fails the page) as it always did.
    xl_image::Buffer raw, out;
    if (!raw.Allocate(BlockCapacity(0, cbRow, nFull)) || !out.Allocate(BlockCapacity(a.bMode, cbRow, nFull)))
      return true;
    for (size_t k = 0; k < a.blocks.size(); ++k) {
      const INT nLine = static_cast<INT>(k) * xl_image::kBlockRows;
      const INT n = std::min(xl_image::kBlockRows, plan.nHeight - nLine);
      // Rows nothing drew into come from their first row on the usual path.
      const LONGLONG llTop = static_cast<LONGLONG>(a.lFirstDrawnRow) + nLine;
      if (pRows && llTop >= 0 && llTop + n <= INT32_MAX &&
          !pRows->AnyRowMarked(static_cast<LONG>(llTop), static_cast<LONG>(llTop + n)))
        continue;
      AheadBlock& b = a.blocks[k];
      const BYTE* pSent = nullptr;
      size_t cb = 0;
      if (!xl_image::BuildBlock(*this, plan, a.bMode, cbRow, raw, out, nullptr, plan.pBits, plan.nFirstRow - nLine,
                                plan.nStride, n, &b.bSent, &pSent, &cb))
        continue;
      try {
        b.bytes.assign(pSent, pSent + cb);
        b.bBuilt = true;
      } catch (const std::bad_alloc&) {
        // Built again when it is sent.
      }
    }
    return true;
  });
  if (!bMade) {
    // A cancelled job: the page cannot be whole, and the caller stops it.
    const DWORD dwError = GetLastError();
    DebugPrint("CPdlPclXL::MakeBlockStripsAhead: the strips could not be built (error %u)\n",
               static_cast<unsigned>(dwError));
    DropStripsAhead();
    FailJobPage(m_pJob, dwError ? dwError : ERROR_GEN_FAILURE);
    return 0;
  }
  return nCovered;
}
