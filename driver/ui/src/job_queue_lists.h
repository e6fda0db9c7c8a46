// The queue-empty reset of the per-user job lists the job-time dialogs and
// the start of a document append to.
#pragma once

#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// The printer's queue holds no job (level-2 printer information); false
// when that cannot be read.
bool IsJobQueueEmpty(CPrinterData* pData);

// With no job in the queue the list value and its length value are deleted,
// so that the list holds only what was given since.
void DeleteListWhenQueueEmpty(CPrinterData* pData, LPCSTR pszList, LPCSTR pszLength);

}  // namespace zv::ui
