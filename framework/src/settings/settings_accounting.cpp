// Job accounting of the settings object (feature ids 3101, 3109, 3115, 3117,
// 3119, 3130, 3137 and 3138): how a job's management code is obtained, the
// code a job would use (through the printer-interface library's code dialog
// where the mode asks for it), and the printer's management-code list with
// the Windows user names tied to each code.
//
// Setup record fields: +16 bit 2 accounting on, bit 4 prompt, bit 24 check
// the Windows user name; +20 use the specific code; +21 check against (or
// choose from) the list; +22 the code (at most 8 digits).
//
// Stored list: "JtManageListCount" (REG_DWORD) and the entries, 25696-byte
// wide ones with 100 user-name slots in "JtManageList2W" (drivers above 6.2)
// or 56-byte narrow ones in "JtManageList2A". Readers prefer the wide form;
// writing the narrow form therefore deletes a wide one. Stored lists are
// outside input: only whole entries within the count are used, and every
// text is made to end within its field. Changes wait for the save.
//
// No code reaches debug output.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/manage_code_list.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "settings_model_header.h"
#include "settings_record.h"

using zv::settings::BoundedLength;
using zv::settings::HeaderHas;
namespace mh = model_header;
using zv::settings::MayChangePrinterList;
using zv::settings::ModelHeader;
using zv::settings::PutRecordDword;
using zv::settings::ReadCachedDword;
using zv::settings::RecordDword;

namespace {

constexpr INT kMaxCodeListEntries = 1000;

constexpr DWORD kAccountingBit = 1u << 2;
constexpr DWORD kPromptBit = 1u << 4;
constexpr DWORD kUserNameCheckBit = 1u << 24;
constexpr const char* kCountValue = kManageListCountValue;
constexpr char kWideListValue[] = "JtManageList2W";
constexpr char kNarrowListValue[] = "JtManageList2A";
constexpr char kAccountClientValue[] = "ZvJobAccountClient";
constexpr size_t kCodeChars = 8;
constexpr size_t kCodeField = 10;
constexpr size_t kDescriptionChars = 32;
constexpr size_t kApiDescriptionChars = 39;
constexpr size_t kNameSlots = kManageCodeUserSlots;
constexpr size_t kNameChars = sizeof(ManageCodeRecordW::szUserNames[0]) / sizeof(WCHAR);  // per slot, terminator included
constexpr size_t kNamesAt = offsetof(ManageCodeRecordW, szUserNames);
constexpr size_t kWideEntry = kManageCodeEntrySize;
static_assert(kWideEntry == kManageList2WEntrySize);
constexpr size_t kApiEntry = kApiListEntrySize;
// The user-name record of 3137 and 3138: code at 0, count at 20, names from 24.
constexpr size_t kNameRecordCountAt = 20;
constexpr size_t kNameRecordNamesAt = 24;


WCHAR WideAt(const BYTE* p, size_t i) {
  WCHAR c;
  std::memcpy(&c, p + 2 * i, sizeof(c));
  return c;
}

// A wide field of cch characters that ends within them.
bool WideFieldEnds(const BYTE* p, size_t cch) {
  for (size_t i = 0; i < cch; ++i)
    if (!WideAt(p, i)) return true;
  return false;
}

size_t WideLength(const BYTE* p, size_t cch) {
  size_t n = 0;
  while (n < cch && WideAt(p, n)) ++n;
  return n;
}

// A management code: at most 8 decimal digits (empty is valid).
template <typename Ch>
bool IsValidCode(const Ch* p, size_t cchAvailable) {
  size_t n = 0;
  for (; n < cchAvailable && p[n]; ++n)
    if (p[n] < '0' || p[n] > '9') return false;
  return n < cchAvailable && n <= kCodeChars;
}

bool IsValidWideCode(const BYTE* p) {
  WCHAR code[kListIdChars];
  std::memcpy(code, p, sizeof(code));
  return IsValidCode(code, kListIdChars);
}

// The first n stored wide records at p, each read and written again in the
// one stored form, so that every text ends within its field.
bool ReadWideRecords(const BYTE* p, size_t n, std::vector<BYTE>* pList) {
  std::unique_ptr<ManageCodeRecordW> e(new (std::nothrow) ManageCodeRecordW());
  if (!e) return false;
  pList->assign(n * kWideEntry, 0);
  for (size_t i = 0; i < n; ++i) {
    ReadManageCodeRecord(p + i * kWideEntry, kWideEntry, e.get());
    WriteManageCodeRecord(*e, pList->data() + i * kWideEntry);
  }
  return true;
}

// The stored list as wide entries, as far as whole entries and the count
// reach; false when neither form can be read.
bool LoadWideList(CDriverControl& dc, DWORD dwCount, std::vector<BYTE>* pList) {
  pList->clear();
  DWORD dwType = 0, cb = 0;
  BYTE* p = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), kWideListValue, &dwType, &cb);
  if (p) {
    const size_t n = std::min<size_t>(dwCount, cb / kWideEntry);
    const bool bRead = ReadWideRecords(p, n, pList);
    std::free(p);
    return bRead;
  }
  p = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), kNarrowListValue, &dwType, &cb);
  if (!p) return false;
  const size_t n = std::min<size_t>(dwCount, cb / kManageList2AEntrySize);
  const ManageCodeNarrowForm form{ManageCodeGeneration::kSecond, 0, kDescriptionChars};
  ManageCodeList narrow;
  const bool bDecoded = DecodeManageCodeValue(p, n * kManageList2AEntrySize, n, &form, &narrow);
  std::free(p);
  if (!bDecoded) return false;
  pList->assign(n * kWideEntry, 0);
  for (size_t i = 0; i < n; ++i) WriteManageCodeRecord(*narrow[i], pList->data() + i * kWideEntry);
  return true;
}

INT EntryCount(const std::vector<BYTE>& list) { return static_cast<INT>(list.size() / kWideEntry); }

// Queues the count and the list in the form the driver version asks for.
bool QueueList(CDriverControl& dc, const std::vector<BYTE>& list) {
  HANDLE h = dc.GetPrinterHandle();
  const DWORD dwCount = static_cast<DWORD>(EntryCount(list));
  if (!dc.QueueRegData(h, kCountValue, REG_DWORD, &dwCount, sizeof(dwCount))) return false;
  if (dc.IsDriverVersion62AndAbove())
    return dc.QueueRegData(h, kWideListValue, REG_BINARY, list.data(), static_cast<DWORD>(list.size())) != FALSE;
  std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
  if (!e) return false;
  const ManageCodeNarrowForm form{ManageCodeGeneration::kSecond, 0, kDescriptionChars};
  std::vector<BYTE> narrow(static_cast<size_t>(dwCount) * kManageList2AEntrySize, 0);
  for (size_t i = 0; i < dwCount; ++i) {
    ReadManageCodeRecord(list.data() + i * kWideEntry, kWideEntry, e.get());
    WriteManageCodeRecordA(*e, form, narrow.data() + i * kManageList2AEntrySize);
  }
  return dc.QueueRegData(h, kNarrowListValue, REG_BINARY, narrow.empty() ? nullptr : narrow.data(),
                         static_cast<DWORD>(narrow.size())) &&
         dc.QueueRemoveRegData(h, kWideListValue);
}

// The index of an entry: by the item's code when it has one, else by the
// item's index; -1 when none.
INT FindEntry(std::vector<BYTE>& list, const BYTE* pItemEntry, INT nIndex) {
  const INT nCount = EntryCount(list);
  if (WideAt(pItemEntry, 0)) {
    WCHAR code[kListIdChars + 1] = {};
    std::memcpy(code, pItemEntry, 2 * kListIdChars);
    INT n = 0;
    return FindManageList2WEntry(list.data(), nCount, code, &n) ? n : -1;
  }
  return nIndex >= 0 && nIndex < nCount ? nIndex : -1;
}

// The mode of the setup record (feature 3109).
INT ModeOf(const ADMIN_FLAGS& a) {
  if (!(a.dwFlags & kAccountingBit)) return 0;
  if (a.bCodeList) return (a.dwFlags & kPromptBit) ? 4 : 3;
  if (a.dwFlags & kPromptBit) return (a.dwFlags & kUserNameCheckBit) ? 5 : 2;
  return 1;
}

void PutMode(ADMIN_FLAGS& a, INT nMode) {
  static constexpr BYTE kTable[6][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
                                        {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}};
  const BYTE* row = kTable[nMode];
  a.bFixedCode = row[0];
  a.bCodeList = row[1];
  DWORD w = a.dwFlags & ~(kAccountingBit | kPromptBit | kUserNameCheckBit);
  if (nMode) w |= kAccountingBit;
  if (row[2]) w |= kPromptBit;
  if (row[3]) w |= kUserNameCheckBit;
  a.dwFlags = w;
}

void CopyCode(CHAR* pDest, const CHAR* pCode, size_t n) {
  std::memset(pDest, 0, kCodeField);
  std::memcpy(pDest, pCode, n);
}

}  // namespace

// ---- Mode and code --------------------------------------------------------------------------

BOOL CDriverControl::SetJobAccounting(INT nMode, void* pRest) {
  static constexpr char kCall[] = "SetJobAccounting";
  if (!m_pModelData || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  if (IsAdminSettingsLocked()) return SetLastError(kCall, DCERR_ADMIN_LOCKED), FALSE;
  if (nMode < 0 || nMode > 5) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  PutMode(m_pSetup->sAdminFlags, nMode);
  if (nMode == 1 && pRest) {
    const auto* pCode = static_cast<const CHAR*>(pRest);
    const int n = BoundedLength(pCode, kCodeChars);
    // An empty text gives no code: the stored one stays.
    if (n > 0 && IsValidCode(pCode, kCodeChars + 1))
      CopyCode(m_pSetup->sAdminFlags.szManageCode, pCode, static_cast<size_t>(n));
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobAccounting(INT* pnMode, void* /*pRest*/) {
  static constexpr char kCall[] = "GetJobAccounting";
  if (!m_pModelData || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pnMode) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  *pnMode = ModeOf(m_pSetup->sAdminFlags);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetJobAccountingCode() {
  SetLastError("SetJobAccountingCode", DCERR_NO_FEATURE);
  return FALSE;
}

BOOL CDriverControl::GetJobAccountingCode(void* pRecord) {
  static constexpr char kCall[] = "GetJobAccountingCode";
  const ModelDataRecord* pHeader = CodeGetterHeader(kCall, pRecord);
  if (!pHeader) return FALSE;
  if (!HeaderHas(pHeader, mh::kExtendedAccounting) || !HeaderHas(pHeader, mh::kJobAccounting)) return SetLastError(kCall, DCERR_UNSUPPORTED), FALSE;
  auto* pBuffer = static_cast<CHAR*>(pRecord);
  pBuffer[0] = 0;
  const ADMIN_FLAGS& a = m_pSetup->sAdminFlags;
  if (!(a.dwFlags & kAccountingBit)) return FALSE;
  if ((a.bCodeList || (a.dwFlags & kPromptBit)) && ShowManageCodeDialog() == 2)
    return SetLastError(kCall, DCERR_OK), TRUE;
  const size_t n = strnlen(a.szManageCode, kCodeField - 1);
  std::memcpy(pBuffer, a.szManageCode, n);
  pBuffer[n] = 0;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetJobAccountingSpecificAccountID(void* pRecord) {
  static constexpr char kCall[] = "SetJobAccountingSpecificAccountID";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const bool bUser = UseUserRegistry();
  if (bUser && ModeOf(m_pSetup->sAdminFlags) != 1) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  if (IsAdminSettingsLocked()) return SetLastError(kCall, DCERR_ADMIN_LOCKED), FALSE;
  const auto* pCode = static_cast<const CHAR*>(pRecord);
  const int n = BoundedLength(pCode, kCodeChars);
  if (n < 0 || !IsValidCode(pCode, kCodeChars + 1)) return SetLastError(kCall, DCERR_BAD_CODE), FALSE;
  CHAR field[kCodeField] = {};
  std::memcpy(field, pCode, static_cast<size_t>(n));
  if (bUser) {
    const LONG rc = SetUserRegValue(kAccountClientValue, REG_BINARY, field, kCodeField, nullptr);
    WipeSecret(field, sizeof(field));
    if (rc == ERROR_NOT_ENOUGH_MEMORY) return SetLastError(kCall, DCERR_MEMORY), FALSE;
    if (rc != ERROR_SUCCESS) return SetLastError(kCall, DCERR_WRITE), FALSE;
    return SetLastError(kCall, DCERR_OK), TRUE;
  }
  if (!m_pPrinterData && !m_hPrinter) {
    WipeSecret(field, sizeof(field));
    return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  }
  // Written at once: through the printer-data object, or without one (a
  // settings object of the flat interface) through the object's printer.
  const bool bWritten =
      m_pPrinterData ? m_pPrinterData->SetPrinterRegData(kAccountClientValue, REG_BINARY, field, kCodeField)
                     : SaveRegData(m_hPrinter, kAccountClientValue, REG_BINARY, reinterpret_cast<BYTE*>(field),
                                   kCodeField) != FALSE;
  WipeSecret(field, sizeof(field));
  if (!bWritten) return SetLastError(kCall, DCERR_WRITE), FALSE;
  PutMode(m_pSetup->sAdminFlags, 1);
  std::memset(m_pSetup->sAdminFlags.szManageCode, 0, kCodeField);
  std::memcpy(m_pSetup->sAdminFlags.szManageCode, pCode, static_cast<size_t>(n));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobAccountingSpecificAccountID(void* pRecord) {
  static constexpr char kCall[] = "GetJobAccountingSpecificAccountID";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  CHAR field[kCodeField] = {};
  bool bRead = false;
  if (UseUserRegistry()) {
    DWORD cb = kCodeField;
    bRead = GetUserRegValue(kAccountClientValue, field, &cb, nullptr) == ERROR_SUCCESS;
  } else if (m_pSetup->sAdminFlags.bFixedCode) {
    DWORD cb = kCodeField;
    if (m_pPrinterData) {
      bRead = m_pPrinterData->GetPrinterRegData(kAccountClientValue, field, &cb) && cb <= kCodeField;
    } else if (m_hPrinter) {
      DWORD dwType = 0;
      BYTE* p = LoadRegDataMem(m_hPrinter, kAccountClientValue, &dwType, &cb);
      bRead = p && cb <= kCodeField;
      if (bRead) std::memcpy(field, p, cb);
      if (p) WipeSecret(p, cb);
      std::free(p);
    }
  }
  if (!bRead) std::memcpy(field, m_pSetup->sAdminFlags.szManageCode, kCodeField);
  const size_t n = strnlen(field, kCodeField - 1);
  auto* pOut = static_cast<CHAR*>(pRecord);
  std::memcpy(pOut, field, n);
  pOut[n] = 0;
  WipeSecret(field, sizeof(field));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- The code list ----------------------------------------------------------------------------

BOOL CDriverControl::CheckJobAccountingList(const void* pRecord) {
  static constexpr char kCall[] = "CheckJobAccountingList";
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  const INT nCount = static_cast<INT>(RecordDword(r, 0));
  for (INT i = 0; i < nCount; ++i) {
    WCHAR code[kListIdChars + 1] = {};
    std::memcpy(code, r + 4 + kApiEntry * i, 2 * kListIdChars);
    for (INT k = i + 1; k < nCount; ++k) {
      WCHAR other[kListIdChars + 1] = {};
      std::memcpy(other, r + 4 + kApiEntry * k, 2 * kListIdChars);
      if (std::u16string_view(code) == std::u16string_view(other)) return FALSE;
    }
  }
  SetLastError(kCall, DCERR_OK);
  return TRUE;
}

BYTE* CDriverControl::GetJobAccountingListWithUsername(INT* pnCount) {
  static constexpr char kCall[] = "GetJobAccountingListWithUsername";
  if (pnCount) *pnCount = 0;
  DWORD dwCount = 0;
  std::vector<BYTE> list;
  if (!ReadCachedDword(*this, kCountValue, &dwCount) || dwCount == 0 || !LoadWideList(*this, dwCount, &list) || list.empty())
    return SetLastError(kCall, DCERR_NO_CODE_LIST), nullptr;
  auto* p = static_cast<BYTE*>(std::malloc(list.size()));
  if (!p) return SetLastError(kCall, DCERR_MEMORY), nullptr;
  std::memcpy(p, list.data(), list.size());
  if (pnCount) *pnCount = EntryCount(list);
  SetLastError(kCall, DCERR_OK);
  return p;
}

BOOL CDriverControl::SetJobAccountingList(void* pRecord) {
  static constexpr char kCall[] = "SetJobAccountingList";
  if (!MayChangePrinterList(*this, kCall, pRecord)) return FALSE;
  const INT nCount = static_cast<INT>(RecordDword(pRecord, 0));
  if (nCount <= 0) {
    // Count 0 (or a count no list can have) removes the list.
    if (nCount < 0) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    QueueRemoveRegData(m_hPrinter, kCountValue);
    QueueRemoveRegData(m_hPrinter, kNarrowListValue);
    QueueRemoveRegData(m_hPrinter, kWideListValue);
    return SetLastError(kCall, DCERR_OK), TRUE;
  }
  // A list holds at most 1000 codes, as the record size of a save says.
  if (nCount > kMaxCodeListEntries) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (!CheckJobAccountingList(pRecord)) return SetLastError(kCall, DCERR_BAD_LIST), FALSE;
  BYTE* pWide = ApiListToManageList2W(nCount, static_cast<const BYTE*>(pRecord) + 4);
  if (!pWide) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  std::vector<BYTE> list(pWide, pWide + static_cast<size_t>(nCount) * kWideEntry);
  std::free(pWide);
  if (!QueueList(*this, list)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobAccountingList(void* pRecord) {
  static constexpr char kCall[] = "GetJobAccountingList";
  if (!m_hPrinter) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  const DWORD dwRoom = RecordDword(r, 0);
  DWORD dwCount = 0;
  if (!ReadCachedDword(*this, kCountValue, &dwCount) || dwCount == 0) {
    PutRecordDword(r, 0, 0);
    return SetLastError(kCall, DCERR_OK), TRUE;
  }
  std::vector<BYTE> list;
  const bool bRead = LoadWideList(*this, dwCount, &list);
  // The count reported is what the stored list holds.
  const DWORD dwHeld = bRead ? static_cast<DWORD>(EntryCount(list)) : dwCount;
  PutRecordDword(r, 0, dwHeld);
  if (dwRoom < dwHeld) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (!bRead) return SetLastError(kCall, DCERR_NO_CODE_LIST), FALSE;
  if (dwHeld) {
    BYTE* pApi = ManageList2WToApiList(static_cast<INT>(dwHeld), list.data());
    if (!pApi) return SetLastError(kCall, DCERR_MEMORY), FALSE;
    std::memcpy(r + 4, pApi, dwHeld * kApiEntry);
    std::free(pApi);
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetJobAccountingItemAdd(void* pRecord) {
  static constexpr char kCall[] = "SetJobAccountingItemAdd";
  if (!MayChangePrinterList(*this, kCall, pRecord)) return FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  const INT nIndex = static_cast<INT>(RecordDword(r, 0));
  const BYTE* pItem = r + 8;
  if (!IsValidWideCode(pItem) || !WideFieldEnds(pItem + 18, kApiDescriptionChars) ||
      WideLength(pItem + 18, kApiDescriptionChars) > kDescriptionChars)
    return SetLastError(kCall, DCERR_BAD_CODE), FALSE;
  std::vector<BYTE> entry(kWideEntry, 0);
  std::memcpy(entry.data(), pItem, 2 * kListIdChars);
  std::memcpy(entry.data() + 18, pItem + 18, 2 * kListSecondChars);

  DWORD dwCount = 0;
  std::vector<BYTE> list;
  if (ReadCachedDword(*this, kCountValue, &dwCount) && dwCount != 0) {
    if (!LoadWideList(*this, dwCount, &list)) return SetLastError(kCall, DCERR_NO_CODE_LIST), FALSE;
    WCHAR code[kListIdChars + 1] = {};
    std::memcpy(code, pItem, 2 * kListIdChars);
    INT n = 0;
    if (BYTE* pSame = FindManageList2WEntry(list.data(), EntryCount(list), code, &n)) {
      std::memcpy(pSame + 18, entry.data() + 18, 2 * kListSecondChars);
    } else {
      const INT nHeld = EntryCount(list);
      const size_t at = (nIndex > 0 && nIndex < nHeld) ? static_cast<size_t>(nIndex) * kWideEntry : list.size();
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry.begin(), entry.end());
    }
  } else {
    list = entry;
  }
  if (!QueueList(*this, list)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobAccountingItemAdd(void* pRecord) {
  static constexpr char kCall[] = "GetJobAccountingItemAdd";
  if (!m_hPrinter) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  DWORD dwCount = 0;
  if (!ReadCachedDword(*this, kCountValue, &dwCount) || dwCount == 0) return SetLastError(kCall, DCERR_OK), TRUE;
  std::vector<BYTE> list;
  if (!LoadWideList(*this, dwCount, &list)) return SetLastError(kCall, DCERR_NO_CODE_LIST), FALSE;
  const INT n = FindEntry(list, r + 8, static_cast<INT>(RecordDword(r, 0)));
  if (n < 0) return SetLastError(kCall, DCERR_NO_CODE_ENTRY), FALSE;
  BYTE* pApi = ManageList2WToApiList(1, list.data() + static_cast<size_t>(n) * kWideEntry);
  if (!pApi) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  std::memcpy(r + 8, pApi, kApiEntry);
  std::free(pApi);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetJobAccountingItemDel(void* pRecord) {
  static constexpr char kCall[] = "SetJobAccountingItemDel";
  if (!MayChangePrinterList(*this, kCall, pRecord)) return FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  DWORD dwCount = 0;
  std::vector<BYTE> list;
  if (!ReadCachedDword(*this, kCountValue, &dwCount) || dwCount == 0 || !LoadWideList(*this, dwCount, &list))
    return SetLastError(kCall, DCERR_NO_CODE_LIST), FALSE;
  const INT n = FindEntry(list, r + 8, static_cast<INT>(RecordDword(r, 0)));
  if (n < 0) return SetLastError(kCall, DCERR_NO_CODE_ENTRY), FALSE;
  const auto at = list.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(n) * kWideEntry);
  list.erase(at, at + static_cast<std::ptrdiff_t>(kWideEntry));
  if (!QueueList(*this, list)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobAccountingItemDel() {
  SetLastError("GetJobAccountingItemDel", DCERR_NO_FEATURE);
  return FALSE;
}

// ---- User names per code --------------------------------------------------------------------

namespace {

// Reads the wide list for the user-name operations and finds the record's
// code; the entry's index, or -1 after recording 21, 109 or 110.
INT FindNameEntry(CDriverControl& dc, LPCSTR pszCall, const BYTE* r, std::vector<BYTE>* pList) {
  if (!dc.IsDriverVersion62AndAbove()) return dc.SetLastError(pszCall, DCERR_DRIVER_VERSION), -1;
  INT nCount = 0;
  BYTE* p = dc.GetJobAccountingListWithUsername(&nCount);
  if (!p) return dc.SetLastError(pszCall, DCERR_NO_CODE_LIST), -1;
  pList->assign(p, p + static_cast<size_t>(nCount) * kWideEntry);
  std::free(p);
  WCHAR code[kListIdChars + 1] = {};
  std::memcpy(code, r, 2 * kCodeChars);  // at most 8 characters
  INT n = 0;
  if (!FindManageList2WEntry(pList->data(), nCount, code, &n)) return dc.SetLastError(pszCall, DCERR_NO_CODE_ENTRY), -1;
  return n;
}

size_t NamesHeld(const BYTE* pEntry) {
  size_t n = 0;
  while (n < kNameSlots && WideAt(pEntry + kNamesAt + 2 * kNameChars * n, 0)) ++n;
  return n;
}

// Copies the record's names into the entry's slots from `first`; false when
// a name has more than 127 characters (nothing is then kept).
bool PutNames(BYTE* pEntry, size_t first, const BYTE* r, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!WideFieldEnds(r + kNameRecordNamesAt + 2 * kNameChars * i, kNameChars)) return false;
  for (size_t i = 0; i < count; ++i)
    std::memcpy(pEntry + kNamesAt + 2 * kNameChars * (first + i), r + kNameRecordNamesAt + 2 * kNameChars * i,
                2 * kNameChars);
  return true;
}

BOOL ChangeNames(CDriverControl& dc, LPCSTR pszCall, void* pRecord, bool bAppend) {
  if (!pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  // A code longer than its field holds is refused, never cut.
  WCHAR code[kListIdChars + 1] = {};
  std::memcpy(code, r, 2 * kListIdChars);
  if (!WideFieldEnds(r, kListIdChars)) return dc.SetLastError(pszCall, DCERR_BAD_TEXT), FALSE;
  std::vector<BYTE> list;
  const INT n = FindNameEntry(dc, pszCall, r, &list);
  if (n < 0) return FALSE;
  BYTE* pEntry = list.data() + static_cast<size_t>(n) * kWideEntry;
  const DWORD dwCount = RecordDword(r, kNameRecordCountAt);
  const size_t held = bAppend ? NamesHeld(pEntry) : 0;
  if (dwCount > kNameSlots - held) return dc.SetLastError(pszCall, DCERR_TOO_MANY_NAMES), FALSE;
  std::vector<BYTE> updated(pEntry, pEntry + kWideEntry);
  if (!bAppend) std::memset(updated.data() + kNamesAt, 0, 2 * kNameChars * kNameSlots);
  if (!PutNames(updated.data(), held, r, dwCount)) return dc.SetLastError(pszCall, DCERR_BAD_TEXT), FALSE;
  std::memcpy(pEntry, updated.data(), kWideEntry);
  if (!dc.QueueRegData(dc.GetPrinterHandle(), kWideListValue, REG_BINARY, list.data(),
                       static_cast<DWORD>(list.size())))
    return dc.SetLastError(pszCall, DCERR_MEMORY), FALSE;
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

}  // namespace

BOOL CDriverControl::SetJobAccountingUserNameList(void* pRecord) {
  return ChangeNames(*this, "SetJobAccountingUserNameList", pRecord, false);
}

BOOL CDriverControl::SetJobAccountingUserNameAppend(void* pRecord) {
  return ChangeNames(*this, "SetJobAccountingUserNameAppend", pRecord, true);
}

BOOL CDriverControl::GetJobAccountingUserNameList(void* pRecord) {
  static constexpr char kCall[] = "GetJobAccountingUserNameList";
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  if (!IsDriverVersion62AndAbove()) {
    PutRecordDword(r, kNameRecordCountAt, 0);
    return SetLastError(kCall, DCERR_DRIVER_VERSION), FALSE;
  }
  std::vector<BYTE> list;
  const INT n = FindNameEntry(*this, kCall, r, &list);
  if (n < 0) return FALSE;
  const BYTE* pEntry = list.data() + static_cast<size_t>(n) * kWideEntry;
  const size_t held = NamesHeld(pEntry);
  const DWORD dwRoom = RecordDword(r, kNameRecordCountAt);
  if (dwRoom < held) {
    PutRecordDword(r, kNameRecordCountAt, static_cast<DWORD>(held));
    return SetLastError(kCall, DCERR_TOO_MANY_NAMES), FALSE;
  }
  const size_t copied = std::min<size_t>(dwRoom, kNameSlots);
  std::memcpy(r + kNameRecordNamesAt, pEntry + kNamesAt, 2 * kNameChars * copied);
  return SetLastError(kCall, DCERR_OK), TRUE;
}
