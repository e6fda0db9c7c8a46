// CPrinterData: the per-user lists of recent job-time entries.
//
// Each list lives in the printer's per-user key as two values: "<name>" (the
// records one after the other, first to last) and "<name>Length" (REG_DWORD,
// the number of records). A record is the image of a list entry
// (job_entry_lists.h); its secret fields (codes, box passwords, login
// passwords) are kept in stored form.
//
// Loading rebuilds every entry through the list's own adding operation, so
// the entry ends up exactly as the job-time dialogs would have made it: only
// the form of a two-form field that this model uses is kept, texts are
// bounded and terminated, and a secret that an older driver kept in clear is
// put into stored form. A clear secret too long for the stored form (it
// fills its whole field) is never dropped: the entry keeps the record's
// bytes as they were stored, and a save writes them back unchanged. A stored
// value is used only when it holds at least as many whole records as its
// count says.
//
// The hand-over lists of user boxes, private-print and job-storage codes
// are kept whole sealed for the current user (dpapi.h); a value that is not
// such a seal (kept by an older driver) is read as it stands.
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/job_entry_lists.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/hand_over_seal.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/user_seal.h"

namespace {

// The device class and model family whose e-mail addresses are long.
constexpr DWORD kLongEmailDeviceClass = 3;
constexpr DWORD kLongEmailModelFamily = 36;

// Calls add(record, cbRecord) for each of the nCount records of a stored
// value; a record is handed over as exactly cbEntry bytes. The value must
// hold nCount whole records; a longer value (records of a newer, longer
// layout) is cut into nCount equal strides and each keeps its first cbEntry
// bytes. The list is emptied first and again on any failure.
// Keeps a record whose clear secret cannot take the stored form as it was
// stored. The secret itself is never logged.
bool KeepStoredRecord(CJobEntryList* pList, const BYTE* pRecord, const char* pszList) {
  DebugPrint("CPrinterData::Load%s(): a secret kept in clear does not fit the stored form; the entry is kept as stored\n",
             pszList);
  return pList->AddTailEntry(pRecord, pList->GetEntrySize());
}

template <class List, class Add>
bool FillFromStored(List* pList, DWORD cbEntry, DWORD nCount, const BYTE* pData, DWORD cbData, Add add) {
  if (!pList) return false;
  pList->RemoveAll();
  if (nCount == 0 || !pData || static_cast<ULONGLONG>(nCount) * cbEntry > cbData) return false;
  const DWORD cbStride = cbData / nCount;
  for (DWORD i = 0; i < nCount; ++i) {
    if (!add(pData + static_cast<size_t>(i) * cbStride)) {
      pList->RemoveAll();
      return false;
    }
  }
  pList->Rewind();
  return true;
}

// The lists whose value is stored sealed.
template <class List>
constexpr bool kSealedList = false;
template <>
constexpr bool kSealedList<CUserBoxList> = true;
template <>
constexpr bool kSealedList<CPrivatePrintList> = true;
template <>
constexpr bool kSealedList<CJobStorageList> = true;

// Reads the two values of a list from the per-user store and fills the list
// with fill(count, data, size).
template <class List, class Fill>
bool LoadList(CPrinterData& pd, List* pList, Fill fill) {
  if (!pList) return false;
  pList->RemoveAll();
  DWORD nCount = 0;
  DWORD cb = sizeof(nCount);
  if (!pd.GetUserReg(List::kLengthValueName, &nCount, &cb) || cb != sizeof(nCount) || nCount == 0) return false;

  DWORD cbData = 0;
  if (!pd.GetUserReg(List::kValueName, nullptr, &cbData) || cbData == 0) return false;
  std::unique_ptr<BYTE[]> pData(new (std::nothrow) BYTE[cbData]());
  if (!pData) return false;
  DWORD cbRead = cbData;
  const bool bRead = pd.GetUserReg(List::kValueName, pData.get(), &cbRead) && cbRead == cbData;
  bool bFilled = false;
  if (bRead && kSealedList<List>) {
    std::vector<BYTE> clear;
    OpenHandOverValue(pData.get(), cbData, &clear);
    bFilled = !clear.empty() && fill(nCount, clear.data(), static_cast<DWORD>(clear.size()));
    WipeSecret(clear.data(), clear.size());
  } else if (bRead) {
    bFilled = fill(nCount, pData.get(), cbData);
  }
  WipeSecret(pData.get(), cbData);
  return bFilled;
}

// Replaces the two stored values of a list by the list's records. False for
// an empty list (both values are then deleted) and when a write failed, so
// that a caller inside a store transaction can leave the stored list as it
// was.
template <class List>
bool SaveList(CPrinterData& pd, List* pList) {
  pd.DeleteUserReg(List::kValueName);
  pd.DeleteUserReg(List::kLengthValueName);
  if (!pList || pList->IsEmpty()) return false;

  const DWORD nCount = static_cast<DWORD>(pList->GetCount());
  const bool bCount = pd.SetUserReg(List::kLengthValueName, &nCount, REG_DWORD, sizeof(nCount));
  const ULONGLONG cbTotal = static_cast<ULONGLONG>(nCount) * pList->GetEntrySize();
  if (cbTotal > 0xFFFFFFFFull) return false;
  const DWORD cbData = static_cast<DWORD>(cbTotal);
  std::unique_ptr<BYTE[]> pData(new (std::nothrow) BYTE[cbData]());
  // Without the data value the next load finds the list missing.
  if (!pData) return false;
  bool bData = false;
  if (pList->WriteStored(pData.get(), cbData)) {
    if (kSealedList<List>) {
      // Never kept unsealed: without the seal the list is not stored.
      std::vector<BYTE> sealed;
      if (SealHandOverValue(pData.get(), cbData, &sealed))
        bData = pd.SetUserReg(List::kValueName, sealed.data(), REG_BINARY, static_cast<DWORD>(sealed.size()));
      else
        DebugPrint("CPrinterData::Save%s(): the list could not be sealed and is not stored\n", List::kValueName);
    } else {
      bData = pd.SetUserReg(List::kValueName, pData.get(), REG_BINARY, cbData);
    }
  }
  WipeSecret(pData.get(), cbData);
  if (!bCount || !bData) DebugPrint("CPrinterData::Save%s(): the list could not be written\n", List::kValueName);
  return bCount && bData;
}

// Device class and model family of a model header.
DWORD DeviceClassOf(const ModelDataRecord* pHeader) { return ModelHeader(pHeader).DeviceClassNibble(); }

DWORD ModelFamilyOf(const ModelDataRecord* pHeader) { return ModelHeader(pHeader).ModelFamily(); }

}  // namespace

// ---- Records to entries ----------------------------------------------------------

bool CPrinterData::FillRecentList(CJobAccountingIDList* pList, DWORD nCount, const BYTE* pData, DWORD cbData) {
  using L = CJobAccountingIDList;
  return FillFromStored(pList, L::kEntrySize, nCount, pData, cbData, [pList](const BYTE* pRecord) {
    WCHAR szId[L::kIdChars + 1] = {};
    L::ReadText(pRecord, szId, L::kIdChars + 1);
    return pList->AddTail(szId);
  });
}

bool CPrinterData::FillRecentList(CUserLoginList* pList, DWORD nCount, const BYTE* pData, DWORD cbData) {
  using L = CUserLoginList;
  return FillFromStored(pList, L::kEntrySize, nCount, pData, cbData, [pList](const BYTE* pRecord) {
    // A field that is not in stored form holds the UTF-16 text of an older
    // driver; it is put into stored form when it fits.
    constexpr DWORD kPasswordChars = L::kPasswordSize;  // room for any password the field can hold
    auto pszUser = std::make_unique<WCHAR[]>(L::kUserChars + 1);
    auto pszPassword = std::make_unique<WCHAR[]>(kPasswordChars + 1);
    bool bAdded = false;
    if (L::ReadEntry(pRecord, pszUser.get(), L::kUserChars + 1, pszPassword.get(), kPasswordChars + 1))
      bAdded = pList->AddTail(pszUser.get(), pszPassword.get());
    WipeSecret(pszPassword.get(), (kPasswordChars + 1) * sizeof(WCHAR));
    return bAdded || KeepStoredRecord(pList, pRecord, "UserLoginList");
  });
}

bool CPrinterData::FillRecentList(CJobCodeList* pList, bool bLong, DWORD nCount, const BYTE* pData, DWORD cbData) {
  using L = CJobCodeList;
  return FillFromStored(pList, L::kEntrySize, nCount, pData, cbData, [pList, bLong](const BYTE* pRecord) {
    char szCode[L::kLongSize + 1] = {};
    const BYTE bFlag = pRecord[L::kFlagOffset];
    bool bAdded = false;
    if (L::ReadEntry(pRecord, bLong, szCode, sizeof(szCode), nullptr))
      bAdded = bLong ? pList->AddTailName(szCode, bFlag) : pList->AddTail(szCode, bFlag);
    WipeSecret(szCode, sizeof(szCode));
    return bAdded || KeepStoredRecord(pList, pRecord, "JobCodeList");
  });
}

bool CPrinterData::FillRecentList(CJobEmailList* pList, bool bLong, DWORD nCount, const BYTE* pData, DWORD cbData) {
  using L = CJobEmailList;
  return FillFromStored(pList, L::kEntrySize, nCount, pData, cbData, [pList, bLong](const BYTE* pRecord) {
    WCHAR szAddress[L::kLongChars + 1] = {};
    L::ReadText(pRecord, bLong, szAddress, L::kLongChars + 1);
    return bLong ? pList->AddTailSecond(szAddress) : pList->AddTail(szAddress);
  });
}

bool CPrinterData::FillRecentList(CUserBoxList* pList, DWORD nCount, const BYTE* pData, DWORD cbData) {
  using L = CUserBoxList;
  return FillFromStored(pList, L::kEntrySize, nCount, pData, cbData, [pList](const BYTE* pRecord) {
    char szPassword[L::kPasswordSize + 1] = {};
    WORD wNumber = 0;
    std::memcpy(&wNumber, pRecord, sizeof(wNumber));
    const BYTE bFlag = pRecord[L::kFlagOffset];
    bool bAdded = false;
    if (L::ReadEntry(pRecord, nullptr, szPassword, sizeof(szPassword), nullptr))
      bAdded = pList->AddTail(wNumber, szPassword, bFlag);
    WipeSecret(szPassword, sizeof(szPassword));
    return bAdded || KeepStoredRecord(pList, pRecord, "UserBoxList");
  });
}

// ---- Sealed hand-over values ------------------------------------------------------

bool SealHandOverValue(const BYTE* pData, DWORD cbData, std::vector<BYTE>* pSealed) {
  return SealForUser(pData, cbData, nullptr, pSealed);
}

void OpenHandOverValue(const BYTE* pData, DWORD cbData, std::vector<BYTE>* pClear) {
  if (!pClear) return;
  if (!OpenUserSeal(pData, cbData, pClear) && pData && cbData > 0) pClear->assign(pData, pData + cbData);
}

// ---- Model choices ---------------------------------------------------------------

bool CPrinterData::UsesLongJobCodes() {
  const ModelDataRecord* pHeader = GetModelHeader();
  return pHeader && ModelHeader(pHeader).Has(model_header::kLongJobCodes);
}

bool CPrinterData::UsesLongEmailAddresses() {
  const ModelDataRecord* pHeader = GetModelHeader();
  return pHeader && DeviceClassOf(pHeader) == kLongEmailDeviceClass &&
         ModelFamilyOf(pHeader) == kLongEmailModelFamily;
}

// ---- Load and save ---------------------------------------------------------------

bool CPrinterData::LoadJobAccountingIDList(CJobAccountingIDList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::LoadJobAccountingIDList()");
  return LoadList(*this, pList, [pList](DWORD n, const BYTE* p, DWORD cb) { return FillRecentList(pList, n, p, cb); });
}

bool CPrinterData::SaveJobAccountingIDList(CJobAccountingIDList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::SaveJobAccountingIDList()");
  return SaveList(*this, pList);
}

bool CPrinterData::LoadUserLoginList(CUserLoginList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::LoadUserLoginList()");
  return LoadList(*this, pList, [pList](DWORD n, const BYTE* p, DWORD cb) { return FillRecentList(pList, n, p, cb); });
}

bool CPrinterData::SaveUserLoginList(CUserLoginList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::SaveUserLoginList()");
  return SaveList(*this, pList);
}

bool CPrinterData::LoadPrivatePrintList(CPrivatePrintList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::LoadPrivatePrintList()");
  const bool bLong = UsesLongJobCodes();
  return LoadList(*this, pList,
                  [pList, bLong](DWORD n, const BYTE* p, DWORD cb) { return FillRecentList(pList, bLong, n, p, cb); });
}

bool CPrinterData::SavePrivatePrintList(CPrivatePrintList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::SavePrivatePrintList()");
  return SaveList(*this, pList);
}

bool CPrinterData::LoadJobEmailList(CJobEmailList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::LoadJobEmailList()");
  const bool bLong = UsesLongEmailAddresses();
  return LoadList(*this, pList,
                  [pList, bLong](DWORD n, const BYTE* p, DWORD cb) { return FillRecentList(pList, bLong, n, p, cb); });
}

bool CPrinterData::SaveJobEmailList(CJobEmailList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::SaveJobEmailList()");
  return SaveList(*this, pList);
}

bool CPrinterData::LoadJobStorageList(CJobStorageList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::LoadJobStorageList()");
  const bool bLong = UsesLongJobCodes();
  return LoadList(*this, pList,
                  [pList, bLong](DWORD n, const BYTE* p, DWORD cb) { return FillRecentList(pList, bLong, n, p, cb); });
}

bool CPrinterData::SaveJobStorageList(CJobStorageList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::SaveJobStorageList()");
  return SaveList(*this, pList);
}

bool CPrinterData::LoadUserBoxList(CUserBoxList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::LoadUserBoxList()");
  return LoadList(*this, pList, [pList](DWORD n, const BYTE* p, DWORD cb) { return FillRecentList(pList, n, p, cb); });
}

bool CPrinterData::SaveUserBoxList(CUserBoxList* pList) {
  ZV_TRACE_SCOPE("CPrinterData::SaveUserBoxList()");
  return SaveList(*this, pList);
}
