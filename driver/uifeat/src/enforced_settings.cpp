/*
 * Rewrites the job's settings in place when the matching bit of the printer setup's admin flags is
 * set. Both rules read setup, pdMain and model data afresh on each call, keep no state between
 * calls, and return false before writing anything if their bit is clear. Forced monochrome also
 * needs pdMain; the ID-tracking rule treats it as optional and still handles the watermark and the
 * DEVMODE without it. They share the colour class lookup and the colour correction reset.
 */
#include "src/enforced_settings.h"

#include <cstddef>

#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devmode.h"

namespace enforced {

namespace {

constexpr DWORD kSetupForceMonochrome = 1u << 7;  // setup +16
constexpr DWORD kSetupIdTracking = 1u << 18;      // setup +16
constexpr WORD kColorModeMask = 0x7;
constexpr WORD kColorModeMonochrome = 2;

// Model header words.
constexpr DWORD kHeaderQuality[] = {32, 34, 36, 38};  // dmPrintQuality -4, -3, -2, -1
constexpr DWORD kHeaderIdTrackingQuality = 44;

// Quality records (section 19).
constexpr DWORD kQualityPdlClass = 12;
constexpr DWORD kQualityKind = 14;
constexpr DWORD kQualityOffers = 38;  // u16 per quality mode 0 to 3; 2 offered
constexpr WORD kOffered = 2;

constexpr DWORD kBlockOnFlag = 20;  // watermark and security-package blocks

// The size is checked before the cast, so a block shorter than kPdMainSize gives null just like a
// missing one. Callers must test the result.
PDMAIN* MainOf(CApiPrinterData* pPrinterData) {
  PrivateBlockHeader* pBlock = pPrinterData->GetMainPrivateData();
  return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
}

// The colour class of the model (header +194 bits 26-29); -1 without header.
INT ColorClass(const ModelDataRecord* pHeader) {
  if (!pHeader) return -1;
  return static_cast<INT>(ModelHeader(pHeader).SecurityColorClass());
}

bool IsClassFourToSix(INT c) { return c == 4 || c == 5 || c == 6; }

// The colour settings of both rules: the correction mode, the monitor
// simulation and the colour table of the colour classes that have one.
void ClearColorCorrection(PDMAIN& main, INT nColorClass) {
  // Sets bit 0 and clears bits 1 to 3, leaving the higher bits alone: 0x18 becomes 0x11.
  main.Color.dwColorCorrection = (main.Color.dwColorCorrection | 0x1u) & ~0xEu;
  main.Color.dwMonitorSimulation &= ~0x1u;
  if (IsClassFourToSix(nColorClass) && (main.wColorTableId == 21 || main.wColorTableId == 100))
    main.wColorTableId = 0;
}

// The quality record of the setup's PDL class (13 counts as 0), else the
// first record; null when the section is empty.
const ModelDataRecord* QualityRecord(CApiPrinterData* pPrinterData, BYTE bPdlClass) {
  const WORD wClass = bPdlClass == 13 ? 0 : bPdlClass;
  const INT n = pPrinterData->GetMDRecordCount(MD_SECTION_PDL_QUALITY);
  // The 0xFFFF bound keeps the WORD cast from wrapping round to record 0 again in a longer
  // section.
  for (INT i = 0; i < n && i <= 0xFFFF; ++i) {
    const ModelDataRecord* pRecord = pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, static_cast<WORD>(i));
    if (pRecord && ReadMDField<WORD>(pRecord, kQualityPdlClass) == wClass) return pRecord;
  }
  // The fallback record may belong to another PDL class, so a non-null result does not prove a
  // match.
  return n > 0 ? pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, 0) : nullptr;
}

bool Offers(const ModelDataRecord* pQuality, LONG lMode) {
  // The range test comes first because the mode is used as an offset: mode 3 reads the word at 38
  // + 6 = 44, and a mode outside 0 to 3 would read an unrelated field. The record itself must not
  // be null.
  return lMode >= 0 && lMode <= 3 &&
         ReadMDField<WORD>(pQuality, kQualityOffers + 2 * static_cast<DWORD>(lMode)) == kOffered;
}

// Quality mode of a model whose quality record sets it: the current one when
// offered, else the first offered; the model's default kind (-1) when none is.
LONG OfferedQualityMode(const ModelDataRecord* pQuality, LONG lCurrent) {
  // With offer words 0, 2, 0, 2, a current mode of 3 stays 3, while 0 or 2 becomes 1, the lowest
  // mode offered.
  if (!pQuality) return -1;
  if (Offers(pQuality, lCurrent)) return lCurrent;
  for (LONG l = 0; l <= 3; ++l)
    if (Offers(pQuality, l)) return l;
  return -1;
}

}  // namespace

bool ApplyForcedMonochrome(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  PDMAIN* pMain = MainOf(pPrinterData);
  if (!pSetup || !pMain || !(pSetup->sAdminFlags.dwFlags & kSetupForceMonochrome)) return false;
  PDMAIN& main = *pMain;
  // Since the mode is set to monochrome below, a second call stops here and returns false.
  if ((main.Color.wColorMode & kColorModeMask) == kColorModeMonochrome || main.bColorLockReleased != 0) return false;

  main.Color.wColorMode = static_cast<WORD>((main.Color.wColorMode & ~kColorModeMask) | kColorModeMonochrome);
  const ModelDataRecord* pHeader = pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0);
  const INT c = ColorClass(pHeader);
  WORD wFlags = main.Color.wFlags;
  if (c == 2 || c == 4 || c == 6) {
    // Flags 0xB8 become 0xC0 here: bits 3 to 5 go, bit 6 is set and bit 7 survives. The last
    // branch does the reverse with bits 3 to 5 and 7, giving 0x78.
    wFlags = static_cast<WORD>((wFlags & ~0x38u) | 0x40u);
  } else if (c == 5) {
    wFlags = static_cast<WORD>(wFlags & ~0x38u);
    // Class 5 can only come from an existing header, as ColorClass gives -1 without one, so no
    // null test is needed.
    if (!ModelHeader(pHeader).Has(model_header::kNoOption1711)) wFlags |= 0x10u;
    wFlags |= 0x40u;
  } else {
    wFlags = static_cast<WORD>((wFlags & ~0x80u) | 0x40u);
  }
  main.Color.wFlags = wFlags;
  // Bit 3 is the condition here; the ID-tracking rule resets the correction whatever its value.
  if (main.Color.dwColorCorrection & 0x8u) ClearColorCorrection(main, c);
  return true;
}

bool ApplyIdTrackingSettings(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  if (!pSetup || !(pSetup->sAdminFlags.dwFlags & kSetupIdTracking)) return false;
  const ModelDataRecord* pHeader = pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0);
  const BYTE bPdlClass = pSetup->bPdlId;
  const ModelDataRecord* pQuality = QualityRecord(pPrinterData, bPdlClass);

  // The fixed mode, unless the model lets a quality record of kind 1 choose.
  const ModelHeader header(pHeader);
  // PDL class 11 stands in for the first header flag only; the lift flag and a record of kind 1
  // are still required. The pointer test must precede the field read.
  const bool bChosenByModel = (header.Has(model_header::kQualityRecordResolution) || bPdlClass == 11) &&
                              header.Has(model_header::kQualityRecordLift) && pQuality &&
                              ReadMDField<WORD>(pQuality, kQualityKind) == 1;
  const bool bFixed = !bChosenByModel;

  // The watermark goes, unless a security package that is off keeps it.
  PrivateBlockHeader* pWatermark = pPrinterData->FindPrivateBlock(kBlockIdWatermark, 0);
  const PrivateBlockHeader* pSecurity = pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  // Only a security block that exists and has its flag at 0 keeps the watermark; with no such
  // block, or one that is on, the watermark is switched off.
  if (zv::BlockField<DWORD>(pWatermark, kBlockOnFlag) != 0 &&
      (!pSecurity || zv::BlockField<DWORD>(pSecurity, kBlockOnFlag) != 0))
    zv::WriteAt<DWORD>(pWatermark, kBlockOnFlag, 0);

  PDMAIN* pMain = MainOf(pPrinterData);
  if (pMain) {
    PDMAIN& main = *pMain;
    // Clears bit 4 and bits 20 to 23; the other document flags stay as they were.
    main.dwFlags &= ~(0x10u | 0x00F00000u);
    main.dwResolution = 600;
    main.dwResolutionFlags &= ~0x1u;
    if (pHeader) main.wQualityIdx = ReadMDField<WORD>(pHeader, kHeaderIdTrackingQuality);
    // A 16-bit value: the two bytes above it are left alone.
    zv::WriteAt<WORD>(pMain, offsetof(PDMAIN, dwResolutionIdx), 2);
    if (bFixed) {
      main.dwQualityMode = 3;
      main.dwCustomResolution = 600;
      main.bCustomFast1200 = 0;
      main.bCustomSmoothing = 0;
      main.LeanPrint.bLevel = 0;
    } else {
      // This branch implies a non-null quality record, so -1 here means that none of the four
      // modes is offered.
      main.dwQualityMode = OfferedQualityMode(pQuality, main.dwQualityMode);
    }
    main.sMonoBrightness = 0;
    main.sMonoContrast = 0;
    main.ColorAdj.nHue = 0;
    main.ColorAdj.fHueRed = main.ColorAdj.fHueYellow = main.ColorAdj.fHueGreen = 0.0f;
    main.ColorAdj.fHueCyan = main.ColorAdj.fHueBlue = main.ColorAdj.fHueMagenta = 0.0f;
    main.ColorAdj.fLightness = main.ColorAdj.fContrast = main.ColorAdj.fSaturation = 0.0f;
    main.ColorAdj.fRed = main.ColorAdj.fGreen = main.ColorAdj.fBlue = 0.0f;
    // Bits 0 and 1 are set and bits 2 to 4 cleared, so 0x1C becomes 0x03.
    main.ColorAdj.dwMode = (main.ColorAdj.dwMode | 0x3u) & ~0x1Cu;
    main.ColorAdj.nSample = 2;
    main.ColorAdj.nCustomId = 0;
    main.MonitorSim.wTemperature = static_cast<WORD>((main.MonitorSim.wTemperature & ~0xF0u) | 0x30u);
    main.MonitorSim.dwRedX = 640;
    main.MonitorSim.dwRedY = 330;
    main.MonitorSim.dwGreenX = 300;
    main.MonitorSim.dwGreenY = 600;
    main.MonitorSim.dwBlueX = 150;
    main.MonitorSim.dwBlueY = 60;
    main.MonitorSim.dwGamma = 22;
    main.Color.wInkSimulation = static_cast<WORD>((main.Color.wInkSimulation & ~0x7u) | 0x1u);
    main.Color.wMonitorProfile = static_cast<WORD>((main.Color.wMonitorProfile & ~0xFu) | 0x1u);
    ClearColorCorrection(main, ColorClass(pHeader));
  }

  if (DEVMODEW* pDevMode = pPrinterData->GetDevModeW()) {
    pDevMode->dmICMMethod = 1;  // DMICMMETHOD_NONE
    // Without a header both DEVMODE quality fields keep their values.
    if (pHeader && !ModelHeader(pHeader).Has(model_header::kQualityCodes)) {
      pDevMode->dmPrintQuality = 600;
      pDevMode->dmYResolution = 600;
    } else if (pHeader && pMain) {
      for (size_t i = 0; i < 4; ++i) {
        // Relies on wQualityIdx having been set from this same header above. The first match wins:
        // index 0 gives -4, index 3 gives -1. With no match dmPrintQuality is left unchanged.
        if (pMain->wQualityIdx == ReadMDField<WORD>(pHeader, kHeaderQuality[i])) {
          pDevMode->dmPrintQuality = static_cast<SHORT>(static_cast<INT>(i) - 4);
          break;
        }
      }
    }
  }
  // True means the setup bit was set, even if pdMain or the DEVMODE was absent and its steps were
  // skipped.
  return true;
}

const ModelDataRecord* PdlQualityRecord(CApiPrinterData* pPrinterData, BYTE bPdlClass) {
  return pPrinterData ? QualityRecord(pPrinterData, bPdlClass) : nullptr;
}

}  // namespace enforced
