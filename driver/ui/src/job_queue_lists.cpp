/*
 * Reads the printer's level-2 information to learn whether jobs wait and, only when none do,
 * deletes two values from the user's registry data.
 */
#include "job_queue_lists.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/printer_data.h"
#include "platform/spooler.h"

namespace zv::ui {

bool IsJobQueueEmpty(CPrinterData* pData) {
  if (!pData) return false;
  DWORD cbNeeded = 0;
  pData->GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  // A sizing call that fills in nothing leaves 0 and ends here, so an unreadable queue counts as
  // not empty.
  if (cbNeeded < sizeof(PRINTER_INFO_2W)) return false;
  std::unique_ptr<BYTE[]> pInfo(new (std::nothrow) BYTE[cbNeeded]());
  if (!pInfo || !pData->GetPrinterInfo(2, pInfo.get(), cbNeeded, &cbNeeded)) return false;
  PRINTER_INFO_2W info;
  std::memcpy(&info, pInfo.get(), sizeof(info));
  return info.cJobs == 0;
}

void DeleteListWhenQueueEmpty(CPrinterData* pData, LPCSTR pszList, LPCSTR pszLength) {
  if (!IsJobQueueEmpty(pData)) return;
  pData->DeleteUserReg(pszList);
  pData->DeleteUserReg(pszLength);
}

}  // namespace zv::ui
