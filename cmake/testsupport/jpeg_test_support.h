// JPEG files for the tests, made with libjpeg.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "platform/types.h"

namespace jpegtest {

// A JPEG file as libjpeg writes it: noise (so that it is large), or every
// sample `fill` when that is 0 to 255.
inline std::vector<BYTE> MakeJpeg(int cx, int cy, int components, int jfifMinor, bool progressive = false,
                                  int fill = -1) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* pOut = nullptr;
  unsigned long cbOut = 0;
  jpeg_mem_dest(&cinfo, &pOut, &cbOut);
  cinfo.image_width = static_cast<JDIMENSION>(cx);
  cinfo.image_height = static_cast<JDIMENSION>(cy);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  cinfo.JFIF_minor_version = static_cast<UINT8>(jfifMinor);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::mt19937 rng(7);
  std::vector<JSAMPLE> row(static_cast<size_t>(cx) * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (JSAMPLE& s : row) s = static_cast<JSAMPLE>(fill >= 0 ? fill : static_cast<int>(rng() & 0xFF));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<BYTE> out(pOut, pOut + cbOut);
  jpeg_destroy_compress(&cinfo);
  std::free(pOut);
  return out;
}

}  // namespace jpegtest
