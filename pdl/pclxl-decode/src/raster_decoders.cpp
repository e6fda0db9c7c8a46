/*
 * Turns packed raster bytes back into plain rows or pixels and gives nullopt for malformed input.
 * DecodeBlock picks the row code by mode, holds the result to exactly rows times rowBytes, and
 * carries the last delta-row row from call to call through its seed argument. DecodeJpeg stands
 * apart: it drives libjpeg, whose callbacks leave a failed decode by longjmp to the setjmp in
 * DecodeJpeg. Both can put the reason for a failure in a string of the caller's.
 */
#include "pdl/pclxl_decode/raster_decoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace pxldec {

// Each pair is a count less one and a value: 02 FF gives three FF bytes. Empty input gives an
// empty result, and the output can reach 128 times the input.
std::optional<std::vector<uint8_t>> DecodeRunLength(const uint8_t* p, size_t n) {
  if (n % 2) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; i += 2) out.insert(out.end(), static_cast<size_t>(p[i]) + 1, p[i + 1]);
  return out;
}

// A control byte c below 128 copies the next c + 1 bytes, one above 128 repeats the next byte 257
// - c times, and 128 does nothing: FE 07 gives 257 - 254 = 3 bytes of 07. The checks keep
// out.size() within limit, so the subtraction cannot wrap.
std::optional<std::vector<uint8_t>> DecodePackBits(const uint8_t* p, size_t n, size_t limit) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i++];
    if (c < 128) {
      const size_t count = static_cast<size_t>(c) + 1;
      if (n - i < count || limit - out.size() < count) return std::nullopt;
      out.insert(out.end(), p + i, p + i + count);
      i += count;
    } else if (c > 128) {
      const size_t count = 257 - static_cast<size_t>(c);
      if (i >= n || limit - out.size() < count) return std::nullopt;
      out.insert(out.end(), count, p[i++]);
    }
  }
  return out;
}

// Patches a copy of the seed, so empty code repeats the row above. An offset counts from the end
// of the previous replacement: 3F 02 skips 31 + 2 = 33 bytes, then replaces (3F >> 5) + 1 = 2.
std::optional<std::vector<uint8_t>> DecodeDeltaRow(const uint8_t* p, size_t n, const std::vector<uint8_t>& seed) {
  std::vector<uint8_t> row = seed;
  size_t pos = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t cmd = p[i++];
    const size_t count = (cmd >> 5) + 1;
    size_t offset = cmd & 0x1F;
    // An extra byte of 255 says that another follows, so a skip of exactly 31 still needs a 00
    // after the command.
    if (offset == 31) {
      uint8_t extra;
      do {
        if (i >= n) return std::nullopt;
        extra = p[i++];
        offset += extra;
      } while (extra == 255);
    }
    pos += offset;
    if (n - i < count) return std::nullopt;
    // Bytes that land past the row's end are dropped, yet still consumed, so the next command is
    // read from the right place.
    for (size_t k = 0; k < count; ++k, ++pos)
      if (pos < row.size()) row[pos] = p[i + k];
    i += count;
  }
  return row;
}

namespace {

std::nullopt_t Why(std::string* why, const std::string& text) {
  if (why) *why = text;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeBlock(int mode, const uint8_t* p, size_t n, size_t rowBytes, size_t rows,
                                                std::vector<uint8_t>& seed, std::string* why) {
  if (rowBytes != 0 && rows > SIZE_MAX / rowBytes) return Why(why, "block too large");
  const size_t expected = rowBytes * rows;
  switch (mode) {
    case 0:
      if (n != expected)
        return Why(why, "uncompressed block of " + std::to_string(n) + " bytes for " + std::to_string(expected));
      return std::vector<uint8_t>(p, p + n);
    case 1: {
      // With expected as the limit, output that is too long already fails here; the size check
      // below catches output that is too short.
      auto out = DecodePackBits(p, n, expected);
      if (!out) return Why(why, "run-length code cut short or longer than the block's rows");
      if (out->size() != expected)
        return Why(why, "run-length code gives " + std::to_string(out->size()) + " bytes for " + std::to_string(expected));
      return out;
    }
    case 3: {
      // A seed of another length is replaced by a zero row; one that fits is kept, so a block can
      // build on the last row of the block before.
      if (seed.size() != rowBytes) seed.assign(rowBytes, 0);
      std::vector<uint8_t> out;
      out.reserve(expected);
      size_t i = 0;
      for (size_t row = 0; row < rows; ++row) {
        if (n - i < 2) return Why(why, "delta-row length of row " + std::to_string(row) + " missing");
        // The length is stored low byte first: 34 12 means 0x1234.
        const size_t length = p[i] | (static_cast<size_t>(p[i + 1]) << 8);
        i += 2;
        if (n - i < length) return Why(why, "delta-row code of row " + std::to_string(row) + " runs past the block");
        auto decoded = DecodeDeltaRow(p + i, length, seed);
        if (!decoded) return Why(why, "delta-row code of row " + std::to_string(row) + " cut short");
        i += length;
        seed = std::move(*decoded);
        out.insert(out.end(), seed.begin(), seed.end());
      }
      if (i != n) return Why(why, std::to_string(n - i) + " bytes after the block's last delta-row row");
      return out;
    }
    default:
      return Why(why, "compression mode " + std::to_string(mode) + " is no row code");
  }
}

namespace {

// mgr must stay the first member, because the callbacks cast libjpeg's jpeg_error_mgr pointer back
// to JpegError.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// A warning (corrupt data that libjpeg would skip over) fails the decode as
// well: the data must be a clean stream.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) JpegFail(cinfo);
}

// Streams with very many scans take long to decode; a real image has a few.
void JpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > 100) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof(err->message), "more than 100 scans");
    std::longjmp(err->jump, 1);
  }
}

}  // namespace

std::optional<JpegImage> DecodeJpeg(const uint8_t* p, size_t n, size_t limit, std::string* why) {
  if (n == 0) return Why(why, "empty JPEG data");
  jpeg_decompress_struct cinfo;
  // If creation itself fails, the destroy after setjmp must find a null memory manager rather than
  // stack garbage.
  std::memset(&cinfo, 0, sizeof(cinfo));
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegProgress;
  // Set up before setjmp and not reassigned after it, so that its value is
  // sound when libjpeg jumps back.
  auto image = std::make_unique<JpegImage>();
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return Why(why, std::string("JPEG data refused: ") + err.message);
  }
  jpeg_create_decompress(&cinfo);
  // Set only after jpeg_create_decompress, which clears the struct apart from its error manager
  // and client data.
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, p, static_cast<unsigned long>(n));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.num_components != 1 && cinfo.num_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return Why(why, "JPEG with " + std::to_string(cinfo.num_components) + " components");
  }
  cinfo.out_color_space = cinfo.num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  const size_t rowBytes = static_cast<size_t>(cinfo.image_width) * static_cast<size_t>(cinfo.num_components);
  // Checked before decompression starts and before the pixels are allocated; dividing the limit
  // avoids an overflowing product.
  if (cinfo.image_height != 0 && rowBytes > limit / cinfo.image_height) {
    jpeg_destroy_decompress(&cinfo);
    return Why(why, "JPEG image larger than the limit");
  }
  jpeg_start_decompress(&cinfo);
  image->width = cinfo.output_width;
  image->height = cinfo.output_height;
  image->components = cinfo.output_components;
  image->pixels.resize(rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image->pixels.data() + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return std::move(*image);
}

}  // namespace pxldec
