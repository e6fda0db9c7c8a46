// The image files of the print command.
#include "image_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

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

bool DecodePng(std::string_view bytes, DecodedImage* pImage, std::string* pError, size_t maxPixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *pError = std::string("the PNG image does not decode (") + image.message + ")";
    png_image_free(&image);
    return false;
  }
  if (!SizeFits(image.width, image.height, maxPixels, pError)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGR;
  DecodedImage out;
  Allocate(&out, static_cast<long>(image.width), static_cast<long>(image.height));
  png_color white{0xFF, 0xFF, 0xFF};
  if (!png_image_finish_read(&image, &white, out.bgr.data(), static_cast<png_int_32>(out.stride), nullptr)) {
    *pError = std::string("the PNG image does not decode (") + image.message + ")";
    png_image_free(&image);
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
             DecodedImage* pOut, std::string* pSizeError) {
  if (setjmp(error->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 3 || !SizeFits(cinfo->output_width, cinfo->output_height, maxPixels, pSizeError))
    return false;
  Allocate(pOut, static_cast<long>(cinfo->output_width), static_cast<long>(cinfo->output_height));
  while (cinfo->output_scanline < cinfo->output_height) {
    unsigned char* row = pOut->bgr.data() + pOut->stride * cinfo->output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(cinfo, rows, 1);
    for (JDIMENSION x = 0; x < cinfo->output_width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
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
  const bool ok = RunJpeg(&cinfo, &error, bytes, maxPixels, &out, &sizeError);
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
