// Bit-block transfers of monochrome jobs: 1-bit raster images.
#include "framework/draw_events.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

INT CPdlPcl5C::EmitBitBltMono(INT, BitBltEvent*) { return 0; }
INT CPdlPcl5C::EmitStretchBltMono(INT, StretchBltEvent*, INT) { return 0; }
