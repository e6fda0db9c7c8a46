// Device model and colour detection over SNMP for the universal driver, and
// the driver's list of supported models.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/snmp_library.h"
#include "framework/snmp_objects.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

// A failed query gives all zeros, so both tests below answer false and DeviceHost takes the branch
// for older systems.
OSVERSIONINFOW Version() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  if (!GetVersionExW(&vi)) std::memset(&vi, 0, sizeof(vi));
  return vi;
}

}  // namespace

bool CJSACT::IsWinVistaOrLater() { return Version().dwMajorVersion > 5; }

bool CJSACT::IsWindows2000() {
  const OSVERSIONINFOW vi = Version();
  return vi.dwMajorVersion == 5 && vi.dwMinorVersion == 0;
}

// The device's host from the printer's port name: before Windows Vista the
// first token when split at 'I', 'P' and '_' (the "IP_" prefix).
std::string CJSACT::DeviceHost(bool bOwnModelTest) {
  // The caller must have checked m_pPrinterData, as this method uses it directly. Without port
  // information the name is empty, and so is the result.
  auto* p5 = reinterpret_cast<PRINTER_INFO_5W*>(m_pPrinterData->GetPrinterInfoW(5));
  CHAR szPort[16384] = {};
  if (p5 && p5->pPortName) CopyString(szPort, p5->pPortName);
  const std::string port = szPort;
  if (IsWinVistaOrLater()) return port;
  const size_t from = port.find_first_not_of("IP_");
  std::string token;
  // For "IP_host7_1" the token starts at index 3 and ends at the next underscore, giving "host7".
  // With no further separator, the count stays larger than the rest of the string, and substr
  // stops at its end.
  if (from != std::string::npos) token = port.substr(from, port.find_first_of("IP_", from) - from);
  // The model test trusts the token only if it is an IPv4 address and otherwise keeps the whole
  // port name. The colour test takes any token that is not empty.
  if (bOwnModelTest) return !token.empty() && m_pPrinterData->IsIPv4Address(token.c_str()) ? token : port;
  return token.empty() ? port : token;
}

namespace {

// Holds the SNMP library for one scope. The function pointers are valid only while this object
// lives, and they stay null when the library or an export is missing, so Ask checks them before
// each call.
struct Library {
  explicit Library(CApiPrinterData* pData) {
    std::u16string path = pData->GetDriverDirectory() ? pData->GetDriverDirectory() : u"";
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += zv::snmp::kLibraryFile;
    h = LoadLibraryW(path.c_str());
    if (h) {
      get = reinterpret_cast<PFN_GetSnmpRequest>(GetProcAddress(h, zv::snmp::kGetSnmpRequestExport));
      getV3 = reinterpret_cast<PFN_GetSnmpRequestV3>(GetProcAddress(h, zv::snmp::kGetSnmpRequestV3Export));
    }
  }
  ~Library() {
    if (h) FreeLibrary(h);
  }
  HMODULE h = nullptr;
  PFN_GetSnmpRequest get = nullptr;
  PFN_GetSnmpRequestV3 getV3 = nullptr;
};

// The answer of one object, empty when the device (or the library) gave none.
std::string Ask(const Library& lib, bool bV3, const SnmpSettings& s, const std::string& host, const char* oid,
                int nKind) {
  // The buffer starts as zeros, so when the needed function is missing the answer is empty. There
  // is no fallback between the protocol versions.
  CHAR answer[zv::snmp::kAnswerSize] = {};
  if (bV3 && lib.getV3) {
    lib.getV3(host.c_str(), oid, answer, zv::snmp::kAnswerSize, nKind, 5, 1, s.szUserName, s.bAuth, s.szAuthPass,
              s.bPriv, s.szPrivPass, s.szAuthMode, s.szPrivMode);
  } else if (!bV3 && lib.get) {
    lib.get(host.c_str(), oid, answer, zv::snmp::kAnswerSize, nKind, 5, 1, s.szReadCommunity, s.szWriteCommunity);
  }
  answer[zv::snmp::kAnswerSize - 1] = '\0';
  return answer;
}

}  // namespace

// Fills m_snmp, which both detection methods pass to Ask, so it has to run before them for the
// printer's own settings to be used.
void CJSACT::ReadSnmpSettings() {
  if (!m_pPrinterData) return;
  zv::autoconfig::ReadSnmpCommunities(m_pPrinterData, &m_snmp);
  zv::autoconfig::ReadSnmpV3Settings(m_pPrinterData, &m_snmp);
}

// Asks the device for its model name and, if none comes back, falls back to the name stored in the
// printer's registry data. A stored name counts only if it is in the support list; a name from the
// device is accepted without that lookup.
bool CJSACT::DetectOwnModel() {
  if (!m_pPrinterData) return false;
  const std::string host = DeviceHost(true);
  const bool bV3 = zv::autoconfig::GetSnmpVersion(m_pPrinterData) == u"v3";
  std::string model;
  {
    Library lib(m_pPrinterData);
    // The status query comes first as a cheap sign of life. It sets m_bDeviceAnswers, and a silent
    // device is not asked for its model, which saves a second wait.
    const std::string status = Ask(lib, bV3, m_snmp, host, zv::snmp::kPrinterStatus, 2);
    m_bDeviceAnswers = !status.empty();
    if (m_bDeviceAnswers) model = Ask(lib, bV3, m_snmp, host, zv::snmp::kModelName, bV3 ? 2 : 4);
  }
  if (model.empty()) {
    DebugPrint("*** LOG Non-Morvade Model\n");
    WCHAR szStored[260] = {};
    // The size leaves out one character, so the zeroed buffer keeps a terminator even if the
    // stored text has none.
    DWORD cb = sizeof(szStored) - sizeof(WCHAR);
    if (m_pPrinterData->GetPrinterRegData("UniversalModelName", szStored, &cb) && szStored[0] &&
        IsModelInSupportList(szStored)) {
      m_pPrinterData->SetUniversalSupportedDevice(true);
      return true;
    }
    m_pPrinterData->SetUniversalSupportedDevice(false);
    return false;
  }
  DebugPrint("*** LOG ModelName: %s\n", model.c_str());
  std::strncpy(m_szModelName, model.c_str(), sizeof(m_szModelName) - 1);
  // strncpy writes no terminator when the name fills the field, so one is set here.
  m_szModelName[sizeof(m_szModelName) - 1] = '\0';
  return true;
}

bool CJSACT::DetectColorModel() {
  if (!m_pPrinterData) return false;
  const std::string host = DeviceHost(false);
  const bool bV3 = zv::autoconfig::GetSnmpVersion(m_pPrinterData) == u"v3";
  std::string answer;
  {
    Library lib(m_pPrinterData);
    answer = Ask(lib, bV3, m_snmp, host, zv::snmp::kThirdSupplyType, 2);
  }
  char* end = nullptr;
  const long v = answer.empty() ? 0 : std::strtol(answer.c_str(), &end, 10);
  // The whole answer must be a number: "21" passes, while "21x" and "4" do not. An empty or
  // unreadable answer is reported as mono.
  if (!answer.empty() && end && *end == '\0' && (v == 3 || v == 21)) {
    DebugPrint("*** LOG COLOR Model\n");
    return true;
  }
  DebugPrint("*** LOG MONO Model\n");
  return false;
}

// The list lookup belongs to CPrinterData, so another kind of printer data gives false and leaves
// the flags alone. After the lookup, the supported flag follows its result.
bool CJSACT::IsModelInSupportList(LPCWSTR pszModelName) {
  auto* pData = dynamic_cast<CPrinterData*>(m_pPrinterData);
  if (!pData) return false;
  if (!pData->GetDriverInfoW(2)) {
    DebugPrint("CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    m_pPrinterData->SetUniversalOwnDevice(false);
    return false;
  }
  CHAR szModel[16384];
  CopyString(szModel, pszModelName ? pszModelName : u"");
  bool bFound = false;
  if (!pData->FindModelLineExact(szModel, &bFound)) {
    m_pPrinterData->SetUniversalSupportedDevice(false);
    return false;
  }
  m_pPrinterData->SetUniversalSupportedDevice(bFound);
  return bFound;
}

INT CJSACT::ReadListLine(HANDLE hFile, LPSTR pszBuffer, INT nSize) {
  // A size of zero or less is stopped here, because a negative one would turn into a huge DWORD.
  return nSize > 0 ? static_cast<INT>(CPrinterData::ReadListLine(hFile, pszBuffer, static_cast<DWORD>(nSize))) : 0;
}
