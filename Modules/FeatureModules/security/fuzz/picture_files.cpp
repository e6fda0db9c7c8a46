// Arbitrary bytes as a ".bmp" or ".bgp" picture file: the headers are read,
// and a picture found usable is tiled into a small page both ways up; every
// pixel read stays within the bytes behind the palette.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "security/security_image_sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureFileHeader header;
  if (!ReadPictureFileHeader(data, size, &header)) return 0;
  if (header.pPixels < data || header.pPixels + header.cbPixels != data + size) std::abort();
  if (!IsUsableOneBitPicture(header)) return 0;
  const uint64_t rowBytes = (static_cast<uint64_t>(header.nWidth) + 31) / 32 * 4;
  if (rowBytes * static_cast<uint64_t>(header.nHeight) > header.cbPixels) std::abort();
  // Pages of odd and even sizes, so that both centring turns are taken.
  for (const int side : {37, 96}) {
    std::vector<BYTE> page(static_cast<size_t>((side + 31) / 32 * 4) * side, 0);
    TileBackgroundPattern(data, size, page.data(), side, side, side == 37);
  }
  return 0;
}
