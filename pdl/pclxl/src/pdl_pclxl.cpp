// The PCL XL emitter: its life cycle, the job's setup calls and the font
// budget of its writer.
#include "pdl/pclxl/pdl_pclxl.h"

#include "framework/job_faults.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

namespace {

// Bit 2 of the setup's first flags word: the option that lowers the factor
// of mid-sized memories.
constexpr DWORD kSetupMemoryOption = 1u << 2;

struct BudgetRow {
  DWORD dwMaxMegabytes;
  DWORD dwFactorWithOption;
  DWORD dwFactor;
};
constexpr BudgetRow kBudgetRows[] = {
    {4, 180, 180}, {8, 200, 200}, {16, 100, 150}, {20, 100, 160}, {32, 100, 170}, {64, 100, 180},
};
constexpr BudgetRow kBudgetAbove64 = {0xFFFFFFFFu, 200, 190};

}  // namespace

DWORD PclXlFontBudget(const PRINTER_SETUP* pSetup) {
  if (!pSetup) return CBasePrinter::kMemoryBudget;
  const DWORD m = pSetup->dwInstalledMemory;
  const bool bOption = (pSetup->dwOptionFlags & kSetupMemoryOption) != 0;
  const BudgetRow* pRow = &kBudgetAbove64;
  for (const BudgetRow& row : kBudgetRows) {
    if (m <= row.dwMaxMegabytes) {
      pRow = &row;
      break;
    }
  }
  const ULONGLONG budget = static_cast<ULONGLONG>(m) * (bOption ? pRow->dwFactorWithOption : pRow->dwFactor) * 512u;
  // A setup claiming more memory than 32 bits of bytes can hold keeps the
  // largest budget rather than a wrapped small one.
  return budget > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(budget);
}

CPdlPclXL::CPdlPclXL()
    : m_pWriter(std::make_unique<CPclXLPrinter>()),
      m_pClipPathCache(std::make_unique_for_overwrite<ClipPathCacheEntry[]>(kClipCacheEntries)) {
  m_dwPdlId = kPdlIdPclXl;
}

CPdlPclXL::~CPdlPclXL() = default;

void CPdlPclXL::AttachWriter() {
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  m_pWriter->Attach(m_pJob, PclXlFontBudget(pData ? pData->GetPrinterSetup() : nullptr));
}

void CPdlPclXL::SetPrintJob(CApiPrintJob* pJob) {
  m_pJob = pJob;
  m_pPrintJob = pJob;
  AttachWriter();
  // A job whose output is lost or cancelled stops the blocks built on the
  // workers.
  if (CApiJobFaults* pFaults = JobFaultsOf(pJob))
    m_workers.StopWhen([pFaults] { return pFaults->JobFault(); });
  else
    m_workers.StopWhen({});
  if (pJob) {
    m_pRender = pJob->GetRenderObject();
    m_pRenderObject = m_pRender;
  }
}

void CPdlPclXL::DevModeChanged() {
  if (!m_pJob) return;
  m_pRender = m_pJob->GetRenderObject();
  m_pRenderObject = m_pRender;
}

INT CPdlPclXL::EmitDownloadTpdlFont(INT, LPVOID) { return 0; }
