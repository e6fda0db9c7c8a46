// The private DEVMODE area: block checks and the bounded chain walk.
#include "framework/private_block.h"

#include <cstdint>
#include <cstring>

DWORD GetFixedPrivateBlockSize(WORD wMainID) {
  switch (wMainID) {
    case kBlockIdMain:
      return kMainBlockSize;
    case kBlockIdPdlSetting:
      return kPdlSettingBlockSize;
    case kBlockIdWatermark:
      return kWatermarkBlockSize;
    case kBlockIdPoster:
      return kPosterBlockSize;
    case kBlockIdSecurityPackage:
      return kSecurityPackageBlockSize;
    default:
      return 0;
  }
}

bool IsPrivateBlockHeaderSound(const PrivateBlockHeader* pHeader) {
  return pHeader && pHeader->dwSignature == kPrivateBlockSignature && pHeader->dwSize >= kPrivateBlockHeaderSize;
}

bool IsPrivateBlockUsable(const PrivateBlockHeader* pHeader) {
  if (!IsPrivateBlockHeaderSound(pHeader)) return false;
  const DWORD dwFixed = GetFixedPrivateBlockSize(pHeader->wMainID);
  if (dwFixed == 0) return true;
  if (pHeader->wVersion >= kPrivateBlockVersion) return pHeader->dwSize >= dwFixed;
  return pHeader->wVersion >= kPrivateBlockOldestVersion;
}

PrivateBlockWalkResult WalkPrivateBlocks(BYTE* pArea, DWORD cbArea, WORD wMainID, WORD wSubID,
                                         const PrivateBlockWalk& rule) {
  PrivateBlockWalkResult result;
  if (!pArea) return result;
  const ULONGLONG cbEnd = cbArea;
  ULONGLONG offset = 0;
  for (;;) {
    if (rule.headerRule == PrivateBlockHeaderRule::kHeaderBeforeEnd) {
      if (offset + kPrivateBlockHeaderSize >= cbEnd) return result;
    } else {
      // A tail shorter than a header cannot be read; it is left alone.
      if (offset >= cbEnd || offset + kPrivateBlockHeaderSize > cbEnd) return result;
    }
    auto* pHeader = reinterpret_cast<PrivateBlockHeader*>(pArea + offset);
    const ULONGLONG end = offset + pHeader->dwSize;
    if (!IsPrivateBlockHeaderSound(pHeader) || end > cbEnd) {
      result.bDamaged = true;
      result.dwDamagedOffset = static_cast<DWORD>(offset);
      return result;
    }
    const bool bMatch = pHeader->wMainID == wMainID && (rule.bAnySubId || pHeader->wSubID == wSubID);
    if (bMatch && (!rule.bEndBeforeAreaEnd || end < cbEnd) && (!rule.bUsableOnly || IsPrivateBlockUsable(pHeader))) {
      result.pBlock = pHeader;
      return result;
    }
    offset = end;
  }
}

DWORD GetPrivateAreaUsedSize(const BYTE* pArea, DWORD cbArea) {
  if (!pArea) return 0;
  ULONGLONG offset = 0;
  while (offset + kPrivateBlockHeaderSize <= cbArea) {
    const auto* pHeader = reinterpret_cast<const PrivateBlockHeader*>(pArea + offset);
    if (!IsPrivateBlockHeaderSound(pHeader) || offset + pHeader->dwSize > cbArea) break;
    offset += pHeader->dwSize;
  }
  return static_cast<DWORD>(offset);
}

bool RemovePrivateBlockFromArea(BYTE* pArea, DWORD cbArea, PrivateBlockHeader* pBlock) {
  if (!pArea || !pBlock) return false;
  const auto uBlock = reinterpret_cast<uintptr_t>(pBlock);
  const auto uArea = reinterpret_cast<uintptr_t>(pArea);
  if (uBlock < uArea) return false;
  const ULONGLONG offset = uBlock - uArea;
  if (offset + kPrivateBlockHeaderSize > cbArea || !IsPrivateBlockHeaderSound(pBlock)) return false;
  const ULONGLONG size = pBlock->dwSize;
  const ULONGLONG end = offset + size;
  if (end > cbArea) return false;
  std::memmove(pArea + offset, pArea + end, static_cast<size_t>(cbArea - end));
  std::memset(pArea + (cbArea - size), 0, static_cast<size_t>(size));
  return true;
}
