// RGB images compressed with libjpeg into a buffer the caller frees.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "rndr_image/dct_encoder.h"

namespace rndr {
namespace {

// Library errors come back here instead of ending the process.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
  ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}

// A growing malloc buffer that stays owned here until the stream is done,
// so that a failure part-way frees it.
struct MemoryDestination {
  jpeg_destination_mgr pub;
  BYTE* buffer;
  size_t size;
};

constexpr size_t kFirstBufferSize = 4096;

void InitDestination(j_compress_ptr cinfo) {
  MemoryDestination* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  d->buffer = static_cast<BYTE*>(std::malloc(kFirstBufferSize));
  if (d->buffer == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  d->size = kFirstBufferSize;
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->size;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  MemoryDestination* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  BYTE* grown = static_cast<BYTE*>(std::realloc(d->buffer, d->size * 2));
  if (grown == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  d->buffer = grown;
  d->pub.next_output_byte = grown + d->size;
  d->pub.free_in_buffer = d->size;
  d->size *= 2;
  return TRUE;
}

void TermDestination(j_compress_ptr) {}

// Everything that must survive a jump back lives outside the frame that
// calls setjmp.
struct EncodeJob {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  MemoryDestination dest;
  bool created;
};

// The lines of the image, one at a time: from packed pixels, or from the
// caller's reader into a line buffer.
struct LineSource {
  const BYTE* pPixels;
  JpegRowReader pfnRow;
  void* pContext;
  BYTE* pLine;  // pfnRow's line buffer (freed by the caller, jump or not)
};

// Returns false on a library error (the jump lands here) or a line the
// reader could not give.
bool Run(EncodeJob& job, INT nWidth, INT nHeight, const LineSource& src) {
  if (setjmp(job.err.jump)) return false;
  jpeg_CreateCompress(&job.cinfo, JPEG_LIB_VERSION, sizeof(job.cinfo));
  job.created = true;
  job.cinfo.dest = &job.dest.pub;
  job.cinfo.image_width = static_cast<JDIMENSION>(nWidth);
  job.cinfo.image_height = static_cast<JDIMENSION>(nHeight);
  job.cinfo.input_components = 3;
  job.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&job.cinfo);
  job.cinfo.write_JFIF_header = TRUE;
  jpeg_start_compress(&job.cinfo, TRUE);
  const size_t lineBytes = static_cast<size_t>(nWidth) * 3;
  while (job.cinfo.next_scanline < job.cinfo.image_height) {
    JSAMPROW row;
    if (src.pfnRow) {
      if (!src.pfnRow(src.pContext, static_cast<INT>(job.cinfo.next_scanline), src.pLine)) return false;
      row = src.pLine;
    } else {
      row = const_cast<JSAMPROW>(src.pPixels + static_cast<size_t>(job.cinfo.next_scanline) * lineBytes);
    }
    jpeg_write_scanlines(&job.cinfo, &row, 1);
  }
  jpeg_finish_compress(&job.cinfo);
  return true;
}

DWORD Encode(INT nWidth, INT nHeight, const LineSource& src, BYTE** ppOut) {
  EncodeJob* job = static_cast<EncodeJob*>(std::calloc(1, sizeof(EncodeJob)));
  if (job == nullptr) return 0;
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = OnError;
  job->err.pub.output_message = OnMessage;
  job->dest.pub.init_destination = InitDestination;
  job->dest.pub.empty_output_buffer = EmptyOutputBuffer;
  job->dest.pub.term_destination = TermDestination;
  const bool ok = Run(*job, nWidth, nHeight, src);
  if (job->created) jpeg_destroy_compress(&job->cinfo);
  DWORD size = 0;
  if (ok && job->dest.buffer) {
    const size_t used = job->dest.size - job->dest.pub.free_in_buffer;
    if (used <= 0xFFFFFFFFu) {
      size = static_cast<DWORD>(used);
      *ppOut = job->dest.buffer;
      job->dest.buffer = nullptr;
    }
  }
  std::free(job->dest.buffer);
  std::free(job);
  return size;
}

}  // namespace

DWORD JpegEncodeRgb(INT nWidth, INT nHeight, const BYTE* pPixels, BYTE** ppOut) {
  if (ppOut == nullptr) return 0;
  *ppOut = nullptr;
  if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0) return 0;
  return Encode(nWidth, nHeight, LineSource{pPixels, nullptr, nullptr, nullptr}, ppOut);
}

DWORD JpegEncodeRgbRows(INT nWidth, INT nHeight, JpegRowReader pfnRow, void* pContext, BYTE** ppOut) {
  if (ppOut == nullptr) return 0;
  *ppOut = nullptr;
  // libjpeg takes at most 65500 pixels a side; the line buffer is then
  // small.
  if (pfnRow == nullptr || nWidth <= 0 || nHeight <= 0 || nWidth > JPEG_MAX_DIMENSION) return 0;
  BYTE* pLine = static_cast<BYTE*>(std::malloc(static_cast<size_t>(nWidth) * 3));
  if (pLine == nullptr) return 0;
  const DWORD size = Encode(nWidth, nHeight, LineSource{nullptr, pfnRow, pContext, pLine}, ppOut);
  std::free(pLine);
  return size;
}

}  // namespace rndr
