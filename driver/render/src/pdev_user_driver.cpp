// The PDEV's link to its user driver and to the user driver's current job.
//
// The user driver's page and end-of-document operations, its colour
// adjustment and the newest job's setup record come with the document life
// cycle of the user driver; until then the calls marked "minimal" below
// stand in for them through the interface the user driver has.
#include <memory>
#include <new>

#include "framework/debug.h"
#include "pdev_internal.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"
#include <vector>

namespace render_detail {

CUserDriver* CreateUserDriver() {
  try {
    return new CUserDriver();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// DestroyUserDriver lives with the user driver (user_driver.cpp).

// Face-name tables and device-font files are made by the font services; a
// PDEV holds none before they exist.
void DestroyFaceNames(CFaceNameTable* pTable) {
  if (pTable) DebugPrint("CPrinter: a face-name table without its owner\n");
}
void DestroyDevFonts(CDevFonts* pDevFonts) {
  if (pDevFonts) DebugPrint("CPrinter: a device-font file without its owner\n");
}

CPrintJob* UserDriverStartDoc(CUserDriver* pUserDriver, HANDLE hPrinter, DWORD dwJobId, PRINTER_SETUP* pSetup) {
  if (!pUserDriver) return nullptr;
  if (CPrintJob* pJob = pUserDriver->DrvSplStartDoc(hPrinter, dwJobId, pSetup)) return pJob;
  // Minimal: until the user driver starts documents itself, the job is made
  // here from the printer's driver information and registered with it.
  DWORD cbNeeded = 0;
  GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
  if (!cbNeeded) return nullptr;
  std::vector<BYTE> driver(cbNeeded);
  if (!GetPrinterDriverW(hPrinter, nullptr, 2, driver.data(), cbNeeded, &cbNeeded)) return nullptr;
  const auto* pInfo2 = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
  auto info = std::make_unique<PrintJobCreateInfo>();
  *info = PrintJobCreateInfo{};
  info->hPrinter = hPrinter;
  info->dwJobId = dwJobId;
  auto copy = [](WCHAR* pDest, LPCWSTR pSrc) { zv::StrCopy(pDest, 260, pSrc ? std::u16string_view(pSrc) : u""); };
  copy(info->szDriverName, pInfo2->pName);
  copy(info->szDriverPath, pInfo2->pDriverPath);
  copy(info->szDataFile, pInfo2->pDataFile);
  copy(info->szConfigFile, pInfo2->pConfigFile);
  try {
    auto pJob = std::make_unique<CPrintJob>(info.get(), 2, nullptr);
    if (!pUserDriver->RegisterJob(pJob.get())) return nullptr;
    return pJob.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void UserDriverMergeNewestSetup(CUserDriver* /*pUserDriver*/, PRINTER_SETUP* /*pSetup*/) {
  // Minimal: the newest job's setup record is not available yet, so the
  // PDEV keeps the setup record it read at enable time.
}

BOOL UserDriverStartPage(CUserDriver* pUserDriver, CPrintJob* pJob) {
  // Minimal: the page life cycle of the job is not built yet.
  return pUserDriver && pUserDriver->IsOwnJob(pJob) ? TRUE : FALSE;
}

BOOL UserDriverEndPage(CUserDriver* pUserDriver, CPrintJob* pJob) {
  // Minimal: as UserDriverStartPage.
  return pUserDriver && pUserDriver->IsOwnJob(pJob) ? TRUE : FALSE;
}

BOOL UserDriverEndDoc(CUserDriver* pUserDriver, CPrintJob* pJob) {
  // Minimal: the document ends with its job, which the user driver frees.
  if (!pUserDriver || !pUserDriver->IsOwnJob(pJob)) return FALSE;
  pUserDriver->DiscardJob(pJob);
  return TRUE;
}

BOOL UserDriverWritePrinter(CUserDriver* pUserDriver, CPrintJob* pJob, const BYTE* pData, DWORD cbData,
                            DWORD* pcbWritten) {
  return pUserDriver && pUserDriver->DrvSplWritePrinter(pJob, pData, cbData, pcbWritten) ? TRUE : FALSE;
}

bool UserDriverTakeOverJob(CUserDriver* pUserDriver, CPrintJob* pJob, CUserDriver* pOldUserDriver) {
  return pUserDriver && pUserDriver->TakeOverJob(pJob, pOldUserDriver);
}

bool UserDriverColorAdjustActive(CUserDriver* /*pUserDriver*/) {
  // Minimal: colour adjustment at print time is not available yet.
  return false;
}

CurrentJobInfo GetCurrentJobInfo(CUserDriver* pUserDriver) {
  CurrentJobInfo info;
  // Minimal: the job's printer data and spooler binding are not reachable
  // yet; only whether there is a current job is known.
  info.bPresent = pUserDriver && pUserDriver->GetCurrentJob();
  return info;
}

bool AppendBlankPage(CUserDriver* /*pUserDriver*/, ULONG /*ulPage*/) {
  // Minimal: the job's blank-page list is not available yet; nothing is
  // reported, which GetCurrentJobInfo's empty setup options never ask for.
  return true;
}

}  // namespace render_detail
