// The tab base's quality rules: LeanPrint, the quality fields of a PDL, the
// job-storage word, and the default-state marks of the Basic (block 60000)
// and Imaging (block 60003) settings that the security features keep.
#include <cstddef>
#include <cstring>

#include "framework/private_block.h"
#include "rules_internal.h"

namespace tabrules {

using detail::Bit;
using detail::BookletOn;
using detail::Model;
using detail::SetBit;

namespace {

constexpr DWORD kOnFlag = 20;  // u32 on-flag of blocks 60000 and 60003

DEVMODEW* DevModeOf(const TabRuleData& data) {
  if (data.pDevMode) return data.pDevMode;
  return data.pPrinterData ? data.pPrinterData->GetDevModeW() : nullptr;
}

// A u32 of another private block of the DEVMODE; false without the block.
// The plain lookup: a rule never repairs the DEVMODE's chain.
bool BlockDword(const TabRuleData& data, WORD wId, DWORD dwOffset, DWORD** ppValue) {
  DEVMODEW* pDevMode = DevModeOf(data);
  PrivateBlockHeader* pBlock = pDevMode ? data.pPrinterData->FindPrivateBlockIn(pDevMode, wId, 0) : nullptr;
  if (!pBlock || pBlock->dwSize < dwOffset + 4) return false;
  *ppValue = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(pBlock) + dwOffset);
  return true;
}
void ClearBlockFlag(const TabRuleData& data, WORD wId) {
  DWORD* pFlag = nullptr;
  if (!BlockDword(data, wId, kOnFlag, &pFlag)) return;
  const DWORD v = 0;
  std::memcpy(pFlag, &v, sizeof(v));
}

}  // namespace

bool IsLeanPrintRestricted(CApiPrinterData* pPrinterData, const PDMAIN* pMain) {
  if (!pPrinterData || !pMain) return true;
  TabRuleData data;
  data.pPrinterData = pPrinterData;
  data.pMain = const_cast<PDMAIN*>(pMain);
  return !IsColorModeOptionAvailable(data);
}

void AdjustQualityForPdl(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return;
  PDMAIN& p = *data.pMain;
  const ModelDataRecord* pQuality = detail::PdlQuality(data, m.PdlClass());
  const WORD wRecordPdl = pQuality ? ReadMDField<WORD>(pQuality, 12) : 0;
  const bool bLeanRecord = GetLeanPrintLevel(p) != 0 && (wRecordPdl == 9 || wRecordPdl == 10 || wRecordPdl == 11);
  if (bLeanRecord || m.PdlClass() == 7) p.dwQualityMode = 3;
}

void ResolveLeanPrintConflicts(CApiPrinterData* pPrinterData, PDMAIN* pMain) {
  if (!pPrinterData || !pMain) return;
  PDMAIN& p = *pMain;
  TabRuleData data;
  data.pPrinterData = pPrinterData;
  data.pMain = pMain;
  if (IsLeanPrintRestricted(pPrinterData, pMain)) {
    SetLeanPrintLevel(p, 0);
    p.LeanPrint.bLevel = 0;
    return;
  }
  if (GetLeanPrintLevel(p) == 0) return;
  AdjustQualityForPdl(data);
  // LeanPrint is not one of the settings the security features keep.
  ClearBlockFlag(data, kBlockIdSecurityWatermark);
  ClearBlockFlag(data, kBlockIdSecurityPackage);
}

void ApplyPdlQualityDefaults(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker)) checker.ApplyPdlQualityDefaults(pDevMode);
}

void AdjustStorageMode(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return;
  PDMAIN& p = *data.pMain;
  // Without a storage device job storage cannot be on; the mode stays for
  // when one is installed again.
  if (!HasJobStorage(m.pHeader, m.pSetup)) p.dwJobRetention = SetBit<DWORD>(p.dwJobRetention, 20, false);
}

void UpdateBasicDefaultFlag(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker)) checker.UpdateBasicDefaultFlag(pDevMode);
}

void UpdateImagingDefaultFlag(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker)) checker.UpdateImagingDefaultFlag(pDevMode);
}

void ApplyImagingDefaults(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker)) checker.ApplyImagingDefaults(pDevMode);
}

}  // namespace tabrules
