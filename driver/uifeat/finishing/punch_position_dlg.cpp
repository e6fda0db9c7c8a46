/*
 * Runs a modal dialog that turns a punch code into the code for the same hole count at a chosen
 * position. DoModal passes the object through the dialog's LPARAM to DlgProc, which forwards
 * messages to it. A radio click stores the position and leaves the punch word alone; OnDestroy
 * rewrites that word, and only after OK has set m_bOk. The hole count comes from the constructor's
 * code, while the position first shown comes from the punch word.
 */
#include "finishing/punch_position_dlg.h"

#include <iterator>

#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace finishing {

namespace {
constexpr DWORD kHelpId = 341;
constexpr DWORD kContextHelpId = 974;
constexpr UINT kLayoutId = 974;
constexpr WORD kPunchFlags = 0xC000;
// The index is the position number, so this order must match the code arithmetic: left 0, right 1,
// upper 2.
constexpr INT kRadios[3] = {kPunchPositionLeft, kPunchPositionRight, kPunchPositionUpper};
}  // namespace

INT PunchPositionOfCode(INT nCode) {
  if (nCode < 5 || nCode > 13) return 0;
  // Codes 5 to 13 are three runs of three, so the remainder is the position: 9 gives 4 % 3 = 1.
  return (nCode - 5) % 3;
}

INT PunchCodeAtPosition(INT nCode, INT nPosition) {
  if (nCode < 2 || nCode > 13 || nPosition < 0 || nPosition > 2) return -1;
  // Two holes: 2 and 5-7; three: 3 and 8-10; four: 4 and 11-13.
  const INT holes = nCode <= 4 ? nCode : 2 + (nCode - 5) / 3;
  // Position 0 lies at base - 2: code 9 has 2 + 4 / 3 = 3 holes and base 10, so positions 0 to 2
  // give 8, 9 and 10.
  const INT base = 7 + 3 * (holes - 2);
  return base - 2 + nPosition;
}

}  // namespace finishing

using namespace finishing;

StaplePosDlg::StaplePosDlg(INT nPunchCode) : m_nPunchCode(nPunchCode) {}

StaplePosDlg::~StaplePosDlg() = default;

INT_PTR StaplePosDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  if (!pMain) return 0;
  Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  m_pPanel = pPanel;
  // Cleared for each run, or an earlier OK on this object would still count in OnDestroy.
  m_bOk = 0;
  const UINT uTemplate = IsRTLLanguage() ? kPunchPositionTemplateRtl : kPunchPositionTemplate;
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DlgProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == IDOK ? IDOK : 0;
}

INT_PTR StaplePosDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam && !GetWindowLongPtrW(hDlg, GWLP_USERDATA))
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<StaplePosDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the object.
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG: self->OnInitDialog(hDlg); return 1;
    case WM_COMMAND: self->OnCommand(hDlg, LOWORD(wParam)); return 1;
    case WM_CLOSE: self->OnCommand(hDlg, IDCANCEL); return 1;
    case WM_DESTROY:
      self->OnDestroy();
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      return 1;
    case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId); return 1;
    case WM_CONTEXTMENU: self->OnContextHelp(wParam, kContextHelpId); return 1;
    default: return 0;
  }
}

void StaplePosDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {kPunchPositionFrame, 663}, {kPunchPositionLeft, 446}, {kPunchPositionRight, 448},
      {kPunchPositionUpper, 447}, {IDOK, 915},               {IDCANCEL, 916},
  };
  const zv::ui::DlgCaptionString captions[] = {{662, m_szCaption, static_cast<UINT>(std::size(m_szCaption))}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  // The mask drops bits 14 and 15, which would otherwise lift the code above 13 and select
  // position 0.
  m_nPosition = PunchPositionOfCode(m_pMain ? (m_pMain->Punch.wPunch & 0x3FFF) : 0);
  for (INT i = 0; i < 3; ++i) CheckDlgButton(hDlg, kRadios[i], i == m_nPosition ? BST_CHECKED : BST_UNCHECKED);
  ReLayOutControls(hDlg, kLayoutId);
  ShowWindow(hDlg, SW_SHOW);
}

void StaplePosDlg::OnCommand(HWND hDlg, INT nCtrlId) {
  for (INT i = 0; i < 3; ++i) {
    if (nCtrlId != kRadios[i]) continue;
    m_nPosition = i;
    // The panel's profile row: the settings were changed by hand.
    if (m_pPanel)
      if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
    return;
  }
  if (nCtrlId == IDOK) {
    m_bOk = 1;
    EndDialog(hDlg, IDOK);
  } else if (nCtrlId == IDCANCEL) {
    m_bOk = 0;
    EndDialog(hDlg, 0);
  }
}

void StaplePosDlg::OnDestroy() {
  if (m_bOk != 1 || !m_pMain) return;
  // With m_nPunchCode 3 and position 1 the code is 9, so a punch word of 0xC003 becomes 0xC009.
  const INT code = PunchCodeAtPosition(m_nPunchCode, m_nPosition);
  if (code < 0) return;
  m_pMain->Punch.wPunch = static_cast<WORD>((m_pMain->Punch.wPunch & kPunchFlags) | static_cast<WORD>(code));
}
