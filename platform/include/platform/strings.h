// Text: UTF-16 string helpers, code page conversions, DBCS helpers and the
// printf-style formatters (narrow and wide) with Windows semantics.
//
// Code pages: CP_ACP is the process ANSI code page (setting "AnsiCodePage",
// default 1252), CP_OEMCP the OEM code page (setting "OemCodePage", default
// 437). Single- and double-byte code pages (437, 850, 852, 866, 874, 932, 936,
// 949, 950, 1250-1258, 1361, ...) convert through tables built on first use;
// CP_UTF8 is converted directly.
//
// Wide formats: %s and %ls take a WCHAR string, %S and %hs a narrow (ANSI)
// string, %c a WCHAR, %C and %hc a narrow char. Narrow formats: %s and %hs take
// a narrow string, %S, %ls and %ws a WCHAR string, %C and %lc a WCHAR. %ld and
// %lu are 32-bit (as on Windows); %lld, %I64d, %zd and %Id are 64-bit; %p
// prints 16 upper-case hex digits; %n is not supported (its argument is
// skipped). NULL strings print "(null)".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/types.h"

// ---------------------------------------------------------------------------
// Code pages

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];  // pairs of first/last lead byte, ended by 0,0
};
static_assert(sizeof(CPINFO) == 20);
using LPCPINFO = CPINFO*;

// Returns the number of WCHARs written (or needed when cchWideChar is 0); a
// cbMultiByte of -1 converts up to and including the terminating NUL. Fails
// (returns 0) with ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS,
// ERROR_INSUFFICIENT_BUFFER (the buffer's content is then unspecified) or, with
// MB_ERR_INVALID_CHARS, ERROR_NO_UNICODE_TRANSLATION. Invalid input otherwise
// becomes U+FFFD (UTF-8) or the code page's default character.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// Returns the number of bytes written (or needed when cbMultiByte is 0).
// Characters the code page lacks become lpDefaultChar (or '?') and set
// *lpUsedDefaultChar; both must be NULL for CP_UTF8, where lone surrogates
// become U+FFFD (or fail with WC_ERR_INVALID_CHARS). No best-fit mapping.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT CodePage);
BOOL GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo);
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
BOOL IsDBCSLeadByte(BYTE TestChar);  // in the ANSI code page
// Next character of a string in the code page (a DBCS pair counts as one);
// stays on the terminating NUL.
LPSTR CharNextExA(WORD CodePage, LPCSTR lpCurrentChar, DWORD dwFlags);
LPSTR CharNextA(LPCSTR lpsz);
LPWSTR CharNextW(LPCWSTR lpsz);

// ---------------------------------------------------------------------------
// lstr* (NULL strings count as empty). lstrcmp orders like a word sort: case
// is compared only when the strings differ in nothing else, lower case
// first ("a" < "b" < "B" < "c"); lstrcmpi ignores case (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic, full-width Latin). The narrow forms read the ANSI code page.

int lstrlenW(LPCWSTR lpString);
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
// Copies at most iMaxLength - 1 characters and always terminates.
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);

int lstrlenA(LPCSTR lpString);
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

// ---------------------------------------------------------------------------
// Formatting

// wsprintf/wvsprintf: the buffer is taken to hold 1024 characters with the
// terminating NUL; longer output is cut there. Return the characters stored
// (without the NUL).
int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);

// wnsprintf/wvnsprintf: write at most cchDest characters with the NUL; return
// the characters stored, or -1 when the output was cut (the buffer then holds
// the first cchDest - 1 characters) or the arguments are invalid.
int wvnsprintfA(LPSTR lpOut, int cchLimitIn, LPCSTR lpFmt, va_list arglist);
int wnsprintfA(LPSTR lpOut, int cchLimitIn, LPCSTR lpFmt, ...);
int wvnsprintfW(LPWSTR lpOut, int cchLimitIn, LPCWSTR lpFmt, va_list arglist);
int wnsprintfW(LPWSTR lpOut, int cchLimitIn, LPCWSTR lpFmt, ...);

// ---------------------------------------------------------------------------
// StringCch* / StringCb*: the destination is always terminated (when its size
// is not 0); output that does not fit is cut and reported.

#define STRSAFE_MAX_CCH 2147483647
#define STRSAFE_E_INSUFFICIENT_BUFFER static_cast<HRESULT>(0x8007007A)
#define STRSAFE_E_INVALID_PARAMETER static_cast<HRESULT>(0x80070057)
#define STRSAFE_E_END_OF_FILE static_cast<HRESULT>(0x80070026)

HRESULT StringCchVPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, va_list argList);
HRESULT StringCchPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, ...);
HRESULT StringCchCopyW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSrc);
HRESULT StringCchCopyNW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSrc, size_t cchToCopy);
HRESULT StringCchCatW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSrc);
// Fails (STRSAFE_E_INVALID_PARAMETER, *pcchLength = 0) when no NUL is found
// within cchMax characters.
HRESULT StringCchLengthW(LPCWSTR psz, size_t cchMax, size_t* pcchLength);
HRESULT StringCbVPrintfW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszFormat, va_list argList);
HRESULT StringCbPrintfW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszFormat, ...);
HRESULT StringCbCopyW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszSrc);
HRESULT StringCbCatW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszSrc);

HRESULT StringCchVPrintfA(LPSTR pszDest, size_t cchDest, LPCSTR pszFormat, va_list argList);
HRESULT StringCchPrintfA(LPSTR pszDest, size_t cchDest, LPCSTR pszFormat, ...);
HRESULT StringCchCopyA(LPSTR pszDest, size_t cchDest, LPCSTR pszSrc);
HRESULT StringCchCopyNA(LPSTR pszDest, size_t cchDest, LPCSTR pszSrc, size_t cchToCopy);
HRESULT StringCchCatA(LPSTR pszDest, size_t cchDest, LPCSTR pszSrc);
HRESULT StringCchLengthA(LPCSTR psz, size_t cchMax, size_t* pcchLength);
HRESULT StringCbVPrintfA(LPSTR pszDest, size_t cbDest, LPCSTR pszFormat, va_list argList);
HRESULT StringCbPrintfA(LPSTR pszDest, size_t cbDest, LPCSTR pszFormat, ...);
HRESULT StringCbCopyA(LPSTR pszDest, size_t cbDest, LPCSTR pszSrc);
HRESULT StringCbCatA(LPSTR pszDest, size_t cbDest, LPCSTR pszSrc);

// ---------------------------------------------------------------------------
// Helpers for C++ code

namespace zv {

// Length of a NUL-terminated UTF-16 string (0 for NULL), and the same bounded
// by `max`.
size_t StrLen(const char16_t* s);
size_t StrLenN(const char16_t* s, size_t max);

// Copies src (NULL = empty) into dst of `capacity` units, cutting it if needed;
// dst is always terminated when capacity > 0. True when all of src fitted.
bool StrCopy(char16_t* dst, size_t capacity, const char16_t* src);
bool StrCopy(char16_t* dst, size_t capacity, std::u16string_view src);

// Ordinal comparisons (-1, 0, 1); the I forms fold case as lstrcmpiW does.
int StrCmp(std::u16string_view a, std::u16string_view b);
int StrCmpI(std::u16string_view a, std::u16string_view b);
bool EqualsI(std::u16string_view a, std::u16string_view b);

// Position of needle in hay at or after `from`, or npos; FindI ignores case.
size_t Find(std::u16string_view hay, std::u16string_view needle, size_t from = 0);
size_t FindI(std::u16string_view hay, std::u16string_view needle, size_t from = 0);

char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
std::u16string ToUpper(std::u16string_view s);
std::u16string ToLower(std::u16string_view s);

// A NUL-terminated UTF-16 string as std::u16string (NULL = empty).
std::u16string U16(const char16_t* s);

// UTF-8 <-> UTF-16; invalid input (lone surrogates, bad UTF-8) becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// The same, appended to `out`. Three bytes per UTF-16 unit always suffice:
// with that much room reserved beforehand nothing is moved, so a caller
// can wipe the one copy a secret leaves.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view s);
// Appends one code point as UTF-8 (a lone surrogate is written as its own
// three-byte form; callers that want U+FFFD replace it first).
void AppendUtf8(std::string& out, char32_t c);
std::u16string Utf8ToUtf16(std::string_view s);

// Code page conversions of whole strings (no NUL handling; embedded NULs are
// converted like any character). Unmappable characters become the default
// character; *usedDefault tells whether that happened. An unknown code page
// gives an empty result.
std::u16string MultiByteToU16(UINT codePage, std::string_view s);
std::string U16ToMultiByte(UINT codePage, std::u16string_view s, bool* usedDefault = nullptr);

}  // namespace zv
