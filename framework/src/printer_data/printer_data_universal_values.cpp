// CPrinterData: the universal driver's printer-data values, the universal
// flags of the object, and the printer and system tests that go with them.
//
// Every "Universal..." number is a REG_DWORD of exactly 4 bytes (missing:
// 0); every text a REG_SZ in UTF-16 with its terminator, of at most 260
// characters.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

constexpr char kInstalledValue[] = "UniversalDriverInstalled";
constexpr char kLastPrinterNameValue[] = "UniversalLastKnownPrinterName";
constexpr char kLastPrinterPortValue[] = "UniversalLastKnownPrinterPort";
constexpr char kCalledByAppValue[] = "UniversalCalledOnceByApp";
constexpr char kCalledByPrintPropValue[] = "UniversalCalledOnceByPrintProp";
constexpr char kDeviceConfigOnceValue[] = "UniversalDeviceConfigOnce";
constexpr char kOptionsPromptValue[] = "ZvUpdOptionsPrompt";
constexpr char kColorModeValue[] = "UniversalDriverColorMode";
constexpr char kOwnDeviceValue[] = "UniversalMorvadeDevice";
constexpr char kDuplexerValue[] = "UniversalDuplexerDetected";
constexpr char kHardDiskValue[] = "UniversalHardDiskDetected";
constexpr char kRamDiskValue[] = "UniversalRAMDiskDetected";
constexpr char kDriverOffValue[] = "UniversalDriverOFF";
constexpr char kModelNameValue[] = "UniversalModelName";

// The longest text value, in characters (without its terminator).
constexpr size_t kMaxTextChars = MAX_PATH - 1;

constexpr std::u16string_view kLocalPortNames[] = {u"LPT1:", u"LPT2:", u"LPT3:", u"COM1:",
                                                   u"COM2:", u"COM3:", u"COM4:", u"FILE:"};

// Copies the narrow form of a text into a buffer of MAX_PATH bytes, leaving
// out trailing characters until it fits.
template <typename Narrow>
void CopyCut(std::u16string_view text, LPSTR pszBuffer, Narrow narrow) {
  std::string out = narrow(text);
  while (out.size() >= MAX_PATH && !text.empty()) {
    text.remove_suffix(1);
    out = narrow(text);
  }
  if (out.size() >= MAX_PATH) out.clear();
  std::memcpy(pszBuffer, out.c_str(), out.size() + 1);
}

bool Contains(std::u16string_view hay, std::u16string_view needle) {
  return zv::Find(hay, needle) != std::u16string_view::npos;
}

}  // namespace

// ---- Value access ----------------------------------------------------------------------

bool CPrinterData::ReadDwordValue(LPCSTR pszValueName, DWORD* pdwValue) {
  DWORD dwValue = 0;
  DWORD cb = sizeof(dwValue);
  *pdwValue = 0;
  if (!GetPrinterRegData(pszValueName, &dwValue, &cb) || cb != sizeof(dwValue)) return false;
  *pdwValue = dwValue;
  return true;
}

bool CPrinterData::WriteDwordValue(LPCSTR pszValueName, DWORD dwValue) {
  return SetPrinterRegData(pszValueName, REG_DWORD, &dwValue, sizeof(dwValue));
}

bool CPrinterData::ReadTextValue(LPCSTR pszValueName, std::u16string* pText) {
  pText->clear();
  DWORD cb = 0;
  GetPrinterRegData(pszValueName, nullptr, &cb);
  if (cb == 0) return false;
  // Values written by others may be longer: the text is cut.
  std::u16string text(cb / sizeof(WCHAR) + 1, u'\0');
  DWORD cbRead = cb;
  if (!GetPrinterRegData(pszValueName, text.data(), &cbRead)) return false;
  text.resize(zv::StrLenN(text.c_str(), std::min<size_t>(text.size() - 1, kMaxTextChars)));
  *pText = std::move(text);
  return true;
}

bool CPrinterData::WriteTextValue(LPCSTR pszValueName, std::u16string_view text) {
  std::u16string value(text.substr(0, kMaxTextChars));
  return SetPrinterRegData(pszValueName, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

// ---- Installed and switched off ------------------------------------------------------------

bool CPrinterData::IsUniversalDriverInstalled() {
  if (m_nUniversalInstalled < 0) {
    DWORD dwValue = 0;
    ReadDwordValue(kInstalledValue, &dwValue);
    m_nUniversalInstalled = dwValue != 0 ? 1 : 0;
  }
  return m_nUniversalInstalled == 1;
}

bool CPrinterData::SetUniversalDriverInstalled(bool bInstalled) {
  m_nUniversalInstalled = bInstalled ? 1 : 0;
  return WriteDwordValue(kInstalledValue, 1);
}

bool CPrinterData::IsUniversalDriverOff() {
  if (m_nUniversalOff < 0) {
    DWORD dwValue = 0;
    ReadDwordValue(kDriverOffValue, &dwValue);
    m_nUniversalOff = dwValue != 0 ? 1 : 0;
  }
  return m_nUniversalOff == 1;
}

// ---- Numbers -------------------------------------------------------------------------------

#define ZV_UNIVERSAL_FLAG(Getter, Setter, Value) \
  bool CPrinterData::Getter() {                  \
    DWORD dwValue = 0;                           \
    ReadDwordValue(Value, &dwValue);             \
    return dwValue != 0;                         \
  }                                              \
  bool CPrinterData::Setter(DWORD dwValue) { return WriteDwordValue(Value, dwValue); }

ZV_UNIVERSAL_FLAG(GetUniversalColorMode, SetUniversalColorMode, kColorModeValue)
ZV_UNIVERSAL_FLAG(GetUniversalOwnDevice, SetUniversalOwnDevice, kOwnDeviceValue)
ZV_UNIVERSAL_FLAG(GetDuplexerDetected, SetDuplexerDetected, kDuplexerValue)
ZV_UNIVERSAL_FLAG(GetHardDiskDetected, SetHardDiskDetected, kHardDiskValue)
ZV_UNIVERSAL_FLAG(GetRamDiskDetected, SetRamDiskDetected, kRamDiskValue)
#undef ZV_UNIVERSAL_FLAG

bool CPrinterData::GetCalledOnceByApp() {
  DWORD dwValue = 0;
  ReadDwordValue(kCalledByAppValue, &dwValue);
  return dwValue != 0;
}

bool CPrinterData::SetCalledOnceByApp(DWORD dwValue) {
  if (WriteDwordValue(kCalledByAppValue, dwValue)) return true;
  DebugPrint(" *** LOG Error writing UniversalCalledOnceByApp to registry\n");
  return false;
}

bool CPrinterData::GetCalledOnceByPrintProp() {
  DWORD dwValue = 0;
  ReadDwordValue(kCalledByPrintPropValue, &dwValue);
  return dwValue != 0;
}

bool CPrinterData::SetCalledOnceByPrintProp(DWORD dwValue) {
  if (WriteDwordValue(kCalledByPrintPropValue, dwValue)) return true;
  DebugPrint(" *** LOG Error writing UniversalCalledOnceByPrintProp to registry\n");
  return false;
}

bool CPrinterData::GetDeviceConfigOnce() {
  DWORD dwValue = 0;
  ReadDwordValue(kDeviceConfigOnceValue, &dwValue);
  return dwValue != 0;
}

bool CPrinterData::SetDeviceConfigOnce(DWORD dwValue) {
  if (WriteDwordValue(kDeviceConfigOnceValue, dwValue)) return true;
  DebugPrint(" *** LOG Error writing UniversalDeviceConfigOnce to registry\n");
  return false;
}

bool CPrinterData::ShouldPromptOptions() {
  DWORD dwValue = 0;
  ReadDwordValue(kOptionsPromptValue, &dwValue);
  return dwValue == 0;
}

// ---- Texts ----------------------------------------------------------------------------------

bool CPrinterData::SetLastKnownPrinterName(LPCSTR pszName) {
  if (WriteTextValue(kLastPrinterNameValue, FromObjectCodePage(pszName ? pszName : ""))) return true;
  DebugPrint(" *** LOG Error writing UniversalDriverLastKnownPrinterName to registry\n");
  return false;
}

bool CPrinterData::SetLastKnownPrinterPort(LPCSTR pszPort) {
  if (WriteTextValue(kLastPrinterPortValue, FromObjectCodePage(pszPort ? pszPort : ""))) return true;
  DebugPrint(" *** LOG Error writing UniversalLastKnownPrinterPort to registry\n");
  return false;
}

// Texts go into the caller's buffer of MAX_PATH bytes, cut to whole
// characters that fit.
#define ZV_UNIVERSAL_TEXT(Getter, Value)                                                     \
  LPSTR CPrinterData::Getter(LPSTR pszBuffer) {                                              \
    if (!pszBuffer) return pszBuffer;                                                        \
    std::u16string text;                                                                     \
    ReadTextValue(Value, &text);                                                             \
    CopyCut(text, pszBuffer, [this](std::u16string_view t) { return ToObjectCodePage(t); }); \
    return pszBuffer;                                                                        \
  }

ZV_UNIVERSAL_TEXT(GetLastKnownPrinterName, kLastPrinterNameValue)
ZV_UNIVERSAL_TEXT(GetLastKnownPrinterPort, kLastPrinterPortValue)
ZV_UNIVERSAL_TEXT(GetUniversalModelName, kModelNameValue)
#undef ZV_UNIVERSAL_TEXT

// ---- Flags of the object ------------------------------------------------------------------

CApiPrinterData* CPrinterData::SetUniversalDriverFlag(BYTE bFlag) {
  m_bSelectionState = bFlag;
  return this;
}

BYTE CPrinterData::GetUniversalDriverFlag() { return m_bSelectionState; }

BYTE CPrinterData::GetUniversalFlagA() { return m_bUniversalFlagA; }

CApiPrinterData* CPrinterData::SetUniversalFlagA(BYTE bFlag) {
  m_bUniversalFlagA = bFlag;
  return this;
}

CApiPrinterData* CPrinterData::SetUniversalFlagB(BYTE bFlag) {
  m_bUniversalFlagB = bFlag;
  return this;
}

BYTE CPrinterData::GetUniversalFlagB() { return m_bUniversalFlagB; }

LPCWSTR CPrinterData::GetSelectedUniversalModel() { return m_szSelectedUniversalModel; }

// ---- Printer and system tests ----------------------------------------------------------------

bool CPrinterData::IsPrinterLocal() {
  const auto* pInfo5 = reinterpret_cast<const PRINTER_INFO_5W*>(GetPrinterInfoW(5));
  if (!pInfo5 || !pInfo5->pPortName) return false;
  const std::u16string port(std::u16string_view(pInfo5->pPortName).substr(0, MAX_PATH - 1));
  for (std::u16string_view local : kLocalPortNames)
    if (port == local) return true;

  DWORD cbNeeded = 0, cReturned = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &cbNeeded, &cReturned);
  if (cbNeeded == 0) return false;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbNeeded]());
  if (!buffer || !EnumPortsW(nullptr, 2, buffer.get(), cbNeeded, &cbNeeded, &cReturned) || cReturned == 0) return false;
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(buffer.get());
  for (DWORD i = 0; i < cReturned; ++i) {
    if (!pPorts[i].pPortName || port != pPorts[i].pPortName || !pPorts[i].pDescription) continue;
    const std::u16string_view description(pPorts[i].pDescription);
    if (Contains(description, u"USB") || description == u"Local Port") return true;
    if (Contains(description, u"TCP/IP") || Contains(description, u"Lorvet") || Contains(description, u"Port Set Up"))
      return false;
  }
  return false;
}

bool CPrinterData::IsPrinterRemote() { return !IsPrinterLocal(); }

bool CPrinterData::IsWinNT() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(&v) || v.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  return v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion >= 2);
}

void CPrinterData::ApplyPrintPolicies(DEVMODEW* pDevMode) {
  ApplyForceMonoPolicy(pDevMode);
  ApplyForceNupPolicy(pDevMode);
  SetPrintSizePolicy(pDevMode);
  ApplyForceLeanPrintPolicy(pDevMode);
  // The paper-size range check and the forced-duplex policy.
  ApplyDuplexPolicy(pDevMode);
  ApplyRestrictCarbonCopyPolicy(pDevMode);
  ApplyPrintMgmtPolicy(pDevMode);
}
