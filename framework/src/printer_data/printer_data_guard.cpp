// CPrinterData: the exception guard of the object's entry operations.
//
// The object is called across library boundaries (spooler user-interface
// and graphics entries, the print job, the modules), so an exception must
// never leave one of these operations. Each runs its body behind a
// catch-everything guard: the exception is dropped without being looked at,
// one fixed line goes to the debug output and the operation answers its
// failure result. Whatever the body changed before it threw stays changed.
#include "framework/debug.h"
#include "framework/printer_data.h"

#include <memory>

bool CPrinterData::InitIdentityGuarded() {
  try {
    return InitIdentity();
  } catch (...) {
    DebugPrint(" *** CPrinterData() Caught any exception! \n");
    return false;
  }
}

bool CPrinterData::Setup(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission,
                         void* pOwner, bool bLast) {
  try {
    return SetupBody(hPrinter, pszPrinterName, nPlatform, bAccess, bPermission, pOwner, bLast);
  } catch (...) {
    DebugPrint(" *** JtSetup() Caught any exception!\n");
    return false;
  }
}

bool CPrinterData::JtSetup(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission,
                           void* pOwner, bool bLast) {
  try {
    return JtSetupBody(hPrinter, pszPrinterName, nPlatform, bAccess, bPermission, pOwner, bLast);
  } catch (...) {
    DebugPrint(" *** JtSetup() Caught any exception! \n");
    return false;
  }
}

CDeviceFonts* CPrinterData::GetDeviceFonts() {
  try {
    if (!m_pDeviceFonts) m_pDeviceFonts = std::make_unique<CDeviceFonts>(this);
    return m_pDeviceFonts.get();
  } catch (...) {
    DebugPrint(" *** GetDeviceFonts() Caught any exception! \n");
    return nullptr;
  }
}
