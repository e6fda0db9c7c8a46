// The button half of the Plug-ins page: the modules named by "FeatureSet%d"
// records, one picture button per module, the buttons' availability, what a
// click runs (the module's page in the plug-in dialog, or its own settings
// dialog) and the private-data queries answered for the security modules.
//
// A module's answers are outside input: its name and title are read into
// buffers of the sizes the contract states and terminated here, titles are
// cut to 99 characters, pictures are checked before use and an object of a
// newer interface level is released at once.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/module_record.h"
#include "framework/plugin_util.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "plugins/plugins_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/plugin_host_dlg.h"

using namespace plugins;

namespace {

// n must lie between 0 and 31. Bit(18), for example, is 0x40000.
constexpr DWORD Bit(int n) { return 1u << n; }
constexpr WORD kTwinPictureId = 50203;
constexpr INT kButtonHeight = 40;
// With buttons 40 high, a pitch of 51 leaves 11 pixels between two rows.
constexpr INT kRowPitch = 51;

// A record field is a fixed array that may be filled to its last byte without a terminator, so the
// length is limited to the size of the field.
std::string RecordText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace

namespace plugins {

// A null module gives an empty name. The last byte is set to zero whatever the module wrote.
std::string ModuleName(CApiPlugInModule_110* pModule) {
  char szModule[kNameBytes] = {};
  if (pModule) pModule->GetString(kPlugInStringName, szModule);
  szModule[kNameBytes - 1] = 0;
  return szModule;
}

// The title is read into a buffer of the full text size first and only then cut, so a long title
// cannot run past szTitle. Taking the array by reference makes the compiler check its size.
void ModuleTitle(CApiPlugInModule_110* pModule, WCHAR (&szTitle)[kTitleChars]) {
  WCHAR szRaw[kPlugInTextChars] = {};
  if (pModule) pModule->GetString(kPlugInStringTitle, szRaw);
  szRaw[kPlugInTextChars - 1] = 0;
  size_t n = 0;
  for (; n < kTitleChars - 1 && szRaw[n]; ++n) szTitle[n] = szRaw[n];
  szTitle[n] = 0;
}

// GetObjectW fills a whole BITMAP only for a bitmap handle, so any other result rejects the
// object. Each side must be 1 to 256 pixels: 256 x 256 passes, 257 x 16 does not.
bool PictureUsable(HBITMAP hBitmap) {
  BITMAP bm{};
  if (!hBitmap || GetObjectW(hBitmap, sizeof bm, &bm) != static_cast<INT>(sizeof bm)) return false;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > 256 || bm.bmHeight > 256) return false;
  switch (bm.bmBitsPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

}  // namespace plugins

// ---- Loading -----------------------------------------------------------------------------

INT CControlSetPlugins::LoadPlugInModules(PlugInModuleEntry* pTable) {
  if (!GetUIManager()) return 0;
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !pd->GetModelHeader()) return 0;
  const bool bNoProlog = ModelHeader(pd->GetModelHeader()).Has(model_header::kPrologEpilogModules);
  std::string folder;
  if (LPCWSTR pszFolder = pd->GetDriverDirectory()) {
    for (const char16_t* p = pszFolder; *p; ++p) folder.push_back(static_cast<char>(*p));
  }
  CApiUIManager* pManager = GetSheetManager();
  HMODULE hResource = pd->GetResourceModule();
  WORD wLanguage = m_wLanguage;
  INT nCount = 0;
  // n counts records and nCount loaded modules, so a skipped record leaves no hole in the table:
  // if record 2 is skipped, record 3 goes into entry 1. The first number without a record ends the
  // search, so the numbering must have no gaps.
  for (DWORD n = 1; nCount < kMaxModules; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "%s%u", kModuleStemFeatureSet, static_cast<unsigned>(n));
    ModuleRecord record{};
    if (!pd->GetModuleRegistryEntry(szName, &record)) break;
    const std::string file = RecordText(record.szModuleFile, sizeof record.szModuleFile);
    const std::string featureClass = RecordText(record.szFeatureSetClass, sizeof record.szFeatureSetClass);
    if (bNoProlog && featureClass == "CPrologEpilog") continue;
    if (file.size() >= 4 && file.compare(0, 4, "VQCR") == 0) continue;
    if (!IsPlainModuleFileName(file.c_str())) {
      DebugPrint("CControlSetPlugins::LoadPlugInModules(): %s names no plain file, skipped\n", szName);
      continue;
    }
    if (!pd->GetModuleMgr()) return 0;
    HMODULE hLibrary = nullptr;
    ModuleLibraryLoader loader;
    PFN_GETCLASS pfnGetClass = LoadRecordedModuleLibrary(loader, folder, file, &hLibrary);
    if (!pfnGetClass) continue;
    CApiPlugInModule_110* pObject = CreatePlugInModule(pfnGetClass);  // releases a level above 124
    // No table entry owns the library yet, so it has to be freed here when no object comes out of
    // it.
    if (!pObject) {
      FreeLibrary(hLibrary);
      continue;
    }
    // Set takes the address of the value, even where the value is itself a pointer or a handle,
    // hence the local variables.
    CApiPrinterData* pData = pd;
    pObject->Set(kPlugInSetPrinterData, &pData);
    pObject->Set(kPlugInSetResourceModule, &hResource);
    pObject->Set(kPlugInSetLanguage, &wLanguage);
    if (pManager) {
      HWND hSheet = pManager->GetSheetWindow();
      pObject->Set(kPlugInSetSheetWindow, &hSheet);
    }
    PlugInModuleEntry& e = pTable[nCount++];
    e.pObject = pObject;
    e.hLibrary = hLibrary;
    e.pfnGetClass = pfnGetClass;
    e.bPlaced = false;
    // The name is asked for once and kept. Lookups compare this copy, and a button's window
    // property later points into it, so it must stay unchanged while the button exists.
    e.name = ModuleName(pObject);
  }
  return nCount;
}

// Visits all kMaxModules entries, so a smaller table must not be passed. Each object is released
// before its library is unloaded because its code lives there; resetting the entry makes a second
// call harmless.
void CControlSetPlugins::FreePlugInModules(PlugInModuleEntry* pTable) {
  for (INT i = 0; i < kMaxModules; ++i) {
    PlugInModuleEntry& e = pTable[i];
    if (e.pObject) ReleasePlugInModule(e.pObject);
    if (e.hLibrary) FreeLibrary(e.hLibrary);
    e = PlugInModuleEntry{};
  }
}

// Searches the page's own table only, not a temporary one such as GetPluginData loads.
PlugInModuleEntry* CControlSetPlugins::FindModule(const char* pszName) {
  for (INT i = 0; i < m_nModules; ++i)
    if (m_modules[i].pObject && m_modules[i].name == pszName) return &m_modules[i];
  return nullptr;
}

HWND CControlSetPlugins::FindButtonByName(const char* pszName) const {
  for (INT i = 0; i < m_nButtons; ++i)
    if (m_buttons[i].pModule && m_buttons[i].pModule->name == pszName) return m_buttons[i].hWnd;
  return nullptr;
}

// Only the first m_nButtons entries count, so a button that PlacePlugInButton is still setting up
// is not found yet.
PlugInButton* CControlSetPlugins::ButtonOf(HWND hWnd) {
  if (!hWnd) return nullptr;
  for (INT i = 0; i < m_nButtons; ++i)
    if (m_buttons[i].hWnd == hWnd) return &m_buttons[i];
  return nullptr;
}

// ---- Placing -------------------------------------------------------------------------------

// A right-to-left page places and draws its buttons from the right-hand edge
// itself, unless its template mirrors the page (WS_EX_LAYOUTRTL): the
// mirroring then puts the left-to-right geometry at the right-hand edge, and
// placing from the right as well would bring the buttons back to the left.
bool CControlSetPlugins::RtlGeometry() const {
  HWND hPage = GetPageWindow();
  return m_bRtlLayout && !(hPage && (GetWindowLongW(hPage, GWL_EXSTYLE) & WS_EX_LAYOUTRTL));
}

// PlacePlugInButton returns true on every path, so the result says that the module is loaded, not
// that a button was created.
bool CControlSetPlugins::PlaceNamedModule(const char* pszName, INT nButtonId) {
  PlugInModuleEntry* pModule = FindModule(pszName);
  return pModule && PlacePlugInButton(pModule, nButtonId);
}

// Every condition can only rule the button out. The test for PDL class 7 applies only when
// bActivation is set, so the same settings may pass without it and fail with it.
bool CControlSetPlugins::ColorTunerRule(bool bActivation) const {
  if (!m_pdMain || !m_pPrinterSetup) return false;
  const PDMAIN& m = *m_pdMain;
  const DWORD f = m_pPrinterSetup->sAdminFlags.dwFlags;
  if (m.Vqpm.dwPolicyFlags & Bit(1)) return false;
  if (!HeaderHas(model_header::kColorDevice)) return false;
  if (HeaderHas(model_header::kColourLockOption) && (m_pPrinterSetup->dwOptionFlags & Bit(10))) return false;
  if ((f & Bit(7)) && !m.bColorLockReleased) return false;
  return !bActivation || PdlClass() != 7;
}

// Takes every module without a button yet, so modules that need a fixed id have to be placed
// before. Except for the colour tuner the buttons get id 0, which OnModuleButtonKey treats as an
// ordinary module.
void CControlSetPlugins::PlaceRemainingModules(bool bActivation) {
  for (INT i = 0; i < m_nModules; ++i) {
    PlugInModuleEntry& e = m_modules[i];
    if (e.bPlaced || !e.pObject) continue;
    if (e.name == kColorTuner) {
      if (ColorTunerRule(bActivation)) PlacePlugInButton(&e, kColorTunerButton);
    } else {
      PlacePlugInButton(&e, 0);
    }
  }
}

// Sets up the next free entry of m_buttons and counts it only at the end, so when the window
// cannot be created the count stays and the entry is used again.
bool CControlSetPlugins::PlacePlugInButton(PlugInModuleEntry* pModule, INT nButtonId) {
  HWND hPage = GetPageWindow();
  if (!pModule || !pModule->pObject || !hPage) return true;
  // 2.
  if (pModule->name == kQuillcode &&
      (HeaderHas(model_header::kNoQuillcode) || (m_pPrinterData->GetUniversalDriverFlag() && !m_pPrinterData->GetUniversalOwnDevice())))
    return true;
  // 3.
  if (m_nButtons >= kMaxButtons) return true;
  // The reference is to the entry just past the counted ones; the limit check above keeps it
  // inside the array.
  PlugInButton& b = m_buttons[m_nButtons];
  if (nButtonId == kWatermarkTwin) m_bWatermarkTwinPlaced = true;
  // 4.
  INT w = 180;
  // The width depends on the primary language. On a high-dpi screen it grows by half and on a
  // medium one by 40 pixels, so the default 180 becomes 270 or 220 and the 190 of German (7)
  // becomes 285 or 230.
  switch (LOBYTE(m_wLanguage)) {
    case 5: case 7: case 17: case 25: case 29: w = 190; break;
    case 8: case 10: case 21: case 22: case 42: w = 205; break;
    case 30: w = 210; break;
    default: break;
  }
  if (m_pPrinterData->IsHighDpiScreen()) {
    m_bHighDpi = true;
    w += w / 2;
  } else if (m_pPrinterData->IsMediumDpiScreen()) {
    m_bMediumDpi = true;
    w += 40;
  }
  // 5.
  RECT rcLabel{}, rcPage{};
  GetDlgItemClientRect(kButtonsLabel, &rcLabel);
  GetClientRect(hPage, &rcPage);
  const INT h = rcLabel.bottom - rcLabel.top;
  const INT W = rcPage.right - rcPage.left;
  const bool bRtl = RtlGeometry();
  const INT xLeft = bRtl ? W - 11 : 11;
  const INT xRight = bRtl ? W / 2 - 11 : W / 2 + 11;
  INT x = 0, y = 0;
  // Buttons fill two columns row by row. With a label 13 high, buttons 0 and 1 lie at y = 39 and
  // buttons 2 and 3 at 51 + 39 = 90.
  if (!m_bWatermarkTwinPlaced) {
    x = m_bLeftColumnNext ? xLeft : xRight;
    m_bLeftColumnNext = !m_bLeftColumnNext;
    y = (m_nButtons / 2) * kRowPitch + 3 * h;
  } else {
    // From the twin on, the flag is flipped before use and the count is taken as one less. If the
    // button before it went left as button 0, the twin as button 1 also gets the left column and
    // row 0 and covers it. Button 2 then goes right in row 0 and button 3 left in row 1, as if
    // there were no twin.
    m_bLeftColumnNext = !m_bLeftColumnNext;
    x = m_bLeftColumnNext ? xLeft : xRight;
    y = ((m_nButtons - 1) / 2) * kRowPitch + 3 * h;
  }
  // In this geometry xLeft and xRight are measured for the right-hand end of a column. With a page
  // 500 wide and w = 180 they are 489 and 239, which become 279 and 29.
  if (bRtl) x = x - w - 30;
  // 6.
  b.hWnd = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_BITMAP, x, y, w,
                           kButtonHeight, hPage, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nButtonId)),
                           GetResourceInstance(), nullptr);
  if (!b.hWnd) return true;
  // 7. The picture, checked before use.
  HBITMAP hPicture = nullptr;
  if (nButtonId == kWatermarkTwin) {
    hPicture = zv::ui::LoadPngAsBitmap(m_pPrinterData->GetResourceModule(), kTwinPictureId);
  } else {
    // The module's interface level decides which call delivers the picture: levels 1 to
    // kPlugInSdkBitmapMax are asked through GetBitmap, others through GetPicture.
    const DWORD dwLevel = pModule->pObject->GetSDKVersion();
    hPicture = (dwLevel >= 1 && dwLevel <= kPlugInSdkBitmapMax) ? pModule->pObject->GetBitmap()
                                                                : pModule->pObject->GetPicture();
  }
  if (PictureUsable(hPicture)) {
    b.picture.CreateFromBitmap(hPicture);
    b.picture.CreateGrayFromBitmap(hPicture);
    b.bHasPicture = true;
  }
  // The bitmap belongs to this method once received, so it is deleted whether or not it was
  // usable. Drawing later relies on the normal and grey pictures made above.
  if (hPicture) DeleteObject(hPicture);
  // 8.
  b.pModule = pModule;
  // The property stores the pointer, not a copy of the text, so the module entry has to stay in
  // place as long as the button.
  SetPropW(b.hWnd, kButtonNameProperty, const_cast<char*>(pModule->name.c_str()));
  // The page pointer is stored before the procedure is swapped, because ButtonProc reads it on
  // every message.
  SetWindowLongPtrW(b.hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  b.pfnPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(b.hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CControlSetPlugins::ButtonProc)));
  // 9.
  CApiPrinterData* pData = m_pPrinterData;
  pModule->pObject->Set(kPlugInSetPrinterData, &pData);
  ModuleTitle(pModule->pObject, b.szTitle);
  // 10.
  pModule->bPlaced = true;
  // The twin starts out grey, since it stands in for the watermark button when that one is not
  // available.
  b.bEnabledLook = nButtonId != kWatermarkTwin;
  ++m_nButtons;
  return true;
}

// ---- Drawing -------------------------------------------------------------------------------

bool CControlSetPlugins::TitleBlack(const PlugInButton& button) const {
  if (!m_bEditable) return false;
  if (button.bEnabledLook) return true;
  if (!m_pdMain || !m_pPrinterSetup) return false;
  const PDMAIN& m = *m_pdMain;
  const DWORD f = m_pPrinterSetup->sAdminFlags.dwFlags;
  const WORD mode = m.Color.wColorMode & 7u;
  const bool bMonoForced = (f & Bit(7)) && (m.Vqpm.dwPolicyFlags & Bit(1));
  if (!(bMonoForced || mode != 2)) return false;
  if (mode != 2 && (m.Color.dwColorCorrection & 1u) && m.wColorTableId == 14) return false;
  if (f & (Bit(18) | Bit(23))) return false;
  return !(m.bColorLockReleased && mode == 2);
}

// Draws over what the button's own procedure has just painted, so it takes the device context with
// GetDC rather than BeginPaint. The picture follows bEnabledLook, while the title colour follows
// TitleBlack, and the two may differ.
void CControlSetPlugins::PaintButton(PlugInButton& b) {
  HDC hdc = GetDC(b.hWnd);
  if (!hdc) return;
  RECT rc{};
  GetClientRect(b.hWnd, &rc);
  INT dx = 5;
  const bool bRtl = RtlGeometry();
  // From right to left the picture stands at the right and the title ends before it: at normal
  // density the text stops at 130 and the picture starts at 145.
  if (bRtl) dx = m_bHighDpi ? 235 : (m_bMediumDpi ? 185 : 145);
  if (b.bHasPicture) {
    const POINT pt{rc.left + dx, rc.top + 4};
    if (b.bEnabledLook)
      b.picture.Draw(hdc, pt);
    else
      b.picture.DrawGray(hdc, pt);
  }
  SetTextColor(hdc, TitleBlack(b) ? RGB(0, 0, 0) : RGB(130, 125, 106));
  SetBkMode(hdc, TRANSPARENT);
  HFONT hFont = CreateTabFont(b.hWnd);  // the tab's own font, which its controls use too: not deleted here
  HGDIOBJ hOld = hFont ? SelectObject(hdc, hFont) : nullptr;
  std::u16string text(b.szTitle);
  text += u"...";
  if (text.size() > 119) text.resize(119);
  RECT rcText{42, 10, rc.right - 4, rc.bottom - 4};
  UINT format = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS;
  if (bRtl) {
    rcText = RECT{4, 10, m_bHighDpi ? 220 : (m_bMediumDpi ? 170 : 130), rc.bottom - 4};
    format = DT_RIGHT | DT_RTLREADING | DT_SINGLELINE | DT_END_ELLIPSIS;
  }
  DrawTextW(hdc, text.c_str(), static_cast<INT>(text.size()), &rcText, format);
  // The old font goes back before the context is released, so that the tab's font does not stay
  // selected in it.
  if (hOld) SelectObject(hdc, hOld);
  ReleaseDC(b.hWnd, hdc);
}

// Keys are handled first, then the previous procedure runs, and picture and title are drawn last,
// or the standard painting would cover them.
LRESULT CControlSetPlugins::ButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CControlSetPlugins*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  PlugInButton* b = self ? self->ButtonOf(hWnd) : nullptr;
  if (!b || !b->pfnPrevious) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  // Kept in a local variable because the button entry may be gone once a plug-in has run, and the
  // message still has to be forwarded.
  WNDPROC pfnPrevious = b->pfnPrevious;
  self->OnModuleButtonKey(hWnd, uMsg, wParam);
  b = self->ButtonOf(hWnd);  // a plug-in that ran may have changed the page
  if (!b) return CallWindowProcW(pfnPrevious, hWnd, uMsg, wParam, lParam);
  const LRESULT r = CallWindowProcW(b->pfnPrevious, hWnd, uMsg, wParam, lParam);
  // The standard button also redraws itself on BM_SETSTATE without a WM_PAINT, so the picture and
  // title have to be renewed then too.
  if (uMsg == WM_PAINT || uMsg == BM_SETSTATE) self->PaintButton(*b);
  return r;
}

// ---- Availability ---------------------------------------------------------------------------

bool CControlSetPlugins::SecurityPackageOn() {
  PrivateBlockHeader* p = m_pPrinterData ? m_pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0) : nullptr;
  DWORD dw = 0;
  if (p && p->dwSize >= 24) std::memcpy(&dw, reinterpret_cast<BYTE*>(p) + 20, 4);
  return dw != 0;
}

// Works out all five states from the current settings and then hands them to the buttons by name;
// a module without a button is simply passed over. K is the PDL class and M the colour mode in the
// low three bits.
void CControlSetPlugins::UpdatePlugInButtons() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  const PDMAIN& m = *m_pdMain;
  const DWORD F = m_pPrinterSetup->sAdminFlags.dwFlags;
  const BYTE K = PdlClass();
  const WORD M = m.Color.wColorMode & 7u;
  const bool bMonoForced = (F & Bit(7)) && (m.Vqpm.dwPolicyFlags & Bit(1));
  bool bTuner = (bMonoForced || M != 2) && M != 5 && K != 7 &&
                !(HeaderHas(model_header::kColorTunerOverprint) && m.wOverPrint != 0 && K == 3 &&
                  (m_pPrinterSetup->wTpdlOptions & Bit(2)) && !(m_pPrinterSetup->dwRasterFlags & 1u)) &&
                !(M != 2 && (m.Color.dwColorCorrection & 1u) && m.wColorTableId == 14) && !(F & Bit(18)) &&
                !(m.bColorLockReleased && M == 2);
  PrivateBlockHeader* pWm = m_pPrinterData->FindPrivateBlock(kBlockIdWatermark, 0);
  DWORD dwWm = 0;
  if (pWm && pWm->dwSize >= 24) std::memcpy(&dwWm, reinterpret_cast<BYTE*>(pWm) + 20, 4);
  // With K = 13 only mode 5 prevents the security modules. With K = 0 they also need bit 23 clear
  // or the watermark block's DWORD at zero; other classes rule them out. A missing watermark block
  // counts as zero.
  const bool bSecurity = M != 5 && (K == 13 || (K == 0 && (!(F & Bit(23)) || dwWm == 0)));
  bool bQuill = K != 13 && K != 7;
  bool bWatermark = !(F & Bit(18)) || !SecurityPackageOn();
  bool bSecWm = bSecurity, bSecPkg = bSecurity;
  // A page that cannot be edited overrides every result above.
  if (!m_bEditable) bTuner = bQuill = bWatermark = bSecWm = bSecPkg = false;
  if ((K == 3 && (m_pPrinterSetup->wTpdlOptions & Bit(2))) || m.wColorTableId == 15) bTuner = false;
  SetPlugInButtonState(kColorTuner, bTuner);
  SetPlugInButtonState(kSecurityWmark, bSecWm);
  SetPlugInButtonState(kSecurityPkg, bSecPkg);
  SetPlugInButtonState(kQuillcode, bQuill);
  SetPlugInButtonState(kWatermark, bWatermark);
}

// Sets the first button with this name and stops. An unavailable module stays visible, but
// disabled and drawn in grey.
void CControlSetPlugins::SetPlugInButtonState(const char* pszName, bool bEnabled) {
  for (INT i = 0; i < m_nButtons; ++i) {
    PlugInButton& b = m_buttons[i];
    if (!b.pModule || b.pModule->name != pszName || !b.hWnd) continue;
    b.bEnabledLook = bEnabled;
    ShowWindow(b.hWnd, SW_SHOW);
    EnableWindow(b.hWnd, bEnabled ? TRUE : FALSE);
    InvalidateRect(b.hWnd, nullptr, TRUE);
    UpdateWindow(b.hWnd);
    return;
  }
}

void CControlSetPlugins::ApplyWatermarkTwinChoice() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pPrinterSetup) return;
  // This is the exact opposite of the watermark availability in UpdatePlugInButtons, so the two
  // conditions have to be changed together.
  const bool bTwin = ((m_pPrinterSetup->sAdminFlags.dwFlags & Bit(18)) && SecurityPackageOn()) || !m_bEditable;
  HWND hMain = GetDlgItem(hPage, kWatermarkButton);
  HWND hTwin = GetDlgItem(hPage, kWatermarkTwin);
  if (!hMain || !hTwin) return;
  if (bTwin) {
    // Exactly one of the two overlapping buttons is visible afterwards. The twin is disabled in
    // both cases, as it only shows the unavailable state and never runs anything.
    EnableWindow(hTwin, FALSE);
    ShowWindow(hTwin, SW_SHOW);
    EnableWindow(hMain, FALSE);
    ShowWindow(hMain, SW_HIDE);
  } else {
    EnableWindow(hMain, TRUE);
    ShowWindow(hMain, SW_SHOW);
    EnableWindow(hTwin, FALSE);
    ShowWindow(hTwin, SW_HIDE);
  }
}

// ---- Running a module --------------------------------------------------------------------------

bool CControlSetPlugins::RunPlugIn(HWND hButton) {
  PlugInButton* b = ButtonOf(hButton);
  if (!b || !b->pModule || !b->pModule->pfnGetClass || !m_pPrinterData) return false;
  PlugInModuleEntry& e = *b->pModule;
  CApiUIManager* pManager = GetSheetManager();
  const DWORD dwZero = 0;
  auto* pCollection = static_cast<CApiCtrlSetCollection*>(e.pfnGetClass("CApiCtrlSetCollection", kModuleInterfaceVersion));
  if (pCollection) {
    m_bLastRunHostedPage = true;
    pCollection->SetUIManager(pManager);
    pCollection->SetPrinterData(m_pPrinterData);
    if (CApiControlSet* pSet = pCollection->GetControlSet(0, 2)) {
      PlugInDialogRecord record;
      // Init comes before the assignments because it resets codePage, controlSet and module. The
      // record may live on the stack since DoModal returns only after the dialog has closed.
      CPlugInHostDlg::Init(&record);
      record.codePage = static_cast<INT>(GetCodePage());
      record.printerData = m_pPrinterData;
      record.controlSet = pSet;
      record.module = e.pObject;
      pSet->SetState(pManager ? pManager->GetPageMode() : 0);
      // The page takes the resource module's instance as a 4-byte value; an
      // instance that does not fit in it is not handed over cut (the page
      // then takes the printer data's resource module itself).
      const auto uiResource = reinterpret_cast<uintptr_t>(m_pPrinterData->GetResourceModule());
      // A handle of 0x10000000 fits and is passed; 0x180000000 would lose its upper part in 32
      // bits and is left out.
      if (uiResource <= 0xFFFFFFFFu) {
        const auto uResource = static_cast<std::uint32_t>(uiResource);
        pSet->SetPluginData(0, &uResource, 4);
      }
      // The value is set to 0 before the module runs, because a 1 left by an earlier run would be
      // taken for a change by the check at the end.
      if (!m_pPrinterData->SetUserReg(kPluginChangedValue, &dwZero, REG_DWORD, sizeof dwZero))
        DebugPrint("CControlSetPlugins::RunPlugIn(): %s not reset\n", kPluginChangedValue);
      CPlugInHostDlg::DoModal(&record, GetResourceInstance(), GetPageWindow());
      // The page window is asked for again, since it may have gone while the dialog was open.
      if (HWND hPage = GetPageWindow()) {
        InvalidateRect(hPage, nullptr, TRUE);
        UpdateWindow(hPage);
      }
    }
    // The collection is this method's to delete. It goes only after the dialog has closed, because
    // the page shown there came from it.
    delete pCollection;
  } else {
    m_bLastRunHostedPage = false;
    CPlugInUtil util(m_pPrinterData);
    PlugInSettingsBlock block{};
    block.hParent = GetPageWindow();
    block.pszPrinterName = m_pPrinterData->GetFullPrinterName();
    block.pDevMode = m_pPrinterData->GetDevModeW();
    // The settings count as writable with write permission or when the page has its
    // restore-defaults button.
    block.bWritable = (m_pPrinterData->HasWritePermission() || m_bDefaultButton) ? 1 : 0;
    // util and block are local, so the module may use these pointers only until ShowSettings
    // returns.
    block.pUtil = &util;
    block.nRestoreDefaults = m_bDefaultButton ? 1 : 0;
    const bool bTuner = e.name == kColorTuner;
    if (bTuner) m_bColorTunerOpen = true;
    if (!m_pPrinterData->SetUserReg(kPluginChangedValue, &dwZero, REG_DWORD, sizeof dwZero))
      DebugPrint("CControlSetPlugins::RunPlugIn(): %s not reset\n", kPluginChangedValue);
    CApiPrinterData* pData = m_pPrinterData;
    e.pObject->Set(kPlugInSetPrinterData, &pData);
    e.pObject->ShowSettings(&block, 0, 0);
    // Cleared for every module; it was set only if the colour tuner ran, and the updates below
    // already run with it off.
    m_bColorTunerOpen = false;
    if (bTuner) {
      UpdateBasicDefaultFlag();
      if (m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & Bit(18)))
        ApplyImagingDefaults();
      else
        UpdateImagingDefaultFlag();
      ReloadColorListEntry();
    }
    m_pPrinterData->DevModeChanged();
  }
  // Runs before PanelRefresh, which passes m_pDevMode and m_pdMain on to the panel.
  FetchRecords(m_pPrinterData);
  DWORD dwChanged = 0, cb = sizeof dwChanged;
  // Only a successful read of exactly 1 counts as a change; a missing value or any other number
  // does not.
  const bool bChanged = m_pPrinterData->GetUserReg(kPluginChangedValue, &dwChanged, &cb) && dwChanged == 1;
  PanelRefresh(bChanged);
  return true;
}

// After a module ran: the panel shows the settings again; its profile row
// follows only when the module applied a change.
void CControlSetPlugins::PanelRefresh(bool bPluginChanged) {
  CPanelDlg* pPanel = GetPanel(false);
  // Without a created panel there is nothing to show, and the profile row is not refreshed either.
  if (!pPanel || !pPanel->IsCreated()) return;
  pPanel->UpdateImagePreview();
  UpdatePanel(m_pDevMode, m_pdMain);
  if (bPluginChanged) RefreshProfileRow();
  pPanel->RepaintPictureTab();
}

// ---- Private-data queries ----------------------------------------------------------------------

INT CControlSetPlugins::GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) {
  const char* pszOwner = dwId == kBlockIdSecurityWatermark ? kSecurityWmark
                         : dwId == kBlockIdSecurityPackage ? kSecurityPkg
                                                           : nullptr;
  if (!pszOwner) return -1;
  PlugInModuleEntry* pTable = m_modules;
  PlugInModuleEntry* pTemp = nullptr;
  INT nCount = m_nModules;
  // The query may come while the page holds no modules. They are then loaded into a temporary
  // table, which leaves the page's own table untouched and is given back before returning.
  if (nCount == 0) {
    pTemp = new (std::nothrow) PlugInModuleEntry[kMaxModules];
    if (!pTemp) return -1;
    pTable = pTemp;
    nCount = LoadPlugInModules(pTemp);
  }
  INT nResult = -1;
  for (INT i = 0; i < nCount; ++i) {
    if (!pTable[i].pObject || pTable[i].name != pszOwner || !pTable[i].pfnGetClass) continue;
    auto* pCollection =
        static_cast<CApiCtrlSetCollection*>(pTable[i].pfnGetClass("CApiCtrlSetCollection", kModuleInterfaceVersion));
    if (pCollection) {
      // The printer data must be set before the control set is asked for; the page's own pointer
      // is preferred, as in LoadPlugInModules.
      pCollection->SetPrinterData(m_pPrinterData ? m_pPrinterData : GetPrinterData());
      if (CApiControlSet* pSet = pCollection->GetControlSet(0, 2)) nResult = pSet->GetPluginData(dwId, pBuffer, cbBuffer);
      delete pCollection;
    }
    // The first usable module with the owner's name decides, even if it gave no collection; a
    // second one of the same name is not asked.
    break;
  }
  if (pTemp) {
    // This unloads the libraries, so it has to come after the collection, whose code lies in one
    // of them, has been deleted.
    FreePlugInModules(pTemp);
    delete[] pTemp;
  }
  return nResult;
}
