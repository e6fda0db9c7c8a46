// CPrintJob: the operations whose behaviour is not built yet (feature sets,
// modules, drawing objects, output file, preview). Each one
// logs that it was asked and answers false, null or 0.
#include "framework/debug.h"
#include "render/print_job.h"

#define ZV_PENDING() DebugPrint("CPrintJob::%s() - not available yet\n", __func__)

DWORD CPrintJob::StartPreviewPing() { ZV_PENDING(); return 0; }
void CPrintJob::StopPreviewPing() { ZV_PENDING(); }
HANDLE CPrintJob::GetPreviewPipe() { ZV_PENDING(); return nullptr; }
