// Job storage (80), job name (81 to 84) and the prologue/epilogue switch (100)
// of the settings object, and the job-ID values that the storage modes with
// an ID keep outside the DEVMODE.
#include <cstring>
#include <string>

#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/printer_connection.h"
#include "framework/settings/driver_control.h"
#include "platform/registry.h"
#include "platform/strings.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// Job-storage record: mode, ask-at-print-time byte, wide ID of up to 32
// characters and its terminator.
constexpr size_t kJobModeAt = 0;
constexpr size_t kJobAskAt = 4;
constexpr size_t kJobIdAt = 6;
constexpr size_t kJobIdChars = 33;

// The ID's UTF-8 text with its terminator fills at most this many bytes.
constexpr size_t kJobIdField = 33;
// The most bytes read from a stored value.
constexpr DWORD kJobValueRead = 261;

constexpr INT kModeOff = 4;
constexpr INT kModeMax = 10;

constexpr DWORD kRetentionMode = 0xFFFFF;
constexpr DWORD kRetentionOn = 1u << 20;
constexpr DWORD kAltOn = 1u << 30;
constexpr WORD kAskJobId = 1;
// Stored jobs (mode 2) are asked for their code at print time by this bit of
// the print-notify word; the job-ID bit above stays set with it for readers
// of the settings.
constexpr INT kModeStore = 2;
constexpr WORD kAskStoredJobCode = 1u << 2;
constexpr DWORD kCustomJobName = 1;
constexpr WORD kAppName = 1;

constexpr char kJobIdValue[] = "JobId";
constexpr char kJobJsIdValue[] = "JobJSId";

bool HasId(INT nMode) { return nMode == 2 || nMode == 3; }

// The record's wide ID as UTF-8 (at most 33 characters read, up to the
// first terminator) into `out`, whose room is reserved first so that the
// clear ID has one copy only; the caller wipes it.
void RecordJobId(const void* pRecord, std::string& out) {
  char16_t wide[kJobIdChars] = {};
  size_t n = 0;
  for (; n < kJobIdChars; ++n) {
    wide[n] = ReadAt<char16_t>(pRecord, kJobIdAt + 2 * n);
    if (!wide[n]) break;
  }
  out.reserve(3 * kJobIdChars + 1);
  zv::AppendUtf16AsUtf8(out, std::u16string_view(wide, n));
  WipeSecret(wide, sizeof(wide));
}

// Writes a wide ID into the record: at most 32 characters and a terminator.
void PutRecordJobId(void* pRecord, const std::u16string& id) {
  size_t i = 0;
  for (; i < id.size() && i + 1 < kJobIdChars; ++i) WriteAt<char16_t>(pRecord, kJobIdAt + 2 * i, id[i]);
  WriteAt<char16_t>(pRecord, kJobIdAt + 2 * i, 0);
}

}  // namespace

// ---- Job-ID values ----------------------------------------------------------------

BOOL CDriverControl::IsLocalPrinter() { return zv::PrinterNamesServer(m_hPrinter) ? FALSE : TRUE; }

bool CDriverControl::JobValuesInPrinterData() { return IsLocalPrinter() && !UseUserRegistry(); }

BOOL CDriverControl::WriteJobValue(LPCSTR pszName, const void* pData, DWORD dwType, DWORD cbData) {
  if (JobValuesInPrinterData())
    return SaveRegData(m_hPrinter, pszName, dwType, static_cast<const BYTE*>(pData), cbData);
  return SetUserRegValue(pszName, dwType, pData, cbData, nullptr) == ERROR_SUCCESS;
}

void CDriverControl::DeleteUserValue(LPCWSTR pszKeyPath, LPCWSTR pszName) {
  if (!pszKeyPath || !*pszKeyPath || !pszName || !*pszName) return;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszKeyPath, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return;
  RegDeleteValueW(hKey, pszName);
  RegCloseKey(hKey);
}

void CDriverControl::DeleteJobValue(LPCSTR pszName) {
  if (JobValuesInPrinterData()) {
    const std::u16string name = zv::Utf8ToUtf16(pszName);
    DWORD dwType = 0, cbNeeded = 0;
    GetPrinterDataW(m_hPrinter, name.c_str(), &dwType, nullptr, 0, &cbNeeded);
    if (cbNeeded) RemoveRegData2(m_hPrinter, name.c_str());
    return;
  }
  const std::u16string path = zv::Utf8ToUtf16("SOFTWARE\\Morvade Quel\\" + GetRegPrinterName());
  const std::u16string name = zv::Utf8ToUtf16(pszName);
  DeleteUserValue(path.c_str(), name.c_str());
}

BOOL CDriverControl::StoreJobId(const void* pRecord) {
  std::string id;
  RecordJobId(pRecord, id);
  BYTE stored[kJobIdField] = {};
  Rc4State state;
  const int cb = static_cast<int>(id.size()) + 1;
  const bool fits = id.size() + 1 <= kJobIdField;
  const bool enciphered = fits && EncryptStoredPassword(&state, stored, id.c_str(), cb) == cb;
  WipeSecret(id.data(), id.size());
  WipeSecret(&state, sizeof(state));
  if (!enciphered) return FALSE;
  const BOOL bFirst = WriteJobValue(kJobIdValue, stored, REG_SZ, static_cast<DWORD>(cb));
  const BOOL bSecond = WriteJobValue(kJobJsIdValue, stored, REG_SZ, static_cast<DWORD>(cb));
  return bFirst && bSecond;
}

void CDriverControl::LoadJobId(void* pRecord) {
  BYTE buffer[kJobValueRead] = {};
  DWORD cbRead = 0;
  if (JobValuesInPrinterData()) {
    // The stored bytes as written: the wide call converts no text.
    DWORD dwType = 0, cbNeeded = 0;
    GetPrinterDataW(m_hPrinter, u"JobId", &dwType, nullptr, 0, &cbNeeded);
    if (cbNeeded == 0) return;
    if (cbNeeded > sizeof(buffer)) cbNeeded = sizeof(buffer) + 1;  // too long for an ID either way
    else if (GetPrinterDataW(m_hPrinter, u"JobId", &dwType, buffer, sizeof(buffer), &cbNeeded) != ERROR_SUCCESS)
      return;
    cbRead = cbNeeded;
  } else {
    DWORD cb = sizeof(buffer);
    if (GetUserRegValue(kJobIdValue, buffer, &cb, nullptr) != ERROR_SUCCESS) return;
    cbRead = cb;
  }
  if (cbRead == 0) return;
  // Only the ID's field is deciphered: a longer value holds no ID.
  char text[kJobIdField + 1] = {};
  if (cbRead > kJobIdField || ReadStoredPassword(buffer, static_cast<int>(cbRead), text, sizeof(text)) < 0)
    text[0] = 0;
  std::u16string id = zv::Utf8ToUtf16(text);  // one allocation: its room is reserved first
  PutRecordJobId(pRecord, id);
  WipeSecret(id.data(), id.size() * sizeof(char16_t));
  WipeSecret(buffer, sizeof(buffer));
  WipeSecret(text, sizeof(text));
}

// ---- Job storage (80) ---------------------------------------------------------------

BOOL CDriverControl::SetJobStorage(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetJobStorage", DCERR_NOT_READY);
    return FALSE;
  }
  if (!m_pModelData->GetMDBase()) {
    SetLastError("SetJobStorage", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetJobStorage", DCERR_ARGUMENT);
    return FALSE;
  }
  const INT nMode = ReadAt<INT>(pRecord, kJobModeAt);
  if (nMode < 0 || nMode > kModeMax) {
    SetLastError("SetJobStorage", DCERR_RANGE);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  if (HasId(nMode)) {
    if (ReadAt<BYTE>(pRecord, kJobAskAt) == 0) {
      // An ID is never cut: one that does not fit its stored field is refused.
      std::string id;
      RecordJobId(pRecord, id);
      const bool bFits = id.size() + 1 <= kJobIdField;
      WipeSecret(id.data(), id.size());
      if (!bFits) {
        SetLastError("SetJobStorage", DCERR_BAD_TEXT);
        return FALSE;
      }
      pd.wAskJobId = static_cast<WORD>(pd.wAskJobId & ~kAskJobId);
      StoreJobId(pRecord);
    } else {
      pd.wAskJobId |= kAskJobId;
      DeleteJobValue(kJobIdValue);
      DeleteJobValue(kJobJsIdValue);
    }
  }
  const bool bAskStoredCode = nMode == kModeStore && ReadAt<BYTE>(pRecord, kJobAskAt) != 0;
  pd.wPrintNotify = static_cast<WORD>(bAskStoredCode ? pd.wPrintNotify | kAskStoredJobCode
                                                     : pd.wPrintNotify & ~kAskStoredJobCode);
  pd.dwJobRetention = (pd.dwJobRetention & ~kRetentionMode) | static_cast<DWORD>(nMode);
  if (nMode == kModeOff) {
    pd.dwJobRetention &= ~kRetentionOn;
    pd.JobStorage.dwAltMode &= ~kAltOn;
  } else {
    pd.dwJobRetention |= kRetentionOn;
    pd.JobStorage.dwAltMode |= kAltOn;
  }
  SetLastError("SetJobStorage", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetJobStorage(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetJobStorage", DCERR_NOT_READY);
    return FALSE;
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) {
    SetLastError("GetJobStorage", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetJobStorage", DCERR_ARGUMENT);
    return FALSE;
  }
  const PDMAIN& pd = *m_pMainBlock;
  const bool bFirstForm = ModelHeader(pHeader).Has(model_header::kJobRetentionStorage);
  const bool bOn = bFirstForm ? (pd.dwJobRetention & kRetentionOn) != 0 : (pd.JobStorage.dwAltMode & kAltOn) != 0;
  const DWORD dwMode = pd.dwJobRetention & kRetentionMode;
  if (bOn && dwMode <= static_cast<DWORD>(kModeMax)) {
    WriteAt<INT>(pRecord, kJobModeAt, static_cast<INT>(dwMode));
    if (HasId(static_cast<INT>(dwMode))) {
      LoadJobId(pRecord);
      WriteAt<BYTE>(pRecord, kJobAskAt, (pd.wAskJobId & kAskJobId) ? 1 : 0);
    }
  } else {
    WriteAt<INT>(pRecord, kJobModeAt, kModeOff);
  }
  SetLastError("GetJobStorage", DCERR_OK);
  return TRUE;
}

// ---- Job name (81 to 84) --------------------------------------------------------------

BOOL CDriverControl::SetJobnameSetting(INT nSetting) {
  if (!m_pMainBlock) {
    SetLastError("SetJobnameSetting", DCERR_NOT_READY);
    return FALSE;
  }
  DWORD& f = m_pMainBlock->JobName.bCustomJobName;
  if (nSetting == 2) {
    f |= kCustomJobName;
  } else if (nSetting == 1) {
    f &= ~kCustomJobName;
  } else {
    SetLastError("SetJobnameSetting", DCERR_RANGE);
    return FALSE;
  }
  SetLastError("SetJobnameSetting", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetJobnameSetting(void* pRecord) {
  if (!m_pMainBlock || !pRecord) {
    SetLastError("GetJobnameSetting", m_pMainBlock ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, (m_pMainBlock->JobName.bCustomJobName & kCustomJobName) ? 2 : 1);
  SetLastError("GetJobnameSetting", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetJobnameAppnameCheck(BOOL bOn) {
  if (!m_pMainBlock) {
    SetLastError("SetJobnameAppnameCheck", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_pMainBlock->JobName.bCustomJobName & kCustomJobName) {
    SetLastError("SetJobnameAppnameCheck", DCERR_NOT_APPLICABLE);
    return FALSE;
  }
  WORD& w = m_pMainBlock->bNoApplicationName;
  w = static_cast<WORD>((w & ~kAppName) | (static_cast<DWORD>(bOn) & kAppName));
  SetLastError("SetJobnameAppnameCheck", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetJobnameAppnameCheck(BOOL* pbOn) {
  if (!m_pMainBlock || !pbOn) {
    SetLastError("GetJobnameAppnameCheck", m_pMainBlock ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  const bool bCustom = (m_pMainBlock->JobName.bCustomJobName & kCustomJobName) != 0;
  *pbOn = !bCustom && (m_pMainBlock->bNoApplicationName & kAppName) ? TRUE : FALSE;
  SetLastError("GetJobnameAppnameCheck", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetJobnameCustomString(void* pRecord) {
  if (!m_pMainBlock || !pRecord) {
    SetLastError("SetJobnameCustomString", m_pMainBlock ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  if (!(pd.JobName.bCustomJobName & kCustomJobName)) {
    SetLastError("SetJobnameCustomString", DCERR_NOT_APPLICABLE);
    return FALSE;
  }
  const char* pszText = static_cast<const char*>(pRecord);
  char* pszName = pd.JobName.szCustomJobName;
  const size_t cbName = sizeof(pd.JobName.szCustomJobName);
  if (!*pszText) {
    // An empty name clears both names: readers take the short one unless it
    // is empty, and would otherwise keep printing the old name.
    std::memset(pszName, 0, cbName);
    std::memset(pd.JobNameEx.szCustomJobNameEx, 0, sizeof(pd.JobNameEx.szCustomJobNameEx));
  } else {
    const size_t n = strnlen(pszText, cbName - 1);
    std::memset(pszName, 0, cbName);
    std::memcpy(pszName, pszText, n);
  }
  SetLastError("SetJobnameCustomString", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetJobnameCustomString(void* pRecord) {
  if (!m_pMainBlock || !pRecord) {
    SetLastError("GetJobnameCustomString", m_pMainBlock ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  const PDMAIN& pd = *m_pMainBlock;
  if (!(pd.JobName.bCustomJobName & kCustomJobName)) {
    SetLastError("GetJobnameCustomString", DCERR_NOT_APPLICABLE);
    return FALSE;
  }
  const size_t cbName = sizeof(pd.JobName.szCustomJobName);
  const size_t n = strnlen(pd.JobName.szCustomJobName, cbName - 1);
  std::memcpy(pRecord, pd.JobName.szCustomJobName, n);
  static_cast<char*>(pRecord)[n] = 0;
  SetLastError("GetJobnameCustomString", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetJobnameOverwrite(INT nOverwrite) {
  if (!m_pMainBlock) {
    SetLastError("SetJobnameOverwrite", DCERR_NOT_READY);
    return FALSE;
  }
  if (nOverwrite != 0 && nOverwrite != 1) {
    SetLastError("SetJobnameOverwrite", DCERR_RANGE);
    return FALSE;
  }
  // The stored byte says whether an existing job of the name is kept.
  m_pMainBlock->bJobNameOverwrite = nOverwrite == 0 ? 1 : 0;
  SetLastError("SetJobnameOverwrite", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetJobnameOverwrite(void* pRecord) {
  if (!m_pMainBlock || !pRecord) {
    SetLastError("GetJobnameOverwrite", m_pMainBlock ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, m_pMainBlock->bJobNameOverwrite == 0 ? 1 : 0);
  SetLastError("GetJobnameOverwrite", DCERR_OK);
  return TRUE;
}

// ---- Prologue and epilogue (100) ---------------------------------------------------------

namespace {
constexpr size_t kProEpiEnableAt = sizeof(PrivateBlockHeader);
}  // namespace

BOOL CDriverControl::SetProEpiEnable(INT nOn) {
  if (!m_pProEpiBlock || m_pProEpiBlock->dwSize < kProEpiEnableAt + sizeof(DWORD)) {
    SetLastError("SetProEpiEnable", DCERR_NOT_READY);
    return FALSE;
  }
  WriteAt<DWORD>(m_pProEpiBlock, kProEpiEnableAt, nOn ? 1u : 0u);
  SetLastError("SetProEpiEnable", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetProEpiEnable(void* pRecord) {
  if (!m_pProEpiBlock || m_pProEpiBlock->dwSize < kProEpiEnableAt + sizeof(DWORD)) {
    SetLastError("GetProEpiEnable", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetProEpiEnable", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, static_cast<INT>(ReadAt<DWORD>(m_pProEpiBlock, kProEpiEnableAt)));
  SetLastError("GetProEpiEnable", DCERR_OK);
  return TRUE;
}
