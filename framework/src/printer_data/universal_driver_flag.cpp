// The universal-driver flag of a job's printer data, from the driver's name.
#include <cstring>

#include "framework/printer_data_api.h"
#include "framework/universal_driver.h"

void TakeUniversalDriverFlagFromName(CApiPrinterData* pData) {
  if (!pData) return;
  // The driver name is at most 260 characters: 1024 bytes hold it in any
  // multibyte code page.
  char szDriver[1024] = {};
  pData->CopyStringToMultiByte(szDriver, pData->GetDriverName(), false);
  pData->SetUniversalDriverFlag(0);
  if (std::strstr(szDriver, "Universal")) pData->SetUniversalDriverFlag(1);
}
