// CPrinterData: bringing the resolution of the current DEVMODEs into line with
// the model.
//
// An application may put any resolution into a DEVMODE: a symbolic DMRES
// value, an x resolution with or without a y resolution, or a pair the model
// does not list. Before sizes are computed in device units, or a caller's
// DEVMODE is taken over, dmPrintQuality and dmYResolution of both forms, the
// resolution index of pdMain and its quality mode are made to agree with the
// model's resolution list and the quality table of the default PDL. When
// nothing usable is found both forms fall back to 300 x 300 dpi, so that the
// device-unit computations stay defined.
#include <algorithm>
#include <cstddef>

#include "framework/debug.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "printer_data_devmode_internal.h"

using namespace zv::devmode;

namespace {

constexpr SHORT kFallbackResolution = 300;

// Model header: the default resolution index and those of DMRES_MEDIUM,
// DMRES_LOW and DMRES_DRAFT.
constexpr DWORD kHeaderResolutionDefault = 30;
constexpr DWORD kHeaderResolutionMedium = 34;
constexpr DWORD kHeaderResolutionLow = 36;
constexpr DWORD kHeaderResolutionDraft = 38;

// Resolution records (section 7).
constexpr DWORD kResolutionX = 14;
constexpr DWORD kResolutionY = 16;

// PDL quality records (section 19).
constexpr DWORD kQualityCount = 14;
constexpr DWORD kQualityCodes = 16;
constexpr DWORD kQualityMaxCodes = 8;
constexpr DWORD kQualityModeFlags = 32;
constexpr DWORD kQualityModeCodes = 38;  // three 16-bit codes: modes 0, 1 and 2

constexpr size_t kMainQualityIndex = offsetof(PDMAIN, wQualityIdx);
constexpr size_t kMainResolutionFlags = offsetof(PDMAIN, dwResolutionFlags);
constexpr size_t kMainCustomResolution = offsetof(PDMAIN, dwCustomResolution);
constexpr size_t kMainQualityMode = offsetof(PDMAIN, dwQualityMode);
constexpr LONG kQualityModeCustom = 3;

// The quality code of a square resolution; -1 when it has none.
INT QualityCode(SHORT x, SHORT y) {
  if (x != y) return -1;
  switch (x) {
    case 300:
      return 3;
    case 600:
      return 2;
    case 1200:
      return 0;
    default:
      return -1;
  }
}

// Whether a PDL's code stands for the code of a resolution: code 1 stands in
// for 2 wherever the PDL lists it instead.
bool CodeFits(WORD wListed, INT nCode) {
  return static_cast<INT>(wListed) == nCode || (nCode == 2 && wListed == 1);
}

}  // namespace

bool CPrinterData::SyncDevModeResolution() {
  if (!m_pDevmode && !m_pDevmodeA) return false;
  // Only a form whose public part holds the resolution fields takes part.
  constexpr size_t kFieldsEndW = offsetof(DEVMODEW, dmTTOption);
  constexpr size_t kFieldsEndA = offsetof(DEVMODEA, dmTTOption);
  DEVMODEW* pW = m_pDevmode && m_pDevmode->dmSize >= kFieldsEndW && m_cbDevmode >= kFieldsEndW ? m_pDevmode : nullptr;
  DEVMODEA* pA = m_pDevmodeA && m_pDevmodeA->dmSize >= kFieldsEndA ? m_pDevmodeA : nullptr;
  if (!pW && !pA) return false;

  auto setBoth = [&](SHORT x, SHORT y) {
    if (pW) {
      pW->dmPrintQuality = x;
      pW->dmYResolution = y;
    }
    if (pA) {
      pA->dmPrintQuality = x;
      pA->dmYResolution = y;
    }
  };
  auto setY = [&](SHORT y) {
    if (pW) pW->dmYResolution = y;
    if (pA) pA->dmYResolution = y;
  };
  auto fallback = [&] {
    setBoth(kFallbackResolution, kFallbackResolution);
    return false;
  };
  // The resolution record at the index pdMain holds.
  auto indexedRecord = [&](const PrivateBlockHeader* pBlock) {
    WORD wIndex = 0;
    return ReadField(pBlock, kMainQualityIndex, &wIndex) ? GetMDRecord(MD_SECTION_RESOLUTION, wIndex) : nullptr;
  };
  auto pdlRule = [&](const PRINTER_SETUP* pSetup, PrivateBlockHeader* pMain) {
    const BYTE bPdl = pSetup->bPdlId;
    if (bPdl == 1 || bPdl == 2) {
      if (pW && pW->dmPrintQuality > 600) pW->dmPrintQuality = pW->dmYResolution = 600;
      if (pA && pA->dmPrintQuality > 600) pA->dmPrintQuality = pA->dmYResolution = 600;
    } else if (bPdl == 7) {
      setBoth(600, 600);
      UpdateDword(pMain, kMainResolutionFlags, 0, 1u);
    }
  };

  const ModelDataRecord* pHeader = GetModelHeader();
  PrivateBlockHeader* pMain = pW ? FindMainPrivateData(pW) : FindMainPrivateBlockA(pA);
  if (!pHeader || !pMain) return fallback();

  const SHORT q = pW ? pW->dmPrintQuality : pA->dmPrintQuality;
  const SHORT y = pW ? pW->dmYResolution : pA->dmYResolution;

  if (q < 1 || y < 1) {
    DWORD dwIndexAt = kHeaderResolutionDefault;
    if (q == -3) dwIndexAt = kHeaderResolutionMedium;
    if (q == -2) dwIndexAt = kHeaderResolutionLow;
    if (q == -1) dwIndexAt = kHeaderResolutionDraft;
    WriteField<WORD>(pMain, kMainQualityIndex, ReadMDField<WORD>(pHeader, dwIndexAt));
    const ModelDataRecord* pRecord = indexedRecord(pMain);
    if (!pRecord) return fallback();
    setBoth(ReadMDField<SHORT>(pRecord, kResolutionX), ReadMDField<SHORT>(pRecord, kResolutionY));
    const PRINTER_SETUP* pSetup = GetPrinterSetup();
    if (!pSetup) return false;
    pdlRule(pSetup, pMain);
  } else {
    const PRINTER_SETUP* pSetup = GetPrinterSetup();
    if (!pSetup) return fallback();
    pdlRule(pSetup, pMain);

    const INT nCount = GetMDRecordCount(MD_SECTION_RESOLUTION);
    INT nExact = -1;
    INT nSameX = -1;
    for (INT i = 0; i < nCount && nExact < 0; ++i) {
      const ModelDataRecord* pRecord = GetMDRecord(MD_SECTION_RESOLUTION, static_cast<WORD>(i));
      if (!pRecord || ReadMDField<SHORT>(pRecord, kResolutionX) != q) continue;
      if (ReadMDField<SHORT>(pRecord, kResolutionY) == y) nExact = i;
      if (nSameX < 0) nSameX = i;
    }
    if (nExact >= 0) {
      WriteField<WORD>(pMain, kMainQualityIndex, static_cast<WORD>(nExact));
      SyncQualityMode();
    } else if (nSameX >= 0) {
      setY(ReadMDField<SHORT>(GetMDRecord(MD_SECTION_RESOLUTION, static_cast<WORD>(nSameX)), kResolutionY));
      WriteField<WORD>(pMain, kMainQualityIndex, static_cast<WORD>(nSameX));
    } else {
      WriteField<WORD>(pMain, kMainQualityIndex, ReadMDField<WORD>(pHeader, kHeaderResolutionDefault));
      const ModelDataRecord* pRecord = indexedRecord(pMain);
      if (!pRecord) return fallback();
      setBoth(ReadMDField<SHORT>(pRecord, kResolutionX), ReadMDField<SHORT>(pRecord, kResolutionY));
    }
  }
  GetSourceMediaSize();
  return true;
}

void CPrinterData::SyncQualityMode() {
  DEVMODEW* pW = m_pDevmode;
  if (!pW || pW->dmSize < offsetof(DEVMODEW, dmTTOption) || m_cbDevmode < offsetof(DEVMODEW, dmTTOption)) return;
  const INT nCode = QualityCode(pW->dmPrintQuality, pW->dmYResolution);
  if (nCode < 0) return;
  PrivateBlockHeader* pMain = FindMainPrivateData(pW);
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  CPrinterCommonData* pCommon = GetCommonData();
  if (!pMain || !pSetup || !pCommon) return;
  const ModelDataRecord* pQuality = pCommon->FindPdlQuality(pSetup->bPdlId);
  if (!pQuality) return;

  auto modeCode = [&](INT nMode) { return ReadMDField<WORD>(pQuality, kQualityModeCodes + 2 * nMode); };
  const WORD wFlags = ReadMDField<WORD>(pQuality, kQualityModeFlags);
  const DWORD dwCount = std::min<DWORD>(ReadMDField<WORD>(pQuality, kQualityCount), kQualityMaxCodes);
  bool bListed = false;
  for (DWORD i = 0; i < dwCount && !bListed; ++i)
    bListed = CodeFits(ReadMDField<WORD>(pQuality, kQualityCodes + 2 * i), nCode);

  if (bListed) {
    const LONG nMode = FieldOr<LONG>(pMain, kMainQualityMode, -1);
    if (nMode >= 0 && nMode <= 2 && CodeFits(modeCode(nMode), nCode)) return;
    if (nMode == kQualityModeCustom &&
        FieldOr<DWORD>(pMain, kMainCustomResolution) == static_cast<DWORD>(static_cast<LONG>(pW->dmPrintQuality)))
      return;
  }
  for (INT nMode = 0; nMode <= 2; ++nMode) {
    if (CodeFits(modeCode(nMode), nCode) && (wFlags & (1u << nMode))) {
      WriteField<LONG>(pMain, kMainQualityMode, nMode);
      return;
    }
  }
  WriteField<LONG>(pMain, kMainQualityMode, kQualityModeCustom);
  WriteField<DWORD>(pMain, kMainCustomResolution, static_cast<DWORD>(pW->dmPrintQuality));
}

bool CPrinterData::SyncResolutionFields() { return SyncDevModeResolution(); }
