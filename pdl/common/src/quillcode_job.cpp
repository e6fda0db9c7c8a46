// The settings view of the finishing and paper command writers.
#include "quillcode_job.h"

#include <cstddef>

namespace quillcode {
namespace {

// Stand-ins for records a job may lack: all fields zero.
const PDMAIN kNoMain{};
const PRINTER_SETUP kNoSetup{};
const DEVMODEW kNoDevMode{};

}  // namespace

// Members are initialised in declaration order, so settings must stay declared ahead of the
// pointers and the words reference that are taken out of it.
JobView::JobView(CApiPrintJob* job)
    : pJob(job),
      settings(job),
      pData(settings.pData),
      pMain(settings.pMain ? settings.pMain : &kNoMain),
      pSetup(settings.pSetup ? settings.pSetup : &kNoSetup),
      pDevMode(&kNoDevMode),
      words(settings.header) {
  // Without printer data the view keeps the zeroed DEVMODE and a null pHeader, and the accessors
  // fall back on those.
  if (!pData) return;
  if (const DEVMODEW* p = pData->GetDevModeW()) pDevMode = p;
  pHeader = pData->GetModelHeader();
}

bool JobView::Collated() const {
  if (SetupBit(kDriverCollationBit)) return MainFlag(7);
  return DevModeCollate();
}

const ModelDataRecord* JobView::OutputPaperRecord() const {
  if (!pData) return nullptr;
  const WORD wIndex = pMain->Paper.wDestPaperSizeIdx;
  const INT nCount = pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  // Valid indexes run from 0 to nCount - 1, so with 3 records an index of 3 yields null.
  if (nCount <= 0 || wIndex >= nCount) return nullptr;
  return pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex);
}

bool JobView::ApplicationPaper() const {
  // The two percentages are 12-bit fields at bits 7-18 and 19-30; 100 in both makes the word
  // 52441600.
  const DWORD w = pMain->dwPrintSize;
  return (w >> 31) || (((w >> 7) & 0xFFFu) == 100 && ((w >> 19) & 0xFFFu) == 100);
}

WORD JobView::JobPaperCode() const {
  if (ApplicationPaper()) return static_cast<WORD>(pDevMode->dmPaperSize);
  if (const ModelDataRecord* p = OutputPaperRecord()) return ReadMDField<WORD>(p, 16);
  return kPaperCustom;
}

bool JobView::Landscape() const {
  if (!pData) return false;
  const DWORD* pState = pJob->GetPageState();
  // The orientation is bits 4-7 of the first state word, so 0x25 gives 2; without a page state it
  // is 0.
  const INT nOrientation = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 0;
  return pData->GetEffectiveOrientation(nOrientation) == 2;
}

DWORD JobView::BookletSheets() const {
  const DWORD* pState = pJob ? pJob->GetPageState() : nullptr;
  return pState ? (pState[1] & 0xFFFFu) : 0;
}

}  // namespace quillcode
