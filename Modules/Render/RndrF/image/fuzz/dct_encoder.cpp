// The own JPEG encoder with arbitrary shapes, sampling factors, tables,
// scales, data and output capacities. Output buffers are exactly the
// capacity given; every stream that finishes must decode in libjpeg.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "rndr_image/dct_encoder.h"

using namespace rndr;

namespace {

struct Judge {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void JudgeExit(j_common_ptr cinfo) {
  Judge* j = reinterpret_cast<Judge*>(reinterpret_cast<char*>(cinfo->err) - offsetof(Judge, pub));
  std::longjmp(j->jump, 1);
}

bool DecodeCoefficients(Judge& j, const BYTE* p, size_t n) {
  if (setjmp(j.jump)) return false;
  jpeg_create_decompress(&j.cinfo);
  jpeg_mem_src(&j.cinfo, p, static_cast<unsigned long>(n));
  jpeg_read_header(&j.cinfo, TRUE);
  jpeg_read_coefficients(&j.cinfo);
  jpeg_finish_decompress(&j.cinfo);
  return true;
}

bool Decodes(const BYTE* p, size_t n) {
  Judge* j = static_cast<Judge*>(std::calloc(1, sizeof(Judge)));
  j->cinfo.err = jpeg_std_error(&j->pub);
  j->pub.error_exit = JudgeExit;
  j->pub.output_message = [](j_common_ptr) {};
  const bool ok = DecodeCoefficients(*j, p, n);
  jpeg_destroy_decompress(&j->cinfo);
  std::free(j);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t i = 0;
  auto byte = [&]() -> BYTE { return i < size ? data[i++] : 0; };
  auto word = [&]() { return static_cast<INT>(byte() << 8 | byte()); };
  const BYTE flags = byte();
  // Mostly small images; now and then the extremes.
  INT width = flags & 0x80 ? word() * (flags & 0x40 ? 2 : 1) : byte() % 70;
  INT height = flags & 0x20 ? word() * (flags & 0x10 ? 2 : 1) : byte() % 70;
  if (flags & 0x08) width = -width;
  const INT components = static_cast<INT>(byte() % 6);
  BYTE h[4], v[4];
  for (BYTE& f : h) f = byte() % 6;
  for (BYTE& f : v) f = byte() % 6;
  const bool factors = flags & 0x04;
  const BYTE transform = byte() % 4;
  const float scales[] = {0.0f, 0.05f, 0.2f, 1.0f, 2.5f, -1.0f, 1e30f, __builtin_nanf("")};
  const float scale = scales[byte() % 8];
  std::vector<BYTE> bases(256);
  for (BYTE& b : bases) b = byte();
  std::vector<const BYTE*> pointers(256);
  for (size_t k = 0; k < pointers.size(); ++k) pointers[k] = &bases[(k * 7 + bases[k]) % bases.size()];
  const bool ownTables = flags & 0x02;
  const size_t capacityPick = byte();

  CRndr_DCT enc;
  const bool ready = enc.InitDctEncoder(width, height, components, factors ? h : nullptr, factors ? v : nullptr,
                                        ownTables ? pointers.data() : nullptr, scale, transform);
  const std::vector<BYTE> pixels(data + std::min(i, size), data + size);
  // The encoder codes a whole row of blocks (up to 40 lines) for any input
  // that reaches it: an extreme width asks for millions of samples from a few
  // bytes. Such shapes still go through set-up, the worst case and the
  // headers, but get no pixels; the rows coded stay within what the input
  // holds plus one row of a few thousand samples.
  const long long rowSamples = (width < 0 ? -static_cast<long long>(width) : width) * 40LL * std::max(components, 1);
  const INT nPixels = rowSamples > (1 << 16) ? 0 : static_cast<INT>(pixels.size());
  const size_t worst = enc.WorstCaseSize();
  if (ready != (worst > 0)) std::abort();
  // The output buffer is held under 64 MB: the worst case of the largest
  // images runs to gigabytes, and a capacity below it only ends the stream
  // early (which the checks below allow for).
  const size_t capacity =
      std::min(capacityPick == 255 ? worst : (worst * capacityPick) / 254 + capacityPick % 7, size_t{64} << 20);
  // Left unset: zeroing tens of megabytes that the encoder mostly does not
  // reach would cost more than the encoding.
  const std::unique_ptr<BYTE[]> out(new BYTE[capacity ? capacity : 1]);
  const INT n = enc.DctEncode(pixels.data(), nPixels, capacity ? out.get() : nullptr, capacity);
  if (n < 0 || static_cast<size_t>(n) > capacity) std::abort();
  if (!ready && n != 0) std::abort();
  if (enc.Status() == kDctFinished && !Decodes(out.get(), static_cast<size_t>(n))) std::abort();
  if (ready && capacity >= worst && enc.Status() == kDctOutputFull) std::abort();
  return 0;
}
