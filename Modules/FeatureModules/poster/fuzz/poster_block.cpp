// Arbitrary bytes as two private areas holding block 50000 (see
// block_collection_fuzz_support.h): the poster collection checks the first
// and converts from and into it, after the block check of the second; every
// field the check repairs is then in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "block_collection_fuzz_support.h"
#include "poster/control_set_poster.h"

namespace {

// After a check that passed, the fields it repairs are in range.
void ExpectRepaired(zvtest::FuzzPrinterData& pd, DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pd.FindPrivateBlockById(pDevMode, kBlockIdPoster);
  if (!p) return;
  PrivateBlockHeader h;
  std::memcpy(&h, p, sizeof(h));
  if (h.dwSize < kPosterBlockSize || BytesLeftInPrivateArea(pDevMode, p) < kPosterBlockSize) return;
  PosterBlock b;
  std::memcpy(&b, p, sizeof(b));
  if (LOWORD(b.dwTiling) > 5 || HIWORD(b.dwTiling) > 5 || b.wPrintFormat > 2 || b.wPrintRange > 1 ||
      b.dwOverlap > 1200 || b.dwTileCount > 25 || static_cast<INT>(b.bOverlap) < 0 ||
      static_cast<INT>(b.bCropMarks) < 0 || static_cast<INT>(b.bAssemblyMarks) < 0 ||
      !std::memchr(b.szPageRange, 0, sizeof(b.szPageRange)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvtest::BlockFuzzInput input;
  if (!zvtest::ReadBlockFuzzInput(data, size, &input)) return 0;
  zvtest::FuzzPrinterData pd;
  pd.bRaw = input.bRaw;
  if (CheckPosterBlock(&pd, input.Second())) ExpectRepaired(pd, input.Second());
  zvtest::RunBlockCollection<CControlSetPoster>(pd, input, IsPosterBlockValid);
  return 0;
}
