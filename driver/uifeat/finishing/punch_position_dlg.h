// StaplePosDlg: where on the sheet the punch holes go.
//
// The Finishing page's punch-position button opens it with the current
// punch code. Three positions are offered for the code's hole count; OK
// writes the positioned code of that count into pdMain +432 (bits 14 and 15
// kept) when the window goes. Cancel, Esc and the close box change nothing.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CPanelDlg;

namespace finishing {

inline constexpr UINT kPunchPositionTemplate = 832;
inline constexpr UINT kPunchPositionTemplateRtl = 833;
enum : INT {
  kPunchPositionFrame = 1808,
  kPunchPositionLeft = 1809,
  kPunchPositionRight = 1810,
  kPunchPositionUpper = 1811,
};

// The position (0 to 2) a punch code stands for: 0 for a code without one.
INT PunchPositionOfCode(INT nCode);
// The code of a position for the hole count of nCode, or -1 when nCode has
// no hole count (outside 2..13).
INT PunchCodeAtPosition(INT nCode, INT nPosition);

}  // namespace finishing

class StaplePosDlg : public BaseDlg {
 public:
  explicit StaplePosDlg(INT nPunchCode);
  ~StaplePosDlg() override;

  // IDOK after OK, 0 after Cancel or closing.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  INT Position() const { return m_nPosition; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nCtrlId);
  void OnDestroy();

  INT m_nPunchCode = 0;
  INT m_nPosition = 0;
  CPanelDlg* m_pPanel = nullptr;
  INT m_bOk = 0;
  PDMAIN* m_pMain = nullptr;
  HWND m_hDlg = nullptr;
  WCHAR m_szCaption[128] = {};
};
