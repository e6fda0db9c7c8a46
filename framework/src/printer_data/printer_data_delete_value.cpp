// CPrinterData: deleting one value of the printer's printer data, straight in
// the registry where the caller may, else through the spooler.
#include <string>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

// The printer's key below the spooler's printers key. A backslash in the name
// (a connection "\\server\printer") would reach another key, so it is written
// as the spooler writes such names: with commas.
std::u16string PrinterDataKeyPath(LPCWSTR pszPrinterName) {
  std::u16string name(pszPrinterName ? pszPrinterName : u"");
  for (char16_t& c : name)
    if (c == u'\\') c = u',';
  return std::u16string(zv::spooler::kPrintersKey) + u"\\" + name + u"\\PrinterDriverData";
}

}  // namespace

bool CPrinterData::DeletePrinterRegData(LPCSTR pszValueName) {
  ZV_TRACE_SCOPE("CPrinterData::DeletePrinterRegData");
  if (!pszValueName) return false;
  const std::u16string valueName = zv::MultiByteToU16(CP_ACP, pszValueName);
  const std::u16string keyPath = PrinterDataKeyPath(GetPrinterName());
  DebugPrintW(u"CPrinterData::DeletePrinterRegData wszTemp = %s\n", keyPath.c_str());

  bool bThroughSpooler = false;
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &hKey, nullptr) != ERROR_SUCCESS) {
    DebugPrint("CPrinterData::DeletePrinterRegData RegCreateKeyExW Fail\n");
    if (!IsWinVistaOrLater()) return false;
    bThroughSpooler = true;
  } else {
    DebugPrint("CPrinterData::DeletePrinterRegData RegCreateKeyExW Success\n");
    const LONG rc = RegDeleteValueW(hKey, valueName.c_str());
    DebugPrint("CPrinterData::DeletePrinterRegData RegDeleteValue - dwRet = %d\n", static_cast<int>(rc));
    RegCloseKey(hKey);
    bThroughSpooler = rc == ERROR_ACCESS_DENIED && IsWinVistaOrLater();
  }
  if (!bThroughSpooler) return true;

  // Through the spooler: with the object's handle, and with a handle opened
  // for administration when that one may not delete. A handle opened here is
  // always closed.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  auto deleteWithAdminHandle = [&] {
    HANDLE hAdmin = nullptr;
    if (!OpenPrinterW(GetPrinterName(), &hAdmin, &admin)) return;
    const DWORD rc = DeletePrinterDataW(hAdmin, valueName.c_str());
    DebugPrint("CPrinterData::DeletePrinterRegData DeletePrinterData - dwRet = %d\n", static_cast<int>(rc));
    ClosePrinter(hAdmin);
  };
  if (!HasValidPrinterHandle()) {
    deleteWithAdminHandle();
    return true;
  }
  const DWORD rc = DeletePrinterDataW(m_hPrinter, valueName.c_str());
  DebugPrint("CPrinterData::DeletePrinterRegData DeletePrinterData - dwRet = %d\n", static_cast<int>(rc));
  if (rc == ERROR_ACCESS_DENIED) deleteWithAdminHandle();
  return true;
}
