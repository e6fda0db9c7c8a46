// Drawing the renderer has to do for the colour PCL5 emitter: paths under
// clips PCL cannot express, and the scan-line rectangles of a band.
#include "framework/draw_events.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

INT CPdlPcl5C::FillPathByRender(FillPathEvent*) { return 0; }
INT CPdlPcl5C::StrokePathByRender(StrokePathEvent*) { return 0; }
INT CPdlPcl5C::StrokeAndFillPathByRender(StrokeAndFillPathEvent*) { return 0; }
INT CPdlPcl5C::SendScanLineRects(CApiObjPath*, CApiObjRegion*) { return 0; }
