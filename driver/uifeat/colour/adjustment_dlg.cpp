// The colour adjustment dialog: the entry list of a colour job or the grey
// values of a monochrome one, and the sample picture.
#include "uifeat/adjustment_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "colour/color_list_store.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/commctrl_trackbar.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_rect.h"
#include "uifeat/color_adv_dlg.h"
#include "uifeat/color_preview.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace zv::uifeat::adjustment;

namespace zv::uifeat::adjustment {

// Reads an optional minus and the digits after it, stopping at the first other character, so "-12"
// gives -12 and "12a" gives 12. Null, empty text and a lone "-" give 0.
INT LeadingNumber(const char* pszText) {
  if (!pszText) return 0;
  const char* p = pszText;
  const bool bMinus = *p == '-';
  if (bMinus) ++p;
  INT v = 0;
  // Capping at 100000 after each digit keeps the next multiplication well inside INT however long
  // the digit run is.
  for (; *p >= '0' && *p <= '9'; ++p) v = std::min(v * 10 + (*p - '0'), 100000);
  return bMinus ? -v : v;
}

// Adds a spin step and, unless the step is 1 or -1, pulls the sum onto a round grid: 12 with step
// 5 makes 17, which becomes 20, while 10 with step 5 stays at 15. No range limit is applied here;
// that happens in ApplyEditValue once the number reaches the edit box.
INT SpinStep(INT value, INT step) {
  const auto nearestTen = [](INT v) { return v >= 0 ? (v + 5) / 10 : -((-v + 5) / 10); };
  INT v = static_cast<SHORT>(value + step);
  if (step != 1 && step != -1) {
    const INT r = v % 10;
    // A remainder takes the sign of its dividend in C++, so -15 % 10 is -5 and both signs of 5
    // must count as on the grid.
    const bool bOffGrid = (step == 5 || step == -5) ? (r != 0 && r != 5 && r != -5) : r != 0;
    if (bOffGrid) v = nearestTen(v) * 10;
  }
  return static_cast<SHORT>(v);
}

// The first space decides the result: "50 " is a trailing space, "5 0" is bad. The characters
// before a trailing space are not looked at, so "a " also reports kTrailingSpace and the caller
// has to check the trimmed text again. Null and empty text are good.
TextCheck CheckGreyText(const char* pszText) {
  if (!pszText) return TextCheck::kGood;
  const size_t n = std::strlen(pszText);
  for (size_t i = 0; i < n; ++i) {
    if (pszText[i] == ' ') return i + 1 == n ? TextCheck::kTrailingSpace : TextCheck::kBad;
  }
  for (size_t i = 0; i < n; ++i) {
    const char c = pszText[i];
    if (!(c == '-' || (c >= '0' && c <= '9'))) return TextCheck::kBad;
  }
  return TextCheck::kGood;
}

}  // namespace zv::uifeat::adjustment

namespace {

constexpr INT kGreyParts[] = {3014, 1588, 1023, 1022, 1102, 1817, 1589, 1025, 1024, 1061, 1818, 1593, 1594};
// The position in this array becomes the entry's item data and so the job's nCustomId; reordering
// the strings would change which entry a stored id selects.
constexpr UINT kEntryStrings[] = {300, 306, 307, 308};

// Empty text counts as blank.
bool IsBlank(const char* p) {
  for (; *p; ++p)
    if (*p != ' ') return false;
  return true;
}

}  // namespace

AdjustmentDlg::AdjustmentDlg() = default;

AdjustmentDlg::~AdjustmentDlg() { m_list.RemoveAll(); }

// The job's adjustment is taken before the dialog opens because choosing an entry writes into the
// job at once, not on OK. The object itself travels as the init parameter, which lets the static
// DlgProc find it.
INT_PTR AdjustmentDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  m_opened.Take(pMain);
  const UINT uTemplate = GetTemplateId();
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DlgProc,
                                    reinterpret_cast<LPARAM>(this));
  // Cancel leaves the job with the adjustment it had when the dialog opened.
  if (m_dwConfirmed != 1) m_opened.PutBack(pMain);
  return r;
}

// Besides choosing the template, this stores the printer setup in m_pSetup when there is printer
// data.
UINT AdjustmentDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  if (pd) m_pSetup = pd->GetPrinterSetup();
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

INT_PTR AdjustmentDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<AdjustmentDlg>(hDlg, uMsg, lParam);
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG; without an object they
  // go to the default handling.
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_HSCROLL:
      self->OnHScroll(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (BeginPaint(hDlg, &ps)) {
        // BeginPaint clips to the invalid area, so the sample is skipped when the part being
        // repainted does not touch it.
        if (RectVisible(ps.hdc, &self->m_rcPreview)) self->DrawPreview(&ps);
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

bool AdjustmentDlg::OffersList() const {
  const DWORD t = ModelHeaderWords(m_pModelHeader).ColourUiType();
  return t == 2 || (t >= 4 && t <= 7);
}

// The low three bits of wColorMode hold the mode. Mode 0 counts as colour, mode 3 only while flag
// 0x40 is clear, and without a job the answer is false.
bool AdjustmentDlg::PrintsColour() const {
  const PDMAIN* pMain = Main();
  if (!pMain) return false;
  const WORD wMode = pMain->Color.wColorMode & 7u;
  return wMode == 0 || (wMode == 3 && !(pMain->Color.wFlags & 0x40u));
}

BOOL AdjustmentDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  m_pPrinterData = GetPrinterData();
  if (m_pPrinterData) m_pModelHeader = m_pPrinterData->GetModelHeader();
  const zv::ui::DlgControlString controls[] = {
      {1, 915},     {2, 916},     {kReset, 5903}, {1000, 6435}, {3014, 6431},
      {1023, 6432}, {1025, 6433}, {1017, 6434},   {kAdvanced, 6022},
  };
  zv::ui::DlgCaptionString captions[] = {{6430, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  // m_rcPreview is the control's rectangle shrunk by 3 on each side; both the paint test and
  // RedrawPreview use it.
  zv::ui::GetDlgItemClientRect(hDlg, kPreview, &m_rcPreview);
  InflateRect(&m_rcPreview, -3, -3);
  if (HFONT hFont = GetSmallFont()) SendDlgItemMessageW(hDlg, kEntryList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);

  const bool bColourDevice = ModelHeaderWords(m_pModelHeader).IsColorDevice();
  PDMAIN* pMain = Main();
  // A missing job is treated as mode 2, which leads to the grey layout. List mode therefore
  // implies that a job was present here.
  const WORD wMode = pMain ? static_cast<WORD>(pMain->Color.wColorMode & 7u) : 2;
  const bool bGreyJob = wMode == 2 || (wMode == 3 && pMain && (pMain->Color.wFlags & 0x40u));
  m_bListMode = bColourDevice && !bGreyJob;
  // OnDestroy writes m_nCurrentEntry back after OK, so it has to start as the job's own entry or
  // an untouched dialog would change the job.
  if (bColourDevice && pMain) m_nRestoreEntry = m_nCurrentEntry = pMain->ColorAdj.nCustomId;

  SetUpControls();
  ReLayOutControls(hDlg, kHelpContext);
  if ((GetLanguage() & 0xFFu) == 42) zv::ui::ResizeDlgItemBy(hDlg, 1025, 50, 0);
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

void AdjustmentDlg::SetUpControls() {
  if (m_bListMode) {
    LayOutColorListMode();
    UpdateAdvancedButton();
    if (OffersList()) {
      FillEntryList();
      const LONG id = Main() ? Main()->ColorAdj.nCustomId : -1;
      // FillEntryList adds the strings in id order, so the id serves as the list index. An id
      // outside 0 to 3 becomes -1, which clears the selection.
      SendDlgItemMessageW(m_hDlg, kEntryList, CB_SETCURSEL, (id >= 0 && id <= 3) ? static_cast<WPARAM>(id) : WPARAM(-1), 0);
      LoadColorList();
    }
  } else {
    LayOutGreyscaleMode();
    InitGreyscaleControls();
  }
}

// Hides the grey controls and moves the list block into their place. If the grey block starts at
// 60 and the list block at 140, dy is -80: the controls move up by 80 and the window loses 80 in
// height. Both positions must be read before anything moves.
void AdjustmentDlg::LayOutColorListMode() {
  RECT rcGrey{}, rcList{};
  zv::ui::GetDlgItemClientRect(m_hDlg, 3014, &rcGrey);
  zv::ui::GetDlgItemClientRect(m_hDlg, 2035, &rcList);
  const INT dy = rcGrey.top - rcList.top;
  for (INT id : kGreyParts) HideDlgItem(m_hDlg, id);
  for (INT id : {2035, 1017, kEntryList, kAdvanced, 1, 2}) zv::ui::MoveDlgItemBy(m_hDlg, id, 0, dy);
  zv::ui::ResizeWindowBy(m_hDlg, 0, dy);
}

// The counterpart for grey jobs: the list block goes, and OK and Cancel move to where its label
// began, with the window shortened by the same distance.
void AdjustmentDlg::LayOutGreyscaleMode() {
  RECT rcLabel{}, rcOk{};
  zv::ui::GetDlgItemClientRect(m_hDlg, 1017, &rcLabel);
  zv::ui::GetDlgItemClientRect(m_hDlg, 1, &rcOk);
  const INT dy = rcLabel.top - rcOk.top;
  for (INT id : {2035, 1017, kEntryList, kAdvanced}) HideDlgItem(m_hDlg, id);
  // Hiding a button leaves it enabled, and its keyboard mnemonic could still reach it.
  DisableDlgItem(m_hDlg, kAdvanced);
  for (INT id : {1, 2}) zv::ui::MoveDlgItemBy(m_hDlg, id, 0, dy);
  zv::ui::ResizeWindowBy(m_hDlg, 0, dy);
}

// The values and limits must be set before the edit boxes are filled, because setting the text of
// a single-line edit sends EN_CHANGE, and that handler clamps against m_sLower and m_sUpper.
void AdjustmentDlg::InitGreyscaleControls() {
  m_hBrightness = GetDlgItem(m_hDlg, kBrightnessSlider);
  m_hContrast = GetDlgItem(m_hDlg, kContrastSlider);
  if (const PDMAIN* pMain = Main()) {
    m_sBrightness = pMain->sMonoBrightness;
    m_sContrast = pMain->sMonoContrast;
  }
  m_sLower = -100;
  m_sUpper = 100;
  // Four characters are just enough for "-100".
  for (INT id : {kBrightnessEdit, kContrastEdit}) SendDlgItemMessageW(m_hDlg, id, EM_LIMITTEXT, 4, 0);
  for (HWND h : {m_hBrightness, m_hContrast})
    SendMessageW(h, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(m_sLower), static_cast<WORD>(m_sUpper)));
  SendMessageW(m_hBrightness, TBM_SETPOS, TRUE, m_sBrightness);
  SendMessageW(m_hContrast, TBM_SETPOS, TRUE, m_sContrast);
  SetEditNumber(kBrightnessEdit, m_sBrightness);
  SetEditNumber(kContrastEdit, m_sContrast);
}

void AdjustmentDlg::UpdateAdvancedButton() {
  if (!OffersList()) {
    HideColorListControls();
    return;
  }
  // Entry 0 has no advanced settings to open, so the button stays disabled for it even in a colour
  // job.
  const bool bEnable = PrintsColour() && Main() && Main()->ColorAdj.nCustomId != 0;
  if (bEnable)
    EnableDlgItem(m_hDlg, kAdvanced);
  else
    DisableDlgItem(m_hDlg, kAdvanced);
}

void AdjustmentDlg::HideColorListControls() {
  for (INT id : {2035, kEntryList, kAdvanced}) HideDlgItem(m_hDlg, id);
}

void AdjustmentDlg::FillEntryList() {
  HWND hList = GetDlgItem(m_hDlg, kEntryList);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < 4; ++i) {
    WCHAR szText[400] = {};
    LoadDialogString(kEntryStrings[i], szText, 400);
    const LRESULT n = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szText));
    // CB_ADDSTRING returns a negative value on failure, which must not be used as an index.
    if (n < 0) break;
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
  }
}

// Refills the list from the store, or with defaults when loading fails or yields nothing. The
// final step copies the job's entry into the job, so opening the dialog can already alter it.
void AdjustmentDlg::LoadColorList() {
  m_list.RemoveAll();
  if (!ColorListStore::Load(m_pPrinterData, &m_list) || m_list.IsEmpty()) {
    ColorListStore::CreateDefaultList(Main(), &m_list);
    if (m_list.IsEmpty()) ColorListStore::CreateDefaultList(Main(), &m_list);
  }
  ApplyCurrentEntry();
}

// Find makes the entry with the job's id the current one, and GetCurrent then copies it out.
// nCustomId must therefore be up to date before this is called.
void AdjustmentDlg::ApplyCurrentEntry() {
  PDMAIN* pMain = Main();
  if (m_list.IsEmpty() || !pMain) return;
  m_list.Find(pMain->ColorAdj.nCustomId);
  ColorAdjEntry e;
  if (m_list.GetCurrent(&e)) ColorListStore::ApplyEntry(e, pMain);
}

// In a single-line edit the new text sends EN_CHANGE before this returns, so OnEditCommand runs
// nested. The slider, the spin buttons and the initial fill rely on that to reach ApplyEditValue.
void AdjustmentDlg::SetEditNumber(INT nEditId, INT nValue) {
  char szText[16];
  std::snprintf(szText, sizeof szText, "%d", nValue);
  SetDlgItemTextA(m_hDlg, nEditId, szText);
}

void AdjustmentDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kBrightnessEdit:
    case kContrastEdit:
      OnEditCommand(id, code);
      return;
    case kReset:
      if (code == BN_CLICKED) ResetGreyscaleValues();
      return;
    case kEntryList:
      if (code == CBN_SELCHANGE) OnEntryChosen();
      return;
    case kAdvanced:
      if (code == BN_CLICKED) OpenAdvancedDialog();
      return;
    case IDOK:
      // Set before the window goes away, since OnDestroy and DoModal both read it to decide
      // whether the changes stay.
      m_dwConfirmed = 1;
      EndDialog(m_hDlg, IDOK);
      return;
    case IDCANCEL:
      m_dwConfirmed = 0;
      EndDialog(m_hDlg, 0);
      return;
    default:
      return;
  }
}

void AdjustmentDlg::OnEditCommand(INT nEditId, UINT uCode) {
  if (uCode != EN_KILLFOCUS && uCode != EN_CHANGE) return;
  char szText[8] = {};
  // The count of 5 includes the terminator, so at most four characters are read.
  GetDlgItemTextA(m_hDlg, nEditId, szText, 5);
  SHORT* pValue = RowValue(nEditId);
  if (uCode == EN_KILLFOCUS) {
    // A field left blank shows its last accepted value again.
    if (IsBlank(szText)) SetEditNumber(nEditId, *pValue);
    return;
  }
  const TextCheck check = CheckGreyText(szText);
  HWND hEdit = GetDlgItem(m_hDlg, nEditId);
  if (check == TextCheck::kTrailingSpace) {
    szText[std::strlen(szText) - 1] = '\0';
    SetDlgItemTextA(m_hDlg, nEditId, szText);
    // Setting the text resets the caret, so it is put back at the end for typing to continue.
    const WPARAM end = std::strlen(szText);
    SendMessageW(hEdit, EM_SETSEL, end, static_cast<LPARAM>(end));
  }
  if (check == TextCheck::kBad ||
      (check == TextCheck::kTrailingSpace && CheckGreyText(szText) != TextCheck::kGood)) {
    DWORD dwStart = 0;
    // The caret must be read before the text is replaced. A rejected character sits just before
    // it: with "1x2" and the caret at 2, the field returns to its stored number and the caret goes
    // to 1.
    SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
    SetEditNumber(nEditId, *pValue);
    const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
    SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  }
  // This reads the control again, so it works on the corrected text and not on szText.
  ApplyEditValue(nEditId);
  // The first change of each field comes from the initial fill and is not reported to the panel;
  // later ones are.
  bool& bSeen = nEditId == kBrightnessEdit ? m_bBrightnessSeen : m_bContrastSeen;
  if (bSeen)
    ReportToPanel();
  else
    bSeen = true;
}

void AdjustmentDlg::ApplyEditValue(INT nEditId) {
  char szText[8] = {};
  GetDlgItemTextA(m_hDlg, nEditId, szText, 5);
  // Empty text or a lone "-" is a number still being typed, so the stored value stays.
  if (szText[0] == '\0' || std::strcmp(szText, "-") == 0) return;
  SHORT* pValue = RowValue(nEditId);
  const INT v = LeadingNumber(szText);
  if (v < m_sLower) {
    *pValue = m_sLower;
    // Typing 150 stores 100 and writes "100" to the field; the nested EN_CHANGE then takes the
    // in-range branch, which moves the slider.
    SetEditNumber(nEditId, m_sLower);
  } else if (v > m_sUpper) {
    *pValue = m_sUpper;
    SetEditNumber(nEditId, m_sUpper);
  } else {
    // TBM_SETPOS sends no WM_HSCROLL, so moving the slider from here does not loop back into
    // OnHScroll.
    SendDlgItemMessageW(m_hDlg, nEditId == kBrightnessEdit ? kBrightnessSlider : kContrastSlider, TBM_SETPOS, TRUE, v);
    *pValue = static_cast<SHORT>(v);
  }
  RedrawPreview();
}

void AdjustmentDlg::OnHScroll(WORD wCode, HWND hSlider) {
  // The trackbar codes run from 0 to 8 (TB_ENDTRACK). The position is asked of the control because
  // wParam carries it only for the thumb codes.
  const INT pos = wCode <= 8 ? static_cast<INT>(SendMessageW(hSlider, TBM_GETPOS, 0, 0)) : 0;
  const bool bBrightness = GetDlgCtrlID(hSlider) == kBrightnessSlider;
  SHORT& value = bBrightness ? m_sBrightness : m_sContrast;
  value = static_cast<SHORT>(pos);
  SetEditNumber(bBrightness ? kBrightnessEdit : kContrastEdit, value);
  SendDlgItemMessageW(m_hDlg, bBrightness ? kBrightnessSpin : kContrastSpin, UDM_SETPOS, 0,
                      MAKELPARAM(static_cast<WORD>(value), 0));
}

void AdjustmentDlg::OnNotify(const NMHDR* pHeader) {
  if (!pHeader || pHeader->code != UDN_DELTAPOS) return;
  if (pHeader->idFrom != kBrightnessSpin && pHeader->idFrom != kContrastSpin) return;
  const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pHeader);
  const INT nEdit = pHeader->idFrom == kBrightnessSpin ? kBrightnessEdit : kContrastEdit;
  // The step is applied to the stored value, not to the spin control's own position. From 100 a
  // step of 10 gives 110, which the edit box's change handling brings back to 100.
  SHORT* pValue = RowValue(nEdit);
  *pValue = static_cast<SHORT>(SpinStep(*pValue, pUpDown->iDelta));
  SetEditNumber(nEdit, *pValue);
}

// Changes only the dialog's own values; the job receives the zeros in OnDestroy, after OK.
void AdjustmentDlg::ResetGreyscaleValues() {
  m_sBrightness = 0;
  SetDlgItemTextA(m_hDlg, kBrightnessEdit, "0");
  ApplyEditValue(kBrightnessEdit);
  m_sContrast = 0;
  SetDlgItemTextA(m_hDlg, kContrastEdit, "0");
  ApplyEditValue(kContrastEdit);
}

void AdjustmentDlg::OnEntryChosen() {
  PDMAIN* pMain = Main();
  const LRESULT sel = SendDlgItemMessageW(m_hDlg, kEntryList, CB_GETCURSEL, 0, 0);
  if (!pMain || sel < 0) return;
  const INT e = static_cast<INT>(SendDlgItemMessageW(m_hDlg, kEntryList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  // Picking the entry already in use ends here, without a repaint or a report to the panel.
  if (e == pMain->ColorAdj.nCustomId) return;
  m_nRestoreEntry = pMain->ColorAdj.nCustomId;
  // Has to come before the next two calls, as both read the entry from the job.
  pMain->ColorAdj.nCustomId = m_nCurrentEntry = e;
  ApplyCurrentEntry();
  UpdateAdvancedButton();
  RedrawPreview();
  ReportToPanel();
}

void AdjustmentDlg::OpenAdvancedDialog() {
  PDMAIN* pMain = Main();
  const LRESULT sel = SendDlgItemMessageW(m_hDlg, kEntryList, CB_GETCURSEL, 0, 0);
  if (!pMain || sel < 0) return;
  // Uses the list index as the entry id, which holds while FillEntryList adds the entries in id
  // order.
  pMain->ColorAdj.nCustomId = static_cast<LONG>(sel);
  FLOAT afPoints[6];
  ColorAdjEntry start;
  // Supplies starting values in case the list has no entry with this id.
  CColorAdjList::InitEntry(&start);
  if (m_list.Find(pMain->ColorAdj.nCustomId)) m_list.GetCurrent(&start);
  std::memcpy(afPoints, start.fHuePoints, sizeof(afPoints));
  {
    // The inner block destroys the advanced dialog, which was given m_list, before that list is
    // reloaded or edited below.
    CCOLORADVDLG2 dlg(pMain->ColorAdj.nCustomId, pMain->ColorAdj.nSample, m_list, afPoints);
    dlg.DoModal(m_hDlg, pMain, m_pCtrlCollection, m_pPanel);
  }
  // If the stored list cannot be read back, the entry is rebuilt from the job's fields. The old
  // one is removed first so that the id does not appear twice.
  if (!ColorListStore::Load(m_pPrinterData, &m_list)) {
    m_list.Find(pMain->ColorAdj.nCustomId);
    const INT nMode = static_cast<INT>(pMain->ColorAdj.dwMode & 3u);
    m_list.SetMode(static_cast<DWORD>(nMode));
    m_list.RemoveCurrent();
    ColorAdjValues values;
    // Copies a run of job fields starting at nHue, so their order and sizes must match
    // ColorAdjValues.
    std::memcpy(&values, &pMain->ColorAdj.nHue, sizeof(values));
    // dwMode packs the mode in bits 0 and 1 and another value in bits 2 to 4: 13 gives mode 1 and
    // 3.
    m_list.Add(pMain->ColorAdj.nCustomId, values, nMode, static_cast<INT>((pMain->ColorAdj.dwMode >> 2) & 7u),
               pMain->ColorAdj.nSample, afPoints);
  }
  // The job keeps the entry this dialog has chosen, with that entry's
  // settings as the list now holds them.
  pMain->ColorAdj.nCustomId = m_nCurrentEntry;
  ApplyCurrentEntry();
  RedrawPreview();
}

// Runs before DialogBoxParamW returns, so a confirmed result is in the job when DoModal continues.
// List mode writes just the id, because the entry's settings were applied when it was chosen.
void AdjustmentDlg::OnDestroy() {
  PDMAIN* pMain = Main();
  if (m_dwConfirmed != 1 || !pMain) return;
  if (m_bListMode) {
    pMain->ColorAdj.nCustomId = m_nCurrentEntry;
  } else {
    pMain->sMonoBrightness = m_sBrightness;
    pMain->sMonoContrast = m_sContrast;
  }
}

// UpdateWindow paints before returning, so new values must be stored before this call. The
// background is not erased, which avoids flicker.
void AdjustmentDlg::RedrawPreview() {
  InvalidateRect(m_hDlg, &m_rcPreview, FALSE);
  UpdateWindow(m_hDlg);
}

void AdjustmentDlg::ReportToPanel() {
  if (!m_pPanel) return;
  if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}

void AdjustmentDlg::DrawPreview(const PAINTSTRUCT* pPaint) {
  if (!m_pPreview) {
    // Created at the first paint and kept for later ones. If allocation fails, this paint shows no
    // sample and the next one tries again.
    m_pPreview.reset(new (std::nothrow) CColorPreview(m_pCtrlCollection, m_hDlg));
    if (!m_pPreview) return;
    m_pPreview->SetHost(CColorPreview::Host::kAdjustmentDialog);
  }
  // The unconfirmed grey values are handed over directly, since the job does not hold them until
  // OK.
  m_pPreview->SetLiveGrey(m_sBrightness, m_sContrast);
  m_pPreview->Draw(pPaint, kPreview, nullptr, nullptr, false);
}
