// Page hooks of the render-time feature sets: the watermark, the index-tab
// sets and the security package draw into the page through the emitter.
#include "pdl/pclxl/pdl_pclxl.h"

void CPdlPclXL::PrepareStartDoc() {}
bool CPdlPclXL::NotifyPlugInDraw(INT, RECTL, FLOAT, INT, LPVOID) { return true; }
bool CPdlPclXL::NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) { return true; }
bool CPdlPclXL::NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) { return true; }
