// Reader of the driver's "Strings" text resources: plain texts holding the
// user-interface strings of several languages in sections headed by
// "[%04x]" (the language id) at the start of a line. Entries are lines that
// start with the string number followed by one or more double-quoted pieces.
//
// The manager never copies or frees the texts: they point into the locked
// resource data of their module, which must stay loaded while they are used.
#pragma once

#include "platform/types.h"

// Driver-specific ids of the two Chinese languages.
constexpr WORD kLangSimplifiedChinese = 192;
constexpr WORD kLangTraditionalChinese = 193;
constexpr WORD kLangEnglish = 9;

// The longest string GetString returns (characters, terminator excluded).
constexpr INT kMaxResourceString = 400;

class CResourceManager {
 public:
  CResourceManager();
  virtual ~CResourceManager();

  // Main table (the language texts).
  bool LoadStringTable(HMODULE hModule, LPCSTR pszId, LPCSTR pszType);
  // OEM table.
  bool LoadStringTable2(HMODULE hModule, LPCSTR pszId, LPCSTR pszType);
  // OEM table, UTF-16 text taken as it is (no byte-order mark check).
  bool LoadStringTable2W(HMODULE hModule, LPCWSTR pszId, LPCWSTR pszType);
  // The whole-text (common) resource.
  bool LoadCommonTable(HMODULE hModule, LPCSTR pszId, LPCSTR pszType);

  bool SelectLanguage(WORD wLanguage);
  bool SelectLanguage2(WORD wLanguage);

  // The string's length, or -1 (empty buffer) when it is missing. A null
  // buffer receives nothing but the length is still returned.
  INT GetString(UINT uId, LPWSTR pszBuffer, INT cchBuffer, INT* pnForm);
  INT GetString2(UINT uId, LPWSTR pszBuffer, INT cchBuffer, INT* pnForm);
  INT GetCommonStrings(UINT uId, LPWSTR pszBuffer, INT cchBuffer);

  void SaveTablePosition();
  void RestoreTablePosition();
  void ResetTable();

  LPSTR CopyString(LPSTR pszBuffer, LPCWSTR pszText, bool bConvert);

  WORD ProbeUIFont(WORD wLanguage);

  WORD GetCurrentLanguage() const { return m_wCurrentLanguage; }
  WORD GetUserLanguage() const { return m_wUserLanguage; }
  INT GetCodePage() const { return m_nCodePage; }
  BYTE GetSelectedForm() const { return m_bWide; }
  // True when the main table has a UTF-16 or a narrow text.
  bool IsMainTableLoaded() const { return m_pwszText != nullptr || m_pszText != nullptr; }

  // The language chosen at construction: the user's default language, the
  // Chinese ids folded, Catalan taken from the user locale, English (9) when
  // an East Asian language has no font installed.
  WORD GetUILanguage();

 private:
  WORD m_wCurrentLanguage = 0;
  WORD m_wUserLanguage = 0;

  const WCHAR* m_pwszText = nullptr;
  INT m_nWideStart = -1;
  INT m_nWideLength = 0;
  const WCHAR* m_pwszSavedText = nullptr;
  INT m_nWideSavedLength = 0;

  const char* m_pszText = nullptr;
  INT m_nNarrowStart = -1;
  INT m_nNarrowLength = 0;
  const char* m_pszSavedText = nullptr;
  INT m_nNarrowSavedLength = 0;

  // The default (English) table, both forms.
  const char* m_pszDefaultText = nullptr;
  INT m_nDefaultLength = 0;
  const WCHAR* m_pwszDefaultText = nullptr;
  INT m_nWideDefaultLength = 0;

  BYTE m_bWide = 0;

  const WCHAR* m_pwszCommon = nullptr;
  INT m_nCommonWideLength = 0;
  const char* m_pszCommon = nullptr;
  INT m_nCommonLength = 0;

  const WCHAR* m_pwszOem = nullptr;
  INT m_nOemWideStart = 0;
  INT m_nOemWideLength = 0;
  const char* m_pszOem = nullptr;
  INT m_nOemStart = 0;
  INT m_nOemLength = 0;

  INT m_nCodePage = 1250;

  // Where the last few strings looked up in the main table were found (the
  // texts are plain and long; a page may ask for the same name again and
  // again), by text, section start and id. Emptied when a table is loaded.
  struct StringMemo {
    const void* pText = nullptr;
    INT nLength = 0;
    INT nStart = 0;
    UINT uId = 0;
    INT nMatch = -1;
  };
  static constexpr int kStringMemoSize = 8;
  StringMemo m_stringMemo[kStringMemoSize];
  int m_nNextStringMemo = 0;
  template <typename Locate>
  INT MemoLocate(const void* pText, INT nLength, INT nStart, UINT uId, Locate locate);
  void ForgetStringPositions();
};

// The system's default language, the Chinese ids folded; 1033 when it
// cannot be read.
WORD GetDefaultLangId();
// Folds the Chinese language ids to 192 (simplified) and 193 (traditional).
void MapChineseLangId(WORD* pwLanguage);
// 0x0403 when the user locale's language is Catalan, else the id.
WORD MapCatalanLangId(WORD wLanguage);
// The "Strings" resource that holds a language's table in the user-interface
// resource module, by the language's low byte (the full id 0x0816, Portuguese
// of Portugal, has its own); 170, the English table, for any other language.
WORD GetLanguageTableId(WORD wLanguage);
