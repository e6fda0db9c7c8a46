#include "ui/entry_points.h"

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/entry_support.h"
#include "ui/process_state.h"

namespace zv::ui {

LONG DocumentPropertySheets(PPROPSHEETUI_INFO /*pPSUIInfo*/, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvDocumentPropertySheets()");
  State().nDocumentSheet = 1;
  LogNotSupported("DrvDocumentPropertySheets");
  return ERR_CPSUI_GETLASTERROR;
}

LONG DevicePropertySheets(PPROPSHEETUI_INFO /*pPSUIInfo*/, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvDevicePropertySheets()");
  State().nDocumentSheet = 0;
  LogNotSupported("DrvDevicePropertySheets");
  return ERR_CPSUI_GETLASTERROR;
}

}  // namespace zv::ui
