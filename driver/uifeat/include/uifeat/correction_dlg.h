// CorrectionDlg: the colour correction dialog of the Imaging page. The user
// picks how a document's colours are matched: device colour, ink
// simulation, monitor simulation or host colour matching (with a rendering
// intent). The modes and list values are written into pdMain and the public
// DEVMODE at once; OK derives the ICM method, the intent and the colour
// reproduction value, Cancel puts back what the dialog held when it had
// opened.
#pragma once

#include <initializer_list>

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPanelDlg;

namespace zv::uifeat::colourcorrection {

inline constexpr UINT kTemplate = 164, kTemplateRtl = 165;
inline constexpr DWORD kHelpContext = 164;
inline constexpr INT kGroup = 1681, kHostMatching = 1691, kDeviceColour = 1687, kMonitor = 1683, kInk = 1682;
inline constexpr INT kMonitorList = 1685, kInkList = 1689, kValues = 1693, kIntentGroup = 1827;
inline constexpr INT kColorimetric = 1828, kContrast = 1829, kSaturate = 1830, kIntentLabel = 1035;
// Buttons of the template that take no part: hidden at opening.
inline constexpr INT kUnusedMode = 1686, kUnusedMode2 = 1006, kUnusedButton = 1826;

// The mode of pdMain's five flags: +412 bits 0-3, +420 bit 0.
enum class Mode { kNone, kReproduction, kDevice, kInk, kHostMatching, kMonitor };
// The set flag, in the order colour reproduction, device colour, host
// colour matching, monitor simulation, ink simulation.
Mode ModeOf(const PDMAIN& main);
// Sets the mode's flag and clears the four others (other bits kept).
void SetMode(PDMAIN& main, Mode mode);

}  // namespace zv::uifeat::colourcorrection

class CorrectionDlg : public BaseDlg {
 public:
  CorrectionDlg();
  ~CorrectionDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  DWORD IntentChoice() const { return m_dwIntent; }
  // How often the preview panel was asked to refresh.
  INT PanelRefreshes() const { return m_nRefreshes; }

 private:
  using Mode = zv::uifeat::colourcorrection::Mode;
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void OnDestroy();
  void WidenIntentButton(INT nId);
  void ApplyModeRule();
  void ApplyColourUiType();
  void FitGroupTo(INT nId);
  void FillList(INT nId, const UINT* pStrings, const WORD* pData, INT nCount);
  WORD SelectByItemData(INT nId, WORD wValue);
  INT SelectedItemData(INT nId) const;
  void UpdateValuesButton();
  void OnModeButton(INT nId);
  void SetColourReproduction(WORD wFrom1, WORD wFrom2, WORD wTo);
  bool ReproductionFollowsMode() const { return m_dwUiType >= 4 && m_dwUiType <= 6; }
  void RefreshPanel();

  PDMAIN* m_pdMain = nullptr;
  CPanelDlg* m_pPanel = nullptr;
  DWORD m_dwPdl = 0;
  DWORD m_dwUiType = 0;
  DWORD m_dwIntent = 0;
  INT m_nResult = 0;
  bool m_bReady = false;
  INT m_nRefreshes = 0;
  WCHAR m_szTitle[kResStringChars] = {};
  // The mode and list values at the end of opening, and the two fields the
  // mode buttons write, which Cancel puts back.
  WORD m_wSavedCorrect = 0, m_wSavedInk = 0, m_wSavedMonitorMode = 0, m_wSavedMonitor = 0;
  DWORD m_dwSavedIcmMethod = 0;
  WORD m_wSavedReprod = 0;
};
