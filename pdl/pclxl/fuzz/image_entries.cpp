// Bitmap headers, rectangles and bits chosen by the input given to the
// image entries of the PCL XL emitter (SendImage and the clipped writers),
// in grey and colour output, with and without a render module, with JPEG
// allowed or not. The bits are held in a block of exactly the size the
// header's image size names, so a read outside them stops the run; the
// stream must pass the reader's strict checks and every image in it must
// rebuild from its blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "xl_content_check.h"
#include "rndrf/rndr.h"
#include "xl_bitmap_object.h"
#include "xl_image_job.h"

namespace {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  WORD Word() { return static_cast<WORD>(Byte() | (Byte() << 8)); }
  DWORD Dword() { return Word() | (static_cast<DWORD>(Word()) << 16); }
  // A size or coordinate: mostly small, sometimes anything.
  LONG Value() {
    const uint8_t kind = Byte();
    if (kind % 16 == 0) return static_cast<LONG>(Dword());
    return static_cast<LONG>(static_cast<int8_t>(Byte())) * (kind % 4 + 1);
  }
  size_t Left() const { return n_; }
  const uint8_t* Rest() const { return p_; }

 private:
  const uint8_t* p_;
  size_t n_;
};

using FuzzBitmap = xltest::MemoryBitmap;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t flags = in.Byte();
  CXlImageFuzzJob job((flags & 4) != 0, (flags & 8) ? 1200 : 600);
  CRndrF render;
  render.SetPrintJob(&job);
  if (flags & 1) job.pRender = &render;
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  pdl.m_nColorMode = (flags & 2) ? 2 : 1;
  pdl.m_bCountColorPages = (flags & 16) ? 1 : 0;
  pdl.m_nGrayContrast = static_cast<int8_t>(in.Byte()) % 101;
  pdl.m_nGrayBrightness = static_cast<int8_t>(in.Byte()) % 101;
  CPclXLPrinter& w = *pdl.Writer();
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);

  FuzzBitmap bm;
  static const WORD kBits[] = {1, 4, 8, 16, 24, 32, 0, 2};
  bm.header.biSize = 40;
  bm.header.biBitCount = kBits[in.Byte() % 8];
  bm.header.biWidth = in.Value();
  bm.header.biHeight = in.Value();
  bm.header.biCompression = (in.Byte() % 4 == 0) ? 3 : 0;
  bm.header.biClrUsed = in.Byte();
  for (RGBQUAD& q : bm.colors) q = RGBQUAD{in.Byte(), in.Byte(), in.Byte(), 0};
  // The bits: what is left of the input, within a few hundred kilobytes,
  // and the image size names exactly that many.
  const size_t held = std::min<size_t>(in.Left() > 64 ? in.Left() - 64 : 0, 1u << 19);
  if (held) {
    bm.data.assign(in.Rest(), in.Rest() + held);
    for (size_t i = 0; i < held; ++i) in.Byte();
  }
  bm.header.biSizeImage = static_cast<DWORD>(held);
  // Keep the work per run small: refuse what would draw huge images.
  auto small = [](LONG v) { return v > -1024 && v < 1024; };
  for (int call = 0; call < 3; ++call) {
    const uint8_t kind = in.Byte() % 3;
    const LONG sx = in.Value(), sy = in.Value(), sw = in.Value(), sh = in.Value();
    const LONG dx = in.Value(), dy = in.Value(), dw = in.Value(), dh = in.Value();
    const RECTL clip{in.Value(), in.Value(), in.Value(), in.Value()};
    if (!small(sw) || !small(sh) || !small(dw) || !small(dh)) continue;
    if (kind == 0) {
      pdl.SendImage(&bm, sx, sy, sw, sh, dx, dy, dw, dh);
    } else if (kind == 1) {
      StretchBltEvent e{};
      e.pSource = &bm;
      e.lSrcLeft = sx;
      e.lSrcTop = sy;
      e.lSrcWidth = sw;
      e.lSrcHeight = sh;
      e.lDstLeft = dx;
      e.lDstTop = dy;
      e.lDstWidth = dw;
      e.lDstHeight = dh;
      pdl.StretchBltClip(&e, clip);
    } else {
      BitBltEvent e{};
      e.pSource = &bm;
      e.lDstLeft = dx;
      e.lDstTop = dy;
      e.lDstWidth = dw;
      e.lDstHeight = dh;
      e.ptSource = POINT{sx, sy};
      pdl.BitBltClip(&e, clip);
    }
  }
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();
  xlfuzz::CheckContent(job.output);
  return 0;
}
