// JPEG data given to the header scan and to the JPEG pass-through: arbitrary
// bytes as the application's JPEG, with arbitrary bitmap sizes, source and
// destination rectangles, output forms and page turns. The scan must read
// nothing outside the data, and its size answers must come from a frame
// header inside the data.
//
// Input: a mode byte (bit 0 ASCII85, bit 1 raw binary, bit 2 a turned page,
// bit 3 an application clip, bit 4 NOTSRCCOPY), the header's width and
// height and the eight rectangle values (16-bit each), then the JPEG bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ps_fuzz_support.h"
#include "ps_test_doubles.h"

namespace {

class CJpegFuzzJob : public psfuzz::CFuzzJob {
 public:
  PageTransform* GetPageTransform() override { return pTransform; }
  PageTransform* pTransform = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  psfuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const int16_t hdrW = psfuzz::Short(in), hdrH = psfuzz::Short(in);
  int16_t r[8];
  for (int16_t& v : r) v = psfuzz::Short(in);
  const std::string rest = in.Rest();
  // The bytes in a buffer of their own size, so that a read past them is caught.
  std::vector<BYTE> jpeg(rest.begin(), rest.end());

  WORD w = 0, h = 0;
  const INT bits = CPdlTpdl::GetBitsPerComponent(jpeg.data(), static_cast<DWORD>(jpeg.size()), &w, &h);
  if (bits != 8 && bits != 24) std::abort();
  if ((w || h) && jpeg.size() < 12) std::abort();  // a frame header needs ten bytes after SOI
  DWORD n = static_cast<DWORD>(jpeg.size());
  CPdlTpdl::TrimJpegAfterEndMarker(jpeg.data(), &n);
  if (n > jpeg.size() || (n && n < jpeg.size() && jpeg[n - 1] != 0xD9)) std::abort();

  CJpegFuzzJob job;
  PageTransform turned{kPageTransformCapture, 1.0f, 0, 0, 0, 0, 0, 0};
  if (mode & 4) job.pTransform = &turned;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  pdl.m_bAscii85 = mode & 1;
  pdl.m_bBinaryOutput = (mode >> 1) & 1;
  if (mode & 8) pdl.m_dwState |= CPdlTpdl::kStateAppClip;
  pstesting::CTestBitmap bitmap(1, 1, 24);
  bitmap.header.biWidth = hdrW;
  bitmap.header.biHeight = hdrH;
  bitmap.header.biCompression = 4;
  bitmap.header.biSizeImage = static_cast<DWORD>(jpeg.size());
  bitmap.data = jpeg;
  StretchBltEvent s{};
  s.pSource = &bitmap;
  s.lSrcLeft = r[0], s.lSrcTop = r[1], s.lSrcWidth = r[2], s.lSrcHeight = r[3];
  s.lDstLeft = r[4], s.lDstTop = r[5], s.lDstWidth = r[6], s.lDstHeight = r[7];
  s.dwForeRop = s.dwBackRop = (mode & 16) ? 0x330008 : 0xCC0020;
  pdl.EmitStretchBlt(1, &s, 0);
  return 0;
}
