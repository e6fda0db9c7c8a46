#include "ui/entry_points.h"

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/entry_support.h"
#include "ui/process_state.h"

namespace zv::ui {

DWORD DeviceCapabilities(HANDLE /*hPrinter*/, LPWSTR /*pDeviceName*/, WORD iDevCap, void* /*pvOutput*/,
                         DEVMODEW* /*pDevMode*/) {
  ZV_TRACE_SCOPE("DrvDeviceCapabilities()", ": iDevCap = %u", static_cast<unsigned>(iDevCap));
  LogNotSupported("DrvDeviceCapabilities");
  return GDI_ERROR;
}

}  // namespace zv::ui
