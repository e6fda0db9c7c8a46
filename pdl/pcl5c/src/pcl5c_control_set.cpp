// The PCL5c module's control-set collection.
#include "pdl/pcl5c/pcl5c_control_set.h"

DWORD CPdl5CControlSet::PdlOptionWord(const PRINTER_SETUP& /*setup*/) const { return 2; }
