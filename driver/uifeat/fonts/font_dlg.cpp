// The font dialog: the TrueType option and the device-fonts-off box, the
// model's TrueType default applied once per DEVMODE, the layout by the
// model and the PDL class, the setup record's language word, the default
// substitution table and the table dialog.
#include "uifeat/font_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "colour/dialog_kit.h"
#include "colour/dialog_label_fit.h"
#include "framework/font_sub_list.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/winuser_dialog.h"
#include "uifeat/font_table_dlg.h"

using namespace zv::uifeat::fontdlg;

namespace zv::uifeat::fontdlg {

// The meaning of the value depends on the kind: for kFit it is the margin handed to the label fit,
// for kWiden an adjustment that TitleWidening adds. A language without a row gets kFit with a
// margin of 8.
TitleRule TitleRuleOf(WORD wLang) {
  struct Row {
    WORD lang;
    TitleRule rule;
  };
  static constexpr Row kRows[] = {
      {2, {TitleRule::kWiden, -227}},  {5, {TitleRule::kWiden, -122}},  {6, {TitleRule::kWiden, -124}},
      {7, {TitleRule::kWiden, -108}},  {8, {TitleRule::kFit, -7}},      {11, {TitleRule::kWiden, -77}},
      {14, {TitleRule::kFit, -4}},     {16, {TitleRule::kFit, -92}},    {19, {TitleRule::kWiden, -237}},
      {39, {TitleRule::kWiden, -237}}, {20, {TitleRule::kWiden, -225}}, {21, {TitleRule::kWiden, -234}},
      {24, {TitleRule::kWiden, -244}}, {25, {TitleRule::kWiden, -224}}, {29, {TitleRule::kWiden, -222}},
      {31, {TitleRule::kWiden, -236}},
  };
  for (const Row& r : kRows)
    if (r.lang == wLang) return r.rule;
  return {TitleRule::kFit, 8};
}

// The estimate is scaled by the real width of the OK button against a nominal 75, and the
// adjustment is added unscaled. With an estimate of 300 and the -122 of language 5, a button 75
// wide gives 178 and one 150 wide gives 478. The cast drops the fraction, and a short text can
// give a negative result, which narrows the label.
INT TitleWidening(INT nEstimatedWidth, INT nOkWidth, INT nAdjustment) {
  return static_cast<INT>(static_cast<double>(nEstimatedWidth) * (static_cast<double>(nOkWidth) / 75.0) +
                          static_cast<double>(nAdjustment));
}

}  // namespace zv::uifeat::fontdlg

namespace {

constexpr WORD kGroupBitmapDefault = 16;
// Both set: the model offers no device-font substitution.
using model_header::kNoSubstitutionA;
using model_header::kNoSubstitutionB;
// Both the size of the buffer SyncSetupLanguage reads into and the byte count it offers to the
// read.
constexpr DWORD kSetupReadLimit = 6936;


}  // namespace

FontDlg::FontDlg() = default;
FontDlg::~FontDlg() = default;

// Init comes first because GetTemplateId, evaluated for the modal call, already asks for the
// printer data.
INT_PTR FontDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

// Only the low byte of the language id counts, so 0x0411 gives 17 and regional variants share one
// result. A language the user has set wins over the printer data's, and without printer data the
// answer is 9, English.
WORD FontDlg::EffectiveLanguage() const {
  if (m_pSetup && m_pSetup->bUserSetChange) return static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFu);
  CApiPrinterData* pd = GetPrinterData();
  return static_cast<WORD>((pd ? pd->GetLanguageId() : 9) & 0xFFu);
}

// Besides choosing the template this fetches m_pSetup and sets m_bFarEastFlag. EffectiveLanguage,
// GdiMode and SyncFontOptions depend on them, so it has to run before the dialog is initialised.
// m_pSetup is assigned first because EffectiveLanguage reads it.
UINT FontDlg::GetTemplateId() {
  if (CApiPrinterData* pd = GetPrinterData()) m_pSetup = pd->GetPrinterSetup();
  const WORD wLang = EffectiveLanguage();
  m_bFarEastFlag = wLang == 17 || wLang == 18 || wLang == 192 || wLang == 193;
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

INT_PTR FontDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<FontDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(wParam);
      return FALSE;
    case WM_DESTROY:
      self->OnDestroy();
      return FALSE;
    default:
      return zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext) ? TRUE : FALSE;
  }
}

bool FontDlg::HasPermission() const {
  CApiPrinterData* pd = GetPrinterData();
  return pd && !pd->IsNoPermission();
}

bool FontDlg::IsClient() const {
  CApiPrinterData* pd = GetPrinterData();
  return pd && pd->IsThisClient();
}

// Without a setup record the mode counts as off.
bool FontDlg::GdiMode() const { return m_pSetup && (m_pSetup->dwRasterFlags & 1u); }

void FontDlg::RefreshPanel() { zv::uifeat::RefreshPanelProfile(m_pPanel); }

// Replaces the one flag bit and leaves the others in dwFlags alone, among them the mark that the
// model default has been applied.
void FontDlg::WriteState() {
  if (PDMAIN* m = Main()) m->dwFlags = (m->dwFlags & ~kDeviceFontsOffFlag) | (m_bState ? kDeviceFontsOffFlag : 0u);
}

void FontDlg::FitTitle(WORD wLang) {
  const TitleRule rule = TitleRuleOf(wLang);
  if (rule.kind == TitleRule::kFit) {
    // The whole text plus the margin (the colour and quality dialogs' fit).
    zv::uifeat::FitLabelToWholeText(m_hDlg, kTitle, rule.value);
    return;
  }
  // At most 59 characters and the terminator fit, so a longer title is estimated by its beginning.
  char szText[60] = {};
  GetDlgItemTextA(m_hDlg, kTitle, szText, 60);
  const RECT ok = zv::uifeat::DlgItemRect(m_hDlg, IDOK);
  const INT dx =
      TitleWidening(EstimateTextWidth(szText, static_cast<INT>(std::strlen(szText))), ok.right - ok.left, rule.value);
  zv::ui::ResizeDlgItemBy(m_hDlg, kTitle, dx, 0);
}

// The applied flag is set only when one of the two defaults is really taken. A model that matches
// neither is tested again the next time the dialog opens, which matters because the second default
// also depends on the PDL and on GDI mode.
void FontDlg::ApplyModelDefault() {
  PDMAIN* m = Main();
  if (!m || !m_pDevMode || (m->dwFlags & kFontDefaultApplied)) return;
  const ModelHeaderWords words(m_pModelHeader);
  if (words.DeviceCode() == kGroupBitmapDefault) {
    m_pDevMode->dmTTOption = DMTT_BITMAP;
    m->dwFlags |= kFontDefaultApplied;
    return;
  }
  const DWORD cls = words.DeviceClass(), family = words.Family();
  // The family threshold differs by class: family 28 qualifies in class 2 but not in class 1,
  // which starts at 33, nor in class 3, which starts at 30.
  const bool bFamily = (cls == 1 && family >= 33) || (cls == 2 && family >= 28) || (cls == 3 && family >= 30);
  if (words.IsColorDevice() && bFamily && m->wPdlId == 3 && !GdiMode()) {
    m_pDevMode->dmTTOption = DMTT_SUBDEV;
    // The device-fonts-off flag is cleared together with the choice of substitution. Were it left
    // set, SyncFontOptions would turn DMTT_SUBDEV straight back into bitmap or download.
    m->dwFlags = (m->dwFlags & ~kDeviceFontsOffFlag) | kFontDefaultApplied;
  }
}

BOOL FontDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {1, 915},          {2, 916},      {kTitle, 805}, {kOutline, 102},        {kPdlDownload, 1550},
      {kBitmap, 101},    {kSubstitute, 103}, {kTable, 104}, {kDeviceFontsOff, 806},
  };
  zv::ui::DlgCaptionString captions[] = {{804, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  PDMAIN* m = Main();
  // With any of these missing the dialog still appears with its texts, but no option is read or
  // shown.
  if (!m || !m_pDevMode || !m_pModelHeader) {
    ShowWindow(hDlg, SW_SHOW);
    return FALSE;
  }
  const WORD wLang = EffectiveLanguage();
  FitTitle(wLang);
  if (wLang == 42) {
    zv::ui::ResizeDlgItemBy(hDlg, kSubstitute, 15, 0);
    zv::ui::MoveDlgItemBy(hDlg, kTable, 5, 0);
  }
  // Has to come before the next two lines, which copy the option and the flag it may have changed
  // into the dialog's working state.
  ApplyModelDefault();
  m_nOption = m_pDevMode->dmTTOption;
  m_bState = (m->dwFlags & kDeviceFontsOffFlag) != 0;
  // For these PDLs device fonts are off whatever the flag says. m_bForced keeps SyncFontOptions
  // and OnCommand from enabling the box again, and m_bState is set before the sync so that a
  // stored substitution option is replaced.
  if (m->wPdlId == 7 || m->wPdlId == 13) {
    m_bForced = true;
    m_bState = true;
    DisableDlgItem(hDlg, kDeviceFontsOff);
  }
  SyncFontOptions();
  if (HasPermission()) DisableDlgItem(hDlg, kTable);
  CheckDlgButton(hDlg, kDeviceFontsOff, m_bState ? BST_CHECKED : BST_UNCHECKED);

  INT dy = 0;
  const ModelHeader header(m_pModelHeader);
  if (header.Has(kNoSubstitutionA) && header.Has(kNoSubstitutionB)) {
    for (INT id : {kTable, kDeviceFontsOff, kSubstitute}) {
      HideDlgItem(hDlg, id);
      DisableDlgItem(hDlg, id);
    }
    // Here dy is the offset from the substitution row to the download row, and below it is the
    // reverse. If download stood at 60 and substitution at 80, hiding the rows would give -20 and
    // shorten the window, while keeping them gives 20 and lengthens it.
    dy = zv::uifeat::DlgItemRect(hDlg, kPdlDownload).top - zv::uifeat::DlgItemRect(hDlg, kSubstitute).top;
  } else {
    EnableDlgItem(hDlg, kPdlDownload);
    ShowDlgItem(hDlg, kPdlDownload);
    // Measured before the loop, since the loop moves kSubstitute itself.
    dy = zv::uifeat::DlgItemRect(hDlg, kSubstitute).top - zv::uifeat::DlgItemRect(hDlg, kPdlDownload).top;
    for (INT id : {kBitmap, kSubstitute, kTable, kDeviceFontsOff}) zv::ui::MoveDlgItemBy(hDlg, id, 0, dy);
  }
  zv::ui::ResizeWindowBy(hDlg, 0, dy);
  // The buttons and the bottom line move by the same amount as the window's height changes, which
  // keeps their distance to its lower edge.
  for (INT id : {IDOK, IDCANCEL, kBottomLine}) zv::ui::MoveDlgItemBy(hDlg, id, 0, dy);

  // Comes after the branch above, which enables the button without looking at the PDL.
  if (m->wPdlId != 3) DisableDlgItem(hDlg, kPdlDownload);
  CApiPrinterData* pd = GetPrinterData();
  if (pd && pd->GetUniversalDriverFlag() && !pd->GetUniversalOwnDevice()) DisableDlgItem(hDlg, kOutline);
  ReLayOutControls(hDlg, kHelpContext);
  ShowWindow(hDlg, SW_SHOW);
  return FALSE;
}

// Brings the language word up to date in the record in memory and then in the stored "Setup"
// value. A stored value shorter than PRINTER_SETUP is left alone, and one that already has the
// language is not written again.
void FontDlg::SyncSetupLanguage() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pSetup) return;
  const WORD wLang = pd->GetLanguageId();
  m_pSetup->wSetupLangID = wLang;
  std::vector<BYTE> stored(kSetupReadLimit);
  DWORD cb = kSetupReadLimit;
  if (!pd->GetPrinterRegData("Setup", stored.data(), &cb) || cb < sizeof(PRINTER_SETUP)) return;
  // The bytes go through a real PRINTER_SETUP by memcpy, as the buffer is a plain byte array. Only
  // the front of it is overwritten, so anything stored beyond the structure survives the update.
  PRINTER_SETUP record;
  std::memcpy(&record, stored.data(), sizeof(record));
  if (record.wSetupLangID == wLang) return;
  record.wSetupLangID = wLang;
  std::memcpy(stored.data(), &record, sizeof(record));
  // The record as stored, of its own size (never past what was read).
  const DWORD cbRecord = std::min<DWORD>(record.dwSize, cb);
  pd->SetPrinterRegData("Setup", REG_BINARY, stored.data(), cbRecord);
}

// Makes the buttons follow m_nOption and m_bState, both when the dialog opens and after the box is
// toggled. Substitution needs device fonts, so with them off, or in GDI mode, its button is
// disabled. The device-fonts-off check mark itself is left to the caller.
void FontDlg::SyncFontOptions() {
  if (m_bState || GdiMode()) {
    // A substitution option that can no longer apply is replaced before the switch shows it: by
    // bitmap for device code 16 or a Far East language, by download otherwise.
    if (m_nOption == DMTT_SUBDEV)
      m_nOption = (ModelHeaderWords(m_pModelHeader).DeviceCode() == kGroupBitmapDefault || m_bFarEastFlag)
                      ? DMTT_BITMAP
                      : DMTT_DOWNLOAD;
    DisableDlgItem(m_hDlg, kSubstitute);
  } else {
    EnableDlgItem(m_hDlg, kSubstitute);
  }
  SyncSetupLanguage();
  auto check = [&](INT id, bool b) { CheckDlgButton(m_hDlg, id, b ? BST_CHECKED : BST_UNCHECKED); };
  auto enableBox = [&] {
    // A box forced on by the PDL stays disabled whichever option is shown.
    if (!m_bForced) EnableDlgItem(m_hDlg, kDeviceFontsOff);
  };
  switch (m_nOption) {
    case DMTT_SUBDEV:
      check(kSubstitute, true);
      check(kBitmap, false);
      check(kOutline, false);
      check(kPdlDownload, false);
      if (IsClient())
        DisableDlgItem(m_hDlg, kTable);
      else
        EnableDlgItem(m_hDlg, kTable);
      m_bState = false;
      break;
    case DMTT_BITMAP:
    case DMTT_DOWNLOAD:
      check(kSubstitute, false);
      check(kBitmap, m_nOption == DMTT_BITMAP);
      check(kOutline, m_nOption == DMTT_DOWNLOAD);
      check(kPdlDownload, false);
      DisableDlgItem(m_hDlg, kTable);
      enableBox();
      break;
    // This option has a button of its own only under PDL 3. Elsewhere outline stands in for it, or
    // bitmap for a Far East language. m_nOption keeps its value meanwhile, but OnDestroy goes by
    // the checked button, so OK stores the one shown.
    case kOptionPdlDownload: {
      const PDMAIN* m = Main();
      if (m && m->wPdlId == 3) {
        check(kPdlDownload, true);
        check(kOutline, false);
        check(kBitmap, false);
      } else {
        check(kOutline, !m_bFarEastFlag);
        check(kBitmap, m_bFarEastFlag);
      }
      check(kSubstitute, false);
      DisableDlgItem(m_hDlg, kTable);
      enableBox();
      break;
    }
    default:
      break;
  }
}

void FontDlg::EnsureFontSubTable() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  CFontSubList list(pd);
  list.InitFontSubData(0);
}

void FontDlg::OpenFontTableDlg() {
  CFontTableDlg table;
  table.DoModal(m_hDlg, Main(), m_pCtrlCollection);
}

void FontDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // Set before EndDialog because OnDestroy looks at it to tell OK from Cancel.
      m_nResult = id == IDOK ? 1 : 0;
      EndDialog(m_hDlg, m_nResult);
      return;
    case kOutline:
    case kBitmap:
    case kPdlDownload:
      m_nOption = id == kOutline ? DMTT_DOWNLOAD : id == kBitmap ? DMTT_BITMAP : kOptionPdlDownload;
      DisableDlgItem(m_hDlg, kTable);
      if (!m_bForced) EnableDlgItem(m_hDlg, kDeviceFontsOff);
      RefreshPanel();
      return;
    case kSubstitute:
      m_nOption = DMTT_SUBDEV;
      if (!HasPermission()) {
        if (IsClient())
          DisableDlgItem(m_hDlg, kTable);
        else
          EnableDlgItem(m_hDlg, kTable);
        m_bState = false;
      }
      WriteState();
      CheckDlgButton(m_hDlg, kDeviceFontsOff, m_bState ? BST_CHECKED : BST_UNCHECKED);
      // Run as soon as substitution is chosen, so the table is set up even if the user never opens
      // its dialog.
      EnsureFontSubTable();
      RefreshPanel();
      return;
    case kDeviceFontsOff:
      // The working state is flipped rather than read from the box, so it must already match the
      // check mark. OnInitDialog and the substitution case both set the mark from it.
      m_bState = !m_bState;
      SyncFontOptions();
      RefreshPanel();
      return;
    case kTable:
      WriteState();
      OpenFontTableDlg();
      RefreshPanel();
      return;
    default:
      return;
  }
}

// Stores the choice after OK only. The child controls still exist while the dialog handles
// WM_DESTROY, so their check marks can be read here.
void FontDlg::OnDestroy() {
  if (m_nResult != 1 || !m_pDevMode) return;
  // Substitution is what remains when no other button is checked and either its own button is or
  // m_nOption already says so.
  SHORT option = DMTT_SUBDEV;
  if (IsDlgButtonChecked(m_hDlg, kOutline) == BST_CHECKED)
    option = DMTT_DOWNLOAD;
  else if (IsDlgButtonChecked(m_hDlg, kPdlDownload) == BST_CHECKED)
    option = kOptionPdlDownload;
  else if (IsDlgButtonChecked(m_hDlg, kBitmap) == BST_CHECKED)
    option = DMTT_BITMAP;
  else if (IsDlgButtonChecked(m_hDlg, kSubstitute) != BST_CHECKED && m_nOption != DMTT_SUBDEV)
    // No button checked (a stored option the dialog offers none for): the
    // option stays as it was.
    option = m_pDevMode->dmTTOption;
  m_nOption = option;
  m_pDevMode->dmTTOption = option;
  WriteState();
}
