// The default pdMain block: what every new DEVMODE of the driver starts with.
#include <cstring>

#include "framework/modeldata/xml_model_header.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/locale.h"
#include "uifeat/main_control_sets.h"

namespace {

// PDL classes of the setup record (+193).
constexpr WORD kPdlXps = 11;

constexpr GEOID kNationChina = 45;
constexpr LANGID kLanguageEnglishUs = 1033;

// Halftone flags.
constexpr DWORD kHalftoneUseDefault = 1u << 0;
constexpr DWORD kHalftoneSameSpotShape = 1u << 2;
constexpr DWORD kHalftoneFrequencyPerInch = 1u << 3;

// Graphics flags: image optimisation in bits 6-9.
constexpr WORD kGraphicsImageOptimizationOn = 1u << 6;

// Positions of the model's resolution kinds (model header +30).
constexpr WORD kResolutionKind1200 = 0;
constexpr WORD kResolutionKind300 = 3;

// A field of the model header, or nothing when the record is too short.
template <typename T>
bool ReadHeader(const ModelDataRecord* pHeader, DWORD offset, T* pValue) {
  if (!pHeader || offset + sizeof(T) > pHeader->dwLength) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pHeader) + offset, sizeof(T));
  return true;
}

bool HeaderBit(const ModelDataRecord* pHeader, DWORD wordOffset, int bit) {
  DWORD word = 0;
  return ReadHeader(pHeader, wordOffset, &word) && (word >> bit) & 1u;
}

// Screen frequencies (x 10) in lines per inch for the model's default
// resolution; per centimetre when the UI language does not use inches.
WORD DefaultScreenFrequency(const ModelDataRecord* pHeader, bool bPerInch) {
  WORD wKind = 0xFFFF;
  ReadHeader(pHeader, offsetof(MDModelHeaderRecord, wDefResolutionPos), &wKind);
  double perInch = 600;
  if (wKind == kResolutionKind1200)
    perInch = 857;
  else if (wKind == kResolutionKind300)
    perInch = 530;
  return static_cast<WORD>(bPerInch ? perInch : perInch / 2.54 + 0.5);
}

void SetFixedDefaults(PDMAIN& pd) {
  pd.header = PrivateBlockHeader{kPrivateBlockSignature, kPdMainId, kPdMainSubId, kPdMainVersion, 0, kPdMainSize};

  // Layout and scaling: one page per sheet at 100 %, print size = paper size.
  pd.wCopies = 1;
  pd.Nup.wPagesPerSheet = 1;
  pd.Scale.wScalePercent = 100;
  pd.wFitScale = 100;
  pd.fEffectiveScale = 1.0f;
  pd.Paper.wDestPaperSizeIdx = pd.Paper.wPaperSizeIdx;
  pd.dwPrintSize = (100u << 7) | (100u << 19) | (1u << 31);
  pd.wPaperCode = 999;  // the locale's default paper

  // Quality: 600 dpi; the quality mode follows the model's default kind.
  pd.dwResolution = 600;
  pd.dwCustomResolution = 600;
  pd.dwResolutionIdx = 2;
  pd.dwQualityMode = -1;

  // Colour: printer colour table, ink standard 1, monitor profile sRGB.
  pd.Color.dwColorCorrection = 0x1;
  pd.Color.wInkSimulation = 1;
  pd.Color.wMonitorProfile = 1;
  pd.ColorAdj.dwMode = 0x3;
  pd.ColorAdj.nSample = 2;
  pd.MonitorSim.wTemperature = 3u << 4;  // 6500 K
  pd.MonitorSim.dwRedX = 640;
  pd.MonitorSim.dwRedY = 330;
  pd.MonitorSim.dwGreenX = 300;
  pd.MonitorSim.dwGreenY = 600;
  pd.MonitorSim.dwBlueX = 150;
  pd.MonitorSim.dwBlueY = 60;
  pd.MonitorSim.dwGamma = 22;

  // Imaging.
  pd.wPdlOptions = 0x1;  // CIE option
  pd.bImageCompression = 1;
  pd.dwHalftoneFlags = kHalftoneUseDefault | kHalftoneSameSpotShape;
  for (PDMAIN_HALFTONE_SCREEN& screen : pd.HalftoneScreens) {
    screen.wFrequency = 600;
    screen.wAngle = 450;
  }

  // Status monitor and print notifications: decided by the printer's values.
  pd.wStatusMonitor = kPdMainModeUndecided;
  pd.wPrintNotify = kPdMainModeUndecided;
}

}  // namespace

void BuildDefaultPdMain(CApiPrinterData* pPrinterData, PDMAIN* pOut) {
  if (!pOut) return;
  std::memset(pOut, 0, sizeof(*pOut));
  PDMAIN& pd = *pOut;
  SetFixedDefaults(pd);
  if (!pPrinterData) return;

  const ModelDataRecord* pHeader = pPrinterData->GetModelHeader();
  const bool bPerInch = pPrinterData->GetLanguageId() == kLanguageEnglishUs;

  WORD wQuality600 = 0;
  if (ReadHeader(pHeader, offsetof(MDModelHeaderRecord, wKindRes) + 2 * sizeof(WORD), &wQuality600))
    pd.wQualityIdx = wQuality600;
  if (HeaderBit(pHeader, MDH_WORD_198, 3)) pd.Graphics.wFlags |= kGraphicsImageOptimizationOn;

  if (bPerInch) pd.dwHalftoneFlags |= kHalftoneFrequencyPerInch;
  const WORD wFrequency = DefaultScreenFrequency(pHeader, bPerInch);
  for (PDMAIN_HALFTONE_SCREEN& screen : pd.HalftoneScreens) screen.wFrequency = wFrequency;

  if (GetUserGeoID(GEOCLASS_NATION) == kNationChina) {
    WORD wThinLine = 0;
    if (ReadHeader(pHeader, offsetof(MDModelHeaderRecord, wLineThinningDefault), &wThinLine))
      pd.wThinLine = wThinLine & 0xFu;
    pd.bBarcodeWidthAdjust = HeaderBit(pHeader, MDH_WORD_214, 30) ? 1 : 0;
  }

  if (const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup()) {
    pd.wPdlId = pSetup->bPdlId;
    if (pSetup->bPdlId == kPdlXps) pd.wPdlOptions &= static_cast<WORD>(~0x1u);
  }
}
