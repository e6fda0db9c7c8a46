// The Basic page's colour mode, LeanPrint and colour-combination controls.
#include "uifeat/basic_tab.h"

void CControlSetBasic2::ResetColorOptionsForMono() {}
void CControlSetBasic2::UpdateColorModeAvailability() {}
void CControlSetBasic2::UpdateColorModeRadios() {}
void CControlSetBasic2::UpdateColorModePictures() {}
void CControlSetBasic2::ApplyLeanPrintLevel() {}
void CControlSetBasic2::UpdateLeanPrintCheck() {}
void CControlSetBasic2::UpdateLeanPrintPictures() {}
void CControlSetBasic2::UpdateColorCombinationControls() {}
INT CControlSetBasic2::GetColorCombinationIndex(DWORD) { return -1; }
INT CControlSetBasic2::GetCurrentColorCombinationIndex() { return 0; }
void CControlSetBasic2::ResetColorAdjustment() {}
void CControlSetBasic2::DrawMonoPicture(const PAINTSTRUCT*) {}
