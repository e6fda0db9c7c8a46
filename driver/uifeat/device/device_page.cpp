// The Device page's shape: its template by language and system, the control
// texts, the five buttons' keyboard handling, the sheet window's help while
// the tab is active, the Auto Configuration button's removal, the badge's
// hit test and the tests that choose the client settings dialog.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "framework/byte_fields.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/ui_manager_api.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "device/control_set_device.h"

using zv::ReadAt;
using namespace zv::uifeat;

namespace {

// The buttons' saved procedures and focus flags live on each button window.
constexpr char16_t kPrevProcProp[] = u"ZvDeviceButtonProc";
constexpr char16_t kFocusProp[] = u"ZvDeviceButtonFocus";
constexpr char16_t kTabProp[] = u"Tab_Hwnd";

constexpr INT kButtons[] = {kDevUser, kDevAdmin, kDevPdl, kDevBinReassign, kDevAutoConfig};

}  // namespace

UINT CControlSetDevice::SelectPageTemplate() {
  CApiPrinterData* pd = GetPrinterData();
  if (pd) m_pPrinterSetup = pd->GetPrinterSetup();
  WORD wLanguage = pd ? pd->GetLanguageId() : 9;
  const BYTE bLow = static_cast<BYTE>(wLanguage & 0xFF);
  switch (bLow) {
    case 17: case 18: case 192: case 193: case 30: case 42: case 25: case 8: case 1: case 13:
      if (m_pPrinterSetup) m_pPrinterSetup->bUserSetChange = 0;
      break;
    default:
      if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange)
        wLanguage = static_cast<WORD>(m_pPrinterSetup->dwUserLangID & 0xFFFF);
      break;
  }
  m_wLanguage = wLanguage;
  const bool bHigh = pd && pd->IsHighDpiScreen();
  const bool bMedium = pd && pd->IsMediumDpiScreen();
  auto eastAsian = [&](UINT nBefore10) -> UINT {
    if (!IsWin10OrLater()) return nBefore10;
    if (bHigh) return 199;
    return bMedium ? 11810 : 199;
  };
  switch (wLanguage & 0xFF) {
    case 1: case 13: case 41:
      return 217;
    case 17:
      return 213;
    case 18:
      return eastAsian(214);
    case 192:
      return 216;
    case 193:
      return eastAsian(215);
    default:
      if (IsWinVistaOrLater()) return 11100;
      return IsWin2000OrLater() ? 11081 : 199;
  }
}

void CControlSetDevice::LoadPageStrings() {
  static const TabTextEntry kTexts[] = {
      {1326, 90}, {kDevAutoConfig, 97}, {1016, 91}, {kDevUser, 92}, {kDevAdmin, 93}, {kDevPdl, 258},
      {kDevBinReassign, 259}, {kDevMemoryLabel, 94}, {kDevRamLabel, 96}, {kDevFormAssign, 98}, {1014, 6435},
  };
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  LoadDlgStrings(hPage, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])));
  if (HWND hTree = GetDlgItem(hPage, kDevOptionTree)) SendMessageW(hTree, WM_SETFONT, reinterpret_cast<WPARAM>(CreateTabFont(hPage)), 0);
}

void CControlSetDevice::LoadClientPageStrings() {
  static const TabTextEntry kTexts[] = {
      {1326, 90}, {kDevAutoConfig, 97}, {1016, 91}, {kDevUser, 92}, {kDevAdmin, 8520}, {kDevPdl, 258},
      {kDevBinReassign, 259}, {kDevMemoryLabel, 94}, {kDevRamLabel, 96}, {kDevFormAssign, 98}, {1014, 6435},
  };
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  LoadDlgStrings(hPage, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])));
}

void CControlSetDevice::RemoveAutoConfigButton() {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  RECT rcEdit{}, rcButton{};
  if (!GetControlRect(hPage, kDevMemoryEdit, &rcEdit) || !GetControlRect(hPage, kDevAutoConfig, &rcButton)) return;
  const INT dy = rcButton.top - rcEdit.top;
  for (INT id : {kDevMemoryLabel, kDevMemoryEdit, kDevMemorySpin, kDevMemoryUnit, kDevRamLabel, kDevRamEdit,
                 kDevRamSpin, kDevRamUnit})
    MoveDlgItem(hPage, id, 0, dy);
  HideDlgItem(hPage, kDevAutoConfig);
  DisableDlgItem(hPage, kDevAutoConfig);
}

bool CControlSetDevice::GetControlRect(HWND hPage, INT nCtrlId, RECT* pRect) {
  HWND hCtl = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!hCtl || !pRect) return false;
  RECT rc{};
  if (!GetWindowRect(hCtl, &rc)) return false;
  POINT pt{rc.left, rc.top};
  ScreenToClient(hPage, &pt);
  *pRect = RECT{pt.x, pt.y, pt.x + (rc.right - rc.left), pt.y + (rc.bottom - rc.top)};
  return true;
}

bool CControlSetDevice::IsPointInControl(HWND hPage, POINT pt, INT nCtrlId) {
  RECT rc{};
  return GetControlRect(hPage, nCtrlId, &rc) && pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool CControlSetDevice::IsClientJobAccounting() {
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!pd || !s) return false;
  const ModelHeaderWords words(m_pModelHeader);
  const bool bClient = pd->IsThisClient();
  if (bClient && pd->GetUniversalDriverFlag() && !words.Has(model_header::kJobAccounting)) return false;
  if (s->bPdlId == 11) return false;
  const DWORD f = s->sAdminFlags.dwFlags;
  if (!(f & (1u << 2)) || !ReadAt<BYTE>(s, 20) || ReadAt<BYTE>(s, 21)) return false;
  if (f & ((1u << 24) | (1u << 4))) return false;
  if (bClient) return true;
  return words.DeviceCode() == 17;
}

bool CControlSetDevice::IsClientUserLogin() {
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!pd || !s) return false;
  const ModelHeaderWords words(m_pModelHeader);
  const bool bClient = pd->IsThisClient();
  if (bClient && pd->GetUniversalDriverFlag() && !words.Has(model_header::kUserLogin)) return false;
  if (bClient && ReadAt<BYTE>(s, 2832) && m_bPrintMgmtClient && ReadAt<DWORD>(s, 4172)) return false;
  if (s->bPdlId == 11) return false;
  if (!ReadAt<BYTE>(s, 1020) || ReadAt<BYTE>(s, 1021) || ReadAt<BYTE>(s, 1022)) return false;
  if (s->sAdminFlags.dwFlags & (1u << 2)) return false;
  return bClient;
}

bool CControlSetDevice::IsClientPrintManagement() {
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!pd || !s) return false;
  if (s->bPdlId == 11) return false;
  if (!ReadAt<BYTE>(s, 2832) || !m_bPrintMgmtClient || ReadAt<DWORD>(s, 4172) != 0) return false;
  if (!pd->IsThisClient() && !pd->GetUniversalDriverFlag()) return false;
  const ModelHeaderWords words(m_pModelHeader);
  if (words.Has(model_header::kUserLogin) && ReadAt<BYTE>(s, 1020) && (ReadAt<BYTE>(s, 1021) || ReadAt<BYTE>(s, 1022)))
    return false;
  return true;
}

bool CControlSetDevice::IsClientJobEmail() {
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* s = m_pPrinterSetup;
  return pd && s && pd->IsThisClient() && ReadAt<BYTE>(s, 4184) && ReadAt<BYTE>(s, 4185);
}

bool CControlSetDevice::IsSecurityModuleInstalled() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModuleMgr()) return false;
  bool bFound = false;
  for (INT n = 1; n < 1000; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "FeatureSet%d", n);
    ModuleRecord record{};
    if (!pd->GetModuleRegistryEntry(szName, &record)) break;
    char szFile[33] = {};
    std::memcpy(szFile, record.szModuleFile, 32);
    bool bSame = true;
    for (int k = 0; k < 4; ++k) {
      const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(szFile[k])));
      const char b = static_cast<char>(std::tolower(static_cast<unsigned char>("VQSP60_%s.dll"[k])));
      bSame = bSame && a == b;
    }
    if (bSame) bFound = true;
  }
  return bFound;
}

bool CControlSetDevice::IsIDTrackingPasswordSet() {
  // The tabs' one stored-password test: the value deciphered, never shown
  // or kept.
  return HasStoredPassword("IDTPassword");
}

// ---- Buttons and the sheet window --------------------------------------------

bool CControlSetDevice::ButtonFocusFlag(HWND hButton) { return hButton && GetPropW(hButton, kFocusProp) != nullptr; }

void CControlSetDevice::SubclassButtons(HWND hPage) {
  for (INT id : kButtons) {
    HWND hButton = GetDlgItem(hPage, id);
    if (!hButton || GetPropW(hButton, kPrevProcProp)) continue;
    const bool bWide = id != kDevAutoConfig && (m_wLanguage & 0xFF) == 192;
    const LONG_PTR prev = bWide ? SetWindowLongPtrW(hButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc))
                                : SetWindowLongPtrA(hButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc));
    SetPropW(hButton, kPrevProcProp, reinterpret_cast<HANDLE>(prev));
  }
}

void CControlSetDevice::RunButtonAction(INT nCtrlId) {
  switch (nCtrlId) {
    case kDevUser:
      RunUserDialog();
      break;
    case kDevAdmin:
      RunAdminDialog();
      break;
    case kDevPdl:
      RunPdlDialog();
      break;
    case kDevBinReassign:
      RunBinReassignDialog();
      break;
    case kDevAutoConfig:
      if (HWND hPage = GetPageWindow()) SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(kDevAutoConfig, 0), 0);
      break;
    default:
      break;
  }
}

LRESULT CControlSetDevice::ButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const auto prev = reinterpret_cast<WNDPROC>(GetPropW(hWnd, kPrevProcProp));
  HWND hPage = GetParent(hWnd);
  auto* pTab = hPage ? reinterpret_cast<CControlSetDevice*>(GetWindowLongPtrW(hPage, DWLP_USER)) : nullptr;
  const INT id = GetDlgCtrlID(hWnd);
  if (pTab) {
    if (uMsg == WM_GETDLGCODE && wParam == VK_RETURN && ButtonFocusFlag(hWnd)) pTab->RunButtonAction(id);
    if (uMsg == WM_SETFOCUS) SetPropW(hWnd, kFocusProp, reinterpret_cast<HANDLE>(1));
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN) pTab->RunButtonAction(id);
    if (uMsg == WM_KEYDOWN && wParam == VK_TAB) {
      keybd_event(VK_TAB, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
      keybd_event(VK_TAB, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
      RemovePropW(hWnd, kFocusProp);
    }
  }
  if (uMsg == WM_NCDESTROY) {
    RemovePropW(hWnd, kPrevProcProp);
    RemovePropW(hWnd, kFocusProp);
  }
  return prev ? CallWindowProcA(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// ---- The Auto Configuration hot key ----------------------------------------------

UINT CControlSetDevice::HotKeyOfText(const char16_t* pszText) {
  if (!pszText) return 0;
  for (const char16_t* p = pszText; *p; ++p) {
    if (*p != u'&') continue;
    const char16_t c = p[1];
    if (c == u'&') {  // "&&" is an ampersand of the text
      ++p;
      continue;
    }
    if (c >= u'a' && c <= u'z') return static_cast<UINT>(c - u'a' + u'A');
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return static_cast<UINT>(c);
    return 0;  // no key of its own (end of text, a space, a letter of another script)
  }
  return 0;
}

void CControlSetDevice::RegisterAutoConfigHotKey() {
  UnregisterAutoConfigHotKey();
  HWND hPage = GetPageWindow();
  HWND hButton = hPage ? GetDlgItem(hPage, kDevAutoConfig) : nullptr;
  if (!hButton || !IsWindowVisible(hButton)) return;
  char16_t szText[128] = {};
  GetWindowTextW(hButton, szText, static_cast<int>(sizeof(szText) / sizeof(szText[0])));
  const UINT vk = HotKeyOfText(szText);
  // A key another window holds stays with it.
  if (!vk || !RegisterHotKey(hPage, kAutoConfigHotKeyId, MOD_ALT, vk)) return;
  m_uHotKey = vk;
  m_hHotKeyWindow = hPage;
}

void CControlSetDevice::UnregisterAutoConfigHotKey() {
  if (m_uHotKey && m_hHotKeyWindow) UnregisterHotKey(m_hHotKeyWindow, kAutoConfigHotKeyId);
  m_uHotKey = 0;
  m_hHotKeyWindow = nullptr;
}

void CControlSetDevice::OnHotKey(WPARAM wParam) {
  if (static_cast<INT>(wParam) != kAutoConfigHotKeyId || !m_uHotKey || m_bAutoConfigRunning) return;
  HWND hPage = GetPageWindow();
  HWND hButton = hPage ? GetDlgItem(hPage, kDevAutoConfig) : nullptr;
  if (hButton && IsWindowEnabled(hButton) && IsWindowVisible(hButton)) OnAutoConfigCommand(false);
}

void CControlSetDevice::InstallSheetProc() {
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (!hSheet || m_hSheet) return;
  m_hSheet = hSheet;
  SetPropW(hSheet, kTabProp, reinterpret_cast<HANDLE>(this));
  m_pfnSheetPrev =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetWindowProc)));
}

void CControlSetDevice::RemoveSheetProc() {
  if (!m_hSheet) return;
  if (IsWindow(m_hSheet)) {
    if (m_pfnSheetPrev) SetWindowLongPtrW(m_hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSheetPrev));
    if (GetPropW(m_hSheet, kTabProp) == reinterpret_cast<HANDLE>(this)) RemovePropW(m_hSheet, kTabProp);
  }
  m_hSheet = nullptr;
  m_pfnSheetPrev = nullptr;
}

LRESULT CControlSetDevice::SheetWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pTab = reinterpret_cast<CControlSetDevice*>(GetPropW(hWnd, kTabProp));
  if (!pTab) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_HELP) {
    pTab->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), 0);
    return 1;
  }
  if (uMsg == WM_CONTEXTMENU) {
    pTab->OnContextHelp(reinterpret_cast<HWND>(wParam), kHelpId);
    return 1;
  }
  const WNDPROC prev = pTab->m_pfnSheetPrev;
  return prev ? CallWindowProcA(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
