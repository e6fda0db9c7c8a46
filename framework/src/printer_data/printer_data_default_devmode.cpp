// CPrinterData: the default DEVMODE, the wide and single-byte forms of the
// current DEVMODE and the TrueType-option rule.
//
// The default is built in a zeroed 10392-byte DEVMODE: the public part from
// the model header, the setup record, a few printer-data values and the
// system's languages; then the control-set collections of the active modules
// write their default blocks into the empty private area while the private
// data is verified. A failure after the allocation never leaves a partly
// built DEVMODE behind.
//
// The TrueType option is decided once per DEVMODE; the decision is marked in
// bit 31 of the pdMain flags, and for pdMain layouts older than 327 in the
// DEVMODE's last byte as well.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/locale.h"
#include "platform/strings.h"
#include "printer_data_devmode_internal.h"

using namespace zv::devmode;

namespace {

constexpr WORD kDriverVersion = 0x103;
constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                 DM_COLOR | DM_DUPLEX | DM_TTOPTION | DM_BITSPERPEL | DM_ICMMETHOD | DM_ICMINTENT;
static_assert(kDefaultFields == 0x1845F03);

constexpr SHORT kResolutionHigh = -4;  // DMRES_HIGH
constexpr SHORT kSourceAuto = 7;       // DMBIN_AUTO
constexpr SHORT kColorColor = 2;       // DMCOLOR_COLOR
constexpr SHORT kDuplexSimplex = 1;    // DMDUP_SIMPLEX
constexpr SHORT kDuplexVertical = 2;   // DMDUP_VERTICAL
constexpr DWORD kIcmMethodNone = 1;    // DMICMMETHOD_NONE
constexpr DWORD kIcmColorimetric = 3;  // DMICM_COLORIMETRIC
constexpr DWORD kMediaTypeDefault = 284;
constexpr DWORD kMediaTypePlain = 290;

// Model-header words.
constexpr DWORD kHeaderMediaTypeIndex = 24;
constexpr DWORD kHeaderResolutionIndex = 30;
constexpr DWORD kHeaderDuplexDefault = 318;

// Resolution (section 7) and media-type (section 4) record fields.
constexpr DWORD kResolutionX = 14;
constexpr DWORD kResolutionY = 16;
constexpr DWORD kResolutionDepth = 28;
constexpr DWORD kMediaTypeId = 14;

constexpr char kDuplexDefaultValue[] = "ZvDuplexDefault";

// Public-field runs that the two forms share: from dmDriverVersion to the
// form name, and from dmLogPixels to the end of the public part.
constexpr size_t kRun1W = offsetof(DEVMODEW, dmDriverVersion);
constexpr size_t kRun1A = offsetof(DEVMODEA, dmDriverVersion);
constexpr size_t kRun1Size = offsetof(DEVMODEW, dmFormName) - kRun1W;
constexpr size_t kRun2W = offsetof(DEVMODEW, dmLogPixels);
constexpr size_t kRun2A = offsetof(DEVMODEA, dmLogPixels);
constexpr size_t kRun2Size = sizeof(DEVMODEW) - kRun2W;
static_assert(kRun1Size == 36 && kRun1Size == offsetof(DEVMODEA, dmFormName) - kRun1A);
static_assert(kRun2Size == 54 && kRun2Size == sizeof(DEVMODEA) - kRun2A);

bool HasPdl(BYTE bPdl, std::initializer_list<BYTE> pdls) {
  return std::find(pdls.begin(), pdls.end(), bPdl) != pdls.end();
}

// A name field of 32 characters, terminated even when the field is full.
std::u16string NameField(const WCHAR (&field)[CCHDEVICENAME]) {
  size_t n = 0;
  while (n < CCHDEVICENAME && field[n]) ++n;
  return std::u16string(field, n);
}

std::string NameField(const BYTE (&field)[CCHDEVICENAME]) {
  size_t n = 0;
  while (n < CCHDEVICENAME && field[n]) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace

// ---- Allocation ------------------------------------------------------------------------

DEVMODEW* CPrinterData::AllocateDevModeW(DWORD cbSize) {
  try {
    FreeDevModeW();
    BYTE* p = AllocDevModeBytes(cbSize);
    if (!p) return nullptr;
    ReplaceDevModeW(p, cbSize);
    return m_pDevmode;
  } catch (...) {
    DebugPrint(" *** AllocateDevModeW() Caught any exception! \n");
    return nullptr;
  }
}

DEVMODEA* CPrinterData::AllocateDevModeA(DWORD cbSize) {
  try {
    FreeDevModeA();
    m_pDevmodeA = reinterpret_cast<DEVMODEA*>(AllocDevModeBytes(cbSize));
    return m_pDevmodeA;
  } catch (...) {
    DebugPrint(" *** AllocateDevModeA() Caught any exception! \n");
    return nullptr;
  }
}

// ---- The default DEVMODE -----------------------------------------------------------------

DEVMODEW* CPrinterData::CreateDefaultDevMode() {
  ZV_TRACE_SCOPE("CPrinterData::CreateDefaultDevMode()");
  try {
    if (m_pDevmode && GetDevModeSizeW() == kDevModeWSize && m_cbDevmode >= kDevModeWSize) return m_pDevmode;
    DEVMODEW* pDevMode = BuildDefaultDevMode();
    if (!pDevMode) FreeDevModeW();
    return pDevMode;
  } catch (...) {
    DebugPrint(" *** CreateDefaultDevMode() Caught any exception! \n");
    FreeDevModeW();
    return nullptr;
  }
}

DWORD CPrinterData::GetDefaultDevModeSize() {
  ZV_TRACE_SCOPE("CPrinterData::GetDefaultDevModeSize()");
  return CreateDefaultDevMode() ? GetDevModeSizeW() : 0;
}

DEVMODEW* CPrinterData::BuildDefaultDevMode() {
  if (!AllocateDevModeW(kDevModeWSize)) return nullptr;
  if (!EnsureModelData()) return nullptr;
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pHeader) return nullptr;
  ModelFacts model(pHeader);

  DEVMODEW* pDm = m_pDevmode;
  pDm->dmSpecVersion = DM_SPECVERSION;
  pDm->dmDriverVersion = kDriverVersion;
  pDm->dmSize = kDevModeWPublicSize;
  pDm->dmDriverExtra = kPrivateAreaSize;
  {
    LPCWSTR pszName = GetFullPrinterName();
    if (!pszName || !pszName[0]) pszName = GetPrinterName();
    std::u16string_view name = pszName ? std::u16string_view(pszName) : std::u16string_view();
    name = name.substr(0, CCHDEVICENAME - 1);
    std::copy(name.begin(), name.end(), pDm->dmDeviceName);
  }

  const ModelDataRecord* pResolution =
      GetMDRecord(MD_SECTION_RESOLUTION, ReadMDField<WORD>(pHeader, kHeaderResolutionIndex));
  if (!pResolution) {
    DebugPrint("CPrinterData::CreateDefaultDevMode(): Error - Invalid current resolution!\n");
    return nullptr;
  }

  const bool bNoResolution = model.Has(model_header::kQualityCodes);
  DWORD dwFields = kDefaultFields;
  if (!bNoResolution) dwFields |= DM_YRESOLUTION;
  pDm->dmPrintQuality = bNoResolution ? kResolutionHigh : ReadMDField<SHORT>(pResolution, kResolutionX);
  pDm->dmYResolution = bNoResolution ? 0 : ReadMDField<SHORT>(pResolution, kResolutionY);
  if (model.Has(model_header::kMediaTypeSelection)) dwFields |= DM_MEDIATYPE;

  const std::string application = ToObjectCodePage(m_szProcessPath);
  DebugPrint("Application - %s\n", application.c_str());
  const bool bExcel = zv::Find(m_szProcessPath, u"excel.exe") != std::u16string_view::npos;
  if (m_pPrinterSetup && m_pPrinterSetup->bPdlId == 3 && bExcel) dwFields |= DM_SCALE;
  dwFields |= DM_COLLATE;
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  const BYTE bPdl = pSetup ? pSetup->bPdlId : 0;
  if (pSetup && bPdl == 11) dwFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  pDm->dmFields = dwFields;

  pDm->dmCollate = 1;
  pDm->dmOrientation = DMORIENT_PORTRAIT;
  pDm->dmPaperSize = IsLetterLanguage(GetSystemDefaultLangID()) ? DMPAPER_LETTER : DMPAPER_A4;
  pDm->dmPaperLength = 0;
  pDm->dmPaperWidth = 0;
  pDm->dmScale = 100;
  pDm->dmCopies = 1;
  pDm->dmDefaultSource = kSourceAuto;
  pDm->dmColor = kColorColor;
  pDm->dmDuplex = DefaultDuplex(pHeader);

  // TrueType option.
  if (model.DeviceCode() == 16) {
    pDm->dmTTOption = kTrueTypeBitmap;
  } else {
    const BYTE bLangByte = LOBYTE(GetLanguageId());
    const bool bFarEast = bLangByte == 17 || bLangByte == 18 || bLangByte == 192 || bLangByte == 193;
    pDm->dmTTOption = bFarEast ? kTrueTypeBitmap : kTrueTypeDownload;
    if (model.PassesFontThreshold() && pSetup && bPdl == 3 && !(pSetup->dwRasterFlags & 1u))
      pDm->dmTTOption = kTrueTypeSubDevice;
  }

  // Display fields stay 0.
  if (model.DeviceCode() != 0) {
    const ModelDataRecord* pMediaType =
        GetMDRecord(MD_SECTION_MEDIA_TYPE, ReadMDField<WORD>(pHeader, kHeaderMediaTypeIndex));
    pDm->dmMediaType = ReadMDField<WORD>(pMediaType, kMediaTypeId);
  } else if (model.Has(model_header::kUnspecifiedMediaType) && pSetup && HasPdl(bPdl, {0, 1, 2, 3, 4, 7, 11, 13})) {
    pDm->dmMediaType = kMediaTypePlain;
  } else {
    pDm->dmMediaType = kMediaTypeDefault;
  }
  pDm->dmBitsPerPel = ReadMDField<BYTE>(pResolution, kResolutionDepth) == 2 ? 4 : 1;
  pDm->dmICMMethod = kIcmMethodNone;
  pDm->dmICMIntent = kIcmColorimetric;

  // Models of group 3 with fixed custom dimensions.
  const ModelFacts refreshed(GetModelHeader());
  if (refreshed.Has(model_header::kOemModel) && refreshed.ModelCode() == 3) {
    const bool bLetter = IsLetterLanguage(GetLanguageId());
    pDm->dmPaperLength = bLetter ? 2794 : 2970;
    pDm->dmPaperWidth = bLetter ? 2159 : 2100;
  }

  // The collections of the active modules write their default blocks into
  // the empty private area.
  if (!VerifyPrivateDevModeData())
    DebugPrint("CPrinterData::CreateDefaultDevMode() - the private data could not be verified\n");
  return m_pDevmode;
}

SHORT CPrinterData::DefaultDuplex(const ModelDataRecord* pHeader) {
  if (GetSelectionState() && IsUniversalDriverInstalled()) {
    DWORD dwValue = 0;
    DWORD cb = sizeof(dwValue);
    if (GetPrinterRegData(kDuplexDefaultValue, &dwValue, &cb) && cb == sizeof(dwValue) && dwValue != 0)
      return kDuplexVertical;
    return kDuplexSimplex;
  }
  if (ReadMDField<WORD>(pHeader, kHeaderDuplexDefault) == 2) {
    if (HasServerName()) return kDuplexSimplex;
    const DWORD dwOne = 1;
    SetPrinterRegData(kDuplexDefaultValue, REG_DWORD, &dwOne, sizeof(dwOne));
    return kDuplexVertical;
  }
  return kDuplexSimplex;
}

// ---- The two forms ---------------------------------------------------------------------

DEVMODEW* CPrinterData::DevModeAToW() {
  const DEVMODEA* pA = m_pDevmodeA;
  if (!pA) return nullptr;
  const WORD wExtra = pA->dmDriverExtra;
  const WORD wPublicA = pA->dmSize;
  // Take the single-byte DEVMODE apart before the wide one replaces the old.
  DEVMODEA publicA{};
  std::memcpy(&publicA, pA, std::min<size_t>(wPublicA, sizeof(publicA)));
  const BYTE* pPrivateA = reinterpret_cast<const BYTE*>(pA) + wPublicA;

  if (!AllocateDevModeW(kDevModeWPublicSize + DWORD{wExtra})) return nullptr;
  DEVMODEW* pW = m_pDevmode;
  auto* pBytesW = reinterpret_cast<BYTE*>(pW);
  const auto* pBytesA = reinterpret_cast<const BYTE*>(&publicA);
  std::memcpy(pBytesW + kRun1W, pBytesA + kRun1A, kRun1Size);
  std::memcpy(pBytesW + kRun2W, pBytesA + kRun2A, kRun2Size);
  const std::string deviceName = NameField(publicA.dmDeviceName);
  const std::string formName = NameField(publicA.dmFormName);
  CopyStringWA(pW->dmDeviceName, CCHDEVICENAME, deviceName.c_str(), false);
  CopyStringWA(pW->dmFormName, CCHFORMNAME, formName.c_str(), false);
  pW->dmSpecVersion = DM_SPECVERSION;
  pW->dmSize = kDevModeWPublicSize;
  std::memcpy(pBytesW + kDevModeWPublicSize, pPrivateA, wExtra);
  pW->dmDriverExtra = wExtra;

  ApplyTrueTypeOptionRule(pW);
  return pW;
}

DEVMODEA* CPrinterData::DevModeWToA() {
  const DEVMODEW* pW = m_pDevmode;
  if (!pW) return nullptr;
  const DWORD cbPrivate = PrivateAreaSizeOf(pW);
  if (!AllocateDevModeA(kDevModeAPublicSize + cbPrivate)) return nullptr;
  DEVMODEA* pA = m_pDevmodeA;

  DEVMODEW publicW{};
  std::memcpy(&publicW, pW, std::min<size_t>({pW->dmSize, sizeof(publicW), m_cbDevmode}));
  auto* pBytesA = reinterpret_cast<BYTE*>(pA);
  const auto* pBytesW = reinterpret_cast<const BYTE*>(&publicW);
  std::memcpy(pBytesA + kRun1A, pBytesW + kRun1W, kRun1Size);
  std::memcpy(pBytesA + kRun2A, pBytesW + kRun2W, kRun2Size);
  const std::u16string deviceName = NameField(publicW.dmDeviceName);
  const std::u16string formName = NameField(publicW.dmFormName);
  CopyStringAW(reinterpret_cast<LPSTR>(pA->dmDeviceName), CCHDEVICENAME, deviceName.c_str(), false);
  CopyStringAW(reinterpret_cast<LPSTR>(pA->dmFormName), CCHFORMNAME, formName.c_str(), false);
  pA->dmSpecVersion = DM_SPECVERSION;
  pA->dmSize = kDevModeAPublicSize;
  std::memcpy(pBytesA + kDevModeAPublicSize, reinterpret_cast<const BYTE*>(pW) + pW->dmSize, cbPrivate);
  pA->dmDriverExtra = static_cast<WORD>(cbPrivate);

  ApplyTrueTypeOptionRuleA(pA);
  return pA;
}

DEVMODEA* CPrinterData::ConvertDevModeWToA() { return DevModeWToA(); }

// ---- The TrueType-option rule ------------------------------------------------------------
// Applied once per DEVMODE whose private area has room for the older layouts
// (2048 bytes or more): the mark is bit 31 of the pdMain flags and, for
// pdMain versions below 327, the DEVMODE's last byte, which alone tells
// whether the rule ran.

bool CPrinterData::ApplyTrueTypeOptionRule(DEVMODEW* pDevMode) {
  if (!pDevMode || pDevMode->dmDriverExtra < 2048) return false;
  PrivateBlockHeader* pMain = FindMainPrivateData(pDevMode);
  if (!pMain) return false;
  const ModelFacts model(GetModelHeader());
  if (!model.bHeader) return false;

  const bool bOldLayout = pMain->wVersion < kPdMainVersionTrueTypeFlag;
  BYTE* pLastByte = reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize + pDevMode->dmDriverExtra - 1;
  if (IsCurrentDevMode(pDevMode) && DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra > m_cbDevmode)
    pLastByte = nullptr;
  const DWORD dwFlags = FieldOr<DWORD>(pMain, kMainFlags);
  const bool bApplied = bOldLayout ? (pLastByte && *pLastByte != 0) : (dwFlags & kMainFlagTrueTypeRuleApplied) != 0;
  auto markApplied = [&] {
    if (bOldLayout && pLastByte) *pLastByte = 1;
  };

  if (model.DeviceCode() != 16 && model.PassesFontThreshold()) {
    const PRINTER_SETUP* pSetup = GetPrinterSetup();
    if (!pSetup || pSetup->bPdlId != 3 || (pSetup->dwRasterFlags & 1u)) {
      UpdateDword(pMain, kMainFlags, 0, kMainFlagTrueTypeRuleApplied);
      return true;
    }
    if (!bApplied) {
      pDevMode->dmTTOption = kTrueTypeSubDevice;
      UpdateDword(pMain, kMainFlags, kMainFlagTrueTypeRuleApplied, kMainFlagDeviceFontsOff);
      markApplied();
    }
    return true;
  }
  if (model.DeviceCode() == 16 && !bApplied) {
    pDevMode->dmTTOption = kTrueTypeBitmap;
    UpdateDword(pMain, kMainFlags, kMainFlagTrueTypeRuleApplied, 0);
    markApplied();
  }
  return true;
}

// ---- The TrueType-option rule of the single-byte form ----------------------------------
// It works on the single-byte dmTTOption and the pdMain mark alone: no size
// condition and no last-byte mark.

bool CPrinterData::ApplyTrueTypeOptionRuleA(DEVMODEA* pDevMode) {
  if (!pDevMode) return false;
  PrivateBlockHeader* pMain = FindMainPrivateBlockA(pDevMode);
  if (!pMain) return false;
  const ModelFacts model(GetModelHeader());
  if (!model.bHeader) return false;
  const bool bApplied = (FieldOr<DWORD>(pMain, kMainFlags) & kMainFlagTrueTypeRuleApplied) != 0;

  if (model.DeviceCode() != 16 && model.PassesFontThreshold()) {
    const PRINTER_SETUP* pSetup = GetPrinterSetup();
    if (!pSetup || pSetup->bPdlId != 3 || (pSetup->dwRasterFlags & 1u)) {
      UpdateDword(pMain, kMainFlags, 0, kMainFlagTrueTypeRuleApplied);
    } else if (!bApplied) {
      pDevMode->dmTTOption = kTrueTypeSubDevice;
      UpdateDword(pMain, kMainFlags, kMainFlagTrueTypeRuleApplied, kMainFlagDeviceFontsOff);
    }
    return true;
  }
  if (model.DeviceCode() == 16 && !bApplied) {
    pDevMode->dmTTOption = kTrueTypeBitmap;
    UpdateDword(pMain, kMainFlags, kMainFlagTrueTypeRuleApplied, 0);
  }
  return true;
}
