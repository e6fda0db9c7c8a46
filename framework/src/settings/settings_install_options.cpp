// The rule engine of the installed device options: every option of the model
// gets a check-box state; switching one applies the model's exclusions and
// needs and keeps the setup's installed mask and device flags in step.
#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/device_option_kinds.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"

using zv::ReadAt;

namespace {

enum : INT {
  kStateAvailable = 1,
  kStateInstalled = 2,
  kStateExcluded = 3,
  kStateNeeds = 4,
  kStateFixed = 5,
};
enum : INT {
  kActionCheck = 0,
  kActionUncheck = 1,
  kActionToggle = 2,
  kActionDisableByConflict = 4,
  kActionDisableByRequirement = 5,
  kActionFix = 6,
};

constexpr INT kMaxOptions = 32;

// Model header.
constexpr DWORD kH194 = 194, kH198 = 198, kH202 = 202, kW250 = 250, kW52 = 52;

struct ModelRules {
  DWORD family = 0, series = 0;
  DWORD h194 = 0, h198 = 0, h202 = 0;
  WORD minMemory = 0;
  bool PairFamily() const { return (family == 1 && series == 18) || (family == 2 && series == 16); }
  bool EitherOfPair() const { return (h198 >> 24) & 1; }
};

ModelRules ReadRules(const ModelDataRecord* pHeader) {
  ModelRules r;
  if (!pHeader) return r;
  r.h194 = ReadMDField<DWORD>(pHeader, kH194);
  r.h198 = ReadMDField<DWORD>(pHeader, kH198);
  r.h202 = ReadMDField<DWORD>(pHeader, kH202);
  r.minMemory = ReadMDField<WORD>(pHeader, kW52);
  r.family = (r.h194 >> 5) & 0xF;
  r.series = ((r.h198 >> 30) & 1) ? ReadMDField<WORD>(pHeader, kW250) : (r.h194 >> 9) & 0xF;
  return r;
}

// The setup's device flag of an option type; 0 for types without one.
DWORD TypeFlag(DWORD dwType) { return zv::DeviceOptionKindFlag(dwType); }

bool IsInstalledState(INT s) { return s == kStateInstalled || s == kStateFixed; }

}  // namespace

INT CDriverControl::InstallOptionCount() const {
  if (!m_pModelData) return 0;
  const INT n = m_pModelData->GetDeviceOptionCount();
  return n < kMaxOptions ? n : kMaxOptions;
}

const DeviceOptionEntry& CDriverControl::InstallOption(INT nIndex) const {
  return static_cast<const DeviceOptionEntry*>(m_InstallOptions.pData)[nIndex];
}

bool CDriverControl::IsOptionInstalled(INT nIndex) const {
  return nIndex >= 0 && nIndex < kMaxOptions && IsInstalledState(m_InstallOptions.anValues[nIndex]);
}

void CDriverControl::SetOptionTypeFlag(DWORD dwType, bool bOn) {
  if (!m_pSetup) return;
  const DWORD dwFlag = TypeFlag(dwType);
  if (bOn)
    m_pSetup->dwOptionFlags |= dwFlag;
  else
    m_pSetup->dwOptionFlags &= ~dwFlag;
}

void CDriverControl::StoreInstalledFromStates() {
  DWORD dwMask = 0;
  const INT n = InstallOptionCount();
  for (INT i = 0; i < n; ++i)
    if (IsOptionInstalled(i)) dwMask |= 1u << i;
  m_pSetup->dwInstalledOptions = dwMask;
  SelectEntryCode(dwMask);
}

void CDriverControl::SelectEntryCode(DWORD dwInstalled) {
  m_pModelData->SetEntryCode(dwInstalled);
  if (m_pOutputBins && m_pOutputBinsExt && m_nOutputBinCount == m_pModelData->GetOutputBinCount()) {
    m_pModelData->GetOutputBinTable(m_pOutputBins);
    m_pModelData->GetOutputBinTableExt(m_pOutputBinsExt);
  }
  if (m_pInputBins && m_nInputBinCount == m_pModelData->GetPaperSourceCount())
    m_pModelData->GetPaperSourceTable(m_pInputBins);
}

BOOL CDriverControl::CSD_DefineInstallOption() {
  if (!m_pModelData || !m_pSetup) {
    SetLastError("CSD_DefineInstallOption", DCERR_NOT_READY);
    return FALSE;
  }
  const INT nAll = m_pModelData->GetDeviceOptionCount();
  if (nAll <= 0) {
    SetLastError("CSD_DefineInstallOption", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!m_InstallOptions.pData) {
    auto* pTable = static_cast<DeviceOptionEntry*>(std::calloc(static_cast<size_t>(nAll), sizeof(DeviceOptionEntry)));
    if (!pTable) {
      SetLastError("CSD_DefineInstallOption", DCERR_MEMORY);
      return FALSE;
    }
    m_pModelData->GetDeviceOptionTable(pTable);
    m_InstallOptions.pData = pTable;
    std::memset(m_InstallOptions.anValues, 0, sizeof(m_InstallOptions.anValues));
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) {
    SetLastError("CSD_DefineInstallOption", DCERR_NO_HEADER);
    return FALSE;
  }
  const ModelRules rules = ReadRules(pHeader);
  const INT n = InstallOptionCount();
  for (INT i = 0; i < n; ++i) {
    const DWORD dwType = InstallOption(i).dwDescriptionId;
    if (m_pSetup->dwInstalledOptions & (1u << i)) {
      const bool bFixed = (i == 0 && ((rules.h202 >> 5) & 1)) || ((rules.h202 >> 4) & 1) ||
                          (i == 0 && ((rules.h194 >> 16) & 1));
      m_InstallOptions.anValues[i] = bFixed ? kStateFixed : kStateInstalled;
      SetOptionTypeFlag(dwType, true);
    } else {
      m_InstallOptions.anValues[i] = kStateAvailable;
      if (dwType == 4) SetOptionTypeFlag(dwType, false);
    }
  }
  for (INT i = 0; i < n; ++i) {
    CSD_CheckRequirement(InstallOption(i).dwRequirements, i);
    if (IsOptionInstalled(i)) CSD_DisableConflicts(InstallOption(i).dwConflicts);
  }
  return TRUE;
}

BOOL CDriverControl::CSD_SetCheck(INT nIndex, INT nAction) {
  const INT n = InstallOptionCount();
  if (n <= 0 || !m_InstallOptions.pData) {
    SetLastError("CSD_SetCheck", DCERR_NO_HEADER);
    return FALSE;
  }
  if (nIndex < 0 || nIndex >= n) return FALSE;
  const INT s = m_InstallOptions.anValues[nIndex];
  INT t = s;
  switch (nAction) {
    case kActionCheck:
      if (IsInstalledState(s)) return TRUE;
      if (s == kStateAvailable) t = kStateInstalled;
      break;
    case kActionUncheck:
      if (s == kStateAvailable) return TRUE;
      if (s == kStateInstalled || s == kStateExcluded || s == kStateNeeds) t = kStateAvailable;
      break;
    case kActionToggle:
      if (s == kStateFixed) return TRUE;
      if (s == kStateAvailable) t = kStateInstalled;
      else if (s == kStateInstalled) t = kStateAvailable;
      break;
    case kActionDisableByConflict:
      if (s == kStateNeeds) return TRUE;
      t = kStateExcluded;
      break;
    case kActionDisableByRequirement:
      if (s == kStateNeeds) return TRUE;
      t = kStateNeeds;
      break;
    case kActionFix:
      t = kStateFixed;
      break;
    default:
      break;
  }
  m_InstallOptions.anValues[nIndex] = t;
  const DeviceOptionEntry& opt = InstallOption(nIndex);
  if (IsInstalledState(t)) SetOptionTypeFlag(opt.dwDescriptionId, true);
  if (t == kStateAvailable) SetOptionTypeFlag(opt.dwDescriptionId, false);

  const bool bToggled = nAction == kActionToggle && t != s;
  bool bReleasing = false;
  if (bToggled && t == kStateInstalled) CSD_DisableConflicts(opt.dwConflicts);
  if (bToggled && t == kStateAvailable) {
    CSD_ReleaseConflicts(opt.dwConflicts, nIndex);
    bReleasing = true;
  }
  const ModelRules rules = ReadRules(m_pModelData->GetMDBase());
  const bool bDisabledNow = rules.PairFamily() ? (t == kStateExcluded || t == kStateNeeds) : t == kStateExcluded;
  if (bDisabledNow && s == kStateInstalled) {
    CSD_ReleaseConflicts(opt.dwConflicts, nIndex);
    bReleasing = true;
  }
  if (bToggled) {
    for (INT i = 0; i < n; ++i) {
      CSD_CheckRequirement(InstallOption(i).dwRequirements, i);
      if (IsOptionInstalled(i)) CSD_DisableConflicts(InstallOption(i).dwConflicts);
    }
  }
  if (bReleasing && rules.family == 1 && (rules.series == 3 || rules.series == 4 || rules.series == 12))
    CSD_ReleaseConflicts(opt.dwConflicts, nIndex);
  return TRUE;
}

void CDriverControl::CSD_CheckRequirement(DWORD dwMask, INT nIndex) {
  if (nIndex < 0 || nIndex >= InstallOptionCount()) return;
  const INT s0 = m_InstallOptions.anValues[nIndex];
  const ModelRules rules = ReadRules(m_pModelData->GetMDBase());
  if (nIndex == 0 && rules.PairFamily() && !(m_pSetup->dwOptionFlags & 1u)) CSD_SetCheck(0, kActionFix);

  bool bMet = true;
  DWORD dwLeft = dwMask;
  for (INT i = 0; i < kMaxOptions && dwLeft; ++i, dwLeft >>= 1) {
    if (dwLeft == 3 && rules.EitherOfPair()) {
      bMet = IsOptionInstalled(i) || IsOptionInstalled(i + 1);
      break;
    }
    if ((dwLeft & 1) && !IsOptionInstalled(i)) bMet = false;
  }

  const DeviceOptionEntry& opt = InstallOption(nIndex);
  const DWORD t = opt.dwDescriptionId;
  const DWORD f = rules.family, srs = rules.series;
  auto any = [this](INT a, INT b) { return IsOptionInstalled(a) || IsOptionInstalled(b); };
  if (t == 4) {
    bMet = m_pSetup->dwInstalledMemory >= rules.minMemory;
  } else if ((t == 25 || t == 26) && rules.PairFamily()) {
    bMet = any(3, 4);
  } else if (t == 27 && rules.PairFamily()) {
    bMet = any(6, 7);
  } else if ((t == 13 || t == 31 || t == 35) && f == 2 && (srs == 25 || srs == 28)) {
    bMet = IsOptionInstalled(3);
  } else if ((t == 33 || t == 34) &&
             ((f == 1 && (srs == 33 || srs == 34 || srs == 35 || srs == 40)) || (f == 2 && srs == 40))) {
    const DWORD v = opt.dwStringId;
    if (v == 1033 || v == 6803) bMet = any(1, 2);
    else if (v == 1034 || v == 6804) bMet = any(3, 4);
    else if (v == 1049 || v == 6805) bMet = any(5, 6);
  } else if ((t == 15 || t == 39 || t == 40) && f == 2 && (srs == 39 || srs == 42 || srs == 43 || srs == 44)) {
    bMet = any(1, 2);
  } else if ((t == 36 || t == 38) && f == 2 && (srs == 39 || srs == 44)) {
    CSD_SetCheck(nIndex, kActionFix);
  }

  if (!bMet)
    CSD_SetCheck(nIndex, kActionDisableByRequirement);
  else if (s0 == kStateNeeds)
    CSD_SetCheck(nIndex, kActionUncheck);
}

void CDriverControl::CSD_DisableConflicts(DWORD dwMask) {
  for (INT i = 0; i < kMaxOptions && i < InstallOptionCount(); ++i)
    if (dwMask & (1u << i)) CSD_SetCheck(i, kActionDisableByConflict);
}

void CDriverControl::CSD_ReleaseConflicts(DWORD dwMask, INT nIndex) {
  const INT n = InstallOptionCount();
  if (n <= 0) return;
  const ModelRules rules = ReadRules(m_pModelData->GetMDBase());
  for (INT i = 0; i < n; ++i) {
    if (!(dwMask & (1u << i))) continue;
    // Option i comes back only when no other installed option still excludes it.
    bool bFree = true;
    for (INT j = 0; j < n && bFree; ++j) {
      if (j == nIndex || !IsOptionInstalled(j)) continue;
      DWORD dwConflicts = InstallOption(j).dwConflicts;
      if (InstallOption(j).dwDescriptionId == 28 && dwMask == 2 && rules.EitherOfPair()) dwConflicts = 0;
      if (dwConflicts & (1u << i)) bFree = false;
    }
    if (!bFree) continue;
    const bool bShortOfMemory =
        InstallOption(i).dwDescriptionId == 4 && m_pSetup->dwInstalledMemory < rules.minMemory;
    CSD_SetCheck(i, bShortOfMemory ? kActionDisableByRequirement : kActionUncheck);
  }
}

BOOL CDriverControl::CheckDeviceOptionConfliction(const void* pRecord, DWORD dwMask) {
  if (!pRecord) {
    SetLastError("CheckDeviceOptionConfliction", DCERR_ARGUMENT);
    return FALSE;
  }
  SetLastError("CheckDeviceOptionConfliction", DCERR_OK);
  return (ReadAt<DWORD>(pRecord, 0) & dwMask) != 0;
}

BOOL CDriverControl::CheckDeviceOptionRequirement(const void* pRecord, DWORD dwMask) {
  if (!pRecord) {
    SetLastError("CheckDeviceOptionRequirement", DCERR_ARGUMENT);
    return FALSE;
  }
  SetLastError("CheckDeviceOptionRequirement", DCERR_OK);
  return (ReadAt<DWORD>(pRecord, 0) & dwMask) == dwMask;
}
