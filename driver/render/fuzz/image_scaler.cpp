// Shrinks and cuts images of arbitrary sizes with arbitrary source
// rectangles: the first bytes give the sizes, the rectangle and the depth,
// the rest the pixels. Each buffer is exactly as large as its image, so that
// a read or write past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/image_scaler.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      v = (v << 8) | (n ? *p : 0);
      if (n) {
        ++p;
        --n;
      }
    }
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::scaler;
  Reader in{data, size};
  // Sizes up to 1023 x 1023 keep every input small and quick.
  const uint32_t ws = in.Take(2) % 1024, hs = in.Take(2) % 1024;
  const uint32_t wd = in.Take(2) % 1024, hd = in.Take(2) % 1024;
  const int bpp = (in.Take(1) & 1) ? 24 : static_cast<int>(in.Take(1));
  const bool bTopDown = in.Take(1) & 1;
  const auto rect = [&] { return static_cast<LONG>(static_cast<int32_t>(in.Take(4))); };
  const LONG l = rect(), t = rect(), w = rect(), h = rect();
  const size_t cbCut = in.Take(1) & 1 ? 0 : in.Take(2);  // bits shorter than the image, sometimes

  std::vector<BYTE> src(static_cast<size_t>(Stride24(ws)) * hs);
  for (size_t i = 0; i < src.size() && in.n; ++i) src[i] = static_cast<BYTE>(in.Take(1));
  std::vector<BYTE> dst(static_cast<size_t>(Stride24(wd)) * hd);
  ScaleDown24(SourceImage{src.data(), ws, hs}, DestImage{dst.data(), wd, hd}, bpp);

  const size_t cbBits = cbCut && cbCut < src.size() ? src.size() - cbCut : src.size();
  const CropResult part = CropStretchSource(CropInput{src.data(), cbBits, static_cast<LONG>(ws),
                                                      bTopDown ? -static_cast<LONG>(hs) : static_cast<LONG>(hs), l, t,
                                                      w, h});
  if (part.bValid && part.bCut) {
    if (part.image.size() != Stride24(part.dwWidth) * part.dwHeight) __builtin_trap();
    std::vector<BYTE> cut(part.image);
    std::vector<BYTE> out(static_cast<size_t>(Stride24(wd)) * hd);
    ScaleDown24(SourceImage{cut.data(), part.dwWidth, part.dwHeight}, DestImage{out.data(), wd, hd}, 24);
  }
  return 0;
}
