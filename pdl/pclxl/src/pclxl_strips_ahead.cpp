// The JPEG strips of a colour raster page encoded side by side: the page
// loop hands over the transfer records of the strips it is about to send;
// each strip that SendImage would encode as one JPEG image is encoded on the
// emitter's workers from the same rows with the same encoder, and its
// EmitBitBlt then writes those bytes. Everything else of the strip (the
// cursor, colour space, image header, a strip of untouched rows, a strip
// whose encoding failed and goes out uncompressed) is left to the emitter's
// usual path, so the stream is the one a single thread writes.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/job_faults.h"
#include "framework/page_rows.h"
#include "framework/render_records.h"
#include "platform/errors.h"
#include "platform/testpoint.h"
#include "pclxl_image_source.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

// The memory one hand-over may hold in flight. The encoders read the page's
// rows one at a time, so a strip costs its JPEG stream, kept until it is
// sent (counted as a quarter of its packed RGB rows: the encoder's quality
// keeps a page's streams well below that, with the growing buffer's slack),
// and each encoder at work its working rows (kEncoderRows lines of the
// strip's width for the colour conversion, the down-sampling and the
// coefficients). With the bands the page loop holds, a colour Letter page at
// 600 dpi stays within 64 MB.
constexpr size_t kStripsAheadBytes = size_t{8} << 20;
constexpr size_t kEncoderRows = 48;
// SRCCOPY, the transfer the page loop sends.
constexpr DWORD kSrcCopy = 0x00CC0020;

}  // namespace

void CPdlPclXL::FreeBytes::operator()(BYTE* p) const { std::free(p); }

// The strip threads: each takes the next queued strip and encodes it; the
// job's thread waits for a strip when it sends it. They are started when a
// strip is first queued and joined when the module goes.
class CPdlPclXL::StripQueue {
 public:
  StripQueue(CApiRender* pRender, CApiPrintJob* pJob) : m_pRender(pRender), m_pJob(pJob) {}
  StripQueue(const StripQueue&) = delete;
  StripQueue& operator=(const StripQueue&) = delete;
  ~StripQueue() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }
  bool Serves(CApiRender* pRender, CApiPrintJob* pJob) const { return m_pRender == pRender && m_pJob == pJob; }

  // Queues the strip, with a thread more while there are fewer than
  // nThreads and more strips waiting than threads free; false when no
  // thread could be started.
  bool Queue(StripAhead* a, unsigned nThreads) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_threads.size() < nThreads && m_todo.size() + 1 > m_nIdle) {
      try {
        m_threads.emplace_back([this] { Work(); });
      } catch (const std::exception&) {
        DebugPrint("CPdlPclXL: no strip thread could be started beside %u\n", static_cast<unsigned>(m_threads.size()));
      }
    }
    if (m_threads.empty()) return false;
    try {
      m_todo.push_back(a);
    } catch (const std::bad_alloc&) {
      return false;
    }
    a->bQueued = true;
    a->bDone = false;
    lock.unlock();
    m_wake.notify_one();
    return true;
  }
  void Wait(StripAhead& a) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&a] { return a.bDone; });
  }
  // The strips not begun are taken out of the queue as made (dropped).
  void Unqueue() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (StripAhead* a : m_todo) a->bDone = true;
    m_todo.clear();
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      ++m_nIdle;
      m_wake.wait(lock, [this] { return m_bStop || !m_todo.empty(); });
      --m_nIdle;
      if (m_bStop) return;
      StripAhead* a = m_todo.front();
      m_todo.pop_front();
      lock.unlock();
      // A job the spooler dropped (or that failed) makes no more strips.
      DWORD dwFault = JobFaultOf(m_pJob);
      if (dwFault == 0 && zv::testpoint::Fails(zv::testpoint::kRasterPart)) dwFault = ERROR_NOT_ENOUGH_MEMORY;
      if (dwFault == 0) {
        SetLastError(ERROR_SUCCESS);
        try {
          if (!EncodeStripAhead(*a, m_pRender)) dwFault = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
        } catch (const std::bad_alloc&) {
          dwFault = ERROR_NOT_ENOUGH_MEMORY;
        } catch (...) {
          dwFault = ERROR_GEN_FAILURE;
        }
      }
      lock.lock();
      a->dwFault = dwFault;
      a->bDone = true;
      m_done.notify_all();
    }
  }

  CApiRender* const m_pRender;
  CApiPrintJob* const m_pJob;
  std::mutex m_mutex;
  std::condition_variable m_wake;  // a strip queued, or the end
  std::condition_variable m_done;  // a strip made
  std::deque<StripAhead*> m_todo;
  std::vector<std::thread> m_threads;
  size_t m_nIdle = 0;  // threads waiting for a strip
  bool m_bStop = false;
};

void CPdlPclXL::EndStripQueue::operator()(StripQueue* p) const { delete p; }

void CPdlPclXL::WaitForStrip(StripAhead& a) {
  if (a.bQueued && m_pStripQueue) m_pStripQueue->Wait(a);
}

void CPdlPclXL::ReleaseQueuedStripsOf(const BitBltEvent& e) {
  if (!m_pStripQueue || m_nNextStripAhead >= m_stripsAhead.size()) return;
  StripAhead rows;
  bool bUntouched = false;
  if (!ColourStripOf(e, &rows, &bUntouched)) return;
  DropQueuedStripsOf(rows);
}

void CPdlPclXL::DropQueuedStripsOf(const StripAhead& rows) {
  for (size_t i = m_nNextStripAhead; i < m_stripsAhead.size(); ++i) {
    StripAhead* a = m_stripsAhead[i].get();
    if (!a || !a->bQueued || a->pBits != rows.pBits || a->nFirstCol != rows.nFirstCol ||
        a->nFirstRow != rows.nFirstRow || a->nWidth != rows.nWidth || a->nHeight != rows.nHeight ||
        a->nStride != rows.nStride)
      continue;
    WaitForStrip(*a);
    m_stripsAhead[i].reset();
  }
}

void CPdlPclXL::DropStripsAhead() {
  // The strips in making keep their rows until they are made.
  if (m_pStripQueue) {
    m_pStripQueue->Unqueue();
    for (size_t i = m_nNextStripAhead; i < m_stripsAhead.size(); ++i)
      if (m_stripsAhead[i]) WaitForStrip(*m_stripsAhead[i]);
  }
  m_stripsAhead.clear();
  m_nNextStripAhead = 0;
}

bool CPdlPclXL::EncodeStripAhead(StripAhead& a, CApiRender* pRender) {
  // The encoder takes the rows as SendJPEGData reads them, one at a time
  // straight from the page, with the colour-page test of the same pass,
  // which the strip's EmitBitBlt applies in page order.
  a.bColour = false;
  auto line = [](void* pContext, INT nLine, BYTE* pRow) {
    StripAhead& s = *static_cast<StripAhead*>(pContext);
    if (nLine < 0 || nLine >= s.nHeight) return false;
    const INT nRow = s.nFirstRow - nLine;
    bool bColour = false;
    GetRGB24Tested(s.pBits, s.nFirstCol, nRow, s.nFirstCol + s.nWidth, nRow - 1, s.nWidth, s.nStride, pRow, false,
                   &bColour);
    if (bColour) s.bColour = true;
    return true;
  };
  BYTE* pJpeg = nullptr;
  const DWORD cb = pRender->JpegEncodeRgbRows(a.nWidth, a.nHeight, line, &a, &pJpeg);
  a.pJpeg.reset(pJpeg);
  // An encoding that failed (no memory for the encoder) is left to the
  // usual path, which encodes the strip again or sends it uncompressed as
  // it always did.
  a.cbJpeg = pJpeg ? cb : 0;
  return true;
}

bool CPdlPclXL::ColourStripOf(const BitBltEvent& e, StripAhead* pStrip, bool* pbUntouched) {
  *pbUntouched = false;
  // The plain transfer of a page strip: the whole width, no clip, the rows
  // of a 24-bit bitmap.
  if (!e.pSource || e.pClip || e.pBrush || e.dwForeRop != kSrcCopy || e.dwBackRop != kSrcCopy || e.ptSource.x != 0 ||
      e.ptSource.y < 0 || e.lDstWidth <= 1 || e.lDstHeight <= 1 || IsJPEG(e.pSource))
    return false;
  xl_image::Source s;
  if (!s.Make(e.pSource) || s.nBitCount != 24) return false;
  ImageRect src{e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight};
  ImageRect dst{e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight};
  if (!xl_image::FitSourceToBitmap(s, &src, &dst)) return false;
  if (src.cx > 0xFFFF || src.cy > 0xFFFF || src.cx <= 1 || src.cy <= 1 || dst.cx <= 1 || dst.cy <= 1) return false;
  const size_t cbRow = xl_image::PaddedRow(src.cx, 24);
  if (static_cast<unsigned long long>(s.nHeight) * cbRow <= 640) return false;
  // Rows nothing drew into come from their first row on the usual path.
  CApiPageRows* pRows = PageRowsOf(e.pSource);
  if (pRows && !pRows->AnyRowMarked(src.y, xl_image::ClampToInt(static_cast<double>(src.y) + src.cy))) {
    *pbUntouched = true;
    return true;
  }
  pStrip->pBits = s.pBits;
  pStrip->nFirstCol = src.x;
  pStrip->nFirstRow = s.nHeight - 1 - src.y;
  pStrip->nWidth = src.cx;
  pStrip->nHeight = src.cy;
  pStrip->nStride = s.nStride;
  return true;
}

bool CPdlPclXL::QueuesStripsAhead() {
  return CWorkerPool::Threads() > 1 && m_pWriter && m_pRender && m_nColorMode != 1 && xl_image::JpegAllowed(m_pJob);
}

bool CPdlPclXL::QueueStripAhead(const BitBltEvent& event) {
  // Strips made ahead together are sent before any is queued.
  for (size_t i = m_nNextStripAhead; i < m_stripsAhead.size(); ++i)
    if (m_stripsAhead[i] && !m_stripsAhead[i]->bQueued) return false;
  if (!QueuesStripsAhead()) return false;
  try {
    auto a = std::make_unique<StripAhead>();
    bool bUntouched = false;
    if (!ColourStripOf(event, a.get(), &bUntouched) || bUntouched) return false;
    if (!m_pStripQueue || !m_pStripQueue->Serves(m_pRender, m_pJob)) {
      // A queue of another job's render module ends (its strips were sent
      // or dropped) before this one starts.
      DropStripsAhead();
      m_pStripQueue.reset(new StripQueue(m_pRender, m_pJob));
    }
    // A strip of the same rows queued before and not sent as made (its
    // transfer took another path) is not to stand for this one.
    DropQueuedStripsOf(*a);
    m_stripsAhead.push_back(nullptr);
    StripAhead* p = a.get();
    m_stripsAhead.back() = std::move(a);
    // One thread fewer than the raster threads: the job's thread draws the
    // next band meanwhile.
    if (!m_pStripQueue->Queue(p, std::max(1u, CWorkerPool::Threads() - 1))) {
      m_stripsAhead.pop_back();
      return false;
    }
  } catch (const std::bad_alloc&) {
    // Sent as it comes.
    return false;
  }
  return true;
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
      auto a = std::make_unique<StripAhead>();
      bool bUntouched = false;
      // Anything but the plain transfer of a colour page strip ends the
      // strips taken; rows nothing drew into come from their first row on
      // the usual path.
      if (!ColourStripOf(pEvents[nCovered], a.get(), &bUntouched)) break;
      if (bUntouched) continue;
      const size_t cbLine = 3 * static_cast<size_t>(a->nWidth);
      size_t cbStrip = cbLine * static_cast<size_t>(a->nHeight) / 4;
      if (m_stripsAhead.size() < nThreads) cbStrip += cbLine * kEncoderRows;
      // The bound on memory in flight: at least two strips side by side.
      if (m_stripsAhead.size() >= 2 && cbInFlight + cbStrip > kStripsAheadBytes) break;
      m_stripsAhead.push_back(std::move(a));
      cbInFlight += cbStrip;
    }
  } catch (const std::bad_alloc&) {
    // No room to list them: the strips go out one at a time as they come.
    DropStripsAhead();
    return 0;
  }
  if (m_stripsAhead.empty()) return nCovered;

  CApiRender* pRender = m_pRender;
  std::vector<std::unique_ptr<StripAhead>>& strips = m_stripsAhead;
  const bool bMade =
      Workers().Run(strips.size(), [&strips, pRender](size_t i) { return EncodeStripAhead(*strips[i], pRender); });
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
    WaitForStrip(*m_stripsAhead[i]);
    std::unique_ptr<StripAhead> taken = std::move(m_stripsAhead[i]);
    // The strips before it were not sent as made: their memory goes (once
    // those in making are made).
    for (size_t j = m_nNextStripAhead; j < i; ++j) {
      if (m_stripsAhead[j]) WaitForStrip(*m_stripsAhead[j]);
      m_stripsAhead[j].reset();
    }
    m_nNextStripAhead = i + 1;
    if (m_nNextStripAhead == m_stripsAhead.size()) DropStripsAhead();
    return taken;
  }
  return nullptr;
}

size_t CPdlPclXL::ListBlockStripsAhead(const BitBltEvent* pEvents, size_t nEvents, size_t nMost) {
  // The colour-page test is made on the page's state as the blocks are
  // built: such strips go as they come.
  if (m_bCountColorPages && !m_bColorPageSeen && m_nColorMode != 1) return 0;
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
  return nCovered;
}

bool CPdlPclXL::BuildBlockStripAhead(StripAhead& a) {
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
  // A block whose buffers cannot be had is left to SendImageBlocks, which
  // then builds it (or fails the page) as it always did.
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
}

size_t CPdlPclXL::MakeBlockStripsAhead(const BitBltEvent* pEvents, size_t nEvents) {
  const size_t nCovered = ListBlockStripsAhead(pEvents, nEvents, 2 * static_cast<size_t>(CWorkerPool::Threads()));
  if (m_stripsAhead.empty()) return nCovered;

  std::vector<std::unique_ptr<StripAhead>>& strips = m_stripsAhead;
  const bool bMade =
      Workers().Run(strips.size(), [this, &strips](size_t i) { return BuildBlockStripAhead(*strips[i]); });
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

size_t CPdlPclXL::PlanStripsAhead(const BitBltEvent* pEvents, size_t nEvents) {
  DropStripsAhead();
  // One thread writes the strips as they come: that stream is the reference.
  if (!pEvents || nEvents < 2 || CWorkerPool::Threads() < 2 || !m_pWriter || !m_pRender) return 0;
  const BITMAPINFOHEADER* pInfo = pEvents[0].pSource ? pEvents[0].pSource->GetBitmapInfo() : nullptr;
  if (!pInfo || pInfo->biBitCount != 1) return 0;
  // As many as the bound on memory in flight lets through: the caller's
  // threads build them.
  const size_t nCovered = ListBlockStripsAhead(pEvents, nEvents, nEvents);
  return m_stripsAhead.empty() ? 0 : nCovered;
}

bool CPdlPclXL::MakeStripAhead(size_t nStrip) {
  if (nStrip >= m_stripsAhead.size() || !m_stripsAhead[nStrip] || !m_stripsAhead[nStrip]->bBlocks) return true;
  // A job the spooler dropped (or that failed) builds no more.
  if (const DWORD dwFault = JobFaultOf(m_pJob)) {
    SetLastError(dwFault);
    return false;
  }
  try {
    return BuildBlockStripAhead(*m_stripsAhead[nStrip]);
  } catch (const std::bad_alloc&) {
    // Built when it is sent.
    return true;
  }
}
