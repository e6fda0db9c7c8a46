// Font-cache operations declared for the text paths and not written yet.
#include "pdl/download_cache.h"

INT CBasePrinter::GetFontDownloadState(CApiObjFont*) { return 0; }
void CBasePrinter::SetFontDownloadFormat(CApiObjFont*, bool) {}
