#include "colour/printer_value.h"

#include <string>

#include "framework/printer_data_api.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zv::uifeat {

bool DeletePrinterValue(CApiPrinterData* pPrinterData, LPCSTR pszValueName) {
  if (!pPrinterData || !pszValueName || !pszValueName[0]) return false;
  const std::u16string name = zv::MultiByteToU16(CP_ACP, pszValueName);
  HANDLE hPrinter = pPrinterData->GetPrinterHandle();
  bool bOwn = false;
  if (!hPrinter) {
    LPCWSTR pszPrinter = pPrinterData->GetPrinterName();
    if (!pszPrinter || !OpenPrinterW(pszPrinter, &hPrinter, nullptr)) return false;
    bOwn = true;
  }
  const DWORD rc = DeletePrinterDataW(hPrinter, name.c_str());
  if (bOwn) ClosePrinter(hPrinter);
  return rc == ERROR_SUCCESS;
}

}  // namespace zv::uifeat
