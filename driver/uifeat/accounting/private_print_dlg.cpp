// The private-print PIN dialog (uifeat/private_print_dlg.h).
#include "uifeat/private_print_dlg.h"

#include <cstring>
#include <iterator>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace {

constexpr char kPinValue[] = "JobId";  // REG_PRIVATEPRINT_PIN_ID
constexpr UINT kCaption = 7033, kWrongPinText = 1100, kWrongPinCaption = 478;
// Storage mode 3 (the low 20 bits of +240) is private print.
constexpr DWORD kStorageModeMask = 0xFFFFF;
constexpr DWORD kPrivatePrint = 3;
// Bit 0 of the private-print options: the PIN is asked when printing.
constexpr WORD kAskPinWhenPrinting = 1;

constexpr zv::ui::DlgControlString kTexts[] = {
    {CPrivatePrintDlg::kPinLabel, 468},     {CPrivatePrintDlg::kAskCheck, 7031},
    {CPrivatePrintDlg::kFixedPinRadio, 7030}, {CPrivatePrintDlg::kAskRadio, 7031},
    {CPrivatePrintDlg::kNoteLabel, 7034},   {IDOK, 915},
    {IDCANCEL, 916},
};

bool IsPinLanguage(WORD wLanguage) { return wLanguage == 17 || wLanguage == 192 || wLanguage == 193; }

}  // namespace

CPrivatePrintDlg* CPrivatePrintDlg::s_pInstance = nullptr;

std::string CPrivatePrintDlg::DefaultPin() {
  const std::optional<std::string> value = zv::settings::Get(kDefaultPinSetting);
  if (value && value->size() == static_cast<size_t>(kPinChars)) {
    bool bDigits = true;
    for (char c : *value) bDigits = bDigits && c >= '0' && c <= '9';
    if (bDigits) return *value;
  }
  return kDefaultPin;
}

CPrivatePrintDlg::CPrivatePrintDlg() { s_pInstance = this; }

CPrivatePrintDlg::~CPrivatePrintDlg() {
  WipeSecret(m_szPin, sizeof(m_szPin));
  WipeSecret(m_wszPin, sizeof(m_wszPin));
  if (s_pInstance == this) s_pInstance = nullptr;
}

INT_PTR CPrivatePrintDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  if (!pMain) return -1;
  m_pMain = pMain;
  m_nResult = 0;
  m_bInitialised = false;
  Init(hParent, pMain, pCollection);
  s_pInstance = this;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  // One template for every language; the window finds the dialog through
  // the instance pointer.
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(kTemplate), hParent, &DlgProc, 0);
}

INT_PTR CPrivatePrintDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && s_pInstance) SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s_pInstance));
  auto* self = reinterpret_cast<CPrivatePrintDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->m_hDlg = hDlg;
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    default:
      return FALSE;
  }
}

void CPrivatePrintDlg::OnInitDialog(HWND hDlg) {
  const zv::ui::DlgCaptionString caption{kCaption, m_wszCaption, kResStringChars};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), &caption, 1);
  if (IsPinLanguage(GetLanguage()))
    if (HFONT hFont = GetUIFont()) SendDlgItemMessageW(hDlg, kPinEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);

  m_bAskWhenPrinting = (m_pMain->wAskJobId & kAskPinWhenPrinting) != 0;

  // The stored PIN; otherwise none when it is asked when printing, else the
  // default PIN.
  WipeSecret(m_szPin, sizeof(m_szPin));
  char szStored[40] = {};
  CApiPrinterData* pd = GetPrinterData();
  if (pd && pd->GetStoredPassword(kPinValue, szStored) && szStored[0]) {
    // A stored text longer than a PIN is not one.
    if (strnlen(szStored, sizeof(szStored)) <= static_cast<size_t>(kPinChars))
      std::memcpy(m_szPin, szStored, strnlen(szStored, sizeof(szStored)));
  } else if (!m_bAskWhenPrinting) {
    const std::string pin = DefaultPin();
    std::memcpy(m_szPin, pin.data(), pin.size());
  }
  WipeSecret(szStored, sizeof(szStored));

  SendDlgItemMessageW(hDlg, kPinEdit, EM_LIMITTEXT, kPinChars, 0);
  WipeSecret(m_wszPin, sizeof(m_wszPin));
  CopyString(m_wszPin, std::size(m_wszPin), m_szPin);
  SetDlgItemTextW(hDlg, kPinEdit, m_wszPin);
  CheckDlgButton(hDlg, kAskCheck, m_bAskWhenPrinting ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(hDlg, kFixedPinRadio, kAskRadio, m_bAskWhenPrinting ? kAskRadio : kFixedPinRadio);
  UpdatePinControls(hDlg);

  ReLayOutControls(hDlg, kLayoutId);
  InvalidateRect(hDlg, nullptr, TRUE);
  m_bInitialised = true;
}

void CPrivatePrintDlg::UpdatePinControls(HWND hDlg) {
  for (INT id : {kPinEdit, kPinLabel}) {
    if (m_bAskWhenPrinting)
      DisableDlgItem(hDlg, id);
    else
      EnableDlgItem(hDlg, id);
  }
}

void CPrivatePrintDlg::TakePin(HWND hDlg) {
  WCHAR wszText[kPinChars + 2] = {};
  GetDlgItemTextW(hDlg, kPinEdit, wszText, kPinChars + 1);
  WipeSecret(m_szPin, sizeof(m_szPin));
  // Whole characters of the dialog's code page only: a character that would
  // not fit leaves the PIN shorter, which OK then refuses.
  CopyString(m_szPin, sizeof(m_szPin), wszText);
  WipeSecret(wszText, sizeof(wszText));
}

void CPrivatePrintDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kPinEdit:
      if (m_bInitialised && (code == EN_CHANGE || code == EN_KILLFOCUS)) TakePin(hDlg);
      return;
    case kFixedPinRadio:
      if (code == BN_CLICKED) m_bAskWhenPrinting = false;
      return;
    case kAskRadio:
      if (code == BN_CLICKED) m_bAskWhenPrinting = true;
      return;
    case kAskCheck:
      if (code != BN_CLICKED) return;
      m_bAskWhenPrinting = !m_bAskWhenPrinting;
      CheckDlgButton(hDlg, kAskCheck, m_bAskWhenPrinting ? BST_CHECKED : BST_UNCHECKED);
      UpdatePinControls(hDlg);
      return;
    case IDOK: {
      TakePin(hDlg);
      const size_t n = strnlen(m_szPin, sizeof(m_szPin));
      const bool bAccepted = m_bAskWhenPrinting ? (n == 0 || n == static_cast<size_t>(kPinChars))
                                                : n == static_cast<size_t>(kPinChars);
      if (!bAccepted) {
        ShowMessage(hDlg, kWrongPinText, kWrongPinCaption, MB_OK | MB_ICONWARNING);
        HWND hEdit = GetDlgItem(hDlg, kPinEdit);
        SetFocus(hEdit);
        SendMessageW(hEdit, EM_SETSEL, 0, -1);
        return;
      }
      m_nResult = 1;
      EndDialog(hDlg, 1);
      return;
    }
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, 0);
      return;
    default:
      return;
  }
}

bool CPrivatePrintDlg::StorePin() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  BYTE stored[kStoredPinBytes] = {};
  Rc4State state;
  const size_t n = strnlen(m_szPin, sizeof(m_szPin));
  const INT cb = static_cast<INT>(kStoredPinBytes);
  const bool bEnciphered = n < kStoredPinBytes && EncryptStoredPassword(&state, stored, m_szPin, cb) == cb;
  WipeSecret(&state, sizeof(state));
  bool bWritten = false;
  const bool bUser = !pd->IsLocalConnection() || pd->IsThisClient();
  if (bEnciphered)
    bWritten = bUser ? pd->SetUserReg(kPinValue, stored, REG_SZ, kStoredPinBytes)
                     : pd->SetPrinterRegData(kPinValue, REG_SZ, stored, kStoredPinBytes);
  WipeSecret(stored, sizeof(stored));
  if (!bWritten)
    DebugPrint(bUser ? "CControlSetJob2::OnDestroy() - SetUserReg(REG_PRIVATEPRINT_PIN_ID) failed!\n"
                     : "CControlSetJob2::OnDestroy() - SetPrinterRegData(REG_PRIVATEPRINT_PIN_ID) failed!\n");
  return bWritten;
}

void CPrivatePrintDlg::OnDestroy() {
  m_bInitialised = false;
  if (m_nResult == 1 && m_pMain) {
    // A PIN that cannot be stored leaves the print-time bit as it was too.
    const bool bPrivate = (m_pMain->dwJobRetention & kStorageModeMask) == kPrivatePrint;
    if (!bPrivate || StorePin())
      m_pMain->wAskJobId = static_cast<WORD>(m_bAskWhenPrinting ? m_pMain->wAskJobId | kAskPinWhenPrinting
                                                                : m_pMain->wAskJobId & ~kAskPinWhenPrinting);
  }
  WipeSecret(m_szPin, sizeof(m_szPin));
  WipeSecret(m_wszPin, sizeof(m_wszPin));
}
