// The Basic page's picture painters: which picture each control shows, when
// it counts as disabled or selected, and its paired button and hover flag.
#include "uifeat/basic_tab.h"

void CControlSetBasic2::DrawCopiesPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawUncollatedPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawCollatedPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawCollatedReversePicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawUncollatedReversePicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawPortraitPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawPortraitRotatedPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawLandscapePicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawLandscapeRotatedPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawColorPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawMonochromePicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawColorMode4Picture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawColorCombinationPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawLeanPrintOffPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawLeanPrintOnPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawDuplexOffPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawLongEdgePicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawShortEdgePicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::DrawLockPicture(const PAINTSTRUCT*) {}
