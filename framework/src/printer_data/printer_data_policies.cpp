// CPrinterData: the print policies. Each operation forces one setting of the
// print-policy manager on a DEVMODE: it changes pdMain (and the public
// fields that mirror the setting) and records in pdMain's applied word which
// settings the policy actually changed, so that the user interface can tell
// the user. Every operation does nothing for a null DEVMODE or one without a
// whole pdMain.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/paper_units.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/settings/devmode_agreement.h"
#include "platform/strings.h"

namespace {

// Policy flags (pdMain +1816).
constexpr DWORD kPolicyForceMono = 1u << 1;
constexpr DWORD kPolicyPrintSize = 1u << 2;
constexpr DWORD kPolicyForceNup = 1u << 3;
constexpr DWORD kPolicyLeanPrint = 1u << 5;
constexpr DWORD kPolicyDuplex = 1u << 6;
constexpr DWORD kPolicyCarbonCopy = 1u << 8;

// Applied bits (pdMain +1828).
constexpr DWORD kAppliedMono = 0x1;
constexpr DWORD kAppliedLeanPrint = 0x2;
constexpr DWORD kAppliedDuplex = 0x4;
constexpr DWORD kAppliedPrintSize = 0x8;
constexpr DWORD kAppliedNup = 0x20;
constexpr DWORD kAppliedCarbonCopy = 0x40;
constexpr DWORD kAppliedJobStorage = 0x80;
constexpr DWORD kAppliedSecondCarbonCopy = 0x100;

constexpr WORD kColorModeMono = 2;
constexpr DWORD kFlagPoster = 1u << 28;
constexpr DWORD kJobStorageOn = 1u << 20;

// Model header fields.
// Sizes of a custom paper printed on both sides, hundredths of an inch.
constexpr DWORD kHeaderMinWidth = 230;
constexpr DWORD kHeaderMinLength = 232;
constexpr DWORD kHeaderMaxWidth = 234;
constexpr DWORD kHeaderMaxLength = 236;
constexpr DWORD kHeaderLeanPrintValue = 296;

// Record fields.
constexpr DWORD kSizeNameId = 12;
constexpr DWORD kSizePaperId = 16;
constexpr DWORD kSizeWidth = 24;
constexpr DWORD kSizeLength = 26;
constexpr DWORD kSizeDuplex = 45;
constexpr DWORD kMediaTypeDuplex = 17;
constexpr DWORD kSourceDuplex = 44;

// Poster block: the tiling's two counts and their product.
constexpr DWORD kPosterTiles = 28;
constexpr DWORD kPosterTileProduct = 300;
// Security-package block.
constexpr DWORD kSecurityNupField = 16;
constexpr DWORD kSecurityLeanPrintField = 20;

// Setup word at +6932, bit 0: PowerPoint keeps the public colour field in step.
constexpr DWORD kSetupPowerPointColor = 1u;

constexpr SHORT kPaperA3 = 8;
constexpr SHORT kPaperB4 = 12;
constexpr SHORT kPaperUser = 256;

PDMAIN* MainOf(PrivateBlockHeader* pBlock) {
  return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
}

DWORD ColorClass(const ModelDataRecord* pHeader) { return ModelHeader(pHeader).Field(model_header::kColourUiTypeBits); }

// Writes a 32-bit value into a private block when the field lies inside it.
void PutBlockValue(PrivateBlockHeader* pBlock, DWORD offset, DWORD value) {
  if (pBlock && offset <= pBlock->dwSize && sizeof(value) <= pBlock->dwSize - offset)
    std::memcpy(reinterpret_cast<BYTE*>(pBlock) + offset, &value, sizeof(value));
}

template <typename T>
void SetBit(T& word, unsigned bit, bool on) {
  if (on)
    word = static_cast<T>(word | (T{1} << bit));
  else
    word = static_cast<T>(word & ~(T{1} << bit));
}

bool PathHas(const WCHAR* pszPath, std::u16string_view name) {
  return zv::FindI(std::u16string_view(pszPath), name) != std::u16string_view::npos;
}

}  // namespace

// ---- Monochrome --------------------------------------------------------------------

void CPrinterData::SetPublicColorFromMode(DEVMODEW* pDevMode, WORD wColorMode) {
  if (!pDevMode) return;
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  const bool bKeepInPowerPoint = pSetup && (pSetup->dwColorSyncFlags & kSetupPowerPointColor);
  if (PathHas(m_szProcessPath, u"POWERPNT.EXE") && !bKeepInPowerPoint) return;
  if (IsPowerPointProcess()) return;
  pDevMode->dmColor = wColorMode == kColorModeMono ? 1 : 2;
}

void CPrinterData::ApplyForceMonoPolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  if (!pMain) return;
  const ModelDataRecord* pHeader = GetModelHeader();

  if (pMain->Vqpm.dwPolicyFlags & kPolicyForceMono) {
    if (GetColorMode(*pMain) != kColorModeMono) pMain->Vqpm.dwPolicyRestrictions |= kAppliedMono;
    SetColorMode(*pMain, kColorModeMono);

    const DWORD k = ColorClass(pHeader);
    WORD& wFlags = pMain->Color.wFlags;
    if (k == 2 || k == 4 || k == 6) {
      SetBit(wFlags, 3, false);
      SetBit(wFlags, 4, false);
      SetBit(wFlags, 12, false);
      SetBit(wFlags, 5, false);
      SetBit(wFlags, 6, true);
    } else if (k == 5) {
      SetBit(wFlags, 3, false);
      SetBit(wFlags, 4, !ModelHeader(pHeader).Has(model_header::kNoContinuousTone));
      SetBit(wFlags, 12, true);
      SetBit(wFlags, 5, false);
      SetBit(wFlags, 6, true);
    } else {
      SetBit(wFlags, 7, false);
      SetBit(wFlags, 6, true);
    }

    DWORD& dwCorrection = pMain->Color.dwColorCorrection;
    if (dwCorrection & (1u << 3)) {
      dwCorrection = (dwCorrection | 1u) & ~0xEu;
      pMain->Color.dwMonitorSimulation &= ~1u;
      if ((k == 4 || k == 5 || k == 6) && (pMain->wColorTableId == 21 || pMain->wColorTableId == 100))
        pMain->wColorTableId = 0;
    }
  }

  if (ModelHeader(pHeader).IsColorDevice()) SetPublicColorFromMode(pDevMode, GetColorMode(*pMain));
}

// ---- Pages per sheet -----------------------------------------------------------------

void CPrinterData::ApplyForceNupPolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  if (!pMain) return;

  // Only a forced pages-per-sheet count starts from the first page order:
  // without the policy the order stays the one the user chose.
  if (pMain->Vqpm.dwPolicyFlags & kPolicyForceNup) {
    if (pMain->Nup.wPagesPerSheet == 1) {
      pMain->Vqpm.dwPolicyRestrictions |= kAppliedNup;
      const BYTE bForced = pMain->Vqpm.bNup;
      pMain->Nup.wPagesPerSheet = (bForced < 2 || bForced > 25) ? 2 : bForced;
    }
    pMain->Nup.wOrder = 12;
  }
  const WORD wPages = pMain->Nup.wPagesPerSheet;
  SetBit(pMain->Nup.dwFlags, 3, wPages == 2 || wPages == 6 || wPages == 8 || wPages == 12);
  if (wPages <= 1) return;

  // What printing several pages on a sheet excludes.
  pMain->Scale.wScalePercent = 100;
  pMain->fEffectiveScale = static_cast<FLOAT>(pMain->wFitScale) * 100.0f / 10000.0f;
  if (PrivateBlockHeader* pPoster = FindPrivateBlockById(pDevMode, kBlockIdPoster)) {
    pMain->dwFlags &= ~kFlagPoster;
    PutBlockValue(pPoster, kPosterTiles, 0x00010001u);
    PutBlockValue(pPoster, kPosterTileProduct, 1);
  }
  if (wPages != 2) pMain->Booklet.wFlags &= static_cast<WORD>(~0x3u);
  if (pMain->Booklet.wFlags & 1u) {
    SetBit(pMain->Cover.dwPrintSides, 6, (pMain->Cover.dwPrintSides & ((1u << 3) | (1u << 5))) != 0);
  } else {
    pMain->Cover.dwFlags &= ~1u;
    pMain->Insert.dwFlags &= ~1u;
    pMain->Interleave.dwFlags &= ~1u;
  }
  pMain->wFullBleed &= static_cast<WORD>(~1u);
  PutBlockValue(FindPrivateBlockById(pDevMode, kBlockIdSecurityPackage), kSecurityNupField, 0);
  zv::settings::AgreeNupCollate(pDevMode, pMain);
}

// ---- Print size ------------------------------------------------------------------------

void CPrinterData::SetPrintSizePolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pMain || !pHeader || !(pMain->Vqpm.dwPolicyFlags & kPolicyPrintSize) || pMain->Vqpm.wPrintSize == 0) return;

  // Shell and photo-viewer processes print the chosen print size; others
  // only A3 and B4 documents.
  const bool bShell = PathHas(m_szProcessPath, u"explorer.exe") ||
                      PathHas(m_szProcessPath, u"windowsphotogallery.exe") ||
                      PathHas(m_szProcessPath, u"wlxphotogallery.exe") || PathHas(m_szProcessPath, u"dllhost.exe") ||
                      PathHas(m_szProcessPath, u"ois.exe");
  WORD wIndex = 0;
  if (bShell) {
    wIndex = pMain->Paper.wDestPaperSizeIdx;
  } else {
    if (pDevMode->dmPaperSize != kPaperA3 && pDevMode->dmPaperSize != kPaperB4) return;
    wIndex = pMain->Paper.wPaperSizeIdx;
  }
  const WORD wId = ReadMDField<WORD>(GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex), kSizePaperId);
  if (wId != kPaperA3 && wId != kPaperB4) return;

  const INT nForced = FindPaperRecordIndex(this, pMain->Vqpm.wPrintSize);
  if (nForced < 0) return;
  const ModelDataRecord* pForced = GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(nForced));

  if (pMain->Paper.wDestPaperSizeIdx != nForced)
    pMain->Vqpm.dwPolicyRestrictions |= kAppliedPrintSize;
  else
    pMain->Vqpm.dwPolicyRestrictions &= ~kAppliedPrintSize;
  DebugPrint("VQUU84RE.dll: CPrinterData::SetPrintSizePolicy() pdMain->Vqpm.wPrintSize = %d!!!!\n",
             pMain->Vqpm.wPrintSize);
  pMain->Paper.wDestPaperSizeIdx = static_cast<WORD>(nForced);
  if (GetUniversalDriverFlag()) pMain->wPaperCode = ReadMDField<WORD>(pForced, kSizeNameId);

  DWORD dwWidth = 0, dwLength = 0;
  ComputeFitScale(static_cast<WORD>(nForced), &dwWidth, &dwLength, false);
  const DWORD dwScale = dwWidth < dwLength ? dwWidth : dwLength;
  const DWORD dwStored = dwScale < 20 ? 20 : dwScale;
  pMain->dwPrintSize = (pMain->dwPrintSize & ~0x7FFFFF80u) | ((dwWidth & 0xFFF) << 7) | ((dwLength & 0xFFF) << 19);
  SetBit(pMain->dwPrintSize, 31, pMain->Paper.wPaperSizeIdx == pMain->Paper.wDestPaperSizeIdx);
  pMain->wFitScale = static_cast<WORD>(dwStored);
  pMain->fEffectiveScale = static_cast<FLOAT>(dwStored) * pMain->Scale.wScalePercent / 10000.0f;

  // Centre the reduced page on the axis that keeps a margin.
  if (dwWidth == dwLength) {
    pMain->fCenterOffsetX = 0;
    pMain->fCenterOffsetY = 0;
  } else if (dwWidth < dwLength) {
    pMain->fCenterOffsetX = 0;
    pMain->fCenterOffsetY = (1.0f - static_cast<FLOAT>(dwScale) / static_cast<FLOAT>(dwLength)) * 50.0f;
  } else {
    pMain->fCenterOffsetY = 0;
    pMain->fCenterOffsetX = (1.0f - static_cast<FLOAT>(dwScale) / static_cast<FLOAT>(dwWidth)) * 50.0f;
  }
}

// ---- LeanPrint -------------------------------------------------------------------------

void CPrinterData::ApplyForceLeanPrintPolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pMain || !pHeader || !(pMain->Vqpm.dwPolicyFlags & kPolicyLeanPrint)) return;

  if (GetLeanPrintLevel(*pMain) == 0) pMain->Vqpm.dwPolicyRestrictions |= kAppliedLeanPrint;
  const ModelHeader header(pHeader);
  if (ReadMDField<WORD>(pHeader, kHeaderLeanPrintValue) == 0) {
    if (header.Has(model_header::kLeanPrintUnavailable) || !header.Has(model_header::kSeveralLeanPrintLevels)) {
      SetLeanPrintLevel(*pMain, 1);
      pMain->LeanPrint.bLevel = 1;
    } else if (GetLeanPrintLevel(*pMain) == 0) {
      SetLeanPrintLevel(*pMain, 3);
      pMain->LeanPrint.bLevel = 3;
    }
  } else if (GetLeanPrintLevel(*pMain) == 0) {
    pMain->wLeanPrintRestoreLevel = 3;
    SetLeanPrintLevel(*pMain, 3);
    pMain->LeanPrint.bLevel = 3;
  }
  pMain->dwQualityMode = 3;
  SetBit(pMain->Color.wFlags, 5, false);
  PutBlockValue(FindPrivateBlockById(pDevMode, kBlockIdSecurityPackage), kSecurityLeanPrintField, 0);
}

// ---- Duplex ----------------------------------------------------------------------------

void CPrinterData::ApplyDuplexPolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  if (!pMain) return;
  const ModelDataRecord* pHeader = GetModelHeader();
  const ModelDataRecord* pDest = GetDestMediaSize();

  // Whether the print size can be printed on both sides.
  bool bCapable = true;
  const INT nCount = GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const WORD wIndex = pMain->Paper.wDestPaperSizeIdx;
  if (wIndex >= nCount || pDevMode->dmPaperSize == kPaperUser) {
    // Size and limits compared in tenths of a millimetre.
    LONG lWidth = 0, lLength = 0;
    if (pDevMode->dmPaperSize == kPaperUser) {
      lWidth = ReadMDField<WORD>(pDest, kSizeWidth);
      lLength = ReadMDField<WORD>(pDest, kSizeLength);
    } else {
      const DWORD dwUnit = pMain->DestCustomPaper.dwUnit & 0xF;
      lWidth = paper_units::CustomSizeToTenthMm(pMain->DestCustomPaper.dwWidth, dwUnit);
      lLength = paper_units::CustomSizeToTenthMm(pMain->DestCustomPaper.dwLength, dwUnit);
    }
    auto limit = [pHeader](DWORD offset) {
      return paper_units::HundredthInchToTenthMm(ReadMDField<WORD>(pHeader, offset));
    };
    const LONG lMinW = limit(kHeaderMinWidth);
    const LONG lMinL = limit(kHeaderMinLength);
    const LONG lMaxW = limit(kHeaderMaxWidth);
    const LONG lMaxL = limit(kHeaderMaxLength);
    bCapable = lMinW && lMinL && lMaxW && lMaxL && lWidth >= lMinW && lWidth <= lMaxW && lLength >= lMinL &&
               lLength <= lMaxL && ModelHeader(pHeader).Has(model_header::kCustomSizeDuplex);
  } else if (!pDest) {
    bCapable = false;
  } else {
    CommonRecordEntry* pEntries = nullptr;
    INT nEntries = 0;
    CPrinterCommonData* pCommon = GetCommonData();
    if (pCommon && pCommon->GetMediaSizeTable(&pEntries, &nEntries) && pEntries && wIndex < nEntries &&
        pEntries[wIndex].bFlag)
      bCapable = ReadMDField<BYTE>(pDest, kSizeDuplex) != 0;
  }

  const ModelDataRecord* pMediaType = GetCurrentMediaTypeRecord();
  const ModelDataRecord* pSource = GetCurrentSourceRecord();
  if (pMediaType && pSource &&
      (!bCapable || ReadMDField<BYTE>(pMediaType, kMediaTypeDuplex) == 0 ||
       ReadMDField<BYTE>(pSource, kSourceDuplex) == 0)) {
    pDevMode->dmDuplex = 1;
    pMain->Duplex.wFlags &= static_cast<WORD>(~((1u << 0) | (1u << 3)));
    return;
  }
  if ((pMain->Vqpm.dwPolicyFlags & kPolicyDuplex) && !(pMain->Duplex.wFlags & 1u)) {
    pMain->Vqpm.dwPolicyRestrictions |= kAppliedDuplex;
    pDevMode->dmDuplex = 2;
    pMain->Duplex.wFlags |= (1u << 0) | (1u << 3);
    pMain->dwFlags &= ~kFlagPoster;
    if (PrivateBlockHeader* pPoster = FindPrivateBlockById(pDevMode, kBlockIdPoster)) {
      PutBlockValue(pPoster, kPosterTiles, 0x00010001u);
      PutBlockValue(pPoster, kPosterTileProduct, 1);
    }
  }
}

// ---- Carbon copies and print management --------------------------------------------------

void CPrinterData::ApplyRestrictCarbonCopyPolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pMain || !pSetup || pSetup->bPdlId == 11 || !(pMain->Vqpm.dwPolicyFlags & kPolicyCarbonCopy)) return;
  if (pMain->bCarbonCopy) {
    pMain->bCarbonCopy = 0;
    pMain->Vqpm.dwPolicyRestrictions |= kAppliedCarbonCopy;
  }
  if (pMain->bBatchCopy) {
    pMain->bBatchCopy = 0;
    pMain->Vqpm.dwPolicyRestrictions |= kAppliedSecondCarbonCopy;
  }
}

void CPrinterData::ApplyPrintMgmtPolicy(DEVMODEW* pDevMode) {
  PDMAIN* pMain = MainOf(FindMainPrivateData(pDevMode));
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pMain || !pSetup || !pSetup->bVqpm || !(pMain->dwJobRetention & kJobStorageOn)) return;
  pMain->dwJobRetention &= ~kJobStorageOn;
  pMain->Vqpm.dwPolicyRestrictions |= kAppliedJobStorage;
}
