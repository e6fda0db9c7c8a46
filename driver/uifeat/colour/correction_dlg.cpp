// The colour correction dialog: which correction modes and lists the model
// offers, the mode rule that enables the controls of the chosen mode, the
// modes and list values written at once, and the ICM fields of OK.
#include "uifeat/correction_dlg.h"

#include <iterator>

#include "colour/dialog_kit.h"
#include "colour/dialog_label_fit.h"
#include "colour/dialog_lists.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/winuser_combobox.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/color_correct_setting_dlg.h"

using namespace zv::uifeat::colourcorrection;

namespace zv::uifeat::colourcorrection {

// Reads the mode from two fields, and the order of the tests settles what happens if more than one
// bit is set: a value of 6 (device and ink) counts as device, and the monitor bit wins over ink.
Mode ModeOf(const PDMAIN& main) {
  const DWORD c = main.Color.dwColorCorrection;
  if (c & 1u) return Mode::kReproduction;
  if (c & 2u) return Mode::kDevice;
  if (c & 8u) return Mode::kHostMatching;
  if (main.Color.dwMonitorSimulation & 1u) return Mode::kMonitor;
  if (c & 4u) return Mode::kInk;
  return Mode::kNone;
}

// Clears the four correction bits and the monitor bit before setting one of them, so the modes
// exclude each other and ModeOf gives back the mode set here. The higher bits of both fields are
// kept, and kNone leaves all five bits clear.
void SetMode(PDMAIN& main, Mode mode) {
  DWORD bit = 0;
  switch (mode) {
    case Mode::kReproduction: bit = 1u; break;
    case Mode::kDevice: bit = 2u; break;
    case Mode::kInk: bit = 4u; break;
    case Mode::kHostMatching: bit = 8u; break;
    default: break;
  }
  main.Color.dwColorCorrection = (main.Color.dwColorCorrection & ~0xFu) | bit;
  main.Color.dwMonitorSimulation = (main.Color.dwMonitorSimulation & ~1u) | (mode == Mode::kMonitor ? 1u : 0u);
}

}  // namespace zv::uifeat::colourcorrection

namespace {

// Windows primary language numbers, compared with the low byte of GetLanguage() in OnInitDialog.
constexpr WORD kLangJapanese = 17, kLangRussian = 25, kLangThai = 30, kLangVietnamese = 42;
constexpr INT kModeButtons[] = {kUnusedMode, kDeviceColour, kInk, kMonitor, kHostMatching};
// Strings and data values are paired by position. Lists are cut from the front by a count, so an
// entry that some models lack must stay behind those that all of them offer.
constexpr UINT kMonitorStrings[] = {295, 296, 297, 298, 299, 398};
constexpr WORD kMonitorData[] = {1, 2, 3, 4, 5, 6};
constexpr UINT kInkStrings[] = {311, 312, 313, 314};
constexpr WORD kInkData[] = {1, 2, 3, 4};
// The monitor list value for which the values button is usable.
constexpr WORD kCustomMonitor = 6;

// Shown by its own style: the dialog itself is not visible yet.
bool IsVisible(HWND hDlg, INT id) {
  HWND h = GetDlgItem(hDlg, id);
  return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
}

}  // namespace

CorrectionDlg::CorrectionDlg() = default;
CorrectionDlg::~CorrectionDlg() = default;

// The panel pointer is stored before the dialog runs, because a click on a mode button refreshes
// the panel while the dialog is still open.
INT_PTR CorrectionDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT CorrectionDlg::GetTemplateId() { return IsRightToLeft() ? kTemplateRtl : kTemplate; }

INT_PTR CorrectionDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CorrectionDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    // OK and Cancel both end here, and OnDestroy then keeps or takes back the changes according to
    // m_nResult.
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    default:
      return zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext) ? TRUE : FALSE;
  }
}


void CorrectionDlg::RefreshPanel() {
  ++m_nRefreshes;
  zv::uifeat::RefreshPanelProfile(m_pPanel);
}

// wColorReprod follows the mode on colour UI types 4 to 6 only.
void CorrectionDlg::SetColourReproduction(WORD wFrom1, WORD wFrom2, WORD wTo) {
  // Replaces the table id just when it is one of the two named values, so another choice survives
  // a change of mode. With (0, 21, 100), 21 becomes 100 while 14 stays 14.
  if (!ReproductionFollowsMode()) return;
  if (m_pdMain->wColorTableId == wFrom1 || m_pdMain->wColorTableId == wFrom2) m_pdMain->wColorTableId = wTo;
}

BOOL CorrectionDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  m_pdMain = pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr;
  m_pDevMode = pd ? pd->GetDevModeW() : nullptr;
  // Without these pointers the dialog is still shown, but m_bReady is not set. OK and Cancel then
  // close it, while the other controls and OnDestroy do nothing.
  if (!pSetup || !m_pModelHeader || !m_pdMain || !m_pDevMode) {
    ShowWindow(hDlg, SW_SHOW);
    return TRUE;
  }
  m_pSetup = pSetup;

  const zv::ui::DlgControlString controls[] = {
      {1, 915},       {2, 916},       {kGroup, 6441},   {kUnusedMode, 6442},   {kUnusedMode2, 6443},
      {kHostMatching, 6444}, {kUnusedButton, 6445}, {kDeviceColour, 6446}, {kMonitor, 6447}, {kValues, 6021},
      {kInk, 6448},   {kColorimetric, 145}, {kContrast, 146}, {kSaturate, 147},
  };
  zv::ui::DlgCaptionString captions[] = {{6440, m_szTitle, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  const WORD wLang = static_cast<WORD>(GetLanguage() & 0xFFu);
  // Has to follow LoadDlgStrings, which puts the normal caption on the same button.
  if (wLang == kLangJapanese) SetDlgItemTextW(hDlg, kValues, u"...");
  SetWindowTextW(hDlg, m_szTitle);

  m_dwPdl = pSetup->bPdlId;
  m_dwUiType = ModelHeaderWords(m_pModelHeader).ColourUiType();
  HideDlgItem(hDlg, kUnusedButton);
  DisableDlgItem(hDlg, kUnusedButton);

  // The Windows intent values are 1 for saturation, 2 for contrast and 3 for colorimetric;
  // anything else is taken as 3. The choice lives in m_dwIntent and reaches the DEVMODE when the
  // dialog is closed with OK.
  m_dwIntent = m_pDevMode->dmICMIntent;
  if (m_dwIntent != 1 && m_dwIntent != 2) m_dwIntent = 3;
  CheckDlgButton(hDlg, kColorimetric, m_dwIntent == 3 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kContrast, m_dwIntent == 2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kSaturate, m_dwIntent == 1 ? BST_CHECKED : BST_UNCHECKED);
  if (wLang == kLangRussian) {
    WidenIntentButton(kContrast);
    WidenIntentButton(kSaturate);
  } else if (wLang == kLangThai) {
    WidenIntentButton(kContrast);
  }
  if (!IsRightToLeft()) zv::uifeat::FitLabelToWholeText(hDlg, kIntentLabel, 8);

  // A stored reproduction mode has no button in this dialog, so it is turned into device colour
  // before the controls are set up. This happens before the values for Cancel are saved, so Cancel
  // returns to device colour.
  if (ModeOf(*m_pdMain) == Mode::kReproduction) {
    SetMode(*m_pdMain, Mode::kDevice);
    m_pDevMode->dmICMMethod = 1;
    zv::uifeat::EnableDlgItems(m_hDlg, {kColorimetric, kContrast, kSaturate}, false);
    SetColourReproduction(0, 21, 100);
  }
  ApplyModeRule();
  ApplyColourUiType();

  if (m_dwUiType == 1 || m_dwUiType == 2) {
    FillList(kMonitorList, kMonitorStrings, kMonitorData, m_dwUiType == 1 ? 6 : 1);
    // UI type 2 offers just the first monitor entry, so any other stored profile is set to 1
    // before the selection is made.
    if (m_dwUiType == 2 && (m_pdMain->Color.wMonitorProfile & 0xFu) != 1)
      m_pdMain->Color.wMonitorProfile = static_cast<WORD>((m_pdMain->Color.wMonitorProfile & ~0xFu) | 1u);
    // The value handed back by the selection is written to pdMain, within the low four bits, so
    // that the stored profile agrees with the list. The ink list below does the same with three
    // bits.
    const WORD wMonitor = SelectByItemData(kMonitorList, m_pdMain->Color.wMonitorProfile & 0xFu);
    m_pdMain->Color.wMonitorProfile = static_cast<WORD>((m_pdMain->Color.wMonitorProfile & ~0xFu) | (wMonitor & 0xFu));
    UpdateValuesButton();
    FillList(kInkList, kInkStrings, kInkData, m_dwUiType == 1 ? 4 : 2);
    const WORD wInk = SelectByItemData(kInkList, m_pdMain->Color.wInkSimulation & 7u);
    m_pdMain->Color.wInkSimulation = static_cast<WORD>((m_pdMain->Color.wInkSimulation & ~7u) | (wInk & 7u));
  }

  // With the security lock all choices are disabled but still visible, so the settings can be read
  // and the dialog closed.
  if (pSetup->sAdminFlags.dwFlags & kAdminFlagSecurityLock) {
    zv::uifeat::EnableDlgItems(m_hDlg, {kHostMatching, kColorimetric, kContrast, kSaturate, kDeviceColour, kMonitor, kMonitorList, kValues,
                kInk, kInkList},
               false);
  } else {
    // Run a second time because ApplyColourUiType may have changed the mode, and filling the lists
    // may have changed the monitor profile that decides about the values button.
    ApplyModeRule();
    if (IsVisible(hDlg, kMonitor)) EnableDlgItem(hDlg, kMonitor);
    if (IsVisible(hDlg, kInk)) EnableDlgItem(hDlg, kInk);
  }

  // The state Cancel returns to. Each value is masked to the bits this dialog changes, so that
  // OnDestroy can put it back with a plain OR. It must be taken before the user can click
  // anything.
  m_wSavedCorrect = static_cast<WORD>(m_pdMain->Color.dwColorCorrection & 0xFu);
  m_wSavedInk = static_cast<WORD>(m_pdMain->Color.wInkSimulation & 7u);
  m_wSavedMonitorMode = static_cast<WORD>(m_pdMain->Color.dwMonitorSimulation & 1u);
  m_wSavedMonitor = static_cast<WORD>(m_pdMain->Color.wMonitorProfile & 0xFu);
  m_dwSavedIcmMethod = m_pDevMode->dmICMMethod;
  m_wSavedReprod = m_pdMain->wColorTableId;

  for (INT id : {kUnusedMode, kUnusedMode2}) {
    HideDlgItem(hDlg, id);
    DisableDlgItem(hDlg, id);
  }
  // Close the hidden mode button's row: the rows below it move up by one,
  // and the frame around them shrinks with them.
  const INT d = zv::uifeat::DlgItemRect(hDlg, kDeviceColour).top - zv::uifeat::DlgItemRect(hDlg, kMonitor).top;
  zv::uifeat::MoveDlgItemsBy(hDlg, {kMonitor, kMonitorList, kValues, kInk, kInkList, IDOK, IDCANCEL}, 0, d);
  zv::ui::ResizeDlgItemBy(hDlg, kGroup, 0, d);
  zv::ui::ResizeWindowBy(hDlg, 0, d);
  zv::ui::MoveDlgItemBy(hDlg, kDeviceColour, 0, zv::uifeat::DlgItemRect(hDlg, kUnusedMode).top - zv::uifeat::DlgItemRect(hDlg, kDeviceColour).top);

  if (HWND hList = GetDlgItem(hDlg, kMonitorList))
    SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(GetSmallFont()), FALSE);
  ReLayOutControls(hDlg, kTemplate);
  if (wLang == kLangRussian) {
    // Widens just the opened list, so that longer names fit without changing the closed control.
    SendDlgItemMessageW(hDlg, kMonitorList, CB_SETDROPPEDWIDTH, 135, 0);
  } else if (wLang == kLangVietnamese) {
    zv::ui::ResizeDlgItemBy(hDlg, kContrast, 5, 0);
    zv::ui::ResizeWindowBy(hDlg, 10, 0);
    for (INT id : {IDOK, IDCANCEL}) zv::ui::MoveDlgItemBy(hDlg, id, 10, 0);
  }
  // Set last: until now OnCommand ignores what the controls report, so filling the lists and
  // checking buttons cannot write settings or refresh the panel.
  m_bReady = true;
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

// Room for a two-line caption. The frame around the modes and the rows
// below the intent buttons (the hidden mode buttons too, whose row the
// device colour button takes later) move with it.
void CorrectionDlg::WidenIntentButton(INT nId) {
  // Adds the button's own height once more, which doubles it. The frames, the window and
  // everything below grow or move by the same amount, so this has to run before the row positions
  // are measured in OnInitDialog.
  const RECT rc = zv::uifeat::DlgItemRect(m_hDlg, nId);
  const INT h = rc.bottom - rc.top;
  zv::ui::ResizeDlgItemBy(m_hDlg, nId, 0, h);
  zv::ui::ResizeDlgItemBy(m_hDlg, kIntentGroup, 0, h);
  zv::ui::ResizeDlgItemBy(m_hDlg, kGroup, 0, h);
  zv::ui::ResizeWindowBy(m_hDlg, 0, h);
  zv::uifeat::MoveDlgItemsBy(m_hDlg, {kUnusedMode, kUnusedMode2, kDeviceColour, kMonitor, kMonitorList, kValues, kInk, kInkList}, 0, h);
  // The saturation button sits below the contrast button and has to make room when that one grows.
  // When the saturation button itself grows, just OK and Cancel follow.
  if (nId == kContrast) zv::uifeat::MoveDlgItemsBy(m_hDlg, {IDOK, IDCANCEL, kSaturate}, 0, h);
  if (nId == kSaturate) zv::uifeat::MoveDlgItemsBy(m_hDlg, {IDOK, IDCANCEL}, 0, h);
}

// Works from the general to the particular: the mode buttons are enabled, then the model type
// takes away what it does not offer, then the current mode settles the lists and intent buttons. A
// later step may override an earlier one, so the order matters.
void CorrectionDlg::ApplyModeRule() {
  zv::uifeat::EnableDlgItems(m_hDlg, {kHostMatching, kDeviceColour, kMonitor, kUnusedMode}, true);
  const Mode mode = ModeOf(*m_pdMain);
  if (m_dwUiType == 1 && m_dwPdl != 3) {
    zv::uifeat::EnableDlgItems(m_hDlg, {kInk, kInkList}, false);
  } else if (m_dwUiType >= 4 && m_dwUiType <= 7) {
    zv::uifeat::EnableDlgItems(m_hDlg, {kMonitor, kMonitorList, kValues, kInk, kInkList}, false);
  } else {
    EnableDlgItem(m_hDlg, kInk);
    zv::uifeat::EnableDlgItems(m_hDlg, {kInkList}, mode == Mode::kInk);
  }
  switch (mode) {
    // Colour reproduction is not offered here: its controls stay as in
    // device colour, the intents unusable.
    case Mode::kReproduction:
    case Mode::kDevice:
      zv::uifeat::EnableDlgItems(m_hDlg, {kColorimetric, kContrast, kSaturate, kInkList, kMonitorList, kValues}, false);
      break;
    case Mode::kHostMatching:
      // The rendering intents can be chosen in host matching only; every other mode handled here
      // disables them, apart from kNone, which leaves them as they are.
      zv::uifeat::EnableDlgItems(m_hDlg, {kColorimetric, kContrast, kSaturate}, true);
      zv::uifeat::EnableDlgItems(m_hDlg, {kInkList, kMonitorList, kValues}, false);
      break;
    case Mode::kMonitor:
      zv::uifeat::EnableDlgItems(m_hDlg, {kColorimetric, kContrast, kSaturate, kInkList}, false);
      EnableDlgItem(m_hDlg, kMonitorList);
      zv::uifeat::EnableDlgItems(m_hDlg, {kValues}, (m_pdMain->Color.wMonitorProfile & 0xFu) == kCustomMonitor);
      break;
    case Mode::kInk:
      zv::uifeat::EnableDlgItems(m_hDlg, {kColorimetric, kContrast, kSaturate, kMonitorList, kValues}, false);
      EnableDlgItem(m_hDlg, kInkList);
      break;
    case Mode::kNone:
      break;
  }
}

// Makes the frame end 11 pixels below the given control and moves OK, Cancel and the window edge
// by the same amount. With the control's bottom at 200 and the frame's at 250, g is -39 and
// everything moves up.
void CorrectionDlg::FitGroupTo(INT nId) {
  const INT g = zv::uifeat::DlgItemRect(m_hDlg, nId).bottom + 11 - zv::uifeat::DlgItemRect(m_hDlg, kGroup).bottom;
  zv::ui::ResizeDlgItemBy(m_hDlg, kGroup, 0, g);
  zv::uifeat::MoveDlgItemsBy(m_hDlg, {IDOK, IDCANCEL}, 0, g);
  zv::ui::ResizeWindowBy(m_hDlg, 0, g);
}

// Shows or hides the rows by model type, shrinks the frame to the last visible row, and then
// checks the button of the current mode. On UI type 2 the ink row appears for page language id 3
// alone; types 3 to 7 keep neither monitor nor ink.
void CorrectionDlg::ApplyColourUiType() {
  if (m_dwUiType == 1) {
    ShowDlgItem(m_hDlg, kInk);
    ShowDlgItem(m_hDlg, kInkList);
  } else if (m_dwUiType == 2) {
    if (m_dwPdl == 3) {
      ShowDlgItem(m_hDlg, kInk);
      ShowDlgItem(m_hDlg, kInkList);
      FitGroupTo(kInkList);
    } else {
      HideDlgItem(m_hDlg, kInk);
      HideDlgItem(m_hDlg, kInkList);
      FitGroupTo(kMonitorList);
    }
  } else if (m_dwUiType >= 3 && m_dwUiType <= 7) {
    for (INT id : {kMonitor, kMonitorList, kValues, kInk, kInkList}) {
      HideDlgItem(m_hDlg, id);
      DisableDlgItem(m_hDlg, id);
    }
    FitGroupTo(kDeviceColour);
  }

  const WORD wMode = static_cast<WORD>(m_pdMain->Color.wColorMode & 7u);
  const bool bGrey = wMode == 2 || (wMode == 3 && (m_pdMain->Color.wFlags & 0x40u));
  const DWORD c = m_pdMain->Color.dwColorCorrection;
  INT nCheck = 0;
  // Host matching is not kept when the job prints in grey. The mode becomes reproduction, a table
  // id of 21 or 100 becomes 0, and no button is checked because nCheck stays 0.
  if ((c & 8u) && bGrey) {
    SetMode(*m_pdMain, Mode::kReproduction);
    SetColourReproduction(21, 100, 0);
  } else if (c & 8u) {
    SetColourReproduction(0, 100, 21);
    nCheck = kHostMatching;
  } else if (c & 2u) {
    nCheck = kDeviceColour;
  } else if ((c & 4u) && m_dwPdl == 3) {
    nCheck = kInk;
  } else if (m_pdMain->Color.dwMonitorSimulation & 1u) {
    nCheck = kMonitor;
  }
  if (!nCheck) return;
  // Sets every mode button in the list, the hidden one included, so a check left on another button
  // is cleared.
  for (INT id : kModeButtons) CheckDlgButton(m_hDlg, id, id == nCheck ? BST_CHECKED : BST_UNCHECKED);
}

void CorrectionDlg::FillList(INT nId, const UINT* pStrings, const WORD* pData, INT nCount) {
  zv::uifeat::FillList(*this, GetDlgItem(m_hDlg, nId), pStrings, pData, nCount);
}

WORD CorrectionDlg::SelectByItemData(INT nId, WORD wValue) {
  return zv::uifeat::SelectListValue(GetDlgItem(m_hDlg, nId), wValue);
}

INT CorrectionDlg::SelectedItemData(INT nId) const { return zv::uifeat::SelectedListData(GetDlgItem(m_hDlg, nId)); }

void CorrectionDlg::UpdateValuesButton() {
  if (m_dwUiType == 1) {
    ShowDlgItem(m_hDlg, kValues);
    zv::uifeat::EnableDlgItems(m_hDlg, {kValues}, (m_pdMain->Color.wMonitorProfile & 0xFu) == kCustomMonitor);
  } else if (m_dwUiType == 2) {
    // Type 2 has no custom monitor entry, so the values button goes and the list is widened to the
    // button's right edge. In right-to-left layouts the list keeps its width.
    HideDlgItem(m_hDlg, kValues);
    if (!IsRightToLeft())
      zv::ui::ResizeDlgItemBy(m_hDlg, kMonitorList, zv::uifeat::DlgItemRect(m_hDlg, kValues).right - zv::uifeat::DlgItemRect(m_hDlg, kMonitorList).right,
                              0);
  }
}

// Writes the mode to pdMain and the DEVMODE at once, so that the panel shows its effect while the
// dialog is open; OnDestroy takes it back on Cancel. The panel is refreshed once, after all fields
// agree.
void CorrectionDlg::OnModeButton(INT nId) {
  const bool bHost = nId == kHostMatching;
  SetMode(*m_pdMain, nId == kDeviceColour ? Mode::kDevice
                     : nId == kInk        ? Mode::kInk
                     : nId == kMonitor    ? Mode::kMonitor
                                          : Mode::kHostMatching);
  // In the DEVMODE, 2 leaves colour matching to Windows and 1 turns it off, so just host matching
  // uses 2.
  m_pDevMode->dmICMMethod = bHost ? 2 : 1;
  zv::uifeat::EnableDlgItems(m_hDlg, {kColorimetric, kContrast, kSaturate}, bHost);
  if (nId == kDeviceColour) {
    SetColourReproduction(0, 21, 100);
    zv::uifeat::EnableDlgItems(m_hDlg, {kInkList, kMonitorList, kValues}, false);
  } else if (nId == kInk) {
    EnableDlgItem(m_hDlg, kInkList);
    zv::uifeat::EnableDlgItems(m_hDlg, {kMonitorList, kValues}, false);
    // Choosing the mode also stores the entry its list is showing. A negative value means that
    // nothing is selected, and the stored value is then kept.
    const INT v = SelectedItemData(kInkList);
    if (v >= 0)
      m_pdMain->Color.wInkSimulation = static_cast<WORD>((m_pdMain->Color.wInkSimulation & ~7u) | (v & 7));
  } else if (nId == kMonitor) {
    DisableDlgItem(m_hDlg, kInkList);
    EnableDlgItem(m_hDlg, kMonitorList);
    const INT v = SelectedItemData(kMonitorList);
    if (v >= 0)
      m_pdMain->Color.wMonitorProfile = static_cast<WORD>((m_pdMain->Color.wMonitorProfile & ~0xFu) | (v & 0xF));
    zv::uifeat::EnableDlgItems(m_hDlg, {kValues}, (m_pdMain->Color.wMonitorProfile & 0xFu) == kCustomMonitor);
  } else {
    SetColourReproduction(0, 100, 21);
    zv::uifeat::EnableDlgItems(m_hDlg, {kInkList, kMonitorList, kValues}, false);
  }
  RefreshPanel();
}

void CorrectionDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // OK and Cancel come before the m_bReady test so that the dialog can be closed even if its
  // set-up stopped early. m_nResult is set before EndDialog, as OnDestroy reads it.
  if (id == IDOK) {
    m_nResult = 1;
    EndDialog(m_hDlg, IDOK);
    return;
  }
  if (id == IDCANCEL) {
    m_nResult = 0;
    EndDialog(m_hDlg, 0);
    return;
  }
  if (!m_bReady) return;
  switch (id) {
    case kDeviceColour:
    case kInk:
    case kMonitor:
    case kHostMatching:
      if (code == BN_CLICKED) OnModeButton(id);
      break;
    case kMonitorList: {
      if (code != CBN_SELCHANGE) break;
      const INT v = SelectedItemData(kMonitorList);
      // Choosing the same entry again changes nothing and so does not refresh the panel.
      if (v < 0 || static_cast<WORD>(v) == (m_pdMain->Color.wMonitorProfile & 0xFu)) break;
      m_pdMain->Color.wMonitorProfile = static_cast<WORD>((m_pdMain->Color.wMonitorProfile & ~0xFu) | (v & 0xF));
      zv::uifeat::EnableDlgItems(m_hDlg, {kValues}, v == kCustomMonitor);
      RefreshPanel();
      break;
    }
    case kInkList: {
      if (code != CBN_SELCHANGE) break;
      const INT v = SelectedItemData(kInkList);
      if (v < 0 || static_cast<WORD>(v) == (m_pdMain->Color.wInkSimulation & 7u)) break;
      m_pdMain->Color.wInkSimulation = static_cast<WORD>((m_pdMain->Color.wInkSimulation & ~7u) | (v & 7));
      RefreshPanel();
      break;
    }
    case kColorimetric:
    case kContrast:
    case kSaturate:
      // Stored in the member alone; unlike the mode, the intent is not written to the DEVMODE
      // until OK, so Cancel has nothing to restore for it.
      m_dwIntent = id == kColorimetric ? 3 : (id == kContrast ? 2 : 1);
      RefreshPanel();
      break;
    case kValues: {
      CColorCorrectSettingDlg values;
      // The inner dialog gets m_pdMain itself, so it works on the same settings as this one.
      values.DoModal(m_hDlg, m_pdMain, m_pCtrlCollection);
      break;
    }
    default:
      break;
  }
}

void CorrectionDlg::OnDestroy() {
  // If the set-up stopped early, nothing was saved, and restoring would write values that were
  // never read.
  if (!m_bReady) return;
  if (m_nResult == 1) {
    const Mode mode = ModeOf(*m_pdMain);
    if (mode == Mode::kReproduction) {
      m_pDevMode->dmICMMethod = 1;
    } else if (mode == Mode::kHostMatching) {
      // Sets the fields that follow from the final mode. The table id is assigned outright here,
      // whatever it was, while SetColourReproduction replaces named values only.
      m_pDevMode->dmICMMethod = 2;
      if (ReproductionFollowsMode()) m_pdMain->wColorTableId = 21;
    } else {
      m_pDevMode->dmICMMethod = 1;
      if (ReproductionFollowsMode()) m_pdMain->wColorTableId = 100;
    }
    m_pDevMode->dmICMIntent = m_dwIntent;
    return;
  }
  DebugPrint("correct color cancel\n");
  // Replaces just the bits this dialog owns: a current 0x38 with a saved 2 becomes 0x32. Other
  // bits changed in the meantime are kept.
  m_pdMain->Color.dwColorCorrection = (m_pdMain->Color.dwColorCorrection & ~0xFu) | m_wSavedCorrect;
  m_pdMain->Color.wInkSimulation = static_cast<WORD>((m_pdMain->Color.wInkSimulation & ~7u) | m_wSavedInk);
  m_pdMain->Color.dwMonitorSimulation = (m_pdMain->Color.dwMonitorSimulation & ~1u) | m_wSavedMonitorMode;
  m_pdMain->Color.wMonitorProfile = static_cast<WORD>((m_pdMain->Color.wMonitorProfile & ~0xFu) | m_wSavedMonitor);
  // What the mode buttons wrote at once goes back too.
  m_pDevMode->dmICMMethod = m_dwSavedIcmMethod;
  m_pdMain->wColorTableId = m_wSavedReprod;
}
