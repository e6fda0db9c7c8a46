// CPrinterData: the user-interface strings, read from the outside UI resource
// module, and the string-copy family between wide and single-byte text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/fs.h"
#include "platform/resources.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char kUiResourcePattern[] = "VQRc60_%s.dll";
constexpr UINT kCommonTableId = 273;
constexpr UINT kEnglishTableId = 170;
constexpr UINT kCommonStringNumber = 2050;
constexpr DWORD kConvertLimit = 16384;

// UI languages whose texts never follow the setup record's own choice.
bool KeepsUiLanguage(BYTE bLanguage) {
  switch (bLanguage) {
    case 17: case 18: case 192: case 193: case 30: case 42: case 13:
      return true;
    default:
      return false;
  }
}

unsigned Low32(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

CModuleMgr* CPrinterData::GetModuleMgr() {
  if (!m_szFullPrinterName[0]) return nullptr;
  if (m_pModuleMgr && m_hModuleMgrPrinter == m_hPrinter && m_moduleMgrPrinterName == m_szFullPrinterName)
    return m_pModuleMgr.get();
  m_pModuleMgr.reset();
  if (HasValidPrinterHandle())
    m_pModuleMgr = std::make_unique<CModuleMgr>(m_szFullPrinterName, m_hPrinter, false);
  else
    m_pModuleMgr = std::make_unique<CModuleMgr>(m_szFullPrinterName);
  m_hModuleMgrPrinter = m_hPrinter;
  m_moduleMgrPrinterName = m_szFullPrinterName;
  return m_pModuleMgr.get();
}

bool CPrinterData::SelectStringLanguage(WORD wLanguageId) { return m_strings.SelectLanguage(wLanguageId); }

WORD CPrinterData::GetLanguageByte() { return LOBYTE(m_strings.GetUserLanguage()); }

WORD CPrinterData::GetLanguageId() { return m_strings.GetUserLanguage(); }

WORD CPrinterData::GetDefaultLangId() { return ::GetDefaultLangId(); }

DWORD CPrinterData::GetStringLangId() { return m_dwStringLangId; }

bool CPrinterData::BuildResourceFolder(LPSTR pszFolder, DWORD cchFolder, const ResourceFolderLog& log) {
  pszFolder[0] = '\0';
  std::string folder;
  if (m_bClusterServer) {
    DWORD cbNeeded = 0;
    GetDriverInfo(3, nullptr, 0, &cbNeeded);
    if (cbNeeded == 0) {
      DebugPrint(log.pszNoDriverInfo, static_cast<int>(GetLastError()));
      return false;
    }
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
    if (!info) return false;
    if (!GetDriverInfo(3, info.get(), cbNeeded, &cbNeeded)) return false;
    const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(info.get());
    zv::StrCopy(m_wszDriverCoreFilePath, MAX_PATH, pInfo->pDriverPath ? std::u16string_view(pInfo->pDriverPath)
                                                                        : std::u16string_view());
    DebugPrint(log.pszDriverCorePath, ToObjectCodePage(m_wszDriverCoreFilePath).c_str());
    GetPrintSpoolerResourceID();
    GetW2k3ClusterDriverPath();
    folder = ToObjectCodePage(m_szClusterDriverPath) + "\\x64\\3\\";
  } else {
    // The platform first: without one there is no folder, and the system
    // folder need not be looked up (each look-up makes sure it exists).
    const char* pszBelow = nullptr;
    switch (m_nPlatform) {
      case kPlatformX86: pszBelow = "\\spool\\drivers\\w32x86\\2\\"; break;
      case kPlatformX64: pszBelow = "\\spool\\drivers\\x64\\3\\"; break;
      case 3: pszBelow = "\\"; break;
      default: return false;
    }
    char szSystem[MAX_PATH] = {};
    const UINT cch = GetSystemDirectoryA(szSystem, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH) return false;
    folder = szSystem;
    folder += pszBelow;
  }
  if (folder.size() >= cchFolder) return false;
  std::memcpy(pszFolder, folder.c_str(), folder.size() + 1);
  return true;
}

void CPrinterData::LoadStringTables(WORD wLanguage, BYTE bEnglish) {
  m_strings.LoadCommonTable(m_hResourceModule, MAKEINTRESOURCEA(kCommonTableId), "Strings");
  m_strings.LoadStringTable(m_hResourceModule, MAKEINTRESOURCEA(kEnglishTableId), "Strings");
  m_strings.SaveTablePosition();

  m_wStringLangByte = LOBYTE(wLanguage);
  m_dwStringLangId = wLanguage;
  const WORD wTable = GetLanguageTableId(wLanguage);
  if (wTable == kEnglishTableId) m_dwStringLangId = kLangEnglish;
  m_strings.LoadStringTable(m_hResourceModule, MAKEINTRESOURCEA(wTable), "Strings");
  if (bEnglish || !m_strings.SelectLanguage(wLanguage)) m_strings.SelectLanguage(kLangEnglish);
}

INT CPrinterData::GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT* pnForm, BYTE bEnglish) {
  const WORD wUiLanguage = m_strings.GetUserLanguage();
  WORD wLanguage = bEnglish ? 1033 : wUiLanguage;
  // The tables loaded on the first call serve the object's whole life, so
  // they are always those of the interface language; the English flag only
  // selects the English section for its own call.
  WORD wTableLanguage = wUiLanguage;
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange == 1 && !KeepsUiLanguage(LOBYTE(wUiLanguage)))
    wLanguage = wTableLanguage = LOWORD(m_pPrinterSetup->dwUserLangID);

  if (!pszBuffer) return 0;
  const INT cch = static_cast<INT>(cchBuffer > 0x7FFFFFFFu ? 0x7FFFFFFFu : cchBuffer);
  auto clear = [&] {
    if (cchBuffer) pszBuffer[0] = u'\0';
  };
  if (m_dwState & kStateResourceLoadFailed) {
    clear();
    return -1;
  }

  const ModelDataRecord* pHeader = GetModelHeader();
  const ModelHeader header(pHeader);
  const bool bOem = header.Has(model_header::kOemModel);
  const bool bOemLeanPrint = header.Has(model_header::kOemLeanPrintStrings);

  if (!m_strings.IsMainTableLoaded()) {
    if (bOem) LoadOEMResource(wLanguage);
    char szPath[MAX_PATH] = {};
    static constexpr ResourceFolderLog kLog{
        " *** CLUS1 CPrinterData::GetString(): Error! GetPrinterDriver() failed, error# %d\n",
        "CLUS1: CPrinterData::GetString, m_wszDriverCoreFilePath: %s"};
    if (!BuildResourceFolder(szPath, MAX_PATH, kLog)) {
      clear();
      return 0;
    }
    if (CModuleMgr* pMgr = GetModuleMgr()) {
      char szName[MAX_PATH] = {};
      if (pMgr->GetDLLNameFromEnvRegistry(kUiResourcePattern, szName, MAX_PATH)) {
        const size_t used = std::strlen(szPath);
        const size_t len = std::strlen(szName);
        if (used + len < MAX_PATH) std::memcpy(szPath + used, szName, len + 1);
      }
    }
    m_hResourceModule = DLM_LoadLibrary(szPath);
    if (!m_hResourceModule) {
      DebugPrint(" *** CPrinterData::GetString() : Error loading the resource file: %s\n", szPath);
      clear();
      m_dwState |= kStateResourceLoadFailed;
      return 0;
    }
    LoadStringTables(wTableLanguage, bEnglish);
  }

  if (bEnglish || !m_strings.SelectLanguage(wLanguage)) m_strings.SelectLanguage(kLangEnglish);

  if (!bEnglish && bOem) {
    bool bAsk = true;
    if (bOemLeanPrint) {
      if (uStringId == 21) uStringId = 50;
      else bAsk = uStringId != 5925 && uStringId != 8951 && uStringId != 6487 && uStringId != 6425;
    }
    if (bAsk) {
      const INT n = m_strings.GetString2(uStringId, pszBuffer, cch, pnForm);
      if (n != -1) return n;
    }
  }

  const INT nResult = uStringId == kCommonStringNumber ? m_strings.GetCommonStrings(uStringId, pszBuffer, cch)
                                                       : m_strings.GetString(uStringId, pszBuffer, cch, pnForm);
  if (nResult < 1) {
    m_strings.RestoreTablePosition();
    m_strings.SelectLanguage(kLangEnglish);
    m_strings.GetString(uStringId, pszBuffer, cch, pnForm);
    m_strings.ResetTable();
    m_strings.SelectLanguage(m_wStringLangByte);
  }
  return nResult;
}

LPSTR CPrinterData::CopyString(LPSTR pszDest, DWORD cchDest, LPCSTR pszSource) {
  if (!pszDest || !pszSource || cchDest == 0) {
    DebugPrint("CPrinterData::CopyString(AA): illegal params szDst(0x%x) dwDestSize(%d) szSrc(0x%x)\n",
               Low32(pszDest), static_cast<int>(cchDest), Low32(pszSource));
    if (pszDest && cchDest) pszDest[0] = '\0';
    return pszDest;
  }
  const HRESULT hr = StringCchCopyA(pszDest, cchDest, pszSource);
  if (FAILED(hr)) DebugPrint("CPrinterData::CopyString(): StringCchCopyA Error(%d)\n", static_cast<int>(hr));
  return pszDest;
}

LPWSTR CPrinterData::CopyStringW(LPWSTR pszDest, DWORD cchDest, LPCWSTR pszSource) {
  if (!pszDest || !pszSource || cchDest == 0) {
    DebugPrint("CPrinterData::CopyString(WW): illegal params szDst(0x%x) dwDestSize(%d) szSrc(0x%x)\n",
               Low32(pszDest), static_cast<int>(cchDest), Low32(pszSource));
    if (pszDest && cchDest) pszDest[0] = u'\0';
    return pszDest;
  }
  const HRESULT hr = StringCchCopyW(pszDest, cchDest, pszSource);
  if (FAILED(hr)) DebugPrint("CPrinterData::CopyString(): StringCchCopyW Error(%d)\n", static_cast<int>(hr));
  return pszDest;
}

LPSTR CPrinterData::CopyStringAW(LPSTR pszDest, DWORD cchDest, LPCWSTR pszSource, bool bConvert) {
  if (!pszDest || !pszSource || cchDest == 0) {
    DebugPrint("CPrinterData::CopyString(AW): illegal params szAsciiString(0x%x) dwDestSize(%d) szWideString(0x%x)\n",
               Low32(pszDest), static_cast<int>(cchDest), Low32(pszSource));
    if (pszDest && cchDest) pszDest[0] = '\0';
    return pszDest;
  }
  pszDest[0] = '\0';
  if (bConvert || m_uCodePage != 0) {
    const int cb = static_cast<int>(cchDest > 0x7FFFFFFFu ? 0x7FFFFFFFu : cchDest);
    if (WideCharToMultiByte(m_uCodePage, 0, pszSource, -1, pszDest, cb, nullptr, nullptr) == 0) {
      pszDest[0] = '\0';
      DebugPrint("CPrinterData::CopyString(): WideCharToMultiByte Error - Could not convert the string!\n");
    }
    return pszDest;
  }
  DWORD i = 0;
  for (; i + 1 < cchDest && pszSource[i]; ++i) pszDest[i] = static_cast<char>(LOBYTE(pszSource[i]));
  pszDest[i] = '\0';
  return pszDest;
}

LPWSTR CPrinterData::CopyStringWA(LPWSTR pszDest, DWORD cchDest, LPCSTR pszSource, bool bConvert) {
  if (!pszDest || !pszSource || cchDest == 0) {
    DebugPrint("CPrinterData::CopyString(WA): illegal params szWideString(0x%x) dwDestSize(%d) szAsciiString(0x%x)\n",
               Low32(pszDest), static_cast<int>(cchDest), Low32(pszSource));
    if (pszDest && cchDest) pszDest[0] = u'\0';
    return pszDest;
  }
  pszDest[0] = u'\0';
  if (bConvert || m_uCodePage != 0) {
    const int cch = static_cast<int>(cchDest > 0x7FFFFFFFu ? 0x7FFFFFFFu : cchDest);
    if (MultiByteToWideChar(m_uCodePage, MB_PRECOMPOSED, pszSource, -1, pszDest, cch) == 0) {
      pszDest[0] = u'\0';
      DebugPrint("CPrinterData::CopyString(): MultiByteToWideChar Error - Could not convert the string!\n");
    }
    return pszDest;
  }
  DWORD i = 0;
  for (; i + 1 < cchDest && pszSource[i]; ++i) pszDest[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszSource[i]));
  pszDest[i] = u'\0';
  return pszDest;
}

LPWSTR CPrinterData::CopyStringToWide(LPWSTR pszDest, LPCSTR pszSource, bool bConvert) {
  if (!pszDest) return nullptr;
  pszDest[0] = u'\0';
  if (!pszSource) return pszDest;
  if (bConvert || m_uCodePage != 0) {
    if (MultiByteToWideChar(m_uCodePage, MB_PRECOMPOSED, pszSource, -1, pszDest, kConvertLimit) == 0) {
      pszDest[0] = u'\0';
      DebugPrint("CCoreDriver::CopyString(): Error - Could not convert the string!\n");
    }
    return pszDest;
  }
  size_t i = 0;
  for (; pszSource[i]; ++i) pszDest[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszSource[i]));
  pszDest[i] = u'\0';
  return pszDest;
}

LPSTR CPrinterData::CopyStringToMultiByte(LPSTR pszDest, LPCWSTR pszSource, bool bConvert) {
  if (!pszDest) return nullptr;
  pszDest[0] = '\0';
  if (!pszSource) return pszDest;
  if (bConvert || m_uCodePage != 0) {
    if (WideCharToMultiByte(m_uCodePage, 0, pszSource, -1, pszDest, kConvertLimit, nullptr, nullptr) == 0) {
      pszDest[0] = '\0';
      DebugPrint("CCoreDriver::CopyString(): Error - Could not convert the string!\n");
    }
    return pszDest;
  }
  size_t i = 0;
  for (; pszSource[i]; ++i) pszDest[i] = static_cast<char>(LOBYTE(pszSource[i]));
  pszDest[i] = '\0';
  return pszDest;
}

LPWSTR CPrinterData::CopyStringCP(LPWSTR pszDest, LPCSTR pszSource, UINT uCodePage) {
  if (!pszDest) return nullptr;
  pszDest[0] = u'\0';
  if (!pszSource) return pszDest;
  if (MultiByteToWideChar(uCodePage, MB_PRECOMPOSED, pszSource, -1, pszDest, kConvertLimit) == 0) {
    pszDest[0] = u'\0';
    DebugPrint("CCoreDriver::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDest;
}
