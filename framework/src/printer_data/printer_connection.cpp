#include "framework/printer_connection.h"

#include <memory>
#include <new>

#include "platform/spooler.h"

namespace zv {

bool PrinterNamesServer(HANDLE hPrinter) {
  if (!hPrinter) return false;
  DWORD cbNeeded = 0;
  GetPrinterW(hPrinter, 4, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(PRINTER_INFO_4W)) return false;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbNeeded]());
  if (!buffer || !GetPrinterW(hPrinter, 4, buffer.get(), cbNeeded, &cbNeeded)) return false;
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.get());
  return pInfo->pServerName && pInfo->pServerName[0] != 0;
}

}  // namespace zv
