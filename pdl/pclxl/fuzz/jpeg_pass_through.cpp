// JPEG data chosen by the input given to the JPEG pass-through of the PCL XL
// emitter, through both drawing forms. The data is held in a block of
// exactly the image size its header names, so a read past it stops the
// run; the stream must pass the reader's strict checks and carry the data
// unchanged up to its last end-marker byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "xl_bitmap_object.h"
#include "xl_image_job.h"

namespace {

// The application's JPEG data as the source bitmap: no colour table, no
// row layout of its own.
class JpegBits final : public xltest::MemoryBitmap {
 public:
  JpegBits() { bNoColorTable = true; }
  DWORD GetStride() override { return 0; }
};

LONG Signed16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 22) return 0;
  CXlImageFuzzJob job(false, (data[0] & 2) ? 1200 : 600);
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);

  JpegBits bm;
  bm.header.biSize = 40;
  bm.header.biCompression = BI_JPEG;
  bm.header.biWidth = Signed16(data + 1);
  bm.header.biHeight = Signed16(data + 3);
  const LONG v[8] = {Signed16(data + 5),  Signed16(data + 7),  Signed16(data + 9),  Signed16(data + 11),
                     Signed16(data + 13), Signed16(data + 15), Signed16(data + 17), Signed16(data + 19)};
  const size_t held = size - 21;
  bm.data.assign(data + 21, data + 21 + held);
  bm.header.biSizeImage = static_cast<DWORD>(held);

  if (data[0] & 1) {
    StretchBltEvent e{};
    e.pSource = &bm;
    e.lSrcLeft = v[0];
    e.lSrcTop = v[1];
    e.lSrcWidth = v[2];
    e.lSrcHeight = v[3];
    e.lDstLeft = v[4];
    e.lDstTop = v[5];
    e.lDstWidth = v[6];
    e.lDstHeight = v[7];
    pdl.EmitJPEGBlt(&e);
  } else {
    BitBltEvent e{};
    e.pSource = &bm;
    e.lDstLeft = v[4];
    e.lDstTop = v[5];
    e.lDstWidth = v[6];
    e.lDstHeight = v[7];
    e.ptSource = POINT{v[0], v[1]};
    pdl.EmitJPEGBlt(&e);
  }
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();
  const pxldec::Result r = pxldec::Decode(job.output);
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", pxldec::Listing(r).c_str());
    std::abort();
  }
  // The data sent: the held bytes up to the last 0xD9 (all of them without
  // one).
  size_t expected = held;
  while (expected > 0 && bm.data[expected - 1] != 0xD9) --expected;
  if (expected == 0) expected = held;
  for (const pxldec::Item& it : r.items) {
    if (it.op != 0xB1) continue;
    if (it.dataLength != expected || std::memcmp(job.output.data() + it.dataOffset, data + 21, expected) != 0)
      std::abort();
    return 0;
  }
  return 0;
}
