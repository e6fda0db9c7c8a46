// CPrinterData: the sweep that drops from the current DEVMODE the private
// blocks of modules that are no longer installed.
//
// A module declares the id and sub-id of its block in its module record; a
// block that no record declares belongs to a module that was removed. The
// PDL-setting mirror (1001) and the index-tab data (60004) belong to the
// driver itself and always stay.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"

namespace {

constexpr DWORD PairOf(WORD wMainID, WORD wSubID) { return (static_cast<DWORD>(wMainID) << 16) | wSubID; }

// The private-data pairs of every installed module record; empty when they
// cannot be listed.
std::vector<DWORD> InstalledPairs(CModuleMgr& mgr) {
  // The records may change between counting and listing: a few tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD dwCount = 0;
    mgr.Records().GetModuleIdList(nullptr, &dwCount);
    if (dwCount == 0) return {};
    std::vector<DWORD> ids(dwCount);
    if (mgr.Records().GetModuleIdList(ids.data(), &dwCount)) {
      ids.resize(std::min<size_t>(dwCount, ids.size()));
      return ids;
    }
  }
  return {};
}

}  // namespace

bool CPrinterData::RemoveOrphanPrivateBlocks() {
  ZV_TRACE_SCOPE("CPrinterData::RemoveOrphanPrivateBlocks()");
  CModuleMgr* pMgr = GetModuleMgr();
  if (!pMgr) return false;
  // Every record counts, however many modules are installed: a block left
  // off the list would be deleted although its module is there.
  const std::vector<DWORD> pairs = InstalledPairs(*pMgr);
  if (pairs.empty()) return true;

  DEVMODEW* pDevMode = GetDevModeW();
  if (!pDevMode) return false;
  if (pDevMode->dmDriverExtra != kPrivateAreaSize) {
    if (!NormalizeDevModeSize()) return false;
    pDevMode = GetDevModeW();
  }

  const BYTE* pArea = GetPrivateArea(pDevMode);
  const DWORD cbArea = PrivateAreaSizeOf(pDevMode);
  DWORD offset = 0;
  while (offset < cbArea && cbArea - offset >= kPrivateBlockHeaderSize) {
    PrivateBlockHeader header;
    std::memcpy(&header, pArea + offset, sizeof(header));
    if (!IsPrivateBlockHeaderSound(&header) || header.dwSize > cbArea - offset) break;
    const bool bKeep = header.wMainID == kBlockIdPdlSetting || header.wMainID == kBlockIdTabPrint ||
                       std::find(pairs.begin(), pairs.end(), PairOf(header.wMainID, header.wSubID)) != pairs.end();
    // A removed block's successor moves to the same offset; a block that
    // cannot be removed is passed over.
    if (bKeep || !RemovePrivateBlock(header.wMainID, header.wSubID)) {
      offset += header.dwSize;
    } else {
      DebugPrint("CPrinterData::RemoveOrphanPrivateBlocks() - removed block %u/%u\n", header.wMainID, header.wSubID);
    }
  }
  return true;
}
