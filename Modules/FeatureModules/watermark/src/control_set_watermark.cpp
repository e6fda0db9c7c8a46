// The watermark module's control-set collection (control_set_watermark.h).
#include "watermark/control_set_watermark.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "framework/control_set_api.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block_view.h"
#include "watermark/watermark_module.h"
#include "watermark/watermark_page.h"

namespace {

// Compared with the low byte of a language identifier: 0x0411 has the low byte 0x11, which is 17.
constexpr WORD kLanguageJapanese = 17;
// Versions up to 293 had no valid list index.
constexpr WORD kNoListIndexLastVersion = 293;
// Versions before 307 numbered the four predefined watermarks the other way.
constexpr WORD kReversedListFirstCurrent = 307;
// Versions from 309 on are checked for unterminated names and page lists.
constexpr WORD kTextCheckFirstVersion = 309;
// Versions from 333 on have the image fields.
constexpr WORD kImageFieldsFirstVersion = 333;
// Blocks of this size or less kept OnCover and ListIndex at 188 and 192.
constexpr DWORD kShortBlockSize = 196;
// These two offsets apply to the source block in Convert. The destination is written through the
// offsets of the current WatermarkBlock.
constexpr DWORD kShortOnCoverOffset = 188;
constexpr DWORD kShortListIndexOffset = 192;
constexpr INT kImageScaleMax = 1000;
constexpr INT kImageOpacityMax = 100;
constexpr size_t kNameChars = sizeof(WatermarkBlock::Name) / sizeof(WCHAR);
constexpr size_t kPageListBytes = sizeof(WatermarkBlock::PageList);

// Copies the header out bytewise, so the block needs no particular alignment and the values stay
// the same while the block itself is being rewritten.
PrivateBlockHeader ReadHeader(const void* pBlock) {
  PrivateBlockHeader header;
  std::memcpy(&header, pBlock, sizeof(header));
  return header;
}

}  // namespace

// The strict test: exactly the current version and exactly the current size. CheckWatermarkBlock
// is wider and also accepts older versions, so a block can pass there and still fail here until it
// has been upgraded.
bool IsWatermarkBlockValid(const PrivateBlockHeader* pHeader) {
  if (!pHeader) return false;
  const PrivateBlockHeader h = ReadHeader(pHeader);
  return h.dwSignature == kPrivateBlockSignature && h.wSubID == 0 && h.wVersion == kPrivateBlockVersion &&
         h.dwSize == kWatermarkBlockSize;
}

// Builds the name from the string resource, followed by " 1" unless the language is Japanese. The
// array is zeroed first and at most 39 characters are stored, so the name ends in a zero on every
// path. Without printer data it stays empty.
void MakeDefaultWatermarkName(CApiPrinterData* pPrinterData, WCHAR (&name)[40]) {
  std::memset(name, 0, sizeof(name));
  if (!pPrinterData) return;
  WCHAR szText[256] = {};
  pPrinterData->GetString(kWatermarkStringDefaultName, szText, 256, nullptr, 0);
  szText[255] = 0;
  size_t cch = 0;
  while (cch < kNameChars - 1 && szText[cch]) {
    name[cch] = szText[cch];
    ++cch;
  }
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  // A language the user has set wins over the one the printer data reports.
  const WORD wLanguage =
      (pSetup && pSetup->bUserSetChange) ? LOWORD(pSetup->dwUserLangID) : pPrinterData->GetLanguageId();
  if (LOBYTE(wLanguage) == kLanguageJapanese) return;
  // Each character is tested for room on its own: after a text of 37 characters both fit, after 38
  // only the space does, and after 39 neither.
  for (const WCHAR c : {u' ', u'1'}) {
    if (cch < kNameChars - 1) name[cch++] = c;
  }
}

// Checks the block and also repairs bad fields in place, so the caller's DEVMODE may be changed
// even when the result is false. A DEVMODE without this block counts as good, so a caller that
// needs the block must still look for it.
bool CheckWatermarkBlock(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode) {
  if (!pPrinterData || !pDevMode) return false;
  const WORD cbExtra = pDevMode->dmDriverExtra;
  if (!IsKnownPrivateAreaSize(cbExtra)) return false;
  PrivateBlockHeader* pBlock = pPrinterData->FindPrivateBlockById(pDevMode, kBlockIdWatermark);
  if (!pBlock) return true;
  const PrivateBlockHeader h = ReadHeader(pBlock);
  // A block of the current version is whole only with the current size;
  // older ones are read within their own size.
  bool bSound = h.dwSignature == kPrivateBlockSignature && h.wVersion >= kPrivateBlockOldestVersion &&
                h.wVersion <= kPrivateBlockVersion && h.wSubID == 0 && h.dwSize > 0;
  // Only a current block that is too small is refused here; a larger one still passes.
  if (h.wVersion == kPrivateBlockVersion && h.dwSize < kWatermarkBlockSize) bSound = false;
  if (IsPrivateAreaTooSmallFor(h.wVersion, cbExtra)) return false;

  const PrivateBlockView b = ViewPrivateBlock(pDevMode, pBlock, h.dwSize);
  INT nPageMode = 0;
  // Modes 0 to 3 are the valid ones. Anything else becomes 0, which IsPageSelected treats as every
  // numbered page.
  if (b.Get(offsetof(WatermarkBlock, PageMode), &nPageMode) && (nPageMode < 0 || nPageMode > 3))
    b.Put<INT>(offsetof(WatermarkBlock, PageMode), 0);
  b.ClampNegative(offsetof(WatermarkBlock, Enabled));
  if (h.wVersion >= kTextCheckFirstVersion) {
    // A name without a terminating zero would be read past its field, so it is replaced by the
    // default name. The list index goes back to 0 with it, since it no longer belongs to the new
    // name.
    if (b.Has(offsetof(WatermarkBlock, Name), sizeof(WatermarkBlock::Name)) &&
        !b.IsTerminated(offsetof(WatermarkBlock, Name), kNameChars, sizeof(WCHAR))) {
      WCHAR name[kNameChars];
      MakeDefaultWatermarkName(pPrinterData, name);
      std::memcpy(b.p + offsetof(WatermarkBlock, Name), name, sizeof(name));
      b.Put<DWORD>(offsetof(WatermarkBlock, ListIndex), 0);
    }
    // An unterminated page list is emptied, and IsWatermarkPageListed takes an empty list as every
    // page.
    if (b.Has(offsetof(WatermarkBlock, PageList), kPageListBytes) &&
        !b.IsTerminated(offsetof(WatermarkBlock, PageList), kPageListBytes, 1))
      std::memset(b.p + offsetof(WatermarkBlock, PageList), 0, kPageListBytes);
  }
  b.ClampNegative(offsetof(WatermarkBlock, OnCover));
  if (h.wVersion >= kImageFieldsFirstVersion) {
    b.ClampNegative(offsetof(WatermarkBlock, ImageColor));
    // The scale is a percentage that DrawImage divides by 100, so the limit of 1000 means ten
    // times the size.
    b.ClampRange(offsetof(WatermarkBlock, ImageScale), kImageScaleMax);
    b.ClampRange(offsetof(WatermarkBlock, ImageOpacity), kImageOpacityMax);
  }
  return bSound;
}

// If the allocation fails, m_pTab is left null and the constructor still completes, so users of
// the tab must expect null.
CControlSetWatermark::CControlSetWatermark(HINSTANCE hModule) : CBlockCollection(hModule, kBlockIdWatermark) {
  auto* pPage = new (std::nothrow) ApiControlSetWatermark();
  if (pPage) pPage->SetUIManager(this);
  m_pTab = pPage;
}



// Apart from the header and the name, every field starts at zero. Success is judged by looking the
// block up again and validating it, not by the result of AddPrivateBlock.
bool CControlSetWatermark::AddDefaultBlock(CApiPrinterData* pPrinterData) {
  WatermarkBlock block{};
  block.header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                    kWatermarkBlockSize};
  MakeDefaultWatermarkName(pPrinterData, block.Name);
  pPrinterData->AddPrivateBlock(&block.header);
  // Where the default block found no room, the lookup may still offer a
  // damaged block that could not be removed: that is no valid block.
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdWatermark, 0);
  if (!IsWatermarkBlockValid(m_pBlock)) m_pBlock = nullptr;
  return m_pBlock != nullptr;
}

// Leaves m_pBlock on a current block or returns false. The order matters: an old block is upgraded
// first so that its settings survive, and only what is still invalid after that is removed and
// replaced by a default.
bool CControlSetWatermark::CheckPrivateData(CApiPrinterData* pPrinterData) {
  if (!pPrinterData || !pPrinterData->GetDevModeW()) return false;
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdWatermark, 0);
  // No room for the copy: the old block stays as it is.
  if (!UpgradeOldOwnBlock(pPrinterData)) return false;
  if (m_pBlock && !IsWatermarkBlockValid(m_pBlock)) RemoveOwnBlock(pPrinterData);
  if (m_pBlock) return true;
  // Remaining blocks with this id are cleared before the default is added, so that the lookup in
  // AddDefaultBlock does not find a stale one.
  RemoveEveryOwnBlock(pPrinterData);
  return AddDefaultBlock(pPrinterData);
}

void CControlSetWatermark::DevModeChanged(CApiPrinterData* pPrinterData) {
  RefreshWorkingCopy(pPrinterData, &m_working,
                     PrivateBlockHeader{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                        kWatermarkBlockSize});
}

// Copies the settings from the input block to the output block and then adjusts them for the
// source's age. The steps run from the oldest layout difference to the newest and build on each
// other, so their order must stay. The destination's header is left alone.
bool CControlSetWatermark::Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  if (!pPrinterData || !pInput || !pOutput) return false;
  if (!CheckWatermarkBlock(pPrinterData, pInput)) return false;
  AfterDevModeChanged();
  PrivateBlockHeader* pSource = pPrinterData->FindPrivateBlockById(pInput, kBlockIdWatermark);
  PrivateBlockHeader* pDest = pPrinterData->FindPrivateBlockById(pOutput, kBlockIdWatermark);
  if (!pSource || !pDest) return false;
  const PrivateBlockHeader src = ReadHeader(pSource);
  const PrivateBlockHeader dst = ReadHeader(pDest);
  if (src.wVersion < kPrivateBlockOldestVersion) return false;

  // The destination's room: its own size when its header is usable, else
  // the current layout's; never more than is left of its private area. The
  // source is read within its size and its area.
  const bool bDestUsable =
      dst.dwSignature == kPrivateBlockSignature && dst.wVersion >= kPrivateBlockOldestVersion && dst.dwSize > 0;
  const PrivateBlockView in = ViewPrivateBlock(pInput, pSource, src.dwSize);
  const PrivateBlockView out = ViewPrivateBlock(pOutput, pDest, bDestUsable ? dst.dwSize : kWatermarkBlockSize);
  const DWORD n = std::min(in.cb, out.cb);
  // The header is skipped so that the destination keeps its own version and size. When both are
  // the same block the data is already in place and only the adjustments below are needed.
  if (n > kPrivateBlockHeaderSize && pSource != pDest) {
    std::memmove(out.p + kPrivateBlockHeaderSize, in.p + kPrivateBlockHeaderSize, n - kPrivateBlockHeaderSize);
  }

  // Both old values are read before the first write, because input and output may be the same
  // block and a write could then cover a value not yet fetched. A source shorter than 196 bytes
  // has no list index, so 0 is used.
  if (src.dwSize <= kShortBlockSize) {
    DWORD dwOnCover = 0;
    DWORD dwListIndex = 0;
    in.Get(kShortOnCoverOffset, &dwOnCover);
    if (src.dwSize == kShortBlockSize) in.Get(kShortListIndexOffset, &dwListIndex);
    out.Put<DWORD>(offsetof(WatermarkBlock, dwReserved144), 0);
    out.Put<DWORD>(offsetof(WatermarkBlock, OnCover), dwOnCover);
    out.Put<DWORD>(offsetof(WatermarkBlock, ListIndex), dwListIndex);
  }
  // For these versions a disabled watermark also loses its name. The index is set to 0 here, and
  // the next step turns that into 3, because every version up to 293 is also below 307.
  if (src.wVersion <= kNoListIndexLastVersion) {
    INT nEnabled = 1;
    if (out.Get(offsetof(WatermarkBlock, Enabled), &nEnabled) && nEnabled == 0 &&
        out.Has(offsetof(WatermarkBlock, Name), sizeof(WatermarkBlock::Name)))
      std::memset(out.p + offsetof(WatermarkBlock, Name), 0, sizeof(WatermarkBlock::Name));
    out.Put<DWORD>(offsetof(WatermarkBlock, ListIndex), 0);
  }
  // Mirrors the four predefined entries: 0 becomes 3, 1 becomes 2, and the reverse. An index above
  // 3, such as 7, is kept.
  if (src.wVersion < kReversedListFirstCurrent) {
    DWORD dwListIndex = 0;
    if (out.Get(offsetof(WatermarkBlock, ListIndex), &dwListIndex) && dwListIndex <= 3)
      out.Put<DWORD>(offsetof(WatermarkBlock, ListIndex), 3 - dwListIndex);
  }
  return true;
}

// Runs Convert and turns any exception into false, so none reaches the caller. The output may
// already be partly written by then.
bool CControlSetWatermark::ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  try {
    return Convert(pPrinterData, pInput, pOutput);
  } catch (...) {
    DebugPrint(" *** CControlSetWatermark::ConvertPrivateData() Caught any exception! \n");
  }
  return false;
}
