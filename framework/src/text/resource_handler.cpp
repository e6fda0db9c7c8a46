#include "framework/resource_handler.h"

#include <cstring>

#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/strings.h"

namespace {

struct StringsTable {
  BYTE bLanguage;
  WORD wTable;
};
constexpr StringsTable kStringsTables[] = {
    {1, 10026},  {3, 10032},  {5, 10014},  {6, 10010},  {7, 10003},   {8, 10020},   {10, 10006},
    {11, 10011}, {12, 10002}, {13, 10031}, {14, 10027}, {16, 10004},  {17, 10013},  {18, 10015},
    {19, 10001}, {20, 10012}, {21, 10030}, {22, 10005}, {24, 10023},  {25, 10025},  {29, 10028},
    {30, 10019}, {31, 10018}, {42, 10033}, {192, 10016}, {193, 10017},
};
constexpr WORD kPortugueseOfPortugal = 2070;
constexpr WORD kPortugueseOfPortugalTable = 10007;
constexpr WORD kEnglishId = 1033;
constexpr char kStringsType[] = "Strings";

}  // namespace

WORD GetStringsTableId(WORD wLanguage) {
  if (wLanguage == kPortugueseOfPortugal) return kPortugueseOfPortugalTable;
  for (const StringsTable& t : kStringsTables)
    if (t.bLanguage == LOBYTE(wLanguage)) return t.wTable;
  return kStringsCommonTable;
}

CResourceHandler::CResourceHandler(BYTE bLanguageMode, WORD wFixedLanguage, BYTE bPlatform)
    : m_bPlatform(bPlatform), m_bLanguageMode(bLanguageMode), m_wFixedLanguage(wFixedLanguage) {}

CResourceHandler::CResourceHandler(LPCWSTR pszModuleFile, BYTE bLanguageMode, WORD wFixedLanguage, BYTE bPlatform)
    : CResourceHandler(bLanguageMode, wFixedLanguage, bPlatform) {
  if (pszModuleFile == nullptr) return;
  if (zv::StrLenN(pszModuleFile, kResourceHandlerNameChars) >= kResourceHandlerNameChars) {
    m_bNameRefused = true;
    return;
  }
  zv::StrCopy(m_szModuleFile, kResourceHandlerNameChars, pszModuleFile);
}

CResourceHandler::~CResourceHandler() = default;

INT CResourceHandler::GetString(WORD wId, LPWSTR pszBuffer, INT cchBuffer, BYTE* pbWide, BYTE bForceEnglish) {
  WORD wLanguage = m_manager.GetUserLanguage();
  if (m_bLanguageMode == 1)
    wLanguage = m_wFixedLanguage;
  else if (bForceEnglish)
    wLanguage = kEnglishId;
  if (pszBuffer == nullptr) return 0;
  if (m_bNameRefused) {
    if (cchBuffer > 0) pszBuffer[0] = 0;
    return -1;
  }

  if (!m_manager.IsMainTableLoaded()) {
    if (m_hModule == nullptr) m_hModule = GetModuleHandleW(m_szModuleFile[0] ? m_szModuleFile : nullptr);
    m_manager.LoadStringTable(m_hModule, MAKEINTRESOURCEA(kStringsCommonTable), kStringsType);
    m_manager.SaveTablePosition();
    m_manager.LoadStringTable(m_hModule, MAKEINTRESOURCEA(GetStringsTableId(wLanguage)), kStringsType);
  }

  if (bForceEnglish)
    m_manager.SelectLanguage(kLangEnglish);
  else if (!m_manager.SelectLanguage(wLanguage))
    m_manager.SelectLanguage(kLangEnglish);

  INT nForm = 0;
  const INT nResult = m_manager.GetString(wId, pszBuffer, cchBuffer, &nForm);
  if (nResult > 0) {
    if (pbWide != nullptr) *pbWide = static_cast<BYTE>(nForm != 0);
    return nResult;
  }

  // The English text of the common table stands in for it.
  m_manager.RestoreTablePosition();
  m_manager.SelectLanguage(kLangEnglish);
  if (m_manager.GetString(wId, pszBuffer, cchBuffer, &nForm) >= 0 && pbWide != nullptr)
    *pbWide = static_cast<BYTE>(nForm != 0);
  m_manager.ResetTable();
  m_manager.SelectLanguage(LOBYTE(wLanguage));
  return nResult;
}

void CResourceHandler::ToWide(LPWSTR pszBuffer, LPCSTR pszText) {
  if (pszBuffer == nullptr) return;
  pszBuffer[0] = 0;
  if (pszText == nullptr) return;
  const INT cb = static_cast<INT>(::strnlen(pszText, kResourceHandlerConvertChars - 1));
  const int n = MultiByteToWideChar(CP_ACP, 0, pszText, cb, pszBuffer, kResourceHandlerConvertChars - 1);
  pszBuffer[n > 0 ? n : 0] = 0;
}

void CResourceHandler::ToMultiByte(LPSTR pszBuffer, LPCWSTR pszText) {
  if (pszBuffer == nullptr) return;
  pszBuffer[0] = 0;
  if (pszText == nullptr) return;
  const INT cch = static_cast<INT>(zv::StrLenN(pszText, kResourceHandlerConvertChars - 1));
  const int n =
      WideCharToMultiByte(CP_ACP, 0, pszText, cch, pszBuffer, kResourceHandlerConvertChars - 1, nullptr, nullptr);
  pszBuffer[n > 0 ? n : 0] = 0;
}
