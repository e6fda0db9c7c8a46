// The Quick Print page's output trays, finishing trays and plug-in data.
#include "uifeat/quick_print_tab.h"

DWORD CControlSetQuickPrint::GetTabId() { return CAPIMainControlSet::GetTabId(); }

DWORD CControlSetQuickPrint::GetPrivateDataId() { return CAPIMainControlSet::GetPrivateDataId(); }

bool CControlSetQuickPrint::CanApply() { return true; }

void CControlSetQuickPrint::OnCollectionNotify(DWORD) {}

INT CControlSetQuickPrint::GetPluginData(DWORD, void*, INT) { return -1; }

bool CControlSetQuickPrint::LoadFinisherTable() { return false; }

bool CControlSetQuickPrint::LoadOutputTrayTable() { return false; }

bool CControlSetQuickPrint::AnyTrayStaples() { return false; }

bool CControlSetQuickPrint::IsPunchModel() { return false; }

bool CControlSetQuickPrint::AnyInstalledTrayStaples() { return false; }

bool CControlSetQuickPrint::AnyInstalledTrayPunches() { return false; }

bool CControlSetQuickPrint::IsStapleAllowedOnCurrentTray() { return false; }

void CControlSetQuickPrint::ChooseFinishingTrays(BYTE) {}

void CControlSetQuickPrint::ApplyOutputTray() {}
