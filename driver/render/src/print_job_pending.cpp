// CPrintJob: the operations whose behaviour is not built yet (feature sets,
// modules, page buffer, drawing objects, output file, preview). Each one
// logs that it was asked and answers false, null or 0.
#include "framework/debug.h"
#include "render/print_job.h"

#define ZV_PENDING() DebugPrint("CPrintJob::%s() - not available yet\n", __func__)

BOOL CPrintJob::WritePrinterData(const void*, DWORD) { ZV_PENDING(); return FALSE; }
CPointerArray<CApiCommonFeatureSet*>* CPrintJob::GetFeatureSets() { ZV_PENDING(); return nullptr; }
CApiCommonFeatureSet* CPrintJob::GetPosterFeatureSet() { ZV_PENDING(); return nullptr; }
CApiCommonFeatureSet* CPrintJob::GetSecurityFeatureSet() { ZV_PENDING(); return nullptr; }
DWORD CPrintJob::StartPageBuffer() { ZV_PENDING(); return 0; }
void CPrintJob::ReplayPageBuffer(LONG, LONG, LONG, DWORD) { ZV_PENDING(); }
INT* CPrintJob::GetOrderTable() { ZV_PENDING(); return nullptr; }
CObjBitmap* CPrintJob::CreateBitmapObject(DWORD) { ZV_PENDING(); return nullptr; }
CObjBrush* CPrintJob::CreateBrushObject(DWORD) { ZV_PENDING(); return nullptr; }
CObjFont* CPrintJob::CreateFontObject(DWORD) { ZV_PENDING(); return nullptr; }
CObjPath* CPrintJob::CreatePathObject(DWORD) { ZV_PENDING(); return nullptr; }
CObjPen* CPrintJob::CreatePenObject(DWORD) { ZV_PENDING(); return nullptr; }
CObjRegion* CPrintJob::CreateRegionObject(DWORD) { ZV_PENDING(); return nullptr; }
bool CPrintJob::GetRegistryData(HKEY, LPCWSTR, LPCWSTR, LPVOID, DWORD) { ZV_PENDING(); return false; }
bool CPrintJob::SetRegistryData(HKEY, LPCWSTR, LPCWSTR, DWORD, const void*, DWORD, bool) { ZV_PENDING(); return false; }
bool CPrintJob::GetDeleteRegistryData(LPCWSTR, LPCWSTR, LPVOID, DWORD) { ZV_PENDING(); return false; }
bool CPrintJob::GetDeleteRegistryData2(LPCWSTR, LPCWSTR, LPVOID, DWORD) { ZV_PENDING(); return false; }
void CPrintJob::DevModeChanged() { ZV_PENDING(); }
DWORD CPrintJob::SendQueuedPassThrough() { ZV_PENDING(); return 0; }
void CPrintJob::CreateEncodeTempFile() { ZV_PENDING(); }
INT CPrintJob::SendEncodedFile() { ZV_PENDING(); return 0; }
bool CPrintJob::IsModelListedPaper() { ZV_PENDING(); return false; }
BOOL CPrintJob::FlushPrinterData() { ZV_PENDING(); return FALSE; }
DWORD CPrintJob::StartPreviewPing() { ZV_PENDING(); return 0; }
void CPrintJob::StopPreviewPing() { ZV_PENDING(); }
HANDLE CPrintJob::GetPreviewPipe() { ZV_PENDING(); return nullptr; }
SHORT CPrintJob::ForcePortrait() { ZV_PENDING(); return 0; }
DEVMODEW* CPrintJob::RestoreOrientation(SHORT) { ZV_PENDING(); return nullptr; }
CObjGlyph* CPrintJob::FindGlyphObject(DWORD, DWORD) { ZV_PENDING(); return nullptr; }
CObjTtf* CPrintJob::FindTtfObject(DWORD) { ZV_PENDING(); return nullptr; }
void CPrintJob::DispatchEvent(const char* pszEvent) { DebugPrint("CPrintJob::DispatchEvent(%s) - not available yet\n", pszEvent); }
