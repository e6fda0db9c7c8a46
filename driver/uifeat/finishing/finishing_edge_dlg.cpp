/*
 * Runs a modal dialog over four coupled two-bit choices packed into two words of the printer
 * settings. Opening unpacks the words into m_choices, and a radio click goes through
 * UpdateEdgeChoices, which may move the other choices as well. Radio marks and picture ids are
 * then derived afresh from m_choices, so no second copy of the state needs care. Painting depends
 * on rectangles measured once, after the controls have been laid out. The words are written back
 * while the window is destroyed, and only if OK was pressed.
 */
#include "finishing/finishing_edge_dlg.h"

#include <iterator>

#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace finishing {

namespace {

constexpr DWORD kHelpId = 269;
constexpr UINT kLayoutId = 269;
// The picture items in the order their rectangles are kept and painted.
constexpr INT kPictureItems[8] = {1072, 1074, 1073, 1075, 1076, 1077, 1078, 1079};

struct Radio {
  INT id;
  WORD EdgeChoices::*choice;
  WORD value;
};
// Maps a radio to the member it sets and the value it stands for. The table is needed because the
// ids do not follow the values: kEdgeA2 is 1012 and kEdgeA1 is 1013. C and D have rows for 2 and 3
// alone.
constexpr Radio kRadios[] = {
    {kEdgeA0, &EdgeChoices::a, 0}, {kEdgeA1, &EdgeChoices::a, 1}, {kEdgeA2, &EdgeChoices::a, 2},
    {kEdgeA3, &EdgeChoices::a, 3}, {kEdgeB0, &EdgeChoices::b, 0}, {kEdgeB1, &EdgeChoices::b, 1},
    {kEdgeB2, &EdgeChoices::b, 2}, {kEdgeB3, &EdgeChoices::b, 3}, {kEdgeC2, &EdgeChoices::c, 2},
    {kEdgeC3, &EdgeChoices::c, 3}, {kEdgeD2, &EdgeChoices::d, 2}, {kEdgeD3, &EdgeChoices::d, 3},
};

const Radio* RadioOf(INT nCtrlId) {
  for (const Radio& r : kRadios)
    if (r.id == nCtrlId) return &r;
  return nullptr;
}

bool FirstAxis(WORD v) { return v == 0 || v == 1; }
bool SecondAxis(WORD v) { return v == 2 || v == 3; }

}  // namespace

// First stores the clicked value, then repairs the other choices so that the click wins. An id
// with no row in the radio table changes nothing.
void UpdateEdgeChoices(EdgeChoices* p, INT nCtrlId, bool bCapability) {
  if (!p) return;
  EdgeChoices& c = *p;
  if (nCtrlId == 0) {
    // The opening stands for the radio of the current A.
    if (bCapability) nCtrlId = c.a == 3 ? kEdgeA3 : kEdgeA2;
    else nCtrlId = c.a == 1 ? kEdgeA1 : c.a == 2 ? kEdgeA2 : c.a == 3 ? kEdgeA3 : kEdgeA0;
  } else if (const Radio* r = RadioOf(nCtrlId)) {
    c.*(r->choice) = r->value;
  }
  auto fixC = [&] {
    if (!SecondAxis(c.c)) c.c = 2;
  };
  switch (nCtrlId) {
    case kEdgeA0: case kEdgeA1: case kEdgeB0: case kEdgeB1:
      // Picking a first-axis edge pulls the other orientation over. From A=2, B=3 a click on A1
      // gives A=1, B=0 and D=3.
      if (!FirstAxis(c.a)) c.a = 0;
      if (!FirstAxis(c.b)) c.b = 0;
      fixC();
      c.d = static_cast<WORD>(c.a + 2);
      break;
    case kEdgeA2: case kEdgeA3: case kEdgeB2: case kEdgeB3:
      // The mirror case for the second axis, where D follows B. From A=0, B=1 a click on B3 gives
      // B=3, A=2 and D=3.
      if (!SecondAxis(c.a)) c.a = 2;
      if (!SecondAxis(c.b)) c.b = 2;
      fixC();
      c.d = c.b;
      break;
    case kEdgeC2: case kEdgeC3: case kEdgeD2: case kEdgeD3:
      fixC();
      if (!SecondAxis(c.d)) c.d = 2;
      // Here the coupling runs backwards, from D to the orientation it is tied to. With A=0, a
      // click on D3 makes A=1, which keeps D equal to A + 2; on the second axis B takes the value
      // of D.
      if (SecondAxis(c.a)) c.b = c.d;
      else c.a = static_cast<WORD>(c.d - 2);
      break;
    default: break;
  }
}

// Items 1072 and 1074 depend on A or B alone, and 1076 and 1077 refine the same pictures by the
// partner choice. For A=2, B=3 item 1072 gives 50810 and 1076 gives 50812. The C and D pictures
// also depend on the axis of A.
UINT EdgePictureId(INT nItem, const EdgeChoices& c) {
  const bool second = SecondAxis(c.a);
  switch (nItem) {
    case 1072: return c.a == 1 ? 50785 : c.a == 2 ? 50810 : c.a == 3 ? 50798 : 50781;
    case 1076:
      if (c.a == 1) return 50785;
      if (c.a == 2) return c.b == 3 ? 50812 : 50811;
      if (c.a == 3) return c.b == 3 ? 50800 : 50799;
      return 50781;
    case 1074: return c.b == 1 ? 50782 : c.b == 2 ? 50792 : c.b == 3 ? 50803 : 50786;
    case 1077:
      if (c.b == 1) return c.a == 1 ? 50784 : 50783;
      if (c.b == 2) return 50792;
      if (c.b == 3) return 50803;
      return c.a == 1 ? 50788 : 50787;
    case 1073:
      if (c.c == 3) return second ? 50793 : 50789;
      return second ? 50804 : 50807;
    case 1078:
      if (c.c == 3) return second ? (c.b == 3 ? 50795 : 50794) : (c.a == 1 ? 50797 : 50796);
      return second ? (c.b == 3 ? 50806 : 50805) : (c.a == 1 ? 50809 : 50808);
    case 1075:
    case 1079:
      if (c.d == 3) return second ? 50801 : 50802;
      return second ? 50790 : 50791;
    default: return 0;
  }
}

}  // namespace finishing

using namespace finishing;

FINISHINGEDGEDLG::FINISHINGEDGEDLG() = default;
FINISHINGEDGEDLG::~FINISHINGEDGEDLG() = default;

// Blocks until the dialog ends. Without settings it returns 0 and opens no window; a missing
// printer data object counts as no capability.
INT_PTR FINISHINGEDGEDLG::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                  CPanelDlg* pPanel) {
  if (!pMain) return 0;
  Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  m_pPanel = pPanel;
  m_bOk = 0;
  CApiPrinterData* pd = GetPrinterData();
  m_bCapability = pd && pd->CheckModelCapability();
  const UINT uTemplate = IsRTLLanguage() ? kFinishingEdgeTemplateRtl : kFinishingEdgeTemplate;
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DlgProc,
                                    reinterpret_cast<LPARAM>(this));
  // Cancel returns 0 and a failed DialogBoxParamW -1; both reach the caller as 0.
  return r == IDOK ? IDOK : 0;
}

UINT FINISHINGEDGEDLG::PictureOf(INT nItem) const {
  for (INT i = 0; i < kItems; ++i)
    if (kPictureItems[i] == nItem) return m_anPictureId[i];
  return 0;
}

INT_PTR FINISHINGEDGEDLG::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The object arrives with WM_INITDIALOG and is kept in the window. Messages sent earlier find no
  // pointer and get the default handling.
  if (uMsg == WM_INITDIALOG && lParam && !GetWindowLongPtrW(hDlg, GWLP_USERDATA))
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<FINISHINGEDGEDLG*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG: self->OnInitDialog(hDlg); return 1;
    case WM_COMMAND: self->OnCommand(hDlg, LOWORD(wParam)); return 1;
    case WM_CLOSE: self->OnCommand(hDlg, IDCANCEL); return 1;
    // BeginPaint and EndPaint must run as a pair even when nothing is drawn, or Windows keeps
    // sending WM_PAINT for the same region.
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hDlg, &ps);
      if (hdc) self->OnPaint(hDlg, hdc, ps);
      EndPaint(hDlg, &ps);
      return 1;
    }
    case WM_DESTROY:
      // Saving waits until the window goes, and the flag tells OK from Cancel. The pointer is
      // cleared afterwards, so later messages no longer reach the object.
      if (self->m_bOk == 1) self->SaveSettings();
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      return 1;
    case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId); return 1;
    case WM_CONTEXTMENU: self->OnContextHelp(wParam, kHelpId); return 1;
    default: return 0;
  }
}

void FINISHINGEDGEDLG::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {IDOK, 915}, {IDCANCEL, 916}, {kEdgeFrameFirst, 9007}, {kEdgeFrameSecond, 9008}};
  const zv::ui::DlgCaptionString captions[] = {{1943, m_szCaption, static_cast<UINT>(std::size(m_szCaption))}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  if (!IsRTLLanguage()) {
    FitDlgItemToText(hDlg, kEdgeFrameFirst, 8);
    FitDlgItemToText(hDlg, kEdgeFrameSecond, 8);
  }
  if (m_pMain) {
    const WORD w902 = m_pMain->wFeedingEdge, w904 = m_pMain->wFeedingEdge2;
    // Two bits each: a first word of 0xB000 gives A=3 and B=2, and a second word of 0xE gives C=2
    // and D=3.
    m_choices = {static_cast<WORD>((w902 >> 12) & 3u), static_cast<WORD>((w902 >> 14) & 3u),
                 static_cast<WORD>(w904 & 3u), static_cast<WORD>((w904 >> 2) & 3u)};
  }
  UpdateRadios(0);
  UpdatePictures();
  ReLayOutControls(hDlg, kLayoutId);
  // Measured after the layout step, which may move the picture items; older rectangles would make
  // clicks repaint the wrong places.
  for (INT i = 0; i < kItems; ++i) zv::ui::GetDlgItemClientRect(hDlg, kPictureItems[i], &m_arcPicture[i]);
  m_bReady = true;
  ShowWindow(hDlg, SW_SHOW);
}

void FINISHINGEDGEDLG::OnCommand(HWND hDlg, INT nCtrlId) {
  if (nCtrlId == IDOK) {
    m_bOk = 1;
    EndDialog(hDlg, IDOK);
    return;
  }
  if (nCtrlId == IDCANCEL) {
    m_bOk = 0;
    EndDialog(hDlg, 0);
    return;
  }
  // Commands sent while the dialog is still being set up are ignored. The twelve radio ids run
  // without a gap from 1011 to 1022, so one range test covers them.
  if (!m_bReady || nCtrlId < kEdgeA0 || nCtrlId > kEdgeD3) return;
  UpdateRadios(nCtrlId);
  UpdatePictures();
  if (m_pPanel)
    if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
  for (const RECT& r : m_arcPicture) InvalidateRect(hDlg, &r, TRUE);
  UpdateWindow(hDlg);
}

void FINISHINGEDGEDLG::UpdateRadios(INT nCtrlId) {
  HWND h = m_hDlg;
  if (m_bCapability)
    for (INT id : {kEdgeA0, kEdgeA1, kEdgeB0, kEdgeB1}) ShowWindow(GetDlgItem(h, id), SW_HIDE);
  UpdateEdgeChoices(&m_choices, nCtrlId, m_bCapability);
  // Marks are set for all four groups, since one click can change choices in other groups.
  for (const Radio& r : kRadios)
    CheckDlgButton(h, r.id, m_choices.*(r.choice) == r.value ? BST_CHECKED : BST_UNCHECKED);
}

void FINISHINGEDGEDLG::UpdatePictures() {
  for (INT i = 0; i < kItems; ++i) m_anPictureId[i] = EdgePictureId(kPictureItems[i], m_choices);
}

void FINISHINGEDGEDLG::OnPaint(HWND hDlg, HDC, const PAINTSTRUCT& ps) {
  for (INT i = 0; i < kItems; ++i) {
    const RECT& r = m_arcPicture[i];
    // Rectangles that merely touch the damaged area do not count as overlapping and are not drawn.
    const bool bVisible = r.left < ps.rcPaint.right && ps.rcPaint.left < r.right && r.top < ps.rcPaint.bottom &&
                          ps.rcPaint.top < r.bottom;
    if (bVisible) DrawPngInDlgItem(hDlg, &ps, m_anPictureId[i], kPictureItems[i]);
  }
}

void FINISHINGEDGEDLG::SaveSettings() {
  if (!m_pMain) return;
  // Both words are read again here, so changes made to their other bits while the dialog was up
  // survive. A=1, B=0 adds 0x1000 above the kept low twelve bits; C=2, D=3 puts 0xE below the kept
  // upper twelve.
  WORD w902 = m_pMain->wFeedingEdge, w904 = m_pMain->wFeedingEdge2;
  w902 = static_cast<WORD>((w902 & 0x0FFFu) | ((m_choices.a & 3u) << 12) | ((m_choices.b & 3u) << 14));
  w904 = static_cast<WORD>((w904 & ~0xFu) | (m_choices.c & 3u) | ((m_choices.d & 3u) << 2));
  m_pMain->wFeedingEdge = w902;
  m_pMain->wFeedingEdge2 = w904;
}
