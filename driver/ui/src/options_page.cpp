// The Options page of the printer selection.
#include "ui/options_page.h"

#include <iterator>

#include "framework/context_help.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/snmp_setting.h"
#include "framework/snmp_settings_component.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/com.h"
#include "platform/msgbox.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/search_page.h"

namespace zv::selection {

namespace {

constexpr char kSearchValue[] = "ZvUpdOptionsSearch";
constexpr char kPromptValue[] = "ZvUpdOptionsPrompt";

struct ControlText {
  int nId;
  UINT uString;
};
constexpr ControlText kControlTexts[] = {
    {kIdPromptLabel, 8437}, {kIdPromptAlways, 8438}, {kIdPromptWhenUnavailable, 8439}, {kIdPromptThird, 8479},
    {kIdSearchLabel, 8455}, {kIdSearchSupported, 8441}, {kIdSearchAll, 8442},         {kIdOptionsApply, 919},
    {kIdNetworkGroup, 8480}, {kIdSnmpSettings, 8478}};
constexpr ButtonTip kTips[] = {{kIdOptionsApply, 8471}, {kIdSnmpSettings, 8472}};

bool ReadDword(CApiPrinterData* pData, const char* pszName, DWORD* pValue) {
  DWORD dw = 0, cb = sizeof dw;
  // A value with no data counts as missing. *pValue is written only on success, so a failed read
  // leaves the caller's variable as it was.
  if (!pData || !pData->GetPrinterRegData(pszName, &dw, &cb) || cb == 0) return false;
  *pValue = dw;
  return true;
}

bool WriteDword(CApiPrinterData* pData, const char* pszName, DWORD dwValue) {
  return pData && pData->SetPrinterRegData(pszName, REG_DWORD, &dwValue, sizeof dwValue);
}

// The component, made in process for this thread's COM use; null when none.
ISnmpSettingsComponent* CreateComponent() {
  ISnmpSettingsComponent* p = nullptr;
  // COM must already be initialised on this thread, and the caller has to release the component
  // before it calls CoUninitialize.
  const HRESULT hr = CoCreateInstance(zv::snmp::kSettingsComponentClass, nullptr, CLSCTX_INPROC_SERVER,
                                      zv::snmp::kSettingsComponentInterface, reinterpret_cast<void**>(&p));
  return SUCCEEDED(hr) ? p : nullptr;
}

}  // namespace

COptionsPage::~COptionsPage() { Destroy(); }

INT COptionsPage::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  // Only the low byte of the language id counts: 0x0401 gives 1 and so template 1146 on any
  // system, while 0x0409 gives 9 and so 832 from Vista on and 839 before.
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1146;
  return bVistaOrLater ? 832 : 839;
}

COptionsPage* COptionsPage::FromWindow(HWND hWnd) {
  // The pointer is there from WM_INITDIALOG until WM_DESTROY; a window outside that span yields
  // null.
  return hWnd ? reinterpret_cast<COptionsPage*>(GetWindowLongPtrW(hWnd, DWLP_USER)) : nullptr;
}

bool COptionsPage::Create(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData, int nCallerMode) {
  // CreateDialogParamW runs OnInitDialog before it returns, so the members that method reads,
  // including the language and the reading direction, have to be set first.
  m_hHost = hHost;
  m_hTemplates = hTemplates;
  m_pData = pData;
  m_nCallerMode = nCallerMode;
  m_wLanguage = SelectionLanguage(pData);
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  m_hWnd = CreateDialogParamW(hTemplates, MAKEINTRESOURCEW(nTemplate), hHost, &COptionsPage::DlgProc,
                              reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    DebugPrint("COptionsPage::Create(): the page template %d could not be created\n", nTemplate);
    return false;
  }
  PlaceOnHostFrame(m_hWnd, hHost);
  return true;
}

void COptionsPage::Destroy() {
  // The window goes before the font because its controls still use that font. The handles are
  // cleared, so a second call, such as the destructor's after an explicit Destroy, does nothing.
  if (m_hWnd) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  m_hTips = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
}

std::u16string COptionsPage::String(UINT id) const {
  WCHAR sz[400] = {};
  // Without printer data the text stays empty; the search for its end is bounded by the buffer's
  // 400 units.
  if (m_pData) m_pData->GetString(id, sz, 400, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, 400));
}

INT_PTR COptionsPage::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<COptionsPage*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    // CreateDialogParamW has not returned yet, so m_hWnd is set here for OnInitDialog to use.
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    return FALSE;  // no default focus
  }
  COptionsPage* self = FromWindow(hWnd);
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no page object and get the
  // default handling.
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      // Clicks are ignored until OnInitDialog has finished, so setting up the controls cannot
      // count as a choice.
      if (self->m_bInitialised && HIWORD(wParam) == BN_CLICKED) self->OnCommand(LOWORD(wParam));
      return FALSE;
    case WM_HELP: {
      const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
      CContextHelp help(self->m_pData, self->m_bOem, self->m_wLanguage);
      help.ShowHelp(hWnd, pInfo ? pInfo->iCtrlId : 0, HelpKindOptions);
      return TRUE;
    }
    case WM_DESTROY:
      // Messages that follow WM_DESTROY must no longer reach the page object, which may be on its
      // way out.
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

void COptionsPage::OnInitDialog() {
  zv::ui::DialogFontDesc desc{};
  zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater() && zv::ui::IsVistaLayoutLanguage(m_wLanguage), &desc);
  // Right-to-left pages keep the font of their template; m_hFont then stays null and no control is
  // sent WM_SETFONT.
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  for (const ControlText& t : kControlTexts) {
    HWND h = GetDlgItem(m_hWnd, t.nId);
    // A template may lack some of these controls, and the others still get their text.
    if (!h) continue;
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    SetWindowTextW(h, String(t.uString).c_str());
  }
  m_title = String(8410);

  if (!ReadDword(m_pData, kSearchValue, &m_dwSearchOption)) m_dwSearchOption = 0;
  // The two defaults differ: a missing search option is just taken as 0, while a missing prompt
  // option becomes 1 and is stored at once, without Apply.
  if (!ReadDword(m_pData, kPromptValue, &m_dwPromptOption)) {
    m_dwPromptOption = 1;
    if (!WriteDword(m_pData, kPromptValue, 1)) DebugPrint("COptionsPage: the prompt option could not be stored\n");
  }
  EnableWindow(GetDlgItem(m_hWnd, kIdOptionsApply), FALSE);
  SetWindowTextW(m_hWnd, m_title.c_str());
  CheckDlgButton(m_hWnd, m_dwSearchOption == 0 ? kIdSearchSupported : kIdSearchAll, BST_CHECKED);
  // A stored value other than 1 or 2 selects the "always" button, just as a search option other
  // than 0 selects "all" above. The member keeps the odd value until a button is clicked.
  const int nPrompt = m_dwPromptOption == 1 ? kIdPromptWhenUnavailable
                      : m_dwPromptOption == 2 ? kIdPromptThird
                                              : kIdPromptAlways;
  CheckDlgButton(m_hWnd, nPrompt, BST_CHECKED);
  m_bOem = m_pData && ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kSecondHelpSeries);

  // The SNMP button only where the component can be made.
  bool bComponent = false;
  // CoInitialize also succeeds, with S_FALSE, when the thread is initialised already, and that
  // call too needs its own CoUninitialize. The component is made only as a test and released
  // again.
  if (SUCCEEDED(CoInitialize(nullptr))) {
    if (ISnmpSettingsComponent* p = CreateComponent()) {
      bComponent = true;
      p->Release();
    }
    CoUninitialize();
  }
  EnableWindow(GetDlgItem(m_hWnd, kIdSnmpSettings), bComponent ? TRUE : FALSE);
  m_hTips = CreateButtonTips(m_hWnd, m_pData, kTips, static_cast<int>(std::size(kTips)));
  if (m_pData) zv::ui::AdjustDialogLayout(m_hWnd, 832, m_pData);
  m_bInitialised = true;
}

void COptionsPage::Choose(DWORD* pOption, DWORD dwValue) {
  // The comparison is with the last choice, not with the stored value: going from 0 to 1 and back
  // to 0 leaves Apply enabled. Clicking the button that is already selected changes nothing.
  if (*pOption != dwValue) {
    if (m_hTips) DestroyWindow(m_hTips);
    m_hTips = CreateButtonTips(m_hWnd, m_pData, kTips, static_cast<int>(std::size(kTips)));
    EnableWindow(GetDlgItem(m_hWnd, kIdOptionsApply), TRUE);
  }
  *pOption = dwValue;
}

void COptionsPage::OnCommand(int nId) {
  switch (nId) {
    case kIdPromptAlways: Choose(&m_dwPromptOption, 0); break;
    case kIdPromptWhenUnavailable: Choose(&m_dwPromptOption, 1); break;
    case kIdPromptThird: Choose(&m_dwPromptOption, 2); break;
    case kIdSearchSupported: Choose(&m_dwSearchOption, 0); break;
    case kIdSearchAll: Choose(&m_dwSearchOption, 1); break;
    case kIdOptionsApply: Apply(); break;
    case kIdSnmpSettings: OpenSnmpSettings(); break;
    default: break;
  }
}

void COptionsPage::Apply() {
  // Both writes are made before either result is looked at, so a failure of the first does not
  // skip the second.
  const bool bSearch = WriteDword(m_pData, kSearchValue, m_dwSearchOption);
  const bool bPrompt = WriteDword(m_pData, kPromptValue, m_dwPromptOption);
  if (!bSearch || !bPrompt) DebugPrint("COptionsPage::Apply(): the options could not be stored\n");
  EnableWindow(GetDlgItem(m_hWnd, kIdOptionsApply), FALSE);
}

void COptionsPage::OpenSnmpSettings() {
  if (FAILED(CoInitialize(nullptr))) return;
  ISnmpSettingsComponent* p = CreateComponent();
  if (!p) {
    MessageBoxW(m_hWnd, String(8902).c_str(), String(972).c_str(), MB_ICONEXCLAMATION);
    CoUninitialize();
    return;
  }
  const char16_t* pszDriver = m_pData ? m_pData->GetDriverName() : nullptr;
  // A missing driver name is passed as an empty string. The BSTR belongs to this method and is
  // freed once the dialog call has returned; if it cannot be allocated, no dialog is shown.
  if (BSTR bstr = SysAllocString(pszDriver ? pszDriver : u"")) {
    p->SetDriverName(bstr);
    p->SetLanguage(m_wLanguage);
    p->ShowSettingsDialog();
    SysFreeString(bstr);
  }
  // The interface has to be released while COM is still initialised on this thread.
  p->Release();
  CoUninitialize();
}

void COptionsPage::Show() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_SHOW);
  // The host's OK button is disabled while this page is shown. Hide does not enable it again, so
  // that is left to the host.
  if (HWND h = m_hHost ? GetDlgItem(m_hHost, IDOK) : nullptr) EnableWindow(h, FALSE);
}

void COptionsPage::Hide() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

}  // namespace zv::selection
