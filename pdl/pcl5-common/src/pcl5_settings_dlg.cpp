// The PCL5 modules' settings dialog: its template by language, its texts,
// the one check box and its two setup bits.
#include "pdl/pcl5/pcl5_settings_dlg.h"

#include <new>
#include <vector>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/ui_language.h"
#include "platform/msgbox.h"

namespace {

// The dialog whose window has not had its first message yet (one per module:
// each module links its own copy).
CPcl5SettingsDlg* g_pCurrent = nullptr;

}  // namespace

// The trailing parentheses zero both buffers. A failed allocation leaves a null pointer, which
// OnInitDialog tests before it uses the caption.
CPcl5SettingsDlg::CPcl5SettingsDlg(Templates templates, WORD wCaptionString)
    : m_templates(templates), m_wCaptionString(wCaptionString) {
  m_pwszCaption = new (std::nothrow) WCHAR[kCaptionChars]();
  m_pszCaption = new (std::nothrow) char[kCaptionChars]();
  g_pCurrent = this;
}

CPcl5SettingsDlg::~CPcl5SettingsDlg() {
  delete[] m_pwszCaption;
  delete[] m_pszCaption;
  // Another dialog object may have taken the slot since, and its pointer must survive this
  // destructor.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

// The low byte of the language alone decides: 0x0411 has low byte 17 and gives wFirst + 1. The
// module's templates must therefore have consecutive ids, from wFirst to wFirst + 6.
WORD CPcl5SettingsDlg::ChooseTemplate() const {
  switch (LOBYTE(m_wLanguage)) {
    case 1:
    case 13:
    case 41:
      return static_cast<WORD>(m_templates.wFirst + 6);
    case 17:
      return static_cast<WORD>(m_templates.wFirst + 1);
    case 18:
      return static_cast<WORD>(m_templates.wFirst + 2);
    case 192:
      return static_cast<WORD>(m_templates.wFirst + 3);
    case 193:
      return static_cast<WORD>(m_templates.wFirst + 4);
    default:
      return zv::ui::IsWin2000OrLater() ? static_cast<WORD>(m_templates.wFirst + 5) : m_templates.wFirst;
  }
}

INT_PTR CPcl5SettingsDlg::DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData,
                                  CApiCtrlSetCollection* pCollection) {
  Init(nullptr, hParent, hInstance, pPrivateData, pCollection);
  // Set again because a dialog object constructed after this one would have replaced the pointer,
  // and DialogProc finds its object through it, the creation parameter being 0.
  g_pCurrent = this;
  // Starting from 0 means that a window destroyed without OK saves nothing.
  m_nResult = 0;
  const WORD wTemplate = ChooseTemplate();
  if (IsAnsiMode()) {
    return DialogBoxParamA(hInstance, MAKEINTRESOURCEA(wTemplate), hParent, &CPcl5SettingsDlg::DialogProc, 0);
  }
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &CPcl5SettingsDlg::DialogProc, 0);
}

INT_PTR CPcl5SettingsDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CPcl5SettingsDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  // Windows can send messages before WM_INITDIALOG, so the object is bound at whichever message
  // comes first and read from the window's user data from then on.
  if (!self && g_pCurrent) {
    self = g_pCurrent;
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg, wParam, lParam);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam, lParam);
      return FALSE;
    case WM_DESTROY:
      // EndDialog leads to this message after OnCommand has set m_nResult, which tells
      // SaveSettings whether OK was pressed.
      self->SaveSettings(wParam, lParam);
      return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      // For WM_HELP lParam points to a HELPINFO, for WM_CONTEXTMENU it holds packed screen
      // coordinates; uMsg goes along to tell the two apart.
      self->ShowHelp(reinterpret_cast<HWND>(wParam), reinterpret_cast<const HELPINFO*>(lParam), uMsg);
      return TRUE;
    default:
      return FALSE;
  }
}

INT CPcl5SettingsDlg::OnInitDialog(HWND hDlg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {IDOK, 915}, {IDCANCEL, 916}, {static_cast<WORD>(kPrintTextAsBlack), 129}};
  if (m_pwszCaption && m_pszCaption) {
    const zv::ui::DlgCaptionString captions[] = {{m_wCaptionString, m_pwszCaption, kCaptionChars}};
    LoadDlgStrings(hDlg, controls, 3, captions, 1);
    MakeNarrowCaption();
    if (IsAnsiMode()) {
      SetWindowTextA(hDlg, m_pszCaption);
    } else {
      SetWindowTextW(hDlg, m_pwszCaption);
    }
  } else {
    // Without caption buffers the controls still get their texts, and only the title is left
    // alone.
    LoadDlgStrings(hDlg, controls, 3, nullptr, 0);
  }
  // The box takes its state from the module's word; with no setup or no word it starts unchecked.
  WORD* pWord = m_pSetup ? ModuleSettingWord() : nullptr;
  m_bPrintTextAsBlack = pWord && (*pWord & kModuleCopyBit) != 0;
  CheckDlgButton(hDlg, kPrintTextAsBlack, m_bPrintTextAsBlack ? BST_CHECKED : BST_UNCHECKED);
  PrepareHelp();
  CApiPrinterData* pd = GetPrinterData();
  if (pd && pd->GetModelHeader()) ShowWindow(hDlg, SW_SHOW);
  return 1;
}

INT CPcl5SettingsDlg::OnCommand(HWND hDlg, WPARAM wCommand, LPARAM /*lParam*/) {
  switch (LOWORD(wCommand)) {
    case IDOK:
      m_nResult = 1;
      m_bOk = true;
      EndDialog(hDlg, 1);
      break;
    case IDCANCEL:
      m_nResult = 0;
      m_bOk = false;
      EndDialog(hDlg, 0);
      break;
    case kPrintTextAsBlack:
      // The auto check box changes its own mark.
      m_bPrintTextAsBlack = !m_bPrintTextAsBlack;
      break;
    default:
      break;
  }
  return 1;
}

// Does nothing unless the dialog ended with OK and a setup is present. The choice is kept in two
// places, the module's word and the shared text options, and both must change together.
INT CPcl5SettingsDlg::SaveSettings(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (m_nResult != 1 || !m_pSetup) return 0;
  if (WORD* pWord = ModuleSettingWord()) {
    *pWord = m_bPrintTextAsBlack ? static_cast<WORD>(*pWord | kModuleCopyBit)
                                 : static_cast<WORD>(*pWord & ~kModuleCopyBit);
  }
  m_pSetup->dwPdlTextOptions =
      m_bPrintTextAsBlack ? (m_pSetup->dwPdlTextOptions | kTextAsBlackBit) : (m_pSetup->dwPdlTextOptions & ~kTextAsBlackBit);
  return 0;
}

std::string CPcl5SettingsDlg::Narrow(LPCWSTR pszWide) {
  if (!pszWide) return {};
  size_t n = 0;
  while (pszWide[n]) ++n;
  // Room for four bytes per wide character and the terminator: 3 characters get 13 bytes. A null
  // input has already returned an empty string.
  std::vector<char> buffer(n * 4 + 1, 0);
  CopyString(buffer.data(), buffer.size(), pszWide, true);
  return std::string(buffer.data());
}
