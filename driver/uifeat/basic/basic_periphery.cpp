// The page's device-option scan, monochrome lock, carbon copy and batch
// copy. The page calls them where they belong; until the periphery of the
// page is built they change nothing.
#include "basic/basic_tab.h"

DWORD CControlSetBasic2::ScanDeviceOptions() { return 0; }
void CControlSetBasic2::ForceMonochrome() {}
void CControlSetBasic2::UpdateCarbonCopyAvailability() {}
void CControlSetBasic2::EnableCarbonCopy() {}
void CControlSetBasic2::DisableCarbonCopy() {}
void CControlSetBasic2::UpdateCarbonCopyButton() {}
void CControlSetBasic2::DrawCarbonCopyPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::ShowCarbonCopyTip() {}
void CControlSetBasic2::OnCarbonCopySettings() {}
void CControlSetBasic2::UpdateBatchCopyControls() {}
void CControlSetBasic2::EnableBatchCopy() {}
void CControlSetBasic2::DisableBatchCopy() {}
