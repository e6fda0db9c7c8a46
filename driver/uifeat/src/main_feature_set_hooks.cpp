// The main feature set: hooks around each page (watermark, security
// package, poster, index tabs), page borders and crop marks, tab data.
#include "uifeat/main_feature_set.h"

LPVOID CMainFeatureSet::GetTabData(CApiPrinterData*, DWORD*) { return nullptr; }
void CMainFeatureSet::PrepareStartDocHook() {}
void CMainFeatureSet::SecurityStartPage(ULONGLONG*) {}
void CMainFeatureSet::PosterStartPage() {}
void CMainFeatureSet::TabHook(INT, ULONGLONG*) {}
void CMainFeatureSet::WatermarkHook(INT, ULONGLONG*) {}
void CMainFeatureSet::SecurityHook(INT, ULONGLONG*) {}
void CMainFeatureSet::PageMarks(BYTE) {}
void CMainFeatureSet::ResetTabProgress() {}
