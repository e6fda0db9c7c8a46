// CPunchDlg: which punch unit is fitted to the finisher.
//
// The Device page runs it when one of the finisher options that carry a
// punch unit is switched to installed. The choice is the punch-unit kind
// of the setup record (+12): 0 none, 1 two holes, 2 two and three holes,
// 3 two and four holes, 4 four holes. Only the record the printer data
// holds in memory changes (the Device page saves it); OK writes the chosen
// kind when the window goes. Closing, by OK or Cancel, tells the user what
// the option needs.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

namespace punchunit {

inline constexpr UINT kTemplate = 206;
inline constexpr UINT kTemplateRtl = 226;
enum : INT {
  kFrame = 1033,
  kRadioNone = 1741,
  kRadioTwo = 1011,
  kRadioTwoThree = 1426,
  kRadioFour = 1427,
};

// The option kind and kind-3 flag the Device page opens the dialog with for
// an installed option of kind wKind; false for a kind that opens nothing.
bool OpenerFor(WORD wKind, WORD* pwOptionKind, bool* pbKind3Offered);

}  // namespace punchunit

class CPunchDlg : public BaseDlg {
 public:
  explicit CPunchDlg(WORD wOptionKind);
  ~CPunchDlg() override;

  // IDOK after OK, 0 after Cancel or closing.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, bool bKind3Offered);
  WORD UnitKind() const { return m_wUnitKind; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nCtrlId);
  void OnDestroy();
  void ShowCloseMessage(HWND hDlg);

  WORD m_wOptionKind = 0;
  BYTE m_bKind3Offered = 0;
  WORD m_wUnitKind = 0;
  INT m_bOk = 0;
  HWND m_hDlg = nullptr;
  WCHAR m_szCaption[128] = {};
};
