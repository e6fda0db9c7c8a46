// The PCL XL stream reader on arbitrary bytes, in both modes, with its text
// forms: no crash, no hang, and an error offset never past the input.
#include <cstdint>
#include <cstdlib>

#include "pdl/pclxl_decode/pclxl_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto mode : {pxldec::Mode::kStrict, pxldec::Mode::kLenient}) {
    const pxldec::Result r = pxldec::Decode(data, size, mode);
    if (!r.ok && r.error.offset > size) std::abort();
    (void)pxldec::Listing(r);
    (void)pxldec::PageListing(r);
  }
  return 0;
}
