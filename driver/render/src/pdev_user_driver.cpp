// The PDEV's link to its user driver and to the user driver's current job.
#include <new>

#include "framework/debug.h"
#include "job_setup.h"
#include "pdev_internal.h"
#include "framework/printer_data_api.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace render_detail {

CUserDriver* CreateUserDriver() {
  try {
    return new CUserDriver();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// DestroyUserDriver lives with the user driver (user_driver.cpp).

CPrintJob* UserDriverStartDoc(CUserDriver* pUserDriver, HANDLE hPrinter, DWORD dwJobId, PRINTER_SETUP* pSetup) {
  return pUserDriver ? pUserDriver->DrvSplStartDoc(hPrinter, dwJobId, pSetup) : nullptr;
}

void UserDriverMergeNewestSetup(CUserDriver* pUserDriver, PRINTER_SETUP* pSetup) {
  if (pUserDriver) SyncDeviceConfiguration(pUserDriver->GetNewestJobSetup(), pSetup);
}

BOOL UserDriverStartPage(CUserDriver* pUserDriver, CPrintJob* pJob) {
  return pUserDriver && pUserDriver->DrvSplStartPage(pJob) ? TRUE : FALSE;
}

BOOL UserDriverEndPage(CUserDriver* pUserDriver, CPrintJob* pJob) {
  return pUserDriver && pUserDriver->DrvSplEndPage(pJob) ? TRUE : FALSE;
}

BOOL UserDriverEndDoc(CUserDriver* pUserDriver, CPrintJob* pJob) {
  return pUserDriver && pUserDriver->DrvSplEndDoc(pJob) ? TRUE : FALSE;
}

BOOL UserDriverWritePrinter(CUserDriver* pUserDriver, CPrintJob* pJob, const BYTE* pData, DWORD cbData,
                            DWORD* pcbWritten) {
  return pUserDriver && pUserDriver->DrvSplWritePrinter(pJob, pData, cbData, pcbWritten) ? TRUE : FALSE;
}

bool UserDriverTakeOverJob(CUserDriver* pUserDriver, CPrintJob* pJob, CUserDriver* pOldUserDriver) {
  return pUserDriver && pUserDriver->TakeOverJob(pJob, pOldUserDriver);
}

bool UserDriverColorAdjustActive(CUserDriver* pUserDriver) {
  // Asked again once the start-of-document record has given the job its
  // document name and DEVMODE (the user driver's own switch was set before).
  return pUserDriver && pUserDriver->IsColorAdjustActive();
}

DWORD UserDriverGetGlyphMode(CUserDriver* pUserDriver, CPrintJob* pJob) {
  return pUserDriver ? pUserDriver->DrvGetGlyphMode(pJob) : 0;
}

bool UserDriverAdjustColor(CUserDriver* pUserDriver, BYTE* pRgb) {
  return pUserDriver && pUserDriver->AdjustColor(pRgb) != 0;
}

CurrentJobInfo GetCurrentJobInfo(CUserDriver* pUserDriver) {
  CurrentJobInfo info;
  CPrintJob* pJob = pUserDriver ? pUserDriver->GetCurrentJob() : nullptr;
  if (!pJob) return info;
  info.bPresent = true;
  info.hPrinter = pJob->GetPrinterHandleRef()->hPrinter;
  info.dwJobId = pJob->GetPrinterHandleRef()->dwJobId;
  CApiPrinterData* pPd = pJob->GetPrinterData();
  if (const PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr) info.dwSetupOptions = pSetup->dwOptionFlags;
  return info;
}

bool AppendBlankPage(CUserDriver* pUserDriver, ULONG ulPage) {
  CPrintJob* pJob = pUserDriver ? pUserDriver->GetCurrentJob() : nullptr;
  if (!pJob) return true;
  try {
    pJob->BlankPages().push_back(static_cast<DWORD>(ulPage));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace render_detail
