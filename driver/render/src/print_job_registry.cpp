// CPrintJob: the buffering decision, registry access for the modules and the
// document capture, and the per-user paper-size usage counts.
//
// Per-user values normally live under HKEY_CURRENT_USER. The print bridge
// and print isolation processes run for another user than the one who
// printed; a per-user value that is not found there is looked up in the hive
// of the user the thread impersonates.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/buffering_decision.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/page_size_preferences.h"
#include "framework/pdmain.h"
#include "framework/print_bridge.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/devmode.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "render/print_job.h"

namespace {

using render_detail::BlockValue;

// Printer-setup record.
constexpr size_t kSetupDeviceOptions =
    offsetof(PRINTER_SETUP, dwOptionFlags);  // 0x2 hard disk, 0x4 RAM disk, 0x200000 further storage
constexpr size_t kSetupPdlClass = offsetof(PRINTER_SETUP, bPdlId);
constexpr DWORD kSetupStorageBits = 0x2 | 0x4 | 0x200000;

// pdMain.
constexpr size_t kMainStorage = offsetof(PDMAIN, dwJobRetention);  // mode in the low 20 bits, 0x100000 a storage switch
constexpr size_t kMainStorageSwitch2 = offsetof(PDMAIN, JobStorage.dwAltMode);  // 0x40000000 the other storage switch
constexpr size_t kMainCarbonCopy = offsetof(PDMAIN, bCarbonCopy);
constexpr size_t kMainPaperIndex = offsetof(PDMAIN, Paper.wDestPaperSizeIdx);
constexpr size_t kMainPrintSize =
    offsetof(PDMAIN, dwPrintSize);  // bit 31 print size = paper size; two 12-bit scale fields
constexpr DWORD kMainStorageModeMask = 0xFFFFF;

constexpr WORD kPaperNotCounted = 541;

// One entry of a paper-size usage list: u16 paper code, u32 count.

}  // namespace

// ---- buffering decision -----------------------------------------------------

bool CPrintJob::IsBufferingReq() {
  if (!m_pPrinterData) return false;
  const PrivateBlockHeader* pMainHeader = m_pPrinterData->GetMainPrivateData();
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (!pMainHeader || !pSetup) return false;
  const DWORD cbMain = pMainHeader->dwSize;
  const BYTE bPdlClass = BlockValue<BYTE>(pSetup, sizeof(PRINTER_SETUP), kSetupPdlClass);
  if (bPdlClass == 11 || bPdlClass == 3 || bPdlClass == 7) return false;

  const ModelDataRecord* pModel = m_pPrinterData->GetMDRecord(1, 0);
  const ModelHeader header(pModel);
  // The model keeps job storage in the job-retention word's switch, else in
  // the job-storage word's.
  const bool bRetentionSwitch = header.Has(model_header::kJobRetentionStorage);
  const bool bStorage = (BlockValue<DWORD>(pSetup, sizeof(PRINTER_SETUP), kSetupDeviceOptions) & kSetupStorageBits) ||
                        (pModel && (buffering::ModelNeedsBuffering(pModel) ||
                                    header.Has(model_header::kRotateCollate)));
  if (!bStorage) return false;

  const DWORD dwStorage = BlockValue<DWORD>(pMainHeader, cbMain, kMainStorage);
  const bool bCheck = !pModel ||
                      (bRetentionSwitch && (dwStorage & 0x100000)) ||
                      (!bRetentionSwitch &&
                       (BlockValue<DWORD>(pMainHeader, cbMain, kMainStorageSwitch2) & 0x40000000));
  if (bCheck) {
    switch (dwStorage & kMainStorageModeMask) {
      case 1: case 2: case 3: case 5: case 6: case 7: case 10: return false;
      default: break;
    }
  }
  if (BlockValue<BYTE>(pMainHeader, cbMain, kMainCarbonCopy) == 1) return false;
  return true;
}

// ---- registry access --------------------------------------------------------

bool CPrintJob::GetRegistryData(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  HKEY hOpen = nullptr;
  if (RegOpenKeyExA(hKey, pszSubKey, 0, KEY_READ, &hOpen) != ERROR_SUCCESS) return false;
  const LONG rc = RegQueryValueExA(hOpen, pszValueName, nullptr, nullptr, static_cast<LPBYTE>(pData), pcbData);
  RegCloseKey(hOpen);
  return rc == ERROR_SUCCESS;
}

bool CPrintJob::SetRegistryData(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, const void* pData,
                                DWORD cbData, bool bCreate) {
  HKEY hOpen = nullptr;
  LONG rc = RegOpenKeyExA(hKey, pszSubKey, 0, KEY_ALL_ACCESS, &hOpen);
  if (rc == ERROR_FILE_NOT_FOUND && bCreate)
    rc = RegCreateKeyExA(hKey, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hOpen, nullptr);
  if (rc != ERROR_SUCCESS) return false;
  rc = RegSetValueExA(hOpen, pszValueName, 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hOpen);
  return rc == ERROR_SUCCESS;
}

bool CPrintJob::GetDeleteRegistryData(LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  HKEY hOpen = OpenPerUserKey(pszSubKey, KEY_ALL_ACCESS, [pszSubKey](const std::u16string& program) {
    std::u16string module = program;
    for (char16_t& c : module) c = zv::ToLower(c);
    DebugPrintW(u"CPrintJob::GetDeleteRegistryData() - wszModuleName: %s, szKeyName=%s\n", module.c_str(),
                pszSubKey ? pszSubKey : u"");
  });
  if (!hOpen) return false;
  const LONG rcRead = RegQueryValueExW(hOpen, pszValueName, nullptr, nullptr, static_cast<LPBYTE>(pData), pcbData);
  const LONG rcDelete = RegDeleteValueW(hOpen, pszValueName);
  RegCloseKey(hOpen);
  return rcRead == ERROR_SUCCESS && rcDelete == ERROR_SUCCESS;
}

bool CPrintJob::GetDeleteRegistryData2(LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  return GetDeleteRegistryData(pszSubKey, pszValueName, pData, pcbData);
}

bool CPrintJob::DeleteRegistryData(LPCWSTR pszSubKey, LPCWSTR pszValueName) {
  HKEY hOpen = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszSubKey, 0, KEY_ALL_ACCESS, &hOpen) != ERROR_SUCCESS) return false;
  const LONG rc = RegDeleteValueW(hOpen, pszValueName);
  RegCloseKey(hOpen);
  return rc == ERROR_SUCCESS;
}

// ---- paper-size usage -------------------------------------------------------

void CPrintJob::CountPaperSizeUse(WORD wPaperCode, DWORD dwKind) {
  CPrintAndPagePreferenceManager prefs(m_pPrinterData);
  DWORD dwCount = 0;
  PaperSizeUseEntry* pEntries = prefs.GetPreferences(dwKind, &dwCount);
  if (!pEntries) return;
  for (DWORD i = 0; i < dwCount; ++i) {
    if (pEntries[i].wPaperSize != wPaperCode) continue;
    if (pEntries[i].dwCount != 0xFFFFFFFFu) ++pEntries[i].dwCount;
    prefs.SavePreferences(pEntries, dwCount, dwKind);
    break;
  }
  std::free(pEntries);
}

void CPrintJob::CountFirstPagePaperUse() {
  if (!m_pPrinterData) return;
  const DEVMODEW* pDevMode = m_pPrinterData->GetDevModeW();
  const PrivateBlockHeader* pMainHeader = m_pPrinterData->GetMainPrivateData();
  if (!pDevMode || !pMainHeader) return;
  const WORD wPaper = static_cast<WORD>(pDevMode->dmPaperSize);
  if (wPaper != kPaperNotCounted) CountPaperSizeUse(wPaper, 1);

  const DWORD dwPrintSize = BlockValue<DWORD>(pMainHeader, pMainHeader->dwSize, kMainPrintSize);
  WORD wPrinted = wPaper;
  const bool bAsPaper =
      (dwPrintSize & 0x80000000u) || (((dwPrintSize >> 7) & 0xFFF) == 100 && ((dwPrintSize >> 19) & 0xFFF) == 100);
  if (!bAsPaper) {
    const WORD wIndex = BlockValue<WORD>(pMainHeader, pMainHeader->dwSize, kMainPaperIndex);
    const INT nSizes = m_pPrinterData->GetMDRecordCount(3);
    const ModelDataRecord* pSize = wIndex < nSizes ? m_pPrinterData->GetMDRecord(3, wIndex) : nullptr;
    wPrinted = pSize ? ReadMDField<WORD>(pSize, offsetof(MDMediaSizeRecord, wValueId)) : kPaperNotCounted;
  }
  if (wPrinted != kPaperNotCounted) CountPaperSizeUse(wPrinted, 2);
}
