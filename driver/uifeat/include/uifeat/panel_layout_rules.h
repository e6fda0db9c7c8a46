// The preview panel's layout by language and screen: the moves and
// narrowings of its profile buttons, preview check box, frame, picture tab
// and settings list, decided without a window from the facts of the UI
// language, the screen, the system and the template.
#pragma once

#include <vector>

#include "platform/types.h"

namespace panel {

struct PanelLayoutFacts {
  BYTE bLanguage = 9;            // the primary language (low byte)
  bool bHidden = false;          // the lower panel is hidden
  bool bHighDpi = false;         // LOGPIXELSY above 143
  bool bMediumDpi = false;       // 120 to 143
  LONG lScreenWidth = 0, lScreenHeight = 0;
  LONG lLogicalHeight = 0;       // the desktop's height at 96 dpi
  bool bXP = false, bVista = false, bWin7 = false;
  bool bFullTemplate = false;    // template 11220 or 11792
};

// One step: move the control d pixels to the right (negative: left), or
// widen it by d (its right edge moves; negative narrows it).
struct PanelLayoutStep {
  INT nCtrlId = 0;
  bool bWiden = false;
  INT d = 0;
};

std::vector<PanelLayoutStep> PanelLayoutSteps(const PanelLayoutFacts& facts);

}  // namespace panel
