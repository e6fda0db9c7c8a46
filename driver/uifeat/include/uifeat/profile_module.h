// The profile module (VQPF84RE) as the pages load it: its file name, which
// the module manager gives for the pattern "VQPF60_%s.dll", and the module
// loaded from the driver folder.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

namespace zv::uifeat {

// The module's file name: the module manager's name for the pattern when
// it resolves names, else the pattern as it stands.
LPCSTR ProfileModuleName(CApiPrinterData* pPrinterData);

// The module of that name loaded from the printer's driver folder (the
// caller frees it); null, with a debug line naming the path, when it
// cannot be loaded.
HMODULE LoadProfileModule(CApiPrinterData* pPrinterData);

}  // namespace zv::uifeat
