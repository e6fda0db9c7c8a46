// The main feature set: drawing events and the clips of poster tiles and
// index-tab pages.
#include "uifeat/main_feature_set.h"

DWORD CMainFeatureSet::TextOut(DWORD, TextOutEvent*) { return 0; }
DWORD CMainFeatureSet::StretchBlt(DWORD, StretchBltEvent*) { return 0; }
DWORD CMainFeatureSet::BitBlt(DWORD, BitBltEvent*) { return 0; }
DWORD CMainFeatureSet::PatBlt(DWORD, PatBltEvent*) { return 0; }
DWORD CMainFeatureSet::LineTo(DWORD, LineToEvent*) { return 0; }
DWORD CMainFeatureSet::FillRect(DWORD, FillRectEvent*) { return 0; }
DWORD CMainFeatureSet::FillPath(DWORD, FillPathEvent*) { return 0; }
DWORD CMainFeatureSet::StrokePath(DWORD, StrokePathEvent*) { return 0; }
DWORD CMainFeatureSet::StrokeAndFillPath(DWORD, StrokeAndFillPathEvent*) { return 0; }
DWORD CMainFeatureSet::PassThrough(DWORD, LPVOID) { return 0; }
DWORD CMainFeatureSet::DownloadTpdlFont(DWORD, LPVOID) { return 0; }
DWORD CMainFeatureSet::ScanLines(DWORD, ScanLinesEvent*) { return 0; }
