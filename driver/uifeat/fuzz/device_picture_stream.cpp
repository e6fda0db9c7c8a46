// The Device tab's check of a cached or delivered picture stream over
// arbitrary bytes: a stream it accepts has exactly the stored size, a 24-bit
// picture within the picture area and every bit it draws inside the buffer.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "device/control_set_device.h"
#include "uifeat/panel_3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const LONG lAreaW = uifeatfuzz::Take<uint16_t>(p, n);
  const LONG lAreaH = uifeatfuzz::Take<uint16_t>(p, n);
  // Most inputs state their own size; a stored size of 1 stands for any other.
  const bool bOwnSize = (uifeatfuzz::Take<uint8_t>(p, n) & 1) == 0;
  const DWORD dwStored = bOwnSize ? static_cast<DWORD>(n) : 1u;
  zv::uifeat::BitmapStreamView v;
  if (!zv::uifeat::IsDevicePictureStreamUsable(p, n, dwStored, lAreaW, lAreaH, &v)) return 0;
  if (n != dwStored || v.header.biBitCount != 24) std::abort();
  if (v.lWidth <= 0 || v.lHeight <= 0 || v.lWidth > lAreaW || v.lHeight > lAreaH) std::abort();
  const size_t stride = ((static_cast<size_t>(v.lWidth) * 24 + 31) / 32) * 4;
  if (v.pBits < p || v.pBits + stride * static_cast<size_t>(v.lHeight) > p + n) std::abort();
  volatile uint8_t sink = v.pBits[stride * static_cast<size_t>(v.lHeight) - 1];
  (void)sink;
  return 0;
}
