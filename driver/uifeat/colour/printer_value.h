// Deleting a value of the printer's printer data that a dialog no longer
// keeps (the older colour-list and font-substitution names): through the
// printer's handle, never in the registry directly.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

namespace zv::uifeat {

// Deletes the value through the printer-data object's printer handle, or a
// handle opened on the printer's name when the object holds none. True
// when deleted; false when there is no such value or no handle.
bool DeletePrinterValue(CApiPrinterData* pPrinterData, LPCSTR pszValueName);

}  // namespace zv::uifeat
