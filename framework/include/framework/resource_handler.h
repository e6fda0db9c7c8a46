// Localised user-interface texts of one named module: the "Strings" tables of
// that module, read through CResourceManager, in a fixed language or in the
// user-interface language, with the English section of the common table as
// the fall-back.
//
// Tables: the common table is "Strings" resource 10000; each language has a
// table of its own (kStringsTable... below, chosen by the low byte of the
// language id). The module is never loaded or freed here: it must already be
// loaded in the process. An empty module name means the main module.
#pragma once

#include "framework/resource_manager.h"
#include "platform/types.h"

// Characters of the module-name field, the terminator included.
inline constexpr size_t kResourceHandlerNameChars = 256;
// The common table, and the buffer GetString fills (400 characters and a
// terminator).
inline constexpr WORD kStringsCommonTable = 10000;
inline constexpr INT kResourceHandlerBufferChars = kMaxResourceString + 1;
// Characters (bytes) ToWide and ToMultiByte write at most, the terminator
// included.
inline constexpr INT kResourceHandlerConvertChars = 16384;

// The "Strings" table of a language, by the low byte of its id (Portuguese
// of Portugal, 2070, has its own); the common table for any other language.
WORD GetStringsTableId(WORD wLanguage);

class CResourceHandler {
 public:
  // bLanguageMode 1: always the fixed language id; any other value: the
  // user-interface language. bPlatform is kept and read by nothing here.
  CResourceHandler(BYTE bLanguageMode, WORD wFixedLanguage, BYTE bPlatform);
  // A module name of 256 characters or more does not fit the name field: it
  // is refused, and every lookup of the object then finds nothing (it never
  // falls on another module, not even the main one).
  CResourceHandler(LPCWSTR pszModuleFile, BYTE bLanguageMode, WORD wFixedLanguage, BYTE bPlatform);
  virtual ~CResourceHandler();
  CResourceHandler(const CResourceHandler&) = delete;
  CResourceHandler& operator=(const CResourceHandler&) = delete;

  // Fills pszBuffer (cchBuffer characters; 401 hold every text) with string
  // wId and returns the manager's result: the length, 0 for an empty text,
  // negative when the id is missing. A missing or empty text in the chosen
  // language is replaced by the English text of the common table (or an
  // empty one) while the result stays that of the chosen language. A null
  // buffer returns 0 at once. *pbWide, when given, becomes 1 for a text of a
  // UTF-16 table, 0 for one of a narrow table.
  INT GetString(WORD wId, LPWSTR pszBuffer, INT cchBuffer, BYTE* pbWide, BYTE bForceEnglish);

  // Conversions in the system ANSI code page into buffers of
  // kResourceHandlerConvertChars characters (bytes); always terminated.
  static void ToWide(LPWSTR pszBuffer, LPCSTR pszText);
  static void ToMultiByte(LPSTR pszBuffer, LPCWSTR pszText);

  BYTE GetPlatform() const { return m_bPlatform; }
  bool IsNameRefused() const { return m_bNameRefused; }

 private:
  CResourceManager m_manager;
  HMODULE m_hModule = nullptr;
  BYTE m_bPlatform = 0;
  BYTE m_bLanguageMode = 0;
  WORD m_wFixedLanguage = 0;
  WCHAR m_szModuleFile[kResourceHandlerNameChars] = {};
  bool m_bNameRefused = false;
};
