// The 3-D drawer's bitmap stream check over arbitrary bytes: a stream it
// accepts must have its headers and every bit it will draw inside the
// buffer, a width and height within the limits, and 24 or 32 bits a pixel.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "uifeat/panel_3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const LONG lMaxW = uifeatfuzz::Take<uint16_t>(p, n);
  const LONG lMaxH = uifeatfuzz::Take<uint16_t>(p, n);
  zv::uifeat::BitmapStreamView v;
  if (!zv::uifeat::CheckBitmapStream(p, n, lMaxW, lMaxH, &v)) return 0;
  if (v.lWidth <= 0 || v.lHeight <= 0 || v.lWidth > lMaxW || v.lHeight > lMaxH) std::abort();
  const BITMAPINFOHEADER& h = v.header;
  if (h.biBitCount != 24 && h.biBitCount != 32) std::abort();
  const size_t stride = ((static_cast<size_t>(v.lWidth) * h.biBitCount + 31) / 32) * 4;
  const uint8_t* end = p + n;
  if (v.pBits < p || v.pBits + stride * static_cast<size_t>(v.lHeight) > end) std::abort();
  // Touch the first and the last byte drawn.
  volatile uint8_t sink = v.pBits[0];
  sink = v.pBits[stride * static_cast<size_t>(v.lHeight) - 1];
  (void)sink;
  return 0;
}
