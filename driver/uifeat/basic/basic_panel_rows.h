// The preview panel's rows as the Basic page's colour, paper and defaults
// operations reach them.
#pragma once

#include "framework/ui/tree_list.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace basic {

// The panel's settings list while the panel window exists, else null.
inline zv::uifeat::CPanelSettingsList* PanelRows(CPanelDlg* pPanel) {
  return (pPanel && pPanel->IsCreated()) ? pPanel->GetSettingsList() : nullptr;
}

// The Basic group node the tab's rows hang under.
inline const TreeListNode* PanelGroup(const void* pSettingsNode) {
  return static_cast<const TreeListNode*>(pSettingsNode);
}

}  // namespace basic
