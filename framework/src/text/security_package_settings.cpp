#include "framework/security_package_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/job_token.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/reg_read.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "platform/devmode.h"
#include "platform/identity.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "framework/model_header.h"

namespace {

constexpr WORD kNameId = 8018;
constexpr WORD kIDTrackingNameId = 8218;
constexpr WORD kColourNameId = 1870;
constexpr ULONG kIfTableFirstBuffer = 864;
constexpr ULONG kAdaptersFirstBuffer = 704;
constexpr ULONG kAdaptersAddressBuffer = 11264;
constexpr ULONG kLargestTable = 1u << 24;
constexpr size_t kCopyStringChars = 400;
constexpr double kPi = 3.14159265358979323846;

enum class Kind { kNone, kWideText, kAnsiText, kByte, kDword };
struct Field {
  Kind kind;
  size_t offset;
  size_t size;  // characters for texts, bytes otherwise
};

// The fields of SecurityWmarkDefinition by property number (26, the kind,
// lives outside the definition).
Field FieldOf(INT nProperty) {
  using D = SecurityWmarkDefinition;
  switch (nProperty) {
    case kSPKGName: return {Kind::kWideText, offsetof(D, wszName), kSPKGTextChars};
    case kSPKGLine1:
    case kSPKGLine2:
    case kSPKGLine3:
      return {Kind::kWideText, offsetof(D, wszLine) + (nProperty - kSPKGLine1) * kSPKGTextChars * 2, kSPKGTextChars};
    case kSPKGLine1Source:
    case kSPKGLine2Source:
    case kSPKGLine3Source:
      return {Kind::kDword, offsetof(D, nLineSource) + (nProperty - kSPKGLine1Source) * 4, 4};
    case kSPKGFaceName: return {Kind::kAnsiText, offsetof(D, szFontName), kSPKGFaceNameBytes};
    case kSPKGColour: return {Kind::kDword, offsetof(D, crColor), 4};
    case kSPKGColourNameId: return {Kind::kDword, offsetof(D, dwColorNameId), 4};
    case kSPKGColourName: return {Kind::kWideText, offsetof(D, wszColorName), kSPKGColourNameChars};
    case kSPKGFontSize: return {Kind::kDword, offsetof(D, nFontSize), 4};
    case kSPKGFontStyle: return {Kind::kDword, offsetof(D, dwFontStyle), 4};
    case kSPKGAlwaysOne: return {Kind::kDword, offsetof(D, bOutline), 4};
    case kSPKGAngle: return {Kind::kDword, offsetof(D, nAngle), 4};
    case kSPKGFooter: return {Kind::kByte, offsetof(D, bFooter), 1};
    case kSPKGFooterPosition: return {Kind::kDword, offsetof(D, nFooterAlign), 4};
    case kSPKGPattern: return {Kind::kDword, offsetof(D, nPattern), 4};
    case kSPKGShading: return {Kind::kDword, offsetof(D, nShading), 4};
    case kSPKGContrast: return {Kind::kDword, offsetof(D, nContrast), 4};
    case kSPKGOverprint: return {Kind::kByte, offsetof(D, bOverprint), 1};
    case kSPKGOverprintDefault: return {Kind::kByte, offsetof(D, bOverprintUser), 1};
    case kSPKGContent: return {Kind::kDword, offsetof(D, nType), 4};
    case kSPKGImagePath: return {Kind::kWideText, offsetof(D, wszImagePath), kSPKGImagePathChars};
    case kSPKGSpare: return {Kind::kDword, offsetof(D, dwReserved192), 4};
    default: return {Kind::kNone, 0, 0};
  }
}

// A text cut to its field of cch characters, terminated.
void CopyWide(WCHAR* pszField, size_t cch, LPCWSTR pszText) {
  if (cch == 0) return;
  size_t n = 0;
  if (pszText != nullptr)
    for (; n + 1 < cch && pszText[n]; ++n) pszField[n] = pszText[n];
  pszField[n] = 0;
}

void CopyAnsi(char* pszField, size_t cb, const char* pszText) {
  if (cb == 0) return;
  size_t n = 0;
  if (pszText != nullptr)
    for (; n + 1 < cb && pszText[n]; ++n) pszField[n] = pszText[n];
  pszField[n] = 0;
}

bool StartsWith(const char* text, size_t cb, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return cb >= n && std::memcmp(text, prefix, n) == 0;
}

// An adapter description of at most cb bytes that names a dial-up or WAN
// pseudo-adapter.
bool IsDialUp(const char* description, size_t cb) {
  return StartsWith(description, cb, "PPP Adapter") || StartsWith(description, cb, "WAN Miniport");
}

void MacText(const BYTE* address, LPWSTR pszBuffer) {
  char text[kSPKGMACAddressChars] = {};
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
  for (size_t i = 0; i < sizeof text; ++i) pszBuffer[i] = static_cast<unsigned char>(text[i]);
}

void WideFromAscii(LPWSTR pszBuffer, size_t cch, const char* text) {
  size_t n = 0;
  for (; n + 1 < cch && text[n]; ++n) pszBuffer[n] = static_cast<unsigned char>(text[n]);
  pszBuffer[n] = 0;
}

DWORD OsMajorVersion() { return GetVersion() & 0xFFu; }
DWORD OsMinorVersion() { return (GetVersion() >> 8) & 0xFFu; }

// The IP helper library, loaded for one look-up.
struct IpHelper {
  HMODULE h = LoadLibraryW(u"iphlpapi");
  ~IpHelper() {
    if (h) FreeLibrary(h);
  }
  template <typename Fn>
  Fn Get(const char* name) const {
    return h ? reinterpret_cast<Fn>(GetProcAddress(h, name)) : nullptr;
  }
};

// Reads a table whose call tells the size it needs: first into cbFirst
// bytes, then once more with the size asked for. The bytes and their count,
// or none.
template <typename Call>
std::unique_ptr<BYTE[]> ReadSized(ULONG cbFirst, DWORD dwRetryError, Call call, ULONG* pcb) {
  ULONG cb = cbFirst;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cb]());
  if (!buffer) return nullptr;
  ULONG cbAsked = cb;
  DWORD rc = call(buffer.get(), &cbAsked);
  if (rc == dwRetryError) {
    if (cbAsked <= cb || cbAsked > kLargestTable) return nullptr;
    cb = cbAsked;
    buffer.reset(new (std::nothrow) BYTE[cb]());
    if (!buffer) return nullptr;
    rc = call(buffer.get(), &cbAsked);
  }
  if (rc != ERROR_SUCCESS) return nullptr;
  *pcb = cb;
  return buffer;
}

}  // namespace

CSPKGSettings::CSPKGSettings() = default;

CSPKGSettings::CSPKGSettings(DWORD dwKind) { Clear(dwKind); }

CSPKGSettings::CSPKGSettings(CApiPrinterData* pPrinterData, DWORD dwKind) {
  Clear(dwKind);
  m_pPrinterData = pPrinterData;
  if (m_pPrinterData) OpenResourceHandler();
}

CSPKGSettings::CSPKGSettings(const CSPKGSettings& other) { *this = other; }

CSPKGSettings::~CSPKGSettings() { CloseResourceHandler(); }

void CSPKGSettings::Clear(DWORD dwKind) {
  m_dwKind = (dwKind == kSPKGKindWatermark || dwKind == kSPKGKindIDTracking) ? dwKind : kSPKGKindNone;
  if (m_dwKind == kSPKGKindWatermark) std::memset(m_abDefinition, 0, sizeof(SecurityWmarkDefinition));
  if (m_dwKind == kSPKGKindIDTracking) std::memset(m_abDefinition, 0, sizeof(IDTrackingDefinition));
}

CSPKGSettings& CSPKGSettings::operator=(const CSPKGSettings& other) {
  if (this == &other) return *this;
  m_dwKind = other.m_dwKind;
  if (m_dwKind == kSPKGKindWatermark)
    std::memcpy(m_abDefinition, other.m_abDefinition, sizeof(SecurityWmarkDefinition));
  else if (m_dwKind == kSPKGKindIDTracking)
    std::memcpy(m_abDefinition, other.m_abDefinition, sizeof(IDTrackingDefinition));
  // The other's handler stays the other's: this one keeps none and opens
  // its own on need.
  CloseResourceHandler();
  m_pPrinterData = other.m_pPrinterData;
  return *this;
}

bool CSPKGSettings::IsOverprintFixed() {
  if (!m_pPrinterData) return false;
  const ModelDataRecord* pHeader = m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0);
  return ModelHeader(pHeader).Has(model_header::kOverprintMandatory);
}

void CSPKGSettings::SetProperty(INT nProperty, const void* pSource) {
  if (nProperty == kSPKGKind) {
    if (pSource) std::memcpy(&m_dwKind, pSource, sizeof m_dwKind);
    return;
  }
  const Field f = FieldOf(nProperty);
  if (f.kind == Kind::kNone) return;
  BYTE* p = m_abDefinition + f.offset;
  if (nProperty == kSPKGAlwaysOne) {
    const DWORD one = 1;
    std::memcpy(p, &one, 4);
    return;
  }
  if (pSource == nullptr) return;
  switch (f.kind) {
    case Kind::kWideText: {
      WCHAR text[kSPKGImagePathChars];
      CopyWide(text, f.size, static_cast<LPCWSTR>(pSource));
      std::memset(p, 0, f.size * sizeof(WCHAR));
      std::memcpy(p, text, (zv::StrLen(text) + 1) * sizeof(WCHAR));
      break;
    }
    case Kind::kAnsiText:
      std::memset(p, 0, f.size);
      CopyAnsi(reinterpret_cast<char*>(p), f.size, static_cast<const char*>(pSource));
      break;
    default:
      std::memcpy(p, pSource, f.size);
      break;
  }
  if (nProperty == kSPKGOverprint && IsOverprintFixed()) GetWatermark()->bOverprint = 1;
}

void* CSPKGSettings::GetProperty(INT nProperty) {
  if (nProperty == kSPKGKind) return &m_dwKind;
  const Field f = FieldOf(nProperty);
  if (f.kind == Kind::kNone) return nullptr;
  SecurityWmarkDefinition* d = GetWatermark();
  if (nProperty == kSPKGAlwaysOne) d->bOutline = 1;
  if ((nProperty == kSPKGOverprint || nProperty == kSPKGOverprintDefault) && IsOverprintFixed()) d->bOverprint = 1;
  return m_abDefinition + f.offset;
}

void CSPKGSettings::SetItemText(INT nIndex, LPCWSTR pszText) {
  LPWSTR pszItem = GetItemText(nIndex);
  if (pszItem == nullptr) return;
  WCHAR text[kSPKGTextChars];
  CopyWide(text, kSPKGTextChars, pszText);
  std::memcpy(pszItem, text, sizeof text);
}

LPWSTR CSPKGSettings::GetItemText(INT nIndex) {
  if (nIndex < 0 || nIndex >= static_cast<INT>(kSPKGItemCount)) return nullptr;
  IDTrackingDefinition* d = GetIDTracking();
  return nIndex == 0 ? d->wszName : d->wszItem[nIndex - 1];
}

void CSPKGSettings::SetPrinterData(CApiPrinterData* pPrinterData) {
  CloseResourceHandler();
  m_pPrinterData = pPrinterData;
}

void CSPKGSettings::CloseResourceHandler() {
  delete m_pHandler;
  m_pHandler = nullptr;
}

CResourceHandler* OpenSecurityModuleStrings(CApiPrinterData* pPrinterData, BYTE bOverride, WORD wOverride,
                                            bool bAnsi, const char* pszWho) {
  if (!pPrinterData) return nullptr;
  CModuleMgr* pModules = pPrinterData->GetModuleMgr();
  if (!pModules) return nullptr;
  const LPCWSTR pszFolder = pPrinterData->GetDriverDirectory();
  const LPCWSTR pszFile = pModules->GetModNameW(kSecurityPkgModulePattern);
  const size_t cchFolder = pszFolder ? zv::StrLenN(pszFolder, kResourceHandlerNameChars) : 0;
  const size_t cchFile = pszFile ? zv::StrLenN(pszFile, kResourceHandlerNameChars) : 0;
  if (cchFolder + cchFile >= kResourceHandlerNameChars) {
    DebugPrint("%s: the security module's path does not fit\n", pszWho ? pszWho : "");
    return nullptr;
  }
  WCHAR szPath[kResourceHandlerNameChars] = {};
  if (cchFolder) std::memcpy(szPath, pszFolder, cchFolder * sizeof(WCHAR));
  if (cchFile) std::memcpy(szPath + cchFolder, pszFile, cchFile * sizeof(WCHAR));
  return new (std::nothrow) CResourceHandler(szPath, bOverride, wOverride, bAnsi ? 1 : 0);
}

bool CSPKGSettings::OpenResourceHandler() {
  if (m_pHandler) return true;
  if (!m_pPrinterData) return false;
  BYTE bOverride = 0;
  WORD wLanguage = 0;
  if (const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup()) {
    bOverride = pSetup->bUserSetChange;
    wLanguage = LOWORD(pSetup->dwUserLangID);
  }
  m_pHandler = OpenSecurityModuleStrings(m_pPrinterData, bOverride, wLanguage, m_pPrinterData->GetPlatform() == 3,
                                         "CSPKGSettings");
  return m_pHandler != nullptr;
}

bool CSPKGSettings::GetResString(UINT nId, LPWSTR pszBuffer, LPSTR pszAnsi) {
  if (pszBuffer == nullptr) return false;
  if (!m_pHandler && !OpenResourceHandler()) {
    pszBuffer[0] = 0;
    if (pszAnsi) pszAnsi[0] = 0;
    return false;
  }
  m_pHandler->GetString(static_cast<WORD>(nId), pszBuffer, kSPKGResStringChars, nullptr, 0);
  if (pszAnsi) CopyString(pszAnsi, pszBuffer);
  return true;
}

bool CSPKGSettings::SetWatermarkDefaults(CApiPrinterData* pPrinterData) {
  if (pPrinterData == nullptr) return false;
  if (pPrinterData != m_pPrinterData) SetPrinterData(pPrinterData);
  std::memset(m_abDefinition, 0, sizeof(SecurityWmarkDefinition));
  SecurityWmarkDefinition* d = GetWatermark();
  WCHAR szText[kSPKGResStringChars] = {};

  GetResString(kNameId, szText, nullptr);
  CopyWide(d->wszName, kSPKGTextChars, szText);
  d->nType = 1;
  CopyWide(d->wszLine[0], kSPKGTextChars, d->wszName);
  d->nLineSource[0] = kSPKGSourceText;

  WORD wLanguage = pPrinterData->GetLanguageId();
  if (const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup())
    if (pSetup->bUserSetChange) wLanguage = LOWORD(pSetup->dwUserLangID);
  const char* pszFace = "ARIAL";
  WORD wFaceId = 0;
  switch (LOBYTE(wLanguage)) {
    case 17: pszFace = "MS PGothic"; wFaceId = 1885; break;
    case 18: pszFace = "Gulim"; wFaceId = 1888; break;
    case 30: pszFace = "Microsoft Sans Serif"; break;
    case 192: pszFace = "SimSun"; wFaceId = 1886; break;
    case 193: pszFace = "MingLiU"; wFaceId = 1887; break;
    default: break;
  }
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  if (wFaceId != 0 && OsMajorVersion() < 5) {
    GetResString(wFaceId, szText, szAnsi);
    pszFace = szAnsi;
  }
  CopyAnsi(d->szFontName, kSPKGFaceNameBytes, pszFace);

  d->crColor = 0;
  GetResString(kColourNameId, szText, nullptr);
  CopyWide(d->wszColorName, kSPKGColourNameChars, szText);
  d->dwColorNameId = kColourNameId;
  d->nFontSize = 72;
  d->dwFontStyle = 0;

  // The paper's diagonal.
  INT nAngle = 0;
  const DEVMODEW* pDevMode = pPrinterData->GetDevModeW();
  const ModelDataRecord* pPaper = pPrinterData->GetSourceMediaSize();
  if (pDevMode && pPaper) {
    const double width = ReadMDField<WORD>(pPaper, 24), height = ReadMDField<WORD>(pPaper, 26);
    const bool bPortrait = pDevMode->dmOrientation == 1;
    const double num = bPortrait ? height : width, den = bPortrait ? width : height;
    if (den != 0) nAngle = static_cast<INT>(std::lround(std::atan(num / den) * 180.0 / kPi));
  }
  d->nAngle = nAngle;

  d->bImageInDriverFolder = 0;
  d->bZero187 = 0;
  d->bFooter = 0;
  d->nFooterAlign = 0;
  d->bOutline = 1;
  d->nPattern = 14;
  d->nShading = 1;

  const WORD wContrast = ReadMDField<WORD>(pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0), 268);
  d->nContrast = (wContrast >= 1 && wContrast <= 9) ? wContrast - 1u : 4u;
  d->bOverprint = 0;
  d->bOverprintUser = IsOverprintFixed() ? 1 : 0;
  return true;
}

void CSPKGSettings::SetIDTrackingDefaults() {
  std::memset(m_abDefinition, 0, sizeof(IDTrackingDefinition));
  IDTrackingDefinition* d = GetIDTracking();
  WCHAR szText[kSPKGResStringChars] = {};
  GetResString(kIDTrackingNameId, szText, nullptr);
  CopyWide(d->wszName, kSPKGTextChars, szText);
  const DWORD sources[4] = {kSPKGSourceDateTime, kSPKGSourceUserName, kSPKGSourceComputerName,
                            kSPKGSourceMACAddress};
  std::memcpy(d->nItemKind, sources, sizeof sources);
  d->crColor = 0;
  szText[0] = 0;
  GetResString(kColourNameId, szText, nullptr);
  CopyWide(d->wszColorName, kSPKGColourNameChars, szText);
  d->dwColorNameId = kColourNameId;
  d->wDotSize = 0;
  d->wMode = 3;
  d->bBuiltIn = 0;
}

void CSPKGSettings::CopyString(LPWSTR pszBuffer, LPCSTR pszText) {
  if (pszBuffer == nullptr) return;
  pszBuffer[0] = 0;
  if (pszText == nullptr) return;
  const size_t cb = ::strnlen(pszText, kCopyStringChars);
  const UINT uCodePage = GetACP();
  static constexpr UINT kConverted[] = {254, 874, 932, 936, 949, 950, 1250, 1251, 1253, 1255, 1256};
  if (std::find(std::begin(kConverted), std::end(kConverted), uCodePage) != std::end(kConverted)) {
    const int n = MultiByteToWideChar(uCodePage, 0, pszText, static_cast<int>(cb), pszBuffer,
                                      static_cast<int>(kCopyStringChars));
    if (n <= 0 && cb > 0) {
      pszBuffer[0] = 0;
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      return;
    }
    pszBuffer[n > 0 ? n : 0] = 0;
    return;
  }
  for (size_t i = 0; i < cb; ++i) pszBuffer[i] = static_cast<unsigned char>(pszText[i]);
  pszBuffer[cb] = 0;
}

void CSPKGSettings::CopyString(LPSTR pszBuffer, LPCWSTR pszText) {
  if (pszBuffer == nullptr) return;
  pszBuffer[0] = 0;
  if (pszText == nullptr || pszText[0] == 0) return;
  const int n = WideCharToMultiByte(CP_ACP, 0, pszText, -1, pszBuffer, static_cast<int>(kSPKGResStringAnsiBytes),
                                    nullptr, nullptr);
  if (n <= 0) {
    pszBuffer[0] = 0;
    DebugPrint("CSPKGSettings::CopyString(): Error - Could not convert the string!\n");
  }
}

namespace {

// The name from the system, else the registry value; the text always ends
// in the wide buffer.
template <typename WideCall, typename AnsiCall>
INT ReadName(LPWSTR pszBuffer, DWORD cchBuffer, BYTE bAnsi, WideCall wide, AnsiCall ansi, const char* pszWideKey,
             const char* pszWideValue, const char* pszAnsiKey, const char* pszAnsiValue) {
  if (pszBuffer == nullptr || cchBuffer == 0) return 0;
  pszBuffer[0] = 0;
  WCHAR szWide[kSPKGResStringChars] = {};
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  const DWORD cbAnsi = std::min<DWORD>(cchBuffer, sizeof szAnsi - 1);
  if (!bAnsi) {
    DWORD cch = cchBuffer;
    if (wide(pszBuffer, &cch)) return 1;
    pszBuffer[0] = 0;
    DWORD cb = cbAnsi;
    if (!RegReadValueA(HKEY_LOCAL_MACHINE, pszWideKey, pszWideValue, reinterpret_cast<BYTE*>(szAnsi), &cb))
      return 0;
    szAnsi[std::min<DWORD>(cb, sizeof szAnsi - 1)] = 0;
    CSPKGSettings::CopyString(szWide, szAnsi);
    CopyWide(pszBuffer, cchBuffer, szWide);
    return 1;
  }
  DWORD cb = cbAnsi;
  INT nResult = 1;
  if (!ansi(szAnsi, &cb)) {
    std::memset(szAnsi, 0, sizeof szAnsi);
    cb = cbAnsi;
    if (RegReadValueA(HKEY_LOCAL_MACHINE, pszAnsiKey, pszAnsiValue, reinterpret_cast<BYTE*>(szAnsi), &cb)) {
      szAnsi[std::min<DWORD>(cb, sizeof szAnsi - 1)] = 0;
    } else {
      szAnsi[0] = 0;
      nResult = 0;
    }
  }
  CSPKGSettings::CopyString(szWide, szAnsi);
  CopyWide(pszBuffer, cchBuffer, szWide);
  return nResult;
}

}  // namespace

INT CSPKGSettings::GetComputerName(LPWSTR pszBuffer, DWORD cchBuffer, BYTE bAnsi) {
  return ReadName(
      pszBuffer, cchBuffer, bAnsi, [](LPWSTR p, DWORD* n) { return GetComputerNameW(p, n) != FALSE; },
      [](LPSTR p, DWORD* n) { return GetComputerNameA(p, n) != FALSE; },
      "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName", "ComputerName",
      "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName");
}

INT CSPKGSettings::GetUserName(LPWSTR pszBuffer, DWORD cchBuffer, BYTE bAnsi) {
  return ReadName(
      pszBuffer, cchBuffer, bAnsi, [](LPWSTR p, DWORD* n) { return GetUserNameW(p, n) != FALSE; },
      [](LPSTR p, DWORD* n) { return GetUserNameA(p, n) != FALSE; },
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "DefaultUserName",
      "SYSTEM\\CurrentControlSet\\Control", "Current User");
}

bool CSPKGSettings::GetMACAddress(LPWSTR pszBuffer) {
  if (pszBuffer == nullptr) return false;
  pszBuffer[0] = 0;
  if (OsMajorVersion() > 5) return GetMACAddressMethod2(pszBuffer) || GetMACAddressMethod1(pszBuffer);
  return GetMACAddressMethod1(pszBuffer) || GetMACAddressMethod2(pszBuffer);
}

bool CSPKGSettings::GetMACAddressMethod1(LPWSTR pszBuffer) {
  if (pszBuffer == nullptr) return false;
  IpHelper lib;
  auto pfn = lib.Get<PFN_GetIfTable>("GetIfTable");
  if (!pfn) return false;
  ULONG cb = 0;
  std::unique_ptr<BYTE[]> table = ReadSized(
      kIfTableFirstBuffer, ERROR_INSUFFICIENT_BUFFER,
      [&](BYTE* p, ULONG* pcb) { return pfn(reinterpret_cast<MIB_IFTABLE*>(p), pcb, FALSE); }, &cb);
  if (!table || cb < offsetof(MIB_IFTABLE, table)) return false;
  DWORD dwRows = 0;
  std::memcpy(&dwRows, table.get(), sizeof dwRows);
  const size_t cRows = std::min<size_t>(dwRows, (cb - offsetof(MIB_IFTABLE, table)) / sizeof(MIB_IFROW));
  for (size_t i = 0; i < cRows; ++i) {
    MIB_IFROW row;
    std::memcpy(&row, table.get() + offsetof(MIB_IFTABLE, table) + i * sizeof(MIB_IFROW), sizeof row);
    const size_t cbDescr = std::min<size_t>(row.dwDescrLen, sizeof row.bDescr);
    const char* descr = reinterpret_cast<const char*>(row.bDescr);
    if (row.dwPhysAddrLen != 6 || row.dwType != kIfTypeEthernet || IsDialUp(descr, cbDescr)) continue;
    MacText(row.bPhysAddr, pszBuffer);
    char szDescr[kMaxInterfaceDescrLength + 1] = {};
    std::memcpy(szDescr, descr, cbDescr);
    DebugPrint("CSPKGSettings::GetMACAddressMethod1(): SUCCESS - %s\n", szDescr);
    return true;
  }
  return false;
}

bool CSPKGSettings::GetMACAddressMethod2(LPWSTR pszBuffer) {
  if (pszBuffer == nullptr) return false;
  IpHelper lib;
  auto pfn = lib.Get<PFN_GetAdaptersInfo>("GetAdaptersInfo");
  if (!pfn) return false;
  ULONG cb = 0;
  std::unique_ptr<BYTE[]> list = ReadSized(
      kAdaptersFirstBuffer, ERROR_BUFFER_OVERFLOW,
      [&](BYTE* p, ULONG* pcb) { return pfn(reinterpret_cast<IP_ADAPTER_INFO*>(p), pcb); }, &cb);
  if (!list || cb < sizeof(IP_ADAPTER_INFO)) return false;
  for (const auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(list.get()); a; a = a->Next) {
    const size_t cbDescr = ::strnlen(a->Description, sizeof a->Description);
    if (a->AddressLength != 6 || a->Type != kIfTypeEthernet || IsDialUp(a->Description, cbDescr)) continue;
    MacText(a->Address, pszBuffer);
    char szDescr[sizeof a->Description + 1] = {};
    std::memcpy(szDescr, a->Description, cbDescr);
    DebugPrint("CSPKGSettings::GetMACAddressMethod2(): SUCCESS - %s\n", szDescr);
    return true;
  }
  return false;
}

bool CSPKGSettings::GetIPAddress(LPWSTR pszBuffer) {
  if (pszBuffer == nullptr) return false;
  WideFromAscii(pszBuffer, kSPKGIPAddressChars, "0.0.0.0");
  {
    IpHelper lib;
    BYTE ab[4] = {};
    if (jobtoken::FirstUsableIpv4(lib.Get<PFN_GetIpAddrTable>("GetIpAddrTable"), ab)) {
      char text[16] = {};
      std::snprintf(text, sizeof text, "%d.%d.%d.%d", ab[0], ab[1], ab[2], ab[3]);
      WideFromAscii(pszBuffer, kSPKGIPAddressChars, text);
      return true;
    }
    if (auto pfn = lib.Get<PFN_GetAdaptersInfo>("GetAdaptersInfo")) {
      std::unique_ptr<BYTE[]> list(new (std::nothrow) BYTE[kAdaptersAddressBuffer]());
      ULONG cb = kAdaptersAddressBuffer;
      if (list && pfn(reinterpret_cast<IP_ADAPTER_INFO*>(list.get()), &cb) == ERROR_SUCCESS) {
        for (const auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(list.get()); a; a = a->Next) {
          if (a->Type != kIfTypeEthernet) continue;
          char text[sizeof a->IpAddressList.IpAddress + 1] = {};
          std::memcpy(text, a->IpAddressList.IpAddress, sizeof a->IpAddressList.IpAddress);
          WideFromAscii(pszBuffer, kSPKGIPAddressChars, text);
        }
        return true;
      }
    }
  }
  if ((OsMajorVersion() == 5 && OsMinorVersion() == 0) || !m_pPrinterData) return false;

  // The IPv6 address from the address library of the driver folder.
  const LPCWSTR pszFolder = m_pPrinterData->GetDriverDirectory();
  const size_t cchFolder = pszFolder ? zv::StrLenN(pszFolder, MAX_PATH) : 0;
  const size_t cchFile = sizeof kSecurityPkgAddressLibrary - 1;
  if (cchFolder + cchFile >= MAX_PATH) {
    DebugPrint("CSPKGSettings::GetIPAddress(): the address library's path does not fit\n");
    return false;
  }
  char szPath[MAX_PATH] = {};
  for (size_t i = 0; i < cchFolder; ++i) szPath[i] = static_cast<char>(pszFolder[i]);
  std::memcpy(szPath + cchFolder, kSecurityPkgAddressLibrary, cchFile + 1);
  HMODULE hLib = LoadLibraryA(szPath);
  if (!hLib) return false;
  using PFN_GetIPv6AddrStr = BOOL (*)(WCHAR*);
  auto pfn = reinterpret_cast<PFN_GetIPv6AddrStr>(GetProcAddress(hLib, "GetIPv6AddrStr"));
  const bool bFound = pfn && pfn(pszBuffer);
  FreeLibrary(hLib);
  return bFound;
}

INT CSPKGSettings::GetDateFormat(LPWSTR pszBuffer, LPSTR pszAnsi, BYTE bAnsi, INT nSize) {
  if (bAnsi) return pszAnsi ? GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pszAnsi, nSize) : 0;
  return pszBuffer ? GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pszBuffer, nSize) : 0;
}

INT CSPKGSettings::GetTimeFormat(LPWSTR pszBuffer, LPSTR pszAnsi, BYTE bAnsi, INT nSize) {
  if (bAnsi) return pszAnsi ? GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, pszAnsi, nSize) : 0;
  return pszBuffer ? GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, pszBuffer, nSize) : 0;
}

void CSPKGSettings::GetDateTimeString(LPWSTR pszBuffer, LPSTR pszAnsi, BYTE bAnsi, INT nSize) {
  if (nSize <= 0) return;
  constexpr INT kFormatChars = 400;
  if (bAnsi) {
    if (!pszAnsi) return;
    char szDate[kFormatChars] = {}, szTime[kFormatChars] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, szDate, kFormatChars);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, szTime, kFormatChars);
    std::snprintf(pszAnsi, static_cast<size_t>(nSize), "%s %s", szDate, szTime);
    return;
  }
  if (!pszBuffer) return;
  WCHAR szDate[kFormatChars] = {}, szTime[kFormatChars] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, szDate, kFormatChars);
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, szTime, kFormatChars);
  std::u16string text = std::u16string(szDate) + u" " + szTime;
  CopyWide(pszBuffer, static_cast<size_t>(nSize), text.c_str());
}
