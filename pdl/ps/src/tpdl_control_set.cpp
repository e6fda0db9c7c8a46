// The PostScript-compatible module's control-set collection.
#include "pdl/ps/tpdl_control_set.h"

#include "framework/printer_setup.h"

DWORD CPdlTpdlControlSet::PdlOptionWord(const PRINTER_SETUP& setup) const {
  return (setup.wTpdlOptions & (1u << 2)) ? 0x3Fu : 1u;
}
