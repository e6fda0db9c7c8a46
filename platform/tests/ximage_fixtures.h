// Pictures made for the imaging kit's tests with libpng and giflib and by
// hand (bitmap files), and a 32-bpp surface in a memory DC.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "platform/ximage.h"

namespace ximage_test {

// Makes encoded pictures in memory from plain pixel lists, and gives tests a surface on which to
// read back what was drawn. MakePng, MakeGif and Bmp return whole files as byte vectors, ready for
// CxImage::Decode. Pixel and Surface::At both count rows from the top and return a COLORREF, so a
// picture and its drawing can be compared directly. The makers check library calls with EXPECT,
// which records a failure but does not stop the function.
struct Rgba {
  uint8_t r, g, b, a;
};

// A PNG made by libpng from RGBA pixels, rows top first.
inline std::vector<BYTE> MakePng(uint32_t w, uint32_t h, const std::vector<Rgba>& px, bool alpha = true) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> raw;
  for (const Rgba& p : px) {
    raw.insert(raw.end(), {p.r, p.g, p.b});
    if (alpha) raw.push_back(p.a);
  }
  png_alloc_size_t size = 0;
  // The first call, without a buffer, only finds the size; the second writes the file, and size
  // then holds its true length.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), 0, nullptr));
  std::vector<BYTE> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// A 32-bpp top-down surface selected into a memory DC.
class Surface {
 public:
  // `fourth`: the fourth byte of each pixel.
  Surface(int w, int h, COLORREF fill, uint8_t fourth = 0) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory. Rows of 32 bpp need no padding, so pixel
    // (x, y) starts at byte 4 * (y * w + x).
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // The DC's former bitmap is kept because it has to be selected back before this one can be
    // deleted.
    old_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < w * h; ++i) {
      // A COLORREF has red in its low byte, while the surface stores blue first, so the bytes are
      // written from the high one down.
      bits_[4 * i] = static_cast<uint8_t>(fill >> 16);
      bits_[4 * i + 1] = static_cast<uint8_t>(fill >> 8);
      bits_[4 * i + 2] = static_cast<uint8_t>(fill);
      bits_[4 * i + 3] = fourth;
    }
  }
  ~Surface() {
    // The order matters: a bitmap still selected into a DC cannot be deleted.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    const uint8_t* p = bits_ + 4 * (y * w_ + x);
    return RGB(p[2], p[1], p[0]);
  }
  uint8_t Fourth(int x, int y) const { return bits_[4 * (y * w_ + x) + 3]; }

 private:
  int w_, h_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  // Points into the memory of bitmap_, which owns it, so it is valid only while the bitmap lives.
  uint8_t* bits_ = nullptr;
};

// Straight alpha of s over d, rounded.
inline int Over(int s, int d, int a) { return static_cast<int>(std::lround((s * a + d * (255.0 - a)) / 255.0)); }

// y counts from the top here.
inline COLORREF Pixel(const CxImage& img, int x, int y) {
  // Turns a row from the top into one from the bottom: with height 4, row 0 becomes 3.
  const RGBQUAD q = img.GetPixelColor(x, static_cast<LONG>(img.GetHeight()) - 1 - y, false);
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A bitmap file: header, info header, colour table, pixels.
inline std::vector<BYTE> Bmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, const std::vector<uint32_t>& palette,
                      const std::vector<BYTE>& pixels) {
  std::vector<BYTE> f;
  // Bitmap files are little-endian, so the low byte goes first whatever the host's byte order.
  auto u16 = [&](uint32_t v) { f.push_back(v & 0xFF), f.push_back((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry: 70 with four colours.
  const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  f.push_back('B'), f.push_back('M');
  u32(off + static_cast<uint32_t>(pixels.size())), u32(0), u32(off);
  // The cast keeps the bits of a negative height, so -2 is written as 0xFFFFFFFE and reads back as
  // a top-down picture.
  u32(40), u32(static_cast<uint32_t>(w)), u32(static_cast<uint32_t>(h)), u16(1), u16(bpp), u32(compression);
  u32(static_cast<uint32_t>(pixels.size())), u32(3780), u32(3780), u32(static_cast<uint32_t>(palette.size())), u32(0);
  for (uint32_t c : palette) u32(c);  // 0x00RRGGBB as B, G, R, 0
  // The pixel bytes go in as given; the caller does the row order, the padding and any RLE coding.
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

inline std::vector<BYTE> MakeGif(int w, int h, const std::vector<GifByteType>& indexes, int transparent, bool interlace) {
  struct Sink {
    // giflib hands each piece of output here, with the target vector in UserData. Returning n
    // reports that all of it was taken.
    static int Write(GifFileType* g, const GifByteType* data, int n) {
      auto* out = static_cast<std::vector<BYTE>*>(g->UserData);
      out->insert(out->end(), data, data + n);
      return n;
    }
  };
  std::vector<BYTE> out;
  int error = 0;
  GifFileType* g = EGifOpen(&out, Sink::Write, &error);
  EXPECT_NE(g, nullptr);
  // Indexes must lie in 0 to 3: black, red, green, blue.
  const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EXPECT_EQ(EGifPutScreenDesc(g, w, h, 2, 0, map), GIF_OK);
  if (transparent >= 0) {
    // The 1 sets the transparent-colour flag, the zeros are the delay and the last byte is the
    // index. The block must come before the image it applies to.
    const GifByteType gcb[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
    EXPECT_EQ(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gcb), GIF_OK);
  }
  EXPECT_EQ(EGifPutImageDesc(g, 0, 0, w, h, interlace, nullptr), GIF_OK);
  // Interlaced lines go in pass order.
  std::vector<int> order;
  // The passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2; 10 rows go out as 0 8 4 2 6 1
  // 3 5 7 9.
  if (interlace) {
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < h; y += (start == 0 || start == 4) ? 8 : (start == 2 ? 4 : 2)) order.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) order.push_back(y);
  }
  for (int y : order) EXPECT_EQ(EGifPutLine(g, const_cast<GifByteType*>(indexes.data() + y * w), w), GIF_OK);
  // Closing writes the end of the file and frees g, so out is complete only after this call.
  EXPECT_EQ(EGifCloseFile(g, &error), GIF_OK);
  // The encoder works with its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

}  // namespace ximage_test
