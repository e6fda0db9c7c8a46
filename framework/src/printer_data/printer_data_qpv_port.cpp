// CPrinterData: whether the printer prints through the print-management
// product. A standard TCP/IP port whose address does not answer the maker's
// device-identity object over SNMP is taken for the print-management server
// (positive answers are cached per user for the port); a port of the
// product's own port monitor is known by its description.
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/snmp_library.h"
#include "framework/snmp_objects.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_ports_internal.h"

namespace {

constexpr char16_t kJobRelayPortDescription[] = u"MORVADE Job Relay Port";
constexpr char16_t kOemPortDescription[] = u"oPlura Port";
constexpr char16_t kTcpIpMark[] = u"TCP/IP";
// Model header word +190, bit 27: an OEM model.
constexpr DWORD kHeaderOemBit = 1u << 27;

constexpr char kPortNameValue[] = "PortName";
constexpr char kServerPortValue[] = "IsQPVServerPort";

// Port names are kept to 259 characters.
constexpr size_t kPortChars = MAX_PATH - 1;

// The fixed arguments of the identity request.
constexpr INT kValueKind = 4;
constexpr INT kNumber1 = 1;
constexpr INT kNumber2 = 1;

constexpr INT kServerPort = 1;
constexpr INT kDeviceAnswered = 0;
constexpr INT kNotTcpIp = 2;
constexpr INT kNotTested = -1;

}  // namespace

std::unique_ptr<BYTE[]> zv::printerdata::EnumerateLocalPorts(DWORD* pnPorts) {
  DWORD cbPorts = 0;
  *pnPorts = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &cbPorts, pnPorts);
  if (cbPorts == 0) return nullptr;
  std::unique_ptr<BYTE[]> ports(new (std::nothrow) BYTE[cbPorts]);
  if (!ports || !EnumPortsW(nullptr, 2, ports.get(), cbPorts, &cbPorts, pnPorts) || *pnPorts == 0) return nullptr;
  return ports;
}

bool CPrinterData::ReadPrinterPortName(std::u16string* pPort) {
  DWORD cbNeeded = 0;
  GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(PRINTER_INFO_2W)) return false;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
  if (!info || !GetPrinterInfo(2, info.get(), cbNeeded, &cbNeeded)) return false;
  const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
  *pPort = zv::U16(pInfo2->pPortName).substr(0, kPortChars);
  return true;
}

INT CPrinterData::DetectQPVServerPort() {
  ZV_TRACE_SCOPE("CPrinterData::DetectQPVServerPort()");
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup || !pSetup->bInstallVqpm || !pSetup->bVqpm) return kNotTested;

  std::u16string port;
  if (!ReadPrinterPortName(&port)) return kNotTested;

  DWORD nPorts = 0;
  std::unique_ptr<BYTE[]> ports = zv::printerdata::EnumerateLocalPorts(&nPorts);
  if (!ports) return kNotTested;
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(ports.get());
  bool bFound = false;
  for (DWORD i = 0; i < nPorts && !bFound; ++i) {
    const PORT_INFO_2W& entry = pPorts[i];
    if (!entry.pPortName || !entry.pDescription) continue;
    if (zv::StrCmp(entry.pPortName, port) != 0) continue;
    if (zv::Find(entry.pDescription, kTcpIpMark) == std::u16string_view::npos) return kNotTcpIp;
    bFound = true;
  }
  if (!bFound) return kNotTested;

  // Only a positive answer is cached, for the port it was found on.
  WCHAR szCached[MAX_PATH + 1] = {};  // a name of 259 characters and its terminator fit, and stay terminated
  DWORD cbCached = sizeof(szCached) - sizeof(WCHAR);
  if (GetUserReg(kPortNameValue, szCached, &cbCached) && zv::StrCmp(szCached, port) == 0) {
    DWORD dwCached = 0;
    DWORD cb = sizeof(dwCached);
    if (GetUserReg(kServerPortValue, &dwCached, &cb) && cb == sizeof(dwCached) && dwCached == 1) return kServerPort;
  }

  const std::u16string path = SnmpLibraryPath();
  HMODULE hLibrary = path.empty() ? nullptr : LoadLibraryW(path.c_str());
  if (!hLibrary) return kNotTested;
  auto pfnGet = reinterpret_cast<PFN_GetSnmpRequest>(GetProcAddress(hLibrary, zv::snmp::kGetSnmpRequestExport));
  ReadSnmpCommunities();
  if (!pfnGet) {
    FreeLibrary(hLibrary);
    return kNotTested;
  }
  const std::string host = ToObjectCodePage(port);
  char answer[zv::snmp::kAnswerSize] = {};
  pfnGet(host.c_str(), zv::snmp::kModelName, answer, zv::snmp::kAnswerSize, kValueKind, kNumber1, kNumber2,
         m_snmpReadCommunity.c_str(), m_snmpWriteCommunity.c_str());
  answer[zv::snmp::kAnswerSize - 1] = '\0';
  const INT nResult = answer[0] == '\0' ? kServerPort : kDeviceAnswered;

  // The port name with its terminator (a fixed 260-byte write would cut a
  // long name and leave it unterminated).
  SetUserReg(kPortNameValue, port.c_str(), REG_SZ, static_cast<DWORD>((port.size() + 1) * sizeof(WCHAR)));
  const DWORD dwResult = static_cast<DWORD>(nResult);
  SetUserReg(kServerPortValue, &dwResult, REG_DWORD, sizeof(dwResult));
  FreeLibrary(hLibrary);
  return nResult;
}

bool CPrinterData::IsQPVCustomPort(LPWSTR pszPortName) {
  ZV_TRACE_SCOPE("CPrinterData::IsQPVCustomPort()");
  std::u16string port;
  if (!ReadPrinterPortName(&port)) return false;
  if (pszPortName) zv::StrCopy(pszPortName, MAX_PATH, port);
  DebugPrintW(u"CPrinterData::IsQPVCustomPort(): wszPortName = %s\n", port.c_str());

  const bool bOem = (ReadMDField<DWORD>(GetModelHeader(), MD_HEADER_FLAGS_190) & kHeaderOemBit) != 0;
  return PortHasDescription(bOem ? kOemPortDescription : kJobRelayPortDescription);
}
