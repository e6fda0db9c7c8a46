// The Layout page's lock button and the keys of its push buttons.
//
// While the pages-per-sheet lock is protected by a stored ID-tracking
// password ("IDTPassword"), the page shows the lock button 5204. Pressing it
// asks for the password; the right one lifts every settings lock in the
// setup record until the sheet closes. The five push buttons get key
// procedures: Enter runs the button's action once, Tab moves on.
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"
#include "uifeat/button_keys.h"

using namespace layout;

namespace {

constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr int kIdtPasswordBytes = 32;
constexpr UINT kLockTip = 8034;
constexpr UINT kWrongPasswordText = 3424, kWrongPasswordCaption = 8957;

INT_PTR NoPasswordDialog(HWND, PDMAIN*, CApiCtrlSetCollection*, IdtPasswordEntry*) { return 0; }
IdtPasswordDialog g_pfnPasswordDialog = &NoPasswordDialog;

// One process-wide focus byte and previous procedure per key button (one
// Layout page at a time per process).
struct KeyButton {
  INT nCtrlId;
  WNDPROC pfnProc;
  BYTE bFocus;
  WNDPROC pfnPrev;
};
KeyButton g_keyButtons[] = {{kGutterButton, &GutterButtonProc, 0, nullptr},
                            {kPosterSettings, &PosterSettingsButtonProc, 0, nullptr},
                            {kDefaultButton, &DefaultsButtonProc, 0, nullptr},
                            {kLockButton, &LockButtonProc, 0, nullptr},
                            {kBookletSettings, &BookletSettingsButtonProc, 0, nullptr}};

KeyButton* KeySlot(INT nCtrlId) {
  for (KeyButton& k : g_keyButtons)
    if (k.nCtrlId == nCtrlId) return &k;
  return nullptr;
}

CControlSetLayout2* TabOfButton(HWND hButton) {
  HWND hPage = hButton ? GetParent(hButton) : nullptr;
  auto* base = hPage ? reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hPage, DWLP_USER)) : nullptr;
  return dynamic_cast<CControlSetLayout2*>(base);
}

// Installs a key procedure on one button of the page.
void Subclass(HWND hPage, INT nCtrlId, bool bWide) {
  KeyButton* slot = KeySlot(nCtrlId);
  HWND hButton = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!slot || !hButton) return;
  const auto proc = reinterpret_cast<LONG_PTR>(slot->pfnProc);
  const auto prev = reinterpret_cast<WNDPROC>(bWide ? SetWindowLongPtrW(hButton, GWLP_WNDPROC, proc)
                                                    : SetWindowLongPtrA(hButton, GWLP_WNDPROC, proc));
  if (prev != slot->pfnProc) slot->pfnPrev = prev;
  slot->bFocus = 0;
}

LRESULT KeyButtonProc(INT nCtrlId, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  KeyButton* slot = KeySlot(nCtrlId);
  WNDPROC prev = slot ? slot->pfnPrev : nullptr;
  auto pass = [&]() -> LRESULT {
    // A button that its own action destroyed gets no further message.
    if (!prev || !IsWindow(hWnd)) return 0;
    return CallWindowProcA(prev, hWnd, uMsg, wParam, lParam);
  };
  if (!slot) return pass();
  HWND hPage = GetParent(hWnd);
  // Enter on the focused button is the button's own: the dialog manager
  // neither presses it a second time nor sends the character.
  LRESULT result = 0;
  bool bRun = false;
  if (uifeat::ButtonKeyMessage(uifeat::ButtonKeyRule{}, uMsg, wParam, &slot->bFocus, &result, &bRun)) return result;
  if (bRun) {
    switch (nCtrlId) {
      case kLockButton:
        if (CControlSetLayout2* tab = TabOfButton(hWnd))
          if (tab->CheckControlAccess(hWnd)) tab->Activate(0);
        break;
      case kDefaultButton:
        if (hPage) SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(kDefaultButton, BN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
        break;
      default:
        // The gutter, poster and booklet settings buttons open their
        // dialogs through the page's command, as a click does.
        if (hPage && IsWindowEnabled(hWnd))
          SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(nCtrlId, BN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
        break;
    }
    return pass();
  }
  switch (uMsg) {
    case WM_SETCURSOR:
      if (nCtrlId != kLockButton) return pass();
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE:
      if (nCtrlId != kLockButton) return pass();
      if (CControlSetLayout2* tab = TabOfButton(hWnd)) tab->ShowToolTip(kLockTip, hWnd);
      return 0;
    default:
      return pass();
  }
}

bool SameText(const char* a, const char* b, size_t cch) {
  const size_t na = strnlen(a, cch), nb = strnlen(b, cch);
  return na < cch && nb < cch && na == nb && std::memcmp(a, b, na) == 0;
}

}  // namespace

namespace layout {

void SetIdtPasswordDialog(IdtPasswordDialog pfnDialog) {
  g_pfnPasswordDialog = pfnDialog ? pfnDialog : &NoPasswordDialog;
}

LRESULT GutterButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return KeyButtonProc(kGutterButton, hWnd, uMsg, wParam, lParam);
}
LRESULT PosterSettingsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return KeyButtonProc(kPosterSettings, hWnd, uMsg, wParam, lParam);
}
LRESULT DefaultsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return KeyButtonProc(kDefaultButton, hWnd, uMsg, wParam, lParam);
}
LRESULT LockButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return KeyButtonProc(kLockButton, hWnd, uMsg, wParam, lParam);
}
LRESULT BookletSettingsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return KeyButtonProc(kBookletSettings, hWnd, uMsg, wParam, lParam);
}

bool KeyButtonHasFocusByte(INT nCtrlId) {
  const KeyButton* slot = KeySlot(nCtrlId);
  return slot && slot->bFocus;
}

}  // namespace layout

void CControlSetLayout2::SubclassKeyButtons() {
  HWND h = GetPageWindow();
  const BYTE lang = LOBYTE(m_wLangID);
  const bool bWide = lang == 42 || lang == 192;
  Subclass(h, kGutterButton, lang == 192);
  Subclass(h, kPosterSettings, bWide);
  if (m_bShowDefaults) Subclass(h, kDefaultButton, bWide);
  Subclass(h, kBookletSettings, bWide);
}

void CControlSetLayout2::BindLockButton() {
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterSetup || !(m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagNupLock)) return;
  if (!HasStoredPassword(kIdtPasswordValue)) return;
  m_hwndLockButton = GetDlgItem(h, kLockButton);
  if (!m_hwndLockButton) return;
  RECT rDefault{};
  HWND hDefault = GetDlgItem(h, kDefaultButton);
  if (hDefault) GetWindowRect(hDefault, &rDefault);
  const INT w = rDefault.right - rDefault.left;
  const bool bState = GetState() != 0;
  POINT d{0, 0};
  if (IsRTLLanguage()) {
    d.x = bState ? 2 * w : 3 * w;
  } else if (m_pPrinterData && m_pPrinterData->IsMediumDpiScreen()) {
    if (m_pPrinterData->GetScreenWidth() == 1280 && m_pPrinterData->GetScreenHeight() == 1024)
      d = bState ? POINT{-(w + 10), -15} : POINT{0, -15};
  } else if (bState) {
    d.x = -(w + 10);
  }
  if (d.x || d.y) zv::ui::MoveDlgItemBy(h, kLockButton, d.x, d.y);
  GetDlgItemClientRect(kLockButton, &m_rcLockButton);
  Subclass(h, kLockButton, LOBYTE(m_wLangID) == 42);
  AdjustControlForLanguage(m_hwndLockButton, m_wLangID);
  // The template keeps the button hidden until a password protects the
  // locks.
  ShowWindow(m_hwndLockButton, SW_SHOW);
}

namespace layout {

bool ConfirmIdtPassword(HWND hOwner, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CApiPrinterData* pd,
                        CAPIMainControlSet* pPage) {
  if (!pd) return false;
  // The password and its confirmed copy stay in memory: nothing typed is
  // put into the setup record, which may be saved.
  IdtPasswordEntry entry;
  const INT_PTR result = g_pfnPasswordDialog(hOwner, pMain, pCollection, &entry);
  std::string stored = tabrules::ReadStoredPasswordValue(pd, kIdtPasswordValue, kIdtPasswordBytes);
  const bool bMatch = result != 0 && !stored.empty() && stored.size() < IdtPasswordEntry::kChars &&
                      SameText(stored.c_str(), entry.szTyped, IdtPasswordEntry::kChars) &&
                      SameText(entry.szConfirmed, entry.szTyped, IdtPasswordEntry::kChars);
  WipeSecret(stored.data(), stored.size());
  // Whatever an older prompt left in the record's entry field goes.
  if (PRINTER_SETUP* s = pd->GetPrinterSetup()) WipeSecret(s->szIDTPasswordEntry, sizeof(s->szIDTPasswordEntry));
  if (!bMatch && result != 0 && pPage) pPage->ShowMessage(hOwner, kWrongPasswordText, kWrongPasswordCaption, MB_ICONWARNING);
  return bMatch;
}

void LiftIdtLocks(PRINTER_SETUP* pSetup, PDMAIN* pMain, bool bState) {
  if (!pSetup) return;
  if (bState && pMain) pMain->bIdTrackingUnlocked = 1;
  DWORD& locks = pSetup->sAdminFlags.dwFlags;
  locks &= ~(kAdminFlagIdtPassword | (1u << 19));
  pSetup->sAdminFlags3.dwFlags &= ~(1u << 1);
  if (bState) locks &= ~(1u << 7);
  locks &= ~(kAdminFlagDuplexLock | kAdminFlagNupLock | (1u << 16) | (1u << 17) | kAdminFlagSecurityLock |
             kAdminFlagWatermarkWithoutPoster);
}

}  // namespace layout

bool CControlSetLayout2::CheckControlAccess(HWND hCtrl) {
  if (!hCtrl || hCtrl != m_hwndLockButton || !HasStoredPassword(kIdtPasswordValue)) return false;
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !m_pPrinterSetup) return false;
  if (!ConfirmIdtPassword(GetPageWindow(), m_pdMain, GetUIManager(), pd, this)) return false;

  if (m_hwndLockButton) {
    HWND hButton = m_hwndLockButton;
    m_hwndLockButton = nullptr;
    DestroyWindow(hButton);
  }
  const bool bState = GetState() != 0;
  if (!bState) m_bUnlocked = 1;
  LiftIdtLocks(m_pPrinterSetup, m_pdMain, bState);
  // The page's pages-per-sheet lock goes with the setup's (a print policy
  // or long paper still locks it); Activate then refreshes the group.
  if (!IsNupLocked() && !IsLongPaper()) {
    m_bNupLocked = 0;
    EnableDlgItem(GetPageWindow(), kNupCheck);
  }
  return true;
}
