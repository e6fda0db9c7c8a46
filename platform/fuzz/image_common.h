// What every picture fuzz target checks of a decoded image, and the
// operations it runs on small ones.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/ximage.h"

namespace zvfuzz {

inline void CheckImage(CxImage& img) {
  if (!img.IsValid()) {
    if (img.GetBits() || img.GetDIB() || img.GetWidth()) std::abort();
    return;
  }
  const DWORD w = img.GetWidth(), h = img.GetHeight();
  const WORD bpp = img.GetBpp();
  if (w == 0 || h == 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)) std::abort();
  const uint64_t stride = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
  if (img.GetEffWidth() != stride || img.GetBitsSize() != stride * h) std::abort();
  if (img.GetSize() != sizeof(BITMAPINFOHEADER) + img.GetPaletteSize() + img.GetBitsSize()) std::abort();
  if (img.GetBitsSize() > zv::gdi::GlobalBlockLimit()) std::abort();
  // Touch the first and the last row.
  volatile BYTE sink = img.GetBits(0)[0];
  sink = img.GetBits(h - 1)[stride - 1];
  (void)sink;
  if (static_cast<uint64_t>(w) * h > 64 * 64) return;

  // Small pictures go through the operations the drivers use.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 24;
  bi.bmiHeader.biHeight = -24;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, surface);
  const RECT clip{2, 2, 20, 20};
  img.Draw(dc, -3, 1, -1, -1, &clip, false);
  img.Draw(dc, 1, 1, 30, 7, nullptr, true);
  img.Draw2(dc, 0, 0, 24, 24);
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  HBITMAP made = img.MakeBitmap(nullptr);
  if (made) DeleteObject(made);

  CxImage copy(img);
  copy.Resample(7, 5, CxImage::RM_BICUBIC);
  CxImage turned;
  img.Rotate2(33.0f, &turned, CxImage::IM_BILINEAR, CxImage::OM_TRANSPARENT, nullptr, false, false);
  CxImage shrunk;
  img.QIShrink(w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1, &shrunk);
  std::vector<BYTE> out;
  img.Encode(&out, CXIMAGE_FORMAT_PNG);
  img.Encode(&out, CXIMAGE_FORMAT_BMP);
  CxImage again;
  if (!again.Decode(out.data(), static_cast<DWORD>(out.size()), CXIMAGE_FORMAT_UNKNOWN)) std::abort();
  img.GrayScale();
  img.AlphaCreate();
  img.AlphaSet(100);
  img.AlphaStrip();
}

// The largest picture the decoders may make here: the size checks are the
// same at any limit, and a run of the fuzzer then holds a few small pictures
// at a time instead of the sanitizer's quarantine full of 48 MB ones.
inline constexpr const char* kFuzzBlockLimit = "4194304";

inline int DecodeAs(const uint8_t* data, size_t size, DWORD type) {
  static const bool limited = (zv::settings::Set(zv::gdi::kGlobalBlockLimitSetting, kFuzzBlockLimit), true);
  (void)limited;
  if (size > 0xFFFFFFFFu) return 0;
  CxImage img;
  img.Decode(data, static_cast<DWORD>(size), type);
  CheckImage(img);
  return 0;
}

}  // namespace zvfuzz
