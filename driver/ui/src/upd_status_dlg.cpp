// The universal-driver run's status window.
#include "ui/upd_status_dlg.h"

#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/selection_dlg.h"

namespace zv::selection {

namespace {

constexpr UINT kStrProgress = 8412;
constexpr UINT kStrPortLabel = 8414;

}  // namespace

// The window goes first because its labels still use m_hFont; the font and the logo bitmap are
// freed after it, each one if it was made.
CUPDStatusDlg::~CUPDStatusDlg() {
  DestroyDialogWindow();
  if (m_hFont) DeleteObject(m_hFont);
  if (m_hLogo) DeleteObject(m_hLogo);
}

// The low byte of the language sets the direction, and a right-to-left language wins over the
// Windows version. 0x040D has the low byte 13 and gives 828 either way; 0x0409 has 9 and gives 825
// or 826.
INT CUPDStatusDlg::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 828;
  return bVistaOrLater ? 825 : 826;
}

// Without printer data the zeroed buffer gives an empty string. The length is bounded by the 260
// characters of the buffer.
std::u16string CUPDStatusDlg::String(UINT id) const {
  WCHAR sz[260] = {};
  if (m_pData) m_pData->GetString(id, sz, 260, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, 260));
}

INT_PTR CUPDStatusDlg::Run(HWND hOwner, HINSTANCE hModule, CApiPrinterData* pData) {
  DebugPrint("CUPDStatusDlg::Run()\n");
  m_hOwner = hOwner;
  m_hModule = hModule;
  m_pData = pData;
  m_wLanguage = SelectionLanguage(pData);
  m_bReady = false;
  m_bStarted = false;
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  // The call is modal and returns after DlgProc has called EndDialog. The object travels in
  // lParam, because the static procedure has no other way to reach it at WM_INITDIALOG.
  const INT_PTR rc = DialogBoxParamW(hModule, MAKEINTRESOURCEW(nTemplate), hOwner, &CUPDStatusDlg::DlgProc,
                                     reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  return rc;
}

// Posting keeps the caller from waiting for the dialog. DlgProc answers this WM_DESTROY with
// EndDialog, which lets Run() return; with no window handle stored, nothing is posted.
void CUPDStatusDlg::PostClose() {
  if (HWND h = m_hWnd.load()) PostMessageW(h, WM_DESTROY, 0, 0);
}

// The exchange hands the handle to one caller and leaves null behind, so a second call destroys
// nothing.
void CUPDStatusDlg::DestroyDialogWindow() {
  if (HWND h = m_hWnd.exchange(nullptr)) DestroyWindow(h);
}

INT_PTR CUPDStatusDlg::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_INITDIALOG find DWLP_USER still zero and go to the default
  // handling.
  auto* self = uMsg == WM_INITDIALOG ? reinterpret_cast<CUPDStatusDlg*>(lParam)
                                     : reinterpret_cast<CUPDStatusDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!self) return FALSE;
  self->m_bReady = false;
  INT_PTR result = FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
      // OnInitDialog() reads the handle from the member, so it has to be stored before the call.
      self->m_hWnd = hWnd;
      self->OnInitDialog();
      result = TRUE;
      break;
    case WM_COMMAND:
      // Esc ends the window early; the configuration goes on.
      if (LOWORD(wParam) == IDCANCEL) EndDialog(hWnd, 0);
      result = TRUE;
      break;
    case WM_TIMER:
      if (wParam == kStatusBlinkTimer) self->OnTimer();
      result = TRUE;
      break;
    case WM_PAINT:
      self->OnPaint();
      return TRUE;
    case WM_DESTROY:
      // The run's posted close, and the window's real end.
      KillTimer(hWnd, kStatusBlinkTimer);
      EndDialog(hWnd, 0);
      result = TRUE;
      break;
    case WM_NOTIFY:
    case WM_HELP:
    case WM_CONTEXTMENU:
      result = TRUE;
      break;
    default:
      return FALSE;
  }
  self->m_bReady = true;
  self->m_bStarted = true;
  return result;
}

void CUPDStatusDlg::OnInitDialog() {
  HWND hWnd = m_hWnd.load();
  zv::ui::DialogFontDesc desc{};
  zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater(), &desc);
  // With a right-to-left template m_hFont stays null, and the labels below keep the template's own
  // font.
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  const std::pair<int, UINT> texts[] = {{kIdStatusProgress, kStrProgress}, {kIdStatusPortLabel, kStrPortLabel}};
  for (const auto& [id, uString] : texts) {
    HWND h = GetDlgItem(hWnd, id);
    if (!h) continue;
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    SetWindowTextW(h, String(uString).c_str());
  }
  SetWindowLongPtrW(hWnd, GWL_STYLE, GetWindowLongPtrW(hWnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_SYSMENU));
  m_bOem = m_pData && ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kSecondHelpSeries);
  if (m_pData && m_pData->GetDriverName()) SetWindowTextW(hWnd, m_pData->GetDriverName());
  // The printer's port.
  DWORD cb = 0;
  // The first call passes no buffer and asks for the size alone; cb stays 0 if that fails, and the
  // port field is then left as it is.
  if (m_pData) m_pData->GetPrinterInfo(2, nullptr, 0, &cb);
  if (cb) {
    std::vector<BYTE> buffer(cb);
    if (m_pData->GetPrinterInfo(2, buffer.data(), cb, &cb)) {
      const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      if (pInfo->pPortName) SetDlgItemTextW(hWnd, kIdStatusPort, pInfo->pPortName);
    }
  }
  // The logo has to be loaded before UpdateWindow(), which sends WM_PAINT at once and so runs
  // OnPaint() before this method returns.
  if (!m_bOem) m_hLogo = zv::ui::LoadPngAsBitmap(m_hModule, 150);
  ShowWindow(hWnd, SW_SHOW);
  UpdateWindow(hWnd);
  SetForegroundWindow(hWnd);
  m_progress = String(kStrProgress);
  SetTimer(hWnd, kStatusBlinkTimer, 1000, nullptr);
}

// Setting the timer again under the same id replaces its period, which makes the blink uneven: the
// text shows for 1000 ms and is blank for 300 ms.
void CUPDStatusDlg::OnTimer() {
  HWND hWnd = m_hWnd.load();
  m_bBlink = !m_bBlink;
  SetDlgItemTextW(hWnd, kIdStatusProgress, m_bBlink ? u"" : m_progress.c_str());
  SetTimer(hWnd, kStatusBlinkTimer, m_bBlink ? 300 : 1000, nullptr);
}

// BeginPaint and EndPaint run even when there is no logo to draw, because they mark the area as
// painted; otherwise Windows would keep sending WM_PAINT.
void CUPDStatusDlg::OnPaint() {
  HWND hWnd = m_hWnd.load();
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hWnd, &ps);
  RECT rc{};
  if (hdc && m_hLogo && !m_bOem && zv::ui::GetDlgItemClientRect(hWnd, kIdLogo, &rc)) {
    CTransparentBitmap logo;
    if (logo.CreateFromBitmap(m_hLogo)) logo.Draw(hdc, POINT{rc.left, rc.top});
  }
  EndPaint(hWnd, &ps);
}

}  // namespace zv::selection
