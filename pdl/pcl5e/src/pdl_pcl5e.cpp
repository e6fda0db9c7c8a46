/*
 * Ties the monochrome writer to the shared PCL5 emitter and supplies the job and page steps that
 * differ. The emitter owns the writer, while the base class works on the same object by reference.
 * Two-pass manual duplex runs across the page hooks: AfterEndPage closes the first job when the
 * next page list entry belongs to the second pass, and BeforeStartPage opens the second job.
 * m_nPageListIndex carries the place in the list from one page end to the next.
 */
#include "pdl/pcl5e/pdl_pcl5e.h"

#include "framework/drawing_objects_api.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"

namespace {

// Command type of the model's paper-source numbers.
constexpr WORD kPaperSourceCommands = 1;
constexpr WORD kDuplexManual = 1u << 1;
constexpr DWORD kEntryNoLookAhead = 1u << 4;
constexpr DWORD kEntrySecondPass = 1u << 5;

// Manual duplex in the settings, on a model that prints its two passes as
// two jobs.
bool TwoPassManualDuplex(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  // A block shorter than PDMAIN is refused before the cast, so no field is read beyond its end.
  if (!p || p->dwSize < sizeof(PDMAIN)) return false;
  const ModelHeaderWords header(pData->GetModelHeader());
  return (reinterpret_cast<const PDMAIN*>(p)->Duplex.wFlags & kDuplexManual) && header.Has(model_header::kTwoPassManualDuplex);
}

}  // namespace

// The writer is made before the delegated constructor runs, because the base needs a reference to
// it and is built before m_pPrinter. The move leaves the object at its address, so that reference
// stays valid.
CPdlPcl5e::CPdlPcl5e() : CPdlPcl5e(std::make_unique<CPcl5ePrinter>()) {}

CPdlPcl5e::CPdlPcl5e(std::unique_ptr<CPcl5ePrinter> pPrinter)
    : CPdlPcl5(kPdlIdPcl5e, "CPdlPcl5e", *pPrinter), m_pPrinter(std::move(pPrinter)) {}

// Members go before the base, so the writer is already destroyed when the base's destructor runs.
CPdlPcl5e::~CPdlPcl5e() = default;

void CPdlPcl5e::WriteJobHeader() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelHeaderWords header(pData ? pData->GetModelHeader() : nullptr);
  if (!header.Has(model_header::kSelectiveJobHeader)) {
    CPdlPcl5::WriteJobHeader();
    return;
  }
  SendPJLJobHeaderSelective(m_pPrintJob);
  m_pPrinter->ResetPrinter();
  // Whatever the reset left open is finished here, so the trailer does not land inside an
  // unfinished command.
  if (m_pPrinter->InHpglMode()) m_pPrinter->EndHpglCommand();
  else m_pPrinter->FlushTerminator();
  SendQuillcodeJobTrailer(m_pPrintJob);
}

void CPdlPcl5e::WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) {
  if (bRasterMark) m_pPrinter->EndPageWithRasterMark(bComments, nFirst, nSecond, pszPaper);
  else m_pPrinter->EndPage(bComments, nFirst, nSecond, pszPaper);
}

void CPdlPcl5e::ForgetPagePosition(const PDMAIN* pMain) { m_pPrinter->ForgetPagePosition(pMain); }

void CPdlPcl5e::SendManualDuplexPage() {
  if (!m_pPrintJob || !m_bDuplexPagePending) return;
  // Cleared before anything is sent, so one pending request gives one page.
  m_bDuplexPagePending = false;
  CApiObjBitmap* pBitmap = m_pPrintJob->CreateBitmapObject(0);
  const bool bDrawn = DrawManualDuplexInstructionPage(m_pPrintJob, pBitmap);
  SendInstructionPaperBlock();
  // If the page could not be drawn into the bitmap, the other form of the instruction page goes
  // out; the paper block precedes either.
  if (bDrawn) SendInstructionBitmap(pBitmap);
  else SendManualDuplexInstructionPage(m_pPrintJob);
  delete pBitmap;
}

// Translates the DEVMODE paper source into the model's own number. Without a DEVMODE, or unless
// the lookup returns exactly 1, it sends nothing and returns false.
bool CPdlPcl5e::AfterFormatCopies() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
  if (!pDevMode) return false;
  DWORD dwSource = 0;
  char szText[256] = {};
  const INT nFound = pData->GetPdlCommand(static_cast<WORD>(kPdlIdPcl5e), kPaperSourceCommands,
                                          static_cast<WORD>(pDevMode->dmDefaultSource), &dwSource, szText);
  if (nFound != 1) return false;
  m_pPrinter->SetPaperSource(static_cast<BYTE>(dwSource));
  return true;
}

void CPdlPcl5e::BeforeStartPage(INT nPhase, ULONGLONG qwPage) {
  // The page list flags travel in the upper 32 bits of the page value.
  const DWORD dwFlags = static_cast<DWORD>(qwPage >> 32);
  if ((dwFlags & kEntrySecondPass) && TwoPassManualDuplex(m_pPrintJob)) {
    EmitStartDoc(nPhase);
    m_bPreamblePending = true;
  }
}

void CPdlPcl5e::AfterEndPage(INT nPhase) {
  DWORD dwEnded = 0, dwNext = 0;
  // The entry before the index is the page just ended, the one at the index the page to come. The
  // index does not advance when this lookup fails or the ended page forbids looking ahead.
  if (!PageListEntryFlags(m_pPrintJob, m_nPageListIndex - 1, &dwEnded)) return;
  if (dwEnded & kEntryNoLookAhead) return;
  const bool bNext = PageListEntryFlags(m_pPrintJob, m_nPageListIndex, &dwNext);
  ++m_nPageListIndex;
  if (!bNext || !(dwNext & kEntrySecondPass) || !TwoPassManualDuplex(m_pPrintJob)) return;
  // The first pass is a finished job.
  m_pPrinter->ClearFontCache(false);
  // The second pass is a job of its own and cannot count on patterns or state sent in the first.
  m_pPrinter->ClearPatternCache();
  m_pPrinter->ResetAllCaches();
  EmitEndDoc(nPhase);
}
