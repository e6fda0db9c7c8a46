// Tests and edits of the byte texts that the job ticket quotes or takes from
// the user: the PJL quoted-string test (shared by the PDL modules' job
// information and the PrintTicket code) and the two small text helpers of
// the box dialogs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"

// The PrintTicket code's support helpers besides XML: private blocks of any
// DEVMODE, the user-interface language and its code page, string
// conversions into buffers of a known capacity, the base64 codec of the
// DEVMODE snapshot, the PJL text test, the Unicode-name switch and UTF-8 job
// names.
class CPrinterData;

class CPTPCSupport {
 public:
  // Base64 flags.
  static constexpr DWORD kBase64NoPad = 1;
  static constexpr DWORD kBase64NoCrLf = 2;

  CPTPCSupport() = default;
  CPTPCSupport(const CPTPCSupport&) = delete;
  CPTPCSupport& operator=(const CPTPCSupport&) = delete;
  virtual ~CPTPCSupport();

  // The first block with the id and sub-id in the DEVMODE's private area
  // (dmDriverExtra bytes after dmSize), walked within the area; only a block
  // whose content may be read is handed out. Null when there is none. The
  // caller has checked the DEVMODE against the bytes it holds.
  static PrivateBlockHeader* FindPrivateData(DEVMODEW* pDevMode, WORD wId, WORD wSubId);

  // The user default locale's default language (1033 when unreadable).
  static LANGID GetUILangID(int nKind);
  // The ANSI code page of a language (by its primary language).
  static UINT GetCodePage(LANGID wLang);

  // Multibyte to wide into cchDest characters: with bConvert through the
  // code page (-1: that of the user-interface language, 0: ANSI), else each
  // byte widened as a signed 8-bit value. The text is cut on a character
  // boundary to fit and always terminated; a failed conversion leaves it
  // empty. Returns pszDest.
  static WCHAR* CopyString(WCHAR* pszDest, size_t cchDest, const char* pszSrc, int bConvert, int nCodePage);
  // Wide to multibyte into cbDest bytes, the same rules (without conversion
  // each code unit's low byte is kept).
  static char* CopyStringToMultiByte(char* pszDest, size_t cbDest, const WCHAR* pszSrc, int bConvert,
                                     int nCodePage);

  // Characters the text of cb bytes needs (0 above 0x1FFFFFFF bytes).
  static DWORD GetBase64Length(DWORD cb, DWORD dwFlags);
  // Encodes into *pcch characters (no fewer than GetBase64Length); *pcch
  // receives the characters written. 1 done, 0 refused (nothing written).
  static int EncodeBase64(const BYTE* pData, DWORD cb, char* pszText, DWORD* pcch, DWORD dwFlags);
  static int DecodeBase64Char(char c);
  // Decodes up to cch characters or the first zero byte into *pcb bytes
  // (null buffer: count only); *pcb receives the length the whole text
  // decodes to. 1 when all of it was stored, else 0.
  static int DecodeBase64(const char* pszText, DWORD cch, BYTE* pData, DWORD* pcb);

  // 1 when the terminated text may stand between the double quotes of a PJL
  // value: it holds no byte from 1 to 31 and no double quote (bytes from
  // 0x80 on are accepted); else 0. A null text holds nothing and passes.
  static int IsValidPJLString(const char* psz);
  // The same test over at most cb bytes: the text ends at its first zero
  // byte or after cb bytes, whichever comes first (for fixed-size fields
  // that may lack a terminator).
  static int IsValidPJLString(const char* p, std::size_t cb);

  // The machine-wide switch "IsUnicodeModel" (1 when missing or unreadable).
  static int IsUnicodeModel();
  // The ANSI name as UTF-8 in cbDest bytes (cut on a character boundary,
  // terminated); returns pszDest.
  char* MakeJobName(const char* pszName, char* pszDest, size_t cbDest, CPrinterData* pPrinterData, int bNoStamp);

 private:
  char* m_pBuffer = nullptr;  // owned, freed by the destructor
};

class CHDDUBOXDlg {
 public:
  // Ends the text at its first blank (0x20), if any; returns the text
  // (null for null).
  static char* CutAtBlank(char* psz);
  // 1 when every byte of the terminated text is a digit 0 to 9 (an empty
  // text included), else 0. A null text counts as empty.
  static int IsAllDigits(const char* psz);
};

// Byte texts put between the double quotes of a PJL line.
namespace pjltext {

// A backslash before every double quote and backslash.
inline std::string EscapePjl(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The number of backslash bytes the text ends with (an odd run would escape
// the closing quote).
inline std::size_t TrailingBackslashes(std::string_view text) {
  std::size_t run = 0;
  while (run < text.size() && text[text.size() - 1 - run] == '\\') ++run;
  return run;
}

}  // namespace pjltext
