// Windows bitmap files: core and info headers (V3 to V5), 1, 4, 8, 16, 24
// and 32 bits per pixel, BI_RGB, BI_BITFIELDS, BI_RLE8 and BI_RLE4, rows
// bottom-up or top-down. Plus the size checks every decoder shares.
#include <algorithm>
#include <cstring>

#include "image/codecs.h"

namespace zv::image {

bool SizeAllowed(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
  const uint64_t limit = zv::gdi::GlobalBlockLimit();
  const uint64_t pixels = width * height;  // < 2^62
  if (bytesPerPixel && pixels > limit / bytesPerPixel) return false;
  return true;
}

uint64_t DibBytes(uint64_t width, uint64_t height, unsigned bpp) {
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return 0;
  const uint64_t stride = (width * bpp + 31) / 32 * 4;
  return stride * height;
}

DWORD DetectFormat(const uint8_t* data, size_t size) {
  if (!data) return 0;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return 1;
  if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) return 2;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return 3;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return 4;
  return 0;
}

namespace {

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(Decoded* out, const char* why) {
  out->error = why;
  return false;
}

// A channel of a packed pixel under a mask, scaled to 8 bits.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t mask) {
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  }
  uint8_t Get(uint32_t v) const {
    if (!bits) return 0;
    const uint32_t c = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    if (bits >= 8) return static_cast<uint8_t>(c >> (bits - 8));
    // Widen by repeating the top bits (31 of 5 bits gives 255).
    uint32_t r = 0;
    int have = 0;
    while (have < 8) {
      r = (r << bits) | c;
      have += bits;
    }
    return static_cast<uint8_t>(r >> (have - 8));
  }
};

// Run-length pixels into an 8-bit, bottom-up index buffer of width x height.
bool DecodeRle(const uint8_t* p, size_t n, bool four, uint32_t width, uint32_t height, uint8_t* index,
               Decoded* out) {
  size_t i = 0;
  uint64_t x = 0, y = 0;
  auto put = [&](uint8_t v) {
    if (x < width && y < height) index[y * width + x] = v;
    ++x;
  };
  while (true) {
    if (i + 2 > n) return Fail(out, "run-length data ends before its end mark");
    const uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count; ++k)
        put(four ? static_cast<uint8_t>((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 2 > n) return Fail(out, "run-length delta cut short");
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // absolute run of `value` pixels, padded to a word
      const size_t bytes = four ? (value + 1u) / 2 : value;
      if (i + bytes > n) return Fail(out, "run-length pixels cut short");
      for (unsigned k = 0; k < value; ++k)
        put(four ? static_cast<uint8_t>((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)) : p[i + k]);
      i += bytes + (bytes & 1);
    }
    if (y > height) y = height;  // further pixels fall outside
  }
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Decoded* out) {
  if (!data || size < 14 + 12) return Fail(out, "bitmap file too short");
  if (data[0] != 'B' || data[1] != 'M') return Fail(out, "not a bitmap file");
  const uint32_t offBits = U32(data + 10);
  const uint8_t* h = data + 14;
  const size_t rest = size - 14;
  const uint32_t headerSize = U32(h);
  if (headerSize < 12 || headerSize > rest) return Fail(out, "bitmap header cut short");
  int64_t width, height;
  uint32_t bpp, compression = BI_RGB, clrUsed = 0;
  bool core = headerSize < 40;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t paletteAt = 14 + headerSize;
  if (core) {
    if (headerSize != 12) return Fail(out, "unknown bitmap header");
    width = U16(h + 4);
    height = static_cast<int16_t>(U16(h + 6));
    if (U16(h + 8) != 1) return Fail(out, "bitmap planes not 1");
    bpp = U16(h + 10);
  } else {
    width = static_cast<int32_t>(U32(h + 4));
    height = static_cast<int32_t>(U32(h + 8));
    if (U16(h + 12) != 1) return Fail(out, "bitmap planes not 1");
    bpp = U16(h + 14);
    compression = U32(h + 16);
    out->xPelsPerMeter = static_cast<LONG>(U32(h + 24));
    out->yPelsPerMeter = static_cast<LONG>(U32(h + 28));
    clrUsed = U32(h + 32);
    if (compression == BI_BITFIELDS) {
      if (headerSize >= 52) {
        masks[0] = U32(h + 40), masks[1] = U32(h + 44), masks[2] = U32(h + 48);
      } else {
        if (paletteAt + 12 > size) return Fail(out, "bitmap colour masks cut short");
        masks[0] = U32(data + paletteAt), masks[1] = U32(data + paletteAt + 4), masks[2] = U32(data + paletteAt + 8);
        paletteAt += 12;
      }
    }
  }
  const bool topDown = height < 0;
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0) return Fail(out, "bitmap without pixels");
  switch (compression) {
    case BI_RGB:
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(out, "unknown bitmap depth");
      break;
    case BI_RLE8:
      if (bpp != 8 || topDown) return Fail(out, "bad run-length bitmap");
      break;
    case BI_RLE4:
      if (bpp != 4 || topDown) return Fail(out, "bad run-length bitmap");
      break;
    case BI_BITFIELDS:
      if (bpp != 16 && bpp != 32) return Fail(out, "bad bit-field bitmap");
      break;
    default:
      return Fail(out, "unknown bitmap compression");
  }
  const uint32_t outBpp = bpp <= 8 ? bpp : 24;
  const uint64_t outBytes = DibBytes(static_cast<uint64_t>(width), static_cast<uint64_t>(height), outBpp);
  if (!SizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height), 1) || outBytes == 0 ||
      outBytes > zv::gdi::GlobalBlockLimit())
    return Fail(out, "bitmap too large");
  const uint32_t w = static_cast<uint32_t>(width), hgt = static_cast<uint32_t>(height);

  // The colour table.
  if (bpp <= 8) {
    const uint32_t full = 1u << bpp;
    uint32_t count = clrUsed ? std::min(clrUsed, full) : full;
    const size_t entry = core ? 3 : 4;
    if (paletteAt + static_cast<uint64_t>(count) * entry > size) return Fail(out, "bitmap colour table cut short");
    out->palette.assign(full, RGBQUAD{0, 0, 0, 0});
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* q = data + paletteAt + i * entry;
      out->palette[i] = RGBQUAD{q[0], q[1], q[2], 0};
    }
    paletteAt += count * entry;
  }
  // Pixels start at the file header's offset when that lies past the
  // headers, else right after the colour table.
  const size_t pixelsAt = (offBits >= paletteAt && offBits < size) ? offBits : paletteAt;
  if (pixelsAt > size) return Fail(out, "bitmap pixels missing");
  const uint8_t* px = data + pixelsAt;
  const size_t avail = size - pixelsAt;

  out->width = w;
  out->height = hgt;
  out->bpp = static_cast<int>(outBpp);
  const size_t outStride = static_cast<size_t>(DibBytes(w, 1, outBpp));
  out->bits.assign(static_cast<size_t>(outBytes), 0);

  if (compression == BI_RLE8 || compression == BI_RLE4) {
    std::vector<uint8_t> index(static_cast<size_t>(w) * hgt, 0);
    if (!DecodeRle(px, avail, compression == BI_RLE4, w, hgt, index.data(), out)) return false;
    for (uint32_t y = 0; y < hgt; ++y) {
      uint8_t* row = out->bits.data() + y * outStride;
      const uint8_t* src = index.data() + static_cast<size_t>(y) * w;
      if (bpp == 8) {
        std::memcpy(row, src, w);
      } else {
        for (uint32_t x = 0; x < w; ++x)
          row[x / 2] = static_cast<uint8_t>((x & 1) ? (row[x / 2] | (src[x] & 0x0F)) : (src[x] << 4));
      }
    }
    return true;
  }

  const uint64_t inStride = DibBytes(w, 1, bpp);
  if (inStride * hgt > avail) return Fail(out, "bitmap pixels cut short");
  if (compression == BI_RGB && bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (compression == BI_RGB && bpp == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  const Channel r(masks[0]), g(masks[1]), b(masks[2]);
  for (uint32_t y = 0; y < hgt; ++y) {
    // Output row y counts from the bottom.
    const uint32_t srcRow = topDown ? hgt - 1 - y : y;
    const uint8_t* src = px + static_cast<size_t>(srcRow) * inStride;
    uint8_t* row = out->bits.data() + static_cast<size_t>(y) * outStride;
    if (bpp <= 8 || bpp == 24) {
      std::memcpy(row, src, static_cast<size_t>(std::min<uint64_t>(inStride, outStride)));
      continue;
    }
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
      row[3 * x] = b.Get(v);
      row[3 * x + 1] = g.Get(v);
      row[3 * x + 2] = r.Get(v);
    }
  }
  return true;
}

}  // namespace zv::image
