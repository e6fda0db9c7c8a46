// The settings list until its rows are built: the list view is kept and
// stays empty.
#include "uifeat/panel_settings_list.h"

CPanelSettingsList::~CPanelSettingsList() = default;

bool CPanelSettingsList::Create(HWND hList, CApiCtrlSetCollection* pCollection, WORD wLanguage) {
  m_hList = hList;
  m_pCollection = pCollection;
  m_wLanguage = wLanguage;
  return hList != nullptr;
}

bool CPanelSettingsList::Rebuild() { return m_hList != nullptr; }

void CPanelSettingsList::SaveTreeState() {}

void CPanelSettingsList::OnNotify(const NMHDR*) {}
