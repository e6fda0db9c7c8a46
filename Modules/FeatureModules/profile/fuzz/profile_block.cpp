// Arbitrary bytes as two private areas holding block 40000 (see
// block_collection_fuzz_support.h): the profile collection checks the first
// (its block is then the standard one) and converts from and into it.
#include <cstddef>
#include <cstdint>

#include "block_collection_fuzz_support.h"
#include "profile/control_set_profil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvtest::BlockFuzzInput input;
  if (!zvtest::ReadBlockFuzzInput(data, size, &input)) return 0;
  zvtest::FuzzPrinterData pd;
  pd.bRaw = input.bRaw;
  zvtest::RunBlockCollection<CControlSetProfil>(pd, input, IsProfileBlockValid);
  return 0;
}
