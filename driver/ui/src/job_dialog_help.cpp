// Help of the job-time dialogs.
#include "ui/job_dialog_help.h"

#include <cstring>
#include <string>

#include "framework/model_header_words.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"

namespace zv::ui {

namespace {

constexpr size_t kPathBytes = 260;

}  // namespace

void SelectJobHelpFile(bool bGoSeries, BYTE bLanguage, char szName[kJobHelpFileChars]) {
  (bGoSeries ? CPrinterData::SelectOemChmName : CPrinterData::SelectChmName)(szName, bLanguage);
}

bool IsGoHelpSeries(CPrinterData* pData) {
  if (!pData) return false;
  const ModelHeaderWords words(pData->GetModelHeader());
  return words.Has(model_header::kSecondHelpSeries);
}

bool ShowJobDialogHelp(CPrinterData* pData, BYTE bFileLanguage, BYTE bWebLanguage, LPCSTR pszTopic, UINT uCodePage,
                       char szHelpFile[kJobHelpFileChars]) {
  if (!pData || !szHelpFile) return false;
  // The driver folder in 8-bit text (empty when it cannot be converted).
  char szFolder[kPathBytes] = {};
  const LPCWSTR pszFolder = pData->GetDriverDirectory();
  if (pszFolder) CopyString(szFolder, sizeof(szFolder), pszFolder, uCodePage, false);

  // Folder and name must fit the path; a folder that leaves no room gives
  // the bare file name rather than a cut path.
  auto makePath = [&](const char* pszName) {
    char szPath[kPathBytes] = {};
    const size_t nFolder = std::strlen(szFolder), nName = std::strlen(pszName);
    if (nFolder + nName < kPathBytes) std::memcpy(szPath, szFolder, nFolder), szPath[nFolder] = '\0';
    std::strncat(szPath, pszName, kPathBytes - 1 - std::strlen(szPath));
    return std::string(szPath);
  };
  const std::string path = SelectChmHelpFile(IsGoHelpSeries(pData), bFileLanguage, makePath, szHelpFile);

  if (!pszTopic || !*pszTopic) return false;
  return ShowChmHelpTopic(pData, bWebLanguage, pszTopic, path);
}

}  // namespace zv::ui
