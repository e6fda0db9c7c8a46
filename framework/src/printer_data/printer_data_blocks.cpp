// CPrinterData: the private DEVMODE area. Lookups, adding, replacing and
// removing blocks, and the normalisation of an odd-sized DEVMODE.
//
// Every lookup keeps its own rule for when a header may be read and when a
// match counts (see the walks below); all of them read only whole headers
// inside the private area, stop at a block that runs past it, and offer only
// blocks whose content may be read (IsPrivateBlockUsable). Removing and
// replacing locate a block by its header alone, so that a damaged block can
// be replaced.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/printer_data.h"

namespace {

// FindPrivateBlock, FindPrivateBlockIn, FindMainPrivateData.
constexpr PrivateBlockWalk kFindWalk{.headerRule = PrivateBlockHeaderRule::kHeaderBeforeEnd,
                                     .bEndBeforeAreaEnd = true,
                                     .bAnySubId = false,
                                     .bUsableOnly = true};
// FindPrivateBlockLimited: headers are read up to the end of the area.
constexpr PrivateBlockWalk kLimitedWalk{.headerRule = PrivateBlockHeaderRule::kOffsetBeforeEnd,
                                        .bEndBeforeAreaEnd = true,
                                        .bAnySubId = false,
                                        .bUsableOnly = true};
// FindPrivateBlockById: any sub-id.
constexpr PrivateBlockWalk kByIdWalk{.headerRule = PrivateBlockHeaderRule::kHeaderBeforeEnd,
                                     .bEndBeforeAreaEnd = true,
                                     .bAnySubId = true,
                                     .bUsableOnly = true};
// FindPrivateBlockInW, FindPrivateBlockInA: a block may end with the area.
constexpr PrivateBlockWalk kRepairWalk{.headerRule = PrivateBlockHeaderRule::kOffsetBeforeEnd,
                                       .bEndBeforeAreaEnd = false,
                                       .bAnySubId = false,
                                       .bUsableOnly = true};
// PutPrivateBlock, RemovePrivateBlock: the block to replace or delete,
// whatever its content.
constexpr PrivateBlockWalk kLocateWalk{.headerRule = PrivateBlockHeaderRule::kHeaderBeforeEnd,
                                       .bEndBeforeAreaEnd = true,
                                       .bAnySubId = false,
                                       .bUsableOnly = false};

// A private copy of a caller's block, for when the block may lie in bytes
// that are about to move or be freed.
std::unique_ptr<BYTE[]> CopyBlock(const PrivateBlockHeader* pBlock) {
  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[pBlock->dwSize]);
  if (copy) std::memcpy(copy.get(), pBlock, pBlock->dwSize);
  return copy;
}

}  // namespace

DWORD CPrinterData::PrivateAreaSizeOf(const DEVMODEW* pDevMode) const {
  if (!IsCurrentDevMode(pDevMode)) return pDevMode->dmDriverExtra;
  if (pDevMode->dmSize >= m_cbDevmode) return 0;
  const DWORD cbInBuffer = m_cbDevmode - pDevMode->dmSize;
  return pDevMode->dmDriverExtra < cbInBuffer ? pDevMode->dmDriverExtra : cbInBuffer;
}

PrivateBlockHeader* CPrinterData::FindPrivateBlock(WORD wMainID, WORD wSubID) {
  DEVMODEW* pDevMode = GetDevModeW();
  if (!pDevMode) return nullptr;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), wMainID, wSubID, kFindWalk).pBlock;
}

PrivateBlockHeader* CPrinterData::FindPrivateBlockIn(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) {
  if (!pDevMode) return nullptr;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), wMainID, wSubID, kFindWalk).pBlock;
}

PrivateBlockHeader* CPrinterData::FindMainPrivateData(DEVMODEW* pDevMode) {
  if (!pDevMode || pDevMode->dmSize != kDevModeWPublicSize) return nullptr;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), kBlockIdMain, 0, kFindWalk).pBlock;
}

PrivateBlockHeader* CPrinterData::FindPrivateBlockLimited(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) {
  if (!pDevMode) return nullptr;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), wMainID, wSubID, kLimitedWalk).pBlock;
}

PrivateBlockHeader* CPrinterData::FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) {
  if (!pDevMode) return nullptr;
  if (pDevMode->dmDriverExtra != kPrivateAreaSize)
    DebugPrint(" *** Possible ERROR:  dmDriverExtra = %d is not the same as max =%d\n", pDevMode->dmDriverExtra,
               kPrivateAreaSize);
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), wMainID, 0, kByIdWalk).pBlock;
}

PrivateBlockHeader* CPrinterData::FindPrivateBlockInW(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) {
  if (!GetDevModeW() || !pDevMode) return nullptr;
  const PrivateBlockWalkResult result =
      WalkPrivateBlocks(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), wMainID, wSubID, kRepairWalk);
  if (result.bDamaged) {
    // Everything from the damaged header on is no longer part of the DEVMODE.
    pDevMode->dmDriverExtra = static_cast<WORD>(result.dwDamagedOffset);
    if (IsCurrentDevMode(pDevMode)) ForgetMainPrivateData();
  }
  return result.pBlock;
}

PrivateBlockHeader* CPrinterData::FindPrivateBlockInA(DEVMODEA* pDevMode, WORD wMainID, WORD wSubID) {
  if (!GetDevModeW() || !pDevMode) return nullptr;
  const PrivateBlockWalkResult result =
      WalkPrivateBlocks(GetPrivateArea(pDevMode), pDevMode->dmDriverExtra, wMainID, wSubID, kRepairWalk);
  if (result.bDamaged) pDevMode->dmDriverExtra = static_cast<WORD>(result.dwDamagedOffset);
  return result.pBlock;
}

DWORD CPrinterData::GetPrivateDataUsedSize(DEVMODEW* pDevMode) {
  if (!pDevMode) return 0;
  return GetPrivateAreaUsedSize(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode));
}

PrivateBlockHeader* CPrinterData::GetMainPrivateData() {
  if (m_pMainPrivate && m_pDevmode && m_pMainPrivate->dwSignature == kPrivateBlockSignature &&
      m_pMainPrivate->wMainID == kBlockIdMain && m_pMainPrivate->wSubID == 0)
    return m_pMainPrivate;
  m_pMainPrivate = FindPrivateBlock(kBlockIdMain, 0);
  return m_pMainPrivate;
}

bool CPrinterData::NormalizeDevModeSize() {
  if (!m_pDevmode) return false;
  BYTE* pNew = AllocDevModeBytes(kDevModeWSize);
  if (!pNew) return false;

  const auto* pOld = reinterpret_cast<const BYTE*>(m_pDevmode);
  const WORD wOldSize = m_pDevmode->dmSize;
  DWORD cbPublic = wOldSize < kDevModeWPublicSize ? wOldSize : kDevModeWPublicSize;
  if (cbPublic > m_cbDevmode) cbPublic = m_cbDevmode;
  std::memcpy(pNew, pOld, cbPublic);
  DWORD cbPrivate = PrivateAreaSizeOf(m_pDevmode);
  if (cbPrivate > kPrivateAreaSize) cbPrivate = kPrivateAreaSize;
  std::memcpy(pNew + kDevModeWPublicSize, pOld + wOldSize, cbPrivate);

  auto* pDevMode = reinterpret_cast<DEVMODEW*>(pNew);
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  ReplaceDevModeW(pNew, kDevModeWSize);
  return true;
}

bool CPrinterData::AddPrivateBlock(const PrivateBlockHeader* pBlock) {
  DEVMODEW* pDevMode = GetDevModeW();
  if (!pDevMode || !(m_dwState & kStateVerifying)) return false;
  if (!IsPrivateBlockHeaderSound(pBlock) || pBlock->dwSize >= kPrivateAreaSize) return false;

  std::unique_ptr<BYTE[]> copy;
  if (pDevMode->dmDriverExtra != kPrivateAreaSize) {
    // The block may lie in the DEVMODE that is about to be replaced.
    copy = CopyBlock(pBlock);
    if (!copy || !NormalizeDevModeSize()) return false;
    pBlock = reinterpret_cast<const PrivateBlockHeader*>(copy.get());
    pDevMode = m_pDevmode;
  }

  BYTE* pArea = GetPrivateArea(pDevMode);
  const DWORD cbArea = PrivateAreaSizeOf(pDevMode);
  const DWORD cbUsed = GetPrivateAreaUsedSize(pArea, cbArea);
  // One byte of the area always stays free.
  if (pBlock->dwSize >= cbArea - cbUsed) return false;
  std::memmove(pArea + cbUsed, pBlock, pBlock->dwSize);

  if (m_pDevmodeA) {
    FreeDevModeA();
    ConvertDevModeWToA();
  }
  m_dwState |= kStateDevModeModified;
  return true;
}

bool CPrinterData::PutPrivateBlock(const PrivateBlockHeader* pBlock, DEVMODEW* pDevMode) {
  if (!pBlock || !pDevMode || !IsPrivateBlockHeaderSound(pBlock)) return false;
  BYTE* pArea = GetPrivateArea(pDevMode);
  const DWORD cbArea = PrivateAreaSizeOf(pDevMode);
  const DWORD cbBlock = pBlock->dwSize;

  PrivateBlockHeader* pOld = WalkPrivateBlocks(pArea, cbArea, pBlock->wMainID, pBlock->wSubID, kLocateWalk).pBlock;
  if (pOld && pOld->dwSize == cbBlock) {
    std::memmove(pOld, pBlock, cbBlock);
    return true;
  }

  // Decide whether the new block fits before anything is removed, so that a
  // refused block leaves the DEVMODE as it was.
  const DWORD cbUsed = GetPrivateAreaUsedSize(pArea, cbArea);
  const DWORD cbUsedAfter = pOld ? cbUsed - pOld->dwSize : cbUsed;
  if (cbBlock >= cbArea - cbUsedAfter) return false;

  std::unique_ptr<BYTE[]> copy;
  if (pOld) {
    copy = CopyBlock(pBlock);  // the block may lie in the bytes that move
    if (!copy) return false;
    pBlock = reinterpret_cast<const PrivateBlockHeader*>(copy.get());
    RemovePrivateBlockFromArea(pArea, cbArea, pOld);
    if (IsCurrentDevMode(pDevMode)) ForgetMainPrivateData();
  }
  std::memmove(pArea + cbUsedAfter, pBlock, cbBlock);
  return true;
}

bool CPrinterData::RemovePrivateBlock(WORD wMainID, WORD wSubID) {
  DEVMODEW* pDevMode = GetDevModeW();
  if (!pDevMode || !(m_dwState & kStateVerifying)) return false;
  BYTE* pArea = GetPrivateArea(pDevMode);
  const DWORD cbArea = PrivateAreaSizeOf(pDevMode);
  PrivateBlockHeader* pBlock = WalkPrivateBlocks(pArea, cbArea, wMainID, wSubID, kLocateWalk).pBlock;
  if (!pBlock || !RemovePrivateBlockFromArea(pArea, cbArea, pBlock)) return false;
  ForgetMainPrivateData();
  m_dwState |= kStateDevModeModified;
  return true;
}
