// Arbitrary bytes as a picture of unknown format (what LoadW does without a
// type): the first bytes pick the decoder.
#include "image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zvfuzz::DecodeAs(data, size, CXIMAGE_FORMAT_UNKNOWN);
}
