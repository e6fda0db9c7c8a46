// Making a stored profile the printer's own state: its values written back
// (only the values a profile keeps), its DEVMODE merged into the printer's
// default and stored for every user (jtprofzvp.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devcaps.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "profiles/jtprofzvp.h"

using namespace zv::profiles;

namespace {

bool IsValidHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

std::vector<WORD> CapabilityWords(const std::u16string& printer, WORD wCapability) {
  const int n = DeviceCapabilitiesW(printer.c_str(), nullptr, wCapability, nullptr, nullptr);
  if (n <= 0) return {};
  std::vector<WORD> words(static_cast<size_t>(n), 0);
  const int got = DeviceCapabilitiesW(printer.c_str(), nullptr, wCapability, reinterpret_cast<LPWSTR>(words.data()),
                                      nullptr);
  if (got <= 0) return {};
  words.resize(std::min(words.size(), static_cast<size_t>(got)));
  return words;
}

}  // namespace

INT JTPROFZVP::ApplyProfileToPrinter(LPCSTR pszProfile, INT nIndex) {
  const INT index = ResolveIndex(pszProfile, nIndex);
  const INT n = GetProfileValueNames(pszProfile, index, nullptr, nullptr);
  if (n <= 0) return 0;
  std::vector<char[32]> names(static_cast<size_t>(n));
  GetProfileValueNames(pszProfile, index, names.data(), nullptr);
  for (const auto& name : names) {
    const DWORD cb = GetProfileValue(pszProfile, index, name, nullptr, nullptr, nullptr);
    if (cb == 0) continue;
    std::vector<BYTE> data(cb, 0);
    DWORD cbRead = cb;
    DWORD dwType = 0;
    if (GetProfileValue(pszProfile, index, name, data.data(), &cbRead, &dwType) == 0 || cbRead == 0) continue;
    data.resize(cbRead);
    if (std::strcmp(name, kProfileDevModeValue) == 0) {
      if (IsWholeDevMode(reinterpret_cast<const DEVMODEW*>(data.data()), cbRead))
        SetPrinterDefaultDevMode(reinterpret_cast<DEVMODEW*>(data.data()), cbRead);
      else
        DebugPrint("JTPROFZVP::ApplyProfileToPrinter(): the stored DEVMODE of %s is damaged; not applied\n",
                   pszProfile ? pszProfile : "");
      SleepFor(1000);
      continue;
    }
    // Only the values a profile keeps are written back.
    const char* pszTarget = ProfileValueRestoreTarget(name, cbRead, kPrinterSetupSize);
    if (!pszTarget) {
      DebugPrint("JTPROFZVP::ApplyProfileToPrinter(): %s is not a profile value; not written\n", name);
      continue;
    }
    if (!SetPrinterRegData(nullptr, pszTarget, data.data(), cbRead, REG_BINARY))
      DebugPrint("JTPROFZVP::ApplyProfileToPrinter(): %s could not be written\n", pszTarget);
  }
  return 0;
}

void JTPROFZVP::ConvertMediaIndexes(DEVMODEW* pDevMode, DWORD cb) {
  DWORD cbMain = 0;
  BYTE* pMainBytes = MainBlockOf(pDevMode, cb, &cbMain);
  if (!pMainBytes || cbMain < offsetof(PDMAIN, wOutputBin) + sizeof(WORD)) return;
  WORD wPaper = 0;
  std::memcpy(&wPaper, pMainBytes + offsetof(PDMAIN, Paper.wDestPaperSizeIdx), sizeof(wPaper));
  if (wPaper >= 1000) {
    wPaper = static_cast<WORD>(wPaper - 1000);
    if (wPaper >= 1000) wPaper = static_cast<WORD>(wPaper - 1000);
    const std::vector<WORD> papers = CapabilityWords(m_printerName, DC_PAPERS);
    const auto it = std::find(papers.begin(), papers.end(), wPaper);
    const WORD wIndex = it == papers.end() ? 0 : static_cast<WORD>(it - papers.begin());
    std::memcpy(pMainBytes + offsetof(PDMAIN, Paper.wDestPaperSizeIdx), &wIndex, sizeof(wIndex));
  }
  WORD wBin = 0;
  std::memcpy(&wBin, pMainBytes + offsetof(PDMAIN, wOutputBin), sizeof(wBin));
  if (wBin >= 1000) {
    wBin = static_cast<WORD>(wBin - 1000);
    const std::vector<WORD> bins = CapabilityWords(m_printerName, kDcZvOutBins);
    WORD wIndex = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
      if (bins[i] == wBin) wIndex = static_cast<WORD>(i);  // the last equal entry
    }
    std::memcpy(pMainBytes + offsetof(PDMAIN, wOutputBin), &wIndex, sizeof(wIndex));
  }
}

INT JTPROFZVP::SetPrinterDefaultDevMode(DEVMODEW* pProfile, DWORD cbProfile) {
  if (!IsWholeDevMode(pProfile, cbProfile)) return 0;
  ConvertMediaIndexes(pProfile, cbProfile);
  HANDLE h = IsValidHandle(m_hPrinter) ? m_hPrinter : nullptr;
  bool bOpened = false;
  if (!h && !m_printerName.empty()) {
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE hOpen = nullptr;
    if (OpenPrinterW(m_printerName.c_str(), &hOpen, &defaults) && IsValidHandle(hOpen)) {
      h = hOpen;
      bOpened = true;
    }
  }
  if (!h && m_pPrinterData && IsValidHandle(m_pPrinterData->GetPrinterHandle())) h = m_pPrinterData->GetPrinterHandle();
  if (!h) return 0;
  std::u16string device = m_printerName;

  const LONG cbCurrent = DocumentPropertiesW(m_hParent, h, device.data(), nullptr, nullptr, 0);
  if (cbCurrent > 0) {
    std::vector<BYTE> merged(static_cast<size_t>(cbCurrent), 0);
    auto* pMerged = reinterpret_cast<DEVMODEW*>(merged.data());
    if (DocumentPropertiesW(m_hParent, h, device.data(), pMerged, nullptr, DM_OUT_BUFFER) >= 0 &&
        IsWholeDevMode(pMerged, static_cast<DWORD>(merged.size()))) {
      const DEVMODEW current = *pMerged;
      // The smaller public part: a shorter profile DEVMODE is not read past
      // its own public fields.
      const DWORD cbPublic = std::min<DWORD>(current.dmSize, pProfile->dmSize);
      std::memcpy(merged.data(), pProfile, cbPublic);
      std::memcpy(pMerged->dmDeviceName, current.dmDeviceName, sizeof(current.dmDeviceName));
      std::memcpy(pMerged->dmFormName, current.dmFormName, sizeof(current.dmFormName));
      pMerged->dmSpecVersion = current.dmSpecVersion;
      pMerged->dmDriverVersion = current.dmDriverVersion;
      pMerged->dmSize = current.dmSize;
      pMerged->dmDriverExtra = current.dmDriverExtra;

      BYTE* pArea = merged.data() + pMerged->dmSize;
      const DWORD cbArea = pMerged->dmDriverExtra;
      DWORD off = 0;
      while (static_cast<uint64_t>(off) + kPrivateBlockHeaderSize <= cbArea) {
        PrivateBlockHeader hdr;
        std::memcpy(&hdr, pArea + off, sizeof(hdr));
        if (hdr.dwSignature != kPrivateBlockSignature || hdr.dwSize < kPrivateBlockHeaderSize ||
            static_cast<uint64_t>(off) + hdr.dwSize > cbArea)
          break;
        DWORD cbSource = 0;
        BYTE* pSource = GetPlugInAddr(pProfile, cbProfile, hdr.wMainID, hdr.wSubID, &cbSource);
        if (pSource && cbSource == hdr.dwSize) {
          std::memcpy(pArea + off, pSource, hdr.dwSize);
        } else if (pSource && m_pUIManager && m_pPrinterData) {
          m_pPrinterData->CopyPrivateBlockBetween(pProfile, pMerged, hdr.wMainID);
        }
        off += hdr.dwSize;
      }

      std::vector<BYTE> validated(static_cast<size_t>(pMerged->dmSize) + pMerged->dmDriverExtra, 0);
      auto* pValid = reinterpret_cast<DEVMODEW*>(validated.data());
      if (DocumentPropertiesW(m_hParent, h, device.data(), pValid, pMerged, DM_IN_BUFFER | DM_OUT_BUFFER) >= 0) {
        DWORD cbNeeded = 0;
        GetPrinterW(h, 2, nullptr, 0, &cbNeeded);
        if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
          std::vector<BYTE> info(cbNeeded, 0);
          if (GetPrinterW(h, 2, info.data(), cbNeeded, &cbNeeded)) {
            auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            p2->pDevMode = pValid;
            if (!SetPrinterW(h, 2, info.data(), 0)) DebugPrint("JTPROFZVP: SetPrinterW level 2 failed\n");
          }
        }
        PRINTER_INFO_8W i8{};
        i8.pDevMode = pValid;
        if (!SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&i8), 0)) DebugPrint("JTPROFZVP: SetPrinterW level 8 failed\n");
      } else {
        DebugPrint("JTPROFZVP::SetPrinterDefaultDevMode(): the merged DEVMODE was refused\n");
      }
    }
  }
  DeleteRegistryValue(HKEY_CURRENT_USER, "Printers\\DevModePerUser", m_printerName.c_str());
  if (bOpened) ClosePrinter(h);
  return 0;
}

void JTPROFZVP::CopyProfileSettings(BYTE* pTargetMain, DWORD cbTarget, const BYTE* pSourceMain, DWORD cbSource) {
  if (!pTargetMain || !pSourceMain) return;
  size_t n = 0;
  const VariableItemRow* rows = VariableItemTable(&n);
  for (size_t i = 0; i < n; ++i) {
    const VariableItemRow& row = rows[i];
    const DWORD end = static_cast<DWORD>(row.wOffset) + row.cbLength;
    const bool bOutputTray = row.wOffset <= offsetof(PDMAIN, wOutputBin) && offsetof(PDMAIN, wOutputBin) < end;
    if (end <= cbTarget && end <= cbSource && !bOutputTray)
      std::memmove(pTargetMain + row.wOffset, pSourceMain + row.wOffset, row.cbLength);
    if (row.dwCode == 114) break;  // items 31 to 114 (216 among them)
  }
}

bool JTPROFZVP::WriteRegistryBinary(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, LPCVOID pData, DWORD cb) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, pszSubKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) return false;
  const LONG rc = RegSetValueExA(hKey, pszValueName, 0, REG_BINARY, static_cast<const BYTE*>(pData), cb);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool JTPROFZVP::DeleteRegistryValue(HKEY hRoot, LPCSTR pszSubKey, LPCWSTR pszValueName) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, pszSubKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) return false;
  const LONG rc = RegDeleteValueW(hKey, pszValueName);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
