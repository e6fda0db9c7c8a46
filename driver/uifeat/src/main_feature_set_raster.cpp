// The main feature set: raster pages sent band by band or strip by strip,
// erasing the page bitmap, and the page bitmap files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/bitmap_helpers.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing_objects_api.h"
#include "framework/job_faults.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_model_header.h"
#include "framework/page_rows.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/render_records.h"
#include "framework/strips_ahead.h"
#include "framework/tab_print.h"
#include "framework/worker_pool.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/wingdi_print.h"
#include "uifeat/main_feature_set.h"
#include "geometry.h"

namespace {

// Rows per strip of an unbanded page.
constexpr LONGLONG kStripRows = 256;
// Entries of a bitmap object's colour table.
constexpr DWORD kColorTableEntries = 256;
// Bit 0 of the model header's word 190: a colour model, whose 1-bit pages
// go in strips too.
constexpr DWORD kHeader190StripMonoPages = 0x1;

// The page bitmap file: a file header, an information header, the colour
// table and the pixel rows.
#pragma pack(push, 1)
struct PageBitmapFileHeader {
  WORD wType;
  DWORD dwFileSize;
  WORD wReserved1;
  WORD wReserved2;
  DWORD dwDataOffset;
};
#pragma pack(pop)
static_assert(sizeof(PageBitmapFileHeader) == 14 && offsetof(PageBitmapFileHeader, dwFileSize) == 2 &&
              offsetof(PageBitmapFileHeader, wReserved1) == 6 && offsetof(PageBitmapFileHeader, wReserved2) == 8 &&
              offsetof(PageBitmapFileHeader, dwDataOffset) == 10);
constexpr DWORD kBitmapFileType = 0x4D42;  // "BM"
constexpr ULONGLONG kBitmapHeadersSize = sizeof(PageBitmapFileHeader) + sizeof(BITMAPINFOHEADER);


// The transfer record of one band or strip.
BitBltEvent TransferRecord(CApiObjBitmap* pTarget, CApiObjBitmap* pSource, LONG lWidth, LONGLONG llDstTop,
                           LONGLONG llRows, LONGLONG llSrcTop) {
  BitBltEvent e{};
  e.pTarget = pTarget;
  e.pSource = pSource;
  e.lDstLeft = 0;
  e.lDstTop = Clamp32(llDstTop);
  e.lDstWidth = lWidth;
  e.lDstHeight = Clamp32(llRows);
  e.ptSource.x = 0;
  e.ptSource.y = Clamp32(llSrcTop);
  e.dwForeRop = SRCCOPY;
  e.dwBackRop = SRCCOPY;
  return e;
}

bool WriteAll(HANDLE hFile, const void* p, DWORD cb) {
  DWORD cbDone = 0;
  return WriteFile(hFile, p, cb, &cbDone, nullptr) && cbDone == cb;
}

bool MoveTo(HANDLE hFile, ULONGLONG llOffset) {
  LONG lHigh = static_cast<LONG>(llOffset >> 32);
  SetLastError(0);
  const DWORD dwLow = SetFilePointer(hFile, static_cast<LONG>(static_cast<DWORD>(llOffset)), &lHigh, FILE_BEGIN);
  return dwLow != INVALID_SET_FILE_POINTER || GetLastError() == 0;
}

}  // namespace

bool CMainFeatureSet::PrintPage() {
  // The first fault that leaves the page incomplete: the rest of the page
  // is not sent, and the job fails the page with it.
  DWORD dwFault = 0;
  auto fault = [&dwFault](DWORD dwError) {
    if (dwFault == 0) dwFault = dwError ? dwError : ERROR_GEN_FAILURE;
  };
  // A job whose output is lost or cancelled takes no more of the page.
  auto jobFailed = [&]() {
    if (const DWORD dwError = JobFaultOf(m_pPrintJob)) fault(dwError);
    return dwFault != 0;
  };

  // 1. The file name of this page.
  char szFile[MAX_PATH] = {};
  const bool bNamed = m_bSaveBitmaps && FormatBitmapFileName(m_nBitmapFileNumber, szFile, sizeof szFile);
  // The page file is written from the page once it was sent.
  if (bNamed) m_bEraseAfterPrint = false;

  // 2. The page height.
  SIZEL printable{0, 0};
  if (CApiPrinterData* pPd = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr)
    pPd->GetPrintableSizeDevUnits(&printable, 0, nullptr);
  CApiObjBitmap* pTarget = m_pPrintJob ? m_pPrintJob->GetPageSurface() : nullptr;

  // A top-down page bitmap gives its height negative: the band is as many
  // rows high either way.
  const LONGLONG llBand = AbsRows(m_nBandHeight);
  if (llBand != 0 && llBand < printable.cy) {
    // A tab sheet's bands reach the tab stock's bottom edge.
    const LONGLONG llPageRows = std::max<LONGLONG>(printable.cy, m_lTabSheetRows);
    // 3. The page in bands: each band's records are replayed into the
    // erased page bitmap, moved up by the band's top row.
    const BITMAPINFOHEADER* pInfo = m_pPageBitmap ? m_pPageBitmap->GetBitmapInfo() : nullptr;
    const LONG lWidth = pInfo ? pInfo->biWidth : 0;
    // Colour bands go to a PDL module that encodes them side by side: each
    // drawn band is copied out of the page bitmap and sent with the next
    // few, which the module encodes ahead of their transfers.
    CApiStripsAhead* pAhead =
        pInfo && pInfo->biBitCount == 24 && !m_pPreviewWindow && m_pPdl && m_pPrintJob ? StripsAheadOf(m_pPdl) : nullptr;
    const size_t nHold = pAhead ? BandsToHold() : 0;
    std::vector<BitBltEvent> held;     // transfers of band copies not yet sent
    std::vector<CApiObjBitmap*> spare;  // copies sent, to be filled again
    spare.swap(m_bandCopies);         // the last page's, to begin with
    auto dropHeld = [&]() {
      for (BitBltEvent& e : held) {
        if (e.pSource == m_pPageBitmap) continue;  // the band itself, not a copy
        try {
          spare.push_back(e.pSource);
        } catch (const std::bad_alloc&) {
          delete e.pSource;
        }
      }
      held.clear();
    };
    auto sendHeld = [&]() {
      if (!held.empty() && !jobFailed()) {
        if (held.size() > 1) pAhead->MakeStripsAhead(held.data(), held.size());
        // A band the module could not make failed the page.
        for (BitBltEvent& e : held) {
          if (jobFailed()) break;
          m_pPdl->EmitBitBlt(1, &e);
        }
        pAhead->DropStripsAhead();
      }
      dropHeld();
    };
    // A module that encodes each band on its own threads as soon as it is
    // handed over takes copies of the drawn bands while the next bands are
    // drawn; they are sent in page order, the oldest once nInFlight are in
    // flight. A hand-over holds nHold bands (the last in the page bitmap)
    // and the module's packed rows of two of them; the queue holds copies
    // only, which the encoders read in place, so one copy more stays within
    // the same memory.
    const bool bQueue = nHold > 1 && pAhead->QueuesStripsAhead();
    const size_t nInFlight = nHold + 1;
    std::deque<BitBltEvent> queued;  // transfers of band copies handed over, not yet sent
    auto sendOldest = [&]() {
      BitBltEvent e = queued.front();
      queued.pop_front();
      if (!jobFailed()) m_pPdl->EmitBitBlt(1, &e);
      try {
        spare.push_back(e.pSource);
      } catch (const std::bad_alloc&) {
        // The module lets go of every copy (those not sent are encoded
        // again when they are) before this one goes.
        pAhead->DropStripsAhead();
        delete e.pSource;
      }
    };
    auto sendQueued = [&]() {
      while (!queued.empty()) sendOldest();
    };
    LONGLONG y = 0;
    LONGLONG h = llBand;
    while (y < llPageRows && h > 0 && !jobFailed()) {
      ErasePageBitmap();
      m_lBandTop = Clamp32(y);
      if (m_pPrintJob)
        m_pPrintJob->ReplayPageBuffer(Clamp32(y), Clamp32(y + llBand), Clamp32(y), kRasterAll);
      ReplayTabFills(Clamp32(y), Clamp32(y + llBand));
      m_lBandTop = 0;
      if (m_bPageDrawn && !m_pPreviewWindow && m_pPdl && m_pPageBitmap) {
        // A page bitmap without memory drew nothing into the band.
        if (!BitsToRead(m_pPageBitmap)) {
          fault(ERROR_NOT_ENOUGH_MEMORY);
          break;
        }
        BitBltEvent e = TransferRecord(pTarget, m_pPageBitmap, lWidth, y, h, 0);
        if (bQueue) {
          while (queued.size() >= nInFlight && !jobFailed()) sendOldest();
          if (jobFailed()) break;
          CApiObjBitmap* pSpare = nullptr;
          if (!spare.empty()) {
            pSpare = spare.back();
            spare.pop_back();
          }
          CApiObjBitmap* pCopy = CopyOfBand(pSpare);
          bool bHeld = false;
          if (pCopy) {
            e.pSource = pCopy;
            try {
              queued.push_back(e);
              bHeld = true;
            } catch (const std::bad_alloc&) {
              delete pCopy;
              e.pSource = m_pPageBitmap;
            }
          }
          if (bHeld) {
            // A band the module does not queue is encoded when it is sent.
            pAhead->QueueStripAhead(e);
          } else {
            // No copy (no memory for it): the band goes now, after the
            // ones handed over.
            sendQueued();
            if (!jobFailed()) m_pPdl->EmitBitBlt(1, &e);
          }
          y += h;
          h = std::min(h, llPageRows - y);
          continue;
        }
        // The last band of a hand-over needs no copy: the page bitmap holds
        // it until the hand-over was sent.
        bool bLast = false;
        if (nHold > 1 && held.size() + 1 >= nHold) {
          try {
            held.push_back(e);
            bLast = true;
          } catch (const std::bad_alloc&) {
            // Sent below, after the ones held.
          }
        }
        if (bLast) {
          sendHeld();
          y += h;
          h = std::min(h, llPageRows - y);
          continue;
        }
        CApiObjBitmap* pSpare = nullptr;
        if (!spare.empty()) {
          pSpare = spare.back();
          spare.pop_back();
        }
        if (CApiObjBitmap* pCopy = nHold > 1 ? CopyOfBand(pSpare) : nullptr) {
          e.pSource = pCopy;
          try {
            held.push_back(e);
          } catch (const std::bad_alloc&) {
            delete pCopy;
            e.pSource = m_pPageBitmap;
            sendHeld();
            m_pPdl->EmitBitBlt(1, &e);
          }
          if (held.size() >= nHold) sendHeld();
        } else {
          // No copy (one thread, no memory for it): the band goes now,
          // after the ones held.
          sendHeld();
          m_pPdl->EmitBitBlt(1, &e);
        }
      }
      y += h;
      h = std::min(h, llPageRows - y);
    }
    sendQueued();
    sendHeld();
    // The copies go (or wait for the next page) once no strip of them is
    // in making.
    if (pAhead) pAhead->DropStripsAhead();
    const size_t nKept = std::min(spare.size(), bQueue ? nInFlight : nHold);
    for (size_t i = nKept; i < spare.size(); ++i) delete spare[i];
    spare.resize(nKept);
    m_bandCopies.swap(spare);
  } else if (m_pPageBitmap && m_dwRasterMask != 0) {
    // 4. The whole page.
    if (BITMAPINFOHEADER* pInfo = m_pPageBitmap->GetBitmapInfo()) {
      const LONGLONG llRows = AbsRows(pInfo->biHeight);
      const ULONGLONG llStride = m_pPageBitmap->GetStride();
      const ULONGLONG llNeeded = llStride * static_cast<ULONGLONG>(llRows);
      if (pInfo->biSizeImage < llNeeded) {
        DebugPrint(
            " *** CMainFeatureSet::PrintPage pBmHdr->biSizeImage(%d) less than size computed from header (%d)!!! \n",
            static_cast<int>(pInfo->biSizeImage), static_cast<int>(std::min<ULONGLONG>(llNeeded, INT32_MAX)));
        // The memory does not hold the page: it is not printed.
        return FailJobPage(m_pPrintJob, ERROR_NOT_ENOUGH_MEMORY);
      }
      const LONG lWidth = pInfo->biWidth;
      // Tab fills kept for bands the page does not go in.
      ReplayTabFills(0, Clamp32(llRows));
      CApiPrinterData* pPd = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
      const ModelDataRecord* pHeader = pPd ? pPd->GetMDRecord(MD_SECTION_HEADER, 0) : nullptr;
      const DWORD dw190 = ReadMDField<DWORD>(pHeader, MDH_WORD_190);
      const LONG l206 = ReadMDField<LONG>(pHeader, MDH_WORD_206);
      // Only read: the rows' marks stay as the drawing left them. A page
      // bitmap without memory holds nothing to print. The glyphs the render
      // module holds for an 8-bit page go into each strip's rows as the
      // strip is halftoned (strips sent otherwise take them all first).
      CApiPageRows* pPageRows = PageRowsOf(m_pPageBitmap);
      const bool bLeaveHeld = pInfo->biBitCount == 8 && pPageRows && m_pRender && CWorkerPool::Threads() > 1;
      const BYTE* pPageBits = static_cast<const BYTE*>(bLeaveHeld ? pPageRows->GetBitsLeavingHeld()
                                                                  : BitsToRead(m_pPageBitmap));
      if (!pPageBits) fault(ERROR_NOT_ENOUGH_MEMORY);

      if (!(dw190 & kHeader190StripMonoPages) && pInfo->biBitCount == 1) {
        if (m_pPdl && !jobFailed()) {
          BitBltEvent e = TransferRecord(pTarget, m_pPageBitmap, lWidth, 0, llRows, 0);
          m_pPdl->EmitBitBlt(1, &e);
        }
      } else {
        const bool b8Bit = pInfo->biBitCount == 8;
        const ULONGLONG llRow8 = CalcAlignedRowBytes(static_cast<DWORD>(std::max<LONG>(lWidth, 0)), 8, 4);
        // The 8-bit page holds all its rows.
        const bool bHalftone = b8Bit && m_pPdl && m_pRender && m_pPrintJob && pPageBits && lWidth > 0 &&
                               llRow8 * static_cast<ULONGLONG>(llRows) <= pInfo->biSizeImage;
        m_whiteStrip.clear();
        // The strips of a colour page go to a PDL module that encodes them
        // side by side a few at a time, ahead of their transfers.
        CApiStripsAhead* pAhead = !b8Bit && !m_pPreviewWindow && m_pPdl && pPageBits ? StripsAheadOf(m_pPdl) : nullptr;
        size_t nAhead = 0;  // strips made ahead and not yet sent
        LONGLONG y = 0;
        bool bFirst = true;
        // The halftoned strips of a grey page go to a PDL module that packs
        // them side by side a few at a time, ahead of their transfers.
        CApiStripsAhead* pGreyAhead = bHalftone && CWorkerPool::Threads() > 1 ? StripsAheadOf(m_pPdl) : nullptr;
        if (bLeaveHeld && !pGreyAhead) BitsToRead(m_pPageBitmap);
        while (y < llRows && !jobFailed()) {
          const LONGLONG n = (bFirst && l206 < 0) ? llRows : std::min(kStripRows, llRows - y);
          bFirst = false;
          if (b8Bit && pGreyAhead && n < llRows - y) {
            y += SendHalftonedStrips(*pInfo, pPageBits, pTarget, pGreyAhead, y, llRows, fault);
            continue;
          }
          if (b8Bit) {
            // What is still held goes in (the rows of the strips not yet
            // sent).
            if (bLeaveHeld) BitsToRead(m_pPageBitmap);
            if (bHalftone)
              if (const DWORD dwError = SendHalftonedStrip(*pInfo, pPageBits, pTarget, y, n)) fault(dwError);
          } else if (!m_pPreviewWindow && m_pPdl) {
            if (pAhead && nAhead == 0) {
              // The records of this strip and the ones after it, as they
              // are sent below.
              std::vector<BitBltEvent> next;
              try {
                for (LONGLONG at = y, rows = n; at < llRows; at += rows, rows = std::min(kStripRows, llRows - at))
                  next.push_back(TransferRecord(pTarget, m_pPageBitmap, lWidth, at, rows, at));
              } catch (const std::bad_alloc&) {
                next.clear();  // sent one at a time as they come
              }
              nAhead = next.empty() ? 0 : pAhead->MakeStripsAhead(next.data(), next.size());
              // A strip the module could not make failed the page.
              if (jobFailed()) break;
            }
            BitBltEvent e = TransferRecord(pTarget, m_pPageBitmap, lWidth, y, n, y);
            m_pPdl->EmitBitBlt(1, &e);
            if (nAhead) --nAhead;
          }
          y += n;
        }
        if (pAhead) pAhead->DropStripsAhead();
        // Held drawing of rows not sent (a failed page) goes in too.
        if (bLeaveHeld) BitsToRead(m_pPageBitmap);
      }
      m_whiteStrip.clear();
      m_whiteStrip.shrink_to_fit();
      if (bNamed) SavePageBitmap(szFile);
    }
  }

  // 5. One more page; no raster sheet pending. A tab sheet's surface gets
  // its own width back.
  EndTabSheetSurface();
  ++m_nBitmapFileNumber;
  if (DWORD* pState = PageState()) *pState &= ~kStateRasterPending;
  if (dwFault == 0) return true;
  DebugPrint("CMainFeatureSet::PrintPage(): Error# %u - the page could not be made whole\n",
             static_cast<unsigned>(dwFault));
  return FailJobPage(m_pPrintJob, dwFault);
}

// ---- Index-tab sheets ----------------------------------------------------------

void CMainFeatureSet::TakeTabFill(void* pContext, const TabRasterFill& fill) {
  auto* self = static_cast<CMainFeatureSet*>(pContext);
  if (!self || !fill.pEvent) return;
  // A whole page bitmap takes the fill now; a banded page keeps it for the
  // bands it meets, which the page's printing replays.
  if (!self->m_pPrintJob || !self->m_pPrintJob->IsPageBuffering()) {
    self->RenderTabFill(fill.pEvent);
    return;
  }
  if (!fill.pPathData || fill.cbPathData == 0) return;
  try {
    const FillPathEvent& e = *fill.pEvent;
    TabFill kept{std::vector<BYTE>(fill.pPathData, fill.pPathData + fill.cbPathData),
                 fill.rcClip,
                 fill.rcExtent,
                 e.rcBounds,
                 fill.color,
                 e.pBrush && e.pBrush->GetLogBrush(),
                 e.dwForeMix,
                 e.dwBackMix,
                 e.dwFillOptions};
    self->m_TabFills.push_back(std::move(kept));
  } catch (const std::bad_alloc&) {
    DebugPrint("CMainFeatureSet: no memory to keep a tab fill\n");
  }
}

void CMainFeatureSet::RenderTabFill(FillPathEvent* e) {
  m_bErasedClean = false;
  if (m_pRender && e) {
    // The brush's logical block is the caller's: it is the same afterwards.
    LOGBRUSH* pLog = e->pBrush ? e->pBrush->GetLogBrush() : nullptr;
    const LOGBRUSH saved = pLog ? *pLog : LOGBRUSH{};
    m_pRender->RenderFillPath(e);
    if (pLog) *pLog = saved;
  }
  m_bPageDrawn = true;
}

void CMainFeatureSet::ReplayTabFills(LONG lTop, LONG lBottom) {
  if (m_TabFills.empty() || !m_pPrintJob) return;
  const LONG lShift = Clamp32(-int64_t{lTop});
  for (const TabFill& f : m_TabFills) {
    // The rows the fill can ink: its outline within the tab rectangle.
    const LONG lFirst = std::max(f.rcExtent.top, f.rcClip.top);
    const LONG lEnd = std::min(f.rcExtent.bottom, f.rcClip.bottom);
    if (lFirst >= lEnd || lEnd <= lTop || lFirst >= lBottom) continue;
    CApiObjPath* pPath = m_pPrintJob->CreatePathObject(0);
    CApiObjBrush* pBrush = m_pPrintJob->CreateBrushObject(0);
    CApiObjRegion* pRegion = m_pPrintJob->CreateRegionObject(0);
    // The path gets a copy: moving it into the band moves its points.
    if (pPath && pBrush && pRegion &&
        pPath->SetData(static_cast<DWORD>(f.path.size()), 0, 0, f.path.data(), true)) {
      FillPathEvent e{};
      e.pTarget = m_pPrintJob->GetTargetSurface();
      pBrush->SetExactColor(false);
      pBrush->SetTarget(e.pTarget);
      if (f.bLogBrush)
        if (LOGBRUSH* pLog = pBrush->GetLogBrush()) *pLog = LOGBRUSH{BS_SOLID, f.color, 0};
      pRegion->SetRects(&f.rcClip, 0, nullptr);
      pPath->SetBandOffset(lShift);
      pRegion->SetBandOffset(lShift);
      pBrush->SetBandOffset(lShift);
      e.pBrush = pBrush;
      e.pClip = pRegion;
      e.pPath = pPath;
      e.rcBounds = f.rcBounds;
      e.rcBounds.top = Clamp32(int64_t{e.rcBounds.top} + lShift);
      e.rcBounds.bottom = Clamp32(int64_t{e.rcBounds.bottom} + lShift);
      e.dwForeMix = f.dwForeMix;
      e.dwBackMix = f.dwBackMix;
      e.dwFillOptions = f.dwFillOptions;
      RenderTabFill(&e);
    }
    delete pPath;
    delete pRegion;
    delete pBrush;
  }
}

void CMainFeatureSet::FitSurfaceToTabStock(double dx, double dy) {
  // The drawing's origin is the printable area's corner.
  const double rows = dy - static_cast<double>(m_rcPrintable.top);
  m_lTabSheetRows = rows > 0 ? Clamp32(static_cast<int64_t>(std::min(rows, 2147483647.0))) : 0;
  BITMAPINFOHEADER* pInfo = m_pPageBitmap ? m_pPageBitmap->GetBitmapInfo() : nullptr;
  const double width = dx - static_cast<double>(m_rcPrintable.left);
  if (!pInfo || !(width > pInfo->biWidth) || width > 2147483647.0) return;
  const LONG lOld = pInfo->biWidth;
  const LONG lRows = pInfo->biHeight;
  const LONG lWide = static_cast<LONG>(width);
  m_pPageBitmap->ResetFormat(lWide, 0, 0, 0);
  m_pPageBitmap->CreateDIB(nullptr);
  pInfo = m_pPageBitmap->GetBitmapInfo();
  // A wider surface that cannot be had in the same rows is not taken: the
  // page's bands are cut to those rows.
  if (!pInfo || !m_pPageBitmap->GetBits() || pInfo->biHeight != lRows) {
    DebugPrint("CMainFeatureSet: no memory for a tab sheet's surface of %d pixels\n", static_cast<int>(lWide));
    m_pPageBitmap->ResetFormat(lOld, lRows, 0, 0);
    m_pPageBitmap->CreateDIB(nullptr);
    return;
  }
  // A surface widened before keeps its first width to go back to.
  if (!m_lTabSurfaceWidth) m_lTabSurfaceWidth = lOld;
  m_lTabSurfaceWide = lWide;
  // The wider surface starts white.
  m_bErasedClean = false;
  ErasePageBitmap();
}

void CMainFeatureSet::EndTabSheetSurface() {
  m_TabFills.clear();
  m_lTabSheetRows = 0;
  if (!m_lTabSurfaceWidth) return;
  const LONG lOld = m_lTabSurfaceWidth;
  m_lTabSurfaceWidth = 0;
  // Only the surface this object widened, still as it left it.
  BITMAPINFOHEADER* pInfo = m_pPageBitmap ? m_pPageBitmap->GetBitmapInfo() : nullptr;
  if (!pInfo || pInfo->biWidth != m_lTabSurfaceWide) return;
  m_pPageBitmap->ResetFormat(lOld, 0, 0, 0);
  m_pPageBitmap->CreateDIB(nullptr);
  m_bErasedClean = false;
}

DWORD CMainFeatureSet::SendHalftonedStrip(const BITMAPINFOHEADER& page, const BYTE* pPageBits, CApiObjBitmap* pTarget,
                                          LONGLONG llTop, LONGLONG llRows) {
  CApiObjBitmap* pStrip = nullptr;
  const DWORD dwFault = HalftonedStrip(page, pPageBits, llTop, llRows, &pStrip);
  if (dwFault == 0) {
    m_pPdl->SetBrightnessContrast(0, 0);
    BitBltEvent e = TransferRecord(pTarget, pStrip, page.biWidth, llTop, llRows, 0);
    m_pPdl->EmitBitBlt(1, &e);
  }
  delete pStrip;
  return dwFault;
}

namespace {

// The 1-bit rows of the grey strips sent side by side: a strip of a 600 dpi
// page 8.5 inches wide is about 160 KB, so a Letter or Legal page goes in
// one hand-over.
constexpr ULONGLONG kGreyStripsBytes = ULONGLONG{8} << 20;

// The PDL module's making of each strip listed ahead, on the thread that
// halftoned it: which were made.
struct StripsToMake {
  CApiStripsAhead* pAhead = nullptr;
  size_t nListed = 0;
  std::vector<BYTE> made;  // one a strip, each written by its own thread only
};

BOOL MakeHalftonedStrip(void* pContext, size_t nStrip) {
  auto* p = static_cast<StripsToMake*>(pContext);
  if (!p || nStrip >= p->nListed || nStrip >= p->made.size()) return TRUE;
  if (!p->pAhead->MakeStripAhead(nStrip)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  p->made[nStrip] = 1;
  return TRUE;
}

}  // namespace

LONGLONG CMainFeatureSet::SendHalftonedStrips(const BITMAPINFOHEADER& page, const BYTE* pPageBits,
                                              CApiObjBitmap* pTarget, CApiStripsAhead* pAhead, LONGLONG llTop,
                                              LONGLONG llPageRows, const std::function<void(DWORD)>& fault) {
  const ULONGLONG llStrip =
      std::max<ULONGLONG>(1, CalcAlignedRowBytes(static_cast<DWORD>(page.biWidth), 1, 4) * ULONGLONG{kStripRows});
  const size_t nMost = static_cast<size_t>(std::max<ULONGLONG>(2, kGreyStripsBytes / llStrip));
  std::vector<CApiObjBitmap*> strips;
  std::vector<BitBltEvent> records;
  std::vector<PageStripRequest> requests;
  StripsToMake toMake;
  toMake.pAhead = pAhead;
  LONGLONG y = llTop;
  DWORD dwFault = 0;
  // The strips go back to those kept for the next ones (or are freed when
  // there is no room to keep them).
  auto keepStrips = [&]() {
    for (CApiObjBitmap* p : strips) {
      try {
        m_greyStrips.push_back(p);
      } catch (const std::bad_alloc&) {
        delete p;
      }
    }
    strips.clear();
    // No more are kept than one hand-over takes, the oldest go first.
    if (m_greyStrips.size() > nMost) {
      const size_t nOver = m_greyStrips.size() - nMost;
      for (size_t k = 0; k < nOver; ++k) delete m_greyStrips[k];
      m_greyStrips.erase(m_greyStrips.begin(), m_greyStrips.begin() + static_cast<std::ptrdiff_t>(nOver));
    }
  };
  try {
    strips.reserve(nMost);
    records.reserve(nMost);
    requests.reserve(nMost);
    while (strips.size() < nMost && y < llPageRows) {
      const LONGLONG n = std::min(kStripRows, llPageRows - y);
      // A kept strip of as many rows, if there is one.
      CApiObjBitmap* pSpare = nullptr;
      const LONG lStored = page.biHeight < 0 ? -static_cast<LONG>(n) : static_cast<LONG>(n);
      for (size_t k = m_greyStrips.size(); k-- > 0;) {
        const BITMAPINFOHEADER* pInfo = m_greyStrips[k] ? m_greyStrips[k]->GetBitmapInfo() : nullptr;
        if (pInfo && pInfo->biHeight == lStored) {
          pSpare = m_greyStrips[k];
          m_greyStrips.erase(m_greyStrips.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
      }
      CApiObjBitmap* pStrip = nullptr;
      HalftoneRequest req{};
      dwFault = StripToHalftone(page, pPageBits, y, n, &pStrip, &req, pSpare);
      if (dwFault) break;
      strips.push_back(pStrip);
      requests.push_back(PageStripRequest{req, Clamp32(y), Clamp32(y + n)});
      records.push_back(TransferRecord(pTarget, pStrip, page.biWidth, y, n, 0));
      y += n;
    }
    // Each strip the module lists ahead is made on the thread that
    // halftoned it, while its bits are in that thread's cache.
    if (records.size() > 1) {
      toMake.nListed = std::min(records.size(), pAhead->PlanStripsAhead(records.data(), records.size()));
      toMake.made.assign(toMake.nListed, 0);
      for (size_t i = 0; i < toMake.nListed; ++i) {
        requests[i].pfnHalftoned = MakeHalftonedStrip;
        requests[i].pContext = &toMake;
      }
    }
  } catch (const std::bad_alloc&) {
    // Those made so far go; the next ones follow. Strips listed and not
    // made are made as they are sent.
    for (PageStripRequest& r : requests) r.pfnHalftoned = nullptr;
    toMake.nListed = 0;
  }
  // The strips' drawn rows are halftoned together, side by side, each with
  // the drawing held for its rows put in first, and (the page erased once
  // printed) its rows erased after. Strips that could not be halftoned
  // would go out white: the page fails instead, and none of them is sent.
  DWORD dwHalftone = 0;
  if (!requests.empty()) {
    SetLastError(ERROR_SUCCESS);
    BOOL bErased = FALSE;
    if (!m_pRender->HalftonePageStrips(m_pPageBitmap, requests.data(), requests.size(),
                                       m_bEraseAfterPrint ? TRUE : FALSE, &bErased)) {
      dwHalftone = GetLastError();
      if (!dwHalftone) dwHalftone = ERROR_GEN_FAILURE;
    } else if (bErased) {
      // The strips' rows are white again: the next erase passes them by.
      if (CApiPageRows* pRows = PageRowsOf(m_pPageBitmap))
        for (const PageStripRequest& r : requests) pRows->RowsFilled(r.lTop, r.lBottom, 0xFF);
    }
  }
  if (dwHalftone) {
    DebugPrint("CMainFeatureSet::PrintPage(): the strips from row %d could not be halftoned\n", static_cast<int>(llTop));
    pAhead->DropStripsAhead();
    keepStrips();
    fault(dwHalftone);
    return y - llTop;
  }
  // Strips none made (none listed, or a render module that made none) are
  // made ahead by the module now, as far as it can; the strips go in page
  // order, up to the first that could not be made, which fails the page.
  const bool bAllMade =
      toMake.nListed > 0 && std::all_of(toMake.made.begin(), toMake.made.end(), [](BYTE b) { return b != 0; });
  if (!bAllMade && records.size() > 1) pAhead->MakeStripsAhead(records.data(), records.size());
  for (BitBltEvent& e : records) {
    if (JobFaultOf(m_pPrintJob)) break;
    m_pPdl->SetBrightnessContrast(0, 0);
    m_pPdl->EmitBitBlt(1, &e);
  }
  pAhead->DropStripsAhead();
  keepStrips();
  if (dwFault) fault(dwFault);
  // No strip made (no memory to hold its record): the page cannot go on.
  if (records.empty() && !dwFault) fault(ERROR_NOT_ENOUGH_MEMORY);
  return y - llTop;
}

DWORD CMainFeatureSet::HalftonedStrip(const BITMAPINFOHEADER& page, const BYTE* pPageBits, LONGLONG llTop,
                                      LONGLONG llRows, CApiObjBitmap** ppStrip) {
  HalftoneRequest req{};
  const DWORD dwFault = StripToHalftone(page, pPageBits, llTop, llRows, ppStrip, &req);
  if (dwFault) return dwFault;
  if (const DWORD dwHalftone = HalftoneStrips(&req, 1)) {
    DebugPrint("CMainFeatureSet::PrintPage(): the strip at row %d could not be halftoned\n", static_cast<int>(llTop));
    delete *ppStrip;
    *ppStrip = nullptr;
    return dwHalftone;
  }
  return 0;
}

DWORD CMainFeatureSet::HalftoneStrips(const HalftoneRequest* pRequests, size_t nRequests) {
  size_t nRows = 0;
  for (size_t i = 0; i < nRequests; ++i) nRows += pRequests[i].nHeight > 0 ? 1 : 0;
  if (nRows == 0) return 0;
  // The render module leaves the cause of a failed halftone (a part that
  // failed on a worker, a cancelled job) as the last error.
  SetLastError(ERROR_SUCCESS);
  if (m_pRender->HalftoneImages(pRequests, nRequests)) return 0;
  const DWORD dwFault = GetLastError();
  return dwFault ? dwFault : ERROR_GEN_FAILURE;
}

DWORD CMainFeatureSet::StripToHalftone(const BITMAPINFOHEADER& page, const BYTE* pPageBits, LONGLONG llTop,
                                       LONGLONG llRows, CApiObjBitmap** ppStrip, HalftoneRequest* pRequest,
                                       CApiObjBitmap* pSpare) {
  *ppStrip = nullptr;
  *pRequest = HalftoneRequest{};
  const LONG lWidth = page.biWidth;
  const bool bTopDown = page.biHeight < 0;
  const LONGLONG llPageRows = AbsRows(page.biHeight);
  const LONG lStripRows = static_cast<LONG>(llRows);
  const LONG lStoredHeight = bTopDown ? -lStripRows : lStripRows;
  // A strip of the same form made before has every row written again
  // below; its marks start cleared, as a new strip's do.
  if (pSpare) {
    const BITMAPINFOHEADER* pInfo = pSpare->GetBitmapInfo();
    const RGBQUAD* pColors = pSpare->GetColorTable();
    CApiPageRows* pRows = PageRowsOf(pSpare);
    BYTE* pBits = pInfo && pColors && pRows && pInfo->biWidth == lWidth && pInfo->biHeight == lStoredHeight &&
                          pInfo->biBitCount == 1 && pInfo->biClrUsed == 2 && pInfo->biCompression == 0 &&
                          pColors[0].rgbRed == 0 && pColors[1].rgbRed == 255
                      ? static_cast<BYTE*>(BitsToMarkAsWritten(pSpare))
                      : nullptr;
    const ULONGLONG llRow1 = CalcAlignedRowBytes(static_cast<DWORD>(std::max<LONG>(lWidth, 0)), 1, 4);
    if (!pBits || pSpare->GetStride() != llRow1 || pInfo->biSizeImage < llRow1 * static_cast<ULONGLONG>(lStripRows)) {
      delete pSpare;
      pSpare = nullptr;
    } else {
      pRows->ClearRowMarks(0xFF);
    }
  }
  CApiObjBitmap* pStrip = pSpare ? pSpare : m_pPrintJob->CreateBitmapObject(0);
  if (!pStrip) return ERROR_NOT_ENOUGH_MEMORY;
  // A black and white bitmap of the strip's rows, stored in the page's row
  // order.
  if (!pSpare) pStrip->ResetFormat(lWidth, lStoredHeight, 1, 1);
  BITMAPINFOHEADER* pStripInfo = pStrip->GetBitmapInfo();
  RGBQUAD* pColors = pStrip->GetColorTable();
  BYTE* pStripBits = nullptr;
  if (pSpare) {
    pStripBits = static_cast<BYTE*>(BitsToMarkAsWritten(pStrip));
  } else if (pStripInfo && pColors) {
    pStripInfo->biCompression = 0;
    pStripInfo->biClrUsed = 2;
    pColors[0] = RGBQUAD{0, 0, 0, 0};
    pColors[1] = RGBQUAD{255, 255, 255, 0};
    // The strip keeps row marks as the page surface does: the rows it
    // leaves white are then neither read nor packed by the PDL module (it
    // takes the rows no writer marked to hold one row over and over).
    if (auto* pSurface = dynamic_cast<CObjBitmap*>(pStrip))
      if (BitmapInfoBlock* pBlock = pSurface->InfoBlock()) pBlock->dwFlags |= kBitmapFlagPageSurface;
    pStrip->CreateDIB(nullptr);
    pStripBits = static_cast<BYTE*>(BitsToMarkAsWritten(pStrip));
  }
  CApiPageRows* pStripRows = PageRowsOf(pStrip);
  // No memory for the strip's bits: the page cannot be whole.
  if (!pStripBits) {
    delete pStrip;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  // A bottom-up page keeps its top rows last.
  const ULONGLONG llRow8 = CalcAlignedRowBytes(static_cast<DWORD>(lWidth), 8, 4);
  const ULONGLONG llFirstRow = static_cast<ULONGLONG>(bTopDown ? llTop : llPageRows - llTop - llRows);
  HalftoneRequest req{};
  req.pSource = pPageBits + llFirstRow * llRow8;
  req.pDest = pStripBits;
  req.nSrcBitCount = 8;
  req.nDstBitCount = 1;
  req.nWidth = lWidth;
  req.nHeight = lStripRows;
  req.nContrast = m_pdMain ? m_pdMain->sMonoContrast : 0;
  req.nBrightness = m_pdMain ? m_pdMain->sMonoBrightness : 0;
  // Stored rows from the first holding drawing on are halftoned (from the
  // strip's first stored row, which sets the matrix rows); the rows past
  // it are white and take the halftone of white without being read.
  const LONG lDrawn = DrawnStoredRows(bTopDown, llTop, lStripRows);
  const ULONGLONG llRow1 = CalcAlignedRowBytes(static_cast<DWORD>(lWidth), 1, 4);
  if (lDrawn < lStripRows && lStripRows <= kStripRows && WhiteStripRows(req, llRow1)) {
    req.nHeight = lDrawn;
    // The halftoned stored rows, as rows of drawing (0 the strip's top).
    if (pStripRows) pStripRows->MarkRows(bTopDown ? 0 : lStripRows - lDrawn, bTopDown ? lDrawn : lStripRows);
    // The rows past them take the halftone of white. Where that is one
    // row over and over (white without dots) they stay unmarked: the PDL
    // module then reads one of them for all. White with dots changes from
    // row to row, so they count as written.
    const size_t cbRow1 = static_cast<size_t>(llRow1);
    const BYTE* pWhite = m_whiteStrip.data() + cbRow1 * static_cast<size_t>(lDrawn);
    const size_t cbWhite = cbRow1 * static_cast<size_t>(lStripRows - lDrawn);
    std::memcpy(pStripBits + cbRow1 * static_cast<size_t>(lDrawn), pWhite, cbWhite);
    bool bOneRow = cbRow1 > 0;
    for (size_t at = cbRow1; bOneRow && at < cbWhite; at += cbRow1)
      bOneRow = std::memcmp(pWhite + at, pWhite, cbRow1) == 0;
    if (pStripRows && !bOneRow) pStripRows->MarkAllRows();
  } else if (pStripRows) {
    pStripRows->MarkAllRows();
  }
  *ppStrip = pStrip;
  *pRequest = req;
  return 0;
}

LONG CMainFeatureSet::DrawnStoredRows(bool bTopDown, LONGLONG llTop, LONG lRows) {
  CApiPageRows* pRows = PageRowsOf(m_pPageBitmap);
  if (!pRows) return lRows;
  // Stored row j of the strip is page row llTop + j (top-down) or
  // llTop + lRows - 1 - j (bottom-up).
  for (LONG j = lRows; j > 0; --j) {
    const LONGLONG row = bTopDown ? llTop + j - 1 : llTop + lRows - j;
    if (pRows->AnyRowMarked(Clamp32(row), Clamp32(row + 1))) return j;
  }
  return 0;
}

bool CMainFeatureSet::WhiteStripRows(const HalftoneRequest& req, ULONGLONG llRow1) {
  const size_t cb = static_cast<size_t>(llRow1 * kStripRows);
  if (m_whiteStrip.size() == cb) return true;
  // The halftone of a strip of white rows, once a page.
  const ULONGLONG llRow8 = CalcAlignedRowBytes(static_cast<DWORD>(req.nWidth), 8, 4);
  try {
    std::vector<BYTE> white(static_cast<size_t>(llRow8 * kStripRows), 0xFF);
    m_whiteStrip.assign(cb, 0xFF);
    HalftoneRequest w = req;
    w.pSource = white.data();
    w.pDest = m_whiteStrip.data();
    w.nHeight = static_cast<INT>(kStripRows);
    if (!m_pRender->HalftoneImage(&w)) {
      m_whiteStrip.clear();
      return false;
    }
  } catch (const std::bad_alloc&) {
    m_whiteStrip.clear();
    return false;
  }
  return true;
}

namespace {

// The erase byte of a page bitmap's depth; -1 for depths not filled.
int EraseFillOf(WORD wBitCount) {
  switch (wBitCount) {
    case 1:
    case 8:
    case 24:
      return 0xFF;
    case 4:
      return 0x77;  // index 7 in both nibbles
    default:
      return -1;
  }
}

}  // namespace

void CMainFeatureSet::ErasePageBitmap() {
  if (!m_pPageBitmap) return;
  // A surface that knows its written rows fills only those.
  if (const BITMAPINFOHEADER* pInfo = m_pPageBitmap->GetBitmapInfo()) {
    const int nFill = EraseFillOf(pInfo->biBitCount);
    CApiPageRows* pRows = PageRowsOf(m_pPageBitmap);
    // The page surface fills its rows side by side on the erase workers,
    // which take no part once the job failed or was cancelled (the surface
    // then fills them itself). The erase leaves the last error as it was.
    auto* pSurface = dynamic_cast<CObjBitmap*>(m_pPageBitmap);
    const CObjBitmap::PartRunner run = [this](size_t nParts, const std::function<bool(size_t)>& part) {
      CApiPrintJob* pJob = m_pPrintJob;
      const DWORD dwLastError = GetLastError();
      m_eraseWorkers.StopWhen([pJob] { return JobFaultOf(pJob); });
      const bool bRan = m_eraseWorkers.Run(nParts, part);
      m_eraseWorkers.StopWhen({});
      SetLastError(dwLastError);
      return bRan;
    };
    if (nFill >= 0 && pRows &&
        (pSurface ? pSurface->EraseMarkedRows(static_cast<BYTE>(nFill), run)
                  : pRows->EraseMarkedRows(static_cast<BYTE>(nFill)))) {
      m_bErasedClean = false;
      m_bPageDrawn = false;
      return;
    }
  }
  // A surface whose memory nothing has used yet takes the erase as its
  // first fill: a page that never draws into it leaves its memory untouched.
  if (const BITMAPINFOHEADER* pInfo = m_pPageBitmap->GetBitmapInfo()) {
    const int nFill = EraseFillOf(pInfo->biBitCount);
    auto* pSurface = dynamic_cast<CObjBitmap*>(m_pPageBitmap);
    if (nFill >= 0 && pSurface && pSurface->DeferFill(static_cast<BYTE>(nFill))) {
      // Drawing fills it before it draws; the next erase after that fills.
      m_bErasedClean = false;
      m_bPageDrawn = false;
      return;
    }
  }
  // The erase is the writer here: it marks nothing and clears the marks.
  BYTE* pBits = static_cast<BYTE*>(BitsToMarkAsWritten(m_pPageBitmap));
  const BITMAPINFOHEADER* pInfo = m_pPageBitmap->GetBitmapInfo();
  if (pBits && pInfo) {
    const int nFill = EraseFillOf(pInfo->biBitCount);
    // The rows the header describes bound the fill.
    const ULONGLONG llRows = static_cast<ULONGLONG>(AbsRows(pInfo->biHeight));
    const ULONGLONG llSize = std::min<ULONGLONG>(pInfo->biSizeImage, m_pPageBitmap->GetStride() * llRows);
    const ErasedState now{pBits, llSize, pInfo->biWidth, pInfo->biHeight, pInfo->biBitCount};
    // A writer the feature set does not see (the PDL module's own drawing,
    // the security package) leaves its marks on a surface that keeps them.
    CApiPageRows* pRows = PageRowsOf(m_pPageBitmap);
    const bool bStillWhite = m_bErasedClean && !m_bPageDrawn && now.pBits == m_erased.pBits && now.llSize == m_erased.llSize &&
                             now.lWidth == m_erased.lWidth && now.lHeight == m_erased.lHeight &&
                             now.wBitCount == m_erased.wBitCount && !(pRows && pRows->AnyRowWritten());
    if (nFill >= 0 && !bStillWhite) {
      std::memset(pBits, nFill, static_cast<size_t>(llSize));
      if (pRows) pRows->ClearRowMarks(static_cast<BYTE>(nFill));
    }
    m_erased = now;
    m_bErasedClean = nFill >= 0;
  } else {
    m_bErasedClean = false;
  }
  m_bPageDrawn = false;
}

void CMainFeatureSet::DeletePageBitmapFiles() {
  if (!m_bSaveBitmaps || m_szBitmapFolder[0] == '\0') return;
  char szFile[MAX_PATH];
  for (INT n = 1; n < INT32_MAX; ++n) {
    if (!FormatBitmapFileName(n, szFile, sizeof szFile) || !DeleteFileA(szFile)) break;
  }
}

bool CMainFeatureSet::FormatBitmapFileName(INT nNumber, char* pszName, size_t cchName) {
  if (!pszName || cchName == 0) return false;
  const size_t cchFolder = strnlen(m_szBitmapFolder, sizeof m_szBitmapFolder);
  const int n =
      std::snprintf(pszName, cchName, "%.*spage%03d.bmp", static_cast<int>(cchFolder), m_szBitmapFolder, nNumber);
  if (n < 0 || static_cast<size_t>(n) >= cchName) {
    pszName[0] = '\0';
    return false;
  }
  return true;
}

void CMainFeatureSet::SavePageBitmap(const char* pszName) {
  if (!pszName || !m_pPageBitmap) return;
  const BITMAPINFOHEADER* pInfo = m_pPageBitmap->GetBitmapInfo();
  const BYTE* pBits = static_cast<const BYTE*>(m_pPageBitmap->GetBits());
  if (!pInfo || !pBits) return;
  const DWORD dwColors = pInfo->biClrUsed;
  const RGBQUAD* pColors = dwColors ? m_pPageBitmap->GetColorTable() : nullptr;
  if (dwColors > kColorTableEntries || (dwColors && !pColors)) return;
  const ULONGLONG llImage = static_cast<ULONGLONG>(m_pPageBitmap->GetStride()) * AbsRows(pInfo->biHeight);
  const ULONGLONG llDataOffset = kBitmapHeadersSize + 4ull * dwColors;
  const ULONGLONG llFileSize = llImage + llDataOffset;
  // The pixel memory holds the header's image size; the file's sizes are
  // 32-bit fields.
  if (llImage > pInfo->biSizeImage || llFileSize > 0xFFFFFFFFull) return;

  HANDLE hFile = CreateFileA(pszName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    DebugPrint("CPdlPre2E::SaveBitmap(): Could not open the file - error #%d\n", static_cast<int>(GetLastError()));
    return;
  }
  // Truncate, then size the file and write the headers from its start.
  MoveTo(hFile, 0);
  SetEndOfFile(hFile);
  MoveTo(hFile, llFileSize);
  SetEndOfFile(hFile);
  MoveTo(hFile, 0);

  PageBitmapFileHeader fh{};
  fh.wType = kBitmapFileType;
  fh.dwFileSize = static_cast<DWORD>(llFileSize);
  fh.dwDataOffset = static_cast<DWORD>(llDataOffset);
  BITMAPINFOHEADER ih = *pInfo;
  ih.biSize = sizeof(BITMAPINFOHEADER);
  ih.biSizeImage = static_cast<DWORD>(llImage);
  if (!WriteAll(hFile, &fh, sizeof fh) || !WriteAll(hFile, &ih, sizeof ih) ||
      (dwColors && !WriteAll(hFile, pColors, dwColors * static_cast<DWORD>(sizeof(RGBQUAD))))) {
    DebugPrint("CPdlPre2E::SaveBitmap(): Error #%d writing file\n", static_cast<int>(GetLastError()));
    CloseHandle(hFile);
    return;
  }
  if (!MoveTo(hFile, llDataOffset) || !WriteAll(hFile, pBits, static_cast<DWORD>(llImage)))
    DebugPrint("CPdlPre2E::SaveBitmap(): Error #%d saving file\n", static_cast<int>(GetLastError()));
  CloseHandle(hFile);
}

size_t CMainFeatureSet::BandsToHold() {
  const BITMAPINFOHEADER* pInfo = m_pPageBitmap ? m_pPageBitmap->GetBitmapInfo() : nullptr;
  const unsigned nThreads = CWorkerPool::Threads();
  if (!pInfo || nThreads < 2) return 0;
  // The bands of a hand-over stay within 8 MB (at least two, at most two a
  // thread; all but the last are copies): with the module's rows in
  // flight, a colour Letter page at 600 dpi stays within 64 MB.
  constexpr ULONGLONG kHeldBytes = ULONGLONG{8} << 20;
  const ULONGLONG llBand = std::max<ULONGLONG>(1, ULONGLONG{m_pPageBitmap->GetStride()} * AbsRows(pInfo->biHeight));
  return static_cast<size_t>(std::clamp<ULONGLONG>(kHeldBytes / llBand, 2, 2ull * nThreads));
}

void CMainFeatureSet::FreeBandCopies() {
  for (CApiObjBitmap* p : m_bandCopies) delete p;
  m_bandCopies.clear();
  for (CApiObjBitmap* p : m_greyStrips) delete p;
  m_greyStrips.clear();
  m_greyStrips.shrink_to_fit();
}

CApiObjBitmap* CMainFeatureSet::CopyOfBand(CApiObjBitmap* pSpare) {
  const BITMAPINFOHEADER* pInfo = m_pPageBitmap ? m_pPageBitmap->GetBitmapInfo() : nullptr;
  const BYTE* pBits = static_cast<const BYTE*>(BitsToRead(m_pPageBitmap));
  if (!pInfo || !pBits || !m_pPrintJob) {
    delete pSpare;
    return nullptr;
  }
  const ULONGLONG llSize = ULONGLONG{m_pPageBitmap->GetStride()} * AbsRows(pInfo->biHeight);
  // A copy made for an earlier band of the same form is filled again.
  CApiObjBitmap* pCopy = pSpare;
  const BITMAPINFOHEADER* pSpareInfo = pSpare ? pSpare->GetBitmapInfo() : nullptr;
  if (!pSpareInfo || pSpareInfo->biWidth != pInfo->biWidth || pSpareInfo->biHeight != pInfo->biHeight ||
      pSpareInfo->biBitCount != pInfo->biBitCount || !pSpare->GetBits()) {
    delete pSpare;
    pCopy = m_pPrintJob->CreateBitmapObject(0);
    if (!pCopy) return nullptr;
    // The same rows in the same order and form: the module reads the copy
    // as it would have read the band.
    pCopy->ResetFormat(pInfo->biWidth, pInfo->biHeight, pInfo->biBitCount, 1);
    pCopy->CreateDIB(nullptr);
  }
  const BITMAPINFOHEADER* pCopyInfo = pCopy->GetBitmapInfo();
  BYTE* pCopyBits = static_cast<BYTE*>(pCopy->GetBits());
  if (!pCopyInfo || !pCopyBits || pCopy->GetStride() != m_pPageBitmap->GetStride() ||
      pCopyInfo->biSizeImage < llSize || pInfo->biSizeImage < llSize) {
    delete pCopy;
    return nullptr;
  }
  std::memcpy(pCopyBits, pBits, static_cast<size_t>(llSize));
  return pCopy;
}

