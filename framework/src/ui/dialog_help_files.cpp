// The dialogs' compiled help files: which file a language reads, and the
// steps that show one of its topics.
#include "framework/file_checks.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/htmlhelp.h"

namespace zv::ui {

std::string SelectChmHelpFile(bool bOemLine, BYTE bLanguage, const std::function<std::string(const char*)>& pathOf,
                              char szName[13]) {
  auto* const pfnName = bOemLine ? &CPrinterData::SelectOemChmName : &CPrinterData::SelectChmName;
  pfnName(szName, bLanguage);
  std::string path = pathOf(szName);
  if (zv::fw::CanReadFile(path)) return path;
  char szEnglish[13];
  pfnName(szEnglish, 0);
  return pathOf(szEnglish);
}

bool ShowChmHelpTopic(CApiPrinterData* pData, BYTE bWebLanguage, LPCSTR pszTopic, const std::string& chmPath) {
  if (pData->ZvWebHelp(bWebLanguage, pszTopic, chmPath.c_str())) return true;
  return HtmlHelpA(nullptr, chmPath.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(pszTopic)) != nullptr;
}

}  // namespace zv::ui
