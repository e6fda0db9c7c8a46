// CAPIMainControlSet: the control-set answers, the page window, texts, help,
// tooltips, item layout and model tests shared by the library's tabs.
#include "uifeat/tab_base.h"

#include <cstring>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/resource_module_api.h"
#include "framework/ui_manager_api.h"
#include "framework/ui/dialog_fonts.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/kept_pictures.h"
#include "framework/ui/picture_draw_log.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl_tooltip.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/resources.h"
#include "platform/ximage.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_host.h"

namespace {

// The longest control text the tabs set.
constexpr INT kMaxControlText = 400;
// The gap AttachControl and FitLabelAndAttach leave between two controls.
constexpr INT kAttachGap = 5;
// Room FitLabelAndAttach leaves beside a label's text (a check box's box).
constexpr INT kLabelMargin = 20;

template <typename F>
F ResourceExport(HINSTANCE hModule, const char* pszName) {
  if (!hModule) return nullptr;
  return reinterpret_cast<F>(GetProcAddress(hModule, pszName));
}

size_t Length(LPCWSTR p) {
  size_t n = 0;
  if (p)
    while (p[n]) ++n;
  return n;
}

RECT ClientRectOf(HWND hControl, HWND hParent) {
  RECT r{};
  GetWindowRect(hControl, &r);
  MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The largest picture side the tabs draw; a resource claiming more is
// refused before any scaling.
constexpr DWORD kMaxPictureSide = 4096;

// The kept picture nPictureId of hModule when it is one the tabs draw.
const CxImage* LoadPicture(zv::ui::KeptPictures& pictures, HINSTANCE hModule, UINT nPictureId) {
  const CxImage* pImage = pictures.Png(hModule, nPictureId);
  if (!pImage || pImage->GetWidth() == 0 || pImage->GetHeight() == 0 || pImage->GetWidth() > kMaxPictureSide ||
      pImage->GetHeight() > kMaxPictureSide)
    return nullptr;
  return pImage;
}

// The screen's enlargement of pictures, in quarters: 6 (x1.5) at 144 dpi and
// above, 5 (x1.25) at 120, else 4.
LONG PictureQuarters(HDC hdc) {
  const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : zv::screen::Dpi();
  return dpi >= 144 ? 6 : dpi >= 120 ? 5 : 4;
}

constexpr char16_t kHolderClass[] = u"ZvTabPageHolder";

HWND MakeHolderWindow() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kHolderClass;
    // Another module built on the tab base (or an earlier load of this one)
    // may have registered the class: its procedure is the platform's, so
    // that class serves as well.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(WS_EX_TOOLWINDOW, kHolderClass, u"", WS_POPUP, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                         nullptr, nullptr);
}

}  // namespace

CAPIMainControlSet::CAPIMainControlSet(DWORD dwTabId, DWORD dwPrivateDataId, DWORD dwHelpContext, UINT nTemplateId)
    : m_dwTabId(dwTabId),
      m_dwPrivateDataId(dwPrivateDataId),
      m_dwHelpContext(dwHelpContext),
      m_nTemplateId(nTemplateId) {}

CAPIMainControlSet::~CAPIMainControlSet() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  ForgetWindow();
  if (m_hHolder && IsWindow(m_hHolder)) DestroyWindow(m_hHolder);
  if (m_hTabFont) DeleteObject(m_hTabFont);
  delete[] reinterpret_cast<BYTE*>(m_pDefaultDevMode);
}

// ---- Control-set answers ------------------------------------------------------

void CAPIMainControlSet::GetSize(SIZE* pSize) {
  if (!pSize) return;
  *pSize = SIZE{0, 0};
  // A child page needs a parent window: until the sheet shows it, a hidden
  // top-level window of the tab's own holds it.
  if (!m_hWnd) {
    if (!m_hHolder) m_hHolder = MakeHolderWindow();
    if (!m_hHolder || !CreatePage(m_hHolder)) return;
  }
  RECT r{};
  GetWindowRect(m_hWnd, &r);
  *pSize = SIZE{r.right - r.left, r.bottom - r.top};
}

void CAPIMainControlSet::GetDefaultExtent(SIZE* pExtent) {
  if (pExtent) *pExtent = m_extent;
}

void CAPIMainControlSet::SetPosition(INT x, INT y) { m_position = POINT{x, y}; }

void CAPIMainControlSet::SetPageIndex(INT nPageIndex, INT nSubIndex) {
  m_nPageIndex = nPageIndex;
  m_nSubIndex = nSubIndex;
}

ULONG_PTR CAPIMainControlSet::GetPageData(BYTE* pbIsHandle) {
  if (pbIsHandle) *pbIsHandle = 0;
  return 0;
}

bool CAPIMainControlSet::Show(HWND hParent) {
  if (!hParent) {
    if (!m_hWnd) return false;
    ShowWindow(m_hWnd, SW_HIDE);
    return true;
  }
  if (!m_hWnd) {
    if (!CreatePage(hParent)) return false;
  } else if (GetParent(m_hWnd) != hParent) {
    SetParent(m_hWnd, hParent);
  }
  SetWindowPos(m_hWnd, nullptr, m_position.x, m_position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(m_hWnd, SW_SHOW);
  return true;
}

void CAPIMainControlSet::ShowPageAtPosition() {
  HWND hWnd = GetPageWindow();
  RECT r{};
  GetWindowRect(hWnd, &r);
  MoveWindow(hWnd, m_position.x, m_position.y, r.right - r.left, r.bottom - r.top, FALSE);
  ShowWindow(hWnd, SW_SHOW);
}

namespace {
constexpr const char* kSheetTabProperty = "Tab_Hwnd";
}  // namespace

void CAPIMainControlSet::NameTabOnSheet(HWND hSheet) { SetPropA(hSheet, kSheetTabProperty, this); }

CAPIMainControlSet* CAPIMainControlSet::TabNamedBySheet(HWND hSheet) {
  return static_cast<CAPIMainControlSet*>(GetPropA(hSheet, kSheetTabProperty));
}

void CAPIMainControlSet::ForgetTabOnSheet(HWND hSheet) {
  if (hSheet && IsWindow(hSheet) && TabNamedBySheet(hSheet) == this) RemovePropA(hSheet, kSheetTabProperty);
}

void CAPIMainControlSet::HookSheetProcedure(HWND hSheet, WNDPROC pfnOurs, WNDPROC* ppfnSaved) {
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hSheet, GWLP_WNDPROC)) != pfnOurs)
    *ppfnSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnOurs)));
}

void CAPIMainControlSet::UnhookSheetProcedure(HWND hSheet, WNDPROC pfnOurs, WNDPROC* ppfnSaved) {
  if (hSheet && IsWindow(hSheet) && *ppfnSaved &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hSheet, GWLP_WNDPROC)) == pfnOurs)
    SetWindowLongPtrW(hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*ppfnSaved));
  *ppfnSaved = nullptr;
}

WNDPROC CAPIMainControlSet::SheetFallbackProcedure(HWND hSheet, WNDPROC pfnOurs) {
  const auto narrow = hSheet ? reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hSheet, GWLP_WNDPROC)) : nullptr;
  const auto wide = hSheet ? reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hSheet, GWLP_WNDPROC)) : nullptr;
  if (!narrow || narrow == pfnOurs || wide == pfnOurs) return DefWindowProcW;
  return narrow;
}

bool CAPIMainControlSet::Activate(UINT) {
  CApiPrinterData* pd = GetPrinterData();
  return UpdatePanel(pd ? pd->GetDevModeW() : nullptr, m_pdMain);
}

void CAPIMainControlSet::SetUIManager(CApiCtrlSetCollection* pHost) {
  if (pHost == m_pControlSets) return;
  m_pControlSets = pHost;
  m_pCommonData.reset();
  m_pdMain = nullptr;
  if (CApiPrinterData* pd = GetPrinterData()) DevModeChanged(pd);
}

void CAPIMainControlSet::DevModeChanged(CApiPrinterData* pPrinterData) {
  CApiPrinterData* pd = pPrinterData ? pPrinterData : GetPrinterData();
  m_pdMain = nullptr;
  if (!pd) return;
  PrivateBlockHeader* pBlock = pd->FindPrivateBlock(kPdMainId, kPdMainSubId);
  if (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) m_pdMain = reinterpret_cast<PDMAIN*>(pBlock);
}

INT CAPIMainControlSet::GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) {
  // The plug-in block whose header every tab hands out.
  if (dwId != kBlockIdTabPrint) return -1;
  CApiPrinterData* pd = GetPrinterData();
  PrivateBlockHeader* pBlock = pd ? pd->FindPrivateBlock(kBlockIdTabPrint, 0) : nullptr;
  if (!pBlock) return 0;
  const INT cbHeader = static_cast<INT>(sizeof(PrivateBlockHeader));
  if (!pBuffer || cbBuffer <= 0) return cbHeader;
  const INT cbCopy = cbBuffer < cbHeader ? cbBuffer : cbHeader;
  std::memcpy(pBuffer, pBlock, static_cast<size_t>(cbCopy));
  return cbCopy;
}

INT CAPIMainControlSet::SetPluginData(DWORD, const void*, INT) { return -1; }

void CAPIMainControlSet::Lock() {
  if (!m_hWnd || m_bLocked) return;
  m_bLocked = true;
  m_locked.clear();
  for (HWND h = GetWindow(m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowEnabled(h)) continue;
    m_locked.push_back(h);
    EnableWindow(h, FALSE);
  }
}

void CAPIMainControlSet::Unlock() {
  if (!m_bLocked) return;
  m_bLocked = false;
  for (HWND h : m_locked)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  m_locked.clear();
}

// ---- Life cycle -----------------------------------------------------------

CApiPrinterData* CAPIMainControlSet::GetPrinterData() {
  return m_pControlSets ? m_pControlSets->GetPrinterData() : nullptr;
}

CApiUIManager* CAPIMainControlSet::GetSheetManager() {
  return m_pControlSets ? m_pControlSets->GetUIManager() : nullptr;
}

bool CAPIMainControlSet::InitResourceInstance() {
  CApiPrinterData* pd = GetPrinterData();
  m_hResModule = pd ? pd->GetResourceModule() : nullptr;
  if (pd && !m_hResModule) {
    // The printer data loads its resource module with the first string: a
    // tab measured before any title was read would find none.
    WCHAR probe[2];
    pd->GetString(1, probe, 2, nullptr, 0);
    m_hResModule = pd->GetResourceModule();
  }
  return m_hResModule != nullptr;
}

CPrinterCommonData* CAPIMainControlSet::GetPrinterCommonData() {
  if (m_pCommonData) return m_pCommonData.get();
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return nullptr;
  m_pCommonData = std::make_unique<CPrinterCommonData>(pd);
  return m_pCommonData.get();
}

bool CAPIMainControlSet::LoadDefaultSettings() {
  CApiPrinterData* pd = GetPrinterData();
  const DEVMODEW* pDefault = pd ? pd->GetDefaultSettingFromRegW() : nullptr;
  if (!pDefault) return false;
  const size_t cb = static_cast<size_t>(pDefault->dmSize) + pDefault->dmDriverExtra;
  BYTE* pCopy = new BYTE[cb];
  std::memcpy(pCopy, pDefault, cb);
  delete[] reinterpret_cast<BYTE*>(m_pDefaultDevMode);
  m_pDefaultDevMode = reinterpret_cast<DEVMODEW*>(pCopy);
  return true;
}

HWND CAPIMainControlSet::CreatePage(HWND hParent) {
  if (m_hWnd) return m_hWnd;
  if (!m_hResModule) InitResourceInstance();
  if (!m_hResModule) return nullptr;
  return CreateDialogParamW(m_hResModule, MAKEINTRESOURCEW(GetTemplateId()), hParent, PageProc,
                            reinterpret_cast<LPARAM>(this));
}

INT_PTR CAPIMainControlSet::PageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (uMsg == WM_INITDIALOG) {
    self = reinterpret_cast<CAPIMainControlSet*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    if (!self) return TRUE;
    self->m_hWnd = hWnd;
    self->OnInitPage(hWnd);
    return self->OnPageMessage(hWnd, uMsg, wParam, lParam);
  }
  if (!self) return FALSE;
  const INT_PTR result = self->OnPageMessage(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_DESTROY) {
    self->OnDestroyPage(hWnd);
    self->DestroyPanel();
    self->ForgetWindow();
    SetWindowLongPtrW(hWnd, DWLP_USER, 0);
  }
  return result;
}

CAPIMainControlSet* CAPIMainControlSet::FromPageWindow(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (GetWindowLongPtrW(hWnd, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(&PageProc))
    return reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  for (HWND h = GetWindow(hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (CAPIMainControlSet* p = FromPageWindow(h)) return p;
  }
  return nullptr;
}

INT_PTR CAPIMainControlSet::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_HELP:
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam), 0);
      return TRUE;
    case WM_CONTEXTMENU:
      OnContextHelp(reinterpret_cast<HWND>(wParam), m_dwHelpContext);
      return TRUE;
    default:
      (void)hWnd;
      return FALSE;
  }
}

// ---- Preview panel --------------------------------------------------------------

CPanelDlg* CAPIMainControlSet::GetPanel(bool bCreate) {
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (!hSheet) return nullptr;
  if (auto* pPanel = static_cast<CPanelDlg*>(GetPropA(hSheet, CPanelDlg::kPanelProperty))) return pPanel;
  if (!bCreate || !m_pControlSets) return nullptr;
  if (!m_hResModule) InitResourceInstance();
  CApiPrinterData* pd = GetPrinterData();
  const bool bLow = zv::uifeat::IsLowScreen();
  const bool bSmall = IsGenericModel() || bLow || zv::uifeat::IsLowerPanelHidden(pd);
  HWND hHost = zv::uifeat::CreatePanelHost(hSheet, m_hResModule, zv::uifeat::PanelHostTemplate(GetUILanguage(), bSmall),
                                           zv::uifeat::PanelHostGap(bLow, pd && pd->IsHighDpiScreen()));
  if (!hHost) return nullptr;
  auto* pPanel = new CPanelDlg(hHost, m_pdMain, m_pControlSets);
  pPanel->Create(hHost, m_pdMain, m_pControlSets);
  if (!SetPropA(hSheet, CPanelDlg::kPanelProperty, pPanel)) {
    pPanel->OnDestroy(nullptr, 0, 0);
    delete pPanel;
    return nullptr;
  }
  return pPanel;
}

void CAPIMainControlSet::DestroyPanel() {
  CApiUIManager* pManager = m_pControlSets ? GetSheetManager() : nullptr;
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  auto* pPanel = hSheet ? static_cast<CPanelDlg*>(GetPropA(hSheet, CPanelDlg::kPanelProperty)) : nullptr;
  if (!pPanel) return;
  pPanel->OnDestroy(nullptr, 0, 0);
  RemovePropA(hSheet, CPanelDlg::kPanelProperty);
  delete pPanel;
}

bool CAPIMainControlSet::UpdatePanel(DEVMODEW*, PDMAIN* pMain) {
  CPanelDlg* pPanel = GetPanel(false);
  if (!pPanel || !pPanel->IsCreated()) return true;
  pPanel->RebuildSettingsList();
  pPanel->UpdatePreviewToggle(pMain);
  pPanel->UpdateDocumentView();
  return true;
}

void CAPIMainControlSet::ForgetWindow() {
  if (m_hToolTip && IsWindow(m_hToolTip)) DestroyWindow(m_hToolTip);
  m_hToolTip = nullptr;
  m_hWnd = nullptr;
  m_locked.clear();
  m_bLocked = false;
}

// ---- Language ---------------------------------------------------------------

WORD CAPIMainControlSet::GetUILanguage() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return 9;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return LOWORD(pSetup->dwUserLangID);
  return pd->GetLanguageId();
}

bool CAPIMainControlSet::IsRTLLanguage() { return zv::ui::IsRTLLanguage(GetUILanguage()); }

bool CAPIMainControlSet::IsVistaLayoutLanguage() { return zv::ui::IsVistaLayoutLanguage(GetUILanguage()); }

UINT CAPIMainControlSet::GetCodePage() {
  CApiPrinterData* pd = GetPrinterData();
  return pd ? pd->GetCodePage() : 0;
}

zv::ui::DialogFontChoice CAPIMainControlSet::ChooseTabFont() {
  CApiPrinterData* pd = GetPrinterData();
  const WORD wPrinterLanguage = pd ? pd->GetLanguageId() : 9;
  return zv::ui::ChooseDialogFont(GetUILanguage(), wPrinterLanguage, zv::ui::IsWinVistaOrLater());
}

HFONT CAPIMainControlSet::CreateTabFont(HWND hWnd) {
  if (m_hTabFont) return m_hTabFont;
  const zv::ui::DialogFontChoice choice = ChooseTabFont();
  HDC hdc = GetDC(hWnd);
  m_hTabFont = zv::ui::CreateDialogFontForDC(choice, hdc);
  if (hdc) ReleaseDC(hWnd, hdc);
  return m_hTabFont;
}

// ---- Texts ------------------------------------------------------------------

void CAPIMainControlSet::LoadTabString(UINT nStringId, LPWSTR pszBuffer, INT cchBuffer) {
  if (!pszBuffer || cchBuffer <= 0) return;
  pszBuffer[0] = u'\0';
  CApiPrinterData* pd = GetPrinterData();
  if (nStringId == 0 || !pd) return;
  if (pd->GetString(nStringId, pszBuffer, static_cast<UINT>(cchBuffer), nullptr, 0) < 0) pszBuffer[0] = u'\0';
  pszBuffer[cchBuffer - 1] = u'\0';
}

void CAPIMainControlSet::LoadDlgStrings(HWND hWnd, const TabTextEntry* pTexts, INT nTexts,
                                        const TabCaptionEntry* pCaptions, INT nCaptions) {
  HFONT hFont = CreateTabFont(hWnd);
  WCHAR szText[kMaxControlText + 1];
  for (INT i = 0; pTexts && i < nTexts; ++i) {
    HWND hControl = GetDlgItem(hWnd, pTexts[i].nCtrlId);
    if (!hControl) continue;
    LoadTabString(pTexts[i].nStringId, szText, kMaxControlText + 1);
    SetWindowTextW(hControl, szText);
    if (hFont) SendMessageW(hControl, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  }
  for (INT i = 0; pCaptions && i < nCaptions; ++i) {
    LoadTabString(pCaptions[i].nStringId, pCaptions[i].pszBuffer, pCaptions[i].cchBuffer);
    if (pCaptions[i].pszBuffer && pCaptions[i].cchBuffer > 0) SetWindowTextW(hWnd, pCaptions[i].pszBuffer);
  }
}

void CAPIMainControlSet::SetLabelTexts(HWND hWnd, const TabTextEntry* pTexts, INT nTexts, bool bColon) {
  LoadDlgStrings(hWnd, pTexts, nTexts);
  if (!bColon) return;
  WCHAR szText[kMaxControlText + 2];
  for (INT i = 0; pTexts && i < nTexts; ++i) {
    HWND hControl = GetDlgItem(hWnd, pTexts[i].nCtrlId);
    if (!hControl) continue;
    LoadTabString(pTexts[i].nStringId, szText, kMaxControlText + 1);
    const size_t n = Length(szText);
    if (n == 0 || szText[n - 1] == u':') continue;
    szText[n] = u':';
    szText[n + 1] = u'\0';
    SetWindowTextW(hControl, szText);
  }
}

void CAPIMainControlSet::SetItemTextWrapped(INT nCtrlId, UINT nStringId) {
  HWND hControl = m_hWnd ? GetDlgItem(m_hWnd, nCtrlId) : nullptr;
  if (!hControl) return;
  WCHAR szText[kMaxControlText + 1];
  LoadTabString(nStringId, szText, kMaxControlText + 1);
  StripMnemonic(szText);
  SetWindowTextW(hControl, szText);
  RECT r = ClientRectOf(hControl, m_hWnd);
  const INT width = r.right - r.left;
  if (width <= 0 || szText[0] == u'\0') return;
  HDC hdc = GetDC(hControl);
  if (!hdc) return;
  HGDIOBJ hOld = nullptr;
  if (HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(hControl, WM_GETFONT, 0, 0))) hOld = SelectObject(hdc, hFont);
  SIZE extent{};
  const bool bMeasured = GetTextExtentPoint32W(hdc, szText, static_cast<int>(Length(szText)), &extent) != FALSE;
  if (hOld) SelectObject(hdc, hOld);
  ReleaseDC(hControl, hdc);
  if (!bMeasured || extent.cx <= width) return;
  const INT lines = (extent.cx + width - 1) / width;
  const INT height = r.bottom - r.top;
  const INT needed = lines * (extent.cy > 0 ? extent.cy : height);
  if (needed > height)
    SetWindowPos(hControl, nullptr, 0, 0, width, needed, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAPIMainControlSet::StripMnemonic(LPWSTR pszText) { zv::ui::StripMnemonicText(pszText); }

void CAPIMainControlSet::TrimEllipsis(LPWSTR pszText) { zv::ui::TrimEllipsis(pszText, GetUILanguage()); }

LPSTR CAPIMainControlSet::CopyString(LPSTR pszDest, INT cchDest, LPCWSTR pszSource) {
  if (!pszDest || cchDest <= 0) return pszDest;
  pszDest[0] = '\0';
  if (!pszSource) return pszDest;
  const UINT cp = GetCodePage();
  const int n = WideCharToMultiByte(cp, 0, pszSource, -1, pszDest, cchDest, nullptr, nullptr);
  if (n <= 0) {
    // Too long for the destination or not convertible: convert what fits,
    // one character at a time, so that the cut never splits a character.
    pszDest[0] = '\0';
    INT used = 0;
    char piece[8];
    for (size_t i = 0; pszSource[i]; ++i) {
      const int units = (pszSource[i] >= 0xD800 && pszSource[i] <= 0xDBFF && pszSource[i + 1]) ? 2 : 1;
      const int m = WideCharToMultiByte(cp, 0, pszSource + i, units, piece, sizeof(piece), nullptr, nullptr);
      if (m <= 0) {
        pszDest[0] = '\0';
        DebugPrint("CAPIMainControlSet::CopyString(): Error - Could not convert the string!\n");
        return pszDest;
      }
      if (used + m >= cchDest) break;
      std::memcpy(pszDest + used, piece, static_cast<size_t>(m));
      used += m;
      if (units == 2) ++i;
    }
    pszDest[used] = '\0';
  }
  return pszDest;
}

LPWSTR CAPIMainControlSet::CopyString(LPWSTR pszDest, INT cchDest, LPCSTR pszSource) {
  if (!pszDest || cchDest <= 0) return pszDest;
  pszDest[0] = u'\0';
  if (!pszSource) return pszDest;
  const UINT cp = GetCodePage();
  const int cchNeeded = MultiByteToWideChar(cp, 0, pszSource, -1, nullptr, 0);
  std::vector<WCHAR> wide(cchNeeded > 0 ? static_cast<size_t>(cchNeeded) : 1u);
  if (cchNeeded <= 0 || MultiByteToWideChar(cp, 0, pszSource, -1, wide.data(), cchNeeded) <= 0) {
    DebugPrint("CAPIMainControlSet::CopyString(): Error - Could not convert the string!\n");
    return pszDest;
  }
  // What fits, never the first half of a surrogate pair alone.
  size_t n = static_cast<size_t>(cchNeeded - 1);
  if (n > static_cast<size_t>(cchDest - 1)) {
    n = static_cast<size_t>(cchDest - 1);
    if (n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;
  }
  std::memcpy(pszDest, wide.data(), n * sizeof(WCHAR));
  pszDest[n] = u'\0';
  return pszDest;
}

// ---- Help and messages --------------------------------------------------------

DWORD CAPIMainControlSet::HelpContextFor(INT nCtrlId, DWORD dwHelpId) const {
  switch (nCtrlId) {
    case 30001:
      return 4287;
    case 30000:
      return 1143;
    case 30002:
      return 11080;
    case 1:
    case 2:
      return 0;
    default:
      break;
  }
  if (dwHelpId == 1838 || dwHelpId == 5111 || dwHelpId == 10162) return dwHelpId;
  return m_dwHelpContext;
}

void CAPIMainControlSet::OnHelp(const HELPINFO* pInfo, DWORD dwHelpId) {
  if (!pInfo) return;
  const DWORD dwContext = HelpContextFor(pInfo->iCtrlId, dwHelpId);
  if (dwContext == 0) return;
  if (!m_hResModule) InitResourceInstance();
  if (auto pfn = ResourceExport<PFN_CALLBIGHELP>(m_hResModule, kCallBigHelpExport))
    pfn(m_hWnd, dwContext, pInfo->iCtrlId, m_pControlSets);
}

void CAPIMainControlSet::OnContextHelp(HWND hWnd, DWORD dwHelpId) {
  if (!m_hResModule) InitResourceInstance();
  if (auto pfn = ResourceExport<PFN_CALLSMALLHELP>(m_hResModule, kCallSmallHelpExport))
    pfn(hWnd, dwHelpId, m_pControlSets);
}

bool CAPIMainControlSet::ReLayOutControls(HWND hWnd, UINT nLayoutId) {
  if (!m_hResModule) InitResourceInstance();
  if (auto pfn = ResourceExport<PFN_RELAYOUTDLG_CONTROLS>(m_hResModule, kReLayOutDlgControlsExport))
    pfn(hWnd, nLayoutId, m_pControlSets);
  return true;
}

INT CAPIMainControlSet::ShowMessage(HWND hOwner, UINT nTextId, UINT nCaptionId, UINT uStyle) {
  WCHAR szText[512];
  WCHAR szCaption[256];
  LoadTabString(nTextId, szText, 512);
  LoadTabString(nCaptionId, szCaption, 256);
  if (IsRTLLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(hOwner, szText, szCaption, uStyle);
}

// ---- Tooltips ---------------------------------------------------------------

INT CAPIMainControlSet::GetToolTipMode() { return GetPrinterData() ? 2 : 0; }

bool CAPIMainControlSet::EnsureToolTip(HWND hControl) {
  if (m_hToolTip && IsWindow(m_hToolTip)) return true;
  if (!m_hWnd) return false;
  m_hToolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
  if (!m_hToolTip) return false;
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  info.hwnd = m_hWnd;
  info.uId = m_toolId = reinterpret_cast<UINT_PTR>(hControl);
  info.lpszText = const_cast<LPWSTR>(u"");
  SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return true;
}

bool CAPIMainControlSet::ShowTitledToolTip(UINT nTitleId, UINT nStringId, HWND hControl) {
  const INT mode = GetToolTipMode();
  if ((mode != 2 && mode != 3) || !hControl || !EnsureToolTip(hControl)) return false;
  WCHAR szText[kMaxControlText + 1];
  LoadTabString(nStringId, szText, kMaxControlText + 1);
  WCHAR szShown[2 * kMaxControlText + 3];
  if (nTitleId) {
    WCHAR szTitle[kMaxControlText + 1];
    LoadTabString(nTitleId, szTitle, kMaxControlText + 1);
    wnsprintfW(szShown, static_cast<int>(sizeof(szShown) / sizeof(szShown[0])), u"%s: %s", szTitle, szText);
  } else {
    std::memcpy(szShown, szText, (Length(szText) + 1) * sizeof(WCHAR));
  }
  return ShowToolTipText(szShown, hControl);
}

bool CAPIMainControlSet::ShowToolTipText(LPCWSTR pszText, HWND hControl) {
  const INT mode = GetToolTipMode();
  if ((mode != 2 && mode != 3) || !hControl || !pszText || !EnsureToolTip(hControl)) return false;
  // One tool for the page: the tip follows the control it is shown at.
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = m_hWnd;
  info.uId = m_toolId;
  info.lpszText = const_cast<LPWSTR>(pszText);
  SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  RECT r{};
  GetWindowRect(hControl, &r);
  SendMessageW(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
  SendMessageW(m_hToolTip, TTM_TRACKPOSITION, 0, MAKELPARAM((r.left + r.right) / 2, r.bottom));
  SendMessageW(m_hToolTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  return true;
}

bool CAPIMainControlSet::ShowToolTip(UINT nStringId, HWND hControl) { return ShowTitledToolTip(0, nStringId, hControl); }

void CAPIMainControlSet::DeactivateToolTip() {
  if (!m_hToolTip) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = m_hWnd;
  info.uId = m_toolId;
  SendMessageW(m_hToolTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
  SendMessageW(m_hToolTip, TTM_ACTIVATE, FALSE, 0);
}

// ---- Items ------------------------------------------------------------------

void CAPIMainControlSet::EnableDlgItem(HWND hWnd, INT nCtrlId) {
  if (HWND h = GetDlgItem(hWnd, nCtrlId)) EnableWindow(h, TRUE);
}

void CAPIMainControlSet::DisableDlgItem(HWND hWnd, INT nCtrlId) {
  if (HWND h = GetDlgItem(hWnd, nCtrlId)) EnableWindow(h, FALSE);
}

void CAPIMainControlSet::ShowDlgItem(HWND hWnd, INT nCtrlId) {
  if (HWND h = GetDlgItem(hWnd, nCtrlId)) ShowWindow(h, SW_SHOW);
}

void CAPIMainControlSet::HideDlgItem(HWND hWnd, INT nCtrlId) {
  if (HWND h = GetDlgItem(hWnd, nCtrlId)) ShowWindow(h, SW_HIDE);
}

bool CAPIMainControlSet::GetDlgItemClientRect(INT nCtrlId, RECT* pRect, HWND hWnd) {
  HWND hParent = hWnd ? hWnd : m_hWnd;
  HWND h = hParent ? GetDlgItem(hParent, nCtrlId) : nullptr;
  if (!h || !pRect) return false;
  *pRect = ClientRectOf(h, hParent);
  return true;
}

void CAPIMainControlSet::ScreenRectToClient(HWND hWnd, RECT* pRect) {
  if (!pRect) return;
  MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(pRect), 2);
}

bool CAPIMainControlSet::ResizeDlgItem(HWND hWnd, INT nCtrlId, INT dx, INT dy) {
  HWND h = GetDlgItem(hWnd, nCtrlId);
  if (!h) return false;
  const RECT r = ClientRectOf(h, hWnd);
  return SetWindowPos(h, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool CAPIMainControlSet::MoveDlgItem(HWND hWnd, INT nCtrlId, INT dx, INT dy) {
  HWND h = GetDlgItem(hWnd, nCtrlId);
  return h && OffsetControl(hWnd, h, dx, dy);
}

bool CAPIMainControlSet::OffsetControl(HWND hPage, HWND hControl, INT dx, INT dy) {
  if (!hControl) return false;
  const RECT r = ClientRectOf(hControl, hPage);
  return SetWindowPos(hControl, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) !=
         FALSE;
}

bool CAPIMainControlSet::FitDlgItemToText(HWND hWnd, INT nCtrlId, INT nMargin) {
  HWND h = GetDlgItem(hWnd, nCtrlId);
  if (!h) return false;
  WCHAR szText[kMaxControlText + 1] = {};
  GetWindowTextW(h, szText, kMaxControlText + 1);
  StripMnemonic(szText);
  HDC hdc = GetDC(h);
  if (!hdc) return false;
  HGDIOBJ hOld = nullptr;
  if (HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))) hOld = SelectObject(hdc, hFont);
  SIZE extent{};
  const bool bMeasured = GetTextExtentPoint32W(hdc, szText, static_cast<int>(Length(szText)), &extent) != FALSE;
  if (hOld) SelectObject(hdc, hOld);
  ReleaseDC(h, hdc);
  if (!bMeasured) return false;
  const RECT r = ClientRectOf(h, hWnd);
  return SetWindowPos(h, nullptr, 0, 0, extent.cx + nMargin, r.bottom - r.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool CAPIMainControlSet::FitLabelAndAttach(INT nLabelId, INT nFieldId) {
  if (!m_hWnd || !FitDlgItemToText(m_hWnd, nLabelId, kLabelMargin)) return false;
  // In a mirrored page the client coordinates already run from the right,
  // so "behind the label" is the same side in both directions.
  return AttachControl(nLabelId, nFieldId, AttachSide::kRight);
}

bool CAPIMainControlSet::AttachControl(INT nAnchorId, INT nCtrlId, AttachSide side) {
  RECT anchor{}, control{};
  if (!GetDlgItemClientRect(nAnchorId, &anchor) || !GetDlgItemClientRect(nCtrlId, &control)) return false;
  INT x = control.left, y = control.top;
  switch (side) {
    case AttachSide::kAbove:
      y = anchor.top - kAttachGap - (control.bottom - control.top);
      break;
    case AttachSide::kBelow:
      y = anchor.bottom + kAttachGap;
      break;
    case AttachSide::kRight:
      x = anchor.right + kAttachGap;
      break;
    case AttachSide::kLeft:
      x = anchor.left - kAttachGap - (control.right - control.left);
      break;
    default:
      return false;
  }
  return SetWindowPos(GetDlgItem(m_hWnd, nCtrlId), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) !=
         FALSE;
}

// ---- Drawing ------------------------------------------------------------------

bool CAPIMainControlSet::DrawPngInDlgItem(HWND hWnd, HDC hdc, UINT nPictureId, INT nCtrlId, PngAlign align,
                                          INT nTopOffset) {
  HWND hControl = hWnd ? GetDlgItem(hWnd, nCtrlId) : nullptr;
  bool bDrawn = false;
  if (hControl && hdc) {
    RECT r = ClientRectOf(hControl, hWnd);
    r.top += nTopOffset;
    if (!m_hResModule) InitResourceInstance();
    const CxImage* pImage = nullptr;
    if (r.bottom > r.top && r.right > r.left && (pImage = LoadPicture(m_pictures, m_hResModule, nPictureId))) {
      const CxImage& image = *pImage;
      const LONG quarters = PictureQuarters(hdc);
      LONG cx = static_cast<LONG>(image.GetWidth()) * quarters / 4;
      LONG cy = static_cast<LONG>(image.GetHeight()) * quarters / 4;
      const LONG width = r.right - r.left, height = r.bottom - r.top;
      // Never beyond the control: smaller in proportion.
      if (cx > width) {
        cy = cy * width / cx;
        cx = width;
      }
      if (cy > height) {
        cx = cx * height / cy;
        cy = height;
      }
      if (cx > 0 && cy > 0) {
        const LONG x = align == PngAlign::kLeft    ? r.left
                       : align == PngAlign::kRight ? r.right - cx
                                                   : r.left + (width - cx) / 2;
        bDrawn = image.Draw(hdc, x, r.top, cx, cy, &r, cx != static_cast<LONG>(image.GetWidth())) != 0;
      }
    }
  }
  zv::ui::NotePictureDraw(hWnd, nCtrlId, nPictureId, bDrawn);
  return bDrawn;
}

bool CAPIMainControlSet::DrawPngResource(HWND hWnd, HDC hdc, const PngPlacement& placement) {
  bool bDrawn = false;
  RECT r = placement.rect;
  r.top += placement.nTopOffset;
  if (!m_hResModule) InitResourceInstance();
  const CxImage* pImage = nullptr;
  if (hdc && r.bottom > r.top && r.right > r.left &&
      (pImage = LoadPicture(m_pictures, m_hResModule, placement.nPictureId))) {
    const LONG cx = placement.size.cx > 0 ? placement.size.cx : static_cast<LONG>(pImage->GetWidth());
    const LONG cy = placement.size.cy > 0 ? placement.size.cy : static_cast<LONG>(pImage->GetHeight());
    if (placement.bTransparent) {
      // The kept picture stays as decoded: the colour key goes on a copy.
      CxImage image(*pImage);
      image.SetTransColor(RGBQUAD{0x00, 0x80, 0x80, 0});  // 0x008080: blue 0, green and red 0x80
      image.SetTransIndex(0);
      bDrawn = image.Draw(hdc, r.left, r.top, cx, cy, &r) != 0;
    } else {
      bDrawn = pImage->Draw(hdc, r.left, r.top, cx, cy, &r) != 0;
    }
  }
  zv::ui::NotePictureDraw(hWnd, 0, placement.nPictureId, bDrawn);
  return bDrawn;
}

bool CAPIMainControlSet::DrawPngInWindow(HWND hWnd, HWND hControl, HDC hdc, UINT nPictureId, bool bCentred,
                                         bool bRightAligned) {
  const INT nCtrlId = hControl ? GetDlgCtrlID(hControl) : 0;
  if (!hControl || GetParent(hControl) != hWnd) {
    zv::ui::NotePictureDraw(hWnd, nCtrlId, nPictureId, false);
    return false;
  }
  const PngAlign align = bCentred ? PngAlign::kCentre : bRightAligned ? PngAlign::kRight : PngAlign::kLeft;
  return DrawPngInDlgItem(hWnd, hdc, nPictureId, nCtrlId, align, 0);
}

// ---- Misc -----------------------------------------------------------------------

void CAPIMainControlSet::DeleteRegValue(LPCSTR pszKeyPath, LPCSTR pszValueName) {
  if (!pszKeyPath || !pszValueName) return;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKeyPath, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
    RegDeleteValueA(hKey, pszValueName);
    RegCloseKey(hKey);
    return;
  }
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !zv::ui::IsWinVistaOrLater()) return;
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  HANDLE hPrinter = nullptr;
  LPCWSTR pszPrinter = pd->GetPrinterName();
  if (pszPrinter && pszPrinter[0] && OpenPrinterW(pszPrinter, &hPrinter, &defaults) && hPrinter) {
    DeletePrinterDataA(hPrinter, pszValueName);
    ClosePrinter(hPrinter);
  } else if (HANDLE hOwn = pd->GetPrinterHandle()) {
    DeletePrinterDataA(hOwn, pszValueName);
  }
}

// ---- Model tests, constraints and rules ------------------------------------

tabrules::TabRuleData CAPIMainControlSet::RuleData() {
  tabrules::TabRuleData data;
  data.pPrinterData = GetPrinterData();
  data.pCommonData = GetPrinterCommonData();
  data.pDevMode = data.pPrinterData ? data.pPrinterData->GetDevModeW() : nullptr;
  data.pMain = m_pdMain;
  return data;
}
