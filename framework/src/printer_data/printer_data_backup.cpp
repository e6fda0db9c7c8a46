// CPrinterData: copying one private block by id between two DEVMODEs, the
// backup of the current DEVMODE and the document capture's flag.
#include <cstring>
#include <memory>
#include <new>

#include "framework/printer_data.h"
#include "platform/errors.h"

DWORD CPrinterData::GetDefaultPrivateBlockSize(WORD wMainID) {
  switch (wMainID) {
    case kBlockIdMain:
      return kMainBlockSize;
    case kBlockIdPdlSetting:
      return kPdlSettingBlockSize;
    case kBlockIdPrologEpilog:
      return 24;
    case kBlockIdWatermark:
      return kWatermarkBlockSize;
    case kBlockIdPoster:
      return kPosterBlockSize;
    case kBlockIdSecurityWatermark:
      return 196;
    case kBlockIdSecurityPackage:
      return kSecurityPackageBlockSize;
    default:
      return 0;
  }
}

void CPrinterData::CopyPrivateBlockById(DEVMODEW* pSource, DEVMODEW* pTarget, WORD wMainID) {
  if (!pSource || !pTarget) return;
  // The lookups offer only blocks whose content may be read: a damaged
  // source block counts as missing, and a damaged target block is replaced.
  const PrivateBlockHeader* pFrom = FindPrivateBlockById(pSource, wMainID);
  PrivateBlockHeader* pTo = FindPrivateBlockById(pTarget, wMainID);

  std::unique_ptr<BYTE[]> made;
  if (!pTo) {
    const DWORD cbBlock = pFrom ? pFrom->dwSize : GetDefaultPrivateBlockSize(wMainID);
    if (cbBlock < kPrivateBlockHeaderSize) return;
    made.reset(new (std::nothrow) BYTE[cbBlock]());
    if (!made) return;
    pTo = reinterpret_cast<PrivateBlockHeader*>(made.get());
    *pTo = PrivateBlockHeader{kPrivateBlockSignature, wMainID, 0, kPrivateBlockVersion, 0, cbBlock};
  }

  if (pFrom && pFrom->wVersion >= kPrivateBlockOldestVersion) {
    const DWORD cbCommon = pFrom->dwSize < pTo->dwSize ? pFrom->dwSize : pTo->dwSize;
    std::memmove(reinterpret_cast<BYTE*>(pTo) + kPrivateBlockHeaderSize,
                 reinterpret_cast<const BYTE*>(pFrom) + kPrivateBlockHeaderSize, cbCommon - kPrivateBlockHeaderSize);
  }

  if (made) PutPrivateBlock(pTo, pTarget);
}

DWORD CPrinterData::BackupDevMode() {
  if (m_pDevModeBackup) return 0;
  DEVMODEW* pDevMode = GetDevModeW();
  if (!pDevMode) return ERROR_INVALID_DATA;
  DWORD cb = GetDevModeSizeW();
  if (IsCurrentDevMode(pDevMode) && cb > m_cbDevmode) cb = m_cbDevmode;
  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[cb ? cb : 1]());
  if (!copy) {
    const DWORD dwError = GetLastError();
    return dwError ? dwError : ERROR_NOT_ENOUGH_MEMORY;
  }
  std::memcpy(copy.get(), pDevMode, cb);
  m_pDevModeBackup = std::move(copy);
  return 0;
}

DEVMODEW* CPrinterData::GetDevModeBackup() { return reinterpret_cast<DEVMODEW*>(m_pDevModeBackup.get()); }
