// The tab base's quality rules: LeanPrint, the quality fields of a PDL, the
// job-storage word, and the default-state marks of the Basic (block 60000)
// and Imaging (block 60003) settings that the security features keep.
#include <cstddef>
#include <cstring>

#include "rules_internal.h"

namespace tabrules {

using detail::Bit;
using detail::BookletOn;
using detail::Model;
using detail::SetBit;

namespace {

constexpr WORD kBasicBlockId = 60000;
constexpr WORD kImagingBlockId = 60003;
constexpr WORD kWatermarkBlockId = 20000;
constexpr WORD kPosterBlockId = 50000;
constexpr DWORD kOnFlag = 20;      // u32 on-flag of blocks 60000, 60003 and 20000
constexpr DWORD kPosterTiles = 28;  // u32 tile counts of block 50000
constexpr DWORD kPosterOff = 0x10001;

// The quality columns of a section-19 record by kind (0-3).
constexpr DWORD kKindColumn[] = {38, 40, 42, 44};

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
bool BlockFlagSet(const TabRuleData& data, WORD wId) {
  DWORD* pFlag = nullptr;
  if (!BlockDword(data, wId, kOnFlag, &pFlag)) return false;
  DWORD v = 0;
  std::memcpy(&v, pFlag, sizeof(v));
  return v != 0;
}
void ClearBlockFlag(const TabRuleData& data, WORD wId) {
  DWORD* pFlag = nullptr;
  if (!BlockDword(data, wId, kOnFlag, &pFlag)) return;
  const DWORD v = 0;
  std::memcpy(pFlag, &v, sizeof(v));
}
bool BlockFlagIsOne(const TabRuleData& data, WORD wId) {
  DWORD* pFlag = nullptr;
  if (!BlockDword(data, wId, kOnFlag, &pFlag)) return false;
  DWORD v = 0;
  std::memcpy(&v, pFlag, sizeof(v));
  return v == 1;
}

// Resolution, fast mode and quality id of a quality index (0 1200 dpi, 1 600
// fast, 2 600, 3 300).
void SetQualityIndex(const Model& m, PDMAIN& p, WORD q) {
  static constexpr DWORD kDpi[] = {1200, 600, 600, 300};
  if (q > 3) return;
  p.dwResolution = kDpi[q];
  p.dwResolutionFlags = SetBit<DWORD>(p.dwResolutionFlags, 0, q == 1);
  p.wQualityIdx = m.words.wQualityId[q];
  p.dwResolutionIdx = q;
}

// The DEVMODE's quality fields from pdMain: dpi, or with model word 198 bit
// 21 the code of the quality id (-4 .. -1).
void SetDevModeQuality(const Model& m, const PDMAIN& p, DEVMODEW* pDevMode) {
  if (!pDevMode) return;
  if (!Bit(m.words.h198, 21)) {
    pDevMode->dmPrintQuality = static_cast<SHORT>(p.dwResolution);
    pDevMode->dmYResolution = static_cast<SHORT>(p.dwResolution);
    return;
  }
  static constexpr SHORT kCode[] = {-4, -3, -2};
  for (int i = 0; i < 3; ++i)
    if (p.wQualityIdx == m.words.wQualityCode[i]) pDevMode->dmPrintQuality = kCode[i];
  if (p.wQualityIdx == m.words.wQualityCode[3]) pDevMode->dmPrintQuality = -1;
}

// The PDL has a quality table of its own.
bool HasOwnQualityTable(const Model& m, const ModelDataRecord* pQuality) {
  return (Bit(m.words.h194, 31) || m.PdlClass() == 11) && Bit(m.words.h202, 15) && pQuality &&
         ReadMDField<WORD>(pQuality, 14) == 1;
}

// The imaging fields of the security package's defaults (shared by the
// default-state test and ApplyImagingDefaults).
constexpr LONG kMonitorDefaults[] = {640, 330, 300, 600, 150, 60, 22};

bool ImagingAtDefaults(const Model& m, const PDMAIN& p, const DEVMODEW* pDevMode, const ModelDataRecord* pQuality) {
  if (Bit(p.dwFlags, 4) || p.dwResolution != 600 || (p.dwResolutionFlags & 1u)) return false;
  if (p.dwQualityMode == 3 && p.dwCustomResolution != 600) return false;
  if (!Bit(m.words.h198, 21)) {
    if (!pDevMode || pDevMode->dmPrintQuality != 600 || pDevMode->dmYResolution != 600) return false;
  } else if (p.wQualityIdx != m.words.wQualityId[2]) {
    return false;
  }
  if (GetLeanPrintLevel(p) != 0) return false;
  if (!HasOwnQualityTable(m, pQuality) && p.dwQualityMode != 3) return false;
  if (p.sMonoBrightness != 0 || p.sMonoContrast != 0 || p.ColorAdj.nHue != 0) return false;
  const FLOAT* pHues = &p.ColorAdj.fHueRed;
  for (int i = 0; i < 12; ++i)
    if (pHues[i] != 0.0f) return false;
  if ((p.ColorAdj.dwMode & 0x1Fu) != 3u || p.ColorAdj.nCustomId != 0) return false;
  if (((p.MonitorSim.wTemperature >> 4) & 0xFu) != 3u) return false;
  const LONG* pMonitor = &p.MonitorSim.dwRedX;
  for (int i = 0; i < 7; ++i)
    if (pMonitor[i] != kMonitorDefaults[i]) return false;
  if ((p.Color.dwColorCorrection & 0xFu) != 1u || (p.Color.dwMonitorSimulation & 1u)) return false;
  if ((p.Color.wInkSimulation & 0x7u) != 1u || (p.Color.wMonitorProfile & 0xFu) != 1u) return false;
  const DWORD dwClass = m.words.DeviceClass();
  if (dwClass >= 4 && dwClass <= 6 && (p.wColorTableId == 21 || p.wColorTableId == 100)) return false;
  return true;
}

// Takes the quality back from the printer's default settings after a mark
// was cleared (the conditions of the settings the security feature forced).
void TakeQualityFromDefaults(const TabRuleData& data, const Model& m, PDMAIN& p, const ModelDataRecord* pQuality,
                             bool bImaging) {
  DEVMODEW* pDevMode = DevModeOf(data);
  DEVMODEW* pDefault = data.pPrinterData->GetDefaultSettingFromRegW();
  const auto* e =
      pDefault ? reinterpret_cast<const PDMAIN*>(data.pPrinterData->FindMainPrivateData(pDefault)) : nullptr;
  if (!e || e->header.dwSize < kPdMainSize || !pQuality) return;
  if (p.dwResolution != 600 || Bit(p.dwFlags, 4) || (p.dwResolutionFlags & 1u) || GetLeanPrintLevel(p)) return;
  const bool bQ = HasOwnQualityTable(m, pQuality);
  if (!((!bQ && p.dwQualityMode == 3 && p.dwCustomResolution == 600) || (bQ && p.dwQualityMode != 3))) return;
  const bool bDevModeAt600 =
      Bit(m.words.h198, 21) ? p.wQualityIdx == m.words.wQualityId[2]
                            : pDevMode && (pDevMode->dmPrintQuality == 600 || pDevMode->dmYResolution == 600);
  if (!bDevModeAt600) return;
  const LONG nKind = e->dwQualityMode == -1 ? ReadMDField<WORD>(pQuality, 36) : e->dwQualityMode;
  p.dwQualityMode = nKind;
  if (nKind >= 0 && nKind <= 2) {
    WORD q = 0;
    if (bImaging) {
      q = ReadMDField<WORD>(pQuality, kKindColumn[nKind]);
    } else {
      static constexpr WORD kBasicIndex[] = {0, 1, 2};
      q = kBasicIndex[nKind];
    }
    SetQualityIndex(m, p, q);
    if (bImaging) {
      p.dwFlags = SetBit<DWORD>(p.dwFlags, 4, Bit(e->dwFlags, 4));
      SetLeanPrintLevel(p, GetLeanPrintLevel(*e));
    } else {
      p.dwFlags = SetBit<DWORD>(p.dwFlags, 4, true);
      SetLeanPrintLevel(p, nKind == 2 ? 1 : 0);
    }
  } else if (nKind == 3) {
    p.dwResolution = e->dwCustomResolution;
    p.dwResolutionFlags = SetBit<DWORD>(p.dwResolutionFlags, 0, e->bCustomFast1200 != 0);
    p.dwFlags = SetBit<DWORD>(p.dwFlags, 4, e->bCustomSmoothing != 0);
    SetLeanPrintLevel(p, e->LeanPrint.bLevel);
    if (p.dwResolution == 1200) SetQualityIndex(m, p, 0);
    else if (p.dwResolution == 600) SetQualityIndex(m, p, (p.dwResolutionFlags & 1u) ? 1 : 2);
    else if (p.dwResolution == 300) SetQualityIndex(m, p, 3);
  }
  p.dwCustomResolution = e->dwCustomResolution;
  p.bCustomFast1200 = e->bCustomFast1200;
  p.bCustomSmoothing = e->bCustomSmoothing;
  p.LeanPrint.bLevel = e->LeanPrint.bLevel;
  SetDevModeQuality(m, p, pDevMode);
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
  ClearBlockFlag(data, kBasicBlockId);
  ClearBlockFlag(data, kImagingBlockId);
}

void ApplyPdlQualityDefaults(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return;
  PDMAIN& p = *data.pMain;
  const ModelDataRecord* r = detail::PdlQuality(data, m.PdlClass());
  if (!r) return;
  DEVMODEW* pDevMode = DevModeOf(data);
  const bool bSameDpi =
      (pDevMode && static_cast<DWORD>(static_cast<LONG>(pDevMode->dmYResolution)) == p.dwResolution) ||
      p.dwResolution == 1;
  p.dwQualityMode = bSameDpi ? ReadMDField<WORD>(r, 36) : 3;
  const DWORD dwColumn =
      (p.dwQualityMode >= 0 && p.dwQualityMode <= 3) ? kKindColumn[p.dwQualityMode] : kKindColumn[0];
  SetQualityIndex(m, p, ReadMDField<WORD>(r, dwColumn));
  p.dwFlags = SetBit<DWORD>(p.dwFlags, 4, true);
  SetLeanPrintLevel(p, 0);
  SetDevModeQuality(m, p, pDevMode);
  p.dwProfileItem99 = m.PdlClass();
  p.bCustomSmoothing = 1;
  p.LeanPrint.bLevel = 0;
  switch (ReadMDField<WORD>(r, 44)) {
    case 0: p.dwCustomResolution = 1200; p.bCustomFast1200 = 0; break;
    case 1: p.dwCustomResolution = 600; p.bCustomFast1200 = 1; break;
    case 2: p.dwCustomResolution = 600; p.bCustomFast1200 = 0; break;
    case 3: p.dwCustomResolution = 300; p.bCustomFast1200 = 0; break;
    default: break;
  }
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
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain || !BlockFlagSet(data, kBasicBlockId)) return;
  PDMAIN& p = *data.pMain;
  const ModelDataRecord* pQuality = detail::PdlQuality(data, m.PdlClass());
  DWORD* pTiles = nullptr;
  DWORD dwTiles = kPosterOff;
  if (BlockDword(data, kPosterBlockId, kPosterTiles, &pTiles)) std::memcpy(&dwTiles, pTiles, sizeof(dwTiles));
  const DWORD dwFitH = (p.dwPrintSize >> 7) & 0xFFFu, dwFitV = (p.dwPrintSize >> 19) & 0xFFFu;
  const bool bKeep = ImagingAtDefaults(m, p, DevModeOf(data), pQuality) && PagesPerSheet(p) == 1 &&
                     Bit(p.dwFlags, 17) && (Bit(p.dwPrintSize, 31) || (dwFitH < dwFitV ? dwFitH : dwFitV) == 100) &&
                     p.Scale.wScalePercent == 100 && !BookletOn(p) && !BlockFlagIsOne(data, kWatermarkBlockId) &&
                     dwTiles == kPosterOff;
  if (bKeep) return;
  ClearBlockFlag(data, kBasicBlockId);
  TakeQualityFromDefaults(data, m, p, pQuality, false);
}

void UpdateImagingDefaultFlag(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain || !BlockFlagSet(data, kImagingBlockId)) return;
  PDMAIN& p = *data.pMain;
  const ModelDataRecord* pQuality = detail::PdlQuality(data, m.PdlClass());
  if (ImagingAtDefaults(m, p, DevModeOf(data), pQuality) && !BlockFlagIsOne(data, kWatermarkBlockId)) return;
  ClearBlockFlag(data, kImagingBlockId);
  TakeQualityFromDefaults(data, m, p, pQuality, true);
}

void ApplyImagingDefaults(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return;
  PDMAIN& p = *data.pMain;
  if (BlockFlagSet(data, kImagingBlockId)) ClearBlockFlag(data, kWatermarkBlockId);

  p.dwFlags = SetBit<DWORD>(p.dwFlags, 4, false);
  SetLeanPrintLevel(p, 0);
  p.dwResolution = 600;
  p.dwResolutionFlags = SetBit<DWORD>(p.dwResolutionFlags, 0, false);
  p.wQualityIdx = m.words.wQualityId[2];
  p.dwResolutionIdx = 2;
  const ModelDataRecord* pQuality = detail::PdlQuality(data, m.PdlClass());
  if (!pQuality) {
    p.dwQualityMode = -1;
  } else if (!HasOwnQualityTable(m, pQuality)) {
    p.dwQualityMode = 3;
    p.dwCustomResolution = 600;
    p.bCustomFast1200 = 0;
    p.bCustomSmoothing = 0;
    p.LeanPrint.bLevel = 0;
  } else {
    const bool bKeep = p.dwQualityMode >= 0 && p.dwQualityMode <= 3 &&
                       ReadMDField<WORD>(pQuality, kKindColumn[p.dwQualityMode]) == 2;
    if (!bKeep) {
      for (LONG k = 0; k <= 3; ++k)
        if (ReadMDField<WORD>(pQuality, kKindColumn[k]) == 2) {
          p.dwQualityMode = k;
          break;
        }
    }
  }
  DEVMODEW* pDevMode = DevModeOf(data);
  SetDevModeQuality(m, p, pDevMode);
  if (pDevMode) pDevMode->dmICMMethod = DMICMMETHOD_NONE;

  p.sMonoBrightness = 0;
  p.sMonoContrast = 0;
  std::memset(reinterpret_cast<BYTE*>(&p) + offsetof(PDMAIN, ColorAdj.nHue), 0, 52);
  p.ColorAdj.dwMode = (p.ColorAdj.dwMode & ~0x1Fu) | 0x3u;
  p.ColorAdj.nSample = 2;
  p.ColorAdj.nCustomId = 0;
  p.MonitorSim.wTemperature = static_cast<WORD>((p.MonitorSim.wTemperature & ~0xF0u) | 0x30u);
  LONG* pMonitor = &p.MonitorSim.dwRedX;
  for (int i = 0; i < 7; ++i) pMonitor[i] = kMonitorDefaults[i];
  p.Color.dwColorCorrection = (p.Color.dwColorCorrection & ~0xFu) | 0x1u;
  p.Color.dwMonitorSimulation &= ~1u;
  p.Color.wInkSimulation = static_cast<WORD>((p.Color.wInkSimulation & ~0x7u) | 0x1u);
  p.Color.wMonitorProfile = static_cast<WORD>((p.Color.wMonitorProfile & ~0xFu) | 0x1u);
  const DWORD dwClass = m.words.DeviceClass();
  if (dwClass >= 4 && dwClass <= 6 && (p.wColorTableId == 21 || p.wColorTableId == 100)) p.wColorTableId = 0;
}

}  // namespace tabrules
