// CPrintOption: construction, and the text and system functions its
// prompts share.
#include "ui/print_option.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace zv::ui {
namespace {

constexpr char kConvertError[] = "BaseDlg::CopyString(): Error - Could not convert the string!\n";
// Upper bound on the destination size the narrow CopyString reports to the conversion, however
// large the caller's buffer is.
constexpr size_t kMaxNarrowBytes = 16384;
// Also the "no end found" answer of CaptionLength: a caller that gets exactly 260 leaves the text
// untouched.
constexpr size_t kMaxCaption = 260;
constexpr WCHAR kUserRoot[] = u"SOFTWARE\\Morvade Quel";
constexpr DWORD kMaxBridgePrinterName = 520;  // bytes of "PrinterName"

// Primary-language bytes whose captions carry the mnemonic in brackets:
// "Print(&P)".
constexpr BYTE kBracketLanguages[] = {1, 13, 17, 18, 30, 41, 192, 193};

// Stops at the terminator or after 260 characters, so a text with no early terminator is not read
// further than that.
size_t CaptionLength(LPCWSTR pszCaption) {
  size_t n = 0;
  while (n < kMaxCaption && pszCaption[n]) ++n;
  return n;
}

// Closes the gap by moving the tail together with its terminator. With "Print(&P)", cch 9, at 5
// and count 4, one character (the terminator) moves to index 5 and "Print" remains. The clamp
// keeps a bracket cut off at the end from reaching past the text; `at` must not exceed cch.
void Erase(LPWSTR pszCaption, size_t cch, size_t at, size_t count) {
  count = std::min(count, cch - at);
  std::memmove(pszCaption + at, pszCaption + at + count, (cch - at - count + 1) * sizeof(WCHAR));
}

// The caption's first ampersand dropped, unless it holds a doubled one.
void DropFirstAmpersand(LPWSTR pszCaption, size_t cch) {
  const std::u16string_view text(pszCaption, cch);
  if (text.find(u"&&") != std::u16string_view::npos) return;
  const size_t at = text.find(u'&');
  if (at != std::u16string_view::npos) Erase(pszCaption, cch, at, 1);
}

// Lower-cased, so a search for a lower-case program name matches however the path is spelled.
std::u16string ProgramPath() {
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  return zv::ToLower(std::u16string(szPath, std::min<size_t>(std::char_traits<char16_t>::length(szPath), MAX_PATH)));
}

zv::version::OsVersion Version() {
  OSVERSIONINFOW info{};
  // The call fails unless the structure's size is filled in first.
  info.dwOSVersionInfoSize = sizeof(info);
  zv::version::OsVersion v;
  if (GetVersionExW(&info)) {
    v.major = info.dwMajorVersion;
    v.minor = info.dwMinorVersion;
  }
  return v;
}

}  // namespace

// m_uCodePage steers both CopyString overloads: nonzero converts through that page, zero copies
// character by character. It takes the system's ANSI page only if kCodePages lists it, and
// otherwise keeps its initial value.
CPrintOption::CPrintOption() {
  const UINT uAnsi = GetACP();
  if (std::find(std::begin(kCodePages), std::end(kCodePages), uAnsi) != std::end(kCodePages)) m_uCodePage = uAnsi;
}

CPrintOption::~CPrintOption() {
  m_jobAccountingIds.RemoveAll();
  m_userLogins.RemoveAll();
  m_userBoxes.RemoveAll();
}

// Returns pszDest in every case. A null source, a failed conversion or a text that does not fit
// leaves an empty string, not a shortened one.
LPWSTR CPrintOption::CopyString(LPWSTR pszDest, size_t cchDest, LPCSTR pszSource) {
  if (!pszDest || cchDest == 0) return pszDest;
  pszDest[0] = u'\0';
  if (!pszSource) return pszDest;
  const size_t cbSource = std::strlen(pszSource);
  if (m_uCodePage != 0) {
    // The length of -1 converts the terminator too, so the buffer must have room for it and a
    // result of 0 can only mean failure.
    const int cch = MultiByteToWideChar(m_uCodePage, 0, pszSource, -1, pszDest,
                                        static_cast<int>(std::min<size_t>(cchDest, 0x7FFFFFFF)));
    if (cch == 0) {
      DebugPrint("%s", kConvertError);
      pszDest[0] = u'\0';
    }
    return pszDest;
  }
  if (cbSource >= cchDest) {
    DebugPrint("%s", kConvertError);
    return pszDest;
  }
  // Going through unsigned char keeps byte 0xE9 as U+00E9; a signed char would be extended to
  // 0xFFE9.
  for (size_t i = 0; i < cbSource; ++i) pszDest[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszSource[i]));
  pszDest[cbSource] = u'\0';
  return pszDest;
}

// bForce asks for a real conversion even when m_uCodePage is 0, using the system's ANSI page.
// Failures leave an empty string, as in the wide overload.
LPSTR CPrintOption::CopyString(LPSTR pszDest, size_t cbDest, LPCWSTR pszSource, bool bForce) {
  if (!pszDest || cbDest == 0) return pszDest;
  cbDest = std::min(cbDest, kMaxNarrowBytes);
  pszDest[0] = '\0';
  if (!pszSource) return pszDest;
  if (bForce || m_uCodePage != 0) {
    const int cb = WideCharToMultiByte(m_uCodePage ? m_uCodePage : CP_ACP, 0, pszSource, -1, pszDest,
                                       static_cast<int>(cbDest), nullptr, nullptr);
    if (cb == 0) {
      DebugPrint("%s", kConvertError);
      pszDest[0] = '\0';
    }
    return pszDest;
  }
  const size_t cch = std::char_traits<char16_t>::length(pszSource);
  if (cch >= cbDest) {
    DebugPrint("%s", kConvertError);
    return pszDest;
  }
  // Keeps the low byte only, the exact reverse of the wide overload's byte copy for characters up
  // to U+00FF.
  for (size_t i = 0; i < cch; ++i) pszDest[i] = static_cast<char>(pszSource[i] & 0xFF);
  pszDest[cch] = '\0';
  return pszDest;
}

void CPrintOption::RemoveMnemonic(CPrinterData* pData, LPWSTR pszCaption) {
  if (!pszCaption) return;
  const size_t cch = CaptionLength(pszCaption);
  if (cch == kMaxCaption) return;  // longer than a caption: left alone
  // Without printer data the language counts as 0, which is not a bracket language.
  const BYTE bLanguage = pData ? static_cast<BYTE>(pData->GetLanguageId() & 0xFF) : 0;
  if (std::find(std::begin(kBracketLanguages), std::end(kBracketLanguages), bLanguage) ==
      std::end(kBracketLanguages)) {
    DropFirstAmpersand(pszCaption, cch);
    return;
  }
  const std::u16string_view text(pszCaption, cch);
  // The bracketed form is tried first; removing just the ampersand would leave "Print(P)".
  if (const size_t at = text.find(u"(&"); at != std::u16string_view::npos) {
    Erase(pszCaption, cch, at, 4);  // "(&P)"
  } else if (const size_t amp = text.find(u'&'); amp != std::u16string_view::npos) {
    Erase(pszCaption, cch, amp, 1);
  }
}

// Ignores the language, so brackets stay: "Print(&P)" becomes "Print(P)".
void CPrintOption::RemoveAmpersand(LPWSTR pszCaption) {
  if (!pszCaption) return;
  const size_t cch = CaptionLength(pszCaption);
  if (cch == kMaxCaption) return;
  DropFirstAmpersand(pszCaption, cch);
}

// Reads a value from the printer's own subkey of kUserRoot. *pcbData is in bytes and holds the
// buffer size on entry; a null pData asks only for the stored size, which ClearOneTimeValues
// relies on. The value's type is not passed back.
bool CPrintOption::QueryUserRegValue(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData,
                                     CPrinterData* pPrinterData) {
  if (!pszValueName || !pcbData || !pPrinterData) return false;
  HKEY hRoot = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserRoot, 0, KEY_READ, &hRoot) != ERROR_SUCCESS) return false;
  std::u16string printer;
  if (LPCWSTR pszFull = pPrinterData->GetFullPrinterName()) printer = pszFull;
  if (ProgramPath().find(u"splwow64.exe") != std::u16string::npos) {
    // The print bridge names the application's printer in the root key.
    WCHAR szName[kMaxBridgePrinterName / sizeof(WCHAR) + 1] = {};
    // 520 bytes fill 260 of the 261 characters, so the last one stays zero and ends a value stored
    // without a terminator.
    DWORD cb = kMaxBridgePrinterName;
    DWORD type = 0;
    if (RegQueryValueExW(hRoot, u"PrinterName", nullptr, &type, reinterpret_cast<LPBYTE>(szName), &cb) ==
            ERROR_SUCCESS &&
        type == REG_SZ && szName[0])
      printer = std::u16string(szName, std::min<size_t>(std::char_traits<char16_t>::length(szName), cb / 2));
  }
  RegCloseKey(hRoot);

  CHAR szName[MAX_PATH * 2] = {};
  CopyString(szName, sizeof(szName), printer.c_str(), false);
  // Empty when there is no printer name or it did not convert or fit; the key path would then lack
  // its printer part.
  if (!szName[0]) return false;
  pPrinterData->ConvertPrinterNameToRegPrinterNameA(szName);
  // A backslash separates key levels, so it cannot stand inside the printer's key name:
  // "\\srv\lp1" would become ",,srv,lp1".
  std::replace(szName, szName + strnlen(szName, sizeof(szName)), '\\', ',');
  WCHAR szKeyName[MAX_PATH * 2] = {};
  CopyString(szKeyName, MAX_PATH * 2, szName);
  const std::u16string key = std::u16string(kUserRoot) + u"\\" + szKeyName;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  WCHAR szValue[MAX_PATH] = {};
  CopyString(szValue, MAX_PATH, pszValueName);
  DWORD type = 0;
  const LONG rc = RegQueryValueExW(hKey, szValue, nullptr, &type, static_cast<LPBYTE>(pData), pcbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrintOption::IsWin7() {
  const zv::version::OsVersion v = Version();
  return v.major == 6 && v.minor == 1;
}

bool CPrintOption::IsWin8OrLater() {
  const zv::version::OsVersion v = Version();
  // 10.0 passes on the major number alone; 6.2 and 6.3 need the minor test, which 6.1 fails.
  return v.major > 6 || (v.major == 6 && v.minor > 1);
}

}  // namespace zv::ui
