// CPrinterData: the lookup of the "PDL%d" module record of a PDL id and a
// handful of yes/no tests on the printer's port, the per-user key, the
// document settings and a model-data file; and one write under the
// machine's key.
//
// Every test answers false on any failure of what it asks; none of them
// writes a message.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kVodirAvorMonitor[] = u"VodirAvor VPort";

// pdMain fields of the two document tests.
constexpr DWORD kMainBookletOffset = offsetof(PDMAIN, Booklet.wFlags);         // u16: bit 0 on, bits 12 and 13 mode
constexpr DWORD kMainCoverFlagsOffset = offsetof(PDMAIN, Cover.dwFlags);       // u32: bit 0 covers on
constexpr DWORD kMainCoverPrintOffset = offsetof(PDMAIN, Cover.dwPrintSides);  // u32: bits 2 to 5
constexpr DWORD kMainStapleOffset = offsetof(PDMAIN, Staple.wStaple);          // u16: bit 9, low byte the staple kind

// The output-bin id of the booklet tray (u16 at 14 of the output-bin record).
constexpr DWORD kOutputBinIdOffset = 14;
constexpr WORD kBookletTrayId = 69;

constexpr char kLangHeader[] = "*Lang";
constexpr DWORD kLangHeaderLength = 5;
constexpr DWORD kLangHeaderFlag = 32;

template <typename T>
bool ReadMain(const PrivateBlockHeader* pMain, DWORD offset, T* pValue) {
  if (!pMain || pMain->dwSize < offset || pMain->dwSize - offset < sizeof(T)) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return true;
}

}  // namespace

DWORD CPrinterData::FindActivePdlRecord(WORD wPdlId) {
  // The records are numbered from 1 without gaps; the first number that
  // cannot be read ends the walk.
  for (DWORD n = 1;; ++n) {
    char szName[kModuleValueNameSize] = {};
    std::snprintf(szName, sizeof(szName), "%s%u", kModuleStemPdl, n);
    ModuleRecord record{};
    DWORD cb = sizeof(record);
    if (!GetPrinterRegData(szName, &record, &cb)) return 0;
    if ((record.dwFlags & kModuleFlagActive) && (record.dwFlags & kModuleFlagPdlIndexMask) == wPdlId) return n;
  }
}

bool CPrinterData::IsVodirAvorPort() {
  DWORD cbInfo = 0;
  GetPrinterInfo(2, nullptr, 0, &cbInfo);
  if (cbInfo < sizeof(PRINTER_INFO_2W)) return false;
  std::unique_ptr<BYTE[]> pInfo(new (std::nothrow) BYTE[cbInfo]());
  if (!pInfo || !GetPrinterInfo(2, pInfo.get(), cbInfo, &cbInfo)) return false;
  const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(pInfo.get());
  if (!pInfo2->pPortName) return false;
  WCHAR szPort[MAX_PATH] = {};
  if (!zv::StrCopy(szPort, MAX_PATH, pInfo2->pPortName)) return false;

  DWORD cbPorts = 0;
  DWORD nPorts = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &cbPorts, &nPorts);
  if (cbPorts == 0) return false;
  std::unique_ptr<BYTE[]> pPorts(new (std::nothrow) BYTE[cbPorts]());
  if (!pPorts || !EnumPortsW(nullptr, 2, pPorts.get(), cbPorts, &cbPorts, &nPorts)) return false;
  const auto* pPort = reinterpret_cast<const PORT_INFO_2W*>(pPorts.get());
  for (DWORD i = 0; i < nPorts; ++i, ++pPort) {
    if (pPort->pPortName && pPort->pMonitorName && zv::StrCmp(pPort->pPortName, szPort) == 0 &&
        zv::StrCmp(pPort->pMonitorName, kVodirAvorMonitor) == 0)
      return true;
  }
  return false;
}

bool CPrinterData::UserKeyExists(bool bCheck) {
  if (!bCheck) return false;
  const std::u16string path = PerUserKeyPath(GetFullPrinterName());
  if (path.empty()) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}

bool CPrinterData::IsPrintPolicyActive() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  DWORD dwCovers = 0;
  DWORD dwCoverPrint = 0;
  WORD wBooklet = 0;
  if (!ReadMain(pMain, kMainCoverFlagsOffset, &dwCovers) || !ReadMain(pMain, kMainCoverPrintOffset, &dwCoverPrint) ||
      !ReadMain(pMain, kMainBookletOffset, &wBooklet))
    return false;
  if (!(dwCovers & 1u)) return false;
  const DWORD dwMask = (wBooklet & 1u) ? ((1u << 3) | (1u << 5) | (1u << 2)) : ((1u << 3) | (1u << 4));
  return (dwCoverPrint & dwMask) != 0;
}

bool CPrinterData::NeedsSeparatorOption() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  WORD wBooklet = 0;
  WORD wStaple = 0;
  if (!ReadMain(pMain, kMainBookletOffset, &wBooklet) || !ReadMain(pMain, kMainStapleOffset, &wStaple)) return false;
  // Only a booklet maker may need the separator option.
  if (!ModelHeader(GetMDRecord(MD_SECTION_HEADER, 0)).HasBookletMaker()) return false;
  if (!(wBooklet & 1u)) return false;
  const ModelDataRecord* pBin = GetCurrentOutputBinRecord();
  if (!pBin || ReadMDField<WORD>(pBin, kOutputBinIdOffset) != kBookletTrayId) return false;
  const bool bStapled = (wStaple & (1u << 9)) && LOBYTE(wStaple) == 1;
  const bool bBookletMode2 = ((wBooklet >> 12) & 3u) == 2;
  return bStapled || bBookletMode2;
}

bool CPrinterData::WriteMachineRegValue(LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, LPCVOID pData,
                                        DWORD cbData) {
  if (!pszSubKey) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExA(hKey, pszValueName, 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::ReadMdxLangHeader(HANDLE hFile, LPDWORD pdwFlag) {
  if (!pdwFlag) return false;
  char bytes[kLangHeaderLength] = {};
  DWORD cbRead = 0;
  if (!ReadFile(hFile, bytes, kLangHeaderLength, &cbRead, nullptr)) return false;
  *pdwFlag =
      (cbRead == kLangHeaderLength && std::memcmp(bytes, kLangHeader, kLangHeaderLength) == 0) ? kLangHeaderFlag : 0;
  return true;
}
