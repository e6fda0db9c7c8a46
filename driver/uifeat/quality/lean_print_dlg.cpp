// The toner-saving print-mode dialog: which levels the model offers, when
// the level group is usable, the picture of the choice and the LeanPrint
// fields of pdMain written on OK.
#include "uifeat/lean_print_dlg.h"

#include <algorithm>
#include <iterator>

#include "colour/dialog_kit.h"
#include "colour/dialog_label_fit.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/winuser_dialog.h"

using namespace zv::uifeat::leanprint;

namespace zv::uifeat::leanprint {

// Lets the user pick a toner-saving level from 0 to 3 and writes it to the print data when the
// dialog is destroyed after OK. OnInitDialog works out from the model header and colour mode
// whether the group is usable and which buttons appear. A click then stores the button's index in
// m_bLevel and invalidates the picture. OnPaint asks PictureOf for the image matching colour,
// group state and level, so the three must be current before a repaint. Cancel leaves the print
// data alone.
UINT PictureOf(bool bColourShown, bool bGroupDisabled, BYTE bLevel) {
  const bool bOn = bLevel >= 1 && bLevel <= 3;
  if (bColourShown) return bGroupDisabled ? 50109 : (bOn ? 50124 : 50191);
  return bGroupDisabled ? 50123 : (bOn ? 50121 : 50122);
}

}  // namespace zv::uifeat::leanprint

namespace {

// OK and Cancel are not in this list, so disabling the group never blocks closing the dialog.
constexpr INT kGroup[] = {kTitle, kSeparator, 1700, 1699, kPicture, 1706, 1705};

// The mode is the low three bits; missing print data counts as mode 0.
WORD ColourModeOf(const PDMAIN* pMain) { return pMain ? static_cast<WORD>(pMain->Color.wColorMode & 7u) : 0; }

}  // namespace

// The starting level comes from the caller's entry, not from PDMAIN, whose own level is read only
// in OnDestroy.
LeanPrintDlg::LeanPrintDlg(const CustomQualityEntry& entry) : m_bLevel(entry.bLeanPrintLevel) {}

LeanPrintDlg::~LeanPrintDlg() = default;

INT_PTR LeanPrintDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT LeanPrintDlg::GetTemplateId() { return IsRightToLeft() ? kTemplateRtl : kTemplate; }

INT_PTR LeanPrintDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<LeanPrintDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
      if (BeginPaint(hDlg, &ps)) {
        self->OnPaint(&ps);
        EndPaint(hDlg, &ps);
      }
      return TRUE;
    }
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kContextHelp);
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

bool LeanPrintDlg::ColourShown() const {
  const ModelHeaderWords words(m_pModelHeader);
  return words.IsColorDevice() && ColourModeOf(Main()) != 2;
}

// Records the state as well as setting the controls, because PictureOf shows a different image for
// a disabled group.
void LeanPrintDlg::EnableGroup(bool bEnable) {
  for (INT id : kGroup) {
    if (bEnable)
      EnableDlgItem(m_hDlg, id);
    else
      DisableDlgItem(m_hDlg, id);
  }
  m_bGroupDisabled = !bEnable;
}

BOOL LeanPrintDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  WCHAR szCaption[kResStringChars] = {};
  const zv::ui::DlgControlString controls[] = {
      {1, 915}, {2, 916}, {kTitle, 21}, {1700, 561}, {1699, 562}, {1706, 1502}, {1705, 1503},
  };
  zv::ui::DlgCaptionString captions[] = {{21, szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, szCaption);
  // The whole title: the framework's fit keeps only part of a wide text.
  if (!IsRightToLeft()) zv::uifeat::FitLabelToWholeText(hDlg, kTitle, 8);

  const ModelHeaderWords words(m_pModelHeader);
  const ModelHeader header(m_pModelHeader);
  const bool bSeveral = header.Has(model_header::kSeveralLeanPrintLevels);
  if (words.IsColorDevice()) {
    const PDMAIN* pMain = Main();
    const WORD wMode = ColourModeOf(pMain);
    const bool bGrey = wMode == 2 || (wMode == 3 && pMain && (pMain->Color.wFlags & 0x40u));
    // On colour devices the group is usable with several levels, with the every-colour-mode
    // feature, or when printing grey on a model whose UI type is not 4. Grey means mode 2, or mode
    // 3 with flag 0x40. Other devices skip this and keep the template's state.
    EnableGroup(bSeveral || header.Has(model_header::kLeanPrintEveryColourMode) || (words.ColourUiType() != 4 && bGrey));
  }

  if (!header.Has(model_header::kQualityRecordLift) && bSeveral) {
    RECT rcOn{}, rcOff{};
    zv::ui::GetDlgItemClientRect(hDlg, 1700, &rcOn);
    zv::ui::GetDlgItemClientRect(hDlg, 1699, &rcOff);
    // The distance between the two replaced buttons, by which 1706 is moved: with tops at 40 and
    // 56 it is -16, one row up. The replaced pair is disabled as well as hidden, undoing any
    // enabling above.
    const INT d = rcOn.top - rcOff.top;
    for (INT id : {1700, 1699}) {
      HideDlgItem(hDlg, id);
      DisableDlgItem(hDlg, id);
    }
    zv::ui::MoveDlgItemBy(hDlg, 1706, 0, d);
    ShowDlgItem(hDlg, 1706);
    ShowDlgItem(hDlg, 1705);
    m_bSeveralLevels = true;
    const BYTE bPdl = m_pSetup ? m_pSetup->bPdlId : 0;
    // Comes after the colour decision so that it overrides it: with other PDL ids, or with no
    // setup data, the whole group is disabled.
    if (bPdl != 3 && bPdl != 7 && bPdl != 11) EnableGroup(false);
  }

  zv::ui::GetDlgItemClientRect(hDlg, kPicture, &m_rcPicture);
  CheckButtons();
  m_bInitialised = true;
  // EnableGroup covers these two buttons too, so they are disabled again where the model lacks
  // several levels.
  if (!m_bSeveralLevels) {
    DisableDlgItem(hDlg, 1705);
    DisableDlgItem(hDlg, 1706);
  }
  ReLayOutControls(hDlg, kTemplate);
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

void LeanPrintDlg::CheckButtons() {
  const ModelHeaderWords words(m_pModelHeader);
  // These models show 1699 checked whatever the level is; m_bLevel itself is not changed.
  if (words.ColourUiType() == 4 && !ModelHeader(m_pModelHeader).Has(model_header::kSeveralLeanPrintLevels)) {
    CheckDlgButton(m_hDlg, 1699, BST_CHECKED);
    CheckDlgButton(m_hDlg, 1700, BST_UNCHECKED);
    return;
  }
  // The level is an index into kLevelButtons, and a level above 3 leaves all four unchecked.
  for (INT level = 0; level < 4; ++level)
    CheckDlgButton(m_hDlg, kLevelButtons[level], level == m_bLevel ? BST_CHECKED : BST_UNCHECKED);
}

void LeanPrintDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  if (id == IDOK) {
    m_bOk = true;
    EndDialog(m_hDlg, 1);
    return;
  }
  if (id == IDCANCEL) {
    m_bOk = false;
    EndDialog(m_hDlg, 0);
    return;
  }
  if (!m_bInitialised) return;
  const INT* pButton = std::find(std::begin(kLevelButtons), std::end(kLevelButtons), id);
  if (pButton == std::end(kLevelButtons)) return;
  // The position in kLevelButtons is the level, so the array's order must not change.
  m_bLevel = static_cast<BYTE>(pButton - std::begin(kLevelButtons));
  InvalidateRect(m_hDlg, &m_rcPicture, TRUE);
  // Paints the new picture at once, before the panel is refreshed.
  UpdateWindow(m_hDlg);
  zv::uifeat::RefreshPanelProfile(m_pPanel);
}

void LeanPrintDlg::OnPaint(const PAINTSTRUCT* pPaint) {
  if (!RectVisible(pPaint->hdc, &m_rcPicture)) return;
  // The image is chosen at paint time, so a change of level needs only an invalidated rectangle.
  m_uPicture = PictureOf(ColourShown(), m_bGroupDisabled, m_bLevel);
  DrawPngInDlgItem(m_hDlg, pPaint, m_uPicture, kPicture);
}

void LeanPrintDlg::OnDestroy() {
  PDMAIN* pMain = Main();
  if (!m_bOk || !pMain) return;
  // The old level must be read before it is overwritten. It is kept for restoring only when not 0:
  // going from 2 to 0 records 2, while going from 0 to 1 leaves the earlier record.
  const BYTE bOld = GetLeanPrintLevel(*pMain);
  if (bOld != 0) pMain->wLeanPrintRestoreLevel = bOld;
  SetLeanPrintLevel(*pMain, m_bLevel);
  pMain->LeanPrint.bLevel = m_bLevel;
}
