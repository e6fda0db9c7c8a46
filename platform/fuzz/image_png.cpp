// Arbitrary bytes through the imaging kit's PNG decoder; whatever decodes
// must be a well-formed picture and survive the kit's operations.
#include "image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zvfuzz::DecodeAs(data, size, CXIMAGE_FORMAT_PNG);
}
