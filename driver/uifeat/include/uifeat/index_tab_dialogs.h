// The index-tab dialogs the Publishing tab opens: the tab settings dialog
// (button 61006) and the custom tab-media dialog (the custom kind of list
// 61003). Both run modal over the page on the page's pdMain, collection
// and CTabPrint, and answer non-zero for OK.
//
// Until the tab settings dialog itself is built it answers cancel (0)
// without a window. A test may put its own answer in place (RunForTest),
// which is called with the dialog's arguments instead.
#pragma once

#include "framework/tab_print.h"
#include "framework/ui/base_dlg.h"
#include "uifeat/index_tab_measure_box.h"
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

// The custom tab media dialog (the custom kind of list 61003): tabs per
// set, the paper length the set runs along, the margins, the gap between
// tabs and the tab depth, each length in a measurement box; the width of
// one tab is shown as it follows. It edits the CTabPrint's settings block
// (TabSettings, +124 to +147) at OK only.
class CCustomMediaTabSettingsDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 61200, kTemplateRtl = 61222;
  static constexpr DWORD kHelpContext = 61200;
  // Controls of the template.
  static constexpr INT kTabsPerSet = 61202, kPaper = 61220, kTopSpin = 61206, kTopEdit = 61207;
  static constexpr INT kGapSpin = 61210, kGapEdit = 61211, kBottomSpin = 61214, kBottomEdit = 61215;
  static constexpr INT kDepthSpin = 61223, kDepthEdit = 61229, kStackPicture = 61216, kSheetPicture = 61228;
  static constexpr INT kWidthText = 61225;

  CCustomMediaTabSettingsDlg();
  ~CCustomMediaTabSettingsDlg() override;

  // 1 after OK (the settings block updated), 0 after Cancel or Esc, -1
  // when the dialog cannot be made or no CTabPrint is given.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CTabPrint* pTabPrint);
  WORD GetTemplateId() const;
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The width of one tab in millimetres: (L - top - bottom - (n - 1) x gap)
  // / n, L 279.4 for paper 1 and 297 otherwise, at least 2.5; 2.5 for a
  // count below 1 or lengths that are not finite.
  static float TabWidth(SHORT sPaper, SHORT sTabs, float fTop, float fGap, float fBottom);
  float GetTabWidth() const { return m_fTabWidth; }
  const TabEntry* GetShownEntry() const { return m_pEntry; }

 private:
  void OnInitDialog(HWND hDlg);
  void LoadStrings(HWND hDlg);
  void InitControl(HWND hDlg, INT nCtrlId);
  void UpdateTabWidth();
  void SelectStoredItem(HWND hDlg, INT nCtrlId);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnNotify(HWND hDlg, const NMHDR* pHeader);
  void OnPaintStack(HDC hdc);
  void OnPaintText(HDC hdc);
  void RedrawControl(INT nCtrlId);
  void RedrawPictures();
  bool IsInches() const;
  zv::indextab::MeasureBox* BoxOf(INT nEditId);
  TabSettings PictureSettings() const;

  HWND m_hWnd = nullptr;
  zv::indextab::MeasureBox m_top, m_gap, m_bottom, m_depth;
  WCHAR m_wszCaption[kResStringChars] = {};
  SHORT m_sTabs = 0;
  SHORT m_sPaper = 0;
  TabSettings* m_pSettings = nullptr;
  float m_fTabWidth = 0;
  TabEntry* m_pEntry = nullptr;
  PDMAIN* m_pMain = nullptr;
};
