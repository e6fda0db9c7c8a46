// Feeds arbitrary bytes to the JPEG pass-through check as an application's
// image data. The check must read only inside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/jpeg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the end is caught.
  std::vector<BYTE> copy(data, data + size);
  BYTE marker = 0;
  CheckJpegData(copy.data(), copy.size(), &marker);
  return 0;
}
