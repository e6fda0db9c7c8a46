#include "uifeat/telemetry_policy_dlg.h"

#include <iterator>

#include "framework/printer_data_api.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui_manager_api.h"
#include "framework/usage_consent.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"

using namespace telemetrypolicy;

namespace {
constexpr DWORD kHelpId = 272;
constexpr WORD kLanguageUnicode = 42;

UINT Length(const WCHAR* p) {
  UINT n = 0;
  while (p[n]) ++n;
  return n;
}

// Appends pszText to pszBuffer (cch characters), cutting it where the
// buffer ends.
void Append(WCHAR* pszBuffer, UINT cch, const WCHAR* pszText) {
  UINT n = Length(pszBuffer);
  for (UINT i = 0; pszText[i] && n + 1 < cch; ++i) pszBuffer[n++] = pszText[i];
  pszBuffer[n] = 0;
}
}  // namespace

CZVTelemetryPolicy::CZVTelemetryPolicy() = default;

CZVTelemetryPolicy::~CZVTelemetryPolicy() {
  if (m_hHeadingFont) DeleteObject(m_hHeadingFont);
}

INT_PTR CZVTelemetryPolicy::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  // 1.
  Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  m_pCollection = pCollection;
  m_nResult = 0;
  // 2, 3.
  CApiPrinterData* pd = pCollection ? pCollection->GetPrinterData() : nullptr;
  const WORD wLanguage = pd ? static_cast<WORD>(pd->GetLanguageId() & 0xFF) : 0;
  m_bUnicode = wLanguage == kLanguageUnicode;
  m_uTemplate = !m_bUnicode && IsRTLLanguage() ? kTemplateRtl : kTemplate;
  INT_PTR r = -1;
  if (m_bUnicode)
    r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(m_uTemplate), hParent, &DlgProc,
                        reinterpret_cast<LPARAM>(this));
  else
    r = DialogBoxParamA(GetResourceInstance(), MAKEINTRESOURCEA(m_uTemplate), hParent, &DlgProc,
                        reinterpret_cast<LPARAM>(this));
  return r;
}

INT_PTR CZVTelemetryPolicy::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam && !GetWindowLongPtrW(hDlg, GWLP_USERDATA))
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CZVTelemetryPolicy*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG: self->OnInitDialog(hDlg); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        self->SaveConsent();
        self->m_nResult = 1;
        EndDialog(hDlg, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        self->m_nResult = 0;
        EndDialog(hDlg, 0);
      }
      return 0;
    case WM_CLOSE:
      self->m_nResult = 0;
      EndDialog(hDlg, 0);
      return 0;
    case WM_CTLCOLORSTATIC: {
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(hDlg, kBody)) return 0;
      HDC hdc = reinterpret_cast<HDC>(wParam);
      // The body on white: the white stock brush.
      SetBkColor(hdc, RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId); return 1;
    case WM_CONTEXTMENU: self->OnContextHelp(wParam, kHelpId); return 1;
    case WM_DESTROY: SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0); return 0;
    default: return 0;
  }
}

void CZVTelemetryPolicy::OnInitDialog(HWND hDlg) {
  // 1, 2.
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {IDOK, 1980}, {kIntro, 9123}, {kQuestion, 9126}, {kAgree, 9121}, {kDecline, 9122}, {kHeading, 9142}, {kBody, 0},
  };
  const zv::ui::DlgCaptionString captions[] = {
      {9128, m_szTitle, kTextChars},      {9099, m_szBody, kTextChars},       {9120, m_szParagraph2, kTextChars},
      {9124, m_szParagraph3, kTextChars}, {9125, m_szParagraph4, kTextChars},
  };
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions,
                 static_cast<INT>(std::size(captions)));
  // 3.
  ReLayOutControls(hDlg, IsRTLLanguage() ? kTemplateRtl : kTemplate);
  // 4. The four paragraphs, an empty line between each two.
  for (const WCHAR* p : {m_szParagraph2, m_szParagraph3, m_szParagraph4}) {
    Append(m_szBody, kTextChars, u"\r\n\r\n");
    Append(m_szBody, kTextChars, p);
  }
  SetDlgItemTextW(hDlg, kBody, m_szBody);
  // 5, 6.
  SetWindowTextW(hDlg, m_szTitle);
  CheckDlgButton(hDlg, kAgree, BST_CHECKED);
  // 7.
  CApiPrinterData* pd = m_pCollection ? m_pCollection->GetPrinterData() : nullptr;
  if (!pd) return;
  const bool bAgreed = zv::fw::ReadUsageConsent(pd);
  CheckDlgButton(hDlg, kAgree, bAgreed ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kDecline, bAgreed ? BST_UNCHECKED : BST_CHECKED);
  // 8.
  ShowWindow(hDlg, SW_SHOW);
  // 9.
  if (!pd->HasWritePermission()) {
    EnableWindow(GetDlgItem(hDlg, kDecline), FALSE);
    EnableWindow(GetDlgItem(hDlg, kAgree), FALSE);
  }
  // 10.
  SetHeadingFont(kHeading);
}

void CZVTelemetryPolicy::SetHeadingFont(INT nCtrlId) {
  HWND h = GetDlgItem(m_hDlg, nCtrlId);
  if (!h) return;
  HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!hFont || GetObjectW(hFont, sizeof(lf), &lf) != static_cast<int>(sizeof(lf))) return;
  lf.lfWeight = 600;
  lf.lfHeight -= 1;
  HFONT hHeading = CreateFontIndirectW(&lf);
  if (!hHeading) return;
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(hHeading), TRUE);
  if (m_hHeadingFont) DeleteObject(m_hHeadingFont);
  m_hHeadingFont = hHeading;
}

void CZVTelemetryPolicy::SaveConsent() {
  CApiPrinterData* pd = m_pCollection ? m_pCollection->GetPrinterData() : nullptr;
  if (!pd) return;
  BYTE* pMain = reinterpret_cast<BYTE*>(m_pMain);
  const DWORD cbMain = m_pMain ? static_cast<DWORD>(sizeof(PDMAIN)) : 0;
  // The printer data's refusal is not the dialog's business: the consent
  // bytes follow the choice all the same.
  if (IsDlgButtonChecked(m_hDlg, kAgree) == BST_CHECKED)
    (void)zv::fw::StoreUsageConsent(pd, pMain, cbMain, true);
  else if (IsDlgButtonChecked(m_hDlg, kDecline) == BST_CHECKED)
    (void)zv::fw::StoreUsageConsent(pd, pMain, cbMain, false);
}
