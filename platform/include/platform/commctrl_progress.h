// The progress bar ("msctls_progress32"): a position within a range shown
// as a filled bar (blocks, or smooth with PBS_SMOOTH), along or up the
// control (PBS_VERTICAL); PBS_MARQUEE shows a block that moves on a timer
// of the platform clock instead.
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/winuser.h"

// Styles
#define PBS_SMOOTH 0x01u
#define PBS_VERTICAL 0x04u
#define PBS_MARQUEE 0x08u

// Messages
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETMARQUEE (WM_USER + 10)
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

#ifndef CLR_DEFAULT
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
#endif

struct PBRANGE {
  int iLow;
  int iHigh;
};
using PPBRANGE = PBRANGE*;
static_assert(sizeof(PBRANGE) == 8 && offsetof(PBRANGE, iHigh) == 4);

namespace zv::controls {
// Where the marquee block of a PBS_MARQUEE bar starts (client pixels along
// the bar), -1 when the marquee is off.
int ProgressMarqueeOffset(HWND progress);
}  // namespace zv::controls
