// CPrinterData: device queries over SNMP (duplex unit, hard disk, RAM disk)
// through the SNMP library in the driver folder, and the SNMP settings of the
// printer ("SNMPSetting", format in framework/snmp_setting.h).
//
// The devices are asked with the printer's own communities: "public" unless
// "SNMPSetting" names others. Communities and passwords never reach debug
// output.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/snmp_library.h"
#include "framework/snmp_objects.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include <arpa/inet.h>

namespace {

enum Detection { kDuplex, kHardDisk, kRamDisk };

constexpr char kDuplexerValue[] = "UniversalDuplexerDetected";
constexpr char kHardDiskValue[] = "UniversalHardDiskDetected";
constexpr char kRamDiskValue[] = "UniversalRAMDiskDetected";

// The fixed arguments of the detections' requests.
constexpr INT kValueKind = 4;
constexpr INT kNumber1 = 5;
constexpr INT kNumber2 = 1;

// An answer read as a decimal integer; no answer (or no digits) reads as 0.
long AnswerNumber(const char* pszAnswer) { return std::strtol(pszAnswer, nullptr, 10); }

// The library, freed on scope exit.
struct SnmpLibrary {
  HMODULE hModule = nullptr;
  PFN_GetSnmpRequest pfnGet = nullptr;
  explicit SnmpLibrary(const std::u16string& path) {
    if (path.empty()) return;
    hModule = LoadLibraryW(path.c_str());
    if (hModule)
      pfnGet = reinterpret_cast<PFN_GetSnmpRequest>(GetProcAddress(hModule, zv::snmp::kGetSnmpRequestExport));
  }
  ~SnmpLibrary() {
    if (hModule) FreeLibrary(hModule);
  }
  SnmpLibrary(const SnmpLibrary&) = delete;
  SnmpLibrary& operator=(const SnmpLibrary&) = delete;
};

// Before Windows Vista a port name "IP_<address>" is cut to the address: the
// text becomes its first token between the characters 'I', 'P' and '_'.
void KeepFirstToken(LPSTR pszAddress) {
  const char* kDelimiters = "IP_";
  const size_t start = std::strspn(pszAddress, kDelimiters);
  const size_t length = std::strcspn(pszAddress + start, kDelimiters);
  std::memmove(pszAddress, pszAddress + start, length);
  pszAddress[length] = '\0';
}

}  // namespace

std::u16string CPrinterData::ExtractXmlElementText(LPCWSTR pszText, LPCWSTR pszOpenTag, LPCWSTR pszCloseTag) {
  if (!pszText || !pszOpenTag || !pszCloseTag) return {};
  return zv::snmp::ExtractXmlElementText(pszText, pszOpenTag, pszCloseTag);
}

std::u16string CPrinterData::ReadSnmpSettingText() {
  DWORD cb = 0;
  GetPrinterRegData(zv::snmp::kSettingValue, nullptr, &cb);
  if (cb < sizeof(char16_t)) return {};
  std::u16string text(cb / sizeof(char16_t) + 1, u'\0');
  DWORD cbRead = cb;
  if (!GetPrinterRegData(zv::snmp::kSettingValue, text.data(), &cbRead)) {
    zv::snmp::WipeText(&text);
    return {};
  }
  text.resize(zv::StrLenN(text.c_str(), text.size()));
  return text;
}

void CPrinterData::ReadSnmpCommunities() {
  std::u16string value = ReadSnmpSettingText();
  zv::snmp::Communities communities;
  zv::snmp::ReadCommunities(value, &communities);
  zv::snmp::WipeText(&value);
  zv::snmp::WipeText(&m_snmpReadCommunityW);
  zv::snmp::WipeText(&m_snmpWriteCommunityW);
  WipeSecret(m_snmpReadCommunity.data(), m_snmpReadCommunity.size());
  WipeSecret(m_snmpWriteCommunity.data(), m_snmpWriteCommunity.size());
  m_snmpReadCommunity = ToObjectCodePage(communities.read);
  m_snmpWriteCommunity = ToObjectCodePage(communities.write);
  // The wide copies are those of the 8-bit texts.
  m_snmpReadCommunityW = FromObjectCodePage(m_snmpReadCommunity);
  m_snmpWriteCommunityW = FromObjectCodePage(m_snmpWriteCommunity);
  zv::snmp::WipeText(&communities.read);
  zv::snmp::WipeText(&communities.write);
}

void CPrinterData::ReadSnmpV3Settings() {
  std::u16string value = ReadSnmpSettingText();
  if (!value.empty()) zv::snmp::ReadV3Settings(value, &m_snmpV3);
  zv::snmp::WipeText(&value);
}

std::u16string CPrinterData::SnmpLibraryPath() {
  std::u16string folder;
  if (IsClusterPrinter()) {
    folder = zv::U16(GetW2k3ClusterDriverPathFromPrinterData());
    if (folder.empty()) return {};
    if (folder.back() != u'\\') folder += u'\\';
    folder += u"x64\\3\\";
  } else {
    folder = zv::U16(GetDriverDirectory());
    if (folder.empty()) return {};
    if (folder.back() != u'\\') folder += u'\\';
  }
  return folder + zv::snmp::kLibraryFile;
}

bool CPrinterData::RunSnmpDetection(LPSTR pszAddress, LPCSTR pszValueName, int nDetection) {
  if (pszAddress && !IsWinVistaOrLater()) KeepFirstToken(pszAddress);
  SnmpLibrary library(SnmpLibraryPath());
  WriteDwordValue(pszValueName, 0);
  if (!library.pfnGet || !pszAddress) {
    DebugPrint("CPrinterData::SnmpDetectDevice - the SNMP library cannot be used, nothing asked\n");
    return true;
  }
  ReadSnmpCommunities();
  auto ask = [&](LPCSTR pszOid) {
    char answer[zv::snmp::kAnswerSize] = {};
    library.pfnGet(pszAddress, pszOid, answer, zv::snmp::kAnswerSize, kValueKind, kNumber1, kNumber2,
                   m_snmpReadCommunity.c_str(), m_snmpWriteCommunity.c_str());
    answer[zv::snmp::kAnswerSize - 1] = '\0';
    return AnswerNumber(answer);
  };
  bool bDetected = false;
  if (nDetection == kDuplex) {
    const long path2 = ask(zv::snmp::kMediaPath2Type);
    const long path3 = ask(zv::snmp::kMediaPath3Type);
    bDetected = path2 == zv::snmp::kLongEdgeDuplex && path3 == zv::snmp::kShortEdgeDuplex;
  } else {
    const long kind = ask(zv::snmp::kStorageKind);
    const long medium = ask(zv::snmp::kStorageMedium);
    const long state = ask(zv::snmp::kStorageState);
    if (nDetection == kHardDisk)
      bDetected = (kind == 7 || kind == 5) && medium == 4 && (state == 0 || state == 1);
    else
      bDetected = kind == 7 && medium == 3 && state == 0;
  }
  if (bDetected) WriteDwordValue(pszValueName, 1);
  return true;
}

bool CPrinterData::SnmpDetectDevice(LPSTR pszAddress) {
  ZV_TRACE_SCOPE("CPrinterData::SnmpDetectDevice()");
  return RunSnmpDetection(pszAddress, kDuplexerValue, kDuplex);
}

bool CPrinterData::SnmpDetectDevice2(LPSTR pszAddress) {
  ZV_TRACE_SCOPE("CPrinterData::SnmpDetectDevice2()");
  return RunSnmpDetection(pszAddress, kHardDiskValue, kHardDisk);
}

bool CPrinterData::SnmpDetectDevice3(LPSTR pszAddress) {
  ZV_TRACE_SCOPE("CPrinterData::SnmpDetectDevice3()");
  return RunSnmpDetection(pszAddress, kRamDiskValue, kRamDisk);
}

bool CPrinterData::IsIPv4Address(LPCSTR pszText) {
  if (!pszText) return false;
  const unsigned long address = inet_addr(pszText);
  return address != INADDR_NONE && address != 0;
}
