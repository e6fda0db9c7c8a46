// The PCL XL module's control-set collection.
#include "pdl/pclxl/pclxl_control_set.h"

DWORD CMainControlSet::PdlOptionWord(const PRINTER_SETUP& /*setup*/) const { return 3; }
