// The keys of the pages' Enter-key push buttons.
#include "uifeat/button_keys.h"

#include "platform/winuser_dialog.h"

namespace uifeat {

namespace {
constexpr BYTE kTabScanCode = 0x45;
}  // namespace

void PressTabKey() {
  keybd_event(VK_TAB, kTabScanCode, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_TAB, kTabScanCode, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

bool ButtonKeyMessage(const ButtonKeyRule& rule, UINT uMsg, WPARAM wParam, BYTE* pbFocus, LRESULT* pResult,
                      bool* pbRun) {
  *pbRun = false;
  switch (uMsg) {
    case WM_SETFOCUS: *pbFocus = 1; return false;
    case WM_GETDLGCODE:
      if (wParam != VK_RETURN || !*pbFocus) return false;
      if (rule.eDlgCode == ButtonKeyRule::kDlgCodeRunAction) *pbRun = true;
      if (rule.eDlgCode != ButtonKeyRule::kDlgCodeWantAllKeys) return false;
      *pResult = DLGC_WANTALLKEYS;
      return true;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        if (!rule.bEnterAction) return false;
        *pbRun = true;
      } else if (wParam == VK_TAB) {
        // One Tab press per focus: a Tab that comes back to a button whose
        // focus no dialog manager moved is not pressed again.
        if (*pbFocus) {
          *pbFocus = 0;
          PressTabKey();
        }
      } else {
        return false;
      }
      if (rule.bKeysPassOn) return false;
      *pResult = 0;
      return true;
    default: return false;
  }
}

ButtonKeyRule PageButtonRule(bool bDefault) {
  ButtonKeyRule rule;
  rule.eDlgCode = bDefault ? ButtonKeyRule::kDlgCodeWantAllKeys : ButtonKeyRule::kDlgCodeRunAction;
  return rule;
}

bool PageButtonKeyMessage(const ButtonKeyRule& rule, HWND hButton, UINT uMsg, WPARAM wParam, BYTE* pbFocus,
                          LRESULT* pResult) {
  bool bRun = false;
  const bool bAnswered = ButtonKeyMessage(rule, uMsg, wParam, pbFocus, pResult, &bRun);
  HWND hPage = GetParent(hButton);
  if (bRun && hPage && IsWindowEnabled(hButton))
    SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hButton), BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
  return bAnswered;
}

}  // namespace uifeat
