// What kind of device a DC draws on and which bitmap operations it takes
// (GetDeviceCaps of platform/screen.h with the indexes below).
//
// TECHNOLOGY: a printer DC answers its driver's technology (GDIINFO), the
// screen and memory DCs DT_RASDISPLAY. RASTERCAPS: a raster device (display
// or raster printer) takes block transfers, stretches and device-independent
// bitmaps (the engine carries out what its driver refuses); any other
// technology (a plotter) answers RC_NONE. PHYSICALOFFSETX/Y: a printer's
// unprintable margin at the left and top in device units, 0 for other DCs.
#pragma once

#include "platform/screen.h"

#define TECHNOLOGY 2
#define RASTERCAPS 38
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#ifndef DT_RASPRINTER
#define DT_RASPRINTER 2
#endif

#define RC_NONE 0
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

namespace zv::gdi {
// The raster capabilities of a device of the technology.
inline int RasterCapsOf(unsigned long technology) {
  return technology == DT_RASDISPLAY || technology == DT_RASPRINTER
             ? RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
                   RC_STRETCHDIB
             : RC_NONE;
}
}  // namespace zv::gdi
