// The Plug-ins page's keyboard handling and its tooltip.
//
// In a property sheet Enter presses the sheet's OK button; the page's own
// buttons that act on Enter (the known modules' buttons, restore defaults
// and the status-monitor button) are subclassed so that Enter runs their
// action while they have the focus, and Tab moves on as the sheet expects.
// The tooltip names what the known modules' buttons do.
#include <string>

#include "framework/debug.h"
#include "platform/commctrl_tooltip.h"
#include "platform/uxtheme.h"
#include "platform/winuser.h"
#include "plugins/plugins_tab.h"

using namespace plugins;

namespace {

// The state of a key-handling control hangs on its window as named properties: the procedure it
// had before, its focus flag and the page it belongs to.
constexpr char16_t kPrevProp[] = u"Zv_PlugKeyPrev";
constexpr char16_t kFocusProp[] = u"Zv_PlugKeyFocus";
constexpr char16_t kTabProp[] = u"Zv_PlugKeyTab";
constexpr BYTE kTabScanCode = 0x45;

// GetPropW gives null for a missing property, so the presence of the property is the flag; the 1
// stored in it only has to differ from null.
bool HasFocusFlag(HWND h) { return GetPropW(h, kFocusProp) != nullptr; }
void SetFocusFlag(HWND h, bool bOn) {
  if (bOn)
    SetPropW(h, kFocusProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  else
    RemovePropW(h, kFocusProp);
}

// A synthetic Tab press and release, as the sheet moves the focus on.
void SendTab() {
  // keybd_event queues the keys as input, so they are handled after the current message. The
  // release has to follow the press, or Tab would count as held down.
  keybd_event(VK_TAB, kTabScanCode, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_TAB, kTabScanCode, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

// What a key-handling control makes of a message: its focus flag follows
// the focus, Tab clears it and moves on; Enter pressed, or asked for while
// the control has the focus, is the control's action.
enum class KeyEvent { kNone, kEnterPressed, kEnterAsked };

// Only classifies the message and keeps the focus flag; running the action is left to the caller.
// The asked case comes from the dialog manager, which sends WM_GETDLGCODE with the key in wParam
// before it acts on Enter itself.
KeyEvent TrackKeys(HWND hWnd, UINT uMsg, WPARAM wParam) {
  switch (uMsg) {
    case WM_SETFOCUS: SetFocusFlag(hWnd, true); break;
    case WM_KILLFOCUS: SetFocusFlag(hWnd, false); break;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        SetFocusFlag(hWnd, false);
        SendTab();
      } else if (wParam == VK_RETURN) {
        return KeyEvent::kEnterPressed;
      }
      break;
    case WM_GETDLGCODE:
      if (wParam == VK_RETURN && HasFocusFlag(hWnd)) return KeyEvent::kEnterAsked;
      break;
    default: break;
  }
  return KeyEvent::kNone;
}

}  // namespace

bool CControlSetPlugins::IsKeyedModuleButton(INT nId) {
  return nId == kQuillcodeButton || nId == kWatermarkButton || nId == kSecurityWmarkButton ||
         nId == kSecurityPkgButton;
}

// The key handling of the plug-in buttons, before their own procedure.
void CControlSetPlugins::OnModuleButtonKey(HWND hWnd, UINT uMsg, WPARAM wParam) {
  const INT id = GetDlgCtrlID(hWnd);
  if (!IsKeyedModuleButton(id)) {
    // Every other module's button runs its plug-in on Enter.
    if (uMsg == WM_GETDLGCODE && wParam == VK_RETURN) RunPlugIn(hWnd);
    return;
  }
  // The availability is worked out again as the focus arrives, so these two buttons reflect the
  // current settings before a key can run them.
  if (uMsg == WM_SETFOCUS && (id == kWatermarkButton || id == kSecurityPkgButton)) UpdatePlugInButtons();
  // RunPlugIn returns only after the module's dialog has closed, and the page may have changed
  // meanwhile; ButtonProc therefore looks its button up again after this method.
  if (TrackKeys(hWnd, uMsg, wParam) != KeyEvent::kNone) RunPlugIn(hWnd);
}

void CControlSetPlugins::InstallKeyProcs() {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  auto install = [&](INT id) {
    HWND h = GetDlgItem(hPage, id);
    // A control that already has the property is left alone. Subclassing it twice would store
    // KeyProc as its own previous procedure, and forwarding a message would then never end.
    if (!h || GetPropW(h, kPrevProp)) return;
    // The page is attached before the procedure is swapped, so that KeyProc can find it from its
    // first message. The previous procedure can only be stored afterwards, as the swap is what
    // returns it.
    SetPropW(h, kTabProp, this);
    const LONG_PTR prev = SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CControlSetPlugins::KeyProc));
    SetPropW(h, kPrevProp, reinterpret_cast<HANDLE>(prev));
  };
  if (m_bDefaultButton) install(kDefaultButton);
  if (m_pPrinterData && !m_pPrinterData->IsThisClient() && HeaderWord(282) != 0) install(kStatusMonitor);
}

LRESULT CControlSetPlugins::KeyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto prev = reinterpret_cast<WNDPROC>(GetPropW(hWnd, kPrevProp));
  auto* self = static_cast<CControlSetPlugins*>(GetPropW(hWnd, kTabProp));
  if (!prev) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  // This is the last message a window gets. The old procedure is put back and the properties,
  // which must not outlive the window, are removed; prev was read beforehand, so the message can
  // still be forwarded.
  if (uMsg == WM_NCDESTROY) {
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
    RemovePropW(hWnd, kPrevProp);
    RemovePropW(hWnd, kTabProp);
    RemovePropW(hWnd, kFocusProp);
    return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
  }
  if (self) {
    const INT id = GetDlgCtrlID(hWnd);
    const KeyEvent event = TrackKeys(hWnd, uMsg, wParam);
    // DLGC_WANTMESSAGE claims the key, so Enter arrives here as WM_KEYDOWN instead of pressing the
    // sheet's default button. The next branch then turns that key press into a click.
    if (id == kDefaultButton && event == KeyEvent::kEnterAsked) return DLGC_WANTMESSAGE;
    if (id == kDefaultButton && event == KeyEvent::kEnterPressed) {
      // The key press bypasses the button's own click handling, so its enabled and visible state
      // is checked here before the page gets the same WM_COMMAND that a mouse click would send.
      if (self->m_bDefaultButton && IsWindowEnabled(hWnd) && IsWindowVisible(hWnd))
        SendMessageW(self->GetPageWindow(), WM_COMMAND, MAKEWPARAM(kDefaultButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(hWnd));
    } else if (id == kStatusMonitor && event != KeyEvent::kNone) {
      self->OpenStatusMonitor();
    }
  }
  return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
}

void CControlSetPlugins::OpenStatusMonitor() {
  ShowStatusMonitorDialog();
  // The focus returns to the button, so keyboard use goes on where it was.
  if (HWND h = GetDlgItem(GetPageWindow(), kStatusMonitor)) SetFocus(h);
}

// ---- Tooltip -----------------------------------------------------------------------------

void CControlSetPlugins::CreateToolTip() {
  HWND hPage = GetPageWindow();
  // The tooltip window is created once per page; further calls leave the existing one as it is.
  if (!hPage || m_hToolTip) return;
  const DWORD dwEx = m_bRtlLayout ? (WS_EX_LAYOUTRTL | WS_EX_RIGHT) : 0;
  m_hToolTip = CreateWindowExW(dwEx, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hPage, nullptr, nullptr, nullptr);
  if (!m_hToolTip) {
    DebugPrint("CControlSetPlugins::CreateToolTip(): no tooltip window\n");
    return;
  }
  // A themed tooltip ignores the colour messages below, so its visual style is switched off first
  // by naming a theme that does not exist.
  if (IsThemeActive()) SetWindowTheme(m_hToolTip, u" ", u" ");
  SendMessageW(m_hToolTip, TTM_SETTIPBKCOLOR, RGB(190, 230, 253), 0);
  SendMessageW(m_hToolTip, TTM_SETTIPTEXTCOLOR, RGB(55, 50, 17), 0);
  RECT margins{5, 5, 5, 5};
  SendMessageW(m_hToolTip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
}

// Three buttons have their text in the printer data's string table, while the colour tuner's
// module supplies its own. An unknown id, or a colour tuner that is not loaded, gives an empty
// text.
std::u16string CControlSetPlugins::ToolTipText(INT nId) {
  UINT uString = 0;
  switch (nId) {
    case kQuillcodeButton: uString = 6503; break;
    case kWatermarkButton: uString = 6501; break;
    case kSecurityPkgButton: uString = 8232; break;
    case kColorTunerButton: {
      PlugInModuleEntry* pModule = FindModule(kColorTuner);
      if (!pModule || !pModule->pObject) return {};
      CApiPrinterData* pData = m_pPrinterData;
      pModule->pObject->Set(kPlugInSetPrinterData, &pData);
      WCHAR sz[kPlugInTextChars] = {};
      pModule->pObject->GetString(kPlugInStringTip, sz);
      sz[kPlugInTextChars - 1] = 0;
      return sz;
    }
    default: return {};
  }
  WCHAR sz[kPlugInTextChars] = {};
  if (m_pPrinterData) m_pPrinterData->GetString(uString, sz, kPlugInTextChars, nullptr, 0);
  sz[kPlugInTextChars - 1] = 0;
  return sz;
}

void CControlSetPlugins::UpdateToolTip() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_hToolTip) return;
  POINT pt{};
  if (!GetCursorPos(&pt)) return;
  INT nItem = 0;
  HWND hItem = nullptr;
  for (INT id : {kQuillcodeButton, kWatermarkButton, kSecurityPkgButton, kColorTunerButton}) {
    HWND h = GetDlgItem(hPage, id);
    RECT rc{};
    // Cursor and button are both in screen coordinates. The right and bottom edges are exclusive,
    // so a button from 100 to 280 is hit at 279 but not at 280.
    if (!h || !IsWindowVisible(h) || !GetWindowRect(h, &rc) || pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top ||
        pt.y >= rc.bottom) continue;
    nItem = id;
    hItem = h;
    break;
  }
  // Nothing is registered again while the cursor stays on the same button. Leaving the buttons
  // keeps m_nToolTipItem, so coming back to the same one changes nothing either.
  if (!hItem || nItem == m_nToolTipItem) return;
  m_nToolTipItem = nItem;
  m_toolTipText = ToolTipText(nItem);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hPage;
  ti.uId = reinterpret_cast<UINT_PTR>(hItem);
  GetClientRect(hPage, &ti.rect);
  ti.lpszText = m_toolTipText.data();
  // A tool is identified by hwnd and uId. Removing it first keeps a button from being registered
  // twice with an old and a new text; on the first visit there is nothing to remove.
  SendMessageW(m_hToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // Setting a maximum width is what lets a tooltip break its text into several lines. Thai,
  // primary language 30, gets 300 pixels, the others 200.
  SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, LOBYTE(m_wLanguage) == 30 ? 300 : 200);
  SendMessageW(m_hToolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 7000);
}
