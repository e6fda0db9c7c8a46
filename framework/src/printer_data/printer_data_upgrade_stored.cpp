// CPrinterData: the printer data that an upgrade rewrites for the new
// driver: the stored security-package watermark list, the watermark list and
// the stored default DEVMODEs (the printer's global default and the user's
// own).
//
// The two lists are written once more through a handle with full access and
// marked as done; without such a handle they stay as they are and the next
// upgrade tries again. A default DEVMODE of an older size or an older
// private-data version is converted to the current layout each time the
// upgrade runs.
//
// Stored DEVMODEs and lists are outside input: every DEVMODE is checked to
// lie within the bytes read before it is looked at, and no write takes more
// bytes than were read.
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "framework/watermark_store.h"
#include "platform/spooler.h"

namespace {

// One stored list of definitions and the marker of its rewrite.
struct StoredList {
  const char* pszTrace;
  const char* pszDoneValue;
  const char* pszCountValue;
  const char* pszDataValue;
  DWORD cbDefinition;
  DWORD dwNameOffset;    // the UI string number that names a built-in definition
  DWORD dwBuiltInName;   // the string number of the first built-in definition
  DWORD dwCheckedIndex;  // the definition that must not be built in (0-based)
};

constexpr StoredList kSecurityPackageList{"CPrinterData::UpgradeSecurityPkg()",
                                          "JtPredefSecPkgSWMReverse",
                                          "JtSecurityPkgSWMCount",
                                          "JtSecurityPkgSWMData",
                                          1532,
                                          80,
                                          8016,
                                          5};
constexpr StoredList kWatermarkList{"CPrinterData::UpgradeWatermark()",
                                    kWMarkPredefValue,
                                    kWMarkCountValue,
                                    kWMarkDataValue,
                                    sizeof(WatermarkRecord),
                                    offsetof(WatermarkRecord, dwTextId),
                                    1910,
                                    3};

DWORD ReadDword(const BYTE* p) {
  DWORD value = 0;
  std::memcpy(&value, p, sizeof(value));
  return value;
}

// True when the list was rewritten now or by an earlier upgrade.
bool UpgradeStoredList(CPrinterData& pd, const StoredList& list) {
  ZV_TRACE_SCOPE(list.pszTrace);
  if (pd.IsThisClient()) return false;

  DWORD dwDone = 0;
  DWORD cb = sizeof(dwDone);
  if (pd.GetPrinterRegData(list.pszDoneValue, &dwDone, &cb) && cb == sizeof(dwDone) && dwDone != 0) return true;

  DWORD dwCount = 0;
  cb = sizeof(dwCount);
  if (!pd.GetPrinterRegData(list.pszCountValue, &dwCount, &cb) || cb != sizeof(dwCount) || dwCount == 0) return false;
  DWORD cbData = 0;
  pd.GetPrinterRegData(list.pszDataValue, nullptr, &cbData);
  if (cbData == 0) return false;
  std::unique_ptr<BYTE[]> pData(new (std::nothrow) BYTE[cbData]());
  if (!pData) return false;
  DWORD cbRead = cbData;
  if (!pd.GetPrinterRegData(list.pszDataValue, pData.get(), &cbRead) || cbRead > cbData) return false;

  const DWORD dwHeld = cbRead / list.cbDefinition;
  if (dwHeld <= list.dwCheckedIndex) return false;
  const BYTE* pFirst = pData.get() + list.dwNameOffset;
  const BYTE* pChecked = pData.get() + static_cast<size_t>(list.dwCheckedIndex) * list.cbDefinition + list.dwNameOffset;
  if (ReadDword(pFirst) != list.dwBuiltInName || ReadDword(pChecked) == list.dwBuiltInName) return false;

  HANDLE hOwn = pd.GetOwnHandle();
  if (!hOwn) return false;
  const ULONGLONG cbList = static_cast<ULONGLONG>(dwCount) * list.cbDefinition;
  const DWORD cbWrite = cbList < cbRead ? static_cast<DWORD>(cbList) : cbRead;
  if (!pd.SetPrinterReg(list.pszDataValue, REG_BINARY, pData.get(), cbWrite, hOwn)) return false;
  const DWORD dwOne = 1;
  return pd.SetPrinterReg(list.pszDoneValue, REG_DWORD, &dwOne, sizeof(dwOne), hOwn);
}

// A printer-information record of level 8 or 9 (a DEVMODE pointer at its
// start), read afresh, and its DEVMODE when that lies within the record.
struct DevModeInfo {
  std::unique_ptr<BYTE[]> pBuffer;
  DEVMODEW* pDevMode = nullptr;
  DWORD cbDevMode = 0;
};

// False only when memory runs out.
bool ReadDevModeInfo(CPrinterData& pd, DWORD dwLevel, DevModeInfo* pInfo) {
  DWORD cbNeeded = 0;
  pd.GetPrinterInfo(dwLevel, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(void*)) return true;
  pInfo->pBuffer.reset(new (std::nothrow) BYTE[cbNeeded]());
  if (!pInfo->pBuffer) return false;
  DWORD cbGot = 0;
  if (!pd.GetPrinterInfo(dwLevel, pInfo->pBuffer.get(), cbNeeded, &cbGot)) return true;
  DEVMODEW* pDevMode = nullptr;
  std::memcpy(&pDevMode, pInfo->pBuffer.get(), sizeof(pDevMode));
  const BYTE* pStart = pInfo->pBuffer.get();
  const BYTE* pEnd = pStart + cbNeeded;
  const auto* pAt = reinterpret_cast<const BYTE*>(pDevMode);
  if (!pDevMode || pAt < pStart || pAt >= pEnd) return true;
  DWORD cbDevMode = 0;
  if (!IsDevModeWithinBuffer(pDevMode, static_cast<size_t>(pEnd - pAt), DevModeCharSet::kWide, &cbDevMode)) {
    DebugPrint("CPrinterData::UpgradeDefaultDevMode() - the stored DEVMODE of level %d is damaged, left alone\n",
               static_cast<int>(dwLevel));
    return true;
  }
  pInfo->pDevMode = pDevMode;
  pInfo->cbDevMode = cbDevMode;
  return true;
}

}  // namespace

bool CPrinterData::UpgradeSecurityPkg() { return UpgradeStoredList(*this, kSecurityPackageList); }

bool CPrinterData::UpgradeWatermark() { return UpgradeStoredList(*this, kWatermarkList); }

DWORD CPrinterData::ConvertStoredDevMode(const DEVMODEW* pStored, DWORD cbStored, DEVMODEW* pTarget,
                                         LPDWORD pcbTarget) {
  return JtCDMConvertDevMode(pStored, cbStored, pTarget, pcbTarget);
}

bool CPrinterData::UpgradeDefaultDevMode() {
  ZV_TRACE_SCOPE("CPrinterData::UpgradeDefaultDevMode()");
  try {
    if (IsThisClient()) return true;

    // A stored default needs converting when it is not of the current size,
    // or when its pdMain is of an older version.
    auto needsConverting = [this](DEVMODEW* pDevMode, DWORD cbDevMode) {
      if (!pDevMode) return false;
      if (cbDevMode != kDevModeWSize) return true;
      const PrivateBlockHeader* pMain = FindMainPrivateData(pDevMode);
      return pMain && pMain->dwSignature == kPrivateBlockSignature && pMain->wVersion >= kPrivateBlockOldestVersion &&
             pMain->wVersion < kPrivateBlockVersion;
    };
    // A copy of the default DEVMODE with the stored one converted into it;
    // null when the conversion fails.
    auto convert = [this](const DEVMODEW* pStored, DWORD cbStored) -> std::unique_ptr<BYTE[]> {
      std::unique_ptr<BYTE[]> pCopy(new (std::nothrow) BYTE[kDevModeWSize]());
      if (!pCopy) return nullptr;
      if (m_pDevmode && GetDevModeSizeW() == kDevModeWSize && m_cbDevmode >= kDevModeWSize)
        std::memcpy(pCopy.get(), m_pDevmode, kDevModeWSize);
      DWORD cb = kDevModeWSize;
      if (ConvertStoredDevMode(pStored, cbStored, reinterpret_cast<DEVMODEW*>(pCopy.get()), &cb) != ERROR_SUCCESS)
        return nullptr;
      return pCopy;
    };
    auto printerName = [this]() -> LPCWSTR {
      const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfoW(4));
      return pInfo4 && pInfo4->pPrinterName ? pInfo4->pPrinterName : m_szFullPrinterName;
    };
    HANDLE hAllAccess = nullptr;
    auto closeAllAccess = [&hAllAccess]() {
      if (hAllAccess) ClosePrinter(hAllAccess);
      hAllAccess = nullptr;
    };
    auto openAllAccess = [&]() {
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE h = nullptr;
      if (OpenPrinterW(printerName(), &h, &defaults)) hAllAccess = h;
    };

    // The global default.
    {
      DevModeInfo info8;
      if (!ReadDevModeInfo(*this, 8, &info8)) return false;
      if (needsConverting(info8.pDevMode, info8.cbDevMode)) {
        FreeDevModeW();
        CreateDefaultDevMode();
        if (!m_pDevmode) return false;
        std::unique_ptr<BYTE[]> pCopy = convert(info8.pDevMode, info8.cbDevMode);
        if (!pCopy) {
          DebugPrint(" *** UpgradeDefaultDevMode() - JtCDMConvertDevMode failed!\n");
          return false;
        }
        PRINTER_INFO_8W update{reinterpret_cast<DEVMODEW*>(pCopy.get())};
        if (HasValidPrinterHandle() && SetPrinterW(m_hPrinter, 8, reinterpret_cast<LPBYTE>(&update), 0)) {
          DebugPrint("CPrinterData::UpgradeDefaultDevMode() - level 8 success\n");
        } else {
          DebugPrint("CPrinterData::UpgradeDefaultDevMode() - trying to upgrade default devmode using our own handle!\n");
          openAllAccess();
          if (hAllAccess) {
            if (SetPrinterW(hAllAccess, 8, reinterpret_cast<LPBYTE>(&update), 0)) {
              DebugPrint("UpgradeDefaultDevMode() - SetPrinterW level 8 success!\n");
            } else {
              DebugPrint(" *** CPrinterData::UpgradeDefaultDevMode() - level 8 error %d\n",
                         static_cast<int>(GetLastError()));
              closeAllAccess();
              return true;
            }
          }
        }
        // The cached records of the DEVMODE levels no longer hold the stored one.
        m_apPrinterInfo[2].reset();
        m_apPrinterInfo[8].reset();
      }
    }

    // The user's own default.
    DevModeInfo info9;
    if (!ReadDevModeInfo(*this, 9, &info9)) {
      closeAllAccess();
      return false;
    }
    if (needsConverting(info9.pDevMode, info9.cbDevMode)) {
      if (!m_pDevmode) CreateDefaultDevMode();
      if (!m_pDevmode) {
        closeAllAccess();
        return false;
      }
      std::unique_ptr<BYTE[]> pCopy = convert(info9.pDevMode, info9.cbDevMode);
      if (!pCopy) {
        DebugPrint(" *** UpgradeDefaultDevMode() - JtCDMConvertDevMode failed\n");
        closeAllAccess();
        return false;
      }
      PRINTER_INFO_9W update{reinterpret_cast<DEVMODEW*>(pCopy.get())};
      if (HasValidPrinterHandle() && SetPrinterW(m_hPrinter, 9, reinterpret_cast<LPBYTE>(&update), 0)) {
        DebugPrint("CPrinterData::UpgradeDefaultDevMode() - level 2 success\n");
      } else {
        if (!hAllAccess) openAllAccess();
        if (hAllAccess) {
          if (SetPrinterW(hAllAccess, 9, reinterpret_cast<LPBYTE>(&update), 0)) {
            DebugPrint("UpgradeDefaultDevMode() - SetPrinterW level 2 success\n");
          } else {
            DebugPrint(" *** CPrinterData::UpgradeDefaultDevMode() - level 2 error %d\n",
                       static_cast<int>(GetLastError()));
            closeAllAccess();
            m_apPrinterInfo[9].reset();
            return true;
          }
        }
      }
      m_apPrinterInfo[9].reset();
    }
    closeAllAccess();
    return true;
  } catch (...) {
    DebugPrint(" *** CPrinterData::UpgradeDefaultDevMode() - Caught an exception! \n");
    return false;
  }
}
