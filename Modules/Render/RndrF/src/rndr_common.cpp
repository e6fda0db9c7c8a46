// The render object's record number, job, settings, clip-rectangle list and
// work bitmap.
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/job_faults.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "rndrf/rndr.h"

// Holds what the renderer keeps between drawing calls: the job, the pattern scale, a list of clip
// rectangles and a temporary work bitmap. For a path region, BuildClipRects turns the spans into
// rectangles that GetClipRects later hands out; other regions are read directly. GetRenderBitmap
// and ReleaseRenderBitmap form a pair linked by m_bRenderBitmap and m_pReplacedBitmap, so pairs
// cannot be nested.
CRndrCommon::~CRndrCommon() = default;

// The stop condition holds a bare pointer to the job's fault interface, so that must stay valid
// until another job is set.
CApiRender* CRndrCommon::SetPrintJob(CApiPrintJob* pJob) {
  m_pJob = pJob;
  // A job whose output is lost or cancelled stops the halftone's parts.
  if (CApiJobFaults* pFaults = JobFaultsOf(pJob))
    m_workers.StopWhen([pFaults] { return pFaults->JobFault(); });
  else
    m_workers.StopWhen({});
  return this;
}

CApiRender* CRndrCommon::SetRenderIndex(INT nIndex) {
  m_nRenderIndex = nIndex;
  return this;
}

bool CRndrCommon::FreeClipRects() {
  m_clipRects.reset();
  m_dwClipCount = 0;
  return true;
}

// True does not promise a list, as a region that is no path or has no spans also gives it;
// m_dwClipCount tells.
bool CRndrCommon::BuildClipRects(CApiObjRegion* pClip, void* /*pIgnored*/) {
  FreeClipRects();
  if (!pClip) return false;
  if (!pClip->IsPath()) return true;
  RECT bounds{};
  if (!pClip->GetBounds(&bounds) || bounds.bottom <= bounds.top) return true;
  // First walk: count the spans; second walk: fill the array.
  ULONGLONG count = 0;
  for (LONG y = bounds.top; y < bounds.bottom; ++y)
    for (SpanEntry* s = pClip->GetSpans(y); s; s = s->next)
      if (s->length > 0) ++count;
  if (count == 0 || count > 0xFFFFFFF) return true;
  m_clipRects.reset(new (std::nothrow) ClipRect[count]);
  if (!m_clipRects) return true;
  DWORD n = 0;
  // The spans are fetched afresh, so both loops also stop at count, the size of the array.
  for (LONG y = bounds.top; y < bounds.bottom && n < count; ++y)
    for (SpanEntry* s = pClip->GetSpans(y); s && n < count; s = s->next)
      if (s->length > 0) {
        // Added in 64 bits and capped at the largest LONG. A span at x = 10 of length 5 in row 3
        // becomes {10, 3, 15, 4}.
        const LONGLONG right = static_cast<LONGLONG>(s->x) + s->length;
        m_clipRects[n++] = ClipRect{s->x, y, right > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(right), y + 1};
      }
  m_dwClipCount = n;
  return true;
}

// The rectangles stay owned by this object or the region. For a path they come from the last
// BuildClipRects, whatever region that was given. 0xFFFFFFFF is no count but marks a rectangle
// region without its rectangle.
DWORD CRndrCommon::GetClipRects(CApiObjRegion* pClip, ClipRect** ppRects) {
  if (!pClip || !ppRects) return 0;
  if (pClip->IsPath()) {
    *ppRects = m_clipRects.get();
    return m_clipRects ? m_dwClipCount : 0;
  }
  static_assert(sizeof(RECT) == sizeof(ClipRect));
  if (pClip->IsRectangle()) {
    RECT* pRect = pClip->GetRectangle();
    if (!pRect) return 0xFFFFFFFF;
    *ppRects = reinterpret_cast<ClipRect*>(pRect);
    return 1;
  }
  RGNDATA* pData = pClip->GetRegionData();
  if (!pData || pData->rdh.iType != RDH_RECTANGLES) return 0;
  *ppRects = reinterpret_cast<ClipRect*>(pData->Buffer);
  return pData->rdh.nCount;
}

CApiObjBitmap* CRndrCommon::GetRenderBitmap(CApiObjBitmap* pBitmap, INT nWidth, INT nHeight) {
  ZV_TRACE_SCOPE("CRndrCommon::GetRenderBitmap");
  if (!pBitmap) return nullptr;
  const BITMAPINFOHEADER* pHeader = pBitmap->GetBitmapInfo();
  if (!pHeader) return nullptr;
  m_bRenderBitmap = nWidth >= pHeader->biWidth || nHeight >= pHeader->biHeight || !pBitmap->GetBits();
  if (!m_bRenderBitmap) return nullptr;
  // Rounded up to a multiple of 32, so 801 becomes 832.
  const LONGLONG width = (static_cast<LONGLONG>(nWidth) + 31) & ~LONGLONG(31);
  if (!m_pJob || nWidth < 1 || nHeight < 1 || width > 0x7FFFFFFF) {
    m_bRenderBitmap = false;
    return nullptr;
  }
  CApiObjBitmap* pWork = m_pJob->CreateBitmapObject(0);
  if (!pWork) {
    m_bRenderBitmap = false;
    return nullptr;
  }
  pWork->CopyFormat(pBitmap);
  pWork->ResetFormat(static_cast<LONG>(width), nHeight, 1, 1);
  if (!pWork->GetBits()) pWork->CreateDIB(nullptr);
  m_pReplacedBitmap = pBitmap;
  return pWork;
}

// Expects the work bitmap from GetRenderBitmap and deletes it; without a swap it deletes nothing
// and returns null.
CApiObjBitmap* CRndrCommon::ReleaseRenderBitmap(CApiObjBitmap* pBitmap) {
  if (!m_bRenderBitmap) return nullptr;
  delete pBitmap;
  return m_pReplacedBitmap;
}

// Bits 11 to 13 select the scale: 0x1000 gives 2, 0x1800 gives 1.
WORD PatternScaleOfSetting(WORD wGraphicsFlags) {
  switch ((wGraphicsFlags >> 11) & 7) {
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return 4;
  }
}

void CRndrF::DevModeChanged() {
  if (!m_pJob) return;
  CApiPrinterData* pData = m_pJob->GetPrinterData();
  const PrivateBlockHeader* pMain = pData ? pData->GetMainPrivateData() : nullptr;
  if (!pMain) return;
  // A block too short to reach this field leaves the earlier scale in force.
  if (pMain->dwSize < offsetof(PDMAIN, Graphics) + sizeof(WORD)) return;
  m_wPatternScale = PatternScaleOfSetting(reinterpret_cast<const PDMAIN*>(pMain)->Graphics.wFlags);
}
