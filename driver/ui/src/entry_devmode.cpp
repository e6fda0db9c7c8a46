#include "ui/entry_points.h"

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/entry_support.h"
#include "ui/process_state.h"

namespace zv::ui {

BOOL ConvertDevMode(LPWSTR /*pPrinterName*/, DEVMODEW* /*pdmIn*/, DEVMODEW* /*pdmOut*/, LONG* /*pcbNeeded*/,
                    DWORD fMode) {
  ZV_TRACE_SCOPE("DrvConvertDevMode()", ": fMode = %u", static_cast<unsigned>(fMode));
  LogNotSupported("DrvConvertDevMode");
  return FALSE;
}

BOOL QueryPrintEx(PDEVQUERYPRINT_INFO /*pDQPInfo*/) {
  ZV_TRACE_SCOPE("DevQueryPrintEx()");
  LogNotSupported("DevQueryPrintEx");
  return FALSE;
}

}  // namespace zv::ui
