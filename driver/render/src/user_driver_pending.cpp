// CUserDriver: the document operations whose behaviour is not built yet.
// They log that they were asked and answer false, null or 0.
#include "framework/debug.h"
#include "render/print_job.h"
#include "render/user_driver.h"

#define ZV_PENDING() DebugPrint("CUserDriver::%s() - not available yet\n", __func__)

void CUserDriver::ReplayPage(DWORD, CPrintJob*) { ZV_PENDING(); }
void CUserDriver::ReplayPosterSheet(DWORD, CPrintJob*) { ZV_PENDING(); }
INT CUserDriver::BuildSheetList(CPrintJob*, SheetList*, BYTE*) { ZV_PENDING(); return -1; }
INT CUserDriver::ReleaseSheetList(SheetList*) { ZV_PENDING(); return -1; }
DWORD CUserDriver::GetPageCount(CPrintJob*) { ZV_PENDING(); return 0; }
BYTE CUserDriver::IsBookletDropped(CPrintJob*) { ZV_PENDING(); return 0; }
bool CUserDriver::WriteBufferCommand(CPrintJob*, DWORD, const void*, DWORD) { ZV_PENDING(); return false; }

