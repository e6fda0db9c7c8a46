// The image files of the print command: PNG and JPEG decoded into 24-bit
// pixels (blue, green, red), top row first, each row padded to 4 bytes as
// a DIB's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zvgdi {

struct DecodedImage {
  long width = 0, height = 0;
  size_t stride = 0;  // bytes of a row
  std::vector<unsigned char> bgr;
};

enum class FileKind { kText, kPng, kJpeg };

// The kind of a file by its first bytes: the PNG signature, a JPEG start
// of image, otherwise text.
FileKind DetectFileKind(std::string_view bytes);

// Decodes a PNG or a JPEG image (of at most maxPixels pixels); false with
// the reason in *pError when it does not decode. Transparent pixels are
// drawn over white.
bool DecodeImage(std::string_view bytes, FileKind kind, DecodedImage* pImage, std::string* pError,
                 size_t maxPixels = size_t{1} << 26);

}  // namespace zvgdi
