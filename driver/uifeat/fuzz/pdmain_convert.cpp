// Arbitrary bytes as an older (or current) pdMain block taken from a
// received DEVMODE. The first byte picks the TrueType marker, the rest is the
// block, copied into a buffer of exactly its size so that any read past it is
// a fault. A refused block must leave the defaults untouched; a converted one
// must come out as a current block whose moved insert-page list holds only
// 9-bit page numbers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "uifeat/main_control_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto mark = static_cast<PdMainTrueTypeMark>(data[0] % 3);
  const size_t cbBlock = size - 1;
  std::unique_ptr<BYTE[]> block(new BYTE[cbBlock ? cbBlock : 1]);
  if (cbBlock) std::memcpy(block.get(), data + 1, cbBlock);

  PDMAIN defaults;
  BuildDefaultPdMain(nullptr, &defaults);
  PDMAIN converted = defaults;
  if (!ConvertPdMain(block.get(), cbBlock, mark, &converted)) {
    if (std::memcmp(&converted, &defaults, sizeof(PDMAIN)) != 0) std::abort();
    return 0;
  }
  if (converted.header.dwSignature != kPrivateBlockSignature || converted.header.wMainID != kPdMainId ||
      converted.header.wVersion != kPdMainVersion || converted.header.dwSize != kPdMainSize)
    std::abort();
  WORD wOldVersion = 0;
  std::memcpy(&wOldVersion, block.get() + offsetof(PrivateBlockHeader, wVersion), sizeof(wOldVersion));
  if (wOldVersion < kPdMainVersionInsertList) {
    for (size_t i = 0; i < 50; ++i)
      if (converted.wInsertPages[i] > (i < 10 ? 0x1FF : 0)) std::abort();
    if (converted.Insert.dwFlags > 0x7) std::abort();
  }
  return 0;
}
