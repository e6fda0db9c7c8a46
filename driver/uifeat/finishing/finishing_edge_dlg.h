// FINISHINGEDGEDLG: the finishing edge for each orientation of the page.
//
// Under the feed edge's separate-orientation code the Finishing page's edge
// button opens this dialog. It keeps four coupled choices: the edge of each
// orientation (A, B; pdMain +902 bits 12-13 and 14-15) and two further
// choices (C, D; +904 bits 0-1 and 2-3). Edges 0 and 1 form one axis, 2 and
// 3 the other; the radios keep A and B on one axis, C and D at 2 or 3, and
// D at A + 2 on the first axis or at B on the second. OK writes the four
// choices when the window goes; Cancel changes nothing.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CPanelDlg;

namespace finishing {

inline constexpr UINT kFinishingEdgeTemplate = 269;
inline constexpr UINT kFinishingEdgeTemplateRtl = 384;
enum : INT {
  kEdgeFrameFirst = 1070,
  kEdgeFrameSecond = 1071,
  kEdgeA0 = 1011, kEdgeA2 = 1012, kEdgeA1 = 1013, kEdgeA3 = 1014,
  kEdgeB2 = 1015, kEdgeB0 = 1016, kEdgeB3 = 1017, kEdgeB1 = 1018,
  kEdgeC2 = 1019, kEdgeC3 = 1020, kEdgeD2 = 1021, kEdgeD3 = 1022,
};

// The four choices, each 0 to 3.
struct EdgeChoices {
  WORD a = 0, b = 0, c = 0, d = 0;
  bool operator==(const EdgeChoices&) const = default;
};
// Brings the choices into line after a click on radio nCtrlId (0: the
// opening, which stands for the radio of the current A); with the model
// capability the first-axis edges are not offered.
void UpdateEdgeChoices(EdgeChoices* pChoices, INT nCtrlId, bool bCapability);
// The picture of each of the eight picture items (1072 to 1079) for the
// choices.
UINT EdgePictureId(INT nItem, const EdgeChoices& choices);

}  // namespace finishing

class FINISHINGEDGEDLG : public BaseDlg {
 public:
  FINISHINGEDGEDLG();
  ~FINISHINGEDGEDLG() override;

  // IDOK after OK, 0 after Cancel or closing.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  const finishing::EdgeChoices& Choices() const { return m_choices; }
  UINT PictureOf(INT nItem) const;

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nCtrlId);
  void OnPaint(HWND hDlg, HDC hdc, const PAINTSTRUCT& ps);
  void UpdateRadios(INT nCtrlId);
  void UpdatePictures();
  void SaveSettings();

  static constexpr INT kItems = 8;
  bool m_bReady = false;
  bool m_bCapability = false;
  finishing::EdgeChoices m_choices;
  UINT m_anPictureId[kItems] = {};
  RECT m_arcPicture[kItems] = {};
  CPanelDlg* m_pPanel = nullptr;
  INT m_bOk = 0;
  PDMAIN* m_pMain = nullptr;
  HWND m_hDlg = nullptr;
  WCHAR m_szCaption[128] = {};
};
