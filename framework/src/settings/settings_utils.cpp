// Shared utilities of the settings accessors: text conversion and copies,
// private blocks, page lists, layout and system tests, language names.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/settings/driver_control.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

// ---- Text --------------------------------------------------------------------------

void CopyString(LPWSTR pszDest, INT cchDest, LPCSTR pszSource) {
  if (!pszDest || cchDest <= 0) return;
  if (!pszSource) pszSource = "";
  if (GetACP() == 0) {
    // No ANSI code page: one character per byte.
    INT i = 0;
    for (; i < cchDest - 1 && pszSource[i]; ++i) pszDest[i] = static_cast<WCHAR>(static_cast<BYTE>(pszSource[i]));
    pszDest[i] = 0;
    return;
  }
  if (MultiByteToWideChar(CP_ACP, 0, pszSource, -1, pszDest, cchDest) == 0) {
    DebugPrint("CopyString(): Error - Could not convert the string!\n");
    pszDest[0] = 0;
  }
  pszDest[cchDest - 1] = 0;
}

void CopyString(LPSTR pszDest, INT cchDest, LPCWSTR pszSource) {
  if (!pszDest || cchDest <= 0) return;
  if (!pszSource) pszSource = u"";
  if (GetACP() == 0) {
    INT i = 0;
    for (; i < cchDest - 1 && pszSource[i]; ++i) pszDest[i] = static_cast<CHAR>(pszSource[i]);
    pszDest[i] = 0;
    return;
  }
  if (WideCharToMultiByte(CP_ACP, 0, pszSource, -1, pszDest, cchDest, nullptr, nullptr) == 0) {
    DebugPrint("CopyString(): Error - Could not convert the string!\n");
    pszDest[0] = 0;
  }
  pszDest[cchDest - 1] = 0;
}

LPSTR ToAnsiString(LPCWSTR pszText) {
  if (!pszText) return nullptr;
  int cb = WideCharToMultiByte(CP_ACP, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  if (cb <= 0) return nullptr;
  auto* psz = static_cast<LPSTR>(std::malloc(static_cast<size_t>(cb)));
  if (!psz) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, pszText, -1, psz, cb, nullptr, nullptr) == 0) {
    std::free(psz);
    return nullptr;
  }
  return psz;
}

LPWSTR ToWideString(LPCSTR pszText) {
  if (!pszText) return nullptr;
  int cch = MultiByteToWideChar(CP_ACP, 0, pszText, -1, nullptr, 0);
  if (cch <= 0) return nullptr;
  auto* psz = static_cast<LPWSTR>(std::malloc(static_cast<size_t>(cch) * sizeof(WCHAR)));
  if (!psz) return nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, pszText, -1, psz, cch) == 0) {
    std::free(psz);
    return nullptr;
  }
  return psz;
}

LPSTR CDriverControl::StringAlloc(LPCSTR pszText) {
  size_t cb = (pszText ? std::strlen(pszText) : 0) + 1;
  auto* psz = static_cast<LPSTR>(std::malloc(cb));
  if (!psz) {
    SetLastError("StringAlloc", DCERR_MEMORY);
    return nullptr;
  }
  if (pszText) std::memcpy(psz, pszText, cb);
  else psz[0] = 0;
  return psz;
}

LPWSTR CDriverControl::StringAlloc2(LPCWSTR pszText) {
  size_t cch = zv::StrLen(pszText) + 1;
  auto* psz = static_cast<LPWSTR>(std::malloc(cch * sizeof(WCHAR)));
  if (!psz) {
    SetLastError("StringAlloc", DCERR_MEMORY);
    return nullptr;
  }
  if (pszText) std::memcpy(psz, pszText, cch * sizeof(WCHAR));
  else psz[0] = 0;
  return psz;
}

LPWSTR SafeCopyW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSource) {
  if (!pszDest || cchDest == 0) return nullptr;
  size_t cch = zv::StrLen(pszSource);
  if (cch >= cchDest) {
    pszDest[0] = 0;
    return nullptr;
  }
  if (cch) std::memcpy(pszDest, pszSource, cch * sizeof(WCHAR));
  pszDest[cch] = 0;
  return pszDest;
}

LPSTR SafeCopyA(LPSTR pszDest, size_t cchDest, LPCSTR pszSource) {
  if (!pszDest || cchDest == 0) return nullptr;
  size_t cch = pszSource ? std::strlen(pszSource) : 0;
  if (cch >= cchDest) {
    pszDest[0] = 0;
    return nullptr;
  }
  if (cch) std::memcpy(pszDest, pszSource, cch);
  pszDest[cch] = 0;
  return pszDest;
}

LPWSTR SafeCatW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSource) {
  if (!pszDest || cchDest == 0) return nullptr;
  size_t cchHave = zv::StrLenN(pszDest, cchDest);
  if (cchHave >= cchDest) return nullptr;
  return SafeCopyW(pszDest + cchHave, cchDest - cchHave, pszSource) ? pszDest : nullptr;
}

namespace {

PRINTER_INFO_5W* ReadPrinterInfo5(HANDLE hPrinter) {
  if (!hPrinter) return nullptr;
  DWORD cbNeeded = 0;
  GetPrinterW(hPrinter, 5, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return nullptr;
  auto* pInfo = static_cast<PRINTER_INFO_5W*>(std::malloc(cbNeeded));
  if (!pInfo) return nullptr;
  if (!GetPrinterW(hPrinter, 5, reinterpret_cast<BYTE*>(pInfo), cbNeeded, &cbNeeded) || !pInfo->pPrinterName) {
    std::free(pInfo);
    return nullptr;
  }
  return pInfo;
}

}  // namespace

LPSTR GetPrinterNameFromHandle(HANDLE hPrinter) {
  PRINTER_INFO_5W* pInfo = ReadPrinterInfo5(hPrinter);
  if (!pInfo) return nullptr;
  LPSTR psz = ToAnsiString(pInfo->pPrinterName);
  std::free(pInfo);
  return psz;
}

LPWSTR GetPrinterNameFromHandleW(HANDLE hPrinter) {
  PRINTER_INFO_5W* pInfo = ReadPrinterInfo5(hPrinter);
  if (!pInfo) return nullptr;
  size_t cch = zv::StrLen(pInfo->pPrinterName) + 1;
  auto* psz = static_cast<LPWSTR>(std::malloc(cch * sizeof(WCHAR)));
  if (psz) std::memcpy(psz, pInfo->pPrinterName, cch * sizeof(WCHAR));
  std::free(pInfo);
  return psz;
}

// ---- DEVMODE private blocks ------------------------------------------------------

PrivateBlockHeader* FindDevModeBlock(DEVMODEW* pDevMode, WORD wId, WORD wSubId) {
  if (!pDevMode) return nullptr;
  BYTE* pArea = reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize;
  const size_t cbArea = pDevMode->dmDriverExtra;
  size_t offset = 0;
  // A block that is not the driver's, is smaller than its header or runs past
  // the area ends the walk.
  while (offset + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader header;
    std::memcpy(&header, pArea + offset, sizeof(header));
    if (header.dwSignature != kPrivateBlockSignature) break;
    if (header.dwSize < kPrivateBlockHeaderSize || header.dwSize > cbArea - offset) break;
    if (header.wMainID == wId && header.wSubID == wSubId) {
      return reinterpret_cast<PrivateBlockHeader*>(pArea + offset);
    }
    offset += header.dwSize;
  }
  return nullptr;
}

PDMAIN* FindMainBlock(DEVMODEW* pDevMode) {
  PrivateBlockHeader* pBlock = FindDevModeBlock(pDevMode, kPdMainId, kPdMainSubId);
  if (!pBlock || pBlock->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<PDMAIN*>(pBlock);
}

// ---- Page lists ---------------------------------------------------------------------

namespace {

bool IsValidPageList(const WORD* pwPages, WORD wHighest) {
  if (!pwPages) return false;
  constexpr int kEntries = 10;
  int nUsed = 0;
  for (int i = 0; i < kEntries; ++i) {
    WORD w = pwPages[i];
    if (w == 0) continue;
    if (nUsed != i) return false;  // a page number after a zero
    if (w < 2 || w > wHighest) return false;
    for (int j = 0; j < i; ++j) {
      if (pwPages[j] == w) return false;
    }
    ++nUsed;
  }
  return nUsed > 0;
}

}  // namespace

bool IsValidInsertPageList(const WORD* pwPages) { return IsValidPageList(pwPages, 0xFFFF); }
bool IsValidChapterPageList(const WORD* pwPages) { return IsValidPageList(pwPages, 999); }

// ---- Layout, model and system tests --------------------------------------------------

bool IsRotatedNupCount(INT nPages) { return nPages == 2 || nPages == 6 || nPages == 12; }

bool IsRotationCapable(const BYTE* pModelHeader) {
  if (!pModelHeader) return false;
  DWORD dwFlags = 0;
  std::memcpy(&dwFlags, pModelHeader + 190, sizeof(dwFlags));  // the header's first flag word
  return (dwFlags & ((1u << 17) | (1u << 18))) != 0;
}

bool IsWinVistaOrLater() { return zv::version::Current().major > 5; }
bool IsWin7OrLater() { return zv::version::IsWin7OrLater(); }

BOOL CDriverControl::IsModuleInstalled(LPCWSTR pszPattern) {
  if (!pszPattern || !m_pDriverInfo || !m_pDriverInfo->pDriverPath) return FALSE;
  if (zv::StrLen(pszPattern) < 4) return FALSE;
  std::u16string path = m_pDriverInfo->pDriverPath;
  size_t slash = path.find_last_of(u'\\');
  size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  if (path.size() < nameStart + 4) return FALSE;
  path[nameStart + 2] = pszPattern[2];
  path[nameStart + 3] = pszPattern[3];
  return zv::fw::CanReadFile(path) ? TRUE : FALSE;
}

// ---- Language names ---------------------------------------------------------------

UINT GetLanguageStringId(WORD wLanguage) {
  switch (wLanguage & 0xFF) {
    case 5: return 728;
    case 6: return 721;
    case 7: return 712;
    case 9: return 711;
    case 10: return 716;
    case 11: return 727;
    case 12: return 713;
    case 14: return 733;
    case 16: return 715;
    case 17: return 731;
    case 18: return 732;
    case 19: return 718;
    case 20: return 722;
    case 21: return 723;
    case 22: return wLanguage == 2070 ? 739 : 719;
    case 24: return 737;
    case 29: return 720;
    case 31: return 734;
    case 192: return 729;
    case 193: return 730;
    default: return 0;
  }
}
