// JPEG through libjpeg: grey pictures decode to 8 bits with a grey palette,
// colour ones (YCbCr, RGB, CMYK and YCCK) to 24 bits. Data that ends early
// fails the decode instead of being padded with grey.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "image/codecs.h"

namespace zv::image {

namespace {

// mgr has to stay the first member: libjpeg hands the handlers a pointer to it alone, and they
// cast that pointer back to the whole record.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  bool endedEarly;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires its error_exit not to return. The text is formatted while the codec object
// still exists, then control jumps to the setjmp of the running DecodeJpeg or EncodeJpeg, which
// does the freeing.
void OnJpegError(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings come with level -1, trace messages with 0 or more. A premature end is only noted here:
// decoding goes on, and DecodeJpeg looks at the flag after its last row.
void OnJpegMessage(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) e->endedEarly = true;
}

// Clears the state's codec and error records and routes libjpeg's errors
// and warnings to the handlers above.
template <class State>
void ClearWithErrorHandlers(State* s) {
  // Only the two plain C records are cleared; a state's other members, such as the row vector,
  // have constructors and must not be overwritten with zeros.
  std::memset(&s->cinfo, 0, sizeof s->cinfo);
  std::memset(&s->err, 0, sizeof s->err);
  // jpeg_std_error fills in the whole manager, so the two handlers have to be set after it.
  s->cinfo.err = jpeg_std_error(&s->err.mgr);
  s->err.mgr.error_exit = OnJpegError;
  s->err.mgr.emit_message = OnJpegMessage;
}

// Everything the decoder touches after setjmp lives here, off the frame.
struct DecodeState {
  jpeg_decompress_struct cinfo;
  JpegError err;
  // One row of CMYK samples, four bytes a pixel. It stays empty for grey and BGR output, which
  // libjpeg writes straight into the DIB.
  std::vector<uint8_t> row;
};

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Decoded* out) {
  if (!data || size < 4) {
    out->error = "JPEG data too short";
    return false;
  }
  DecodeState* const s = new DecodeState;
  ClearWithErrorHandlers(s);
  // Errors inside libjpeg and the two longjmp calls below all land here. The message is copied out
  // before the state that holds it is deleted.
  if (setjmp(s->err.jump)) {
    out->error = s->err.message;
    jpeg_destroy_decompress(&s->cinfo);
    delete s;
    out->bits.clear();
    return false;
  }
  jpeg_create_decompress(&s->cinfo);
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s->cinfo, TRUE);
  jpeg_decompress_struct& c = s->cinfo;
  // Checked between the header and jpeg_start_decompress, so that a refused size costs neither
  // libjpeg's working buffers nor the DIB.
  if (!SizeAllowed(c.image_width, c.image_height, 4)) {
    std::snprintf(s->err.message, sizeof s->err.message, "JPEG too large");
    std::longjmp(s->err.jump, 1);
  }
  const bool gray = c.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but not into RGB, so both four-ink kinds are mixed to BGR below.
  // JCS_EXT_BGR gives the DIB's byte order directly.
  c.out_color_space = gray ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_BGR);
  jpeg_start_decompress(&c);
  const uint32_t w = c.output_width, h = c.output_height;
  const int bpp = gray ? 8 : 24;
  const size_t stride = static_cast<size_t>(DibBytes(w, 1, bpp));
  out->width = w;
  out->height = h;
  out->bpp = bpp;
  out->bits.assign(stride * h, 0);
  if (cmyk) s->row.resize(static_cast<size_t>(w) * 4);
  while (c.output_scanline < h) {
    // Rows come top first; the DIB keeps the bottom row first.
    uint8_t* dst = out->bits.data() + static_cast<size_t>(h - 1 - c.output_scanline) * stride;
    JSAMPROW rows[1] = {cmyk ? s->row.data() : dst};
    if (jpeg_read_scanlines(&c, rows, 1) != 1) break;
    if (cmyk) {
      // Adobe's files keep the inks inverted.
      const bool inverted = c.saw_Adobe_marker;
      for (uint32_t x = 0; x < w; ++x) {
        int k4[4];
        // Either way k4 ends up as the light an ink lets through: 255 for no ink, 0 for full ink.
        for (int i = 0; i < 4; ++i) k4[i] = inverted ? s->row[4 * x + i] : 255 - s->row[4 * x + i];
        const int k = k4[3];
        // Light through the ink times light through black, rounded: 200 with k = 128 gives (25600
        // + 127) / 255 = 100. Yellow governs blue, hence k4[2] for the first byte.
        dst[3 * x] = static_cast<uint8_t>((k4[2] * k + 127) / 255);
        dst[3 * x + 1] = static_cast<uint8_t>((k4[1] * k + 127) / 255);
        dst[3 * x + 2] = static_cast<uint8_t>((k4[0] * k + 127) / 255);
      }
    }
  }
  // Counting rows is not enough: libjpeg makes up the rest of a truncated picture and still
  // delivers every row, with just the warning to tell.
  if (c.output_scanline < h || s->err.endedEarly) {
    std::snprintf(s->err.message, sizeof s->err.message, "JPEG data ends early");
    std::longjmp(s->err.jump, 1);
  }
  jpeg_finish_decompress(&c);
  if (gray) {
    out->palette.resize(256);
    for (int i = 0; i < 256; ++i)
      out->palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  }
  // Unit 0 gives only an aspect ratio, so the resolution is then left alone. 72 dots per inch
  // become 2835 pels per metre.
  if (c.density_unit == 1 || c.density_unit == 2) {
    // Dots per inch or per centimetre, as pels per metre.
    const double perMetre = c.density_unit == 1 ? 10000.0 / 254.0 : 100.0;
    out->xPelsPerMeter = static_cast<LONG>(c.X_density * perMetre + 0.5);
    out->yPelsPerMeter = static_cast<LONG>(c.Y_density * perMetre + 0.5);
  }
  jpeg_destroy_decompress(&c);
  delete s;
  return true;
}

namespace {

struct EncodeState {
  jpeg_compress_struct cinfo;
  JpegError err;
  // libjpeg's memory destination allocates this with malloc, so it is released with free on both
  // ways out.
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
};

}  // namespace

bool EncodeJpeg(uint32_t width, uint32_t height, const uint8_t* first, ptrdiff_t stride, bool gray, int quality,
                LONG xPelsPerMeter, LONG yPelsPerMeter, std::vector<uint8_t>* out, std::string* error) {
  // 65500 is libjpeg's own limit for either side.
  if (!first || width == 0 || height == 0 || width > 65500 || height > 65500) {
    if (error) *error = "JPEG size out of range";
    return false;
  }
  EncodeState* const s = new EncodeState;
  ClearWithErrorHandlers(s);
  if (setjmp(s->err.jump)) {
    if (error) *error = s->err.message;
    jpeg_destroy_compress(&s->cinfo);
    std::free(s->buffer);
    delete s;
    return false;
  }
  jpeg_create_compress(&s->cinfo);
  jpeg_mem_dest(&s->cinfo, &s->buffer, &s->length);
  jpeg_compress_struct& c = s->cinfo;
  c.image_width = width;
  c.image_height = height;
  c.input_components = gray ? 1 : 3;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Reads in_color_space, so that comes before; resets quality and density, so those come after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (xPelsPerMeter > 0 && yPelsPerMeter > 0) {
    c.density_unit = 1;
    c.X_density = static_cast<UINT16>(xPelsPerMeter * 0.0254 + 0.5);
    c.Y_density = static_cast<UINT16>(yPelsPerMeter * 0.0254 + 0.5);
  }
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < height) {
    // first is the top row of the picture. A bottom-up DIB passes its last stored row and a
    // negative stride.
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(first + static_cast<ptrdiff_t>(c.next_scanline) * stride)};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  // buffer and length are final only after jpeg_finish_compress. The bytes are appended, and a
  // failed encoding leaves out as it was.
  out->insert(out->end(), s->buffer, s->buffer + s->length);
  jpeg_destroy_compress(&c);
  std::free(s->buffer);
  delete s;
  return true;
}

}  // namespace zv::image
