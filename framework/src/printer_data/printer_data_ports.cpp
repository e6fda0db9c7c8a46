// CPrinterData: questions about the printer's surroundings. Whether its port
// is a spooler port or the print-management product's port, which program
// owns the focused window, and whether the computer belongs to a domain.
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/lsa.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_ports_internal.h"

namespace {

constexpr char16_t kSpoolerPortDescription[] = u"Spooler Port";
constexpr char16_t kOmbrixPortDescription[] = u"Ombrix Port";
constexpr char16_t kJobRelayPortDescription[] = u"MORVADE Job Relay Port";
// Model header word +190, bit 27: the print-management port is the OEM one.
constexpr DWORD kHeaderOemPortBit = 1u << 27;

}  // namespace

bool CPrinterData::PortHasDescription(std::u16string_view description) {
  // The printer's port, from printer information level 2.
  std::u16string portName;
  if (!ReadPrinterPortName(&portName) || portName.empty()) return false;

  // The ports of this computer.
  DWORD nPorts = 0;
  std::unique_ptr<BYTE[]> ports = zv::printerdata::EnumerateLocalPorts(&nPorts);
  if (!ports) return false;
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(ports.get());
  for (DWORD i = 0; i < nPorts; ++i) {
    const PORT_INFO_2W& port = pPorts[i];
    if (!port.pPortName || !port.pDescription) continue;
    if (zv::StrCmp(port.pPortName, portName) == 0 && zv::StrCmp(port.pDescription, description) == 0) return true;
  }
  return false;
}

bool CPrinterData::IsSpoolerPort() { return PortHasDescription(kSpoolerPortDescription); }

bool CPrinterData::IsQPVPort() {
  DebugPrint("CPrinterData::IsQPVPort()");
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup || !pSetup->bInstallVqpm || !pSetup->bVqpm) {
    DebugPrint("CPrinterData::IsQPVPort() is FALSE");
    return false;
  }
  const bool bOem = (ReadMDField<DWORD>(GetModelHeader(), MD_HEADER_FLAGS_190) & kHeaderOemPortBit) != 0;
  return PortHasDescription(bOem ? kOmbrixPortDescription : kJobRelayPortDescription);
}

bool CPrinterData::GetActiveWindowModuleName(LPWSTR pszBuffer, DWORD cchBuffer) {
  if (!pszBuffer || cchBuffer < 1) return false;
  const std::u16string path = zv::process::ForegroundImagePath();
  if (path.empty()) return false;
  for (DWORD i = 0; i < cchBuffer; ++i) pszBuffer[i] = 0;
  zv::StrCopy(pszBuffer, cchBuffer, path);
  return true;
}

bool CPrinterData::DoesComputerBelongToDomain() {
  bool bMember = false;
  LSA_HANDLE hPolicy = nullptr;
  LSA_OBJECT_ATTRIBUTES attributes{};
  NTSTATUS status = LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &hPolicy);
  if (status == STATUS_SUCCESS) {
    DebugPrint("CPrinterData::DoesComputerBelongToDomain() LsaOpenPolicy STATUS_SUCCESS\n");
    PVOID pBuffer = nullptr;
    status = LsaQueryInformationPolicy(hPolicy, PolicyPrimaryDomainInformation, &pBuffer);
    if (status == STATUS_SUCCESS) {
      DebugPrint("CPrinterData::DoesComputerBelongToDomain() LsaQueryInformationPolicy STATUS_SUCCESS\n");
      const auto* pInfo = static_cast<const POLICY_PRIMARY_DOMAIN_INFO*>(pBuffer);
      if (pInfo && pInfo->Sid) {
        DebugPrint("CPrinterData::DoesComputerBelongToDomain() Member of a domain\n");
        bMember = true;
      }
      LsaFreeMemory(pBuffer);
    }
    if (!bMember)
      DebugPrint("CPrinterData::DoesComputerBelongToDomain() LsaQueryInformationPolicy FAILED = %d\n",
                 static_cast<int>(LsaNtStatusToWinError(status)));
    LsaClose(hPolicy);
  }
  if (!bMember)
    DebugPrint("CPrinterData::DoesComputerBelongToDomain() LsaOpenPolicy FAILED = %d\n",
               static_cast<int>(LsaNtStatusToWinError(status)));
  return bMember;
}
