// The main feature set: raster pages sent band by band or strip by strip,
// erasing the page bitmap, and the page bitmap files.
#include "uifeat/main_feature_set.h"

void CMainFeatureSet::PrintPage() {}
void CMainFeatureSet::ErasePageBitmap() {}
void CMainFeatureSet::DeletePageBitmapFiles() {}
