// The PCL5e module's control-set collection.
#include "pdl/pcl5e/pcl5e_control_set.h"

DWORD CPdl5EControlSet::PdlOptionWord(const PRINTER_SETUP& /*setup*/) const { return 2; }
