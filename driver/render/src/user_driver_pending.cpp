// CUserDriver: the document operations and record handlers whose behaviour
// is not built yet. Operations log that they were asked and answer false,
// null or 0; record handlers join their record like any other and drop it
// after logging, so the walk goes on.
#include "framework/debug.h"
#include "render/print_job.h"
#include "render/user_driver.h"

#define ZV_PENDING() DebugPrint("CUserDriver::%s() - not available yet\n", __func__)
#define ZV_DEFER() return DeferRecord(__func__, pJob, pData, cbAvail)

void CUserDriver::ReplayPage(DWORD, CPrintJob*) { ZV_PENDING(); }
void CUserDriver::ReplayPosterSheet(DWORD, CPrintJob*) { ZV_PENDING(); }
INT CUserDriver::BuildSheetList(CPrintJob*, SheetList*, BYTE*) { ZV_PENDING(); return -1; }
INT CUserDriver::ReleaseSheetList(SheetList*) { ZV_PENDING(); return -1; }
DWORD CUserDriver::GetPageCount(CPrintJob*) { ZV_PENDING(); return 0; }
BYTE CUserDriver::IsBookletDropped(CPrintJob*) { ZV_PENDING(); return 0; }
bool CUserDriver::WriteBufferCommand(CPrintJob*, DWORD, const void*, DWORD) { ZV_PENDING(); return false; }

DWORD CUserDriver::DataSetupBitmapHeader(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupBitmapBits(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupRegion(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupBrush(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupPalette(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupGlyph(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupTTFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataSetupTTChar(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataTextOut(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataStretchBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataBitBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataLineTo(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataFillPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataStrokePath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataStrokeAndFillPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataPaint(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
DWORD CUserDriver::DataStretchBltRop(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) { ZV_DEFER(); }
