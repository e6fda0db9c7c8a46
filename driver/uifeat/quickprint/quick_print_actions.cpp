// The Quick Print page's tile clicks and the rules they share.
#include "uifeat/quick_print_tab.h"

void CControlSetQuickPrint::OnOrientationClick() {}
void CControlSetQuickPrint::OnQualityClick() {}
void CControlSetQuickPrint::OnLeanPrintClick() {}
void CControlSetQuickPrint::OnCollateClick() {}
void CControlSetQuickPrint::OnNupClick() {}
void CControlSetQuickPrint::OnStapleClick() {}
void CControlSetQuickPrint::OnPunchClick() {}
void CControlSetQuickPrint::OnDuplexClick(BOOL) {}

INT CControlSetQuickPrint::UpdatePanelForControl(UINT) { return 0; }

void CControlSetQuickPrint::UpdateCollateMode() {}
INT CControlSetQuickPrint::ComputeCollationImplied() { return 0; }
void CControlSetQuickPrint::SetDuplex() {}
void CControlSetQuickPrint::ForceShortEdgeForBooklet() {}
void CControlSetQuickPrint::CheckDuplexBooklet() {}
void CControlSetQuickPrint::UpdateLeanPrintCheckBox() {}
void CControlSetQuickPrint::ApplyLeanPrintCheck() {}
void CControlSetQuickPrint::UpdateNupLayoutBit() {}
void CControlSetQuickPrint::UpdateReverseCheckBox() {}
void CControlSetQuickPrint::ResetColorAdjustForMono() {}
void CControlSetQuickPrint::ForceMonoForRestriction() {}
void CControlSetQuickPrint::DisableQuickPrintControls() {}
void CControlSetQuickPrint::AlignControlLeft(INT, INT) {}
