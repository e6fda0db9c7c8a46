// The custom quality dialog: the resolution modes the PDL offers, smoothing,
// and the quality fields of pdMain written on OK.
#include "uifeat/quality_custom_dlg.h"

#include <algorithm>
#include <cstring>

#include "colour/dialog_label_fit.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/winuser_dialog.h"
#include "src/enforced_settings.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace zv::uifeat::quality;

// Offers up to four print resolutions plus smoothing, and writes the choice to the print data when
// the dialog is destroyed after OK. The model record supplies a list of modes to show and a
// separate mask of modes to enable. OnInitDialog hides unused groups, closes the gaps, and only
// then takes the picture rectangles that painting relies on. Mode, resolution and fast flag
// describe one choice and change together. Clicks update them, repaint the affected picture and
// notify the panel.
CustomQualityModes ReadCustomQualityModes(const ModelDataRecord* pRecord) {
  CustomQualityModes modes;
  // A missing or short record gives the default modes, and the length is checked before any field
  // is read.
  if (!pRecord || pRecord->dwLength < MD_PDL_QUALITY_SIZE) return modes;
  const WORD wCount = ReadMDField<WORD>(pRecord, offsetof(MDPdlQualityRecord, wSlotCount));
  // The count comes from the record, so it is capped at what awModes can hold; further slots are
  // ignored.
  modes.nCount = std::min<INT>(wCount, CustomQualityModes::kMaxListed);
  for (INT i = 0; i < modes.nCount; ++i)
    modes.awModes[i] = ReadMDField<WORD>(pRecord, static_cast<DWORD>(offsetof(MDPdlQualityRecord, wSlots) + 2 * i));
  modes.wEnabledMask = ReadMDField<WORD>(pRecord, offsetof(MDPdlQualityRecord, wKindMask));
  return modes;
}

CustomQualityModes CustomQualityModesOf(CApiPrinterData* pPrinterData, BYTE bPdlClass) {
  return ReadCustomQualityModes(enforced::PdlQualityRecord(pPrinterData, bPdlClass));
}

namespace zv::uifeat::quality {

// Resolution and fast flag together give the button index: 1200 is mode 0, 600 is mode 2, and
// either with the flag is mode 1. Plain 300 is mode 3. Other pairs give -1, for which no button is
// checked and no picture is chosen.
INT ModeOf(LONG nResolution, BYTE bFast1200) {
  if (nResolution == 1200) return bFast1200 ? 1 : 0;
  if (nResolution == 600) return bFast1200 ? 1 : 2;
  if (nResolution == 300 && !bFast1200) return 3;
  return -1;
}

UINT QualityPicture(WORD wEnabledSet, INT nMode) {
  // Zero means no picture, and ChoosePictures then keeps the one it has.
  if (nMode < 0 || nMode > 3 || wEnabledSet > 15) return 0;
  if (ModeCount(wEnabledSet) == 1) return 1138;
  if (!(wEnabledSet & (1u << nMode))) return 0;
  // The lowest offered mode shows 1139, mode 0 always 2532, and the middle
  // ones 169 (Fast 1200) and 1138 (600 dpi), except that a set of two shows
  // 1139 for its lower mode and mode 1 shows 1138 beside 0 and 2 only.
  INT lowest = 3;
  while (lowest > 0 && !(wEnabledSet & (1u << lowest))) --lowest;
  // The lowest quality is the highest-numbered mode in the set. With all four offered (15), modes
  // 0 to 3 give 2532, 169, 1138 and 1139; with set 7, mode 2 is lowest and gives 1139, and mode 1
  // gives 1138.
  if (nMode == 0) return 2532;
  if (nMode == lowest) return 1139;
  if (nMode == 1) return wEnabledSet == 7 ? 1138 : 169;
  return 1138;
}

// The family number is looked up only within its device class; any class other than 2 or 3 gives
// false.
bool IsSmoothingModel(DWORD dwDeviceClass, DWORD dwFamily) {
  static constexpr DWORD kClass2[] = {92, 94, 95, 98, 99};
  static constexpr DWORD kClass3[] = {34, 36, 37, 38, 39, 40, 51, 52, 53, 54, 59, 61, 62, 63, 64, 65};
  if (dwDeviceClass == 2) return std::find(std::begin(kClass2), std::end(kClass2), dwFamily) != std::end(kClass2);
  if (dwDeviceClass == 3) return std::find(std::begin(kClass3), std::end(kClass3), dwFamily) != std::end(kClass3);
  return false;
}

INT ModeCount(WORD wSet) {
  // A bit beyond the four modes makes the whole set count as empty: 5 gives 2, but 16 gives 0.
  if (wSet > 15) return 0;
  INT n = 0;
  for (INT i = 0; i < 4; ++i) n += (wSet >> i) & 1;
  return n;
}

}  // namespace zv::uifeat::quality

namespace {

constexpr INT kLeanPrintGroup[] = {1703, 1712, kLeanPrintLine, 1700, 1699, 1706, 1705};
// What moves up when resolution rows disappear. The LeanPrint controls are included although
// hidden, which keeps their positions consistent with the rest.
constexpr INT kBelowResolution[] = {1702, 4124, 4109, 1713, 1697, 1698, 1703, 4125, 4110,
                                    1712, 1700, 1699, 1706, 1705, 1,    2,    4126};

LONG Top(HWND hDlg, INT id) {
  RECT rc{};
  zv::ui::GetDlgItemClientRect(hDlg, id, &rc);
  return rc.top;
}

}  // namespace

QUALITYCUSTOMDLG::QUALITYCUSTOMDLG(const CustomQualityEntry& entry, const WORD* pModes, WORD wEnabledMask, INT nCount)
    : m_nQualityMode(entry.nQualityMode),
      m_nResolution(entry.nResolution),
      m_bFast1200(entry.bFast1200),
      m_bSmoothing(entry.bSmoothing),
      m_wEnabled(wEnabledMask) {
  // Builds a bit set from the mode list: {1, 2, 3} becomes 14. Duplicates set the same bit again,
  // numbers above 3 are skipped, and a null list leaves the set as it was. m_wShown drives the
  // layout, while m_wEnabled drives enabling, checking and pictures.
  for (INT i = 0; pModes && i < nCount; ++i)
    if (pModes[i] <= 3) m_wShown = static_cast<WORD>(m_wShown | (1u << pModes[i]));
  m_nMode = ModeOf(m_nResolution, m_bFast1200);
}

QUALITYCUSTOMDLG::~QUALITYCUSTOMDLG() = default;

INT_PTR QUALITYCUSTOMDLG::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  // The object travels as the WM_INITDIALOG parameter, which DlgProc hands to DialogOf to find it.
  return DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc,
                         reinterpret_cast<LPARAM>(this));
}

UINT QUALITYCUSTOMDLG::GetTemplateId() { return IsRightToLeft() ? kTemplateRtl : kTemplate; }

INT_PTR QUALITYCUSTOMDLG::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<QUALITYCUSTOMDLG>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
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
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL QUALITYCUSTOMDLG::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  WCHAR szCaption[kResStringChars] = {};
  const zv::ui::DlgControlString controls[] = {
      {1, 915},    {2, 916},    {1701, 39},  {1694, 31},  {1696, 34},  {1695, 32},   {1704, 33},   {1702, 22},
      {1697, 561}, {1698, 562}, {1703, 21},  {1700, 561}, {1699, 562}, {1706, 1500}, {1705, 1501},
  };
  zv::ui::DlgCaptionString captions[] = {{560, szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);

  const ModelHeaderWords words(m_pModelHeader);
  const WORD wResolutionGroup = ModelHeader(m_pModelHeader).ResolutionGroup();
  // Some resolution groups need another label on one button. This follows LoadDlgStrings, which
  // would otherwise overwrite the text; groups 0 and 6 keep the standard labels.
  if (wResolutionGroup != 0) {
    WCHAR szText[kResStringChars] = {};
    LoadDialogString(36, szText, kResStringChars);
    if (wResolutionGroup == 3 || wResolutionGroup == 4)
      SetDlgItemTextW(hDlg, 1696, szText);
    else if (wResolutionGroup != 6)
      SetDlgItemTextW(hDlg, 1694, szText);
  }
  SetWindowTextW(hDlg, szCaption);
  if (!IsRightToLeft()) {
    for (INT id : {1701, 1702, 1703}) zv::uifeat::FitLabelToWholeText(hDlg, id, 8);
  }

  // The LeanPrint group is set in its own dialog: hidden, its room removed.
  for (INT id : kLeanPrintGroup) HideDlgItem(hDlg, id);
  // Hidden controls keep their positions, so the bottom line can move to where the hidden group's
  // line was: with tops at 300 and 380 the shift is -80. The smoothing case below measures again
  // because this call has already moved the bottom line.
  MoveBottomBy(Top(hDlg, kLeanPrintLine) - Top(hDlg, kBottomLine));

  SetUpSmoothingGroup();
  const BYTE bPdl = m_pSetup ? m_pSetup->bPdlId : 0;
  const bool bNoSmoothing = words.Has(model_header::kQualityRecordResolution) || bPdl == 11;
  if (bNoSmoothing) {
    // The group's frame goes with its title, buttons and picture.
    for (INT id : {kSmoothingTitle, kSmoothingLine, kSmoothingOn, kSmoothingOff, kSmoothingPicture, kSmoothingFrame})
      HideDlgItem(hDlg, id);
    MoveBottomBy(Top(hDlg, kSmoothingLine) - Top(hDlg, kBottomLine));
  }

  LayOutResolutionButtons();
  EnableResolutionButtons();
  // May switch the held mode to 600 dpi, so the pictures are chosen afterwards.
  CheckCurrentMode();
  ChoosePictures();
  zv::ui::GetDlgItemClientRect(hDlg, kQualityPicture, &m_rcQuality);
  zv::ui::GetDlgItemClientRect(hDlg, kSmoothingPicture, &m_rcSmoothing);

  // With UI type 4 smoothing shows as off whatever the stored value is, so this overrides the
  // picture set by ChoosePictures.
  const bool bSmoothingShown = words.ColourUiType() != 4 && m_bSmoothing == 1;
  CheckDlgButton(hDlg, kSmoothingOn, bSmoothingShown ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kSmoothingOff, bSmoothingShown ? BST_UNCHECKED : BST_CHECKED);
  m_uSmoothingPicture = bSmoothingShown ? kSmoothingOnPicture : kSmoothingOffPicture;
  m_bInitialised = true;

  const WORD wLanguage = GetLanguage() & 0xFFu;
  if (wLanguage == 30 || wLanguage == 25) zv::ui::ResizeDlgItemBy(hDlg, kSmoothingTitle, 40, 0);
  if (wLanguage == 25) {
    zv::ui::ResizeDlgItemBy(hDlg, kResolutionTitle, 20, 0);
    zv::ui::ResizeWindowBy(hDlg, 20, 0);
  }
  ReLayOutControls(hDlg, kTemplate);
  // Runs after ReLayOutControls because it measures the positions of titles and lines.
  if (words.Has(model_header::kOemModel)) AlignSmoothingTitle();
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

// Moves the bottom line, OK and Cancel and changes the window height by the same amount, which
// keeps the lower margin. A negative dy closes a gap.
void QUALITYCUSTOMDLG::MoveBottomBy(INT dy) {
  for (INT id : {kBottomLine, 1, 2}) zv::ui::MoveDlgItemBy(m_hDlg, id, 0, dy);
  zv::ui::ResizeWindowBy(m_hDlg, 0, dy);
}

void QUALITYCUSTOMDLG::SetUpSmoothingGroup() {
  const ModelHeaderWords words(m_pModelHeader);
  // Devices without colour keep the group as the template defines it.
  if (!words.IsColorDevice()) return;
  bool bEnable = false;
  if (words.Has(model_header::kSeveralLeanPrintLevels)) {
    bEnable = false;
  } else if (words.ColourUiType() == 4) {
    bEnable = false;
  } else {
    const PDMAIN* pMain = Main();
    const WORD wMode = pMain ? static_cast<WORD>(pMain->Color.wColorMode & 7u) : 0;
    const bool bGrey = wMode == 2 || (wMode == 3 && pMain && (pMain->Color.wFlags & 0x40u));
    DWORD dwClass = 0, dwFamily = 0;
    // Without printer data both numbers stay 0, which matches no smoothing model; grey printing or
    // mode 0 can still enable the group.
    if (CApiPrinterData* pd = GetPrinterData()) CPrinterCommonData(pd).GetModelClass(&dwClass, &dwFamily);
    bEnable = bGrey || wMode == 0 || IsSmoothingModel(dwClass, dwFamily);
  }
  for (INT id : {kSmoothingTitle, kSmoothingLine, kSmoothingOn, kSmoothingOff, kSmoothingPicture}) {
    if (bEnable)
      EnableDlgItem(m_hDlg, id);
    else
      DisableDlgItem(m_hDlg, id);
  }
}

void QUALITYCUSTOMDLG::LayOutResolutionButtons() {
  const INT n = ModeCount(m_wShown);
  // All four modes fit the template as it is, and an empty set leaves it alone too.
  if (n == 0 || n == 4) return;
  HWND h = m_hDlg;
  // A single mode leaves nothing to choose, so the whole group is hidden and the smoothing group
  // moves up to the place of its title.
  if (n == 1) {
    for (INT id : kModeButtons) {
      HideDlgItem(h, id);
      DisableDlgItem(h, id);
    }
    // The group's frame goes with its title, picture and line.
    for (INT id : {kResolutionTitle, kQualityPicture, kResolutionLine, kResolutionFrame}) HideDlgItem(h, id);
    const INT dy = Top(h, kSmoothingTitle) - Top(h, kResolutionTitle);
    for (INT id : kBelowResolution) zv::ui::MoveDlgItemBy(h, id, 0, -dy);
    zv::ui::ResizeWindowBy(h, 0, -dy);
    return;
  }
  INT first = 0;
  while (!(m_wShown & (1u << first))) ++first;
  RECT rcFirst{}, rc0{}, rc1{};
  zv::ui::GetDlgItemClientRect(h, kModeButtons[first], &rcFirst);
  zv::ui::GetDlgItemClientRect(h, kModeButtons[0], &rc0);
  zv::ui::GetDlgItemClientRect(h, kModeButtons[1], &rc1);
  // The row pitch is one button's height plus the gap between the first two: 14 and 4 give 18. It
  // is taken before any button moves.
  const INT pitch = (rcFirst.bottom - rcFirst.top) + (rc1.top - rc0.bottom);
  INT slot = 0;
  for (INT mode = 0; mode < 4; ++mode) {
    const INT id = kModeButtons[mode];
    if (m_wShown & (1u << mode)) {
      ShowDlgItem(h, id);
      // Packs the shown buttons upward without gaps. With modes 1 and 3 and a pitch of 18, mode 1
      // takes row 0 and moves by -18, and mode 3 takes row 1 and moves by -36.
      zv::ui::MoveDlgItemBy(h, id, 0, (slot - mode) * pitch);
      ++slot;
    } else {
      HideDlgItem(h, id);
      DisableDlgItem(h, id);
    }
  }
  const INT lost = 4 - n;  // rows no longer used
  // The picture rises by half of the height lost, a full pitch for two missing rows and half a
  // pitch for one, so it stays centred beside the buttons.
  zv::ui::MoveDlgItemBy(h, kQualityPicture, 0, n == 2 ? -pitch : -(pitch / 2));
  zv::ui::ResizeDlgItemBy(h, kResolutionFrame, 0, -lost * pitch);
  for (INT id : kBelowResolution) zv::ui::MoveDlgItemBy(h, id, 0, -lost * pitch);
  zv::ui::ResizeWindowBy(h, 0, -lost * pitch);
}

void QUALITYCUSTOMDLG::EnableResolutionButtons() {
  if (ModeCount(m_wEnabled) < 2) return;
  const PDMAIN* pMain = Main();
  for (INT mode = 0; mode < 4; ++mode) {
    // 1200 dpi needs both its mask bit and a print setting that does not forbid it.
    const bool bEnable = (m_wEnabled & (1u << mode)) && !(mode == 0 && pMain && pMain->bNo1200Dpi);
    if (bEnable)
      EnableDlgItem(m_hDlg, kModeButtons[mode]);
    else
      DisableDlgItem(m_hDlg, kModeButtons[mode]);
  }
}

void QUALITYCUSTOMDLG::CheckCurrentMode() {
  if (ModeCount(m_wEnabled) < 2 || m_nMode < 0) return;
  INT checked = -1;
  if (m_wEnabled & (1u << m_nMode)) {
    checked = m_nMode;
  } else if (m_wEnabled & (1u << 2)) {
    // The 600 dpi button stands in for a mode the PDL does not offer, and
    // the dialog then holds 600 dpi so that OK writes what is shown.
    checked = 2;
    m_nMode = 2;
    m_nResolution = kModes[2].nResolution;
    m_bFast1200 = kModes[2].bFast1200;
  }
  // If neither the held mode nor 600 dpi is enabled, all buttons are cleared and the held mode
  // stays unchanged.
  for (INT mode = 0; mode < 4; ++mode)
    CheckDlgButton(m_hDlg, kModeButtons[mode], mode == checked ? BST_CHECKED : BST_UNCHECKED);
}

void QUALITYCUSTOMDLG::ChoosePictures() {
  if (const UINT id = QualityPicture(m_wEnabled, m_nMode)) m_uQualityPicture = id;
  m_uSmoothingPicture = m_bSmoothing == 1 ? kSmoothingOnPicture : kSmoothingOffPicture;
}

void QUALITYCUSTOMDLG::AlignSmoothingTitle() {
  HWND h = m_hDlg;
  // The title is fitted first, since its right edge is used in the measurements below.
  zv::uifeat::FitLabelToWholeText(h, kSmoothingTitle, 8);
  RECT r1701{}, r1702{}, r4123{}, r4124{};
  zv::ui::GetDlgItemClientRect(h, kResolutionTitle, &r1701);
  zv::ui::GetDlgItemClientRect(h, kSmoothingTitle, &r1702);
  zv::ui::GetDlgItemClientRect(h, kResolutionLine, &r4123);
  zv::ui::GetDlgItemClientRect(h, kSmoothingLine, &r4124);
  if (!IsRightToLeft()) {
    // The difference between the two title-to-line gaps: with 20 under smoothing and 8 under
    // resolution, d is 12. The line then starts 12 further left and grows by 12, so its right end
    // stays in place.
    const INT d = (r4124.left - r1702.right) - (r4123.left - r1701.right);
    zv::ui::MoveDlgItemBy(h, kSmoothingTitle, r1701.left - r1702.left, 0);
    zv::ui::MoveDlgItemBy(h, kSmoothingLine, -d, 0);
    zv::ui::ResizeDlgItemBy(h, kSmoothingLine, d, 0);
  } else {
    const INT d = (r4124.right - r1702.left) - (r4123.right - r1701.left);
    zv::ui::MoveDlgItemBy(h, kSmoothingTitle, r1701.right - r1702.right, 0);
    zv::ui::ResizeDlgItemBy(h, kSmoothingLine, d, 0);
  }
}

void QUALITYCUSTOMDLG::OnCommand(WPARAM wParam) {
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
  const INT* pButton = std::find(std::begin(kModeButtons), std::end(kModeButtons), id);
  if (pButton != std::end(kModeButtons)) {
    // The button's index is also its index in kModes, so both arrays must keep the same order.
    m_nMode = static_cast<INT>(pButton - std::begin(kModeButtons));
    m_nResolution = kModes[m_nMode].nResolution;
    m_bFast1200 = kModes[m_nMode].bFast1200;
    ChoosePictures();
    InvalidateRect(m_hDlg, &m_rcQuality, TRUE);
  } else if (id == kSmoothingOn || id == kSmoothingOff) {
    m_bSmoothing = id == kSmoothingOn ? 1 : 0;
    m_uSmoothingPicture = m_bSmoothing ? kSmoothingOnPicture : kSmoothingOffPicture;
    InvalidateRect(m_hDlg, &m_rcSmoothing, TRUE);
  } else {
    // Other controls change nothing here, so they cause no repaint and no report to the panel.
    return;
  }
  UpdateWindow(m_hDlg);
  ReportToPanel();
}

void QUALITYCUSTOMDLG::OnPaint(const PAINTSTRUCT* pPaint) {
  const ModelHeaderWords words(m_pModelHeader);
  // The conditions that hid a group in OnInitDialog are tested again, because hiding the controls
  // does not clear the picture ids.
  if (m_uQualityPicture && RectVisible(pPaint->hdc, &m_rcQuality) && ModeCount(m_wShown) != 1)
    DrawBitmapInDlgItem(m_hDlg, pPaint->hdc, m_uQualityPicture, kQualityPicture);
  const BYTE bPdl = m_pSetup ? m_pSetup->bPdlId : 0;
  if (m_uSmoothingPicture && RectVisible(pPaint->hdc, &m_rcSmoothing) && !words.Has(model_header::kQualityRecordResolution) && bPdl != 11)
    DrawBitmapInDlgItem(m_hDlg, pPaint->hdc, m_uSmoothingPicture, kSmoothingPicture);
}

void QUALITYCUSTOMDLG::OnDestroy() {
  PDMAIN* pMain = Main();
  if (!m_bOk || !pMain) return;
  pMain->dwQualityMode = m_nQualityMode;
  pMain->dwResolution = static_cast<DWORD>(m_nResolution);
  // Only bit 0 for the fast flag and, below, bit 4 for smoothing are replaced; the other flags are
  // kept. The same choice also goes into the separate custom fields.
  pMain->dwResolutionFlags = (pMain->dwResolutionFlags & ~1u) | (m_bFast1200 ? 1u : 0u);
  pMain->dwFlags = (pMain->dwFlags & ~(1u << 4)) | (m_bSmoothing ? (1u << 4) : 0u);
  pMain->dwCustomResolution = static_cast<DWORD>(m_nResolution);
  pMain->bCustomFast1200 = m_bFast1200;
  pMain->bCustomSmoothing = m_bSmoothing;
}

void QUALITYCUSTOMDLG::ReportToPanel() {
  // Without a panel or a settings list there is nobody to notify, and the choice still stands.
  if (!m_pPanel) return;
  if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}
