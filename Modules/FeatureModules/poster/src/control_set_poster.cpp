// The poster module's control-set collection (control_set_poster.h).
#include "poster/control_set_poster.h"

#include <new>

#include "poster/poster_tab.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/control_set_api.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/private_block_view.h"

namespace {

constexpr WORD kMaxTilesPerSide = 5;
constexpr WORD kMaxPrintFormat = 2;
constexpr WORD kMaxPrintRange = 1;
constexpr DWORD kMaxOverlap = 1200;
constexpr DWORD kMaxTileCount = 25;

PrivateBlockHeader ReadHeader(const void* pBlock) {
  PrivateBlockHeader header;
  std::memcpy(&header, pBlock, sizeof(header));
  return header;
}

PrivateBlockHeader CurrentHeader() {
  return PrivateBlockHeader{kPrivateBlockSignature, kBlockIdPoster, 0, kPrivateBlockVersion, 0, kPosterBlockSize};
}

}  // namespace

bool IsPosterBlockValid(const PrivateBlockHeader* pHeader) {
  if (!pHeader) return false;
  const PrivateBlockHeader h = ReadHeader(pHeader);
  return h.dwSignature == kPrivateBlockSignature && h.wSubID == 0 && h.wVersion == kPrivateBlockVersion &&
         h.dwSize == kPosterBlockSize;
}

PosterBlock MakeDefaultPosterBlock() {
  PosterBlock block{};
  block.header = CurrentHeader();
  block.dwTiling = kPosterNoTiling;
  block.dwTileCount = 1;
  return block;
}

bool CheckPosterBlock(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode) {
  if (!pPrinterData || !pDevMode) return false;
  const WORD cbExtra = pDevMode->dmDriverExtra;
  if (!IsKnownPrivateAreaSize(cbExtra)) return false;
  PrivateBlockHeader* pBlock = pPrinterData->FindPrivateBlockById(pDevMode, kBlockIdPoster);
  if (!pBlock) return true;
  const PrivateBlockHeader h = ReadHeader(pBlock);
  bool bValid = h.dwSignature == kPrivateBlockSignature && h.wSubID == 0 && h.dwSize == kPosterBlockSize &&
                h.wVersion >= kPrivateBlockOldestVersion && h.wVersion <= kPrivateBlockVersion;
  if (IsPrivateAreaTooSmallFor(h.wVersion, cbExtra)) bValid = false;

  const PrivateBlockView b = ViewPrivateBlock(pDevMode, pBlock, h.dwSize);
  DWORD dwTiling = 0;
  if (b.Get(offsetof(PosterBlock, dwTiling), &dwTiling) &&
      (LOWORD(dwTiling) > kMaxTilesPerSide || HIWORD(dwTiling) > kMaxTilesPerSide)) {
    b.Put<DWORD>(offsetof(PosterBlock, dwTiling), kPosterNoTiling);
    bValid = false;
  }
  WORD w = 0;
  if (b.Get(offsetof(PosterBlock, wPrintFormat), &w) && w > kMaxPrintFormat) {
    b.Put<WORD>(offsetof(PosterBlock, wPrintFormat), 0);
    bValid = false;
  }
  if (b.Get(offsetof(PosterBlock, wPrintRange), &w) && w > kMaxPrintRange) {
    b.Put<WORD>(offsetof(PosterBlock, wPrintRange), 0);
    bValid = false;
  }
  DWORD dw = 0;
  if (b.Get(offsetof(PosterBlock, dwOverlap), &dw) && dw > kMaxOverlap) {
    b.Put<DWORD>(offsetof(PosterBlock, dwOverlap), 0);
    bValid = false;
  }
  if (b.Get(offsetof(PosterBlock, dwTileCount), &dw) && dw > kMaxTileCount) {
    b.Put<DWORD>(offsetof(PosterBlock, dwTileCount), 1);
    bValid = false;
  }
  b.ClampNegative(offsetof(PosterBlock, bOverlap));
  b.ClampNegative(offsetof(PosterBlock, bCropMarks));
  b.ClampNegative(offsetof(PosterBlock, bAssemblyMarks));
  constexpr size_t kRangeBytes = sizeof(PosterBlock::szPageRange);
  if (b.Has(offsetof(PosterBlock, szPageRange), kRangeBytes) &&
      !b.IsTerminated(offsetof(PosterBlock, szPageRange), kRangeBytes, 1)) {
    std::memset(b.p + offsetof(PosterBlock, szPageRange), 0, kRangeBytes);
    bValid = false;
  }
  return bValid;
}

CControlSetPoster::CControlSetPoster(HINSTANCE hModule) : CBlockCollection(hModule, kBlockIdPoster) {
  m_pTab = new (std::nothrow) ApiControlSetPoster(this, hModule);
}



bool CControlSetPoster::CheckPrivateData(CApiPrinterData* pPrinterData) {
  if (!pPrinterData || !pPrinterData->GetDevModeW()) return false;
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdPoster, 0);
  if (m_pBlock && !IsPosterBlockValid(m_pBlock)) RemoveOwnBlock(pPrinterData);
  if (!m_pBlock) {
    RemoveEveryOwnBlock(pPrinterData);
    const PosterBlock block = MakeDefaultPosterBlock();
    pPrinterData->AddPrivateBlock(&block.header);
  }
  CApiPrinterData* pOwn = m_pPrinterData ? m_pPrinterData : pPrinterData;
  m_pBlock = pOwn->FindPrivateBlock(kBlockIdPoster, 0);
  // Where the default block found no room, the lookup may still offer a
  // damaged block that could not be removed: that is no valid block.
  if (!IsPosterBlockValid(m_pBlock)) m_pBlock = nullptr;
  return m_pBlock != nullptr;
}

void CControlSetPoster::DevModeChanged(CApiPrinterData* pPrinterData) {
  RefreshWorkingCopy(pPrinterData, &m_working, CurrentHeader());
}

bool CControlSetPoster::Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  if (!pPrinterData || !pInput || !pOutput) return false;
  if (!CheckPosterBlock(pPrinterData, pInput)) return false;
  AfterDevModeChanged();
  PrivateBlockHeader* pSource = pPrinterData->FindPrivateBlockById(pInput, kBlockIdPoster);
  PrivateBlockHeader* pDest = pPrinterData->FindPrivateBlockById(pOutput, kBlockIdPoster);
  if (!pSource || !pDest) return false;
  const PrivateBlockHeader src = ReadHeader(pSource);
  const PrivateBlockHeader dst = ReadHeader(pDest);
  if (src.wVersion < kPrivateBlockOldestVersion) return false;
  // The destination's own size when its header is usable, else the
  // source's; never past either private area.
  const bool bDestUsable =
      dst.dwSignature == kPrivateBlockSignature && dst.wVersion >= kPrivateBlockOldestVersion && dst.dwSize > 0;
  const PrivateBlockView in = ViewPrivateBlock(pInput, pSource, src.dwSize);
  const PrivateBlockView out = ViewPrivateBlock(pOutput, pDest, bDestUsable ? dst.dwSize : src.dwSize);
  const DWORD n = std::min(in.cb, out.cb);
  if (n <= kPrivateBlockHeaderSize || pSource == pDest) return false;
  std::memmove(out.p + kPrivateBlockHeaderSize, in.p + kPrivateBlockHeaderSize, n - kPrivateBlockHeaderSize);
  return true;
}

bool CControlSetPoster::ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  try {
    return Convert(pPrinterData, pInput, pOutput);
  } catch (...) {
    DebugPrint(" *** CControlSetPoster::ConvertPrivateData() Caught any exception! \n");
  }
  return false;
}
