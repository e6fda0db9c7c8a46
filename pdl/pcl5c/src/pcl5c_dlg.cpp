// The PCL5c settings dialog's own parts: its templates and caption, its copy
// of the setting and its context help.
#include "pdl/pcl5c/pcl5c_dlg.h"

#include <string>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/help_files.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

// Ties the shared PCL5 settings dialog to this module: the base class gets its templates from the
// constructor and reaches the module's setting through a pointer into the printer setup. The table
// here pairs control ids with help topics, ends in a zero pair, and serves both kinds of help
// request.
const DWORD PCL5CDLG::kHelpIds[] = {static_cast<DWORD>(kPrintTextAsBlack), 825, static_cast<DWORD>(kGroup),
                                    static_cast<DWORD>(-1), IDOK, 124, IDCANCEL, 125, 0, 0};

PCL5CDLG::PCL5CDLG() : CPcl5SettingsDlg(Templates{102}, 66) {}

PCL5CDLG::~PCL5CDLG() = default;

// Hands out the address inside the setup, not a copy, so a write through it changes the setup
// itself; null while no setup is attached.
WORD* PCL5CDLG::ModuleSettingWord() { return m_pSetup ? &m_pSetup->wPdlOptions216 : nullptr; }

void PCL5CDLG::MakeNarrowCaption() {
  if (!m_pszCaption || !m_pwszCaption) return;
  m_pszCaption[0] = '\0';
  const int n = WideCharToMultiByte(GetACP(), 0, m_pwszCaption, -1, m_pszCaption, static_cast<int>(kCaptionChars),
                                    nullptr, nullptr);
  // A caption that does not fit is cut whole characters short.
  if (n <= 0) m_pszCaption[kCaptionChars - 1] = '\0';
}

bool PCL5CDLG::ShowHelp(HWND hWnd, const HELPINFO* pInfo, UINT uMsg) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  // On platform 3 only WM_HELP is declined; a context-menu request still goes on.
  if (pd->GetPlatform() == 3 && uMsg == WM_HELP) return false;
  LPCWSTR dir = pd->GetDriverDirectory();
  const std::u16string path = zv::ui::ChooseContextHelpPath(dir ? std::u16string(dir) : std::u16string(),
                                                            LOBYTE(m_wLanguage));
  if (path.empty()) return false;
  const std::string file = Narrow(path.c_str());
  if (uMsg == WM_HELP) {
    HWND hItem = pInfo ? static_cast<HWND>(pInfo->hItemHandle) : nullptr;
    // WM_HELP is answered for the control named in the help record, so hWnd is not used on this
    // branch.
    if (!hItem) return false;
    WinHelpA(hItem, file.c_str(), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
    return true;
  }
  if (!hWnd) return false;
  WinHelpA(hWnd, file.c_str(), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
  return true;
}
