// The Watermark tab's language: its template, dialog font, code page and
// access letters; and its tool tips, the pictures beside the fields and the
// stored ID-tracking password that decides the lock picture
// (watermark_page.h).
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/password_dlg.h"
#include "platform/commctrl.h"
#include "platform/commctrl_tooltip.h"
#include "platform/strings.h"
#include "platform/uxtheme.h"
#include "platform/version.h"
#include "platform/window.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/wingdi_text.h"
#include "watermark/watermark_page.h"

using namespace wmpage;

namespace {

constexpr UINT kStrTipItalic = 1881;
constexpr UINT kStrTipBold = 1882;
constexpr UINT kStrTipUnlock = 8034;
constexpr COLORREF kTipBackground = 0xFDE6BE;
constexpr COLORREF kTipText = 0x113237;

// The pictures beside the placement and image fields and their controls.
constexpr struct {
  UINT uPicture;
  INT nCtrl;
} kPagePictures[] = {{50395, 5421}, {50393, 5422}, {50391, 5423}, {50397, 5424}, {50389, 5425}};

DWORD SystemMajorVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) ? info.dwMajorVersion : 6;
}

}  // namespace

// The page language of the printer data and the setup's override (the
// override flag of the record in memory is cleared for the languages that
// keep their own).
WORD ApiControlSetWatermark::RecordLanguage() {
  CApiPrinterData* pData = PrinterData();
  if (!pData) return m_wLanguage;
  PRINTER_SETUP* pSetup = m_pSetup ? m_pSetup : pData->GetPrinterSetup();
  m_wUiLanguage = pData->GetLanguageId();
  m_wLanguage = pSetup ? PageLanguage(m_wUiLanguage, &pSetup->bUserSetChange, LOWORD(pSetup->dwUserLangID))
                       : m_wUiLanguage;
  return m_wLanguage;
}

UINT ApiControlSetWatermark::GetTemplateId() {
  CApiPrinterData* pData = PrinterData();
  if (!pData || !pData->GetPrinterSetup()) return 0;
  RecordLanguage();
  m_uCodePage = 1252;
  const DWORD dwMajor = m_dwMajorVersion ? m_dwMajorVersion : SystemMajorVersion();
  const UINT uId = TemplateIdFor(m_wLanguage, m_wUiLanguage, dwMajor);
  // The Segoe languages keep the printer data's own language from then on.
  if (dwMajor > 5 && uId == 61355) m_wLanguage = m_wUiLanguage;
  return uId;
}

UINT ApiControlSetWatermark::GetCodePage() {
  m_uCodePage = CodePageFor(m_wLanguage, GetACP());
  return m_uCodePage;
}

void ApiControlSetWatermark::ChooseDialogFont() {
  RecordLanguage();
  const DWORD dwMajor = m_dwMajorVersion ? m_dwMajorVersion : SystemMajorVersion();
  const bool bVista = dwMajor > 5;
  if (bVista && !UsesOwnFont(m_wLanguage) && IsSegoeLanguage(m_wUiLanguage)) m_wLanguage = m_wUiLanguage;
  GetCodePage();
  m_font = DialogFontFor(m_wLanguage, m_wUiLanguage, bVista);
  if (m_hDialogFont) DeleteObject(m_hDialogFont);
  LOGFONTW lf{};
  HDC hdc = GetDC(nullptr);
  const int nDpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(nullptr, hdc);
  lf.lfHeight = -MulDiv(m_font.wPoints, nDpi, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = static_cast<BYTE>(m_font.dwCharset);
  for (size_t i = 0; m_font.pszFace[i] && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = m_font.pszFace[i];
  m_hDialogFont = CreateFontIndirectW(&lf);
}

bool ApiControlSetWatermark::UsesOwnFont(WORD wLanguage) {
  const BYTE b = LOBYTE(wLanguage);
  return b == 1 || b == 13 || b == 17 || b == 18 || b == 30 || b == 41 || b == 0xC0 || b == 0xC1;
}

void ApiControlSetWatermark::SetKeyLetters() {
  WORD wLanguage = m_wLanguage;
  if (m_pSetup && m_pSetup->bUserSetChange) wLanguage = LOWORD(m_pSetup->dwUserLangID);
  m_keys = KeyLettersFor(wLanguage);
  SetModuleKeyLetters(m_keys);
}

// ---- Tool tips -----------------------------------------------------------------------------

LRESULT ApiControlSetWatermark::ToolBarTipProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pPage = reinterpret_cast<ApiControlSetWatermark*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pPage) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_MOUSEMOVE) {
    const INT x = static_cast<INT>(LOWORD(lParam));
    pPage->m_nTipButton = TipButtonAt(x, pPage->m_nTipButton);
    if (pPage->m_nTipButton) pPage->ShowToolTip(pPage->m_nTipButton == kBold ? kStrTipBold : kStrTipItalic, hWnd);
  }
  return pPage->m_pfnToolBarProc ? CallWindowProcW(pPage->m_pfnToolBarProc, hWnd, uMsg, wParam, lParam)
                                 : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void ApiControlSetWatermark::SubclassToolBar() {
  if (!m_hWnd || !m_hToolbar || m_pfnToolBarProc) return;
  SetWindowLongPtrW(m_hToolbar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_pfnToolBarProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_hToolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ApiControlSetWatermark::ToolBarTipProc)));
}

LRESULT ApiControlSetWatermark::LockPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pPage = reinterpret_cast<ApiControlSetWatermark*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pPage) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  const LRESULT r = pPage->m_pfnLockProc ? CallWindowProcW(pPage->m_pfnLockProc, hWnd, uMsg, wParam, lParam)
                                         : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  switch (uMsg) {
    case WM_PAINT:
      pPage->PaintLockPicture(hWnd);
      return r;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE:
      pPage->ShowToolTip(kStrTipUnlock, hWnd);
      return 0;
    default:
      return r;
  }
}

void ApiControlSetWatermark::PaintLockPicture(HWND hWnd) {
  if (!m_pLockPicture) {
    CApiPrinterData* pData = PrinterData();
    HMODULE hRes = pData ? pData->GetResourceModule() : nullptr;
    HBITMAP hBitmap = hRes ? zv::ui::LoadPngAsBitmap(hRes, 2620) : nullptr;
    if (!hBitmap) return;
    m_pLockPicture = std::make_unique<CTransparentBitmap>();
    m_pLockPicture->SetBitmap(hBitmap);
  }
  HDC hdc = GetDC(hWnd);
  if (!hdc) return;
  m_pLockPicture->Draw(hdc, POINT{2, 1});
  ReleaseDC(hWnd, hdc);
}

void ApiControlSetWatermark::ShowToolTip(UINT uStringId, HWND hTool) {
  if (!m_hWnd || !hTool) return;
  if (!m_hTip && !m_bTipFailed) {
    const BYTE b = LOBYTE(m_wLanguage);
    const DWORD dwExStyle = (b == 1 || b == 13) ? (WS_EX_LAYOUTRTL | WS_EX_RIGHT) : 0;
    m_hTip = CreateWindowExW(dwExStyle, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    if (!m_hTip) {
      m_bTipFailed = true;
      return;
    }
    SendMessageW(m_hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(2000, 0));
    RECT margins{5, 5, 5, 5};
    SendMessageW(m_hTip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
    if (IsAppThemed()) SetWindowTheme(m_hTip, u" ", u" ");
    SendMessageW(m_hTip, TTM_SETTIPBKCOLOR, kTipBackground, 0);
    SendMessageW(m_hTip, TTM_SETTIPTEXTCOLOR, kTipText, 0);
  }
  if (!m_hTip) return;
  SendMessageW(m_hTip, TTM_SETMAXTIPWIDTH, 0, LOBYTE(m_wLanguage) == 30 ? 300 : 200);
  WCHAR szText[261] = {};
  if (CApiPrinterData* pData = PrinterData()) pData->GetString(uStringId, szText, 260, nullptr, 0);
  szText[260] = 0;
  RemoveMnemonic(m_wLanguage, szText);
  ShapeTipText(m_wLanguage, szText);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
  ti.hwnd = m_hWnd;
  ti.uId = reinterpret_cast<UINT_PTR>(hTool);
  WCHAR szPresent[261] = {};
  TTTOOLINFOW probe = ti;
  probe.lpszText = szPresent;
  if (!SendMessageW(m_hTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&probe))) {
    ti.lpszText = szText;
    SendMessageW(m_hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    m_tipText = szText;
    return;
  }
  SendMessageW(m_hTip, TTM_GETTEXTW, 261, reinterpret_cast<LPARAM>(&probe));
  if (std::u16string(szPresent) != std::u16string(szText)) {
    ti.lpszText = szText;
    SendMessageW(m_hTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  m_tipText = szText;
}

// ---- Pictures ------------------------------------------------------------------------------

void ApiControlSetWatermark::DrawPagePictures(HDC hdc) {
  for (const auto& p : kPagePictures) DrawPngInControl(m_hWnd, hdc, p.uPicture, p.nCtrl);
}

void ApiControlSetWatermark::DrawPngInControl(HWND hWnd, HDC hdc, UINT uPicture, INT nCtrlId) {
  RECT rc{};
  if (!zv::ui::GetDlgItemClientRect(hWnd, nCtrlId, &rc)) return;
  CApiPrinterData* pData = PrinterData();
  HMODULE hRes = pData ? pData->GetResourceModule() : nullptr;
  HBITMAP hBitmap = hRes ? zv::ui::LoadPngAsBitmap(hRes, uPicture) : nullptr;
  if (!hBitmap) return;
  CTransparentBitmap picture;
  picture.SetBitmap(hBitmap);
  const LONG cx = picture.Size().bmWidth;
  const LONG cw = rc.right - rc.left;
  POINT pt{rc.left + (cw > cx ? (cw - cx) / 2 : 0), rc.top + 3};
  picture.Draw(hdc, pt);
}

// ---- The stored ID-tracking password ---------------------------------------------------------

bool ApiControlSetWatermark::IsStoredPasswordSet(LPCSTR pszValueName) {
  if (!pszValueName) return false;
  char szText[zv::ui::kPasswordBufferBytes + 1] = {};
  const bool bSet = zv::ui::ReadStoredPasswordValue(PrinterData(), pszValueName, szText) && szText[0] != '\0';
  WipeSecret(szText, sizeof(szText));
  return bSet;
}
