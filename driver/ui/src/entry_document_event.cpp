#include "ui/entry_points.h"

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/entry_support.h"
#include "ui/process_state.h"

namespace zv::ui {

INT DocumentEvent(HANDLE /*hPrinter*/, HDC /*hdc*/, INT iEsc, ULONG /*cbIn*/, void* /*pvIn*/, ULONG /*cbOut*/,
                  void* /*pvOut*/) {
  ZV_TRACE_SCOPE("DrvDocumentEvent()", ": iEsc = %d", iEsc);
  LogNotSupported("DrvDocumentEvent");
  return DOCUMENTEVENT_UNSUPPORTED;
}

}  // namespace zv::ui
