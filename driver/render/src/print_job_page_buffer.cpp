// CPrintJob: the page buffer of banded pages, the front of the BitBlt event,
// the bitmap lookup of the replay and the CAD-application test.
#include <new>

#include "app_title.h"
#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "render/print_job.h"

namespace {

constexpr DWORD kRopPatCopy = 0xF0;
constexpr DWORD kRopDest = 0xAA;
constexpr DWORD kRopDestAndPattern = 0xA00000;
constexpr DWORD kRopDestOrPattern = 0xFA0000;
constexpr DWORD kSetupRasterMode = 0x1;

DWORD RopIndex(DWORD dwRop) { return (dwRop >> 16) & 0xFF; }

}  // namespace

DWORD CPrintJob::StartPageBuffer() {
  if (m_pPageBuffer)
    ResetPageBuffer();
  else
    m_pPageBuffer.reset(new (std::nothrow) CPageBuffer());
  if (m_pPageBuffer) m_dwFlags |= kJobFlagPageBuffering;
  return m_dwFlags;
}

void CPrintJob::ReplayPageBuffer(LONG lTop, LONG lBottom, LONG lShift, DWORD dwKindMask) {
  if (m_pPageBuffer) m_pPageBuffer->Replay(this, lTop, lBottom, lShift, dwKindMask);
}

void CPrintJob::ResetPageBuffer() {
  if (m_pPageBuffer) m_pPageBuffer->Reset();
}

void CPrintJob::NotifyBitBltRop(BitBltEvent* pEvent) {
  if (!pEvent) return;
  // The operations are rewritten for the feature sets only: a buffered
  // event keeps its own for the next band.
  const DWORD dwForeRop = pEvent->dwForeRop;
  const DWORD dwBackRop = pEvent->dwBackRop;
  DispatchBitBlt(pEvent);
  pEvent->dwForeRop = dwForeRop;
  pEvent->dwBackRop = dwBackRop;
}

void CPrintJob::DispatchBitBlt(BitBltEvent* pEvent) {
  CApiObjBrush* pBrush = pEvent->pBrush;
  const DWORD dwFore = RopIndex(pEvent->dwForeRop);
  const DWORD dwBack = RopIndex(pEvent->dwBackRop);
  if (pEvent->pMask || !pBrush || dwFore == dwBack) {
    NotifyFeatureSets(kFsEventBitBlt, pEvent);
    return;
  }
  if (!pBrush->IsHatched() && !pBrush->IsHatchPattern()) {
    const DWORD dwRop = (pEvent->dwForeRop & 0xF00000) | (pEvent->dwBackRop & 0x0F0000);
    pEvent->dwForeRop = dwRop;
    pEvent->dwBackRop = dwRop;
    NotifyFeatureSets(kFsEventBitBlt, pEvent);
    return;
  }
  if (dwFore != kRopPatCopy || dwBack != kRopDest) {
    NotifyFeatureSets(kFsEventBitBlt, pEvent);
    return;
  }
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const BYTE bPdl = pSetup ? pSetup->bPdlId : 0;
  const bool bRaster = pSetup && (pSetup->dwRasterFlags & kSetupRasterMode);
  if (!bRaster && bPdl != 0 && bPdl != 1 && bPdl != 2 && bPdl != 13) {
    NotifyFeatureSets(kFsEventBitBlt, pEvent);
    return;
  }
  if (pBrush->IsHatched()) pBrush->CreateDIBHatchBrush(8, 8, false, 1, 1);  // one bit a pixel, two colours
  auto* pTable = static_cast<DWORD*>(pBrush->GetPatternColorTable());
  const DWORD dwSaved0 = pTable ? pTable[0] : 0;
  const DWORD dwSaved1 = pTable ? pTable[1] : 0;
  if (pTable) {
    pTable[0] = 0;
    pTable[1] = 0xFFFFFF;
  }
  pEvent->dwForeRop = pEvent->dwBackRop = kRopDestAndPattern;
  NotifyFeatureSets(kFsEventBitBlt, pEvent);
  if (pTable) {
    pTable[0] = dwSaved0;
    pTable[1] = 0;
  }
  pEvent->dwForeRop = pEvent->dwBackRop = kRopDestOrPattern;
  NotifyFeatureSets(kFsEventBitBlt, pEvent);
  if (pTable) {
    pTable[0] = dwSaved0;
    pTable[1] = dwSaved1;
  }
}

bool CPrintJob::IsCadApplication() {
  if (!m_bCadTested) {
    std::u16string name = ActiveWindowTitle();
    if (name.empty()) name = ProgramPath();
    m_bCad = NamesDrawingApplication(name) ? 1 : 0;
    m_bCadTested = 1;
  }
  return m_bCad != 0;
}

CObjBitmap* CPrintJob::FindBitmap(LONG lId) {
  // CObjBitmap is the one kind of bitmap the job's surfaces are.
  if (lId == kBitmapIdPageSurface) return static_cast<CObjBitmap*>(GetTargetSurface());
  return m_objects.FindBitmapObject(lId);
}
