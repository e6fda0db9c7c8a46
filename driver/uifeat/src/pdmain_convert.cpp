// Conversion of older pdMain layouts (versions 284 to 345) to the current one.
//
// Older layouts keep the offsets of the fields they have and are shorter; the
// fields they lack take their defaults. Two fields moved: blocks below
// version 326 hold the insert-page list packed into +128..+143, and blocks
// below version 327 mark the TrueType-option rule in the last byte of their
// DEVMODE instead of flag bit 31.
#include <cstring>

#include "uifeat/main_control_sets.h"

namespace {

constexpr size_t kOldInsertListCount = 10;
constexpr DWORD kInsertFlagsMask = 0x7;  // on, front, back
constexpr WORD kNineBits = 0x1FF;

// The ten page numbers of the packed list: +128 bits 3-11, 12-20, 21-29;
// +132 and +136 bits 0-8, 9-17, 18-26; +140 bits 0-8.
void UnpackOldInsertList(const PDMAIN& pd, WORD (&pages)[kOldInsertListCount]) {
  const DWORD first = pd.Insert.dwFlags;
  const DWORD* rest = pd.Insert.dwOldPageList;
  pages[0] = static_cast<WORD>((first >> 3) & kNineBits);
  pages[1] = static_cast<WORD>((first >> 12) & kNineBits);
  pages[2] = static_cast<WORD>((first >> 21) & kNineBits);
  for (int word = 0; word < 2; ++word) {
    pages[3 + 3 * word] = static_cast<WORD>(rest[word] & kNineBits);
    pages[4 + 3 * word] = static_cast<WORD>((rest[word] >> 9) & kNineBits);
    pages[5 + 3 * word] = static_cast<WORD>((rest[word] >> 18) & kNineBits);
  }
  pages[9] = static_cast<WORD>(rest[2] & kNineBits);
}

}  // namespace

void UnpackOldInsertPages(PDMAIN* pd) {
  if (!pd) return;
  WORD pages[kOldInsertListCount];
  UnpackOldInsertList(*pd, pages);
  std::memset(pd->wInsertPages, 0, sizeof(pd->wInsertPages));
  std::memcpy(pd->wInsertPages, pages, sizeof(pages));
}

PdMainState ClassifyPdMain(const PrivateBlockHeader* pBlock) {
  if (!pBlock || pBlock->dwSignature != kPrivateBlockSignature || pBlock->wMainID != kPdMainId ||
      pBlock->wSubID != kPdMainSubId)
    return PdMainState::kBad;
  if (pBlock->wVersion == kPdMainVersion)
    return pBlock->dwSize == kPdMainSize ? PdMainState::kCurrent : PdMainState::kBad;
  if (pBlock->wVersion >= kPdMainOldestVersion && pBlock->wVersion < kPdMainVersion &&
      pBlock->dwSize >= kPrivateBlockHeaderSize)
    return PdMainState::kOlder;
  return PdMainState::kBad;
}

bool ConvertPdMain(const BYTE* pOld, size_t cbOld, PdMainTrueTypeMark mark, PDMAIN* pInOut) {
  if (!pOld || !pInOut || cbOld < sizeof(PrivateBlockHeader)) return false;
  PrivateBlockHeader header;
  std::memcpy(&header, pOld, sizeof(header));
  if (ClassifyPdMain(&header) == PdMainState::kBad || header.dwSize > cbOld) return false;

  const size_t cbCopy = header.dwSize < kPdMainSize ? header.dwSize : kPdMainSize;
  auto* pNew = reinterpret_cast<BYTE*>(pInOut);
  std::memcpy(pNew + sizeof(PrivateBlockHeader), pOld + sizeof(PrivateBlockHeader),
              cbCopy - sizeof(PrivateBlockHeader));

  PDMAIN& pd = *pInOut;
  if (header.wVersion < kPdMainVersionInsertList) {
    UnpackOldInsertPages(&pd);
    pd.Insert.dwFlags &= kInsertFlagsMask;
    std::memset(pd.Insert.dwOldPageList, 0, sizeof(pd.Insert.dwOldPageList));
  }
  if (header.wVersion < kPdMainVersionTrueTypeFlag) {
    if (mark == PdMainTrueTypeMark::kSet)
      pd.dwFlags |= kPdMainFlagTrueTypeRuleDone;
    else if (mark == PdMainTrueTypeMark::kClear)
      pd.dwFlags &= ~kPdMainFlagTrueTypeRuleDone;
  }
  pd.header = PrivateBlockHeader{kPrivateBlockSignature, kPdMainId, kPdMainSubId, kPdMainVersion, 0, kPdMainSize};
  return true;
}

PdMainTrueTypeMark GetOldTrueTypeMark(const DEVMODEW* pDevMode) {
  constexpr WORD kMinPrivateArea = 2048;
  if (!pDevMode || pDevMode->dmDriverExtra < kMinPrivateArea) return PdMainTrueTypeMark::kUnknown;
  const BYTE* pLast =
      reinterpret_cast<const BYTE*>(pDevMode) + pDevMode->dmSize + static_cast<DWORD>(pDevMode->dmDriverExtra) - 1;
  return *pLast == 1 ? PdMainTrueTypeMark::kSet : PdMainTrueTypeMark::kClear;
}
