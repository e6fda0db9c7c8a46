// The PCL5e settings dialog's own parts: its templates and caption, its copy
// of the setting and the help its model names.
#include "pdl/pcl5e/pcl5e_dlg.h"

#include <cctype>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/htmlhelp.h"

namespace {

constexpr size_t kHelpPathBytes = 260;
// Room for a name of 31 characters and its terminator.
constexpr size_t kHelpNameBytes = 32;

bool ContainsNoCase(const std::string& s, const char* pszPart) {
  const std::string part(pszPart);
  if (part.size() > s.size()) return false;
  for (size_t i = 0; i + part.size() <= s.size(); ++i) {
    size_t k = 0;
    // Both characters go through unsigned char because `toupper` is undefined for negative values,
    // which bytes above 0x7F have where char is signed.
    while (k < part.size() && std::toupper(static_cast<unsigned char>(s[i + k])) ==
                                  std::toupper(static_cast<unsigned char>(part[k])))
      ++k;
    if (k == part.size()) return true;
  }
  return false;
}

// Compares case exactly, so a name ending in "Chm" matches neither of the two spellings
// PrepareHelp tries.
bool EndsWith(const std::string& s, const char* pszEnd) {
  const std::string end(pszEnd);
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The array is passed without a length, so new pairs must go before the two closing zeros.
const DWORD PCL5EDLG::kHelpIds[] = {static_cast<DWORD>(kPrintTextAsBlack), 166, static_cast<DWORD>(kGroup),
                                    static_cast<DWORD>(-1), 0, 0};

PCL5EDLG::PCL5EDLG() : CPcl5SettingsDlg(Templates{101}, 67) {}

PCL5EDLG::~PCL5EDLG() = default;

// Points into the setup record itself, so a write through it changes the setup directly. Null
// while there is no setup.
WORD* PCL5EDLG::ModuleSettingWord() { return m_pSetup ? &m_pSetup->wPdlOptions224 : nullptr; }

void PCL5EDLG::MakeNarrowCaption() {
  if (m_pszCaption && m_pwszCaption) CopyString(m_pszCaption, kCaptionChars, m_pwszCaption);
}

// Clears the earlier result first, so that an early return leaves an empty path, which ShowHelp
// takes as no help.
void PCL5EDLG::PrepareHelp() {
  m_helpPath.clear();
  m_bLanguageHelpFile = false;
  m_helpKind = HelpKind::kWinHelp;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModelHeader()) return;
  // The name is appended without a separator, so the directory has to end with its own.
  std::string path = Narrow(pd->GetDriverDirectory());
  char szName[kHelpNameBytes] = {};
  if (LPCWSTR pszName = pd->GetHelpFileName()) CopyString(szName, sizeof(szName), pszName);
  szName[kHelpNameBytes - 1] = '\0';
  const std::string name(szName);
  // Matches anywhere in the name and comes before the "J" and extension tests. "GENERIC.CHM"
  // contains "EN" and so gets the WinHelp file; "MODEL.CHM" contains neither and becomes HTML Help
  // with "MODEL.CHM::/context.txt".
  if (ContainsNoCase(name, "EN")) {
    path += "RADUZE84.RIR";
    m_bLanguageHelpFile = true;
  } else if (ContainsNoCase(name, "J")) {
    path += "VQWTJP84.HLP";
    m_bLanguageHelpFile = true;
  } else {
    path += name;
    if (EndsWith(name, "CHM") || EndsWith(name, "chm")) {
      path += "::/";
      path += "context.txt";
      m_helpKind = HelpKind::kHtmlHelp;
    }
  }
  // A path the 260-byte field cannot hold names no file: no help then.
  if (path.size() < kHelpPathBytes) m_helpPath = path;
}

bool PCL5EDLG::ShowHelp(HWND hWnd, const HELPINFO* pInfo, UINT uMsg) {
  if (!ModelHeader(m_pModelHeader).Has(model_header::kPdlDialogHelp) || m_helpPath.empty()) return true;
  const ULONG_PTR pairs = reinterpret_cast<ULONG_PTR>(kHelpIds);
  // A language file is opened for the window that was passed in, whatever the message, and `pInfo`
  // is not looked at.
  if (m_bLanguageHelpFile) {
    WinHelpA(hWnd, m_helpPath.c_str(), HELP_CONTEXTMENU, pairs);
    return true;
  }
  HWND hTarget = hWnd;
  // For WM_HELP the control comes from `pInfo`, and a null `pInfo` gives a null target. For other
  // messages `hWnd` is itself the target.
  if (uMsg == WM_HELP) hTarget = pInfo ? static_cast<HWND>(pInfo->hItemHandle) : nullptr;
  if (m_helpKind == HelpKind::kHtmlHelp) {
    HtmlHelpA(hTarget, m_helpPath.c_str(), HH_TP_HELP_CONTEXTMENU, pairs);
  } else {
    WinHelpA(hTarget, m_helpPath.c_str(), HELP_CONTEXTMENU, pairs);
  }
  return true;
}
