// Help of the job-time dialogs.
#include "ui/job_dialog_help.h"

#include <cstring>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"

namespace zv::ui {

namespace {

struct HelpLanguage {
  BYTE bLanguage;
  char szCode[3];
};
constexpr HelpLanguage kHelpLanguages[] = {
    {1, "AR"},  {5, "CZ"},  {6, "DA"},  {7, "DE"},  {8, "GR"},  {9, "EN"},   {10, "ES"},  {11, "FI"},
    {12, "FR"}, {13, "HE"}, {14, "HU"}, {16, "IT"}, {17, "JP"}, {18, "KO"},  {19, "NL"},  {20, "NO"},
    {21, "PO"}, {22, "PT"}, {24, "RO"}, {25, "RU"}, {29, "SW"}, {31, "TU"},  {192, "CS"}, {193, "CT"},
};

constexpr size_t kPathBytes = 260;

}  // namespace

void SelectJobHelpFile(bool bGoSeries, BYTE bLanguage, char szName[kJobHelpFileChars]) {
  const char* code = "EN";
  for (const HelpLanguage& l : kHelpLanguages)
    if (l.bLanguage == bLanguage) code = l.szCode;
  const char name[kJobHelpFileChars] = {'V', 'Q', 'G', bGoSeries ? 'O' : 'K', code[0], code[1], '8', '4',
                                        '.', 'C', 'H', 'M', '\0'};
  std::memcpy(szName, name, sizeof(name));
}

bool IsGoHelpSeries(CPrinterData* pData) {
  if (!pData) return false;
  const ModelHeaderWords words(pData->GetModelHeader());
  return (words.h190 & 0x08000000u) != 0;
}

bool ShowJobDialogHelp(CPrinterData* pData, BYTE bFileLanguage, BYTE bWebLanguage, LPCSTR pszTopic, UINT uCodePage,
                       char szHelpFile[kJobHelpFileChars]) {
  if (!pData || !szHelpFile) return false;
  // The driver folder in 8-bit text (empty when it cannot be converted).
  char szFolder[kPathBytes] = {};
  const LPCWSTR pszFolder = pData->GetDriverDirectory();
  if (pszFolder) CopyString(szFolder, sizeof(szFolder), pszFolder, uCodePage, false);

  const bool bGo = IsGoHelpSeries(pData);
  SelectJobHelpFile(bGo, bFileLanguage, szHelpFile);

  // Folder and name must fit the path; a folder that leaves no room gives
  // the bare file name rather than a cut path.
  auto makePath = [&](char* pszPath, const char* pszName) {
    const size_t nFolder = std::strlen(szFolder), nName = std::strlen(pszName);
    pszPath[0] = '\0';
    if (nFolder + nName < kPathBytes) std::memcpy(pszPath, szFolder, nFolder), pszPath[nFolder] = '\0';
    std::strncat(pszPath, pszName, kPathBytes - 1 - std::strlen(pszPath));
  };
  char szPath[kPathBytes] = {};
  makePath(szPath, szHelpFile);
  HANDLE h = CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
  } else {
    char szEnglish[kJobHelpFileChars] = {};
    SelectJobHelpFile(bGo, 9, szEnglish);
    makePath(szPath, szEnglish);
  }

  if (!pszTopic || !*pszTopic) return false;
  if (pData->ZvWebHelp(bWebLanguage, pszTopic, szPath)) return true;
  return HtmlHelpA(nullptr, szPath, HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(pszTopic)) != nullptr;
}

}  // namespace zv::ui
