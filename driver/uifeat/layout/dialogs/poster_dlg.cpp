// The poster settings dialog: overlap, crop marks and assembly marks of the
// poster block.
#include "layout/dialogs/poster_dlg.h"

#include <algorithm>
#include <cmath>

#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl.h"
#include "platform/commctrl_updown.h"
#include "framework/debug.h"
#include "platform/wingdi.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace zv::uifeat::poster {

// Runs a modal dialog on a poster block. OnInitDialog copies the block into members, OnCommand and
// OnNotify change only those copies, and SaveSettings writes them back on WM_DESTROY if OK closed
// the dialog. The block stores the overlap in thousandths of an inch, while m_nOverlap holds it in
// display units, tenths of a millimetre or hundredths of an inch. InitUnit converts it on the way
// in and SaveSettings on the way out, and ParseOverlapText and FormatOverlapValue translate
// between m_nOverlap and the edit box. GetTemplateId must run before the window exists, because it
// also fetches the printer setup that OnInitDialog uses.
INT ParseOverlapText(const char16_t* pszText, size_t cchText, UINT uKind, bool bMillimetre, bool bComma, INT nMin,
                     INT nMax, INT* pValue) {
  if (!pValue) return 0;
  if (!pszText) cchText = 0;
  const bool bChange = uKind == kParseChange;
  const auto isPoint = [bComma](char16_t c) { return c == u'.' || (bComma && c == u','); };
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // The result is 1 for an accepted number, 0 for a refusal and 2 for text that may still become a
  // number, such as "", "-", "." or "-.". The 2 is given only while typing; when the focus leaves,
  // the same texts are refused. None of these exits touches *pValue.
  if (cchText == 0) return bChange ? 2 : 0;
  const char16_t* t = pszText;
  if (cchText == 1) {
    if (isPoint(t[0]) || t[0] == u'-') return bChange ? 2 : 0;
    if (!isDigit(t[0])) return 0;
  }
  if (cchText == 2 && t[0] == u'-') {
    if (isPoint(t[1])) return bChange ? 2 : 0;
    if (!isDigit(t[1])) return 0;
  }
  bool bNegative = false;
  bool bFraction = false;
  INT nFraction = 0;
  INT nDigits = 0;
  long long n = 0;
  for (size_t i = 0; i < cchText; ++i) {
    const char16_t c = t[i];
    if (i == 0 && c == u'-') {
      bNegative = true;
    } else if (isDigit(c)) {
      // Digits past what 64 bits hold only make the number larger; it is
      // clamped to the maximum below.
      if (nDigits < 18) n = n * 10 + (c - u'0');
      else n = 999999999999999999LL;
      ++nDigits;
      if (bFraction) ++nFraction;
    } else if (isPoint(c)) {
      if (bFraction) return 0;
      bFraction = true;
    } else {
      return 0;
    }
  }
  if (bNegative) n = -n;
  // n x 10^(1 - f) in millimetres, n x 10^(2 - f) in inches, truncated.
  const INT nScale = (bMillimetre ? 1 : 2) - nFraction;
  long long v = n;
  if (nScale > 0) {
    // The test before each multiplication keeps v within 64 bits; a number that large is beyond
    // every INT limit already, so leaving it unscaled does not change the outcome.
    for (INT i = 0; i < nScale; ++i) v = (v > 99999999999999999LL || v < -99999999999999999LL) ? v : v * 10;
  } else {
    for (INT i = 0; i < -nScale && v != 0; ++i) v /= 10;
  }
  // Out of range still counts as a refusal, but *pValue now holds the limit, so the caller's
  // redraw shows the limit instead of the previous number.
  if (v > nMax) {
    *pValue = nMax;
    return 0;
  }
  if (v < nMin) {
    *pValue = nMin;
    return 0;
  }
  *pValue = static_cast<INT>(v);
  return 1;
}

void FormatOverlapValue(INT nValue, bool bMillimetre, char16_t separator, char16_t (&szText)[8]) {
  size_t n = 0;
  // In 64 bits even the smallest INT can be negated.
  long long v = nValue;
  if (v < 0) {
    szText[n++] = u'-';
    v = -v;
  }
  // The cap makes the longest texts "-999.9" and "-99.99", six characters and the terminator,
  // which fit the buffer of 8.
  v = std::min<long long>(v, 9999);
  const auto d = [](long long x) { return static_cast<char16_t>(u'0' + x % 10); };
  const char16_t point = bMillimetre ? separator : u'.';
  const INT fraction = bMillimetre ? 1 : 2;
  // The whole part (at least one digit), the point, the fraction digits.
  long long whole = v;
  for (INT i = 0; i < fraction; ++i) whole /= 10;
  char16_t digits[8];
  size_t k = 0;
  // Digits come out last first and are reversed below. The loop body runs at least once, so 5 in
  // inches has the whole part 0 and becomes "0.05"; 127 in millimetres becomes "12.7".
  do {
    digits[k++] = d(whole);
    whole /= 10;
  } while (whole > 0 && k < 4);
  while (k > 0) szText[n++] = digits[--k];
  szText[n++] = point;
  if (fraction == 2) szText[n++] = d(v / 10);
  szText[n++] = d(v);
  szText[n] = u'\0';
}

}  // namespace zv::uifeat::poster

using namespace zv::uifeat::poster;
namespace layoutdlg = zv::uifeat::layoutdlg;

// The pointer is kept, not a copy of the block, so the block must outlive DoModal.
CAdvPosterDlg::CAdvPosterDlg(PosterBlock* pPosterData) : m_pPosterData(pPosterData) {}

CAdvPosterDlg::~CAdvPosterDlg() = default;

INT_PTR CAdvPosterDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  const UINT uTemplate = GetTemplateId();
  // The object travels as the WM_INITDIALOG parameter, from which DialogOf stores it in the
  // window. A failure returns 0 or -1, and both end up as 0 below.
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == 1 ? 1 : 0;
}

UINT CAdvPosterDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  WORD wLanguage = 9;
  // The language the user set wins over the printer data's; without printer data it stays 9.
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(m_pPrinterSetup->dwUserLangID & 0xFFFFu);
  else if (pd)
    wLanguage = pd->GetLanguageId();
  const BYTE primary = static_cast<BYTE>(wLanguage & 0xFFu);
  const UINT uTemplate = (primary == 1 || primary == 13 || primary == 41) ? kTemplateRtl : kTemplate;
  DebugPrint("poster dlg id =%d", static_cast<int>(uTemplate));
  return uTemplate;
}

INT_PTR CAdvPosterDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CAdvPosterDlg>(hDlg, uMsg, lParam);
  // Messages that arrive before WM_INITDIALOG have no object yet and are left to the default
  // handling.
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      // The result of OnInitDialog is not passed on; 0 tells Windows not to set the default
      // keyboard focus.
      return 0;
    case WM_COMMAND:
      self->OnCommand(wParam);
      return 0;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    // The window is destroyed before DialogBoxParamW returns, so the block is up to date when
    // DoModal's caller sees 1. Cancel comes through here too, and SaveSettings tells the two apart
    // by m_nResult.
    case WM_DESTROY:
      self->SaveSettings();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      BeginPaint(hDlg, &ps);
      DebugPrint("CAdvPosterDlg::ShowBitmap");
      self->DrawPngInDlgItem(hDlg, &ps, kPicturePng, kPicture);
      EndPaint(hDlg, &ps);
      return 0;
    }
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return 1;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return 1;
    default:
      return 0;
  }
}

void CAdvPosterDlg::LoadDlgTexts() {
  const zv::ui::DlgControlString controls[] = {
      {kOverlapBox, 3314}, {kCropMarksBox, 3315}, {kAssemblyMarksBox, 3316}, {kRangeLabel, 1372}, {1, 915}, {2, 916},
  };
  const zv::ui::DlgCaptionString captions[] = {{3312, m_szTitle, 400}};
  LoadDlgStrings(m_hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
}

void CAdvPosterDlg::EnableOverlapControls(bool bEnable) {
  for (INT id : {kOverlapEdit, kOverlapSpin, kRangeLabel})
    bEnable ? EnableDlgItem(m_hDlg, id) : DisableDlgItem(m_hDlg, id);
}

BOOL CAdvPosterDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  // Fills m_szTitle, so it has to come before the title is set. It also gives the range label its
  // first text, which InitUnit may replace.
  LoadDlgTexts();
  SetWindowTextW(hDlg, m_szTitle);
  // Without a block the dialog has only its texts: m_bReady stays 0, so edit notifications are
  // ignored, and SaveSettings writes nothing.
  if (!m_pPosterData) return FALSE;
  m_bOverlap = m_pPosterData->bOverlap;
  m_bCropMarks = m_pPosterData->bCropMarks;
  m_bAssemblyMarks = m_pPosterData->bAssemblyMarks;
  EnableOverlapControls(m_bOverlap != 0);
  CheckDlgButton(hDlg, kOverlapBox, m_bOverlap ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kCropMarksBox, m_bCropMarks ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kAssemblyMarksBox, m_bAssemblyMarks ? BST_CHECKED : BST_UNCHECKED);

  // Here the assembly marks are switched off in the copy as well as on the screen, so OK stores 0
  // even if the block had them on.
  if (m_pPrinterSetup && (m_pPrinterSetup->dwRasterFlags & 1u)) {
    CheckDlgButton(hDlg, kAssemblyMarksBox, BST_UNCHECKED);
    DisableDlgItem(hDlg, kAssemblyMarksBox);
    m_bAssemblyMarks = 0;
    const ModelHeaderWords words(m_pModelHeader);
    if (words.Has(model_header::kNoPosterAssemblyMarks)) {
      HideDlgItem(hDlg, kAssemblyMarksBox);
      RECT rcCrop{}, rcAssembly{};
      GetWindowRect(GetDlgItem(hDlg, kCropMarksBox), &rcCrop);
      GetWindowRect(GetDlgItem(hDlg, kAssemblyMarksBox), &rcAssembly);
      zv::ui::ScreenRectToClient(hDlg, &rcCrop);
      zv::ui::ScreenRectToClient(hDlg, &rcAssembly);
      // The distance between the two boxes is the height of the hidden row. With tops at 100 and
      // 120, OK and Cancel move up by 20 and the window gets 20 shorter, which closes the gap.
      const INT dy = rcAssembly.top - rcCrop.top;
      MoveDlgItemBy(hDlg, 1, 0, -dy);
      MoveDlgItemBy(hDlg, 2, 0, -dy);
      zv::ui::ResizeWindowBy(hDlg, 0, -dy);
    }
  }
  GetDlgItemClientRect(hDlg, kPicture, &m_rcPicture);

  CApiPrinterData* pd = GetPrinterData();
  layoutdlg::UnitRule rule;
  // This dialog reads the printer's value of the unit choice even in a client process.
  rule.bPerUserOnClient = false;
  m_wUnit = layoutdlg::ReadDialogUnit(pd, m_pPrinterSetup, GetLanguage(), rule);
  // Sets the limits and m_nOverlap that the up-down messages below send, so it must run first.
  InitUnit();

  HWND hEdit = GetDlgItem(hDlg, kOverlapEdit);
  SendDlgItemMessageW(hDlg, kOverlapSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hEdit), 0);
  SendDlgItemMessageW(hDlg, kOverlapEdit, EM_LIMITTEXT, 5, 0);
  // UDM_SETRANGE takes the upper limit in the low word and the lower one in the high word.
  SendDlgItemMessageW(hDlg, kOverlapSpin, UDM_SETRANGE, 0, MAKELPARAM(m_nMaxOverlap, m_nMinOverlap));
  SendDlgItemMessageW(hDlg, kOverlapSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(m_nOverlap), 0));

  // Only the boxes change here: m_bCropMarks and m_bAssemblyMarks keep what was read from the
  // block, and SaveSettings writes those.
  if (m_pPosterData->wPrintFormat == 1) {
    DisableDlgItem(hDlg, kCropMarksBox);
    DisableDlgItem(hDlg, kAssemblyMarksBox);
    CheckDlgButton(hDlg, kCropMarksBox, BST_CHECKED);
    CheckDlgButton(hDlg, kAssemblyMarksBox, BST_UNCHECKED);
  }
  ShowWindow(hDlg, SW_SHOW);
  // Edit notifications raised by the setup above were dropped; from here on OnCommand acts on
  // them.
  m_bReady = 1;
  // The edit box grows by 25 and the arrows move by the same amount, so that the two do not
  // overlap.
  ResizeDlgItemBy(hDlg, kOverlapEdit, 25, 0);
  MoveDlgItemBy(hDlg, kOverlapSpin, 25, 0);
  ReLayOutControls(hDlg, kTemplate);
  SubclassPicture();
  return TRUE;
}

void CAdvPosterDlg::InitUnit() {
  if (m_wUnit != layoutdlg::kUnitInch) m_wUnit = layoutdlg::kUnitMillimetre;
  const long long stored = m_pPosterData ? static_cast<long long>(m_pPosterData->dwOverlap) : 0;
  long long v;
  if (m_wUnit == layoutdlg::kUnitMillimetre) {
    // One thousandth of an inch is 0.254 tenths of a millimetre, and 0.5 rounds to the nearest: a
    // stored 500 gives 127, shown as 12.7.
    v = static_cast<long long>(std::trunc(static_cast<double>(stored) * 0.254 + 0.5));
    m_nMinOverlap = 0;
    m_nMaxOverlap = kMaxOverlapMm;
    WCHAR wsz[BaseDlg::kResStringChars] = {};
    char sz[BaseDlg::kResStringChars] = {};
    // If string 1373 cannot be loaded, the label keeps the text from LoadDlgTexts.
    if (LoadResString(1373, wsz, sz)) SetDlgItemTextW(m_hDlg, kRangeLabel, wsz);
  } else {
    // Rounds thousandths to hundredths, halves up: 505 gives 51, shown as 0.51.
    v = (stored + 5) / 10;
    m_nMinOverlap = 0;
    m_nMaxOverlap = kMaxOverlapInch;
  }
  // A stored width outside the limits is marked -1, which m_nOverlap cannot equal because the
  // lower limit is 0. The clamped width is therefore saved on OK even if the user does not touch
  // it.
  m_nOpenedOverlap = (v >= m_nMinOverlap && v <= m_nMaxOverlap) ? static_cast<INT>(v) : -1;
  m_nOverlap = static_cast<INT>(std::clamp<long long>(v, m_nMinOverlap, m_nMaxOverlap));
  ShowOverlap();
}

bool CAdvPosterDlg::WritesDecimalComma() const {
  return layoutdlg::UsesDecimalComma(layoutdlg::CommaList::kPosterOverlapWrite, GetLanguage());
}

// Reading accepts more languages than writing: with primary language 19 the overlap is shown with
// a point, yet a typed comma is understood.
bool CAdvPosterDlg::UsesDecimalComma() const {
  return layoutdlg::UsesDecimalComma(layoutdlg::CommaList::kPosterOverlapRead, GetLanguage());
}

void CAdvPosterDlg::ShowOverlap() {
  HWND hEdit = GetDlgItem(m_hDlg, kOverlapEdit);
  if (!hEdit) return;
  const bool bMm = m_wUnit == layoutdlg::kUnitMillimetre;
  char16_t szText[8];
  FormatOverlapValue(m_nOverlap, bMm, WritesDecimalComma() ? u',' : u'.', szText);
  // While this flag is set OnCommand skips both edit branches, and it clears the flag at its end.
  m_bSelfUpdate = 1;
  DWORD dwStart = 0;
  SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  SetWindowTextW(hEdit, szText);
  // Setting the text loses the caret. One place back undoes a refused keystroke: after a letter
  // typed behind "12" the caret stood at 3 and returns to 2. From 0 the result is -1, which for
  // EM_SETSEL means no selection.
  const LPARAM caret = static_cast<LPARAM>(static_cast<INT>(dwStart) - 1);
  SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

void CAdvPosterDlg::UpdateProfile() {
  if (!m_pPanel) return;
  if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}

void CAdvPosterDlg::InvalidatePicture() {
  InvalidateRect(m_hDlg, &m_rcPicture, TRUE);
  // Paints at once instead of waiting for the message queue to run empty.
  UpdateWindow(m_hDlg);
}

void CAdvPosterDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case 1:
      // SaveSettings looks at m_nResult, while DoModal returns by the EndDialog value, so the two
      // must agree.
      m_nResult = 1;
      EndDialog(m_hDlg, 1);
      return;
    case 2:
      m_nResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    case kOverlapBox:
      // The copies are toggled without asking the check box, which works because OnInitDialog set
      // both from the same value and each click arrives here once.
      m_bOverlap ^= 1u;
      EnableOverlapControls(m_bOverlap == 1);
      InvalidateRect(m_hDlg, nullptr, TRUE);
      UpdateWindow(m_hDlg);
      UpdateProfile();
      return;
    case kCropMarksBox:
      m_bCropMarks ^= 1u;
      DebugPrint("updatecropbmp");
      InvalidatePicture();
      UpdateProfile();
      return;
    case kAssemblyMarksBox:
      m_bAssemblyMarks ^= 1u;
      DebugPrint("updateassembmp");
      InvalidatePicture();
      UpdateProfile();
      return;
    case kOverlapEdit:
      break;
    default:
      return;
  }
  if (!m_bReady) return;
  const bool bMm = m_wUnit == layoutdlg::kUnitMillimetre;
  if (code == EN_CHANGE && !m_bSelfUpdate) {
    // The limit binds typing only, so ShowOverlap can still set a longer text.
    SendDlgItemMessageW(m_hDlg, kOverlapEdit, EM_LIMITTEXT, 4, 0);
    WCHAR szText[6] = {};
    const UINT n = std::min<UINT>(GetDlgItemTextW(m_hDlg, kOverlapEdit, szText, 6), 5);
    switch (ParseOverlapText(szText, static_cast<size_t>(n), kParseChange, bMm, UsesDecimalComma(), m_nMinOverlap,
                             m_nMaxOverlap, &m_nOverlap)) {
      case 1:
        m_nOverlap = std::clamp(m_nOverlap, m_nMinOverlap, m_nMaxOverlap);
        SendDlgItemMessageW(m_hDlg, kOverlapSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(m_nOverlap), 0));
        break;
      case 0:
        // m_nOverlap is now either a limit or the last good value; showing it replaces the refused
        // text.
        ShowOverlap();
        break;
      // Unfinished text stays as typed, and m_nOverlap keeps its last value until more is typed or
      // the focus leaves.
      default:
        break;
    }
    UpdateProfile();
  } else if (code == EN_KILLFOCUS && !m_bSelfUpdate) {
    WCHAR szText[6] = {};
    const UINT n = std::min<UINT>(GetDlgItemTextW(m_hDlg, kOverlapEdit, szText, 6), 5);
    // The result can be ignored, since m_nOverlap is within the limits in each case. An empty box
    // gets the last value back, and "5" in millimetres is rewritten as "5.0".
    if (n > 0)
      ParseOverlapText(szText, static_cast<size_t>(n), kParseKillFocus, bMm, UsesDecimalComma(), m_nMinOverlap,
                       m_nMaxOverlap, &m_nOverlap);
    ShowOverlap();
  }
  m_bSelfUpdate = 0;
  DebugPrint("update overlap bmp");
  InvalidatePicture();
}

void CAdvPosterDlg::OnNotify(const NMHDR* pHeader) {
  if (!pHeader || pHeader->code != static_cast<UINT>(UDN_DELTAPOS) || pHeader->idFrom != kOverlapSpin) return;
  const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pHeader);
  // The step starts from m_nOverlap, not from the position the control reports, so the rounding
  // and the limits apply to the value that will be saved.
  m_nOverlap = std::clamp(layoutdlg::RoundSpinStep(m_nOverlap, pUpDown->iDelta), m_nMinOverlap, m_nMaxOverlap);
  ShowOverlap();
}

void CAdvPosterDlg::SaveSettings() {
  if (m_nResult != 1 || !m_pPosterData) return;
  // An overlap whose shown value did not change keeps its stored width: the
  // shown value is rounded, so converting it back would move the width.
  if (m_nOverlap != m_nOpenedOverlap) {
    // Truncates: 10.0 mm is 100, which gives 393.7 and is stored as 393. A stored 394 is also
    // shown as 10.0, which is why an unchanged value must not come through here.
    const DWORD dwWidth = m_wUnit == layoutdlg::kUnitMillimetre
                              ? static_cast<DWORD>(std::trunc(static_cast<double>(m_nOverlap) / 2.54 * 10.0))
                              : static_cast<DWORD>(m_nOverlap * 10);
    m_pPosterData->dwOverlap = dwWidth;
  }
  DebugPrint("save: m_nOverlap=%d", static_cast<int>(m_pPosterData->dwOverlap));
  m_pPosterData->bOverlap = m_bOverlap;
  m_pPosterData->bCropMarks = m_bCropMarks;
  m_pPosterData->bAssemblyMarks = m_bAssemblyMarks;
}

void CAdvPosterDlg::SubclassPicture() {
  if (!m_hDlg) return;
  m_hPicture = GetDlgItem(m_hDlg, kPicture);
  if (!m_hPicture) return;
  // The old procedure must be read before it is replaced, and the user data set before PictureProc
  // is installed, because PictureProc drops messages that find no object.
  m_pfnPictureProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hPicture, GWLP_WNDPROC));
  SetWindowLongPtrW(m_hPicture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(m_hPicture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureProc));
}

LRESULT CAdvPosterDlg::PictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CAdvPosterDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!self) return 0;
  // The tip is requested on every move, and the message still goes on to the picture's own
  // procedure below.
  if (uMsg == WM_MOUSEMOVE)
    self->m_toolTip.Show(self->m_hDlg, self->GetPrinterData(), kPictureTip, self->m_hPicture, self->IsRTLLanguage(),
                         self->GetLanguage());
  return self->m_pfnPictureProc ? CallWindowProcW(self->m_pfnPictureProc, hWnd, uMsg, wParam, lParam) : 0;
}
