// The index-tab dialogs the Publishing tab opens: the tab settings dialog
// (button 61006) and the custom tab-stock dialog (the custom kind of list
// 61003). Both run modal over the page on the page's pdMain, collection,
// preview panel and CTabPrint, and answer non-zero for OK.
//
// Until the dialogs themselves are built they answer cancel (0) without a
// window. A test may put its own answer in place (RunForTest), which is
// called with the dialog's arguments instead.
#pragma once

#include "platform/types.h"

class CApiCtrlSetCollection;
class CPanelDlg;
class CTabPrint;
struct PDMAIN;
struct TabEntry;

class CTabPrintSettingsDlg {
 public:
  CTabPrintSettingsDlg(HWND hOwner, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel,
                       CTabPrint* pTabPrint)
      : m_hOwner(hOwner), m_pMain(pMain), m_pCollection(pCollection), m_pPanel(pPanel), m_pTabPrint(pTabPrint) {}
  INT DoModal() { return s_pfnRunForTest ? s_pfnRunForTest(m_hOwner, m_pMain, m_pTabPrint) : 0; }

  using RunFn = INT (*)(HWND hOwner, PDMAIN* pMain, CTabPrint* pTabPrint);
  static inline RunFn s_pfnRunForTest = nullptr;

 private:
  [[maybe_unused]] HWND m_hOwner;
  [[maybe_unused]] PDMAIN* m_pMain;
  [[maybe_unused]] CApiCtrlSetCollection* m_pCollection;
  [[maybe_unused]] CPanelDlg* m_pPanel;
  [[maybe_unused]] CTabPrint* m_pTabPrint;
};

// The custom stock: the settings block (168 bytes, its custom part +124 to
// +147 edited) and the last tab entry of the list (may be null).
class CCustomMediaTabSettingsDlg {
 public:
  CCustomMediaTabSettingsDlg(HWND hOwner, BYTE* pSettings, TabEntry* pLastEntry)
      : m_hOwner(hOwner), m_pSettings(pSettings), m_pLastEntry(pLastEntry) {}
  INT DoModal() { return s_pfnRunForTest ? s_pfnRunForTest(m_hOwner, m_pSettings, m_pLastEntry) : 0; }

  using RunFn = INT (*)(HWND hOwner, BYTE* pSettings, TabEntry* pLastEntry);
  static inline RunFn s_pfnRunForTest = nullptr;

 private:
  [[maybe_unused]] HWND m_hOwner;
  [[maybe_unused]] BYTE* m_pSettings;
  [[maybe_unused]] TabEntry* m_pLastEntry;
};
