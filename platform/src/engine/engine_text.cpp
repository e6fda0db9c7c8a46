// Text on printer DCs.
#include "gdi/gdi_textout.h"
#include "platform/errors.h"

namespace zv::engine {

// Draws nothing: whatever the arguments, it sets the last error to ERROR_NOT_SUPPORTED and returns
// FALSE.
BOOL PrinterTextOut(zv::gdi::DcObject&, const std::shared_ptr<zv::fonts::RealFont>&, int, int, UINT, const RECT*,
                    LPCWSTR, UINT, const INT*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace zv::engine
