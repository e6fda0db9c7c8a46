// The image files of the print command.
#include "image_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace zvgdi {
namespace {

bool SizeFits(unsigned long width, unsigned long height, size_t maxPixels, std::string* pError) {
  if (width == 0 || height == 0 || width > 65535 || height > 65535 ||
      static_cast<unsigned long long>(width) * height > maxPixels) {
    *pError = "the image's size (" + std::to_string(width) + " x " + std::to_string(height) +
              " pixels) is out of range";
    return false;
  }
  return true;
}

void Allocate(DecodedImage* p, long width, long height) {
  p->width = width;
  p->height = height;
  p->stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  p->bgr.assign(p->stride * static_cast<size_t>(height), 0xFF);
}

// The bytes of a PNG file, read by libpng.
struct PngSource {
  std::string_view bytes;
  size_t at = 0;
};

struct PngError {
  std::jmp_buf jump;
  char message[160];
};

void PngFail(png_structp png, png_const_charp message) {
  auto* e = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", message ? message : "corrupt data");
  std::longjmp(e->jump, 1);
}

void PngWarn(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > src->bytes.size() - src->at) png_error(png, "the file ends early");
  std::memcpy(data, src->bytes.data() + src->at, length);
  src->at += length;
}

// The decode proper, kept apart from objects with destructors: the error
// handler jumps back into it. The samples keep their values: 16-bit
// samples are scaled to 8 bits (v * 255 / 65535, rounded), no gamma is
// applied, and transparency is laid over white.
bool RunPng(png_structp png, png_infop info, PngError* error, size_t maxPixels, DecodedImage* pOut,
            std::string* pSizeError, std::vector<unsigned char>* pRow) {
  if (setjmp(error->jump)) return false;
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!SizeFits(width, height, maxPixels, pSizeError)) return false;
  const int colorType = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");
  Allocate(pOut, static_cast<long>(width), static_cast<long>(height));
  // Interlaced images are read whole (their passes fill the rows in turn).
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  pRow->assign(rowBytes * (passes > 1 ? height : 1), 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      unsigned char* rgba = pRow->data() + (passes > 1 ? rowBytes * y : 0);
      png_read_row(png, rgba, nullptr);
      if (pass + 1 < passes) continue;
      unsigned char* bgr = pOut->bgr.data() + pOut->stride * y;
      for (png_uint_32 x = 0; x < width; ++x) {
        const unsigned a = rgba[4 * x + 3];
        for (int c = 0; c < 3; ++c)
          bgr[3 * x + 2 - c] = static_cast<unsigned char>((rgba[4 * x + c] * a + 255 * (255 - a) + 127) / 255);
      }
    }
  }
  png_read_end(png, nullptr);
  return true;
}

bool DecodePng(std::string_view bytes, DecodedImage* pImage, std::string* pError, size_t maxPixels) {
  PngError error;
  std::memset(&error, 0, sizeof error);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *pError = "the PNG image does not decode (out of memory)";
    return false;
  }
  PngSource source{bytes, 0};
  png_set_read_fn(png, &source, PngRead);
  // Chunks are checked as the library does by default; the decompressed
  // size of a chunk is bounded by the library's default limit.
  DecodedImage out;
  std::string sizeError;
  std::vector<unsigned char> row;
  const bool ok = RunPng(png, info, &error, maxPixels, &out, &sizeError, &row);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    *pError = !sizeError.empty() ? sizeError
                                 : std::string("the PNG image does not decode (") +
                                       (error.message[0] ? error.message : "corrupt data") + ")";
    return false;
  }
  *pImage = std::move(out);
  return true;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Messages are not shown; warnings are counted, as the library's own
// handler does.
void JpegQuiet(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

// The decode proper, kept apart from objects with destructors: the error
// handler jumps back into it.
bool RunJpeg(jpeg_decompress_struct* cinfo, JpegError* error, std::string_view bytes, size_t maxPixels,
             DecodedImage* pOut, std::string* pSizeError, std::vector<unsigned char>* pRow) {
  if (setjmp(error->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo, TRUE);
  // CMYK and YCCK images come as CMYK; the rest as RGB.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != (cmyk ? 4 : 3) ||
      !SizeFits(cinfo->output_width, cinfo->output_height, maxPixels, pSizeError))
    return false;
  Allocate(pOut, static_cast<long>(cinfo->output_width), static_cast<long>(cinfo->output_height));
  // Files with an Adobe marker (as Adobe's programs write them) hold the
  // CMYK samples inverted: 0 is full ink.
  const bool inverted = cinfo->saw_Adobe_marker != 0;
  pRow->assign(static_cast<size_t>(cinfo->output_width) * 4, 0);
  while (cinfo->output_scanline < cinfo->output_height) {
    unsigned char* row = pOut->bgr.data() + pOut->stride * cinfo->output_scanline;
    JSAMPROW rows[1] = {cmyk ? pRow->data() : row};
    jpeg_read_scanlines(cinfo, rows, 1);
    if (!cmyk) {
      for (JDIMENSION x = 0; x < cinfo->output_width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
      continue;
    }
    for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
      const unsigned char* s = pRow->data() + 4 * x;
      // The light left of each colour: (1 - ink) (1 - black).
      const unsigned k = inverted ? s[3] : 255u - s[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = inverted ? s[c] : 255u - s[c];
        row[3 * x + 2 - c] = static_cast<unsigned char>((v * k + 127) / 255);
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

bool DecodeJpeg(std::string_view bytes, DecodedImage* pImage, std::string* pError, size_t maxPixels) {
  jpeg_decompress_struct cinfo;
  JpegError error;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&error, 0, sizeof error);
  cinfo.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegFail;
  error.mgr.emit_message = JpegQuiet;
  DecodedImage out;
  std::string sizeError;
  std::vector<unsigned char> row;
  const bool ok = RunJpeg(&cinfo, &error, bytes, maxPixels, &out, &sizeError, &row);
  // A corrupt-data warning leaves the rows the decoder could not rebuild
  // grey; the image counts as not decoded.
  const bool warned = error.mgr.num_warnings > 0;
  jpeg_destroy_decompress(&cinfo);
  if (!ok || warned) {
    if (!sizeError.empty())
      *pError = sizeError;
    else
      *pError = std::string("the JPEG image does not decode (") +
                (error.message[0] ? error.message : "corrupt data") + ")";
    return false;
  }
  *pImage = std::move(out);
  return true;
}

}  // namespace

FileKind DetectFileKind(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return FileKind::kPng;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return FileKind::kJpeg;
  return FileKind::kText;
}

bool DecodeImage(std::string_view bytes, FileKind kind, DecodedImage* pImage, std::string* pError, size_t maxPixels) {
  std::string error;
  const bool ok = kind == FileKind::kPng    ? DecodePng(bytes, pImage, &error, maxPixels)
                  : kind == FileKind::kJpeg ? DecodeJpeg(bytes, pImage, &error, maxPixels)
                                            : (error = "not an image", false);
  if (!ok && pError) *pError = error;
  return ok;
}

}  // namespace zvgdi
