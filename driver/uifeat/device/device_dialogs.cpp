// The Device tab's output-bin reassignment dialog.
#include "uifeat/control_set_device.h"

// Not part of this library yet: answers as cancelled.
bool CControlSetDevice::RunBinReassignDialog() { return false; }
