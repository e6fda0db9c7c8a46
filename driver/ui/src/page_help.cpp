// Page help: the help topic of a page's tab, opened in the model's help
// file (HTML Help for compiled help files, WinHelp for the older ones).
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_data.h"
#include "platform/htmlhelp.h"
#include "platform/strings.h"
#include "ui/ui_manager.h"

namespace zv::ui {

namespace {

bool Contains(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

bool NamesEnglish(const std::u16string& helpFile) { return Contains(helpFile, u"EN") || Contains(helpFile, u"En"); }

DWORD TopicOfTab(DWORD dwTabId, const std::u16string& helpFile) {
  switch (dwTabId) {
    case 1: return 2;
    case 2: return 10;
    case 3: return 14;
    case 4: return 300;
    case 5: return 18;
    case 8: return 5;
    case 9: return 343;
    case 11: return 513;
    case 14: return Contains(helpFile, u"EN") && Contains(helpFile, u"En") ? 576 : 39;
    case 15: return 40;
    case 19: return 39;
    default: return 1;
  }
}

bool EndsInChm(const std::u16string& name) {
  if (name.size() < 3) return false;
  const std::u16string last = name.substr(name.size() - 3);
  return last == u"CHM" || last == u"chm";
}

}  // namespace

// The model family of the help choice. Models of the older naming are
// matched by fragments of their driver names; this driver knows none, so
// every such model counts as family 0 (a large model).
UINT CUIManager::GetModelFamilyNumber() {
  if (!m_pPrinterData) return 0;
  const ModelHeaderWords words(m_pPrinterData->GetModelHeader());
  if (words.Has(model_header::kSecondHelpSeries)) {
    switch (words.DeviceClass()) {
      case 1: return 3;
      case 2: return 4;
      default: return 0;
    }
  }
  return 0;
}

// Small models have help files of their own; none of this driver's
// families is one, so every model takes the large help file.
bool CUIManager::IsLargeHelpModel() {
  (void)GetModelFamilyNumber();
  return true;
}

INT CUIManager::OnHelp(INT nPageIndex) {
  if (!m_pPrinterData) return 0;
  LPCWSTR pszFolder = m_pPrinterData->GetDriverDirectory();
  const std::u16string folder = pszFolder ? pszFolder : u"";
  DebugPrintW(u"CUIManager::OnHelp(): Load szFullDriverPath!%s\n", folder.c_str());
  LPCWSTR pszHelp = m_pPrinterData->GetHelpFileName();
  std::u16string helpFile = pszHelp ? pszHelp : u"";
  if (helpFile.size() > 31) helpFile.resize(31);
  DebugPrintW(u"CUIManager::OnHelp(): Load szHelpFileName!%s\n", helpFile.c_str());
  std::u16string path = folder + helpFile;
  DebugPrint("CUIManager::LoadControlSets(): onhelp!!!\n");

  const PageRecord* page = PageAt(nPageIndex);
  DWORD topic = TopicOfTab(page ? page->dwTabId : 0, helpFile);

  if (!EndsInChm(helpFile)) {
    WinHelpW(nullptr, helpFile.c_str(), HELP_CONTEXT, topic);
    return 0;
  }
  if (m_bLite) {
    const bool japanese = (m_pPrinterData->GetLanguageId() & 0xFF) == 17;
    if (japanese && !NamesEnglish(helpFile)) {
      std::u16string fallback = helpFile;
      if (fallback.size() >= 3) fallback[2] = u'i';
      path = folder + fallback;
      topic = 576;
    } else {
      path = folder + (IsLargeHelpModel() ? u"VQLHEN84.CHM" : u"VQLLEN84.CHM");
    }
  }
  HtmlHelpW(nullptr, path.c_str(), HH_HELP_CONTEXT, topic);
  return 0;
}

}  // namespace zv::ui
