// PNG through libpng: reading with its simplified interface (palette
// pictures without transparency keep their colour table, at 4 bits a pixel
// for depths up to 4 and 16 colours, else 8; every other colour type and
// depth becomes 8-bit BGR or BGRA), writing row by row with the zlib
// level and filters the caller picks.
#include <png.h>

#include <cstring>

#include "image/codecs.h"

namespace zv::image {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The physical size chunk, when it comes before the pixels and is in metres.
void ReadPhys(const uint8_t* data, size_t size, Decoded* out) {
  size_t at = 8;
  while (at + 8 <= size) {
    const uint32_t length = Be32(data + at);
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return;
    if (length > size - at - 8) return;
    if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
      const uint8_t* p = data + at + 8;
      if (p[8] == 1 && Be32(p) <= 0x7FFFFFFFu && Be32(p + 4) <= 0x7FFFFFFFu) {
        out->xPelsPerMeter = static_cast<LONG>(Be32(p));
        out->yPelsPerMeter = static_cast<LONG>(Be32(p + 4));
      }
      return;
    }
    if (size - at - 8 - length < 4) return;
    at += 12 + static_cast<size_t>(length);
  }
}

// A palette picture (colour type 3) of the IHDR chunk, and its bit depth.
bool IsPalettePng(const uint8_t* data, size_t size, int* pDepth) {
  if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  *pDepth = data[24];
  return data[25] == 3;
}

// Reads the colour indexes of a palette picture without transparency into a
// bottom-up DIB of 4 or 8 bits a pixel.
bool ReadPaletteIndexes(png_image* image, int depth, Decoded* out) {
  const uint32_t w = image->width, h = image->height;
  image->format = PNG_FORMAT_BGR | PNG_FORMAT_FLAG_COLORMAP;
  const uint32_t entries = image->colormap_entries;
  if (entries == 0 || entries > 256) return false;
  std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(*image));
  std::vector<uint8_t> indexes(static_cast<size_t>(w) * h);
  if (!png_image_finish_read(image, nullptr, indexes.data(), static_cast<png_int_32>(w), colormap.data())) return false;
  const int bpp = (depth <= 4 && entries <= 16) ? 4 : 8;
  out->bpp = bpp;
  out->palette.assign(bpp == 4 ? 16 : 256, RGBQUAD{0, 0, 0, 0});
  for (uint32_t i = 0; i < entries; ++i)
    out->palette[i] = RGBQUAD{colormap[3 * i], colormap[3 * i + 1], colormap[3 * i + 2], 0};
  const size_t stride = static_cast<size_t>(DibBytes(w, 1, static_cast<unsigned>(bpp)));
  out->bits.assign(stride * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* src = indexes.data() + static_cast<size_t>(h - 1 - y) * w;
    uint8_t* row = out->bits.data() + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < w; ++x) {
      if (bpp == 8) {
        row[x] = src[x];
      } else {
        row[x / 2] |= static_cast<uint8_t>((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
      }
    }
  }
  return true;
}

// Whether every chunk up to IEND lies within the data. The reader takes a
// chunk's length as given and makes a buffer of that size before it finds
// the data short, so a few hundred bytes could ask for gigabytes; such data
// fails to read all the same (it ends inside a chunk), and is refused here
// first.
bool ChunksWithin(const uint8_t* data, size_t size) {
  size_t at = 8;
  while (size - at >= 12) {
    const uint32_t length = static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
                            static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
    if (length > size - at - 12) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Decoded* out) {
  if (!data || size < 8) {
    out->error = "PNG data too short";
    return false;
  }
  if (!ChunksWithin(data, size)) {
    out->error = "PNG data ends inside a chunk";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    out->error = image.message;
    png_image_free(&image);
    return false;
  }
  if (!SizeAllowed(image.width, image.height, 4)) {
    png_image_free(&image);
    out->error = "PNG too large";
    return false;
  }
  if (static_cast<uint64_t>(image.width) * 4 > 0x7FFFFFFFu) {
    png_image_free(&image);
    out->error = "PNG too wide";
    return false;
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const uint32_t w = image.width, h = image.height;
  out->width = w;
  out->height = h;
  int depth = 0;
  if (!alpha && (image.format & PNG_FORMAT_FLAG_COLORMAP) && IsPalettePng(data, size, &depth)) {
    const bool read = ReadPaletteIndexes(&image, depth, out);
    png_image_free(&image);
    if (!read) {
      out->error = image.message[0] ? image.message : "PNG palette not read";
      out->bits.clear();
      out->palette.clear();
      return false;
    }
    ReadPhys(data, size, out);
    return true;
  }
  out->bpp = 24;
  const size_t stride = static_cast<size_t>(DibBytes(w, 1, 24));
  bool ok;
  if (!alpha) {
    image.format = PNG_FORMAT_BGR;
    out->bits.assign(stride * h, 0);
    // A negative row stride fills the buffer bottom row first, as a DIB.
    ok = png_image_finish_read(&image, nullptr, out->bits.data(), -static_cast<png_int_32>(stride), nullptr) != 0;
  } else {
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    ok = png_image_finish_read(&image, nullptr, bgra.data(), -static_cast<png_int_32>(w * 4), nullptr) != 0;
    if (ok) {
      out->bits.assign(stride * h, 0);
      out->alpha.resize(static_cast<size_t>(w) * h);
      for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = bgra.data() + static_cast<size_t>(y) * w * 4;
        uint8_t* row = out->bits.data() + static_cast<size_t>(y) * stride;
        uint8_t* a = out->alpha.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
          row[3 * x] = src[4 * x];
          row[3 * x + 1] = src[4 * x + 1];
          row[3 * x + 2] = src[4 * x + 2];
          a[x] = src[4 * x + 3];
        }
      }
    }
  }
  if (!ok) {
    out->error = image.message;
    out->bits.clear();
    out->alpha.clear();
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  ReadPhys(data, size, out);
  return true;
}

namespace {

struct WriteState {
  std::vector<uint8_t>* out;
  std::string message;
};

void OnWrite(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    state->out->insert(state->out->end(), data, data + length);
  } catch (...) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}
void OnFlush(png_structp) {}
void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  if (state) state->message = message ? message : "PNG error";
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodePng(uint32_t width, uint32_t height, const uint8_t* first, ptrdiff_t stride, RowLayout layout,
               const PngOptions& options, std::vector<uint8_t>* out, std::string* error) {
  if (!first || width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    if (error) *error = "no pixels to write";
    return false;
  }
  // What the error handler writes lives outside this frame: locals changed
  // between setjmp and longjmp are not to be read afterwards.
  WriteState* const state = new WriteState{out, {}};
  const size_t startSize = out->size();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
  if (!png) {
    delete state;
    if (error) *error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out->resize(startSize);
    if (error) *error = state->message.empty() ? "PNG writing failed" : state->message;
    delete state;
    return false;
  }
  png_set_write_fn(png, state, OnWrite, OnFlush);
  png_set_IHDR(png, info, width, height, 8, layout == RowLayout::kBgra ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, options.zlibLevel);
  if (options.filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filters);
  if (options.xPelsPerMeter > 0 && options.yPelsPerMeter > 0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(options.xPelsPerMeter),
                 static_cast<png_uint_32>(options.yPelsPerMeter), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_set_bgr(png);
  if (layout == RowLayout::kBgrx) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(first + static_cast<ptrdiff_t>(y) * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  delete state;
  return true;
}

}  // namespace zv::image
