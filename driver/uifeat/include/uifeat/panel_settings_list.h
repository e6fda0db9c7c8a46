// The settings list of the preview panel: the list view (control 1192) that
// shows the setting trees of the sheet's control-set collections as rows.
// The panel window makes the list view and hands it over; the list fills it,
// answers its notifications and keeps the expand state of its groups.
#pragma once

#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CApiPrinterData;

class CPanelSettingsList {
 public:
  CPanelSettingsList() = default;
  ~CPanelSettingsList();
  CPanelSettingsList(const CPanelSettingsList&) = delete;
  CPanelSettingsList& operator=(const CPanelSettingsList&) = delete;

  // Takes the list view and the collection whose setting trees it shows;
  // makes the glyph images and the columns. False when the columns cannot
  // be inserted.
  bool Create(HWND hList, CApiCtrlSetCollection* pCollection, WORD wLanguage);
  // Fills the rows from the current setting trees; false when a row cannot
  // be inserted.
  bool Rebuild();
  // Writes the expand state of every group for the user and printer.
  void SaveTreeState();
  // LVN_GETDISPINFOW, NM_CLICK, NM_DBLCLK and NM_RETURN of the list view.
  void OnNotify(const NMHDR* pHeader);

  HWND Window() const { return m_hList; }

 private:
  HWND m_hList = nullptr;
  CApiCtrlSetCollection* m_pCollection = nullptr;
  WORD m_wLanguage = 0;
};
