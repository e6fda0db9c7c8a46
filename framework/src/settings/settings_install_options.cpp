// The settings object's side of the installed device options: its option
// table and states run through the shared rule engine
// (framework/settings/install_option_rules.h); the setup's installed mask and
// the model's entry code follow the states.
#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"
#include "framework/settings/install_option_rules.h"

using zv::ReadAt;
using zv::devopts::InstallOptionRules;

namespace {

// The engine over the object's table, states and setup record.
InstallOptionRules Rules(const CMDXData* pModel, const void* pTable, INT nOptions, INT* anStates,
                         PRINTER_SETUP* pSetup) {
  return InstallOptionRules(pModel ? pModel->GetMDBase() : nullptr, static_cast<const DeviceOptionEntry*>(pTable),
                            nOptions, anStates, pSetup);
}

}  // namespace

INT CDriverControl::InstallOptionCount() const {
  if (!m_pModelData) return 0;
  const INT n = m_pModelData->GetDeviceOptionCount();
  return n < zv::devopts::kMaxOptions ? n : zv::devopts::kMaxOptions;
}

const DeviceOptionEntry& CDriverControl::InstallOption(INT nIndex) const {
  return static_cast<const DeviceOptionEntry*>(m_InstallOptions.pData)[nIndex];
}

bool CDriverControl::IsOptionInstalled(INT nIndex) const {
  return nIndex >= 0 && nIndex < zv::devopts::kMaxOptions &&
         zv::devopts::IsInstalledState(m_InstallOptions.anValues[nIndex]);
}

void CDriverControl::SetOptionTypeFlag(DWORD dwType, bool bOn) {
  InstallOptionRules(nullptr, nullptr, 0, nullptr, m_pSetup).SetTypeFlag(dwType, bOn);
}

void CDriverControl::StoreInstalledFromStates() {
  const DWORD dwMask =
      Rules(m_pModelData, m_InstallOptions.pData, InstallOptionCount(), m_InstallOptions.anValues, m_pSetup)
          .InstalledMask();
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
  if (!m_pModelData->GetMDBase()) {
    SetLastError("CSD_DefineInstallOption", DCERR_NO_HEADER);
    return FALSE;
  }
  Rules(m_pModelData, m_InstallOptions.pData, InstallOptionCount(), m_InstallOptions.anValues, m_pSetup).Define();
  return TRUE;
}

BOOL CDriverControl::CSD_SetCheck(INT nIndex, INT nAction) {
  const INT n = InstallOptionCount();
  if (n <= 0 || !m_InstallOptions.pData) {
    SetLastError("CSD_SetCheck", DCERR_NO_HEADER);
    return FALSE;
  }
  return Rules(m_pModelData, m_InstallOptions.pData, n, m_InstallOptions.anValues, m_pSetup).SetCheck(nIndex, nAction)
             ? TRUE
             : FALSE;
}

void CDriverControl::CSD_CheckRequirement(DWORD dwMask, INT nIndex) {
  Rules(m_pModelData, m_InstallOptions.pData, InstallOptionCount(), m_InstallOptions.anValues, m_pSetup)
      .CheckRequirement(dwMask, nIndex);
}

void CDriverControl::CSD_DisableConflicts(DWORD dwMask) {
  Rules(m_pModelData, m_InstallOptions.pData, InstallOptionCount(), m_InstallOptions.anValues, m_pSetup)
      .DisableConflicts(dwMask);
}

void CDriverControl::CSD_ReleaseConflicts(DWORD dwMask, INT nIndex) {
  Rules(m_pModelData, m_InstallOptions.pData, InstallOptionCount(), m_InstallOptions.anValues, m_pSetup)
      .ReleaseConflicts(dwMask, nIndex);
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
