// The Imaging page's subclassed controls and hot keys: Enter on the dialog
// buttons and Default, the six picture buttons (hand cursor, the paired
// button drawn pressed under the mouse, tooltips), the lock icon, and Alt
// with the language's letters for the fonts, graphics, Default and
// LeanPrint settings buttons while the page is active.
#include "framework/ui_manager_api.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/button_keys.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

constexpr UINT kLockTip = 8034;

// The parent's DWLP_USER must hold a CAPIMainControlSet pointer, stored as exactly that type, or
// zero once the page object has ended. The dynamic_cast turns a control set of another kind into
// null, and the window procedures then fall back to PassToClass.
CControlSetImagingv2* PageOfControl(HWND hCtrl) {
  HWND hPage = hCtrl ? GetParent(hCtrl) : nullptr;
  auto* base = hPage ? reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hPage, DWLP_USER)) : nullptr;
  return dynamic_cast<CControlSetImagingv2*>(base);
}

// Returns the procedure that was there before. Windows may return a special handle instead of a
// plain address, so the result is to be called through CallWindowProc, as PassOn does. Installing
// through the A form also makes the window take its text messages as ANSI.
WNDPROC Install(HWND hCtrl, WNDPROC pfn, bool bWide) {
  const auto proc = reinterpret_cast<LONG_PTR>(pfn);
  return reinterpret_cast<WNDPROC>(bWide ? SetWindowLongPtrW(hCtrl, GWLP_WNDPROC, proc)
                                         : SetWindowLongPtrA(hCtrl, GWLP_WNDPROC, proc));
}

// bWide has to be the value given to Install for this control, so that the text in messages is
// passed on in the form the window was set to.
LRESULT PassOn(WNDPROC prev, bool bWide, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A control that its own action destroyed gets no further message.
  if (!prev || !IsWindow(hWnd)) return 0;
  return bWide ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : CallWindowProcA(prev, hWnd, uMsg, wParam, lParam);
}

// A control whose page is gone (the page object ended before its window)
// still gets its class's own handling, so that it frees what it holds.
LRESULT PassToClass(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The procedure registered for the class is used here because the saved one was held by the page
  // object and cannot be reached without it.
  return PassOn(reinterpret_cast<WNDPROC>(GetClassLongPtrW(hWnd, GCLP_WNDPROC)), true, hWnd, uMsg, wParam, lParam);
}

}  // namespace

// ---- Enter-key buttons ----------------------------------------------------------------

void CControlSetImagingv2::SubclassKeyButtons() {
  // Can be called again: a button that already has its saved procedure is skipped. Installing
  // twice would save KeyButtonProc as its own predecessor, and PassOn would then call it without
  // end. Default is left for a later call while m_bPageState is not set.
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterData) return;
  // Two languages decide the form: the page's own for the dialog buttons and the printer data's
  // for Default. With 42 on the page and 9 in the data, the quality, graphics and LeanPrint
  // buttons become wide, while the font button and Default do not.
  const BYTE ui = LOBYTE(m_wLanguage);
  const BYTE data = LOBYTE(m_pPrinterData->GetLanguageId());
  for (KeyButton& k : m_keyButtons) {
    HWND hButton = GetDlgItem(h, k.nCtrlId);
    if (!hButton || k.pfnPrev) continue;
    if (k.nCtrlId == kDefaultButton && !m_bPageState) continue;
    switch (k.nCtrlId) {
      case kQualityCustomButton:
      case kGraphicsButton: k.bWide = ui == 42 || ui == 192; break;
      case kLeanPrintSettings: k.bWide = ui == 42; break;
      case kFontButton: k.bWide = ui == 192; break;
      default: k.bWide = data == 42 || data == 192; break;
    }
    k.bFocus = 1;
    k.pfnPrev = Install(hButton, &CControlSetImagingv2::KeyButtonProc, k.bWide);
  }
}

// One procedure serves all key buttons and finds its slot by control id. A control without a page
// or a slot goes to its class's own handling.
LRESULT CControlSetImagingv2::KeyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetImagingv2* self = PageOfControl(hWnd);
  const INT id = GetDlgCtrlID(hWnd);
  KeyButton* slot = nullptr;
  if (self)
    for (KeyButton& k : self->m_keyButtons)
      if (k.nCtrlId == id) slot = &k;
  if (!slot) return PassToClass(hWnd, uMsg, wParam, lParam);
  // Copied before the key handling, because the action of a button may end the page that owns the
  // slot. PassOn then works from these copies and checks that the window still exists.
  const WNDPROC prev = slot->pfnPrev;
  const bool bWide = slot->bWide;
  // The dialog buttons act on Enter as a click does; Default keeps Enter to
  // itself.
  LRESULT result = 0;
  const bool bAnswered = uifeat::PageButtonKeyMessage(uifeat::PageButtonRule(id == kDefaultButton), hWnd, uMsg,
                                                      wParam, &slot->bFocus, &result);
  return bAnswered ? result : PassOn(prev, bWide, hWnd, uMsg, wParam, lParam);
}

// ---- Picture buttons ------------------------------------------------------------------

void CControlSetImagingv2::SubclassPictures() {
  // A picture that already has its saved procedure is skipped, for the same reason as in
  // SubclassKeyButtons. Here the wide form is used throughout, which is why PictureButtonProc
  // passes true to PassOn.
  HWND h = GetPageWindow();
  if (!h) return;
  for (Picture& p : m_pictures) {
    HWND hPicture = GetDlgItem(h, p.nCtrlId);
    if (hPicture && !p.pfnPrev) p.pfnPrev = Install(hPicture, &CControlSetImagingv2::PictureButtonProc, true);
  }
}

// nPicture is the control id of the picture. The two LeanPrint pictures follow the LeanPrint
// buttons; the others follow the colour-mode commands.
bool CControlSetImagingv2::PictureUsable(INT nPicture) const {
  if (nPicture == kPicLeanPrintOff || nPicture == kPicLeanPrintOn)
    return const_cast<CControlSetImagingv2*>(this)->LeanPrintButtonsUsable();
  return ColorModeCommandsAllowed();
}

LRESULT CControlSetImagingv2::PictureButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetImagingv2* self = PageOfControl(hWnd);
  const INT id = GetDlgCtrlID(hWnd);
  Picture* pic = nullptr;
  if (self)
    for (Picture& p : self->m_pictures)
      if (p.nCtrlId == id) pic = &p;
  if (!pic) return PassToClass(hWnd, uMsg, wParam, lParam);
  const WNDPROC prev = pic->pfnPrev;
  const bool bLeanPrint = id == kPicLeanPrintOff || id == kPicLeanPrintOn;
  HWND hPage = GetParent(hWnd);
  HWND hButton = GetDlgItem(hPage, pic->nButtonId);
  auto pressButton = [&](bool bPressed) {
    // BM_SETSTATE changes just the pressed look: the button is not clicked and its check state
    // stays. A disabled button is left alone.
    if (hButton && IsWindowEnabled(hButton)) SendMessageW(hButton, BM_SETSTATE, bPressed ? 1 : 0, 0);
    if (self->m_bPainted) InvalidateRect(hWnd, nullptr, FALSE);
  };
  switch (uMsg) {
    case WM_SETCURSOR:
      // Returning 1 ends the cursor handling; passing the message on would let the default
      // handling set the arrow again. A LeanPrint picture that is not usable also ends it here but
      // leaves the cursor as it is.
      if (self->PictureUsable(id)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 1;
      }
      if (bLeanPrint) return 1;
      break;
    case WM_NCHITTEST:
      // The hit test serves as the sign that the mouse has come in. TME_LEAVE works once per
      // request, so WM_MOUSELEAVE clears the flag and the next hit test asks again. The flag is
      // shared by the pictures, so one is tracked at a time.
      if (!self->m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hWnd;
        if (TrackMouseEvent(&tme)) {
          // The button is pressed only if tracking has started; without it no leave message would
          // come to release the button.
          self->m_bTracking = true;
          pressButton(true);
        }
      }
      break;
    case WM_MOUSELEAVE:
      self->m_bTracking = false;
      pressButton(false);
      break;
    case WM_MOUSEMOVE:
      // Black and white and dual colour have no tooltip on a monochrome page.
      if ((id == kPicMono || id == kPicDualColor) && !self->m_bColorCapable) break;
      self->ShowToolTip(pic->nTip, hWnd);
      return 0;
    default: break;
  }
  return PassOn(prev, true, hWnd, uMsg, wParam, lParam);
}

// ---- Lock icon ------------------------------------------------------------------------

void CControlSetImagingv2::SubclassLockIcon() {
  // Needs the icon to exist and no saved procedure, so a new icon can be subclassed only after
  // m_pfnLockIconPrev was reset, as LockIconProc does in two places.
  if (!m_hwndLockIcon || m_pfnLockIconPrev) return;
  m_bLockIconFocus = 1;
  m_pfnLockIconPrev = Install(m_hwndLockIcon, &CControlSetImagingv2::LockIconProc, true);
}

LRESULT CControlSetImagingv2::LockIconProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetImagingv2* self = PageOfControl(hWnd);
  if (!self || !self->m_pfnLockIconPrev) return PassToClass(hWnd, uMsg, wParam, lParam);
  // Kept in a local because the member can be cleared below while this message still has to be
  // passed on.
  const WNDPROC prev = self->m_pfnLockIconPrev;
  LRESULT result = 0;
  bool bRun = false;
  if (uifeat::ButtonKeyMessage(uifeat::ButtonKeyRule{}, uMsg, wParam, &self->m_bLockIconFocus, &result, &bRun))
    return result;
  if (bRun) {
    // The right password destroys the icon: the page is entered again.
    if (self->CheckControlAccess(hWnd)) {
      // Reset before the page is entered again, or SubclassLockIcon would take the new icon for
      // one already done. The message is not passed on after this, as its window is gone.
      self->m_pfnLockIconPrev = nullptr;
      self->Activate(0);
      return 0;
    }
    return PassOn(prev, true, hWnd, uMsg, wParam, lParam);
  }
  switch (uMsg) {
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, IDC_HAND)); return 1;
    case WM_MOUSEMOVE: self->ShowToolTip(kLockTip, hWnd); return 0;
    // The window is about to end, so the saved procedure is dropped; the local copy still carries
    // this last message to the control's own handling.
    case WM_NCDESTROY: self->m_pfnLockIconPrev = nullptr; break;
    default: break;
  }
  return PassOn(prev, true, hWnd, uMsg, wParam, lParam);
}

// ---- Hot keys -------------------------------------------------------------------------

CControlSetImagingv2::HotKeyLetters CControlSetImagingv2::HotKeysForLanguage(BYTE b) {
  // The letters are capitals because for A to Z the virtual-key code equals the capital's
  // character code. A 0 means no hot key for that button. Letters within one row must differ,
  // since Windows refuses a second registration of the same combination.
  switch (b) {
    case 2: return {'T', 'H', 'J', 'E'};
    case 5: return {'P', 'G', 'B', 'E'};
    case 6: return {'S', 'G', 0, 'E'};
    case 7: return {'S', 'R', 'W', 'E'};
    case 8: return {'T', 'G', 'P', 'E'};
    case 10: case 11: case 22: return {'F', 'G', 'U', 'E'};
    case 12: return {'P', 'G', 'U', 'E'};
    case 14: case 24: return {'F', 'G', 'V', 'E'};
    case 16: return {'C', 'G', 'U', 'E'};
    case 19: return {'L', 'F', 'H', 'O'};
    case 20: return {'S', 'G', 'T', 'E'};
    case 21: return {'C', 'G', 'P', 'E'};
    case 25: return {'I', 'U', 'D', 'E'};
    case 29: return {'T', 'G', 'N', 'E'};
    case 31: return {'Y', 'G', 'V', 'E'};
    case 39: return {'F', 'B', 0, 'E'};
    default: return {'F', 'G', 'R', 'E'};
  }
}

// Must run before RegisterHotKeys, which registers the letters stored here.
void CControlSetImagingv2::SetHotKeyLetters() { m_hotKeys = HotKeysForLanguage(LOBYTE(m_wLanguage)); }

// Registered hot keys work system-wide, so they have to be given back when the page is left;
// otherwise Alt with these letters would be taken from other programs. Old entries are removed
// first, so that a call with new letters leaves none of the old ones behind.
void CControlSetImagingv2::RegisterHotKeys(bool bOn) {
  HWND h = GetPageWindow();
  if (!h) return;
  const UINT keys[4] = {m_hotKeys.chFonts, m_hotKeys.chGraphics, m_hotKeys.chDefault, m_hotKeys.chLeanPrint};
  for (INT i = 0; i < 4; ++i) UnregisterHotKey(h, kHotKeyBase + i);
  m_bHotKeysRegistered = false;
  if (!bOn) return;
  // A refused letter, for instance one another program holds, does not stop the others; the flag
  // says that at least one was registered.
  for (INT i = 0; i < 4; ++i)
    if (keys[i] && RegisterHotKey(h, kHotKeyBase + i, MOD_ALT, keys[i])) m_bHotKeysRegistered = true;
}

void CControlSetImagingv2::OnHotKey(LPARAM lParam) {
  CApiUIManager* pManager = GetSheetManager();
  if (pManager && pManager->IsAboutRunning()) return;
  // The high word of lParam is the virtual key and the low word the modifiers: 0x00470001 is Alt
  // with 0x47, the letter G.
  const UINT key = HIWORD(lParam);
  // Without this test a key of 0 would match a button whose letter is 0.
  if (key == 0) return;
  INT id = 0;
  if (key == m_hotKeys.chFonts) id = kFontButton;
  else if (key == m_hotKeys.chGraphics) id = kGraphicsButton;
  else if (key == m_hotKeys.chDefault) id = kDefaultButton;
  else if (key == m_hotKeys.chLeanPrint) id = kLeanPrintSettings;
  HWND h = GetPageWindow();
  // An unknown key leaves id at 0, so no button is looked up. The button's state is tested below
  // because a WM_COMMAND sent directly would reach the page even for a disabled or hidden button.
  HWND hButton = id && h ? GetDlgItem(h, id) : nullptr;
  if (hButton && IsWindowEnabled(hButton) && IsWindowVisible(hButton))
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
}
