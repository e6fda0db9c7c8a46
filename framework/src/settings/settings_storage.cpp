// CDriverControl: printer-data values, the pending-change store and the
// per-user key.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/settings/driver_control.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

// Owned copies for the pending entries; an empty or null block gives null.
LPWSTR DupWideString(LPCWSTR pszText) {
  if (!pszText) return nullptr;
  size_t cch = zv::StrLen(pszText);
  auto* p = static_cast<LPWSTR>(std::malloc((cch + 1) * sizeof(WCHAR)));
  if (!p) return nullptr;
  std::memcpy(p, pszText, (cch + 1) * sizeof(WCHAR));
  return p;
}

BYTE* DupBytes(const void* pData, DWORD cbData) {
  if (!pData || cbData == 0) return nullptr;
  auto* p = static_cast<BYTE*>(std::malloc(cbData));
  if (p) std::memcpy(p, pData, cbData);
  return p;
}

void FreeEntry(PendingRegEntry& entry) {
  std::free(entry.pszName);
  std::free(entry.pData);
  entry = PendingRegEntry{};
}

bool AddPendingEntry(PendingRegList& list, LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData) {
  PendingRegEntry entry{DupWideString(pszName), dwType, cbData, DupBytes(pData, cbData)};
  if (!entry.pszName) {
    FreeEntry(entry);
    return false;
  }
  list.push_back(entry);
  return true;
}

// New data for an entry; its type stays the one first queued.
void ReplacePendingData(PendingRegEntry& entry, const void* pData, DWORD cbData) {
  std::free(entry.pData);
  entry.pData = DupBytes(pData, cbData);
  entry.cbData = cbData;
}

void RemovePendingEntry(PendingRegList& list, INT nIndex) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= list.size()) return;
  FreeEntry(list[static_cast<size_t>(nIndex)]);
  list.erase(list.begin() + nIndex);
}

// The name as wide text, converted with the system code page.
struct WideName {
  explicit WideName(LPCSTR pszName) : psz(pszName ? ToWideString(pszName) : nullptr) {}
  ~WideName() { std::free(psz); }
  WideName(const WideName&) = delete;
  WideName& operator=(const WideName&) = delete;
  LPWSTR psz;
};

}  // namespace

// ---- Direct printer data ----------------------------------------------------------

BOOL CDriverControl::GetPrinterRegDW(HANDLE hPrinter, DWORD* pdwValue, LPCSTR pszName) {
  WideName name(pszName);
  if (!name.psz) {
    SetLastError("GetPrinterRegDW", DCERR_MEMORY);
    return FALSE;
  }
  DWORD dwType = 0;
  DWORD dwValue = 0;
  DWORD cbNeeded = 0;
  DWORD rc = GetPrinterDataW(hPrinter, name.psz, &dwType, reinterpret_cast<BYTE*>(&dwValue), sizeof(dwValue),
                             &cbNeeded);
  if (rc != ERROR_SUCCESS) {
    SetLastError("GetPrinterRegDW", DCERR_SPOOLER);
    return FALSE;
  }
  if (pdwValue) *pdwValue = dwValue;
  return dwType != 0;
}

BYTE* CDriverControl::LoadRegDataMem(HANDLE hPrinter, LPCSTR pszName, DWORD* pdwType, DWORD* pcbData) {
  if (!hPrinter || !pszName) {
    SetLastError("LoadRegDataMem", DCERR_ARGUMENT);
    return nullptr;
  }
  WideName name(pszName);
  if (!name.psz) {
    SetLastError("LoadRegDataMem", DCERR_MEMORY);
    return nullptr;
  }
  return LoadRegDataMem2(hPrinter, name.psz, pdwType, pcbData);
}

BYTE* CDriverControl::LoadRegDataMem2(HANDLE hPrinter, LPCWSTR pszName, DWORD* pdwType, DWORD* pcbData) {
  if (!hPrinter || !pszName) {
    SetLastError("LoadRegDataMem", DCERR_ARGUMENT);
    return nullptr;
  }
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  GetPrinterDataW(hPrinter, pszName, &dwType, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return nullptr;
  auto* pData = static_cast<BYTE*>(std::malloc(cbNeeded));
  if (!pData) {
    SetLastError("LoadRegDataMem", DCERR_MEMORY);
    return nullptr;
  }
  DWORD cbRead = 0;
  if (GetPrinterDataW(hPrinter, pszName, &dwType, pData, cbNeeded, &cbRead) != ERROR_SUCCESS) {
    std::free(pData);
    return nullptr;
  }
  if (pdwType) *pdwType = dwType;
  if (pcbData) *pcbData = cbNeeded;
  return pData;
}

BOOL CDriverControl::SaveRegData(HANDLE hPrinter, LPCSTR pszName, DWORD dwType, const BYTE* pData, DWORD cbData) {
  if (!hPrinter || !pszName || !pData) {
    SetLastError("SaveRegData", DCERR_ARGUMENT);
    return FALSE;
  }
  WideName name(pszName);
  if (!name.psz) {
    SetLastError("SaveRegData", DCERR_MEMORY);
    return FALSE;
  }
  return SaveRegData2(hPrinter, name.psz, dwType, pData, cbData);
}

BOOL CDriverControl::SaveRegData2(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const BYTE* pData,
                                  DWORD cbData) {
  if (!hPrinter || !pszName || !pData) {
    SetLastError("SaveRegData", DCERR_ARGUMENT);
    return FALSE;
  }
  DWORD rc = SetPrinterDataW(hPrinter, pszName, dwType, pData, cbData);
  if (rc != ERROR_SUCCESS) {
    DebugPrint("SaveRegData(): Error - Could not save key to registry! GetLastError(%d)\n", static_cast<int>(rc));
    ::SetLastError(rc);  // the platform's code stays for the caller's message
    SetLastError("SaveRegData", DCERR_WRITE);
    return FALSE;
  }
  return TRUE;
}

BOOL CDriverControl::RemoveRegData(HANDLE hPrinter, LPCSTR pszName) {
  if (!hPrinter || !pszName) {
    SetLastError("RemoveRegData", DCERR_ARGUMENT);
    return FALSE;
  }
  WideName name(pszName);
  if (!name.psz) {
    SetLastError("RemoveRegData", DCERR_MEMORY);
    return FALSE;
  }
  return RemoveRegData2(hPrinter, name.psz);
}

BOOL CDriverControl::RemoveRegData2(HANDLE hPrinter, LPCWSTR pszName) {
  if (!hPrinter || !pszName) {
    SetLastError("RemoveRegData", DCERR_ARGUMENT);
    return FALSE;
  }
  DWORD rc = DeletePrinterDataW(hPrinter, pszName);
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return TRUE;
  ::SetLastError(rc);
  return FALSE;
}

// ---- Pending store ----------------------------------------------------------------

INT CDriverControl::FindPendingEntry(const PendingRegList& list, LPCWSTR pszName) {
  if (!pszName) return -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].pszName && zv::EqualsI(list[i].pszName, pszName)) return static_cast<INT>(i);
  }
  return -1;
}

void CDriverControl::ClearPendingList(PendingRegList& list) {
  for (PendingRegEntry& entry : list) FreeEntry(entry);
  list.clear();
}

BYTE* CDriverControl::LoadRegDataMemCached(HANDLE hPrinter, LPCSTR pszName, DWORD* pdwType, DWORD* pcbData) {
  if (!hPrinter || !pszName) return nullptr;
  WideName name(pszName);
  if (!name.psz) return nullptr;
  return LoadRegDataMemCachedW(hPrinter, name.psz, pdwType, pcbData);
}

BYTE* CDriverControl::LoadRegDataMemCachedW(HANDLE hPrinter, LPCWSTR pszName, DWORD* pdwType, DWORD* pcbData) {
  if (!hPrinter || !pszName) return nullptr;
  INT nWrite = FindPendingEntry(m_PendingWrites, pszName);
  if (nWrite >= 0) {
    const PendingRegEntry& entry = m_PendingWrites[static_cast<size_t>(nWrite)];
    BYTE* pCopy = DupBytes(entry.pData, entry.cbData);
    if (!pCopy) return nullptr;
    if (pdwType) *pdwType = entry.dwType;
    if (pcbData) *pcbData = entry.cbData;
    return pCopy;
  }
  if (FindPendingEntry(m_PendingDeletes, pszName) >= 0) return nullptr;
  return LoadRegDataMem2(hPrinter, pszName, pdwType, pcbData);
}

BOOL CDriverControl::QueueRegData(HANDLE hPrinter, LPCSTR pszName, DWORD dwType, const void* pData,
                                  DWORD cbData) {
  if (!hPrinter || !pszName || !pData) return FALSE;
  WideName name(pszName);
  if (!name.psz) return FALSE;
  return QueueRegDataW(hPrinter, name.psz, dwType, pData, cbData);
}

BOOL CDriverControl::QueueRegDataW(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const void* pData,
                                   DWORD cbData) {
  if (!hPrinter || !pszName || !pData) return FALSE;
  RemovePendingEntry(m_PendingDeletes, FindPendingEntry(m_PendingDeletes, pszName));
  INT nWrite = FindPendingEntry(m_PendingWrites, pszName);
  if (nWrite >= 0) {
    ReplacePendingData(m_PendingWrites[static_cast<size_t>(nWrite)], pData, cbData);
  } else {
    AddPendingEntry(m_PendingWrites, pszName, dwType, pData, cbData);
  }
  return TRUE;
}

BOOL CDriverControl::QueueRemoveRegData(HANDLE hPrinter, LPCSTR pszName) {
  if (!hPrinter || !pszName) return FALSE;
  WideName name(pszName);
  if (!name.psz) return FALSE;
  return QueueRemoveRegDataW(hPrinter, name.psz);
}

BOOL CDriverControl::QueueRemoveRegDataW(HANDLE hPrinter, LPCWSTR pszName) {
  if (!hPrinter || !pszName) return FALSE;
  RemovePendingEntry(m_PendingWrites, FindPendingEntry(m_PendingWrites, pszName));
  if (FindPendingEntry(m_PendingDeletes, pszName) < 0) {
    AddPendingEntry(m_PendingDeletes, pszName, 0, nullptr, 0);
  }
  return TRUE;
}

BOOL CDriverControl::CommitPendingRegData(HANDLE hPrinter) {
  if (!hPrinter) return FALSE;
  // Deletions first, then writes, each in the order queued: a name is pending
  // in one list only, so this ends where the queued operations would. A
  // failed step does not stop the others, but the commit then fails with the
  // first failure recorded.
  bool bAllWritten = true;
  DWORD dwFirstCode = DCERR_OK;
  CHAR szFirstCall[kLastCallNameSize] = {};
  DWORD dwPlatformCode = ERROR_SUCCESS;
  auto noteFailure = [&]() {
    if (!bAllWritten) return;
    bAllWritten = false;
    dwFirstCode = GetLastErrorCode(szFirstCall);
    dwPlatformCode = ::GetLastError();
  };
  for (const PendingRegEntry& entry : m_PendingDeletes) {
    if (!RemoveRegData2(hPrinter, entry.pszName)) {
      SetLastError("RemoveRegData", DCERR_WRITE);
      noteFailure();
    }
  }
  ClearPendingList(m_PendingDeletes);
  for (const PendingRegEntry& entry : m_PendingWrites) {
    // An entry without data is refused (recorded) and dropped; only a write
    // that the store refused fails the commit.
    if (!SaveRegData2(hPrinter, entry.pszName, entry.dwType, entry.pData, entry.cbData) && entry.pData) noteFailure();
  }
  ClearPendingList(m_PendingWrites);
  if (bAllWritten) return TRUE;
  SetLastError(szFirstCall, dwFirstCode);
  ::SetLastError(dwPlatformCode);
  return FALSE;
}

// ---- Shared-data test and per-user key ----------------------------------------------

BOOL CDriverControl::UseUserRegistry() {
  if (!m_hPrinter) return FALSE;
  DWORD rc = SetPrinterDataA(m_hPrinter, kProbeValueName, REG_BINARY, reinterpret_cast<const BYTE*>(kProbeValueName),
                             sizeof(kProbeValueName) - 1);
  return rc == ERROR_SUCCESS ? FALSE : TRUE;
}

std::string CDriverControl::GetRegPrinterName() const {
  std::string name = m_szPrinterName ? m_szPrinterName : "";
  for (char& c : name) {
    if (c == '\\') c = ',';
  }
  return name;
}

namespace {

// "SOFTWARE\Morvade Quel\<printer>[\<sub-key>]" as wide text.
std::u16string UserKeyPath(const std::string& printer, LPCSTR pszSubKey) {
  std::string path = "SOFTWARE\\Morvade Quel\\" + printer;
  if (pszSubKey) {
    path += '\\';
    path += pszSubKey;
  }
  LPWSTR psz = ToWideString(path.c_str());
  std::u16string wide = psz ? psz : u"";
  std::free(psz);
  return wide;
}

LONG QueryUserValue(const std::u16string& path, LPCWSTR pszName, DWORD* pdwType, void* pData, DWORD* pcbData) {
  HKEY hKey = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegQueryValueExW(hKey, pszName, nullptr, pdwType, static_cast<BYTE*>(pData), pcbData);
  RegCloseKey(hKey);
  return rc;
}

LONG SetUserValue(const std::u16string& path, LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData) {
  HKEY hKey = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(hKey, pszName, 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hKey);
  return rc;
}

}  // namespace

LONG CDriverControl::GetUserRegValue(LPCSTR pszName, void* pData, DWORD* pcbData, LPCSTR pszSubKey) {
  if (!pszName) return ERROR_INVALID_PARAMETER;
  WideName name(pszName);
  if (!name.psz) return ERROR_NOT_ENOUGH_MEMORY;
  return GetUserRegValueW(name.psz, pData, pcbData, pszSubKey);
}

LONG CDriverControl::GetUserRegValueW(LPCWSTR pszName, void* pData, DWORD* pcbData, LPCSTR pszSubKey) {
  return QueryUserValue(UserKeyPath(GetRegPrinterName(), pszSubKey), pszName, nullptr, pData, pcbData);
}

LONG CDriverControl::SetUserRegValue(LPCSTR pszName, DWORD dwType, const void* pData, DWORD cbData,
                                     LPCSTR pszSubKey) {
  if (!pszName) return ERROR_INVALID_PARAMETER;
  WideName name(pszName);
  if (!name.psz) return ERROR_NOT_ENOUGH_MEMORY;
  return SetUserRegValueW(name.psz, dwType, pData, cbData, pszSubKey);
}

LONG CDriverControl::SetUserRegValueW(LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData,
                                      LPCSTR pszSubKey) {
  return SetUserValue(UserKeyPath(GetRegPrinterName(), pszSubKey), pszName, dwType, pData, cbData);
}

DWORD CDriverControl::ReadPrinterValue(HANDLE hPrinter, LPCSTR pszName, DWORD* pdwType, BYTE* pData, DWORD cbData,
                                       DWORD* pcbNeeded) {
  if (UseUserRegistry() && pszName) {
    WideName name(pszName);
    DWORD cb = cbData;
    if (name.psz &&
        QueryUserValue(UserKeyPath(GetRegPrinterName(), nullptr), name.psz, pdwType, pData, &cb) == ERROR_SUCCESS) {
      if (pcbNeeded) *pcbNeeded = cb;
      return ERROR_SUCCESS;
    }
  }
  return GetPrinterDataA(hPrinter, pszName, pdwType, pData, cbData, pcbNeeded);
}

DWORD CDriverControl::WritePrinterValueW(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const void* pData,
                                         DWORD cbData) {
  if (UseUserRegistry()) {
    return static_cast<DWORD>(SetUserRegValueW(pszName, dwType, pData, cbData, nullptr));
  }
  return SetPrinterDataW(hPrinter, pszName, dwType, static_cast<const BYTE*>(pData), cbData);
}
