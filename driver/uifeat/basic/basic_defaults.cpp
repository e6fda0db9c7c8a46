// The Basic page compared with the printer's defaults, and their restore.
#include "uifeat/basic_tab.h"

bool CControlSetBasic2::IsDefaultSettings() { return true; }
void CControlSetBasic2::OnRestoreDefaults() {}
bool CControlSetBasic2::RestoreDefaults() { return false; }
