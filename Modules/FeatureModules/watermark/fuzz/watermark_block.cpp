// Arbitrary bytes as two private areas holding block 20000 (see
// block_collection_fuzz_support.h): the watermark collection checks the first
// and converts from and into it, after the block check of the second; every
// field the check repairs is then in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "block_collection_fuzz_support.h"
#include "watermark/control_set_watermark.h"

namespace {

// After a check that passed, the fields it repairs are in range.
void ExpectRepaired(zvtest::FuzzPrinterData& pd, DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pd.FindPrivateBlockById(pDevMode, kBlockIdWatermark);
  if (!p) return;
  PrivateBlockHeader h;
  std::memcpy(&h, p, sizeof(h));
  if (h.dwSize < kWatermarkBlockSize || BytesLeftInPrivateArea(pDevMode, p) < kWatermarkBlockSize) return;
  WatermarkBlock b;
  std::memcpy(&b, p, sizeof(b));
  if (b.PageMode < 0 || b.PageMode > 3 || b.Enabled < 0 || b.OnCover < 0) std::abort();
  if (h.wVersion >= 333 && (b.ImageColor < 0 || b.ImageScale < 0 || b.ImageScale > 1000 || b.ImageOpacity < 0 ||
                            b.ImageOpacity > 100))
    std::abort();
  if (h.wVersion >= 309 && (!std::memchr(b.PageList, 0, sizeof(b.PageList))))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvtest::BlockFuzzInput input;
  if (!zvtest::ReadBlockFuzzInput(data, size, &input)) return 0;
  zvtest::FuzzPrinterData pd;
  pd.bRaw = input.bRaw;
  if (CheckWatermarkBlock(&pd, input.Second())) ExpectRepaired(pd, input.Second());
  zvtest::RunBlockCollection<CControlSetWatermark>(pd, input, IsWatermarkBlockValid);
  return 0;
}
