// Type 1 font files in segment form from arbitrary data: the reader stays
// inside the bytes it is given and reports every malformed file.
#include <cstddef>
#include <cstdint>

#include "ps_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  psfuzz::CFuzzJob job;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  const INT r = pdl.DownloadType1FontFile(data, static_cast<DWORD>(size));
  if (r != 0 && r != 1) __builtin_trap();
  // A file that was sent whole wrote at most two hex digits and a line end
  // per byte and a line end per segment.
  if (job.written > 3 * size + 16) __builtin_trap();
  return 0;
}
