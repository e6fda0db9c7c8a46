// Arbitrary bytes as two private areas holding block 60003 (see
// block_collection_fuzz_support.h): the security collection checks the
// first and converts from and into it.
#include <cstddef>
#include <cstdint>

#include "block_collection_fuzz_support.h"
#include "security/ctrlset_coln_security_pkg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvtest::BlockFuzzInput input;
  if (!zvtest::ReadBlockFuzzInput(data, size, &input)) return 0;
  zvtest::FuzzPrinterData pd;
  pd.bRaw = input.bRaw;
  zvtest::RunBlockCollection<CCtrlSetColnSecurityPkg>(pd, input, IsSecurityPackageBlockValid);
  return 0;
}
