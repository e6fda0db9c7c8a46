// "Set Encryption Key": asks for the key twice and keeps it in the 32 bytes
// at 376 of the printer-setup record (narrow text, zero-filled; a key of 32
// characters has no terminator).
#include <cstring>
#include <new>

#include "framework/model_header_words.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "pdl/ps/tpdl_dlg.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace {

constexpr UINT kCaptionChars = 260;
constexpr size_t kMinKeyChars = 4;

CKeySetDlg* g_pCurrentKeyDlg = nullptr;

}  // namespace

CKeySetDlg::CKeySetDlg() {
  m_wszCaption = new (std::nothrow) WCHAR[kCaptionChars]();
  g_pCurrentKeyDlg = this;
}

CKeySetDlg::~CKeySetDlg() {
  delete[] m_wszCaption;
  if (g_pCurrentKeyDlg == this) g_pCurrentKeyDlg = nullptr;
}

WORD CKeySetDlg::ChooseTemplate() const {
  switch (LOBYTE(m_wLanguage)) {
    case 1:
    case 13:
    case 41:
      return 120;
    case 17:
      return 116;
    case 18:
      return 117;
    case 192:
      return 118;
    case 193:
      return 119;
    default:
      return zv::ui::IsWin2000OrLater() ? 115 : 121;
  }
}

INT_PTR CKeySetDlg::DoModal(HWND hParent, void* pPrivateData, CApiCtrlSetCollection* pCollection) {
  g_pCurrentKeyDlg = this;
  Init(hParent, pPrivateData, pCollection);
  if (!m_hInstance) return -1;
  return DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(ChooseTemplate()), hParent, &CKeySetDlg::DialogProc, 0);
}

INT_PTR CKeySetDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CKeySetDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self && g_pCurrentKeyDlg) {
    self = g_pCurrentKeyDlg;
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_DESTROY:
      self->OnDestroy();
      return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      self->OnHelp(hDlg, uMsg, wParam, lParam);
      return TRUE;
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return FALSE;
    default:
      return FALSE;
  }
}

INT CKeySetDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {static_cast<WORD>(kKeyLabel), 1553}, {static_cast<WORD>(kConfirmLabel), 1554}, {IDOK, 915}, {IDCANCEL, 916}};
  if (m_wszCaption) {
    const zv::ui::DlgCaptionString captions[] = {{1552, m_wszCaption, kCaptionChars}};
    LoadDlgStrings(hDlg, controls, 4, captions, 1);
  } else {
    LoadDlgStrings(hDlg, controls, 4, nullptr, 0);
  }

  char szStored[kKeyBytes + 1] = {};
  if (m_pSetup) std::memcpy(szStored, m_pSetup->abOptions376, kKeyBytes);

  ShowWindow(hDlg, SW_SHOW);
  SendDlgItemMessageW(hDlg, kKey, EM_LIMITTEXT, kKeyBytes, 0);
  SendDlgItemMessageW(hDlg, kConfirm, EM_LIMITTEXT, kKeyBytes, 0);
  if (szStored[0]) {
    SetDlgItemTextA(hDlg, kKey, szStored);
    SendDlgItemMessageW(hDlg, kKey, EM_SETSEL, 0, -1);
    SetDlgItemTextA(hDlg, kConfirm, szStored);
  }

  const BYTE bLanguage = LOBYTE(m_wLanguage);
  HFONT hFont = (bLanguage == 17 || bLanguage == 192 || bLanguage == 193) ? GetUIFont() : m_hSmallFont;
  if (hFont) {
    SendDlgItemMessageW(hDlg, kKey, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    SendDlgItemMessageW(hDlg, kConfirm, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  }
  return TRUE;
}

INT CKeySetDlg::OnCommand(HWND hDlg, WPARAM wCommand) {
  switch (LOWORD(wCommand)) {
    case IDOK: {
      GetDlgItemTextA(hDlg, kKey, m_szKey, sizeof(m_szKey));
      GetDlgItemTextA(hDlg, kConfirm, m_szKeyConfirm, sizeof(m_szKeyConfirm));
      const size_t n = std::strlen(m_szKey);
      if (n >= kMinKeyChars && n <= kKeyBytes && std::strcmp(m_szKey, m_szKeyConfirm) == 0) {
        m_bOk = 1;
        EndDialog(hDlg, 1);
        break;
      }
      ShowMessage(hDlg, (n < kMinKeyChars || n > kKeyBytes) ? 1555 : 1557, 1556, MB_OK | MB_ICONWARNING);
      SetDlgItemTextA(hDlg, kKey, "");
      SetDlgItemTextA(hDlg, kConfirm, "");
      std::memset(m_szKey, 0, sizeof(m_szKey));
      std::memset(m_szKeyConfirm, 0, sizeof(m_szKeyConfirm));
      SetFocus(GetDlgItem(hDlg, kKey));
      break;
    }
    case IDCANCEL:
      m_bOk = 0;
      EndDialog(hDlg, 0);
      break;
    case kKey:
      if (HIWORD(wCommand) == EN_KILLFOCUS) GetDlgItemTextA(hDlg, kKey, m_szKey, sizeof(m_szKey));
      break;
    case kConfirm:
      if (HIWORD(wCommand) == EN_KILLFOCUS) GetDlgItemTextA(hDlg, kConfirm, m_szKeyConfirm, sizeof(m_szKeyConfirm));
      break;
    default:
      break;
  }
  return 1;
}

INT CKeySetDlg::OnDestroy() {
  if (m_bOk != 1 || !m_pSetup) return 0;
  const size_t n = strnlen(m_szKey, kKeyBytes);
  std::memset(m_pSetup->abOptions376, 0, kKeyBytes);
  std::memcpy(m_pSetup->abOptions376, m_szKey, n);
  return 0;
}

INT CKeySetDlg::OnHelp(HWND hWnd, UINT uMsg, WPARAM /*wParam*/, LPARAM lParam) {
  if (!m_pModelHeader || !ModelHeader(m_pModelHeader).Has(model_header::kPdlDialogHelp)) return 0;
  static const DWORD kIds[] = {static_cast<DWORD>(kKeyLabel), 151, static_cast<DWORD>(kKey), 151,
                               static_cast<DWORD>(kConfirmLabel), 151, static_cast<DWORD>(kConfirm), 151,
                               1522, 145, 0, 0};
  if (uMsg == WM_HELP) {
    ShowContextHelp(hWnd, lParam, WM_HELP, kIds);
    return 0;
  }
  // Labels and disabled edits get their help on the control itself; an
  // enabled edit on the dialog.
  HWND hTarget = hWnd;
  const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  for (INT id : {kKeyLabel, kKey, kConfirmLabel, kConfirm}) {
    if (!zv::ui::IsPointInDlgItem(hWnd, id, pt)) continue;
    HWND hItem = GetDlgItem(hWnd, id);
    const bool bEdit = id == kKey || id == kConfirm;
    if (!bEdit || !IsWindowEnabled(hItem)) hTarget = hItem;
    break;
  }
  ShowContextHelp(hTarget, lParam, WM_CONTEXTMENU, kIds);
  return 0;
}
