// The ports of this computer, shared by the port tests of the printer-data
// object.
#pragma once

#include <memory>

#include "platform/types.h"

namespace zv::printerdata {

// The ports (PORT_INFO_2W entries, level 2) and their number, or null when
// there are none or they cannot be had.
std::unique_ptr<BYTE[]> EnumerateLocalPorts(DWORD* pnPorts);

}  // namespace zv::printerdata
