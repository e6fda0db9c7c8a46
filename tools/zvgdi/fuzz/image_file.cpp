// The print command's image reader on arbitrary bytes: the kind found from
// the first bytes, then the PNG or JPEG decode (at most 2^20 pixels).
//
// Checked: a decoded image has a size within the limit and exactly its
// rows of padded 24-bit pixels; a refusal gives a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const zvgdi::FileKind kind = zvgdi::DetectFileKind(bytes);
  if (kind == zvgdi::FileKind::kText) return 0;
  constexpr size_t kMaxPixels = size_t{1} << 20;
  zvgdi::DecodedImage image;
  std::string error;
  if (!zvgdi::DecodeImage(bytes, kind, &image, &error, kMaxPixels)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0) std::abort();
  const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  if (w * h > kMaxPixels || image.stride != (3 * w + 3) / 4 * 4 || image.bgr.size() != image.stride * h)
    std::abort();
  return 0;
}
