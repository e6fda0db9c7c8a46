// The rule engine of the installed device options and the memory and
// RAM-disk rules of the setup record.
#include "framework/settings/install_option_rules.h"

#include <cstring>

#include "framework/device_option_kinds.h"
#include "framework/model_header.h"

namespace zv::devopts {

namespace {

// Model header.
constexpr DWORD kW188 = 188;
constexpr WORD kDeductionDefault = 9;
constexpr WORD kDeductionFromList = 999;

struct ModelRules {
  DWORD family = 0, series = 0;
  bool bRequirementRules = false;         // the option table's special requirement rules
  bool bFirstStandard = false;            // option 0 is standard equipment
  bool bInstalledStandard = false;        // every installed option is standard
  bool bFirstStandardWhenInstalled = false;
  WORD minMemory = 0;
  bool PairFamily() const { return (family == 1 && series == 18) || (family == 2 && series == 16); }
  bool EitherOfPair() const { return bRequirementRules; }
};

ModelRules ReadRules(const ModelDataRecord* pHeader) {
  ModelRules r;
  if (!pHeader) return r;
  const ModelHeader h(pHeader);
  r.bRequirementRules = h.Has(model_header::kOptionRequirementRules);
  r.bFirstStandard = h.Has(model_header::kFirstOptionStandard);
  r.bInstalledStandard = h.Has(model_header::kInstalledOptionsStandard);
  r.bFirstStandardWhenInstalled = h.Has(model_header::kFirstOptionStandardWhenInstalled);
  r.minMemory = h.RotateSeparationMemory();
  r.family = h.DeviceClassNibble();
  r.series = h.SeriesCodeB();
  return r;
}

WORD ListValue(const BYTE* pList, INT i) {
  WORD w;
  std::memcpy(&w, pList + 2 * i, sizeof(w));
  return w;
}

}  // namespace

InstallOptionRules::InstallOptionRules(const ModelDataRecord* pHeader, const DeviceOptionEntry* pOptions,
                                       INT nOptions, INT* anStates, PRINTER_SETUP* pSetup)
    : m_pHeader(pHeader),
      m_pOptions(pOptions),
      m_nOptions(pOptions && nOptions > 0 ? (nOptions < kMaxOptions ? nOptions : kMaxOptions) : 0),
      m_anStates(anStates),
      m_pSetup(pSetup) {}

void InstallOptionRules::SetTypeFlag(DWORD dwType, bool bOn) {
  if (!m_pSetup) return;
  const DWORD dwFlag = zv::DeviceOptionKindFlag(dwType);
  if (bOn)
    m_pSetup->dwOptionFlags |= dwFlag;
  else
    m_pSetup->dwOptionFlags &= ~dwFlag;
}

DWORD InstallOptionRules::InstalledMask() const {
  DWORD dwMask = 0;
  for (INT i = 0; i < m_nOptions; ++i)
    if (IsInstalled(i)) dwMask |= 1u << i;
  return dwMask;
}

bool InstallOptionRules::Define() {
  if (!m_pHeader || !m_pSetup || !m_anStates) return false;
  const ModelRules rules = ReadRules(m_pHeader);
  for (INT i = 0; i < m_nOptions; ++i) {
    const DWORD dwType = Option(i).dwDescriptionId;
    if (m_pSetup->dwInstalledOptions & (1u << i)) {
      const bool bFixed = (i == 0 && rules.bFirstStandardWhenInstalled) || rules.bInstalledStandard ||
                          (i == 0 && rules.bFirstStandard);
      m_anStates[i] = bFixed ? kStateFixed : kStateInstalled;
      SetTypeFlag(dwType, true);
    } else {
      m_anStates[i] = kStateAvailable;
      if (dwType == 4) SetTypeFlag(dwType, false);
    }
  }
  for (INT i = 0; i < m_nOptions; ++i) {
    CheckRequirement(Option(i).dwRequirements, i);
    if (IsInstalled(i)) DisableConflicts(Option(i).dwConflicts);
  }
  return true;
}

bool InstallOptionRules::SetCheck(INT nIndex, INT nAction) {
  if (!m_anStates || nIndex < 0 || nIndex >= m_nOptions) return false;
  const INT s = m_anStates[nIndex];
  INT t = s;
  switch (nAction) {
    case kActionCheck:
      if (IsInstalledState(s)) return true;
      if (s == kStateAvailable) t = kStateInstalled;
      break;
    case kActionUncheck:
      if (s == kStateAvailable) return true;
      if (s == kStateInstalled || s == kStateExcluded || s == kStateNeeds) t = kStateAvailable;
      break;
    case kActionToggle:
      if (s == kStateFixed) return true;
      if (s == kStateAvailable) t = kStateInstalled;
      else if (s == kStateInstalled) t = kStateAvailable;
      break;
    case kActionDisableByConflict:
      if (s == kStateNeeds) return true;
      t = kStateExcluded;
      break;
    case kActionDisableByRequirement:
      if (s == kStateNeeds) return true;
      t = kStateNeeds;
      break;
    case kActionFix:
      t = kStateFixed;
      break;
    default:
      break;
  }
  m_anStates[nIndex] = t;
  const DeviceOptionEntry& opt = Option(nIndex);
  if (IsInstalledState(t)) SetTypeFlag(opt.dwDescriptionId, true);
  if (t == kStateAvailable) SetTypeFlag(opt.dwDescriptionId, false);

  const bool bToggled = nAction == kActionToggle && t != s;
  bool bReleasing = false;
  if (bToggled && t == kStateInstalled) DisableConflicts(opt.dwConflicts);
  if (bToggled && t == kStateAvailable) {
    ReleaseConflicts(opt.dwConflicts, nIndex);
    bReleasing = true;
  }
  const ModelRules rules = ReadRules(m_pHeader);
  const bool bDisabledNow = rules.PairFamily() ? (t == kStateExcluded || t == kStateNeeds) : t == kStateExcluded;
  if (bDisabledNow && s == kStateInstalled) {
    ReleaseConflicts(opt.dwConflicts, nIndex);
    bReleasing = true;
  }
  if (bToggled) {
    for (INT i = 0; i < m_nOptions; ++i) {
      CheckRequirement(Option(i).dwRequirements, i);
      if (IsInstalled(i)) DisableConflicts(Option(i).dwConflicts);
    }
  }
  if (bReleasing && rules.family == 1 && (rules.series == 3 || rules.series == 4 || rules.series == 12))
    ReleaseConflicts(opt.dwConflicts, nIndex);
  return true;
}

void InstallOptionRules::CheckRequirement(DWORD dwMask, INT nIndex) {
  if (nIndex < 0 || nIndex >= m_nOptions || !m_pSetup) return;
  const INT s0 = m_anStates[nIndex];
  const ModelRules rules = ReadRules(m_pHeader);
  if (nIndex == 0 && rules.PairFamily() && !(m_pSetup->dwOptionFlags & 1u)) SetCheck(0, kActionFix);

  bool bMet = true;
  DWORD dwLeft = dwMask;
  for (INT i = 0; i < kMaxOptions && dwLeft; ++i, dwLeft >>= 1) {
    if (dwLeft == 3 && rules.EitherOfPair()) {
      bMet = IsInstalled(i) || IsInstalled(i + 1);
      break;
    }
    if ((dwLeft & 1) && !IsInstalled(i)) bMet = false;
  }

  const DeviceOptionEntry& opt = Option(nIndex);
  const DWORD t = opt.dwDescriptionId;
  const DWORD f = rules.family, srs = rules.series;
  auto any = [this](INT a, INT b) { return IsInstalled(a) || IsInstalled(b); };
  if (t == 4) {
    bMet = m_pSetup->dwInstalledMemory >= rules.minMemory;
  } else if ((t == 25 || t == 26) && rules.PairFamily()) {
    bMet = any(3, 4);
  } else if (t == 27 && rules.PairFamily()) {
    bMet = any(6, 7);
  } else if ((t == 13 || t == 31 || t == 35) && f == 2 && (srs == 25 || srs == 28)) {
    bMet = IsInstalled(3);
  } else if ((t == 33 || t == 34) &&
             ((f == 1 && (srs == 33 || srs == 34 || srs == 35 || srs == 40)) || (f == 2 && srs == 40))) {
    const DWORD v = opt.dwStringId;
    if (v == 1033 || v == 6803) bMet = any(1, 2);
    else if (v == 1034 || v == 6804) bMet = any(3, 4);
    else if (v == 1049 || v == 6805) bMet = any(5, 6);
  } else if ((t == 15 || t == 39 || t == 40) && f == 2 && (srs == 39 || srs == 42 || srs == 43 || srs == 44)) {
    bMet = any(1, 2);
  } else if ((t == 36 || t == 38) && f == 2 && (srs == 39 || srs == 44)) {
    SetCheck(nIndex, kActionFix);
  }

  if (!bMet)
    SetCheck(nIndex, kActionDisableByRequirement);
  else if (s0 == kStateNeeds)
    SetCheck(nIndex, kActionUncheck);
}

void InstallOptionRules::DisableConflicts(DWORD dwMask) {
  for (INT i = 0; i < m_nOptions; ++i)
    if (dwMask & (1u << i)) SetCheck(i, kActionDisableByConflict);
}

void InstallOptionRules::ReleaseConflicts(DWORD dwMask, INT nIndex) {
  if (m_nOptions <= 0 || !m_pSetup) return;
  const ModelRules rules = ReadRules(m_pHeader);
  for (INT i = 0; i < m_nOptions; ++i) {
    if (!(dwMask & (1u << i))) continue;
    // Option i comes back only when no other installed option still excludes it.
    bool bFree = true;
    for (INT j = 0; j < m_nOptions && bFree; ++j) {
      if (j == nIndex || !IsInstalled(j)) continue;
      DWORD dwConflicts = Option(j).dwConflicts;
      if (Option(j).dwDescriptionId == 28 && dwMask == 2 && rules.EitherOfPair()) dwConflicts = 0;
      if (dwConflicts & (1u << i)) bFree = false;
    }
    if (!bFree) continue;
    const bool bShortOfMemory = Option(i).dwDescriptionId == 4 && m_pSetup->dwInstalledMemory < rules.minMemory;
    SetCheck(i, bShortOfMemory ? kActionDisableByRequirement : kActionUncheck);
  }
}

void FillDeviceOptionEntry(const ModelDataRecord* pRecord, DeviceOptionEntry* pEntry) {
  if (!pEntry) return;
  *pEntry = DeviceOptionEntry{};
  if (!pRecord || pRecord->dwLength < MD_DEVICE_OPTION_SIZE) return;
  MDDeviceOptionRecord r;
  std::memcpy(&r, pRecord, sizeof(r));
  pEntry->dwDescriptionId = r.wDescriptionId;
  pEntry->dwStringId = r.wStringId;
  pEntry->dwPath = r.wPath;
  pEntry->dwConflicts = r.dwConflicts;
  pEntry->dwRequirements = r.dwRequirements;
}

WORD ChooseMemoryStep(const BYTE* pList, INT n, INT nMB) {
  if (!pList || n <= 0) return 0;
  WORD wChosen = ListValue(pList, 0);
  if (nMB >= static_cast<INT>(wChosen)) {
    for (INT i = 0; i < n; ++i)
      if (static_cast<INT>(ListValue(pList, i)) <= nMB) wChosen = ListValue(pList, i);
  }
  return wChosen;
}

RamLimit RamDiskMaximum(const ModelDataRecord* pHeader, DWORD dwMemory, const BYTE* pMemory, INT nMemory,
                        const BYTE* pRam, INT nRam, LONGLONG* pMax) {
  *pMax = 0;
  const LONGLONG memory = dwMemory;
  if (!pHeader || memory < ModelHeader(pHeader).RotateSeparationMemory()) return RamLimit::kNoValues;
  const WORD wDeduction = ReadMDField<WORD>(pHeader, kW188);
  LONGLONG maximum = 0;
  if (wDeduction == kDeductionFromList) {
    if (!pMemory || nMemory < 2) return RamLimit::kNoList;
    INT at = -1;
    for (INT i = 0; i < nMemory && at < 0; ++i)
      if (ListValue(pMemory, i) == memory) at = i;
    // Memory the list does not name has no RAM-disk maximum.
    if (at < 0 || !pRam || at >= nRam) return RamLimit::kNoValues;
    maximum = ListValue(pRam, at);
  } else {
    maximum = memory - (wDeduction == 0 ? kDeductionDefault : wDeduction);
  }
  if (maximum < 1) return RamLimit::kNoValues;
  *pMax = maximum;
  return RamLimit::kOk;
}

}  // namespace zv::devopts
