// The advanced poster dialog: overlap, crop marks and assembly marks, with
// the overlap width in millimetres or inches.
#include "poster/adv_poster_dlg.h"

#include <algorithm>
#include <cwchar>

#include "framework/ctrlset_collection_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace {

// OnInitDialog and OnCommand use the same ids whichever template ChooseTemplate picks, so every
// template has to carry these controls.
constexpr int kIdGroup = 1792, kIdOverlap = 1825, kIdWidth = 1508, kIdSpin = 1791, kIdUnit = 1789, kIdCrop = 1826,
              kIdAssembly = 1827;
constexpr UINT kStringCaption = 3312;

// The dialog running now: the dialog procedure reaches its object here, so
// one advanced poster dialog runs at a time.
CAdvPosterDlg* g_pCurrent = nullptr;

bool IsPoint(WCHAR c, bool bComma) { return c == u'.' || (bComma && c == u','); }

}  // namespace

// ---- Width text -------------------------------------------------------------

bool PosterUsesDecimalComma(WORD wLanguage) {
  static constexpr WORD kComma[] = {5, 6, 7, 10, 11, 12, 14, 16, 19, 20, 21, 22, 25, 29, 31, 39};
  // The low byte alone is compared, so the sublanguage does not matter: 0x0407 gives 7 and is
  // found, 0x0409 gives 9 and is not.
  const WORD wPrimary = static_cast<WORD>(wLanguage & 0xFF);
  return std::find(std::begin(kComma), std::end(kComma), wPrimary) != std::end(kComma);
}

// Gathers all digits into one integer, counts those after the point and then scales by powers of
// ten. "12.7" in millimetres gives 127 with one decimal and stays 127; "1.2" in inches gives 12
// with one decimal and becomes 120. *pWidth is written only for kValid, and lo must not exceed hi.
PosterWidthText ReadPosterWidth(const WCHAR* pszText, bool bMm, bool bComma, INT lo, INT hi, INT* pWidth) {
  if (!pszText) return PosterWidthText::kIncomplete;
  WCHAR text[6] = {};
  size_t n = 0;
  while (n < 5 && pszText[n]) {
    text[n] = pszText[n];
    ++n;
  }
  if (n == 0) return PosterWidthText::kIncomplete;
  // A lone point or minus may be the start of a number, so it counts as incomplete and
  // OnWidthChanged leaves it alone while the user types. "5." is already valid and reads as 5.
  if (n == 1 && (IsPoint(text[0], bComma) || text[0] == u'-')) return PosterWidthText::kIncomplete;
  if (n == 2 && text[0] == u'-' && IsPoint(text[1], bComma)) return PosterWidthText::kIncomplete;
  size_t i = 0;
  const bool bNegative = text[0] == u'-';
  if (bNegative) i = 1;
  long long v = 0;
  int nDecimals = -1;  // -1: no point yet
  for (; i < n; ++i) {
    const WCHAR c = text[i];
    if (IsPoint(c, bComma)) {
      if (nDecimals >= 0) return PosterWidthText::kInvalid;
      nDecimals = 0;
    } else if (c >= u'0' && c <= u'9') {
      v = v * 10 + (c - u'0');
      if (nDecimals >= 0) ++nDecimals;
    } else {
      return PosterWidthText::kInvalid;
    }
  }
  if (nDecimals < 0) nDecimals = 0;
  // Tenths of a millimetre take one decimal, hundredths of an inch two.
  int nExponent = (bMm ? 1 : 2) - nDecimals;
  // Surplus decimals are cut, not rounded: "1.25" in millimetres is 125 with two decimals and
  // becomes 12. Five characters at most keep v far from overflow.
  for (; nExponent > 0; --nExponent) v *= 10;
  for (; nExponent < 0; ++nExponent) v /= 10;
  if (bNegative) v = -v;
  INT w = static_cast<INT>(std::clamp<long long>(v, lo, hi));
  if (pWidth) *pWidth = w;
  return PosterWidthText::kValid;
}

// Always writes a point, which ReadPosterWidth accepts in every language. The longest text within
// the dialog's limits, "030.4", is five characters, just what that reader takes.
void FormatPosterWidth(INT nWidth, bool bMm, WCHAR* pszOut, size_t cchOut) {
  if (!pszOut || cchOut == 0) return;
  const int w = std::max(0, nWidth);
  if (bMm)
    wnsprintfW(pszOut, static_cast<int>(cchOut), u"%03d.%d", w / 10, w % 10);
  else
    wnsprintfW(pszOut, static_cast<int>(cchOut), u"%02d.%02d", w / 100, w % 100);
}

// ---- Reduced dialog base ----------------------------------------------------

CPosterBaseDlg::CPosterBaseDlg() {
  const UINT acp = GetACP();
  static constexpr UINT kPages[] = {874, 932, 936, 949, 950, 1250, 1251, 1253, 1255, 1256};
  m_uCodePage = std::find(std::begin(kPages), std::end(kPages), acp) != std::end(kPages) ? acp : 0;
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  m_bNewSystem = GetVersionExW(&vi) && vi.dwMajorVersion > 4;
}

// Has to run before ChooseTemplate and LoadResString, which depend on the language and printer
// data set here. A missing collection or printer data leaves null pointers and language 9.
void CPosterBaseDlg::Init(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  m_hParent = hParent;
  m_pMain = pMain;
  m_pCollection = pCollection;
  m_pPrinterData = pCollection ? pCollection->GetPrinterData() : nullptr;
  m_pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  m_hInstance = hParent ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hParent, GWLP_HINSTANCE)) : nullptr;
  m_wLanguage = m_pPrinterData ? m_pPrinterData->GetLanguageId() : 9;
  // The user's own language replaces the printer data's, except when the latter is one of the
  // listed primary languages. Then the language stays and the flag is cleared in the shared setup
  // record, so other readers of that record see the change too.
  if (m_pSetup && m_pSetup->bUserSetChange) {
    static constexpr WORD kFixed[] = {8, 13, 17, 18, 25, 30, 42, 192, 193};
    if (std::find(std::begin(kFixed), std::end(kFixed), static_cast<WORD>(m_wLanguage & 0xFF)) != std::end(kFixed))
      m_pSetup->bUserSetChange = 0;  // in the record held in memory
    else
      m_wLanguage = static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFFF);
  }
}

bool CPosterBaseDlg::LoadResString(UINT nStringId, LPWSTR pszWide, UINT cch) {
  if (!pszWide || cch == 0) return false;
  pszWide[0] = 0;
  if (!m_pPrinterData || m_pPrinterData->GetString(nStringId, pszWide, cch, nullptr, 0) <= 0) return false;
  pszWide[cch - 1] = 0;
  return true;
}

void CPosterBaseDlg::LoadDlgStrings(HWND hDlg, const ControlText* pTexts, size_t nTexts) {
  for (size_t i = 0; i < nTexts; ++i) {
    WCHAR text[400];
    // When a string cannot be loaded, the control keeps the text its template gave it.
    if (LoadResString(pTexts[i].nString, text, 400)) SetDlgItemTextW(hDlg, pTexts[i].nControl, text);
  }
}

// ---- The dialog -------------------------------------------------------------

CAdvPosterDlg::CAdvPosterDlg(PosterBlock* pBlock) : m_pBlock(pBlock) {}

CAdvPosterDlg::~CAdvPosterDlg() {
  // Clears the pointer only if it names this object, so destroying another instance does not cut
  // off a running dialog.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

CAdvPosterDlg* CAdvPosterDlg::Current() { return g_pCurrent; }

UINT CAdvPosterDlg::ChooseTemplate() const {
  switch (m_wLanguage & 0xFF) {
    case 1:
    case 13:
    case 41: return 115;
    case 17: return 113;
    case 18: return 114;
    case 192: return 116;
    case 193: return 117;
    default: return 955;
  }
}

INT_PTR CAdvPosterDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  // WM_INITDIALOG arrives inside DialogBoxParamW and DialogProc ignores messages while the pointer
  // is null, so it is set before the call. It is cleared only afterwards, because WM_DESTROY still
  // needs the object to store the settings.
  g_pCurrent = this;
  const INT_PTR r = DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(ChooseTemplate()), hParent, DialogProc, 0);
  g_pCurrent = nullptr;
  return r;
}

bool CAdvPosterDlg::OnInitDialog(HWND hDlg) {
  static constexpr ControlText kTexts[] = {{kIdGroup, 3313}, {kIdOverlap, 3314}, {kIdCrop, 3315},
                                           {kIdAssembly, 3316}, {IDOK, 915},       {IDCANCEL, 916}};
  LoadDlgStrings(hDlg, kTexts, std::size(kTexts));
  if (LoadResString(kStringCaption, m_szCaption, 400)) SetWindowTextW(hDlg, m_szCaption);
  if (m_pBlock) {
    m_bOverlap = m_pBlock->bOverlap != 0;
    m_bCropMarks = m_pBlock->bCropMarks != 0;
    m_bAssemblyMarks = m_pBlock->bAssemblyMarks != 0;
  }
  const DWORD dwOverlap = m_pBlock ? m_pBlock->dwOverlap : 0;
  EnableWidth(hDlg);
  CheckDlgButton(hDlg, kIdOverlap, m_bOverlap ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kIdCrop, m_bCropMarks ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kIdAssembly, m_bAssemblyMarks ? BST_CHECKED : BST_UNCHECKED);

  // The unit: the user's own choice when set, else inches for US English.
  DWORD dwUserSet = 0, cb = sizeof(dwUserSet);
  SHORT sUnit = 0;
  // The stored choice counts only as a four-byte value equal to 1. Unit 0 means inches, any other
  // value millimetres.
  if (m_pPrinterData && m_pPrinterData->GetPrinterRegData("IsUserSetChange", &dwUserSet, &cb) && cb == 4 &&
      dwUserSet == 1)
    sUnit = m_pSetup ? m_pSetup->sUnits : 2;
  else
    sUnit = m_wLanguage == 1033 ? 0 : 2;
  m_bMm = sUnit != 0;
  if (m_bMm) {
    m_nLower = 0;
    m_nUpper = 304;
    // A thousandth of an inch is 0.254 tenths of a millimetre. The top value 1200 rounds to 305,
    // and the clamp below brings it to 304.
    m_nWidth = static_cast<INT>(dwOverlap * 0.254 + 0.5);
  } else {
    m_nLower = 0;
    m_nUpper = 120;
    // The sum is made in 64 bits so that a huge block value cannot wrap; 125 rounds to 13 and 1200
    // gives 120.
    m_nWidth = static_cast<INT>((static_cast<unsigned long long>(dwOverlap) + 5) / 10);
  }
  m_nWidth = std::clamp(m_nWidth, m_nLower, m_nUpper);
  SetDlgItemTextW(hDlg, kIdUnit, m_bMm ? u"mm. (0.0 to 30.4)" : u"in. (0.00 to 1.20)");
  WriteWidth(hDlg);
  SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, kIdWidth)), 0);
  // The range goes in before the position, since the up-down control limits a position to its
  // current range.
  SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETRANGE32, static_cast<WPARAM>(m_nLower), m_nUpper);
  SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETPOS32, 0, m_nWidth);
  ShowWindow(hDlg, SW_SHOW);
  // Set last, so that OnCommand ignores the EN_CHANGE notifications caused by filling the edit
  // above.
  m_bInitialized = true;
  return true;
}

void CAdvPosterDlg::EnableWidth(HWND hDlg) {
  for (int nId : {kIdWidth, kIdSpin, kIdUnit}) EnableWindow(GetDlgItem(hDlg, nId), m_bOverlap ? TRUE : FALSE);
}

// Replacing the text loses the caret, so its place is read first and restored one position to the
// left. After a rejected "x" in "1x" the caret moves from 2 back to 1, where it stood before the
// key.
void CAdvPosterDlg::WriteWidth(HWND hDlg) {
  WCHAR text[16];
  FormatPosterWidth(m_nWidth, m_bMm, text, 16);
  DWORD dwStart = 0;
  SendDlgItemMessageW(hDlg, kIdWidth, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  // SetDlgItemTextW sends EN_CHANGE before it returns; the flag makes OnCommand drop it, which
  // would otherwise re-enter OnWidthChanged.
  m_bUpdating = true;
  SetDlgItemTextW(hDlg, kIdWidth, text);
  m_bUpdating = false;
  const WPARAM caret = dwStart > 0 ? dwStart - 1 : 0;
  SendDlgItemMessageW(hDlg, kIdWidth, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

// While typing, a valid text within the limits is stored but not reformatted, so the user is not
// disturbed. On losing focus the text is always rewritten in full form, "5" as "005.0" in
// millimetres.
void CAdvPosterDlg::OnWidthChanged(HWND hDlg, bool bKillFocus) {
  WCHAR text[6] = {};
  GetDlgItemTextW(hDlg, kIdWidth, text, 6);
  const bool bComma = PosterUsesDecimalComma(m_wLanguage);
  if (bKillFocus) {
    INT w = m_nWidth;
    // Empty, incomplete or invalid text keeps the last accepted width, which WriteWidth then shows
    // again.
    if (text[0] && ReadPosterWidth(text, m_bMm, bComma, m_nLower, m_nUpper, &w) == PosterWidthText::kValid)
      m_nWidth = w;
    WriteWidth(hDlg);
    SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETPOS32, 0, m_nWidth);
    return;
  }
  INT w = 0;
  // Read without the limits first, to know whether the text lies outside.
  switch (ReadPosterWidth(text, m_bMm, bComma, INT{-1000000}, INT{1000000}, &w)) {
    case PosterWidthText::kIncomplete: return;
    case PosterWidthText::kInvalid: WriteWidth(hDlg); return;
    case PosterWidthText::kValid: break;
  }
  if (w < m_nLower || w > m_nUpper) {
    m_nWidth = std::clamp(w, m_nLower, m_nUpper);
    WriteWidth(hDlg);
  } else {
    m_nWidth = w;
  }
  SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETPOS32, 0, m_nWidth);
}

void CAdvPosterDlg::OnCommand(HWND hDlg, WORD wId, WORD wCode) {
  switch (wId) {
    case kIdOverlap:
      // The three flags are flipped, not read from the boxes, so they match the screen only if
      // they start from the state OnInitDialog checked and one command arrives per click.
      m_bOverlap = !m_bOverlap;
      EnableWidth(hDlg);
      break;
    case kIdCrop: m_bCropMarks = !m_bCropMarks; break;
    case kIdAssembly: m_bAssemblyMarks = !m_bAssemblyMarks; break;
    case kIdWidth:
      if (!m_bInitialized || m_bUpdating) return;
      if (wCode == EN_CHANGE) OnWidthChanged(hDlg, false);
      if (wCode == EN_KILLFOCUS) OnWidthChanged(hDlg, true);
      break;
    case IDOK:
      // Has to be set before the dialog is destroyed, because OnDestroy writes the block only when
      // it finds this flag.
      m_bEndedByOk = true;
      EndDialog(hDlg, IDOK);
      break;
    case IDCANCEL: EndDialog(hDlg, 0); break;
    default: break;
  }
}

// The block stays untouched until here, so Cancel needs no undo. The width is stored even when
// overlap is off.
void CAdvPosterDlg::OnDestroy() {
  if (!m_bEndedByOk || !m_pBlock) return;
  m_pBlock->bOverlap = m_bOverlap ? 1 : 0;
  // Converts back to thousandths of an inch, cutting the fraction: 304 tenths of a millimetre
  // become 1196, which OnInitDialog reads as 304 again; 120 hundredths of an inch become 1200.
  m_pBlock->dwOverlap = m_bMm ? static_cast<DWORD>(m_nWidth / 2.54 * 10) : static_cast<DWORD>(m_nWidth * 10);
  m_pBlock->bCropMarks = m_bCropMarks ? 1 : 0;
  m_pBlock->bAssemblyMarks = m_bAssemblyMarks ? 1 : 0;
}

INT_PTR CAdvPosterDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CAdvPosterDlg* pDlg = g_pCurrent;
  if (!pDlg) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG: pDlg->OnInitDialog(hDlg); return TRUE;
    case WM_COMMAND: pDlg->OnCommand(hDlg, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      // lParam may be read as NMUPDOWN only once the code is known to be UDN_DELTAPOS.
      if (pHdr && pHdr->idFrom == static_cast<UINT_PTR>(kIdSpin) && pHdr->code == UDN_DELTAPOS) {
        const auto* pUd = reinterpret_cast<const NMUPDOWN*>(lParam);
        // The step is added to the stored width, not to the control's position, and clamped: 300
        // plus 10 in millimetres stops at 304.
        pDlg->m_nWidth = std::clamp(pDlg->m_nWidth + pUd->iDelta, pDlg->m_nLower, pDlg->m_nUpper);
        pDlg->WriteWidth(hDlg);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY: pDlg->OnDestroy(); return FALSE;
    default: return FALSE;
  }
}
