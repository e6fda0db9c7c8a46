// The help launcher of the printer selection dialogs.
#include "framework/context_help.h"

#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/printer_data_api.h"
#include "framework/ui/help_files.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/htmlhelp.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace {

struct LanguageFile {
  BYTE bLanguage;
  const char* pszStandard;
  const char* pszOem;
};

// One file of each series per UI language; every other language reads the
// English files (the last row).
constexpr LanguageFile kHelpFiles[] = {
    {1, "ZVHARA.CHM", "ZVOARA.CHM"},   {5, "ZVHCSY.CHM", "ZVOCSY.CHM"},   {6, "ZVHDAN.CHM", "ZVODAN.CHM"},
    {7, "ZVHDEU.CHM", "ZVODEU.CHM"},   {8, "ZVHELL.CHM", "ZVOELL.CHM"},   {10, "ZVHESP.CHM", "ZVOESP.CHM"},
    {11, "ZVHFIN.CHM", "ZVOFIN.CHM"},  {12, "ZVHFRA.CHM", "ZVOFRA.CHM"},  {13, "ZVHHEB.CHM", "ZVOHEB.CHM"},
    {14, "ZVHHUN.CHM", "ZVOHUN.CHM"},  {16, "ZVHITA.CHM", "ZVOITA.CHM"},  {17, "ZVHJPN.CHM", "ZVOJPN.CHM"},
    {18, "ZVHKOR.CHM", "ZVOKOR.CHM"},  {19, "ZVHNLD.CHM", "ZVONLD.CHM"},  {20, "ZVHNOR.CHM", "ZVONOR.CHM"},
    {21, "ZVHPLK.CHM", "ZVOPLK.CHM"},  {22, "ZVHPTB.CHM", "ZVOPTB.CHM"},  {24, "ZVHROM.CHM", "ZVOROM.CHM"},
    {25, "ZVHRUS.CHM", "ZVORUS.CHM"},  {29, "ZVHSVE.CHM", "ZVOSVE.CHM"},  {31, "ZVHTRK.CHM", "ZVOTRK.CHM"},
    {192, "ZVHCHS.CHM", "ZVOCHS.CHM"}, {193, "ZVHCHT.CHM", "ZVOCHT.CHM"},
};
constexpr LanguageFile kEnglishFiles = {9, "ZVHENU.CHM", "ZVOENU.CHM"};

bool IsInfoLine(INT id) { return (id >= 1020 && id <= 1022) || id == 1024 || (id >= 1026 && id <= 1030); }

UINT DialogCodePage() {
  const UINT acp = GetACP();
  for (UINT cp : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1253u, 1254u, 1255u, 1256u})
    if (acp == cp) return acp;
  return 0;
}

}  // namespace

CContextHelp::CContextHelp(CApiPrinterData* pPrinterData, bool bOemSeries, DWORD dwLanguage)
    : m_dwLanguage(dwLanguage), m_pPrinterData(pPrinterData), m_bOemSeries(bOemSeries), m_uCodePage(DialogCodePage()) {}

LPCSTR CContextHelp::TopicFor(INT id, INT nKind) {
  if (id == 1 || id == 2) return nullptr;
  // Columns: information lines, list control 1083, controls 1017 and 1061,
  // any other control.
  static const char* const kTopics[][4] = {
      {"74073.html", "74323.html", "74424.html", "74424.html"},
      {"74073.html", "74485.html", "74499.html", "74499.html"},
      {"74073.html", "74461.html", "74496.html", "74496.html"},
      {"74083.html", "74078.html", "74293.html", "74083.html"},
  };
  const int column = IsInfoLine(id) ? 0 : id == 1083 ? 1 : (id == 1017 || id == 1061) ? 2 : 3;
  if (nKind == HelpKindAbout) return "66627.html";
  if (nKind < 0 || nKind > 3) return nullptr;
  return kTopics[nKind][column];
}

void CContextHelp::ShowHelp(HWND, INT nControlId, INT nKind) {
  if (!m_bEnabled) return;
  if (LPCSTR pszTopic = TopicFor(nControlId, nKind)) OpenHelpTopic(pszTopic);
}

void CContextHelp::SelectChmName() {
  const BYTE bLanguage = static_cast<BYTE>(m_dwLanguage & 0xFF);
  const LanguageFile* pFile = &kEnglishFiles;
  for (const LanguageFile& f : kHelpFiles)
    if (f.bLanguage == bLanguage) pFile = &f;
  std::strncpy(m_szChmName, m_bOemSeries ? pFile->pszOem : pFile->pszStandard, sizeof(m_szChmName) - 1);
}

bool CContextHelp::OpenHelpTopic(LPCSTR pszTopic) {
  if (!m_pPrinterData) return false;
  const std::u16string dirW = m_pPrinterData->GetDriverDirectory() ? m_pPrinterData->GetDriverDirectory() : u"";
  std::string dir = m_uCodePage ? zv::U16ToMultiByte(m_uCodePage, dirW) : std::string();
  if (!m_uCodePage)
    for (char16_t c : dirW) dir += static_cast<char>(c & 0xFF);
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  SelectChmName();
  std::string path = dir + "\\" + m_szChmName;
  if (!zv::fw::CanReadFile(path)) path = dir + "\\" + (m_bOemSeries ? kEnglishFiles.pszOem : kEnglishFiles.pszStandard);
  if (!pszTopic || !*pszTopic) return false;
  if (m_pPrinterData->ZvWebHelp(static_cast<BYTE>(m_dwLanguage & 0xFF), pszTopic, path.c_str())) return true;
  const std::u16string pathW = zv::MultiByteToU16(CP_ACP, path);
  const std::u16string topicW = zv::MultiByteToU16(CP_ACP, pszTopic);
  if (HtmlHelpW(nullptr, pathW.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(topicW.c_str()))) return true;
  // The viewer of the Windows folder, by its full path, the page quoted.
  return zv::ui::StartHtmlHelpViewer(path, pszTopic);
}
