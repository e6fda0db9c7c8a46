// Image transfers with arbitrary headers, colour tables, bit sizes, clip
// windows and raster operations through the emitter's bit-block transfers
// and image writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/drawing/obj_region.h"
#include "ps_fuzz_support.h"
#include "ps_test_doubles.h"

// Input bytes are used in the order of the reads below, so adding or moving a read gives existing
// inputs another meaning. One emitter and one source bitmap serve all the transfers, so state left
// by one can reach the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  psfuzz::Input in(data, size);
  psfuzz::CFuzzJob job;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  const uint8_t mode = in.Byte();
  pdl.m_nColorMode = (mode & 1) ? 2 : 1;
  pdl.m_bAscii85 = (mode >> 1) & 1;
  pdl.m_bBinaryOutput = (mode >> 2) & 1;
  pdl.m_bColorDetect = (mode >> 3) & 1;
  if (mode & 0x10) pdl.m_dwPatternColor = in.Dword() & 0xFFFFFF;
  static const WORD kBits[] = {1, 4, 8, 16, 24, 32};
  const uint8_t b = in.Byte();
  // For example, b = 7 gives 4 bits, while 240 to 255 stand for themselves. For those the bitmap
  // is built at 8 bits, and the odd depth is written only into its header afterwards.
  const WORD bits = b < 240 ? kBits[b % 6] : b;  // some depths outside the set
  const LONG w = 1 + in.Byte() % 48, h = 1 + in.Byte() % 48;
  pstesting::CTestBitmap src(w, (mode & 0x20) ? -h : h, bits == 0 || bits > 32 ? 8 : bits);
  src.header.biBitCount = bits;
  src.header.biClrUsed = psfuzz::Word(in);
  if (in.Byte() & 1) src.header.biSizeImage = in.Dword();
  const std::string table = in.Take(4 * (in.Byte() % 17));
  std::memcpy(src.colors, table.data(), table.size());
  const std::string pixels = in.Take(src.data.size());
  std::memcpy(src.data.data(), pixels.data(), pixels.size());
  CObjRegion clip;
  const uint8_t clipKind = in.Byte() % 3;
  // A braced list is evaluated left to right, so the four reads fill left, top, right and bottom
  // in that order. Nothing sorts them: right may be less than left.
  RECT rc{psfuzz::Short(in), psfuzz::Short(in), psfuzz::Short(in), psfuzz::Short(in)};
  if (clipKind == 1) clip.SetRects(&rc, 0, nullptr);
  if (clipKind == 2) {
    RECT rects[3] = {rc, {rc.left + 5, rc.top, rc.right, rc.bottom + 5}, {0, 0, 9, 9}};
    clip.SetRects(&rc, 3, rects);
  }
  static const DWORD kRops[] = {0xCC0020, 0x330008, 0x8800C6, 0xEE0086, 0x660046, 0x440328, 0x1100A6,
                                0xC000CA, 0xBB0226, 0xF00021, 0xFB0A09, 0x5A0049, 0x550009, 0x42,
                                0xFF0062, 0xAA0029, 0xE20746, 0x1CC0020, 0xA000C9, 0xB8074A};
  for (int i = 0; i < 3; ++i) {
    StretchBltEvent s{};
    s.pSource = (in.Byte() & 7) ? &src : nullptr;
    s.pClip = clipKind ? &clip : nullptr;
    s.lSrcLeft = in.Byte() % 8;
    s.lSrcTop = in.Byte() % 8;
    // The remainder keeps its sign, so sizes can be zero or negative as well: -450 % 200 is -50.
    s.lSrcWidth = psfuzz::Short(in) % 200;
    s.lSrcHeight = psfuzz::Short(in) % 200;
    s.lDstLeft = psfuzz::Short(in);
    s.lDstTop = psfuzz::Short(in);
    s.lDstWidth = psfuzz::Short(in) % 400;
    s.lDstHeight = psfuzz::Short(in) % 400;
    s.dwForeRop = kRops[in.Byte() % (sizeof(kRops) / sizeof(kRops[0]))];
    s.dwBackRop = s.dwForeRop;
    pdl.EmitStretchBlt(1, &s, in.Byte() & 1);
  }
  // The window is read independently of the bitmap's own size, so it may lie partly or wholly
  // outside the pixels.
  ImageDescriptor d;
  d.winX = psfuzz::Short(in);
  d.winY = psfuzz::Short(in);
  d.width = psfuzz::Short(in);
  d.height = psfuzz::Short(in);
  d.dstW = d.dstH = 10;
  d.bitCount = bits;
  d.bitsPerComponent = bits > 8 ? 8 : bits;
  d.colorCount = in.Byte();
  d.colorTable = src.colors;
  pdl.WriteImage(&d, &src.header, src.data.data(), src.colors, (mode & 0x40) != 0);
  return 0;
}
