// Installed hardware of the printer as the settings object knows it: the
// installed options, memory and RAM-disk size of the setup record, the
// model's device options and memory steps, and the Device tab's check boxes
// (features 3000 to 3005 and 3009 to 3016).
#include <cstring>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"
#include "framework/settings/install_option_rules.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// Byte offset into the model header of the WORD that GetMinMemoryForEnablingRam hands out.
constexpr DWORD kW52MinMemory = 52;
// Byte offset of the WORD from which GetRamList derives its values: 0 takes the default deduction,
// 999 takes the model's RAM-disk list, and another value is itself the deduction.
constexpr DWORD kW188RamDeduction = 188;
// Bit of dwOptionFlags without which SetRam refuses to store a size.
constexpr DWORD kFlagRamDiskOption = 1u << 2;
constexpr WORD kDeductionDefault = 9;
constexpr WORD kDeductionFromList = 999;
// The installed options are one bit each in a 32-bit word, so an option index of 32 or more has no
// bit and would be an invalid shift count.
constexpr INT kMaxOptions = 32;

// Entry i of a packed table of WORDs. The bytes are copied out because a byte table need not be
// aligned for a WORD read. The index is not checked here, so callers must stay below the table's
// count.
WORD ListValue(const BYTE* pList, INT i) {
  WORD w;
  std::memcpy(&w, pList + 2 * i, sizeof(w));
  return w;
}

}  // namespace

// ---- Memory (3000) and RAM disk (3001) ------------------------------------------------

BOOL CDriverControl::SetMemory(INT nMB) {
  // Nothing has been stored when one of the refusals below returns, so the memory and RAM-disk
  // sizes stay as they were.
  if (!m_pModelData || !m_pSetup) {
    SetLastError("SetMemory", DCERR_NOT_READY);
    return FALSE;
  }
  if (!m_pModelData->GetMDBase()) {
    SetLastError("SetMemory", DCERR_NO_HEADER);
    return FALSE;
  }
  const BYTE* pList = m_pModelData->GetMemoryList();
  const INT n = m_pModelData->GetMemoryCount();
  // With fewer than two steps there is nothing to choose from, so the request is refused.
  if (!pList || n < 2) {
    SetLastError("SetMemory", DCERR_NO_VALUES);
    return FALSE;
  }
  // The request is mapped to a step of the model's list, so GetMemory may report another figure
  // than the one asked for.
  m_pSetup->dwInstalledMemory = zv::devopts::ChooseMemoryStep(pList, n, nMB);
  // The RAM disk's maximum depends on the installed memory, so the present size is put through
  // SetRam again once the new memory is stored; the other order would check it against the old
  // memory. The result is ignored, because a printer without the RAM-disk option is refused there
  // and the memory change still holds.
  SetRam(static_cast<INT>(m_pSetup->dwRamDiskSize));
  // SetRam has left its own code behind, perhaps a refusal, so the code of this call is set last.
  SetLastError("SetMemory", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetMemory(void* pRecord) {
  if (!m_pModelData || !m_pSetup || !pRecord) {
    // A null record is reported as a bad argument even when the object is not ready either. The
    // other getters here that test all three pointers at once do the same.
    SetLastError("GetMemory", pRecord ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, static_cast<INT>(m_pSetup->dwInstalledMemory));
  SetLastError("GetMemory", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetRam(INT nMB) {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("SetRAM", DCERR_NOT_READY);
    return FALSE;
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) {
    SetLastError("SetRam", DCERR_NO_HEADER);
    return FALSE;
  }
  // Without the RAM-disk option the stored size is left alone, also when SetMemory makes the call.
  if (!(m_pSetup->dwOptionFlags & kFlagRamDiskOption)) {
    SetLastError("SetRam", 126);
    return FALSE;
  }
  // The maximum is held in 64 bits and signed, so the comparison with nMB below also holds for
  // negative requests.
  LONGLONG maximum = 0;
  const zv::devopts::RamLimit limit = zv::devopts::RamDiskMaximum(
      pHeader, m_pSetup->dwInstalledMemory, m_pModelData->GetMemoryList(), m_pModelData->GetMemoryCount(),
      m_pModelData->GetRamDiskList(), m_pModelData->GetRamDiskCount(), &maximum);
  if (limit != zv::devopts::RamLimit::kOk) {
    SetLastError("SetRam", limit == zv::devopts::RamLimit::kNoList ? DCERR_NO_HEADER : DCERR_NO_VALUES);
    return FALSE;
  }
  // A request that is too large is cut to the maximum and still counts as success; the last-error
  // code alone tells the caller that the size differs. With a maximum of 247, a request for 300
  // stores 247, returns TRUE and leaves DCERR_NOT_APPLICABLE.
  if (nMB > maximum) {
    m_pSetup->dwRamDiskSize = static_cast<DWORD>(maximum);
    SetLastError("SetRam", DCERR_NOT_APPLICABLE);
    return TRUE;
  }
  // Zero and negative requests become 1, so the cast to DWORD cannot turn a negative number into a
  // huge size.
  m_pSetup->dwRamDiskSize = nMB < 1 ? 1u : static_cast<DWORD>(nMB);
  SetLastError("SetRam", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetRam(void* pRecord) {
  if (!m_pModelData || !m_pSetup || !pRecord) {
    SetLastError("GetRam", pRecord ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, static_cast<INT>(m_pSetup->dwRamDiskSize));
  SetLastError("GetRam", DCERR_OK);
  return TRUE;
}

// ---- The model's device options (3002 to 3004) ----------------------------------------

BOOL CDriverControl::SetDeviceCount() {
  // The options belong to the model data and cannot be set by a caller, so the setters of 3002 to
  // 3004 refuse without looking at any state.
  SetLastError("SetDeviceCount", DCERR_NO_FEATURE);
  return FALSE;
}
BOOL CDriverControl::SetDeviceInfo() {
  SetLastError("SetDeviceInfo", DCERR_NO_FEATURE);
  return FALSE;
}
BOOL CDriverControl::SetDeviceInfoTable() {
  SetLastError("SetDeviceInfoTable", DCERR_NO_FEATURE);
  return FALSE;
}

BOOL CDriverControl::GetDeviceCount(void* pRecord) {
  if (!m_pModelData || !m_pSetup || !pRecord) {
    SetLastError("GetDeviceCount", pRecord ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  // This is the model's own count, not cut to the 32 options that the installed bits can express.
  WriteAt<INT>(pRecord, 0, m_pModelData->GetDeviceOptionCount());
  SetLastError("GetDeviceCount", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDeviceInfo(void* pRecord) {
  if (!m_pModelData || !m_pSetup || !pRecord) {
    SetLastError("GetDeviceInfo", pRecord ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  // The record is both input and output: the caller puts the option's index at +0, and the entry
  // is written behind it from +4. The index is left in place.
  const INT nIndex = ReadAt<INT>(pRecord, 0);
  DeviceOptionEntry entry{};
  // The range is tested before the index is narrowed to a WORD; otherwise 65536 would pass as
  // option 0.
  if (nIndex < 0 || nIndex >= m_pModelData->GetDeviceOptionCount() ||
      !m_pModelData->GetDeviceOption(static_cast<WORD>(nIndex), &entry)) {
    SetLastError("GetDeviceInfo", 123);
    return FALSE;
  }
  std::memcpy(static_cast<BYTE*>(pRecord) + 4, &entry, sizeof(entry));
  SetLastError("GetDeviceInfo", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDeviceInfoTable(void* pRecord) {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("GetDeviceInfoTable", DCERR_NOT_READY);
    return FALSE;
  }
  const INT n = m_pModelData->GetDeviceOptionCount();
  // The caller states at +4 how many entries it has room for. The table is written without a
  // further limit, so this test is what keeps it inside the caller's buffer, which needs 8 bytes
  // plus n entries.
  if (!pRecord || ReadAt<INT>(pRecord, 4) < n) {
    SetLastError("GetDeviceInfoTable", DCERR_ARGUMENT);
    return FALSE;
  }
  // The installed bits go in front of the table; bit i belongs to entry i.
  WriteAt<DWORD>(pRecord, 0, m_pSetup->dwInstalledOptions);
  m_pModelData->GetDeviceOptionTable(reinterpret_cast<DeviceOptionEntry*>(static_cast<BYTE*>(pRecord) + 8));
  SetLastError("GetDeviceInfoTable", DCERR_OK);
  return TRUE;
}

// ---- Installed options (3005) -----------------------------------------------------------

BOOL CDriverControl::SetDeviceEnableList(INT nBits) {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("SetDeviceEnableList", DCERR_NOT_READY);
    return FALSE;
  }
  // The installed options belong to the printer, so they cannot be changed while the object works
  // on the user's registry branch.
  if (UseUserRegistry()) {
    SetLastError("SetDeviceEnableList", DCERR_USER_ONLY);
    return FALSE;
  }
  const DWORD dwBits = static_cast<DWORD>(nBits);
  // The new bits replace the old ones as a whole: 5 means that options 0 and 2 are installed and
  // all others are not. To add a single option, a caller must merge it with the present bits
  // first, as SetDeviceCheckboxID does.
  m_pSetup->dwInstalledOptions = dwBits;
  SelectEntryCode(dwBits);
  const INT n = m_pModelData->GetDeviceOptionCount();
  if (n <= 0) return TRUE;
  // Options beyond the 32nd have no bit, and shifting by their index would be undefined.
  for (INT i = 0; i < n && i < kMaxOptions; ++i) {
    DeviceOptionEntry entry{};
    // An entry that cannot be read is passed over; its bit stays stored, but no type flag follows
    // from it.
    if (!m_pModelData->GetDeviceOption(static_cast<WORD>(i), &entry)) continue;
    // Cleared bits are passed on as well as set ones, so that an option taken away is reported as
    // 0 and not just left out.
    SetOptionTypeFlag(entry.dwDescriptionId, (dwBits >> i) & 1);
  }
  SetLastError("SetDeviceEnableList", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDeviceEnableList(void* pRecord) {
  if (!m_pModelData || !m_pSetup || !pRecord) {
    SetLastError("GetDeviceEnableList", pRecord ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<DWORD>(pRecord, 0, m_pSetup->dwInstalledOptions);
  SetLastError("GetDeviceEnableList", DCERR_OK);
  return TRUE;
}

// ---- Options by kind and id (3009 to 3012) ------------------------------------------------

namespace {

// The index of the first option of the kind and id, or -1.
INT FindOption(const CMDXData* pModel, INT nKind, INT nId) {
  const INT n = pModel->GetDeviceOptionCount();
  // The search stops at 32 because callers use the index as a bit position in the installed
  // options.
  for (INT i = 0; i < n && i < kMaxOptions; ++i) {
    DeviceOptionEntry entry{};
    if (!pModel->GetDeviceOption(static_cast<WORD>(i), &entry)) continue;
    // Both numbers must match, since either alone may occur in several options. With duplicates,
    // the lowest index wins.
    if (entry.dwDescriptionId == static_cast<DWORD>(nKind) && entry.dwStringId == static_cast<DWORD>(nId)) return i;
  }
  return -1;
}

}  // namespace

BOOL CDriverControl::SetDeviceCheckboxID(INT nKind, INT nId, INT /*nIgnored*/) {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("SetDeviceCheckboxID", DCERR_NOT_READY);
    return FALSE;
  }
  // SetDeviceEnableList makes the same test, but its refusal would come back from here as
  // DCERR_INCOMPLETE; testing first gives the caller the precise code.
  if (UseUserRegistry()) {
    SetLastError("SetDeviceCheckboxID", DCERR_USER_ONLY);
    return FALSE;
  }
  // A model without options has nothing to set, which counts as success and not as an unknown
  // option.
  if (m_pModelData->GetDeviceOptionCount() <= 0) {
    SetLastError("SetDeviceCheckboxID", DCERR_OK);
    return TRUE;
  }
  const INT i = FindOption(m_pModelData, nKind, nId);
  if (i < 0) {
    SetLastError("SetDeviceCheckboxID", DCERR_ARGUMENT);
    return FALSE;
  }
  // The option's bit is added to the present ones, so this call can install an option but not
  // remove one: with 0x5 installed, index 1 gives 0x7. Going through SetDeviceEnableList keeps the
  // option type flags in step with the bits.
  if (!SetDeviceEnableList(static_cast<INT>(m_pSetup->dwInstalledOptions | (1u << i)))) {
    SetLastError("SetDeviceCheckboxID", DCERR_INCOMPLETE);
    return FALSE;
  }
  SetLastError("SetDeviceCheckboxID", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDeviceCheckboxID(INT nKind, INT nId, DWORD* pdwInstalled) {
  if (!m_pModelData || !m_pSetup || !pdwInstalled) {
    SetLastError("GetDeviceCheckboxID", pdwInstalled ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  if (m_pModelData->GetDeviceOptionCount() <= 0) {
    SetLastError("GetDeviceCheckboxID", DCERR_OK);
    return TRUE;
  }
  // An option the model does not list is an error, which tells it apart from a listed option that
  // is not installed and reads as 0.
  const INT i = FindOption(m_pModelData, nKind, nId);
  if (i < 0) {
    SetLastError("GetDeviceCheckboxID", DCERR_ARGUMENT);
    return FALSE;
  }
  *pdwInstalled = (m_pSetup->dwInstalledOptions >> i) & 1;
  SetLastError("GetDeviceCheckboxID", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDeviceIDUIStatus(INT nKind, INT nId, DWORD* pdwStatus) {
  if (!m_pModelData || !m_pSetup || !pdwStatus) {
    SetLastError("GetDeviceIDUIStatus", pdwStatus ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  if (m_pModelData->GetDeviceOptionCount() <= 0) {
    SetLastError("GetDeviceIDUIStatus", DCERR_OK);
    return TRUE;
  }
  const INT i = FindOption(m_pModelData, nKind, nId);
  DeviceOptionEntry entry{};
  // The index is tested first, so that -1 is not narrowed to a WORD and looked up.
  if (i < 0 || !m_pModelData->GetDeviceOption(static_cast<WORD>(i), &entry)) {
    SetLastError("GetDeviceIDUIStatus", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD dwInstalled = m_pSetup->dwInstalledOptions;
  DWORD dwStatus = 0;
  // The status is built from independent and exclusive bits. 0x1 reports the requirement check and
  // may stand beside either of the others. 0x10 means installed, and 0x100 reports the conflict
  // check, which is made just for an option that is not installed. An installed option whose
  // requirement check succeeds thus reads 0x11.
  if (CheckDeviceOptionRequirement(&dwInstalled, entry.dwRequirements)) dwStatus |= 0x1;
  if ((dwInstalled >> i) & 1)
    dwStatus |= 0x10;
  else if (CheckDeviceOptionConfliction(&dwInstalled, entry.dwConflicts))
    dwStatus |= 0x100;
  *pdwStatus = dwStatus;
  SetLastError("GetDeviceIDUIStatus", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetDeviceCheckboxToggle(INT nKind, INT nId) {
  // The toggles work on the option states in m_InstallOptions, which are built on first use and
  // kept for later calls.
  if (!m_InstallOptions.pData && !CSD_DefineInstallOption()) return FALSE;
  if (!m_pModelData) {
    SetLastError("SetDeviceCheckboxToggle", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_pModelData->GetDeviceOptionCount() <= 0) {
    SetLastError("SetDeviceCheckboxToggle", DCERR_NO_HEADER);
    return FALSE;
  }
  const INT i = FindOption(m_pModelData, nKind, nId);
  if (i < 0) {
    SetLastError("SetDeviceCheckboxToggle", DCERR_ARGUMENT);
    return FALSE;
  }
  // The states change first and are then carried over by StoreInstalledFromStates. When the change
  // is refused, that step is skipped and the last-error code is whatever the failed call left.
  if (!CSD_SetCheck(i, 2)) return FALSE;
  StoreInstalledFromStates();
  SetLastError("SetDeviceCheckboxToggle", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetDeviceCheckboxToggleByIndex(INT nIndex) {
  if (!m_InstallOptions.pData && !CSD_DefineInstallOption()) return FALSE;
  if (!m_pModelData) {
    SetLastError("SetDeviceCheckboxToggleByIndex", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_pModelData->GetDeviceOptionCount() <= 0) {
    SetLastError("SetDeviceCheckboxToggleByIndex", DCERR_NO_HEADER);
    return FALSE;
  }
  // The index counts the entries of m_InstallOptions, in the same order as the rows
  // GetDeviceListUIState returns, so a caller can pass the row number of that list.
  if (nIndex < 0 || nIndex >= InstallOptionCount()) {
    SetLastError("SetDeviceCheckboxToggleByIndex", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!CSD_SetCheck(nIndex, 2)) return FALSE;
  StoreInstalledFromStates();
  SetLastError("SetDeviceCheckboxToggleByIndex", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDeviceListUIState(void* pRecord) {
  // Unlike the toggles, this runs the definition on each call, also when states already exist.
  if (!CSD_DefineInstallOption()) return FALSE;
  const INT n = InstallOptionCount();
  if (!pRecord || ReadAt<INT>(pRecord, 4) < n) {
    // A caller with too little room gets the needed count back at +4 and can call again with a
    // larger record.
    if (pRecord) WriteAt<INT>(pRecord, 4, n);
    SetLastError("GetDeviceListUIState", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 4, n);
  WriteAt<DWORD>(pRecord, 0, m_pSetup->dwInstalledOptions);
  for (INT i = 0; i < n; ++i) {
    // Rows of 12 bytes follow an 8-byte head: row 2 starts at 32, with its kind at 32, its id at
    // 36 and its state at 40. A record for n rows takes 8 + 12 * n bytes.
    const size_t at = 8 + 12 * static_cast<size_t>(i);
    WriteAt<DWORD>(pRecord, at, InstallOption(i).dwDescriptionId);
    WriteAt<DWORD>(pRecord, at + 4, InstallOption(i).dwStringId);
    WriteAt<INT>(pRecord, at + 8, m_InstallOptions.anValues[i]);
  }
  SetLastError("GetDeviceListUIState", DCERR_OK);
  return TRUE;
}

// ---- Memory lists (3014 to 3016) ------------------------------------------------------------

namespace {

// Copies n values into the record after its count; 4 when they do not fit.
DWORD PutValueList(void* pRecord, INT n, const WORD* pValues) {
  // The same field carries the caller's capacity in and the count out, so it must be read before
  // it is overwritten. The count is written even when the values do not fit, which tells the
  // caller how much room to provide. Three values lie at 4, 6 and 8, so that record takes 10
  // bytes.
  const INT nCapacity = ReadAt<INT>(pRecord, 0);
  WriteAt<INT>(pRecord, 0, n);
  if (nCapacity < n) return DCERR_ARGUMENT;
  for (INT i = 0; i < n; ++i) WriteAt<WORD>(pRecord, 4 + 2 * static_cast<size_t>(i), pValues[i]);
  return DCERR_OK;
}

}  // namespace

BOOL CDriverControl::GetMemoryList(void* pRecord) {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("GetMemoryList", DCERR_NOT_READY);
    return FALSE;
  }
  if (!m_pModelData->GetMDBase()) {
    SetLastError("GetMemoryList", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetMemoryList", DCERR_ARGUMENT);
    return FALSE;
  }
  const BYTE* pList = m_pModelData->GetMemoryList();
  // A model without a list yields a count of 0 and success, not an error.
  const INT n = pList ? m_pModelData->GetMemoryCount() : 0;
  std::vector<WORD> values(static_cast<size_t>(n));
  for (INT i = 0; i < n; ++i) values[i] = ListValue(pList, i);
  const DWORD code = PutValueList(pRecord, n, values.data());
  SetLastError("GetMemoryList", code);
  return code == DCERR_OK;
}

BOOL CDriverControl::GetRamList(void* pRecord) {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("GetRamList", DCERR_NOT_READY);
    return FALSE;
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) {
    SetLastError("GetRamList", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetRamList", DCERR_ARGUMENT);
    return FALSE;
  }
  const BYTE* pMemory = m_pModelData->GetMemoryList();
  const INT nMemory = pMemory ? m_pModelData->GetMemoryCount() : 0;
  // Without memory steps or without RAM-disk support the answer is an empty list. Nothing but the
  // count is written, so the caller's capacity does not matter here.
  if (nMemory == 0 || !ModelHeader(pHeader).Has(model_header::kRamDisk)) {
    WriteAt<INT>(pRecord, 0, 0);
    SetLastError("GetRamList", DCERR_OK);
    return TRUE;
  }
  const WORD wDeduction = ReadMDField<WORD>(pHeader, kW188RamDeduction);
  // There is one value for each memory step, so entry i belongs to entry i of GetMemoryList. All
  // start at 0, which is what steps beyond the end of a shorter RAM-disk list keep.
  std::vector<WORD> values(static_cast<size_t>(nMemory), 0);
  if (wDeduction == kDeductionFromList) {
    const BYTE* pRam = m_pModelData->GetRamDiskList();
    const INT nRam = pRam ? m_pModelData->GetRamDiskCount() : 0;
    // The model points to a list that holds nothing, so no maximum can be given and the record is
    // left untouched.
    if (nRam == 0) {
      SetLastError("GetRamList", DCERR_NO_HEADER);
      return FALSE;
    }
    // One maximum per memory step, as far as the RAM-disk list reaches.
    for (INT i = 0; i < nMemory && i < nRam; ++i) values[i] = ListValue(pRam, i);
  } else {
    const WORD wCut = wDeduction == 0 ? kDeductionDefault : wDeduction;
    for (INT i = 0; i < nMemory; ++i) {
      const WORD m = ListValue(pMemory, i);
      // The test keeps the unsigned result from wrapping. With the default deduction of 9, a step
      // of 256 gives 247, while a step of 8 gives 0 and not 65535.
      values[i] = m > wCut ? static_cast<WORD>(m - wCut) : 0;
    }
  }
  const DWORD code = PutValueList(pRecord, nMemory, values.data());
  SetLastError("GetRamList", code);
  return code == DCERR_OK;
}

BOOL CDriverControl::GetMinMemoryForEnablingRam(void* pRecord) {
  if (!m_pModelData || !m_pSetup || !pRecord) {
    SetLastError("GetMinMemoryForEnablingRam", pRecord ? DCERR_NOT_READY : DCERR_ARGUMENT);
    return FALSE;
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) return FALSE;
  // The header holds a WORD, but the record receives a full INT, so the caller must provide four
  // bytes.
  WriteAt<INT>(pRecord, 0, ReadMDField<WORD>(pHeader, kW52MinMemory));
  SetLastError("GetMinMemoryForEnablingRam", DCERR_OK);
  return TRUE;
}
